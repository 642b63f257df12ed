/*
 * Checks how String reads numbers from text: decimal, hexadecimal and binary integers with their
 * overflow reports, the validity predicates, and float parsing with the count of code points
 * consumed. It also covers exact round trips with num_scientific and splitting text into number
 * lists. Integer tables run through parse_test_ints, which calls the chosen parse method through a
 * member pointer and checks the value along with any report. Out-of-range integers saturate to
 * PARSE_MAX or PARSE_MIN.
 */
#include "core/string/ustring.h"

#include "string_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// One input text, the value expected back, and the report expected for it.
struct ParseIntCase {
    const char *text;
    int64_t value;
    const char *report; // the message, or null when nothing is reported
};

// Each case gets its own StringTestReports, so reports never carry over between cases. A case with
// a report expects exactly one, and a case without expects none. p_parse lets the same loop drive
// to_int, hex_to_int and bin_to_int.
void parse_test_ints(const std::vector<ParseIntCase> &p_cases, int64_t (String::*p_parse)() const) {
    for (const ParseIntCase &c : p_cases) {
        SCOPED_TRACE(c.text);
        StringTestReports reports;
        EXPECT_EQ((String(c.text).*p_parse)(), c.value);
        if (c.report) {
            ASSERT_EQ(reports.reports.size(), 1u);
            EXPECT_EQ(reports.reports[0].message, c.report);
        } else {
            EXPECT_TRUE(reports.reports.empty());
        }
    }
}

// Ends of the int64 range, which overflowing input is clamped to.
constexpr int64_t PARSE_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t PARSE_MIN = std::numeric_limits<int64_t>::min();

} // namespace

TEST(StringParse, DecimalIntegers) {
    // Letters are skipped ("1a2" and "1e5" read 12 and 15), and a '.' ends the number ("12.9" is
    // 12, ".5" is 0). A '-' before the first non-zero digit flips the sign ("--5" is 5, "0-5" is
    // -5), while one after it is skipped ("5-3" is 53). One past either end of the range clamps
    // and reports once.
    parse_test_ints(
        {
            {"", 0, nullptr},
            {".5", 0, nullptr},
            {"12.9", 12, nullptr},
            {"1a2", 12, nullptr},
            {"1e5", 15, nullptr},
            {"0-5", -5, nullptr},
            {"--5", 5, nullptr},
            {"5-3", 53, nullptr},
            {"+7", 7, nullptr},
            {" 12", 12, nullptr},
            {"9223372036854775807", PARSE_MAX, nullptr},
            {"9223372036854775808", PARSE_MAX,
             "Cannot represent 9223372036854775808 as a 64-bit signed integer, since the value is too large."},
            {"9999999999999999999", PARSE_MAX,
             "Cannot represent 9999999999999999999 as a 64-bit signed integer, since the value is too large."},
            {"-9223372036854775808", PARSE_MIN, nullptr},
            {"-9223372036854775809", PARSE_MIN,
             "Cannot represent -9223372036854775809 as a 64-bit signed integer, since the value is too small."},
        },
        &String::to_int);

    const String run("  -42abc");
    // The static to_int reads a char32_t buffer: it skips leading spaces and stops at the first
    // non-digit, so "  -42abc" gives -42 and "-x" gives 0.
    EXPECT_EQ(String::to_int(run.get_data()), -42);
    EXPECT_EQ(String::to_int(String("x").get_data()), 0);
    EXPECT_EQ(String::to_int(String("-x").get_data()), 0);
    // The second argument caps how many code points are read: 3 of "12345" gives 123.
    EXPECT_EQ(String::to_int(String("12345").get_data(), 3), 123);
    StringTestReports reports;
    // With the third argument true, overflow clamps without a report. With false, the clamp to
    // PARSE_MIN below raises one.
    EXPECT_EQ(String::to_int(String("99999999999999999999").get_data(), -1, true), PARSE_MAX);
    EXPECT_TRUE(reports.reports.empty());
    EXPECT_EQ(String::to_int(String("-99999999999999999999").get_data(), -1, false), PARSE_MIN);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].message,
              "Cannot represent -99999999999999999999 as a 64-bit signed integer, since the value is too small.");
}

TEST(StringParse, HexAndBinaryIntegers) {
    // The 0x or 0X prefix is optional and '-' is allowed, but '+' is reported as an invalid
    // character, as is the 'x' of a bare "0x"; both return 0. Sixteen hex digits 8000000000000000
    // overflow as a positive value, yet its negative is exactly PARSE_MIN.
    parse_test_ints(
        {
            {"0x1F", 31, nullptr},
            {"0X1f", 31, nullptr},
            {"-0xff", -255, nullptr},
            {"ff", 255, nullptr},
            {"", 0, nullptr},
            {"0x", 0, "Invalid hexadecimal notation character \"x\" (U+0078) in string \"0x\"."},
            {"+1", 0, "Invalid hexadecimal notation character \"+\" (U+002B) in string \"+1\"."},
            {"7FFFFFFFFFFFFFFF", PARSE_MAX, nullptr},
            {"8000000000000000", PARSE_MAX,
             "Cannot represent 8000000000000000 as a 64-bit signed integer, since the value is too large."},
            {"-8000000000000000", PARSE_MIN, nullptr},
        },
        &String::hex_to_int);
    // bin_to_int takes an optional 0b or 0B prefix and a '-' sign. A digit other than 0 or 1 gives
    // 0 without a report.
    parse_test_ints(
        {
            {"0b101", 5, nullptr},
            {"-101", -5, nullptr},
            {"102", 0, nullptr},
            {"0B11", 3, nullptr},
        },
        &String::bin_to_int);
}

TEST(StringParse, Validation) {
    struct Case {
        const char *text;
        bool valid_int, valid_float, hex, hex_prefixed, numeric;
    };
    // A lone '-', '.' or "-." counts as numeric though not as an int or float. is_numeric rejects
    // a '+' sign and exponents. is_valid_float accepts a trailing "e" or "e+" with no digits. Hex
    // without a prefix takes plain digits such as "e5", "1e" and "+1". With true it needs a
    // lowercase "0x" and rejects "0X1F".
    const Case cases[] = {
        {"", false, false, false, false, false},       {"+", false, false, false, false, false},
        {"-", false, false, false, false, true},       {"+1", true, true, true, false, false},
        {"007", true, true, true, false, true},        {"1.0", false, true, false, false, true},
        {"1e", false, true, true, false, false},       {".5", false, true, false, false, true},
        {"5.", false, true, false, false, true},       {".", false, false, false, false, true},
        {"e5", false, false, true, false, false},      {"1e5.0", false, false, false, false, false},
        {"-1.5E+3", false, true, false, false, false}, {"1e+", false, true, false, false, false},
        {"0x1F", false, false, false, true, false},    {"0X1F", false, false, false, false, false},
        {"0x", false, false, false, false, false},     {"f", false, false, true, false, false},
        {"1.2.3", false, false, false, false, false},  {"-.", false, false, false, false, true},
        {"1e+-5", false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const String text(c.text);
        EXPECT_EQ(text.is_valid_int(), c.valid_int);
        EXPECT_EQ(text.is_valid_float(), c.valid_float);
        EXPECT_EQ(text.is_valid_hex_number(false), c.hex);
        EXPECT_EQ(text.is_valid_hex_number(true), c.hex_prefixed);
        EXPECT_EQ(text.is_numeric(), c.numeric);
    }
}

TEST(StringParse, Floats) {
    struct Case {
        const char *text;
        double value;
        int consumed; // code points read by the parser
        bool warns;
    };
    // consumed counts from the start of the buffer. Leading spaces are included (8 for "
    // -2.5e3x"), but a dangling 'e' is not ("1.5e" stops after 3). "inf" is not read at all, and
    // "0x10" stops after the 0. 1e400 gives infinity silently, while 1e600 and 1e-600 each raise
    // an "Exponent too high" warning, the latter giving 0.
    const Case cases[] = {
        {"  -2.5e3x", -2500.0, 8, false},
        {"1.5e", 1.5, 3, false},
        {"inf", 0.0, 0, false},
        {"0x10", 0.0, 1, false},
        {"1e400", std::numeric_limits<double>::infinity(), 5, false},
        {"1e600", std::numeric_limits<double>::infinity(), 5, true},
        {"1e-600", 0.0, 6, true},
        {"123456789012345678901", 123456789012345678900.0, 21, false},
        {"0.000001", 1e-6, 8, false},
        {"2.5kg", 2.5, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        StringTestReports reports;
        const String text(c.text);
        const char32_t *end = nullptr;
        const double value = String::to_float(text.get_data(), &end);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_EQ(end - text.get_data(), c.consumed);
        EXPECT_EQ(reports.reports.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(reports.reports[0].error, "Exponent too high");
            EXPECT_EQ(reports.reports[0].type, ERR_HANDLER_WARNING);
        }
        // The member to_float must agree with the static parse on every case.
        EXPECT_EQ(text.to_float(), value);
    }
    // A lone '-' reads as negative zero, which == cannot tell from 0.0, hence signbit.
    EXPECT_TRUE(std::signbit(String("-").to_float()));
    EXPECT_EQ(String().to_float(), 0.0);
}

// Every shortest text num_scientific writes reads back to the same double,
// bit for bit; long digit runs and values near the ends of the range used to
// land one step off.
TEST(StringParse, FloatsReadBackExactly) {
    const double values[] = {
        1111111111111111111111.0, // a 22-digit run of ones
        0.1,
        0.3,
        2.0 / 3.0,
        1e23,
        8.98846567431158e307,
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(),
        4.9406564584124654e-324,
        2.2250738585072011e-308, // just below the smallest normal value
        9007199254740993.0,      // 2^53 + 1: a halfway case
        123456789.123456789,
        -7.2057594037927933e16,
        1.7976931348623157e-300,
    };
    for (double value : values) {
        const String text = String::num_scientific(value);
        SCOPED_TRACE(text.utf8().get_data());
        const double back = text.to_float();
        // memcmp compares bit patterns, so a sign or last-bit difference fails even where == would
        // pass, as for -0.0 against 0.0.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof(double)), 0) << back;
    }
    struct Case {
        const char *text;
        double value;
    };
    // Texts parsed straight to known doubles. Any digit past an exact tie rounds up
    // (…993.000000000001 gives …994), values below half the smallest subnormal read as 0, and a
    // long run of leading zeros is dropped.
    const Case exact[] = {
        {"1111111111111111111111", 1111111111111111111111.0},
        {"0.1", 0.1},
        {"9007199254740993", 9007199254740992.0}, // ties go to the even neighbour
        {"9007199254740993.000000000001", 9007199254740994.0},
        {"2.4703282292062328e-324", 4.9406564584124654e-324}, // just above half the smallest subnormal
        {"1e-400", 0.0},
        {"00000000000000000000000000000000001", 1.0},
    };
    for (const Case &c : exact) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(String(c.text).to_float(), c.value);
    }
}

// Random bit patterns over the whole range of doubles (fixed seed): the
// shortest text of each reads back bit for bit.
TEST(StringParse, RandomDoublesReadBackExactly) {
    // A fixed-seed xorshift generator, shifts 13, 7 and 17, gives the same sequence every run, and
    // its 64-bit state is used directly as the double's bits.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    int checked = 0;
    for (int i = 0; i < 200000; i++) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double value;
        std::memcpy(&value, &state, sizeof(value));
        if (!std::isfinite(value)) {
            continue;
        }
        const double back = String::num_scientific(value).to_float();
        ASSERT_EQ(std::memcmp(&back, &value, sizeof(double)), 0)
            << String::num_scientific(value).utf8().get_data() << " read back as " << back;
        checked++;
    }
    // Non-finite patterns are skipped, so the count confirms that most of the 200000 draws were
    // really checked.
    EXPECT_GT(checked, 190000);
}

TEST(StringParse, SplitIntoNumbers) {
    // With true, an empty piece between splitters becomes 0.0, giving 4 values from "1,2,,3". With
    // false it is dropped, giving 3.
    const Vector<double> floats = String("1,2,,3").split_floats(",", true);
    ASSERT_EQ(floats.size(), 4);
    EXPECT_EQ(floats[2], 0.0);
    EXPECT_EQ(floats[3], 3.0);
    EXPECT_EQ(String("1,2,,3").split_floats(",", false).size(), 3);
    // A piece that is not a number reads as 0, and empty text gives no values at all.
    const Vector<int> ints = String("1,x,3").split_ints(",", true);
    ASSERT_EQ(ints.size(), 3);
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], 0);
    EXPECT_EQ(ints[2], 3);
    EXPECT_TRUE(String().split_ints(",", true).is_empty());
    // An empty splitter never matches: the whole text is one number.
    EXPECT_EQ(String("12").split_floats("", true).size(), 1);

    // split_floats_mk splits on any of several splitters, here a comma or the two-character "; ",
    // and returns floats.
    Vector<String> splitters;
    splitters.push_back(",");
    splitters.push_back("; ");
    const Vector<float> mixed = String("1.5,2; 3").split_floats_mk(splitters, true);
    ASSERT_EQ(mixed.size(), 3);
    EXPECT_EQ(mixed[0], 1.5f);
    EXPECT_EQ(mixed[2], 3.0f);
}
