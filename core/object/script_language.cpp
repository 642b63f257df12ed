#include "core/object/script_language.h"

Vector<Ref<ScriptBacktrace>> ScriptServer::capture_script_backtraces(bool p_include_variables) {
    // No script language is registered, so there is nothing to capture.
    return Vector<Ref<ScriptBacktrace>>();
}

void ScriptServer::provide_error_backtraces(ScriptBacktraceConsumer p_consumer, void *p_userdata) {
    p_consumer(capture_script_backtraces(false), p_userdata);
}
