// Joypad records: connections, raw reports turned into joypad events,
// vibration, lights and sensors.
#include "input_fixture.h"

namespace {

// A dispatched joypad event as (button or axis, index, value).
struct JoyReport {
    // Button reports store 1 for pressed and 0 for released, so buttons and axes share one value
    // field.
    bool is_button;
    int index;
    float value;

    // Compares the value exactly; the expected values in these tests are ones the code yields
    // without rounding, such as 0, 1, -1 and -0.5.
    bool operator==(const JoyReport &p_other) const {
        return is_button == p_other.is_button && index == p_other.index && value == p_other.value;
    }
};

// Lets gtest print readable reports when an EXPECT_EQ on report vectors fails.
std::ostream &operator<<(std::ostream &p_stream, const JoyReport &p_report) {
    return p_stream << (p_report.is_button ? "button " : "axis ") << p_report.index << " = " << p_report.value;
}

// Drains the dispatch log into reports, keeping only joypad button and motion events in dispatch
// order; clearing the log means each call sees only the events dispatched since the previous call.
std::vector<JoyReport> take_joy_reports() {
    std::vector<JoyReport> reports;
    for (const Ref<InputEvent> &event : input_test_dispatched()) {
        if (Ref<InputEventJoypadButton> button = event; button.is_valid()) {
            reports.push_back({true, int(button->get_button_index()), button->is_pressed() ? 1.0f : 0.0f});
        } else if (Ref<InputEventJoypadMotion> motion = event; motion.is_valid()) {
            reports.push_back({false, int(motion->get_axis()), motion->get_axis_value()});
        }
    }
    input_test_dispatched().clear();
    return reports;
}

// Stands in for a driver's feature object: it reports a light only when light is set, and records
// every color it is asked to show, so tests can see whether Input forwarded the call.
class FakeJoypadFeatures : public Input::JoypadFeatures {
public:
    bool light = false;
    std::vector<Color> colors;

    bool has_joy_light() const override { return light; }
    bool set_joy_light(const Color &p_color) override {
        colors.push_back(p_color);
        return true;
    }
};

class InputJoypadTest : public InputTest {
protected:
    // Turning accumulation off keeps events from being merged before dispatch, and the recording
    // dispatch function fills the log that take_joy_reports reads.
    void SetUp() override {
        InputTest::SetUp();
        input->set_use_accumulated_input(false);
        input->set_event_dispatch_function(&input_test_record_dispatch);
    }
};

} // namespace

TEST_F(InputJoypadTest, UnmappedDeviceReportsPassThrough) {
    // No mapping is parsed in this test, so the device is not known and its raw indices reach the
    // dispatch unchanged.
    input->joy_connection_changed(0, true, "Plain", "00000000000000000000000000000000");
    EXPECT_FALSE(input->is_joy_known(0));
    input->joy_button(0, JoyButton(40), true);
    // Repeating the same button state and the same axis value adds no event, which is why four
    // calls yield only two reports.
    input->joy_button(0, JoyButton(40), true);
    input->joy_axis(0, JoyAxis(7), -0.5f);
    input->joy_axis(0, JoyAxis(7), -0.5f);
    EXPECT_EQ(take_joy_reports(), (std::vector<JoyReport>{{true, 40, 1.0f}, {false, 7, -0.5f}}));
    EXPECT_TRUE(input->is_joy_button_pressed(0, JoyButton(40)));
    EXPECT_FLOAT_EQ(input->get_joy_axis(0, JoyAxis(7)), -0.5f);

    // Up, then up-right: only the new direction changes.
    input->joy_hat(0, BitField<HatMask>(HatMask::UP));
    input->joy_hat(0, BitField<HatMask>(int64_t(HatMask::UP) | int64_t(HatMask::RIGHT)));
    // Centering releases both held directions, up before right.
    input->joy_hat(0, BitField<HatMask>(HatMask::CENTER));
    EXPECT_EQ(take_joy_reports(), (std::vector<JoyReport>{{true, int(JoyButton::DPAD_UP), 1.0f},
                                                          {true, int(JoyButton::DPAD_RIGHT), 1.0f},
                                                          {true, int(JoyButton::DPAD_UP), 0.0f},
                                                          {true, int(JoyButton::DPAD_RIGHT), 0.0f}}));
}

TEST_F(InputJoypadTest, RawIndicesOutOfRangeAreRefused) {
    ErrorCapture errors;
    // Button 128 and axis 10 are past the raw ranges, so each call logs one error and dispatches
    // nothing.
    input->joy_button(3, JoyButton(128), true);
    input->joy_axis(4, JoyAxis(10), 1.0f);
    ASSERT_EQ(errors.reports.size(), 2u);
    EXPECT_NE(errors.reports[0].error.find("(int)p_button"), std::string::npos);
    EXPECT_NE(errors.reports[0].error.find("(int)JoyButton::MAX"), std::string::npos);
    EXPECT_NE(errors.reports[1].error.find("(int)p_axis"), std::string::npos);
    EXPECT_TRUE(take_joy_reports().empty());
    // The button report made a record; the axis report did not.
    EXPECT_TRUE(input->get_joy_guid(3).is_empty());
    // Device 3 already has a record from the refused button report, so its GUID query adds no
    // error; device 4 has none, so the info query logs the third error.
    EXPECT_EQ(errors.reports.size(), 2u);
    EXPECT_TRUE(input->get_joy_info(4).is_empty());
    ASSERT_EQ(errors.reports.size(), 3u);
    EXPECT_EQ(errors.reports[2].error, "Condition \"!joy_names.has(p_device)\" is true. Returning: Dictionary()");
}

TEST_F(InputJoypadTest, MappedDeviceTranslatesButtonsAxesAndHat) {
    // In this mapping a:b2 binds raw button 2 to A, -a1 and +a1 bind the halves of raw axis 1 to
    // D-pad up and down, h0.2 and h0.8 pair with the hat's right and left bits, and b5 and b6
    // drive axes from buttons.
    input->parse_mapping("feed,Mapped Pad,a:b2,lefttrigger:a2,dpup:-a1,dpdown:+a1,+leftx:h0.2,-leftx:h0.8,"
                         "righttrigger:b5,-rightx:b6");
    input->joy_connection_changed(1, true, "raw", "feed");
    EXPECT_TRUE(input->is_joy_known(1));
    EXPECT_EQ(input->get_joy_name(1), "Mapped Pad");

    // Each step runs one raw report and lists the exact translated events it must dispatch;
    // SCOPED_TRACE names the failing step.
    struct Step {
        const char *name;
        std::function<void()> report;
        std::vector<JoyReport> events;
    };
    // The trigger steps show rescaling from -1..1 to 0..1, so -1 becomes 0 and 1 stays 1. An axis
    // bound to D-pad halves presses only past half travel: -0.5 does nothing, -0.9 presses up, and
    // jumping to 0.9 presses down before releasing up.
    const Step steps[] = {
        {"button to button", [&]() { input->joy_button(1, JoyButton(2), true); }, {{true, int(JoyButton::A), 1}}},
        {"unbound button", [&]() { input->joy_button(1, JoyButton(3), true); }, {}},
        {"button to axis",
         [&]() { input->joy_button(1, JoyButton(5), true); },
         {{false, int(JoyAxis::TRIGGER_RIGHT), 1.0f}}},
        {"button to axis released",
         [&]() { input->joy_button(1, JoyButton(5), false); },
         {{false, int(JoyAxis::TRIGGER_RIGHT), 0.0f}}},
        {"button to negative half",
         [&]() { input->joy_button(1, JoyButton(6), true); },
         {{false, int(JoyAxis::RIGHT_X), -1.0f}}},
        {"full trigger axis rescaled",
         [&]() { input->joy_axis(1, JoyAxis(2), -1.0f); },
         {{false, int(JoyAxis::TRIGGER_LEFT), 0.0f}}},
        {"full trigger top",
         [&]() { input->joy_axis(1, JoyAxis(2), 1.0f); },
         {{false, int(JoyAxis::TRIGGER_LEFT), 1.0f}}},
        {"axis to D-pad, not past half", [&]() { input->joy_axis(1, JoyAxis(1), -0.5f); }, {}},
        {"axis to D-pad up", [&]() { input->joy_axis(1, JoyAxis(1), -0.9f); }, {{true, int(JoyButton::DPAD_UP), 1.0f}}},
        {"straight to down releases up",
         [&]() { input->joy_axis(1, JoyAxis(1), 0.9f); },
         {{true, int(JoyButton::DPAD_DOWN), 1.0f}, {true, int(JoyButton::DPAD_UP), 0.0f}}},
        {"back to the middle",
         [&]() { input->joy_axis(1, JoyAxis(1), 0.0f); },
         {{true, int(JoyButton::DPAD_DOWN), 0.0f}}},
        {"hat right drives the stick",
         [&]() { input->joy_hat(1, BitField<HatMask>(HatMask::RIGHT)); },
         {{false, int(JoyAxis::LEFT_X), 1.0f}}},
        {"hat left",
         [&]() { input->joy_hat(1, BitField<HatMask>(HatMask::LEFT)); },
         {{false, int(JoyAxis::LEFT_X), 0.0f}, {false, int(JoyAxis::LEFT_X), -1.0f}}},
        {"hat up keeps the D-pad default",
         [&]() { input->joy_hat(1, BitField<HatMask>(HatMask::UP)); },
         {{true, int(JoyButton::DPAD_UP), 1.0f}, {false, int(JoyAxis::LEFT_X), 0.0f}}},
    };
    // Steps share device state, so their order matters. Moving the hat from right to left first
    // returns LEFT_X to 0 and then drives it to -1, and hat up, which has no binding, presses the
    // D-pad while releasing the stick.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.report();
        EXPECT_EQ(take_joy_reports(), step.events);
    }
}

TEST_F(InputJoypadTest, BadHatMaskIsReportedOnceAndIgnored) {
    // The mapping binds A to a hat mask the translator rejects. Across both hat reports the error
    // is logged at most once, and the hat still gives its D-pad up press and release.
    input->parse_mapping("beef,Odd Hat,a:h0.3");
    input->joy_connection_changed(0, true, "raw", "beef");
    ErrorCapture errors;
    input->joy_hat(0, BitField<HatMask>(HatMask::UP));
    input->joy_hat(0, BitField<HatMask>(HatMask::CENTER));
    EXPECT_LE(errors.reports.size(), 1u);
    for (const ErrorCapture::Report &report : errors.reports) {
        EXPECT_EQ(report.function, "_get_mapped_hat_events");
        EXPECT_EQ(report.error, "Joypad button mapping error.");
    }
    EXPECT_EQ(take_joy_reports(),
              (std::vector<JoyReport>{{true, int(JoyButton::DPAD_UP), 1.0f}, {true, int(JoyButton::DPAD_UP), 0.0f}}));
}

TEST_F(InputJoypadTest, ConnectionRecordsGuidNameAndInfo) {
    Dictionary info;
    // mapping_handled makes the device known without a mapping entry, index -1, and raw button 2
    // passes through as 2.
    info["mapping_handled"] = true;
    info["vendor_id"] = 0x045e;
    input->joy_connection_changed(0, true, "Handled", "030000008f0e00000300000009010000", info);
    EXPECT_TRUE(input->is_joy_known(0));
    EXPECT_EQ(input->get_joy_mapping_index(0), -1);
    EXPECT_EQ(input->get_joy_name(0), "Handled");
    EXPECT_FALSE(input->get_joy_info(0).has("mapping_handled"));
    // The flag is erased from the caller's own dictionary as well as left out of the stored info,
    // while other keys such as vendor_id are kept.
    EXPECT_FALSE(info.has("mapping_handled"));
    EXPECT_EQ(int(input->get_joy_info(0)["vendor_id"]), 0x045e);
    input->joy_button(0, JoyButton(2), true);
    EXPECT_EQ(take_joy_reports(), (std::vector<JoyReport>{{true, 2, 1.0f}}));

    // With an empty GUID, one is built from the name's characters in hex. The 3-character name
    // gives 6 digits, and the 20-character name is cut to its first 16 characters, 32 digits; such
    // a device has no mapping, so it is not known.
    input->joy_connection_changed(1, true, "Pad", "");
    EXPECT_EQ(input->get_joy_guid(1), "506164");
    input->joy_connection_changed(2, true, "ABCDEFGHIJKLMNOPQRST", "");
    EXPECT_EQ(input->get_joy_guid(2), "4142434445464748494a4b4c4d4e4f50");
    EXPECT_FALSE(input->is_joy_known(2));

    // A name query makes an empty record, after which the GUID query is quiet.
    ErrorCapture errors;
    EXPECT_TRUE(input->get_joy_name(7).is_empty());
    EXPECT_TRUE(input->get_joy_guid(7).is_empty());
    EXPECT_TRUE(errors.reports.empty());
    // Device 8 was never touched, so its GUID query logs the missing-record error.
    EXPECT_TRUE(input->get_joy_guid(8).is_empty());
    EXPECT_EQ(errors.single_error(), "Condition \"!joy_names.has(p_device)\" is true. Returning: \"\"");
}

TEST_F(InputJoypadTest, DisconnectingDropsHeldStateWithoutReleaseEvents) {
    add_action("fire", {joy_button_event(InputEvent::DEVICE_ID_EMULATION, JoyButton::A, false)});
    input->parse_mapping("feed,Mapped Pad,a:b2,leftx:a0");
    input->joy_connection_changed(0, true, "raw", "feed");
    InputTestRecordingCallable *recorder = memnew(InputTestRecordingCallable);
    input->connect("joy_connection_changed", Callable(recorder));
    queue->flush();
    recorder->calls.clear();

    set_frames(1, 1, false);
    input->joy_button(0, JoyButton(2), true);
    input->joy_axis(0, JoyAxis(0), 0.8f);
    ASSERT_TRUE(input->is_action_pressed("fire"));
    take_joy_reports();

    set_frames(2, 2, false);
    // Disconnecting clears held buttons, axes and the action without dispatching release events,
    // so fire never reports just released and the device leaves the connected list.
    input->joy_connection_changed(0, false, "", "");
    EXPECT_TRUE(take_joy_reports().empty());
    EXPECT_FALSE(input->is_joy_button_pressed(0, JoyButton::A));
    EXPECT_FLOAT_EQ(input->get_joy_axis(0, JoyAxis::LEFT_X), 0.0f);
    EXPECT_FALSE(input->is_action_pressed("fire"));
    EXPECT_FALSE(input->is_action_just_released("fire"));
    EXPECT_TRUE(input->get_joy_name(0).is_empty());
    EXPECT_TRUE(input->get_connected_joypads().is_empty());

    // The signal waits for the queue.
    EXPECT_TRUE(recorder->calls.is_empty());
    // Only the flush delivers the deferred signal, carrying device 0 and connected false.
    queue->flush();
    ASSERT_EQ(recorder->calls.size(), 1);
    EXPECT_EQ(Array(recorder->calls[0]), Array({0, false}));
}

TEST_F(InputJoypadTest, JoypadIdsAreReused) {
    // Ids are handed out lowest free first, so each pass must get i before connecting it.
    for (int i = 0; i < Input::JOYPADS_MAX; i++) {
        ASSERT_EQ(input->get_unused_joy_id(), i);
        input->joy_connection_changed(i, true, "pad", "guid");
    }
    EXPECT_EQ(input->get_unused_joy_id(), -1);
    EXPECT_EQ(input->get_connected_joypads().size(), Input::JOYPADS_MAX);
    // Freeing id 3 makes it the next unused id; the connected list stays ascending, so index 3 now
    // holds device 4.
    input->joy_connection_changed(3, false, "", "");
    EXPECT_EQ(input->get_unused_joy_id(), 3);
    const Array connected = input->get_connected_joypads();
    EXPECT_EQ(connected.size(), Input::JOYPADS_MAX - 1);
    EXPECT_EQ(int(connected[3]), 4);
}

TEST_F(InputJoypadTest, VibrationRequestsAreStoredForTheDriver) {
    EXPECT_EQ(input->get_joy_vibration_timestamp(0), 0u);
    // A first magnitude of 1.2 is out of range, so the request is dropped: the timestamp stays 0
    // and the strength stays zero.
    input->start_joy_vibration(0, 1.2f, 0.5f, 1.0f);
    EXPECT_EQ(input->get_joy_vibration_timestamp(0), 0u);
    EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2());

    input->start_joy_vibration(0, 1.0f, 0.0f, 0.25f);
    EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(input->get_joy_vibration_duration(0), 0.25f);
    // Accepted requests are stamped with a nonzero time.
    const uint64_t started = input->get_joy_vibration_timestamp(0);
    EXPECT_GT(started, 0u);

    // Stopping zeros strength and duration and restamps, so the timestamp is not earlier than the
    // start.
    input->stop_joy_vibration(0);
    EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2());
    EXPECT_EQ(input->get_joy_vibration_duration(0), 0.0f);
    EXPECT_GE(input->get_joy_vibration_timestamp(0), started);
}

TEST_F(InputJoypadTest, LightNeedsARecordAFeaturesObjectAndALight) {
    FakeJoypadFeatures dark;
    FakeJoypadFeatures lit;
    lit.light = true;

    // Device 0 has no record yet, so both the light and the features object are ignored.
    input->set_joy_light(0, Color(1, 0, 0));
    input->set_joy_features(0, &lit);
    EXPECT_FALSE(input->has_joy_light(0));

    input->joy_connection_changed(0, true, "pad", "guid");
    // With a features object that has no light, set_joy_light does nothing: no color reaches it.
    input->set_joy_features(0, &dark);
    input->set_joy_light(0, Color(1, 0, 0));
    EXPECT_FALSE(input->has_joy_light(0));
    EXPECT_TRUE(dark.colors.empty());

    input->joy_connection_changed(1, true, "pad", "guid");
    input->set_joy_features(1, &lit);
    EXPECT_TRUE(input->has_joy_light(1));
    // Green reaches the features object converted by the sRGB-to-linear curve, 0.5 becoming about
    // 0.214; red 1, blue 0 and alpha 0.25 come through unchanged.
    input->set_joy_light(1, Color(1.0f, 0.5f, 0.0f, 0.25f));
    ASSERT_EQ(lit.colors.size(), 1u);
    EXPECT_FLOAT_EQ(lit.colors[0].r, 1.0f);
    EXPECT_NEAR(lit.colors[0].g, 0.214041f, 1e-5);
    EXPECT_FLOAT_EQ(lit.colors[0].b, 0.0f);
    EXPECT_FLOAT_EQ(lit.colors[0].a, 0.25f);

    // Reconnecting drops the light until the driver registers features again.
    input->joy_connection_changed(1, true, "pad", "guid");
    EXPECT_FALSE(input->has_joy_light(1));
}

TEST_F(InputJoypadTest, SensorsStoreTheirVectors) {
    // Each sensor setter stores its vector as given, and the matching getter returns it unchanged.
    input->set_gravity(Vector3(0, -9.8f, 0));
    input->set_accelerometer(Vector3(1, 2, 3));
    input->set_magnetometer(Vector3(4, 5, 6));
    input->set_gyroscope(Vector3(7, 8, 9));
    EXPECT_EQ(input->get_gravity(), Vector3(0, -9.8f, 0));
    EXPECT_EQ(input->get_accelerometer(), Vector3(1, 2, 3));
    EXPECT_EQ(input->get_magnetometer(), Vector3(4, 5, 6));
    EXPECT_EQ(input->get_gyroscope(), Vector3(7, 8, 9));
}
