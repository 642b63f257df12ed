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
    class Element {
    private:
        friend class List<T, A>;

        T value;
        Element *next_ptr = nullptr;
        Element *prev_ptr = nullptr;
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
    struct _Data {
        Element *first = nullptr;
        Element *last = nullptr;
        int size_cache = 0;

        bool erase(Element *p_I) {
            ERR_FAIL_NULL_V(p_I, false);
            ERR_FAIL_COND_V(p_I->data != this, false);

            if (first == p_I) {
                first = p_I->next_ptr;
            }
            if (last == p_I) {
                last = p_I->prev_ptr;
            }
            if (p_I->prev_ptr) {
                p_I->prev_ptr->next_ptr = p_I->next_ptr;
            }
            if (p_I->next_ptr) {
                p_I->next_ptr->prev_ptr = p_I->prev_ptr;
            }
            memdelete_allocator<Element, A>(p_I);
            size_cache--;
            return true;
        }
    };

    _Data *_data = nullptr;

    void _ensure_data() {
        if (!_data) {
            _data = memnew_allocator(_Data, A);
        }
    }

    // Frees the header once the last element is gone.
    void _release_data_if_empty() {
        if (_data && _data->size_cache == 0) {
            memdelete_allocator<_Data, A>(_data);
            _data = nullptr;
        }
    }

public:
    _FORCE_INLINE_ const Element *front() const { return _data ? _data->first : nullptr; }
    _FORCE_INLINE_ Element *front() { return _data ? _data->first : nullptr; }
    _FORCE_INLINE_ const Element *back() const { return _data ? _data->last : nullptr; }
    _FORCE_INLINE_ Element *back() { return _data ? _data->last : nullptr; }

    Element *push_back(const T &p_value) {
        _ensure_data();
        Element *n = memnew_allocator(Element, A);
        n->value = p_value;
        n->prev_ptr = _data->last;
        n->next_ptr = nullptr;
        n->data = _data;
        if (_data->last) {
            _data->last->next_ptr = n;
        }
        _data->last = n;
        if (!_data->first) {
            _data->first = n;
        }
        _data->size_cache++;
        return n;
    }

    void pop_back() {
        if (_data && _data->last) {
            erase(_data->last);
        }
    }

    Element *push_front(const T &p_value) {
        _ensure_data();
        Element *n = memnew_allocator(Element, A);
        n->value = p_value;
        n->prev_ptr = nullptr;
        n->next_ptr = _data->first;
        n->data = _data;
        if (_data->first) {
            _data->first->prev_ptr = n;
        }
        _data->first = n;
        if (!_data->last) {
            _data->last = n;
        }
        _data->size_cache++;
        return n;
    }

    void pop_front() {
        if (_data && _data->first) {
            erase(_data->first);
        }
    }

    Element *insert_after(Element *p_element, const T &p_value) {
        if (!p_element) {
            return push_back(p_value);
        }
        ERR_FAIL_COND_V(p_element->data != _data, nullptr);
        Element *n = memnew_allocator(Element, A);
        n->value = p_value;
        n->prev_ptr = p_element;
        n->next_ptr = p_element->next_ptr;
        n->data = _data;
        if (p_element->next_ptr) {
            p_element->next_ptr->prev_ptr = n;
        } else {
            _data->last = n;
        }
        p_element->next_ptr = n;
        _data->size_cache++;
        return n;
    }

    Element *insert_before(Element *p_element, const T &p_value) {
        if (!p_element) {
            return push_back(p_value);
        }
        ERR_FAIL_COND_V(p_element->data != _data, nullptr);
        Element *n = memnew_allocator(Element, A);
        n->value = p_value;
        n->prev_ptr = p_element->prev_ptr;
        n->next_ptr = p_element;
        n->data = _data;
        if (p_element->prev_ptr) {
            p_element->prev_ptr->next_ptr = n;
        } else {
            _data->first = n;
        }
        p_element->prev_ptr = n;
        _data->size_cache++;
        return n;
    }

    // The first element holding a value equal to p_val, or null.
    template <typename T_v>
    Element *find(const T_v &p_val) {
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

    // Unlinks and frees the element; false for null, for an empty list or for
    // an element of another list (which is reported).
    bool erase(Element *p_I) {
        if (_data && p_I) {
            const bool ret = _data->erase(p_I);
            _release_data_if_empty();
            return ret;
        }
        return false;
    }

    // Erases the first element equal to p_value.
    bool erase(const T &p_value) {
        Element *I = find(p_value);
        return erase(I);
    }

    _FORCE_INLINE_ bool is_empty() const { return !_data || !_data->size_cache; }
    _FORCE_INLINE_ int size() const { return _data ? _data->size_cache : 0; }

    void clear() {
        while (front()) {
            erase(front());
        }
    }

    void move_to_back(Element *p_I) {
        ERR_FAIL_COND(p_I->data != _data);
        if (!p_I->next_ptr) {
            return;
        }
        _unlink(p_I);
        p_I->prev_ptr = _data->last;
        p_I->next_ptr = nullptr;
        _data->last->next_ptr = p_I;
        _data->last = p_I;
    }

    void move_to_front(Element *p_I) {
        ERR_FAIL_COND(p_I->data != _data);
        if (!p_I->prev_ptr) {
            return;
        }
        _unlink(p_I);
        p_I->next_ptr = _data->first;
        p_I->prev_ptr = nullptr;
        _data->first->prev_ptr = p_I;
        _data->first = p_I;
    }

    void reverse() {
        if (!_data) {
            return;
        }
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
        LocalVector<Element *> aux;
        aux.reserve(uint32_t(s));
        for (Element *E = front(); E; E = E->next_ptr) {
            aux.push_back(E);
        }
        aux.template sort_custom<AuxiliaryComparator<C>>();

        for (int i = 0; i < s; i++) {
            aux[uint32_t(i)]->prev_ptr = i > 0 ? aux[uint32_t(i - 1)] : nullptr;
            aux[uint32_t(i)]->next_ptr = i < s - 1 ? aux[uint32_t(i + 1)] : nullptr;
        }
        _data->first = aux[0];
        _data->last = aux[uint32_t(s - 1)];
    }

    void sort() { sort_custom<::Comparator<T>>(); }

    void operator=(const List &p_list) {
        if (this == &p_list) {
            return;
        }
        clear();
        for (const Element *it = p_list.front(); it; it = it->next()) {
            push_back(it->value);
        }
    }

    List() = default;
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
        clear();
        if (_data) {
            ERR_FAIL_COND(_data->size_cache);
            memdelete_allocator<_Data, A>(_data);
        }
    }

private:
    template <typename C>
    struct AuxiliaryComparator {
        C compare;
        _FORCE_INLINE_ bool operator()(const Element *p_a, const Element *p_b) const {
            return compare(p_a->value, p_b->value);
        }
    };

    // Takes the element out of the chain, keeping it in the list's size.
    void _unlink(Element *p_I) {
        if (_data->first == p_I) {
            _data->first = p_I->next_ptr;
        }
        if (_data->last == p_I) {
            _data->last = p_I->prev_ptr;
        }
        if (p_I->prev_ptr) {
            p_I->prev_ptr->next_ptr = p_I->next_ptr;
        }
        if (p_I->next_ptr) {
            p_I->next_ptr->prev_ptr = p_I->prev_ptr;
        }
    }
};
