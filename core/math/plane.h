#pragma once

#include "core/math/vector3.h"

class String;

// The points p of the plane satisfy normal . p == d.
struct [[nodiscard]] Plane {
    Vector3 normal;
    real_t d = 0;

    constexpr Plane() = default;
    constexpr Plane(real_t p_a, real_t p_b, real_t p_c, real_t p_d) : normal(p_a, p_b, p_c), d(p_d) {}
    constexpr Plane(const Vector3 &p_normal, real_t p_d = 0) : normal(p_normal), d(p_d) {}

    bool is_equal_approx(const Plane &p_plane) const {
        return normal.is_equal_approx(p_plane.normal) && Math::is_equal_approx(d, p_plane.d);
    }
    bool is_same(const Plane &p_plane) const { return normal.is_same(p_plane.normal) && Math::is_same(d, p_plane.d); }
    bool is_finite() const { return normal.is_finite() && Math::is_finite(d); }

    constexpr bool operator==(const Plane &p_plane) const { return normal == p_plane.normal && d == p_plane.d; }
    constexpr bool operator!=(const Plane &p_plane) const { return normal != p_plane.normal || d != p_plane.d; }

    operator String() const;
};
