#pragma once

#include "core/error/error_macros.h"
#include "core/typedefs.h"

// Read-only view of a pointer and an element count; owns nothing.
template <typename T>
class Span {
    const T *_ptr = nullptr;
    uint64_t _len = 0;

public:
    constexpr Span() = default;
    constexpr Span(const T *p_ptr, uint64_t p_len) : _ptr(p_ptr), _len(p_len) {}
    template <size_t N>
    constexpr Span(const T (&p_array)[N]) : _ptr(p_array), _len(N) {}

    constexpr uint64_t size() const { return _len; }
    constexpr bool is_empty() const { return _len == 0; }
    constexpr const T *ptr() const { return _ptr; }

    // Reading past the end stops the program.
    _FORCE_INLINE_ const T &operator[](uint64_t p_idx) const {
        CRASH_COND(p_idx >= _len);
        return _ptr[p_idx];
    }

    constexpr const T *begin() const { return _ptr; }
    constexpr const T *end() const { return _ptr + _len; }

    // First index of p_val at or after p_from, or -1.
    int64_t find(const T &p_val, uint64_t p_from = 0) const {
        for (uint64_t i = p_from; i < _len; i++) {
            if (_ptr[i] == p_val) {
                return int64_t(i);
            }
        }
        return -1;
    }

    // Last index of p_val at or before p_from (negative counts from the end), or -1.
    int64_t rfind(const T &p_val, int64_t p_from = -1) const {
        if (p_from < 0) {
            p_from += int64_t(_len);
        }
        if (p_from >= int64_t(_len)) {
            p_from = int64_t(_len) - 1;
        }
        for (int64_t i = p_from; i >= 0; i--) {
            if (_ptr[i] == p_val) {
                return i;
            }
        }
        return -1;
    }

    uint64_t count(const T &p_val) const {
        uint64_t amount = 0;
        for (uint64_t i = 0; i < _len; i++) {
            if (_ptr[i] == p_val) {
                amount++;
            }
        }
        return amount;
    }
};
