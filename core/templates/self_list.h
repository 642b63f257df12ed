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

    public:
        // Links the element at the front.
        void add(SelfList<T> *p_elem) {
            ERR_FAIL_COND(p_elem->_root);
            p_elem->_root = this;
            p_elem->_next = _first;
            p_elem->_prev = nullptr;
            if (_first) {
                _first->_prev = p_elem;
            } else {
                _last = p_elem;
            }
            _first = p_elem;
        }

        // Links the element at the end.
        void add_last(SelfList<T> *p_elem) {
            ERR_FAIL_COND(p_elem->_root);
            if (!_last) {
                add(p_elem);
                return;
            }
            p_elem->_root = this;
            p_elem->_next = nullptr;
            p_elem->_prev = _last;
            _last->_next = p_elem;
            _last = p_elem;
        }

        void remove(SelfList<T> *p_elem) {
            ERR_FAIL_COND(p_elem->_root != this);
            if (p_elem->_next) {
                p_elem->_next->_prev = p_elem->_prev;
            }
            if (p_elem->_prev) {
                p_elem->_prev->_next = p_elem->_next;
            }
            if (_first == p_elem) {
                _first = p_elem->_next;
            }
            if (_last == p_elem) {
                _last = p_elem->_prev;
            }
            p_elem->_next = nullptr;
            p_elem->_prev = nullptr;
            p_elem->_root = nullptr;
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
