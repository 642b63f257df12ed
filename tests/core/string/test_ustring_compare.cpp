/*
 * Checks String's six ordering comparisons, its per-character case mapping and character classes,
 * the compound-word splitting behind the case-style converters, and the subsequence,
 * bigram-similarity and wildcard-match helpers. Each table-driven test builds both operands from
 * plain C strings and checks every method against one row. SCOPED_TRACE names the pair, so a
 * failing row can be told apart from the other loop iterations.
 */
#include "core/string/char_utils.h"
#include "core/string/ustring.h"

#include "string_test_utils.h"

#include <gtest/gtest.h>

TEST(StringCompare, Orders) {
    // Each expected value is the sign of the comparison, -1, 0 or 1, with one column per method in
    // the order the loop calls them.
    struct Case {
        const char *a;
        const char *b;
        int casecmp, nocasecmp, natural, naturalno, file, fileno;
    };
    // These rows pick out the cases that tell the methods apart. "file10" vs "file9" is -1 by code
    // point but 1 in natural and file order, since 10 > 9. "file09" and "file9" compare equal
    // there despite the leading zero. File order puts dot-led names first and puts "_b" before "a"
    // in both cases. nocasecmp puts "_b" after "a", which matches comparing uppercased code
    // points: '_' is 0x5F and 'A' is 0x41.
    const Case cases[] = {
        {"a", "A", 1, 0, 1, 0, 1, 0},
        {"ab", "abc", -1, -1, -1, -1, -1, -1},
        {"", "", 0, 0, 0, 0, 0, 0},
        {"", "a", -1, -1, -1, -1, -1, -1},
        {"a", "", 1, 1, 1, 1, 1, 1},
        {"file10", "File9", 1, -1, 1, 1, 1, 1},
        {"file10", "file9", -1, -1, 1, 1, 1, 1},
        {"file09", "file9", -1, -1, 0, 0, 0, 0},
        {"a1", "aa", -1, -1, -1, -1, -1, -1},
        {"a2b", "a10", 1, 1, -1, -1, -1, -1},
        {"img_1.png", "img_a.png", -1, -1, -1, -1, -1, -1},
        {"x", ".x", 1, 1, 1, 1, 1, 1},
        {"..", ".x", -1, -1, -1, -1, -1, -1},
        {".", ".", 0, 0, 0, 0, 0, 0},
        {".", "..", -1, -1, -1, -1, -1, -1},
        {"_b", "a", -1, 1, -1, 1, -1, -1},
        {"a", "_b", 1, -1, 1, -1, 1, 1},
        {"_a", ".a", 1, 1, 1, 1, 1, 1},
        {"__x", "_x", -1, 1, -1, 1, -1, -1},
        {"_", "", 1, 1, 1, 1, 1, 1},
        {"B", "a", -1, 1, -1, 1, -1, 1},
    };
    for (const Case &c : cases) {
        // Adds "a vs b" to any failure reported inside this iteration.
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const String a(c.a);
        const String b(c.b);
        EXPECT_EQ(a.casecmp_to(b), c.casecmp);
        EXPECT_EQ(a.nocasecmp_to(b), c.nocasecmp);
        EXPECT_EQ(a.naturalcasecmp_to(b), c.natural);
        EXPECT_EQ(a.naturalnocasecmp_to(b), c.naturalno);
        EXPECT_EQ(a.filecasecmp_to(b), c.file);
        EXPECT_EQ(a.filenocasecmp_to(b), c.fileno);
    }
}

TEST(StringCompare, CaseMappingsAndClasses) {
    // A code point with no one-character uppercase form, such as 0xDF, maps to itself. The
    // titlecase 0x1C5 maps to the same uppercase 0x1C4 as its lowercase 0x1C6 does.
    EXPECT_EQ(String::char_uppercase(0xdf), char32_t(0xdf));
    EXPECT_EQ(String::char_uppercase(0x1c6), char32_t(0x1c4));
    EXPECT_EQ(String::char_uppercase(0x1c5), char32_t(0x1c4));
    EXPECT_EQ(String::char_uppercase(0x1f80), char32_t(0x1f88));
    // 0x130 is its own uppercase but lowercases to ASCII 'i', so mapping it down and back up does
    // not return it.
    EXPECT_EQ(String::char_uppercase(0x130), char32_t(0x130));
    EXPECT_EQ(String::char_lowercase(0x130), char32_t(0x69));
    EXPECT_EQ(String::char_lowercase(0x2160), char32_t(0x2170));
    EXPECT_EQ(String::char_lowercase('Q'), char32_t('q'));
    // The highest code point has no mapping and passes through unchanged.
    EXPECT_EQ(String::char_uppercase(0x10ffff), char32_t(0x10ffff));
    EXPECT_TRUE(char_is_upper(0x2160));
    EXPECT_TRUE(char_is_lower(0xaa));
    EXPECT_TRUE(char_is_lower(0x2b0));
    EXPECT_FALSE(char_is_upper('5'));
    EXPECT_FALSE(char_is_lower(0x5d0));
    EXPECT_TRUE(char_is_space(0x200b));
    EXPECT_FALSE(char_is_space(0x200c));
    // A digit code point outside ASCII is not counted as a digit here.
    EXPECT_FALSE(char_is_digit(0x663));

    // to_upper maps non-ASCII letters too, so the UTF-8 letter C3 A9 becomes C3 89.
    EXPECT_EQ(string_test_utf8(String::utf8("\xc3\xa9t\xc3\xa9 Ab").to_upper()), "\xc3\x89T\xc3\x89 AB");
    EXPECT_EQ(string_test_utf8(String("MiXeD").to_lower()), "mixed");
    const String empty;
    // An empty string stays empty instead of reporting an error.
    EXPECT_TRUE(empty.to_upper().is_empty());
}

TEST(StringCompare, CompoundWordsAndStyles) {
    struct Case {
        const char *input;
        const char *separated;
    };
    // A digit run splits off from the letters before it. A string that starts with digits keeps
    // the next letter with them when that letter is uppercase ("2DNode" gives "2d node"), but not
    // when it is lowercase ("2dsprite" gives "2 dsprite"). An all-caps run splits before the
    // capital of the word that follows it, as in "XMLReader2".
    const Case separated[] = {
        {"XMLReader2", "xml reader 2"}, {"Vector3i", "vector 3i"},   {"2DNode", "2d node"},
        {"2dsprite", "2 dsprite"},      {"Node2D", "node 2d"},       {"kebab-case", "kebab case"},
        {"snake_case", "snake case"},   {"camelCase", "camel case"}, {"", ""},
    };
    for (const Case &c : separated) {
        EXPECT_EQ(string_test_utf8(String(c.input)._separate_compound_words()), c.separated) << c.input;
    }
    // A no-break space (C2 A0) counts as a word separator and comes out as a plain space.
    EXPECT_EQ(string_test_utf8(String::utf8("a\xc2\xa0"
                                            "b")
                                   ._separate_compound_words()),
              "a b");

    // A leading space becomes an underscore instead of being dropped.
    EXPECT_EQ(string_test_utf8(String(" x").to_snake_case()), "_x");
    EXPECT_EQ(string_test_utf8(String("a--b").to_kebab_case()), "a--b");
    // capitalize trims the edges and turns underscores into word gaps, folding repeated ones
    // ("a__b" gives "A B"). It also lowercases each word after its first letter.
    EXPECT_EQ(string_test_utf8(String("  x  ").capitalize()), "X");
    EXPECT_EQ(string_test_utf8(String("snake_case_text").capitalize()), "Snake Case Text");
    EXPECT_EQ(string_test_utf8(String("XMLReader").capitalize()), "Xml Reader");
    EXPECT_EQ(string_test_utf8(String("a__b").capitalize()), "A B");
    // Here a digit suffix stays glued to its word, unlike in _separate_compound_words.
    EXPECT_EQ(string_test_utf8(String("node_2d").to_pascal_case()), "Node2d");
    EXPECT_EQ(string_test_utf8(String("Node2D").to_camel_case()), "node2d");
    EXPECT_EQ(string_test_utf8(String("snake_case_text").to_camel_case()), "snakeCaseText");
    EXPECT_EQ(string_test_utf8(String().to_camel_case()), "");
}

TEST(StringCompare, SubsequenceSimilarityAndMatch) {
    // The empty string is a subsequence of any string, itself included.
    EXPECT_TRUE(String().is_subsequence_of(String()));
    EXPECT_TRUE(String("ace").is_subsequence_of("abcde"));
    EXPECT_FALSE(String("aec").is_subsequence_of("abcde"));
    EXPECT_FALSE(String("abc").is_subsequence_of("ab"));
    // The n variant ignores case and the plain one does not.
    EXPECT_TRUE(String("ACE").is_subsequence_ofn("abcde"));
    EXPECT_FALSE(String("ACE").is_subsequence_of("abcde"));

    // The expected values fit twice the shared bigrams over the total bigram count. "ab" vs "abc"
    // gives 2*1/(1+2) = 2/3, and "aa" vs "aaaa" gives 2*1/(1+3) = 0.5, with the shared "aa"
    // counted once. A one-character string has no bigrams, so it scores 0 against any string
    // except an equal one.
    EXPECT_FLOAT_EQ(String().similarity(String()), 1.0f);
    EXPECT_FLOAT_EQ(String("a").similarity("a"), 1.0f);
    EXPECT_FLOAT_EQ(String("a").similarity("b"), 0.0f);
    EXPECT_FLOAT_EQ(String("a").similarity("ab"), 0.0f);
    EXPECT_FLOAT_EQ(String("ab").similarity("abc"), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(String("aa").similarity("aaaa"), 0.5f);
    EXPECT_EQ(String("abc").bigrams().size(), 2);
    EXPECT_EQ(string_test_utf8(String("abc").bigrams()[1]), "bc");
    EXPECT_TRUE(String("a").bigrams().is_empty());

    struct Case {
        const char *subject;
        const char *pattern;
        bool match, matchn;
    };
    // A pattern must cover the whole subject. "*b" fails on "abc" because the c is left over, and
    // "?" needs exactly one character, so "?.txt" rejects ".txt". "*" does not match an empty
    // subject, and an empty pattern matches nothing. Of the two methods, only matchn ignores case.
    const Case cases[] = {
        {"a.b.txt", "*.txt", true, true}, {".txt", "?.txt", false, false}, {"file.txt", "file?txt", false, false},
        {"", "*", false, false},          {"abc", "", false, false},       {"a.txt", "*.TXT", false, true},
        {"abc", "a*c", true, true},       {"abc", "a*", true, true},       {"abc", "*b", false, false},
        {"abxbc", "*b?", true, true},     {"ab", "a?", true, true},        {"a", "a?", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.subject) + " ~ " + c.pattern);
        EXPECT_EQ(String(c.subject).match(c.pattern), c.match);
        EXPECT_EQ(String(c.subject).matchn(c.pattern), c.matchn);
    }
}
