/*
 * Binds native methods so they can be called by name, through three paths: call converts Variant
 * arguments and fills in defaults, validated_call reads Variants already of the exact types, and
 * ptrcall takes raw pointers to native values. MethodBindFixed implements all three for a fixed
 * signature by expanding an index sequence over the parameter pack, and hands the converted values
 * to an invoker lambda. A macro generates the member-pointer variants, and MethodBindStatic covers
 * free functions. The create_ helpers pick the right class from a pointer's type, then generate
 * its argument types and set its class name.
 */
#pragma once

#include "core/object/binder_common.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include <type_traits>
#include <utility>

// A native method callable by name: its description and three ways of
// invoking it (Variant arguments with conversion, Variant arguments of exact
// types read in place, raw pointers to native values).
class MethodBind {
    // Taken from a global counter in the constructor, so ids follow creation order.
    int method_id;
    uint32_t bind_flags = METHOD_FLAG_NORMAL;
    StringName name;
    StringName instance_class;
    Vector<Variant> default_arguments;
    // Always the size of default_arguments; set_default_arguments keeps the two in step.
    int default_count = 0;
    int argument_count = 0;

    bool _static = false;
    bool _const = false;
    bool _returns = false;

protected:
    // Filled by _generate_argument_types, with the return type at index 0.
    Variant::Type *argument_types = nullptr;

    // Subclasses return the return value's type or info for -1 and the argument's for 0 and up.
    virtual Variant::Type _argument_type_of(int p_arg) const = 0;
    virtual PropertyInfo _argument_info_of(int p_arg) const = 0;

    void _set_const(bool p_const) { _const = p_const; }
    void _set_static(bool p_static) { _static = p_static; }
    void _set_returns(bool p_returns) { _returns = p_returns; }
    void set_argument_count(int p_count) { argument_count = p_count; }

    // The argument p_index as given, or its default. The caller has checked
    // that every argument without a default was given.
    const Variant &_arg_or_default(const Variant **p_args, int p_argcount, int p_index) const {
        // For example, with 3 arguments and 2 defaults, index 2 with one argument given reads
        // default 2 - (3 - 2) = 1.
        if (p_index < p_argcount) {
            return *p_args[p_index];
        }
        return default_arguments[p_index - (argument_count - default_count)];
    }
    bool _check_argument_count(int p_argcount, Callable::CallError &r_error) const;
    // The bind flags with the const, vararg and static bits the bind implies.
    uint32_t _get_effective_flags() const;

public:
    const StringName &get_name() const { return name; }
    void set_name(const StringName &p_name) { name = p_name; }
    int get_argument_count() const { return argument_count; }
    bool is_static() const { return _static; }
    bool is_const() const { return _const; }
    bool has_return() const { return _returns; }
    uint32_t get_bind_flags() const { return bind_flags; }
    void set_bind_flags(uint32_t p_flags) { bind_flags = p_flags; }
    const StringName &get_instance_class() const { return instance_class; }
    void set_instance_class(const StringName &p_class) { instance_class = p_class; }
    int get_default_count() const { return default_count; }
    const Vector<Variant> &get_default_arguments() const { return default_arguments; }
    int get_method_id() const { return method_id; }

    // Index -1 is accepted and gives the return type.
    Variant::Type get_argument_type(int p_argument) const {
        ERR_FAIL_COND_V(p_argument < -1 || p_argument >= argument_count, Variant::NIL);
        return argument_types[p_argument + 1];
    }

    void set_default_arguments(const Vector<Variant> &p_defargs);
    void _generate_argument_types(int p_count);
    PropertyInfo get_argument_info(int p_argument) const;
    PropertyInfo get_return_info() const;
    uint32_t get_hash() const;
    // The description that method lists show.
    MethodInfo get_method_info() const;

    virtual Variant call(Object *p_object, const Variant **p_args, int p_argcount,
                         Callable::CallError &r_error) const = 0;
    virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const = 0;
    virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const = 0;
    virtual bool is_vararg() const { return false; }

    MethodBind();
    virtual ~MethodBind();
};

// Shared part of the binds with a fixed signature R(P...).
template <typename R, typename... P>
class MethodBindFixed : public MethodBind {
protected:
    static constexpr int ARG_COUNT = int(sizeof...(P));

    // The arrays carry a trailing sentinel so they have at least one element even when P is empty.
    // Any index outside the arguments, including -1, falls through to the return type.
    Variant::Type _argument_type_of(int p_arg) const override {
        if (p_arg >= 0 && p_arg < ARG_COUNT) {
            static constexpr Variant::Type types[ARG_COUNT + 1] = {TypeInfoOf<P>::VARIANT_TYPE..., Variant::NIL};
            return types[p_arg];
        }
        return TypeInfoOf<R>::VARIANT_TYPE;
    }

    PropertyInfo _argument_info_of(int p_arg) const override {
        if (p_arg >= 0 && p_arg < ARG_COUNT) {
            PropertyInfo (*const infos[ARG_COUNT + 1])() = {&TypeInfoOf<P>::get_class_info..., nullptr};
            return infos[p_arg]();
        }
        return TypeInfoOf<R>::get_class_info();
    }

    // Calls p_invoke with every argument converted to its parameter type;
    // missing trailing arguments come from the defaults.
    template <typename F, size_t... Is>
    decltype(auto) _invoke(ZY_UNUSED const Variant **p_args, ZY_UNUSED int p_argcount, F &&p_invoke,
                           std::index_sequence<Is...>) const {
        // Is expands to one cast per parameter, in order. Missing trailing arguments are filled by
        // _arg_or_default.
        return p_invoke(VariantCaster<P>::cast(_arg_or_default(p_args, p_argcount, int(Is)))...);
    }

    template <typename F, size_t... Is>
    decltype(auto) _invoke_validated(ZY_UNUSED const Variant **p_args, F &&p_invoke, std::index_sequence<Is...>) const {
        // Does no count check; the caller must pass every argument, already of the exact type.
        return p_invoke(VariantCaster<P>::cast_validated(p_args[Is])...);
    }

    template <typename F, size_t... Is>
    decltype(auto) _invoke_ptr(ZY_UNUSED const void **p_args, F &&p_invoke, std::index_sequence<Is...>) const {
        return p_invoke(PtrToArg<P>::convert(p_args[Is])...);
    }

    template <typename F>
    Variant _call(const Variant **p_args, int p_argcount, Callable::CallError &r_error, F &&p_invoke) const {
        // The error is reset first, so on success the caller sees CALL_OK even if it passed in a
        // stale error.
        r_error.error = Callable::CallError::CALL_OK;
        if (!_check_argument_count(p_argcount, r_error)) {
            return Variant();
        }
        // A void method returns a Nil Variant.
        if constexpr (std::is_void_v<R>) {
            _invoke(p_args, p_argcount, p_invoke, std::index_sequence_for<P...>{});
            return Variant();
        } else {
            return binder_make_variant(_invoke(p_args, p_argcount, p_invoke, std::index_sequence_for<P...>{}));
        }
    }

    template <typename F>
    void _validated_call(const Variant **p_args, Variant *r_ret, F &&p_invoke) const {
        if constexpr (std::is_void_v<R>) {
            _invoke_validated(p_args, p_invoke, std::index_sequence_for<P...>{});
        } else {
            binder_write_validated(_invoke_validated(p_args, p_invoke, std::index_sequence_for<P...>{}), r_ret);
        }
    }

    template <typename F>
    void _ptrcall(const void **p_args, void *r_ret, F &&p_invoke) const {
        if constexpr (std::is_void_v<R>) {
            _invoke_ptr(p_args, p_invoke, std::index_sequence_for<P...>{});
        } else {
            // The result is written through r_ret, which must point to storage for R's native
            // form.
            PtrToArg<R>::encode(_invoke_ptr(p_args, p_invoke, std::index_sequence_for<P...>{}), r_ret);
        }
    }

public:
    // has_return follows the signature alone.
    MethodBindFixed() { _set_returns(!std::is_void_v<R>); }
};

// Generates one bind class for each combination of const and non-const member with void or value
// return. _invoker casts the object to T without a check, so the caller must pass an instance of
// T.
#define ZY_METHOD_BIND_MEMBER(m_name, m_ret, m_const_qual, m_is_const, m_template_params, m_template_args)             \
    template <m_template_params>                                                                                       \
    class m_name : public MethodBindFixed<m_ret, P...> {                                                               \
        using Method = m_ret (T::*)(P...) m_const_qual;                                                                \
        Method method;                                                                                                 \
                                                                                                                       \
        auto _invoker(Object *p_object) const {                                                                        \
            T *instance = static_cast<T *>(p_object);                                                                  \
            Method m = method;                                                                                         \
            return [instance, m](auto &&...p_values) -> decltype(auto) {                                               \
                return (instance->*m)(std::forward<decltype(p_values)>(p_values)...);                                  \
            };                                                                                                         \
        }                                                                                                              \
                                                                                                                       \
    public:                                                                                                            \
        Variant call(Object *p_object, const Variant **p_args, int p_argcount,                                         \
                     Callable::CallError &r_error) const override {                                                    \
            return this->_call(p_args, p_argcount, r_error, _invoker(p_object));                                       \
        }                                                                                                              \
        void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {                 \
            this->_validated_call(p_args, r_ret, _invoker(p_object));                                                  \
        }                                                                                                              \
        void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {                              \
            this->_ptrcall(p_args, r_ret, _invoker(p_object));                                                         \
        }                                                                                                              \
        explicit m_name(Method p_method) : method(p_method) { this->_set_const(m_is_const); }                          \
    };

// Lets the comma-separated template lists pass through the macro as single arguments.
#define ZY_COMMA ,
ZY_METHOD_BIND_MEMBER(MethodBindT, void, , false, typename T ZY_COMMA typename... P, T ZY_COMMA P...)
ZY_METHOD_BIND_MEMBER(MethodBindTC, void, const, true, typename T ZY_COMMA typename... P, T ZY_COMMA P...)
ZY_METHOD_BIND_MEMBER(MethodBindTR, R, , false, typename T ZY_COMMA typename R ZY_COMMA typename... P,
                      T ZY_COMMA R ZY_COMMA P...)
ZY_METHOD_BIND_MEMBER(MethodBindTRC, R, const, true, typename T ZY_COMMA typename R ZY_COMMA typename... P,
                      T ZY_COMMA R ZY_COMMA P...)
#undef ZY_COMMA
#undef ZY_METHOD_BIND_MEMBER

template <typename R, typename... P>
class MethodBindStatic : public MethodBindFixed<R, P...> {
    using Function = R (*)(P...);
    // p_object is ignored on every path, since the function has no instance.
    Function function;

    auto _invoker() const {
        Function f = function;
        return [f](auto &&...p_values) -> decltype(auto) { return f(std::forward<decltype(p_values)>(p_values)...); };
    }

public:
    Variant call(Object *p_object, const Variant **p_args, int p_argcount,
                 Callable::CallError &r_error) const override {
        return this->_call(p_args, p_argcount, r_error, _invoker());
    }
    void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
        this->_validated_call(p_args, r_ret, _invoker());
    }
    void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
        this->_ptrcall(p_args, r_ret, _invoker());
    }
    explicit MethodBindStatic(Function p_function) : function(p_function) { this->_set_static(true); }
};

// Both aliases take the constructor of MethodBindStatic unchanged.
template <typename... P>
class MethodBindTS : public MethodBindStatic<void, P...> {
public:
    using MethodBindStatic<void, P...>::MethodBindStatic;
};

template <typename R, typename... P>
class MethodBindTRS : public MethodBindStatic<R, P...> {
public:
    using MethodBindStatic<R, P...>::MethodBindStatic;
};

// Binds of members that take the argument array themselves.
class MethodBindVarArgBase : public MethodBind {
protected:
    // Holds the declared arguments and flags; is_vararg adds the vararg bit to the effective
    // flags.
    MethodInfo method_info;
    PropertyInfo return_info;

    // Types come from the argument info, so arguments past the declared ones report NIL.
    Variant::Type _argument_type_of(int p_arg) const override { return _argument_info_of(p_arg).type; }
    PropertyInfo _argument_info_of(int p_arg) const override;

public:
    void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override;
    void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override;
    bool is_vararg() const override { return true; }

    MethodBindVarArgBase(const MethodInfo &p_info, bool p_return_nil_is_variant, bool p_returns,
                         const PropertyInfo &p_return_info);
};

// The method checks the arguments and fills r_error itself; the bind always returns Nil.
template <typename T>
class MethodBindVarArgT : public MethodBindVarArgBase {
    using Method = void (T::*)(const Variant **, int, Callable::CallError &);
    Method method;

public:
    Variant call(Object *p_object, const Variant **p_args, int p_argcount,
                 Callable::CallError &r_error) const override {
        (static_cast<T *>(p_object)->*method)(p_args, p_argcount, r_error);
        return Variant();
    }

    MethodBindVarArgT(Method p_method, const MethodInfo &p_info, bool p_return_nil_is_variant)
        : MethodBindVarArgBase(p_info, p_return_nil_is_variant, false, PropertyInfo()), method(p_method) {}
};

// The method's result is wrapped in a Variant, and its type info becomes the bind's return info.
template <typename T, typename R>
class MethodBindVarArgTR : public MethodBindVarArgBase {
    using Method = R (T::*)(const Variant **, int, Callable::CallError &);
    Method method;

public:
    Variant call(Object *p_object, const Variant **p_args, int p_argcount,
                 Callable::CallError &r_error) const override {
        return binder_make_variant((static_cast<T *>(p_object)->*method)(p_args, p_argcount, r_error));
    }

    MethodBindVarArgTR(Method p_method, const MethodInfo &p_info, bool p_return_nil_is_variant)
        : MethodBindVarArgBase(p_info, p_return_nil_is_variant, true, TypeInfoOf<R>::get_class_info()),
          method(p_method) {}
};

// Creation of binds from member and function pointers.

template <typename B, typename... A>
MethodBind *_create_fixed_method_bind(const StringName &p_class, int p_argument_count, A... p_args) {
    // Types are generated after construction, on the finished object, so _argument_type_of reaches
    // the fixed bind's override.
    MethodBind *bind = memnew(B(p_args...));
    bind->_generate_argument_types(p_argument_count);
    bind->set_instance_class(p_class);
    return bind;
}

// For a void member the void overload is picked over the R overload as the more specialized, so it
// gets MethodBindT rather than MethodBindTR.
template <typename T, typename... P>
MethodBind *create_method_bind(void (T::*p_method)(P...)) {
    return _create_fixed_method_bind<MethodBindT<T, P...>>(T::get_class_static(), int(sizeof...(P)), p_method);
}

template <typename T, typename... P>
MethodBind *create_method_bind(void (T::*p_method)(P...) const) {
    return _create_fixed_method_bind<MethodBindTC<T, P...>>(T::get_class_static(), int(sizeof...(P)), p_method);
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...)) {
    return _create_fixed_method_bind<MethodBindTR<T, R, P...>>(T::get_class_static(), int(sizeof...(P)), p_method);
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...) const) {
    return _create_fixed_method_bind<MethodBindTRC<T, R, P...>>(T::get_class_static(), int(sizeof...(P)), p_method);
}

// Static binds get an empty instance class.
template <typename... P>
MethodBind *create_static_method_bind(void (*p_function)(P...)) {
    return _create_fixed_method_bind<MethodBindTS<P...>>(StringName(), int(sizeof...(P)), p_function);
}

template <typename R, typename... P>
MethodBind *create_static_method_bind(R (*p_function)(P...)) {
    return _create_fixed_method_bind<MethodBindTRS<R, P...>>(StringName(), int(sizeof...(P)), p_function);
}

template <typename T>
MethodBind *create_vararg_method_bind(void (T::*p_method)(const Variant **, int, Callable::CallError &),
                                      const MethodInfo &p_info, bool p_return_nil_is_variant) {
    // Argument types were already generated by the vararg base constructor, so only the class
    // remains to be set.
    MethodBind *bind = memnew(MethodBindVarArgT<T>(p_method, p_info, p_return_nil_is_variant));
    bind->set_instance_class(T::get_class_static());
    return bind;
}

template <typename T, typename R>
MethodBind *create_vararg_method_bind(R (T::*p_method)(const Variant **, int, Callable::CallError &),
                                      const MethodInfo &p_info, bool p_return_nil_is_variant) {
    MethodBind *bind = memnew(MethodBindVarArgTR<T, R>(p_method, p_info, p_return_nil_is_variant));
    bind->set_instance_class(T::get_class_static());
    return bind;
}
