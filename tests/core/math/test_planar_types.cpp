/*
 * Exercises Rect2, Rect2i, Plane and Transform2D through their geometric queries, conversions,
 * text forms and decomposition. Hit tests preload their out-parameters with sentinel values, so a
 * miss can be checked for leaving them untouched. Transform tests contrast the global forms
 * (rotated, scaled, translated) with the local ones, round-trip the inverses, and recover
 * rotation, scale and skew from built transforms. expect_v2_near is the shared per-component
 * comparator for results that carry rounding.
 */
#include "core/math/plane.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/variant/variant.h"
#include "math_test_utils.h"

#include <gtest/gtest.h>

namespace math_planar_types_test {

// A float copy of pi, so that angles match the float overloads.
constexpr float PI_F = float(Math::PI);

// Compares each component separately, so a failure shows which axis is off.
void expect_v2_near(const Vector2 &p_a, const Vector2 &p_b, float p_tolerance = 1e-5f) {
    EXPECT_NEAR(p_a.x, p_b.x, p_tolerance);
    EXPECT_NEAR(p_a.y, p_b.y, p_tolerance);
}

TEST(Rect2Ops, SegmentHitsReportPointAndNormal) {
    const Rect2 box(0, 0, 10, 10);
    struct Case {
        Vector2 from, to;
        bool hit;
        Vector2 point, normal;
    };
    // Entry points and outward normals for the box (0,0)-(10,10). A segment starting inside
    // reports its own start with a zero normal. A segment along the bottom edge is first met at
    // the corner (0,0) through the left side. The last case ends at (-1,-1), before reaching the
    // box.
    const Case cases[] = {
        {Vector2(-5, 5), Vector2(5, 5), true, Vector2(0, 5), Vector2(-1, 0)},
        {Vector2(15, 5), Vector2(5, 5), true, Vector2(10, 5), Vector2(1, 0)},
        {Vector2(5, 5), Vector2(20, 5), true, Vector2(5, 5), Vector2(0, 0)}, // starts inside
        {Vector2(5, -5), Vector2(5, 5), true, Vector2(5, 0), Vector2(0, -1)},
        {Vector2(-5, 0), Vector2(15, 0), true, Vector2(0, 0), Vector2(-1, 0)}, // along the edge
        {Vector2(-5, -5), Vector2(-1, -1), false, Vector2(), Vector2()},
    };
    for (const Case &c : cases) {
        // Sentinel values show whether a miss writes anything.
        Vector2 point(99, 99), normal(99, 99);
        EXPECT_EQ(box.intersects_segment(c.from, c.to, &point, &normal), c.hit);
        if (c.hit) {
            expect_v2_near(point, c.point);
            expect_v2_near(normal, c.normal);
        } else {
            EXPECT_EQ(point, Vector2(99, 99)) << "untouched on a miss";
        }
    }
    EXPECT_TRUE(box.intersects_segment(Vector2(-1, 1), Vector2(1, 1))) << "outputs are optional";
}

TEST(Rect2Ops, TransformedOverlap) {
    const Rect2 unit(0, 0, 1, 1);
    // Rects that only share the edge x=1 do not overlap.
    EXPECT_FALSE(unit.intersects_transformed(Transform2D(), Rect2(1, 0, 1, 1))) << "touching edges";
    EXPECT_TRUE(unit.intersects_transformed(Transform2D(), unit));
    // Passes the quick rejection but the rotated axis separates them.
    const Rect2 big(0, 0, 10, 10);
    // The 2x2 square rotated 45° becomes a diamond with corners 1.414 from its centre. Its
    // bounding box reaches 11.2-1.414 = 9.79 < 10, but its edge facing the big box lies on x+y =
    // 22.4-1.414 = 20.99. That is beyond the big box's far corner at x+y = 20, so the diagonal
    // axis separates them.
    const Transform2D rotated(PI_F / 4, Vector2(11.2f, 11.2f));
    EXPECT_FALSE(big.intersects_transformed(rotated, Rect2(-1, -1, 2, 2)));
    // At (10.5,10.5) the facing edge lies at x+y = 21-1.414 = 19.59 < 20, so the shapes overlap.
    EXPECT_TRUE(big.intersects_transformed(Transform2D(PI_F / 4, Vector2(10.5f, 10.5f)), Rect2(-1, -1, 2, 2)));
}

TEST(Rect2Ops, OverlapGrowthAndConversions) {
    EXPECT_FALSE(Rect2(0, 0, 1, 1).intersects(Rect2(1, 0, 1, 1)));
    // With the optional flag set to true, the rects that only touch at x=1 count as intersecting.
    EXPECT_TRUE(Rect2(0, 0, 1, 1).intersects(Rect2(1, 0, 1, 1), true));
    // Conversion truncates toward zero: 1.5 becomes 1, -1.5 becomes -1 (not -2), and 2.7 becomes
    // 2.
    EXPECT_EQ(Rect2i(Rect2(Vector2(1.5f, -1.5f), Vector2(2.7f, 2.7f))), Rect2i(1, -1, 2, 2));
    // Growing the left side moves x back by 1 and widens by 1. Growing the bottom only adds
    // height.
    EXPECT_EQ(Rect2(0, 0, 2, 2).grow_side(SIDE_LEFT, 1), Rect2(-1, 0, 3, 2));
    EXPECT_EQ(Rect2(0, 0, 2, 2).grow_side(SIDE_BOTTOM, 1), Rect2(0, 0, 2, 3));
    // The margins are left 1, top 2, right 3, bottom 4: the position becomes (-1,-2) and the size
    // 2+1+3 by 2+2+4.
    EXPECT_EQ(Rect2(0, 0, 2, 2).grow_individual(1, 2, 3, 4), Rect2(-1, -2, 6, 8));
    // The union's bounds are x from 0 to 6 and y from -1 to 2.
    EXPECT_EQ(Rect2(0, 0, 2, 2).merge(Rect2(5, -1, 1, 1)), Rect2(0, -1, 6, 3));
    // The overlap is x from 2 to 4 and y from 1 to 2.
    EXPECT_EQ(Rect2(0, 0, 4, 4).intersection(Rect2(2, 1, 4, 1)), Rect2(2, 1, 2, 1));

    const Rect2i cells(0, 0, 2, 2);
    EXPECT_TRUE(cells.has_point(Vector2i(1, 1)));
    // The end coordinate is exclusive, so x=2 is outside a width-2 rect.
    EXPECT_FALSE(cells.has_point(Vector2i(2, 1)));
    // The point becomes the new edge: x spans 0..5 and y spans -1..2, giving a width of 5 rather
    // than 6.
    EXPECT_EQ(cells.expand(Vector2i(5, -1)), Rect2i(0, -1, 5, 3));
    // An out-of-range Side leaves the rect unchanged.
    EXPECT_EQ(cells.grow_side(Side(7), 10), cells);
    EXPECT_EQ(cells.grow(1), Rect2i(-1, -1, 4, 4));
}

TEST(PlaneOps, NormalisationAndQueries) {
    // A zero normal cannot be scaled to unit length, so the whole plane, including d, becomes
    // zero. In the second case both the normal and d are divided by 2.
    EXPECT_EQ(Plane(Vector3(0, 0, 0), 5).normalized(), Plane(0, 0, 0, 0));
    EXPECT_EQ(Plane(Vector3(0, 2, 0), 4).normalized(), Plane(0, 1, 0, 2));
    const Plane floor(Vector3(0, 1, 0), 2);
    EXPECT_FLOAT_EQ(floor.distance_to(Vector3(0, 5, 0)), 3);
    // A point exactly on the plane is not over it. has_point accepts y=2.05, which is 0.05 away,
    // within the 0.1 tolerance.
    EXPECT_FALSE(floor.is_point_over(Vector3(0, 2, 0)));
    EXPECT_TRUE(floor.has_point(Vector3(0, 2.05f, 0), 0.1f));
    EXPECT_EQ(floor.project(Vector3(1, 5, 1)), Vector3(1, 2, 1));

    // A normal along X gives Y, and one along Z gives X. For (0.6,0.8,0) the result (0.8,-0.6,…)
    // has dot product 0.48-0.48 = 0.
    EXPECT_EQ(Plane(1, 0, 0, 0).get_any_perpendicular_normal(), Vector3(0, 1, 0));
    EXPECT_EQ(Plane(0, 0, 1, 0).get_any_perpendicular_normal(), Vector3(1, 0, 0));
    const Vector3 perpendicular = Plane(0.6f, 0.8f, 0, 0).get_any_perpendicular_normal();
    EXPECT_NEAR(perpendicular.x, 0.8f, 1e-5);
    EXPECT_NEAR(perpendicular.y, -0.6f, 1e-5);

    // The normal is printed with one decimal place, and d in its shortest form ("5", "2.5").
    EXPECT_EQ(math_test::to_std(String(Plane(0, 1, 0, 5))), "[N: (0.0, 1.0, 0.0), D: 5]");
    EXPECT_EQ(math_test::to_std(String(Plane(0, 1, 0, 2.5f))), "[N: (0.0, 1.0, 0.0), D: 2.5]");
}

TEST(PlaneOps, Intersections) {
    Vector3 point(7, 7, 7);
    // The three coordinate planes meet at the origin. The planes x=1, y=2 and z=3 meet at (1,2,3).
    EXPECT_TRUE(Plane::PLANE_YZ.intersect_3(Plane::PLANE_XZ, Plane::PLANE_XY, &point));
    EXPECT_EQ(point, Vector3(0, 0, 0));
    EXPECT_TRUE(Plane(1, 0, 0, 1).intersect_3(Plane(0, 1, 0, 2), Plane(0, 0, 1, 3), &point));
    EXPECT_EQ(point, Vector3(1, 2, 3));
    point = Vector3(7, 7, 7);
    // The planes x=1 and x=2 are parallel, so there is no single point, and the output keeps its
    // sentinel.
    EXPECT_FALSE(Plane(1, 0, 0, 1).intersect_3(Plane(1, 0, 0, 2), Plane(0, 0, 1, 3), &point));
    EXPECT_EQ(point, Vector3(7, 7, 7)) << "untouched";

    const Plane ground(0, 1, 0, 0);
    // A downward ray from y=5 hits the ground at the origin. A ray pointing away from the plane or
    // running parallel to it does not hit.
    EXPECT_TRUE(ground.intersects_ray(Vector3(0, 5, 0), Vector3(0, -1, 0), &point));
    EXPECT_EQ(point, Vector3(0, 0, 0));
    EXPECT_FALSE(ground.intersects_ray(Vector3(0, 5, 0), Vector3(0, 1, 0), &point));
    EXPECT_FALSE(ground.intersects_ray(Vector3(0, 5, 0), Vector3(1, 0, 0), &point));
    EXPECT_TRUE(ground.intersects_segment(Vector3(0, 10, 0), Vector3(0, -10, 0), &point));
    EXPECT_EQ(point, Vector3(0, 0, 0));
    // This segment stops at y=1, above the plane. The next one ends exactly on it at (3,0,0),
    // which counts as a hit.
    EXPECT_FALSE(ground.intersects_segment(Vector3(0, 10, 0), Vector3(0, 1, 0), &point));
    EXPECT_TRUE(ground.intersects_segment(Vector3(3, 10, 0), Vector3(3, 0, 0), &point));
    EXPECT_EQ(point, Vector3(3, 0, 0));

    // The Variant-returning forms give NIL on a miss and otherwise a value that converts to
    // Vector3.
    EXPECT_EQ(ground.intersects_ray_bind(Vector3(0, 5, 0), Vector3(0, 1, 0)).get_type(), Variant::NIL);
    EXPECT_EQ(Vector3(ground.intersects_segment_bind(Vector3(0, 1, 0), Vector3(0, -1, 0))), Vector3(0, 0, 0));
    EXPECT_EQ(Vector3(Plane::PLANE_YZ.intersect_3_bind(Plane::PLANE_XZ, Plane::PLANE_XY)), Vector3());
}

TEST(Transform2DOps, InversesAndText) {
    EXPECT_EQ(math_test::to_std(String(Transform2D())), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]");
    // Arguments are x-axis, y-axis, then origin: scale (2,4) at (2,4). affine_inverse gives scale
    // (0.5,0.25) and origin -(0.5·2, 0.25·4) = (-1,-1). inverse() only transposes the basis, so
    // the origin becomes -(2·2, 4·4) = (-4,-16); it agrees with affine_inverse only for bases
    // without scale.
    const Transform2D scaled(2, 0, 0, 4, 2, 4);
    EXPECT_EQ(scaled.affine_inverse(), Transform2D(0.5f, 0, 0, 0.25f, -1, -1));
    EXPECT_EQ(scaled.inverse(), Transform2D(2, 0, 0, 4, -4, -16));
    // Built from rotation 0.7, scale (2,0.5), skew 0.3 and origin (4,-1), so both the inverse
    // product and the point round trip involve all four parts.
    const Transform2D general(0.7f, Vector2(2, 0.5f), 0.3f, Vector2(4, -1));
    EXPECT_TRUE((general * general.affine_inverse()).is_equal_approx(Transform2D()));
    const Vector2 p(3, -2);
    expect_v2_near(general.affine_inverse().xform(general.xform(p)), p);
}

TEST(Transform2DOps, Decomposition) {
    // FLIP_X is reported as a half turn with a negative y scale. It stays conformal because its
    // axes have equal length and are perpendicular, unlike the 2:1 basis below.
    EXPECT_EQ(Transform2D::FLIP_X.get_scale(), Vector2(1, -1));
    EXPECT_FLOAT_EQ(Transform2D::FLIP_X.get_rotation(), PI_F);
    EXPECT_TRUE(Transform2D::FLIP_X.is_conformal());
    EXPECT_FALSE(Transform2D(2, 0, 0, 1, 0, 0).is_conformal());
    EXPECT_EQ(Transform2D().get_skew(), 0);
    // An all-zero basis reports a skew of 0.
    EXPECT_FLOAT_EQ(Transform2D(0, 0, 0, 0, 0, 0).get_skew(), 0);

    // The getters recover the rotation, scale and skew passed to the constructor.
    const Transform2D built(0.5f, Vector2(2, 3), 0.25f, Vector2(1, 1));
    EXPECT_NEAR(built.get_rotation(), 0.5f, 1e-5);
    expect_v2_near(built.get_scale(), Vector2(2, 3));
    EXPECT_NEAR(built.get_skew(), 0.25f, 1e-5);

    // set_rotation rebuilds the basis without skew while keeping the scale, and set_skew then
    // brings back a chosen skew.
    Transform2D unskewed = built;
    unskewed.set_rotation(1.0f);
    EXPECT_NEAR(unskewed.get_skew(), 0, 1e-5);
    expect_v2_near(unskewed.get_scale(), Vector2(2, 3));
    Transform2D reskewed = unskewed;
    reskewed.set_skew(0.4f);
    EXPECT_NEAR(reskewed.get_skew(), 0.4f, 1e-5);
}

TEST(Transform2DOps, GlobalAndLocalForms) {
    // rotated turns about the global origin, taking (1,0) to (0,1). rotated_local turns the basis
    // only and keeps the origin.
    const Transform2D moved(1, 0, 0, 1, 1, 0);
    expect_v2_near(moved.rotated(PI_F / 2).get_origin(), Vector2(0, 1));
    EXPECT_EQ(moved.rotated_local(PI_F / 2).get_origin(), Vector2(1, 0));
    const Transform2D at_one(1, 0, 0, 1, 1, 1);
    // scaled also scales the origin, from (1,1) to (2,3). scaled_local leaves the origin at (1,1).
    EXPECT_EQ(at_one.scaled(Vector2(2, 3)), Transform2D(2, 0, 0, 3, 2, 3));
    EXPECT_EQ(at_one.scaled_local(Vector2(2, 3)), Transform2D(2, 0, 0, 3, 1, 1));
    const Transform2D turned(PI_F / 2, Vector2());
    // After a 90° turn the local x axis points along global +y, so a local step of (1,0) lands at
    // (0,1). The global form moves straight to (1,0).
    expect_v2_near(turned.translated_local(Vector2(1, 0)).get_origin(), Vector2(0, 1));
    EXPECT_EQ(turned.translated(Vector2(1, 0)).get_origin(), Vector2(1, 0));

    const Transform2D composed = turned * at_one;
    // In the product, the right operand is applied to the point first.
    expect_v2_near(composed.xform(Vector2(2, 5)), turned.xform(at_one.xform(Vector2(2, 5))));
}

TEST(Transform2DOps, InterpolationAndLookingAt) {
    const Transform2D from(0, Vector2());
    const Transform2D to(3 * PI_F / 2, Vector2());
    // From 0 to 3π/2, the short way is -π/2, so halfway is -π/4.
    EXPECT_NEAR(from.interpolate_with(to, 0.5f).get_rotation(), -PI_F / 4, 1e-5);

    const Transform2D scaled = Transform2D(0, Vector2(2, 2), 0, Vector2(1, 1));
    // looking_at resets the scale to 1 and points the x axis from the origin (1,1) toward (1,5).
    // The direction (0,4) normalises to (0,1), and the origin stays put.
    const Transform2D facing = scaled.looking_at(Vector2(1, 5));
    expect_v2_near(facing.get_scale(), Vector2(1, 1));
    expect_v2_near(facing.columns[0], Vector2(0, 1));
    EXPECT_EQ(facing.get_origin(), Vector2(1, 1));
}

} // namespace math_planar_types_test
