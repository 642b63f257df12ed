#pragma once

#include "core/object/object.h"
#include "core/object/object_zyextension.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_override.h"
#include "core/object/type_info.h"
#include "core/variant/typed_array.h"

#include <atomic>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

// A raw pointer handed to scripts and extensions as an integer.
template <typename T>
struct ZYExtensionPtr {
    T *data = nullptr;

    ZYExtensionPtr() = default;
    ZYExtensionPtr(T *p_data) : data(p_data) {}
    operator T *() const { return data; }
};

template <typename T>
using ZYExtensionConstPtr = ZYExtensionPtr<const T>;

// The pointee's name that a pointer argument's description carries.
template <typename T>
struct ZYExtensionPtrName;

#define ZY_EXTENSION_PTR_NAME(m_type, m_name)                                                                          \
    template <>                                                                                                        \
    struct ZYExtensionPtrName<m_type> {                                                                                \
        static const char *get() { return m_name; }                                                                    \
    };

ZY_EXTENSION_PTR_NAME(void, "void")
ZY_EXTENSION_PTR_NAME(const void, "const void")
ZY_EXTENSION_PTR_NAME(uint8_t, "uint8_t")
ZY_EXTENSION_PTR_NAME(const uint8_t, "const uint8_t")
ZY_EXTENSION_PTR_NAME(const uint8_t *, "const uint8_t *")
ZY_EXTENSION_PTR_NAME(int, "int32_t")

// How one declared type travels: its description for the compatibility hash,
// its Variant form for scripts, and the slots an extension reads an argument
// from (`Arg`) and writes a result into (`Ret`).
template <typename T, typename = void>
struct ZYVirtualValue {
    // Values carried in their own type: texts, names, arrays, dictionaries, Variant.
    using Arg = T;
    using Ret = T;
    static constexpr int METADATA = 0;
    static PropertyInfo info() { return GetTypeInfo<T>::get_class_info(); }
    static Variant to_variant(const T &p_value) { return Variant(p_value); }
    static T from_variant(const Variant &p_value) {
        T value = p_value;
        return value;
    }
    static Arg make_arg(const T &p_value) { return p_value; }
    static Ret make_ret() { return T(); }
    static T take_ret(Ret &p_slot) { return p_slot; }
};

template <>
struct ZYVirtualValue<Variant> {
    using Arg = Variant;
    using Ret = Variant;
    static constexpr int METADATA = 0;
    static PropertyInfo info() { return GetTypeInfo<Variant>::get_class_info(); }
    static Variant to_variant(const Variant &p_value) { return p_value; }
    static Variant from_variant(const Variant &p_value) { return p_value; }
    static Arg make_arg(const Variant &p_value) { return p_value; }
    static Ret make_ret() { return Variant(); }
    static Variant take_ret(Ret &p_slot) { return p_slot; }
};

template <>
struct ZYVirtualValue<bool> {
    using Arg = uint8_t;
    using Ret = uint8_t;
    static constexpr int METADATA = 0;
    static PropertyInfo info() { return GetTypeInfo<bool>::get_class_info(); }
    static Variant to_variant(bool p_value) { return Variant(p_value); }
    static bool from_variant(const Variant &p_value) { return bool(p_value); }
    static Arg make_arg(bool p_value) { return p_value ? 1 : 0; }
    static Ret make_ret() { return 0; }
    // Any non-zero byte is true.
    static bool take_ret(Ret &p_slot) { return p_slot != 0; }
};

template <>
struct ZYVirtualValue<double> {
    using Arg = double;
    using Ret = double;
    static constexpr int METADATA = 0;
    static PropertyInfo info() { return GetTypeInfo<double>::get_class_info(); }
    static Variant to_variant(double p_value) { return Variant(p_value); }
    static double from_variant(const Variant &p_value) { return double(p_value); }
    static Arg make_arg(double p_value) { return p_value; }
    static Ret make_ret() { return 0.0; }
    static double take_ret(Ret &p_slot) { return p_slot; }
};

// 32-bit integers and enumerations travel as 64-bit integers; a result keeps
// the low 32 bits.
template <typename T>
struct ZYVirtualValue<T, std::enable_if_t<std::is_enum_v<T> || std::is_same_v<T, int>>> {
    using Arg = int64_t;
    using Ret = int64_t;
    // 3 marks a signed 32-bit integer.
    static constexpr int METADATA = std::is_same_v<T, int> ? 3 : 0;
    static PropertyInfo info() { return GetTypeInfo<T>::get_class_info(); }
    static Variant to_variant(T p_value) { return Variant(int64_t(p_value)); }
    static T from_variant(const Variant &p_value) { return T(int32_t(int64_t(p_value))); }
    static Arg make_arg(T p_value) { return int64_t(p_value); }
    static Ret make_ret() { return 0; }
    static T take_ret(Ret &p_slot) { return T(int32_t(uint32_t(uint64_t(p_slot)))); }
};

template <typename T>
struct ZYVirtualValue<T *, std::enable_if_t<std::is_base_of_v<Object, std::remove_const_t<T>>>> {
    using Arg = T *;
    using Ret = T *;
    static constexpr int METADATA = 0;
    static PropertyInfo info() { return GetTypeInfo<std::remove_const_t<T> *>::get_class_info(); }
    static Variant to_variant(T *p_value) { return Variant(static_cast<const Object *>(p_value)); }
    // An object of another class, or a freed one, gives null.
    static T *from_variant(const Variant &p_value) {
        return Object::cast_to<std::remove_const_t<T>>(p_value.get_validated_object());
    }
    static Arg make_arg(T *p_value) { return p_value; }
    static Ret make_ret() { return nullptr; }
    static T *take_ret(Ret &p_slot) { return p_slot; }
};

// A reference slot holds one pointer: the argument slot keeps one reference for
// the call; the extension stores a result with a reference of its own, which
// the slot drops after the caller took its own.
template <typename T>
struct ZYVirtualValue<Ref<T>> {
    using Arg = Ref<T>;
    using Ret = Ref<T>;
    static_assert(sizeof(Ref<T>) == sizeof(T *), "A reference slot is one object pointer.");
    static constexpr int METADATA = 0;
    static PropertyInfo info() { return GetTypeInfo<Ref<T>>::get_class_info(); }
    static Variant to_variant(const Ref<T> &p_value) { return Variant(p_value); }
    static Ref<T> from_variant(const Variant &p_value) { return Ref<T>(p_value); }
    static Arg make_arg(const Ref<T> &p_value) { return p_value; }
    static Ret make_ret() { return Ref<T>(); }
    static Ref<T> take_ret(Ret &p_slot) { return p_slot; }
};

template <typename T>
struct ZYVirtualValue<ZYExtensionPtr<T>> {
    using Arg = T *;
    using Ret = T *;
    static constexpr int METADATA = 0;
    static PropertyInfo info() {
        return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, ZYExtensionPtrName<T>::get());
    }
    static Variant to_variant(const ZYExtensionPtr<T> &p_value) { return Variant(uint64_t(uintptr_t(p_value.data))); }
    static ZYExtensionPtr<T> from_variant(const Variant &p_value) {
        return ZYExtensionPtr<T>(reinterpret_cast<T *>(uintptr_t(uint64_t(p_value))));
    }
    static Arg make_arg(const ZYExtensionPtr<T> &p_value) { return p_value.data; }
    static Ret make_ret() { return nullptr; }
    static ZYExtensionPtr<T> take_ret(Ret &p_slot) { return ZYExtensionPtr<T>(p_slot); }
};

// An object answer that stays alive while the answer is held: a script's fresh
// reference-counted object is otherwise held only by the script's return value.
// Described as a plain object pointer.
struct ZYVirtualHeldObject {
    Object *object = nullptr;
    Ref<RefCounted> hold;
};

template <>
struct ZYVirtualValue<ZYVirtualHeldObject> {
    using Arg = Object *;
    using Ret = Object *;
    static constexpr int METADATA = 0;
    static PropertyInfo info() { return GetTypeInfo<Object *>::get_class_info(); }
    static Variant to_variant(const ZYVirtualHeldObject &p_value) { return Variant(p_value.object); }
    static ZYVirtualHeldObject from_variant(const Variant &p_value) {
        ZYVirtualHeldObject held;
        held.object = p_value.get_validated_object();
        held.hold = Ref<RefCounted>(p_value);
        return held;
    }
    static Arg make_arg(const ZYVirtualHeldObject &p_value) { return p_value.object; }
    static Ret make_ret() { return nullptr; }
    // A native class manages its objects' lifetime itself.
    static ZYVirtualHeldObject take_ret(Ret &p_slot) { return ZYVirtualHeldObject{p_slot, Ref<RefCounted>()}; }
};

// A typed array answer becomes an array of that element type: shared when the
// answer is typed the same way, else its elements are converted in (a refused
// conversion is reported and leaves the array empty).
template <typename E>
struct ZYVirtualValue<TypedArray<E>> {
    using Arg = Array;
    using Ret = Array;
    static constexpr int METADATA = 0;
    static PropertyInfo info() { return GetTypeInfo<TypedArray<E>>::get_class_info(); }
    static Variant to_variant(const TypedArray<E> &p_value) { return Variant(p_value); }
    static TypedArray<E> from_variant(const Variant &p_value) { return TypedArray<E>(Array(p_value)); }
    static Arg make_arg(const TypedArray<E> &p_value) { return p_value; }
    static Ret make_ret() { return Array(); }
    static TypedArray<E> take_ret(Ret &p_slot) { return TypedArray<E>(p_slot); }
};

// What a declaration fixes about one script-overridable virtual.
struct ZYVirtualSite {
    uint32_t flags;
    const char *call_name;
    const char *file;
    int line;
};

namespace zyvirtual_detail {

// The one-time report of a required virtual that nothing implements.
void report_missing(const Object *p_self, const StringName &p_name, const ZYVirtualSite &p_site,
                    std::atomic<bool> &r_warning_shown);

// Fills an empty cache slot from the object's extension class.
void *lookup(const Object *p_self, std::atomic<void *> &r_cache, const StringName &p_name, const MethodInfo &p_info);

} // namespace zyvirtual_detail

// The call steps every declared virtual shares: the script instance first,
// then the object's extension class (looked up once per object), else the
// one-time report of a required virtual. True when something answered.
template <typename R, typename... P>
struct ZYVirtualCall {
    using Out = std::conditional_t<std::is_void_v<R>, std::nullptr_t, R *>;

    static MethodInfo describe(const StringName &p_name, uint32_t p_flags) {
        MethodInfo info;
        info.name = p_name;
        info.flags = p_flags;
        if constexpr (!std::is_void_v<R>) {
            info.return_value = ZYVirtualValue<R>::info();
            info.return_metadata = ZYVirtualValue<R>::METADATA;
        }
        if constexpr (sizeof...(P) > 0) {
            info.arguments = Vector<PropertyInfo>{ZYVirtualValue<P>::info()...};
            info.argument_metadata = Vector<int>{ZYVirtualValue<P>::METADATA...};
        }
        return info;
    }

    // The extension's implementation, looked up on first use; null when there is none.
    static void *implementation(const Object *p_self, std::atomic<void *> &r_cache, const StringName &p_name,
                                uint32_t p_flags) {
        void *found = r_cache.load(std::memory_order_relaxed);
        if (found == nullptr) {
            found = zyvirtual_detail::lookup(p_self, r_cache, p_name, describe(p_name, p_flags));
        }
        return found == ZYVIRTUAL_NOT_PROVIDED ? nullptr : found;
    }

    static bool call(const Object *p_self, std::atomic<void *> &r_cache, const StringName &p_name,
                     const ZYVirtualSite &p_site, std::atomic<bool> *r_warning_shown, Out r_ret, const P &...p_args) {
        if (_call_script(p_self, p_name, r_ret, p_args...)) {
            return true;
        }
        const ObjectZYExtension *extension = p_self->_get_extension();
        if (extension) {
            void *found = implementation(p_self, r_cache, p_name, p_site.flags);
            if (found) {
                _call_extension(p_self, *extension, found, p_name, r_ret, p_args...);
                return true;
            }
        }
        if (r_warning_shown) {
            zyvirtual_detail::report_missing(p_self, p_name, p_site, *r_warning_shown);
        }
        return false;
    }

    static bool overridden(const Object *p_self, std::atomic<void *> &r_cache, const StringName &p_name,
                           uint32_t p_flags) {
        const ScriptInstance *script = p_self->get_script_instance();
        if (script && script->has_method(p_name)) {
            return true;
        }
        return p_self->_get_extension() && implementation(p_self, r_cache, p_name, p_flags);
    }

private:
    static bool _call_script(const Object *p_self, const StringName &p_name, Out r_ret, const P &...p_args) {
        if (!p_self->get_script_instance()) {
            return false;
        }
        const Variant args[sizeof...(P) + 1] = {ZYVirtualValue<P>::to_variant(p_args)..., Variant()};
        const Variant *arg_ptrs[sizeof...(P) + 1];
        for (size_t i = 0; i < sizeof...(P); i++) {
            arg_ptrs[i] = &args[i];
        }
        Variant ret;
        if (!call_script_override(const_cast<Object *>(p_self), p_name, sizeof...(P) ? arg_ptrs : nullptr,
                                  int(sizeof...(P)), &ret)) {
            return false;
        }
        if constexpr (!std::is_void_v<R>) {
            *r_ret = ZYVirtualValue<R>::from_variant(ret);
        }
        return true;
    }

    static void _call_extension(const Object *p_self, const ObjectZYExtension &p_extension, void *p_found,
                                const StringName &p_name, Out r_ret, const P &...p_args) {
        std::tuple<typename ZYVirtualValue<P>::Arg...> slots{ZYVirtualValue<P>::make_arg(p_args)...};
        std::apply(
            [&](auto &...p_slots) {
                const void *arg_ptrs[sizeof...(P) + 1] = {&p_slots..., nullptr};
                const void *const *args = sizeof...(P) ? arg_ptrs : nullptr;
                if constexpr (std::is_void_v<R>) {
                    _invoke(p_self, p_extension, p_found, p_name, args, nullptr);
                } else {
                    typename ZYVirtualValue<R>::Ret ret = ZYVirtualValue<R>::make_ret();
                    _invoke(p_self, p_extension, p_found, p_name, args, &ret);
                    *r_ret = ZYVirtualValue<R>::take_ret(ret);
                }
            },
            slots);
    }

    static void _invoke(const Object *p_self, const ObjectZYExtension &p_extension, void *p_found,
                        const StringName &p_name, const void *const *p_args, void *r_ret) {
        void *instance = p_self->_get_extension_instance();
        if (p_extension.call_virtual_by_data) {
            p_extension.call_virtual_by_data(instance, &p_name, p_found, p_args, r_ret);
        } else {
            reinterpret_cast<ZYExtensionClassCallVirtual>(p_found)(instance, p_args, r_ret);
        }
    }
};

// A declared argument type as the call step takes it (textual `const T &` would
// misplace the const of pointer types).
template <typename T>
using ZYVirtualParam = const T &;

// Declaration kinds: method flags, whether the call step is const, whether a
// missing implementation is reported.
#define ZYV_FLAGS_OPTIONAL (METHOD_FLAG_VIRTUAL)
#define ZYV_FLAGS_CONST (METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST)
#define ZYV_FLAGS_REQUIRED (METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED)
#define ZYV_FLAGS_CONST_REQUIRED (METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED)
#define ZYV_QUAL_OPTIONAL
#define ZYV_QUAL_CONST const
#define ZYV_QUAL_REQUIRED
#define ZYV_QUAL_CONST_REQUIRED const
#define ZYV_WARN_OPTIONAL(m_flag) nullptr
#define ZYV_WARN_CONST(m_flag) nullptr
#define ZYV_WARN_REQUIRED(m_flag) &m_flag
#define ZYV_WARN_CONST_REQUIRED(m_flag) &m_flag

#define ZYV_COUNT(...) ZYV_COUNT_I(_ __VA_OPT__(, ) __VA_ARGS__, 7, 6, 5, 4, 3, 2, 1, 0)
#define ZYV_COUNT_I(m_0, m_1, m_2, m_3, m_4, m_5, m_6, m_7, m_n, ...) m_n
#define ZYV_CAT(m_a, m_b) ZYV_CAT_I(m_a, m_b)
#define ZYV_CAT_I(m_a, m_b) m_a##m_b

// Parameter lists: plain, and ending with a comma when not empty (a result follows).
#define ZYV_PLAIN_0()
#define ZYV_PLAIN_1(a) ZYVirtualParam<a> p0
#define ZYV_PLAIN_2(a, b) ZYVirtualParam<a> p0, ZYVirtualParam<b> p1
#define ZYV_PLAIN_3(a, b, c) ZYVirtualParam<a> p0, ZYVirtualParam<b> p1, ZYVirtualParam<c> p2
#define ZYV_PLAIN_4(a, b, c, d) ZYVirtualParam<a> p0, ZYVirtualParam<b> p1, ZYVirtualParam<c> p2, ZYVirtualParam<d> p3
#define ZYV_PLAIN_5(a, b, c, d, e)                                                                                     \
    ZYVirtualParam<a> p0, ZYVirtualParam<b> p1, ZYVirtualParam<c> p2, ZYVirtualParam<d> p3, ZYVirtualParam<e> p4
#define ZYV_PLAIN_6(a, b, c, d, e, f)                                                                                  \
    ZYVirtualParam<a> p0, ZYVirtualParam<b> p1, ZYVirtualParam<c> p2, ZYVirtualParam<d> p3, ZYVirtualParam<e> p4,      \
        ZYVirtualParam<f> p5
#define ZYV_LEADING_0()
#define ZYV_LEADING_1(a) ZYV_PLAIN_1(a),
#define ZYV_LEADING_2(a, b) ZYV_PLAIN_2(a, b),
#define ZYV_LEADING_3(a, b, c) ZYV_PLAIN_3(a, b, c),
#define ZYV_LEADING_4(a, b, c, d) ZYV_PLAIN_4(a, b, c, d),
#define ZYV_LEADING_5(a, b, c, d, e) ZYV_PLAIN_5(a, b, c, d, e),
#define ZYV_LEADING_6(a, b, c, d, e, f) ZYV_PLAIN_6(a, b, c, d, e, f),
#define ZYV_NAMES_0
#define ZYV_NAMES_1 , p0
#define ZYV_NAMES_2 , p0, p1
#define ZYV_NAMES_3 , p0, p1, p2
#define ZYV_NAMES_4 , p0, p1, p2, p3
#define ZYV_NAMES_5 , p0, p1, p2, p3, p4
#define ZYV_NAMES_6 , p0, p1, p2, p3, p4, p5
#define ZYV_PARAMS(m_form, ...) ZYV_CAT(m_form, ZYV_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define ZYV_NAMES(...) ZYV_CAT(ZYV_NAMES_, ZYV_COUNT(__VA_ARGS__))

#define ZYV_DECLARE(m_kind, m_ret, m_name, m_form, m_out_param, m_out_arg, ...)                                        \
    mutable std::atomic<void *> _zyvirtual_##m_name##_cache{nullptr};                                                  \
    using _zyvirtual_##m_name##_type = ZYVirtualCall<m_ret __VA_OPT__(, ) __VA_ARGS__>;                                \
    static const StringName &_zyvirtual_##m_name##_get_sn() {                                                          \
        static const StringName _zyvirtual_##m_name##_sn(#m_name, true);                                               \
        return _zyvirtual_##m_name##_sn;                                                                               \
    }                                                                                                                  \
    bool _zyvirtual_##m_name##_call(ZYV_PARAMS(m_form, __VA_ARGS__) m_out_param) ZYV_QUAL_##m_kind {                   \
        [[maybe_unused]] static std::atomic<bool> warning_shown{false};                                                \
        static const ZYVirtualSite site = {ZYV_FLAGS_##m_kind, "_zyvirtual_" #m_name "_call", __FILE__, __LINE__};     \
        return _zyvirtual_##m_name##_type::call(this, _zyvirtual_##m_name##_cache, _zyvirtual_##m_name##_get_sn(),     \
                                                site, ZYV_WARN_##m_kind(warning_shown),                                \
                                                m_out_arg ZYV_NAMES(__VA_ARGS__));                                     \
    }                                                                                                                  \
    bool _zyvirtual_##m_name##_overridden() const {                                                                    \
        return _zyvirtual_##m_name##_type::overridden(this, _zyvirtual_##m_name##_cache,                               \
                                                      _zyvirtual_##m_name##_get_sn(), ZYV_FLAGS_##m_kind);             \
    }

// Declares a script-overridable virtual without a result. m_kind is OPTIONAL,
// CONST, REQUIRED or CONST_REQUIRED; the argument types follow the name.
// Generates the per-object cache slot `_zyvirtual_<name>_cache`, the call step
// `_zyvirtual_<name>_call(args...)` and the query `_zyvirtual_<name>_overridden()`.
#define ZYVIRTUAL(m_kind, m_name, ...) ZYV_DECLARE(m_kind, void, m_name, ZYV_PLAIN_, , nullptr, __VA_ARGS__)

// The same with a result: the call step ends with `m_ret &r_ret`, written only
// when it returns true.
#define ZYVIRTUAL_R(m_kind, m_ret, m_name, ...)                                                                        \
    ZYV_DECLARE(m_kind, m_ret, m_name, ZYV_LEADING_, m_ret &r_ret, &r_ret, __VA_ARGS__)
