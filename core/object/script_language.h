#pragma once

#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/templates/vector.h"

// Registry of script languages.
class ScriptServer {
public:
    // One snapshot per ready language.
    static Vector<Ref<ScriptBacktrace>> capture_script_backtraces(bool p_include_variables = false);

    // Gives error reports their backtraces (installed as the error reporter's
    // provider at start-up, removed at shutdown).
    static void provide_error_backtraces(ScriptBacktraceConsumer p_consumer, void *p_userdata);
};
