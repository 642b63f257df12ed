/*
 * Declares the path value type: a handle to one reference-counted record, null for the empty path,
 * so copying only increments the count. Each accessor falls back to an empty result when data is
 * null. The record caches the joined names and sub-names and a hash derived from both, which the
 * in-place editors must invalidate.
 */
#pragma once

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"

// A path of node names, optionally followed by sub-names (a property path): "/root/Main/Player:position:x".
// Copies share one record; the empty path holds none.
class NodePath {
    struct Data {
        SafeRefCount refcount;
        Vector<StringName> path;
        Vector<StringName> subpath;
        // These are filled lazily by get_concatenated_names() and get_concatenated_subnames() and
        // shared by every copy.
        StringName concatenated_path;
        StringName concatenated_subpath;
        bool absolute = false;
        // The hash is set by hash() on first use and cleared by _invalidate_names().
        mutable bool hash_cache_valid = false;
        mutable uint32_t hash_cache = 0;
    };

    Data *data = nullptr;

    void unref();
    void _update_hash_cache() const;
    void _invalidate_names();

public:
    bool is_empty() const { return data == nullptr; }
    bool is_absolute() const { return data && data->absolute; }

    int get_name_count() const { return data ? data->path.size() : 0; }
    StringName get_name(int p_idx) const;
    int get_subname_count() const { return data ? data->subpath.size() : 0; }
    StringName get_subname(int p_idx) const;
    Vector<StringName> get_names() const { return data ? data->path : Vector<StringName>(); }
    Vector<StringName> get_subnames() const { return data ? data->subpath : Vector<StringName>(); }
    StringName get_concatenated_names() const;
    StringName get_concatenated_subnames() const;

    operator String() const;

    // The default end reaches past any index, so slice(n) keeps everything from n on.
    NodePath slice(int p_begin, int p_end = INT32_MAX) const;
    NodePath rel_path_to(const NodePath &p_np) const;
    NodePath get_as_property_path() const;
    // In place: every copy sharing this path sees the change.
    void simplify();
    void prepend_period();
    NodePath simplified() const;

    // The empty path hashes to 0 and has no record in which to cache it.
    uint32_t hash() const {
        if (!data) {
            return 0;
        }
        if (!data->hash_cache_valid) {
            _update_hash_cache();
        }
        return data->hash_cache;
    }

    bool operator==(const NodePath &p_path) const;
    bool operator!=(const NodePath &p_path) const { return !(*this == p_path); }

    NodePath &operator=(const NodePath &p_path);
    NodePath(const Vector<StringName> &p_path, bool p_absolute);
    NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute);
    NodePath(const NodePath &p_path);
    NodePath(const String &p_path);
    NodePath() {}
    ~NodePath() { unref(); }
};
