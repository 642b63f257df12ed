/*
 * Checks the token type enum from three sides. A hand-written table fixes each type's number and
 * display name. Loops over every value below TK_MAX compare the classification predicates with
 * lists built from enum ranges. Single tokens cover the out-of-range name, the debug name and the
 * default state. The table and the range lists rely on the same ordering, so a type inserted in
 * the middle fails both the table check and the range checks.
 */
#include "tests/core/error/error_capture.h"
#include "tests/modules/zyscript/zyscript_test_utils.h"

#include <gtest/gtest.h>

namespace {

// Expected facts for one type. The value is checked against the enum apart from the type, so the
// number written here, not whatever the enum now holds, is what a change must match.
struct TokenNameRow {
    ZYToken::Type type;
    int value;
    const char *name;
};

// Written out apart from the engine's table: the numbers are stored in pre-tokenised files.
const TokenNameRow token_name_rows[] = {
    {ZYToken::TK_EMPTY, 0, "Empty"},
    {ZYToken::TK_ANNOTATION, 1, "Annotation"},
    {ZYToken::TK_IDENTIFIER, 2, "Identifier"},
    {ZYToken::TK_LITERAL, 3, "Literal"},
    {ZYToken::TK_LESS, 4, "<"},
    {ZYToken::TK_LESS_EQUAL, 5, "<="},
    {ZYToken::TK_GREATER, 6, ">"},
    {ZYToken::TK_GREATER_EQUAL, 7, ">="},
    {ZYToken::TK_EQUAL_EQUAL, 8, "=="},
    {ZYToken::TK_BANG_EQUAL, 9, "!="},
    {ZYToken::TK_AND, 10, "and"},
    {ZYToken::TK_OR, 11, "or"},
    {ZYToken::TK_NOT, 12, "not"},
    {ZYToken::TK_AMPERSAND_AMPERSAND, 13, "&&"},
    {ZYToken::TK_PIPE_PIPE, 14, "||"},
    {ZYToken::TK_BANG, 15, "!"},
    {ZYToken::TK_AMPERSAND, 16, "&"},
    {ZYToken::TK_PIPE, 17, "|"},
    {ZYToken::TK_TILDE, 18, "~"},
    {ZYToken::TK_CARET, 19, "^"},
    {ZYToken::TK_LESS_LESS, 20, "<<"},
    {ZYToken::TK_GREATER_GREATER, 21, ">>"},
    {ZYToken::TK_PLUS, 22, "+"},
    {ZYToken::TK_MINUS, 23, "-"},
    {ZYToken::TK_STAR, 24, "*"},
    {ZYToken::TK_STAR_STAR, 25, "**"},
    {ZYToken::TK_SLASH, 26, "/"},
    {ZYToken::TK_PERCENT, 27, "%"},
    {ZYToken::TK_EQUAL, 28, "="},
    {ZYToken::TK_PLUS_EQUAL, 29, "+="},
    {ZYToken::TK_MINUS_EQUAL, 30, "-="},
    {ZYToken::TK_STAR_EQUAL, 31, "*="},
    {ZYToken::TK_STAR_STAR_EQUAL, 32, "**="},
    {ZYToken::TK_SLASH_EQUAL, 33, "/="},
    {ZYToken::TK_PERCENT_EQUAL, 34, "%="},
    {ZYToken::TK_LESS_LESS_EQUAL, 35, "<<="},
    {ZYToken::TK_GREATER_GREATER_EQUAL, 36, ">>="},
    {ZYToken::TK_AMPERSAND_EQUAL, 37, "&="},
    {ZYToken::TK_PIPE_EQUAL, 38, "|="},
    {ZYToken::TK_CARET_EQUAL, 39, "^="},
    {ZYToken::TK_IF, 40, "if"},
    {ZYToken::TK_ELIF, 41, "elif"},
    {ZYToken::TK_ELSE, 42, "else"},
    {ZYToken::TK_FOR, 43, "for"},
    {ZYToken::TK_WHILE, 44, "while"},
    {ZYToken::TK_BREAK, 45, "break"},
    {ZYToken::TK_CONTINUE, 46, "continue"},
    {ZYToken::TK_PASS, 47, "pass"},
    {ZYToken::TK_RETURN, 48, "return"},
    {ZYToken::TK_MATCH, 49, "match"},
    {ZYToken::TK_WHEN, 50, "when"},
    {ZYToken::TK_AS, 51, "as"},
    {ZYToken::TK_ASSERT, 52, "assert"},
    {ZYToken::TK_AWAIT, 53, "await"},
    {ZYToken::TK_BREAKPOINT, 54, "breakpoint"},
    {ZYToken::TK_CLASS, 55, "class"},
    {ZYToken::TK_CLASS_NAME, 56, "class_name"},
    {ZYToken::TK_CONST, 57, "const"},
    {ZYToken::TK_ENUM, 58, "enum"},
    {ZYToken::TK_EXTENDS, 59, "extends"},
    {ZYToken::TK_FUNC, 60, "func"},
    {ZYToken::TK_IN, 61, "in"},
    {ZYToken::TK_IS, 62, "is"},
    {ZYToken::TK_NAMESPACE, 63, "namespace"},
    {ZYToken::TK_PRELOAD, 64, "preload"},
    {ZYToken::TK_SELF, 65, "self"},
    {ZYToken::TK_SIGNAL, 66, "signal"},
    {ZYToken::TK_STATIC, 67, "static"},
    {ZYToken::TK_SUPER, 68, "super"},
    {ZYToken::TK_TRAIT, 69, "trait"},
    {ZYToken::TK_VAR, 70, "var"},
    {ZYToken::TK_VOID, 71, "void"},
    {ZYToken::TK_YIELD, 72, "yield"},
    {ZYToken::TK_BRACKET_OPEN, 73, "["},
    {ZYToken::TK_BRACKET_CLOSE, 74, "]"},
    {ZYToken::TK_BRACE_OPEN, 75, "{"},
    {ZYToken::TK_BRACE_CLOSE, 76, "}"},
    {ZYToken::TK_PARENTHESIS_OPEN, 77, "("},
    {ZYToken::TK_PARENTHESIS_CLOSE, 78, ")"},
    {ZYToken::TK_COMMA, 79, ","},
    {ZYToken::TK_SEMICOLON, 80, ";"},
    {ZYToken::TK_PERIOD, 81, "."},
    {ZYToken::TK_PERIOD_PERIOD, 82, ".."},
    {ZYToken::TK_PERIOD_PERIOD_PERIOD, 83, "..."},
    {ZYToken::TK_COLON, 84, ":"},
    {ZYToken::TK_DOLLAR, 85, "$"},
    {ZYToken::TK_FORWARD_ARROW, 86, "->"},
    {ZYToken::TK_UNDERSCORE, 87, "_"},
    {ZYToken::TK_NEWLINE, 88, "Newline"},
    {ZYToken::TK_INDENT, 89, "Indent"},
    {ZYToken::TK_DEDENT, 90, "Dedent"},
    {ZYToken::TK_CONST_PI, 91, "PI"},
    {ZYToken::TK_CONST_TAU, 92, "TAU"},
    {ZYToken::TK_CONST_INF, 93, "INF"},
    {ZYToken::TK_CONST_NAN, 94, "NaN"},
    {ZYToken::TK_VCS_CONFLICT_MARKER, 95, "VCS conflict marker"},
    {ZYToken::TK_BACKTICK, 96, "`"},
    {ZYToken::TK_QUESTION_MARK, 97, "?"},
    {ZYToken::TK_ERROR, 98, "Error"},
    {ZYToken::TK_EOF, 99, "End of file"},
};

} // namespace

// The size check runs first and is fatal, so a type added to the enum without a row stops the
// test. With 100 rows, TK_MAX must equal 100, one past TK_EOF. Each row streams its name or number
// so that a failure points at the type.
TEST(ZYScriptToken, NumbersAndDisplayNamesArePinned) {
    ASSERT_EQ(sizeof(token_name_rows) / sizeof(token_name_rows[0]), size_t(ZYToken::TK_MAX));
    for (const TokenNameRow &row : token_name_rows) {
        EXPECT_EQ(int(row.type), row.value) << row.name;
        ZYToken token(row.type);
        EXPECT_STREQ(token.get_name(), row.name) << row.value;
    }
}

// Type 100 is the first value past the table. Building or naming such a token gives "<error>" and
// raises exactly one report whose condition text mentions TK_MAX. The debug name quotes that
// placeholder like any other non-identifier type.
TEST(ZYScriptToken, OutOfRangeTypeReportsAndNamesError) {
    ErrorCapture capture;
    ZYToken token(ZYToken::Type(100));
    EXPECT_STREQ(token.get_name(), "<error>");
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "Using token type out of the enum.");
    EXPECT_NE(capture.reports[0].error.find("TK_MAX"), std::string::npos) << capture.reports[0].error;
    EXPECT_EQ(zyscript_utf8(token.get_debug_name()), "\"<error>\"");
}

// Only identifiers add the word identifier and their source text. The second check shows that a
// missing source gives empty quotes rather than falling back to the literal or the type name.
// Keywords and constants alike show their display name in quotes.
TEST(ZYScriptToken, DebugNameQuotesIdentifierSourceOrTypeName) {
    ZYToken identifier(ZYToken::TK_IDENTIFIER);
    identifier.source = "speed";
    EXPECT_EQ(zyscript_utf8(identifier.get_debug_name()), "identifier \"speed\"");
    // From a pre-tokenised file there is no source text.
    EXPECT_EQ(zyscript_utf8(ZYToken(ZYToken::TK_IDENTIFIER).get_debug_name()), "identifier \"\"");
    EXPECT_EQ(zyscript_utf8(ZYToken(ZYToken::TK_IF).get_debug_name()), "\"if\"");
    EXPECT_EQ(zyscript_utf8(ZYToken(ZYToken::TK_CONST_NAN).get_debug_name()), "\"NaN\"");
}

// Constants are TK_CONST_PI..TK_CONST_NAN (91 to 94) and keywords are TK_IF..TK_YIELD (40 to 72),
// ranges taken from the order pinned above. Worked case: TK_SELF (65) is a keyword, so it is a
// node name and may precede a binary operator, yet it is not an identifier. The keywords match and
// when are identifiers. TK_UNDERSCORE (87) is a node name and nothing else.
TEST(ZYScriptToken, ClassificationPredicates) {
    // Every type is checked against the three lists, so a type added to one by mistake shows up.
    for (int value = 0; value < ZYToken::TK_MAX; value++) {
        const ZYToken token{ZYToken::Type(value)};
        const bool constant = value >= ZYToken::TK_CONST_PI && value <= ZYToken::TK_CONST_NAN;
        const bool keyword = value >= ZYToken::TK_IF && value <= ZYToken::TK_YIELD;
        const bool precedes = value == ZYToken::TK_IDENTIFIER || value == ZYToken::TK_LITERAL ||
                              value == ZYToken::TK_SELF || value == ZYToken::TK_BRACKET_CLOSE ||
                              value == ZYToken::TK_BRACE_CLOSE || value == ZYToken::TK_PARENTHESIS_CLOSE || constant;
        const bool identifier =
            value == ZYToken::TK_IDENTIFIER || value == ZYToken::TK_MATCH || value == ZYToken::TK_WHEN || constant;
        const bool node_name = value == ZYToken::TK_IDENTIFIER || value == ZYToken::TK_AND || value == ZYToken::TK_OR ||
                               value == ZYToken::TK_NOT || keyword || value == ZYToken::TK_UNDERSCORE || constant;
        EXPECT_EQ(token.can_precede_bin_op(), precedes) << token.get_name();
        EXPECT_EQ(token.is_identifier(), identifier) << token.get_name();
        EXPECT_EQ(token.is_node_name(), node_name) << token.get_name();
    }
    // The same three cases spelled out apart from the loop, so they still hold if the expected
    // lists above are edited wrongly.
    EXPECT_FALSE(ZYToken(ZYToken::TK_SELF).is_identifier());
    EXPECT_TRUE(ZYToken(ZYToken::TK_FUNC).is_node_name());
    EXPECT_FALSE(ZYToken(ZYToken::TK_PLUS).is_node_name());
}

// A token built with no arguments. A cursor_position of -1 goes with CURSOR_NONE, the same pair
// the completion test expects for a token the cursor does not touch.
TEST(ZYScriptToken, DefaultToken) {
    const ZYToken token;
    EXPECT_EQ(token.type, ZYToken::TK_EMPTY);
    EXPECT_EQ(token.literal.get_type(), Variant::NIL);
    EXPECT_EQ(token.cursor_position, -1);
    EXPECT_EQ(token.cursor_place, ZYScriptTokenizer::CURSOR_NONE);
    EXPECT_EQ(token.start_line, 0);
    EXPECT_TRUE(token.source.is_empty());
}
