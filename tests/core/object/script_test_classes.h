#pragma once

#include "core/object/script_instance.h"
#include "core/object/script_language.h"

// A script whose instances keep one variable, "health", declare the signal
// "hurt" and the method "heal", and answer calls of "heal" themselves.
class TestScript : public Script {
    ZYCLASS(TestScript, Script);

public:
    bool abstract = false;
    bool instantiable = true;
    bool fallback = false;
    Ref<Script> base;
    HashMap<StringName, Variant> defaults;
    int placeholders_erased = 0;

    TestScript() { defaults["health"] = 100; }

    bool can_instantiate() const override { return instantiable; }
    Ref<Script> get_base_script() const override { return base; }
    StringName get_global_name() const override { return StringName(); }
    bool inherits_script(const Ref<Script> &p_script) const override { return false; }
    StringName get_instance_base_type() const override { return "Object"; }
    ScriptInstance *instance_create(Object *p_this) override;
    bool instance_has(const Object *p_this) const override { return false; }
    bool has_source_code() const override { return false; }
    String get_source_code() const override { return String(); }
    void set_source_code(const String &p_code) override {}
    Error reload(bool p_keep_state) override { return OK; }
    bool has_method(const StringName &p_method) const override { return p_method == StringName("heal"); }
    MethodInfo get_method_info(const StringName &p_method) const override {
        return has_method(p_method) ? MethodInfo("heal", PropertyInfo(Variant::INT, "amount")) : MethodInfo();
    }
    bool is_tool() const override { return false; }
    bool is_valid() const override { return true; }
    bool is_abstract() const override { return abstract; }
    ScriptLanguage *get_language() const override { return nullptr; }
    bool has_script_signal(const StringName &p_signal) const override { return p_signal == StringName("hurt"); }
    void get_script_signal_list(List<MethodInfo> *r_signals) const override {
        r_signals->push_back(MethodInfo("hurt"));
    }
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
    void get_constants(HashMap<StringName, Variant> *p_constants) override { (*p_constants)["MAX"] = 999; }
    bool is_placeholder_fallback_enabled() const override { return fallback; }
    void placeholder_erased(PlaceHolderScriptInstance *p_placeholder) override { placeholders_erased++; }
    Variant get_rpc_config() const override { return Variant(); }
};

class TestScriptInstance : public ScriptInstance {
public:
    Object *owner = nullptr;
    Ref<TestScript> script;
    int64_t health = 100;
    std::vector<int> *notifications = nullptr;

    bool set(const StringName &p_name, const Variant &p_value) override {
        if (p_name != StringName("health")) {
            return false;
        }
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
    Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override { return Variant::INT; }
    void validate_property(PropertyInfo &p_property) const override {}
    bool property_can_revert(const StringName &p_name) const override { return false; }
    bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return false; }
    Object *get_owner_object() override { return owner; }
    void get_method_list(List<MethodInfo> *p_list) const override { script->get_script_method_list(p_list); }
    bool has_method(const StringName &p_method) const override { return script->has_method(p_method); }
    Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount,
                  Callable::CallError &r_error) override {
        if (p_method != StringName("heal")) {
            r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
            return Variant();
        }
        if (p_argcount != 1) {
            r_error.error = p_argcount < 1 ? Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS
                                           : Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
            r_error.expected = 1;
            return Variant();
        }
        r_error.error = Callable::CallError::CALL_OK;
        health += int64_t(*p_args[0]);
        return health;
    }
    void notification(int p_notification, bool p_reversed) override {
        if (notifications) {
            notifications->push_back(p_notification);
        }
    }
    Ref<Script> get_script() const override { return script; }
    ScriptLanguage *get_language() override { return nullptr; }
};

inline ScriptInstance *TestScript::instance_create(Object *p_this) {
    TestScriptInstance *instance = memnew(TestScriptInstance);
    instance->owner = p_this;
    instance->script = Ref<TestScript>(Variant(this));
    return instance;
}
