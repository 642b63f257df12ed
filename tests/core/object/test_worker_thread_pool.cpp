/*
 * Tests the worker thread pool end to end. Most tests build a fresh pool in the fixture and
 * initialise it with a thread count and a low-priority fraction. They then post native functions
 * or bound callables with a void pointer to test-owned state, and either wait on the returned ids
 * or poll until results appear. Gate holds tasks inside workers, so tests can count how many run
 * at once and choose when they finish. eventually turns timing-dependent checks into bounded
 * polling. A wait makes the pool forget the id, so tests read completion or counts before the last
 * wait, and they open every gate before waiting on its tasks.
 */
#include "core/error/error_capture.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "object_test_classes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Holds tasks until opened, and counts how many are inside at once.
class Gate {
    // Guards open, and cond waits on it under this mutex, so a release that falls between a task's
    // check and its sleep cannot be lost.
    std::mutex mutex;
    std::condition_variable cond;
    bool open = false;

public:
    // inside counts tasks currently blocked in enter, most_inside keeps the highest value inside
    // has reached, and passed counts tasks that got through.
    std::atomic<int> inside{0};
    std::atomic<int> most_inside{0};
    std::atomic<int> passed{0};

    void enter() {
        // Raises most_inside to now with a compare-and-swap loop. A failed exchange reloads seen,
        // so the loop ends once the stored peak is at least now. For example, tasks arriving with
        // 1 and 2 leave 2 whichever of them stores first.
        const int now = ++inside;
        int seen = most_inside.load();
        while (now > seen && !most_inside.compare_exchange_weak(seen, now)) {
        }
        // Blocks until release. Since open is never reset, every enter after a release returns at
        // once.
        std::unique_lock<std::mutex> lock(mutex);
        cond.wait(lock, [this]() { return open; });
        inside--;
        passed++;
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        cond.notify_all();
    }
};

// Adapter with the pool's native task signature; the void pointer must point to a Gate that
// outlives the task.
void gate_task(void *p_gate) {
    static_cast<Gate *>(p_gate)->enter();
}

// Waits until p_condition holds or a generous time has passed.
template <typename F>
bool eventually(F p_condition) {
    // Polls 2000 times about a millisecond apart, then checks once more so that a condition that
    // became true during the last sleep still counts.
    for (int i = 0; i < 2000; i++) {
        if (p_condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return p_condition();
}

class WorkerThreadPoolTest : public testing::Test {
protected:
    WorkerThreadPool *pool = nullptr;

    // Pools built here have no workers until init is called, as the test that never calls init
    // shows; TearDown deletes the pool after each test.
    void SetUp() override {
        register_test_classes();
        pool = memnew(WorkerThreadPool(false));
    }
    void TearDown() override { memdelete(pool); }
};

TEST_F(WorkerThreadPoolTest, TasksRunOnWorkersAndAreForgottenByTheirWait) {
    // A second init on a running pool is refused with an error, and the four threads stay in
    // place.
    pool->init(4, 0.3f);
    EXPECT_EQ(pool->get_thread_count(), 4);
    {
        ErrorCapture capture;
        pool->init(2, 0.3f);
        EXPECT_EQ(capture.single_error(), "Condition \"thread_count > 0\" is true.");
    }
    EXPECT_EQ(pool->get_thread_count(), 4);

    struct Seen {
        // index starts at -2, a value get_thread_index never gives here. A result of 0 or more
        // then shows that the task ran, and ran on a worker.
        std::atomic<int> index{-2};
        std::atomic<int64_t> task_id{0};
        std::atomic<int64_t> group_id{0};
        WorkerThreadPool *pool = nullptr;
    } seen;
    seen.pool = pool;
    const WorkerThreadPool::TaskID id = pool->add_native_task(
        [](void *p_seen) {
            Seen *s = static_cast<Seen *>(p_seen);
            s->index = s->pool->get_thread_index();
            s->task_id = s->pool->get_caller_task_id();
            s->group_id = s->pool->get_caller_group_id();
        },
        &seen, true, "probe");
    EXPECT_EQ(pool->wait_for_task_completion(id), OK);
    EXPECT_GE(seen.index.load(), 0);
    EXPECT_EQ(seen.task_id.load(), id);
    // A plain task belongs to no group, so the group id seen inside it is INVALID_TASK_ID.
    EXPECT_EQ(seen.group_id.load(), WorkerThreadPool::INVALID_TASK_ID);
    EXPECT_EQ(pool->get_thread_index(), -1) << "the test thread is no worker";
    EXPECT_EQ(pool->get_caller_task_id(), WorkerThreadPool::INVALID_TASK_ID);

    // The first wait already forgot the id, so a second wait and is_task_completed each report an
    // error, which gives two reports.
    ErrorCapture capture;
    EXPECT_EQ(pool->wait_for_task_completion(id), ERR_INVALID_PARAMETER);
    EXPECT_FALSE(pool->is_task_completed(id));
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].message, "Invalid Task ID");
}

TEST_F(WorkerThreadPoolTest, IdsComeFromOneCounterAndUnwaitedTasksStayKnown) {
    pool->init(2, 0.3f);
    std::atomic<int> runs{0};
    auto count = [](void *p_runs) { (*static_cast<std::atomic<int> *>(p_runs))++; };
    const WorkerThreadPool::TaskID first = pool->add_native_task(count, &runs);
    const WorkerThreadPool::GroupID group = pool->add_native_group_task(
        [](void *p_runs, uint32_t) { (*static_cast<std::atomic<int> *>(p_runs))++; }, &runs, 3, 2, true);
    const WorkerThreadPool::TaskID third = pool->add_native_task(count, &runs);
    // Tasks and groups draw ids from one counter that starts at 1 in a fresh pool: task 1, group
    // 2, task 3.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(group, 2);
    EXPECT_EQ(third, 3);

    pool->wait_for_group_task_completion(group);
    // Only the group is waited for. The two plain tasks are polled instead, because waiting on
    // them would forget them before the check below.
    EXPECT_TRUE(eventually([&]() { return pool->is_task_completed(first) && pool->is_task_completed(third); }));
    // Never waited for: still known, still completed.
    EXPECT_TRUE(pool->is_task_completed(first));
    // One run per plain task plus one per group element: 1 + 3 + 1 = 5.
    EXPECT_EQ(runs.load(), 5);
}

TEST_F(WorkerThreadPoolTest, LowPriorityWorkIsAdmittedUpToTheLimit) {
    // 8 threads at 0.3: at most 2 low-priority tasks at once.
    pool->init(8, 0.3f);
    Gate gate;
    std::vector<WorkerThreadPool::TaskID> ids;
    for (int i = 0; i < 5; i++) {
        ids.push_back(pool->add_native_task(&gate_task, &gate, false, "low"));
    }
    // Two tasks reach the gate first. The sleep then gives the other three time to start if the
    // cap failed, and most_inside would record it.
    EXPECT_TRUE(eventually([&]() { return gate.inside.load() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(gate.most_inside.load(), 2);

    // High priority is never capped.
    Gate high_gate;
    std::vector<WorkerThreadPool::TaskID> high_ids;
    // All four high-priority tasks get inside while two low ones still hold workers, so six of the
    // eight are busy and the cap did not apply to them.
    for (int i = 0; i < 4; i++) {
        high_ids.push_back(pool->add_native_task(&gate_task, &high_gate, true, "high"));
    }
    EXPECT_TRUE(eventually([&]() { return high_gate.inside.load() == 4; }));
    // Both gates open before any wait, because each task stays blocked in enter until its gate is
    // released.
    high_gate.release();
    gate.release();
    for (WorkerThreadPool::TaskID id : ids) {
        EXPECT_EQ(pool->wait_for_task_completion(id), OK);
    }
    for (WorkerThreadPool::TaskID id : high_ids) {
        EXPECT_EQ(pool->wait_for_task_completion(id), OK);
    }
    EXPECT_EQ(gate.passed.load(), 5);
    // The other three low-priority tasks could only start after earlier ones left, so the peak
    // never rose above 2.
    EXPECT_LE(gate.most_inside.load(), 2);
}

TEST_F(WorkerThreadPoolTest, GroupsProcessEveryElementOnce) {
    pool->init(4, 0.3f);
    struct Work {
        // One counter per element; the loop after the declaration sets each to 0.
        std::atomic<int> hits[10];
        std::atomic<int64_t> group_seen{0};
        std::atomic<int64_t> task_seen{0};
        WorkerThreadPool *pool = nullptr;
    } work;
    for (std::atomic<int> &hit : work.hits) {
        hit = 0;
    }
    work.pool = pool;
    const WorkerThreadPool::GroupID group = pool->add_native_group_task(
        [](void *p_work, uint32_t p_index) {
            Work *w = static_cast<Work *>(p_work);
            // p_index runs from 0 to 9 for 10 elements, so a skipped or repeated element shows up
            // as a count other than 1.
            w->hits[p_index]++;
            w->group_seen = w->pool->get_caller_group_id();
            w->task_seen = w->pool->get_caller_task_id();
        },
        &work, 10, -1, true, "group");
    pool->wait_for_group_task_completion(group);
    for (const std::atomic<int> &hit : work.hits) {
        EXPECT_EQ(hit.load(), 1);
    }
    EXPECT_EQ(work.group_seen.load(), group);
    // Group elements are not tasks, so the task id seen inside them is INVALID_TASK_ID.
    EXPECT_EQ(work.task_seen.load(), WorkerThreadPool::INVALID_TASK_ID);

    // The wait above forgot the group, so asking about it again fails with an error.
    ErrorCapture capture;
    EXPECT_FALSE(pool->is_group_task_completed(group));
    EXPECT_EQ(capture.single_error(), "Method/function failed. Returning: false");

    // More tasks than elements, and an empty group.
    std::atomic<int> few{0};
    // Three elements with up to eight tasks: few must end at 3, so each element still runs exactly
    // once.
    const WorkerThreadPool::GroupID small = pool->add_native_group_task(
        [](void *p_few, uint32_t) { (*static_cast<std::atomic<int> *>(p_few))++; }, &few, 3, 8, false);
    pool->wait_for_group_task_completion(small);
    EXPECT_EQ(few.load(), 3);

    // A group of zero elements counts as completed as soon as it is posted and has processed
    // nothing.
    const WorkerThreadPool::GroupID empty = pool->add_group_task(Callable(), 0);
    EXPECT_TRUE(pool->is_group_task_completed(empty));
    EXPECT_EQ(pool->get_group_processed_element_count(empty), 0u);
    pool->wait_for_group_task_completion(empty);

    capture.reports.clear();
    // A negative element count is refused and returns INVALID_TASK_ID.
    EXPECT_EQ(pool->add_group_task(Callable(), -1), WorkerThreadPool::INVALID_TASK_ID);
    EXPECT_EQ(capture.single_error(), "Condition \"p_elements < 0\" is true. Returning: INVALID_TASK_ID");
}

// Large groups claim indices in batches; sizes that do not divide evenly
// leave a short last batch, and every index still runs once.
TEST_F(WorkerThreadPoolTest, LargeGroupsProcessEveryElementOnceInBatches) {
    pool->init(4, 0.3f);
    for (const int elements : {1023, 1024 * 3 + 1, 250007}) {
        // One byte per index keeps the 250007-element vector small.
        std::vector<std::atomic<uint8_t>> hits(static_cast<size_t>(elements));
        for (std::atomic<uint8_t> &hit : hits) {
            hit = 0;
        }
        const WorkerThreadPool::GroupID group = pool->add_native_group_task(
            [](void *p_hits, uint32_t p_index) {
                (*static_cast<std::vector<std::atomic<uint8_t>> *>(p_hits))[p_index]++;
            },
            &hits, elements, 3, false);
        pool->wait_for_group_task_completion(group);
        // Mismatches are summed, so a failure gives one message instead of one per element.
        int wrong = 0;
        for (const std::atomic<uint8_t> &hit : hits) {
            wrong += hit.load() != 1;
        }
        EXPECT_EQ(wrong, 0) << elements << " elements";
    }
    std::atomic<uint32_t> seen{0};
    const WorkerThreadPool::GroupID counted = pool->add_native_group_task(
        [](void *p_seen, uint32_t) { (*static_cast<std::atomic<uint32_t> *>(p_seen))++; }, &seen, 100000, 4, false);
    // Polls rather than waiting first, because the wait forgets the group and its processed count
    // could no longer be read.
    while (!pool->is_group_task_completed(counted)) {
        std::this_thread::yield();
    }
    EXPECT_EQ(pool->get_group_processed_element_count(counted), 100000u);
    EXPECT_EQ(seen.load(), 100000u);
    pool->wait_for_group_task_completion(counted);
}

TEST_F(WorkerThreadPoolTest, GroupTasksShareTheWorkers) {
    // Sleeping elements need no CPU, so this holds on a loaded machine too.
    pool->init(8, 0.3f);
    const auto start = std::chrono::steady_clock::now();
    const WorkerThreadPool::GroupID group = pool->add_native_group_task(
        [](void *, uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }, nullptr, 8, -1, true);
    pool->wait_for_group_task_completion(group);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Run one at a time, eight 100 ms sleeps take 800 ms, while two or more workers need at most
    // 400 ms. The 600 ms bound therefore fails only on serial running and leaves room for
    // scheduling delay.
    EXPECT_LT(elapsed, std::chrono::milliseconds(600)) << "eight elements of 100 ms ran side by side";
}

// A task that starts a newer task and waits for it from the worker.
struct NestedWait {
    WorkerThreadPool *pool = nullptr;
    std::atomic<int> inner_runs{0};
    // The results start as FAILED, so a result the worker never wrote fails the checks.
    Error newer_result = FAILED;
    Error older_result = FAILED;
    Error own_result = FAILED;
    WorkerThreadPool::TaskID older = 0;

    static void inner(void *p_self) { static_cast<NestedWait *>(p_self)->inner_runs++; }
    static void outer(void *p_self) {
        NestedWait *self = static_cast<NestedWait *>(p_self);
        const WorkerThreadPool::TaskID newer = self->pool->add_native_task(&NestedWait::inner, self, true);
        // A worker may wait for a task posted after its own; the wait returns OK once the newer
        // task has run.
        self->newer_result = self->pool->wait_for_task_completion(newer);
        // The older task is still blocked in its gate, so this wait returns ERR_BUSY instead of
        // holding the worker.
        self->older_result = self->pool->wait_for_task_completion(self->older);
        // Waiting for its own id is refused in the same way.
        self->own_result = self->pool->wait_for_task_completion(self->pool->get_caller_task_id());
    }
};

TEST_F(WorkerThreadPoolTest, WorkersWaitOnlyForNewerTasks) {
    // Two workers, one held by an older task: the newer task can only run
    // inside the outer task's wait, on the outer task's own worker.
    pool->init(2, 0.3f);
    NestedWait state;
    state.pool = pool;
    Gate gate;
    state.older = pool->add_native_task(&gate_task, &gate, true);
    // The older task must be blocked on a worker before outer is posted, so that its id is smaller
    // and one of the two workers is taken.
    ASSERT_TRUE(eventually([&]() { return gate.inside.load() == 1; }));
    const WorkerThreadPool::TaskID outer = pool->add_native_task(&NestedWait::outer, &state, true);
    // Outer finishes while the gate is still closed, which shows that both busy waits returned
    // instead of blocking.
    EXPECT_TRUE(eventually([&]() { return pool->is_task_completed(outer); }));
    EXPECT_EQ(state.newer_result, OK);
    EXPECT_EQ(state.inner_runs.load(), 1);
    EXPECT_EQ(state.older_result, ERR_BUSY) << "an older task that has not completed";
    EXPECT_EQ(state.own_result, ERR_BUSY);
    // The gate must open before the final waits, or state.older would never complete.
    gate.release();
    EXPECT_EQ(pool->wait_for_task_completion(outer), OK);
    EXPECT_EQ(pool->wait_for_task_completion(state.older), OK);
}

TEST_F(WorkerThreadPoolTest, SeveralThreadsMayWaitForOneTask) {
    pool->init(2, 0.3f);
    Gate gate;
    const WorkerThreadPool::TaskID id = pool->add_native_task(&gate_task, &gate, true);
    Error results[2] = {FAILED, FAILED};
    std::thread first([&]() { results[0] = pool->wait_for_task_completion(id); });
    std::thread second([&]() { results[1] = pool->wait_for_task_completion(id); });
    // The pause lets both threads start waiting before the task can finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.release();
    first.join();
    second.join();
    EXPECT_EQ(results[0], OK);
    EXPECT_EQ(results[1], OK);
    ErrorCapture capture;
    EXPECT_EQ(pool->wait_for_task_completion(id), ERR_INVALID_PARAMETER) << "the last waiter forgot it";
}

// A command-queue loop: runs a round, then yields until notified.
class Pump : public Object {
    ZYCLASS(Pump, Object);

public:
    WorkerThreadPool *pool = nullptr;
    std::atomic<int> rounds{0};
    std::atomic<bool> stop{false};

    // stop is read once per round, so a stop set while the pump is yielding takes effect only
    // after a notify wakes that yield.
    void run() {
        while (!stop) {
            rounds++;
            pool->yield();
        }
    }

protected:
    // Binding run by name is what lets Callable(pump, "run") reach it through add_task.
    static void _bind_methods() { ClassDB::bind_method("run", &Pump::run); }
};

TEST_F(WorkerThreadPoolTest, PumpTasksYieldUntilNotified) {
    ClassDB::register_class<Pump>();
    pool->init(2, 0.3f);
    Pump *pump = memnew(Pump);
    pump->pool = pool;
    // Posted with a bound callable rather than a native function; the id is needed later for
    // notify_yield_over and for the final wait.
    const WorkerThreadPool::TaskID pump_id = pool->add_task(Callable(pump, "run"), true, "pump", true);
    EXPECT_TRUE(eventually([&]() { return pump->rounds.load() >= 1; }));
    const int before = pump->rounds.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // rounds stays put for 20 ms because yield blocks until notify_yield_over is called.
    EXPECT_EQ(pump->rounds.load(), before) << "a yield sleeps until notified";

    // While the pump yields, the pool still serves other work.
    std::atomic<int> other{0};
    // Four quick tasks must all finish while the pump stays inside its yield.
    for (int i = 0; i < 4; i++) {
        pool->add_native_task([](void *p_other) { (*static_cast<std::atomic<int> *>(p_other))++; }, &other, true);
    }
    EXPECT_TRUE(eventually([&]() { return other.load() == 4; }));

    // One notify wakes one yield, so the pump runs exactly one more round and then yields again.
    pool->notify_yield_over(pump_id);
    EXPECT_TRUE(eventually([&]() { return pump->rounds.load() == before + 1; }));
    // stop is set before the notify. Notifying first could let the pump start a new round and
    // yield again before it sees stop, and the wait below would then not return.
    pump->stop = true;
    pool->notify_yield_over(pump_id);
    EXPECT_EQ(pool->wait_for_task_completion(pump_id), OK);
    memdelete(pump);

    ErrorCapture capture;
    // The test thread is no worker, so yield only reports an error; an unknown id passed to
    // notify_yield_over reports another one.
    pool->yield();
    EXPECT_EQ(capture.reports.size(), 1u) << "only workers yield";
    pool->notify_yield_over(12345);
    EXPECT_EQ(capture.reports.back().message, "Invalid Task ID.");
}

TEST_F(WorkerThreadPoolTest, YieldOverBeforeTheStartSkipsTheFirstSleep) {
    ClassDB::register_class<Pump>();
    // With one worker held by the blocker, the pump cannot start before the notify below.
    pool->init(1, 0.3f);
    Gate gate;
    const WorkerThreadPool::TaskID blocker = pool->add_native_task(&gate_task, &gate, true);
    Pump *pump = memnew(Pump);
    pump->pool = pool;
    const WorkerThreadPool::TaskID pump_id = pool->add_task(Callable(pump, "run"), true, "pump", true);
    pool->notify_yield_over(pump_id); // Not started yet: the worker is held by the gate.
    gate.release();
    // The early notify is kept and used up by the pump's first yield, so at least two rounds run
    // without any further notify.
    EXPECT_TRUE(eventually([&]() { return pump->rounds.load() >= 2; })) << "the first yield returned at once";
    pump->stop = true;
    pool->notify_yield_over(pump_id);
    EXPECT_EQ(pool->wait_for_task_completion(pump_id), OK);
    EXPECT_EQ(pool->wait_for_task_completion(blocker), OK);
    memdelete(pump);
}

TEST_F(WorkerThreadPoolTest, DeferredCallsOfTasksReachTheMainQueue) {
    // A MessageQueue local to the test; the checks expect the worker's call_deferred to land in
    // it.
    MessageQueue main_queue;
    pool->init(2, 0.3f);
    TestMethods *target = memnew(TestMethods);
    struct Work {
        TestMethods *target;
        CallQueue own;
    } work{target, {}};
    const WorkerThreadPool::TaskID id = pool->add_native_task(
        [](void *p_work) { static_cast<Work *>(p_work)->target->call_deferred("touch"); }, &work, true);
    pool->wait_for_task_completion(id);
    EXPECT_TRUE(main_queue.has_messages());
    // Flushing runs the deferred call here, on the test thread, before the target is deleted.
    main_queue.flush();
    EXPECT_EQ(target->last_a, -1);
    memdelete(target);
}

TEST_F(WorkerThreadPoolTest, WithoutWorkersThePosterRunsTheTask) {
    std::atomic<int> runs{0};
    // Without init there are no workers, so add_native_task runs the function before returning and
    // runs is already 1.
    const WorkerThreadPool::TaskID id =
        pool->add_native_task([](void *p_runs) { (*static_cast<std::atomic<int> *>(p_runs))++; }, &runs);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(pool->is_task_completed(id));
    EXPECT_EQ(pool->wait_for_task_completion(id), OK);
    const WorkerThreadPool::GroupID group = pool->add_native_group_task(
        [](void *p_runs, uint32_t) { (*static_cast<std::atomic<int> *>(p_runs))++; }, &runs, 5, -1, true);
    pool->wait_for_group_task_completion(group);
    // The five group elements also run on this thread: 1 + 5 = 6.
    EXPECT_EQ(runs.load(), 6);
}

TEST_F(WorkerThreadPoolTest, UnlockAllowanceZonesHaveTwoSlots) {
    BinaryMutex first_mutex;
    BinaryMutex second_mutex;
    BinaryMutex third_mutex;
    MutexLock first(first_mutex);
    MutexLock second(second_mutex);
    MutexLock third(third_mutex);
    // Entering twice with the same lock returns slot 0 both times. A second lock gets slot 1, and
    // a third finds both slots taken.
    EXPECT_EQ(WorkerThreadPool::thread_enter_unlock_allowance_zone(first), 0u);
    EXPECT_EQ(WorkerThreadPool::thread_enter_unlock_allowance_zone(first), 0u);
    EXPECT_EQ(WorkerThreadPool::thread_enter_unlock_allowance_zone(second), 1u);
    {
        ErrorCapture capture;
        // On failure enter returns UINT32_MAX; passing that to exit reports an error and changes
        // no slot.
        EXPECT_EQ(WorkerThreadPool::thread_enter_unlock_allowance_zone(third), UINT32_MAX);
        EXPECT_EQ(capture.reports[0].message, "No more unlockable lock slots available. Engine bug.");
        WorkerThreadPool::thread_exit_unlock_allowance_zone(UINT32_MAX);
        EXPECT_EQ(capture.reports.size(), 2u) << "a failed slot is refused, nothing else touched";
    }
    // Slot 0 needs one exit for each enter made with first; after two exits it is free, and third
    // receives it.
    WorkerThreadPool::thread_exit_unlock_allowance_zone(0);
    WorkerThreadPool::thread_exit_unlock_allowance_zone(0);
    EXPECT_EQ(WorkerThreadPool::thread_enter_unlock_allowance_zone(third), 0u) << "slot 0 was freed";
    WorkerThreadPool::thread_exit_unlock_allowance_zone(0);
    WorkerThreadPool::thread_exit_unlock_allowance_zone(1);
}

TEST_F(WorkerThreadPoolTest, RegisteredLocksAreReleasedWhileWaitingForAGroup) {
    // Only the singleton pool releases registered locks: use the engine's one.
    WorkerThreadPool *engine_pool = WorkerThreadPool::get_singleton();
    ASSERT_NE(engine_pool, nullptr);
    if (engine_pool->get_thread_count() == 0) {
        engine_pool->init(2, 0.3f);
    }
    struct Shared {
        BinaryMutex mutex;
        std::atomic<bool> took_lock{false};
    } shared;
    MutexLock lock(shared.mutex);
    // Registers the held lock so the pool may release it during the group wait; the slot is exited
    // only after the wait.
    const uint32_t slot = WorkerThreadPool::thread_enter_unlock_allowance_zone(lock);
    const WorkerThreadPool::GroupID group = engine_pool->add_native_group_task(
        [](void *p_shared, uint32_t) {
            Shared *s = static_cast<Shared *>(p_shared);
            MutexLock inner(s->mutex); // Would deadlock if the waiter kept it.
            s->took_lock = true;
        },
        &shared, 1, 1, true);
    engine_pool->wait_for_group_task_completion(group);
    WorkerThreadPool::thread_exit_unlock_allowance_zone(slot);
    // took_lock shows that the element got the mutex while the test thread was inside its wait.
    EXPECT_TRUE(shared.took_lock.load());
}

} // namespace
