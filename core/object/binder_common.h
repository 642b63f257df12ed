/*
 * Converts between Variant values and native C++ parameter and return types for bound calls.
 * VariantCaster reads arguments in one of two ways: through ordinary Variant conversion, or
 * straight from the stored payload once the caller has verified the type. PtrToArg reads and
 * writes arguments passed as raw pointers, and binder_make_variant and binder_write_validated
 * carry results back. The traits in binder_detail pick each branch at compile time and share one
 * encoding: integers, enumerations, bitfields and ObjectID as 64-bit integers, floats as double.
 */
#pragma once

#include "core/object/object.h"
#include "core/object/type_info.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <type_traits>
#include <utility>

template <typename T>
class Ref;
template <typename T>
class BitField;

namespace binder_detail {

// Strips references and qualifiers so that a parameter declared as const T & dispatches exactly
// like T.
template <typename T>
using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {};

template <typename T>
struct IsBitField : std::false_type {};
template <typename T>
struct IsBitField<BitField<T>> : std::true_type {};

// True for a pointer to Object or to any class derived from it; such pointers are handled as
// objects rather than as plain values.
template <typename T>
constexpr bool is_object_ptr_v = std::is_pointer_v<T> &&std::is_base_of_v<Object, std::remove_pointer_t<T>>;

// Values travel as 64-bit integers.
template <typename T>
constexpr bool
    is_int_like_v = (std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T> || IsBitField<T>::value
                    || std::is_same_v<T, ObjectID>;

// Detects by substitution failure whether VariantTypeOf<T>::value exists; when it does, a
// validated payload of type T can be read directly.
template <typename T, typename = void>
struct HasVariantTypeOf : std::false_type {};
template <typename T>
struct HasVariantTypeOf<T, std::void_t<decltype(VariantTypeOf<T>::value)>> : std::true_type {};

} // namespace binder_detail

// Converts a Variant argument to a native parameter type. Conversions never
// fail: a mismatching value converts as the Variant conversion defines.
template <typename P>
struct VariantCaster {
    using T = binder_detail::Bare<P>;

    static decltype(auto) cast(const Variant &p_variant) {
        if constexpr (std::is_same_v<T, Variant>) {
            // The cast to a reference makes decltype(auto) return the argument itself rather than
            // a copy.
            return static_cast<const Variant &>(p_variant);
        } else if constexpr (binder_detail::is_object_ptr_v<T>) {
            return Object::cast_to<std::remove_pointer_t<T>>(p_variant.get_validated_object());
        } else if constexpr (binder_detail::IsRef<T>::value) {
            return T(p_variant);
        } else if constexpr (std::is_enum_v<T> || binder_detail::IsBitField<T>::value) {
            // Enumerations and bitfields are rebuilt from the 64-bit integer the value converts
            // to.
            return T(int64_t(p_variant));
        } else {
            return static_cast<T>(p_variant);
        }
    }

    // The caller guarantees the value holds exactly the parameter's type.
    static decltype(auto) cast_validated(const Variant *p_variant) {
        if constexpr (std::is_same_v<T, Variant>) {
            return static_cast<const Variant &>(*p_variant);
        } else if constexpr (std::is_same_v<T, bool>) {
            return *VariantInternal::get<bool>(p_variant);
        } else if constexpr (binder_detail::is_int_like_v<T>) {
            // A narrower integer or an enumeration is built from the stored 64-bit payload.
            return T(*VariantInternal::get<int64_t>(p_variant));
        } else if constexpr (std::is_floating_point_v<T>) {
            return T(*VariantInternal::get<double>(p_variant));
        } else if constexpr (binder_detail::HasVariantTypeOf<T>::value) {
            // Returns a reference into the Variant's payload, so the argument isn't copied; the
            // reference lasts only as long as the Variant does.
            return static_cast<const T &>(*VariantInternal::get<T>(p_variant));
        } else {
            return cast(*p_variant);
        }
    }
};

// Pointer-argument encoding: each argument is a pointer to its native value;
// integers and enumerations travel as int64_t, floats as double.
template <typename P>
struct PtrToArg {
    using T = binder_detail::Bare<P>;

    static decltype(auto) convert(const void *p_ptr) {
        if constexpr (binder_detail::is_int_like_v<T>) {
            return T(*reinterpret_cast<const int64_t *>(p_ptr));
        } else if constexpr (std::is_floating_point_v<T>) {
            return T(*reinterpret_cast<const double *>(p_ptr));
        } else {
            // Other types are read in place and returned by reference to the caller's storage.
            return static_cast<const T &>(*reinterpret_cast<const T *>(p_ptr));
        }
    }

    // Mirrors convert, so for the same T a value encoded here reads back through convert
    // unchanged.
    static void encode(const T &p_value, void *r_ptr) {
        if constexpr (binder_detail::is_int_like_v<T>) {
            *reinterpret_cast<int64_t *>(r_ptr) = int64_t(p_value);
        } else if constexpr (std::is_floating_point_v<T>) {
            *reinterpret_cast<double *>(r_ptr) = double(p_value);
        } else {
            *reinterpret_cast<T *>(r_ptr) = p_value;
        }
    }
};

// Makes a Variant from a native result.
template <typename R>
Variant binder_make_variant(R &&p_value) {
    using T = binder_detail::Bare<R>;
    // Enumerations and bitfields become integer Variants, and object pointers go through const
    // Object *; everything else is forwarded to the matching Variant constructor.
    if constexpr (std::is_enum_v<T>) {
        return Variant(int64_t(p_value));
    } else if constexpr (binder_detail::IsBitField<T>::value) {
        return Variant(int64_t(p_value));
    } else if constexpr (binder_detail::is_object_ptr_v<T>) {
        return Variant(static_cast<const Object *>(p_value));
    } else {
        return Variant(std::forward<R>(p_value));
    }
}

// Writes a native result into a Variant that already holds the result type.
template <typename R>
void binder_write_validated(R &&p_value, Variant *r_ret) {
    using T = binder_detail::Bare<R>;
    // Each branch except the last writes the payload in place without changing the Variant's type,
    // which is why the target must already hold it; the final branch assigns a new Variant
    // instead.
    if constexpr (std::is_same_v<T, bool>) {
        *VariantInternal::get<bool>(r_ret) = p_value;
    } else if constexpr (binder_detail::is_int_like_v<T>) {
        *VariantInternal::get<int64_t>(r_ret) = int64_t(p_value);
    } else if constexpr (std::is_floating_point_v<T>) {
        *VariantInternal::get<double>(r_ret) = double(p_value);
    } else if constexpr (binder_detail::HasVariantTypeOf<T>::value) {
        *VariantInternal::get<T>(r_ret) = std::forward<R>(p_value);
    } else {
        *r_ret = binder_make_variant(std::forward<R>(p_value));
    }
}
