/*
 * Gives the math tests two helpers: to_std turns an engine String into a std::string through its
 * UTF-8 bytes so gtest can compare and print it. ErrorCapture registers an error handler for as
 * long as it lives and keeps the function, error text and message of each report in order. It
 * forces the print-ready flag on while alive and restores the earlier value when destroyed.
 */
#pragma once

#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <string>
#include <vector>

namespace math_test {

inline std::string to_std(const String &p_str) {
    return std::string(p_str.utf8().get_data());
}

// Records every error report made while it is alive.
class ErrorCapture {
public:
    struct Report {
        std::string function;
        std::string error;
        std::string message;
    };

    ErrorCapture() : was_ready(CoreGlobals::print_ready) {
        // Handlers are only called once the output counts as ready.
        CoreGlobals::print_ready = true;
        handler.errfunc = &ErrorCapture::record;
        handler.userdata = this;
        add_error_handler(&handler);
    }
    ~ErrorCapture() {
        remove_error_handler(&handler);
        CoreGlobals::print_ready = was_ready;
    }
    // record finds its capture through userdata, which holds this, so copying is deleted to keep a
    // second object from sharing the registered handler.
    ErrorCapture(const ErrorCapture &) = delete;
    ErrorCapture &operator=(const ErrorCapture &) = delete;

    std::vector<Report> reports;

private:
    static void record(void *p_userdata, const char *p_function, const char *, int, const char *p_error,
                       const char *p_message, bool, ErrorHandlerType) {
        static_cast<ErrorCapture *>(p_userdata)->reports.push_back({p_function, p_error, p_message});
    }

    ErrorHandlerList handler;
    bool was_ready;
};

} // namespace math_test
