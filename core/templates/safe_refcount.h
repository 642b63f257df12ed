#pragma once

#include "core/typedefs.h"

#include <atomic>
#include <type_traits>

// Atomic integer with the few operations the engine needs. Every operation
// orders as acquire/release: these numbers serve as flags, indices and
// high-water marks that publish the data they count. Reference counts, which
// need less, use SafeRefCountT below.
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

// Reference count of a shared record. Taking a reference is refused once the
// count has reached 0, so a record on its way out cannot be revived.
//
// Memory orders: a new reference is taken through a holder that already sees
// the record, so the increment only needs to be atomic (relaxed). Each release
// publishes the holder's writes (release); the one that reaches 0 fences with
// acquire before the record is destroyed, so the destruction sees every other
// holder's writes. On x86 both compile to the same locked instructions; the
// weaker orders matter on ARM.
template <typename T>
class SafeRefCountT {
    std::atomic<T> count;

    static_assert(std::atomic<T>::is_always_lock_free);

public:
    // Returns the new count, or 0 when refused (the count was 0 or would wrap).
    _ALWAYS_INLINE_ T refval() {
        T current = count.load(std::memory_order_relaxed);
        while (true) {
            if (current == 0 || T(current + 1) == 0) {
                return 0;
            }
            if (count.compare_exchange_weak(current, T(current + 1), std::memory_order_relaxed,
                                            std::memory_order_relaxed)) {
                return T(current + 1);
            }
        }
    }
    // Returns true when the reference was taken.
    _ALWAYS_INLINE_ bool ref() { return refval() != 0; }

    // Returns the new count; 0 means the caller released the last reference.
    _ALWAYS_INLINE_ T unrefval() {
        const T remaining = T(count.fetch_sub(1, std::memory_order_release) - 1);
        if (remaining == 0) {
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return remaining;
    }
    // Returns true when the last reference went.
    _ALWAYS_INLINE_ bool unref() { return unrefval() == 0; }

    // Acquire, so that a holder that finds itself the only one (count 1) sees
    // the writes of every holder that has already let go.
    _ALWAYS_INLINE_ T get() const { return count.load(std::memory_order_acquire); }
    _ALWAYS_INLINE_ void init(T p_value = 1) { count.store(p_value, std::memory_order_relaxed); }

    _ALWAYS_INLINE_ explicit SafeRefCountT(T p_value = 0) : count(p_value) {}
};

using SafeRefCount = SafeRefCountT<uint32_t>;

// The name used by the shared containers and custom callables.
using AtomicRefCount = SafeRefCount;
