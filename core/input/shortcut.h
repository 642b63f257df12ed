#pragma once

#include "core/input/input_event.h"
#include "core/io/resource.h"
#include "core/variant/array.h"

// A list of input events, any of which triggers the shortcut; controls ask it
// whether an incoming event matches and what text to show for it.
class Shortcut : public Resource {
    ZYCLASS(Shortcut, Resource);

    // Shared with the caller: later changes through either handle are seen here.
    Array events;

protected:
    static void _bind_methods();

public:
    void set_events(const Array &p_events);
    Array get_events() const;

    bool has_valid_event() const;
    bool matches_event(const Ref<InputEvent> &p_event) const;
    String get_as_text() const;

    static Ref<Shortcut> make_from_action(const StringName &p_action);
};
