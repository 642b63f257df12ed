/*
 * Parses path text into a shared, reference-counted record of names and sub-names, and derives new
 * paths from it by slicing, relativizing and simplifying. The constructors leave data null for the
 * empty path, so each method checks for null before touching the record. The joined forms of names
 * and sub-names are cached in the record on first use. They feed both the String conversion and
 * the hash, and operator== uses the hash as a quick reject. simplify() and prepend_period() edit
 * the shared record and must clear those caches.
 */
#include "core/string/node_path.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/vformat.h"

namespace {

// A name or subname taken from the text as it is: a path may hold any code units, valid Unicode or not.
StringName node_path_piece(const char32_t *p_text, int p_from, int p_to) {
    const int count = p_to - p_from;
    String piece;
    // One extra code unit holds the terminator written below; if the resize fails, an empty name
    // is returned.
    ERR_FAIL_COND_V(piece.resize(count + 1) != OK, StringName());
    char32_t *dst = piece.ptrw();
    std::memcpy(dst, p_text + p_from, size_t(count) * sizeof(char32_t));
    dst[count] = 0;
    return StringName(piece);
}

StringName node_path_join(const Vector<StringName> &p_names, char32_t p_separator) {
    const int count = p_names.size();
    if (count == 0) {
        return StringName();
    }
    // The first name goes in without a separator, so ["a", "b"] joined with '/' gives "a/b".
    String joined = p_names[0];
    for (int i = 1; i < count; i++) {
        joined += p_separator;
        joined += String(p_names[i]);
    }
    return StringName(joined);
}

// Appends every maximal run of characters other than p_separator in [p_from, p_to) as a name.
void node_path_split_names(const char32_t *p_text, int p_from, int p_to, Vector<StringName> &r_names) {
    int start = p_from;
    // Running i up to p_to inclusive flushes the last run; empty runs are skipped, so "a//b/"
    // yields a and b.
    for (int i = p_from; i <= p_to; i++) {
        if (i == p_to || p_text[i] == '/') {
            if (i > start) {
                r_names.push_back(node_path_piece(p_text, start, i));
            }
            start = i + 1;
        }
    }
}

} // namespace

// Drops this handle's reference, frees the record when it was the last one, and leaves the path
// empty either way.
void NodePath::unref() {
    if (data && data->refcount.unref()) {
        memdelete(data);
    }
    data = nullptr;
}

NodePath::NodePath(const NodePath &p_path) {
    // The record is shared only if ref() succeeds; otherwise the copy stays empty.
    if (p_path.data && p_path.data->refcount.ref()) {
        data = p_path.data;
    }
}

NodePath &NodePath::operator=(const NodePath &p_path) {
    // Without this check, assigning a path to itself would release its record before taking the
    // new reference.
    if (this == &p_path) {
        return *this;
    }
    unref();
    if (p_path.data && p_path.data->refcount.ref()) {
        data = p_path.data;
    }
    return *this;
}

NodePath::NodePath(const Vector<StringName> &p_path, bool p_absolute) {
    // A relative path with no names stays empty, while an absolute one still gets a record, so it
    // prints as "/".
    if (p_path.size() == 0 && !p_absolute) {
        return;
    }
    data = memnew(Data);
    data->refcount.init();
    data->absolute = p_absolute;
    data->path = p_path;
}

NodePath::NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute) {
    if (p_path.size() == 0 && p_subpath.size() == 0 && !p_absolute) {
        return;
    }
    data = memnew(Data);
    data->refcount.init();
    data->absolute = p_absolute;
    data->path = p_path;
    data->subpath = p_subpath;
}

NodePath::NodePath(const String &p_path) {
    const int len = p_path.length();
    if (len == 0) {
        return;
    }
    const char32_t *text = p_path.get_data();
    // A leading '/' marks an absolute path and is skipped when the names are split below.
    const bool absolute = text[0] == '/';

    // Names come before the first colon; sub-names follow it, one per colon.
    int names_end = 0;
    while (names_end < len && text[names_end] != ':') {
        names_end++;
    }
    Vector<StringName> subpath;
    // With no colon, names_end is len and start is len + 1, so neither the loop nor the tail check
    // below adds a sub-name.
    int start = names_end + 1;
    for (int i = start; i < len; i++) {
        if (text[i] != ':') {
            continue;
        }
        // For input such as "a::b", this reports an error and returns, leaving the path empty.
        if (i == start) {
            // Only a trailing colon may leave an empty piece.
            ERR_FAIL_MSG(vformat("Invalid NodePath '%s'.", p_path));
        }
        subpath.push_back(node_path_piece(text, start, i));
        start = i + 1;
    }
    // This takes the piece after the last colon; "a:b:" ends with start equal to len, so only b is
    // kept.
    if (start < len) {
        subpath.push_back(node_path_piece(text, start, len));
    }

    Vector<StringName> path;
    // For "/root/Main/Player:position:x" this gives root, Main and Player, with position and x
    // already in subpath.
    node_path_split_names(text, absolute ? 1 : 0, names_end, path);

    if (path.size() == 0 && subpath.size() == 0 && !absolute) {
        return;
    }
    data = memnew(Data);
    data->refcount.init();
    data->absolute = absolute;
    data->path = path;
    data->subpath = subpath;
}

StringName NodePath::get_name(int p_idx) const {
    ERR_FAIL_NULL_V(data, StringName());
    ERR_FAIL_INDEX_V(p_idx, data->path.size(), StringName());
    return data->path[p_idx];
}

StringName NodePath::get_subname(int p_idx) const {
    ERR_FAIL_NULL_V(data, StringName());
    ERR_FAIL_INDEX_V(p_idx, data->subpath.size(), StringName());
    return data->subpath[p_idx];
}

StringName NodePath::get_concatenated_names() const {
    ERR_FAIL_NULL_V(data, StringName());
    // The joined text is stored in the shared record on first use; an empty list joins to an empty
    // name, which leaves the cache empty, so it is rebuilt on each call.
    if (data->concatenated_path.is_empty()) {
        data->concatenated_path = node_path_join(data->path, '/');
    }
    return data->concatenated_path;
}

StringName NodePath::get_concatenated_subnames() const {
    ERR_FAIL_NULL_V(data, StringName());
    if (data->concatenated_subpath.is_empty()) {
        data->concatenated_subpath = node_path_join(data->subpath, ':');
    }
    return data->concatenated_subpath;
}

NodePath::operator String() const {
    if (!data) {
        return String();
    }
    // Rebuilds the text the String constructor reads: names [a, b] with sub-names [c] in an
    // absolute path give "/a/b:c", and a path with only sub-names prints as ":c".
    String text = data->absolute ? String("/") : String();
    text += String(get_concatenated_names());
    const String subnames = get_concatenated_subnames();
    if (!subnames.is_empty()) {
        text += ":";
        text += subnames;
    }
    return text;
}

void NodePath::_update_hash_cache() const {
    const uint32_t names_hash = get_concatenated_names().hash();
    const uint32_t subnames_hash = get_concatenated_subnames().hash();
    // Both 32-bit text hashes are packed into one 64-bit key and mixed; the relative case is
    // complemented so that "/a" and "a" hash differently.
    const uint32_t h = hash_wang_64_to_32((uint64_t(names_hash) << 32) | subnames_hash);
    data->hash_cache = data->absolute ? h : h ^ 0xffffffffu;
    data->hash_cache_valid = true;
}

bool NodePath::operator==(const NodePath &p_path) const {
    // Copies sharing one record, and two empty paths, are equal without further work.
    if (data == p_path.data) {
        return true;
    }
    if (!data || !p_path.data) {
        return false;
    }
    // Cached hashes reject unequal paths early, but only when both are already computed; this
    // method never computes them.
    if (data->hash_cache_valid && p_path.data->hash_cache_valid && data->hash_cache != p_path.data->hash_cache) {
        return false;
    }
    // Names compare by entry, so the lists compare element by element without touching the texts.
    return data->absolute == p_path.data->absolute && data->path == p_path.data->path &&
           data->subpath == p_path.data->subpath;
}

NodePath NodePath::slice(int p_begin, int p_end) const {
    const int names = get_name_count();
    const int total = names + get_subname_count();
    // Indices run over the names and then the sub-names, negatives count from the end, and both
    // are clamped into [0, total]. For "/a/b:c" (total 3), slice(0, 2) gives "/a/b", while
    // slice(1, 2) gives the relative "b", because only a slice starting at 0 keeps the leading
    // '/'.
    const auto bound = [total](int p_index) {
        const int clamped = CLAMP(p_index, -total, total);
        return clamped < 0 ? clamped + total : clamped;
    };
    const int begin = bound(p_begin);
    const int end = bound(p_end);
    const Vector<StringName> path = get_names().slice(begin, end);
    const Vector<StringName> subpath = get_subnames().slice(MAX(begin - names, 0), MAX(end - names, 0));
    return NodePath(path, subpath, begin == 0 && is_absolute());
}

NodePath NodePath::rel_path_to(const NodePath &p_np) const {
    ERR_FAIL_COND_V(!is_absolute(), NodePath());
    ERR_FAIL_COND_V(!p_np.is_absolute(), NodePath());
    const Vector<StringName> from = get_names();
    const Vector<StringName> to = p_np.get_names();
    int common = 0;
    // This counts the leading names both paths share; from /root/A/B to /root/C the count is 1,
    // giving "../../C".
    while (common < from.size() && common < to.size() && from[common] == to[common]) {
        common++;
    }
    Vector<StringName> relative;
    const StringName up("..");
    for (int i = common; i < from.size(); i++) {
        relative.push_back(up);
    }
    for (int i = common; i < to.size(); i++) {
        relative.push_back(to[i]);
    }
    // Identical name lists give ".", so the result is not the empty path.
    if (relative.is_empty()) {
        relative.push_back(StringName("."));
    }
    return NodePath(relative, p_np.get_subnames(), false);
}

NodePath NodePath::get_as_property_path() const {
    if (!data || data->path.is_empty()) {
        return *this;
    }
    // The names joined by '/' become the first sub-name, and the result has no names and no
    // leading '/': "a/b:c" becomes ":a/b:c".
    Vector<StringName> subpath = data->subpath;
    subpath.insert(0, get_concatenated_names());
    return NodePath(Vector<StringName>(), subpath, false);
}

// Only the names change in the callers, so the joined sub-names stay cached; the hash covers both
// and must be recomputed.
void NodePath::_invalidate_names() {
    data->concatenated_path = StringName();
    data->hash_cache_valid = false;
}

void NodePath::simplify() {
    if (!data) {
        return;
    }
    Vector<StringName> &names = data->path;
    // The loop stops as soon as one name is left, so a lone "." or ".." survives. For
    // "a/./b/../c", the "." is dropped, then ".." cancels b, leaving "a/c".
    for (int i = 0; i < names.size() && names.size() != 1; i++) {
        const String name = names[i];
        if (name == ".") {
            names.remove_at(i);
            i--;
        } else if (name == ".." && i > 0) {
            const String previous = names[i - 1];
            // A ".." after another ".." cannot cancel it, so leading ".." entries stay.
            if (previous == "." || previous == "..") {
                continue;
            }
            names.remove_at(i - 1);
            names.remove_at(i - 1);
            i -= 2;
            // When everything cancels, as in "a/..", the path becomes "." rather than empty.
            if (names.is_empty()) {
                names.push_back(StringName("."));
                break;
            }
        }
    }
    _invalidate_names();
}

NodePath NodePath::simplified() const {
    if (!data) {
        return NodePath();
    }
    // This builds a separate record, so paths sharing this one are left unchanged.
    NodePath copy(data->path, data->subpath, data->absolute);
    copy.simplify();
    return copy;
}

void NodePath::prepend_period() {
    // Paths with no names, or that already start with ".", are left as they are.
    if (!data || data->path.is_empty() || String(data->path[0]) == ".") {
        return;
    }
    data->path.insert(0, StringName("."));
    _invalidate_names();
}
