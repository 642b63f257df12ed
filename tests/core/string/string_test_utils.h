#pragma once

#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records the error reports made while it lives (the output is marked ready so the handlers run).
class StringTestReports {
public:
    struct Report {
        std::string function;
        std::string error;
        std::string message;
        ErrorHandlerType type;
    };
    std::vector<Report> reports;

    StringTestReports() {
        saved_ready = CoreGlobals::print_ready;
        CoreGlobals::print_ready = true;
        handler.errfunc = &StringTestReports::record;
        handler.userdata = this;
        add_error_handler(&handler);
    }
    ~StringTestReports() {
        remove_error_handler(&handler);
        CoreGlobals::print_ready = saved_ready;
    }
    StringTestReports(const StringTestReports &) = delete;
    StringTestReports &operator=(const StringTestReports &) = delete;

private:
    ErrorHandlerList handler;
    bool saved_ready = false;

    static void record(void *p_userdata, const char *p_function, const char *, int, const char *p_error,
                       const char *p_message, bool, ErrorHandlerType p_type) {
        static_cast<StringTestReports *>(p_userdata)->reports.push_back({p_function, p_error, p_message, p_type});
    }
};

// Collects what the printers write while the output is not ready (they then write to standard output).
class StringTestPrints {
public:
    StringTestPrints() { testing::internal::CaptureStdout(); }
    ~StringTestPrints() {
        if (!taken) {
            testing::internal::GetCapturedStdout();
        }
    }
    std::string take() {
        taken = true;
        return testing::internal::GetCapturedStdout();
    }

private:
    bool taken = false;
};

inline std::string string_test_utf8(const String &p_string) {
    return std::string(p_string.utf8().get_data());
}

inline std::vector<char32_t> string_test_units(const String &p_string) {
    return std::vector<char32_t>(p_string.get_data(), p_string.get_data() + p_string.length());
}

// A string holding exactly these code units, valid Unicode or not, built without any decoder.
inline String string_test_from_units(const std::vector<char32_t> &p_units) {
    String s;
    s.resize(int(p_units.size()) + 1);
    char32_t *dst = s.ptrw();
    for (size_t i = 0; i < p_units.size(); i++) {
        dst[i] = p_units[i];
    }
    dst[p_units.size()] = 0;
    return s;
}

// The critical form of the malformed-text line, as printed.
inline std::string string_test_critical(const std::string &p_message) {
    return "Unicode parsing error, some characters were replaced with \xef\xbf\xbd (U+FFFD): " + p_message + "\n";
}

inline std::string string_test_noncritical(const std::string &p_message) {
    return "Unicode parsing error: " + p_message + "\n";
}
