#pragma once

#include "core/typedefs.h"

#include <mutex>

template <typename MutexT>
class MutexLock;

// Thin wrapper over a standard mutex; const so that const methods can lock.
template <typename StdMutexT>
class MutexImpl {
    friend class MutexLock<MutexImpl<StdMutexT>>;

    using StdMutexType = StdMutexT;

    mutable StdMutexT mutex;

public:
    _ALWAYS_INLINE_ void lock() const { mutex.lock(); }
    _ALWAYS_INLINE_ void unlock() const { mutex.unlock(); }
    _ALWAYS_INLINE_ bool try_lock() const { return mutex.try_lock(); }
};

// Recursive: the same thread may lock it again (each lock needs its unlock).
using Mutex = MutexImpl<std::recursive_mutex>;
// Not recursive; the only kind a ConditionVariable waits with.
using BinaryMutex = MutexImpl<std::mutex>;

// Scoped lock over a standard unique lock, which the holder may release and take again.
template <typename MutexT>
class MutexLock {
    friend class ConditionVariable;

    mutable std::unique_lock<typename MutexT::StdMutexType> lock;

public:
    explicit MutexLock(const MutexT &p_mutex) : lock(p_mutex.mutex) {}

    _ALWAYS_INLINE_ void temp_relock() const { lock.lock(); }
    _ALWAYS_INLINE_ void temp_unlock() const { lock.unlock(); }

    // The underlying standard lock, for code that parks it while waiting.
    _ALWAYS_INLINE_ std::unique_lock<typename MutexT::StdMutexType> &_get_lock() const { return lock; }
};
