/*
 * Tests UndoRedo's action history against a Journal object that records what is run on it. An
 * action opens with create_action, is filled with do and undo methods, properties and references,
 * and closes with commit_action. The commit runs the do steps, raises the version and emits
 * version_changed; undo and redo then move a cursor over the recorded actions. The tests cover
 * nesting, merging of same-named actions, the step cap, freeing of references held by discarded
 * actions, and the errors reported on misuse. Journal is registered with ClassDB so its value
 * property and methods can be reached by name.
 */
#include "core/error/error_capture.h"
#include "core/object/undo_redo.h"
#include "object_test_classes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records the calls the history makes on it.
class Journal : public Object {
    ZYCLASS(Journal, Object);

public:
    // Names passed to step, in call order.
    std::vector<std::string> calls;
    int64_t value = 0;
    // Counts version_changed signals from the history.
    int versions_seen = 0;

    void step(const String &p_name) { calls.push_back(p_name.utf8().get_data()); }
    void set_value(int64_t p_value) { value = p_value; }
    int64_t get_value() const { return value; }
    void version_changed() { versions_seen++; }

    Callable step_callable(const char *p_name);

protected:
    static void _bind_methods() {
        ClassDB::bind_method("set_value", &Journal::set_value);
        ClassDB::bind_method("get_value", &Journal::get_value);
        ClassDB::bind_method("version_changed", &Journal::version_changed);
        ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
    }
};

// Calls Journal::step with a fixed name: a callable with its argument built in.
class StepCallable : public CallableCustom {
    // The target is held by ObjectID rather than pointer, so a freed Journal is noticed through
    // ObjectDB.
    ObjectID target;
    String name;

    // Two instances compare equal only when they are the same object, and they are ordered by
    // address.
    static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
    static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
    StepCallable(ObjectID p_target, const String &p_name) : target(p_target), name(p_name) {}
    uint32_t hash() const override { return name.hash(); }
    String get_as_text() const override { return "step " + name; }
    CompareEqualFunc get_compare_equal_func() const override { return &StepCallable::equal; }
    CompareLessFunc get_compare_less_func() const override { return &StepCallable::less; }
    ObjectID get_object() const override { return target; }
    // With the target gone the call does nothing yet still reports CALL_OK, so undoing a step
    // whose Journal was freed raises no error.
    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const override {
        r_call_error.error = Callable::CallError::CALL_OK;
        if (Journal *journal = Object::cast_to<Journal>(ObjectDB::get_instance(target))) {
            journal->step(name);
        }
    }
};

Callable Journal::step_callable(const char *p_name) {
    return Callable(memnew(StepCallable(get_instance_id(), p_name)));
}

class UndoRedoTest : public testing::Test {
protected:
    UndoRedo *history = nullptr;
    Journal *journal = nullptr;

    // The test classes and Journal are registered before the history is made through ClassDB. The
    // connection brings every version change to the journal.
    void SetUp() override {
        register_test_classes();
        ClassDB::register_class<Journal>();
        history = Object::cast_to<UndoRedo>(ClassDB::instantiate("UndoRedo"));
        journal = memnew(Journal);
        history->connect("version_changed", Callable(journal, "version_changed"));
    }
    void TearDown() override {
        // The history is deleted while the journal its operations target still exists.
        memdelete_notnull(history);
        memdelete(journal);
    }

    // One action with a do and an undo step named after it.
    void record(const char *p_name, UndoRedo::MergeMode p_mode = UndoRedo::MERGE_DISABLE, bool p_keep = false) {
        // With p_keep, force-keep is switched on before the steps are added, so both steps survive
        // a MERGE_ENDS merge.
        history->create_action(p_name, p_mode);
        if (p_keep) {
            history->start_force_keep_in_merge_ends();
        }
        history->add_do_method(journal->step_callable((std::string("do ") + p_name).c_str()));
        history->add_undo_method(journal->step_callable((std::string("undo ") + p_name).c_str()));
        history->commit_action();
    }
};

TEST_F(UndoRedoTest, CommitUndoRedoMoveTheCursorAndTheVersion) {
    // A fresh history is at version 1 with its cursor at -1. An undo with nothing recorded fails
    // and emits no signal.
    EXPECT_EQ(history->get_version(), 1u);
    EXPECT_FALSE(history->has_undo());
    EXPECT_FALSE(history->has_redo());
    EXPECT_EQ(history->get_current_action(), -1);
    EXPECT_FALSE(history->undo()) << "nothing to undo";
    EXPECT_EQ(journal->versions_seen, 0);

    history->create_action("Set");
    // Property operations set value through the bound property. The commit runs the do side,
    // making value 5 and the version 2.
    history->add_do_property(journal, "value", 5);
    history->add_undo_property(journal, "value", 0);
    history->commit_action();
    EXPECT_EQ(journal->value, 5);
    EXPECT_EQ(history->get_version(), 2u);
    EXPECT_EQ(std::string(history->get_current_action_name().utf8().get_data()), "Set");

    EXPECT_TRUE(history->undo());
    EXPECT_EQ(journal->value, 0);
    EXPECT_EQ(history->get_version(), 1u);
    EXPECT_TRUE(history->has_redo());
    EXPECT_TRUE(history->redo());
    EXPECT_EQ(journal->value, 5);
    EXPECT_FALSE(history->redo());
    // One signal each for the commit, the undo and the redo: 3.
    EXPECT_EQ(journal->versions_seen, 3);
}

TEST_F(UndoRedoTest, NestedActionsRecordOneEntryAtTheOutermostCommit) {
    history->create_action("Outer");
    history->add_do_method(journal->step_callable("a"));
    // An action opened inside an open one nests: the inner commit only closes a level and runs
    // nothing, and its steps join Outer.
    history->create_action("Inner");
    history->add_do_method(journal->step_callable("b"));
    history->commit_action();
    EXPECT_TRUE(journal->calls.empty());
    EXPECT_TRUE(history->is_committing_action() == false);
    history->commit_action();
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(history->get_history_count(), 1);
    EXPECT_EQ(std::string(history->get_action_name(0).utf8().get_data()), "Outer");

    // Committing without running still moves the version and notifies.
    const uint64_t version = history->get_version();
    history->create_action("Quiet");
    history->add_do_method(journal->step_callable("never"));
    // commit_action(false) records without running, so "never" is not called, yet the version
    // still rises by one.
    history->commit_action(false);
    EXPECT_EQ(journal->calls.size(), 2u);
    EXPECT_EQ(history->get_version(), version + 1);
}

TEST_F(UndoRedoTest, MergingAtTheEndsKeepsTheOuterOperations) {
    // The callback counts commits through its user-data pointer.
    int commits = 0;
    history->set_commit_notify_callback([](void *p_commits, const String &) { (*static_cast<int *>(p_commits))++; },
                                        &commits);
    record("Drag", UndoRedo::MERGE_ENDS);
    const uint64_t version = history->get_version();
    // Same name, MERGE_ENDS and inside the merge window: the second action folds into the first,
    // leaving one entry, the same version and no new notification.
    record("Drag", UndoRedo::MERGE_ENDS);
    EXPECT_EQ(history->get_history_count(), 1);
    EXPECT_EQ(history->get_version(), version);
    EXPECT_EQ(commits, 1) << "a merge does not notify";

    journal->calls.clear();
    // After the merge the entry keeps the first action's undo steps and the last action's do
    // steps.
    history->undo();
    EXPECT_EQ(journal->calls, std::vector<std::string>{"undo Drag"}) << "only the first undo step remains";
    journal->calls.clear();
    history->redo();
    EXPECT_EQ(journal->calls, std::vector<std::string>{"do Drag"}) << "only the last do step remains";

    // Operations registered under force-keep survive the merge.
    history->clear_history();
    record("Move", UndoRedo::MERGE_ENDS, true);
    record("Move", UndoRedo::MERGE_ENDS, true);
    journal->calls.clear();
    history->undo();
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"undo Move", "undo Move"}));
}

TEST_F(UndoRedoTest, MergingAllRunsOnlyTheNewDoOperations) {
    record("Paint", UndoRedo::MERGE_ALL);
    // Under MERGE_ALL the new steps join the previous Paint action, and the commit runs only the
    // new do step.
    history->create_action("Paint", UndoRedo::MERGE_ALL);
    history->add_do_method(journal->step_callable("do second"));
    history->add_undo_method(journal->step_callable("undo second"));
    journal->calls.clear();
    history->commit_action();
    EXPECT_EQ(journal->calls, std::vector<std::string>{"do second"});
    journal->calls.clear();
    history->undo();
    // Undo runs the undo steps in the order they were added, the first action's first.
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"undo Paint", "undo second"}));
}

TEST_F(UndoRedoTest, NoMergeAcrossNamesOrAfterTheWindow) {
    record("A", UndoRedo::MERGE_ENDS);
    record("B", UndoRedo::MERGE_ENDS);
    EXPECT_EQ(history->get_history_count(), 2);
    // Sleeping MERGE_WINDOW_MSEC plus 20 ms of margin puts the next action outside the merge
    // window, so it gets its own entry.
    std::this_thread::sleep_for(std::chrono::milliseconds(UndoRedo::MERGE_WINDOW_MSEC + 20));
    record("B", UndoRedo::MERGE_ENDS);
    EXPECT_EQ(history->get_history_count(), 3);

    // With no merge, MERGE_ENDS still records the undo steps.
    journal->calls.clear();
    history->undo();
    EXPECT_EQ(journal->calls, std::vector<std::string>{"undo B"});
}

TEST_F(UndoRedoTest, BackwardUndoRunsLaterStepsFirst) {
    // The third argument asks for backward undo, so undo steps run from the last added to the
    // first, across the merged action too: 3, 2, 1.
    history->create_action("Batch", UndoRedo::MERGE_DISABLE, true);
    history->add_undo_method(journal->step_callable("1"));
    history->add_undo_method(journal->step_callable("2"));
    history->commit_action();
    history->create_action("Batch", UndoRedo::MERGE_ALL, true);
    history->add_undo_method(journal->step_callable("3"));
    history->commit_action();
    journal->calls.clear();
    history->undo();
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"3", "2", "1"}));
}

TEST_F(UndoRedoTest, TheCapDropsTheOldestAndItsUndoReferences) {
    // With a cap of 2 the third commit drops First, and the object First held as an undo reference
    // is freed.
    history->set_max_steps(2);
    Object *undo_owned = memnew(Object);
    const ObjectID undo_owned_id = undo_owned->get_instance_id();
    history->create_action("First");
    history->add_undo_reference(undo_owned);
    history->commit_action();
    record("Second");
    record("Third");
    EXPECT_EQ(history->get_history_count(), 2);
    // Two entries remain, and the cursor sits on the last, index 1.
    EXPECT_EQ(history->get_current_action(), 1);
    EXPECT_EQ(ObjectDB::get_instance(undo_owned_id), nullptr);

    // Lowering the cap waits for the next commit.
    history->set_max_steps(1);
    EXPECT_EQ(history->get_history_count(), 2);
}

TEST_F(UndoRedoTest, NewActionsDiscardTheRedoSideAndItsDoReferences) {
    Object *do_owned = memnew(Object);
    const ObjectID do_owned_id = do_owned->get_instance_id();
    Ref<TestRefCounted> counted;
    counted.instantiate();
    history->create_action("Create");
    // add_do_reference gives the object to the action's do side. add_do_property on a RefCounted
    // target takes a reference, so its count goes from 1 to 2.
    history->add_do_reference(do_owned);
    history->add_do_property(counted.ptr(), "meta_value", 1);
    history->commit_action();
    EXPECT_EQ(counted->get_reference_count(), 2) << "the operation keeps the counted target";
    history->undo();
    // After the undo, committing a new action discards Create from the redo side. That frees its
    // do reference and drops the counted target back to 1.
    record("Other");
    EXPECT_EQ(ObjectDB::get_instance(do_owned_id), nullptr);
    EXPECT_EQ(history->get_history_count(), 1);
    EXPECT_EQ(counted->get_reference_count(), 1);
}

TEST_F(UndoRedoTest, FreedTargetsAreSkippedAndFailedCallsReported) {
    Journal *gone = memnew(Journal);
    history->create_action("Gone");
    history->add_undo_method(gone->step_callable("late"));
    history->add_undo_property(gone, "value", 3);
    history->add_do_method(Callable(journal, "set_value")); // Called without its argument.
    ErrorCapture capture;
    // The failed call is reported once and the commit goes on.
    history->commit_action();
    ASSERT_EQ(capture.reports.size(), 1u);
    // rfind at position 0 checks that the message starts with this prefix; the call error's text
    // follows it.
    EXPECT_EQ(capture.reports[0].error.rfind("Error calling UndoRedo method operation 'set_value': ", 0), 0u);
    memdelete(gone);
    capture.reports.clear();
    // Both undo steps target the freed Journal and are skipped without reports, and undo still
    // succeeds.
    EXPECT_TRUE(history->undo());
    EXPECT_TRUE(capture.reports.empty());
}

TEST_F(UndoRedoTest, MisuseIsReported) {
    ErrorCapture capture;
    // Four reports: a commit with no open action, a method added outside an action, a null object
    // and an invalid Callable.
    history->commit_action();
    history->add_do_method(Callable(journal, "set_value"));
    history->add_do_property(nullptr, "value", 1);
    history->add_do_method(Callable());
    ASSERT_EQ(capture.reports.size(), 4u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"action_level <= 0\" is true.");
    EXPECT_EQ(capture.reports[2].error, "Parameter \"p_object\" is null.");
    EXPECT_EQ(capture.reports[3].error, "Condition \"!p_callable.is_valid()\" is true.");

    capture.reports.clear();
    // While an action is open, undo, get_history_count and clear_history each refuse and report;
    // get_history_count answers -1.
    history->create_action("Open");
    EXPECT_FALSE(history->undo());
    EXPECT_EQ(history->get_history_count(), -1);
    history->clear_history();
    EXPECT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"action_level > 0\" is true. Returning: false");
    // Closes Open so no action is left pending.
    history->commit_action();

    capture.reports.clear();
    // An index past the end or below zero gives an empty name and one report each.
    EXPECT_EQ(history->get_action_name(1), String());
    EXPECT_EQ(history->get_action_name(-1), String());
    EXPECT_EQ(capture.reports.size(), 2u);

    const uint64_t version = history->get_version();
    const int seen = journal->versions_seen;
    // clear_history(false) empties the list without changing the version or emitting
    // version_changed.
    history->clear_history(false);
    EXPECT_EQ(history->get_version(), version);
    EXPECT_EQ(journal->versions_seen, seen);
    EXPECT_EQ(history->get_history_count(), 0);
}

TEST_F(UndoRedoTest, ScriptsDriveItByName) {
    // The MergeMode enum and its constants are registered, with MERGE_ALL being 2.
    EXPECT_EQ(ClassDB::get_integer_constant("UndoRedo", "MERGE_ALL"), 2);
    EXPECT_TRUE(ClassDB::has_enum("UndoRedo", "MergeMode"));
    // The property and methods work by name, as a script would use them.
    history->set("max_steps", 3);
    EXPECT_EQ(history->get_max_steps(), 3);
    history->call("create_action", "Scripted");
    history->call("add_do_property", journal, "value", 9);
    history->call("commit_action");
    EXPECT_EQ(journal->value, 9);
    EXPECT_TRUE(history->call("undo"));
    // Only a do property was added, so undo succeeds but leaves value at 9.
    EXPECT_EQ(journal->value, 9) << "no undo step was registered";
}

} // namespace
