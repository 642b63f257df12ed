#include "core/variant/variant.h"

#include <new>

namespace variant_destruct {

// Bare values handed out to native code; types whose bare value owns nothing
// keep a null entry and their storage is simply dropped.
Variant::PtrDestructFn ptr_destructor_table[Variant::VARIANT_MAX] = {};

template <typename T>
struct VariantDestruct {
    // Releases what the value owns. Text and array handles are left empty;
    // the container types only run their destructor.
    static void ptr_destruct(void *p_base) {
        T *value = static_cast<T *>(p_base);
        value->~T();
        if constexpr (std::is_same_v<T, String> || std::is_same_v<T, StringName>) {
            new (p_base) T();
        }
    }
};

template <typename E>
struct VariantDestruct<Vector<E>> {
    static void ptr_destruct(void *p_base) {
        Vector<E> *value = static_cast<Vector<E> *>(p_base);
        value->~Vector<E>();
        new (p_base) Vector<E>();
    }
};

template <typename T>
void add_destructor(Variant::Type p_type) {
    ptr_destructor_table[p_type] = VariantDestruct<T>::ptr_destruct;
}

} // namespace variant_destruct

void Variant::_register_variant_destructors() {
    using variant_destruct::add_destructor;
    add_destructor<String>(STRING);
    add_destructor<StringName>(STRING_NAME);
    add_destructor<NodePath>(NODE_PATH);
    add_destructor<Callable>(CALLABLE);
    add_destructor<Signal>(SIGNAL);
    add_destructor<Dictionary>(DICTIONARY);
    add_destructor<Array>(ARRAY);
    add_destructor<PackedByteArray>(PACKED_BYTE_ARRAY);
    add_destructor<PackedInt32Array>(PACKED_INT32_ARRAY);
    add_destructor<PackedInt64Array>(PACKED_INT64_ARRAY);
    add_destructor<PackedFloat32Array>(PACKED_FLOAT32_ARRAY);
    add_destructor<PackedFloat64Array>(PACKED_FLOAT64_ARRAY);
    add_destructor<PackedStringArray>(PACKED_STRING_ARRAY);
    add_destructor<PackedVector2Array>(PACKED_VECTOR2_ARRAY);
    add_destructor<PackedVector3Array>(PACKED_VECTOR3_ARRAY);
    add_destructor<PackedColorArray>(PACKED_COLOR_ARRAY);
    add_destructor<PackedVector4Array>(PACKED_VECTOR4_ARRAY);
}

void Variant::_unregister_variant_destructors() {}

Variant::PtrDestructFn Variant::get_ptr_destructor(Variant::Type p_type) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
    return variant_destruct::ptr_destructor_table[p_type];
}
