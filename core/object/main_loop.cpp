/*
 * Lets script methods override a main loop's lifecycle. Each of initialize, process,
 * physics_process and finalize calls a fixed underscore-prefixed method by name through
 * call_script_override. The two process steps pass the frame time as the only argument and turn
 * the result into a bool. _bind_methods registers the notification constants and a
 * permissions-result signal with the class records, and finalize also detaches the script once its
 * override has run.
 */
#include "core/object/main_loop.h"

#include "core/object/class_db.h"
#include "core/object/script_override.h"

namespace main_loop_impl {

bool call_process_override(Object *p_self, const StringName &p_method, double p_time) {
    const Variant delta = p_time;
    const Variant *args[1] = {&delta};
    Variant ret;
    // The result is false whenever call_script_override reports false, without reading ret.
    // Otherwise ret is converted to bool.
    return call_script_override(p_self, p_method, args, 1, &ret) && bool(ret);
}

} // namespace main_loop_impl

void MainLoop::_bind_methods() {
    BIND_CONSTANT(NOTIFICATION_OS_MEMORY_WARNING);
    BIND_CONSTANT(NOTIFICATION_TRANSLATION_CHANGED);
    BIND_CONSTANT(NOTIFICATION_WM_ABOUT);
    BIND_CONSTANT(NOTIFICATION_CRASH);
    BIND_CONSTANT(NOTIFICATION_OS_IME_UPDATE);
    BIND_CONSTANT(NOTIFICATION_APPLICATION_RESUMED);
    BIND_CONSTANT(NOTIFICATION_APPLICATION_PAUSED);
    BIND_CONSTANT(NOTIFICATION_APPLICATION_FOCUS_IN);
    BIND_CONSTANT(NOTIFICATION_APPLICATION_FOCUS_OUT);
    BIND_CONSTANT(NOTIFICATION_TEXT_SERVER_CHANGED);

    ADD_SIGNAL(MethodInfo("on_request_permissions_result", PropertyInfo(Variant::STRING, "permission"),
                          PropertyInfo(Variant::BOOL, "granted")));
}

// Native extensions override these through the extension interface once it exists;
// scripts override them by name.
void MainLoop::initialize() {
    static const StringName method("_initialize", true);
    call_script_override(this, method, nullptr, 0, nullptr);
}

bool MainLoop::physics_process(double p_time) {
    static const StringName method("_physics_process", true);
    return main_loop_impl::call_process_override(this, method, p_time);
}

bool MainLoop::process(double p_time) {
    static const StringName method("_process", true);
    return main_loop_impl::call_process_override(this, method, p_time);
}

void MainLoop::finalize() {
    static const StringName method("_finalize", true);
    call_script_override(this, method, nullptr, 0, nullptr);
    // The script is cleared only after _finalize, so the override still runs with its script
    // attached.
    if (get_script_instance()) {
        set_script(Variant());
    }
}
