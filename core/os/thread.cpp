/*
 * Runs Thread on POSIX threads: start passes a heap StartRecord to pthread_create, and
 * thread_callback copies the record's id into the new thread's caller_id, runs the script hooks
 * around the callback and frees the record. wait_to_finish joins the thread and resets the object
 * so it can be started again. Ids come from one atomic counter that starts at MAIN_ID, so the
 * first id handed out is 2.
 */
#include "core/os/thread.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"

thread_local Thread::ID Thread::caller_id = Thread::UNASSIGNED_ID;

Thread::ID Thread::get_caller_id() {
    if (caller_id == UNASSIGNED_ID) {
        // Threads started elsewhere get an id on their first query, from the same counter start()
        // uses, so the two never share an id.
        caller_id = ++id_counter;
    }
    return caller_id;
}

void *Thread::thread_callback(void *p_record) {
    StartRecord *record = static_cast<StartRecord *>(p_record);
    // Set before the hooks run, so get_caller_id inside them returns the id that start() gave.
    caller_id = record->id;
    if (script_hooks.thread_enter) {
        script_hooks.thread_enter();
    }
    record->callback(record->userdata);
    if (script_hooks.thread_exit) {
        script_hooks.thread_exit();
    }
    memdelete(record);
    return nullptr;
}

Error Thread::set_name(const String &p_name) {
    const int err = pthread_setname_np(pthread_self(), p_name.utf8().get_data());
    return err == 0 ? OK : ERR_INVALID_PARAMETER;
}

Thread::ID Thread::start(Callback p_callback, void *p_userdata, const Settings &p_settings) {
    ERR_FAIL_COND_V_MSG(id != UNASSIGNED_ID, UNASSIGNED_ID,
                        "A Thread object has been re-started without wait_to_finish() having been called on it.");
    id = ++id_counter;

    StartRecord *record = memnew(StartRecord);
    record->callback = p_callback;
    record->userdata = p_userdata;
    record->id = id;

    // POSIX has no quality-of-service classes; every priority runs at the default one.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, STACK_SIZE);
    const int err = pthread_create(&native_handle, &attr, &Thread::thread_callback, record);
    pthread_attr_destroy(&attr);
    if (err != 0) {
        // Joining a thread that never existed is undefined: report now and stay idle.
        memdelete(record);
        native_handle = pthread_t();
        id = UNASSIGNED_ID;
        ERR_FAIL_V_MSG(UNASSIGNED_ID, "Thread creation failed.");
    }
    return id;
}

void Thread::wait_to_finish() {
    ERR_FAIL_COND_MSG(id == UNASSIGNED_ID, "Attempt of waiting to finish on a thread that was never started.");
    ERR_FAIL_COND_MSG(id == get_caller_id(), "Threads can't wait to finish on themselves, another thread must wait.");
    // On a failed join the id stays set, so the destructor still detaches the thread.
    if (pthread_join(native_handle, nullptr) != 0) {
        ERR_FAIL_MSG("Thread::wait_to_finish() failed to join thread.");
    }
    native_handle = pthread_t();
    id = UNASSIGNED_ID;
}

Thread::~Thread() {
    if (id != UNASSIGNED_ID) {
        pthread_detach(native_handle);
    }
}

void init_thread_posix() {}
