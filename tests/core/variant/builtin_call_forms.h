#pragma once

#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_internal.h"

#include <cstring>
#include <vector>

// Runs one built-in method through its three entries (by name with
// Variant arguments, validated, raw pointer) so the tables can check that
// they agree bit for bit.
namespace builtin_forms {

// Address of a value's payload as the raw entry reads it.
struct PayloadAddress {
    template <typename T, VariantStorage S>
    static void *run(Variant *p_value) {
        if constexpr (S == VariantStorage::Nil || S == VariantStorage::Object) {
            return p_value;
        } else {
            return VariantInternal::get<T>(p_value);
        }
    }
};

inline void *payload(Variant &p_value) {
    return VariantInternal::visit<PayloadAddress>(p_value.get_type(), &p_value);
}

// Equality of the bits: floats and float aggregates by their bytes, the
// rest by value (NaNs compare equal there).
struct SameBits {
    template <typename T, VariantStorage S>
    static bool run(const Variant *p_a, const Variant *p_b) {
        if constexpr (S == VariantStorage::Inline || S == VariantStorage::Pooled) {
            if constexpr (std::is_trivially_copyable_v<T>) {
                return std::memcmp(VariantInternal::get<T>(p_a), VariantInternal::get<T>(p_b), sizeof(T)) == 0;
            }
        }
        return p_a->hash_compare(*p_b);
    }
};

inline bool same_bits(const Variant &p_a, const Variant &p_b) {
    return p_a.get_type() == p_b.get_type() && VariantInternal::visit<SameBits>(p_a.get_type(), &p_a, &p_b);
}

inline std::vector<const Variant *> pointers_to(const std::vector<Variant> &p_values) {
    std::vector<const Variant *> pointers;
    for (const Variant &value : p_values) {
        pointers.push_back(&value);
    }
    return pointers;
}

// By name, as a script calls it. A static method ignores the base.
inline Variant by_name(Variant p_base, const StringName &p_method, const std::vector<Variant> &p_args,
                       Callable::CallError &r_error) {
    std::vector<const Variant *> pointers = pointers_to(p_args);
    Variant result;
    const BuiltinMethodInfo *method = get_builtin_method(p_base.get_type(), p_method);
    if (method != nullptr && method->is_static) {
        Variant::call_static(p_base.get_type(), p_method, pointers.empty() ? nullptr : pointers.data(),
                             int(p_args.size()), result, r_error);
    } else {
        p_base.callp(p_method, pointers.empty() ? nullptr : pointers.data(), int(p_args.size()), result, r_error);
    }
    return result;
}

struct ThreeForms {
    Variant by_name;
    Variant validated;
    Variant pointer;
    Callable::CallError error;
};

// The arguments completed with the defaults and converted to the declared
// types: the validated and raw entries take exact types.
inline std::vector<Variant> exact_arguments(const BuiltinMethodInfo &p_info, std::vector<Variant> p_args) {
    const int count = p_info.argument_count;
    const Vector<Variant> &defaults = p_info.default_arguments;
    for (int i = int(p_args.size()); i < count; i++) {
        p_args.push_back(defaults[i - count + defaults.size()]);
    }
    p_args.resize(count);
    for (int i = 0; i < count; i++) {
        const Variant::Type declared = p_info.get_argument_type(i);
        if (declared != Variant::NIL && p_args[i].get_type() != declared) {
            Callable::CallError ignored;
            Variant converted;
            const Variant *from[] = {&p_args[i]};
            Variant::construct(declared, converted, from, 1, ignored);
            p_args[i] = converted;
        }
    }
    return p_args;
}

// The validated entry on the base itself, with exact arguments.
inline Variant validated(Variant &p_base, const BuiltinMethodInfo &p_info, const std::vector<Variant> &p_args) {
    Variant result;
    VariantInternal::retype(&result, p_info.return_type);
    std::vector<const Variant *> pointers = pointers_to(p_args);
    p_info.validated_call(&p_base, pointers.empty() ? nullptr : pointers.data(), p_info.argument_count, &result);
    return result;
}

// The raw entry on the base's payload, with exact arguments.
inline Variant pointer(Variant &p_base, const BuiltinMethodInfo &p_info, const std::vector<Variant> &p_args) {
    const int count = p_info.argument_count;
    std::vector<Variant> raw_args = p_args;
    std::vector<const void *> raw;
    // A Variant parameter (and every vararg one) travels as the Variant itself.
    for (int i = 0; i < count; i++) {
        const bool whole = p_info.is_vararg || p_info.get_argument_type(i) == Variant::NIL;
        raw.push_back(whole ? static_cast<void *>(&raw_args[i]) : payload(raw_args[i]));
    }
    Variant result;
    VariantInternal::retype(&result, p_info.return_type);
    if (p_info.return_type == Variant::OBJECT) {
        Object *object = nullptr;
        p_info.ptrcall(payload(p_base), raw.empty() ? nullptr : raw.data(), &object, count);
        result = Variant(object);
    } else {
        p_info.ptrcall(payload(p_base), raw.empty() ? nullptr : raw.data(), payload(result), count);
    }
    return result;
}

inline ThreeForms run_all(const Variant &p_base, const char *p_method, std::vector<Variant> p_args) {
    const StringName method(p_method);
    ThreeForms forms;
    forms.by_name = by_name(p_base, method, p_args, forms.error);

    const BuiltinMethodInfo *info = get_builtin_method(p_base.get_type(), method);
    if (info == nullptr) {
        return forms;
    }
    const std::vector<Variant> exact = exact_arguments(*info, p_args);
    Variant validated_base = p_base;
    forms.validated = validated(validated_base, *info, exact);
    Variant pointer_base = p_base;
    forms.pointer = pointer(pointer_base, *info, exact);
    return forms;
}

} // namespace builtin_forms
