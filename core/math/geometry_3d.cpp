/*
 * Implements Geometry3D's intersection and shape queries. Ray and segment tests against a triangle
 * share one line-triangle routine and differ only in the parameter range they accept, while sphere
 * and cylinder tests solve quadratics along the segment's unit direction. build_convex_mesh turns
 * a plane list into faces, vertices and edges by clipping a large square on each plane against the
 * others. The box, cylinder and capsule builders produce such plane lists, and
 * compute_convex_mesh_points finds a plane list's corners by intersecting triples.
 */
#include "core/math/geometry_3d.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"

#include <utility>

namespace {

// Parameter along p_dir at which the line from p_from meets the triangle, or
// a negative value when it misses (Moller-Trumbore).
bool geometry_3d_line_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1,
                               const Vector3 &p_v2, real_t &r_t) {
    // u and v are barycentric weights along e1 and e2, accepted in [0, 1] with u + v <= 1, so
    // edges and corners count. The routine returns false on a miss, and r_t may be negative on
    // success, so callers apply their own range.
    const Vector3 e1 = p_v1 - p_v0;
    const Vector3 e2 = p_v2 - p_v0;
    const Vector3 h = p_dir.cross(e2);
    const real_t a = e1.dot(h);
    if (Math::is_zero_approx(a)) {
        return false; // Parallel to the plane, or a degenerate triangle.
    }
    const real_t f = 1.0f / a;
    const Vector3 s = p_from - p_v0;
    const real_t u = f * s.dot(h);
    if (u < 0.0f || u > 1.0f) {
        return false;
    }
    const Vector3 q = s.cross(e1);
    const real_t v = f * p_dir.dot(q);
    if (v < 0.0f || u + v > 1.0f) {
        return false;
    }
    // r_t is measured in units of p_dir's length, which need not be 1.
    r_t = f * e2.dot(q);
    return true;
}

} // namespace

bool Geometry3D::ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0,
                                         const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res) {
    real_t t;
    // A hit behind the origin, or at or within CMP_EPSILON of it, is rejected.
    if (!geometry_3d_line_triangle(p_from, p_dir, p_v0, p_v1, p_v2, t) || t <= real_t(CMP_EPSILON)) {
        return false;
    }
    if (r_res) {
        *r_res = p_from + p_dir * t;
    }
    return true;
}

bool Geometry3D::segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0,
                                             const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res) {
    const Vector3 rel = p_to - p_from;
    real_t t;
    // Using p_to - p_from as the direction makes t the fraction along the segment, so
    // (CMP_EPSILON, 1] runs from just after the start through the end.
    if (!geometry_3d_line_triangle(p_from, rel, p_v0, p_v1, p_v2, t) || t <= real_t(CMP_EPSILON) || t > 1.0f) {
        return false;
    }
    if (r_res) {
        *r_res = p_from + rel * t;
    }
    return true;
}

bool Geometry3D::segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos,
                                           real_t p_sphere_radius, Vector3 *r_res, Vector3 *r_norm) {
    const Vector3 rel = p_to - p_from;
    const real_t length = rel.length();
    if (length < real_t(CMP_EPSILON)) {
        return false;
    }
    // With a unit direction the quadratic is t² + 2bt + c = 0, so its reduced discriminant is b² -
    // c.
    const Vector3 dir = rel / length;
    const Vector3 offset = p_from - p_sphere_pos;
    const real_t b = offset.dot(dir);
    const real_t c = offset.dot(offset) - p_sphere_radius * p_sphere_radius;
    const real_t discriminant = b * b - c;
    if (discriminant < 0) {
        return false;
    }
    // Only the nearer root is tried, so a segment starting inside the sphere (t < 0) reports no
    // hit. From (-3,0,0) to (3,0,0) against a unit sphere at the origin: b = -3, c = 8, t = 2, hit
    // (-1,0,0), normal (-1,0,0).
    const real_t t = -b - Math::sqrt(discriminant);
    if (t < 0 || t > length) {
        return false;
    }
    const Vector3 hit = p_from + dir * t;
    if (r_res) {
        *r_res = hit;
    }
    if (r_norm) {
        *r_norm = (hit - p_sphere_pos).normalized();
    }
    return true;
}

bool Geometry3D::segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height,
                                             real_t p_radius, Vector3 *r_res, Vector3 *r_norm, int p_cylinder_axis) {
    // An axis outside 0 to 2 reports an error and returns false.
    ERR_FAIL_INDEX_V(p_cylinder_axis, 3, false);
    const Vector3 rel = p_to - p_from;
    const real_t length = rel.length();
    if (length < real_t(CMP_EPSILON)) {
        return false;
    }
    const Vector3 dir = rel / length;
    // The cylinder is centred on the origin along the chosen axis; u and v index the other two
    // coordinates.
    const int axis = p_cylinder_axis;
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    const real_t half_height = p_height * 0.5f;

    // The segment's parameter range inside the slab between the caps...
    real_t cap_in = -1e20f, cap_out = 1e20f;
    // A segment perpendicular to the axis is between the caps everywhere or nowhere, so the ±1e20
    // bounds leave the slab unconstrained.
    if (Math::abs(dir[axis]) < real_t(CMP_EPSILON)) {
        if (Math::abs(p_from[axis]) > half_height) {
            return false;
        }
    } else {
        real_t t0 = (-half_height - p_from[axis]) / dir[axis];
        real_t t1 = (half_height - p_from[axis]) / dir[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        cap_in = t0;
        cap_out = t1;
    }

    // ...and inside the infinite tube around the axis.
    real_t side_in = -1e20f, side_out = 1e20f;
    // Reduced form of the tube quadratic in the u/v plane; a near zero means a segment parallel to
    // the axis, which is inside the tube everywhere or nowhere.
    const real_t a = dir[u] * dir[u] + dir[v] * dir[v];
    const real_t b = p_from[u] * dir[u] + p_from[v] * dir[v];
    const real_t c = p_from[u] * p_from[u] + p_from[v] * p_from[v] - p_radius * p_radius;
    if (a < real_t(CMP_EPSILON)) {
        if (c > 0) {
            return false;
        }
    } else {
        const real_t discriminant = b * b - a * c;
        if (discriminant < 0) {
            return false;
        }
        const real_t root = Math::sqrt(discriminant);
        side_in = (-b - root) / a;
        side_out = (-b + root) / a;
    }

    // The hit is where the segment has entered both the slab and the tube. It is rejected if the
    // two ranges do not overlap, if entry falls before the start (the segment begins inside) or if
    // it falls past the end.
    const real_t enter = MAX(cap_in, side_in);
    const real_t leave = MIN(cap_out, side_out);
    if (enter > leave || enter < 0 || enter > length) {
        return false;
    }
    const Vector3 hit = p_from + dir * enter;
    if (r_res) {
        *r_res = hit;
    }
    if (r_norm) {
        Vector3 normal;
        // When the slab was entered last the hit is on a cap, whose normal faces against the
        // travel; otherwise it is on the side, with the hit's u/v part as normal. From (0,5,0) to
        // (0,-5,0) with axis 1, height 2 and radius 1, the caps give [4, 6], so the hit is (0,1,0)
        // with normal (0,1,0).
        if (cap_in >= side_in) {
            normal[axis] = dir[axis] > 0 ? -1 : 1;
        } else {
            normal[u] = hit[u];
            normal[v] = hit[v];
            normal.normalize();
        }
        *r_norm = normal;
    }
    return true;
}

void Geometry3D::get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0,
                                                     const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt) {
    // s is the parameter on P (p_p0 to p_p1) and t the one on Q. For P (0,0,0)-(2,0,0) and Q
    // (1,1,0)-(1,-1,0): a = 4, b = 0, c = 4, d = -2, e = 2, det = 16 and sn = tn = 8, so both
    // points are (1,0,0).
    const Vector3 p = p_p1 - p_p0;
    const Vector3 q = p_q1 - p_q0;
    const Vector3 r = p_p0 - p_q0;
    const real_t a = p.dot(p);
    const real_t b = p.dot(q);
    const real_t c = q.dot(q);
    const real_t d = p.dot(r);
    const real_t e = q.dot(r);
    const real_t det = a * c - b * b;
    // Parameter on the first segment for a numerator, clamped to [0, 1].
    const auto clamp_s = [a](real_t p_numerator) {
        // Divides only when the numerator lies strictly between 0 and a, so a zero-length first
        // segment never divides by zero.
        return p_numerator <= 0 ? 0.0f : (p_numerator >= a ? 1.0f : p_numerator / a);
    };
    real_t s = 0, t = 0;
    // The free minimum of the second segment's parameter at s = 0.
    const auto edge_at_start = [&]() {
        // e / c is evaluated only when 0 < e < c, so c is positive there.
        if (e <= 0) {
            t = 0;
            s = clamp_s(-d);
        } else if (e < c) {
            s = 0;
            t = e / c;
        } else {
            t = 1;
            s = clamp_s(b - d);
        }
    };

    // A det near zero means parallel or degenerate segments, where one parameter is fixed by
    // taking s = 0.
    if (double(det) > CMP_EPSILON) {
        const real_t sn = b * e - c * d;
        if (sn <= 0) {
            edge_at_start();
        } else if (sn >= det) {
            if (b + e <= 0) {
                t = 0;
                s = clamp_s(-d);
            } else if (b + e < c) {
                s = 1;
                t = (b + e) / c;
            } else {
                t = 1;
                s = clamp_s(b - d);
            }
        } else {
            const real_t tn = a * e - b * d;
            // s is interior here; a t outside [0, 1] is clamped to that end and s re-solved for
            // it.
            if (tn <= 0) {
                t = 0;
                s = clamp_s(-d);
            } else if (tn >= det) {
                t = 1;
                s = clamp_s(b - d);
            } else {
                s = sn / det;
                t = tn / det;
            }
        }
    } else {
        edge_at_start();
    }
    r_ps = p_p0 * (1 - s) + p_p1 * s;
    r_qt = p_q0 * (1 - t) + p_q1 * t;
}

namespace {

// Half the side of the square each plane starts from, so no face from build_convex_mesh extends
// past that square around its plane's centre.
constexpr real_t GEOMETRY_3D_FACE_HALF_SIZE = 1024.0f;
// A dot product above this treats two normals as pointing the same way.
constexpr real_t GEOMETRY_3D_PARALLEL_LIMIT = 0.95f;
// Corners closer than this share one mesh vertex.
constexpr real_t GEOMETRY_3D_VERTEX_MERGE = 0.001f;

// Keeps the part of the polygon under the plane.
LocalVector<Vector3> geometry_3d_clip(const LocalVector<Vector3> &p_polygon, const Plane &p_plane) {
    // Walks each edge, keeping start points on or under the plane and inserting the crossing where
    // the ends lie strictly on opposite sides. A point exactly on the plane adds no crossing, and
    // the result may have fewer than three points.
    LocalVector<Vector3> clipped;
    const uint32_t n = p_polygon.size();
    for (uint32_t k = 0; k < n; k++) {
        const Vector3 &from = p_polygon[k];
        const Vector3 &to = p_polygon[(k + 1) % n];
        const real_t d0 = p_plane.distance_to(from);
        const real_t d1 = p_plane.distance_to(to);
        if (d0 <= 0) {
            clipped.push_back(from);
        }
        if (d0 * d1 < 0) {
            const Vector3 span = to - from;
            const real_t den = p_plane.normal.dot(span);
            // An edge almost parallel to the plane adds no crossing point.
            if (Math::abs(den) >= real_t(CMP_EPSILON)) {
                clipped.push_back(from + span * (-d0 / den));
            }
        }
    }
    return clipped;
}

uint32_t geometry_3d_vertex_index(LocalVector<Vector3> &r_vertices, const Vector3 &p_point) {
    // Linear search that returns the first vertex within the merge distance, otherwise appends the
    // point.
    for (uint32_t i = 0; i < r_vertices.size(); i++) {
        if (r_vertices[i].distance_to(p_point) < GEOMETRY_3D_VERTEX_MERGE) {
            return i;
        }
    }
    r_vertices.push_back(p_point);
    return r_vertices.size() - 1;
}

} // namespace

Geometry3D::MeshData Geometry3D::build_convex_mesh(const Vector<Plane> &p_planes) {
    MeshData mesh;
    const Plane *planes = p_planes.ptr();
    const int count = p_planes.size();
    for (int i = 0; i < count; i++) {
        const Plane &plane = planes[i];
        // The reference switches to z when the normal is within the parallel limit of ±y, so the
        // cross product cannot collapse.
        const Vector3 reference = Math::abs(plane.normal.dot(Vector3(0, 1, 0))) > GEOMETRY_3D_PARALLEL_LIMIT
                                      ? Vector3(0, 0, 1)
                                      : Vector3(0, 1, 0);
        // right and up span the plane at the half size, making a square 2048 units wide around the
        // centre.
        const Vector3 right = plane.normal.cross(reference).normalized() * GEOMETRY_3D_FACE_HALF_SIZE;
        const Vector3 up = plane.normal.cross(right).normalized() * GEOMETRY_3D_FACE_HALF_SIZE;
        const Vector3 center = plane.get_center();

        LocalVector<Vector3> polygon;
        polygon.reserve(4);
        polygon.push_back(center - up + right);
        polygon.push_back(center - up - right);
        polygon.push_back(center + up - right);
        polygon.push_back(center + up + right);

        // Each other plane cuts the square. Planes with a nearly equal normal are skipped, while
        // opposite ones still cut. Clipping stops once fewer than three points remain, and such
        // faces are dropped.
        for (int j = 0; j < count && polygon.size() >= 3; j++) {
            if (j == i || planes[j].normal.dot(plane.normal) > GEOMETRY_3D_PARALLEL_LIMIT) {
                continue;
            }
            polygon = geometry_3d_clip(polygon, planes[j]);
        }
        if (polygon.size() < 3) {
            continue;
        }

        MeshData::Face face;
        face.plane = plane;
        for (const Vector3 &corner : polygon) {
            face.indices.push_back(geometry_3d_vertex_index(mesh.vertices, corner));
        }
        const int32_t face_index = int32_t(mesh.faces.size());
        const uint32_t corners = face.indices.size();
        for (uint32_t m = 0; m < corners; m++) {
            const uint32_t a = face.indices[m];
            const uint32_t b = face.indices[(m + 1) % corners];
            bool found = false;
            // Edges match in either direction: an existing pair takes this face as face_b,
            // otherwise a new edge starts with this face as face_a.
            for (MeshData::Edge &edge : mesh.edges) {
                if ((edge.vertex_a == a && edge.vertex_b == b) || (edge.vertex_a == b && edge.vertex_b == a)) {
                    edge.face_b = face_index;
                    found = true;
                    break;
                }
            }
            if (!found) {
                MeshData::Edge edge;
                edge.vertex_a = a;
                edge.vertex_b = b;
                edge.face_a = face_index;
                mesh.edges.push_back(edge);
            }
        }
        mesh.faces.push_back(face);
    }
    return mesh;
}

Vector<Plane> Geometry3D::build_box_planes(const Vector3 &p_extents) {
    Vector<Plane> planes;
    // Six planes in the order +x, -x, +y, -y, +z, -z, each at the matching extent.
    for (int axis = 0; axis < 3; axis++) {
        Vector3 normal;
        normal[axis] = 1;
        planes.push_back(Plane(normal, p_extents[axis]));
        planes.push_back(Plane(-normal, p_extents[axis]));
    }
    return planes;
}

namespace {

// The side normal of step i around the axis.
Vector3 geometry_3d_side_normal(int p_axis, int p_index, int p_sides) {
    // Step angle TAU / p_sides. With axis 1, 4 sides and index 1, the angle is a quarter turn,
    // giving about (1, 0, 0).
    const double step = Math::TAU / double(p_sides);
    Vector3 normal;
    normal[(p_axis + 1) % 3] = real_t(std::cos(double(p_index) * step));
    normal[(p_axis + 2) % 3] = real_t(std::sin(double(p_index) * step));
    return normal;
}

} // namespace

Vector<Plane> Geometry3D::build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, Vector3::Axis p_axis) {
    ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());
    Vector<Plane> planes;
    // p_sides side planes at the radius, then the two caps at half the height; zero or negative
    // p_sides leaves only the caps.
    for (int i = 0; i < p_sides; i++) {
        planes.push_back(Plane(geometry_3d_side_normal(p_axis, i, p_sides), p_radius));
    }
    Vector3 axis;
    axis[p_axis] = 1;
    planes.push_back(Plane(axis, p_height * 0.5f));
    planes.push_back(Plane(-axis, p_height * 0.5f));
    return planes;
}

Vector<Plane> Geometry3D::build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats,
                                               Vector3::Axis p_axis) {
    ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());
    Vector<Plane> planes;
    Vector3 axis;
    axis[p_axis] = 1;
    // mirror flips the axis coordinate, turning each plane for one end into the matching plane for
    // the other.
    Vector3 mirror(1, 1, 1);
    mirror[p_axis] = -1;
    for (int i = 0; i < p_sides; i++) {
        const Vector3 side = geometry_3d_side_normal(p_axis, i, p_sides);
        planes.push_back(Plane(side, p_radius));
        // Latitude j blends the side normal toward the axis by w = j / p_lats. The plane is
        // tangent to a sphere of p_radius centred half the height up the axis. p_lats = 2 gives 45
        // degrees at j = 1, and w = 1 gives the axis itself. Each side adds 1 + 2 * p_lats planes.
        for (int j = 1; j <= p_lats; j++) {
            const real_t w = real_t(j) / real_t(p_lats);
            const Vector3 normal = (side + (axis - side) * w).normalized();
            const Vector3 point = axis * p_height * 0.5f + normal * p_radius;
            planes.push_back(Plane(normal, point));
            planes.push_back(Plane(normal * mirror, point * mirror));
        }
    }
    return planes;
}

Vector<Vector3> Geometry3D::compute_convex_mesh_points(const Plane *p_planes, int p_plane_count) {
    Vector<Vector3> points;
    // Every triple of planes i > j > k is tried, skipping those where intersect_3 reports false. A
    // corner is kept only if no other plane has it more than CMP_EPSILON on its positive side, and
    // a corner shared by more than three planes is added once per triple.
    for (int i = p_plane_count - 1; i >= 2; i--) {
        for (int j = i - 1; j >= 1; j--) {
            for (int k = j - 1; k >= 0; k--) {
                Vector3 corner;
                if (!p_planes[i].intersect_3(p_planes[j], p_planes[k], &corner)) {
                    continue;
                }
                bool inside = true;
                for (int m = 0; m < p_plane_count && inside; m++) {
                    if (m != i && m != j && m != k && p_planes[m].distance_to(corner) > real_t(CMP_EPSILON)) {
                        inside = false;
                    }
                }
                if (inside) {
                    points.push_back(corner);
                }
            }
        }
    }
    return points;
}
