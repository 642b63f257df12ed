#pragma once

#include "core/math/transform_3d.h"
#include "core/math/vector4.h"

class String;

// 4x4 matrix of four column vectors: columns[c][r] is row r of column c.
struct [[nodiscard]] Projection {
    Vector4 columns[4] = {
        Vector4(1, 0, 0, 0),
        Vector4(0, 1, 0, 0),
        Vector4(0, 0, 1, 0),
        Vector4(0, 0, 0, 1),
    };

    constexpr Projection() = default;
    constexpr Projection(const Vector4 &p_x, const Vector4 &p_y, const Vector4 &p_z, const Vector4 &p_w)
        : columns{p_x, p_y, p_z, p_w} {}
    // Basis columns get w = 0, the origin w = 1.
    explicit Projection(const Transform3D &p_transform);

    Vector4 &operator[](int p_idx) { return columns[p_idx]; }
    const Vector4 &operator[](int p_idx) const { return columns[p_idx]; }

    void set_identity() { *this = Projection(); }
    void set_zero() {
        for (Vector4 &column : columns) {
            column = Vector4();
        }
    }

    bool is_same(const Projection &p_m) const {
        return columns[0].is_same(p_m.columns[0]) && columns[1].is_same(p_m.columns[1]) &&
               columns[2].is_same(p_m.columns[2]) && columns[3].is_same(p_m.columns[3]);
    }

    constexpr bool operator==(const Projection &p_m) const {
        return columns[0] == p_m.columns[0] && columns[1] == p_m.columns[1] && columns[2] == p_m.columns[2] &&
               columns[3] == p_m.columns[3];
    }
    constexpr bool operator!=(const Projection &p_m) const { return !(*this == p_m); }

    // Drops the fourth row.
    operator Transform3D() const;
    operator String() const;
};
