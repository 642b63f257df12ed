/*
 * Checks the global object table: identifiers carry a slot index, a validator that changes when a
 * slot is reused, and a reference-counted flag; the table grows by doubling from empty; stale or
 * detached identifiers find nothing; and cleanup warns about leaked objects, listing them one per
 * line when output is verbose. Tests that depend on exact slot numbers first call
 * drop_core_objects and ObjectDB::cleanup so numbering starts at zero. observed_slot_max reads the
 * table size from outside through the out-of-range error a lookup reports, and PrintedLines
 * collects printed text through a print handler it adds in its constructor and removes in its
 * destructor.
 */
#include "core/error/error_capture.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_uid.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/register_core_types.h"
#include "core/string/print_string.h"
#include "object_test_classes.h"
#include "platform/macos/os_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Matched whole against captured errors; if the wording of that check changes, no probe matches
// and observed_slot_max returns 64.
const char *const SLOT_OUT_OF_RANGE = "Condition \"slot >= slot_max\" is true. Returning: nullptr";

// The table's size as lookups see it: the first slot index whose lookup
// reports that it lies beyond the table.
uint32_t observed_slot_max() {
    for (uint32_t slot = 0; slot < 64; slot++) {
        ErrorCapture capture;
        // Setting bit SLOT_BITS keeps the identifier nonzero even when slot is 0.
        ObjectDB::get_instance(ObjectID(uint64_t(slot) | (uint64_t(1) << ObjectID::SLOT_BITS)));
        if (capture.has_error(SLOT_OUT_OF_RANGE)) {
            return slot;
        }
    }
    return 64;
}

// The core types keep a few objects alive (the worker pool, the identifier
// registry, the script-facing wrappers, the resource formats); these tests need an empty table, and each
// test runs in its own process.
void drop_core_objects() {
    // Freeing these brings the object count to zero, which the callers assert before resetting the
    // table.
    unregister_core_objects();
}

TEST(ObjectDBTest, TableGrowsFromEmptyByDoubling) {
    drop_core_objects();
    ASSERT_EQ(ObjectDB::get_object_count(), 0);
    ObjectDB::cleanup(); // Start from an empty table.
    // With no objects and a reset table, even slot 0 is out of range, so the size reads 0.
    EXPECT_EQ(observed_slot_max(), 0u);

    struct Step {
        uint32_t expected_slot;
        uint32_t expected_max;
    };
    // Each step gives the slot the next object takes and the size afterwards: 0 to 1, 1 to 2, 2 to
    // 4, the fourth fits, then 4 to 8. Slots come in order because nothing is freed between
    // creations.
    const Step steps[] = {{0, 1}, {1, 2}, {2, 4}, {3, 4}, {4, 8}};

    std::vector<Object *> objects;
    for (const Step &step : steps) {
        objects.push_back(memnew(Object));
        EXPECT_EQ(objects.back()->get_instance_id().get_slot(), step.expected_slot);
        EXPECT_EQ(observed_slot_max(), step.expected_max);
        // The count follows live objects, not capacity: after the fifth step it is 5 while the
        // size is 8.
        EXPECT_EQ(ObjectDB::get_object_count(), int(objects.size()));
    }
    for (Object *object : objects) {
        memdelete(object);
    }
    EXPECT_EQ(ObjectDB::get_object_count(), 0);
}

TEST(ObjectDBTest, ReusedSlotGetsNewValidator) {
    // The check relies on no object being created between freeing the first and creating the
    // second, so the second takes the slot just freed.
    Object *first = memnew(Object);
    const ObjectID old_id = first->get_instance_id();
    EXPECT_EQ(ObjectDB::get_instance(old_id), first);
    memdelete(first);
    EXPECT_EQ(ObjectDB::get_instance(old_id), nullptr);

    Object *second = memnew(Object);
    const ObjectID new_id = second->get_instance_id();
    EXPECT_EQ(new_id.get_slot(), old_id.get_slot());
    EXPECT_NE(new_id.get_validator(), old_id.get_validator());
    // The old identifier still finds nothing although its slot is occupied again, because its
    // validator no longer matches.
    EXPECT_EQ(ObjectDB::get_instance(old_id), nullptr);
    EXPECT_EQ(ObjectDB::get_instance(new_id), second);
    memdelete(second);
}

TEST(ObjectDBTest, CountFollowsLiveObjectsInAnyOrder) {
    // The core objects are not dropped here, so counts are taken relative to what already exists.
    const int base = ObjectDB::get_object_count();
    Object *objects[6];
    for (Object *&object : objects) {
        object = memnew(Object);
    }
    EXPECT_EQ(ObjectDB::get_object_count(), base + 6);
    // Deleting out of creation order leaves objects 1, 2 and 4 alive.
    const int order[] = {3, 0, 5};
    int alive = 6;
    for (int index : order) {
        memdelete(objects[index]);
        objects[index] = nullptr;
        EXPECT_EQ(ObjectDB::get_object_count(), base + --alive);
    }
    for (Object *object : objects) {
        if (object) {
            EXPECT_EQ(ObjectDB::get_instance(object->get_instance_id()), object);
        }
    }
    for (Object *object : objects) {
        if (object) {
            memdelete(object);
        }
    }
    EXPECT_EQ(ObjectDB::get_object_count(), base);
}

TEST(ObjectDBTest, RefCountedBitIsInTheIdentifier) {
    Object *plain = memnew(Object);
    Ref<RefCounted> counted;
    counted.instantiate();
    EXPECT_FALSE(plain->get_instance_id().is_ref_counted());
    EXPECT_TRUE(counted->get_instance_id().is_ref_counted());
    // The flag makes the signed value negative, so it occupies the sign bit.
    EXPECT_LT(int64_t(counted->get_instance_id()), 0);
    EXPECT_NE(uint64_t(plain->get_instance_id()), 0u);
    memdelete(plain);
}

TEST(ObjectDBTest, DetachedObjectCannotBeFound) {
    Object *object = memnew(Object);
    const ObjectID id = object->get_instance_id();
    const int count = ObjectDB::get_object_count();
    object->detach_from_objectdb();
    EXPECT_TRUE(object->get_instance_id().is_null());
    EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
    EXPECT_EQ(ObjectDB::get_object_count(), count - 1);
    memdelete(object); // Its destructor skips the table.
    EXPECT_EQ(ObjectDB::get_object_count(), count - 1);
}

TEST(ObjectDBTest, TypedLookupCastsToTheClass) {
    register_test_classes();
    TestDerived *derived = memnew(TestDerived);
    const ObjectID id = derived->get_instance_id();
    EXPECT_EQ(ObjectDB::get_instance<TestBase>(id), derived);
    // TestMethods is not in TestDerived's chain, so the typed lookup gives null although the
    // identifier is live.
    EXPECT_EQ(ObjectDB::get_instance<TestMethods>(id), nullptr);
    memdelete(derived);
}

} // namespace

namespace {

TEST(ObjectDBTest, CleanupReportsLeakedObjects) {
    drop_core_objects();
    ASSERT_EQ(ObjectDB::get_object_count(), 0);
    {
        ErrorCapture capture;
        ObjectDB::cleanup();
        EXPECT_TRUE(capture.reports.empty()) << "nothing leaked, nothing printed";
    }
    Object *leaked = memnew(Object);
    {
        ErrorCapture capture;
        // One leaked object yields one warning from cleanup; the per-instance listing needs
        // verbose output.
        ObjectDB::cleanup();
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, "ObjectDB instances leaked at exit (run with --verbose for details).");
        EXPECT_EQ(capture.reports[0].function, "cleanup");
        EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
    }
    // Cleanup empties the table even though the leaked object still exists.
    EXPECT_EQ(ObjectDB::get_object_count(), 0);
    memdelete(leaked); // The table is gone; destroying the leaked object must stay safe.
}

} // namespace

namespace {

// Records the lines printed while it lives.
class PrintedLines {
    // Registered by address with userdata pointing to this object, which is why copying is
    // deleted: a copy would leave the handler calling into the original.
    PrintHandlerList handler;

    static void record(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
        // Each printed string is kept as UTF-8 so whole lists compare against std::string; the
        // error and rich flags are ignored.
        static_cast<PrintedLines *>(p_userdata)->lines.push_back(p_string.utf8().get_data());
    }

public:
    std::vector<std::string> lines;

    PrintedLines() {
        handler.printfunc = &PrintedLines::record;
        handler.userdata = this;
        add_print_handler(&handler);
    }
    ~PrintedLines() { remove_print_handler(&handler); }
    PrintedLines(const PrintedLines &) = delete;
    PrintedLines &operator=(const PrintedLines &) = delete;
};

TEST(ObjectDBTest, VerboseCleanupListsEveryLeakedInstance) {
    drop_core_objects();
    ASSERT_EQ(ObjectDB::get_object_count(), 0);
    ObjectDB::cleanup(); // A fresh table hands out slots 0 and 1 in order.
    register_test_classes();
    OS_Host os;
    // Verbose output must be on while cleanup runs for it to print one line per leaked instance.
    os.set_stdout_verbose(true);

    Object *plain = memnew(Object);
    // Created with memnew and no Ref, it is listed below with a reference count of 1.
    TestRefCounted *counted = memnew(TestRefCounted);
    const uint64_t plain_id = plain->get_instance_id();
    const uint64_t counted_id = counted->get_instance_id();
    // The expected listing below follows these slots: slot 0 first, then slot 1.
    ASSERT_EQ(plain->get_instance_id().get_slot(), 0u);
    ASSERT_EQ(counted->get_instance_id().get_slot(), 1u);

    std::vector<std::string> printed;
    {
        ErrorCapture errors;
        PrintedLines lines;
        ObjectDB::cleanup();
        // Copied inside the scope because the handler is removed, and lines destroyed, at its
        // closing brace.
        printed = lines.lines;
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].error, "ObjectDB instances leaked at exit (run with --verbose for details).");
    }
    const std::vector<std::string> expected = {
        "Leaked instance: Object:" + std::to_string(plain_id),
        "Leaked instance: TestRefCounted:" + std::to_string(counted_id) + " - Reference count: 1",
        "Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) "
        "but not freed (with `free()` or `queue_free()`).",
    };
    EXPECT_EQ(printed, expected);
    EXPECT_GT(counted_id, uint64_t(INT64_MAX)) << "the reference bit makes it large when unsigned";

    memdelete(plain);
    memdelete(counted);
}

} // namespace
