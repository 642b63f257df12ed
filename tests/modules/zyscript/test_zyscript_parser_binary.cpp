/*
 * Checks that the pre-tokenised binary form of a script, built by the test encoder with and
 * without compression, parses to the same tree as the source text. Each test runs parse_binary
 * beside the text-parse helper and compares tree printouts, the tool flag, the class name, and the
 * line and message of every error. The last test shows that a buffer parse_binary refuses does not
 * change the error list or tree left by an earlier successful text parse.
 */
#include "tests/modules/zyscript/zyscript_parser_test_utils.h"
#include "tests/modules/zyscript/zyscript_test_encoder.h"

#include <gtest/gtest.h>

using namespace zyscript_test;

namespace {

// A script that reaches most of the grammar: header, inner classes, properties, lambdas inside
// brackets, match patterns spanning lines, and every statement kind.
const char *const BINARY_SCRIPT = "@tool\n"
                                  "class_name Player extends \"res://base.zy\".Inner\n"
                                  "\n"
                                  "signal hit(amount: int)\n"
                                  "enum State {IDLE, RUN = 2}\n"
                                  "const SPEED := 4.5\n"
                                  "@onready var sprite = $Body/%Sprite\n"
                                  "var health: int = 10:\n"
                                  "\tset(value):\n"
                                  "\t\thealth = clamp(value, 0, 100)\n"
                                  "\tget:\n"
                                  "\t\treturn health\n"
                                  "\n"
                                  "class Weapon:\n"
                                  "\tvar damage := [1, 2,\n"
                                  "\t\t3]\n"
                                  "\n"
                                  "func step(delta: float, ...rest) -> void:\n"
                                  "\tvar items := {a = 1, \"b\" = 2}\n"
                                  "\tfor i: int in range(3):\n"
                                  "\t\tif i == 1 and not delta > 2:\n"
                                  "\t\t\tcontinue\n"
                                  "\t\telif i is int:\n"
                                  "\t\t\tbreak\n"
                                  "\t\telse:\n"
                                  "\t\t\tpass\n"
                                  "\tmatch items:\n"
                                  "\t\t{\"a\": var a, ..} when a > 0:\n"
                                  "\t\t\tprint(a)\n"
                                  "\t\t[1,\n"
                                  "\t\t\t2]:\n"
                                  "\t\t\tpass\n"
                                  "\t\t_:\n"
                                  "\t\t\treturn\n"
                                  "\tvar sorter = func(x, y):\n"
                                  "\t\treturn x < y\n"
                                  "\titems.keys().sort_custom(func(x, y):\n"
                                  "\t\treturn x > y\n"
                                  "\t)\n"
                                  "\tawait get_tree().process_frame\n"
                                  "\tassert(health >= 0, \"never negative\")\n"
                                  "\twhile health > 0: health -= 1\n";

// The text parse is the reference, so it must be error-free first. Otherwise two matching trees
// would say nothing about a valid script. Printing both trees turns the whole comparison into one
// string check.
TEST(ZYScriptParserBinary, TextAndPreTokenisedGiveTheSameTree) {
    Parsed text = parse(BINARY_SCRIPT, "res://player.zy");
    ASSERT_EQ(text.errors(), std::vector<std::string>());

    // Both encodings must decode to the same tree. The flag is streamed into the failure message
    // so a failing run shows which encoding broke.
    for (bool compressed : {false, true}) {
        // A new parser for each pass, so the compressed run inherits no state from the
        // uncompressed one.
        ZYScriptParser binary;
        const Vector<uint8_t> bytes = ZYScriptTestEncoder::encode_script(BINARY_SCRIPT, compressed);
        ASSERT_EQ(binary.parse_binary(bytes, "res://player.zyc"), OK) << compressed;
        EXPECT_TRUE(binary.get_errors().is_empty());
        EXPECT_EQ(ZYScriptTreePrinter::print(binary.get_tree()), ZYScriptTreePrinter::print(text.tree()));
        // The @tool line at the top of BINARY_SCRIPT has to survive encoding.
        EXPECT_TRUE(binary.is_tool());
        // class_name sets the fully qualified name, so the .zyc path given to parse_binary does
        // not show up in it.
        EXPECT_EQ(zyscript_utf8(binary.get_tree()->fqcn), "Player");
    }
}

TEST(ZYScriptParserBinary, ErrorsKeepTheirLines) {
    // Pre-tokenised files keep the column of line-starting tokens only, so errors keep their lines.
    const char *source = "var a =\nfunc f():\n\tbreak\n";
    // The text parse gives the expected lines and messages for the same source.
    Parsed text = parse(source);
    ZYScriptParser binary;
    // The source has an assignment cut off at the line end and a break in a function body with no
    // loop. Parsing it must fail with ERR_PARSE_ERROR rather than OK.
    EXPECT_EQ(binary.parse_binary(ZYScriptTestEncoder::encode_script(source), "res://test.zyc"), ERR_PARSE_ERROR);
    std::vector<std::string> binary_errors;
    std::vector<std::string> text_errors;
    // Only line and message go into each string, with no column, so the two lists can match.
    for (const P::ParserError &error : binary.get_errors()) {
        binary_errors.push_back(std::to_string(error.line) + ": " + zyscript_utf8(error.message));
    }
    for (const P::ParserError &error : text.parser->get_errors()) {
        text_errors.push_back(std::to_string(error.line) + ": " + zyscript_utf8(error.message));
    }
    EXPECT_EQ(binary_errors, text_errors);
    // Pins the count at two so that the lists cannot match merely by both being empty.
    EXPECT_EQ(binary_errors.size(), 2u);
}

TEST(ZYScriptParserBinary, RejectedBuffersLeaveTheParserAsItWas) {
    ZYScriptParser parser;
    // A successful text parse first, so there is a tree and an error list that the refused buffer
    // could disturb.
    ASSERT_EQ(parser.parse("var x\n", "res://a.zy", false), OK);
    Vector<uint8_t> bad;
    // Eight bytes, built with an explicit length so the trailing zero bytes are kept. parse_binary
    // must refuse this buffer.
    for (char c : std::string("NOPE\x65\0\0\0", 8)) {
        bad.push_back(uint8_t(c));
    }
    EXPECT_NE(parser.parse_binary(bad, "res://b.zyc"), OK);
    // The refusal shows only in the return code; nothing is added to get_errors.
    EXPECT_TRUE(parser.get_errors().is_empty());
    ASSERT_NE(parser.get_tree(), nullptr);
    // x from the earlier text parse is still a member, so the refused buffer did not replace the
    // tree.
    EXPECT_TRUE(parser.get_tree()->has_member("x"));
}

} // namespace
