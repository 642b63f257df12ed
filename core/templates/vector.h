#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/cowdata.h"
#include "core/templates/sort_array.h"

#include <initializer_list>

// Copy-on-write array: copies share one reference-counted buffer until one of them writes.
template <typename T>
class Vector {
public:
    using Size = typename CowData<T>::Size;

    // `vector.write[i]`: checked write access that makes the buffer unique first.
    // The accessor owns the vector's storage, so it needs no way back to the vector.
    class WriteAccess {
        friend class Vector;

        CowData<T> _cowdata;

        WriteAccess() = default;

    public:
        WriteAccess(const WriteAccess &) = delete;
        WriteAccess &operator=(const WriteAccess &) = delete;

        _FORCE_INLINE_ T &operator[](Size p_index) { return _cowdata.get_m(p_index); }
    };

    WriteAccess write;

private:
    _FORCE_INLINE_ CowData<T> &_storage() { return write._cowdata; }
    _FORCE_INLINE_ const CowData<T> &_storage() const { return write._cowdata; }

    static void _copy_into(T *p_dst, const T *p_src, Size p_count) {
        for (const T *src_end = p_src + p_count; p_src != src_end; p_src++, p_dst++) {
            *p_dst = *p_src;
        }
    }

    // A slice bound: clamped to -size..size, a negative one counted from the end.
    Size _slice_index(Size p_index) const {
        const Size s = size();
        const Size clamped = CLAMP(p_index, -s, s);
        return clamped < 0 ? clamped + s : clamped;
    }

public:
    // Returns true on failure (the buffer could not grow).
    _FORCE_INLINE_ bool push_back(T p_elem) { return _storage().push_back(std::move(p_elem)) != OK; }
    _FORCE_INLINE_ bool append(T p_elem) { return push_back(std::move(p_elem)); }

    void fill(const T &p_elem) {
        for (T &element : *this) {
            element = p_elem;
        }
    }

    void remove_at(Size p_index) { _storage().remove_at(p_index); }
    // Removes the first element equal to p_val; true when one was found.
    bool erase(const T &p_val) {
        const Size at = find(p_val);
        if (at < 0) {
            return false;
        }
        remove_at(at);
        return true;
    }

    // Makes the buffer unique, then swaps elements from both ends inwards.
    void reverse() {
        T *elements = ptrw();
        for (Size lo = 0, hi = size() - 1; lo < hi; lo++, hi--) {
            SWAP(elements[lo], elements[hi]);
        }
    }

    _FORCE_INLINE_ T *ptrw() { return _storage().ptrw(); }
    _FORCE_INLINE_ const T *ptr() const { return _storage().ptr(); }
    _FORCE_INLINE_ void clear() { _storage().clear(); }
    _FORCE_INLINE_ bool is_empty() const { return _storage().is_empty(); }

    _FORCE_INLINE_ const T &get(Size p_index) const { return _storage().get(p_index); }
    _FORCE_INLINE_ T &get_m(Size p_index) { return _storage().get_m(p_index); }
    _FORCE_INLINE_ void set(Size p_index, const T &p_elem) { _storage().set(p_index, p_elem); }
    _FORCE_INLINE_ Size size() const { return _storage().size(); }
    _FORCE_INLINE_ uint64_t capacity() const { return _storage().capacity(); }

    // New plain elements read as zero; other elements are default-constructed.
    _FORCE_INLINE_ Error resize(Size p_size) { return _storage().resize(p_size); }
    // Every resize initialises; this name states it where the caller relies on it.
    _FORCE_INLINE_ Error resize_initialized(Size p_size) { return _storage().resize(p_size); }
    _FORCE_INLINE_ Error reserve(Size p_size) { return _storage().reserve(p_size); }

    _FORCE_INLINE_ const T &operator[](Size p_index) const { return _storage().get(p_index); }

    _FORCE_INLINE_ Error insert(Size p_pos, T p_val) { return _storage().insert(p_pos, std::move(p_val)); }
    _FORCE_INLINE_ Size find(const T &p_val, Size p_from = 0) const { return _storage().find(p_val, p_from); }
    _FORCE_INLINE_ Size rfind(const T &p_val, Size p_from = -1) const { return _storage().rfind(p_val, p_from); }
    _FORCE_INLINE_ Size count(const T &p_val) const { return _storage().count(p_val); }
    _FORCE_INLINE_ bool has(const T &p_val) const { return find(p_val) != -1; }

    // Appends the other's elements in order. Taken by value: appending a vector
    // to itself appends its former contents once.
    void append_array(Vector<T> p_other) {
        const Size old_size = size();
        const Size added = p_other.size();
        if (added == 0 || resize(old_size + added) != OK) {
            return;
        }
        _copy_into(ptrw() + old_size, p_other.ptr(), added);
    }

    template <typename Comparator, bool Validate = false, typename... Args>
    void sort_custom(Args &&...p_args) {
        const Size len = _storage().size();
        if (len < 2) {
            return;
        }
        SortArray<T, Comparator, Validate> sorter{Comparator{std::forward<Args>(p_args)...}};
        sorter.sort(ptrw(), len);
    }

    // Ascending by the element's <; makes the buffer unique first.
    void sort() { sort_custom<::Comparator<T>>(); }

    // With p_before: the first index whose element is not less than p_value;
    // otherwise the first index whose element is greater. The vector must be
    // sorted by the same comparator.
    template <typename Comparator, typename... Args>
    Size bsearch_custom(const T &p_value, bool p_before, Args &&...p_args) const {
        Comparator compare{std::forward<Args>(p_args)...};
        const T *p = ptr();
        uint64_t lo = 0;
        uint64_t hi = uint64_t(size());
        while (lo < hi) {
            const uint64_t mid = lo + (hi - lo) / 2;
            if (p_before ? compare(p[mid], p_value) : !compare(p_value, p[mid])) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return Size(lo);
    }

    Size bsearch(const T &p_value, bool p_before) const { return bsearch_custom<::Comparator<T>>(p_value, p_before); }

    Vector<T> duplicate() const { return *this; }

    // Elements [begin, end); both are clamped to -size..size and negative ones
    // count from the end.
    Vector<T> slice(Size p_begin, Size p_end = CowData<T>::MAX_INT) const {
        Vector<T> result;
        const Size begin = _slice_index(p_begin);
        const Size end = _slice_index(p_end);
        ERR_FAIL_COND_V(begin > end, result);
        if (begin == end || result.resize(end - begin) != OK) {
            return Vector<T>();
        }
        _copy_into(result.ptrw(), ptr() + begin, end - begin);
        return result;
    }

    bool operator==(const Vector<T> &p_other) const {
        const Size s = size();
        if (s != p_other.size()) {
            return false;
        }
        const T *a = ptr();
        const T *b = p_other.ptr();
        if (a == b) {
            return true;
        }
        for (Size i = 0; i < s; i++) {
            if (!(a[i] == b[i])) {
                return false;
            }
        }
        return true;
    }
    bool operator!=(const Vector<T> &p_other) const { return !(*this == p_other); }

    _FORCE_INLINE_ operator Span<T>() const { return _storage().span(); }
    _FORCE_INLINE_ Span<T> span() const { return _storage().span(); }

    // Writable iteration makes the buffer unique.
    _FORCE_INLINE_ T *begin() { return ptrw(); }
    _FORCE_INLINE_ T *end() { return ptrw() + size(); }
    _FORCE_INLINE_ const T *begin() const { return ptr(); }
    _FORCE_INLINE_ const T *end() const { return ptr() + size(); }

    _FORCE_INLINE_ Vector() {}
    _FORCE_INLINE_ Vector(std::initializer_list<T> p_init) { _storage() = CowData<T>(p_init); }
    _FORCE_INLINE_ Vector(const Vector &p_from) { _storage() = p_from._storage(); }
    _FORCE_INLINE_ Vector(Vector &&p_from) noexcept { _storage() = std::move(p_from._storage()); }

    _FORCE_INLINE_ void operator=(const Vector &p_from) { _storage() = p_from._storage(); }
    _FORCE_INLINE_ void operator=(Vector &&p_from) noexcept { _storage() = std::move(p_from._storage()); }

    _FORCE_INLINE_ ~Vector() {}
};
