/*
 * Checks String's editing methods, which return edited strings: insertion, erasure, character and
 * substring replacement, repetition, stripping, trimming, indentation, padding and quoting. The
 * table builds every result up front and compares each one by index with its expected UTF-8 text.
 * A second test checks that results with nothing to change share the source's buffer. The last
 * test checks the error reports raised for invalid arguments.
 */
#include "core/string/ustring.h"

#include "string_test_utils.h"

#include <gtest/gtest.h>

TEST(StringEdit, EditsTable) {
    // abc appears in many rows, and each row calls a const method on it, so the rows cannot affect
    // one another.
    const String abc("abc");
    struct Case {
        String result;
        const char *expected;
    };
    // Insert and erase clamp positions past the end, but a negative insert position or an erase
    // start past the end leaves the text unchanged. Replacement scans left to right without
    // overlap, so "aaaa" with "aa" gives "bb", and an empty search string changes nothing. lstrip
    // removes any run of characters from the set, so "abacus" loses "aba". indent skips empty
    // lines. rpad adds the pad string once per missing character, so padding "x" to 3 with "ab"
    // gives length 5.
    const Case cases[] = {
        {abc.insert(1, "X"), "aXbc"},
        {abc.insert(10, "X"), "abcX"},
        {abc.insert(-1, "X"), "abc"},
        {abc.insert(0, ""), "abc"},
        {String().insert(3, "X"), "X"},
        {abc.erase(1, 1), "ac"},
        {abc.erase(1, 10), "a"},
        {abc.erase(5, 1), "abc"},
        {String("abcabc").remove_chars("ac"), "bb"},
        {abc.remove_char('x'), "abc"},
        {abc.remove_char(0), "abc"},
        {String("abcabc").remove_char('b'), "acac"},
        {String("abcab").replace_chars("ab", '-'), "--c--"},
        {String("abcab").replace_char('b', '+'), "a+ca+"},
        {String("aaaa").replace("aa", "b"), "bb"},
        {abc.replace("", "x"), "abc"},
        {String("a.b.c").replace(".", "::"), "a::b::c"},
        {String("aAa").replacen("A", "x"), "xxx"},
        {String("aaa").replace_first("a", "x"), "xaa"},
        {String("ab").repeat(3), "ababab"},
        {String("ab").repeat(0), ""},
        {String("xyz").repeat(7), "xyzxyzxyzxyzxyzxyzxyz"},
        {abc.reverse(), "cba"},
        {String("a").reverse(), "a"},
        {String(" \t a b \n").strip_edges(true, true), "a b"},
        {String("   ").strip_edges(), ""},
        {String("  a  ").strip_edges(true, false), "a  "},
        {String("  a  ").strip_edges(false, true), "  a"},
        {String("abacus").lstrip("ab"), "cus"},
        {String("ss").rstrip("s"), ""},
        {String("abc").lstrip(""), "abc"},
        {String("a\tb\nc").strip_escapes(), "abc"},
        {abc.trim_prefix("ab"), "c"},
        {String("xabc").trim_prefix("ab"), "xabc"},
        {abc.trim_suffix("bc"), "a"},
        {abc.trim_suffix("abc"), ""},
        {String("a\n\nb\n").indent("> "), "> a\n\n> b\n"},
        {String("a\n\nb").indent("  "), "  a\n\n  b"},
        {String().indent("x"), ""},
        {String("\n  a\n    b\n  ").dedent(), "\na\n  b\n"},
        {String("    a\n      b\n\n    c").dedent(), "a\n  b\n\nc"},
        {String("  a\n b").dedent(), "a\nb"},
        {String("a").dedent(), "a"},
        {String("42").lpad(5, "0"), "00042"},
        {String("42").lpad(1, "0"), "42"},
        {String("ab").rpad(4, "."), "ab.."},
        {String("x").rpad(3, "ab"), "xabab"},
        {String("a").quote("'"), "'a'"},
        {String("\"a\"").unquote(), "a"},
        {String("'a'").unquote(), "a"},
        {String("\"").unquote(), ""},
        {String("\"a'").unquote(), "\"a'"},
    };
    // The index in the message identifies the failing row.
    for (size_t i = 0; i < std::size(cases); i++) {
        EXPECT_EQ(string_test_utf8(cases[i].result), cases[i].expected) << "case " << i;
    }
    // A lone quote character counts as quoted, which is why unquote turns it into an empty string.
    // Mismatched quotes do not count.
    EXPECT_TRUE(String("\"").is_quoted());
    EXPECT_FALSE(String("\"a'").is_quoted());
    // A leading no-break space is text, not white space.
    EXPECT_EQ(String::utf8("\xc2\xa0x ").strip_edges().length(), 2);
}

// Each call finds nothing to change, and the pointer check shows that the result refers to the
// same storage as text rather than to a new copy.
TEST(StringEdit, UnchangedResultsShareTheBuffer) {
    const String text("keep me");
    EXPECT_EQ(text.replace("zz", "y").ptr(), text.ptr());
    EXPECT_EQ(text.remove_chars("xyz").ptr(), text.ptr());
    EXPECT_EQ(text.replace_char('z', 'y').ptr(), text.ptr());
    EXPECT_EQ(text.strip_edges().ptr(), text.ptr());
    EXPECT_EQ(text.repeat(1).ptr(), text.ptr());
    EXPECT_EQ(text.trim_prefix("x").ptr(), text.ptr());
}

TEST(StringEdit, BadArgumentsReport) {
    StringTestReports reports;
    // A negative start or count returns an empty string with a report. A NUL replacement character
    // returns the text unchanged with a report. The five reports arrive in call order.
    EXPECT_EQ(string_test_utf8(String("abc").erase(-1, 1)), "");
    EXPECT_EQ(string_test_utf8(String("abc").erase(0, -2)), "");
    EXPECT_EQ(string_test_utf8(String("abc").replace_char('a', 0)), "abc");
    EXPECT_EQ(string_test_utf8(String("abc").replace_chars("ab", 0)), "abc");
    EXPECT_EQ(string_test_utf8(String("ab").repeat(-1)), "");
    ASSERT_EQ(reports.reports.size(), 5u);
    // The error field holds the failed condition and the value returned, while the message field
    // holds the user-facing text.
    EXPECT_EQ(reports.reports[0].error, "Condition \"p_pos < 0\" is true. Returning: \"\"");
    EXPECT_EQ(reports.reports[0].message,
              "Invalid starting position for `String.erase()`: -1. Starting position must be positive or zero.");
    EXPECT_EQ(reports.reports[1].message,
              "Invalid character count for `String.erase()`: -2. Character count must be positive or zero.");
    EXPECT_EQ(reports.reports[2].message, "`with` must not be the NUL character.");
    EXPECT_EQ(reports.reports[3].message, "`with` must not be the NUL character.");
    EXPECT_EQ(reports.reports[4].message, "Parameter count should be a positive number.");
}
