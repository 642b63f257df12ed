#include "core/core_string_names.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/register_core_types.h"
#include "platform/macos/os_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

TEST(RegisterCoreTypesTest, CoreClassesAndNamesAreReady) {
    ASSERT_NE(CoreStringNames::get_singleton(), nullptr);
    struct Case {
        const char *name;
        const char *parent;
    };
    const Case cases[] = {{"Object", ""}, {"RefCounted", "Object"}, {"WeakRef", "RefCounted"}};
    for (const Case &c : cases) {
        EXPECT_TRUE(ClassDB::can_instantiate(c.name)) << c.name;
        EXPECT_EQ(ClassDB::get_parent_class(c.name), StringName(c.parent)) << c.name;
        EXPECT_EQ(ClassDB::get_api_type(c.name), ClassDB::API_CORE) << c.name;
    }
}

// The teardown runs once per process, so it runs in a child.
TEST(RegisterCoreTypesDeathTest, TeardownReportsLeakedObjectsAndOrphanNames) {
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO); // The verbose listings go to standard output.
            OS_Host os;
            os.set_stdout_verbose(true);
            Object *leaked_object = memnew(Object);
            StringName *leaked_name = memnew(StringName("teardown_orphan"));
            (void)leaked_object;
            (void)leaked_name;

            unregister_core_types();
            const bool emptied = CoreStringNames::get_singleton() == nullptr && !ClassDB::class_exists("Object");
            std::fflush(nullptr);
            std::_Exit(emptied ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "ObjectDB instances leaked at exit \\(run with --verbose for details\\)\\.(.|\n)*"
        "Leaked instance: Object:[0-9]+\n(.|\n)*"
        "Orphan StringName: teardown_orphan \\(static: 0, total: 1\\)");
}

// A call by name reaches the method through the class's record, kept on the
// class's type descriptor; the teardown must not leave it pointing at a freed
// record.
TEST(RegisterCoreTypesDeathTest, TeardownForgetsTheClassRecords) {
    EXPECT_EXIT(
        {
            const bool found_before = ClassDB::get_method(*Object::get_zytype_static(), "get_class") != nullptr;
            unregister_core_types();
            const bool found_after = ClassDB::get_method(*Object::get_zytype_static(), "get_class") != nullptr;
            std::fflush(nullptr);
            std::_Exit(found_before && !found_after ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
