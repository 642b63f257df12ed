/*
 * Out-of-line Vector4 methods: formatting as "(x, y, z, w)", and three operations that loop over
 * the four components, calling the matching scalar Math function on each.
 */
#include "core/math/vector4.h"

#include "core/string/ustring.h"

Vector4::operator String() const {
    return "(" + String::num_real(x, true) + ", " + String::num_real(y, true) + ", " + String::num_real(z, true) +
           ", " + String::num_real(w, true) + ")";
}

Vector4 Vector4::cubic_interpolate(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b,
                                   real_t p_weight) const {
    // result starts as zeros and each of the four slots is overwritten; the other vectors are read
    // through operator[].
    Vector4 result;
    for (int i = 0; i < 4; i++) {
        result[i] = Math::cubic_interpolate(coord[i], p_b[i], p_pre_a[i], p_post_b[i], p_weight);
    }
    return result;
}

Vector4 Vector4::cubic_interpolate_in_time(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b,
                                           real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
    Vector4 result;
    for (int i = 0; i < 4; i++) {
        result[i] = Math::cubic_interpolate_in_time(coord[i], p_b[i], p_pre_a[i], p_post_b[i], p_weight, p_b_t,
                                                    p_pre_a_t, p_post_b_t);
    }
    return result;
}

Vector4 Vector4::snapped(const Vector4 &p_step) const {
    Vector4 result;
    for (int i = 0; i < 4; i++) {
        // Each component snaps with its own step from p_step and is cast back to real_t.
        result[i] = real_t(Math::snapped(coord[i], p_step[i]));
    }
    return result;
}
