/*
 * Declares the input event types: an abstract base with a device id and pressed and canceled
 * flags, plus branches for window-bound events, modifier keys, keys, mouse, joypad, touch,
 * gestures, MIDI, shortcuts and named actions. The same types serve as incoming events and as
 * stored bindings. A binding's action_match reports whether an incoming event matches, and fills
 * pressed state and two strengths through out-pointers. Classes that carry a position override
 * xformed_by to copy themselves into another space. get_event_kind numbers the twelve concrete
 * classes 0 to 11, and intermediate classes that add no kind stay abstract.
 */
#pragma once

#include "core/input/input_enums.h"
#include "core/io/resource.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"

// Only named through Ref<Shortcut> below, and InputEventShortcut declares its constructor and
// destructor here without bodies, so the full type is not needed in this header.
class Shortcut;

// Every piece of user input: an incoming event on its way to windows and
// scripts, or a stored binding of an action or shortcut. A binding decides with
// action_match and is_match whether an incoming event is the same input.
class InputEvent : public Resource {
    ZYCLASS(InputEvent, Resource);

    // 0 until set_device is called, so an event built without it reports device 0; the two class
    // constants below are negative.
    int device = 0;

protected:
    // There is no public setter at this level: the key, mouse button, joypad button, screen touch
    // and action classes each declare their own set_pressed, and only mouse button and screen
    // touch declare set_canceled.
    bool canceled = false;
    bool pressed = false;

    static void _bind_methods();

public:
    static constexpr int DEVICE_ID_EMULATION = -1;
    // Carried by the motion sent when the default cursor shape changes.
    static constexpr int DEVICE_ID_CURSOR_SHAPE = -2;

    void set_device(int p_device);
    int get_device() const;

    bool is_action(const StringName &p_action, bool p_exact_match = false) const;
    bool is_action_pressed(const StringName &p_action, bool p_allow_echo = false, bool p_exact_match = false) const;
    bool is_action_released(const StringName &p_action, bool p_exact_match = false) const;
    float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
    float get_action_raw_strength(const StringName &p_action, bool p_exact_match = false) const;

    // A canceled event counts as neither pressed nor released, since both helpers below also
    // require !canceled; is_canceled is the only way to tell it apart from an unpressed event.
    bool is_canceled() const { return canceled; }
    bool is_pressed() const { return pressed && !canceled; }
    bool is_released() const { return !pressed && !canceled; }

    // Constant false here; InputEventKey is the only class in this header that overrides it,
    // returning its echo field.
    virtual bool is_echo() const { return false; }
    virtual String as_text() const = 0;
    // Overridden by every class here that stores a position: mouse button, mouse motion, screen
    // touch, screen drag, and the magnify and pan gestures.
    virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const;
    // Called on the stored binding with the incoming event as p_event; the return value says
    // whether they are the same input, and r_pressed, r_strength and r_raw_strength are
    // out-pointers for the state the binding reads from it.
    virtual bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed,
                              float *r_strength, float *r_raw_strength) const;
    // Unlike action_match it has no out-parameters, and exact matching stays on unless the caller
    // passes false.
    virtual bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const;
    // Overridden to return true only by key, mouse button, joypad motion, joypad button and action
    // events.
    virtual bool is_action_type() const { return false; }
    // Returning false keeps both events apart. Only mouse motion and screen drag override it, and
    // both keep their movement in a PointerMotion, whose absorb takes the newer speeds and adds
    // the newer movement.
    virtual bool accumulate(const Ref<InputEvent> &p_event) { return false; }
    // Which concrete class this is, without a class-database lookup.
    virtual int get_event_kind() const = 0;
};

// Adds only the id of the window an event belongs to; joypad, MIDI, shortcut and action events
// skip this level and carry no window id.
class InputEventFromWindow : public InputEvent {
    ZYCLASS(InputEventFromWindow, InputEvent);

    int64_t window_id = 0;

protected:
    static void _bind_methods();

public:
    void set_window_id(int64_t p_id);
    int64_t get_window_id() const;
};

// Modifier flags shared by keys, mouse events and gestures, each stored as its own bool with its
// own setter and getter.
class InputEventWithModifiers : public InputEventFromWindow {
    ZYCLASS(InputEventWithModifiers, InputEventFromWindow);

    bool command_or_control_autoremap = false;
    bool shift_pressed = false;
    bool alt_pressed = false;
    bool meta_pressed = false;
    bool ctrl_pressed = false;

protected:
    static void _bind_methods();
    void _validate_property(PropertyInfo &p_property) const;

public:
    void set_command_or_control_autoremap(bool p_enabled);
    bool is_command_or_control_autoremap() const;
    bool is_command_or_control_pressed() const;

    void set_shift_pressed(bool p_pressed);
    bool is_shift_pressed() const;
    void set_alt_pressed(bool p_pressed);
    bool is_alt_pressed() const;
    void set_ctrl_pressed(bool p_pressed);
    bool is_ctrl_pressed() const;
    void set_meta_pressed(bool p_pressed);
    bool is_meta_pressed() const;

    void set_modifiers_from_event(const InputEventWithModifiers *p_event);
    BitField<KeyModifierMask> get_modifiers_mask() const;

    // The held modifiers' names joined with "+".
    String as_text() const override;
};

class InputEventKey : public InputEventWithModifiers {
    ZYCLASS(InputEventKey, InputEventWithModifiers);

    // Three separate ways to name the key, all Key::NONE by default; which one a binding compares
    // on is decided in _same_key.
    Key keycode = Key::NONE;
    Key physical_keycode = Key::NONE;
    Key key_label = Key::NONE;
    char32_t unicode = 0;
    KeyLocation location = KeyLocation::UNSPECIFIED;
    // Read through is_echo; false by default, so a built event is not an echo unless
    // set_echo(true) is called.
    bool echo = false;

    // Whether p_event names the same key as this binding (its first set key field).
    bool _same_key(const InputEventKey &p_event) const;
    String _with_modifiers(const String &p_key_text) const;

protected:
    static void _bind_methods();

public:
    void set_pressed(bool p_pressed);

    void set_keycode(Key p_keycode);
    Key get_keycode() const;
    void set_physical_keycode(Key p_keycode);
    Key get_physical_keycode() const;
    void set_key_label(Key p_key_label);
    Key get_key_label() const;
    void set_unicode(char32_t p_unicode);
    char32_t get_unicode() const;
    void set_location(KeyLocation p_location);
    KeyLocation get_location() const;
    void set_echo(bool p_enable);
    bool is_echo() const override;

    Key get_keycode_with_modifiers() const;
    Key get_physical_keycode_with_modifiers() const;
    Key get_key_label_with_modifiers() const;

    virtual String as_text_physical_keycode() const;
    virtual String as_text_keycode() const;
    virtual String as_text_key_label() const;
    virtual String as_text_location() const;
    String as_text() const override;
    String _to_string() override;

    bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed,
                      float *r_strength, float *r_raw_strength) const override;
    bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
    bool is_action_type() const override { return true; }
    int get_event_kind() const override { return 0; }

    static Ref<InputEventKey> create_reference(Key p_keycode_with_modifier_masks, bool p_physical = false);
};

// What a moving pointer or pen reports, shared by mouse motion and screen drags.
struct PointerMotion {
    Vector2 tilt;
    // Pressure starts at 0, so a report from a device that never sets it reads as no pressure.
    float pressure = 0;
    Vector2 relative;
    Vector2 screen_relative;
    Vector2 velocity;
    Vector2 screen_velocity;
    bool pen_inverted = false;

    // In the transform's space: movement and speed turn with the basis; screen values stay.
    PointerMotion transformed(const Transform2D &p_xform) const;
    // Takes a newer report's speeds and adds its movement.
    void absorb(const PointerMotion &p_newer);
};

class InputEventMouse : public InputEventWithModifiers {
    ZYCLASS(InputEventMouse, InputEventWithModifiers);

    BitField<MouseButtonMask> button_mask;
    Vector2 pos;
    Vector2 global_pos;

protected:
    static void _bind_methods();
    // The fields every transformed copy shares with this event.
    void _copy_mouse_into(InputEventMouse *r_event, const Transform2D &p_xform, const Vector2 &p_local_ofs) const;

public:
    void set_button_mask(BitField<MouseButtonMask> p_mask);
    BitField<MouseButtonMask> get_button_mask() const;
    void set_position(const Vector2 &p_pos);
    Vector2 get_position() const;
    void set_global_position(const Vector2 &p_global_pos);
    Vector2 get_global_position() const;
};

class InputEventMouseButton : public InputEventMouse {
    ZYCLASS(InputEventMouseButton, InputEventMouse);

    float factor = 1;
    MouseButton button_index = MouseButton::NONE;
    bool double_click = false;

protected:
    static void _bind_methods();

public:
    void set_factor(float p_factor);
    float get_factor() const;
    void set_button_index(MouseButton p_index);
    MouseButton get_button_index() const;
    void set_pressed(bool p_pressed);
    void set_canceled(bool p_canceled);
    void set_double_click(bool p_double_click);
    bool is_double_click() const;

    Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
    bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed,
                      float *r_strength, float *r_raw_strength) const override;
    bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
    bool is_action_type() const override { return true; }
    String as_text() const override;
    String _to_string() override;
    int get_event_kind() const override { return 1; }
};

class InputEventMouseMotion : public InputEventMouse {
    ZYCLASS(InputEventMouseMotion, InputEventMouse);

    // The same struct InputEventScreenDrag holds, so mouse and touch motion share one set of tilt,
    // pressure, movement and speed fields.
    PointerMotion motion;

protected:
    static void _bind_methods();

public:
    void set_tilt(const Vector2 &p_tilt);
    Vector2 get_tilt() const;
    void set_pressure(float p_pressure);
    float get_pressure() const;
    void set_pen_inverted(bool p_inverted);
    bool get_pen_inverted() const;
    void set_relative(const Vector2 &p_relative);
    Vector2 get_relative() const;
    void set_relative_screen_position(const Vector2 &p_relative);
    Vector2 get_relative_screen_position() const;
    void set_velocity(const Vector2 &p_velocity);
    Vector2 get_velocity() const;
    void set_screen_velocity(const Vector2 &p_velocity);
    Vector2 get_screen_velocity() const;

    Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
    String as_text() const override;
    String _to_string() override;
    bool accumulate(const Ref<InputEvent> &p_event) override;
    int get_event_kind() const override { return 2; }
};

// Derives from InputEvent directly, so joypad motion has no window id and no modifier flags.
class InputEventJoypadMotion : public InputEvent {
    ZYCLASS(InputEventJoypadMotion, InputEvent);

    // LEFT_X and 0 until set, so a default-built event reads as the left stick's X axis at rest.
    JoyAxis axis = JoyAxis::LEFT_X;
    float axis_value = 0;

protected:
    static void _bind_methods();

public:
    void set_axis(JoyAxis p_axis);
    JoyAxis get_axis() const;
    void set_axis_value(float p_value);
    float get_axis_value() const;

    bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed,
                      float *r_strength, float *r_raw_strength) const override;
    bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
    bool is_action_type() const override { return true; }
    String as_text() const override;
    String _to_string() override;
    int get_event_kind() const override { return 3; }

    // p_device defaults to -1, the same value as DEVICE_ID_EMULATION.
    static Ref<InputEventJoypadMotion> create_reference(JoyAxis p_axis, float p_value, int p_device = -1);
};

class InputEventJoypadButton : public InputEvent {
    ZYCLASS(InputEventJoypadButton, InputEvent);

    JoyButton button_index = JoyButton::A;
    float pressure = 0;

protected:
    static void _bind_methods();

public:
    void set_button_index(JoyButton p_index);
    JoyButton get_button_index() const;
    void set_pressure(float p_pressure);
    float get_pressure() const;
    void set_pressed(bool p_pressed);

    bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed,
                      float *r_strength, float *r_raw_strength) const override;
    bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
    bool is_action_type() const override { return true; }
    String as_text() const override;
    String _to_string() override;
    int get_event_kind() const override { return 4; }

    static Ref<InputEventJoypadButton> create_reference(JoyButton p_btn_index, int p_device = -1);
};

// Derives from InputEventFromWindow rather than InputEventWithModifiers, so touches carry a window
// id but no modifier flags.
class InputEventScreenTouch : public InputEventFromWindow {
    ZYCLASS(InputEventScreenTouch, InputEventFromWindow);

    int index = 0;
    Vector2 pos;
    bool double_tap = false;

protected:
    static void _bind_methods();

public:
    void set_index(int p_index);
    int get_index() const;
    void set_position(const Vector2 &p_pos);
    Vector2 get_position() const;
    void set_pressed(bool p_pressed);
    void set_canceled(bool p_canceled);
    void set_double_tap(bool p_double_tap);
    bool is_double_tap() const;

    Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
    String as_text() const override;
    String _to_string() override;
    int get_event_kind() const override { return 5; }
};

// Shares PointerMotion with InputEventMouseMotion and, like it, overrides accumulate; unlike it,
// it has no button mask and no modifier flags.
class InputEventScreenDrag : public InputEventFromWindow {
    ZYCLASS(InputEventScreenDrag, InputEventFromWindow);

    int index = 0;
    Vector2 pos;
    PointerMotion motion;

protected:
    static void _bind_methods();

public:
    void set_index(int p_index);
    int get_index() const;
    void set_tilt(const Vector2 &p_tilt);
    Vector2 get_tilt() const;
    void set_pressure(float p_pressure);
    float get_pressure() const;
    void set_pen_inverted(bool p_inverted);
    bool get_pen_inverted() const;
    void set_position(const Vector2 &p_pos);
    Vector2 get_position() const;
    void set_relative(const Vector2 &p_relative);
    Vector2 get_relative() const;
    void set_relative_screen_position(const Vector2 &p_relative);
    Vector2 get_relative_screen_position() const;
    void set_velocity(const Vector2 &p_velocity);
    Vector2 get_velocity() const;
    void set_screen_velocity(const Vector2 &p_velocity);
    Vector2 get_screen_velocity() const;

    Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
    String as_text() const override;
    String _to_string() override;
    bool accumulate(const Ref<InputEvent> &p_event) override;
    int get_event_kind() const override { return 6; }
};

// Gestures carry a position and the modifier flags; the magnify and pan subclasses add a factor or
// a delta and their own xformed_by.
class InputEventGesture : public InputEventWithModifiers {
    ZYCLASS(InputEventGesture, InputEventWithModifiers);

    Vector2 pos;

protected:
    static void _bind_methods();

public:
    void set_position(const Vector2 &p_pos);
    Vector2 get_position() const;
};

class InputEventMagnifyGesture : public InputEventGesture {
    ZYCLASS(InputEventMagnifyGesture, InputEventGesture);

    float factor = 1.0;

protected:
    static void _bind_methods();

public:
    void set_factor(float p_factor);
    float get_factor() const;

    Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
    String as_text() const override;
    String _to_string() override;
    int get_event_kind() const override { return 7; }
};

class InputEventPanGesture : public InputEventGesture {
    ZYCLASS(InputEventPanGesture, InputEventGesture);

    Vector2 delta;

protected:
    static void _bind_methods();

public:
    void set_delta(const Vector2 &p_delta);
    Vector2 get_delta() const;

    Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
    String as_text() const override;
    String _to_string() override;
    int get_event_kind() const override { return 8; }
};

// Every field is a plain int defaulting to 0, and message starts at MIDIMessage::NONE; with no
// override of action_match, xformed_by or is_action_type, a MIDI event uses the base versions.
class InputEventMIDI : public InputEvent {
    ZYCLASS(InputEventMIDI, InputEvent);

    int channel = 0;
    MIDIMessage message = MIDIMessage::NONE;
    int pitch = 0;
    int velocity = 0;
    int instrument = 0;
    int pressure = 0;
    int controller_number = 0;
    int controller_value = 0;

protected:
    static void _bind_methods();

public:
    void set_channel(int p_channel);
    int get_channel() const;
    void set_message(MIDIMessage p_message);
    MIDIMessage get_message() const;
    void set_pitch(int p_pitch);
    int get_pitch() const;
    void set_velocity(int p_velocity);
    int get_velocity() const;
    void set_instrument(int p_instrument);
    int get_instrument() const;
    void set_pressure(int p_pressure);
    int get_pressure() const;
    void set_controller_number(int p_controller_number);
    int get_controller_number() const;
    void set_controller_value(int p_controller_value);
    int get_controller_value() const;

    String as_text() const override;
    String _to_string() override;
    int get_event_kind() const override { return 9; }
};

// Holds a Ref<Shortcut> and, with no override of is_action_type, keeps the base value of false.
class InputEventShortcut : public InputEvent {
    ZYCLASS(InputEventShortcut, InputEvent);

    Ref<Shortcut> shortcut;

protected:
    static void _bind_methods();

public:
    void set_shortcut(const Ref<Shortcut> &p_shortcut);
    Ref<Shortcut> get_shortcut() const;

    String as_text() const override;
    String _to_string() override;
    int get_event_kind() const override { return 10; }

    InputEventShortcut();
    ~InputEventShortcut() override;
};

class InputEventAction : public InputEvent {
    ZYCLASS(InputEventAction, InputEvent);

    // strength starts at 1.0 and event_index at -1, so an action event built without those setters
    // has full strength and event_index -1.
    StringName action;
    float strength = 1.0f;
    int event_index = -1;

protected:
    static void _bind_methods();

public:
    void set_action(const StringName &p_action);
    StringName get_action() const;
    void set_pressed(bool p_pressed);
    void set_strength(float p_strength);
    float get_strength() const;
    void set_event_index(int p_index);
    int get_event_index() const;

    // Declaring is_action here hides the base's two-argument is_action for calls made on an
    // InputEventAction; because the base version is not virtual, calls through an InputEvent
    // reference still reach the base one.
    virtual bool is_action(const StringName &p_action) const;

    bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed,
                      float *r_strength, float *r_raw_strength) const override;
    bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
    bool is_action_type() const override { return true; }
    String as_text() const override;
    String _to_string() override;
    int get_event_kind() const override { return 11; }
};
