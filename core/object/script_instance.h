/*
 * Declares the interface each script language implements for the state of a script attached to one
 * object, plus the placeholder used when that script cannot run. Pure virtual methods must be
 * supplied; the others have defaults. The reference notifications tie an instance to RefCounted,
 * where returning false from the drop keeps the owner alive.
 */
#pragma once

#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/pair.h"
#include "core/variant/callable.h"

// The per-object state of an attached script, owned by that object. Each
// script language supplies its own implementation.
class ScriptInstance {
public:
    // Returns true when the name was handled here; false lets the caller try elsewhere, such as
    // the fallback methods.
    virtual bool set(const StringName &p_name, const Variant &p_value) = 0;
    virtual bool get(const StringName &p_name, Variant &r_ret) const = 0;
    virtual void get_property_list(List<PropertyInfo> *p_properties) const = 0;
    // r_is_valid may be null; when given, it tells whether the name is known.
    virtual Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const = 0;
    virtual void validate_property(PropertyInfo &p_property) const = 0;
    virtual bool property_can_revert(const StringName &p_name) const = 0;
    virtual bool property_get_revert(const StringName &p_name, Variant &r_ret) const = 0;
    virtual Object *get_owner_object() { return nullptr; }
    // The stored properties that read successfully, in property-list order.
    virtual void get_property_state(List<Pair<StringName, Variant>> &state);
    virtual void get_method_list(List<MethodInfo> *p_list) const = 0;
    virtual bool has_method(const StringName &p_method) const = 0;
    // Asks the script and then each base script.
    virtual int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
    virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount,
                          Callable::CallError &r_error) = 0;
    virtual Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount,
                               Callable::CallError &r_error);
    virtual void notification(int p_notification, bool p_reversed = false) = 0;
    virtual String to_string(bool *r_valid);
    // Called when a RefCounted owner gains its second owner.
    virtual void notify_reference_gained() {}
    // Returning false when the owner drops to one owner or none vetoes its destruction; the
    // default allows it.
    virtual bool notify_reference_dropped() { return true; }
    virtual Ref<Script> get_script() const = 0;
    virtual bool is_placeholder_instance() const { return false; }
    // Tried when set or get declined; the default reports the property as not handled.
    virtual void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid);
    virtual Variant property_get_fallback(const StringName &p_name, bool *r_valid);
    virtual Variant get_rpc_config() const;
    virtual ScriptLanguage *get_language() = 0;

    virtual ~ScriptInstance() {}
};

// Stands in for the instance of a script that cannot run: keeps the values
// assigned to its exported properties that differ from their defaults.
class PlaceHolderScriptInstance : public ScriptInstance {
    // The object this instance is attached to; it is not owned here.
    Object *owner = nullptr;
    List<PropertyInfo> properties;
    // Assigned values that differ from the script's defaults, plus, in fallback mode, each value
    // given to property_set_fallback.
    HashMap<StringName, Variant> values;
    // The script's constants, rebuilt by each update().
    HashMap<StringName, Variant> constants;
    ScriptLanguage *language = nullptr;
    // Held through a Ref, so the script is kept alive as long as this placeholder and can be told
    // of its destruction.
    Ref<Script> script;

    bool _fallback_enabled() const;
    // The script's default for p_name; false when it declares none.
    bool _script_default(const StringName &p_name, Variant &r_default) const;

public:
    bool set(const StringName &p_name, const Variant &p_value) override;
    bool get(const StringName &p_name, Variant &r_ret) const override;
    void get_property_list(List<PropertyInfo> *p_properties) const override;
    Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
    void validate_property(PropertyInfo &p_property) const override {}
    // A placeholder never offers a revert value.
    bool property_can_revert(const StringName &p_name) const override { return false; }
    bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return false; }
    Object *get_owner_object() override { return owner; }
    void get_method_list(List<MethodInfo> *p_list) const override;
    bool has_method(const StringName &p_method) const override;
    int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
    Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount,
                  Callable::CallError &r_error) override;
    // Notifications are ignored, since no script code can run here.
    void notification(int p_notification, bool p_reversed = false) override {}
    Ref<Script> get_script() const override { return script; }
    bool is_placeholder_instance() const override { return true; }
    void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr) override;
    Variant property_get_fallback(const StringName &p_name, bool *r_valid = nullptr) override;
    Variant get_rpc_config() const override { return Variant(); }
    ScriptLanguage *get_language() override { return language; }

    // Refreshes the property list, drops stale or default values and re-reads the constants.
    void update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_values);

    PlaceHolderScriptInstance(ScriptLanguage *p_language, Ref<Script> p_script, Object *p_owner);
    ~PlaceHolderScriptInstance() override;
};
