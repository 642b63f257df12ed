/*
 * Declares Vector3, a three-component real_t value type with component-wise arithmetic, geometric
 * queries, interpolation and octahedral direction packing. Short methods are inline here and the
 * rest are in vector3.cpp. The components sit in a union, so x, y and z alias coord[0..2], which
 * operator[] and the Axis enum index. Comparison operators order vectors lexicographically by x,
 * then y, then z, and the direction constants are defined after the struct body.
 */
#pragma once

#include "core/math/math_funcs.h"
#include "core/templates/hashfuncs.h"

class String;
struct Vector3i;
struct Vector2;
struct Basis;

// [[nodiscard]] on the type makes any discarded by-value Vector3 result a warning, which flags
// calls such as v.normalized() written where v.normalize() was meant.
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

    // Right-handed, y up, -z forward; a model's front faces +z.
    static const Vector3 LEFT;
    static const Vector3 RIGHT;
    static const Vector3 UP;
    static const Vector3 DOWN;
    static const Vector3 FORWARD;
    static const Vector3 BACK;
    // The MODEL_ constants mirror the world ones in x and z: MODEL_LEFT equals RIGHT, MODEL_RIGHT
    // equals LEFT, MODEL_FRONT equals BACK and MODEL_REAR equals FORWARD, while top and bottom
    // match UP and DOWN.
    static const Vector3 MODEL_LEFT;
    static const Vector3 MODEL_RIGHT;
    static const Vector3 MODEL_TOP;
    static const Vector3 MODEL_BOTTOM;
    static const Vector3 MODEL_FRONT;
    static const Vector3 MODEL_REAR;

    constexpr Vector3() : x(0), y(0), z(0) {}
    constexpr Vector3(real_t p_x, real_t p_y, real_t p_z) : x(p_x), y(p_y), z(p_z) {}

    // No bounds check: p_axis must be 0, 1 or 2 (AXIS_X to AXIS_Z).
    real_t &operator[](int p_axis) { return coord[p_axis]; }
    const real_t &operator[](int p_axis) const { return coord[p_axis]; }

    real_t dot(const Vector3 &p_v) const { return x * p_v.x + y * p_v.y + z * p_v.z; }
    // Right-handed: (1, 0, 0) cross (0, 1, 0) = (0*0 - 0*1, 0*0 - 1*0, 1*1 - 0*0) = (0, 0, 1).
    // Swapping the operands negates the result, and parallel vectors give zero.
    Vector3 cross(const Vector3 &p_v) const {
        return Vector3(y * p_v.z - z * p_v.y, z * p_v.x - x * p_v.z, x * p_v.y - y * p_v.x);
    }
    // Comparing squared lengths avoids the square root when only the ordering of lengths matters.
    real_t length_squared() const { return x * x + y * y + z * z; }
    real_t length() const { return Math::sqrt(length_squared()); }
    // A vector of squared length exactly 0 stays zero.
    void normalize() {
        const real_t l2 = length_squared();
        if (l2 == 0) {
            x = y = z = 0;
        } else {
            // Example: (3, 0, 4) has l2 = 25 and l = 5, giving (0.6, 0, 0.8).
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

    // The tolerance applies to the squared length, which saves a square root.
    bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, float(UNIT_EPSILON)); }
    real_t distance_to(const Vector3 &p_to) const { return (p_to - *this).length(); }
    real_t distance_squared_to(const Vector3 &p_to) const { return (p_to - *this).length_squared(); }
    Vector3 direction_to(const Vector3 &p_to) const { return (p_to - *this).normalized(); }
    // In 0..pi.
    real_t angle_to(const Vector3 &p_to) const { return Math::atan2(cross(p_to).length(), dot(p_to)); }
    // The sign follows which side of p_axis the cross product points to. If the cross product is
    // zero or perpendicular to p_axis, the angle stays non-negative.
    real_t signed_angle_to(const Vector3 &p_to, const Vector3 &p_axis) const {
        const real_t unsigned_angle = angle_to(p_to);
        return cross(p_to).dot(p_axis) < 0 ? -unsigned_angle : unsigned_angle;
    }
    // A unit vector perpendicular to this one; a zero vector is refused.
    Vector3 get_any_perpendicular() const;

    // Compares signed values, not magnitudes, so (-5, 1, 2) has AXIS_X as its minimum. Ties go to
    // the later axis for the minimum and the earlier for the maximum: (1, 1, 2) gives AXIS_Y, and
    // max_axis_index of (2, 2, 1) gives AXIS_X.
    int min_axis_index() const { return x < y ? (x < z ? AXIS_X : AXIS_Z) : (y < z ? AXIS_Y : AXIS_Z); }
    int max_axis_index() const { return x < y ? (y < z ? AXIS_Z : AXIS_Y) : (x < z ? AXIS_Z : AXIS_X); }

    Vector3 abs() const { return Vector3(Math::abs(x), Math::abs(y), Math::abs(z)); }
    Vector3 sign() const { return Vector3(Math::sign(x), Math::sign(y), Math::sign(z)); }
    Vector3 floor() const { return Vector3(Math::floor(x), Math::floor(y), Math::floor(z)); }
    Vector3 ceil() const { return Vector3(Math::ceil(x), Math::ceil(y), Math::ceil(z)); }
    Vector3 round() const { return Vector3(Math::round(x), Math::round(y), Math::round(z)); }
    // A NaN in this vector yields the other's component.
    Vector3 min(const Vector3 &p_v) const {
        return Vector3(Math::min(x, p_v.x), Math::min(y, p_v.y), Math::min(z, p_v.z));
    }
    Vector3 max(const Vector3 &p_v) const {
        return Vector3(Math::max(x, p_v.x), Math::max(y, p_v.y), Math::max(z, p_v.z));
    }
    // The scalar forms copy the value into all three components and reuse the vector versions.
    Vector3 minf(real_t p_s) const { return min(Vector3(p_s, p_s, p_s)); }
    Vector3 maxf(real_t p_s) const { return max(Vector3(p_s, p_s, p_s)); }
    // No test for zero: a zero component gives an infinity of its sign.
    Vector3 inverse() const { return Vector3(1.0f / x, 1.0f / y, 1.0f / z); }
    Vector3 clamp(const Vector3 &p_min, const Vector3 &p_max) const {
        return Vector3(Math::clamp(x, p_min.x, p_max.x), Math::clamp(y, p_min.y, p_max.y),
                       Math::clamp(z, p_min.z, p_max.z));
    }
    Vector3 clampf(real_t p_min, real_t p_max) const {
        return Vector3(Math::clamp(x, p_min, p_max), Math::clamp(y, p_min, p_max), Math::clamp(z, p_min, p_max));
    }
    Vector3 posmod(real_t p_mod) const {
        return Vector3(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod), Math::fposmod(z, p_mod));
    }
    Vector3 posmodv(const Vector3 &p_modv) const {
        return Vector3(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y), Math::fposmod(z, p_modv.z));
    }
    Vector3 snapped(const Vector3 &p_step) const;
    Vector3 snappedf(real_t p_step) const { return snapped(Vector3(p_step, p_step, p_step)); }
    // With the default p_len, the result is at most unit length.
    Vector3 limit_length(real_t p_len = 1.0f) const;
    Vector3 move_toward(const Vector3 &p_to, real_t p_delta) const;
    // The axis is expected to be unit length and is not checked.
    void rotate(const Vector3 &p_axis, real_t p_angle);
    Vector3 rotated(const Vector3 &p_axis, real_t p_angle) const;
    // Row i, column j is this[i] * p_b[j].
    Basis outer(const Vector3 &p_b) const;

    // No guard: a zero p_b gives NaN components.
    Vector3 project(const Vector3 &p_b) const { return p_b * (dot(p_b) / p_b.length_squared()); }
    // The normal is expected to be unit length and is not checked.
    Vector3 slide(const Vector3 &p_normal) const { return *this - p_normal * dot(p_normal); }
    // Mirrors this vector about the line along p_normal: (1, -1, 0) with normal (0, 1, 0) gives
    // (0, -2, 0) - (1, -1, 0) = (-1, -1, 0). bounce() negates that to (1, 1, 0), the direction
    // after striking a surface with that normal.
    Vector3 reflect(const Vector3 &p_normal) const { return p_normal * 2.0f * dot(p_normal) - *this; }
    Vector3 bounce(const Vector3 &p_normal) const { return -reflect(p_normal); }

    // The weight is not clamped, so values outside 0..1 extrapolate past either end.
    Vector3 lerp(const Vector3 &p_to, real_t p_weight) const { return *this + (p_to - *this) * p_weight; }
    // Parallel or opposite vectors have no rotation axis and blend linearly.
    Vector3 slerp(const Vector3 &p_to, real_t p_weight) const;
    // Each spline method applies the matching scalar Math function to x, y and z independently,
    // with the same weight and times for all three; p_b comes before p_pre_a in the argument list.
    Vector3 cubic_interpolate(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b,
                              real_t p_weight) const;
    Vector3 cubic_interpolate_in_time(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b,
                                      real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;
    Vector3 bezier_interpolate(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end,
                               real_t p_t) const;
    Vector3 bezier_derivative(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end,
                              real_t p_t) const;

    // Packs a unit direction into two numbers in 0..1 (octahedral mapping).
    Vector2 octahedron_encode() const;
    // Static, because it builds a vector from a Vector2 alone; the result is normalized.
    static Vector3 octahedron_decode(const Vector2 &p_oct);
    // The bitangent's sign rides in the second component's half.
    Vector2 octahedron_tangent_encode(float p_sign) const;
    static Vector3 octahedron_tangent_decode(const Vector2 &p_oct, float *r_sign);

    // All three components must pass, each through the matching scalar Math test.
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

    // get_any_perpendicular() uses this test to reject near-zero input.
    bool is_zero_approx() const {
        return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z);
    }
    bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z); }

    constexpr Vector3 operator+(const Vector3 &p_v) const { return Vector3(x + p_v.x, y + p_v.y, z + p_v.z); }
    constexpr Vector3 operator-(const Vector3 &p_v) const { return Vector3(x - p_v.x, y - p_v.y, z - p_v.z); }
    // Component-wise product and quotient, not a dot or cross product.
    constexpr Vector3 operator*(const Vector3 &p_v) const { return Vector3(x * p_v.x, y * p_v.y, z * p_v.z); }
    constexpr Vector3 operator/(const Vector3 &p_v) const { return Vector3(x / p_v.x, y / p_v.y, z / p_v.z); }
    constexpr Vector3 operator*(real_t p_s) const { return Vector3(x * p_s, y * p_s, z * p_s); }
    constexpr Vector3 operator/(real_t p_s) const { return Vector3(x / p_s, y / p_s, z / p_s); }
    constexpr Vector3 operator-() const { return Vector3(-x, -y, -z); }
    // Compound assignments are built on the binary operators, so they share their behaviour.
    Vector3 &operator+=(const Vector3 &p_v) { return *this = *this + p_v; }
    Vector3 &operator-=(const Vector3 &p_v) { return *this = *this - p_v; }
    Vector3 &operator*=(const Vector3 &p_v) { return *this = *this * p_v; }
    Vector3 &operator/=(const Vector3 &p_v) { return *this = *this / p_v; }
    Vector3 &operator*=(real_t p_s) { return *this = *this * p_s; }
    Vector3 &operator/=(real_t p_s) { return *this = *this / p_s; }

    // Exact comparison; use is_equal_approx for tolerance. A NaN component makes == false and !=
    // true.
    constexpr bool operator==(const Vector3 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
    constexpr bool operator!=(const Vector3 &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }
    // Lexicographic: x decides unless equal, then y, then z. Example: (1, 5, 0) < (2, 0, 0)
    // because x alone decides.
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
    // When x differs, the strict test on x already answers <=. Equality counts only at z, so equal
    // vectors give true.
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

// Lets a scalar appear on the left, as in 2 * v, by forwarding to the member operator.
constexpr Vector3 operator*(real_t p_s, const Vector3 &p_v) {
    return p_v * p_s;
}

// Defined outside the struct because a class is incomplete inside its own body, so a constexpr
// member of that type cannot be initialized there; inline gives one definition across translation
// units.
inline constexpr Vector3 Vector3::LEFT = Vector3(-1, 0, 0);
inline constexpr Vector3 Vector3::RIGHT = Vector3(1, 0, 0);
inline constexpr Vector3 Vector3::UP = Vector3(0, 1, 0);
inline constexpr Vector3 Vector3::DOWN = Vector3(0, -1, 0);
inline constexpr Vector3 Vector3::FORWARD = Vector3(0, 0, -1);
inline constexpr Vector3 Vector3::BACK = Vector3(0, 0, 1);
inline constexpr Vector3 Vector3::MODEL_LEFT = Vector3(1, 0, 0);
inline constexpr Vector3 Vector3::MODEL_RIGHT = Vector3(-1, 0, 0);
inline constexpr Vector3 Vector3::MODEL_TOP = Vector3(0, 1, 0);
inline constexpr Vector3 Vector3::MODEL_BOTTOM = Vector3(0, -1, 0);
inline constexpr Vector3 Vector3::MODEL_FRONT = Vector3(0, 0, 1);
inline constexpr Vector3 Vector3::MODEL_REAR = Vector3(0, 0, -1);
