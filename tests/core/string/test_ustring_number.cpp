/*
 * Checks String's number-to-text helpers: integers in bases 2 to 36, fixed-point reals with a
 * decimal count, reals printed by precision, shortest scientific text, and pad_decimals. Results
 * are compared as ASCII through string_number_text. Out-of-range bases and decimal counts are
 * checked through the reports read back from a StringTestReports object.
 */
#include "core/string/ustring.h"

#include "string_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Copies the ASCII bytes into a std::string, so EXPECT_EQ compares text rather than String
// objects.
std::string string_number_text(const String &p_string) {
    return std::string(p_string.ascii().get_data());
}

} // namespace

TEST(StringNumber, IntegersInAnyBase) {
    struct Case {
        int64_t value;
        int base;
        bool capitalize;
        const char *expected;
    };
    // The int64 minimum is printed in full in base 10 and base 2, since its magnitude 2^63 has no
    // positive int64. Base 36 runs 0-9 then a-z, so 35 is "z". capitalize switches the letters to
    // upper case ("FF"), and a negative value keeps its sign in any base ("-ff").
    const Case cases[] = {
        {0, 10, false, "0"},
        {255, 16, false, "ff"},
        {255, 16, true, "FF"},
        {-255, 16, false, "-ff"},
        {5, 2, false, "101"},
        {35, 36, false, "z"},
        {std::numeric_limits<int64_t>::min(), 10, false, "-9223372036854775808"},
        {std::numeric_limits<int64_t>::max(), 10, false, "9223372036854775807"},
        {std::numeric_limits<int64_t>::min(), 2, false,
         "-1000000000000000000000000000000000000000000000000000000000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(string_number_text(String::num_int64(c.value, c.base, c.capitalize)), c.expected);
    }
    // num_uint64 reaches the top of the unsigned range, 2^64 - 1, which num_int64 cannot hold.
    EXPECT_EQ(string_number_text(String::num_uint64(18446744073709551615ull)), "18446744073709551615");
    EXPECT_EQ(string_number_text(String::num_uint64(0xabcull, 16, true)), "ABC");
    EXPECT_EQ(string_number_text(itos(-42)), "-42");
    EXPECT_EQ(string_number_text(uitos(42)), "42");
}

TEST(StringNumber, BaseOutOfRangeReports) {
    StringTestReports reports;
    // A base below 2 or above 36 returns an empty string and raises one report, which names the
    // function and the rejected base.
    EXPECT_TRUE(String::num_int64(5, 1).is_empty());
    EXPECT_TRUE(String::num_uint64(5, 37).is_empty());
    ASSERT_EQ(reports.reports.size(), 2u);
    EXPECT_EQ(reports.reports[0].error, "Condition \"base < 2 || base > 36\" is true. Returning: \"\"");
    EXPECT_EQ(reports.reports[0].message, "Cannot convert to base 1, since the value is less than 2.");
    EXPECT_EQ(reports.reports[0].function, "num_int64");
    EXPECT_EQ(reports.reports[1].message, "Cannot convert to base 37, since the value is greater than 36.");
}

TEST(StringNumber, FixedPoint) {
    struct Case {
        double value;
        int decimals;
        const char *expected;
    };
    // With decimals -1, whole values keep a trailing ".0", 1/3 stops at 14 decimals, and 1e20 is
    // written in full, not in exponent form. A count rounds (-1234.5678 to -1234.57, and 5.7 with
    // 0 decimals to 6 with no point). Zeros are not added, so 5.0 with 2 stays "5.0" and 2.5 with
    // 40 stays "2.5". NaN and the infinities print as words whatever the count.
    const Case cases[] = {
        {5.0, -1, "5.0"},
        {0.1, -1, "0.1"},
        {1.0 / 3.0, -1, "0.33333333333333"},
        {123.456, -1, "123.456"},
        {1e20, -1, "100000000000000000000.0"},
        {-0.0, -1, "-0.0"},
        {5.0, 2, "5.0"},
        {5.7, 0, "6"},
        {2.5, 40, "2.5"},
        {-1234.5678, 2, "-1234.57"},
        {std::nan(""), -1, "nan"},
        {std::numeric_limits<double>::infinity(), -1, "inf"},
        {-std::numeric_limits<double>::infinity(), 3, "-inf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(string_number_text(String::num(c.value, c.decimals)), c.expected);
    }
    EXPECT_EQ(string_number_text(rtos(0.25)), "0.25");
}

TEST(StringNumber, RealByPrecision) {
    // true keeps ".0" on whole numbers and false drops it, but 1e20 keeps ".0" even with false.
    // 0.1 prints as "0.1" whether passed as float or double.
    EXPECT_EQ(string_number_text(String::num_real(5.0, true)), "5.0");
    EXPECT_EQ(string_number_text(String::num_real(5.0, false)), "5");
    EXPECT_EQ(string_number_text(String::num_real(-3.0, true)), "-3.0");
    EXPECT_EQ(string_number_text(String::num_real(0.1f, true)), "0.1");
    EXPECT_EQ(string_number_text(String::num_real(0.1, true)), "0.1");
    EXPECT_EQ(string_number_text(String::num_real(1e20, false)), "100000000000000000000.0");
    EXPECT_EQ(string_number_text(String::num_real(12.5f, true)), "12.5");
    EXPECT_EQ(string_number_text(String::num_real(std::nan(""), true)), "nan");
}

TEST(StringNumber, ScientificRoundTrip) {
    struct Case {
        double value;
        const char *expected;
    };
    // num_scientific writes the shortest text that reads back. Up to 15 digits stay plain
    // (123456789012345). 1e15 and anything below 0.0001 switch to exponent form, with a signed
    // exponent of at least two digits (1e-05, 1e+15, 1e+100). Negative zero keeps its sign, and
    // the smallest subnormal and the largest double are both exact.
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {100.0, "100"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1e+15"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1.5e-7, "1.5e-07"},
        {1e100, "1e+100"},
        {1.2e100, "1.2e+100"},
        {123.45, "123.45"},
        {0.00123, "0.00123"},
        {-2.5, "-2.5"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(string_number_text(String::num_scientific(c.value)), c.expected);
    }
    // A float argument prints its own shortest text: 0.1f gives "0.1", not the longer decimal of
    // its double widening.
    EXPECT_EQ(string_number_text(String::num_scientific(0.1f)), "0.1");
    EXPECT_EQ(string_number_text(String::num_scientific(16777216.0f)), "16777216");
    EXPECT_EQ(string_number_text(String::num_scientific(std::nan(""))), "nan");

    // Every finite value reads back to itself.
    uint64_t bits = 0x9e3779b97f4a7c15ull;
    for (int i = 0; i < 20000; i++) {
        bits = bits * 6364136223846793005ull + 1442695040888963407ull;
        double value;
        std::memcpy(&value, &bits, sizeof(value));
        if (!std::isfinite(value)) {
            continue;
        }
        const std::string text = string_number_text(String::num_scientific(value));
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
}

TEST(StringNumber, PadDecimals) {
    // pad_decimals works on the text. It pads with zeros or cuts extra digits without rounding
    // (1.999 to "1.99"), and a count of 0 drops the point as well.
    EXPECT_EQ(string_number_text(String("5").pad_decimals(2)), "5.00");
    EXPECT_EQ(string_number_text(String("5").pad_decimals(0)), "5");
    EXPECT_EQ(string_number_text(String("5.25").pad_decimals(0)), "5");
    EXPECT_EQ(string_number_text(String("1.999").pad_decimals(2)), "1.99");
    EXPECT_EQ(string_number_text(String("1.5").pad_decimals(3)), "1.500");
}

TEST(StringNumber, PadDecimalsRefusesCountsBeyondTheLimit) {
    StringTestReports reports;
    // A count above String::FORMAT_FIELD_LIMIT returns an empty string and raises a report quoting
    // the count and the limit.
    EXPECT_TRUE(String("1.5").pad_decimals(INT32_MAX).is_empty());
    EXPECT_TRUE(String("7").pad_decimals(String::FORMAT_FIELD_LIMIT + 1).is_empty());
    ASSERT_EQ(reports.reports.size(), 2u);
    EXPECT_EQ(reports.reports[0].message, "Cannot pad to 2147483647 decimals, the limit is 1000000.");
    // The limit itself is accepted: "1." followed by 1000000 zeros-padded digits is 1000002 code
    // points.
    EXPECT_EQ(String("1.5").pad_decimals(String::FORMAT_FIELD_LIMIT).length(), String::FORMAT_FIELD_LIMIT + 2);
}
