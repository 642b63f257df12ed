/*
 * Shared helpers for input tests: builders for key, mouse button and joypad events, a wrapper that
 * runs action_match into sentinel outputs, a check for digital answers, a translation hook that
 * brackets every text, and an Object that counts changed signals. run_action_match and
 * expect_digital_match work as a pair: the starting values in MatchResult show which outputs
 * action_match left untouched.
 */
#pragma once

#include "../error/error_capture.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/object/class_db.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <string>

inline std::string input_text(const String &p_text) {
    return p_text.utf8().get_data();
}

inline Ref<InputEventKey> make_key(Key p_keycode_with_modifiers, bool p_pressed = true) {
    Ref<InputEventKey> key = InputEventKey::create_reference(p_keycode_with_modifiers);
    key->set_pressed(p_pressed);
    return key;
}

inline Ref<InputEventMouseButton> make_mouse_button(MouseButton p_button, bool p_pressed = true) {
    Ref<InputEventMouseButton> mb;
    mb.instantiate();
    mb->set_button_index(p_button);
    mb->set_pressed(p_pressed);
    return mb;
}

inline Ref<InputEventJoypadMotion> make_joy_motion(JoyAxis p_axis, float p_value, int p_device = 0) {
    return InputEventJoypadMotion::create_reference(p_axis, p_value, p_device);
}

inline Ref<InputEventJoypadButton> make_joy_button(JoyButton p_button, bool p_pressed = true, int p_device = 0) {
    Ref<InputEventJoypadButton> jb = InputEventJoypadButton::create_reference(p_button, p_device);
    jb->set_pressed(p_pressed);
    return jb;
}

// What action_match reported; the sentinels show which outputs stayed unwritten.
struct MatchResult {
    // pressed starts true and both strengths start at -1; a miss leaves these values in place, as
    // expect_digital_match checks.
    bool matched = false;
    bool pressed = true;
    float strength = -1.0f;
    float raw_strength = -1.0f;
};

// The deadzone defaults to 0.5 here, unlike the 0.2 the fixture's add_action uses.
inline MatchResult run_action_match(const Ref<InputEvent> &p_binding, const Ref<InputEvent> &p_event, bool p_exact,
                                    float p_deadzone = 0.5f) {
    MatchResult result;
    result.matched =
        p_binding->action_match(p_event, p_exact, p_deadzone, &result.pressed, &result.strength, &result.raw_strength);
    return result;
}

// A digital input's answer: full strength when pressed; on a miss nothing is written.
inline void expect_digital_match(const MatchResult &p_result, bool p_matched, bool p_pressed) {
    EXPECT_EQ(p_result.matched, p_matched);
    if (p_matched) {
        EXPECT_EQ(p_result.pressed, p_pressed);
        EXPECT_EQ(p_result.strength, p_pressed ? 1.0f : 0.0f);
        EXPECT_EQ(p_result.raw_strength, p_pressed ? 1.0f : 0.0f);
    } else {
        EXPECT_TRUE(p_result.pressed);
        EXPECT_EQ(p_result.strength, -1.0f);
        EXPECT_EQ(p_result.raw_strength, -1.0f);
    }
}

// Marks every text that goes through the translation function.
class MarkedTranslation {
public:
    // Installs mark as the translator for as long as this object lives, and the destructor resets
    // it to nullptr. For example, Save becomes <Save>.
    MarkedTranslation() { set_rtr_translator(&mark); }
    ~MarkedTranslation() { set_rtr_translator(nullptr); }

private:
    static String mark(const String &p_text, const String &) { return "<" + p_text + ">"; }
};

// Counts the "changed" signals of the resources it is connected to.
class ChangeCounter : public Object {
    ZYCLASS(ChangeCounter, Object);

protected:
    // Binds hit by name so that watch can connect to it through Callable(this, "hit").
    static void _bind_methods() { ClassDB::bind_method("hit", &ChangeCounter::hit); }

public:
    int hits = 0;
    void hit() { hits++; }

    void watch(Resource *p_resource) { p_resource->connect("changed", Callable(this, "hit")); }
};
