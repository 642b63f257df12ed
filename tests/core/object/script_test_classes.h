/*
 * Provides a minimal script, its instance and a script language for tests of the scripting layer.
 * TestScript has a fixed shape: one int property "health" defaulting to 100, the method heal, the
 * signal hurt and the constant MAX. instance_create builds a TestScriptInstance tied to the owner
 * object and holding a reference to the script. The instance stores health itself, answers heal by
 * adding its single argument, and writes notifications and reference changes into vectors the test
 * supplies. TestLanguage serves a call stack the test fills in, fixed locals, members and globals,
 * and counts init, finish and thread entry and exit.
 */
#pragma once

#include "core/object/script_instance.h"
#include "core/object/script_language.h"

#include <string>
#include <vector>

// A script whose instances keep one variable, "health", declare the signal
// "hurt" and the method "heal", and answer calls of "heal" themselves.
class TestScript : public Script {
    ZYCLASS(TestScript, Script);

public:
    // Switches set by tests and read by is_abstract, can_instantiate and
    // is_placeholder_fallback_enabled.
    bool abstract = false;
    bool instantiable = true;
    bool fallback = false;
    // Returned by get_base_script; empty unless a test sets it.
    Ref<Script> base;
    // Only get_property_default_value reads this map; the constructor seeds health with 100,
    // matching the instance's starting value.
    HashMap<StringName, Variant> defaults;
    // Counts placeholder_erased callbacks.
    int placeholders_erased = 0;

    TestScript() { defaults["health"] = 100; }

    bool can_instantiate() const override { return instantiable; }
    Ref<Script> get_base_script() const override { return base; }
    StringName get_global_name() const override { return StringName(); }
    // No script inheritance is modelled: the answer is always false.
    bool inherits_script(const Ref<Script> &p_script) const override { return false; }
    StringName get_instance_base_type() const override { return "Object"; }
    ScriptInstance *instance_create(Object *p_this) override;
    // Reports false even for objects that hold an instance of this script.
    bool instance_has(const Object *p_this) const override { return false; }
    bool has_source_code() const override { return false; }
    String get_source_code() const override { return String(); }
    void set_source_code(const String &p_code) override {}
    Error reload(bool p_keep_state) override { return OK; }
    bool has_method(const StringName &p_method) const override { return p_method == StringName("heal"); }
    // Any name other than heal yields an empty MethodInfo.
    MethodInfo get_method_info(const StringName &p_method) const override {
        return has_method(p_method) ? MethodInfo("heal", PropertyInfo(Variant::INT, "amount")) : MethodInfo();
    }
    bool is_tool() const override { return false; }
    bool is_valid() const override { return true; }
    bool is_abstract() const override { return abstract; }
    ScriptLanguage *get_language() const override { return nullptr; }
    bool has_script_signal(const StringName &p_signal) const override { return p_signal == StringName("hurt"); }
    // Appends without clearing, so the caller's existing entries stay.
    void get_script_signal_list(List<MethodInfo> *r_signals) const override {
        r_signals->push_back(MethodInfo("hurt"));
    }
    // On a miss r_value is left untouched; the return value says whether a default exists.
    bool get_property_default_value(const StringName &p_property, Variant &r_value) const override {
        const Variant *value = defaults.getptr(p_property);
        if (value) {
            r_value = *value;
        }
        return value != nullptr;
    }
    void get_script_method_list(List<MethodInfo> *p_list) const override { p_list->push_back(get_method_info("heal")); }
    void get_script_property_list(List<PropertyInfo> *p_list) const override {
        p_list->push_back(PropertyInfo(Variant::INT, "health"));
    }
    // Adds or overwrites MAX = 999 in the caller's map.
    void get_constants(HashMap<StringName, Variant> *p_constants) override { (*p_constants)["MAX"] = 999; }
    bool is_placeholder_fallback_enabled() const override { return fallback; }
    void placeholder_erased(PlaceHolderScriptInstance *p_placeholder) override { placeholders_erased++; }
    Variant get_rpc_config() const override { return Variant(); }
};

class TestScriptInstance : public ScriptInstance {
public:
    // Set by instance_create; the instance does not own it.
    Object *owner = nullptr;
    // A counted reference, so the script stays alive at least as long as its instance.
    Ref<TestScript> script;
    int64_t health = 100;
    // Optional logs owned by the test; while null, nothing is recorded.
    std::vector<int> *notifications = nullptr;
    std::vector<std::string> *reference_events = nullptr;
    // Value that notify_reference_dropped returns after logging.
    bool allow_death = true;

    bool set(const StringName &p_name, const Variant &p_value) override {
        if (p_name != StringName("health")) {
            return false;
        }
        // The Variant is converted to int64 on assignment.
        health = p_value;
        return true;
    }
    bool get(const StringName &p_name, Variant &r_ret) const override {
        if (p_name != StringName("health")) {
            return false;
        }
        r_ret = health;
        return true;
    }
    void get_property_list(List<PropertyInfo> *p_properties) const override {
        p_properties->push_back(PropertyInfo(Variant::INT, "health"));
    }
    // INT is reported for every name, including unknown ones, and r_is_valid is not written.
    Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override { return Variant::INT; }
    void validate_property(PropertyInfo &p_property) const override {}
    bool property_can_revert(const StringName &p_name) const override { return false; }
    bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return false; }
    Object *get_owner_object() override { return owner; }
    // Both delegate to the script so the instance's methods always match the script's.
    void get_method_list(List<MethodInfo> *p_list) const override { script->get_script_method_list(p_list); }
    bool has_method(const StringName &p_method) const override { return script->has_method(p_method); }
    Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount,
                  Callable::CallError &r_error) override {
        // The name is checked before the count, so a wrong name with a wrong count reports an
        // invalid method.
        if (p_method != StringName("heal")) {
            r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
            return Variant();
        }
        if (p_argcount != 1) {
            // 0 arguments gives too few and 2 or more gives too many; expected is 1 either way.
            r_error.error = p_argcount < 1 ? Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS
                                           : Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
            r_error.expected = 1;
            return Variant();
        }
        r_error.error = Callable::CallError::CALL_OK;
        // For example, health 100 and heal(25) leave health at 125 and return 125.
        health += int64_t(*p_args[0]);
        return health;
    }
    // p_reversed is ignored; each notification is logged in arrival order.
    void notification(int p_notification, bool p_reversed) override {
        if (notifications) {
            notifications->push_back(p_notification);
        }
    }
    void notify_reference_gained() override {
        if (reference_events) {
            reference_events->push_back("gained");
        }
    }
    bool notify_reference_dropped() override {
        if (reference_events) {
            reference_events->push_back("dropped");
        }
        return allow_death;
    }
    Ref<Script> get_script() const override { return script; }
    ScriptLanguage *get_language() override { return nullptr; }
};

inline ScriptInstance *TestScript::instance_create(Object *p_this) {
    TestScriptInstance *instance = memnew(TestScriptInstance);
    instance->owner = p_this;
    // The raw pointer is wrapped in a Variant to build the Ref, giving the instance a counted
    // reference to this script.
    instance->script = Ref<TestScript>(Variant(this));
    return instance;
}

// A language with a fixed call stack, globals and per-level variables.
class TestLanguage : public ScriptLanguage {
    ZYCLASS(TestLanguage, ScriptLanguage);

public:
    // Tests may change these; get_recognized_extensions reports extension.
    String name = "TestScript";
    String extension = "ts";
    String type = "TestScript";
    // Filled by the test; the stack-level queries index it directly, so a level must lie below its
    // size.
    Vector<StackInfo> stack;
    int inits = 0;
    int finishes = 0;
    // Count thread_enter and thread_exit calls so tests can check that they pair up.
    int thread_enters = 0;
    int thread_exits = 0;

    String get_name() const override { return name; }
    void init() override { inits++; }
    String get_type() const override { return type; }
    String get_extension() const override { return extension; }
    void finish() override { finishes++; }
    Vector<String> get_reserved_words() const override { return Vector<String>(); }
    bool is_control_flow_keyword(const String &p_string) const override { return false; }
    Vector<String> get_comment_delimiters() const override { return Vector<String>(); }
    Vector<String> get_string_delimiters() const override { return Vector<String>(); }
    Script *create_script() const override { return nullptr; }
    bool supports_builtin_mode() const override { return false; }
    int find_function(const String &p_function, const String &p_code) const override { return -1; }
    String make_function(const String &p_class, const String &p_name, const Vector<String> &p_args) const override {
        return String();
    }
    void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const override {}
    void add_global_constant(const StringName &p_variable, const Variant &p_value) override {}
    void thread_enter() override { thread_enters++; }
    void thread_exit() override { thread_exits++; }
    String debug_get_error() const override { return String(); }
    int debug_get_stack_level_count() const override { return stack.size(); }
    int debug_get_stack_level_line(int p_level) const override { return stack[p_level].line; }
    String debug_get_stack_level_function(int p_level) const override { return stack[p_level].func; }
    String debug_get_stack_level_source(int p_level) const override { return stack[p_level].file; }
    void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems,
                                      int p_max_depth) override {
        // One local per level: level 2 gives "local_2" with value 20.
        p_locals->push_back("local_" + itos(p_level));
        p_values->push_back(p_level * 10);
    }
    void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values,
                                       int p_max_subitems, int p_max_depth) override {
        p_members->push_back("member");
        p_members->push_back("unpaired"); // One value short: pairing stops.
        p_values->push_back(true);
    }
    void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems,
                           int p_max_depth) override {
        // A single global, VERSION = 3.
        p_globals->push_back("VERSION");
        p_values->push_back(3);
    }
    String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems,
                                              int p_max_depth) override {
        return String();
    }
    // Returns a copy of the whole stack the test set.
    Vector<StackInfo> debug_get_current_stack_info() override { return stack; }
    void reload_all_scripts() override {}
    void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override {}
    void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back(extension); }
    void get_public_functions(List<MethodInfo> *p_functions) const override {}
    void profiling_start() override {}
    void profiling_stop() override {}
    void profiling_set_save_native_calls(bool p_enable) override {}
};
