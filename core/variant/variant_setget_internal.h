#pragma once

#include "core/templates/local_vector.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <type_traits>

// How one part of a value (a member, a component, an element) travels in the
// three forms of access: as a checked Variant, as a validated Variant of the
// part's own type, and raw in the extension encoding (integers as int64_t,
// floats as double, everything else as itself).
namespace variant_setget_kinds {

// A numeric part stored as Elem: set from INT (low bits of the integer) or
// FLOAT (truncated toward zero for integer parts), read as INT or FLOAT.
template <typename Elem>
struct NumberKind {
    using Native = Elem;
    static constexpr bool IS_FLOAT = std::is_floating_point_v<Elem>;
    static constexpr Variant::Type TYPE = IS_FLOAT ? Variant::FLOAT : Variant::INT;

    static Elem from_int(int64_t p_value) {
        if constexpr (IS_FLOAT) {
            return Elem(p_value);
        } else {
            return Elem(uint64_t(p_value));
        }
    }
    static Elem from_float(const Variant &p_value) {
        if constexpr (IS_FLOAT) {
            return Elem(*VariantInternal::get<double>(&p_value));
        } else if constexpr (sizeof(Elem) == sizeof(int32_t)) {
            // Saturates like the value's own 32-bit conversion.
            return Elem(int32_t(p_value));
        } else {
            return Elem(uint64_t(int64_t(p_value)));
        }
    }
    static bool from_variant(const Variant &p_value, Elem &r_native) {
        switch (p_value.get_type()) {
            case Variant::INT:
                r_native = from_int(*VariantInternal::get<int64_t>(&p_value));
                return true;
            case Variant::FLOAT:
                r_native = from_float(p_value);
                return true;
            default:
                return false;
        }
    }
    static Elem from_validated(const Variant *p_value) {
        if constexpr (IS_FLOAT) {
            return Elem(*VariantInternal::get<double>(p_value));
        } else {
            return from_int(*VariantInternal::get<int64_t>(p_value));
        }
    }
    static void to_validated(Elem p_native, Variant *r_value) {
        if constexpr (IS_FLOAT) {
            *VariantInternal::get<double>(r_value) = double(p_native);
        } else {
            *VariantInternal::get<int64_t>(r_value) = int64_t(p_native);
        }
    }
    static Elem from_ptr(const void *p_part) {
        if constexpr (IS_FLOAT) {
            return Elem(*static_cast<const double *>(p_part));
        } else {
            return from_int(*static_cast<const int64_t *>(p_part));
        }
    }
    static void to_ptr(Elem p_native, void *r_part) {
        if constexpr (IS_FLOAT) {
            *static_cast<double *>(r_part) = double(p_native);
        } else {
            *static_cast<int64_t *>(r_part) = int64_t(p_native);
        }
    }
};

// A part that is a whole value of its own type, accepted only as exactly
// that type and copied as it is.
template <typename T>
struct ExactKind {
    using Native = T;
    static constexpr Variant::Type TYPE = VariantTypeOf<T>::value;

    static bool from_variant(const Variant &p_value, T &r_native) {
        if (p_value.get_type() != TYPE) {
            return false;
        }
        r_native = *VariantInternal::get<T>(&p_value);
        return true;
    }
    static const T &from_validated(const Variant *p_value) { return *VariantInternal::get<T>(p_value); }
    static void to_validated(const T &p_native, Variant *r_value) { *VariantInternal::get<T>(r_value) = p_native; }
    static const T &from_ptr(const void *p_part) { return *static_cast<const T *>(p_part); }
    static void to_ptr(const T &p_native, void *r_part) { *static_cast<T *>(r_part) = p_native; }
};

// Writes a part's value into a result of any type: re-typed to the part's
// type first, so that a result already of that type is overwritten in place.
template <typename Kind>
void store_part(const typename Kind::Native &p_native, Variant *r_value) {
    VariantInternal::retype(r_value, Kind::TYPE);
    Kind::to_validated(p_native, r_value);
}

} // namespace variant_setget_kinds

// Fills the index and key accessor tables, which then stay for good.
void variant_register_indexed_and_keyed_accessors();

// The names of a type's members in registration order.
const LocalVector<StringName> &variant_member_names(Variant::Type p_type);
