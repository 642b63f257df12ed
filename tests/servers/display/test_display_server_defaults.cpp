/*
 * Tests the default behaviour of the DisplayServer interface using headless drivers whose
 * overrides the tests control. Tests either fill the subclass's public fields and check the
 * answers derived from them, or call base methods qualified with DisplayServer:: to get past the
 * headless overrides. Each ErrorCapture scope collects the error reports raised inside it.
 * Deferred utterance callbacks run only when queue->flush() is called. Global state that a test
 * changes, such as the early clear colour override and the decompression hook, is put back before
 * the test ends.
 */
#include "display_server_fixture.h"

#include "scene/resources/texture.h"
#include "servers/display/accessibility_driver.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

// A driver with screens chosen by the test; everything else is headless.
class DefaultsTestServer : public DisplayServerHeadless {
public:
    // Each index is a screen number. screen_get_position and screen_get_size index this vector
    // without a check, so callers must stay below get_screen_count.
    std::vector<Rect2i> screens;
    // May be shorter than screens. Any screen without an entry reads as scale 1.0.
    std::vector<float> scales;
    // Stays at (-1, -1) until warp_mouse is called, then holds the last position passed in.
    Vector2i warped_to = Vector2i(-1, -1);

    int get_screen_count() const override { return int(screens.size()); }
    Point2i screen_get_position(int p_screen) const override { return screens[size_t(p_screen)].position; }
    Size2i screen_get_size(int p_screen) const override { return screens[size_t(p_screen)].size; }
    // Out-of-range screens fall back to 1.0. For example, scales = {2.0} with two screens gives
    // 1.0 for screen 1, and a negative p_screen cast to size_t becomes huge, so it also gives 1.0.
    float screen_get_scale(int p_screen) const override {
        return size_t(p_screen) < scales.size() ? scales[size_t(p_screen)] : 1.0f;
    }
    // Forwards to the interface's own implementation, so the test measures the base maximum
    // computed over these screens and their scales.
    float screen_get_max_scale() const override { return DisplayServer::screen_get_max_scale(); }
    // Records the position instead of moving a pointer, so the Input hook test can read back the
    // integer position the driver received.
    void warp_mouse(const Vector2i &p_position) override { warped_to = p_position; }
    // A fixed, unusual shape lets the Input test tell the driver's answer apart from the arrow
    // fallback.
    CursorShape cursor_get_shape() const override { return CURSOR_HELP; }

    // Sets the inherited accessibility_driver pointer without taking ownership. The caller must
    // install nullptr again before the driver it passed is destroyed.
    void install_accessibility(AccessibilityDriver *p_driver) { accessibility_driver = p_driver; }
};

using DefaultsTest = DisplayServerFixture<DefaultsTestServer>;

} // namespace

// Picks the screen with the largest overlap. For example, Rect2(90, 10, 40, 20) spans x 90 to 130:
// it overlaps screen 0 by 10 columns and screen 1 by 30, so the answer is 1.
TEST_F(DefaultsTest, ScreenFromRectPicksTheLargestOverlap) {
    EXPECT_EQ(server->get_screen_from_rect(Rect2(0, 0, 10, 10)), -1) << "no screens";

    server->screens = {Rect2i(0, 0, 100, 100), Rect2i(100, 0, 100, 100)};
    EXPECT_EQ(server->get_screen_from_rect(Rect2(10, 10, 20, 20)), 0);
    EXPECT_EQ(server->get_screen_from_rect(Rect2(90, 10, 40, 20)), 1);
    // Equal overlap keeps the lower index; touching an edge is no overlap.
    EXPECT_EQ(server->get_screen_from_rect(Rect2(90, 10, 20, 20)), 0);
    EXPECT_EQ(server->get_screen_from_rect(Rect2(200, 0, 50, 50)), -1);
    // Lies wholly above and left of screen 0, ending at (-40, -40), so it overlaps nothing.
    EXPECT_EQ(server->get_screen_from_rect(Rect2(-50, -50, 10, 10)), -1);
}

TEST_F(DefaultsTest, MaxScaleIsNeverBelowOne) {
    EXPECT_EQ(server->screen_get_max_scale(), 1.0f);
    server->screens = {Rect2i(0, 0, 1, 1), Rect2i(1, 0, 1, 1)};
    server->scales = {0.5f, 0.5f};
    EXPECT_EQ(server->screen_get_max_scale(), 1.0f);
    server->scales = {1.0f, 2.0f};
    EXPECT_EQ(server->screen_get_max_scale(), 2.0f);
    server->scales = {NAN, 1.5f};
    EXPECT_EQ(server->screen_get_max_scale(), 1.5f);
}

// The interface's own not-supported answers, reached past the headless overrides.
TEST_F(DefaultsTest, BaseBehavioursWarnOrFailWithTheirMessages) {
    // Naming DisplayServer:: explicitly makes each call non-virtual, so it reaches the interface
    // default even where the headless server overrides the method.
    DisplayServer *base = server;
    // Each row gives the return value, the report type, the report's error text and the report's
    // message. The error text is compared only for ERR_HANDLER_ERROR rows.
    struct Case {
        const char *what;
        std::function<Variant()> run;
        Variant expected;
        ErrorHandlerType type;
        const char *error;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"window_get_vsync_mode", [&] { return Variant(base->DisplayServer::window_get_vsync_mode()); },
         DisplayServer::VSYNC_ENABLED, ERR_HANDLER_WARNING, "",
         "Changing the V-Sync mode is not supported by this display server."},
        {"mouse_set_mode",
         [&] {
             // The method returns void, so the lambda returns an empty Variant to fit the table.
             base->DisplayServer::mouse_set_mode(DisplayServer::MOUSE_MODE_HIDDEN);
             return Variant();
         },
         Variant(), ERR_HANDLER_WARNING, "", "Mouse is not supported by this display server."},
        {"mouse_get_position", [&] { return Variant(base->DisplayServer::mouse_get_position()); }, Vector2i(),
         ERR_HANDLER_ERROR, "Method/function failed. Returning: Point2i()",
         "Mouse is not supported by this display server."},
        {"create_sub_window",
         [&] {
             // The expected -1 is compared against the value the report names as
             // INVALID_WINDOW_ID.
             return Variant(base->DisplayServer::create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED,
                                                                   DisplayServer::VSYNC_ENABLED, 0));
         },
         -1, ERR_HANDLER_ERROR, "Method/function failed. Returning: INVALID_WINDOW_ID",
         "Sub-windows not supported by this display server."},
        {"window_set_mouse_passthrough",
         [&] {
             // An empty polygon is enough, because the default refuses with an error either way.
             base->DisplayServer::window_set_mouse_passthrough(Vector<Vector2>());
             return Variant();
         },
         Variant(), ERR_HANDLER_ERROR, "Method/function failed.",
         "Mouse passthrough not supported by this display server."},
        {"tts_stop",
         [&] {
             base->DisplayServer::tts_stop();
             return Variant();
         },
         Variant(), ERR_HANDLER_WARNING, "", "TTS is not supported by this display server."},
        {"clipboard_get_primary", [&] { return Variant(base->DisplayServer::clipboard_get_primary()); }, String(),
         ERR_HANDLER_ERROR, "Method/function failed. Returning: String()",
         "Primary clipboard is not supported by this display server."},
        {"ime_get_selection", [&] { return Variant(base->DisplayServer::ime_get_selection()); }, Vector2i(),
         ERR_HANDLER_ERROR, "Method/function failed. Returning: Point2i()",
         "IME or NOTIFICATION_WM_IME_UPDATE not supported by this display server."},
        {"keyboard_get_keycode_from_physical",
         [&] { return Variant(int64_t(base->DisplayServer::keyboard_get_keycode_from_physical(Key::Q))); },
         int64_t(Key::Q), ERR_HANDLER_ERROR, "Method/function failed. Returning: p_keycode",
         "Not supported by this display server."},
        {"embed_process", [&] { return Variant(base->DisplayServer::embed_process(0, 42, Rect2i(), true, true)); },
         ERR_UNAVAILABLE, ERR_HANDLER_WARNING, "", "Embedded process not supported by this display server."},
        {"file_dialog_show",
         [&] {
             // Unlike most rows, this refusal is a warning that still returns ERR_UNAVAILABLE.
             return Variant(base->DisplayServer::file_dialog_show(
                 "t", "/", "f", false, DisplayServer::FILE_DIALOG_MODE_OPEN_FILE, Vector<String>(), Callable()));
         },
         ERR_UNAVAILABLE, ERR_HANDLER_WARNING, "", "Native dialogs not supported by this display server."},
        {"swap_buffers",
         [&] {
             base->DisplayServer::swap_buffers();
             return Variant();
         },
         Variant(), ERR_HANDLER_WARNING, "", "Swap buffers not supported by this display server."},
    };
    // A fresh ErrorCapture per row counts only that row's reports. If the ASSERT fails, it returns
    // from the whole test, so reports[0] is never read from an empty list, but the later rows are
    // then skipped.
    for (const Case &c : cases) {
        ErrorCapture errors;
        EXPECT_EQ(c.run(), c.expected) << c.what;
        ASSERT_EQ(errors.reports.size(), 1u) << c.what;
        EXPECT_EQ(errors.reports[0].type, c.type) << c.what;
        // Warning rows carry an empty error string, so only error rows compare that field.
        if (c.type == ERR_HANDLER_ERROR) {
            EXPECT_EQ(errors.reports[0].error, c.error) << c.what;
        }
        EXPECT_EQ(display_test_report_text(errors.reports[0]), c.message) << c.what;
    }

    // Silent defaults.
    ErrorCapture errors;
    // One capture covers all of these calls, and the last check requires that none of them
    // reported anything.
    EXPECT_EQ(base->DisplayServer::keyboard_get_layout_name(0), "Not supported");
    EXPECT_EQ(base->DisplayServer::keyboard_get_current_layout(), -1);
    EXPECT_EQ(base->DisplayServer::tablet_get_driver_count(), 1);
    // Although the driver count is 1, index 5 still answers "default".
    EXPECT_EQ(base->DisplayServer::tablet_get_driver_name(5), "default");
    EXPECT_TRUE(base->DisplayServer::has_hardware_keyboard());
    EXPECT_EQ(base->DisplayServer::screen_get_pixel(Vector2i()), Color(0, 0, 0, 1));
    EXPECT_EQ(base->DisplayServer::get_accent_color(), Color(0, 0, 0, 0));
    EXPECT_EQ(base->DisplayServer::window_get_active_popup(), DisplayServer::INVALID_WINDOW_ID);
    // Unqualified, so this goes through the virtual call; only the element type of the returned
    // array is checked.
    EXPECT_EQ(base->get_display_cutouts().get_typed_builtin(), Variant::RECT2);
    EXPECT_TRUE(errors.reports.empty());
}

// Registering the same object twice leaves one entry, so a single unregister empties the list.
TEST_F(DefaultsTest, AdditionalOutputsAreKeptOnceInOrder) {
    Object *first = memnew(Object);
    Object *second = memnew(Object);
    EXPECT_FALSE(server->has_additional_outputs());
    server->register_additional_output(first);
    server->register_additional_output(first);
    EXPECT_TRUE(server->has_additional_outputs());
    // second was never registered, so unregistering it leaves first in place.
    server->unregister_additional_output(second);
    EXPECT_TRUE(server->has_additional_outputs());
    server->unregister_additional_output(first);
    EXPECT_FALSE(server->has_additional_outputs()) << "registered twice, stored once";

    // A script may pass null: refused with a report rather than dereferenced.
    ErrorCapture errors;
    // Goes through the by-name call path with a null Variant. Each of the two calls adds exactly
    // one report.
    call("register_additional_output", {Variant()});
    call("unregister_additional_output", {Variant()});
    EXPECT_EQ(errors.reports.size(), 2u);
    EXPECT_FALSE(server->has_additional_outputs());
    // The objects are deleted only after they have been unregistered.
    memdelete(first);
    memdelete(second);
}

// The override is static, so it outlives this test. The test switches it off again at the end.
TEST_F(DefaultsTest, EarlyClearColourComesFromTheOverrideOnly) {
    Color colour(0.25f, 0.5f, 0.75f, 1.0f);
    DisplayServer::set_early_window_clear_color_override(false);
    // No rendering server in this test: nothing to answer and the colour stays.
    EXPECT_FALSE(DisplayServer::_get_window_early_clear_override(colour));
    EXPECT_EQ(colour, Color(0.25f, 0.5f, 0.75f, 1.0f));

    // When enabled, the override writes its colour into the out parameter and returns true.
    DisplayServer::set_early_window_clear_color_override(true, Color(1, 0, 0, 1));
    EXPECT_TRUE(DisplayServer::_get_window_early_clear_override(colour));
    EXPECT_EQ(colour, Color(1, 0, 0, 1));
    // Reset so that later tests start with no override.
    DisplayServer::set_early_window_clear_color_override(false);
}

TEST_F(DefaultsTest, InputReachesTheLiveDriverThroughItsHooks) {
    // The position is truncated, not rounded: 3.7 becomes 3 and 4.2 becomes 4.
    input->warp_mouse(Vector2(3.7f, 4.2f));
    EXPECT_EQ(server->warped_to, Vector2i(3, 4));
    // Input asks the live driver for the shape, so it sees the fixed CURSOR_HELP.
    EXPECT_EQ(input->get_current_cursor_shape(), Input::CURSOR_HELP);

    EXPECT_FALSE(server->is_touchscreen_available());
    // With touch emulation on, the driver reports a touchscreen even though it has none of its
    // own.
    input->set_emulate_touch_from_mouse(true);
    EXPECT_TRUE(server->is_touchscreen_available());

    // The hooks outlive the driver; a late call is refused instead of crashing.
    memdelete(server);
    server = nullptr;
    ErrorCapture errors;
    input->warp_mouse(Vector2(1, 1));
    // With no driver, the shape falls back to the arrow. The warp and the shape query each add one
    // report.
    EXPECT_EQ(input->get_current_cursor_shape(), Input::CURSOR_ARROW);
    EXPECT_EQ(errors.reports.size(), 2u);
}

namespace {

// Voice a is en_US and b is fr_FR. Voice c has no "language" key at all.
class DefaultsTestVoices : public DefaultsTestServer {
public:
    TypedArray<Dictionary> tts_get_voices() const override {
        TypedArray<Dictionary> voices;
        Dictionary a;
        a["id"] = "a";
        a["language"] = "en_US";
        Dictionary b;
        b["id"] = "b";
        b["language"] = "fr_FR";
        Dictionary c;
        c["id"] = "c";
        voices.push_back(a);
        voices.push_back(b);
        voices.push_back(c);
        return voices;
    }
};

using VoicesTest = DisplayServerFixture<DefaultsTestVoices>;

} // namespace

TEST_F(VoicesTest, VoicesForALanguageMatchTheLanguagePrefix) {
    // "en" is a prefix of en_US but not of fr_FR, so only voice a matches.
    const Vector<String> english = server->tts_get_voices_for_language("en");
    ASSERT_EQ(english.size(), 1);
    EXPECT_EQ(english[0], "a");
    // An empty prefix matches a and b but not c, which has no language entry.
    const Vector<String> any = server->tts_get_voices_for_language("");
    ASSERT_EQ(any.size(), 2);
    EXPECT_EQ(any[0], "a");
    EXPECT_EQ(any[1], "b");

    ErrorCapture errors;
    // Even the qualified base implementation reads the voice list through the virtual
    // tts_get_voices, so it sees this driver's three voices without any report.
    EXPECT_TRUE(server->DisplayServer::tts_get_voices_for_language("en").size() == 1) << "uses the driver's list";
    EXPECT_TRUE(errors.reports.empty());
}

// Posts only queue the callbacks, and flushing delivers them. The boundary callback receives (12,
// 7), character position first and utterance id second, while the ended callback receives the id
// alone.
TEST_F(DefaultsTest, UtteranceEventsReachTheirCallbacksDeferred) {
    DisplayTestRecording boundary;
    DisplayTestRecording ended;
    server->tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_BOUNDARY, boundary.callable);
    server->tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_ENDED, ended.callable);

    server->tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_BOUNDARY, 7, 12);
    server->tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_ENDED, 7);
    // STARTED has no callback set, so nothing is recorded for it even after the flush.
    server->tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_STARTED, 7) /* no callback: nothing */;
    EXPECT_TRUE(boundary.calls->empty() && ended.calls->empty()) << "never inside the post";

    // Delivers the calls queued by the posts above.
    queue->flush();
    ASSERT_EQ(boundary.calls->size(), 1u);
    const Array boundary_args = (*boundary.calls)[0];
    ASSERT_EQ(boundary_args.size(), 2);
    EXPECT_EQ(boundary_args[0], Variant(12));
    // The utterance id arrives as a 64-bit integer.
    EXPECT_EQ(boundary_args[1], Variant(int64_t(7)));
    ASSERT_EQ(ended.calls->size(), 1u);
    const Array ended_args = (*ended.calls)[0];
    ASSERT_EQ(ended_args.size(), 1);
    EXPECT_EQ(ended_args[0], Variant(int64_t(7)));
}

// Sets callbacks for all four valid events. For each bad value, the set and the post must each
// raise one out-of-bounds report and leave the stored callbacks unchanged.
TEST_F(DefaultsTest, UtteranceEventsOutOfRangeAreRefused) {
    DisplayTestRecording callback;
    for (int event = 0; event < DisplayServer::TTS_UTTERANCE_MAX; event++) {
        server->tts_set_utterance_callback(DisplayServer::TTSUtteranceEvent(event), callback.callable);
    }
    DisplayTestRecording other;
    // 4 is one past the last valid event, and -1 is below the first.
    for (int bad : {4, -1}) {
        ErrorCapture errors;
        server->tts_set_utterance_callback(DisplayServer::TTSUtteranceEvent(bad), other.callable);
        server->tts_post_utterance_event(DisplayServer::TTSUtteranceEvent(bad), 1, 0);
        ASSERT_EQ(errors.reports.size(), 2u);
        const std::string expected =
            "Index p_event = " + std::to_string(bad) + " is out of bounds (DisplayServer::TTS_UTTERANCE_MAX = 4).";
        EXPECT_EQ(errors.reports[0].error, expected);
        EXPECT_EQ(errors.reports[1].error, expected);
    }
    // The refused posts queued nothing, so the flush calls nothing.
    queue->flush();
    EXPECT_TRUE(callback.calls->empty());
    // The stored callbacks are the ones set before.
    server->tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_CANCELED, 3);
    queue->flush();
    EXPECT_EQ(callback.calls->size(), 1u);
    EXPECT_TRUE(other.calls->empty());
}

namespace {

// A texture whose image the test chooses.
class CursorTestTexture : public Texture2D {
public:
    // May be null. The texture then reports zero width and height, and get_image returns a null
    // reference.
    Ref<Image> image;
    Ref<Image> get_image() const override { return image; }
    int get_width() const override { return image.is_valid() ? image->get_width() : 0; }
    int get_height() const override { return image.is_valid() ? image->get_height() : 0; }
};

// Replaces the image's data with an RGBA8 buffer of width × height × 4 bytes (256 bytes for 8×8),
// so the format changes without decoding anything.
void cursor_test_decompress_bc(Image *p_image) {
    Vector<uint8_t> pixels;
    pixels.resize(p_image->get_width() * p_image->get_height() * 4);
    p_image->set_data(p_image->get_width(), p_image->get_height(), false, Image::FORMAT_RGBA8, pixels);
}

// Exposes the shared cursor conversion.
class CursorTestServer : public DisplayServerHeadless {
public:
    // Makes the protected static conversion callable from the tests without a server instance.
    static Ref<Image> convert(const Ref<Resource> &p_cursor, const Vector2 &p_hotspot) {
        return _get_cursor_image_from_resource(p_cursor, p_hotspot);
    }
};

using CursorImageTest = DisplayServerFixture<CursorTestServer>;

} // namespace

TEST_F(CursorImageTest, CursorImagesAreCheckedInOrder) {
    const Ref<Image> square = Image::create_empty(256, 256, false, Image::FORMAT_RGBA8);
    const Ref<Image> wide = Image::create_empty(257, 16, false, Image::FORMAT_RGBA8);
    const Ref<Image> tall = Image::create_empty(16, 257, false, Image::FORMAT_RGBA8);
    const Ref<Image> small = Image::create_empty(16, 16, false, Image::FORMAT_RGBA8);
    // A texture is converted through get_image, so this one yields the 16×16 image.
    Ref<CursorTestTexture> texture;
    texture.instantiate();
    texture->image = small;
    Ref<CursorTestTexture> empty_texture;
    empty_texture.instantiate();
    // A plain Resource is neither an Image nor a texture, so it converts to null.
    Ref<Resource> other;
    other.instantiate();

    const char *hotspot_message = "Hotspot outside cursor image.";
    const char *too_big = "Cursor image too big. Max supported size is 256x256.";
    struct Case {
        const char *what;
        Ref<Resource> cursor;
        Vector2 hotspot;
        const char *error; // Null when accepted.
        const char *message;
    };
    const std::vector<Case> cases = {
        {"far corner accepted", square, Vector2(256, 256), nullptr, nullptr},
        {"texture", texture, Vector2(1, 1), nullptr, nullptr},
        {"negative hotspot first", Ref<Resource>(), Vector2(-0.5f, 0),
         "Condition \"p_hotspot.x < 0 || p_hotspot.y < 0\" is true. Returning: image", hotspot_message},
        {"no resource", Ref<Resource>(), Vector2(), "Condition \"image.is_null()\" is true. Returning: image", ""},
        {"other resource", other, Vector2(), "Condition \"image.is_null()\" is true. Returning: image", ""},
        {"texture without image", empty_texture, Vector2(), "Condition \"image.is_null()\" is true. Returning: image",
         ""},
        {"hotspot past the edge", small, Vector2(16.5f, 0), nullptr, hotspot_message},
        {"too wide", wide, Vector2(), nullptr, too_big},
        {"too tall", tall, Vector2(), nullptr, too_big},
        {"too big and hotspot outside", wide, Vector2(300, 0), nullptr, hotspot_message},
    };
    // Rows with a null message are accepted cases: they must return an image and raise no report.
    for (const Case &c : cases) {
        ErrorCapture errors;
        const Ref<Image> result = CursorTestServer::convert(c.cursor, c.hotspot);
        if (c.message == nullptr) {
            EXPECT_TRUE(result.is_valid()) << c.what;
            EXPECT_TRUE(errors.reports.empty()) << c.what;
            continue;
        }
        EXPECT_TRUE(result.is_null()) << c.what;
        ASSERT_EQ(errors.reports.size(), 1u) << c.what;
        EXPECT_EQ(errors.reports[0].type, ERR_HANDLER_ERROR) << c.what;
        // A null error means only the message is compared for that row.
        if (c.error) {
            EXPECT_EQ(errors.reports[0].error, c.error) << c.what;
        }
        EXPECT_EQ(errors.reports[0].message, c.message) << c.what;
    }
}

TEST_F(CursorImageTest, CompressedCursorsAreDecompressedCopies) {
    // DXT1 is a compressed format, so the conversion must decompress it before use.
    const Ref<Image> compressed = Image::create_empty(8, 8, false, Image::FORMAT_DXT1);
    ASSERT_TRUE(compressed->is_compressed());
    // The global hook is saved so it can be restored below.
    void (*saved)(Image *) = Image::_image_decompress_bc;

    // Without a decompression hook, the conversion fails with one report and returns null.
    Image::_image_decompress_bc = nullptr;
    {
        ErrorCapture errors;
        EXPECT_TRUE(CursorTestServer::convert(compressed, Vector2()).is_null());
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].error, "Condition \"err != OK\" is true. Returning: Ref<Image>()");
        EXPECT_EQ(display_test_report_text(errors.reports[0]),
                  "Couldn't decompress VRAM-compressed custom mouse cursor image. Switch to a lossless compression "
                  "mode in the Import dock.");
    }

    Image::_image_decompress_bc = cursor_test_decompress_bc;
    // (8, 8) is the far corner of the 8×8 image, which the hotspot check accepts.
    const Ref<Image> result = CursorTestServer::convert(compressed, Vector2(8, 8));
    // The hook is restored before the ASSERTs, because a failing ASSERT returns at once and would
    // otherwise leave the global hook replaced.
    Image::_image_decompress_bc = saved;
    ASSERT_TRUE(result.is_valid());
    // The result must be a separate image; the caller's image keeps its own format.
    EXPECT_NE(result.ptr(), compressed.ptr());
    EXPECT_EQ(result->get_format(), Image::FORMAT_RGBA8);
    EXPECT_EQ(compressed->get_format(), Image::FORMAT_DXT1) << "the caller's image stays compressed";
}

namespace {

// Answers with fixed values so forwarding can be seen.
class DefaultsTestAccessibility : public AccessibilityDriver {
public:
    // Mutable so that const overrides could also record. Only the sub-element, name and generated
    // update overrides append to it.
    mutable std::vector<std::string> calls;

    Error init() override { return OK; }
    bool window_create(int, void *) override { return true; }
    void window_destroy(int) override {}
    // Fixed RIDs let the test recognise that a call reached this driver.
    RID accessibility_create_element(int, DisplayServer::AccessibilityRole) override { return RID::from_uint64(10); }
    RID accessibility_create_sub_element(const RID &, DisplayServer::AccessibilityRole, int p_insert_pos) override {
        calls.push_back("sub " + std::to_string(p_insert_pos));
        return RID::from_uint64(11);
    }
    RID accessibility_create_sub_text_edit_elements(const RID &, const RID &, float, int, bool) override {
        return RID::from_uint64(12);
    }
    // Any valid RID counts as an existing element.
    bool accessibility_has_element(const RID &p_id) const override { return p_id.is_valid(); }
    void accessibility_free_element(const RID &) override {}
    void accessibility_element_set_meta(const RID &, const Variant &) override {}
    Variant accessibility_element_get_meta(const RID &) const override { return "meta"; }
    void accessibility_update_if_active(const Callable &) override {}
    // The root is 100 plus the window number, so window 1 gives 101.
    RID accessibility_get_window_root(int p_window) const override { return RID::from_uint64(100 + p_window); }
    void accessibility_update_set_focus(const RID &) override {}
    void accessibility_set_window_rect(int, const Rect2 &, const Rect2 &) override {}
    void accessibility_set_window_focused(int, bool) override {}
    void accessibility_set_window_callbacks(int, const Callable &, const Callable &) override {}
    void accessibility_window_activation_completed(int) override {}
    void accessibility_window_deactivation_completed(int) override {}
    void accessibility_update_set_role(const RID &, DisplayServer::AccessibilityRole) override {}
    void accessibility_update_set_name(const RID &, const String &p_name) override {
        calls.push_back("name " + display_test_text(p_name));
    }
    void accessibility_update_set_extra_info(const RID &, const String &) override {}
    void accessibility_update_set_description(const RID &, const String &) override {}
    void accessibility_update_set_value(const RID &, const String &) override {}
    void accessibility_update_set_tooltip(const RID &, const String &) override {}
    void accessibility_update_set_bounds(const RID &, const Rect2 &) override {}
    void accessibility_update_set_transform(const RID &, const Transform2D &) override {}
// Generates one override for each operation in the list, each recording its own method name.
#define DEFAULTS_TEST_UPDATE(m_name, m_params, m_args)                                                                 \
    void m_name m_params override {                                                                                    \
        calls.push_back(#m_name);                                                                                      \
    }
    ZYREL_ACCESSIBILITY_UPDATE_OPS(DEFAULTS_TEST_UPDATE)
#undef DEFAULTS_TEST_UPDATE
};

} // namespace

// Without a driver, every call returns an empty default (a null RID, false, an empty Variant, or
// -1 for reduced animation) and reports nothing. With the driver installed, the calls are
// forwarded. create_sub_element called without an insert position passes -1, which the driver
// records as "sub -1".
TEST_F(DefaultsTest, AccessibilityForwardsOnlyWhileADriverIsInstalled) {
    const RID element = RID::from_uint64(5);
    {
        ErrorCapture errors;
        EXPECT_EQ(call("accessibility_create_element", {0, DisplayServer::ROLE_BUTTON}), Variant(RID()));
        EXPECT_EQ(call("accessibility_has_element", {element}), Variant(false));
        EXPECT_EQ(call("accessibility_element_get_meta", {element}), Variant());
        call("accessibility_update_set_name", {element, "OK"});
        call("accessibility_update_set_text_selection", {element, element, 1, element, 2});
        EXPECT_EQ(call("accessibility_should_reduce_animation"), Variant(-1));
        EXPECT_TRUE(errors.reports.empty());
    }
    // Lives on the stack, so it is uninstalled at the end before it goes out of scope.
    DefaultsTestAccessibility driver;
    server->install_accessibility(&driver);
    EXPECT_EQ(call("accessibility_get_window_root", {1}), Variant(RID::from_uint64(101)));
    EXPECT_EQ(call("accessibility_has_element", {element}), Variant(true));
    EXPECT_EQ(call("accessibility_element_get_meta", {element}), Variant("meta"));
    EXPECT_EQ(call("accessibility_create_sub_element", {element, DisplayServer::ROLE_PANEL}),
              Variant(RID::from_uint64(11)));
    call("accessibility_update_set_name", {element, "OK"});
    call("accessibility_update_set_foreground_color", {element, Color(1, 1, 1)});
    // Only the recording overrides appear. The window root, element check and meta calls add
    // nothing to the log.
    EXPECT_EQ(driver.calls,
              (std::vector<std::string>{"sub -1", "name OK", "accessibility_update_set_foreground_color"}));
    server->install_accessibility(nullptr);
}
