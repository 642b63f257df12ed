/*
 * Checks Quaternion construction from an axis and angle, from Euler angles and from a pair of
 * vectors, along with products, angle queries, log and exp, and the slerp family. Most checks
 * compare against an independent form of the same rotation, such as Basis products,
 * Basis::from_euler or slerp, rather than against literal numbers. expect_quaternion_near compares
 * the four components with a tolerance that each test can tighten.
 */
#include "core/math/basis.h"
#include "core/math/quaternion.h"

#include <gtest/gtest.h>

namespace math_quaternion_ops_test {

constexpr float PI_F = float(Math::PI);

// Compares each component separately. q and -q are the same rotation but fail here, so the callers
// pick signs on purpose.
void expect_quaternion_near(const Quaternion &p_a, const Quaternion &p_b, float p_tolerance = 1e-5f) {
    EXPECT_NEAR(p_a.x, p_b.x, p_tolerance);
    EXPECT_NEAR(p_a.y, p_b.y, p_tolerance);
    EXPECT_NEAR(p_a.z, p_b.z, p_tolerance);
    EXPECT_NEAR(p_a.w, p_b.w, p_tolerance);
}

TEST(QuaternionOps, AxisAngleConstruction) {
    // A zero axis gives the all-zero quaternion, not the identity. The (0,2,0) axis is normalised,
    // so a turn of π about Y is (0, sin π/2, 0, cos π/2) = (0,1,0,0).
    EXPECT_EQ(Quaternion(Vector3(0, 0, 0), 1.0f), Quaternion(0, 0, 0, 0));
    expect_quaternion_near(Quaternion(Vector3(0, 2, 0), PI_F), Quaternion(Vector3(0, 1, 0), PI_F));
    expect_quaternion_near(Quaternion(Vector3(0, 2, 0), PI_F), Quaternion(0, 1, 0, 0));
    // A quarter turn about Z takes X to Y, and xform_inv takes it back.
    const Quaternion q(Vector3(0, 0, 1), PI_F / 2);
    const Vector3 turned = q.xform(Vector3(1, 0, 0));
    EXPECT_NEAR(turned.y, 1, 1e-6);
    const Vector3 back = q.xform_inv(turned);
    EXPECT_NEAR(back.x, 1, 1e-6);
    EXPECT_NEAR(q.get_angle(), PI_F / 2, 1e-6);
    EXPECT_NEAR(q.get_axis().z, 1, 1e-6);
}

TEST(QuaternionOps, ProductMatchesTheMatrixProduct) {
    const Quaternion a(Vector3(1, 0, 0), 0.4f);
    const Quaternion b(Vector3(0, 1, 0), -1.2f);
    // Multiplying the quaternions must match multiplying their bases in the same order. Each of
    // the three vectors from operator[] is compared.
    const Basis product = Basis(a) * Basis(b);
    const Basis from_quaternion(a * b);
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(product[i].is_equal_approx(from_quaternion[i]));
    }
}

TEST(QuaternionOps, EulerAndShortestArc) {
    EXPECT_EQ(Quaternion::from_euler(Vector3(0, 0, 0)), Quaternion());
    // Yaw π/2 about Y gives (0, sin π/4, 0, cos π/4).
    expect_quaternion_near(Quaternion::from_euler(Vector3(0, PI_F / 2, 0)),
                           Quaternion(0, std::sin(PI_F / 4), 0, std::cos(PI_F / 4)));
    const Vector3 angles(0.2f, 0.5f, -0.3f);
    expect_quaternion_near(Quaternion::from_euler(angles), Basis::from_euler(angles).get_quaternion());
    // Reading the angles back in YXZ order recovers the 0.5 yaw; only y is checked.
    const Vector3 back = Quaternion::from_euler(angles).get_euler(EulerOrder::YXZ);
    EXPECT_NEAR(back.y, 0.5f, 1e-5);

    // Equal vectors give the identity. Opposite vectors give a half turn (w=0) about an axis
    // perpendicular to X. The arc from X to Z ignores the lengths 2 and 3 and maps unit X onto
    // unit Z.
    EXPECT_EQ(Quaternion(Vector3(1, 0, 0), Vector3(1, 0, 0)), Quaternion());
    const Quaternion half_turn(Vector3(1, 0, 0), Vector3(-1, 0, 0));
    EXPECT_EQ(half_turn.w, 0);
    EXPECT_NEAR(half_turn.x, 0, 1e-6);
    const Quaternion arc(Vector3(2, 0, 0), Vector3(0, 0, 3));
    const Vector3 mapped = arc.xform(Vector3(1, 0, 0));
    EXPECT_NEAR(mapped.z, 1, 1e-5);
}

TEST(QuaternionOps, AnglesLogAndExp) {
    const Quaternion q(Vector3(0, 1, 0), 1.0f);
    // -q is the same rotation as q, so the angle between them is about 0.
    EXPECT_NEAR(q.angle_to(-q), 0, 1e-3);
    EXPECT_NEAR(Quaternion().angle_to(Quaternion(Vector3(1, 0, 0), PI_F / 2)), PI_F / 2, 1e-5);
    // Log of the identity is zero, and exp of zero is the identity. A vector part as small as 1e-6
    // still gives exactly the identity.
    EXPECT_EQ(Quaternion().log(), Quaternion(0, 0, 0, 0));
    EXPECT_EQ(Quaternion(0, 0, 0, 0).exp(), Quaternion());
    EXPECT_EQ(Quaternion(0.000001f, 0, 0, 0).exp(), Quaternion());
    expect_quaternion_near(q.log().exp(), q);
    // w beyond ±1 behaves as if clamped: 2·acos(1) = 0 and 2·acos(-1) = 2π.
    EXPECT_EQ(Quaternion(0, 0, 0, 1.5f).get_angle(), 0);
    EXPECT_FLOAT_EQ(Quaternion(0, 0, 0, -1.5f).get_angle(), float(Math::TAU));
    // The two squared lengths put the accepted limit between 0.0009 and 0.0011 away from 1.
    EXPECT_TRUE(Quaternion(0, 0, 0, std::sqrt(1.0009f)).is_normalized());
    EXPECT_FALSE(Quaternion(0, 0, 0, std::sqrt(1.0011f)).is_normalized());
}

TEST(QuaternionOps, SlerpTakesTheShortWay) {
    const Quaternion from;
    const Quaternion to(Vector3(0, 0, 1), PI_F / 2);
    // Halfway from the identity to 90° about Z is 45° about Z.
    expect_quaternion_near(from.slerp(to, 0.5f), Quaternion(Vector3(0, 0, 1), PI_F / 4));
    // A negated target is the same rotation: still the short way.
    expect_quaternion_near(from.slerp(-to, 0.5f), Quaternion(Vector3(0, 0, 1), PI_F / 4));
    // Nearly equal rotations blend linearly without renormalising.
    const Quaternion near_to(0.001f, 0, 0, 1);
    // The expected value is the component-wise average of (0,0,0,1) and (0.001,0,0,1), held to
    // 1e-7.
    expect_quaternion_near(from.slerp(near_to, 0.5f), Quaternion(0.0005f, 0, 0, 1), 1e-7f);

    // slerpni never negates: the long way round.
    EXPECT_EQ(from.slerpni(Quaternion(0, 0, 0.00001f, 1), 0.7f), from);
    // -to has w = -cos(π/4) ≈ -0.71. Without negation the path goes more than halfway around, so w
    // at the midpoint falls below 0.5, whereas the short way gives cos(π/8) ≈ 0.92.
    const Quaternion long_way = from.slerpni(-to, 0.5f);
    EXPECT_LT(long_way.w, 0.5f);
}

TEST(QuaternionOps, SphericalCubicFollowsTheEnds) {
    const Quaternion a(Vector3(0, 1, 0), 0.2f);
    const Quaternion b(Vector3(0, 1, 0), 1.0f);
    // At weights 0 and 1 the curve passes through a and b.
    expect_quaternion_near(a.spherical_cubic_interpolate(b, a, b, 0.0f), a, 1e-4f);
    expect_quaternion_near(a.spherical_cubic_interpolate(b, a, b, 1.0f), b, 1e-4f);
    // With the neighbours on the same great arc, the curve stays on it.
    const Quaternion mid =
        a.spherical_cubic_interpolate(b, Quaternion(Vector3(0, 1, 0), -0.6f), Quaternion(Vector3(0, 1, 0), 1.8f), 0.5f);
    expect_quaternion_near(mid, a.slerp(b, 0.5f), 1e-4f);
    // The three time values 1, -1 and 2 place b and the neighbours one time unit apart, matching
    // the even angle spacing, so the result is the same midpoint.
    const Quaternion timed = a.spherical_cubic_interpolate_in_time(
        b, Quaternion(Vector3(0, 1, 0), -0.6f), Quaternion(Vector3(0, 1, 0), 1.8f), 0.5f, 1.0f, -1.0f, 2.0f);
    expect_quaternion_near(timed, a.slerp(b, 0.5f), 1e-4f);
}

} // namespace math_quaternion_ops_test
