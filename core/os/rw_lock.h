/*
 * Wraps std::shared_timed_mutex as a readers-writer lock; RWLockRead and RWLockWrite hold a read
 * or a write lock for exactly the life of a scope.
 */
#pragma once

#include "core/typedefs.h"

#include <shared_mutex>

// Readers-writer lock: many readers or one writer. Not recursive.
class RWLock {
    // Mutable so that the read methods can be const.
    mutable std::shared_timed_mutex mutex;

public:
    _ALWAYS_INLINE_ void read_lock() const { mutex.lock_shared(); }
    _ALWAYS_INLINE_ void read_unlock() const { mutex.unlock_shared(); }
    _ALWAYS_INLINE_ bool read_try_lock() const { return mutex.try_lock_shared(); }

    // The write side is non-const, so code holding only a const RWLock can take read locks alone.
    _ALWAYS_INLINE_ void write_lock() { mutex.lock(); }
    _ALWAYS_INLINE_ void write_unlock() { mutex.unlock(); }
    _ALWAYS_INLINE_ bool write_try_lock() { return mutex.try_lock(); }
};

class RWLockRead {
    const RWLock &lock;

public:
    _ALWAYS_INLINE_ explicit RWLockRead(const RWLock &p_lock) : lock(p_lock) { lock.read_lock(); }
    _ALWAYS_INLINE_ ~RWLockRead() { lock.read_unlock(); }
    // Copies are deleted so that each guard unlocks exactly once.
    RWLockRead(const RWLockRead &) = delete;
    RWLockRead &operator=(const RWLockRead &) = delete;
};

class RWLockWrite {
    RWLock &lock;

public:
    _ALWAYS_INLINE_ explicit RWLockWrite(RWLock &p_lock) : lock(p_lock) { lock.write_lock(); }
    _ALWAYS_INLINE_ ~RWLockWrite() { lock.write_unlock(); }
    RWLockWrite(const RWLockWrite &) = delete;
    RWLockWrite &operator=(const RWLockWrite &) = delete;
};
