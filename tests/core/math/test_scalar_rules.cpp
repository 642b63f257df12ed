/*
 * Pins down how the scalar helpers in Math behave at their edges: zero and negative zero, NaN,
 * zero steps or divisors, exact halves, and inputs outside the natural range. Each test is a set
 * of fixed input and expected output pairs, and a few are written as tables and looped over so
 * that the failing input is printed.
 */
#include "core/math/math_funcs.h"

#include <gtest/gtest.h>

#include <limits>

namespace math_scalar_rules_test {

constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
constexpr float PI_F = float(Math::PI);

TEST(ScalarRules, SignTreatsZeroAndNaNAsZero) {
    EXPECT_EQ(Math::sign(2.5f), 1.0f);
    EXPECT_EQ(Math::sign(-0.1f), -1.0f);
    // Both -0 and NaN map to 0 rather than to -1 or 1.
    EXPECT_EQ(Math::sign(-0.0f), 0.0f);
    EXPECT_EQ(Math::sign(NAN_F), 0.0f);
}

TEST(ScalarRules, FposmodFollowsTheDivisorsSign) {
    // The result takes the divisor's sign: -1 mod 3 gives 2, and 1 mod -3 gives -2.
    EXPECT_FLOAT_EQ(Math::fposmod(-1.0f, 3.0f), 2.0f);
    EXPECT_FLOAT_EQ(Math::fposmod(1.0f, -3.0f), -2.0f);
    EXPECT_FLOAT_EQ(Math::fposmod(7.5f, 2.0f), 1.5f);
    const float negative_multiple = Math::fposmod(-3.0f, 3.0f);
    EXPECT_EQ(negative_multiple, 0.0f);
    // An exact negative multiple must give +0, not -0, which EXPECT_EQ alone could not tell apart.
    EXPECT_FALSE(std::signbit(negative_multiple)) << "comes out as +0";
    // A zero divisor yields NaN rather than an error or 0.
    EXPECT_TRUE(std::isnan(Math::fposmod(5.0f, 0.0f)));
}

TEST(ScalarRules, ClampedArcCosineSaturates) {
    // Inputs outside [-1, 1] saturate to pi or 0 instead of producing NaN.
    EXPECT_EQ(Math::acos(-1.5f), PI_F);
    EXPECT_EQ(Math::acos(1.0001f), 0.0f);
    EXPECT_FLOAT_EQ(Math::acos(0.0f), PI_F / 2);
}

TEST(ScalarRules, LerpAngleTakesTheShortWayWithoutWrapping) {
    // From 0 to 3pi/2 the short way is -pi/2, so half way lands at -pi/4, not 3pi/4.
    EXPECT_NEAR(Math::lerp_angle(0.0f, 3 * PI_F / 2, 0.5f), -PI_F / 4, 1e-6);
    EXPECT_NEAR(Math::lerp_angle(0.0f, PI_F / 2, 0.5f), PI_F / 4, 1e-6);
    // From beyond 2 pi the result stays beyond it.
    EXPECT_NEAR(Math::lerp_angle(7.0f, 7.2f, 0.5f), 7.1f, 1e-5);
}

TEST(ScalarRules, CubicInterpolation) {
    EXPECT_FLOAT_EQ(Math::cubic_interpolate(0.0f, 1.0f, 0.0f, 1.0f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Math::cubic_interpolate(2.0f, 5.0f, -1.0f, 9.0f, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(Math::cubic_interpolate(2.0f, 5.0f, -1.0f, 9.0f, 1.0f), 5.0f);
    // Without knot times the curve collapses to the midpoint of from and to.
    for (float w : {0.0f, 0.3f, 1.0f}) {
        EXPECT_FLOAT_EQ(Math::cubic_interpolate_in_time(2.0f, 6.0f, 100.0f, -50.0f, w, 0.0f, -1.0f, 2.0f), 4.0f);
    }
    // Evenly spaced knots on a line reproduce the line.
    EXPECT_FLOAT_EQ(Math::cubic_interpolate_in_time(1.0f, 2.0f, 0.0f, 3.0f, 0.25f, 1.0f, -1.0f, 2.0f), 1.25f);
}

TEST(ScalarRules, SnappedRoundsHalvesUp) {
    EXPECT_EQ(Math::snapped(2.5, 1.0), 3.0);
    EXPECT_EQ(Math::snapped(-2.5, 1.0), -2.0);
    // A step of 0 returns the input unchanged.
    EXPECT_EQ(Math::snapped(7.3, 0.0), 7.3);
    EXPECT_DOUBLE_EQ(Math::snapped(0.37, 0.25), 0.25);
    // A NaN step propagates to a NaN result.
    EXPECT_TRUE(std::isnan(Math::snapped(1.0, std::numeric_limits<double>::quiet_NaN())));
}

TEST(ScalarRules, EaseCurves) {
    struct Case {
        double x, curve, expected;
    };
    const Case cases[] = {
        {0.25, 1.0, 0.25},                    // linear
        {0.5, 2.0, 0.25},                     // ease in
        {0.5, 0.5, 0.75},                     // ease out: 1 - 0.5^2
        {0.25, -2.0, 0.125},                  // in and out, first half
        {0.75, -2.0, 0.875},                  // in and out, second half
        {2.0, 2.0, 1.0},                      // x clamped first
        {-1.0, 3.0, 0.0},    {0.7, 0.0, 0.0}, // curve 0 is flat
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(Math::ease(c.x, c.curve), c.expected, 1e-12) << c.x << " curve " << c.curve;
    }
}

TEST(ScalarRules, StepDecimals) {
    struct Case {
        double step;
        int32_t decimals;
    };
    // 0.9999 and 1e-11 both count as 0 decimals, and a negative step counts like its magnitude.
    const Case cases[] = {
        {1.0, 0}, {0.1, 1}, {0.25, 1}, {1.5, 1}, {0.001, 3}, {0.9999, 0}, {0.00000000001, 0}, {-0.01, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Math::step_decimals(c.step), c.decimals) << c.step;
    }
    // Non-positive steps give 16 decimals.
    EXPECT_EQ(Math::range_step_decimals(0.0), 16);
    EXPECT_EQ(Math::range_step_decimals(-0.5), 16);
    EXPECT_EQ(Math::range_step_decimals(0.01), 2);
}

TEST(ScalarRules, IntegerSnappingTruncatesAndKeepsZeroSteps) {
    // Each value goes to the nearest multiple of 5 and negatives mirror positives: 7 and -7 go to
    // 5 and -5, while 8 and -8 go to 10 and -10.
    EXPECT_EQ(Math::snapped_int(7, 5), 5);
    EXPECT_EQ(Math::snapped_int(8, 5), 10);
    EXPECT_EQ(Math::snapped_int(-7, 5), -5);
    EXPECT_EQ(Math::snapped_int(-8, 5), -10);
    // A step of 0 returns the input unchanged.
    EXPECT_EQ(Math::snapped_int(123, 0), 123);
}

} // namespace math_scalar_rules_test
