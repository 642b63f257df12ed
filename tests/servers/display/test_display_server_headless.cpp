/*
 * Tests the headless display driver built by DisplayServerFixture. Creating it installs it and a
 * NativeMenu object as singletons, its queries and setters answer fixed values without reports,
 * and what it does not override keeps the interface's reports. Buffered input reaches its one
 * callback, and the process-wide creation registry orders and bounds its entries. Most checks go
 * through the fixture's call helper, which invokes methods by name through the script bindings,
 * while an ErrorCapture collects every report raised during its lifetime. Tests that delete the
 * server set the fixture's pointer to null afterwards, so the fixture is not left holding a freed
 * object.
 */
#include "display_server_fixture.h"

#include "core/input/input_event.h"
#include "servers/rendering/renderer_compositor.h"

#include <string>
#include <vector>

using HeadlessTest = DisplayServerFixture<>;

namespace {

// One row of the query table: a bound method name, the arguments passed to it, and the Variant it
// must return.
struct HeadlessAnswer {
    const char *method;
    std::vector<Variant> args;
    Variant expected;
};

} // namespace

// After fixture set-up the server is the DisplayServer singleton, a NativeMenu object exists
// alongside it, and the compositor is not in low-end mode.
TEST_F(HeadlessTest, CreationInstallsItselfTheNativeMenuAndTheDummyRenderer) {
    EXPECT_EQ(DisplayServer::get_singleton(), server);
    ASSERT_NE(NativeMenu::get_singleton(), nullptr);
    EXPECT_EQ(NativeMenu::get_singleton()->get_class(), "NativeMenu");
    EXPECT_FALSE(RendererCompositor::low_end);
    // Until the dummy renderer exists the factory gives no compositor at all.
    EXPECT_EQ(RendererCompositor::create(), nullptr);

    // Deleting the driver must clear both singletons, so the native menu object goes away together
    // with the driver that created it.
    memdelete(server);
    server = nullptr;
    EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
    EXPECT_EQ(NativeMenu::get_singleton(), nullptr);
}

// Every query answers its fixed value through the script bindings, without a report.
TEST_F(HeadlessTest, QueriesAnswerFixedValuesSilently) {
    // Queries that take a window or screen are called with an empty argument list, so the
    // bindings' default arguments apply. The expected values include a DPI of 96, scale 1.0,
    // refresh rate -1.0, window mode minimized, and ERR_UNAVAILABLE for every dialog.
    const std::vector<HeadlessAnswer> answers = {
        {"get_name", {}, "headless"},
        {"tts_is_speaking", {}, false},
        {"tts_is_paused", {}, false},
        {"mouse_get_position", {}, Vector2i()},
        {"get_screen_count", {}, 0},
        {"get_primary_screen", {}, 0},
        {"get_screen_from_rect", {Rect2(0, 0, 100, 100)}, -1},
        {"screen_get_position", {}, Vector2i()},
        {"screen_get_size", {}, Vector2i()},
        {"screen_get_usable_rect", {}, Rect2i()},
        {"screen_get_dpi", {}, 96},
        {"screen_get_scale", {}, 1.0},
        {"screen_get_max_scale", {}, 1.0},
        {"screen_get_refresh_rate", {}, -1.0},
        {"get_window_at_screen_position", {Vector2i(5, 5)}, 0},
        {"window_get_native_handle", {DisplayServer::WINDOW_HANDLE}, int64_t(0)},
        {"window_get_attached_instance_id", {}, int64_t(0)},
        {"window_get_current_screen", {}, -1},
        {"window_get_position", {}, Vector2i()},
        {"window_get_position_with_decorations", {}, Vector2i()},
        {"window_get_max_size", {}, Vector2i()},
        {"window_get_min_size", {}, Vector2i()},
        {"window_get_size", {}, Vector2i()},
        {"window_get_size_with_decorations", {}, Vector2i()},
        {"window_get_mode", {}, DisplayServer::WINDOW_MODE_MINIMIZED},
        {"window_get_vsync_mode", {}, DisplayServer::VSYNC_ENABLED},
        {"window_is_maximize_allowed", {}, false},
        {"window_get_flag", {DisplayServer::WINDOW_FLAG_BORDERLESS}, false},
        {"window_is_focused", {}, true},
        {"window_can_draw", {}, false},
        {"dialog_show", {"t", "d", PackedStringArray(), Callable()}, ERR_UNAVAILABLE},
        {"dialog_input_text", {"t", "d", "p", Callable()}, ERR_UNAVAILABLE},
        {"file_dialog_show", {"t", "/", "f", false, 0, PackedStringArray(), Callable()}, ERR_UNAVAILABLE},
        {"file_dialog_with_options_show",
         {"t", "/", "/", "f", false, 0, PackedStringArray(), Array(), Callable()},
         ERR_UNAVAILABLE},
        {"create_status_indicator", {Variant(), "tip", Callable()}, -1},
        {"accessibility_should_increase_contrast", {}, -1},
        {"accessibility_screen_reader_active", {}, -1},
    };
    for (const HeadlessAnswer &answer : answers) {
        // A fresh capture per call ties any stray report to the method named in the failure
        // message.
        ErrorCapture errors;
        // The result is compared as a Variant, so the type must match too, for example int64_t(0)
        // for the native handle rather than a plain 0.
        const Variant result = call(answer.method, answer.args);
        EXPECT_EQ(result, answer.expected) << answer.method << " gave " << display_test_text(result.stringify());
        EXPECT_TRUE(errors.reports.empty()) << answer.method;
    }

    ErrorCapture errors;
    // Covers feature values 0 through FEATURE_ACCESSIBILITY_SCREEN_READER inclusive; none may be
    // reported as supported.
    for (int feature = 0; feature <= DisplayServer::FEATURE_ACCESSIBILITY_SCREEN_READER; feature++) {
        EXPECT_FALSE(server->has_feature(DisplayServer::Feature(feature))) << feature;
    }
    // The voice list must be empty and also typed to Dictionary, not an untyped empty array.
    const Array voices = call("tts_get_voices");
    EXPECT_TRUE(voices.is_empty());
    EXPECT_EQ(voices.get_typed_builtin(), Variant::DICTIONARY);
    EXPECT_TRUE(PackedStringArray(call("tts_get_voices_for_language", {"en"})).is_empty());
    EXPECT_TRUE(PackedInt32Array(call("get_window_list")).is_empty());
    // Not bound for scripts, but the frame loop and the scene layer ask them.
    EXPECT_EQ(server->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(),
                                        false, -1),
              DisplayServer::MAIN_WINDOW_ID);
    // No window can draw, yet the main window counts as focused, consistent with window_is_focused
    // answering true above.
    EXPECT_FALSE(server->can_any_window_draw());
    EXPECT_EQ(server->get_focused_window(), DisplayServer::MAIN_WINDOW_ID);
    EXPECT_TRUE(errors.reports.empty());
}

// The operations a driver without a display must accept without complaint.
TEST_F(HeadlessTest, SettersDoNothingSilently) {
    // Each setter gets plausible arguments, including window and status indicator ids that do not
    // exist, and must raise no report even so.
    const std::vector<std::pair<const char *, std::vector<Variant>>> setters = {
        {"help_set_search_callbacks", {Callable(), Callable()}},
        {"tts_speak", {"hello", "voice"}},
        {"tts_pause", {}},
        {"tts_resume", {}},
        {"tts_stop", {}},
        {"mouse_set_mode", {DisplayServer::MOUSE_MODE_CAPTURED}},
        {"clipboard_set", {"text"}},
        {"clipboard_set_primary", {"text"}},
        {"screen_set_orientation", {DisplayServer::SCREEN_PORTRAIT}},
        {"screen_set_keep_on", {true}},
        {"window_set_title", {"title"}},
        {"window_set_mouse_passthrough", {PackedVector2Array()}},
        {"window_set_current_screen", {1}},
        {"window_set_position", {Vector2i(1, 2)}},
        {"window_set_transient", {1, 0}},
        {"window_set_max_size", {Vector2i(1, 2)}},
        {"window_set_min_size", {Vector2i(1, 2)}},
        {"window_set_size", {Vector2i(1, 2)}},
        {"window_set_mode", {DisplayServer::WINDOW_MODE_FULLSCREEN}},
        {"window_set_vsync_mode", {DisplayServer::VSYNC_DISABLED}},
        {"window_set_flag", {DisplayServer::WINDOW_FLAG_BORDERLESS, true}},
        {"window_request_attention", {}},
        {"window_move_to_foreground", {}},
        {"window_set_ime_active", {true}},
        {"window_set_ime_position", {Vector2i(3, 4)}},
        {"window_set_rect_changed_callback", {Callable()}},
        {"window_set_window_event_callback", {Callable()}},
        {"window_set_input_text_callback", {Callable()}},
        {"window_set_drop_files_callback", {Callable()}},
        {"virtual_keyboard_show", {"text"}},
        {"virtual_keyboard_hide", {}},
        {"cursor_set_shape", {DisplayServer::CURSOR_WAIT}},
        {"cursor_set_custom_image", {Variant()}},
        {"set_native_icon", {"icon.icns"}},
        {"set_icon", {Variant()}},
        {"status_indicator_set_icon", {1, Variant()}},
        {"status_indicator_set_tooltip", {1, "tip"}},
        {"status_indicator_set_callback", {1, Callable()}},
        {"delete_status_indicator", {1}},
    };
    // Return values are ignored here; only silence is checked, one capture per setter.
    for (const auto &setter : setters) {
        ErrorCapture errors;
        call(setter.first, setter.second);
        EXPECT_TRUE(errors.reports.empty()) << setter.first;
    }
    ErrorCapture errors;
    // Methods reached only from C++ are called directly, sharing one capture that must stay empty.
    server->mouse_set_mode_override(DisplayServer::MOUSE_MODE_HIDDEN);
    server->mouse_set_mode_override_enabled(true);
    server->show_window(1);
    server->delete_sub_window(1);
    server->release_rendering_thread();
    server->swap_buffers();
    EXPECT_TRUE(errors.reports.empty());
}

// What the headless driver does not override keeps the interface's reports.
TEST_F(HeadlessTest, OperationsItDoesNotOverrideStillReport) {
    {
        // status_indicator_set_menu is not overridden, so the interface's single warning comes
        // through with the exact text below.
        ErrorCapture errors;
        call("status_indicator_set_menu", {1, RID()});
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].type, ERR_HANDLER_WARNING);
        EXPECT_EQ(display_test_report_text(errors.reports[0]),
                  "Status indicator not supported by this display server.");
    }
    {
        // mouse_get_button_state and clipboard_has fall back to the interface: each answers a
        // neutral value (0 and false) and raises one failed-method report, and the reports arrive
        // in call order.
        ErrorCapture errors;
        EXPECT_EQ(int64_t(call("mouse_get_button_state")), 0);
        EXPECT_FALSE(bool(call("clipboard_has")));
        ASSERT_EQ(errors.reports.size(), 2u);
        EXPECT_EQ(errors.reports[0].error, "Method/function failed. Returning: MouseButtonMask::NONE");
        EXPECT_EQ(display_test_report_text(errors.reports[0]), "Mouse is not supported by this display server.");
        EXPECT_EQ(errors.reports[1].error, "Method/function failed. Returning: String()");
        EXPECT_EQ(display_test_report_text(errors.reports[1]), "Clipboard is not supported by this display server.");
    }
}

namespace {

// Builds a pressed key event with only the keycode set, which is enough for Input to buffer it and
// for the test to compare it by identity.
Ref<InputEventKey> headless_test_key(Key p_keycode) {
    Ref<InputEventKey> event;
    event.instantiate();
    event->set_keycode(p_keycode);
    event->set_pressed(true);
    return event;
}

} // namespace

// Checks both delivery order and object identity, so events must not be copied or merged on the
// way.
TEST_F(HeadlessTest, BufferedInputReachesTheCallbackInOrderDuringProcessEvents) {
    DisplayTestRecording recording;
    // Whatever window is named, the headless driver has only the one callback.
    call("window_set_input_event_callback", {recording.callable, 3});

    // With accumulated input on, parsed events are buffered instead of dispatched at once, which
    // the empty-recording check below relies on.
    input->set_use_accumulated_input(true);
    const Ref<InputEventKey> first = headless_test_key(Key::A);
    const Ref<InputEventKey> second = headless_test_key(Key::B);
    const Ref<InputEventKey> third = headless_test_key(Key::C);
    input->parse_input_event(first);
    input->parse_input_event(second);
    input->parse_input_event(third);
    EXPECT_TRUE(recording.calls->empty()) << "events wait for process_events";

    // process_events flushes the buffer into the registered callback: one call per event, in parse
    // order, the event object itself as the first argument.
    call("process_events");
    ASSERT_EQ(recording.calls->size(), 3u);
    EXPECT_EQ(Object::cast_to<InputEvent>((*recording.calls)[0][0]), first.ptr());
    EXPECT_EQ(Object::cast_to<InputEvent>((*recording.calls)[1][0]), second.ptr());
    EXPECT_EQ(Object::cast_to<InputEvent>((*recording.calls)[2][0]), third.ptr());

    // A second pass has nothing left to deliver.
    server->process_events();
    EXPECT_EQ(recording.calls->size(), 3u);
}

// No input callback is registered in this test.
TEST_F(HeadlessTest, InputWithoutACallbackIsDroppedSilently) {
    input->set_use_accumulated_input(true);
    input->parse_input_event(headless_test_key(Key::A));
    ErrorCapture errors;
    server->process_events();
    EXPECT_TRUE(errors.reports.empty());
    // Dropping happens only at the driver; Input itself still updates its key state.
    EXPECT_TRUE(input->is_key_pressed(Key::A)) << "Input itself still saw the event";

    // Input keeps the dispatch function after the driver is gone; events then go nowhere.
    memdelete(server);
    server = nullptr;
    input->parse_input_event(headless_test_key(Key::B));
    // Flushing after the driver is gone must neither crash nor report, and the key state still
    // updates.
    input->flush_buffered_events();
    EXPECT_TRUE(input->is_key_pressed(Key::B));
    EXPECT_TRUE(errors.reports.empty());
}

namespace {

// Registry factory stub: it never builds a driver and sets ERR_CANT_CREATE, so create's failure
// path can be observed.
DisplayServer *registry_test_create(const String &, DisplayServer::WindowMode, DisplayServer::VSyncMode, uint32_t,
                                    const Vector2i *, const Vector2i &, int, DisplayServer::Context, int64_t,
                                    Error &r_error) {
    r_error = ERR_CANT_CREATE;
    return nullptr;
}

// Offers one rendering driver that differs from headless's "dummy", so the per-entry driver lists
// can be told apart.
Vector<String> registry_test_drivers() {
    Vector<String> drivers;
    drivers.push_back("vulkan");
    return drivers;
}

} // namespace

// The registry is process-wide and never shrinks, so its whole life is one test.
TEST_F(HeadlessTest, RegistryKeepsHeadlessLastUpToSixtyFourEntries) {
    // At the start only the headless entry exists, and it offers just the dummy rendering driver.
    ASSERT_EQ(DisplayServer::get_create_function_count(), 1);
    EXPECT_STREQ(DisplayServer::get_create_function_name(0), "headless");
    const Vector<String> headless_drivers = DisplayServer::get_create_function_rendering_drivers(0);
    ASSERT_EQ(headless_drivers.size(), 1);
    EXPECT_EQ(headless_drivers[0], "dummy");

    // Each new entry goes in just before "headless", so registration order is kept and headless
    // moves from index 0 to 2.
    DisplayServer::register_create_function("first", registry_test_create, registry_test_drivers);
    DisplayServer::register_create_function("second", registry_test_create, registry_test_drivers);
    ASSERT_EQ(DisplayServer::get_create_function_count(), 3);
    EXPECT_STREQ(DisplayServer::get_create_function_name(0), "first");
    EXPECT_STREQ(DisplayServer::get_create_function_name(1), "second");
    EXPECT_STREQ(DisplayServer::get_create_function_name(2), "headless");
    EXPECT_EQ(DisplayServer::get_create_function_rendering_drivers(1)[0], "vulkan");

    // Creation goes through the entry's own function, failures included.
    Error error = OK;
    // Index 0 is now "first", so create calls its stub, which returns null and sets
    // ERR_CANT_CREATE.
    EXPECT_EQ(DisplayServer::create(0, "vulkan", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0,
                                    nullptr, Vector2i(), 0, DisplayServer::CONTEXT_ENGINE, 0, error),
              nullptr);
    EXPECT_EQ(error, ERR_CANT_CREATE);

    std::vector<std::string> names;
    // Fills the remaining slots up to MAX_SERVERS. With 3 entries already, this adds driver3
    // through driver63, which is 61 names, and the count reaches 64.
    for (int i = DisplayServer::get_create_function_count(); i < DisplayServer::MAX_SERVERS; i++) {
        names.push_back("driver" + std::to_string(i));
    }
    for (const std::string &name : names) {
        DisplayServer::register_create_function(name.c_str(), registry_test_create, registry_test_drivers);
    }
    ASSERT_EQ(DisplayServer::get_create_function_count(), 64);
    {
        ErrorCapture errors;
        // A 65th registration is refused with one condition report and changes nothing.
        DisplayServer::register_create_function("one too many", registry_test_create, registry_test_drivers);
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].error, "Condition \"server_create_count == MAX_SERVERS\" is true.");
    }
    EXPECT_EQ(DisplayServer::get_create_function_count(), 64);
    // Headless stays last at index 63, and the last one registered, driver63, sits just before it
    // at 62.
    EXPECT_STREQ(DisplayServer::get_create_function_name(63), "headless");
    EXPECT_STREQ(DisplayServer::get_create_function_name(62), names.back().c_str());

    // Bad indexes report and answer neutrally; create leaves the caller's error alone.
    for (int bad : {-1, 64}) {
        ErrorCapture errors;
        EXPECT_EQ(DisplayServer::get_create_function_name(bad), nullptr);
        EXPECT_TRUE(DisplayServer::get_create_function_rendering_drivers(bad).is_empty());
        // ERR_BUG serves as a sentinel: create must return before writing r_error.
        Error untouched = ERR_BUG;
        EXPECT_EQ(DisplayServer::create(bad, "dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED,
                                        0, nullptr, Vector2i(), 0, DisplayServer::CONTEXT_ENGINE, 0, untouched),
                  nullptr);
        EXPECT_EQ(untouched, ERR_BUG);
        ASSERT_EQ(errors.reports.size(), 3u);
        for (const ErrorCapture::Report &report : errors.reports) {
            EXPECT_NE(report.error.find("p_index"), std::string::npos) << report.error;
            EXPECT_NE(report.error.find("server_create_count"), std::string::npos) << report.error;
        }
    }

    // The last entry still makes a working headless driver.
    memdelete(server);
    server = nullptr;
    // Index 63 is the headless entry, and it still creates a driver with OK after the registry
    // filled up.
    DisplayServer *headless =
        DisplayServer::create(63, "dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0,
                              nullptr, Vector2i(), 0, DisplayServer::CONTEXT_ENGINE, 0, error);
    ASSERT_NE(headless, nullptr);
    EXPECT_EQ(error, OK);
    EXPECT_EQ(headless->get_name(), "headless");
    memdelete(headless);
}
