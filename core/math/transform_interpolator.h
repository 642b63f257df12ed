#pragma once

#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"

// Blends the transform of the previous physics tick with the current one for
// smooth motion between ticks. Stateless.
class TransformInterpolator {
public:
    enum Method {
        INTERP_LERP,
        INTERP_SLERP,
        INTERP_SCALED_SLERP,
    };

    // A mirrored pair is not blended: the basis jumps, the origin moves.
    static void interpolate_transform_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result,
                                         real_t p_fraction);
    static void interpolate_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result,
                                         real_t p_fraction);
    static void interpolate_basis(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction);
    static void interpolate_basis_via_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result,
                                             real_t p_fraction, Method p_method);

    // Which blend a basis allows; writes its rotation when it gets that far.
    static Method _test_basis(Basis p_basis, bool p_needed_normalize, Quaternion &r_quat);
    static bool _basis_is_orthogonal(const Basis &p_basis, real_t p_epsilon = 0.01f);
    static Basis _basis_slerp_unchecked(const Basis &p_from, const Basis &p_to, real_t p_fraction);
    // Gram-Schmidt on the columns; returns their lengths before normalising.
    static Vector3 _basis_orthonormalize(Basis &r_basis);
};
