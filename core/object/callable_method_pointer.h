#pragma once

#include "core/object/binder_common.h"
#include "core/object/object.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <cstring>
#include <type_traits>
#include <utility>

// A callable straight to a C++ method or function, with no lookup by name.
// Equality, order and hash treat the stored pointers as a row of 32-bit
// words, so they never touch the object or the method.
class CallableCustomMethodPointerBase : public CallableCustom {
    const uint32_t *compare_words = nullptr;
    uint32_t word_count = 0;
    uint32_t cached_hash = 0;

protected:
    // Called once by the derived constructor after it has stored its data.
    void _setup(const uint32_t *p_words, uint32_t p_byte_size);

    // Missing and excess arguments are call errors, never conversions of
    // values that were not passed.
    static bool _check_argument_count(int p_given, int p_expected, Callable::CallError &r_call_error);

public:
    static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
    static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

    uint32_t hash() const final { return cached_hash; }
    String get_as_text() const final { return String(); }
    CompareEqualFunc get_compare_equal_func() const final { return compare_equal; }
    CompareLessFunc get_compare_less_func() const final { return compare_less; }
    StringName get_method() const final { return StringName(); }
};

namespace method_pointer_detail {

// Converts each argument to its parameter type and calls p_invoke; a
// returned value is stored as a Variant.
template <typename R, typename... P, typename Invoke, size_t... Is>
void call_converted(Invoke &&p_invoke, const Variant **p_arguments, Variant &r_return_value,
                    std::index_sequence<Is...>) {
    (void)p_arguments;
    if constexpr (std::is_void_v<R>) {
        p_invoke(VariantCaster<P>::cast(*p_arguments[Is])...);
    } else {
        r_return_value = binder_make_variant(p_invoke(VariantCaster<P>::cast(*p_arguments[Is])...));
    }
}

} // namespace method_pointer_detail

// Shared by the method and const-method forms: the stored object, its id
// at creation and the member pointer, 32 bytes in all.
template <typename T, typename MethodPtr, typename R, typename... P>
class CallableCustomMethodPointerT : public CallableCustomMethodPointerBase {
    struct Data {
        T *instance;
        uint64_t object_id;
        MethodPtr method;
    } data;
    static_assert(sizeof(Data) % 4 == 0, "compared as 32-bit words");

public:
    CallableCustomMethodPointerT(T *p_instance, MethodPtr p_method) {
        std::memset(static_cast<void *>(&data), 0, sizeof(Data));
        data.instance = p_instance;
        data.object_id = uint64_t(p_instance->get_instance_id());
        data.method = p_method;
        _setup(reinterpret_cast<const uint32_t *>(&data), sizeof(Data));
    }

    ObjectID get_object() const final {
        if (ObjectDB::get_instance(ObjectID(data.object_id)) == nullptr) {
            return ObjectID();
        }
        return ObjectID(data.object_id);
    }

    int get_argument_count(bool &r_is_valid) const final {
        r_is_valid = true;
        return int(sizeof...(P));
    }

    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const final {
        ERR_FAIL_NULL_MSG(ObjectDB::get_instance(ObjectID(data.object_id)),
                          "Invalid Object id '" + uitos(data.object_id) + "', can't call method.");
        if (!_check_argument_count(p_argcount, int(sizeof...(P)), r_call_error)) {
            return;
        }
        T *instance = data.instance;
        const MethodPtr method = data.method;
        method_pointer_detail::call_converted<R, P...>(
            [instance, method](auto &&...p_values) -> decltype(auto) {
                return (instance->*method)(std::forward<decltype(p_values)>(p_values)...);
            },
            p_arguments, r_return_value, std::index_sequence_for<P...>{});
    }
};

template <typename T, typename R, typename... P>
using CallableCustomMethodPointer = CallableCustomMethodPointerT<T, R (T::*)(P...), R, P...>;

template <typename T, typename R, typename... P>
using CallableCustomMethodPointerC = CallableCustomMethodPointerT<T, R (T::*)(P...) const, R, P...>;

// A plain function: 8 bytes, never tied to an object.
template <typename R, typename... P>
class CallableCustomStaticMethodPointer : public CallableCustomMethodPointerBase {
    struct Data {
        R (*method)(P...);
    } data;

public:
    explicit CallableCustomStaticMethodPointer(R (*p_method)(P...)) {
        std::memset(static_cast<void *>(&data), 0, sizeof(Data));
        data.method = p_method;
        _setup(reinterpret_cast<const uint32_t *>(&data), sizeof(Data));
    }

    ObjectID get_object() const final { return ObjectID(); }
    bool is_valid() const final { return true; }

    int get_argument_count(bool &r_is_valid) const final {
        r_is_valid = true;
        return int(sizeof...(P));
    }

    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const final {
        if (!_check_argument_count(p_argcount, int(sizeof...(P)), r_call_error)) {
            return;
        }
        method_pointer_detail::call_converted<R, P...>(data.method, p_arguments, r_return_value,
                                                       std::index_sequence_for<P...>{});
    }
};

// The method may be declared on a base of the instance's class; the callable
// stores the instance's own class, so the call needs no cast.
template <typename T, typename C, typename R, typename... P>
Callable create_custom_callable_function_pointer(T *p_instance, R (C::*p_method)(P...)) {
    static_assert(std::is_base_of_v<C, T>, "the method must belong to the instance's class or a base");
    return Callable(memnew((CallableCustomMethodPointer<T, R, P...>)(p_instance, p_method)));
}

template <typename T, typename C, typename R, typename... P>
Callable create_custom_callable_function_pointer(T *p_instance, R (C::*p_method)(P...) const) {
    static_assert(std::is_base_of_v<C, T>, "the method must belong to the instance's class or a base");
    return Callable(memnew((CallableCustomMethodPointerC<T, R, P...>)(p_instance, p_method)));
}

template <typename R, typename... P>
Callable create_custom_callable_static_function_pointer(R (*p_method)(P...)) {
    return Callable(memnew((CallableCustomStaticMethodPointer<R, P...>)(p_method)));
}

#define callable_mp(m_instance, m_method) create_custom_callable_function_pointer(m_instance, m_method)
#define callable_mp_static(m_method) create_custom_callable_static_function_pointer(m_method)
