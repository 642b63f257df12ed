/*
 * Checks the script-facing Geometry3D singleton: plane builders and convex hull points, segment
 * and ray tests against convex volumes, triangles, spheres and cylinders, plane clipping and
 * Delaunay tetrahedralization. expect_near compares vectors approximately and prints the actual
 * value on failure. Several intersection methods return a pair, the hit point followed by the
 * surface normal there, and the tests check both. Tetrahedralization is checked by property: empty
 * circumspheres and a total volume equal to the hull's.
 */
#include "core/bind/geometry_3d_bind.h"
#include "core/error/error_capture.h"

#include <gtest/gtest.h>

namespace {

CoreBind::Geometry3D *geometry() {
    return CoreBind::Geometry3D::get_singleton();
}

Vector<Vector3> points_of(std::initializer_list<Vector3> p_points) {
    Vector<Vector3> points;
    for (const Vector3 &p : p_points) {
        points.push_back(p);
    }
    return points;
}

// Uses the engine's own approximate equality, so float rounding in intersections does not fail the
// test.
void expect_near(const Vector3 &p_actual, const Vector3 &p_expected) {
    EXPECT_TRUE(p_actual.is_equal_approx(p_expected))
        << "(" << p_actual.x << ", " << p_actual.y << ", " << p_actual.z << ")";
}

TEST(Geometry3DBind, PlaneBuildersAndConvexVolumes) {
    ASSERT_NE(geometry(), nullptr);
    // The extents are half sizes: the box spans -1 to 1 in x, as the +x face hit at (1, 0, 0)
    // shows. Its six planes enclose eight corners.
    const Array box = geometry()->build_box_planes(Vector3(1, 2, 3));
    EXPECT_EQ(box.size(), 6);
    EXPECT_EQ(box.get_typed_builtin(), uint32_t(Variant::PLANE));
    EXPECT_EQ(geometry()->compute_convex_mesh_points(box).size(), 8);

    // Through the class database, with the default axis.
    const Variant cylinder = geometry()->call("build_cylinder_planes", 1.0, 2.0, 8);
    EXPECT_EQ(Array(cylinder).size(), 10);

    ErrorCapture capture;
    // Axis value 3 is past the three axes, so the builder returns nothing and reports once.
    EXPECT_TRUE(geometry()->build_cylinder_planes(1, 2, 8, Vector3::Axis(3)).is_empty());
    EXPECT_EQ(capture.reports.size(), 1u);

    // Entering the box through its +x face.
    const Vector<Vector3> hit = geometry()->segment_intersects_convex(Vector3(5, 0, 0), Vector3(-5, 0, 0), box);
    ASSERT_EQ(hit.size(), 2);
    expect_near(hit[0], Vector3(1, 0, 0));
    expect_near(hit[1], Vector3(1, 0, 0));
    // Starting inside, stopping short, running parallel outside: no hit.
    EXPECT_TRUE(geometry()->segment_intersects_convex(Vector3(0, 0, 0), Vector3(5, 0, 0), box).is_empty());
    // The segment stops at x = 3, before reaching the face at x = 1.
    EXPECT_TRUE(geometry()->segment_intersects_convex(Vector3(5, 0, 0), Vector3(3, 0, 0), box).is_empty());
    // The segment runs along x = 5, outside the box on every side.
    EXPECT_TRUE(geometry()->segment_intersects_convex(Vector3(5, 5, 0), Vector3(5, -5, 0), box).is_empty());
}

TEST(Geometry3DBind, SegmentsAndTriangles) {
    expect_near(geometry()->get_closest_point_to_segment(Vector3(5, 1, 0), Vector3(), Vector3(2, 0, 0)),
                Vector3(2, 0, 0));
    expect_near(geometry()->get_closest_point_to_segment_uncapped(Vector3(5, 1, 0), Vector3(), Vector3(2, 0, 0)),
                Vector3(5, 0, 0));
    // A zero-length segment returns its single point, whatever the query point.
    expect_near(geometry()->get_closest_point_to_segment(Vector3(5, 1, 0), Vector3(1, 1, 1), Vector3(1, 1, 1)),
                Vector3(1, 1, 1));
    // The x-axis segment and the segment running along y at z = 1 come nearest at (0, 0, 0) and
    // (0, 0, 1).
    const Vector<Vector3> closest = geometry()->get_closest_points_between_segments(
        Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 1), Vector3(0, 1, 1));
    ASSERT_EQ(closest.size(), 2);
    expect_near(closest[0], Vector3(0, 0, 0));
    expect_near(closest[1], Vector3(0, 0, 1));

    const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    // (0.25, 0.5, 0) = 0.25·a + 0.25·b + 0.5·c, and the three weights sum to 1.
    expect_near(geometry()->get_triangle_barycentric_coords(Vector3(0.25f, 0.5f, 0), a, b, c),
                Vector3(0.25f, 0.25f, 0.5f));
    // A triangle collapsed to one point gives the zero vector.
    EXPECT_EQ(geometry()->get_triangle_barycentric_coords(Vector3(1, 1, 1), a, a, a), Vector3());

    // The second argument is a direction. Going straight down from z = 1 hits the triangle at z =
    // 0, while (2, 2) lies outside it and gives nil.
    EXPECT_TRUE(geometry()->ray_intersects_triangle(Vector3(0.2f, 0.2f, 1), Vector3(0, 0, -1), a, b, c) ==
                Variant(Vector3(0.2f, 0.2f, 0)));
    EXPECT_EQ(geometry()->ray_intersects_triangle(Vector3(2, 2, 1), Vector3(0, 0, -1), a, b, c).get_type(),
              Variant::NIL);
    // The segment ends at z = 0.5, above the triangle, so there is no hit.
    EXPECT_EQ(
        geometry()->segment_intersects_triangle(Vector3(0.2f, 0.2f, 1), Vector3(0.2f, 0.2f, 0.5f), a, b, c).get_type(),
        Variant::NIL);
}

TEST(Geometry3DBind, SpheresAndCylinders) {
    // The segment enters the radius-2 sphere at (-2, 0, 0); the second entry is the outward normal
    // there.
    const Vector<Vector3> sphere =
        geometry()->segment_intersects_sphere(Vector3(-5, 0, 0), Vector3(5, 0, 0), Vector3(), 2);
    ASSERT_EQ(sphere.size(), 2);
    expect_near(sphere[0], Vector3(-2, 0, 0));
    expect_near(sphere[1], Vector3(-1, 0, 0));
    // A pass at y = 3 misses the sphere. Starting at the centre, inside the sphere, gives no entry
    // point.
    EXPECT_TRUE(geometry()->segment_intersects_sphere(Vector3(-5, 3, 0), Vector3(5, 3, 0), Vector3(), 2).is_empty());
    EXPECT_TRUE(geometry()->segment_intersects_sphere(Vector3(), Vector3(5, 0, 0), Vector3(), 2).is_empty());

    // A cylinder along z, 4 high and of radius 1: through the side, then through a cap.
    const Vector<Vector3> side = geometry()->segment_intersects_cylinder(Vector3(5, 0, 1), Vector3(-5, 0, 1), 4, 1);
    ASSERT_EQ(side.size(), 2);
    expect_near(side[0], Vector3(1, 0, 1));
    expect_near(side[1], Vector3(1, 0, 0));
    const Vector<Vector3> cap =
        geometry()->segment_intersects_cylinder(Vector3(0.5f, 0, 5), Vector3(0.5f, 0, -5), 4, 1);
    ASSERT_EQ(cap.size(), 2);
    expect_near(cap[0], Vector3(0.5f, 0, 2));
    expect_near(cap[1], Vector3(0, 0, 1));
    // At z = 3 the segment passes above the top cap.
    EXPECT_TRUE(geometry()->segment_intersects_cylinder(Vector3(5, 0, 3), Vector3(-5, 0, 3), 4, 1).is_empty());
}

TEST(Geometry3DBind, ClipPolygonKeepsThePartBehindThePlane) {
    const Vector<Vector3> square = points_of({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    const Plane cut(Vector3(1, 0, 0), 1); // keeps x < 1
    // The two edges crossing x = 1 gain new corners at (1, 0, 0) and (1, 2, 0), replacing (2, 0,
    // 0) and (2, 2, 0) in order.
    const Vector<Vector3> clipped = geometry()->clip_polygon(square, cut);
    ASSERT_EQ(clipped.size(), 4);
    expect_near(clipped[0], Vector3(0, 0, 0));
    expect_near(clipped[1], Vector3(1, 0, 0));
    expect_near(clipped[2], Vector3(1, 2, 0));
    expect_near(clipped[3], Vector3(0, 2, 0));

    // A plane past the whole square keeps it unchanged, one before it removes everything, and an
    // empty polygon stays empty.
    EXPECT_EQ(geometry()->clip_polygon(square, Plane(Vector3(1, 0, 0), 5)), square);
    EXPECT_TRUE(geometry()->clip_polygon(square, Plane(Vector3(1, 0, 0), -5)).is_empty());
    EXPECT_TRUE(geometry()->clip_polygon(Vector<Vector3>(), cut).is_empty());
}

TEST(Geometry3DBind, DelaunayTetrahedra) {
    // Three points span no volume, so there are no tetrahedra; four corners give exactly one, as
    // four indices.
    EXPECT_TRUE(geometry()->tetrahedralize_delaunay(points_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})).is_empty());
    const Vector<int32_t> single =
        geometry()->tetrahedralize_delaunay(points_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(single.size(), 4);

    // Empty circumspheres, and the tetrahedra fill the hull of the points.
    const Vector<Vector3> cloud =
        points_of({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {3, 3, 3}, {1, 1, 0.5f}, {2, 0.8f, 1.5f}, {1, 1.5f, 1.2f}});
    const Vector<int32_t> tets = geometry()->tetrahedralize_delaunay(cloud);
    ASSERT_FALSE(tets.is_empty());
    ASSERT_EQ(tets.size() % 4, 0);
    double volume = 0;
    for (int t = 0; t < tets.size(); t += 4) {
        const Vector3 p0 = cloud[tets[t]], p1 = cloud[tets[t + 1]], p2 = cloud[tets[t + 2]], p3 = cloud[tets[t + 3]];
        // The absolute triple product over 6 gives each tetrahedron's volume whatever its winding.
        volume += Math::abs((p1 - p0).dot((p2 - p0).cross(p3 - p0))) / 6.0;
        // Circumcentre from the three bisector planes.
        const Vector3 u = p1 - p0, v = p2 - p0, w = p3 - p0;
        // The divisor is twice the triple product, zero only for a flat tetrahedron.
        const Vector3 centre =
            p0 + (u.cross(v) * w.length_squared() + w.cross(u) * v.length_squared() + v.cross(w) * u.length_squared()) /
                     (2 * u.dot(v.cross(w)));
        const real_t radius = centre.distance_to(p0);
        for (int i = 0; i < cloud.size(); i++) {
            // The tolerance lets points that lie on the circumsphere pass.
            EXPECT_GE(centre.distance_to(cloud[i]), radius - 1e-3f);
        }
    }
    // The hull: the corner tetrahedron (volume 4.5) plus the one towards (3, 3, 3) (volume 9).
    EXPECT_NEAR(volume, 13.5, 1e-3);
}

} // namespace
