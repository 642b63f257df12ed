/*
 * Runs callables and native functions on worker threads that share one mutex-protected FIFO of
 * ready tasks. A second queue holds low-priority tasks beyond an admission limit until a
 * low-priority task finishes and frees a place. Callers get task or group IDs; a task record stays
 * in task_map until its last waiter has seen it complete. A group splits an element range into
 * batches that several tasks claim atomically. A worker that waits on another task, or yields,
 * keeps running queued tasks nested on its own stack instead of blocking. Shutdown moves through
 * runlevels whose language stages every worker acknowledges, then sets the exit level and joins
 * the threads.
 */
#include "core/object/worker_thread_pool.h"

#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

#include <alloca.h>
#include <utility>

// Set only by a pool constructed with p_singleton. Only the singleton releases the caller's
// allowance-zone locks while it waits.
WorkerThreadPool *WorkerThreadPool::singleton = nullptr;
// Not a real task: _wait_collaboratively compares against this address to wait for a yield to end
// rather than for a task to complete. The code here only compares it.
WorkerThreadPool::Task *const WorkerThreadPool::YIELD_MARKER = reinterpret_cast<WorkerThreadPool::Task *>(1);
// Per thread, so each thread unlocks and relocks only the locks it registered itself.
thread_local WorkerThreadPool::UnlockableLockSlot
    WorkerThreadPool::unlockable_lock_slots[WorkerThreadPool::MAX_UNLOCKABLE_LOCKS];
// Set by each worker at start and cleared on exit. Non-worker threads keep it empty, so
// _caller_thread_data returns null for them and for workers of other pools.
thread_local WorkerThreadPool::CallerWorker WorkerThreadPool::caller_worker;

namespace worker_thread_pool_detail {

// Caps admitted low-priority tasks at thread_count * ratio, truncated, and at most thread_count -
// 1; a product below 1 gives 1. With 8 threads, ratio 0.3 gives 2.4, so 2, and ratio 1.0 gives 8,
// capped to 7. With 1 thread, ratio 0.5 gives a product of 0.5, so 1.
uint32_t low_priority_limit_for(int p_thread_count, float p_ratio) {
    const float product = float(p_thread_count) * p_ratio;
    if (product < 1.0f) {
        return 1;
    }
    const float cap = float(p_thread_count - 1);
    return uint32_t(product < cap ? product : cap);
}

} // namespace worker_thread_pool_detail

WorkerThreadPool::WorkerThreadPool(bool p_singleton) {
    if (p_singleton) {
        singleton = this;
    }
}

WorkerThreadPool::~WorkerThreadPool() {
    finish();
    if (singleton == this) {
        singleton = nullptr;
    }
}

WorkerThreadPool::ThreadData *WorkerThreadPool::_caller_thread_data() const {
    return caller_worker.pool == this ? caller_worker.thread : nullptr;
}

int WorkerThreadPool::get_thread_index() const {
    const ThreadData *thread = _caller_thread_data();
    return thread ? int(thread->index) : -1;
}

WorkerThreadPool::TaskID WorkerThreadPool::get_caller_task_id() const {
    const ThreadData *thread = _caller_thread_data();
    return thread && thread->current_task ? thread->current_task->id : INVALID_TASK_ID;
}

WorkerThreadPool::GroupID WorkerThreadPool::get_caller_group_id() const {
    const ThreadData *thread = _caller_thread_data();
    return thread && thread->current_task && thread->current_task->group ? thread->current_task->group->id
                                                                         : INVALID_TASK_ID;
}

// Start-up and shutdown.

void WorkerThreadPool::_start_thread(uint32_t p_index) {
    ThreadData &data = threads[p_index];
    data.index = p_index;
    data.pool = this;
    data.thread.start(&WorkerThreadPool::_thread_function, &data);
}

void WorkerThreadPool::init(int p_thread_count, float p_low_priority_task_ratio) {
    // A second init while workers exist is rejected.
    ERR_FAIL_COND(thread_count > 0);
    runlevel = RUNLEVEL_NORMAL;
    // A negative count asks the OS for its default, or uses one worker without an OS singleton.
    // Zero is kept and leaves no workers, so posted tasks then run on the posting thread.
    if (p_thread_count < 0) {
        p_thread_count = OS::get_singleton() ? OS::get_singleton()->get_default_worker_thread_count() : 1;
    }
    low_priority_limit = worker_thread_pool_detail::low_priority_limit_for(p_thread_count, p_low_priority_task_ratio);
    print_verbose("WorkerThreadPool: " + itos(p_thread_count) + " threads, " + itos(low_priority_limit) +
                  " max low-priority.");

    // Room for pump tasks to add workers later without moving the records.
    thread_capacity = uint32_t(p_thread_count) > 5 ? uint32_t(p_thread_count) : 5;
    // Every record up to the capacity is constructed here, so a later _start_thread only fills in
    // index and pool. For example, 3 requested threads still get 5 records.
    threads = memnew_arr(ThreadData, thread_capacity);
    // The lock is held while workers start, so each new worker blocks at its first lock of
    // pool_mutex until init returns.
    MutexLock lock(pool_mutex);
    thread_count = uint32_t(p_thread_count);
    for (uint32_t i = 0; i < thread_count; i++) {
        _start_thread(i);
    }
}

void WorkerThreadPool::_thread_function(void *p_user) {
    ThreadData *thread_data = static_cast<ThreadData *>(p_user);
    WorkerThreadPool *pool = thread_data->pool;
    caller_worker.pool = pool;
    caller_worker.thread = thread_data;
    Thread::set_name("WorkerThread " + itos(thread_data->index));

    // Held at all times except while a task runs; wake_cond.wait releases it while the worker is
    // idle.
    MutexLock lock(pool->pool_mutex);
    while (true) {
        if (pool->_handle_runlevel(thread_data, lock)) {
            break;
        }
        // Clearing the flag makes this worker eligible again in _notify_threads, which skips
        // threads that are already signaled.
        thread_data->signaled = false;
        if (pool->task_queue.first()) {
            Task *task = pool->task_queue.first()->self();
            // Removed before unlocking, so no other worker can take the same task.
            pool->task_queue.remove(pool->task_queue.first());
            lock.temp_unlock();
            pool->_process_task(task);
            lock.temp_relock();
        } else {
            thread_data->wake_cond.wait(lock);
        }
    }
    caller_worker = CallerWorker();
}

// Returns true only for RUNLEVEL_EXIT, which tells the caller to stop. The per-thread flags make
// each worker acknowledge each language stage once, however often it passes here. The pre-exit
// acknowledgement waits until both queues are empty, so queued work drains first.
bool WorkerThreadPool::_handle_runlevel(ThreadData *p_thread_data, MutexLock<BinaryMutex> &p_lock) {
    switch (runlevel) {
        case RUNLEVEL_NORMAL:
            return false;
        case RUNLEVEL_PRE_EXIT_LANGUAGES:
            if (!p_thread_data->languages_pre_exited && !task_queue.first() && !low_priority_queue.first()) {
                p_thread_data->languages_pre_exited = true;
                runlevel_acks++;
                runlevel_cond.notify_all();
            }
            return false;
        case RUNLEVEL_EXIT_LANGUAGES:
            if (!p_thread_data->languages_exited) {
                // Released around the script-language exit call, so the pool lock is not held
                // across that call.
                p_lock.temp_unlock();
                ScriptServer::thread_exit();
                p_lock.temp_relock();
                p_thread_data->languages_exited = true;
                runlevel_acks++;
                runlevel_cond.notify_all();
            }
            return false;
        case RUNLEVEL_EXIT:
            return true;
    }
    return false;
}

// Caller holds pool_mutex. Wakes every worker, then waits until all thread_count workers have
// acknowledged. Workers sleeping in the worker loop and those waiting in _wait_collaboratively
// both reach _handle_runlevel after the wake-up.
void WorkerThreadPool::_set_runlevel_and_wait(Runlevel p_runlevel, MutexLock<BinaryMutex> &p_lock) {
    runlevel = p_runlevel;
    runlevel_acks = 0;
    for (uint32_t i = 0; i < thread_count; i++) {
        threads[i].wake_cond.notify_one();
        threads[i].signaled = true;
    }
    runlevel_cond.notify_all();
    while (runlevel_acks < thread_count) {
        runlevel_cond.wait(p_lock);
    }
}

// Two stages in order: first every worker reports empty queues, then every worker leaves the
// script languages.
void WorkerThreadPool::exit_languages_threads() {
    if (thread_count == 0) {
        return;
    }
    MutexLock lock(pool_mutex);
    _set_runlevel_and_wait(RUNLEVEL_PRE_EXIT_LANGUAGES, lock);
    _set_runlevel_and_wait(RUNLEVEL_EXIT_LANGUAGES, lock);
}

// Tells workers to stop, joins them, then unlinks the queues and frees every task record still in
// task_map, including tasks that never ran.
void WorkerThreadPool::finish() {
    if (thread_count == 0) {
        return;
    }
    {
        MutexLock lock(pool_mutex);
        for (SelfList<Task> *E = low_priority_queue.first(); E; E = E->next()) {
            print_error("Task waiting was never re-claimed: " + E->self()->description);
        }
        runlevel = RUNLEVEL_EXIT;
        runlevel_acks = 0;
        for (uint32_t i = 0; i < thread_count; i++) {
            threads[i].wake_cond.notify_one();
            threads[i].signaled = true;
        }
        runlevel_cond.notify_all();
    }
    // Joined outside the lock, because a worker must take pool_mutex to see RUNLEVEL_EXIT and
    // leave its loop.
    for (uint32_t i = 0; i < thread_count; i++) {
        threads[i].thread.wait_to_finish();
    }
    {
        MutexLock lock(pool_mutex);
        // Queued tasks never ran; their links go with their records.
        while (low_priority_queue.first()) {
            low_priority_queue.remove(low_priority_queue.first());
        }
        while (task_queue.first()) {
            task_queue.remove(task_queue.first());
        }
        for (KeyValue<TaskID, Task *> &E : task_map) {
            task_records.free(E.value);
        }
        task_map.clear();
    }
    memdelete_arr(threads);
    threads = nullptr;
    thread_count = 0;
    thread_capacity = 0;
}

// Adding and posting tasks.

WorkerThreadPool::TaskID WorkerThreadPool::_add_task(const Callable &p_callable, void (*p_func)(void *),
                                                     void *p_userdata, BaseTemplateUserdata *p_template_userdata,
                                                     bool p_high_priority, const String &p_description,
                                                     bool p_pump_task) {
    MutexLock lock(pool_mutex);
    // Task and group IDs come from the same next_id counter, so they never collide and rise in
    // order of submission. wait_for_task_completion relies on that order.
    Task *task = task_records.alloc();
    task->id = next_id++;
    task->callable = p_callable;
    task->native_function = p_func;
    task->native_userdata = p_userdata;
    task->description = p_description;
    task->template_userdata = p_template_userdata;
    task->is_pump = p_pump_task;
    task_map.insert(task->id, task);

    // Each pump task may add a worker. With 4 workers and capacity 5, the 4th pump task brings the
    // count to 4, so a 5th worker starts. A 5th pump task would need a 6th record and crashes.
    if (p_pump_task) {
        pump_task_count++;
        // Pump tasks never end; keep at least one worker free for other work.
        if (pump_task_count >= int(thread_count)) {
            print_verbose("A greater number of dedicated threads were requested (" + itos(pump_task_count + 1) +
                          ") than threads available (" + itos(thread_count) +
                          "). Please increase the number of available worker task threads. Recovering this session "
                          "by spawning more worker task threads.");
            CRASH_COND_MSG(int(thread_count) + 1 > int(thread_capacity),
                           "Reserve trick for worker thread pool failed. Crashing.");
            thread_count++;
            _start_thread(thread_count - 1);
        }
    }

    // Read before posting: _post_tasks can release the lock, and once the task completes a waiter
    // may free its record.
    const TaskID id = task->id;
    _post_tasks(&task, 1, p_high_priority, lock, p_pump_task);
    return id;
}

WorkerThreadPool::TaskID WorkerThreadPool::add_native_task(void (*p_func)(void *), void *p_userdata,
                                                           bool p_high_priority, const String &p_description) {
    return _add_task(Callable(), p_func, p_userdata, nullptr, p_high_priority, p_description, false);
}

WorkerThreadPool::TaskID WorkerThreadPool::add_task(const Callable &p_action, bool p_high_priority,
                                                    const String &p_description, bool p_pump_task) {
    return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description, p_pump_task);
}

WorkerThreadPool::TaskID WorkerThreadPool::add_task_bind(const Callable &p_action, bool p_high_priority,
                                                         const String &p_description) {
    // Bound as add_task in _bind_methods. It always passes false for p_pump_task, so callers
    // through the binding cannot create pump tasks.
    return add_task(p_action, p_high_priority, p_description, false);
}

void WorkerThreadPool::_post_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority,
                                   MutexLock<BinaryMutex> &p_lock, bool p_pump_task) {
    // Pump tasks skip this path, because _add_task has already started a worker for them.
    if (thread_count == 0 && !p_pump_task) {
        // No workers: the posting thread runs the work itself.
        p_lock.temp_unlock();
        for (uint32_t i = 0; i < p_count; i++) {
            _process_task(p_tasks[i]);
        }
        p_lock.temp_relock();
        return;
    }
    // New work waits out the language-exit stage. runlevel_cond is notified on each runlevel
    // change, and the lock is released meanwhile.
    while (runlevel == RUNLEVEL_EXIT_LANGUAGES) {
        runlevel_cond.wait(p_lock);
    }

    const ThreadData *caller = _caller_thread_data();
    // High-priority tasks bypass admission: they go straight to the ready queue and count against
    // no limit.
    if (p_high_priority) {
        for (uint32_t i = 0; i < p_count; i++) {
            p_tasks[i]->low_priority = false;
            task_queue.add_last(&p_tasks[i]->queue_link);
        }
        _notify_threads(caller, p_count, 0);
        return;
    }
    // Low-priority tasks enter the ready queue only while fewer than low_priority_limit are
    // admitted; the rest wait in low_priority_queue. With limit 2, one admitted and three posted:
    // one is queued (admitted becomes 2) and two wait. That gives one process wake-up and two
    // promote wake-ups.
    uint32_t to_process = 0;
    uint32_t to_promote = 0;
    for (uint32_t i = 0; i < p_count; i++) {
        p_tasks[i]->low_priority = true;
        if (low_priority_admitted < low_priority_limit) {
            task_queue.add_last(&p_tasks[i]->queue_link);
            low_priority_admitted++;
            to_process++;
        } else {
            low_priority_queue.add_last(&p_tasks[i]->queue_link);
            to_promote++;
        }
    }
    _notify_threads(caller, to_process, to_promote);
}

// Marks a wake-up as pending. The calling thread itself is not notified: it is running this code,
// not waiting, and sees its flag on its next pass.
void WorkerThreadPool::_wake(const ThreadData *p_current, ThreadData &p_thread) {
    p_thread.signaled = true;
    if (&p_thread != p_current) {
        p_thread.wake_cond.notify_one();
    }
}

// Hands out wake-ups round-robin from next_notify_index, so successive calls spread work over the
// workers, and threads with a pending wake-up are skipped. An idle worker takes a process wake-up.
// A busy one takes only a promote wake-up, and only if it is waiting inside a low-priority task,
// because _wait_collaboratively promotes only for such callers.
void WorkerThreadPool::_notify_threads(const ThreadData *p_current, uint32_t p_process_count,
                                       uint32_t p_promote_count) {
    if (thread_count == 0) {
        return;
    }
    for (uint32_t i = 0; i < thread_count; i++) {
        if (p_process_count == 0 && p_promote_count == 0) {
            return;
        }
        ThreadData &thread = threads[next_notify_index];
        next_notify_index = (next_notify_index + 1) % thread_count;
        if (thread.signaled) {
            continue;
        }
        if (thread.current_task) {
            // Busy: only a waiter inside a low-priority task may admit one more.
            if (p_promote_count && thread.awaited_task && thread.current_task->low_priority) {
                _wake(p_current, thread);
                p_promote_count--;
            }
        } else if (p_process_count) {
            _wake(p_current, thread);
            p_process_count--;
        }
    }
    // Still work left: waiters run ready tasks nested.
    for (uint32_t i = 0; i < thread_count && p_process_count; i++) {
        ThreadData &thread = threads[next_notify_index];
        next_notify_index = (next_notify_index + 1) % thread_count;
        if (!thread.signaled && thread.awaited_task) {
            _wake(p_current, thread);
            p_process_count--;
        }
    }
}

// Moves the oldest waiting low-priority task into the ready queue and counts it as admitted. It
// does not check low_priority_limit; callers decide when an admission is allowed.
bool WorkerThreadPool::_try_promote_low_priority_task() {
    if (!low_priority_queue.first()) {
        return false;
    }
    SelfList<Task> *link = low_priority_queue.first();
    low_priority_queue.remove(link);
    task_queue.add_last(link);
    low_priority_admitted++;
    return true;
}

// Running tasks.

void WorkerThreadPool::_run_task_body(Task *p_task) {
    // Exactly one form of work runs, checked in this order. The task owns template_userdata and
    // deletes it after running, and the callable's call error is not examined.
    if (p_task->native_function) {
        p_task->native_function(p_task->native_userdata);
    } else if (p_task->template_userdata) {
        p_task->template_userdata->run();
        memdelete(p_task->template_userdata);
        p_task->template_userdata = nullptr;
    } else {
        Variant ret;
        Callable::CallError ce;
        p_task->callable.callp(nullptr, 0, ret, ce);
    }
}

void WorkerThreadPool::_run_group_element(Task *p_task, uint32_t p_index) {
    if (p_task->native_group_function) {
        p_task->native_group_function(p_task->native_userdata, p_index);
    } else if (p_task->template_userdata) {
        p_task->template_userdata->run_indexed(p_index);
    } else {
        // Callables receive the element index as a single int64 argument.
        const Variant element = int64_t(p_index);
        const Variant *args[1] = {&element};
        Variant ret;
        Callable::CallError ce;
        p_task->callable.callp(args, 1, ret, ce);
    }
}

// Each task of a group claims batches of claim_batch indices with fetch_add until a claim starts
// at or past element_count, so faster tasks take more batches. Exactly one batch brings
// completed_count to element_count, and its task finishes the group. With 1000 elements and batch
// 3, the claim at 999 runs one element and completes the count. Later claims start at 1002 or more
// and stop.
void WorkerThreadPool::_run_group_task(Task *p_task) {
    Group *group = p_task->group;
    bool finished_last = false;
    const uint32_t batch = group->claim_batch;
    for (uint32_t start = group->next_index.fetch_add(batch); start < group->element_count;
         start = group->next_index.fetch_add(batch)) {
        const uint32_t end = MIN(start + batch, group->element_count);
        for (uint32_t index = start; index < end; index++) {
            _run_group_element(p_task, index);
        }
        if (group->completed_count.fetch_add(end - start) + (end - start) == group->element_count) {
            finished_last = true;
        }
    }
    // Template userdata is shared by all tasks of the group, so only the finishing task deletes
    // it.
    if (finished_last) {
        if (p_task->template_userdata) {
            memdelete(p_task->template_userdata);
        }
        group->completion_semaphore.post();
        group->completed.store(true);
    }
    // Every task releases its use of the group record, whether or not it finished the group.
    _release_group_user(group);
}

void WorkerThreadPool::_release_group_user(Group *p_group) {
    // The group's tasks and its one waiter each use the record once.
    const uint32_t users = p_group->task_count + 1;
    // fetch_add returns the old count, so the last of the task_count + 1 users frees the record.
    // With 4 tasks, the fifth release frees it, whether that release comes from the waiter or from
    // a task.
    if (p_group->finished_users.fetch_add(1) + 1 == users) {
        MutexLock lock(pool_mutex);
        group_records.free(p_group);
    }
}

void WorkerThreadPool::_process_task(Task *p_task) {
    ThreadData *thread = _caller_thread_data();
    // Deferred calls of a task go to the main queue.
    CallQueue *queue_override =
        MessageQueue::get_singleton() != MessageQueue::get_main_singleton() ? MessageQueue::get_singleton() : nullptr;
    // Cleared for the task's run and restored at the end, so a nested task run by a waiting worker
    // puts back the outer setting.
    MessageQueue::set_thread_singleton_override(nullptr);
    // Only worker threads call thread_enter here; inline runs on a posting thread do not.
    if (thread) {
        ScriptServer::thread_enter();
    }

    Task *previous_task = nullptr;
    {
        MutexLock lock(pool_mutex);
        if (thread) {
            p_task->running_thread = int(thread->index);
            // A worker can run this nested inside _wait_collaboratively, so the outer task is
            // saved and restored after this one.
            previous_task = thread->current_task;
            thread->current_task = p_task;
            thread->runs_pump_task = p_task->is_pump;
            // A notify_yield_over sent before this task started is delivered now, so the task's
            // first yield returns at once.
            if (p_task->yield_over_pending) {
                thread->yield_over = true;
            }
        }
    }
    // Read now: after completion a waiter may free the record, and the group path frees it below.
    const bool low_priority = p_task->low_priority;

    if (p_task->group) {
        _run_group_task(p_task);
        MutexLock lock(pool_mutex);
        if (thread) {
            thread->current_task = previous_task;
        }
        // Group tasks are not in task_map and have no waiters of their own, so their records are
        // freed at once.
        task_records.free(p_task);
    } else {
        _run_task_body(p_task);
        MutexLock lock(pool_mutex);
        p_task->completed = true;
        p_task->running_thread = -1;
        // Posts once per blocked user waiter. Worker waiters instead get a wake-up when their
        // awaited_task is this task.
        p_task->completion_semaphore.post(p_task->user_waiters);
        for (uint32_t i = 0; i < thread_count; i++) {
            if (threads[i].awaited_task == p_task) {
                threads[i].wake_cond.notify_one();
                threads[i].signaled = true;
            }
        }
        if (thread) {
            thread->current_task = previous_task;
        }
    }

    {
        MutexLock lock(pool_mutex);
        // Finishing a low-priority task frees one admission, which goes to the oldest waiting
        // low-priority task.
        if (low_priority && thread_count > 0) {
            low_priority_admitted--;
            // A worker at the top of its loop picks the admitted task itself.
            if (_try_promote_low_priority_task() && previous_task) {
                _notify_threads(thread, 1, 0);
            }
        }
    }
    MessageQueue::set_thread_singleton_override(queue_override);
}

// Waiting.

void WorkerThreadPool::_release_task(Task *p_task) {
    // Caller holds pool_mutex. After this the ID is unknown, so queries and waits on it report an
    // invalid ID.
    task_map.erase(p_task->id);
    task_records.free(p_task);
}

bool WorkerThreadPool::is_task_completed(TaskID p_task_id) const {
    MutexLock lock(pool_mutex);
    Task *const *task = task_map.getptr(p_task_id);
    // Unknown and already released IDs both report false with an error.
    if (task == nullptr) {
        ERR_FAIL_V_MSG(false, "Invalid Task ID");
    }
    return (*task)->completed;
}

Error WorkerThreadPool::wait_for_task_completion(TaskID p_task_id) {
    MutexLock lock(pool_mutex);
    Task **found = task_map.getptr(p_task_id);
    if (found == nullptr) {
        lock.temp_unlock();
        ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Invalid Task ID");
    }
    Task *task = *found;
    if (task->completed) {
        // A completed task that nobody waits on is released by this call, so a second wait on the
        // same ID fails as invalid.
        if (task->pool_waiters == 0 && task->user_waiters == 0) {
            _release_task(task);
        }
        return OK;
    }

    ThreadData *caller = _caller_thread_data();
    // Worker callers keep running queued tasks while they wait. Other threads block on the
    // semaphore, which _process_task posts once per counted user waiter.
    if (caller && caller->current_task) {
        // Waiting for an older task (or itself) could deadlock the workers.
        if (p_task_id <= caller->current_task->id) {
            return ERR_BUSY;
        }
        task->pool_waiters++;
        lock.temp_unlock();
        _wait_collaboratively(caller, task);
        lock.temp_relock();
        task->pool_waiters--;
    } else {
        // Counted before unlocking, so the post count in _process_task includes this waiter.
        task->user_waiters++;
        lock.temp_unlock();
        task->completion_semaphore.wait();
        lock.temp_relock();
        task->user_waiters--;
    }
    // The last waiter to leave forgets the task.
    if (task->pool_waiters == 0 && task->user_waiters == 0) {
        _release_task(task);
    }
    return OK;
}

// Loops until the task completes or, for YIELD_MARKER, until yield_over is set, and RUNLEVEL_EXIT
// ends the wait early. Each pass runs at most one queued task nested on this stack, then checks
// again. With nothing runnable, it sleeps on its own wake_cond with awaited_task set, so
// _process_task and _notify_threads can find it.
void WorkerThreadPool::_wait_collaboratively(ThreadData *p_caller, Task *p_task) {
    while (true) {
        MutexLock lock(pool_mutex);
        // Taking and clearing the flag here tells this pass whether a wake-up arrived, and makes
        // the thread eligible for new ones.
        const bool was_signaled = p_caller->signaled;
        p_caller->signaled = false;

        if (_handle_runlevel(p_caller, lock)) {
            return;
        }

        bool wait_over = false;
        if (p_task == YIELD_MARKER) {
            wait_over = p_caller->yield_over;
            p_caller->yield_over = false;
        } else {
            wait_over = p_task->completed;
        }

        const bool caller_low_priority = p_caller->current_task && p_caller->current_task->low_priority;
        if (wait_over) {
            if (was_signaled) {
                // Back to its own task: pass the wake-up on.
                const bool work_ready = task_queue.first() != nullptr;
                const bool promotable = caller_low_priority && low_priority_queue.first() != nullptr;
                if (work_ready || promotable) {
                    // Setting its own flag keeps _notify_threads from choosing this thread, which
                    // is about to return to its task.
                    p_caller->signaled = true;
                    _notify_threads(p_caller, work_ready ? 1 : 0, promotable ? 1 : 0);
                }
            }
            return;
        }

        // A low-priority waiter lets one more low-priority task in while its own task is stalled.
        // This may exceed low_priority_limit for the duration of the wait.
        if (caller_low_priority && low_priority_queue.first()) {
            if (_try_promote_low_priority_task()) {
                _notify_threads(p_caller, 1, 0);
            }
        }

        Task *next = nullptr;
        if (task_queue.first()) {
            Task *first = task_queue.first()->self();
            if ((p_task == YIELD_MARKER || p_caller->runs_pump_task) && first->is_pump) {
                // Never two pump tasks on one worker: another one takes it.
                _notify_threads(p_caller, 1, 0);
            } else {
                task_queue.remove(&first->queue_link);
                next = first;
            }
        }

        if (next) {
            lock.temp_unlock();
            _process_task(next);
            continue;
        }

        // Recorded so that completion of p_task, or a promote wake-up for a waiting low-priority
        // task, reaches this thread.
        p_caller->awaited_task = p_task;
        // Only the singleton releases the allowance-zone locks, so tasks on other threads can take
        // those locks while this one sleeps.
        if (this == singleton) {
            _unlock_unlockable_locks();
        }
        p_caller->wake_cond.wait(lock);
        p_caller->awaited_task = nullptr;
        // pool_mutex is dropped before the allowance locks are retaken, so this thread never holds
        // it while taking them.
        lock.temp_unlock();
        if (this == singleton) {
            _relock_unlockable_locks();
        }
    }
}

// Only worker threads may yield. The wait runs other queued tasks until notify_yield_over arrives.
// Afterwards, script languages are re-entered only if shutdown has not reached the language-exit
// stage.
void WorkerThreadPool::yield() {
    ThreadData *caller = _caller_thread_data();
    ERR_FAIL_COND_MSG(caller == nullptr, "This function can only be called from a worker thread.");
    _wait_collaboratively(caller, YIELD_MARKER);

    Runlevel current;
    {
        MutexLock lock(pool_mutex);
        current = runlevel;
    }
    if (current == RUNLEVEL_NORMAL || current == RUNLEVEL_PRE_EXIT_LANGUAGES) {
        ScriptServer::thread_enter();
    }
}

void WorkerThreadPool::notify_yield_over(TaskID p_task_id) {
    MutexLock lock(pool_mutex);
    Task **found = task_map.getptr(p_task_id);
    if (found == nullptr) {
        lock.temp_unlock();
        ERR_FAIL_MSG("Invalid Task ID.");
    }
    Task *task = *found;
    // Not running means either finished, in which case nothing is done, or not started, in which
    // case the signal is kept until the task starts.
    if (task->running_thread == -1) {
        if (!task->completed) {
            task->yield_over_pending = true;
        }
        return;
    }
    // running_thread is the index of the worker that _process_task recorded for this task.
    ThreadData &thread = threads[task->running_thread];
    thread.signaled = true;
    thread.yield_over = true;
    thread.wake_cond.notify_one();
}

// Groups.

WorkerThreadPool::GroupID WorkerThreadPool::_add_group_task(const Callable &p_callable,
                                                            void (*p_func)(void *, uint32_t), void *p_userdata,
                                                            BaseTemplateUserdata *p_template_userdata, int p_elements,
                                                            int p_tasks, bool p_high_priority,
                                                            const String &p_description) {
    ERR_FAIL_COND_V(p_elements < 0, INVALID_TASK_ID);
    // A negative task count means one task per worker, or one task when there are no workers.
    if (p_tasks < 0) {
        p_tasks = thread_count > 0 ? int(thread_count) : 1;
    }
    // With no task the group could never complete.
    if (p_tasks == 0 && p_elements > 0) {
        p_tasks = 1;
    }

    MutexLock lock(pool_mutex);
    Group *group = group_records.alloc();
    group->id = next_id++;
    group->element_count = uint32_t(p_elements);

    Task **created = nullptr;
    // An empty group completes immediately: its semaphore is posted, its template userdata is
    // freed here, and no tasks are posted.
    if (p_elements == 0) {
        group->completed.store(true);
        group->completion_semaphore.post();
        if (p_template_userdata) {
            memdelete(p_template_userdata);
        }
    } else {
        group->task_count = uint32_t(p_tasks);
        // One claim per element serialises every task on the shared counters
        // (10^7 light elements ran slower on 8 threads than on 1); batches of
        // about 1/256 of a task's share keep the sharing dynamic without that.
        group->claim_batch = MAX(1u, uint32_t(p_elements) / (uint32_t(p_tasks) * 256u));
        // The task pointers live in this stack frame and are used only by the _post_tasks call
        // below.
        created = static_cast<Task **>(alloca(sizeof(Task *) * uint32_t(p_tasks)));
        for (int i = 0; i < p_tasks; i++) {
            Task *task = task_records.alloc();
            task->native_group_function = p_func;
            task->native_userdata = p_userdata;
            task->description = p_description;
            task->group = group;
            task->callable = p_callable;
            // Every task of the group shares one template userdata, which _run_group_task deletes
            // once.
            task->template_userdata = p_template_userdata;
            created[i] = task;
        }
    }
    // Group tasks stay out of task_map; only the group itself can be looked up by ID.
    group_map.insert(group->id, group);
    const GroupID id = group->id;
    if (created) {
        _post_tasks(created, uint32_t(p_tasks), p_high_priority, lock, false);
    }
    return id;
}

WorkerThreadPool::GroupID WorkerThreadPool::add_native_group_task(void (*p_func)(void *, uint32_t), void *p_userdata,
                                                                  int p_elements, int p_tasks, bool p_high_priority,
                                                                  const String &p_description) {
    return _add_group_task(Callable(), p_func, p_userdata, nullptr, p_elements, p_tasks, p_high_priority,
                           p_description);
}

WorkerThreadPool::GroupID WorkerThreadPool::add_group_task(const Callable &p_action, int p_elements, int p_tasks,
                                                           bool p_high_priority, const String &p_description) {
    return _add_group_task(p_action, nullptr, nullptr, nullptr, p_elements, p_tasks, p_high_priority, p_description);
}

uint32_t WorkerThreadPool::get_group_processed_element_count(GroupID p_group) const {
    MutexLock lock(pool_mutex);
    Group *const *group = group_map.getptr(p_group);
    if (group == nullptr) {
        ERR_FAIL_V_MSG(0, "Invalid Group ID");
    }
    // completed_count grows after each finished batch, so this count rises in steps of
    // claim_batch, with a smaller last step.
    return (*group)->completed_count.load();
}

bool WorkerThreadPool::is_group_task_completed(GroupID p_group) const {
    MutexLock lock(pool_mutex);
    Group *const *group = group_map.getptr(p_group);
    if (group == nullptr) {
        ERR_FAIL_V_MSG(false, "Invalid Group ID");
    }
    return (*group)->completed.load();
}

// The semaphore is posted once per group, so it serves one waiter. The wait happens outside
// pool_mutex, with the singleton's allowance locks released.
void WorkerThreadPool::wait_for_group_task_completion(GroupID p_group) {
    Group *group = nullptr;
    {
        MutexLock lock(pool_mutex);
        Group **found = group_map.getptr(p_group);
        if (found == nullptr) {
            lock.temp_unlock();
            ERR_FAIL_MSG("Invalid Group ID.");
        }
        group = *found;
    }
    if (this == singleton) {
        _unlock_unlockable_locks();
    }
    group->completion_semaphore.wait();
    if (this == singleton) {
        _relock_unlockable_locks();
    }
    {
        // Forgotten before the record may go, so no query reads a released record.
        MutexLock lock(pool_mutex);
        group_map.erase(p_group);
    }
    _release_group_user(group);
}

// Lock allowance zones.

uint32_t WorkerThreadPool::_thread_enter_unlock_allowance_zone(void *p_lock, void (*p_unlock)(void *),
                                                               void (*p_relock)(void *)) {
    // Scans this thread's slots in order. A slot already holding p_lock gains an entry; otherwise
    // the first free slot takes the lock with its callbacks. The returned index is the zone ID,
    // and UINT32_MAX is returned when every slot holds another lock.
    for (uint32_t i = 0; i < MAX_UNLOCKABLE_LOCKS; i++) {
        UnlockableLockSlot &slot = unlockable_lock_slots[i];
        if (slot.held_lock == p_lock) {
            slot.entries++;
            return i;
        }
        if (slot.held_lock == nullptr) {
            slot.held_lock = p_lock;
            slot.unlock = p_unlock;
            slot.relock = p_relock;
            slot.entries = 1;
            return i;
        }
    }
    ERR_FAIL_V_MSG(UINT32_MAX, "No more unlockable lock slots available. Engine bug.");
}

void WorkerThreadPool::thread_exit_unlock_allowance_zone(uint32_t p_zone_id) {
    // A failed enter hands out UINT32_MAX; nothing outside the slots is touched.
    ERR_FAIL_COND(p_zone_id >= MAX_UNLOCKABLE_LOCKS);
    UnlockableLockSlot &slot = unlockable_lock_slots[p_zone_id];
    ERR_FAIL_COND(slot.entries == 0);
    // The slot is emptied only when its last entry leaves, so nested zones on one lock keep it
    // registered.
    if (--slot.entries == 0) {
        slot = UnlockableLockSlot();
    }
}

// Each held slot is unlocked once, however many entries it has.
void WorkerThreadPool::_unlock_unlockable_locks() {
    for (UnlockableLockSlot &slot : unlockable_lock_slots) {
        if (slot.held_lock) {
            slot.unlock(slot.held_lock);
        }
    }
}

void WorkerThreadPool::_relock_unlockable_locks() {
    for (UnlockableLockSlot &slot : unlockable_lock_slots) {
        if (slot.held_lock) {
            slot.relock(slot.held_lock);
        }
    }
}

void WorkerThreadPool::_bind_methods() {
    // Defaults of the binding: add_task gets p_high_priority false and an empty description.
    // add_group_task gets -1 tasks, meaning one per worker.
    ClassDB::bind_method("add_task", &WorkerThreadPool::add_task_bind, DEFVAL(false), DEFVAL(String()));
    ClassDB::bind_method("is_task_completed", &WorkerThreadPool::is_task_completed);
    ClassDB::bind_method("wait_for_task_completion", &WorkerThreadPool::wait_for_task_completion);
    ClassDB::bind_method("get_caller_task_id", &WorkerThreadPool::get_caller_task_id);
    ClassDB::bind_method("add_group_task", &WorkerThreadPool::add_group_task, DEFVAL(-1), DEFVAL(false),
                         DEFVAL(String()));
    ClassDB::bind_method("is_group_task_completed", &WorkerThreadPool::is_group_task_completed);
    ClassDB::bind_method("get_group_processed_element_count", &WorkerThreadPool::get_group_processed_element_count);
    ClassDB::bind_method("wait_for_group_task_completion", &WorkerThreadPool::wait_for_group_task_completion);
    ClassDB::bind_method("get_caller_group_id", &WorkerThreadPool::get_caller_group_id);
}
