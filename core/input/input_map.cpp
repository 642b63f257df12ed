/*
 * Keeps the named input actions in a hash map from action name to a deadzone and an ordered list
 * of bound events, and decides whether an incoming event triggers an action. The constructor
 * registers the single instance and gives the settings store a callback that reports the built-in
 * actions. The destructor withdraws both, but only when it is the registered instance. Every
 * editing call first checks that the action exists and reports a missing one through
 * suggest_actions. event_is_action and event_get_index both go through event_get_action_status,
 * which reads an action event directly or walks the bindings in _find_event.
 */
#include "core/input/input_map.h"

#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/variant/vformat.h"

// The engine's required-object report for the event argument.
#define INPUT_MAP_REQUIRE_EVENT(m_retval, m_msg)                                                                       \
    if (unlikely(p_event.is_null())) {                                                                                 \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null.", m_msg);            \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

namespace input_map_impl {

// The settings store defines the built-in actions through this while the input map exists.
ProjectSettings::BuiltinInputActions builtin_actions_for_settings() {
    ProjectSettings::BuiltinInputActions actions;
    InputMap *map = InputMap::get_singleton();
    // With no input map the settings store gets an empty set of built-ins rather than a failure.
    if (!map) {
        return actions;
    }
    // get_builtins builds its cache on the first call; each cached list is then copied into an
    // Array under the same action name.
    for (const KeyValue<String, List<Ref<InputEvent>>> &entry : map->get_builtins()) {
        Array events;
        for (const Ref<InputEvent> &event : entry.value) {
            events.push_back(event);
        }
        actions.insert(entry.key, events);
    }
    return actions;
}

// An action that loses the binding holding it down must not stay pressed.
void release_if_pressed(const StringName &p_action) {
    Input *input = Input::get_singleton();
    // Does nothing when there is no Input singleton or the action is not pressed.
    if (input && input->is_action_pressed(p_action, false)) {
        input->action_release(p_action);
    }
}

} // namespace input_map_impl

InputMap::InputMap() {
    // A second construction reports an error and returns early, so the first instance stays
    // registered.
    ERR_FAIL_COND_MSG(singleton, "Singleton in InputMap already exists.");
    singleton = this;
    // From here on the settings store can ask for the built-in actions through
    // builtin_actions_for_settings.
    ProjectSettings::builtin_input_actions = &input_map_impl::builtin_actions_for_settings;
}

InputMap::~InputMap() {
    // Without this check, destroying a rejected second instance would clear the live instance's
    // registration and callback.
    if (singleton == this) {
        singleton = nullptr;
        ProjectSettings::builtin_input_actions = nullptr;
    }
}

bool InputMap::has_action(const StringName &p_action) const {
    return input_map.has(p_action);
}

TypedArray<StringName> InputMap::get_actions() {
    TypedArray<StringName> actions;
    for (const KeyValue<StringName, Action> &entry : input_map) {
        actions.push_back(entry.key);
    }
    return actions;
}

void InputMap::add_action(const StringName &p_action, float p_deadzone) {
    // A duplicate name is rejected, and the existing action keeps its deadzone and events
    // unchanged.
    ERR_FAIL_COND_MSG(input_map.has(p_action), vformat("InputMap already has action \"%s\".", String(p_action)));
    Action action;
    action.deadzone = p_deadzone;
    input_map.insert(p_action, action);
}

void InputMap::_add_action_bind_compat_97281(const StringName &p_action, float p_deadzone) {
    // Differs from add_action only in the default deadzone attached where it is bound,
    // DEFAULT_TOGGLE_DEADZONE.
    add_action(p_action, p_deadzone);
}

void InputMap::erase_action(const StringName &p_action) {
    ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
    // Removes the action together with its deadzone and all its bindings.
    input_map.erase(p_action);
}

float InputMap::action_get_deadzone(const StringName &p_action) {
    // An unknown action is reported and reads as 0.0.
    ERR_FAIL_COND_V_MSG(!input_map.has(p_action), 0.0f, suggest_actions(p_action));
    return input_map[p_action].deadzone;
}

void InputMap::action_set_deadzone(const StringName &p_action, float p_deadzone) {
    ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
    input_map[p_action].deadzone = p_deadzone;
}

void InputMap::action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
    INPUT_MAP_REQUIRE_EVENT(, "It's not a reference to a valid InputEvent object.");
    ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
    Action &action = input_map[p_action];
    // Uses the same exact, device-aware test as matching, so an existing binding counts as a
    // duplicate. For example, an event for device 0 is not added when the same input is already
    // bound for device -1.
    if (_find_event(action, p_event, true)) {
        return;
    }
    // New bindings go at the end, so a binding's position in inputs is the index that
    // event_get_index reports.
    action.inputs.push_back(p_event);
}

bool InputMap::action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
    INPUT_MAP_REQUIRE_EVENT(false, "");
    ERR_FAIL_COND_V_MSG(!input_map.has(p_action), false, suggest_actions(p_action));
    return _find_event(input_map[p_action], p_event, true) != nullptr;
}

void InputMap::action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
    INPUT_MAP_REQUIRE_EVENT(, "");
    ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
    Action &action = input_map[p_action];
    const List<Ref<InputEvent>>::Element *found = _find_event(action, p_event, true);
    if (found) {
        // Only the first matching binding is removed. The const_cast is needed because _find_event
        // hands back a const element of this same list.
        action.inputs.erase(const_cast<List<Ref<InputEvent>>::Element *>(found));
        // Any pressed state of the action is released, whichever binding produced it.
        input_map_impl::release_if_pressed(p_action);
    }
}

void InputMap::action_erase_events(const StringName &p_action) {
    ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
    // Releases a held action before its bindings are dropped, so it cannot stay pressed with no
    // binding left.
    input_map_impl::release_if_pressed(p_action);
    input_map[p_action].inputs.clear();
}

const List<Ref<InputEvent>> *InputMap::action_get_events(const StringName &p_action) {
    const Action *action = input_map.getptr(p_action);
    // Unlike the other accessors, this one reports no error for an unknown action; it returns
    // null, and _action_get_events turns that into an empty array.
    return action ? &action->inputs : nullptr;
}

TypedArray<InputEvent> InputMap::_action_get_events(const StringName &p_action) {
    TypedArray<InputEvent> events;
    if (const List<Ref<InputEvent>> *inputs = action_get_events(p_action)) {
        for (const Ref<InputEvent> &event : *inputs) {
            events.push_back(event);
        }
    }
    return events;
}

const List<Ref<InputEvent>>::Element *InputMap::_find_event(const Action &p_action, const Ref<InputEvent> &p_event,
                                                            bool p_exact_match, bool *r_pressed, float *r_strength,
                                                            float *r_raw_strength, int *r_event_index) const {
    // A null event matches nothing.
    ERR_FAIL_COND_V(p_event.is_null(), nullptr);
    // Each binding's device is compared with the incoming one. For example, an event from device 2
    // skips a binding for device 1 but tests bindings for device 2 or -1.
    const int device = p_event->get_device();
    // The index also advances past skipped bindings, in the loop increment, so it always equals
    // the position in inputs.
    int index = 0;
    for (const List<Ref<InputEvent>>::Element *E = p_action.inputs.front(); E; E = E->next(), index++) {
        const Ref<InputEvent> &bound = E->get();
        // A binding for device -1 answers every device.
        if (bound->get_device() != InputEvent::DEVICE_ID_EMULATION && bound->get_device() != device) {
            continue;
        }
        // The first matching binding wins, so list order decides which index is reported when
        // several match. action_match receives the action's deadzone.
        if (bound->action_match(p_event, p_exact_match, p_action.deadzone, r_pressed, r_strength, r_raw_strength)) {
            if (r_event_index) {
                *r_event_index = index;
            }
            return E;
        }
    }
    return nullptr;
}

bool InputMap::event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
    INPUT_MAP_REQUIRE_EVENT(false, "");
    return event_get_action_status(p_event, p_action, p_exact_match);
}

int InputMap::event_get_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
    int index = -1;
    // index is trusted only when the event triggers the action; no match, or an unknown action,
    // gives -1.
    const bool valid = event_get_action_status(p_event, p_action, p_exact_match, nullptr, nullptr, nullptr, &index);
    return valid ? index : -1;
}

bool InputMap::event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match,
                                       bool *r_pressed, float *r_strength, float *r_raw_strength,
                                       int *r_event_index) const {
    const Action *E = input_map.getptr(p_action);
    // An unknown action is reported and answers false.
    ERR_FAIL_COND_V_MSG(!E, false, suggest_actions(p_action));

    // An action event names its action directly; the bindings are not consulted.
    const InputEventAction *action_event = Object::cast_to<InputEventAction>(p_event.ptr());
    if (action_event) {
        const bool pressed = action_event->is_pressed();
        // A released action event reports zero strength whatever strength it carries. Raw strength
        // gets the same value.
        const float strength = pressed ? action_event->get_strength() : 0.0f;
        if (r_pressed) {
            *r_pressed = pressed;
        }
        if (r_strength) {
            *r_strength = strength;
        }
        if (r_raw_strength) {
            *r_raw_strength = strength;
        }
        if (r_event_index) {
            const int event_index = action_event->get_event_index();
            *r_event_index = event_index >= 0 ? event_index : E->inputs.size();
        }
        // The outputs are filled even when the event names a different action; only the return
        // value tells whether it matched.
        return action_event->get_action() == p_action;
    }
    // Any other kind of event is tested against the bindings in list order.
    return _find_event(*E, p_event, p_exact_match, r_pressed, r_strength, r_raw_strength, r_event_index) != nullptr;
}

String InputMap::suggest_actions(const StringName &p_action) const {
    const String requested = p_action;
    float best = 0.0f;
    StringName best_name;
    for (const KeyValue<StringName, Action> &entry : input_map) {
        const float similarity = String(entry.key).similarity(requested);
        // The strict comparison keeps the first of equal scores in map iteration order, and a
        // score of 0 never counts. With an empty map, best stays 0.
        if (similarity > best) {
            best = similarity;
            best_name = entry.key;
        }
    }
    String text = vformat("The InputMap action \"%s\" doesn't exist.", requested);
    // The hint needs a score of at least 0.4; a best score of 0.35 gives only the "doesn't exist"
    // sentence.
    if (best >= 0.4) {
        text += vformat(" Did you mean \"%s\"?", String(best_name));
    }
    return text;
}

String InputMap::get_action_description(const StringName &p_action) const {
    ERR_FAIL_COND_V_MSG(!input_map.has(p_action), String(), suggest_actions(p_action));
    const Action *action = input_map.getptr(p_action);
    String text;
    for (const Ref<InputEvent> &event : action->inputs) {
        // Only key bindings are described. An action bound only to joypad events therefore gets
        // the no-inputs text.
        if (!Object::cast_to<InputEventKey>(event.ptr())) {
            continue;
        }
        if (!text.is_empty()) {
            // Keys are joined with a translated " or "; two keys give "first or second".
            text += RTR(" or ");
        }
        text += event->as_text();
    }
    return text.is_empty() ? RTR("Action has no bound inputs") : text;
}

void InputMap::load_from_project_settings() {
    // Clearing first drops every action added at run time and any action no longer in the
    // settings.
    input_map.clear();

    ProjectSettings *settings = ProjectSettings::get_singleton();
    List<PropertyInfo> properties;
    // With no settings store the property list stays empty, so the map is left empty, but the
    // signal is still emitted.
    if (settings) {
        settings->get_property_list(&properties);
    }
    for (const PropertyInfo &property : properties) {
        const String key = property.name;
        if (!key.begins_with("input/")) {
            continue;
        }
        // The name is everything after the first slash: "input/ui_left" gives "ui_left", and
        // "input/a/b" gives "a/b".
        const String name = key.substr(key.find("/") + 1);
        const Dictionary action = settings->get_setting_with_override(property.name);
        // A missing deadzone falls back to DEFAULT_DEADZONE (0.2), and missing events fall back to
        // an empty array.
        const float deadzone = action.has("deadzone") ? float(action["deadzone"]) : DEFAULT_DEADZONE;
        const Array events = action.get("events", Array());

        // For a repeated name, add_action reports it and keeps the first deadzone, but the later
        // entry's events are still appended, minus exact duplicates.
        add_action(name, deadzone);
        for (int i = 0; i < events.size(); i++) {
            const Ref<InputEvent> event = events[i];
            // Entries that are not valid InputEvent references are dropped without a report.
            if (event.is_valid()) {
                action_add_event(name, event);
            }
        }
    }
    emit_signal("project_settings_loaded");
}

void InputMap::_bind_methods() {
    ClassDB::bind_method("has_action", &InputMap::has_action);
    ClassDB::bind_method("get_actions", &InputMap::get_actions);
    // Scripts get DEFAULT_DEADZONE as the default here, the same as callers in C++.
    ClassDB::bind_method("add_action", &InputMap::add_action, DEFVAL(DEFAULT_DEADZONE));
    ClassDB::bind_method("erase_action", &InputMap::erase_action);
    ClassDB::bind_method("get_action_description", &InputMap::get_action_description);
    ClassDB::bind_method("action_set_deadzone", &InputMap::action_set_deadzone);
    ClassDB::bind_method("action_get_deadzone", &InputMap::action_get_deadzone);
    ClassDB::bind_method("action_add_event", &InputMap::action_add_event);
    ClassDB::bind_method("action_has_event", &InputMap::action_has_event);
    ClassDB::bind_method("action_erase_event", &InputMap::action_erase_event);
    ClassDB::bind_method("action_erase_events", &InputMap::action_erase_events);
    // Scripts see the array-returning wrapper under the name action_get_events.
    ClassDB::bind_method("action_get_events", &InputMap::_action_get_events);
    ClassDB::bind_method("event_is_action", &InputMap::event_is_action, DEFVAL(false));
    ClassDB::bind_method("load_from_project_settings", &InputMap::load_from_project_settings);

    ADD_SIGNAL(MethodInfo("project_settings_loaded"));
}

void InputMap::_bind_compatibility_methods() {
    // The older add_action signature stays callable, with DEFAULT_TOGGLE_DEADZONE as its default.
    ClassDB::bind_compatibility_method("add_action", &InputMap::_add_action_bind_compat_97281,
                                       DEFVAL(DEFAULT_TOGGLE_DEADZONE));
}

#undef INPUT_MAP_REQUIRE_EVENT
