/*
 * Declares the script-facing threading types, all reference counted so scripts can share them.
 * Thread keeps the callable, its return value and a running flag that start, the worker function,
 * is_alive and wait_to_finish share. Mutex and Semaphore each hold one core primitive.
 */
#pragma once

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/variant/callable.h"

#include <atomic>

namespace CoreBind {

// Runs one callable on a platform thread and keeps its return value for whoever waits.
class Thread : public RefCounted {
    ZYCLASS(Thread, RefCounted);

protected:
    Variant ret;
    // Atomic because the worker thread clears it while other threads read it through is_alive.
    std::atomic<bool> running{false};
    Callable target_callable;
    ::Thread thread;

    static void _bind_methods();
    static void _start_func(void *p_ud);

public:
    // PRIORITY_MAX is only the upper bound start checks against and is not registered for scripts.
    enum Priority { PRIORITY_LOW, PRIORITY_NORMAL, PRIORITY_HIGH, PRIORITY_MAX };

    Error start(const Callable &p_callable, Priority p_priority = PRIORITY_NORMAL);
    String get_id() const;
    bool is_started() const;
    bool is_alive() const;
    Variant wait_to_finish();

    static void set_thread_safety_checks_enabled(bool p_enabled);
    static bool is_main_thread();
};

// One recursive mutex.
class Mutex : public RefCounted {
    ZYCLASS(Mutex, RefCounted);
    ::Mutex mutex;

    static void _bind_methods();

public:
    void lock();
    bool try_lock();
    void unlock();
};

// A counting semaphore.
class Semaphore : public RefCounted {
    ZYCLASS(Semaphore, RefCounted);
    ::Semaphore semaphore;

protected:
    static void _bind_methods();
    static void _bind_compatibility_methods();
    void _post_bind_compat_93605();

public:
    void wait();
    bool try_wait();
    void post(int p_count = 1);
};

} // namespace CoreBind

VARIANT_ENUM_CAST(CoreBind::Thread::Priority);
