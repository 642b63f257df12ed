/*
 * Supplies the default events of the engine's built-in "ui_" actions. A constant table gives each
 * action up to three compact event descriptions. On its first call, get_builtins turns the table
 * into a cache of InputEvent lists keyed by row name, including the ".macos" rows. The settings
 * callback in the input map copies that cache into arrays. Key entries store the key code with any
 * modifier bits already OR-ed into one value, and joypad entries are created for device -1 so they
 * answer every pad.
 */
#include "core/input/input_map.h"

// The engine's own "ui_" actions and their default events. A ".macos" row
// stands right after its base row and replaces the base's events where the OS
// reports that feature (by the settings store's override rule).

namespace input_map_builtins_impl {

// NONE marks an unused slot: get_builtins skips it, and make_builtin_event returns a null
// reference for it.
enum class BuiltinEventKind : uint8_t {
    NONE,
    KEY,
    JOY_BUTTON,
    JOY_MOTION,
};

// code holds a Key, JoyButton or JoyAxis value widened to int64_t, chosen by kind. axis_value is
// read only for JOY_MOTION.
struct BuiltinEvent {
    BuiltinEventKind kind = BuiltinEventKind::NONE;
    int64_t code = 0;
    float axis_value = 0;
};

// The whole value is kept with its modifier bits, so SHIFT | TAB is stored as a single code and
// rebuilt from it.
constexpr BuiltinEvent key(Key p_key) {
    return {BuiltinEventKind::KEY, int64_t(p_key), 0};
}

// The axis value is left 0 because only motion events read it.
constexpr BuiltinEvent joy_button(JoyButton p_button) {
    return {BuiltinEventKind::JOY_BUTTON, int64_t(p_button), 0};
}

// In the table, p_value gives the direction on the axis: -1.0 for ui_left and ui_up, 1.0 for
// ui_right and ui_down.
constexpr BuiltinEvent joy_motion(JoyAxis p_axis, float p_value) {
    return {BuiltinEventKind::JOY_MOTION, int64_t(p_axis), p_value};
}

// Three slots fit the longest row. A row with a fourth event would not compile, because the brace
// initialiser would have too many elements.
struct BuiltinAction {
    const char *name;
    // Unused slots stay NONE.
    BuiltinEvent events[3];
};

// Order inside a row becomes the order of the action's bindings, and so fixes their event indices;
// in "ui_select" the joypad button is index 0. A row written {} leaves all three slots NONE and
// becomes an action with no events. Several such rows, such as "ui_text_delete_all_to_right", get
// events only from their ".macos" row. One input may appear in several actions, such as TAB in
// "ui_focus_next" and "ui_text_indent", because each action keeps its own list.
constexpr BuiltinAction builtin_actions[] = {
    {"ui_accept", {key(Key::ENTER), key(Key::KP_ENTER), key(Key::SPACE)}},
    {"ui_select", {joy_button(JoyButton::Y), key(Key::SPACE)}},
    {"ui_cancel", {key(Key::ESCAPE)}},
    {"ui_close_dialog", {key(Key::ESCAPE)}},
    {"ui_close_dialog.macos", {key(KeyModifierMask::META | Key::W), key(Key::ESCAPE)}},
    {"ui_focus_next", {key(Key::TAB)}},
    {"ui_focus_prev", {key(KeyModifierMask::SHIFT | Key::TAB)}},
    {"ui_left", {key(Key::LEFT), joy_button(JoyButton::DPAD_LEFT), joy_motion(JoyAxis::LEFT_X, -1.0f)}},
    {"ui_right", {key(Key::RIGHT), joy_button(JoyButton::DPAD_RIGHT), joy_motion(JoyAxis::LEFT_X, 1.0f)}},
    {"ui_up", {key(Key::UP), joy_button(JoyButton::DPAD_UP), joy_motion(JoyAxis::LEFT_Y, -1.0f)}},
    {"ui_down", {key(Key::DOWN), joy_button(JoyButton::DPAD_DOWN), joy_motion(JoyAxis::LEFT_Y, 1.0f)}},
    {"ui_page_up", {key(Key::PAGEUP)}},
    {"ui_page_down", {key(Key::PAGEDOWN)}},
    {"ui_home", {key(Key::HOME)}},
    {"ui_end", {key(Key::END)}},
    {"ui_accessibility_drag_and_drop", {}},
    {"ui_cut", {key(KeyModifierMask::CMD_OR_CTRL | Key::X), key(KeyModifierMask::SHIFT | Key::KEY_DELETE)}},
    {"ui_copy", {key(KeyModifierMask::CMD_OR_CTRL | Key::C), key(KeyModifierMask::CMD_OR_CTRL | Key::INSERT)}},
    {"ui_focus_mode", {key(KeyModifierMask::CTRL | Key::M)}},
    {"ui_paste", {key(KeyModifierMask::CMD_OR_CTRL | Key::V), key(KeyModifierMask::SHIFT | Key::INSERT)}},
    {"ui_undo", {key(KeyModifierMask::CMD_OR_CTRL | Key::Z)}},
    {"ui_redo",
     {key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::Z), key(KeyModifierMask::CMD_OR_CTRL | Key::Y)}},
    {"ui_text_completion_query", {key(KeyModifierMask::CTRL | Key::SPACE)}},
    {"ui_text_completion_accept", {key(Key::TAB), key(Key::ENTER), key(Key::KP_ENTER)}},
    {"ui_text_completion_replace",
     {key(KeyModifierMask::SHIFT | Key::TAB), key(KeyModifierMask::SHIFT | Key::ENTER),
      key(KeyModifierMask::SHIFT | Key::KP_ENTER)}},
    {"ui_text_newline", {key(Key::ENTER), key(Key::KP_ENTER)}},
    {"ui_text_newline_blank",
     {key(KeyModifierMask::CMD_OR_CTRL | Key::ENTER), key(KeyModifierMask::CMD_OR_CTRL | Key::KP_ENTER)}},
    {"ui_text_newline_above",
     {key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::ENTER),
      key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::KP_ENTER)}},
    {"ui_text_indent", {key(Key::TAB)}},
    {"ui_text_dedent", {key(KeyModifierMask::SHIFT | Key::TAB)}},
    {"ui_text_backspace", {key(Key::BACKSPACE), key(KeyModifierMask::SHIFT | Key::BACKSPACE)}},
    {"ui_text_backspace_word", {key(KeyModifierMask::CMD_OR_CTRL | Key::BACKSPACE)}},
    {"ui_text_backspace_word.macos", {key(KeyModifierMask::ALT | Key::BACKSPACE)}},
    {"ui_text_backspace_all_to_left", {}},
    {"ui_text_backspace_all_to_left.macos", {key(KeyModifierMask::CMD_OR_CTRL | Key::BACKSPACE)}},
    {"ui_text_delete", {key(Key::KEY_DELETE)}},
    {"ui_text_delete_word", {key(KeyModifierMask::CMD_OR_CTRL | Key::KEY_DELETE)}},
    {"ui_text_delete_word.macos", {key(KeyModifierMask::ALT | Key::KEY_DELETE)}},
    {"ui_text_delete_all_to_right", {}},
    {"ui_text_delete_all_to_right.macos", {key(KeyModifierMask::CMD_OR_CTRL | Key::KEY_DELETE)}},
    {"ui_text_caret_left", {key(Key::LEFT)}},
    {"ui_text_caret_word_left", {key(KeyModifierMask::CMD_OR_CTRL | Key::LEFT)}},
    {"ui_text_caret_word_left.macos", {key(KeyModifierMask::ALT | Key::LEFT)}},
    {"ui_text_caret_right", {key(Key::RIGHT)}},
    {"ui_text_caret_word_right", {key(KeyModifierMask::CMD_OR_CTRL | Key::RIGHT)}},
    {"ui_text_caret_word_right.macos", {key(KeyModifierMask::ALT | Key::RIGHT)}},
    {"ui_text_caret_up", {key(Key::UP)}},
    {"ui_text_caret_down", {key(Key::DOWN)}},
    {"ui_text_caret_line_start", {key(Key::HOME)}},
    {"ui_text_caret_line_start.macos",
     {key(KeyModifierMask::CTRL | Key::A), key(KeyModifierMask::CMD_OR_CTRL | Key::LEFT), key(Key::HOME)}},
    {"ui_text_caret_line_end", {key(Key::END)}},
    {"ui_text_caret_line_end.macos",
     {key(KeyModifierMask::CTRL | Key::E), key(KeyModifierMask::CMD_OR_CTRL | Key::RIGHT), key(Key::END)}},
    {"ui_text_caret_page_up", {key(Key::PAGEUP)}},
    {"ui_text_caret_page_down", {key(Key::PAGEDOWN)}},
    {"ui_text_caret_document_start", {key(KeyModifierMask::CMD_OR_CTRL | Key::HOME)}},
    {"ui_text_caret_document_start.macos",
     {key(KeyModifierMask::CMD_OR_CTRL | Key::UP), key(KeyModifierMask::CMD_OR_CTRL | Key::HOME)}},
    {"ui_text_caret_document_end", {key(KeyModifierMask::CMD_OR_CTRL | Key::END)}},
    {"ui_text_caret_document_end.macos",
     {key(KeyModifierMask::CMD_OR_CTRL | Key::DOWN), key(KeyModifierMask::CMD_OR_CTRL | Key::END)}},
    {"ui_text_caret_add_below", {key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::DOWN)}},
    {"ui_text_caret_add_below.macos", {key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::L)}},
    {"ui_text_caret_add_above", {key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::UP)}},
    {"ui_text_caret_add_above.macos", {key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::O)}},
    {"ui_text_scroll_up", {key(KeyModifierMask::CMD_OR_CTRL | Key::UP)}},
    {"ui_text_scroll_up.macos", {key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::ALT | Key::UP)}},
    {"ui_text_scroll_down", {key(KeyModifierMask::CMD_OR_CTRL | Key::DOWN)}},
    {"ui_text_scroll_down.macos", {key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::ALT | Key::DOWN)}},
    {"ui_text_select_all", {key(KeyModifierMask::CMD_OR_CTRL | Key::A)}},
    {"ui_text_select_word_under_caret", {key(KeyModifierMask::ALT | Key::G)}},
    {"ui_text_select_word_under_caret.macos", {key(KeyModifierMask::META | KeyModifierMask::CTRL | Key::G)}},
    {"ui_text_add_selection_for_next_occurrence", {key(KeyModifierMask::CMD_OR_CTRL | Key::D)}},
    {"ui_text_skip_selection_for_next_occurrence", {key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::ALT | Key::D)}},
    {"ui_text_clear_carets_and_selection", {key(Key::ESCAPE)}},
    {"ui_text_toggle_insert_mode", {key(Key::INSERT)}},
    {"ui_menu", {key(Key::MENU)}},
    {"ui_text_submit", {key(Key::ENTER), key(Key::KP_ENTER)}},
    {"ui_unicode_start", {key(KeyModifierMask::SHIFT | KeyModifierMask::CTRL | Key::U)}},
    {"ui_graph_duplicate", {key(KeyModifierMask::CMD_OR_CTRL | Key::D)}},
    {"ui_graph_delete", {key(Key::KEY_DELETE)}},
    {"ui_graph_follow_left", {key(KeyModifierMask::CMD_OR_CTRL | Key::LEFT)}},
    {"ui_graph_follow_left.macos", {key(KeyModifierMask::ALT | Key::LEFT)}},
    {"ui_graph_follow_right", {key(KeyModifierMask::CMD_OR_CTRL | Key::RIGHT)}},
    {"ui_graph_follow_right.macos", {key(KeyModifierMask::ALT | Key::RIGHT)}},
    {"ui_filedialog_delete", {key(Key::KEY_DELETE)}},
    {"ui_filedialog_up_one_level", {key(Key::BACKSPACE)}},
    {"ui_filedialog_refresh", {key(Key::F5)}},
    {"ui_filedialog_show_hidden", {key(Key::H)}},
    {"ui_filedialog_find", {key(KeyModifierMask::CMD_OR_CTRL | Key::F)}},
    {"ui_filedialog_focus_path", {key(KeyModifierMask::CMD_OR_CTRL | Key::L)}},
    {"ui_filedialog_focus_path.macos",
     {key(KeyModifierMask::CMD_OR_CTRL | Key::G), key(KeyModifierMask::CMD_OR_CTRL | Key::L)}},
    {"ui_swap_input_direction", {key(KeyModifierMask::CMD_OR_CTRL | Key::QUOTELEFT)}},
    {"ui_colorpicker_delete_preset", {joy_button(JoyButton::X), key(Key::KEY_DELETE)}},
};
// Pins the row count, so adding or removing a row fails to build until this number changes with
// it.
static_assert(sizeof(builtin_actions) / sizeof(builtin_actions[0]) == 91);

Ref<InputEvent> make_builtin_event(const BuiltinEvent &p_event) {
    switch (p_event.kind) {
        case BuiltinEventKind::KEY:
            return InputEventKey::create_reference(Key(p_event.code));
        case BuiltinEventKind::JOY_BUTTON:
            // Joypad events are given DEVICE_ID_EMULATION (-1), which _find_event treats as
            // matching any device. Key events get no explicit device here.
            return InputEventJoypadButton::create_reference(JoyButton(p_event.code), InputEvent::DEVICE_ID_EMULATION);
        case BuiltinEventKind::JOY_MOTION:
            return InputEventJoypadMotion::create_reference(JoyAxis(p_event.code), p_event.axis_value,
                                                            InputEvent::DEVICE_ID_EMULATION);
        case BuiltinEventKind::NONE:
            break;
    }
    // NONE, and any kind value outside the enum, end here with a null reference.
    return Ref<InputEvent>();
}

} // namespace input_map_builtins_impl

const HashMap<String, List<Ref<InputEvent>>> &InputMap::get_builtins() {
    // An empty cache means it has not been built yet. The table always has rows, so a built cache
    // is never empty, and the table is converted at most once per InputMap.
    if (!builtin_action_cache.is_empty()) {
        return builtin_action_cache;
    }
    using namespace input_map_builtins_impl;
    // Rows are read in table order and events in slot order, so each cached list keeps the table's
    // order.
    for (const BuiltinAction &row : builtin_actions) {
        List<Ref<InputEvent>> events;
        for (const BuiltinEvent &event : row.events) {
            // Skipping NONE slots means a row with two events gives a list of two, not three with
            // a null entry.
            if (event.kind != BuiltinEventKind::NONE) {
                events.push_back(make_builtin_event(event));
            }
        }
        // A row whose slots are all NONE is still inserted, with an empty list, so its action is
        // listed among the built-ins.
        builtin_action_cache.insert(row.name, events);
    }
    return builtin_action_cache;
}
