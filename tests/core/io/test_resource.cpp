/*
 * Exercises Resource behaviour through two small registered classes: a counter whose bound method
 * records signal deliveries, and a holder resource with one property for each duplication usage
 * flag. The tests cover several areas: how set_path, take_over_path and destruction keep
 * ResourceCache entries consistent; the built-in and scene-ID helpers; how copy_from batches
 * change notifications; how duplicate and duplicate_deep follow their modes and flags; and how
 * MissingResource records unknown properties. Tests get instances through make_holder, which
 * registers the classes first. ErrorCapture scopes collect the reports that a step is expected to
 * raise.
 */
#include "core/error/error_capture.h"

#include "core/io/missing_resource.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Counts calls of its bound method "hit".
class ResourceTestCounter : public Object {
    ZYCLASS(ResourceTestCounter, Object);

protected:
    // Binding by name lets a Callable built from the object and the text "hit" reach this method,
    // which ChangeNotification relies on.
    static void _bind_methods() { ClassDB::bind_method("hit", &ResourceTestCounter::hit); }

public:
    // Public so tests can read it and reset it to zero before each counted step.
    int calls = 0;
    void hit() { calls++; }
};

// A resource with one property of each duplication kind, and a counter of
// path changes.
class ResourceTestHolder : public Resource {
    ZYCLASS(ResourceTestHolder, Resource);

    // Backing storage for the four bound properties; each is a Variant so tests can put resources,
    // arrays or plain values in and read them back through held.
    Variant value;
    Variant sub;
    Variant always;
    Variant never;

protected:
    static void _bind_methods() {
        ClassDB::bind_method("set_value", &ResourceTestHolder::set_value);
        ClassDB::bind_method("get_value", &ResourceTestHolder::get_value);
        ClassDB::bind_method("set_sub", &ResourceTestHolder::set_sub);
        ClassDB::bind_method("get_sub", &ResourceTestHolder::get_sub);
        ClassDB::bind_method("set_always", &ResourceTestHolder::set_always);
        ClassDB::bind_method("get_always", &ResourceTestHolder::get_always);
        ClassDB::bind_method("set_never", &ResourceTestHolder::set_never);
        ClassDB::bind_method("get_never", &ResourceTestHolder::get_never);
        // NIL_IS_VARIANT lets "value" hold any type despite its NIL declaration. The three OBJECT
        // properties differ only in usage flags, which the duplication tests depend on: "sub" has
        // the defaults, "always" adds ALWAYS_DUPLICATE and "never" adds NEVER_DUPLICATE.
        ADD_PROPERTY(PropertyInfo(Variant::NIL, "value", PROPERTY_HINT_NONE, "",
                                  PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT),
                     "set_value", "get_value");
        ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "sub"), "set_sub", "get_sub");
        ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "always", PROPERTY_HINT_NONE, "",
                                  PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ALWAYS_DUPLICATE),
                     "set_always", "get_always");
        ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "never", PROPERTY_HINT_NONE, "",
                                  PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE),
                     "set_never", "get_never");
    }
    // Called by Resource when the path changes; PathsOwnTheirCacheEntry counts these calls to see
    // which path operations fire it.
    void _resource_path_changed() override { path_changes++; }

public:
    int path_changes = 0;

    // Emits changed twice per set, so a copy_from that goes through this setter produces several
    // emissions; ChangeNotification checks that a listener still sees one.
    void set_value(const Variant &p_value) {
        value = p_value;
        emit_changed();
        emit_changed();
    }
    Variant get_value() const { return value; }
    void set_sub(const Variant &p_value) { sub = p_value; }
    Variant get_sub() const { return sub; }
    void set_always(const Variant &p_value) { always = p_value; }
    Variant get_always() const { return always; }
    void set_never(const Variant &p_value) { never = p_value; }
    Variant get_never() const { return never; }
};

// The function-local flag makes registration happen once per process, although every test calls
// this directly or through make_holder.
void register_resource_test_classes() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        ClassDB::register_class<ResourceTestCounter>();
        ClassDB::register_class<ResourceTestHolder>();
    }
}

// Registers first so that ClassDB knows the class before instantiate creates it.
Ref<ResourceTestHolder> make_holder() {
    register_resource_test_classes();
    Ref<ResourceTestHolder> holder;
    holder.instantiate();
    return holder;
}

// Turns a property Variant back into a resource reference so that identity can be compared with
// EXPECT_EQ and EXPECT_NE.
Ref<Resource> held(const Variant &p_value) {
    return Ref<Resource>(p_value);
}

TEST(Resource, PathsOwnTheirCacheEntry) {
    Ref<ResourceTestHolder> a = make_holder();
    Ref<ResourceTestHolder> b = make_holder();
    a->set_path("res://p.tres");
    EXPECT_EQ(a->path_changes, 1);
    a->set_path("res://p.tres");
    EXPECT_EQ(a->path_changes, 1); // Same path: not even the hook.
    EXPECT_EQ(ResourceCache::get_ref("res://p.tres"), a);

    b->set_path("res://b.tres");
    {
        ErrorCapture capture;
        b->set_path("res://p.tres");
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message,
                  "Another resource is loaded from path 'res://p.tres' (possible cyclic resource inclusion).");
    }
    EXPECT_EQ(b->get_path(), "");
    EXPECT_FALSE(ResourceCache::has("res://b.tres"));
    EXPECT_EQ(b->path_changes, 1);

    // Unlike set_path, take_over_path displaces the current owner: a's path is cleared and the
    // cache entry now points at b.
    b->take_over_path("res://p.tres");
    EXPECT_EQ(a->get_path(), "");
    EXPECT_EQ(b->get_path(), "res://p.tres");
    EXPECT_EQ(ResourceCache::get_ref("res://p.tres"), b);

    // Clearing the path drops the cache entry and still counts as a path change, bringing b to 3.
    b->set_path("");
    EXPECT_FALSE(ResourceCache::has("res://p.tres"));
    EXPECT_EQ(b->path_changes, 3);
}

// set_path_cache stores the path text without registering it, so the copy shares the path but not
// the entry; destroying the copy must leave the owner's entry in place.
TEST(Resource, DestructionRemovesOnlyItsOwnEntry) {
    Ref<ResourceTestHolder> owner = make_holder();
    owner->set_path("res://shared.tres");
    {
        Ref<ResourceTestHolder> copy = make_holder();
        copy->set_path_cache("res://shared.tres"); // As loaded while ignoring the cache.
    }
    EXPECT_EQ(ResourceCache::get_ref("res://shared.tres"), owner);
    // Counting before the release shows that exactly one entry, the owner's own, disappears.
    const int before = ResourceCache::get_cached_resource_count();
    // Dropping the last reference destroys owner, and its destruction removes the entry it
    // registered.
    owner = Ref<ResourceTestHolder>();
    EXPECT_FALSE(ResourceCache::has("res://shared.tres"));
    EXPECT_EQ(ResourceCache::get_cached_resource_count(), before - 1);
}

TEST(Resource, IdentityHelpers) {
    struct Case {
        const char *path;
        bool built_in;
    };
    for (const Case &c :
         {Case{"", true}, Case{"res://a.tres::1", true}, Case{"local://3", true}, Case{"res://a.tres", false}}) {
        Ref<Resource> res;
        res.instantiate();
        res->set_path_cache(c.path);
        EXPECT_EQ(res->is_built_in(), c.built_in) << c.path;
    }
    Ref<Resource> res;
    res.instantiate();
    // to_string begins with the name and then the path in parentheses, so with neither set the
    // prefix is "():".
    EXPECT_TRUE(res->to_string().begins_with("():"));
    res->set_name("hero");
    res->set_path_cache("res://hero.tres");
    EXPECT_TRUE(res->to_string().begins_with("hero (res://hero.tres):"));

    // Reseeding with 1234 must reproduce the same 20 IDs in the same order. Each ID is five
    // characters drawn from 'a' to 'y' and '0' to '8'.
    Resource::seed_scene_unique_id(1234);
    std::vector<String> first;
    for (int i = 0; i < 20; i++) {
        const String id = Resource::generate_scene_unique_id();
        ASSERT_EQ(id.length(), 5);
        for (int k = 0; k < 5; k++) {
            const char32_t c = id[k];
            EXPECT_TRUE((c >= 'a' && c <= 'y') || (c >= '0' && c <= '8')) << id.utf8().get_data();
        }
        first.push_back(id);
    }
    Resource::seed_scene_unique_id(1234);
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(Resource::generate_scene_unique_id(), first[size_t(i)]);
    }

    // An empty ID is accepted, and letters, digits and underscores pass. "not-ok" contains a
    // hyphen, so it is reported once and replaced by a generated five-character ID rather than
    // kept.
    res->set_scene_unique_id("");
    EXPECT_EQ(res->get_scene_unique_id(), "");
    res->set_scene_unique_id("ok_1");
    EXPECT_EQ(res->get_scene_unique_id(), "ok_1");
    ErrorCapture capture;
    res->set_scene_unique_id("not-ok");
    EXPECT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "The scene unique ID must contain only letters, numbers, and underscores.");
    EXPECT_EQ(res->get_scene_unique_id().length(), 5);
}

// The counter is created with memnew and freed by hand at the end, only after it has been
// disconnected from res.
TEST(Resource, ChangeNotification) {
    register_resource_test_classes();
    ResourceTestCounter *counter = memnew(ResourceTestCounter);
    const Callable hit(counter, "hit");
    Ref<ResourceTestHolder> res = make_holder();

    // The second connect of the same Callable leaves a single connection, so the set_name below,
    // which emits changed even with an unchanged name, counts 1 and not 2.
    res->connect_changed(hit);
    res->connect_changed(hit); // Connected once.
    res->set_name(res->get_name());
    EXPECT_EQ(counter->calls, 1);

    // Five emissions inside a copy give one.
    Ref<ResourceTestHolder> source = make_holder();
    source->set_value(1);
    source->set_sub(Variant());
    counter->calls = 0;
    // copy_from goes through the setters, and set_value alone emits twice, yet the listener counts
    // one call.
    EXPECT_EQ(res->copy_from(source), OK);
    EXPECT_EQ(counter->calls, 1);
    EXPECT_EQ(res->get_value(), Variant(1));

    Ref<Resource> other;
    other.instantiate();
    // A source of another class is refused with ERR_INVALID_PARAMETER; a null source gets the same
    // code and also raises one report.
    EXPECT_EQ(res->copy_from(other), ERR_INVALID_PARAMETER);
    {
        ErrorCapture capture;
        EXPECT_EQ(res->copy_from(Ref<Resource>()), ERR_INVALID_PARAMETER);
        EXPECT_EQ(capture.reports.size(), 1u);
    }

    // After disconnecting, a direct emit_changed reaches nothing; disconnecting a Callable that is
    // no longer connected is allowed.
    res->disconnect_changed(hit);
    res->disconnect_changed(hit); // Not connected: no report.
    counter->calls = 0;
    res->emit_changed();
    EXPECT_EQ(counter->calls, 0);
    memdelete(counter);
}

TEST(Resource, CopyFromSkipsPathAndUnstoredProperties) {
    Ref<ResourceTestHolder> source = make_holder();
    source->set_path_cache("res://source.tres");
    source->set_scene_unique_id("abc");
    source->set_value("v");
    Ref<ResourceTestHolder> target = make_holder();
    EXPECT_EQ(target->copy_from(source), OK);
    // copy_from transfers stored properties only, so the path and the scene unique ID stay empty
    // on the target while value is copied.
    EXPECT_EQ(target->get_path(), "");
    EXPECT_EQ(target->get_scene_unique_id(), ""); // Not stored.
    EXPECT_EQ(target->get_value(), Variant("v"));
}

// The source holds one resource per case: a built-in one inside the array in value, one with a
// file path in sub, and one each in always and never.
TEST(Resource, DuplicationFollowsModesAndUsageFlags) {
    Ref<ResourceTestHolder> source = make_holder();
    Ref<Resource> built_in;
    built_in.instantiate();
    Ref<Resource> on_disk;
    on_disk.instantiate();
    on_disk->set_path_cache("res://disk.tres");
    Ref<Resource> always;
    always.instantiate();
    Ref<Resource> never;
    never.instantiate();
    Array array;
    array.push_back(built_in);
    source->set_value(array);
    source->set_sub(on_disk);
    source->set_always(always);
    source->set_never(never);

    // A shallow copy shares containers, so the array keeps its id. ALWAYS_DUPLICATE still forces a
    // new resource, while NEVER_DUPLICATE keeps the original.
    Ref<ResourceTestHolder> shallow = source->duplicate(false);
    ASSERT_TRUE(shallow.is_valid());
    EXPECT_EQ(Array(shallow->get_value()).id(), array.id());
    EXPECT_NE(held(shallow->get_always()), always);
    EXPECT_TRUE(held(shallow->get_always()).is_valid());
    EXPECT_EQ(held(shallow->get_never()), never);

    // duplicate(true) copies containers and built-in sub-resources but shares a resource that has
    // its own file path.
    Ref<ResourceTestHolder> deep = source->duplicate(true);
    EXPECT_NE(Array(deep->get_value()).id(), array.id());
    EXPECT_NE(held(Array(deep->get_value())[0]), built_in); // Built-in: copied.
    EXPECT_EQ(held(deep->get_sub()), on_disk);              // Own file: shared.

    // RESOURCE_DEEP_DUPLICATE_ALL also copies resources that have a path, and the copy has none;
    // NEVER_DUPLICATE still overrides the mode.
    Ref<ResourceTestHolder> all = source->duplicate_deep(RESOURCE_DEEP_DUPLICATE_ALL);
    EXPECT_NE(held(all->get_sub()), on_disk);
    EXPECT_EQ(held(all->get_sub())->get_path(), "");
    EXPECT_EQ(held(all->get_never()), never);

    // With RESOURCE_DEEP_DUPLICATE_NONE the containers are copied, but the resources inside them
    // are shared.
    Ref<ResourceTestHolder> none = source->duplicate_deep(RESOURCE_DEEP_DUPLICATE_NONE);
    EXPECT_NE(Array(none->get_value()).id(), array.id());
    EXPECT_EQ(held(Array(none->get_value())[0]), built_in);

    ErrorCapture capture;
    // RESOURCE_DEEP_DUPLICATE_MAX lies outside the valid modes, so the call reports once and
    // returns null.
    EXPECT_TRUE(source->duplicate_deep(RESOURCE_DEEP_DUPLICATE_MAX).is_null());
    EXPECT_EQ(capture.reports.size(), 1u);
}

// Builds a graph in which shared is reachable twice from a, and b points back to a through sub.
// The deep copy must map each source resource to one copy and rewire references inside the copy.
TEST(Resource, DuplicationCopiesEachResourceOnce) {
    Ref<ResourceTestHolder> a = make_holder();
    Ref<ResourceTestHolder> b = make_holder();
    Ref<Resource> shared;
    shared.instantiate();
    Array array;
    array.push_back(shared);
    a->set_value(array);
    a->set_sub(shared);
    a->set_never(b);
    b->set_sub(a); // A cycle: a -> b -> a (through a copied property of b).
    // b is reached through always, whose ALWAYS_DUPLICATE flag forces a copy; never also holds b
    // but is left shared.
    a->set_always(b);

    Ref<ResourceTestHolder> copy = a->duplicate_deep(RESOURCE_DEEP_DUPLICATE_ALL);
    const Ref<Resource> copied_shared = held(copy->get_sub());
    EXPECT_NE(copied_shared, shared);
    // The array element and sub were the same resource, so both resolve to the one copy recorded
    // during this duplication.
    EXPECT_EQ(held(Array(copy->get_value())[0]), copied_shared);
    Ref<ResourceTestHolder> copied_b = held(copy->get_always());
    ASSERT_TRUE(copied_b.is_valid());
    // copied_b's sub was a, which is already being copied, so it resolves to copy instead of
    // starting another copy of a.
    EXPECT_NE(copied_b, b);
    EXPECT_EQ(held(copied_b->get_sub()), copy); // Back to the copy, not the source.

    // Recursive Variant duplication shares its table across the container.
    Array twice;
    twice.push_back(shared);
    twice.push_back(shared);
    const Array copies = twice.duplicate_deep(RESOURCE_DEEP_DUPLICATE_ALL);
    EXPECT_NE(held(copies[0]), shared);
    EXPECT_EQ(held(copies[0]), held(copies[1]));
    // A later pass starts a new table.
    const Array again = twice.duplicate_deep(RESOURCE_DEEP_DUPLICATE_ALL);
    EXPECT_NE(held(again[0]), held(copies[0]));

    // Break the cycles so that the resources are freed.
    b->set_sub(Variant());
    copied_b->set_sub(Variant());
}

TEST(Resource, TypedContainersKeepTheirTypesInCopies) {
    Ref<ResourceTestHolder> source = make_holder();
    Array typed;
    // The array is restricted to OBJECT elements of class Resource, and the dictionary maps STRING
    // keys to INT values. Both are nested in an untyped array so that the deep copy has to rebuild
    // them.
    typed.set_typed(Variant::OBJECT, StringName("Resource"), Variant());
    Dictionary typed_dict;
    typed_dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
    Array both;
    both.push_back(typed);
    both.push_back(typed_dict);
    source->set_value(both);
    Ref<ResourceTestHolder> copy = source->duplicate(true);
    const Array copied = copy->get_value();
    // The copies keep the element class name of the array and the value type of the dictionary.
    EXPECT_EQ(Array(copied[0]).get_typed_class_name(), StringName("Resource"));
    EXPECT_EQ(Dictionary(copied[1]).get_typed_value_builtin(), uint32_t(Variant::INT));
}

// A fresh MissingResource has empty class names and is not recording, so setting an unknown
// property fails.
TEST(MissingResource, RecordsPropertiesWhileRecording) {
    register_resource_test_classes();
    Ref<MissingResource> missing;
    missing.instantiate();
    EXPECT_EQ(missing->get_original_class(), "");
    EXPECT_EQ(missing->get_save_class(), "");
    EXPECT_FALSE(missing->is_recording_properties());

    bool valid = true;
    missing->set("a", 1, &valid);
    EXPECT_FALSE(valid);

    // Once original_class is set and recording is switched on through the property interface,
    // save_class returns the original class and unknown sets are stored.
    missing->set("original_class", "GoneClass");
    missing->set("recording_properties", true);
    EXPECT_EQ(missing->get_save_class(), "GoneClass");
    // a is set twice, first as a Vector3 and later as a String: it keeps its first position in the
    // list but takes the later type.
    missing->set("a", Vector3(1, 2, 3));
    missing->set("b", 2);
    missing->set("a", "text");
    // resource_name and metadata/ names go to the resource's name and metadata instead of being
    // recorded.
    missing->set("resource_name", "named");
    missing->set("metadata/x", 5);
    // With recording off, an already recorded property such as b can still be set, while a new one
    // such as c is refused.
    missing->set_recording_properties(false);
    missing->set("b", 3, &valid);
    EXPECT_TRUE(valid);
    missing->set("c", 4, &valid);
    EXPECT_FALSE(valid);

    EXPECT_EQ(missing->get_name(), "named");
    EXPECT_TRUE(missing->has_meta("x"));
    std::vector<std::string> stored;
    List<PropertyInfo> list;
    missing->get_property_list(&list);
    // Only entries flagged STORAGE are collected; the filter below keeps just a, b and c, so other
    // stored properties do not affect the check.
    for (const PropertyInfo &info : list) {
        if (info.usage & PROPERTY_USAGE_STORAGE) {
            stored.push_back(String(info.name).utf8().get_data());
        }
        if (info.name == StringName("a")) {
            EXPECT_EQ(info.type, Variant::STRING);
        }
    }
    // The recorded properties, in recording order, are stored; the two
    // bound properties are not.
    std::vector<std::string> recorded;
    for (const std::string &name : stored) {
        EXPECT_NE(name, "original_class");
        EXPECT_NE(name, "recording_properties");
        if (name == "a" || name == "b" || name == "c") {
            recorded.push_back(name);
        }
    }
    // c was refused, so only a and b appear, with a first although it was set again after b; b
    // holds the 3 set after recording stopped.
    EXPECT_EQ(recorded, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(missing->get("b"), Variant(3));
}

} // namespace
