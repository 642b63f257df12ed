// The controller mapping database: reading mapping texts, translating raw
// reports through a mapping, the built-in table and the environment.
#include "core/input/default_controller_mappings.h"
#include "input_fixture.h"

#include <cstdlib>

namespace {

using JB = Input::JoyBinding;

// Expected result of parsing one mapping field. The raw side gives button, axis or hat, its index,
// the half or hat mask it reads and, for axes, the ~ inversion. The engine side gives the button
// or axis index and, for axes, the half it drives.
struct BindingCase {
    const char *text;
    Input::JoyType input_type;
    int input_index;
    int input_range;
    bool input_invert;
    Input::JoyType output_type;
    int output_index;
    Input::JoyAxisRange output_range;
};

// One field each, after a GUID and a name.
const BindingCase binding_cases[] = {
    {"a:b2", Input::TYPE_BUTTON, 2, Input::FULL_AXIS, false, Input::TYPE_BUTTON, int(JoyButton::A), Input::FULL_AXIS},
    {"leftx:a0~", Input::TYPE_AXIS, 0, Input::FULL_AXIS, true, Input::TYPE_AXIS, int(JoyAxis::LEFT_X),
     Input::FULL_AXIS},
    {"+leftx:h0.2", Input::TYPE_HAT, 0, int(HatMask::RIGHT), false, Input::TYPE_AXIS, int(JoyAxis::LEFT_X),
     Input::POSITIVE_HALF_AXIS},
    {"-lefty:h0.1", Input::TYPE_HAT, 0, int(HatMask::UP), false, Input::TYPE_AXIS, int(JoyAxis::LEFT_Y),
     Input::NEGATIVE_HALF_AXIS},
    {"dpdown:+a1", Input::TYPE_AXIS, 1, Input::POSITIVE_HALF_AXIS, false, Input::TYPE_BUTTON, int(JoyButton::DPAD_DOWN),
     Input::FULL_AXIS},
    {"dpleft:-a3~", Input::TYPE_AXIS, 3, Input::NEGATIVE_HALF_AXIS, true, Input::TYPE_BUTTON, int(JoyButton::DPAD_LEFT),
     Input::FULL_AXIS},
    {"l e f t x : a 0", Input::TYPE_AXIS, 0, Input::FULL_AXIS, false, Input::TYPE_AXIS, int(JoyAxis::LEFT_X),
     Input::FULL_AXIS},
    {"righttrigger:a12", Input::TYPE_AXIS, 12, Input::FULL_AXIS, false, Input::TYPE_AXIS, int(JoyAxis::TRIGGER_RIGHT),
     Input::FULL_AXIS},
    {"touchpad:b20", Input::TYPE_BUTTON, 20, Input::FULL_AXIS, false, Input::TYPE_BUTTON, int(JoyButton::TOUCHPAD),
     Input::FULL_AXIS},
};

} // namespace

// A sign before the engine name picks the output half (+leftx), and a sign before the raw a picks
// the input half (+a1). A trailing ~ inverts, h0.2 reads hat 0 under the mask the table gives as
// RIGHT, and spaces anywhere are dropped, as "l e f t x : a 0" shows. Each field is parsed behind
// the same GUID and name and must append exactly one mapping with one binding, with no error
// report.
TEST_F(InputTest, MappingFieldsBecomeBindings) {
    for (const BindingCase &c : binding_cases) {
        SCOPED_TRACE(c.text);
        const int before = input->get_joy_mapping_count();
        ErrorCapture errors;
        input->parse_mapping(String("030000008f0e00000300000009010000,2 In 1 Joystick,") + c.text);
        EXPECT_TRUE(errors.reports.empty());
        ASSERT_EQ(input->get_joy_mapping_count(), before + 1);
        const Input::JoyDeviceMapping &mapping = input->get_joy_mapping(before);
        EXPECT_EQ(mapping.guid, "030000008f0e00000300000009010000");
        EXPECT_EQ(mapping.name, "2 In 1 Joystick");
        ASSERT_EQ(mapping.bindings.size(), 1);
        const Input::JoyBinding &b = mapping.bindings[0];
        EXPECT_EQ(b.input_type, c.input_type);
        EXPECT_EQ(b.input_index, c.input_index);
        EXPECT_EQ(b.output_type, c.output_type);
        EXPECT_EQ(b.output_index, c.output_index);
        // Input range is compared only for axes and hats, invert only for axes, and output range
        // only for axis outputs. Elsewhere the table holds FULL_AXIS or false, and those binding
        // fields are not checked.
        if (c.input_type != Input::TYPE_BUTTON) {
            EXPECT_EQ(b.input_range, c.input_range);
        }
        if (c.input_type == Input::TYPE_AXIS) {
            EXPECT_EQ(b.input_invert, c.input_invert);
        }
        if (c.output_type == Input::TYPE_AXIS) {
            EXPECT_EQ(b.output_range, c.output_range);
        }
    }
}

// A text with no comma, or an empty text, adds no mapping. In the longer text every field but b:b1
// is dropped without a report: an unknown name (misc2), an empty name or value, an input with no
// index, the platform and hint fields, and an empty field.
TEST_F(InputTest, MappingTextsThatAddNothingOrSkipFieldsQuietly) {
    const int before = input->get_joy_mapping_count();
    ErrorCapture errors;
    input->parse_mapping("030000008f0e00000300000009010000");
    input->parse_mapping("");
    EXPECT_EQ(input->get_joy_mapping_count(), before);

    input->parse_mapping("guid,name,misc2:b5,:b5,a:,a:b,platform:Windows,hint:x,,b:b1");
    EXPECT_TRUE(errors.reports.empty());
    ASSERT_EQ(input->get_joy_mapping_count(), before + 1);
    const Input::JoyDeviceMapping &mapping = input->get_joy_mapping(before);
    ASSERT_EQ(mapping.bindings.size(), 1);
    EXPECT_EQ(mapping.bindings[0].output_index, int(JoyButton::B));

    // A mapping without bindings is still added.
    input->parse_mapping("guid,name");
    EXPECT_EQ(input->get_joy_mapping_count(), before + 2);
}

// Each bad field sits between two good ones and must give exactly one report from parse_mapping,
// whose message ends with the whole mapping text. A hat input must be four characters with a dot
// third, so h10.1 fails, and a lone "+" is under two characters.
TEST_F(InputTest, BadMappingFieldsAreReportedAndSkipped) {
    struct ReportCase {
        const char *field;
        const char *condition;
        const char *message;
    };
    const ReportCase cases[] = {
        {"+:a1", "Condition \"output.length() < 2\" is true. Continuing.",
         "Invalid output entry \"+:a1\" in mapping:\n"},
        {"a:h10.1", "Condition \"input.length() != 4 || input[2] != '.'\" is true. Continuing.",
         "Invalid had input \"h10.1\" in mapping:\n"},
        {"a:z3", "Condition \"true\" is true. Continuing.", "Unrecognized input string \"z3\" in mapping:\n"},
    };
    for (const ReportCase &c : cases) {
        SCOPED_TRACE(c.field);
        const String text = String("guid,name,x:b1,") + c.field + ",y:b3";
        const int before = input->get_joy_mapping_count();
        ErrorCapture errors;
        input->parse_mapping(text);
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].function, "parse_mapping");
        EXPECT_EQ(errors.reports[0].error, c.condition);
        EXPECT_EQ(errors.reports[0].message, std::string(c.message) + input_test_text(text));
        // The rest of the text is still read.
        ASSERT_EQ(input->get_joy_mapping_count(), before + 1);
        EXPECT_EQ(input->get_joy_mapping(before).bindings.size(), 2);
    }
}

// Each raw axis goes through a different kind of field. +a3 reads only the positive half into
// button A. -a4 reads the negative half into button B as a magnitude, so -0.75 gives 0.75. a5
// spreads the full range over the positive half of right x, so -1 gives 0 and 1 gives 1. a6~ flips
// the sign.
TEST_F(InputTest, AxisTranslationThroughAMapping) {
    input->parse_mapping("g,n,lefttrigger:a2,a:+a3,b:-a4,+rightx:a5,righty:a6~,x:a7");
    const Input::JoyDeviceMapping &mapping = input->get_joy_mapping(input->get_joy_mapping_count() - 1);

    struct AxisCase {
        int raw_axis;
        float raw_value;
        Input::JoyType type;
        int index;
        float value;
    };
    const AxisCase cases[] = {
        {2, -1.0f, Input::TYPE_AXIS, int(JoyAxis::TRIGGER_LEFT), -1.0f},
        {2, 0.0f, Input::TYPE_AXIS, int(JoyAxis::TRIGGER_LEFT), 0.0f},
        {3, 0.25f, Input::TYPE_BUTTON, int(JoyButton::A), 0.25f},
        {3, 0.75f, Input::TYPE_BUTTON, int(JoyButton::A), 0.75f},
        {3, -0.5f, Input::TYPE_MAX, -1, 0.0f}, // the ignored half
        {4, -0.75f, Input::TYPE_BUTTON, int(JoyButton::B), 0.75f},
        {5, -1.0f, Input::TYPE_AXIS, int(JoyAxis::RIGHT_X), 0.0f},
        {5, 1.0f, Input::TYPE_AXIS, int(JoyAxis::RIGHT_X), 1.0f},
        {6, 0.4f, Input::TYPE_AXIS, int(JoyAxis::RIGHT_Y), -0.4f},
        {7, 0.5f, Input::TYPE_BUTTON, int(JoyButton::X), 0.5f}, // full axis to a button: 2s - 1
        {8, 1.0f, Input::TYPE_MAX, -1, 0.0f},                   // unbound axis
    };
    for (const AxisCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.raw_axis << " " << c.raw_value);
        Input::JoyAxisRange range = Input::FULL_AXIS;
        const Input::JoyEvent event = Input::_get_mapped_axis_event(mapping, JoyAxis(c.raw_axis), c.raw_value, range);
        EXPECT_EQ(event.type, c.type);
        EXPECT_EQ(event.index, c.index);
        EXPECT_FLOAT_EQ(event.value, c.value);
    }

    // Buttons to half axes give the end of the half.
    input->parse_mapping("g,n,-leftx:b0,+leftx:b1,start:b2");
    const Input::JoyDeviceMapping &buttons = input->get_joy_mapping(input->get_joy_mapping_count() - 1);
    EXPECT_FLOAT_EQ(Input::_get_mapped_button_event(buttons, JoyButton(0)).value, -1.0f);
    EXPECT_FLOAT_EQ(Input::_get_mapped_button_event(buttons, JoyButton(1)).value, 1.0f);
    EXPECT_EQ(Input::_get_mapped_button_event(buttons, JoyButton(2)).index, int(JoyButton::START));
    // Raw button 3 has no field in the text, so the event comes back with TYPE_MAX.
    EXPECT_EQ(Input::_get_mapped_button_event(buttons, JoyButton(3)).type, Input::TYPE_MAX);
}

// The table is an array of C strings ended by a null pointer. The fixture's database must hold one
// mapping per row, in table order, starting with the 2 In 1 Joystick.
TEST_F(InputTest, BuiltInTableParsesIntoTheDatabase) {
    int rows = 0;
    while (DefaultControllerMappings::mappings[rows]) {
        const String row = String::utf8(DefaultControllerMappings::mappings[rows]);
        EXPECT_TRUE(row.ends_with(",platform:Mac OS X,")) << input_test_text(row);
        rows++;
    }
    ASSERT_EQ(input->get_joy_mapping_count(), rows);
    EXPECT_EQ(input->get_joy_mapping(0).name, "2 In 1 Joystick");
    // Every field of every row is understood.
    for (int i = 0; i < rows; i++) {
        const String row = String::utf8(DefaultControllerMappings::mappings[i]);
        // Fields are name:value, so a row with n colons has n fields. The trailing platform field
        // yields no binding, so n - 1 bindings mean no other field was skipped.
        EXPECT_EQ(input->get_joy_mapping(i).bindings.size(), row.count(":") - 1) << input_test_text(row);
    }
}

TEST_F(InputTest, RemovingMappingsShiftsTheDevicesBehindThem) {
    // Removing by the GUID at index 0 until nothing is left empties the database, built-ins
    // included.
    while (input->get_joy_mapping_count() > 0) {
        const String first_guid = input->get_joy_mapping(0).guid;
        input->remove_joy_mapping(first_guid);
    }
    // Eight mappings with the GUID "dup" at indices 2 and 5; device 10 is moved to the second.
    for (const char *guid : {"g0", "g1", "dup", "g3", "g4"}) {
        input->parse_mapping(String(guid) + ",Pad " + guid + ",a:b0");
    }
    // Device 10 connects while the only dup mapping is at index 2. Adding the second one with true
    // moves the device onto index 5, as mapping_before shows.
    input->joy_connection_changed(10, true, "pad", "dup");
    input->add_joy_mapping("dup,Pad dup,a:b0", true);
    for (const char *guid : {"g6", "g7"}) {
        input->parse_mapping(String(guid) + ",Pad " + guid + ",a:b0");
    }
    ASSERT_EQ(input->get_joy_mapping_count(), 8);

    struct Device {
        int id;
        const char *guid;
        int mapping_before;
        int mapping_after;
    };
    const Device devices[] = {
        {0, "g7", 7, 5}, {1, "g4", 4, 3}, {2, "dup", 2, -1}, {3, "g1", 1, 1}, {4, "g0", 0, 0}, {10, "dup", 5, -1},
    };
    // Removing dup drops indices 2 and 5, so each device behind them moves down by the number of
    // removed rows before its mapping. g7 goes from 7 to 5 and g4 from 4 to 3, g0 and g1 stay, and
    // both dup devices end with -1.
    for (const Device &device : devices) {
        // Device 10 is already connected and keeps the mapping the update gave it.
        if (device.id != 10) {
            input->joy_connection_changed(device.id, true, "pad", device.guid);
        }
        ASSERT_EQ(input->get_joy_mapping_index(device.id), device.mapping_before);
    }

    ErrorCapture errors;
    // An unknown GUID removes nothing and, like the dup removal, reports nothing.
    input->remove_joy_mapping("missing");
    EXPECT_EQ(input->get_joy_mapping_count(), 8);
    input->remove_joy_mapping("dup");
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_EQ(input->get_joy_mapping_count(), 6);
    for (const Device &device : devices) {
        SCOPED_TRACE(device.id);
        EXPECT_EQ(input->get_joy_mapping_index(device.id), device.mapping_after);
    }
    // An unmapped device keeps the name its mapping gave it.
    EXPECT_EQ(input->get_joy_name(2), "Pad dup");
    EXPECT_EQ(input->get_joy_name(0), "Pad g7");
}

// When two mappings share a GUID, a connecting device takes the earlier one and its name.
// add_joy_mapping with false leaves connected devices alone; with true it moves them onto the new
// last mapping and its name.
TEST_F(InputTest, SameGuidTwiceTheEarlierWinsUntilUpdated) {
    input->parse_mapping("cafe,First,a:b0");
    input->parse_mapping("cafe,Second,a:b1");
    input->joy_connection_changed(0, true, "raw name", "cafe");
    EXPECT_EQ(input->get_joy_name(0), "First");
    EXPECT_TRUE(input->is_joy_known(0));

    input->add_joy_mapping("cafe,Third,a:b2", false);
    EXPECT_EQ(input->get_joy_name(0), "First");
    input->add_joy_mapping("cafe,Fourth,a:b3", true);
    EXPECT_EQ(input->get_joy_name(0), "Fourth");
    EXPECT_EQ(input->get_joy_mapping_index(0), input->get_joy_mapping_count() - 1);

    // A record of the XInput layer keeps its own name.
    input->joy_connection_changed(1, true, "XInput Pad", "__XINPUT_DEVICE__");
    input->add_joy_mapping("__XINPUT_DEVICE__,Mapped,a:b0", true);
    EXPECT_EQ(input->get_joy_name(1), "XInput Pad");
    // Its mapping index still moves to the new row; only the name stays.
    EXPECT_EQ(input->get_joy_mapping_index(1), input->get_joy_mapping_count() - 1);
}

namespace {

// Sets environment variables for one Input construction, and restores them.
class InputEnvironmentTest : public InputTest {
protected:
    // The config holds two mappings split by an empty line, which adds no mapping. The ignore list
    // holds hex vendor/product pairs, written with and without 0x, around an entry that is not a
    // pair and does not stop the last pair from being read.
    void set_up_settings() override {
        setenv("SDL_GAMECONTROLLERCONFIG", "envguid1,Env One,a:b1\n\nenvguid2,Env Two,b:b2", 1);
        setenv("SDL_GAMECONTROLLER_IGNORE_DEVICES", "045e/028e,bad,0x1234/0x5678", 1);
    }

    // The variables are removed before the base teardown so they do not outlive this fixture.
    void TearDown() override {
        unsetenv("SDL_GAMECONTROLLERCONFIG");
        unsetenv("SDL_GAMECONTROLLER_IGNORE_DEVICES");
        InputTest::TearDown();
    }
};

} // namespace

// The two environment mappings come last, after every built-in row, in the order written.
TEST_F(InputEnvironmentTest, EnvironmentAddsMappingsAfterTheBuiltInsAndIgnoresDevices) {
    const int count = input->get_joy_mapping_count();
    ASSERT_GE(count, 2);
    EXPECT_EQ(input->get_joy_mapping(count - 2).guid, "envguid1");
    EXPECT_EQ(input->get_joy_mapping(count - 1).name, "Env Two");
    EXPECT_EQ(input->get_joy_mapping(0).name, "2 In 1 Joystick");

    // The listed ids are the ones ignored, as written.
    struct IgnoreCase {
        int vendor;
        int product;
        bool ignored;
    };
    const IgnoreCase cases[] = {
        {0x045e, 0x028e, true},  {0x1234, 0x5678, true},  {0x5e04, 0x8e02, false},
        {0x028e, 0x045e, false}, {0x045e, 0x028f, false},
    };
    // Matching is exact on both ids. Byte-swapped ids, swapped vendor and product, and a product
    // one higher are not ignored.
    for (const IgnoreCase &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.vendor << "/" << c.product);
        EXPECT_EQ(input->should_ignore_device(c.vendor, c.product), c.ignored);
    }
}
