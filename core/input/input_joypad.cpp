// The joypad half of Input: device records, raw reports translated through
// the mapping database into joypad events, vibration, lights and sensors.
#include "core/input/input.h"

#include "core/object/message_queue.h"
#include "core/os/os.h"

namespace {

// Pairs an output name as it appears in mapping text with the enum value it stands for; the index
// is stored as int so one lookup serves both buttons and axes.
struct JoypadOutputName {
    const char *name;
    int index;
};

// Output names of the mapping text, in the order of the standard layout.
constexpr JoypadOutputName joypad_button_names[] = {
    {"a", int(JoyButton::A)},
    {"b", int(JoyButton::B)},
    {"x", int(JoyButton::X)},
    {"y", int(JoyButton::Y)},
    {"back", int(JoyButton::BACK)},
    {"guide", int(JoyButton::GUIDE)},
    {"start", int(JoyButton::START)},
    {"leftstick", int(JoyButton::LEFT_STICK)},
    {"rightstick", int(JoyButton::RIGHT_STICK)},
    {"leftshoulder", int(JoyButton::LEFT_SHOULDER)},
    {"rightshoulder", int(JoyButton::RIGHT_SHOULDER)},
    {"dpup", int(JoyButton::DPAD_UP)},
    {"dpdown", int(JoyButton::DPAD_DOWN)},
    {"dpleft", int(JoyButton::DPAD_LEFT)},
    {"dpright", int(JoyButton::DPAD_RIGHT)},
    {"misc1", int(JoyButton::MISC1)},
    {"paddle1", int(JoyButton::PADDLE1)},
    {"paddle2", int(JoyButton::PADDLE2)},
    {"paddle3", int(JoyButton::PADDLE3)},
    {"paddle4", int(JoyButton::PADDLE4)},
    {"touchpad", int(JoyButton::TOUCHPAD)},
};
// Adding a standard button without a name here, or a name without a button, fails to compile.
static_assert(std::size(joypad_button_names) == size_t(JoyButton::SDL_MAX), "One name per standard button.");

constexpr JoypadOutputName joypad_axis_names[] = {
    {"leftx", int(JoyAxis::LEFT_X)},
    {"lefty", int(JoyAxis::LEFT_Y)},
    {"rightx", int(JoyAxis::RIGHT_X)},
    {"righty", int(JoyAxis::RIGHT_Y)},
    {"lefttrigger", int(JoyAxis::TRIGGER_LEFT)},
    {"righttrigger", int(JoyAxis::TRIGGER_RIGHT)},
};
static_assert(std::size(joypad_axis_names) == size_t(JoyAxis::SDL_MAX), "One name per standard axis.");

// Linear search through a table by exact name; it returns -1 when no entry matches, and
// _get_output_button and _get_output_axis pass that on unchanged as an enum holding -1.
template <size_t N>
int joypad_find_output(const JoypadOutputName (&p_names)[N], const String &p_output) {
    for (const JoypadOutputName &entry : p_names) {
        if (p_output == entry.name) {
            return entry.index;
        }
    }
    return -1;
}

// The D-pad direction a D-pad button releases when pressed.
JoyButton joypad_opposite_dpad(JoyButton p_button) {
    switch (p_button) {
        case JoyButton::DPAD_UP:
            return JoyButton::DPAD_DOWN;
        case JoyButton::DPAD_DOWN:
            return JoyButton::DPAD_UP;
        case JoyButton::DPAD_LEFT:
            return JoyButton::DPAD_RIGHT;
        case JoyButton::DPAD_RIGHT:
            return JoyButton::DPAD_LEFT;
        default:
            return JoyButton::INVALID;
    }
}

// Standard sRGB decoding of one channel: values below 0.04045 scale by 1/12.92, and larger ones
// become ((v + 0.055) / 1.055)^2.4. For example 0.02 gives about 0.0015 and 0.5 gives about 0.214.
float joypad_srgb_to_linear(float p_value) {
    return p_value < 0.04045f ? p_value * (1.0f / 12.92f) : Math::pow((p_value + 0.055f) * (1.0f / 1.055f), 2.4f);
}

} // namespace

JoyButton Input::_get_output_button(const String &p_output) {
    return JoyButton(joypad_find_output(joypad_button_names, p_output));
}

JoyAxis Input::_get_output_axis(const String &p_output) {
    return JoyAxis(joypad_find_output(joypad_axis_names, p_output));
}

// ---------------------------------------------------------------------------
// Translation through a mapping.

Input::JoyEvent Input::_get_mapped_button_event(const JoyDeviceMapping &p_mapping, JoyButton p_button) {
    // The first binding whose input is this button decides the result, and later bindings for the
    // same button are never read. With no such binding the default JoyEvent comes back, and
    // joy_button then sends nothing unless its type is button or axis.
    JoyEvent event;
    for (const JoyBinding &binding : p_mapping.bindings) {
        if (binding.input_type != TYPE_BUTTON || binding.input_index != int(p_button)) {
            continue;
        }
        event.type = binding.output_type;
        event.index = binding.output_index;
        if (binding.output_type == TYPE_AXIS) {
            // A button driving an axis reports a full deflection: -1 for a negative half-axis
            // output and 1 otherwise. joy_button sends this while the button is pressed and 0 on
            // release.
            event.value = binding.output_range == NEGATIVE_HALF_AXIS ? -1.0f : 1.0f;
        }
        return event;
    }
    return event;
}

// Picks the first binding on this axis whose input range accepts the value after inversion, and
// rescales the value from that input range to the output. r_range is written only when the output
// is an axis, so joy_axis can tell when a trigger output is full range.
Input::JoyEvent Input::_get_mapped_axis_event(const JoyDeviceMapping &p_mapping, JoyAxis p_axis, float p_value,
                                              JoyAxisRange &r_range) {
    JoyEvent event;
    for (const JoyBinding &binding : p_mapping.bindings) {
        if (binding.input_type != TYPE_AXIS || binding.input_index != int(p_axis)) {
            continue;
        }
        // Inversion comes before the range test, so on an inverted binding a raw positive value is
        // tested as negative.
        const float value = binding.input_invert ? -p_value : p_value;
        const int input_range = binding.input_range;
        // Zero falls into the positive half only, so a value of exactly 0 goes to a positive
        // half-axis binding and skips a negative one.
        const bool applies = input_range == FULL_AXIS || (input_range == POSITIVE_HALF_AXIS && value >= 0.0f) ||
                             (input_range == NEGATIVE_HALF_AXIS && value < 0.0f);
        if (!applies) {
            continue;
        }
        // The value shifted into 0..1 over the input's range.
        float shifted;
        // Examples: on a positive half 0.4 stays 0.4, on a negative half -0.25 becomes 0.75, and
        // on a full axis 0.5 becomes 0.75.
        if (input_range == POSITIVE_HALF_AXIS) {
            shifted = value;
        } else if (input_range == NEGATIVE_HALF_AXIS) {
            shifted = value + 1.0f;
        } else {
            shifted = (value + 1.0f) / 2.0f;
        }

        event.type = binding.output_type;
        event.index = binding.output_index;
        // For button outputs the value is the distance from rest. A negative half at -0.25 gives 1
        // - 0.75 = 0.25, and a full axis at 0.6 shifts to 0.8 and comes back as 0.6. joy_axis
        // counts the button as pressed above 0.5.
        if (binding.output_type == TYPE_BUTTON) {
            if (input_range == POSITIVE_HALF_AXIS) {
                event.value = shifted;
            } else if (input_range == NEGATIVE_HALF_AXIS) {
                event.value = 1.0f - shifted;
            } else {
                event.value = shifted * 2.0f - 1.0f;
            }
            return event;
        }
        r_range = binding.output_range;
        // Matching ranges pass the value through untouched; otherwise the shifted 0..1 value is
        // stretched to the output range. A positive-half input of 0.5 sent to a full output
        // becomes 0.5 * 2 - 1 = 0, and a full input of 0.5 sent to a negative half becomes 0.75 -
        // 1 = -0.25.
        if (int(binding.output_range) == input_range) {
            event.value = value;
        } else if (binding.output_range == POSITIVE_HALF_AXIS) {
            event.value = shifted;
        } else if (binding.output_range == NEGATIVE_HALF_AXIS) {
            event.value = shifted - 1.0f;
        } else {
            event.value = shifted * 2.0f - 1.0f;
        }
        return event;
    }
    return event;
}

// Unlike the button and axis lookups, every binding on this hat is applied, each one overwriting
// the slot for its direction, and slots no binding names keep what the caller put there. r_events
// must hold one entry per HatDir.
void Input::_get_mapped_hat_events(const JoyDeviceMapping &p_mapping, HatDir p_hat, JoyEvent r_events[]) {
    for (const JoyBinding &binding : p_mapping.bindings) {
        if (binding.input_type != TYPE_HAT || binding.input_index != int(p_hat)) {
            continue;
        }
        int direction;
        switch (binding.input_range) {
            case int(HatMask::UP):
                direction = int(HatDir::UP);
                break;
            case int(HatMask::RIGHT):
                direction = int(HatDir::RIGHT);
                break;
            case int(HatMask::DOWN):
                direction = int(HatDir::DOWN);
                break;
            case int(HatMask::LEFT):
                direction = int(HatDir::LEFT);
                break;
            // An input range that is not exactly one direction mask, such as two bits at once, is
            // reported once and that binding is skipped.
            default:
                ERR_PRINT_ONCE("Joypad button mapping error.");
                continue;
        }
        JoyEvent &event = r_events[direction];
        event.type = binding.output_type;
        event.index = binding.output_index;
        // As with buttons, an axis output gets a full deflection of -1 or 1, which joy_hat sends
        // while the direction is held.
        if (binding.output_type == TYPE_AXIS) {
            event.value = binding.output_range == NEGATIVE_HALF_AXIS ? -1.0f : 1.0f;
        }
    }
}

// ---------------------------------------------------------------------------
// Mapping database.

void Input::_set_joypad_mapping(Joypad &r_pad, int p_map_index) {
    // The database name replaces the driver's name only for a valid index and when the pad's GUID
    // differs from the fixed string tested here; the index itself is stored even when it is -1 or
    // out of range.
    if (p_map_index >= 0 && p_map_index < map_db.size() && r_pad.guid != StringName("__XINPUT_DEVICE__")) {
        r_pad.name = map_db[p_map_index].name;
    }
    r_pad.mapping = p_map_index;
}

void Input::add_joy_mapping(const String &p_mapping, bool p_update_existing) {
    const int before = map_db.size();
    parse_mapping(p_mapping);
    // Pads are remapped only when p_update_existing is set and the parse grew the database; the
    // new entry then sits at the end.
    if (!p_update_existing || map_db.size() == before) {
        return;
    }
    // The GUID is the text before the first comma. Every pad with that GUID moves to the new last
    // entry, even when an earlier entry with the same GUID exists.
    const String guid = p_mapping.get_slicec(',', 0);
    for (KeyValue<int, Joypad> &entry : joy_names) {
        if (String(entry.value.guid) == guid) {
            _set_joypad_mapping(entry.value, map_db.size() - 1);
        }
    }
}

void Input::remove_joy_mapping(const String &p_guid) {
    // Removed indices, highest first.
    LocalVector<int> removed;
    // Walking from the end keeps the indices not yet visited valid after each remove_at, and
    // leaves removed in descending order.
    for (int i = map_db.size() - 1; i >= 0; i--) {
        if (map_db[i].guid == p_guid) {
            map_db.remove_at(i);
            removed.push_back(i);
        }
    }
    if (removed.is_empty()) {
        return;
    }
    // Pads below lowest keep their index, pads above highest shift down by the full count, and
    // pads in between are checked one by one.
    const int lowest = removed[removed.size() - 1];
    const int highest = removed[0];
    for (KeyValue<int, Joypad> &entry : joy_names) {
        const int mapping = entry.value.mapping;
        if (mapping < lowest) {
            continue;
        }
        if (mapping > highest) {
            _set_joypad_mapping(entry.value, mapping - int(removed.size()));
            continue;
        }
        // Because removed is descending, the first entry below the mapping, at position i, has i
        // entries above it and size - i below. With removed = {7, 4, 2} and mapping 5, i is 1 and
        // the new index is 5 - 2 = 3; a mapping equal to a removed entry becomes -1.
        for (uint32_t i = 0; i < removed.size(); i++) {
            if (removed[i] == mapping) {
                _set_joypad_mapping(entry.value, -1);
                break;
            }
            if (removed[i] < mapping) {
                // Shifted down by the removed indices below it.
                _set_joypad_mapping(entry.value, mapping - int(removed.size() - i));
                break;
            }
        }
    }
}

// Returns -1 both for an unknown device and for a known one with no database mapping; this read
// does not take input_lock.
int Input::get_joy_mapping_index(int p_device) const {
    const Joypad *pad = joy_names.getptr(p_device);
    return pad ? pad->mapping : -1;
}

// ---------------------------------------------------------------------------
// Driver reports.

void Input::_button_event(int p_device, JoyButton p_index, bool p_pressed) {
    // joy_button, joy_axis and joy_hat call this with input_lock held.
    Ref<InputEventJoypadButton> event;
    event.instantiate();
    event->set_device(p_device);
    event->set_button_index(p_index);
    event->set_pressed(p_pressed);
    parse_input_event(event);
}

void Input::_axis_event(int p_device, JoyAxis p_axis, float p_value) {
    Ref<InputEventJoypadMotion> event;
    event.instantiate();
    event->set_device(p_device);
    event->set_axis(p_axis);
    event->set_axis_value(p_value);
    parse_input_event(event);
}

void Input::joy_connection_changed(int p_device, bool p_connected, const String &p_name, const String &p_guid,
                                   const Dictionary &p_info) {
    MutexLock lock(input_lock);

    // On disconnect the device's per-device state is erased from every action record, and only
    // records that actually held some are recombined.
    if (!p_connected) {
        for (KeyValue<StringName, ActionRecord> &entry : action_records) {
            if (entry.value.per_device.erase(p_device)) {
                _recombine_action(entry.value, entry.key);
            }
        }
    }

    Joypad pad;
    if (p_connected) {
        String guid = p_guid;
        if (guid.is_empty()) {
            // Devices without a GUID are told apart by the hex of their name.
            const int length = MIN(p_name.length(), 16);
            // Each of the first 16 characters gives two hex digits from its low byte, so the name
            // "Pad" yields the GUID 506164, and names that agree in their first 16 characters
            // share a GUID.
            for (int i = 0; i < length; i++) {
                guid += String::num_uint64(uint8_t(p_name[i]) >> 4, 16) + String::num_uint64(p_name[i] & 0xF, 16);
            }
        }
        pad.name = p_name;
        pad.guid = guid;
        pad.info = p_info;
        pad.connected = true;
        // A mapping_handled entry in p_info marks the pad as known without a database search, so
        // it keeps the default mapping index; otherwise the first database entry with the same
        // GUID is used.
        if (bool(p_info.get("mapping_handled", false))) {
            pad.known = true;
        } else {
            for (int i = 0; i < map_db.size(); i++) {
                if (map_db[i].guid == guid) {
                    pad.mapping = i;
                    pad.known = true;
                    break;
                }
            }
        }
        // The flag is dropped so that get_joy_info never returns it.
        pad.info.erase("mapping_handled");
        _set_joypad_mapping(pad, pad.mapping);
    } else {
        // Disconnecting clears the raw pressed state of every button and stores 0 for every axis
        // value of the device.
        for (int i = 0; i < RAW_BUTTONS; i++) {
            pressed_joy_buttons.erase(_joy_key(p_device, i));
        }
        for (int i = 0; i < RAW_AXES; i++) {
            set_joy_axis(p_device, JoyAxis(i), 0.0f);
        }
    }
    // Both paths replace the whole record, so a reconnect starts from a fresh Joypad, and a
    // disconnected device keeps a record whose connected flag this function never set.
    joy_names[p_device] = pad;

    // Emitted later, after the lock is released and the mapping applied.
    if (CallQueue *queue = MessageQueue::get_singleton()) {
        queue->push_call(get_instance_id(), "emit_signal", StringName("joy_connection_changed"), p_device, p_connected);
    }
}

void Input::joy_button(int p_device, JoyButton p_button, bool p_pressed) {
    MutexLock lock(input_lock);
    Joypad &pad = joy_names[p_device];
    ERR_FAIL_INDEX((int)p_button, (int)JoyButton::MAX);
    // A report that repeats the stored state is dropped, so resending an unchanged button produces
    // no event.
    if (pad.last_buttons[int(p_button)] == p_pressed) {
        return;
    }
    pad.last_buttons[int(p_button)] = p_pressed;
    // Without a database mapping the raw button index is sent as is.
    if (pad.mapping == -1) {
        _button_event(p_device, p_button, p_pressed);
        return;
    }
    const JoyEvent mapped = _get_mapped_button_event(map_db[pad.mapping], p_button);
    if (mapped.type == TYPE_BUTTON) {
        _button_event(p_device, JoyButton(mapped.index), p_pressed);
    } else if (mapped.type == TYPE_AXIS) {
        _axis_event(p_device, JoyAxis(mapped.index), p_pressed ? mapped.value : 0.0f);
    }
}

void Input::joy_axis(int p_device, JoyAxis p_axis, float p_value) {
    MutexLock lock(input_lock);
    ERR_FAIL_INDEX((int)p_axis, (int)JoyAxis::MAX);
    Joypad &pad = joy_names[p_device];
    // This is an exact float comparison, so only a report identical to the last one is dropped.
    if (pad.last_axis[int(p_axis)] == p_value) {
        return;
    }
    pad.last_axis[int(p_axis)] = p_value;
    if (pad.mapping == -1) {
        _axis_event(p_device, p_axis, p_value);
        return;
    }

    JoyAxisRange range = FULL_AXIS;
    const JoyEvent mapped = _get_mapped_axis_event(map_db[pad.mapping], p_axis, p_value, range);
    if (mapped.type == TYPE_AXIS) {
        float value = mapped.value;
        const JoyAxis axis = JoyAxis(mapped.index);
        // With a full-range output the trigger value -1 becomes 0, 0 becomes 0.5 and 1 stays 1.
        if (range == FULL_AXIS && (axis == JoyAxis::TRIGGER_LEFT || axis == JoyAxis::TRIGGER_RIGHT)) {
            // Triggers run 0..1; a device may report them over the full -1..1.
            value = value / 2.0f + 0.5f;
        }
        _axis_event(p_device, axis, value);
    } else if (mapped.type == TYPE_BUTTON) {
        const JoyButton button = JoyButton(mapped.index);
        // An axis drives a button through the 0.5 threshold, and an event is sent only when that
        // changes the button's recorded pressed state.
        const bool pressed = mapped.value > 0.5f;
        if (pressed != pressed_joy_buttons.has(_joy_key(p_device, int(button)))) {
            _button_event(p_device, button, pressed);
        }
        // One axis can feed two opposite D-pad directions through its two halves. A jump from one
        // end to the other reaches only the new half's binding, so the opposite direction is
        // released here, or it would stay held.
        const JoyButton opposite = joypad_opposite_dpad(button);
        if (opposite != JoyButton::INVALID && pressed_joy_buttons.has(_joy_key(p_device, int(opposite)))) {
            _button_event(p_device, opposite, false);
        }
    }
}

void Input::joy_hat(int p_device, BitField<HatMask> p_mask) {
    MutexLock lock(input_lock);
    Joypad &pad = joy_names[p_device];

    // Slot i starts as the i-th of the up, right, down and left D-pad buttons, so an unmapped hat
    // still produces D-pad presses.
    JoyEvent events[int(HatDir::MAX)];
    const JoyButton dpad[int(HatDir::MAX)] = {JoyButton::DPAD_UP, JoyButton::DPAD_RIGHT, JoyButton::DPAD_DOWN,
                                              JoyButton::DPAD_LEFT};
    for (int i = 0; i < int(HatDir::MAX); i++) {
        events[i].type = TYPE_BUTTON;
        events[i].index = int(dpad[i]);
        events[i].value = 0.0f;
    }
    if (pad.mapping != -1) {
        // Only the bindings for hat 0 are consulted.
        _get_mapped_hat_events(map_db[pad.mapping], HatDir(0), events);
    }

    const int mask = int(int64_t(p_mask));
    // Bit i of the mask is taken as direction i, and only bits that differ from the stored
    // hat_state send events. Going from hat_state 0b0001 to mask 0b0010 releases direction 0 and
    // presses direction 1.
    for (int i = 0; i < int(HatDir::MAX); i++) {
        const int bit = 1 << i;
        if ((mask & bit) == (pad.hat_state & bit)) {
            continue;
        }
        const bool set = (mask & bit) != 0;
        if (events[i].type == TYPE_BUTTON) {
            _button_event(p_device, JoyButton(events[i].index), set);
        } else if (events[i].type == TYPE_AXIS) {
            _axis_event(p_device, JoyAxis(events[i].index), set ? events[i].value : 0.0f);
        }
    }
    // The record may have moved while events were parsed.
    joy_names[p_device].hat_state = mask;
}

// Returns the lowest id below JOYPADS_MAX that has no record or a disconnected one, so ids of
// unplugged pads are reused; returns -1 when all are taken.
int Input::get_unused_joy_id() {
    for (int i = 0; i < JOYPADS_MAX; i++) {
        const Joypad *pad = joy_names.getptr(i);
        if (!pad || !pad->connected) {
            return i;
        }
    }
    return -1;
}

void Input::set_joy_features(int p_device, JoypadFeatures *p_features) {
    Joypad *pad = joy_names.getptr(p_device);
    if (!pad) {
        return;
    }
    // Ignored for a device with no record; the pointer is stored as given, and light support is
    // then checked through it.
    pad->features = p_features;
    _update_joypad_features(p_device);
}

void Input::_update_joypad_features(int p_device) {
    Joypad *pad = joy_names.getptr(p_device);
    // This sets has_light but never clears it.
    if (pad && pad->features && pad->features->has_joy_light()) {
        pad->has_light = true;
    }
}

void Input::set_joy_axis(int p_device, JoyAxis p_axis, float p_value) {
    MutexLock lock(input_lock);
    // Values are keyed by _joy_key of device and axis, the same key get_joy_axis reads, and any
    // axis index is accepted.
    joy_axis_values[_joy_key(p_device, int(p_axis))] = p_value;
}

// ---------------------------------------------------------------------------
// Queries.

bool Input::is_joy_known(int p_device) {
    const Joypad *pad = joy_names.getptr(p_device);
    return pad && pad->known;
}

float Input::get_joy_axis(int p_device, JoyAxis p_axis) const {
    MutexLock lock(input_lock);
    // A device and axis pair that was never stored reads as 0.
    const RBMap<int, float>::Element *value = joy_axis_values.find(_joy_key(p_device, int(p_axis)));
    return value ? value->value() : 0.0f;
}

String Input::get_joy_name(int p_device) {
    MutexLock lock(input_lock);
    return joy_names[p_device].name;
}

String Input::get_joy_guid(int p_device) const {
    // An unknown device logs an error and returns an empty string.
    ERR_FAIL_COND_V(!joy_names.has(p_device), "");
    return joy_names[p_device].guid;
}

Dictionary Input::get_joy_info(int p_device) const {
    ERR_FAIL_COND_V(!joy_names.has(p_device), Dictionary());
    return joy_names[p_device].info;
}

bool Input::should_ignore_device(int p_vendor_id, int p_product_id) const {
    // The vendor goes in the high 16 bits and the product in the low 16: vendor 0x1234 with
    // product 0x5678 gives 0x12345678. The product is masked to 16 bits, and vendor bits above 15
    // are shifted out.
    const uint32_t full_id = (uint32_t(p_vendor_id) << 16) | (uint32_t(p_product_id) & 0xFFFF);
    return ignored_device_ids.has(full_id);
}

TypedArray<int> Input::get_connected_joypads() {
    TypedArray<int> result;
    // Only records with the connected flag are listed, so devices that disconnected but still have
    // records are left out.
    for (const KeyValue<int, Joypad> &entry : joy_names) {
        if (entry.value.connected) {
            result.push_back(entry.key);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Vibration and lights.

Vector2 Input::get_joy_vibration_strength(int p_device) {
    const VibrationInfo *info = joy_vibration.getptr(p_device);
    // x is the weak motor and y the strong one; a device that was never vibrated reads as the zero
    // vector.
    return info ? Vector2(info->weak_magnitude, info->strong_magnitude) : Vector2();
}

float Input::get_joy_vibration_duration(int p_device) {
    const VibrationInfo *info = joy_vibration.getptr(p_device);
    return info ? info->duration : 0.0f;
}

uint64_t Input::get_joy_vibration_timestamp(int p_device) {
    const VibrationInfo *info = joy_vibration.getptr(p_device);
    return info ? info->timestamp : 0;
}

void Input::start_joy_vibration(int p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration) {
    MutexLock lock(input_lock);
    // Magnitudes outside 0..1 make the call do nothing and raise no error; the duration is stored
    // unchecked.
    if (p_weak_magnitude < 0.0f || p_weak_magnitude > 1.0f || p_strong_magnitude < 0.0f || p_strong_magnitude > 1.0f) {
        return;
    }
    VibrationInfo info;
    info.weak_magnitude = p_weak_magnitude;
    info.strong_magnitude = p_strong_magnitude;
    info.duration = p_duration;
    // The timestamp changes on each request, so a repeated request with equal values can still be
    // told apart; it is 0 when there is no OS singleton.
    info.timestamp = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
    joy_vibration[p_device] = info;
}

void Input::stop_joy_vibration(int p_device) {
    MutexLock lock(input_lock);
    // Stopping stores a default VibrationInfo with a fresh timestamp instead of erasing the entry,
    // so the change shows through the timestamp.
    VibrationInfo info;
    info.timestamp = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
    joy_vibration[p_device] = info;
}

void Input::vibrate_handheld(int p_duration_ms, float p_amplitude) {
    if (OS::get_singleton()) {
        OS::get_singleton()->vibrate_handheld(p_duration_ms, p_amplitude);
    }
}

void Input::set_joy_light(int p_device, const Color &p_color) {
    Joypad *pad = joy_names.getptr(p_device);
    // Only devices whose features reported a light are driven, and the features pointer is checked
    // again before it is used.
    if (!pad || !pad->has_light || !pad->features) {
        return;
    }
    // The color is converted from sRGB to linear per channel before it reaches the device, and
    // alpha passes through unchanged.
    const Color linear(joypad_srgb_to_linear(p_color.r), joypad_srgb_to_linear(p_color.g),
                       joypad_srgb_to_linear(p_color.b), p_color.a);
    pad->features->set_joy_light(linear);
}

bool Input::has_joy_light(int p_device) const {
    const Joypad *pad = joy_names.getptr(p_device);
    return pad && pad->has_light;
}

// ---------------------------------------------------------------------------
// Sensors.

Vector3 Input::get_gravity() const {
    // Each sensor getter and setter takes input_lock, so a Vector3 is never read while another
    // thread is partway through writing it.
    MutexLock lock(input_lock);
    return gravity;
}

Vector3 Input::get_accelerometer() const {
    MutexLock lock(input_lock);
    return accelerometer;
}

Vector3 Input::get_magnetometer() const {
    MutexLock lock(input_lock);
    return magnetometer;
}

Vector3 Input::get_gyroscope() const {
    MutexLock lock(input_lock);
    return gyroscope;
}

void Input::set_gravity(const Vector3 &p_gravity) {
    MutexLock lock(input_lock);
    gravity = p_gravity;
}

void Input::set_accelerometer(const Vector3 &p_accel) {
    MutexLock lock(input_lock);
    accelerometer = p_accel;
}

void Input::set_magnetometer(const Vector3 &p_magnetometer) {
    MutexLock lock(input_lock);
    magnetometer = p_magnetometer;
}

void Input::set_gyroscope(const Vector3 &p_gyroscope) {
    MutexLock lock(input_lock);
    gyroscope = p_gyroscope;
}
