/*
 * Checks the polygon boolean, clipping, offsetting, merging and convex-decomposition operations of
 * Geometry2D, mostly by measuring the area of what comes back. Two local helpers support this:
 * total_area sums the shoelace area over every returned polygon, and is_convex checks that each
 * corner turns left. SQUARE, a 4x4 square of area 16, is the shared input, so the expected areas
 * follow from simple overlaps. The decomposition test opens an ErrorCapture only at its end, so
 * only the report from the degenerate input is counted.
 */
#include "core/math/geometry_2d.h"
#include "math_test_utils.h"

#include <gtest/gtest.h>

namespace math_geometry_2d_ops_test {

// Sums the signed cross products of all edges of all polygons first and takes the absolute value
// only at the end. A single polygon's area therefore does not depend on its winding, but polygons
// wound in opposite directions partly cancel.
real_t total_area(const Vector<Vector<Vector2>> &p_polygons) {
    real_t area = 0;
    for (int p = 0; p < p_polygons.size(); p++) {
        const Vector<Vector2> &polygon = p_polygons[p];
        for (int i = 0; i < polygon.size(); i++) {
            area += polygon[i].cross(polygon[(i + 1) % polygon.size()]);
        }
    }
    // The shoelace sum equals twice the area. For SQUARE the edge crosses are 0, 16, 16 and 0, so
    // the sum is 32 and the area is 16.
    return Math::abs(area) * 0.5f;
}

// Accepts a polygon only if every consecutive triple turns left or goes straight, so a convex
// polygon listed clockwise fails. For SQUARE, (4,0)×(0,4) = 16 > 0 at the first corner.
bool is_convex(const Vector<Vector2> &p_polygon) {
    const int n = p_polygon.size();
    for (int i = 0; i < n; i++) {
        const Vector2 &a = p_polygon[i], &b = p_polygon[(i + 1) % n], &c = p_polygon[(i + 2) % n];
        // The small negative tolerance lets collinear vertices pass, where the cross product is
        // zero or slightly below zero from rounding.
        if ((b - a).cross(c - b) < -1e-5f) {
            return false;
        }
    }
    return true;
}

const Vector<Vector2> SQUARE = {Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4)};

TEST(Geometry2DOps, BooleanOperationsOnSquares) {
    // Union and intersection of identical squares keep all 16 units, while clip and exclude leave
    // nothing.
    EXPECT_NEAR(total_area(Geometry2D::merge_polygons(SQUARE, SQUARE)), 16, 1e-3);
    EXPECT_TRUE(Geometry2D::clip_polygons(SQUARE, SQUARE).is_empty());
    EXPECT_NEAR(total_area(Geometry2D::intersect_polygons(SQUARE, SQUARE)), 16, 1e-3);
    EXPECT_TRUE(Geometry2D::exclude_polygons(SQUARE, SQUARE).is_empty());

    // The shifted square overlaps SQUARE in the 2x2 block [2,4]×[2,4]: the union is 16+16-4 = 28,
    // the intersection 4, and SQUARE minus shifted is 16-4 = 12.
    const Vector<Vector2> shifted = {Vector2(2, 2), Vector2(6, 2), Vector2(6, 6), Vector2(2, 6)};
    EXPECT_NEAR(total_area(Geometry2D::merge_polygons(SQUARE, shifted)), 28, 1e-3);
    EXPECT_NEAR(total_area(Geometry2D::intersect_polygons(SQUARE, shifted)), 4, 1e-3);
    EXPECT_NEAR(total_area(Geometry2D::clip_polygons(SQUARE, shifted)), 12, 1e-3);
}

TEST(Geometry2DOps, PolylinesStayOpen) {
    // The line y=2 crosses the square at x=0 and x=4. The inside piece has length 4, and clipping
    // leaves the outside pieces [-2,0] and [4,6].
    const Vector<Vector2> line = {Vector2(-2, 2), Vector2(6, 2)};
    const Vector<Vector<Vector2>> inside = Geometry2D::intersect_polyline_with_polygon(line, SQUARE);
    ASSERT_EQ(inside.size(), 1);
    EXPECT_EQ(inside[0].size(), 2);
    EXPECT_NEAR(inside[0][0].distance_to(inside[0][1]), 4, 1e-3);
    EXPECT_EQ(Geometry2D::clip_polyline_with_polygon(line, SQUARE).size(), 2) << "the two outside pieces";
}

TEST(Geometry2DOps, Offsets) {
    // An offset of 0 gives back one polygon of the same area.
    const Vector<Vector<Vector2>> same = Geometry2D::offset_polygon(SQUARE, 0, Geometry2D::JOIN_SQUARE);
    ASSERT_EQ(same.size(), 1);
    EXPECT_NEAR(total_area(same), 16, 1e-3);
    // Growing by 1 with miter joins keeps sharp corners, so the 4x4 becomes 6x6 = 36.
    const Vector<Vector<Vector2>> grown = Geometry2D::offset_polygon(SQUARE, 1, Geometry2D::JOIN_MITER);
    EXPECT_NEAR(total_area(grown), 36, 1e-2);
    // A length-10 segment widened by 1 on each side with butt ends gives a 10x2 band, area 20.
    const Vector<Vector<Vector2>> band =
        Geometry2D::offset_polyline({Vector2(0, 0), Vector2(10, 0)}, 1, Geometry2D::JOIN_SQUARE, Geometry2D::END_BUTT);
    EXPECT_NEAR(total_area(band), 20, 1e-2);
}

TEST(Geometry2DOps, MergeManySeparatesOutlinesAndHoles) {
    Vector<Vector<Vector2>> outer, holes;
    const Vector<Vector2> overlapping = {Vector2(2, 2), Vector2(6, 2), Vector2(6, 6), Vector2(2, 6)};
    // Both results come through the out-parameters; the two overlapping squares merge into one
    // outline with no hole.
    Geometry2D::merge_many_polygons({SQUARE, overlapping}, outer, holes);
    EXPECT_EQ(outer.size(), 1);
    EXPECT_TRUE(holes.is_empty());

    // Four bars around a gap.
    outer.clear();
    // The bars form a 6x6 frame one unit wide around a 4x4 gap at [1,5]×[1,5], so the union is one
    // outline with one hole. Where the bars meet along the hole's edges, extra collinear points
    // would appear; the test expects only the four corners.
    const Vector<Vector<Vector2>> bars = {
        {Vector2(0, 0), Vector2(6, 0), Vector2(6, 1), Vector2(0, 1)},
        {Vector2(0, 5), Vector2(6, 5), Vector2(6, 6), Vector2(0, 6)},
        {Vector2(0, 0), Vector2(1, 0), Vector2(1, 6), Vector2(0, 6)},
        {Vector2(5, 0), Vector2(6, 0), Vector2(6, 6), Vector2(5, 6)},
    };
    Geometry2D::merge_many_polygons(bars, outer, holes);
    EXPECT_EQ(outer.size(), 1);
    ASSERT_EQ(holes.size(), 1);
    EXPECT_EQ(holes[0].size(), 4) << "collinear joins simplified away";
}

TEST(Geometry2DOps, ConvexDecomposition) {
    // A convex input comes back as a single piece with its four vertices.
    const Vector<Vector<Vector2>> single = Geometry2D::decompose_polygon_in_convex(SQUARE);
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single[0].size(), 4);

    // The 4x4 square minus its 2x2 top-right block has area 16-4 = 12 and one reflex corner at
    // (2,2).
    const Vector<Vector2> l_shape = {Vector2(0, 0), Vector2(4, 0), Vector2(4, 2),
                                     Vector2(2, 2), Vector2(2, 4), Vector2(0, 4)};
    const Vector<Vector<Vector2>> pieces = Geometry2D::decompose_polygon_in_convex(l_shape);
    // A range is allowed rather than an exact count, so any valid split passes as long as it is
    // convex and the area is kept.
    EXPECT_GE(pieces.size(), 2);
    EXPECT_LE(pieces.size(), 4);
    EXPECT_NEAR(total_area(pieces), 12, 1e-4);
    for (int i = 0; i < pieces.size(); i++) {
        EXPECT_TRUE(is_convex(pieces[i]));
    }

    // A 2x2 hole in the middle of SQUARE leaves a ring of area 16-4 = 12. Because is_convex needs
    // left turns, the loop below also checks that each piece is wound counter-clockwise.
    const Vector<Vector2> hole = {Vector2(1, 1), Vector2(3, 1), Vector2(3, 3), Vector2(1, 3)};
    const Vector<Vector<Vector2>> ring = Geometry2D::decompose_many_polygons_in_convex({SQUARE}, {hole});
    ASSERT_FALSE(ring.is_empty());
    EXPECT_NEAR(total_area(ring), 12, 1e-4);
    for (int i = 0; i < ring.size(); i++) {
        EXPECT_TRUE(is_convex(ring[i]));
    }

    // Opened only here, so only the report from the two-point input is counted.
    math_test::ErrorCapture capture;
    EXPECT_TRUE(Geometry2D::decompose_polygon_in_convex({Vector2(0, 0), Vector2(1, 1)}).is_empty());
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Convex decomposing failed!");
}

} // namespace math_geometry_2d_ops_test
