/*
 * Checks String::sprintf, vformat and stringify_variants against expected UTF-8 text. It covers
 * integer, real, vector, text and character conversions, failure messages, the bounds on widths
 * and precisions, and warnings sent to the error handler. Every FormatCase table goes through
 * format_test_expect, which calls format_test_run per case and compares both the text and the
 * error flag. On failure sprintf returns the message itself as its result, so failing cases list
 * that message as their expected text. The fixture calls StringName::setup before each test and
 * StringName::cleanup after it.
 */
#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"

#include "string_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Pairs StringName::setup with StringName::cleanup around every test in this suite.
class StringFormatTest : public testing::Test {
protected:
    void SetUp() override { StringName::setup(); }
    void TearDown() override { StringName::cleanup(); }
};

// One template, the values it consumes in order, and the UTF-8 text expected back, which for a
// failing case is the error message.
struct FormatCase {
    const char *format;
    std::vector<Variant> values;
    const char *expected;
};

// r_error is cleared before the call, so a true value afterwards can only come from sprintf. The
// Span views the vector's storage without copying the values.
std::string format_test_run(const char *p_format, const std::vector<Variant> &p_values, bool &r_error) {
    r_error = false;
    const String result = String(p_format).sprintf(Span<Variant>(p_values.data(), p_values.size()), &r_error);
    return string_test_utf8(result);
}

// p_expect_error applies to the whole table: either every case must fail or every case must
// succeed.
void format_test_expect(const FormatCase *p_cases, size_t p_count, bool p_expect_error) {
    for (size_t i = 0; i < p_count; i++) {
        const FormatCase &c = p_cases[i];
        // Tags any failing expectation with the template, so the broken case can be found in the
        // output.
        SCOPED_TRACE(c.format);
        bool error = !p_expect_error;
        EXPECT_EQ(format_test_run(c.format, c.values, error), c.expected);
        EXPECT_EQ(error, p_expect_error);
    }
}

} // namespace

TEST_F(StringFormatTest, IntegerConversions) {
    // Zero padding goes after the sign ("-0042"), and '+' forces a sign even on zero. Plain %x
    // keeps the minus sign of -1, while the u flag reads -1 as unsigned, so "%ud" prints 2^64 - 1.
    // A real is truncated for %d (3.9 gives 3). '*' takes the width from the next value (4 pads 7
    // to "   7"). A Vector2 width is accepted but leaves 7 unpadded.
    const FormatCase cases[] = {
        {"%d", {42}, "42"},
        {"%5d", {-42}, "  -42"},
        {"%05d", {-42}, "-0042"},
        {"%-5d|", {42}, "42   |"},
        {"%+d", {0}, "+0"},
        {"%+5d", {7}, "   +7"},
        {"%x", {255}, "ff"},
        {"%X", {255}, "FF"},
        {"%o", {8}, "10"},
        {"%x", {-1}, "-1"},
        {"%ux", {-1}, "ffffffff"},
        {"%ud", {-1}, "18446744073709551615"},
        {"%d", {3.9}, "3"},
        {"%d", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
        {"%*d", {4, 7}, "   7"},
        {"a%%b%dc", {1}, "a%b1c"},
        {"%*d", {Vector2(3, 4), 7}, "7"},
    };
    format_test_expect(cases, std::size(cases), false);
}

TEST_F(StringFormatTest, RealAndVectorConversions) {
    // '.0' rounds 2.7 to 3. With the zero flag, -1.5 fills width 8 as "-001.500", sign first, and
    // negative zero keeps its sign. '.*' takes precision 1 from the first value, so 2.26 prints as
    // 2.3. %v prints each component of a float or integer vector as a real in parentheses with the
    // given precision. For vectors the '+' flag adds no sign, and -0.0 prints as 0.
    const FormatCase cases[] = {
        {"%f", {5}, "5.000000"},
        {"%.2f", {3.14159}, "3.14"},
        {"%.0f", {2.7}, "3"},
        {"%8.3f", {-1.5}, "  -1.500"},
        {"%08.3f", {-1.5}, "-001.500"},
        {"%f", {-0.0}, "-0.000000"},
        {"%.*f", {1, 2.26}, "2.3"},
        {"%f", {std::numeric_limits<double>::infinity()}, "inf"},
        // A non-finite value pads with spaces, yet the zero flag still puts its sign first.
        {"%08.1f", {-std::numeric_limits<double>::infinity()}, "-    inf"},
        {"%+f", {0}, "+0.000000"},
        {"%v", {Vector2(1.5, -2)}, "(1.500000, -2.000000)"},
        {"%v", {Vector2i(1, 2)}, "(1.000000, 2.000000)"},
        {"%.1v", {Vector3(1, -2, 0.5)}, "(1.0, -2.0, 0.5)"},
        {"%.1v", {Vector3i(1, 2, 3)}, "(1.0, 2.0, 3.0)"},
        {"%+.0v", {Vector4(-0.0, 1, 2, 3)}, "(0, 1, 2, 3)"},
    };
    format_test_expect(cases, std::size(cases), false);
}

TEST_F(StringFormatTest, TextAndCharacterConversions) {
    // %s of a Vector2 uses the value's own text, "(1.0, 2.0)", not %v's six decimals. %c takes a
    // code point number or a one-character string. "%%" consumes no value, and an empty template
    // with no values gives empty text without an error.
    const FormatCase cases[] = {
        {"%s", {Vector2(1, 2)}, "(1.0, 2.0)"},
        {"%5s", {"ab"}, "   ab"},
        {"%-5s|", {"ab"}, "ab   |"},
        {"%s and %s", {1, "x"}, "1 and x"},
        {"%c", {65}, "A"},
        {"%c", {"z"}, "z"},
        {"%3c", {66}, "  B"},
        {"100%%", {}, "100%"},
        {"", {}, ""},
    };
    format_test_expect(cases, std::size(cases), false);
}

TEST_F(StringFormatTest, FailuresReturnTheirMessage) {
    // The failures cover: a template ending inside a specifier, and values missing or left over.
    // They also cover unsupported letters such as i and e, and a bool given to %d. A
    // numeric-looking string given to %f fails, as does a non-vector given to %v. %c fails on a
    // negative code point, a surrogate, or a value above U+10FFFF, and a string fails as a '*'
    // width.
    const FormatCase cases[] = {
        {"%", {}, "incomplete format"},
        {"%d", {}, "not enough arguments for format string"},
        {"x", {1}, "not all arguments converted during string formatting"},
        {"%i", {1}, "unsupported format character"},
        {"%e", {1.0}, "unsupported format character"},
        {"%.1.2f", {1.0}, "too many decimal points in format"},
        {"%d", {true}, "a number is required"},
        {"%f", {"1.5"}, "a number is required"},
        {"%v", {1}, "%v requires a vector type (Vector2/3/4/2i/3i/4i)"},
        {"%c", {"xy"}, "%c requires number or single-character string"},
        {"%c", {Vector2()}, "%c requires number or single-character string"},
        {"%c", {-1}, "unsigned integer is lower than minimum"},
        {"%c", {0xd800}, "unsigned integer is invalid Unicode character"},
        {"%c", {0x110000}, "unsigned integer is greater than maximum"},
        {"%*d", {"w", 1}, "* wants number or vector"},
    };
    format_test_expect(cases, std::size(cases), true);

    // A null error pointer is allowed.
    EXPECT_EQ(string_test_utf8(String("%d").sprintf(Span<Variant>(), nullptr)),
              "not enough arguments for format string");
}

// Widths and precisions from templates and values are outside input: each is bounded before anything is
// allocated, and a negative width from '*' pads nothing.
TEST_F(StringFormatTest, HostileWidthsAndPrecisionsAreBounded) {
    // Every limit message names 1000000. A width or precision above it fails whether it is written
    // in the template or passed through '*', as an int64 or as a real (3e9). 999999999 fits in 32
    // bits yet still fails.
    const FormatCase failing[] = {
        {"%9999999999d", {1}, "width is larger than the limit of 1000000"},
        {"%.9999999999f", {1.0}, "precision is larger than the limit of 1000000"},
        {"%999999999d", {42}, "width is larger than the limit of 1000000"},
        {"%1000001s", {"a"}, "width is larger than the limit of 1000000"},
        {"%*s", {int64_t(3000000000), "a"}, "width is larger than the limit of 1000000"},
        {"%*s", {3e9, "a"}, "width is larger than the limit of 1000000"},
        {"%.*f", {int64_t(3000000000), 1.5}, "precision is larger than the limit of 1000000"},
        {"%.*v", {int64_t(INT32_MAX), Vector2(1, 2)}, "precision is larger than the limit of 1000000"},
    };
    format_test_expect(failing, std::size(failing), true);

    // INT32_MIN and -9000000000 through '*' are negative widths, so they pad nothing however large
    // their magnitude. With '-', a width of -3 also pads nothing ("7|"). A NaN width applies no
    // padding. A '.*' precision of -1 prints 2.5 as "2".
    const FormatCase passing[] = {
        {"%*+d", {int64_t(INT32_MIN), 1000}, "+1000"},
        {"%*d|", {int64_t(-9000000000), -5}, "-5|"},
        {"%-*d|", {-3, 7}, "7|"},
        {"%*c", {std::nan(""), "x"}, "x"},
        {"%.*f", {-1, 2.5}, "2"},
    };
    format_test_expect(passing, std::size(passing), false);

    // The limit itself is accepted.
    bool error = true;
    // Width exactly 1000000 pads '7' with 999999 leading spaces, to a string of exactly that
    // length.
    const std::string padded = format_test_run("%1000000d", {7}, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(padded.size(), 1000000u);
    EXPECT_EQ(padded.back(), '7');
    // Precision 1000000 gives "0." followed by 1000000 digits, 1000002 bytes in all.
    // format_test_run clears error again before this call.
    const std::string decimals = format_test_run("%.1000000f", {0.5}, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(decimals.size(), 1000002u);
}

TEST_F(StringFormatTest, TemplateUnitsAreCopiedAsTheyAre) {
    // Formatting is no decoder: lone surrogates and values above U+10FFFF pass through without a report.
    const String format = string_test_from_units({0xd800, '%', 'd', 0x110000, '%', 's'});
    const Variant values[] = {7, string_test_from_units({0xdc00})};
    // Captures printed output, so the test can check that formatting printed nothing.
    StringTestPrints prints;
    bool error = true;
    const String result = format.sprintf(Span<Variant>(values, 2), &error);
    EXPECT_EQ(prints.take(), "");
    EXPECT_FALSE(error);
    // Both odd template units come through unchanged, and the lone low surrogate from the %s value
    // is inserted as is.
    EXPECT_EQ(string_test_units(result), (std::vector<char32_t>{0xd800, '7', 0x110000, 0xdc00}));
}

TEST_F(StringFormatTest, ZeroFlagAfterMinusWarns) {
    StringTestReports reports;
    bool error = true;
    // With '-' the '0' flag is dropped, so 42 is left-aligned with spaces to width 5. Exactly one
    // warning is raised from sprintf, and the error flag stays false.
    EXPECT_EQ(format_test_run("%-05d", {42}, error), "42   ");
    EXPECT_FALSE(error);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].error, "'0' flag ignored with '-' flag in string format");
    EXPECT_EQ(reports.reports[0].type, ERR_HANDLER_WARNING);
    EXPECT_EQ(reports.reports[0].function, "sprintf");
}

// vformat takes its values as separate arguments and gives the same text as sprintf.
TEST_F(StringFormatTest, VformatFormatsOrReports) {
    EXPECT_EQ(string_test_utf8(vformat("%05d", -42)), "-0042");
    EXPECT_EQ(string_test_utf8(vformat("%v", Vector2(1.5, -2))), "(1.500000, -2.000000)");
    EXPECT_EQ(string_test_utf8(vformat("no values")), "no values");
    EXPECT_EQ(string_test_utf8(vformat("%s=%d", String("k"), 3)), "k=3");

    StringTestReports reports;
    // Two %d with one value fails. vformat then returns an empty String and raises one report,
    // whose message quotes the template and sprintf's own message.
    EXPECT_TRUE(vformat("%d %d", 1).is_empty());
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].error, "Condition \"error\" is true. Returning: String()");
    EXPECT_EQ(reports.reports[0].message,
              "Formatting error in string \"%d %d\": not enough arguments for format string.");
    EXPECT_EQ(reports.reports[0].function, "vformat");
}

TEST_F(StringFormatTest, StringifyVariants) {
    // stringify_variants joins the text of its values with single spaces. An empty span gives
    // empty text, and a single value gives its text alone.
    EXPECT_EQ(string_test_utf8(stringify_variants(1, "a", 2.5)), "1 a 2.5");
    EXPECT_EQ(string_test_utf8(stringify_variants(Span<Variant>())), "");
    EXPECT_EQ(string_test_utf8(stringify_variants(String("only"))), "only");
}
