/*
 * Declares the handle for a shared map of Variant keys to Variant values. Each Dictionary holds
 * only the pointer _p to a private record, and the private helpers _ref and _unref are const
 * because _p is mutable, so a const handle can still be repointed. Iteration goes through
 * ConstIterator, which wraps an opaque element position; a null position is the end. Typing,
 * equality, hashing and duplication each come in plain and recursive forms, and the recursive
 * forms take an explicit recursion count.
 */
#pragma once

#include "core/io/resource_deep_duplicate_mode.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"

#include <cstdint>

class Array;
class DictionaryPrivate;
class StringName;
class Variant;
struct ContainerType;

// Handle to a shared, insertion-ordered map of values to values. Copies share
// the record; keys and values may be typed; the record may be made read-only.
class Dictionary {
    // The only state of a handle; it starts null. It is mutable so that the const helpers _ref and
    // _unref can change which record it points at.
    mutable DictionaryPrivate *_p = nullptr;

    void _ref(const Dictionary &p_from) const;
    void _unref() const;

public:
    // Walks the pairs in insertion order.
    class ConstIterator {
        friend class Dictionary;
        // Opaque position inside the record. Null is the past-the-end position that end() returns.
        const void *element = nullptr;

        // Private and explicit, so only Dictionary, through the friend declaration, can make an
        // iterator from a raw position.
        explicit ConstIterator(const void *p_element) : element(p_element) {}

    public:
        const KeyValue<Variant, Variant> &operator*() const;
        const KeyValue<Variant, Variant> *operator->() const;
        ConstIterator &operator++();
        // Equality compares positions only. Iterators over two different dictionaries are
        // therefore equal only when both hold the null end position.
        bool operator==(const ConstIterator &p_other) const { return element == p_other.element; }
        bool operator!=(const ConstIterator &p_other) const { return element != p_other.element; }
    };

    ConstIterator begin() const;
    // The end iterator carries no record pointer, so a loop from begin() stops when the iterator's
    // position compares equal to null.
    ConstIterator end() const { return ConstIterator(nullptr); }

    LocalVector<Variant> get_key_list() const;
    Variant get_value_at_index(int p_index) const;

    Variant &operator[](const Variant &p_key);
    const Variant &operator[](const Variant &p_key) const;

    const Variant *getptr(const Variant &p_key) const;
    Variant *getptr(const Variant &p_key);

    Variant get_valid(const Variant &p_key) const;
    Variant get(const Variant &p_key, const Variant &p_default) const;
    Variant get_or_add(const Variant &p_key, const Variant &p_default);
    bool set(const Variant &p_key, const Variant &p_value);

    int size() const;
    bool is_empty() const;
    void clear();
    void reserve(int p_new_capacity);

    bool has(const Variant &p_key) const;
    bool erase(const Variant &p_key);
    Variant find_key(const Variant &p_value) const;

    bool operator==(const Dictionary &p_dictionary) const;
    bool operator!=(const Dictionary &p_dictionary) const;
    bool recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const;

    uint32_t hash() const;
    uint32_t recursive_hash(int p_recursion_count) const;
    // Returns void, so assignments cannot be chained or used as expressions.
    void operator=(const Dictionary &p_dictionary);
    // Replaces every pair by those of p_dictionary, converted to this
    // dictionary's typing; all or nothing. Ignores the read-only state.
    void assign(const Dictionary &p_dictionary);

    Array keys() const;
    Array values() const;

    // Whole-container operations.
    void merge(const Dictionary &p_dictionary, bool p_overwrite = false);
    // A const counterpart of merge that returns its result as a Dictionary; the p_overwrite
    // default is the same as merge's.
    Dictionary merged(const Dictionary &p_dictionary, bool p_overwrite = false) const;
    bool has_all(const Array &p_keys) const;
    // The key stored after p_key (the first key for null), or null.
    const Variant *next(const Variant *p_key = nullptr) const;
    void sort();
    // duplicate_deep takes a sub-resource mode that defaults to RESOURCE_DEEP_DUPLICATE_ALL.
    // recursive_duplicate takes the deep flag, the mode and a recursion count together.
    Dictionary duplicate(bool p_deep = false) const;
    Dictionary duplicate_deep(ResourceDeepDuplicateMode p_deep_subresources_mode = RESOURCE_DEEP_DUPLICATE_ALL) const;
    Dictionary recursive_duplicate(bool p_deep, ResourceDeepDuplicateMode p_deep_subresources_mode,
                                   int p_recursion_count) const;

    // Typing is given per side, keys and values alike, as a built-in type number, a class name and
    // a script. The overload below takes the same per-side data as ContainerType values.
    void set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script,
                   uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);
    void set_typed(const ContainerType &p_key_type, const ContainerType &p_value_type);

    bool is_typed() const;
    bool is_typed_key() const;
    bool is_typed_value() const;
    bool is_same_typed(const Dictionary &p_other) const;
    bool is_same_typed_key(const Dictionary &p_other) const;
    bool is_same_typed_value(const Dictionary &p_other) const;

    ContainerType get_key_type() const;
    ContainerType get_value_type() const;
    // Single parts of the key and value typing. get_key_type and get_value_type return each side
    // whole.
    uint32_t get_typed_key_builtin() const;
    uint32_t get_typed_value_builtin() const;
    StringName get_typed_key_class_name() const;
    StringName get_typed_value_class_name() const;
    Variant get_typed_key_script() const;
    Variant get_typed_value_script() const;

    void make_read_only();
    bool is_read_only() const;

    // Identity of the shared record.
    uint64_t id() const;

    Dictionary();
    Dictionary(const Dictionary &p_from);
    ~Dictionary();
};
