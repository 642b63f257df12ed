/*
 * Tests String's decoders (UTF-8, UTF-16, Latin-1, ASCII and UTF-32) and its encoders (ASCII,
 * Latin-1, UTF-8, UTF-16, byte buffers and the OS multibyte conversion). It also covers
 * concatenation, comparison, djb2 hashing, bounds reports and the fatal read past the buffer.
 * Decode cases append to an empty String while standard output is captured, then check the
 * returned Error, the resulting code units and the exact malformed-text lines. Those lines come in
 * a critical form, printed when characters were replaced, and a noncritical form, built by the
 * helpers in string_test_utils.h. Multibyte conversion goes through the OS, so one test installs a
 * subclass that returns fixed bytes and records what it was asked.
 */
#include "core/string/ustring.h"
#include "platform/macos/os_host.h"

#include "string_test_utils.h"

#include <gtest/gtest.h>

namespace {

constexpr char32_t FFFD = 0xfffd;

// One decode case; printed is the exact text expected on standard output.
struct Utf8Case {
    const char *name;
    std::vector<uint8_t> bytes;
    std::vector<char32_t> expected;
    Error result;
    std::string printed;
};

// Answers every multibyte conversion with fixed bytes and remembers what it was asked.
class StringTestMultibyteOS : public OS_Host {
public:
    // These are mutable because the override is const but still has to record its arguments.
    mutable std::string encoding;
    mutable std::vector<char32_t> text;

    // Ignores the encoding and the text, and always returns the same two bytes.
    Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const override {
        encoding = string_test_utf8(p_encoding);
        text = string_test_units(p_string);
        Vector<uint8_t> bytes;
        bytes.push_back(0x93);
        bytes.push_back('x');
        return bytes;
    }
};

} // namespace

// The table shows how the decoder resumes after an error. A lead byte rejected because of a bad or
// missing continuation becomes one FFFD, and decoding restarts at the next byte.
TEST(StringUtf8Decode, TableOfWellFormedAndMalformedInput) {
    // So in c3 28, c3 gives FFFD and 28 decodes as '('. A trailing continuation byte read as a
    // lead gives another FFFD and a critical "leading byte" line. In ed a0 80, a0 is refused after
    // ed, so a0 and 80 each give their own FFFD. Bytes cut off at the end report "Missing". For f5
    // 80 80 80, the lead decodes a value above the range, and the same three continuation bytes
    // are then reported again one by one.
    const Utf8Case cases[] = {
        {"two-byte e acute", {0x68, 0xc3, 0xa9, 0x6c, 0x6c, 0x6f}, {'h', 0xe9, 'l', 'l', 'o'}, OK, ""},
        {"byte-order mark skipped",
         {0xef, 0xbb, 0xbf, 0x68, 0xc3, 0xa9, 0x6c, 0x6c, 0x6f},
         {'h', 0xe9, 'l', 'l', 'o'},
         OK,
         ""},
        {"four-byte emoji", {0xf0, 0x9f, 0x98, 0x80}, {0x1f600}, OK, ""},
        {"encoded replacement char is valid", {0xef, 0xbf, 0xbd}, {FFFD}, OK, ""},
        {"bad continuation",
         {0xc3, 0x28},
         {FFFD, '('},
         ERR_INVALID_DATA,
         string_test_noncritical("Byte 28 is not a correct continuation byte after c3")},
        {"overlong pair",
         {0xc0, 0xaf},
         {FFFD, FFFD},
         ERR_INVALID_DATA,
         string_test_noncritical("Overlong encoding (c0 af)") +
             string_test_critical("Invalid UTF-8 leading byte (af)")},
        {"three-byte cut short",
         {0xe2, 0x82},
         {FFFD, FFFD},
         ERR_INVALID_DATA,
         string_test_critical("Missing e2 82 UTF-8 continuation byte") +
             string_test_critical("Invalid UTF-8 leading byte (82)")},
        {"two-byte at the end",
         {0x41, 0xc3},
         {'A', FFFD},
         ERR_INVALID_DATA,
         string_test_critical("Missing c3 UTF-8 continuation byte")},
        {"encoded surrogate",
         {0xed, 0xa0, 0x80},
         {FFFD, FFFD, FFFD},
         ERR_INVALID_DATA,
         string_test_noncritical("Byte a0 is not a correct continuation byte after ed") +
             string_test_critical("Invalid UTF-8 leading byte (a0)") +
             string_test_critical("Invalid UTF-8 leading byte (80)")},
        {"three-byte bad third byte",
         {0xe2, 0x82, 0x41},
         {FFFD, 'A'},
         ERR_INVALID_DATA,
         string_test_noncritical("Byte 41 is not a correct continuation byte after e2 82")},
        {"above U+10FFFF via F4",
         {0xf4, 0x90, 0x80, 0x80},
         {FFFD, FFFD, FFFD, FFFD},
         ERR_INVALID_DATA,
         string_test_noncritical("Byte 90 is not a correct continuation byte after f4") +
             string_test_critical("Invalid UTF-8 leading byte (90)") +
             string_test_critical("Invalid UTF-8 leading byte (80)") +
             string_test_critical("Invalid UTF-8 leading byte (80)")},
        {"F5 lead decodes past the range",
         {0xf5, 0x80, 0x80, 0x80},
         {FFFD, FFFD, FFFD, FFFD},
         ERR_INVALID_DATA,
         string_test_critical("Invalid unicode codepoint (1310720)") +
             string_test_critical("Invalid UTF-8 leading byte (80)") +
             string_test_critical("Invalid UTF-8 leading byte (80)") +
             string_test_critical("Invalid UTF-8 leading byte (80)")},
        {"four-byte missing last",
         {0xf0, 0x9f, 0x98},
         {FFFD, FFFD, FFFD},
         ERR_INVALID_DATA,
         string_test_critical("Missing f0 9f 98 UTF-8 continuation byte") +
             string_test_critical("Invalid UTF-8 leading byte (9f)") +
             string_test_critical("Invalid UTF-8 leading byte (98)")},
        {"four-byte bad last",
         {0xf0, 0x9f, 0x98, 0x41},
         {FFFD, 'A'},
         ERR_INVALID_DATA,
         string_test_noncritical("Byte 41 is not a correct continuation byte after f0 9f 98")},
        {"stray continuation and high lead",
         {0x80, 0xff},
         {FFFD, FFFD},
         ERR_INVALID_DATA,
         string_test_critical("Invalid UTF-8 leading byte (80)") +
             string_test_critical("Invalid UTF-8 leading byte (ff)")},
        {"zero byte stops decoding", {'a', 'b', 0, 'c', 'd'}, {'a', 'b'}, OK, ""},
        // Inside the length, a zero byte after a two-byte lead is an ordinary bad
        // byte, while longer sequences report it as missing.
        {"zero after a two-byte lead",
         {0xc3, 0x00, 'x'},
         {FFFD},
         ERR_INVALID_DATA,
         string_test_noncritical("Byte 0 is not a correct continuation byte after c3")},
        {"zero after a three-byte lead",
         {0xe2, 0x00, 'x'},
         {FFFD},
         ERR_INVALID_DATA,
         string_test_critical("Missing e2 UTF-8 continuation byte")},
    };

    for (const Utf8Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh string and a fresh capture for each case keep the cases apart.
        String s;
        StringTestPrints prints;
        // The length is passed explicitly, yet a zero byte inside it still ends the text.
        const Error err = s.append_utf8(reinterpret_cast<const char *>(c.bytes.data()), int(c.bytes.size()));
        EXPECT_EQ(prints.take(), c.printed);
        EXPECT_EQ(err, c.result);
        EXPECT_EQ(string_test_units(s), c.expected);
    }
}

TEST(StringUtf8Decode, LengthsAndNullInput) {
    String s = "x";
    // Null input fails and leaves the string unchanged.
    EXPECT_EQ(s.append_utf8(nullptr), ERR_INVALID_DATA);
    EXPECT_EQ(s, "x");

    // A negative length reads up to the terminator, after an optional mark.
    EXPECT_EQ(s.append_utf8("\xef\xbb\xbf"
                            "ab"),
              OK);
    EXPECT_EQ(s, "xab");
    // A length of 0 appends nothing. A byte-order mark alone, even with an explicit length,
    // appends nothing either.
    EXPECT_EQ(s.append_utf8("zz", 0), OK);
    EXPECT_EQ(s.append_utf8("\xef\xbb\xbf", 3), OK);
    EXPECT_EQ(s, "xab");

    // Empty UTF-8 onto the empty string leaves the terminator-only form, which equals the empty string.
    String empty;
    EXPECT_EQ(empty.append_utf8("", 0), OK);
    // Size 1 means that only the terminator is stored.
    EXPECT_EQ(empty.size(), 1);
    EXPECT_TRUE(empty.is_empty());
    EXPECT_EQ(empty, String());
    EXPECT_EQ(empty.hash(), String().hash());
}

TEST(StringUtf8Decode, RoundTripsMixedScripts) {
    const char *text = "Grüße, Ελληνικά, Русский, 日本語, 한국어, עברית, 😀🎮";
    const String s = String::utf8(text);
    EXPECT_EQ(std::string(s.utf8().get_data()), std::string(text));
    // Index 2 is ü (0xfc), and the last character is the four-byte emoji U+1F3AE.
    EXPECT_EQ(s.unicode_at(2), char32_t(0xfc));
    EXPECT_EQ(s.unicode_at(s.length() - 1), char32_t(0x1f3ae));
}

// Unlike UTF-8, unpaired surrogates are kept as they are. A lead followed by a plain unit gives no
// report. An unpaired trail, an unpaired lead before another lead, or a lead at the end gives a
// noncritical line and ERR_PARSE_ERROR. With the flag false and no mark, units are read
// byte-swapped, as 0x4100 becomes 'A'. A leading mark overrides the flag: 0xfffe swaps, 0xfeff
// keeps the order, and the mark itself is dropped.
TEST(StringUtf16Decode, PairsSurrogatesAndByteOrder) {
    struct Case {
        const char *name;
        std::vector<char16_t> units;
        bool little_endian;
        std::vector<char32_t> expected;
        Error result;
        std::string printed;
    };
    const Case cases[] = {
        {"pair", {0xd83d, 0xde00}, true, {0x1f600}, OK, ""},
        {"lead before a plain unit", {0xd83d, 0x0041}, true, {0xd83d, 'A'}, OK, ""},
        {"lone trail",
         {0xde00},
         true,
         {0xde00},
         ERR_PARSE_ERROR,
         string_test_noncritical("Unpaired trail surrogate (0 [lead?] de00)")},
        {"two leads then a trail",
         {0xd800, 0xd801, 0xdc00},
         true,
         {0xd800, 0x10400},
         ERR_PARSE_ERROR,
         string_test_noncritical("Unpaired lead surrogate (d800 [trail?] d801)")},
        {"lead at the end",
         {0x41, 0xd800},
         true,
         {'A', 0xd800},
         ERR_PARSE_ERROR,
         string_test_noncritical("Unpaired lead surrogate (d800 [eol])")},
        {"swapped mark orders the swap", {0xfffe, 0x4100}, true, {'A'}, OK, ""},
        {"native mark keeps the order", {0xfeff, 0x0041}, false, {'A'}, OK, ""},
        {"big-endian default", {0x4100, 0x4200}, false, {'A', 'B'}, OK, ""},
        {"only a mark", {0xfeff}, true, {}, OK, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        String s;
        StringTestPrints prints;
        const Error err = s.append_utf16(c.units.data(), int(c.units.size()), c.little_endian);
        EXPECT_EQ(prints.take(), c.printed);
        EXPECT_EQ(err, c.result);
        EXPECT_EQ(string_test_units(s), c.expected);
    }

    String s = "x";
    // Null fails. The terminated overload then appends and pairs the surrogates into U+1F600.
    EXPECT_EQ(s.append_utf16(nullptr), ERR_INVALID_DATA);
    EXPECT_EQ(s.append_utf16(u"y\U0001F600"), OK);
    EXPECT_EQ(string_test_units(s), (std::vector<char32_t>{'x', 'y', 0x1f600}));
}

TEST(StringLatin1AsciiUtf32, AppendsAndReplacements) {
    // C strings are Latin-1: the UTF-8 bytes of é stay two characters.
    EXPECT_EQ(string_test_units(String("\xc3\xa9")), (std::vector<char32_t>{0xc3, 0xa9}));
    EXPECT_NE(String("\xc3\xa9"), String::utf8("\xc3\xa9"));
    EXPECT_TRUE(String(static_cast<const char *>(nullptr)).is_empty());

    {
        StringTestPrints prints;
        String s;
        // The byte 0x80 is outside ASCII, so it becomes FFFD with a critical line, and the call
        // fails.
        EXPECT_EQ(s.append_ascii(Span<char>("a\x80", 2)), ERR_INVALID_DATA);
        EXPECT_EQ(prints.take(), string_test_critical("Invalid ASCII codepoint (80)"));
        EXPECT_EQ(string_test_units(s), (std::vector<char32_t>{'a', FFFD}));
    }
    {
        StringTestPrints prints;
        String s;
        const char with_nul[] = {'a', 0, 'b'};
        // A NUL inside the given length becomes FFFD with a critical line, but the result is still
        // OK.
        EXPECT_EQ(s.append_ascii(Span<char>(with_nul, 3)), OK);
        EXPECT_EQ(prints.take(), string_test_critical("Unexpected NUL character"));
        EXPECT_EQ(string_test_units(s), (std::vector<char32_t>{'a', FFFD, 'b'}));
    }
    {
        StringTestPrints prints;
        String s;
        const char32_t units[] = {0x41, 0, 0xd800, 0x110000};
        // A NUL, a lone surrogate and a value above U+10FFFF each become FFFD with a critical
        // line, and the result is ERR_PARSE_ERROR.
        EXPECT_EQ(s.append_utf32(Span<char32_t>(units, 4)), ERR_PARSE_ERROR);
        EXPECT_EQ(prints.take(), string_test_critical("Unexpected NUL character") +
                                     string_test_critical("Unpaired surrogate (d800)") +
                                     string_test_critical("Invalid unicode codepoint (110000)"));
        EXPECT_EQ(string_test_units(s), (std::vector<char32_t>{'A', FFFD, FFFD, FFFD}));
    }
}

TEST(StringEncode, AsciiAndLatin1) {
    const String e_acute = String::utf8("\xc3\xa9");
    StringTestPrints prints;
    // Without Latin-1, é cannot be represented: it becomes a space and a noncritical line is
    // printed.
    const CharString plain = e_acute.ascii(false);
    EXPECT_EQ(prints.take(),
              string_test_noncritical("Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1"));
    EXPECT_EQ(std::string(plain.get_data()), " ");
    // With Latin-1 allowed, é is the single byte 0xe9.
    const CharString extended = e_acute.ascii(true);
    ASSERT_EQ(extended.length(), 1);
    EXPECT_EQ(uint8_t(extended[0]), 0xe9);
    EXPECT_TRUE(String().ascii().is_empty());
    EXPECT_EQ(String().to_ascii_buffer().size(), 0);
}

TEST(StringEncode, Utf8OutOfRangeValues) {
    // Writes the unit straight into the buffer so that the decoders' range checks are bypassed.
    const auto encode = [](char32_t p_unit) {
        String s = "x";
        s.ptrw()[0] = p_unit;
        const CharString cs = s.utf8();
        return std::vector<uint8_t>(cs.get_data(), cs.get_data() + cs.length());
    };
    EXPECT_EQ(encode(0xfffd), (std::vector<uint8_t>{0xef, 0xbf, 0xbd}));
    EXPECT_EQ(encode(0x7ff), (std::vector<uint8_t>{0xdf, 0xbf}));
    // Surrogate values and values up to 0x1FFFFF are written without a report.
    EXPECT_EQ(encode(0xd800), (std::vector<uint8_t>{0xed, 0xa0, 0x80}));
    EXPECT_EQ(encode(0x110000), (std::vector<uint8_t>{0xf4, 0x90, 0x80, 0x80}));
    {
        StringTestPrints prints;
        // Values above 0x1FFFFF still get the five- or six-byte forms, each with a noncritical
        // line.
        EXPECT_EQ(encode(0x7fffffff), (std::vector<uint8_t>{0xfd, 0xbf, 0xbf, 0xbf, 0xbf, 0xbf}));
        EXPECT_EQ(prints.take(), string_test_noncritical("Invalid unicode codepoint (7fffffff)"));
    }
    {
        StringTestPrints prints;
        EXPECT_EQ(encode(0x3ffffff), (std::vector<uint8_t>{0xfb, 0xbf, 0xbf, 0xbf, 0xbf}));
        EXPECT_EQ(prints.take(), string_test_noncritical("Invalid unicode codepoint (3ffffff)"));
    }
    {
        StringTestPrints prints;
        // From 0x80000000 up, the value is written as the encoded FFFD, with two critical lines.
        EXPECT_EQ(encode(0x80000000), (std::vector<uint8_t>{0xef, 0xbf, 0xbd}));
        EXPECT_EQ(prints.take(),
                  string_test_critical("Invalid unicode codepoint (80000000), cannot represent as UTF-8") +
                      string_test_critical("Non scalar value (80000000)"));
    }
}

TEST(StringEncode, Utf8LengthMapAndBuffers) {
    const String s = String::utf8("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    Vector<uint8_t> lengths;
    // The length map holds each character's UTF-8 byte count: 1 + 2 + 3 + 4 = 10 bytes.
    const CharString cs = s.utf8(&lengths);
    EXPECT_EQ(cs.length(), 10);
    ASSERT_EQ(lengths.size(), 4);
    EXPECT_EQ(lengths[0], 1);
    EXPECT_EQ(lengths[1], 2);
    EXPECT_EQ(lengths[2], 3);
    EXPECT_EQ(lengths[3], 4);

    const Vector<uint8_t> utf8 = s.to_utf8_buffer();
    EXPECT_EQ(utf8.size(), 10);
    EXPECT_EQ(utf8[9], 0x80);
    const Vector<uint8_t> utf32 = s.to_utf32_buffer();
    // Four characters of four bytes each give 16 bytes. The wchar buffer equals it here, because
    // wchar_t holds 32 bits on this platform.
    EXPECT_EQ(utf32.size(), 16);
    EXPECT_EQ(s.to_wchar_buffer(), utf32);
    // The empty string gives empty buffers, with no terminator.
    EXPECT_EQ(String().to_utf8_buffer().size(), 0);
    EXPECT_EQ(String().to_utf16_buffer().size(), 0);
    EXPECT_EQ(String().to_utf32_buffer().size(), 0);

    // The length map is left untouched for the empty string.
    Vector<uint8_t> untouched;
    untouched.push_back(7);
    String().utf8(&untouched);
    EXPECT_EQ(untouched.size(), 1);
}

TEST(StringEncode, Utf16) {
    // U+1F600 becomes the surrogate pair d83d de00.
    const Char16String pair = String::utf8("\xf0\x9f\x98\x80").utf16();
    ASSERT_EQ(pair.length(), 2);
    EXPECT_EQ(pair[0], char16_t(0xd83d));
    EXPECT_EQ(pair[1], char16_t(0xde00));

    String wide = "x";
    wide.ptrw()[0] = 0x110000;
    StringTestPrints prints;
    const Vector<uint8_t> buffer = wide.to_utf16_buffer();
    // 0x110000 cannot be encoded in UTF-16, so it becomes one FFFD unit, which this buffer stores
    // low byte first.
    EXPECT_EQ(prints.take(), string_test_critical("Invalid unicode codepoint (110000), cannot represent as UTF-16"));
    ASSERT_EQ(buffer.size(), 2);
    EXPECT_EQ(buffer[0], 0xfd);
    EXPECT_EQ(buffer[1], 0xff);
    EXPECT_TRUE(String().utf16().is_empty());
}

TEST(StringEncode, MultibyteIsTheOsConversion) {
    {
        // The POSIX layer converts through iconv, terminator included.
        const OS_Host host;
        const Vector<uint8_t> bytes = String("abc").to_multibyte_char_buffer("CP1252");
        ASSERT_EQ(bytes.size(), 4);
        EXPECT_EQ(bytes[0], 'a');
        EXPECT_EQ(bytes[3], 0);
    }
    // While this object exists, to_multibyte_char_buffer is answered by its override, so the bytes
    // come from it and not from iconv.
    const StringTestMultibyteOS os;
    const String text = String::utf8("\xe2\x80\x9cx");
    const Vector<uint8_t> bytes = text.to_multibyte_char_buffer("CP1252");
    ASSERT_EQ(bytes.size(), 2);
    EXPECT_EQ(bytes[0], 0x93);
    EXPECT_EQ(bytes[1], 'x');
    EXPECT_EQ(os.encoding, "CP1252");
    // The OS receives the decoded units, so U+201C arrives as one character.
    EXPECT_EQ(os.text, (std::vector<char32_t>{0x201c, 'x'}));
    // Unlike the other buffers, the empty string is handed over too.
    EXPECT_EQ(String().to_multibyte_char_buffer("").size(), 2);
    EXPECT_EQ(os.encoding, "");
}

TEST(StringOperators, ConcatenationSharesAndCopies) {
    const String piece = "abc";
    String built;
    built += piece;
    // Appending to an empty string shares the operand's buffer.
    EXPECT_EQ(built.ptr(), piece.ptr());
    // Appending to a non-empty string builds new text and leaves piece unchanged.
    built += piece;
    EXPECT_EQ(built, "abcabc");
    EXPECT_EQ(piece, "abc");

    String twice = "ab";
    // Appending a string to itself doubles it. The empty string stays empty.
    twice += twice;
    EXPECT_EQ(twice, "abab");
    String none;
    none += none;
    EXPECT_TRUE(none.is_empty());

    EXPECT_EQ(String("a") + String("b"), "ab");
    EXPECT_EQ(String("a") + "b", "ab");
    EXPECT_EQ("a" + String("b"), "ab");
    EXPECT_EQ(String("a") + char32_t(0xe9), String::utf8("a\xc3\xa9"));
    // A null C string appends nothing.
    EXPECT_EQ(String("a") + static_cast<const char *>(nullptr), "a");

    String wide = "w:";
    wide += L"\u00e9\U0001F600";
    EXPECT_EQ(wide, String::utf8("w:\xc3\xa9\xf0\x9f\x98\x80"));
    wide += static_cast<const wchar_t *>(nullptr);
    // On this platform wchar_t holds 32 bits, so the emoji is one unit: "w", ":", é and the emoji
    // make 4. A null wchar_t pointer appends nothing.
    EXPECT_EQ(wide.length(), 4);
    String units = U"\u00e9";
    units += U"z";
    EXPECT_EQ(units, String::utf8("\xc3\xa9z"));
}

TEST(StringOperators, EqualityAndOrdering) {
    struct Case {
        const char *a;
        const char *b;
        bool less;
    };
    // Order is by code-unit value: "Z" (0x5a) comes before "a", and Latin-1 é (0xe9) comes after
    // "z". A prefix comes first.
    const Case cases[] = {
        {"a", "ab", true}, {"ab", "b", true},  {"Z", "a", true}, {"", "a", true},
        {"a", "a", false}, {"b", "ab", false}, {"", "", false},  {"\xe9", "z", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        const String a = c.a;
        const String b = c.b;
        // Each case checks that all four operators agree with one another.
        EXPECT_EQ(a < b, c.less);
        EXPECT_EQ(b > a, c.less);
        EXPECT_EQ(a >= b, !c.less);
        EXPECT_EQ(b <= a, !c.less);
    }

    String terminator_only;
    terminator_only.append_utf8("", 0);
    EXPECT_TRUE(terminator_only == String());
    EXPECT_TRUE(terminator_only == "");
    // The terminator-only form equals the empty string and is not greater than it.
    EXPECT_FALSE(String() < terminator_only);

    // C strings compare as Latin-1.
    EXPECT_TRUE(String::utf8("\xc3\xa9") == "\xe9");
    EXPECT_TRUE("\xe9" == String::utf8("\xc3\xa9"));
    EXPECT_TRUE(String::utf8("\xc3\xa9") != "\xc3\xa9");
    EXPECT_TRUE("abc" != String("abd"));
}

TEST(StringHash, Djb2) {
    EXPECT_EQ(String().hash(), 5381u);
    // djb2 multiplies by 33 and adds each unit, starting from 5381: 5381 * 33 + 97 = 177670 for
    // "a".
    EXPECT_EQ(String("a").hash(), 177670u);
    EXPECT_EQ(String::hash(""), 5381u);
    EXPECT_EQ(String::hash("\xe9x"), String("\xe9x").hash());
    EXPECT_EQ(String("a").hash64(), 177670u);

    // The 64-bit form does not wrap where the 32-bit one does.
    const String long_text = "a fairly long text that overflows 32 bits";
    // Both forms agree in the low 32 bits. The 64-bit form keeps the high bits that the 32-bit
    // form drops.
    EXPECT_EQ(uint32_t(long_text.hash64()), long_text.hash());
    EXPECT_NE(long_text.hash64(), uint64_t(long_text.hash()));
}

TEST(StringAccess, UnicodeAtReportsOutOfRange) {
    const String s = "ab";
    EXPECT_EQ(s.unicode_at(1), char32_t('b'));
    StringTestReports reports;
    // An index out of range, negative or at the length, returns 0 and reports with the length. The
    // empty string reports as well.
    EXPECT_EQ(s.unicode_at(-1), char32_t(0));
    EXPECT_EQ(s.unicode_at(2), char32_t(0));
    EXPECT_EQ(String().unicode_at(0), char32_t(0));
    ASSERT_EQ(reports.reports.size(), 3u);
    EXPECT_EQ(reports.reports[0].error, "Index p_idx = -1 is out of bounds (length() = 2).");
    EXPECT_EQ(reports.reports[1].error, "Index p_idx = 2 is out of bounds (length() = 2).");
    EXPECT_EQ(reports.reports[2].function, "unicode_at");
}

TEST(StringErrorReports, StringOverloadsPassUtf8) {
    StringTestReports reports;
    // The String overloads pass their text to handlers as UTF-8. An absent message arrives as
    // empty, and the handler type is passed through.
    _err_print_error("f", "file", 1, String::utf8("caf\xc3\xa9"));
    _err_print_error("f", "file", 1, "cond", String::utf8("\xe2\x82\xac"));
    _err_print_error("f", "file", 1, String("e"), String(), false, ERR_HANDLER_WARNING);
    // The index overload builds the message from the index, the size and both of their names.
    _err_print_index_error("f", "file", 1, 5, 3, "p_index", "size()", String("msg"));
    ASSERT_EQ(reports.reports.size(), 4u);
    EXPECT_EQ(reports.reports[0].error, "caf\xc3\xa9");
    EXPECT_EQ(reports.reports[0].message, "");
    EXPECT_EQ(reports.reports[1].message, "\xe2\x82\xac");
    EXPECT_EQ(reports.reports[2].type, ERR_HANDLER_WARNING);
    EXPECT_EQ(reports.reports[3].error, "Index p_index = 5 is out of bounds (size() = 3).");
    EXPECT_EQ(reports.reports[3].message, "msg");
}

TEST(StringAccessDeathTest, ReadOutsideTheBufferStops) {
    const String s = "ab";
    // Reading past the end through operator[] stops the process with a fatal index message, for
    // the empty string as well.
    EXPECT_DEATH((void)s[3], "FATAL: Index p_index = 3 is out of bounds");
    EXPECT_DEATH((void)String()[0], "FATAL: Index p_index = 0 is out of bounds");
}
