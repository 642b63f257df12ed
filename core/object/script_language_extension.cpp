/*
 * Bridges the Script and ScriptLanguage interfaces to implementations answering through the
 * _zyvirtual__ call hooks. Each override calls its matching hook and converts the answer. Scalars
 * come back directly, while lists, records and optional outputs come back as arrays and
 * dictionaries that are unpacked here into native structures. Dictionary answers are checked key
 * by key: an entry missing a required key is reported and skipped, and a missing top-level key
 * yields ERR_UNAVAILABLE, false or an empty result. The language side also binds three enums as
 * integer constants and keeps a reference to the newest script it created.
 */
#include "core/object/script_language_extension.h"

#include "core/variant/dictionary.h"

#include <iterator>

// Extensions read profiling records 40 bytes apart.
static_assert(sizeof(ScriptLanguage::ProfilingInfo) == 40);

// Every forwarder starts its result at the operation's default and keeps it
// when nothing answers.

// ScriptExtension: identity, source and instances.

bool ScriptExtension::editor_can_reload_from_file() {
    bool ret = false;
    _zyvirtual__editor_can_reload_from_file_call(ret);
    return ret;
}

// The address is wrapped as an untyped extension pointer and reaches the implementer as it is.
void ScriptExtension::placeholder_erased(PlaceHolderScriptInstance *p_placeholder) {
    _zyvirtual__placeholder_erased_call(ZYExtensionPtr<void>(p_placeholder));
}

bool ScriptExtension::can_instantiate() const {
    bool ret = false;
    _zyvirtual__can_instantiate_call(ret);
    return ret;
}

Ref<Script> ScriptExtension::get_base_script() const {
    Ref<Script> ret;
    _zyvirtual__get_base_script_call(ret);
    return ret;
}

StringName ScriptExtension::get_global_name() const {
    StringName ret;
    _zyvirtual__get_global_name_call(ret);
    return ret;
}

bool ScriptExtension::inherits_script(const Ref<Script> &p_script) const {
    bool ret = false;
    _zyvirtual__inherits_script_call(p_script, ret);
    return ret;
}

StringName ScriptExtension::get_instance_base_type() const {
    StringName ret;
    _zyvirtual__get_instance_base_type_call(ret);
    return ret;
}

// The answer is the address of an instance the implementer created through
// the extension interface; it is handed on as it is.
ScriptInstance *ScriptExtension::instance_create(Object *p_this) {
    ZYExtensionPtr<void> ret;
    _zyvirtual__instance_create_call(p_this, ret);
    // static_cast does no runtime check, so the address must point at a ScriptInstance; the
    // pointer is returned as the hook left it.
    return static_cast<ScriptInstance *>(ret.data);
}

PlaceHolderScriptInstance *ScriptExtension::placeholder_instance_create(Object *p_this) {
    ZYExtensionPtr<void> ret;
    _zyvirtual__placeholder_instance_create_call(p_this, ret);
    // Same handoff as instance_create, for the placeholder type.
    return static_cast<PlaceHolderScriptInstance *>(ret.data);
}

bool ScriptExtension::instance_has(const Object *p_this) const {
    bool ret = false;
    _zyvirtual__instance_has_call(p_this, ret);
    return ret;
}

bool ScriptExtension::has_source_code() const {
    bool ret = false;
    _zyvirtual__has_source_code_call(ret);
    return ret;
}

String ScriptExtension::get_source_code() const {
    String ret;
    _zyvirtual__get_source_code_call(ret);
    return ret;
}

void ScriptExtension::set_source_code(const String &p_code) {
    _zyvirtual__set_source_code_call(p_code);
}

Error ScriptExtension::reload(bool p_keep_state) {
    Error ret = OK;
    _zyvirtual__reload_call(p_keep_state, ret);
    return ret;
}

bool ScriptExtension::has_method(const StringName &p_method) const {
    bool ret = false;
    _zyvirtual__has_method_call(p_method, ret);
    return ret;
}

bool ScriptExtension::has_static_method(const StringName &p_method) const {
    bool ret = false;
    _zyvirtual__has_static_method_call(p_method, ret);
    return ret;
}

// ScriptExtension: members, signals, properties, constants and RPC configuration.

namespace {

// Converts each dictionary with MethodInfo::from_dict and appends it in answer order after the
// list's existing entries; the signal, method, public function and annotation lists all use it.
void append_method_infos(const TypedArray<Dictionary> &p_dicts, List<MethodInfo> *r_list) {
    for (int i = 0; i < p_dicts.size(); i++) {
        r_list->push_back(MethodInfo::from_dict(p_dicts[i]));
    }
}

} // namespace

// An integer answer is taken as the count and marks the method valid without any lookup; for
// example, an answer of 2 returns 2. No answer, or an answer of another type such as nil or a
// float, takes the fallback below.
int ScriptExtension::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
    Variant ret;
    if (_zyvirtual__get_script_method_argument_count_call(p_method, ret) && ret.get_type() == Variant::INT) {
        if (r_is_valid) {
            *r_is_valid = true;
        }
        return int(ret);
    }
    // No integer answer: count the arguments of the method's description.
    return Script::get_script_method_argument_count(p_method, r_is_valid);
}

// The implementer describes the method as a dictionary. The argument-count fallback reads this
// conversion, so an unknown method has to convert to a zero id and an empty name.
MethodInfo ScriptExtension::get_method_info(const StringName &p_method) const {
    Dictionary ret;
    _zyvirtual__get_method_info_call(p_method, ret);
    return MethodInfo::from_dict(ret);
}

bool ScriptExtension::is_tool() const {
    bool ret = false;
    _zyvirtual__is_tool_call(ret);
    return ret;
}

bool ScriptExtension::is_valid() const {
    bool ret = false;
    _zyvirtual__is_valid_call(ret);
    return ret;
}

bool ScriptExtension::is_abstract() const {
    bool ret = false;
    _zyvirtual__is_abstract_call(ret);
    return ret;
}

// The language pointer is returned exactly as the implementer gave it.
ScriptLanguage *ScriptExtension::get_language() const {
    ScriptLanguage *ret = nullptr;
    _zyvirtual__get_language_call(ret);
    return ret;
}

bool ScriptExtension::has_script_signal(const StringName &p_signal) const {
    bool ret = false;
    _zyvirtual__has_script_signal_call(p_signal, ret);
    return ret;
}

void ScriptExtension::get_script_signal_list(List<MethodInfo> *r_signals) const {
    TypedArray<Dictionary> ret;
    _zyvirtual__get_script_signal_list_call(ret);
    append_method_infos(ret, r_signals);
}

// Two questions are asked in order: whether a default exists, then what it is. No answer or false
// to the first returns false and leaves r_value as the caller had it. Otherwise r_value gets the
// second answer, or nil when that one is missing.
bool ScriptExtension::get_property_default_value(const StringName &p_property, Variant &r_value) const {
    bool has_default = false;
    if (!_zyvirtual__has_property_default_value_call(p_property, has_default) || !has_default) {
        return false;
    }
    Variant value;
    _zyvirtual__get_property_default_value_call(p_property, value);
    r_value = value;
    return true;
}

void ScriptExtension::update_exports() {
    _zyvirtual__update_exports_call();
}

void ScriptExtension::get_script_method_list(List<MethodInfo> *r_methods) const {
    TypedArray<Dictionary> ret;
    _zyvirtual__get_script_method_list_call(ret);
    append_method_infos(ret, r_methods);
}

// Each dictionary converts with PropertyInfo::from_dict and is appended in answer order.
void ScriptExtension::get_script_property_list(List<PropertyInfo> *r_properties) const {
    TypedArray<Dictionary> ret;
    _zyvirtual__get_script_property_list_call(ret);
    for (int i = 0; i < ret.size(); i++) {
        r_properties->push_back(PropertyInfo::from_dict(ret[i]));
    }
}

int ScriptExtension::get_member_line(const StringName &p_member) const {
    int ret = 0;
    _zyvirtual__get_member_line_call(p_member, ret);
    return ret;
}

// Every answer entry becomes one insertion into the caller's map. Example: {"MAX": 4, 7: true}
// inserts MAX with 4 and, for the integer key, the empty name with true.
void ScriptExtension::get_constants(HashMap<StringName, Variant> *r_constants) {
    Dictionary ret;
    _zyvirtual__get_constants_call(ret);
    for (const KeyValue<Variant, Variant> &entry : ret) {
        // Text keys are interned; keys of any other type give the empty name.
        const Variant::Type key_type = entry.key.get_type();
        const StringName name =
            (key_type == Variant::STRING || key_type == Variant::STRING_NAME) ? StringName(entry.key) : StringName();
        r_constants->insert(name, entry.value);
    }
}

// The caller's set absorbs duplicates, so a name listed twice is stored once.
void ScriptExtension::get_members(HashSet<StringName> *r_members) {
    TypedArray<StringName> ret;
    _zyvirtual__get_members_call(ret);
    for (int i = 0; i < ret.size(); i++) {
        r_members->insert(ret[i]);
    }
}

bool ScriptExtension::is_placeholder_fallback_enabled() const {
    bool ret = false;
    _zyvirtual__is_placeholder_fallback_enabled_call(ret);
    return ret;
}

// Passed on unconverted; Script's binding deep-copies it before script code sees it.
Variant ScriptExtension::get_rpc_config() const {
    Variant ret;
    _zyvirtual__get_rpc_config_call(ret);
    return ret;
}

// ScriptLanguageExtension: identity, life cycle and syntax.

void ScriptLanguageExtension::_bind_methods() {
    // enumeration and name are the names script code sees; value is the native enumerator.
    struct ConstantRow {
        const char *enumeration;
        const char *name;
        int64_t value;
    };
    static const ConstantRow constants[] = {
        {"LookupResultType", "LOOKUP_RESULT_SCRIPT_LOCATION", LOOKUP_RESULT_SCRIPT_LOCATION},
        {"LookupResultType", "LOOKUP_RESULT_CLASS", LOOKUP_RESULT_CLASS},
        {"LookupResultType", "LOOKUP_RESULT_CLASS_CONSTANT", LOOKUP_RESULT_CLASS_CONSTANT},
        {"LookupResultType", "LOOKUP_RESULT_CLASS_PROPERTY", LOOKUP_RESULT_CLASS_PROPERTY},
        {"LookupResultType", "LOOKUP_RESULT_CLASS_METHOD", LOOKUP_RESULT_CLASS_METHOD},
        {"LookupResultType", "LOOKUP_RESULT_CLASS_SIGNAL", LOOKUP_RESULT_CLASS_SIGNAL},
        {"LookupResultType", "LOOKUP_RESULT_CLASS_ENUM", LOOKUP_RESULT_CLASS_ENUM},
        {"LookupResultType", "LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE", LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE},
        {"LookupResultType", "LOOKUP_RESULT_CLASS_ANNOTATION", LOOKUP_RESULT_CLASS_ANNOTATION},
        {"LookupResultType", "LOOKUP_RESULT_LOCAL_CONSTANT", LOOKUP_RESULT_LOCAL_CONSTANT},
        {"LookupResultType", "LOOKUP_RESULT_LOCAL_VARIABLE", LOOKUP_RESULT_LOCAL_VARIABLE},
        {"LookupResultType", "LOOKUP_RESULT_MAX", LOOKUP_RESULT_MAX},
        {"CodeCompletionLocation", "LOCATION_LOCAL", LOCATION_LOCAL},
        {"CodeCompletionLocation", "LOCATION_PARENT_MASK", LOCATION_PARENT_MASK},
        {"CodeCompletionLocation", "LOCATION_OTHER_USER_CODE", LOCATION_OTHER_USER_CODE},
        {"CodeCompletionLocation", "LOCATION_OTHER", LOCATION_OTHER},
        {"CodeCompletionKind", "CODE_COMPLETION_KIND_CLASS", CODE_COMPLETION_KIND_CLASS},
        {"CodeCompletionKind", "CODE_COMPLETION_KIND_FUNCTION", CODE_COMPLETION_KIND_FUNCTION},
        {"CodeCompletionKind", "CODE_COMPLETION_KIND_SIGNAL", CODE_COMPLETION_KIND_SIGNAL},
        {"CodeCompletionKind", "CODE_COMPLETION_KIND_VARIABLE", CODE_COMPLETION_KIND_VARIABLE},
        {"CodeCompletionKind", "CODE_COMPLETION_KIND_MEMBER", CODE_COMPLETION_KIND_MEMBER},
        {"CodeCompletionKind", "CODE_COMPLETION_KIND_ENUM", CODE_COMPLETION_KIND_ENUM},
        {"CodeCompletionKind", "CODE_COMPLETION_KIND_CONSTANT", CODE_COMPLETION_KIND_CONSTANT},
        {"CodeCompletionKind", "CODE_COMPLETION_KIND_NODE_PATH", CODE_COMPLETION_KIND_NODE_PATH},
        {"CodeCompletionKind", "CODE_COMPLETION_KIND_FILE_PATH", CODE_COMPLETION_KIND_FILE_PATH},
        {"CodeCompletionKind", "CODE_COMPLETION_KIND_PLAIN_TEXT", CODE_COMPLETION_KIND_PLAIN_TEXT},
        {"CodeCompletionKind", "CODE_COMPLETION_KIND_MAX", CODE_COMPLETION_KIND_MAX},
    };
    // 12 lookup rows including LOOKUP_RESULT_MAX, 4 location rows and 11 kind rows including
    // CODE_COMPLETION_KIND_MAX make 27. Adding a lookup result or completion kind without a row
    // fails the build.
    static_assert(std::size(constants) == LOOKUP_RESULT_MAX + 1 + 4 + CODE_COMPLETION_KIND_MAX + 1);
    for (const ConstantRow &row : constants) {
        ClassDB::bind_integer_constant(get_class_static(), row.enumeration, row.name, row.value);
    }
}

// The name, type and extension answered here must each be unique among registered languages, or
// registration fails.
String ScriptLanguageExtension::get_name() const {
    String ret;
    _zyvirtual__get_name_call(ret);
    return ret;
}

// Reached through ScriptServer::init_languages, or from register_language when the server is
// already initialized.
void ScriptLanguageExtension::init() {
    _zyvirtual__init_call();
}

String ScriptLanguageExtension::get_type() const {
    String ret;
    _zyvirtual__get_type_call(ret);
    return ret;
}

String ScriptLanguageExtension::get_extension() const {
    String ret;
    _zyvirtual__get_extension_call(ret);
    return ret;
}

// Reached through ScriptServer::finish_languages, before the server's ready flag drops.
void ScriptLanguageExtension::finish() {
    _zyvirtual__finish_call();
}

Vector<String> ScriptLanguageExtension::get_reserved_words() const {
    Vector<String> ret;
    _zyvirtual__get_reserved_words_call(ret);
    return ret;
}

bool ScriptLanguageExtension::is_control_flow_keyword(const String &p_keyword) const {
    bool ret = false;
    _zyvirtual__is_control_flow_keyword_call(p_keyword, ret);
    return ret;
}

Vector<String> ScriptLanguageExtension::get_comment_delimiters() const {
    Vector<String> ret;
    _zyvirtual__get_comment_delimiters_call(ret);
    return ret;
}

Vector<String> ScriptLanguageExtension::get_doc_comment_delimiters() const {
    Vector<String> ret;
    _zyvirtual__get_doc_comment_delimiters_call(ret);
    return ret;
}

Vector<String> ScriptLanguageExtension::get_string_delimiters() const {
    Vector<String> ret;
    _zyvirtual__get_string_delimiters_call(ret);
    return ret;
}

Ref<Script> ScriptLanguageExtension::make_template(const String &p_template, const String &p_class_name,
                                                   const String &p_base_class_name) const {
    Ref<Script> ret;
    _zyvirtual__make_template_call(p_template, p_class_name, p_base_class_name, ret);
    return ret;
}

// ScriptLanguageExtension: templates, validation and editor services.

Vector<ScriptLanguage::BuiltInTemplate> ScriptLanguageExtension::get_built_in_templates(const StringName &p_object) {
    // Each template is a dictionary; one missing any of its six keys is reported and left out, and
    // the rest keep their order.
    TypedArray<Dictionary> answer;
    _zyvirtual__get_built_in_templates_call(p_object, answer);
    Vector<BuiltInTemplate> templates;
    for (int i = 0; i < answer.size(); i++) {
        const Dictionary d = answer[i];
        ERR_CONTINUE(!d.has("inherit"));
        ERR_CONTINUE(!d.has("name"));
        ERR_CONTINUE(!d.has("description"));
        ERR_CONTINUE(!d.has("content"));
        ERR_CONTINUE(!d.has("id"));
        ERR_CONTINUE(!d.has("origin"));
        BuiltInTemplate record;
        record.inherit = d["inherit"];
        record.name = d["name"];
        record.description = d["description"];
        record.content = d["content"];
        record.id = d["id"];
        // origin arrives as an integer: 0 built-in, 1 editor, 2 project.
        record.origin = TemplateLocation(int(d["origin"]));
        templates.push_back(record);
    }
    return templates;
}

bool ScriptLanguageExtension::is_using_templates() {
    bool ret = false;
    _zyvirtual__is_using_templates_call(ret);
    return ret;
}

bool ScriptLanguageExtension::validate(const String &p_script, const String &p_path, List<String> *r_functions,
                                       List<ScriptError> *r_errors, List<Warning> *r_warnings,
                                       HashSet<int> *r_safe_lines) const {
    // The hook learns, as four booleans, which outputs the caller passed. Without a "valid" key
    // the script counts as invalid and no output is touched. Otherwise each requested output
    // receives what the answer holds under its key, appended to the caller's contents.
    Dictionary ret;
    _zyvirtual__validate_call(p_script, p_path, r_functions != nullptr, r_errors != nullptr, r_warnings != nullptr,
                              r_safe_lines != nullptr, ret);
    if (!ret.has("valid")) {
        return false;
    }
    if (r_functions && ret.has("functions")) {
        const PackedStringArray functions = ret["functions"];
        for (const String &function : functions) {
            r_functions->push_back(function);
        }
    }
    // The reports name this function, so the entry loops stay here.
    if (r_errors && ret.has("errors")) {
        const Array errors = ret["errors"];
        for (int i = 0; i < errors.size(); i++) {
            const Dictionary err = errors[i];
            // line, column and message are required; path is optional and stays empty when absent.
            ERR_CONTINUE(!err.has("line"));
            ERR_CONTINUE(!err.has("column"));
            ERR_CONTINUE(!err.has("message"));
            ScriptError record;
            if (err.has("path")) {
                record.path = err["path"];
            }
            record.line = err["line"];
            record.column = err["column"];
            record.message = err["message"];
            r_errors->push_back(record);
        }
    }
    if (r_warnings && ret.has("warnings")) {
        const Array warnings = ret["warnings"];
        for (int i = 0; i < warnings.size(); i++) {
            const Dictionary warn = warnings[i];
            // A warning lacking any of its five keys is reported and skipped.
            ERR_CONTINUE(!warn.has("start_line"));
            ERR_CONTINUE(!warn.has("end_line"));
            ERR_CONTINUE(!warn.has("code"));
            ERR_CONTINUE(!warn.has("string_code"));
            ERR_CONTINUE(!warn.has("message"));
            Warning record;
            record.start_line = warn["start_line"];
            record.end_line = warn["end_line"];
            record.code = warn["code"];
            record.string_code = warn["string_code"];
            record.message = warn["message"];
            r_warnings->push_back(record);
        }
    }
    if (r_safe_lines && ret.has("safe_lines")) {
        // Lines go into a set, so a line reported twice counts once.
        const PackedInt32Array safe_lines = ret["safe_lines"];
        for (int line : safe_lines) {
            r_safe_lines->insert(line);
        }
    }
    // valid is read only after every output is filled, and its value converts to bool.
    return ret["valid"];
}

String ScriptLanguageExtension::validate_path(const String &p_path) const {
    String ret;
    _zyvirtual__validate_path_call(p_path, ret);
    return ret;
}

// Casts the held object to Script, giving null when it is not one. Then, under
// created_script_mutex, it replaces created_script with a reference to that script, so the
// language keeps the newest created script referenced while the caller receives only a raw
// pointer.
Script *ScriptLanguageExtension::create_script() const {
    ZYVirtualHeldObject ret;
    _zyvirtual__create_script_call(ret);
    Script *script = Object::cast_to<Script>(ret.object);
    MutexLock lock(created_script_mutex);
    created_script = Ref<Script>(script);
    return script;
}

bool ScriptLanguageExtension::supports_builtin_mode() const {
    bool ret = false;
    _zyvirtual__supports_builtin_mode_call(ret);
    return ret;
}

bool ScriptLanguageExtension::supports_documentation() const {
    bool ret = false;
    _zyvirtual__supports_documentation_call(ret);
    return ret;
}

bool ScriptLanguageExtension::can_inherit_from_file() const {
    bool ret = false;
    _zyvirtual__can_inherit_from_file_call(ret);
    return ret;
}

int ScriptLanguageExtension::find_function(const String &p_function, const String &p_code) const {
    int ret = 0;
    _zyvirtual__find_function_call(p_function, p_code, ret);
    return ret;
}

String ScriptLanguageExtension::make_function(const String &p_class, const String &p_name,
                                              const Vector<String> &p_args) const {
    String ret;
    _zyvirtual__make_function_call(p_class, p_name, p_args, ret);
    return ret;
}

bool ScriptLanguageExtension::can_make_function() const {
    bool ret = false;
    _zyvirtual__can_make_function_call(ret);
    return ret;
}

Error ScriptLanguageExtension::open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) {
    Error ret = OK;
    _zyvirtual__open_in_external_editor_call(p_script, p_line, p_col, ret);
    return ret;
}

// ScriptLanguageExtension: editor preferences, completion and lookup.

bool ScriptLanguageExtension::overrides_external_editor() {
    bool ret = false;
    _zyvirtual__overrides_external_editor_call(ret);
    return ret;
}

ScriptLanguage::ScriptNameCasing ScriptLanguageExtension::preferred_file_name_casing() const {
    ScriptNameCasing ret = SCRIPT_NAME_CASING_SNAKE_CASE;
    _zyvirtual__preferred_file_name_casing_call(ret);
    return ret;
}

// Without "result", nothing is written and ERR_UNAVAILABLE is returned. Options are appended
// before force and call_hint are checked, so when either is missing the call returns
// ERR_UNAVAILABLE with the options already in r_options.
Error ScriptLanguageExtension::complete_code(const String &p_code, const String &p_path, Object *p_owner,
                                             List<CodeCompletionOption> *r_options, bool &r_force,
                                             String &r_call_hint) {
    Dictionary ret;
    _zyvirtual__complete_code_call(p_code, p_path, p_owner, ret);
    if (!ret.has("result")) {
        return ERR_UNAVAILABLE;
    }
    // The reports name this function, so the option loop stays here.
    if (r_options && ret.has("options")) {
        const Array options = ret["options"];
        for (int i = 0; i < options.size(); i++) {
            // Seven keys are required and checked in field order; an option missing one is
            // reported and dropped whole.
            const Dictionary op = options[i];
            CodeCompletionOption option;
            ERR_CONTINUE(!op.has("kind"));
            option.kind = CodeCompletionKind(int(op["kind"]));
            ERR_CONTINUE(!op.has("display"));
            option.display = op["display"];
            ERR_CONTINUE(!op.has("insert_text"));
            option.insert_text = op["insert_text"];
            ERR_CONTINUE(!op.has("font_color"));
            option.font_color = op["font_color"];
            ERR_CONTINUE(!op.has("icon"));
            option.icon = Ref<Resource>(op["icon"]);
            ERR_CONTINUE(!op.has("default_value"));
            option.default_value = op["default_value"];
            ERR_CONTINUE(!op.has("location"));
            option.location = op["location"];
            // matches is optional and flat, holding start then length for each run; an odd count
            // drops the option. Example: [0, 3, 5, 2] gives runs (0, 3) and (5, 2).
            if (op.has("matches")) {
                const PackedInt32Array matches = op["matches"];
                ERR_CONTINUE(matches.size() & 1);
                for (int j = 0; j < matches.size(); j += 2) {
                    option.matches.push_back(Pair<int, int>(matches[j], matches[j + 1]));
                }
            }
            // The sort key is then built from these matches on first use.
            option.characteristics_dirty = true;
            r_options->push_back(option);
        }
    }
    ERR_FAIL_COND_V(!ret.has("force"), ERR_UNAVAILABLE);
    r_force = ret["force"];
    ERR_FAIL_COND_V(!ret.has("call_hint"), ERR_UNAVAILABLE);
    r_call_hint = ret["call_hint"];
    // Returned only after every output is written, as the answer's integer converted to Error.
    return Error(int(ret["result"]));
}

// Only "result" and "type" are required; each other field falls back to the default given beside
// it, which matches SymbolLookupResult's own default, such as location -1 and a null script. The
// result code is returned even when it reports failure, after the fields are filled.
Error ScriptLanguageExtension::lookup_code(const String &p_code, const String &p_symbol, const String &p_path,
                                           Object *p_owner, SymbolLookupResult &r_result) {
    Dictionary ret;
    _zyvirtual__lookup_code_call(p_code, p_symbol, p_path, p_owner, ret);
    ERR_FAIL_COND_V(!ret.has("result"), ERR_UNAVAILABLE);
    const Error result = Error(int(ret["result"]));
    ERR_FAIL_COND_V(!ret.has("type"), ERR_UNAVAILABLE);

    r_result.type = LookupResultType(int(ret["type"]));
    r_result.class_name = ret.get("class_name", "");
    r_result.class_member = ret.get("class_member", "");
    r_result.description = ret.get("description", "");
    r_result.is_deprecated = ret.get("is_deprecated", false);
    r_result.deprecated_message = ret.get("deprecated_message", "");
    r_result.is_experimental = ret.get("is_experimental", false);
    r_result.experimental_message = ret.get("experimental_message", "");
    r_result.doc_type = ret.get("doc_type", "");
    r_result.enumeration = ret.get("enumeration", "");
    r_result.is_bitfield = ret.get("is_bitfield", false);
    r_result.value = ret.get("value", "");
    r_result.script = Ref<Script>(ret.get("script", Variant()));
    r_result.script_path = ret.get("script_path", "");
    r_result.location = ret.get("location", -1);
    return result;
}

// The answer replaces the code; without one the caller's code stays as it was.
void ScriptLanguageExtension::auto_indent_code(String &p_code, int p_from_line, int p_to_line) const {
    String indented;
    if (_zyvirtual__auto_indent_code_call(p_code, p_from_line, p_to_line, indented)) {
        p_code = indented;
    }
}

void ScriptLanguageExtension::add_global_constant(const StringName &p_variable, const Variant &p_value) {
    _zyvirtual__add_global_constant_call(p_variable, p_value);
}

void ScriptLanguageExtension::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
    _zyvirtual__add_named_global_constant_call(p_name, p_value);
}

void ScriptLanguageExtension::remove_named_global_constant(const StringName &p_name) {
    _zyvirtual__remove_named_global_constant_call(p_name);
}

// Reached through ScriptServer::thread_enter, at most once per thread until that thread exits.
void ScriptLanguageExtension::thread_enter() {
    _zyvirtual__thread_enter_call();
}

void ScriptLanguageExtension::thread_exit() {
    _zyvirtual__thread_exit_call();
}

// ScriptLanguageExtension: debugging, reloading, public interface, profiling and global classes.

String ScriptLanguageExtension::debug_get_error() const {
    String ret;
    _zyvirtual__debug_get_error_call(ret);
    return ret;
}

int ScriptLanguageExtension::debug_get_stack_level_count() const {
    int ret = 0;
    _zyvirtual__debug_get_stack_level_count_call(ret);
    return ret;
}

int ScriptLanguageExtension::debug_get_stack_level_line(int p_level) const {
    int ret = 0;
    _zyvirtual__debug_get_stack_level_line_call(p_level, ret);
    return ret;
}

String ScriptLanguageExtension::debug_get_stack_level_function(int p_level) const {
    String ret;
    _zyvirtual__debug_get_stack_level_function_call(p_level, ret);
    return ret;
}

String ScriptLanguageExtension::debug_get_stack_level_source(int p_level) const {
    String ret;
    _zyvirtual__debug_get_stack_level_source_call(p_level, ret);
    return ret;
}

namespace {

// Names under p_names_key and values under "values", each appended when its list is given.
void append_debug_variables(const Dictionary &p_answer, const char *p_names_key, List<String> *r_names,
                            List<Variant> *r_values) {
    if (p_answer.is_empty()) {
        return;
    }
    // Names and values are appended independently, so a caller passing both relies on the answer
    // keeping the two lists the same length and order.
    if (r_names && p_answer.has(p_names_key)) {
        const PackedStringArray names = p_answer[p_names_key];
        for (const String &name : names) {
            r_names->push_back(name);
        }
    }
    if (r_values && p_answer.has("values")) {
        const Array values = p_answer["values"];
        for (int i = 0; i < values.size(); i++) {
            r_values->push_back(values[i]);
        }
    }
}

} // namespace

void ScriptLanguageExtension::debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values,
                                                           int p_max_subitems, int p_max_depth) {
    Dictionary ret;
    _zyvirtual__debug_get_stack_level_locals_call(p_level, p_max_subitems, p_max_depth, ret);
    // Example: {"locals": ["a", "b"], "values": [1, 2]} appends a and b to p_locals and 1 and 2 to
    // p_values.
    append_debug_variables(ret, "locals", p_locals, p_values);
}

void ScriptLanguageExtension::debug_get_stack_level_members(int p_level, List<String> *p_members,
                                                            List<Variant> *p_values, int p_max_subitems,
                                                            int p_max_depth) {
    Dictionary ret;
    _zyvirtual__debug_get_stack_level_members_call(p_level, p_max_subitems, p_max_depth, ret);
    // Member names are read under "members", and their values under "values" as for locals.
    append_debug_variables(ret, "members", p_members, p_values);
}

// Same pointer handoff as instance_create.
ScriptInstance *ScriptLanguageExtension::debug_get_stack_level_instance(int p_level) {
    ZYExtensionPtr<void> ret;
    _zyvirtual__debug_get_stack_level_instance_call(p_level, ret);
    return static_cast<ScriptInstance *>(ret.data);
}

void ScriptLanguageExtension::debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems,
                                                int p_max_depth) {
    Dictionary ret;
    // Globals belong to no stack level, so only the limits are passed.
    _zyvirtual__debug_get_globals_call(p_max_subitems, p_max_depth, ret);
    append_debug_variables(ret, "globals", p_globals, p_values);
}

String ScriptLanguageExtension::debug_parse_stack_level_expression(int p_level, const String &p_expression,
                                                                   int p_max_subitems, int p_max_depth) {
    String ret;
    _zyvirtual__debug_parse_stack_level_expression_call(p_level, p_expression, p_max_subitems, p_max_depth, ret);
    return ret;
}

Vector<ScriptLanguage::StackInfo> ScriptLanguageExtension::debug_get_current_stack_info() {
    // Each frame needs file, func and line; one lacking any is reported and skipped, so the stack
    // may have fewer levels than the answer.
    TypedArray<Dictionary> answer;
    _zyvirtual__debug_get_current_stack_info_call(answer);
    Vector<StackInfo> stack;
    for (int i = 0; i < answer.size(); i++) {
        const Dictionary d = answer[i];
        ERR_CONTINUE(!d.has("file"));
        ERR_CONTINUE(!d.has("func"));
        ERR_CONTINUE(!d.has("line"));
        StackInfo frame;
        frame.file = d["file"];
        frame.func = d["func"];
        frame.line = d["line"];
        stack.push_back(frame);
    }
    return stack;
}

void ScriptLanguageExtension::reload_all_scripts() {
    _zyvirtual__reload_all_scripts_call();
}

void ScriptLanguageExtension::reload_scripts(const Array &p_scripts, bool p_soft_reload) {
    _zyvirtual__reload_scripts_call(p_scripts, p_soft_reload);
}

void ScriptLanguageExtension::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
    _zyvirtual__reload_tool_script_call(p_script, p_soft_reload);
}

// Appended after any extensions the caller's list already holds.
void ScriptLanguageExtension::get_recognized_extensions(List<String> *p_extensions) const {
    Vector<String> ret;
    _zyvirtual__get_recognized_extensions_call(ret);
    for (const String &extension : ret) {
        p_extensions->push_back(extension);
    }
}

void ScriptLanguageExtension::get_public_functions(List<MethodInfo> *p_functions) const {
    TypedArray<Dictionary> ret;
    _zyvirtual__get_public_functions_call(ret);
    append_method_infos(ret, p_functions);
}

void ScriptLanguageExtension::get_public_constants(List<Pair<String, Variant>> *p_constants) const {
    Dictionary ret;
    _zyvirtual__get_public_constants_call(ret);
    // Entries are read at the integer keys 0 to n - 1, without adding keys to the answer.
    const int count = ret.size();
    for (int i = 0; i < count; i++) {
        // A missing integer key gives an empty dictionary, which fails the name check and is
        // skipped. Example: {0: {name: "A", value: 1}, 1: {name: "B", value: 2}} gives (A, 1) then
        // (B, 2); a dictionary keyed only by strings gives nothing.
        const Dictionary d = ret.get(i, Dictionary());
        ERR_CONTINUE(!d.has("name"));
        ERR_CONTINUE(!d.has("value"));
        p_constants->push_back(Pair<String, Variant>(d["name"], d["value"]));
    }
}

void ScriptLanguageExtension::get_public_annotations(List<MethodInfo> *p_annotations) const {
    TypedArray<Dictionary> ret;
    _zyvirtual__get_public_annotations_call(ret);
    append_method_infos(ret, p_annotations);
}

// Start, stop and the native-calls switch are plain notifications; records are read back through
// the two data calls below.
void ScriptLanguageExtension::profiling_start() {
    _zyvirtual__profiling_start_call();
}

void ScriptLanguageExtension::profiling_stop() {
    _zyvirtual__profiling_stop_call();
}

void ScriptLanguageExtension::profiling_set_save_native_calls(bool p_enable) {
    _zyvirtual__profiling_set_save_native_calls_call(p_enable);
}

// The caller's array goes to the implementer directly, so records are written in place; the answer
// is taken as the number written.
int ScriptLanguageExtension::profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) {
    int ret = 0;
    _zyvirtual__profiling_get_accumulated_data_call(p_info_arr, p_info_max, ret);
    return ret;
}

// Same in-place handoff as the accumulated data.
int ScriptLanguageExtension::profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) {
    int ret = 0;
    _zyvirtual__profiling_get_frame_data_call(p_info_arr, p_info_max, ret);
    return ret;
}

void ScriptLanguageExtension::frame() {
    _zyvirtual__frame_call();
}

bool ScriptLanguageExtension::handles_global_class_type(const String &p_type) const {
    bool ret = false;
    _zyvirtual__handles_global_class_type_call(p_type, ret);
    return ret;
}

// Without "name", the path declares no global class: an empty name is returned and no output is
// written. With a name, each non-null out pointer gets its entry only when the answer has it, and
// keeps the caller's value otherwise.
String ScriptLanguageExtension::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path,
                                                      bool *r_is_abstract, bool *r_is_tool) const {
    Dictionary ret;
    _zyvirtual__get_global_class_name_call(p_path, ret);
    if (!ret.has("name")) {
        return String();
    }
    if (r_base_type && ret.has("base_type")) {
        *r_base_type = ret["base_type"];
    }
    if (r_icon_path && ret.has("icon_path")) {
        *r_icon_path = ret["icon_path"];
    }
    if (r_is_abstract && ret.has("is_abstract")) {
        *r_is_abstract = ret["is_abstract"];
    }
    if (r_is_tool && ret.has("is_tool")) {
        *r_is_tool = ret["is_tool"];
    }
    return ret["name"];
}
