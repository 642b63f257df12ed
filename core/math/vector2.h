#pragma once

#include "core/math/math_funcs.h"
#include "core/templates/hashfuncs.h"

class String;
struct Vector2i;

struct [[nodiscard]] Vector2 {
    static constexpr int AXIS_COUNT = 2;

    enum Axis {
        AXIS_X,
        AXIS_Y,
    };

    union {
        struct {
            real_t x;
            real_t y;
        };
        struct {
            real_t width;
            real_t height;
        };
        real_t coord[2];
    };

    constexpr Vector2() : x(0), y(0) {}
    constexpr Vector2(real_t p_x, real_t p_y) : x(p_x), y(p_y) {}

    real_t &operator[](int p_axis) { return coord[p_axis]; }
    const real_t &operator[](int p_axis) const { return coord[p_axis]; }

    real_t dot(const Vector2 &p_other) const { return x * p_other.x + y * p_other.y; }
    real_t length_squared() const { return x * x + y * y; }
    real_t length() const { return Math::sqrt(x * x + y * y); }

    bool is_equal_approx(const Vector2 &p_v) const {
        return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y);
    }
    bool is_same(const Vector2 &p_v) const { return Math::is_same(x, p_v.x) && Math::is_same(y, p_v.y); }

    // Canonical over zeros and NaNs, so values equal under is_same() hash alike.
    uint32_t hash() const {
        uint32_t h = HASH_MURMUR3_DEFAULT_SEED;
        h = hash_murmur3_one_float(x, h);
        h = hash_murmur3_one_float(y, h);
        return hash_murmur3_finalize(h);
    }

    bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y); }
    bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y); }

    constexpr Vector2 operator+(const Vector2 &p_v) const { return Vector2(x + p_v.x, y + p_v.y); }
    constexpr Vector2 operator-(const Vector2 &p_v) const { return Vector2(x - p_v.x, y - p_v.y); }
    constexpr Vector2 operator*(const Vector2 &p_v) const { return Vector2(x * p_v.x, y * p_v.y); }
    constexpr Vector2 operator/(const Vector2 &p_v) const { return Vector2(x / p_v.x, y / p_v.y); }
    constexpr Vector2 operator*(real_t p_s) const { return Vector2(x * p_s, y * p_s); }
    constexpr Vector2 operator/(real_t p_s) const { return Vector2(x / p_s, y / p_s); }
    constexpr Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 &operator+=(const Vector2 &p_v) { return *this = *this + p_v; }
    Vector2 &operator-=(const Vector2 &p_v) { return *this = *this - p_v; }
    Vector2 &operator*=(const Vector2 &p_v) { return *this = *this * p_v; }
    Vector2 &operator/=(const Vector2 &p_v) { return *this = *this / p_v; }
    Vector2 &operator*=(real_t p_s) { return *this = *this * p_s; }
    Vector2 &operator/=(real_t p_s) { return *this = *this / p_s; }

    // Exact: a NaN component makes == false and != true.
    constexpr bool operator==(const Vector2 &p_v) const { return x == p_v.x && y == p_v.y; }
    constexpr bool operator!=(const Vector2 &p_v) const { return x != p_v.x || y != p_v.y; }
    // Lexicographic: x decides unless the x components are equal.
    constexpr bool operator<(const Vector2 &p_v) const { return x == p_v.x ? y < p_v.y : x < p_v.x; }
    constexpr bool operator>(const Vector2 &p_v) const { return x == p_v.x ? y > p_v.y : x > p_v.x; }
    constexpr bool operator<=(const Vector2 &p_v) const { return x == p_v.x ? y <= p_v.y : x < p_v.x; }
    constexpr bool operator>=(const Vector2 &p_v) const { return x == p_v.x ? y >= p_v.y : x > p_v.x; }

    // Each component truncated toward zero.
    operator Vector2i() const;
    operator String() const;
};

constexpr Vector2 operator*(real_t p_s, const Vector2 &p_v) {
    return p_v * p_s;
}
