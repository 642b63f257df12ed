/*
 * Checks String's escaping and unescaping for C, JSON, XML and URIs, plus the encoders and
 * validators for property names, identifiers and node names. Table rows pair an input with its
 * expected UTF-8 output. The C escape is also run back through c_unescape to check that it
 * round-trips. Pointer checks show that names needing no change come back sharing the source
 * storage.
 */
#include "core/string/ustring.h"

#include "string_test_utils.h"

#include <gtest/gtest.h>

TEST(StringEscape, ReplacementChains) {
    struct Case {
        String result;
        const char *expected;
    };
    // For the C input \\n, the expected unescaped output is a backslash followed by a newline, so
    // the trailing \n is replaced before the pair of backslashes. Unknown escapes such as \q are
    // kept. json_escape leaves '/' and control bytes like 0x01 as they are, and xml_escape touches
    // quotes only when its flag is true.
    const Case cases[] = {
        {String("a\tb\"c").c_escape(), "a\\tb\\\"c"},
        {String("\\\a\b\f\n\r\t\v'\"").c_escape(), "\\\\\\a\\b\\f\\n\\r\\t\\v\\'\\\""},
        {String("a\\tb\\\"c").c_unescape(), "a\tb\"c"},
        {String("\\\\n").c_unescape(), "\\\n"},
        {String("\\q").c_unescape(), "\\q"},
        {String("a\"\\\n").c_escape_multiline(), "a\\\"\\\\\n"},
        {String("\v/\"\x01").json_escape(), "\\v/\\\"\x01"},
        {String("a<b&c'\"").xml_escape(false), "a&lt;b&amp;c'\""},
        {String("a<b&c'\"").xml_escape(true), "a&lt;b&amp;c&apos;&quot;"},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        EXPECT_EQ(string_test_utf8(cases[i].result), cases[i].expected) << "case " << i;
    }
    const String original("tab\there \"q\" 'a' back\\slash\n");
    // The round trip holds for this text, which mixes escapable characters with a literal
    // backslash.
    EXPECT_EQ(original.c_escape().c_unescape(), original);
}

TEST(StringEscape, XmlUnescape) {
    struct Case {
        const char *input;
        const char *expected;
    };
    // The lowercase entity names and numeric references that end in ';' are decoded, while
    // uppercase names such as &LT; are not. A reference to 0, an empty hex number, a missing ';'
    // or a value past 32 bits stays as written; 4294967296 is one more than the largest 32-bit
    // value. A decoded code point becomes one character, so &#x1F600; shows up as four UTF-8
    // bytes.
    const Case cases[] = {
        {"&lt;&gt;&amp;", "<>&"},
        {"&quot;&apos;", "\"'"},
        {"&#65;&#x42;", "AB"},
        {"&#0;", "&#0;"},
        {"&#x;", "&#x;"},
        {"&#65", "&#65"},
        {"&unknown;", "&unknown;"},
        {"&lt", "&lt"},
        {"a&", "a&"},
        {"&#x1F600;", "\xf0\x9f\x98\x80"},
        {"&#xFFFFFFFFF;", "&#xFFFFFFFFF;"},
        {"&#4294967296;", "&#4294967296;"},
        {"x&amp", "x&amp"},
        {"&LT;", "&LT;"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(string_test_utf8(String(c.input).xml_unescape()), c.expected) << c.input;
    }
    // Codes are kept as they are, valid Unicode or not.
    EXPECT_EQ(String("&#xFFFFFFF;").xml_unescape()[0], char32_t(0xFFFFFFF));
}

TEST(StringEscape, Uri) {
    // '~' is kept, while a space and '/' are percent-encoded. Non-ASCII text is encoded byte by
    // byte from its UTF-8 form, using uppercase hex.
    EXPECT_EQ(string_test_utf8(String("a b/c~").uri_encode()), "a%20b%2Fc~");
    EXPECT_EQ(string_test_utf8(String::utf8("\xc3\xa9").uri_encode()), "%C3%A9");
    struct Case {
        const char *input;
        const char *decoded;
        const char *file_decoded;
    };
    // uri_decode turns '+' into a space and uri_file_decode keeps it. A '%' without two characters
    // after it, as in "100%" and "%A", is kept literally.
    const Case cases[] = {
        {"a%20b+c", "a b c", "a b+c"},
        {"%C3%A9", "\xc3\xa9", "\xc3\xa9"},
        {"%2f", "2f", "2f"},
        {"100%", "100%", "100%"},
        {"%A", "%A", "%A"},
        {"%Ag", "Ag", "Ag"},
        {"%af", "%af", "%af"},
        {"%1G", "\x01", "\x01"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(string_test_utf8(String(c.input).uri_decode()), c.decoded) << c.input;
        EXPECT_EQ(string_test_utf8(String(c.input).uri_file_decode()), c.file_decoded) << c.input;
    }
}

TEST(StringEscape, NamesAndIdentifiers) {
    const String plain("application/run");
    // A name that needs no quoting comes back sharing the source buffer. A space, a quote or a
    // non-ASCII character makes the name quoted, with inner quotes escaped.
    EXPECT_EQ(plain.property_name_encode().ptr(), plain.ptr());
    EXPECT_EQ(string_test_utf8(String("my key").property_name_encode()), "\"my key\"");
    EXPECT_EQ(string_test_utf8(String("a\"b").property_name_encode()), "\"a\\\"b\"");
    EXPECT_EQ(string_test_utf8(String::utf8("\xc3\xa9").property_name_encode()), "\"\xc3\xa9\"");

    struct Case {
        const char *text;
        bool ascii, unicode;
    };
    // Both checks reject an empty string and a leading digit. A non-ASCII letter is allowed only
    // by the Unicode check.
    const Case cases[] = {
        {"_a1", true, true},
        {"1a", false, false},
        {"a-b", false, false},
        {"\xc3\xa9", false, true},
        {"", false, false},
        {"\xc3\xa9"
         "1",
         false, true},
        {"1\xc3\xa9", false, false},
        {"_", true, true},
    };
    for (const Case &c : cases) {
        const String text = String::utf8(c.text);
        EXPECT_EQ(text.is_valid_ascii_identifier(), c.ascii) << c.text;
        EXPECT_EQ(text.is_valid_unicode_identifier(), c.unicode) << c.text;
    }
    // An empty name becomes "_", a leading digit gets an "_" prefix, and a space becomes "_".
    // Whatever the input, the result is expected to pass is_valid_unicode_identifier.
    EXPECT_EQ(string_test_utf8(String().validate_unicode_identifier()), "_");
    EXPECT_EQ(string_test_utf8(String("1st").validate_unicode_identifier()), "_1st");
    EXPECT_EQ(string_test_utf8(String("my var").validate_unicode_identifier()), "my_var");
    EXPECT_EQ(string_test_utf8(String("-x").validate_unicode_identifier()), "__x");
    EXPECT_TRUE(String::utf8("9 \xe2\x82\xac!").validate_unicode_identifier().is_valid_unicode_identifier());

    // Each of ':', '/', '.', '@', '%' and '"' is replaced by '_'. A name that contains none of
    // them comes back sharing its buffer.
    EXPECT_EQ(string_test_utf8(String("Node:1/2").validate_node_name()), "Node_1_2");
    EXPECT_EQ(string_test_utf8(String("a.b@c%d\"e").validate_node_name()), "a_b_c_d_e");
    const String node("Node");
    EXPECT_EQ(node.validate_node_name().ptr(), node.ptr());
}
