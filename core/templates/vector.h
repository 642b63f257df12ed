#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/cowdata.h"
#include "core/templates/sort_array.h"

#include <initializer_list>

template <typename T>
class Vector;

// `vector.write[i]`: checked write access that makes the buffer unique first.
// It holds no state and is the first member of Vector, so its address is the Vector's.
template <typename T>
class VectorWriteProxy {
public:
    _FORCE_INLINE_ T &operator[](typename CowData<T>::Size p_index) {
        return ((Vector<T> *)(this))->_cowdata.get_m(p_index);
    }
};

// Copy-on-write array: copies share one reference-counted buffer until one of them writes.
template <typename T>
class Vector {
    friend class VectorWriteProxy<T>;

public:
    VectorWriteProxy<T> write;
    using Size = typename CowData<T>::Size;

private:
    CowData<T> _cowdata;

public:
    // Returns true on failure (the buffer could not grow).
    _FORCE_INLINE_ bool push_back(T p_elem) { return _cowdata.push_back(std::move(p_elem)) != OK; }
    _FORCE_INLINE_ bool append(T p_elem) { return push_back(std::move(p_elem)); }

    void fill(const T &p_elem) {
        T *p = ptrw();
        for (Size i = 0; i < size(); i++) {
            p[i] = p_elem;
        }
    }

    void remove_at(Size p_index) { _cowdata.remove_at(p_index); }
    // Removes the first element equal to p_val; true when one was found.
    bool erase(const T &p_val) {
        const Size idx = find(p_val);
        if (idx >= 0) {
            remove_at(idx);
            return true;
        }
        return false;
    }

    // Makes the buffer unique, then swaps elements from both ends inwards.
    void reverse() {
        T *p = ptrw();
        const Size s = size();
        for (Size i = 0; i < s / 2; i++) {
            SWAP(p[i], p[s - i - 1]);
        }
    }

    _FORCE_INLINE_ T *ptrw() { return _cowdata.ptrw(); }
    _FORCE_INLINE_ const T *ptr() const { return _cowdata.ptr(); }
    _FORCE_INLINE_ void clear() { _cowdata.clear(); }
    _FORCE_INLINE_ bool is_empty() const { return _cowdata.is_empty(); }

    _FORCE_INLINE_ const T &get(Size p_index) const { return _cowdata.get(p_index); }
    _FORCE_INLINE_ T &get_m(Size p_index) { return _cowdata.get_m(p_index); }
    _FORCE_INLINE_ void set(Size p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }
    _FORCE_INLINE_ Size size() const { return _cowdata.size(); }
    _FORCE_INLINE_ uint64_t capacity() const { return _cowdata.capacity(); }

    // New plain elements read as zero; other elements are default-constructed.
    _FORCE_INLINE_ Error resize(Size p_size) { return _cowdata.template resize<false>(p_size); }
    _FORCE_INLINE_ Error resize_initialized(Size p_size) { return _cowdata.template resize<true>(p_size); }
    _FORCE_INLINE_ Error reserve(Size p_size) { return _cowdata.reserve(p_size); }

    _FORCE_INLINE_ const T &operator[](Size p_index) const { return _cowdata.get(p_index); }

    _FORCE_INLINE_ Error insert(Size p_pos, T p_val) { return _cowdata.insert(p_pos, std::move(p_val)); }
    _FORCE_INLINE_ Size find(const T &p_val, Size p_from = 0) const { return _cowdata.find(p_val, p_from); }
    _FORCE_INLINE_ Size rfind(const T &p_val, Size p_from = -1) const { return _cowdata.rfind(p_val, p_from); }
    _FORCE_INLINE_ Size count(const T &p_val) const { return _cowdata.count(p_val); }
    _FORCE_INLINE_ bool has(const T &p_val) const { return find(p_val) != -1; }

    // Appends the other's elements in order. Taken by value: appending a vector
    // to itself appends its former contents once.
    void append_array(Vector<T> p_other) {
        const Size ds = p_other.size();
        if (ds == 0) {
            return;
        }
        const Size bs = size();
        if (resize(bs + ds) != OK) {
            return;
        }
        T *w = ptrw();
        const T *r = p_other.ptr();
        for (Size i = 0; i < ds; ++i) {
            w[bs + i] = r[i];
        }
    }

    template <typename Comparator, bool Validate = false, typename... Args>
    void sort_custom(Args &&...p_args) {
        const Size len = _cowdata.size();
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
        const Size s = size();
        Size begin = CLAMP(p_begin, -s, s);
        if (begin < 0) {
            begin += s;
        }
        Size end = CLAMP(p_end, -s, s);
        if (end < 0) {
            end += s;
        }
        ERR_FAIL_COND_V(begin > end, result);
        const Size result_size = end - begin;
        if (result_size == 0) {
            return result;
        }
        if (result.resize(result_size) != OK) {
            return Vector<T>();
        }
        T *w = result.ptrw();
        const T *r = ptr();
        for (Size i = 0; i < result_size; ++i) {
            w[i] = r[begin + i];
        }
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

    _FORCE_INLINE_ operator Span<T>() const { return _cowdata.span(); }
    _FORCE_INLINE_ Span<T> span() const { return _cowdata.span(); }

    // Writable iteration makes the buffer unique.
    _FORCE_INLINE_ T *begin() { return ptrw(); }
    _FORCE_INLINE_ T *end() { return ptrw() + size(); }
    _FORCE_INLINE_ const T *begin() const { return ptr(); }
    _FORCE_INLINE_ const T *end() const { return ptr() + size(); }

    _FORCE_INLINE_ Vector() {}
    _FORCE_INLINE_ Vector(std::initializer_list<T> p_init) : _cowdata(p_init) {}
    _FORCE_INLINE_ Vector(const Vector &p_from) : _cowdata(p_from._cowdata) {}
    _FORCE_INLINE_ Vector(Vector &&p_from) noexcept : _cowdata(std::move(p_from._cowdata)) {}

    _FORCE_INLINE_ void operator=(const Vector &p_from) { _cowdata = p_from._cowdata; }
    _FORCE_INLINE_ void operator=(Vector &&p_from) noexcept { _cowdata = std::move(p_from._cowdata); }

    _FORCE_INLINE_ ~Vector() {}
};
