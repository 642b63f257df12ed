/*
 * Generates, at compile time, the call forms for one utility function from its C++ signature.
 * Arg<T> and Ret<R> say how each parameter type is read from a Variant or a raw pointer, and how
 * each result type is written back. Fixed<F> and Vararg<F> combine these into static checked,
 * validated and pointer entry points plus an argument-type query. make_info packs those function
 * pointers and the derived flags into a UtilityFunctionInfo for the registry. Arg and Ret are
 * declared without a general definition, so a parameter or result type with no specialisation here
 * fails to compile.
 */
#pragma once

#include "core/object/object.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

// Turns a plain C++ function into the three call forms of a utility function
// (checked, validated, pointer) and its argument-type function. The
// parameter and result types of the function decide every conversion, so a
// function is described once, by its own signature.

struct UtilityFunctionInfo {
    // The int argument is the caller's argument count; Fixed ignores it because the registry
    // compares counts before calling.
    typedef void (*CheckedCall)(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
    // Both bindings return NIL for an index outside the declared arguments, including negative
    // ones.
    typedef Variant::Type (*ArgumentTypeFunction)(int p_arg);

    CheckedCall checked_call = nullptr;
    Variant::ValidatedUtilityFunction validated_call = nullptr;
    Variant::PTRUtilityFunction pointer_call = nullptr;
    // make_info leaves this empty; register_utility_function fills it from the registration's name
    // list.
    Vector<String> argnames;
    bool vararg = false;
    bool has_return_value = false;
    // For a vararg function this is the nominal count given at registration, not a limit on the
    // arguments passed.
    int argcount = 0;
    ArgumentTypeFunction argument_type = nullptr;
    // This stays NIL for void functions. When has_return_value is true, NIL means the result may
    // be any Variant.
    Variant::Type return_type = Variant::NIL;
    Variant::UtilityFunctionType category = Variant::UTILITY_FUNC_TYPE_MATH;
};

namespace utility_binding {

// How a parameter of native type T is taken from a Variant and from the
// native value an extension passes.
template <typename T>
struct Arg;

template <>
struct Arg<double> {
    static constexpr Variant::Type type = Variant::FLOAT;
    static double from_variant(const Variant &p_value) { return p_value.operator double(); }
    static double from_pointer(const void *p_ptr) { return *static_cast<const double *>(p_ptr); }
};

// Single precision: taken as a double and narrowed in every form.
template <>
struct Arg<float> {
    static constexpr Variant::Type type = Variant::FLOAT;
    static float from_variant(const Variant &p_value) { return p_value.operator float(); }
    // FLOAT values always travel through pointers as 64-bit doubles, so the slot is read as a
    // double and then narrowed.
    static float from_pointer(const void *p_ptr) { return float(*static_cast<const double *>(p_ptr)); }
};

template <>
struct Arg<int64_t> {
    static constexpr Variant::Type type = Variant::INT;
    static int64_t from_variant(const Variant &p_value) { return int64_t(p_value.operator long long()); }
    static int64_t from_pointer(const void *p_ptr) { return *static_cast<const int64_t *>(p_ptr); }
};

template <>
struct Arg<uint64_t> {
    static constexpr Variant::Type type = Variant::INT;
    // The value is read through the unsigned conversion, so the INT's bit pattern becomes the
    // unsigned value.
    static uint64_t from_variant(const Variant &p_value) { return uint64_t(p_value.operator unsigned long long()); }
    static uint64_t from_pointer(const void *p_ptr) { return *static_cast<const uint64_t *>(p_ptr); }
};

// A 32-bit enumeration travels as an int; its low 32 bits are kept.
template <typename E>
struct EnumArg {
    static constexpr Variant::Type type = Variant::INT;
    // The 64-bit int is cut to 32 bits. With two's-complement wrapping, 4294967301 (2^32 + 5)
    // becomes 5.
    static E from_variant(const Variant &p_value) { return E(int32_t(int64_t(p_value.operator long long()))); }
    static E from_pointer(const void *p_ptr) { return E(int32_t(*static_cast<const int64_t *>(p_ptr))); }
};
template <>
struct Arg<Error> : EnumArg<Error> {};
template <>
struct Arg<Variant::Type> : EnumArg<Variant::Type> {};

template <>
struct Arg<String> {
    static constexpr Variant::Type type = Variant::STRING;
    static String from_variant(const Variant &p_value) { return p_value.operator String(); }
    // Returns a reference into the caller's slot, so the pointer form passes the String without
    // copying it here.
    static const String &from_pointer(const void *p_ptr) { return *static_cast<const String *>(p_ptr); }
};

template <>
struct Arg<PackedByteArray> {
    static constexpr Variant::Type type = Variant::PACKED_BYTE_ARRAY;
    static PackedByteArray from_variant(const Variant &p_value) { return p_value.operator PackedByteArray(); }
    static const PackedByteArray &from_pointer(const void *p_ptr) {
        return *static_cast<const PackedByteArray *>(p_ptr);
    }
};

// Any value: declared Nil, passed through untouched.
template <>
struct Arg<Variant> {
    // NIL as an argument type means any type. The registry flags a NIL result of a returning
    // function as any Variant.
    static constexpr Variant::Type type = Variant::NIL;
    static const Variant &from_variant(const Variant &p_value) { return p_value; }
    static const Variant &from_pointer(const void *p_ptr) { return *static_cast<const Variant *>(p_ptr); }
};

// How a result of native type R reaches the caller.
template <typename R>
struct Ret;

template <>
struct Ret<double> {
    static constexpr Variant::Type type = Variant::FLOAT;
    static Variant to_variant(double p_value) { return Variant(p_value); }
    static void to_pointer(void *r_ptr, double p_value) { *static_cast<double *>(r_ptr) = p_value; }
};

template <>
struct Ret<int64_t> {
    static constexpr Variant::Type type = Variant::INT;
    static Variant to_variant(int64_t p_value) { return Variant(p_value); }
    static void to_pointer(void *r_ptr, int64_t p_value) { *static_cast<int64_t *>(r_ptr) = p_value; }
};

// 32-bit results are sign-extended into the 64-bit slot.
template <>
struct Ret<int32_t> {
    static constexpr Variant::Type type = Variant::INT;
    static Variant to_variant(int32_t p_value) { return Variant(p_value); }
    // The result fills the full eight-byte INT slot, so -3 is stored as the int64 -3.
    static void to_pointer(void *r_ptr, int32_t p_value) { *static_cast<int64_t *>(r_ptr) = p_value; }
};

template <>
struct Ret<bool> {
    static constexpr Variant::Type type = Variant::BOOL;
    static Variant to_variant(bool p_value) { return Variant(p_value); }
    // A bool result occupies a single byte, written as 0 or 1.
    static void to_pointer(void *r_ptr, bool p_value) { *static_cast<uint8_t *>(r_ptr) = p_value ? 1 : 0; }
};

template <typename T, Variant::Type TYPE>
struct AssignedRet {
    static constexpr Variant::Type type = TYPE;
    static Variant to_variant(const T &p_value) { return Variant(p_value); }
    // This assigns into an existing T, so r_ptr must point at a constructed object of that type.
    static void to_pointer(void *r_ptr, const T &p_value) { *static_cast<T *>(r_ptr) = p_value; }
};
template <>
struct Ret<String> : AssignedRet<String, Variant::STRING> {};
template <>
struct Ret<PackedByteArray> : AssignedRet<PackedByteArray, Variant::PACKED_BYTE_ARRAY> {};
template <>
struct Ret<PackedInt64Array> : AssignedRet<PackedInt64Array, Variant::PACKED_INT64_ARRAY> {};
template <>
struct Ret<Variant> : AssignedRet<Variant, Variant::NIL> {};

// The pointer form hands out the object itself and takes no reference.
template <>
struct Ret<Object *> {
    static constexpr Variant::Type type = Variant::OBJECT;
    static Variant to_variant(Object *p_value) { return Variant(p_value); }
    static void to_pointer(void *r_ptr, Object *p_value) { *static_cast<Object **>(r_ptr) = p_value; }
};

template <>
struct Ret<RID> {
    static constexpr Variant::Type type = Variant::RID;
    static Variant to_variant(const RID &p_value) { return Variant(p_value); }
    // Only the id crosses the pointer boundary; the slot is treated as a uint64_t.
    static void to_pointer(void *r_ptr, const RID &p_value) { *static_cast<uint64_t *>(r_ptr) = p_value.get_id(); }
};

template <typename F>
struct Signature;
template <typename R, typename... A>
struct Signature<R (*)(A...)> {
    using Result = R;
    using Params = std::tuple<std::decay_t<A>...>;
    // The count includes a trailing CallError parameter. Params has references and const removed,
    // so a const Variant & parameter selects Arg<Variant>.
    static constexpr int count = int(sizeof...(A));
};

template <typename T>
struct LastIsError : std::false_type {};
// Checks only the tuple's last element. For example, tuple<Variant, CallError> has element 1 equal
// to CallError, so it matches. An empty tuple falls back to the false primary template.
template <typename A0, typename... A>
struct LastIsError<std::tuple<A0, A...>>
    : std::bool_constant<
          std::is_same_v<std::tuple_element_t<sizeof...(A), std::tuple<A0, A...>>, Callable::CallError>> {};

// A function with fixed parameters; a trailing `Callable::CallError &`
// receives the caller's record in the checked form and a scratch one
// otherwise.
template <auto F>
struct Fixed {
    using Sig = Signature<decltype(F)>;
    using R = typename Sig::Result;
    // For floor(const Variant &, CallError &) the signature count is 2, takes_error is true and
    // argcount is 1.
    static constexpr bool takes_error = LastIsError<typename Sig::Params>::value;
    static constexpr int argcount = Sig::count - (takes_error ? 1 : 0);
    static constexpr bool vararg = false;
    static constexpr bool has_return = !std::is_void_v<R>;

    template <size_t I>
    using ArgOf = Arg<std::tuple_element_t<I, typename Sig::Params>>;

    // Each tuple element has exactly the type from_variant returns. Arg<Variant> therefore keeps a
    // reference to the caller's argument, while the other Args hold converted copies that live for
    // the whole call. The void casts silence unused warnings when the index pack is empty.
    template <size_t... I>
    static R invoke(const Variant **p_args, Callable::CallError &r_error, std::index_sequence<I...>) {
        // Braced initialisation converts the arguments first to last.
        std::tuple<decltype(ArgOf<I>::from_variant(*p_args[I]))...> converted{ArgOf<I>::from_variant(*p_args[I])...};
        (void)p_args;
        (void)converted;
        (void)r_error;
        if constexpr (takes_error) {
            return F(std::get<I>(converted)..., r_error);
        } else {
            return F(std::get<I>(converted)...);
        }
    }

    // Conversions happen inside the call's argument list, so, unlike invoke, their order is
    // unspecified.
    template <size_t... I>
    static R invoke_pointers(const void **p_args, Callable::CallError &r_error, std::index_sequence<I...>) {
        (void)p_args;
        (void)r_error;
        if constexpr (takes_error) {
            return F(ArgOf<I>::from_pointer(p_args[I])..., r_error);
        } else {
            return F(ArgOf<I>::from_pointer(p_args[I])...);
        }
    }

    static R call_variants(const Variant **p_args, Callable::CallError &r_error) {
        return invoke(p_args, r_error, std::make_index_sequence<argcount>());
    }

    static void store(Variant *r_ret, const Variant **p_args, Callable::CallError &r_error) {
        if constexpr (has_return) {
            *r_ret = Ret<R>::to_variant(call_variants(p_args, r_error));
        } else {
            call_variants(p_args, r_error);
        }
    }

    // The error is reset to CALL_OK before the call, so the function only has to write to it on
    // failure.
    static void checked(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
        r_error.error = Callable::CallError::CALL_OK;
        store(r_ret, p_args, r_error);
    }
    // Any error the function records goes into the local scratch record and is discarded.
    static void validated(Variant *r_ret, const Variant **p_args, int) {
        Callable::CallError scratch;
        store(r_ret, p_args, scratch);
    }
    // The result goes straight into the caller's raw slot through Ret<R>::to_pointer, without
    // building a Variant.
    static void pointer(void *r_ret, const void **p_args, int) {
        Callable::CallError scratch;
        if constexpr (has_return) {
            Ret<R>::to_pointer(r_ret, invoke_pointers(p_args, scratch, std::make_index_sequence<argcount>()));
        } else {
            invoke_pointers(p_args, scratch, std::make_index_sequence<argcount>());
        }
    }

    template <size_t... I>
    static Variant::Type type_of(int p_arg, std::index_sequence<I...>) {
        // The trailing NIL keeps the array non-empty when argcount is zero, since a zero-length
        // array is not allowed.
        static constexpr Variant::Type types[] = {ArgOf<I>::type..., Variant::NIL};
        // The unsigned comparison rejects negative indices too: -1 becomes 4294967295, which is
        // out of range.
        return uint32_t(p_arg) < uint32_t(argcount) ? types[p_arg] : Variant::NIL;
    }
    static Variant::Type argument_type(int p_arg) { return type_of(p_arg, std::make_index_sequence<argcount>()); }
};

// A function over the whole argument list: (arguments, count, error record).
template <auto F>
struct Vararg {
    using R = typename Signature<decltype(F)>::Result;
    static constexpr bool vararg = true;
    static constexpr bool has_return = !std::is_void_v<R>;

    static void store(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
        if constexpr (has_return) {
            *r_ret = Ret<R>::to_variant(F(p_args, p_argcount, r_error));
        } else {
            F(p_args, p_argcount, r_error);
        }
    }

    static void checked(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
        r_error.error = Callable::CallError::CALL_OK;
        store(r_ret, p_args, p_argcount, r_error);
    }
    static void validated(Variant *r_ret, const Variant **p_args, int p_argcount) {
        Callable::CallError scratch;
        store(r_ret, p_args, p_argcount, scratch);
    }
    // Native callers hand over Variants by pointer; the function reads them
    // through an array of copies, as the other forms do.
    static void pointer(void *r_ret, const void **p_args, int p_argcount) {
        // A negative count is treated as zero when sizing the copies, but F still receives the
        // original p_argcount.
        const int count = p_argcount > 0 ? p_argcount : 0;
        LocalVector<Variant> copies;
        LocalVector<const Variant *> pointers;
        copies.resize(count);
        pointers.resize(count);
        for (int i = 0; i < count; i++) {
            // Each argument is copied so that F sees an array of Variant pointers laid out as in
            // the other forms.
            copies[i] = *static_cast<const Variant *>(p_args[i]);
            pointers[i] = &copies[i];
        }
        Callable::CallError scratch;
        if constexpr (has_return) {
            // With no arguments F receives a null array rather than a pointer into an empty
            // vector.
            Ret<R>::to_pointer(r_ret, F(count ? pointers.ptr() : nullptr, p_argcount, scratch));
        } else {
            F(count ? pointers.ptr() : nullptr, p_argcount, scratch);
        }
    }
    // Vararg arguments are untyped, so every index reports NIL.
    static Variant::Type argument_type(int) { return Variant::NIL; }
};

// The argument names are left empty here; register_utility_function supplies them.
template <typename B>
UtilityFunctionInfo make_info(int p_argcount, Variant::UtilityFunctionType p_category) {
    UtilityFunctionInfo info;
    info.checked_call = &B::checked;
    info.validated_call = &B::validated;
    info.pointer_call = &B::pointer;
    info.vararg = B::vararg;
    info.has_return_value = B::has_return;
    info.argcount = p_argcount;
    info.argument_type = &B::argument_type;
    // A void function leaves return_type at NIL, so the return type is only meaningful together
    // with has_return.
    if constexpr (B::has_return) {
        info.return_type = Ret<typename B::R>::type;
    }
    info.category = p_category;
    return info;
}

} // namespace utility_binding
