#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/templates/hash_map.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/self_list.h"

#include <atomic>

// The engine's shared pool of worker threads. Tasks become ready in order and
// go to idle workers; a worker that waits for a task runs other ready tasks
// in the meantime instead of blocking.
class WorkerThreadPool : public Object {
    ZYCLASS(WorkerThreadPool, Object);

public:
    typedef int64_t TaskID;
    typedef int64_t GroupID;

    static constexpr TaskID INVALID_TASK_ID = -1;

    // Work given as an object: run() for a single task, run_indexed() per
    // element of a group. The pool deletes it once done.
    struct BaseTemplateUserdata {
        virtual void run() {}
        virtual void run_indexed(uint32_t p_index) {}
        virtual ~BaseTemplateUserdata() {}
    };

    template <typename C, typename M, typename U>
    struct TaskUserData : public BaseTemplateUserdata {
        C *instance;
        M method;
        U userdata;
        TaskUserData(C *p_instance, M p_method, U p_userdata)
            : instance(p_instance), method(p_method), userdata(p_userdata) {}
        void run() override { (instance->*method)(userdata); }
    };

    template <typename C, typename M, typename U>
    struct GroupUserData : public BaseTemplateUserdata {
        C *instance;
        M method;
        U userdata;
        GroupUserData(C *p_instance, M p_method, U p_userdata)
            : instance(p_instance), method(p_method), userdata(p_userdata) {}
        void run_indexed(uint32_t p_index) override { (instance->*method)(p_index, userdata); }
    };

private:
    struct Group;

    struct Task {
        TaskID id = INVALID_TASK_ID;
        Callable callable;
        void (*native_function)(void *) = nullptr;
        void (*native_group_function)(void *, uint32_t) = nullptr;
        void *native_userdata = nullptr;
        String description;
        Semaphore completion_semaphore;
        bool completed : 1;
        bool yield_over_pending : 1;
        bool is_pump : 1;
        Group *group = nullptr;
        SelfList<Task> queue_link;
        uint32_t pool_waiters = 0;
        uint32_t user_waiters = 0;
        bool low_priority = false;
        BaseTemplateUserdata *template_userdata = nullptr;
        int running_thread = -1;

        Task() : completed(false), yield_over_pending(false), is_pump(false), queue_link(this) {}
    };

    struct Group {
        GroupID id = INVALID_TASK_ID;
        std::atomic<uint32_t> next_index{0};
        // Apart from next_index, so that claiming and counting do not fight
        // over one cache line.
        char counter_padding[60];
        std::atomic<uint32_t> completed_count{0};
        uint32_t element_count = 0;
        // Indices taken per claim: 1 for small groups; for large ones about
        // 256 claims per task (see _add_group_task).
        uint32_t claim_batch = 1;
        Semaphore completion_semaphore;
        std::atomic<bool> completed{false};
        std::atomic<uint32_t> finished_users{0};
        uint32_t task_count = 0;
    };

    enum Runlevel {
        RUNLEVEL_NORMAL,
        RUNLEVEL_PRE_EXIT_LANGUAGES, // Finish the queued work, then acknowledge.
        RUNLEVEL_EXIT_LANGUAGES,     // Leave the script languages.
        RUNLEVEL_EXIT,
    };

    struct ThreadData {
        uint32_t index = 0;
        Thread thread;
        bool signaled : 1;
        bool yield_over : 1;
        bool languages_pre_exited : 1;
        bool languages_exited : 1;
        bool runs_pump_task : 1;
        Task *current_task = nullptr;
        Task *awaited_task = nullptr; // A task, or YIELD_MARKER while yielding.
        ConditionVariable wake_cond;
        WorkerThreadPool *pool = nullptr;

        ThreadData()
            : signaled(false), yield_over(false), languages_pre_exited(false), languages_exited(false),
              runs_pump_task(false) {}
    };

    // A lock of the caller's own that may be released while the thread
    // sleeps inside the pool.
    struct UnlockableLockSlot {
        void *held_lock = nullptr;
        void (*unlock)(void *) = nullptr;
        void (*relock)(void *) = nullptr;
        uint32_t entries = 0;
    };
    static constexpr uint32_t MAX_UNLOCKABLE_LOCKS = 2;
    static thread_local UnlockableLockSlot unlockable_lock_slots[MAX_UNLOCKABLE_LOCKS];

    // The pool and worker record of the calling thread, when it is a worker.
    struct CallerWorker {
        const WorkerThreadPool *pool = nullptr;
        ThreadData *thread = nullptr;
    };
    static thread_local CallerWorker caller_worker;

    static Task *const YIELD_MARKER;
    static WorkerThreadPool *singleton;

    PagedAllocator<Task, false, 1024> task_records;
    PagedAllocator<Group, false, 256> group_records;
    SelfList<Task>::List low_priority_queue;
    SelfList<Task>::List task_queue;
    BinaryMutex pool_mutex;

    // Fixed at init: workers hold pointers into it, so it never moves. The
    // calling thread's worker record is found through a thread-local record
    // rather than a map of thread ids, so lookups need no lock.
    ThreadData *threads = nullptr;
    uint32_t thread_count = 0;
    uint32_t thread_capacity = 0;

    Runlevel runlevel = RUNLEVEL_NORMAL;
    uint32_t runlevel_acks = 0;
    ConditionVariable runlevel_cond;

    HashMap<TaskID, Task *> task_map;
    HashMap<GroupID, Group *> group_map;

    uint32_t low_priority_limit = 0;
    uint32_t low_priority_admitted = 0;
    uint32_t next_notify_index = 0;
    int64_t next_id = 1;
    int pump_task_count = 0;

    static void _thread_function(void *p_user);

    void _start_thread(uint32_t p_index);
    void _process_task(Task *p_task);
    void _run_task_body(Task *p_task);
    void _run_group_element(Task *p_task, uint32_t p_index);
    void _run_group_task(Task *p_task);
    void _post_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, MutexLock<BinaryMutex> &p_lock,
                     bool p_pump_task);
    void _notify_threads(const ThreadData *p_current, uint32_t p_process_count, uint32_t p_promote_count);
    void _wake(const ThreadData *p_current, ThreadData &p_thread);
    bool _try_promote_low_priority_task();
    bool _handle_runlevel(ThreadData *p_thread_data, MutexLock<BinaryMutex> &p_lock);
    void _set_runlevel_and_wait(Runlevel p_runlevel, MutexLock<BinaryMutex> &p_lock);
    void _wait_collaboratively(ThreadData *p_caller, Task *p_task);
    void _release_task(Task *p_task);
    void _release_group_user(Group *p_group);
    ThreadData *_caller_thread_data() const;

    static void _unlock_unlockable_locks();
    static void _relock_unlockable_locks();

    TaskID _add_task(const Callable &p_callable, void (*p_func)(void *), void *p_userdata,
                     BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description,
                     bool p_pump_task);
    GroupID _add_group_task(const Callable &p_callable, void (*p_func)(void *, uint32_t), void *p_userdata,
                            BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks,
                            bool p_high_priority, const String &p_description);

    static uint32_t _thread_enter_unlock_allowance_zone(void *p_lock, void (*p_unlock)(void *),
                                                        void (*p_relock)(void *));

protected:
    static void _bind_methods();

public:
    static WorkerThreadPool *get_singleton() { return singleton; }

    template <typename C, typename M, typename U>
    TaskID add_template_task(C *p_instance, M p_method, U p_userdata, bool p_high_priority = false,
                             const String &p_description = String()) {
        return _add_task(Callable(), nullptr, nullptr,
                         memnew((TaskUserData<C, M, U>)(p_instance, p_method, p_userdata)), p_high_priority,
                         p_description, false);
    }
    TaskID add_native_task(void (*p_func)(void *), void *p_userdata, bool p_high_priority = false,
                           const String &p_description = String());
    TaskID add_task(const Callable &p_action, bool p_high_priority = false, const String &p_description = String(),
                    bool p_pump_task = false);
    TaskID add_task_bind(const Callable &p_action, bool p_high_priority = false,
                         const String &p_description = String());

    bool is_task_completed(TaskID p_task_id) const;
    Error wait_for_task_completion(TaskID p_task_id);

    void yield();
    void notify_yield_over(TaskID p_task_id);

    template <typename C, typename M, typename U>
    GroupID add_template_group_task(C *p_instance, M p_method, U p_userdata, int p_elements, int p_tasks = -1,
                                    bool p_high_priority = false, const String &p_description = String()) {
        GroupUserData<C, M, U> *userdata = memnew((GroupUserData<C, M, U>)(p_instance, p_method, p_userdata));
        const GroupID id = _add_group_task(Callable(), nullptr, nullptr, userdata, p_elements, p_tasks, p_high_priority,
                                           p_description);
        if (id == INVALID_TASK_ID) {
            memdelete(userdata); // Refused: the object stays with the caller, which is us.
        }
        return id;
    }
    GroupID add_native_group_task(void (*p_func)(void *, uint32_t), void *p_userdata, int p_elements, int p_tasks,
                                  bool p_high_priority, const String &p_description = String());
    GroupID add_group_task(const Callable &p_action, int p_elements, int p_tasks = -1, bool p_high_priority = false,
                           const String &p_description = String());
    uint32_t get_group_processed_element_count(GroupID p_group) const;
    bool is_group_task_completed(GroupID p_group) const;
    void wait_for_group_task_completion(GroupID p_group);

    int get_thread_count() const { return int(thread_count); }
    int get_thread_index() const;
    TaskID get_caller_task_id() const;
    GroupID get_caller_group_id() const;

    // Registers a lock the calling thread holds, to be released while the
    // thread sleeps in the pool. Returns the slot, or UINT32_MAX when full.
    template <typename MutexT>
    static uint32_t thread_enter_unlock_allowance_zone(const MutexLock<MutexT> &p_lock) {
        using StdLock = std::remove_reference_t<decltype(p_lock._get_lock())>;
        return _thread_enter_unlock_allowance_zone(
            &p_lock._get_lock(), [](void *p_held) { static_cast<StdLock *>(p_held)->unlock(); },
            [](void *p_held) { static_cast<StdLock *>(p_held)->lock(); });
    }
    static void thread_exit_unlock_allowance_zone(uint32_t p_zone_id);

    void init(int p_thread_count = -1, float p_low_priority_task_ratio = 0.3);
    void exit_languages_threads();
    void finish();

    explicit WorkerThreadPool(bool p_singleton = true);
    ~WorkerThreadPool() override;
};
