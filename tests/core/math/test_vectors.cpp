/*
 * Checks the value behaviour of the float and integer vectors with two, three and four components.
 * The tests cover zero defaults, named and indexed access to the same fields, exact and NaN-aware
 * comparison, lexicographic order, and conversion between float and integer forms. They also cover
 * wrapping integer arithmetic, float algebra and the text each vector prints as. Each TEST stands
 * alone and shares only the NAN_F constant and the to_std helper. The static_asserts stop the
 * build, rather than a test, if a vector's size changes.
 */
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"

#include "tests/core/math/math_test_utils.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

namespace math_vectors_test {

using math_test::to_std;

// A quiet NaN placed in single components to make equality and ordering fail on purpose.
constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();

// Variant stores these values by their fields, in declaration order.
static_assert(sizeof(Vector2) == 8 && sizeof(Vector2i) == 8);
// Each size is the component count times four bytes, so any padding or extra member fails
// compilation here.
static_assert(sizeof(Vector3) == 12 && sizeof(Vector3i) == 12);
static_assert(sizeof(Vector4) == 16 && sizeof(Vector4i) == 16);

// Named aliases such as width/height and x/y, and operator[], must all read and write the same
// storage.
TEST(Vectors, DefaultsAreZeroAndFieldsAliasTheirArrays) {
    EXPECT_EQ(Vector2(), Vector2(0, 0));
    EXPECT_EQ(Vector2i(), Vector2i(0, 0));
    EXPECT_EQ(Vector3(), Vector3(0, 0, 0));
    EXPECT_EQ(Vector3i(), Vector3i(0, 0, 0));
    EXPECT_EQ(Vector4(), Vector4(0, 0, 0, 0));
    EXPECT_EQ(Vector4i(), Vector4i(0, 0, 0, 0));

    Vector2 v(3, 4);
    EXPECT_EQ(v.width, 3);
    EXPECT_EQ(v.height, 4);
    // Index 1 is the second component, so writing through the index must show up in the y field.
    v[1] = 7;
    EXPECT_EQ(v.y, 7);
    Vector2i size(640, 480);
    EXPECT_EQ(size.width, 640);
    EXPECT_EQ(size.height, 480);

    // A const vector exercises the const overload of operator[].
    const Vector4 v4(1, 2, 3, 4);
    EXPECT_EQ(v4[0], 1);
    EXPECT_EQ(v4[3], 4);
    Vector3i v3i(1, 2, 3);
    v3i[2] = 9;
    EXPECT_EQ(v3i.z, 9);
}

// Equality compares each component with plain float ==, with no tolerance.
TEST(Vectors, EqualityIsExactAndNanNeverEqual) {
    EXPECT_TRUE(Vector2(1, 2) == Vector2(1, 2));
    // 2.0000002f rounds to the float just above 2.0, so even a one-step difference makes the
    // vectors unequal.
    EXPECT_TRUE(Vector2(1, 2) != Vector2(1, 2.0000002f));
    // IEEE -0.0 == 0.0, so signed zeros do not break equality.
    EXPECT_TRUE(Vector3(0, 0, 0) == Vector3(-0.0f, 0, -0.0f));

    const Vector2 nan2(NAN_F, 0);
    // One NaN component is enough to make a vector unequal to itself, whatever its position; the
    // Vector4 case puts it in the last slot.
    EXPECT_FALSE(nan2 == nan2);
    EXPECT_TRUE(nan2 != nan2);
    const Vector4 nan4(0, 0, 0, NAN_F);
    EXPECT_FALSE(nan4 == nan4);
    EXPECT_TRUE(nan4 != nan4);
}

// is_same counts NaN as matching NaN in the same slot, while is_equal_approx keeps the float rule
// that NaN matches nothing.
TEST(Vectors, IsSameMatchesNanButIsEqualApproxDoesNot) {
    const Vector2 nan2(NAN_F, 0);
    EXPECT_TRUE(nan2.is_same(nan2));
    EXPECT_FALSE(nan2.is_equal_approx(nan2));

    const Vector3 nan3(1, NAN_F, 3);
    EXPECT_TRUE(nan3.is_same(nan3));
    // A matching NaN does not excuse other components: 3 against 3.5 still fails.
    EXPECT_FALSE(nan3.is_same(Vector3(1, NAN_F, 3.5f)));
    EXPECT_FALSE(nan3.is_equal_approx(nan3));

    const Vector4 nan4(NAN_F, NAN_F, NAN_F, NAN_F);
    EXPECT_TRUE(nan4.is_same(nan4));
    EXPECT_FALSE(nan4.is_same(Vector4()));

    // Signed zeros are the same value.
    EXPECT_TRUE(Vector3(-0.0f, 0, 0).is_same(Vector3(0, -0.0f, 0)));

    // The tolerance grows with magnitude: a gap of 0.9 passes at 100000, yet a gap of 0.00002
    // fails next to zero in the following check.
    EXPECT_TRUE(Vector2(100000, 0).is_equal_approx(Vector2(100000.9f, 0)));
    EXPECT_FALSE(Vector3(0, 0, 0).is_equal_approx(Vector3(0, 0, 0.00002f)));
    // Components of magnitude 1e-6 still count as zero.
    EXPECT_TRUE(Vector2(1e-6f, -1e-6f).is_zero_approx());
    // One infinite component makes the whole vector non-finite.
    EXPECT_FALSE(Vector4(0, 0, 0, std::numeric_limits<float>::infinity()).is_finite());
}

// Ordering compares the first components and moves to the next only when they are equal.
TEST(Vectors, OrderingIsLexicographic) {
    EXPECT_TRUE(Vector2(1, 5) < Vector2(1, 6));
    // 0 < 1 in x decides the result, so 9 against 0 in y is never looked at.
    EXPECT_TRUE(Vector2(0, 9) < Vector2(1, 0));
    EXPECT_FALSE(Vector2(1, 6) < Vector2(1, 6));
    // The non-strict operators must hold for equal vectors, where < and > do not.
    EXPECT_TRUE(Vector2(1, 6) <= Vector2(1, 6));
    EXPECT_TRUE(Vector2(2, 0) > Vector2(1, 9));
    EXPECT_TRUE(Vector2i(1, 6) >= Vector2i(1, 6));

    EXPECT_TRUE(Vector3(1, 2, 3) < Vector3(1, 2, 4));
    EXPECT_TRUE(Vector3(1, 1, 9) < Vector3(1, 2, 0));
    EXPECT_FALSE(Vector3(2, 0, 0) < Vector3(1, 9, 9));
    EXPECT_TRUE(Vector3i(1, 2, 3) <= Vector3i(1, 2, 3));
    EXPECT_FALSE(Vector3i(1, 2, 3) > Vector3i(1, 2, 3));

    EXPECT_TRUE(Vector4(1, 2, 3, 4) < Vector4(1, 2, 3, 5));
    EXPECT_TRUE(Vector4(1, 2, 2, 9) < Vector4(1, 2, 3, 0));
    EXPECT_TRUE(Vector4i(0, 9, 9, 9) < Vector4i(1, 0, 0, 0));
    EXPECT_TRUE(Vector4i(1, 2, 3, 4) >= Vector4i(1, 2, 3, 4));

    // NaN decides nothing: neither side is less.
    EXPECT_FALSE(Vector2(NAN_F, 0) < Vector2(0, 0));
    EXPECT_FALSE(Vector2(0, 0) < Vector2(NAN_F, 0));
}

// Float to integer truncates toward zero: -1.7 becomes -1, not -2 as floor would give.
TEST(Vectors, FloatToIntegerTruncatesTowardZero) {
    EXPECT_EQ(Vector2i(Vector2(-1.7f, 1.7f)), Vector2i(-1, 1));
    EXPECT_EQ(Vector3i(Vector3(2.9f, -2.9f, 0)), Vector3i(2, -2, 0));
    EXPECT_EQ(Vector4i(Vector4(1.9f, -1.9f, 0.1f, -0.1f)), Vector4i(1, -1, 0, 0));

    // Integer to float is exact while the values fit the 24-bit float significand.
    EXPECT_EQ(Vector2(Vector2i(-3, 7)), Vector2(-3, 7));
    EXPECT_EQ(Vector3(Vector3i(1, -2, 3)), Vector3(1, -2, 3));
    // Integers beyond 2^24 round to the nearest float.
    EXPECT_EQ(Vector4(Vector4i(16777217, 0, 0, -16777217)), Vector4(16777216.0f, 0, 0, -16777216.0f));
}

// Division and remainder follow C++ truncation: -7 / 2 is -3 and -7 % 2 is -1, so the remainder
// takes the sign of the dividend.
TEST(Vectors, IntegerVectorArithmetic) {
    EXPECT_EQ(Vector2i(-7, 7) / 2, Vector2i(-3, 3));
    EXPECT_EQ(Vector2i(-7, 7) % 2, Vector2i(-1, 1));
    // Per component: -7/2 = -3, 7/-2 = -3, 8/3 = 2.
    EXPECT_EQ(Vector3i(-7, 7, 8) / Vector3i(2, -2, 3), Vector3i(-3, -3, 2));
    // Per component: -7%2 = -1, 7%-2 = 1, 8%3 = 2, 9%9 = 0.
    EXPECT_EQ(Vector4i(-7, 7, 8, 9) % Vector4i(2, -2, 3, 9), Vector4i(-1, 1, 2, 0));
    // 65536² is 4294967296, and twice that is 8589934592, far beyond int32, so length_squared must
    // give a 64-bit result.
    EXPECT_EQ(Vector2i(65536, 65536).length_squared(), 8589934592LL);
    // Squaring removes the sign of -65536, giving three times 2^32.
    EXPECT_EQ(Vector3i(-65536, 65536, 65536).length_squared(), 3 * 4294967296LL);
    // The integer vector's length is a double: 3, 4 gives 5.
    EXPECT_DOUBLE_EQ(Vector2i(3, 4).length(), 5.0);
}

TEST(Vectors, IntegerVectorArithmeticWrapsInsteadOfTrapping) {
    constexpr int32_t MIN_I = std::numeric_limits<int32_t>::min();
    constexpr int32_t MAX_I = std::numeric_limits<int32_t>::max();
    // Two's complement wrapping: MAX + 1 becomes MIN.
    EXPECT_EQ(Vector2i(MAX_I, MIN_I) + Vector2i(1, 0), Vector2i(MIN_I, MIN_I));
    EXPECT_EQ(Vector2i(MIN_I, 0) - Vector2i(1, 0), Vector2i(MAX_I, 0));
    // MAX * 2 wraps to -2.
    EXPECT_EQ(Vector3i(MAX_I, 2, 3) * 2, Vector3i(-2, 4, 6));
    // Negating MIN gives MIN back, since +2^31 has no int32 form.
    EXPECT_EQ(-Vector3i(MIN_I, 1, -1), Vector3i(MIN_I, -1, 1));
    // The smallest value by -1 does not fit: it wraps, and its remainder is 0.
    EXPECT_EQ(Vector4i(MIN_I, 6, -6, 7) / -1, Vector4i(MIN_I, -6, 6, -7));
    EXPECT_EQ(Vector4i(MIN_I, 6, -6, 7) % -1, Vector4i(0, 0, 0, 0));
    // The same rule holds when the divisor is a vector of -1s rather than a scalar.
    EXPECT_EQ(Vector2i(MIN_I, 7) / Vector2i(-1, -1), Vector2i(MIN_I, -7));
    EXPECT_EQ(Vector3i(MIN_I, 7, 1) % Vector3i(-1, -1, -1), Vector3i(0, 0, 0));
}

TEST(Vectors, FloatVectorArithmetic) {
    EXPECT_EQ(Vector2(1, 2) + Vector2(3, 4), Vector2(4, 6));
    // A scalar on the left side: 2*(1,2,3) - (1,1,1) = (1,3,5).
    EXPECT_EQ(2.0f * Vector3(1, 2, 3) - Vector3(1, 1, 1), Vector3(1, 3, 5));
    EXPECT_EQ(Vector4(2, 4, 6, 8) / 2.0f, Vector4(1, 2, 3, 4));
    EXPECT_EQ(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), Vector3(0, 0, 1));
    // 1*4 + 2*(-5) + 3*6 = 4 - 10 + 18 = 12.
    EXPECT_FLOAT_EQ(Vector3(1, 2, 3).dot(Vector3(4, -5, 6)), 12.0f);
    EXPECT_FLOAT_EQ(Vector2(3, 4).length(), 5.0f);
    // Normalizing the zero vector returns zero rather than dividing by a zero length.
    EXPECT_EQ(Vector3().normalized(), Vector3());
    // (0,3,4) has length 5, giving (0, 0.6, 0.8); compared approximately because the division
    // rounds.
    EXPECT_TRUE(Vector3(0, 3, 4).normalized().is_equal_approx(Vector3(0, 0.6f, 0.8f)));
}

// text is built from a vector through its String conversion when the array is initialized;
// expected is the exact output.
struct TextCase {
    String text;
    const char *expected;
};

// Float components always show a decimal point and at least one digit. -0 prints as 0.0, NaN and
// infinity print as nan and -inf, and 1e-7 prints as 0.0. Integer vectors print without decimals,
// down to the int32 limits.
TEST(Vectors, TextForms) {
    const TextCase cases[] = {
        {Vector2(1, 2.5f), "(1.0, 2.5)"},
        {Vector2(1.5f, -2), "(1.5, -2.0)"},
        {Vector2(-0.0f, 0), "(0.0, 0.0)"},
        {Vector2(NAN_F, -std::numeric_limits<float>::infinity()), "(nan, -inf)"},
        {Vector2i(-3, 7), "(-3, 7)"},
        {Vector3(1, 0.5f, -2), "(1.0, 0.5, -2.0)"},
        {Vector3(0.1f, 100, 1e-7f), "(0.1, 100.0, 0.0)"},
        {Vector3i(1, -2, 2147483647), "(1, -2, 2147483647)"},
        {Vector4(1, 2, 3, 4), "(1.0, 2.0, 3.0, 4.0)"},
        {Vector4i(-2147483647 - 1, 0, 0, 5), "(-2147483648, 0, 0, 5)"},
    };
    for (const TextCase &c : cases) {
        // EXPECT_EQ keeps going after a failure, so every case is reported, not just the first
        // mismatch.
        EXPECT_EQ(to_std(c.text), c.expected);
    }
}

} // namespace math_vectors_test
