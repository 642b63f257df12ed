#pragma once

#include "core/math/math_funcs.h"

#include "core/math/vector3.h"

class String;
struct Basis;
enum class EulerOrder;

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
    // The axis need not be unit length; a zero axis gives (0, 0, 0, 0).
    Quaternion(const Vector3 &p_axis, real_t p_angle);
    // The shortest arc turning p_from onto p_to.
    Quaternion(const Vector3 &p_from, const Vector3 &p_to);
    // The rotation Y * X * Z of the Euler angles.
    static Quaternion from_euler(const Vector3 &p_euler);

    real_t &operator[](int p_idx) { return components[p_idx]; }
    const real_t &operator[](int p_idx) const { return components[p_idx]; }

    real_t dot(const Quaternion &p_q) const { return x * p_q.x + y * p_q.y + z * p_q.z + w * p_q.w; }
    real_t length_squared() const { return dot(*this); }
    real_t length() const { return Math::sqrt(length_squared()); }
    // No zero test: the zero quaternion normalises to NaNs.
    void normalize() { *this = *this * (1.0f / length()); }
    Quaternion normalized() const { return *this * (1.0f / length()); }
    bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, float(UNIT_EPSILON)); }

    // The conjugate: the inverse of a unit quaternion.
    Quaternion inverse() const { return Quaternion(-x, -y, -z, w); }
    Vector3 get_axis() const;
    real_t get_angle() const { return 2.0f * Math::acos(w); }
    Vector3 get_euler(EulerOrder p_order) const;
    real_t angle_to(const Quaternion &p_to) const;
    Quaternion log() const;
    Quaternion exp() const;

    Vector3 xform(const Vector3 &p_v) const {
        const Vector3 u(x, y, z);
        const Vector3 uv = u.cross(p_v);
        return p_v + ((uv * w) + u.cross(uv)) * 2.0f;
    }
    Vector3 xform_inv(const Vector3 &p_v) const { return inverse().xform(p_v); }

    // Shortest path; nearly equal rotations blend linearly without renormalising.
    Quaternion slerp(const Quaternion &p_to, real_t p_weight) const;
    // Never negates the target, so the path may be the long one.
    Quaternion slerpni(const Quaternion &p_to, real_t p_weight) const;
    Quaternion spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b,
                                           real_t p_weight) const;
    Quaternion spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a,
                                                   const Quaternion &p_post_b, real_t p_weight, real_t p_b_t,
                                                   real_t p_pre_a_t, real_t p_post_b_t) const;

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
    constexpr Quaternion operator*(const Quaternion &p_q) const {
        return Quaternion(w * p_q.x + x * p_q.w + y * p_q.z - z * p_q.y, w * p_q.y + y * p_q.w + z * p_q.x - x * p_q.z,
                          w * p_q.z + z * p_q.w + x * p_q.y - y * p_q.x, w * p_q.w - x * p_q.x - y * p_q.y - z * p_q.z);
    }
    Quaternion &operator*=(const Quaternion &p_q) { return *this = *this * p_q; }
    Quaternion &operator+=(const Quaternion &p_q) { return *this = *this + p_q; }
    Quaternion &operator-=(const Quaternion &p_q) { return *this = *this - p_q; }
    Quaternion &operator*=(real_t p_s) { return *this = *this * p_s; }
    Quaternion &operator/=(real_t p_s) { return *this = *this / p_s; }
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
