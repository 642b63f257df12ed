/*
 * Keeps the shape and colours of a red-black binary search tree whose nodes are owned and compared
 * by the container using it. link() attaches a node at a leaf place the container found, splices
 * it into a doubly linked in-order list and repairs the colours. unlink() removes a node from both
 * structures. The tree never compares keys itself, and it tracks the smallest and largest node and
 * the count so first(), last() and size() are constant time.
 */
#pragma once

#include <cstdint>

// Red-black balancing shared by RBMap and RBSet. The nodes belong to the
// container: it searches with its own comparator, allocates and frees them,
// and asks this class to link or unlink one. Nodes are also threaded in key
// order through _next and _prev, so iteration never climbs the tree.
//
// TNode must have the members _parent, _left, _right, _next, _prev (TNode *)
// and _red (bool).
template <typename TNode>
class RBTree {
    TNode *_root = nullptr;
    TNode *_first = nullptr;
    TNode *_last = nullptr;
    uint32_t _size = 0;

    // Null children count as black, which lets the fixups treat missing uncles and nephews as
    // black nodes.
    static bool _is_red(const TNode *p_node) { return p_node != nullptr && p_node->_red; }

    void _replace_child(TNode *p_parent, TNode *p_old, TNode *p_new) {
        if (p_parent == nullptr) {
            _root = p_new;
        } else if (p_parent->_left == p_old) {
            p_parent->_left = p_new;
        } else {
            p_parent->_right = p_new;
        }
        if (p_new != nullptr) {
            p_new->_parent = p_parent;
        }
    }

    void _rotate_left(TNode *p_node) {
        TNode *pivot = p_node->_right;
        p_node->_right = pivot->_left;
        if (pivot->_left != nullptr) {
            pivot->_left->_parent = p_node;
        }
        _replace_child(p_node->_parent, p_node, pivot);
        pivot->_left = p_node;
        p_node->_parent = pivot;
    }

    void _rotate_right(TNode *p_node) {
        TNode *pivot = p_node->_left;
        p_node->_left = pivot->_right;
        if (pivot->_right != nullptr) {
            pivot->_right->_parent = p_node;
        }
        _replace_child(p_node->_parent, p_node, pivot);
        pivot->_right = p_node;
        p_node->_parent = pivot;
    }

    void _insert_fixup(TNode *p_node) {
        TNode *node = p_node;
        // After linking, only a red node under a red parent can break the rules. Each pass either
        // pushes that problem two levels up or ends it with rotations.
        while (_is_red(node->_parent)) {
            TNode *parent = node->_parent;
            TNode *grandparent = parent->_parent; // A red parent is never the root.
            if (parent == grandparent->_left) {
                TNode *uncle = grandparent->_right;
                // With a red uncle, recolouring parent and uncle black and the grandparent red
                // keeps black heights, and the loop continues from the grandparent.
                if (_is_red(uncle)) {
                    parent->_red = false;
                    uncle->_red = false;
                    grandparent->_red = true;
                    node = grandparent;
                    continue;
                }
                // An inner grandchild is first rotated to the outside, so one rotation at the
                // grandparent finishes the repair. The parent that ends on top is black, so the
                // loop stops.
                if (node == parent->_right) {
                    _rotate_left(parent);
                    node = parent;
                    parent = node->_parent;
                }
                parent->_red = false;
                grandparent->_red = true;
                _rotate_right(grandparent);
            } else {
                TNode *uncle = grandparent->_left;
                if (_is_red(uncle)) {
                    parent->_red = false;
                    uncle->_red = false;
                    grandparent->_red = true;
                    node = grandparent;
                    continue;
                }
                if (node == parent->_left) {
                    _rotate_right(parent);
                    node = parent;
                    parent = node->_parent;
                }
                parent->_red = false;
                grandparent->_red = true;
                _rotate_left(grandparent);
            }
        }
        // Recolouring can leave the root red; making it black adds one black node to every path
        // equally.
        _root->_red = false;
    }

    // p_node took the place of a removed black node (p_node may be null, so its parent is passed).
    void _erase_fixup(TNode *p_node, TNode *p_parent) {
        TNode *node = p_node;
        TNode *parent = p_parent;
        // node carries one extra black. The loop ends when it reaches the root or a red node,
        // which is then painted black below.
        while (node != _root && !_is_red(node)) {
            if (node == parent->_left) {
                // The sibling cannot be null here, because the removed black node left the
                // sibling's side with at least one more black node on each path.
                TNode *sibling = parent->_right;
                if (_is_red(sibling)) {
                    sibling->_red = false;
                    parent->_red = true;
                    _rotate_left(parent);
                    sibling = parent->_right;
                }
                // When both nephews are black, the sibling turns red, so both sides lack one black
                // and the deficit moves up to the parent.
                if (!_is_red(sibling->_left) && !_is_red(sibling->_right)) {
                    sibling->_red = true;
                    node = parent;
                    parent = node->_parent;
                    continue;
                }
                if (!_is_red(sibling->_right)) {
                    sibling->_left->_red = false;
                    sibling->_red = true;
                    _rotate_right(sibling);
                    sibling = parent->_right;
                }
                // With a red far nephew, rotating at the parent restores the missing black.
                // Setting node to _root only ends the loop.
                sibling->_red = parent->_red;
                parent->_red = false;
                sibling->_right->_red = false;
                _rotate_left(parent);
                node = _root;
            } else {
                TNode *sibling = parent->_left;
                if (_is_red(sibling)) {
                    sibling->_red = false;
                    parent->_red = true;
                    _rotate_right(parent);
                    sibling = parent->_left;
                }
                if (!_is_red(sibling->_left) && !_is_red(sibling->_right)) {
                    sibling->_red = true;
                    node = parent;
                    parent = node->_parent;
                    continue;
                }
                if (!_is_red(sibling->_left)) {
                    sibling->_right->_red = false;
                    sibling->_red = true;
                    _rotate_left(sibling);
                    sibling = parent->_left;
                }
                sibling->_red = parent->_red;
                parent->_red = false;
                sibling->_left->_red = false;
                _rotate_right(parent);
                node = _root;
            }
        }
        // At this point node is null only when the tree is empty.
        if (node != nullptr) {
            node->_red = false;
        }
    }

public:
    TNode *root() const { return _root; }
    TNode *first() const { return _first; }
    TNode *last() const { return _last; }
    uint32_t size() const { return _size; }

    // Links p_node as the left or right child of p_parent (null for an empty tree).
    // The caller has found that place by searching with its comparator.
    void link(TNode *p_node, TNode *p_parent, bool p_as_left) {
        p_node->_parent = p_parent;
        p_node->_left = nullptr;
        p_node->_right = nullptr;
        p_node->_red = true;

        if (p_parent == nullptr) {
            _root = p_node;
            p_node->_prev = nullptr;
            p_node->_next = nullptr;
            _first = p_node;
            _last = p_node;
        } else if (p_as_left) {
            p_parent->_left = p_node;
            // The in-order neighbours: the parent follows, the parent's old predecessor precedes.
            p_node->_next = p_parent;
            // p_parent had no left child, so its old predecessor is the nearest ancestor with a
            // smaller key, and the new node falls between the two. Inserting 15 under 20 in 10, 20
            // yields 10, 15, 20.
            p_node->_prev = p_parent->_prev;
            if (p_parent->_prev != nullptr) {
                p_parent->_prev->_next = p_node;
            } else {
                _first = p_node;
            }
            p_parent->_prev = p_node;
        } else {
            // In the mirror case, the new right leaf comes right after p_parent and before its old
            // successor; a null successor means it becomes the last node.
            p_parent->_right = p_node;
            p_node->_prev = p_parent;
            p_node->_next = p_parent->_next;
            if (p_parent->_next != nullptr) {
                p_parent->_next->_prev = p_node;
            } else {
                _last = p_node;
            }
            p_parent->_next = p_node;
        }

        _size++;
        _insert_fixup(p_node);
    }

    // Unlinks p_node from the tree and the order; the caller frees it.
    void unlink(TNode *p_node) {
        TNode *removed = p_node;
        // removed_red ends up as the colour lost from the structure: the unlinked node's own, or
        // the successor's when the successor moves.
        bool removed_red = removed->_red;
        TNode *child;
        // child is whatever fills the vacated place and may be null, so its parent is tracked
        // separately for _erase_fixup.
        TNode *child_parent;

        if (removed->_left == nullptr) {
            child = removed->_right;
            child_parent = removed->_parent;
            _replace_child(removed->_parent, removed, child);
        } else if (removed->_right == nullptr) {
            child = removed->_left;
            child_parent = removed->_parent;
            _replace_child(removed->_parent, removed, child);
        } else {
            // Two children: the in-order successor (leftmost of the right subtree) takes the node's place.
            TNode *successor = removed->_next;
            removed_red = successor->_red;
            child = successor->_right;
            // When the successor is p_node's own right child, it keeps its right subtree, so the
            // vacated place lies under the successor itself.
            if (successor->_parent == removed) {
                child_parent = successor;
            } else {
                child_parent = successor->_parent;
                _replace_child(successor->_parent, successor, successor->_right);
                successor->_right = removed->_right;
                successor->_right->_parent = successor;
            }
            _replace_child(removed->_parent, removed, successor);
            successor->_left = removed->_left;
            successor->_left->_parent = successor;
            // The successor takes p_node's colour, so only the successor's old place can be short
            // of a black node.
            successor->_red = removed->_red;
        }

        if (!removed_red) {
            _erase_fixup(child, child_parent);
        }

        // The threads are spliced last. Rebalancing never touches _prev and _next, so p_node's
        // still name its neighbours.
        if (p_node->_prev != nullptr) {
            p_node->_prev->_next = p_node->_next;
        } else {
            _first = p_node->_next;
        }
        if (p_node->_next != nullptr) {
            p_node->_next->_prev = p_node->_prev;
        } else {
            _last = p_node->_prev;
        }
        p_node->_parent = nullptr;
        p_node->_left = nullptr;
        p_node->_right = nullptr;
        p_node->_next = nullptr;
        p_node->_prev = nullptr;
        _size--;
    }

    // Forgets every node; the caller has freed them (walking first() .. next).
    void reset() {
        // Called after the nodes are freed or handed to another tree, as RBMap and RBSet do when
        // moving; nothing is freed here.
        _root = nullptr;
        _first = nullptr;
        _last = nullptr;
        _size = 0;
    }
};
