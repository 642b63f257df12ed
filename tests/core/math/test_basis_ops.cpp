/*
 * Checks Basis arithmetic and rotation helpers against hand-worked matrices: inverse, determinant,
 * transpose and transforms, the scale readers, orthonormalisation, diagonalisation, Euler and
 * axis-angle conversions, alignment, looking-at and interpolation. expect_basis_near compares all
 * nine elements within a tolerance wherever float rounding makes exact equality fragile, and names
 * the failing row and column. Tests that expect error reports wrap the calls in an ErrorCapture
 * and check the exact count and text.
 */
#include "core/math/basis.h"
#include "math_test_utils.h"

#include <gtest/gtest.h>

namespace math_basis_ops_test {

constexpr float PI_F = float(Math::PI);

void expect_basis_near(const Basis &p_a, const Basis &p_b, float p_tolerance = 1e-5f) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            EXPECT_NEAR(p_a[i][j], p_b[i][j], p_tolerance) << "element " << i << ", " << j;
        }
    }
}

TEST(BasisOps, InverseTransposeAndProducts) {
    // Expanding the determinant along the first row gives 2·(3·4 − 1·0) − 1·(0·4 − 1·1) + 0 = 24 +
    // 1 = 25, so the inverse exists; xform of (1, 1, 1) sums each row, giving 3, 4 and 5.
    const Basis m(2, 1, 0, 0, 3, 1, 1, 0, 4);
    expect_basis_near(m * m.inverse(), Basis());
    EXPECT_FLOAT_EQ(m.determinant(), 25);
    EXPECT_EQ(m.transposed(), Basis(2, 0, 1, 1, 3, 0, 0, 1, 4));
    EXPECT_EQ(m.xform(Vector3(1, 1, 1)), Vector3(3, 4, 5));
    // xform_inv is expected to apply the transpose, which equals the inverse only for orthonormal
    // bases; m is not one.
    EXPECT_EQ(m.xform_inv(Vector3(1, 2, 3)), m.transposed().xform(Vector3(1, 2, 3)));
    EXPECT_FALSE(Basis(1, 2, 3, 2, 4, 6, 0, 0, 1).inverse().is_finite()) << "singular: no test, no report";
}

TEST(BasisOps, Scale) {
    // The rows would give lengths 1, 0 and 1, but the determinant's sign multiplies all three, so
    // a zero determinant zeroes the whole result.
    EXPECT_EQ(Basis(1, 0, 0, 0, 0, 0, 0, 0, 1).get_scale(), Vector3(0, 0, 0)) << "determinant 0 gives sign 0";
    // Determinant −2 has sign −1, which flips every length: (2, 1, 1) becomes (−2, −1, −1).
    EXPECT_EQ(Basis::from_scale(Vector3(-2, 1, 1)).get_scale(), Vector3(-2, -1, -1));
    // Row lengths √3, 1 and 1 average to about 1.244; the column lengths 1, √2 and √2 would
    // average about 1.276.
    EXPECT_NEAR(Basis(1, 1, 1, 0, 1, 0, 0, 0, 1).get_uniform_scale(), (std::sqrt(3.0f) + 2) / 3, 1e-6)
        << "row lengths, not columns";
    const Basis m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // scaled multiplies row i by scale[i], so row 1 becomes 8, 10, 12; scaled_local multiplies
    // column j by scale[j], so row 0 becomes 1, 4, 9.
    EXPECT_EQ(m.scaled(Vector3(1, 2, 3)), Basis(1, 2, 3, 8, 10, 12, 21, 24, 27));
    EXPECT_EQ(m.scaled_local(Vector3(1, 2, 3)), Basis(1, 4, 9, 4, 10, 18, 7, 16, 27));
}

TEST(BasisOps, OrthonormalisationAndOrthogonality) {
    const Basis skewed(2, 1, 0, 0, 1, 0, 0, 0, 3);
    // The columns are (2, 0, 0), (1, 1, 0) and (0, 0, 3); removing the x part from the second and
    // normalising all three leaves the identity.
    const Basis on = skewed.orthonormalized();
    EXPECT_TRUE(on.is_orthonormal());
    expect_basis_near(on, Basis());
    const Basis og = skewed.orthogonalized();
    EXPECT_TRUE(og.is_orthogonal());
    EXPECT_FALSE(og.is_orthonormal());
    EXPECT_NEAR(og.get_column(0).length(), 2, 1e-5);
    EXPECT_TRUE(Basis::from_scale(Vector3(2, 2, 2)).is_conformal());
    EXPECT_FALSE(Basis::from_scale(Vector3(2, 1, 2)).is_conformal());
    // A zero column stays zero.
    EXPECT_EQ(Basis(0, 0, 0, 0, 1, 0, 0, 0, 1).orthonormalized().get_column(0), Vector3(0, 0, 0));
}

TEST(BasisOps, Diagonalize) {
    Basis diagonal = Basis::from_scale(Vector3(1, 2, 3));
    // An already diagonal basis needs no rotation, so the identity comes back and the values stay
    // in place.
    EXPECT_EQ(diagonal.diagonalize(), Basis());
    EXPECT_EQ(diagonal, Basis::from_scale(Vector3(1, 2, 3)));

    Basis symmetric(2, 1, 0, 1, 2, 0, 0, 0, 5);
    const Basis original = symmetric;
    const Basis rotation = symmetric.diagonalize();
    EXPECT_TRUE(symmetric.is_diagonal());
    // The upper 2×2 block has eigenvalues 1 and 3 in no order the test fixes, so only their sum,
    // the preserved trace 4, is checked.
    EXPECT_NEAR(symmetric[0][0] + symmetric[1][1], 4, 1e-5);
    // The returned rotation must undo the step: rotationᵀ · diagonal · rotation rebuilds the
    // original.
    expect_basis_near(rotation.transposed() * symmetric * rotation, original);
}

TEST(BasisOps, EulerRoundTripsInEveryOrder) {
    const Vector3 angles(0.3f, -0.7f, 1.1f);
    // All three angles stay inside (−π/2, π/2), away from gimbal lock, so every order's round trip
    // has one answer.
    for (int order = 0; order < 6; order++) {
        const Basis b = Basis::from_euler(angles, EulerOrder(order));
        EXPECT_TRUE(b.is_rotation());
        const Vector3 back = b.get_euler(EulerOrder(order));
        EXPECT_NEAR(back.x, angles.x, 1e-5) << "order " << order;
        EXPECT_NEAR(back.y, angles.y, 1e-5) << "order " << order;
        EXPECT_NEAR(back.z, angles.z, 1e-5) << "order " << order;
    }
    // YXZ is Y * X * Z.
    expect_basis_near(Basis::from_euler(angles, EulerOrder::YXZ), Basis(Vector3(0, 1, 0), angles.y) *
                                                                      Basis(Vector3(1, 0, 0), angles.x) *
                                                                      Basis(Vector3(0, 0, 1), angles.z));
}

TEST(BasisOps, EulerSimplestFormsAndSingularities) {
    // A rotation about a single axis must come back with exact zeros in the other two angles,
    // hence EXPECT_EQ rather than a tolerance.
    const Vector3 pure_y = Basis(Vector3(0, 1, 0), 0.5f).get_euler(EulerOrder::XYZ);
    EXPECT_EQ(pure_y.x, 0);
    EXPECT_EQ(pure_y.z, 0);
    EXPECT_NEAR(pure_y.y, 0.5f, 1e-6);
    const Vector3 pure_x = Basis(Vector3(1, 0, 0), 0.5f).get_euler(EulerOrder::YXZ);
    EXPECT_EQ(pure_x.y, 0);
    EXPECT_EQ(pure_x.z, 0);
    EXPECT_NEAR(pure_x.x, 0.5f, 1e-6);

    Basis gimbal;
    // An element this close to 1 is expected to take the locked branch: y becomes exactly π/2 and
    // z is forced to 0.
    gimbal[0][2] = 0.9999998f;
    const Vector3 locked = gimbal.get_euler(EulerOrder::XYZ);
    EXPECT_FLOAT_EQ(locked.y, PI_F / 2);
    EXPECT_EQ(locked.z, 0);
}

TEST(BasisOps, InvalidEulerOrdersAreReported) {
    math_test::ErrorCapture capture;
    const Basis m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(m.get_euler(EulerOrder(6)), Vector3());
    Basis unchanged = m;
    // Order 6 is one past the valid orders; the basis must stay untouched, and get_euler's report
    // comes first.
    unchanged.set_euler(Vector3(1, 1, 1), EulerOrder(6));
    EXPECT_EQ(unchanged, m);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Vector3()");
    EXPECT_EQ(capture.reports[0].message, "Invalid parameter for get_euler(order)");
    EXPECT_EQ(capture.reports[1].error, "Method/function failed.");
    EXPECT_EQ(capture.reports[1].message, "Invalid Euler order parameter.");
}

TEST(BasisOps, AxisAngle) {
    struct Case {
        Basis basis;
        Vector3 axis;
        float angle;
    };
    // Covers the identity, where (0, 1, 0) is expected as axis, a half turn about z built from a
    // scale, and a negative axis, which must come back unflipped with a positive angle.
    const Case cases[] = {
        {Basis(), Vector3(0, 1, 0), 0},
        {Basis::from_scale(Vector3(-1, -1, 1)), Vector3(0, 0, 1), PI_F},
        {Basis(Vector3(1, 0, 0), 0.75f), Vector3(1, 0, 0), 0.75f},
        {Basis(Vector3(0, -1, 0), 2.0f), Vector3(0, -1, 0), 2.0f},
    };
    for (const Case &c : cases) {
        Vector3 axis;
        real_t angle;
        c.basis.get_axis_angle(axis, angle);
        EXPECT_NEAR(angle, c.angle, 1e-5);
        EXPECT_NEAR(axis.x, c.axis.x, 1e-5);
        EXPECT_NEAR(axis.y, c.axis.y, 1e-5);
        EXPECT_NEAR(axis.z, c.axis.z, 1e-5);
    }
}

TEST(BasisOps, RotationsAlignAndLookAt) {
    Basis b;
    b.rotate_to_align(Vector3(1, 0, 0), Vector3(0, 1, 0));
    EXPECT_NEAR(b.xform(Vector3(1, 0, 0)).y, 1, 1e-6);
    // Ends parallel or opposite to the start, whatever their length, leave the basis at the
    // identity.
    for (const Vector3 &end : {Vector3(2, 0, 0), Vector3(-1, 0, 0)}) {
        Basis same;
        same.rotate_to_align(Vector3(1, 0, 0), end);
        EXPECT_EQ(same, Basis());
    }

    // Looking down −Z with +Y up gives the identity; with the flag set, x and z are negated.
    EXPECT_EQ(Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 1, 0), false), Basis());
    EXPECT_EQ(Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 1, 0), true), Basis::from_scale(Vector3(-1, 1, -1)));

    math_test::ErrorCapture capture;
    // A target along the up vector gives one report, yet the result is still expected to be
    // orthonormal.
    const Basis colinear = Basis::looking_at(Vector3(0, 2, 0), Vector3(0, 1, 0));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error,
              "Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around "
              "local Z axis.");
    EXPECT_TRUE(colinear.is_orthonormal());

    // Global rotation multiplies on the left, local on the right.
    const Basis base = Basis(Vector3(1, 0, 0), 0.4f);
    expect_basis_near(base.rotated(Vector3(0, 1, 0), 0.3f), Basis(Vector3(0, 1, 0), 0.3f) * base);
    expect_basis_near(base.rotated_local(Vector3(0, 1, 0), 0.3f), base * Basis(Vector3(0, 1, 0), 0.3f));
}

TEST(BasisOps, NormalisedConversionsIgnoreScaleAndReflection) {
    const Basis rotation(Vector3(0, 0, 1), 0.6f);
    // Scaling by −2 on every axis reflects and doubles the basis; the quaternion and normalised
    // Euler readers must still recover the plain 0.6 turn about z.
    const Basis mirrored = rotation * Basis::from_scale(Vector3(-2, -2, -2));
    const Quaternion q = mirrored.get_rotation_quaternion();
    EXPECT_TRUE(q.is_normalized());
    expect_basis_near(Basis(q), rotation);
    EXPECT_NEAR(mirrored.get_euler_normalized(EulerOrder::XYZ).z, 0.6f, 1e-5);
}

TEST(BasisOps, InterpolationKeepsScale) {
    const Basis turned = Basis().slerp(Basis(Vector3(0, 0, 1), PI_F / 2), 0.5f);
    expect_basis_near(turned, Basis(Vector3(0, 0, 1), PI_F / 4));
    // Row lengths blend linearly.
    expect_basis_near(Basis().slerp(Basis::from_scale(Vector3(3, 3, 3)), 0.5f), Basis::from_scale(Vector3(2, 2, 2)));
    // lerp blends element by element, so 1 and 3 average to exactly 2.
    EXPECT_EQ(Basis().lerp(Basis::from_scale(Vector3(3, 3, 3)), 0.5f), Basis::from_scale(Vector3(2, 2, 2)));
}

TEST(BasisOps, SphericalHarmonicsUnderTheIdentity) {
    real_t values[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Basis().rotate_sh(values);
    const real_t expected[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(values[i], expected[i]);
    }
    for (int i = 4; i < 9; i++) {
        EXPECT_NEAR(values[i], expected[i], 1e-5) << i;
    }
}

} // namespace math_basis_ops_test
