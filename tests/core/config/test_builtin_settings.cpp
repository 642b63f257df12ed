/*
 * Checks the built-in project setting definitions that a new ProjectSettings holds: default values
 * and types, usage flags, hints and hint strings for sample rows, the totals and order of all
 * definitions, rows that carry only editor information until their key is set, and built-in input
 * actions that become hidden settings at a fixed place in the order.
 */
#include "settings_fixture.h"

#include "core/io/compression.h"

namespace {

using BuiltinSettings = SettingsTest;

// Linear search by name; the returned pointer is valid only while the list lives.
const PropertyInfo *find_property(const List<PropertyInfo> &p_list, const char *p_name) {
    for (const PropertyInfo &info : p_list) {
        if (info.name == p_name) {
            return &info;
        }
    }
    return nullptr;
}

TEST_F(BuiltinSettings, DefaultsFlagsAndHints) {
    // flags holds only the usage bits beyond storage and editor visibility; the check below adds
    // those.
    struct Row {
        const char *key;
        Variant value;
        uint32_t flags;
        PropertyHint hint;
        const char *hint_text;
    } rows[] = {
        {"application/config/name", String(), PROPERTY_USAGE_EDITOR_BASIC_SETTING, PROPERTY_HINT_NONE, ""},
        {"application/config/name_localized", Dictionary(), 0, PROPERTY_HINT_LOCALIZABLE_STRING, ""},
        {"application/config/tags", PackedStringArray(), PROPERTY_USAGE_INTERNAL, PROPERTY_HINT_NONE, ""},
        {"application/run/main_scene", String(), PROPERTY_USAGE_EDITOR_BASIC_SETTING, PROPERTY_HINT_FILE,
         "*.tscn,*.scn,*.res"},
        {"application/config/use_hidden_project_data_directory", true, PROPERTY_USAGE_RESTART_IF_CHANGED,
         PROPERTY_HINT_NONE, ""},
        {"application/run/main_loop_type", "SceneTree", 0, PROPERTY_HINT_NONE, ""},
        {"display/window/size/viewport_width", 1152, PROPERTY_USAGE_EDITOR_BASIC_SETTING, PROPERTY_HINT_RANGE,
         "1,7680,1,or_greater"},
        {"display/window/size/initial_position_type", 1, PROPERTY_USAGE_EDITOR_BASIC_SETTING, PROPERTY_HINT_ENUM,
         "Absolute:0,Center of Primary Screen:1,Center of Other Screen:3,Center of Screen With Mouse Pointer:4,"
         "Center of Screen With Keyboard Focus:5"},
        {"display/window/size/initial_position", Vector2i(), PROPERTY_USAGE_EDITOR_BASIC_SETTING, PROPERTY_HINT_NONE,
         ""},
        {"audio/general/2d_panning_strength", 0.5, PROPERTY_USAGE_RESTART_IF_CHANGED, PROPERTY_HINT_RANGE, "0,2,0.01"},
        {"audio/general/default_playback_type.web", 1, 0, PROPERTY_HINT_ENUM, "Stream,Sample"},
        {"display/window/stretch/mode", "disabled", PROPERTY_USAGE_EDITOR_BASIC_SETTING, PROPERTY_HINT_ENUM,
         "disabled,canvas_items,viewport"},
        {"compression/formats/zstd/compression_level", Compression::zstd_level, 0, PROPERTY_HINT_RANGE, "1,22,1"},
        {"compression/formats/gzip/compression_level", -1, 0, PROPERTY_HINT_RANGE, "-1,9,1"},
        {"rendering/rendering_device/d3d12/max_resource_descriptors", 65536, PROPERTY_USAGE_RESTART_IF_CHANGED,
         PROPERTY_HINT_RANGE, "512,1000000"},
        {"gui/timers/tooltip_delay_sec", 0.5, 0, PROPERTY_HINT_RANGE, "0,5,0.01,or_greater"},
        {"navigation/pathfinding/max_threads", 4, 0, PROPERTY_HINT_NONE, ""},
    };

    List<PropertyInfo> list;
    settings->get_property_list(&list);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        ASSERT_TRUE(settings->has_setting(row.key));
        const Variant value = settings->get_setting(row.key);
        // Type is compared separately so a value of another type cannot pass by comparing equal.
        EXPECT_EQ(value.get_type(), row.value.get_type());
        EXPECT_TRUE(value == row.value);
        const PropertyInfo *info = find_property(list, row.key);
        ASSERT_NE(info, nullptr);
        // Internal rows are stored but not shown in the editor; all others get both bits, e.g.
        // tags expect STORAGE|INTERNAL and the name expects STORAGE|EDITOR|EDITOR_BASIC_SETTING.
        const uint32_t visible = (row.flags & PROPERTY_USAGE_INTERNAL) ? PROPERTY_USAGE_STORAGE
                                                                       : PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR;
        EXPECT_EQ(info->usage, visible | row.flags);
        EXPECT_EQ(info->hint, row.hint);
        EXPECT_EQ(settings_text(info->hint_string), row.hint_text);
    }
}

TEST_F(BuiltinSettings, CountsAndOrder) {
    int definitions = 0, basic = 0, restart = 0, internal = 0;
    List<PropertyInfo> list;
    settings->get_property_list(&list);
    for (const PropertyInfo &info : list) {
        // Property entries that are not settings are skipped and not counted.
        if (!settings->has_setting(info.name)) {
            continue;
        }
        // Every built-in definition's order is below the base used for settings added later.
        ASSERT_LT(settings->get_order(info.name), ProjectSettings::NO_BUILTIN_ORDER_BASE);
        definitions++;
        basic += (info.usage & PROPERTY_USAGE_EDITOR_BASIC_SETTING) != 0;
        restart += (info.usage & PROPERTY_USAGE_RESTART_IF_CHANGED) != 0;
        internal += (info.usage & PROPERTY_USAGE_INTERNAL) != 0;
    }
    // 115 definitions take orders 0 to 114, from the application name to the navmesh warning
    // checked below.
    EXPECT_EQ(definitions, 115);
    EXPECT_EQ(basic, 29);
    EXPECT_EQ(restart, 15);
    EXPECT_EQ(internal, 6);
    EXPECT_EQ(settings->get_order("application/config/name"), 0);
    EXPECT_EQ(settings->get_order("navigation/3d/warnings/navmesh_cell_size_mismatch"), 114);
}

TEST_F(BuiltinSettings, InformationOnlyRowsWaitForTheirKeys) {
    // A row carrying only editor information has no value until the key is set.
    EXPECT_FALSE(settings->has_setting("display/window/vsync/vsync_mode"));
    // The input prefix is hidden even when no input action exists.
    ErrorCapture capture;
    // Adding the input prefix with no input actions defined adds one report.
    settings->add_hidden_prefix("input/");
    EXPECT_EQ(capture.reports.size(), 1u);

    // Once the key is set, the stored row's enum hint applies to it.
    settings->set_setting("display/window/vsync/vsync_mode", 1);
    List<PropertyInfo> list;
    settings->get_property_list(&list);
    const PropertyInfo *info = find_property(list, "display/window/vsync/vsync_mode");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->hint, PROPERTY_HINT_ENUM);
    EXPECT_EQ(settings_text(info->hint_string), "Disabled,Enabled,Adaptive,Mailbox");
}

// One action with a single event and one with none, so both filled and empty event arrays are
// checked.
ProjectSettings::BuiltinInputActions two_actions() {
    ProjectSettings::BuiltinInputActions actions;
    Array accept_events;
    accept_events.push_back(13);
    actions.insert("ui_accept", accept_events);
    actions.insert("ui_none", Array());
    return actions;
}

class BuiltinInputSettings : public SettingsTest {
protected:
    void SetUp() override {
        // Must be set before the base SetUp builds the ProjectSettings, since the actions are read
        // there; reset after teardown so other fixtures see none.
        ProjectSettings::builtin_input_actions = &two_actions;
        SettingsTest::SetUp();
    }
    void TearDown() override {
        SettingsTest::TearDown();
        ProjectSettings::builtin_input_actions = nullptr;
    }
};

TEST_F(BuiltinInputSettings, ActionsBecomeHiddenSettingsInTheirPlace) {
    // Each action becomes a dictionary with "deadzone" first, set to 0.5, and its events.
    const Dictionary accept = settings->get_setting("input/ui_accept");
    ASSERT_EQ(accept.size(), 2);
    EXPECT_EQ(settings_text(accept.keys()[0]), "deadzone");
    EXPECT_EQ(double(accept["deadzone"]), 0.5);
    EXPECT_EQ(Array(accept["events"]).size(), 1);
    EXPECT_EQ(Array(Dictionary(settings->get_setting("input/ui_none"))["events"]).size(), 0);

    // Actions are inserted right after the audio mix setting in the given order, pushing the next
    // built-in row back by the action count.
    const int before = settings->get_order("audio/general/ios/mix_with_others");
    EXPECT_EQ(settings->get_order("input/ui_accept"), before + 1);
    EXPECT_EQ(settings->get_order("input/ui_none"), before + 2);
    EXPECT_EQ(settings->get_order("display/window/subwindows/embed_subwindows"), before + 3);

    List<PropertyInfo> list;
    settings->get_property_list(&list);
    // Usage is storage only: saved with the project but hidden from the editor.
    EXPECT_EQ(find_property(list, "input/ui_accept")->usage, uint32_t(PROPERTY_USAGE_STORAGE));
}

} // namespace
