#pragma once

#include "core/math/math_funcs.h"
#include "core/templates/hashfuncs.h"

class String;
struct Vector3i;

struct [[nodiscard]] Vector3 {
    static constexpr int AXIS_COUNT = 3;

    enum Axis {
        AXIS_X,
        AXIS_Y,
        AXIS_Z,
    };

    union {
        struct {
            real_t x;
            real_t y;
            real_t z;
        };
        real_t coord[3];
    };

    constexpr Vector3() : x(0), y(0), z(0) {}
    constexpr Vector3(real_t p_x, real_t p_y, real_t p_z) : x(p_x), y(p_y), z(p_z) {}

    real_t &operator[](int p_axis) { return coord[p_axis]; }
    const real_t &operator[](int p_axis) const { return coord[p_axis]; }

    real_t dot(const Vector3 &p_v) const { return x * p_v.x + y * p_v.y + z * p_v.z; }
    Vector3 cross(const Vector3 &p_v) const {
        return Vector3(y * p_v.z - z * p_v.y, z * p_v.x - x * p_v.z, x * p_v.y - y * p_v.x);
    }
    real_t length_squared() const { return x * x + y * y + z * z; }
    real_t length() const { return Math::sqrt(length_squared()); }
    // A vector of squared length exactly 0 stays zero.
    void normalize() {
        const real_t l2 = length_squared();
        if (l2 == 0) {
            x = y = z = 0;
        } else {
            const real_t l = Math::sqrt(l2);
            x /= l;
            y /= l;
            z /= l;
        }
    }
    Vector3 normalized() const {
        Vector3 v = *this;
        v.normalize();
        return v;
    }

    bool is_equal_approx(const Vector3 &p_v) const {
        return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y) && Math::is_equal_approx(z, p_v.z);
    }
    bool is_same(const Vector3 &p_v) const {
        return Math::is_same(x, p_v.x) && Math::is_same(y, p_v.y) && Math::is_same(z, p_v.z);
    }

    // Canonical over zeros and NaNs, so values equal under is_same() hash alike.
    uint32_t hash() const {
        uint32_t h = HASH_MURMUR3_DEFAULT_SEED;
        h = hash_murmur3_one_float(x, h);
        h = hash_murmur3_one_float(y, h);
        h = hash_murmur3_one_float(z, h);
        return hash_murmur3_finalize(h);
    }

    bool is_zero_approx() const {
        return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z);
    }
    bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z); }

    constexpr Vector3 operator+(const Vector3 &p_v) const { return Vector3(x + p_v.x, y + p_v.y, z + p_v.z); }
    constexpr Vector3 operator-(const Vector3 &p_v) const { return Vector3(x - p_v.x, y - p_v.y, z - p_v.z); }
    constexpr Vector3 operator*(const Vector3 &p_v) const { return Vector3(x * p_v.x, y * p_v.y, z * p_v.z); }
    constexpr Vector3 operator/(const Vector3 &p_v) const { return Vector3(x / p_v.x, y / p_v.y, z / p_v.z); }
    constexpr Vector3 operator*(real_t p_s) const { return Vector3(x * p_s, y * p_s, z * p_s); }
    constexpr Vector3 operator/(real_t p_s) const { return Vector3(x / p_s, y / p_s, z / p_s); }
    constexpr Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 &operator+=(const Vector3 &p_v) { return *this = *this + p_v; }
    Vector3 &operator-=(const Vector3 &p_v) { return *this = *this - p_v; }
    Vector3 &operator*=(const Vector3 &p_v) { return *this = *this * p_v; }
    Vector3 &operator/=(const Vector3 &p_v) { return *this = *this / p_v; }
    Vector3 &operator*=(real_t p_s) { return *this = *this * p_s; }
    Vector3 &operator/=(real_t p_s) { return *this = *this / p_s; }

    constexpr bool operator==(const Vector3 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
    constexpr bool operator!=(const Vector3 &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }
    constexpr bool operator<(const Vector3 &p_v) const {
        if (x != p_v.x) {
            return x < p_v.x;
        }
        return y == p_v.y ? z < p_v.z : y < p_v.y;
    }
    constexpr bool operator>(const Vector3 &p_v) const {
        if (x != p_v.x) {
            return x > p_v.x;
        }
        return y == p_v.y ? z > p_v.z : y > p_v.y;
    }
    constexpr bool operator<=(const Vector3 &p_v) const {
        if (x != p_v.x) {
            return x < p_v.x;
        }
        return y == p_v.y ? z <= p_v.z : y < p_v.y;
    }
    constexpr bool operator>=(const Vector3 &p_v) const {
        if (x != p_v.x) {
            return x > p_v.x;
        }
        return y == p_v.y ? z >= p_v.z : y > p_v.y;
    }

    // Each component truncated toward zero.
    operator Vector3i() const;
    operator String() const;
};

constexpr Vector3 operator*(real_t p_s, const Vector3 &p_v) {
    return p_v * p_s;
}
