/*
 * Stores elements contiguously in a buffer it alone owns, with count constructed elements at the
 * front of capacity allocated slots. reserve is the one place that grows the buffer, through
 * _reallocate, which reallocs trivially copyable types in place and move-constructs the others
 * into a fresh block; push_back, insert and resize all grow through it. Removal moves later
 * elements down or moves the last one in, then destroys the vacated tail slot, so slots past count
 * hold no live objects. Copies duplicate every element, moves hand the buffer over, and reset or
 * destruction frees it.
 */
#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/sort_array.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"

#include <initializer_list>
#include <new>
#include <type_traits>

// Growable array owned by one holder: no sharing, no copy-on-write.
// `tight` selects exact growth (the capacity is never larger than asked).
template <typename T, typename U = uint32_t, bool force_trivial = false, bool tight = false>
class LocalVector {
    // A function, not a constant, so that T may be incomplete where the vector is declared.
    static constexpr bool _is_trivial() { return force_trivial || std::is_trivially_copyable_v<T>; }

    // Elements in data[0, count) are constructed; slots from count up to capacity are raw memory.
    U count = 0;
    U capacity = 0;
    T *data = nullptr;

    // Plain types are zeroed with one memset instead of being constructed one by one, so their new
    // elements read as zero.
    static void _construct_default(T *p_dst, U p_count) {
        if constexpr (std::is_trivially_default_constructible_v<T> || force_trivial) {
            memset(static_cast<void *>(p_dst), 0, size_t(p_count) * sizeof(T));
        } else {
            for (U i = 0; i < p_count; i++) {
                new (static_cast<void *>(&p_dst[i])) T();
            }
        }
    }

    // Does nothing for trivially destructible types or when force_trivial is set.
    static void _destroy(T *p_ptr, U p_count) {
        if constexpr (!std::is_trivially_destructible_v<T> && !force_trivial) {
            for (U i = 0; i < p_count; i++) {
                p_ptr[i].~T();
            }
        }
    }

    // Moves the buffer to p_capacity elements; the result is null on failure.
    T *_reallocate(U p_capacity) {
        // Refuses a byte count that would overflow size_t; reserve then halts on the null result.
        if (size_t(p_capacity) > SIZE_MAX / sizeof(T)) {
            return nullptr;
        }
        const size_t bytes = size_t(p_capacity) * sizeof(T);
        // Trivially copyable elements may move as bytes, so realloc can grow the block in place
        // and keep the contents.
        if constexpr (_is_trivial()) {
            return static_cast<T *>(Memory::realloc_static(data, bytes));
        } else {
            // Other types need their move constructors run: each element is moved into the new
            // block and its old copy destroyed before the old block is freed.
            T *new_data = static_cast<T *>(Memory::alloc_static(bytes));
            if (new_data && data) {
                for (U i = 0; i < count; i++) {
                    new (static_cast<void *>(&new_data[i])) T(std::move(data[i]));
                    data[i].~T();
                }
                Memory::free_static(data);
            }
            return new_data;
        }
    }

public:
    _FORCE_INLINE_ T *ptr() { return data; }
    _FORCE_INLINE_ const T *ptr() const { return data; }
    _FORCE_INLINE_ U size() const { return count; }
    _FORCE_INLINE_ U get_capacity() const { return capacity; }
    _FORCE_INLINE_ bool is_empty() const { return count == 0; }

    // Grows the buffer to hold at least p_size elements; never shrinks.
    void reserve(U p_size) {
        if (p_size > capacity) {
            U new_capacity = p_size;
            if constexpr (!tight) {
                // Grows by half again, rounded up: capacity 4 asked for 5 becomes 4 + 5 / 2 = 6;
                // the result is at least the request and at least 2, so capacity 0 asked for 1
                // becomes 2. Tight vectors take exactly p_size.
                new_capacity = capacity + (capacity + 1) / 2;
                if (new_capacity < p_size) {
                    new_capacity = p_size;
                }
                if (new_capacity < 2) {
                    new_capacity = 2;
                }
            }
            data = _reallocate(new_capacity);
            // The program halts on a failed allocation, so callers never see a null buffer with a
            // nonzero capacity.
            CRASH_COND_MSG(!data, "Out of memory");
            capacity = new_capacity;
        } else if (p_size < count) {
            // Only warns: the buffer never shrinks, so this request changes nothing.
            WARN_VERBOSE("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
        }
    }

    // Takes the element by value, so pushing an element of this same vector copies it before
    // reserve can move the buffer.
    _FORCE_INLINE_ void push_back(T p_elem) {
        // A tight vector reallocates on every push past its capacity; the others grow by half each
        // time.
        if (unlikely(count == capacity)) {
            reserve(count + 1);
        }
        // Through void *: a char pointer would pick the engine's described-allocation new.
        new (static_cast<void *>(&data[count])) T(std::move(p_elem));
        count++;
    }

    // Removes one element; later elements move down.
    void remove_at(U p_index) {
        ERR_FAIL_INDEX(p_index, count);
        const U last = count - 1;
        // Removing index 1 from [a, b, c, d] moves c and d down to give [a, c, d], then destroys
        // the moved-from last slot.
        for (U to = p_index; to < last; to++) {
            data[to] = std::move(data[to + 1]);
        }
        _destroy(data + last, 1);
        count = last;
    }

    // Removes one element by moving the last one into its place.
    void remove_at_unordered(U p_index) {
        ERR_FAIL_INDEX(p_index, count);
        const U last = count - 1;
        // Removing index 1 from [a, b, c, d] gives [a, d, c]: order is lost but only one element
        // moves. Removing the last element skips the self-move.
        if (p_index != last) {
            data[p_index] = std::move(data[last]);
        }
        _destroy(data + last, 1);
        count = last;
    }

    // Removes the first element equal to p_val; true when one was found.
    bool erase(const T &p_val) {
        // find returns int64_t so that -1 can mark absence for any index type U.
        const int64_t at = find(p_val);
        if (at < 0) {
            return false;
        }
        remove_at(U(at));
        return true;
    }

    bool erase_unordered(const T &p_val) {
        const int64_t at = find(p_val);
        if (at < 0) {
            return false;
        }
        remove_at_unordered(U(at));
        return true;
    }

    void reverse() {
        if (count < 2) {
            return;
        }
        for (U lo = 0, hi = count - 1; lo < hi; lo++, hi--) {
            SWAP(data[lo], data[hi]);
        }
    }

    // Destroys the elements and keeps the buffer.
    _FORCE_INLINE_ void clear() { resize(0); }

    // Destroys the elements and frees the buffer.
    void reset() {
        // The elements are destroyed before their memory is freed below.
        clear();
        if (data) {
            Memory::free_static(data);
            data = nullptr;
            capacity = 0;
        }
    }

    // Shrinking destroys the dropped elements; growing zero-initialises plain
    // elements and default-constructs the others.
    void resize(U p_size) {
        if (p_size < count) {
            _destroy(data + p_size, count - p_size);
            count = p_size;
        } else if (p_size > count) {
            reserve(p_size);
            // Only the new slots from count up to p_size are constructed; existing elements are
            // untouched.
            _construct_default(data + count, p_size - count);
            count = p_size;
        }
    }

    _FORCE_INLINE_ const T &operator[](U p_index) const {
        // An out-of-range index halts the program instead of being reported and skipped.
        CRASH_BAD_INDEX(p_index, count);
        return data[p_index];
    }
    _FORCE_INLINE_ T &operator[](U p_index) {
        CRASH_BAD_INDEX(p_index, count);
        return data[p_index];
    }

    // Inserts before p_pos (p_pos equal to the size appends).
    void insert(U p_pos, T p_val) {
        // p_pos may equal count, which appends.
        ERR_FAIL_INDEX(p_pos, count + 1);
        if (p_pos == count) {
            push_back(std::move(p_val));
            return;
        }
        if (count == capacity) {
            reserve(count + 1);
        }
        // Slot count is raw memory, so the new last element is move-constructed from the old last
        // rather than assigned; the rest shift by assignment. Inserting x at 1 in [a, b, c] builds
        // slot 3 from c, moves b to slot 2, then writes x at 1, giving [a, x, b, c].
        new (static_cast<void *>(&data[count])) T(std::move(data[count - 1]));
        for (U i = count - 1; i > p_pos; i--) {
            data[i] = std::move(data[i - 1]);
        }
        data[p_pos] = std::move(p_val);
        count++;
    }

    // First index of an element equal to p_val at or after p_from, or -1.
    int64_t find(const T &p_val, int64_t p_from = 0) const {
        // A negative start is clamped to 0 rather than counted from the end.
        if (p_from < 0) {
            p_from = 0;
        }
        for (int64_t i = p_from; i < int64_t(count); i++) {
            if (data[i] == p_val) {
                return i;
            }
        }
        return -1;
    }

    bool has(const T &p_val) const { return find(p_val) != -1; }

    template <typename C, bool Validate = false>
    void sort_custom() {
        if (count < 2) {
            return;
        }
        // Sorts the buffer in place with SortArray; Validate is passed through to it.
        SortArray<T, C, Validate> sorter;
        sorter.sort(data, int64_t(count));
    }

    void sort() { sort_custom<::Comparator<T>>(); }

    operator Vector<T>() const {
        Vector<T> ret;
        // If the resize fails, the empty Vector is returned.
        if (count && ret.resize(typename Vector<T>::Size(count)) == OK) {
            T *w = ret.ptrw();
            for (U i = 0; i < count; i++) {
                w[i] = data[i];
            }
        }
        return ret;
    }

    // The span views this buffer without owning it, so any call that reallocates or shrinks the
    // vector leaves it pointing at stale memory.
    _FORCE_INLINE_ operator Span<T>() const { return Span<T>(data, count); }
    _FORCE_INLINE_ Span<T> span() const { return Span<T>(data, count); }

    _FORCE_INLINE_ T *begin() { return data; }
    _FORCE_INLINE_ T *end() { return data + count; }
    _FORCE_INLINE_ const T *begin() const { return data; }
    _FORCE_INLINE_ const T *end() const { return data + count; }

    LocalVector() = default;
    LocalVector(std::initializer_list<T> p_init) {
        // Reserving the list's size first means one allocation, of at least 2 slots, before the
        // pushes.
        reserve(U(p_init.size()));
        for (const T &element : p_init) {
            push_back(element);
        }
    }
    LocalVector(const LocalVector &p_from) {
        // The copy gets its own buffer sized from p_from's count, not its capacity.
        reserve(p_from.size());
        for (U i = 0; i < p_from.count; i++) {
            push_back(p_from.data[i]);
        }
    }
    // Takes over the buffer and leaves p_from empty with no buffer, so only one destructor frees
    // it.
    LocalVector(LocalVector &&p_from) noexcept : count(p_from.count), capacity(p_from.capacity), data(p_from.data) {
        p_from.count = 0;
        p_from.capacity = 0;
        p_from.data = nullptr;
    }

    LocalVector &operator=(const LocalVector &p_from) {
        if (this == &p_from) {
            return *this;
        }
        // clear keeps this buffer, so reserve reallocates only if p_from holds more than it can.
        clear();
        reserve(p_from.size());
        for (U i = 0; i < p_from.count; i++) {
            push_back(p_from.data[i]);
        }
        return *this;
    }
    LocalVector &operator=(LocalVector &&p_from) noexcept {
        if (this == &p_from) {
            return *this;
        }
        // This vector's elements and buffer are freed first, since the taken buffer replaces them.
        reset();
        count = p_from.count;
        capacity = p_from.capacity;
        data = p_from.data;
        p_from.count = 0;
        p_from.capacity = 0;
        p_from.data = nullptr;
        return *this;
    }

    // reset destroys the elements, then frees the buffer.
    ~LocalVector() { reset(); }
};

// Exact growth form.
template <typename T, typename U = uint32_t, bool force_trivial = false>
using TightLocalVector = LocalVector<T, U, force_trivial, true>;
