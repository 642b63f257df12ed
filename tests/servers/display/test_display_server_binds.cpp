/*
 * Tests DisplayServer's script binding table using BindsTestServer, a headless subclass whose
 * overrides store the arguments they receive in last. Calls made by name through the fixture's
 * call can then be compared to the expected arguments, defaults included. The file checks the
 * table's size and order, trailing defaults, and the argument and return information. It also
 * checks that old signatures are found by their hash and append the main window, and the values
 * and enumerations of the constants.
 */
#include "display_server_fixture.h"

#include "scene/resources/texture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Keeps the arguments that script calls pass, to see the bound defaults arrive.
class BindsTestServer : public DisplayServerHeadless {
public:
    // Overwritten by every overriding method; tests clear it before each call so a stale value
    // cannot pass.
    Array last;

    void window_set_title(const String &p_title, WindowID p_window) override { last = varray(p_title, p_window); }
    Size2i screen_get_size(int p_screen) const override {
        // The override is const, so the cast is the only way to record the screen argument.
        const_cast<BindsTestServer *>(this)->last = varray(p_screen);
        return Size2i(1, 2);
    }
    void tts_speak(const String &p_text, const String &p_voice, int p_volume, float p_pitch, float p_rate,
                   int64_t p_utterance_id, bool p_interrupt) override {
        last = varray(p_text, p_voice, p_volume, p_pitch, p_rate, p_utterance_id, p_interrupt);
    }
    int global_menu_add_item(const String &p_menu_root, const String &p_label, const Callable &p_callback,
                             const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) override {
        last = varray(p_menu_root, p_label, p_callback, p_key_callback, p_tag, int64_t(p_accel), p_index);
        return 4;
    }
    void global_menu_set_item_icon(const String &p_menu_root, int p_idx, const Ref<Texture2D> &p_icon) override {
        // Only whether the icon is null is recorded, to show that an Image passed where a
        // Texture2D is expected arrives as no icon.
        last = varray(p_icon.is_null());
    }
    void virtual_keyboard_show(const String &p_existing_text, const Rect2 &p_screen_rect, VirtualKeyboardType p_type,
                               int p_max_length, int p_cursor_start, int p_cursor_end) override {
        last = varray(p_existing_text, p_screen_rect, p_type, p_max_length, p_cursor_start, p_cursor_end);
    }
    void cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape p_shape,
                                 const Vector2 &p_hotspot) override {
        last = varray(p_shape, p_hotspot);
    }
    Error file_dialog_show(const String &p_title, const String &p_current_directory, const String &p_filename,
                           bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters,
                           const Callable &p_callback, WindowID p_window_id) override {
        last = varray(p_title, p_mode, p_window_id);
        // ERR_BUSY is distinct from OK, so the return value can be traced back through the
        // old-signature bind.
        return ERR_BUSY;
    }
    RID accessibility_create_sub_text_edit_elements(const RID &p_parent_rid, const RID &p_shaped_text,
                                                    float p_min_height, int p_insert_pos,
                                                    bool p_is_last_line) override {
        last = varray(p_min_height, p_insert_pos, p_is_last_line);
        // A fixed, recognizable RID lets the old-signature call be checked by its result.
        return RID::from_uint64(77);
    }

    static Array varray() { return Array(); }
    template <typename... Args>
    static Array varray(const Args &...p_args) {
        Array result;
        (result.push_back(Variant(p_args)), ...);
        return result;
    }
};

// Methods with the old signatures, only to compute their hashes.
class BindsTestOldSignatures : public Object {
public:
    // These signatures lack the trailing window id and last-line flag; binds made from them only
    // supply hashes to look up the registered old versions.
    Error old_file_dialog_show(const String &, const String &, const String &, bool, DisplayServer::FileDialogMode,
                               const Vector<String> &, const Callable &) {
        return OK;
    }
    RID old_sub_text_edit(const RID &, const RID &, float, int) { return RID(); }
};

using BindsTest = DisplayServerFixture<BindsTestServer>;

// Collects DisplayServer's own bound method names in table order; true leaves out inherited
// methods.
std::vector<std::string> binds_test_methods() {
    List<MethodInfo> methods;
    ClassDB::get_method_list("DisplayServer", &methods, true);
    std::vector<std::string> names;
    for (const MethodInfo &info : methods) {
        names.emplace_back(String(info.name).utf8().get_data());
    }
    return names;
}

// Returns the position of p_name or -1 when it is not bound.
int binds_test_index(const std::vector<std::string> &p_names, const char *p_name) {
    const auto it = std::find(p_names.begin(), p_names.end(), p_name);
    return it == p_names.end() ? -1 : int(it - p_names.begin());
}

} // namespace

TEST_F(BindsTest, MethodTableHasBothHalvesInOrder) {
    const std::vector<std::string> names = binds_test_methods();
    // 149 + 122 = 271 methods: index 148 ends the first half and index 149 starts the second.
    ASSERT_EQ(names.size(), 149u + 122u);
    EXPECT_EQ(names[0], "has_feature");
    EXPECT_EQ(names[148], "window_set_color");
    EXPECT_EQ(names[149], "accessibility_should_increase_contrast");
    EXPECT_EQ(names.back(), "has_additional_outputs");

    // The places where the table departs from the declaration order.
    const std::vector<std::pair<const char *, const char *>> next_to = {
        {"global_menu_set_item_hover_callbacks", "global_menu_set_item_key_callback"},
        {"screen_get_scale", "is_touchscreen_available"},
        {"accessibility_set_window_focused", "accessibility_update_set_focus"},
        {"has_hardware_keyboard", "set_hardware_keyboard_connection_change_callback"},
        {"set_hardware_keyboard_connection_change_callback", "cursor_set_shape"},
        {"delete_status_indicator", "tablet_get_driver_count"},
        {"tts_set_utterance_callback", "_tts_post_utterance_event"},
    };
    // Each pair must sit side by side, the second right after the first.
    for (const auto &pair : next_to) {
        const int first = binds_test_index(names, pair.first);
        ASSERT_GE(first, 0) << pair.first;
        EXPECT_EQ(binds_test_index(names, pair.second), first + 1) << pair.first << " then " << pair.second;
    }

    // Operations scripts cannot reach.
    for (const char *hidden :
         {"mouse_set_mode_override", "mouse_is_mode_override_enabled", "create_sub_window", "show_window",
          "delete_sub_window", "window_attach_instance_id", "get_focused_window", "can_any_window_draw",
          "window_get_scale", "tts_post_utterance_event", "accessibility_update_if_active", "embed_process",
          "swap_buffers", "set_context", "gl_window_make_current", "release_rendering_thread",
          "accessibility_set_window_callbacks"}) {
        // An index of -1 means the method is not bound at all.
        EXPECT_EQ(binds_test_index(names, hidden), -1) << hidden;
    }
    EXPECT_FALSE(ClassDB::can_instantiate("DisplayServer"));
    EXPECT_EQ(ClassDB::get_parent_class("DisplayServer"), "Object");
}

TEST_F(BindsTest, MissingTrailingArgumentsTakeTheirDefaults) {
    struct Case {
        const char *method;
        std::vector<Variant> args;
        Array expected;
    };
    // Each case gives fewer arguments than the method takes; for example, window_set_title with
    // only "Main" must reach the server with window 0, and screen_get_size with none must get
    // screen -1.
    const std::vector<Case> cases = {
        {"window_set_title", {"Main"}, BindsTestServer::varray("Main", 0)},
        {"screen_get_size", {}, BindsTestServer::varray(-1)},
        {"tts_speak", {"hi", "v"}, BindsTestServer::varray("hi", "v", 50, 1.0, 1.0, int64_t(0), false)},
        {"global_menu_add_item",
         {"_main", "Open"},
         BindsTestServer::varray("_main", "Open", Callable(), Callable(), Variant(), int64_t(0), -1)},
        {"virtual_keyboard_show", {"abc"}, BindsTestServer::varray("abc", Rect2(), 0, -1, -1, -1)},
        {"cursor_set_custom_image", {Variant()}, BindsTestServer::varray(0, Vector2())},
        {"file_dialog_show",
         {"t", "/", "f", false, 2, PackedStringArray(), Callable()},
         BindsTestServer::varray("t", 2, 0)},
        {"accessibility_create_sub_text_edit_elements", {RID(), RID(), 1.5}, BindsTestServer::varray(1.5, -1, false)},
        // One argument too many is ignored.
        {"window_set_title", {"Extra", 0, "surplus"}, BindsTestServer::varray("Extra", 0)},
        // An Image where a texture is expected arrives as no icon.
        {"global_menu_set_item_icon",
         {"_main", 0, Image::create_empty(2, 2, false, Image::FORMAT_RGBA8)},
         BindsTestServer::varray(true)},
    };
    for (const Case &c : cases) {
        server->last = Array();
        call(c.method, c.args);
        // The recorded arguments are printed on failure to show which default went wrong.
        EXPECT_EQ(server->last, c.expected) << c.method << ": " << display_test_text(Variant(server->last).stringify());
    }

    // The number of trailing parameters with defaults; window_set_exclusive has none.
    const std::vector<std::pair<const char *, int>> default_counts = {
        {"global_menu_add_item", 5},
        {"global_menu_add_multistate_item", 5},
        {"screen_get_size", 1},
        {"window_set_exclusive", 0},
        {"tts_speak", 5},
    };
    for (const auto &count : default_counts) {
        EXPECT_EQ(method(count.first)->get_default_count(), count.second) << count.first;
    }

    // The multistate adder needs its root, text and both state counts.
    Callable::CallError error;
    const Variant root = "_main";
    const Variant text = "Mode";
    const Variant states = 3;
    const Variant *three[] = {&root, &text, &states};
    // Three arguments are too few, so the bind refuses the call before the server is reached.
    method("global_menu_add_multistate_item")->call(server, three, 3, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
}

TEST_F(BindsTest, ArgumentInformationNamesEnumsBitFieldsAndIds) {
    const PropertyInfo feature = method("has_feature")->get_argument_info(0);
    EXPECT_EQ(feature.type, Variant::INT);
    EXPECT_EQ(feature.class_name, "DisplayServer.Feature");
    // Enum arguments carry their qualified enum name and the enum usage flag.
    EXPECT_TRUE(feature.usage & PROPERTY_USAGE_CLASS_IS_ENUM);

    const PropertyInfo buttons = method("mouse_get_button_state")->get_return_info();
    EXPECT_EQ(buttons.class_name, "MouseButtonMask");
    EXPECT_TRUE(buttons.usage & PROPERTY_USAGE_CLASS_IS_BITFIELD);

    EXPECT_EQ(method("window_get_attached_instance_id")->get_return_info().hint, PROPERTY_HINT_INT_IS_OBJECTID);
    const PropertyInfo icon = method("global_menu_add_icon_item")->get_argument_info(1);
    EXPECT_EQ(icon.hint, PROPERTY_HINT_RESOURCE_TYPE);
    EXPECT_EQ(icon.hint_string, "Texture2D");
    EXPECT_EQ(method("tts_get_voices")->get_return_info().hint_string, "Dictionary");
    // This method returns a Variant INT.
    EXPECT_EQ(method("accessibility_should_increase_contrast")->get_return_info().type, Variant::INT);
    EXPECT_TRUE(method("get_screen_count")->is_const());
    EXPECT_FALSE(method("global_menu_add_item")->is_const());
    EXPECT_TRUE(method("beep")->is_const());
    EXPECT_TRUE(method("get_name")->get_method_info().arguments.is_empty());
}

TEST_F(BindsTest, OldSignaturesAreFoundByHashAndAppendTheMainWindow) {
    BindsTestOldSignatures owner;
    // These binds exist only to read their hashes and are deleted right after.
    MethodBind *old_dialog = create_method_bind(&BindsTestOldSignatures::old_file_dialog_show);
    MethodBind *old_text_edit = create_method_bind(&BindsTestOldSignatures::old_sub_text_edit);
    Vector<Variant> old_defaults;
    old_defaults.push_back(-1);
    // The default is set before the hash is read, so the hash is taken with one default argument
    // in place.
    old_text_edit->set_default_arguments(old_defaults);
    const uint32_t dialog_hash = old_dialog->get_hash();
    const uint32_t text_edit_hash = old_text_edit->get_hash();
    memdelete(old_dialog);
    memdelete(old_text_edit);

    MethodBind *current = method("file_dialog_show");
    // The current hash resolves to the current bind itself.
    EXPECT_EQ(ClassDB::get_method_with_compatibility("DisplayServer", "file_dialog_show", current->get_hash()),
              current);
    MethodBind *compat = ClassDB::get_method_with_compatibility("DisplayServer", "file_dialog_show", dialog_hash);
    ASSERT_NE(compat, nullptr);
    ASSERT_NE(compat, current);
    // The old bind takes 7 arguments, one fewer than the current method.
    EXPECT_EQ(compat->get_argument_count(), 7);

    const Variant title = "t", dir = "/", file = "f", hidden = false, mode = 4, callback = Callable();
    const Variant filters = PackedStringArray();
    const Variant *args[] = {&title, &dir, &file, &hidden, &mode, &filters, &callback};
    Callable::CallError error;
    // The old bind forwards to the server's override, so its result is the ERR_BUSY returned
    // there.
    EXPECT_EQ(compat->call(server, args, 7, error), Variant(ERR_BUSY));
    // The window argument the old signature lacks arrives as 0.
    EXPECT_EQ(server->last, BindsTestServer::varray("t", 4, 0));

    MethodBind *text_edit = ClassDB::get_method_with_compatibility(
        "DisplayServer", "accessibility_create_sub_text_edit_elements", text_edit_hash);
    ASSERT_NE(text_edit, nullptr);
    EXPECT_NE(text_edit, method("accessibility_create_sub_text_edit_elements"));
    const Variant parent = RID(), shaped = RID(), height = 2.0, position = 3;
    const Variant *four[] = {&parent, &shaped, &height, &position};
    // Four arguments reach the override with p_is_last_line filled in as false.
    EXPECT_EQ(text_edit->call(server, four, 4, error), Variant(RID::from_uint64(77)));
    EXPECT_EQ(server->last, BindsTestServer::varray(2.0, 3, false));

    // A method with no older signature is still found by its current hash.
    EXPECT_NE(ClassDB::get_method_with_compatibility("DisplayServer", "file_dialog_with_options_show",
                                                     method("file_dialog_with_options_show")->get_hash()),
              nullptr);
}

TEST_F(BindsTest, ConstantsKeepTheirValuesAndEnumerations) {
    struct Constant {
        const char *name;
        int64_t value;
        const char *enumeration;
    };
    const std::vector<Constant> constants = {
        {"FEATURE_GLOBAL_MENU", 0, "Feature"},
        {"FEATURE_CLIPBOARD_PRIMARY", 18, "Feature"},
        {"FEATURE_ACCESSIBILITY_SCREEN_READER", 34, "Feature"},
        {"ROLE_TOOLTIP", 45, "AccessibilityRole"},
        {"ACTION_CUSTOM", 22, "AccessibilityAction"},
        {"SCROLL_HINT_RIGHT_EDGE", 5, "AccessibilityScrollHint"},
        {"MOUSE_MODE_MAX", 5, "MouseMode"},
        {"SCREEN_WITH_MOUSE_FOCUS", -4, ""},
        {"INVALID_INDICATOR_ID", -1, ""},
        {"CURSOR_MAX", 17, "CursorShape"},
        {"WINDOW_FLAG_MAX", 13, "WindowFlags"},
        {"WINDOW_EDGE_MAX", 8, "WindowResizeEdge"},
        {"EGL_CONFIG", 5, "HandleType"},
        {"TTS_UTTERANCE_BOUNDARY", 3, "TTSUtteranceEvent"},
    };
    // Each constant must exist, keep its value and belong to the named enumeration, or to none
    // when the name is empty.
    for (const Constant &constant : constants) {
        bool found = false;
        EXPECT_EQ(ClassDB::get_integer_constant("DisplayServer", constant.name, &found), constant.value)
            << constant.name;
        EXPECT_TRUE(found) << constant.name;
        EXPECT_EQ(ClassDB::get_integer_constant_enum("DisplayServer", constant.name), constant.enumeration)
            << constant.name;
    }
    // This constant is not registered, even though it shares a prefix with the utterance event
    // constants.
    EXPECT_FALSE(ClassDB::has_integer_constant("DisplayServer", "TTS_UTTERANCE_MAX"));

    List<String> names;
    // true leaves out inherited constants, so the first and last entries are DisplayServer's own,
    // in registration order.
    ClassDB::get_integer_constant_list("DisplayServer", &names, true);
    ASSERT_FALSE(names.is_empty());
    EXPECT_EQ(names.front()->get(), "FEATURE_GLOBAL_MENU");
    EXPECT_EQ(names.back()->get(), "TTS_UTTERANCE_BOUNDARY");
}
