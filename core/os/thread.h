#pragma once

#include "core/error/error_list.h"
#include "core/string/ustring.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>

// A native thread with an engine-wide id. One thread starts it, another joins it.
class Thread {
public:
    typedef uint64_t ID;
    typedef void (*Callback)(void *p_userdata);

    static constexpr ID UNASSIGNED_ID = 0;
    static constexpr ID MAIN_ID = 1;

    enum Priority {
        PRIORITY_LOW,
        PRIORITY_NORMAL,
        PRIORITY_HIGH,
    };

    struct Settings {
        Priority priority;
        Settings() : priority(PRIORITY_NORMAL) {}
    };

    // Script languages learn about each started thread before its callback and after it.
    // The script server installs these when it starts; null until then.
    struct ScriptHooks {
        void (*thread_enter)();
        void (*thread_exit)();
    };
    static inline ScriptHooks script_hooks;

private:
    struct StartRecord {
        Callback callback = nullptr;
        void *userdata = nullptr;
        ID id = UNASSIGNED_ID;
    };

    static inline std::atomic<ID> id_counter{MAIN_ID};
    static thread_local ID caller_id;

    ID id = UNASSIGNED_ID;
    pthread_t native_handle = pthread_t();

    static void *thread_callback(void *p_record);

public:
    static constexpr uint32_t STACK_SIZE = 1024 * 1024;

    ID get_id() const { return id; }
    bool is_started() const { return id != UNASSIGNED_ID; }

    // Unique for the life of the process: 1 on the main thread, the thread's id on
    // threads started here, a fresh value on threads created elsewhere.
    static ID get_caller_id();
    static ID get_main_id() { return MAIN_ID; }
    static bool is_main_thread() { return get_caller_id() == MAIN_ID; }
    // Start-up marks the thread it runs on as the main one.
    static void make_main_thread() { caller_id = MAIN_ID; }

    // Names the calling thread.
    static Error set_name(const String &p_name);

    ID start(Callback p_callback, void *p_userdata, const Settings &p_settings = Settings());
    void wait_to_finish();

    Thread() = default;
    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;
    // A thread that was started and not joined is detached; it runs on.
    ~Thread();
};

// Platform thread start-up for the OS layer; POSIX needs nothing.
void init_thread_posix();
