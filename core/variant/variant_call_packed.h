#pragma once

#include "core/variant/variant_call_binding.h"

#include <cstdint>
#include <utility>

// Binding pieces shared by the packed-array method files.

namespace builtin_binding {

// Byte elements travel as 64-bit ints and keep their low 8 bits.
template <>
struct Arg<uint8_t> {
    static constexpr Variant::Type type = Variant::INT;
    static uint8_t convert(const Variant &p_value) { return p_value.operator unsigned char(); }
    static uint8_t read(const Variant *p_value) { return uint8_t(*VariantInternal::get<int64_t>(p_value)); }
    static uint8_t read_native(const void *p_value) { return uint8_t(*static_cast<const int64_t *>(p_value)); }
};

// A byte result is zero-extended, never negative.
template <>
struct Ret<uint8_t> : StoredRet<uint8_t, Variant::INT, int64_t> {};

// A free function standing for a member operation of the array (a checked
// remove_at, a sort): without result it clears the caller's result value
// in the dynamic form, as the member would, where other free functions
// (set, the encoders) leave it as it was.
template <auto F, typename Base>
struct MemberLikeMethod : BaseMethod<F, Base> {
    using Bound = BaseMethod<F, Base>;
    static_assert(std::is_void_v<typename Bound::R>, "Only a method without result clears the caller's value.");

    static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret,
                     const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
        const Variant *picked[Bound::argcount + 1];
        if (!pick_arguments(p_args, p_argcount, p_defvals, Bound::argcount, picked, r_error)) {
            return;
        }
        r_ret = Variant();
        Bound::call_picked(p_base, picked, r_ret, std::make_index_sequence<Bound::argcount>());
    }

    static BuiltinMethodInfo make_info(const Vector<Variant> &p_defaults) {
        BuiltinMethodInfo info = Bound::make_info(p_defaults);
        info.call = &call;
        return info;
    }
};

} // namespace builtin_binding

// Registers the own methods of PackedByteArray, after its common set.
void register_byte_array_own_methods();
