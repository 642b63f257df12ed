/*
 * Tests the XML pull parser by loading byte buffers and stepping through nodes with read. A helper
 * turns each document into a compact string of node type numbers with names or text, so that many
 * small documents fit in one table. Further tests cover attribute lookup and unescaping, offsets,
 * seeking and line counting, bytes at the buffer's end, subtree skipping, and opening unterminated
 * buffers or missing files.
 */
#include "core/error/error_capture.h"

#include "core/io/xml_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Ref<XMLParser> parser_over(const std::string &p_text) {
    Ref<XMLParser> parser;
    parser.instantiate();
    Vector<uint8_t> bytes;
    // Copies the characters byte for byte with no terminating zero.
    for (char c : p_text) {
        bytes.push_back(uint8_t(c));
    }
    EXPECT_EQ(parser->open_buffer(bytes), OK);
    return parser;
}

std::string utf8_of(const String &p_text) {
    return std::string(p_text.utf8().get_data());
}

// The type and name (or text) of every node, in order.
std::string walk(const std::string &p_text) {
    Ref<XMLParser> parser = parser_over(p_text);
    ErrorCapture capture;
    std::string out;
    // The loop stops at the first read that does not return OK, whether at the end of input or on
    // an error.
    while (parser->read() == OK) {
        const XMLParser::NodeType type = parser->get_node_type();
        out += std::to_string(int(type)) + ":";
        // Text nodes carry their content as data rather than as a name.
        out += utf8_of(type == XMLParser::NODE_TEXT ? parser->get_node_data() : parser->get_node_name());
        out += parser->is_empty() ? "/" : "";
        out += " ";
    }
    return out;
}

TEST(XMLParser, NodesOfAllKinds) {
    struct Case {
        const char *document;
        const char *nodes;
    };
    // In the expected strings, 1 is an element, 2 its end, 3 text, 4 a comment or DOCTYPE, 5 CDATA
    // and 6 the <?xml declaration. Text of a newline and one space is dropped, but a newline and
    // two spaces is kept. Unclosed comments and CDATA run to the end of input. Entities are
    // unescaped once, so &amp;x; becomes &x; and unknown entities stay as written.
    const Case cases[] = {
        {"<a><b/>x</a>", "1:a 1:b/ 3:x/ 2:a "},
        {"<a>\n <b/></a>", "1:a 1:b/ 2:a "},
        {"<a>\n  <b/></a>", "1:a 3:\n   1:b/ 2:a "},
        {"<?xml version=\"1.0\"?><r></r >", "6:?xml version=\"1.0\"? 1:r 2:r  "},
        {"<!-- c -->x<![CDATA[<&lt;>]]>yz", "4: c  3:x 5:<&lt;> 3:yz "},
        {"<!DOCTYPE d [<!ELEMENT e (#PCDATA)>]><e/>", "4:DOCTYPE d [<!ELEMENT e (#PCDATA)>] 1:e/ "},
        {"<!-- open to the end", "4: open to the end "},
        {"<![CDATA[never closed", "5:never closed "},
        {"<p>&lt;&#x41;&#65;&amp;x;&unknown;</p>", "1:p 3:<AA&x;&unknown; 2:p "},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(walk(c.document), c.nodes) << c.document;
    }
}

TEST(XMLParser, AttributesKeepDuplicatesAndUnescapeValues) {
    Ref<XMLParser> parser = parser_over("<e a=\"1\" b='&lt;2' a=\"3\" c=x d=\"4\" &amp;=\"5\"/>");
    ASSERT_EQ(parser->read(), OK);
    ASSERT_EQ(parser->get_attribute_count(), 5);
    // "a" appears twice, and lookup by name returns the first value.
    EXPECT_EQ(utf8_of(parser->get_named_attribute_value("a")), "1");
    EXPECT_EQ(utf8_of(parser->get_attribute_value(1)), "<2");
    EXPECT_EQ(utf8_of(parser->get_attribute_name(3)), "c");
    EXPECT_EQ(utf8_of(parser->get_attribute_value(3)), "4");
    // Values are unescaped, but names are returned as written.
    EXPECT_EQ(utf8_of(parser->get_attribute_name(4)), "&amp;");
    EXPECT_TRUE(parser->is_empty());

    ErrorCapture capture;
    EXPECT_TRUE(parser->get_named_attribute_value("zz").is_empty());
    EXPECT_EQ(capture.reports.back().message, "Attribute not found: 'zz'.");
    // An out-of-range index yields an empty name. The _safe lookup returns empty for a missing
    // name without the report the plain lookup made.
    EXPECT_TRUE(parser->get_attribute_name(9).is_empty());
    EXPECT_TRUE(parser->get_named_attribute_value_safe("zz").is_empty());
}

TEST(XMLParser, OffsetsSeekAndLines) {
    Ref<XMLParser> parser = parser_over("<r>\n <a/>\n<!--\n\n-->\n  <b/></r>");
    ASSERT_EQ(parser->read(), OK);
    ASSERT_EQ(parser->read(), OK);
    EXPECT_EQ(utf8_of(parser->get_node_name()), "a");
    EXPECT_EQ(parser->get_node_offset(), 3u);
    EXPECT_EQ(parser->get_current_line(), 1);
    ASSERT_EQ(parser->read(), OK);
    EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_COMMENT);
    EXPECT_EQ(parser->get_current_line(), 4);
    // Seeking to a node's offset and parsing there restores that node.
    ASSERT_EQ(parser->seek(3), OK);
    EXPECT_EQ(utf8_of(parser->get_node_name()), "a");

    ErrorCapture capture;
    EXPECT_EQ(parser->seek(1000), ERR_FILE_EOF);
    EXPECT_EQ(capture.single_error(), "Condition \"p_pos >= length\" is true. Returning: ERR_FILE_EOF");
}

TEST(XMLParser, TheLastByteNeverStartsANode) {
    Ref<XMLParser> parser = parser_over("<a/>x");
    EXPECT_EQ(parser->read(), OK);
    // The final byte "x" is never read as text, so the second read reaches the end.
    EXPECT_EQ(parser->read(), ERR_FILE_EOF);
    Ref<XMLParser> trailing = parser_over("<a/>  ");
    EXPECT_EQ(trailing->read(), OK);
    EXPECT_EQ(trailing->read(), OK); // Dropped white space: the node stays "a".
    EXPECT_EQ(utf8_of(trailing->get_node_name()), "a");
    EXPECT_EQ(trailing->read(), ERR_FILE_EOF);
}

TEST(XMLParser, SkipSectionStopsOnTheMatchingEnd) {
    Ref<XMLParser> parser = parser_over("<r><s><t><u/></t></s><v/></r>");
    parser->read();
    parser->read();
    // After <r> and <s> are read, the skip passes the nested <t> and <u/> and stops on the end tag
    // of s.
    parser->skip_section();
    EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_ELEMENT_END);
    EXPECT_EQ(utf8_of(parser->get_node_name()), "s");
    parser->read();
    EXPECT_EQ(utf8_of(parser->get_node_name()), "v");
    // An empty element has no content to skip, so the current node stays v.
    parser->skip_section();
    EXPECT_EQ(utf8_of(parser->get_node_name()), "v");
}

TEST(XMLParser, CallerBuffersNeedNoTerminator) {
    const char text[] = {'<', 'a', ' ', 'b', '=', '"', 'c'}; // Cut inside an attribute value.
    Ref<XMLParser> parser;
    parser.instantiate();
    // The pointer-and-length overload needs no trailing zero. The value cut off at the end of the
    // buffer is still returned as "c".
    ASSERT_EQ(parser->_open_buffer(reinterpret_cast<const uint8_t *>(text), sizeof(text)), OK);
    EXPECT_EQ(parser->read(), OK);
    EXPECT_EQ(utf8_of(parser->get_attribute_value(0)), "c");
    EXPECT_EQ(parser->read(), ERR_FILE_EOF);

    ErrorCapture capture;
    // A null or empty buffer is rejected as ERR_INVALID_DATA.
    EXPECT_EQ(parser->_open_buffer(nullptr, 0), ERR_INVALID_DATA);
    EXPECT_EQ(parser->open_buffer(Vector<uint8_t>()), ERR_INVALID_DATA);
    EXPECT_EQ(parser->open("/nonexistent/file.xml"), ERR_FILE_CANT_OPEN);
}

} // namespace
