/*
 * Pins down the edge-case behaviour of Math's float comparisons: relative and absolute approximate
 * equality, zero and finiteness tests, and is_same. Table-driven cases make the tolerance rule
 * visible through values just inside and just outside it, including infinities, NaN and signed
 * zero.
 */
#include "core/math/math_funcs.h"

#include <gtest/gtest.h>

#include <limits>

namespace math_math_funcs_test {

constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
constexpr float INF_F = std::numeric_limits<float>::infinity();

// One comparison case: the two inputs and whether they should count as approximately equal.
struct ApproxCase {
    float a;
    float b;
    bool equal;
};

TEST(MathFuncs, IsEqualApproxScalesWithFirstArgument) {
    // The cases fit a tolerance of 0.00001 × |a| with a floor of 0.00001. At 200000 the tolerance
    // is 2, so a difference of 1.5 passes. At 1.0 it is 0.00001, so a difference of 0.00002 fails.
    const ApproxCase cases[] = {
        {100000.0f, 100000.9f, true}, // tolerance 1.0
        {0.000001f, 0.000009f, true}, // tolerance never below 0.00001
        {0.0f, 0.00002f, false},
        {1.0f, 1.0f, true},
        {INF_F, INF_F, true}, // exact equality comes first
        {INF_F, -INF_F, false},
        {NAN_F, NAN_F, false},
        {NAN_F, 0.0f, false},
        // The tolerance grows with the magnitude.
        {200000.0f, 199998.5f, true},
        {1.0f, 1.00002f, false},
    };
    for (const ApproxCase &c : cases) {
        EXPECT_EQ(Math::is_equal_approx(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    }
}

TEST(MathFuncs, IsEqualApproxWithToleranceIsStrict) {
    // The explicit-tolerance form is strict: a difference equal to the tolerance (0.5) fails,
    // while 0.25 passes.
    EXPECT_FALSE(Math::is_equal_approx(1.0f, 1.5f, 0.5f));
    EXPECT_TRUE(Math::is_equal_approx(1.0f, 1.25f, 0.5f));
    EXPECT_TRUE(Math::is_equal_approx(INF_F, INF_F, 0.0f));
}

TEST(MathFuncs, ZeroApproxAndFinite) {
    // The limit is strict: 0.000009 counts as zero, but 0.00001 itself does not. NaN never counts
    // as zero.
    EXPECT_TRUE(Math::is_zero_approx(0.000009f));
    EXPECT_TRUE(Math::is_zero_approx(-0.0f));
    EXPECT_FALSE(Math::is_zero_approx(0.00001f));
    EXPECT_FALSE(Math::is_zero_approx(NAN_F));

    EXPECT_TRUE(Math::is_finite(1e30f));
    EXPECT_FALSE(Math::is_finite(INF_F));
    EXPECT_FALSE(Math::is_finite(NAN_F));
}

TEST(MathFuncs, IsSameTreatsNanAsItselfAndSignedZerosAsOne) {
    // Unlike ==, NaN matches NaN, and +0 and -0 match. No tolerance applies, so 1.0f and
    // 1.0000001f differ. The double overload behaves the same way.
    EXPECT_TRUE(Math::is_same(NAN_F, NAN_F));
    EXPECT_TRUE(Math::is_same(0.0f, -0.0f));
    EXPECT_TRUE(Math::is_same(INF_F, INF_F));
    EXPECT_FALSE(Math::is_same(NAN_F, 0.0f));
    EXPECT_FALSE(Math::is_same(1.0f, 1.0000001f));
    EXPECT_TRUE(Math::is_same(double(NAN), double(NAN)));
}

} // namespace math_math_funcs_test
