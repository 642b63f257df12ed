/*
 * Gives the default behaviour shared by script instances, and the placeholder instance used when a
 * script cannot run. The base methods walk the script chain for argument counts and copy out
 * stored properties; otherwise they report that a call or fallback was not handled. The
 * placeholder keeps in values only property values that differ from the script's defaults. It
 * answers reads from values, then constants, then those defaults, and switches to the fallback
 * methods when the script enables placeholder fallback. update() brings its property list, values
 * and constants back in line with the script.
 */
#include "core/object/script_instance.h"

#include "core/object/script_language.h"

void ScriptInstance::get_property_state(List<Pair<StringName, Variant>> &state) {
    List<PropertyInfo> properties;
    get_property_list(&properties);
    for (const PropertyInfo &info : properties) {
        // Only properties marked for storage are saved. A property whose get fails is left out
        // rather than saved as nil.
        if (!(info.usage & PROPERTY_USAGE_STORAGE)) {
            continue;
        }
        const StringName name = info.name;
        Variant value;
        if (get(name, value)) {
            state.push_back(Pair<StringName, Variant>(name, value));
        }
    }
}

int ScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
    // The first script in the chain that knows the method wins, so a derived script's count hides
    // a base's. If none knows it, the result is 0 with r_is_valid false.
    for (Ref<Script> script = get_script(); script.is_valid(); script = script->get_base_script()) {
        bool valid = false;
        const int count = script->get_script_method_argument_count(p_method, &valid);
        if (valid) {
            if (r_is_valid) {
                *r_is_valid = true;
            }
            return count;
        }
    }
    if (r_is_valid) {
        *r_is_valid = false;
    }
    return 0;
}

Variant ScriptInstance::call_const(const StringName &p_method, const Variant **p_args, int p_argcount,
                                   Callable::CallError &r_error) {
    // Forwards to callp unchanged; a const call gets no extra guard here.
    return callp(p_method, p_args, p_argcount, r_error);
}

String ScriptInstance::to_string(bool *r_valid) {
    if (r_valid) {
        *r_valid = false;
    }
    return String();
}

void ScriptInstance::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
    if (r_valid) {
        *r_valid = false;
    }
}

Variant ScriptInstance::property_get_fallback(const StringName &p_name, bool *r_valid) {
    if (r_valid) {
        *r_valid = false;
    }
    return Variant();
}

Variant ScriptInstance::get_rpc_config() const {
    const Ref<Script> script = get_script();
    return script.is_valid() ? script->get_rpc_config() : Variant();
}

// Placeholder instances.

PlaceHolderScriptInstance::PlaceHolderScriptInstance(ScriptLanguage *p_language, Ref<Script> p_script, Object *p_owner)
    : owner(p_owner), language(p_language), script(p_script) {}

PlaceHolderScriptInstance::~PlaceHolderScriptInstance() {
    if (script.is_valid()) {
        // Tells the script this placeholder is being destroyed; this is skipped when no script is
        // set.
        script->placeholder_erased(this);
    }
}

bool PlaceHolderScriptInstance::_fallback_enabled() const {
    return script.is_valid() && script->is_placeholder_fallback_enabled();
}

bool PlaceHolderScriptInstance::_script_default(const StringName &p_name, Variant &r_default) const {
    return script.is_valid() && script->get_property_default_value(p_name, r_default);
}

bool PlaceHolderScriptInstance::set(const StringName &p_name, const Variant &p_value) {
    // In fallback mode set declines, which leaves the caller to go to property_set_fallback.
    if (_fallback_enabled()) {
        return false;
    }
    Variant default_value;
    const bool has_default = _script_default(p_name, default_value);
    // Example with a default of 5: a stored 7 set to 5 is erased, and set to 9 is replaced. A
    // stored value whose name has no default is kept whatever it is set to.
    if (values.has(p_name)) {
        if (has_default && p_value == default_value) {
            values.erase(p_name);
        } else {
            values[p_name] = p_value;
        }
        return true;
    }
    // A name that is neither stored nor given a default by the script is refused.
    if (!has_default) {
        return false;
    }
    // Only values that differ from the script's default are kept.
    if (p_value != default_value) {
        values[p_name] = p_value;
    }
    return true;
}

bool PlaceHolderScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
    if (const Variant *value = values.getptr(p_name)) {
        r_ret = *value;
        return true;
    }
    if (const Variant *constant = constants.getptr(p_name)) {
        r_ret = *constant;
        return true;
    }
    // Constants are still answered in fallback mode, but script defaults are not.
    if (_fallback_enabled()) {
        return false;
    }
    Variant default_value;
    if (_script_default(p_name, default_value)) {
        r_ret = default_value;
        return true;
    }
    return false;
}

void PlaceHolderScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
    for (const PropertyInfo &info : properties) {
        p_properties->push_back(info);
    }
}

Variant::Type PlaceHolderScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
    const Variant *found = values.getptr(p_name);
    // Defaults are not consulted, so a property sitting at its default reports NIL and invalid.
    if (found == nullptr) {
        found = constants.getptr(p_name);
    }
    if (r_is_valid) {
        *r_is_valid = found != nullptr;
    }
    return found ? found->get_type() : Variant::NIL;
}

void PlaceHolderScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
    if (!_fallback_enabled() && script.is_valid()) {
        // Fallback mode hides the script's methods, in the same way as has_method below.
        script->get_script_method_list(p_list);
    }
}

bool PlaceHolderScriptInstance::has_method(const StringName &p_method) const {
    if (_fallback_enabled()) {
        return false;
    }
    // Walks from the script through each base script until one has the method.
    for (Ref<Script> current = script; current.is_valid(); current = current->get_base_script()) {
        if (current->has_method(p_method)) {
            return true;
        }
    }
    return false;
}

int PlaceHolderScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
    if (r_is_valid) {
        *r_is_valid = false;
    }
    return 0;
}

Variant PlaceHolderScriptInstance::callp(const StringName &p_method, const Variant **p_args, int p_argcount,
                                         Callable::CallError &r_error) {
    // No script code runs in a placeholder, so every call fails as an invalid method.
    r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
    return Variant();
}

void PlaceHolderScriptInstance::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
    if (_fallback_enabled()) {
        values[p_name] = p_value;
        // A name not yet listed is added, typed by its value and hinted as a node when the value
        // is a Node object, so the property is listed and stored.
        bool listed = false;
        for (const PropertyInfo &info : properties) {
            if (info.name == String(p_name)) {
                listed = true;
                break;
            }
        }
        if (!listed) {
            const Object *object = p_value.get_validated_object();
            const bool is_node = object && object->is_class("Node");
            properties.push_back(PropertyInfo(p_value.get_type(), p_name,
                                              is_node ? PROPERTY_HINT_NODE_TYPE : PROPERTY_HINT_NONE, String(),
                                              PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE));
        }
    }
    if (r_valid) {
        *r_valid = false; // Never reported as taken, even when stored.
    }
}

Variant PlaceHolderScriptInstance::property_get_fallback(const StringName &p_name, bool *r_valid) {
    if (_fallback_enabled()) {
        const Variant *found = values.getptr(p_name);
        if (found == nullptr) {
            found = constants.getptr(p_name);
        }
        if (found) {
            if (r_valid) {
                *r_valid = true;
            }
            return *found;
        }
    }
    if (r_valid) {
        *r_valid = false;
    }
    return Variant();
}

void PlaceHolderScriptInstance::update(const List<PropertyInfo> &p_properties,
                                       const HashMap<StringName, Variant> &p_values) {
    const uint32_t marker_usage = PROPERTY_USAGE_GROUP | PROPERTY_USAGE_CATEGORY | PROPERTY_USAGE_SUBGROUP;
    HashSet<StringName> listed;
    for (const PropertyInfo &info : p_properties) {
        // Group, category and subgroup entries are headings, not properties, so they hold no
        // value.
        if (info.usage & marker_usage) {
            continue;
        }
        const StringName name = info.name;
        listed.insert(name);
        const Variant *stored = values.getptr(name);
        // A stored value is kept when the property accepts any type or its type still matches;
        // otherwise it is replaced by the given value, if one is given. Example: a stored int for
        // a property now typed String takes the entry from p_values.
        if (stored && (info.type == Variant::NIL || stored->get_type() == info.type)) {
            continue;
        }
        if (const Variant *fresh = p_values.getptr(name)) {
            values[name] = *fresh;
        }
    }
    properties = p_properties;

    List<StringName> to_remove;
    // Removals are collected first so that values is not changed while it is being walked. A value
    // is dropped when its name is no longer listed or it now equals the script default.
    for (const KeyValue<StringName, Variant> &E : values) {
        if (!listed.has(E.key)) {
            to_remove.push_back(E.key);
        }
        Variant default_value;
        if (_script_default(E.key, default_value) && default_value == E.value) {
            to_remove.push_back(E.key);
        }
    }
    for (const StringName &name : to_remove) {
        values.erase(name);
    }

    // Only the owner's current script instance notifies the owner, so a placeholder that is no
    // longer attached does not disturb it.
    if (owner && owner->get_script_instance() == this) {
        owner->notify_property_list_changed();
    }
    // Constants are rebuilt from scratch so that removed constants do not remain.
    constants.clear();
    if (script.is_valid()) {
        script->get_constants(&constants);
    }
}
