/*
 * Exercises each ClassDB registration form on small probe classes, in a process where only the
 * StringName table is set up, so each test starts from an empty class database and TearDown
 * empties it again. FormProbe counts postinitialize notifications to show which creation path
 * sends them. FactoryProbe can be made only through the function installed in its static _create
 * pointer. The tests check what each form writes into the class record, creation by name, resource
 * base extensions and the report raised when a record is missing.
 */
#include "../error/error_capture.h"
#include "core/input/input_event.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/string/translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FormProbe : public RefCounted {
    ZYCLASS(FormProbe, RefCounted);

public:
    // Counts NOTIFICATION_POSTINITIALIZE deliveries across all instances; tests reset it before
    // counting.
    static inline int notified = 0;

protected:
    void _notification(int p_what) {
        if (p_what == NOTIFICATION_POSTINITIALIZE) {
            notified++;
        }
    }
};

class FactoryProbe : public RefCounted {
    ZYCLASS(FactoryProbe, RefCounted);

public:
    // Factory hook read by create; while it is null, create returns null, which the
    // custom-instance test checks first.
    static inline FactoryProbe *(*_create)(bool) = nullptr;
    static FactoryProbe *create(bool p_notify_postinitialize) {
        return _create ? _create(p_notify_postinitialize) : nullptr;
    }
};

// Factory installed by the custom-instance test; the notify flag is ignored.
FactoryProbe *make_factory_probe(bool) {
    return memnew(FactoryProbe);
}

// A class database of its own in every test process: only the names table is set up.
class RegistrationFormsTest : public testing::Test {
protected:
    // ClassDB is left to start empty, and cleanup in TearDown drops every record the test made.
    void SetUp() override { StringName::setup(); }
    void TearDown() override {
        ClassDB::cleanup();
        StringName::cleanup();
    }
};

TEST_F(RegistrationFormsTest, EachFormLeavesItsKindInTheClassRecord) {
    struct Case {
        void (*register_form)();
        bool creatable;
        bool is_virtual;
    };
    // Run in order on one class: the first row is creatable and not virtual; the second sets
    // virtual; the abstract row keeps the second row's creator and virtual flag, so both stay
    // true.
    const Case cases[] = {
        {[]() { ClassDB::register_class<FormProbe>(false); }, true, false},
        {[]() { ClassDB::register_class<FormProbe>(true); }, true, true},
        {[]() { ClassDB::register_abstract_class<FormProbe>(); }, true, true},
    };
    // Registering again overwrites the fields the form writes; the abstract form
    // writes neither the creation function nor the virtual flag.
    for (const Case &c : cases) {
        c.register_form();
        EXPECT_TRUE(ClassDB::class_exists("FormProbe"));
        EXPECT_TRUE(ClassDB::is_class_exposed("FormProbe"));
        EXPECT_EQ(ClassDB::can_instantiate("FormProbe"), c.creatable);
        EXPECT_EQ(ClassDB::is_virtual("FormProbe"), c.is_virtual);
        // Records the API that is current at the moment of registration.
        EXPECT_EQ(ClassDB::get_api_type("FormProbe"), ClassDB::get_current_api());
    }
}

TEST_F(RegistrationFormsTest, AbstractClassIsListedButNotMadeByName) {
    ClassDB::register_abstract_class<FormProbe>();
    EXPECT_TRUE(ClassDB::is_abstract("FormProbe"));
    ErrorCapture capture;
    // capture keeps any report from instantiate out of the test output.
    EXPECT_EQ(ClassDB::instantiate("FormProbe"), nullptr);
}

TEST_F(RegistrationFormsTest, CreatorInitialisesAndNotifiesOnlyWhenAsked) {
    ClassDB::register_class<FormProbe>();
    FormProbe::notified = 0;
    // Made without the postinitialize notification, so the counter stays at 0.
    Object *quiet = ClassDB::instantiate_without_postinitialization("FormProbe");
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->get_class(), "FormProbe");
    EXPECT_EQ(FormProbe::notified, 0);
    Ref<RefCounted> release_quiet(Object::cast_to<RefCounted>(quiet));

    // The normal path sends the notification once, raising the counter to 1.
    Object *made = ClassDB::instantiate("FormProbe");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(FormProbe::notified, 1);
    Ref<RefCounted> release_made(Object::cast_to<RefCounted>(made));
}

TEST_F(RegistrationFormsTest, CustomInstanceClassIsMadeByItsInstalledFactory) {
    ClassDB::register_custom_instance_class<FactoryProbe>();
    // _create is still null here, so create returns null.
    EXPECT_EQ(ClassDB::instantiate("FactoryProbe"), nullptr) << "no factory installed";

    FactoryProbe::_create = &make_factory_probe;
    Object *made = ClassDB::instantiate("FactoryProbe");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_class(), "FactoryProbe");
    Ref<RefCounted> release(Object::cast_to<RefCounted>(made));
    // Reset so later tests in the same process find no factory.
    FactoryProbe::_create = nullptr;
}

TEST_F(RegistrationFormsTest, ResourceClassesRecordTheirBaseExtensionOnce) {
    // Four classes registered, yet only two base extensions result, each recorded once, in this
    // order.
    ClassDB::register_class<Resource>();
    ClassDB::register_abstract_class<InputEvent>();
    ClassDB::register_class<InputEventKey>();
    ClassDB::register_class<Translation>();
    List<String> extensions;
    ClassDB::get_resource_base_extensions(&extensions);
    std::vector<std::string> found;
    for (const String &extension : extensions) {
        found.push_back(extension.utf8().get_data());
    }
    EXPECT_EQ(found, (std::vector<std::string>{"res", "translation"}));
}

// A class whose one-time set-up already ran finds no record once the class
// database was emptied: the form reports it and makes no record.
TEST_F(RegistrationFormsTest, MissingRecordIsReportedAndNothingIsMade) {
    // The first registration runs the class's one-time set-up; cleanup then drops its record.
    ClassDB::register_class<FormProbe>();
    ClassDB::cleanup();
    ErrorCapture capture;
    ClassDB::register_class<FormProbe>();
    ASSERT_EQ(capture.reports.size(), 1u);
    // The second registration finds no record and reports its null parameter instead of making
    // one.
    EXPECT_EQ(capture.reports[0].error, "Parameter \"t\" is null.");
    EXPECT_EQ(capture.reports[0].function, "register_class");
    EXPECT_FALSE(ClassDB::class_exists("FormProbe"));
}

} // namespace
