/*
 * Declares the engine-wide input object, reached through one static pointer, and the plain structs
 * it keeps its state in. Action state is held per action name in records that carry per-device
 * entries and a merged result. Joypads are tracked per device id and can be matched against a
 * database of device mappings. Mouse and touch velocities come from separate estimators. Mouse
 * mode, warping and cursor work go through static function pointers that another component fills
 * in; public intake, query and driver-side methods sit on top of all this.
 */
#pragma once

#include "core/input/input_enums.h"
#include "core/input/input_event.h"
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/keyboard.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

// The input singleton: turns the platform's events into held keys, buttons,
// pointer, joypad and action state, and hands every event to the dispatch
// function the display server installs.
class Input : public Object {
    ZYCLASS(Input, Object);

    // Null until assigned; get_singleton returns it without a check, so a caller that runs before
    // construction receives null.
    static inline Input *singleton = nullptr;

public:
    // MOUSE_MODE_MAX is a count, not a usable mode.
    enum MouseMode {
        MOUSE_MODE_VISIBLE,
        MOUSE_MODE_HIDDEN,
        MOUSE_MODE_CAPTURED,
        MOUSE_MODE_CONFINED,
        MOUSE_MODE_CONFINED_HIDDEN,
        MOUSE_MODE_MAX,
    };

    // CURSOR_MAX equals 17, the number of real shapes, so it can size a per-shape table.
    enum CursorShape {
        CURSOR_ARROW,
        CURSOR_IBEAM,
        CURSOR_POINTING_HAND,
        CURSOR_CROSS,
        CURSOR_WAIT,
        CURSOR_BUSY,
        CURSOR_DRAG,
        CURSOR_CAN_DROP,
        CURSOR_FORBIDDEN,
        CURSOR_VSIZE,
        CURSOR_HSIZE,
        CURSOR_BDIAGSIZE,
        CURSOR_FDIAGSIZE,
        CURSOR_MOVE,
        CURSOR_VSPLIT,
        CURSOR_HSPLIT,
        CURSOR_HELP,
        CURSOR_MAX,
    };

    // What a joypad driver can do for one device beyond buttons and axes. The
    // driver owns the object and keeps it alive while it is registered.
    class JoypadFeatures {
    public:
        virtual ~JoypadFeatures() {}
        // Both defaults return false, so a driver that overrides neither reports no light and
        // every colour request fails.
        virtual bool has_joy_light() const { return false; }
        virtual bool set_joy_light(const Color &p_color) { return false; }
    };

    // Number of bound events per action whose state is kept.
    static constexpr int MAX_EVENT = 32;
    // Joypad ids handed out to drivers.
    static constexpr int JOYPADS_MAX = 16;

    using EventDispatchFunc = void (*)(const Ref<InputEvent> &p_event);

    // Installed by the display server when it is created.
    static inline void (*set_mouse_mode_func)(MouseMode) = nullptr;
    // All of these pointers start null, so any call through them must first check that they have
    // been installed.
    static inline MouseMode (*get_mouse_mode_func)() = nullptr;
    static inline void (*set_mouse_mode_override_func)(MouseMode) = nullptr;
    static inline MouseMode (*get_mouse_mode_override_func)() = nullptr;
    static inline void (*set_mouse_mode_override_enabled_func)(bool) = nullptr;
    static inline bool (*is_mouse_mode_override_enabled_func)() = nullptr;
    static inline void (*warp_mouse_func)(const Vector2 &p_position) = nullptr;
    static inline CursorShape (*get_current_cursor_shape_func)() = nullptr;
    // Takes the cursor resource, the shape it replaces and the hotspot, in the same order as
    // set_custom_mouse_cursor.
    static inline void (*set_custom_mouse_cursor_func)(const Ref<Resource> &, CursorShape, const Vector2 &) = nullptr;

    // Turns relative motions into a velocity averaged over at least min_interval seconds.
    struct VelocityEstimator {
        // Time of the previous sample or restart, in microseconds; it is 0 before the first one.
        uint64_t last_tick_usec = 0;
        Vector2 velocity;
        Vector2 screen_velocity;
        // Motion summed since the velocity was last recomputed, with the elapsed seconds kept in
        // pending_time.
        Vector2 pending_motion;
        Vector2 pending_screen_motion;
        float pending_time = 0.0f;
        // Example: with samples 16 ms apart, six give 96 ms, under the 0.1 s floor, so the seventh
        // (112 ms) is the first that can yield a velocity.
        float min_interval = 0.1f;
        float max_interval = 3.0f;

        void add_sample(const Vector2 &p_motion, const Vector2 &p_screen_motion);
        // Same as add_sample, but the caller supplies the clock in microseconds, the unit of
        // last_tick_usec.
        void add_sample_at(const Vector2 &p_motion, const Vector2 &p_screen_motion, uint64_t p_now_usec);
        void restart();
        // Takes a caller-supplied time in microseconds, like add_sample_at.
        void restart_at(uint64_t p_now_usec);
    };

    // TYPE_MAX also serves as the "unset" value: JoyEvent and JoyBinding both default to it.
    enum JoyType {
        TYPE_BUTTON,
        TYPE_AXIS,
        TYPE_HAT,
        TYPE_MAX,
    };

    // The sign picks which half of an axis is used, and 0 means the whole axis.
    enum JoyAxisRange {
        NEGATIVE_HALF_AXIS = -1,
        FULL_AXIS = 0,
        POSITIVE_HALF_AXIS = 1,
    };

    struct JoyEvent {
        // type holds a JoyType as an int; the defaults (TYPE_MAX, index -1) describe a result that
        // maps to nothing.
        int type = TYPE_MAX;
        int index = -1;
        float value = 0.0f;
    };

    struct JoyBinding {
        // The input_* fields describe what the device sends and the output_* fields describe what
        // it becomes.
        JoyType input_type = TYPE_MAX;
        int input_index = 0;
        // A JoyAxisRange for axis inputs, the direction bit (HatMask) for hats.
        int input_range = FULL_AXIS;
        // When set, the input value is flipped before it is mapped.
        bool input_invert = false;
        JoyType output_type = TYPE_MAX;
        int output_index = 0;
        JoyAxisRange output_range = FULL_AXIS;
    };

    // One entry of map_db, tied to a device by its guid.
    struct JoyDeviceMapping {
        String guid;
        String name;
        Vector<JoyBinding> bindings;
    };

    // These counts size last_buttons and last_axis, so any raw index given to those arrays must be
    // below them.
    static constexpr int RAW_BUTTONS = int(JoyButton::MAX);
    static constexpr int RAW_AXES = int(JoyAxis::MAX);

    struct Joypad {
        StringName name;
        StringName guid;
        bool connected = false;
        bool known = false;
        bool last_buttons[RAW_BUTTONS] = {};
        float last_axis[RAW_AXES] = {};
        int hat_state = 0;
        // Index into map_db, with -1 meaning the device has no mapping.
        int mapping = -1;
        Dictionary info;
        bool has_light = false;
        JoypadFeatures *features = nullptr;
    };

    struct VibrationInfo {
        float weak_magnitude = 0.0f;
        float strong_magnitude = 0.0f;
        float duration = 0.0f;
        // Exposed to drivers through get_joy_vibration_timestamp; duration defaults to 0, the same
        // as start_joy_vibration's default.
        uint64_t timestamp = 0;
    };

    // The state one device's events left for an action, per bound-event index.
    struct DeviceRecord {
        // Each array is indexed by the position of the bound event within the action, so that
        // index must stay below MAX_EVENT (32).
        bool pressed[MAX_EVENT] = {};
        float strength[MAX_EVENT] = {};
        float raw_strength[MAX_EVENT] = {};
    };

    struct ActionState {
        bool pressed = false;
        // strength and raw_strength are kept apart so callers can choose between the processed
        // value and the unprocessed one.
        float strength = 0.0f;
        float raw_strength = 0.0f;
    };

    struct ActionRecord {
        // UINT64_MAX marks a press or release that has not happened yet; the other three frame
        // fields use the same marker.
        uint64_t press_physics_frame = UINT64_MAX;
        uint64_t press_process_frame = UINT64_MAX;
        uint64_t release_physics_frame = UINT64_MAX;
        uint64_t release_process_frame = UINT64_MAX;
        // The ids of the events that caused the last press and release, used by the *_by_event
        // queries.
        ObjectID press_event_id;
        ObjectID release_event_id;
        bool exact_match = true;
        // Set through action_press and action_release, separately from any device state.
        bool manual_pressed = false;
        float manual_strength = 0.0f;
        // Keyed by device id; _recombine_action merges these entries, together with the manual
        // values, into combined.
        HashMap<int, DeviceRecord> per_device;
        ActionState combined;
    };

private:
    // Guards all of the singleton's state; recursive, as intake calls
    // operations that take it again.
    Mutex input_lock;

    // Intake and dispatch.
    List<Ref<InputEvent>> buffered_events;
    // Defaults to accumulating events rather than delivering each one at once.
    bool use_accumulated_input = true;
    bool agile_input_event_flushing = false;
    EventDispatchFunc event_dispatch_function = nullptr;
    bool emulate_touch_from_mouse = false;
    bool emulate_mouse_from_touch = false;
    // -1 means no touch is currently standing in for the mouse.
    int mouse_touch_index = -1;

    // Keys, joypad buttons and actions.
    RBSet<Key> pressed_keys;
    // Keys are held three ways, matching is_key_pressed, is_physical_key_pressed and
    // is_key_label_pressed.
    RBSet<Key> pressed_physical_keys;
    RBSet<Key> pressed_key_labels;
    RBSet<int> pressed_joy_buttons;
    HashMap<StringName, ActionRecord> action_records;
    bool legacy_just_pressed_behavior = false;

    // Pointer.
    BitField<MouseButtonMask> mouse_button_mask;
    Vector2 mouse_position;
    CursorShape default_cursor_shape = CURSOR_ARROW;
    VelocityEstimator mouse_velocity_estimator;
    // Keyed by touch index, one estimator for each finger.
    HashMap<int, VelocityEstimator> touch_velocity_estimators;

    // Joypads, mappings, sensors and vibration.
    HashMap<int, Joypad> joy_names;
    RBMap<int, float> joy_axis_values;
    HashMap<int, VibrationInfo> joy_vibration;
    Vector<JoyDeviceMapping> map_db;
    HashSet<uint32_t> ignored_device_ids;
    Vector3 gravity;
    Vector3 accelerometer;
    Vector3 magnetometer;
    Vector3 gyroscope;
    // The four sensor vectors are paired with these flags, which have public getters and start
    // false.
    bool gravity_enabled = false;
    bool accelerometer_enabled = false;
    bool magnetometer_enabled = false;
    bool gyroscope_enabled = false;

    // Intake steps, one per kind of event.
    void _update_key_state(const InputEventKey *p_key);
    void _parse_mouse_button(const Ref<InputEvent> &p_event, bool p_is_emulated);
    void _parse_mouse_motion(const Ref<InputEvent> &p_event, bool p_is_emulated);
    void _parse_screen_touch(const InputEventScreenTouch *p_touch);
    void _parse_screen_drag(InputEventScreenDrag *p_drag);
    // Returns a flag that the caller can use to tell whether any action reacted to the event.
    bool _update_actions(const Ref<InputEvent> &p_event);
    void _dispatch_unlocked(const Ref<InputEvent> &p_event);

    void _action_step(const Ref<InputEvent> &p_event, const StringName &p_action, int p_event_index);
    void _recombine_action(ActionRecord &r_record, const StringName &p_action);
    // p_press chooses between press and release fields; when p_check_event is set, only the event
    // with p_event_id counts.
    bool _just_changed(const StringName &p_action, bool p_exact, bool p_press, ObjectID p_event_id,
                       bool p_check_event) const;

    // Joypads.
    void _button_event(int p_device, JoyButton p_index, bool p_pressed);
    void _axis_event(int p_device, JoyAxis p_axis, float p_value);
    void _update_joypad_features(int p_device);
    void _read_ignored_devices(const String &p_list);
    // The default of 500 ms is the same as vibrate_handheld's, so old calls keep their timing.
    void _vibrate_handheld_bind_compat_91143(int p_duration_ms = 500);

    // Packs the device into the bits above 20: device 2, index 5 gives 5 | 2097152 = 2097157. An
    // index of 2^20 or more would collide with the next device.
    static int _joy_key(int p_device, int p_index) { return p_index | (p_device << 20); }

protected:
    static void _bind_methods();
    static void _bind_compatibility_methods();

public:
    static Input *get_singleton() { return singleton; }

    // Intake.
    void parse_input_event(const Ref<InputEvent> &p_event);
    void flush_buffered_events();
    // p_is_emulated marks events made from other events, such as touch from mouse, which
    // parse_input_event cannot pass.
    void _parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated);
    void release_pressed_events();
    void set_use_accumulated_input(bool p_enable) { use_accumulated_input = p_enable; }
    bool is_using_accumulated_input() const { return use_accumulated_input; }
    void set_agile_input_event_flushing(bool p_enable) { agile_input_event_flushing = p_enable; }
    bool is_agile_input_event_flushing() const { return agile_input_event_flushing; }
    void set_event_dispatch_function(EventDispatchFunc p_function) { event_dispatch_function = p_function; }
    void set_emulate_touch_from_mouse(bool p_emulate) { emulate_touch_from_mouse = p_emulate; }
    bool is_emulating_touch_from_mouse() const { return emulate_touch_from_mouse; }
    void set_emulate_mouse_from_touch(bool p_emulate) { emulate_mouse_from_touch = p_emulate; }
    bool is_emulating_mouse_from_touch() const { return emulate_mouse_from_touch; }

    // Keys and actions.
    bool is_anything_pressed() const;
    bool is_key_pressed(Key p_keycode) const;
    bool is_physical_key_pressed(Key p_keycode) const;
    bool is_key_label_pressed(Key p_keycode) const;
    bool is_mouse_button_pressed(MouseButton p_button) const;
    bool is_joy_button_pressed(int p_device, JoyButton p_button) const;
    bool is_action_pressed(const StringName &p_action, bool p_exact = false) const;
    bool is_action_just_pressed(const StringName &p_action, bool p_exact = false) const;
    bool is_action_just_released(const StringName &p_action, bool p_exact = false) const;
    bool is_action_just_pressed_by_event(const StringName &p_action, const Ref<InputEvent> &p_event,
                                         bool p_exact = false) const;
    bool is_action_just_released_by_event(const StringName &p_action, const Ref<InputEvent> &p_event,
                                          bool p_exact = false) const;
    float get_action_strength(const StringName &p_action, bool p_exact = false) const;
    float get_action_raw_strength(const StringName &p_action, bool p_exact = false) const;
    float get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const;
    Vector2 get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y,
                       const StringName &p_positive_y, float p_deadzone = -1.0f) const;
    void action_press(const StringName &p_action, float p_strength = 1.0f);
    void action_release(const StringName &p_action);

    // Pointer and cursor.
    Vector2 get_mouse_position() const { return mouse_position; }
    void set_mouse_position(const Vector2 &p_position) { mouse_position = p_position; }
    BitField<MouseButtonMask> get_mouse_button_mask() const { return mouse_button_mask; }
    Vector2 get_last_mouse_velocity();
    Vector2 get_last_mouse_screen_velocity();
    void set_mouse_mode(MouseMode p_mode);
    MouseMode get_mouse_mode() const;
    void warp_mouse(const Vector2 &p_position);
    void set_default_cursor_shape(CursorShape p_shape);
    CursorShape get_default_cursor_shape() const { return default_cursor_shape; }
    CursorShape get_current_cursor_shape() const;
    void set_custom_mouse_cursor(const Ref<Resource> &p_cursor, CursorShape p_shape = CURSOR_ARROW,
                                 const Vector2 &p_hotspot = Vector2());
    void ensure_touch_mouse_raised();

    // Joypads: driver side.
    void joy_connection_changed(int p_device, bool p_connected, const String &p_name, const String &p_guid = "",
                                const Dictionary &p_info = Dictionary());
    void joy_button(int p_device, JoyButton p_button, bool p_pressed);
    void joy_axis(int p_device, JoyAxis p_axis, float p_value);
    void joy_hat(int p_device, BitField<HatMask> p_mask);
    int get_unused_joy_id();
    void set_joy_features(int p_device, JoypadFeatures *p_features);
    uint64_t get_joy_vibration_timestamp(int p_device);
    // Sets a stored value directly, unlike joy_axis, which takes the driver's raw report.
    void set_joy_axis(int p_device, JoyAxis p_axis, float p_value);

    // Joypads: queries.
    bool is_joy_known(int p_device);
    float get_joy_axis(int p_device, JoyAxis p_axis) const;
    String get_joy_name(int p_device);
    String get_joy_guid(int p_device) const;
    Dictionary get_joy_info(int p_device) const;
    bool should_ignore_device(int p_vendor_id, int p_product_id) const;
    TypedArray<int> get_connected_joypads();
    Vector2 get_joy_vibration_strength(int p_device);
    float get_joy_vibration_duration(int p_device);
    void start_joy_vibration(int p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration = 0);
    void stop_joy_vibration(int p_device);
    void vibrate_handheld(int p_duration_ms = 500, float p_amplitude = -1.0f);
    void set_joy_light(int p_device, const Color &p_color);
    bool has_joy_light(int p_device) const;

    // Sensors.
    Vector3 get_gravity() const;
    Vector3 get_accelerometer() const;
    Vector3 get_magnetometer() const;
    Vector3 get_gyroscope() const;
    void set_gravity(const Vector3 &p_gravity);
    void set_accelerometer(const Vector3 &p_accel);
    void set_magnetometer(const Vector3 &p_magnetometer);
    void set_gyroscope(const Vector3 &p_gyroscope);
    bool is_gravity_enabled() const { return gravity_enabled; }
    bool is_accelerometer_enabled() const { return accelerometer_enabled; }
    bool is_magnetometer_enabled() const { return magnetometer_enabled; }
    bool is_gyroscope_enabled() const { return gyroscope_enabled; }

    // Mapping database.
    void parse_mapping(const String &p_mapping);
    void add_joy_mapping(const String &p_mapping, bool p_update_existing = false);
    void remove_joy_mapping(const String &p_guid);
    // Writes into the Joypad passed in; p_map_index refers to map_db.
    void _set_joypad_mapping(Joypad &r_pad, int p_map_index);
    int get_joy_mapping_count() const { return map_db.size(); }
    // Does no bounds check: p_index must lie in [0, get_joy_mapping_count()).
    const JoyDeviceMapping &get_joy_mapping(int p_index) const { return map_db[p_index]; }
    int get_joy_mapping_index(int p_device) const;
    static JoyButton _get_output_button(const String &p_output);
    static JoyAxis _get_output_axis(const String &p_output);
    static JoyEvent _get_mapped_button_event(const JoyDeviceMapping &p_mapping, JoyButton p_button);
    // Besides the event, hands back through r_range which half of the output axis the value maps
    // to.
    static JoyEvent _get_mapped_axis_event(const JoyDeviceMapping &p_mapping, JoyAxis p_axis, float p_value,
                                           JoyAxisRange &r_range);
    static void _get_mapped_hat_events(const JoyDeviceMapping &p_mapping, HatDir p_hat, JoyEvent r_events[]);

    Input();
    ~Input() override;
};

VARIANT_ENUM_CAST(Input::MouseMode);
VARIANT_ENUM_CAST(Input::CursorShape);
