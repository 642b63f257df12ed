/*
 * Checks TriangleMesh built from a flat list of vertices, three per triangle. create_from_faces
 * merges vertices that lie close together, get_faces rebuilds the triangles, and the intersect
 * queries return the nearest hit, its normal and, on request, its face index. The _bind variants
 * give the same data for scripts: a flat vertex array, and a Dictionary that is empty on a miss.
 */
#include "core/error/error_capture.h"
#include "core/math/triangle_mesh.h"

#include <gtest/gtest.h>

namespace {

// Two triangles forming the unit square at height p_y, split along its diagonal.
void add_square(Vector<Vector3> &r_faces, real_t p_y) {
    // The corner order a, b, c, a, c, d gives triangles (a, b, c) and (a, c, d), both in the plane
    // y = p_y with x and z in [0, 1].
    const Vector3 a(0, p_y, 0), b(1, p_y, 0), c(1, p_y, 1), d(0, p_y, 1);
    for (const Vector3 &corner : {a, b, c, a, c, d}) {
        r_faces.push_back(corner);
    }
}

TEST(TriangleMesh, BuildSharesSnappedVertices) {
    Ref<TriangleMesh> mesh = memnew(TriangleMesh);
    Vector<Vector3> faces;
    add_square(faces, 0);
    EXPECT_TRUE(mesh->create_from_faces(faces));
    const Vector<Face3> back = mesh->get_faces();
    ASSERT_EQ(back.size(), 2);
    // The second triangle (a, c, d) ends with d = (0, 0, 1).
    EXPECT_EQ(back[1].points[2], Vector3(0, 0, 1));

    // x = +0.00004 and −0.00004 are close enough to snap to one vertex, so both faces share (0, 1,
    // 2).
    Vector<Vector3> near_zero = {Vector3(0.00004f, 1, 2),  Vector3(1, 0, 0), Vector3(0, 1, 0),
                                 Vector3(-0.00004f, 1, 2), Vector3(0, 0, 1), Vector3(0, 1, 0)};
    EXPECT_TRUE(mesh->create_from_faces(near_zero));
    EXPECT_EQ(mesh->get_faces()[0].points[0], Vector3(0, 1, 2));
    EXPECT_EQ(mesh->get_faces()[1].points[0], Vector3(0, 1, 2));
    // The bind form returns the 6 vertices of the 2 faces as a flat array.
    EXPECT_EQ(mesh->get_faces_bind().size(), 6);
}

TEST(TriangleMesh, NearestHitsAndNormals) {
    Ref<TriangleMesh> mesh = memnew(TriangleMesh);
    Vector<Vector3> faces;
    add_square(faces, 0);
    add_square(faces, 2);
    ASSERT_TRUE(mesh->create_from_faces(faces));

    Vector3 point, normal;
    int32_t face_index = -1;
    // Faces 0 and 1 come from the square at y = 0 and faces 2 and 3 from the one at y = 2, so a
    // hit on the upper square has index 2 or more.
    ASSERT_TRUE(
        mesh->intersect_segment(Vector3(0.3f, 5, 0.6f), Vector3(0.3f, -5, 0.6f), point, normal, nullptr, &face_index));
    EXPECT_TRUE(point.is_equal_approx(Vector3(0.3f, 2, 0.6f))) << "the upper square is nearer the start";
    EXPECT_EQ(normal, Vector3(0, 1, 0)) << "facing back towards the start";
    EXPECT_GE(face_index, 2);

    // From below, the ray's first hit is the lower square, with a normal pointing down, back
    // toward the origin.
    ASSERT_TRUE(mesh->intersect_ray(Vector3(0.3f, -5, 0.6f), Vector3(0, 7, 0), point, normal));
    EXPECT_TRUE(point.is_equal_approx(Vector3(0.3f, 0, 0.6f)));
    EXPECT_EQ(normal, Vector3(0, -1, 0));
    // x = z = 3 lies outside both squares, so the ray misses.
    EXPECT_FALSE(mesh->intersect_ray(Vector3(3, -5, 3), Vector3(0, 1, 0), point, normal));

    const Dictionary hit = mesh->intersect_segment_bind(Vector3(0.5f, 1, 0.2f), Vector3(0.5f, -1, 0.2f));
    // The keys come back in insertion order: position, normal, face_index.
    ASSERT_EQ(hit.size(), 3);
    EXPECT_EQ(String(hit.keys()[0]), "position");
    EXPECT_EQ(String(hit.keys()[1]), "normal");
    EXPECT_EQ(String(hit.keys()[2]), "face_index");
    EXPECT_TRUE(mesh->intersect_ray_bind(Vector3(3, 3, 3), Vector3(1, 0, 0)).is_empty());
}

TEST(TriangleMesh, OneTriangleAndBadInput) {
    Ref<TriangleMesh> mesh = memnew(TriangleMesh);
    Vector3 point, normal;
    // A mesh with no faces reports no hit.
    EXPECT_FALSE(mesh->intersect_segment(Vector3(0, 1, 0), Vector3(0, -1, 0), point, normal));
    EXPECT_TRUE(mesh->intersect_segment_bind(Vector3(0, 1, 0), Vector3(0, -1, 0)).is_empty());

    ErrorCapture capture;
    // An empty list and four vertices (4 % 3 = 1) are both refused with a report, and the mesh
    // stays without faces.
    EXPECT_FALSE(mesh->create_from_faces(Vector<Vector3>()));
    EXPECT_FALSE(mesh->create_from_faces({Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3()}));
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"!fc || ((fc % 3) != 0)\" is true.");
    EXPECT_TRUE(mesh->get_faces().is_empty());

    // A single triangle is enough; its only face has index 0.
    EXPECT_TRUE(mesh->create_from_faces({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)}));
    int32_t face_index = -1;
    EXPECT_TRUE(
        mesh->intersect_segment(Vector3(0.2f, 1, 0.2f), Vector3(0.2f, -1, 0.2f), point, normal, nullptr, &face_index));
    EXPECT_EQ(face_index, 0);
}

} // namespace
