/*
 * Keeps values in a doubly linked list of separately allocated elements, so an element's address
 * and value stay put through inserts, erases, moves, reversal and sorting. Every insertion goes
 * through _create, which makes the shared _Data header on first use and links the new element;
 * every removal goes through erase, which checks that the element belongs to this list's header,
 * unlinks and frees it, and frees the header once the count reaches zero. Iterators follow the
 * next and prev pointers, with null as the end. Each element records its header, so erase, the
 * insert methods and the move methods refuse elements of another list.
 */
#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"

#include <initializer_list>

// Doubly linked list whose elements keep their addresses. The header (first,
// last, size) is allocated with the first element and freed with the last.
template <typename T, typename A = DefaultAllocator>
class List {
    struct _Data;

public:
    // Node of the list: it carries its value and its links, and only List may change the links.
    class Element {
    private:
        friend class List<T, A>;

        T value;
        Element *next_ptr = nullptr;
        Element *prev_ptr = nullptr;
        // Header of the list that owns this element; compared against the list's _data so that
        // elements of another list are refused.
        _Data *data = nullptr;

    public:
        _FORCE_INLINE_ const Element *next() const { return next_ptr; }
        _FORCE_INLINE_ Element *next() { return next_ptr; }
        _FORCE_INLINE_ const Element *prev() const { return prev_ptr; }
        _FORCE_INLINE_ Element *prev() { return prev_ptr; }

        _FORCE_INLINE_ const T &operator*() const { return value; }
        _FORCE_INLINE_ const T *operator->() const { return &value; }
        _FORCE_INLINE_ T &operator*() { return value; }
        _FORCE_INLINE_ T *operator->() { return &value; }
        _FORCE_INLINE_ T &get() { return value; }
        _FORCE_INLINE_ const T &get() const { return value; }
        _FORCE_INLINE_ void set(const T &p_value) { value = p_value; }

        Element() = default;
    };

    // Steps through next and prev; a null element is the end, so incrementing past the last
    // element makes the iterator equal to end().
    template <bool IS_CONST>
    class IteratorBase {
        using ElementPtr = std::conditional_t<IS_CONST, const Element *, Element *>;
        using ValueRef = std::conditional_t<IS_CONST, const T &, T &>;
        using ValuePtr = std::conditional_t<IS_CONST, const T *, T *>;

        ElementPtr E = nullptr;

    public:
        _FORCE_INLINE_ ValueRef operator*() const { return E->get(); }
        _FORCE_INLINE_ ValuePtr operator->() const { return &E->get(); }
        _FORCE_INLINE_ IteratorBase &operator++() {
            E = E->next();
            return *this;
        }
        _FORCE_INLINE_ IteratorBase &operator--() {
            E = E->prev();
            return *this;
        }
        _FORCE_INLINE_ bool operator==(const IteratorBase &p_it) const { return E == p_it.E; }
        _FORCE_INLINE_ bool operator!=(const IteratorBase &p_it) const { return E != p_it.E; }

        IteratorBase() = default;
        explicit IteratorBase(ElementPtr p_E) : E(p_E) {}
    };

    using Iterator = IteratorBase<false>;
    using ConstIterator = IteratorBase<true>;

    _FORCE_INLINE_ Iterator begin() { return Iterator(front()); }
    _FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
    _FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(front()); }
    _FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

private:
    // Header reached both from the list and from each element; size_cache counts linked elements
    // and is kept by _create and erase, so size() needs no walk.
    struct _Data {
        Element *first = nullptr;
        Element *last = nullptr;
        int size_cache = 0;

        // Chains p_element between p_prev and p_next, either null at an end.
        void link(Element *p_element, Element *p_prev, Element *p_next) {
            // With p_prev A and a null p_next, B gets prev A and next null, A's next becomes B
            // and, with no next neighbour, last becomes B; a null end updates first or last
            // instead of a neighbour.
            p_element->prev_ptr = p_prev;
            p_element->next_ptr = p_next;
            (p_prev ? p_prev->next_ptr : first) = p_element;
            (p_next ? p_next->prev_ptr : last) = p_element;
        }

        // Takes the element out of the chain; its count and memory are the caller's.
        void unlink(Element *p_element) {
            (p_element->prev_ptr ? p_element->prev_ptr->next_ptr : first) = p_element->next_ptr;
            (p_element->next_ptr ? p_element->next_ptr->prev_ptr : last) = p_element->prev_ptr;
        }

        // Leaves freeing the header to List::erase, which checks the count afterwards; unlink
        // leaves the element's own pointers stale, which does not matter because it is freed right
        // after.
        bool erase(Element *p_I) {
            ERR_FAIL_NULL_V(p_I, false);
            ERR_FAIL_COND_V(p_I->data != this, false);
            unlink(p_I);
            memdelete_allocator<Element, A>(p_I);
            size_cache--;
            return true;
        }
    };

    // Null whenever the list is empty, so every accessor checks it before reading first, last or
    // the count.
    _Data *_data = nullptr;

    // A new element holding a copy of p_value, chained between p_prev and p_next.
    Element *_create(const T &p_value, Element *p_prev, Element *p_next) {
        // The header is made on first insertion, so an empty list allocates nothing.
        if (!_data) {
            _data = memnew_allocator(_Data, A);
        }
        Element *element = memnew_allocator(Element, A);
        element->value = p_value;
        // Recorded so later calls can tell this list's elements from another's.
        element->data = _data;
        _data->link(element, p_prev, p_next);
        _data->size_cache++;
        return element;
    }

public:
    _FORCE_INLINE_ const Element *front() const { return _data ? _data->first : nullptr; }
    _FORCE_INLINE_ Element *front() { return _data ? _data->first : nullptr; }
    _FORCE_INLINE_ const Element *back() const { return _data ? _data->last : nullptr; }
    _FORCE_INLINE_ Element *back() { return _data ? _data->last : nullptr; }

    Element *push_back(const T &p_value) { return _create(p_value, back(), nullptr); }
    Element *push_front(const T &p_value) { return _create(p_value, nullptr, front()); }

    // On an empty list back() is null, so erase returns false and nothing happens; pop_front
    // behaves the same.
    void pop_back() { erase(back()); }
    void pop_front() { erase(front()); }

    // A null p_element appends.
    Element *insert_after(Element *p_element, const T &p_value) {
        if (!p_element) {
            return push_back(p_value);
        }
        // An element of another list is refused and null is returned.
        ERR_FAIL_COND_V(p_element->data != _data, nullptr);
        return _create(p_value, p_element, p_element->next_ptr);
    }

    // A null p_element appends.
    Element *insert_before(Element *p_element, const T &p_value) {
        if (!p_element) {
            return push_back(p_value);
        }
        ERR_FAIL_COND_V(p_element->data != _data, nullptr);
        return _create(p_value, p_element->prev_ptr, p_element);
    }

    // The first element holding a value equal to p_val, or null.
    template <typename T_v>
    Element *find(const T_v &p_val) {
        // Linear scan from the front comparing with ==, so T_v only needs to compare with T.
        for (Element *it = front(); it; it = it->next()) {
            if (it->value == p_val) {
                return it;
            }
        }
        return nullptr;
    }

    template <typename T_v>
    const Element *find(const T_v &p_val) const {
        for (const Element *it = front(); it; it = it->next()) {
            if (it->value == p_val) {
                return it;
            }
        }
        return nullptr;
    }

    // Unlinks and frees the element, and the header with the last one; false
    // for null, for an empty list or for an element of another list (which is
    // reported).
    bool erase(Element *p_I) {
        if (!_data || !p_I) {
            return false;
        }
        // After _data->erase, a count of zero means the last element went, so the header is freed
        // and _data reset to null, which keeps is_empty and the accessors correct.
        const bool erased = _data->erase(p_I);
        if (_data->size_cache == 0) {
            memdelete_allocator<_Data, A>(_data);
            _data = nullptr;
        }
        return erased;
    }

    // Erases the first element equal to p_value.
    bool erase(const T &p_value) { return erase(find(p_value)); }

    _FORCE_INLINE_ bool is_empty() const { return !_data || !_data->size_cache; }
    _FORCE_INLINE_ int size() const { return _data ? _data->size_cache : 0; }

    void clear() {
        // Each erase frees one element and the last one also frees the header, so the list ends
        // with _data null.
        while (front()) {
            erase(front());
        }
    }

    void move_to_back(Element *p_I) {
        ERR_FAIL_COND(p_I->data != _data);
        if (!p_I->next_ptr) {
            return;
        }
        // Unlinking first makes _data->last the element that should precede it, so link appends it
        // after that one.
        _data->unlink(p_I);
        _data->link(p_I, _data->last, nullptr);
    }

    void move_to_front(Element *p_I) {
        ERR_FAIL_COND(p_I->data != _data);
        if (!p_I->prev_ptr) {
            return;
        }
        // Unlinking first makes _data->first the element that should follow it, so link puts it
        // ahead of that one.
        _data->unlink(p_I);
        _data->link(p_I, nullptr, _data->first);
    }

    void reverse() {
        if (!_data) {
            return;
        }
        // Swapping each element's next and prev, then first and last, reverses the order without
        // moving values: A<->B<->C becomes C<->B<->A with the same three elements.
        Element *it = _data->first;
        while (it) {
            Element *next = it->next_ptr;
            SWAP(it->next_ptr, it->prev_ptr);
            it = next;
        }
        SWAP(_data->first, _data->last);
    }

    template <typename C>
    void sort_custom() {
        const int s = size();
        if (s < 2) {
            return;
        }
        // Sorts an array of element pointers rather than values, so each element keeps its address
        // and only the links change.
        LocalVector<Element *> aux;
        aux.reserve(uint32_t(s));
        for (Element *E = front(); E; E = E->next_ptr) {
            aux.push_back(E);
        }
        aux.template sort_custom<AuxiliaryComparator<C>>();

        // Clearing both ends lets the first link set first as well as last; each later link
        // appends after the previous one. Sorted pointers [C, A, B] relink as C, then A after C,
        // then B after A, and the count is unchanged.
        _data->first = nullptr;
        _data->last = nullptr;
        for (Element *E : aux) {
            _data->link(E, _data->last, nullptr);
        }
    }

    void sort() { sort_custom<::Comparator<T>>(); }

    void operator=(const List &p_list) {
        // Self-assignment returns early, because clear() would otherwise empty the source before
        // it is copied.
        if (this == &p_list) {
            return;
        }
        clear();
        for (const Element *it = p_list.front(); it; it = it->next()) {
            push_back(it->value);
        }
    }

    List() = default;
    // Copies by pushing each value in order; the new list gets its own header and elements.
    List(const List &p_list) {
        for (const Element *it = p_list.front(); it; it = it->next()) {
            push_back(it->value);
        }
    }
    List(std::initializer_list<T> p_init) {
        for (const T &E : p_init) {
            push_back(E);
        }
    }

    ~List() {
        // clear frees every element and, with the last one, the header.
        clear();
        if (_data) {
            ERR_FAIL_COND(_data->size_cache);
            memdelete_allocator<_Data, A>(_data);
        }
    }

private:
    // Adapts a comparator of values to the element pointers sorted in sort_custom.
    template <typename C>
    struct AuxiliaryComparator {
        C compare;
        _FORCE_INLINE_ bool operator()(const Element *p_a, const Element *p_b) const {
            return compare(p_a->value, p_b->value);
        }
    };
};
