#pragma once

#include "core/math/basis.h"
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

    bool is_equal_approx(const Transform3D &p_t) const {
        return basis.is_equal_approx(p_t.basis) && origin.is_equal_approx(p_t.origin);
    }
    bool is_same(const Transform3D &p_t) const { return basis.is_same(p_t.basis) && origin.is_same(p_t.origin); }
    bool is_finite() const { return basis.is_finite() && origin.is_finite(); }

    constexpr bool operator==(const Transform3D &p_t) const { return basis == p_t.basis && origin == p_t.origin; }
    constexpr bool operator!=(const Transform3D &p_t) const { return !(*this == p_t); }

    operator String() const;
};
