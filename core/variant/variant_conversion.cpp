/*
 * Implements Variant's typed conversion operators and the two convertibility queries. can_convert
 * and can_convert_strict read a table computed at compile time by make_lists, which maps each
 * target type to a NIL-terminated list of accepted source types. The operators never consult that
 * table; each decides case by case from the stored type. Numeric and vector operators share
 * helpers that truncate floats with saturation instead of using raw casts. Container operators
 * route through operator Array, so packed arrays, plain arrays and element conversion share one
 * path, and unsupported sources mostly fall back to the target's default-constructed value rather
 * than an error.
 */
#include "core/variant/variant.h"

#include "core/io/ip_address.h"
#include "core/math/face3.h"
#include "core/object/object.h"
#include "core/variant/variant_internal.h"

#include <cstdlib>

namespace variant_conversion {

// Accepted source types per target, zero-terminated; NIL never reaches the
// lists, so it can terminate them.
struct ConversionLists {
    // Indexed by target type; each entry points at a NIL-terminated list of source types. The
    // brace initializer leaves null pointers, which make_lists replaces with none at every index,
    // so can_convert never dereferences null.
    const Variant::Type *loose[Variant::VARIANT_MAX] = {};
    // Same layout as loose. The two tables differ only for BOOL, INT, FLOAT and STRING: strict
    // drops STRING as a source for the numeric targets and shrinks the STRING target to two
    // sources.
    const Variant::Type *strict[Variant::VARIANT_MAX] = {};
};

// The loose numeric targets also accept STRING, which the conversion operators parse; each strict
// variant is the same list minus STRING.
constexpr Variant::Type to_bool_loose[] = {Variant::INT, Variant::FLOAT, Variant::STRING, Variant::NIL};
constexpr Variant::Type to_bool_strict[] = {Variant::INT, Variant::FLOAT, Variant::NIL};
constexpr Variant::Type to_int_loose[] = {Variant::BOOL, Variant::FLOAT, Variant::STRING, Variant::NIL};
constexpr Variant::Type to_int_strict[] = {Variant::BOOL, Variant::FLOAT, Variant::NIL};
constexpr Variant::Type to_float_loose[] = {Variant::BOOL, Variant::INT, Variant::STRING, Variant::NIL};
constexpr Variant::Type to_float_strict[] = {Variant::BOOL, Variant::INT, Variant::NIL};
constexpr Variant::Type to_string_loose[] = {
    Variant::BOOL,
    Variant::INT,
    Variant::FLOAT,
    Variant::VECTOR2,
    Variant::VECTOR2I,
    Variant::RECT2,
    Variant::RECT2I,
    Variant::VECTOR3,
    Variant::VECTOR3I,
    Variant::TRANSFORM2D,
    Variant::VECTOR4,
    Variant::VECTOR4I,
    Variant::PLANE,
    Variant::QUATERNION,
    Variant::AABB,
    Variant::BASIS,
    Variant::TRANSFORM3D,
    Variant::PROJECTION,
    Variant::COLOR,
    Variant::STRING_NAME,
    Variant::NODE_PATH,
    Variant::RID,
    Variant::CALLABLE,
    Variant::SIGNAL,
    Variant::DICTIONARY,
    Variant::ARRAY,
    Variant::PACKED_BYTE_ARRAY,
    Variant::PACKED_INT32_ARRAY,
    Variant::PACKED_INT64_ARRAY,
    Variant::PACKED_FLOAT32_ARRAY,
    Variant::PACKED_FLOAT64_ARRAY,
    Variant::PACKED_STRING_ARRAY,
    Variant::PACKED_VECTOR2_ARRAY,
    Variant::PACKED_VECTOR3_ARRAY,
    Variant::PACKED_COLOR_ARRAY,
    Variant::PACKED_VECTOR4_ARRAY,
    Variant::NIL,
};
// Strict STRING accepts only the two name-like types, whereas the loose list above admits every
// type it names, from numbers to packed arrays.
constexpr Variant::Type to_string_strict[] = {Variant::NODE_PATH, Variant::STRING_NAME, Variant::NIL};
// Single-source lists are named after the type they contain, not the target. make_lists pairs them
// crosswise, so VECTOR2 gets from_vector2i and VECTOR2I gets from_vector2.
constexpr Variant::Type from_vector2i[] = {Variant::VECTOR2I, Variant::NIL};
constexpr Variant::Type from_vector2[] = {Variant::VECTOR2, Variant::NIL};
constexpr Variant::Type from_rect2i[] = {Variant::RECT2I, Variant::NIL};
constexpr Variant::Type from_rect2[] = {Variant::RECT2, Variant::NIL};
constexpr Variant::Type from_vector3i[] = {Variant::VECTOR3I, Variant::NIL};
constexpr Variant::Type from_vector3[] = {Variant::VECTOR3, Variant::NIL};
constexpr Variant::Type from_transform3d[] = {Variant::TRANSFORM3D, Variant::NIL};
constexpr Variant::Type from_vector4i[] = {Variant::VECTOR4I, Variant::NIL};
constexpr Variant::Type from_vector4[] = {Variant::VECTOR4, Variant::NIL};
constexpr Variant::Type from_basis[] = {Variant::BASIS, Variant::NIL};
constexpr Variant::Type from_quaternion[] = {Variant::QUATERNION, Variant::NIL};
// TRANSFORM3D is the only target with four sources; TRANSFORM2D and PROJECTION in turn accept only
// TRANSFORM3D, through from_transform3d.
constexpr Variant::Type to_transform3d[] = {Variant::TRANSFORM2D, Variant::QUATERNION, Variant::BASIS,
                                            Variant::PROJECTION, Variant::NIL};
constexpr Variant::Type to_color[] = {Variant::STRING, Variant::INT, Variant::NIL};
constexpr Variant::Type from_string[] = {Variant::STRING, Variant::NIL};
constexpr Variant::Type from_object[] = {Variant::OBJECT, Variant::NIL};
// ARRAY accepts every packed type, and each packed target in turn accepts only ARRAY besides
// itself.
constexpr Variant::Type to_array[] = {
    Variant::PACKED_BYTE_ARRAY,
    Variant::PACKED_INT32_ARRAY,
    Variant::PACKED_INT64_ARRAY,
    Variant::PACKED_FLOAT32_ARRAY,
    Variant::PACKED_FLOAT64_ARRAY,
    Variant::PACKED_STRING_ARRAY,
    Variant::PACKED_VECTOR2_ARRAY,
    Variant::PACKED_VECTOR3_ARRAY,
    Variant::PACKED_COLOR_ARRAY,
    Variant::PACKED_VECTOR4_ARRAY,
    Variant::NIL,
};
constexpr Variant::Type from_array[] = {Variant::ARRAY, Variant::NIL};
// Targets not set in make_lists point here, so can_convert succeeds for them only through the
// same-type or NIL rules.
constexpr Variant::Type none[] = {Variant::NIL};

// Runs at compile time: first fills both tables with none, then overwrites the targets that accept
// other types.
constexpr ConversionLists make_lists() {
    ConversionLists l;
    for (int i = 0; i < Variant::VARIANT_MAX; i++) {
        l.loose[i] = none;
        l.strict[i] = none;
    }
    // For targets whose loose and strict lists are identical.
    auto both = [&l](Variant::Type p_to, const Variant::Type *p_list) {
        l.loose[p_to] = p_list;
        l.strict[p_to] = p_list;
    };
    l.loose[Variant::BOOL] = to_bool_loose;
    l.strict[Variant::BOOL] = to_bool_strict;
    l.loose[Variant::INT] = to_int_loose;
    l.strict[Variant::INT] = to_int_strict;
    l.loose[Variant::FLOAT] = to_float_loose;
    l.strict[Variant::FLOAT] = to_float_strict;
    l.loose[Variant::STRING] = to_string_loose;
    l.strict[Variant::STRING] = to_string_strict;
    both(Variant::VECTOR2, from_vector2i);
    both(Variant::VECTOR2I, from_vector2);
    both(Variant::RECT2, from_rect2i);
    both(Variant::RECT2I, from_rect2);
    both(Variant::VECTOR3, from_vector3i);
    both(Variant::VECTOR3I, from_vector3);
    both(Variant::TRANSFORM2D, from_transform3d);
    both(Variant::VECTOR4, from_vector4i);
    both(Variant::VECTOR4I, from_vector4);
    both(Variant::QUATERNION, from_basis);
    both(Variant::BASIS, from_quaternion);
    both(Variant::TRANSFORM3D, to_transform3d);
    both(Variant::PROJECTION, from_transform3d);
    both(Variant::COLOR, to_color);
    both(Variant::STRING_NAME, from_string);
    both(Variant::NODE_PATH, from_string);
    both(Variant::RID, from_object);
    both(Variant::ARRAY, to_array);
    // Relies on every type from PACKED_BYTE_ARRAY up to VARIANT_MAX being a packed array; each of
    // them accepts ARRAY.
    for (int i = Variant::PACKED_BYTE_ARRAY; i < Variant::VARIANT_MAX; i++) {
        both(Variant::Type(i), from_array);
    }
    return l;
}

// Built once at compile time, so the queries below only read constant data.
constexpr ConversionLists lists = make_lists();

bool can_convert(Variant::Type p_from, Variant::Type p_to, const Variant::Type *const *p_lists) {
    // Identity and conversion to NIL succeed before any table lookup, so two equal types return
    // true even when out of range.
    if (p_from == p_to || p_to == Variant::NIL) {
        return true;
    }
    // NIL sources are decided here and never reach a list scan, which is what lets NIL terminate
    // the lists.
    if (p_from == Variant::NIL) {
        return p_to == Variant::OBJECT;
    }
    // The unsigned cast also rejects negative type values before they can index the table.
    if (uint32_t(p_to) >= uint32_t(Variant::VARIANT_MAX)) {
        return false;
    }
    // Linear scan of the target's list. Example: can_convert(STRING, INT) finds STRING in
    // to_int_loose and returns true; with the strict table the list is BOOL, FLOAT, so it returns
    // false.
    for (const Variant::Type *t = p_lists[p_to]; *t != Variant::NIL; t++) {
        if (*t == p_from) {
            return true;
        }
    }
    return false;
}

// Float to integer without undefined behaviour: NaN gives 0, values beyond
// the range saturate.
int64_t truncate_to_int64(double p_value) {
    // NaN is the only value unequal to itself.
    if (p_value != p_value) {
        return 0;
    }
    // The literal rounds to 2^63 as a double, which int64_t cannot hold, hence >= rather than >.
    // Example: 1e19 gives INT64_MAX.
    if (p_value >= 9223372036854775807.0) {
        return INT64_MAX;
    }
    // -2^63 is exactly representable, so anything at or below it maps to INT64_MIN.
    if (p_value <= -9223372036854775808.0) {
        return INT64_MIN;
    }
    // Within range the cast truncates toward zero: -3.7 gives -3.
    return int64_t(p_value);
}

int32_t truncate_to_int32(double p_value) {
    // Saturates twice, first to 64 bits and then clamped to 32 bits. Example: 3e9 gives INT32_MAX,
    // and NaN gives 0.
    return int32_t(CLAMP<int64_t>(truncate_to_int64(p_value), INT32_MIN, INT32_MAX));
}

Vector2i truncate_to_vector2i(const Vector2 &p_value) {
    // Each component is handled independently, so (1.9, -1e12) gives (1, INT32_MIN).
    return Vector2i(truncate_to_int32(p_value.x), truncate_to_int32(p_value.y));
}

// Integer conversions share the accepted sources: BOOL, INT, FLOAT, STRING.
int64_t to_int64(const Variant &p_v, int64_t p_int, double p_float) {
    // p_int and p_float are passed in separately and only the one matching the stored type is
    // read; every type outside the four cases yields 0.
    switch (p_v.get_type()) {
        case Variant::BOOL:
            // BOOL goes through booleanize instead of reading the stored bool directly.
            return p_v.booleanize() ? 1 : 0;
        case Variant::INT:
            return p_int;
        case Variant::FLOAT:
            return truncate_to_int64(p_float);
        case Variant::STRING:
            // Parsed by String::to_int, so "42" gives 42.
            return VariantInternal::get<String>(&p_v)->to_int();
        default:
            return 0;
    }
}

// Narrow targets truncate floats to 32 bits first.
int32_t to_int32(const Variant &p_v) {
    switch (p_v.get_type()) {
        case Variant::BOOL:
            return *VariantInternal::get<bool>(&p_v) ? 1 : 0;
        case Variant::INT:
            // INT is narrowed by the cast, not clamped, so unlike FLOAT a large value does not
            // saturate.
            return int32_t(*VariantInternal::get<int64_t>(&p_v));
        case Variant::FLOAT:
            return truncate_to_int32(*VariantInternal::get<double>(&p_v));
        case Variant::STRING:
            // Parsed at 64 bits, then narrowed by the same cast.
            return int32_t(VariantInternal::get<String>(&p_v)->to_int());
        default:
            return 0;
    }
}

double to_double(const Variant &p_v) {
    switch (p_v.get_type()) {
        case Variant::BOOL:
            return *VariantInternal::get<bool>(&p_v) ? 1.0 : 0.0;
        case Variant::INT:
            // INT values beyond 2^53 lose precision in the double.
            return double(*VariantInternal::get<int64_t>(&p_v));
        case Variant::FLOAT:
            return *VariantInternal::get<double>(&p_v);
        case Variant::STRING:
            // Parsed with String::to_float; every other type falls to 0.0.
            return VariantInternal::get<String>(&p_v)->to_float();
        default:
            return 0.0;
    }
}

Transform3D transform3d_from_2d(const Transform2D &p_t) {
    Transform3D t;
    // Each 2D column becomes the matching 3D basis column restricted to x and y; the z row and
    // column keep the default Transform3D values. operator Transform2D applies the inverse
    // mapping.
    t.basis.rows[0][0] = p_t.columns[0].x;
    t.basis.rows[1][0] = p_t.columns[0].y;
    t.basis.rows[0][1] = p_t.columns[1].x;
    t.basis.rows[1][1] = p_t.columns[1].y;
    // The 2D origin is the third column; its z is set to 0.
    t.origin = Vector3(p_t.columns[2].x, p_t.columns[2].y, 0);
    return t;
}

Basis basis_from_quaternion(const Quaternion &p_q) {
    Basis b;
    // Writes the rotation into a freshly constructed basis; both operator Basis and operator
    // Transform3D use this.
    b.set_quaternion(p_q);
    return b;
}

// The element value of a packed array, as operator Array() would give it.
template <typename T>
Array packed_to_array(const Vector<T> &p_from) {
    Array array;
    // Resized up front so each element is set by index; each element is wrapped in a Variant of
    // its own type.
    array.resize(p_from.size());
    for (int i = 0; i < p_from.size(); i++) {
        array.set(i, Variant(p_from[i]));
    }
    return array;
}

// The packed family: the same packed type shares the buffer; an array or
// another packed array converts element by element.
template <typename T>
Vector<T> to_packed(const Variant &p_v) {
    const Variant::Type type = p_v.get_type();
    if (type == VariantTypeOf<Vector<T>>::value) {
        return *VariantInternal::get<Vector<T>>(&p_v);
    }
    // Anything that is neither ARRAY nor a packed type gives an empty result. The range test
    // relies on packed types occupying the end of the enum.
    if (type != Variant::ARRAY && (type < Variant::PACKED_BYTE_ARRAY || type >= Variant::VARIANT_MAX)) {
        return Vector<T>();
    }
    // Packed sources are first expanded to an Array, so converting between packed types copies
    // twice. Example: PackedFloat64Array {1.9, -2.5} to PackedInt32Array becomes Array {1.9,
    // -2.5}, then {1, -2} through operator int.
    const Array array = p_v.operator Array();
    Vector<T> result;
    result.resize(array.size());
    T *w = result.ptrw();
    for (int i = 0; i < array.size(); i++) {
        // The assignment uses Variant's conversion operator for T, so an element of another type
        // becomes that operator's result; for example, a non-vector element in a Vector2 array
        // becomes Vector2().
        w[i] = array[i];
    }
    return result;
}

} // namespace variant_conversion

bool Variant::can_convert(Variant::Type p_type_from, Variant::Type p_type_to) {
    // Loose table: numeric targets also accept STRING, and STRING accepts most types.
    return variant_conversion::can_convert(p_type_from, p_type_to, variant_conversion::lists.loose);
}

bool Variant::can_convert_strict(Variant::Type p_type_from, Variant::Type p_type_to) {
    // Strict table: numeric targets drop STRING, and STRING accepts only STRING_NAME and
    // NODE_PATH.
    return variant_conversion::can_convert(p_type_from, p_type_to, variant_conversion::lists.strict);
}

// Numbers.

Variant::operator long long() const {
    // Passes both union members; to_int64 reads only the one that matches the stored type.
    return variant_conversion::to_int64(*this, _data._int, _data._float);
}
Variant::operator long() const {
    // Narrowed from long long, so on platforms with a 32-bit long the cast cuts large values.
    return long(operator long long());
}
Variant::operator unsigned long long() const {
    // The upper bound is exactly 2^64, so any float below it fits in 64 unsigned bits. Example:
    // 1e19 gives 10000000000000000000 here, whereas the signed path would saturate at INT64_MAX.
    if (type == FLOAT && _data._float >= 9223372036854775808.0 && _data._float < 18446744073709551616.0) {
        // Values at or above 2^63 keep their magnitude.
        return (unsigned long long)_data._float;
    }
    // Everything else, negative values included, goes through the signed conversion and is then
    // converted to unsigned, so -1 gives the largest unsigned value.
    return (unsigned long long)operator long long();
}
Variant::operator unsigned long() const {
    return (unsigned long)operator unsigned long long();
}
Variant::operator int() const {
    // Uses the 32-bit helper so floats saturate at the int range, rather than saturating at 64
    // bits and then being cut by a cast.
    return variant_conversion::to_int32(*this);
}
Variant::operator short() const {
    // This and the smaller types below narrow the 32-bit result by cast without clamping; a 32-bit
    // 300 narrowed to unsigned char gives 44.
    return short(variant_conversion::to_int32(*this));
}
Variant::operator signed char() const {
    return (signed char)variant_conversion::to_int32(*this);
}
Variant::operator unsigned short() const {
    return (unsigned short)variant_conversion::to_int32(*this);
}
Variant::operator unsigned char() const {
    return (unsigned char)variant_conversion::to_int32(*this);
}
Variant::operator unsigned int() const {
    // Floats go through 64 bits, so values up to 2^32 - 1 survive.
    return (unsigned int)operator long long();
}
Variant::operator char32_t() const {
    // The code point comes from the unsigned int conversion.
    return char32_t(operator unsigned int());
}
Variant::operator ObjectID() const {
    // INT is reinterpreted bit for bit as an unsigned id.
    if (type == INT) {
        return ObjectID(uint64_t(_data._int));
    }
    if (type == OBJECT) {
        // OBJECT yields the stored id without checking that the object still exists; other types
        // give an empty ObjectID.
        return _get_obj().id;
    }
    return ObjectID();
}
Variant::operator double() const {
    return variant_conversion::to_double(*this);
}
Variant::operator float() const {
    // Computed in double, then rounded to float.
    return float(variant_conversion::to_double(*this));
}

// Strings and names.

Variant::operator String() const {
    // Every type goes through stringify, unlike the other operators here, which fall back to a
    // default.
    return stringify(0);
}

Variant::operator StringName() const {
    // Only STRING_NAME and STRING are accepted; anything else, NODE_PATH included, gives an empty
    // StringName.
    if (type == STRING_NAME) {
        return *_inline_ptr<StringName>();
    }
    if (type == STRING) {
        return StringName(*_inline_ptr<String>());
    }
    return StringName();
}

Variant::operator NodePath() const {
    // STRING is turned into a path by the NodePath constructor; STRING_NAME is not accepted here
    // and gives an empty NodePath.
    if (type == NODE_PATH) {
        return *_inline_ptr<NodePath>();
    }
    if (type == STRING) {
        return NodePath(*_inline_ptr<String>());
    }
    return NodePath();
}

// Vectors: components in order, missing ones 0, surplus ones dropped.

Variant::operator Vector2() const {
    switch (type) {
        case VECTOR2:
            // Narrowing cases read x and y from the wider vector; integer sources are converted to
            // real components.
            return *_inline_ptr<Vector2>();
        case VECTOR2I:
            return Vector2(*_inline_ptr<Vector2i>());
        case VECTOR3:
            return Vector2(_inline_ptr<Vector3>()->x, _inline_ptr<Vector3>()->y);
        case VECTOR3I:
            return Vector2(_inline_ptr<Vector3i>()->x, _inline_ptr<Vector3i>()->y);
        case VECTOR4:
            return Vector2(_inline_ptr<Vector4>()->x, _inline_ptr<Vector4>()->y);
        case VECTOR4I:
            return Vector2(_inline_ptr<Vector4i>()->x, _inline_ptr<Vector4i>()->y);
        default:
            return Vector2();
    }
}

Variant::operator Vector2i() const {
    switch (type) {
        case VECTOR2:
            // Float components saturate through truncate_to_int32, so (2.7, -1e12) gives (2,
            // INT32_MIN).
            return variant_conversion::truncate_to_vector2i(*_inline_ptr<Vector2>());
        case VECTOR2I:
            return *_inline_ptr<Vector2i>();
        case VECTOR3:
            return Vector2i(variant_conversion::truncate_to_int32(_inline_ptr<Vector3>()->x),
                            variant_conversion::truncate_to_int32(_inline_ptr<Vector3>()->y));
        case VECTOR3I:
        case VECTOR4I:
            // Through a 32-bit float, as the integer vectors of this family do.
            return variant_conversion::truncate_to_vector2i(operator Vector2());
        case VECTOR4:
            return Vector2i(variant_conversion::truncate_to_int32(_inline_ptr<Vector4>()->x),
                            variant_conversion::truncate_to_int32(_inline_ptr<Vector4>()->y));
        default:
            return Vector2i();
    }
}

Variant::operator Vector3() const {
    switch (type) {
        case VECTOR2:
            return Vector3(_inline_ptr<Vector2>()->x, _inline_ptr<Vector2>()->y, 0);
        case VECTOR2I:
            // Integer components are cast to real_t, and the missing z is 0.
            return Vector3(real_t(_inline_ptr<Vector2i>()->x), real_t(_inline_ptr<Vector2i>()->y), 0);
        case VECTOR3:
            return *_inline_ptr<Vector3>();
        case VECTOR3I:
            return Vector3(*_inline_ptr<Vector3i>());
        case VECTOR4: {
            const Vector4 &v = *_inline_ptr<Vector4>();
            return Vector3(v.x, v.y, v.z);
        }
        case VECTOR4I: {
            const Vector4i &v = *_inline_ptr<Vector4i>();
            return Vector3(real_t(v.x), real_t(v.y), real_t(v.z));
        }
        default:
            return Vector3();
    }
}

Variant::operator Vector3i() const {
    switch (type) {
        case VECTOR2:
            // Float sources truncate each component with saturation. A Vector2 source gets z = 0,
            // so (1.5, 2.5) becomes (1, 2, 0).
            return Vector3i(variant_conversion::truncate_to_int32(_inline_ptr<Vector2>()->x),
                            variant_conversion::truncate_to_int32(_inline_ptr<Vector2>()->y), 0);
        case VECTOR2I:
            return Vector3i(_inline_ptr<Vector2i>()->x, _inline_ptr<Vector2i>()->y, 0);
        case VECTOR3: {
            const Vector3 &v = *_inline_ptr<Vector3>();
            return Vector3i(variant_conversion::truncate_to_int32(v.x), variant_conversion::truncate_to_int32(v.y),
                            variant_conversion::truncate_to_int32(v.z));
        }
        case VECTOR3I:
            return *_inline_ptr<Vector3i>();
        case VECTOR4: {
            const Vector4 &v = *_inline_ptr<Vector4>();
            return Vector3i(variant_conversion::truncate_to_int32(v.x), variant_conversion::truncate_to_int32(v.y),
                            variant_conversion::truncate_to_int32(v.z));
        }
        case VECTOR4I: {
            const Vector4i &v = *_inline_ptr<Vector4i>();
            // Integer narrowing copies the components directly and drops w.
            return Vector3i(v.x, v.y, v.z);
        }
        default:
            return Vector3i();
    }
}

Variant::operator Vector4() const {
    switch (type) {
        case VECTOR2:
            // Missing z and w are 0.
            return Vector4(_inline_ptr<Vector2>()->x, _inline_ptr<Vector2>()->y, 0, 0);
        case VECTOR2I:
            return Vector4(real_t(_inline_ptr<Vector2i>()->x), real_t(_inline_ptr<Vector2i>()->y), 0, 0);
        case VECTOR3: {
            const Vector3 &v = *_inline_ptr<Vector3>();
            return Vector4(v.x, v.y, v.z, 0);
        }
        case VECTOR3I: {
            const Vector3i &v = *_inline_ptr<Vector3i>();
            return Vector4(real_t(v.x), real_t(v.y), real_t(v.z), 0);
        }
        case VECTOR4:
            return *_inline_ptr<Vector4>();
        case VECTOR4I:
            return Vector4(*_inline_ptr<Vector4i>());
        default:
            return Vector4();
    }
}

Variant::operator Vector4i() const {
    switch (type) {
        case VECTOR2:
            return Vector4i(variant_conversion::truncate_to_int32(_inline_ptr<Vector2>()->x),
                            variant_conversion::truncate_to_int32(_inline_ptr<Vector2>()->y), 0, 0);
        case VECTOR2I:
            return Vector4i(_inline_ptr<Vector2i>()->x, _inline_ptr<Vector2i>()->y, 0, 0);
        case VECTOR3: {
            const Vector3 &v = *_inline_ptr<Vector3>();
            return Vector4i(variant_conversion::truncate_to_int32(v.x), variant_conversion::truncate_to_int32(v.y),
                            variant_conversion::truncate_to_int32(v.z), 0);
        }
        case VECTOR3I: {
            const Vector3i &v = *_inline_ptr<Vector3i>();
            return Vector4i(v.x, v.y, v.z, 0);
        }
        case VECTOR4: {
            const Vector4 &v = *_inline_ptr<Vector4>();
            // All four float components saturate independently.
            return Vector4i(variant_conversion::truncate_to_int32(v.x), variant_conversion::truncate_to_int32(v.y),
                            variant_conversion::truncate_to_int32(v.z), variant_conversion::truncate_to_int32(v.w));
        }
        case VECTOR4I:
            return *_inline_ptr<Vector4i>();
        default:
            return Vector4i();
    }
}

Variant::operator Rect2() const {
    if (type == RECT2) {
        return *_inline_ptr<Rect2>();
    }
    if (type == RECT2I) {
        // Rect2i widens through the Rect2 constructor; every other type gives an empty rect.
        return Rect2(*_inline_ptr<Rect2i>());
    }
    return Rect2();
}

Variant::operator Rect2i() const {
    if (type == RECT2I) {
        return *_inline_ptr<Rect2i>();
    }
    if (type == RECT2) {
        const Rect2 &r = *_inline_ptr<Rect2>();
        // Position and size truncate separately, so the far edge is not kept. Position 0.6 with
        // size 0.6 (end 1.2) becomes position 0 with size 0 (end 0).
        return Rect2i(variant_conversion::truncate_to_vector2i(r.position),
                      variant_conversion::truncate_to_vector2i(r.size));
    }
    return Rect2i();
}

Variant::operator Plane() const {
    // Only an exact PLANE converts.
    return type == PLANE ? *_inline_ptr<Plane>() : Plane();
}

Variant::operator ::AABB() const {
    // AABB is held behind a pointer in _data rather than inline, like Basis, Transform2D,
    // Transform3D and Projection. The global-scope qualifier separates the math type from the enum
    // value AABB.
    return type == AABB ? *_data._aabb : ::AABB();
}

// Rotations and transforms.

Variant::operator Quaternion() const {
    switch (type) {
        case QUATERNION:
            return *_inline_ptr<Quaternion>();
        case BASIS:
            // BASIS and TRANSFORM3D both extract the rotation with Basis::get_quaternion; the
            // transform's origin is ignored.
            return _data._basis->get_quaternion();
        case TRANSFORM3D:
            return _data._transform3d->basis.get_quaternion();
        default:
            return Quaternion();
    }
}

Variant::operator Basis() const {
    switch (type) {
        case BASIS:
            return *_data._basis;
        case TRANSFORM3D:
            // A transform contributes only its basis; the origin is dropped.
            return _data._transform3d->basis;
        case QUATERNION:
            return variant_conversion::basis_from_quaternion(*_inline_ptr<Quaternion>());
        default:
            return Basis();
    }
}

Variant::operator Transform2D() const {
    if (type == TRANSFORM2D) {
        return *_data._transform2d;
    }
    if (type == TRANSFORM3D) {
        const Transform3D &t = *_data._transform3d;
        Transform2D m;
        // Inverse of transform3d_from_2d: keeps the upper-left 2x2 block of the basis and the
        // origin's x and y, dropping every z term.
        m.columns[0] = Vector2(t.basis.rows[0][0], t.basis.rows[1][0]);
        m.columns[1] = Vector2(t.basis.rows[0][1], t.basis.rows[1][1]);
        m.columns[2] = Vector2(t.origin.x, t.origin.y);
        return m;
    }
    return Transform2D();
}

Variant::operator Transform3D() const {
    switch (type) {
        case TRANSFORM3D:
            return *_data._transform3d;
        case TRANSFORM2D:
            return variant_conversion::transform3d_from_2d(*_data._transform2d);
        case QUATERNION:
            // Quaternion and basis sources become a transform with a zero origin.
            return Transform3D(variant_conversion::basis_from_quaternion(*_inline_ptr<Quaternion>()), Vector3());
        case BASIS:
            return Transform3D(*_data._basis, Vector3());
        case PROJECTION:
            // PROJECTION uses the Transform3D constructor that takes a Projection.
            return Transform3D(*_data._projection);
        default:
            return Transform3D();
    }
}

Variant::operator Projection() const {
    switch (type) {
        case PROJECTION:
            return *_data._projection;
        case TRANSFORM3D:
        case TRANSFORM2D:
        case QUATERNION:
        case BASIS:
            // All four transform-like sources pass through operator Transform3D first, so a
            // TRANSFORM2D reaches Projection via transform3d_from_2d.
            return Projection(operator Transform3D());
        default:
            return Projection();
    }
}

Variant::operator Color() const {
    switch (type) {
        case COLOR:
            return *_inline_ptr<Color>();
        case INT:
            // The int is cast to 32 bits before Color::hex, so any higher bits are discarded.
            return Color::hex(uint32_t(_data._int));
        case STRING: {
            const String &text = *_inline_ptr<String>();
            // Strings valid as HTML color notation go to Color::html; any other text is passed to
            // Color::named.
            return Color::html_is_valid(text) ? Color::html(text) : Color::named(text);
        }
        default:
            return Color();
    }
}

// Objects and identifiers.

Variant::operator Object *() const {
    // Returns the stored pointer without the validity check that operator RID performs through
    // get_validated_object.
    return type == OBJECT ? _get_obj().obj : nullptr;
}

Variant::operator ::RID() const {
    if (type == RID) {
        return *_inline_ptr<::RID>();
    }
    // A freed object is not called: the value may outlive it.
    Object *obj = type == OBJECT ? get_validated_object() : nullptr;
    if (obj == nullptr) {
        return ::RID();
    }
    // The method name is built once, on first use, and reused by later calls.
    static const StringName get_rid_name("get_rid");
    Callable::CallError ce;
    // Called with no arguments; the call error is checked rather than assumed.
    const Variant ret = obj->callp(get_rid_name, nullptr, 0, ce);
    // A failed call and a result of another type both yield an empty RID.
    if (ce.error == Callable::CallError::CALL_OK && ret.type == RID) {
        return *ret._inline_ptr<::RID>();
    }
    return ::RID();
}

Variant::operator Callable() const {
    // Callable, Signal and Dictionary accept only their own type; anything else gives a default
    // value.
    return type == CALLABLE ? *_inline_ptr<Callable>() : Callable();
}

Variant::operator Signal() const {
    return type == SIGNAL ? *_inline_ptr<Signal>() : Signal();
}

Variant::operator Dictionary() const {
    return type == DICTIONARY ? *_inline_ptr<Dictionary>() : Dictionary();
}

Variant::operator Array() const {
    switch (type) {
        case ARRAY:
            // Same type returns the stored Array. Each packed type is rebuilt element by element
            // through packed_to_array, so the result is a new Array filled from the packed data.
            return *_inline_ptr<Array>();
        case PACKED_BYTE_ARRAY:
            return variant_conversion::packed_to_array(*VariantInternal::get<PackedByteArray>(this));
        case PACKED_INT32_ARRAY:
            return variant_conversion::packed_to_array(*VariantInternal::get<PackedInt32Array>(this));
        case PACKED_INT64_ARRAY:
            return variant_conversion::packed_to_array(*VariantInternal::get<PackedInt64Array>(this));
        case PACKED_FLOAT32_ARRAY:
            return variant_conversion::packed_to_array(*VariantInternal::get<PackedFloat32Array>(this));
        case PACKED_FLOAT64_ARRAY:
            return variant_conversion::packed_to_array(*VariantInternal::get<PackedFloat64Array>(this));
        case PACKED_STRING_ARRAY:
            return variant_conversion::packed_to_array(*VariantInternal::get<PackedStringArray>(this));
        case PACKED_VECTOR2_ARRAY:
            return variant_conversion::packed_to_array(*VariantInternal::get<PackedVector2Array>(this));
        case PACKED_VECTOR3_ARRAY:
            return variant_conversion::packed_to_array(*VariantInternal::get<PackedVector3Array>(this));
        case PACKED_COLOR_ARRAY:
            return variant_conversion::packed_to_array(*VariantInternal::get<PackedColorArray>(this));
        case PACKED_VECTOR4_ARRAY:
            return variant_conversion::packed_to_array(*VariantInternal::get<PackedVector4Array>(this));
        default:
            // Every non-array type, DICTIONARY included, gives an empty Array, and the container
            // operators below inherit this.
            return Array();
    }
}

Variant::operator PackedByteArray() const {
    // All packed operators share to_packed; the template argument is the element type.
    return variant_conversion::to_packed<uint8_t>(*this);
}
Variant::operator PackedInt32Array() const {
    return variant_conversion::to_packed<int32_t>(*this);
}
Variant::operator PackedInt64Array() const {
    return variant_conversion::to_packed<int64_t>(*this);
}
Variant::operator PackedFloat32Array() const {
    return variant_conversion::to_packed<float>(*this);
}
Variant::operator PackedFloat64Array() const {
    return variant_conversion::to_packed<double>(*this);
}
Variant::operator PackedStringArray() const {
    return variant_conversion::to_packed<String>(*this);
}
Variant::operator PackedVector2Array() const {
    return variant_conversion::to_packed<Vector2>(*this);
}
Variant::operator PackedVector3Array() const {
    return variant_conversion::to_packed<Vector3>(*this);
}
Variant::operator PackedColorArray() const {
    return variant_conversion::to_packed<Color>(*this);
}
Variant::operator PackedVector4Array() const {
    return variant_conversion::to_packed<Vector4>(*this);
}

Variant::operator Vector<::RID>() const {
    // Goes through operator Array, so packed and plain arrays both work and any other type gives
    // an empty vector.
    const Array array = operator Array();
    Vector<::RID> result;
    result.resize(array.size());
    for (int i = 0; i < array.size(); i++) {
        // Each element uses operator RID, so OBJECT elements trigger a get_rid call and other
        // types become empty RIDs.
        result.set(i, array[i].operator ::RID());
    }
    return result;
}

Variant::operator Vector<Face3>() const {
    // Read as packed Vector3 points, so an ARRAY of vectors is accepted too.
    const PackedVector3Array points = operator PackedVector3Array();
    // Points are grouped in threes and any remainder is dropped: 7 points give 2 faces.
    const int count = points.size() / 3;
    Vector<Face3> faces;
    faces.resize(count);
    Face3 *out = faces.ptrw();
    const Vector3 *in = points.ptr();
    for (int i = 0; i < count; i++) {
        out[i] = Face3(in[i * 3], in[i * 3 + 1], in[i * 3 + 2]);
    }
    return faces;
}

Variant::operator Vector<Plane>() const {
    const Array array = operator Array();
    Vector<Plane> result;
    result.resize(array.size());
    for (int i = 0; i < array.size(); i++) {
        // Elements that are not PLANE become default Plane values.
        result.set(i, array[i].operator Plane());
    }
    return result;
}

Variant::operator IPAddress() const {
    // Relies on the byte, int32, int64, float32 and float64 packed types being consecutive in the
    // enum. Any of them is converted to 32-bit parts, with floats truncated.
    if (type >= PACKED_BYTE_ARRAY && type <= PACKED_FLOAT64_ARRAY) {
        const PackedInt32Array parts = operator PackedInt32Array();
        // Only exactly four parts are used, as the four address components; any other size falls
        // through to the string path.
        if (parts.size() == 4) {
            return IPAddress(uint32_t(parts[0]), uint32_t(parts[1]), uint32_t(parts[2]), uint32_t(parts[3]));
        }
    }
    // Everything else is stringified and parsed by the IPAddress string constructor.
    return IPAddress(operator String());
}

Variant::operator Vector<Variant>() const {
    const Array array = operator Array();
    Vector<Variant> result;
    result.resize(array.size());
    for (int i = 0; i < array.size(); i++) {
        // A plain element copy of the Array; as with the other container operators, non-array
        // sources give an empty vector.
        result.set(i, array[i]);
    }
    return result;
}
