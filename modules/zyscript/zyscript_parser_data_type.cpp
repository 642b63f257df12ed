/*
 * Implements the DataType helpers: readable type names for messages, conversion to PropertyInfo
 * for reflection, reference compatibility between types, element types of packed arrays, and the
 * type lookup for suite locals. Both to_string and to_property_info switch on kind, and meta types
 * get class names of their own. In container_element_types, index 0 is the Array element or the
 * Dictionary key and index 1 is the Dictionary value; a missing value falls back to an inferred
 * Variant. Helpers in the anonymous namespace build the hint strings for typed Array and
 * Dictionary properties.
 */
#include "modules/zyscript/zyscript_parser.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/variant/vformat.h"

namespace {

// A meta native type, meaning the class itself rather than an instance, uses this name in type
// strings and in property info.
const char *const ZYSCRIPT_NATIVE_CLASS_NAME = "ZYScriptNativeClass";
const char *const ZYSCRIPT_CLASS_NAME = "ZYScript";

String zyscript_enum_class_name(const StringName &p_native_type) {
    // For example, "Node::ProcessMode" becomes "Node.ProcessMode".
    return String(p_native_type).replace("::", ".");
}

} // namespace

ZYScriptParser::DataType ZYScriptParser::DataType::get_default_element_type() {
    DataType result;
    result.kind = VARIANT;
    // This is the fallback used when a Dictionary type carries only its key type.
    result.type_source = INFERRED;
    return result;
}

ZYScriptParser::DataType ZYScriptParser::DataType::get_container_element_type(int32_t p_index) const {
    // An out-of-range index reports an error and returns a default-constructed DataType.
    ERR_FAIL_INDEX_V(p_index, container_element_types.size(), DataType());
    return container_element_types[p_index];
}

String ZYScriptParser::DataType::to_string() const {
    switch (kind) {
        case BUILTIN:
            if (builtin_type == Variant::NIL) {
                return "null";
            }
            if (builtin_type == Variant::ARRAY && has_container_element_types()) {
                // An Array names only element 0, for example "Array[int]".
                return vformat("Array[%s]", container_element_types[0].to_string());
            }
            if (builtin_type == Variant::DICTIONARY && has_container_element_types()) {
                // A Dictionary given only a key type prints its value as Variant, for example
                // "Dictionary[String, Variant]".
                const DataType value_type =
                    container_element_types.size() > 1 ? container_element_types[1] : get_default_element_type();
                return vformat("Dictionary[%s, %s]", container_element_types[0].to_string(), value_type.to_string());
            }
            return Variant::get_type_name(builtin_type);
        case NATIVE:
            if (is_meta_type) {
                return ZYSCRIPT_NATIVE_CLASS_NAME;
            }
            return native_type;
        case SCRIPT:
            if (is_meta_type) {
                // A meta script type prints the script's class name, or an empty string when no
                // script is attached.
                return script_type.is_valid() ? String(script_type->get_class_name()) : String();
            }
            // Scripts are not named resources yet: the path stands for them.
            if (!script_path.is_empty()) {
                return script_path;
            }
            // When the path is empty, the name falls back to the native base type.
            return native_type;
        case CLASS:
            if (class_type != nullptr && class_type->identifier != nullptr) {
                return class_type->identifier->name;
            }
            // A class without an identifier prints its fqcn, and a null class prints an empty
            // string.
            return class_type != nullptr ? class_type->fqcn : String();
        case ENUM:
            // Only the part of native_type after its last path separator is printed.
            return String(native_type).get_file();
        case VARIANT:
            return "Variant";
        case RESOLVING:
        case UNRESOLVED:
            return "<unresolved type>";
    }
    // This is reached only when kind holds a value outside its enumerators.
    ERR_FAIL_V_MSG("<unresolved type>", "Kind set outside the enum range.");
}

namespace {

// The name of an element type inside a typed container's hint text.
String zyscript_element_hint_name(const ZYScriptParser::DataType &p_type) {
    typedef ZYScriptParser::DataType DataType;
    switch (p_type.kind) {
        case DataType::BUILTIN:
            return Variant::get_type_name(p_type.builtin_type);
        case DataType::NATIVE:
            return p_type.native_type;
        case DataType::SCRIPT:
            // A script's global name is preferred; scripts without one fall back to their native
            // base type.
            if (p_type.script_type.is_valid() && !String(p_type.script_type->get_global_name()).is_empty()) {
                return p_type.script_type->get_global_name();
            }
            return p_type.native_type;
        case DataType::CLASS:
            if (p_type.class_type != nullptr && !String(p_type.class_type->get_global_name()).is_empty()) {
                return p_type.class_type->get_global_name();
            }
            return p_type.native_type;
        case DataType::ENUM:
            return zyscript_enum_class_name(p_type.native_type);
        case DataType::VARIANT:
            return "Variant";
        case DataType::RESOLVING:
        case DataType::UNRESOLVED:
            break;
    }
    // Unresolved kinds give an empty name, but zyscript_fill_container_hint skips them before
    // calling this.
    return String();
}

bool zyscript_is_unresolved(const ZYScriptParser::DataType &p_type) {
    return p_type.kind == ZYScriptParser::DataType::RESOLVING || p_type.kind == ZYScriptParser::DataType::UNRESOLVED;
}

void zyscript_fill_container_hint(const ZYScriptParser::DataType &p_type, PropertyInfo &r_info) {
    typedef ZYScriptParser::DataType DataType;
    // Untyped containers leave the PropertyInfo unchanged.
    if (!p_type.has_container_element_types()) {
        return;
    }
    if (p_type.builtin_type == Variant::ARRAY) {
        const DataType element = p_type.container_element_types[0];
        // Array[Variant] and unresolved elements get no hint, so such an array is reported as
        // untyped.
        if (element.kind == DataType::VARIANT || zyscript_is_unresolved(element)) {
            return;
        }
        r_info.hint = PROPERTY_HINT_ARRAY_TYPE;
        r_info.hint_string = zyscript_element_hint_name(element);
    } else if (p_type.builtin_type == Variant::DICTIONARY) {
        const DataType key = p_type.container_element_types[0];
        const DataType value = p_type.container_element_types.size() > 1 ? p_type.container_element_types[1]
                                                                         : DataType::get_default_element_type();
        // A Dictionary hint is skipped only when a side is unresolved or both sides are Variant,
        // so Dictionary[String, Variant] still gets the hint "String;Variant".
        if (zyscript_is_unresolved(key) || zyscript_is_unresolved(value) ||
            (key.kind == DataType::VARIANT && value.kind == DataType::VARIANT)) {
            return;
        }
        r_info.hint = PROPERTY_HINT_DICTIONARY_TYPE;
        r_info.hint_string = zyscript_element_hint_name(key) + ";" + zyscript_element_hint_name(value);
    }
}

} // namespace

PropertyInfo ZYScriptParser::DataType::to_property_info(const String &p_name) const {
    PropertyInfo result;
    result.name = p_name;
    result.usage = PROPERTY_USAGE_NONE;

    // A type that is not hard is reported as type NIL with usage NIL_IS_VARIANT.
    if (!is_hard_type()) {
        result.usage = PROPERTY_USAGE_NIL_IS_VARIANT;
        return result;
    }

    switch (kind) {
        case BUILTIN:
            result.type = builtin_type;
            zyscript_fill_container_hint(*this, result);
            break;
        case NATIVE:
            result.type = Variant::OBJECT;
            result.class_name = is_meta_type ? StringName(ZYSCRIPT_NATIVE_CLASS_NAME) : native_type;
            break;
        case SCRIPT:
            result.type = Variant::OBJECT;
            if (is_meta_type) {
                // A meta script type uses the script's class name, or "Script" when no script is
                // attached.
                result.class_name = script_type.is_valid() ? script_type->get_class_name() : StringName("Script");
            } else if (script_type.is_valid() && !String(script_type->get_global_name()).is_empty()) {
                result.class_name = script_type->get_global_name();
            } else {
                result.class_name = native_type;
            }
            break;
        case CLASS:
            result.type = Variant::OBJECT;
            if (is_meta_type) {
                result.class_name = ZYSCRIPT_CLASS_NAME;
            } else if (class_type != nullptr && !String(class_type->get_global_name()).is_empty()) {
                result.class_name = class_type->get_global_name();
            } else {
                result.class_name = native_type;
            }
            break;
        case ENUM:
            // An enum meta type is exposed as a Dictionary. An enum value is an INT with the
            // dotted enum name as class_name and CLASS_IS_ENUM replacing the default usage.
            if (is_meta_type) {
                result.type = Variant::DICTIONARY;
            } else {
                result.type = Variant::INT;
                result.class_name = zyscript_enum_class_name(native_type);
                result.usage = PROPERTY_USAGE_CLASS_IS_ENUM;
            }
            break;
        case VARIANT:
        case RESOLVING:
        case UNRESOLVED:
            result.usage = PROPERTY_USAGE_NIL_IS_VARIANT;
            break;
    }
    return result;
}

bool ZYScriptParser::DataType::can_reference(const DataType &p_other) const {
    // A meta-type value can never be referenced through this type.
    if (p_other.is_meta_type) {
        return false;
    }
    // Builtin types must match exactly, and matching non-object builtins are always compatible.
    if (builtin_type != p_other.builtin_type) {
        return false;
    }
    if (builtin_type != Variant::OBJECT) {
        return true;
    }
    // An empty native type on this side accepts any object, but an empty one on the other side is
    // rejected.
    if (native_type == StringName()) {
        return true;
    }
    if (p_other.native_type == StringName()) {
        return false;
    }
    // The other native type must equal this one or inherit from it in ClassDB.
    if (native_type != p_other.native_type && !ClassDB::is_parent_class(p_other.native_type, native_type)) {
        return false;
    }

    // Class types of parsed scripts reach their scripts through the script cache, which comes
    // with the analyzer; until then only script types that carry their script are compared.
    const Ref<Script> script = script_type;
    const Ref<Script> other_script = p_other.script_type;
    // Without a script on this side the native check decides. Otherwise the other side needs a
    // script that is the same one or inherits from it.
    if (script.is_null()) {
        return true;
    }
    if (other_script.is_null()) {
        return false;
    }
    if (script == other_script) {
        return true;
    }
    return other_script->inherits_script(script);
}

bool ZYScriptParser::DataType::is_typed_container_type() const {
    // This is true only for packed array builtins, because every other builtin maps to NIL.
    return kind == BUILTIN && get_typed_container_type().builtin_type != Variant::NIL;
}

// Maps a packed array to its element builtin; for example PACKED_INT32_ARRAY gives INT and
// PACKED_FLOAT32_ARRAY gives FLOAT. The result is marked UNDETECTED.
ZYScriptParser::DataType ZYScriptParser::DataType::get_typed_container_type() const {
    DataType result;
    result.kind = BUILTIN;
    result.type_source = UNDETECTED;
    switch (builtin_type) {
        case Variant::PACKED_BYTE_ARRAY:
        case Variant::PACKED_INT32_ARRAY:
        case Variant::PACKED_INT64_ARRAY:
            result.builtin_type = Variant::INT;
            break;
        case Variant::PACKED_FLOAT32_ARRAY:
        case Variant::PACKED_FLOAT64_ARRAY:
            result.builtin_type = Variant::FLOAT;
            break;
        case Variant::PACKED_STRING_ARRAY:
            result.builtin_type = Variant::STRING;
            break;
        case Variant::PACKED_VECTOR2_ARRAY:
            result.builtin_type = Variant::VECTOR2;
            break;
        case Variant::PACKED_VECTOR3_ARRAY:
            result.builtin_type = Variant::VECTOR3;
            break;
        case Variant::PACKED_COLOR_ARRAY:
            result.builtin_type = Variant::COLOR;
            break;
        case Variant::PACKED_VECTOR4_ARRAY:
            result.builtin_type = Variant::VECTOR4;
            break;
        default:
            result.builtin_type = Variant::NIL;
            break;
    }
    return result;
}

ZYScriptParser::DataType ZYScriptParser::SuiteNode::Local::get_datatype() const {
    // Each declared local takes its type from its declaring node, and UNDEFINED yields a default
    // DataType.
    switch (type) {
        case CONSTANT:
        case VARIABLE:
        case PARAMETER:
        case FOR_VARIABLE:
        case PATTERN_BIND:
            return node->get_datatype();
        case UNDEFINED:
            break;
    }
    return DataType();
}
