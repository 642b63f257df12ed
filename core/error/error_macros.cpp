#include "core/error/error_macros.h"

#include "core/core_globals.h"
#include "core/io/logger.h"
// In a unity batch Ref's definition may already be visible; the element type of the
// backtrace list must then be complete.
#include "core/object/script_backtrace.h"
#include "core/os/os.h"
#include "core/os/thread_safe.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace error_macros_impl {

ErrorHandlerList *error_handler_list = nullptr;

std::atomic<ScriptBacktraceProvider> script_backtrace_provider{nullptr};

// One report on its way to the OS's error printer, waiting for backtraces.
struct PendingReport {
    OS *os;
    const char *function;
    const char *file;
    int line;
    const char *error;
    const char *message;
    bool editor_notify;
    ErrorHandlerType type;
};

void send_to_os(const Vector<Ref<ScriptBacktrace>> &p_backtraces, void *p_report) {
    const PendingReport &r = *static_cast<const PendingReport *>(p_report);
    r.os->print_error(r.function, r.file, r.line, r.error, r.message, r.editor_notify, Logger::ErrorType(r.type),
                      p_backtraces);
}

// Set while this thread is inside a report; a nested report bypasses the
// logger and the handlers so that a failing one cannot recurse.
thread_local bool reporting_error = false;

const char *kind_label(ErrorHandlerType p_type) {
    switch (p_type) {
        case ERR_HANDLER_ERROR:
            return "ERROR";
        case ERR_HANDLER_WARNING:
            return "WARNING";
        case ERR_HANDLER_SCRIPT:
            return "SCRIPT ERROR";
        case ERR_HANDLER_SHADER:
            return "SHADER ERROR";
    }
    return "UNKNOWN ERROR";
}

// The standard error form used when the logger cannot be.
void print_fallback(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message,
                    ErrorHandlerType p_type) {
    // The caller's message says more than the condition text, when there is one.
    const bool has_message = p_message != nullptr && *p_message != '\0';
    const char *text = has_message ? p_message : (p_error ? p_error : "");
    fprintf(stderr, "%s: %s\n", kind_label(p_type), text);
    if (p_function && p_file) {
        fprintf(stderr, "   at: %s (%s:%i)\n", p_function, p_file, p_line);
    }
}

void unlink_handler(const ErrorHandlerList *p_handler) {
    // Walk the links themselves, so the head needs no case of its own.
    for (ErrorHandlerList **link = &error_handler_list; *link; link = &(*link)->next) {
        if (*link == p_handler) {
            *link = p_handler->next;
            return;
        }
    }
}

} // namespace error_macros_impl

void add_error_handler(ErrorHandlerList *p_handler) {
    // A record added twice is called once and moves to the front.
    _global_lock();
    error_macros_impl::unlink_handler(p_handler);
    p_handler->next = error_macros_impl::error_handler_list;
    error_macros_impl::error_handler_list = p_handler;
    _global_unlock();
}

void remove_error_handler(const ErrorHandlerList *p_handler) {
    _global_lock();
    error_macros_impl::unlink_handler(p_handler);
    _global_unlock();
}

void set_script_backtrace_provider(ScriptBacktraceProvider p_provider) {
    error_macros_impl::script_backtrace_provider.store(p_provider, std::memory_order_release);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify,
                      ErrorHandlerType p_type) {
    _err_print_error(p_function, p_file, p_line, p_error, "", p_editor_notify, p_type);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error,
                      const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
    using namespace error_macros_impl;

    if (!CoreGlobals::print_ready) {
        print_fallback(p_function, p_file, p_line, p_error, p_message, p_type);
        return;
    }

    if (reporting_error) {
        fprintf(stderr, "While attempting to print an error, another error was printed:\n");
        print_fallback(p_function, p_file, p_line, p_error, p_message, p_type);
        return;
    }

    reporting_error = true;

    if (OS *os = OS::get_singleton()) {
        PendingReport report{os, p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type};
        if (const ScriptBacktraceProvider provider = script_backtrace_provider.load(std::memory_order_acquire)) {
            provider(&send_to_os, &report);
        } else {
            send_to_os(Logger::no_script_backtraces(), &report);
        }
    } else {
        print_fallback(p_function, p_file, p_line, p_error, p_message, p_type);
    }

    _global_lock();
    for (ErrorHandlerList *l = error_handler_list; l; l = l->next) {
        l->errfunc(l->userdata, p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
    }
    _global_unlock();

    reporting_error = false;
}

void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size,
                            const char *p_index_str, const char *p_size_str, const char *p_message,
                            bool p_editor_notify, bool p_fatal) {
    const char *fmt = "%sIndex %s = %" PRId64 " is out of bounds (%s = %" PRId64 ").";
    const char *prefix = p_fatal ? "FATAL: " : "";
    char stack_text[512];
    const int needed = snprintf(stack_text, sizeof(stack_text), fmt, prefix, p_index_str, p_index, p_size_str, p_size);
    if (needed < int(sizeof(stack_text))) {
        _err_print_error(p_function, p_file, p_line, stack_text, p_message, p_editor_notify, ERR_HANDLER_ERROR);
        return;
    }
    // Very long index expressions: format again into a buffer of the exact size.
    char *heap_text = static_cast<char *>(malloc(size_t(needed) + 1));
    if (!heap_text) {
        _err_print_error(p_function, p_file, p_line, stack_text, p_message, p_editor_notify, ERR_HANDLER_ERROR);
        return;
    }
    snprintf(heap_text, size_t(needed) + 1, fmt, prefix, p_index_str, p_index, p_size_str, p_size);
    _err_print_error(p_function, p_file, p_line, heap_text, p_message, p_editor_notify, ERR_HANDLER_ERROR);
    free(heap_text);
}

bool is_print_verbose_enabled() {
    const OS *os = OS::get_singleton();
    return os && os->is_stdout_verbose();
}

bool _err_verbose_enabled() {
    return is_print_verbose_enabled();
}

void _err_flush_stdout() {
    fflush(stdout);
}
