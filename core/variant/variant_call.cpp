/*
 * Keeps one table of built-in method records per Variant type and answers calls and lookups by
 * type number and method name. _allocate_builtin_method_tables creates, for each type, a method
 * map, an order-list slot, a table of older signatures, and constant and enumeration tables.
 * register_builtin_method fills the map and order list, and register_builtin_compat_method adds
 * older signatures under a name that is already registered. callp, call_const and call_static pass
 * a name to the matching record's call entry, while object values go to the Object itself.
 * _unregister_variant_methods frees every table and resets the pointers, so later lookups find
 * nothing.
 */
#include "core/variant/variant_call.h"

#include "core/error/error_macros.h"
#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant_call_binding.h"

// An array of VARIANT_MAX maps indexed by type number. It is null before allocation and after
// unregistration, and get_builtin_method checks for that.
AHashMap<StringName, BuiltinMethodInfo> *builtin_method_info = nullptr;
// Holds one list pointer per type. A slot stays null until that type registers its first method,
// and the list keeps registration order for get_method_list.
List<StringName> **builtin_method_order = nullptr;
// Holds the older signatures of current methods, searched only by signature hash in
// get_ptr_builtin_method_with_compatibility.
AHashMap<StringName, LocalVector<BuiltinMethodInfo>> *builtin_compat_method_table = nullptr;
BuiltinConstantTable *_VariantCall::constant_data = nullptr;
BuiltinEnumTable *_VariantCall::enum_data = nullptr;

// --- Records -------------------------------------------------------------------------

uint32_t BuiltinMethodInfo::signature_hash() const {
    // Flags first (const, static, vararg, result), not in field order.
    uint32_t hash = hash_murmur3_step_32(is_const, HASH_MURMUR3_DEFAULT_SEED);
    hash = hash_murmur3_step_32(is_static, hash);
    hash = hash_murmur3_step_32(is_vararg, hash);
    hash = hash_murmur3_step_32(has_return_type, hash);
    // The return type is mixed in only when there is one, but has_return_type is always hashed, so
    // a method with no result differs from one returning a NIL-typed Variant.
    if (has_return_type) {
        hash = hash_murmur3_step_32(return_type, hash);
    }
    // The name is never hashed, so two methods of the same shape share a hash, and callers must
    // find the record by name before comparing hashes.
    hash = hash_murmur3_step_32(argument_count, hash);
    for (int i = 0; i < argument_count; i++) {
        hash = hash_murmur3_step_32(get_argument_type(i), hash);
    }
    return hash_murmur3_finalize(hash);
}

MethodInfo BuiltinMethodInfo::to_method_info(const StringName &p_name) const {
    MethodInfo info;
    info.name = p_name;
    if (has_return_type) {
        info.return_value.type = return_type;
        // A NIL return type with has_return_type set means any Variant, so it is flagged so that
        // readers do not take it as no result.
        if (return_type == Variant::NIL) {
            info.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
        }
    }
    if (is_const) {
        info.flags |= METHOD_FLAG_CONST;
    }
    if (is_vararg) {
        info.flags |= METHOD_FLAG_VARARG;
    }
    if (is_static) {
        info.flags |= METHOD_FLAG_STATIC;
    }
    for (int i = 0; i < argument_count; i++) {
        PropertyInfo argument;
        argument.type = get_argument_type(i);
        // Names come from position only: index 0 becomes "arg1" and index 1 becomes "arg2".
        argument.name = "arg" + itos(i + 1);
        if (argument.type == Variant::NIL) {
            argument.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
        }
        info.arguments.push_back(argument);
    }
    // The defaults are copied unchanged and belong to the trailing arguments, in order.
    info.default_arguments = default_arguments;
    return info;
}

bool builtin_binding::pick_arguments(const Variant **p_args, int p_argcount, const Vector<Variant> &p_defvals,
                                     int p_declared, const Variant **r_picked, Callable::CallError &r_error) {
    const int defaults = p_defvals.size();
    // Example with p_declared 3 and 1 default: at least 2 arguments are needed, so a call with 1
    // argument fails and reports expected = 3.
    if (p_argcount < p_declared - defaults) {
        r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_error.expected = p_declared;
        return false;
    }
    for (int i = 0; i < p_declared; i++) {
        // Missing arguments map onto the end of the defaults. With 3 declared, 2 defaults and 1
        // given, index 1 takes p_defvals[0] and index 2 takes p_defvals[1]. Arguments beyond
        // p_declared are never read and cause no error.
        r_picked[i] = i < p_argcount ? p_args[i] : &p_defvals[i - p_declared + defaults];
    }
    r_error.error = Callable::CallError::CALL_OK;
    return true;
}

// --- Tables --------------------------------------------------------------------------

namespace {
using MethodMap = AHashMap<StringName, BuiltinMethodInfo>;
using CompatMethodMap = AHashMap<StringName, LocalVector<BuiltinMethodInfo>>;
} // namespace

void _allocate_builtin_method_tables() {
    _VariantCall::constant_data = memnew_arr(BuiltinConstantTable, Variant::VARIANT_MAX);
    _VariantCall::enum_data = memnew_arr(BuiltinEnumTable, Variant::VARIANT_MAX);
    builtin_method_info = memnew_arr(MethodMap, Variant::VARIANT_MAX);
    builtin_method_order = memnew_arr(List<StringName> *, Variant::VARIANT_MAX);
    // The slots are set to null here so that register_builtin_method and get_method_list can tell
    // apart types that have no methods yet.
    for (int i = 0; i < Variant::VARIANT_MAX; i++) {
        builtin_method_order[i] = nullptr;
    }
    builtin_compat_method_table = memnew_arr(CompatMethodMap, Variant::VARIANT_MAX);
}

void register_builtin_method(Variant::Type p_type, const StringName &p_name, const BuiltinMethodInfo &p_info) {
    // A second registration of a name is reported and ignored, so the first record stays in place.
    ERR_FAIL_COND(builtin_method_info[p_type].has(p_name));
    builtin_method_info[p_type].insert(p_name, p_info);
    // The list is created on the first method of the type.
    if (builtin_method_order[p_type] == nullptr) {
        builtin_method_order[p_type] = memnew(List<StringName>);
    }
    builtin_method_order[p_type]->push_back(p_name);
}

void register_builtin_compat_method(Variant::Type p_type, const StringName &p_name, const BuiltinMethodInfo &p_info) {
    // An older signature is accepted only for a name that already has a current record.
    ERR_FAIL_COND(!builtin_method_info[p_type].has(p_name));
    LocalVector<BuiltinMethodInfo> *older = builtin_compat_method_table[p_type].getptr(p_name);
    // On the first older signature the vector is inserted and then looked up again to get a
    // pointer to the stored copy.
    if (older == nullptr) {
        builtin_compat_method_table[p_type].insert(p_name, LocalVector<BuiltinMethodInfo>());
        older = builtin_compat_method_table[p_type].getptr(p_name);
    }
    // Signatures are appended in registration order, and lookup returns the first one whose hash
    // matches.
    older->push_back(p_info);
}

const BuiltinMethodInfo *get_builtin_method(Variant::Type p_type, const StringName &p_name) {
    // The type index is not checked here, so callers must pass a value below VARIANT_MAX.
    if (builtin_method_info == nullptr) {
        return nullptr;
    }
    return builtin_method_info[p_type].getptr(p_name);
}

// Every registration writes through register_builtin_method, which dereferences the tables, so the
// tables must be allocated before the first record is added.
void Variant::_register_variant_methods() {
    register_string_builtin_methods();
    register_math_builtin_methods();
    register_other_builtin_methods();
    register_array_methods();
    register_packed_array_methods();
    register_builtin_constants();
}

void Variant::_unregister_variant_methods() {
    // This check makes a second unregister do nothing.
    if (builtin_method_info == nullptr) {
        return;
    }
    for (int i = 0; i < VARIANT_MAX; i++) {
        // The order lists are freed one by one before the pointer array that holds them.
        if (builtin_method_order[i] != nullptr) {
            memdelete(builtin_method_order[i]);
        }
    }
    memdelete_arr(builtin_method_order);
    memdelete_arr(builtin_method_info);
    memdelete_arr(builtin_compat_method_table);
    memdelete_arr(_VariantCall::constant_data);
    memdelete_arr(_VariantCall::enum_data);
    // Resetting the pointers makes get_builtin_method and get_method_list return nothing after
    // shutdown.
    builtin_method_order = nullptr;
    builtin_method_info = nullptr;
    builtin_compat_method_table = nullptr;
    _VariantCall::constant_data = nullptr;
    _VariantCall::enum_data = nullptr;
}

// --- Calls by name -------------------------------------------------------------------

void Variant::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret,
                    Callable::CallError &r_error) {
    // An object value forwards to the Object's own method table. A freed or null object reports
    // INSTANCE_IS_NULL and leaves r_ret unchanged.
    if (type == OBJECT) {
        Object *object = get_validated_object();
        if (object == nullptr) {
            r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
            return;
        }
        r_ret = object->callp(p_method, p_args, p_argcount, r_error);
        return;
    }
    // CALL_OK is set first, and the record's call entry may overwrite it.
    r_error.error = Callable::CallError::CALL_OK;
    const BuiltinMethodInfo *method = get_builtin_method(type, p_method);
    if (method == nullptr) {
        r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
        return;
    }
    // The record's own defaults are passed so the entry can fill any missing trailing arguments.
    method->call(this, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

void Variant::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret,
                         Callable::CallError &r_error) const {
    if (type == OBJECT) {
        Object *object = get_validated_object();
        if (object == nullptr) {
            r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
            return;
        }
        r_ret = object->call_const(p_method, p_args, p_argcount, r_error);
        return;
    }
    r_error.error = Callable::CallError::CALL_OK;
    const BuiltinMethodInfo *method = get_builtin_method(type, p_method);
    if (method == nullptr) {
        r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
        return;
    }
    // A method that may change its base is refused on a const value before anything runs.
    if (!method->is_const) {
        r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
        return;
    }
    // The const flag promises the entry leaves the base alone.
    method->call(const_cast<Variant *>(this), p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

void Variant::call_static(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount,
                          Variant &r_ret, Callable::CallError &r_error) {
    r_error.error = Callable::CallError::CALL_OK;
    // Types outside the enumeration never reach the tables.
    const BuiltinMethodInfo *method =
        uint32_t(p_type) < uint32_t(VARIANT_MAX) ? get_builtin_method(p_type, p_method) : nullptr;
    // Both an unknown name and an out-of-range type end up here as INVALID_METHOD.
    if (method == nullptr) {
        r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
        return;
    }
    // An instance method asked for without a receiver reports INSTANCE_IS_NULL instead of running
    // on a null base.
    if (!method->is_static) {
        r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
        return;
    }
    // The base is null; static entries never read it.
    method->call(nullptr, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

// --- Lookups -------------------------------------------------------------------------

namespace {

// The record, after the reports every lookup shares: a type out of range, a
// method the type does not have.
const BuiltinMethodInfo *variant_call_lookup(const char *p_function, Variant::Type p_type, const StringName &p_method) {
    // The unsigned comparison also catches negative type numbers, because -1 becomes a huge value.
    if (uint32_t(p_type) >= uint32_t(Variant::VARIANT_MAX)) {
        _err_print_index_error(p_function, __FILE__, __LINE__, int64_t(p_type), Variant::VARIANT_MAX, "p_type",
                               "Variant::VARIANT_MAX");
        return nullptr;
    }
    const BuiltinMethodInfo *method = get_builtin_method(p_type, p_method);
    if (method == nullptr) {
        // An unknown name is reported here, and the null result still goes back to the caller.
        _err_print_error(p_function, __FILE__, __LINE__, "Parameter \"method\" is null.");
    }
    return method;
}

} // namespace

// Unlike the other lookups, an unknown name returns false without any report.
bool Variant::has_builtin_method(Variant::Type p_type, const StringName &p_method) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
    return get_builtin_method(p_type, p_method) != nullptr;
}

Variant::ValidatedBuiltInMethod Variant::get_validated_builtin_method(Variant::Type p_type,
                                                                      const StringName &p_method) {
    const BuiltinMethodInfo *method = variant_call_lookup(__FUNCTION__, p_type, p_method);
    return method ? method->validated_call : nullptr;
}

Variant::PTRBuiltInMethod
Variant::get_ptr_builtin_method_with_compatibility(Variant::Type p_type, const StringName &p_method, uint32_t p_hash) {
    const BuiltinMethodInfo *method = variant_call_lookup(__FUNCTION__, p_type, p_method);
    if (method == nullptr) {
        return nullptr;
    }
    // The current signature is tried first.
    if (method->signature_hash() == p_hash) {
        return method->ptrcall;
    }
    // If that fails, older signatures are tried in registration order. If nothing matches, null is
    // returned without a further report.
    if (const LocalVector<BuiltinMethodInfo> *older = builtin_compat_method_table[p_type].getptr(p_method)) {
        for (const BuiltinMethodInfo &signature : *older) {
            if (signature.signature_hash() == p_hash) {
                return signature.ptrcall;
            }
        }
    }
    return nullptr;
}

MethodInfo Variant::get_builtin_method_info(Variant::Type p_type, const StringName &p_method) {
    const BuiltinMethodInfo *method = variant_call_lookup(__FUNCTION__, p_type, p_method);
    // An unknown name returns an empty MethodInfo.
    return method ? method->to_method_info(p_method) : MethodInfo();
}

int Variant::get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method) {
    const BuiltinMethodInfo *method = variant_call_lookup(__FUNCTION__, p_type, p_method);
    // An unknown name returns 0, the same value a method with no arguments returns.
    return method ? method->argument_count : 0;
}

Variant::Type Variant::get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method,
                                                        int p_argument) {
    const BuiltinMethodInfo *method = variant_call_lookup(__FUNCTION__, p_type, p_method);
    if (method == nullptr) {
        return NIL;
    }
    // An argument index out of range is reported and gives NIL.
    ERR_FAIL_INDEX_V(p_argument, method->argument_count, NIL);
    return method->get_argument_type(p_argument);
}

Variant::Type Variant::get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method) {
    const BuiltinMethodInfo *method = variant_call_lookup(__FUNCTION__, p_type, p_method);
    // NIL is returned both for a method with no result and for one whose result is any Variant,
    // and only has_return_type tells them apart.
    return method ? method->return_type : NIL;
}

bool Variant::is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method) {
    const BuiltinMethodInfo *method = variant_call_lookup(__FUNCTION__, p_type, p_method);
    return method && method->is_vararg;
}

void Variant::get_method_list(List<MethodInfo> *p_list) const {
    if (type == OBJECT) {
        // A freed object adds nothing to the list.
        if (Object *object = get_validated_object()) {
            object->get_method_list(p_list);
        }
        return;
    }
    // This is null before allocation and for a type that registered no methods.
    const List<StringName> *order = builtin_method_order ? builtin_method_order[type] : nullptr;
    if (order == nullptr) {
        return;
    }
    for (const StringName &name : *order) {
        const BuiltinMethodInfo *method = builtin_method_info[type].getptr(name);
        // A name in the order list that is missing from the map is reported and skipped.
        ERR_CONTINUE(!method);
        p_list->push_back(method->to_method_info(name));
    }
}

uint32_t Variant::get_builtin_method_hash(Variant::Type p_type, const StringName &p_method) {
    const BuiltinMethodInfo *method = variant_call_lookup(__FUNCTION__, p_type, p_method);
    // An unknown method or type gives 0.
    return method ? method->signature_hash() : 0;
}
