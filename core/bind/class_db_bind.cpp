/*
 * Script-facing wrappers over the global class database. Each method forwards to the matching
 * ::ClassDB call and converts its output into script types: name lists go through to_strings into
 * Vector<String>, and signal, property or method info lists go through to_dictionaries into typed
 * arrays of Dictionary. _bind_methods registers every wrapper and the APIType constants under
 * their script names. The wrappers keep no state of their own beyond the shared singleton pointer,
 * so calls can come in any order.
 */
#include "core/bind/class_db_bind.h"

#include "core/object/ref_counted.h"

namespace class_db_bind_impl {

// Copies any iterable of name-like values into a Vector<String> in iteration order, converting
// each element through String's constructor; an empty input gives an empty vector, and duplicates
// are kept.
template <typename T>
Vector<String> to_strings(const T &p_names) {
    Vector<String> strings;
    for (const auto &name : p_names) {
        strings.push_back(String(name));
    }
    return strings;
}

// Builds an Array that may hold only dictionaries, one per info record in list order, so scripts
// receive a typed array even when the list is empty.
template <typename T>
Array to_dictionaries(const List<T> &p_infos) {
    Array dictionaries;
    // A built-in element type needs no class name or script, hence the empty StringName and the
    // null Variant.
    dictionaries.set_typed(Variant::DICTIONARY, StringName(), Variant());
    for (const T &info : p_infos) {
        dictionaries.push_back(Dictionary(info));
    }
    return dictionaries;
}

} // namespace class_db_bind_impl

namespace CoreBind {
namespace Special {

Vector<String> ClassDB::get_class_list() const {
    LocalVector<StringName> classes;
    ::ClassDB::get_class_list(classes);
    Vector<String> names = class_db_bind_impl::to_strings(classes);
    // Code-point order, a prefix first.
    names.sort();
    return names;
}

// Unlike get_class_list, the result keeps whatever order the database fills it in.
Vector<String> ClassDB::get_inheriters_from_class(const StringName &p_class) const {
    LocalVector<StringName> classes;
    ::ClassDB::get_inheriters_from_class(p_class, classes);
    return class_db_bind_impl::to_strings(classes);
}

StringName ClassDB::get_parent_class(const StringName &p_class) const {
    return ::ClassDB::get_parent_class(p_class);
}

bool ClassDB::class_exists(const StringName &p_class) const {
    return ::ClassDB::class_exists(p_class);
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) const {
    return ::ClassDB::is_parent_class(p_class, p_inherits);
}

bool ClassDB::can_instantiate(const StringName &p_class) const {
    return ::ClassDB::can_instantiate(p_class);
}

Variant ClassDB::instantiate(const StringName &p_class) const {
    Object *obj = ::ClassDB::instantiate(p_class);
    // Null when the database cannot create the class, for example an unknown name or a class that
    // is not instantiable; the caller then gets a nil Variant.
    if (!obj) {
        return Variant();
    }
    // Reference-counted objects are wrapped in Ref so the returned Variant holds a counted
    // reference; any other object is returned as a bare pointer, with no reference taken here.
    RefCounted *r = Object::cast_to<RefCounted>(obj);
    if (r) {
        return Ref<RefCounted>(r);
    }
    return obj;
}

ClassDB::APIType ClassDB::class_get_api_type(const StringName &p_class) const {
    // The conversion is by numeric value, so each database value lands on the APIType enumerator
    // at the same position; reordering either enum would change the reported category.
    return APIType(::ClassDB::get_api_type(p_class));
}

bool ClassDB::class_has_signal(const StringName &p_class, const StringName &p_signal) const {
    return ::ClassDB::has_signal(p_class, p_signal);
}

Dictionary ClassDB::class_get_signal(const StringName &p_class, const StringName &p_signal) const {
    MethodInfo signal;
    // The MethodInfo converts to a Dictionary on return. A missing signal yields an empty
    // Dictionary, so callers that must tell the two cases apart should ask class_has_signal first.
    if (::ClassDB::get_signal(p_class, p_signal, &signal)) {
        return signal;
    }
    return Dictionary();
}

Array ClassDB::class_get_signal_list(const StringName &p_class, bool p_no_inheritance) const {
    List<MethodInfo> signals;
    ::ClassDB::get_signal_list(p_class, &signals, p_no_inheritance);
    return class_db_bind_impl::to_dictionaries(signals);
}

Array ClassDB::class_get_property_list(const StringName &p_class, bool p_no_inheritance) const {
    List<PropertyInfo> properties;
    ::ClassDB::get_property_list(p_class, &properties, p_no_inheritance);
    return class_db_bind_impl::to_dictionaries(properties);
}

StringName ClassDB::class_get_property_getter(const StringName &p_class, const StringName &p_property) {
    return ::ClassDB::get_property_getter(p_class, p_property);
}

StringName ClassDB::class_get_property_setter(const StringName &p_class, const StringName &p_property) {
    return ::ClassDB::get_property_setter(p_class, p_property);
}

Variant ClassDB::class_get_property(Object *p_object, const StringName &p_property) const {
    // The lookup's own result is ignored, so ret stays nil when the property cannot be read; a nil
    // result therefore does not prove that the property holds nil.
    Variant ret;
    ::ClassDB::get_property(p_object, p_property, ret);
    return ret;
}

Error ClassDB::class_set_property(Object *p_object, const StringName &p_property, const Variant &p_value) const {
    // There are three outcomes: set_property returning false gives ERR_UNAVAILABLE, returning true
    // with valid left false gives ERR_INVALID_DATA, and true with valid set gives OK.
    bool valid = false;
    if (!::ClassDB::set_property(p_object, p_property, p_value, &valid)) {
        return ERR_UNAVAILABLE;
    }
    return valid ? OK : ERR_INVALID_DATA;
}

Variant ClassDB::class_get_property_default_value(const StringName &p_class, const StringName &p_property) const {
    // Only a default that is reported valid is passed on; otherwise the result is nil, which is
    // also what a property whose default really is nil returns.
    bool valid = false;
    const Variant ret = ::ClassDB::class_get_default_property_value(p_class, p_property, &valid);
    return valid ? ret : Variant();
}

bool ClassDB::class_has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) const {
    return ::ClassDB::has_method(p_class, p_method, p_no_inheritance);
}

int ClassDB::class_get_method_argument_count(const StringName &p_class, const StringName &p_method,
                                             bool p_no_inheritance) const {
    // The nullptr means no out-flag is requested for whether the method was found.
    return ::ClassDB::get_method_argument_count(p_class, p_method, nullptr, p_no_inheritance);
}

Array ClassDB::class_get_method_list(const StringName &p_class, bool p_no_inheritance) const {
    List<MethodInfo> methods;
    ::ClassDB::get_method_list(p_class, &methods, p_no_inheritance);
    return class_db_bind_impl::to_dictionaries(methods);
}

Variant ClassDB::class_call_static(const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) {
    // Scripts call this as class_call_static(class, method, ...): the first two arguments name the
    // target and the rest are passed through, so fewer than two leaves nothing to look up.
    if (p_argcount < 2) {
        r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        return 0;
    }
    // Both names must be a String or StringName, and this is checked before either is converted to
    // StringName below.
    for (int i = 0; i < 2; i++) {
        const Variant::Type type = p_arguments[i]->get_type();
        if (type != Variant::STRING && type != Variant::STRING_NAME) {
            r_call_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
            return 0;
        }
    }
    const StringName class_name = *p_arguments[0];
    const StringName method = *p_arguments[1];
    MethodBind *bind = ::ClassDB::get_method(class_name, method);
    // An unknown method logs an error and returns 0; a method that exists but is not static
    // returns nil, because it is called here without an object.
    ERR_FAIL_NULL_V_MSG(bind, 0, "Cannot find static method.");
    ERR_FAIL_COND_V_MSG(!bind->is_static(), Variant::NIL, "Method is not static.");
    // Skips the two name arguments. For class_call_static("Foo", "bar", 1, 2), p_argcount is 4, so
    // the bind receives a pointer to the third argument, a count of 2 and no instance.
    return bind->call(nullptr, p_arguments + 2, p_argcount - 2, r_call_error);
}

Vector<String> ClassDB::class_get_integer_constant_list(const StringName &p_class, bool p_no_inheritance) const {
    List<String> constants;
    ::ClassDB::get_integer_constant_list(p_class, &constants, p_no_inheritance);
    return class_db_bind_impl::to_strings(constants);
}

bool ClassDB::class_has_integer_constant(const StringName &p_class, const StringName &p_name) const {
    // Only the found flag matters here; the constant's value is discarded.
    bool found = false;
    ::ClassDB::get_integer_constant(p_class, p_name, &found);
    return found;
}

int64_t ClassDB::class_get_integer_constant(const StringName &p_class, const StringName &p_name) const {
    bool found = false;
    const int64_t value = ::ClassDB::get_integer_constant(p_class, p_name, &found);
    // A missing constant logs an error and returns 0, which is also a legal constant value, so
    // class_has_integer_constant is the way to tell the two apart.
    ERR_FAIL_COND_V(!found, 0);
    return value;
}

bool ClassDB::class_has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) const {
    return ::ClassDB::has_enum(p_class, p_name, p_no_inheritance);
}

Vector<String> ClassDB::class_get_enum_list(const StringName &p_class, bool p_no_inheritance) const {
    List<StringName> enums;
    ::ClassDB::get_enum_list(p_class, &enums, p_no_inheritance);
    return class_db_bind_impl::to_strings(enums);
}

Vector<String> ClassDB::class_get_enum_constants(const StringName &p_class, const StringName &p_enum,
                                                 bool p_no_inheritance) const {
    List<StringName> constants;
    ::ClassDB::get_enum_constants(p_class, p_enum, &constants, p_no_inheritance);
    return class_db_bind_impl::to_strings(constants);
}

StringName ClassDB::class_get_integer_constant_enum(const StringName &p_class, const StringName &p_name,
                                                    bool p_no_inheritance) const {
    return ::ClassDB::get_integer_constant_enum(p_class, p_name, p_no_inheritance);
}

bool ClassDB::is_class_enum_bitfield(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance) const {
    return ::ClassDB::is_enum_bitfield(p_class, p_enum, p_no_inheritance);
}

bool ClassDB::is_class_enabled(const StringName &p_class) const {
    return ::ClassDB::is_class_enabled(p_class);
}

// Registers each wrapper under its script name. DEFVAL(false) gives the trailing p_no_inheritance
// parameter a default so scripts may omit it, and class_call_static is bound as vararg with a
// MethodInfo that names only its two leading arguments.
void ClassDB::_bind_methods() {
    ::ClassDB::bind_method("get_class_list", &ClassDB::get_class_list);
    ::ClassDB::bind_method("get_inheriters_from_class", &ClassDB::get_inheriters_from_class);
    ::ClassDB::bind_method("get_parent_class", &ClassDB::get_parent_class);
    ::ClassDB::bind_method("class_exists", &ClassDB::class_exists);
    ::ClassDB::bind_method("is_parent_class", &ClassDB::is_parent_class);
    ::ClassDB::bind_method("can_instantiate", &ClassDB::can_instantiate);
    ::ClassDB::bind_method("instantiate", &ClassDB::instantiate);
    ::ClassDB::bind_method("class_get_api_type", &ClassDB::class_get_api_type);
    ::ClassDB::bind_method("class_has_signal", &ClassDB::class_has_signal);
    ::ClassDB::bind_method("class_get_signal", &ClassDB::class_get_signal);
    ::ClassDB::bind_method("class_get_signal_list", &ClassDB::class_get_signal_list, DEFVAL(false));
    ::ClassDB::bind_method("class_get_property_list", &ClassDB::class_get_property_list, DEFVAL(false));
    ::ClassDB::bind_method("class_get_property_getter", &ClassDB::class_get_property_getter);
    ::ClassDB::bind_method("class_get_property_setter", &ClassDB::class_get_property_setter);
    ::ClassDB::bind_method("class_get_property", &ClassDB::class_get_property);
    ::ClassDB::bind_method("class_set_property", &ClassDB::class_set_property);
    ::ClassDB::bind_method("class_get_property_default_value", &ClassDB::class_get_property_default_value);
    ::ClassDB::bind_method("class_has_method", &ClassDB::class_has_method, DEFVAL(false));
    ::ClassDB::bind_method("class_get_method_argument_count", &ClassDB::class_get_method_argument_count, DEFVAL(false));
    ::ClassDB::bind_method("class_get_method_list", &ClassDB::class_get_method_list, DEFVAL(false));
    ::ClassDB::bind_vararg_method("class_call_static", &ClassDB::class_call_static,
                                  MethodInfo("class_call_static", PropertyInfo(Variant::STRING_NAME, "class"),
                                             PropertyInfo(Variant::STRING_NAME, "method")));
    ::ClassDB::bind_method("class_get_integer_constant_list", &ClassDB::class_get_integer_constant_list, DEFVAL(false));
    ::ClassDB::bind_method("class_has_integer_constant", &ClassDB::class_has_integer_constant);
    ::ClassDB::bind_method("class_get_integer_constant", &ClassDB::class_get_integer_constant);
    ::ClassDB::bind_method("class_has_enum", &ClassDB::class_has_enum, DEFVAL(false));
    ::ClassDB::bind_method("class_get_enum_list", &ClassDB::class_get_enum_list, DEFVAL(false));
    ::ClassDB::bind_method("class_get_enum_constants", &ClassDB::class_get_enum_constants, DEFVAL(false));
    ::ClassDB::bind_method("class_get_integer_constant_enum", &ClassDB::class_get_integer_constant_enum, DEFVAL(false));
    ::ClassDB::bind_method("is_class_enum_bitfield", &ClassDB::is_class_enum_bitfield, DEFVAL(false));
    ::ClassDB::bind_method("is_class_enabled", &ClassDB::is_class_enabled);

    // Exposes the APIType values so scripts can compare class_get_api_type results against named
    // constants.
    BIND_ENUM_CONSTANT(API_CORE);
    BIND_ENUM_CONSTANT(API_EDITOR);
    BIND_ENUM_CONSTANT(API_EXTENSION);
    BIND_ENUM_CONSTANT(API_EDITOR_EXTENSION);
    BIND_ENUM_CONSTANT(API_NONE);
}

ClassDB::~ClassDB() {
    // Only the published instance clears the pointer; destroying any other instance leaves
    // get_singleton() unchanged.
    if (singleton == this) {
        singleton = nullptr;
    }
}

} // namespace Special
} // namespace CoreBind
