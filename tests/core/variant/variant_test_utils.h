/*
 * Small helpers for variant tests: converting String and Variant values to UTF-8 std::string for
 * assertions, checking captured error reports for an exact message, and listing a type's built-in
 * method names in order.
 */
#pragma once

#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "tests/core/error/error_capture.h"

#include <string>
#include <vector>

namespace variant_test {

inline std::string text(const String &p_string) {
    return std::string(p_string.utf8().get_data());
}

inline std::string text(const Variant &p_value) {
    return text(p_value.stringify());
}

// Whether some report carried this message.
inline bool has_message(const ErrorCapture &p_capture, const std::string &p_message) {
    for (const ErrorCapture::Report &r : p_capture.reports) {
        if (r.message == p_message) {
            return true;
        }
    }
    return false;
}

// The built-in method names of a type, in registration order.
inline std::vector<std::string> method_order(Variant::Type p_type) {
    std::vector<std::string> order;
    // A type with no registered method list gives an empty vector instead of dereferencing a null
    // entry.
    if (builtin_method_order[p_type] != nullptr) {
        for (const StringName &name : *builtin_method_order[p_type]) {
            order.push_back(text(String(name)));
        }
    }
    return order;
}

} // namespace variant_test
