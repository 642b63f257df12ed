// The script binding table of DisplayServer, in registration order.

#include "servers/display/display_server.h"

#include "scene/resources/texture.h"

// Registers DisplayServer's C++ methods and constants with ClassDB so that scripts can call and
// read them by name. The work is split across three helper functions, and _bind_methods runs them
// in a fixed sequence. Each bind_method call pairs a script-facing name with a member-function
// pointer. Any values after the pointer are defaults for that method's last parameters, applied by
// position. Many window and screen calls end with MAIN_WINDOW_ID or SCREEN_OF_MAIN_WINDOW as that
// default. A separate function binds older signatures of three methods under the same script names
// as their current bindings.
void DisplayServer::_bind_menu_to_window_methods() {
    // Calls run top to bottom, so the order of lines here is the order in which these names are
    // registered. Moving a line changes that order but not the behaviour of any single binding.
    ClassDB::bind_method("has_feature", &DisplayServer::has_feature);
    ClassDB::bind_method("get_name", &DisplayServer::get_name);
    ClassDB::bind_method("help_set_search_callbacks", &DisplayServer::help_set_search_callbacks);
    ClassDB::bind_method("global_menu_set_popup_callbacks", &DisplayServer::global_menu_set_popup_callbacks);
    // A single trailing value defaults only the last parameter. A script that omits it gets -1 in
    // that slot, and every earlier argument stays required.
    ClassDB::bind_method("global_menu_add_submenu_item", &DisplayServer::global_menu_add_submenu_item, -1);
    // The five defaults cover the last five parameters, by position: an empty Callable, another
    // empty Callable, a nil Variant, 0 and -1. A script call that passes only the leading required
    // arguments receives all five. The same five values are repeated on every item-adding call
    // through global_menu_add_multistate_item, so all item kinds accept the same optional tail.
    ClassDB::bind_method("global_menu_add_item", &DisplayServer::global_menu_add_item, Callable(), Callable(),
                         Variant(), 0, -1);
    ClassDB::bind_method("global_menu_add_check_item", &DisplayServer::global_menu_add_check_item, Callable(),
                         Callable(), Variant(), 0, -1);
    ClassDB::bind_method("global_menu_add_icon_item", &DisplayServer::global_menu_add_icon_item, Callable(), Callable(),
                         Variant(), 0, -1);
    ClassDB::bind_method("global_menu_add_icon_check_item", &DisplayServer::global_menu_add_icon_check_item, Callable(),
                         Callable(), Variant(), 0, -1);
    // Defaults are matched to the trailing parameters by position. If the parameter list of any of
    // these methods is reordered in the header, this list must be reordered too, or the values
    // land in different parameters.
    ClassDB::bind_method("global_menu_add_radio_check_item", &DisplayServer::global_menu_add_radio_check_item,
                         Callable(), Callable(), Variant(), 0, -1);
    ClassDB::bind_method("global_menu_add_icon_radio_check_item", &DisplayServer::global_menu_add_icon_radio_check_item,
                         Callable(), Callable(), Variant(), 0, -1);
    ClassDB::bind_method("global_menu_add_multistate_item", &DisplayServer::global_menu_add_multistate_item, Callable(),
                         Callable(), Variant(), 0, -1);
    // Only the final parameter is defaulted here, with the same -1 that ends the default lists of
    // the item-adding calls above.
    ClassDB::bind_method("global_menu_add_separator", &DisplayServer::global_menu_add_separator, -1);
    // The item getters and setters that follow are bound without defaults, so a script must pass
    // every argument of each call.
    ClassDB::bind_method("global_menu_get_item_index_from_text", &DisplayServer::global_menu_get_item_index_from_text);
    ClassDB::bind_method("global_menu_get_item_index_from_tag", &DisplayServer::global_menu_get_item_index_from_tag);
    ClassDB::bind_method("global_menu_is_item_checked", &DisplayServer::global_menu_is_item_checked);
    ClassDB::bind_method("global_menu_is_item_checkable", &DisplayServer::global_menu_is_item_checkable);
    ClassDB::bind_method("global_menu_is_item_radio_checkable", &DisplayServer::global_menu_is_item_radio_checkable);
    ClassDB::bind_method("global_menu_get_item_callback", &DisplayServer::global_menu_get_item_callback);
    ClassDB::bind_method("global_menu_get_item_key_callback", &DisplayServer::global_menu_get_item_key_callback);
    ClassDB::bind_method("global_menu_get_item_tag", &DisplayServer::global_menu_get_item_tag);
    ClassDB::bind_method("global_menu_get_item_text", &DisplayServer::global_menu_get_item_text);
    ClassDB::bind_method("global_menu_get_item_submenu", &DisplayServer::global_menu_get_item_submenu);
    ClassDB::bind_method("global_menu_get_item_accelerator", &DisplayServer::global_menu_get_item_accelerator);
    ClassDB::bind_method("global_menu_is_item_disabled", &DisplayServer::global_menu_is_item_disabled);
    ClassDB::bind_method("global_menu_is_item_hidden", &DisplayServer::global_menu_is_item_hidden);
    ClassDB::bind_method("global_menu_get_item_tooltip", &DisplayServer::global_menu_get_item_tooltip);
    ClassDB::bind_method("global_menu_get_item_state", &DisplayServer::global_menu_get_item_state);
    ClassDB::bind_method("global_menu_get_item_max_states", &DisplayServer::global_menu_get_item_max_states);
    ClassDB::bind_method("global_menu_get_item_icon", &DisplayServer::global_menu_get_item_icon);
    ClassDB::bind_method("global_menu_get_item_indentation_level",
                         &DisplayServer::global_menu_get_item_indentation_level);
    // Each setter in this run has a matching getter above, except
    // global_menu_set_item_hover_callbacks. Through these bindings, scripts can set hover
    // callbacks but cannot read them back.
    ClassDB::bind_method("global_menu_set_item_checked", &DisplayServer::global_menu_set_item_checked);
    ClassDB::bind_method("global_menu_set_item_checkable", &DisplayServer::global_menu_set_item_checkable);
    ClassDB::bind_method("global_menu_set_item_radio_checkable", &DisplayServer::global_menu_set_item_radio_checkable);
    ClassDB::bind_method("global_menu_set_item_callback", &DisplayServer::global_menu_set_item_callback);
    ClassDB::bind_method("global_menu_set_item_hover_callbacks", &DisplayServer::global_menu_set_item_hover_callbacks);
    ClassDB::bind_method("global_menu_set_item_key_callback", &DisplayServer::global_menu_set_item_key_callback);
    ClassDB::bind_method("global_menu_set_item_tag", &DisplayServer::global_menu_set_item_tag);
    ClassDB::bind_method("global_menu_set_item_text", &DisplayServer::global_menu_set_item_text);
    ClassDB::bind_method("global_menu_set_item_submenu", &DisplayServer::global_menu_set_item_submenu);
    ClassDB::bind_method("global_menu_set_item_accelerator", &DisplayServer::global_menu_set_item_accelerator);
    ClassDB::bind_method("global_menu_set_item_disabled", &DisplayServer::global_menu_set_item_disabled);
    ClassDB::bind_method("global_menu_set_item_hidden", &DisplayServer::global_menu_set_item_hidden);
    ClassDB::bind_method("global_menu_set_item_tooltip", &DisplayServer::global_menu_set_item_tooltip);
    ClassDB::bind_method("global_menu_set_item_state", &DisplayServer::global_menu_set_item_state);
    ClassDB::bind_method("global_menu_set_item_max_states", &DisplayServer::global_menu_set_item_max_states);
    ClassDB::bind_method("global_menu_set_item_icon", &DisplayServer::global_menu_set_item_icon);
    ClassDB::bind_method("global_menu_set_item_indentation_level",
                         &DisplayServer::global_menu_set_item_indentation_level);
    ClassDB::bind_method("global_menu_get_item_count", &DisplayServer::global_menu_get_item_count);
    ClassDB::bind_method("global_menu_remove_item", &DisplayServer::global_menu_remove_item);
    ClassDB::bind_method("global_menu_clear", &DisplayServer::global_menu_clear);
    ClassDB::bind_method("global_menu_get_system_menu_roots", &DisplayServer::global_menu_get_system_menu_roots);
    // Text-to-speech bindings start here. Among them, only tts_speak registers defaults.
    ClassDB::bind_method("tts_is_speaking", &DisplayServer::tts_is_speaking);
    ClassDB::bind_method("tts_is_paused", &DisplayServer::tts_is_paused);
    ClassDB::bind_method("tts_get_voices", &DisplayServer::tts_get_voices);
    ClassDB::bind_method("tts_get_voices_for_language", &DisplayServer::tts_get_voices_for_language);
    // The five defaults fill the trailing parameters in order: 50, 1.0f, 1.0f, a zero and false.
    // The zero is written as int64_t so the literal has a 64-bit integer type rather than plain
    // int, unlike the 50 before it.
    ClassDB::bind_method("tts_speak", &DisplayServer::tts_speak, 50, 1.0f, 1.0f, int64_t(0), false);
    ClassDB::bind_method("tts_pause", &DisplayServer::tts_pause);
    ClassDB::bind_method("tts_resume", &DisplayServer::tts_resume);
    ClassDB::bind_method("tts_stop", &DisplayServer::tts_stop);
    ClassDB::bind_method("tts_set_utterance_callback", &DisplayServer::tts_set_utterance_callback);
    // The script-facing name has a leading underscore that the C++ member lacks. Searching the
    // source for one spelling will not find the other, so rename both together.
    ClassDB::bind_method("_tts_post_utterance_event", &DisplayServer::tts_post_utterance_event);
    ClassDB::bind_method("is_dark_mode_supported", &DisplayServer::is_dark_mode_supported);
    ClassDB::bind_method("is_dark_mode", &DisplayServer::is_dark_mode);
    ClassDB::bind_method("get_accent_color", &DisplayServer::get_accent_color);
    ClassDB::bind_method("get_base_color", &DisplayServer::get_base_color);
    ClassDB::bind_method("set_system_theme_change_callback", &DisplayServer::set_system_theme_change_callback);
    // The mouse and clipboard bindings carry no defaults, so every script call to them must supply
    // all parameters.
    ClassDB::bind_method("mouse_set_mode", &DisplayServer::mouse_set_mode);
    ClassDB::bind_method("mouse_get_mode", &DisplayServer::mouse_get_mode);
    ClassDB::bind_method("warp_mouse", &DisplayServer::warp_mouse);
    ClassDB::bind_method("mouse_get_position", &DisplayServer::mouse_get_position);
    ClassDB::bind_method("mouse_get_button_state", &DisplayServer::mouse_get_button_state);
    ClassDB::bind_method("clipboard_set", &DisplayServer::clipboard_set);
    ClassDB::bind_method("clipboard_get", &DisplayServer::clipboard_get);
    ClassDB::bind_method("clipboard_get_image", &DisplayServer::clipboard_get_image);
    ClassDB::bind_method("clipboard_has", &DisplayServer::clipboard_has);
    ClassDB::bind_method("clipboard_has_image", &DisplayServer::clipboard_has_image);
    ClassDB::bind_method("clipboard_set_primary", &DisplayServer::clipboard_set_primary);
    ClassDB::bind_method("clipboard_get_primary", &DisplayServer::clipboard_get_primary);
    ClassDB::bind_method("get_display_cutouts", &DisplayServer::get_display_cutouts);
    ClassDB::bind_method("get_display_safe_area", &DisplayServer::get_display_safe_area);
    ClassDB::bind_method("get_screen_count", &DisplayServer::get_screen_count);
    ClassDB::bind_method("get_primary_screen", &DisplayServer::get_primary_screen);
    ClassDB::bind_method("get_keyboard_focus_screen", &DisplayServer::get_keyboard_focus_screen);
    ClassDB::bind_method("get_screen_from_rect", &DisplayServer::get_screen_from_rect);
    // Each screen query with one trailing default passes SCREEN_OF_MAIN_WINDOW as the screen when
    // a script omits it. The same value is also exposed by BIND_CONSTANT further down, so scripts
    // can pass it explicitly or choose another screen.
    ClassDB::bind_method("screen_get_position", &DisplayServer::screen_get_position, SCREEN_OF_MAIN_WINDOW);
    ClassDB::bind_method("screen_get_size", &DisplayServer::screen_get_size, SCREEN_OF_MAIN_WINDOW);
    ClassDB::bind_method("screen_get_usable_rect", &DisplayServer::screen_get_usable_rect, SCREEN_OF_MAIN_WINDOW);
    ClassDB::bind_method("screen_get_dpi", &DisplayServer::screen_get_dpi, SCREEN_OF_MAIN_WINDOW);
    ClassDB::bind_method("screen_get_scale", &DisplayServer::screen_get_scale, SCREEN_OF_MAIN_WINDOW);
    // is_touchscreen_available, screen_get_max_scale, screen_get_pixel and screen_get_image_rect
    // sit among the screen queries but are bound without defaults. Callers of these must give
    // every argument.
    ClassDB::bind_method("is_touchscreen_available", &DisplayServer::is_touchscreen_available);
    ClassDB::bind_method("screen_get_max_scale", &DisplayServer::screen_get_max_scale);
    ClassDB::bind_method("screen_get_refresh_rate", &DisplayServer::screen_get_refresh_rate, SCREEN_OF_MAIN_WINDOW);
    ClassDB::bind_method("screen_get_pixel", &DisplayServer::screen_get_pixel);
    ClassDB::bind_method("screen_get_image", &DisplayServer::screen_get_image, SCREEN_OF_MAIN_WINDOW);
    ClassDB::bind_method("screen_get_image_rect", &DisplayServer::screen_get_image_rect);
    // The orientation setter and getter both default their last parameter to
    // SCREEN_OF_MAIN_WINDOW, so a bare get reads the same screen a bare set wrote to.
    ClassDB::bind_method("screen_set_orientation", &DisplayServer::screen_set_orientation, SCREEN_OF_MAIN_WINDOW);
    ClassDB::bind_method("screen_get_orientation", &DisplayServer::screen_get_orientation, SCREEN_OF_MAIN_WINDOW);
    // Keep-on setting and querying take no defaults, unlike the orientation pair just above.
    ClassDB::bind_method("screen_set_keep_on", &DisplayServer::screen_set_keep_on);
    ClassDB::bind_method("screen_is_kept_on", &DisplayServer::screen_is_kept_on);
    // Window bindings start here. Most of them end with MAIN_WINDOW_ID as their only default, so a
    // script that leaves off the final argument passes that ID.
    ClassDB::bind_method("get_window_list", &DisplayServer::get_window_list);
    ClassDB::bind_method("get_window_at_screen_position", &DisplayServer::get_window_at_screen_position);
    ClassDB::bind_method("window_get_native_handle", &DisplayServer::window_get_native_handle, MAIN_WINDOW_ID);
    // The popup calls have no MAIN_WINDOW_ID default. The same holds for window_set_transient,
    // window_set_exclusive, the two title double-click queries and window_set_color further down.
    // Scripts must pass every argument to these.
    ClassDB::bind_method("window_get_active_popup", &DisplayServer::window_get_active_popup);
    ClassDB::bind_method("window_set_popup_safe_rect", &DisplayServer::window_set_popup_safe_rect);
    ClassDB::bind_method("window_get_popup_safe_rect", &DisplayServer::window_get_popup_safe_rect);
    // For example, a script calling window_set_title with only the text gets MAIN_WINDOW_ID for
    // the omitted last parameter. Passing another window ID as the last argument overrides that
    // default.
    ClassDB::bind_method("window_set_title", &DisplayServer::window_set_title, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_get_title_size", &DisplayServer::window_get_title_size, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_set_mouse_passthrough", &DisplayServer::window_set_mouse_passthrough, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_get_current_screen", &DisplayServer::window_get_current_screen, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_set_current_screen", &DisplayServer::window_set_current_screen, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_get_position", &DisplayServer::window_get_position, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_get_position_with_decorations", &DisplayServer::window_get_position_with_decorations,
                         MAIN_WINDOW_ID);
    ClassDB::bind_method("window_set_position", &DisplayServer::window_set_position, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_get_size", &DisplayServer::window_get_size, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_set_size", &DisplayServer::window_set_size, MAIN_WINDOW_ID);
    // The callback setters also default their last parameter to MAIN_WINDOW_ID. A script that
    // registers a callback without naming a window passes the main window's ID.
    ClassDB::bind_method("window_set_rect_changed_callback", &DisplayServer::window_set_rect_changed_callback,
                         MAIN_WINDOW_ID);
    ClassDB::bind_method("window_set_window_event_callback", &DisplayServer::window_set_window_event_callback,
                         MAIN_WINDOW_ID);
    ClassDB::bind_method("window_set_input_event_callback", &DisplayServer::window_set_input_event_callback,
                         MAIN_WINDOW_ID);
    ClassDB::bind_method("window_set_input_text_callback", &DisplayServer::window_set_input_text_callback,
                         MAIN_WINDOW_ID);
    ClassDB::bind_method("window_set_drop_files_callback", &DisplayServer::window_set_drop_files_callback,
                         MAIN_WINDOW_ID);
    ClassDB::bind_method("window_get_attached_instance_id", &DisplayServer::window_get_attached_instance_id,
                         MAIN_WINDOW_ID);
    ClassDB::bind_method("window_get_max_size", &DisplayServer::window_get_max_size, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_set_max_size", &DisplayServer::window_set_max_size, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_get_min_size", &DisplayServer::window_get_min_size, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_set_min_size", &DisplayServer::window_set_min_size, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_get_size_with_decorations", &DisplayServer::window_get_size_with_decorations,
                         MAIN_WINDOW_ID);
    ClassDB::bind_method("window_get_mode", &DisplayServer::window_get_mode, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_set_mode", &DisplayServer::window_set_mode, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_set_flag", &DisplayServer::window_set_flag, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_get_flag", &DisplayServer::window_get_flag, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_set_window_buttons_offset", &DisplayServer::window_set_window_buttons_offset,
                         MAIN_WINDOW_ID);
    ClassDB::bind_method("window_get_safe_title_margins", &DisplayServer::window_get_safe_title_margins,
                         MAIN_WINDOW_ID);
    ClassDB::bind_method("window_request_attention", &DisplayServer::window_request_attention, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_move_to_foreground", &DisplayServer::window_move_to_foreground, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_is_focused", &DisplayServer::window_is_focused, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_can_draw", &DisplayServer::window_can_draw, MAIN_WINDOW_ID);
    // Unlike the window calls around it, this one has no default, so every argument must be given.
    ClassDB::bind_method("window_set_transient", &DisplayServer::window_set_transient);
    ClassDB::bind_method("window_set_exclusive", &DisplayServer::window_set_exclusive);
    ClassDB::bind_method("window_set_ime_active", &DisplayServer::window_set_ime_active, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_set_ime_position", &DisplayServer::window_set_ime_position, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_set_vsync_mode", &DisplayServer::window_set_vsync_mode, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_get_vsync_mode", &DisplayServer::window_get_vsync_mode, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_is_maximize_allowed", &DisplayServer::window_is_maximize_allowed, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_maximize_on_title_dbl_click", &DisplayServer::window_maximize_on_title_dbl_click);
    ClassDB::bind_method("window_minimize_on_title_dbl_click", &DisplayServer::window_minimize_on_title_dbl_click);
    ClassDB::bind_method("window_start_drag", &DisplayServer::window_start_drag, MAIN_WINDOW_ID);
    ClassDB::bind_method("window_start_resize", &DisplayServer::window_start_resize, MAIN_WINDOW_ID);
    // window_set_color ends the first group, bound without a default. The next group comes from
    // _bind_accessibility_to_output_methods, which _bind_methods calls right after this function.
    ClassDB::bind_method("window_set_color", &DisplayServer::window_set_color);
}

// Binds the second part of the method table, from accessibility queries through the
// additional-output calls. _bind_methods calls it second, so all of its names are registered after
// the menu-to-window group.
void DisplayServer::_bind_accessibility_to_output_methods() {
    ClassDB::bind_method("accessibility_should_increase_contrast",
                         &DisplayServer::accessibility_should_increase_contrast);
    ClassDB::bind_method("accessibility_should_reduce_animation",
                         &DisplayServer::accessibility_should_reduce_animation);
    ClassDB::bind_method("accessibility_should_reduce_transparency",
                         &DisplayServer::accessibility_should_reduce_transparency);
    ClassDB::bind_method("accessibility_screen_reader_active", &DisplayServer::accessibility_screen_reader_active);
    ClassDB::bind_method("accessibility_create_element", &DisplayServer::accessibility_create_element);
    // The -1 default applies only to the last parameter of sub-element creation.
    ClassDB::bind_method("accessibility_create_sub_element", &DisplayServer::accessibility_create_sub_element, -1);
    // Two defaults, -1 and false, fill the last two parameters. The older signature bound under
    // this same script name in _bind_compatibility_methods registers only -1. Keep the two
    // registrations separate when changing either method's parameters.
    ClassDB::bind_method("accessibility_create_sub_text_edit_elements",
                         &DisplayServer::accessibility_create_sub_text_edit_elements, -1, false);
    ClassDB::bind_method("accessibility_has_element", &DisplayServer::accessibility_has_element);
    ClassDB::bind_method("accessibility_free_element", &DisplayServer::accessibility_free_element);
    ClassDB::bind_method("accessibility_element_set_meta", &DisplayServer::accessibility_element_set_meta);
    ClassDB::bind_method("accessibility_element_get_meta", &DisplayServer::accessibility_element_get_meta);
    // As with the text-to-speech event, the script name has a leading underscore while the C++
    // member name does not.
    ClassDB::bind_method("_accessibility_update_if_active", &DisplayServer::accessibility_update_if_active);
    ClassDB::bind_method("accessibility_set_window_rect", &DisplayServer::accessibility_set_window_rect);
    ClassDB::bind_method("accessibility_set_window_focused", &DisplayServer::accessibility_set_window_focused);
    // Every accessibility_update_ binding from here to the colour setters is registered without
    // defaults, so scripts pass all arguments.
    ClassDB::bind_method("accessibility_update_set_focus", &DisplayServer::accessibility_update_set_focus);
    ClassDB::bind_method("accessibility_get_window_root", &DisplayServer::accessibility_get_window_root);
    ClassDB::bind_method("accessibility_update_set_role", &DisplayServer::accessibility_update_set_role);
    ClassDB::bind_method("accessibility_update_set_name", &DisplayServer::accessibility_update_set_name);
    ClassDB::bind_method("accessibility_update_set_extra_info", &DisplayServer::accessibility_update_set_extra_info);
    ClassDB::bind_method("accessibility_update_set_description", &DisplayServer::accessibility_update_set_description);
    ClassDB::bind_method("accessibility_update_set_value", &DisplayServer::accessibility_update_set_value);
    ClassDB::bind_method("accessibility_update_set_tooltip", &DisplayServer::accessibility_update_set_tooltip);
    ClassDB::bind_method("accessibility_update_set_bounds", &DisplayServer::accessibility_update_set_bounds);
    ClassDB::bind_method("accessibility_update_set_transform", &DisplayServer::accessibility_update_set_transform);
    ClassDB::bind_method("accessibility_update_add_child", &DisplayServer::accessibility_update_add_child);
    ClassDB::bind_method("accessibility_update_add_related_controls",
                         &DisplayServer::accessibility_update_add_related_controls);
    ClassDB::bind_method("accessibility_update_add_related_details",
                         &DisplayServer::accessibility_update_add_related_details);
    ClassDB::bind_method("accessibility_update_add_related_described_by",
                         &DisplayServer::accessibility_update_add_related_described_by);
    ClassDB::bind_method("accessibility_update_add_related_flow_to",
                         &DisplayServer::accessibility_update_add_related_flow_to);
    ClassDB::bind_method("accessibility_update_add_related_labeled_by",
                         &DisplayServer::accessibility_update_add_related_labeled_by);
    ClassDB::bind_method("accessibility_update_add_related_radio_group",
                         &DisplayServer::accessibility_update_add_related_radio_group);
    ClassDB::bind_method("accessibility_update_set_active_descendant",
                         &DisplayServer::accessibility_update_set_active_descendant);
    ClassDB::bind_method("accessibility_update_set_next_on_line",
                         &DisplayServer::accessibility_update_set_next_on_line);
    ClassDB::bind_method("accessibility_update_set_previous_on_line",
                         &DisplayServer::accessibility_update_set_previous_on_line);
    ClassDB::bind_method("accessibility_update_set_member_of", &DisplayServer::accessibility_update_set_member_of);
    ClassDB::bind_method("accessibility_update_set_in_page_link_target",
                         &DisplayServer::accessibility_update_set_in_page_link_target);
    ClassDB::bind_method("accessibility_update_set_error_message",
                         &DisplayServer::accessibility_update_set_error_message);
    ClassDB::bind_method("accessibility_update_set_live", &DisplayServer::accessibility_update_set_live);
    ClassDB::bind_method("accessibility_update_add_action", &DisplayServer::accessibility_update_add_action);
    ClassDB::bind_method("accessibility_update_add_custom_action",
                         &DisplayServer::accessibility_update_add_custom_action);
    ClassDB::bind_method("accessibility_update_set_table_row_count",
                         &DisplayServer::accessibility_update_set_table_row_count);
    ClassDB::bind_method("accessibility_update_set_table_column_count",
                         &DisplayServer::accessibility_update_set_table_column_count);
    ClassDB::bind_method("accessibility_update_set_table_row_index",
                         &DisplayServer::accessibility_update_set_table_row_index);
    ClassDB::bind_method("accessibility_update_set_table_column_index",
                         &DisplayServer::accessibility_update_set_table_column_index);
    ClassDB::bind_method("accessibility_update_set_table_cell_position",
                         &DisplayServer::accessibility_update_set_table_cell_position);
    ClassDB::bind_method("accessibility_update_set_table_cell_span",
                         &DisplayServer::accessibility_update_set_table_cell_span);
    ClassDB::bind_method("accessibility_update_set_list_item_count",
                         &DisplayServer::accessibility_update_set_list_item_count);
    ClassDB::bind_method("accessibility_update_set_list_item_index",
                         &DisplayServer::accessibility_update_set_list_item_index);
    ClassDB::bind_method("accessibility_update_set_list_item_level",
                         &DisplayServer::accessibility_update_set_list_item_level);
    ClassDB::bind_method("accessibility_update_set_list_item_selected",
                         &DisplayServer::accessibility_update_set_list_item_selected);
    ClassDB::bind_method("accessibility_update_set_list_item_expanded",
                         &DisplayServer::accessibility_update_set_list_item_expanded);
    ClassDB::bind_method("accessibility_update_set_popup_type", &DisplayServer::accessibility_update_set_popup_type);
    ClassDB::bind_method("accessibility_update_set_checked", &DisplayServer::accessibility_update_set_checked);
    ClassDB::bind_method("accessibility_update_set_num_value", &DisplayServer::accessibility_update_set_num_value);
    ClassDB::bind_method("accessibility_update_set_num_range", &DisplayServer::accessibility_update_set_num_range);
    ClassDB::bind_method("accessibility_update_set_num_step", &DisplayServer::accessibility_update_set_num_step);
    ClassDB::bind_method("accessibility_update_set_num_jump", &DisplayServer::accessibility_update_set_num_jump);
    ClassDB::bind_method("accessibility_update_set_scroll_x", &DisplayServer::accessibility_update_set_scroll_x);
    ClassDB::bind_method("accessibility_update_set_scroll_x_range",
                         &DisplayServer::accessibility_update_set_scroll_x_range);
    ClassDB::bind_method("accessibility_update_set_scroll_y", &DisplayServer::accessibility_update_set_scroll_y);
    ClassDB::bind_method("accessibility_update_set_scroll_y_range",
                         &DisplayServer::accessibility_update_set_scroll_y_range);
    ClassDB::bind_method("accessibility_update_set_text_decorations",
                         &DisplayServer::accessibility_update_set_text_decorations);
    ClassDB::bind_method("accessibility_update_set_text_align", &DisplayServer::accessibility_update_set_text_align);
    ClassDB::bind_method("accessibility_update_set_text_selection",
                         &DisplayServer::accessibility_update_set_text_selection);
    ClassDB::bind_method("accessibility_update_set_flag", &DisplayServer::accessibility_update_set_flag);
    ClassDB::bind_method("accessibility_update_set_classname", &DisplayServer::accessibility_update_set_classname);
    ClassDB::bind_method("accessibility_update_set_placeholder", &DisplayServer::accessibility_update_set_placeholder);
    ClassDB::bind_method("accessibility_update_set_language", &DisplayServer::accessibility_update_set_language);
    ClassDB::bind_method("accessibility_update_set_text_orientation",
                         &DisplayServer::accessibility_update_set_text_orientation);
    ClassDB::bind_method("accessibility_update_set_list_orientation",
                         &DisplayServer::accessibility_update_set_list_orientation);
    ClassDB::bind_method("accessibility_update_set_shortcut", &DisplayServer::accessibility_update_set_shortcut);
    ClassDB::bind_method("accessibility_update_set_url", &DisplayServer::accessibility_update_set_url);
    ClassDB::bind_method("accessibility_update_set_role_description",
                         &DisplayServer::accessibility_update_set_role_description);
    ClassDB::bind_method("accessibility_update_set_state_description",
                         &DisplayServer::accessibility_update_set_state_description);
    ClassDB::bind_method("accessibility_update_set_color_value", &DisplayServer::accessibility_update_set_color_value);
    ClassDB::bind_method("accessibility_update_set_background_color",
                         &DisplayServer::accessibility_update_set_background_color);
    ClassDB::bind_method("accessibility_update_set_foreground_color",
                         &DisplayServer::accessibility_update_set_foreground_color);
    // Input method, virtual keyboard and hardware keyboard bindings follow. Of these, only
    // virtual_keyboard_show registers defaults.
    ClassDB::bind_method("ime_get_selection", &DisplayServer::ime_get_selection);
    ClassDB::bind_method("ime_get_text", &DisplayServer::ime_get_text);
    // Five defaults fill the trailing parameters: an empty Rect2, KEYBOARD_TYPE_DEFAULT and three
    // -1 values. The keyboard type is a C++ enum value resolved at compile time. It does not
    // depend on _bind_enum_constants having run before this line.
    ClassDB::bind_method("virtual_keyboard_show", &DisplayServer::virtual_keyboard_show, Rect2(), KEYBOARD_TYPE_DEFAULT,
                         -1, -1, -1);
    ClassDB::bind_method("virtual_keyboard_hide", &DisplayServer::virtual_keyboard_hide);
    ClassDB::bind_method("virtual_keyboard_get_height", &DisplayServer::virtual_keyboard_get_height);
    ClassDB::bind_method("has_hardware_keyboard", &DisplayServer::has_hardware_keyboard);
    ClassDB::bind_method("set_hardware_keyboard_connection_change_callback",
                         &DisplayServer::set_hardware_keyboard_connection_change_callback);
    ClassDB::bind_method("cursor_set_shape", &DisplayServer::cursor_set_shape);
    ClassDB::bind_method("cursor_get_shape", &DisplayServer::cursor_get_shape);
    // Two defaults, CURSOR_ARROW and a zero Vector2, fill the last two parameters. A script that
    // omits both gets the arrow shape and a zero vector.
    ClassDB::bind_method("cursor_set_custom_image", &DisplayServer::cursor_set_custom_image, CURSOR_ARROW, Vector2());
    ClassDB::bind_method("get_swap_cancel_ok", &DisplayServer::get_swap_cancel_ok);
    ClassDB::bind_method("enable_for_stealing_focus", &DisplayServer::enable_for_stealing_focus);
    ClassDB::bind_method("dialog_show", &DisplayServer::dialog_show);
    ClassDB::bind_method("dialog_input_text", &DisplayServer::dialog_input_text);
    // Like the window calls, this defaults its last parameter to MAIN_WINDOW_ID. An older
    // signature is also bound under this script name in _bind_compatibility_methods.
    ClassDB::bind_method("file_dialog_show", &DisplayServer::file_dialog_show, MAIN_WINDOW_ID);
    ClassDB::bind_method("file_dialog_with_options_show", &DisplayServer::file_dialog_with_options_show,
                         MAIN_WINDOW_ID);
    ClassDB::bind_method("beep", &DisplayServer::beep);
    // The keyboard layout bindings take no defaults, so layout indexes and other arguments must
    // always be supplied.
    ClassDB::bind_method("keyboard_get_layout_count", &DisplayServer::keyboard_get_layout_count);
    ClassDB::bind_method("keyboard_get_current_layout", &DisplayServer::keyboard_get_current_layout);
    ClassDB::bind_method("keyboard_set_current_layout", &DisplayServer::keyboard_set_current_layout);
    ClassDB::bind_method("keyboard_get_layout_language", &DisplayServer::keyboard_get_layout_language);
    ClassDB::bind_method("keyboard_get_layout_name", &DisplayServer::keyboard_get_layout_name);
    ClassDB::bind_method("keyboard_get_keycode_from_physical", &DisplayServer::keyboard_get_keycode_from_physical);
    ClassDB::bind_method("keyboard_get_label_from_physical", &DisplayServer::keyboard_get_label_from_physical);
    ClassDB::bind_method("show_emoji_and_symbol_picker", &DisplayServer::show_emoji_and_symbol_picker);
    ClassDB::bind_method("color_picker", &DisplayServer::color_picker);
    ClassDB::bind_method("process_events", &DisplayServer::process_events);
    ClassDB::bind_method("force_process_and_drop_events", &DisplayServer::force_process_and_drop_events);
    ClassDB::bind_method("set_native_icon", &DisplayServer::set_native_icon);
    ClassDB::bind_method("set_icon", &DisplayServer::set_icon);
    // The status indicator bindings carry no defaults. INVALID_INDICATOR_ID is exposed as a plain
    // constant in _bind_enum_constants so scripts can compare against it.
    ClassDB::bind_method("create_status_indicator", &DisplayServer::create_status_indicator);
    ClassDB::bind_method("status_indicator_set_icon", &DisplayServer::status_indicator_set_icon);
    ClassDB::bind_method("status_indicator_set_tooltip", &DisplayServer::status_indicator_set_tooltip);
    ClassDB::bind_method("status_indicator_set_menu", &DisplayServer::status_indicator_set_menu);
    ClassDB::bind_method("status_indicator_set_callback", &DisplayServer::status_indicator_set_callback);
    ClassDB::bind_method("status_indicator_get_rect", &DisplayServer::status_indicator_get_rect);
    ClassDB::bind_method("delete_status_indicator", &DisplayServer::delete_status_indicator);
    ClassDB::bind_method("tablet_get_driver_count", &DisplayServer::tablet_get_driver_count);
    ClassDB::bind_method("tablet_get_driver_name", &DisplayServer::tablet_get_driver_name);
    ClassDB::bind_method("tablet_get_current_driver", &DisplayServer::tablet_get_current_driver);
    ClassDB::bind_method("tablet_set_current_driver", &DisplayServer::tablet_set_current_driver);
    ClassDB::bind_method("is_window_transparency_available", &DisplayServer::is_window_transparency_available);
    // The additional-output trio closes the method table. Enum members and plain constants are
    // bound next, in _bind_enum_constants.
    ClassDB::bind_method("register_additional_output", &DisplayServer::register_additional_output);
    ClassDB::bind_method("unregister_additional_output", &DisplayServer::unregister_additional_output);
    ClassDB::bind_method("has_additional_outputs", &DisplayServer::has_additional_outputs);
}

// Exposes enum members and plain integer constants to scripts, grouped by the enum each belongs
// to. BIND_ENUM_CONSTANT registers a value under its enum, while the BIND_CONSTANT block registers
// standalone class constants. A member added to an enum in the header becomes visible to scripts
// only once a matching line is added here.
void DisplayServer::_bind_enum_constants() {
    BIND_ENUM_CONSTANT(FEATURE_GLOBAL_MENU);
    BIND_ENUM_CONSTANT(FEATURE_SUBWINDOWS);
    BIND_ENUM_CONSTANT(FEATURE_TOUCHSCREEN);
    BIND_ENUM_CONSTANT(FEATURE_MOUSE);
    BIND_ENUM_CONSTANT(FEATURE_MOUSE_WARP);
    BIND_ENUM_CONSTANT(FEATURE_CLIPBOARD);
    BIND_ENUM_CONSTANT(FEATURE_VIRTUAL_KEYBOARD);
    BIND_ENUM_CONSTANT(FEATURE_CURSOR_SHAPE);
    BIND_ENUM_CONSTANT(FEATURE_CUSTOM_CURSOR_SHAPE);
    BIND_ENUM_CONSTANT(FEATURE_NATIVE_DIALOG);
    BIND_ENUM_CONSTANT(FEATURE_IME);
    BIND_ENUM_CONSTANT(FEATURE_WINDOW_TRANSPARENCY);
    BIND_ENUM_CONSTANT(FEATURE_HIDPI);
    BIND_ENUM_CONSTANT(FEATURE_ICON);
    BIND_ENUM_CONSTANT(FEATURE_NATIVE_ICON);
    BIND_ENUM_CONSTANT(FEATURE_ORIENTATION);
    BIND_ENUM_CONSTANT(FEATURE_SWAP_BUFFERS);
    BIND_ENUM_CONSTANT(FEATURE_CLIPBOARD_PRIMARY);
    BIND_ENUM_CONSTANT(FEATURE_TEXT_TO_SPEECH);
    BIND_ENUM_CONSTANT(FEATURE_EXTEND_TO_TITLE);
    BIND_ENUM_CONSTANT(FEATURE_SCREEN_CAPTURE);
    BIND_ENUM_CONSTANT(FEATURE_STATUS_INDICATOR);
    BIND_ENUM_CONSTANT(FEATURE_NATIVE_HELP);
    BIND_ENUM_CONSTANT(FEATURE_NATIVE_DIALOG_INPUT);
    BIND_ENUM_CONSTANT(FEATURE_NATIVE_DIALOG_FILE);
    BIND_ENUM_CONSTANT(FEATURE_NATIVE_DIALOG_FILE_EXTRA);
    BIND_ENUM_CONSTANT(FEATURE_WINDOW_DRAG);
    BIND_ENUM_CONSTANT(FEATURE_SCREEN_EXCLUDE_FROM_CAPTURE);
    BIND_ENUM_CONSTANT(FEATURE_WINDOW_EMBEDDING);
    BIND_ENUM_CONSTANT(FEATURE_NATIVE_DIALOG_FILE_MIME);
    BIND_ENUM_CONSTANT(FEATURE_EMOJI_AND_SYMBOL_PICKER);
    BIND_ENUM_CONSTANT(FEATURE_NATIVE_COLOR_PICKER);
    BIND_ENUM_CONSTANT(FEATURE_SELF_FITTING_WINDOWS);
    BIND_ENUM_CONSTANT(FEATURE_ACCESSIBILITY_SCREEN_READER);

    BIND_ENUM_CONSTANT(ROLE_UNKNOWN);
    BIND_ENUM_CONSTANT(ROLE_DEFAULT_BUTTON);
    BIND_ENUM_CONSTANT(ROLE_AUDIO);
    BIND_ENUM_CONSTANT(ROLE_VIDEO);
    BIND_ENUM_CONSTANT(ROLE_STATIC_TEXT);
    BIND_ENUM_CONSTANT(ROLE_CONTAINER);
    BIND_ENUM_CONSTANT(ROLE_PANEL);
    BIND_ENUM_CONSTANT(ROLE_BUTTON);
    BIND_ENUM_CONSTANT(ROLE_LINK);
    BIND_ENUM_CONSTANT(ROLE_CHECK_BOX);
    BIND_ENUM_CONSTANT(ROLE_RADIO_BUTTON);
    BIND_ENUM_CONSTANT(ROLE_CHECK_BUTTON);
    BIND_ENUM_CONSTANT(ROLE_SCROLL_BAR);
    BIND_ENUM_CONSTANT(ROLE_SCROLL_VIEW);
    BIND_ENUM_CONSTANT(ROLE_SPLITTER);
    BIND_ENUM_CONSTANT(ROLE_SLIDER);
    BIND_ENUM_CONSTANT(ROLE_SPIN_BUTTON);
    BIND_ENUM_CONSTANT(ROLE_PROGRESS_INDICATOR);
    BIND_ENUM_CONSTANT(ROLE_TEXT_FIELD);
    BIND_ENUM_CONSTANT(ROLE_MULTILINE_TEXT_FIELD);
    BIND_ENUM_CONSTANT(ROLE_COLOR_PICKER);
    BIND_ENUM_CONSTANT(ROLE_TABLE);
    BIND_ENUM_CONSTANT(ROLE_CELL);
    BIND_ENUM_CONSTANT(ROLE_ROW);
    BIND_ENUM_CONSTANT(ROLE_ROW_GROUP);
    BIND_ENUM_CONSTANT(ROLE_ROW_HEADER);
    BIND_ENUM_CONSTANT(ROLE_COLUMN_HEADER);
    BIND_ENUM_CONSTANT(ROLE_TREE);
    BIND_ENUM_CONSTANT(ROLE_TREE_ITEM);
    BIND_ENUM_CONSTANT(ROLE_LIST);
    BIND_ENUM_CONSTANT(ROLE_LIST_ITEM);
    BIND_ENUM_CONSTANT(ROLE_LIST_BOX);
    BIND_ENUM_CONSTANT(ROLE_LIST_BOX_OPTION);
    BIND_ENUM_CONSTANT(ROLE_TAB_BAR);
    BIND_ENUM_CONSTANT(ROLE_TAB);
    BIND_ENUM_CONSTANT(ROLE_TAB_PANEL);
    BIND_ENUM_CONSTANT(ROLE_MENU_BAR);
    BIND_ENUM_CONSTANT(ROLE_MENU);
    BIND_ENUM_CONSTANT(ROLE_MENU_ITEM);
    BIND_ENUM_CONSTANT(ROLE_MENU_ITEM_CHECK_BOX);
    BIND_ENUM_CONSTANT(ROLE_MENU_ITEM_RADIO);
    BIND_ENUM_CONSTANT(ROLE_IMAGE);
    BIND_ENUM_CONSTANT(ROLE_WINDOW);
    BIND_ENUM_CONSTANT(ROLE_TITLE_BAR);
    BIND_ENUM_CONSTANT(ROLE_DIALOG);
    BIND_ENUM_CONSTANT(ROLE_TOOLTIP);

    BIND_ENUM_CONSTANT(POPUP_MENU);
    BIND_ENUM_CONSTANT(POPUP_LIST);
    BIND_ENUM_CONSTANT(POPUP_TREE);
    BIND_ENUM_CONSTANT(POPUP_DIALOG);

    // These unprefixed FLAG_ members belong to a different group from the WINDOW_FLAG_ members
    // further down. Both are bound on the same class, so any new member name must not clash with
    // one already bound here.
    BIND_ENUM_CONSTANT(FLAG_HIDDEN);
    BIND_ENUM_CONSTANT(FLAG_MULTISELECTABLE);
    BIND_ENUM_CONSTANT(FLAG_REQUIRED);
    BIND_ENUM_CONSTANT(FLAG_VISITED);
    BIND_ENUM_CONSTANT(FLAG_BUSY);
    BIND_ENUM_CONSTANT(FLAG_MODAL);
    BIND_ENUM_CONSTANT(FLAG_TOUCH_PASSTHROUGH);
    BIND_ENUM_CONSTANT(FLAG_READONLY);
    BIND_ENUM_CONSTANT(FLAG_DISABLED);
    BIND_ENUM_CONSTANT(FLAG_CLIPS_CHILDREN);

    BIND_ENUM_CONSTANT(ACTION_CLICK);
    BIND_ENUM_CONSTANT(ACTION_FOCUS);
    BIND_ENUM_CONSTANT(ACTION_BLUR);
    BIND_ENUM_CONSTANT(ACTION_COLLAPSE);
    BIND_ENUM_CONSTANT(ACTION_EXPAND);
    BIND_ENUM_CONSTANT(ACTION_DECREMENT);
    BIND_ENUM_CONSTANT(ACTION_INCREMENT);
    BIND_ENUM_CONSTANT(ACTION_HIDE_TOOLTIP);
    BIND_ENUM_CONSTANT(ACTION_SHOW_TOOLTIP);
    BIND_ENUM_CONSTANT(ACTION_SET_TEXT_SELECTION);
    BIND_ENUM_CONSTANT(ACTION_REPLACE_SELECTED_TEXT);
    BIND_ENUM_CONSTANT(ACTION_SCROLL_BACKWARD);
    BIND_ENUM_CONSTANT(ACTION_SCROLL_DOWN);
    BIND_ENUM_CONSTANT(ACTION_SCROLL_FORWARD);
    BIND_ENUM_CONSTANT(ACTION_SCROLL_LEFT);
    BIND_ENUM_CONSTANT(ACTION_SCROLL_RIGHT);
    BIND_ENUM_CONSTANT(ACTION_SCROLL_UP);
    BIND_ENUM_CONSTANT(ACTION_SCROLL_INTO_VIEW);
    BIND_ENUM_CONSTANT(ACTION_SCROLL_TO_POINT);
    BIND_ENUM_CONSTANT(ACTION_SET_SCROLL_OFFSET);
    BIND_ENUM_CONSTANT(ACTION_SET_VALUE);
    BIND_ENUM_CONSTANT(ACTION_SHOW_CONTEXT_MENU);
    BIND_ENUM_CONSTANT(ACTION_CUSTOM);

    BIND_ENUM_CONSTANT(LIVE_OFF);
    BIND_ENUM_CONSTANT(LIVE_POLITE);
    BIND_ENUM_CONSTANT(LIVE_ASSERTIVE);

    BIND_ENUM_CONSTANT(SCROLL_UNIT_ITEM);
    BIND_ENUM_CONSTANT(SCROLL_UNIT_PAGE);

    BIND_ENUM_CONSTANT(SCROLL_HINT_TOP_LEFT);
    BIND_ENUM_CONSTANT(SCROLL_HINT_BOTTOM_RIGHT);
    BIND_ENUM_CONSTANT(SCROLL_HINT_TOP_EDGE);
    BIND_ENUM_CONSTANT(SCROLL_HINT_BOTTOM_EDGE);
    BIND_ENUM_CONSTANT(SCROLL_HINT_LEFT_EDGE);
    BIND_ENUM_CONSTANT(SCROLL_HINT_RIGHT_EDGE);

    BIND_ENUM_CONSTANT(MOUSE_MODE_VISIBLE);
    BIND_ENUM_CONSTANT(MOUSE_MODE_HIDDEN);
    BIND_ENUM_CONSTANT(MOUSE_MODE_CAPTURED);
    BIND_ENUM_CONSTANT(MOUSE_MODE_CONFINED);
    BIND_ENUM_CONSTANT(MOUSE_MODE_CONFINED_HIDDEN);
    // The MAX members are bound too, so scripts see them next to the other members. The same is
    // true of CURSOR_MAX, WINDOW_FLAG_MAX and WINDOW_EDGE_MAX.
    BIND_ENUM_CONSTANT(MOUSE_MODE_MAX);

    // These use BIND_CONSTANT rather than BIND_ENUM_CONSTANT, so scripts see them as plain class
    // constants with no enum. SCREEN_OF_MAIN_WINDOW and MAIN_WINDOW_ID are the same C++ values the
    // method table registers as defaults.
    BIND_CONSTANT(INVALID_SCREEN);
    BIND_CONSTANT(SCREEN_WITH_MOUSE_FOCUS);
    BIND_CONSTANT(SCREEN_WITH_KEYBOARD_FOCUS);
    BIND_CONSTANT(SCREEN_PRIMARY);
    BIND_CONSTANT(SCREEN_OF_MAIN_WINDOW);
    BIND_CONSTANT(MAIN_WINDOW_ID);
    BIND_CONSTANT(INVALID_WINDOW_ID);
    BIND_CONSTANT(INVALID_INDICATOR_ID);

    BIND_ENUM_CONSTANT(SCREEN_LANDSCAPE);
    BIND_ENUM_CONSTANT(SCREEN_PORTRAIT);
    BIND_ENUM_CONSTANT(SCREEN_REVERSE_LANDSCAPE);
    BIND_ENUM_CONSTANT(SCREEN_REVERSE_PORTRAIT);
    BIND_ENUM_CONSTANT(SCREEN_SENSOR_LANDSCAPE);
    BIND_ENUM_CONSTANT(SCREEN_SENSOR_PORTRAIT);
    BIND_ENUM_CONSTANT(SCREEN_SENSOR);

    BIND_ENUM_CONSTANT(KEYBOARD_TYPE_DEFAULT);
    BIND_ENUM_CONSTANT(KEYBOARD_TYPE_MULTILINE);
    BIND_ENUM_CONSTANT(KEYBOARD_TYPE_NUMBER);
    BIND_ENUM_CONSTANT(KEYBOARD_TYPE_NUMBER_DECIMAL);
    BIND_ENUM_CONSTANT(KEYBOARD_TYPE_PHONE);
    BIND_ENUM_CONSTANT(KEYBOARD_TYPE_EMAIL_ADDRESS);
    BIND_ENUM_CONSTANT(KEYBOARD_TYPE_PASSWORD);
    BIND_ENUM_CONSTANT(KEYBOARD_TYPE_URL);

    // CURSOR_ARROW is also the default shape registered for cursor_set_custom_image in the method
    // table.
    BIND_ENUM_CONSTANT(CURSOR_ARROW);
    BIND_ENUM_CONSTANT(CURSOR_IBEAM);
    BIND_ENUM_CONSTANT(CURSOR_POINTING_HAND);
    BIND_ENUM_CONSTANT(CURSOR_CROSS);
    BIND_ENUM_CONSTANT(CURSOR_WAIT);
    BIND_ENUM_CONSTANT(CURSOR_BUSY);
    BIND_ENUM_CONSTANT(CURSOR_DRAG);
    BIND_ENUM_CONSTANT(CURSOR_CAN_DROP);
    BIND_ENUM_CONSTANT(CURSOR_FORBIDDEN);
    BIND_ENUM_CONSTANT(CURSOR_VSIZE);
    BIND_ENUM_CONSTANT(CURSOR_HSIZE);
    BIND_ENUM_CONSTANT(CURSOR_BDIAGSIZE);
    BIND_ENUM_CONSTANT(CURSOR_FDIAGSIZE);
    BIND_ENUM_CONSTANT(CURSOR_MOVE);
    BIND_ENUM_CONSTANT(CURSOR_VSPLIT);
    BIND_ENUM_CONSTANT(CURSOR_HSPLIT);
    BIND_ENUM_CONSTANT(CURSOR_HELP);
    BIND_ENUM_CONSTANT(CURSOR_MAX);

    BIND_ENUM_CONSTANT(FILE_DIALOG_MODE_OPEN_FILE);
    BIND_ENUM_CONSTANT(FILE_DIALOG_MODE_OPEN_FILES);
    BIND_ENUM_CONSTANT(FILE_DIALOG_MODE_OPEN_DIR);
    BIND_ENUM_CONSTANT(FILE_DIALOG_MODE_OPEN_ANY);
    BIND_ENUM_CONSTANT(FILE_DIALOG_MODE_SAVE_FILE);

    BIND_ENUM_CONSTANT(WINDOW_MODE_WINDOWED);
    BIND_ENUM_CONSTANT(WINDOW_MODE_MINIMIZED);
    BIND_ENUM_CONSTANT(WINDOW_MODE_MAXIMIZED);
    BIND_ENUM_CONSTANT(WINDOW_MODE_FULLSCREEN);
    BIND_ENUM_CONSTANT(WINDOW_MODE_EXCLUSIVE_FULLSCREEN);

    BIND_ENUM_CONSTANT(WINDOW_FLAG_RESIZE_DISABLED);
    BIND_ENUM_CONSTANT(WINDOW_FLAG_BORDERLESS);
    BIND_ENUM_CONSTANT(WINDOW_FLAG_ALWAYS_ON_TOP);
    BIND_ENUM_CONSTANT(WINDOW_FLAG_TRANSPARENT);
    BIND_ENUM_CONSTANT(WINDOW_FLAG_NO_FOCUS);
    BIND_ENUM_CONSTANT(WINDOW_FLAG_POPUP);
    BIND_ENUM_CONSTANT(WINDOW_FLAG_EXTEND_TO_TITLE);
    BIND_ENUM_CONSTANT(WINDOW_FLAG_MOUSE_PASSTHROUGH);
    BIND_ENUM_CONSTANT(WINDOW_FLAG_SHARP_CORNERS);
    BIND_ENUM_CONSTANT(WINDOW_FLAG_EXCLUDE_FROM_CAPTURE);
    BIND_ENUM_CONSTANT(WINDOW_FLAG_POPUP_WM_HINT);
    BIND_ENUM_CONSTANT(WINDOW_FLAG_MINIMIZE_DISABLED);
    BIND_ENUM_CONSTANT(WINDOW_FLAG_MAXIMIZE_DISABLED);
    BIND_ENUM_CONSTANT(WINDOW_FLAG_MAX);

    BIND_ENUM_CONSTANT(WINDOW_EVENT_MOUSE_ENTER);
    BIND_ENUM_CONSTANT(WINDOW_EVENT_MOUSE_EXIT);
    BIND_ENUM_CONSTANT(WINDOW_EVENT_FOCUS_IN);
    BIND_ENUM_CONSTANT(WINDOW_EVENT_FOCUS_OUT);
    BIND_ENUM_CONSTANT(WINDOW_EVENT_CLOSE_REQUEST);
    BIND_ENUM_CONSTANT(WINDOW_EVENT_GO_BACK_REQUEST);
    BIND_ENUM_CONSTANT(WINDOW_EVENT_DPI_CHANGE);
    BIND_ENUM_CONSTANT(WINDOW_EVENT_TITLEBAR_CHANGE);
    BIND_ENUM_CONSTANT(WINDOW_EVENT_FORCE_CLOSE);

    BIND_ENUM_CONSTANT(WINDOW_EDGE_TOP_LEFT);
    BIND_ENUM_CONSTANT(WINDOW_EDGE_TOP);
    BIND_ENUM_CONSTANT(WINDOW_EDGE_TOP_RIGHT);
    BIND_ENUM_CONSTANT(WINDOW_EDGE_LEFT);
    BIND_ENUM_CONSTANT(WINDOW_EDGE_RIGHT);
    BIND_ENUM_CONSTANT(WINDOW_EDGE_BOTTOM_LEFT);
    BIND_ENUM_CONSTANT(WINDOW_EDGE_BOTTOM);
    BIND_ENUM_CONSTANT(WINDOW_EDGE_BOTTOM_RIGHT);
    BIND_ENUM_CONSTANT(WINDOW_EDGE_MAX);

    BIND_ENUM_CONSTANT(VSYNC_DISABLED);
    BIND_ENUM_CONSTANT(VSYNC_ENABLED);
    BIND_ENUM_CONSTANT(VSYNC_ADAPTIVE);
    BIND_ENUM_CONSTANT(VSYNC_MAILBOX);

    BIND_ENUM_CONSTANT(DISPLAY_HANDLE);
    BIND_ENUM_CONSTANT(WINDOW_HANDLE);
    BIND_ENUM_CONSTANT(WINDOW_VIEW);
    BIND_ENUM_CONSTANT(OPENGL_CONTEXT);
    BIND_ENUM_CONSTANT(EGL_DISPLAY);
    BIND_ENUM_CONSTANT(EGL_CONFIG);

    BIND_ENUM_CONSTANT(TTS_UTTERANCE_STARTED);
    BIND_ENUM_CONSTANT(TTS_UTTERANCE_ENDED);
    BIND_ENUM_CONSTANT(TTS_UTTERANCE_CANCELED);
    BIND_ENUM_CONSTANT(TTS_UTTERANCE_BOUNDARY);
}

// Runs the three helpers in a fixed order: the menu-to-window methods, then the
// accessibility-to-output methods, then the constants. Defaults in the first two helpers are C++
// values, so they do not need the constants bound first. Reordering these calls only changes
// registration order.
void DisplayServer::_bind_methods() {
    _bind_menu_to_window_methods();
    _bind_accessibility_to_output_methods();
    _bind_enum_constants();
}

// Binds older method signatures under the same script names already used in _bind_methods. Each
// points at a separate C++ member whose name ends in a numeric suffix. _bind_methods does not call
// this function, so these registrations are separate from the three helpers.
void DisplayServer::_bind_compatibility_methods() {
    // No default is registered here, whereas the current file_dialog_show binding defaults its
    // last parameter to MAIN_WINDOW_ID.
    ClassDB::bind_compatibility_method("file_dialog_show", &DisplayServer::_file_dialog_show_bind_compat_98194);
    // As with the previous line, this older form has no default, while the current binding of the
    // same name defaults to MAIN_WINDOW_ID.
    ClassDB::bind_compatibility_method("file_dialog_with_options_show",
                                       &DisplayServer::_file_dialog_with_options_show_bind_compat_98194);
    // A single -1 default is registered here. The current binding of this name has two defaults,
    // -1 then false.
    ClassDB::bind_compatibility_method("accessibility_create_sub_text_edit_elements",
                                       &DisplayServer::_accessibility_create_sub_text_edit_elements_bind_compat_113459,
                                       -1);
}
