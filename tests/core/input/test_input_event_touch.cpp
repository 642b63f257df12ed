/*
 * Tests for touch, gesture and MIDI events. They cover how a screen drag absorbs a later drag of
 * the same finger, how xformed_by builds transformed copies of drags, touches and gestures, and
 * the display and debug texts of each kind. The drag helper sets the finger index and both
 * relative moves, leaving position, velocity and pressure at their defaults. The MIDI test reuses
 * one event and changes only its message type per row, so every row's text reads the same field
 * values.
 */
#include "input_test_utils.h"

namespace {

Ref<InputEventScreenDrag> drag(int p_index, const Vector2 &p_relative, const Vector2 &p_screen_relative) {
    Ref<InputEventScreenDrag> sd;
    sd.instantiate();
    sd->set_index(p_index);
    sd->set_relative(p_relative);
    sd->set_relative_screen_position(p_screen_relative);
    return sd;
}

TEST(InputEventScreenDrag, AccumulateSumsMovementOfOneFinger) {
    // Both drags use finger 0, the case in which merging is allowed.
    Ref<InputEventScreenDrag> older = drag(0, Vector2(1, 2), Vector2(3, 4));
    older->set_pressure(0.5f);
    older->set_tilt(Vector2(0.1f, 0.2f));
    Ref<InputEventScreenDrag> newer = drag(0, Vector2(10, 20), Vector2(30, 40));
    newer->set_pressure(0.9f);
    newer->set_position(Vector2(5, 6));
    newer->set_velocity(Vector2(7, 8));
    newer->set_screen_velocity(Vector2(9, 10));
    // Merging adds the moves: (1, 2) plus (10, 20) gives (11, 22), and (3, 4) plus (30, 40) gives
    // (33, 44). Position and both velocities come from newer, while pressure and tilt keep older's
    // values.
    ASSERT_TRUE(older->accumulate(newer));
    EXPECT_EQ(older->get_relative(), Vector2(11, 22));
    EXPECT_EQ(older->get_relative_screen_position(), Vector2(33, 44));
    EXPECT_EQ(older->get_position(), Vector2(5, 6));
    EXPECT_EQ(older->get_velocity(), Vector2(7, 8));
    EXPECT_EQ(older->get_screen_velocity(), Vector2(9, 10));
    EXPECT_EQ(older->get_pressure(), 0.5f);
    EXPECT_EQ(older->get_tilt(), Vector2(0.1f, 0.2f));

    Ref<InputEventScreenTouch> touch;
    touch.instantiate();
    // A drag of finger 1, a touch and a null Ref are each refused, and older keeps the merged (11,
    // 22) after every attempt.
    const Ref<InputEvent> refused[] = {drag(1, Vector2(1, 1), Vector2()), touch, Ref<InputEvent>()};
    for (const Ref<InputEvent> &event : refused) {
        EXPECT_FALSE(older->accumulate(event));
        EXPECT_EQ(older->get_relative(), Vector2(11, 22));
    }
}

TEST(InputEventScreen, TransformedCopies) {
    const Transform2D scale_and_move(Vector2(2, 0), Vector2(0, 2), Vector2(100, 0));
    Ref<InputEventScreenDrag> sd = drag(2, Vector2(1, 2), Vector2(3, 4));
    sd->set_position(Vector2(10, 20));
    sd->set_velocity(Vector2(5, 6));
    sd->set_screen_velocity(Vector2(7, 8));
    sd->set_pen_inverted(true);
    sd->set_window_id(4);
    sd->set_meta("tag", "drag");
    // The offset is added before the transform: (10, 20) plus (1, 0) is (11, 20), doubled to (22,
    // 40), then moved to (122, 40). Relative (1, 2) and velocity (5, 6) use only the axes, while
    // the screen move and screen velocity are copied unchanged.
    const Ref<InputEventScreenDrag> local = sd->xformed_by(scale_and_move, Vector2(1, 0));
    ASSERT_NE(local.ptr(), sd.ptr());
    EXPECT_EQ(local->get_position(), Vector2(122, 40));
    EXPECT_EQ(local->get_relative(), Vector2(2, 4));
    EXPECT_EQ(local->get_velocity(), Vector2(10, 12));
    EXPECT_EQ(local->get_relative_screen_position(), Vector2(3, 4));
    EXPECT_EQ(local->get_screen_velocity(), Vector2(7, 8));
    EXPECT_EQ(local->get_index(), 2);
    EXPECT_TRUE(local->get_pen_inverted());
    EXPECT_EQ(local->get_window_id(), 4);
    EXPECT_EQ(String(local->get_meta("tag")), String("drag"));
    // Changing the copy's index leaves sd at 2, so the copy is a separate object.
    local->set_index(9);
    EXPECT_EQ(sd->get_index(), 2);

    // A transform with no rotation and origin (50, 50) only moves the position, taking (10, 20) to
    // (60, 70); relative has no origin part and stays (1, 2).
    const Ref<InputEventScreenDrag> moved = sd->xformed_by(Transform2D(0, Vector2(50, 50)));
    EXPECT_EQ(moved->get_position(), Vector2(60, 70));
    EXPECT_EQ(moved->get_relative(), Vector2(1, 2));

    Ref<InputEventScreenTouch> st;
    st.instantiate();
    st->set_position(Vector2(1, 1));
    st->set_pressed(true);
    st->set_double_tap(true);
    const Ref<InputEventScreenTouch> touched = st->xformed_by(scale_and_move);
    // (1, 1) doubled is (2, 2), then moved to (102, 2); the pressed and double-tap states are
    // copied.
    EXPECT_EQ(touched->get_position(), Vector2(102, 2));
    EXPECT_TRUE(touched->is_pressed());
    EXPECT_TRUE(touched->is_double_tap());

    Ref<InputEventPanGesture> pan;
    pan.instantiate();
    pan->set_delta(Vector2(3, 3));
    pan->set_command_or_control_autoremap(true);
    // The pan delta is copied unscaled, and the position (0, 0) goes to the origin (100, 0). As
    // with mouse buttons, the autoremap flag becomes plain meta in the copy.
    const Ref<InputEventPanGesture> panned = pan->xformed_by(scale_and_move);
    EXPECT_EQ(panned->get_delta(), Vector2(3, 3));
    EXPECT_EQ(panned->get_position(), Vector2(100, 0));
    EXPECT_TRUE(panned->is_meta_pressed());
    EXPECT_FALSE(panned->is_command_or_control_autoremap());

    Ref<InputEventMagnifyGesture> magnify;
    magnify.instantiate();
    // A new magnify gesture starts at factor 1.0, and the copy keeps the 1.5 set on the source.
    EXPECT_EQ(magnify->get_factor(), 1.0f);
    magnify->set_factor(1.5f);
    EXPECT_EQ(Ref<InputEventMagnifyGesture>(magnify->xformed_by(scale_and_move))->get_factor(), 1.5f);
}

TEST(InputEventScreen, Texts) {
    MarkedTranslation marked;
    Ref<InputEventScreenTouch> touch;
    touch.instantiate();
    touch->set_index(3);
    touch->set_position(Vector2(10, 20));
    touch->set_pressed(true);
    // The number of touch points printed is the event's index, 3 here.
    EXPECT_EQ(input_text(touch->as_text()), "<Screen <touched> at ((10.0, 20.0)) with 3 touch points>");
    touch->set_canceled(true);
    // Once canceled, the pressed property reads false, yet to_string below still prints the stored
    // pressed=true beside canceled=true.
    EXPECT_FALSE(bool(touch->get("pressed")));
    // as_text picks one word for the state: canceled wins over pressed, and released is shown when
    // neither is set.
    EXPECT_EQ(input_text(touch->as_text()), "<Screen <canceled> at ((10.0, 20.0)) with 3 touch points>");
    EXPECT_EQ(input_text(touch->to_string()),
              "InputEventScreenTouch: index=3, pressed=true, canceled=true, position=((10.0, 20.0)), "
              "double_tap=false");
    touch->set_pressed(false);
    touch->set_canceled(false);
    EXPECT_EQ(input_text(touch->as_text()), "<Screen <released> at ((10.0, 20.0)) with 3 touch points>");

    Ref<InputEventScreenDrag> sd = drag(1, Vector2(1, 2), Vector2());
    sd->set_pressure(0.5f);
    // For a drag the index, 1, is likewise printed as the count of touch points; pressure appears
    // only in to_string, with two decimals.
    EXPECT_EQ(input_text(sd->as_text()),
              "<Screen dragged with 1 touch points at position ((0.0, 0.0)) with velocity of ((0.0, 0.0))>");
    EXPECT_EQ(input_text(sd->to_string()),
              "InputEventScreenDrag: index=1, position=((0.0, 0.0)), relative=((1.0, 2.0)), velocity=((0.0, 0.0)), "
              "pressure=0.50, tilt=((0.0, 0.0)), pen_inverted=(false)");

    Ref<InputEventMagnifyGesture> magnify;
    magnify.instantiate();
    // Factor and pressure print with two decimals, so the default factor 1.0 shows as 1.00.
    EXPECT_EQ(input_text(magnify->to_string()), "InputEventMagnifyGesture: factor=1.00, position=((0.0, 0.0))");
    magnify->set_factor(1.25f);
    EXPECT_EQ(input_text(magnify->as_text()), "<Magnify Gesture at ((0.0, 0.0)) with factor 1.25>");
    Ref<InputEventPanGesture> pan;
    pan.instantiate();
    pan->set_delta(Vector2(0.5f, -1));
    EXPECT_EQ(input_text(pan->as_text()), "<Pan Gesture at ((0.0, 0.0)) with delta ((0.5, -1.0))>");
    EXPECT_EQ(input_text(pan->to_string()), "InputEventPanGesture: delta=((0.5, -1.0)), position=((0.0, 0.0))");
}

TEST(InputEventMIDI, Texts) {
    MarkedTranslation marked;
    Ref<InputEventMIDI> midi;
    midi.instantiate();
    midi->set_channel(2);
    midi->set_pitch(60);
    midi->set_velocity(100);
    midi->set_instrument(5);
    midi->set_pressure(7);
    midi->set_controller_number(1);
    midi->set_controller_value(64);
    struct Row {
        // Each row pairs a message type with the to_string text expected for it.
        MIDIMessage message;
        const char *debug;
    } rows[] = {
        {MIDIMessage::NOTE_ON, "InputEventMIDI: Note On: channel=2, pitch=60, velocity=100"},
        {MIDIMessage::NOTE_OFF, "InputEventMIDI: Note Off: channel=2, pitch=60, velocity=100"},
        {MIDIMessage::CONTROL_CHANGE,
         "InputEventMIDI: Control Change: channel=2, controller_number=1, controller_value=64"},
        {MIDIMessage::CHANNEL_PRESSURE, "InputEventMIDI: Channel Pressure: channel=2, pressure=7"},
        {MIDIMessage::PITCH_BEND, "InputEventMIDI: Pitch Bend: channel=2, pitch=60"},
        {MIDIMessage::PROGRAM_CHANGE,
         "InputEventMIDI: channel=2, message=12, pitch=60, velocity=100, pressure=7, controller_number=1, "
         "controller_value=64, instrument=5"},
        {MIDIMessage::AFTERTOUCH,
         "InputEventMIDI: channel=2, message=10, pitch=60, velocity=100, pressure=7, controller_number=1, "
         "controller_value=64, instrument=5"},
    };
    // Note on, note off, control change, channel pressure and pitch bend print only the fields
    // their message uses. Program change and aftertouch fall back to listing every field together
    // with the numeric message code.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.debug);
        midi->set_message(row.message);
        EXPECT_EQ(input_text(midi->to_string()), row.debug);
    }
    midi->set_message(MIDIMessage::NOTE_ON);
    // as_text shows only the channel and the numeric message code.
    EXPECT_EQ(input_text(midi->as_text()), "<MIDI Input on Channel=2 Message=9>");
    // A MIDI event is not an action type, unlike the key in the script call test.
    EXPECT_FALSE(midi->is_action_type());
}

} // namespace
