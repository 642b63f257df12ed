#pragma once

#include "core/typedefs.h"

#include <condition_variable>
#include <mutex>

// A counter with its own mutex and condition variable.
class Semaphore {
    mutable std::mutex mutex;
    mutable std::condition_variable condition;
    mutable uint32_t count = 0;

public:
    // Adds p_count and wakes up to that many waiters.
    _ALWAYS_INLINE_ void post(uint32_t p_count = 1) const {
        std::lock_guard<std::mutex> lock(mutex);
        count += p_count;
        for (uint32_t i = 0; i < p_count; ++i) {
            condition.notify_one();
        }
    }

    // Blocks until the counter is above 0, then takes one.
    _ALWAYS_INLINE_ void wait() const {
        std::unique_lock<std::mutex> lock(mutex);
        while (!count) {
            condition.wait(lock);
        }
        count--;
    }

    // Takes one without blocking; false when the counter is 0.
    _ALWAYS_INLINE_ bool try_wait() const {
        std::lock_guard<std::mutex> lock(mutex);
        if (count) {
            count--;
            return true;
        }
        return false;
    }

    _ALWAYS_INLINE_ uint32_t get() const {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }
};
