/*
 * Implements the few parts of the headless display server that do more than return a constant.
 * create_func installs a compositor factory that yields none, then builds the server. The
 * constructor creates the NativeMenu that the server owns and hands _dispatch_input_events to
 * Input. After that, events flushed in process_events go on to whatever callback
 * window_set_input_event_callback stored. The destructor frees the menu.
 */
#include "servers/display/display_server_headless.h"

#include "servers/display/native_menu.h"
#include "servers/rendering/renderer_compositor.h"

namespace {

// Stands in for the dummy renderer until it exists: the rendering server gets no compositor and
// draws nothing.
RendererCompositor *headless_create_no_compositor() {
    return nullptr;
}

} // namespace

Vector<String> DisplayServerHeadless::get_rendering_drivers_func() {
    Vector<String> drivers;
    drivers.push_back("dummy");
    return drivers;
}

DisplayServer *DisplayServerHeadless::create_func(const String &p_rendering_driver, WindowMode p_mode,
                                                  VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position,
                                                  const Vector2i &p_resolution, int p_screen, Context p_context,
                                                  int64_t p_parent_window, Error &r_error) {
    r_error = OK;
    // This is set before the server is returned, so compositor creation through _create_func
    // yields nullptr.
    RendererCompositor::_create_func = headless_create_no_compositor;
    RendererCompositor::low_end = false;
    return memnew(DisplayServerHeadless);
}

void DisplayServerHeadless::_dispatch_input_events(const Ref<InputEvent> &p_event) {
    // A static function has no this, so it reaches the instance through the DisplayServer
    // singleton. It returns quietly if there is no instance or no callback has been set yet.
    DisplayServerHeadless *server = static_cast<DisplayServerHeadless *>(get_singleton());
    if (server == nullptr || !server->input_event_callback.is_valid()) {
        return;
    }
    const Variant event = p_event;
    const Variant *args[1] = {&event};
    Variant result;
    Callable::CallError error;
    // The result and the call error are both discarded, so a failing callback goes unreported
    // here.
    server->input_event_callback.callp(args, 1, result, error);
}

void DisplayServerHeadless::process_events() {
    if (Input *input = Input::get_singleton()) {
        input->flush_buffered_events();
    }
}

DisplayServerHeadless::DisplayServerHeadless() {
    native_menu = memnew(NativeMenu);
    // Without an Input singleton at construction time, no dispatch function is registered and
    // input never reaches the callback.
    if (Input *input = Input::get_singleton()) {
        input->set_event_dispatch_function(_dispatch_input_events);
    }
}

DisplayServerHeadless::~DisplayServerHeadless() {
    if (native_menu) {
        memdelete(native_menu);
        native_menu = nullptr;
    }
}
