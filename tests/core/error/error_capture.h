#pragma once

#include "core/core_globals.h"
#include "core/error/error_macros.h"

#include <string>
#include <vector>

// Records every error report made while it lives. Marks the output ready so
// that reports reach the handler list, and restores the flag afterwards.
class ErrorCapture {
public:
    struct Report {
        std::string function;
        std::string error;
        std::string message;
        bool editor_notify = false;
        ErrorHandlerType type = ERR_HANDLER_ERROR;
    };

    std::vector<Report> reports;

    ErrorCapture() {
        saved_print_ready = CoreGlobals::print_ready;
        CoreGlobals::print_ready = true;
        handler.errfunc = &ErrorCapture::record;
        handler.userdata = this;
        add_error_handler(&handler);
    }

    ~ErrorCapture() {
        remove_error_handler(&handler);
        CoreGlobals::print_ready = saved_print_ready;
    }

    ErrorCapture(const ErrorCapture &) = delete;
    ErrorCapture &operator=(const ErrorCapture &) = delete;

    bool has_error(const std::string &p_error) const {
        for (const Report &r : reports) {
            if (r.error == p_error) {
                return true;
            }
        }
        return false;
    }

    // The error text of the only report, or a note that there was not exactly one.
    std::string single_error() const {
        if (reports.size() != 1) {
            return "<" + std::to_string(reports.size()) + " reports>";
        }
        return reports[0].error;
    }

private:
    ErrorHandlerList handler;
    bool saved_print_ready = false;

    static void record(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error,
                       const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
        ErrorCapture *self = static_cast<ErrorCapture *>(p_userdata);
        self->reports.push_back({p_function ? p_function : "", p_error ? p_error : "", p_message ? p_message : "",
                                 p_editor_notify, p_type});
    }
};
