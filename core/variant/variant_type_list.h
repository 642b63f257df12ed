#pragma once

#include <cstdint>
#include <type_traits>

// Where a Variant keeps its payload.
enum class VariantStorage : uint8_t {
    Nil,    // nothing
    Inline, // the value itself in the 16 payload bytes
    Pooled, // a pointer to a block from the pool whose bucket fits the value
    Holder, // a pointer to a reference-counted holder shared by every copy
    Object, // an object id and pointer
};

// One row per Variant type, in type-number order:
//   ROW(type, C++ type, storage, display name)
// Everything that must know every type (release flags, names, VariantTypeOf,
// payload access, construct, copy, destroy, zero) is generated from this list.
// NIL's C++ type is void and OBJECT's is its payload record.
#define ZY_VARIANT_TYPE_LIST(ROW)                                                                                      \
    ROW(NIL, void, Nil, "Nil")                                                                                         \
    ROW(BOOL, bool, Inline, "bool")                                                                                    \
    ROW(INT, int64_t, Inline, "int")                                                                                   \
    ROW(FLOAT, double, Inline, "float")                                                                                \
    ROW(STRING, String, Inline, "String")                                                                              \
    ROW(VECTOR2, Vector2, Inline, "Vector2")                                                                           \
    ROW(VECTOR2I, Vector2i, Inline, "Vector2i")                                                                        \
    ROW(RECT2, Rect2, Inline, "Rect2")                                                                                 \
    ROW(RECT2I, Rect2i, Inline, "Rect2i")                                                                              \
    ROW(VECTOR3, Vector3, Inline, "Vector3")                                                                           \
    ROW(VECTOR3I, Vector3i, Inline, "Vector3i")                                                                        \
    ROW(TRANSFORM2D, Transform2D, Pooled, "Transform2D")                                                               \
    ROW(VECTOR4, Vector4, Inline, "Vector4")                                                                           \
    ROW(VECTOR4I, Vector4i, Inline, "Vector4i")                                                                        \
    ROW(PLANE, Plane, Inline, "Plane")                                                                                 \
    ROW(QUATERNION, Quaternion, Inline, "Quaternion")                                                                  \
    ROW(AABB, ::AABB, Pooled, "AABB")                                                                                  \
    ROW(BASIS, Basis, Pooled, "Basis")                                                                                 \
    ROW(TRANSFORM3D, Transform3D, Pooled, "Transform3D")                                                               \
    ROW(PROJECTION, Projection, Pooled, "Projection")                                                                  \
    ROW(COLOR, Color, Inline, "Color")                                                                                 \
    ROW(STRING_NAME, StringName, Inline, "StringName")                                                                 \
    ROW(NODE_PATH, NodePath, Inline, "NodePath")                                                                       \
    ROW(RID, ::RID, Inline, "RID")                                                                                     \
    ROW(OBJECT, Variant::ObjData, Object, "Object")                                                                    \
    ROW(CALLABLE, Callable, Inline, "Callable")                                                                        \
    ROW(SIGNAL, Signal, Inline, "Signal")                                                                              \
    ROW(DICTIONARY, Dictionary, Inline, "Dictionary")                                                                  \
    ROW(ARRAY, Array, Inline, "Array")                                                                                 \
    ROW(PACKED_BYTE_ARRAY, PackedByteArray, Holder, "PackedByteArray")                                                 \
    ROW(PACKED_INT32_ARRAY, PackedInt32Array, Holder, "PackedInt32Array")                                              \
    ROW(PACKED_INT64_ARRAY, PackedInt64Array, Holder, "PackedInt64Array")                                              \
    ROW(PACKED_FLOAT32_ARRAY, PackedFloat32Array, Holder, "PackedFloat32Array")                                        \
    ROW(PACKED_FLOAT64_ARRAY, PackedFloat64Array, Holder, "PackedFloat64Array")                                        \
    ROW(PACKED_STRING_ARRAY, PackedStringArray, Holder, "PackedStringArray")                                           \
    ROW(PACKED_VECTOR2_ARRAY, PackedVector2Array, Holder, "PackedVector2Array")                                        \
    ROW(PACKED_VECTOR3_ARRAY, PackedVector3Array, Holder, "PackedVector3Array")                                        \
    ROW(PACKED_COLOR_ARRAY, PackedColorArray, Holder, "PackedColorArray")                                              \
    ROW(PACKED_VECTOR4_ARRAY, PackedVector4Array, Holder, "PackedVector4Array")

// An inline value of a trivially copyable and destructible type is its bytes:
// copying moves the 16 bytes and releasing has nothing to give back.
template <typename T>
constexpr bool variant_inline_is_plain() {
    return std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;
}

template <typename T, VariantStorage S>
constexpr bool variant_storage_needs_release() {
    if constexpr (S == VariantStorage::Nil) {
        return false;
    } else if constexpr (S == VariantStorage::Inline) {
        return !variant_inline_is_plain<T>();
    } else {
        return true;
    }
}

#define ZY_VARIANT_RELEASE_FLAG(m_type, m_cpp, m_storage, m_name)                                                      \
    variant_storage_needs_release<m_cpp, VariantStorage::m_storage>(),
