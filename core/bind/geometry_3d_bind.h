/*
 * Declares the script-facing Geometry3D object, whose methods use engine value types and Arrays of
 * Plane so ClassDB can bind them. The first instance constructed publishes itself as the
 * singleton, and only that instance's destructor clears it. The VARIANT_ENUM_CAST for
 * Vector3::Axis lets the axis parameter pass through Variant in bound calls.
 */
#pragma once

#include "core/math/geometry_3d.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/array.h"

namespace CoreBind {

// The script face of the 3D geometry routines; it holds no state.
class Geometry3D : public Object {
    ZYCLASS(Geometry3D, Object);

    // Null until the first Geometry3D is constructed, and null again after that instance is
    // destroyed.
    static inline Geometry3D *singleton = nullptr;

protected:
    static void _bind_methods();

public:
    static Geometry3D *get_singleton() { return singleton; }

    // Plane lists arrive as untyped Arrays, and each element is converted to Plane in the source.
    Vector<Vector3> compute_convex_mesh_points(const Array &p_planes);
    Array build_box_planes(const Vector3 &p_extents);
    Array build_cylinder_planes(float p_radius, float p_height, int p_sides, Vector3::Axis p_axis = Vector3::AXIS_Z);
    Array build_capsule_planes(float p_radius, float p_height, int p_sides, int p_lats,
                               Vector3::Axis p_axis = Vector3::AXIS_Z);
    Vector<Vector3> get_closest_points_between_segments(const Vector3 &p1, const Vector3 &p2, const Vector3 &q1,
                                                        const Vector3 &q2);
    Vector3 get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b);
    Vector3 get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b);
    Vector3 get_triangle_barycentric_coords(const Vector3 &p_point, const Vector3 &p_v0, const Vector3 &p_v1,
                                            const Vector3 &p_v2);
    Variant ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0,
                                    const Vector3 &p_v1, const Vector3 &p_v2);
    Variant segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0,
                                        const Vector3 &p_v1, const Vector3 &p_v2);
    Vector<Vector3> segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos,
                                              real_t p_sphere_radius);
    Vector<Vector3> segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, float p_height,
                                                float p_radius);
    Vector<Vector3> segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const Array &p_planes);
    Vector<Vector3> clip_polygon(const Vector<Vector3> &p_points, const Plane &p_plane);
    Vector<int32_t> tetrahedralize_delaunay(const Vector<Vector3> &p_points);

    // Only the first instance becomes the singleton; later ones do not replace it.
    Geometry3D() {
        if (!singleton) {
            singleton = this;
        }
    }
    ~Geometry3D() override;
};

} // namespace CoreBind
VARIANT_ENUM_CAST(Vector3::Axis);
