#pragma once

#include "core/object/property_info.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

// The built-in methods of the value types: one record per method and type,
// found by type number and interned name. Filled once at start-up by the
// per-type registrations, then only read, from any thread, without a lock.

struct BuiltinMethodInfo {
    typedef void (*CallFunction)(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret,
                                 const Vector<Variant> &p_defvals, Callable::CallError &r_error);
    typedef Variant::Type (*ArgumentTypeFunction)(int p_arg);

    CallFunction call = nullptr;
    Variant::ValidatedBuiltInMethod validated_call = nullptr;
    Variant::PTRBuiltInMethod ptrcall = nullptr;
    Vector<Variant> default_arguments;
    Vector<String> argument_names;
    bool is_const = false;
    bool is_static = false;
    bool has_return_type = false;
    bool is_vararg = false;
    Variant::Type return_type = Variant::NIL;
    int argument_count = 0;
    ArgumentTypeFunction get_argument_type = nullptr;

    // Identifies the signature (not the name) for native callers.
    uint32_t signature_hash() const;
    MethodInfo to_method_info(const StringName &p_name) const;
};

// Per-type tables, indexed by Variant type number; allocated by
// register_string_builtin_methods, the first of the registrations.
extern AHashMap<StringName, BuiltinMethodInfo> *builtin_method_info;
extern List<StringName> **builtin_method_order;
extern AHashMap<StringName, LocalVector<BuiltinMethodInfo>> *builtin_compat_method_table;

// Named constants and enumerations of the value types, per type number.
// Enumerators are not constants: they live only in the enumeration table.
struct BuiltinConstantTable {
    // Consulted first; nothing registers plain integers in this engine.
    HashMap<StringName, int64_t> integer_constants;
    HashMap<StringName, Variant> variant_constants;
};

struct BuiltinEnumTable {
    HashMap<StringName, HashMap<StringName, int32_t>> enumerations;
    HashMap<StringName, StringName> enum_of_enumerator;
};

struct _VariantCall {
    static BuiltinConstantTable *constant_data;
    static BuiltinEnumTable *enum_data;
};

// Adds one record to a type's table and its name to the type's order list;
// a name already registered for the type is refused once, with a report.
void register_builtin_method(Variant::Type p_type, const StringName &p_name, const BuiltinMethodInfo &p_info);

// Adds an older signature of a registered method, kept only for native
// callers that ask for its pointer entry by hash.
void register_builtin_compat_method(Variant::Type p_type, const StringName &p_name, const BuiltinMethodInfo &p_info);

// Allocates the per-type tables, empty.
void _allocate_builtin_method_tables();

// The registrations, in start-up order. The string one allocates the tables.
void register_string_builtin_methods();
// The math value types: vectors, rectangles, Plane, Quaternion, Color.
void register_math_builtin_methods();
void _register_math_type_methods();
void register_other_builtin_methods();
// The array family: Array first, then the packed arrays.
void register_array_methods();
// The ten packed arrays: the common set, then the byte array's own methods.
void register_packed_array_methods();
void register_builtin_constants();

// The record of a method, or null; the type must be a valid type number.
const BuiltinMethodInfo *get_builtin_method(Variant::Type p_type, const StringName &p_name);

template <typename... Values>
Vector<Variant> make_variant_vector(Values... p_values) {
    return Vector<Variant>{Variant(p_values)...};
}
