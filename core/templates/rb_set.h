/*
 * Stores unique values in a red-black tree ordered by the less-than functor C, with two values
 * counted equal when neither is less than the other. RBSet searches with its own _find_place,
 * allocates each Element with memnew and passes it to RBTree to link, rebalance and unlink, then
 * frees it itself. Iteration follows RBTree's in-order threading through next() and prev().
 */
#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/rb_tree.h"
#include "core/typedefs.h"

#include <utility>

// Ordered set: a red-black tree sorted by C (a less-than functor). Elements
// keep their address until erased; next() and prev() walk them in order.
template <typename T, typename C = Comparator<T>>
class RBSet {
public:
    class Element {
        friend class RBSet;
        friend class RBTree<Element>;

        Element *_parent = nullptr;
        Element *_left = nullptr;
        Element *_right = nullptr;
        Element *_next = nullptr;
        Element *_prev = nullptr;
        bool _red = true;
        // Elements expose the value only through a const get(), because changing it in place could
        // move it out of its sorted position.
        T _value;

    public:
        template <typename TVal>
        explicit Element(TVal &&p_value) : _value(std::forward<TVal>(p_value)) {}

        Element *next() const { return _next; }
        Element *prev() const { return _prev; }
        const T &get() const { return _value; }
    };

private:
    RBTree<Element> _tree;

    // The element equal to the value, or the leaf under which it would go.
    Element *_find_place(const T &p_value, Element *&r_parent, bool &r_as_left) const {
        // Besides finding a match, the descent leaves r_parent and r_as_left at the leaf place
        // where a missing value belongs, which is what RBTree::link takes; an empty tree leaves
        // r_parent null.
        C less;
        Element *node = _tree.root();
        r_parent = nullptr;
        r_as_left = false;
        while (node != nullptr) {
            if (less(p_value, node->_value)) {
                r_parent = node;
                r_as_left = true;
                node = node->_left;
            } else if (less(node->_value, p_value)) {
                r_parent = node;
                r_as_left = false;
                node = node->_right;
            } else {
                return node;
            }
        }
        return nullptr;
    }

    template <typename TVal>
    Element *_insert(TVal &&p_value) {
        Element *parent;
        bool as_left;
        Element *existing = _find_place(p_value, parent, as_left);
        // An equal value is already stored, so the argument is never moved from and the old
        // element is returned; inserting 3 twice leaves size() at 1.
        if (existing != nullptr) {
            return existing;
        }
        Element *element = memnew(Element(std::forward<TVal>(p_value)));
        _tree.link(element, parent, as_left);
        return element;
    }

    void _copy_from(const RBSet &p_other) {
        for (const Element *element = p_other.front(); element != nullptr; element = element->next()) {
            _insert(element->get());
        }
    }

public:
    // One read-only iterator serves both const and non-const sets, for the same reason Element
    // offers no mutable access.
    class Iterator {
        const Element *E = nullptr;

    public:
        Iterator() = default;
        Iterator(const Element *p_element) : E(p_element) {}

        const T &operator*() const { return E->get(); }
        const T *operator->() const { return &E->get(); }
        Iterator &operator++() {
            E = E->next();
            return *this;
        }
        Iterator &operator--() {
            E = E->prev();
            return *this;
        }

        bool operator==(const Iterator &p_other) const { return E == p_other.E; }
        bool operator!=(const Iterator &p_other) const { return E != p_other.E; }
        explicit operator bool() const { return E != nullptr; }
    };

    RBSet() = default;
    RBSet(const RBSet &p_other) { _copy_from(p_other); }
    // Takes over p_other's nodes by copying the tree's bookkeeping, then resets p_other so its
    // destructor frees nothing.
    RBSet(RBSet &&p_other) noexcept : _tree(p_other._tree) { p_other._tree.reset(); }

    RBSet &operator=(const RBSet &p_other) {
        if (this != &p_other) {
            clear();
            _copy_from(p_other);
        }
        return *this;
    }

    RBSet &operator=(RBSet &&p_other) noexcept {
        if (this != &p_other) {
            clear();
            _tree = p_other._tree;
            p_other._tree.reset();
        }
        return *this;
    }

    ~RBSet() { clear(); }

    int size() const { return int(_tree.size()); }
    bool is_empty() const { return _tree.size() == 0; }

    Element *front() const { return _tree.first(); }
    Element *back() const { return _tree.last(); }

    Element *find(const T &p_value) const {
        Element *parent;
        bool as_left;
        return _find_place(p_value, parent, as_left);
    }

    bool has(const T &p_value) const { return find(p_value) != nullptr; }

    // A present value is left as it is.
    Element *insert(const T &p_value) { return _insert(p_value); }
    Element *insert(T &&p_value) { return _insert(std::move(p_value)); }

    // p_element must belong to this set; a null pointer is reported and ignored.
    void erase(Element *p_element) {
        ERR_FAIL_NULL(p_element);
        _tree.unlink(p_element);
        memdelete(p_element);
    }

    bool erase(const T &p_value) {
        Element *element = find(p_value);
        if (element == nullptr) {
            return false;
        }
        _tree.unlink(element);
        memdelete(element);
        return true;
    }

    void clear() {
        Element *element = _tree.first();
        while (element != nullptr) {
            // The successor is read before the element is freed. The tree is then reset rather
            // than unlinked node by node, so no rebalancing is done.
            Element *next = element->_next;
            memdelete(element);
            element = next;
        }
        _tree.reset();
    }

    Iterator begin() const { return Iterator(front()); }
    Iterator end() const { return Iterator(); }
};
