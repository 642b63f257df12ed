/*
 * Declares Vector2, a two-component real_t value type with arithmetic operators, length and angle
 * helpers, reflection, interpolation and hashing. Most members are inline, and the heavier ones
 * live in vector2.cpp. Vector2i and String are only forward-declared because they appear solely in
 * the conversion operators.
 */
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

    // x/y, width/height and coord[] alias the same two values, so v.width, v.x and v[0] all read
    // one field.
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

    static const Vector2 LEFT;
    static const Vector2 RIGHT;
    static const Vector2 UP;
    static const Vector2 DOWN;

    // A default-constructed vector is zero.
    constexpr Vector2() : x(0), y(0) {}
    constexpr Vector2(real_t p_x, real_t p_y) : x(p_x), y(p_y) {}

    // No range check is done; only 0 and 1 are valid axes.
    real_t &operator[](int p_axis) { return coord[p_axis]; }
    const real_t &operator[](int p_axis) const { return coord[p_axis]; }

    real_t dot(const Vector2 &p_other) const { return x * p_other.x + y * p_other.y; }
    real_t length_squared() const { return x * x + y * y; }
    real_t length() const { return Math::sqrt(x * x + y * y); }

    static Vector2 from_angle(real_t p_angle) { return Vector2(Math::cos(p_angle), Math::sin(p_angle)); }
    real_t angle() const { return Math::atan2(y, x); }
    // This is the z component of the 3D cross product, positive when p_other lies
    // counter-clockwise from this in a y-up frame. For example, (1,0) cross (0,1) is 1.
    real_t cross(const Vector2 &p_other) const { return x * p_other.y - y * p_other.x; }
    // Signed angle from atan2 of cross and dot, so neither length matters; e.g. (1,0) to (0,1) is
    // PI/2.
    real_t angle_to(const Vector2 &p_other) const { return Math::atan2(cross(p_other), dot(p_other)); }
    // Angle of the direction pointing from this point to p_point.
    real_t angle_to_point(const Vector2 &p_point) const { return (p_point - *this).angle(); }
    real_t distance_to(const Vector2 &p_point) const { return (*this - p_point).length(); }
    real_t distance_squared_to(const Vector2 &p_point) const { return (*this - p_point).length_squared(); }

    // A zero vector is left unchanged.
    void normalize() {
        const real_t l2 = x * x + y * y;
        if (l2 != 0) {
            const real_t l = Math::sqrt(l2);
            x /= l;
            y /= l;
        }
    }
    Vector2 normalized() const {
        Vector2 v = *this;
        v.normalize();
        return v;
    }
    // Compares the squared length with 1 within UNIT_EPSILON, which avoids a square root.
    bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, float(UNIT_EPSILON)); }
    // Gives the zero vector when both points are equal, since normalize() leaves zero unchanged.
    Vector2 direction_to(const Vector2 &p_to) const { return (p_to - *this).normalized(); }

    Vector2 abs() const { return Vector2(Math::abs(x), Math::abs(y)); }
    Vector2 sign() const { return Vector2(Math::sign(x), Math::sign(y)); }
    Vector2 floor() const { return Vector2(Math::floor(x), Math::floor(y)); }
    Vector2 ceil() const { return Vector2(Math::ceil(x), Math::ceil(y)); }
    Vector2 round() const { return Vector2(Math::round(x), Math::round(y)); }
    Vector2 min(const Vector2 &p_v) const { return Vector2(Math::min(x, p_v.x), Math::min(y, p_v.y)); }
    Vector2 max(const Vector2 &p_v) const { return Vector2(Math::max(x, p_v.x), Math::max(y, p_v.y)); }
    Vector2 minf(real_t p_s) const { return min(Vector2(p_s, p_s)); }
    Vector2 maxf(real_t p_s) const { return max(Vector2(p_s, p_s)); }
    // Ties and NaN pick x for the largest and y for the smallest.
    Axis max_axis_index() const { return y > x ? AXIS_Y : AXIS_X; }
    Axis min_axis_index() const { return y > x ? AXIS_X : AXIS_Y; }
    // Quarter turn: (1,0) becomes (0,-1).
    Vector2 orthogonal() const { return Vector2(y, -x); }
    // A zero height gives an infinite or NaN ratio.
    real_t aspect() const { return width / height; }
    Vector2 rotated(real_t p_by) const;
    Vector2 posmod(real_t p_mod) const { return Vector2(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod)); }
    Vector2 posmodv(const Vector2 &p_modv) const {
        return Vector2(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y));
    }
    // No guard: a zero p_b gives NaN components.
    Vector2 project(const Vector2 &p_b) const { return p_b * (dot(p_b) / p_b.length_squared()); }
    Vector2 clamp(const Vector2 &p_min, const Vector2 &p_max) const {
        return Vector2(Math::clamp(x, p_min.x, p_max.x), Math::clamp(y, p_min.y, p_max.y));
    }
    Vector2 clampf(real_t p_min, real_t p_max) const {
        return Vector2(Math::clamp(x, p_min, p_max), Math::clamp(y, p_min, p_max));
    }
    Vector2 snapped(const Vector2 &p_step) const;
    Vector2 snappedf(real_t p_step) const { return snapped(Vector2(p_step, p_step)); }
    Vector2 limit_length(real_t p_len = 1.0f) const;
    Vector2 move_toward(const Vector2 &p_to, real_t p_delta) const;

    // The normal is expected to be unit length and is not checked.
    Vector2 slide(const Vector2 &p_normal) const { return *this - p_normal * dot(p_normal); }
    // Mirrors about the line along p_normal: (1,-1) with normal (0,1) gives (-1,-1).
    Vector2 reflect(const Vector2 &p_normal) const { return p_normal * 2.0f * dot(p_normal) - *this; }
    // Negates reflect(), so the same input gives (1,1).
    Vector2 bounce(const Vector2 &p_normal) const { return -reflect(p_normal); }

    // p_weight is not clamped: 0 gives this, 1 gives p_to, and values outside that range
    // extrapolate.
    Vector2 lerp(const Vector2 &p_to, real_t p_weight) const { return *this + (p_to - *this) * p_weight; }
    // Turns at a constant rate while the length blends linearly.
    Vector2 slerp(const Vector2 &p_to, real_t p_weight) const;
    Vector2 cubic_interpolate(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b,
                              real_t p_weight) const;
    Vector2 cubic_interpolate_in_time(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b,
                                      real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;
    Vector2 bezier_interpolate(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end,
                               real_t p_t) const;
    Vector2 bezier_derivative(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end,
                              real_t p_t) const;

    // Both components must pass Math::is_equal_approx on their own.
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
    // Component-wise product and quotient, not a dot or cross product. A zero divisor component
    // follows IEEE rules and gives infinity or NaN.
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
    // The inclusive comparison applies to y only when the x components tie.
    constexpr bool operator<=(const Vector2 &p_v) const { return x == p_v.x ? y <= p_v.y : x < p_v.x; }
    constexpr bool operator>=(const Vector2 &p_v) const { return x == p_v.x ? y >= p_v.y : x > p_v.x; }

    // Each component truncated toward zero.
    operator Vector2i() const;
    operator String() const;
};

// The 2D convention: y points down the screen.
inline constexpr Vector2 Vector2::LEFT = Vector2(-1, 0);
inline constexpr Vector2 Vector2::RIGHT = Vector2(1, 0);
inline constexpr Vector2 Vector2::UP = Vector2(0, -1);
inline constexpr Vector2 Vector2::DOWN = Vector2(0, 1);

// Lets the scalar stand on the left, as in 2 * v.
constexpr Vector2 operator*(real_t p_s, const Vector2 &p_v) {
    return p_v * p_s;
}
