/*
 * Tests Color's value behaviour, its hex and HTML parsers, the named-colour table and its text
 * form. Parser and lookup tests wrap calls in an ErrorCapture and check the exact count, function
 * and text of each report; html_is_valid and find_named_color are expected to fail without
 * reporting. Where a report is expected, the capture is made per case inside the loop so each case
 * starts with an empty list.
 */
#include "core/math/color.h"

#include "tests/core/math/math_test_utils.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace math_color_test {

using math_test::ErrorCapture;
using math_test::to_std;

constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();

// Sixteen bytes is four 4-byte channels with no padding.
static_assert(sizeof(Color) == 16);

TEST(ColorValue, DefaultIsOpaqueBlackAndFieldsAliasComponents) {
    EXPECT_EQ(Color(), Color(0, 0, 0, 1));
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f), Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(Color(Color(0.1f, 0.2f, 0.3f), 0.5f), Color(0.1f, 0.2f, 0.3f, 0.5f));
    Color c(1, 2, 3, 4);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[3], 4);
    // Indexing aliases the fields in r, g, b, a order, so writing [1] changes g.
    c[1] = 7;
    EXPECT_EQ(c.g, 7);
}

TEST(ColorValue, EqualityAndIdentity) {
    const Color nan_red(NAN_F, 0, 0, 1);
    // NaN makes == fail even against itself; is_same still matches it and also treats −0.0 as 0.0,
    // so it is not a plain bit comparison.
    EXPECT_FALSE(nan_red == nan_red);
    EXPECT_TRUE(nan_red != nan_red);
    EXPECT_TRUE(nan_red.is_same(nan_red));
    EXPECT_FALSE(nan_red.is_same(Color(0, 0, 0, 1)));
    EXPECT_TRUE(Color(-0.0f, 0, 0, 1).is_same(Color()));

    // The tolerance comes from the receiver's channel.
    EXPECT_TRUE(Color(1000, 0, 0, 1).is_equal_approx(Color(1000.009f, 0, 0, 1)));
    // With a receiver of 0 the tolerance is tiny, so 0.00002 is already too far, while 1000
    // against 1000.009 passes.
    EXPECT_FALSE(Color(0, 0, 0, 1).is_equal_approx(Color(0.00002f, 0, 0, 1)));
}

TEST(ColorValue, HexReadsRgbaBytes) {
    // The integer reads as 0xRRGGBBAA, each byte divided by 255.
    EXPECT_EQ(Color::hex(0xFF0000FF), Color(1, 0, 0, 1));
    EXPECT_EQ(Color::hex(0x00000000), Color(0, 0, 0, 0));
    const Color c = Color::hex(0x336699CC);
    EXPECT_EQ(c.r, 0x33 / 255.0f);
    EXPECT_EQ(c.g, 0x66 / 255.0f);
    EXPECT_EQ(c.b, 0x99 / 255.0f);
    EXPECT_EQ(c.a, 0xCC / 255.0f);
}

struct HtmlCase {
    const char *code;
    Color expected;
};

TEST(ColorValue, HtmlParsesTheFourForms) {
    // Three or four digits give one hex digit per channel divided by 15; six or eight give two per
    // channel divided by 255; the leading # is optional and case does not matter.
    const HtmlCase cases[] = {
        {"#abc", Color(10 / 15.0f, 11 / 15.0f, 12 / 15.0f, 1)},
        {"abcd", Color(10 / 15.0f, 11 / 15.0f, 12 / 15.0f, 13 / 15.0f)},
        {"FF000080", Color(1, 0, 0, 128 / 255.0f)},
        {"#336699", Color(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1)},
        {"#aBcDeF", Color(0xAB / 255.0f, 0xCD / 255.0f, 0xEF / 255.0f, 1)},
        {"", Color()}, // empty: no report
    };
    ErrorCapture errors;
    for (const HtmlCase &c : cases) {
        EXPECT_EQ(Color::html(c.code), c.expected) << c.code;
    }
    EXPECT_TRUE(errors.reports.empty());
}

struct BadHtmlCase {
    const char *code;
    const char *error;
};

TEST(ColorValue, HtmlReportsTheFirstBadChannelOrTheLength) {
    // The first three lengths are not 3, 4, 6 or 8 after one #. The rest name the first failing
    // channel: "##12345" strips one #, leaving "#1" as red, and "#112233 z" puts " z" on alpha.
    const BadHtmlCase cases[] = {
        {"#", "Method/function failed. Returning: Color()"},
        {"#12345", "Method/function failed. Returning: Color()"},
        {"1234567890", "Method/function failed. Returning: Color()"},
        {"#1z2z3z", "Condition \"r < 0.0f\" is true. Returning: Color()"},
        {"#0z0000", "Condition \"r < 0.0f\" is true. Returning: Color()"},
        {"00g000", "Condition \"g < 0.0f\" is true. Returning: Color()"},
        {"#01x", "Condition \"b < 0.0f\" is true. Returning: Color()"},
        {"123-", "Condition \"a < 0.0f\" is true. Returning: Color()"},
        {"#112233 z", "Condition \"a < 0.0f\" is true. Returning: Color()"},
        {"##12345", "Condition \"r < 0.0f\" is true. Returning: Color()"},
    };
    for (const BadHtmlCase &c : cases) {
        ErrorCapture errors;
        EXPECT_EQ(Color::html(c.code), Color()) << c.code;
        ASSERT_EQ(errors.reports.size(), 1u) << c.code;
        EXPECT_EQ(errors.reports[0].function, "html");
        EXPECT_EQ(errors.reports[0].error, c.error) << c.code;
        // The message quotes the caller's text unchanged, "#" included.
        EXPECT_EQ(errors.reports[0].message, "Invalid color code: " + std::string(c.code) + ".");
    }
}

TEST(ColorValue, HtmlJudgesWholeCharacters) {
    // U+FF21 (fullwidth A) must not pass as the digit A.
    String code = "#12345";
    // After the # the six characters split as 12, 34 and 5 plus the wide letter, so blue is the
    // channel that fails.
    code += char32_t(0xFF21);
    ErrorCapture errors;
    EXPECT_EQ(Color::html(code), Color());
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].error, "Condition \"b < 0.0f\" is true. Returning: Color()");
    EXPECT_FALSE(Color::html_is_valid(code));
}

TEST(ColorValue, HtmlIsValid) {
    const struct {
        const char *code;
        bool valid;
    } cases[] = {
        {"ABCDEF", true},    {"#abc", true},   {"abcd", true}, {"#12345678", true}, {"#12345", false},
        {"ABCDEG", false},   {"#", false},     {"", false},    {"##abc", false},    {"12 456", false},
        {"#1234567", false}, {"abcde", false}, {"#0", false},
    };
    ErrorCapture errors;
    for (const auto &c : cases) {
        EXPECT_EQ(Color::html_is_valid(c.code), c.valid) << c.code;
    }
    EXPECT_TRUE(errors.reports.empty());
}

TEST(ColorValue, NamedColorTable) {
    // 146 rows, indices 0 to 145.
    EXPECT_EQ(Color::get_named_color_count(), 146);
    EXPECT_EQ(to_std(Color::get_named_color_name(0)), "ALICE_BLUE");
    EXPECT_EQ(to_std(Color::get_named_color_name(145)), "YELLOW_GREEN");
    EXPECT_EQ(Color::get_named_color(0), Color::hex(0xF0F8FFFF));

    // Every row's name finds that row.
    for (int i = 0; i < Color::get_named_color_count(); i++) {
        // A duplicate name would send at least one index to another row and fail here.
        EXPECT_EQ(Color::find_named_color(Color::get_named_color_name(i)), i) << i;
    }
}

TEST(ColorValue, NamedColorValues) {
    const struct {
        const char *name;
        uint32_t rgba;
    } cases[] = {
        {"GRAY", 0xBEBEBEFF},      {"WEB_GRAY", 0x808080FF},   {"GREEN", 0x00FF00FF},
        {"WEB_GREEN", 0x008000FF}, {"MAROON", 0xB03060FF},     {"WEB_MAROON", 0x800000FF},
        {"PURPLE", 0xA020F0FF},    {"WEB_PURPLE", 0x800080FF}, {"TRANSPARENT", 0xFFFFFF00},
        {"SEA_GREEN", 0x2E8B57FF}, {"SEASHELL", 0xFFF5EEFF},   {"REBECCA_PURPLE", 0x663399FF},
    };
    for (const auto &c : cases) {
        // Each name goes through named and is compared with its 0xRRGGBBAA value; TRANSPARENT is
        // white with zero alpha.
        EXPECT_EQ(Color::named(c.name), Color::hex(c.rgba)) << c.name;
    }
}

TEST(ColorValue, FindNamedColorNormalisesTheName) {
    const int dark_slate_gray = Color::find_named_color("DARK_SLATE_GRAY");
    ASSERT_GE(dark_slate_gray, 0);
    EXPECT_EQ(to_std(Color::get_named_color_name(dark_slate_gray)), "DARK_SLATE_GRAY");

    // Case, spaces, hyphens, dots, apostrophes, underscores and surrounding spaces are all ignored
    // when matching.
    const char *spellings[] = {"Dark Slate-Gray", "dark_slate_gray", "DARKSLATEGRAY", "dark.slate'gray",
                               " darkslategray "};
    for (const char *spelling : spellings) {
        EXPECT_EQ(Color::find_named_color(spelling), dark_slate_gray) << spelling;
    }
    const char *alice[] = {"Alice Blue", "alice-blue", "ALICE_BLUE", "aliceblue"};
    for (const char *spelling : alice) {
        EXPECT_EQ(Color::find_named_color(spelling), 0) << spelling;
    }

    ErrorCapture errors;
    EXPECT_EQ(Color::find_named_color("nope"), -1);
    EXPECT_EQ(Color::find_named_color(""), -1);
    // Only punctuation and case are normalised, not words: "grey" does not match "gray".
    EXPECT_EQ(Color::find_named_color("dark slate grey"), -1);
    EXPECT_TRUE(errors.reports.empty());
}

TEST(ColorValue, NamedReportsUnknownNames) {
    EXPECT_EQ(Color::named("red"), Color(1, 0, 0, 1));
    EXPECT_EQ(Color::named("Transparent"), Color(1, 1, 1, 0));

    ErrorCapture errors;
    // Unlike find_named_color, named reports an unknown name once and returns the default opaque
    // black.
    EXPECT_EQ(Color::named("nope"), Color());
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].function, "named");
    EXPECT_EQ(errors.reports[0].error, "Method/function failed. Returning: Color()");
    EXPECT_EQ(errors.reports[0].message, "Invalid color name: nope.");
}

TEST(ColorValue, NamedColorIndexChecks) {
    // 146 is one past the last row and −1 is below the first; each of the two calls reports once
    // with the same bounds text.
    for (int index : {146, -1}) {
        ErrorCapture errors;
        EXPECT_EQ(Color::get_named_color(index), Color());
        EXPECT_TRUE(Color::get_named_color_name(index).is_empty());
        ASSERT_EQ(errors.reports.size(), 2u);
        const std::string expected =
            "Index p_idx = " + std::to_string(index) + " is out of bounds (get_named_color_count() = 146).";
        EXPECT_EQ(errors.reports[0].function, "get_named_color");
        EXPECT_EQ(errors.reports[0].error, expected);
        EXPECT_EQ(errors.reports[1].function, "get_named_color_name");
        EXPECT_EQ(errors.reports[1].error, expected);
    }
}

TEST(ColorValue, TextFormUsesFourDecimals) {
    // Four decimals round 0.123456 to 0.1235 and 0.00004 to 0.0; whole numbers keep ".0", and NaN
    // and infinity print as nan and inf.
    const struct {
        Color color;
        const char *expected;
    } cases[] = {
        {Color(1, 0.5f, 0, 1), "(1.0, 0.5, 0.0, 1.0)"},
        {Color(0.123456f, 0.00004f, 2, 0.33333f), "(0.1235, 0.0, 2.0, 0.3333)"},
        {Color(NAN_F, std::numeric_limits<float>::infinity(), 0, 1), "(nan, inf, 0.0, 1.0)"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(to_std(c.color), c.expected);
    }
}

} // namespace math_color_test
