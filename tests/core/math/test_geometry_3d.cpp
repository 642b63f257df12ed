/*
 * Checks Geometry3D's closest-point query between segments and its convex-mesh builders. The mesh
 * tests turn plane sets from build_box_planes into MeshData, then check face, vertex and edge
 * counts, that each face's vertices lie on its plane, and how edges record a second face.
 * Plane-set builders for boxes, cylinders and capsules are checked by plane count and by specific
 * planes. compute_convex_mesh_points is fed raw plane arrays. An ErrorCapture at the end counts
 * the reports from out-of-range axis arguments.
 */
#include "core/math/geometry_3d.h"
#include "math_test_utils.h"

#include <gtest/gtest.h>

namespace math_geometry_3d_test {

TEST(Geometry3D, ClosestPointsBetweenSegments) {
    struct Case {
        // Segment p0–p1, segment q0–q1, and the expected closest point on each.
        Vector3 p0, p1, q0, q1, ps, qt;
    };
    // In order, the cases are: both segments are single points; collinear overlapping segments
    // meet at (1,0,0); crossing segments meet at the origin; the x-axis segment [0,1] against a
    // z-parallel segment at (3,1,z) with z in [1,5] gives (1,0,0) and (3,1,1); and segments
    // crossing in projection but two apart in z.
    const Case cases[] = {
        {Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(4, 5, 6), Vector3(1, 2, 3), Vector3(4, 5, 6)},
        {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(1, 0, 0), Vector3(3, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 0)},
        {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(0, 1, 0), Vector3(), Vector3()},
        {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, 1, 1), Vector3(3, 1, 5), Vector3(1, 0, 0), Vector3(3, 1, 1)},
        {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 2), Vector3(0, -1, 2), Vector3(), Vector3(0, 0, 2)},
    };
    for (const Case &c : cases) {
        Vector3 ps, qt;
        Geometry3D::get_closest_points_between_segments(c.p0, c.p1, c.q0, c.q1, ps, qt);
        // Converted through String only so that a failure prints the vector.
        EXPECT_TRUE(ps.is_equal_approx(c.ps)) << math_test::to_std(String(ps));
        EXPECT_TRUE(qt.is_equal_approx(c.qt)) << math_test::to_std(String(qt));
    }
}

TEST(Geometry3D, ConvexMeshOfABox) {
    // A box of six planes gives 6 quads, 8 corners and 12 edges, which satisfies 8 - 12 + 6 = 2.
    const Geometry3D::MeshData box = Geometry3D::build_convex_mesh(Geometry3D::build_box_planes(Vector3(1, 1, 1)));
    EXPECT_EQ(box.faces.size(), 6u);
    EXPECT_EQ(box.vertices.size(), 8u);
    EXPECT_EQ(box.edges.size(), 12u);
    for (const Geometry3D::MeshData::Face &face : box.faces) {
        EXPECT_EQ(face.indices.size(), 4u);
        for (uint32_t index : face.indices) {
            // Each vertex listed by a face lies on that face's plane within 1e-4.
            EXPECT_NEAR(face.plane.distance_to(box.vertices[index]), 0, 1e-4);
        }
    }
    for (const Geometry3D::MeshData::Edge &edge : box.edges) {
        EXPECT_GE(edge.face_b, 0) << "every box edge joins two faces";
    }

    const Geometry3D::MeshData empty = Geometry3D::build_convex_mesh(Vector<Plane>());
    EXPECT_TRUE(empty.faces.is_empty());
    // A single plane y=2 becomes one finite quad whose first two vertices are 2048 apart. None of
    // its four edges has a second face, so face_b stays -1.
    const Geometry3D::MeshData single = Geometry3D::build_convex_mesh({Plane(0, 1, 0, 2)});
    ASSERT_EQ(single.faces.size(), 1u);
    EXPECT_EQ(single.vertices.size(), 4u);
    EXPECT_EQ(single.edges.size(), 4u);
    EXPECT_NEAR(single.vertices[0].distance_to(single.vertices[1]), 2048, 1e-2);
    for (const Geometry3D::MeshData::Edge &edge : single.edges) {
        EXPECT_EQ(edge.face_b, -1);
    }
    // Planes facing the same way do not clip each other.
    EXPECT_EQ(Geometry3D::build_convex_mesh({Plane(0, 1, 0, 2), Plane(0, 1, 0, 5)}).faces.size(), 2u);
}

TEST(Geometry3D, PlaneSetsAndCorners) {
    // box[3] is Plane(0,-1,0,2), the face at y=-2, so the y argument of 2 is a half-extent.
    const Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 2, 3));
    ASSERT_EQ(box.size(), 6);
    EXPECT_EQ(box[3], Plane(0, -1, 0, 2));
    EXPECT_EQ(Geometry3D::compute_convex_mesh_points(box.ptr(), box.size()).size(), 8);

    // A square pyramid has five corners, but four slanted planes meet at the apex, so taking
    // planes three at a time yields that point more than once.
    const Vector<Plane> pyramid = {
        Plane(Vector3(1, 1, 0).normalized(), 0.5f), Plane(Vector3(-1, 1, 0).normalized(), 0.5f),
        Plane(Vector3(0, 1, 1).normalized(), 0.5f), Plane(Vector3(0, 1, -1).normalized(), 0.5f), Plane(0, -1, 0, 1)};
    EXPECT_GT(Geometry3D::compute_convex_mesh_points(pyramid.ptr(), pyramid.size()).size(), 5) << "the apex repeats";
    // A plane count of 0 gives no points, even with a valid pointer.
    EXPECT_TRUE(Geometry3D::compute_convex_mesh_points(box.ptr(), 0).is_empty());

    // Zero sides leave only the two caps. With 8 sides, the side planes come first (plane 0 faces
    // +Z at radius 1), and the caps at y=±1 follow at indices 8 and 9, so a height of 2 is split
    // equally about the origin.
    EXPECT_EQ(Geometry3D::build_cylinder_planes(1, 2, 0, Vector3::AXIS_Y).size(), 2);
    const Vector<Plane> cylinder = Geometry3D::build_cylinder_planes(1, 2, 8, Vector3::AXIS_Y);
    ASSERT_EQ(cylinder.size(), 10);
    EXPECT_TRUE(cylinder[0].is_equal_approx(Plane(0, 0, 1, 1)));
    EXPECT_EQ(cylinder[8], Plane(0, 1, 0, 1));
    EXPECT_EQ(cylinder[9], Plane(0, -1, 0, 1));
    // The counts fit sides + 2 × lats × sides: 4 with no lats, and 4 + 2·2·4 = 20 with two.
    EXPECT_EQ(Geometry3D::build_capsule_planes(1, 2, 4, 0).size(), 4);
    EXPECT_EQ(Geometry3D::build_capsule_planes(1, 2, 4, 2).size(), 20);

    math_test::ErrorCapture capture;
    // Axis values outside 0..2 give an empty set, and each call adds one report.
    EXPECT_TRUE(Geometry3D::build_cylinder_planes(1, 2, 8, Vector3::Axis(3)).is_empty());
    EXPECT_TRUE(Geometry3D::build_capsule_planes(1, 2, 8, 2, Vector3::Axis(-1)).is_empty());
    EXPECT_EQ(capture.reports.size(), 2u);
}

} // namespace math_geometry_3d_test
