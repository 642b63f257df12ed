/*
 * Keeps the process-wide table that maps each utility function name to its UtilityFunctionInfo,
 * alongside a list recording registration order. _register_variant_utility_functions fills both
 * through register_fixed and register_vararg. These build the info from the binding templates and
 * hand it to register_utility_function, which rewrites the name and checks for duplicates and
 * argument counts. Every public Variant query looks the name up with find_utility_function and
 * answers from the stored info, with a fixed fallback when the name is absent.
 * _unregister_variant_utility_functions empties both containers, after which every lookup fails.
 */
#include "core/error/error_macros.h"
#include "core/object/property_info.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/list.h"
#include "core/variant/variant_utility.h"
#include "core/variant/variant_utility_binding.h"
#include "core/variant/vformat.h"

#include <initializer_list>

// The table of global utility functions: filled once at start-up, then only
// read, from any thread, without a lock.

static AHashMap<StringName, UtilityFunctionInfo> utility_function_table;
// Kept next to the table in registration order because get_utility_function_list enumerates from
// this list, not from the hash map.
static List<StringName> utility_function_names;

namespace {

using Category = Variant::UtilityFunctionType;
constexpr Category UTILITY_MATH = Variant::UTILITY_FUNC_TYPE_MATH;
constexpr Category UTILITY_RANDOM = Variant::UTILITY_FUNC_TYPE_RANDOM;
constexpr Category UTILITY_GENERAL = Variant::UTILITY_FUNC_TYPE_GENERAL;

// p_info is taken by value so the argument names can be attached before it is stored.
void register_utility_function(const char *p_name, UtilityFunctionInfo p_info,
                               std::initializer_list<const char *> p_argnames) {
    String name_text(p_name);
    // Exactly one leading underscore is removed, so "_typeof" becomes "typeof" and "__x" becomes
    // "_x".
    if (name_text.begins_with("_")) {
        name_text = name_text.substr(1);
    }
    const StringName sname(name_text);
    // The duplicate check runs on the stripped name, so registering "_x" after "x" logs an error
    // and stores nothing.
    ERR_FAIL_COND(utility_function_table.has(sname));

    Vector<String> argnames;
    for (const char *argname : p_argnames) {
        argnames.push_back(String(argname));
    }
    // A fixed function must give one name per counted argument, excluding a trailing CallError. A
    // mismatch logs an error and leaves both containers unchanged. Vararg functions skip the
    // check.
    ERR_FAIL_COND_MSG(!p_info.vararg && argnames.size() != p_info.argcount,
                      vformat("Wrong number of arguments binding utility function: '%s'.", name_text));
    p_info.argnames = argnames;
    // The table entry and the list entry are added together, after all checks have passed, so the
    // two stay paired.
    utility_function_table.insert(sname, p_info);
    utility_function_names.push_back(sname);
}

template <auto F>
void register_fixed(const char *p_name, std::initializer_list<const char *> p_argnames, Category p_category) {
    using Binding = utility_binding::Fixed<F>;
    // The argument count comes from the binding, so a trailing CallError is never counted.
    register_utility_function(p_name, utility_binding::make_info<Binding>(Binding::argcount, p_category), p_argnames);
}

// A vararg function declares a nominal argument count and no names.
template <auto F>
void register_vararg(const char *p_name, int p_nominal_argcount, Category p_category) {
    using Binding = utility_binding::Vararg<F>;
    // The empty name list passes the count check only because vararg functions are exempt from it.
    register_utility_function(p_name, utility_binding::make_info<Binding>(p_nominal_argcount, p_category), {});
}

// Returns a pointer into the table, or null for an unknown name. The pointer stays valid only
// while the table is not modified.
const UtilityFunctionInfo *find_utility_function(const StringName &p_name) {
    return utility_function_table.getptr(p_name);
}

} // namespace

void _register_utility_function_for_test(const char *p_name, bool p_vararg, int p_argcount,
                                         std::initializer_list<const char *> p_argnames) {
    // The fixed case takes sin's binding and the vararg case takes str's, with the caller's count
    // recorded. Argument types are still reported from that binding, so a fixed registration
    // reports FLOAT for index 0 and NIL beyond.
    UtilityFunctionInfo info =
        p_vararg ? utility_binding::make_info<utility_binding::Vararg<&VariantUtilityFunctions::str>>(p_argcount,
                                                                                                      UTILITY_GENERAL)
                 : utility_binding::make_info<utility_binding::Fixed<&VariantUtilityFunctions::sin>>(p_argcount,
                                                                                                     UTILITY_MATH);
    register_utility_function(p_name, info, p_argnames);
}

void _unregister_utility_function_for_test(const char *p_name) {
    const StringName name(p_name);
    utility_function_table.erase(name);
    // A name that was not registered last stays in the enumeration list even though its table
    // entry is gone.
    if (!utility_function_names.is_empty() && utility_function_names.back()->get() == name) {
        utility_function_names.pop_back();
    }
}

void Variant::_register_variant_utility_functions() {
    using F = VariantUtilityFunctions;
    // Registration order is observable: it is the enumeration order.
    register_fixed<&F::sin>("sin", {"angle_rad"}, UTILITY_MATH);
    register_fixed<&F::cos>("cos", {"angle_rad"}, UTILITY_MATH);
    register_fixed<&F::tan>("tan", {"angle_rad"}, UTILITY_MATH);
    register_fixed<&F::sinh>("sinh", {"x"}, UTILITY_MATH);
    register_fixed<&F::cosh>("cosh", {"x"}, UTILITY_MATH);
    register_fixed<&F::tanh>("tanh", {"x"}, UTILITY_MATH);
    register_fixed<&F::asin>("asin", {"x"}, UTILITY_MATH);
    register_fixed<&F::acos>("acos", {"x"}, UTILITY_MATH);
    register_fixed<&F::atan>("atan", {"x"}, UTILITY_MATH);
    register_fixed<&F::atan2>("atan2", {"y", "x"}, UTILITY_MATH);
    register_fixed<&F::asinh>("asinh", {"x"}, UTILITY_MATH);
    register_fixed<&F::acosh>("acosh", {"x"}, UTILITY_MATH);
    register_fixed<&F::atanh>("atanh", {"x"}, UTILITY_MATH);
    register_fixed<&F::sqrt>("sqrt", {"x"}, UTILITY_MATH);
    register_fixed<&F::fmod>("fmod", {"x", "y"}, UTILITY_MATH);
    register_fixed<&F::fposmod>("fposmod", {"x", "y"}, UTILITY_MATH);
    register_fixed<&F::posmod>("posmod", {"x", "y"}, UTILITY_MATH);

    // One name suffices because floor's trailing CallError parameter is not counted.
    register_fixed<&F::floor>("floor", {"x"}, UTILITY_MATH);
    register_fixed<&F::floorf>("floorf", {"x"}, UTILITY_MATH);
    register_fixed<&F::floori>("floori", {"x"}, UTILITY_MATH);
    register_fixed<&F::ceil>("ceil", {"x"}, UTILITY_MATH);
    register_fixed<&F::ceilf>("ceilf", {"x"}, UTILITY_MATH);
    register_fixed<&F::ceili>("ceili", {"x"}, UTILITY_MATH);
    register_fixed<&F::round>("round", {"x"}, UTILITY_MATH);
    register_fixed<&F::roundf>("roundf", {"x"}, UTILITY_MATH);
    register_fixed<&F::roundi>("roundi", {"x"}, UTILITY_MATH);
    register_fixed<&F::abs>("abs", {"x"}, UTILITY_MATH);
    register_fixed<&F::absf>("absf", {"x"}, UTILITY_MATH);
    register_fixed<&F::absi>("absi", {"x"}, UTILITY_MATH);
    register_fixed<&F::sign>("sign", {"x"}, UTILITY_MATH);
    register_fixed<&F::signf>("signf", {"x"}, UTILITY_MATH);
    register_fixed<&F::signi>("signi", {"x"}, UTILITY_MATH);
    register_fixed<&F::snapped>("snapped", {"x", "step"}, UTILITY_MATH);
    register_fixed<&F::snappedf>("snappedf", {"x", "step"}, UTILITY_MATH);
    register_fixed<&F::snappedi>("snappedi", {"x", "step"}, UTILITY_MATH);

    register_fixed<&F::pow>("pow", {"base", "exp"}, UTILITY_MATH);
    register_fixed<&F::log>("log", {"x"}, UTILITY_MATH);
    register_fixed<&F::exp>("exp", {"x"}, UTILITY_MATH);
    register_fixed<&F::is_nan>("is_nan", {"x"}, UTILITY_MATH);
    register_fixed<&F::is_inf>("is_inf", {"x"}, UTILITY_MATH);
    register_fixed<&F::is_equal_approx>("is_equal_approx", {"a", "b"}, UTILITY_MATH);
    register_fixed<&F::is_zero_approx>("is_zero_approx", {"x"}, UTILITY_MATH);
    register_fixed<&F::is_finite>("is_finite", {"x"}, UTILITY_MATH);
    register_fixed<&F::ease>("ease", {"x", "curve"}, UTILITY_MATH);
    register_fixed<&F::step_decimals>("step_decimals", {"x"}, UTILITY_MATH);

    register_fixed<&F::lerp>("lerp", {"from", "to", "weight"}, UTILITY_MATH);
    register_fixed<&F::lerpf>("lerpf", {"from", "to", "weight"}, UTILITY_MATH);
    register_fixed<&F::cubic_interpolate>("cubic_interpolate", {"from", "to", "pre", "post", "weight"}, UTILITY_MATH);
    register_fixed<&F::cubic_interpolate_angle>("cubic_interpolate_angle", {"from", "to", "pre", "post", "weight"},
                                                UTILITY_MATH);
    register_fixed<&F::cubic_interpolate_in_time>(
        "cubic_interpolate_in_time", {"from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t"}, UTILITY_MATH);
    register_fixed<&F::cubic_interpolate_angle_in_time>(
        "cubic_interpolate_angle_in_time", {"from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t"},
        UTILITY_MATH);
    register_fixed<&F::bezier_interpolate>("bezier_interpolate", {"start", "control_1", "control_2", "end", "t"},
                                           UTILITY_MATH);
    register_fixed<&F::bezier_derivative>("bezier_derivative", {"start", "control_1", "control_2", "end", "t"},
                                          UTILITY_MATH);
    register_fixed<&F::angle_difference>("angle_difference", {"from", "to"}, UTILITY_MATH);
    register_fixed<&F::lerp_angle>("lerp_angle", {"from", "to", "weight"}, UTILITY_MATH);
    register_fixed<&F::inverse_lerp>("inverse_lerp", {"from", "to", "weight"}, UTILITY_MATH);
    register_fixed<&F::remap>("remap", {"value", "istart", "istop", "ostart", "ostop"}, UTILITY_MATH);
    register_fixed<&F::smoothstep>("smoothstep", {"from", "to", "x"}, UTILITY_MATH);
    register_fixed<&F::move_toward>("move_toward", {"from", "to", "delta"}, UTILITY_MATH);
    register_fixed<&F::rotate_toward>("rotate_toward", {"from", "to", "delta"}, UTILITY_MATH);

    register_fixed<&F::deg_to_rad>("deg_to_rad", {"deg"}, UTILITY_MATH);
    register_fixed<&F::rad_to_deg>("rad_to_deg", {"rad"}, UTILITY_MATH);
    register_fixed<&F::linear_to_db>("linear_to_db", {"lin"}, UTILITY_MATH);
    register_fixed<&F::db_to_linear>("db_to_linear", {"db"}, UTILITY_MATH);

    register_fixed<&F::wrap>("wrap", {"value", "min", "max"}, UTILITY_MATH);
    register_fixed<&F::wrapi>("wrapi", {"value", "min", "max"}, UTILITY_MATH);
    register_fixed<&F::wrapf>("wrapf", {"value", "min", "max"}, UTILITY_MATH);
    // No names are listed, so get_utility_function_info reports no arguments, while the argument
    // count still reads 2.
    register_vararg<&F::max>("max", 2, UTILITY_MATH);
    register_fixed<&F::maxi>("maxi", {"a", "b"}, UTILITY_MATH);
    register_fixed<&F::maxf>("maxf", {"a", "b"}, UTILITY_MATH);
    register_vararg<&F::min>("min", 2, UTILITY_MATH);
    register_fixed<&F::mini>("mini", {"a", "b"}, UTILITY_MATH);
    register_fixed<&F::minf>("minf", {"a", "b"}, UTILITY_MATH);
    register_fixed<&F::clamp>("clamp", {"value", "min", "max"}, UTILITY_MATH);
    register_fixed<&F::clampi>("clampi", {"value", "min", "max"}, UTILITY_MATH);
    register_fixed<&F::clampf>("clampf", {"value", "min", "max"}, UTILITY_MATH);
    register_fixed<&F::nearest_po2>("nearest_po2", {"value"}, UTILITY_MATH);
    register_fixed<&F::pingpong>("pingpong", {"value", "length"}, UTILITY_MATH);

    // Functions without parameters pass an empty name list, matching an argument count of 0.
    register_fixed<&F::randomize>("randomize", {}, UTILITY_RANDOM);
    register_fixed<&F::randi>("randi", {}, UTILITY_RANDOM);
    register_fixed<&F::randf>("randf", {}, UTILITY_RANDOM);
    register_fixed<&F::randi_range>("randi_range", {"from", "to"}, UTILITY_RANDOM);
    register_fixed<&F::randf_range>("randf_range", {"from", "to"}, UTILITY_RANDOM);
    register_fixed<&F::randfn>("randfn", {"mean", "deviation"}, UTILITY_RANDOM);
    register_fixed<&F::seed>("seed", {"base"}, UTILITY_RANDOM);
    register_fixed<&F::rand_from_seed>("rand_from_seed", {"seed"}, UTILITY_RANDOM);

    register_fixed<&F::weakref>("weakref", {"obj"}, UTILITY_GENERAL);
    // Registered here with its underscore, it is callable as "typeof" once the name is stripped.
    register_fixed<&F::_typeof>("_typeof", {"variable"}, UTILITY_GENERAL);
    register_fixed<&F::type_convert>("type_convert", {"variant", "type"}, UTILITY_GENERAL);
    register_vararg<&F::str>("str", 1, UTILITY_GENERAL);
    register_fixed<&F::error_string>("error_string", {"error"}, UTILITY_GENERAL);
    register_fixed<&F::type_string>("type_string", {"type"}, UTILITY_GENERAL);
    register_vararg<&F::print>("print", 1, UTILITY_GENERAL);
    register_vararg<&F::print_rich>("print_rich", 1, UTILITY_GENERAL);
    register_vararg<&F::printerr>("printerr", 1, UTILITY_GENERAL);
    register_vararg<&F::printt>("printt", 1, UTILITY_GENERAL);
    register_vararg<&F::prints>("prints", 1, UTILITY_GENERAL);
    register_vararg<&F::printraw>("printraw", 1, UTILITY_GENERAL);
    // The name string, not the C++ member name, decides what callers use, so this is
    // "print_verbose".
    register_vararg<&F::_print_verbose>("print_verbose", 1, UTILITY_GENERAL);
    register_vararg<&F::push_error>("push_error", 1, UTILITY_GENERAL);
    register_vararg<&F::push_warning>("push_warning", 1, UTILITY_GENERAL);

    register_fixed<&F::var_to_str>("var_to_str", {"variable"}, UTILITY_GENERAL);
    register_fixed<&F::str_to_var>("str_to_var", {"string"}, UTILITY_GENERAL);
    register_fixed<&F::var_to_bytes>("var_to_bytes", {"variable"}, UTILITY_GENERAL);
    register_fixed<&F::bytes_to_var>("bytes_to_var", {"bytes"}, UTILITY_GENERAL);
    register_fixed<&F::var_to_bytes_with_objects>("var_to_bytes_with_objects", {"variable"}, UTILITY_GENERAL);
    register_fixed<&F::bytes_to_var_with_objects>("bytes_to_var_with_objects", {"bytes"}, UTILITY_GENERAL);
    register_fixed<&F::hash>("hash", {"variable"}, UTILITY_GENERAL);

    register_fixed<&F::instance_from_id>("instance_from_id", {"instance_id"}, UTILITY_GENERAL);
    register_fixed<&F::is_instance_id_valid>("is_instance_id_valid", {"id"}, UTILITY_GENERAL);
    register_fixed<&F::is_instance_valid>("is_instance_valid", {"instance"}, UTILITY_GENERAL);
    register_fixed<&F::rid_allocate_id>("rid_allocate_id", {}, UTILITY_GENERAL);
    register_fixed<&F::rid_from_int64>("rid_from_int64", {"base"}, UTILITY_GENERAL);
    register_fixed<&F::is_same>("is_same", {"a", "b"}, UTILITY_GENERAL);
}

void Variant::_unregister_variant_utility_functions() {
    // After this every lookup misses, so the getters return their fallbacks and calls report
    // CALL_ERROR_INVALID_METHOD.
    utility_function_table.clear();
    utility_function_names.clear();
}

void Variant::call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount,
                                    Callable::CallError &r_error) {
    const UtilityFunctionInfo *info = find_utility_function(p_name);
    // For an unknown name, r_ret is left untouched and the error fields are zeroed apart from the
    // error code.
    if (info == nullptr) {
        r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
        r_error.argument = 0;
        r_error.expected = 0;
        return;
    }
    // Only fixed functions have their count enforced; vararg functions accept any count, including
    // zero. For example, atan2 called with one argument reports CALL_ERROR_TOO_FEW_ARGUMENTS with
    // expected set to 2. Types are not checked here; each parameter is converted by its Arg.
    if (!info->vararg && p_argcount != info->argcount) {
        r_error.error = p_argcount < info->argcount ? Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS
                                                    : Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
        r_error.expected = info->argcount;
        return;
    }
    // The checked form sets r_error to CALL_OK itself before running the function.
    info->checked_call(r_ret, p_args, p_argcount, r_error);
}

bool Variant::has_utility_function(const StringName &p_name) {
    return find_utility_function(p_name) != nullptr;
}

Variant::ValidatedUtilityFunction Variant::get_validated_utility_function(const StringName &p_name) {
    const UtilityFunctionInfo *info = find_utility_function(p_name);
    // Returns null for an unknown name. The same holds for the pointer form below.
    return info ? info->validated_call : nullptr;
}

Variant::PTRUtilityFunction Variant::get_ptr_utility_function(const StringName &p_name) {
    const UtilityFunctionInfo *info = find_utility_function(p_name);
    return info ? info->pointer_call : nullptr;
}

Variant::UtilityFunctionType Variant::get_utility_function_type(const StringName &p_name) {
    const UtilityFunctionInfo *info = find_utility_function(p_name);
    // An unknown name reports the math category, the same as a real math function, so only
    // has_utility_function tells the two apart.
    return info ? info->category : UTILITY_FUNC_TYPE_MATH;
}

MethodInfo Variant::get_utility_function_info(const StringName &p_name) {
    MethodInfo info;
    const UtilityFunctionInfo *function = find_utility_function(p_name);
    if (function == nullptr) {
        return info;
    }
    info.name = p_name;
    // The flag marks a NIL result as any Variant. A void function keeps a plain NIL return type
    // without the flag.
    if (function->has_return_value && function->return_type == NIL) {
        info.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
    }
    info.return_value.type = function->return_type;
    if (function->vararg) {
        info.flags |= METHOD_FLAG_VARARG;
    }
    // The loop runs over the stored names rather than argcount, so vararg functions, which have no
    // names, list no arguments.
    for (int i = 0; i < function->argnames.size(); i++) {
        PropertyInfo argument;
        argument.type = function->argument_type(i);
        argument.name = function->argnames[i];
        info.arguments.push_back(argument);
    }
    return info;
}

int Variant::get_utility_function_argument_count(const StringName &p_name) {
    const UtilityFunctionInfo *info = find_utility_function(p_name);
    // Returns 0 for an unknown name; for a vararg function it returns the nominal count.
    return info ? info->argcount : 0;
}

Variant::Type Variant::get_utility_function_argument_type(const StringName &p_name, int p_arg) {
    const UtilityFunctionInfo *info = find_utility_function(p_name);
    return info ? info->argument_type(p_arg) : NIL;
}

bool Variant::has_utility_function_return_value(const StringName &p_name) {
    const UtilityFunctionInfo *info = find_utility_function(p_name);
    return info && info->has_return_value;
}

Variant::Type Variant::get_utility_function_return_type(const StringName &p_name) {
    const UtilityFunctionInfo *info = find_utility_function(p_name);
    return info ? info->return_type : NIL;
}

bool Variant::is_utility_function_vararg(const StringName &p_name) {
    const UtilityFunctionInfo *info = find_utility_function(p_name);
    return info && info->vararg;
}

uint32_t Variant::get_utility_function_hash(const StringName &p_name) {
    const UtilityFunctionInfo *bfi = find_utility_function(p_name);
    // An unknown name logs an error and yields 0.
    ERR_FAIL_NULL_V(bfi, 0);
    // The hash covers the vararg flag, whether there is a result, the result type (only when there
    // is a result), the argument count and each argument type. Names and category are left out, so
    // renaming a parameter keeps the hash, while changing an int64_t parameter to double changes
    // it.
    uint32_t hash = hash_murmur3_step_32(bfi->vararg, HASH_MURMUR3_DEFAULT_SEED);
    hash = hash_murmur3_step_32(bfi->has_return_value, hash);
    if (bfi->has_return_value) {
        hash = hash_murmur3_step_32(bfi->return_type, hash);
    }
    hash = hash_murmur3_step_32(bfi->argcount, hash);
    // For vararg functions this runs to the nominal count, for example 2 for max, and each index
    // hashes as NIL.
    for (int i = 0; i < bfi->argcount; i++) {
        hash = hash_murmur3_step_32(bfi->argument_type(i), hash);
    }
    return hash_murmur3_finalize(hash);
}

void Variant::get_utility_function_list(List<StringName> *r_functions) {
    // Appends to r_functions without clearing it first, in registration order.
    for (const StringName &name : utility_function_names) {
        r_functions->push_back(name);
    }
}
