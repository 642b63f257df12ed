/*
 * Declares the handle type for the engine's shared value list. Each Array holds a single pointer
 * to a private record, and copying, assignment and destruction adjust references on that record
 * through _ref and _unref. Element access comes in two forms: a writable one, yielding Iterator
 * and mutable references, and a const one, yielding raw pointers and const references. Typing and
 * read-only state are reached through the same record, so every handle sharing it answers the
 * same. The header only forward-declares ArrayPrivate, Variant, Callable and the type helpers, so
 * none of their definitions are needed here.
 */
#pragma once

#include "core/error/error_list.h"
#include "core/io/resource_deep_duplicate_mode.h"
#include "core/templates/span.h"

#include <cstdint>
#include <initializer_list>

class ArrayPrivate;
class Callable;
class StringName;
class Variant;
struct ContainerType;

// Handle to a shared, reference-counted list of values. Copies share the
// record; the record may be typed and may be made read-only for good.
class Array {
    // Mutable so that const members such as _ref and _unref can repoint or release the record;
    // every handle sharing a record holds the same pointer here.
    mutable ArrayPrivate *_p = nullptr;

    void _ref(const Array &p_from) const;
    void _unref() const;

public:
    // Writable iteration: on a read-only record each element is answered
    // through the record's scratch value.
    struct Iterator {
        Variant &operator*() const;
        Variant *operator->() const { return &operator*(); }
        Iterator &operator++();
        // Equality looks only at element_ptr, so two iterators at the same slot compare equal
        // whatever read_only value each carries.
        bool operator==(const Iterator &p_other) const { return element_ptr == p_other.element_ptr; }
        bool operator!=(const Iterator &p_other) const { return element_ptr != p_other.element_ptr; }

        Iterator(Variant *p_element_ptr, Variant *p_read_only) : element_ptr(p_element_ptr), read_only(p_read_only) {}

    private:
        Variant *element_ptr = nullptr;
        Variant *read_only = nullptr;
    };

    Iterator begin();
    Iterator end();
    // Const iteration hands out raw element pointers, so range-for over a const Array goes through
    // no Iterator and no scratch value.
    const Variant *begin() const;
    const Variant *end() const;

    Variant &operator[](int p_idx);
    const Variant &operator[](int p_idx) const;

    void set(int p_idx, const Variant &p_value);
    const Variant &get(int p_idx) const;

    int size() const;
    bool is_empty() const;
    void clear();
    Span<Variant> span() const;

    bool operator==(const Array &p_array) const;
    bool operator!=(const Array &p_array) const;
    // recursive_equal and recursive_hash take a recursion count that callers thread through nested
    // containers; operator== and hash take none.
    bool recursive_equal(const Array &p_array, int p_recursion_count) const;
    bool operator<(const Array &p_array) const;
    bool operator<=(const Array &p_array) const;
    bool operator>(const Array &p_array) const;
    bool operator>=(const Array &p_array) const;

    uint32_t hash() const;
    uint32_t recursive_hash(int p_recursion_count) const;

    void push_back(const Variant &p_value);
    void push_front(const Variant &p_value);
    void append_array(const Array &p_array);
    Error insert(int p_pos, const Variant &p_value);
    Error resize(int p_new_size);
    Error reserve(int p_new_size);
    void fill(const Variant &p_value);
    void erase(const Variant &p_value);
    void remove_at(int p_pos);
    Variant pop_back();
    Variant pop_front();
    Variant pop_at(int p_pos);
    Variant front() const;
    Variant back() const;
    // Draws from the engine's global generator.
    Variant pick_random() const;
    void assign(const Array &p_array);

    // Membership by value, with the String/StringName pairing of dictionary
    // keys.
    int find(const Variant &p_value, int p_from = 0) const;
    // rfind and rfind_custom default their start to -1, while find and find_custom default to 0.
    int rfind(const Variant &p_value, int p_from = -1) const;
    int find_custom(const Callable &p_callable, int p_from = 0) const;
    int rfind_custom(const Callable &p_callable, int p_from = -1) const;
    int count(const Variant &p_value) const;
    bool has(const Variant &p_value) const;

    // Ordering; the array is assumed sorted by the same order for bsearch.
    void sort();
    void sort_custom(const Callable &p_callable);
    int bsearch(const Variant &p_value, bool p_before = true) const;
    int bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before = true) const;
    void reverse();
    void shuffle();

    Variant min() const;
    Variant max() const;

    // Functional operations; a failing call reports and stops.
    Array filter(const Callable &p_callable) const;
    Array map(const Callable &p_callable) const;
    Variant reduce(const Callable &p_callable, const Variant &p_accum) const;
    bool any(const Callable &p_callable) const;
    bool all(const Callable &p_callable) const;

    // The default end of INT32_MAX is larger than any int size, so leaving it out places the end
    // past the last element.
    Array slice(int p_begin, int p_end = INT32_MAX, int p_step = 1, bool p_deep = false) const;
    Array duplicate(bool p_deep = false) const;
    Array duplicate_deep(ResourceDeepDuplicateMode p_deep_subresources_mode = RESOURCE_DEEP_DUPLICATE_ALL) const;
    Array recursive_duplicate(bool p_deep, ResourceDeepDuplicateMode p_deep_subresources_mode,
                              int p_recursion_count) const;

    // Returns void, so assignments can't be chained as a = b = c.
    void operator=(const Array &p_array);

    void set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
    void set_typed(const ContainerType &p_element_type);
    bool is_typed() const;
    bool is_same_typed(const Array &p_other) const;
    ContainerType get_element_type() const;
    uint32_t get_typed_builtin() const;
    StringName get_typed_class_name() const;
    Variant get_typed_script() const;

    void make_read_only();
    bool is_read_only() const;
    static Array create_read_only();

    // Identity of the shared record.
    uint64_t id() const;
    // Compares the identity of the shared record through id(), not element values.
    bool is_same_instance(const Array &p_other) const { return id() == p_other.id(); }

    Array();
    Array(const Array &p_from);
    Array(std::initializer_list<Variant> p_init);
    // Builds a handle from p_from with an element type given in the same three parts that the
    // first set_typed overload accepts.
    Array(const Array &p_from, uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
    ~Array();
};
