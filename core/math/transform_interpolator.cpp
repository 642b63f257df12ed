/*
 * Blends two transforms by a fraction, and for each basis chooses how much structure it can rely
 * on. The 2D path uses the transform's own interpolate_with unless exactly one of the two is
 * mirrored. The 3D path lerps the origin and passes the basis to interpolate_basis. That function
 * tests the bases with _test_basis and picks slerp for pure rotations, scaled slerp for rotations
 * with per-axis scale, or lerp otherwise; interpolate_basis_via_method then carries out the
 * choice. The current basis is tested only if the previous one passes, and both tests fill the
 * quaternions for the closeness check.
 */
#include "core/math/transform_interpolator.h"

void TransformInterpolator::interpolate_transform_2d(const Transform2D &p_prev, const Transform2D &p_curr,
                                                     Transform2D &r_result, real_t p_fraction) {
    // A zero determinant counts as unmirrored.
    const bool prev_positive = p_prev.determinant() >= 0;
    const bool curr_positive = p_curr.determinant() >= 0;
    if (prev_positive != curr_positive) {
        // Blending through a flip would spin the basis.
        r_result.columns[0] = p_curr.columns[0];
        r_result.columns[1] = p_curr.columns[1];
        r_result.set_origin(p_prev.get_origin().lerp(p_curr.get_origin(), p_fraction));
        return;
    }
    r_result = p_prev.interpolate_with(p_curr, p_fraction);
}

void TransformInterpolator::interpolate_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr,
                                                     Transform3D &r_result, real_t p_fraction) {
    r_result.origin = p_prev.origin + (p_curr.origin - p_prev.origin) * p_fraction;
    interpolate_basis(p_prev.basis, p_curr.basis, r_result.basis, p_fraction);
}

void TransformInterpolator::interpolate_basis(const Basis &p_prev, const Basis &p_curr, Basis &r_result,
                                              real_t p_fraction) {
    Quaternion from, to;
    // If the previous basis allows only lerp, the current one is never tested and its quaternion
    // stays unset; the check below is guarded for that reason.
    Method method = _test_basis(p_prev, false, from);
    if (method != INTERP_LERP) {
        method = _test_basis(p_curr, false, to);
    }
    // Practically equal rotations gain nothing from a spherical blend.
    if (method != INTERP_LERP && 1.0f - Math::abs(from.dot(to)) <= real_t(CMP_EPSILON)) {
        method = INTERP_LERP;
    }
    interpolate_basis_via_method(p_prev, p_curr, r_result, p_fraction, method);
}

void TransformInterpolator::interpolate_basis_via_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result,
                                                         real_t p_fraction, Method p_method) {
    switch (p_method) {
        case INTERP_SLERP:
            r_result = _basis_slerp_unchecked(p_prev, p_curr, p_fraction);
            return;
        case INTERP_SCALED_SLERP: {
            // Copies, because orthonormalising changes the basis in place.
            Basis from = p_prev;
            Basis to = p_curr;
            const Vector3 from_lengths = _basis_orthonormalize(from);
            const Vector3 to_lengths = _basis_orthonormalize(to);
            r_result = _basis_slerp_unchecked(from, to, p_fraction);
            // Reapplies per-axis lengths blended linearly: an x length of 1 to 3 at fraction 0.5
            // gives 2.
            r_result.scale_local(from_lengths + (to_lengths - from_lengths) * p_fraction);
            return;
        }
        case INTERP_LERP:
            break;
    }
    // A component-wise lerp can cancel a row: (1,0,0) to (-1,0,0) at 0.5 gives zero.
    r_result = p_prev.lerp(p_curr, p_fraction);
    // Never yield an all-zero row.
    constexpr real_t smallest = 0.0001f;
    for (int n = 0; n < 3; n++) {
        if (r_result.rows[n].length_squared() < smallest * smallest) {
            // Setting the diagonal entry gives a collapsed row a tiny extent along its own axis.
            r_result.rows[n][n] = smallest;
        }
    }
}

TransformInterpolator::Method TransformInterpolator::_test_basis(Basis p_basis, bool p_needed_normalize,
                                                                 Quaternion &r_quat) {
    // Squared lengths avoid square roots unless normalising turns out to be needed.
    Vector3 lengths_squared(p_basis.get_column(0).length_squared(), p_basis.get_column(1).length_squared(),
                            p_basis.get_column(2).length_squared());
    Method candidate = INTERP_SLERP;
    const auto is_unit = [](real_t p_l) { return Math::is_equal_approx(p_l, 1.0f, float(UNIT_EPSILON)); };
    if (p_needed_normalize || !is_unit(lengths_squared.x) || !is_unit(lengths_squared.y) ||
        !is_unit(lengths_squared.z)) {
        // A near-zero axis cannot be normalised, so only a lerp is possible.
        if (lengths_squared.x < real_t(CMP_EPSILON) || lengths_squared.y < real_t(CMP_EPSILON) ||
            lengths_squared.z < real_t(CMP_EPSILON)) {
            return INTERP_LERP; // A zero axis.
        }
        for (int i = 0; i < 3; i++) {
            // p_basis is a by-value copy, so normalising it leaves the caller's basis untouched.
            p_basis.set_column(i, p_basis.get_column(i) / Math::sqrt(lengths_squared[i]));
        }
        candidate = INTERP_SCALED_SLERP;
    }
    // Mirrored or skewed bases have no clean rotation.
    if (!Math::is_equal_approx(p_basis.determinant(), 1.0f, 0.01f) || !_basis_is_orthogonal(p_basis)) {
        return INTERP_LERP;
    }
    r_quat = p_basis.get_quaternion();
    // Only a unit quaternion is trusted for slerp.
    return r_quat.is_normalized() ? candidate : INTERP_LERP;
}

bool TransformInterpolator::_basis_is_orthogonal(const Basis &p_basis, real_t p_epsilon) {
    // For a square matrix, B times its transpose equals the identity exactly when B is
    // orthonormal; each entry is compared within p_epsilon.
    const Basis product = p_basis * p_basis.transposed();
    const Basis identity;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            if (!Math::is_equal_approx(product[i][j], identity[i][j], p_epsilon)) {
                return false;
            }
        }
    }
    return true;
}

Basis TransformInterpolator::_basis_slerp_unchecked(const Basis &p_from, const Basis &p_to, real_t p_fraction) {
    const Quaternion from = p_from.get_quaternion();
    Quaternion to = p_to.get_quaternion();
    real_t cosom = from.dot(to);
    // Flipping to to -to keeps the same rotation and makes the blend take the shorter arc.
    if (cosom < 0) {
        cosom = -cosom;
        to = -to;
    }
    real_t scale0 = 1.0f - p_fraction;
    real_t scale1 = p_fraction;
    // When the rotations nearly match, sin(omega) approaches zero, so the linear weights are kept
    // instead: fraction 0.25 gives 0.75 and 0.25.
    if (1.0f - cosom > real_t(CMP_EPSILON)) {
        const real_t omega = Math::acos(cosom);
        const real_t sinom = Math::sin(omega);
        scale0 = Math::sin((1.0f - p_fraction) * omega) / sinom;
        scale1 = Math::sin(p_fraction * omega) / sinom;
    }
    return Basis(from * scale0 + to * scale1);
}

Vector3 TransformInterpolator::_basis_orthonormalize(Basis &r_basis) {
    // Returns the length measured before normalising.
    const auto normalize = [](Vector3 &r_v) {
        const real_t length = r_v.length();
        r_v.normalize();
        return length;
    };
    Vector3 x = r_basis.get_column(0);
    Vector3 y = r_basis.get_column(1);
    Vector3 z = r_basis.get_column(2);
    const real_t lx = normalize(x);
    // y loses its part along x before it is measured, so for x (1,0,0) and y (1,1,0) the returned
    // length is 1, not sqrt(2); z likewise loses its parts along x and y.
    y = y - x * x.dot(y);
    const real_t ly = normalize(y);
    z = z - x * x.dot(z) - y * y.dot(z);
    const real_t lz = normalize(z);
    r_basis.set_columns(x, y, z);
    return Vector3(lx, ly, lz);
}
