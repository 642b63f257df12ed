/*
 * Checks the 2D helpers in Geometry2D against small hand-worked inputs: convex hulls,
 * point-in-polygon and winding tests, segment/segment and segment/circle hits, atlas packing and
 * polygon triangulation. Each test builds literal vectors, calls one static function and compares
 * the result with the expected shape, count or fraction. The atlas refusal test installs
 * math_test::ErrorCapture first, so error reports raised by rejected input are collected and
 * counted while the output arguments are checked for being left as they were. The tests share no
 * state.
 */
#include "core/math/geometry_2d.h"
#include "math_test_utils.h"

#include <gtest/gtest.h>

namespace math_geometry_2d_test {

TEST(Geometry2D, ConvexHullDropsInnerAndCollinearPoints) {
    // The four corners of a 2x2 square, the edge midpoints (1,0) and (0,1), which lie on the
    // hull's edges, and the interior point (1,1); only the four corners may survive.
    const Vector<Vector2> points = {Vector2(0, 0), Vector2(2, 0), Vector2(1, 0), Vector2(2, 2),
                                    Vector2(1, 1), Vector2(0, 2), Vector2(0, 1)};
    const Vector<Vector2> hull = Geometry2D::convex_hull(points);
    // The loop is closed by repeating (0,0), so four corners give five entries.
    const Vector<Vector2> expected = {Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2), Vector2(0, 0)};
    EXPECT_EQ(hull, expected) << "counter-clockwise from the smallest point, first point repeated";
    // With only two input points the result has two entries, without the repeated closing point
    // seen in the square case.
    EXPECT_EQ(Geometry2D::convex_hull({Vector2(1, 1), Vector2(0, 0)}).size(), 2);
}

TEST(Geometry2D, PointInPolygonAndWinding) {
    const Vector<Vector2> square = {Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4)};
    EXPECT_TRUE(Geometry2D::is_point_in_polygon(Vector2(2, 2), square));
    EXPECT_FALSE(Geometry2D::is_point_in_polygon(Vector2(5, 2), square));
    // A two-vertex "polygon" encloses no area, so a point on the segment between its vertices
    // still counts as outside.
    EXPECT_FALSE(Geometry2D::is_point_in_polygon(Vector2(0.5f, 0.5f), {Vector2(0, 0), Vector2(1, 1)}));
    // The square runs (0,0)→(4,0)→(4,4)→(0,4), which has positive signed area, so it is not
    // clockwise; the same corners in reverse order on the next line are.
    EXPECT_FALSE(Geometry2D::is_polygon_clockwise(square));
    EXPECT_TRUE(Geometry2D::is_polygon_clockwise({Vector2(0, 0), Vector2(0, 4), Vector2(4, 4), Vector2(4, 0)}));
}

TEST(Geometry2D, SegmentIntersections) {
    Vector2 hit;
    // The two diagonals of the 4x4 square cross at their shared midpoint (2,2), which is written
    // through the optional out pointer.
    EXPECT_TRUE(
        Geometry2D::segment_intersects_segment(Vector2(0, 0), Vector2(4, 4), Vector2(0, 4), Vector2(4, 0), &hit));
    EXPECT_NEAR(hit.x, 2, 1e-5);
    EXPECT_NEAR(hit.y, 2, 1e-5);
    EXPECT_FALSE(Geometry2D::segment_intersects_segment(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)))
        << "parallel";
    EXPECT_FALSE(Geometry2D::segment_intersects_segment(Vector2(0, 0), Vector2(0, 0), Vector2(0, 1), Vector2(1, -1)))
        << "zero-length A";
    // The lines meet at (2,0), inside B's span but one unit past A's end at (1,0), so there is no
    // hit.
    EXPECT_FALSE(Geometry2D::segment_intersects_segment(Vector2(0, 0), Vector2(1, 0), Vector2(2, 1), Vector2(2, -1)))
        << "crossing beyond A's end";

    // The result is the fraction along the segment: from x=-2 to x=2 (length 4), the unit circle
    // is entered at x=-1, one unit in, so 1/4 = 0.25.
    EXPECT_FLOAT_EQ(Geometry2D::segment_intersects_circle(Vector2(-2, 0), Vector2(2, 0), Vector2(), 1), 0.25f);
    EXPECT_FLOAT_EQ(Geometry2D::segment_intersects_circle(Vector2(0, 0), Vector2(2, 0), Vector2(), 1), 0.5f)
        << "starting inside: the exit";
    // The line y=3 passes outside the radius-1 circle, and -1 marks the miss.
    EXPECT_EQ(Geometry2D::segment_intersects_circle(Vector2(-2, 3), Vector2(2, 3), Vector2(), 1), -1);
}

TEST(Geometry2D, AtlasPacking) {
    struct Case {
        Vector<Vector2i> sizes;
        Vector<Vector2i> positions;
        Vector2i atlas;
    };
    // Two 10x10 rects stack vertically into 10x20. In the third case the wider 8x4 takes (0,0)
    // although it is listed second, and the 4x4 goes under it at (0,4), giving an 8x8 atlas.
    const Case cases[] = {
        {{Vector2i(10, 10)}, {Vector2i(0, 0)}, Vector2i(10, 10)},
        {{Vector2i(10, 10), Vector2i(10, 10)}, {Vector2i(0, 0), Vector2i(0, 10)}, Vector2i(10, 20)},
        {{Vector2i(4, 4), Vector2i(8, 4)}, {Vector2i(0, 4), Vector2i(0, 0)}, Vector2i(8, 8)},
    };
    for (const Case &c : cases) {
        // Fresh outputs on each pass, so one case's results cannot leak into the next.
        Vector<Vector2i> positions;
        Vector2i atlas;
        Geometry2D::make_atlas(c.sizes, positions, atlas);
        EXPECT_EQ(positions, c.positions);
        EXPECT_EQ(atlas, c.atlas);
    }
}

TEST(Geometry2D, AtlasRefusesBadSizes) {
    math_test::ErrorCapture capture;
    // Sentinel values let the test detect any write made by a refused call.
    Vector<Vector2i> positions = {Vector2i(7, 7)};
    Vector2i atlas(3, 3);
    // Each of the four calls carries one bad input: no rects, a zero width, a negative height and
    // an oversized width. Each yields one report, and the first three messages are checked.
    Geometry2D::make_atlas(Vector<Vector2i>(), positions, atlas);
    Geometry2D::make_atlas({Vector2i(4, 4), Vector2i(0, 5)}, positions, atlas);
    Geometry2D::make_atlas({Vector2i(4, -1)}, positions, atlas);
    Geometry2D::make_atlas({Vector2i(5000, 1)}, positions, atlas);
    EXPECT_EQ(positions, Vector<Vector2i>({Vector2i(7, 7)}));
    EXPECT_EQ(atlas, Vector2i(3, 3));
    ASSERT_EQ(capture.reports.size(), 4u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"p_rects.is_empty()\" is true.");
    EXPECT_EQ(capture.reports[1].error, "Condition \"p_rects[i].width <= 0\" is true.");
    EXPECT_EQ(capture.reports[2].error, "Condition \"p_rects[i].height <= 0\" is true.");
}

TEST(Geometry2D, TriangulatePolygonGivesNothingOnFailure) {
    // A unit square splits into two triangles, which gives six indices.
    EXPECT_EQ(Geometry2D::triangulate_polygon({Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)}).size(), 6);
    // These vertices are ordered so that edges (0,0)-(2,2) and (2,0)-(0,2) cross, making a
    // self-intersecting bowtie; the result is empty rather than partial.
    EXPECT_TRUE(
        Geometry2D::triangulate_polygon({Vector2(0, 0), Vector2(2, 2), Vector2(2, 0), Vector2(0, 2)}).is_empty());
}

} // namespace math_geometry_2d_test
