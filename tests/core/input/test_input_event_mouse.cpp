/*
 * Tests for mouse events: how a mouse-button binding matches other events in action_match and
 * is_match, and how xformed_by builds transformed copies of motion and button events. They also
 * check when one motion absorbs the next in accumulate, the debug and display texts, and how a
 * button maps to its mask bit. Two local helpers build the events: click makes a button with
 * modifiers, and motion sets only a relative move. The transform tests also check that the source
 * event is left unchanged after its copy is made.
 */
#include "input_test_utils.h"

namespace {

// Only the shift, ctrl, alt and meta bits of p_modifiers are read, each by its own setter. The key
// part, Key::NONE at every call here, is ignored, and the autoremap flag is never set.
Ref<InputEventMouseButton> click(MouseButton p_button, Key p_modifiers, bool p_pressed = true) {
    Ref<InputEventMouseButton> mb = make_mouse_button(p_button, p_pressed);
    const uint32_t bits = uint32_t(p_modifiers);
    mb->set_shift_pressed(bits & uint32_t(KeyModifierMask::SHIFT));
    mb->set_ctrl_pressed(bits & uint32_t(KeyModifierMask::CTRL));
    mb->set_alt_pressed(bits & uint32_t(KeyModifierMask::ALT));
    mb->set_meta_pressed(bits & uint32_t(KeyModifierMask::META));
    return mb;
}

// Builds a motion whose only set field is the relative move; position, velocity, mask and
// modifiers keep their defaults.
Ref<InputEventMouseMotion> motion(const Vector2 &p_relative) {
    Ref<InputEventMouseMotion> mm;
    mm.instantiate();
    mm->set_relative(p_relative);
    return mm;
}

TEST(InputEventMouseButton, ActionMatchTable) {
    // The binding under test is a pressed left button with shift held.
    const Ref<InputEventMouseButton> shift_left = click(MouseButton::LEFT, KeyModifierMask::SHIFT | Key::NONE);
    // canceled is a second press of the same button with shift, canceled afterwards.
    Ref<InputEventMouseButton> canceled = click(MouseButton::LEFT, KeyModifierMask::SHIFT | Key::NONE);
    canceled->set_canceled(true);
    struct Row {
        const char *name;
        Ref<InputEvent> event;
        bool exact;
        // matched and pressed are the expected results of action_match, checked together by
        // expect_digital_match.
        bool matched, pressed;
    } rows[] = {
        {"extra ctrl allowed", click(MouseButton::LEFT, KeyModifierMask::SHIFT | KeyModifierMask::CTRL | Key::NONE),
         false, true, true},
        {"extra ctrl refused when exact",
         click(MouseButton::LEFT, KeyModifierMask::SHIFT | KeyModifierMask::CTRL | Key::NONE), true, false, false},
        {"missing shift on press", click(MouseButton::LEFT, Key::NONE), false, false, false},
        {"release without modifiers", click(MouseButton::LEFT, Key::NONE, false), false, true, false},
        {"canceled press", canceled, false, true, false},
        {"other button", click(MouseButton::RIGHT, KeyModifierMask::SHIFT | Key::NONE), false, false, false},
        {"key event", make_key(KeyModifierMask::SHIFT | Key::A), false, false, false},
        {"motion", motion(Vector2(1, 1)), false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row matches its event against shift_left with the row's exact flag. Non-exact
        // matching allows extra modifiers, but a press still needs shift. A release matches even
        // without shift and reports not pressed, and a canceled press also matches but reports not
        // pressed.
        expect_digital_match(run_action_match(shift_left, row.event, row.exact), row.matched, row.pressed);
    }
    // is_match follows the same rule: a release with no modifiers matches when not exact, and an
    // exact match refuses a press without shift.
    EXPECT_TRUE(shift_left->is_match(click(MouseButton::LEFT, Key::NONE, false), false));
    EXPECT_FALSE(shift_left->is_match(click(MouseButton::LEFT, Key::NONE), true));
    // Motion never matches a binding.
    EXPECT_FALSE(run_action_match(motion(Vector2()), motion(Vector2()), false).matched);
}

TEST(InputEventMouse, TransformedCopies) {
    // scale_and_move has x axis (2, 0), y axis (0, 2) and origin (100, 0): it doubles lengths and
    // then moves right by 100.
    const Transform2D scale_and_move(Vector2(2, 0), Vector2(0, 2), Vector2(100, 0));
    Ref<InputEventMouseMotion> mm = motion(Vector2(1, 2));
    mm->set_position(Vector2(10, 20));
    mm->set_global_position(Vector2(10, 20));
    mm->set_velocity(Vector2(3, 4));
    mm->set_relative_screen_position(Vector2(5, 6));
    mm->set_screen_velocity(Vector2(7, 8));
    mm->set_pressure(0.25f);
    mm->set_device(3);
    mm->set_window_id(9);
    mm->set_meta("tag", 42);

    // The second argument is added to the position before the transform: (10, 20) plus (5, 0) is
    // (15, 20), doubled to (30, 40), then moved to (130, 40). Relative and velocity use only the
    // axes, so (1, 2) becomes (2, 4) and (3, 4) becomes (6, 8). Global position and the screen
    // values are copied unchanged.
    const Ref<InputEventMouseMotion> local = mm->xformed_by(scale_and_move, Vector2(5, 0));
    ASSERT_TRUE(local.is_valid());
    ASSERT_NE(local.ptr(), mm.ptr());
    EXPECT_EQ(local->get_position(), Vector2(130, 40));
    EXPECT_EQ(local->get_global_position(), Vector2(10, 20));
    EXPECT_EQ(local->get_relative(), Vector2(2, 4));
    EXPECT_EQ(local->get_velocity(), Vector2(6, 8));
    EXPECT_EQ(local->get_relative_screen_position(), Vector2(5, 6));
    EXPECT_EQ(local->get_screen_velocity(), Vector2(7, 8));
    EXPECT_EQ(local->get_pressure(), 0.25f);
    EXPECT_EQ(local->get_device(), 3);
    EXPECT_EQ(local->get_window_id(), 9);
    // Metadata, device, window and pressure all carry over into the copy.
    EXPECT_EQ(int(local->get_meta("tag")), 42);
    // The source keeps its position, so xformed_by built a new event instead of changing mm.
    EXPECT_EQ(mm->get_position(), Vector2(10, 20));

    // With the identity transform only the offset acts: (10, 20) plus (5, 0) gives (15, 20), and
    // relative stays (1, 2).
    const Ref<InputEventMouseMotion> shifted = mm->xformed_by(Transform2D(), Vector2(5, 0));
    EXPECT_EQ(shifted->get_position(), Vector2(15, 20));
    EXPECT_EQ(shifted->get_relative(), Vector2(1, 2));

    Ref<InputEventMouseButton> mb = make_mouse_button(MouseButton::RIGHT);
    mb->set_command_or_control_autoremap(true);
    mb->set_double_click(true);
    mb->set_factor(0.5f);
    mb->set_button_mask(MouseButtonMask::RIGHT);
    // As with the modifier copy, the transformed copy holds the remapped modifier as plain meta
    // with no flag, while mb keeps its flag.
    const Ref<InputEventMouseButton> copy = mb->xformed_by(scale_and_move);
    EXPECT_TRUE(copy->is_meta_pressed());
    EXPECT_FALSE(copy->is_command_or_control_autoremap());
    EXPECT_TRUE(mb->is_command_or_control_autoremap());
    EXPECT_EQ(copy->get_button_index(), MouseButton::RIGHT);
    EXPECT_TRUE(copy->is_pressed());
    EXPECT_TRUE(copy->is_double_click());
    EXPECT_EQ(copy->get_factor(), 0.5f);
    EXPECT_EQ(int64_t(copy->get_button_mask()), int64_t(MouseButtonMask::RIGHT));
    // The button's position was (0, 0), so after doubling only the origin (100, 0) remains.
    EXPECT_EQ(copy->get_position(), Vector2(100, 0));
}

TEST(InputEventMouseMotion, AccumulateMergesOnlyCompatibleMotions) {
    struct Row {
        const char *name;
        void (*change)(InputEventMouseMotion *);
        // merges says whether accumulate should fold newer into older.
        bool merges;
    } rows[] = {
        {"same", [](InputEventMouseMotion *) {}, true},
        {"other device", [](InputEventMouseMotion *p) { p->set_device(5); }, true},
        {"other pressure", [](InputEventMouseMotion *p) { p->set_pressure(0.9f); }, true},
        {"other buttons", [](InputEventMouseMotion *p) { p->set_button_mask(MouseButtonMask::LEFT); }, false},
        {"other modifiers", [](InputEventMouseMotion *p) { p->set_alt_pressed(true); }, false},
        {"other window", [](InputEventMouseMotion *p) { p->set_window_id(2); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Ref<InputEventMouseMotion> older = motion(Vector2(1, 2));
        older->set_pressure(0.5f);
        older->set_position(Vector2(1, 1));
        Ref<InputEventMouseMotion> newer = motion(Vector2(3, 4));
        newer->set_position(Vector2(9, 9));
        newer->set_velocity(Vector2(7, 7));
        // Each row changes one field of newer before the merge, so each result shows whether that
        // single field blocks merging.
        row.change(newer.ptr());
        EXPECT_EQ(older->accumulate(newer), row.merges);
        // On a merge the relative moves add, (1, 2) plus (3, 4) giving (4, 6). Position and
        // velocity come from newer, while pressure stays at older's 0.5 even when newer's differs.
        // On a refusal, older keeps all its own values.
        EXPECT_EQ(older->get_relative(), row.merges ? Vector2(4, 6) : Vector2(1, 2));
        EXPECT_EQ(older->get_position(), row.merges ? Vector2(9, 9) : Vector2(1, 1));
        EXPECT_EQ(older->get_velocity(), row.merges ? Vector2(7, 7) : Vector2());
        EXPECT_EQ(older->get_pressure(), 0.5f);
    }
    Ref<InputEventMouseMotion> older = motion(Vector2());
    // A mouse button and a null Ref are both refused, and neither changes older.
    EXPECT_FALSE(older->accumulate(make_mouse_button(MouseButton::LEFT)));
    EXPECT_FALSE(older->accumulate(Ref<InputEvent>()));
}

TEST(InputEventMouse, Texts) {
    MarkedTranslation marked;
    Ref<InputEventMouseButton> wheel = click(MouseButton::WHEEL_UP, KeyModifierMask::CTRL | Key::NONE);
    wheel->set_double_click(true);
    // Modifiers come first, joined with a plus sign, and a double click adds its note in
    // parentheses after the button name.
    EXPECT_EQ(input_text(wheel->as_text()), "Ctrl+<Mouse Wheel Up> (<Double Click>)");
    // A button index without a name of its own prints as a number after a hash sign.
    EXPECT_EQ(input_text(make_mouse_button(MouseButton(12))->as_text()), "<Button> #12");

    Ref<InputEventMouseButton> left = make_mouse_button(MouseButton::LEFT);
    left->set_position(Vector2(10, 20));
    left->set_button_mask(MouseButtonMask::LEFT);
    // to_string lists the raw fields; mods=none because no modifier is held.
    EXPECT_EQ(input_text(left->to_string()),
              "InputEventMouseButton: button_index=1 (Left Mouse Button), mods=none, pressed=true, canceled=false, "
              "position=((10.0, 20.0)), button_mask=1, double_click=false");

    Ref<InputEventMouseMotion> mm = motion(Vector2(1, 2));
    mm->set_button_mask(MouseButtonMask::LEFT | MouseButtonMask::RIGHT);
    mm->set_pen_inverted(true);
    // A mask with two buttons prints its numeric value followed by each button's name in
    // parentheses.
    EXPECT_EQ(input_text(mm->to_string()),
              "InputEventMouseMotion: button_mask=3 (Left Mouse Button) (Right Mouse Button), position=((0.0, 0.0)), "
              "relative=((1.0, 2.0)), velocity=((0.0, 0.0)), pressure=0.00, tilt=((0.0, 0.0)), pen_inverted=(true)");
    EXPECT_EQ(input_text(mm->as_text()), "<Mouse motion at position ((0.0, 0.0)) with velocity ((0.0, 0.0))>");
}

TEST(InputEventMouse, ButtonToMask) {
    EXPECT_EQ(mouse_button_to_mask(MouseButton::LEFT), MouseButtonMask::LEFT);
    EXPECT_EQ(mouse_button_to_mask(MouseButton::MIDDLE), MouseButtonMask::MIDDLE);
    // Wheel buttons are compared against a raw mask value rather than a named one.
    EXPECT_EQ(mouse_button_to_mask(MouseButton::WHEEL_UP), MouseButtonMask(8));
    EXPECT_EQ(mouse_button_to_mask(MouseButton::MB_XBUTTON2), MouseButtonMask::MB_XBUTTON2);
    // The capture must see exactly one error, and the call still returns NONE.
    ErrorCapture errors;
    EXPECT_EQ(mouse_button_to_mask(MouseButton::NONE), MouseButtonMask::NONE);
    EXPECT_EQ(errors.single_error(),
              "Condition \"button == MouseButton::NONE\" is true. Returning: MouseButtonMask::NONE");
}

} // namespace
