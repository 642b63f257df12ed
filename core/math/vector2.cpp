/*
 * Out-of-line Vector2 operations: conversion to integer and text forms, rotation, snapping, length
 * limiting and movement, plus interpolation that mostly runs the Math scalar version once per
 * component.
 */
#include "core/math/vector2.h"

#include "core/math/vector2i.h"
#include "core/string/ustring.h"

Vector2::operator Vector2i() const {
    return Vector2i(int32_t(x), int32_t(y));
}

Vector2::operator String() const {
    return "(" + String::num_real(x, true) + ", " + String::num_real(y, true) + ")";
}

// Applies the 2D rotation matrix; positive angles turn +x toward +y, e.g. (1,0) rotated by PI/2
// gives about (0,1).
Vector2 Vector2::rotated(real_t p_by) const {
    const real_t sine = Math::sin(p_by);
    const real_t cosine = Math::cos(p_by);
    return Vector2(x * cosine - y * sine, x * sine + y * cosine);
}

Vector2 Vector2::snapped(const Vector2 &p_step) const {
    return Vector2(real_t(Math::snapped(x, p_step.x)), real_t(Math::snapped(y, p_step.y)));
}

// Only ever shortens: a shorter or zero vector comes back unchanged, and (3,4) limited to 2 gives
// (1.2,1.6).
Vector2 Vector2::limit_length(real_t p_len) const {
    const real_t l = length();
    if (l > 0 && p_len < l) {
        return *this / l * p_len;
    }
    return *this;
}

// Jumps straight to p_to when it is within p_delta, or when the gap is under CMP_EPSILON, which
// keeps the division off near-zero distances. A negative p_delta moves away from p_to.
Vector2 Vector2::move_toward(const Vector2 &p_to, real_t p_delta) const {
    const Vector2 difference = p_to - *this;
    const real_t distance = difference.length();
    if (distance <= p_delta || distance < real_t(CMP_EPSILON)) {
        return p_to;
    }
    return *this + difference / distance * p_delta;
}

// A zero-length end has no angle, so this falls back to lerp. For example, (1,0) to (0,2) at
// weight 0.5 turns by PI/4 and scales to length 1.5, giving about (1.06,1.06).
Vector2 Vector2::slerp(const Vector2 &p_to, real_t p_weight) const {
    const real_t start_length_sq = length_squared();
    const real_t end_length_sq = p_to.length_squared();
    if (start_length_sq == 0.0f || end_length_sq == 0.0f) {
        return lerp(p_to, p_weight);
    }
    const real_t start_length = Math::sqrt(start_length_sq);
    const real_t result_length = Math::lerp(start_length, Math::sqrt(end_length_sq), p_weight);
    return rotated(angle_to(p_to) * p_weight) * (result_length / start_length);
}

Vector2 Vector2::cubic_interpolate(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b,
                                   real_t p_weight) const {
    return Vector2(Math::cubic_interpolate(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight),
                   Math::cubic_interpolate(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight));
}

Vector2 Vector2::cubic_interpolate_in_time(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b,
                                           real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
    return Vector2(
        Math::cubic_interpolate_in_time(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
        Math::cubic_interpolate_in_time(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t));
}

Vector2 Vector2::bezier_interpolate(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end,
                                    real_t p_t) const {
    return Vector2(Math::bezier_interpolate(x, p_control_1.x, p_control_2.x, p_end.x, p_t),
                   Math::bezier_interpolate(y, p_control_1.y, p_control_2.y, p_end.y, p_t));
}

Vector2 Vector2::bezier_derivative(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end,
                                   real_t p_t) const {
    return Vector2(Math::bezier_derivative(x, p_control_1.x, p_control_2.x, p_end.x, p_t),
                   Math::bezier_derivative(y, p_control_1.y, p_control_2.y, p_end.y, p_t));
}
