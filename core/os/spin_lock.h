/*
 * Busy-waiting lock on one atomic flag: lock spins until test-and-set finds the flag clear, unlock
 * clears it, and SpinLockGuard ties the two to a scope.
 */
#pragma once

#include "core/typedefs.h"

#include <atomic>

// Short non-recursive lock for a few instructions of bookkeeping.
class SpinLock {
    mutable std::atomic_flag locked = ATOMIC_FLAG_INIT;

public:
    _ALWAYS_INLINE_ void lock() const {
        // Acquire on taking and release on clearing order the guarded reads and writes; the x86
        // pause hint only eases the spin.
        while (locked.test_and_set(std::memory_order_acquire)) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    }
    _ALWAYS_INLINE_ bool try_lock() const {
        return !locked.test_and_set(std::memory_order_acquire);
    }
    _ALWAYS_INLINE_ void unlock() const {
        locked.clear(std::memory_order_release);
    }
};

// Scoped holder of a SpinLock.
class SpinLockGuard {
    const SpinLock &spin_lock;

public:
    _ALWAYS_INLINE_ explicit SpinLockGuard(const SpinLock &p_lock) : spin_lock(p_lock) { spin_lock.lock(); }
    _ALWAYS_INLINE_ ~SpinLockGuard() { spin_lock.unlock(); }
    SpinLockGuard(const SpinLockGuard &) = delete;
    SpinLockGuard &operator=(const SpinLockGuard &) = delete;
};
