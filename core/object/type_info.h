/*
 * Maps each C++ type used in a bound method's signature to a Variant type constant and a
 * PropertyInfo, through specializations of GetTypeInfo that callers reach via TypeInfoOf. Each
 * specialization exposes a constexpr VARIANT_TYPE and a static get_class_info(). Fixed types come
 * from ZY_MAKE_TYPE_INFO with an empty class name, while Object pointers, enumerations and bit
 * fields also carry a class name. At the Variant level, enumerations and bit fields are plain
 * integers, told apart only by usage flags and the qualified name from _zy_qualified_enum_name. A
 * type with no specialization leaves GetTypeInfo incomplete, so using it fails to compile.
 */
#pragma once

#include "core/object/property_info.h"
#include "core/variant/variant.h"

#include <type_traits>

class Object;

// Describes a native parameter or return type to the class database: its
// Variant type and its property description.
template <typename T, typename = void>
struct GetTypeInfo;

// Strips references and const/volatile, so a parameter declared as const String & looks up
// GetTypeInfo<String>, and the by-value and by-reference forms share one specialization.
template <typename T>
using TypeInfoOf = GetTypeInfo<std::remove_cv_t<std::remove_reference_t<T>>>;

// Defines the specialization for a type with a fixed Variant type; the PropertyInfo carries that
// type with an empty name and otherwise PropertyInfo's own defaults for hint, usage and class
// name.
#define ZY_MAKE_TYPE_INFO(m_type, m_var_type)                                                                          \
    template <>                                                                                                        \
    struct GetTypeInfo<m_type> {                                                                                       \
        static constexpr Variant::Type VARIANT_TYPE = m_var_type;                                                      \
        static PropertyInfo get_class_info() { return PropertyInfo(VARIANT_TYPE, String()); }                          \
    };

// A void return gets a default-constructed PropertyInfo, with no usage flag. This keeps it
// distinct from the Variant specialization below, which also uses NIL.
template <>
struct GetTypeInfo<void> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
    static PropertyInfo get_class_info() { return PropertyInfo(); }
};

// Every integer width, including the unsigned ones and char32_t, maps to INT, and both float and
// double map to FLOAT, so signatures using any of them register the same Variant type.
ZY_MAKE_TYPE_INFO(bool, Variant::BOOL)
ZY_MAKE_TYPE_INFO(signed char, Variant::INT)
ZY_MAKE_TYPE_INFO(unsigned char, Variant::INT)
ZY_MAKE_TYPE_INFO(short, Variant::INT)
ZY_MAKE_TYPE_INFO(unsigned short, Variant::INT)
ZY_MAKE_TYPE_INFO(int, Variant::INT)
ZY_MAKE_TYPE_INFO(unsigned int, Variant::INT)
ZY_MAKE_TYPE_INFO(long, Variant::INT)
ZY_MAKE_TYPE_INFO(unsigned long, Variant::INT)
ZY_MAKE_TYPE_INFO(long long, Variant::INT)
ZY_MAKE_TYPE_INFO(unsigned long long, Variant::INT)
ZY_MAKE_TYPE_INFO(char32_t, Variant::INT)
ZY_MAKE_TYPE_INFO(float, Variant::FLOAT)
ZY_MAKE_TYPE_INFO(double, Variant::FLOAT)
ZY_MAKE_TYPE_INFO(String, Variant::STRING)
ZY_MAKE_TYPE_INFO(Vector2, Variant::VECTOR2)
ZY_MAKE_TYPE_INFO(Vector2i, Variant::VECTOR2I)
ZY_MAKE_TYPE_INFO(Rect2, Variant::RECT2)
ZY_MAKE_TYPE_INFO(Rect2i, Variant::RECT2I)
ZY_MAKE_TYPE_INFO(Vector3, Variant::VECTOR3)
ZY_MAKE_TYPE_INFO(Vector3i, Variant::VECTOR3I)
ZY_MAKE_TYPE_INFO(Transform2D, Variant::TRANSFORM2D)
ZY_MAKE_TYPE_INFO(Vector4, Variant::VECTOR4)
ZY_MAKE_TYPE_INFO(Vector4i, Variant::VECTOR4I)
ZY_MAKE_TYPE_INFO(Plane, Variant::PLANE)
ZY_MAKE_TYPE_INFO(Quaternion, Variant::QUATERNION)
ZY_MAKE_TYPE_INFO(::AABB, Variant::AABB)
ZY_MAKE_TYPE_INFO(Basis, Variant::BASIS)
ZY_MAKE_TYPE_INFO(Transform3D, Variant::TRANSFORM3D)
ZY_MAKE_TYPE_INFO(Projection, Variant::PROJECTION)
ZY_MAKE_TYPE_INFO(Color, Variant::COLOR)
ZY_MAKE_TYPE_INFO(StringName, Variant::STRING_NAME)
ZY_MAKE_TYPE_INFO(NodePath, Variant::NODE_PATH)
ZY_MAKE_TYPE_INFO(::RID, Variant::RID)
ZY_MAKE_TYPE_INFO(Callable, Variant::CALLABLE)
ZY_MAKE_TYPE_INFO(Signal, Variant::SIGNAL)
ZY_MAKE_TYPE_INFO(Dictionary, Variant::DICTIONARY)
ZY_MAKE_TYPE_INFO(Array, Variant::ARRAY)
ZY_MAKE_TYPE_INFO(PackedByteArray, Variant::PACKED_BYTE_ARRAY)
ZY_MAKE_TYPE_INFO(PackedInt32Array, Variant::PACKED_INT32_ARRAY)
ZY_MAKE_TYPE_INFO(PackedInt64Array, Variant::PACKED_INT64_ARRAY)
ZY_MAKE_TYPE_INFO(PackedFloat32Array, Variant::PACKED_FLOAT32_ARRAY)
ZY_MAKE_TYPE_INFO(PackedFloat64Array, Variant::PACKED_FLOAT64_ARRAY)
ZY_MAKE_TYPE_INFO(PackedStringArray, Variant::PACKED_STRING_ARRAY)
ZY_MAKE_TYPE_INFO(PackedVector2Array, Variant::PACKED_VECTOR2_ARRAY)
ZY_MAKE_TYPE_INFO(PackedVector3Array, Variant::PACKED_VECTOR3_ARRAY)
ZY_MAKE_TYPE_INFO(PackedColorArray, Variant::PACKED_COLOR_ARRAY)
ZY_MAKE_TYPE_INFO(PackedVector4Array, Variant::PACKED_VECTOR4_ARRAY)

template <>
struct GetTypeInfo<Variant> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
    // Marks a parameter or result that accepts any Variant. The type is NIL as for void, but
    // PROPERTY_USAGE_NIL_IS_VARIANT is added to tell the two apart.
    static PropertyInfo get_class_info() {
        return PropertyInfo(Variant::NIL, String(), PROPERTY_HINT_NONE, String(),
                            PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
    }
};

template <>
struct GetTypeInfo<ObjectID> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
    // An object ID travels as an int; PROPERTY_HINT_INT_IS_OBJECTID is the only thing that
    // separates it from an ordinary integer.
    static PropertyInfo get_class_info() { return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_OBJECTID); }
};

// The enable_if on the second template parameter restricts this to pointers to Object or its
// subclasses. The class name comes from T::get_class_static(), so a Node3D * parameter reports its
// own class, not Object.
template <typename T>
struct GetTypeInfo<T *, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
    static PropertyInfo get_class_info() {
        return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT,
                            T::get_class_static());
    }
};

// "A::B::C" -> "B.C"; "A::B" -> "A.B"; "A" -> "A".
StringName _zy_qualified_enum_name(const char *p_scoped_name);

// Makes an enumeration usable as a bound parameter or result (an int whose
// class name is the enumeration's qualified name).
#define VARIANT_ENUM_CAST(m_enum)                                                                                      \
    template <>                                                                                                        \
    struct GetTypeInfo<m_enum> {                                                                                       \
        static constexpr Variant::Type VARIANT_TYPE = Variant::INT;                                                    \
        static PropertyInfo get_class_info() {                                                                         \
            return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(),                                  \
                                PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM,                                 \
                                _zy_qualified_enum_name(#m_enum));                                                     \
        }                                                                                                              \
    };

// Bit fields of an enumeration: a wrapper type that keeps the flags as one
// integer.
template <typename T>
class BitField {
    int64_t value = 0;

public:
    BitField() = default;
    // The implicit constructors let both a raw integer and a single enumerator become a BitField,
    // and operator int64_t turns it back into the combined integer.
    BitField(int64_t p_value) : value(p_value) {}
    BitField(T p_value) : value(int64_t(p_value)) {}
    operator int64_t() const { return value; }
    // True when any bit of p_flag is set. With value 5, a flag whose value is 4 gives true and a
    // flag whose value is 2 gives false.
    bool has_flag(T p_flag) const { return (value & int64_t(p_flag)) != 0; }
};

// Works like VARIANT_ENUM_CAST but specializes BitField<m_enum>. PROPERTY_USAGE_CLASS_IS_BITFIELD
// marks the int as combined flags rather than a single enumerator.
#define VARIANT_BITFIELD_CAST(m_enum)                                                                                  \
    template <>                                                                                                        \
    struct GetTypeInfo<BitField<m_enum>> {                                                                             \
        static constexpr Variant::Type VARIANT_TYPE = Variant::INT;                                                    \
        static PropertyInfo get_class_info() {                                                                         \
            return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(),                                  \
                                PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD,                             \
                                _zy_qualified_enum_name(#m_enum));                                                     \
        }                                                                                                              \
    };
