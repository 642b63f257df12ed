// Event intake: buffering and merging, flushing, emulation between mouse and
// touch, and dispatch.
#include "input_fixture.h"

#include <chrono>
#include <future>

namespace {

// Buffering: whether an event reaches the state at once or only at the flush.
struct BufferingCase {
    const char *name;
    // accumulate and agile are the two Input settings applied before the event.
    // visible_before_flush says whether is_key_pressed sees the press before flush_buffered_events
    // runs.
    bool accumulate;
    bool agile;
    bool visible_before_flush;
};

// Only the case with both settings off parses the event at once; either setting alone makes it
// wait for the flush.
const BufferingCase buffering_cases[] = {
    {"accumulating", true, false, false},
    {"accumulating and agile", true, true, false},
    {"agile only", false, true, false},
    {"neither", false, false, true},
};

} // namespace

TEST_F(InputTest, BufferingDecidesWhenAnEventIsParsed) {
    for (const BufferingCase &c : buffering_cases) {
        SCOPED_TRACE(c.name);
        // Releasing first clears the A press left by the previous case, so each case starts with A
        // up.
        input->release_pressed_events();
        input->set_use_accumulated_input(c.accumulate);
        input->set_agile_input_event_flushing(c.agile);
        input->parse_input_event(key(Key::A, true));
        EXPECT_EQ(input->is_key_pressed(Key::A), c.visible_before_flush);
        input->flush_buffered_events();
        // After the flush, the press is visible in every case.
        EXPECT_TRUE(input->is_key_pressed(Key::A));
    }
}

TEST_F(InputTest, BufferedMotionAbsorbsTheNextUntilAnotherEventComesBetween) {
    // The recording dispatch function collects each dispatched event into input_test_dispatched(),
    // which the checks read.
    input->set_event_dispatch_function(&input_test_record_dispatch);
    input->parse_input_event(mouse_motion(Vector2(1, 1), Vector2(1, 0)));
    // With the fixture's default settings, this motion merges into the one before it: relative (1,
    // 0) plus (2, 0) gives (3, 0).
    input->parse_input_event(mouse_motion(Vector2(3, 1), Vector2(2, 0)));
    // The key between them ends the merge, so the motion after it stays a separate event.
    input->parse_input_event(key(Key::B, true));
    input->parse_input_event(mouse_motion(Vector2(4, 1), Vector2(1, 0)));
    // Nothing is dispatched before the flush, which then sends the three buffered events in
    // arrival order.
    EXPECT_TRUE(input_test_dispatched().empty());
    input->flush_buffered_events();

    const std::vector<Ref<InputEvent>> &dispatched = input_test_dispatched();
    ASSERT_EQ(dispatched.size(), 3u);
    Ref<InputEventMouseMotion> merged = dispatched[0];
    ASSERT_TRUE(merged.is_valid());
    EXPECT_EQ(merged->get_relative(), Vector2(3, 0));
    EXPECT_TRUE(Ref<InputEventKey>(dispatched[1]).is_valid());
    EXPECT_TRUE(Ref<InputEventMouseMotion>(dispatched[2]).is_valid());
    // The pointer follows the last motion, (4, 1).
    EXPECT_EQ(input->get_mouse_position(), Vector2(4, 1));
}

TEST_F(InputTest, AgileFlushingBuffersWithoutMerging) {
    input->set_event_dispatch_function(&input_test_record_dispatch);
    input->set_use_accumulated_input(false);
    // Agile flushing without accumulation still holds events until the flush, but the two motions
    // arrive separately.
    input->set_agile_input_event_flushing(true);
    input->parse_input_event(mouse_motion(Vector2(1, 1), Vector2(1, 0)));
    input->parse_input_event(mouse_motion(Vector2(2, 1), Vector2(1, 0)));
    input->flush_buffered_events();
    EXPECT_EQ(input_test_dispatched().size(), 2u);
}

TEST_F(InputTest, NullEventIsReportedAndNothingIsBuffered) {
    input->set_event_dispatch_function(&input_test_record_dispatch);
    {
        ErrorCapture errors;
        // A null event is refused with an error and leaves nothing for the flush to dispatch.
        input->parse_input_event(Ref<InputEvent>());
        EXPECT_EQ(errors.single_error(), "Required object \"rp_event\" is null.");
    }
    input->flush_buffered_events();
    EXPECT_TRUE(input_test_dispatched().empty());
}

namespace {

// The dispatch callbacks below are plain function pointers that capture nothing, so the tests hand
// them the Input through this global; each test that uses it sets it first.
Input *input_test_reentrant_input = nullptr;

// Queues one more event from inside dispatch, which the running flush must pick up.
void input_test_dispatch_and_queue(const Ref<InputEvent> &p_event) {
    input_test_dispatched().push_back(p_event);
    // Only the first dispatched event queues C. By the time C itself is dispatched the count is
    // already 2, so it queues nothing more.
    if (Ref<InputEventKey>(p_event).is_valid() && input_test_dispatched().size() == 1) {
        Ref<InputEventKey> extra;
        extra.instantiate();
        extra->set_keycode(Key::C);
        extra->set_pressed(true);
        // This parse runs from inside dispatch, while the flush is still in progress.
        input_test_reentrant_input->parse_input_event(extra);
    }
}

// Asks Input for state from another thread; answers only if the lock is free.
void input_test_dispatch_checks_lock(const Ref<InputEvent> &p_event) {
    input_test_dispatched().push_back(p_event);
    // is_key_pressed runs on another thread. If Input still held its lock while dispatching, that
    // call would block, and the wait below would time out after 5 seconds instead of reporting
    // ready.
    std::future<bool> answer =
        std::async(std::launch::async, []() { return input_test_reentrant_input->is_key_pressed(Key::A); });
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

} // namespace

TEST_F(InputTest, EventsQueuedDuringDispatchAreParsedByTheSameFlush) {
    input_test_reentrant_input = input;
    input->set_event_dispatch_function(&input_test_dispatch_and_queue);
    input->parse_input_event(key(Key::A, true));
    input->flush_buffered_events();
    // A is dispatched, and then the C queued from A's dispatch, both within one flush.
    ASSERT_EQ(input_test_dispatched().size(), 2u);
    EXPECT_TRUE(input->is_key_pressed(Key::C));
}

TEST_F(InputTest, DispatchRunsWithTheInputLockReleased) {
    input_test_reentrant_input = input;
    input->set_event_dispatch_function(&input_test_dispatch_checks_lock);
    input->parse_input_event(key(Key::A, true));
    input->flush_buffered_events();
    // One dispatch took place, and the threaded state read finished within the wait.
    EXPECT_EQ(input_test_dispatched().size(), 1u);
}

TEST_F(InputTest, KeyStateFollowsCodeLabelAndPhysicalCodeButNotEchoes) {
    // key takes the key code, pressed flag, physical code and label in that order. Each is tracked
    // by its own query, and the physical Q does not count as code Q.
    parse_now(key(Key::A, true, Key::Q, Key::B));
    EXPECT_TRUE(input->is_key_pressed(Key::A));
    EXPECT_TRUE(input->is_physical_key_pressed(Key::Q));
    EXPECT_TRUE(input->is_key_label_pressed(Key::B));
    EXPECT_FALSE(input->is_key_pressed(Key::Q));

    // An echo release leaves key state alone, so A stays pressed. Only the plain release below
    // clears the code, physical code and label together.
    Ref<InputEventKey> echo_release = key(Key::A, false, Key::Q, Key::B);
    echo_release->set_echo(true);
    parse_now(echo_release);
    EXPECT_TRUE(input->is_key_pressed(Key::A));

    parse_now(key(Key::A, false, Key::Q, Key::B));
    EXPECT_FALSE(input->is_key_pressed(Key::A));
    EXPECT_FALSE(input->is_physical_key_pressed(Key::Q));
    EXPECT_FALSE(input->is_key_label_pressed(Key::B));
}

TEST_F(InputTest, EchoStillReachesActionsAndDispatch) {
    // The binding is built as a release, and a press of the same key still matches it.
    add_action("jump", {key(Key::SPACE, false)});
    input->set_event_dispatch_function(&input_test_record_dispatch);
    Ref<InputEventKey> echo = key(Key::SPACE, true);
    echo->set_echo(true);
    parse_now(echo);
    // The echo press is not recorded as key state, yet it still presses the action and is
    // dispatched once.
    EXPECT_FALSE(input->is_key_pressed(Key::SPACE));
    EXPECT_TRUE(input->is_action_pressed("jump"));
    EXPECT_EQ(input_test_dispatched().size(), 1u);
}

TEST_F(InputTest, MouseButtonsSetTheMaskAndThePointer) {
    // mouse_button takes the button, pressed flag, position and global position; the pointer
    // follows the global one, (10, 20).
    parse_now(mouse_button(MouseButton::RIGHT, true, Vector2(1, 2), Vector2(10, 20)));
    EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::RIGHT));
    EXPECT_EQ(int64_t(input->get_mouse_button_mask()), int64_t(MouseButtonMask::RIGHT));
    EXPECT_EQ(input->get_mouse_position(), Vector2(10, 20));
    EXPECT_TRUE(input->is_anything_pressed());

    {
        ErrorCapture errors;
        // A press with no button reports an error from the mask conversion and adds nothing to the
        // mask, but it still moves the pointer to (5, 5).
        parse_now(mouse_button(MouseButton::NONE, true, Vector2(), Vector2(5, 5)));
        EXPECT_EQ(errors.single_error(),
                  "Condition \"button == MouseButton::NONE\" is true. Returning: MouseButtonMask::NONE");
    }
    EXPECT_EQ(int64_t(input->get_mouse_button_mask()), int64_t(MouseButtonMask::RIGHT));
    EXPECT_EQ(input->get_mouse_position(), Vector2(5, 5));

    parse_now(mouse_button(MouseButton::RIGHT, false, Vector2(), Vector2()));
    EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::RIGHT));
    // Releasing the only held button leaves nothing pressed.
    EXPECT_FALSE(input->is_anything_pressed());
}

TEST_F(InputTest, GestureReachesDispatchTwice) {
    input->set_event_dispatch_function(&input_test_record_dispatch);
    Ref<InputEventPanGesture> pan;
    pan.instantiate();
    parse_now(pan);
    // The same pan object reaches the dispatch function twice.
    ASSERT_EQ(input_test_dispatched().size(), 2u);
    EXPECT_EQ(input_test_dispatched()[0], Ref<InputEvent>(pan));
    EXPECT_EQ(input_test_dispatched()[1], Ref<InputEvent>(pan));
}

TEST_F(InputTest, LeftButtonMakesATouchOnlyWithADispatchFunction) {
    input->set_emulate_touch_from_mouse(true);
    // Without a dispatch function nothing is recorded, neither the button nor any touch made from
    // it.
    parse_now(mouse_button(MouseButton::LEFT, true, Vector2(1, 2), Vector2(10, 20)));
    EXPECT_TRUE(input_test_dispatched().empty());

    input->set_event_dispatch_function(&input_test_record_dispatch);
    Ref<InputEventMouseButton> release = mouse_button(MouseButton::LEFT, false, Vector2(3, 4), Vector2(30, 40));
    // The release is given window 7 to check that the emulated touch copies the window.
    release->set_window_id(7);
    parse_now(release);
    ASSERT_EQ(input_test_dispatched().size(), 2u);
    // The touch comes first, marked with the emulation device and released. It sits at the
    // button's local position (3, 4) rather than its global (30, 40), on window 7, as finger 0,
    // and the button itself follows it.
    Ref<InputEventScreenTouch> touch_event = input_test_dispatched()[0];
    ASSERT_TRUE(touch_event.is_valid());
    EXPECT_EQ(touch_event->get_device(), InputEvent::DEVICE_ID_EMULATION);
    EXPECT_FALSE(touch_event->is_pressed());
    EXPECT_EQ(touch_event->get_position(), Vector2(3, 4));
    EXPECT_EQ(touch_event->get_window_id(), 7);
    EXPECT_EQ(touch_event->get_index(), 0);
    EXPECT_EQ(input_test_dispatched()[1], Ref<InputEvent>(release));

    // The right button makes no touch.
    input_test_dispatched().clear();
    // The right button is dispatched alone, with no touch before it.
    parse_now(mouse_button(MouseButton::RIGHT, true, Vector2(), Vector2()));
    EXPECT_EQ(input_test_dispatched().size(), 1u);
}

TEST_F(InputTest, MotionWithTheLeftButtonMakesADrag) {
    input->set_emulate_touch_from_mouse(true);
    input->set_event_dispatch_function(&input_test_record_dispatch);
    // mouse_motion takes position, relative move and button mask; with only the right button held,
    // no drag is made.
    parse_now(mouse_motion(Vector2(5, 6), Vector2(1, 1), int64_t(MouseButtonMask::RIGHT)));
    EXPECT_EQ(input_test_dispatched().size(), 1u);

    input_test_dispatched().clear();
    Ref<InputEventMouseMotion> motion = mouse_motion(Vector2(7, 8), Vector2(2, 3), int64_t(MouseButtonMask::LEFT));
    motion->set_pressure(0.5f);
    // With the left button held, a drag is dispatched before the motion, taking its position (7,
    // 8), relative move (2, 3) and pressure 0.5.
    parse_now(motion);
    ASSERT_EQ(input_test_dispatched().size(), 2u);
    Ref<InputEventScreenDrag> drag_event = input_test_dispatched()[0];
    ASSERT_TRUE(drag_event.is_valid());
    EXPECT_EQ(drag_event->get_device(), InputEvent::DEVICE_ID_EMULATION);
    EXPECT_EQ(drag_event->get_position(), Vector2(7, 8));
    EXPECT_EQ(drag_event->get_relative(), Vector2(2, 3));
    EXPECT_EQ(drag_event->get_pressure(), 0.5f);
}

TEST_F(InputTest, FirstTouchDrivesTheEmulatedMouse) {
    input->set_emulate_mouse_from_touch(true);
    input->set_event_dispatch_function(&input_test_record_dispatch);

    struct Step {
        // index and pressed describe the touch; makes_mouse_event and left_held_after are the
        // expected results.
        int index;
        bool pressed;
        bool makes_mouse_event;
        bool left_held_after;
    };
    const Step steps[] = {
        {0, true, true, true},   // the first finger takes the mouse
        {1, true, false, true},  // a second finger is ignored
        {1, false, false, true}, // and so is its release
        {0, false, true, false}, // the first finger's release gives the mouse back
        {1, true, true, true},   // then any finger may take it
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.index);
        input_test_dispatched().clear();
        parse_now(touch(step.index, step.pressed, Vector2(10, 10)));
        // The touch itself, plus the emulated button parsed before it.
        ASSERT_EQ(input_test_dispatched().size(), step.makes_mouse_event ? 2u : 1u);
        if (step.makes_mouse_event) {
            Ref<InputEventMouseButton> button = input_test_dispatched()[0];
            ASSERT_TRUE(button.is_valid());
            EXPECT_EQ(button->get_device(), InputEvent::DEVICE_ID_EMULATION);
            EXPECT_EQ(button->get_button_index(), MouseButton::LEFT);
            EXPECT_EQ(button->is_pressed(), step.pressed);
            EXPECT_EQ(button->get_global_position(), Vector2(10, 10));
            // The emulated button's mask holds the left bit only on a press.
            EXPECT_EQ(button->get_button_mask().has_flag(MouseButtonMask::LEFT), step.pressed);
        }
        // The held state of the left button shows which finger owns the mouse after each step.
        EXPECT_EQ(input->is_mouse_button_pressed(MouseButton::LEFT), step.left_held_after);
    }
}

TEST_F(InputTest, EmulatedMouseEventsNeverTurnBackIntoTouches) {
    input->set_emulate_mouse_from_touch(true);
    input->set_emulate_touch_from_mouse(true);
    input->set_event_dispatch_function(&input_test_record_dispatch);
    parse_now(touch(0, true, Vector2(1, 1)));
    parse_now(drag(0, Vector2(2, 2), Vector2(1, 1)));
    // No touch or drag in the dispatched list carries the emulation device, so no emulated mouse
    // event was turned back into a touch.
    for (const Ref<InputEvent> &event : input_test_dispatched()) {
        if (Ref<InputEventScreenTouch>(event).is_valid() || Ref<InputEventScreenDrag>(event).is_valid()) {
            EXPECT_NE(event->get_device(), InputEvent::DEVICE_ID_EMULATION);
        }
    }
    // touch, emulated press, drag, emulated motion
    EXPECT_EQ(input_test_dispatched().size(), 4u);
    // The emulated motion moved the pointer to the drag's position, (2, 2).
    EXPECT_EQ(input->get_mouse_position(), Vector2(2, 2));
}

TEST_F(InputTest, DragOfTheMouseTouchMovesTheEmulatedMouse) {
    input->set_emulate_mouse_from_touch(true);
    input->set_event_dispatch_function(&input_test_record_dispatch);
    parse_now(touch(0, true, Vector2(1, 1)));
    input_test_dispatched().clear();

    // A drag of finger 1, which does not own the mouse, is dispatched alone.
    Ref<InputEventScreenDrag> other = drag(1, Vector2(9, 9), Vector2(1, 0));
    parse_now(other);
    EXPECT_EQ(input_test_dispatched().size(), 1u);

    input_test_dispatched().clear();
    Ref<InputEventScreenDrag> own = drag(0, Vector2(4, 5), Vector2(3, 4));
    // A drag of finger 0 makes a motion first. The motion takes position (4, 5) as its global
    // position, relative (3, 4) and the drag's velocity, with the left button in its mask.
    parse_now(own);
    ASSERT_EQ(input_test_dispatched().size(), 2u);
    Ref<InputEventMouseMotion> motion = input_test_dispatched()[0];
    ASSERT_TRUE(motion.is_valid());
    EXPECT_EQ(motion->get_device(), InputEvent::DEVICE_ID_EMULATION);
    EXPECT_EQ(motion->get_global_position(), Vector2(4, 5));
    EXPECT_EQ(motion->get_relative(), Vector2(3, 4));
    EXPECT_EQ(motion->get_velocity(), own->get_velocity());
    EXPECT_TRUE(motion->get_button_mask().has_flag(MouseButtonMask::LEFT));
    EXPECT_EQ(input->get_mouse_position(), Vector2(4, 5));
}

TEST_F(InputTest, EnsureTouchMouseRaisedReleasesOnlyAnEmulatedPress) {
    input->set_emulate_mouse_from_touch(true);
    input->set_event_dispatch_function(&input_test_record_dispatch);
    // With no emulated press held, nothing is sent.
    input->ensure_touch_mouse_raised();
    EXPECT_TRUE(input_test_dispatched().empty());

    parse_now(touch(0, true, Vector2(6, 7)));
    input_test_dispatched().clear();
    // After finger 0's touch, the call sends one emulated release at the touch position (6, 7) and
    // frees the left button.
    input->ensure_touch_mouse_raised();
    ASSERT_EQ(input_test_dispatched().size(), 1u);
    Ref<InputEventMouseButton> release = input_test_dispatched()[0];
    ASSERT_TRUE(release.is_valid());
    EXPECT_FALSE(release->is_pressed());
    EXPECT_EQ(release->get_device(), InputEvent::DEVICE_ID_EMULATION);
    EXPECT_EQ(release->get_global_position(), Vector2(6, 7));
    EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::LEFT));

    // The finger's later release no longer owns the mouse.
    input_test_dispatched().clear();
    parse_now(touch(0, false, Vector2(6, 7)));
    // Only the touch is dispatched; the mouse was already released, so no second release follows.
    EXPECT_EQ(input_test_dispatched().size(), 1u);
}

TEST_F(InputTest, AMatchBeyondTheKeptEventsStopsIntake) {
    std::vector<Ref<InputEvent>> bindings;
    // The action gets MAX_EVENT + 1 bindings, F1 up to F1 + MAX_EVENT, one more than Input keeps
    // per action.
    for (int i = 0; i < Input::MAX_EVENT + 1; i++) {
        bindings.push_back(key(Key(int(Key::F1) + i), false));
    }
    add_action("many", bindings);
    // A second action is bound to the last key, to see whether intake goes on to other actions.
    add_action("zz_later", {key(Key(int(Key::F1) + Input::MAX_EVENT), false)});
    input->set_event_dispatch_function(&input_test_record_dispatch);

    // F1 + MAX_EVENT - 1 is the last binding inside the limit, so it presses the action and the
    // event is dispatched.
    parse_now(key(Key(int(Key::F1) + Input::MAX_EVENT - 1), true));
    EXPECT_TRUE(input->is_action_pressed("many"));
    EXPECT_EQ(input_test_dispatched().size(), 1u);

    input_test_dispatched().clear();
    ErrorCapture errors;
    // The last key matches at index MAX_EVENT, which fails the guard. Intake stops there, so the
    // event is never dispatched.
    parse_now(key(Key(int(Key::F1) + Input::MAX_EVENT), true));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].error, "Condition \"event_index >= (int)MAX_EVENT\" is true. Returning: false");
    EXPECT_EQ(errors.reports[0].message, "Input singleton does not support more than 32 events assigned to an action.");
    EXPECT_TRUE(input_test_dispatched().empty());
    // The key step ran before the actions; the later action was never reached.
    EXPECT_TRUE(input->is_key_pressed(Key(int(Key::F1) + Input::MAX_EVENT)));
    EXPECT_FALSE(input->is_action_pressed("zz_later"));
}

TEST_F(InputTest, ReleasePressedEventsLetsGoOfEverythingButTheMouse) {
    add_action("jump", {key(Key::SPACE, false)});
    // fire is bound on the emulation device, while the press below comes from device 0; the test
    // expects fire to be just released afterwards, so that binding matched the press.
    add_action("fire", {joy_button_event(InputEvent::DEVICE_ID_EMULATION, JoyButton::A, false)});
    parse_now(key(Key::SPACE, true));
    parse_now(joy_button_event(0, JoyButton::A, true));
    parse_now(joy_motion_event(0, JoyAxis::LEFT_X, 0.7f));
    parse_now(mouse_button(MouseButton::MIDDLE, true, Vector2(), Vector2(3, 3)));
    set_frames(4, 9, false);
    input->set_use_accumulated_input(true);
    // With accumulation on, this Z press is still buffered when the release runs.
    input->parse_input_event(key(Key::Z, true));

    // Keys, the buffered Z, joypad buttons and axes, and both actions are let go; the middle mouse
    // button and the pointer stay as they were.
    input->release_pressed_events();
    EXPECT_FALSE(input->is_key_pressed(Key::Z));
    EXPECT_FALSE(input->is_key_pressed(Key::SPACE));
    EXPECT_FALSE(input->is_joy_button_pressed(0, JoyButton::A));
    EXPECT_EQ(input->get_joy_axis(0, JoyAxis::LEFT_X), 0.0f);
    EXPECT_FALSE(input->is_action_pressed("jump"));
    // Actions let go this way report just released, not merely unpressed.
    EXPECT_TRUE(input->is_action_just_released("jump"));
    EXPECT_TRUE(input->is_action_just_released("fire"));
    EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::MIDDLE));
    // The held mouse button alone keeps is_anything_pressed true.
    EXPECT_TRUE(input->is_anything_pressed());
    EXPECT_EQ(input->get_mouse_position(), Vector2(3, 3));
}

TEST_F(InputTest, DefaultCursorShapeChangeSendsOneMotionAtThePointer) {
    input->set_event_dispatch_function(&input_test_record_dispatch);
    // With accumulation off, the motion from the shape change is dispatched without a flush.
    input->set_use_accumulated_input(false);
    input->set_mouse_position(Vector2(12, 13));
    // Setting the shape that is already in use sends nothing.
    input->set_default_cursor_shape(Input::CURSOR_ARROW);
    EXPECT_TRUE(input_test_dispatched().empty());

    input->set_default_cursor_shape(Input::CURSOR_IBEAM);
    EXPECT_EQ(input->get_default_cursor_shape(), Input::CURSOR_IBEAM);
    ASSERT_EQ(input_test_dispatched().size(), 1u);
    Ref<InputEventMouseMotion> motion = input_test_dispatched()[0];
    ASSERT_TRUE(motion.is_valid());
    // The motion carries the cursor-shape device and places the pointer, (12, 13), in both
    // position and global position.
    EXPECT_EQ(motion->get_device(), InputEvent::DEVICE_ID_CURSOR_SHAPE);
    EXPECT_EQ(motion->get_global_position(), Vector2(12, 13));
    EXPECT_EQ(motion->get_position(), Vector2(12, 13));
}
