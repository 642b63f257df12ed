/*
 * Registers the methods that all ten packed array types share, as one set of template bodies over
 * Vector<T> that each type instantiates. Indexed get and set check bounds and report errors under
 * the per-type names that PackedNames supplies. The edit, search and sort helpers wrap Vector's
 * own members and add range checks. Sort and bsearch both use PackedLess, so an array sorted here
 * is in the order bsearch expects. register_packed_array_methods is the one entry point: it binds
 * get and set for every type, then each type's common set, and adds the byte array's own methods
 * right after that array's common set.
 */
#include "core/variant/variant_call_packed.h"
#include "core/error/error_macros.h"
#include "core/templates/sort_array.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_call_binding.h"

#include <cstring>
#include <type_traits>

// The methods every packed array shares: one set of bodies over Vector<T>,
// instantiated for the ten element types. Elements compare by the type's own
// equality (IEEE for floats: NaN is never found, -0.0 equals 0.0) and order.

namespace {

// One row per packed array: element type and the names its reports carry.
#define ZY_PACKED_ARRAY_LIST(ROW)                                                                                      \
    ROW(uint8_t, PackedByteArray)                                                                                      \
    ROW(int32_t, PackedInt32Array)                                                                                     \
    ROW(int64_t, PackedInt64Array)                                                                                     \
    ROW(float, PackedFloat32Array)                                                                                     \
    ROW(double, PackedFloat64Array)                                                                                    \
    ROW(String, PackedStringArray)                                                                                     \
    ROW(Vector2, PackedVector2Array)                                                                                   \
    ROW(Vector3, PackedVector3Array)                                                                                   \
    ROW(Color, PackedColorArray)                                                                                       \
    ROW(Vector4, PackedVector4Array)

// Only declared, so instantiating packed_get or packed_set for an element type with no row in the
// list fails to compile.
template <typename T>
struct PackedNames;

// Each row specialises PackedNames by joining string literals; the Vector2 row, for example,
// yields "func_PackedVector2Array_get".
#define ZY_PACKED_NAMES_ROW(m_element, m_array)                                                                        \
    template <>                                                                                                        \
    struct PackedNames<m_element> {                                                                                    \
        static constexpr const char *get = "func_" #m_array "_get";                                                    \
        static constexpr const char *set = "func_" #m_array "_set";                                                    \
    };
// Expands to one specialisation per row, ten in all, as the count check below confirms.
ZY_PACKED_ARRAY_LIST(ZY_PACKED_NAMES_ROW)
#undef ZY_PACKED_NAMES_ROW

#define ZY_PACKED_COUNT_ROW(m_element, m_array) +1
static_assert(0 ZY_PACKED_ARRAY_LIST(ZY_PACKED_COUNT_ROW) == 10, "Every packed array type has a row.");
#undef ZY_PACKED_COUNT_ROW

// The order of sort and bsearch: the element's less-than; a colour compares
// r, g, b, a in turn, each pair deciding unless IEEE-equal.
template <typename T>
struct PackedLess {
    bool operator()(const T &p_a, const T &p_b) const { return p_a < p_b; }
};
template <>
struct PackedLess<Color> {
    // The first differing channel decides. For r 0.5 and 0.5, then g 0.2 against 0.7, the result
    // is true without looking at b or a.
    bool operator()(const Color &p_a, const Color &p_b) const {
        if (p_a.r != p_b.r) {
            return p_a.r < p_b.r;
        }
        if (p_a.g != p_b.g) {
            return p_a.g < p_b.g;
        }
        // With r and g equal, b decides if it differs; otherwise the order falls to alpha.
        return p_a.b == p_b.b ? p_a.a < p_b.a : p_a.b < p_b.b;
    }
};

// --- Element access ------------------------------------------------------------------

bool packed_index_refused(const char *p_function, int64_t p_index, int64_t p_size) {
    // Both bounds are checked, so an empty array refuses every index, and -1 is refused rather
    // than taken as the last element.
    if (likely(p_index >= 0 && p_index < p_size)) {
        return false;
    }
    // Reports with the caller's function name; the two quoted strings only label the message.
    _err_print_index_error(p_function, __FILE__, __LINE__, p_index, p_size, "p_index", "p_instance->size()");
    return true;
}

template <typename T>
T packed_get(const Vector<T> &p_self, int64_t p_index) {
    // An out-of-range index prints an error and yields T(), for example 0 or an empty string,
    // instead of failing the call.
    if (packed_index_refused(PackedNames<T>::get, p_index, p_self.size())) {
        return T();
    }
    return p_self[p_index];
}

template <typename T>
void packed_set(Vector<T> *p_self, int64_t p_index, const T &p_value) {
    // On an out-of-range index the array is left unchanged.
    if (packed_index_refused(PackedNames<T>::set, p_index, p_self->size())) {
        return;
    }
    p_self->set(p_index, p_value);
}

// --- Changes ---------------------------------------------------------------------------

// A negative index is refused, not counted from the end.
template <typename T>
void packed_remove_at(Vector<T> *p_self, int64_t p_index) {
    const int64_t prev_size = p_self->size();
    // For a size of 4, indices 0 to 3 are accepted and 4 is refused.
    if (unlikely(p_index < 0 || p_index >= prev_size)) {
        _err_print_index_error("remove_at", __FILE__, __LINE__, p_index, prev_size, "p_index", "prev_size");
        return;
    }
    p_self->remove_at(p_index);
}

template <typename T>
int64_t packed_insert(Vector<T> *p_self, int64_t p_pos, const T &p_value) {
    const int64_t new_size = p_self->size() + 1;
    // The limit is the size after insertion, so p_pos may equal the current size and append. With
    // 3 elements, positions 0 to 3 work and 4 is refused.
    if (unlikely(p_pos < 0 || p_pos >= new_size)) {
        _err_print_index_error("insert", __FILE__, __LINE__, p_pos, new_size, "p_pos", "new_size");
        return ERR_INVALID_PARAMETER;
    }
    // Returns Vector::insert's own error code as an integer.
    return p_self->insert(p_pos, p_value);
}

// New places get T(): zero, the empty string, or opaque black for a colour.
template <typename T>
int64_t packed_resize(Vector<T> *p_self, int64_t p_size) {
    // The result is resize_initialized's error code, passed through to the script.
    return p_self->resize_initialized(p_size);
}

template <typename T>
void packed_sort(Vector<T> *p_self) {
    const int64_t count = p_self->size();
    // Returns early, so an empty array never calls ptrw.
    if (count == 0) {
        return;
    }
    // Even one element takes a private buffer: sorting is a write.
    T *elements = p_self->ptrw();
    // Sorts with PackedLess, the same order bsearch relies on.
    SortArray<T, PackedLess<T>> sorter;
    sorter.sort(elements, count);
}

// --- Searches --------------------------------------------------------------------------

// A negative start counts from the end; one still outside the array (a
// start past the last element included) finds nothing.
int64_t packed_search_start(int64_t p_from, int64_t p_size) {
    // For size 5, -2 becomes 3, while -6 becomes -1 and 5 stays 5; both of those fail the test
    // below and give -1.
    if (p_from < 0) {
        p_from += p_size;
    }
    return p_from >= 0 && p_from < p_size ? p_from : -1;
}

template <typename T>
int64_t packed_find(const Vector<T> &p_self, const T &p_value, int64_t p_from) {
    const int64_t size = p_self.size();
    // With the bound default of 0, a search covers the whole array.
    p_from = packed_search_start(p_from, size);
    if (p_from < 0) {
        return -1;
    }
    const T *elements = p_self.ptr();
    // Scans forward and returns the first match at or after the start.
    for (int64_t i = p_from; i < size; i++) {
        if (elements[i] == p_value) {
            return i;
        }
    }
    return -1;
}

template <typename T>
int64_t packed_rfind(const Vector<T> &p_self, const T &p_value, int64_t p_from) {
    // The bound default of -1 becomes size - 1, so the scan starts at the last element. On an
    // empty array it becomes -1 and finds nothing.
    p_from = packed_search_start(p_from, p_self.size());
    if (p_from < 0) {
        return -1;
    }
    const T *elements = p_self.ptr();
    // Scans backward, including the start index itself.
    for (int64_t i = p_from; i >= 0; i--) {
        if (elements[i] == p_value) {
            return i;
        }
    }
    return -1;
}

template <typename T>
int64_t packed_bsearch(const Vector<T> &p_self, const T &p_value, bool p_before) {
    // Gives a meaningful answer only if the array is already in PackedLess order, as sort leaves
    // it; p_before is passed through unchanged.
    return p_self.template bsearch_custom<PackedLess<T>>(p_value, p_before);
}

// The older signatures: the same operations, registered as not const.
template <typename T>
int64_t packed_bsearch_compat(Vector<T> *p_self, const T &p_value, bool p_before) {
    // Forwards to the const form, so both registrations return the same index.
    return packed_bsearch(*p_self, p_value, p_before);
}

template <typename T>
Vector<T> packed_duplicate_compat(Vector<T> *p_self) {
    return p_self->duplicate();
}

// --- Bytes out -------------------------------------------------------------------------

// Fixed-width elements are copied as they lie in memory; strings are
// written as UTF-8, each followed by a zero byte.
template <typename T>
PackedByteArray packed_to_byte_array(const Vector<T> &p_self) {
    PackedByteArray bytes;
    // Five int32 elements, for example, give 20 bytes.
    const int64_t byte_count = p_self.size() * int64_t(sizeof(T));
    // An empty source, or a failed resize, returns before any copy is made.
    if (byte_count == 0 || bytes.resize(byte_count) != OK) {
        return bytes;
    }
    // The copy keeps memory order, so multi-byte values come out in the host's byte order.
    memcpy(bytes.ptrw(), p_self.ptr(), size_t(byte_count));
    return bytes;
}

template <>
PackedByteArray packed_to_byte_array<String>(const PackedStringArray &p_self) {
    PackedByteArray bytes;
    // No count or length prefix is written; the trailing zero bytes are the only boundaries
    // between strings.
    for (const String &text : p_self) {
        bytes.append_array(text.to_utf8_buffer());
        bytes.push_back(0);
    }
    return bytes;
}

// --- Registration ----------------------------------------------------------------------

template <typename T>
constexpr Variant::Type packed_type = VariantTypeOf<Vector<T>>::value;

// Registers F under p_name on this packed type; p_defaults supply the trailing arguments a caller
// leaves out.
template <typename T, auto F>
void bind_packed(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
    register_builtin_method(packed_type<T>, StringName(p_name),
                            builtin_binding::BaseMethod<F, Vector<T>>::make_info(p_defaults));
}

template <typename T>
void bind_packed_get() {
    bind_packed<T, &packed_get<T>>("get");
}

template <typename T>
void bind_packed_set() {
    bind_packed<T, &packed_set<T>>("set");
}

// Uses MemberLikeMethod, whose static_assert admits only functions without a result, so the
// caller's result value is cleared.
template <typename T, auto F>
void bind_packed_member_like(const char *p_name) {
    register_builtin_method(packed_type<T>, StringName(p_name),
                            builtin_binding::MemberLikeMethod<F, Vector<T>>::make_info(Vector<Variant>()));
}

template <typename T>
void bind_packed_common() {
    using V = Vector<T>;
    bind_packed<T, &V::size>("size");
    bind_packed<T, &V::is_empty>("is_empty");
    bind_packed<T, &V::push_back>("push_back");
    bind_packed<T, &V::append>("append");
    bind_packed<T, &V::append_array>("append_array");
    // remove_at and sort stand in for members that return nothing, so they go through the
    // member-like binding.
    bind_packed_member_like<T, &packed_remove_at<T>>("remove_at");
    bind_packed<T, &packed_insert<T>>("insert");
    bind_packed<T, &V::fill>("fill");
    bind_packed<T, &packed_resize<T>>("resize");
    bind_packed<T, &V::clear>("clear");
    bind_packed<T, &V::has>("has");
    bind_packed<T, &V::reverse>("reverse");
    // The cast picks one overload of slice; the single default fills the second argument with
    // INT32_MAX when a caller passes only the start.
    bind_packed<T, static_cast<V (V::*)(int64_t, int64_t) const>(&V::slice)>("slice",
                                                                             make_variant_vector(int64_t(INT32_MAX)));
    // The byte array gets no to_byte_array here.
    if constexpr (!std::is_same_v<T, uint8_t>) {
        bind_packed<T, &packed_to_byte_array<T>>("to_byte_array");
    }
    bind_packed_member_like<T, &packed_sort<T>>("sort");
    // When a caller omits it, the before flag defaults to true.
    bind_packed<T, &packed_bsearch<T>>("bsearch", make_variant_vector(true));
    bind_packed<T, &V::duplicate>("duplicate");
    // The compat forms share the names duplicate and bsearch but are registered as not const.
    register_builtin_compat_method(
        packed_type<T>, StringName("duplicate"),
        builtin_binding::BaseMethod<&packed_duplicate_compat<T>, V>::make_info(Vector<Variant>()));
    register_builtin_compat_method(
        packed_type<T>, StringName("bsearch"),
        builtin_binding::BaseMethod<&packed_bsearch_compat<T>, V>::make_info(make_variant_vector(true)));
    // find starts at 0 by default and rfind starts at -1, so each covers the whole array in its
    // own direction.
    bind_packed<T, &packed_find<T>>("find", make_variant_vector(int64_t(0)));
    bind_packed<T, &packed_rfind<T>>("rfind", make_variant_vector(int64_t(-1)));
    bind_packed<T, &V::count>("count");
    bind_packed<T, &V::erase>("erase");
}

} // namespace

// Must run once, before any script calls a packed array method by name.
void register_packed_array_methods() {
    // get, then set, of every packed type come before any other packed method.
    bind_packed_get<uint8_t>();
    bind_packed_get<Color>();
    bind_packed_get<float>();
    bind_packed_get<double>();
    bind_packed_get<int32_t>();
    bind_packed_get<int64_t>();
    bind_packed_get<String>();
    bind_packed_get<Vector2>();
    bind_packed_get<Vector3>();
    bind_packed_get<Vector4>();
    bind_packed_set<uint8_t>();
    bind_packed_set<Color>();
    bind_packed_set<float>();
    bind_packed_set<double>();
    bind_packed_set<int32_t>();
    bind_packed_set<int64_t>();
    bind_packed_set<String>();
    bind_packed_set<Vector2>();
    bind_packed_set<Vector3>();
    bind_packed_set<Vector4>();

    bind_packed_common<uint8_t>();
    // Runs right after the byte array's common set, as its declaration requires; the other nine
    // types follow.
    register_byte_array_own_methods();
    bind_packed_common<int32_t>();
    bind_packed_common<int64_t>();
    bind_packed_common<float>();
    bind_packed_common<double>();
    bind_packed_common<String>();
    bind_packed_common<Vector2>();
    bind_packed_common<Vector3>();
    bind_packed_common<Color>();
    bind_packed_common<Vector4>();
}
