#pragma once

#include "core/math/vector3.h"

class String;
class Variant;

// The points p of the plane satisfy normal . p == d.
struct [[nodiscard]] Plane {
    Vector3 normal;
    real_t d = 0;

    static const Plane PLANE_YZ;
    static const Plane PLANE_XZ;
    static const Plane PLANE_XY;

    constexpr Plane() = default;
    constexpr Plane(real_t p_a, real_t p_b, real_t p_c, real_t p_d) : normal(p_a, p_b, p_c), d(p_d) {}
    constexpr Plane(const Vector3 &p_normal, real_t p_d = 0) : normal(p_normal), d(p_d) {}

    // Through p_point, facing along p_normal.
    Plane(const Vector3 &p_normal, const Vector3 &p_point) : normal(p_normal), d(p_normal.dot(p_point)) {}

    // A zero normal makes the whole plane zero.
    void normalize();
    Plane normalized() const;

    Vector3 get_center() const { return normal * d; }
    // Signed: positive on the side the normal points to.
    real_t distance_to(const Vector3 &p_point) const { return normal.dot(p_point) - d; }
    bool is_point_over(const Vector3 &p_point) const { return normal.dot(p_point) > d; }
    bool has_point(const Vector3 &p_point, real_t p_tolerance = real_t(CMP_EPSILON)) const {
        return Math::abs(normal.dot(p_point) - d) <= p_tolerance;
    }
    Vector3 project(const Vector3 &p_point) const { return p_point - normal * distance_to(p_point); }
    Vector3 get_any_perpendicular_normal() const;

    // The optional result is left untouched when there is no intersection.
    bool intersect_3(const Plane &p_plane_1, const Plane &p_plane_2, Vector3 *r_result = nullptr) const;
    bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection) const;
    bool intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *r_intersection) const;
    // Script forms: the point, or nil when there is none.
    Variant intersect_3_bind(const Plane &p_plane_1, const Plane &p_plane_2) const;
    Variant intersects_ray_bind(const Vector3 &p_from, const Vector3 &p_dir) const;
    Variant intersects_segment_bind(const Vector3 &p_begin, const Vector3 &p_end) const;

    constexpr Plane operator-() const { return Plane(-normal, -d); }

    bool is_equal_approx(const Plane &p_plane) const {
        return normal.is_equal_approx(p_plane.normal) && Math::is_equal_approx(d, p_plane.d);
    }
    bool is_same(const Plane &p_plane) const { return normal.is_same(p_plane.normal) && Math::is_same(d, p_plane.d); }
    bool is_finite() const { return normal.is_finite() && Math::is_finite(d); }

    constexpr bool operator==(const Plane &p_plane) const { return normal == p_plane.normal && d == p_plane.d; }
    constexpr bool operator!=(const Plane &p_plane) const { return normal != p_plane.normal || d != p_plane.d; }

    operator String() const;
};

inline constexpr Plane Plane::PLANE_YZ = Plane(1, 0, 0, 0);
inline constexpr Plane Plane::PLANE_XZ = Plane(0, 1, 0, 0);
inline constexpr Plane Plane::PLANE_XY = Plane(0, 0, 1, 0);
