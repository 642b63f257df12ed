#pragma once

#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

// Read-only view of contiguous elements: a pointer and a count, owning nothing. Lets
// callers pass one element, a LocalVector, a Vector or a raw array without copying.
template <typename T>
class VectorView {
    const T *_ptr = nullptr;
    uint32_t _size = 0;

public:
    VectorView() = default;
    VectorView(const T &p_element) : _ptr(&p_element), _size(1) {}
    VectorView(const T *p_ptr, uint32_t p_size) : _ptr(p_ptr), _size(p_size) {}
    VectorView(const Vector<T> &p_vector) : _ptr(p_vector.ptr()), _size(uint32_t(p_vector.size())) {}
    template <typename U, bool force_trivial, bool tight>
    VectorView(const LocalVector<T, U, force_trivial, tight> &p_vector)
        : _ptr(p_vector.ptr()), _size(uint32_t(p_vector.size())) {}

    _FORCE_INLINE_ const T &operator[](uint32_t p_index) const {
        CRASH_BAD_INDEX(p_index, _size);
        return _ptr[p_index];
    }
    _FORCE_INLINE_ const T *ptr() const { return _ptr; }
    _FORCE_INLINE_ uint32_t size() const { return _size; }
    _FORCE_INLINE_ bool is_empty() const { return _size == 0; }
    const T *begin() const { return _ptr; }
    const T *end() const { return _ptr + _size; }
};
