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

    union {
        struct {
            int32_t x;
            int32_t y;
            int32_t z;
        };
        int32_t coord[3];
    };

    constexpr Vector3i() : x(0), y(0), z(0) {}
    constexpr Vector3i(int32_t p_x, int32_t p_y, int32_t p_z) : x(p_x), y(p_y), z(p_z) {}

    int32_t &operator[](int p_axis) { return coord[p_axis]; }
    const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

    int64_t length_squared() const { return int64_t(x) * x + int64_t(y) * y + int64_t(z) * z; }
    double length() const { return Math::sqrt(double(length_squared())); }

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
    constexpr Vector3i operator-() const {
        return Vector3i(Math::wrapping_neg(x), Math::wrapping_neg(y), Math::wrapping_neg(z));
    }
    Vector3i &operator+=(const Vector3i &p_v) { return *this = *this + p_v; }
    Vector3i &operator-=(const Vector3i &p_v) { return *this = *this - p_v; }

    constexpr bool operator==(const Vector3i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
    constexpr bool operator!=(const Vector3i &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }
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

    uint32_t hash() const {
        uint32_t h = HASH_MURMUR3_DEFAULT_SEED;
        h = hash_murmur3_step_32(uint32_t(x), h);
        h = hash_murmur3_step_32(uint32_t(y), h);
        h = hash_murmur3_step_32(uint32_t(z), h);
        return hash_murmur3_finalize(h);
    }
};
