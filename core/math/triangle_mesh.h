/*
 * Declares TriangleMesh, a reference-counted mesh that stores triangles over a shared vertex array
 * plus a flat bounding-volume tree. It exposes its queries both as C++ calls with out-parameters
 * and as dictionary-returning script forms.
 */
#pragma once

#include "core/math/aabb.h"
#include "core/math/face3.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"

// A read-only triangle soup indexed by a bounding-volume hierarchy, answering
// nearest-hit segment and ray queries.
class TriangleMesh : public RefCounted {
    ZYCLASS(TriangleMesh, RefCounted);

public:
    // One input triangle: three indices into vertices, its face normal and the surface index
    // recorded by create().
    struct Triangle {
        Vector3 normal;
        int32_t indices[3] = {0, 0, 0};
        int32_t surface_index = 0;
    };

    // A tree node. A leaf has face_index >= 0 and both children -1; an internal node has
    // face_index -1 and two child indices into bvh.
    struct BVH {
        AABB aabb;
        // Centre of aabb, cached so the median split can compare nodes along one axis.
        Vector3 center;
        int32_t left = -1;
        int32_t right = -1;
        int32_t face_index = -1;
    };

private:
    Vector<Triangle> triangles;
    // Merged, snapped corner positions in first-seen order, indexed by Triangle::indices.
    Vector<Vector3> vertices;
    // Leaves fill the first triangles.size() slots in triangle order, internal nodes follow them,
    // and the root is last.
    Vector<BVH> bvh;
    // Deepest level of the current tree, counting the root as 1; it sizes the query stack.
    int max_depth = 0;
    // Set only at the end of a successful create(); the queries and get_faces() check it first.
    bool valid = false;

    // Recursive median-split builder; returns the index of the subtree root and advances r_next
    // past each internal node it adds.
    int32_t _create_bvh(BVH *p_nodes, BVH **p_leaves, int32_t p_from, int32_t p_count, int p_depth, int32_t &r_next);
    // Walks the tree; p_crosses tests a box, p_hits a triangle.
    template <typename BoxTest, typename FaceTest>
    bool _intersect(const Vector3 &p_direction, real_t p_max_distance, const BoxTest &p_crosses, const FaceTest &p_hits,
                    Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const;
    static Dictionary _hit_dictionary(bool p_hit, const Vector3 &p_point, const Vector3 &p_normal,
                                      int32_t p_face_index);

protected:
    static void _bind_methods();

public:
    // Three corners per triangle; surface indices, when given, one per corner.
    void create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices = Vector<int32_t>());
    bool create_from_faces(const Vector<Vector3> &p_faces);
    bool is_valid() const { return valid; }

    // Nearest hit between p_begin and p_end. r_surf_index and r_face_index are written only when
    // they are non-null and a hit is found.
    bool intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal,
                           int32_t *r_surf_index = nullptr, int32_t *r_face_index = nullptr) const;
    bool intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal,
                       int32_t *r_surf_index = nullptr, int32_t *r_face_index = nullptr) const;
    Vector<Face3> get_faces() const;

    // Script forms.
    Vector<Vector3> get_faces_bind() const;
    Dictionary intersect_segment_bind(const Vector3 &p_begin, const Vector3 &p_end) const;
    Dictionary intersect_ray_bind(const Vector3 &p_begin, const Vector3 &p_dir) const;
};
