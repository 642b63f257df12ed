/*
 * Tests the deferred call queue: calls, notifications and property sets pushed onto a CallQueue
 * run on flush in the order they were pushed, and work pushed during a flush runs later in that
 * same flush. QueueTarget turns each delivered message into a string in its log, so each test
 * compares the log with an expected sequence. MessageQueueTest makes one fresh target per test and
 * deletes it afterward. push_arguments builds a vararg call with a chosen number of arguments, so
 * tests can probe page sizes and overflow. The remaining tests cover messages for deleted targets,
 * clear, the single global MessageQueue and per-thread overrides.
 */
#include "core/error/error_capture.h"
#include "core/object/message_queue.h"
#include "core/variant/array.h"
#include "object_test_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Logs deferred calls; can push more work from inside a flush.
class QueueTarget : public Object {
    ZYCLASS(QueueTarget, Object);

public:
    // Each delivered message appends one entry, so the order of entries is the order of delivery.
    std::vector<std::string> log;
    // Must point at the queue being flushed before a chain or reflush call is delivered, since
    // both use it directly.
    CallQueue *queue = nullptr;
    // Holds the result of the last reflush and stays OK if reflush never ran.
    Error nested_flush = OK;

    void note(const String &p_text) { log.push_back(p_text.utf8().get_data()); }
    // Pushes a follow-up call onto the same queue during a flush. The first test shows it runs
    // after everything already queued, within the same flush.
    void chain(const String &p_text) {
        note(p_text);
        queue->push_call(get_instance_id(), "note", String("pushed by ") + p_text);
    }
    // Flushes while a flush is already running and stores the refusal for the test to check.
    void reflush() { nested_flush = queue->flush(); }
    // Bound as vararg, so it accepts any number of arguments and logs only how many arrived. The
    // page tests rely on this.
    Variant count(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
        r_error.error = Callable::CallError::CALL_OK;
        log.push_back(std::to_string(p_argcount));
        return Variant();
    }

protected:
    // Only notification numbers of 100 and above are logged, so lower ones never reach the log.
    void _notification(int p_what) {
        if (p_what >= 100) {
            log.push_back("n" + std::to_string(p_what));
        }
    }
    static void _bind_methods() {
        ClassDB::bind_method("note", &QueueTarget::note);
        ClassDB::bind_method("chain", &QueueTarget::chain);
        ClassDB::bind_method("reflush", &QueueTarget::reflush);
        ClassDB::bind_vararg_method("count", &QueueTarget::count);
        // set_label reuses note, so a write to the label property appends the written value to the
        // log. The property has a setter and no getter.
        ClassDB::bind_method("set_label", &QueueTarget::note);
        ADD_PROPERTY(PropertyInfo(Variant::STRING, "label"), "set_label", "");
    }
};

class MessageQueueTest : public testing::Test {
protected:
    QueueTarget *target = nullptr;

    // The class must be registered before memnew, so that its bound methods and the label property
    // exist when the queue calls them.
    void SetUp() override {
        register_test_classes();
        ClassDB::register_class<QueueTarget>();
        target = memnew(QueueTarget);
    }
    void TearDown() override { memdelete_notnull(target); }
};

// Every argument is the integer 1. values is never resized after the loop, so the pointers stay
// valid through the push.
Error push_arguments(CallQueue &p_queue, Object *p_target, int p_count) {
    std::vector<Variant> values(p_count, Variant(1));
    std::vector<const Variant *> pointers;
    for (const Variant &value : values) {
        pointers.push_back(&value);
    }
    return p_queue.push_callp(p_target, "count", pointers.data(), p_count);
}

TEST_F(MessageQueueTest, RunsCallsNotificationsAndSetsInArrivalOrder) {
    CallQueue queue;
    target->queue = &queue;
    EXPECT_FALSE(queue.has_messages());
    queue.push_call(target->get_instance_id(), "chain", "first");
    queue.push_notification(target, 100);
    queue.push_set(target, "label", String("set"));
    queue.push_call(target->get_instance_id(), "note", "last");
    EXPECT_TRUE(queue.has_messages());
    EXPECT_EQ(queue.flush(), OK);
    // chain logs "first" and pushes a new call to the end, behind "last", which is why "pushed by
    // first" comes at the very end.
    EXPECT_EQ(target->log, (std::vector<std::string>{"first", "n100", "set", "last", "pushed by first"}));
    EXPECT_FALSE(queue.has_messages());

    // A flush from inside a flush is refused.
    queue.push_call(target->get_instance_id(), "reflush");
    // The outer result is ignored; only the inner result that reflush stored matters.
    queue.flush();
    EXPECT_EQ(target->nested_flush, ERR_BUSY);
}

TEST_F(MessageQueueTest, PageBoundariesAndArgumentLimits) {
    CallQueue queue;
    ErrorCapture capture;
    // 24 + 169 * 24 = 4080 bytes fits one page; 170 arguments do not.
    EXPECT_EQ(push_arguments(queue, target, 169), OK);
    // The refused push leaves the queue unchanged and produces exactly one report.
    EXPECT_EQ(push_arguments(queue, target, 170), ERR_INVALID_PARAMETER);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message,
              "Message is too large to fit on a page (4096 bytes), consider passing less arguments.");
    // The next message does not fit in the 16 bytes left: a second page.
    EXPECT_EQ(push_arguments(queue, target, 0), OK);
    // Two pages are in use, so peak usage counts both pages in full.
    EXPECT_EQ(queue.get_max_buffer_usage(), 2 * 4096);
    queue.flush();
    EXPECT_EQ(target->log, (std::vector<std::string>{"169", "0"}));

    // Pages stay for reuse.
    push_arguments(queue, target, 169);
    push_arguments(queue, target, 1);
    // The same 169 + 1 pair needs two pages again. The peak stays at two pages, so the pages kept
    // after the flush are reused and no new ones are added.
    EXPECT_EQ(queue.get_max_buffer_usage(), 2 * 4096);

    capture.reports.clear();
    EXPECT_EQ(queue.push_notification(target, -1), ERR_INVALID_PARAMETER);
    EXPECT_EQ(capture.single_error(), "Condition \"p_notification < 0\" is true. Returning: ERR_INVALID_PARAMETER");
    // Zero is the lowest notification number accepted.
    EXPECT_EQ(queue.push_notification(target, 0), OK);
}

TEST_F(MessageQueueTest, OverflowRefusesButKeepsWhatWasQueued) {
    // With a limit of one page, as the expected count below shows, pushes fail once that page is
    // full.
    CallQueue queue(nullptr, 1, "Too much.");
    int accepted = 0;
    while (push_arguments(queue, target, 9) == OK) {
        accepted++;
    }
    // By the sizing in the page test, each nine-argument message takes 24 + 9 * 24 = 240 bytes, so
    // one 4096-byte page holds 17 of them.
    EXPECT_EQ(accepted, 4096 / 240);
    queue.flush();
    EXPECT_EQ(int(target->log.size()), accepted);
    // Flushing empties the page, so a refused size fits again.
    EXPECT_EQ(push_arguments(queue, target, 9), OK) << "room again after the flush";
}

TEST_F(MessageQueueTest, DeadTargetsAreDroppedAndFailuresReportedOnRequest) {
    CallQueue queue;
    QueueTarget *doomed = memnew(QueueTarget);
    // One message is addressed by id and one by pointer. Deleting the object before the flush
    // checks that both are dropped without a report.
    queue.push_call(doomed->get_instance_id(), "note", "never");
    queue.push_notification(doomed, 100);
    memdelete(doomed);

    ErrorCapture capture;
    // The final false asks for no report when the deferred call fails, so the bad method name
    // stays silent.
    queue.push_callp(target, "no_such_method", nullptr, 0, false);
    queue.flush();
    EXPECT_TRUE(capture.reports.empty());

    // With true, the same failure is reported with the prefix checked below.
    queue.push_callp(target, "no_such_method", nullptr, 0, true);
    queue.flush();
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error.rfind("Error calling deferred method: ", 0), 0u);
}

TEST_F(MessageQueueTest, ClearDropsEverything) {
    CallQueue queue;
    queue.push_call(target->get_instance_id(), "note", "dropped");
    queue.clear();
    EXPECT_FALSE(queue.has_messages());
    queue.flush();
    EXPECT_TRUE(target->log.empty());
}

TEST_F(MessageQueueTest, OneMainQueueAndPerThreadOverrides) {
    MessageQueue main_queue;
    // Constructing a MessageQueue makes it the global singleton.
    EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);
    {
        ErrorCapture capture;
        // A second instance is refused with a report and does not replace the first, even when it
        // is destroyed.
        MessageQueue second;
        EXPECT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message, "A MessageQueue singleton already exists.");
        EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);
    }
    EXPECT_EQ(MessageQueue::get_singleton(), &main_queue) << "the refused queue did not take the place";

    CallQueue own;
    CallQueue *seen_on_thread = nullptr;
    std::thread worker([&]() {
        // The override applies only to this thread. get_singleton returns own here, while the main
        // thread still sees main_queue.
        MessageQueue::set_thread_singleton_override(&own);
        seen_on_thread = MessageQueue::get_singleton();
        // call_deferred posts to whatever get_singleton returns, so the call lands on own rather
        // than main_queue.
        target->call_deferred("note", "from thread");
        MessageQueue::set_thread_singleton_override(nullptr);
    });
    worker.join();
    EXPECT_EQ(seen_on_thread, &own);
    EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);
    EXPECT_FALSE(main_queue.has_messages());
    own.flush();
    EXPECT_EQ(target->log, std::vector<std::string>{"from thread"});

    // Back on the main thread, set_deferred posts to main_queue and is delivered through
    // set_label.
    target->set_deferred("label", String("deferred set"));
    main_queue.flush();
    EXPECT_EQ(target->log.back(), "deferred set");
}

} // namespace
