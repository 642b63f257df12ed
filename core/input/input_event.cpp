/*
 * Implements the input event types: a base event with a device id, events tied to a window, events
 * carrying keyboard modifiers, and concrete key, mouse, joypad, touch, gesture, MIDI, shortcut and
 * action events. Each concrete type has accessors, a translated as_text, a debug _to_string, and a
 * _bind_methods that registers its methods and properties with ClassDB. The base is_action*
 * queries pass the event to the InputMap singleton. Each subclass's action_match and is_match
 * compare a binding (this) against an incoming event. xformed_by builds a new event with positions
 * mapped into another space, and accumulate folds a newer motion event into an older one.
 */
#include "core/input/input_event.h"

#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"

namespace input_event_impl {

// Spells a bool the way the _to_string debug texts print it.
const char *bool_text(bool p_value) {
    return p_value ? "true" : "false";
}

// Digital inputs: full strength while pressed, none otherwise.
void write_digital_status(bool p_pressed, bool *r_pressed, float *r_strength, float *r_raw_strength) {
    // Raw strength equals strength here because there is no deadzone to subtract.
    const float strength = p_pressed ? 1.0f : 0.0f;
    // Each out-pointer may be null and is then skipped, so callers ask only for what they need.
    if (r_pressed) {
        *r_pressed = p_pressed;
    }
    if (r_strength) {
        *r_strength = strength;
    }
    if (r_raw_strength) {
        *r_raw_strength = strength;
    }
}

// Binding modifiers against an incoming event's: a press must hold every
// modifier of the binding; an exact match must hold exactly those.
bool modifiers_match(const InputEventWithModifiers &p_binding, const InputEventWithModifiers &p_event,
                     bool p_exact_match) {
    const int64_t binding_mask = p_binding.get_modifiers_mask();
    const int64_t event_mask = p_event.get_modifiers_mask();
    // Missing modifiers are checked only on a press. A release still matches after the modifier
    // was let go first, e.g. a Ctrl binding against a release without Ctrl passes here.
    if (p_event.is_pressed() && (binding_mask & ~event_mask) != 0) {
        return false;
    }
    // With exact matching the masks must be equal in either state, so Ctrl+Shift held on a Ctrl
    // binding is rejected.
    return !p_exact_match || binding_mask == event_mask;
}

// Names of MouseButton 1 to 9.
constexpr const char *mouse_button_names[] = {
    "Left Mouse Button", "Right Mouse Button", "Middle Mouse Button",  "Mouse Wheel Up",       "Mouse Wheel Down",
    "Mouse Wheel Left",  "Mouse Wheel Right",  "Mouse Thumb Button 1", "Mouse Thumb Button 2",
};
// Ties the table to the nine buttons that mouse_button_name indexes by button - 1.
static_assert(sizeof(mouse_button_names) / sizeof(mouse_button_names[0]) == 9);

const char *mouse_button_name(MouseButton p_button) {
    const int64_t index = int64_t(p_button);
    // Outside 1 to 9, e.g. NONE or a larger index, this returns null so callers fall back to a
    // numbered label; index 3 gives the third entry.
    return (index >= 1 && index <= 9) ? mouse_button_names[index - 1] : nullptr;
}

// Indexed by JoyAxis value, one entry for each axis from 0 to JoyAxis::MAX - 1;
// InputEventJoypadMotion::as_text uses it.
constexpr const char *joy_axis_descriptions[] = {
    "Left Stick X-Axis, Joystick 0 X-Axis",
    "Left Stick Y-Axis, Joystick 0 Y-Axis",
    "Right Stick X-Axis, Joystick 1 X-Axis",
    "Right Stick Y-Axis, Joystick 1 Y-Axis",
    "Joystick 2 X-Axis, Left Trigger, Sony L2, Xbox LT",
    "Joystick 2 Y-Axis, Right Trigger, Sony R2, Xbox RT",
    "Joystick 3 X-Axis",
    "Joystick 3 Y-Axis",
    "Joystick 4 X-Axis",
    "Joystick 4 Y-Axis",
};
// Fails the build if the table and JoyAxis::MAX differ in length, because as_text indexes up to
// MAX - 1 after only a range check against MAX.
static_assert(sizeof(joy_axis_descriptions) / sizeof(joy_axis_descriptions[0]) == size_t(JoyAxis::MAX));

// Indexed by JoyButton value for the named buttons below SDL_MAX; InputEventJoypadButton::as_text
// appends the entry to its label.
constexpr const char *joy_button_descriptions[] = {
    "Bottom Action, Sony Cross, Xbox A, Nintendo B",
    "Right Action, Sony Circle, Xbox B, Nintendo A",
    "Left Action, Sony Square, Xbox X, Nintendo Y",
    "Top Action, Sony Triangle, Xbox Y, Nintendo X",
    "Back, Sony Select, Xbox Back, Nintendo -",
    "Guide, Sony PS, Xbox Home",
    "Start, Xbox Menu, Nintendo +",
    "Left Stick, Sony L3, Xbox L/LS",
    "Right Stick, Sony R3, Xbox R/RS",
    "Left Shoulder, Sony L1, Xbox LB",
    "Right Shoulder, Sony R1, Xbox RB",
    "D-pad Up",
    "D-pad Down",
    "D-pad Left",
    "D-pad Right",
    "Xbox Share, PS5 Microphone, Nintendo Capture",
    "Xbox Paddle 1",
    "Xbox Paddle 2",
    "Xbox Paddle 3",
    "Xbox Paddle 4",
    "PS4/5 Touchpad",
};
// Keeps the table length equal to SDL_MAX, the bound that as_text checks before indexing.
static_assert(sizeof(joy_button_descriptions) / sizeof(joy_button_descriptions[0]) == size_t(JoyButton::SDL_MAX));

// The debug text's mask names, in their printing order.
struct MaskName {
    // Bit tested in the motion event's button mask.
    MouseButtonMask bit;
    // Button whose name is printed when that bit is set.
    MouseButton button;
};
// The order is left, middle, right, then the thumb buttons, which is not ascending bit order.
constexpr MaskName motion_mask_names[] = {
    {MouseButtonMask::LEFT, MouseButton::LEFT},
    {MouseButtonMask::MIDDLE, MouseButton::MIDDLE},
    {MouseButtonMask::RIGHT, MouseButton::RIGHT},
    {MouseButtonMask::MB_XBUTTON1, MouseButton::MB_XBUTTON1},
    {MouseButtonMask::MB_XBUTTON2, MouseButton::MB_XBUTTON2},
};

bool is_unicode_scalar(uint32_t p_code) {
    // Rejects the surrogate range 0xD800 to 0xDFFF and anything above 0x10FFFF. For example, 0x41
    // passes and 0xD800 does not, so create_reference stores only valid scalar values as unicode.
    return p_code < 0xD800 || (p_code >= 0xE000 && p_code <= 0x10FFFF);
}

} // namespace input_event_impl

// --- InputEvent -------------------------------------------------------------------

void InputEvent::set_device(int p_device) {
    device = p_device;
    // Emits the changed signal so anything watching this event sees the new device.
    emit_changed();
}

int InputEvent::get_device() const {
    return device;
}

bool InputEvent::is_action(const StringName &p_action, bool p_exact_match) const {
    // Wraps this in a Ref for InputMap; the const_cast only lets Ref hold the pointer from a const
    // method.
    return InputMap::get_singleton()->event_is_action(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action,
                                                      p_exact_match);
}

bool InputEvent::is_action_pressed(const StringName &p_action, bool p_allow_echo, bool p_exact_match) const {
    bool pressed_state = false;
    // valid is false when InputMap reports no match; pressed_state is read only when it is true.
    const bool valid = InputMap::get_singleton()->event_get_action_status(
        Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state);
    // Echo events count only when p_allow_echo is set, so by default an echo press of a bound key
    // returns false.
    return valid && pressed_state && (p_allow_echo || !is_echo());
}

bool InputEvent::is_action_released(const StringName &p_action, bool p_exact_match) const {
    bool pressed_state = false;
    const bool valid = InputMap::get_singleton()->event_get_action_status(
        Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state);
    // Released means matched and not pressed, so an event that matches nothing returns false, not
    // true.
    return valid && !pressed_state;
}

float InputEvent::get_action_strength(const StringName &p_action, bool p_exact_match) const {
    float strength = 0.0f;
    const bool valid = InputMap::get_singleton()->event_get_action_status(
        Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, &strength);
    // Falls back to 0 when no binding matched, whatever strength holds.
    return valid ? strength : 0.0f;
}

float InputEvent::get_action_raw_strength(const StringName &p_action, bool p_exact_match) const {
    float raw_strength = 0.0f;
    const bool valid = InputMap::get_singleton()->event_get_action_status(
        Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, nullptr, &raw_strength);
    // Raw strength skips the deadzone remapping; for a joypad axis it is the absolute axis value.
    return valid ? raw_strength : 0.0f;
}

Ref<InputEvent> InputEvent::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
    // The base event carries no position, so the same object is returned instead of a copy;
    // subclasses with coordinates override this.
    return Ref<InputEvent>(const_cast<InputEvent *>(this));
}

bool InputEvent::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed,
                              float *r_strength, float *r_raw_strength) const {
    // The base type matches no binding; each concrete event type overrides this with its own
    // comparison.
    return false;
}

bool InputEvent::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
    // Same as action_match: only subclasses can match.
    return false;
}

void InputEvent::_bind_methods() {
    ClassDB::bind_method("set_device", &InputEvent::set_device);
    ClassDB::bind_method("get_device", &InputEvent::get_device);
    // DEFVAL supplies defaults for trailing script arguments, so is_action(action) means non-exact
    // matching.
    ClassDB::bind_method("is_action", &InputEvent::is_action, DEFVAL(false));
    // From scripts, is_action_pressed(action) allows no echo and does not match exactly.
    ClassDB::bind_method("is_action_pressed", &InputEvent::is_action_pressed, DEFVAL(false), DEFVAL(false));
    ClassDB::bind_method("is_action_released", &InputEvent::is_action_released, DEFVAL(false));
    ClassDB::bind_method("get_action_strength", &InputEvent::get_action_strength, DEFVAL(false));
    ClassDB::bind_method("is_canceled", &InputEvent::is_canceled);
    ClassDB::bind_method("is_pressed", &InputEvent::is_pressed);
    ClassDB::bind_method("is_released", &InputEvent::is_released);
    ClassDB::bind_method("is_echo", &InputEvent::is_echo);
    ClassDB::bind_method("as_text", &InputEvent::as_text);
    // Scripts get exact matching by default here, unlike the action queries above.
    ClassDB::bind_method("is_match", &InputEvent::is_match, DEFVAL(true));
    ClassDB::bind_method("is_action_type", &InputEvent::is_action_type);
    ClassDB::bind_method("accumulate", &InputEvent::accumulate);
    // The local offset defaults to the zero vector.
    ClassDB::bind_method("xformed_by", &InputEvent::xformed_by, DEFVAL(Vector2()));

    ADD_PROPERTY(PropertyInfo(Variant::INT, "device"), "set_device", "get_device");
    // Exposes DEVICE_ID_EMULATION to scripts as a class constant.
    BIND_CONSTANT(DEVICE_ID_EMULATION);
}

// --- InputEventFromWindow ---------------------------------------------------------

void InputEventFromWindow::set_window_id(int64_t p_id) {
    window_id = p_id;
    emit_changed();
}

int64_t InputEventFromWindow::get_window_id() const {
    return window_id;
}

void InputEventFromWindow::_bind_methods() {
    ClassDB::bind_method("set_window_id", &InputEventFromWindow::set_window_id);
    ClassDB::bind_method("get_window_id", &InputEventFromWindow::get_window_id);
    ADD_PROPERTY(PropertyInfo(Variant::INT, "window_id"), "set_window_id", "get_window_id");
}

// --- InputEventWithModifiers ------------------------------------------------------

void InputEventWithModifiers::set_command_or_control_autoremap(bool p_enabled) {
    // Returning early when the value is unchanged keeps ctrl and meta as they are.
    if (command_or_control_autoremap == p_enabled) {
        return;
    }
    command_or_control_autoremap = p_enabled;
    // The platform decides whether command means Meta or Ctrl.
    const bool meta_for_command = OS::prefer_meta_over_ctrl();
    // Enabling sets exactly one of ctrl or meta, and disabling clears both. For example, on a
    // platform that prefers meta, enabling gives meta true and ctrl false.
    ctrl_pressed = p_enabled && !meta_for_command;
    meta_pressed = p_enabled && meta_for_command;
    // _validate_property depends on this flag, so the property list must be rebuilt for the
    // editor.
    notify_property_list_changed();
    emit_changed();
}

bool InputEventWithModifiers::is_command_or_control_autoremap() const {
    return command_or_control_autoremap;
}

bool InputEventWithModifiers::is_command_or_control_pressed() const {
    // Reads whichever modifier stands for command on this platform.
    return OS::prefer_meta_over_ctrl() ? meta_pressed : ctrl_pressed;
}

void InputEventWithModifiers::set_shift_pressed(bool p_pressed) {
    shift_pressed = p_pressed;
    emit_changed();
}

bool InputEventWithModifiers::is_shift_pressed() const {
    return shift_pressed;
}

void InputEventWithModifiers::set_alt_pressed(bool p_pressed) {
    alt_pressed = p_pressed;
    emit_changed();
}

bool InputEventWithModifiers::is_alt_pressed() const {
    return alt_pressed;
}

void InputEventWithModifiers::set_ctrl_pressed(bool p_pressed) {
    // While autoremap is on, ctrl and meta are derived from the flag, so a direct write logs an
    // error and the value stays.
    ERR_FAIL_COND_MSG(command_or_control_autoremap,
                      "Command or Control autoremapping is enabled, cannot set Control directly!");
    ctrl_pressed = p_pressed;
    emit_changed();
}

bool InputEventWithModifiers::is_ctrl_pressed() const {
    return ctrl_pressed;
}

void InputEventWithModifiers::set_meta_pressed(bool p_pressed) {
    ERR_FAIL_COND_MSG(command_or_control_autoremap,
                      "Command or Control autoremapping is enabled, cannot set Meta directly!");
    meta_pressed = p_pressed;
    emit_changed();
}

bool InputEventWithModifiers::is_meta_pressed() const {
    return meta_pressed;
}

void InputEventWithModifiers::set_modifiers_from_event(const InputEventWithModifiers *p_event) {
    // Copies the four plain modifier flags through their setters; the autoremap flag itself is not
    // copied.
    set_alt_pressed(p_event->is_alt_pressed());
    set_shift_pressed(p_event->is_shift_pressed());
    set_ctrl_pressed(p_event->is_ctrl_pressed());
    set_meta_pressed(p_event->is_meta_pressed());
}

BitField<KeyModifierMask> InputEventWithModifiers::get_modifiers_mask() const {
    // Builds the mask from each held modifier, e.g. shift and alt held give SHIFT | ALT.
    uint32_t mask = 0;
    if (ctrl_pressed) {
        mask |= uint32_t(KeyModifierMask::CTRL);
    }
    if (shift_pressed) {
        mask |= uint32_t(KeyModifierMask::SHIFT);
    }
    if (alt_pressed) {
        mask |= uint32_t(KeyModifierMask::ALT);
    }
    if (meta_pressed) {
        mask |= uint32_t(KeyModifierMask::META);
    }
    if (command_or_control_autoremap) {
        // Autoremap ORs in the platform's command bit, META or CTRL. This repeats the flag that
        // set_command_or_control_autoremap already turned on.
        mask |= uint32_t(OS::prefer_meta_over_ctrl() ? KeyModifierMask::META : KeyModifierMask::CTRL);
    }
    // Widened to int64_t for BitField; the modifier bits fit in 32.
    return BitField<KeyModifierMask>(int64_t(mask));
}

String InputEventWithModifiers::as_text() const {
    // The fixed order Ctrl, Alt, Shift, Meta decides the text, e.g. ctrl and shift held print the
    // Ctrl name, then +, then the Shift name.
    const struct {
        bool held;
        Key key;
    } modifiers[] = {
        {ctrl_pressed, Key::CTRL},
        {alt_pressed, Key::ALT},
        {shift_pressed, Key::SHIFT},
        {meta_pressed, Key::META},
    };
    String text;
    for (const auto &modifier : modifiers) {
        if (!modifier.held) {
            continue;
        }
        // The separator comes before every name but the first. With no modifiers the result is
        // empty, which callers test to avoid a stray +.
        if (!text.is_empty()) {
            text += "+";
        }
        text += find_keycode_name(modifier.key);
    }
    return text;
}

void InputEventWithModifiers::_validate_property(PropertyInfo &p_property) const {
    if (command_or_control_autoremap) {
        // Derived from the autoremap flag: neither saved nor shown.
        if (p_property.name == "meta_pressed" || p_property.name == "ctrl_pressed") {
            // XOR flips the storage and editor bits, turning them off when the incoming usage has
            // them set.
            p_property.usage ^= PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR;
        }
    } else if (p_property.name == "command_or_control_autoremap") {
        // Without autoremap the flag is false and is not saved, but it stays visible in the
        // editor.
        p_property.usage ^= PROPERTY_USAGE_STORAGE;
    }
}

void InputEventWithModifiers::_bind_methods() {
    ClassDB::bind_method("set_command_or_control_autoremap",
                         &InputEventWithModifiers::set_command_or_control_autoremap);
    ClassDB::bind_method("is_command_or_control_autoremap", &InputEventWithModifiers::is_command_or_control_autoremap);
    ClassDB::bind_method("is_command_or_control_pressed", &InputEventWithModifiers::is_command_or_control_pressed);
    ClassDB::bind_method("set_alt_pressed", &InputEventWithModifiers::set_alt_pressed);
    ClassDB::bind_method("is_alt_pressed", &InputEventWithModifiers::is_alt_pressed);
    ClassDB::bind_method("set_shift_pressed", &InputEventWithModifiers::set_shift_pressed);
    ClassDB::bind_method("is_shift_pressed", &InputEventWithModifiers::is_shift_pressed);
    ClassDB::bind_method("set_ctrl_pressed", &InputEventWithModifiers::set_ctrl_pressed);
    ClassDB::bind_method("is_ctrl_pressed", &InputEventWithModifiers::is_ctrl_pressed);
    ClassDB::bind_method("set_meta_pressed", &InputEventWithModifiers::set_meta_pressed);
    ClassDB::bind_method("is_meta_pressed", &InputEventWithModifiers::is_meta_pressed);
    ClassDB::bind_method("get_modifiers_mask", &InputEventWithModifiers::get_modifiers_mask);

    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "command_or_control_autoremap"), "set_command_or_control_autoremap",
                 "is_command_or_control_autoremap");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "alt_pressed"), "set_alt_pressed", "is_alt_pressed");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "shift_pressed"), "set_shift_pressed", "is_shift_pressed");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "ctrl_pressed"), "set_ctrl_pressed", "is_ctrl_pressed");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "meta_pressed"), "set_meta_pressed", "is_meta_pressed");
}

// --- InputEventKey ----------------------------------------------------------------

void InputEventKey::set_pressed(bool p_pressed) {
    pressed = p_pressed;
    emit_changed();
}

void InputEventKey::set_keycode(Key p_keycode) {
    keycode = p_keycode;
    emit_changed();
}

Key InputEventKey::get_keycode() const {
    return keycode;
}

void InputEventKey::set_physical_keycode(Key p_keycode) {
    physical_keycode = p_keycode;
    emit_changed();
}

Key InputEventKey::get_physical_keycode() const {
    return physical_keycode;
}

void InputEventKey::set_key_label(Key p_key_label) {
    key_label = p_key_label;
    emit_changed();
}

Key InputEventKey::get_key_label() const {
    return key_label;
}

void InputEventKey::set_unicode(char32_t p_unicode) {
    unicode = p_unicode;
    emit_changed();
}

char32_t InputEventKey::get_unicode() const {
    return unicode;
}

void InputEventKey::set_location(KeyLocation p_location) {
    location = p_location;
    emit_changed();
}

KeyLocation InputEventKey::get_location() const {
    return location;
}

void InputEventKey::set_echo(bool p_enable) {
    echo = p_enable;
    emit_changed();
}

bool InputEventKey::is_echo() const {
    return echo;
}

Key InputEventKey::get_keycode_with_modifiers() const {
    // ORs the modifier bits into the code, e.g. keycode A with shift held gives A | SHIFT, the
    // packed form create_reference unpacks.
    return keycode | Key(uint32_t(int64_t(get_modifiers_mask())));
}

Key InputEventKey::get_physical_keycode_with_modifiers() const {
    // Same packing, applied to the physical code.
    return physical_keycode | Key(uint32_t(int64_t(get_modifiers_mask())));
}

Key InputEventKey::get_key_label_with_modifiers() const {
    return key_label | Key(uint32_t(int64_t(get_modifiers_mask())));
}

String InputEventKey::_with_modifiers(const String &p_key_text) const {
    // Empty key text stays empty rather than turning into a bare modifier list.
    if (p_key_text.is_empty()) {
        return p_key_text;
    }
    const String mods = InputEventWithModifiers::as_text();
    // For example, Ctrl held with key text A gives Ctrl+A, and with no modifiers the key text is
    // returned alone.
    return mods.is_empty() ? p_key_text : mods + "+" + p_key_text;
}

namespace input_event_impl {

String key_name_or_unset(Key p_key) {
    // An unset key reads as a translated (unset), so the as_text_* variants always have key text
    // to append.
    return p_key != Key::NONE ? keycode_get_string(p_key) : "(" + RTR("unset") + ")";
}

} // namespace input_event_impl

String InputEventKey::as_text_keycode() const {
    return _with_modifiers(input_event_impl::key_name_or_unset(keycode));
}

String InputEventKey::as_text_physical_keycode() const {
    return _with_modifiers(input_event_impl::key_name_or_unset(physical_keycode));
}

String InputEventKey::as_text_key_label() const {
    return _with_modifiers(input_event_impl::key_name_or_unset(key_label));
}

String InputEventKey::as_text_location() const {
    // Only left and right have text; UNSPECIFIED gives an empty string, which _to_string replaces
    // with unspecified.
    switch (location) {
        case KeyLocation::LEFT:
            return "left";
        case KeyLocation::RIGHT:
            return "right";
        default:
            return String();
    }
}

String InputEventKey::as_text() const {
    String kc;
    // Uses the first set field in the order keycode, physical keycode, key label, the same order
    // _same_key compares them in.
    if (keycode != Key::NONE) {
        kc = keycode_get_string(keycode);
    } else if (physical_keycode != Key::NONE) {
        kc = keycode_get_string(physical_keycode);
        // Codes with the SPECIAL bit print their name alone; other physical codes get a translated
        // Physical suffix.
        if ((uint32_t(physical_keycode) & uint32_t(Key::SPECIAL)) == 0) {
            kc += " - " + RTR("Physical");
        }
    } else if (key_label != Key::NONE) {
        // A binding set only by label is tagged Unicode.
        kc = keycode_get_string(key_label) + " - Unicode";
    } else {
        kc = "(" + RTR("unset") + ")";
    }
    return _with_modifiers(kc);
}

String InputEventKey::_to_string() {
    // physical=true only when the printed code came from physical_keycode.
    const char *physical_text = "false";
    String location_text = as_text_location();
    if (location_text.is_empty()) {
        location_text = "unspecified";
    }
    String kc;
    if (keycode != Key::NONE) {
        kc = itos(int64_t(keycode)) + " (" + keycode_get_string(keycode) + ")";
    } else if (physical_keycode != Key::NONE) {
        kc = itos(int64_t(physical_keycode)) + " (" + keycode_get_string(physical_keycode) + ")";
        physical_text = "true";
    } else if (unicode != 0) {
        String character;
        character += unicode;
        kc = "U+" + String::num_uint64(uint64_t(unicode), 16) + " (" + character + ")";
    } else {
        kc = "(" + RTR("unset") + ")";
    }
    String mods = InputEventWithModifiers::as_text();
    if (mods.is_empty()) {
        mods = "none";
    }
    return vformat("InputEventKey: keycode=%s, mods=%s, physical=%s, location=%s, pressed=%s, echo=%s", kc, mods,
                   physical_text, location_text, input_event_impl::bool_text(is_pressed()),
                   input_event_impl::bool_text(is_echo()));
}

// Builds a binding event from a packed key such as a key code ORed with SHIFT; p_physical chooses
// which code field receives it.
Ref<InputEventKey> InputEventKey::create_reference(Key p_keycode_with_modifier_masks, bool p_physical) {
    Ref<InputEventKey> ie;
    ie.instantiate();
    const uint32_t bits = uint32_t(p_keycode_with_modifier_masks);
    // CODE_MASK strips the modifier bits, leaving only the key code.
    const uint32_t code = bits & uint32_t(KeyModifierMask::CODE_MASK);
    if (p_physical) {
        ie->set_physical_keycode(Key(code));
    } else {
        ie->set_keycode(Key(code));
    }
    // The code is also stored as unicode when it is a valid scalar value, e.g. a code of 0x41 sets
    // unicode 0x41.
    if (input_event_impl::is_unicode_scalar(code)) {
        ie->set_unicode(char32_t(code));
    }
    if (bits & uint32_t(KeyModifierMask::SHIFT)) {
        ie->set_shift_pressed(true);
    }
    if (bits & uint32_t(KeyModifierMask::ALT)) {
        ie->set_alt_pressed(true);
    }
    // CMD_OR_CTRL takes priority: autoremap is enabled, and explicit CTRL or META bits are dropped
    // with a warning, since the setters would refuse them anyway.
    if (bits & uint32_t(KeyModifierMask::CMD_OR_CTRL)) {
        ie->set_command_or_control_autoremap(true);
        if (bits & uint32_t(KeyModifierMask::CTRL | KeyModifierMask::META)) {
            WARN_PRINT("Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values "
                       "are ignored!");
        }
    } else {
        // Without the autoremap bit, CTRL and META are applied as given.
        if (bits & uint32_t(KeyModifierMask::CTRL)) {
            ie->set_ctrl_pressed(true);
        }
        if (bits & uint32_t(KeyModifierMask::META)) {
            ie->set_meta_pressed(true);
        }
    }
    return ie;
}

bool InputEventKey::_same_key(const InputEventKey &p_event) const {
    // Compares only by the first set field of this binding, in the order keycode, physical
    // keycode, key label; the event's other fields are ignored.
    if (keycode != Key::NONE) {
        return keycode == p_event.keycode;
    }
    if (physical_keycode != Key::NONE) {
        // A physical binding with UNSPECIFIED location matches either side, while a LEFT or RIGHT
        // binding needs the same location.
        return physical_keycode == p_event.physical_keycode &&
               (location == KeyLocation::UNSPECIFIED || location == p_event.location);
    }
    if (key_label != Key::NONE) {
        return key_label == p_event.key_label;
    }
    // A binding with no key set matches nothing.
    return false;
}

bool InputEventKey::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed,
                                 float *r_strength, float *r_raw_strength) const {
    // this is the binding and p_event is the incoming event; a non-key event fails the cast and
    // does not match.
    const InputEventKey *key = Object::cast_to<InputEventKey>(p_event.ptr());
    if (!key || !_same_key(*key) || !input_event_impl::modifiers_match(*this, *key, p_exact_match)) {
        return false;
    }
    // Pressed state and strength come from the incoming event, never from the binding.
    input_event_impl::write_digital_status(key->is_pressed(), r_pressed, r_strength, r_raw_strength);
    return true;
}

bool InputEventKey::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
    const InputEventKey *key = Object::cast_to<InputEventKey>(p_event.ptr());
    if (!key || !_same_key(*key)) {
        return false;
    }
    // Unlike action_match, pressed state plays no part: exact mode requires equal masks, and
    // non-exact mode ignores modifiers.
    return !p_exact_match || int64_t(get_modifiers_mask()) == int64_t(key->get_modifiers_mask());
}

void InputEventKey::_bind_methods() {
    ClassDB::bind_method("set_pressed", &InputEventKey::set_pressed);
    ClassDB::bind_method("set_keycode", &InputEventKey::set_keycode);
    ClassDB::bind_method("get_keycode", &InputEventKey::get_keycode);
    ClassDB::bind_method("set_physical_keycode", &InputEventKey::set_physical_keycode);
    ClassDB::bind_method("get_physical_keycode", &InputEventKey::get_physical_keycode);
    ClassDB::bind_method("set_key_label", &InputEventKey::set_key_label);
    ClassDB::bind_method("get_key_label", &InputEventKey::get_key_label);
    ClassDB::bind_method("set_unicode", &InputEventKey::set_unicode);
    ClassDB::bind_method("get_unicode", &InputEventKey::get_unicode);
    ClassDB::bind_method("set_location", &InputEventKey::set_location);
    ClassDB::bind_method("get_location", &InputEventKey::get_location);
    ClassDB::bind_method("set_echo", &InputEventKey::set_echo);
    ClassDB::bind_method("get_keycode_with_modifiers", &InputEventKey::get_keycode_with_modifiers);
    ClassDB::bind_method("get_physical_keycode_with_modifiers", &InputEventKey::get_physical_keycode_with_modifiers);
    ClassDB::bind_method("get_key_label_with_modifiers", &InputEventKey::get_key_label_with_modifiers);
    ClassDB::bind_method("as_text_keycode", &InputEventKey::as_text_keycode);
    ClassDB::bind_method("as_text_physical_keycode", &InputEventKey::as_text_physical_keycode);
    ClassDB::bind_method("as_text_key_label", &InputEventKey::as_text_key_label);
    ClassDB::bind_method("as_text_location", &InputEventKey::as_text_location);

    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "keycode"), "set_keycode", "get_keycode");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "physical_keycode"), "set_physical_keycode", "get_physical_keycode");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "key_label"), "set_key_label", "get_key_label");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "unicode"), "set_unicode", "get_unicode");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "location", PROPERTY_HINT_ENUM, "Unspecified,Left,Right"), "set_location",
                 "get_location");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "echo"), "set_echo", "is_echo");
}

// --- PointerMotion ---------------------------------------------------------------

PointerMotion PointerMotion::transformed(const Transform2D &p_xform) const {
    // Copies every field, then maps only relative and velocity. basis_xform drops translation,
    // which suits offsets and speeds; screen values, pressure and tilt are left as they were.
    PointerMotion local = *this;
    local.relative = p_xform.basis_xform(relative);
    local.velocity = p_xform.basis_xform(velocity);
    return local;
}

void PointerMotion::absorb(const PointerMotion &p_newer) {
    // The newer sample's velocities replace the old ones while offsets add up, e.g. relative (2,0)
    // then (3,1) gives (5,1) with the newer velocity.
    velocity = p_newer.velocity;
    screen_velocity = p_newer.screen_velocity;
    relative += p_newer.relative;
    screen_relative += p_newer.screen_relative;
}

// --- InputEventMouse --------------------------------------------------------------

void InputEventMouse::set_button_mask(BitField<MouseButtonMask> p_mask) {
    button_mask = p_mask;
    emit_changed();
}

BitField<MouseButtonMask> InputEventMouse::get_button_mask() const {
    return button_mask;
}

void InputEventMouse::set_position(const Vector2 &p_pos) {
    // Unlike set_button_mask, the position setters emit no changed signal.
    pos = p_pos;
}

Vector2 InputEventMouse::get_position() const {
    return pos;
}

void InputEventMouse::set_global_position(const Vector2 &p_global_pos) {
    global_pos = p_global_pos;
}

Vector2 InputEventMouse::get_global_position() const {
    return global_pos;
}

void InputEventMouse::_copy_mouse_into(InputEventMouse *r_event, const Transform2D &p_xform,
                                       const Vector2 &p_local_ofs) const {
    // Copies the fields shared by mouse events into r_event. Only the local position is
    // transformed, with p_local_ofs added first, e.g. pos (10,0) and offset (5,0) under a
    // translation by (100,0) give (115,0).
    r_event->set_device(get_device());
    r_event->set_window_id(get_window_id());
    r_event->set_modifiers_from_event(this);
    r_event->set_position(p_xform.xform(pos + p_local_ofs));
    // Global position stays in its original space.
    r_event->set_global_position(global_pos);
    // Assigned directly, so no changed signal fires on the new event.
    r_event->button_mask = button_mask;
}

void InputEventMouse::_bind_methods() {
    ClassDB::bind_method("set_button_mask", &InputEventMouse::set_button_mask);
    ClassDB::bind_method("get_button_mask", &InputEventMouse::get_button_mask);
    ClassDB::bind_method("set_position", &InputEventMouse::set_position);
    ClassDB::bind_method("get_position", &InputEventMouse::get_position);
    ClassDB::bind_method("set_global_position", &InputEventMouse::set_global_position);
    ClassDB::bind_method("get_global_position", &InputEventMouse::get_global_position);

    ADD_PROPERTY(PropertyInfo(Variant::INT, "button_mask"), "set_button_mask", "get_button_mask");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "position", PROPERTY_HINT_NONE, "suffix:px"), "set_position",
                 "get_position");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "global_position", PROPERTY_HINT_NONE, "suffix:px"),
                 "set_global_position", "get_global_position");
}

// --- InputEventMouseButton --------------------------------------------------------

void InputEventMouseButton::set_factor(float p_factor) {
    factor = p_factor;
}

float InputEventMouseButton::get_factor() const {
    return factor;
}

void InputEventMouseButton::set_button_index(MouseButton p_index) {
    button_index = p_index;
    emit_changed();
}

MouseButton InputEventMouseButton::get_button_index() const {
    return button_index;
}

void InputEventMouseButton::set_pressed(bool p_pressed) {
    // Pressed, canceled, double click and factor change without a changed signal, unlike
    // button_index.
    pressed = p_pressed;
}

void InputEventMouseButton::set_canceled(bool p_canceled) {
    canceled = p_canceled;
}

void InputEventMouseButton::set_double_click(bool p_double_click) {
    double_click = p_double_click;
}

bool InputEventMouseButton::is_double_click() const {
    return double_click;
}

Ref<InputEvent> InputEventMouseButton::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
    Ref<InputEventMouseButton> mb;
    mb.instantiate();
    // Builds a new event and leaves this one untouched; the shared mouse fields go through
    // _copy_mouse_into.
    _copy_mouse_into(mb.ptr(), p_xform, p_local_ofs);
    mb->set_pressed(pressed);
    mb->set_canceled(canceled);
    mb->set_double_click(double_click);
    mb->set_factor(factor);
    mb->set_button_index(button_index);
    // Carries this object's metadata over to the copy.
    mb->merge_meta_from(this);
    return mb;
}

bool InputEventMouseButton::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone,
                                         bool *r_pressed, float *r_strength, float *r_raw_strength) const {
    const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr());
    // Matches on button index and modifiers only; position, double click and factor play no part.
    if (!mb || mb->button_index != button_index || !input_event_impl::modifiers_match(*this, *mb, p_exact_match)) {
        return false;
    }
    input_event_impl::write_digital_status(mb->is_pressed(), r_pressed, r_strength, r_raw_strength);
    return true;
}

bool InputEventMouseButton::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
    const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr());
    if (!mb || mb->button_index != button_index) {
        return false;
    }
    // Pressed state is ignored: exact mode requires equal modifier masks, and non-exact mode only
    // checks the button.
    return !p_exact_match || int64_t(get_modifiers_mask()) == int64_t(mb->get_modifiers_mask());
}

String InputEventMouseButton::as_text() const {
    String text = InputEventWithModifiers::as_text();
    // Modifier text comes first with a + before the button name, e.g. Ctrl+Left Mouse Button.
    if (!text.is_empty()) {
        text += "+";
    }
    if (const char *name = input_event_impl::mouse_button_name(button_index)) {
        text += RTR(name);
    } else {
        // Buttons without a table name print as Button # and the number, e.g. Button #12.
        text += RTR("Button") + " #" + itos(int64_t(button_index));
    }
    // A double click adds a suffix, e.g. Left Mouse Button (Double Click).
    if (double_click) {
        text += " (" + RTR("Double Click") + ")";
    }
    return text;
}

String InputEventMouseButton::_to_string() {
    // The index as a number with its untranslated name, e.g. 1 (Left Mouse Button); the name is
    // left out outside 1 to 9.
    String button_text = itos(int64_t(button_index));
    if (const char *name = input_event_impl::mouse_button_name(button_index)) {
        button_text += vformat(" (%s)", name);
    }
    String mods = InputEventWithModifiers::as_text();
    if (mods.is_empty()) {
        mods = "none";
    }
    // Built in two steps, with the first part fed into the second format string.
    const String first_part = vformat("button_index=%s, mods=%s", button_text, mods);
    return vformat("InputEventMouseButton: %s, pressed=%s, canceled=%s, position=(%s), button_mask=%d, "
                   "double_click=%s",
                   first_part, input_event_impl::bool_text(is_pressed()), input_event_impl::bool_text(canceled),
                   String(get_position()), int64_t(get_button_mask()), input_event_impl::bool_text(double_click));
}

void InputEventMouseButton::_bind_methods() {
    ClassDB::bind_method("set_factor", &InputEventMouseButton::set_factor);
    ClassDB::bind_method("get_factor", &InputEventMouseButton::get_factor);
    ClassDB::bind_method("set_button_index", &InputEventMouseButton::set_button_index);
    ClassDB::bind_method("get_button_index", &InputEventMouseButton::get_button_index);
    ClassDB::bind_method("set_pressed", &InputEventMouseButton::set_pressed);
    ClassDB::bind_method("set_canceled", &InputEventMouseButton::set_canceled);
    ClassDB::bind_method("set_double_click", &InputEventMouseButton::set_double_click);
    ClassDB::bind_method("is_double_click", &InputEventMouseButton::is_double_click);

    ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "factor"), "set_factor", "get_factor");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "button_index"), "set_button_index", "get_button_index");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "canceled"), "set_canceled", "is_canceled");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "double_click"), "set_double_click", "is_double_click");
}

// --- InputEventMouseMotion --------------------------------------------------------

void InputEventMouseMotion::set_tilt(const Vector2 &p_tilt) {
    // Motion fields live in the shared PointerMotion, so xformed_by and accumulate handle them in
    // one place.
    motion.tilt = p_tilt;
}

Vector2 InputEventMouseMotion::get_tilt() const {
    return motion.tilt;
}

void InputEventMouseMotion::set_pressure(float p_pressure) {
    motion.pressure = p_pressure;
}

float InputEventMouseMotion::get_pressure() const {
    return motion.pressure;
}

void InputEventMouseMotion::set_pen_inverted(bool p_inverted) {
    motion.pen_inverted = p_inverted;
}

bool InputEventMouseMotion::get_pen_inverted() const {
    return motion.pen_inverted;
}

void InputEventMouseMotion::set_relative(const Vector2 &p_relative) {
    motion.relative = p_relative;
}

Vector2 InputEventMouseMotion::get_relative() const {
    return motion.relative;
}

void InputEventMouseMotion::set_relative_screen_position(const Vector2 &p_relative) {
    motion.screen_relative = p_relative;
}

Vector2 InputEventMouseMotion::get_relative_screen_position() const {
    return motion.screen_relative;
}

void InputEventMouseMotion::set_velocity(const Vector2 &p_velocity) {
    motion.velocity = p_velocity;
}

Vector2 InputEventMouseMotion::get_velocity() const {
    return motion.velocity;
}

void InputEventMouseMotion::set_screen_velocity(const Vector2 &p_velocity) {
    motion.screen_velocity = p_velocity;
}

Vector2 InputEventMouseMotion::get_screen_velocity() const {
    return motion.screen_velocity;
}

Ref<InputEvent> InputEventMouseMotion::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
    Ref<InputEventMouseMotion> mm;
    mm.instantiate();
    _copy_mouse_into(mm.ptr(), p_xform, p_local_ofs);
    // The motion vectors get the basis-only transform, while position already got the full
    // transform in _copy_mouse_into.
    mm->motion = motion.transformed(p_xform);
    mm->merge_meta_from(this);
    return mm;
}

String InputEventMouseMotion::as_text() const {
    return vformat(RTR("Mouse motion at position (%s) with velocity (%s)"), String(get_position()),
                   String(motion.velocity));
}

String InputEventMouseMotion::_to_string() {
    // Starts with the numeric mask, then appends the name of each set button in table order, e.g.
    // mask 5 gives 5 (Left Mouse Button) (Middle Mouse Button).
    const int64_t mask = get_button_mask();
    String mask_text = itos(mask);
    for (const input_event_impl::MaskName &entry : input_event_impl::motion_mask_names) {
        if (mask & int64_t(entry.bit)) {
            mask_text += vformat(" (%s)", input_event_impl::mouse_button_name(entry.button));
        }
    }
    const String first_part = vformat("button_mask=%s, position=(%s), relative=(%s)", mask_text, String(get_position()),
                                      String(motion.relative));
    return vformat("InputEventMouseMotion: %s, velocity=(%s), pressure=%.2f, tilt=(%s), pen_inverted=(%s)", first_part,
                   String(motion.velocity), motion.pressure, String(motion.tilt),
                   input_event_impl::bool_text(motion.pen_inverted));
}

bool InputEventMouseMotion::accumulate(const Ref<InputEvent> &p_event) {
    // Any other event type returns false and leaves this event as it is.
    const InputEventMouseMotion *newer = Object::cast_to<InputEventMouseMotion>(p_event.ptr());
    if (!newer) {
        return false;
    }
    // Merging happens only when nothing but motion differs: same window, canceled and pressed
    // state, button mask and each modifier.
    if (get_window_id() != newer->get_window_id() || canceled != newer->canceled ||
        is_pressed() != newer->is_pressed() || int64_t(get_button_mask()) != int64_t(newer->get_button_mask()) ||
        is_shift_pressed() != newer->is_shift_pressed() || is_ctrl_pressed() != newer->is_ctrl_pressed() ||
        is_alt_pressed() != newer->is_alt_pressed() || is_meta_pressed() != newer->is_meta_pressed()) {
        return false;
    }
    // Position takes the newer value, while absorb sums the relative offsets and keeps the newer
    // velocities.
    set_position(newer->get_position());
    set_global_position(newer->get_global_position());
    motion.absorb(newer->motion);
    return true;
}

void InputEventMouseMotion::_bind_methods() {
    ClassDB::bind_method("set_tilt", &InputEventMouseMotion::set_tilt);
    ClassDB::bind_method("get_tilt", &InputEventMouseMotion::get_tilt);
    ClassDB::bind_method("set_pressure", &InputEventMouseMotion::set_pressure);
    ClassDB::bind_method("get_pressure", &InputEventMouseMotion::get_pressure);
    ClassDB::bind_method("set_pen_inverted", &InputEventMouseMotion::set_pen_inverted);
    ClassDB::bind_method("get_pen_inverted", &InputEventMouseMotion::get_pen_inverted);
    ClassDB::bind_method("set_relative", &InputEventMouseMotion::set_relative);
    ClassDB::bind_method("get_relative", &InputEventMouseMotion::get_relative);
    // Scripts see set_screen_relative and get_screen_relative, although the C++ methods have other
    // names.
    ClassDB::bind_method("set_screen_relative", &InputEventMouseMotion::set_relative_screen_position);
    ClassDB::bind_method("get_screen_relative", &InputEventMouseMotion::get_relative_screen_position);
    ClassDB::bind_method("set_velocity", &InputEventMouseMotion::set_velocity);
    ClassDB::bind_method("get_velocity", &InputEventMouseMotion::get_velocity);
    ClassDB::bind_method("set_screen_velocity", &InputEventMouseMotion::set_screen_velocity);
    ClassDB::bind_method("get_screen_velocity", &InputEventMouseMotion::get_screen_velocity);

    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "tilt"), "set_tilt", "get_tilt");
    ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pressure"), "set_pressure", "get_pressure");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pen_inverted"), "set_pen_inverted", "get_pen_inverted");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "relative", PROPERTY_HINT_NONE, "suffix:px"), "set_relative",
                 "get_relative");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "screen_relative", PROPERTY_HINT_NONE, "suffix:px"),
                 "set_screen_relative", "get_screen_relative");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "velocity", PROPERTY_HINT_NONE, "suffix:px/s"), "set_velocity",
                 "get_velocity");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "screen_velocity", PROPERTY_HINT_NONE, "suffix:px/s"),
                 "set_screen_velocity", "get_screen_velocity");
}

// --- InputEventJoypadMotion -------------------------------------------------------

void InputEventJoypadMotion::set_axis(JoyAxis p_axis) {
    // Values below INVALID or above MAX are refused with an error; both bounds themselves pass.
    ERR_FAIL_COND(p_axis < JoyAxis::INVALID || p_axis > JoyAxis::MAX);
    axis = p_axis;
    emit_changed();
}

JoyAxis InputEventJoypadMotion::get_axis() const {
    return axis;
}

void InputEventJoypadMotion::set_axis_value(float p_value) {
    axis_value = p_value;
    // pressed follows the value with a fixed 0.5 threshold on its magnitude, e.g. -0.6 counts as
    // pressed and 0.4 does not.
    pressed = Math::abs(axis_value) >= 0.5f;
    emit_changed();
}

float InputEventJoypadMotion::get_axis_value() const {
    return axis_value;
}

bool InputEventJoypadMotion::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone,
                                          bool *r_pressed, float *r_strength, float *r_raw_strength) const {
    const InputEventJoypadMotion *jm = Object::cast_to<InputEventJoypadMotion>(p_event.ptr());
    // this is the binding and jm is the incoming event; the axes must be equal.
    if (!jm || jm->axis != axis) {
        return false;
    }
    // Direction is the sign of the value, with zero counted as positive.
    const bool same_sign = (axis_value < 0) == (jm->axis_value < 0);
    // Exact matching rejects an event on the opposite side of the axis.
    if (p_exact_match && !same_sign) {
        return false;
    }
    const float abs_value = Math::abs(jm->axis_value);
    // A zero event value counts as the same direction either way. A centered stick still matches a
    // negative binding, and with a positive deadzone it reports not pressed with strength 0.
    const bool same_direction = same_sign || jm->axis_value == 0;
    const bool is_pressed_now = same_direction && abs_value >= p_deadzone;
    float strength = 0.0f;
    if (is_pressed_now) {
        // Maps the range above the deadzone onto 0 to 1, e.g. deadzone 0.2 and value 0.6 give (0.6
        // - 0.2) / 0.8 = 0.5. A deadzone of 1 would divide by zero, so it yields full strength
        // instead.
        strength = p_deadzone == 1.0f ? 1.0f : CLAMP((abs_value - p_deadzone) / (1.0f - p_deadzone), 0.0f, 1.0f);
    }
    if (r_pressed) {
        *r_pressed = is_pressed_now;
    }
    if (r_strength) {
        *r_strength = strength;
    }
    if (r_raw_strength) {
        *r_raw_strength = same_direction ? abs_value : 0.0f;
    }
    // When not exact, any event on the same axis returns true, even one pushed against the
    // binding; the outputs then read as not pressed.
    return true;
}

bool InputEventJoypadMotion::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
    const InputEventJoypadMotion *jm = Object::cast_to<InputEventJoypadMotion>(p_event.ptr());
    if (!jm || jm->axis != axis) {
        return false;
    }
    // Exact matching also requires the same sign, with zero counted as positive.
    return !p_exact_match || (axis_value < 0) == (jm->axis_value < 0);
}

String InputEventJoypadMotion::as_text() const {
    const int64_t index = int64_t(axis);
    // Indexes outside 0 to MAX - 1, such as INVALID, get a generic translated label instead of a
    // table entry.
    const String description = (index >= 0 && index < int64_t(JoyAxis::MAX))
                                   ? String(input_event_impl::joy_axis_descriptions[index])
                                   : RTR("Unknown Joypad Axis");
    // For example, axis 0 at 0.5 prints index 0, its table text and 0.50.
    return vformat(RTR("Joypad Motion on Axis %d (%s) with Value %.2f"), index, description, axis_value);
}

String InputEventJoypadMotion::_to_string() {
    return vformat("InputEventJoypadMotion: axis=%d, axis_value=%.2f", int64_t(axis), axis_value);
}

Ref<InputEventJoypadMotion> InputEventJoypadMotion::create_reference(JoyAxis p_axis, float p_value, int p_device) {
    Ref<InputEventJoypadMotion> ie;
    ie.instantiate();
    // set_axis_value also derives pressed from the value, so the binding records its direction and
    // whether it passes 0.5.
    ie->set_axis(p_axis);
    ie->set_axis_value(p_value);
    ie->set_device(p_device);
    return ie;
}

void InputEventJoypadMotion::_bind_methods() {
    ClassDB::bind_method("set_axis", &InputEventJoypadMotion::set_axis);
    ClassDB::bind_method("get_axis", &InputEventJoypadMotion::get_axis);
    ClassDB::bind_method("set_axis_value", &InputEventJoypadMotion::set_axis_value);
    ClassDB::bind_method("get_axis_value", &InputEventJoypadMotion::get_axis_value);

    ADD_PROPERTY(PropertyInfo(Variant::INT, "axis"), "set_axis", "get_axis");
    ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "axis_value"), "set_axis_value", "get_axis_value");
}

// --- InputEventJoypadButton -------------------------------------------------------

void InputEventJoypadButton::set_button_index(JoyButton p_index) {
    button_index = p_index;
    emit_changed();
}

JoyButton InputEventJoypadButton::get_button_index() const {
    return button_index;
}

void InputEventJoypadButton::set_pressure(float p_pressure) {
    // Setting pressure leaves pressed unchanged and emits no signal.
    pressure = p_pressure;
}

float InputEventJoypadButton::get_pressure() const {
    return pressure;
}

void InputEventJoypadButton::set_pressed(bool p_pressed) {
    pressed = p_pressed;
}

bool InputEventJoypadButton::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone,
                                          bool *r_pressed, float *r_strength, float *r_raw_strength) const {
    const InputEventJoypadButton *jb = Object::cast_to<InputEventJoypadButton>(p_event.ptr());
    // Joypad buttons ignore modifiers and exact matching; only the index decides.
    if (!jb || jb->button_index != button_index) {
        return false;
    }
    // Analog pressure is not used; strength is 0 or 1 like other digital inputs.
    input_event_impl::write_digital_status(jb->is_pressed(), r_pressed, r_strength, r_raw_strength);
    return true;
}

bool InputEventJoypadButton::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
    const InputEventJoypadButton *jb = Object::cast_to<InputEventJoypadButton>(p_event.ptr());
    // p_exact_match has no effect for joypad buttons.
    return jb && jb->button_index == button_index;
}

String InputEventJoypadButton::as_text() const {
    const int64_t index = int64_t(button_index);
    String text = vformat(RTR("Joypad Button %d"), index);
    // Named buttons below SDL_MAX get their table description; higher indexes print the number
    // only.
    if (index >= 0 && index < int64_t(JoyButton::SDL_MAX)) {
        text += vformat(" (%s)", input_event_impl::joy_button_descriptions[index]);
    }
    // Pressure is printed only when it is non-zero.
    if (pressure != 0) {
        text += ", " + RTR("Pressure:") + " " + String(Variant(pressure));
    }
    return text;
}

String InputEventJoypadButton::_to_string() {
    return vformat("InputEventJoypadButton: button_index=%d, pressed=%s, pressure=%.2f", int64_t(button_index),
                   input_event_impl::bool_text(is_pressed()), pressure);
}

Ref<InputEventJoypadButton> InputEventJoypadButton::create_reference(JoyButton p_btn_index, int p_device) {
    Ref<InputEventJoypadButton> ie;
    ie.instantiate();
    // Only the index and device are set here; pressed and pressure are left as they were on the
    // new object.
    ie->set_button_index(p_btn_index);
    ie->set_device(p_device);
    return ie;
}

void InputEventJoypadButton::_bind_methods() {
    ClassDB::bind_method("set_button_index", &InputEventJoypadButton::set_button_index);
    ClassDB::bind_method("get_button_index", &InputEventJoypadButton::get_button_index);
    ClassDB::bind_method("set_pressure", &InputEventJoypadButton::set_pressure);
    ClassDB::bind_method("get_pressure", &InputEventJoypadButton::get_pressure);
    ClassDB::bind_method("set_pressed", &InputEventJoypadButton::set_pressed);

    ADD_PROPERTY(PropertyInfo(Variant::INT, "button_index"), "set_button_index", "get_button_index");
    ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pressure"), "set_pressure", "get_pressure");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
}

// --- InputEventScreenTouch --------------------------------------------------------

void InputEventScreenTouch::set_index(int p_index) {
    index = p_index;
}

int InputEventScreenTouch::get_index() const {
    return index;
}

void InputEventScreenTouch::set_position(const Vector2 &p_pos) {
    pos = p_pos;
}

Vector2 InputEventScreenTouch::get_position() const {
    return pos;
}

void InputEventScreenTouch::set_pressed(bool p_pressed) {
    pressed = p_pressed;
}

void InputEventScreenTouch::set_canceled(bool p_canceled) {
    canceled = p_canceled;
}

void InputEventScreenTouch::set_double_tap(bool p_double_tap) {
    double_tap = p_double_tap;
}

bool InputEventScreenTouch::is_double_tap() const {
    return double_tap;
}

Ref<InputEvent> InputEventScreenTouch::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
    Ref<InputEventScreenTouch> st;
    st.instantiate();
    // Fields are copied one by one; only the position is transformed, after p_local_ofs is added.
    st->set_device(get_device());
    st->set_window_id(get_window_id());
    st->set_index(index);
    st->set_position(p_xform.xform(pos + p_local_ofs));
    st->set_pressed(pressed);
    st->set_canceled(canceled);
    st->set_double_tap(double_tap);
    st->merge_meta_from(this);
    return st;
}

String InputEventScreenTouch::as_text() const {
    // canceled takes priority over pressed in the status word.
    const String status = canceled ? RTR("canceled") : (pressed ? RTR("touched") : RTR("released"));
    // The index fills the touch-point count in the text.
    return vformat(RTR("Screen %s at (%s) with %s touch points"), status, String(pos), itos(index));
}

String InputEventScreenTouch::_to_string() {
    return vformat("InputEventScreenTouch: index=%d, pressed=%s, canceled=%s, position=(%s), double_tap=%s", index,
                   input_event_impl::bool_text(pressed), input_event_impl::bool_text(canceled), String(pos),
                   input_event_impl::bool_text(double_tap));
}

void InputEventScreenTouch::_bind_methods() {
    ClassDB::bind_method("set_index", &InputEventScreenTouch::set_index);
    ClassDB::bind_method("get_index", &InputEventScreenTouch::get_index);
    ClassDB::bind_method("set_position", &InputEventScreenTouch::set_position);
    ClassDB::bind_method("get_position", &InputEventScreenTouch::get_position);
    ClassDB::bind_method("set_pressed", &InputEventScreenTouch::set_pressed);
    ClassDB::bind_method("set_canceled", &InputEventScreenTouch::set_canceled);
    ClassDB::bind_method("set_double_tap", &InputEventScreenTouch::set_double_tap);
    ClassDB::bind_method("is_double_tap", &InputEventScreenTouch::is_double_tap);

    ADD_PROPERTY(PropertyInfo(Variant::INT, "index"), "set_index", "get_index");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "position", PROPERTY_HINT_NONE, "suffix:px"), "set_position",
                 "get_position");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "canceled"), "set_canceled", "is_canceled");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "double_tap"), "set_double_tap", "is_double_tap");
}

// --- InputEventScreenDrag ---------------------------------------------------------

void InputEventScreenDrag::set_index(int p_index) {
    index = p_index;
}

int InputEventScreenDrag::get_index() const {
    return index;
}

void InputEventScreenDrag::set_tilt(const Vector2 &p_tilt) {
    motion.tilt = p_tilt;
}

Vector2 InputEventScreenDrag::get_tilt() const {
    return motion.tilt;
}

void InputEventScreenDrag::set_pressure(float p_pressure) {
    motion.pressure = p_pressure;
}

float InputEventScreenDrag::get_pressure() const {
    return motion.pressure;
}

void InputEventScreenDrag::set_pen_inverted(bool p_inverted) {
    motion.pen_inverted = p_inverted;
}

bool InputEventScreenDrag::get_pen_inverted() const {
    return motion.pen_inverted;
}

void InputEventScreenDrag::set_position(const Vector2 &p_pos) {
    pos = p_pos;
}

Vector2 InputEventScreenDrag::get_position() const {
    return pos;
}

void InputEventScreenDrag::set_relative(const Vector2 &p_relative) {
    motion.relative = p_relative;
}

Vector2 InputEventScreenDrag::get_relative() const {
    return motion.relative;
}

void InputEventScreenDrag::set_relative_screen_position(const Vector2 &p_relative) {
    motion.screen_relative = p_relative;
}

Vector2 InputEventScreenDrag::get_relative_screen_position() const {
    return motion.screen_relative;
}

void InputEventScreenDrag::set_velocity(const Vector2 &p_velocity) {
    motion.velocity = p_velocity;
}

Vector2 InputEventScreenDrag::get_velocity() const {
    return motion.velocity;
}

void InputEventScreenDrag::set_screen_velocity(const Vector2 &p_velocity) {
    motion.screen_velocity = p_velocity;
}

Vector2 InputEventScreenDrag::get_screen_velocity() const {
    return motion.screen_velocity;
}

Ref<InputEvent> InputEventScreenDrag::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
    Ref<InputEventScreenDrag> sd;
    sd.instantiate();
    sd->set_device(get_device());
    sd->set_window_id(get_window_id());
    sd->set_index(index);
    sd->set_position(p_xform.xform(pos + p_local_ofs));
    // Same split as mouse motion: position gets the full transform and the motion vectors get the
    // basis only.
    sd->motion = motion.transformed(p_xform);
    sd->merge_meta_from(this);
    return sd;
}

String InputEventScreenDrag::as_text() const {
    return vformat(RTR("Screen dragged with %s touch points at position (%s) with velocity of (%s)"), itos(index),
                   String(pos), String(motion.velocity));
}

String InputEventScreenDrag::_to_string() {
    return vformat("InputEventScreenDrag: index=%d, position=(%s), relative=(%s), velocity=(%s), pressure=%.2f, "
                   "tilt=(%s), pen_inverted=(%s)",
                   index, String(pos), String(motion.relative), String(motion.velocity), motion.pressure,
                   String(motion.tilt), motion.pen_inverted);
}

bool InputEventScreenDrag::accumulate(const Ref<InputEvent> &p_event) {
    const InputEventScreenDrag *newer = Object::cast_to<InputEventScreenDrag>(p_event.ptr());
    // Only drags with the same touch index merge; other fingers and other event types return
    // false.
    if (!newer || newer->index != index) {
        return false;
    }
    // Position is replaced and motion absorbed as for mouse motion; window, device and pressure
    // are not compared.
    pos = newer->pos;
    motion.absorb(newer->motion);
    return true;
}

void InputEventScreenDrag::_bind_methods() {
    ClassDB::bind_method("set_index", &InputEventScreenDrag::set_index);
    ClassDB::bind_method("get_index", &InputEventScreenDrag::get_index);
    ClassDB::bind_method("set_tilt", &InputEventScreenDrag::set_tilt);
    ClassDB::bind_method("get_tilt", &InputEventScreenDrag::get_tilt);
    ClassDB::bind_method("set_pressure", &InputEventScreenDrag::set_pressure);
    ClassDB::bind_method("get_pressure", &InputEventScreenDrag::get_pressure);
    ClassDB::bind_method("set_pen_inverted", &InputEventScreenDrag::set_pen_inverted);
    ClassDB::bind_method("get_pen_inverted", &InputEventScreenDrag::get_pen_inverted);
    ClassDB::bind_method("set_position", &InputEventScreenDrag::set_position);
    ClassDB::bind_method("get_position", &InputEventScreenDrag::get_position);
    ClassDB::bind_method("set_relative", &InputEventScreenDrag::set_relative);
    ClassDB::bind_method("get_relative", &InputEventScreenDrag::get_relative);
    ClassDB::bind_method("set_screen_relative", &InputEventScreenDrag::set_relative_screen_position);
    ClassDB::bind_method("get_screen_relative", &InputEventScreenDrag::get_relative_screen_position);
    ClassDB::bind_method("set_velocity", &InputEventScreenDrag::set_velocity);
    ClassDB::bind_method("get_velocity", &InputEventScreenDrag::get_velocity);
    ClassDB::bind_method("set_screen_velocity", &InputEventScreenDrag::set_screen_velocity);
    ClassDB::bind_method("get_screen_velocity", &InputEventScreenDrag::get_screen_velocity);

    ADD_PROPERTY(PropertyInfo(Variant::INT, "index"), "set_index", "get_index");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "tilt"), "set_tilt", "get_tilt");
    ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pressure"), "set_pressure", "get_pressure");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pen_inverted"), "set_pen_inverted", "get_pen_inverted");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "position", PROPERTY_HINT_NONE, "suffix:px"), "set_position",
                 "get_position");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "relative", PROPERTY_HINT_NONE, "suffix:px"), "set_relative",
                 "get_relative");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "screen_relative", PROPERTY_HINT_NONE, "suffix:px"),
                 "set_screen_relative", "get_screen_relative");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "velocity", PROPERTY_HINT_NONE, "suffix:px/s"), "set_velocity",
                 "get_velocity");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "screen_velocity", PROPERTY_HINT_NONE, "suffix:px/s"),
                 "set_screen_velocity", "get_screen_velocity");
}

// --- Gestures ---------------------------------------------------------------------

void InputEventGesture::set_position(const Vector2 &p_pos) {
    pos = p_pos;
}

Vector2 InputEventGesture::get_position() const {
    return pos;
}

void InputEventGesture::_bind_methods() {
    ClassDB::bind_method("set_position", &InputEventGesture::set_position);
    ClassDB::bind_method("get_position", &InputEventGesture::get_position);
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "position", PROPERTY_HINT_NONE, "suffix:px"), "set_position",
                 "get_position");
}

void InputEventMagnifyGesture::set_factor(float p_factor) {
    factor = p_factor;
}

float InputEventMagnifyGesture::get_factor() const {
    return factor;
}

Ref<InputEvent> InputEventMagnifyGesture::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
    Ref<InputEventMagnifyGesture> ev;
    ev.instantiate();
    ev->set_device(get_device());
    ev->set_window_id(get_window_id());
    // Gestures copy modifiers and map position like mouse events, while factor is a plain scale
    // and is not transformed.
    ev->set_modifiers_from_event(this);
    ev->set_position(p_xform.xform(get_position() + p_local_ofs));
    ev->set_factor(factor);
    ev->merge_meta_from(this);
    return ev;
}

String InputEventMagnifyGesture::as_text() const {
    // rtos prints the factor at full precision, unlike the two decimals in _to_string.
    return vformat(RTR("Magnify Gesture at (%s) with factor %s"), String(get_position()), rtos(double(factor)));
}

String InputEventMagnifyGesture::_to_string() {
    return vformat("InputEventMagnifyGesture: factor=%.2f, position=(%s)", factor, String(get_position()));
}

void InputEventMagnifyGesture::_bind_methods() {
    ClassDB::bind_method("set_factor", &InputEventMagnifyGesture::set_factor);
    ClassDB::bind_method("get_factor", &InputEventMagnifyGesture::get_factor);
    ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "factor"), "set_factor", "get_factor");
}

void InputEventPanGesture::set_delta(const Vector2 &p_delta) {
    delta = p_delta;
}

Vector2 InputEventPanGesture::get_delta() const {
    return delta;
}

Ref<InputEvent> InputEventPanGesture::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
    Ref<InputEventPanGesture> ev;
    ev.instantiate();
    ev->set_device(get_device());
    ev->set_window_id(get_window_id());
    ev->set_modifiers_from_event(this);
    ev->set_position(p_xform.xform(get_position() + p_local_ofs));
    // delta is copied as it is and does not go through the transform.
    ev->set_delta(delta);
    ev->merge_meta_from(this);
    return ev;
}

String InputEventPanGesture::as_text() const {
    return vformat(RTR("Pan Gesture at (%s) with delta (%s)"), String(get_position()), String(delta));
}

String InputEventPanGesture::_to_string() {
    return vformat("InputEventPanGesture: delta=(%s), position=(%s)", String(delta), String(get_position()));
}

void InputEventPanGesture::_bind_methods() {
    ClassDB::bind_method("set_delta", &InputEventPanGesture::set_delta);
    ClassDB::bind_method("get_delta", &InputEventPanGesture::get_delta);
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "delta"), "set_delta", "get_delta");
}

// --- InputEventMIDI ---------------------------------------------------------------

void InputEventMIDI::set_channel(int p_channel) {
    channel = p_channel;
}

int InputEventMIDI::get_channel() const {
    return channel;
}

void InputEventMIDI::set_message(MIDIMessage p_message) {
    message = p_message;
}

MIDIMessage InputEventMIDI::get_message() const {
    return message;
}

void InputEventMIDI::set_pitch(int p_pitch) {
    pitch = p_pitch;
}

int InputEventMIDI::get_pitch() const {
    return pitch;
}

void InputEventMIDI::set_velocity(int p_velocity) {
    velocity = p_velocity;
}

int InputEventMIDI::get_velocity() const {
    return velocity;
}

void InputEventMIDI::set_instrument(int p_instrument) {
    instrument = p_instrument;
}

int InputEventMIDI::get_instrument() const {
    return instrument;
}

void InputEventMIDI::set_pressure(int p_pressure) {
    pressure = p_pressure;
}

int InputEventMIDI::get_pressure() const {
    return pressure;
}

void InputEventMIDI::set_controller_number(int p_controller_number) {
    controller_number = p_controller_number;
}

int InputEventMIDI::get_controller_number() const {
    return controller_number;
}

void InputEventMIDI::set_controller_value(int p_controller_value) {
    controller_value = p_controller_value;
}

int InputEventMIDI::get_controller_value() const {
    return controller_value;
}

String InputEventMIDI::as_text() const {
    // The message is printed as its number, not a name.
    return vformat(RTR("MIDI Input on Channel=%s Message=%s"), itos(channel), itos(int64_t(message)));
}

String InputEventMIDI::_to_string() {
    String body;
    // Each known message prints only the fields that apply to it; any other message prints all of
    // them.
    switch (message) {
        case MIDIMessage::NOTE_OFF:
            body = vformat("Note Off: channel=%d, pitch=%d, velocity=%d", channel, pitch, velocity);
            break;
        case MIDIMessage::NOTE_ON:
            body = vformat("Note On: channel=%d, pitch=%d, velocity=%d", channel, pitch, velocity);
            break;
        case MIDIMessage::CONTROL_CHANGE:
            body = vformat("Control Change: channel=%d, controller_number=%d, controller_value=%d", channel,
                           controller_number, controller_value);
            break;
        case MIDIMessage::CHANNEL_PRESSURE:
            body = vformat("Channel Pressure: channel=%d, pressure=%d", channel, pressure);
            break;
        case MIDIMessage::PITCH_BEND:
            // Pitch bend reuses the pitch field for its amount.
            body = vformat("Pitch Bend: channel=%d, pitch=%d", channel, pitch);
            break;
        default:
            body = vformat("channel=%d, message=%d, pitch=%d, velocity=%d, pressure=%d, controller_number=%d, "
                           "controller_value=%d, instrument=%d",
                           channel, int64_t(message), pitch, velocity, pressure, controller_number, controller_value,
                           instrument);
            break;
    }
    return "InputEventMIDI: " + body;
}

void InputEventMIDI::_bind_methods() {
    ClassDB::bind_method("set_channel", &InputEventMIDI::set_channel);
    ClassDB::bind_method("get_channel", &InputEventMIDI::get_channel);
    ClassDB::bind_method("set_message", &InputEventMIDI::set_message);
    ClassDB::bind_method("get_message", &InputEventMIDI::get_message);
    ClassDB::bind_method("set_pitch", &InputEventMIDI::set_pitch);
    ClassDB::bind_method("get_pitch", &InputEventMIDI::get_pitch);
    ClassDB::bind_method("set_velocity", &InputEventMIDI::set_velocity);
    ClassDB::bind_method("get_velocity", &InputEventMIDI::get_velocity);
    ClassDB::bind_method("set_instrument", &InputEventMIDI::set_instrument);
    ClassDB::bind_method("get_instrument", &InputEventMIDI::get_instrument);
    ClassDB::bind_method("set_pressure", &InputEventMIDI::set_pressure);
    ClassDB::bind_method("get_pressure", &InputEventMIDI::get_pressure);
    ClassDB::bind_method("set_controller_number", &InputEventMIDI::set_controller_number);
    ClassDB::bind_method("get_controller_number", &InputEventMIDI::get_controller_number);
    ClassDB::bind_method("set_controller_value", &InputEventMIDI::set_controller_value);
    ClassDB::bind_method("get_controller_value", &InputEventMIDI::get_controller_value);

    ADD_PROPERTY(PropertyInfo(Variant::INT, "channel"), "set_channel", "get_channel");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "message"), "set_message", "get_message");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "pitch"), "set_pitch", "get_pitch");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "velocity"), "set_velocity", "get_velocity");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "instrument"), "set_instrument", "get_instrument");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "pressure"), "set_pressure", "get_pressure");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "controller_number"), "set_controller_number", "get_controller_number");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "controller_value"), "set_controller_value", "get_controller_value");
}

// --- InputEventShortcut -----------------------------------------------------------

InputEventShortcut::InputEventShortcut() {
    // A shortcut event starts pressed.
    pressed = true;
}

InputEventShortcut::~InputEventShortcut() = default;

void InputEventShortcut::set_shortcut(const Ref<Shortcut> &p_shortcut) {
    shortcut = p_shortcut;
    emit_changed();
}

Ref<Shortcut> InputEventShortcut::get_shortcut() const {
    return shortcut;
}

String InputEventShortcut::as_text() const {
    // A missing shortcut logs an error and the text is None.
    ERR_FAIL_COND_V(shortcut.is_null(), "None");
    return vformat(RTR("Input Event with Shortcut=%s"), shortcut->get_as_text());
}

String InputEventShortcut::_to_string() {
    ERR_FAIL_COND_V(shortcut.is_null(), "None");
    return vformat("InputEventShortcut: shortcut=%s", shortcut->get_as_text());
}

void InputEventShortcut::_bind_methods() {
    ClassDB::bind_method("set_shortcut", &InputEventShortcut::set_shortcut);
    ClassDB::bind_method("get_shortcut", &InputEventShortcut::get_shortcut);
    ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "shortcut", PROPERTY_HINT_RESOURCE_TYPE, "Shortcut"), "set_shortcut",
                 "get_shortcut");
}

// --- InputEventAction -------------------------------------------------------------

void InputEventAction::set_action(const StringName &p_action) {
    action = p_action;
}

StringName InputEventAction::get_action() const {
    return action;
}

void InputEventAction::set_pressed(bool p_pressed) {
    pressed = p_pressed;
}

void InputEventAction::set_strength(float p_strength) {
    // Clamped into 0 to 1, e.g. 1.5 becomes 1 and -0.2 becomes 0.
    strength = CLAMP(p_strength, 0.0f, 1.0f);
}

float InputEventAction::get_strength() const {
    return strength;
}

void InputEventAction::set_event_index(int p_index) {
    event_index = p_index;
}

int InputEventAction::get_event_index() const {
    return event_index;
}

bool InputEventAction::is_action(const StringName &p_action) const {
    // Compares the name only, with no InputMap lookup.
    return action == p_action;
}

bool InputEventAction::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone,
                                    bool *r_pressed, float *r_strength, float *r_raw_strength) const {
    const InputEventAction *act = Object::cast_to<InputEventAction>(p_event.ptr());
    // Another action event matches when it names the same action; modifiers and exact matching are
    // ignored.
    if (!act || act->action != action) {
        return false;
    }
    // Strength comes out as 0 or 1 from the pressed flag, not from the event's strength field.
    input_event_impl::write_digital_status(act->is_pressed(), r_pressed, r_strength, r_raw_strength);
    return true;
}

bool InputEventAction::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
    // A null event never matches.
    if (p_event.is_null()) {
        return false;
    }
    // Delegates to the event's own is_action, so any event that InputMap binds to this action
    // counts.
    return p_event->is_action(action, p_exact_match);
}

String InputEventAction::as_text() const {
    // Describes the action by its first valid bound event. An unknown action (null list) or a list
    // with no valid events gives an empty string.
    const List<Ref<InputEvent>> *events = InputMap::get_singleton()->action_get_events(action);
    if (!events) {
        return String();
    }
    for (const Ref<InputEvent> &event : *events) {
        if (event.is_valid()) {
            return event->as_text();
        }
    }
    return String();
}

String InputEventAction::_to_string() {
    return vformat("InputEventAction: action=\"%s\", pressed=%s", action, input_event_impl::bool_text(is_pressed()));
}

void InputEventAction::_bind_methods() {
    ClassDB::bind_method("set_action", &InputEventAction::set_action);
    ClassDB::bind_method("get_action", &InputEventAction::get_action);
    ClassDB::bind_method("set_pressed", &InputEventAction::set_pressed);
    ClassDB::bind_method("set_strength", &InputEventAction::set_strength);
    ClassDB::bind_method("get_strength", &InputEventAction::get_strength);
    ClassDB::bind_method("set_event_index", &InputEventAction::set_event_index);
    ClassDB::bind_method("get_event_index", &InputEventAction::get_event_index);

    ADD_PROPERTY(PropertyInfo(Variant::STRING_NAME, "action", PROPERTY_HINT_INPUT_NAME, "show_builtin,loose_mode"),
                 "set_action", "get_action");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
    ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "strength", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_strength",
                 "get_strength");
    // The range -1 to 31 is only an editor hint; set_event_index stores any value.
    ADD_PROPERTY(PropertyInfo(Variant::INT, "event_index", PROPERTY_HINT_RANGE, "-1,31,1"), "set_event_index",
                 "get_event_index");
}
