/*
 * Builds a searchable triangle mesh from a flat list of corners and answers nearest-hit segment
 * and ray queries against it. create() merges corners that snap to the same point into one shared
 * vertex array and makes one leaf box per triangle. _create_bvh() then stacks internal nodes over
 * those leaves by repeated median splits. _intersect() walks that tree with an explicit stack,
 * asking two query-specific tests which boxes and faces the query touches, and keeps the nearest
 * face hit. Queries and get_faces() return data only after a create() that ends with valid set;
 * the bind methods just repackage these results for scripts.
 */
#include "core/math/triangle_mesh.h"

#include "core/templates/hash_map.h"
#include "core/templates/sort_array.h"

#include <alloca.h>

namespace {

// Orders leaves by their centre along one axis.
struct TriangleMeshCenterOrder {
    // Axis index read by operator(); _create_bvh sets it on each split from the longest axis of
    // the merged bounds.
    int axis = 0;
    bool operator()(const TriangleMesh::BVH *p_left, const TriangleMesh::BVH *p_right) const {
        return p_left->center[axis] < p_right->center[axis];
    }
};

} // namespace

// Builds the subtree over p_count leaf pointers starting at p_from and returns its root index.
// Leaves keep their own slots 0..n-1. Each internal node takes the next free slot from r_next only
// after both children exist, so children always sit before their parent and the root of the whole
// tree is the last node made. max_depth records the deepest level reached, counting the root as
// depth 1.
int32_t TriangleMesh::_create_bvh(BVH *p_nodes, BVH **p_leaves, int32_t p_from, int32_t p_count, int p_depth,
                                  int32_t &r_next) {
    max_depth = Math::max(max_depth, p_depth);
    // Only an empty top-level call can reach this, because any split of two or more leaves gives
    // both halves at least one leaf.
    if (p_count == 0) {
        return -1;
    }
    if (p_count == 1) {
        // A single leaf is its own subtree; its slot is the pointer's distance from the start of
        // the node array.
        return int32_t(p_leaves[p_from] - p_nodes);
    }

    AABB bounds = p_leaves[p_from]->aabb;
    for (int32_t i = 1; i < p_count; i++) {
        bounds.merge_with(p_leaves[p_from + i]->aabb);
    }
    // Split at the median along the longest axis.
    SortArray<BVH *, TriangleMeshCenterOrder> sorter;
    sorter.compare.axis = bounds.get_longest_axis_index();
    // Partially reorders this slice so the leaf at the middle position holds the median centre,
    // with no larger centres before it. For example, 5 leaves split into 2 on the left and 3 on
    // the right.
    sorter.nth_element(0, p_count, p_count / 2, &p_leaves[p_from]);

    const int32_t left = _create_bvh(p_nodes, p_leaves, p_from, p_count / 2, p_depth + 1, r_next);
    const int32_t right =
        _create_bvh(p_nodes, p_leaves, p_from + p_count / 2, p_count - p_count / 2, p_depth + 1, r_next);

    // Post-order allocation: taking the slot only after both recursive calls keeps every internal
    // node's index above its children's indices.
    const int32_t index = r_next++;
    BVH &node = p_nodes[index];
    node.aabb = bounds;
    node.center = bounds.get_center();
    // -1 marks an internal node; _intersect tells leaves apart by face_index >= 0.
    node.face_index = -1;
    node.left = left;
    node.right = right;
    return index;
}

// Fills triangles, vertices and bvh from p_faces, three corners per triangle in order. valid is
// cleared first, so a rejected input leaves valid false: an empty input, a count that is not a
// multiple of three, or surface indices of another length. After such a failure, queries return
// false and get_faces() returns nothing.
void TriangleMesh::create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices) {
    valid = false;
    ERR_FAIL_COND(p_surface_indices.size() && p_surface_indices.size() != p_faces.size());
    const int fc = p_faces.size();
    ERR_FAIL_COND(!fc || ((fc % 3) != 0));
    const int32_t triangle_count = fc / 3;

    triangles.resize(triangle_count);
    // n leaves plus n-1 internal nodes fit in 3n slots; the array is trimmed to the used count
    // after the build.
    bvh.resize(triangle_count * 3);
    BVH *nodes = bvh.ptrw();
    Triangle *out = triangles.ptrw();
    const Vector3 *corners = p_faces.ptr();
    const int32_t *surface_indices = p_surface_indices.ptr();

    HashMap<Vector3, int32_t> vertex_map;
    for (int32_t i = 0; i < triangle_count; i++) {
        const Vector3 *face = &corners[i * 3];
        Triangle &triangle = out[i];
        for (int j = 0; j < 3; j++) {
            // Corners that snap to the same grid point become one key and so share one vertex
            // index; indices are handed out in first-seen order.
            const Vector3 snapped = face[j].snappedf(0.0001f);
            const int32_t *existing = vertex_map.getptr(snapped);
            int32_t index;
            if (existing) {
                index = *existing;
            } else {
                index = int32_t(vertex_map.size());
                vertex_map.insert(snapped, index);
            }
            triangle.indices[j] = index;
            if (j == 0) {
                // The leaf box starts as a zero-size box at the first snapped corner and grows to
                // cover the other two.
                nodes[i].aabb = AABB(snapped, Vector3());
            } else {
                nodes[i].aabb.expand_to(snapped);
            }
        }
        // The normal comes from the unsnapped input corners, while the indices and boxes use the
        // snapped ones.
        triangle.normal = Face3(face[0], face[1], face[2]).get_plane().normal;
        triangle.surface_index = surface_indices ? surface_indices[i] : 0;
        nodes[i].left = nodes[i].right = -1;
        nodes[i].face_index = i;
        nodes[i].center = nodes[i].aabb.get_center();
    }

    vertices.resize(int(vertex_map.size()));
    Vector3 *vertex_out = vertices.ptrw();
    // Each entry writes its key to the slot named by its value, so the array order matches the
    // first-seen indices whatever order the map iterates in.
    for (const KeyValue<Vector3, int32_t> &entry : vertex_map) {
        vertex_out[entry.value] = entry.key;
    }

    LocalVector<BVH *> leaves;
    leaves.resize(uint32_t(triangle_count));
    for (int32_t i = 0; i < triangle_count; i++) {
        leaves[i] = &nodes[i];
    }
    max_depth = 0;
    // Internal nodes are numbered after the n leaf slots, so next ends as the total node count,
    // 2n-1 (e.g. 1 for a single triangle), which then trims bvh.
    int32_t next = triangle_count;
    _create_bvh(nodes, leaves.ptr(), 0, triangle_count, 1, next);
    bvh.resize(next);
    valid = true;
}

bool TriangleMesh::create_from_faces(const Vector<Vector3> &p_faces) {
    create(p_faces);
    return valid;
}

// Shared tree walk for both query kinds. Each stack entry packs a node index into its low 29 bits
// and a visit state into the top three, so one uint32_t per level records where the walk resumes.
// A box rejected by p_crosses skips its whole subtree, and a leaf runs p_hits on its triangle,
// rebuilt from the shared vertices. A hit is kept only if its projection on p_direction is below
// p_max_distance and every earlier kept hit. Without a kept hit, or on an invalid mesh, the
// outputs are left untouched and false is returned.
template <typename BoxTest, typename FaceTest>
bool TriangleMesh::_intersect(const Vector3 &p_direction, real_t p_max_distance, const BoxTest &p_crosses,
                              const FaceTest &p_hits, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index,
                              int32_t *r_face_index) const {
    if (!valid) {
        return false;
    }
    // States of a node on the stack: not yet tested, tested with the left child next, left child
    // done with the right child next, or finished.
    enum : uint32_t {
        VISIT_TEST = 0,
        VISIT_LEFT = 1u << 29,
        VISIT_RIGHT = 2u << 29,
        VISIT_DONE = 3u << 29,
        VISIT_MASK = 7u << 29,
        NODE_MASK = ~VISIT_MASK,
    };

    const BVH *nodes = bvh.ptr();
    const Triangle *tris = triangles.ptr();
    const Vector3 *points = vertices.ptr();
    real_t best = p_max_distance;
    bool hit = false;

    // The build bounds the depth, so the stack lives in this frame.
    uint32_t *stack = static_cast<uint32_t *>(alloca(sizeof(uint32_t) * size_t(max_depth)));
    // level indexes the stack; a leaf at depth d sits at level d-1, and max_depth from the last
    // build is the deepest such d.
    int level = 0;
    // The root is the last node _create_bvh allocated.
    stack[0] = uint32_t(bvh.size() - 1) | VISIT_TEST;

    for (;;) {
        const uint32_t node_index = stack[level] & NODE_MASK;
        const BVH &node = nodes[node_index];
        switch (stack[level] & VISIT_MASK) {
            case VISIT_TEST: {
                if (!p_crosses(node.aabb)) {
                    // Marking the node finished makes the next pass pop this level without
                    // visiting any children.
                    stack[level] = node_index | VISIT_DONE;
                } else if (node.face_index >= 0) {
                    const Triangle &triangle = tris[node.face_index];
                    const Face3 face(points[triangle.indices[0]], points[triangle.indices[1]],
                                     points[triangle.indices[2]]);
                    Vector3 point;
                    if (p_hits(face, point)) {
                        // Hits are ranked by projection: along direction (1,0,0), hits at x=2 and
                        // x=5 give 2 and 5, and the first is kept. Every hit lies on the same
                        // query line, so the smaller projection is nearer the start.
                        const real_t distance = p_direction.dot(point);
                        if (distance < best) {
                            best = distance;
                            r_point = point;
                            r_normal = face.get_plane().normal;
                            if (r_surf_index) {
                                *r_surf_index = triangle.surface_index;
                            }
                            if (r_face_index) {
                                *r_face_index = node.face_index;
                            }
                            hit = true;
                        }
                    }
                    stack[level] = node_index | VISIT_DONE;
                } else {
                    stack[level] = node_index | VISIT_LEFT;
                }
            } break;
            case VISIT_LEFT:
                stack[level] = node_index | VISIT_RIGHT;
                // The parent moves to VISIT_RIGHT before the push, so when the left subtree pops
                // back the walk continues with the right child.
                stack[++level] = uint32_t(node.left) | VISIT_TEST;
                break;
            case VISIT_RIGHT:
                stack[level] = node_index | VISIT_DONE;
                stack[++level] = uint32_t(node.right) | VISIT_TEST;
                break;
            default:
                // Finishing the root ends the walk; any other finished level just pops one slot.
                if (level == 0) {
                    // Report the normal facing against the query.
                    if (hit && p_direction.dot(r_normal) > 0) {
                        r_normal = -r_normal;
                    }
                    return hit;
                }
                level--;
                break;
        }
    }
}

bool TriangleMesh::intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal,
                                     int32_t *r_surf_index, int32_t *r_face_index) const {
    // Boxes and faces are tested against the finite segment; the normalised direction only ranks
    // hits and orients the returned normal.
    const auto crosses = [&](const AABB &p_box) { return p_box.intersects_segment(p_begin, p_end); };
    const auto hits = [&](const Face3 &p_face, Vector3 &r_hit) {
        return p_face.intersects_segment(p_begin, p_end, &r_hit);
    };
    return _intersect((p_end - p_begin).normalized(), 1e10f, crosses, hits, r_point, r_normal, r_surf_index,
                      r_face_index);
}

bool TriangleMesh::intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal,
                                 int32_t *r_surf_index, int32_t *r_face_index) const {
    // The inside flag from the box test is not needed here and is discarded.
    const auto crosses = [&](const AABB &p_box) {
        bool inside;
        return p_box.find_intersects_ray(p_begin, p_dir, inside);
    };
    const auto hits = [&](const Face3 &p_face, Vector3 &r_hit) {
        return p_face.intersects_ray(p_begin, p_dir, &r_hit);
    };
    // The ray direction ranks hits exactly as given, without being normalised.
    return _intersect(p_dir, 1e20f, crosses, hits, r_point, r_normal, r_surf_index, r_face_index);
}

// Rebuilds each triangle from the merged, snapped vertices, so corners can differ slightly from
// those passed to create(). An invalid mesh gives an empty vector.
Vector<Face3> TriangleMesh::get_faces() const {
    Vector<Face3> faces;
    if (!valid) {
        return faces;
    }
    faces.resize(triangles.size());
    Face3 *out = faces.ptrw();
    const Vector3 *points = vertices.ptr();
    for (int i = 0; i < triangles.size(); i++) {
        const Triangle &triangle = triangles[i];
        out[i] = Face3(points[triangle.indices[0]], points[triangle.indices[1]], points[triangle.indices[2]]);
    }
    return faces;
}

// Flattens get_faces() into three consecutive points per face, which is the same layout
// create_from_faces() accepts.
Vector<Vector3> TriangleMesh::get_faces_bind() const {
    Vector<Vector3> points;
    const Vector<Face3> faces = get_faces();
    points.resize(faces.size() * 3);
    Vector3 *out = points.ptrw();
    for (int i = 0; i < faces.size(); i++) {
        for (int j = 0; j < 3; j++) {
            out[i * 3 + j] = faces[i].points[j];
        }
    }
    return points;
}

// A miss yields an empty dictionary rather than one holding default values.
Dictionary TriangleMesh::_hit_dictionary(bool p_hit, const Vector3 &p_point, const Vector3 &p_normal,
                                         int32_t p_face_index) {
    Dictionary result;
    if (p_hit) {
        result["position"] = p_point;
        result["normal"] = p_normal;
        result["face_index"] = p_face_index;
    }
    return result;
}

Dictionary TriangleMesh::intersect_segment_bind(const Vector3 &p_begin, const Vector3 &p_end) const {
    Vector3 point, normal;
    int32_t face_index = -1;
    // Only the face index is requested, so the surface index never reaches the script result.
    const bool hit = intersect_segment(p_begin, p_end, point, normal, nullptr, &face_index);
    return _hit_dictionary(hit, point, normal, face_index);
}

Dictionary TriangleMesh::intersect_ray_bind(const Vector3 &p_begin, const Vector3 &p_dir) const {
    Vector3 point, normal;
    int32_t face_index = -1;
    const bool hit = intersect_ray(p_begin, p_dir, point, normal, nullptr, &face_index);
    return _hit_dictionary(hit, point, normal, face_index);
}

// The script-visible names map to the _bind variants, which return plain arrays and dictionaries
// instead of using out-parameters.
void TriangleMesh::_bind_methods() {
    ClassDB::bind_method("create_from_faces", &TriangleMesh::create_from_faces);
    ClassDB::bind_method("get_faces", &TriangleMesh::get_faces_bind);
    ClassDB::bind_method("intersect_segment", &TriangleMesh::intersect_segment_bind);
    ClassDB::bind_method("intersect_ray", &TriangleMesh::intersect_ray_bind);
}
