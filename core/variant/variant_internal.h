#pragma once

#include "core/variant/variant.h"

#include <new>

// Direct access to a Variant's payload for the per-type tables (operators,
// constructors), which know the type and must not pay for conversions.
class VariantInternal {
public:
    // Pointer to the payload as the native type T; the caller guarantees that
    // the value holds T's Variant type.
    template <typename T>
    static T *get(Variant *v);
    template <typename T>
    static const T *get(const Variant *v) {
        return get<T>(const_cast<Variant *>(v));
    }

    static Variant::ObjData &get_obj(Variant *v) { return v->_get_obj(); }
    static const Variant::PackedArrayRefBase *get_packed_array_holder(const Variant *v) {
        return v->_data.packed_array;
    }
    static const Variant::ObjData &get_obj(const Variant *v) { return v->_get_obj(); }

    // Sets the tag and writes the type's initial payload: the default value,
    // a fresh pool block or holder, an empty handle. Releases nothing: the
    // previous payload must already be released.
    static void initialize(Variant *v, Variant::Type p_type);

    // Makes v hold p_type with its initial payload, releasing what it held;
    // a value already of that type is left as it is.
    static void retype(Variant *v, Variant::Type p_type) {
        if (v->type == p_type) {
            return;
        }
        if (Variant::release_needed[v->type]) {
            v->_clear_internal();
        }
        initialize(v, p_type);
    }
};

// Text helpers shared by the text form, the conversions and the value text
// syntax, until String offers them itself.
namespace variant_text {
// Backslash, BEL, BS, FF, LF, CR, TAB, VT and both quotes as C escapes.
String c_escape(const String &p_text);
} // namespace variant_text

namespace variant_conversion {
// An optional sign and decimal digits; out-of-range values are reported and
// clamped.
int64_t text_to_int(const String &p_text);
double text_to_float(const String &p_text);
} // namespace variant_conversion

// The Variant type that holds a native type.
template <typename T>
struct VariantTypeOf;

#define ZY_VARIANT_TYPE_OF(m_type, m_variant_type)                                                                     \
    template <>                                                                                                        \
    struct VariantTypeOf<m_type> {                                                                                     \
        static constexpr Variant::Type value = Variant::m_variant_type;                                                \
    };

ZY_VARIANT_TYPE_OF(bool, BOOL)
ZY_VARIANT_TYPE_OF(int64_t, INT)
ZY_VARIANT_TYPE_OF(double, FLOAT)
ZY_VARIANT_TYPE_OF(String, STRING)
ZY_VARIANT_TYPE_OF(Vector2, VECTOR2)
ZY_VARIANT_TYPE_OF(Vector2i, VECTOR2I)
ZY_VARIANT_TYPE_OF(Rect2, RECT2)
ZY_VARIANT_TYPE_OF(Rect2i, RECT2I)
ZY_VARIANT_TYPE_OF(Vector3, VECTOR3)
ZY_VARIANT_TYPE_OF(Vector3i, VECTOR3I)
ZY_VARIANT_TYPE_OF(Transform2D, TRANSFORM2D)
ZY_VARIANT_TYPE_OF(Vector4, VECTOR4)
ZY_VARIANT_TYPE_OF(Vector4i, VECTOR4I)
ZY_VARIANT_TYPE_OF(Plane, PLANE)
ZY_VARIANT_TYPE_OF(Quaternion, QUATERNION)
ZY_VARIANT_TYPE_OF(::AABB, AABB)
ZY_VARIANT_TYPE_OF(Basis, BASIS)
ZY_VARIANT_TYPE_OF(Transform3D, TRANSFORM3D)
ZY_VARIANT_TYPE_OF(Projection, PROJECTION)
ZY_VARIANT_TYPE_OF(Color, COLOR)
ZY_VARIANT_TYPE_OF(StringName, STRING_NAME)
ZY_VARIANT_TYPE_OF(NodePath, NODE_PATH)
ZY_VARIANT_TYPE_OF(::RID, RID)
ZY_VARIANT_TYPE_OF(Callable, CALLABLE)
ZY_VARIANT_TYPE_OF(Signal, SIGNAL)
ZY_VARIANT_TYPE_OF(Dictionary, DICTIONARY)
ZY_VARIANT_TYPE_OF(Array, ARRAY)
ZY_VARIANT_TYPE_OF(PackedByteArray, PACKED_BYTE_ARRAY)
ZY_VARIANT_TYPE_OF(PackedInt32Array, PACKED_INT32_ARRAY)
ZY_VARIANT_TYPE_OF(PackedInt64Array, PACKED_INT64_ARRAY)
ZY_VARIANT_TYPE_OF(PackedFloat32Array, PACKED_FLOAT32_ARRAY)
ZY_VARIANT_TYPE_OF(PackedFloat64Array, PACKED_FLOAT64_ARRAY)
ZY_VARIANT_TYPE_OF(PackedStringArray, PACKED_STRING_ARRAY)
ZY_VARIANT_TYPE_OF(PackedVector2Array, PACKED_VECTOR2_ARRAY)
ZY_VARIANT_TYPE_OF(PackedVector3Array, PACKED_VECTOR3_ARRAY)
ZY_VARIANT_TYPE_OF(PackedColorArray, PACKED_COLOR_ARRAY)
ZY_VARIANT_TYPE_OF(PackedVector4Array, PACKED_VECTOR4_ARRAY)

#undef ZY_VARIANT_TYPE_OF

// Inline payloads live in the 16 raw bytes.
#define ZY_VARIANT_INLINE_GET(m_type)                                                                                  \
    template <>                                                                                                        \
    inline m_type *VariantInternal::get<m_type>(Variant * v) {                                                         \
        return v->_inline_ptr<m_type>();                                                                               \
    }

ZY_VARIANT_INLINE_GET(String)
ZY_VARIANT_INLINE_GET(Vector2)
ZY_VARIANT_INLINE_GET(Vector2i)
ZY_VARIANT_INLINE_GET(Rect2)
ZY_VARIANT_INLINE_GET(Rect2i)
ZY_VARIANT_INLINE_GET(Vector3)
ZY_VARIANT_INLINE_GET(Vector3i)
ZY_VARIANT_INLINE_GET(Vector4)
ZY_VARIANT_INLINE_GET(Vector4i)
ZY_VARIANT_INLINE_GET(Plane)
ZY_VARIANT_INLINE_GET(Quaternion)
ZY_VARIANT_INLINE_GET(Color)
ZY_VARIANT_INLINE_GET(StringName)
ZY_VARIANT_INLINE_GET(NodePath)
ZY_VARIANT_INLINE_GET(::RID)
ZY_VARIANT_INLINE_GET(Callable)
ZY_VARIANT_INLINE_GET(Signal)
ZY_VARIANT_INLINE_GET(Dictionary)
ZY_VARIANT_INLINE_GET(Array)

#undef ZY_VARIANT_INLINE_GET

template <>
inline bool *VariantInternal::get<bool>(Variant *v) {
    return &v->_data._bool;
}
template <>
inline int64_t *VariantInternal::get<int64_t>(Variant *v) {
    return &v->_data._int;
}
template <>
inline double *VariantInternal::get<double>(Variant *v) {
    return &v->_data._float;
}
template <>
inline Transform2D *VariantInternal::get<Transform2D>(Variant *v) {
    return v->_data._transform2d;
}
template <>
inline ::AABB *VariantInternal::get<::AABB>(Variant *v) {
    return v->_data._aabb;
}
template <>
inline Basis *VariantInternal::get<Basis>(Variant *v) {
    return v->_data._basis;
}
template <>
inline Transform3D *VariantInternal::get<Transform3D>(Variant *v) {
    return v->_data._transform3d;
}
template <>
inline Projection *VariantInternal::get<Projection>(Variant *v) {
    return v->_data._projection;
}

#define ZY_VARIANT_PACKED_GET(m_elem)                                                                                  \
    template <>                                                                                                        \
    inline Vector<m_elem> *VariantInternal::get<Vector<m_elem>>(Variant * v) {                                         \
        return Variant::PackedArrayRef<m_elem>::get_array_ptr(v->_data.packed_array);                                  \
    }

ZY_VARIANT_PACKED_GET(uint8_t)
ZY_VARIANT_PACKED_GET(int32_t)
ZY_VARIANT_PACKED_GET(int64_t)
ZY_VARIANT_PACKED_GET(float)
ZY_VARIANT_PACKED_GET(double)
ZY_VARIANT_PACKED_GET(String)
ZY_VARIANT_PACKED_GET(Vector2)
ZY_VARIANT_PACKED_GET(Vector3)
ZY_VARIANT_PACKED_GET(Color)
ZY_VARIANT_PACKED_GET(Vector4)

#undef ZY_VARIANT_PACKED_GET
