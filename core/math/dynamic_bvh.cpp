/*
 * Keeps a binary tree of boxes where insert, update and remove all go through _insert_leaf and
 * _remove_leaf, and every internal node made there holds two children and the merge of their
 * boxes. A leaf is a node whose child 1 is null; its user pointer shares storage with child 0, and
 * its node pointer is the ID handed to callers. Nodes come from a paged allocator and go back to
 * it on removal or clear. optimize_incremental reorders nodes with _sort along a path picked by
 * the bits of opath, then re-inserts the leaf it reaches.
 */
#include "core/math/dynamic_bvh.h"

#include "core/error/error_macros.h"

#include <utility>

DynamicBVH::~DynamicBVH() {
    clear();
}

// Child 1 is cleared so the node reads as a leaf until _insert_leaf gives it two children; the
// user pointer is written after that clear and overwrites child 0 through the union.
DynamicBVH::Node *DynamicBVH::_create_node(Node *p_parent, void *p_user_pointer) {
    Node *node = node_allocator.alloc();
    node->parent = p_parent;
    node->children[1] = nullptr;
    node->user_pointer = p_user_pointer;
    return node;
}

DynamicBVH::Node *DynamicBVH::_create_node_with_volume(Node *p_parent, const BoxBounds &p_bounds,
                                                       void *p_user_pointer) {
    Node *node = _create_node(p_parent, p_user_pointer);
    node->bounds = p_bounds;
    return node;
}

void DynamicBVH::_delete_node(Node *p_node) {
    node_allocator.free(p_node);
}

// Children are freed before their parent, while the parent's child pointers can still be read;
// recursion depth equals the tree height.
void DynamicBVH::_recurse_delete_node(Node *p_node) {
    if (p_node->is_internal()) {
        _recurse_delete_node(p_node->children[0]);
        _recurse_delete_node(p_node->children[1]);
    }
    if (p_node == bvh_root) {
        bvh_root = nullptr;
    }
    _delete_node(p_node);
}

// A node without a parent logs an error and yields 0.
int DynamicBVH::_child_index(const Node *p_node) {
    ERR_FAIL_NULL_V(p_node->parent, 0);
    return p_node->parent->children[1] == p_node ? 1 : 0;
}

// p_root is where the descent starts: the root, or, when called from update, an ancestor chosen
// through lookahead.
void DynamicBVH::_insert_leaf(Node *p_root, Node *p_leaf) {
    if (bvh_root == nullptr) {
        bvh_root = p_leaf;
        p_leaf->parent = nullptr;
        return;
    }
    // Descend towards the closer child; a tie goes to child 1.
    Node *sibling = p_root;
    while (sibling->is_internal()) {
        const real_t cost_0 = sibling->children[0]->bounds.proximity_to(p_leaf->bounds);
        const real_t cost_1 = sibling->children[1]->bounds.proximity_to(p_leaf->bounds);
        sibling = sibling->children[cost_0 < cost_1 ? 0 : 1];
    }

    // The new internal node takes the sibling's slot under prev, with the sibling in slot 0 and
    // the leaf in slot 1.
    Node *prev = sibling->parent;
    Node *node = _create_node_with_volume(prev, BoxBounds::merge(p_leaf->bounds, sibling->bounds), nullptr);
    if (prev == nullptr) {
        node->children[0] = sibling;
        sibling->parent = node;
        node->children[1] = p_leaf;
        p_leaf->parent = node;
        bvh_root = node;
        return;
    }
    prev->children[_child_index(sibling)] = node;
    node->children[0] = sibling;
    sibling->parent = node;
    node->children[1] = p_leaf;
    p_leaf->parent = node;
    // Refit until an ancestor already holds the new volume.
    do {
        if (prev->bounds.encloses(node->bounds)) {
            break;
        }
        prev->bounds = BoxBounds::merge(prev->children[0]->bounds, prev->children[1]->bounds);
        node = prev;
    } while ((prev = node->parent) != nullptr);
}

// Unlinks the leaf by splicing its sibling into the parent's place and freeing the parent; the
// leaf itself stays allocated. Returns nullptr when the leaf was the root, the new root when the
// parent was the root, and otherwise the lowest ancestor whose box did not change, or the root
// when every ancestor changed.
DynamicBVH::Node *DynamicBVH::_remove_leaf(Node *p_leaf) {
    if (p_leaf == bvh_root) {
        bvh_root = nullptr;
        return nullptr;
    }
    Node *parent = p_leaf->parent;
    Node *prev = parent->parent;
    Node *sibling = parent->children[1 - _child_index(p_leaf)];
    if (prev == nullptr) {
        bvh_root = sibling;
        sibling->parent = nullptr;
        _delete_node(parent);
        return bvh_root;
    }
    prev->children[_child_index(parent)] = sibling;
    sibling->parent = prev;
    _delete_node(parent);
    // Refit until a volume stops changing.
    while (prev != nullptr) {
        const BoxBounds saved = prev->bounds;
        prev->bounds = BoxBounds::merge(prev->children[0]->bounds, prev->children[1]->bounds);
        // Once a box stays the same, every box above it is a merge of unchanged inputs too.
        if (saved != prev->bounds) {
            prev = prev->parent;
        } else {
            break;
        }
    }
    return prev != nullptr ? prev : bvh_root;
}

DynamicBVH::ID DynamicBVH::insert(const AABB &p_box, void *p_userdata) {
    Node *leaf = _create_node_with_volume(nullptr, BoxBounds(p_box), p_userdata);
    _insert_leaf(bvh_root, leaf);
    leaf_count++;
    ID id;
    id.node = leaf;
    return id;
}

bool DynamicBVH::update(const ID &p_id, const AABB &p_box) {
    ERR_FAIL_COND_V(!p_id.is_valid(), false);
    Node *leaf = p_id.node;
    const BoxBounds volume(p_box);
    // An approximately equal box skips all tree work and returns false.
    if (leaf->bounds.low.is_equal_approx(volume.low) && leaf->bounds.high.is_equal_approx(volume.high)) {
        return false;
    }
    Node *base = _remove_leaf(leaf);
    // A null base means the tree was empty after removal; _insert_leaf then makes the leaf the
    // root.
    if (base != nullptr) {
        // Climbing lookahead levels above the refit point widens the subtree the leaf may land in;
        // a negative value restarts the descent from the root.
        if (lookahead >= 0) {
            for (int i = 0; i < lookahead && base->parent != nullptr; i++) {
                base = base->parent;
            }
        } else {
            base = bvh_root;
        }
    }
    // The new box is set before insertion so the descent compares it, not the old one.
    leaf->bounds = volume;
    _insert_leaf(base, leaf);
    return true;
}

// The ID must not be used again: its node goes back to the allocator.
void DynamicBVH::remove(const ID &p_id) {
    ERR_FAIL_COND(!p_id.is_valid());
    Node *leaf = p_id.node;
    _remove_leaf(leaf);
    _delete_node(leaf);
    leaf_count--;
}

// When the parent sits at a higher address than p_node, the two swap places: p_node takes the
// parent's slot with the parent and sibling as its children, and the parent takes p_node's slot
// and its two children. Swapping bounds keeps each slot's volume. Returns the node now in p_node's
// old slot. p_node must be internal, since its children are re-parented.
DynamicBVH::Node *DynamicBVH::_sort(Node *p_node, Node *&r_root) {
    Node *parent = p_node->parent;
    // Addresses are compared, so the node order in the allocator pages decides whether a swap
    // happens; a root or a parent already lower in memory is left alone.
    if (parent == nullptr || parent <= p_node) {
        return p_node;
    }
    // Parents move ahead of their children in storage order.
    const int index = _child_index(p_node);
    const int other = 1 - index;
    Node *sibling = parent->children[other];
    Node *grandparent = parent->parent;
    ERR_FAIL_COND_V(p_node != parent->children[index], p_node);
    if (grandparent != nullptr) {
        grandparent->children[_child_index(parent)] = p_node;
    } else {
        r_root = p_node;
    }
    sibling->parent = p_node;
    parent->parent = p_node;
    p_node->parent = grandparent;
    parent->children[0] = p_node->children[0];
    parent->children[1] = p_node->children[1];
    p_node->children[0]->parent = parent;
    p_node->children[1]->parent = parent;
    p_node->children[index] = parent;
    p_node->children[other] = sibling;
    std::swap(parent->bounds, p_node->bounds);
    return parent;
}

// Each pass walks down from the root and picks a child at each level by one bit of opath, bit 0
// first; the mask is the bit width minus one, so the bit wraps. With opath 6 (binary 110) the walk
// goes to child 0, then 1, then 1. Incrementing opath gives the next pass a different path.
void DynamicBVH::optimize_incremental(int p_passes) {
    if (p_passes < 0) {
        p_passes = leaf_count;
    }
    if (bvh_root == nullptr || p_passes <= 0) {
        return;
    }
    do {
        Node *node = bvh_root;
        unsigned bit = 0;
        while (node->is_internal()) {
            node = _sort(node, bvh_root)->children[(opath >> bit) & 1];
            bit = (bit + 1) & (sizeof(unsigned) * 8 - 1);
        }
        // Re-insert the leaf the path reached.
        Node *base = _remove_leaf(node);
        // A null base means the leaf was the only node; passing nullptr works because the empty
        // root makes the leaf the root again.
        _insert_leaf(base != nullptr ? bvh_root : nullptr, node);
        opath++;
    } while (--p_passes > 0);
}

// owner_index survives clear.
void DynamicBVH::clear() {
    if (bvh_root != nullptr) {
        _recurse_delete_node(bvh_root);
    }
    lookahead = -1;
    opath = 0;
    leaf_count = 0;
}

// The index can change only while the tree is empty.
void DynamicBVH::set_index(uint32_t p_index) {
    ERR_FAIL_COND(bvh_root != nullptr);
    owner_index = p_index;
}
