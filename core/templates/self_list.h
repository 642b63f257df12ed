#pragma once

#include "core/error/error_macros.h"
#include "core/typedefs.h"

// Intrusive doubly linked list: the link lives inside the listed record, so
// linking and unlinking allocate nothing. A link unlinks itself when destroyed.
template <typename T>
class SelfList {
public:
    class List {
        SelfList<T> *_first = nullptr;
        SelfList<T> *_last = nullptr;

        // Puts an unlinked element between two neighbours (null at either end of the list).
        void _link(SelfList<T> *p_elem, SelfList<T> *p_before, SelfList<T> *p_after) {
            p_elem->_root = this;
            p_elem->_prev = p_before;
            p_elem->_next = p_after;
            (p_before ? p_before->_next : _first) = p_elem;
            (p_after ? p_after->_prev : _last) = p_elem;
        }

    public:
        // Links the element at the front.
        void add(SelfList<T> *p_elem) {
            ERR_FAIL_COND(p_elem->_root);
            _link(p_elem, nullptr, _first);
        }

        // Links the element at the end.
        void add_last(SelfList<T> *p_elem) {
            ERR_FAIL_COND(p_elem->_root);
            _link(p_elem, _last, nullptr);
        }

        void remove(SelfList<T> *p_elem) {
            ERR_FAIL_COND(p_elem->_root != this);
            SelfList<T> *before = p_elem->_prev;
            SelfList<T> *after = p_elem->_next;
            (before ? before->_next : _first) = after;
            (after ? after->_prev : _last) = before;
            p_elem->_root = nullptr;
            p_elem->_prev = nullptr;
            p_elem->_next = nullptr;
        }

        void clear() {
            while (_first) {
                remove(_first);
            }
        }

        _FORCE_INLINE_ SelfList<T> *first() { return _first; }
        _FORCE_INLINE_ const SelfList<T> *first() const { return _first; }
        _FORCE_INLINE_ bool is_empty() const { return _first == nullptr; }

        List() = default;
        List(const List &) = delete;
        List &operator=(const List &) = delete;

        // Unlinks what is left, so that no element points at a dead list.
        ~List() { clear(); }
    };

private:
    List *_root = nullptr;
    T *_self;
    SelfList<T> *_next = nullptr;
    SelfList<T> *_prev = nullptr;

public:
    _FORCE_INLINE_ bool in_list() const { return _root; }
    _FORCE_INLINE_ void remove_from_list() {
        if (_root) {
            _root->remove(this);
        }
    }
    _FORCE_INLINE_ SelfList<T> *next() { return _next; }
    _FORCE_INLINE_ SelfList<T> *prev() { return _prev; }
    _FORCE_INLINE_ const SelfList<T> *next() const { return _next; }
    _FORCE_INLINE_ const SelfList<T> *prev() const { return _prev; }
    _FORCE_INLINE_ T *self() const { return _self; }

    _FORCE_INLINE_ explicit SelfList(T *p_self) : _self(p_self) {}

    SelfList(const SelfList &) = delete;
    SelfList &operator=(const SelfList &) = delete;

    _FORCE_INLINE_ ~SelfList() {
        if (_root) {
            _root->remove(this);
        }
    }
};
