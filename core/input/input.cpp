#include "core/input/input.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/default_controller_mappings.h"
#include "core/input/input_map.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

// An object argument that must not be null, reported in the class database's
// shape for required parameters.
#define INPUT_REQUIRE_EVENT_V(m_event, m_retval)                                                                       \
    if (unlikely((m_event).is_null())) {                                                                               \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null.");                   \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

#define INPUT_REQUIRE_EVENT(m_event)                                                                                   \
    if (unlikely((m_event).is_null())) {                                                                               \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null.");                   \
        return;                                                                                                        \
    } else                                                                                                             \
        ((void)0)

namespace {

uint64_t input_ticks_usec() {
    return OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
}

struct InputFrameClock {
    uint64_t physics = 0;
    uint64_t process = 0;
    bool in_physics = false;
};

InputFrameClock input_frame_clock() {
    InputFrameClock clock;
    if (const Engine *engine = Engine::get_singleton()) {
        clock.physics = engine->get_physics_frames();
        clock.process = engine->get_process_frames();
        clock.in_physics = engine->is_in_physics_frame();
    }
    return clock;
}

} // namespace

// ---------------------------------------------------------------------------
// Velocity estimation.

void Input::VelocityEstimator::add_sample(const Vector2 &p_motion, const Vector2 &p_screen_motion) {
    add_sample_at(p_motion, p_screen_motion, input_ticks_usec());
}

void Input::VelocityEstimator::add_sample_at(const Vector2 &p_motion, const Vector2 &p_screen_motion,
                                             uint64_t p_now_usec) {
    const uint32_t elapsed_usec = uint32_t(p_now_usec - last_tick_usec);
    const float elapsed = float(double(elapsed_usec) / 1000000.0);
    last_tick_usec = p_now_usec;

    if (elapsed > max_interval) {
        // A long gap starts a new window with this sample's motion.
        velocity = Vector2();
        screen_velocity = Vector2();
        pending_motion = p_motion;
        pending_screen_motion = p_screen_motion;
        pending_time = 0.0f;
        return;
    }
    pending_motion += p_motion;
    pending_screen_motion += p_screen_motion;
    pending_time += elapsed;
    if (pending_time < min_interval) {
        return;
    }
    velocity = pending_motion / pending_time;
    screen_velocity = pending_screen_motion / pending_time;
    pending_motion = Vector2();
    pending_screen_motion = Vector2();
    pending_time = 0.0f;
}

void Input::VelocityEstimator::restart() {
    restart_at(input_ticks_usec());
}

void Input::VelocityEstimator::restart_at(uint64_t p_now_usec) {
    last_tick_usec = p_now_usec;
    velocity = Vector2();
    screen_velocity = Vector2();
    pending_motion = Vector2();
    pending_screen_motion = Vector2();
    pending_time = 0.0f;
}

// ---------------------------------------------------------------------------
// Intake and dispatch.

void Input::parse_input_event(const Ref<InputEvent> &p_event) {
    MutexLock lock(input_lock);
    INPUT_REQUIRE_EVENT(p_event);

    if (use_accumulated_input) {
        List<Ref<InputEvent>>::Element *last = buffered_events.back();
        if (!last || !last->get()->accumulate(p_event)) {
            buffered_events.push_back(p_event);
        }
    } else if (agile_input_event_flushing) {
        buffered_events.push_back(p_event);
    } else {
        _parse_input_event_impl(p_event, false);
    }
}

void Input::flush_buffered_events() {
    MutexLock lock(input_lock);
    // Removed before parsing: dispatch runs unlocked and may queue more.
    while (List<Ref<InputEvent>>::Element *first = buffered_events.front()) {
        const Ref<InputEvent> event = first->get();
        buffered_events.pop_front();
        _parse_input_event_impl(event, false);
    }
}

void Input::_dispatch_unlocked(const Ref<InputEvent> &p_event) {
    // The receiver may call back into Input, and other threads may queue events meanwhile.
    input_lock.unlock();
    event_dispatch_function(p_event);
    input_lock.lock();
}

void Input::_parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated) {
    InputEvent *event = p_event.ptr();
    if (const InputEventKey *key = Object::cast_to<InputEventKey>(event)) {
        _update_key_state(key);
    }
    if (Object::cast_to<InputEventMouseButton>(event)) {
        _parse_mouse_button(p_event, p_is_emulated);
    }
    if (Object::cast_to<InputEventMouseMotion>(event)) {
        _parse_mouse_motion(p_event, p_is_emulated);
    }
    if (const InputEventScreenTouch *touch = Object::cast_to<InputEventScreenTouch>(event)) {
        _parse_screen_touch(touch);
    }
    if (InputEventScreenDrag *drag = Object::cast_to<InputEventScreenDrag>(event)) {
        _parse_screen_drag(drag);
    }
    if (const InputEventJoypadButton *button = Object::cast_to<InputEventJoypadButton>(event)) {
        const int joy_key = _joy_key(button->get_device(), int(button->get_button_index()));
        if (button->is_pressed()) {
            pressed_joy_buttons.insert(joy_key);
        } else {
            pressed_joy_buttons.erase(joy_key);
        }
    }
    if (const InputEventJoypadMotion *motion = Object::cast_to<InputEventJoypadMotion>(event)) {
        set_joy_axis(motion->get_device(), motion->get_axis(), motion->get_axis_value());
    }
    if (Object::cast_to<InputEventGesture>(event) && event_dispatch_function) {
        _dispatch_unlocked(p_event);
    }
    if (!_update_actions(p_event)) {
        return;
    }
    if (event_dispatch_function) {
        _dispatch_unlocked(p_event);
    }
}

void Input::_update_key_state(const InputEventKey *p_key) {
    if (p_key->is_echo()) {
        return;
    }
    RBSet<Key> *const sets[3] = {&pressed_keys, &pressed_physical_keys, &pressed_key_labels};
    const Key codes[3] = {p_key->get_keycode(), p_key->get_physical_keycode(), p_key->get_key_label()};
    for (int i = 0; i < 3; i++) {
        if (codes[i] == Key::NONE) {
            continue;
        }
        if (p_key->is_pressed()) {
            sets[i]->insert(codes[i]);
        } else {
            sets[i]->erase(codes[i]);
        }
    }
}

void Input::_parse_mouse_button(const Ref<InputEvent> &p_event, bool p_is_emulated) {
    const InputEventMouseButton *button = Object::cast_to<InputEventMouseButton>(p_event.ptr());
    const int64_t bit = int64_t(mouse_button_to_mask(button->get_button_index()));
    if (button->is_pressed()) {
        mouse_button_mask = int64_t(mouse_button_mask) | bit;
    } else {
        mouse_button_mask = int64_t(mouse_button_mask) & ~bit;
    }
    mouse_position = button->get_global_position();

    if (!event_dispatch_function || !emulate_touch_from_mouse || p_is_emulated ||
        button->get_button_index() != MouseButton::LEFT) {
        return;
    }
    Ref<InputEventScreenTouch> touch;
    touch.instantiate();
    touch->set_device(InputEvent::DEVICE_ID_EMULATION);
    touch->set_pressed(button->is_pressed());
    touch->set_canceled(button->is_canceled());
    touch->set_position(button->get_position());
    touch->set_double_tap(button->is_double_click());
    touch->set_window_id(button->get_window_id());
    _dispatch_unlocked(touch);
}

void Input::_parse_mouse_motion(const Ref<InputEvent> &p_event, bool p_is_emulated) {
    const InputEventMouseMotion *motion = Object::cast_to<InputEventMouseMotion>(p_event.ptr());
    mouse_position = motion->get_global_position();
    mouse_velocity_estimator.add_sample(motion->get_relative(), motion->get_relative_screen_position());

    if (!event_dispatch_function || !emulate_touch_from_mouse || p_is_emulated ||
        !motion->get_button_mask().has_flag(MouseButtonMask::LEFT)) {
        return;
    }
    Ref<InputEventScreenDrag> drag;
    drag.instantiate();
    drag->set_device(InputEvent::DEVICE_ID_EMULATION);
    drag->set_position(motion->get_global_position());
    drag->set_relative(motion->get_relative());
    drag->set_relative_screen_position(motion->get_relative_screen_position());
    drag->set_tilt(motion->get_tilt());
    drag->set_pen_inverted(motion->get_pen_inverted());
    drag->set_pressure(motion->get_pressure());
    drag->set_velocity(get_last_mouse_velocity());
    drag->set_screen_velocity(get_last_mouse_screen_velocity());
    _dispatch_unlocked(drag);
}

void Input::_parse_screen_touch(const InputEventScreenTouch *p_touch) {
    const int index = p_touch->get_index();
    if (p_touch->is_pressed()) {
        touch_velocity_estimators[index].restart();
    } else {
        touch_velocity_estimators.erase(index);
    }
    if (!emulate_mouse_from_touch) {
        return;
    }
    if (p_touch->is_pressed()) {
        if (mouse_touch_index != -1) {
            return;
        }
        mouse_touch_index = index;
    } else {
        if (index != mouse_touch_index) {
            return;
        }
        mouse_touch_index = -1;
    }
    Ref<InputEventMouseButton> button;
    button.instantiate();
    button->set_device(InputEvent::DEVICE_ID_EMULATION);
    button->set_position(p_touch->get_position());
    button->set_global_position(p_touch->get_position());
    button->set_pressed(p_touch->is_pressed());
    button->set_canceled(p_touch->is_canceled());
    button->set_button_index(MouseButton::LEFT);
    button->set_double_click(p_touch->is_double_tap());
    button->set_window_id(p_touch->get_window_id());
    int64_t mask = int64_t(mouse_button_mask) & ~int64_t(MouseButtonMask::LEFT);
    if (p_touch->is_pressed()) {
        mask |= int64_t(MouseButtonMask::LEFT);
    }
    button->set_button_mask(BitField<MouseButtonMask>(mask));
    _parse_input_event_impl(button, true);
}

void Input::_parse_screen_drag(InputEventScreenDrag *p_drag) {
    const int index = p_drag->get_index();
    VelocityEstimator *estimator = touch_velocity_estimators.getptr(index);
    if (!estimator) {
        VelocityEstimator fresh;
        fresh.restart();
        estimator = &touch_velocity_estimators.insert(index, fresh)->value;
    }
    estimator->add_sample(p_drag->get_relative(), p_drag->get_relative_screen_position());
    p_drag->set_velocity(estimator->velocity);
    p_drag->set_screen_velocity(estimator->screen_velocity);

    if (!emulate_mouse_from_touch || index != mouse_touch_index) {
        return;
    }
    Ref<InputEventMouseMotion> motion;
    motion.instantiate();
    motion->set_device(InputEvent::DEVICE_ID_EMULATION);
    motion->set_tilt(p_drag->get_tilt());
    motion->set_pen_inverted(p_drag->get_pen_inverted());
    motion->set_pressure(p_drag->get_pressure());
    motion->set_position(p_drag->get_position());
    motion->set_global_position(p_drag->get_position());
    motion->set_relative(p_drag->get_relative());
    motion->set_relative_screen_position(p_drag->get_relative_screen_position());
    motion->set_velocity(p_drag->get_velocity());
    motion->set_screen_velocity(p_drag->get_screen_velocity());
    motion->set_button_mask(mouse_button_mask);
    motion->set_window_id(p_drag->get_window_id());
    _parse_input_event_impl(motion, true);
}

bool Input::_update_actions(const Ref<InputEvent> &p_event) {
    const InputMap *input_map = InputMap::get_singleton();
    if (!input_map) {
        return true;
    }
    for (const KeyValue<StringName, InputMap::Action> &entry : input_map->get_action_map()) {
        const int event_index = input_map->event_get_index(p_event, entry.key, false);
        if (event_index == -1) {
            continue;
        }
        ERR_FAIL_COND_V_MSG(
            event_index >= (int)MAX_EVENT, false,
            vformat("Input singleton does not support more than %d events assigned to an action.", MAX_EVENT));
        _action_step(p_event, entry.key, event_index);
    }
    return true;
}

void Input::release_pressed_events() {
    flush_buffered_events();
    pressed_keys.clear();
    pressed_physical_keys.clear();
    pressed_key_labels.clear();
    pressed_joy_buttons.clear();
    joy_axis_values.clear();
    // Collected first: releasing does not add records, but keeps the walk simple to read.
    LocalVector<StringName> held;
    for (const KeyValue<StringName, ActionRecord> &entry : action_records) {
        if (entry.value.combined.pressed) {
            held.push_back(entry.key);
        }
    }
    for (const StringName &action : held) {
        action_release(action);
    }
}

// ---------------------------------------------------------------------------
// Keys and actions.

void Input::_action_step(const Ref<InputEvent> &p_event, const StringName &p_action, int p_event_index) {
    const int device = p_event->get_device();
    const bool pressed = p_event->is_action_pressed(p_action, true, false);

    ActionRecord &record = action_records[p_action];
    DeviceRecord &slots = record.per_device[device];
    slots.pressed[p_event_index] = pressed;
    slots.strength[p_event_index] = p_event->get_action_strength(p_action, false);
    slots.raw_strength[p_event_index] = p_event->get_action_raw_strength(p_action, false);

    if (!pressed) {
        // Any event of the action that does not press it ends a press made by hand.
        record.manual_pressed = false;
        record.manual_strength = 0.0f;
    }
    record.exact_match = InputMap::get_singleton()->event_is_action(p_event, p_action, true);

    const bool was_pressed = record.combined.pressed;
    _recombine_action(record, p_action);
    if (record.combined.pressed == was_pressed) {
        return;
    }
    const InputFrameClock clock = input_frame_clock();
    if (record.combined.pressed) {
        record.press_event_id = p_event->get_instance_id();
        record.press_physics_frame = clock.physics + 1;
        record.press_process_frame = clock.process;
    } else {
        record.release_event_id = p_event->get_instance_id();
        record.release_physics_frame = clock.physics + 1;
        record.release_process_frame = clock.process;
    }
}

void Input::_recombine_action(ActionRecord &r_record, const StringName &p_action) {
    ActionState state;
    InputMap *input_map = InputMap::get_singleton();
    const List<Ref<InputEvent>> *events = input_map ? input_map->action_get_events(p_action) : nullptr;
    // Slots past the bound events belong to events since removed from the action.
    const int bound = MIN(events ? events->size() : 0, MAX_EVENT);
    for (const KeyValue<int, DeviceRecord> &device : r_record.per_device) {
        for (int i = 0; i < bound; i++) {
            state.pressed = state.pressed || device.value.pressed[i];
            state.strength = MAX(state.strength, device.value.strength[i]);
            state.raw_strength = MAX(state.raw_strength, device.value.raw_strength[i]);
        }
    }
    if (r_record.manual_pressed) {
        state.pressed = true;
        state.strength = MAX(state.strength, r_record.manual_strength);
        state.raw_strength = MAX(state.raw_strength, r_record.manual_strength);
    }
    r_record.combined = state;
}

bool Input::is_anything_pressed() const {
    MutexLock lock(input_lock);
    if (!pressed_keys.is_empty() || !pressed_joy_buttons.is_empty() || int64_t(mouse_button_mask) != 0) {
        return true;
    }
    for (const KeyValue<StringName, ActionRecord> &entry : action_records) {
        if (entry.value.combined.pressed) {
            return true;
        }
    }
    return false;
}

bool Input::is_key_pressed(Key p_keycode) const {
    MutexLock lock(input_lock);
    return pressed_keys.has(p_keycode);
}

bool Input::is_physical_key_pressed(Key p_keycode) const {
    MutexLock lock(input_lock);
    return pressed_physical_keys.has(p_keycode);
}

bool Input::is_key_label_pressed(Key p_keycode) const {
    MutexLock lock(input_lock);
    return pressed_key_labels.has(p_keycode);
}

bool Input::is_mouse_button_pressed(MouseButton p_button) const {
    MutexLock lock(input_lock);
    return (int64_t(mouse_button_to_mask(p_button)) & int64_t(mouse_button_mask)) != 0;
}

bool Input::is_joy_button_pressed(int p_device, JoyButton p_button) const {
    MutexLock lock(input_lock);
    return pressed_joy_buttons.has(_joy_key(p_device, int(p_button)));
}

bool Input::is_action_pressed(const StringName &p_action, bool p_exact) const {
    ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false,
                        InputMap::get_singleton()->suggest_actions(p_action));
    const ActionRecord *record = action_records.getptr(p_action);
    if (!record) {
        return false;
    }
    return record->combined.pressed && (!p_exact || record->exact_match);
}

bool Input::_just_changed(const StringName &p_action, bool p_exact, bool p_press, ObjectID p_event_id,
                          bool p_check_event) const {
    const ActionRecord *record = action_records.getptr(p_action);
    if (!record) {
        return false;
    }
    if (p_exact && !record->exact_match) {
        return false;
    }
    if (p_check_event && (p_press ? record->press_event_id : record->release_event_id) != p_event_id) {
        return false;
    }
    // The legacy rule also wants the action to still be in the state it changed to.
    if (legacy_just_pressed_behavior && record->combined.pressed != p_press) {
        return false;
    }
    const InputFrameClock clock = input_frame_clock();
    if (clock.in_physics) {
        return (p_press ? record->press_physics_frame : record->release_physics_frame) == clock.physics;
    }
    return (p_press ? record->press_process_frame : record->release_process_frame) == clock.process;
}

bool Input::is_action_just_pressed(const StringName &p_action, bool p_exact) const {
    ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false,
                        InputMap::get_singleton()->suggest_actions(p_action));
    return _just_changed(p_action, p_exact, true, ObjectID(), false);
}

bool Input::is_action_just_released(const StringName &p_action, bool p_exact) const {
    ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false,
                        InputMap::get_singleton()->suggest_actions(p_action));
    return _just_changed(p_action, p_exact, false, ObjectID(), false);
}

bool Input::is_action_just_pressed_by_event(const StringName &p_action, const Ref<InputEvent> &p_event,
                                            bool p_exact) const {
    ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false,
                        InputMap::get_singleton()->suggest_actions(p_action));
    INPUT_REQUIRE_EVENT_V(p_event, false);
    return _just_changed(p_action, p_exact, true, p_event->get_instance_id(), true);
}

bool Input::is_action_just_released_by_event(const StringName &p_action, const Ref<InputEvent> &p_event,
                                             bool p_exact) const {
    ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false,
                        InputMap::get_singleton()->suggest_actions(p_action));
    INPUT_REQUIRE_EVENT_V(p_event, false);
    return _just_changed(p_action, p_exact, false, p_event->get_instance_id(), true);
}

float Input::get_action_strength(const StringName &p_action, bool p_exact) const {
    ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), 0.0,
                        InputMap::get_singleton()->suggest_actions(p_action));
    const ActionRecord *record = action_records.getptr(p_action);
    if (!record || (p_exact && !record->exact_match)) {
        return 0.0f;
    }
    return record->combined.strength;
}

float Input::get_action_raw_strength(const StringName &p_action, bool p_exact) const {
    ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), 0.0,
                        InputMap::get_singleton()->suggest_actions(p_action));
    const ActionRecord *record = action_records.getptr(p_action);
    if (!record || (p_exact && !record->exact_match)) {
        return 0.0f;
    }
    return record->combined.raw_strength;
}

float Input::get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const {
    return get_action_strength(p_positive_action) - get_action_strength(p_negative_action);
}

Vector2 Input::get_vector(const StringName &p_negative_x, const StringName &p_positive_x,
                          const StringName &p_negative_y, const StringName &p_positive_y, float p_deadzone) const {
    Vector2 vector(get_action_raw_strength(p_positive_x) - get_action_raw_strength(p_negative_x),
                   get_action_raw_strength(p_positive_y) - get_action_raw_strength(p_negative_y));

    float deadzone = p_deadzone;
    if (deadzone < 0.0f) {
        // The mean of the four actions' own deadzones.
        InputMap *input_map = InputMap::get_singleton();
        deadzone =
            0.25f * (input_map->action_get_deadzone(p_positive_x) + input_map->action_get_deadzone(p_negative_x) +
                     input_map->action_get_deadzone(p_positive_y) + input_map->action_get_deadzone(p_negative_y));
    }
    const float length = vector.length();
    if (length <= deadzone) {
        return Vector2();
    }
    if (length > 1.0f) {
        return vector / length;
    }
    // Remaps the length from deadzone..1 to 0..1, keeping the direction.
    return vector * (((length - deadzone) / (1.0f - deadzone)) / length);
}

void Input::action_press(const StringName &p_action, float p_strength) {
    ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action),
                      InputMap::get_singleton()->suggest_actions(p_action));
    ActionRecord &record = action_records[p_action];
    if (!record.combined.pressed) {
        const InputFrameClock clock = input_frame_clock();
        record.press_event_id = ObjectID();
        record.press_physics_frame = clock.physics + 1;
        record.press_process_frame = clock.process;
    }
    record.exact_match = true;
    record.manual_pressed = true;
    record.manual_strength = CLAMP(p_strength, 0.0f, 1.0f);
    _recombine_action(record, p_action);
}

void Input::action_release(const StringName &p_action) {
    ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action),
                      InputMap::get_singleton()->suggest_actions(p_action));
    ActionRecord &record = action_records[p_action];
    const InputFrameClock clock = input_frame_clock();
    record.combined = ActionState();
    record.release_event_id = ObjectID();
    record.release_physics_frame = clock.physics + 1;
    record.release_process_frame = clock.process;
    record.per_device.clear();
    record.exact_match = true;
    record.manual_pressed = false;
    record.manual_strength = 0.0f;
}

// ---------------------------------------------------------------------------
// Pointer and cursor.

Vector2 Input::get_last_mouse_velocity() {
    mouse_velocity_estimator.add_sample(Vector2(), Vector2());
    return mouse_velocity_estimator.velocity;
}

Vector2 Input::get_last_mouse_screen_velocity() {
    mouse_velocity_estimator.add_sample(Vector2(), Vector2());
    return mouse_velocity_estimator.screen_velocity;
}

void Input::set_mouse_mode(MouseMode p_mode) {
    ERR_FAIL_INDEX(p_mode, MouseMode::MOUSE_MODE_MAX);
    ERR_FAIL_NULL(set_mouse_mode_func);
    set_mouse_mode_func(p_mode);
}

Input::MouseMode Input::get_mouse_mode() const {
    ERR_FAIL_NULL_V(get_mouse_mode_func, MOUSE_MODE_VISIBLE);
    return get_mouse_mode_func();
}

void Input::warp_mouse(const Vector2 &p_position) {
    ERR_FAIL_NULL(warp_mouse_func);
    warp_mouse_func(p_position);
}

void Input::set_default_cursor_shape(CursorShape p_shape) {
    if (default_cursor_shape == p_shape) {
        return;
    }
    default_cursor_shape = p_shape;
    // A motion in place makes the viewport choose the cursor again.
    Ref<InputEventMouseMotion> motion;
    motion.instantiate();
    motion->set_position(mouse_position);
    motion->set_global_position(mouse_position);
    motion->set_device(InputEvent::DEVICE_ID_CURSOR_SHAPE);
    parse_input_event(motion);
}

Input::CursorShape Input::get_current_cursor_shape() const {
    ERR_FAIL_NULL_V(get_current_cursor_shape_func, CURSOR_ARROW);
    return get_current_cursor_shape_func();
}

void Input::set_custom_mouse_cursor(const Ref<Resource> &p_cursor, CursorShape p_shape, const Vector2 &p_hotspot) {
    ERR_FAIL_INDEX(p_shape, CursorShape::CURSOR_MAX);
    ERR_FAIL_NULL(set_custom_mouse_cursor_func);
    set_custom_mouse_cursor_func(p_cursor, p_shape, p_hotspot);
}

void Input::ensure_touch_mouse_raised() {
    MutexLock lock(input_lock);
    if (mouse_touch_index == -1) {
        return;
    }
    mouse_touch_index = -1;
    Ref<InputEventMouseButton> button;
    button.instantiate();
    button->set_device(InputEvent::DEVICE_ID_EMULATION);
    button->set_position(mouse_position);
    button->set_global_position(mouse_position);
    button->set_pressed(false);
    button->set_button_index(MouseButton::LEFT);
    button->set_button_mask(BitField<MouseButtonMask>(int64_t(mouse_button_mask) & ~int64_t(MouseButtonMask::LEFT)));
    _parse_input_event_impl(button, true);
}

// ---------------------------------------------------------------------------
// Mapping database.

void Input::parse_mapping(const String &p_mapping) {
    MutexLock lock(input_lock);
    const Vector<String> entry = p_mapping.split(",");
    if (entry.size() < 2) {
        return;
    }
    JoyDeviceMapping mapping;
    mapping.guid = entry[0];
    mapping.name = entry[1];

    for (int idx = 2; idx < entry.size(); idx++) {
        if (entry[idx].is_empty()) {
            continue;
        }
        String output = entry[idx].get_slicec(':', 0).remove_char(' ');
        String input = entry[idx].get_slicec(':', 1).remove_char(' ');
        if (output.is_empty() || input.length() < 2 || output == "platform" || output == "hint") {
            continue;
        }

        JoyAxisRange output_range = FULL_AXIS;
        if (output[0] == '+' || output[0] == '-') {
            ERR_CONTINUE_MSG(output.length() < 2,
                             vformat("Invalid output entry \"%s\" in mapping:\n%s", entry[idx], p_mapping));
            output_range = output[0] == '+' ? POSITIVE_HALF_AXIS : NEGATIVE_HALF_AXIS;
            output = output.substr(1);
        }

        JoyAxisRange input_range = FULL_AXIS;
        if (input[0] == '-' || input[0] == '+') {
            input_range = input[0] == '-' ? NEGATIVE_HALF_AXIS : POSITIVE_HALF_AXIS;
            input = input.substr(1);
        }
        bool invert_axis = false;
        if (input[input.length() - 1] == '~') {
            invert_axis = true;
            input = input.left(input.length() - 1);
        }

        const JoyButton output_button = _get_output_button(output);
        const JoyAxis output_axis = _get_output_axis(output);
        if (output_button == JoyButton::INVALID && output_axis == JoyAxis::INVALID) {
            print_verbose(vformat("Unrecognized output string \"%s\" in mapping:\n%s", output, p_mapping));
            continue;
        }

        JoyBinding binding;
        if (output_button != JoyButton::INVALID) {
            binding.output_type = TYPE_BUTTON;
            binding.output_index = int(output_button);
        } else {
            binding.output_type = TYPE_AXIS;
            binding.output_index = int(output_axis);
            binding.output_range = output_range;
        }

        // The input may have lost its prefix; an empty one has no first character.
        const char32_t input_kind = input.is_empty() ? 0 : input[0];
        switch (input_kind) {
            case 'b':
                binding.input_type = TYPE_BUTTON;
                binding.input_index = input.substr(1).to_int();
                break;
            case 'a':
                binding.input_type = TYPE_AXIS;
                binding.input_index = input.substr(1).to_int();
                binding.input_range = input_range;
                binding.input_invert = invert_axis;
                break;
            case 'h':
                ERR_CONTINUE_MSG(input.length() != 4 || input[2] != '.',
                                 vformat("Invalid had input \"%s\" in mapping:\n%s", input, p_mapping));
                binding.input_type = TYPE_HAT;
                binding.input_index = input.substr(1, 1).to_int();
                binding.input_range = input.substr(3).to_int();
                break;
            default:
                ERR_CONTINUE_MSG(true, vformat("Unrecognized input string \"%s\" in mapping:\n%s", input, p_mapping));
        }
        mapping.bindings.push_back(binding);
    }
    map_db.push_back(mapping);
}

// ---------------------------------------------------------------------------
// Construction.

Input::Input() {
    mouse_velocity_estimator.restart();
    singleton = this;

    for (int i = 0; DefaultControllerMappings::mappings[i]; i++) {
        parse_mapping(String::utf8(DefaultControllerMappings::mappings[i]));
    }

    OS *os = OS::get_singleton();
    const String env_mappings = os ? os->get_environment("SDL_GAMECONTROLLERCONFIG") : String();
    if (!env_mappings.is_empty()) {
        const Vector<String> lines = env_mappings.split("\n");
        for (const String &line : lines) {
            if (!line.is_empty()) {
                parse_mapping(line);
            }
        }
    }
    _read_ignored_devices(os ? os->get_environment("SDL_GAMECONTROLLER_IGNORE_DEVICES") : String());

    if (ProjectSettings::get_singleton()) {
        legacy_just_pressed_behavior = GLOBAL_DEF("input_devices/compatibility/legacy_just_pressed_behavior", false);
        accelerometer_enabled = GLOBAL_DEF_RST_BASIC("input_devices/sensors/enable_accelerometer", false);
        gravity_enabled = GLOBAL_DEF_RST_BASIC("input_devices/sensors/enable_gravity", false);
        gyroscope_enabled = GLOBAL_DEF_RST_BASIC("input_devices/sensors/enable_gyroscope", false);
        magnetometer_enabled = GLOBAL_DEF_RST_BASIC("input_devices/sensors/enable_magnetometer", false);
    }
}

void Input::_read_ignored_devices(const String &p_list) {
    if (p_list.is_empty()) {
        return;
    }
    const Vector<String> entries = p_list.split(",");
    for (const String &entry : entries) {
        const Vector<String> ids = entry.split("/");
        if (ids.size() < 2) {
            continue;
        }
        print_verbose(vformat("Device Ignored -- Vendor: %s Product: %s", ids[0], ids[1]));
        const uint32_t vendor = uint32_t(ids[0].hex_to_int()) & 0xFFFF;
        const uint32_t product = uint32_t(ids[1].hex_to_int()) & 0xFFFF;
        // Kept in the order should_ignore_device builds its key, so the listed ids are the ones ignored.
        ignored_device_ids.insert(vendor << 16 | product);
    }
}

Input::~Input() {
    if (singleton == this) {
        singleton = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Script interface.

void Input::_vibrate_handheld_bind_compat_91143(int p_duration_ms) {
    vibrate_handheld(p_duration_ms, -1.0f);
}

void Input::_bind_compatibility_methods() {
    ClassDB::bind_compatibility_method("vibrate_handheld", &Input::_vibrate_handheld_bind_compat_91143, DEFVAL(500));
}

void Input::_bind_methods() {
    ClassDB::bind_method("is_anything_pressed", &Input::is_anything_pressed);
    ClassDB::bind_method("is_key_pressed", &Input::is_key_pressed);
    ClassDB::bind_method("is_physical_key_pressed", &Input::is_physical_key_pressed);
    ClassDB::bind_method("is_key_label_pressed", &Input::is_key_label_pressed);
    ClassDB::bind_method("is_mouse_button_pressed", &Input::is_mouse_button_pressed);
    ClassDB::bind_method("is_joy_button_pressed", &Input::is_joy_button_pressed);
    ClassDB::bind_method("is_action_pressed", &Input::is_action_pressed, DEFVAL(false));
    ClassDB::bind_method("is_action_just_pressed", &Input::is_action_just_pressed, DEFVAL(false));
    ClassDB::bind_method("is_action_just_released", &Input::is_action_just_released, DEFVAL(false));
    ClassDB::bind_method("is_action_just_pressed_by_event", &Input::is_action_just_pressed_by_event, DEFVAL(false));
    ClassDB::bind_method("is_action_just_released_by_event", &Input::is_action_just_released_by_event, DEFVAL(false));
    ClassDB::bind_method("get_action_strength", &Input::get_action_strength, DEFVAL(false));
    ClassDB::bind_method("get_action_raw_strength", &Input::get_action_raw_strength, DEFVAL(false));
    ClassDB::bind_method("get_axis", &Input::get_axis);
    ClassDB::bind_method("get_vector", &Input::get_vector, DEFVAL(-1.0f));
    ClassDB::bind_method("add_joy_mapping", &Input::add_joy_mapping, DEFVAL(false));
    ClassDB::bind_method("remove_joy_mapping", &Input::remove_joy_mapping);
    ClassDB::bind_method("is_joy_known", &Input::is_joy_known);
    ClassDB::bind_method("get_joy_axis", &Input::get_joy_axis);
    ClassDB::bind_method("get_joy_name", &Input::get_joy_name);
    ClassDB::bind_method("get_joy_guid", &Input::get_joy_guid);
    ClassDB::bind_method("get_joy_info", &Input::get_joy_info);
    ClassDB::bind_method("should_ignore_device", &Input::should_ignore_device);
    ClassDB::bind_method("get_connected_joypads", &Input::get_connected_joypads);
    ClassDB::bind_method("get_joy_vibration_strength", &Input::get_joy_vibration_strength);
    ClassDB::bind_method("get_joy_vibration_duration", &Input::get_joy_vibration_duration);
    ClassDB::bind_method("start_joy_vibration", &Input::start_joy_vibration, DEFVAL(0));
    ClassDB::bind_method("stop_joy_vibration", &Input::stop_joy_vibration);
    ClassDB::bind_method("vibrate_handheld", &Input::vibrate_handheld, DEFVAL(500), DEFVAL(-1.0f));
    ClassDB::bind_method("get_gravity", &Input::get_gravity);
    ClassDB::bind_method("get_accelerometer", &Input::get_accelerometer);
    ClassDB::bind_method("get_magnetometer", &Input::get_magnetometer);
    ClassDB::bind_method("get_gyroscope", &Input::get_gyroscope);
    ClassDB::bind_method("set_gravity", &Input::set_gravity);
    ClassDB::bind_method("set_accelerometer", &Input::set_accelerometer);
    ClassDB::bind_method("set_magnetometer", &Input::set_magnetometer);
    ClassDB::bind_method("set_gyroscope", &Input::set_gyroscope);
    ClassDB::bind_method("set_joy_light", &Input::set_joy_light);
    ClassDB::bind_method("has_joy_light", &Input::has_joy_light);
    ClassDB::bind_method("get_last_mouse_velocity", &Input::get_last_mouse_velocity);
    ClassDB::bind_method("get_last_mouse_screen_velocity", &Input::get_last_mouse_screen_velocity);
    ClassDB::bind_method("get_mouse_button_mask", &Input::get_mouse_button_mask);
    ClassDB::bind_method("set_mouse_mode", &Input::set_mouse_mode);
    ClassDB::bind_method("get_mouse_mode", &Input::get_mouse_mode);
    ClassDB::bind_method("warp_mouse", &Input::warp_mouse);
    ClassDB::bind_method("action_press", &Input::action_press, DEFVAL(1.0f));
    ClassDB::bind_method("action_release", &Input::action_release);
    ClassDB::bind_method("set_default_cursor_shape", &Input::set_default_cursor_shape, DEFVAL(CURSOR_ARROW));
    ClassDB::bind_method("get_current_cursor_shape", &Input::get_current_cursor_shape);
    ClassDB::bind_method("set_custom_mouse_cursor", &Input::set_custom_mouse_cursor, DEFVAL(CURSOR_ARROW),
                         DEFVAL(Vector2()));
    ClassDB::bind_method("parse_input_event", &Input::parse_input_event);
    ClassDB::bind_method("set_use_accumulated_input", &Input::set_use_accumulated_input);
    ClassDB::bind_method("is_using_accumulated_input", &Input::is_using_accumulated_input);
    ClassDB::bind_method("flush_buffered_events", &Input::flush_buffered_events);
    ClassDB::bind_method("set_emulate_mouse_from_touch", &Input::set_emulate_mouse_from_touch);
    ClassDB::bind_method("is_emulating_mouse_from_touch", &Input::is_emulating_mouse_from_touch);
    ClassDB::bind_method("set_emulate_touch_from_mouse", &Input::set_emulate_touch_from_mouse);
    ClassDB::bind_method("is_emulating_touch_from_mouse", &Input::is_emulating_touch_from_mouse);

    ADD_PROPERTY(PropertyInfo(Variant::INT, "mouse_mode"), "set_mouse_mode", "get_mouse_mode");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "use_accumulated_input"), "set_use_accumulated_input",
                 "is_using_accumulated_input");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "emulate_mouse_from_touch"), "set_emulate_mouse_from_touch",
                 "is_emulating_mouse_from_touch");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "emulate_touch_from_mouse"), "set_emulate_touch_from_mouse",
                 "is_emulating_touch_from_mouse");

    BIND_ENUM_CONSTANT(MOUSE_MODE_VISIBLE);
    BIND_ENUM_CONSTANT(MOUSE_MODE_HIDDEN);
    BIND_ENUM_CONSTANT(MOUSE_MODE_CAPTURED);
    BIND_ENUM_CONSTANT(MOUSE_MODE_CONFINED);
    BIND_ENUM_CONSTANT(MOUSE_MODE_CONFINED_HIDDEN);
    BIND_ENUM_CONSTANT(MOUSE_MODE_MAX);

    BIND_ENUM_CONSTANT(CURSOR_ARROW);
    BIND_ENUM_CONSTANT(CURSOR_IBEAM);
    BIND_ENUM_CONSTANT(CURSOR_POINTING_HAND);
    BIND_ENUM_CONSTANT(CURSOR_CROSS);
    BIND_ENUM_CONSTANT(CURSOR_WAIT);
    BIND_ENUM_CONSTANT(CURSOR_BUSY);
    BIND_ENUM_CONSTANT(CURSOR_DRAG);
    BIND_ENUM_CONSTANT(CURSOR_CAN_DROP);
    BIND_ENUM_CONSTANT(CURSOR_FORBIDDEN);
    BIND_ENUM_CONSTANT(CURSOR_VSIZE);
    BIND_ENUM_CONSTANT(CURSOR_HSIZE);
    BIND_ENUM_CONSTANT(CURSOR_BDIAGSIZE);
    BIND_ENUM_CONSTANT(CURSOR_FDIAGSIZE);
    BIND_ENUM_CONSTANT(CURSOR_MOVE);
    BIND_ENUM_CONSTANT(CURSOR_VSPLIT);
    BIND_ENUM_CONSTANT(CURSOR_HSPLIT);
    BIND_ENUM_CONSTANT(CURSOR_HELP);

    ADD_SIGNAL(MethodInfo("joy_connection_changed", PropertyInfo(Variant::INT, "device"),
                          PropertyInfo(Variant::BOOL, "connected")));
}
