/*
 * Fixes the rules of the vector types in two, three and four dimensions, float and integer alike.
 * It covers normalising zero vectors, rounding and modulo per component, clamping with inverted
 * bounds, length limits and moves, reflection, projection and interpolation, integer snapping and
 * 64-bit distances, axis index ties, and the octahedral encodings. Near-equality uses the two
 * macros below, and math_test::ErrorCapture records the single error report raised for a vector
 * with no perpendicular.
 */
#include "core/math/basis.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "math_test_utils.h"

#include <gtest/gtest.h>

#include <limits>

namespace math_vector_ops_test {

constexpr float PI_F = float(Math::PI);
constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();

// Macros rather than functions so that gtest reports the failing line at the call site; each
// argument is evaluated once into a local.
#define EXPECT_V2_NEAR(a, b)                                                                                           \
    do {                                                                                                               \
        const Vector2 _a = (a), _b = (b);                                                                              \
        EXPECT_NEAR(_a.x, _b.x, 1e-5);                                                                                 \
        EXPECT_NEAR(_a.y, _b.y, 1e-5);                                                                                 \
    } while (0)
#define EXPECT_V3_NEAR(a, b)                                                                                           \
    do {                                                                                                               \
        const Vector3 _a = (a), _b = (b);                                                                              \
        EXPECT_NEAR(_a.x, _b.x, 1e-5);                                                                                 \
        EXPECT_NEAR(_a.y, _b.y, 1e-5);                                                                                 \
        EXPECT_NEAR(_a.z, _b.z, 1e-5);                                                                                 \
    } while (0)

TEST(Vector2Ops, NormalisationAndAngles) {
    // A zero vector normalises to zero rather than to NaN.
    EXPECT_EQ(Vector2(0, 0).normalized(), Vector2(0, 0));
    EXPECT_V2_NEAR(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f));
    EXPECT_TRUE(Vector2(0.6f, 0.8f).is_normalized());
    // 1.001 lies outside the tolerance that is_normalized allows.
    EXPECT_FALSE(Vector2(1.001f, 0).is_normalized());
    EXPECT_FLOAT_EQ(Vector2(1, 0).angle_to(Vector2(0, 1)), PI_F / 2);
    // The direction from (1, 1) to (1, 3) is (0, 2), whose angle is pi/2.
    EXPECT_FLOAT_EQ(Vector2(1, 1).angle_to_point(Vector2(1, 3)), PI_F / 2);
    EXPECT_V2_NEAR(Vector2::from_angle(PI_F / 2), Vector2(0, 1));
    EXPECT_V2_NEAR(Vector2(1, 0).rotated(PI_F / 2), Vector2(0, 1));
    // The direction from a point to itself is zero, not NaN.
    EXPECT_EQ(Vector2(2, 2).direction_to(Vector2(2, 2)), Vector2(0, 0));
    EXPECT_EQ(Vector2::UP, Vector2(0, -1));
    EXPECT_EQ(Vector2i::LEFT, Vector2i(-1, 0));
}

TEST(Vector2Ops, PerComponentRules) {
    // Both 0 and -0 have sign 0.
    const Vector2 zero_sign = Vector2(0, -0.0f).sign();
    EXPECT_EQ(zero_sign, Vector2(0, 0));
    // round sends halves away from zero, -2.5 to -3; snappedf below sends -2.5 to -2 instead.
    EXPECT_EQ(Vector2(-2.5f, 2.5f).round(), Vector2(-3, 3));
    // Per component, -1 and 5 mod 3 both give 2, and -3 mod 3 gives +0 rather than -0.
    EXPECT_EQ(Vector2(-1, 5).posmod(3), Vector2(2, 2));
    EXPECT_FALSE(std::signbit(Vector2(-3, 1).posmod(3).x));
    EXPECT_EQ(Vector2(5, -5).clamp(Vector2(0, 0), Vector2(3, 3)), Vector2(3, 0));
    // With inverted bounds the lower bound wins, giving 10.
    EXPECT_EQ(Vector2(5, 5).clamp(Vector2(10, 10), Vector2(0, 0)), Vector2(10, 10)) << "min is tested first";
    EXPECT_EQ(Vector2(2.5f, -2.5f).snappedf(1), Vector2(3, -2));
    EXPECT_EQ(Vector2(-1.7f, 1.7f).floor(), Vector2(-2, 1));
}

TEST(Vector2Ops, LengthLimitsAndMoves) {
    // limit_length leaves zero alone and scales (3, 4), of length 5, down to (0.6, 0.8).
    EXPECT_EQ(Vector2(0, 0).limit_length(1), Vector2(0, 0));
    EXPECT_V2_NEAR(Vector2(3, 4).limit_length(1), Vector2(0.6f, 0.8f));
    EXPECT_EQ(Vector2(3, 4).limit_length(10), Vector2(3, 4));
    EXPECT_V2_NEAR(Vector2(0, 0).move_toward(Vector2(10, 0), 3), Vector2(3, 0));
    // A step larger than the distance stops exactly at the target, and a negative step moves away
    // from it.
    EXPECT_EQ(Vector2(0, 0).move_toward(Vector2(10, 0), 20), Vector2(10, 0));
    EXPECT_V2_NEAR(Vector2(0, 0).move_toward(Vector2(10, 0), -2), Vector2(-2, 0));
}

TEST(Vector2Ops, ReflectionsAndProjection) {
    // Against normal (0, 1), reflect gives (-1, -1), bounce is its negation (1, 1), and slide
    // removes the normal part, leaving (1, 0).
    EXPECT_EQ(Vector2(1, -1).reflect(Vector2(0, 1)), Vector2(-1, -1));
    EXPECT_EQ(Vector2(1, -1).bounce(Vector2(0, 1)), Vector2(1, 1));
    EXPECT_EQ(Vector2(1, -1).slide(Vector2(0, 1)), Vector2(1, 0));
    EXPECT_V2_NEAR(Vector2(2, 3).project(Vector2(4, 0)), Vector2(2, 0));
    // Projecting onto a zero vector yields NaN rather than zero.
    EXPECT_TRUE(std::isnan(Vector2(2, 3).project(Vector2(0, 0)).x));
    // The 2D cross product is x1 * y2 - y1 * x2 = 2 * 3 - 0 = 6.
    EXPECT_FLOAT_EQ(Vector2(2, 0).cross(Vector2(0, 3)), 6);
}

TEST(Vector2Ops, Interpolation) {
    // Parallel inputs slerp like lerp; for lengths 2 and 4 at a right angle, the midpoint has
    // length 3 at angle pi/4.
    EXPECT_V2_NEAR(Vector2(0, 0).slerp(Vector2(4, 0), 0.5f), Vector2(2, 0));
    const Vector2 turned = Vector2(2, 0).slerp(Vector2(0, 4), 0.5f);
    EXPECT_NEAR(turned.length(), 3, 1e-5);
    EXPECT_NEAR(turned.angle(), PI_F / 4, 1e-5);
    const Vector2 a(0, 0), c1(0, 1), c2(1, 1), end(1, 0);
    // At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8, so x = 3/8 + 1/8 = 0.5 and y = 3/8 + 3/8 =
    // 0.75.
    EXPECT_V2_NEAR(a.bezier_interpolate(c1, c2, end, 0.5f), Vector2(0.5f, 0.75f));
    // The derivative is 3 * (0.25 * (0, 1) + 0.5 * (1, 0) + 0.25 * (0, -1)) = (1.5, 0).
    EXPECT_V2_NEAR(a.bezier_derivative(c1, c2, end, 0.5f), Vector2(1.5f, 0));
    EXPECT_V2_NEAR(a.cubic_interpolate(Vector2(1, 1), Vector2(0, 0), Vector2(1, 1), 0.5f), Vector2(0.5f, 0.5f));
}

TEST(Vector2Ops, Predicates) {
    // Components of 1e-6 fall within the zero tolerance.
    EXPECT_TRUE(Vector2(1e-6f, -1e-6f).is_zero_approx());
    // is_same treats NaN as matching NaN, while is_equal_approx does not.
    EXPECT_TRUE(Vector2(NAN_F, 0).is_same(Vector2(NAN_F, 0)));
    EXPECT_FALSE(Vector2(NAN_F, 0).is_equal_approx(Vector2(NAN_F, 0)));
}

TEST(IntegerVectorOps, SnappingClampingAndDistances) {
    // Each component snaps like Math::snapped_int, and a step of 0 returns the vector unchanged.
    EXPECT_EQ(Vector2i(7, -7).snappedi(5), Vector2i(5, -5));
    EXPECT_EQ(Vector2i(8, -8).snappedi(5), Vector2i(10, -10));
    EXPECT_EQ(Vector2i(8, -8).snappedi(0), Vector2i(8, -8));
    EXPECT_EQ(Vector3i(7, 8, -7).snappedi(5), Vector3i(5, 10, -5));
    EXPECT_EQ(Vector4i(7, 8, -7, 0).snappedi(5), Vector4i(5, 10, -5, 0));
    // 2 * 65536^2 = 8589934592 does not fit in 32 bits, so length_squared must return 64 bits.
    EXPECT_EQ(Vector2i(65536, 65536).length_squared(), 8589934592);
    EXPECT_EQ(Vector2i(5, 15).clampi(0, 10), Vector2i(5, 10));
    EXPECT_EQ(Vector2i(0, 0).distance_squared_to(Vector2i(3, 4)), 25);
    EXPECT_EQ(Vector3i(-1500000000, 0, 0).distance_squared_to(Vector3i(1500000000, 0, 0)),
              int64_t(3000000000) * int64_t(3000000000))
        << "differences taken in 64 bits";
    // The distance is sqrt(4) = 2, returned as a double.
    EXPECT_DOUBLE_EQ(Vector4i(1, 1, 1, 1).distance_to(Vector4i(2, 2, 2, 2)), 2.0);
    // mini and maxi compare each component against the scalar.
    EXPECT_EQ(Vector3i(1, 5, 3).mini(2), Vector3i(1, 2, 2));
    EXPECT_EQ(Vector4i(1, 5, 3, 0).maxi(2), Vector4i(2, 5, 3, 2));
}

TEST(IntegerVectorOps, AxisIndexTies) {
    // On ties, min_axis_index picks the last tied axis and max_axis_index the first, in both
    // Vector3i and Vector4.
    EXPECT_EQ(Vector3i(1, 1, 1).min_axis_index(), Vector3i::AXIS_Z);
    EXPECT_EQ(Vector3i(1, 1, 1).max_axis_index(), Vector3i::AXIS_X);
    EXPECT_EQ(Vector3i(2, 1, 1).min_axis_index(), Vector3i::AXIS_Z);
    EXPECT_EQ(Vector4(1, 1, 1, 1).min_axis_index(), Vector4::AXIS_W);
    EXPECT_EQ(Vector4(1, 1, 1, 1).max_axis_index(), Vector4::AXIS_X);
    EXPECT_EQ(Vector4(3, 1, 1, 2).min_axis_index(), Vector4::AXIS_Z);
    EXPECT_EQ(Vector4i(0, 9, 9, 1).max_axis_index(), Vector4i::AXIS_Y);
}

TEST(Vector3Ops, OctahedralEncoding) {
    struct Case {
        Vector3 direction;
        Vector2 encoded;
    };
    // Unit directions map into the square [0, 1] x [0, 1]: +Z to the centre, -Z to the corner (1,
    // 1), and each decodes back to its direction.
    const Case cases[] = {
        {Vector3(0, 0, 1), Vector2(0.5f, 0.5f)},
        {Vector3(0, 0, -1), Vector2(1, 1)},
        {Vector3(1, 0, 0), Vector2(1, 0.5f)},
        {Vector3(0, -1, 0), Vector2(0.5f, 0)},
    };
    for (const Case &c : cases) {
        EXPECT_V2_NEAR(c.direction.octahedron_encode(), c.encoded);
        EXPECT_V3_NEAR(Vector3::octahedron_decode(c.encoded), c.direction);
    }
    const Vector3 diagonal = Vector3(1, -2, -3).normalized();
    // An off-axis direction must also survive encoding and decoding.
    EXPECT_V3_NEAR(Vector3::octahedron_decode(diagonal.octahedron_encode()), diagonal);

    // For these inputs the second component is the plain value halved, 0.25, plus 0.5 when the
    // sign is positive, giving 0.75 or 0.25.
    EXPECT_V2_NEAR(Vector3(0, 0, 1).octahedron_tangent_encode(1), Vector2(0.5f, 0.75f));
    EXPECT_V2_NEAR(Vector3(0, 0, 1).octahedron_tangent_encode(-1), Vector2(0.5f, 0.25f));
    for (float sign : {1.0f, -1.0f}) {
        float decoded_sign = 0;
        const Vector3 decoded =
            Vector3::octahedron_tangent_decode(Vector3(0, 0, 1).octahedron_tangent_encode(sign), &decoded_sign);
        EXPECT_V3_NEAR(decoded, Vector3(0, 0, 1));
        EXPECT_EQ(decoded_sign, sign);
    }
    // The sign survives where the plain encoding's second component is 0.
    float low_sign = 0;
    const Vector3 low = Vector3::octahedron_tangent_decode(Vector3(0, -1, 0).octahedron_tangent_encode(-1), &low_sign);
    EXPECT_NEAR(low.y, -1, 1e-6);
    EXPECT_EQ(low_sign, -1);
}

TEST(Vector3Ops, RotationsAndAngles) {
    EXPECT_V3_NEAR(Vector3(1, 0, 0).rotated(Vector3(0, 0, 1), PI_F / 2), Vector3(0, 1, 0));
    // The sign follows the reference axis: turning X toward Y counts as negative seen along -Z.
    EXPECT_FLOAT_EQ(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, -1)), -PI_F / 2);
    EXPECT_FLOAT_EQ(Vector3(1, 0, 0).angle_to(Vector3(-1, 0, 0)), PI_F);
    EXPECT_EQ(Vector3(1, 0, 0).slerp(Vector3(-1, 0, 0), 0.5f), Vector3(0, 0, 0)) << "opposite: linear fallback";
    const Vector3 turned = Vector3(1, 0, 0).slerp(Vector3(0, 2, 0), 0.5f);
    // Lengths 1 and 2 blend to 1.5 at 45 degrees, so x equals y and z stays 0.
    EXPECT_NEAR(turned.length(), 1.5f, 1e-5);
    EXPECT_NEAR(turned.x, turned.y, 1e-5);
    EXPECT_NEAR(turned.z, 0, 1e-6);

    const Basis outer = Vector3(1, 2, 3).outer(Vector3(1, 0, -1));
    // Row i of the outer product is the first vector's component i times the second vector.
    EXPECT_EQ(outer, Basis(1, 0, -1, 2, 0, -2, 3, 0, -3));
}

TEST(Vector3Ops, LimitsMovesAndConversions) {
    EXPECT_EQ(Vector3(0, 0, 0).limit_length(1), Vector3(0, 0, 0));
    EXPECT_EQ(Vector3(0, 0, 0).move_toward(Vector3(0, 0, 0), 1), Vector3(0, 0, 0));
    EXPECT_V3_NEAR(Vector3(0, 0, 0).move_toward(Vector3(0, 4, 0), 1), Vector3(0, 1, 0));
    // The text form always shows a decimal, even for whole numbers.
    EXPECT_EQ(math_test::to_std(String(Vector3(1, 0.5f, -2))), "(1.0, 0.5, -2.0)");
    // Converting to Vector3i truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    EXPECT_EQ(Vector3i(Vector3(2.9f, -2.9f, 0)), Vector3i(2, -2, 0));
    EXPECT_EQ(Vector3(NAN_F, 1, 5).min(Vector3(2, 0, 6)), Vector3(2, 0, 5)) << "NaN yields the other component";
    EXPECT_EQ(Vector3::FORWARD, Vector3(0, 0, -1));
    // FORWARD and MODEL_FRONT point in opposite directions along Z.
    EXPECT_EQ(Vector3::MODEL_FRONT, Vector3(0, 0, 1));
}

TEST(Vector3Ops, AnyPerpendicular) {
    for (const Vector3 &v : {Vector3(0, 0, 5), Vector3(3, -1, 0.5f), Vector3(-2, 7, 7)}) {
        // Each result must be unit length and perpendicular to its input.
        const Vector3 p = v.get_any_perpendicular();
        EXPECT_NEAR(p.dot(v), 0, 1e-5);
        EXPECT_NEAR(p.length(), 1, 1e-5);
    }
    math_test::ErrorCapture capture;
    // A near-zero vector returns zero and raises exactly one report with fixed condition and
    // message text.
    EXPECT_EQ(Vector3(0, 1e-6f, 0).get_any_perpendicular(), Vector3(0, 0, 0));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"is_zero_approx()\" is true. Returning: Vector3(0, 0, 0)");
    EXPECT_EQ(capture.reports[0].message, "The Vector3 must not be zero.");
}

TEST(Vector4Ops, Rules) {
    // Zero normalises to zero, and the direction from a point to itself is zero.
    EXPECT_EQ(Vector4(0, 0, 0, 0).normalized(), Vector4(0, 0, 0, 0));
    EXPECT_EQ(Vector4(1, 2, 3, 4).direction_to(Vector4(1, 2, 3, 4)), Vector4(0, 0, 0, 0));
    EXPECT_FALSE(Vector4(2, 0, 0, 0).is_normalized());
    // Four components of 0.5 give a squared length of 4 * 0.25 = 1.
    EXPECT_TRUE(Vector4(0.5f, 0.5f, 0.5f, 0.5f).is_normalized());
    const Vector4 inverse = Vector4(2, -4, 0.5f, 0).inverse();
    // The inverse is 1 / x per component, and a zero component gives +infinity.
    EXPECT_EQ(inverse, Vector4(0.5f, -0.25f, 2, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(Vector4(0, 0, 0, 0).cubic_interpolate(Vector4(1, 1, 1, 1), Vector4(), Vector4(1, 1, 1, 1), 0.5f),
              Vector4(0.5f, 0.5f, 0.5f, 0.5f));
    for (float w : {0.0f, 0.4f, 1.0f}) {
        EXPECT_EQ(
            Vector4(9, 9, 9, 9)
                .cubic_interpolate_in_time(Vector4(7, 7, 7, 7), Vector4(2, 2, 2, 2), Vector4(4, 4, 4, 4), w, 0, 0, 0),
            Vector4(3, 3, 3, 3))
            << "all times zero: midpoint of pre_a and post_b";
    }
    const Vector4 wrapped = Vector4(-1, 4, -4, 7).posmod(4);
    // mod 4 per component: -1 gives 3, 4 gives 0, -4 gives +0, and 7 gives 3.
    EXPECT_EQ(wrapped, Vector4(3, 0, 0, 3));
    EXPECT_FALSE(std::signbit(wrapped.z));
    // Converting to Vector4i truncates toward zero.
    EXPECT_EQ(Vector4i(Vector4(1.9f, -1.9f, 0.1f, -0.1f)), Vector4i(1, -1, 0, 0));
    // Halves round away from zero: -1.5 gives -2 and 0.5 gives 1.
    EXPECT_EQ(Vector4(-1.5f, 1.5f, 0.5f, -0.5f).round(), Vector4(-2, 2, 1, -1));
}

} // namespace math_vector_ops_test
