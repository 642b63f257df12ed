/*
 * Checks base64 conversion through the Marshalls singleton: raw bytes in both directions against
 * fixed vectors, a UTF-8 text round trip, and how empty or invalid input is reported. Two helpers
 * turn engine strings and byte vectors into standard types so gtest can compare and print them.
 */
#include "core/bind/marshalls.h"

#include "core/error/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Goes through UTF-8 so any String can be compared with a plain std::string literal.
std::string marshalls_text(const String &p_text) {
    return std::string(p_text.utf8().get_data());
}

// Copies char by char, so embedded zero bytes stay in the vector; the three-byte vector below
// depends on this.
Vector<uint8_t> marshalls_bytes(const std::string &p_bytes) {
    Vector<uint8_t> bytes;
    for (char c : p_bytes) {
        bytes.push_back(uint8_t(c));
    }
    return bytes;
}

} // namespace

TEST(Marshalls, RawAndTextBase64) {
    CoreBind::Marshalls &m = *CoreBind::Marshalls::get_singleton();
    // The padded cases cover one, two and zero leftover input bytes; the last vector passes an
    // explicit length so its leading zero byte is not dropped.
    const struct {
        std::string bytes;
        const char *base64;
    } vectors[] = {
        {"f", "Zg=="},        {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}, {std::string("\x00\xff\xfe", 3), "AP/+"},
    };
    for (const auto &v : vectors) {
        SCOPED_TRACE(v.base64);
        EXPECT_EQ(marshalls_text(m.raw_to_base64(marshalls_bytes(v.bytes))), v.base64);
        // Each vector is also decoded back, so both directions must agree.
        EXPECT_EQ(m.base64_to_raw(v.base64), marshalls_bytes(v.bytes));
    }
    const String text = String::utf8("h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x8e\xae");
    const String encoded = m.utf8_to_base64(text);
    EXPECT_EQ(marshalls_text(encoded), "aMOpbGxvIOKCrCDwn46u");
    EXPECT_EQ(m.base64_to_utf8(encoded), text);
    // A decoded zero byte ends the text.
    EXPECT_EQ(marshalls_text(m.base64_to_utf8("YQBi")), "a");
}

TEST(Marshalls, EmptyAndInvalidInput) {
    CoreBind::Marshalls &m = *CoreBind::Marshalls::get_singleton();
    {
        ErrorCapture capture;
        EXPECT_TRUE(m.utf8_to_base64("").is_empty());
        EXPECT_TRUE(capture.reports.empty());
        EXPECT_TRUE(m.raw_to_base64(Vector<uint8_t>()).is_empty());
        // Empty raw input reports exactly one error, while empty text above reports none; both
        // still return an empty string.
        EXPECT_EQ(capture.single_error(), "Condition \"ret.is_empty()\" is true. Returning: ret");
    }
    ErrorCapture capture;
    // The trailing character is outside the base64 alphabet, so both decoders return empty and
    // each adds one report.
    EXPECT_TRUE(m.base64_to_raw("Zm9v!").is_empty());
    EXPECT_TRUE(m.base64_to_utf8("Zm9v!").is_empty());
    EXPECT_EQ(capture.reports.size(), 2u);
}
