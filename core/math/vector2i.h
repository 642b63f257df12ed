/*
 * Declares Vector2i, a two-component int32_t vector. Its component arithmetic goes through the
 * Math wrapping helpers. Lengths are widened to 64-bit and double so that squaring cannot
 * overflow, and comparisons and hashing work on the raw integers.
 */
#pragma once

#include "core/math/math_funcs.h"
#include "core/templates/hashfuncs.h"

#include <cstdint>

class String;
struct Vector2;

struct [[nodiscard]] Vector2i {
    static constexpr int AXIS_COUNT = 2;

    enum Axis {
        AXIS_X,
        AXIS_Y,
    };

    // x/y, width/height and coord[] share the same storage.
    union {
        struct {
            int32_t x;
            int32_t y;
        };
        struct {
            int32_t width;
            int32_t height;
        };
        int32_t coord[2];
    };

    static const Vector2i LEFT;
    static const Vector2i RIGHT;
    static const Vector2i UP;
    static const Vector2i DOWN;

    constexpr Vector2i() : x(0), y(0) {}
    constexpr Vector2i(int32_t p_x, int32_t p_y) : x(p_x), y(p_y) {}

    // No range check is done; only 0 and 1 are valid axes.
    int32_t &operator[](int p_axis) { return coord[p_axis]; }
    const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

    // Summed in 64 bits so that no 32-bit input overflows.
    int64_t length_squared() const { return int64_t(x) * x + int64_t(y) * y; }
    // The squared sum is exact; a single double square root follows, so (3,4) gives 5.0.
    double length() const { return Math::sqrt(double(length_squared())); }
    // The difference wraps in 32 bits before it is squared.
    int64_t distance_squared_to(const Vector2i &p_to) const { return (p_to - *this).length_squared(); }
    // Uses the same 32-bit difference as distance_squared_to and is widened only afterwards.
    double distance_to(const Vector2i &p_to) const { return (p_to - *this).length(); }

    // Both components become floats before the single-precision quotient.
    real_t aspect() const { return real_t(x) / real_t(y); }
    // Ties pick x for the largest and y for the smallest.
    Axis max_axis_index() const { return x < y ? AXIS_Y : AXIS_X; }
    Axis min_axis_index() const { return x < y ? AXIS_X : AXIS_Y; }
    Vector2i sign() const { return Vector2i(Math::sign(x), Math::sign(y)); }
    // The smallest value has no positive counterpart and stays as it is.
    Vector2i abs() const { return Vector2i(x < 0 ? Math::wrapping_neg(x) : x, y < 0 ? Math::wrapping_neg(y) : y); }
    Vector2i min(const Vector2i &p_v) const { return Vector2i(Math::min(x, p_v.x), Math::min(y, p_v.y)); }
    Vector2i max(const Vector2i &p_v) const { return Vector2i(Math::max(x, p_v.x), Math::max(y, p_v.y)); }
    Vector2i mini(int32_t p_s) const { return min(Vector2i(p_s, p_s)); }
    Vector2i maxi(int32_t p_s) const { return max(Vector2i(p_s, p_s)); }
    // Each axis is clamped on its own between the matching components of p_min and p_max.
    Vector2i clamp(const Vector2i &p_min, const Vector2i &p_max) const {
        return Vector2i(Math::clamp(x, p_min.x, p_max.x), Math::clamp(y, p_min.y, p_max.y));
    }
    Vector2i clampi(int32_t p_min, int32_t p_max) const {
        return Vector2i(Math::clamp(x, p_min, p_max), Math::clamp(y, p_min, p_max));
    }
    Vector2i snapped(const Vector2i &p_step) const {
        return Vector2i(Math::snapped_int(x, p_step.x), Math::snapped_int(y, p_step.y));
    }
    Vector2i snappedi(int32_t p_step) const { return snapped(Vector2i(p_step, p_step)); }

    constexpr Vector2i operator+(const Vector2i &p_v) const {
        return Vector2i(Math::wrapping_add(x, p_v.x), Math::wrapping_add(y, p_v.y));
    }
    constexpr Vector2i operator-(const Vector2i &p_v) const {
        return Vector2i(Math::wrapping_sub(x, p_v.x), Math::wrapping_sub(y, p_v.y));
    }
    // Component-wise product, not a dot product.
    constexpr Vector2i operator*(const Vector2i &p_v) const {
        return Vector2i(Math::wrapping_mul(x, p_v.x), Math::wrapping_mul(y, p_v.y));
    }
    constexpr Vector2i operator*(int32_t p_s) const {
        return Vector2i(Math::wrapping_mul(x, p_s), Math::wrapping_mul(y, p_s));
    }
    // Arithmetic wraps around. Division truncates and the remainder takes the
    // dividend's sign; the divisor must not be zero.
    constexpr Vector2i operator/(const Vector2i &p_v) const {
        return Vector2i(Math::wrapping_div(x, p_v.x), Math::wrapping_div(y, p_v.y));
    }
    constexpr Vector2i operator/(int32_t p_s) const {
        return Vector2i(Math::wrapping_div(x, p_s), Math::wrapping_div(y, p_s));
    }
    constexpr Vector2i operator%(const Vector2i &p_v) const {
        return Vector2i(Math::wrapping_mod(x, p_v.x), Math::wrapping_mod(y, p_v.y));
    }
    constexpr Vector2i operator%(int32_t p_s) const {
        return Vector2i(Math::wrapping_mod(x, p_s), Math::wrapping_mod(y, p_s));
    }
    constexpr Vector2i operator-() const { return Vector2i(Math::wrapping_neg(x), Math::wrapping_neg(y)); }
    Vector2i &operator+=(const Vector2i &p_v) { return *this = *this + p_v; }
    Vector2i &operator-=(const Vector2i &p_v) { return *this = *this - p_v; }

    constexpr bool operator==(const Vector2i &p_v) const { return x == p_v.x && y == p_v.y; }
    constexpr bool operator!=(const Vector2i &p_v) const { return x != p_v.x || y != p_v.y; }
    // Lexicographic as in Vector2: x decides unless the x components are equal.
    constexpr bool operator<(const Vector2i &p_v) const { return x == p_v.x ? y < p_v.y : x < p_v.x; }
    constexpr bool operator>(const Vector2i &p_v) const { return x == p_v.x ? y > p_v.y : x > p_v.x; }
    constexpr bool operator<=(const Vector2i &p_v) const { return x == p_v.x ? y <= p_v.y : x < p_v.x; }
    constexpr bool operator>=(const Vector2i &p_v) const { return x == p_v.x ? y >= p_v.y : x > p_v.x; }

    // Each component converted to the nearest single-precision value.
    operator Vector2() const;
    operator String() const;

    // Feeds each component's bit pattern as an unsigned 32-bit word, x before y, so negative
    // values hash by their two's-complement bits.
    uint32_t hash() const {
        uint32_t h = HASH_MURMUR3_DEFAULT_SEED;
        h = hash_murmur3_step_32(uint32_t(x), h);
        h = hash_murmur3_step_32(uint32_t(y), h);
        return hash_murmur3_finalize(h);
    }
};

// Follows the same y-down convention as Vector2, so UP has a negative y.
inline constexpr Vector2i Vector2i::LEFT = Vector2i(-1, 0);
inline constexpr Vector2i Vector2i::RIGHT = Vector2i(1, 0);
inline constexpr Vector2i Vector2i::UP = Vector2i(0, -1);
inline constexpr Vector2i Vector2i::DOWN = Vector2i(0, 1);
