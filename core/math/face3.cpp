/*
 * Implements the out-of-line Face3 queries. Ray and segment hits pass the three corners to
 * Geometry3D, while random sampling, plane construction, closest-point search and string
 * conversion work on the corners directly.
 */
#include "core/math/face3.h"

#include "core/math/geometry_3d.h"
#include "core/string/ustring.h"

bool Face3::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection) const {
    return Geometry3D::ray_intersects_triangle(p_from, p_dir, points[0], points[1], points[2], r_intersection);
}

bool Face3::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection) const {
    return Geometry3D::segment_intersects_triangle(p_from, p_to, points[0], points[1], points[2], r_intersection);
}

// Sorting two uniform draws splits [0, 1] into gaps a, b - a and 1 - b, which become barycentric
// weights. For example, draws 0.7 and 0.2 swap to a = 0.2 and b = 0.7, giving weights 0.2, 0.5 and
// 0.3.
Vector3 Face3::get_random_point_inside() const {
    real_t a = Math::random(0.0f, 1.0f);
    real_t b = Math::random(0.0f, 1.0f);
    if (a > b) {
        std::swap(a, b);
    }
    return points[0] * a + points[1] * (b - a) + points[2] * (1.0f - b);
}

Plane Face3::get_plane(ClockDirection p_dir) const {
    // The windings swap the cross-product operands, so COUNTERCLOCKWISE gives the negated normal
    // of CLOCKWISE. The plane distance is the unit normal dotted with a corner.
    const Vector3 normal = p_dir == CLOCKWISE ? (points[0] - points[2]).cross(points[0] - points[1])
                                              : (points[0] - points[1]).cross(points[0] - points[2]);
    const Vector3 unit = normal.normalized();
    return Plane(unit, unit.dot(points[0]));
}

Vector3 Face3::get_closest_point_to(const Vector3 &p_point) const {
    const Vector3 edge0 = points[1] - points[0];
    const Vector3 edge1 = points[2] - points[0];
    const Vector3 v0 = points[0] - p_point;
    const real_t a = edge0.dot(edge0);
    const real_t b = edge0.dot(edge1);
    const real_t c = edge1.dot(edge1);
    const real_t d = edge0.dot(v0);
    const real_t e = edge1.dot(v0);
    const real_t det = a * c - b * b;
    // s and t are the edge0 and edge1 weights of the unclamped closest point in the plane, both
    // scaled by det. For corners (0,0,0), (1,0,0), (0,1,0) and point (0.2,0.3,5), det = 1, s = 0.2
    // and t = 0.3, giving (0.2,0.3,0).
    real_t s = b * e - c * d;
    real_t t = b * d - a * e;
    const auto unit = [](real_t p_x) { return Math::clamp(p_x, 0.0f, 1.0f); };

    // The branches pick the region the unclamped point lies in. Inside, it divides by det; past an
    // edge or corner, it takes the bordering edge's nearest point clamped to that edge.
    if (s + t < det) {
        if (s < 0.0f) {
            if (t < 0.0f && d < 0.0f) {
                s = unit(-d / a);
                t = 0.0f;
            } else {
                s = 0.0f;
                t = unit(-e / c);
            }
        } else if (t < 0.0f) {
            s = unit(-d / a);
            t = 0.0f;
        } else {
            const real_t inv_det = 1.0f / det;
            s *= inv_det;
            t *= inv_det;
        }
    } else if (s < 0.0f) {
        const real_t tmp0 = b + d;
        const real_t tmp1 = c + e;
        if (tmp1 > tmp0) {
            s = unit((tmp1 - tmp0) / (a - 2 * b + c));
            t = 1.0f - s;
        } else {
            s = 0.0f;
            t = unit(-e / c);
        }
    } else if (t < 0.0f && !(a + d > b + e)) {
        s = unit(-d / a);
        t = 0.0f;
    } else {
        s = unit((c + e - b - d) / (a - 2 * b + c));
        t = 1.0f - s;
    }
    return points[0] + edge0 * s + edge1 * t;
}

Face3::operator String() const {
    return String(points[0]) + ", " + String(points[1]) + ", " + String(points[2]);
}
