// Action state: pressed, just pressed and released per frame, strengths,
// axes and vectors, presses by hand.
#include "input_fixture.h"

#include <cmath>
#include <functional>

namespace {

// Turns on the legacy just-pressed setting through the hook, so it is in place before Input is
// built.
class InputLegacyTest : public InputTest {
protected:
    void set_up_settings() override {
        settings->set_setting("input_devices/compatibility/legacy_just_pressed_behavior", true);
    }
};

} // namespace

// Both events arrive in one frame (physics 3, process 7). The action ends up released, yet both
// the press and the release are still reported for that frame.
TEST_F(InputTest, PressAndReleaseInOneFrameAreBothSeen) {
    add_action("jump", {key(Key::SPACE, false)});
    set_frames(3, 7, false);
    parse_now(key(Key::SPACE, true));
    parse_now(key(Key::SPACE, false));
    EXPECT_FALSE(input->is_action_pressed("jump"));
    EXPECT_TRUE(input->is_action_just_pressed("jump"));
    EXPECT_TRUE(input->is_action_just_released("jump"));
}

// Under the legacy rule just_pressed holds only while the action is still held. After the release
// in the same frame it turns false, while just_released is true.
TEST_F(InputLegacyTest, LegacyRuleWantsTheStateToStillHold) {
    add_action("jump", {key(Key::SPACE, false)});
    set_frames(3, 7, false);
    parse_now(key(Key::SPACE, true));
    EXPECT_TRUE(input->is_action_just_pressed("jump"));
    parse_now(key(Key::SPACE, false));
    EXPECT_FALSE(input->is_action_just_pressed("jump"));
    EXPECT_TRUE(input->is_action_just_released("jump"));
}

// The press arrives at physics 4, process 9, outside a physics step.
TEST_F(InputTest, AChangeIsSeenOnceByTheNextPhysicsStepAndOnceByTheProcessStep) {
    add_action("jump", {key(Key::SPACE, false)});
    set_frames(4, 9, false);
    parse_now(key(Key::SPACE, true));

    struct Frame {
        uint64_t physics;
        uint64_t process;
        bool in_physics;
        bool just_pressed;
    };
    const Frame frames[] = {
        {4, 9, false, true},  // the process step of the frame the event arrived in
        {5, 9, true, true},   // the next physics step
        {6, 9, true, false},  // not the one after
        {6, 10, false, false} // nor the next frame's process step
    };
    for (const Frame &frame : frames) {
        // Labels each step as physics * 100 + process, for example 509 for physics 5, process 9.
        SCOPED_TRACE(frame.physics * 100 + frame.process);
        set_frames(frame.physics, frame.process, frame.in_physics);
        EXPECT_EQ(input->is_action_just_pressed("jump"), frame.just_pressed);
        EXPECT_TRUE(input->is_action_pressed("jump"));
    }
}

// SPACE presses the action, and W arrives while the action is already held, so W is not the event
// that pressed it. On release, W still holds the action after SPACE lets go, so only the W release
// counts.
TEST_F(InputTest, JustPressedByEventNamesTheEventThatPressed) {
    add_action("jump", {key(Key::SPACE, false), key(Key::W, false)});
    Ref<InputEventKey> first = key(Key::SPACE, true);
    Ref<InputEventKey> second = key(Key::W, true);
    parse_now(first);
    parse_now(second);
    EXPECT_TRUE(input->is_action_just_pressed_by_event("jump", first));
    EXPECT_FALSE(input->is_action_just_pressed_by_event("jump", second));

    Ref<InputEventKey> release_first = key(Key::SPACE, false);
    Ref<InputEventKey> release_second = key(Key::W, false);
    parse_now(release_first);
    parse_now(release_second);
    EXPECT_FALSE(input->is_action_just_released_by_event("jump", release_first));
    EXPECT_TRUE(input->is_action_just_released_by_event("jump", release_second));

    // A null event is refused with a report that names rp_event.
    ErrorCapture errors;
    EXPECT_FALSE(input->is_action_just_pressed_by_event("jump", Ref<InputEvent>()));
    EXPECT_EQ(errors.single_error(), "Required object \"rp_event\" is null.");
}

// The bindings use DEVICE_ID_EMULATION, yet events from devices 0 and 1 both match. The button
// stays pressed until every device has released it.
TEST_F(InputTest, TwoDevicesHoldingOneActionCombine) {
    add_action("fire", {joy_button_event(InputEvent::DEVICE_ID_EMULATION, JoyButton::A, false)});
    add_action("steer", {joy_motion_event(InputEvent::DEVICE_ID_EMULATION, JoyAxis::LEFT_X, 1.0f)});

    parse_now(joy_button_event(0, JoyButton::A, true));
    parse_now(joy_button_event(1, JoyButton::A, true));
    parse_now(joy_button_event(0, JoyButton::A, false));
    EXPECT_TRUE(input->is_action_pressed("fire"));
    parse_now(joy_button_event(1, JoyButton::A, false));
    EXPECT_FALSE(input->is_action_pressed("fire"));

    // Raw strength follows the stronger device: 0.6 and 0.9 give 0.9, and when device 1 returns to
    // 0, device 0's 0.6 remains. Each device keeps its own axis value.
    parse_now(joy_motion_event(0, JoyAxis::LEFT_X, 0.6f));
    parse_now(joy_motion_event(1, JoyAxis::LEFT_X, 0.9f));
    EXPECT_FLOAT_EQ(input->get_action_raw_strength("steer"), 0.9f);
    parse_now(joy_motion_event(1, JoyAxis::LEFT_X, 0.0f));
    EXPECT_FLOAT_EQ(input->get_action_raw_strength("steer"), 0.6f);
    EXPECT_FLOAT_EQ(input->get_joy_axis(0, JoyAxis::LEFT_X), 0.6f);
    EXPECT_FLOAT_EQ(input->get_joy_axis(1, JoyAxis::LEFT_X), 0.0f);
}

// Strength given by hand is clamped to 0..1: 5 becomes 1 and -2 becomes 0, and the action still
// counts as pressed. Each case releases first so the previous press does not linger.
TEST_F(InputTest, PressByHandClampsAndEndsWithTheNextRelease) {
    add_action("jump", {key(Key::SPACE, false)});
    struct PressCase {
        float given;
        float stored;
    };
    const PressCase presses[] = {{0.3f, 0.3f}, {5.0f, 1.0f}, {-2.0f, 0.0f}};
    for (const PressCase &press : presses) {
        SCOPED_TRACE(press.given);
        input->action_release("jump");
        input->action_press("jump", press.given);
        EXPECT_TRUE(input->is_action_pressed("jump"));
        EXPECT_FLOAT_EQ(input->get_action_strength("jump"), press.stored);
    }

    // A key at full strength outweighs a lighter press by hand; its release ends both.
    input->action_release("jump");
    // The key's full strength of 1.0 outweighs the 0.3 press. Releasing the key ends both, leaving
    // strength 0.
    parse_now(key(Key::SPACE, true));
    input->action_press("jump", 0.3f);
    EXPECT_FLOAT_EQ(input->get_action_strength("jump"), 1.0f);
    parse_now(key(Key::SPACE, false));
    EXPECT_FALSE(input->is_action_pressed("jump"));
    EXPECT_FLOAT_EQ(input->get_action_strength("jump"), 0.0f);
}

// The second press, at frames 2 and 2, finds the action held and keeps the first press frame. So
// just_pressed is false at frame 2 and true again once the counters are back at 1.
TEST_F(InputTest, PressingAHeldActionKeepsItsPressFrame) {
    add_action("jump", {key(Key::SPACE, false)});
    set_frames(1, 1, false);
    input->action_press("jump");
    set_frames(2, 2, false);
    input->action_press("jump", 0.5f);
    EXPECT_FALSE(input->is_action_just_pressed("jump"));
    set_frames(1, 1, false);
    EXPECT_TRUE(input->is_action_just_pressed("jump"));
}

// A release at physics 2, process 5 counts even though nothing was held, and it is still seen in
// the next physics step, 3.
TEST_F(InputTest, ReleasingAnIdleActionStillCountsAsJustReleased) {
    add_action("jump", {key(Key::SPACE, false)});
    set_frames(2, 5, false);
    input->action_release("jump");
    EXPECT_TRUE(input->is_action_just_released("jump"));
    set_frames(3, 5, true);
    EXPECT_TRUE(input->is_action_just_released("jump"));
    EXPECT_FALSE(input->is_action_just_pressed("jump"));
}

// Holding shift makes the SPACE match inexact: plain queries accept it, but exact queries (second
// argument true) answer false and strength 0.
TEST_F(InputTest, ExactQueriesRefuseAnInexactMatch) {
    add_action("jump", {key(Key::SPACE, false)});
    Ref<InputEventKey> shifted = key(Key::SPACE, true);
    shifted->set_shift_pressed(true);
    parse_now(shifted);
    EXPECT_TRUE(input->is_action_pressed("jump"));
    EXPECT_FALSE(input->is_action_pressed("jump", true));
    EXPECT_FALSE(input->is_action_just_pressed("jump", true));
    EXPECT_FLOAT_EQ(input->get_action_strength("jump", true), 0.0f);
    EXPECT_FLOAT_EQ(input->get_action_strength("jump", false), 1.0f);

    // Releasing and pressing again without shift gives an exact match.
    parse_now(key(Key::SPACE, false));
    parse_now(key(Key::SPACE, true));
    EXPECT_TRUE(input->is_action_pressed("jump", true));
}

// Each query on the misspelt jum makes one report. Value-returning queries append their return
// value, and the message is the map's suggestion list, which names jump.
TEST_F(InputTest, UnknownActionsAreReportedWithASuggestion) {
    add_action("jump", {key(Key::SPACE, false)});
    add_action("idle", {});

    struct QueryCase {
        const char *name;
        std::function<void()> query;
        const char *returning;
    };
    const QueryCase queries[] = {
        {"pressed", [&]() { EXPECT_FALSE(input->is_action_pressed("jum")); }, " Returning: false"},
        {"just pressed", [&]() { EXPECT_FALSE(input->is_action_just_pressed("jum")); }, " Returning: false"},
        {"just released", [&]() { EXPECT_FALSE(input->is_action_just_released("jum")); }, " Returning: false"},
        {"strength", [&]() { EXPECT_EQ(input->get_action_strength("jum"), 0.0f); }, " Returning: 0.0"},
        {"raw strength", [&]() { EXPECT_EQ(input->get_action_raw_strength("jum"), 0.0f); }, " Returning: 0.0"},
        {"press", [&]() { input->action_press("jum"); }, ""},
        {"release", [&]() { input->action_release("jum"); }, ""},
    };
    for (const QueryCase &c : queries) {
        SCOPED_TRACE(c.name);
        ErrorCapture errors;
        c.query();
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].error,
                  std::string("Condition \"!InputMap::get_singleton()->has_action(p_action)\" is true.") + c.returning);
        EXPECT_EQ(errors.reports[0].message, input_test_text(map->suggest_actions("jum")));
        EXPECT_NE(errors.reports[0].message.find("jump"), std::string::npos);
    }

    // Known but never touched: quiet answers.
    ErrorCapture errors;
    // idle exists but has no events, so queries on it answer false or 0 without a report.
    EXPECT_FALSE(input->is_action_pressed("idle"));
    EXPECT_FALSE(input->is_action_just_released("idle"));
    EXPECT_EQ(input->get_action_strength("idle"), 0.0f);
    EXPECT_TRUE(errors.reports.empty());
}

// get_axis is right minus left: 0.75 - 0.25 = 0.5.
TEST_F(InputTest, AxisAndVectorFromStrengths) {
    add_action("left", {}, 0.1f);
    add_action("right", {}, 0.2f);
    add_action("up", {}, 0.3f);
    add_action("down", {}, 0.4f);

    input->action_press("right", 0.75f);
    input->action_press("left", 0.25f);
    EXPECT_FLOAT_EQ(input->get_axis("left", "right"), 0.5f);

    struct VectorCase {
        const char *name;
        float left, right, up, down, deadzone;
        Vector2 expected;
    };
    // With deadzone d, a length L above d maps to (L - d) / (1 - d): 0.5 with d = 0.25 gives 1/3,
    // and L equal to d gives zero. A negative deadzone uses the mean of the four action deadzones,
    // (0.1 + 0.2 + 0.3 + 0.4) / 4 = 0.25. So 0.2 falls inside it and 0.625 maps to 0.375 / 0.75 =
    // 0.5. A vector longer than one, such as (1, 1), is scaled to length one.
    const VectorCase cases[] = {
        {"inside the given deadzone", 0, 0.3f, 0, 0, 0.5f, Vector2()},
        {"exactly the deadzone", 0, 0.5f, 0, 0, 0.5f, Vector2()},
        {"remapped past the deadzone", 0, 0.5f, 0, 0, 0.25f, Vector2(1.0f / 3.0f, 0)},
        {"inside the mean deadzone of the four", 0, 0.2f, 0, 0, -1.0f, Vector2()},
        {"mean deadzone, remapped", 0, 0.625f, 0, 0, -1.0f, Vector2(0.5f, 0)},
        {"longer than one is normalised", 0, 1, 0, 1, 0.0f, Vector2(std::sqrt(0.5f), std::sqrt(0.5f))},
        {"opposites cancel", 1, 1, 0, 0, 0.0f, Vector2()},
    };
    for (const VectorCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::pair<const char *, float> strengths[] = {
            {"left", c.left}, {"right", c.right}, {"up", c.up}, {"down", c.down}};
        for (const auto &strength : strengths) {
            // All four actions are released first so the previous case leaves nothing behind; only
            // positive strengths are pressed.
            input->action_release(strength.first);
            if (strength.second > 0) {
                input->action_press(strength.first, strength.second);
            }
        }
        const Vector2 result = input->get_vector("left", "right", "up", "down", c.deadzone);
        EXPECT_NEAR(result.x, c.expected.x, 1e-6);
        EXPECT_NEAR(result.y, c.expected.y, 1e-6);
    }
}

// Joypad buttons are tracked per device: device 2's X is pressed and device 1's is not. Releasing
// X leaves nothing held, and an action pressed by hand counts again.
TEST_F(InputTest, AnythingPressedCountsKeysJoypadButtonsMouseAndActions) {
    EXPECT_FALSE(input->is_anything_pressed());
    // A physical key alone does not count.
    parse_now(key(Key::NONE, true, Key::Q));
    EXPECT_TRUE(input->is_physical_key_pressed(Key::Q));
    EXPECT_FALSE(input->is_anything_pressed());

    parse_now(joy_button_event(2, JoyButton::X, true));
    EXPECT_TRUE(input->is_joy_button_pressed(2, JoyButton::X));
    EXPECT_FALSE(input->is_joy_button_pressed(1, JoyButton::X));
    EXPECT_TRUE(input->is_anything_pressed());
    parse_now(joy_button_event(2, JoyButton::X, false));
    EXPECT_FALSE(input->is_anything_pressed());

    add_action("jump", {});
    input->action_press("jump");
    EXPECT_TRUE(input->is_anything_pressed());
}
