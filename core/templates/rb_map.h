/*
 * Stores key-value pairs in a red-black tree ordered by the less-than functor C; two keys are
 * equal when neither is less than the other. RBMap searches with _find_place, allocates each
 * Element with memnew and hands it to RBTree to link, rebalance and unlink. The map owns every
 * Element, frees it on erase, clear and destruction, and walks its entries through RBTree's
 * in-order threading.
 */
#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/pair.h"
#include "core/templates/rb_tree.h"
#include "core/typedefs.h"

#include <utility>

// Ordered map: a red-black tree sorted by C (a less-than functor). Elements
// keep their address until erased; next() and prev() walk them in key order.
template <typename K, typename V, typename C = Comparator<K>>
class RBMap {
public:
    // Each Element is both a tree node and a map entry. The tree pointers and colour are private
    // to RBMap and RBTree, while callers only read the order links and reach the pair. Its address
    // stays valid until it is erased or the map is cleared.
    class Element {
        friend class RBMap;
        friend class RBTree<Element>;

        Element *_parent = nullptr;
        Element *_left = nullptr;
        Element *_right = nullptr;
        Element *_next = nullptr;
        Element *_prev = nullptr;
        bool _red = true;
        // The key is const inside KeyValue, so it cannot be changed in place and break the tree
        // order.
        KeyValue<K, V> _data;

    public:
        template <typename TVal>
        Element(const K &p_key, TVal &&p_value) : _data(p_key, std::forward<TVal>(p_value)) {}

        Element *next() const { return _next; }
        Element *prev() const { return _prev; }
        const K &key() const { return _data.key; }
        V &value() { return _data.value; }
        const V &value() const { return _data.value; }
        V &get() { return _data.value; }
        const V &get() const { return _data.value; }
        KeyValue<K, V> &key_value() { return _data; }
        const KeyValue<K, V> &key_value() const { return _data; }
    };

private:
    RBTree<Element> _tree;

    // The element with the key, or the leaf under which it would go.
    Element *_find_place(const K &p_key, Element *&r_parent, bool &r_as_left) const {
        // Besides finding a match, the descent records where a missing key would hang. r_parent is
        // the last node visited and r_as_left the direction taken from it, which is the place
        // RBTree::link expects; in an empty tree r_parent stays null. Example: with 20 to the
        // right of 10, searching 15 goes right at 10 and left at 20, giving r_parent 20 and
        // r_as_left true.
        C less;
        Element *node = _tree.root();
        r_parent = nullptr;
        r_as_left = false;
        while (node != nullptr) {
            if (less(p_key, node->_data.key)) {
                r_parent = node;
                r_as_left = true;
                node = node->_left;
            } else if (less(node->_data.key, p_key)) {
                r_parent = node;
                r_as_left = false;
                node = node->_right;
            } else {
                // Neither key is less than the other, so C counts them equal and this element is
                // the match.
                return node;
            }
        }
        return nullptr;
    }

    template <typename TVal>
    Element *_insert(const K &p_key, TVal &&p_value) {
        Element *parent;
        bool as_left;
        Element *existing = _find_place(p_key, parent, as_left);
        // A present key keeps its element, address and first stored key; only the value is
        // replaced. So insert(5, a) then insert(5, b) leaves one element holding b, and size()
        // stays 1.
        if (existing != nullptr) {
            existing->_data.value = std::forward<TVal>(p_value);
            return existing;
        }
        Element *element = memnew(Element(p_key, std::forward<TVal>(p_value)));
        _tree.link(element, parent, as_left);
        return element;
    }

    void _copy_from(const RBMap &p_other) {
        // Builds fresh elements, one search and link per key in ascending order, so nothing is
        // shared with p_other.
        for (const Element *element = p_other.front(); element != nullptr; element = element->next()) {
            _insert(element->key(), element->value());
        }
    }

public:
    template <bool IS_CONST>
    class IteratorBase {
        using ElementPtr = std::conditional_t<IS_CONST, const Element *, Element *>;
        using Data = std::conditional_t<IS_CONST, const KeyValue<K, V>, KeyValue<K, V>>;

        ElementPtr E = nullptr;

        template <bool>
        friend class IteratorBase;

    public:
        IteratorBase() = default;
        IteratorBase(ElementPtr p_element) : E(p_element) {}
        template <bool OTHER_CONST, std::enable_if_t<IS_CONST && !OTHER_CONST, int> = 0>
        IteratorBase(const IteratorBase<OTHER_CONST> &p_other) : E(p_other.E) {}

        // The end iterator holds null and must not be dereferenced. Through a mutable iterator
        // only the value can change, since KeyValue keeps its key const.
        Data &operator*() const { return E->key_value(); }
        Data *operator->() const { return &E->key_value(); }
        IteratorBase &operator++() {
            E = E->next();
            return *this;
        }
        IteratorBase &operator--() {
            E = E->prev();
            return *this;
        }

        bool operator==(const IteratorBase &p_other) const { return E == p_other.E; }
        bool operator!=(const IteratorBase &p_other) const { return E != p_other.E; }
        explicit operator bool() const { return E != nullptr; }
    };

    using Iterator = IteratorBase<false>;
    using ConstIterator = IteratorBase<true>;

    RBMap() = default;
    RBMap(const RBMap &p_other) { _copy_from(p_other); }
    // Takes over p_other's nodes by copying the tree's root, ends and count, then empties p_other
    // without freeing anything, so its destructor's clear() finds no nodes.
    RBMap(RBMap &&p_other) noexcept : _tree(p_other._tree) { p_other._tree.reset(); }

    RBMap &operator=(const RBMap &p_other) {
        if (this != &p_other) {
            clear();
            _copy_from(p_other);
        }
        return *this;
    }

    RBMap &operator=(RBMap &&p_other) noexcept {
        if (this != &p_other) {
            clear();
            _tree = p_other._tree;
            p_other._tree.reset();
        }
        return *this;
    }

    ~RBMap() { clear(); }

    int size() const { return int(_tree.size()); }
    bool is_empty() const { return _tree.size() == 0; }

    Element *front() const { return _tree.first(); }
    Element *back() const { return _tree.last(); }

    Element *find(const K &p_key) const {
        Element *parent;
        bool as_left;
        return _find_place(p_key, parent, as_left);
    }

    bool has(const K &p_key) const { return find(p_key) != nullptr; }

    V *getptr(const K &p_key) {
        Element *element = find(p_key);
        return element != nullptr ? &element->_data.value : nullptr;
    }

    const V *getptr(const K &p_key) const {
        const Element *element = find(p_key);
        return element != nullptr ? &element->_data.value : nullptr;
    }

    // The key must exist: a missing key is a programming error and stops the program.
    const V &get(const K &p_key) const {
        const Element *element = find(p_key);
        CRASH_COND(!element);
        return element->_data.value;
    }

    V &get(const K &p_key) {
        Element *element = find(p_key);
        CRASH_COND(!element);
        return element->_data.value;
    }

    // Unlike the non-const operator[], this form cannot insert, so a missing key stops the program
    // as get() does.
    const V &operator[](const K &p_key) const {
        const Element *element = find(p_key);
        CRASH_COND(!element);
        return element->_data.value;
    }

    // Inserts a default value when the key is absent.
    V &operator[](const K &p_key) {
        Element *parent;
        bool as_left;
        Element *element = _find_place(p_key, parent, as_left);
        if (element == nullptr) {
            element = memnew(Element(p_key, V()));
            _tree.link(element, parent, as_left);
        }
        return element->_data.value;
    }

    // Adds the pair, or overwrites the value of a present key.
    Element *insert(const K &p_key, const V &p_value) { return _insert(p_key, p_value); }
    Element *insert(const K &p_key, V &&p_value) { return _insert(p_key, std::move(p_value)); }

    // p_element must belong to this map, since unlinking changes this tree's root, ends and count;
    // a null pointer is reported and ignored.
    void erase(Element *p_element) {
        ERR_FAIL_NULL(p_element);
        _tree.unlink(p_element);
        memdelete(p_element);
    }

    bool erase(const K &p_key) {
        Element *element = find(p_key);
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
            // Reads the successor before freeing the element, whose links are gone afterwards.
            // Elements are freed without unlinking, so no rebalancing happens, and reset() then
            // forgets the freed nodes.
            Element *next = element->_next;
            memdelete(element);
            element = next;
        }
        _tree.reset();
    }

    // Starts at the smallest key; end() is the null element that ++ reaches after the largest key.
    Iterator begin() { return Iterator(front()); }
    Iterator end() { return Iterator(); }
    ConstIterator begin() const { return ConstIterator(front()); }
    ConstIterator end() const { return ConstIterator(); }
};
