/*
 * Each append records the piece and its kind in appended_order. as_string then copies all pieces,
 * in that order, into one String sized from the running total string_length.
 */
#include "core/string/string_builder.h"

#include <cstring>

StringBuilder &StringBuilder::append(const String &p_string) {
    const int len = p_string.length();
    // Empty Strings are not recorded, so they do not count in num_strings_appended.
    if (len == 0) {
        return *this;
    }
    ERR_FAIL_COND_V_MSG(int64_t(string_length) + len > INT32_MAX, *this, "The built text would be too long.");
    strings.push_back(p_string);
    appended_order.push_back(STRING_PIECE);
    string_length += len;
    return *this;
}

StringBuilder &StringBuilder::append(const char *p_string) {
    const size_t len = std::strlen(p_string);
    // A C string is recorded even when empty. Its length is fixed here, so later changes to its
    // length are not seen.
    ERR_FAIL_COND_V_MSG(int64_t(string_length) + int64_t(len) > INT32_MAX, *this, "The built text would be too long.");
    c_strings.push_back(p_string);
    appended_order.push_back(int32_t(len));
    string_length += int32_t(len);
    return *this;
}

String StringBuilder::as_string() const {
    if (string_length == 0) {
        return String();
    }
    String out;
    // One extra slot holds the terminating zero written at the end.
    ERR_FAIL_COND_V(out.resize(int64_t(string_length) + 1) != OK, String());
    char32_t *dst = out.ptrw();
    uint32_t next_string = 0;
    uint32_t next_c_string = 0;
    for (const int32_t piece : appended_order) {
        if (piece == STRING_PIECE) {
            const String &text = strings[next_string++];
            std::memcpy(dst, text.get_data(), size_t(text.length()) * sizeof(char32_t));
            dst += text.length();
        } else {
            const uint8_t *bytes = reinterpret_cast<const uint8_t *>(c_strings[next_c_string++]);
            for (int32_t i = 0; i < piece; i++) {
                // Each byte becomes one character, so a two-byte UTF-8 sequence gives two
                // characters.
                dst[i] = bytes[i];
            }
            dst += piece;
        }
    }
    *dst = 0;
    return out;
}
