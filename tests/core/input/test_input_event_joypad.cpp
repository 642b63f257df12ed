/*
 * Tests joypad events: how a motion's axis value decides its pressed state, and how motion and
 * button events match a bound action through run_action_match and is_match under deadzone and
 * exact settings. It also checks the axis range in set_axis and create_reference, and the text
 * forms from as_text and to_string. Most cases are tables of rows, each labelled with
 * SCOPED_TRACE.
 */
#include "input_test_utils.h"

namespace {

// The rows place the threshold at a magnitude of 0.5: 0.5 and -0.5 press, 0.4999 does not.
TEST(InputEventJoypadMotion, AxisValueDerivesPressed) {
    const struct {
        float value;
        bool pressed;
    } rows[] = {{0.5f, true}, {-0.5f, true}, {0.4999f, false}, {0.0f, false}, {-1.0f, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(make_joy_motion(JoyAxis::LEFT_X, row.value)->is_pressed(), row.pressed);
    }
}

// Each row binds LEFT_Y at "bound" and feeds "incoming". With incoming 0.75 and deadzone 0.5,
// strength is (0.75 - 0.5) / (1 - 0.5) = 0.5, while raw_strength stays at the unscaled 0.75. The
// negative axis gives the same positive numbers. Incoming 2.0 clamps strength to 1 while
// raw_strength keeps 2. Deadzone 1 with value 1 still yields 1. Zero with deadzone 0 counts as
// pressed.
TEST(InputEventJoypadMotion, ActionMatchWithDeadzones) {
    struct Row {
        const char *name;
        float bound, incoming;
        float deadzone;
        bool exact;
        bool matched, pressed;
        float strength, raw_strength;
    } rows[] = {
        {"other direction matches unpressed", -1.0f, 0.3f, 0.2f, false, true, false, 0.0f, 0.0f},
        {"other direction refused when exact", -1.0f, 0.3f, 0.2f, true, false, false, 0, 0},
        {"zero is the same direction", 1.0f, 0.0f, 0.2f, false, true, false, 0.0f, 0.0f},
        {"zero with no deadzone presses", 1.0f, 0.0f, 0.0f, false, true, true, 0.0f, 0.0f},
        {"strength after the deadzone", 1.0f, 0.75f, 0.5f, false, true, true, 0.5f, 0.75f},
        {"below the deadzone", 1.0f, 0.4f, 0.5f, false, true, false, 0.0f, 0.4f},
        {"negative axis", -1.0f, -0.75f, 0.5f, true, true, true, 0.5f, 0.75f},
        {"deadzone one gives full strength", 1.0f, 1.0f, 1.0f, false, true, true, 1.0f, 1.0f},
        {"beyond one is clamped", 1.0f, 2.0f, 0.5f, false, true, true, 1.0f, 2.0f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const MatchResult result =
            run_action_match(make_joy_motion(JoyAxis::LEFT_Y, row.bound),
                             make_joy_motion(JoyAxis::LEFT_Y, row.incoming), row.exact, row.deadzone);
        ASSERT_EQ(result.matched, row.matched);
        if (!row.matched) {
            // A refused match leaves strength at -1, so any other value would mean the refusal
            // wrote a strength.
            EXPECT_EQ(result.strength, -1.0f);
            continue;
        }
        EXPECT_EQ(result.pressed, row.pressed);
        EXPECT_FLOAT_EQ(result.strength, row.strength);
        EXPECT_FLOAT_EQ(result.raw_strength, row.raw_strength);
    }
    // A different axis or a different event class never matches, whatever its value.
    EXPECT_FALSE(
        run_action_match(make_joy_motion(JoyAxis::LEFT_Y, 1), make_joy_motion(JoyAxis::LEFT_X, 1), false).matched);
    EXPECT_FALSE(run_action_match(make_joy_motion(JoyAxis::LEFT_Y, 1), make_joy_button(JoyButton::A), false).matched);

    // Bound at -1: a 0.2 reading on the same axis matches only when not exact, because its sign
    // differs. A small -0.1 matches even when exact.
    const Ref<InputEventJoypadMotion> up = make_joy_motion(JoyAxis::LEFT_Y, -1);
    EXPECT_TRUE(up->is_match(make_joy_motion(JoyAxis::LEFT_Y, 0.2f), false));
    EXPECT_FALSE(up->is_match(make_joy_motion(JoyAxis::LEFT_Y, 0.2f), true));
    EXPECT_TRUE(up->is_match(make_joy_motion(JoyAxis::LEFT_Y, -0.1f), true));
    EXPECT_FALSE(up->is_match(make_joy_motion(JoyAxis::RIGHT_Y, -1), false));
}

// The deadzone of 0.99 and the exact flag do not change button results: strength is 1 when pressed
// and 0 when released.
TEST(InputEventJoypadButton, ActionMatchIgnoresDeadzoneAndReportsPressState) {
    const Ref<InputEventJoypadButton> bound = make_joy_button(JoyButton::X, false);
    struct Row {
        const char *name;
        Ref<InputEvent> event;
        bool matched, pressed;
    } rows[] = {
        {"pressed", make_joy_button(JoyButton::X), true, true},
        {"released", make_joy_button(JoyButton::X, false), true, false},
        {"other button", make_joy_button(JoyButton::Y), false, false},
        {"motion", make_joy_motion(JoyAxis::LEFT_X, 1), false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const MatchResult result = run_action_match(bound, row.event, true, 0.99f);
        EXPECT_EQ(result.matched, row.matched);
        if (row.matched) {
            EXPECT_EQ(result.pressed, row.pressed);
            EXPECT_EQ(result.strength, row.pressed ? 1.0f : 0.0f);
        }
    }
    EXPECT_TRUE(bound->is_match(make_joy_button(JoyButton::X), true));
    EXPECT_FALSE(bound->is_match(make_joy_button(JoyButton::B), false));
}

// Axis 11 is above MAX and is refused with one error naming set_axis, leaving the axis unchanged.
// Both INVALID and MAX are accepted, so the range is inclusive.
TEST(InputEventJoypadMotion, AxisRangeIsChecked) {
    Ref<InputEventJoypadMotion> motion = make_joy_motion(JoyAxis::RIGHT_X, 0);
    {
        ErrorCapture errors;
        motion->set_axis(JoyAxis(11));
        EXPECT_EQ(errors.single_error(), "Condition \"p_axis < JoyAxis::INVALID || p_axis > JoyAxis::MAX\" is true.");
        EXPECT_EQ(errors.reports[0].function, "set_axis");
    }
    EXPECT_EQ(motion->get_axis(), JoyAxis::RIGHT_X);
    motion->set_axis(JoyAxis::INVALID);
    EXPECT_EQ(motion->get_axis(), JoyAxis::INVALID);
    motion->set_axis(JoyAxis::MAX);
    EXPECT_EQ(motion->get_axis(), JoyAxis::MAX);

    ErrorCapture errors;
    // An axis of -2 also reports exactly one error. The axis falls back to LEFT_X while value and
    // device are still applied.
    const Ref<InputEventJoypadMotion> bad = InputEventJoypadMotion::create_reference(JoyAxis(-2), 0.75f, 4);
    EXPECT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(bad->get_axis(), JoyAxis::LEFT_X);
    EXPECT_EQ(bad->get_axis_value(), 0.75f);
    EXPECT_EQ(bad->get_device(), 4);
}

// Axes 10 (MAX) and -1 (INVALID) print an unknown-axis name. Buttons SDL_MAX and INVALID print
// only their number, with no name in parentheses.
TEST(InputEventJoypad, Texts) {
    MarkedTranslation marked;
    struct Row {
        Ref<InputEvent> event;
        const char *text;
    } rows[] = {
        {make_joy_motion(JoyAxis::LEFT_X, -0.5f),
         "<Joypad Motion on Axis 0 (Left Stick X-Axis, Joystick 0 X-Axis) with Value -0.50>"},
        {make_joy_motion(JoyAxis::MAX, 1), "<Joypad Motion on Axis 10 (<Unknown Joypad Axis>) with Value 1.00>"},
        {make_joy_motion(JoyAxis::INVALID, 0), "<Joypad Motion on Axis -1 (<Unknown Joypad Axis>) with Value 0.00>"},
        {make_joy_button(JoyButton::DPAD_LEFT), "<Joypad Button 13> (D-pad Left)"},
        {make_joy_button(JoyButton::SDL_MAX), "<Joypad Button 21>"},
        {make_joy_button(JoyButton::INVALID), "<Joypad Button -1>"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(input_text(row.event->as_text()), row.text);
    }
    Ref<InputEventJoypadButton> squeezed = make_joy_button(JoyButton::A);
    // A pressure of 0.5 adds a pressure part to as_text and a two-decimal pressure field to
    // to_string.
    squeezed->set_pressure(0.5f);
    EXPECT_EQ(input_text(squeezed->as_text()),
              "<Joypad Button 0> (Bottom Action, Sony Cross, Xbox A, Nintendo B), <Pressure:> 0.5");
    EXPECT_EQ(input_text(squeezed->to_string()), "InputEventJoypadButton: button_index=0, pressed=true, pressure=0.50");
    EXPECT_EQ(input_text(make_joy_motion(JoyAxis::TRIGGER_LEFT, 0.25f)->to_string()),
              "InputEventJoypadMotion: axis=4, axis_value=0.25");
}

} // namespace
