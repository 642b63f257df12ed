/*
 * Declares two adapter classes that let a script language, and scripts, be supplied from outside
 * the engine core by overriding underscore-prefixed virtuals. Each engine-facing override of
 * Script or ScriptLanguage is paired with one such virtual, and the two often differ in shape.
 * Out-parameters, Lists, HashMaps and typed raw pointers on the engine side become return values,
 * Dictionaries, typed arrays and ZYExtensionPtr values on the virtual side. ScriptExtension holds
 * no data of its own. The only state in this header is ScriptLanguageExtension's created_script
 * reference and the mutex beside it, both used by create_script.
 */
#pragma once

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/object/zy_virtual.h"
#include "core/variant/typed_array.h"

// Gives ScriptLanguage::ProfilingInfo pointers an exposed name; the
// _profiling_get_accumulated_data and _profiling_get_frame_data virtuals take such a pointer as
// their output buffer.
ZY_EXTENSION_PTR_NAME(ScriptLanguage::ProfilingInfo, "ScriptLanguageExtensionProfilingInfo")

// A script whose every operation is answered by a script-overridable virtual
// of the same name with a leading underscore, implemented by a script attached
// to it or by the native extension class it was made as.
class ScriptExtension : public Script {
    ZYCLASS(ScriptExtension, Script);

public:
    // Most virtuals here are marked REQUIRED or CONST_REQUIRED. The exceptions in this class are
    // _placeholder_erased, which is OPTIONAL, and _get_script_method_argument_count and
    // _is_abstract, which are plain CONST.
    ZYVIRTUAL_R(REQUIRED, bool, _editor_can_reload_from_file)
    ZYVIRTUAL(OPTIONAL, _placeholder_erased, ZYExtensionPtr<void>)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _can_instantiate)
    ZYVIRTUAL_R(CONST_REQUIRED, Ref<Script>, _get_base_script)
    ZYVIRTUAL_R(CONST_REQUIRED, StringName, _get_global_name)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _inherits_script, Ref<Script>)
    ZYVIRTUAL_R(CONST_REQUIRED, StringName, _get_instance_base_type)
    ZYVIRTUAL_R(CONST_REQUIRED, ZYExtensionPtr<void>, _instance_create, Object *)
    ZYVIRTUAL_R(CONST_REQUIRED, ZYExtensionPtr<void>, _placeholder_instance_create, Object *)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _instance_has, const Object *)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _has_source_code)
    ZYVIRTUAL_R(CONST_REQUIRED, String, _get_source_code)
    ZYVIRTUAL(REQUIRED, _set_source_code, String)
    ZYVIRTUAL_R(REQUIRED, Error, _reload, bool)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _has_method, StringName)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _has_static_method, StringName)
    ZYVIRTUAL_R(CONST, Variant, _get_script_method_argument_count, StringName)
    ZYVIRTUAL_R(CONST_REQUIRED, Dictionary, _get_method_info, StringName)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _is_tool)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _is_valid)
    ZYVIRTUAL_R(CONST, bool, _is_abstract)
    ZYVIRTUAL_R(CONST_REQUIRED, ScriptLanguage *, _get_language)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _has_script_signal, StringName)
    ZYVIRTUAL_R(CONST_REQUIRED, TypedArray<Dictionary>, _get_script_signal_list)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _has_property_default_value, StringName)
    ZYVIRTUAL_R(CONST_REQUIRED, Variant, _get_property_default_value, StringName)
    ZYVIRTUAL(REQUIRED, _update_exports)
    ZYVIRTUAL_R(CONST_REQUIRED, TypedArray<Dictionary>, _get_script_method_list)
    ZYVIRTUAL_R(CONST_REQUIRED, TypedArray<Dictionary>, _get_script_property_list)
    ZYVIRTUAL_R(CONST_REQUIRED, int, _get_member_line, StringName)
    ZYVIRTUAL_R(CONST_REQUIRED, Dictionary, _get_constants)
    ZYVIRTUAL_R(CONST_REQUIRED, TypedArray<StringName>, _get_members)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _is_placeholder_fallback_enabled)
    ZYVIRTUAL_R(CONST_REQUIRED, Variant, _get_rpc_config)

    bool editor_can_reload_from_file() override;
    // The placeholder reaches the virtual as an untyped ZYExtensionPtr<void>, so the implementer
    // sees an opaque pointer rather than a PlaceHolderScriptInstance.
    void placeholder_erased(PlaceHolderScriptInstance *p_placeholder) override;
    bool can_instantiate() const override;
    Ref<Script> get_base_script() const override;
    StringName get_global_name() const override;
    bool inherits_script(const Ref<Script> &p_script) const override;
    StringName get_instance_base_type() const override;
    // Both creators are backed by virtuals that return ZYExtensionPtr<void>, which comes back to
    // the engine as a ScriptInstance or PlaceHolderScriptInstance pointer. Note that those
    // virtuals are declared const while these two overrides are not.
    ScriptInstance *instance_create(Object *p_this) override;
    PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override;
    bool instance_has(const Object *p_this) const override;
    bool has_source_code() const override;
    String get_source_code() const override;
    void set_source_code(const String &p_code) override;
    // p_keep_state defaults to false for engine callers. The matching _reload virtual takes a
    // single bool and returns the Error.
    Error reload(bool p_keep_state = false) override;
    bool has_method(const StringName &p_method) const override;
    bool has_static_method(const StringName &p_method) const override;

    // The virtual answers with a Variant rather than an int. r_is_valid is an optional out-pointer
    // that callers may leave as nullptr.
    int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
    MethodInfo get_method_info(const StringName &p_method) const override;
    bool is_tool() const override;
    bool is_valid() const override;
    bool is_abstract() const override;
    ScriptLanguage *get_language() const override;
    bool has_script_signal(const StringName &p_signal) const override;
    // Signals, methods and properties come back from their virtuals as TypedArray<Dictionary>, one
    // Dictionary per entry. These overrides instead append to a caller-supplied List of MethodInfo
    // or PropertyInfo.
    void get_script_signal_list(List<MethodInfo> *r_signals) const override;
    // One engine call is backed by two virtuals: _has_property_default_value for the bool result
    // and _get_property_default_value for r_value. An implementer has to keep the two consistent
    // for each property name.
    bool get_property_default_value(const StringName &p_property, Variant &r_value) const override;
    void update_exports() override;
    void get_script_method_list(List<MethodInfo> *r_methods) const override;
    void get_script_property_list(List<PropertyInfo> *r_properties) const override;
    int get_member_line(const StringName &p_member) const override;
    // Both containers are filled from virtuals: a Dictionary of names to values for r_constants,
    // and a TypedArray<StringName> for the r_members set. Because r_members is a HashSet,
    // duplicate names collapse into one entry.
    void get_constants(HashMap<StringName, Variant> *r_constants) override;
    void get_members(HashSet<StringName> *r_members) override;
    bool is_placeholder_fallback_enabled() const override;
    Variant get_rpc_config() const override;

    ScriptExtension() {}
};

// A script language whose every operation is answered by a script-overridable
// virtual, so that a script or a native extension library can supply a language.
class ScriptLanguageExtension : public ScriptLanguage {
    ZYCLASS(ScriptLanguageExtension, ScriptLanguage);

    // The last script create_script handed out, kept alive until the caller has
    // taken its own reference (the next call or the language's end releases it).
    mutable BinaryMutex created_script_mutex;
    mutable Ref<Script> created_script;

protected:
    static void _bind_methods();

public:
    // The virtuals here that lack REQUIRED are _get_doc_comment_delimiters and
    // _preferred_file_name_casing, both plain CONST. Several virtuals, such as
    // _get_built_in_templates and _complete_code, are const even though their overrides are not.
    ZYVIRTUAL_R(CONST_REQUIRED, String, _get_name)
    ZYVIRTUAL(REQUIRED, _init)
    ZYVIRTUAL_R(CONST_REQUIRED, String, _get_type)
    ZYVIRTUAL_R(CONST_REQUIRED, String, _get_extension)
    ZYVIRTUAL(REQUIRED, _finish)
    ZYVIRTUAL_R(CONST_REQUIRED, Vector<String>, _get_reserved_words)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _is_control_flow_keyword, String)
    ZYVIRTUAL_R(CONST_REQUIRED, Vector<String>, _get_comment_delimiters)
    ZYVIRTUAL_R(CONST, Vector<String>, _get_doc_comment_delimiters)
    ZYVIRTUAL_R(CONST_REQUIRED, Vector<String>, _get_string_delimiters)
    ZYVIRTUAL_R(CONST_REQUIRED, Ref<Script>, _make_template, String, String, String)
    ZYVIRTUAL_R(CONST_REQUIRED, TypedArray<Dictionary>, _get_built_in_templates, StringName)
    ZYVIRTUAL_R(REQUIRED, bool, _is_using_templates)
    ZYVIRTUAL_R(CONST_REQUIRED, Dictionary, _validate, String, String, bool, bool, bool, bool)
    ZYVIRTUAL_R(CONST_REQUIRED, String, _validate_path, String)
    ZYVIRTUAL_R(CONST_REQUIRED, ZYVirtualHeldObject, _create_script)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _supports_builtin_mode)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _supports_documentation)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _can_inherit_from_file)
    ZYVIRTUAL_R(CONST_REQUIRED, int, _find_function, String, String)
    ZYVIRTUAL_R(CONST_REQUIRED, String, _make_function, String, String, Vector<String>)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _can_make_function)
    ZYVIRTUAL_R(REQUIRED, Error, _open_in_external_editor, Ref<Script>, int, int)
    ZYVIRTUAL_R(REQUIRED, bool, _overrides_external_editor)
    ZYVIRTUAL_R(CONST, ScriptNameCasing, _preferred_file_name_casing)
    ZYVIRTUAL_R(CONST_REQUIRED, Dictionary, _complete_code, String, String, Object *)
    ZYVIRTUAL_R(CONST_REQUIRED, Dictionary, _lookup_code, String, String, String, Object *)
    ZYVIRTUAL_R(CONST_REQUIRED, String, _auto_indent_code, String, int, int)
    ZYVIRTUAL(REQUIRED, _add_global_constant, StringName, Variant)
    ZYVIRTUAL(REQUIRED, _add_named_global_constant, StringName, Variant)
    ZYVIRTUAL(REQUIRED, _remove_named_global_constant, StringName)
    ZYVIRTUAL(REQUIRED, _thread_enter)
    ZYVIRTUAL(REQUIRED, _thread_exit)
    ZYVIRTUAL_R(CONST_REQUIRED, String, _debug_get_error)
    ZYVIRTUAL_R(CONST_REQUIRED, int, _debug_get_stack_level_count)
    ZYVIRTUAL_R(CONST_REQUIRED, int, _debug_get_stack_level_line, int)
    ZYVIRTUAL_R(CONST_REQUIRED, String, _debug_get_stack_level_function, int)
    ZYVIRTUAL_R(CONST_REQUIRED, String, _debug_get_stack_level_source, int)
    ZYVIRTUAL_R(REQUIRED, Dictionary, _debug_get_stack_level_locals, int, int, int)
    ZYVIRTUAL_R(REQUIRED, Dictionary, _debug_get_stack_level_members, int, int, int)
    ZYVIRTUAL_R(REQUIRED, ZYExtensionPtr<void>, _debug_get_stack_level_instance, int)
    ZYVIRTUAL_R(REQUIRED, Dictionary, _debug_get_globals, int, int)
    ZYVIRTUAL_R(REQUIRED, String, _debug_parse_stack_level_expression, int, String, int, int)
    ZYVIRTUAL_R(REQUIRED, TypedArray<Dictionary>, _debug_get_current_stack_info)
    ZYVIRTUAL(REQUIRED, _reload_all_scripts)
    ZYVIRTUAL(REQUIRED, _reload_scripts, Array, bool)
    ZYVIRTUAL(REQUIRED, _reload_tool_script, Ref<Script>, bool)
    ZYVIRTUAL_R(CONST_REQUIRED, Vector<String>, _get_recognized_extensions)
    ZYVIRTUAL_R(CONST_REQUIRED, TypedArray<Dictionary>, _get_public_functions)
    ZYVIRTUAL_R(CONST_REQUIRED, Dictionary, _get_public_constants)
    ZYVIRTUAL_R(CONST_REQUIRED, TypedArray<Dictionary>, _get_public_annotations)
    ZYVIRTUAL(REQUIRED, _profiling_start)
    ZYVIRTUAL(REQUIRED, _profiling_stop)
    ZYVIRTUAL(REQUIRED, _profiling_set_save_native_calls, bool)
    ZYVIRTUAL_R(REQUIRED, int, _profiling_get_accumulated_data, ZYExtensionPtr<ProfilingInfo>, int)
    ZYVIRTUAL_R(REQUIRED, int, _profiling_get_frame_data, ZYExtensionPtr<ProfilingInfo>, int)
    ZYVIRTUAL(REQUIRED, _frame)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _handles_global_class_type, String)
    ZYVIRTUAL_R(CONST_REQUIRED, Dictionary, _get_global_class_name, String)

    String get_name() const override;
    void init() override;
    String get_type() const override;
    String get_extension() const override;
    void finish() override;
    Vector<String> get_reserved_words() const override;
    bool is_control_flow_keyword(const String &p_keyword) const override;
    Vector<String> get_comment_delimiters() const override;
    Vector<String> get_doc_comment_delimiters() const override;
    Vector<String> get_string_delimiters() const override;
    // The override and _make_template both take three Strings, and the virtual's Ref<Script> is
    // what callers receive.
    Ref<Script> make_template(const String &p_template, const String &p_class_name,
                              const String &p_base_class_name) const override;
    Vector<BuiltInTemplate> get_built_in_templates(const StringName &p_object) override;
    bool is_using_templates() override;
    // The virtual takes the script text and path plus four bools and returns one Dictionary. This
    // override instead exposes four optional outputs (functions, errors, warnings, safe lines),
    // each defaulting to nullptr, and p_path defaults to empty.
    bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr,
                  List<ScriptError> *r_errors = nullptr, List<Warning> *r_warnings = nullptr,
                  HashSet<int> *r_safe_lines = nullptr) const override;
    String validate_path(const String &p_path) const override;
    // The virtual yields a ZYVirtualHeldObject while this override returns a raw Script pointer.
    // created_script is what keeps that object referenced after the call returns.
    Script *create_script() const override;
    bool supports_builtin_mode() const override;
    bool supports_documentation() const override;
    bool can_inherit_from_file() const override;
    int find_function(const String &p_function, const String &p_code) const override;
    String make_function(const String &p_class, const String &p_name, const Vector<String> &p_args) const override;
    bool can_make_function() const override;
    Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) override;
    bool overrides_external_editor() override;
    ScriptNameCasing preferred_file_name_casing() const override;
    // _complete_code returns a single Dictionary, while this override reports an Error plus
    // r_options, r_force and r_call_hint. All four therefore share that one return value, and
    // p_owner is passed as a plain Object pointer.
    Error complete_code(const String &p_code, const String &p_path, Object *p_owner,
                        List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) override;
    // Likewise, the Error and r_result of a symbol lookup both correspond to the one Dictionary
    // that _lookup_code returns from three Strings and the owner.
    Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner,
                      SymbolLookupResult &r_result) override;
    // p_code is edited in place here, whereas _auto_indent_code returns a new String from the code
    // and the two line bounds.
    void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const override;
    void add_global_constant(const StringName &p_variable, const Variant &p_value) override;
    void add_named_global_constant(const StringName &p_name, const Variant &p_value) override;
    void remove_named_global_constant(const StringName &p_name) override;
    void thread_enter() override;
    void thread_exit() override;

    String debug_get_error() const override;
    int debug_get_stack_level_count() const override;
    int debug_get_stack_level_line(int p_level) const override;
    String debug_get_stack_level_function(int p_level) const override;
    String debug_get_stack_level_source(int p_level) const override;
    // Locals and members are reported as two lists, names in one and values in the other. Each
    // matching virtual takes the level and both limits and returns one Dictionary. Both limits
    // default to -1.
    void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values,
                                      int p_max_subitems = -1, int p_max_depth = -1) override;
    void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values,
                                       int p_max_subitems = -1, int p_max_depth = -1) override;
    // The instance arrives from the virtual as an untyped ZYExtensionPtr<void> for the given stack
    // level.
    ScriptInstance *debug_get_stack_level_instance(int p_level) override;
    // Globals have no stack level, so _debug_get_globals takes only the two limits and returns one
    // Dictionary for the name and value lists.
    void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1,
                           int p_max_depth = -1) override;
    String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1,
                                              int p_max_depth = -1) override;
    // The virtual describes the stack as TypedArray<Dictionary>, one entry per level, while
    // callers get a Vector<StackInfo>.
    Vector<StackInfo> debug_get_current_stack_info() override;

    void reload_all_scripts() override;
    // p_scripts is a plain Array rather than a typed one, matching the Array argument of
    // _reload_scripts. The same soft-reload bool appears in _reload_tool_script.
    void reload_scripts(const Array &p_scripts, bool p_soft_reload) override;
    void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override;
    // Extensions, public functions, constants and annotations each come from a virtual returning a
    // Vector, typed array or Dictionary, and are appended to the caller's List.
    void get_recognized_extensions(List<String> *p_extensions) const override;
    void get_public_functions(List<MethodInfo> *p_functions) const override;
    void get_public_constants(List<Pair<String, Variant>> *p_constants) const override;
    void get_public_annotations(List<MethodInfo> *p_annotations) const override;
    void profiling_start() override;
    void profiling_stop() override;
    void profiling_set_save_native_calls(bool p_enable) override;
    // p_info_arr is a caller-owned buffer with room for p_info_max entries. The virtual receives
    // it as a ZYExtensionPtr<ProfilingInfo> together with that capacity and returns an int, as
    // does this override.
    int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) override;
    int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) override;
    void frame() override;
    bool handles_global_class_type(const String &p_type) const override;
    // Only the path goes to _get_global_class_name, which returns one Dictionary. The name and the
    // four optional outputs (base type, icon path, abstract and tool flags) are all carried in
    // that return value, and each out-pointer may be left as nullptr.
    String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr,
                                 bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const override;

    ScriptLanguageExtension() {}
};
