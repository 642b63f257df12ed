/*
 * Gives tests direct access to the value stored inside a Variant, in the form a native caller of
 * the pointer call forms uses. packed builds a Vector from a brace list, and bare_payload maps the
 * type a Variant currently holds to the address of its stored value through VariantInternal.
 */
#pragma once

#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <initializer_list>

// Bare values as native callers of the pointer forms hold them.
namespace variant_test {

// Appends the values in list order, so packed<int64_t>({1, 2, 3}) holds 1, 2, 3; an empty list
// gives an empty Vector.
template <typename T>
Vector<T> packed(std::initializer_list<T> p_values) {
    Vector<T> result;
    for (const T &value : p_values) {
        result.push_back(value);
    }
    return result;
}

// Where the pointer form reads and writes a value of the Variant's type.
inline void *bare_payload(Variant *p_value) {
    // The address points into p_value's storage for the type it holds at the time of the call.
    switch (p_value->get_type()) {
        case Variant::NIL:
            // NIL has no stored value, so callers get nullptr and must not dereference it.
            return nullptr;
        case Variant::OBJECT:
            // For OBJECT this is the address of the stored Object pointer, not of the object,
            // matching a native slot of type Object *.
            return &VariantInternal::get_obj(p_value).obj;
// Each use expands to one case that returns the typed pointer from VariantInternal::get for the
// type whose VariantTypeOf value matches.
#define ZY_TEST_PAYLOAD(m_type)                                                                                        \
    case VariantTypeOf<m_type>::value:                                                                                 \
        return VariantInternal::get<m_type>(p_value);
            ZY_TEST_PAYLOAD(bool)
            ZY_TEST_PAYLOAD(int64_t)
            ZY_TEST_PAYLOAD(double)
            ZY_TEST_PAYLOAD(String)
            ZY_TEST_PAYLOAD(Vector2)
            ZY_TEST_PAYLOAD(Vector2i)
            ZY_TEST_PAYLOAD(Rect2)
            ZY_TEST_PAYLOAD(Rect2i)
            ZY_TEST_PAYLOAD(Vector3)
            ZY_TEST_PAYLOAD(Vector3i)
            ZY_TEST_PAYLOAD(Transform2D)
            ZY_TEST_PAYLOAD(Vector4)
            ZY_TEST_PAYLOAD(Vector4i)
            ZY_TEST_PAYLOAD(Plane)
            ZY_TEST_PAYLOAD(Quaternion)
            ZY_TEST_PAYLOAD(::AABB)
            ZY_TEST_PAYLOAD(Basis)
            ZY_TEST_PAYLOAD(Transform3D)
            ZY_TEST_PAYLOAD(Projection)
            ZY_TEST_PAYLOAD(Color)
            ZY_TEST_PAYLOAD(StringName)
            ZY_TEST_PAYLOAD(NodePath)
            ZY_TEST_PAYLOAD(::RID)
            ZY_TEST_PAYLOAD(Callable)
            ZY_TEST_PAYLOAD(Signal)
            ZY_TEST_PAYLOAD(Dictionary)
            ZY_TEST_PAYLOAD(Array)
            ZY_TEST_PAYLOAD(PackedByteArray)
            ZY_TEST_PAYLOAD(PackedInt32Array)
            ZY_TEST_PAYLOAD(PackedInt64Array)
            ZY_TEST_PAYLOAD(PackedFloat32Array)
            ZY_TEST_PAYLOAD(PackedFloat64Array)
            ZY_TEST_PAYLOAD(PackedStringArray)
            ZY_TEST_PAYLOAD(PackedVector2Array)
            ZY_TEST_PAYLOAD(PackedVector3Array)
            ZY_TEST_PAYLOAD(PackedColorArray)
            ZY_TEST_PAYLOAD(PackedVector4Array)
#undef ZY_TEST_PAYLOAD
        default:
            // A type with no case above also yields nullptr, the same as NIL.
            return nullptr;
    }
}

} // namespace variant_test
