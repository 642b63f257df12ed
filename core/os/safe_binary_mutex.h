#pragma once

#include "core/os/mutex.h"

#include <condition_variable>
#include <mutex>

// A non-recursive mutex that a thread may take again while it holds it: each
// thread counts its own locks; the first takes the mutex, the last releases
// it. Waiting on a condition goes through the thread's holder, which lets go
// of the mutex whatever the count. The tag gives each instance its own
// per-thread state, so use one tag per mutex.
template <typename Tag>
class SafeBinaryMutex {
    struct TLSData {
        std::unique_lock<std::mutex> holder;
        uint32_t count = 0;

        explicit TLSData(std::mutex &p_mutex) : holder(p_mutex, std::defer_lock) {}
    };

    mutable std::mutex mutex;

    TLSData &_tls_data() const {
        static thread_local TLSData tls_data(mutex);
        return tls_data;
    }

public:
    void lock() const {
        TLSData &data = _tls_data();
        if (data.count++ == 0) {
            data.holder.lock();
        }
    }

    void unlock() const {
        TLSData &data = _tls_data();
        if (data.count > 0 && --data.count == 0) {
            data.holder.unlock();
        }
    }

    // The calling thread holds the mutex (at any count).
    bool is_held() const { return _tls_data().count > 0; }

    void wait(std::condition_variable &p_condition) const { p_condition.wait(_tls_data().holder); }
};

// Scoped lock over a SafeBinaryMutex; it may release and retake its own count.
template <typename Tag>
class MutexLock<SafeBinaryMutex<Tag>> {
    const SafeBinaryMutex<Tag> &mutex;
    mutable bool held = true;

public:
    explicit MutexLock(const SafeBinaryMutex<Tag> &p_mutex) : mutex(p_mutex) { mutex.lock(); }
    ~MutexLock() {
        if (held) {
            mutex.unlock();
        }
    }

    void temp_unlock() const {
        mutex.unlock();
        held = false;
    }
    void temp_relock() const {
        mutex.lock();
        held = true;
    }
    void wait(std::condition_variable &p_condition) const { mutex.wait(p_condition); }

    MutexLock(const MutexLock &) = delete;
    MutexLock &operator=(const MutexLock &) = delete;
};
