/*
 * Converts property and method descriptions to and from dictionaries and computes the signature
 * hash of a method. PropertyInfo and MethodInfo each turn into a dictionary under fixed string
 * keys, and from_dict rebuilds them through read_entry, so an absent key leaves that field at its
 * default. A MethodInfo dictionary nests one PropertyInfo dictionary per argument and one for the
 * return value. The compatibility hash chains murmur3 steps over return presence, argument count,
 * types, default values and two flags, then finalizes.
 */
#include "core/object/property_info.h"

#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

// When the hint is PROPERTY_HINT_RESOURCE_TYPE, p_class_name is ignored: a hint_string of
// "Texture2D" yields class_name "Texture2D".
PropertyInfo::PropertyInfo(Variant::Type p_type, const String &p_name, PropertyHint p_hint, const String &p_hint_string,
                           uint32_t p_usage, const StringName &p_class_name)
    : type(p_type), name(p_name), hint(p_hint), hint_string(p_hint_string), usage(p_usage) {
    // A resource-typed property names its class through the hint.
    class_name = hint == PROPERTY_HINT_RESOURCE_TYPE ? StringName(hint_string) : p_class_name;
}

// Equal only when all six fields match, including usage and hint_string.
bool PropertyInfo::operator==(const PropertyInfo &p_info) const {
    return type == p_info.type && name == p_info.name && class_name == p_info.class_name && hint == p_info.hint &&
           hint_string == p_info.hint_string && usage == p_info.usage;
}

namespace property_info_detail {

// Copies the entry p_key of p_dict into r_field when present; absent keys
// keep the field's default.
template <typename T>
void read_entry(const Dictionary &p_dict, const char *p_key, T &r_field) {
    const String key = p_key;
    if (!p_dict.has(key)) {
        return;
    }
    const Variant &entry = p_dict[key];
    // Enum fields such as type and hint convert through int; plain fields use the Variant's own
    // conversion.
    if constexpr (std::is_enum_v<T>) {
        r_field = T(int(entry));
    } else {
        r_field = T(entry);
    }
}

// Works for any container of PropertyInfo and keeps its order.
template <typename L>
TypedArray<Dictionary> dictionaries_of(const L &p_infos) {
    TypedArray<Dictionary> array;
    for (const PropertyInfo &pi : p_infos) {
        array.push_back(Dictionary(pi));
    }
    return array;
}

// A type takes part in the signature hash as its Variant type, plus its class
// name when it has one.
uint32_t mix_signature_type(const PropertyInfo &p_info, uint32_t p_hash) {
    uint32_t h = hash_murmur3_step_32(uint32_t(p_info.type), p_hash);
    // The class name is mixed in only when non-empty, so an untyped object argument and a
    // class-typed one hash differently.
    return p_info.class_name.is_empty() ? h : hash_murmur3_step_32(p_info.class_name.hash(), h);
}

} // namespace property_info_detail

PropertyInfo::operator Dictionary() const {
    Dictionary d;
    d[String("name")] = name;
    d[String("class_name")] = class_name;
    d[String("type")] = int64_t(type);
    d[String("hint")] = int64_t(hint);
    d[String("hint_string")] = hint_string;
    d[String("usage")] = int64_t(usage);
    return d;
}

PropertyInfo PropertyInfo::from_dict(const Dictionary &p_dict) {
    using property_info_detail::read_entry;
    PropertyInfo pi;
    read_entry(p_dict, "type", pi.type);
    read_entry(p_dict, "name", pi.name);
    read_entry(p_dict, "class_name", pi.class_name);
    read_entry(p_dict, "hint", pi.hint);
    read_entry(p_dict, "hint_string", pi.hint_string);
    read_entry(p_dict, "usage", pi.usage);
    return pi;
}

TypedArray<Dictionary> convert_property_list(const List<PropertyInfo> *p_list) {
    return property_info_detail::dictionaries_of(*p_list);
}

TypedArray<Dictionary> convert_property_list(const Vector<PropertyInfo> &p_vector) {
    return property_info_detail::dictionaries_of(p_vector);
}

bool MethodInfo::has_return() const {
    // A NIL return still counts when its usage carries PROPERTY_USAGE_NIL_IS_VARIANT, i.e. a
    // returned Variant.
    return return_value.type != Variant::NIL || (return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
}

uint32_t MethodInfo::get_compatibility_hash() const {
    // Native extension libraries are built against these hashes: the steps,
    // their order and the constants must not change.
    using property_info_detail::mix_signature_type;
    const bool returns = has_return();
    uint32_t signature = hash_murmur3_step_32(uint32_t(returns), HASH_MURMUR3_DEFAULT_SEED);
    // Hashing each count before its items keeps lists of different lengths apart; the return type
    // is mixed in only when the method returns.
    signature = hash_murmur3_step_32(uint32_t(arguments.size()), signature);
    if (returns) {
        signature = mix_signature_type(return_value, signature);
    }
    for (const PropertyInfo &argument : arguments) {
        signature = mix_signature_type(argument, signature);
    }
    signature = hash_murmur3_step_32(uint32_t(default_arguments.size()), signature);
    for (const Variant &value : default_arguments) {
        signature = hash_murmur3_step_32(value.hash(), signature);
    }
    // Only the const and vararg flags take part, so other method flags leave the hash unchanged.
    signature = hash_murmur3_step_32(uint32_t((flags & METHOD_FLAG_CONST) != 0), signature);
    signature = hash_murmur3_step_32(uint32_t((flags & METHOD_FLAG_VARARG) != 0), signature);
    return hash_murmur3_finalize(signature);
}

// Arguments become nested property dictionaries under "args" and the return value one under
// "return".
MethodInfo::operator Dictionary() const {
    Dictionary d;
    d[String("name")] = name;
    d[String("args")] = convert_property_list(arguments);
    Array default_args;
    for (const Variant &value : default_arguments) {
        default_args.push_back(value);
    }
    d[String("default_args")] = default_args;
    d[String("flags")] = int64_t(flags);
    d[String("id")] = int64_t(id);
    d[String("return")] = Dictionary(return_value);
    return d;
}

MethodInfo MethodInfo::from_dict(const Dictionary &p_dict) {
    using property_info_detail::read_entry;
    MethodInfo mi;
    read_entry(p_dict, "name", mi.name);
    Array described;
    // An absent or empty "args" leaves the argument list empty.
    read_entry(p_dict, "args", described);
    for (const Variant &argument : described) {
        mi.arguments.push_back(PropertyInfo::from_dict(argument));
    }
    Array defaults;
    read_entry(p_dict, "default_args", defaults);
    for (const Variant &value : defaults) {
        mi.default_arguments.push_back(value);
    }
    Dictionary returned;
    read_entry(p_dict, "return", returned);
    // An absent or empty "return" dictionary keeps the default return_value.
    if (!returned.is_empty()) {
        mi.return_value = PropertyInfo::from_dict(returned);
    }
    read_entry(p_dict, "flags", mi.flags);
    return mi;
}
