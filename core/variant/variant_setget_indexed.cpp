/*
 * Gives every Variant type a fixed slot in two function tables, one for integer-index access and
 * one for key access. variant_register_indexed_and_keyed_accessors fills them once, and
 * set_indexed, get_indexed, set_keyed, get_keyed, has_key and the
 * Variant::get_member_*_indexed/keyed lookups read them afterwards. A checked call goes from the
 * public method through the slot for the value's own type to a family's set or get. That function
 * reports r_valid for a completed access and r_oob for an index or key that was not there. A type
 * with no slot answers with both flags false and a nil result. The checked forms test the index,
 * the validated form trusts the value's type, and the raw indexed forms skip position's range
 * test.
 */
#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_setget_internal.h"

#include <type_traits>

// Access by integer index and by key. Every indexable type is one family
// built from an access description (its element kind, count, and how an
// element is read and written); the tables hand the family's functions to
// the generic entry points, the script compiler and the extension interface.

namespace variant_setget_indexed {

using variant_setget_kinds::ExactKind;
using variant_setget_kinds::NumberKind;

// One type's slot in the index table. Every type without a family keeps the default state: all
// pointers null, element type NIL and registered false. The public methods test registered, not
// the pointers.
struct IndexedAccessorEntry {
    Variant::IndexedSetterFn setter = nullptr;
    Variant::IndexedGetterFn getter = nullptr;
    // Expects a value already of element_type, so only the index is tested.
    Variant::IndexedValidatedSetterFn validated_setter = nullptr;
    // Gets the same function as getter, because reading never needs a value check.
    Variant::IndexedGetterFn validated_getter = nullptr;
    Variant::IndexedPtrSetterFn ptr_setter = nullptr;
    Variant::IndexedPtrGetterFn ptr_getter = nullptr;
    // Element count for the compiler: the fixed count for components and columns, 0 for Array, and
    // the entry count for Dictionary.
    Variant::IndexedSizeFn size_getter = nullptr;
    // Reported by get_indexed_element_type. It is NIL for Array and Dictionary, where it stands
    // for any type.
    Variant::Type element_type = Variant::NIL;
    // Only Array passes a non-default usage here (PROPERTY_USAGE_NIL_IS_VARIANT).
    uint32_t element_usage = PROPERTY_USAGE_DEFAULT;
    // set_indexed and get_indexed read this flag to tell a type with no index access from an
    // access that failed.
    bool registered = false;
};

// One type's slot in the key table. Only Dictionary and Object are given one, so keyed calls on
// every other type report invalid.
struct KeyedAccessorEntry {
    Variant::KeyedSetterFn setter = nullptr;
    Variant::KeyedGetterFn getter = nullptr;
    Variant::KeyedCheckerFn checker = nullptr;
    Variant::KeyedPtrSetterFn ptr_setter = nullptr;
    Variant::KeyedPtrGetterFn ptr_getter = nullptr;
    Variant::KeyedPtrCheckerFn ptr_checker = nullptr;
    bool registered = false;
};

// Indexed by Variant::Type and holding default entries until registration, so a lookup made
// earlier finds every type unregistered.
IndexedAccessorEntry indexed_accessors[Variant::VARIANT_MAX];
KeyedAccessorEntry keyed_accessors[Variant::VARIANT_MAX];

// The raw extension form takes the low 32 bits of the index for the
// fixed-size types.
inline int64_t low_index(int64_t p_index) {
    // Example: 4294967298 (2^32 + 2) keeps only its low bits and becomes 2, and 4294967295 reads
    // as -1.
    return int32_t(uint32_t(uint64_t(p_index)));
}

// Counts a negative index from the end; the result may still lie outside.
inline int64_t wrap_index(int64_t p_index, int64_t p_count) {
    // Example with count 3: -1 gives 2, 2 stays 2, -4 gives -1 and 5 stays 5. Callers must
    // therefore still compare the result with 0 and the count.
    return p_index < 0 ? p_index + p_count : p_index;
}

// The six functions of an indexed family from its access description.
// Numeric elements test the index before the value; whole-value elements
// (strings, vectors, columns) refuse a value of another type first.
template <typename Access>
struct IndexedFamily {
    using Base = typename Access::Base;
    using Kind = typename Access::Kind;
    using Native = typename Kind::Native;
    // True for strings, vectors and columns, false for integer and float elements. set uses it to
    // choose which failure to report when both the index and the value are bad.
    static constexpr bool VALUE_FIRST = !std::is_arithmetic_v<Native>;

    // The element the index denotes, or -1.
    static int64_t position(const Base &p_base, int64_t p_index) {
        const int64_t count = Access::count(p_base);
        // Components and columns set WRAP false, so -1 is out of range for them. Strings and
        // packed arrays wrap: for a string of length 4, -1 becomes 3 and -5 stays out of range.
        const int64_t at = Access::WRAP ? wrap_index(p_index, count) : p_index;
        return at >= 0 && at < count ? at : -1;
    }
    // Used only by the raw forms, with no range test. For non-wrapping types the index is first
    // cut to its low 32 bits. The caller must pass an index that names an existing element.
    static int64_t raw_position(const Base &p_base, int64_t p_index) {
        return Access::WRAP ? wrap_index(p_index, Access::count(p_base)) : low_index(p_index);
    }

    // Converts the value before testing the index so that both outcomes are known. The element is
    // written only when both pass, and otherwise the base is left unchanged.
    static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
        Base &base = *VariantInternal::get<Base>(p_base);
        // Value-initialised so that a refused conversion still leaves a defined value, which is
        // then never written.
        Native native{};
        const bool accepted = Kind::from_variant(*p_value, native);
        // Example: a Vector2 with index 5 and a String value gives r_oob true and r_valid false. A
        // PackedStringArray with index 5 and an int gives r_oob false and r_valid false, because
        // VALUE_FIRST reports the wrong type first.
        const int64_t at = position(base, p_index);
        *r_oob = at < 0 && (accepted || !VALUE_FIRST);
        *r_valid = accepted && at >= 0;
        if (*r_valid) {
            Access::write(base, at, native);
        }
    }
    // Leaves r_value untouched when the index is out of range. Otherwise store_part re-types
    // r_value to the element type, so a Vector2 component comes back as FLOAT and a Vector2i
    // component as INT.
    static void get(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
        const Base &base = *VariantInternal::get<Base>(p_base);
        const int64_t at = position(base, p_index);
        *r_oob = at < 0;
        if (at >= 0) {
            variant_setget_kinds::store_part<Kind>(Access::read(base, at), r_value);
        }
    }
    // The caller guarantees that p_value already holds the element type (FLOAT or INT for numbers,
    // the exact type otherwise). Only the index is tested, and the value is read without any type
    // check.
    static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
        Base &base = *VariantInternal::get<Base>(p_base);
        const int64_t at = position(base, p_index);
        *r_oob = at < 0;
        if (at >= 0) {
            Access::write(base, at, Kind::from_validated(p_value));
        }
    }
    // The element arrives in the extension encoding (int64_t or double for numbers), and
    // Kind::from_ptr narrows it to the stored type.
    static void ptr_set(void *p_base, int64_t p_index, const void *p_element) {
        Base &base = *static_cast<Base *>(p_base);
        Access::write(base, raw_position(base, p_index), Kind::from_ptr(p_element));
    }
    // Numeric elements are widened back to int64_t or double before they are stored at r_element.
    static void ptr_get(const void *p_base, int64_t p_index, void *r_element) {
        const Base &base = *static_cast<const Base *>(p_base);
        Kind::to_ptr(Access::read(base, raw_position(base, p_index)), r_element);
    }
    // Fixed for components and columns (4 for Color, 3 for Transform2D) and the current length for
    // strings and packed arrays.
    static uint64_t get_indexed_size(const Variant *p_base) {
        return uint64_t(Access::count(*VariantInternal::get<Base>(p_base)));
    }
};

// Components of the vectors, Quaternion and Color.
template <typename T, typename Elem, int COUNT>
struct ComponentAccess {
    using Base = T;
    using Kind = NumberKind<Elem>;
    // No wrapping, so the checked forms accept only 0 to COUNT-1.
    static constexpr bool WRAP = false;
    static int64_t count(const T &) { return COUNT; }
    // The index is narrowed to int for the type's operator[]. The checked forms have already
    // limited it to 0..COUNT-1.
    static Elem read(const T &p_base, int64_t p_at) { return p_base[int(p_at)]; }
    static void write(T &r_base, int64_t p_at, Elem p_value) { r_base[int(p_at)] = p_value; }
};

// The stored columns of Transform2D and Projection.
template <typename T, typename Column, int COUNT>
struct ColumnAccess {
    using Base = T;
    using Kind = ExactKind<Column>;
    static constexpr bool WRAP = false;
    // Transform2D has 3 Vector2 columns and Projection has 4 Vector4 columns. A column can be
    // replaced only by a value of exactly the column type.
    static int64_t count(const T &) { return COUNT; }
    static const Column &read(const T &p_base, int64_t p_at) { return p_base.columns[p_at]; }
    static void write(T &r_base, int64_t p_at, const Column &p_value) { r_base.columns[p_at] = p_value; }
};

// Basis stores rows: column j is element j of each row.
struct BasisColumnAccess {
    using Base = Basis;
    using Kind = ExactKind<Vector3>;
    static constexpr bool WRAP = false;
    static int64_t count(const Basis &) { return 3; }
    // get_column gathers element j of each of the three rows into a new Vector3, so read returns a
    // copy rather than a reference.
    static Vector3 read(const Basis &p_base, int64_t p_at) { return p_base.get_column(int(p_at)); }
    // set_column scatters the three components back into element j of each row.
    static void write(Basis &r_base, int64_t p_at, const Vector3 &p_value) { r_base.set_column(int(p_at), p_value); }
};

// Characters: an empty string written removes the character, otherwise its
// first character replaces it.
struct StringAccess {
    using Base = String;
    using Kind = ExactKind<String>;
    // Strings wrap, so -1 names the last character.
    static constexpr bool WRAP = true;
    static int64_t count(const String &p_base) { return p_base.length(); }
    // Returns a one-character String rather than a code point.
    static String read(const String &p_base, int64_t p_at) { return p_base.substr(int(p_at), 1); }
    static void write(String &r_base, int64_t p_at, const String &p_value) {
        // The raw form comes here unchecked; the terminator is not a character.
        ERR_FAIL_INDEX(p_at, r_base.length());
        // Example: for "abc" at index 1, writing "" gives "ac" and writing "xyz" gives "axc".
        // Erasing shortens the string, so later indices shift down by one.
        if (p_value.is_empty()) {
            r_base = r_base.erase(int(p_at), 1);
        } else {
            r_base.set(int(p_at), p_value[0]);
        }
    }
};

// Elements of a packed array; Vector::set copies a shared buffer first.
template <typename Elem, typename ElemKind>
struct PackedAccess {
    using Base = Vector<Elem>;
    using Kind = ElemKind;
    // Packed arrays wrap, so -1 names the last element.
    static constexpr bool WRAP = true;
    static int64_t count(const Base &p_base) { return p_base.size(); }
    static const Elem &read(const Base &p_base, int64_t p_at) { return p_base[p_at]; }
    static void write(Base &r_base, int64_t p_at, const Elem &p_value) { r_base.set(p_at, p_value); }
};

// Numeric packed arrays accept INT or FLOAT and convert it (a byte array keeps the low 8 bits of
// an int). The value-typed arrays accept only their exact element type.
template <typename Elem>
using PackedNumberAccess = PackedAccess<Elem, NumberKind<Elem>>;
template <typename Elem>
using PackedValueAccess = PackedAccess<Elem, ExactKind<Elem>>;

using VariantIndexedSetGet_String = IndexedFamily<StringAccess>;
using VariantIndexedSetGet_Vector2 = IndexedFamily<ComponentAccess<Vector2, real_t, 2>>;
using VariantIndexedSetGet_Vector2i = IndexedFamily<ComponentAccess<Vector2i, int32_t, 2>>;
using VariantIndexedSetGet_Vector3 = IndexedFamily<ComponentAccess<Vector3, real_t, 3>>;
using VariantIndexedSetGet_Vector3i = IndexedFamily<ComponentAccess<Vector3i, int32_t, 3>>;
using VariantIndexedSetGet_Vector4 = IndexedFamily<ComponentAccess<Vector4, real_t, 4>>;
using VariantIndexedSetGet_Vector4i = IndexedFamily<ComponentAccess<Vector4i, int32_t, 4>>;
using VariantIndexedSetGet_Quaternion = IndexedFamily<ComponentAccess<Quaternion, real_t, 4>>;
using VariantIndexedSetGet_Color = IndexedFamily<ComponentAccess<Color, float, 4>>;
using VariantIndexedSetGet_Transform2D = IndexedFamily<ColumnAccess<Transform2D, Vector2, 3>>;
using VariantIndexedSetGet_Basis = IndexedFamily<BasisColumnAccess>;
using VariantIndexedSetGet_Projection = IndexedFamily<ColumnAccess<Projection, Vector4, 4>>;
using VariantIndexedSetGet_PackedByteArray = IndexedFamily<PackedNumberAccess<uint8_t>>;
using VariantIndexedSetGet_PackedInt32Array = IndexedFamily<PackedNumberAccess<int32_t>>;
using VariantIndexedSetGet_PackedInt64Array = IndexedFamily<PackedNumberAccess<int64_t>>;
using VariantIndexedSetGet_PackedFloat32Array = IndexedFamily<PackedNumberAccess<float>>;
using VariantIndexedSetGet_PackedFloat64Array = IndexedFamily<PackedNumberAccess<double>>;
using VariantIndexedSetGet_PackedVector2Array = IndexedFamily<PackedValueAccess<Vector2>>;
using VariantIndexedSetGet_PackedVector3Array = IndexedFamily<PackedValueAccess<Vector3>>;
using VariantIndexedSetGet_PackedStringArray = IndexedFamily<PackedValueAccess<String>>;
using VariantIndexedSetGet_PackedColorArray = IndexedFamily<PackedValueAccess<Color>>;
using VariantIndexedSetGet_PackedVector4Array = IndexedFamily<PackedValueAccess<Vector4>>;

// Array elements. A read-only array refuses writes as out of bounds; a typed
// array checks (and reports) the value itself, and the write still counts
// as made.
struct VariantIndexedSetGet_Array {
    // The same wrapping test as the packed arrays, made against the array's current size.
    static int64_t position(const Array &p_array, int64_t p_index) {
        const int64_t at = wrap_index(p_index, p_array.size());
        return at >= 0 && at < p_array.size() ? at : -1;
    }
    // Array accepts any value type at this level, so validity is simply the negation of r_oob.
    static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
        validated_set(p_base, p_index, p_value, r_oob);
        *r_valid = !*r_oob;
    }
    static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
        Array &array = *VariantInternal::get<Array>(p_base);
        // Example: for a read-only array of size 3 and index 0, at becomes -1, so set reports
        // r_oob true and r_valid false even though element 0 exists.
        const int64_t at = array.is_read_only() ? -1 : position(array, p_index);
        *r_oob = at < 0;
        if (at >= 0) {
            array.set(int(at), *p_value);
        }
    }
    // Reads take no read-only test, so read-only arrays stay readable.
    static void get(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
        const Array &array = *VariantInternal::get<Array>(p_base);
        const int64_t at = position(array, p_index);
        *r_oob = at < 0;
        if (at >= 0) {
            *r_value = array.get(int(at));
        }
    }
    // Wraps negative indices without testing the result, so the caller must pass an index from
    // -size to size-1.
    static void ptr_set(void *p_base, int64_t p_index, const void *p_element) {
        Array &array = *static_cast<Array *>(p_base);
        array.set(int(wrap_index(p_index, array.size())), *static_cast<const Variant *>(p_element));
    }
    static void ptr_get(const void *p_base, int64_t p_index, void *r_element) {
        const Array &array = *static_cast<const Array *>(p_base);
        *static_cast<Variant *>(r_element) = array.get(int(wrap_index(p_index, array.size())));
    }
    // Arrays report no fixed count to the compiler.
    static uint64_t get_indexed_size(const Variant *) { return 0; }
};

// Dictionary entries under integer keys: the index is the key, never counted.
struct VariantIndexedSetGet_Dictionary {
    // The integer index becomes an INT key. r_valid is Dictionary::set's own result, and r_oob is
    // true exactly when the dictionary is read-only, whatever set returned.
    static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
        Dictionary &dictionary = *VariantInternal::get<Dictionary>(p_base);
        *r_valid = dictionary.set(Variant(p_index), *p_value);
        *r_oob = dictionary.is_read_only();
    }
    // The same as set with the validity dropped, so only r_oob, the read-only flag, reaches the
    // caller.
    static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
        bool valid = false;
        set(p_base, p_index, p_value, &valid, r_oob);
    }
    // Index 3 looks up the INT key 3, not the fourth entry. A missing key counts as out of range,
    // so get_indexed turns it into r_valid false.
    static void get(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
        const Variant *found = VariantInternal::get<Dictionary>(p_base)->getptr(Variant(p_index));
        *r_oob = found == nullptr;
        if (found) {
            *r_value = *found;
        }
    }
    // Writes without reporting, and the result of Dictionary::set is dropped.
    static void ptr_set(void *p_base, int64_t p_index, const void *p_element) {
        static_cast<Dictionary *>(p_base)->set(Variant(p_index), *static_cast<const Variant *>(p_element));
    }
    static void ptr_get(const void *p_base, int64_t p_index, void *r_element) {
        // A missing key reads as nil rather than touching nothing.
        const Variant *found = static_cast<const Dictionary *>(p_base)->getptr(Variant(p_index));
        *static_cast<Variant *>(r_element) = found ? *found : Variant();
    }
    // Reports the entry count, even though the index is a key rather than a position.
    static uint64_t get_indexed_size(const Variant *p_base) {
        return uint64_t(VariantInternal::get<Dictionary>(p_base)->size());
    }
};

// Keys of any type are used as given, and Dictionary::set and getptr do the work.
struct VariantKeyedSetGetDictionary {
    static void set(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
        *r_valid = VariantInternal::get<Dictionary>(p_base)->set(*p_key, *p_value);
    }
    // A missing key sets r_valid false and leaves r_value untouched.
    static void get(const Variant *p_base, const Variant *p_key, Variant *r_value, bool *r_valid) {
        const Variant *found = VariantInternal::get<Dictionary>(p_base)->getptr(*p_key);
        *r_valid = found != nullptr;
        if (found) {
            *r_value = *found;
        }
    }
    // Always valid for a dictionary; the return value only says whether the key is present.
    static bool has(const Variant *p_base, const Variant *p_key, bool *r_valid) {
        *r_valid = true;
        return VariantInternal::get<Dictionary>(p_base)->has(*p_key);
    }
    static void ptr_set(void *p_base, const void *p_key, const void *p_value) {
        static_cast<Dictionary *>(p_base)->set(*static_cast<const Variant *>(p_key),
                                               *static_cast<const Variant *>(p_value));
    }
    // A missing key reads as nil, so r_value is always overwritten.
    static void ptr_get(const void *p_base, const void *p_key, void *r_value) {
        const Variant *found = static_cast<const Dictionary *>(p_base)->getptr(*static_cast<const Variant *>(p_key));
        *static_cast<Variant *>(r_value) = found ? *found : Variant();
    }
    static bool ptr_has(const void *p_base, const void *p_key) {
        return static_cast<const Dictionary *>(p_base)->has(*static_cast<const Variant *>(p_key));
    }
};

// Object keys are property names, through the object's own setvar/getvar.
struct VariantKeyedSetGetObject {
    // When get_validated_object yields null, nothing is called and the set is invalid.
    static void set(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
        Object *obj = p_base->get_validated_object();
        if (obj == nullptr) {
            *r_valid = false;
            return;
        }
        obj->setvar(*p_key, *p_value, r_valid);
    }
    // On a null object r_value is reset to nil as well as marked invalid, unlike the dictionary
    // getter, which leaves it alone.
    static void get(const Variant *p_base, const Variant *p_key, Variant *r_value, bool *r_valid) {
        const Object *obj = p_base->get_validated_object();
        if (obj == nullptr) {
            *r_valid = false;
            *r_value = Variant();
            return;
        }
        *r_value = obj->getvar(*p_key, r_valid);
    }
    // Presence comes from getvar's validity flag. The value read is discarded, so has performs a
    // full property read.
    static bool has(const Variant *p_base, const Variant *p_key, bool *r_valid) {
        const Object *obj = p_base->get_validated_object();
        if (obj == nullptr) {
            *r_valid = false;
            return false;
        }
        *r_valid = true;
        bool found = false;
        obj->getvar(*p_key, &found);
        return found;
    }
    // The raw forms get a pointer to the object pointer; a null one is
    // reported rather than followed.
    static Object *raw_object(const void *p_base) { return p_base ? *static_cast<Object *const *>(p_base) : nullptr; }
    // ERR_FAIL_NULL returns early on a null object, and the write is skipped.
    static void ptr_set(void *p_base, const void *p_key, const void *p_value) {
        Object *obj = raw_object(p_base);
        ERR_FAIL_NULL(obj);
        obj->setvar(*static_cast<const Variant *>(p_key), *static_cast<const Variant *>(p_value));
    }
    // On a null object r_value keeps whatever it held.
    static void ptr_get(const void *p_base, const void *p_key, void *r_value) {
        const Object *obj = raw_object(p_base);
        ERR_FAIL_NULL(obj);
        *static_cast<Variant *>(r_value) = obj->getvar(*static_cast<const Variant *>(p_key));
    }
    // A null object reads as not having the key.
    static bool ptr_has(const void *p_base, const void *p_key) {
        const Object *obj = raw_object(p_base);
        ERR_FAIL_NULL_V(obj, false);
        bool found = false;
        obj->getvar(*static_cast<const Variant *>(p_key), &found);
        return found;
    }
};

// Copies the family's static functions into the type's slot, with the checked getter also serving
// as the validated getter. A second call for the same type replaces the slot.
template <typename Family>
void register_indexed_family(Variant::Type p_type, Variant::Type p_element_type,
                             uint32_t p_usage = PROPERTY_USAGE_DEFAULT) {
    IndexedAccessorEntry &entry = indexed_accessors[p_type];
    entry.setter = Family::set;
    entry.getter = Family::get;
    entry.validated_setter = Family::validated_set;
    entry.validated_getter = Family::get;
    entry.ptr_setter = Family::ptr_set;
    entry.ptr_getter = Family::ptr_get;
    entry.size_getter = Family::get_indexed_size;
    entry.element_type = p_element_type;
    entry.element_usage = p_usage;
    entry.registered = true;
}

void register_indexed_setters_getters() {
// The element type comes from the family's Kind::TYPE: INT for Vector2i and PACKED_INT32_ARRAY,
// FLOAT for Color, VECTOR2 for Transform2D, STRING for String.
#define ZY_REGISTER_INDEXED(m_type, m_family) register_indexed_family<m_family>(Variant::m_type, m_family::Kind::TYPE)
    ZY_REGISTER_INDEXED(STRING, VariantIndexedSetGet_String);
    ZY_REGISTER_INDEXED(VECTOR2, VariantIndexedSetGet_Vector2);
    ZY_REGISTER_INDEXED(VECTOR2I, VariantIndexedSetGet_Vector2i);
    ZY_REGISTER_INDEXED(VECTOR3, VariantIndexedSetGet_Vector3);
    ZY_REGISTER_INDEXED(VECTOR3I, VariantIndexedSetGet_Vector3i);
    ZY_REGISTER_INDEXED(VECTOR4, VariantIndexedSetGet_Vector4);
    ZY_REGISTER_INDEXED(VECTOR4I, VariantIndexedSetGet_Vector4i);
    ZY_REGISTER_INDEXED(QUATERNION, VariantIndexedSetGet_Quaternion);
    ZY_REGISTER_INDEXED(COLOR, VariantIndexedSetGet_Color);
    ZY_REGISTER_INDEXED(TRANSFORM2D, VariantIndexedSetGet_Transform2D);
    ZY_REGISTER_INDEXED(BASIS, VariantIndexedSetGet_Basis);
    ZY_REGISTER_INDEXED(PROJECTION, VariantIndexedSetGet_Projection);
    ZY_REGISTER_INDEXED(PACKED_BYTE_ARRAY, VariantIndexedSetGet_PackedByteArray);
    ZY_REGISTER_INDEXED(PACKED_INT32_ARRAY, VariantIndexedSetGet_PackedInt32Array);
    ZY_REGISTER_INDEXED(PACKED_INT64_ARRAY, VariantIndexedSetGet_PackedInt64Array);
    ZY_REGISTER_INDEXED(PACKED_FLOAT32_ARRAY, VariantIndexedSetGet_PackedFloat32Array);
    ZY_REGISTER_INDEXED(PACKED_FLOAT64_ARRAY, VariantIndexedSetGet_PackedFloat64Array);
    ZY_REGISTER_INDEXED(PACKED_VECTOR2_ARRAY, VariantIndexedSetGet_PackedVector2Array);
    ZY_REGISTER_INDEXED(PACKED_VECTOR3_ARRAY, VariantIndexedSetGet_PackedVector3Array);
    ZY_REGISTER_INDEXED(PACKED_STRING_ARRAY, VariantIndexedSetGet_PackedStringArray);
    ZY_REGISTER_INDEXED(PACKED_COLOR_ARRAY, VariantIndexedSetGet_PackedColorArray);
    ZY_REGISTER_INDEXED(PACKED_VECTOR4_ARRAY, VariantIndexedSetGet_PackedVector4Array);
#undef ZY_REGISTER_INDEXED
    // Array elements are any value; NIL here means "any", not "nothing".
    register_indexed_family<VariantIndexedSetGet_Array>(Variant::ARRAY, Variant::NIL, PROPERTY_USAGE_NIL_IS_VARIANT);
    // Array and Dictionary are registered by hand because their families have no Kind. Dictionary
    // keeps the default usage, so its NIL element type has no NIL_IS_VARIANT mark.
    register_indexed_family<VariantIndexedSetGet_Dictionary>(Variant::DICTIONARY, Variant::NIL);
}

// Fills every field of the type's keyed slot. A second call for the same type replaces it.
template <typename Family>
void register_keyed_family(Variant::Type p_type) {
    KeyedAccessorEntry &entry = keyed_accessors[p_type];
    entry.setter = Family::set;
    entry.getter = Family::get;
    entry.checker = Family::has;
    entry.ptr_setter = Family::ptr_set;
    entry.ptr_getter = Family::ptr_get;
    entry.ptr_checker = Family::ptr_has;
    entry.registered = true;
}

// Only Dictionary and Object receive keyed access; every other slot stays unregistered.
void register_keyed_setters_getters() {
    register_keyed_family<VariantKeyedSetGetDictionary>(Variant::DICTIONARY);
    register_keyed_family<VariantKeyedSetGetObject>(Variant::OBJECT);
}

} // namespace variant_setget_indexed

using variant_setget_indexed::indexed_accessors;
using variant_setget_indexed::keyed_accessors;

// An out-of-range type returns VARIANT_MAX. A type without index access returns NIL, the same as
// Array and Dictionary, so NIL alone does not tell these cases apart.
Variant::Type Variant::get_indexed_element_type(Variant::Type p_type) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
    return indexed_accessors[p_type].element_type;
}

// This lookup and the ones below return null both for an out-of-range type and for a type whose
// slot was never filled.
Variant::IndexedValidatedSetterFn Variant::get_member_validated_indexed_setter(Variant::Type p_type) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
    return indexed_accessors[p_type].validated_setter;
}

Variant::IndexedGetterFn Variant::get_member_validated_indexed_getter(Variant::Type p_type) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
    return indexed_accessors[p_type].validated_getter;
}

Variant::IndexedPtrSetterFn Variant::get_member_ptr_indexed_setter(Variant::Type p_type) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
    return indexed_accessors[p_type].ptr_setter;
}

Variant::IndexedPtrGetterFn Variant::get_member_ptr_indexed_getter(Variant::Type p_type) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
    return indexed_accessors[p_type].ptr_getter;
}

// The validated keyed lookups hand out the same checked functions that set_keyed and get_keyed
// call.
Variant::KeyedSetterFn Variant::get_member_validated_keyed_setter(Variant::Type p_type) {
    ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
    return keyed_accessors[p_type].setter;
}

Variant::KeyedGetterFn Variant::get_member_validated_keyed_getter(Variant::Type p_type) {
    ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
    return keyed_accessors[p_type].getter;
}

Variant::KeyedPtrSetterFn Variant::get_member_ptr_keyed_setter(Variant::Type p_type) {
    ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
    return keyed_accessors[p_type].ptr_setter;
}

Variant::KeyedPtrGetterFn Variant::get_member_ptr_keyed_getter(Variant::Type p_type) {
    ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
    return keyed_accessors[p_type].ptr_getter;
}

Variant::KeyedPtrCheckerFn Variant::get_member_ptr_keyed_checker(Variant::Type p_type) {
    ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
    return keyed_accessors[p_type].ptr_checker;
}

// Dispatches on the value's own type. An unregistered type reports neither valid nor out of range,
// which tells the caller that indexing is unsupported rather than that the index was wrong.
void Variant::set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob) {
    const variant_setget_indexed::IndexedAccessorEntry &entry = indexed_accessors[type];
    if (entry.registered) {
        entry.setter(this, p_index, &p_value, &r_valid, &r_oob);
    } else {
        r_valid = false;
        r_oob = false;
    }
}

// Validity is derived as !r_oob, so an out-of-range index yields nil with r_valid false and r_oob
// true.
Variant Variant::get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const {
    Variant result;
    const variant_setget_indexed::IndexedAccessorEntry &entry = indexed_accessors[type];
    if (entry.registered) {
        entry.getter(this, p_index, &result, &r_oob);
        r_valid = !r_oob;
    } else {
        r_valid = false;
        r_oob = false;
    }
    return result;
}

// Only Dictionary and Object reach a setter; for every other type the call is invalid.
void Variant::set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid) {
    const variant_setget_indexed::KeyedAccessorEntry &entry = keyed_accessors[type];
    if (entry.registered) {
        entry.setter(this, &p_key, &p_value, &r_valid);
    } else {
        r_valid = false;
    }
}

// result stays nil unless the family's getter writes it.
Variant Variant::get_keyed(const Variant &p_key, bool &r_valid) const {
    Variant result;
    const variant_setget_indexed::KeyedAccessorEntry &entry = keyed_accessors[type];
    if (entry.registered) {
        entry.getter(this, &p_key, &result, &r_valid);
    } else {
        r_valid = false;
    }
    return result;
}

// Returns false with r_valid false for types without keyed access, so false on its own does not
// mean the key is absent.
bool Variant::has_key(const Variant &p_key, bool &r_valid) const {
    const variant_setget_indexed::KeyedAccessorEntry &entry = keyed_accessors[type];
    if (entry.registered) {
        return entry.checker(this, &p_key, &r_valid);
    }
    r_valid = false;
    return false;
}

// Fills the index table and then the key table; neither step reads the other's table.
void variant_register_indexed_and_keyed_accessors() {
    variant_setget_indexed::register_indexed_setters_getters();
    variant_setget_indexed::register_keyed_setters_getters();
}
