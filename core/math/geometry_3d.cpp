#include "core/math/geometry_3d.h"

namespace {

// Parameter along p_dir at which the line from p_from meets the triangle, or
// a negative value when it misses (Moller-Trumbore).
bool geometry_3d_line_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1,
                               const Vector3 &p_v2, real_t &r_t) {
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
    r_t = f * e2.dot(q);
    return true;
}

} // namespace

bool Geometry3D::ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0,
                                         const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res) {
    real_t t;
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
    if (!geometry_3d_line_triangle(p_from, rel, p_v0, p_v1, p_v2, t) || t <= real_t(CMP_EPSILON) || t > 1.0f) {
        return false;
    }
    if (r_res) {
        *r_res = p_from + rel * t;
    }
    return true;
}
