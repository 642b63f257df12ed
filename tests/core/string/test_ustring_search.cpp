/*
 * Tests String's search, cut, slice, split and join members against expected values, mostly in
 * small tables. Table-driven tests run each row under SCOPED_TRACE so a failure names its input.
 * Two helpers convert between Vector<String> and std::vector, so results compare with string
 * literals in EXPECT_EQ. The expectations fix edge behaviour: negative starts, empty needles and
 * splitters, indices past the end, and whole results that share the source buffer.
 */
#include "core/string/ustring.h"

#include "string_test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Converts each part to UTF-8 through string_test_utf8 and keeps the order, so a split result
// compares directly with a std::vector of literals.
std::vector<std::string> search_test_parts(const Vector<String> &p_parts) {
    std::vector<std::string> out;
    for (int i = 0; i < p_parts.size(); i++) {
        out.push_back(string_test_utf8(p_parts[i]));
    }
    return out;
}

// Builds a Vector<String> from C strings in the given order, for findmk and join arguments.
Vector<String> search_test_vector(const std::vector<const char *> &p_items) {
    Vector<String> out;
    for (const char *item : p_items) {
        out.push_back(String(item));
    }
    return out;
}

} // namespace

TEST(StringSearch, FindForwardAndBackward) {
    // One row per text, needle and start position, with the expected result of find, rfind, findn
    // and rfindn; -1 means no match.
    struct Case {
        const char *text;
        const char *needle;
        int from;
        int find, rfind, findn, rfindn;
    };
    // An empty needle, a start equal to the length and a needle longer than the text all give -1.
    // A negative start counts back from the last position where the needle still fits: for "abc"
    // and "bc", -1 means 1. For "abab" and "ab", -2 means 1, so find moves forward to 2 and rfind
    // moves back to 0.
    const Case cases[] = {
        {"abc", "", 0, -1, -1, -1, -1},     {"abc", "c", -1, 2, 2, 2, 2},     {"abc", "bc", -1, 1, 1, 1, 1},
        {"abc", "b", 3, -1, -1, -1, -1},    {"abc", "a", -4, -1, -1, -1, -1}, {"abab", "a", -1, -1, 2, -1, 2},
        {"abab", "a", 1, 2, 0, 2, 0},       {"abab", "ab", -2, 2, 0, 2, 0},   {"abc", "B", 0, -1, -1, 1, -1},
        {"abc", "B", -1, -1, -1, -1, 1},    {"aAa", "A", -1, -1, 1, 2, 2},    {"", "a", 0, -1, -1, -1, -1},
        {"xyz", "xyzw", 0, -1, -1, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.needle + " from " + std::to_string(c.from));
        const String text(c.text);
        // find and findn are checked through both the String and the C-string overloads, which
        // must agree; rfind and rfindn are checked through the String overload only.
        EXPECT_EQ(text.find(String(c.needle), c.from), c.find);
        EXPECT_EQ(text.find(c.needle, c.from), c.find);
        EXPECT_EQ(text.rfind(String(c.needle), c.from), c.rfind);
        EXPECT_EQ(text.findn(String(c.needle), c.from), c.findn);
        EXPECT_EQ(text.findn(c.needle, c.from), c.findn);
        EXPECT_EQ(text.rfindn(String(c.needle), c.from), c.rfindn);
    }
    // Case-blind search maps beyond ASCII.
    EXPECT_EQ(String::utf8("x\xc3\x89t\xc3\xa9").findn(String::utf8("\xc3\xa9T")), 1);
}

TEST(StringSearch, CharsAndKeys) {
    // For single characters -1 is the last index, and -4 on three characters is out of range. A
    // start past the end makes rfind_char return -1 rather than clamp.
    EXPECT_EQ(String("abc").find_char('c', -1), 2);
    EXPECT_EQ(String("abc").find_char('a', 1), -1);
    EXPECT_EQ(String("abc").find_char('a', -4), -1);
    EXPECT_EQ(String("abc").rfind_char('a', 5), -1);
    EXPECT_EQ(String("abca").rfind_char('a', -1), 3);
    EXPECT_EQ(String("abca").rfind_char('a', 2), 0);
    EXPECT_EQ(String().rfind_char('a'), -1);

    // -7 is a sentinel that shows whether findmk wrote the index of the matching key.
    int key = -7;
    // The earliest match among all keys wins, not the first key: "bc" at 1 beats "cd" at 2, so
    // both the position and the key index are 1.
    EXPECT_EQ(String("abcd").findmk(search_test_vector({"cd", "bc"}), 0, &key), 1);
    EXPECT_EQ(key, 1);
    // An empty key matches at the start position itself, unlike an empty needle in find.
    EXPECT_EQ(String("abc").findmk(search_test_vector({"x", ""}), 1, &key), 1);
    EXPECT_EQ(key, 1);
    key = -7;
    // With no match the result is -1 and the key is left unwritten, so it still holds -7.
    EXPECT_EQ(String("abc").findmk(search_test_vector({"cd"}), 0, &key), -1);
    EXPECT_EQ(key, -7);
    // An empty key list and a negative start both give -1.
    EXPECT_EQ(String("abc").findmk(Vector<String>(), 0, &key), -1);
    EXPECT_EQ(String("abc").findmk(search_test_vector({"a"}), -1, &key), -1);
}

TEST(StringSearch, CountsAndTests) {
    // Matches do not overlap, so "aaaa" holds "aa" twice, not three times, and an end of 0 means
    // the end of the string.
    EXPECT_EQ(String("aaaa").count("aa", 0, 0), 2);
    // The range is half-open: from 1 to 3 covers indices 1 and 2.
    EXPECT_EQ(String("aaaa").count("a", 1, 3), 2);
    // A reversed range or a negative start counts nothing.
    EXPECT_EQ(String("aaaa").count("a", 3, 1), 0);
    EXPECT_EQ(String("aaaa").count("a", -1, 0), 0);
    EXPECT_EQ(String("aAa").countn("A", 0, 0), 3);
    EXPECT_EQ(String("a").count("aa"), 0);

    // An empty prefix or suffix matches, even on an empty string, while a null C string matches
    // nothing.
    EXPECT_TRUE(String().begins_with(String()));
    EXPECT_TRUE(String().ends_with(""));
    EXPECT_TRUE(String("abc").begins_with("ab"));
    EXPECT_FALSE(String("abc").begins_with("abcd"));
    EXPECT_FALSE(String("abc").begins_with(static_cast<const char *>(nullptr)));
    EXPECT_FALSE(String("abc").ends_with(static_cast<const char *>(nullptr)));
    EXPECT_TRUE(String("abc").ends_with(String("bc")));
    EXPECT_FALSE(String("abc").ends_with("abcd"));
    // The text must both begin and end with the argument, and the two may overlap completely, as
    // "a" in "a" does. "aba" begins with "ab" but does not end with it.
    EXPECT_TRUE(String("ab").is_enclosed_in("ab"));
    EXPECT_TRUE(String("a").is_enclosed_in("a"));
    EXPECT_FALSE(String("aba").is_enclosed_in("ab"));
}

TEST(StringSearch, Cutting) {
    const String abc("abc");
    struct Case {
        String result;
        const char *expected;
    };
    // substr with a negative length runs to the end, and a longer length is clamped. A start at or
    // past the end, or a negative start, gives "". left and right with a negative count drop that
    // many characters from the other side: left(-1) on "abc" gives "ab" and right(-1) gives "bc".
    const Case cases[] = {
        {abc.substr(1, -1), "bc"}, {abc.substr(1, 10), "bc"}, {abc.substr(3, 1), ""}, {abc.substr(-1, 2), ""},
        {abc.substr(0, 0), ""},    {abc.left(-1), "ab"},      {abc.left(10), "abc"},  {abc.left(0), ""},
        {abc.right(-1), "bc"},     {abc.right(2), "bc"},      {abc.right(-5), ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(string_test_utf8(c.result), c.expected);
    }
    // Whole results share the buffer.
    EXPECT_EQ(abc.substr(0, 10).ptr(), abc.ptr());
    EXPECT_EQ(abc.left(3).ptr(), abc.ptr());
}

TEST(StringSearch, Slices) {
    const String text("a,b,,c");
    // "a,b,,c" has 4 slices, counting the empty one between the commas. An empty string or an
    // empty delimiter counts 0, and a text without the delimiter counts 1.
    EXPECT_EQ(text.get_slice_count(","), 4);
    EXPECT_EQ(String().get_slice_count(","), 0);
    EXPECT_EQ(String("abc").get_slice_count(String(",")), 1);
    EXPECT_EQ(String("abc").get_slice_count(""), 0);
    // The fifth entry reads index 4, one past the last slice, and expects "".
    const char *expected[] = {"a", "b", "", "c", ""};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(string_test_utf8(text.get_slice(",", i)), expected[i]) << i;
        EXPECT_EQ(string_test_utf8(text.get_slicec(',', i)), expected[i]) << i;
    }
    EXPECT_EQ(string_test_utf8(String("a,b").get_slice(",", 2)), "");
    // With the delimiter absent, get_slice returns the whole text for any index, while get_slicec
    // returns it only for index 0.
    EXPECT_EQ(string_test_utf8(String("a,b").get_slice(";", 3)), "a,b");
    EXPECT_EQ(string_test_utf8(String("a,b").get_slicec(';', 0)), "a,b");
    EXPECT_EQ(string_test_utf8(String("a,b").get_slicec(';', 3)), "");
    EXPECT_EQ(string_test_utf8(String("a::b").get_slice(String("::"), 1)), "b");
    // A negative index gives "".
    EXPECT_EQ(string_test_utf8(text.get_slice(",", -1)), "");
}

TEST(StringSearch, SplitAndJoin) {
    using Parts = std::vector<std::string>;
    // Each row holds the expected parts of split and of rsplit for one text, splitter, allow_empty
    // flag and maxsplit, where 0 means no limit.
    struct Case {
        const char *text;
        const char *splitter;
        bool allow_empty;
        int maxsplit;
        Parts split;
        Parts rsplit;
    };
    // An empty splitter cuts between characters. maxsplit stops after that many cuts, counted from
    // the left for split and from the right for rsplit: "abc" with limit 1 gives "a","bc" and
    // "ab","c". With allow_empty false, empty parts at either end or in the middle are dropped,
    // and "" yields no parts at all.
    const Case cases[] = {
        {"a,,b", ",", true, 0, {"a", "", "b"}, {"a", "", "b"}},
        {"a,,b", ",", false, 0, {"a", "b"}, {"a", "b"}},
        {"", ",", true, 0, {""}, {""}},
        {"", ",", false, 0, {}, {}},
        {"abc", "", true, 0, {"a", "b", "c"}, {"a", "b", "c"}},
        {"abc", "", true, 1, {"a", "bc"}, {"ab", "c"}},
        {"a,b,c", ",", true, 1, {"a", "b,c"}, {"a,b", "c"}},
        {"a,,,", ",", false, 1, {"a"}, {"a"}},
        {",a", ",", false, 0, {"a"}, {"a"}},
        {"a,,b,", ",", false, 0, {"a", "b"}, {"a", "b"}},
        {"a<>b<>c", "<>", true, 0, {"a", "b", "c"}, {"a", "b", "c"}},
        {"", "", true, 0, {""}, {""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " by '" + c.splitter + "'");
        // split is checked with both splitter overloads, and rsplit with the C-string one.
        EXPECT_EQ(search_test_parts(String(c.text).split(c.splitter, c.allow_empty, c.maxsplit)), c.split);
        EXPECT_EQ(search_test_parts(String(c.text).split(String(c.splitter), c.allow_empty, c.maxsplit)), c.split);
        EXPECT_EQ(search_test_parts(String(c.text).rsplit(c.splitter, c.allow_empty, c.maxsplit)), c.rsplit);
    }

    // Tabs, newlines and runs of spaces all separate, and leading and trailing blanks yield no
    // parts.
    EXPECT_EQ(search_test_parts(String("  a\tb \n c  ").split_spaces()), (Parts{"a", "b", "c"}));
    EXPECT_EQ(search_test_parts(String("   ").split_spaces()), Parts{});
    // After maxsplit cuts, the rest is kept verbatim, inner and trailing spaces included.
    EXPECT_EQ(search_test_parts(String("a b  c ").split_spaces(1)), (Parts{"a", "b  c "}));

    EXPECT_EQ(string_test_utf8(String("-").join(search_test_vector({"a", "b", "c"}))), "a-b-c");
    EXPECT_EQ(string_test_utf8(String("-").join(Vector<String>())), "");
    const Vector<String> one = search_test_vector({"solo"});
    // Joining a single element returns that element's own buffer, since no separator is inserted.
    EXPECT_EQ(String(", ").join(one).ptr(), one[0].ptr());
}
