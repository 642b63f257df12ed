/*
 * Tests JSON parsing and stringify: each parse error with its message and 0-based line, lenient
 * input such as trailing commas and duplicate keys, the nesting limit, number formatting, key
 * order and indentation, the cutting of reference cycles, and the static parse_string.
 */
#include "core/error/error_capture.h"

#include "core/io/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A fold expression pushes each argument as a Variant in order; with no arguments it returns an
// empty Array.
template <typename... A>
Array arr(const A &...p_values) {
    Array array;
    (array.push_back(Variant(p_values)), ...);
    return array;
}

// Gives a std::string so that gtest prints readable text when a comparison fails.
std::string utf8(const String &p_text) {
    return std::string(p_text.utf8().get_data());
}

// Builds p_levels empty arrays nested in each other; 3 gives [[[]]], whose innermost array is at
// depth 3.
String nested_brackets(int p_levels) {
    String text;
    for (int i = 0; i < p_levels; i++) {
        text += "[";
    }
    for (int i = 0; i < p_levels; i++) {
        text += "]";
    }
    return text;
}

TEST(JSON, ParseErrorsReportMessageAndLine) {
    struct Case {
        const char *text;
        Error error;
        const char *message;
        int line;
    };
    const Case cases[] = {
        {"", ERR_PARSE_ERROR, "Unknown error getting token", 0},
        {"  \n ", ERR_PARSE_ERROR, "Expected value, got 'EOF'", 1},
        {"[,1]", ERR_PARSE_ERROR, "Expected value, got '',''", 0},
        {"}", ERR_PARSE_ERROR, "Expected value, got ''}''", 0},
        {"{1: 2}", ERR_PARSE_ERROR, "Expected key", 0},
        {"{\"a\" 2}", ERR_PARSE_ERROR, "Expected ':'", 0},
        {"{\"a\": 1 \"b\": 2}", ERR_PARSE_ERROR, "Expected '}' or ','", 0},
        {"{\"a\": 1", ERR_PARSE_ERROR, "Expected '}'", 0},
        {"[1 2]", ERR_PARSE_ERROR, "Expected ','", 0},
        {"[1,", ERR_PARSE_ERROR, "Expected ']'", 0},
        {"1 2", ERR_PARSE_ERROR, "Expected 'EOF'", 0},
        {"tru", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'tru'", 0},
        {"True", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'True'", 0},
        {"@", ERR_PARSE_ERROR, "Unexpected character", 0},
        {"\"abc", ERR_PARSE_ERROR, "Unterminated string", 0},
        {"\"\\q\"", ERR_PARSE_ERROR, "Invalid escape sequence", 0},
        {"\"\\u12g4\"", ERR_PARSE_ERROR, "Malformed hex constant in string", 0},
        {"\"\\uD83D\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0},
        {"\"\\uD83D\\u0041\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0},
        {"\"\\uDE00\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired trail surrogate", 0},
        {"[\n\"a\nb\",\n@]", ERR_PARSE_ERROR, "Unexpected character", 3},
        {"-", ERR_PARSE_ERROR, "Expected 'EOF'", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Ref<JSON> json;
        json.instantiate();
        // A value set before parsing shows whether a failed parse replaced it.
        json->set_data(42);
        EXPECT_EQ(json->parse(String::utf8(c.text)), c.error);
        EXPECT_EQ(utf8(json->get_error_message()), c.message);
        EXPECT_EQ(json->get_error_line(), c.line);
        // In this table only the Expected 'EOF' failures leave nil behind.
        if (std::string(c.message) == "Expected 'EOF'") {
            EXPECT_EQ(json->get_data(), Variant());
        } else {
            EXPECT_EQ(json->get_data(), Variant(42)); // The previous value stays.
        }
    }
}

TEST(JSON, ParsesValuesLeniently) {
    Ref<JSON> json;
    json.instantiate();
    // A trailing comma is accepted, and every number parses as FLOAT, whole or not.
    ASSERT_EQ(json->parse("[1,2,]"), OK);
    const Array numbers = json->get_data();
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_EQ(numbers[0].get_type(), Variant::FLOAT);
    EXPECT_EQ(double(numbers[1]), 2.0);

    ASSERT_EQ(json->parse("{\"a\": 1, \"b\": [true, false, null], \"a\": 3,}"), OK);
    const Dictionary dict = json->get_data();
    EXPECT_EQ(dict.size(), 2);
    EXPECT_EQ(dict.get_key_list()[0], Variant("a")); // First position, last value.
    EXPECT_EQ(double(dict["a"]), 3.0);

    ASSERT_EQ(json->parse(" 1 \n"), OK);
    EXPECT_EQ(double(json->get_data()), 1.0);
    // Leading zeros are read as decimal, so 007 is 7.
    ASSERT_EQ(json->parse("[0, -0, 42, 007, 1.5e3, -2E-1]"), OK);
    EXPECT_EQ(json->get_data(), Variant(arr(0.0, -0.0, 42.0, 7.0, 1500.0, -0.2)));

    ASSERT_EQ(json->parse("\"\\uD83D\\uDE00 \\u00e9\\u00E9 \\\"\\/\\\\\\b\\f\\n\\r\\t\""), OK);
    EXPECT_EQ(String(json->get_data()), String::utf8("\xF0\x9F\x98\x80 \xC3\xA9\xC3\xA9 \"/\\\b\f\n\r\t"));

    // A raw control character stays in the string.
    ASSERT_EQ(json->parse(String("\"a\tb\"")), OK);
    EXPECT_EQ(String(json->get_data()), String("a\tb"));
    // The parsed text is kept only when parse gets true as its second argument.
    EXPECT_EQ(json->get_parsed_text(), "");
    ASSERT_EQ(json->parse("[]", true), OK);
    EXPECT_EQ(json->get_parsed_text(), "[]");
}

TEST(JSON, NestingLimit) {
    Ref<JSON> json;
    json.instantiate();
    EXPECT_EQ(json->parse(nested_brackets(1025)), OK);
    // One level past 1025 fails with ERR_OUT_OF_MEMORY, not with a parse error.
    EXPECT_EQ(json->parse(nested_brackets(1026)), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(json->get_error_message(), "JSON structure is too deep");
}

TEST(JSON, StringifyNumbers) {
    struct Case {
        double value;
        bool full_precision;
        const char *text;
    };
    const Case cases[] = {
        {1.0, false, "1.0"},
        {0.1, false, "0.1"},
        {1e20, true, "1e+20"},
        {0.0, false, "0.0"},
        {-0.0, true, "0.0"},
        {3.0, true, "3.0"},
        {0.1, true, "0.1"},
        {-2.5, false, "-2.5"},
        {std::numeric_limits<double>::infinity(), false, "1e99999"},
        {-std::numeric_limits<double>::infinity(), false, "-1e99999"},
    };
    for (const Case &c : cases) {
        // The arguments after the value are the indent, key sorting and full precision. Whole
        // numbers get .0, -0.0 loses its sign, and an infinity is written as an overflowing
        // exponent.
        EXPECT_EQ(utf8(JSON::stringify(c.value, "", true, c.full_precision)), c.text) << c.value;
    }
    // Integers print with no decimal point.
    EXPECT_EQ(JSON::stringify(int64_t(-12)), "-12");
    EXPECT_EQ(JSON::stringify(Variant()), "null");
    EXPECT_EQ(JSON::stringify(true), "true");

    ErrorCapture capture;
    // NaN has no JSON form, so null is written; no report is also allowed, because an earlier NaN
    // in the process may already have used up the single one.
    EXPECT_EQ(JSON::stringify(std::nan("")), "null");
    EXPECT_EQ(JSON::stringify(std::nan("")), "null");
    EXPECT_LE(capture.reports.size(), 1u); // At most once per process.
}

TEST(JSON, StringifyLayout) {
    Dictionary dict;
    dict["b"] = arr(1, "x");
    dict["a"] = Dictionary();
    dict[3] = PackedInt32Array({4, 5});
    // Keys are sorted by default, so 3 becomes the string "3" and comes before a; a packed int
    // array is written as a JSON array.
    EXPECT_EQ(JSON::stringify(dict), "{\"3\":[4,5],\"a\":{},\"b\":[1,\"x\"]}");
    EXPECT_EQ(JSON::stringify(dict, "", false), "{\"b\":[1,\"x\"],\"a\":{},\"3\":[4,5]}");
    // With an indent, each element goes on its own line, and an empty dictionary still gets a
    // blank line between its braces.
    EXPECT_EQ(JSON::stringify(dict, "\t", false),
              "{\n\t\"b\": [\n\t\t1,\n\t\t\"x\"\n\t],\n\t\"a\": {\n\n\t},\n\t\"3\": [\n\t\t4,\n\t\t5\n\t]\n}");
    EXPECT_EQ(JSON::stringify(Array(), "  "), "[]");
    // Types with no JSON form, such as Vector2 and PackedByteArray, are written as their quoted
    // string form.
    EXPECT_EQ(JSON::stringify(Vector2(1, 2)), "\"(1.0, 2.0)\"");
    EXPECT_EQ(JSON::stringify(PackedByteArray({1, 2})), "\"[1, 2]\"");

    // Control characters, the vertical tab included, read back unchanged.
    const String tricky = String::utf8("quote \" back \\v tab \t nl \n é \x01 vt \v \x0b\x0b5");
    Ref<JSON> json;
    json.instantiate();
    // Whatever escapes stringify writes, parse must restore the exact text.
    ASSERT_EQ(json->parse(JSON::stringify(tricky)), OK);
    EXPECT_EQ(String(json->get_data()), tricky);
}

TEST(JSON, StringifyCutsOnlyCycles) {
    Array inner = arr(1);
    Array twice = arr(inner, inner);
    // A container that appears twice side by side is not a cycle and is written both times.
    EXPECT_EQ(JSON::stringify(twice), "[[1],[1]]");

    Dictionary self;
    // Storing self in itself makes a cycle, which stringify replaces with the quoted marker.
    self["me"] = self;
    ErrorCapture capture;
    EXPECT_EQ(JSON::stringify(self), "{\"me\":\"{...}\"}");
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "Converting circular structure to JSON.");
    self.clear(); // Break the cycle.
}

TEST(JSON, ParseStringReportsFailures) {
    EXPECT_EQ(JSON::parse_string("{\"k\": [1]}"), [] {
        Dictionary expected;
        expected["k"] = arr(1.0);
        return Variant(expected);
    }());
    ErrorCapture capture;
    EXPECT_EQ(JSON::parse_string("[\n1 1]"), Variant());
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "Parse JSON failed. Error at line 1: Expected ','");
}

} // namespace
