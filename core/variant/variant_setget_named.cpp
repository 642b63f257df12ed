/*
 * Registers the named members of the math types (such as x, end, r8 or h) and answers Variant's
 * member lookups, set_named and get_named. One macro list of rows is expanded twice: once into a
 * small read/write struct per member and once into registration calls. Registration pushes
 * matching entries onto two parallel per-type lists, names and accessor entries, so position i in
 * one describes position i in the other. Every lookup is a linear search of a type's name list.
 * set_named and get_named try the type's members first, then fall back to dictionary keys and
 * object properties, and get_named finally tries built-in methods bound as callables.
 */
#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_callable.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_setget_internal.h"

#include <cmath>

// Named members of the math types. Each member is one accessor family: a
// read and a write expression on the base value, and a kind that says how
// the member travels (as a Variant, validated, or raw for extensions).

namespace variant_setget_named {

// The checked forms: the setter reports through r_valid whether the value's type was accepted, and
// the getter cannot fail.
typedef void (*MemberSetterFn)(Variant *p_base, const Variant *p_value, bool &r_valid);
typedef void (*MemberGetterFn)(const Variant *p_base, Variant *r_value);

// One member's accessors plus the Variant type the member is read and written as. The entry's
// position in member_accessors matches its name's position in member_names.
struct MemberAccessorEntry {
    MemberSetterFn setter = nullptr;
    MemberGetterFn getter = nullptr;
    Variant::ValidatedSetter validated_setter = nullptr;
    Variant::ValidatedGetter validated_getter = nullptr;
    Variant::PTRSetter ptr_setter = nullptr;
    Variant::PTRGetter ptr_getter = nullptr;
    // FLOAT or INT for numeric members and the exact type otherwise; get_member_type hands it out.
    Variant::Type member_type = Variant::NIL;
};

// Only MemberFamily::add pushes onto these lists, and it pushes an entry and a name together, so
// the two lists for a type always have the same length.
LocalVector<MemberAccessorEntry> member_accessors[Variant::VARIANT_MAX];
LocalVector<StringName> member_names[Variant::VARIANT_MAX];

using RealKind = variant_setget_kinds::NumberKind<float>;
using IntKind = variant_setget_kinds::NumberKind<int32_t>;
using variant_setget_kinds::ExactKind;

// The six accessors of one member from its read and write functions.
template <typename Access>
struct MemberFamily {
    using Base = typename Access::Base;
    using Kind = typename Access::Kind;
    using Native = typename Kind::Native;

    // Numeric members accept INT or FLOAT and convert; other members accept only their exact type.
    // A refused value leaves the base unchanged and r_valid false.
    static void set(Variant *p_base, const Variant *p_value, bool &r_valid) {
        Native native{};
        r_valid = Kind::from_variant(*p_value, native);
        if (r_valid) {
            Access::write(*VariantInternal::get<Base>(p_base), native);
        }
    }
    // store_part re-types r_value first, so r_value may hold any type on entry.
    static void get(const Variant *p_base, Variant *r_value) {
        variant_setget_kinds::store_part<Kind>(Access::read(*VariantInternal::get<Base>(p_base)), r_value);
    }
    // p_value must already hold member_type: a RealKind member reads it as double and an IntKind
    // member as int64_t, with no check.
    static void validated_set(Variant *p_base, const Variant *p_value) {
        Access::write(*VariantInternal::get<Base>(p_base), Kind::from_validated(p_value));
    }
    // Unlike get, nothing re-types r_value here, so the caller must pass a Variant that is already
    // of member_type.
    static void validated_get(const Variant *p_base, Variant *r_value) {
        Kind::to_validated(Access::read(*VariantInternal::get<Base>(p_base)), r_value);
    }
    // Raw encoding: RealKind members travel as double and IntKind members as int64_t. An IntKind
    // write keeps the low 32 bits of the int64_t.
    static void ptr_set(void *p_base, const void *p_member) {
        Access::write(*static_cast<Base *>(p_base), Kind::from_ptr(p_member));
    }
    static void ptr_get(const void *p_base, void *r_member) {
        Kind::to_ptr(Access::read(*static_cast<const Base *>(p_base)), r_member);
    }

    // The base type comes from the row's struct, so each type's rows end up in one list in row
    // order. The name is interned as a StringName so that find_member can compare names directly.
    static void add(const char *p_name) {
        MemberAccessorEntry entry;
        entry.setter = set;
        entry.getter = get;
        entry.validated_setter = validated_set;
        entry.validated_getter = validated_get;
        entry.ptr_setter = ptr_set;
        entry.ptr_getter = ptr_get;
        entry.member_type = Kind::TYPE;
        const Variant::Type base_type = VariantTypeOf<Base>::value;
        member_accessors[base_type].push_back(entry);
        member_names[base_type].push_back(StringName(p_name));
    }
};

// Derived members.

int32_t color_byte(float p_component) {
    // Example: 0.5 gives 127.5 and rounds to 128; 1.2 gives 306 and clamps to 255; -0.1 gives
    // -25.5, rounds away from zero to -26 and clamps to 0.
    return CLAMP(int32_t(std::round(p_component * 255.0f)), 0, 255);
}

float color_from_byte(int32_t p_byte) {
    // Clamps before scaling, so 300 gives 1.0, -5 gives 0.0 and 128 gives about 0.502, which
    // color_byte turns back into 128.
    return float(CLAMP(p_byte, 0, 255)) / 255.0f;
}

// Rect2i's end in 32-bit integer arithmetic that wraps.
int32_t wrapping_add(int32_t p_a, int32_t p_b) {
    // Unsigned arithmetic wraps modulo 2^32 instead of overflowing. Example: 2147483647 + 1 gives
    // -2147483648.
    return int32_t(uint32_t(p_a) + uint32_t(p_b));
}

int32_t wrapping_subtract(int32_t p_a, int32_t p_b) {
    // Example: -2147483648 - 1 gives 2147483647.
    return int32_t(uint32_t(p_a) - uint32_t(p_b));
}

Vector2i rect2i_end(const Rect2i &p_rect) {
    // Example: position.x 2147483647 with size.x 1 gives end.x -2147483648.
    return Vector2i(wrapping_add(p_rect.position.x, p_rect.size.x), wrapping_add(p_rect.position.y, p_rect.size.y));
}

void set_rect2i_end(Rect2i &r_rect, const Vector2i &p_end) {
    // Only size changes: it becomes the new end minus the current position, wrapped, so reading
    // end back gives exactly p_end.
    r_rect.size =
        Vector2i(wrapping_subtract(p_end.x, r_rect.position.x), wrapping_subtract(p_end.y, r_rect.position.y));
}

// Every named member, in registration order: base type, kind, name, the read
// expression on `b`, then the write statement on `b` from `v`. Writing one HSV
// or OkHSL member keeps the other two as the colour has them now, and keeps alpha.
#define ZY_NAMED_MEMBERS(X)                                                                                            \
    X(Vector2, RealKind, x, b.x, b.x = v)                                                                              \
    X(Vector2, RealKind, y, b.y, b.y = v)                                                                              \
    X(Vector2i, IntKind, x, b.x, b.x = v)                                                                              \
    X(Vector2i, IntKind, y, b.y, b.y = v)                                                                              \
    X(Vector3, RealKind, x, b.x, b.x = v)                                                                              \
    X(Vector3, RealKind, y, b.y, b.y = v)                                                                              \
    X(Vector3, RealKind, z, b.z, b.z = v)                                                                              \
    X(Vector3i, IntKind, x, b.x, b.x = v)                                                                              \
    X(Vector3i, IntKind, y, b.y, b.y = v)                                                                              \
    X(Vector3i, IntKind, z, b.z, b.z = v)                                                                              \
    X(Vector4, RealKind, x, b.x, b.x = v)                                                                              \
    X(Vector4, RealKind, y, b.y, b.y = v)                                                                              \
    X(Vector4, RealKind, z, b.z, b.z = v)                                                                              \
    X(Vector4, RealKind, w, b.w, b.w = v)                                                                              \
    X(Vector4i, IntKind, x, b.x, b.x = v)                                                                              \
    X(Vector4i, IntKind, y, b.y, b.y = v)                                                                              \
    X(Vector4i, IntKind, z, b.z, b.z = v)                                                                              \
    X(Vector4i, IntKind, w, b.w, b.w = v)                                                                              \
    X(Rect2, ExactKind<Vector2>, position, b.position, b.position = v)                                                 \
    X(Rect2, ExactKind<Vector2>, size, b.size, b.size = v)                                                             \
    X(Rect2, ExactKind<Vector2>, end, b.position + b.size, b.size = v - b.position)                                    \
    X(Rect2i, ExactKind<Vector2i>, position, b.position, b.position = v)                                               \
    X(Rect2i, ExactKind<Vector2i>, size, b.size, b.size = v)                                                           \
    X(Rect2i, ExactKind<Vector2i>, end, rect2i_end(b), set_rect2i_end(b, v))                                           \
    X(AABB, ExactKind<Vector3>, position, b.position, b.position = v)                                                  \
    X(AABB, ExactKind<Vector3>, size, b.size, b.size = v)                                                              \
    X(AABB, ExactKind<Vector3>, end, b.position + b.size, b.size = v - b.position)                                     \
    X(Transform2D, ExactKind<Vector2>, x, b.columns[0], b.columns[0] = v)                                              \
    X(Transform2D, ExactKind<Vector2>, y, b.columns[1], b.columns[1] = v)                                              \
    X(Transform2D, ExactKind<Vector2>, origin, b.columns[2], b.columns[2] = v)                                         \
    X(Plane, RealKind, x, b.normal.x, b.normal.x = v)                                                                  \
    X(Plane, RealKind, y, b.normal.y, b.normal.y = v)                                                                  \
    X(Plane, RealKind, z, b.normal.z, b.normal.z = v)                                                                  \
    X(Plane, RealKind, d, b.d, b.d = v)                                                                                \
    X(Plane, ExactKind<Vector3>, normal, b.normal, b.normal = v)                                                       \
    X(Quaternion, RealKind, x, b.x, b.x = v)                                                                           \
    X(Quaternion, RealKind, y, b.y, b.y = v)                                                                           \
    X(Quaternion, RealKind, z, b.z, b.z = v)                                                                           \
    X(Quaternion, RealKind, w, b.w, b.w = v)                                                                           \
    X(Basis, ExactKind<Vector3>, x, b.get_column(0), b.set_column(0, v))                                               \
    X(Basis, ExactKind<Vector3>, y, b.get_column(1), b.set_column(1, v))                                               \
    X(Basis, ExactKind<Vector3>, z, b.get_column(2), b.set_column(2, v))                                               \
    X(Transform3D, ExactKind<Basis>, basis, b.basis, b.basis = v)                                                      \
    X(Transform3D, ExactKind<Vector3>, origin, b.origin, b.origin = v)                                                 \
    X(Projection, ExactKind<Vector4>, x, b.columns[0], b.columns[0] = v)                                               \
    X(Projection, ExactKind<Vector4>, y, b.columns[1], b.columns[1] = v)                                               \
    X(Projection, ExactKind<Vector4>, z, b.columns[2], b.columns[2] = v)                                               \
    X(Projection, ExactKind<Vector4>, w, b.columns[3], b.columns[3] = v)                                               \
    X(Color, RealKind, r, b.r, b.r = v)                                                                                \
    X(Color, RealKind, g, b.g, b.g = v)                                                                                \
    X(Color, RealKind, b, b.b, b.b = v)                                                                                \
    X(Color, RealKind, a, b.a, b.a = v)                                                                                \
    X(Color, IntKind, r8, color_byte(b.r), b.r = color_from_byte(v))                                                   \
    X(Color, IntKind, g8, color_byte(b.g), b.g = color_from_byte(v))                                                   \
    X(Color, IntKind, b8, color_byte(b.b), b.b = color_from_byte(v))                                                   \
    X(Color, IntKind, a8, color_byte(b.a), b.a = color_from_byte(v))                                                   \
    X(Color, RealKind, h, b.get_h(), b.set_hsv(v, b.get_s(), b.get_v(), b.a))                                          \
    X(Color, RealKind, s, b.get_s(), b.set_hsv(b.get_h(), v, b.get_v(), b.a))                                          \
    X(Color, RealKind, v, b.get_v(), b.set_hsv(b.get_h(), b.get_s(), v, b.a))                                          \
    X(Color, RealKind, ok_hsl_h, b.get_ok_hsl_h(), b.set_ok_hsl(v, b.get_ok_hsl_s(), b.get_ok_hsl_l(), b.a))           \
    X(Color, RealKind, ok_hsl_s, b.get_ok_hsl_s(), b.set_ok_hsl(b.get_ok_hsl_h(), v, b.get_ok_hsl_l(), b.a))           \
    X(Color, RealKind, ok_hsl_l, b.get_ok_hsl_l(), b.set_ok_hsl(b.get_ok_hsl_h(), b.get_ok_hsl_s(), v, b.a))

using AABB = ::AABB;

// Expands one row into a struct named VariantSetGet_<base>_<name>. The write statement is taken as
// __VA_ARGS__ because rows such as set_hsv(v, b.get_s(), b.get_v(), b.a) contain commas that would
// otherwise split it into several macro arguments. read returns Kind::Native by value, so a
// RealKind member comes back as float.
#define ZY_DEFINE_MEMBER(m_base, m_kind, m_name, m_read, ...)                                                          \
    struct VariantSetGet_##m_base##_##m_name {                                                                         \
        using Base = m_base;                                                                                           \
        using Kind = m_kind;                                                                                           \
        static Kind::Native read(const Base &b) { return m_read; }                                                     \
        static void write(Base &b, const Kind::Native &v) { __VA_ARGS__; }                                             \
    };
// Each row becomes one such struct. The list is expanded again for registration, so a row added to
// the list gets both its struct and its entry.
ZY_NAMED_MEMBERS(ZY_DEFINE_MEMBER)
#undef ZY_DEFINE_MEMBER

#define ZY_COUNT_MEMBER(...) +1
static_assert(0 ZY_NAMED_MEMBERS(ZY_COUNT_MEMBER) == 62, "Every named member has one row.");
#undef ZY_COUNT_MEMBER

// Registration order is row order, so member_names lists a Color's r before r8 and r8 before h.
void register_named_setters_getters() {
// #m_name turns the row's name token into the string the member is found by.
#define ZY_REGISTER_MEMBER(m_base, m_kind, m_name, ...) MemberFamily<VariantSetGet_##m_base##_##m_name>::add(#m_name);
    ZY_NAMED_MEMBERS(ZY_REGISTER_MEMBER)
#undef ZY_REGISTER_MEMBER
}

#undef ZY_NAMED_MEMBERS

// The position of a member in its type's list, or -1.
int find_member(Variant::Type p_type, const StringName &p_member) {
    const LocalVector<StringName> &names = member_names[p_type];
    // Linear search in which the first equal name wins; a type with no members returns -1 at once.
    for (uint32_t i = 0; i < names.size(); i++) {
        if (names[i] == p_member) {
            return int(i);
        }
    }
    return -1;
}

const MemberAccessorEntry *find_entry(Variant::Type p_type, const StringName &p_member) {
    const int index = find_member(p_type, p_member);
    // Relies on member_accessors and member_names having the same length for each type.
    return index < 0 ? nullptr : &member_accessors[p_type][index];
}

} // namespace variant_setget_named

void Variant::_register_variant_setters_getters() {
    // Named members first, then the index and key tables; neither step reads the tables of the
    // other.
    variant_setget_named::register_named_setters_getters();
    variant_register_indexed_and_keyed_accessors();
}

const LocalVector<StringName> &variant_member_names(Variant::Type p_type) {
    // Returns a reference to the live list, which is empty before registration and after
    // unregistering.
    return variant_setget_named::member_names[p_type];
}

// The index and key tables hold only function pointers and stay filled.
void Variant::_unregister_variant_setters_getters() {
    // Emptying both lists lets a later registration start fresh instead of appending a second copy
    // of every row.
    for (int i = 0; i < VARIANT_MAX; i++) {
        variant_setget_named::member_accessors[i].clear();
        variant_setget_named::member_names[i].clear();
    }
}

bool Variant::has_member(Variant::Type p_type, const StringName &p_member) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
    // Types without named members, including Dictionary and Object, always answer false;
    // dictionary keys and object properties are not members here.
    return variant_setget_named::find_member(p_type, p_member) >= 0;
}

Variant::Type Variant::get_member_type(Variant::Type p_type, const StringName &p_member) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
    const variant_setget_named::MemberAccessorEntry *entry = variant_setget_named::find_entry(p_type, p_member);
    // An unknown member gives NIL, while an out-of-range type gives VARIANT_MAX.
    return entry ? entry->member_type : Variant::NIL;
}

// This lookup and the three below return null for an unknown member and for a type without
// members.
Variant::ValidatedSetter Variant::get_member_validated_setter(Variant::Type p_type, const StringName &p_member) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
    const variant_setget_named::MemberAccessorEntry *entry = variant_setget_named::find_entry(p_type, p_member);
    return entry ? entry->validated_setter : nullptr;
}

Variant::ValidatedGetter Variant::get_member_validated_getter(Variant::Type p_type, const StringName &p_member) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
    const variant_setget_named::MemberAccessorEntry *entry = variant_setget_named::find_entry(p_type, p_member);
    return entry ? entry->validated_getter : nullptr;
}

Variant::PTRSetter Variant::get_member_ptr_setter(Variant::Type p_type, const StringName &p_member) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
    const variant_setget_named::MemberAccessorEntry *entry = variant_setget_named::find_entry(p_type, p_member);
    return entry ? entry->ptr_setter : nullptr;
}

Variant::PTRGetter Variant::get_member_ptr_getter(Variant::Type p_type, const StringName &p_member) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
    const variant_setget_named::MemberAccessorEntry *entry = variant_setget_named::find_entry(p_type, p_member);
    return entry ? entry->ptr_getter : nullptr;
}

void Variant::set_named(const StringName &p_member, const Variant &p_value, bool &r_valid) {
    // For a type with named members only those are tried. An unknown name is invalid and never
    // falls through to the dictionary or object cases.
    if (!variant_setget_named::member_accessors[type].is_empty()) {
        const variant_setget_named::MemberAccessorEntry *entry = variant_setget_named::find_entry(type, p_member);
        if (entry) {
            entry->setter(this, &p_value, r_valid);
        } else {
            r_valid = false;
        }
        return;
    }
    if (type == DICTIONARY) {
        // The name is wrapped as a Variant and used as the key; validity is whatever
        // Dictionary::set returns.
        r_valid = VariantInternal::get<Dictionary>(this)->set(Variant(p_member), p_value);
        return;
    }
    if (type == OBJECT) {
        Object *obj = get_validated_object();
        // When get_validated_object yields null, nothing is set and the write is invalid.
        if (obj) {
            obj->set(p_member, p_value, &r_valid);
        } else {
            r_valid = false;
        }
        return;
    }
    // Every other type, including types that have only indexed access, has no named write.
    r_valid = false;
}

Variant Variant::get_named(const StringName &p_member, bool &r_valid) const {
    // find_entry returns null for a type with no members, so this single test covers the members
    // case.
    if (const variant_setget_named::MemberAccessorEntry *entry = variant_setget_named::find_entry(type, p_member)) {
        Variant result;
        entry->getter(this, &result);
        r_valid = true;
        return result;
    }
    // A missing key returns nil with r_valid false. The method returns here, so on a dictionary a
    // built-in method's name is only ever read as a key.
    if (type == DICTIONARY) {
        const Variant *found = VariantInternal::get<Dictionary>(this)->getptr(Variant(p_member));
        r_valid = found != nullptr;
        return found ? *found : Variant();
    }
    if (type == OBJECT) {
        Object *obj = get_validated_object();
        if (obj == nullptr) {
            r_valid = false;
            // The value returned is an error message String rather than nil, with r_valid false.
            return "Instance base is null.";
        }
        // Object reads also return here, so built-in methods are never bound for objects through
        // this path.
        return obj->get(p_member, &r_valid);
    }
    // A built-in method's name reads as that method bound to this value.
    if (has_builtin_method(type, p_member)) {
        r_valid = true;
        // The Callable is built from this value and the member name, so calling it runs the
        // built-in method on this value.
        return Callable(memnew(VariantCallable(*this, p_member)));
    }
    // The name is neither a member, a key, a property nor a built-in method, so the result is nil
    // and invalid.
    r_valid = false;
    return Variant();
}
