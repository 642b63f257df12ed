/*
 * Implements VariantCallable, which binds the name of a built-in method to a stored Variant. The
 * constructor hashes the method signature with the value once; equality and ordering compare only
 * those cached hashes, and call runs the method on a copy of the stored value.
 */
#include "core/variant/variant_callable.h"

#include "core/templates/hashfuncs.h"
#include "core/variant/vformat.h"

bool VariantCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
    // Two different callables whose hashes collide also compare equal.
    return p_a->hash() == p_b->hash();
}

bool VariantCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
    // The order follows the hash numbers and has nothing to do with the value or the name.
    return p_a->hash() < p_b->hash();
}

String VariantCallable::get_as_text() const {
    return vformat("%s::%s", Variant::get_type_name(bound_value.get_type()), method_name);
}

bool VariantCallable::is_valid() const {
    // Looked up again from the stored type and name on every call, never cached.
    return Variant::has_builtin_method(bound_value.get_type(), method_name);
}

int VariantCallable::get_argument_count(bool &r_is_valid) const {
    if (!is_valid()) {
        r_is_valid = false;
        return 0;
    }
    r_is_valid = true;
    return Variant::get_builtin_method_argument_count(bound_value.get_type(), method_name);
}

void VariantCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
                           Callable::CallError &r_call_error) const {
    // The method runs on this local copy because call is const.
    Variant base = bound_value;
    base.callp(method_name, p_arguments, p_argcount, r_return_value, r_call_error);
}

VariantCallable::VariantCallable(const Variant &p_variant, const StringName &p_method)
    : bound_value(p_variant), method_name(p_method) {
    // An unknown method reports here and mixes in 0: the callable still
    // exists, and says it is invalid.
    const uint32_t signature = Variant::get_builtin_method_hash(bound_value.get_type(), method_name);
    cached_hash = hash_murmur3_step_64(uint64_t(signature), bound_value.hash());
}
