#pragma once

#include "core/math/math_funcs.h"

#include <cstdint>

class String;
struct Vector4;

struct [[nodiscard]] Vector4i {
    static constexpr int AXIS_COUNT = 4;

    enum Axis {
        AXIS_X,
        AXIS_Y,
        AXIS_Z,
        AXIS_W,
    };

    union {
        struct {
            int32_t x;
            int32_t y;
            int32_t z;
            int32_t w;
        };
        int32_t coord[4];
    };

    constexpr Vector4i() : x(0), y(0), z(0), w(0) {}
    constexpr Vector4i(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_w) : x(p_x), y(p_y), z(p_z), w(p_w) {}
    // Each component truncated toward zero.
    explicit Vector4i(const Vector4 &p_v);

    int32_t &operator[](int p_axis) { return coord[p_axis]; }
    const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

    int64_t length_squared() const { return int64_t(x) * x + int64_t(y) * y + int64_t(z) * z + int64_t(w) * w; }
    double length() const { return Math::sqrt(double(length_squared())); }

    constexpr Vector4i operator+(const Vector4i &p_v) const {
        return Vector4i(x + p_v.x, y + p_v.y, z + p_v.z, w + p_v.w);
    }
    constexpr Vector4i operator-(const Vector4i &p_v) const {
        return Vector4i(x - p_v.x, y - p_v.y, z - p_v.z, w - p_v.w);
    }
    constexpr Vector4i operator*(const Vector4i &p_v) const {
        return Vector4i(x * p_v.x, y * p_v.y, z * p_v.z, w * p_v.w);
    }
    constexpr Vector4i operator*(int32_t p_s) const { return Vector4i(x * p_s, y * p_s, z * p_s, w * p_s); }
    // Truncating division and a remainder with the dividend's sign; the
    // divisor must not be zero.
    constexpr Vector4i operator/(const Vector4i &p_v) const {
        return Vector4i(x / p_v.x, y / p_v.y, z / p_v.z, w / p_v.w);
    }
    constexpr Vector4i operator/(int32_t p_s) const { return Vector4i(x / p_s, y / p_s, z / p_s, w / p_s); }
    constexpr Vector4i operator%(const Vector4i &p_v) const {
        return Vector4i(x % p_v.x, y % p_v.y, z % p_v.z, w % p_v.w);
    }
    constexpr Vector4i operator%(int32_t p_s) const { return Vector4i(x % p_s, y % p_s, z % p_s, w % p_s); }
    constexpr Vector4i operator-() const { return Vector4i(-x, -y, -z, -w); }

    constexpr bool operator==(const Vector4i &p_v) const {
        return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w;
    }
    constexpr bool operator!=(const Vector4i &p_v) const { return !(*this == p_v); }
    constexpr bool operator<(const Vector4i &p_v) const {
        if (x != p_v.x) {
            return x < p_v.x;
        }
        if (y != p_v.y) {
            return y < p_v.y;
        }
        return z == p_v.z ? w < p_v.w : z < p_v.z;
    }
    constexpr bool operator>(const Vector4i &p_v) const {
        if (x != p_v.x) {
            return x > p_v.x;
        }
        if (y != p_v.y) {
            return y > p_v.y;
        }
        return z == p_v.z ? w > p_v.w : z > p_v.z;
    }
    constexpr bool operator<=(const Vector4i &p_v) const {
        if (x != p_v.x) {
            return x < p_v.x;
        }
        if (y != p_v.y) {
            return y < p_v.y;
        }
        return z == p_v.z ? w <= p_v.w : z < p_v.z;
    }
    constexpr bool operator>=(const Vector4i &p_v) const {
        if (x != p_v.x) {
            return x > p_v.x;
        }
        if (y != p_v.y) {
            return y > p_v.y;
        }
        return z == p_v.z ? w >= p_v.w : z > p_v.z;
    }

    // Each component converted to the nearest single-precision value.
    operator Vector4() const;
    operator String() const;
};
