#pragma once

#include "core/input/input_event.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/typed_array.h"

// The game's named input actions: each a deadzone and an ordered list of bound
// events. Answers whether an incoming event triggers an action, how strongly,
// and which bound event matched.
class InputMap : public Object {
    ZYCLASS(InputMap, Object);

public:
    struct Action {
        float deadzone = 0;
        List<Ref<InputEvent>> inputs;
    };

    static constexpr float DEFAULT_DEADZONE = 0.2f;
    // The default of the older script binding of add_action, and of the built-in actions.
    static constexpr float DEFAULT_TOGGLE_DEADZONE = 0.5f;

private:
    static inline InputMap *singleton = nullptr;

    HashMap<StringName, Action> input_map;
    HashMap<String, List<Ref<InputEvent>>> builtin_action_cache;

    const List<Ref<InputEvent>>::Element *_find_event(const Action &p_action, const Ref<InputEvent> &p_event,
                                                      bool p_exact_match = false, bool *r_pressed = nullptr,
                                                      float *r_strength = nullptr, float *r_raw_strength = nullptr,
                                                      int *r_event_index = nullptr) const;
    TypedArray<InputEvent> _action_get_events(const StringName &p_action);
    void _add_action_bind_compat_97281(const StringName &p_action, float p_deadzone = DEFAULT_TOGGLE_DEADZONE);

protected:
    static void _bind_methods();
    static void _bind_compatibility_methods();

public:
    static InputMap *get_singleton() { return singleton; }

    bool has_action(const StringName &p_action) const;
    TypedArray<StringName> get_actions();
    void add_action(const StringName &p_action, float p_deadzone = DEFAULT_DEADZONE);
    void erase_action(const StringName &p_action);

    float action_get_deadzone(const StringName &p_action);
    void action_set_deadzone(const StringName &p_action, float p_deadzone);
    void action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event);
    bool action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event);
    void action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event);
    void action_erase_events(const StringName &p_action);

    // Null for an unknown action.
    const List<Ref<InputEvent>> *action_get_events(const StringName &p_action);
    bool event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
    int event_get_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
    bool event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false,
                                 bool *r_pressed = nullptr, float *r_strength = nullptr,
                                 float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;

    const HashMap<StringName, Action> &get_action_map() const { return input_map; }
    void load_from_project_settings();

    String get_action_description(const StringName &p_action) const;
    // The report for a missing action, with the closest known name when one is close enough.
    String suggest_actions(const StringName &p_action) const;

    // The engine's own "ui_" actions with their default events, built on first use.
    const HashMap<String, List<Ref<InputEvent>>> &get_builtins();

    InputMap();
    ~InputMap() override;
};
