#pragma once

// The engine's one global recursive lock, for the few pieces of shared state
// without a lock of their own (handler lists, extension class registration, ...).
void _global_lock();
void _global_unlock();

// Scoped holder of the global lock.
struct GlobalLock {
    GlobalLock() { _global_lock(); }
    ~GlobalLock() { _global_unlock(); }
    GlobalLock(const GlobalLock &) = delete;
    GlobalLock &operator=(const GlobalLock &) = delete;
};

// Per-thread flag: may the calling thread touch scene nodes directly?
// False on every new thread.
bool is_current_thread_safe_for_nodes();
void set_current_thread_safe_for_nodes(bool p_safe);
