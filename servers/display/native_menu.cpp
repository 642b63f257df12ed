/*
 * Supplies a fallback menu service for platforms without native menus: nearly every operation
 * prints the same "not supported" warning and returns a neutral value such as an empty RID, false,
 * -1, 0 or an empty Callable. A few calls stay silent: the feature and system-menu checks and the
 * fixed name lookup for system menu ids. The one method with real logic,
 * find_item_index_with_submenu, is built only from has_menu, get_item_count and get_item_submenu.
 * Per-item getters and setters are stamped out by two local macros, and everything is exposed to
 * scripting in _bind_methods. Construction and destruction set and clear the shared singleton
 * pointer.
 */
#include "servers/display/native_menu.h"

#include "scene/resources/texture.h"

// Holds the most recently constructed instance and stays null until a constructor runs.
NativeMenu *NativeMenu::singleton = nullptr;

// One warning text shared by every unsupported call; it is undefined again after clear, so it
// stays local to the stubs in this file.
#define ZYREL_NATIVE_MENU_UNSUPPORTED() WARN_PRINT("Global menus are not supported on this platform.")

// Answers false for every feature without warning, so a caller can check support before reaching
// the methods that do warn.
bool NativeMenu::has_feature(Feature p_feature) const {
    return false;
}

// Also quiet: reports that no system menu exists for any id.
bool NativeMenu::has_system_menu(SystemMenus p_menu_id) const {
    return false;
}

// The empty RID returned here is not a menu, so handing it to has_menu or an item call on this
// class only produces more warnings.
RID NativeMenu::get_system_menu(SystemMenus p_menu_id) const {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return RID();
}

// A plain lookup that needs no platform support, so it never warns; any value besides the five
// named ids, including INVALID_MENU_ID, falls through to "Invalid".
String NativeMenu::get_system_menu_name(SystemMenus p_menu_id) const {
    switch (p_menu_id) {
        case MAIN_MENU_ID:
            return "Main menu";
        case APPLICATION_MENU_ID:
            return "Application menu";
        case WINDOW_MENU_ID:
            return "Window menu";
        case HELP_MENU_ID:
            return "Help menu";
        case DOCK_MENU_ID:
            return "Dock menu";
        default:
            return "Invalid";
    }
}

// Returns an empty string, and set_system_menu_text below discards its argument, so a text written
// through this class is never read back.
String NativeMenu::get_system_menu_text(SystemMenus p_menu_id) const {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return String();
}

void NativeMenu::set_system_menu_text(SystemMenus p_menu_id, const String &p_name) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
}

// No menu is created; the empty RID is the only sign of failure, so callers have to check the
// result before using it.
RID NativeMenu::create_menu() {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return RID();
}

// False for every RID, including ones a caller got from create_menu, because create_menu never
// registers anything.
bool NativeMenu::has_menu(const RID &p_rid) const {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return false;
}

// Freeing is a no-op, so calling it with an empty or unknown RID only warns.
void NativeMenu::free_menu(const RID &p_rid) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
}

// A zero size, the same as Size2 default construction.
Size2 NativeMenu::get_size(const RID &p_rid) const {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return Size2();
}

// Nothing is shown; popup and is_opened together always report a menu that never opens.
void NativeMenu::popup(const RID &p_rid, const Vector2i &p_position) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
}

void NativeMenu::set_interface_direction(const RID &p_rid, bool p_is_rtl) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
}

// The callback is dropped, so get_popup_open_callback returns an empty Callable even right after
// this call.
void NativeMenu::set_popup_open_callback(const RID &p_rid, const Callable &p_callback) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
}

Callable NativeMenu::get_popup_open_callback(const RID &p_rid) const {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return Callable();
}

// Dropped like the open callback; get_popup_close_callback returns an empty Callable.
void NativeMenu::set_popup_close_callback(const RID &p_rid, const Callable &p_callback) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
}

Callable NativeMenu::get_popup_close_callback(const RID &p_rid) const {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return Callable();
}

// The width is discarded, and get_minimum_width answers 0.0f whatever was set.
void NativeMenu::set_minimum_width(const RID &p_rid, float p_width) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
}

float NativeMenu::get_minimum_width(const RID &p_rid) const {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return 0.0f;
}

// Always false, matching popup, which never opens anything.
bool NativeMenu::is_opened(const RID &p_rid) const {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return false;
}

// Returns -1, meaning no item was added; every add_* method and add_separator share this sentinel,
// and p_index defaults to -1 in the script bindings.
int NativeMenu::add_submenu_item(const RID &p_rid, const String &p_label, const RID &p_submenu_rid,
                                 const Variant &p_tag, int p_index) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return -1;
}

// The label, callbacks, tag and accelerator are all ignored; only the -1 result reaches the
// caller.
int NativeMenu::add_item(const RID &p_rid, const String &p_label, const Callable &p_callback,
                         const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return -1;
}

int NativeMenu::add_check_item(const RID &p_rid, const String &p_label, const Callable &p_callback,
                               const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return -1;
}

int NativeMenu::add_icon_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label,
                              const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag,
                              Key p_accel, int p_index) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return -1;
}

int NativeMenu::add_icon_check_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label,
                                    const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag,
                                    Key p_accel, int p_index) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return -1;
}

int NativeMenu::add_radio_check_item(const RID &p_rid, const String &p_label, const Callable &p_callback,
                                     const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return -1;
}

int NativeMenu::add_icon_radio_check_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label,
                                          const Callable &p_callback, const Callable &p_key_callback,
                                          const Variant &p_tag, Key p_accel, int p_index) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return -1;
}

// p_max_states and p_default_state are ignored as well, so get_item_state and get_item_max_states
// keep answering -1.
int NativeMenu::add_multistate_item(const RID &p_rid, const String &p_label, int p_max_states, int p_default_state,
                                    const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag,
                                    Key p_accel, int p_index) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return -1;
}

// Adds nothing and reports -1, the same result as the add_* methods.
int NativeMenu::add_separator(const RID &p_rid, int p_index) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return -1;
}

// -1 means no match, the same value find_item_index_with_submenu returns when nothing matches.
int NativeMenu::find_item_index_with_text(const RID &p_rid, const String &p_text) const {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return -1;
}

// Tags are never stored, so no tag is ever found and the result is -1.
int NativeMenu::find_item_index_with_tag(const RID &p_rid, const Variant &p_tag) const {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return -1;
}

// Built only on the virtual operations, so every server inherits it.
int NativeMenu::find_item_index_with_submenu(const RID &p_rid, const RID &p_submenu_rid) const {
    // The || short-circuits: with the base has_menu the first check already fails, so one warning
    // is printed and -1 comes back without p_submenu_rid being tested.
    if (!has_menu(p_rid) || !has_menu(p_submenu_rid)) {
        return -1;
    }
    // The count is read once before the scan; with the base get_item_count of 0 the loop never
    // runs.
    const int count = get_item_count(p_rid);
    // Returns the lowest matching index, so if a submenu is attached to several items only the
    // first one is reported.
    for (int i = 0; i < count; i++) {
        if (p_submenu_rid == get_item_submenu(p_rid, i)) {
            return i;
        }
    }
    return -1;
}

// Expands to a const method taking a menu RID and an item index, which warns and returns the given
// default.
#define ZYREL_NATIVE_MENU_GETTER(m_type, m_name, m_default)                                                            \
    m_type NativeMenu::m_name(const RID &p_rid, int p_idx) const {                                                     \
        ZYREL_NATIVE_MENU_UNSUPPORTED();                                                                               \
        return m_default;                                                                                              \
    }

// Expands to a method taking a menu RID, an item index and a value of the given type, which warns
// and discards the value.
#define ZYREL_NATIVE_MENU_SETTER(m_name, m_value_type)                                                                 \
    void NativeMenu::m_name(const RID &p_rid, int p_idx, m_value_type p_value) {                                       \
        ZYREL_NATIVE_MENU_UNSUPPORTED();                                                                               \
    }

// The defaults differ by type: -1 for state and max states, 0 for indentation, Key::NONE for the
// accelerator, and empty values for Callable, Variant, String, RID and texture.
ZYREL_NATIVE_MENU_GETTER(bool, is_item_checked, false)
ZYREL_NATIVE_MENU_GETTER(bool, is_item_checkable, false)
ZYREL_NATIVE_MENU_GETTER(bool, is_item_radio_checkable, false)
ZYREL_NATIVE_MENU_GETTER(Callable, get_item_callback, Callable())
ZYREL_NATIVE_MENU_GETTER(Callable, get_item_key_callback, Callable())
ZYREL_NATIVE_MENU_GETTER(Variant, get_item_tag, Variant())
ZYREL_NATIVE_MENU_GETTER(String, get_item_text, String())
ZYREL_NATIVE_MENU_GETTER(RID, get_item_submenu, RID())
ZYREL_NATIVE_MENU_GETTER(Key, get_item_accelerator, Key::NONE)
ZYREL_NATIVE_MENU_GETTER(bool, is_item_disabled, false)
ZYREL_NATIVE_MENU_GETTER(bool, is_item_hidden, false)
ZYREL_NATIVE_MENU_GETTER(String, get_item_tooltip, String())
ZYREL_NATIVE_MENU_GETTER(int, get_item_state, -1)
ZYREL_NATIVE_MENU_GETTER(int, get_item_max_states, -1)
ZYREL_NATIVE_MENU_GETTER(Ref<Texture2D>, get_item_icon, Ref<Texture2D>())
ZYREL_NATIVE_MENU_GETTER(int, get_item_indentation_level, 0)

ZYREL_NATIVE_MENU_SETTER(set_item_checked, bool)
ZYREL_NATIVE_MENU_SETTER(set_item_checkable, bool)
ZYREL_NATIVE_MENU_SETTER(set_item_radio_checkable, bool)
ZYREL_NATIVE_MENU_SETTER(set_item_callback, const Callable &)
ZYREL_NATIVE_MENU_SETTER(set_item_key_callback, const Callable &)
ZYREL_NATIVE_MENU_SETTER(set_item_hover_callbacks, const Callable &)
ZYREL_NATIVE_MENU_SETTER(set_item_tag, const Variant &)
ZYREL_NATIVE_MENU_SETTER(set_item_text, const String &)
ZYREL_NATIVE_MENU_SETTER(set_item_submenu, const RID &)
ZYREL_NATIVE_MENU_SETTER(set_item_accelerator, Key)
ZYREL_NATIVE_MENU_SETTER(set_item_disabled, bool)
ZYREL_NATIVE_MENU_SETTER(set_item_hidden, bool)
ZYREL_NATIVE_MENU_SETTER(set_item_tooltip, const String &)
ZYREL_NATIVE_MENU_SETTER(set_item_state, int)
ZYREL_NATIVE_MENU_SETTER(set_item_max_states, int)
ZYREL_NATIVE_MENU_SETTER(set_item_icon, const Ref<Texture2D> &)
ZYREL_NATIVE_MENU_SETTER(set_item_indentation_level, int)

#undef ZYREL_NATIVE_MENU_GETTER
#undef ZYREL_NATIVE_MENU_SETTER

int NativeMenu::get_item_count(const RID &p_rid) const {
    // Zero items, which keeps the loop in find_item_index_with_submenu from ever calling
    // get_item_submenu.
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return 0;
}

// False for every RID, consistent with has_system_menu.
bool NativeMenu::is_system_menu(const RID &p_rid) const {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
    return false;
}

// Removing an item is a no-op, so an out-of-range index gives no extra error beyond the warning.
void NativeMenu::remove_item(const RID &p_rid, int p_idx) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
}

// Clearing a menu does nothing beyond the warning.
void NativeMenu::clear(const RID &p_rid) {
    ZYREL_NATIVE_MENU_UNSUPPORTED();
}

#undef ZYREL_NATIVE_MENU_UNSUPPORTED

// Trailing values after a method pointer supply defaults for its last parameters; for add_item the
// five values cover p_callback, p_key_callback, p_tag, p_accel (0) and p_index (-1), so a script
// can pass only the RID and label. add_multistate_item still needs p_max_states and
// p_default_state.
void NativeMenu::_bind_methods() {
    ClassDB::bind_method("has_feature", &NativeMenu::has_feature);
    ClassDB::bind_method("has_system_menu", &NativeMenu::has_system_menu);
    ClassDB::bind_method("get_system_menu", &NativeMenu::get_system_menu);
    ClassDB::bind_method("get_system_menu_name", &NativeMenu::get_system_menu_name);
    ClassDB::bind_method("get_system_menu_text", &NativeMenu::get_system_menu_text);
    ClassDB::bind_method("set_system_menu_text", &NativeMenu::set_system_menu_text);
    ClassDB::bind_method("create_menu", &NativeMenu::create_menu);
    ClassDB::bind_method("has_menu", &NativeMenu::has_menu);
    ClassDB::bind_method("free_menu", &NativeMenu::free_menu);
    ClassDB::bind_method("get_size", &NativeMenu::get_size);
    ClassDB::bind_method("popup", &NativeMenu::popup);
    ClassDB::bind_method("set_interface_direction", &NativeMenu::set_interface_direction);
    ClassDB::bind_method("set_popup_open_callback", &NativeMenu::set_popup_open_callback);
    ClassDB::bind_method("get_popup_open_callback", &NativeMenu::get_popup_open_callback);
    ClassDB::bind_method("set_popup_close_callback", &NativeMenu::set_popup_close_callback);
    ClassDB::bind_method("get_popup_close_callback", &NativeMenu::get_popup_close_callback);
    ClassDB::bind_method("set_minimum_width", &NativeMenu::set_minimum_width);
    ClassDB::bind_method("get_minimum_width", &NativeMenu::get_minimum_width);
    ClassDB::bind_method("is_opened", &NativeMenu::is_opened);
    // Two defaults, so p_tag and p_index are optional, while the label and the submenu RID must be
    // given.
    ClassDB::bind_method("add_submenu_item", &NativeMenu::add_submenu_item, Variant(), -1);
    ClassDB::bind_method("add_item", &NativeMenu::add_item, Callable(), Callable(), Variant(), 0, -1);
    ClassDB::bind_method("add_check_item", &NativeMenu::add_check_item, Callable(), Callable(), Variant(), 0, -1);
    ClassDB::bind_method("add_icon_item", &NativeMenu::add_icon_item, Callable(), Callable(), Variant(), 0, -1);
    ClassDB::bind_method("add_icon_check_item", &NativeMenu::add_icon_check_item, Callable(), Callable(), Variant(), 0,
                         -1);
    ClassDB::bind_method("add_radio_check_item", &NativeMenu::add_radio_check_item, Callable(), Callable(), Variant(),
                         0, -1);
    ClassDB::bind_method("add_icon_radio_check_item", &NativeMenu::add_icon_radio_check_item, Callable(), Callable(),
                         Variant(), 0, -1);
    ClassDB::bind_method("add_multistate_item", &NativeMenu::add_multistate_item, Callable(), Callable(), Variant(), 0,
                         -1);
    // Only p_index has a default, and its -1 matches the default used by the add_* bindings.
    ClassDB::bind_method("add_separator", &NativeMenu::add_separator, -1);
    ClassDB::bind_method("find_item_index_with_text", &NativeMenu::find_item_index_with_text);
    ClassDB::bind_method("find_item_index_with_tag", &NativeMenu::find_item_index_with_tag);
    ClassDB::bind_method("find_item_index_with_submenu", &NativeMenu::find_item_index_with_submenu);
    ClassDB::bind_method("is_item_checked", &NativeMenu::is_item_checked);
    ClassDB::bind_method("is_item_checkable", &NativeMenu::is_item_checkable);
    ClassDB::bind_method("is_item_radio_checkable", &NativeMenu::is_item_radio_checkable);
    ClassDB::bind_method("get_item_callback", &NativeMenu::get_item_callback);
    ClassDB::bind_method("get_item_key_callback", &NativeMenu::get_item_key_callback);
    ClassDB::bind_method("get_item_tag", &NativeMenu::get_item_tag);
    ClassDB::bind_method("get_item_text", &NativeMenu::get_item_text);
    ClassDB::bind_method("get_item_submenu", &NativeMenu::get_item_submenu);
    ClassDB::bind_method("get_item_accelerator", &NativeMenu::get_item_accelerator);
    ClassDB::bind_method("is_item_disabled", &NativeMenu::is_item_disabled);
    ClassDB::bind_method("is_item_hidden", &NativeMenu::is_item_hidden);
    ClassDB::bind_method("get_item_tooltip", &NativeMenu::get_item_tooltip);
    ClassDB::bind_method("get_item_state", &NativeMenu::get_item_state);
    ClassDB::bind_method("get_item_max_states", &NativeMenu::get_item_max_states);
    ClassDB::bind_method("get_item_icon", &NativeMenu::get_item_icon);
    ClassDB::bind_method("get_item_indentation_level", &NativeMenu::get_item_indentation_level);
    ClassDB::bind_method("set_item_checked", &NativeMenu::set_item_checked);
    ClassDB::bind_method("set_item_checkable", &NativeMenu::set_item_checkable);
    ClassDB::bind_method("set_item_radio_checkable", &NativeMenu::set_item_radio_checkable);
    ClassDB::bind_method("set_item_callback", &NativeMenu::set_item_callback);
    ClassDB::bind_method("set_item_hover_callbacks", &NativeMenu::set_item_hover_callbacks);
    ClassDB::bind_method("set_item_key_callback", &NativeMenu::set_item_key_callback);
    ClassDB::bind_method("set_item_tag", &NativeMenu::set_item_tag);
    ClassDB::bind_method("set_item_text", &NativeMenu::set_item_text);
    ClassDB::bind_method("set_item_submenu", &NativeMenu::set_item_submenu);
    ClassDB::bind_method("set_item_accelerator", &NativeMenu::set_item_accelerator);
    ClassDB::bind_method("set_item_disabled", &NativeMenu::set_item_disabled);
    ClassDB::bind_method("set_item_hidden", &NativeMenu::set_item_hidden);
    ClassDB::bind_method("set_item_tooltip", &NativeMenu::set_item_tooltip);
    ClassDB::bind_method("set_item_state", &NativeMenu::set_item_state);
    ClassDB::bind_method("set_item_max_states", &NativeMenu::set_item_max_states);
    ClassDB::bind_method("set_item_icon", &NativeMenu::set_item_icon);
    ClassDB::bind_method("set_item_indentation_level", &NativeMenu::set_item_indentation_level);
    ClassDB::bind_method("get_item_count", &NativeMenu::get_item_count);
    ClassDB::bind_method("is_system_menu", &NativeMenu::is_system_menu);
    ClassDB::bind_method("remove_item", &NativeMenu::remove_item);
    ClassDB::bind_method("clear", &NativeMenu::clear);

    // Feature constants that has_feature is asked about; in this class every one of them answers
    // false.
    BIND_ENUM_CONSTANT(FEATURE_GLOBAL_MENU);
    BIND_ENUM_CONSTANT(FEATURE_POPUP_MENU);
    BIND_ENUM_CONSTANT(FEATURE_OPEN_CLOSE_CALLBACK);
    BIND_ENUM_CONSTANT(FEATURE_HOVER_CALLBACK);
    BIND_ENUM_CONSTANT(FEATURE_KEY_CALLBACK);

    // System menu ids as seen by scripts; get_system_menu_name names five of them and maps
    // INVALID_MENU_ID to "Invalid".
    BIND_ENUM_CONSTANT(INVALID_MENU_ID);
    BIND_ENUM_CONSTANT(MAIN_MENU_ID);
    BIND_ENUM_CONSTANT(APPLICATION_MENU_ID);
    BIND_ENUM_CONSTANT(WINDOW_MENU_ID);
    BIND_ENUM_CONSTANT(HELP_MENU_ID);
    BIND_ENUM_CONSTANT(DOCK_MENU_ID);
}

// Each construction replaces the shared pointer, so the last instance built is the one
// get_singleton-style access sees.
NativeMenu::NativeMenu() {
    singleton = this;
}

NativeMenu::~NativeMenu() {
    // Whichever server was current, none is once one goes.
    singleton = nullptr;
}
