/*
 * Out-of-line Vector3 methods: conversions to Vector3i and String, geometric helpers that need a
 * square root, a Basis or branching, per-component spline wrappers, and octahedral packing of unit
 * directions into a Vector2. Rotation goes through a Basis built from an axis and an angle.
 * slerp() builds on rotated(), angle_to() and lerp() from the header. The tangent encode and
 * decode pair wraps the plain octahedron pair, so a Vector2 from octahedron_tangent_encode must be
 * read back with octahedron_tangent_decode.
 */
#include "core/math/vector3.h"

#include "core/error/error_macros.h"
#include "core/math/basis.h"
#include "core/math/vector2.h"
#include "core/math/vector3i.h"
#include "core/string/ustring.h"

// Components must lie within int32_t range, since converting a NaN or out-of-range floating value
// to an integer is undefined in C++.
Vector3::operator Vector3i() const {
    return Vector3i(int32_t(x), int32_t(y), int32_t(z));
}

Vector3::operator String() const {
    return "(" + String::num_real(x, true) + ", " + String::num_real(y, true) + ", " + String::num_real(z, true) + ")";
}

Vector3 Vector3::get_any_perpendicular() const {
    // Near-zero input takes the macro's failure path and returns (0, 0, 0) rather than a
    // direction.
    ERR_FAIL_COND_V_MSG(is_zero_approx(), Vector3(0, 0, 0), "The Vector3 must not be zero.");
    // Crossing with the axis least aligned with this vector keeps the result well conditioned.
    const real_t ax = Math::abs(x);
    // Example: (0, 0, 5) has |x| = 0 as its smallest magnitude, so the helper is (1, 0, 0), and
    // the cross product (0, 5, 0) normalizes to (0, 1, 0).
    const Vector3 helper = (ax <= Math::abs(y) && ax <= Math::abs(z)) ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    return cross(helper).normalized();
}

Vector3 Vector3::snapped(const Vector3 &p_step) const {
    return Vector3(real_t(Math::snapped(x, p_step.x)), real_t(Math::snapped(y, p_step.y)),
                   real_t(Math::snapped(z, p_step.z)));
}

Vector3 Vector3::limit_length(real_t p_len) const {
    const real_t l = length();
    // A zero vector, and any vector no longer than p_len, comes back unchanged. Example: (3, 4, 0)
    // with p_len 2 has length 5, giving (3, 4, 0) / 5 * 2 = (1.2, 1.6, 0).
    if (l > 0 && p_len < l) {
        return *this / l * p_len;
    }
    return *this;
}

Vector3 Vector3::move_toward(const Vector3 &p_to, real_t p_delta) const {
    const Vector3 difference = p_to - *this;
    const real_t distance = difference.length();
    // Snaps to p_to when the step would reach or pass it, and when the points nearly coincide,
    // which also keeps the division below from using a tiny distance. Example: (0, 0, 0) toward
    // (10, 0, 0) with p_delta 3 gives (3, 0, 0), and with p_delta 12 gives (10, 0, 0).
    if (distance <= p_delta || distance < real_t(CMP_EPSILON)) {
        return p_to;
    }
    return *this + difference / distance * p_delta;
}

void Vector3::rotate(const Vector3 &p_axis, real_t p_angle) {
    Basis rotation;
    rotation.set_axis_angle(p_axis, p_angle);
    *this = rotation.xform(*this);
}

Vector3 Vector3::rotated(const Vector3 &p_axis, real_t p_angle) const {
    Vector3 v = *this;
    v.rotate(p_axis, p_angle);
    return v;
}

Basis Vector3::outer(const Vector3 &p_b) const {
    return Basis(x * p_b.x, x * p_b.y, x * p_b.z, y * p_b.x, y * p_b.y, y * p_b.z, z * p_b.x, z * p_b.y, z * p_b.z);
}

Vector3 Vector3::slerp(const Vector3 &p_to, real_t p_weight) const {
    const real_t start_length_sq = length_squared();
    const real_t end_length_sq = p_to.length_squared();
    // Exact zero tests: with no length at either end there is no direction to rotate, so the blend
    // falls back to linear.
    if (start_length_sq == 0.0f || end_length_sq == 0.0f) {
        return lerp(p_to, p_weight);
    }
    Vector3 axis = cross(p_to);
    const real_t axis_length_sq = axis.length_squared();
    if (axis_length_sq == 0.0f) {
        return lerp(p_to, p_weight);
    }
    axis /= Math::sqrt(axis_length_sq);
    const real_t start_length = Math::sqrt(start_length_sq);
    // Rotation keeps the start length, so the rotated vector is rescaled by result_length /
    // start_length. Example: (1, 0, 0) to (0, 2, 0) at weight 0.5 turns 45 degrees of the 90
    // between them, and lerp(1, 2, 0.5) gives length 1.5.
    const real_t result_length = Math::lerp(start_length, Math::sqrt(end_length_sq), p_weight);
    return rotated(axis, angle_to(p_to) * p_weight) * (result_length / start_length);
}

Vector3 Vector3::cubic_interpolate(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b,
                                   real_t p_weight) const {
    return Vector3(Math::cubic_interpolate(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight),
                   Math::cubic_interpolate(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight),
                   Math::cubic_interpolate(z, p_b.z, p_pre_a.z, p_post_b.z, p_weight));
}

Vector3 Vector3::cubic_interpolate_in_time(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b,
                                           real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
    return Vector3(
        Math::cubic_interpolate_in_time(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
        Math::cubic_interpolate_in_time(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
        Math::cubic_interpolate_in_time(z, p_b.z, p_pre_a.z, p_post_b.z, p_weight, p_b_t, p_pre_a_t, p_post_b_t));
}

Vector3 Vector3::bezier_interpolate(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end,
                                    real_t p_t) const {
    return Vector3(Math::bezier_interpolate(x, p_control_1.x, p_control_2.x, p_end.x, p_t),
                   Math::bezier_interpolate(y, p_control_1.y, p_control_2.y, p_end.y, p_t),
                   Math::bezier_interpolate(z, p_control_1.z, p_control_2.z, p_end.z, p_t));
}

Vector3 Vector3::bezier_derivative(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end,
                                   real_t p_t) const {
    return Vector3(Math::bezier_derivative(x, p_control_1.x, p_control_2.x, p_end.x, p_t),
                   Math::bezier_derivative(y, p_control_1.y, p_control_2.y, p_end.y, p_t),
                   Math::bezier_derivative(z, p_control_1.z, p_control_2.z, p_end.z, p_t));
}

Vector2 Vector3::octahedron_encode() const {
    // Dividing by the L1 norm makes |x| + |y| + |z| = 1, placing the point on the octahedron's
    // surface; the input must be non-zero.
    Vector3 n = *this;
    n /= Math::abs(n.x) + Math::abs(n.y) + Math::abs(n.z);
    Vector2 folded;
    // Examples: (0, 0, 1) keeps (0, 0) and ends at (0.5, 0.5); (1, 0, 0) keeps (1, 0) and ends at
    // (1, 0.5); (0, 0, -1) folds to (1, 1) and ends at (1, 1).
    if (n.z >= 0.0f) {
        folded = Vector2(n.x, n.y);
    } else {
        // The lower half folds over the diagonals onto the corners.
        folded.x = (1.0f - Math::abs(n.y)) * (n.x >= 0.0f ? 1.0f : -1.0f);
        folded.y = (1.0f - Math::abs(n.x)) * (n.y >= 0.0f ? 1.0f : -1.0f);
    }
    // Maps the -1..1 square onto 0..1 in each coordinate.
    return folded * 0.5f + Vector2(0.5f, 0.5f);
}

Vector3 Vector3::octahedron_decode(const Vector2 &p_oct) {
    const Vector2 f(p_oct.x * 2.0f - 1.0f, p_oct.y * 2.0f - 1.0f);
    // Undoes the remap and rebuilds z from the L1 constraint; a negative z marks a point from the
    // folded lower half.
    Vector3 n(f.x, f.y, 1.0f - Math::abs(f.x) - Math::abs(f.y));
    // t is how far the point lies past the diamond's edge, and moving x and y toward zero by t
    // undoes the fold. Example: (1, 1) gives f = (1, 1), n = (1, 1, -1) and t = 1, so x and y drop
    // to 0 and the result is (0, 0, -1).
    const real_t t = Math::clamp(-n.z, 0.0f, 1.0f);
    n.x += n.x >= 0 ? -t : t;
    n.y += n.y >= 0 ? -t : t;
    return n.normalized();
}

Vector2 Vector3::octahedron_tangent_encode(float p_sign) const {
    // Keeping the second component off zero lets the sign survive.
    constexpr real_t smallest = 1.0f / 32767.0f;
    Vector2 encoded = octahedron_encode();
    // Example: with y = 0 and a negative p_sign, the result would be 1 - 0.5 = 0.5, which decodes
    // to 0 and reads as positive. Clamped to 1/32767, it lands just under 0.5 and decodes to
    // -1/32767, so the sign stays negative.
    encoded.y = Math::max(encoded.y, smallest);
    // A positive sign leaves y in 0.5..1, and the mirror 1 - y below puts a negative sign in
    // 0..0.5.
    encoded.y = encoded.y * 0.5f + 0.5f;
    if (p_sign < 0) {
        encoded.y = 1.0f - encoded.y;
    }
    return encoded;
}

Vector3 Vector3::octahedron_tangent_decode(const Vector2 &p_oct, float *r_sign) {
    Vector2 compressed = p_oct;
    // r_sign is written through without a check, so it must point to a writable float. Undoing the
    // remap gives y or -y, and the sign is taken before the magnitude is restored for the plain
    // decode.
    compressed.y = compressed.y * 2.0f - 1.0f;
    *r_sign = compressed.y >= 0.0f ? 1.0f : -1.0f;
    compressed.y = Math::abs(compressed.y);
    return octahedron_decode(compressed);
}
