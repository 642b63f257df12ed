/*
 * Checks conversion between Basis and Quaternion in both directions, along with quaternion value
 * rules: default identity, index access, equality under NaN and negative zero, and text form. A
 * shared table of five rotation matrices with known quaternions drives both the get and the set
 * tests. Round trips compare by rotation rather than by sign, because q and -q describe one
 * rotation. The last test feeds a scaled matrix to show that extraction applies its formula
 * without checking that the input is a rotation.
 */
#include "core/math/basis.h"
#include "core/math/quaternion.h"

#include "tests/core/math/math_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace math_rotations_test {

using math_test::to_std;

// NaN compares unequal to itself, which separates exact equality from sameness and approximate
// equality in the tests below.
constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
const float SQRT_HALF = std::sqrt(0.5f);

// Four floats with no padding, so indices 0 to 3 line up with x, y, z and w, as the first test
// checks.
static_assert(sizeof(Quaternion) == 16);

// q and -q are the same rotation.
bool same_rotation(const Quaternion &p_a, const Quaternion &p_b) {
    // Both comparisons are approximate, so small rounding after a round trip still counts as a
    // match.
    return p_a.is_equal_approx(p_b) || p_a.is_equal_approx(-p_b);
}

TEST(QuaternionValue, DefaultIsIdentityAndFieldsAliasComponents) {
    EXPECT_EQ(Quaternion(), Quaternion(0, 0, 0, 1));
    Quaternion q(1, 2, 3, 4);
    EXPECT_EQ(q[0], 1);
    EXPECT_EQ(q[3], 4);
    q[2] = 9;
    EXPECT_EQ(q.z, 9);
}

TEST(QuaternionValue, EqualityAndIdentity) {
    const Quaternion nan_q(NAN_F, 0, 0, 1);
    // With a NaN component, == and is_equal_approx fail while is_same succeeds, and is_finite
    // rejects the value.
    EXPECT_FALSE(nan_q == nan_q);
    EXPECT_TRUE(nan_q != nan_q);
    EXPECT_TRUE(nan_q.is_same(nan_q));
    EXPECT_FALSE(nan_q.is_equal_approx(nan_q));
    EXPECT_FALSE(nan_q.is_finite());
    // -0 and +0 count as both same and equal here, so is_same is not a raw bit comparison.
    EXPECT_TRUE(Quaternion(-0.0f, 0, 0, 1).is_same(Quaternion()));
    EXPECT_TRUE(Quaternion(-0.0f, 0, 0, 1) == Quaternion());
}

TEST(QuaternionValue, TextFormHasNoForcedDecimals) {
    EXPECT_EQ(to_std(Quaternion()), "(0, 0, 0, 1)");
    // A negative-zero w prints as 0, and whole numbers print with no decimal part.
    EXPECT_EQ(to_std(Quaternion(0.5f, -1.5f, 2, -0.0f)), "(0.5, -1.5, 2, 0)");
}

// Rotation matrices whose quaternion is known, one for each branch of the
// extraction (positive trace, then the largest diagonal element in x, y, z).
struct RotationCase {
    Basis basis;
    Quaternion quaternion;
};

std::vector<RotationCase> rotation_cases() {
    return {
        {Basis(), Quaternion(0, 0, 0, 1)},
        {Basis(0, -1, 0, 1, 0, 0, 0, 0, 1), Quaternion(0, 0, SQRT_HALF, SQRT_HALF)}, // +90 degrees about Z
        {Basis(1, 0, 0, 0, -1, 0, 0, 0, -1), Quaternion(1, 0, 0, 0)},                // half turn about X
        {Basis(-1, 0, 0, 0, 1, 0, 0, 0, -1), Quaternion(0, 1, 0, 0)},                // half turn about Y
        {Basis(-1, 0, 0, 0, -1, 0, 0, 0, 1), Quaternion(0, 0, 1, 0)},                // half turn about Z
    };
}

TEST(BasisQuaternion, GetQuaternionOfKnownRotations) {
    for (const RotationCase &c : rotation_cases()) {
        // The Quaternion(Basis) constructor must give exactly the same bits as get_quaternion, so
        // it is checked with is_same rather than approximately.
        const Quaternion q = c.basis.get_quaternion();
        EXPECT_TRUE(q.is_equal_approx(c.quaternion)) << to_std(q) << " expected " << to_std(c.quaternion);
        EXPECT_TRUE(Quaternion(c.basis).is_same(q));
    }
}

TEST(BasisQuaternion, SetQuaternionOfKnownRotations) {
    for (const RotationCase &c : rotation_cases()) {
        // Every entry starts as 9, so any entry that set_quaternion failed to overwrite would show
        // up as a mismatch.
        Basis b(9, 9, 9, 9, 9, 9, 9, 9, 9);
        b.set_quaternion(c.quaternion);
        EXPECT_TRUE(b.is_equal_approx(c.basis)) << to_std(b) << " expected " << to_std(c.basis);
        EXPECT_TRUE(Basis(c.quaternion).is_same(b));
    }
}

TEST(BasisQuaternion, SetQuaternionIgnoresTheQuaternionsLength) {
    Basis unit(Quaternion(0, 0, SQRT_HALF, SQRT_HALF));
    // A quaternion of length 3 must give the same matrix as its unit version, so the result may
    // not depend on the quaternion's length.
    Basis scaled(Quaternion(0, 0, 3 * SQRT_HALF, 3 * SQRT_HALF));
    EXPECT_TRUE(scaled.is_equal_approx(unit));
    // The column that X maps to under +90 degrees about Z.
    EXPECT_TRUE(unit.get_column(0).is_equal_approx(Vector3(0, 1, 0)));
}

TEST(BasisQuaternion, RoundTripKeepsTheRotation) {
    const Quaternion quaternions[] = {
        Quaternion(0.1f, 0.2f, 0.3f, 0.9f).normalized(),
        Quaternion(0.7f, -0.1f, 0.1f, 0.1f).normalized(),
        Quaternion(-0.2f, 0.9f, 0.3f, -0.1f).normalized(),
        Quaternion(0.1f, 0.2f, -0.95f, 0.05f).normalized(),
        Quaternion(0.5f, 0.5f, 0.5f, -0.5f),
        Quaternion(0, 0, 0, -1),
    };
    // The last two entries are already unit length, and (0, 0, 0, -1) is the identity with a
    // negative w that may come back as +1, hence same_rotation.
    for (const Quaternion &q : quaternions) {
        const Basis b(q);
        const Quaternion back = b.get_quaternion();
        EXPECT_TRUE(same_rotation(back, q)) << to_std(q) << " came back as " << to_std(back);
        EXPECT_TRUE(back.is_normalized());
        EXPECT_TRUE(Basis(back).is_equal_approx(b));
    }
}

TEST(BasisQuaternion, GetQuaternionReadsTheMatrixAsItStands) {
    // Not a rotation: the formula is applied anyway, without a report.
    const Quaternion q = Basis(2, 0, 0, 0, 2, 0, 0, 0, 2).get_quaternion();
    // Trace 2 + 2 + 2 = 6 takes the positive-trace branch, giving w = sqrt(6 + 1) / 2 = sqrt(7) /
    // 2, about 1.32, with zero off-diagonals leaving x, y and z at exactly 0.
    EXPECT_FLOAT_EQ(q.w, std::sqrt(7.0f) * 0.5f);
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, 0);
    EXPECT_EQ(q.z, 0);
}

} // namespace math_rotations_test
