#pragma once

#include "core/variant/variant_call.h"
#include "core/variant/variant_internal.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

// Builds the four entry points of a built-in method (call, validated_call,
// ptrcall, get_argument_type) from a plain C++ function or const member
// function: its parameter and result types decide every conversion.

namespace builtin_binding {

// Picks the arguments of a call: the given ones, then defaults for the
// missing trailing ones. Refuses a call that leaves an argument without a
// value: too few arguments, expected = the declared count, nothing run.
bool pick_arguments(const Variant **p_args, int p_argcount, const Vector<Variant> &p_defvals, int p_declared,
                    const Variant **r_picked, Callable::CallError &r_error);

// How a parameter of native type T is taken: converted from any Variant
// (call), read from a Variant of the declared type (validated), read from a
// native value (ptrcall).
template <typename T>
struct Arg {
    // Any value type of the type list: converted by its Variant operator,
    // read in place from the payload or the raw value.
    static constexpr Variant::Type type = VariantTypeOf<T>::value;
    static T convert(const Variant &p_value) { return p_value.operator T(); }
    static const T &read(const Variant *p_value) { return *VariantInternal::get<T>(p_value); }
    static const T &read_native(const void *p_value) { return *static_cast<const T *>(p_value); }
};

// Single-precision parameters travel as 64-bit floats and are narrowed first.
template <>
struct Arg<float> {
    static constexpr Variant::Type type = Variant::FLOAT;
    static float convert(const Variant &p_value) { return p_value.operator float(); }
    static float read(const Variant *p_value) { return float(*VariantInternal::get<double>(p_value)); }
    static float read_native(const void *p_value) { return float(*static_cast<const double *>(p_value)); }
};

// Unsigned 32-bit parameters (flag sets) keep the low 32 bits.
template <>
struct Arg<uint32_t> {
    static constexpr Variant::Type type = Variant::INT;
    static uint32_t convert(const Variant &p_value) { return p_value.operator unsigned int(); }
    static uint32_t read(const Variant *p_value) { return uint32_t(*VariantInternal::get<int64_t>(p_value)); }
    static uint32_t read_native(const void *p_value) { return uint32_t(*static_cast<const int64_t *>(p_value)); }
};

// 32-bit parameters travel as 64-bit ints and keep their low 32 bits.
template <>
struct Arg<int> {
    static constexpr Variant::Type type = Variant::INT;
    static int convert(const Variant &p_value) { return p_value.operator int(); }
    static int read(const Variant *p_value) { return int(*VariantInternal::get<int64_t>(p_value)); }
    static int read_native(const void *p_value) { return int(*static_cast<const int64_t *>(p_value)); }
};

template <>
struct Arg<char32_t> {
    static constexpr Variant::Type type = Variant::INT;
    static char32_t convert(const Variant &p_value) { return char32_t(uint32_t(p_value.operator int())); }
    static char32_t read(const Variant *p_value) { return char32_t(uint32_t(*VariantInternal::get<int64_t>(p_value))); }
    static char32_t read_native(const void *p_value) {
        return char32_t(uint32_t(*static_cast<const int64_t *>(p_value)));
    }
};

template <>
struct Arg<int64_t> {
    static constexpr Variant::Type type = Variant::INT;
    static int64_t convert(const Variant &p_value) { return int64_t(p_value.operator long long()); }
    static int64_t read(const Variant *p_value) { return *VariantInternal::get<int64_t>(p_value); }
    static int64_t read_native(const void *p_value) { return *static_cast<const int64_t *>(p_value); }
};

template <>
struct Arg<uint64_t> {
    static constexpr Variant::Type type = Variant::INT;
    static uint64_t convert(const Variant &p_value) { return uint64_t(p_value.operator unsigned long long()); }
    static uint64_t read(const Variant *p_value) { return uint64_t(*VariantInternal::get<int64_t>(p_value)); }
    static uint64_t read_native(const void *p_value) { return *static_cast<const uint64_t *>(p_value); }
};

template <>
struct Arg<double> {
    static constexpr Variant::Type type = Variant::FLOAT;
    static double convert(const Variant &p_value) { return p_value.operator double(); }
    static double read(const Variant *p_value) { return *VariantInternal::get<double>(p_value); }
    static double read_native(const void *p_value) { return *static_cast<const double *>(p_value); }
};

template <>
struct Arg<bool> {
    static constexpr Variant::Type type = Variant::BOOL;
    static bool convert(const Variant &p_value) { return p_value.operator bool(); }
    static bool read(const Variant *p_value) { return *VariantInternal::get<bool>(p_value); }
    static bool read_native(const void *p_value) { return *static_cast<const uint8_t *>(p_value) != 0; }
};

template <>
struct Arg<PackedStringArray> {
    static constexpr Variant::Type type = Variant::PACKED_STRING_ARRAY;
    static PackedStringArray convert(const Variant &p_value) { return p_value.operator PackedStringArray(); }
    static const PackedStringArray &read(const Variant *p_value) {
        return *VariantInternal::get<PackedStringArray>(p_value);
    }
    static const PackedStringArray &read_native(const void *p_value) {
        return *static_cast<const PackedStringArray *>(p_value);
    }
};

template <>
struct Arg<Variant> {
    static constexpr Variant::Type type = Variant::NIL;
    static const Variant &convert(const Variant &p_value) { return p_value; }
    static const Variant &read(const Variant *p_value) { return *p_value; }
    static const Variant &read_native(const void *p_value) { return *static_cast<const Variant *>(p_value); }
};

// How a result reaches the caller. The validated entry writes only the
// payload: the caller's result already holds the declared type.
template <typename R, Variant::Type TYPE, typename Stored>
struct StoredRet {
    static constexpr Variant::Type type = TYPE;
    static Variant to_variant(const R &p_value) { return Variant(Stored(p_value)); }
    static void write(Variant *r_ret, const R &p_value) { *VariantInternal::get<Stored>(r_ret) = Stored(p_value); }
    static void write_native(void *r_ret, const R &p_value) { *static_cast<Stored *>(r_ret) = Stored(p_value); }
};

template <typename R>
struct Ret {
    // Any value type of the type list, stored as it is; a pooled result is
    // copied into the storage the caller's result already points to.
    static constexpr Variant::Type type = VariantTypeOf<R>::value;
    static Variant to_variant(const R &p_value) { return Variant(p_value); }
    static void write(Variant *r_ret, const R &p_value) { *VariantInternal::get<R>(r_ret) = p_value; }
    static void write_native(void *r_ret, const R &p_value) { *static_cast<R *>(r_ret) = p_value; }
};

// A result of any type: assigned whole.
template <>
struct Ret<Variant> {
    static constexpr Variant::Type type = Variant::NIL;
    static const Variant &to_variant(const Variant &p_value) { return p_value; }
    static void write(Variant *r_ret, const Variant &p_value) { *r_ret = p_value; }
    static void write_native(void *r_ret, const Variant &p_value) { *static_cast<Variant *>(r_ret) = p_value; }
};

// An object result re-points the caller's object reference.
template <>
struct Ret<Object *> {
    static constexpr Variant::Type type = Variant::OBJECT;
    static Variant to_variant(Object *p_value) { return Variant(p_value); }
    static void write(Variant *r_ret, Object *p_value) { VariantInternal::get_obj(r_ret).ref_pointer(p_value); }
    static void write_native(void *r_ret, Object *p_value) { *static_cast<Object **>(r_ret) = p_value; }
};
template <>
struct Ret<int> : StoredRet<int, Variant::INT, int64_t> {};
template <>
struct Ret<int64_t> : StoredRet<int64_t, Variant::INT, int64_t> {};
// Unsigned results are widened without sign.
template <>
struct Ret<uint32_t> : StoredRet<uint32_t, Variant::INT, int64_t> {};
template <>
struct Ret<char32_t> : StoredRet<char32_t, Variant::INT, int64_t> {};
template <>
struct Ret<Error> : StoredRet<Error, Variant::INT, int64_t> {};
template <>
struct Ret<double> : StoredRet<double, Variant::FLOAT, double> {};
template <>
struct Ret<float> : StoredRet<float, Variant::FLOAT, double> {};
template <>
struct Ret<String> : StoredRet<String, Variant::STRING, String> {};
template <>
struct Ret<PackedStringArray> : StoredRet<PackedStringArray, Variant::PACKED_STRING_ARRAY, PackedStringArray> {};
template <>
struct Ret<PackedFloat64Array> : StoredRet<PackedFloat64Array, Variant::PACKED_FLOAT64_ARRAY, PackedFloat64Array> {};
template <>
struct Ret<PackedByteArray> : StoredRet<PackedByteArray, Variant::PACKED_BYTE_ARRAY, PackedByteArray> {};

template <>
struct Ret<bool> {
    static constexpr Variant::Type type = Variant::BOOL;
    static Variant to_variant(bool p_value) { return Variant(p_value); }
    static void write(Variant *r_ret, bool p_value) { *VariantInternal::get<bool>(r_ret) = p_value; }
    static void write_native(void *r_ret, bool p_value) { *static_cast<uint8_t *>(r_ret) = p_value ? 1 : 0; }
};

// The receiver of a method, as the base Variant or native value holds it.
template <typename Base>
struct Receiver {
    static Base &read(Variant *p_base) { return *VariantInternal::get<Base>(p_base); }
    static Base &read_native(void *p_base) { return *static_cast<Base *>(p_base); }
};

// A name receiver works on its text when the operation takes a String.
template <typename Self, typename Base>
decltype(auto) as_self(const Base &p_base) {
    if constexpr (std::is_same_v<Self, Base>) {
        return p_base;
    } else {
        return Self(p_base);
    }
}

template <typename F>
struct Signature;

// A free function whose first parameter is the receiver.
template <typename R, typename S, typename... A>
struct Signature<R (*)(const S &, A...)> {
    using Result = std::decay_t<R>;
    using Params = std::tuple<std::decay_t<A>...>;
    static constexpr bool is_static = false;
    static constexpr bool is_const = true;
    static constexpr bool keeps_void_result = false;
    template <auto F, typename Base, typename... X>
    static R invoke(Base &p_self, X &&...p_args) {
        return F(as_self<S>(static_cast<const Base &>(p_self)), std::forward<X>(p_args)...);
    }
};

// A free function that changes the receiver through a pointer to it. Without
// a result it leaves the caller's result as it was, where a member function
// without one clears it.
template <typename R, typename S, typename... A>
struct Signature<R (*)(S *, A...)> {
    using Result = std::decay_t<R>;
    using Params = std::tuple<std::decay_t<A>...>;
    static constexpr bool is_static = false;
    static constexpr bool is_const = false;
    static constexpr bool keeps_void_result = true;
    template <auto F, typename Base, typename... X>
    static R invoke(Base &p_self, X &&...p_args) {
        return F(&p_self, std::forward<X>(p_args)...);
    }
};

// A free function that only reads through a pointer to the receiver.
template <typename R, typename S, typename... A>
struct Signature<R (*)(const S *, A...)> {
    using Result = std::decay_t<R>;
    using Params = std::tuple<std::decay_t<A>...>;
    static constexpr bool is_static = false;
    static constexpr bool is_const = true;
    static constexpr bool keeps_void_result = true;
    template <auto F, typename Base, typename... X>
    static R invoke(Base &p_self, X &&...p_args) {
        return F(&p_self, std::forward<X>(p_args)...);
    }
};

// A const member function of the receiver's class.
template <typename R, typename S, typename... A>
struct Signature<R (S::*)(A...) const> {
    using Result = std::decay_t<R>;
    using Params = std::tuple<std::decay_t<A>...>;
    static constexpr bool is_static = false;
    static constexpr bool is_const = true;
    static constexpr bool keeps_void_result = false;
    template <auto F, typename Base, typename... X>
    static R invoke(Base &p_self, X &&...p_args) {
        return (as_self<S>(static_cast<const Base &>(p_self)).*F)(std::forward<X>(p_args)...);
    }
};

// A member function that changes the receiver.
template <typename R, typename S, typename... A>
struct Signature<R (S::*)(A...)> {
    using Result = std::decay_t<R>;
    using Params = std::tuple<std::decay_t<A>...>;
    static constexpr bool is_static = false;
    static constexpr bool is_const = false;
    static constexpr bool keeps_void_result = false;
    template <auto F, typename Base, typename... X>
    static R invoke(Base &p_self, X &&...p_args) {
        return (p_self.*F)(std::forward<X>(p_args)...);
    }
};

// A static method: no receiver at all.
template <typename F>
struct StaticSignature;
template <typename R, typename... A>
struct StaticSignature<R (*)(A...)> {
    using Result = std::decay_t<R>;
    using Params = std::tuple<std::decay_t<A>...>;
    static constexpr bool is_static = true;
    static constexpr bool is_const = false;
    static constexpr bool keeps_void_result = false;
};

// Flags and result of a record, shared by the fixed-argument and vararg forms.
template <typename R>
void fill_result(BuiltinMethodInfo &r_info) {
    r_info.has_return_type = !std::is_void_v<R>;
    if constexpr (!std::is_void_v<R>) {
        r_info.return_type = Ret<R>::type;
    }
}

template <auto F, typename Base, typename Sig>
struct Method {
    using R = typename Sig::Result;
    using Params = typename Sig::Params;
    static constexpr int argcount = int(std::tuple_size_v<Params>);

    template <size_t I>
    using ArgOf = Arg<std::tuple_element_t<I, Params>>;

    template <typename... X>
    static decltype(auto) run(Variant *p_base, X &&...p_args) {
        if constexpr (Sig::is_static) {
            (void)p_base;
            return F(std::forward<X>(p_args)...);
        } else {
            return Sig::template invoke<F>(Receiver<Base>::read(p_base), std::forward<X>(p_args)...);
        }
    }
    template <typename... X>
    static decltype(auto) run_native(void *p_base, X &&...p_args) {
        if constexpr (Sig::is_static) {
            (void)p_base;
            return F(std::forward<X>(p_args)...);
        } else {
            return Sig::template invoke<F>(Receiver<Base>::read_native(p_base), std::forward<X>(p_args)...);
        }
    }

    template <size_t... I>
    static void call_picked(Variant *p_base, const Variant **p_picked, Variant &r_ret, std::index_sequence<I...>) {
        // Braced initialisation converts the arguments first to last.
        std::tuple<decltype(ArgOf<I>::convert(*p_picked[I]))...> converted{ArgOf<I>::convert(*p_picked[I])...};
        (void)p_picked;
        if constexpr (std::is_void_v<R>) {
            run(p_base, std::get<I>(converted)...);
        } else {
            r_ret = Ret<R>::to_variant(run(p_base, std::get<I>(converted)...));
        }
    }

    static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret,
                     const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
        const Variant *picked[argcount + 1];
        if (!pick_arguments(p_args, p_argcount, p_defvals, argcount, picked, r_error)) {
            return;
        }
        if constexpr (std::is_void_v<R> && !Sig::keeps_void_result) {
            r_ret = Variant();
        }
        call_picked(p_base, picked, r_ret, std::make_index_sequence<argcount>());
    }

    template <size_t... I>
    static void validated_call_seq(Variant *p_base, const Variant **p_args, Variant *r_ret, std::index_sequence<I...>) {
        (void)p_args;
        if constexpr (std::is_void_v<R>) {
            (void)r_ret;
            run(p_base, ArgOf<I>::read(p_args[I])...);
        } else {
            Ret<R>::write(r_ret, run(p_base, ArgOf<I>::read(p_args[I])...));
        }
    }
    static void validated_call(Variant *p_base, const Variant **p_args, int, Variant *r_ret) {
        validated_call_seq(p_base, p_args, r_ret, std::make_index_sequence<argcount>());
    }

    template <size_t... I>
    static void ptrcall_seq(void *p_base, const void **p_args, void *r_ret, std::index_sequence<I...>) {
        (void)p_args;
        if constexpr (std::is_void_v<R>) {
            (void)r_ret;
            run_native(p_base, ArgOf<I>::read_native(p_args[I])...);
        } else {
            Ret<R>::write_native(r_ret, run_native(p_base, ArgOf<I>::read_native(p_args[I])...));
        }
    }
    static void ptrcall(void *p_base, const void **p_args, void *r_ret, int) {
        ptrcall_seq(p_base, p_args, r_ret, std::make_index_sequence<argcount>());
    }

    template <size_t... I>
    static Variant::Type type_of(int p_arg, std::index_sequence<I...>) {
        static constexpr Variant::Type types[] = {ArgOf<I>::type..., Variant::NIL};
        return uint32_t(p_arg) < uint32_t(argcount) ? types[p_arg] : Variant::NIL;
    }
    static Variant::Type get_argument_type(int p_arg) { return type_of(p_arg, std::make_index_sequence<argcount>()); }

    static BuiltinMethodInfo make_info(const Vector<Variant> &p_defaults) {
        BuiltinMethodInfo info;
        info.call = &call;
        info.validated_call = &validated_call;
        info.ptrcall = &ptrcall;
        info.default_arguments = p_defaults;
        info.is_const = Sig::is_const;
        info.is_static = Sig::is_static;
        fill_result<R>(info);
        info.argument_count = argcount;
        info.get_argument_type = &get_argument_type;
        return info;
    }
};

// A method of Base, const or not as the function's signature says.
template <auto F, typename Base>
using ConstMethod = Method<F, Base, Signature<decltype(F)>>;
template <auto F, typename Base>
using BaseMethod = Method<F, Base, Signature<decltype(F)>>;
// A static method of a type.
template <auto F>
using StaticMethod = Method<F, void, StaticSignature<decltype(F)>>;

// A body that takes any number of unconverted arguments after FIXED typed
// ones (0 or 1, of type FIXED_TYPE) and checks them itself. R is void, Variant
// or the value type the body stores in its result.
typedef void (*VarargBody)(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret,
                           Callable::CallError &r_error);

template <VarargBody BODY, typename Base, typename R, bool CONST, int FIXED = 0,
          Variant::Type FIXED_TYPE = Variant::NIL>
struct VarargMethod {
    static_assert(FIXED == 0 || FIXED == 1, "A vararg body has at most one fixed argument.");

    static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &,
                     Callable::CallError &r_error) {
        BODY(p_base, p_args, p_argcount, r_ret, r_error);
    }

    // The body's error report has nowhere to go here and is dropped.
    static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
        Callable::CallError dropped;
        if constexpr (std::is_void_v<R>) {
            Variant unused;
            BODY(p_base, p_args, p_argcount, unused, dropped);
        } else {
            BODY(p_base, p_args, p_argcount, *r_ret, dropped);
        }
    }

    static void ptrcall(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
        LocalVector<Variant> arguments;
        LocalVector<const Variant *> pointers;
        arguments.resize(p_argcount);
        pointers.resize(p_argcount);
        for (int i = 0; i < p_argcount; i++) {
            arguments[i] = *static_cast<const Variant *>(p_args[i]);
            pointers[i] = &arguments[i];
        }
        Variant base(Receiver<Base>::read_native(p_base));
        Variant result;
        Callable::CallError dropped;
        BODY(&base, p_argcount > 0 ? pointers.ptr() : nullptr, p_argcount, result, dropped);
        if constexpr (std::is_same_v<R, Variant>) {
            *static_cast<Variant *>(r_ret) = result;
        } else if constexpr (!std::is_void_v<R>) {
            Ret<R>::write_native(r_ret, result.operator R());
        } else {
            (void)r_ret;
        }
    }

    static Variant::Type get_argument_type(int) { return FIXED == 0 ? Variant::NIL : FIXED_TYPE; }

    static BuiltinMethodInfo make_info() {
        BuiltinMethodInfo info;
        info.call = &call;
        info.validated_call = &validated_call;
        info.ptrcall = &ptrcall;
        info.is_const = CONST;
        info.is_vararg = true;
        fill_result<R>(info);
        info.argument_count = FIXED;
        info.get_argument_type = &get_argument_type;
        return info;
    }
};

} // namespace builtin_binding
