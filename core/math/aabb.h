#pragma once

#include "core/math/vector3.h"

class String;
class Variant;
struct Plane;

// Axis-aligned box from position (the minimum corner) to position + size.
struct [[nodiscard]] AABB {
    Vector3 position;
    Vector3 size;

    constexpr AABB() = default;
    constexpr AABB(const Vector3 &p_position, const Vector3 &p_size) : position(p_position), size(p_size) {}

    Vector3 get_end() const { return position + size; }
    void set_end(const Vector3 &p_end) { size = p_end - position; }
    Vector3 get_center() const { return position + size * 0.5f; }
    real_t get_volume() const { return size.x * size.y * size.z; }
    bool has_volume() const { return size.x > 0.0f && size.y > 0.0f && size.z > 0.0f; }
    bool has_surface() const { return size.x > 0.0f || size.y > 0.0f || size.z > 0.0f; }
    bool has_point(const Vector3 &p_point) const {
        const Vector3 end = get_end();
        return p_point.x >= position.x && p_point.y >= position.y && p_point.z >= position.z && p_point.x <= end.x &&
               p_point.y <= end.y && p_point.z <= end.z;
    }
    // Overlap needs positive depth on every axis: boxes that only share a
    // face, an edge or a corner do not intersect.
    bool intersects(const AABB &p_aabb) const {
        const Vector3 end = get_end();
        const Vector3 other_end = p_aabb.get_end();
        return !(position.x >= other_end.x || p_aabb.position.x >= end.x || position.y >= other_end.y ||
                 p_aabb.position.y >= end.y || position.z >= other_end.z || p_aabb.position.z >= end.z);
    }
    bool encloses(const AABB &p_aabb) const {
        const Vector3 end = get_end();
        const Vector3 other_end = p_aabb.get_end();
        return position.x <= p_aabb.position.x && position.y <= p_aabb.position.y && position.z <= p_aabb.position.z &&
               end.x >= other_end.x && end.y >= other_end.y && end.z >= other_end.z;
    }

    void merge_with(const AABB &p_aabb);
    AABB merge(const AABB &p_aabb) const;
    // The overlap; boxes that only touch give a box of zero thickness.
    AABB intersection(const AABB &p_aabb) const;
    // The slab method; r_inside is always written, the other outputs only on a hit.
    bool find_intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, bool &r_inside,
                             Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const;
    bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection_point = nullptr,
                            Vector3 *r_normal = nullptr) const;
    // True when the plane separates the corners.
    bool intersects_plane(const Plane &p_plane) const;
    // Script forms: the point, or nil when there is none.
    Variant intersects_segment_bind(const Vector3 &p_from, const Vector3 &p_to) const;
    Variant intersects_ray_bind(const Vector3 &p_from, const Vector3 &p_dir) const;

    // Ties go to the lower index.
    int get_longest_axis_index() const;
    Vector3 get_longest_axis() const;
    real_t get_longest_axis_size() const { return size[get_longest_axis_index()]; }
    int get_shortest_axis_index() const;
    Vector3 get_shortest_axis() const;
    real_t get_shortest_axis_size() const { return size[get_shortest_axis_index()]; }

    AABB expand(const Vector3 &p_vector) const {
        AABB box = *this;
        box.expand_to(p_vector);
        return box;
    }
    void expand_to(const Vector3 &p_vector);
    // A negative amount shrinks.
    AABB grow(real_t p_by) const {
        return AABB(position - Vector3(p_by, p_by, p_by), size + Vector3(p_by, p_by, p_by) * 2.0f);
    }
    AABB abs() const { return AABB(position + size.min(Vector3()), size.abs()); }
    Vector3 get_support(const Vector3 &p_direction) const;
    Vector3 get_endpoint(int p_point) const;
    // One of the twelve edges; an index outside 0..11 is reported and leaves the outputs alone.
    void get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const;

    bool is_equal_approx(const AABB &p_aabb) const {
        return position.is_equal_approx(p_aabb.position) && size.is_equal_approx(p_aabb.size);
    }
    bool is_same(const AABB &p_aabb) const { return position.is_same(p_aabb.position) && size.is_same(p_aabb.size); }
    bool is_finite() const { return position.is_finite() && size.is_finite(); }

    constexpr bool operator==(const AABB &p_aabb) const { return position == p_aabb.position && size == p_aabb.size; }
    constexpr bool operator!=(const AABB &p_aabb) const { return position != p_aabb.position || size != p_aabb.size; }

    operator String() const;
};
