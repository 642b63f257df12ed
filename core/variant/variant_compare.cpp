/*
 * Defines Variant equality, ordering and hashing. operator== and identity_compare both reach
 * hash_compare, which matches same-typed values field by field, counts two NaN floats as equal
 * when the comparison is semantic, and falls back to the OP_EQUAL evaluator. != and < check the
 * types, then use the evaluator directly. recursive_hash sends dictionaries and arrays to their
 * own recursive hashes; every other type goes to a packed, math or scalar hasher, chosen by ranges
 * of the Type enum. Two comparators at the end let a String and a StringName with the same text
 * match and sort together.
 */
#include "core/variant/variant.h"

#include "core/templates/hashfuncs.h"
#include "core/variant/variant_internal.h"

#include <cmath>

namespace variant_compare {

template <typename T>
bool packed_is_same(const Vector<T> &p_a, const Vector<T> &p_b) {
    // Sizes first, then element by element: float elements treat two NaNs as equal, and any other
    // type uses its own is_same. Two empty arrays are the same.
    if (p_a.size() != p_b.size()) {
        return false;
    }
    const T *a = p_a.ptr();
    const T *b = p_b.ptr();
    for (int i = 0; i < p_a.size(); i++) {
        if constexpr (std::is_floating_point_v<T>) {
            // 0.0 and -0.0 pass this test, because == holds between them.
            if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) {
                return false;
            }
        } else if (!a[i].is_same(b[i])) {
            return false;
        }
    }
    return true;
}

// Feeds every float of a plain math value, finalised.
template <typename T>
uint32_t hash_floats(const T &p_value) {
    // The assert checks only the size. The loop reads the value as a flat run of real_t, so T must
    // hold nothing but real_t fields.
    static_assert(sizeof(T) % sizeof(real_t) == 0, "Math values are made of floats.");
    const real_t *f = reinterpret_cast<const real_t *>(&p_value);
    uint32_t h = HASH_MURMUR3_DEFAULT_SEED;
    for (size_t i = 0; i < sizeof(T) / sizeof(real_t); i++) {
        h = hash_murmur3_one_float(f[i], h);
    }
    return hash_murmur3_finalize(h);
}

// Walks T as int32_t words, reading sizeof(T) / 4 of them: 2 steps for Vector2i, 4 for Rect2i. The
// running hash is finalised once at the end.
template <typename T>
uint32_t hash_ints(const T &p_value) {
    const int32_t *v = reinterpret_cast<const int32_t *>(&p_value);
    uint32_t h = HASH_MURMUR3_DEFAULT_SEED;
    for (size_t i = 0; i < sizeof(T) / sizeof(int32_t); i++) {
        h = hash_murmur3_step_32(uint32_t(v[i]), h);
    }
    return hash_murmur3_finalize(h);
}

template <typename T>
uint32_t hash_packed_bytes(const Vector<T> &p_array) {
    if (p_array.is_empty()) {
        // Two steps of 0 from the seed, unfinalised.
        return hash_murmur3_step_64(0, HASH_MURMUR3_DEFAULT_SEED);
    }
    // The bytes are hashed as they sit in memory, so a byte array and an int32 array with
    // identical bytes hash alike.
    return hash_murmur3_buffer(p_array.ptr(), int(p_array.size() * sizeof(T)), HASH_MURMUR3_DEFAULT_SEED);
}

template <typename T>
uint32_t hash_packed_reals(const Vector<T> &p_array) {
    // An empty array hashes a single 0 from the seed without finalising, while non-empty arrays
    // are finalised.
    if (p_array.is_empty()) {
        if constexpr (std::is_same_v<T, float>) {
            return hash_murmur3_one_float(0.0f, HASH_MURMUR3_DEFAULT_SEED);
        } else {
            return hash_murmur3_one_double(0.0, HASH_MURMUR3_DEFAULT_SEED);
        }
    }
    uint32_t h = HASH_MURMUR3_DEFAULT_SEED;
    for (const T &value : p_array) {
        if constexpr (std::is_same_v<T, float>) {
            h = hash_murmur3_one_float(value, h);
        } else {
            h = hash_murmur3_one_double(value, h);
        }
    }
    return hash_murmur3_finalize(h);
}

template <typename T>
uint32_t hash_packed_vectors(const Vector<T> &p_array) {
    // An empty array returns the bare seed. Otherwise every element is read as sizeof(T) /
    // sizeof(real_t) values, all fed into one running hash that is finalised once.
    if (p_array.is_empty()) {
        return HASH_MURMUR3_DEFAULT_SEED;
    }
    uint32_t h = HASH_MURMUR3_DEFAULT_SEED;
    for (const T &value : p_array) {
        const real_t *f = reinterpret_cast<const real_t *>(&value);
        for (size_t i = 0; i < sizeof(T) / sizeof(real_t); i++) {
            h = hash_murmur3_one_float(f[i], h);
        }
    }
    return hash_murmur3_finalize(h);
}

uint32_t hash_string_name(const StringName &p_name) {
    // The empty StringName gets the fixed empty hash instead of a call to its hash().
    return p_name == StringName() ? StringName::get_empty_hash() : p_name.hash();
}

// Runs the operator evaluator and booleanizes whatever result it leaves.
bool evaluate_bool(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
    bool valid = true;
    Variant result;
    Variant::evaluate(p_op, p_a, p_b, result, valid);
    return result.booleanize();
}

// A String or StringName as text; the empty name is the empty text.
String string_like_text(const Variant &p_value) {
    // Only STRING is tested, and anything else is read as a StringName, so both callers pass only
    // these two types.
    if (p_value.get_type() == Variant::STRING) {
        return *VariantInternal::get<String>(&p_value);
    }
    return String(*VariantInternal::get<StringName>(&p_value));
}

} // namespace variant_compare

bool Variant::operator==(const Variant &p_variant) const {
    // Semantic hash_compare at depth 0, so == treats two NaN floats as equal.
    return hash_compare(p_variant, 0, true);
}

bool Variant::operator!=(const Variant &p_variant) const {
    // Mismatched types are unequal; otherwise the evaluator decides, through a different path from
    // operator==.
    if (type != p_variant.type) {
        return true;
    }
    return variant_compare::evaluate_bool(OP_NOT_EQUAL, *this, p_variant);
}

bool Variant::operator<(const Variant &p_variant) const {
    // Mismatched types order by their Type enum value before any content is looked at.
    if (type != p_variant.type) {
        return type < p_variant.type;
    }
    return variant_compare::evaluate_bool(OP_LESS, *this, p_variant);
}

// The recursion count, plus one, reaches only dictionaries and arrays, and the semantic flag
// changes only the FLOAT case.
bool Variant::hash_compare(const Variant &p_variant, int p_recursion_count, bool p_semantic_comparison) const {
    if (type != p_variant.type) {
        return false;
    }

    switch (type) {
        case INT:
            return _data._int == p_variant._data._int;
        case STRING_NAME:
            return *_inline_ptr<StringName>() == *p_variant._inline_ptr<StringName>();
        case FLOAT: {
            const double a = _data._float;
            const double b = p_variant._data._float;
            // With the semantic flag off, NaN never equals NaN; 0.0 and -0.0 are equal either way.
            return a == b || (p_semantic_comparison && std::isnan(a) && std::isnan(b));
        }
        case STRING:
            return *_inline_ptr<String>() == *p_variant._inline_ptr<String>();
        case VECTOR2I:
            return *_inline_ptr<Vector2i>() == *p_variant._inline_ptr<Vector2i>();
        case VECTOR3I:
            return *_inline_ptr<Vector3i>() == *p_variant._inline_ptr<Vector3i>();
        case RECT2I:
            return *_inline_ptr<Rect2i>() == *p_variant._inline_ptr<Rect2i>();
        case VECTOR4I:
            return *_inline_ptr<Vector4i>() == *p_variant._inline_ptr<Vector4i>();
        // The inline float types go through is_same, while the transform, AABB, basis and
        // projection cases dereference _data pointers instead of _inline_ptr.
        case VECTOR2:
            return _inline_ptr<Vector2>()->is_same(*p_variant._inline_ptr<Vector2>());
        case VECTOR3:
            return _inline_ptr<Vector3>()->is_same(*p_variant._inline_ptr<Vector3>());
        case VECTOR4:
            return _inline_ptr<Vector4>()->is_same(*p_variant._inline_ptr<Vector4>());
        case RECT2:
            return _inline_ptr<Rect2>()->is_same(*p_variant._inline_ptr<Rect2>());
        case PLANE:
            return _inline_ptr<Plane>()->is_same(*p_variant._inline_ptr<Plane>());
        case QUATERNION:
            return _inline_ptr<Quaternion>()->is_same(*p_variant._inline_ptr<Quaternion>());
        case COLOR:
            return _inline_ptr<Color>()->is_same(*p_variant._inline_ptr<Color>());
        case TRANSFORM2D:
            return _data._transform2d->is_same(*p_variant._data._transform2d);
        case AABB:
            return _data._aabb->is_same(*p_variant._data._aabb);
        case BASIS:
            return _data._basis->is_same(*p_variant._data._basis);
        case TRANSFORM3D:
            return _data._transform3d->is_same(*p_variant._data._transform3d);
        case PROJECTION:
            return _data._projection->is_same(*p_variant._data._projection);
        case DICTIONARY:
            return _inline_ptr<Dictionary>()->recursive_equal(*p_variant._inline_ptr<Dictionary>(),
                                                              p_recursion_count + 1);
        case ARRAY:
            return _inline_ptr<Array>()->recursive_equal(*p_variant._inline_ptr<Array>(), p_recursion_count + 1);
        case PACKED_FLOAT32_ARRAY:
            return variant_compare::packed_is_same(*VariantInternal::get<PackedFloat32Array>(this),
                                                   *VariantInternal::get<PackedFloat32Array>(&p_variant));
        case PACKED_FLOAT64_ARRAY:
            return variant_compare::packed_is_same(*VariantInternal::get<PackedFloat64Array>(this),
                                                   *VariantInternal::get<PackedFloat64Array>(&p_variant));
        case PACKED_VECTOR2_ARRAY:
            return variant_compare::packed_is_same(*VariantInternal::get<PackedVector2Array>(this),
                                                   *VariantInternal::get<PackedVector2Array>(&p_variant));
        case PACKED_VECTOR3_ARRAY:
            return variant_compare::packed_is_same(*VariantInternal::get<PackedVector3Array>(this),
                                                   *VariantInternal::get<PackedVector3Array>(&p_variant));
        case PACKED_COLOR_ARRAY:
            return variant_compare::packed_is_same(*VariantInternal::get<PackedColorArray>(this),
                                                   *VariantInternal::get<PackedColorArray>(&p_variant));
        case PACKED_VECTOR4_ARRAY:
            return variant_compare::packed_is_same(*VariantInternal::get<PackedVector4Array>(this),
                                                   *VariantInternal::get<PackedVector4Array>(&p_variant));
        // Every type not listed falls to OP_EQUAL, including NIL, BOOL, NODE_PATH, RID, OBJECT,
        // CALLABLE, SIGNAL and the byte, int and string packed arrays.
        default:
            return variant_compare::evaluate_bool(OP_EQUAL, *this, p_variant);
    }
}

// Shared containers match by identity, not content: objects, dictionaries and arrays by id, packed
// arrays by the storage pointer. Two arrays with equal contents built separately are not
// identical, and any other type falls back to semantic equality.
bool Variant::identity_compare(const Variant &p_variant) const {
    if (type != p_variant.type) {
        return false;
    }
    switch (type) {
        case OBJECT:
            return _get_obj().id == p_variant._get_obj().id;
        case DICTIONARY:
            return _inline_ptr<Dictionary>()->id() == p_variant._inline_ptr<Dictionary>()->id();
        case ARRAY:
            return _inline_ptr<Array>()->id() == p_variant._inline_ptr<Array>()->id();
        case PACKED_BYTE_ARRAY:
        case PACKED_INT32_ARRAY:
        case PACKED_INT64_ARRAY:
        case PACKED_FLOAT32_ARRAY:
        case PACKED_FLOAT64_ARRAY:
        case PACKED_STRING_ARRAY:
        case PACKED_VECTOR2_ARRAY:
        case PACKED_VECTOR3_ARRAY:
        case PACKED_COLOR_ARRAY:
        case PACKED_VECTOR4_ARRAY:
            return _data.packed_array == p_variant._data.packed_array;
        default:
            return hash_compare(p_variant, 0, true);
    }
}

uint32_t Variant::hash() const {
    // Starts the recursion count at 0.
    return recursive_hash(0);
}

namespace variant_compare {

// Values that hash by their own rule: numbers, text, handles.
static uint32_t hash_scalar(const Variant &p_value) {
    switch (p_value.get_type()) {
        case Variant::BOOL:
            // A bool hashes to exactly 1 or 0, with no mixing.
            return *VariantInternal::get<bool>(&p_value) ? 1 : 0;
        case Variant::INT:
            return hash_wang_64_to_32(uint64_t(*VariantInternal::get<int64_t>(&p_value)));
        case Variant::RID:
            return hash_wang_64_to_32(VariantInternal::get<::RID>(&p_value)->get_id());
        case Variant::OBJECT:
            // An object hashes by its pointer address, not by its id.
            return hash_wang_64_to_32(uint64_t(uintptr_t(VariantInternal::get_obj(&p_value).obj)));
        case Variant::FLOAT:
            return hash_murmur3_one_double(*VariantInternal::get<double>(&p_value), HASH_MURMUR3_DEFAULT_SEED);
        case Variant::STRING:
            return VariantInternal::get<String>(&p_value)->hash();
        case Variant::STRING_NAME:
            return hash_string_name(*VariantInternal::get<StringName>(&p_value));
        case Variant::NODE_PATH:
            return VariantInternal::get<NodePath>(&p_value)->hash();
        case Variant::CALLABLE:
            return VariantInternal::get<Callable>(&p_value)->hash();
        case Variant::SIGNAL: {
            const Signal &s = *VariantInternal::get<Signal>(&p_value);
            const uint32_t h = hash_string_name(s.get_name());
            // The name's hash seeds one 64-bit step that mixes in the object id.
            return hash_murmur3_step_64(uint64_t(s.get_object_id()), h);
        }
        default:
            // NIL and any other type not listed hash to 0.
            return 0;
    }
}

// Math values hash their components.
static uint32_t hash_math(const Variant &p_value) {
    // Float types go through hash_floats and int types through hash_ints, and each result is
    // finalised; any other type gives 0.
    switch (p_value.get_type()) {
        case Variant::VECTOR2:
            return hash_floats(*VariantInternal::get<Vector2>(&p_value));
        case Variant::VECTOR3:
            return hash_floats(*VariantInternal::get<Vector3>(&p_value));
        case Variant::RECT2:
            return hash_floats(*VariantInternal::get<Rect2>(&p_value));
        case Variant::VECTOR4:
            return hash_floats(*VariantInternal::get<Vector4>(&p_value));
        case Variant::PLANE:
            return hash_floats(*VariantInternal::get<Plane>(&p_value));
        case Variant::QUATERNION:
            return hash_floats(*VariantInternal::get<Quaternion>(&p_value));
        case Variant::COLOR:
            return hash_floats(*VariantInternal::get<Color>(&p_value));
        case Variant::TRANSFORM2D:
            return hash_floats(*VariantInternal::get<Transform2D>(&p_value));
        case Variant::AABB:
            return hash_floats(*VariantInternal::get<::AABB>(&p_value));
        case Variant::BASIS:
            return hash_floats(*VariantInternal::get<Basis>(&p_value));
        case Variant::TRANSFORM3D:
            return hash_floats(*VariantInternal::get<Transform3D>(&p_value));
        case Variant::PROJECTION:
            return hash_floats(*VariantInternal::get<Projection>(&p_value));
        case Variant::VECTOR2I:
            return hash_ints(*VariantInternal::get<Vector2i>(&p_value));
        case Variant::VECTOR3I:
            return hash_ints(*VariantInternal::get<Vector3i>(&p_value));
        case Variant::RECT2I:
            return hash_ints(*VariantInternal::get<Rect2i>(&p_value));
        case Variant::VECTOR4I:
            return hash_ints(*VariantInternal::get<Vector4i>(&p_value));
        default:
            return 0;
    }
}

static uint32_t hash_packed(const Variant &p_value) {
    // Byte, int32 and int64 arrays hash their raw bytes, and float arrays hash each element at its
    // own width. A string array steps each string's hash, with the bare seed for an empty one.
    switch (p_value.get_type()) {
        case Variant::PACKED_BYTE_ARRAY:
            return hash_packed_bytes(*VariantInternal::get<PackedByteArray>(&p_value));
        case Variant::PACKED_INT32_ARRAY:
            return hash_packed_bytes(*VariantInternal::get<PackedInt32Array>(&p_value));
        case Variant::PACKED_INT64_ARRAY:
            return hash_packed_bytes(*VariantInternal::get<PackedInt64Array>(&p_value));
        case Variant::PACKED_FLOAT32_ARRAY:
            return hash_packed_reals(*VariantInternal::get<PackedFloat32Array>(&p_value));
        case Variant::PACKED_FLOAT64_ARRAY:
            return hash_packed_reals(*VariantInternal::get<PackedFloat64Array>(&p_value));
        case Variant::PACKED_STRING_ARRAY: {
            const PackedStringArray &array = *VariantInternal::get<PackedStringArray>(&p_value);
            if (array.is_empty()) {
                return HASH_MURMUR3_DEFAULT_SEED;
            }
            uint32_t h = HASH_MURMUR3_DEFAULT_SEED;
            for (const String &s : array) {
                h = hash_murmur3_step_32(s.hash(), h);
            }
            return hash_murmur3_finalize(h);
        }
        case Variant::PACKED_VECTOR2_ARRAY:
            return hash_packed_vectors(*VariantInternal::get<PackedVector2Array>(&p_value));
        case Variant::PACKED_VECTOR3_ARRAY:
            return hash_packed_vectors(*VariantInternal::get<PackedVector3Array>(&p_value));
        case Variant::PACKED_COLOR_ARRAY:
            return hash_packed_vectors(*VariantInternal::get<PackedColorArray>(&p_value));
        case Variant::PACKED_VECTOR4_ARRAY:
            return hash_packed_vectors(*VariantInternal::get<PackedVector4Array>(&p_value));
        default:
            return 0;
    }
}

} // namespace variant_compare

uint32_t Variant::recursive_hash(int p_recursion_count) const {
    // Dictionaries and arrays are tested before the range checks, so they never reach the packed
    // or math hashers, wherever they sit in the enum.
    if (type == DICTIONARY) {
        return _inline_ptr<Dictionary>()->recursive_hash(p_recursion_count);
    }
    if (type == ARRAY) {
        return _inline_ptr<Array>()->recursive_hash(p_recursion_count);
    }
    // This dispatch depends on the Type order: every type from PACKED_BYTE_ARRAY on counts as
    // packed, and VECTOR2..COLOR goes to hash_math, where a type in that range that it does not
    // list hashes to 0.
    if (type >= PACKED_BYTE_ARRAY) {
        return variant_compare::hash_packed(*this);
    }
    if (type >= VECTOR2 && type <= COLOR) {
        return variant_compare::hash_math(*this);
    }
    return variant_compare::hash_scalar(*this);
}

bool StringLikeVariantComparator::compare(const Variant &p_lhs, const Variant &p_rhs) {
    // Same-type equality comes first. After that only a String against a StringName compares by
    // text, so "a" and &"a" match; other mixed pairs, even INT with FLOAT, do not.
    if (p_lhs.hash_compare(p_rhs, 0, true)) {
        return true;
    }
    const Variant::Type a = p_lhs.get_type();
    const Variant::Type b = p_rhs.get_type();
    if ((a == Variant::STRING && b == Variant::STRING_NAME) || (a == Variant::STRING_NAME && b == Variant::STRING)) {
        return variant_compare::string_like_text(p_lhs) == variant_compare::string_like_text(p_rhs);
    }
    return false;
}

bool StringLikeVariantOrder::compare(const Variant &p_lhs, const Variant &p_rhs) {
    const Variant::Type a = p_lhs.get_type();
    const Variant::Type b = p_rhs.get_type();
    const bool a_text = a == Variant::STRING || a == Variant::STRING_NAME;
    const bool b_text = b == Variant::STRING || b == Variant::STRING_NAME;
    // Text types are compared before the type rule, so Strings and StringNames interleave by
    // content.
    if (a_text && b_text) {
        // Code points as unsigned values; a proper prefix comes first.
        return variant_compare::string_like_text(p_lhs) < variant_compare::string_like_text(p_rhs);
    }
    // Other mixed pairs sort by Type value, and same-type pairs use OP_LESS.
    if (a != b) {
        return a < b;
    }
    return variant_compare::evaluate_bool(Variant::OP_LESS, p_lhs, p_rhs);
}
