// Export annotations: they turn a member variable into a published property,
// and the grouping ones open categories, groups and subgroups among them.

#include "modules/zyscript/zyscript_parser.h"

#include "core/error/error_macros.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/variant/vformat.h"

namespace {

// Turns the export family of annotations into editor property descriptions. Each handler
// registered in register_export_annotations fills in a PropertyInfo. For @export-style annotations
// on variables, the entry point is the export_annotations template. It checks the target, marks
// the variable exported and seeds export_info from its template arguments.
// build_export_hint_string then validates and joins the annotation arguments, and
// apply_export_type checks the variable's type against the annotation. That type is found by
// zyexport_subject_of, which unwraps typed arrays and dictionaries, and the element description is
// finally wrapped back into a container hint. Grouping annotations store their PropertyInfo on the
// annotation node itself. Failures push a parser error and return false.
typedef ZYScriptParser::DataType ZYExportType;

// Types still being resolved are treated like Variant, so the type checks below accept a variable
// whose type is not known yet instead of rejecting it.
bool zyexport_counts_as_variant(const ZYExportType &p_type) {
    return p_type.kind == ZYExportType::VARIANT || p_type.kind == ZYExportType::RESOLVING ||
           p_type.kind == ZYExportType::UNRESOLVED;
}

// A native or script object type never matches here even when its builtin_type is OBJECT, because
// the kind must be BUILTIN.
bool zyexport_is_builtin(const ZYExportType &p_type, Variant::Type p_builtin) {
    return p_type.kind == ZYExportType::BUILTIN && p_type.builtin_type == p_builtin;
}

// "type[/hint]:hint_string", how a container describes what it holds.
String zyexport_element_description(const PropertyInfo &p_info) {
    // For type t, hint h and hint_string "Foo" this yields "t/h:Foo"; with no hint and an empty
    // hint_string it yields just "t:".
    String description = itos(p_info.type);
    if (p_info.hint != PROPERTY_HINT_NONE) {
        description += "/" + itos(p_info.hint);
    }
    return description + ":" + p_info.hint_string;
}

// Each entry becomes the capitalized, XML-escaped name, a colon and the value, joined by commas
// with none leading or trailing; an enum without values gives an empty string.
String zyexport_enum_hint_string(const ZYExportType &p_type) {
    String hint_string;
    bool first = true;
    for (const KeyValue<StringName, int64_t> &value : p_type.enum_values) {
        if (!first) {
            hint_string += ",";
        }
        first = false;
        hint_string += String(value.key).capitalize().xml_escape() + ":" + String::num_int64(value.value).xml_escape();
    }
    return hint_string;
}

// Rows list fewer than three names where fewer exist; aggregate initialization leaves the unused
// slots nullptr, which the error builder skips.
struct ZYExportPackedArrayRow {
    Variant::Type element;
    const char *packed_arrays[3];
};

// The packed arrays that hold each element type, as the type errors list them.
const ZYExportPackedArrayRow ZYEXPORT_PACKED_ARRAYS[] = {
    {Variant::INT, {"PackedByteArray", "PackedInt32Array", "PackedInt64Array"}},
    {Variant::FLOAT, {"PackedFloat32Array", "PackedFloat64Array"}},
    {Variant::STRING, {"PackedStringArray"}},
    {Variant::VECTOR2, {"PackedVector2Array"}},
    {Variant::VECTOR3, {"PackedVector3Array"}},
    {Variant::VECTOR4, {"PackedVector4Array"}},
    {Variant::COLOR, {"PackedColorArray"}},
};

// For every expected type it lists the plain name, "Array[name]" and each matching packed array,
// then joins them quoted. For example, expecting STRING gives "String", "Array[String]", or
// "PackedStringArray".
String _make_annotation_type_error(const StringName &p_annotation, const Vector<Variant::Type> &p_expected,
                                   const ZYExportType &p_provided) {
    Vector<String> names;
    for (const Variant::Type type : p_expected) {
        const String name = Variant::get_type_name(type);
        names.push_back(name);
        names.push_back("Array[" + name + "]");
        for (const ZYExportPackedArrayRow &row : ZYEXPORT_PACKED_ARRAYS) {
            if (row.element == type) {
                for (const char *packed : row.packed_arrays) {
                    if (packed != nullptr) {
                        names.push_back(packed);
                    }
                }
            }
        }
    }

    String list;
    for (int32_t i = 0; i < names.size(); i++) {
        if (i > 0) {
            // Exactly two names are joined with " or " alone; longer lists use commas and put ",
            // or " before the last name.
            list += names.size() == 2 ? " or " : (i == names.size() - 1 ? ", or " : ", ");
        }
        list += names[i].quote();
    }
    return vformat(R"("%s" annotation requires a variable of type %s, but type "%s" was given instead.)", p_annotation,
                   list, p_provided.to_string());
}

// A loaded script_type is preferred; otherwise the script is loaded from its path, reusing the
// cache. An empty path yields a null reference.
Ref<Script> zyexport_script_of(const ZYExportType &p_type) {
    if (p_type.script_type.is_valid()) {
        return p_type.script_type;
    }
    if (p_type.script_path.is_empty()) {
        return Ref<Script>();
    }
    return ResourceLoadHooks::load(p_type.script_path, "Script", ResourceLoadHooks::CACHE_MODE_REUSE);
}

// The most specific class a script can name for a native, script or script-class type.
StringName _find_narrowest_native_or_global_class(const ZYExportType &p_type) {
    switch (p_type.kind) {
        case ZYExportType::NATIVE:
            // A meta type is the class itself used as a value, so only "Object" describes it.
            return p_type.is_meta_type ? StringName("Object") : p_type.native_type;
        case ZYExportType::SCRIPT: {
            const Ref<Script> script = zyexport_script_of(p_type);
            if (p_type.is_meta_type) {
                // For a script used as a value, the script's own class name is given, or "Script"
                // if it could not be loaded.
                return script.is_valid() ? script->get_class_name() : StringName("Script");
            }
            if (script.is_null()) {
                return p_type.native_type;
            }
            // A global class name is the narrowest name other scripts can refer to, so it wins
            // over any base.
            if (!String(script->get_global_name()).is_empty()) {
                return script->get_global_name();
            }
            // Anonymous scripts walk up their base chain. The walk ends at the first script with a
            // global name, or at a script with no base script, which yields its native instance
            // base type.
            const Ref<Script> base = script->get_base_script();
            if (base.is_null()) {
                return script->get_instance_base_type();
            }
            // A SCRIPT DataType is built for the base script so the same rules apply to it
            // recursively.
            ZYExportType base_type;
            base_type.kind = ZYExportType::SCRIPT;
            base_type.builtin_type = Variant::OBJECT;
            base_type.script_type = base;
            base_type.script_path = base->get_path();
            base_type.native_type = base->get_instance_base_type();
            return _find_narrowest_native_or_global_class(base_type);
        }
        case ZYExportType::CLASS: {
            if (p_type.is_meta_type) {
                return "ZYScript";
            }
            if (p_type.class_type == nullptr) {
                return p_type.native_type;
            }
            const StringName global_name = p_type.class_type->get_global_name();
            if (!String(global_name).is_empty()) {
                return global_name;
            }
            // Inner classes without a global name defer to their declared base type, which may
            // itself be a class, script or native type.
            return _find_narrowest_native_or_global_class(p_type.class_type->base_type);
        }
        default:
            break;
    }
    // Built-in, enum, Variant and unresolved kinds have no class name; reaching here reports an
    // engine error and returns an empty name.
    ERR_FAIL_V(StringName());
}

// What the export type of a variable is once containers have given up their elements.
struct ZYExportSubject {
    ZYExportType type;
    // The variable's built-in type before any unwrapping, such as ARRAY or a packed array type. It
    // is used to restore the outer type after the element has been described.
    Variant::Type container_type = Variant::NIL;
    // Set when the element type of a typed Array, or of a type reported as a typed container,
    // replaced the variable's type.
    bool is_array = false;
    // Set when the subject is a typed Dictionary; its key type is then in type and its value type
    // in the key's element slot 0.
    bool is_dictionary = false;
};

// Steps run in order. First the type is taken from the initializer when the declared type is
// Variant-like. Then an array is unwrapped, and then a dictionary, which may be the element of
// that array.
ZYExportSubject zyexport_subject_of(const ZYScriptParser::VariableNode *p_variable) {
    ZYExportSubject subject;
    const ZYExportType declared = p_variable->get_datatype();
    subject.type = declared;
    // The initializer's type is used only when it is itself resolved; otherwise the Variant-like
    // declared type is kept.
    if (zyexport_counts_as_variant(subject.type) && p_variable->initializer != nullptr) {
        const ZYExportType initial = p_variable->initializer->get_datatype();
        if (initial.kind != ZYExportType::RESOLVING && initial.kind != ZYExportType::UNRESOLVED) {
            subject.type = initial;
            // Recorded as inferred, so later checks see that the type came from the initializer
            // rather than from a declaration.
            subject.type.type_source = ZYExportType::INFERRED;
        }
    }

    // Captured before unwrapping so that apply_export_type can turn the element description back
    // into the container's type.
    subject.container_type = subject.type.builtin_type;
    if (subject.type.builtin_type == Variant::ARRAY && subject.type.has_container_element_types()) {
        subject.type = subject.type.get_container_element_type(0);
        subject.is_array = true;
    } else if (subject.type.is_typed_container_type()) {
        // The element inherits how the variable itself was typed, so apply_plain_export's
        // UNDETECTED test judges the declaration, not the element.
        const ZYExportType::TypeSource source = declared.type_source;
        subject.type = subject.type.get_typed_container_type();
        subject.type.type_source = source;
        subject.is_array = true;
    }

    if (subject.type.builtin_type == Variant::DICTIONARY && subject.type.has_container_element_types()) {
        // An untyped value slot falls back to the default element type.
        const ZYExportType value = subject.type.container_element_types.size() > 1
                                       ? subject.type.container_element_types[1]
                                       : ZYExportType::get_default_element_type();
        subject.type = subject.type.get_container_element_type(0);
        // A key type may carry no element types of its own, so slot 0 is created before being
        // written.
        if (subject.type.container_element_types.is_empty()) {
            subject.type.container_element_types.push_back(ZYExportType::get_default_element_type());
        }
        // The value type is stashed in the key's slot 0; apply_plain_export reads it back with
        // get_container_element_type(0).
        subject.type.container_element_types.write[0] = value;
        subject.is_dictionary = true;
    }
    return subject;
}

// Example: @export_range seeds FLOAT, and an int variable still passes because INT and FLOAT are
// accepted for each other.
bool zyexport_passes_default_type_test(const ZYExportType &p_type, Variant::Type p_instance_type) {
    return zyexport_counts_as_variant(p_type) || zyexport_is_builtin(p_type, p_instance_type) ||
           (p_instance_type == Variant::FLOAT && p_type.builtin_type == Variant::INT) ||
           (p_instance_type == Variant::INT && p_type.builtin_type == Variant::FLOAT);
}

const char *const ZYEXPORT_UNSUPPORTED_TYPE = "Export type can only be built-in, a resource, a node, or an enum.";

} // namespace

// Errors are pointed at the written argument when one exists. Indexes past the written arguments
// point at the annotation itself.
ZYScriptParser::Node *ZYScriptParser::export_argument_origin(AnnotationNode *p_annotation, int32_t p_index) {
    if (p_index < p_annotation->arguments.size()) {
        return p_annotation->arguments[p_index];
    }
    return p_annotation;
}

// exported is set by every handler before its own checks, so any second export annotation on the
// same variable is refused here.
bool ZYScriptParser::check_exportable(AnnotationNode *p_annotation, VariableNode *p_variable) {
    if (p_variable->is_static) {
        push_error(vformat(R"(Annotation "%s" cannot be applied to a static variable.)", p_annotation->name),
                   p_annotation);
        return false;
    }
    if (p_variable->exported) {
        push_error(vformat(R"(Annotation "%s" cannot be used with another "@export" annotation.)", p_annotation->name),
                   p_annotation);
        return false;
    }
    return true;
}

// An argument is "Name" or "Name:value". For example, "Fire:4" passes, "Fire:" reports a missing
// value, ":4" reports a missing name, and "Fire:0" fails the range check.
bool ZYScriptParser::check_export_flag(const String &p_argument, int32_t p_index, Node *p_origin) {
    const int32_t colon = p_argument.find_char(':');
    const String name = colon < 0 ? p_argument : p_argument.substr(0, colon);
    const char *problem = nullptr;
    if (name.is_empty()) {
        problem = "Expected flag name.";
    } else if (colon >= 0) {
        const String value = p_argument.substr(colon + 1);
        if (value.is_empty()) {
            problem = "Expected flag value.";
        } else if (!value.is_valid_int()) {
            problem = "The flag value must be a valid integer.";
        } else {
            const int64_t number = value.to_int();
            // The explicit value must fit 1 to UINT32_MAX, which is 2 ** 32 - 1 as the message
            // states.
            if (number < 1 || number > int64_t(UINT32_MAX)) {
                push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": The flag value must be at )"
                                   R"(least 1 and at most 2 ** %d - 1.)",
                                   p_index + 1, 32),
                           p_origin);
                return false;
            }
        }
    } else if (p_index >= 32) {
        push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Starting from argument %d, the flag )"
                           R"(value must be specified explicitly.)",
                           p_index + 1, 33),
                   p_origin);
        return false;
    }
    if (problem != nullptr) {
        push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": %s)", p_index + 1, problem), p_origin);
        return false;
    }
    return true;
}

bool ZYScriptParser::check_export_node_path(const String &p_argument, int32_t p_index, Node *p_origin) {
    StringName tested = p_argument;
    // A global script class is tested through its native base, but the errors still quote the name
    // as written.
    if (ScriptServer::is_global_class(tested)) {
        tested = ScriptServer::get_global_class_native_base(p_argument);
    }
    if (!ClassDB::class_exists(tested) || !ClassDB::is_class_exposed(tested)) {
        push_error(vformat(R"(Invalid argument %d of annotation "@export_node_path": The class "%s" was not found )"
                           R"(in the global scope.)",
                           p_index + 1, p_argument),
                   p_origin);
        return false;
    }
    if (!ClassDB::is_parent_class(tested, "Node")) {
        push_error(vformat(R"(Invalid argument %d of annotation "@export_node_path": The class "%s" does not )"
                           R"(inherit "Node".)",
                           p_index + 1, p_argument),
                   p_origin);
        return false;
    }
    return true;
}

// Example: @export_enum("A", "B") yields "A,B". Arguments may not be empty or contain commas,
// because the hint string is itself a comma-separated list and a comma would split one argument
// into two. Placeholder text is exempt from both checks.
bool ZYScriptParser::build_export_hint_string(AnnotationNode *p_annotation, PropertyInfo &r_info) {
    // Static so the names are built only once rather than on each call.
    static const StringName placeholder_name("@export_placeholder");
    static const StringName flags_name("@export_flags");
    static const StringName node_path_name("@export_node_path");

    String hint_string;
    for (int32_t i = 0; i < p_annotation->resolved_arguments.size(); i++) {
        const String argument = p_annotation->resolved_arguments[i];
        Node *origin = export_argument_origin(p_annotation, i);
        if (p_annotation->name != placeholder_name) {
            if (argument.is_empty()) {
                push_error(vformat(R"(Argument %d of annotation "%s" is empty.)", i + 1, p_annotation->name), origin);
                return false;
            }
            if (argument.find_char(',') >= 0) {
                push_error(vformat(R"(Argument %d of annotation "%s" contains a comma. Use separate arguments )"
                                   R"(instead.)",
                                   i + 1, p_annotation->name),
                           origin);
                return false;
            }
        }
        // Flags and node paths get checks of their own on top of the shared ones.
        if (p_annotation->name == flags_name) {
            if (!check_export_flag(argument, i, origin)) {
                return false;
            }
        } else if (p_annotation->name == node_path_name && !check_export_node_path(argument, i, origin)) {
            return false;
        }
        if (i > 0) {
            hint_string += ",";
        }
        hint_string += argument;
    }
    // Written only when every argument passed; on failure export_info keeps its previous
    // hint_string.
    r_info.hint_string = hint_string;
    return true;
}

bool ZYScriptParser::check_node_export_owner(AnnotationNode *p_annotation, const PropertyInfo &p_info,
                                             ClassNode *p_class) {
    // Only node-typed exports depend on the owning class; every other hint passes.
    if (p_info.hint != PROPERTY_HINT_NODE_TYPE) {
        return true;
    }
    const StringName base = p_class->base_type.native_type;
    if (base == StringName("Node") || ClassDB::is_parent_class(base, "Node")) {
        return true;
    }
    push_error(vformat(R"(Node export is only supported in Node-derived classes, but the current class inherits "%s".)",
                       p_class->base_type.to_string()),
               p_annotation);
    return false;
}

// Fills type, hint and hint_string from one DataType. Object types must derive from Resource or
// Node and are named by their narrowest class. An enum value becomes an INT with an enum hint, and
// its class name "A::B" becomes "A.B". Variant becomes NIL flagged as Variant, and unresolved
// kinds fail.
bool ZYScriptParser::describe_plain_export(AnnotationNode *p_annotation, const DataType &p_type, PropertyInfo &r_info) {
    switch (p_type.kind) {
        case DataType::BUILTIN:
            r_info.type = p_type.builtin_type;
            r_info.hint = PROPERTY_HINT_NONE;
            r_info.hint_string = String();
            return true;
        case DataType::NATIVE:
        case DataType::SCRIPT:
        case DataType::CLASS: {
            const StringName class_name = _find_narrowest_native_or_global_class(p_type);
            const StringName native = p_type.native_type;
            // Resource is tested before Node. The hint string is the narrowest class name, which
            // may be a global script class rather than the native type.
            if (native == StringName("Resource") || ClassDB::is_parent_class(native, "Resource")) {
                r_info.hint = PROPERTY_HINT_RESOURCE_TYPE;
            } else if (native == StringName("Node") || ClassDB::is_parent_class(native, "Node")) {
                r_info.hint = PROPERTY_HINT_NODE_TYPE;
            } else {
                push_error(ZYEXPORT_UNSUPPORTED_TYPE, p_annotation);
                return false;
            }
            r_info.type = Variant::OBJECT;
            r_info.hint_string = class_name;
            return true;
        }
        case DataType::ENUM:
            if (p_type.is_meta_type) {
                // The enum itself used as a value is a Dictionary; hint and hint_string are left
                // as they were.
                r_info.type = Variant::DICTIONARY;
                return true;
            }
            r_info.type = Variant::INT;
            r_info.hint = PROPERTY_HINT_ENUM;
            r_info.hint_string = zyexport_enum_hint_string(p_type);
            r_info.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
            r_info.class_name = String(p_type.native_type).replace("::", ".");
            return true;
        case DataType::VARIANT:
            r_info.type = Variant::NIL;
            r_info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
            return true;
        case DataType::RESOLVING:
        case DataType::UNRESOLVED:
            break;
    }
    push_error(ZYEXPORT_UNSUPPORTED_TYPE, p_annotation);
    return false;
}

// Plain @export needs a declared type or an initializer, and a type whose source was detected. For
// a dictionary, the key is described first and its description saved, because the value is then
// described into the same info. The two are then combined as "key;value" under a type-string hint.
bool ZYScriptParser::apply_plain_export(AnnotationNode *p_annotation, VariableNode *p_variable, ClassNode *p_class,
                                        const DataType &p_type, bool p_is_dictionary) {
    if (p_variable->datatype_specifier == nullptr && p_variable->initializer == nullptr) {
        push_error(R"(Cannot use simple "@export" annotation with variable without type or initializer, since type )"
                   R"(can't be inferred.)",
                   p_annotation);
        return false;
    }
    if (p_type.type_source == DataType::UNDETECTED) {
        push_error(R"(Cannot use simple "@export" annotation because the type of the initialized value can't be )"
                   R"(inferred.)",
                   p_annotation);
        return false;
    }

    PropertyInfo &info = p_variable->export_info;
    if (!describe_plain_export(p_annotation, p_type, info) || !check_node_export_owner(p_annotation, info, p_class)) {
        return false;
    }
    if (!p_is_dictionary) {
        return true;
    }

    const String key_description = zyexport_element_description(info);
    // This is the value type stashed in the key's slot 0 by zyexport_subject_of.
    DataType value = p_type.get_container_element_type(0);
    // A Variant value is described by its built-in type, Nil.
    if (zyexport_counts_as_variant(value) || value.type_source == DataType::UNDETECTED) {
        // Undetected value types are also described as built-in, so describe_plain_export takes
        // its built-in branch instead of reporting an unsupported type.
        value.kind = DataType::BUILTIN;
    }
    if (!describe_plain_export(p_annotation, value, info) || !check_node_export_owner(p_annotation, info, p_class)) {
        return false;
    }
    const String value_description = zyexport_element_description(info);
    // Usage is reset and class_name cleared, so enum flags set while describing the key or value
    // do not leak onto the dictionary property.
    info.type = Variant::DICTIONARY;
    info.hint = PROPERTY_HINT_TYPE_STRING;
    info.hint_string = key_description + ";" + value_description;
    info.usage = PROPERTY_USAGE_DEFAULT;
    info.class_name = StringName();
    return true;
}

// The checks depend on the annotation name, and a mismatch collects the accepted types into
// expected. Example: @export_file on an int variable expects STRING. It reports "String",
// "Array[String]", or "PackedStringArray", naming the variable's declared type rather than the
// unwrapped element.
bool ZYScriptParser::apply_export_type(AnnotationNode *p_annotation, VariableNode *p_variable, ClassNode *p_class,
                                       Variant::Type p_instance_type) {
    static const StringName range_name("@export_range");
    static const StringName multiline_name("@export_multiline");
    static const StringName plain_name("@export");
    static const StringName enum_name("@export_enum");

    const ZYExportSubject subject = zyexport_subject_of(p_variable);
    const DataType &type = subject.type;
    PropertyInfo &info = p_variable->export_info;

    Vector<Variant::Type> expected;
    if (p_annotation->name == range_name) {
        // An int variable turns the seeded FLOAT into INT; the RANGE hint is kept.
        if (type.builtin_type == Variant::INT) {
            info.type = Variant::INT;
        }
        if (!zyexport_passes_default_type_test(type, p_instance_type)) {
            expected.push_back(p_instance_type);
        }
    } else if (p_annotation->name == multiline_name) {
        // Besides String, a Dictionary is accepted for multiline export and keeps its type.
        if (type.builtin_type == Variant::DICTIONARY) {
            info.type = Variant::DICTIONARY;
        } else if (type.builtin_type != Variant::STRING) {
            expected.push_back(Variant::STRING);
            expected.push_back(Variant::DICTIONARY);
        }
    } else if (p_annotation->name == plain_name) {
        if (!apply_plain_export(p_annotation, p_variable, p_class, type, subject.is_dictionary)) {
            return false;
        }
    } else if (p_annotation->name == enum_name) {
        // A String variable gives a string enum; any other type, Variant-like included, gives an
        // int enum.
        const Variant::Type enum_type = zyexport_is_builtin(type, Variant::STRING) ? Variant::STRING : Variant::INT;
        info.type = enum_type;
        if (!zyexport_counts_as_variant(type) && !zyexport_is_builtin(type, enum_type)) {
            expected.push_back(Variant::INT);
            expected.push_back(Variant::STRING);
        }
    } else if (!zyexport_passes_default_type_test(type, p_instance_type)) {
        expected.push_back(p_instance_type);
    }

    if (!expected.is_empty()) {
        push_error(_make_annotation_type_error(p_annotation->name, expected, p_variable->get_datatype()), p_annotation);
        return false;
    }

    // Example: @export_file("*.txt") on Array[String] first describes one String element with a
    // FILE hint. It then becomes the container type with hint string "type/hint:*.txt" under a
    // type-string hint.
    if (subject.is_array) {
        const String element = zyexport_element_description(info);
        info.type = subject.container_type;
        info.hint = PROPERTY_HINT_TYPE_STRING;
        info.hint_string = element;
        // Usage and class_name are reset, so element-only flags such as the enum marker do not
        // apply to the container.
        info.usage = PROPERTY_USAGE_DEFAULT;
        info.class_name = StringName();
    }
    return true;
}

// t_hint and t_type are only starting values. build_export_hint_string must run before
// apply_export_type, because the array wrapping there describes the hint string already built.
template <PropertyHint t_hint, Variant::Type t_type>
bool ZYScriptParser::export_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
    // These engine macros report the failure and return false without a parser error.
    ERR_FAIL_NULL_V(p_target, false);
    ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false,
                        vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
    ERR_FAIL_NULL_V(p_class, false);

    VariableNode *variable = static_cast<VariableNode *>(p_target);
    if (!check_exportable(p_annotation, variable)) {
        return false;
    }
    // Marked before the arguments are read, so a failed export still refuses a second one.
    variable->exported = true;
    // The seeded type may be replaced later; plain @export, for instance, registers NIL and takes
    // its type from the variable.
    variable->export_info.type = t_type;
    variable->export_info.hint = t_hint;
    if (!build_export_hint_string(p_annotation, variable->export_info)) {
        return false;
    }
    return apply_export_type(p_annotation, variable, p_class, t_type);
}

// The whole PropertyInfo comes from the variable's declared type, named after its identifier or
// empty when it has none. The storage usage flag is added to it.
bool ZYScriptParser::export_storage_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
    ERR_FAIL_NULL_V(p_target, false);
    ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false,
                        vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
    VariableNode *variable = static_cast<VariableNode *>(p_target);
    if (!check_exportable(p_annotation, variable)) {
        return false;
    }
    variable->exported = true;
    const String name = variable->identifier != nullptr ? String(variable->identifier->name) : String();
    variable->export_info = variable->get_datatype().to_property_info(name);
    variable->export_info.usage |= PROPERTY_USAGE_STORAGE;
    return true;
}

// Neither hint nor hint_string is validated, and no type is checked. The type comes from the
// declared built-in type. The hint goes through int64 to uint32, and a third argument replaces the
// usage rather than adding to it.
bool ZYScriptParser::export_custom_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
    ERR_FAIL_NULL_V(p_target, false);
    ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false,
                        vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
    // Below two resolved arguments the annotation is rejected with an engine error, not a parser
    // error.
    ERR_FAIL_COND_V_MSG(p_annotation->resolved_arguments.size() < 2, false,
                        R"(Annotation "@export_custom" requires 2 arguments.)");
    VariableNode *variable = static_cast<VariableNode *>(p_target);
    if (!check_exportable(p_annotation, variable)) {
        return false;
    }
    variable->exported = true;
    PropertyInfo &info = variable->export_info;
    info.type = variable->get_datatype().builtin_type;
    info.hint = PropertyHint(uint32_t(int64_t(p_annotation->resolved_arguments[0])));
    info.hint_string = p_annotation->resolved_arguments[1];
    if (p_annotation->resolved_arguments.size() >= 3) {
        info.usage = uint32_t(int64_t(p_annotation->resolved_arguments[2]));
    }
    return true;
}

// The annotation is accepted without setting exported, so the variable can still take a real
// export annotation afterwards.
bool ZYScriptParser::export_tool_button_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
    // Tool buttons only matter to an editor, which this run-time does not have.
    return true;
}

// Group annotations stand alone and describe themselves, so the PropertyInfo goes on the
// annotation node. A category ignores any prefix, while a group or subgroup with a second argument
// stores it as hint_string.
template <PropertyUsageFlags t_usage>
bool ZYScriptParser::export_group_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
    // A missing name is an engine error; p_target and p_class are not used here.
    ERR_FAIL_COND_V(p_annotation->resolved_arguments.is_empty(), false);
    p_annotation->export_info.name = p_annotation->resolved_arguments[0];
    p_annotation->export_info.usage = t_usage;
    if (t_usage != PROPERTY_USAGE_CATEGORY && p_annotation->resolved_arguments.size() == 2) {
        p_annotation->export_info.hint_string = p_annotation->resolved_arguments[1];
    }
    return true;
}

// --- Registration ------------------------------------------------------------------

namespace {

// Shorthand for a String-typed annotation parameter with the given name.
PropertyInfo zyexport_string_argument(const char *p_name) {
    return PropertyInfo(Variant::STRING, p_name);
}

} // namespace

// Each annotation is registered with its signature, a target kind, a handler and default values
// for its trailing parameters. empty_string makes the last parameter default to an empty string.
void ZYScriptParser::register_export_annotations() {
    const uint32_t variable = AnnotationInfo::VARIABLE;
    const uint32_t standalone = AnnotationInfo::STANDALONE;
    const Vector<Variant> empty_string = Vector<Variant>{String()};

    register_annotation(MethodInfo("@export"), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_NONE, Variant::NIL>);
    // Registered with NIL and no defaults; apply_export_type later picks INT or STRING from the
    // variable.
    register_annotation(MethodInfo("@export_enum", zyexport_string_argument("names")), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_ENUM, Variant::NIL>, Vector<Variant>(), true);
    register_annotation(MethodInfo("@export_file", zyexport_string_argument("filter")), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_FILE, Variant::STRING>, empty_string, true);
    register_annotation(MethodInfo("@export_file_path", zyexport_string_argument("filter")), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_FILE_PATH, Variant::STRING>, empty_string,
                        true);
    register_annotation(MethodInfo("@export_dir"), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_DIR, Variant::STRING>);
    register_annotation(MethodInfo("@export_global_file", zyexport_string_argument("filter")), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_GLOBAL_FILE, Variant::STRING>, empty_string,
                        true);
    register_annotation(MethodInfo("@export_global_dir"), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_GLOBAL_DIR, Variant::STRING>);
    register_annotation(MethodInfo("@export_multiline", zyexport_string_argument("hint")), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_MULTILINE_TEXT, Variant::STRING>,
                        empty_string, true);
    register_annotation(MethodInfo("@export_placeholder", zyexport_string_argument("placeholder")), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_PLACEHOLDER_TEXT, Variant::STRING>);
    // The two defaults cover the last two parameters, step 1.0 and empty extra hints, so min and
    // max must be given.
    register_annotation(MethodInfo("@export_range", PropertyInfo(Variant::FLOAT, "min"),
                                   PropertyInfo(Variant::FLOAT, "max"), PropertyInfo(Variant::FLOAT, "step"),
                                   zyexport_string_argument("extra_hints")),
                        variable, &ZYScriptParser::export_annotations<PROPERTY_HINT_RANGE, Variant::FLOAT>,
                        Vector<Variant>{1.0, String()}, true);
    register_annotation(MethodInfo("@export_exp_easing", zyexport_string_argument("hints")), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_EXP_EASING, Variant::FLOAT>, empty_string,
                        true);
    register_annotation(MethodInfo("@export_color_no_alpha"), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_COLOR_NO_ALPHA, Variant::COLOR>);
    register_annotation(MethodInfo("@export_node_path", zyexport_string_argument("type")), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_NODE_PATH_VALID_TYPES, Variant::NODE_PATH>,
                        empty_string, true);
    // No defaults, so every flag name is an explicit argument checked by check_export_flag.
    register_annotation(MethodInfo("@export_flags", zyexport_string_argument("names")), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_FLAGS, Variant::INT>, Vector<Variant>(),
                        true);
    register_annotation(MethodInfo("@export_flags_2d_render"), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_RENDER, Variant::INT>);
    register_annotation(MethodInfo("@export_flags_2d_physics"), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_PHYSICS, Variant::INT>);
    register_annotation(MethodInfo("@export_flags_2d_navigation"), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_NAVIGATION, Variant::INT>);
    register_annotation(MethodInfo("@export_flags_3d_render"), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_RENDER, Variant::INT>);
    register_annotation(MethodInfo("@export_flags_3d_physics"), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_PHYSICS, Variant::INT>);
    register_annotation(MethodInfo("@export_flags_3d_navigation"), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_NAVIGATION, Variant::INT>);
    register_annotation(MethodInfo("@export_flags_avoidance"), variable,
                        &ZYScriptParser::export_annotations<PROPERTY_HINT_LAYERS_AVOIDANCE, Variant::INT>);
    // Takes no parameters; its handler derives everything from the variable's type.
    register_annotation(MethodInfo("@export_storage"), variable, &ZYScriptParser::export_storage_annotation);
    // Only usage has a default, PROPERTY_USAGE_DEFAULT, so hint and hint_string must always be
    // written.
    register_annotation(MethodInfo("@export_custom",
                                   PropertyInfo(Variant::INT, "hint", PROPERTY_HINT_NONE, "",
                                                PROPERTY_USAGE_CLASS_IS_ENUM, "PropertyHint"),
                                   zyexport_string_argument("hint_string"),
                                   PropertyInfo(Variant::INT, "usage", PROPERTY_HINT_NONE, "",
                                                PROPERTY_USAGE_CLASS_IS_BITFIELD, "PropertyUsageFlags")),
                        variable, &ZYScriptParser::export_custom_annotation,
                        Vector<Variant>{int64_t(PROPERTY_USAGE_DEFAULT)});
    register_annotation(
        MethodInfo("@export_tool_button", zyexport_string_argument("text"), zyexport_string_argument("icon")), variable,
        &ZYScriptParser::export_tool_button_annotation, empty_string);
    // A category registers no prefix parameter, matching the handler that ignores one for
    // categories.
    register_annotation(MethodInfo("@export_category", zyexport_string_argument("name")), standalone,
                        &ZYScriptParser::export_group_annotations<PROPERTY_USAGE_CATEGORY>);
    // The prefix defaults to an empty string, so a group normally resolves two arguments and
    // stores an empty hint_string.
    register_annotation(
        MethodInfo("@export_group", zyexport_string_argument("name"), zyexport_string_argument("prefix")), standalone,
        &ZYScriptParser::export_group_annotations<PROPERTY_USAGE_GROUP>, empty_string);
    register_annotation(
        MethodInfo("@export_subgroup", zyexport_string_argument("name"), zyexport_string_argument("prefix")),
        standalone, &ZYScriptParser::export_group_annotations<PROPERTY_USAGE_SUBGROUP>, empty_string);
}
