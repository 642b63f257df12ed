#include "core/variant/variant_callable.h"

#include "core/templates/hashfuncs.h"

bool VariantCallable::_equal_func(const CallableCustom *p_a, const CallableCustom *p_b) {
    const VariantCallable *a = static_cast<const VariantCallable *>(p_a);
    const VariantCallable *b = static_cast<const VariantCallable *>(p_b);
    return a->method == b->method && a->variant.hash_compare(b->variant);
}

bool VariantCallable::_less_func(const CallableCustom *p_a, const CallableCustom *p_b) {
    const VariantCallable *a = static_cast<const VariantCallable *>(p_a);
    const VariantCallable *b = static_cast<const VariantCallable *>(p_b);
    if (a->method != b->method) {
        return a->method < b->method;
    }
    return a->variant.hash() < b->variant.hash();
}

String VariantCallable::get_as_text() const {
    return Variant::get_type_name(variant.get_type()) + "::" + String(method);
}

bool VariantCallable::is_valid() const {
    return Variant::has_builtin_method(variant.get_type(), method);
}

int VariantCallable::get_argument_count(bool &r_is_valid) const {
    if (!is_valid()) {
        r_is_valid = false;
        return 0;
    }
    r_is_valid = true;
    return Variant::get_builtin_method_argument_count(variant.get_type(), method);
}

void VariantCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
                           Callable::CallError &r_call_error) const {
    Variant copy = variant;
    copy.callp(method, p_arguments, p_argcount, r_return_value, r_call_error);
}

VariantCallable::VariantCallable(const Variant &p_variant, const StringName &p_method)
    : variant(p_variant), method(p_method) {
    hash_cache = hash_murmur3_finalize(hash_murmur3_step_32(method.hash(), variant.recursive_hash(0)));
}
