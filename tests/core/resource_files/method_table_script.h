/*
 * Provides a Script whose methods are native callables held in a std::map keyed by method name,
 * plus the ScriptInstance that dispatches calls into that map. instance_create ties a new
 * MethodTableScriptInstance to its owner object and to a Ref of the script. The instance's
 * has_method and callp both go through MethodTableScript::find, so adding or removing a map entry
 * changes what the owner answers, while the other Script and ScriptInstance overrides return fixed
 * values and accept no properties, signals or source. register_method_table_script puts the class
 * into ClassDB.
 */
#pragma once

#include "core/object/script_instance.h"
#include "core/object/script_language.h"

#include <functional>
#include <map>
#include <string>

// A script made of native functions by method name, standing in for a
// user script that overrides some of an engine class's virtual methods.
class MethodTableScript : public Script {
    ZYCLASS(MethodTableScript, Script);

public:
    using Method = std::function<Variant(Object *p_owner, const Variant **p_args, int p_argcount)>;

    // Returned by get_instance_base_type; RefCounted unless a test changes it.
    StringName base_type = "RefCounted";
    std::map<std::string, Method> methods;

    // Converts the StringName to a UTF-8 std::string for the lookup and returns a pointer into the
    // map, or null when the name is absent.
    const Method *find(const StringName &p_method) const {
        const auto it = methods.find(std::string(String(p_method).utf8().get_data()));
        return it == methods.end() ? nullptr : &it->second;
    }

    bool can_instantiate() const override { return true; }
    Ref<Script> get_base_script() const override { return Ref<Script>(); }
    StringName get_global_name() const override { return StringName(); }
    bool inherits_script(const Ref<Script> &p_script) const override { return false; }
    StringName get_instance_base_type() const override { return base_type; }
    ScriptInstance *instance_create(Object *p_this) override;
    bool instance_has(const Object *p_this) const override { return false; }
    bool has_source_code() const override { return false; }
    String get_source_code() const override { return String(); }
    void set_source_code(const String &p_code) override {}
    Error reload(bool p_keep_state) override { return OK; }
    bool has_method(const StringName &p_method) const override { return find(p_method) != nullptr; }
    MethodInfo get_method_info(const StringName &p_method) const override { return MethodInfo(p_method); }
    bool is_tool() const override { return false; }
    bool is_valid() const override { return true; }
    ScriptLanguage *get_language() const override { return nullptr; }
    bool has_script_signal(const StringName &p_signal) const override { return false; }
    void get_script_signal_list(List<MethodInfo> *r_signals) const override {}
    bool get_property_default_value(const StringName &p_property, Variant &r_value) const override { return false; }
    void get_script_method_list(List<MethodInfo> *p_list) const override {}
    void get_script_property_list(List<PropertyInfo> *p_list) const override {}
    void get_constants(HashMap<StringName, Variant> *p_constants) override {}
    Variant get_rpc_config() const override { return Variant(); }
};

class MethodTableScriptInstance : public ScriptInstance {
public:
    Object *owner = nullptr;
    Ref<MethodTableScript> script;

    bool set(const StringName &p_name, const Variant &p_value) override { return false; }
    bool get(const StringName &p_name, Variant &r_ret) const override { return false; }
    void get_property_list(List<PropertyInfo> *p_properties) const override {}
    Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override { return Variant::NIL; }
    void validate_property(PropertyInfo &p_property) const override {}
    bool property_can_revert(const StringName &p_name) const override { return false; }
    bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return false; }
    Object *get_owner_object() override { return owner; }
    void get_method_list(List<MethodInfo> *p_list) const override {}
    // Delegates to the script, so the answer follows its current map.
    bool has_method(const StringName &p_method) const override { return script->has_method(p_method); }
    Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount,
                  Callable::CallError &r_error) override {
        // A missing name sets CALL_ERROR_INVALID_METHOD and returns a nil Variant instead of
        // calling anything.
        const MethodTableScript::Method *method = script->find(p_method);
        if (!method) {
            r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
            return Variant();
        }
        r_error.error = Callable::CallError::CALL_OK;
        // Arguments go through unchecked; the callable also receives the owner so it can act on
        // the object the script is attached to.
        return (*method)(owner, p_args, p_argcount);
    }
    void notification(int p_notification, bool p_reversed) override {}
    Ref<Script> get_script() const override { return script; }
    ScriptLanguage *get_language() override { return nullptr; }
};

inline ScriptInstance *MethodTableScript::instance_create(Object *p_this) {
    MethodTableScriptInstance *instance = memnew(MethodTableScriptInstance);
    instance->owner = p_this;
    // Built through Variant so the instance holds a counted reference to this script and keeps it
    // alive.
    instance->script = Ref<MethodTableScript>(Variant(this));
    return instance;
}

// Registers the script class once per process.
inline void register_method_table_script() {
    // The flag alone is not enough: a ClassDB::cleanup between tests drops the record, so
    // class_exists is checked too and the class is registered again.
    static bool registered = false;
    if (!registered || !ClassDB::class_exists("MethodTableScript")) {
        registered = true;
        ClassDB::register_class<MethodTableScript>();
    }
}
