#pragma once

#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

// 3D geometry queries shared by the engine and the script-facing Geometry3D.
class Geometry3D {
public:
    // A convex polyhedron: faces with their planes and vertex indices, edges
    // with their vertex pair and the faces on either side (-1 for none), and
    // the vertices.
    struct MeshData {
        struct Face {
            Plane plane;
            LocalVector<uint32_t> indices;
        };
        struct Edge {
            uint32_t vertex_a = 0;
            uint32_t vertex_b = 0;
            int32_t face_a = -1;
            int32_t face_b = -1;
        };
        LocalVector<Face> faces;
        LocalVector<Edge> edges;
        LocalVector<Vector3> vertices;
    };

    static void get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0,
                                                    const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt);
    // Each plane's face is a large square clipped by the others.
    static MeshData build_convex_mesh(const Vector<Plane> &p_planes);
    static Vector<Plane> build_box_planes(const Vector3 &p_extents);
    static Vector<Plane> build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides,
                                               Vector3::Axis p_axis = Vector3::AXIS_Z);
    static Vector<Plane> build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats,
                                              Vector3::Axis p_axis = Vector3::AXIS_Z);
    // Every corner where three planes meet inside all the others; a corner
    // shared by more planes appears once per triple.
    static Vector<Vector3> compute_convex_mesh_points(const Plane *p_planes, int p_plane_count);

    // Hits only ahead of the origin (parameter above the comparison tolerance).
    static bool ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0,
                                        const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr);
    static bool segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0,
                                            const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr);
    // Where the segment enters the solid, with the outward normal there; a
    // segment that starts inside does not enter.
    static bool segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos,
                                          real_t p_sphere_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr);
    // A cylinder centred at the origin along the axis p_cylinder_axis (0 to 2).
    static bool segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height,
                                            real_t p_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr,
                                            int p_cylinder_axis = 2);
};
