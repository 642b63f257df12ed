/*
 * Provides the base DisplayServer: default bodies for platform features that warn or fail and
 * return neutral values, a global-menu layer over NativeMenu addressed by root names, forwarding
 * of accessibility calls to an optional AccessibilityDriver, and a static table of driver create
 * functions with the headless driver kept last. The constructor makes the new instance the
 * singleton and installs Input's mouse and cursor hooks, which route back through that singleton.
 * Platform drivers override the virtual defaults; utterance callbacks, named menus and the early
 * clear colour are state kept here.
 */
#include "servers/display/display_server.h"

#include "scene/resources/texture.h"
#include "servers/display/accessibility_driver.h"
#include "servers/display/display_server_headless.h"
#include "servers/display/native_menu.h"
#include "servers/rendering_server.h"

#include <cmath>

// Set by the constructor and cleared by the destructor; the Input hooks below read it to reach the
// live driver.
DisplayServer *DisplayServer::singleton = nullptr;
int DisplayServer::accessibility_mode = 0;
// Static, so the override is held apart from any one driver instance;
// set_early_window_clear_color_override writes both values and _get_window_early_clear_override
// reads them.
bool DisplayServer::window_early_clear_override_enabled = false;
Color DisplayServer::window_early_clear_override_color;

// The headless driver is there from program load, so the start-up code always finds a driver.
DisplayServer::DisplayServerCreate DisplayServer::server_create_functions[DisplayServer::MAX_SERVERS] = {
    {"headless", &DisplayServerHeadless::create_func, &DisplayServerHeadless::get_rendering_drivers_func},
};
// Counts the filled entries of server_create_functions; it starts at 1 for the headless entry,
// which register_create_function keeps at index server_create_count - 1.
int DisplayServer::server_create_count = 1;

// Identity and help.

void DisplayServer::help_set_search_callbacks(const Callable &p_search_callback, const Callable &p_action_callback) {
    // The callbacks are dropped; only a warning is logged.
    WARN_PRINT("Native help is not supported by this display server.");
}

// Global menu. Every operation resolves its menu-root name to a native menu first; without a
// native menu server nothing is resolved, so no name is remembered.

RID DisplayServer::_get_rid_from_name(NativeMenu *p_nmenu, const String &p_menu_root) const {
    // Five reserved names map to system menus and are never stored; any other name is looked up in
    // named_menus and, when absent, gets a fresh native menu that is remembered. So the first call
    // with "Edit" creates a menu, and later calls return the same RID until global_menu_clear
    // forgets it.
    if (p_menu_root == "_main") {
        return p_nmenu->get_system_menu(NativeMenu::MAIN_MENU_ID);
    } else if (p_menu_root == "_apple") {
        return p_nmenu->get_system_menu(NativeMenu::APPLICATION_MENU_ID);
    } else if (p_menu_root == "_dock") {
        return p_nmenu->get_system_menu(NativeMenu::DOCK_MENU_ID);
    } else if (p_menu_root == "_help") {
        return p_nmenu->get_system_menu(NativeMenu::HELP_MENU_ID);
    } else if (p_menu_root == "_window") {
        return p_nmenu->get_system_menu(NativeMenu::WINDOW_MENU_ID);
    } else if (const RID *existing = named_menus.getptr(p_menu_root)) {
        return *existing;
    }
    // Every wrapper resolves through here, getters included, so even a query such as
    // global_menu_get_item_count on a new name creates and keeps an empty menu.
    const RID rid = p_nmenu->create_menu();
    named_menus.insert(p_menu_root, rid);
    return rid;
}

void DisplayServer::global_menu_set_popup_callbacks(const String &p_menu_root, const Callable &p_open_callback,
                                                    const Callable &p_close_callback) {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL(nmenu);
    // The second lookup returns the RID the first one just stored, so both callbacks land on the
    // same menu.
    nmenu->set_popup_open_callback(_get_rid_from_name(nmenu, p_menu_root), p_open_callback);
    nmenu->set_popup_close_callback(_get_rid_from_name(nmenu, p_menu_root), p_close_callback);
}

int DisplayServer::global_menu_add_submenu_item(const String &p_menu_root, const String &p_label,
                                                const String &p_submenu, int p_index) {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL_V(nmenu, -1);
    const RID rid = _get_rid_from_name(nmenu, p_menu_root);
    // The submenu name resolves the same way, so naming a submenu that does not exist yet creates
    // it empty.
    const RID submenu_rid = _get_rid_from_name(nmenu, p_submenu);
    // The submenu item is added with an empty tag.
    return nmenu->add_submenu_item(rid, p_label, submenu_rid, Variant(), p_index);
}

int DisplayServer::global_menu_add_item(const String &p_menu_root, const String &p_label, const Callable &p_callback,
                                        const Callable &p_key_callback, const Variant &p_tag, Key p_accel,
                                        int p_index) {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL_V(nmenu, -1);
    return nmenu->add_item(_get_rid_from_name(nmenu, p_menu_root), p_label, p_callback, p_key_callback, p_tag, p_accel,
                           p_index);
}

int DisplayServer::global_menu_add_check_item(const String &p_menu_root, const String &p_label,
                                              const Callable &p_callback, const Callable &p_key_callback,
                                              const Variant &p_tag, Key p_accel, int p_index) {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL_V(nmenu, -1);
    return nmenu->add_check_item(_get_rid_from_name(nmenu, p_menu_root), p_label, p_callback, p_key_callback, p_tag,
                                 p_accel, p_index);
}

int DisplayServer::global_menu_add_icon_item(const String &p_menu_root, const Ref<Texture2D> &p_icon,
                                             const String &p_label, const Callable &p_callback,
                                             const Callable &p_key_callback, const Variant &p_tag, Key p_accel,
                                             int p_index) {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL_V(nmenu, -1);
    return nmenu->add_icon_item(_get_rid_from_name(nmenu, p_menu_root), p_icon, p_label, p_callback, p_key_callback,
                                p_tag, p_accel, p_index);
}

int DisplayServer::global_menu_add_icon_check_item(const String &p_menu_root, const Ref<Texture2D> &p_icon,
                                                   const String &p_label, const Callable &p_callback,
                                                   const Callable &p_key_callback, const Variant &p_tag, Key p_accel,
                                                   int p_index) {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL_V(nmenu, -1);
    return nmenu->add_icon_check_item(_get_rid_from_name(nmenu, p_menu_root), p_icon, p_label, p_callback,
                                      p_key_callback, p_tag, p_accel, p_index);
}

int DisplayServer::global_menu_add_radio_check_item(const String &p_menu_root, const String &p_label,
                                                    const Callable &p_callback, const Callable &p_key_callback,
                                                    const Variant &p_tag, Key p_accel, int p_index) {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL_V(nmenu, -1);
    return nmenu->add_radio_check_item(_get_rid_from_name(nmenu, p_menu_root), p_label, p_callback, p_key_callback,
                                       p_tag, p_accel, p_index);
}

int DisplayServer::global_menu_add_icon_radio_check_item(const String &p_menu_root, const Ref<Texture2D> &p_icon,
                                                         const String &p_label, const Callable &p_callback,
                                                         const Callable &p_key_callback, const Variant &p_tag,
                                                         Key p_accel, int p_index) {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL_V(nmenu, -1);
    return nmenu->add_icon_radio_check_item(_get_rid_from_name(nmenu, p_menu_root), p_icon, p_label, p_callback,
                                            p_key_callback, p_tag, p_accel, p_index);
}

int DisplayServer::global_menu_add_multistate_item(const String &p_menu_root, const String &p_label, int p_max_states,
                                                   int p_default_state, const Callable &p_callback,
                                                   const Callable &p_key_callback, const Variant &p_tag, Key p_accel,
                                                   int p_index) {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL_V(nmenu, -1);
    return nmenu->add_multistate_item(_get_rid_from_name(nmenu, p_menu_root), p_label, p_max_states, p_default_state,
                                      p_callback, p_key_callback, p_tag, p_accel, p_index);
}

int DisplayServer::global_menu_add_separator(const String &p_menu_root, int p_index) {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL_V(nmenu, -1);
    return nmenu->add_separator(_get_rid_from_name(nmenu, p_menu_root), p_index);
}

// Returns whatever NativeMenu's search gives; only a missing NativeMenu produces the -1 chosen
// here.
int DisplayServer::global_menu_get_item_index_from_text(const String &p_menu_root, const String &p_text) const {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL_V(nmenu, -1);
    return nmenu->find_item_index_with_text(_get_rid_from_name(nmenu, p_menu_root), p_text);
}

int DisplayServer::global_menu_get_item_index_from_tag(const String &p_menu_root, const Variant &p_tag) const {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL_V(nmenu, -1);
    return nmenu->find_item_index_with_tag(_get_rid_from_name(nmenu, p_menu_root), p_tag);
}

// The item queries and setters differ only in the forwarded operation and the failure result.
#define ZYREL_GLOBAL_MENU_GETTER(m_type, m_name, m_forward, m_fail)                                                    \
    m_type DisplayServer::m_name(const String &p_menu_root, int p_idx) const {                                         \
        NativeMenu *nmenu = NativeMenu::get_singleton();                                                               \
        ERR_FAIL_NULL_V(nmenu, m_fail);                                                                                \
        return nmenu->m_forward(_get_rid_from_name(nmenu, p_menu_root), p_idx);                                        \
    }

// Setters mirror the getters: resolve the root name, forward the index and value, and do nothing
// past the logged error when NativeMenu is absent.
#define ZYREL_GLOBAL_MENU_SETTER(m_name, m_forward, m_value_type)                                                      \
    void DisplayServer::m_name(const String &p_menu_root, int p_idx, m_value_type p_value) {                           \
        NativeMenu *nmenu = NativeMenu::get_singleton();                                                               \
        ERR_FAIL_NULL(nmenu);                                                                                          \
        nmenu->m_forward(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_value);                                      \
    }

// Failure values when NativeMenu is missing: false for flags, an empty Callable, Variant, String
// or icon, Key::NONE for the accelerator, -1 for state counts and 0 for indentation.
ZYREL_GLOBAL_MENU_GETTER(bool, global_menu_is_item_checked, is_item_checked, false)
ZYREL_GLOBAL_MENU_GETTER(bool, global_menu_is_item_checkable, is_item_checkable, false)
ZYREL_GLOBAL_MENU_GETTER(bool, global_menu_is_item_radio_checkable, is_item_radio_checkable, false)
ZYREL_GLOBAL_MENU_GETTER(Callable, global_menu_get_item_callback, get_item_callback, Callable())
ZYREL_GLOBAL_MENU_GETTER(Callable, global_menu_get_item_key_callback, get_item_key_callback, Callable())
ZYREL_GLOBAL_MENU_GETTER(Variant, global_menu_get_item_tag, get_item_tag, Variant())
ZYREL_GLOBAL_MENU_GETTER(String, global_menu_get_item_text, get_item_text, String())
ZYREL_GLOBAL_MENU_GETTER(Key, global_menu_get_item_accelerator, get_item_accelerator, Key::NONE)
ZYREL_GLOBAL_MENU_GETTER(bool, global_menu_is_item_disabled, is_item_disabled, false)
ZYREL_GLOBAL_MENU_GETTER(bool, global_menu_is_item_hidden, is_item_hidden, false)
ZYREL_GLOBAL_MENU_GETTER(String, global_menu_get_item_tooltip, get_item_tooltip, String())
ZYREL_GLOBAL_MENU_GETTER(int, global_menu_get_item_state, get_item_state, -1)
ZYREL_GLOBAL_MENU_GETTER(int, global_menu_get_item_max_states, get_item_max_states, -1)
ZYREL_GLOBAL_MENU_GETTER(Ref<Texture2D>, global_menu_get_item_icon, get_item_icon, Ref<Texture2D>())
ZYREL_GLOBAL_MENU_GETTER(int, global_menu_get_item_indentation_level, get_item_indentation_level, 0)

String DisplayServer::global_menu_get_item_submenu(const String &p_menu_root, int p_idx) const {
    // Maps the item's submenu back to a name by scanning named_menus for its RID. A system submenu
    // yields an empty String rather than its reserved name such as "_help", and so does an RID
    // that was never stored in named_menus.
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL_V(nmenu, String());
    const RID rid = _get_rid_from_name(nmenu, p_menu_root);
    const RID submenu_rid = nmenu->get_item_submenu(rid, p_idx);
    if (!nmenu->is_system_menu(submenu_rid)) {
        // The scan is linear in the number of named menus and returns the first name whose RID
        // matches.
        for (const KeyValue<String, RID> &entry : named_menus) {
            if (entry.value == submenu_rid) {
                return entry.key;
            }
        }
    }
    return String();
}

// Hover callbacks go through the same macro, so they share the single-value setter shape.
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_checked, set_item_checked, bool)
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_checkable, set_item_checkable, bool)
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_radio_checkable, set_item_radio_checkable, bool)
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_callback, set_item_callback, const Callable &)
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_key_callback, set_item_key_callback, const Callable &)
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_hover_callbacks, set_item_hover_callbacks, const Callable &)
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_tag, set_item_tag, const Variant &)
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_text, set_item_text, const String &)
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_accelerator, set_item_accelerator, Key)
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_disabled, set_item_disabled, bool)
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_hidden, set_item_hidden, bool)
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_tooltip, set_item_tooltip, const String &)
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_state, set_item_state, int)
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_max_states, set_item_max_states, int)
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_icon, set_item_icon, const Ref<Texture2D> &)
ZYREL_GLOBAL_MENU_SETTER(global_menu_set_item_indentation_level, set_item_indentation_level, int)

#undef ZYREL_GLOBAL_MENU_GETTER
#undef ZYREL_GLOBAL_MENU_SETTER

void DisplayServer::global_menu_set_item_submenu(const String &p_menu_root, int p_idx, const String &p_submenu) {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL(nmenu);
    const RID rid = _get_rid_from_name(nmenu, p_menu_root);
    // Unlike the getter, this resolves the submenu by name, creating it when the name is new.
    nmenu->set_item_submenu(rid, p_idx, _get_rid_from_name(nmenu, p_submenu));
}

int DisplayServer::global_menu_get_item_count(const String &p_menu_root) const {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL_V(nmenu, 0);
    return nmenu->get_item_count(_get_rid_from_name(nmenu, p_menu_root));
}

void DisplayServer::global_menu_remove_item(const String &p_menu_root, int p_idx) {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL(nmenu);
    nmenu->remove_item(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

void DisplayServer::global_menu_clear(const String &p_menu_root) {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL(nmenu);
    // An unknown name is created here and then freed again below, leaving named_menus as it was.
    const RID rid = _get_rid_from_name(nmenu, p_menu_root);
    nmenu->clear(rid);
    // A system menu stays with no items; a named menu is gone and its name forgotten.
    if (!nmenu->is_system_menu(rid)) {
        nmenu->free_menu(rid);
        named_menus.erase(p_menu_root);
    }
}

// Lists only the system roots this NativeMenu offers, each mapped to a display label; "_main" is
// never included.
Dictionary DisplayServer::global_menu_get_system_menu_roots() const {
    NativeMenu *nmenu = NativeMenu::get_singleton();
    ERR_FAIL_NULL_V(nmenu, Dictionary());
    Dictionary roots;
    if (nmenu->has_system_menu(NativeMenu::DOCK_MENU_ID)) {
        roots["_dock"] = "@Dock";
    }
    // Each root is added only when has_system_menu confirms it, so on a platform without a dock
    // menu "_dock" is absent.
    if (nmenu->has_system_menu(NativeMenu::APPLICATION_MENU_ID)) {
        roots["_apple"] = "@Apple";
    }
    if (nmenu->has_system_menu(NativeMenu::WINDOW_MENU_ID)) {
        roots["_window"] = "Window";
    }
    if (nmenu->has_system_menu(NativeMenu::HELP_MENU_ID)) {
        roots["_help"] = "Help";
    }
    return roots;
}

// Speech.

bool DisplayServer::tts_is_speaking() const {
    // The speech defaults warn and report an idle, silent state; tts_get_voices_for_language
    // builds on tts_get_voices, so it returns voices only when a driver overrides that.
    WARN_PRINT("TTS is not supported by this display server.");
    return false;
}

bool DisplayServer::tts_is_paused() const {
    WARN_PRINT("TTS is not supported by this display server.");
    return false;
}

TypedArray<Dictionary> DisplayServer::tts_get_voices() const {
    WARN_PRINT("TTS is not supported by this display server.");
    return TypedArray<Dictionary>();
}

Vector<String> DisplayServer::tts_get_voices_for_language(const String &p_language) const {
    Vector<String> ids;
    const TypedArray<Dictionary> voices = tts_get_voices();
    for (int i = 0; i < voices.size(); i++) {
        const Dictionary voice = voices[i];
        // A voice counts when it has both keys and its language starts with p_language, so "en"
        // matches "en_US" and "en_GB"; entries lacking either key are skipped.
        if (voice.has("id") && voice.has("language") && String(voice["language"]).begins_with(p_language)) {
            ids.push_back(voice["id"]);
        }
    }
    return ids;
}

void DisplayServer::tts_speak(const String &p_text, const String &p_voice, int p_volume, float p_pitch, float p_rate,
                              int64_t p_utterance_id, bool p_interrupt) {
    WARN_PRINT("TTS is not supported by this display server.");
}

void DisplayServer::tts_pause() {
    WARN_PRINT("TTS is not supported by this display server.");
}

void DisplayServer::tts_resume() {
    WARN_PRINT("TTS is not supported by this display server.");
}

void DisplayServer::tts_stop() {
    WARN_PRINT("TTS is not supported by this display server.");
}

void DisplayServer::tts_set_utterance_callback(TTSUtteranceEvent p_event, const Callable &p_callable) {
    // An out-of-range event logs an error and leaves the table unchanged.
    ERR_FAIL_INDEX(p_event, DisplayServer::TTS_UTTERANCE_MAX);
    utterance_callbacks[p_event] = p_callable;
}

void DisplayServer::tts_post_utterance_event(TTSUtteranceEvent p_event, int64_t p_id, int p_pos) {
    ERR_FAIL_INDEX(p_event, DisplayServer::TTS_UTTERANCE_MAX);
    // Platforms report speech progress from their own threads: the callbacks always run deferred.
    const Callable &callback = utterance_callbacks[p_event];
    // With no valid callback the event is dropped.
    if (!callback.is_valid()) {
        return;
    }
    // Boundary events pass the character position before the utterance id; every other event
    // passes the id alone.
    if (p_event == TTS_UTTERANCE_BOUNDARY) {
        const Variant position = p_pos;
        const Variant id = p_id;
        const Variant *args[2] = {&position, &id};
        // call_deferredp takes an array of Variant pointers, so each argument is first wrapped in
        // a local Variant.
        callback.call_deferredp(args, 2);
    } else {
        const Variant id = p_id;
        const Variant *args[1] = {&id};
        callback.call_deferredp(args, 1);
    }
}

// Mouse.

void DisplayServer::mouse_set_mode(MouseMode p_mode) {
    WARN_PRINT("Mouse is not supported by this display server.");
}

// Mouse defaults: setters warn, while getters report a visible cursor with no override and log
// nothing.
DisplayServer::MouseMode DisplayServer::mouse_get_mode() const {
    return MOUSE_MODE_VISIBLE;
}

void DisplayServer::mouse_set_mode_override(MouseMode p_mode) {
    WARN_PRINT("Mouse is not supported by this display server.");
}

DisplayServer::MouseMode DisplayServer::mouse_get_mode_override() const {
    return MOUSE_MODE_VISIBLE;
}

void DisplayServer::mouse_set_mode_override_enabled(bool p_override_enabled) {
    WARN_PRINT("Mouse is not supported by this display server.");
}

bool DisplayServer::mouse_is_mode_override_enabled() const {
    return false;
}

// A silent no-op, unlike the other mouse setters.
void DisplayServer::warp_mouse(const Vector2i &p_position) {}

// Logs an error and returns the origin.
Vector2i DisplayServer::mouse_get_position() const {
    ERR_FAIL_V_MSG(Point2i(), "Mouse is not supported by this display server.");
}

BitField<MouseButtonMask> DisplayServer::mouse_get_button_state() const {
    ERR_FAIL_V_MSG(MouseButtonMask::NONE, "Mouse is not supported by this display server.");
}

// Clipboard.

void DisplayServer::clipboard_set(const String &p_text) {
    WARN_PRINT("Clipboard is not supported by this display server.");
}

String DisplayServer::clipboard_get() const {
    ERR_FAIL_V_MSG(String(), "Clipboard is not supported by this display server.");
}

Ref<Image> DisplayServer::clipboard_get_image() const {
    ERR_FAIL_V_MSG(Ref<Image>(), "Clipboard is not supported by this display server.");
}

// Built on clipboard_get, so a driver that overrides only clipboard_get gets a working
// clipboard_has; on this base the call logs an error and returns false.
bool DisplayServer::clipboard_has() const {
    return !clipboard_get().is_empty();
}

// Likewise built on clipboard_get_image: a valid image means true.
bool DisplayServer::clipboard_has_image() const {
    return clipboard_get_image().is_valid();
}

void DisplayServer::clipboard_set_primary(const String &p_text) {
    WARN_PRINT("Primary clipboard is not supported by this display server.");
}

String DisplayServer::clipboard_get_primary() const {
    ERR_FAIL_V_MSG(String(), "Primary clipboard is not supported by this display server.");
}

// Screens.

int DisplayServer::get_screen_from_rect(const Rect2 &p_rect) const {
    // Picks the screen that overlaps p_rect by the largest area. Screens 0 at (0,0) and 1 at
    // (1920,0), both 1920x1080, with p_rect at (1800,0) and size 400x300: overlaps are 120x300 =
    // 36000 and 280x300 = 84000, so screen 1 wins. A rect touching no screen returns -1, since
    // best_area starts at 0 and only a larger area replaces it.
    int best_area = 0;
    int best_screen = -1;
    if (get_screen_count() <= 0) {
        return best_screen;
    }
    // p_rect is turned into integer coordinates before the overlap is measured.
    const Rect2i rect(p_rect);
    for (int i = 0; i < get_screen_count(); i++) {
        const Rect2i screen_rect(screen_get_position(i), screen_get_size(i));
        const Rect2 overlap(screen_rect.intersection(rect));
        const int area = int(overlap.size.x * overlap.size.y);
        // Equal areas keep the earlier screen.
        if (area > best_area) {
            best_area = area;
            best_screen = i;
        }
    }
    return best_screen;
}

float DisplayServer::screen_get_scale(int p_screen) const {
    return 1.0f;
}

// Starts at 1.0, so the result is never below 1 and is 1 when there are no screens; std::fmax also
// passes over a NaN scale.
float DisplayServer::screen_get_max_scale() const {
    float scale = 1.0f;
    const int screen_count = get_screen_count();
    for (int i = 0; i < screen_count; i++) {
        scale = std::fmax(scale, screen_get_scale(i));
    }
    return scale;
}

bool DisplayServer::is_touchscreen_available() const {
    // The base counts only touch emulated from the mouse, and reports false while Input does not
    // exist.
    return Input::get_singleton() != nullptr && Input::get_singleton()->is_emulating_touch_from_mouse();
}

void DisplayServer::screen_set_orientation(ScreenOrientation p_orientation, int p_screen) {
    WARN_PRINT("Orientation not supported by this display server.");
}

DisplayServer::ScreenOrientation DisplayServer::screen_get_orientation(int p_screen) const {
    return SCREEN_LANDSCAPE;
}

void DisplayServer::screen_set_keep_on(bool p_enable) {
    WARN_PRINT("Keeping screen on not supported by this display server.");
}

bool DisplayServer::screen_is_kept_on() const {
    return false;
}

// Windows.

DisplayServer::WindowID DisplayServer::create_sub_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags,
                                                         const Rect2i &p_rect, bool p_exclusive,
                                                         WindowID p_transient_parent) {
    // Sub-window requests fail with INVALID_WINDOW_ID; showing and deleting log an error and do
    // nothing.
    ERR_FAIL_V_MSG(INVALID_WINDOW_ID, "Sub-windows not supported by this display server.");
}

void DisplayServer::show_window(WindowID p_id) {
    ERR_FAIL_MSG("Sub-windows not supported by this display server.");
}

void DisplayServer::delete_sub_window(WindowID p_id) {
    ERR_FAIL_MSG("Sub-windows not supported by this display server.");
}

int64_t DisplayServer::window_get_native_handle(HandleType p_handle_type, WindowID p_window) const {
    WARN_PRINT("Native handle not supported by this display server.");
    return 0;
}

void DisplayServer::window_set_mouse_passthrough(const Vector<Vector2> &p_region, WindowID p_window) {
    ERR_FAIL_MSG("Mouse passthrough not supported by this display server.");
}

void DisplayServer::window_set_vsync_mode(VSyncMode p_vsync_mode, WindowID p_window) {
    WARN_PRINT("Changing the V-Sync mode is not supported by this display server.");
}

DisplayServer::VSyncMode DisplayServer::window_get_vsync_mode(WindowID p_window) const {
    // Reports VSYNC_ENABLED whatever was asked of the setter, after the warning.
    WARN_PRINT("Changing the V-Sync mode is not supported by this display server.");
    return VSYNC_ENABLED;
}

void DisplayServer::window_set_ime_active(const bool p_active, WindowID p_window) {
    WARN_PRINT("IME not supported by this display server.");
}

void DisplayServer::window_set_ime_position(const Point2i &p_pos, WindowID p_window) {
    WARN_PRINT("IME not supported by this display server.");
}

// Accessibility: forwarded when a driver is installed, neutral and silent otherwise.

RID DisplayServer::accessibility_create_element(WindowID p_window_id, AccessibilityRole p_role) {
    // Each accessibility call forwards to accessibility_driver when one is set; otherwise creators
    // return an empty RID, queries false or an empty Variant, and updates do nothing, all without
    // logging.
    return accessibility_driver ? accessibility_driver->accessibility_create_element(p_window_id, p_role) : RID();
}

RID DisplayServer::accessibility_create_sub_element(const RID &p_parent_rid, AccessibilityRole p_role,
                                                    int p_insert_pos) {
    return accessibility_driver
               ? accessibility_driver->accessibility_create_sub_element(p_parent_rid, p_role, p_insert_pos)
               : RID();
}

RID DisplayServer::accessibility_create_sub_text_edit_elements(const RID &p_parent_rid, const RID &p_shaped_text,
                                                               float p_min_height, int p_insert_pos,
                                                               bool p_is_last_line) {
    return accessibility_driver ? accessibility_driver->accessibility_create_sub_text_edit_elements(
                                      p_parent_rid, p_shaped_text, p_min_height, p_insert_pos, p_is_last_line)
                                : RID();
}

bool DisplayServer::accessibility_has_element(const RID &p_id) const {
    return accessibility_driver ? accessibility_driver->accessibility_has_element(p_id) : false;
}

void DisplayServer::accessibility_free_element(const RID &p_id) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_free_element(p_id);
    }
}

void DisplayServer::accessibility_element_set_meta(const RID &p_id, const Variant &p_meta) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_element_set_meta(p_id, p_meta);
    }
}

Variant DisplayServer::accessibility_element_get_meta(const RID &p_id) const {
    return accessibility_driver ? accessibility_driver->accessibility_element_get_meta(p_id) : Variant();
}

void DisplayServer::accessibility_update_if_active(const Callable &p_callable) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_update_if_active(p_callable);
    }
}

void DisplayServer::accessibility_update_set_focus(const RID &p_id) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_update_set_focus(p_id);
    }
}

RID DisplayServer::accessibility_get_window_root(WindowID p_window_id) const {
    return accessibility_driver ? accessibility_driver->accessibility_get_window_root(p_window_id) : RID();
}

void DisplayServer::accessibility_set_window_rect(WindowID p_window_id, const Rect2 &p_rect_out,
                                                  const Rect2 &p_rect_in) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_set_window_rect(p_window_id, p_rect_out, p_rect_in);
    }
}

void DisplayServer::accessibility_set_window_focused(WindowID p_window_id, bool p_focused) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_set_window_focused(p_window_id, p_focused);
    }
}

void DisplayServer::accessibility_set_window_callbacks(WindowID p_window_id, const Callable &p_activated,
                                                       const Callable &p_deactivated) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_set_window_callbacks(p_window_id, p_activated, p_deactivated);
    }
}

void DisplayServer::accessibility_window_activation_completed(WindowID p_window_id) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_window_activation_completed(p_window_id);
    }
}

void DisplayServer::accessibility_window_deactivation_completed(WindowID p_window_id) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_window_deactivation_completed(p_window_id);
    }
}

void DisplayServer::accessibility_update_set_role(const RID &p_id, AccessibilityRole p_role) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_update_set_role(p_id, p_role);
    }
}

void DisplayServer::accessibility_update_set_name(const RID &p_id, const String &p_name) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_update_set_name(p_id, p_name);
    }
}

void DisplayServer::accessibility_update_set_extra_info(const RID &p_id, const String &p_name_extra_info) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_update_set_extra_info(p_id, p_name_extra_info);
    }
}

void DisplayServer::accessibility_update_set_description(const RID &p_id, const String &p_description) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_update_set_description(p_id, p_description);
    }
}

void DisplayServer::accessibility_update_set_value(const RID &p_id, const String &p_value) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_update_set_value(p_id, p_value);
    }
}

void DisplayServer::accessibility_update_set_tooltip(const RID &p_id, const String &p_tooltip) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_update_set_tooltip(p_id, p_tooltip);
    }
}

void DisplayServer::accessibility_update_set_bounds(const RID &p_id, const Rect2 &p_rect) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_update_set_bounds(p_id, p_rect);
    }
}

void DisplayServer::accessibility_update_set_transform(const RID &p_id, const Transform2D &p_transform) {
    if (accessibility_driver) {
        accessibility_driver->accessibility_update_set_transform(p_id, p_transform);
    }
}

// Generates a forwarder for every entry of ZYREL_ACCESSIBILITY_UPDATE_OPS, matching the pure
// virtuals AccessibilityDriver declares from the same list, so no op needs a hand-written body
// here.
#define ZYREL_DISPLAY_SERVER_FORWARD_UPDATE(m_name, m_params, m_args)                                                  \
    void DisplayServer::m_name m_params {                                                                              \
        if (accessibility_driver) {                                                                                    \
            accessibility_driver->m_name m_args;                                                                       \
        }                                                                                                              \
    }
ZYREL_ACCESSIBILITY_UPDATE_OPS(ZYREL_DISPLAY_SERVER_FORWARD_UPDATE)
#undef ZYREL_DISPLAY_SERVER_FORWARD_UPDATE

// Text input, virtual keyboard, cursors, dialogs and keyboard layouts.

Point2i DisplayServer::ime_get_selection() const {
    // The IME getters log an error and return an empty selection or text.
    ERR_FAIL_V_MSG(Point2i(), "IME or NOTIFICATION_WM_IME_UPDATE not supported by this display server.");
}

String DisplayServer::ime_get_text() const {
    ERR_FAIL_V_MSG(String(), "IME or NOTIFICATION_WM_IME_UPDATE not supported by this display server.");
}

void DisplayServer::virtual_keyboard_show(const String &p_existing_text, const Rect2 &p_screen_rect,
                                          VirtualKeyboardType p_type, int p_max_length, int p_cursor_start,
                                          int p_cursor_end) {
    WARN_PRINT("Virtual keyboard not supported by this display server.");
}

void DisplayServer::virtual_keyboard_hide() {
    WARN_PRINT("Virtual keyboard not supported by this display server.");
}

int DisplayServer::virtual_keyboard_get_height() const {
    WARN_PRINT("Virtual keyboard not supported by this display server.");
    return 0;
}

void DisplayServer::cursor_set_shape(CursorShape p_shape) {
    WARN_PRINT("Cursor shape not supported by this display server.");
}

void DisplayServer::cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape p_shape,
                                            const Vector2 &p_hotspot) {
    WARN_PRINT("Custom cursor shape not supported by this display server.");
}

// Turns a cursor resource into an Image for the platform. Checks run in this order: negative
// hotspot, resource kind (Texture2D or Image, anything else fails), hotspot past the image edge,
// size above 256x256, then decompression. A hotspot equal to the size passes: on a 32x32 image
// (32, 0) is accepted and (33, 0) refused.
Ref<Image> DisplayServer::_get_cursor_image_from_resource(const Ref<Resource> &p_cursor, const Vector2 &p_hotspot) {
    Ref<Image> image;
    ERR_FAIL_COND_V_MSG(p_hotspot.x < 0 || p_hotspot.y < 0, image, "Hotspot outside cursor image.");

    if (const Texture2D *texture = Object::cast_to<Texture2D>(p_cursor.ptr())) {
        image = texture->get_image();
    } else if (Image *resource_image = Object::cast_to<Image>(p_cursor.ptr())) {
        // An Image resource is used directly, so an uncompressed result shares that Image rather
        // than copying it.
        image = Ref<Image>(resource_image);
    }
    // A null resource or one of another kind ends here with the null Image.
    ERR_FAIL_COND_V(image.is_null(), image);

    const Size2 image_size = Size2(image->get_size());
    ERR_FAIL_COND_V_MSG(p_hotspot.x > image_size.width || p_hotspot.y > image_size.height, Ref<Image>(),
                        "Hotspot outside cursor image.");
    ERR_FAIL_COND_V_MSG(image_size.width > 256 || image_size.height > 256, Ref<Image>(),
                        "Cursor image too big. Max supported size is 256x256.");

    if (image->is_compressed()) {
        // Decompress a copy: the texture's own image must stay as it is.
        image = image->duplicate(true);
        const Error err = image->decompress();
        // A failed decompression returns a null Image along with the reason.
        ERR_FAIL_COND_V_MSG(err != OK, Ref<Image>(),
                            "Couldn't decompress VRAM-compressed custom mouse cursor image. Switch to a lossless "
                            "compression mode in the Import dock.");
    }
    // The returned image has passed every check above and is no longer compressed.
    return image;
}

Error DisplayServer::embed_process(WindowID p_window, int64_t p_pid, const Rect2i &p_rect, bool p_visible,
                                   bool p_grab_focus) {
    // Embedding, dialogs and status indicators warn and then return ERR_UNAVAILABLE, 0 or
    // INVALID_INDICATOR_ID, so callers can test the result.
    WARN_PRINT("Embedded process not supported by this display server.");
    return ERR_UNAVAILABLE;
}

Error DisplayServer::request_close_embedded_process(int64_t p_pid) {
    WARN_PRINT("Embedded process not supported by this display server.");
    return ERR_UNAVAILABLE;
}

Error DisplayServer::remove_embedded_process(int64_t p_pid) {
    WARN_PRINT("Embedded process not supported by this display server.");
    return ERR_UNAVAILABLE;
}

int64_t DisplayServer::get_focused_process_id() {
    WARN_PRINT("Embedded process not supported by this display server.");
    return 0;
}

Error DisplayServer::dialog_show(String p_title, String p_description, Vector<String> p_buttons,
                                 const Callable &p_callback) {
    WARN_PRINT("Native dialogs not supported by this display server.");
    return ERR_UNAVAILABLE;
}

Error DisplayServer::dialog_input_text(String p_title, String p_description, String p_partial,
                                       const Callable &p_callback) {
    WARN_PRINT("Native dialogs not supported by this display server.");
    return ERR_UNAVAILABLE;
}

Error DisplayServer::file_dialog_show(const String &p_title, const String &p_current_directory,
                                      const String &p_filename, bool p_show_hidden, FileDialogMode p_mode,
                                      const Vector<String> &p_filters, const Callable &p_callback,
                                      WindowID p_window_id) {
    WARN_PRINT("Native dialogs not supported by this display server.");
    return ERR_UNAVAILABLE;
}

Error DisplayServer::file_dialog_with_options_show(const String &p_title, const String &p_current_directory,
                                                   const String &p_root, const String &p_filename, bool p_show_hidden,
                                                   FileDialogMode p_mode, const Vector<String> &p_filters,
                                                   const TypedArray<Dictionary> &p_options, const Callable &p_callback,
                                                   WindowID p_window_id) {
    WARN_PRINT("Native dialogs not supported by this display server.");
    return ERR_UNAVAILABLE;
}

Key DisplayServer::keyboard_get_keycode_from_physical(Key p_keycode) const {
    // Returns the key unchanged along with the error, so callers still get a usable key.
    ERR_FAIL_V_MSG(p_keycode, "Not supported by this display server.");
}

Key DisplayServer::keyboard_get_label_from_physical(Key p_keycode) const {
    ERR_FAIL_V_MSG(p_keycode, "Not supported by this display server.");
}

// Events and rendering.

void DisplayServer::release_rendering_thread() {
    WARN_PRINT("Rendering thread not supported by this display server.");
}

void DisplayServer::swap_buffers() {
    WARN_PRINT("Swap buffers not supported by this display server.");
}

// Icons and status indicators.

void DisplayServer::set_native_icon(const String &p_filename) {
    WARN_PRINT("Native icon not supported by this display server.");
}

void DisplayServer::set_icon(const Ref<Image> &p_icon) {
    WARN_PRINT("Icon not supported by this display server.");
}

DisplayServer::IndicatorID DisplayServer::create_status_indicator(const Ref<Texture2D> &p_icon, const String &p_tooltip,
                                                                  const Callable &p_callback) {
    WARN_PRINT("Status indicator not supported by this display server.");
    return INVALID_INDICATOR_ID;
}

void DisplayServer::status_indicator_set_icon(IndicatorID p_id, const Ref<Texture2D> &p_icon) {
    WARN_PRINT("Status indicator not supported by this display server.");
}

void DisplayServer::status_indicator_set_tooltip(IndicatorID p_id, const String &p_tooltip) {
    WARN_PRINT("Status indicator not supported by this display server.");
}

void DisplayServer::status_indicator_set_menu(IndicatorID p_id, const RID &p_menu_rid) {
    WARN_PRINT("Status indicator not supported by this display server.");
}

void DisplayServer::status_indicator_set_callback(IndicatorID p_id, const Callable &p_callback) {
    WARN_PRINT("Status indicator not supported by this display server.");
}

// Returns an empty Rect2 after the warning.
Rect2 DisplayServer::status_indicator_get_rect(IndicatorID p_id) const {
    WARN_PRINT("Status indicator not supported by this display server.");
    return Rect2();
}

void DisplayServer::delete_status_indicator(IndicatorID p_id) {
    WARN_PRINT("Status indicator not supported by this display server.");
}

// Early clear colour and additional outputs.

void DisplayServer::set_early_window_clear_color_override(bool p_enabled, Color p_color) {
    // Both values are stored even when p_enabled is false; the colour then waits until the
    // override is turned on.
    window_early_clear_override_enabled = p_enabled;
    window_early_clear_override_color = p_color;
}

bool DisplayServer::_get_window_early_clear_override(Color &r_color) {
    // The override wins; otherwise the renderer's default clear colour is used; false only when
    // neither exists, leaving r_color untouched.
    if (window_early_clear_override_enabled) {
        r_color = window_early_clear_override_color;
        return true;
    } else if (RenderingServer::get_singleton()) {
        // The default colour is read on each call, so a later change in the renderer is picked up.
        r_color = RenderingServer::get_singleton()->get_default_clear_color();
        return true;
    }
    return false;
}

void DisplayServer::register_additional_output(Object *p_object) {
    ERR_FAIL_NULL(p_object);
    // Stores the instance id rather than the pointer; register and unregister both key on it.
    const ObjectID id = p_object->get_instance_id();
    // find returns -1 when the id is absent, so an object registered twice is listed once.
    if (additional_outputs.find(id) == -1) {
        additional_outputs.push_back(id);
    }
}

void DisplayServer::unregister_additional_output(Object *p_object) {
    ERR_FAIL_NULL(p_object);
    additional_outputs.erase(p_object->get_instance_id());
}

// Input glue: Input reaches the live driver's mouse and cursor operations through these. The hooks
// stay installed after the driver is gone, so a late call is refused instead of crashing.

void DisplayServer::_input_set_mouse_mode(Input::MouseMode p_mode) {
    ERR_FAIL_NULL(singleton);
    // The casts carry Input's enum value straight into DisplayServer's, so the two mouse-mode
    // enums must keep matching numbers.
    singleton->mouse_set_mode(MouseMode(p_mode));
}

Input::MouseMode DisplayServer::_input_get_mouse_mode() {
    // With no driver, a visible cursor is reported.
    ERR_FAIL_NULL_V(singleton, Input::MOUSE_MODE_VISIBLE);
    return Input::MouseMode(singleton->mouse_get_mode());
}

void DisplayServer::_input_set_mouse_mode_override(Input::MouseMode p_mode) {
    ERR_FAIL_NULL(singleton);
    singleton->mouse_set_mode_override(MouseMode(p_mode));
}

Input::MouseMode DisplayServer::_input_get_mouse_mode_override() {
    ERR_FAIL_NULL_V(singleton, Input::MOUSE_MODE_VISIBLE);
    return Input::MouseMode(singleton->mouse_get_mode_override());
}

void DisplayServer::_input_set_mouse_mode_override_enabled(bool p_override_enabled) {
    ERR_FAIL_NULL(singleton);
    singleton->mouse_set_mode_override_enabled(p_override_enabled);
}

bool DisplayServer::_input_is_mouse_mode_override_enabled() {
    ERR_FAIL_NULL_V(singleton, false);
    return singleton->mouse_is_mode_override_enabled();
}

void DisplayServer::_input_warp(const Vector2 &p_to_pos) {
    ERR_FAIL_NULL(singleton);
    // Vector2i drops the fractional part of the target position.
    singleton->warp_mouse(Vector2i(p_to_pos));
}

Input::CursorShape DisplayServer::_input_get_current_cursor_shape() {
    // With no driver, the arrow shape is reported.
    ERR_FAIL_NULL_V(singleton, Input::CURSOR_ARROW);
    return Input::CursorShape(singleton->cursor_get_shape());
}

void DisplayServer::_input_set_custom_mouse_cursor_func(const Ref<Resource> &p_image, Input::CursorShape p_shape,
                                                        const Vector2 &p_hotspot) {
    ERR_FAIL_NULL(singleton);
    singleton->cursor_set_custom_image(p_image, CursorShape(p_shape), p_hotspot);
}

// Driver registry.

void DisplayServer::register_create_function(const char *p_name, CreateFunction p_function,
                                             GetRenderingDriversFunction p_get_drivers) {
    // A full table logs an error and the driver is not registered.
    ERR_FAIL_COND(server_create_count == MAX_SERVERS);
    // The headless driver moves up one place so that it stays last.
    server_create_functions[server_create_count] = server_create_functions[server_create_count - 1];
    // With headless alone, registering A moves headless to index 1 and puts A at 0; registering B
    // then gives A, B, headless, so drivers keep registration order ahead of the fallback.
    server_create_functions[server_create_count - 1].name = p_name;
    server_create_functions[server_create_count - 1].create_function = p_function;
    server_create_functions[server_create_count - 1].get_rendering_drivers_function = p_get_drivers;
    server_create_count++;
}

int DisplayServer::get_create_function_count() {
    return server_create_count;
}

const char *DisplayServer::get_create_function_name(int p_index) {
    ERR_FAIL_INDEX_V(p_index, server_create_count, nullptr);
    // Index 0 is the first registered driver, and the last valid index always holds headless.
    return server_create_functions[p_index].name;
}

Vector<String> DisplayServer::get_create_function_rendering_drivers(int p_index) {
    ERR_FAIL_INDEX_V(p_index, server_create_count, Vector<String>());
    // Calls the entry's own function for its list of rendering-driver names.
    return server_create_functions[p_index].get_rendering_drivers_function();
}

DisplayServer *DisplayServer::create(int p_index, const String &p_rendering_driver, WindowMode p_mode,
                                     VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position,
                                     const Vector2i &p_resolution, int p_screen, Context p_context,
                                     int64_t p_parent_window, Error &r_error) {
    // Only the index is checked here; the chosen function reports its own failure through r_error
    // and its result.
    ERR_FAIL_INDEX_V(p_index, server_create_count, nullptr);
    return server_create_functions[p_index].create_function(p_rendering_driver, p_mode, p_vsync_mode, p_flags,
                                                            p_position, p_resolution, p_screen, p_context,
                                                            p_parent_window, r_error);
}

// Compatibility wrappers for the older signatures that native extensions may still ask for.

Error DisplayServer::_file_dialog_show_bind_compat_98194(const String &p_title, const String &p_current_directory,
                                                         const String &p_filename, bool p_show_hidden,
                                                         FileDialogMode p_mode, const Vector<String> &p_filters,
                                                         const Callable &p_callback) {
    // The older signatures had no window argument, so these wrappers pass MAIN_WINDOW_ID.
    return file_dialog_show(p_title, p_current_directory, p_filename, p_show_hidden, p_mode, p_filters, p_callback,
                            MAIN_WINDOW_ID);
}

Error DisplayServer::_file_dialog_with_options_show_bind_compat_98194(
    const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename,
    bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const TypedArray<Dictionary> &p_options,
    const Callable &p_callback) {
    return file_dialog_with_options_show(p_title, p_current_directory, p_root, p_filename, p_show_hidden, p_mode,
                                         p_filters, p_options, p_callback, MAIN_WINDOW_ID);
}

RID DisplayServer::_accessibility_create_sub_text_edit_elements_bind_compat_113459(const RID &p_parent_rid,
                                                                                   const RID &p_shaped_text,
                                                                                   float p_min_height,
                                                                                   int p_insert_pos) {
    // The older signature had no p_is_last_line; false is passed.
    return accessibility_create_sub_text_edit_elements(p_parent_rid, p_shaped_text, p_min_height, p_insert_pos, false);
}

// Lifecycle.

DisplayServer::DisplayServer() {
    // The most recently constructed instance becomes the singleton.
    singleton = this;
    // These hooks are static functions that route through singleton, so Input calls reach
    // whichever driver is current.
    Input::set_mouse_mode_func = _input_set_mouse_mode;
    Input::get_mouse_mode_func = _input_get_mouse_mode;
    Input::set_mouse_mode_override_func = _input_set_mouse_mode_override;
    Input::get_mouse_mode_override_func = _input_get_mouse_mode_override;
    Input::set_mouse_mode_override_enabled_func = _input_set_mouse_mode_override_enabled;
    Input::is_mouse_mode_override_enabled_func = _input_is_mouse_mode_override_enabled;
    Input::warp_mouse_func = _input_warp;
    Input::get_current_cursor_shape_func = _input_get_current_cursor_shape;
    Input::set_custom_mouse_cursor_func = _input_set_custom_mouse_cursor_func;
}

// Clears singleton whichever instance is being destroyed.
DisplayServer::~DisplayServer() {
    // The native menus named here belong to the native menu server, which frees them itself.
    singleton = nullptr;
}
