/*
 * Covers extension classes described by ObjectZYExtension records: how registration places them in
 * ClassDB, which records are refused, how exposing an extension exposes hidden native ancestors,
 * who frees bound methods on unregistration, and how instances are made and answered through
 * library callbacks. ExtensionRecords owns one test's records and, when it goes out of scope,
 * unregisters the classes it entered in reverse order. GreeterLibrary plays the library: fill
 * wires its static callbacks into a record, and create builds a native base object and attaches
 * the library's instance data. Callbacks that get no class data reach the library through
 * current().
 */
#include "core/error/error_capture.h"
#include "core/object/method_bind.h"
#include "core/object/object_zyextension.h"
#include "object_test_classes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Native classes for the walks up the chain: one without a creation function,
// and an exposed class between two that are not.
class ExtNativeAbstract : public Object {
    ZYCLASS(ExtNativeAbstract, Object);
};

class ExtHiddenRoot : public Object {
    ZYCLASS(ExtHiddenRoot, Object);
};

class ExtShownMiddle : public ExtHiddenRoot {
    ZYCLASS(ExtShownMiddle, ExtHiddenRoot);
};

class ExtHiddenLeaf : public ExtShownMiddle {
    ZYCLASS(ExtHiddenLeaf, ExtShownMiddle);
};

class ExtHiddenLeafChild : public ExtHiddenLeaf {
    ZYCLASS(ExtHiddenLeafChild, ExtHiddenLeaf);
};

// Counts its own destruction, to see whether unregistration freed it.
class CountedMethodBind : public MethodBind {
protected:
    // Every argument reports NIL with an empty info. Only the destructor matters here.
    Variant::Type _argument_type_of(int) const override { return Variant::NIL; }
    PropertyInfo _argument_info_of(int) const override { return PropertyInfo(); }

public:
    // Must point at a live counter before the bind is destroyed, because the destructor writes
    // through it.
    int *destroyed = nullptr;

    Variant call(Object *, const Variant **, int, Callable::CallError &) const override { return Variant(); }
    void validated_call(Object *, const Variant **, Variant *) const override {}
    void ptrcall(Object *, const void **, void *) const override {}
    ~CountedMethodBind() override { (*destroyed)++; }
};

// Extension records of one test; the classes that registered are removed
// again, children first, before the records go.
class ExtensionRecords {
    // Each record sits behind a unique_ptr so it keeps its address while the vector grows. add
    // hands out references to records, and registration is given a pointer to them.
    std::vector<std::unique_ptr<ObjectZYExtension>> records;
    // Holds only the names the class database actually took, so refused records are never
    // unregistered.
    std::vector<StringName> registered;

public:
    ObjectZYExtension &add(const char *p_class, const char *p_parent) {
        records.push_back(std::make_unique<ObjectZYExtension>());
        ObjectZYExtension &record = *records.back();
        record.class_name = p_class;
        record.parent_class_name = p_parent;
        return record;
    }

    // Registers the record; whether the class database took it.
    bool enter(ObjectZYExtension &p_record) {
        // Checked before registering because class_exists would be true afterwards for a refused
        // duplicate such as TestBase. Without this check, the native TestBase would be
        // unregistered at teardown.
        const bool existed = ClassDB::class_exists(p_record.class_name);
        p_record.create_zytype();
        ClassDB::register_extension_class(&p_record);
        const bool taken = !existed && ClassDB::class_exists(p_record.class_name);
        if (taken) {
            registered.push_back(p_record.class_name);
        }
        return taken;
    }

    ~ExtensionRecords() {
        // Walking in reverse removes each child before the parent it was registered under.
        for (auto it = registered.rbegin(); it != registered.rend(); ++it) {
            ClassDB::unregister_extension_class(*it);
        }
    }
};

class ClassDBExtensionTest : public testing::Test {
protected:
    // ExtNativeAbstract is a native abstract class. Of the hidden chain, only ExtShownMiddle goes
    // through register_class, so it starts as the only exposed class there.
    void SetUp() override {
        register_test_classes();
        ClassDB::register_abstract_class<ExtNativeAbstract>();
        ExtHiddenRoot::initialize_class();
        ClassDB::register_class<ExtShownMiddle>();
        ExtHiddenLeafChild::initialize_class();
    }
};

TEST_F(ClassDBExtensionTest, RegistrationBuildsARecordUnderItsParent) {
    ExtensionRecords records;
    ObjectZYExtension &middle = records.add("ExtAbstractMiddle", "TestBase");
    // The middle is abstract. The leaf is both an editor class and virtual.
    middle.is_abstract = true;
    ObjectZYExtension &leaf = records.add("ExtConcreteLeaf", "ExtAbstractMiddle");
    leaf.is_editor_class = true;
    leaf.is_virtual = true;
    ASSERT_TRUE(records.enter(middle));
    ASSERT_TRUE(records.enter(leaf));

    EXPECT_EQ(ClassDB::get_parent_class("ExtConcreteLeaf"), StringName("ExtAbstractMiddle"));
    EXPECT_TRUE(ClassDB::is_parent_class("ExtConcreteLeaf", "TestBase"));
    EXPECT_EQ(ClassDB::get_api_type("ExtAbstractMiddle"), ClassDB::API_EXTENSION);
    // is_editor_class gives the leaf the editor extension API, while the middle keeps the plain
    // extension API.
    EXPECT_EQ(ClassDB::get_api_type("ExtConcreteLeaf"), ClassDB::API_EDITOR_EXTENSION);
    EXPECT_EQ(ClassDB::get_zytype("ExtConcreteLeaf"), leaf.zytype);
    // An abstract class has no creation function; the leaf below it takes
    // TestBase's, so an object made from it is a TestBase.
    EXPECT_TRUE(ClassDB::is_abstract("ExtAbstractMiddle"));
    EXPECT_FALSE(ClassDB::is_abstract("ExtConcreteLeaf"));
    Object *made = ClassDB::instantiate("ExtConcreteLeaf");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_class(), "TestBase");
    memdelete(made);
}

TEST_F(ClassDBExtensionTest, RefusedRegistrationsLeaveTheRegistryAlone) {
    ExtensionRecords records;
    ObjectZYExtension &over_native_abstract = records.add("ExtOverAbstract", "ExtNativeAbstract");
    // Abstract extension classes in between do not hide the native one.
    ObjectZYExtension &abstract_step = records.add("ExtAbstractStep", "ExtNativeAbstract");
    abstract_step.is_abstract = true;
    ObjectZYExtension &through_step = records.add("ExtThroughStep", "ExtAbstractStep");
    ObjectZYExtension &taken_name = records.add("TestBase", "Object");
    ObjectZYExtension &orphan = records.add("ExtOrphan", "NoSuchParent");
    // Only the abstract step is entered, so ExtThroughStep reaches the native abstract class
    // through it.
    ASSERT_TRUE(records.enter(abstract_step));

    struct Case {
        ObjectZYExtension *record;
        const char *message;
    };
    const Case cases[] = {
        {&over_native_abstract, "Extension class 'ExtOverAbstract' cannot extend native abstract class "
                                "'ExtNativeAbstract'."},
        {&through_step, "Extension class 'ExtThroughStep' cannot extend native abstract class 'ExtNativeAbstract'."},
        {&taken_name, "Class already registered: 'TestBase'."},
        {&orphan, "Parent class name for extension class not found: 'NoSuchParent'."},
    };
    for (const Case &c : cases) {
        ErrorCapture capture;
        // Each refused record makes enter return false, and its last report carries the expected
        // message.
        EXPECT_FALSE(records.enter(*c.record)) << c.message;
        // A missing parent is reported by the type descriptor's making too.
        ASSERT_FALSE(capture.reports.empty()) << c.message;
        EXPECT_EQ(capture.reports.back().message, c.message);
    }
    // The refused duplicate left the native TestBase descriptor in place.
    EXPECT_EQ(ClassDB::get_zytype("TestBase"), TestBase::get_zytype_static());

    ErrorCapture capture;
    // Unregistering a name that was never registered reports once and does nothing else.
    ClassDB::unregister_extension_class("ExtNeverThere");
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "Class 'ExtNeverThere' does not exist.");

    ObjectZYExtension again;
    again.class_name = "ExtAgain";
    again.parent_class_name = "Object";
    again.create_zytype();
    const ZYType *first = again.zytype;
    // A second create_zytype reports a failed check and keeps the first descriptor.
    again.create_zytype();
    EXPECT_EQ(again.zytype, first);
    EXPECT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[1].error, "Condition \"zytype\" is true.");
}

TEST_F(ClassDBExtensionTest, AnExposedClassExposesItsHiddenAncestorsUpToAnExposedOne) {
    ASSERT_FALSE(ClassDB::is_class_exposed("ExtHiddenRoot"));
    ASSERT_TRUE(ClassDB::is_class_exposed("ExtShownMiddle"));
    ASSERT_FALSE(ClassDB::is_class_exposed("ExtHiddenLeaf"));
    ASSERT_FALSE(ClassDB::is_class_exposed("ExtHiddenLeafChild"));

    ExtensionRecords records;
    // Abstract: the hidden native classes have no creation function.
    ObjectZYExtension &hidden = records.add("ExtStaysHidden", "ExtHiddenLeafChild");
    hidden.is_exposed = false;
    hidden.is_abstract = true;
    // An unexposed extension leaves its hidden native parent unexposed.
    ASSERT_TRUE(records.enter(hidden));
    EXPECT_FALSE(ClassDB::is_class_exposed("ExtHiddenLeafChild"));

    ObjectZYExtension &shown = records.add("ExtShown", "ExtHiddenLeafChild");
    shown.is_abstract = true;
    // An exposed extension exposes its hidden ancestors, stopping at ExtShownMiddle, the first one
    // that was already exposed; ExtHiddenRoot above it stays hidden.
    ASSERT_TRUE(records.enter(shown));
    EXPECT_TRUE(ClassDB::is_class_exposed("ExtShown"));
    EXPECT_TRUE(ClassDB::is_class_exposed("ExtHiddenLeafChild"));
    EXPECT_TRUE(ClassDB::is_class_exposed("ExtHiddenLeaf"));
    EXPECT_FALSE(ClassDB::is_class_exposed("ExtHiddenRoot")); // Above the exposed middle.
}

TEST_F(ClassDBExtensionTest, UnregisteringFreesTheMethodBindsOnlyWhenAsked) {
    int destroyed = 0;
    // One round leaves the bind to the caller, and the other asks unregistration to free it. The
    // record is local to each round, so the class is registered anew every time.
    for (bool free_binds : {false, true}) {
        ObjectZYExtension record;
        record.class_name = "ExtWithMethod";
        record.parent_class_name = "TestBase";
        record.create_zytype();
        ClassDB::register_extension_class(&record);
        CountedMethodBind *bind = memnew(CountedMethodBind);
        bind->destroyed = &destroyed;
        bind->set_name("ext_method");
        ClassDB::bind_method_custom("ExtWithMethod", bind);
        // bind_method_custom files the bind under the name set on it, so it can be looked up by
        // that name.
        ASSERT_EQ(ClassDB::get_method("ExtWithMethod", "ext_method"), bind);

        ClassDB::unregister_extension_class("ExtWithMethod", free_binds);
        EXPECT_FALSE(ClassDB::class_exists("ExtWithMethod"));
        EXPECT_EQ(destroyed, free_binds ? 1 : 0);
        if (!free_binds) {
            memdelete(bind); // Still the library's.
            destroyed = 0;
        }
    }
}

// What a library does in its creation callback: make the native base object,
// attach its own instance data, and post-initialise when asked to.
struct GreeterLibrary {
    // Per-object data the library attaches to the native object. This library has a single
    // instance shared by every object it creates.
    struct Instance {
        String greeting;
    };

    Instance instance;
    std::vector<std::string> log;
    // free_instance adds 1 for the library's own instance and 100 for any other pointer, so a
    // wrong pointer shows up as a large count.
    int frees = 0;
    int references = 0;
    int unreferences = 0;
    // listed and the name, class and hint it points to all live in the library, so the pointers
    // handed out by get_property_list stay valid until release_property_list.
    ZYExtensionPropertyInfo listed;
    StringName listed_name = "greeting";
    StringName listed_class;
    String listed_hint = "lines";
    // Counts releases the same way frees does: 1 for the expected list and count, 100 otherwise.
    int released = 0;
    const char *base = "TestBase";
    const char *class_name = "ExtGreeter";

    static GreeterLibrary *self(void *p_class_data) { return static_cast<GreeterLibrary *>(p_class_data); }
    static Instance *data(void *p_instance) { return static_cast<Instance *>(p_instance); }

    // The base object is made without post-initialisation so the extension instance is attached
    // before any notification. p_notify_postinitialize then decides whether to post-initialise
    // here or leave it to the caller.
    static Object *create(void *p_class_data, uint8_t p_notify_postinitialize) {
        GreeterLibrary *library = self(p_class_data);
        library->log.push_back(p_notify_postinitialize ? "create:notify" : "create:quiet");
        Object *object = ClassDB::instantiate_without_postinitialization(library->base);
        ClassDB::set_object_extension_instance(object, library->class_name, &library->instance);
        if (p_notify_postinitialize) {
            postinitialize_handler(object);
        }
        return object;
    }
    // The older callback has no flag. It logs itself and always post-initialises, so the log reads
    // create:legacy, then create:notify.
    static Object *create_legacy(void *p_class_data) {
        self(p_class_data)->log.push_back("create:legacy");
        return create(p_class_data, true);
    }
    static void free_instance(void *p_class_data, void *p_instance) {
        GreeterLibrary *library = self(p_class_data);
        library->frees += (p_instance == &library->instance) ? 1 : 100;
    }
    // Only "greeting" is handled. Returning false for any other name tells the caller the library
    // did not take it.
    static bool set(void *p_instance, const void *p_name, const void *p_value) {
        if (*static_cast<const StringName *>(p_name) != StringName("greeting")) {
            return false;
        }
        data(p_instance)->greeting = *static_cast<const Variant *>(p_value);
        return true;
    }
    static bool get(void *p_instance, const void *p_name, void *r_ret) {
        if (*static_cast<const StringName *>(p_name) != StringName("greeting")) {
            return false;
        }
        *static_cast<Variant *>(r_ret) = data(p_instance)->greeting;
        return true;
    }
    static bool can_revert(void *, const void *p_name) {
        return *static_cast<const StringName *>(p_name) == StringName("greeting");
    }
    static bool get_revert(void *, const void *p_name, void *r_ret) {
        if (*static_cast<const StringName *>(p_name) != StringName("greeting")) {
            return false;
        }
        *static_cast<Variant *>(r_ret) = "hello";
        return true;
    }
    // An empty greeting leaves r_valid untouched, so Object falls back to its own text, which
    // begins with "<ExtGreeter#".
    static void to_string(void *p_instance, uint8_t *r_valid, void *r_text) {
        if (data(p_instance)->greeting.is_empty()) {
            return;
        }
        *r_valid = true;
        *static_cast<String *>(r_text) = "Greeter(" + data(p_instance)->greeting + ")";
    }
    // p_reversed marks calls made in reversed order, which are logged under a separate name.
    static void notification(void *, int32_t p_what, uint8_t p_reversed) {
        NotificationLog::add(p_reversed ? "ExtGreeter:reversed" : "ExtGreeter", p_what);
    }
    // The instance argument is ignored, so the library is found through current(). The list always
    // has one entry.
    static const void *get_property_list(void *, uint32_t *r_count) {
        GreeterLibrary *library = current();
        library->listed.type = Variant::STRING;
        library->listed.name = &library->listed_name;
        library->listed.class_name = &library->listed_class;
        library->listed.hint = PROPERTY_HINT_MULTILINE_TEXT;
        library->listed.hint_string = &library->listed_hint;
        library->listed.usage = PROPERTY_USAGE_STORAGE;
        *r_count = 1;
        return &library->listed;
    }
    static void release_property_list(void *, const void *p_list, uint32_t p_count) {
        current()->released += (p_list == &current()->listed && p_count == 1) ? 1 : 100;
    }
    // Changes usage and hint_string in place for "greeting" only. The name and other fields are
    // left as they were.
    static bool validate_property(void *, void *p_property) {
        ZYExtensionPropertyInfo *info = static_cast<ZYExtensionPropertyInfo *>(p_property);
        if (*info->name != StringName("greeting")) {
            return false;
        }
        info->usage = PROPERTY_USAGE_EDITOR;
        *info->hint_string = "validated";
        return true;
    }
    static void reference(void *) { current()->references++; }
    static void unreference(void *) { current()->unreferences++; }
    // A function-local static shared by the callbacks that get no class data. Only one library can
    // be current at a time.
    static GreeterLibrary *&current() {
        static GreeterLibrary *library = nullptr;
        return library;
    }

    // Also makes this library the current one, so filling a second library would redirect every
    // callback that uses current().
    void fill(ObjectZYExtension &r_record) {
        current() = this;
        r_record.class_data = this;
        r_record.create_instance_ex = &create;
        r_record.free_instance = &free_instance;
        r_record.set = &set;
        r_record.get = &get;
        r_record.property_can_revert = &can_revert;
        r_record.property_get_revert = &get_revert;
        r_record.to_string = &to_string;
        r_record.get_property_list = &get_property_list;
        r_record.release_property_list = &release_property_list;
        r_record.validate_property = &validate_property;
        r_record.notification_with_order = &notification;
        r_record.reference = &reference;
        r_record.unreference = &unreference;
    }
};

TEST_F(ClassDBExtensionTest, InstancesComeFromTheLibraryAndAnswerThroughItsCallbacks) {
    ExtensionRecords records;
    GreeterLibrary library;
    ObjectZYExtension &record = records.add("ExtGreeter", "TestBase");
    library.fill(record);
    ASSERT_TRUE(records.enter(record));

    EXPECT_TRUE(ClassDB::can_instantiate("ExtGreeter"));
    NotificationLog::entries().clear();
    Object *object = ClassDB::instantiate("ExtGreeter");
    ASSERT_NE(object, nullptr);
    // instantiate asks the extended callback to post-initialise, which is why both TestBase and
    // ExtGreeter log notification 0.
    EXPECT_EQ(library.log, (std::vector<std::string>{"create:notify"}));
    EXPECT_EQ(object->get_class(), "ExtGreeter");
    // The extension sits between the native chain and the script.
    EXPECT_EQ(NotificationLog::entries(), (std::vector<std::string>{"TestBase:0", "ExtGreeter:0"}));

    EXPECT_TRUE(object->to_string().begins_with("<ExtGreeter#")); // No answer from the library yet.
    bool valid = false;
    EXPECT_TRUE(object->set("greeting", "hi", &valid));
    EXPECT_TRUE(valid);
    EXPECT_EQ(library.instance.greeting, "hi");
    EXPECT_EQ(object->get("greeting", &valid), Variant("hi"));
    EXPECT_TRUE(valid);
    object->get("not_a_property", &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(object->to_string(), "Greeter(hi)");
    EXPECT_TRUE(object->property_can_revert("greeting"));
    EXPECT_FALSE(object->property_can_revert("other"));
    EXPECT_EQ(object->property_get_revert("greeting"), Variant("hello"));

    // The library's properties follow its class's category, before the native chain.
    List<PropertyInfo> properties;
    object->get_property_list(&properties);
    ASSERT_GE(properties.size(), 3);
    EXPECT_EQ(properties.front()->get().name, "ExtGreeter");
    EXPECT_EQ(properties.front()->get().usage, uint32_t(PROPERTY_USAGE_CATEGORY));
    const PropertyInfo listed = properties.front()->next()->get();
    EXPECT_EQ(listed.name, "greeting");
    EXPECT_EQ(listed.type, Variant::STRING);
    EXPECT_EQ(listed.hint, PROPERTY_HINT_MULTILINE_TEXT);
    EXPECT_EQ(listed.hint_string, "lines");
    EXPECT_EQ(listed.usage, uint32_t(PROPERTY_USAGE_STORAGE));
    // The list was released exactly once, with the same pointer and count it was handed out with.
    EXPECT_EQ(library.released, 1);
    PropertyInfo checked = listed;
    object->validate_property(checked);
    EXPECT_EQ(checked.usage, uint32_t(PROPERTY_USAGE_EDITOR));
    EXPECT_EQ(checked.hint_string, "validated");
    EXPECT_EQ(checked.name, "greeting");
    PropertyInfo untouched(Variant::INT, "other");
    object->validate_property(untouched);
    // An unmatched name leaves the property at its default usage.
    EXPECT_EQ(untouched.usage, uint32_t(PROPERTY_USAGE_DEFAULT));

    NotificationLog::entries().clear();
    memdelete(object);
    // On destruction each notification reaches the extension, in reversed form, before TestBase.
    EXPECT_EQ(NotificationLog::entries(),
              (std::vector<std::string>{"ExtGreeter:reversed:1", "TestBase:1", "ExtGreeter:reversed:3", "TestBase:3"}));
    // free_instance ran once, with the library's own instance.
    EXPECT_EQ(library.frees, 1);

    // Without post-initialisation, and through the older one-argument callback.
    NotificationLog::entries().clear();
    // Created without post-initialisation, so no notification is logged. Freeing it brings frees
    // to 2.
    object = ClassDB::instantiate_without_postinitialization("ExtGreeter");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(NotificationLog::entries().empty());
    memdelete(object);
    // With the extended callback cleared, ClassDB falls back to the one-argument create_instance.
    record.create_instance_ex = nullptr;
    record.create_instance = &GreeterLibrary::create_legacy;
    library.log.clear();
    object = ClassDB::instantiate("ExtGreeter");
    EXPECT_EQ(library.log, (std::vector<std::string>{"create:legacy", "create:notify"}));
    memdelete(object);
    // One free for each of the three objects made in this test.
    EXPECT_EQ(library.frees, 3);
}

TEST_F(ClassDBExtensionTest, RuntimeClassesAreCreatedWithoutBeingExposed) {
    ExtensionRecords records;
    GreeterLibrary library;
    ObjectZYExtension &record = records.add("ExtGreeter", "TestBase");
    library.fill(record);
    // An unexposed, non-runtime class cannot be instantiated through ClassDB.
    record.is_exposed = false;
    ASSERT_TRUE(records.enter(record));

    {
        ErrorCapture capture;
        EXPECT_FALSE(ClassDB::can_instantiate("ExtGreeter"));
        EXPECT_EQ(ClassDB::instantiate("ExtGreeter"), nullptr);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message, "Class 'ExtGreeter' isn't exposed.");
    }
    // The record is read when each call is made, so setting runtime_class after registration makes
    // the class creatable without exposing it.
    record.runtime_class = true;
    EXPECT_TRUE(ClassDB::can_instantiate("ExtGreeter"));
    Object *object = ClassDB::instantiate("ExtGreeter");
    ASSERT_NE(object, nullptr);
    memdelete(object);
}

TEST_F(ClassDBExtensionTest, ReferenceCallbacksFollowTheSecondOwner) {
    ExtensionRecords records;
    GreeterLibrary library;
    // Builds on a reference-counted base, so the reference and unreference callbacks come into
    // play.
    library.base = "TestRefCounted";
    library.class_name = "ExtCounted";
    ObjectZYExtension &record = records.add("ExtCounted", "TestRefCounted");
    library.fill(record);
    ASSERT_TRUE(records.enter(record));

    int references = 0;
    int unreferences = 0;
    {
        Ref<RefCounted> first(Object::cast_to<RefCounted>(ClassDB::instantiate("ExtCounted")));
        ASSERT_TRUE(first.is_valid());
        // The first owner passes through a count of two while it adopts the object.
        references = library.references;
        unreferences = library.unreferences;
        // The counts are equal here because the extra reference taken during adoption has already
        // been dropped.
        EXPECT_EQ(references, unreferences);
        {
            Ref<RefCounted> second = first;
            // Copying the Ref reports one reference and no unreference.
            EXPECT_EQ(library.references, references + 1);
            EXPECT_EQ(library.unreferences, unreferences);
        }
        EXPECT_EQ(library.unreferences, unreferences + 1);
        EXPECT_EQ(library.frees, 0);
    }
    // Dropping the last owner reports one more unreference, with no matching reference, and frees
    // the instance once.
    EXPECT_EQ(library.references, references + 1);
    EXPECT_EQ(library.unreferences, unreferences + 2);
    EXPECT_EQ(library.frees, 1);
}

} // namespace
