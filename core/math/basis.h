#pragma once

#include "core/math/quaternion.h"
#include "core/math/vector3.h"

class String;

// Order in which three axis rotations compose.
enum class EulerOrder {
    XYZ,
    XZY,
    YXZ,
    YZX,
    ZXY,
    ZYX,
};

// 3x3 matrix stored row by row: rows[i][j] is row i, column j, so column j
// (the image of axis j) is component j of every row.
struct [[nodiscard]] Basis {
    Vector3 rows[3] = {
        Vector3(1, 0, 0),
        Vector3(0, 1, 0),
        Vector3(0, 0, 1),
    };

    constexpr Basis() = default;
    constexpr Basis(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx,
                    real_t p_zy, real_t p_zz)
        : rows{Vector3(p_xx, p_xy, p_xz), Vector3(p_yx, p_yy, p_yz), Vector3(p_zx, p_zy, p_zz)} {}
    explicit Basis(const Quaternion &p_quaternion) { set_quaternion(p_quaternion); }

    static const Basis FLIP_X;
    static const Basis FLIP_Y;
    static const Basis FLIP_Z;

    static Basis from_scale(const Vector3 &p_scale) { return Basis(p_scale.x, 0, 0, 0, p_scale.y, 0, 0, 0, p_scale.z); }
    static Basis from_euler(const Vector3 &p_euler, EulerOrder p_order = EulerOrder::YXZ) {
        Basis b;
        b.set_euler(p_euler, p_order);
        return b;
    }
    Basis(const Vector3 &p_axis, real_t p_angle) { set_axis_angle(p_axis, p_angle); }
    // Columns x, y, z.
    Basis(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z) { set_columns(p_x, p_y, p_z); }

    Vector3 &operator[](int p_row) { return rows[p_row]; }
    const Vector3 &operator[](int p_row) const { return rows[p_row]; }

    Vector3 get_column(int p_index) const { return Vector3(rows[0][p_index], rows[1][p_index], rows[2][p_index]); }
    void set_column(int p_index, const Vector3 &p_value) {
        rows[0][p_index] = p_value.x;
        rows[1][p_index] = p_value.y;
        rows[2][p_index] = p_value.z;
    }
    void set_columns(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z) {
        set_column(0, p_x);
        set_column(1, p_y);
        set_column(2, p_z);
    }

    Vector3 xform(const Vector3 &p_v) const { return Vector3(rows[0].dot(p_v), rows[1].dot(p_v), rows[2].dot(p_v)); }
    // The transpose applied: the inverse for an orthonormal basis.
    Vector3 xform_inv(const Vector3 &p_v) const {
        return Vector3(rows[0][0] * p_v.x + rows[1][0] * p_v.y + rows[2][0] * p_v.z,
                       rows[0][1] * p_v.x + rows[1][1] * p_v.y + rows[2][1] * p_v.z,
                       rows[0][2] * p_v.x + rows[1][2] * p_v.y + rows[2][2] * p_v.z);
    }
    Basis operator*(const Basis &p_m) const;
    Basis &operator*=(const Basis &p_m) { return *this = *this * p_m; }
    Basis operator+(const Basis &p_m) const {
        return Basis(rows[0] + p_m.rows[0], rows[1] + p_m.rows[1], rows[2] + p_m.rows[2], true);
    }
    Basis operator-(const Basis &p_m) const {
        return Basis(rows[0] - p_m.rows[0], rows[1] - p_m.rows[1], rows[2] - p_m.rows[2], true);
    }
    Basis operator*(real_t p_s) const { return Basis(rows[0] * p_s, rows[1] * p_s, rows[2] * p_s, true); }
    Basis operator/(real_t p_s) const { return Basis(rows[0] / p_s, rows[1] / p_s, rows[2] / p_s, true); }

    real_t determinant() const;
    void transpose();
    Basis transposed() const;
    // Adjugate over determinant; a singular basis gives non-finite values.
    void invert();
    Basis inverse() const;

    // The axis is used as passed, not normalised.
    void set_axis_angle(const Vector3 &p_axis, real_t p_angle);
    void set_euler(const Vector3 &p_euler, EulerOrder p_order = EulerOrder::YXZ);
    void set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order = EulerOrder::YXZ);
    void set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale);
    static Basis looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0),
                            bool p_use_model_front = false);

    // Global scale multiplies rows, local scale multiplies columns.
    void scale(const Vector3 &p_scale);
    Basis scaled(const Vector3 &p_scale) const;
    void scale_local(const Vector3 &p_scale);
    Basis scaled_local(const Vector3 &p_scale) const;
    Vector3 get_scale_abs() const;
    Vector3 get_scale() const;
    real_t get_uniform_scale() const;

    void orthonormalize();
    Basis orthonormalized() const;
    void orthogonalize();
    Basis orthogonalized() const;
    bool is_orthogonal() const;
    bool is_orthonormal() const;
    bool is_conformal() const;
    bool is_diagonal() const;
    bool is_rotation() const;
    // Jacobi iteration for a symmetric matrix: returns the accumulated rotation.
    Basis diagonalize();

    Basis rotated(const Vector3 &p_axis, real_t p_angle) const;
    void rotate(const Vector3 &p_axis, real_t p_angle);
    Basis rotated_local(const Vector3 &p_axis, real_t p_angle) const;
    void rotate_local(const Vector3 &p_axis, real_t p_angle);
    Basis rotated(const Quaternion &p_quaternion) const;
    void rotate(const Quaternion &p_quaternion);
    void rotate_to_align(Vector3 p_start_direction, Vector3 p_end_direction);

    Vector3 get_euler(EulerOrder p_order = EulerOrder::YXZ) const;
    Vector3 get_euler_normalized(EulerOrder p_order = EulerOrder::YXZ) const;
    Quaternion get_rotation_quaternion() const;
    void get_axis_angle(Vector3 &r_axis, real_t &r_angle) const;

    Basis lerp(const Basis &p_to, real_t p_weight) const;
    Basis slerp(const Basis &p_to, real_t p_weight) const;
    // Rotates nine second-order spherical-harmonic coefficients in place.
    void rotate_sh(real_t *p_values) const;

    // The quaternion of the matrix as it stands; it need not be a rotation.
    Quaternion get_quaternion() const;
    // Scales by 2 / |q|^2, so a non-unit quaternion still gives a rotation.
    void set_quaternion(const Quaternion &p_quaternion);

    bool is_equal_approx(const Basis &p_basis) const {
        return rows[0].is_equal_approx(p_basis.rows[0]) && rows[1].is_equal_approx(p_basis.rows[1]) &&
               rows[2].is_equal_approx(p_basis.rows[2]);
    }
    bool is_same(const Basis &p_basis) const {
        return rows[0].is_same(p_basis.rows[0]) && rows[1].is_same(p_basis.rows[1]) && rows[2].is_same(p_basis.rows[2]);
    }
    bool is_finite() const { return rows[0].is_finite() && rows[1].is_finite() && rows[2].is_finite(); }

    constexpr bool operator==(const Basis &p_basis) const {
        return rows[0] == p_basis.rows[0] && rows[1] == p_basis.rows[1] && rows[2] == p_basis.rows[2];
    }
    constexpr bool operator!=(const Basis &p_basis) const { return !(*this == p_basis); }

    operator String() const;

private:
    // Dot products of a row with this basis' columns.
    real_t tdotx(const Vector3 &p_v) const { return rows[0][0] * p_v[0] + rows[1][0] * p_v[1] + rows[2][0] * p_v[2]; }
    real_t tdoty(const Vector3 &p_v) const { return rows[0][1] * p_v[0] + rows[1][1] * p_v[1] + rows[2][1] * p_v[2]; }
    real_t tdotz(const Vector3 &p_v) const { return rows[0][2] * p_v[0] + rows[1][2] * p_v[1] + rows[2][2] * p_v[2]; }
    // Rows, with a tag so that it does not clash with the column constructor.
    constexpr Basis(const Vector3 &p_row0, const Vector3 &p_row1, const Vector3 &p_row2, bool)
        : rows{p_row0, p_row1, p_row2} {}
    // Orthonormalised copy with a negative determinant turned positive.
    Basis _rotation_part() const;
};

inline constexpr Basis Basis::FLIP_X = Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1);
inline constexpr Basis Basis::FLIP_Y = Basis(1, 0, 0, 0, -1, 0, 0, 0, 1);
inline constexpr Basis Basis::FLIP_Z = Basis(1, 0, 0, 0, 1, 0, 0, 0, -1);

inline Vector3 operator*(const Basis &p_basis, const Vector3 &p_v) {
    return p_basis.xform(p_v);
}
