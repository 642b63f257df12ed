#include "core/object/script_language.h"

Script::Script() {
    _set_is_script(true);
}

int Script::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
    const MethodInfo info = get_method_info(p_method);
    const bool found = !(info.id == 0 && info.name.is_empty());
    if (r_is_valid) {
        *r_is_valid = found;
    }
    return found ? info.arguments.size() : 0;
}

Vector<Ref<ScriptBacktrace>> ScriptServer::capture_script_backtraces(bool p_include_variables) {
    // No script language is registered, so there is nothing to capture.
    return Vector<Ref<ScriptBacktrace>>();
}

void ScriptServer::provide_error_backtraces(ScriptBacktraceConsumer p_consumer, void *p_userdata) {
    p_consumer(capture_script_backtraces(false), p_userdata);
}
