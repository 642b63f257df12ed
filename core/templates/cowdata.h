#pragma once

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/span.h"

#include <initializer_list>
#include <new>
#include <type_traits>

template <typename T>
class Vector;
class String;
template <typename T>
class CharStringT;

// Copy-on-write array: the storage of String, CharStringT and Vector.
//
// One allocation holds a 32-byte header and the elements; `_ptr` points at the
// first element, null for an empty array. The header is the atomic reference
// count, the capacity and the element count. Copies share the block through a
// conditional increment that refuses a count of 0 (a block being released);
// the first write to a shared block copies it.
template <typename T>
class CowData {
    template <typename TV>
    friend class Vector;
    friend class String;
    template <typename TC>
    friend class CharStringT;

public:
    using Size = int64_t;
    using USize = uint64_t;
    static constexpr USize MAX_INT = INT64_MAX;

private:
    static constexpr size_t REF_COUNT_OFFSET = 0;
    static constexpr size_t CAPACITY_OFFSET = REF_COUNT_OFFSET + sizeof(SafeRefCountT<USize>);
    static constexpr size_t SIZE_OFFSET = CAPACITY_OFFSET + sizeof(USize);
    // 32 bytes keep the elements at the allocator's 16-byte alignment.
    static constexpr size_t DATA_OFFSET = 32;

    static_assert(SIZE_OFFSET + sizeof(USize) <= DATA_OFFSET);

    // Plain types are moved with memcpy/realloc; everything else element by element.
    // (A function, not a constant, so that T may still be incomplete where a
    // Vector<T> member is declared.)
    static constexpr bool _is_trivial() { return std::is_trivially_copyable_v<T>; }

    mutable T *_ptr = nullptr;

    _FORCE_INLINE_ static uint8_t *_block_of(T *p_ptr) { return reinterpret_cast<uint8_t *>(p_ptr) - DATA_OFFSET; }
    _FORCE_INLINE_ static SafeRefCountT<USize> *_refcount_of(T *p_ptr) {
        return reinterpret_cast<SafeRefCountT<USize> *>(_block_of(p_ptr) + REF_COUNT_OFFSET);
    }
    _FORCE_INLINE_ static USize *_capacity_of(T *p_ptr) {
        return reinterpret_cast<USize *>(_block_of(p_ptr) + CAPACITY_OFFSET);
    }
    _FORCE_INLINE_ static USize *_size_of(T *p_ptr) {
        return reinterpret_cast<USize *>(_block_of(p_ptr) + SIZE_OFFSET);
    }

    _FORCE_INLINE_ SafeRefCountT<USize> *_get_refcount() const { return _refcount_of(_ptr); }
    _FORCE_INLINE_ USize *_get_size() const { return _size_of(_ptr); }
    _FORCE_INLINE_ USize *_get_capacity() const { return _capacity_of(_ptr); }

    _FORCE_INLINE_ bool _is_shared() const { return _ptr && _get_refcount()->get() > 1; }

    // Growth: one and a half times the capacity (half rounded up), at least the
    // request and at least 2.
    _FORCE_INLINE_ static USize _grown_capacity(USize p_capacity, USize p_needed) {
        USize capacity = p_capacity + (p_capacity + 1) / 2;
        if (capacity < p_needed) {
            capacity = p_needed;
        }
        return capacity < 2 ? 2 : capacity;
    }

    // The capacity a buffer of p_capacity should have to hold p_size elements:
    // grown when too small, cut back to 1.5 times the size below a quarter full.
    _FORCE_INLINE_ static USize _fitting_capacity(USize p_capacity, USize p_size) {
        if (p_size > p_capacity) {
            return _grown_capacity(p_capacity, p_size);
        }
        if (p_size < p_capacity / 4) {
            return _grown_capacity(p_size, p_size);
        }
        return p_capacity;
    }

    _FORCE_INLINE_ static bool _byte_size(USize p_capacity, size_t &r_bytes) {
        if (p_capacity > (SIZE_MAX - DATA_OFFSET) / sizeof(T)) {
            return false;
        }
        r_bytes = DATA_OFFSET + size_t(p_capacity) * sizeof(T);
        return true;
    }

    // A new unshared block (count 1, size 0), or null after a report.
    static T *_alloc_block(USize p_capacity) {
        static_assert(alignof(T) <= 16, "CowData elements may need at most 16-byte alignment.");
        size_t bytes = 0;
        uint8_t *mem_new = nullptr;
        if (_byte_size(p_capacity, bytes)) {
            mem_new = static_cast<uint8_t *>(Memory::alloc_static(bytes, false));
        }
        ERR_FAIL_NULL_V(mem_new, nullptr);
        new (mem_new + REF_COUNT_OFFSET) SafeRefCountT<USize>(1);
        *reinterpret_cast<USize *>(mem_new + CAPACITY_OFFSET) = p_capacity;
        *reinterpret_cast<USize *>(mem_new + SIZE_OFFSET) = 0;
        return reinterpret_cast<T *>(mem_new + DATA_OFFSET);
    }

    static void _free_block(T *p_ptr) { Memory::free_static(_block_of(p_ptr), false); }

    static void _construct_default(T *p_dst, USize p_count) {
        if constexpr (std::is_trivially_default_constructible_v<T>) {
            // New plain elements read as zero.
            memset(static_cast<void *>(p_dst), 0, size_t(p_count) * sizeof(T));
        } else {
            for (USize i = 0; i < p_count; i++) {
                new (static_cast<void *>(p_dst + i)) T();
            }
        }
    }

    static void _construct_copies(T *p_dst, const T *p_src, USize p_count) {
        if constexpr (_is_trivial()) {
            if (p_count) {
                memcpy(static_cast<void *>(p_dst), p_src, size_t(p_count) * sizeof(T));
            }
        } else {
            for (USize i = 0; i < p_count; i++) {
                new (static_cast<void *>(p_dst + i)) T(p_src[i]);
            }
        }
    }

    static void _destroy(T *p_ptr, USize p_count) {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (USize i = 0; i < p_count; i++) {
                p_ptr[i].~T();
            }
        }
    }

    // Moves p_count elements to uninitialised memory and ends the sources.
    static void _relocate(T *p_dst, T *p_src, USize p_count) {
        if constexpr (_is_trivial()) {
            if (p_count) {
                memmove(static_cast<void *>(p_dst), p_src, size_t(p_count) * sizeof(T));
            }
        } else if (p_dst < p_src) {
            for (USize i = 0; i < p_count; i++) {
                new (static_cast<void *>(p_dst + i)) T(std::move(p_src[i]));
                p_src[i].~T();
            }
        } else {
            for (USize i = p_count; i > 0; i--) {
                new (static_cast<void *>(p_dst + i - 1)) T(std::move(p_src[i - 1]));
                p_src[i - 1].~T();
            }
        }
    }

    // Changes the capacity of the unshared, non-null block. Elements keep their
    // values; on failure the block is unchanged and an error is returned.
    Error _realloc_unshared(USize p_capacity) {
        size_t bytes = 0;
        if constexpr (_is_trivial()) {
            uint8_t *mem_new = nullptr;
            if (_byte_size(p_capacity, bytes)) {
                mem_new = static_cast<uint8_t *>(Memory::realloc_static(_block_of(_ptr), bytes, false));
            }
            ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);
            _ptr = reinterpret_cast<T *>(mem_new + DATA_OFFSET);
            *_get_capacity() = p_capacity;
        } else {
            T *new_ptr = _alloc_block(p_capacity);
            if (!new_ptr) {
                return ERR_OUT_OF_MEMORY;
            }
            const USize size = *_get_size();
            _relocate(new_ptr, _ptr, size);
            *_size_of(new_ptr) = size;
            _free_block(_ptr);
            _ptr = new_ptr;
        }
        return OK;
    }

    // Replaces a shared (or null) buffer by an unshared one of p_capacity that
    // holds copies of the first p_keep elements; the elements at and after
    // p_skip_at (when below p_keep) move one place up, leaving a gap there, or,
    // with p_drop_at, the element at that index is left out.
    Error _unshare(USize p_capacity, USize p_keep, Size p_gap_at = -1, Size p_drop_at = -1) {
        T *new_ptr = _alloc_block(p_capacity);
        if (!new_ptr) {
            return ERR_OUT_OF_MEMORY;
        }
        if (_ptr) {
            if (p_gap_at >= 0) {
                _construct_copies(new_ptr, _ptr, USize(p_gap_at));
                _construct_copies(new_ptr + p_gap_at + 1, _ptr + p_gap_at, p_keep - USize(p_gap_at));
            } else if (p_drop_at >= 0) {
                _construct_copies(new_ptr, _ptr, USize(p_drop_at));
                _construct_copies(new_ptr + p_drop_at, _ptr + p_drop_at + 1, p_keep - USize(p_drop_at) - 1);
            } else {
                _construct_copies(new_ptr, _ptr, p_keep);
            }
        }
        _unref();
        _ptr = new_ptr;
        return OK;
    }

    // Makes the buffer unique: a shared one is copied into a fresh block of the
    // same capacity and one reference to the old block is dropped.
    Error _copy_on_write() {
        if (!_is_shared()) {
            return OK;
        }
        const USize size = *_get_size();
        const Error err = _unshare(*_get_capacity(), size);
        if (err == OK) {
            *_get_size() = size;
        }
        return err;
    }

    // Allocates an exact, unshared block for an empty value.
    Error _alloc_exact(USize p_capacity) {
        _unref();
        if (p_capacity == 0) {
            return OK;
        }
        _ptr = _alloc_block(p_capacity);
        return _ptr ? OK : ERR_OUT_OF_MEMORY;
    }

    void _unref() {
        if (!_ptr) {
            return;
        }
        T *prev_ptr = _ptr;
        _ptr = nullptr;
        // A sole holder needs no locked decrement: a new reference can only be
        // taken through a holder, and this is the only one.
        SafeRefCountT<USize> *refcount = _refcount_of(prev_ptr);
        if (refcount->get() != 1 && !refcount->unref()) {
            return; // Still used elsewhere.
        }
        _destroy(prev_ptr, *_size_of(prev_ptr));
        _free_block(prev_ptr);
    }

    void _ref(const CowData &p_from) {
        if (_ptr == p_from._ptr) {
            return;
        }
        // Take the new reference before dropping the old one: p_from may live
        // inside the buffer being released.
        T *new_ptr = nullptr;
        if (p_from._ptr && p_from._get_refcount()->ref()) {
            new_ptr = p_from._ptr;
        }
        _unref();
        _ptr = new_ptr;
    }

public:
    void operator=(const CowData &p_from) { _ref(p_from); }
    void operator=(CowData &&p_from) noexcept {
        if (_ptr == p_from._ptr) {
            return;
        }
        T *new_ptr = p_from._ptr;
        p_from._ptr = nullptr;
        _unref();
        _ptr = new_ptr;
    }

    // Write access: makes the buffer unique first, which must not fail.
    _FORCE_INLINE_ T *ptrw() {
        CRASH_COND(_copy_on_write());
        return _ptr;
    }
    _FORCE_INLINE_ const T *ptr() const { return _ptr; }

    _FORCE_INLINE_ Size size() const { return _ptr ? Size(*_get_size()) : 0; }
    _FORCE_INLINE_ USize capacity() const { return _ptr ? *_get_capacity() : 0; }
    _FORCE_INLINE_ bool is_empty() const { return _ptr == nullptr || *_get_size() == 0; }
    _FORCE_INLINE_ void clear() { _unref(); }

    _FORCE_INLINE_ void set(Size p_index, const T &p_elem) {
        ERR_FAIL_INDEX(p_index, size());
        ptrw()[p_index] = p_elem;
    }

    _FORCE_INLINE_ T &get_m(Size p_index) {
        CRASH_BAD_INDEX(p_index, size());
        return ptrw()[p_index];
    }

    _FORCE_INLINE_ const T &get(Size p_index) const {
        CRASH_BAD_INDEX(p_index, size());
        return _ptr[p_index];
    }

    // Sets the element count. Kept elements stay; new ones are zero for plain
    // types and default-constructed otherwise; 0 drops the buffer.
    Error resize(Size p_size) {
        ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
        const USize current = USize(size());
        const USize target = USize(p_size);
        if (target == current) {
            return OK;
        }
        if (target == 0) {
            _unref();
            return OK;
        }
        const USize capacity = this->capacity();
        // Growing never gives back reserved room; only a shrink may cut the buffer.
        const USize new_capacity = target > current ? (target > capacity ? _grown_capacity(capacity, target) : capacity)
                                                    : _fitting_capacity(capacity, target);

        if (!_ptr || _is_shared()) {
            const Error err = _unshare(new_capacity, MIN(current, target));
            if (err != OK) {
                return err;
            }
            if (target > current) {
                _construct_default(_ptr + current, target - current);
            }
            *_get_size() = target;
            return OK;
        }

        if (target > current) {
            if (new_capacity != capacity) {
                const Error err = _realloc_unshared(new_capacity);
                if (err != OK) {
                    return err;
                }
            }
            _construct_default(_ptr + current, target - current);
        } else {
            _destroy(_ptr + target, current - target);
            *_get_size() = target;
            if (new_capacity != capacity) {
                // Shrinking is optional: a failed reallocation keeps the larger block.
                _realloc_unshared(new_capacity);
            }
        }
        *_get_size() = target;
        return OK;
    }

    // Makes room for at least p_min_capacity elements without changing the size.
    Error reserve(Size p_min_capacity) {
        ERR_FAIL_COND_V(p_min_capacity < 0, ERR_INVALID_PARAMETER);
        if (p_min_capacity < size()) {
            WARN_VERBOSE("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
            return OK;
        }
        const USize capacity = this->capacity();
        if (USize(p_min_capacity) <= capacity) {
            return OK;
        }
        const USize new_capacity = _grown_capacity(capacity, USize(p_min_capacity));
        if (!_ptr || _is_shared()) {
            const USize current = USize(size());
            const Error err = _unshare(new_capacity, current);
            if (err == OK) {
                *_get_size() = current;
            }
            return err;
        }
        return _realloc_unshared(new_capacity);
    }

    // Inserts before p_pos (p_pos equal to the size appends).
    Error insert(Size p_pos, T p_val) {
        ERR_FAIL_INDEX_V(p_pos, size() + 1, ERR_INVALID_PARAMETER);
        const Size current = size();

        if (!_ptr || _is_shared()) {
            // Copy straight into a block of exact capacity with a gap at p_pos.
            const USize new_capacity = _ptr ? USize(current) + 1 : _grown_capacity(0, 1);
            const Error err = _unshare(new_capacity, USize(current), p_pos);
            if (err != OK) {
                return err;
            }
        } else {
            const USize capacity = *_get_capacity();
            if (USize(current) + 1 > capacity) {
                const Error err = _realloc_unshared(_grown_capacity(capacity, USize(current) + 1));
                if (err != OK) {
                    return err;
                }
            }
            _relocate(_ptr + p_pos + 1, _ptr + p_pos, USize(current - p_pos));
        }
        new (static_cast<void *>(_ptr + p_pos)) T(std::move(p_val));
        *_get_size() = USize(current) + 1;
        return OK;
    }

    // Appends. The common case, an unshared buffer with room left, stays inline.
    _FORCE_INLINE_ Error push_back(T p_val) {
        T *ptr = _ptr;
        if (likely(ptr != nullptr)) {
            USize *size = _size_of(ptr);
            const USize current = *size;
            if (likely(current < *_capacity_of(ptr) && _refcount_of(ptr)->get() == 1)) {
                new (static_cast<void *>(ptr + current)) T(std::move(p_val));
                *size = current + 1;
                return OK;
            }
        }
        return insert(size(), std::move(p_val));
    }

    // Removes one element; later elements move down.
    void remove_at(Size p_index) {
        ERR_FAIL_INDEX(p_index, size());
        const Size current = size();
        const USize target = USize(current) - 1;
        if (target == 0) {
            _unref();
            return;
        }
        if (_is_shared()) {
            // Copy without the element.
            const Error err = _unshare(_fitting_capacity(*_get_capacity(), target), USize(current), -1, p_index);
            if (err != OK) {
                return;
            }
            *_get_size() = target;
            return;
        }
        _destroy(_ptr + p_index, 1);
        _relocate(_ptr + p_index, _ptr + p_index + 1, USize(current - p_index - 1));
        *_get_size() = target;
        const USize capacity = *_get_capacity();
        const USize new_capacity = _fitting_capacity(capacity, target);
        if (new_capacity != capacity) {
            _realloc_unshared(new_capacity); // Optional, as in resize.
        }
    }

    Size find(const T &p_val, Size p_from = 0) const {
        const Size s = size();
        if (p_from < 0) {
            return -1;
        }
        for (Size i = p_from; i < s; i++) {
            if (_ptr[i] == p_val) {
                return i;
            }
        }
        return -1;
    }

    // Searches backwards from p_from; a negative p_from counts from the end.
    Size rfind(const T &p_val, Size p_from = -1) const {
        const Size s = size();
        if (p_from < 0) {
            p_from = s + p_from;
        }
        if (p_from < 0 || p_from >= s) {
            p_from = s - 1;
        }
        for (Size i = p_from; i >= 0; i--) {
            if (_ptr[i] == p_val) {
                return i;
            }
        }
        return -1;
    }

    Size count(const T &p_val) const {
        Size amount = 0;
        for (Size i = 0; i < size(); i++) {
            if (_ptr[i] == p_val) {
                amount++;
            }
        }
        return amount;
    }

    _FORCE_INLINE_ operator Span<T>() const { return Span<T>(ptr(), uint64_t(size())); }
    _FORCE_INLINE_ Span<T> span() const { return operator Span<T>(); }

    _FORCE_INLINE_ CowData() {}
    _FORCE_INLINE_ ~CowData() { _unref(); }
    _FORCE_INLINE_ CowData(const CowData &p_from) { _ref(p_from); }
    _FORCE_INLINE_ CowData(CowData &&p_from) noexcept {
        _ptr = p_from._ptr;
        p_from._ptr = nullptr;
    }
    CowData(std::initializer_list<T> p_init) {
        CRASH_COND(_alloc_exact(p_init.size()));
        if (_ptr) {
            _construct_copies(_ptr, p_init.begin(), p_init.size());
            *_get_size() = p_init.size();
        }
    }
};
