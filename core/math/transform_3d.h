/*
 * Declares a 3D affine transform as a Basis plus an origin, which defaults to the identity at the
 * world origin. Points go through the basis and then get the origin added. Composition a * b
 * applies b first. As in 2D, modifiers come as in-place and copy-returning pairs in global and
 * local forms. inverse and xform_inv assume an orthonormal basis, while affine_inverse accepts any
 * invertible one.
 */
#pragma once

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"

class String;

// Twelve floats in storage order: the basis rows, then the origin.
struct [[nodiscard]] Transform3D {
    Basis basis;
    Vector3 origin;

    constexpr Transform3D() = default;
    constexpr Transform3D(const Basis &p_basis, const Vector3 &p_origin) : basis(p_basis), origin(p_origin) {}
    // Row i of the basis becomes (x[i], y[i], z[i]).
    Transform3D(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z, const Vector3 &p_origin)
        : origin(p_origin) {
        basis.set_columns(p_x, p_y, p_z);
    }

    Vector3 xform(const Vector3 &p_v) const { return basis.xform(p_v) + origin; }
    // The transposed basis: an exact inverse only for an orthonormal basis.
    Vector3 xform_inv(const Vector3 &p_v) const { return basis.xform_inv(p_v - origin); }
    // The normal goes through the inverse transpose so planes survive non-uniform scale.
    Plane xform(const Plane &p_plane) const;
    Plane xform_inv(const Plane &p_plane) const;
    // Exact for the transformed corners without transforming all eight.
    AABB xform(const AABB &p_aabb) const;
    AABB xform_inv(const AABB &p_aabb) const;

    Transform3D operator*(const Transform3D &p_t) const {
        Transform3D t = *this;
        t *= p_t;
        return t;
    }
    Transform3D &operator*=(const Transform3D &p_t) {
        // The origin must be computed with the current basis before that basis is multiplied; in
        // the other order the new basis would move p_t's origin.
        origin = xform(p_t.origin);
        basis *= p_t.basis;
        return *this;
    }
    // Scales the basis and the origin alike.
    Transform3D operator*(real_t p_s) const { return Transform3D(basis * p_s, origin * p_s); }

    void affine_invert();
    Transform3D affine_inverse() const;
    // Exact only for an orthonormal basis.
    void invert();
    Transform3D inverse() const;

    // Parent-frame rotation; the origin turns with it.
    void rotate(const Vector3 &p_axis, real_t p_angle) { *this = rotated(p_axis, p_angle); }
    Transform3D rotated(const Vector3 &p_axis, real_t p_angle) const;
    Transform3D rotated_local(const Vector3 &p_axis, real_t p_angle) const;
    Transform3D looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0),
                           bool p_use_model_front = false) const;
    void set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0),
                     bool p_use_model_front = false);
    // Rotation and scale are blended separately; shear is dropped.
    Transform3D interpolate_with(const Transform3D &p_transform, real_t p_weight) const;

    void scale(const Vector3 &p_scale);
    Transform3D scaled(const Vector3 &p_scale) const;
    Transform3D scaled_local(const Vector3 &p_scale) const;
    void translate_local(real_t p_tx, real_t p_ty, real_t p_tz) { translate_local(Vector3(p_tx, p_ty, p_tz)); }
    // Moves along the basis axes, so scale and rotation apply to the step; translated adds the
    // offset unchanged.
    void translate_local(const Vector3 &p_translation) { origin += basis.xform(p_translation); }
    Transform3D translated(const Vector3 &p_offset) const { return Transform3D(basis, origin + p_offset); }
    Transform3D translated_local(const Vector3 &p_offset) const {
        return Transform3D(basis, origin + basis.xform(p_offset));
    }
    void orthonormalize() { basis.orthonormalize(); }
    Transform3D orthonormalized() const { return Transform3D(basis.orthonormalized(), origin); }
    void orthogonalize() { basis.orthogonalize(); }
    Transform3D orthogonalized() const { return Transform3D(basis.orthogonalized(), origin); }

    // Tolerant comparison of basis and origin, unlike the exact operator==.
    bool is_equal_approx(const Transform3D &p_t) const {
        return basis.is_equal_approx(p_t.basis) && origin.is_equal_approx(p_t.origin);
    }
    bool is_same(const Transform3D &p_t) const { return basis.is_same(p_t.basis) && origin.is_same(p_t.origin); }
    bool is_finite() const { return basis.is_finite() && origin.is_finite(); }

    constexpr bool operator==(const Transform3D &p_t) const { return basis == p_t.basis && origin == p_t.origin; }
    constexpr bool operator!=(const Transform3D &p_t) const { return !(*this == p_t); }

    operator String() const;
};
