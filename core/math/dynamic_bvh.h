#pragma once

#include "core/math/aabb.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"

// Binary tree of boxes over opaque user pointers, rebalanced incrementally
// while its leaves move. The tree stores and reorganises; callers walk it.
class DynamicBVH {
public:
    struct BoxBounds {
        Vector3 low;
        Vector3 high;

        BoxBounds() = default;
        explicit BoxBounds(const AABB &p_box) : low(p_box.position), high(p_box.position + p_box.size) {}

        static BoxBounds merge(const BoxBounds &p_a, const BoxBounds &p_b) {
            BoxBounds merged;
            merged.low = p_a.low.min(p_b.low);
            merged.high = p_a.high.max(p_b.high);
            return merged;
        }
        bool encloses(const BoxBounds &p_other) const {
            return low.x <= p_other.low.x && low.y <= p_other.low.y && low.z <= p_other.low.z &&
                   high.x >= p_other.high.x && high.y >= p_other.high.y && high.z >= p_other.high.z;
        }
        bool overlaps(const BoxBounds &p_other) const {
            return low.x <= p_other.high.x && high.x >= p_other.low.x && low.y <= p_other.high.y &&
                   high.y >= p_other.low.y && low.z <= p_other.high.z && high.z >= p_other.low.z;
        }
        bool operator!=(const BoxBounds &p_other) const { return low != p_other.low || high != p_other.high; }
        // Manhattan distance between the doubled centres.
        real_t proximity_to(const BoxBounds &p_leaf) const {
            const Vector3 d = (p_leaf.low + p_leaf.high) - (low + high);
            return Math::abs(d.x) + Math::abs(d.y) + Math::abs(d.z);
        }
    };

    struct Node {
        BoxBounds bounds;
        Node *parent = nullptr;
        // A leaf keeps its user pointer in place of child 0 and has no child 1.
        union {
            Node *children[2];
            void *user_pointer;
        };

        Node() : children{nullptr, nullptr} {}
        bool is_leaf() const { return children[1] == nullptr; }
        bool is_internal() const { return !is_leaf(); }
    };

    // Handle to a leaf, handed out by insert.
    class ID {
        Node *node = nullptr;
        friend class DynamicBVH;

    public:
        bool is_valid() const { return node != nullptr; }
    };

private:
    PagedAllocator<Node> node_allocator{4096};
    Node *bvh_root = nullptr;
    int lookahead = -1;
    int leaf_count = 0;
    uint32_t opath = 0;
    uint32_t owner_index = 0;

    Node *_create_node(Node *p_parent, void *p_user_pointer);
    Node *_create_node_with_volume(Node *p_parent, const BoxBounds &p_bounds, void *p_user_pointer);
    void _delete_node(Node *p_node);
    void _recurse_delete_node(Node *p_node);
    static int _child_index(const Node *p_node);
    void _insert_leaf(Node *p_root, Node *p_leaf);
    Node *_remove_leaf(Node *p_leaf);
    Node *_sort(Node *p_node, Node *&r_root);

public:
    ID insert(const AABB &p_box, void *p_userdata);
    // False when the box is approximately unchanged.
    bool update(const ID &p_id, const AABB &p_box);
    void remove(const ID &p_id);
    // A negative count runs one pass per leaf.
    void optimize_incremental(int p_passes);
    void clear();
    bool is_empty() const { return bvh_root == nullptr; }
    int get_leaf_count() const { return leaf_count; }
    const Node *get_root() const { return bvh_root; }

    void set_index(uint32_t p_index);
    uint32_t get_index() const { return owner_index; }

    // Calls p_result(user_pointer) for every leaf whose box overlaps p_box;
    // a true answer stops the walk.
    template <typename Result>
    void aabb_query(const AABB &p_box, Result &p_result) const;

    DynamicBVH() = default;
    ~DynamicBVH();
    DynamicBVH(const DynamicBVH &) = delete;
    DynamicBVH &operator=(const DynamicBVH &) = delete;
};

template <typename Result>
void DynamicBVH::aabb_query(const AABB &p_box, Result &p_result) const {
    if (bvh_root == nullptr) {
        return;
    }
    const BoxBounds bounds(p_box);
    // Explicit stack: a degenerate tree can be deeper than the call stack allows.
    LocalVector<const Node *> stack;
    stack.push_back(bvh_root);
    while (!stack.is_empty()) {
        const Node *node = stack[stack.size() - 1];
        stack.resize(stack.size() - 1);
        if (!node->bounds.overlaps(bounds)) {
            continue;
        }
        if (node->is_internal()) {
            stack.push_back(node->children[0]);
            stack.push_back(node->children[1]);
        } else if (p_result(node->user_pointer)) {
            return;
        }
    }
}
