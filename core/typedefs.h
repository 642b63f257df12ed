#pragma once

// Basic macros and helpers shared by the whole engine. Keep this header light:
// it is included (directly or not) by every translation unit.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#ifndef _ALWAYS_INLINE_
#define _ALWAYS_INLINE_ __attribute__((always_inline)) inline
#endif

// Debug builds (-O0) gain nothing from forced inlining and lose debuggability.
#ifndef _FORCE_INLINE_
#ifdef DISABLE_FORCED_INLINE
#define _FORCE_INLINE_ inline
#else
#define _FORCE_INLINE_ _ALWAYS_INLINE_
#endif
#endif

#ifndef _NO_INLINE_
#define _NO_INLINE_ __attribute__((noinline))
#endif

#ifndef likely
#define likely(m_x) __builtin_expect(!!(m_x), 1)
#define unlikely(m_x) __builtin_expect(!!(m_x), 0)
#endif

#ifndef FUNCTION_STR
#define FUNCTION_STR __FUNCTION__
#endif

// Stops the program at once; used by the fatal error macros.
#ifndef GENERATE_TRAP
#define GENERATE_TRAP() __builtin_trap()
#endif

#define _STR(m_x) #m_x
#define _MKSTR(m_x) _STR(m_x)

#ifndef ZY_UNUSED
#define ZY_UNUSED [[maybe_unused]]
#endif

template <typename T>
constexpr T MIN(const T &p_a, const T &p_b) {
    return p_a < p_b ? p_a : p_b;
}

template <typename T>
constexpr T MAX(const T &p_a, const T &p_b) {
    return p_a > p_b ? p_a : p_b;
}

template <typename T>
constexpr T CLAMP(const T &p_value, const T &p_min, const T &p_max) {
    return p_value < p_min ? p_min : (p_value > p_max ? p_max : p_value);
}

template <typename T>
_FORCE_INLINE_ void SWAP(T &p_a, T &p_b) {
    T tmp = std::move(p_a);
    p_a = std::move(p_b);
    p_b = std::move(tmp);
}

// Smallest power of two not below x (0 stays 0).
constexpr uint32_t next_power_of_2(uint32_t p_x) {
    if (p_x == 0) {
        return 0;
    }
    --p_x;
    p_x |= p_x >> 1;
    p_x |= p_x >> 2;
    p_x |= p_x >> 4;
    p_x |= p_x >> 8;
    p_x |= p_x >> 16;
    return ++p_x;
}

constexpr uint64_t next_power_of_2(uint64_t p_x) {
    if (p_x == 0) {
        return 0;
    }
    --p_x;
    p_x |= p_x >> 1;
    p_x |= p_x >> 2;
    p_x |= p_x >> 4;
    p_x |= p_x >> 8;
    p_x |= p_x >> 16;
    p_x |= p_x >> 32;
    return ++p_x;
}

// Largest power of two not above x (0 stays 0).
constexpr uint32_t previous_power_of_2(uint32_t p_x) {
    p_x |= p_x >> 1;
    p_x |= p_x >> 2;
    p_x |= p_x >> 4;
    p_x |= p_x >> 8;
    p_x |= p_x >> 16;
    return p_x - (p_x >> 1);
}

// Index of the highest set bit plus one, 0 for 0.
constexpr uint32_t nearest_shift(uint64_t p_number) {
    uint32_t shift = 0;
    while (p_number) {
        p_number >>= 1;
        shift++;
    }
    return shift;
}

// Shift for an exact power of two, or -1 when the value is not one.
constexpr int get_shift_from_power_of_2(uint64_t p_bits) {
    for (int i = 0; i < 64; i++) {
        if (p_bits == (uint64_t(1) << i)) {
            return i;
        }
    }
    return -1;
}

constexpr bool is_power_of_2(uint64_t p_x) {
    return p_x && !(p_x & (p_x - 1));
}

#define BSWAP16(m_x) __builtin_bswap16(m_x)
#define BSWAP32(m_x) __builtin_bswap32(m_x)
#define BSWAP64(m_x) __builtin_bswap64(m_x)

// Generic less-than comparator for the sorting and ordered containers.
template <typename T>
struct Comparator {
    _ALWAYS_INLINE_ bool operator()(const T &p_a, const T &p_b) const { return (p_a < p_b); }
};
