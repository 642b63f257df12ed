// What scripts see of Input: the bound methods with their defaults, the
// properties, the enumerations, the signal and the older vibration binding.
#include "input_fixture.h"

namespace {

// The hooks are captureless lambdas, so what they receive is kept in these file-scope variables.
// input_test_mouse_mode also serves as the current mode that get_mouse_mode_func reports back.
Input::MouseMode input_test_mouse_mode = Input::MOUSE_MODE_VISIBLE;
std::vector<int> input_test_forwarded_modes;
std::vector<std::pair<int, Vector2>> input_test_forwarded_cursors;

class InputScriptTest : public InputTest {
protected:
    // Records are cleared and hooks installed after the base setup, so each test sees only its own
    // forwarded calls.
    void SetUp() override {
        InputTest::SetUp();
        input_test_forwarded_modes.clear();
        input_test_forwarded_cursors.clear();
        Input::set_mouse_mode_func = [](Input::MouseMode p_mode) {
            input_test_forwarded_modes.push_back(p_mode);
            input_test_mouse_mode = p_mode;
        };
        Input::get_mouse_mode_func = []() { return input_test_mouse_mode; };
        Input::set_custom_mouse_cursor_func = [](const Ref<Resource> &, Input::CursorShape p_shape,
                                                 const Vector2 &p_hotspot) {
            input_test_forwarded_cursors.emplace_back(int(p_shape), p_hotspot);
        };
    }

    // The hooks are reset to null so no later test inherits them.
    void TearDown() override {
        Input::set_mouse_mode_func = nullptr;
        Input::get_mouse_mode_func = nullptr;
        Input::set_custom_mouse_cursor_func = nullptr;
        InputTest::TearDown();
    }

    // Calls by name through callp, as a script would, so arguments left out are filled from the
    // bound defaults. Any call error fails the test and names the method.
    Variant call(const char *p_method, std::initializer_list<Variant> p_args) {
        std::vector<const Variant *> pointers;
        for (const Variant &arg : p_args) {
            pointers.push_back(&arg);
        }
        Callable::CallError error;
        const Variant result = input->callp(p_method, pointers.data(), int(pointers.size()), error);
        EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
        return result;
    }
};

} // namespace

// The method count and the property order are exact, so adding or reordering a binding changes
// these values. Category entries are skipped when collecting property names.
TEST_F(InputScriptTest, ClassPublishesItsMethodsPropertiesAndSignal) {
    List<MethodInfo> methods;
    ClassDB::get_method_list("Input", &methods, true);
    EXPECT_EQ(methods.size(), 58);
    for (const char *name : {"is_anything_pressed", "get_vector", "vibrate_handheld", "parse_input_event",
                             "is_emulating_touch_from_mouse", "should_ignore_device", "set_custom_mouse_cursor"}) {
        EXPECT_TRUE(ClassDB::has_method("Input", name, true)) << name;
    }

    List<PropertyInfo> properties;
    ClassDB::get_property_list("Input", &properties, true);
    std::vector<std::string> names;
    for (const PropertyInfo &property : properties) {
        if (!(property.usage & PROPERTY_USAGE_CATEGORY)) {
            names.push_back(input_test_text(property.name));
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"mouse_mode", "use_accumulated_input", "emulate_mouse_from_touch",
                                               "emulate_touch_from_mouse"}));

    EXPECT_TRUE(ClassDB::has_signal("Input", "joy_connection_changed"));
    EXPECT_EQ(ClassDB::get_integer_constant("Input", "MOUSE_MODE_CONFINED_HIDDEN"), 4);
    EXPECT_EQ(ClassDB::get_integer_constant("Input", "MOUSE_MODE_MAX"), 5);
    EXPECT_EQ(ClassDB::get_integer_constant("Input", "CURSOR_HELP"), 16);
    // MOUSE_MODE_MAX is published, but CURSOR_MAX is not.
    EXPECT_FALSE(ClassDB::has_integer_constant("Input", "CURSOR_MAX"));
    EXPECT_EQ(ClassDB::get_integer_constant_enum("Input", "CURSOR_IBEAM"), StringName("CursorShape"));
    EXPECT_FALSE(ClassDB::is_enum_bitfield("Input", "MouseMode"));
}

TEST_F(InputScriptTest, CallsFillTrailingDefaults) {
    // get_vector's default deadzone below is the mean of these four: (0.1 + 0.3 + 0.2 + 0.2) / 4 =
    // 0.2.
    add_action("left", {}, 0.1f);
    add_action("right", {}, 0.3f);
    add_action("up", {}, 0.2f);
    add_action("down", {}, 0.2f);
    // With the strength left out, action_press presses at full strength 1.0.
    call("action_press", {"right"});
    EXPECT_FLOAT_EQ(input->get_action_strength("right"), 1.0f);
    EXPECT_EQ(bool(call("is_action_pressed", {"right"})), true);

    input->action_release("right");
    input->action_press("right", 0.2f);
    // The mean deadzone (0.2) swallows a strength of 0.2; an explicit 0 does not.
    EXPECT_EQ(Vector2(call("get_vector", {"left", "right", "up", "down"})), Vector2());
    EXPECT_NE(Vector2(call("get_vector", {"left", "right", "up", "down", 0.0})), Vector2());

    // With no arguments the test OS records a duration of 500 and an amplitude of -1.0.
    call("vibrate_handheld", {});
    call("vibrate_handheld", {100, 0.5});
    EXPECT_EQ(os->vibrations, (std::vector<std::pair<int, float>>{{500, -1.0f}, {100, 0.5f}}));
}

TEST_F(InputScriptTest, OlderVibrationBindingUsesTheDefaultAmplitude) {
    // The older signature is rebuilt by hand, one int argument with default 500, only to compute
    // its hash and look up the compatibility binding, which must differ from the current one.
    MethodInfo older;
    older.arguments.push_back(PropertyInfo(Variant::INT, ""));
    older.default_arguments.push_back(500);
    MethodBind *current = ClassDB::get_method("Input", "vibrate_handheld");
    ASSERT_NE(current, nullptr);
    bool exists = false;
    MethodBind *compat =
        ClassDB::get_method_with_compatibility("Input", "vibrate_handheld", older.get_compatibility_hash(), &exists);
    ASSERT_NE(compat, nullptr);
    EXPECT_NE(compat, current);

    const Variant duration = 250;
    const Variant *args[] = {&duration};
    Callable::CallError error;
    // Both calls record amplitude -1.0, and the call without arguments takes the duration 500 from
    // the default.
    compat->call(input, args, 1, error);
    compat->call(input, nullptr, 0, error);
    EXPECT_EQ(os->vibrations, (std::vector<std::pair<int, float>>{{250, -1.0f}, {500, -1.0f}}));
}

TEST_F(InputScriptTest, MouseModeAndCursorAreCheckedThenForwarded) {
    // Setting the property forwards the mode to the hook. Reading it back goes through
    // get_mouse_mode_func, which returns what the hook stored.
    input->set("mouse_mode", int(Input::MOUSE_MODE_CAPTURED));
    EXPECT_EQ(int(input->get("mouse_mode")), int(Input::MOUSE_MODE_CAPTURED));
    {
        ErrorCapture errors;
        // 5 equals MOUSE_MODE_MAX, so it is refused with one report and never reaches the hook, as
        // the forwarded list shows.
        input->set("mouse_mode", 5);
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].error, "Index p_mode = 5 is out of bounds (MouseMode::MOUSE_MODE_MAX = 5).");
    }
    EXPECT_EQ(input_test_forwarded_modes, std::vector<int>{int(Input::MOUSE_MODE_CAPTURED)});

    Ref<Resource> image;
    image.instantiate();
    // Only the image is given, so shape and hotspot take their defaults, ARROW and a zero vector.
    call("set_custom_mouse_cursor", {image});
    {
        ErrorCapture errors;
        // CURSOR_MAX is refused the same way and not forwarded, which leaves one recorded cursor.
        input->set_custom_mouse_cursor(image, Input::CURSOR_MAX);
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].error, "Index p_shape = 17 is out of bounds (CursorShape::CURSOR_MAX = 17).");
    }
    ASSERT_EQ(input_test_forwarded_cursors.size(), 1u);
    EXPECT_EQ(input_test_forwarded_cursors[0].first, int(Input::CURSOR_ARROW));
    EXPECT_EQ(input_test_forwarded_cursors[0].second, Vector2());
}

TEST_F(InputScriptTest, NonEventArgumentsReachTheMethodAsNull) {
    ErrorCapture errors;
    // The binding turns the integer into a null event and the call itself still succeeds, so the
    // only report is parse_input_event's null check.
    call("parse_input_event", {Variant(7)});
    EXPECT_EQ(errors.single_error(), "Required object \"rp_event\" is null.");
}

// Motion is summed until at least 0.1 s has passed since the window began. Then the velocity
// becomes the sum over the elapsed time and a new window begins; until then the last velocity
// stays. At 110000 microseconds, 100 units over 0.11 s give about 909 per second. Screen motion is
// twice the motion, so screen velocity doubles too.
TEST(InputVelocity, EstimatorAveragesOverAtLeastATenthOfASecond) {
    Input::VelocityEstimator estimator;
    estimator.restart_at(0);

    struct Sample {
        uint64_t at_usec;
        Vector2 motion;
        Vector2 velocity_after;
    };
    const Sample samples[] = {
        {50000, Vector2(100, 0), Vector2()},               // 0.05 s summed: too short
        {80000, Vector2(0, 0), Vector2()},                 // 0.08 s: still the previous value
        {110000, Vector2(0, 0), Vector2(100 / 0.11f, 0)},  // 100 units over 0.11 s
        {160000, Vector2(0, 50), Vector2(100 / 0.11f, 0)}, // a new window begins
        {260000, Vector2(0, 50), Vector2(0, 100 / 0.15f)}, // 100 units over 0.15 s
        {3300000, Vector2(7, 0), Vector2()},               // a gap over 3 s starts over, keeping this motion
        {3420000, Vector2(3, 0), Vector2(10 / 0.12f, 0)},  // 10 units over the 0.12 s since
    };
    for (const Sample &sample : samples) {
        SCOPED_TRACE(sample.at_usec);
        estimator.add_sample_at(sample.motion, sample.motion * 2.0f, sample.at_usec);
        EXPECT_NEAR(estimator.velocity.x, sample.velocity_after.x, 0.5);
        EXPECT_NEAR(estimator.velocity.y, sample.velocity_after.y, 0.5);
        EXPECT_NEAR(estimator.screen_velocity.y, sample.velocity_after.y * 2.0f, 1.0);
    }
}

namespace {

// Where the warp hook writes, since a captureless lambda cannot hold state of its own.
Vector2 input_test_warped_to;

} // namespace

TEST_F(InputScriptTest, PointerCallsGoThroughTheDisplayServerHooks) {
    {
        // Before a display server installs its hooks, the calls are refused.
        ErrorCapture errors;
        input->warp_mouse(Vector2(3, 4));
        EXPECT_EQ(input->get_current_cursor_shape(), Input::CURSOR_ARROW);
        EXPECT_EQ(errors.reports.size(), 2u);
    }
    Input::warp_mouse_func = [](const Vector2 &p_position) { input_test_warped_to = p_position; };
    Input::get_current_cursor_shape_func = []() { return Input::CURSOR_WAIT; };
    call("warp_mouse", {Vector2(3, 4)});
    EXPECT_EQ(input_test_warped_to, Vector2(3, 4));
    EXPECT_EQ(int(call("get_current_cursor_shape", {})), int(Input::CURSOR_WAIT));
    // These two are reset here because TearDown resets only the three hooks that SetUp installs.
    Input::warp_mouse_func = nullptr;
    Input::get_current_cursor_shape_func = nullptr;
}
