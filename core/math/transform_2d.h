/*
 * Declares a 2D affine transform held as three column vectors (x axis, y axis, origin) that
 * defaults to the identity. xform applies the basis and then adds the origin. The _inv forms
 * subtract the origin and dot with each column, which undoes xform only for an orthonormal basis;
 * affine_inverse handles general invertible ones. Most mutators have a const twin that returns a
 * copy. Rotation, scale and translation come in global forms, which act in the parent frame, and
 * local forms, which act in the transform's own frame.
 */
#pragma once

#include "core/math/vector2.h"

class String;

// 2x3 affine transform as three columns: the x axis, the y axis and the origin.
struct [[nodiscard]] Transform2D {
    // These defaults make a default-constructed transform the identity.
    Vector2 columns[3] = {
        Vector2(1, 0),
        Vector2(0, 1),
        Vector2(0, 0),
    };

    constexpr Transform2D() = default;
    // Arguments run column by column: the x axis's x and y, then the y axis's, then the origin's.
    constexpr Transform2D(real_t p_xx, real_t p_xy, real_t p_yx, real_t p_yy, real_t p_ox, real_t p_oy)
        : columns{Vector2(p_xx, p_xy), Vector2(p_yx, p_yy), Vector2(p_ox, p_oy)} {}
    constexpr Transform2D(const Vector2 &p_x, const Vector2 &p_y, const Vector2 &p_origin)
        : columns{p_x, p_y, p_origin} {}

    static const Transform2D FLIP_X;
    static const Transform2D FLIP_Y;

    Transform2D(real_t p_rotation, const Vector2 &p_position);
    Transform2D(real_t p_rotation, const Vector2 &p_scale, real_t p_skew, const Vector2 &p_position);

    // Index 2 is the origin; the index is not range-checked.
    Vector2 &operator[](int p_idx) { return columns[p_idx]; }
    const Vector2 &operator[](int p_idx) const { return columns[p_idx]; }

    const Vector2 &get_origin() const { return columns[2]; }
    void set_origin(const Vector2 &p_origin) { columns[2] = p_origin; }

    Vector2 basis_xform(const Vector2 &p_v) const { return columns[0] * p_v.x + columns[1] * p_v.y; }
    // Dots with each column, so it applies the transposed basis. With columns (2,0),(0,2),
    // basis_xform(1,0) is (2,0), but basis_xform_inv of that gives (4,0), not (1,0).
    Vector2 basis_xform_inv(const Vector2 &p_v) const { return Vector2(columns[0].dot(p_v), columns[1].dot(p_v)); }
    Vector2 xform(const Vector2 &p_v) const { return basis_xform(p_v) + columns[2]; }
    Vector2 xform_inv(const Vector2 &p_v) const { return basis_xform_inv(p_v - columns[2]); }

    Transform2D operator*(const Transform2D &p_t) const;
    // this * p_t applies p_t first, so a *= b adds b on the local side.
    Transform2D &operator*=(const Transform2D &p_t) { return *this = *this * p_t; }

    // Zero means the axes are parallel or one of them is zero; negative means the basis is
    // mirrored.
    real_t determinant() const { return columns[0].x * columns[1].y - columns[0].y * columns[1].x; }
    // Transposes the basis: the inverse of a pure rotation only.
    void invert();
    Transform2D inverse() const;
    // Any invertible transform; a zero determinant is not tested.
    void affine_invert();
    Transform2D affine_inverse() const;

    // Uses the x axis alone, so skew does not affect it.
    real_t get_rotation() const { return Math::atan2(columns[0].y, columns[0].x); }
    // Keeps the scale and loses any skew.
    void set_rotation(real_t p_rotation);
    // A mirrored basis reports a negative y scale.
    Vector2 get_scale() const;
    void set_scale(const Vector2 &p_scale);
    real_t get_skew() const;
    void set_skew(real_t p_skew);

    // Global forms act in the parent's frame, local forms in the transform's own.
    void rotate(real_t p_angle) { *this = rotated(p_angle); }
    // The rotation on the left turns about the parent origin and moves the origin too;
    // rotated_local multiplies on the right and keeps the origin.
    Transform2D rotated(real_t p_angle) const { return Transform2D(p_angle, Vector2()) * *this; }
    Transform2D rotated_local(real_t p_angle) const { return *this * Transform2D(p_angle, Vector2()); }
    void scale(const Vector2 &p_scale);
    Transform2D scaled(const Vector2 &p_scale) const;
    void scale_basis(const Vector2 &p_scale);
    Transform2D scaled_local(const Vector2 &p_scale) const;
    void translate_local(real_t p_tx, real_t p_ty) { translate_local(Vector2(p_tx, p_ty)); }
    // Moves along the transform's own axes: with x axis (2,0), a translation of (1,0) adds (2,0)
    // to the origin.
    void translate_local(const Vector2 &p_translation) { columns[2] += basis_xform(p_translation); }
    // Adds the offset in the parent frame, regardless of the basis.
    Transform2D translated(const Vector2 &p_offset) const {
        return Transform2D(columns[0], columns[1], columns[2] + p_offset);
    }
    Transform2D translated_local(const Vector2 &p_offset) const {
        return Transform2D(columns[0], columns[1], columns[2] + basis_xform(p_offset));
    }
    Transform2D untranslated() const { return Transform2D(columns[0], columns[1], Vector2()); }
    void orthonormalize();
    Transform2D orthonormalized() const;
    bool is_conformal() const;

    // Rotation and origin only, turned so that column 0 faces the target.
    Transform2D looking_at(const Vector2 &p_target) const;
    Transform2D interpolate_with(const Transform2D &p_transform, real_t p_weight) const;

    // Compares each column within a tolerance, not exactly as operator== does.
    bool is_equal_approx(const Transform2D &p_t) const {
        return columns[0].is_equal_approx(p_t.columns[0]) && columns[1].is_equal_approx(p_t.columns[1]) &&
               columns[2].is_equal_approx(p_t.columns[2]);
    }
    bool is_same(const Transform2D &p_t) const {
        return columns[0].is_same(p_t.columns[0]) && columns[1].is_same(p_t.columns[1]) &&
               columns[2].is_same(p_t.columns[2]);
    }
    bool is_finite() const { return columns[0].is_finite() && columns[1].is_finite() && columns[2].is_finite(); }

    constexpr bool operator==(const Transform2D &p_t) const {
        return columns[0] == p_t.columns[0] && columns[1] == p_t.columns[1] && columns[2] == p_t.columns[2];
    }
    constexpr bool operator!=(const Transform2D &p_t) const { return !(*this == p_t); }

    operator String() const;
};

// Both flips have determinant -1, so get_scale reports the flipped axis as negative only for
// FLIP_Y.
inline constexpr Transform2D Transform2D::FLIP_X = Transform2D(-1, 0, 0, 1, 0, 0);
inline constexpr Transform2D Transform2D::FLIP_Y = Transform2D(1, 0, 0, -1, 0, 0);
