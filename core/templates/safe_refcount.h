#pragma once

#include "core/typedefs.h"

#include <atomic>
#include <type_traits>

// Atomic integer with the few operations the engine needs. Relaxed ordering
// for plain counters; acquire/release where a count guards a shared record.
template <typename T>
class SafeNumeric {
    std::atomic<T> value;

    static_assert(std::atomic<T>::is_always_lock_free);

public:
    _ALWAYS_INLINE_ void set(T p_value) { value.store(p_value, std::memory_order_release); }
    _ALWAYS_INLINE_ T get() const { return value.load(std::memory_order_acquire); }

    _ALWAYS_INLINE_ T increment() { return value.fetch_add(1, std::memory_order_acq_rel) + 1; }
    // Returns the value before the operation.
    _ALWAYS_INLINE_ T postincrement() { return value.fetch_add(1, std::memory_order_acq_rel); }
    _ALWAYS_INLINE_ T decrement() { return value.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    _ALWAYS_INLINE_ T postdecrement() { return value.fetch_sub(1, std::memory_order_acq_rel); }
    _ALWAYS_INLINE_ T add(T p_value) { return value.fetch_add(p_value, std::memory_order_acq_rel) + p_value; }
    _ALWAYS_INLINE_ T postadd(T p_value) { return value.fetch_add(p_value, std::memory_order_acq_rel); }
    _ALWAYS_INLINE_ T sub(T p_value) { return value.fetch_sub(p_value, std::memory_order_acq_rel) - p_value; }
    _ALWAYS_INLINE_ T postsub(T p_value) { return value.fetch_sub(p_value, std::memory_order_acq_rel); }

    // Raises the value to p_value when it is smaller; returns the resulting value.
    _ALWAYS_INLINE_ T exchange_if_greater(T p_value) {
        T current = value.load(std::memory_order_acquire);
        while (current < p_value) {
            if (value.compare_exchange_weak(current, p_value, std::memory_order_acq_rel)) {
                return p_value;
            }
        }
        return current;
    }

    // Increments unless the value is 0 (the owner is being destroyed) or the
    // increment would wrap to 0. Returns the new value, or 0 when refused.
    _ALWAYS_INLINE_ T conditional_increment() {
        T c = value.load(std::memory_order_acquire);
        while (true) {
            if (c == 0 || T(c + 1) == 0) {
                return 0;
            }
            if (value.compare_exchange_weak(c, T(c + 1), std::memory_order_acq_rel)) {
                return T(c + 1);
            }
        }
    }

    _ALWAYS_INLINE_ explicit SafeNumeric(T p_value = static_cast<T>(0)) : value(p_value) {}
};

class SafeFlag {
    std::atomic_bool flag;

public:
    _ALWAYS_INLINE_ bool is_set() const { return flag.load(std::memory_order_acquire); }
    _ALWAYS_INLINE_ void set() { flag.store(true, std::memory_order_release); }
    _ALWAYS_INLINE_ void clear() { flag.store(false, std::memory_order_release); }
    _ALWAYS_INLINE_ void set_to(bool p_value) { flag.store(p_value, std::memory_order_release); }

    _ALWAYS_INLINE_ explicit SafeFlag(bool p_value = false) : flag(p_value) {}
};

// Thread-safe 32-bit reference count. Taking a reference is refused once the
// count has reached 0, so a record on its way out cannot be revived.
class SafeRefCount {
    SafeNumeric<uint32_t> count;

public:
    // Returns true when the reference was taken.
    _ALWAYS_INLINE_ bool ref() { return count.conditional_increment() != 0; }
    // Returns the new count, or 0 when refused.
    _ALWAYS_INLINE_ uint32_t refval() { return count.conditional_increment(); }
    // Returns true when the last reference went.
    _ALWAYS_INLINE_ bool unref() { return count.decrement() == 0; }
    _ALWAYS_INLINE_ uint32_t unrefval() { return count.decrement(); }
    _ALWAYS_INLINE_ uint32_t get() const { return count.get(); }
    _ALWAYS_INLINE_ void init(uint32_t p_value = 1) { count.set(p_value); }
};

// The name used by the shared containers and custom callables.
using AtomicRefCount = SafeRefCount;
