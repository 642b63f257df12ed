#pragma once

#include "core/variant/callable.h"
#include "core/variant/variant.h"

// Calls a built-in method of a value: each call runs on a fresh copy of the
// stored value, so the value itself never changes.
class VariantCallable : public CallableCustom {
    Variant variant;
    StringName method;
    uint32_t hash_cache = 0;

public:
    static bool _equal_func(const CallableCustom *p_a, const CallableCustom *p_b);
    static bool _less_func(const CallableCustom *p_a, const CallableCustom *p_b);

    uint32_t hash() const override { return hash_cache; }
    String get_as_text() const override;
    CompareEqualFunc get_compare_equal_func() const override { return _equal_func; }
    CompareLessFunc get_compare_less_func() const override { return _less_func; }
    bool is_valid() const override;
    StringName get_method() const override { return method; }
    ObjectID get_object() const override { return ObjectID(); }
    int get_argument_count(bool &r_is_valid) const override;
    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const override;

    VariantCallable(const Variant &p_variant, const StringName &p_method);
};
