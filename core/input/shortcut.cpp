/*
 * Keeps a shortcut as an array of input events and answers questions against it. set_events stores
 * the array after checking every entry and then emits changed. matches_event first checks whether
 * the incoming event is a shortcut event that wraps this very resource, then compares it with each
 * stored event in order. get_as_text reports the first valid event. make_from_action builds a
 * one-event shortcut for an action name. _bind_methods exposes the methods and a typed events
 * property.
 */
#include "core/input/shortcut.h"

#include "core/object/class_db.h"
#include "core/variant/vformat.h"

void Shortcut::set_events(const Array &p_events) {
    for (int i = 0; i < p_events.size(); i++) {
        const Ref<InputEventShortcut> ies = p_events[i];
        // The whole array is checked before anything is assigned, so a single InputEventShortcut
        // entry leaves the previous events in place and emits no changed signal.
        ERR_FAIL_COND_MSG(ies.is_valid(), "Cannot set a shortcut event to an instance of InputEventShortcut.");
    }
    events = p_events;
    emit_changed();
}

Array Shortcut::get_events() const {
    return events;
}

bool Shortcut::has_valid_event() const {
    for (int i = 0; i < events.size(); i++) {
        const Ref<InputEvent> event = events[i];
        // Entries that are null, or are not InputEvent references, convert to invalid refs and are
        // skipped, so an array holding only such entries counts as having no event.
        if (event.is_valid()) {
            return true;
        }
    }
    return false;
}

bool Shortcut::matches_event(const Ref<InputEvent> &p_event) const {
    const InputEventShortcut *ies = Object::cast_to<InputEventShortcut>(p_event.ptr());
    // Identity is enough here: a shortcut event that carries this resource matches without being
    // compared to any stored event.
    if (ies && ies->get_shortcut().ptr() == this) {
        return true;
    }
    for (int i = 0; i < events.size(); i++) {
        const Ref<InputEvent> event = events[i];
        // The first stored event that matches ends the search; invalid entries are skipped, as in
        // has_valid_event.
        if (event.is_valid() && event->is_match(p_event, true)) {
            return true;
        }
    }
    return false;
}

String Shortcut::get_as_text() const {
    for (int i = 0; i < events.size(); i++) {
        const Ref<InputEvent> event = events[i];
        if (event.is_valid()) {
            return event->as_text();
        }
    }
    // Returned for an empty array and for an array with no valid event alike.
    return "None";
}

Ref<Shortcut> Shortcut::make_from_action(const StringName &p_action) {
    Ref<InputEventAction> event;
    event.instantiate();
    event->set_action(p_action);
    Array events;
    events.push_back(event);
    Ref<Shortcut> shortcut;
    shortcut.instantiate();
    // Going through set_events applies the same entry check and emits changed once before the
    // resource is returned.
    shortcut->set_events(events);
    return shortcut;
}

void Shortcut::_bind_methods() {
    ClassDB::bind_method("set_events", &Shortcut::set_events);
    ClassDB::bind_method("get_events", &Shortcut::get_events);
    ClassDB::bind_method("has_valid_event", &Shortcut::has_valid_event);
    ClassDB::bind_method("matches_event", &Shortcut::matches_event);
    ClassDB::bind_method("get_as_text", &Shortcut::get_as_text);

    // The hint string is built from the integer values of Variant::OBJECT and
    // PROPERTY_HINT_RESOURCE_TYPE followed by the class name, which limits the array's items to
    // InputEvent resources.
    ADD_PROPERTY(
        PropertyInfo(Variant::ARRAY, "events", PROPERTY_HINT_ARRAY_TYPE,
                     vformat("%s/%s:%s", int(Variant::OBJECT), int(PROPERTY_HINT_RESOURCE_TYPE), "InputEvent")),
        "set_events", "get_events");
}
