#pragma once

#include "core/math/math_funcs.h"

class String;
struct Basis;

// Rotation as (x, y, z, w); q and -q denote the same rotation.
struct [[nodiscard]] Quaternion {
    union {
        struct {
            real_t x;
            real_t y;
            real_t z;
            real_t w;
        };
        real_t components[4];
    };

    constexpr Quaternion() : x(0), y(0), z(0), w(1) {}
    constexpr Quaternion(real_t p_x, real_t p_y, real_t p_z, real_t p_w) : x(p_x), y(p_y), z(p_z), w(p_w) {}
    // The rotation of the basis as it stands (Basis::get_quaternion).
    explicit Quaternion(const Basis &p_basis);

    real_t &operator[](int p_idx) { return components[p_idx]; }
    const real_t &operator[](int p_idx) const { return components[p_idx]; }

    real_t dot(const Quaternion &p_q) const { return x * p_q.x + y * p_q.y + z * p_q.z + w * p_q.w; }
    real_t length_squared() const { return dot(*this); }
    real_t length() const { return Math::sqrt(length_squared()); }
    // No zero test: the zero quaternion normalises to NaNs.
    void normalize() { *this = *this * (1.0f / length()); }
    Quaternion normalized() const { return *this * (1.0f / length()); }
    bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, float(UNIT_EPSILON)); }

    bool is_equal_approx(const Quaternion &p_q) const {
        return Math::is_equal_approx(x, p_q.x) && Math::is_equal_approx(y, p_q.y) && Math::is_equal_approx(z, p_q.z) &&
               Math::is_equal_approx(w, p_q.w);
    }
    bool is_same(const Quaternion &p_q) const {
        return Math::is_same(x, p_q.x) && Math::is_same(y, p_q.y) && Math::is_same(z, p_q.z) && Math::is_same(w, p_q.w);
    }
    bool is_finite() const {
        return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w);
    }

    constexpr Quaternion operator+(const Quaternion &p_q) const {
        return Quaternion(x + p_q.x, y + p_q.y, z + p_q.z, w + p_q.w);
    }
    constexpr Quaternion operator-(const Quaternion &p_q) const {
        return Quaternion(x - p_q.x, y - p_q.y, z - p_q.z, w - p_q.w);
    }
    constexpr Quaternion operator-() const { return Quaternion(-x, -y, -z, -w); }
    constexpr Quaternion operator*(real_t p_s) const { return Quaternion(x * p_s, y * p_s, z * p_s, w * p_s); }
    constexpr Quaternion operator/(real_t p_s) const { return *this * (1.0f / p_s); }

    constexpr bool operator==(const Quaternion &p_q) const {
        return x == p_q.x && y == p_q.y && z == p_q.z && w == p_q.w;
    }
    constexpr bool operator!=(const Quaternion &p_q) const { return !(*this == p_q); }

    // Components without a forced ".0": the identity reads (0, 0, 0, 1).
    operator String() const;
};

constexpr Quaternion operator*(real_t p_s, const Quaternion &p_q) {
    return p_q * p_s;
}
