#pragma once

#include "core/variant/callable.h"
#include "core/variant/variant.h"

// A built-in method bound to a value that is not an object. Each call runs on
// a fresh copy of the bound value: shared contents (arrays, dictionaries,
// packed arrays) see the change, a plain value does not.
class VariantCallable : public CallableCustom {
    Variant bound_value;
    StringName method_name;
    // Taken once: later changes to shared contents do not move it.
    uint32_t cached_hash = 0;

public:
    // Two callables are equal when their hashes are: value hash and method
    // signature only, so methods of one value with one signature (push_back
    // and append) compare equal.
    static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
    static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

    uint32_t hash() const override { return cached_hash; }
    String get_as_text() const override;
    CompareEqualFunc get_compare_equal_func() const override { return compare_equal; }
    CompareLessFunc get_compare_less_func() const override { return compare_less; }
    bool is_valid() const override;
    StringName get_method() const override { return method_name; }
    ObjectID get_object() const override { return ObjectID(); }
    int get_argument_count(bool &r_is_valid) const override;
    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const override;

    VariantCallable(const Variant &p_variant, const StringName &p_method);
};
