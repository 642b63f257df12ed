#pragma once

#include "core/math/math_funcs.h"

class String;

struct [[nodiscard]] Vector4 {
    static constexpr int AXIS_COUNT = 4;

    enum Axis {
        AXIS_X,
        AXIS_Y,
        AXIS_Z,
        AXIS_W,
    };

    union {
        struct {
            real_t x;
            real_t y;
            real_t z;
            real_t w;
        };
        real_t coord[4];
    };

    constexpr Vector4() : x(0), y(0), z(0), w(0) {}
    constexpr Vector4(real_t p_x, real_t p_y, real_t p_z, real_t p_w) : x(p_x), y(p_y), z(p_z), w(p_w) {}

    real_t &operator[](int p_axis) { return coord[p_axis]; }
    const real_t &operator[](int p_axis) const { return coord[p_axis]; }

    real_t dot(const Vector4 &p_v) const { return x * p_v.x + y * p_v.y + z * p_v.z + w * p_v.w; }
    real_t length_squared() const { return dot(*this); }
    real_t length() const { return Math::sqrt(length_squared()); }

    bool is_equal_approx(const Vector4 &p_v) const {
        return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y) && Math::is_equal_approx(z, p_v.z) &&
               Math::is_equal_approx(w, p_v.w);
    }
    bool is_same(const Vector4 &p_v) const {
        return Math::is_same(x, p_v.x) && Math::is_same(y, p_v.y) && Math::is_same(z, p_v.z) && Math::is_same(w, p_v.w);
    }
    bool is_zero_approx() const {
        return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z) && Math::is_zero_approx(w);
    }
    bool is_finite() const {
        return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w);
    }

    constexpr Vector4 operator+(const Vector4 &p_v) const {
        return Vector4(x + p_v.x, y + p_v.y, z + p_v.z, w + p_v.w);
    }
    constexpr Vector4 operator-(const Vector4 &p_v) const {
        return Vector4(x - p_v.x, y - p_v.y, z - p_v.z, w - p_v.w);
    }
    constexpr Vector4 operator*(const Vector4 &p_v) const {
        return Vector4(x * p_v.x, y * p_v.y, z * p_v.z, w * p_v.w);
    }
    constexpr Vector4 operator/(const Vector4 &p_v) const {
        return Vector4(x / p_v.x, y / p_v.y, z / p_v.z, w / p_v.w);
    }
    constexpr Vector4 operator*(real_t p_s) const { return Vector4(x * p_s, y * p_s, z * p_s, w * p_s); }
    constexpr Vector4 operator/(real_t p_s) const { return Vector4(x / p_s, y / p_s, z / p_s, w / p_s); }
    constexpr Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
    Vector4 &operator+=(const Vector4 &p_v) { return *this = *this + p_v; }
    Vector4 &operator-=(const Vector4 &p_v) { return *this = *this - p_v; }
    Vector4 &operator*=(real_t p_s) { return *this = *this * p_s; }

    constexpr bool operator==(const Vector4 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
    constexpr bool operator!=(const Vector4 &p_v) const { return !(*this == p_v); }
    constexpr bool operator<(const Vector4 &p_v) const {
        if (x != p_v.x) {
            return x < p_v.x;
        }
        if (y != p_v.y) {
            return y < p_v.y;
        }
        return z == p_v.z ? w < p_v.w : z < p_v.z;
    }
    constexpr bool operator>(const Vector4 &p_v) const {
        if (x != p_v.x) {
            return x > p_v.x;
        }
        if (y != p_v.y) {
            return y > p_v.y;
        }
        return z == p_v.z ? w > p_v.w : z > p_v.z;
    }
    constexpr bool operator<=(const Vector4 &p_v) const {
        if (x != p_v.x) {
            return x < p_v.x;
        }
        if (y != p_v.y) {
            return y < p_v.y;
        }
        return z == p_v.z ? w <= p_v.w : z < p_v.z;
    }
    constexpr bool operator>=(const Vector4 &p_v) const {
        if (x != p_v.x) {
            return x > p_v.x;
        }
        if (y != p_v.y) {
            return y > p_v.y;
        }
        return z == p_v.z ? w >= p_v.w : z > p_v.z;
    }

    operator String() const;
};

constexpr Vector4 operator*(real_t p_s, const Vector4 &p_v) {
    return p_v * p_s;
}
