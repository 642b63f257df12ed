/*
 * Declares Face3, a value type holding three corners in the given order, with inline area,
 * centroid, bounding box, degeneracy and equality helpers beside the out-of-line queries.
 */
#pragma once

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"

class String;

// Winding that orients a triangle's plane.
enum ClockDirection {
    CLOCKWISE,
    COUNTERCLOCKWISE,
};

// A triangle of three corners.
struct [[nodiscard]] Face3 {
    Vector3 points[3];

    constexpr Face3() = default;
    constexpr Face3(const Vector3 &p_v1, const Vector3 &p_v2, const Vector3 &p_v3) : points{p_v1, p_v2, p_v3} {}

    bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection = nullptr) const;
    bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection = nullptr) const;
    // Uniform over the triangle; draws from the process-wide generator.
    Vector3 get_random_point_inside() const;
    // A degenerate triangle gives the zero normal.
    Plane get_plane(ClockDirection p_dir = CLOCKWISE) const;
    // Half the cross-product length, so corners (0,0,0), (1,0,0) and (0,1,0) give 0.5.
    real_t get_area() const { return (points[0] - points[1]).cross(points[0] - points[2]).length() * 0.5f; }
    Vector3 get_median_point() const { return (points[0] + points[1] + points[2]) / 3.0f; }
    Vector3 get_closest_point_to(const Vector3 &p_point) const;
    AABB get_aabb() const {
        // Starts as a zero-size box at the first corner, so only the corners grow it.
        AABB box(points[0], Vector3());
        box.expand_to(points[1]);
        box.expand_to(points[2]);
        return box;
    }
    bool is_degenerate() const {
        // The squared cross length is four times the squared area, so this flags triangles with an
        // area under 5e-6.
        return (points[0] - points[1]).cross(points[0] - points[2]).length_squared() < 1e-10f;
    }

    constexpr bool operator==(const Face3 &p_face) const {
        // Corners compare in order, so the same triangle with its corners rotated is unequal.
        return points[0] == p_face.points[0] && points[1] == p_face.points[1] && points[2] == p_face.points[2];
    }
    constexpr bool operator!=(const Face3 &p_face) const { return !(*this == p_face); }

    operator String() const;
};
