#pragma once

#include "core/math/quaternion.h"
#include "core/math/vector3.h"

class String;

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
};
