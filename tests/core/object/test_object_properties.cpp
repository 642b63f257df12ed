/*
 * Checks how objects read and write properties: set and get try class properties, the script entry
 * and metadata in turn; the property list puts class entries base first, then the script entry,
 * then metadata; metadata names are validated and new or removed keys emit property_list_changed;
 * indexed access walks through object-valued members; an attached script instance answers
 * properties, methods and signals before the class; and a placeholder instance keeps only values
 * that differ from the script's defaults. SignalCounter counts emissions through its bound hit
 * method, and the fixture registers the classes the tests create.
 */
#include "core/core_string_names.h"
#include "core/error/error_capture.h"
#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "object_test_classes.h"
#include "script_test_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts the emissions of one signal of one object.
class SignalCounter : public Object {
    ZYCLASS(SignalCounter, Object);

public:
    int count = 0;
    void hit() { count++; }

protected:
    // Binding hit lets a Callable or callp reach it by name.
    static void _bind_methods() { ClassDB::bind_method("hit", &SignalCounter::hit); }
};

class ObjectPropertiesTest : public testing::Test {
protected:
    void SetUp() override {
        register_test_classes();
        ClassDB::register_class<SignalCounter>();
        ClassDB::register_class<TestScript>();
    }
};

// Names become std::string so whole lists compare with EXPECT_EQ.
std::vector<std::string> names_of(const List<PropertyInfo> &p_list) {
    std::vector<std::string> names;
    for (const PropertyInfo &info : p_list) {
        names.push_back(info.name.utf8().get_data());
    }
    return names;
}

TEST_F(ObjectPropertiesTest, SetAndGetTryEachSourceInTurn) {
    TestProperties *object = memnew(TestProperties);
    bool valid = false;

    // speed is a class property, so set reports success and valid.
    EXPECT_TRUE(object->set("speed", 9, &valid));
    EXPECT_TRUE(valid);
    EXPECT_EQ(int64_t(object->get("speed", &valid)), 9);
    EXPECT_TRUE(valid);

    // "script" on an object without one: Nil, and valid.
    EXPECT_EQ(object->get("script", &valid), Variant());
    EXPECT_TRUE(valid);

    // An unknown name fails on both set and get, and valid is cleared each time.
    EXPECT_FALSE(object->set("unknown", 1, &valid));
    EXPECT_FALSE(valid);
    EXPECT_EQ(object->get("unknown", &valid), Variant());
    EXPECT_FALSE(valid);

    // Through setvar/getvar only names are keys.
    object->setvar(String("speed"), 3, &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(int64_t(object->getvar(StringName("speed"))), 3);
    // An integer key is rejected, leaving speed at the 3 set just before.
    object->setvar(7, 1, &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(object->speed, 3);
    memdelete(object);
}

TEST_F(ObjectPropertiesTest, PropertyListOrderAndTheScriptEntry) {
    TestPropertiesChild *object = memnew(TestPropertiesChild);
    object->set_meta("tag", 1);
    List<PropertyInfo> list;
    object->get_property_list(&list);
    std::vector<std::string> names = names_of(list);
    const std::vector<std::string> expected = {
        "TestProperties",      "Motion", "speed",  "slot_2",      "name_value", "hidden",
        "TestPropertiesChild", "weight", "script", "metadata/tag"};
    // Only the tail is compared, since other entries may precede it; each class's entries start
    // with one named after the class, base class first, then script follows the most derived class
    // and metadata comes last.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - expected.size(), names.end()), expected);
    memdelete(object);

    // Scripts themselves have no "script" property.
    Ref<TestScript> script = memnew(TestScript);
    List<PropertyInfo> script_list;
    script->get_property_list(&script_list);
    for (const std::string &name : names_of(script_list)) {
        EXPECT_NE(name, "script");
    }
}

TEST_F(ObjectPropertiesTest, MetadataNamesSignalsAndPaths) {
    SignalCounter *object = memnew(SignalCounter);
    // property_list_changed is routed to hit, so count shows each time the list changes.
    ASSERT_EQ(object->connect("property_list_changed", Callable(object, "hit")), OK);

    // Through the "metadata/" path: created once, then only assigned.
    EXPECT_TRUE(object->set("metadata/color", 1));
    EXPECT_EQ(object->count, 1);
    // Assigning an existing key does not change the list, so nothing is emitted.
    EXPECT_TRUE(object->set("metadata/color", 2));
    EXPECT_EQ(object->count, 1);
    EXPECT_EQ(int64_t(object->get_meta("color")), 2);
    EXPECT_EQ(int64_t(object->get("metadata/color")), 2);

    // Hidden names are stored and listed, but do not announce themselves.
    object->set_meta("_private", true);
    EXPECT_EQ(object->count, 1);
    List<PropertyInfo> list;
    object->get_property_list(&list);
    // It is appended last like any other key.
    EXPECT_EQ(names_of(list).back(), "metadata/_private");

    {
        ErrorCapture capture;
        // Both names are refused: 1abc is checked by the failed condition's text, has space by the
        // message; neither is stored.
        object->set_meta("1abc", 1);
        object->set_meta("has space", 1);
        ASSERT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports[0].error,
                  "Condition \"!p_name.operator String().is_valid_ascii_identifier()\" is true.");
        EXPECT_EQ(capture.reports[1].message, "Invalid metadata identifier: 'has space'.");
    }
    EXPECT_FALSE(object->has_meta("1abc"));

    // Removing an absent key emits nothing; removing a present one emits once more.
    object->remove_meta("never_there");
    EXPECT_EQ(object->count, 1);
    object->remove_meta("color");
    EXPECT_EQ(object->count, 2);
    EXPECT_FALSE(object->has_meta("color"));
    EXPECT_EQ(object->get("metadata/color"), Variant());

    {
        ErrorCapture capture;
        // With a default the missing key returns it without a report; without one, a report
        // follows and Nil comes back.
        EXPECT_EQ(int64_t(object->get_meta("color", 5)), 5);
        EXPECT_TRUE(capture.reports.empty());
        EXPECT_EQ(object->get_meta("color"), Variant());
        EXPECT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message, "The object does not have any 'meta' values with the key 'color'.");
    }
    memdelete(object);
}

TEST_F(ObjectPropertiesTest, MergeMetaOverwritesAndAdds) {
    Object *from = memnew(Object);
    Object *into = memnew(Object);
    from->set_meta("a", 1);
    from->set_meta("b", 2);
    into->set_meta("b", 20);
    into->set_meta("c", 30);
    // Keys already present keep their position and take the source's value; new keys are appended,
    // giving b, c, a with b equal to 2.
    into->merge_meta_from(from);

    List<StringName> names;
    into->get_meta_list(&names);
    std::vector<std::string> listed;
    for (const StringName &name : names) {
        listed.push_back(String(name).utf8().get_data());
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(int64_t(into->get_meta("b")), 2);
    memdelete(from);
    memdelete(into);
}

TEST_F(ObjectPropertiesTest, IndexedAccessWalksObjectMembers) {
    TestProperties *outer = memnew(TestProperties);
    TestPropertiesChild *inner = memnew(TestPropertiesChild);
    outer->set_meta("child", inner);

    bool valid = false;
    // The first element names outer's metadata, whose value is inner, and the second sets weight
    // on inner.
    outer->set_indexed({"metadata/child", "weight"}, 8.0, &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(inner->weight, 8.0);
    EXPECT_EQ(double(outer->get_indexed({"metadata/child", "weight"}, &valid)), 8.0);
    EXPECT_TRUE(valid);

    // An unresolved first element fails and leaves inner untouched; an empty path fails too.
    outer->set_indexed({"missing", "weight"}, 1.0, &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(inner->weight, 8.0);
    outer->set_indexed({}, 1.0, &valid);
    EXPECT_FALSE(valid);

    // The script-facing form takes a property path.
    Callable::CallError error;
    // A property path with no node part before the colon, passed through the script-facing
    // set_indexed.
    const Variant path = NodePath(":speed");
    const Variant value = 77;
    const Variant *args[2] = {&path, &value};
    outer->callp("set_indexed", args, 2, error);
    EXPECT_EQ(outer->speed, 77);
    memdelete(inner);
    memdelete(outer);
}

TEST_F(ObjectPropertiesTest, ScriptAttachmentTakesTheFirstTurn) {
    SignalCounter *object = memnew(SignalCounter);
    // script_changed is routed to hit, so count tracks attachments and removals.
    object->connect("script_changed", Callable(object, "hit"));

    Ref<TestScript> script = memnew(TestScript);
    // Attaching creates a script instance and emits script_changed once.
    object->set_script(script);
    EXPECT_EQ(object->count, 1);
    ASSERT_NE(object->get_script_instance(), nullptr);
    EXPECT_EQ(object->get_script(), Variant(script));

    // Setting the same script again changes nothing.
    object->set_script(script);
    EXPECT_EQ(object->count, 1);

    // health is no property of SignalCounter; the script instance takes it, as it does heal and
    // hurt.
    EXPECT_TRUE(object->set("health", 5));
    EXPECT_EQ(int64_t(object->get("health")), 5);
    EXPECT_TRUE(object->has_method("heal"));
    EXPECT_TRUE(object->has_signal("hurt"));

    Callable::CallError error;
    const Variant amount = 10;
    const Variant *args[1] = {&amount};
    EXPECT_EQ(int64_t(object->callp("heal", args, 1, error)), 15);
    // A script's argument error stands; its unknown method falls through.
    object->callp("heal", nullptr, 0, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    // hit is not a script method, so the call falls through to the class and count rises to 2.
    object->callp("hit", nullptr, 0, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    EXPECT_EQ(object->count, 2);
    bool valid = false;
    EXPECT_EQ(object->get_method_argument_count("heal", &valid), 1);
    EXPECT_TRUE(valid);

    // Through the "script" property, Nil removes it.
    object->set("script", Variant());
    EXPECT_EQ(object->get_script_instance(), nullptr);
    // Removing the script emits script_changed as well, for a count of 3.
    EXPECT_EQ(object->count, 3);

    {
        ErrorCapture capture;
        // A counted object that is not a script, and an abstract script, are both refused with a
        // report and leave no instance.
        object->set_script(Ref<TestRefCounted>(memnew(TestRefCounted)));
        Ref<TestScript> abstract = memnew(TestScript);
        abstract->abstract = true;
        // The path is what the abstract-script message names.
        abstract->set_path("res://abstract.zs");
        object->set_script(abstract);
        ASSERT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports[0].message,
                  "Cannot set object script. Parameter should be null or a reference to a valid script.");
        EXPECT_EQ(capture.reports[1].message,
                  "Cannot set object script. Script 'res://abstract.zs' should not be abstract.");
    }
    EXPECT_EQ(object->get_script_instance(), nullptr);

    // A script that cannot be instantiated leaves no instance, quietly.
    Ref<TestScript> inert = memnew(TestScript);
    inert->instantiable = false;
    object->set_script(inert);
    EXPECT_EQ(object->get_script_instance(), nullptr);
    memdelete(object);
}

TEST_F(ObjectPropertiesTest, ScriptInstanceSeesNotificationsAndDiesWithTheObject) {
    Object *object = memnew(Object);
    Ref<TestScript> script = memnew(TestScript);
    object->set_script(script);
    std::vector<int> seen;
    // The cast assumes TestScript's instances are TestScriptInstance.
    static_cast<TestScriptInstance *>(object->get_script_instance())->notifications = &seen;
    object->notification(42);
    EXPECT_EQ(seen, std::vector<int>{42});
    // Counted after attaching, so a drop of exactly one is the instance's own reference.
    const int references = script->get_reference_count();
    memdelete(object);
    EXPECT_EQ(script->get_reference_count(), references - 1) << "the instance let go of its script";
}

TEST_F(ObjectPropertiesTest, CountedOwnersTellTheirScriptAboutSharing) {
    Ref<TestScript> script = memnew(TestScript);
    TestRefCounted *object = memnew(TestRefCounted);
    // init_ref starts the count for an object made with memnew rather than through Ref.
    object->init_ref();
    object->set_script(script);
    TestScriptInstance *instance = static_cast<TestScriptInstance *>(object->get_script_instance());
    std::vector<std::string> events;
    instance->reference_events = &events;

    object->reference();
    // reference and unreference leave the count where it was; the instance heard gained then
    // dropped, and false means the object lives on.
    EXPECT_FALSE(object->unreference());
    EXPECT_EQ(events, (std::vector<std::string>{"gained", "dropped"}));

    // The script keeps it alive: the last owner must not destroy it.
    instance->allow_death = false;
    EXPECT_FALSE(object->unreference());
    // The count reached zero, yet unreference returned false because the instance refused the
    // death.
    EXPECT_EQ(object->get_reference_count(), 0);
    instance->allow_death = true;
    memdelete(object); // The side that vetoed takes over the destruction.
}

TEST_F(ObjectPropertiesTest, PlaceholderKeepsOnlyValuesThatDifferFromDefaults) {
    Object *owner = memnew(Object);
    Ref<TestScript> script = memnew(TestScript);
    // Installed directly with set_script_instance, so deleting the owner below is what ends the
    // placeholder.
    PlaceHolderScriptInstance *placeholder = memnew(PlaceHolderScriptInstance(nullptr, script, owner));
    owner->set_script_instance(placeholder);

    Variant value;
    EXPECT_TRUE(placeholder->set("health", 100)); // The default: nothing stored.
    bool valid = true;
    // get_property_type sets valid only for a stored value, so false shows the default was not
    // kept.
    placeholder->get_property_type("health", &valid);
    EXPECT_FALSE(valid);
    // get still answers with the script's default of 100.
    ASSERT_TRUE(placeholder->get("health", value));
    EXPECT_EQ(int64_t(value), 100);
    EXPECT_TRUE(placeholder->set("health", 50));
    EXPECT_EQ(placeholder->get_property_type("health", &valid), Variant::INT);
    EXPECT_TRUE(valid);
    // Setting the default again drops the stored 50.
    EXPECT_TRUE(placeholder->set("health", 100));
    placeholder->get_property_type("health", &valid);
    EXPECT_FALSE(valid);
    // A name the script does not declare is refused.
    EXPECT_FALSE(placeholder->set("undeclared", 1));

    // The update: type changes take the fresh value; unlisted ones go.
    placeholder->set("health", 7);
    List<PropertyInfo> properties;
    properties.push_back(PropertyInfo(Variant::NIL, "Group", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_GROUP));
    properties.push_back(PropertyInfo(Variant::STRING, "health"));
    HashMap<StringName, Variant> values;
    values["health"] = "full";
    placeholder->update(properties, values);
    ASSERT_TRUE(placeholder->get("health", value));
    EXPECT_EQ(String(value), String("full"));
    ASSERT_TRUE(placeholder->get("MAX", value));
    EXPECT_EQ(int64_t(value), 999);
    List<PropertyInfo> listed;
    placeholder->get_property_list(&listed);
    EXPECT_EQ(listed.size(), 2);

    // An empty list drops health, so its type reads NIL.
    placeholder->update(List<PropertyInfo>(), HashMap<StringName, Variant>());
    EXPECT_EQ(placeholder->get_property_type("health", &valid), Variant::NIL);

    Callable::CallError error;
    // The placeholder cannot run methods, so the call fails with an invalid method although
    // has_method is true.
    placeholder->callp("heal", nullptr, 0, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
    EXPECT_TRUE(placeholder->has_method("heal"));

    memdelete(owner);
    // Deleting the owner took the placeholder with it, and the script was told once.
    EXPECT_EQ(script->placeholders_erased, 1);
}

TEST_F(ObjectPropertiesTest, PlaceholderFallbackAcceptsAnything) {
    Ref<TestScript> script = memnew(TestScript);
    script->fallback = true;
    // A placeholder on the stack with no owner.
    PlaceHolderScriptInstance placeholder(nullptr, script, nullptr);
    // With fallback on, set still refuses the undeclared name; property_set_fallback stores it but
    // leaves valid false, and property_get_fallback returns the stored 3 with valid true.
    EXPECT_FALSE(placeholder.set("anything", 3));
    bool valid = true;
    placeholder.property_set_fallback("anything", 3, &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(int64_t(placeholder.property_get_fallback("anything", &valid)), 3);
    EXPECT_TRUE(valid);
    List<PropertyInfo> listed;
    placeholder.get_property_list(&listed);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.front()->get().usage, 4098u);
    EXPECT_FALSE(placeholder.has_method("heal"));
}

} // namespace
