/*
 * Pins down the layout, defaults, constructor argument order, comparisons, conversions and text
 * forms of the fixed-size math types. The size assertions assume 4-byte real_t components. Several
 * tests set a NaN or signed zero and check ==, is_same and is_equal_approx side by side, since
 * they disagree there, and the conversion tests trace which argument lands in which row or column.
 */
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"

#include "tests/core/math/math_test_utils.h"

#include <gtest/gtest.h>

#include <limits>

namespace math_compound_types_test {

using math_test::to_std;

constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();

// Variant keeps these in pooled blocks of 24, 48 and 64 bytes.
static_assert(sizeof(Rect2) == 16 && sizeof(Rect2i) == 16 && sizeof(Plane) == 16);
// Transform2D is three Vector2 columns, six floats, and AABB two Vector3s; Basis is nine floats,
// Transform3D adds a 12-byte origin, and Projection is sixteen floats.
static_assert(sizeof(Transform2D) == 24 && sizeof(AABB) == 24);
static_assert(sizeof(Basis) == 36 && sizeof(Transform3D) == 48);
static_assert(sizeof(Projection) == 64);

TEST(CompoundTypes, DefaultsAreZeroOrIdentity) {
    EXPECT_EQ(Rect2(), Rect2(0, 0, 0, 0));
    EXPECT_EQ(Rect2i(), Rect2i(0, 0, 0, 0));
    EXPECT_EQ(AABB(), AABB(Vector3(), Vector3()));
    EXPECT_EQ(Plane(), Plane(0, 0, 0, 0));

    // Transform2D takes x axis, y axis and origin, so the identity is 1, 0, 0, 1 with origin 0, 0.
    EXPECT_EQ(Transform2D(), Transform2D(1, 0, 0, 1, 0, 0));
    EXPECT_EQ(Basis(), Basis(1, 0, 0, 0, 1, 0, 0, 0, 1));
    EXPECT_EQ(Transform3D(), Transform3D(Basis(), Vector3()));
    EXPECT_EQ(Projection(),
              Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)));
}

TEST(CompoundTypes, ConstructorsFillFieldsInStorageOrder) {
    const Rect2 r(1, 2, 3, 4);
    EXPECT_EQ(r.position, Vector2(1, 2));
    EXPECT_EQ(r.size, Vector2(3, 4));
    // The end is position plus size: (1 + 3, 2 + 4).
    EXPECT_EQ(r.get_end(), Vector2(4, 6));

    const Plane p(1, 2, 3, 4);
    EXPECT_EQ(p.normal, Vector3(1, 2, 3));
    EXPECT_EQ(p.d, 4);
    EXPECT_EQ(Plane(Vector3(0, 1, 0), 2), Plane(0, 1, 0, 2));

    // Transform2D: three columns, x axis, y axis, origin.
    const Transform2D t2(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(t2[0], Vector2(1, 2));
    EXPECT_EQ(t2[1], Vector2(3, 4));
    EXPECT_EQ(t2.get_origin(), Vector2(5, 6));
    EXPECT_EQ(Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6)), t2);

    // Basis: rows; column j is element j of every row.
    const Basis b(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(b[1], Vector3(4, 5, 6));
    EXPECT_EQ(b.get_column(0), Vector3(1, 4, 7));
    EXPECT_EQ(b.get_column(2), Vector3(3, 6, 9));

    // Transform3D from columns: row i of the basis is (x[i], y[i], z[i]).
    const Transform3D t3(Vector3(1, 4, 7), Vector3(2, 5, 8), Vector3(3, 6, 9), Vector3(10, 11, 12));
    EXPECT_EQ(t3.basis, b);
    EXPECT_EQ(t3.origin, Vector3(10, 11, 12));
}

TEST(CompoundTypes, RectConversions) {
    // Position and size truncate separately, so the end is not kept.
    EXPECT_EQ(Rect2i(Rect2(Vector2(1.5f, -1.5f), Vector2(2.7f, 2.7f))), Rect2i(1, -1, 2, 2));
    // 0.5 truncates to 0 rather than rounding to 1.
    EXPECT_EQ(Rect2i(Rect2(0.5f, 0, 1, 1)), Rect2i(0, 0, 1, 1));
    EXPECT_EQ(Rect2(Rect2i(-3, 4, 5, 6)), Rect2(-3, 4, 5, 6));
}

TEST(CompoundTypes, NanComponentsAreSameButNotEqual) {
    const Rect2 rect(NAN_F, 0, 1, 1);
    // == fails on NaN even against itself, is_same matches it, and is_equal_approx fails like ==.
    EXPECT_FALSE(rect == rect);
    EXPECT_TRUE(rect != rect);
    EXPECT_TRUE(rect.is_same(rect));

    const Plane plane(0, 1, 0, NAN_F);
    EXPECT_FALSE(plane == plane);
    EXPECT_TRUE(plane.is_same(plane));
    EXPECT_FALSE(plane.is_equal_approx(plane));
    EXPECT_FALSE(plane.is_finite());

    const AABB box(Vector3(0, 0, 0), Vector3(1, NAN_F, 1));
    EXPECT_FALSE(box == box);
    EXPECT_TRUE(box.is_same(box));
    EXPECT_FALSE(box.is_same(AABB(Vector3(0, 0, 0), Vector3(1, 1, 1))));

    Transform2D t2;
    t2[2].x = NAN_F;
    EXPECT_FALSE(t2 == t2);
    EXPECT_TRUE(t2.is_same(t2));
    EXPECT_FALSE(t2.is_equal_approx(t2));

    Basis basis;
    basis[2][1] = NAN_F;
    EXPECT_FALSE(basis == basis);
    EXPECT_TRUE(basis.is_same(basis));
    EXPECT_FALSE(basis.is_equal_approx(basis));
    EXPECT_FALSE(basis.is_finite());

    Transform3D t3;
    t3.origin.z = NAN_F;
    EXPECT_FALSE(t3 == t3);
    EXPECT_TRUE(t3 != t3);
    EXPECT_TRUE(t3.is_same(t3));
    EXPECT_FALSE(t3.is_equal_approx(t3));

    Projection proj;
    proj[3][3] = NAN_F;
    EXPECT_FALSE(proj == proj);
    EXPECT_TRUE(proj.is_same(proj));
    EXPECT_FALSE(proj.is_same(Projection()));

    // -0.0 and 0.0 are both equal and the same.
    Transform3D neg_zero;
    neg_zero.origin = Vector3(-0.0f, 0, 0);
    EXPECT_TRUE(neg_zero == Transform3D());
    EXPECT_TRUE(neg_zero.is_same(Transform3D()));
}

TEST(CompoundTypes, ApproximateComparisonPerComponent) {
    // A difference of 0.000001 is within tolerance; 0.0001 in a size and 0.001 in an origin are
    // not.
    EXPECT_TRUE(Rect2(0, 0, 1, 1).is_equal_approx(Rect2(0.000001f, 0, 1, 1)));
    EXPECT_FALSE(Rect2(0, 0, 1, 1).is_equal_approx(Rect2(0, 0, 1, 1.0001f)));
    EXPECT_TRUE(Basis().is_equal_approx(Basis(1, 0.000001f, 0, 0, 1, 0, 0, 0, 1)));
    EXPECT_FALSE(Transform3D().is_equal_approx(Transform3D(Basis(), Vector3(0, 0.001f, 0))));
}

TEST(CompoundTypes, ProjectionFromTransform3D) {
    const Transform3D t(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12));
    const Projection p(t);
    // Each basis column becomes a projection column with w 0, and the origin becomes the last
    // column with w 1.
    EXPECT_EQ(p[0], Vector4(1, 4, 7, 0));
    EXPECT_EQ(p[1], Vector4(2, 5, 8, 0));
    EXPECT_EQ(p[2], Vector4(3, 6, 9, 0));
    EXPECT_EQ(p[3], Vector4(10, 11, 12, 1));

    EXPECT_EQ(Transform3D(p), t);
    EXPECT_EQ(Projection(Transform3D()), Projection());
}

TEST(CompoundTypes, Transform3DFromProjectionDropsTheFourthRow) {
    const Projection p(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
    const Transform3D t = p;
    // The fourth component of each column, 4, 8, 12 and 16, is discarded.
    EXPECT_EQ(t.basis.get_column(0), Vector3(1, 2, 3));
    EXPECT_EQ(t.basis.get_column(1), Vector3(5, 6, 7));
    EXPECT_EQ(t.basis.get_column(2), Vector3(9, 10, 11));
    EXPECT_EQ(t.origin, Vector3(13, 14, 15));
}

TEST(CompoundTypes, ProjectionSetters) {
    // Starts from a non-identity value so set_zero and set_identity each have something to
    // overwrite.
    Projection p(Transform3D(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(1, 2, 3)));
    p.set_zero();
    for (int c = 0; c < 4; c++) {
        EXPECT_EQ(p[c], Vector4());
    }
    p.set_identity();
    EXPECT_EQ(p, Projection());
}

struct TextCase {
    // Filled by converting each value to String in the case list.
    String text;
    const char *expected;
};

TEST(CompoundTypes, TextForms) {
    // Vectors print floats with at least one decimal, while Plane's d prints 5 for a whole value;
    // Basis prints its columns, so rows 1, 2, 3 … appear as X: (1.0, 4.0, 7.0).
    const TextCase cases[] = {
        {Rect2(1, 2, 3, 4), "[P: (1.0, 2.0), S: (3.0, 4.0)]"},
        {Rect2i(-1, 2, 3, 4), "[P: (-1, 2), S: (3, 4)]"},
        {Plane(0, 1, 0, 5), "[N: (0.0, 1.0, 0.0), D: 5]"},
        {Plane(0, 1, 0, 2.5f), "[N: (0.0, 1.0, 0.0), D: 2.5]"},
        {AABB(Vector3(1, 2, 3), Vector3(4, 5, 6.5f)), "[P: (1.0, 2.0, 3.0), S: (4.0, 5.0, 6.5)]"},
        {Transform2D(), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]"},
        {Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), "[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.0)]"},
        {Transform3D(), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (0.0, 0.0, 0.0)]"},
        {Projection(),
         "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0, 0.0), Z: (0.0, 0.0, 1.0, 0.0), W: (0.0, 0.0, 0.0, 1.0)]"},
    };
    for (const TextCase &c : cases) {
        EXPECT_EQ(to_std(c.text), c.expected);
    }
}

} // namespace math_compound_types_test
