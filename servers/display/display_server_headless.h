/*
 * Declares a display server that reports no screens, no windows and no features. It ignores almost
 * every setter and answers every dialog request with ERR_UNAVAILABLE. Its only state is the
 * NativeMenu it owns and the single input callback. The static create_func and
 * get_rendering_drivers_func are the hooks for choosing and building it. Apart from the
 * constructor and destructor, process_events is the only override with a body outside this header.
 */
#pragma once

#include "servers/display/display_server.h"

class NativeMenu;

// A complete display server with no windows and no screens, for running without a display: every
// query has a fixed harmless answer, nothing is drawn, and input from Input's own sources still
// reaches the main window's input callback.
class DisplayServerHeadless : public DisplayServer {
    ZYCLASS(DisplayServerHeadless, DisplayServer);

    // Owned. It is created by the constructor and freed and nulled by the destructor; nothing else
    // here touches it.
    NativeMenu *native_menu = nullptr;
    // This is the one callback that is stored; every other window callback setter drops its
    // argument.
    Callable input_event_callback;

    // Registered with Input by the constructor, and runs for each event Input dispatches.
    static void _dispatch_input_events(const Ref<InputEvent> &p_event);

public:
    // Offers only the "dummy" driver, so whatever driver is chosen, create_func receives "dummy".
    static Vector<String> get_rendering_drivers_func();
    // Every argument apart from r_error is ignored: the requested mode, size, position, screen and
    // parent window have no effect. r_error is always set to OK.
    static DisplayServer *create_func(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode,
                                      uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution,
                                      int p_screen, Context p_context, int64_t p_parent_window, Error &r_error);

    bool has_feature(Feature p_feature) const override { return false; }
    String get_name() const override { return "headless"; }
    void help_set_search_callbacks(const Callable &p_search_callback, const Callable &p_action_callback) override {}

    bool tts_is_speaking() const override { return false; }
    bool tts_is_paused() const override { return false; }
    TypedArray<Dictionary> tts_get_voices() const override { return TypedArray<Dictionary>(); }
    void tts_speak(const String &p_text, const String &p_voice, int p_volume, float p_pitch, float p_rate,
                   int64_t p_utterance_id, bool p_interrupt) override {}
    void tts_pause() override {}
    void tts_resume() override {}
    void tts_stop() override {}

    void mouse_set_mode(MouseMode p_mode) override {}
    void mouse_set_mode_override(MouseMode p_mode) override {}
    void mouse_set_mode_override_enabled(bool p_override_enabled) override {}
    Point2i mouse_get_position() const override { return Point2i(); }

    void clipboard_set(const String &p_text) override {}
    void clipboard_set_primary(const String &p_text) override {}

    // No screens are reported, yet the per-screen getters below still answer for any index,
    // including out-of-range ones, with empty geometry and nominal values.
    int get_screen_count() const override { return 0; }
    int get_primary_screen() const override { return 0; }
    Point2i screen_get_position(int p_screen) const override { return Point2i(); }
    Size2i screen_get_size(int p_screen) const override { return Size2i(); }
    Rect2i screen_get_usable_rect(int p_screen) const override { return Rect2i(); }
    // 96 DPI together with a scale of 1.0 gives the unscaled baseline for any size computed from
    // these values.
    int screen_get_dpi(int p_screen) const override { return 96; }
    float screen_get_scale(int p_screen) const override { return 1.0f; }
    float screen_get_max_scale() const override { return 1.0f; }
    // Returns the inherited refresh_rate_fallback rather than a measured rate, since there is no
    // screen to measure.
    float screen_get_refresh_rate(int p_screen) const override { return refresh_rate_fallback; }
    void screen_set_orientation(ScreenOrientation p_orientation, int p_screen) override {}
    void screen_set_keep_on(bool p_enable) override {}

    // The list is empty even though create_sub_window hands out an id, because no window id is
    // ever recorded.
    Vector<WindowID> get_window_list() const override { return Vector<WindowID>(); }
    WindowID create_sub_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Rect2i &p_rect,
                               bool p_exclusive, WindowID p_transient_parent) override {
        // Every request yields id 0 whatever the arguments, and nothing is recorded, so
        // show_window and delete_sub_window accept that id and do nothing.
        return 0;
    }
    void show_window(WindowID p_id) override {}
    void delete_sub_window(WindowID p_id) override {}
    int64_t window_get_native_handle(HandleType p_handle_type, WindowID p_window) const override { return 0; }
    WindowID get_window_at_screen_position(const Point2i &p_position) const override { return 0; }
    void window_attach_instance_id(ObjectID p_instance, WindowID p_window) override {}
    ObjectID window_get_attached_instance_id(WindowID p_window) const override { return ObjectID(); }
    void window_set_rect_changed_callback(const Callable &p_callable, WindowID p_window) override {}
    void window_set_window_event_callback(const Callable &p_callable, WindowID p_window) override {}
    // There is only the main window, so the callback is kept whatever window is named.
    void window_set_input_event_callback(const Callable &p_callable, WindowID p_window) override {
        input_event_callback = p_callable;
    }
    void window_set_input_text_callback(const Callable &p_callable, WindowID p_window) override {}
    void window_set_drop_files_callback(const Callable &p_callable, WindowID p_window) override {}
    void window_set_title(const String &p_title, WindowID p_window) override {}
    void window_set_mouse_passthrough(const Vector<Vector2> &p_region, WindowID p_window) override {}
    // The value -1 means no current screen, which agrees with get_screen_count returning 0.
    int window_get_current_screen(WindowID p_window) const override { return -1; }
    void window_set_current_screen(int p_screen, WindowID p_window) override {}
    Point2i window_get_position(WindowID p_window) const override { return Point2i(); }
    Point2i window_get_position_with_decorations(WindowID p_window) const override { return Point2i(); }
    void window_set_position(const Point2i &p_position, WindowID p_window) override {}
    void window_set_transient(WindowID p_window, WindowID p_parent) override {}
    void window_set_max_size(const Size2i p_size, WindowID p_window) override {}
    Size2i window_get_max_size(WindowID p_window) const override { return Size2i(); }
    void window_set_min_size(const Size2i p_size, WindowID p_window) override {}
    Size2i window_get_min_size(WindowID p_window) const override { return Size2i(); }
    void window_set_size(const Size2i p_size, WindowID p_window) override {}
    Size2i window_get_size(WindowID p_window) const override { return Size2i(); }
    Size2i window_get_size_with_decorations(WindowID p_window) const override { return Size2i(); }
    void window_set_mode(WindowMode p_mode, WindowID p_window) override {}
    // Minimized goes with window_can_draw and can_any_window_draw returning false: nothing is ever
    // drawn.
    WindowMode window_get_mode(WindowID p_window) const override { return WINDOW_MODE_MINIMIZED; }
    void window_set_vsync_mode(VSyncMode p_vsync_mode, WindowID p_window) override {}
    // This fixed answer ignores any mode passed to window_set_vsync_mode or requested in
    // create_func.
    VSyncMode window_get_vsync_mode(WindowID p_window) const override { return VSYNC_ENABLED; }
    bool window_is_maximize_allowed(WindowID p_window) const override { return false; }
    void window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_window) override {}
    bool window_get_flag(WindowFlags p_flag, WindowID p_window) const override { return false; }
    void window_request_attention(WindowID p_window) override {}
    void window_move_to_foreground(WindowID p_window) override {}
    // Reported as focused, unlike the other state queries, which report the inactive value.
    bool window_is_focused(WindowID p_window) const override { return true; }
    bool window_can_draw(WindowID p_window) const override { return false; }
    bool can_any_window_draw() const override { return false; }
    void window_set_ime_active(const bool p_active, WindowID p_window) override {}
    void window_set_ime_position(const Point2i &p_pos, WindowID p_window) override {}

    void virtual_keyboard_show(const String &p_existing_text, const Rect2 &p_screen_rect, VirtualKeyboardType p_type,
                               int p_max_length, int p_cursor_start, int p_cursor_end) override {}
    void virtual_keyboard_hide() override {}
    void cursor_set_shape(CursorShape p_shape) override {}
    void cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape p_shape,
                                 const Vector2 &p_hotspot) override {}
    Error dialog_show(String p_title, String p_description, Vector<String> p_buttons,
                      const Callable &p_callback) override {
        // No dialog can be shown, so p_callback is never called; the caller gets ERR_UNAVAILABLE
        // instead and must handle the no-dialog case itself.
        return ERR_UNAVAILABLE;
    }
    Error dialog_input_text(String p_title, String p_description, String p_partial,
                            const Callable &p_callback) override {
        return ERR_UNAVAILABLE;
    }
    Error file_dialog_show(const String &p_title, const String &p_current_directory, const String &p_filename,
                           bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters,
                           const Callable &p_callback, WindowID p_window_id) override {
        // The file dialogs are refused the same way, and the filters, options and window id are
        // ignored.
        return ERR_UNAVAILABLE;
    }
    Error file_dialog_with_options_show(const String &p_title, const String &p_current_directory, const String &p_root,
                                        const String &p_filename, bool p_show_hidden, FileDialogMode p_mode,
                                        const Vector<String> &p_filters, const TypedArray<Dictionary> &p_options,
                                        const Callable &p_callback, WindowID p_window_id) override {
        return ERR_UNAVAILABLE;
    }

    // Defined in the .cpp file. It flushes Input's buffered events, which is the path by which
    // events reach input_event_callback.
    void process_events() override;

    void release_rendering_thread() override {}
    // There is no rendering thread or framebuffer to manage, so these are no-ops.
    void swap_buffers() override {}
    void set_native_icon(const String &p_filename) override {}
    void set_icon(const Ref<Image> &p_icon) override {}

    IndicatorID create_status_indicator(const Ref<Texture2D> &p_icon, const String &p_tooltip,
                                        const Callable &p_callback) override {
        // No indicator is created. The setters and the delete call below accept any id, including
        // INVALID_INDICATOR_ID, and do nothing.
        return INVALID_INDICATOR_ID;
    }
    void status_indicator_set_icon(IndicatorID p_id, const Ref<Texture2D> &p_icon) override {}
    void status_indicator_set_tooltip(IndicatorID p_id, const String &p_tooltip) override {}
    void status_indicator_set_callback(IndicatorID p_id, const Callable &p_callback) override {}
    void delete_status_indicator(IndicatorID p_id) override {}

    // Creates native_menu and, when Input exists, registers _dispatch_input_events with it.
    DisplayServerHeadless();
    // Frees native_menu and sets it to nullptr, so a second call through the null check would not
    // free it twice.
    ~DisplayServerHeadless() override;
};
