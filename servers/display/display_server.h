/*
 * Declares the abstract display server: one Object subclass, reached through a static singleton
 * pointer, that a platform driver implements to provide screens, windows, input state, menus,
 * speech, dialogs and accessibility. Identity queries, screen and window geometry, window
 * callbacks and event pumping are pure virtual, so every concrete driver must supply them. Most
 * other groups are plain virtuals, some with inline neutral bodies here and the rest defined out
 * of line. Drivers enter a fixed static table through a registration function and are built by
 * index with create(), whose trailing arguments match the CreateFunction type. An X-macro list of
 * accessibility update operations generates their declarations, and the enums are made
 * Variant-convertible at the end.
 */
#pragma once

#include "core/input/input.h"
#include "core/input/input_enums.h"
#include "core/io/image.h"
#include "core/math/color.h"
#include "core/math/layout_enums.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

// Held only through the accessibility_driver pointer below, so a forward declaration is enough and
// this header need not include the driver's definition.
class AccessibilityDriver;

// Positions and sizes read better under their own names.
typedef Vector2i Point2i;
typedef Vector2i Size2i;
// Size2 aliases the float Vector2, unlike Size2i above; the class itself uses only Size2i and
// Point2i in its signatures.
typedef Vector2 Size2;
// Appears only as a pointer parameter of _get_rid_from_name, so its full definition is not needed
// here.
class NativeMenu;
// Used only inside Ref<Texture2D> in declarations, such as menu item icons and status indicator
// icons, so a forward declaration suffices for this header.
class Texture2D;

// The element operations that take the element first, return nothing and are forwarded unchanged
// by the display server. M(name, parameters, arguments).
#define ZYREL_ACCESSIBILITY_UPDATE_OPS(M)                                                                              \
    M(accessibility_update_add_child, (const RID &p_id, const RID &p_child_id), (p_id, p_child_id))                    \
    M(accessibility_update_add_related_controls, (const RID &p_id, const RID &p_related_id), (p_id, p_related_id))     \
    M(accessibility_update_add_related_details, (const RID &p_id, const RID &p_related_id), (p_id, p_related_id))      \
    M(accessibility_update_add_related_described_by, (const RID &p_id, const RID &p_related_id), (p_id, p_related_id)) \
    M(accessibility_update_add_related_flow_to, (const RID &p_id, const RID &p_related_id), (p_id, p_related_id))      \
    M(accessibility_update_add_related_labeled_by, (const RID &p_id, const RID &p_related_id), (p_id, p_related_id))   \
    M(accessibility_update_add_related_radio_group, (const RID &p_id, const RID &p_related_id), (p_id, p_related_id))  \
    M(accessibility_update_set_active_descendant, (const RID &p_id, const RID &p_other_id), (p_id, p_other_id))        \
    M(accessibility_update_set_next_on_line, (const RID &p_id, const RID &p_other_id), (p_id, p_other_id))             \
    M(accessibility_update_set_previous_on_line, (const RID &p_id, const RID &p_other_id), (p_id, p_other_id))         \
    M(accessibility_update_set_member_of, (const RID &p_id, const RID &p_group_id), (p_id, p_group_id))                \
    M(accessibility_update_set_in_page_link_target, (const RID &p_id, const RID &p_other_id), (p_id, p_other_id))      \
    M(accessibility_update_set_error_message, (const RID &p_id, const RID &p_other_id), (p_id, p_other_id))            \
    M(accessibility_update_set_live, (const RID &p_id, DisplayServer::AccessibilityLiveMode p_live), (p_id, p_live))   \
    M(accessibility_update_add_action,                                                                                 \
      (const RID &p_id, DisplayServer::AccessibilityAction p_action, const Callable &p_callable),                      \
      (p_id, p_action, p_callable))                                                                                    \
    M(accessibility_update_add_custom_action, (const RID &p_id, int p_action_id, const String &p_action_description),  \
      (p_id, p_action_id, p_action_description))                                                                       \
    M(accessibility_update_set_table_row_count, (const RID &p_id, int p_count), (p_id, p_count))                       \
    M(accessibility_update_set_table_column_count, (const RID &p_id, int p_count), (p_id, p_count))                    \
    M(accessibility_update_set_table_row_index, (const RID &p_id, int p_index), (p_id, p_index))                       \
    M(accessibility_update_set_table_column_index, (const RID &p_id, int p_index), (p_id, p_index))                    \
    M(accessibility_update_set_table_cell_position, (const RID &p_id, int p_row_index, int p_column_index),            \
      (p_id, p_row_index, p_column_index))                                                                             \
    M(accessibility_update_set_table_cell_span, (const RID &p_id, int p_row_span, int p_column_span),                  \
      (p_id, p_row_span, p_column_span))                                                                               \
    M(accessibility_update_set_list_item_count, (const RID &p_id, int p_size), (p_id, p_size))                         \
    M(accessibility_update_set_list_item_index, (const RID &p_id, int p_index), (p_id, p_index))                       \
    M(accessibility_update_set_list_item_level, (const RID &p_id, int p_level), (p_id, p_level))                       \
    M(accessibility_update_set_list_item_selected, (const RID &p_id, bool p_selected), (p_id, p_selected))             \
    M(accessibility_update_set_list_item_expanded, (const RID &p_id, bool p_expanded), (p_id, p_expanded))             \
    M(accessibility_update_set_popup_type, (const RID &p_id, DisplayServer::AccessibilityPopupType p_popup),           \
      (p_id, p_popup))                                                                                                 \
    M(accessibility_update_set_checked, (const RID &p_id, bool p_checekd), (p_id, p_checekd))                          \
    M(accessibility_update_set_num_value, (const RID &p_id, double p_position), (p_id, p_position))                    \
    M(accessibility_update_set_num_range, (const RID &p_id, double p_min, double p_max), (p_id, p_min, p_max))         \
    M(accessibility_update_set_num_step, (const RID &p_id, double p_step), (p_id, p_step))                             \
    M(accessibility_update_set_num_jump, (const RID &p_id, double p_jump), (p_id, p_jump))                             \
    M(accessibility_update_set_scroll_x, (const RID &p_id, double p_position), (p_id, p_position))                     \
    M(accessibility_update_set_scroll_x_range, (const RID &p_id, double p_min, double p_max), (p_id, p_min, p_max))    \
    M(accessibility_update_set_scroll_y, (const RID &p_id, double p_position), (p_id, p_position))                     \
    M(accessibility_update_set_scroll_y_range, (const RID &p_id, double p_min, double p_max), (p_id, p_min, p_max))    \
    M(accessibility_update_set_text_decorations,                                                                       \
      (const RID &p_id, bool p_underline, bool p_strikethrough, bool p_overline),                                      \
      (p_id, p_underline, p_strikethrough, p_overline))                                                                \
    M(accessibility_update_set_text_align, (const RID &p_id, HorizontalAlignment p_align), (p_id, p_align))            \
    M(accessibility_update_set_text_selection,                                                                         \
      (const RID &p_id, const RID &p_text_start_id, int p_start_char, const RID &p_text_end_id, int p_end_char),       \
      (p_id, p_text_start_id, p_start_char, p_text_end_id, p_end_char))                                                \
    M(accessibility_update_set_flag, (const RID &p_id, DisplayServer::AccessibilityFlags p_flag, bool p_value),        \
      (p_id, p_flag, p_value))                                                                                         \
    M(accessibility_update_set_classname, (const RID &p_id, const String &p_classname), (p_id, p_classname))           \
    M(accessibility_update_set_placeholder, (const RID &p_id, const String &p_placeholder), (p_id, p_placeholder))     \
    M(accessibility_update_set_language, (const RID &p_id, const String &p_language), (p_id, p_language))              \
    M(accessibility_update_set_text_orientation, (const RID &p_id, bool p_vertical), (p_id, p_vertical))               \
    M(accessibility_update_set_list_orientation, (const RID &p_id, bool p_vertical), (p_id, p_vertical))               \
    M(accessibility_update_set_shortcut, (const RID &p_id, const String &p_shortcut), (p_id, p_shortcut))              \
    M(accessibility_update_set_url, (const RID &p_id, const String &p_url), (p_id, p_url))                             \
    M(accessibility_update_set_role_description, (const RID &p_id, const String &p_description),                       \
      (p_id, p_description))                                                                                           \
    M(accessibility_update_set_state_description, (const RID &p_id, const String &p_description),                      \
      (p_id, p_description))                                                                                           \
    M(accessibility_update_set_color_value, (const RID &p_id, const Color &p_color), (p_id, p_color))                  \
    M(accessibility_update_set_background_color, (const RID &p_id, const Color &p_color), (p_id, p_color))             \
    M(accessibility_update_set_foreground_color, (const RID &p_id, const Color &p_color), (p_id, p_color))

// The engine's one interface to the window system. The start-up code creates exactly one driver
// through the registry below; everything a driver does not support keeps the neutral base
// behaviour, and `has_feature` tells callers what is supported.
class DisplayServer : public Object {
    ZYCLASS(DisplayServer, Object);

    // Private, so only DisplayServer's own code can assign it; get_singleton hands it back with no
    // check, so a caller that runs before any driver object exists must not assume it is non-null.
    static DisplayServer *singleton;
    // Static, like the colour below, so the early clear override can be set before any driver
    // exists and is shared by whichever driver is created; the pair is written by
    // set_early_window_clear_color_override and read by _get_window_early_clear_override.
    static bool window_early_clear_override_enabled;
    static Color window_early_clear_override_color;

public:
    // Returns the stored pointer as is; every caller shares the same instance.
    static DisplayServer *get_singleton() { return singleton; }

    // 0 automatic, 1 always active, 2 disabled; set by the start-up code before a driver exists.
    static int accessibility_mode;

    // Every value is written out, so adding an entry never renumbers the others; these numbers are
    // what has_feature receives and, through the Variant cast below, what scripts see.
    enum Feature {
        FEATURE_GLOBAL_MENU = 0,
        FEATURE_SUBWINDOWS = 1,
        FEATURE_TOUCHSCREEN = 2,
        FEATURE_MOUSE = 3,
        FEATURE_MOUSE_WARP = 4,
        FEATURE_CLIPBOARD = 5,
        FEATURE_VIRTUAL_KEYBOARD = 6,
        FEATURE_CURSOR_SHAPE = 7,
        FEATURE_CUSTOM_CURSOR_SHAPE = 8,
        FEATURE_NATIVE_DIALOG = 9,
        FEATURE_IME = 10,
        FEATURE_WINDOW_TRANSPARENCY = 11,
        FEATURE_HIDPI = 12,
        FEATURE_ICON = 13,
        FEATURE_NATIVE_ICON = 14,
        FEATURE_ORIENTATION = 15,
        FEATURE_SWAP_BUFFERS = 16,
        // 17 is unused.
        FEATURE_CLIPBOARD_PRIMARY = 18,
        FEATURE_TEXT_TO_SPEECH = 19,
        FEATURE_EXTEND_TO_TITLE = 20,
        FEATURE_SCREEN_CAPTURE = 21,
        FEATURE_STATUS_INDICATOR = 22,
        FEATURE_NATIVE_HELP = 23,
        FEATURE_NATIVE_DIALOG_INPUT = 24,
        FEATURE_NATIVE_DIALOG_FILE = 25,
        FEATURE_NATIVE_DIALOG_FILE_EXTRA = 26,
        FEATURE_WINDOW_DRAG = 27,
        FEATURE_SCREEN_EXCLUDE_FROM_CAPTURE = 28,
        FEATURE_WINDOW_EMBEDDING = 29,
        FEATURE_NATIVE_DIALOG_FILE_MIME = 30,
        FEATURE_EMOJI_AND_SYMBOL_PICKER = 31,
        FEATURE_NATIVE_COLOR_PICKER = 32,
        FEATURE_SELF_FITTING_WINDOWS = 33,
        FEATURE_ACCESSIBILITY_SCREEN_READER = 34,
    };

    // Values are implicit and run from ROLE_UNKNOWN at 0 upward in listed order, so inserting a
    // role in the middle shifts every later number that scripts and drivers exchange; appending
    // keeps them.
    enum AccessibilityRole {
        ROLE_UNKNOWN,
        ROLE_DEFAULT_BUTTON,
        ROLE_AUDIO,
        ROLE_VIDEO,
        ROLE_STATIC_TEXT,
        ROLE_CONTAINER,
        ROLE_PANEL,
        ROLE_BUTTON,
        ROLE_LINK,
        ROLE_CHECK_BOX,
        ROLE_RADIO_BUTTON,
        ROLE_CHECK_BUTTON,
        ROLE_SCROLL_BAR,
        ROLE_SCROLL_VIEW,
        ROLE_SPLITTER,
        ROLE_SLIDER,
        ROLE_SPIN_BUTTON,
        ROLE_PROGRESS_INDICATOR,
        ROLE_TEXT_FIELD,
        ROLE_MULTILINE_TEXT_FIELD,
        ROLE_COLOR_PICKER,
        ROLE_TABLE,
        ROLE_CELL,
        ROLE_ROW,
        ROLE_ROW_GROUP,
        ROLE_ROW_HEADER,
        ROLE_COLUMN_HEADER,
        ROLE_TREE,
        ROLE_TREE_ITEM,
        ROLE_LIST,
        ROLE_LIST_ITEM,
        ROLE_LIST_BOX,
        ROLE_LIST_BOX_OPTION,
        ROLE_TAB_BAR,
        ROLE_TAB,
        ROLE_TAB_PANEL,
        ROLE_MENU_BAR,
        ROLE_MENU,
        ROLE_MENU_ITEM,
        ROLE_MENU_ITEM_CHECK_BOX,
        ROLE_MENU_ITEM_RADIO,
        ROLE_IMAGE,
        ROLE_WINDOW,
        ROLE_TITLE_BAR,
        ROLE_DIALOG,
        ROLE_TOOLTIP,
    };

    // Passed to accessibility_update_set_popup_type; numbered 0 to 3 in listed order.
    enum AccessibilityPopupType {
        POPUP_MENU,
        POPUP_LIST,
        POPUP_TREE,
        POPUP_DIALOG,
    };

    // These are plain indices, not bit masks: FLAG_HIDDEN is 0, so OR-ing flags together cannot
    // work. accessibility_update_set_flag takes one flag and one bool per call, so setting two
    // flags means two calls.
    enum AccessibilityFlags {
        FLAG_HIDDEN,
        FLAG_MULTISELECTABLE,
        FLAG_REQUIRED,
        FLAG_VISITED,
        FLAG_BUSY,
        FLAG_MODAL,
        FLAG_TOUCH_PASSTHROUGH,
        FLAG_READONLY,
        FLAG_DISABLED,
        FLAG_CLIPS_CHILDREN,
    };

    // Passed with a Callable to accessibility_update_add_action; ACTION_CUSTOM is the last entry,
    // so a new standard action inserted before it shifts its value.
    enum AccessibilityAction {
        ACTION_CLICK,
        ACTION_FOCUS,
        ACTION_BLUR,
        ACTION_COLLAPSE,
        ACTION_EXPAND,
        ACTION_DECREMENT,
        ACTION_INCREMENT,
        ACTION_HIDE_TOOLTIP,
        ACTION_SHOW_TOOLTIP,
        ACTION_SET_TEXT_SELECTION,
        ACTION_REPLACE_SELECTED_TEXT,
        ACTION_SCROLL_BACKWARD,
        ACTION_SCROLL_DOWN,
        ACTION_SCROLL_FORWARD,
        ACTION_SCROLL_LEFT,
        ACTION_SCROLL_RIGHT,
        ACTION_SCROLL_UP,
        ACTION_SCROLL_INTO_VIEW,
        ACTION_SCROLL_TO_POINT,
        ACTION_SET_SCROLL_OFFSET,
        ACTION_SET_VALUE,
        ACTION_SHOW_CONTEXT_MENU,
        ACTION_CUSTOM,
    };

    // Taken by accessibility_update_set_live; LIVE_OFF is 0.
    enum AccessibilityLiveMode {
        LIVE_OFF,
        LIVE_POLITE,
        LIVE_ASSERTIVE,
    };

    // No method declared in this class takes these two enums directly, yet both are cast to
    // Variant at the end of the file, so scripts can still use their values.
    enum AccessibilityScrollUnit {
        SCROLL_UNIT_ITEM,
        SCROLL_UNIT_PAGE,
    };

    enum AccessibilityScrollHint {
        SCROLL_HINT_TOP_LEFT,
        SCROLL_HINT_BOTTOM_RIGHT,
        SCROLL_HINT_TOP_EDGE,
        SCROLL_HINT_BOTTOM_EDGE,
        SCROLL_HINT_LEFT_EDGE,
        SCROLL_HINT_RIGHT_EDGE,
    };

    // MOUSE_MODE_MAX counts the five modes and is not itself a mode; code that loops over modes or
    // checks a range can stop before it.
    enum MouseMode {
        MOUSE_MODE_VISIBLE,
        MOUSE_MODE_HIDDEN,
        MOUSE_MODE_CAPTURED,
        MOUSE_MODE_CONFINED,
        MOUSE_MODE_CONFINED_HIDDEN,
        MOUSE_MODE_MAX,
    };

    // SCREEN_OF_MAIN_WINDOW and INVALID_SCREEN share the value -1, so passing -1 to a screen
    // method means the main window's screen and cannot mean invalid. The other pseudo-screens are
    // -2, -3 and -4, and real screen indices are non-negative. For example, screen_get_size() with
    // its default argument asks about the main window's screen, and get_display_safe_area passes
    // the same constant.
    enum {
        INVALID_SCREEN = -1,
        SCREEN_WITH_MOUSE_FOCUS = -4,
        SCREEN_WITH_KEYBOARD_FOCUS = -3,
        SCREEN_PRIMARY = -2,
        SCREEN_OF_MAIN_WINDOW = -1,
    };

    // A plain int, so any integer compiles as a window id; MAIN_WINDOW_ID (0) is the default
    // window argument of most window methods below.
    typedef int WindowID;
    // INVALID_WINDOW_ID and INVALID_INDICATOR_ID are both -1, but they belong to separate id
    // spaces, windows and status indicators, and the shared value says nothing about one being the
    // other.
    enum {
        MAIN_WINDOW_ID = 0,
        INVALID_WINDOW_ID = -1,
        INVALID_INDICATOR_ID = -1,
    };

    // Returned by create_status_indicator and taken by the status_indicator_* methods; like
    // WindowID it is a bare int.
    typedef int IndicatorID;

    enum ScreenOrientation {
        SCREEN_LANDSCAPE,
        SCREEN_PORTRAIT,
        SCREEN_REVERSE_LANDSCAPE,
        SCREEN_REVERSE_PORTRAIT,
        SCREEN_SENSOR_LANDSCAPE,
        SCREEN_SENSOR_PORTRAIT,
        SCREEN_SENSOR,
    };

    // Passed to virtual_keyboard_show, where KEYBOARD_TYPE_DEFAULT is the default argument.
    enum VirtualKeyboardType {
        KEYBOARD_TYPE_DEFAULT,
        KEYBOARD_TYPE_MULTILINE,
        KEYBOARD_TYPE_NUMBER,
        KEYBOARD_TYPE_NUMBER_DECIMAL,
        KEYBOARD_TYPE_PHONE,
        KEYBOARD_TYPE_EMAIL_ADDRESS,
        KEYBOARD_TYPE_PASSWORD,
        KEYBOARD_TYPE_URL,
    };

    // CURSOR_MAX counts the shapes and is not a shape; cursor_set_custom_image defaults its shape
    // argument to CURSOR_ARROW.
    enum CursorShape {
        CURSOR_ARROW,
        CURSOR_IBEAM,
        CURSOR_POINTING_HAND,
        CURSOR_CROSS,
        CURSOR_WAIT,
        CURSOR_BUSY,
        CURSOR_DRAG,
        CURSOR_CAN_DROP,
        CURSOR_FORBIDDEN,
        CURSOR_VSIZE,
        CURSOR_HSIZE,
        CURSOR_BDIAGSIZE,
        CURSOR_FDIAGSIZE,
        CURSOR_MOVE,
        CURSOR_VSPLIT,
        CURSOR_HSPLIT,
        CURSOR_HELP,
        CURSOR_MAX,
    };

    // Taken by both file dialog methods; FILE_DIALOG_MODE_OPEN_FILES is the only mode whose name
    // speaks of several files.
    enum FileDialogMode {
        FILE_DIALOG_MODE_OPEN_FILE,
        FILE_DIALOG_MODE_OPEN_FILES,
        FILE_DIALOG_MODE_OPEN_DIR,
        FILE_DIALOG_MODE_OPEN_ANY,
        FILE_DIALOG_MODE_SAVE_FILE,
    };

    // Used for the main window at creation through CreateFunction and create(), for sub-windows
    // through create_sub_window, and later through window_set_mode and window_get_mode.
    enum WindowMode {
        WINDOW_MODE_WINDOWED,
        WINDOW_MODE_MINIMIZED,
        WINDOW_MODE_MAXIMIZED,
        WINDOW_MODE_FULLSCREEN,
        WINDOW_MODE_EXCLUSIVE_FULLSCREEN,
    };

    // Where window flags travel as one uint32 (window creation), bit n is the flag with value n.
    enum WindowFlags {
        WINDOW_FLAG_RESIZE_DISABLED,
        WINDOW_FLAG_BORDERLESS,
        WINDOW_FLAG_ALWAYS_ON_TOP,
        WINDOW_FLAG_TRANSPARENT,
        WINDOW_FLAG_NO_FOCUS,
        WINDOW_FLAG_POPUP,
        WINDOW_FLAG_EXTEND_TO_TITLE,
        WINDOW_FLAG_MOUSE_PASSTHROUGH,
        WINDOW_FLAG_SHARP_CORNERS,
        WINDOW_FLAG_EXCLUDE_FROM_CAPTURE,
        WINDOW_FLAG_POPUP_WM_HINT,
        WINDOW_FLAG_MINIMIZE_DISABLED,
        WINDOW_FLAG_MAXIMIZE_DISABLED,
        // WINDOW_FLAG_MAX is 13 and counts the flags, so they occupy bits 0 to 12 of the uint32.
        // For example, borderless plus always on top gives (1 << 1) | (1 << 2) = 6. By contrast,
        // window_set_flag and window_get_flag take one flag value per call, not a mask.
        WINDOW_FLAG_MAX,
    };

    // Numbered 0 to 8 in listed order; WINDOW_EVENT_FORCE_CLOSE comes after
    // WINDOW_EVENT_CLOSE_REQUEST as its own value.
    enum WindowEvent {
        WINDOW_EVENT_MOUSE_ENTER,
        WINDOW_EVENT_MOUSE_EXIT,
        WINDOW_EVENT_FOCUS_IN,
        WINDOW_EVENT_FOCUS_OUT,
        WINDOW_EVENT_CLOSE_REQUEST,
        WINDOW_EVENT_GO_BACK_REQUEST,
        WINDOW_EVENT_DPI_CHANGE,
        WINDOW_EVENT_TITLEBAR_CHANGE,
        WINDOW_EVENT_FORCE_CLOSE,
    };

    // Taken by window_start_resize, which is a no-op in this base class; WINDOW_EDGE_MAX counts
    // the eight edges and corners.
    enum WindowResizeEdge {
        WINDOW_EDGE_TOP_LEFT,
        WINDOW_EDGE_TOP,
        WINDOW_EDGE_TOP_RIGHT,
        WINDOW_EDGE_LEFT,
        WINDOW_EDGE_RIGHT,
        WINDOW_EDGE_BOTTOM_LEFT,
        WINDOW_EDGE_BOTTOM,
        WINDOW_EDGE_BOTTOM_RIGHT,
        WINDOW_EDGE_MAX,
    };

    // Chosen per window: at creation through CreateFunction and create_sub_window, and later
    // through window_set_vsync_mode.
    enum VSyncMode {
        VSYNC_DISABLED,
        VSYNC_ENABLED,
        VSYNC_ADAPTIVE,
        VSYNC_MAILBOX,
    };

    // Picks which native object window_get_native_handle reports. The result is an int64_t, so a
    // handle of any of these kinds must fit in 64 bits.
    enum HandleType {
        DISPLAY_HANDLE,
        WINDOW_HANDLE,
        WINDOW_VIEW,
        OPENGL_CONTEXT,
        EGL_DISPLAY,
        EGL_CONFIG,
    };

    // Signed, so that a negative event shows as itself in the index report.
    enum TTSUtteranceEvent : int {
        TTS_UTTERANCE_STARTED,
        TTS_UTTERANCE_ENDED,
        TTS_UTTERANCE_CANCELED,
        TTS_UTTERANCE_BOUNDARY,
        // TTS_UTTERANCE_MAX is 4 and sizes utterance_callbacks, one slot per event; only the four
        // values before it have a slot.
        TTS_UTTERANCE_MAX,
    };

    // Handed to drivers at creation and through set_context; the start-up code passes 2.
    enum Context {
        // CONTEXT_EDITOR is 0, CONTEXT_PROJECTMAN 1 and CONTEXT_ENGINE 2, so the number the
        // start-up code passes is CONTEXT_ENGINE. This enum is not among the Variant casts at the
        // end of the file.
        CONTEXT_EDITOR,
        CONTEXT_PROJECTMAN,
        CONTEXT_ENGINE,
    };

    // Each registered driver supplies one of these. Its parameters are those of create() minus the
    // index: p_flags is the WindowFlags bitmask, p_position is a pointer while p_resolution is a
    // reference, and failure is reported through r_error as well as through the returned pointer.
    typedef DisplayServer *(*CreateFunction)(const String &p_rendering_driver, WindowMode p_mode,
                                             VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position,
                                             const Vector2i &p_resolution, int p_screen, Context p_context,
                                             int64_t p_parent_window, Error &r_error);
    // Lists the rendering driver names one display driver can work with;
    // get_create_function_rendering_drivers reports this list for a registry entry.
    typedef Vector<String> (*GetRenderingDriversFunction)();

    // Fixes the size of server_create_functions, so at most 64 drivers can be registered.
    enum { MAX_SERVERS = 64 };

private:
    // One registry row: the name reported by get_create_function_name, the factory create() runs
    // for that index, and the function that lists its rendering drivers.
    struct DisplayServerCreate {
        const char *name;
        CreateFunction create_function;
        GetRenderingDriversFunction get_rendering_drivers_function;
    };

    // Rows 0 to server_create_count - 1 are the filled ones; an index given to
    // get_create_function_name, get_create_function_rendering_drivers or create must be below
    // get_create_function_count.
    static DisplayServerCreate server_create_functions[MAX_SERVERS];
    static int server_create_count;

    // Static, so these have no this pointer; they take and return Input's own MouseMode and
    // CursorShape types rather than DisplayServer's.
    static void _input_set_mouse_mode(Input::MouseMode p_mode);
    static Input::MouseMode _input_get_mouse_mode();
    static void _input_set_mouse_mode_override(Input::MouseMode p_mode);
    static Input::MouseMode _input_get_mouse_mode_override();
    static void _input_set_mouse_mode_override_enabled(bool p_override_enabled);
    static bool _input_is_mouse_mode_override_enabled();
    static void _input_warp(const Vector2 &p_to_pos);
    static Input::CursorShape _input_get_current_cursor_shape();
    // Takes a Resource, not an Image, together with Input's cursor shape type;
    // _get_cursor_image_from_resource has a matching Resource plus hotspot signature.
    static void _input_set_custom_mouse_cursor_func(const Ref<Resource> &p_image, Input::CursorShape p_shape,
                                                    const Vector2 &p_hotspot);

    // Same parameters as file_dialog_show without its trailing p_window_id.
    Error _file_dialog_show_bind_compat_98194(const String &p_title, const String &p_current_directory,
                                              const String &p_filename, bool p_show_hidden, FileDialogMode p_mode,
                                              const Vector<String> &p_filters, const Callable &p_callback);
    // Same parameters as file_dialog_with_options_show without its trailing p_window_id.
    Error _file_dialog_with_options_show_bind_compat_98194(const String &p_title, const String &p_current_directory,
                                                           const String &p_root, const String &p_filename,
                                                           bool p_show_hidden, FileDialogMode p_mode,
                                                           const Vector<String> &p_filters,
                                                           const TypedArray<Dictionary> &p_options,
                                                           const Callable &p_callback);
    // Differs from accessibility_create_sub_text_edit_elements by lacking p_is_last_line and by
    // having no default for p_insert_pos.
    RID _accessibility_create_sub_text_edit_elements_bind_compat_113459(const RID &p_parent_rid,
                                                                        const RID &p_shaped_text, float p_min_height,
                                                                        int p_insert_pos);

    // Both halves of the method table are long; they live in their own functions.
    static void _bind_menu_to_window_methods();
    static void _bind_accessibility_to_output_methods();
    // Binds the enum constants apart from the two method halves.
    static void _bind_enum_constants();

protected:
    // Menu-root names of the global menu operations and the native menus made for them.
    mutable HashMap<String, RID> named_menus;
    // Stores ObjectIDs, not Object pointers, although register_additional_output and
    // unregister_additional_output take Object pointers; has_additional_outputs is true as soon as
    // one entry is present.
    Vector<ObjectID> additional_outputs;
    // One Callable per utterance event, indexed by TTSUtteranceEvent value; a slot that was never
    // set holds a default-constructed Callable.
    Callable utterance_callbacks[TTS_UTTERANCE_MAX];
    // A non-static const member with the value -1.0f. Because it is const, the compiler deletes
    // this class's implicit copy assignment, and every instance stores its own copy.
    const float refresh_rate_fallback = -1.0f;
    // Starts as null; the accessibility element operations forward only when this pointer is set.
    AccessibilityDriver *accessibility_driver = nullptr;

    // Static, as the class binding scheme takes it; the method table is split across
    // _bind_menu_to_window_methods and _bind_accessibility_to_output_methods.
    static void _bind_methods();
    static void _bind_compatibility_methods();

    // Static, so it can be called without an instance, for example from the static
    // _input_set_custom_mouse_cursor_func above, which has the same Resource plus hotspot inputs.
    static Ref<Image> _get_cursor_image_from_resource(const Ref<Resource> &p_cursor, const Vector2 &p_hotspot);
    // A const method, yet it may update named_menus because that map is mutable. It takes the
    // NativeMenu to look in and the menu-root name used by every global_menu_* method.
    RID _get_rid_from_name(NativeMenu *p_nmenu, const String &p_menu_root) const;

public:
    // 1. Identity and help.
    virtual bool has_feature(Feature p_feature) const = 0;
    // Pure virtual: each driver must report its own name.
    virtual String get_name() const = 0;
    // Both callbacks default to empty Callables, so calling it with no arguments passes two empty
    // callbacks.
    virtual void help_set_search_callbacks(const Callable &p_search_callback = Callable(),
                                           const Callable &p_action_callback = Callable());

    // 2. Global menu, addressed by menu-root name and forwarded to the native menus.
    virtual void global_menu_set_popup_callbacks(const String &p_menu_root,
                                                 const Callable &p_open_callback = Callable(),
                                                 const Callable &p_close_callback = Callable());
    // Like the other add methods, this returns an int item index; p_index defaults to -1.
    virtual int global_menu_add_submenu_item(const String &p_menu_root, const String &p_label, const String &p_submenu,
                                             int p_index = -1);
    // Two separate callbacks, p_callback and p_key_callback, plus a Variant tag that
    // global_menu_get_item_index_from_tag can later match; p_accel defaults to Key::NONE.
    virtual int global_menu_add_item(const String &p_menu_root, const String &p_label,
                                     const Callable &p_callback = Callable(),
                                     const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(),
                                     Key p_accel = Key::NONE, int p_index = -1);
    virtual int global_menu_add_check_item(const String &p_menu_root, const String &p_label,
                                           const Callable &p_callback = Callable(),
                                           const Callable &p_key_callback = Callable(),
                                           const Variant &p_tag = Variant(), Key p_accel = Key::NONE, int p_index = -1);
    virtual int global_menu_add_icon_item(const String &p_menu_root, const Ref<Texture2D> &p_icon,
                                          const String &p_label, const Callable &p_callback = Callable(),
                                          const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(),
                                          Key p_accel = Key::NONE, int p_index = -1);
    virtual int global_menu_add_icon_check_item(const String &p_menu_root, const Ref<Texture2D> &p_icon,
                                                const String &p_label, const Callable &p_callback = Callable(),
                                                const Callable &p_key_callback = Callable(),
                                                const Variant &p_tag = Variant(), Key p_accel = Key::NONE,
                                                int p_index = -1);
    virtual int global_menu_add_radio_check_item(const String &p_menu_root, const String &p_label,
                                                 const Callable &p_callback = Callable(),
                                                 const Callable &p_key_callback = Callable(),
                                                 const Variant &p_tag = Variant(), Key p_accel = Key::NONE,
                                                 int p_index = -1);
    virtual int global_menu_add_icon_radio_check_item(const String &p_menu_root, const Ref<Texture2D> &p_icon,
                                                      const String &p_label, const Callable &p_callback = Callable(),
                                                      const Callable &p_key_callback = Callable(),
                                                      const Variant &p_tag = Variant(), Key p_accel = Key::NONE,
                                                      int p_index = -1);
    // p_max_states and p_default_state come before the callbacks, so unlike the other add methods
    // this one has two required ints after the label.
    virtual int global_menu_add_multistate_item(const String &p_menu_root, const String &p_label, int p_max_states,
                                                int p_default_state, const Callable &p_callback = Callable(),
                                                const Callable &p_key_callback = Callable(),
                                                const Variant &p_tag = Variant(), Key p_accel = Key::NONE,
                                                int p_index = -1);
    // Returns an index like the item add methods, so a separator occupies an index of its own in
    // the same menu.
    virtual int global_menu_add_separator(const String &p_menu_root, int p_index = -1);
    // Searches by label; global_menu_get_item_index_from_tag below searches by the Variant tag
    // given at creation.
    virtual int global_menu_get_item_index_from_text(const String &p_menu_root, const String &p_text) const;
    virtual int global_menu_get_item_index_from_tag(const String &p_menu_root, const Variant &p_tag) const;
    virtual bool global_menu_is_item_checked(const String &p_menu_root, int p_idx) const;
    virtual bool global_menu_is_item_checkable(const String &p_menu_root, int p_idx) const;
    virtual bool global_menu_is_item_radio_checkable(const String &p_menu_root, int p_idx) const;
    virtual Callable global_menu_get_item_callback(const String &p_menu_root, int p_idx) const;
    virtual Callable global_menu_get_item_key_callback(const String &p_menu_root, int p_idx) const;
    virtual Variant global_menu_get_item_tag(const String &p_menu_root, int p_idx) const;
    virtual String global_menu_get_item_text(const String &p_menu_root, int p_idx) const;
    virtual String global_menu_get_item_submenu(const String &p_menu_root, int p_idx) const;
    virtual Key global_menu_get_item_accelerator(const String &p_menu_root, int p_idx) const;
    virtual bool global_menu_is_item_disabled(const String &p_menu_root, int p_idx) const;
    virtual bool global_menu_is_item_hidden(const String &p_menu_root, int p_idx) const;
    virtual String global_menu_get_item_tooltip(const String &p_menu_root, int p_idx) const;
    virtual int global_menu_get_item_state(const String &p_menu_root, int p_idx) const;
    virtual int global_menu_get_item_max_states(const String &p_menu_root, int p_idx) const;
    virtual Ref<Texture2D> global_menu_get_item_icon(const String &p_menu_root, int p_idx) const;
    virtual int global_menu_get_item_indentation_level(const String &p_menu_root, int p_idx) const;
    virtual void global_menu_set_item_checked(const String &p_menu_root, int p_idx, bool p_checked);
    virtual void global_menu_set_item_checkable(const String &p_menu_root, int p_idx, bool p_checkable);
    virtual void global_menu_set_item_radio_checkable(const String &p_menu_root, int p_idx, bool p_checkable);
    virtual void global_menu_set_item_callback(const String &p_menu_root, int p_idx, const Callable &p_callback);
    virtual void global_menu_set_item_key_callback(const String &p_menu_root, int p_idx,
                                                   const Callable &p_key_callback);
    virtual void global_menu_set_item_hover_callbacks(const String &p_menu_root, int p_idx, const Callable &p_callback);
    virtual void global_menu_set_item_tag(const String &p_menu_root, int p_idx, const Variant &p_tag);
    virtual void global_menu_set_item_text(const String &p_menu_root, int p_idx, const String &p_text);
    virtual void global_menu_set_item_submenu(const String &p_menu_root, int p_idx, const String &p_submenu);
    virtual void global_menu_set_item_accelerator(const String &p_menu_root, int p_idx, Key p_keycode);
    virtual void global_menu_set_item_disabled(const String &p_menu_root, int p_idx, bool p_disabled);
    virtual void global_menu_set_item_hidden(const String &p_menu_root, int p_idx, bool p_hidden);
    virtual void global_menu_set_item_tooltip(const String &p_menu_root, int p_idx, const String &p_tooltip);
    virtual void global_menu_set_item_state(const String &p_menu_root, int p_idx, int p_state);
    virtual void global_menu_set_item_max_states(const String &p_menu_root, int p_idx, int p_max_states);
    virtual void global_menu_set_item_icon(const String &p_menu_root, int p_idx, const Ref<Texture2D> &p_icon);
    virtual void global_menu_set_item_indentation_level(const String &p_menu_root, int p_idx, int p_level);
    // Item indices used by the getters and setters above run from 0 to this count minus one.
    virtual int global_menu_get_item_count(const String &p_menu_root) const;
    virtual void global_menu_remove_item(const String &p_menu_root, int p_idx);
    virtual void global_menu_clear(const String &p_menu_root);
    // Returns a Dictionary; its keys and values are filled by the definition.
    virtual Dictionary global_menu_get_system_menu_roots() const;

    // 3. Speech.
    virtual bool tts_is_speaking() const;
    virtual bool tts_is_paused() const;
    virtual TypedArray<Dictionary> tts_get_voices() const;
    virtual Vector<String> tts_get_voices_for_language(const String &p_language) const;
    // Defaults: volume 50, pitch and rate 1.0, utterance id 0 and no interruption. The id is the
    // value later given to tts_post_utterance_event.
    virtual void tts_speak(const String &p_text, const String &p_voice, int p_volume = 50, float p_pitch = 1.f,
                           float p_rate = 1.f, int64_t p_utterance_id = 0, bool p_interrupt = false);
    virtual void tts_pause();
    virtual void tts_resume();
    virtual void tts_stop();
    // Stores the callable in the utterance_callbacks slot for p_event.
    virtual void tts_set_utterance_callback(TTSUtteranceEvent p_event, const Callable &p_callable);
    // Takes the event, the utterance id and a position that defaults to 0.
    virtual void tts_post_utterance_event(TTSUtteranceEvent p_event, int64_t p_id, int p_pos = 0);

    // 4. System theme and keyboard connection.
    virtual bool is_dark_mode_supported() const { return false; }
    virtual bool is_dark_mode() const { return false; }
    // Both colours default to Color(0, 0, 0, 0), alpha included, which a caller can tell apart
    // from any opaque colour a driver reports.
    virtual Color get_accent_color() const { return Color(0, 0, 0, 0); }
    virtual Color get_base_color() const { return Color(0, 0, 0, 0); }
    // Both callbacks are discarded in the base class, so a driver that never overrides these never
    // calls them.
    virtual void set_system_theme_change_callback(const Callable &p_callable) {}
    virtual void set_hardware_keyboard_connection_change_callback(const Callable &p_callable) {}

    // 5. Mouse.
    virtual void mouse_set_mode(MouseMode p_mode);
    virtual MouseMode mouse_get_mode() const;
    virtual void mouse_set_mode_override(MouseMode p_mode);
    virtual MouseMode mouse_get_mode_override() const;
    virtual void mouse_set_mode_override_enabled(bool p_override_enabled);
    virtual bool mouse_is_mode_override_enabled() const;
    virtual void warp_mouse(const Vector2i &p_position);
    virtual Vector2i mouse_get_position() const;
    // Returns a BitField of MouseButtonMask values, so several pressed buttons are reported at
    // once rather than one button.
    virtual BitField<MouseButtonMask> mouse_get_button_state() const;

    // 6. Clipboard.
    virtual void clipboard_set(const String &p_text);
    virtual String clipboard_get() const;
    // Returns a Ref<Image>; clipboard_has_image below is the separate query.
    virtual Ref<Image> clipboard_get_image() const;
    virtual bool clipboard_has() const;
    virtual bool clipboard_has_image() const;
    virtual void clipboard_set_primary(const String &p_text);
    virtual String clipboard_get_primary() const;

    // 7. Screens.
    virtual TypedArray<Rect2> get_display_cutouts() const { return TypedArray<Rect2>(); }
    // Defaults to the usable rect of the main window's screen, so a driver that only overrides
    // screen_get_usable_rect changes this result as well.
    virtual Rect2i get_display_safe_area() const { return screen_get_usable_rect(SCREEN_OF_MAIN_WINDOW); }
    virtual int get_screen_count() const = 0;
    virtual int get_primary_screen() const = 0;
    // Defaults to the primary screen, so a driver without keyboard focus tracking reports
    // get_primary_screen here.
    virtual int get_keyboard_focus_screen() const { return get_primary_screen(); }
    // Takes a float Rect2 and answers with a screen index.
    virtual int get_screen_from_rect(const Rect2 &p_rect) const;
    virtual Point2i screen_get_position(int p_screen = SCREEN_OF_MAIN_WINDOW) const = 0;
    virtual Size2i screen_get_size(int p_screen = SCREEN_OF_MAIN_WINDOW) const = 0;
    virtual Rect2i screen_get_usable_rect(int p_screen = SCREEN_OF_MAIN_WINDOW) const = 0;
    virtual int screen_get_dpi(int p_screen = SCREEN_OF_MAIN_WINDOW) const = 0;
    // Not pure, unlike the screen queries around it; window_get_scale below calls it.
    virtual float screen_get_scale(int p_screen = SCREEN_OF_MAIN_WINDOW) const;
    virtual float screen_get_max_scale() const;
    // A float; refresh_rate_fallback above holds -1.0f for the same kind of value.
    virtual float screen_get_refresh_rate(int p_screen = SCREEN_OF_MAIN_WINDOW) const = 0;
    // Defaults to opaque black, Color(0, 0, 0, 1), for every position.
    virtual Color screen_get_pixel(const Point2i &p_position) const { return Color(0, 0, 0, 1); }
    // Both image captures return a null Ref<Image> by default, so callers must check the reference
    // before use.
    virtual Ref<Image> screen_get_image(int p_screen = SCREEN_OF_MAIN_WINDOW) const { return Ref<Image>(); }
    virtual Ref<Image> screen_get_image_rect(const Rect2i &p_rect) const { return Ref<Image>(); }
    virtual bool is_touchscreen_available() const;
    virtual void screen_set_orientation(ScreenOrientation p_orientation, int p_screen = SCREEN_OF_MAIN_WINDOW);
    virtual ScreenOrientation screen_get_orientation(int p_screen = SCREEN_OF_MAIN_WINDOW) const;
    virtual void screen_set_keep_on(bool p_enable);
    virtual bool screen_is_kept_on() const;

    // 8. Windows.
    virtual Vector<WindowID> get_window_list() const = 0;
    // p_flags is the uint32 WindowFlags bitmask; the default Rect2i() is an all-zero rect, and
    // p_transient_parent defaults to INVALID_WINDOW_ID. For example, a borderless popup uses flags
    // (1 << 1) | (1 << 5) = 34.
    virtual WindowID create_sub_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags,
                                       const Rect2i &p_rect = Rect2i(), bool p_exclusive = false,
                                       WindowID p_transient_parent = INVALID_WINDOW_ID);
    // Separate from create_sub_window, which returns the id this call takes.
    virtual void show_window(WindowID p_id);
    virtual void delete_sub_window(WindowID p_id);
    // Defaults to INVALID_WINDOW_ID, so without an override no popup is ever active.
    virtual WindowID window_get_active_popup() const { return INVALID_WINDOW_ID; }
    // The base class ignores the rect, and the getter below returns Rect2i() whatever was set.
    virtual void window_set_popup_safe_rect(WindowID p_window, const Rect2i &p_rect) {}
    virtual Rect2i window_get_popup_safe_rect(WindowID p_window) const { return Rect2i(); }
    // Defaults to the main window; p_handle_type picks the kind of handle.
    virtual int64_t window_get_native_handle(HandleType p_handle_type, WindowID p_window = MAIN_WINDOW_ID) const;
    virtual WindowID get_window_at_screen_position(const Point2i &p_position) const = 0;
    // Together with window_get_attached_instance_id, pairs an ObjectID with a window; both are
    // pure.
    virtual void window_attach_instance_id(ObjectID p_instance, WindowID p_window = MAIN_WINDOW_ID) = 0;
    virtual ObjectID window_get_attached_instance_id(WindowID p_window = MAIN_WINDOW_ID) const = 0;
    // The five callback setters are pure, each taking one Callable for one window; the main window
    // is the default.
    virtual void window_set_rect_changed_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) = 0;
    virtual void window_set_window_event_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) = 0;
    virtual void window_set_input_event_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) = 0;
    virtual void window_set_input_text_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) = 0;
    virtual void window_set_drop_files_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) = 0;
    virtual void window_set_title(const String &p_title, WindowID p_window = MAIN_WINDOW_ID) = 0;
    // Defaults to a zero size for every title.
    virtual Size2i window_get_title_size(const String &p_title, WindowID p_window = MAIN_WINDOW_ID) const {
        return Size2i();
    }
    // The region is a list of float Vector2 points.
    virtual void window_set_mouse_passthrough(const Vector<Vector2> &p_region, WindowID p_window = MAIN_WINDOW_ID);
    virtual int window_get_current_screen(WindowID p_window = MAIN_WINDOW_ID) const = 0;
    virtual void window_set_current_screen(int p_screen, WindowID p_window = MAIN_WINDOW_ID) = 0;
    virtual Point2i window_get_position(WindowID p_window = MAIN_WINDOW_ID) const = 0;
    // Separate from window_get_position above; window_get_size_with_decorations below makes the
    // same split for size.
    virtual Point2i window_get_position_with_decorations(WindowID p_window = MAIN_WINDOW_ID) const = 0;
    virtual void window_set_position(const Point2i &p_position, WindowID p_window = MAIN_WINDOW_ID) = 0;
    virtual void window_set_transient(WindowID p_window, WindowID p_parent) = 0;
    // A no-op here, unlike window_set_transient above, which is pure.
    virtual void window_set_exclusive(WindowID p_window, bool p_exclusive) {}
    // The size setters take Size2i by const value, not by reference.
    virtual void window_set_max_size(const Size2i p_size, WindowID p_window = MAIN_WINDOW_ID) = 0;
    virtual Size2i window_get_max_size(WindowID p_window = MAIN_WINDOW_ID) const = 0;
    virtual void window_set_min_size(const Size2i p_size, WindowID p_window = MAIN_WINDOW_ID) = 0;
    virtual Size2i window_get_min_size(WindowID p_window = MAIN_WINDOW_ID) const = 0;
    virtual void window_set_size(const Size2i p_size, WindowID p_window = MAIN_WINDOW_ID) = 0;
    virtual Size2i window_get_size(WindowID p_window = MAIN_WINDOW_ID) const = 0;
    virtual Size2i window_get_size_with_decorations(WindowID p_window = MAIN_WINDOW_ID) const = 0;
    // Looks up the window's current screen and returns that screen's scale. For example, a window
    // on screen 1 returns screen_get_scale(1), so a driver overriding only screen_get_scale
    // changes this too.
    virtual float window_get_scale(WindowID p_window = MAIN_WINDOW_ID) const {
        return screen_get_scale(window_get_current_screen(p_window));
    }
    virtual void window_set_mode(WindowMode p_mode, WindowID p_window = MAIN_WINDOW_ID) = 0;
    virtual WindowMode window_get_mode(WindowID p_window = MAIN_WINDOW_ID) const = 0;
    // Not pure, unlike window_set_mode and window_get_mode above.
    virtual void window_set_vsync_mode(VSyncMode p_vsync_mode, WindowID p_window = MAIN_WINDOW_ID);
    virtual VSyncMode window_get_vsync_mode(WindowID p_window = MAIN_WINDOW_ID) const;
    virtual bool window_is_maximize_allowed(WindowID p_window = MAIN_WINDOW_ID) const = 0;
    // Takes one flag value and a bool, not the bitmask used at creation.
    virtual void window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_window = MAIN_WINDOW_ID) = 0;
    virtual bool window_get_flag(WindowFlags p_flag, WindowID p_window = MAIN_WINDOW_ID) const = 0;
    virtual void window_request_attention(WindowID p_window = MAIN_WINDOW_ID) = 0;
    virtual void window_move_to_foreground(WindowID p_window = MAIN_WINDOW_ID) = 0;
    virtual bool window_is_focused(WindowID p_window = MAIN_WINDOW_ID) const = 0;
    // Defaults to MAIN_WINDOW_ID, so without an override the main window is always reported as
    // focused.
    virtual WindowID get_focused_window() const { return MAIN_WINDOW_ID; }
    virtual void window_set_window_buttons_offset(const Vector2i &p_offset, WindowID p_window = MAIN_WINDOW_ID) {}
    // Defaults to Vector3i(), all zeros.
    virtual Vector3i window_get_safe_title_margins(WindowID p_window = MAIN_WINDOW_ID) const { return Vector3i(); }
    virtual bool window_can_draw(WindowID p_window = MAIN_WINDOW_ID) const = 0;
    // Pure, like window_can_draw above.
    virtual bool can_any_window_draw() const = 0;
    // The IME pair takes a window; ime_get_selection and ime_get_text below do not.
    virtual void window_set_ime_active(const bool p_active, WindowID p_window = MAIN_WINDOW_ID);
    virtual void window_set_ime_position(const Point2i &p_pos, WindowID p_window = MAIN_WINDOW_ID);
    // Both title double-click queries answer false by default.
    virtual bool window_maximize_on_title_dbl_click() const { return false; }
    virtual bool window_minimize_on_title_dbl_click() const { return false; }
    // The remaining window methods here are no-ops by default.
    virtual void window_start_drag(WindowID p_window = MAIN_WINDOW_ID) {}
    virtual void window_set_color(const Color &p_color) {}
    virtual void window_start_resize(WindowResizeEdge p_edge, WindowID p_window = MAIN_WINDOW_ID) {}

    // 9. Accessibility: preference queries answer -1 (unknown) here; element operations forward to
    // the accessibility driver when there is one.
    virtual int accessibility_should_increase_contrast() const { return -1; }
    virtual int accessibility_should_reduce_animation() const { return -1; }
    virtual int accessibility_should_reduce_transparency() const { return -1; }
    virtual int accessibility_screen_reader_active() const { return -1; }

    // Returns an RID for a new element of the given role, owned by a window;
    // accessibility_free_element releases it.
    virtual RID accessibility_create_element(WindowID p_window_id, AccessibilityRole p_role);
    // p_insert_pos defaults to -1.
    virtual RID accessibility_create_sub_element(const RID &p_parent_rid, AccessibilityRole p_role,
                                                 int p_insert_pos = -1);
    // p_insert_pos defaults to -1 and p_is_last_line to false.
    virtual RID accessibility_create_sub_text_edit_elements(const RID &p_parent_rid, const RID &p_shaped_text,
                                                            float p_min_height, int p_insert_pos = -1,
                                                            bool p_is_last_line = false);
    virtual bool accessibility_has_element(const RID &p_id) const;
    virtual void accessibility_free_element(const RID &p_id);
    // Stores a Variant per element, which accessibility_element_get_meta reads back.
    virtual void accessibility_element_set_meta(const RID &p_id, const Variant &p_meta);
    virtual Variant accessibility_element_get_meta(const RID &p_id) const;
    // Takes a Callable, unlike the update setters, which take an element RID first.
    virtual void accessibility_update_if_active(const Callable &p_callable);
    virtual void accessibility_update_set_focus(const RID &p_id);
    virtual RID accessibility_get_window_root(WindowID p_window_id) const;
    // Takes two float rects, an outer and an inner one, for one window.
    virtual void accessibility_set_window_rect(WindowID p_window_id, const Rect2 &p_rect_out, const Rect2 &p_rect_in);
    virtual void accessibility_set_window_focused(WindowID p_window_id, bool p_focused);
    // One callable for activation and one for deactivation; the two completion methods below take
    // only the window id.
    virtual void accessibility_set_window_callbacks(WindowID p_window_id, const Callable &p_activated,
                                                    const Callable &p_deactivated);
    virtual void accessibility_window_activation_completed(WindowID p_window_id);
    virtual void accessibility_window_deactivation_completed(WindowID p_window_id);
    // These update setters take the element RID first, like the X-macro list, but are declared by
    // hand.
    virtual void accessibility_update_set_role(const RID &p_id, AccessibilityRole p_role);
    virtual void accessibility_update_set_name(const RID &p_id, const String &p_name);
    virtual void accessibility_update_set_extra_info(const RID &p_id, const String &p_name_extra_info);
    virtual void accessibility_update_set_description(const RID &p_id, const String &p_description);
    virtual void accessibility_update_set_value(const RID &p_id, const String &p_value);
    virtual void accessibility_update_set_tooltip(const RID &p_id, const String &p_tooltip);
    virtual void accessibility_update_set_bounds(const RID &p_id, const Rect2 &p_rect);
    virtual void accessibility_update_set_transform(const RID &p_id, const Transform2D &p_transform);
// Turns one list entry into a virtual void declaration from its name and parameter list; the third
// field, the argument list, is ignored here.
#define ZYREL_DISPLAY_SERVER_DECLARE_UPDATE(m_name, m_params, m_args) virtual void m_name m_params;
    // Expands the list inside the class, so adding an entry declares a new method here. The list
    // writes enum types as DisplayServer:: names, which resolve both here and in definitions
    // outside the class body.
    ZYREL_ACCESSIBILITY_UPDATE_OPS(ZYREL_DISPLAY_SERVER_DECLARE_UPDATE)
#undef ZYREL_DISPLAY_SERVER_DECLARE_UPDATE

    // 10. Rendering context.
    virtual void gl_window_make_current(WindowID p_window_id) {}

    // 11. Text input, virtual keyboard, cursors, dialogs, keyboard layouts, pickers, tablets.
    virtual Point2i ime_get_selection() const;
    virtual String ime_get_text() const;
    // p_max_length and both cursor positions default to -1; the screen rect defaults to Rect2(),
    // all zeros.
    virtual void virtual_keyboard_show(const String &p_existing_text, const Rect2 &p_screen_rect = Rect2(),
                                       VirtualKeyboardType p_type = KEYBOARD_TYPE_DEFAULT, int p_max_length = -1,
                                       int p_cursor_start = -1, int p_cursor_end = -1);
    virtual void virtual_keyboard_hide();
    virtual int virtual_keyboard_get_height() const;
    // Defaults to true, so without an override a hardware keyboard is always reported.
    virtual bool has_hardware_keyboard() const {
        return true;
    }
    virtual void cursor_set_shape(CursorShape p_shape);
    // Defaults to CURSOR_ARROW whatever cursor_set_shape was given.
    virtual CursorShape cursor_get_shape() const {
        return CURSOR_ARROW;
    }
    // Takes a Resource and a hotspot, the same inputs as _get_cursor_image_from_resource; p_shape
    // defaults to CURSOR_ARROW.
    virtual void cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape p_shape = CURSOR_ARROW,
                                         const Vector2 &p_hotspot = Vector2());
    // Non-const, unlike most queries here; returns false by default.
    virtual bool get_swap_cancel_ok() {
        return false;
    }
    virtual void enable_for_stealing_focus(int64_t p_pid) {}
    // Processes are identified by an int64_t pid across embed, close request and removal.
    virtual Error embed_process(WindowID p_window, int64_t p_pid, const Rect2i &p_rect, bool p_visible,
                                bool p_grab_focus);
    virtual Error request_close_embedded_process(int64_t p_pid);
    virtual Error remove_embedded_process(int64_t p_pid);
    virtual int64_t get_focused_process_id();
    // Takes Strings and the button list by value, and reports the choice through p_callback.
    virtual Error dialog_show(String p_title, String p_description, Vector<String> p_buttons,
                              const Callable &p_callback);
    virtual Error dialog_input_text(String p_title, String p_description, String p_partial, const Callable &p_callback);
    // The trailing p_window_id defaults to the main window.
    virtual Error file_dialog_show(const String &p_title, const String &p_current_directory, const String &p_filename,
                                   bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters,
                                   const Callable &p_callback, WindowID p_window_id = MAIN_WINDOW_ID);
    // Adds p_root and an array of option dictionaries to the file_dialog_show parameters.
    virtual Error file_dialog_with_options_show(const String &p_title, const String &p_current_directory,
                                                const String &p_root, const String &p_filename, bool p_show_hidden,
                                                FileDialogMode p_mode, const Vector<String> &p_filters,
                                                const TypedArray<Dictionary> &p_options, const Callable &p_callback,
                                                WindowID p_window_id = MAIN_WINDOW_ID);
    virtual void beep() const {}
    // Defaults say there are no layouts: count 0 and current index -1. Because the count is 0,
    // every index passed to the layout getters is out of range, and they answer with fixed values.
    virtual int keyboard_get_layout_count() const {
        return 0;
    }
    virtual int keyboard_get_current_layout() const {
        return -1;
    }
    virtual void keyboard_set_current_layout(int p_index) {}
    virtual String keyboard_get_layout_language(int p_index) const {
        return String();
    }
    virtual String keyboard_get_layout_name(int p_index) const {
        // A fixed, non-empty string, not an empty one.
        return "Not supported";
    }
    // Both take and return a Key: physical in, keycode or label out.
    virtual Key keyboard_get_keycode_from_physical(Key p_keycode) const;
    virtual Key keyboard_get_label_from_physical(Key p_keycode) const;
    virtual void show_emoji_and_symbol_picker() const {}
    // Returns false by default.
    virtual bool color_picker(const Callable &p_callback) {
        return false;
    }
    // Defaults report exactly one tablet driver named "default", with "default" current; the
    // setter ignores its argument.
    virtual int tablet_get_driver_count() const {
        return 1;
    }
    virtual String tablet_get_driver_name(int p_driver) const {
        return "default";
    }
    virtual String tablet_get_current_driver() const {
        return "default";
    }
    virtual void tablet_set_current_driver(const String &p_driver) {}

    // 12. Events and rendering.
    virtual void process_events() = 0;
    // A no-op by default.
    virtual void force_process_and_drop_events() {}
    virtual void release_rendering_thread();
    virtual void swap_buffers();

    // 13. Icons and status indicators.
    virtual void set_native_icon(const String &p_filename);
    virtual void set_icon(const Ref<Image> &p_icon);
    // Returns an IndicatorID, which the status_indicator_* methods and delete_status_indicator
    // take.
    virtual IndicatorID create_status_indicator(const Ref<Texture2D> &p_icon, const String &p_tooltip,
                                                const Callable &p_callback);
    virtual void status_indicator_set_icon(IndicatorID p_id, const Ref<Texture2D> &p_icon);
    virtual void status_indicator_set_tooltip(IndicatorID p_id, const String &p_tooltip);
    virtual void status_indicator_set_menu(IndicatorID p_id, const RID &p_menu_rid);
    virtual void status_indicator_set_callback(IndicatorID p_id, const Callable &p_callback);
    // Returns a float Rect2.
    virtual Rect2 status_indicator_get_rect(IndicatorID p_id) const;
    virtual void delete_status_indicator(IndicatorID p_id);

    // 14. Last.
    virtual void set_context(Context p_context) {}
    // Defaults to false.
    virtual bool is_window_transparency_available() const {
        return false;
    }

    // The colour a driver paints a new window with before the first frame.
    static void set_early_window_clear_color_override(bool p_enabled, Color p_color = Color(0, 0, 0, 0));
    // Returns whether the override is on and gives the colour through r_color.
    static bool _get_window_early_clear_override(Color &r_color);

    // Takes an Object pointer while additional_outputs keeps ObjectIDs.
    void register_additional_output(Object *p_output);
    void unregister_additional_output(Object *p_output);
    bool has_additional_outputs() const {
        return additional_outputs.size() > 0;
    }

    // The display driver registry; the headless driver is always the last entry.
    static void register_create_function(const char *p_name, CreateFunction p_function,
                                         GetRenderingDriversFunction p_get_drivers);
    // Entries 0 to this count - 1 are valid for the name, rendering-driver and create queries
    // below.
    static int get_create_function_count();
    // Returns the const char* stored in the row.
    static const char *get_create_function_name(int p_index);
    static Vector<String> get_create_function_rendering_drivers(int p_index);
    // p_index selects the registry row; the remaining arguments match CreateFunction, with r_error
    // carrying the failure code.
    static DisplayServer *create(int p_index, const String &p_rendering_driver, WindowMode p_mode,
                                 VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position,
                                 const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window,
                                 Error &r_error);

    DisplayServer();
    // Marked override; Object's destructor is virtual, so deleting through an Object pointer runs
    // this destructor too.
    ~DisplayServer() override;
};

// Each cast lets one nested enum pass through Variant, so bound methods and scripts can exchange
// these values as numbers.
VARIANT_ENUM_CAST(DisplayServer::Feature)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityRole)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityPopupType)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityFlags)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityAction)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityLiveMode)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityScrollUnit)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityScrollHint)
VARIANT_ENUM_CAST(DisplayServer::MouseMode)
VARIANT_ENUM_CAST(DisplayServer::ScreenOrientation)
VARIANT_ENUM_CAST(DisplayServer::VirtualKeyboardType)
VARIANT_ENUM_CAST(DisplayServer::CursorShape)
VARIANT_ENUM_CAST(DisplayServer::FileDialogMode)
VARIANT_ENUM_CAST(DisplayServer::WindowMode)
VARIANT_ENUM_CAST(DisplayServer::WindowFlags)
VARIANT_ENUM_CAST(DisplayServer::WindowEvent)
VARIANT_ENUM_CAST(DisplayServer::WindowResizeEdge)
VARIANT_ENUM_CAST(DisplayServer::VSyncMode)
VARIANT_ENUM_CAST(DisplayServer::HandleType)
VARIANT_ENUM_CAST(DisplayServer::TTSUtteranceEvent)
