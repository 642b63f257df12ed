/*
 * Checks how TransformInterpolator picks a blending method for a basis, and what each method
 * produces. Pure and uniformly scaled rotations are blended spherically, while zero, mirrored and
 * sheared bases fall back to linear blending. Further tests cover the 2D path, the origin blend,
 * the guard that stops a linear blend from leaving a zero entry, and the lengths returned by
 * orthonormalisation.
 */
#include "core/math/transform_interpolator.h"

#include <gtest/gtest.h>

namespace math_transform_interpolator_test {

constexpr float PI_F = float(Math::PI);

TEST(TransformInterpolator, MirroredPairsJumpInTwoDimensions) {
    Transform2D result;
    const Transform2D flipped(-1, 0, 0, 1, 10, 0);
    // With a mirrored target the basis jumps straight to the flipped one, while the origin still
    // moves half way, from 10 to 5.
    TransformInterpolator::interpolate_transform_2d(Transform2D(), flipped, result, 0.5f);
    EXPECT_EQ(result, Transform2D(-1, 0, 0, 1, 5, 0));
    const Transform2D a(0.2f, Vector2(1, 2)), b(1.4f, Vector2(5, -2));
    TransformInterpolator::interpolate_transform_2d(a, b, result, 0.3f);
    // For two plain rotations the result must equal Transform2D::interpolate_with exactly.
    EXPECT_EQ(result, a.interpolate_with(b, 0.3f));
}

TEST(TransformInterpolator, MethodFollowsTheBases) {
    Quaternion q;
    const Basis rotation(Vector3(0, 1, 0), 0.5f);
    // An orthonormal basis classifies as plain slerp, and a uniformly scaled one as scaled slerp.
    EXPECT_EQ(TransformInterpolator::_test_basis(rotation, false, q), TransformInterpolator::INTERP_SLERP);
    EXPECT_EQ(TransformInterpolator::_test_basis(rotation.scaled(Vector3(2, 2, 2)), false, q),
              TransformInterpolator::INTERP_SCALED_SLERP);
    struct Case {
        const char *what;
        Basis basis;
    };
    const Case lerp_cases[] = {
        {"zero column", Basis(0, 0, 0, 0, 1, 0, 0, 0, 1)},
        {"mirrored", Basis::from_scale(Vector3(-1, 1, 1))},
        {"sheared", Basis(1, 0.5f, 0, 0, 1, 0, 0, 0, 1)},
    };
    for (const Case &c : lerp_cases) {
        EXPECT_EQ(TransformInterpolator::_test_basis(c.basis, false, q), TransformInterpolator::INTERP_LERP) << c.what;
    }
}

TEST(TransformInterpolator, SphericalBlends) {
    Basis result;
    const Basis from, to(Vector3(0, 1, 0), PI_F / 2);
    TransformInterpolator::interpolate_basis(from, to, result, 0.5f);
    EXPECT_TRUE(result.is_equal_approx(Basis(Vector3(0, 1, 0), PI_F / 4)));

    // Column lengths 2 and 4 blend to 3, while the rotation still turns half way, to pi/4.
    TransformInterpolator::interpolate_basis(from.scaled(Vector3(2, 2, 2)), to.scaled(Vector3(4, 4, 4)), result, 0.5f);
    EXPECT_TRUE(result.orthonormalized().is_equal_approx(Basis(Vector3(0, 1, 0), PI_F / 4)));
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(result.get_column(i).length(), 3, 1e-5);
    }

    Transform3D moved;
    TransformInterpolator::interpolate_transform_3d(Transform3D(from, Vector3()), Transform3D(to, Vector3(2, 0, 0)),
                                                    moved, 0.25f);
    // The origin moves linearly: 2 * 0.25 = 0.5.
    EXPECT_EQ(moved.origin, Vector3(0.5f, 0, 0));
}

TEST(TransformInterpolator, LerpNeverLeavesAZeroRow) {
    Basis result;
    const Basis a(0, 0, 0, 0, 1, 0, 0, 0, 1), b(0, 0, 0, 0, 2, 0, 0, 0, 2);
    TransformInterpolator::interpolate_basis(a, b, result, 0.5f);
    // Blending a zero entry with zero would leave 0, but the result holds 0.0001; the other
    // diagonal is the plain midpoint of 1 and 2.
    EXPECT_EQ(result[0][0], 0.0001f);
    EXPECT_EQ(result[1][1], 1.5f);
}

TEST(TransformInterpolator, OrthonormaliseReportsLengths) {
    Basis basis;
    basis.set_columns(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(0, 0, 0));
    // The returned lengths are taken after earlier columns are removed: (1, 3, 0) minus its X part
    // leaves (0, 3, 0), length 3, and the zero column stays zero with length 0.
    EXPECT_EQ(TransformInterpolator::_basis_orthonormalize(basis), Vector3(2, 3, 0));
    EXPECT_EQ(basis.get_column(0), Vector3(1, 0, 0));
    EXPECT_EQ(basis.get_column(1), Vector3(0, 1, 0));
    EXPECT_EQ(basis.get_column(2), Vector3(0, 0, 0));
}

} // namespace math_transform_interpolator_test
