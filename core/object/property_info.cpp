#include "core/object/property_info.h"

#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

PropertyInfo::PropertyInfo(Variant::Type p_type, const String &p_name, PropertyHint p_hint, const String &p_hint_string,
                           uint32_t p_usage, const StringName &p_class_name)
    : type(p_type), name(p_name), hint(p_hint), hint_string(p_hint_string), usage(p_usage) {
    // A resource-typed property names its class through the hint.
    class_name = hint == PROPERTY_HINT_RESOURCE_TYPE ? StringName(hint_string) : p_class_name;
}

bool PropertyInfo::operator==(const PropertyInfo &p_info) const {
    return type == p_info.type && name == p_info.name && class_name == p_info.class_name && hint == p_info.hint &&
           hint_string == p_info.hint_string && usage == p_info.usage;
}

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
    PropertyInfo pi;
    if (p_dict.has(String("type"))) {
        pi.type = Variant::Type(int(p_dict[String("type")]));
    }
    if (p_dict.has(String("name"))) {
        pi.name = p_dict[String("name")];
    }
    if (p_dict.has(String("class_name"))) {
        pi.class_name = p_dict[String("class_name")];
    }
    if (p_dict.has(String("hint"))) {
        pi.hint = PropertyHint(int(p_dict[String("hint")]));
    }
    if (p_dict.has(String("hint_string"))) {
        pi.hint_string = p_dict[String("hint_string")];
    }
    if (p_dict.has(String("usage"))) {
        pi.usage = uint32_t(p_dict[String("usage")]);
    }
    return pi;
}

Array convert_property_list(const List<PropertyInfo> *p_list) {
    Array array;
    array.set_typed(Variant::DICTIONARY, StringName(), Variant());
    for (const PropertyInfo &pi : *p_list) {
        array.push_back(Dictionary(pi));
    }
    return array;
}

Array convert_property_list(const Vector<PropertyInfo> &p_vector) {
    Array array;
    array.set_typed(Variant::DICTIONARY, StringName(), Variant());
    for (const PropertyInfo &pi : p_vector) {
        array.push_back(Dictionary(pi));
    }
    return array;
}

bool MethodInfo::has_return() const {
    return return_value.type != Variant::NIL || (return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
}

uint32_t MethodInfo::get_compatibility_hash() const {
    // Native extension libraries are built against these hashes: the steps,
    // their order and the constants must not change.
    const bool returns = has_return();
    uint32_t h = hash_murmur3_step_32(returns ? 1 : 0, HASH_MURMUR3_DEFAULT_SEED);
    h = hash_murmur3_step_32(uint32_t(arguments.size()), h);
    if (returns) {
        h = hash_murmur3_step_32(uint32_t(return_value.type), h);
        if (!return_value.class_name.is_empty()) {
            h = hash_murmur3_step_32(return_value.class_name.hash(), h);
        }
    }
    for (const PropertyInfo &arg : arguments) {
        h = hash_murmur3_step_32(uint32_t(arg.type), h);
        if (!arg.class_name.is_empty()) {
            h = hash_murmur3_step_32(arg.class_name.hash(), h);
        }
    }
    h = hash_murmur3_step_32(uint32_t(default_arguments.size()), h);
    for (const Variant &value : default_arguments) {
        h = hash_murmur3_step_32(value.hash(), h);
    }
    h = hash_murmur3_step_32((flags & METHOD_FLAG_CONST) ? 1 : 0, h);
    h = hash_murmur3_step_32((flags & METHOD_FLAG_VARARG) ? 1 : 0, h);
    return hash_murmur3_finalize(h);
}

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
    MethodInfo mi;
    if (p_dict.has(String("name"))) {
        mi.name = p_dict[String("name")];
    }
    if (p_dict.has(String("args"))) {
        const Array args = p_dict[String("args")];
        for (const Variant &arg : args) {
            mi.arguments.push_back(PropertyInfo::from_dict(arg));
        }
    }
    if (p_dict.has(String("default_args"))) {
        const Array default_args = p_dict[String("default_args")];
        for (const Variant &value : default_args) {
            mi.default_arguments.push_back(value);
        }
    }
    if (p_dict.has(String("return"))) {
        mi.return_value = PropertyInfo::from_dict(p_dict[String("return")]);
    }
    if (p_dict.has(String("flags"))) {
        mi.flags = uint32_t(p_dict[String("flags")]);
    }
    return mi;
}
