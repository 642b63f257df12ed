/*
 * Holds the shared, non-template part of native method binds: argument counts, defaults, type
 * arrays and descriptions. The subclasses supply per-argument types and info through
 * _argument_type_of and _argument_info_of, where index -1 stands for the return value.
 * _generate_argument_types caches those types once, and get_method_info and get_hash build
 * descriptions from the same hooks. Vararg binds take their description from a MethodInfo, reject
 * the validated and pointer call paths, and report NIL-as-variant info for arguments beyond those
 * declared. A helper also turns C++ scoped enum names into dotted names.
 */
#include "core/object/method_bind.h"

#include "core/object/type_info.h"

namespace method_bind_detail {
int next_method_id = 0;
} // namespace method_bind_detail

MethodBind::MethodBind() {
    // Binds are created during registration, under the registry's write lock.
    method_id = method_bind_detail::next_method_id++;
}

// The type array belongs to the bind; binds whose types were never generated hold null here.
MethodBind::~MethodBind() {
    if (argument_types) {
        memdelete_arr(argument_types);
    }
}

// default_count follows the vector's size, and the defaults line up with the last arguments.
void MethodBind::set_default_arguments(const Vector<Variant> &p_defargs) {
    default_arguments = p_defargs;
    default_count = default_arguments.size();
}

// Entry 0 is the return type and entry i + 1 is argument i, which matches the + 1 in
// get_argument_type. Two arguments give an array of three.
void MethodBind::_generate_argument_types(int p_count) {
    set_argument_count(p_count);
    Variant::Type *types = memnew_arr(Variant::Type, p_count + 1);
    types[0] = _argument_type_of(-1);
    for (int i = 0; i < p_count; i++) {
        types[i + 1] = _argument_type_of(i);
    }
    argument_types = types;
}

// Only a shortage is rejected here. For example, with 3 arguments and 1 default the required count
// is 2, so passing 1 argument fails with expected set to 2.
bool MethodBind::_check_argument_count(int p_argcount, Callable::CallError &r_error) const {
    // Trailing arguments may be left out only where a default exists.
    const int required = argument_count - default_count;
    if (p_argcount < required) {
        r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_error.expected = required;
        return false;
    }
    return true;
}

uint32_t MethodBind::_get_effective_flags() const {
    uint32_t flags = bind_flags;
    if (_const) {
        flags |= METHOD_FLAG_CONST;
    }
    if (is_vararg()) {
        flags |= METHOD_FLAG_VARARG;
    }
    if (_static) {
        flags |= METHOD_FLAG_STATIC;
    }
    return flags;
}

PropertyInfo MethodBind::get_argument_info(int p_argument) const {
    ERR_FAIL_INDEX_V(p_argument, get_argument_count(), PropertyInfo());
    return _argument_info_of(p_argument);
}

PropertyInfo MethodBind::get_return_info() const {
    return _argument_info_of(-1);
}

// Built from the return info, flags, argument info and defaults but not the name, so two binds
// with the same signature hash the same.
uint32_t MethodBind::get_hash() const {
    MethodInfo mi;
    mi.return_value = _argument_info_of(-1);
    mi.flags = _get_effective_flags();
    for (int i = 0; i < argument_count; i++) {
        mi.arguments.push_back(_argument_info_of(i));
    }
    mi.default_arguments = default_arguments;
    return mi.get_compatibility_hash();
}

MethodInfo MethodBind::get_method_info() const {
    MethodInfo mi;
    mi.name = name;
    mi.id = method_id;
    for (int i = 0; i < argument_count; i++) {
        mi.arguments.push_back(get_argument_info(i));
    }
    mi.return_value = get_return_info();
    mi.flags = _get_effective_flags();
    // Defaults belong to the last default_count arguments, in order; surplus
    // defaults at the front have no argument and are left out.
    for (int d = MAX(0, default_count - argument_count); d < default_count; d++) {
        mi.default_arguments.push_back(default_arguments[d]);
    }
    return mi;
}

// The return info and argument types are both derived from the MethodInfo given here. Types are
// generated in the constructor, where the virtual call reaches this class's own _argument_info_of.
MethodBindVarArgBase::MethodBindVarArgBase(const MethodInfo &p_info, bool p_return_nil_is_variant, bool p_returns,
                                           const PropertyInfo &p_return_info)
    : method_info(p_info), return_info(p_return_info) {
    if (p_return_nil_is_variant) {
        method_info.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
    }
    _set_returns(p_returns);
    _generate_argument_types(method_info.arguments.size());
}

// Index -1 gives the return info.
PropertyInfo MethodBindVarArgBase::_argument_info_of(int p_arg) const {
    if (p_arg < 0) {
        return return_info;
    }
    if (p_arg < method_info.arguments.size()) {
        return method_info.arguments[p_arg];
    }
    // Arguments past the declared ones get a generic name such as "arg_3" and accept any Variant.
    return PropertyInfo(Variant::NIL, "arg_" + itos(p_arg), PROPERTY_HINT_NONE, String(),
                        PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
}

// Vararg binds have no fixed argument types, so only call applies; this path reports an error and
// does nothing.
void MethodBindVarArgBase::validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const {
    ERR_FAIL_MSG("Validated call can't be used with vararg methods. This is a bug.");
}

void MethodBindVarArgBase::ptrcall(Object *p_object, const void **p_args, void *r_ret) const {
    ERR_FAIL_MSG("ptrcall can't be used with vararg methods. This is a bug.");
}

// For example, "A::B::C" gives "B.C", "A::B" gives "A.B" and "Foo" stays "Foo". A lone ':' is kept
// as an ordinary character.
StringName _zy_qualified_enum_name(const char *p_scoped_name) {
    // Split at "::": with more than two parts keep the last two.
    const String scoped = p_scoped_name;
    Vector<String> parts;
    String current;
    const int length = scoped.length();
    for (int i = 0; i < length; i++) {
        if (scoped[i] == ':' && i + 1 < length && scoped[i + 1] == ':') {
            parts.push_back(current);
            current = String();
            i++;
        } else {
            current += scoped[i];
        }
    }
    parts.push_back(current);

    // Starts two parts from the end when there are more than two parts, or at the first part
    // otherwise.
    const int first = parts.size() > 2 ? parts.size() - 2 : 0;
    String qualified = parts[first];
    for (int i = first + 1; i < parts.size(); i++) {
        qualified += "." + parts[i];
    }
    return StringName(qualified);
}
