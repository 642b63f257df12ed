/*
 * Exercises the 3D spatial types: Transform3D composition, inverses, global and local edits,
 * look-at and interpolation; mapping planes and boxes through a transform; AABB merge,
 * intersection, ray, segment, plane and edge queries; and Face3 area, plane, closest point and hit
 * tests. Inputs are small hand-picked shapes whose answers can be worked out by hand.
 * math_test::ErrorCapture gathers the error reports raised inside its scope so that tests can
 * count them and read their text. Math::seed fixes the random stream so that triangle sampling
 * repeats from run to run. The last test checks how Variant converts face lists to and from packed
 * point arrays.
 */
#include "core/math/aabb.h"
#include "core/math/face3.h"
#include "core/math/geometry_3d.h"
#include "core/math/transform_3d.h"
#include "core/variant/variant.h"
#include "math_test_utils.h"

#include <gtest/gtest.h>

#include <limits>

namespace math_spatial_types_test {

constexpr float PI_F = float(Math::PI);

// Compares each component separately rather than by distance, so a failure names the axis that is
// off.
void expect_v3_near(const Vector3 &p_a, const Vector3 &p_b, float p_tolerance = 1e-5f) {
    EXPECT_NEAR(p_a.x, p_b.x, p_tolerance);
    EXPECT_NEAR(p_a.y, p_b.y, p_tolerance);
    EXPECT_NEAR(p_a.z, p_b.z, p_tolerance);
}

TEST(Transform3DOps, TextCompositionAndInverses) {
    EXPECT_EQ(math_test::to_std(String(Transform3D())),
              "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (0.0, 0.0, 0.0)]");
    // a carries a non-uniform scale of (2, 1, 3), while b is a pure rotation, so the two inverse
    // forms differ only for a.
    const Transform3D a(Basis(Vector3(0, 1, 0), 0.7f).scaled(Vector3(2, 1, 3)), Vector3(1, 2, 3));
    const Transform3D b(Basis(Vector3(1, 0, 0), -0.4f), Vector3(-2, 0, 5));
    const Vector3 p(0.5f, -1, 2);
    // In a * b, b is applied first and a second.
    expect_v3_near((a * b).xform(p), a.xform(b.xform(p)));
    Transform3D in_place = a;
    in_place *= b;
    // The in-place form must match the binary operator exactly, not just approximately.
    EXPECT_EQ(in_place, a * b);

    EXPECT_TRUE((a * a.affine_inverse()).is_equal_approx(Transform3D()));
    // inverse transposes the basis, which undoes a rotation but not a scale, so a * a.inverse() is
    // not the identity.
    EXPECT_FALSE((a * a.inverse()).is_equal_approx(Transform3D())) << "the transpose ignores scale";
    EXPECT_TRUE((b * b.inverse()).is_equal_approx(Transform3D()));
    // For a rotation with a translation, xform_inv undoes xform.
    expect_v3_near(b.xform_inv(b.xform(p)), p);
}

TEST(Transform3DOps, GlobalAndLocalForms) {
    const Transform3D moved(Basis(), Vector3(1, 0, 0));
    // rotated works in global space and moves the origin: (1, 0, 0) turned pi/2 about Y lands at
    // (0, 0, -1), while rotated_local leaves the origin alone.
    expect_v3_near(moved.rotated(Vector3(0, 1, 0), PI_F / 2).origin, Vector3(0, 0, -1));
    EXPECT_EQ(moved.rotated_local(Vector3(0, 1, 0), PI_F / 2).origin, Vector3(1, 0, 0));
    Transform3D turned(Basis(Vector3(0, 0, 1), PI_F / 2), Vector3());
    Transform3D local = turned;
    // translate_local moves along the transform's own axes; after +90 degrees about Z, local X
    // points along world Y, so the origin ends at (0, 1, 0).
    local.translate_local(Vector3(1, 0, 0));
    expect_v3_near(local.origin, Vector3(0, 1, 0));
    // translated adds the offset in world space, ignoring the basis.
    EXPECT_EQ(turned.translated(Vector3(1, 0, 0)).origin, Vector3(1, 0, 0));
    // scaled scales the origin too, (1, 1, 1) to (2, 3, 4), while scaled_local leaves it as it
    // was.
    EXPECT_EQ(Transform3D(Basis(), Vector3(1, 1, 1)).scaled(Vector3(2, 3, 4)).origin, Vector3(2, 3, 4));
    EXPECT_EQ(Transform3D(Basis(), Vector3(1, 1, 1)).scaled_local(Vector3(2, 3, 4)).origin, Vector3(1, 1, 1));

    // Looking down -Z from the origin gives the identity basis, since -Z is the forward axis.
    const Transform3D eye = Transform3D().looking_at(Vector3(0, 0, -5));
    EXPECT_TRUE(eye.basis.is_equal_approx(Basis()));
    Transform3D camera;
    camera.set_look_at(Vector3(0, 0, 5), Vector3(0, 0, 0));
    EXPECT_EQ(camera.origin, Vector3(0, 0, 5));
    // A camera at z = 5 aimed at the origin must point its own -Z toward world -Z.
    expect_v3_near(camera.basis.xform(Vector3(0, 0, -1)), Vector3(0, 0, -1));
}

TEST(Transform3DOps, InterpolationBlendsRotationAndScale) {
    const Transform3D from(Basis(), Vector3(0, 0, 0));
    const Transform3D to(Basis(Vector3(0, 1, 0), PI_F / 2).scaled(Vector3(3, 3, 3)), Vector3(2, 4, 6));
    const Transform3D mid = from.interpolate_with(to, 0.5f);
    // Half way, scale blends from 1 to 3 giving 2, the origin sits midway, and the turn about Y is
    // pi/4 of pi/2.
    expect_v3_near(mid.basis.get_scale(), Vector3(2, 2, 2));
    expect_v3_near(mid.origin, Vector3(1, 2, 3));
    EXPECT_NEAR(mid.basis.get_euler_normalized(EulerOrder::YXZ).y, PI_F / 4, 1e-5);
}

TEST(Transform3DOps, PlanesAndBoxes) {
    const Transform3D shifted(Basis(), Vector3(0, 3, 0));
    const Plane ground(0, 1, 0, 0);
    // Lifting by 3 along Y moves the ground plane's distance from 0 to 3.
    EXPECT_TRUE(shifted.xform(ground).is_equal_approx(Plane(0, 1, 0, 3)));
    EXPECT_TRUE(shifted.xform_inv(shifted.xform(ground)).is_equal_approx(ground));
    // Non-uniform scale keeps the plane's normal perpendicular to it.
    const Transform3D squashed(Basis::from_scale(Vector3(1, 2, 1)), Vector3());
    const Plane slanted = Plane(Vector3(1, 1, 0).normalized(), 0);
    const Plane mapped = squashed.xform(slanted);
    const Vector3 on_plane = squashed.xform(Vector3(1, -1, 0));
    // (1, -1, 0) lies on the slanted plane because 1 - 1 = 0; squashed, it becomes (1, -2, 0) and
    // must still lie on the mapped plane.
    EXPECT_NEAR(mapped.distance_to(on_plane), 0, 1e-5);

    const AABB box(Vector3(-1, -1, -1), Vector3(2, 2, 2));
    const Transform3D rotated(Basis(Vector3(0, 0, 1), PI_F / 4), Vector3());
    const AABB grown = rotated.xform(box);
    // A cube 2 wide turned 45 degrees about Z spans 2 * sqrt(2), about 2.83, in x, while z keeps
    // its width of 2.
    EXPECT_NEAR(grown.size.x, 2 * std::sqrt(2.0f), 1e-5);
    EXPECT_NEAR(grown.size.z, 2, 1e-5);
    const AABB back = rotated.xform_inv(grown);
    // Mapping the grown box back grows it again, so the check is only that it encloses the
    // original, with a small margin for rounding.
    EXPECT_TRUE(back.grow(1e-4f).encloses(box));
}

TEST(Transform3DOps, NaNIsSameButNotApproximatelyEqual) {
    Transform3D a;
    a.origin.x = std::numeric_limits<float>::quiet_NaN();
    const Transform3D b = a;
    // With a NaN origin component, is_same holds, but is_equal_approx and == both fail.
    EXPECT_TRUE(a.is_same(b));
    EXPECT_FALSE(a.is_equal_approx(b));
    EXPECT_FALSE(a == b);
}

TEST(AABBOps, MergeAndIntersection) {
    const AABB a(Vector3(0, 0, 0), Vector3(1, 1, 1));
    // The merged box runs from the lowest corner (0, -1, 0) to the highest (3, 1, 1), so its size
    // is (3, 2, 1).
    EXPECT_EQ(a.merge(AABB(Vector3(2, -1, 0), Vector3(1, 1, 1))), AABB(Vector3(0, -1, 0), Vector3(3, 2, 1)));
    EXPECT_EQ(a.intersection(AABB(Vector3(1, 0, 0), Vector3(1, 1, 1))), AABB(Vector3(1, 0, 0), Vector3(0, 1, 1)))
        << "a shared face gives zero thickness";
    // Disjoint boxes give a default-constructed AABB.
    EXPECT_EQ(a.intersection(AABB(Vector3(2, 0, 0), Vector3(1, 1, 1))), AABB());
    // Shrinking a unit box by 1 on each side gives size 1 - 2 = -1 with no clamp to zero.
    EXPECT_EQ(a.grow(-1).size, Vector3(-1, -1, -1));
    // On ties the longest and shortest axis indices both pick the earliest axis: (2, 2, 1) gives
    // 0, and (1, 1, 2) gives 0 for the shortest.
    EXPECT_EQ(AABB(Vector3(), Vector3(2, 2, 1)).get_longest_axis_index(), 0);
    EXPECT_EQ(AABB(Vector3(), Vector3(1, 2, 2)).get_longest_axis_index(), 1);
    EXPECT_EQ(AABB(Vector3(), Vector3(1, 1, 2)).get_shortest_axis_index(), 0);
    EXPECT_EQ(AABB(Vector3(), Vector3(3, 2, 1)).get_shortest_axis(), Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(AABB(Vector3(), Vector3(2, 3, 4)).get_volume(), 24);
}

TEST(AABBOps, Rays) {
    const AABB box(Vector3(0, 0, 0), Vector3(2, 2, 2));
    bool inside = true;
    Vector3 point, normal;
    // A ray from x = -5 enters through the x = 0 face, so the hit has x = 0 and the normal points
    // along -X.
    EXPECT_TRUE(box.find_intersects_ray(Vector3(-5, 1, 1), Vector3(1, 0, 0), inside, &point, &normal));
    EXPECT_FALSE(inside);
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(normal, Vector3(-1, 0, 0));

    inside = true;
    EXPECT_FALSE(box.find_intersects_ray(Vector3(-5, 3, 1), Vector3(1, 0, 0), inside));
    // inside is written even on a miss, so its prior true value does not survive.
    EXPECT_FALSE(inside) << "always cleared";
    EXPECT_FALSE(box.find_intersects_ray(Vector3(5, 1, 1), Vector3(1, 0, 0), inside)) << "box behind the ray";

    // A ray starting inside reports inside as true and returns the entry point behind its origin,
    // on the z = 0 face.
    EXPECT_TRUE(box.find_intersects_ray(Vector3(1, 1, 1), Vector3(0, 0, 1), inside, &point));
    EXPECT_TRUE(inside);
    EXPECT_EQ(point.z, 0.0f) << "the entry point lies behind the origin";
    // The bind form returns the point wrapped in a Variant, and NIL when the ray misses.
    EXPECT_EQ(Vector3(box.intersects_ray_bind(Vector3(1, 1, 1), Vector3(0, 0, 1))), Vector3(1, 1, 1));
    EXPECT_EQ(box.intersects_ray_bind(Vector3(-5, 3, 1), Vector3(1, 0, 0)).get_type(), Variant::NIL);
}

TEST(AABBOps, SegmentsAndPlanes) {
    const AABB box(Vector3(0, 0, 0), Vector3(2, 2, 2));
    Vector3 point, normal(9, 9, 9);
    // A segment starting inside hits at its start with a zero normal, overwriting the 9s.
    EXPECT_TRUE(box.intersects_segment(Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 1, 1), &point, &normal));
    EXPECT_EQ(point, Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(normal, Vector3(0, 0, 0));
    // A segment dropping from y = 5 meets the top face at y = 2 with normal +Y.
    EXPECT_TRUE(box.intersects_segment(Vector3(1, 5, 1), Vector3(1, -5, 1), &point, &normal));
    EXPECT_EQ(normal, Vector3(0, 1, 0));
    expect_v3_near(point, Vector3(1, 2, 1));
    // A zero-length segment counts as a hit only when its point lies inside the box.
    EXPECT_TRUE(box.intersects_segment(Vector3(1, 1, 1), Vector3(1, 1, 1)));
    EXPECT_FALSE(box.intersects_segment(Vector3(3, 3, 3), Vector3(3, 3, 3)));
    EXPECT_EQ(box.intersects_segment_bind(Vector3(3, 3, 3), Vector3(4, 4, 4)).get_type(), Variant::NIL);

    // The box spans y from 0 to 2, so the plane y = 1 cuts it and y = 5 misses.
    EXPECT_TRUE(box.intersects_plane(Plane(0, 1, 0, 1)));
    EXPECT_FALSE(box.intersects_plane(Plane(0, 1, 0, 5)));
    // Touching at one corner: that corner counts as under.
    EXPECT_TRUE(box.intersects_plane(Plane(Vector3(1, 1, 1).normalized(), 0)));
}

TEST(AABBOps, Edges) {
    const AABB box(Vector3(1, 2, 3), Vector3(1, 1, 1));
    Vector3 from, to;
    // Edges are numbered 0 to 11, and each call writes both ends, as the three worked cases show.
    box.get_edge(0, from, to);
    EXPECT_EQ(from, Vector3(2, 2, 3));
    EXPECT_EQ(to, Vector3(1, 2, 3));
    box.get_edge(6, from, to);
    EXPECT_EQ(from, Vector3(2, 3, 4));
    EXPECT_EQ(to, Vector3(1, 3, 4));
    box.get_edge(11, from, to);
    EXPECT_EQ(from, Vector3(2, 2, 4));
    EXPECT_EQ(to, Vector3(2, 3, 4));

    // Index 12 is out of range: the outputs keep their 7s and exactly one error report names
    // p_edge.
    math_test::ErrorCapture capture;
    from = to = Vector3(7, 7, 7);
    box.get_edge(12, from, to);
    EXPECT_EQ(from, Vector3(7, 7, 7));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_NE(capture.reports[0].error.find("p_edge"), std::string::npos);
}

TEST(Face3Ops, AreaPlaneAndClosestPoint) {
    const Face3 tri(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0));
    // The right triangle with legs 2 has area 2 * 2 / 2 = 2, and its plane's normal flips with the
    // winding chosen.
    EXPECT_FLOAT_EQ(tri.get_area(), 2);
    EXPECT_EQ(tri.get_plane(COUNTERCLOCKWISE), Plane(0, 0, 1, 0));
    EXPECT_EQ(tri.get_plane(CLOCKWISE), Plane(0, 0, -1, 0));
    // Collinear points give zero area and an all-zero plane.
    const Face3 flat(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_EQ(flat.get_area(), 0);
    EXPECT_EQ(flat.get_plane(), Plane(0, 0, 0, 0));

    // A point above the face projects straight down, and points outside clamp to the nearest
    // vertex or edge: (2, 2, 0) reaches the hypotenuse at its midpoint (1, 1, 0).
    expect_v3_near(tri.get_closest_point_to(Vector3(0.5f, 0.5f, 3)), Vector3(0.5f, 0.5f, 0));
    expect_v3_near(tri.get_closest_point_to(Vector3(5, 0, 0)), Vector3(2, 0, 0));
    expect_v3_near(tri.get_closest_point_to(Vector3(2, 2, 0)), Vector3(1, 1, 0));
    expect_v3_near(tri.get_closest_point_to(Vector3(-1, -1, 0)), Vector3(0, 0, 0));

    // A fixed seed makes the samples repeat; each must satisfy x >= 0, y >= 0 and x + y <= 2, with
    // slack for rounding.
    Math::seed(5);
    for (int i = 0; i < 50; i++) {
        const Vector3 p = tri.get_random_point_inside();
        ASSERT_GE(p.x, 0);
        ASSERT_GE(p.y, 0);
        ASSERT_LE(p.x + p.y, 2.0001f);
    }
}

TEST(Face3Ops, RayAndSegmentHits) {
    const Face3 tri(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0));
    Vector3 hit;
    // A ray pointing down from z = 5 hits at (0.5, 0.5, 0); pointing up, outside the face, or
    // parallel to it, it misses.
    EXPECT_TRUE(tri.intersects_ray(Vector3(0.5f, 0.5f, 5), Vector3(0, 0, -1), &hit));
    expect_v3_near(hit, Vector3(0.5f, 0.5f, 0));
    EXPECT_FALSE(tri.intersects_ray(Vector3(0.5f, 0.5f, 5), Vector3(0, 0, 1), &hit)) << "behind the ray";
    EXPECT_FALSE(tri.intersects_ray(Vector3(3, 3, 5), Vector3(0, 0, -1), &hit));
    EXPECT_FALSE(tri.intersects_ray(Vector3(0.5f, 0.5f, 5), Vector3(1, 0, 0), &hit)) << "parallel";
    EXPECT_TRUE(tri.intersects_segment(Vector3(0.5f, 0.5f, 1), Vector3(0.5f, 0.5f, -1), &hit));
    expect_v3_near(hit, Vector3(0.5f, 0.5f, 0));
    // The segment from z = 2 to z = 1 ends before reaching the z = 0 plane.
    EXPECT_FALSE(tri.intersects_segment(Vector3(0.5f, 0.5f, 2), Vector3(0.5f, 0.5f, 1), &hit)) << "too short";
}

TEST(Face3Ops, VariantCarriesFacesAsPackedPoints) {
    Vector<Face3> faces;
    faces.push_back(Face3(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)));
    faces.push_back(Face3(Vector3(-1, 0, 0), Vector3(0, -1, 0), Vector3(0, 0, -1)));
    const Variant value(faces);
    // The Variant holds the faces as a flat point array, three points per face in order.
    ASSERT_EQ(value.get_type(), Variant::PACKED_VECTOR3_ARRAY);
    const PackedVector3Array points = value;
    ASSERT_EQ(points.size(), 6);
    EXPECT_EQ(points[1], Vector3(4, 5, 6));
    EXPECT_EQ(points[5], Vector3(0, 0, -1));
    const Vector<Face3> back = value;
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0], faces[0]);
    EXPECT_EQ(back[1], faces[1]);

    // Points that do not fill a last face are dropped.
    PackedVector3Array partial = points;
    // Seven points make two full faces, and the leftover point is dropped.
    partial.push_back(Vector3(1, 1, 1));
    EXPECT_EQ(Vector<Face3>(Variant(partial)).size(), 2);
}

} // namespace math_spatial_types_test
