/*
 * Exposes the 3D geometry routines to scripts through the Geometry3D object. Most calls forward to
 * ::Geometry3D, while barycentric coordinates, convex-volume hits and plane clipping are computed
 * here. Planes cross the script boundary as Arrays: geometry_3d_planes_of converts incoming ones,
 * and geometry_3d_plane_list packs outgoing ones into an Array typed as PLANE. Hits come back
 * either as a null Variant or as an empty or two-element [point, normal] list built by
 * geometry_3d_hit. _bind_methods registers the methods with ClassDB.
 */
#include "core/bind/geometry_3d_bind.h"

#include "core/math/delaunay_3d.h"

namespace CoreBind {

namespace {

// Packs the planes, in order, into an Array typed as PLANE.
Array geometry_3d_plane_list(const Vector<Plane> &p_planes) {
    Array planes;
    planes.set_typed(Variant::PLANE, StringName(), Variant());
    for (int i = 0; i < p_planes.size(); i++) {
        planes.push_back(p_planes[i]);
    }
    return planes;
}

// Converts each Array element to a Plane in order, sizing the vector up front and writing through
// ptrw.
Vector<Plane> geometry_3d_planes_of(const Array &p_planes) {
    Vector<Plane> planes;
    planes.resize(p_planes.size());
    Plane *write = planes.ptrw();
    for (int i = 0; i < p_planes.size(); i++) {
        write[i] = p_planes[i];
    }
    return planes;
}

// [hit point, normal], or nothing.
Vector<Vector3> geometry_3d_hit(bool p_hit, const Vector3 &p_point, const Vector3 &p_normal) {
    Vector<Vector3> hit;
    if (p_hit) {
        hit.push_back(p_point);
        hit.push_back(p_normal);
    }
    return hit;
}

// Same projection as the 2D helper: u is the point's position along a→b as a fraction of its
// length. When capped, u ≤ 0 gives a and u ≥ 1 gives b, and a degenerate segment returns a.
Vector3 geometry_3d_closest_on_line(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b, bool p_capped) {
    const Vector3 n = p_b - p_a;
    const real_t l2 = n.dot(n);
    if (l2 < 1e-20f) {
        return p_a;
    }
    const real_t u = n.dot(p_point - p_a) / l2;
    if (p_capped && u <= 0) {
        return p_a;
    }
    if (p_capped && u >= 1) {
        return p_b;
    }
    return p_a + n * u;
}

} // namespace

Geometry3D::~Geometry3D() {
    if (singleton == this) {
        singleton = nullptr;
    }
}

// The Plane vector must stay alive for the call, since only its pointer and count are passed on.
Vector<Vector3> Geometry3D::compute_convex_mesh_points(const Array &p_planes) {
    const Vector<Plane> planes = geometry_3d_planes_of(p_planes);
    return ::Geometry3D::compute_convex_mesh_points(planes.ptr(), planes.size());
}

Array Geometry3D::build_box_planes(const Vector3 &p_extents) {
    return geometry_3d_plane_list(::Geometry3D::build_box_planes(p_extents));
}

Array Geometry3D::build_cylinder_planes(float p_radius, float p_height, int p_sides, Vector3::Axis p_axis) {
    return geometry_3d_plane_list(::Geometry3D::build_cylinder_planes(p_radius, p_height, p_sides, p_axis));
}

Array Geometry3D::build_capsule_planes(float p_radius, float p_height, int p_sides, int p_lats, Vector3::Axis p_axis) {
    return geometry_3d_plane_list(::Geometry3D::build_capsule_planes(p_radius, p_height, p_sides, p_lats, p_axis));
}

// The first segment runs p1→p2 and the second q1→q2; the result is [closest point on first,
// closest point on second].
Vector<Vector3> Geometry3D::get_closest_points_between_segments(const Vector3 &p1, const Vector3 &p2, const Vector3 &q1,
                                                                const Vector3 &q2) {
    Vector3 on_first, on_second;
    ::Geometry3D::get_closest_points_between_segments(p1, p2, q1, q2, on_first, on_second);
    return Vector<Vector3>({on_first, on_second});
}

Vector3 Geometry3D::get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
    return geometry_3d_closest_on_line(p_point, p_a, p_b, true);
}

Vector3 Geometry3D::get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_a,
                                                          const Vector3 &p_b) {
    return geometry_3d_closest_on_line(p_point, p_a, p_b, false);
}

// Solves for weights (u, v, w) with point ≈ u*v0 + v*v1 + w*v2 by projecting onto the two edges
// from v0, so a point off the plane gets its projection's weights. Example: point = v1 gives (0,
// 1, 0). A degenerate triangle (denom 0) returns (0, 0, 0), whose weights do not sum to 1.
Vector3 Geometry3D::get_triangle_barycentric_coords(const Vector3 &p_point, const Vector3 &p_v0, const Vector3 &p_v1,
                                                    const Vector3 &p_v2) {
    const Vector3 ab = p_v1 - p_v0;
    const Vector3 ac = p_v2 - p_v0;
    const Vector3 ap = p_point - p_v0;
    const real_t d00 = ab.dot(ab);
    const real_t d01 = ab.dot(ac);
    const real_t d11 = ac.dot(ac);
    const real_t d20 = ap.dot(ab);
    const real_t d21 = ap.dot(ac);
    const real_t denom = d00 * d11 - d01 * d01;
    if (denom == 0) {
        return Vector3();
    }
    const real_t v = (d11 * d20 - d01 * d21) / denom;
    const real_t w = (d00 * d21 - d01 * d20) / denom;
    return Vector3(1.0f - v - w, v, w);
}

// Returns the hit point, or a null Variant when the routine reports no hit.
Variant Geometry3D::ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0,
                                            const Vector3 &p_v1, const Vector3 &p_v2) {
    Vector3 hit;
    if (::Geometry3D::ray_intersects_triangle(p_from, p_dir, p_v0, p_v1, p_v2, &hit)) {
        return hit;
    }
    return Variant();
}

Variant Geometry3D::segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0,
                                                const Vector3 &p_v1, const Vector3 &p_v2) {
    Vector3 hit;
    if (::Geometry3D::segment_intersects_triangle(p_from, p_to, p_v0, p_v1, p_v2, &hit)) {
        return hit;
    }
    return Variant();
}

// Returns [point, normal] on a hit and an empty list otherwise.
Vector<Vector3> Geometry3D::segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to,
                                                      const Vector3 &p_sphere_pos, real_t p_sphere_radius) {
    Vector3 point, normal;
    const bool hit =
        ::Geometry3D::segment_intersects_sphere(p_from, p_to, p_sphere_pos, p_sphere_radius, &point, &normal);
    return geometry_3d_hit(hit, point, normal);
}

Vector<Vector3> Geometry3D::segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, float p_height,
                                                        float p_radius) {
    Vector3 point, normal;
    const bool hit = ::Geometry3D::segment_intersects_cylinder(p_from, p_to, p_height, p_radius, &point, &normal, 2);
    return geometry_3d_hit(hit, point, normal);
}

// Clips the segment's range against each plane, where inside means normal·p ≤ d. Planes facing
// along the direction (den > 0) lower the exit distance far. Planes facing against it raise the
// entry distance near and record which plane that was, so its normal becomes the hit normal.
// Example: planes x ≤ 1 and -x ≤ 1 with segment (-3,0,0)→(3,0,0) give far 4 and near 2. The hit is
// (-1,0,0) with normal (-1,0,0).
Vector<Vector3> Geometry3D::segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to,
                                                      const Array &p_planes) {
    const Vector<Plane> planes = geometry_3d_planes_of(p_planes);
    const Vector3 rel = p_to - p_from;
    const real_t length = rel.length();
    // A zero-length segment has no direction, so it reports no hit.
    if (length < 0.00001f) {
        return Vector<Vector3>();
    }
    const Vector3 dir = rel / length;

    real_t near = -1e20f;
    real_t far = 1e20f;
    int near_plane = -1;
    for (int i = 0; i < planes.size(); i++) {
        const Plane &plane = planes[i];
        const real_t den = plane.normal.dot(dir);
        const real_t dist = plane.normal.dot(p_from) - plane.d;
        if (Math::abs(den) <= 0.00001f) {
            // Parallel: outside this plane means outside the volume.
            if (plane.normal.dot(p_from) > plane.d) {
                return Vector<Vector3>();
            }
            continue;
        }
        const real_t t = -dist / den;
        if (den > 0) {
            if (t < far) {
                far = t;
            }
        } else if (t > near) {
            near = t;
            near_plane = i;
        }
    }
    // Reports no hit when the range is empty, the entry lies behind the start (so a segment
    // starting inside reports nothing), no plane faced the segment, or the entry lies past the
    // end.
    if (far <= near || near < 0 || near_plane == -1 || near > length) {
        return Vector<Vector3>();
    }
    return geometry_3d_hit(true, p_from + dir * near, planes[near_plane].normal);
}

// Keeps the part on the plane's negative side, and points within EPSILON of the plane count as on
// it and are kept. With no point outside, the input returns unchanged; with none strictly inside,
// the result is empty. Otherwise each edge from previous to current is walked. Leaving the kept
// side adds the crossing, and entering adds the crossing and then the point. Example: a triangle
// with one vertex outside yields four points.
Vector<Vector3> Geometry3D::clip_polygon(const Vector<Vector3> &p_points, const Plane &p_plane) {
    if (p_points.is_empty()) {
        return p_points;
    }
    enum Side { SIDE_INSIDE, SIDE_ON, SIDE_OUTSIDE };
    constexpr real_t EPSILON = 0.00001f;
    const int count = p_points.size();
    LocalVector<Side> sides;
    sides.resize(count);
    int inside = 0;
    int outside = 0;
    for (int i = 0; i < count; i++) {
        const real_t dist = p_plane.distance_to(p_points[i]);
        sides[i] = dist < -EPSILON ? SIDE_INSIDE : (dist > EPSILON ? SIDE_OUTSIDE : SIDE_ON);
        inside += sides[i] == SIDE_INSIDE;
        outside += sides[i] == SIDE_OUTSIDE;
    }
    if (outside == 0) {
        return p_points;
    }
    if (inside == 0) {
        return Vector<Vector3>();
    }

    // Where the edge from p_from towards p_to crosses the plane.
    const auto crossing = [&p_plane](const Vector3 &p_from, const Vector3 &p_seg) {
        // The line parameter -distance / (normal·seg) lands on the plane whichever way seg points,
        // so both callers get the point where the edge meets the plane.
        return p_from + p_seg * (-p_plane.distance_to(p_from) / p_plane.normal.dot(p_seg));
    };
    Vector<Vector3> clipped;
    int previous = count - 1;
    for (int i = 0; i < count; i++) {
        const Vector3 &point = p_points[i];
        // An edge between an on-plane point and an outside point adds no crossing, because the
        // on-plane point is kept itself.
        if (sides[i] == SIDE_OUTSIDE) {
            if (sides[previous] == SIDE_INSIDE) {
                const Vector3 &from = p_points[previous];
                clipped.push_back(crossing(from, from - point));
            }
        } else {
            if (sides[i] == SIDE_INSIDE && sides[previous] == SIDE_OUTSIDE) {
                clipped.push_back(crossing(point, point - p_points[previous]));
            }
            clipped.push_back(point);
        }
        previous = i;
    }
    return clipped;
}

// Four indices per tetrahedron, so tetrahedron i occupies entries 4i to 4i+3.
Vector<int32_t> Geometry3D::tetrahedralize_delaunay(const Vector<Vector3> &p_points) {
    const Vector<DelaunayTetrahedralizer3D::Tetrahedron> tetrahedra =
        DelaunayTetrahedralizer3D::tetrahedralize(p_points);
    Vector<int32_t> indices;
    indices.resize(tetrahedra.size() * 4);
    int32_t *write = indices.ptrw();
    for (int i = 0; i < tetrahedra.size(); i++) {
        for (int k = 0; k < 4; k++) {
            write[i * 4 + k] = tetrahedra[i].points[k];
        }
    }
    return indices;
}

// DEFVAL(Vector3::AXIS_Z) gives the axis parameter of the cylinder and capsule builders its
// default for script calls.
void Geometry3D::_bind_methods() {
    ClassDB::bind_method("compute_convex_mesh_points", &Geometry3D::compute_convex_mesh_points);
    ClassDB::bind_method("build_box_planes", &Geometry3D::build_box_planes);
    ClassDB::bind_method("build_cylinder_planes", &Geometry3D::build_cylinder_planes, DEFVAL(Vector3::AXIS_Z));
    ClassDB::bind_method("build_capsule_planes", &Geometry3D::build_capsule_planes, DEFVAL(Vector3::AXIS_Z));
    ClassDB::bind_method("get_closest_points_between_segments", &Geometry3D::get_closest_points_between_segments);
    ClassDB::bind_method("get_closest_point_to_segment", &Geometry3D::get_closest_point_to_segment);
    ClassDB::bind_method("get_closest_point_to_segment_uncapped", &Geometry3D::get_closest_point_to_segment_uncapped);
    ClassDB::bind_method("get_triangle_barycentric_coords", &Geometry3D::get_triangle_barycentric_coords);
    ClassDB::bind_method("ray_intersects_triangle", &Geometry3D::ray_intersects_triangle);
    ClassDB::bind_method("segment_intersects_triangle", &Geometry3D::segment_intersects_triangle);
    ClassDB::bind_method("segment_intersects_sphere", &Geometry3D::segment_intersects_sphere);
    ClassDB::bind_method("segment_intersects_cylinder", &Geometry3D::segment_intersects_cylinder);
    ClassDB::bind_method("segment_intersects_convex", &Geometry3D::segment_intersects_convex);
    ClassDB::bind_method("clip_polygon", &Geometry3D::clip_polygon);
    ClassDB::bind_method("tetrahedralize_delaunay", &Geometry3D::tetrahedralize_delaunay);
}

} // namespace CoreBind
