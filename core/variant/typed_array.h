#pragma once

#include "core/object/type_info.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include <type_traits>

// The element typing of TypedArray<T>: a built-in type by its Variant type,
// an Object class by OBJECT and the class name.
template <typename T, typename = void>
struct TypedArrayElement {
    static constexpr Variant::Type TYPE = GetTypeInfo<T>::VARIANT_TYPE;
    static StringName class_name() { return StringName(); }
    static String type_name() { return Variant::get_type_name(TYPE); }
};

template <typename T>
struct TypedArrayElement<T, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr Variant::Type TYPE = Variant::OBJECT;
    static StringName class_name() { return T::get_class_static(); }
    static String type_name() { return String(class_name()); }
};

// An Array that holds only T. An array of the same typing is shared; any
// other is copied in, each element converted where a strict conversion
// exists and refused (with the array's report) otherwise.
template <typename T>
class TypedArray : public Array {
    using Element = TypedArrayElement<T>;

public:
    TypedArray() : Array(Array(), Element::TYPE, Element::class_name(), Variant()) {}
    TypedArray(const Array &p_array) : Array(p_array, Element::TYPE, Element::class_name(), Variant()) {
        if (p_array.is_same_typed(*this)) {
            Array::operator=(p_array);
        }
    }
    TypedArray(const Variant &p_variant) : TypedArray(Array(p_variant)) {}
    TypedArray(std::initializer_list<Variant> p_init) : TypedArray(Array(p_init)) {}
    TypedArray(const TypedArray &p_other) = default;
    TypedArray &operator=(const TypedArray &p_other) {
        Array::operator=(p_other);
        return *this;
    }
};

// Bound methods describe a typed array as an ARRAY hinted with its element
// type's name.
template <typename T>
struct GetTypeInfo<TypedArray<T>> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::ARRAY;
    static PropertyInfo get_class_info() {
        return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, TypedArrayElement<T>::type_name());
    }
};
