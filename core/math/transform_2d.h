#pragma once

#include "core/math/vector2.h"

class String;

// 2x3 affine transform as three columns: the x axis, the y axis and the origin.
struct [[nodiscard]] Transform2D {
    Vector2 columns[3] = {
        Vector2(1, 0),
        Vector2(0, 1),
        Vector2(0, 0),
    };

    constexpr Transform2D() = default;
    constexpr Transform2D(real_t p_xx, real_t p_xy, real_t p_yx, real_t p_yy, real_t p_ox, real_t p_oy)
        : columns{Vector2(p_xx, p_xy), Vector2(p_yx, p_yy), Vector2(p_ox, p_oy)} {}
    constexpr Transform2D(const Vector2 &p_x, const Vector2 &p_y, const Vector2 &p_origin)
        : columns{p_x, p_y, p_origin} {}

    Vector2 &operator[](int p_idx) { return columns[p_idx]; }
    const Vector2 &operator[](int p_idx) const { return columns[p_idx]; }

    const Vector2 &get_origin() const { return columns[2]; }
    void set_origin(const Vector2 &p_origin) { columns[2] = p_origin; }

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
