/*
 * Declares the script resource, the interface a script language module implements, and the static
 * server that registers languages and global script classes. A Script answers questions about one
 * program, such as its methods, properties, signals and defaults, and creates the per-object
 * instances that run it; get_language links it to its ScriptLanguage. A ScriptLanguage covers the
 * whole language: life cycle, editor services such as validation, completion and lookup,
 * debugging, reloading and profiling. ScriptServer holds up to MAX_LANGUAGES language pointers in
 * a static table shared by all threads, together with a map of global classes and a per-thread
 * entered flag.
 */
#pragma once

#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/object/type_info.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

// Only pointers and references to these types appear below, so declarations are enough.
class PlaceHolderScriptInstance;
class ScriptInstance;
class ScriptLanguage;

// One program of some script language, a resource like any other.
class Script : public Resource {
    ZYCLASS(Script, Resource);

protected:
    static void _bind_methods();

    // The script-facing forms of the list and map operations.
    Array _get_script_property_list();
    Array _get_script_method_list();
    Array _get_script_signal_list();
    Dictionary _get_script_constant_map();
    Variant _get_property_default_value(const StringName &p_property);
    // A copy, so that scripts cannot change the configuration the script holds.
    Variant _get_rpc_config_bind() const;

public:
    // Every subclass reports "Script" as its save class unless it overrides this.
    String get_save_class() const override { return "Script"; }

    virtual void placeholder_erased(PlaceHolderScriptInstance *p_placeholder) {}
    virtual bool can_instantiate() const = 0;
    virtual Ref<Script> get_base_script() const = 0;
    virtual StringName get_global_name() const = 0;
    virtual bool inherits_script(const Ref<Script> &p_script) const = 0;
    virtual StringName get_instance_base_type() const = 0;
    virtual ScriptInstance *instance_create(Object *p_this) = 0;
    // Placeholders are optional: the base creates none and answers null.
    virtual PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) { return nullptr; }
    virtual bool instance_has(const Object *p_this) const = 0;
    virtual bool has_source_code() const = 0;
    virtual String get_source_code() const = 0;
    virtual void set_source_code(const String &p_code) = 0;
    // p_keep_state defaults to false here, and also for script callers through the binding.
    virtual Error reload(bool p_keep_state = false) = 0;
    virtual bool has_method(const StringName &p_method) const = 0;
    virtual bool has_static_method(const StringName &p_method) const { return false; }
    // The declared argument count of a method of this script alone.
    virtual int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
    // get_script_method_argument_count treats a description with a zero id and an empty name as no
    // such method, so an unknown method must come back in that shape.
    virtual MethodInfo get_method_info(const StringName &p_method) const = 0;
    virtual bool is_tool() const = 0;
    virtual bool is_valid() const = 0;
    virtual bool is_abstract() const { return false; }
    virtual ScriptLanguage *get_language() const = 0;
    virtual bool has_script_signal(const StringName &p_signal) const = 0;
    virtual void get_script_signal_list(List<MethodInfo> *r_signals) const = 0;
    virtual bool get_property_default_value(const StringName &p_property, Variant &r_value) const = 0;
    virtual void update_exports() {}
    virtual void get_script_method_list(List<MethodInfo> *p_list) const = 0;
    virtual void get_script_property_list(List<PropertyInfo> *p_list) const = 0;
    // The base answers -1 for every member.
    virtual int get_member_line(const StringName &p_member) const { return -1; }
    // The base adds nothing, so scripts without these overrides report no constants and no
    // members.
    virtual void get_constants(HashMap<StringName, Variant> *p_constants) {}
    virtual void get_members(HashSet<StringName> *p_members) {}
    virtual bool is_placeholder_fallback_enabled() const { return false; }
    virtual Variant get_rpc_config() const = 0;

    Script();
};

// What a script language module registers with the script server.
class ScriptLanguage : public Object {
    ZYCLASS(ScriptLanguage, Object);

public:
    // One level of a language's call stack, most recent first.
    struct StackInfo {
        String file;
        String func;
        int line = 0;
    };

    // Exposed to script code as the integer constants 0 to 4 in this order, so reordering changes
    // what scripts see.
    enum ScriptNameCasing {
        SCRIPT_NAME_CASING_AUTO,
        SCRIPT_NAME_CASING_PASCAL_CASE,
        SCRIPT_NAME_CASING_SNAKE_CASE,
        SCRIPT_NAME_CASING_KEBAB_CASE,
        SCRIPT_NAME_CASING_CAMEL_CASE,
    };

    // Stored in BuiltInTemplate::origin; answers from extensions give it as the integer 0, 1 or 2.
    enum TemplateLocation {
        TEMPLATE_BUILT_IN,
        TEMPLATE_EDITOR,
        TEMPLATE_PROJECT,
    };

    // A script template a language offers for new scripts of a base class.
    struct BuiltInTemplate {
        String inherit = "Object";
        String name;
        String description;
        String content;
        int id = 0;
        TemplateLocation origin = TEMPLATE_BUILT_IN;
    };

    // Filled by validate; line and column start at -1 and path starts empty, and the extension
    // bridge leaves path empty when the report gives none.
    struct ScriptError {
        String path;
        int line = -1;
        int column = -1;
        String message;
    };

    // One warning spanning start_line through end_line; both lines stay at -1 until the report
    // fills them.
    struct Warning {
        int start_line = -1;
        int end_line = -1;
        int code = 0;
        String string_code;
        String message;
    };

    // CODE_COMPLETION_KIND_MAX equals the count of kinds before it, 10, and is bound alongside
    // them.
    enum CodeCompletionKind {
        CODE_COMPLETION_KIND_CLASS,
        CODE_COMPLETION_KIND_FUNCTION,
        CODE_COMPLETION_KIND_SIGNAL,
        CODE_COMPLETION_KIND_VARIABLE,
        CODE_COMPLETION_KIND_MEMBER,
        CODE_COMPLETION_KIND_ENUM,
        CODE_COMPLETION_KIND_CONSTANT,
        CODE_COMPLETION_KIND_NODE_PATH,
        CODE_COMPLETION_KIND_FILE_PATH,
        CODE_COMPLETION_KIND_PLAIN_TEXT,
        CODE_COMPLETION_KIND_MAX,
    };

    // Where a completion candidate comes from; smaller sorts first.
    enum CodeCompletionLocation {
        LOCATION_LOCAL = 0,
        // The values are 0, 256, 512 and 1024. In the sort key, location follows match count,
        // start flag and mismatches, so when those are equal a local candidate (0) sorts ahead of
        // one from other code (1024).
        LOCATION_PARENT_MASK = 1 << 8,
        LOCATION_OTHER_USER_CODE = 1 << 9,
        LOCATION_OTHER = 1 << 10,
    };

    // One code-completion candidate and its cached sort key.
    struct CodeCompletionOption {
        CodeCompletionKind kind = CODE_COMPLETION_KIND_PLAIN_TEXT;
        String display;
        String insert_text;
        Color font_color = Color(0, 0, 0, 1);
        Ref<Resource> icon;
        Variant default_value;
        // Runs of `display` that matched the typed text: start index and length.
        Vector<Pair<int, int>> matches;
        // Starts true so that the first get_option_characteristics call builds the key; code that
        // changes matches, location or display must set it again so the cache is rebuilt.
        bool characteristics_dirty = true;
        // Defaults to the location that sorts last until the language sets one.
        int location = LOCATION_OTHER;
        String extra_text;
        // An int-typed array holding the cached key; it is meaningful only while
        // characteristics_dirty is false.
        Array characteristics;

        // The sort key for the typed text, computed once until marked dirty again.
        Array get_option_characteristics(const String &p_base);
        void clear_characteristics();
        Array get_option_cached_characteristics() const;
    };

    // LOOKUP_RESULT_MAX, 11, counts the results before it and is bound alongside them.
    enum LookupResultType {
        LOOKUP_RESULT_SCRIPT_LOCATION,
        LOOKUP_RESULT_CLASS,
        LOOKUP_RESULT_CLASS_CONSTANT,
        LOOKUP_RESULT_CLASS_PROPERTY,
        LOOKUP_RESULT_CLASS_METHOD,
        LOOKUP_RESULT_CLASS_SIGNAL,
        LOOKUP_RESULT_CLASS_ENUM,
        LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE,
        LOOKUP_RESULT_CLASS_ANNOTATION,
        LOOKUP_RESULT_LOCAL_CONSTANT,
        LOOKUP_RESULT_LOCAL_VARIABLE,
        LOOKUP_RESULT_MAX,
    };

    // What a symbol in code refers to and where it is defined.
    struct SymbolLookupResult {
        LookupResultType type = LOOKUP_RESULT_SCRIPT_LOCATION;
        String class_name;
        String class_member;
        String description;
        bool is_deprecated = false;
        String deprecated_message;
        bool is_experimental = false;
        String experimental_message;
        String doc_type;
        String enumeration;
        bool is_bitfield = false;
        String value;
        Ref<Script> script;
        String script_path;
        // -1 when no location is reported.
        int location = -1;
    };

    // One profiled function; extensions see the first four fields
    // ("ScriptLanguageExtensionProfilingInfo", 40 bytes per record).
    struct ProfilingInfo {
        StringName signature;
        uint64_t call_count = 0;
        uint64_t total_time = 0;
        uint64_t self_time = 0;
        uint64_t internal_time = 0;
    };

    // Name, type and extension must each differ from those of every registered language, or
    // register_language rejects this language.
    virtual String get_name() const = 0;
    // Called by ScriptServer::init_languages, or by register_language when the server is already
    // initialized; finish is its counterpart in finish_languages.
    virtual void init() = 0;
    virtual String get_type() const = 0;
    virtual String get_extension() const = 0;
    virtual void finish() = 0;
    virtual Vector<String> get_reserved_words() const = 0;
    virtual bool is_control_flow_keyword(const String &p_string) const = 0;
    virtual Vector<String> get_comment_delimiters() const = 0;
    virtual Vector<String> get_doc_comment_delimiters() const { return Vector<String>(); }
    virtual Vector<String> get_string_delimiters() const = 0;
    virtual Ref<Script> make_template(const String &p_template, const String &p_class_name,
                                      const String &p_base_class_name) const {
        return Ref<Script>();
    }
    virtual Vector<BuiltInTemplate> get_built_in_templates(const StringName &p_object) { return {}; }
    virtual bool is_using_templates() { return false; }
    // Checks a script's text; each output is filled only when given.
    virtual bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr,
                          List<ScriptError> *r_errors = nullptr, List<Warning> *r_warnings = nullptr,
                          HashSet<int> *r_safe_lines = nullptr) const {
        // The base accepts every script and fills no outputs.
        return true;
    }
    virtual String validate_path(const String &p_path) const { return String(); }
    // Returns a raw pointer; the extension bridge also keeps a reference to the last script it
    // created.
    virtual Script *create_script() const = 0;
    virtual bool supports_builtin_mode() const = 0;
    virtual bool supports_documentation() const { return false; }
    virtual bool can_inherit_from_file() const { return false; }
    virtual int find_function(const String &p_function, const String &p_code) const = 0;
    virtual String make_function(const String &p_class, const String &p_name, const Vector<String> &p_args) const = 0;
    virtual bool can_make_function() const { return true; }
    // Languages without an external editor keep this ERR_UNAVAILABLE answer.
    virtual Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) {
        return ERR_UNAVAILABLE;
    }
    virtual bool overrides_external_editor() { return false; }
    virtual ScriptNameCasing preferred_file_name_casing() const { return SCRIPT_NAME_CASING_SNAKE_CASE; }
    // Appends candidates to r_options and sets r_force and r_call_hint; the base offers no
    // completion.
    virtual Error complete_code(const String &p_code, const String &p_path, Object *p_owner,
                                List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) {
        return ERR_UNAVAILABLE;
    }
    virtual Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner,
                              SymbolLookupResult &r_result) {
        return ERR_UNAVAILABLE;
    }
    // Rewrites p_code in place for lines p_from_line to p_to_line.
    virtual void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const = 0;
    // Plain global constants must be handled; the named variants below are optional and ignored by
    // default.
    virtual void add_global_constant(const StringName &p_variable, const Variant &p_value) = 0;
    virtual void add_named_global_constant(const StringName &p_name, const Variant &p_value) {}
    virtual void remove_named_global_constant(const StringName &p_name) {}

    // Told when a thread starts and stops running script code.
    virtual void thread_enter() {}
    virtual void thread_exit() {}

    virtual String debug_get_error() const = 0;
    // p_level in the calls below indexes the levels that this count reports.
    virtual int debug_get_stack_level_count() const = 0;
    virtual int debug_get_stack_level_line(int p_level) const = 0;
    virtual String debug_get_stack_level_function(int p_level) const = 0;
    virtual String debug_get_stack_level_source(int p_level) const = 0;
    virtual void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values,
                                              int p_max_subitems = -1, int p_max_depth = -1) = 0;
    virtual void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values,
                                               int p_max_subitems = -1, int p_max_depth = -1) = 0;
    virtual ScriptInstance *debug_get_stack_level_instance(int p_level) { return nullptr; }
    virtual void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1,
                                   int p_max_depth = -1) = 0;
    virtual String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1,
                                                      int p_max_depth = -1) = 0;
    virtual Vector<StackInfo> debug_get_current_stack_info() { return Vector<StackInfo>(); }

    // reload_all_scripts and reload_tool_script must be implemented; reloading a given list is
    // optional and ignored by default.
    virtual void reload_all_scripts() = 0;
    virtual void reload_scripts(const Array &p_scripts, bool p_soft_reload) {}
    virtual void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) = 0;
    virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
    virtual void get_public_functions(List<MethodInfo> *p_functions) const = 0;
    virtual void get_public_constants(List<Pair<String, Variant>> *p_constants) const {}
    virtual void get_public_annotations(List<MethodInfo> *p_annotations) const {}
    virtual void profiling_start() = 0;
    virtual void profiling_stop() = 0;
    virtual void profiling_set_save_native_calls(bool p_enable) = 0;
    // Fill at most p_info_max records; answer how many were written.
    virtual int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) { return 0; }
    virtual int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) { return 0; }
    virtual void frame() {}
    // The base claims no global class type.
    virtual bool handles_global_class_type(const String &p_type) const { return false; }
    // Answers the global class name declared by the script at p_path, empty when there is none.
    // Any out pointer may be null, and the base writes none of them.
    virtual String get_global_class_name(const String &p_path, String *r_base_type = nullptr,
                                         String *r_icon_path = nullptr, bool *r_is_abstract = nullptr,
                                         bool *r_is_tool = nullptr) const {
        return String();
    }

    ScriptLanguage() {}

protected:
    static void _bind_methods();
};

VARIANT_ENUM_CAST(ScriptLanguage::ScriptNameCasing);

// Registry of script languages and of the project's global script classes.
class ScriptServer {
public:
    // register_language fails with ERR_UNAVAILABLE once all 16 slots are filled.
    enum {
        MAX_LANGUAGES = 16,
    };

private:
    // One record per class name; base may name another global class or a native class, which
    // get_global_class_native_base resolves.
    struct GlobalClassRecord {
        StringName language;
        String path;
        StringName base;
        bool is_abstract = false;
        bool is_tool = false;
    };

    static ScriptLanguage *_languages[MAX_LANGUAGES];
    // Number of filled slots, counted from slot 0.
    static int _language_count;
    static bool languages_ready;
    static Mutex languages_mutex;
    static bool scripting_enabled;
    static bool reload_scripts_on_save;
    static HashMap<StringName, GlobalClassRecord> global_classes;
    static thread_local bool languages_entered;

    // The registered languages, each once, in slot order.
    static LocalVector<ScriptLanguage *> _collect_languages();

public:
    static Error register_language(ScriptLanguage *p_language);
    static Error unregister_language(const ScriptLanguage *p_language);
    // Indices shift when a language is unregistered, so an index is meaningful only until the
    // table changes.
    static ScriptLanguage *get_language(int p_idx);
    static int get_language_count() { return _language_count; }

    // Must run before thread hooks or backtrace capture reach any language; finish_languages
    // undoes it, and both empty the global class map.
    static void init_languages();
    static void finish_languages();
    static bool are_languages_initialized();

    // Tell the languages that the calling thread starts or stops running script code.
    static void thread_enter();
    static void thread_exit();

    static bool is_scripting_enabled() { return scripting_enabled; }
    static bool is_reload_scripts_on_save_enabled() { return reload_scripts_on_save; }

    // Replaces any existing record for p_class; rejects a class that is its own base or whose base
    // already resolves back to it.
    static void add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language,
                                 const String &p_path, bool p_is_abstract, bool p_is_tool);
    static bool is_global_class(const StringName &p_class);
    // Both log an error and return an empty value for an unknown name.
    static String get_global_class_path(const String &p_class);
    static StringName get_global_class_native_base(const String &p_class);
    // Appends sorted names after the vector's existing contents.
    static void get_global_class_list(LocalVector<StringName> &r_global_classes);

    // One snapshot per ready language.
    static Vector<Ref<ScriptBacktrace>> capture_script_backtraces(bool p_include_variables = false);

    // Gives error reports their backtraces (installed as the error reporter's
    // provider at start-up, removed at shutdown).
    static void provide_error_backtraces(ScriptBacktraceConsumer p_consumer, void *p_userdata);
};
