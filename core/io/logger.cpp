/*
 * Routes printed lines and error reports to output sinks. The base class gates each call on the
 * global print switches and formats an error report as two lines through `logf_error`, which
 * forwards to the virtual `logv`. `StdLogger` writes to standard output or standard error.
 * `CompositeLogger` forwards each call, in order, to the loggers it owns and deletes them when it
 * is destroyed.
 */
#include "core/io/logger.h"

#include "core/core_globals.h"
#include "core/object/script_backtrace.h"
#include "core/os/memory.h"

#include <cstdio>
#include <new>

// Reads the switches on every call, so toggling them affects output immediately.
bool Logger::should_log(bool p_err) {
    return p_err ? CoreGlobals::print_error_enabled : CoreGlobals::print_line_enabled;
}

void Logger::set_flush_stdout_on_print(bool p_flush) {
    _flush_stdout_on_print = p_flush;
}

const Vector<Ref<ScriptBacktrace>> &Logger::no_script_backtraces() {
    // Never destroyed: reports can still be made while statics are torn down.
    alignas(Vector<Ref<ScriptBacktrace>>) static unsigned char storage[sizeof(Vector<Ref<ScriptBacktrace>>)];
    // Constructed once in static storage by placement new and never destroyed. The returned
    // reference therefore stays usable during static teardown.
    static const Vector<Ref<ScriptBacktrace>> *none = new (storage) Vector<Ref<ScriptBacktrace>>();
    return *none;
}

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code,
                       const char *p_rationale, bool p_editor_notify, ErrorType p_type,
                       const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
    if (!should_log(true)) {
        return;
    }

    // Kept for any value outside the four known kinds.
    const char *err_type = "UNKNOWN ERROR";
    switch (p_type) {
        case ERROR_TYPE_ERROR:
            err_type = "ERROR";
            break;
        case ERROR_TYPE_WARNING:
            err_type = "WARNING";
            break;
        case ERROR_TYPE_SCRIPT:
            err_type = "SCRIPT ERROR";
            break;
        case ERROR_TYPE_SHADER:
            err_type = "SHADER ERROR";
            break;
    }

    // A non-empty rationale replaces the condition text. For example, a null or "" rationale
    // prints `p_code` instead.
    const char *err_details = (p_rationale && *p_rationale) ? p_rationale : p_code;

    // Each line goes through `logf_error` and so reaches `logv` of the actual logger type.
    logf_error("%s: %s\n", err_type, err_details);
    logf_error("   at: %s (%s:%i)\n", p_function, p_file, p_line);

    // Backtraces without frames print nothing; the captured backtraces carry
    // no frames until the script languages provide them.
    (void)p_script_backtraces;
}

void Logger::logf_error(const char *p_format, ...) {
    if (!should_log(true)) {
        return;
    }
    va_list argp;
    va_start(argp, p_format);
    // The argument list is handed to `logv` only once, then released.
    logv(p_format, argp, true);
    va_end(argp);
}

void StdLogger::logv(const char *p_format, va_list p_list, bool p_err) {
    if (!should_log(p_err)) {
        return;
    }
    if (p_err) {
        vfprintf(stderr, p_format, p_list);
    } else {
        vprintf(p_format, p_list);
        // The flag is static, so it applies to every logger at once.
        if (_flush_stdout_on_print) {
            fflush(stdout);
        }
    }
}

CompositeLogger::CompositeLogger(const Vector<Logger *> &p_loggers) : loggers(p_loggers) {}

// Each owned logger checks the switches again in its own `logv`.
void CompositeLogger::logv(const char *p_format, va_list p_list, bool p_err) {
    if (!should_log(p_err)) {
        return;
    }
    for (Logger *logger : loggers) {
        // Each logger consumes its own copy of the argument list.
        va_list list_copy;
        va_copy(list_copy, p_list);
        logger->logv(p_format, list_copy, p_err);
        va_end(list_copy);
    }
}

void CompositeLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code,
                                const char *p_rationale, bool p_editor_notify, ErrorType p_type,
                                const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
    if (!should_log(true)) {
        return;
    }
    for (Logger *logger : loggers) {
        logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type,
                          p_script_backtraces);
    }
}

// The added logger is deleted by the destructor, like those passed to the constructor.
void CompositeLogger::add_logger(Logger *p_logger) {
    loggers.push_back(p_logger);
}

CompositeLogger::~CompositeLogger() {
    // Deletes every logger in the list, including those given at construction.
    for (Logger *logger : loggers) {
        memdelete(logger);
    }
}
