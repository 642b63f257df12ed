/*
 * Declares the abstract back end for screen-reader support: registering windows, creating and
 * freeing accessibility elements, and pushing per-element updates. DisplayServer keeps an optional
 * pointer to one and forwards each matching call to it, returning an empty RID, false or an empty
 * Variant when none is installed. Every method is pure virtual, so an implementation must provide
 * all of them, including the update operations generated from ZYREL_ACCESSIBILITY_UPDATE_OPS.
 */
#pragma once

#include "core/error/error_list.h"
#include "core/math/color.h"
#include "core/math/layout_enums.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/string/ustring.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "servers/display/display_server.h"

// The platform's accessibility back end. A display driver that supports screen readers creates one
// and the display server forwards every element operation to it.
class AccessibilityDriver {
public:
    // Reports through its Error result whether the back end could start.
    virtual Error init() = 0;
    // Window ids arrive as plain ints; p_handle is an untyped platform pointer, and the bool
    // result tells whether the window was registered.
    virtual bool window_create(int p_window_id, void *p_handle) = 0;
    virtual void window_destroy(int p_window_id) = 0;

    // Elements are identified by RIDs; DisplayServer returns them to its callers unchanged and
    // passes them back into the other methods here.
    virtual RID accessibility_create_element(int p_window_id, DisplayServer::AccessibilityRole p_role) = 0;
    virtual RID accessibility_create_sub_element(const RID &p_parent_rid, DisplayServer::AccessibilityRole p_role,
                                                 int p_insert_pos) = 0;
    // Takes a shaped-text RID alongside the parent; DisplayServer's older binding calls this with
    // p_is_last_line set to false.
    virtual RID accessibility_create_sub_text_edit_elements(const RID &p_parent_rid, const RID &p_shaped_text,
                                                            float p_min_height, int p_insert_pos,
                                                            bool p_is_last_line) = 0;
    virtual bool accessibility_has_element(const RID &p_id) const = 0;
    virtual void accessibility_free_element(const RID &p_id) = 0;
    virtual void accessibility_element_set_meta(const RID &p_id, const Variant &p_meta) = 0;
    virtual Variant accessibility_element_get_meta(const RID &p_id) const = 0;
    // Receives a Callable rather than element data, so the back end decides whether to run it.
    virtual void accessibility_update_if_active(const Callable &p_callable) = 0;
    virtual RID accessibility_get_window_root(int p_window_id) const = 0;
    virtual void accessibility_update_set_focus(const RID &p_id) = 0;
    // Receives two rectangles per window, p_rect_out and p_rect_in, passed through unchanged by
    // DisplayServer.
    virtual void accessibility_set_window_rect(int p_window_id, const Rect2 &p_rect_out, const Rect2 &p_rect_in) = 0;
    virtual void accessibility_set_window_focused(int p_window_id, bool p_focused) = 0;
    // Stores a pair of callables per window; the activation_completed and deactivation_completed
    // calls that follow take only the window id.
    virtual void accessibility_set_window_callbacks(int p_window_id, const Callable &p_activated,
                                                    const Callable &p_deactivated) = 0;
    virtual void accessibility_window_activation_completed(int p_window_id) = 0;
    virtual void accessibility_window_deactivation_completed(int p_window_id) = 0;
    virtual void accessibility_update_set_role(const RID &p_id, DisplayServer::AccessibilityRole p_role) = 0;
    virtual void accessibility_update_set_name(const RID &p_id, const String &p_name) = 0;
    virtual void accessibility_update_set_extra_info(const RID &p_id, const String &p_name_extra_info) = 0;
    virtual void accessibility_update_set_description(const RID &p_id, const String &p_description) = 0;
    virtual void accessibility_update_set_value(const RID &p_id, const String &p_value) = 0;
    virtual void accessibility_update_set_tooltip(const RID &p_id, const String &p_tooltip) = 0;
    virtual void accessibility_update_set_bounds(const RID &p_id, const Rect2 &p_rect) = 0;
    virtual void accessibility_update_set_transform(const RID &p_id, const Transform2D &p_transform) = 0;
// Expands each entry of ZYREL_ACCESSIBILITY_UPDATE_OPS, a list of name, parameter list and
// argument list, into a pure virtual method; display_server.cpp expands the same list into
// DisplayServer forwarders, so adding one entry there adds both the declaration and its forwarder.
#define ZYREL_ACCESSIBILITY_DRIVER_DECLARE(m_name, m_params, m_args) virtual void m_name m_params = 0;
    ZYREL_ACCESSIBILITY_UPDATE_OPS(ZYREL_ACCESSIBILITY_DRIVER_DECLARE)
#undef ZYREL_ACCESSIBILITY_DRIVER_DECLARE

    virtual ~AccessibilityDriver() = default;
};
