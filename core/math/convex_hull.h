#pragma once

#include "core/error/error_list.h"
#include "core/math/geometry_3d.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

// Exact 3D convex hull. The points are snapped to an integer grid and every
// decision about the hull's shape is made in exact integer arithmetic, so
// duplicate, collinear and coplanar input cannot break the topology. Coplanar
// triangles are joined: a box comes out with six four-sided faces.
class ConvexHullComputer {
public:
    // One half-edge of the output. Offsets count records in `out_edges`.
    struct Edge {
        // From this edge to the next edge leaving the same vertex.
        int32_t next_offset = 0;
        // +1 for an even record, -1 for an odd one.
        int32_t twin_offset = 0;
        int32_t target_index = 0;

        int32_t get_source_vertex() const { return (this + twin_offset)->target_index; }
        int32_t get_target_vertex() const { return target_index; }
        const Edge *get_next_edge_of_vertex() const { return this + next_offset; }
        // The next edge round the face that lies on this edge's left.
        const Edge *get_next_edge_of_face() const { return (this + twin_offset)->get_next_edge_of_vertex(); }
        const Edge *get_reverse_edge() const { return this + twin_offset; }
    };

    // Positions on the hull's quantisation grid, not the exact inputs.
    LocalVector<Vector3> out_vertices;
    LocalVector<Edge> out_edges;
    // One edge number per face, an edge of that face.
    LocalVector<int32_t> out_faces;

    // Builds the hull of p_count points. With p_shrink > 0 every face is moved
    // inwards by that amount, limited to p_shrink_clamp times the distance
    // from the hull's centre to its nearest face when p_shrink_clamp > 0.
    // Returns the shrink applied (0 without one); a negative value means the
    // shrink removed the whole hull and the lists stay empty. Non-finite
    // points are refused: an error is reported and the lists stay empty.
    real_t compute(const Vector3 *p_coords, int32_t p_count, real_t p_shrink, real_t p_shrink_clamp);

    // The hull as a convex mesh: vertices, edges with the faces on both sides
    // and faces with their vertex lists and planes. FAILED for no points,
    // ERR_INVALID_PARAMETER for non-finite ones.
    static Error convex_hull(const Vector<Vector3> &p_points, Geometry3D::MeshData &r_mesh);
};
