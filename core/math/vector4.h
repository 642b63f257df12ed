/*
 * Declares Vector4, a four-component real_t value type. It has the union layout and component-wise
 * arithmetic of Vector3 with w added, plus dot product, length, normalization, linear and cubic
 * interpolation, snapping and clamping. Comparison operators order vectors lexicographically by x,
 * y, z, then w. Formatting, cubic interpolation and snapping are defined in vector4.cpp.
 */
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

    // x, y, z and w alias coord[0..3]. operator[] and the axis loops below index coord directly,
    // so p_axis must be 0..3.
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
    // The dot product of a vector with itself is its squared length.
    real_t length_squared() const { return dot(*this); }
    real_t length() const { return Math::sqrt(length_squared()); }

    // Ties go to the later axis for the minimum, the earlier for the maximum.
    Axis min_axis_index() const {
        // Scans axes 1 to 3 against the current best. Example: (2, 1, 1, 3) moves to AXIS_Y, then
        // to AXIS_Z on the tie, and stays there because 3 > 1.
        int axis = AXIS_X;
        for (int i = 1; i < 4; i++) {
            if (coord[i] <= coord[axis]) {
                axis = i;
            }
        }
        return Axis(axis);
    }
    Axis max_axis_index() const {
        // The strict > keeps the earlier axis on a tie. Example: (3, 1, 3, 0) stays at AXIS_X
        // because 3 > 3 is false.
        int axis = AXIS_X;
        for (int i = 1; i < 4; i++) {
            if (coord[i] > coord[axis]) {
                axis = i;
            }
        }
        return Axis(axis);
    }

    // A zero vector stays zero.
    void normalize() {
        const real_t l2 = length_squared();
        if (l2 == 0) {
            x = y = z = w = 0;
        } else {
            *this /= Math::sqrt(l2);
        }
    }
    Vector4 normalized() const {
        Vector4 v = *this;
        v.normalize();
        return v;
    }
    // The tolerance applies to the squared length, which avoids a square root.
    bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, float(UNIT_EPSILON)); }
    real_t distance_to(const Vector4 &p_to) const { return (p_to - *this).length(); }
    real_t distance_squared_to(const Vector4 &p_to) const { return (p_to - *this).length_squared(); }
    Vector4 direction_to(const Vector4 &p_to) const { return (p_to - *this).normalized(); }

    Vector4 abs() const { return Vector4(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w)); }
    Vector4 sign() const { return Vector4(Math::sign(x), Math::sign(y), Math::sign(z), Math::sign(w)); }
    Vector4 floor() const { return Vector4(Math::floor(x), Math::floor(y), Math::floor(z), Math::floor(w)); }
    Vector4 ceil() const { return Vector4(Math::ceil(x), Math::ceil(y), Math::ceil(z), Math::ceil(w)); }
    Vector4 round() const { return Vector4(Math::round(x), Math::round(y), Math::round(z), Math::round(w)); }
    // A zero component gives an infinity.
    Vector4 inverse() const { return Vector4(1.0f / x, 1.0f / y, 1.0f / z, 1.0f / w); }
    // The weight is not clamped, so values outside 0..1 extrapolate.
    Vector4 lerp(const Vector4 &p_to, real_t p_weight) const { return *this + (p_to - *this) * p_weight; }
    Vector4 cubic_interpolate(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b,
                              real_t p_weight) const;
    Vector4 cubic_interpolate_in_time(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b,
                                      real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;
    // Copies p_mod into all four components and reuses posmodv.
    Vector4 posmod(real_t p_mod) const { return posmodv(Vector4(p_mod, p_mod, p_mod, p_mod)); }
    Vector4 posmodv(const Vector4 &p_modv) const {
        return Vector4(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y), Math::fposmod(z, p_modv.z),
                       Math::fposmod(w, p_modv.w));
    }
    Vector4 snapped(const Vector4 &p_step) const;
    Vector4 snappedf(real_t p_step) const { return snapped(Vector4(p_step, p_step, p_step, p_step)); }
    Vector4 clamp(const Vector4 &p_min, const Vector4 &p_max) const {
        return Vector4(Math::clamp(x, p_min.x, p_max.x), Math::clamp(y, p_min.y, p_max.y),
                       Math::clamp(z, p_min.z, p_max.z), Math::clamp(w, p_min.w, p_max.w));
    }
    Vector4 clampf(real_t p_min, real_t p_max) const {
        // The scalar bounds are copied into all four components before clamping.
        return clamp(Vector4(p_min, p_min, p_min, p_min), Vector4(p_max, p_max, p_max, p_max));
    }
    Vector4 min(const Vector4 &p_v) const {
        return Vector4(Math::min(x, p_v.x), Math::min(y, p_v.y), Math::min(z, p_v.z), Math::min(w, p_v.w));
    }
    Vector4 max(const Vector4 &p_v) const {
        return Vector4(Math::max(x, p_v.x), Math::max(y, p_v.y), Math::max(z, p_v.z), Math::max(w, p_v.w));
    }
    // minf and maxf copy the scalar into all four components and reuse min and max.
    Vector4 minf(real_t p_s) const { return min(Vector4(p_s, p_s, p_s, p_s)); }
    Vector4 maxf(real_t p_s) const { return max(Vector4(p_s, p_s, p_s, p_s)); }

    // All four components must pass for the vectors to count as equal.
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
    Vector4 &operator/=(real_t p_s) { return *this = *this / p_s; }
    Vector4 &operator*=(const Vector4 &p_v) { return *this = *this * p_v; }
    Vector4 &operator/=(const Vector4 &p_v) { return *this = *this / p_v; }

    // Exact comparison. A NaN component makes == false and, since != is its negation, != true.
    constexpr bool operator==(const Vector4 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
    constexpr bool operator!=(const Vector4 &p_v) const { return !(*this == p_v); }
    // Lexicographic over x, y, z, then w. Example: (1, 2, 3, 4) < (1, 2, 3, 5) because only w
    // differs.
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
    // When an earlier component differs, the strict test on it answers <=. Equal vectors give true
    // through w <= w.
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

// Lets a scalar appear on the left, as in 2 * v, by forwarding to the member operator.
constexpr Vector4 operator*(real_t p_s, const Vector4 &p_v) {
    return p_v * p_s;
}
