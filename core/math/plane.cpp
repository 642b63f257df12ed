/*
 * Plane geometry on a normal and offset d: normalisation, a perpendicular direction, and
 * intersection with three planes, a ray or a segment. Each hit is returned through a pointer, and
 * the script forms wrap it as a Variant that is nil on a miss.
 */
#include "core/math/plane.h"

#include "core/string/ustring.h"
#include "core/variant/variant.h"

// d prints without a forced ".0", unlike the normal's components.
Plane::operator String() const {
    return "[N: " + String(normal) + ", D: " + String::num_real(d, false) + "]";
}

void Plane::normalize() {
    const real_t l = normal.length();
    if (l == 0) {
        *this = Plane(0, 0, 0, 0);
        return;
    }
    // Scaling normal and d by the same length keeps the point set, since n.p == d matches (n/l).p
    // == d/l.
    normal /= l;
    d /= l;
}

Plane Plane::normalized() const {
    Plane p = *this;
    p.normalize();
    return p;
}

Vector3 Plane::get_any_perpendicular_normal() const {
    // Y is the start axis when the normal is near X, so for a unit normal the projected remainder
    // stays well away from zero; normal (1, 0, 0) gives (0, 1, 0).
    const Vector3 start = Math::abs(normal.x) > 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    return (start - normal * normal.dot(start)).normalized();
}

bool Plane::intersect_3(const Plane &p_plane_1, const Plane &p_plane_2, Vector3 *r_result) const {
    const Vector3 &na = normal;
    const Vector3 &nb = p_plane_1.normal;
    const Vector3 &nc = p_plane_2.normal;
    // Scalar triple product of the three normals. It is zero when they lie in one plane, as with
    // parallel planes, so no single point exists.
    const real_t denom = na.cross(nb).dot(nc);
    if (Math::is_zero_approx(denom)) {
        return false;
    }
    if (r_result) {
        *r_result = ((nb.cross(nc) * d) + (nc.cross(na) * p_plane_1.d) + (na.cross(nb) * p_plane_2.d)) / denom;
    }
    return true;
}

bool Plane::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection) const {
    const real_t den = normal.dot(p_dir);
    if (Math::is_zero_approx(den)) {
        return false;
    }
    // dist is minus the ray parameter, so a hit ahead has dist <= 0. For plane y = 0, from (0, 5,
    // 0) and dir (0, -1, 0), dist is -5 and the hit is the origin.
    const real_t dist = (normal.dot(p_from) - d) / den;
    // The plane lies behind the start of the ray.
    if (dist > real_t(CMP_EPSILON)) {
        return false;
    }
    *r_intersection = p_from - p_dir * dist;
    return true;
}

bool Plane::intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *r_intersection) const {
    const Vector3 segment = p_begin - p_end;
    const real_t den = normal.dot(segment);
    if (Math::is_zero_approx(den)) {
        return false;
    }
    // With segment = begin - end, dist is the fraction of the way from begin to end, so only 0..1
    // counts. From y = 2 to y = -2 the segment crosses y = 0 at 0.5.
    const real_t dist = (normal.dot(p_begin) - d) / den;
    if (dist < real_t(-CMP_EPSILON) || dist > real_t(1.0 + CMP_EPSILON)) {
        return false;
    }
    *r_intersection = p_begin - segment * dist;
    return true;
}

Variant Plane::intersect_3_bind(const Plane &p_plane_1, const Plane &p_plane_2) const {
    Vector3 result;
    return intersect_3(p_plane_1, p_plane_2, &result) ? Variant(result) : Variant();
}

Variant Plane::intersects_ray_bind(const Vector3 &p_from, const Vector3 &p_dir) const {
    Vector3 result;
    return intersects_ray(p_from, p_dir, &result) ? Variant(result) : Variant();
}

Variant Plane::intersects_segment_bind(const Vector3 &p_begin, const Vector3 &p_end) const {
    Vector3 result;
    return intersects_segment(p_begin, p_end, &result) ? Variant(result) : Variant();
}
