/*
 * Tests the built-in input actions: the table that InputMap::get_builtins returns (size, order,
 * kinds of event, caching), the modifier choices on chosen entries, how ProjectSettings exposes
 * that table with macOS variants picked by an OS feature, and how load_from_project_settings
 * rebuilds the action list from "input/" settings. FeatureTestOS lets a parameterised fixture turn
 * the "macos" feature on or off for each run. The fixture creates the OS before the settings
 * object and deletes them in reverse order. It then erases every action, so each test starts from
 * an empty map.
 */
#include "input_test_utils.h"

#include "core/config/project_settings.h"
#include "platform/macos/os_host.h"

namespace {

// An OS that reports the "macos" feature or not, as the test chooses.
class FeatureTestOS : public OS_Host {
public:
    // Set by the fixture after initialize but before ProjectSettings is created, so anything that
    // object reads at construction already sees the parameter.
    bool macos = false;
    // Reports support only for the exact name "macos" and only while the flag is set. Every other
    // feature reads as unsupported.
    bool _check_internal_feature_support(const String &p_feature) override { return macos && p_feature == "macos"; }
};

// Walks the list in order and returns the event at p_index as a key reference. An index past the
// end yields an empty reference, which each caller's is_valid assertion catches.
Ref<InputEventKey> only_key(const List<Ref<InputEvent>> &p_events, int p_index) {
    int i = 0;
    for (const Ref<InputEvent> &event : p_events) {
        // Post-increment compares before counting, so index 0 is the first event.
        if (i++ == p_index) {
            return event;
        }
    }
    return Ref<InputEventKey>();
}

TEST(InputMapBuiltins, TableShapeAndCache) {
    InputMap *map = InputMap::get_singleton();
    const HashMap<String, List<Ref<InputEvent>>> &builtins = map->get_builtins();
    // 91 entries, counting the 19 ".macos" variants and the three actions that have no events.
    ASSERT_EQ(builtins.size(), 91);
    // Equal addresses show that the table is kept and returned by reference, not rebuilt on each
    // call.
    EXPECT_EQ(&map->get_builtins(), &builtins);

    int keys = 0, buttons = 0, motions = 0, variants = 0;
    String previous;
    String first, last;
    for (const KeyValue<String, List<Ref<InputEvent>>> &entry : builtins) {
        // Keys are never empty, so this captures only the first key. Together with the variant
        // check below, it relies on iteration following the table's own order.
        if (first.is_empty()) {
            first = entry.key;
        }
        last = entry.key;
        // The check uses the previous key, so for example "ui_close_dialog.macos" must come
        // directly after "ui_close_dialog" or the expectation fails.
        if (entry.key.ends_with(".macos")) {
            variants++;
            // Each variant stands right after its base.
            EXPECT_EQ(previous + ".macos", entry.key);
        }
        for (const Ref<InputEvent> &event : entry.value) {
            // Each comparison adds 0 or 1, so the three counters total the events of each class
            // across every list.
            keys += Object::cast_to<InputEventKey>(event.ptr()) != nullptr;
            buttons += Object::cast_to<InputEventJoypadButton>(event.ptr()) != nullptr;
            motions += Object::cast_to<InputEventJoypadMotion>(event.ptr()) != nullptr;
            // Every joypad event in the table must carry DEVICE_ID_EMULATION. The streamed action
            // name identifies the failing entry.
            if (!Object::cast_to<InputEventKey>(event.ptr())) {
                EXPECT_EQ(event->get_device(), InputEvent::DEVICE_ID_EMULATION) << input_text(entry.key);
            }
        }
        previous = entry.key;
    }
    EXPECT_EQ(input_text(first), "ui_accept");
    EXPECT_EQ(input_text(last), "ui_colorpicker_delete_preset");
    // 111 keys + 6 buttons + 4 motions = 121 events over all 91 lists.
    EXPECT_EQ(keys, 111);
    EXPECT_EQ(buttons, 6);
    EXPECT_EQ(motions, 4);
    EXPECT_EQ(variants, 19);

    // A second call builds nothing new: the very same event objects come back.
    const InputEvent *accept_first = builtins["ui_accept"].front()->get().ptr();
    EXPECT_EQ(map->get_builtins()["ui_accept"].front()->get().ptr(), accept_first);

    // These three actions exist with empty lists. The settings test below shows
    // ui_text_backspace_all_to_left gaining one event only through its ".macos" variant.
    for (const char *empty :
         {"ui_accessibility_drag_and_drop", "ui_text_backspace_all_to_left", "ui_text_delete_all_to_right"}) {
        ASSERT_TRUE(builtins.has(empty));
        EXPECT_EQ(builtins[empty].size(), 0) << empty;
    }
}

TEST(InputMapBuiltins, ModifierChoices) {
    const HashMap<String, List<Ref<InputEvent>>> &builtins = InputMap::get_singleton()->get_builtins();
    // with_modifiers is the keycode OR-ed with its mask, as get_keycode_with_modifiers returns it.
    // For example, ui_undo expects META|Z with autoremap true, which means its entry was written
    // as CMD_OR_CTRL and stored as META.
    struct Row {
        const char *action;
        int index;
        Key with_modifiers;
        bool autoremap;
    } rows[] = {
        {"ui_undo", 0, KeyModifierMask::META | Key::Z, true},
        {"ui_redo", 0, KeyModifierMask::META | KeyModifierMask::SHIFT | Key::Z, true},
        {"ui_close_dialog.macos", 0, KeyModifierMask::META | Key::W, false},
        {"ui_close_dialog.macos", 1, Key::ESCAPE, false},
        {"ui_text_select_word_under_caret.macos", 0, KeyModifierMask::META | KeyModifierMask::CTRL | Key::G, false},
        {"ui_focus_mode", 0, KeyModifierMask::CTRL | Key::M, false},
        {"ui_text_completion_query", 0, KeyModifierMask::CTRL | Key::SPACE, false},
        {"ui_unicode_start", 0, KeyModifierMask::SHIFT | KeyModifierMask::CTRL | Key::U, false},
        {"ui_text_caret_line_start.macos", 0, KeyModifierMask::CTRL | Key::A, false},
        {"ui_graph_delete", 0, Key::KEY_DELETE, false},
        {"ui_swap_input_direction", 0, KeyModifierMask::META | Key::QUOTELEFT, true},
    };
    // Each row also requires physical keycode NONE, so these built-ins bind by keycode alone.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.action);
        const Ref<InputEventKey> key = only_key(builtins[row.action], row.index);
        ASSERT_TRUE(key.is_valid());
        EXPECT_EQ(key->get_keycode_with_modifiers(), row.with_modifiers);
        EXPECT_EQ(key->is_command_or_control_autoremap(), row.autoremap);
        EXPECT_EQ(key->get_physical_keycode(), Key::NONE);
    }
    // ui_left holds three events, and the last is a LEFT_X stick motion at -1.
    const List<Ref<InputEvent>> &left = builtins["ui_left"];
    ASSERT_EQ(left.size(), 3);
    const Ref<InputEventJoypadMotion> stick = left.back()->get();
    ASSERT_TRUE(stick.is_valid());
    EXPECT_EQ(stick->get_axis(), JoyAxis::LEFT_X);
    EXPECT_EQ(stick->get_axis_value(), -1.0f);
    // The first event of ui_select must be the Y joypad button, not a key.
    const Ref<InputEventJoypadButton> select = builtins["ui_select"].front()->get();
    ASSERT_TRUE(select.is_valid());
    EXPECT_EQ(select->get_button_index(), JoyButton::Y);
}

// The settings store defines the built-ins from the input map, and the map loads them back.
class BuiltinSettingsTest : public testing::TestWithParam<bool> {
protected:
    // Owned by the fixture: created in SetUp, deleted in TearDown.
    FeatureTestOS *os = nullptr;
    ProjectSettings *settings = nullptr;

    // The OS is initialized and its flag set before ProjectSettings exists, because the settings'
    // contents must already reflect the parameter.
    void SetUp() override {
        os = new FeatureTestOS;
        os->initialize();
        os->macos = GetParam();
        settings = memnew(ProjectSettings);
    }
    // Teardown deletes in the reverse order of creation. It then erases every action, because
    // load_from_project_settings leaves actions in the singleton map that would otherwise leak
    // into the next test. The names are copied into an array first, so erasing does not disturb
    // the walk.
    void TearDown() override {
        memdelete(settings);
        os->finalize_core();
        delete os;
        const TypedArray<StringName> actions = InputMap::get_singleton()->get_actions();
        for (int i = 0; i < actions.size(); i++) {
            InputMap::get_singleton()->erase_action(actions[i]);
        }
    }
};

// With the feature on, the stored all-to-left action holds one Backspace key with command
// autoremap. With it off, the list stays as empty as the base table. Both keep deadzone 0.5.
TEST_P(BuiltinSettingsTest, MacosVariantsWinOnlyWithTheFeature) {
    const bool macos = GetParam();
    const Dictionary all_to_left = settings->get_setting_with_override("input/ui_text_backspace_all_to_left");
    EXPECT_EQ(double(all_to_left["deadzone"]), 0.5);
    const Array events = all_to_left["events"];
    ASSERT_EQ(events.size(), macos ? 1 : 0);
    if (macos) {
        const Ref<InputEventKey> key = events[0];
        ASSERT_TRUE(key.is_valid());
        EXPECT_EQ(key->get_keycode(), Key::BACKSPACE);
        EXPECT_TRUE(key->is_command_or_control_autoremap());
    }
    // The stored arrays hold the table's own events.
    const Array accept = Dictionary(settings->get_setting("input/ui_accept"))["events"];
    ASSERT_EQ(accept.size(), 3);
    // Pointer equality shows that the settings array holds the same event object as the table, not
    // a copy.
    EXPECT_EQ(Ref<InputEvent>(accept[0]).ptr(),
              InputMap::get_singleton()->get_builtins()["ui_accept"].front()->get().ptr());

    InputMap *map = InputMap::get_singleton();
    // Turns the "input/" settings into actions in the map, so the checks below read what was
    // loaded.
    map->load_from_project_settings();
    ASSERT_TRUE(map->has_action("ui_text_backspace_all_to_left"));
    EXPECT_FLOAT_EQ(map->action_get_deadzone("ui_text_backspace_all_to_left"), 0.5f);
    EXPECT_EQ(map->action_get_events("ui_text_backspace_all_to_left")->size(), macos ? 1 : 0);

    // Word-wise deletion: Option+Backspace on macOS, Command+Backspace elsewhere.
    const Ref<InputEvent> option_backspace = make_key(KeyModifierMask::ALT | Key::BACKSPACE);
    const Ref<InputEvent> command_backspace = make_key(KeyModifierMask::META | Key::BACKSPACE);
    EXPECT_EQ(option_backspace->is_action_pressed("ui_text_backspace_word"), macos);
    EXPECT_EQ(command_backspace->is_action_pressed("ui_text_backspace_word"), !macos);
    EXPECT_EQ(command_backspace->is_action_pressed("ui_text_backspace_all_to_left"), macos);
    // A button from device 3 still triggers ui_left, whose joypad entries use the emulation device
    // id.
    EXPECT_TRUE(make_joy_button(JoyButton::DPAD_LEFT, true, 3)->is_action_pressed("ui_left"));
}

// Runs each test of the fixture twice, with the parameter false and true, and names the runs "Off"
// and "On".
INSTANTIATE_TEST_SUITE_P(MacosFeature, BuiltinSettingsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &p_info) { return p_info.param ? "On" : "Off"; });

using LoadSettingsTest = BuiltinSettingsTest;

// Five values are stored for "jump": a key, an integer, a null, a Shortcut and a button. Only the
// key and the button become events, which gives the 2 checked below. A non-dictionary setting
// still gives an action, with deadzone 0.2 and no events.
TEST_P(LoadSettingsTest, ActionsComeFromInputSettings) {
    Dictionary whole;
    // The integer 1 is read back as a deadzone of 1.0f.
    whole["deadzone"] = 1;
    Array events;
    events.push_back(make_key(Key::J));
    events.push_back(42);
    events.push_back(Variant());
    events.push_back(Ref<Shortcut>(memnew(Shortcut)));
    events.push_back(make_joy_button(JoyButton::B));
    whole["events"] = events;
    settings->set_setting("input/jump", whole);
    settings->set_setting("input/odd", "not a dictionary");
    settings->set_setting("input/menu/open", Dictionary());
    // This key starts with "input_devices/" rather than "input/", so no action named after its
    // remainder appears.
    settings->set_setting("input_devices/pointing/emulate_touch_from_mouse", true);

    InputMap *map = InputMap::get_singleton();
    // This action is gone after loading, so a load replaces the action list rather than merging
    // into it.
    map->add_action("added_at_run_time");
    ChangeCounter *counter = memnew(ChangeCounter);
    // The signal must fire exactly once per load.
    map->connect("project_settings_loaded", Callable(counter, "hit"));
    map->load_from_project_settings();
    EXPECT_EQ(counter->hits, 1);
    // Disconnected before the counter is freed, so the connection never refers to a deleted
    // object.
    map->disconnect("project_settings_loaded", Callable(counter, "hit"));
    memdelete(counter);

    EXPECT_FALSE(map->has_action("added_at_run_time"));
    EXPECT_FALSE(map->has_action("pointing/emulate_touch_from_mouse"));
    EXPECT_FLOAT_EQ(map->action_get_deadzone("jump"), 1.0f);
    EXPECT_EQ(map->action_get_events("jump")->size(), 2);
    EXPECT_FLOAT_EQ(map->action_get_deadzone("odd"), 0.2f);
    EXPECT_EQ(map->action_get_events("odd")->size(), 0);
    // An empty dictionary is enough to create an action, and the name keeps everything after
    // "input/", slash included.
    EXPECT_TRUE(map->has_action("menu/open"));
    // The built-ins come first, in their table order.
    EXPECT_EQ(StringName(map->get_actions()[0]), StringName("ui_accept"));
}

// Loading does not depend on the feature, so this suite runs only with it off.
INSTANTIATE_TEST_SUITE_P(MacosFeature, LoadSettingsTest, testing::Values(false));

} // namespace
