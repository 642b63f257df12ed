/*
 * Declares Vector3i, the int32_t counterpart of Vector3, with the same union layout, Axis enum,
 * lexicographic ordering and direction constants. Its arithmetic operators route through
 * Math::wrapping_* helpers rather than plain int32_t operators. Length and distance queries square
 * components in int64_t before converting to double. Conversions to Vector3 and String are in
 * vector3i.cpp.
 */
#pragma once

#include "core/math/math_funcs.h"
#include "core/templates/hashfuncs.h"

#include <cstdint>

class String;
struct Vector3;

struct [[nodiscard]] Vector3i {
    static constexpr int AXIS_COUNT = 3;

    enum Axis {
        AXIS_X,
        AXIS_Y,
        AXIS_Z,
    };

    // x, y and z alias coord[0..2]. operator[] indexes coord without a bounds check, so p_axis
    // must be 0..2.
    union {
        struct {
            int32_t x;
            int32_t y;
            int32_t z;
        };
        int32_t coord[3];
    };

    static const Vector3i LEFT;
    static const Vector3i RIGHT;
    static const Vector3i UP;
    static const Vector3i DOWN;
    static const Vector3i FORWARD;
    static const Vector3i BACK;

    constexpr Vector3i() : x(0), y(0), z(0) {}
    constexpr Vector3i(int32_t p_x, int32_t p_y, int32_t p_z) : x(p_x), y(p_y), z(p_z) {}

    int32_t &operator[](int p_axis) { return coord[p_axis]; }
    const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

    // Each component is widened to int64_t before multiplying, so a single square such as
    // (-2147483648)^2 = 2^62 fits.
    int64_t length_squared() const { return int64_t(x) * x + int64_t(y) * y + int64_t(z) * z; }
    double length() const { return Math::sqrt(double(length_squared())); }
    // Differences in 64 bits: no overflow for any 32-bit inputs.
    int64_t distance_squared_to(const Vector3i &p_to) const {
        const int64_t dx = int64_t(p_to.x) - x, dy = int64_t(p_to.y) - y, dz = int64_t(p_to.z) - z;
        return dx * dx + dy * dy + dz * dz;
    }
    double distance_to(const Vector3i &p_to) const { return Math::sqrt(double(distance_squared_to(p_to))); }

    // Ties go to the later axis for the minimum, the earlier for the maximum.
    Axis min_axis_index() const { return x < y ? (x < z ? AXIS_X : AXIS_Z) : (y < z ? AXIS_Y : AXIS_Z); }
    Axis max_axis_index() const { return x < y ? (y < z ? AXIS_Z : AXIS_Y) : (x < z ? AXIS_Z : AXIS_X); }

    Vector3i sign() const { return Vector3i(Math::sign(x), Math::sign(y), Math::sign(z)); }
    // The smallest value has no positive counterpart and stays as it is.
    Vector3i abs() const {
        return Vector3i(x < 0 ? Math::wrapping_neg(x) : x, y < 0 ? Math::wrapping_neg(y) : y,
                        z < 0 ? Math::wrapping_neg(z) : z);
    }
    Vector3i min(const Vector3i &p_v) const {
        return Vector3i(Math::min(x, p_v.x), Math::min(y, p_v.y), Math::min(z, p_v.z));
    }
    Vector3i max(const Vector3i &p_v) const {
        return Vector3i(Math::max(x, p_v.x), Math::max(y, p_v.y), Math::max(z, p_v.z));
    }
    // mini, maxi, clampi and snappedi copy one scalar into all three components and reuse the
    // vector versions.
    Vector3i mini(int32_t p_s) const { return min(Vector3i(p_s, p_s, p_s)); }
    Vector3i maxi(int32_t p_s) const { return max(Vector3i(p_s, p_s, p_s)); }
    Vector3i clamp(const Vector3i &p_min, const Vector3i &p_max) const {
        return Vector3i(Math::clamp(x, p_min.x, p_max.x), Math::clamp(y, p_min.y, p_max.y),
                        Math::clamp(z, p_min.z, p_max.z));
    }
    Vector3i clampi(int32_t p_min, int32_t p_max) const {
        return clamp(Vector3i(p_min, p_min, p_min), Vector3i(p_max, p_max, p_max));
    }
    // Each axis uses its own step, so x, y and z can snap to different grids.
    Vector3i snapped(const Vector3i &p_step) const {
        return Vector3i(Math::snapped_int(x, p_step.x), Math::snapped_int(y, p_step.y), Math::snapped_int(z, p_step.z));
    }
    Vector3i snappedi(int32_t p_step) const { return snapped(Vector3i(p_step, p_step, p_step)); }

    // Each operator applies the same Math::wrapping_* helper to all three components. += and -=
    // below reuse + and -, so they behave the same way.
    constexpr Vector3i operator+(const Vector3i &p_v) const {
        return Vector3i(Math::wrapping_add(x, p_v.x), Math::wrapping_add(y, p_v.y), Math::wrapping_add(z, p_v.z));
    }
    constexpr Vector3i operator-(const Vector3i &p_v) const {
        return Vector3i(Math::wrapping_sub(x, p_v.x), Math::wrapping_sub(y, p_v.y), Math::wrapping_sub(z, p_v.z));
    }
    constexpr Vector3i operator*(const Vector3i &p_v) const {
        return Vector3i(Math::wrapping_mul(x, p_v.x), Math::wrapping_mul(y, p_v.y), Math::wrapping_mul(z, p_v.z));
    }
    constexpr Vector3i operator*(int32_t p_s) const {
        return Vector3i(Math::wrapping_mul(x, p_s), Math::wrapping_mul(y, p_s), Math::wrapping_mul(z, p_s));
    }
    // Arithmetic wraps around. Division truncates and the remainder takes the
    // dividend's sign; the divisor must not be zero.
    constexpr Vector3i operator/(const Vector3i &p_v) const {
        return Vector3i(Math::wrapping_div(x, p_v.x), Math::wrapping_div(y, p_v.y), Math::wrapping_div(z, p_v.z));
    }
    constexpr Vector3i operator/(int32_t p_s) const {
        return Vector3i(Math::wrapping_div(x, p_s), Math::wrapping_div(y, p_s), Math::wrapping_div(z, p_s));
    }
    constexpr Vector3i operator%(const Vector3i &p_v) const {
        return Vector3i(Math::wrapping_mod(x, p_v.x), Math::wrapping_mod(y, p_v.y), Math::wrapping_mod(z, p_v.z));
    }
    constexpr Vector3i operator%(int32_t p_s) const {
        return Vector3i(Math::wrapping_mod(x, p_s), Math::wrapping_mod(y, p_s), Math::wrapping_mod(z, p_s));
    }
    // Negation uses the same wrapping helper that abs() applies to negative components.
    constexpr Vector3i operator-() const {
        return Vector3i(Math::wrapping_neg(x), Math::wrapping_neg(y), Math::wrapping_neg(z));
    }
    Vector3i &operator+=(const Vector3i &p_v) { return *this = *this + p_v; }
    Vector3i &operator-=(const Vector3i &p_v) { return *this = *this - p_v; }

    // Exact comparison of all three integers.
    constexpr bool operator==(const Vector3i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
    constexpr bool operator!=(const Vector3i &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }
    // Lexicographic: x, then y, then z. Example: (0, 9, 9) < (1, 0, 0).
    constexpr bool operator<(const Vector3i &p_v) const {
        if (x != p_v.x) {
            return x < p_v.x;
        }
        return y == p_v.y ? z < p_v.z : y < p_v.y;
    }
    constexpr bool operator>(const Vector3i &p_v) const {
        if (x != p_v.x) {
            return x > p_v.x;
        }
        return y == p_v.y ? z > p_v.z : y > p_v.y;
    }
    // When x differs, the strict test on x already answers <=. Equal vectors give true through the
    // final z <= z.
    constexpr bool operator<=(const Vector3i &p_v) const {
        if (x != p_v.x) {
            return x < p_v.x;
        }
        return y == p_v.y ? z <= p_v.z : y < p_v.y;
    }
    constexpr bool operator>=(const Vector3i &p_v) const {
        if (x != p_v.x) {
            return x > p_v.x;
        }
        return y == p_v.y ? z >= p_v.z : y > p_v.y;
    }

    // Each component converted to the nearest single-precision value.
    operator Vector3() const;
    operator String() const;

    // Converting int32_t to uint32_t keeps the value modulo 2^32, so negative components hash by
    // their bit pattern. The chain runs x, y, z in order, so (1, 2, 3) and (3, 2, 1) take
    // different paths.
    uint32_t hash() const {
        uint32_t h = HASH_MURMUR3_DEFAULT_SEED;
        h = hash_murmur3_step_32(uint32_t(x), h);
        h = hash_murmur3_step_32(uint32_t(y), h);
        h = hash_murmur3_step_32(uint32_t(z), h);
        return hash_murmur3_finalize(h);
    }
};

// Same directions as the Vector3 constants of the same names; -z is FORWARD here too.
inline constexpr Vector3i Vector3i::LEFT = Vector3i(-1, 0, 0);
inline constexpr Vector3i Vector3i::RIGHT = Vector3i(1, 0, 0);
inline constexpr Vector3i Vector3i::UP = Vector3i(0, 1, 0);
inline constexpr Vector3i Vector3i::DOWN = Vector3i(0, -1, 0);
inline constexpr Vector3i Vector3i::FORWARD = Vector3i(0, 0, -1);
inline constexpr Vector3i Vector3i::BACK = Vector3i(0, 0, 1);
