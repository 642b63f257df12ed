/*
 * Checks the script-facing Geometry2D singleton: its registration and enum constants in ClassDB,
 * and the results of its point, segment, polygon, triangulation, Bresenham and atlas methods.
 * Helpers build Vector<Vector2> from brace lists and unpack Arrays into std::vector so gtest can
 * compare whole results. Several results are checked by property rather than exact output, such as
 * typed array element kinds and empty circumcircles. Where a method refuses its input,
 * ErrorCapture records the report so the function name, condition and message can be checked.
 */
#include "core/bind/geometry_2d_bind.h"
#include "core/error/error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CoreBind::Geometry2D *geometry() {
    return CoreBind::Geometry2D::get_singleton();
}

Vector<Vector2> points_of(std::initializer_list<Vector2> p_points) {
    Vector<Vector2> points;
    for (const Vector2 &p : p_points) {
        points.push_back(p);
    }
    return points;
}

// Each element is converted to Vector2i, so the comparison covers every cell and gtest can print
// the whole list on mismatch.
std::vector<Vector2i> cells_of(const Array &p_line) {
    std::vector<Vector2i> cells;
    for (int i = 0; i < p_line.size(); i++) {
        cells.push_back(Vector2i(p_line[i]));
    }
    return cells;
}

TEST(Geometry2DBind, RegisteredAsSingletonWithEnumerations) {
    ASSERT_NE(geometry(), nullptr);
    EXPECT_TRUE(ClassDB::class_exists("Geometry2D"));
    bool valid = false;
    // The third argument reports whether the constant exists; it is set to true here.
    EXPECT_EQ(ClassDB::get_integer_constant("Geometry2D", "END_ROUND", &valid), 4);
    EXPECT_TRUE(valid);
    EXPECT_EQ(ClassDB::get_integer_constant_enum("Geometry2D", "JOIN_MITER"), StringName("PolyJoinType"));
    // Scripts reach the methods through the class database, defaults included.
    const Variant offset = geometry()->call("offset_polygon", points_of({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 1.0);
    ASSERT_EQ(offset.get_type(), Variant::ARRAY);
    EXPECT_EQ(Array(offset).size(), 1);
    EXPECT_EQ(Array(offset).get_typed_builtin(), uint32_t(Variant::PACKED_VECTOR2_ARRAY));
}

TEST(Geometry2DBind, PointsLinesAndSegments) {
    // (3, 4) lies exactly 5 from the origin, so a point on the circle counts as inside; at y = 4.1
    // the distance is about 5.08, which is outside.
    EXPECT_TRUE(geometry()->is_point_in_circle(Vector2(3, 4), Vector2(), 5));
    EXPECT_FALSE(geometry()->is_point_in_circle(Vector2(3, 4.1f), Vector2(), 5));

    // The second and fourth arguments are directions. Two horizontal lines never meet, giving nil.
    // The x axis and the vertical line through (1, -1) meet at (1, 0).
    EXPECT_EQ(geometry()->line_intersects_line(Vector2(), Vector2(1, 0), Vector2(0, 1), Vector2(2, 0)).get_type(),
              Variant::NIL);
    EXPECT_TRUE(geometry()->line_intersects_line(Vector2(), Vector2(1, 0), Vector2(1, -1), Vector2(0, 1)) ==
                Variant(Vector2(1, 0)));
    // The diagonals of the 2 by 2 square cross at (1, 1); the two parallel unit segments give nil.
    EXPECT_TRUE(geometry()->segment_intersects_segment(Vector2(0, 0), Vector2(2, 2), Vector2(0, 2), Vector2(2, 0)) ==
                Variant(Vector2(1, 1)));
    EXPECT_EQ(
        geometry()->segment_intersects_segment(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)).get_type(),
        Variant::NIL);

    // A zero-length segment returns its single point. The capped form clamps (5, 1) to the end (2,
    // 0), while the uncapped form projects onto the infinite line, giving (5, 0).
    EXPECT_EQ(geometry()->get_closest_point_to_segment(Vector2(5, 5), Vector2(1, 1), Vector2(1, 1)), Vector2(1, 1));
    EXPECT_EQ(geometry()->get_closest_point_to_segment(Vector2(5, 1), Vector2(0, 0), Vector2(2, 0)), Vector2(2, 0));
    EXPECT_EQ(geometry()->get_closest_point_to_segment_uncapped(Vector2(5, 1), Vector2(0, 0), Vector2(2, 0)),
              Vector2(5, 0));

    // Two zero-length segments give back their own points, first segment first.
    const Vector<Vector2> single =
        geometry()->get_closest_points_between_segments(Vector2(1, 2), Vector2(1, 2), Vector2(3, 4), Vector2(3, 4));
    EXPECT_EQ(single, points_of({{1, 2}, {3, 4}}));
    // The vertical segment ends at (1, 1) above the x axis, so the closest pair is (1, 0) on the
    // first segment and (1, 1) on the second.
    const Vector<Vector2> crossing =
        geometry()->get_closest_points_between_segments(Vector2(0, 0), Vector2(4, 0), Vector2(1, 3), Vector2(1, 1));
    EXPECT_EQ(crossing, points_of({{1, 0}, {1, 1}}));

    // (0.5, 0) lies on an edge. Whether it counts as inside depends on the order of the corners,
    // so both windings are pinned here; a strictly interior point is inside either way.
    EXPECT_FALSE(geometry()->point_is_inside_triangle(Vector2(0.5f, 0), Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)));
    EXPECT_TRUE(geometry()->point_is_inside_triangle(Vector2(0.5f, 0), Vector2(0, 0), Vector2(0, 1), Vector2(1, 0)));
    EXPECT_TRUE(geometry()->point_is_inside_triangle(Vector2(0.2f, 0.2f), Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)));

    // Two points give false. The same square listed in the two opposite orders gives opposite
    // answers.
    EXPECT_FALSE(geometry()->is_polygon_clockwise(points_of({{0, 0}, {1, 0}})));
    EXPECT_TRUE(geometry()->is_polygon_clockwise(points_of({{0, 0}, {0, 1}, {1, 1}, {1, 0}})));
    EXPECT_FALSE(geometry()->is_polygon_clockwise(points_of({{0, 0}, {1, 0}, {1, 1}, {0, 1}})));
}

TEST(Geometry2DBind, BresenhamLines) {
    struct LineCase {
        Vector2i from;
        Vector2i to;
        std::vector<Vector2i> cells;
    };
    // The cases are a shallow slope stepping up halfway, an exact diagonal, a single cell where
    // both ends match, and a steep line into negative coordinates.
    const LineCase cases[] = {
        {{0, 0}, {3, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {{0, 0}, {2, 2}, {{0, 0}, {1, 1}, {2, 2}}},
        {{4, 4}, {4, 4}, {{4, 4}}},
        {{0, 0}, {-1, -3}, {{0, 0}, {0, -1}, {-1, -2}, {-1, -3}}},
    };
    for (const LineCase &c : cases) {
        // Every line comes back as an Array typed to Vector2i, with both end cells included.
        const Array line = geometry()->bresenham_line(c.from, c.to);
        EXPECT_EQ(line.get_typed_builtin(), uint32_t(Variant::VECTOR2I));
        EXPECT_EQ(cells_of(line), c.cells);
    }
}

TEST(Geometry2DBind, DelaunayTriangles) {
    // Fewer than three points give no triangles at all.
    EXPECT_TRUE(geometry()->triangulate_delaunay(points_of({{0, 0}, {1, 0}})).is_empty());

    // A square splits into two triangles; every index names a corner.
    const Vector<int> square = geometry()->triangulate_delaunay(points_of({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    // Six indices are two triangles of three corners each.
    ASSERT_EQ(square.size(), 6);
    for (int i = 0; i < square.size(); i++) {
        EXPECT_GE(square[i], 0);
        EXPECT_LT(square[i], 4);
    }

    // Empty circumcircles: no input point lies strictly inside any triangle's circle.
    const Vector<Vector2> cloud =
        points_of({{0, 0}, {4, 0}, {4, 3}, {0, 3}, {2, 1.5f}, {1, 2.5f}, {3, 0.5f}, {2, 2.5f}, {0.5f, 1}});
    const Vector<int> triangles = geometry()->triangulate_delaunay(cloud);
    ASSERT_EQ(triangles.size() % 3, 0);
    // A triangulation of 9 points with 4 on the hull has 2 * 9 - 4 - 2 triangles.
    EXPECT_EQ(triangles.size() / 3, 12);
    for (int t = 0; t < triangles.size(); t += 3) {
        const Vector2 a = cloud[triangles[t]], b = cloud[triangles[t + 1]], c = cloud[triangles[t + 2]];
        // d is zero only for collinear corners, and the circumcentre below divides by it.
        const real_t d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
        ASSERT_NE(d, 0);
        const Vector2 centre(
            (a.length_squared() * (b.y - c.y) + b.length_squared() * (c.y - a.y) + c.length_squared() * (a.y - b.y)) /
                d,
            (a.length_squared() * (c.x - b.x) + b.length_squared() * (a.x - c.x) + c.length_squared() * (b.x - a.x)) /
                d);
        const real_t radius = centre.distance_to(a);
        for (int i = 0; i < cloud.size(); i++) {
            // The tolerance lets cocircular points pass: the four corners of the 4 by 3 rectangle
            // all lie on one circle of radius 2.5.
            EXPECT_GE(centre.distance_to(cloud[i]), radius - 1e-4f);
        }
    }
}

TEST(Geometry2DBind, PolygonListsAndErrors) {
    const Vector<Vector2> a = points_of({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    const Vector<Vector2> b = points_of({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
    // The squares overlap in the unit square from (1, 1) to (2, 2). The union and the overlap are
    // each one outline, while the exclusion leaves two L-shaped pieces.
    EXPECT_EQ(geometry()->merge_polygons(a, b).size(), 1);
    EXPECT_EQ(geometry()->intersect_polygons(a, b).size(), 1);
    EXPECT_EQ(geometry()->exclude_polygons(a, b).size(), 2);
    EXPECT_EQ(geometry()->clip_polygons(a, b).get_typed_builtin(), uint32_t(Variant::PACKED_VECTOR2_ARRAY));

    ErrorCapture capture;
    // END_POLYGON is refused for a polyline: the result is an empty array still typed to
    // PACKED_VECTOR2_ARRAY, with exactly one report.
    const Array refused = geometry()->offset_polyline(
        points_of({{0, 0}, {1, 0}}), 1.0f, CoreBind::Geometry2D::JOIN_SQUARE, CoreBind::Geometry2D::END_POLYGON);
    EXPECT_TRUE(refused.is_empty());
    EXPECT_EQ(refused.get_typed_builtin(), uint32_t(Variant::PACKED_VECTOR2_ARRAY));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].function, "offset_polyline");
    EXPECT_EQ(capture.reports[0].error,
              "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()");
    EXPECT_EQ(capture.reports[0].message, "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
    // With the default join and end types, the same two points give one polygon.
    EXPECT_EQ(geometry()->offset_polyline(points_of({{0, 0}, {1, 0}}), 1.0f).size(), 1);
}

TEST(Geometry2DBind, Atlas) {
    // Two rectangles of 4 by 4 and 2 by 8 make a total area of 32. The atlas dictionary lists
    // "points" first, and its size must hold at least that area.
    const Dictionary atlas = geometry()->make_atlas(points_of({{4, 4}, {2, 8}}));
    EXPECT_EQ(atlas.keys()[0], Variant("points"));
    const Vector<Vector2> points = atlas["points"];
    EXPECT_EQ(points.size(), 2);
    const Vector2i size = atlas["size"];
    EXPECT_GE(size.x * size.y, 4 * 4 + 2 * 8);

    ErrorCapture capture;
    // Both inputs are rejected, each with one report, and each yields empty points and a zero
    // size.
    for (const Vector<Vector2> &bad : {Vector<Vector2>(), points_of({{0.5f, 10}})}) {
        const Dictionary empty = geometry()->make_atlas(bad);
        EXPECT_TRUE(Vector<Vector2>(empty["points"]).is_empty());
        EXPECT_EQ(Vector2i(empty["size"]), Vector2i());
    }
    EXPECT_EQ(capture.reports.size(), 2u);
}

} // namespace
