/*
 * Defines the engine's built-in project settings from one constant table, which
 * _define_builtin_settings walks in order. Each row goes through builtin_default to get a Variant,
 * which is registered with _GLOBAL_DEF along with the row's flag bits, and property info is added
 * when the row has a hint. Two row kinds skip that path. An information-only row writes only
 * custom_prop_info, and the single input-actions row hands off to _add_builtin_input_map at its
 * place in the table, so the actions take their listing order from that position. Live rows read a
 * compression variable at definition time, so its current value becomes the default. After the
 * walk, the input/ prefix is registered as hidden.
 */
#include "core/config/project_settings.h"

#include "core/io/compression.h"
#include "core/version.h"

// The engine's own settings, defined by the constructor. Their order here is
// their listing order. Settings of other subsystems are defined by those.

namespace {

// Tells builtin_default how to build a row's default and tells _define_builtin_settings which path
// the row takes. The first seven kinds build a value from the row's number or text, or an empty or
// zero value of a fixed type.
enum class BuiltinDefault : uint8_t {
    // Default is true when the row's number is nonzero, so 1 gives true and 0 gives false.
    BOOL,
    // The row's number is truncated to a 64-bit integer; whole numbers such as 1152 convert
    // exactly.
    INT,
    // The row's number is used unchanged as a double, for example 0.5 for the panning strengths.
    FLOAT,
    // Default is the row's text decoded as UTF-8; an empty literal gives an empty String.
    TEXT,
    EMPTY_DICTIONARY,
    // Every key of this kind gets an empty PackedStringArray, and in the table all of them also
    // carry the internal flag.
    EMPTY_STRING_LIST,
    // Only the initial window position uses this kind; its default is (0, 0).
    VECTOR2I_ZERO,
    // The current value of a compression parameter.
    LIVE_BOOL,
    // Both live kinds read through the row's live_bool or live_int pointer, which must point to a
    // valid variable; the number field stays 0 and is ignored.
    LIVE_INT,
    // Property information for a key another subsystem defines; nothing is stored.
    INFO_ONLY,
    // Where the built-in input actions are defined.
    INPUT_ACTIONS,
};

// Bit flags combined with | in a row's flags field; _define_builtin_settings masks out each bit
// separately and forwards it to _GLOBAL_DEF.
enum BuiltinFlags : uint8_t {
    // Forwarded as the basic argument of _GLOBAL_DEF.
    SETTING_BASIC = 1 << 0,
    // Forwarded as the restart-needed argument of _GLOBAL_DEF.
    SETTING_RESTART = 1 << 1,
    // Forwarded as the internal argument; the table sets it on the string-list keys and on
    // translation_add_builtin_strings_to_pot.
    SETTING_INTERNAL = 1 << 2,
};

// One table row, filled by aggregate initialization in field order. A row that needs a later field
// such as hint must spell out every field before it, and omitted trailing fields take the defaults
// given here.
struct BuiltinSetting {
    // Setting path, also used as the property name; null only in the input-actions row, whose path
    // never reads it.
    const char *key;
    BuiltinDefault kind;
    // Default for BOOL, INT and FLOAT rows, held as a double for all three; other kinds leave it
    // 0.
    double number = 0;
    // UTF-8 default for TEXT rows; every TEXT row in the table supplies one because
    // builtin_default decodes it.
    const char *text = nullptr;
    // Any mix of the BuiltinFlags bits; 0 defines a plain setting.
    uint8_t flags = 0;
    // On a defined row, PROPERTY_HINT_NONE means no custom property info is set; information-only
    // rows always write their hint.
    PropertyHint hint = PROPERTY_HINT_NONE;
    // Hint string such as a range or comma-separated enum names, decoded as UTF-8 when property
    // info is built.
    const char *hint_text = nullptr;
    // Set only by live rows, each pointing at a Compression variable of the matching type; all
    // other rows leave both pointers null.
    const bool *live_bool = nullptr;
    const int *live_int = nullptr;
};

// Walked front to back by _define_builtin_settings, so row order is definition and listing order.
// A key may appear twice. The d3d12 descriptor limits are first defined as plain INT settings with
// no hint, and an information-only row right after each one adds its range hint.
const BuiltinSetting builtin_settings[] = {
    {"application/config/name", BuiltinDefault::TEXT, 0, "", SETTING_BASIC},
    {"application/config/name_localized", BuiltinDefault::EMPTY_DICTIONARY, 0, nullptr, 0,
     PROPERTY_HINT_LOCALIZABLE_STRING, ""},
    {"application/config/description", BuiltinDefault::TEXT, 0, "", SETTING_BASIC, PROPERTY_HINT_MULTILINE_TEXT, ""},
    {"application/config/version", BuiltinDefault::TEXT, 0, "", SETTING_BASIC},
    {"application/config/tags", BuiltinDefault::EMPTY_STRING_LIST, 0, nullptr, SETTING_INTERNAL},
    {"application/run/main_scene", BuiltinDefault::TEXT, 0, "", SETTING_BASIC, PROPERTY_HINT_FILE,
     "*.tscn,*.scn,*.res"},
    {"application/run/disable_stdout", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"application/run/disable_stderr", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"application/run/print_header", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"application/run/enable_alt_space_menu", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"application/config/use_hidden_project_data_directory", BuiltinDefault::BOOL, 1, nullptr, SETTING_RESTART},
    {"application/config/use_custom_user_dir", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"application/config/custom_user_dir_name", BuiltinDefault::TEXT, 0, "", 0},
    {"application/config/project_settings_override", BuiltinDefault::TEXT, 0, "", 0},
    {"application/config/disable_project_settings_override", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"application/run/main_loop_type", BuiltinDefault::TEXT, 0, "SceneTree", 0},
    {"application/config/auto_accept_quit", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"application/config/quit_on_go_back", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"accessibility/general/accessibility_support", BuiltinDefault::INT, 0, nullptr, SETTING_BASIC, PROPERTY_HINT_ENUM,
     "Auto (When Screen Reader is Running),Always Active,Disabled"},
    {"accessibility/general/updates_per_second", BuiltinDefault::INT, 60, nullptr, SETTING_BASIC, PROPERTY_HINT_RANGE,
     "1,100,1"},
    {"display/window/size/viewport_width", BuiltinDefault::INT, 1152, nullptr, SETTING_BASIC, PROPERTY_HINT_RANGE,
     "1,7680,1,or_greater"},
    {"display/window/size/viewport_height", BuiltinDefault::INT, 648, nullptr, SETTING_BASIC, PROPERTY_HINT_RANGE,
     "1,4320,1,or_greater"},
    {"display/window/size/mode", BuiltinDefault::INT, 0, nullptr, SETTING_BASIC, PROPERTY_HINT_ENUM,
     "Windowed,Minimized,Maximized,Fullscreen,Exclusive Fullscreen"},
    {"display/window/size/initial_position_type", BuiltinDefault::INT, 1, nullptr, SETTING_BASIC, PROPERTY_HINT_ENUM,
     "Absolute:0,Center of Primary Screen:1,Center of Other Screen:3,Center of Screen With Mouse Pointer:4,Center of "
     "Screen With Keyboard Focus:5"},
    {"display/window/size/initial_position", BuiltinDefault::VECTOR2I_ZERO, 0, nullptr, SETTING_BASIC},
    {"display/window/size/initial_screen", BuiltinDefault::INT, 0, nullptr, SETTING_BASIC, PROPERTY_HINT_RANGE,
     "0,64,1,or_greater"},
    {"display/window/size/resizable", BuiltinDefault::BOOL, 1, nullptr, SETTING_BASIC},
    {"display/window/size/borderless", BuiltinDefault::BOOL, 0, nullptr, SETTING_BASIC},
    {"display/window/size/always_on_top", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"display/window/size/transparent", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"display/window/size/extend_to_title", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"display/window/size/no_focus", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"display/window/size/sharp_corners", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"display/window/size/minimize_disabled", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"display/window/size/maximize_disabled", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"display/window/size/window_width_override", BuiltinDefault::INT, 0, nullptr, 0, PROPERTY_HINT_RANGE,
     "0,7680,1,or_greater"},
    {"display/window/size/window_height_override", BuiltinDefault::INT, 0, nullptr, 0, PROPERTY_HINT_RANGE,
     "0,4320,1,or_greater"},
    {"display/window/energy_saving/keep_screen_on", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"animation/warnings/check_invalid_track_paths", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"animation/warnings/check_angle_interpolation_type_conflicting", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", BuiltinDefault::BOOL, 0, nullptr,
     SETTING_RESTART},
    {"audio/buses/default_bus_layout", BuiltinDefault::TEXT, 0, "res://default_bus_layout.tres", SETTING_BASIC,
     PROPERTY_HINT_FILE, "*.tres"},
    {"audio/general/default_playback_type", BuiltinDefault::INT, 0, nullptr, 0, PROPERTY_HINT_ENUM, "Stream,Sample"},
    {"audio/general/default_playback_type.web", BuiltinDefault::INT, 1, nullptr, 0, PROPERTY_HINT_ENUM,
     "Stream,Sample"},
    {"audio/general/text_to_speech", BuiltinDefault::BOOL, 0, nullptr, SETTING_RESTART},
    {"audio/general/2d_panning_strength", BuiltinDefault::FLOAT, 0.5, nullptr, SETTING_RESTART, PROPERTY_HINT_RANGE,
     "0,2,0.01"},
    {"audio/general/3d_panning_strength", BuiltinDefault::FLOAT, 0.5, nullptr, SETTING_RESTART, PROPERTY_HINT_RANGE,
     "0,2,0.01"},
    {"audio/general/ios/session_category", BuiltinDefault::INT, 0, nullptr, 0, PROPERTY_HINT_ENUM,
     "Ambient,Multi Route,Play and Record,Playback,Record,Solo Ambient"},
    {"audio/general/ios/mix_with_others", BuiltinDefault::BOOL, 0, nullptr, 0},
    {nullptr, BuiltinDefault::INPUT_ACTIONS},
    {"display/window/handheld/orientation", BuiltinDefault::INFO_ONLY, 0, nullptr, 0, PROPERTY_HINT_ENUM,
     "Landscape,Portrait,Reverse Landscape,Reverse Portrait,Sensor Landscape,Sensor Portrait,Sensor"},
    {"display/window/subwindows/embed_subwindows", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"display/window/vsync/vsync_mode", BuiltinDefault::INFO_ONLY, 0, nullptr, 0, PROPERTY_HINT_ENUM,
     "Disabled,Enabled,Adaptive,Mailbox"},
    {"display/window/frame_pacing/android/enable_frame_pacing", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"display/window/frame_pacing/android/swappy_mode", BuiltinDefault::INT, 2, nullptr, 0, PROPERTY_HINT_ENUM,
     "pipeline_forced_on,auto_fps_pipeline_forced_on,auto_fps_auto_pipeline"},
    {"rendering/driver/threads/thread_model", BuiltinDefault::INFO_ONLY, 0, nullptr, 0, PROPERTY_HINT_ENUM,
     "Unsafe (deprecated),Safe,Separate"},
    {"physics/2d/run_on_separate_thread", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"physics/3d/run_on_separate_thread", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"display/window/stretch/mode", BuiltinDefault::TEXT, 0, "disabled", SETTING_BASIC, PROPERTY_HINT_ENUM,
     "disabled,canvas_items,viewport"},
    {"display/window/stretch/aspect", BuiltinDefault::TEXT, 0, "keep", SETTING_BASIC, PROPERTY_HINT_ENUM,
     "ignore,keep,keep_width,keep_height,expand"},
    {"display/window/stretch/scale", BuiltinDefault::FLOAT, 1.0, nullptr, SETTING_BASIC, PROPERTY_HINT_RANGE,
     "0.5,8.0,0.01"},
    {"display/window/stretch/scale_mode", BuiltinDefault::TEXT, 0, "fractional", SETTING_BASIC, PROPERTY_HINT_ENUM,
     "fractional,integer"},
    {"debug/settings/profiler/max_functions", BuiltinDefault::INT, 16384, nullptr, 0, PROPERTY_HINT_RANGE,
     "128,65535,1"},
    {"debug/settings/profiler/max_timestamp_query_elements", BuiltinDefault::INT, 256, nullptr, SETTING_RESTART,
     PROPERTY_HINT_RANGE, "256,65535,1"},
    {"compression/formats/zstd/long_distance_matching", BuiltinDefault::LIVE_BOOL, 0, nullptr, 0, PROPERTY_HINT_NONE,
     nullptr, &Compression::zstd_long_distance_matching, nullptr},
    {"compression/formats/zstd/compression_level", BuiltinDefault::LIVE_INT, 0, nullptr, 0, PROPERTY_HINT_RANGE,
     "1,22,1", nullptr, &Compression::zstd_level},
    {"compression/formats/zstd/window_log_size", BuiltinDefault::LIVE_INT, 0, nullptr, 0, PROPERTY_HINT_RANGE,
     "10,30,1", nullptr, &Compression::zstd_window_log_size},
    {"compression/formats/zlib/compression_level", BuiltinDefault::LIVE_INT, 0, nullptr, 0, PROPERTY_HINT_RANGE,
     "-1,9,1", nullptr, &Compression::zlib_level},
    {"compression/formats/gzip/compression_level", BuiltinDefault::LIVE_INT, 0, nullptr, 0, PROPERTY_HINT_RANGE,
     "-1,9,1", nullptr, &Compression::gzip_level},
    {"debug/settings/crash_handler/message", BuiltinDefault::TEXT, 0,
     "Please include this when reporting the bug to the project developer.", 0},
    {"debug/settings/crash_handler/message.editor", BuiltinDefault::TEXT, 0,
     "Please include this when reporting the bug on: " ZYREL_ISSUE_TRACKER_URL, 0},
    {"rendering/occlusion_culling/bvh_build_quality", BuiltinDefault::INT, 2, nullptr, SETTING_RESTART,
     PROPERTY_HINT_ENUM, "Low,Medium,High"},
    {"rendering/occlusion_culling/jitter_projection", BuiltinDefault::BOOL, 1, nullptr, SETTING_RESTART},
    {"internationalization/rendering/force_right_to_left_layout_direction", BuiltinDefault::BOOL, 0, nullptr,
     SETTING_RESTART},
    {"internationalization/rendering/root_node_layout_direction", BuiltinDefault::INT, 0, nullptr, SETTING_BASIC,
     PROPERTY_HINT_ENUM, "Based on Application Locale,Left-to-Right,Right-to-Left,Based on System Locale"},
    {"internationalization/rendering/root_node_auto_translate", BuiltinDefault::BOOL, 1, nullptr, SETTING_BASIC},
    {"gui/timers/incremental_search_max_interval_msec", BuiltinDefault::INT, 2000, nullptr, 0, PROPERTY_HINT_RANGE,
     "0,10000,1,or_greater"},
    {"gui/timers/tooltip_delay_sec", BuiltinDefault::FLOAT, 0.5, nullptr, 0, PROPERTY_HINT_RANGE,
     "0,5,0.01,or_greater"},
    {"gui/common/drag_threshold", BuiltinDefault::INT, 10, nullptr, 0},
    {"gui/common/snap_controls_to_pixels", BuiltinDefault::BOOL, 1, nullptr, SETTING_BASIC},
    {"gui/common/show_focus_state_on_pointer_event", BuiltinDefault::INT, 1, nullptr, 0, PROPERTY_HINT_ENUM,
     "Never,Control Supports Keyboard Input,Always"},
    {"gui/fonts/dynamic_fonts/use_oversampling", BuiltinDefault::BOOL, 1, nullptr, SETTING_BASIC},
    {"rendering/rendering_device/vsync/frame_queue_size", BuiltinDefault::INT, 2, nullptr, SETTING_RESTART,
     PROPERTY_HINT_RANGE, "2,3,1"},
    {"rendering/rendering_device/vsync/swapchain_image_count", BuiltinDefault::INT, 3, nullptr, SETTING_RESTART,
     PROPERTY_HINT_RANGE, "2,4,1"},
    {"rendering/rendering_device/staging_buffer/block_size_kb", BuiltinDefault::INT, 256, nullptr, 0,
     PROPERTY_HINT_RANGE, "4,2048,1,or_greater"},
    {"rendering/rendering_device/staging_buffer/max_size_mb", BuiltinDefault::INT, 128, nullptr, 0, PROPERTY_HINT_RANGE,
     "1,1024,1,or_greater"},
    {"rendering/rendering_device/staging_buffer/texture_upload_region_size_px", BuiltinDefault::INT, 64, nullptr, 0,
     PROPERTY_HINT_RANGE, "1,256,1,or_greater"},
    {"rendering/rendering_device/staging_buffer/texture_download_region_size_px", BuiltinDefault::INT, 64, nullptr, 0,
     PROPERTY_HINT_RANGE, "1,256,1,or_greater"},
    {"rendering/rendering_device/pipeline_cache/enable", BuiltinDefault::BOOL, 1, nullptr, SETTING_RESTART},
    {"rendering/rendering_device/pipeline_cache/save_chunk_size_mb", BuiltinDefault::FLOAT, 3.0, nullptr, 0,
     PROPERTY_HINT_RANGE, "0.000001,64.0,0.001,or_greater"},
    {"rendering/rendering_device/vulkan/max_descriptors_per_pool", BuiltinDefault::INT, 64, nullptr, 0,
     PROPERTY_HINT_RANGE, "1,256,1,or_greater"},
    {"rendering/rendering_device/d3d12/max_resource_descriptors", BuiltinDefault::INT, 65536, nullptr, SETTING_RESTART},
    {"rendering/rendering_device/d3d12/max_resource_descriptors", BuiltinDefault::INFO_ONLY, 0, nullptr, 0,
     PROPERTY_HINT_RANGE, "512,1000000"},
    {"rendering/rendering_device/d3d12/max_sampler_descriptors", BuiltinDefault::INT, 1024, nullptr, SETTING_RESTART},
    {"rendering/rendering_device/d3d12/max_sampler_descriptors", BuiltinDefault::INFO_ONLY, 0, nullptr, 0,
     PROPERTY_HINT_RANGE, "256,2048"},
    {"rendering/rendering_device/d3d12/agility_sdk_version", BuiltinDefault::INT, 618, nullptr, SETTING_RESTART,
     PROPERTY_HINT_RANGE, "0,10000,1,or_greater,hide_control"},
    {"rendering/textures/canvas_textures/default_texture_filter", BuiltinDefault::INT, 1, nullptr, SETTING_BASIC,
     PROPERTY_HINT_ENUM, "Nearest,Linear,Linear Mipmap,Nearest Mipmap"},
    {"rendering/textures/canvas_textures/default_texture_repeat", BuiltinDefault::INT, 0, nullptr, SETTING_BASIC,
     PROPERTY_HINT_ENUM, "Disable,Enable,Mirror"},
    {"collada/use_ambient", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"input_devices/pointing/android/enable_long_press_as_right_click", BuiltinDefault::BOOL, 0, nullptr,
     SETTING_BASIC},
    {"input_devices/pointing/android/enable_pan_and_scale_gestures", BuiltinDefault::BOOL, 0, nullptr, SETTING_BASIC},
    {"input_devices/pointing/android/rotary_input_scroll_axis", BuiltinDefault::INT, 1, nullptr, SETTING_BASIC,
     PROPERTY_HINT_ENUM, "Horizontal,Vertical"},
    {"input_devices/pointing/android/override_volume_buttons", BuiltinDefault::BOOL, 0, nullptr, 0},
    {"input_devices/pointing/android/disable_scroll_deadzone", BuiltinDefault::BOOL, 0, nullptr, SETTING_BASIC},
    {"application/config/features", BuiltinDefault::EMPTY_STRING_LIST, 0, nullptr, SETTING_INTERNAL},
    {"internationalization/locale/translation_remaps", BuiltinDefault::EMPTY_STRING_LIST, 0, nullptr, SETTING_INTERNAL},
    {"internationalization/locale/translations", BuiltinDefault::EMPTY_STRING_LIST, 0, nullptr, SETTING_INTERNAL},
    {"internationalization/locale/translations_pot_files", BuiltinDefault::EMPTY_STRING_LIST, 0, nullptr,
     SETTING_INTERNAL},
    {"internationalization/locale/translation_add_builtin_strings_to_pot", BuiltinDefault::BOOL, 0, nullptr,
     SETTING_INTERNAL},
    {"navigation/world/map_use_async_iterations", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"navigation/world/region_use_async_iterations", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"navigation/avoidance/thread_model/avoidance_use_multiple_threads", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"navigation/avoidance/thread_model/avoidance_use_high_priority_threads", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"navigation/pathfinding/max_threads", BuiltinDefault::INT, 4, nullptr, 0},
    {"navigation/baking/use_crash_prevention_checks", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"navigation/baking/thread_model/baking_use_multiple_threads", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"navigation/baking/thread_model/baking_use_high_priority_threads", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"navigation/2d/warnings/navmesh_edge_merge_errors", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"navigation/2d/warnings/navmesh_cell_size_mismatch", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"navigation/3d/warnings/navmesh_edge_merge_errors", BuiltinDefault::BOOL, 1, nullptr, 0},
    {"navigation/3d/warnings/navmesh_cell_size_mismatch", BuiltinDefault::BOOL, 1, nullptr, 0},
};

// Row count derived from the array size, so it follows any edit to the table.
constexpr int BUILTIN_SETTING_ROWS = sizeof(builtin_settings) / sizeof(builtin_settings[0]);
// Stops the build whenever rows are added or removed without updating the expected count; with 121
// rows the message's split is 115 + 5 + 1.
static_assert(BUILTIN_SETTING_ROWS == 121, "115 definitions, 5 information-only rows and the input actions.");

// Builds a row's default Variant from its kind. For live kinds, the pointed-to variable is read at
// call time, so the current compression parameter becomes the registered default. Information-only
// and input-actions rows fall through to a nil Variant, though _define_builtin_settings handles
// both before calling this.
Variant builtin_default(const BuiltinSetting &p_row) {
    switch (p_row.kind) {
        case BuiltinDefault::BOOL:
            // Nonzero means true; the table only uses 0 and 1.
            return p_row.number != 0;
        case BuiltinDefault::INT:
            // Truncates toward zero; every INT default in the table is whole, so 16384 stays
            // 16384.
            return int64_t(p_row.number);
        case BuiltinDefault::FLOAT:
            return p_row.number;
        case BuiltinDefault::TEXT:
            return String::utf8(p_row.text);
        case BuiltinDefault::EMPTY_DICTIONARY:
            return Dictionary();
        case BuiltinDefault::EMPTY_STRING_LIST:
            return PackedStringArray();
        case BuiltinDefault::VECTOR2I_ZERO:
            return Vector2i();
        case BuiltinDefault::LIVE_BOOL:
            // Requires a non-null live_bool, which the one LIVE_BOOL row supplies.
            return *p_row.live_bool;
        case BuiltinDefault::LIVE_INT:
            return *p_row.live_int;
        case BuiltinDefault::INFO_ONLY:
        case BuiltinDefault::INPUT_ACTIONS:
            break;
    }
    // Reached only for the two kinds that have no default value.
    return Variant();
}

} // namespace

// Registers every row in table order. For example, the viewport width row defines
// display/window/size/viewport_width as 1152 with the basic flag, then sets INT property info with
// the range hint 1,7680,1,or_greater.
void ProjectSettings::_define_builtin_settings() {
    for (const BuiltinSetting &row : builtin_settings) {
        // This row is a placeholder whose key is null and whose position is all that matters. The
        // input actions are therefore defined after the iOS audio settings and before the handheld
        // orientation info.
        if (row.kind == BuiltinDefault::INPUT_ACTIONS) {
            _add_builtin_input_map();
            continue;
        }
        // No default is stored, and the info is always typed as INT whatever the key's stored type
        // is.
        if (row.kind == BuiltinDefault::INFO_ONLY) {
            // Written directly: the key may not be defined yet.
            custom_prop_info[StringName(row.key)] =
                PropertyInfo(Variant::INT, row.key, row.hint, String::utf8(row.hint_text));
            continue;
        }
        // This Variant is both the registered default and the source of the property type below.
        const Variant value = builtin_default(row);
        // Each masked flag bit converts to bool; the fourth argument is false for every built-in
        // row.
        _GLOBAL_DEF(row.key, value, row.flags & SETTING_RESTART, false, row.flags & SETTING_BASIC,
                    row.flags & SETTING_INTERNAL);
        // Rows without a hint get no custom property info here.
        if (row.hint != PROPERTY_HINT_NONE) {
            // The type comes from the default's Variant type. A FLOAT row like stretch scale gets
            // FLOAT info, and a TEXT enum like stretch mode gets STRING info with its enum names.
            set_custom_property_info(PropertyInfo(value.get_type(), row.key, row.hint, String::utf8(row.hint_text)));
        }
    }
    // Added once after the walk, so it covers the keys _add_builtin_input_map has just created
    // under input/.
    add_hidden_prefix("input/");
}

// Defines one setting per built-in input action, in the order the returned collection yields them,
// and records each key in input_presets. When builtin_input_actions is not set, no actions and no
// presets are added.
void ProjectSettings::_add_builtin_input_map() {
    if (!builtin_input_actions) {
        return;
    }
    const BuiltinInputActions actions = builtin_input_actions();
    for (const KeyValue<String, Array> &action : actions) {
        Dictionary entry;
        // Same shape the oldest config-version conversion gives plain event lists: a 0.5 dead zone
        // plus the events array.
        entry["deadzone"] = 0.5;
        entry["events"] = action.value;
        // For example, an action named jump becomes the key input/jump, which falls under the
        // hidden prefix.
        const String key = "input/" + action.key;
        // Uses _GLOBAL_DEF's default flags, unlike the table rows.
        _GLOBAL_DEF(key, entry);
        input_presets.push_back(key);
    }
}
