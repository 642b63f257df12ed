#pragma once

#include "core/variant/variant.h"
#include "tests/core/error/error_capture.h"

#include <string>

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

} // namespace variant_test
