#pragma once

#include "core/templates/vector.h"

#include <cstdarg>

class ScriptBacktrace;
template <typename T>
class Ref;

// Sink of every printed line and error report. The OS owns one
// CompositeLogger and sends all its output there. Loggers take no lock: the
// same logger may be called from several threads at once.
class Logger {
protected:
    // Whether output of that kind is enabled (the process-wide print switches).
    bool should_log(bool p_err);

    static inline bool _flush_stdout_on_print = true;

public:
    enum ErrorType : int {
        ERROR_TYPE_ERROR,
        ERROR_TYPE_WARNING,
        ERROR_TYPE_SCRIPT,
        ERROR_TYPE_SHADER,
    };

    static void set_flush_stdout_on_print(bool p_flush);

    // The list of a report made while no script backtrace provider is installed.
    static const Vector<Ref<ScriptBacktrace>> &no_script_backtraces();

    // Writes one formatted message; p_err selects the error output.
    virtual void logv(const char *p_format, va_list p_list, bool p_err) __attribute__((format(printf, 2, 0))) = 0;
    // Reports one error: the kind and details line, then the "   at: " line.
    virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code,
                           const char *p_rationale, bool p_editor_notify, ErrorType p_type,
                           const Vector<Ref<ScriptBacktrace>> &p_script_backtraces);

    void logf_error(const char *p_format, ...) __attribute__((format(printf, 2, 3)));

    virtual ~Logger() {}
};

// Standard output and standard error.
class StdLogger : public Logger {
public:
    void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
};

// Fans every call out to the loggers it owns, in order.
class CompositeLogger : public Logger {
    Vector<Logger *> loggers;

public:
    explicit CompositeLogger(const Vector<Logger *> &p_loggers);

    void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
    void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale,
                   bool p_editor_notify, ErrorType p_type,
                   const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) override;

    // Takes ownership of the logger.
    void add_logger(Logger *p_logger);

    ~CompositeLogger() override;
};
