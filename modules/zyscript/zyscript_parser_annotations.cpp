/*
 * Keeps a registry of annotations keyed by name, where each entry holds its allowed target kinds
 * as a bitmask, a handler member function, default arguments and an optional vararg flag.
 * register_annotations fills the registry, and get_annotation_list returns the stored signatures.
 * Each handler receives the annotation node, the node it is attached to and a class node. It sets
 * flags on a class, function or variable node, or on parser state, and returns false to reject the
 * annotation. Handlers check the target's node type themselves: a wrong node kind fails through an
 * engine error macro, while misuse on a correct kind is reported with push_error at the
 * annotation.
 */
#include "modules/zyscript/zyscript_parser.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/variant/vformat.h"

// --- The registry ----------------------------------------------------------------

bool ZYScriptParser::register_annotation(const MethodInfo &p_info, uint32_t p_target_kinds, AnnotationAction p_apply,
                                         const Vector<Variant> &p_default_arguments, bool p_is_vararg) {
    const StringName name = p_info.name;
    // A second registration under the same name is refused and returns false, so the first record
    // stays in force.
    ERR_FAIL_COND_V_MSG(valid_annotations.has(name), false, vformat(R"(Annotation "%s" already registered.)", name));

    AnnotationInfo record;
    record.target_kind = p_target_kinds;
    record.apply = p_apply;
    record.info = p_info;
    // The defaults are stored in the copied MethodInfo, so get_annotation_list reports them
    // together with the parameters.
    record.info.default_arguments = p_default_arguments;
    if (p_is_vararg) {
        record.info.flags |= METHOD_FLAG_VARARG;
    }
    valid_annotations.insert(name, record);
    return true;
}

void ZYScriptParser::get_annotation_list(List<MethodInfo> *r_annotations) const {
    // Entries are appended to whatever r_annotations already holds, in the iteration order of
    // valid_annotations.
    for (const KeyValue<StringName, AnnotationInfo> &entry : valid_annotations) {
        r_annotations->push_back(entry.value.info);
    }
}

void ZYScriptParser::register_annotations() {
    const uint32_t script = AnnotationInfo::SCRIPT;
    register_annotation(MethodInfo("@tool"), script, &ZYScriptParser::tool_annotation);
    register_annotation(MethodInfo("@icon", PropertyInfo(Variant::STRING, "icon_path")), script,
                        &ZYScriptParser::icon_annotation);
    register_annotation(MethodInfo("@static_unload"), script, &ZYScriptParser::static_unload_annotation);
    // The targets are OR-ed into one mask, so @abstract is accepted on scripts, classes and
    // functions.
    register_annotation(MethodInfo("@abstract"), script | AnnotationInfo::CLASS | AnnotationInfo::FUNCTION,
                        &ZYScriptParser::abstract_annotation);
    register_annotation(MethodInfo("@onready"), AnnotationInfo::VARIABLE, &ZYScriptParser::onready_annotation);
    register_export_annotations();
    // Declared with a single "warning" parameter but registered as vararg, so the registered
    // signature carries METHOD_FLAG_VARARG, and the annotation is allowed on class-level and
    // statement targets.
    register_annotation(MethodInfo("@warning_ignore", PropertyInfo(Variant::STRING, "warning")),
                        AnnotationInfo::CLASS_LEVEL | AnnotationInfo::STATEMENT,
                        &ZYScriptParser::warning_ignore_annotation, Vector<Variant>(), true);
    // @warning_ignore_start and @warning_ignore_restore share one handler and differ only in name.
    register_annotation(MethodInfo("@warning_ignore_start", PropertyInfo(Variant::STRING, "warning")),
                        AnnotationInfo::STANDALONE, &ZYScriptParser::warning_ignore_region_annotations,
                        Vector<Variant>(), true);
    register_annotation(MethodInfo("@warning_ignore_restore", PropertyInfo(Variant::STRING, "warning")),
                        AnnotationInfo::STANDALONE, &ZYScriptParser::warning_ignore_region_annotations,
                        Vector<Variant>(), true);
    // The defaults line up with the parameters by position, so a bare "@rpc" registers the
    // defaults "authority", "call_remote", "reliable" and 0.
    register_annotation(MethodInfo("@rpc", PropertyInfo(Variant::STRING, "mode"), PropertyInfo(Variant::STRING, "sync"),
                                   PropertyInfo(Variant::STRING, "transfer_mode"),
                                   PropertyInfo(Variant::INT, "transfer_channel")),
                        AnnotationInfo::FUNCTION, &ZYScriptParser::rpc_annotation,
                        Vector<Variant>{"authority", "call_remote", "reliable", 0});
}

// --- Script, class and member annotations -------------------------------------------

bool ZYScriptParser::tool_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
    // Only parser-wide state is set and the target is ignored, so a repeated @tool has no further
    // effect.
    _is_tool = true;
    return true;
}

bool ZYScriptParser::icon_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
    ERR_FAIL_COND_V_MSG(p_target == nullptr || p_target->type != Node::CLASS, false,
                        R"("@icon" annotation can only be applied to classes.)");
    // The path comes from the first resolved argument, so the handler fails when no arguments were
    // resolved.
    ERR_FAIL_COND_V(p_annotation->resolved_arguments.is_empty(), false);

    ClassNode *class_node = static_cast<ClassNode *>(p_target);
    const String path = p_annotation->resolved_arguments[0];
    class_node->icon_path = path;
    if (path.is_empty() || path.is_absolute_path()) {
        class_node->simplified_icon_path = path.simplify_path();
    } else {
        // A relative icon sits beside the script.
        class_node->simplified_icon_path = script_path.get_base_dir().path_join(path).simplify_path();
    }
    return true;
}

bool ZYScriptParser::static_unload_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
    ERR_FAIL_COND_V_MSG(p_target == nullptr || p_target->type != Node::CLASS, false,
                        vformat(R"("%s" annotation can only be applied to classes.)", p_annotation->name));
    ClassNode *class_node = static_cast<ClassNode *>(p_target);
    // A second use on the same class is reported at the annotation, and the flag stays set from
    // the first use.
    if (class_node->annotated_static_unload) {
        push_error(vformat(R"("%s" annotation can only be used once per script.)", p_annotation->name), p_annotation);
        return false;
    }
    class_node->annotated_static_unload = true;
    return true;
}

bool ZYScriptParser::abstract_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
    // For functions, static ones and repeats are rejected before is_abstract is set.
    if (p_target != nullptr && p_target->type == Node::FUNCTION) {
        FunctionNode *function = static_cast<FunctionNode *>(p_target);
        if (function->is_static) {
            push_error(R"("@abstract" annotation cannot be applied to static functions.)", p_annotation);
            return false;
        }
        if (function->is_abstract) {
            push_error(R"("@abstract" annotation can only be used once per function.)", p_annotation);
            return false;
        }
        function->is_abstract = true;
        return true;
    }
    if (p_target != nullptr && p_target->type == Node::CLASS) {
        ClassNode *class_node = static_cast<ClassNode *>(p_target);
        if (class_node->is_abstract) {
            push_error(R"("@abstract" annotation can only be used once per class.)", p_annotation);
            return false;
        }
        class_node->is_abstract = true;
        return true;
    }
    // Any other target, including null, fails through the engine error path.
    ERR_FAIL_V_MSG(false, R"("@abstract" annotation can only be applied to classes and functions.)");
}

bool ZYScriptParser::onready_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
    ERR_FAIL_COND_V_MSG(p_target == nullptr || p_target->type != Node::VARIABLE, false,
                        R"("@onready" annotation can only be applied to class variables.)");

    // This check runs only when current_class is set, and it tests the native type of that class
    // rather than the type of the target variable.
    if (current_class != nullptr && !ClassDB::is_parent_class(current_class->get_datatype().native_type, "Node")) {
        push_error(R"("@onready" can only be used in classes that inherit "Node".)", p_annotation);
        return false;
    }

    VariableNode *variable = static_cast<VariableNode *>(p_target);
    if (variable->is_static) {
        push_error(R"("@onready" annotation cannot be applied to a static variable.)", p_annotation);
        return false;
    }
    if (variable->onready) {
        push_error(R"("@onready" annotation can only be used once per variable.)", p_annotation);
        return false;
    }
    variable->onready = true;
    // The enclosing class records that it has at least one @onready variable.
    if (current_class != nullptr) {
        current_class->onready_used = true;
    }
    return true;
}

bool ZYScriptParser::warning_ignore_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
    // Warnings are not produced yet, so there is nothing to silence; the registry checked the arguments.
    return true;
}

// Both region annotations are accepted as they are, and no parser state changes.
bool ZYScriptParser::warning_ignore_region_annotations(AnnotationNode *p_annotation, Node *p_target,
                                                       ClassNode *p_class) {
    return true;
}
