/*
 * Runs ZYScriptTokenizerText over short sources and checks the tokens it yields. It checks their
 * sequence by display name, their literal values and Variant types, and the Error tokens emitted
 * in place of bad input, with their messages and positions. It also checks the line structure of
 * Newline, Indent and Dedent. Most tests scan a whole text through zy_body or zy_names. Tests that
 * need multiline mode, an expression block or a completion cursor call scan directly and change
 * the tokenizer's state between calls. Lines and columns count from 1.
 */
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "tests/core/error/error_capture.h"
#include "tests/modules/zyscript/zyscript_test_utils.h"

#include <gtest/gtest.h>

namespace {

// Reads the C literal as UTF-8, so escaped multibyte sequences in the rows become single
// characters.
String zy_text(const char *p_utf8) {
    return String::utf8(p_utf8);
}

// Display names of every token of a text, space-joined, with the final Newline, Dedents and end of
// file kept.
std::string zy_names(const char *p_utf8) {
    return zyscript_token_names(zyscript_scan_text(zy_text(p_utf8)));
}

// The tokens of a text without the trailing newline, dedents and end of file.
std::vector<ZYToken> zy_body(const char *p_utf8) {
    // Pops from the back only, so any Newline or Dedent inside the text stays and row indexes
    // count from the first token. A text made only of line breaks gives an empty vector.
    std::vector<ZYToken> tokens = zyscript_scan_text(zy_text(p_utf8));
    while (!tokens.empty() && (tokens.back().type == ZYToken::TK_EOF || tokens.back().type == ZYToken::TK_NEWLINE ||
                               tokens.back().type == ZYToken::TK_DEDENT)) {
        tokens.pop_back();
    }
    return tokens;
}

// Keeps the messages in token order; an Error token carries its message as its literal.
std::vector<std::string> zy_errors(const std::vector<ZYToken> &p_tokens) {
    std::vector<std::string> out;
    for (const ZYToken &token : p_tokens) {
        if (token.type == ZYToken::TK_ERROR) {
            out.push_back(zyscript_utf8(token.literal));
        }
    }
    return out;
}

} // namespace

TEST(ZYScriptTokenizerText, TokenSequences) {
    struct Row {
        const char *text;
        const char *names;
    };
    // Keywords are case-sensitive: If, nan and Class stay identifiers, while NAN is the NaN
    // constant. Seven < or > in a row start a conflict marker, while six = are read two at a time
    // as three ==. Without multiline mode, a line break inside parentheses still gives Newline,
    // Indent and Dedent.
    const Row rows[] = {
        {"", "End of file"},
        {"if a:\n\tb\n", "if Identifier : Newline Indent Identifier Newline Dedent End of file"},
        // No final line break: the last character still closes the line and the block.
        {"if a:\n\tb", "if Identifier : Newline Indent Identifier Newline Dedent End of file"},
        {"a\r\nb\r\n", "Identifier Newline Identifier Newline End of file"},
        // Every operator spelling, separated by blanks so that each is read on its own.
        {"< <= > >= == != << >> + - * ** / % = += -= *= **= /= %= <<= >>= &= |= ^= & | ^ ~ && || ! -> , ; : $ ? ` . .. "
         "...",
         "< <= > >= == != << >> + - * ** / % = += -= *= **= /= %= <<= >>= &= |= ^= & | ^ ~ && || ! -> , ; : $ ? ` . .. "
         "... Newline End of file"},
        {"a <<= b >>= c **= d", "Identifier <<= Identifier >>= Identifier **= Identifier Newline End of file"},
        {"a ** b != c -> d", "Identifier ** Identifier != Identifier -> Identifier Newline End of file"},
        {"x && y || !z", "Identifier && Identifier || ! Identifier Newline End of file"},
        {"a |= b ^= c &= d %= e",
         "Identifier |= Identifier ^= Identifier &= Identifier %= Identifier Newline End of file"},
        {"$a . b .. c ... d", "$ Identifier . Identifier .. Identifier ... Identifier Newline End of file"},
        {"@export var _ = ?`~;", "Annotation var _ = ? ` ~ ; Newline End of file"},
        {"If nan Class NAN PI TAU INF", "Identifier Identifier Identifier NaN PI TAU INF Newline End of file"},
        {"match when self super", "match when self super Newline End of file"},
        {"true false null", "Literal Literal Literal Newline End of file"},
        {"<<<<<<< HEAD", "VCS conflict marker Identifier Newline End of file"},
        {"======", "== == == Newline End of file"},
        {">>>>>>>", "VCS conflict marker Newline End of file"},
        // A comment and a blank line inside a block change nothing, whatever their own indentation.
        {"if a:\n\tb\n  # note\n\n\tc\n",
         "if Identifier : Newline Indent Identifier Newline Identifier Newline Dedent End of file"},
        // A backslash joins the lines: no newline or indentation between "+" and 2.
        {"a = 1 + \\\n\t\t2\n", "Identifier = Literal + Literal Newline End of file"},
        {"f(\n\ta,\n)", "Identifier ( Newline Indent Identifier , Newline Dedent ) Newline End of file"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(zy_names(row.text), row.names) << row.text;
    }
}

// Scanning past the end keeps returning end of file, so a caller that calls scan once too often
// gets no error.
TEST(ZYScriptTokenizerText, EndOfFileRepeats) {
    ZYScriptTokenizerText tokenizer;
    tokenizer.set_source_code("a");
    const std::vector<ZYToken> tokens = zyscript_scan_all(tokenizer);
    ASSERT_EQ(tokens.back().type, ZYToken::TK_EOF);
    EXPECT_EQ(tokenizer.scan().type, ZYToken::TK_EOF);
    EXPECT_EQ(tokenizer.scan().type, ZYToken::TK_EOF);
}

// Keywords carry their spelling as a String, and identifiers and annotations carry a StringName
// (the annotation with its @). true carries a bool and null a nil Literal. source holds the text
// as written.
TEST(ZYScriptTokenizerText, WordLiteralsAndSources) {
    const std::vector<ZYToken> tokens = zy_body("if speed _ NAN true null @export \xc3\xa9t\xc3\xa9");
    ASSERT_EQ(tokens.size(), 8u);
    EXPECT_EQ(tokens[0].literal, Variant("if"));
    EXPECT_EQ(tokens[0].literal.get_type(), Variant::STRING);
    EXPECT_EQ(tokens[1].literal, Variant(StringName("speed")));
    EXPECT_EQ(tokens[1].literal.get_type(), Variant::STRING_NAME);
    EXPECT_EQ(zyscript_utf8(tokens[1].source), "speed");
    EXPECT_EQ(tokens[2].type, ZYToken::TK_UNDERSCORE);
    EXPECT_EQ(tokens[2].literal, Variant("_"));
    EXPECT_EQ(tokens[3].type, ZYToken::TK_CONST_NAN);
    EXPECT_EQ(tokens[3].literal, Variant("NAN"));
    EXPECT_EQ(tokens[4].literal, Variant(true));
    EXPECT_EQ(tokens[5].type, ZYToken::TK_LITERAL);
    EXPECT_EQ(tokens[5].literal.get_type(), Variant::NIL);
    EXPECT_EQ(tokens[6].type, ZYToken::TK_ANNOTATION);
    EXPECT_EQ(tokens[6].literal, Variant(StringName("@export")));
    // A non-ASCII letter is never a keyword.
    EXPECT_EQ(tokens[7].type, ZYToken::TK_IDENTIFIER);
    EXPECT_EQ(zyscript_utf8(tokens[7].literal), "\xc3\xa9t\xc3\xa9");
}

TEST(ZYScriptTokenizerText, UnicodeIdentifierClasses) {
    struct Row {
        const char *text;
        const char *names;
    };
    const Row rows[] = {
        // U+31350 is the last XID_Start range's first code point; U+E0100 a continue-only selector.
        {"\xf0\xb1\x8d\x90", "Identifier"},
        {"a\xf3\xa0\x84\x80", "Identifier"},
        {"\xf3\xa0\x84\x80", "Error"},
        // U+00B7 (middle dot) may continue a name but not start one.
        {"a\xc2\xb7", "Identifier"},
        {"\xc2\xb7", "Error"},
        // U+2E2F (vertical tilde) has the pattern syntax property: never part of a name.
        {"a\xe2\xb8\xaf", "Identifier Error"},
    };
    // Only names are compared, so a code point's class shows in whether it starts a name, joins
    // the identifier before it, or becomes an Error. In the last row the tilde ends the identifier
    // and stands alone as an Error.
    for (const Row &row : rows) {
        const std::vector<ZYToken> tokens = zy_body(row.text);
        EXPECT_EQ(zyscript_token_names(tokens), row.names) << row.text;
    }
}

// The type is checked before equality, so "1." must give the float 1.0 and 0x1F the int 31.
// Underscores between digits are dropped, and the prefix letter may be either case. Only the last
// token's literal is checked: in 1..3 that is the 3 after the .. operator.
TEST(ZYScriptTokenizerText, NumberLiterals) {
    struct Row {
        const char *text;
        Variant value;
        const char *names;
    };
    const Row rows[] = {
        {"1", 1, "Literal"},
        {"1_000_000", 1000000, "Literal"},
        {"0x1F", 31, "Literal"},
        {"0Xff_ff", 65535, "Literal"},
        {"0b101", 5, "Literal"},
        {"1.", 1.0, "Literal"},
        {".5", 0.5, "Literal"},
        {"1.25", 1.25, "Literal"},
        {"1e+5", 100000.0, "Literal"},
        {"1E5", 100000.0, "Literal"},
        {"2.5e-1", 0.25, "Literal"},
        // A sign directly before a digit where no operand can precede it is part of the number.
        {"+1", 1, "Literal"},
        {"-1", -1, "Literal"},
        {"-0x10", -16, "Literal"},
        {"+0b11", 3, "Literal"},
        {"(-2", -2, "( Literal"},
        {"a, -2", -2, "Identifier , Literal"},
        {"x = -3", -3, "Identifier = Literal"},
        {"1..3", 3, "Literal .. Literal"},
    };
    for (const Row &row : rows) {
        const std::vector<ZYToken> tokens = zy_body(row.text);
        EXPECT_EQ(zyscript_token_names(tokens), row.names) << row.text;
        ASSERT_FALSE(tokens.empty());
        EXPECT_EQ(tokens.back().literal.get_type(), row.value.get_type()) << row.text;
        EXPECT_EQ(tokens.back().literal, row.value) << row.text;
    }
}

// The tokens that make a sign an operator here are the kinds can_precede_bin_op accepts in the
// token test: identifier, literal, self, closing bracket and constant. The number after such a
// sign stays unsigned, as the 1 in "a -1" shows. A period right after an identifier still starts a
// number, so a.5 gives 0.5.
TEST(ZYScriptTokenizerText, SignAfterOperandIsAnOperator) {
    struct Row {
        const char *text;
        const char *names;
    };
    const Row rows[] = {
        {"a -1", "Identifier - Literal"},  {"a +1", "Identifier + Literal"},       {"1 -1", "Literal - Literal"},
        {"self -1", "self - Literal"},     {"(a) -1", "( Identifier ) - Literal"}, {"PI -1", "PI - Literal"},
        {"a -.5", "Identifier - Literal"}, {"a.5", "Identifier Literal"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(zyscript_token_names(zy_body(row.text)), row.names) << row.text;
    }
    const std::vector<ZYToken> tokens = zy_body("a -1");
    EXPECT_EQ(tokens[2].literal, Variant(1));
    EXPECT_EQ(zy_body("a.5")[1].literal, Variant(0.5));
}

TEST(ZYScriptTokenizerText, NumberErrors) {
    struct Row {
        const char *text;
        const char *names;
        Variant value;
        const char *error;
        int error_start_column;
    };
    // Each bad number keeps the value read before the fault as a Literal, then adds an Error whose
    // start column marks the fault. Where reading starts over, a third token follows. In 1.5.3 the
    // second period is at column 4, and .3 is read again as 0.3. In 12abc the error points back to
    // column 1, and abc becomes an identifier.
    const Row rows[] = {
        {"1__0", "Literal Error", 10, "Multiple underscores cannot be adjacent in a numeric literal.", 3},
        {"0x_1", "Literal Error", 1, "Unexpected underscore after \"0x\".", 3},
        {"0B_1", "Literal Error", 1, "Unexpected underscore after \"0B\".", 3},
        {"1._5", "Literal Error", 1.5, "Unexpected underscore after decimal point.", 3},
        {"1.5.3", "Literal Error Literal", 1.5, "Cannot use a decimal point twice in a number.", 4},
        {"0x1.5", "Literal Error Literal", 1, "Cannot use a decimal point in a hexadecimal number.", 4},
        {"0b1.1", "Literal Error Literal", 1, "Cannot use a decimal point in a binary number.", 4},
        {"1e;", "Literal Error ;", 1.0, "Expected exponent value after \"e\".", 3},
        {"0b102", "Literal Error Literal", 2, "Invalid numeric notation.", 1},
        {"12abc", "Literal Error Identifier", 12, "Invalid numeric notation.", 1},
    };
    for (const Row &row : rows) {
        const std::vector<ZYToken> tokens = zy_body(row.text);
        ASSERT_EQ(zyscript_token_names(tokens), row.names) << row.text;
        EXPECT_EQ(tokens[0].literal, row.value) << row.text;
        EXPECT_EQ(zyscript_utf8(tokens[1].literal), row.error) << row.text;
        EXPECT_EQ(tokens[1].start_column, row.error_start_column) << row.text;
    }
    EXPECT_EQ(zy_body("1.5.3")[2].literal, Variant(0.3));
    EXPECT_EQ(zy_body("12abc")[2].literal, Variant(StringName("abc")));

    // A prefix without digits replaces the number; the letter is named in lower case.
    const std::vector<ZYToken> hex = zy_body("0X");
    ASSERT_EQ(zyscript_token_names(hex), "Error");
    EXPECT_EQ(zyscript_utf8(hex[0].literal), "Expected hexadecimal digit after \"0x\".");
    EXPECT_EQ(zyscript_utf8(zy_body("0b")[0].literal), "Expected binary digit after \"0b\".");
}

// Twenty nines exceed int64. The Literal holds INT64_MAX, and a single report goes through the
// engine's error reporting rather than appearing as an Error token, as the lone Literal shows.
TEST(ZYScriptTokenizerText, OverflowingIntegerIsClampedAndReported) {
    ErrorCapture capture;
    const std::vector<ZYToken> tokens = zy_body("99999999999999999999");
    ASSERT_EQ(zyscript_token_names(tokens), "Literal");
    EXPECT_EQ(tokens[0].literal, Variant(int64_t(INT64_MAX)));
    EXPECT_EQ(capture.reports.size(), 1u);
}

TEST(ZYScriptTokenizerText, StringLiterals) {
    struct Row {
        const char *text;
        const char *value;
        Variant::Type type;
    };
    const Row rows[] = {
        {"\"abc\"", "abc", Variant::STRING},
        {"'it\"s'", "it\"s", Variant::STRING},
        {"\"a\\tb\\n\\\\\\\"\"", "a\tb\n\\\"", Variant::STRING},
        {"\"\\a\\b\\f\\r\\v\\'\"", "\a\b\f\r\v'", Variant::STRING},
        {"\"\\u00e9\\U01F600\"", "\xc3\xa9\xf0\x9f\x98\x80", Variant::STRING},
        {"\"\\ud83d\\ude00\"", "\xf0\x9f\x98\x80", Variant::STRING},
        {"\"a\\\nb\"", "ab", Variant::STRING},
        {"\"a\\\r\nb\"", "ab", Variant::STRING},
        {"\"line\nbreak\"", "line\nbreak", Variant::STRING},
        {"r\"a\\\"b\\\\c\\n\"", "a\\\"b\\\\c\\n", Variant::STRING},
        {"\"\"\"say \"hi\" or ''\"\"\"", "say \"hi\" or ''", Variant::STRING},
        {"r'''x\\''''", "x\\'", Variant::STRING},
        {"&\"name\"", "name", Variant::STRING_NAME},
        {"^\"a/b:c\"", "a/b:c", Variant::NODE_PATH},
        {"''", "", Variant::STRING},
    };
    for (const Row &row : rows) {
        const std::vector<ZYToken> tokens = zy_body(row.text);
        ASSERT_EQ(zyscript_token_names(tokens), "Literal") << row.text;
        EXPECT_EQ(tokens[0].literal.get_type(), row.type) << row.text;
        EXPECT_EQ(zyscript_utf8(tokens[0].literal), row.value) << row.text;
    }
}

TEST(ZYScriptTokenizerText, StringErrors) {
    struct Row {
        const char *text;
        const char *names;
        const char *error;
        int error_start_column;
    };
    const Row rows[] = {
        {"\"abc", "Error", "Unterminated string.", 1},
        {"'''abc''", "Error", "Unterminated string.", 1},
        {"\"abc\\", "Error", "Unterminated string.", 1},
        {"\"a\\qb\"", "Literal Error", "Invalid escape in string.", 3},
        {"\"\\u00zz\"", "Literal Error", "Invalid hexadecimal digit in unicode escape sequence.", 6},
        {"\"\\ude00\"", "Literal Error", "Invalid UTF-16 sequence in string, unpaired trail surrogate.", 6},
        {"\"\\ud83d\"", "Literal Error", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 6},
        {"\"\\ud83dx\"", "Literal Error", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 6},
        {"\"\\ud83d\\n\"", "Literal Error", "Invalid UTF-16 sequence in string, unpaired lead surrogate.", 6},
        {"\"\\ud83d\\ud83d\"", "Literal Error", "Invalid UTF-16 sequence in string, unpaired lead surrogate.", 12},
        {"\"a\xe2\x80\x8f\"", "Literal Error",
         "Invisible text direction control character present in the string, escape it (\"\\u200f\") to avoid "
         "confusion.",
         3},
        {"r\"a\xe2\x80\x8f\"", "Literal Error",
         "Invisible text direction control character present in the string, use regular string literal instead of "
         "r-string.",
         4},
    };
    for (const Row &row : rows) {
        const std::vector<ZYToken> tokens = zy_body(row.text);
        ASSERT_EQ(zyscript_token_names(tokens), row.names) << row.text;
        // A lone Error sits at index 0; otherwise it follows the Literal at index 1.
        const ZYToken &error = tokens[tokens.size() == 1 ? 0 : 1];
        EXPECT_EQ(zyscript_utf8(error.literal), row.error) << row.text;
        EXPECT_EQ(error.start_column, row.error_start_column) << row.text;
    }
    // The bad escape is dropped, the rest kept; the direction character stays in the value.
    EXPECT_EQ(zyscript_utf8(zy_body("\"a\\qb\"")[0].literal), "ab");
    EXPECT_EQ(zyscript_utf8(zy_body("\"\\u00zz\"")[0].literal), "zz");
    EXPECT_EQ(zyscript_utf8(zy_body("\"a\xe2\x80\x8f\"")[0].literal), "a\xe2\x80\x8f");
}

TEST(ZYScriptTokenizerText, LexicalErrorsWithPositions) {
    struct Row {
        const char *text;
        const char *error;
        int line;
        int column;
    };
    const Row rows[] = {
        {"a = \xe2\x82\xac", "Invalid character \"\xe2\x82\xac\" (U+20AC).", 1, 5},
        {"a = \x01", "Invalid character \"\x01\" (U+0001).", 1, 5},
        {"a\xc2\xa0", "Invalid white space character U+00A0.", 1, 2},
        {"a = 1 \\ \n", "Expected new line after \"\\\".", 1, 7},
        {"f(1))", "Closing \")\" doesn't have an opening counterpart.", 1, 5},
        {"x = (1]", "Closing \"]\" doesn't match the opening \"(\".", 1, 7},
        {"@1", "Expected annotation identifier after \"@\".", 1, 1},
        {"a\rb", "Stray carriage return character in source code.", 1, 1},
        {"if a:\n    b\n  c\n", "Unindent doesn't match the previous indentation level.", 3, 1},
        {"if a:\n\t b\n", "Mixed use of tabs and spaces for indentation.", 2, 1},
        {"if a:\n\tb\nif c:\n    d\n",
         "Used space character for indentation instead of tab as used before in the file.", 4, 1},
    };
    for (const Row &row : rows) {
        const std::vector<ZYToken> tokens = zyscript_scan_text(zy_text(row.text));
        const std::vector<std::string> errors = zy_errors(tokens);
        // Exactly one Error per row, so a fault must not also set off a second error token.
        ASSERT_EQ(errors.size(), 1u) << row.text << ": " << zyscript_token_names(tokens);
        for (const ZYToken &token : tokens) {
            if (token.type == ZYToken::TK_ERROR) {
                EXPECT_EQ(zyscript_utf8(token.literal), row.error) << row.text;
                EXPECT_EQ(token.start_line, row.line) << row.text;
                EXPECT_EQ(token.start_column, row.column) << row.text;
            }
        }
    }
}

TEST(ZYScriptTokenizerText, BackslashBeforeLoneCarriageReturn) {
    // The carriage return is refused twice: after the backslash, and then as a stray character.
    const std::vector<ZYToken> tokens = zyscript_scan_text("a \\\rb");
    EXPECT_EQ(zy_errors(tokens), (std::vector<std::string>{"Unexpected carriage return character.",
                                                           "Stray carriage return character in source code."}));
    // Each refusal gives its own Error token, and no Newline comes between a and b.
    EXPECT_EQ(zyscript_token_names(tokens), "Identifier Error Error Identifier Newline End of file");
}

TEST(ZYScriptTokenizerText, UnindentBetweenLevelsContinuesAtNewWidth) {
    // Indents of 4 then 2. Width 2 matches no level, so an Error comes first, then one Dedent.
    // Width 2 then acts as the current level, which d at column 1 closes with a second Dedent.
    const std::vector<ZYToken> tokens = zyscript_scan_text("a\n    b\n  c\nd\n");
    EXPECT_EQ(zyscript_token_names(tokens), "Identifier Newline Indent Identifier Newline Error Dedent Identifier "
                                            "Newline Dedent Identifier Newline End of file");
    EXPECT_EQ(tokens[5].end_column, 4);
}

TEST(ZYScriptTokenizerText, PositionsCountTabsAsFourColumns) {
    const std::vector<ZYToken> tokens = zyscript_scan_text("if a:\n\tvar b = 10\n");
    // if a : Newline Indent var b = 10
    ASSERT_GE(tokens.size(), 9u);
    EXPECT_EQ(tokens[0].start_column, 1);
    EXPECT_EQ(tokens[0].end_column, 3);
    EXPECT_EQ(tokens[1].start_column, 4);
    EXPECT_EQ(tokens[3].type, ZYToken::TK_NEWLINE);
    EXPECT_EQ(tokens[3].start_line, 1);
    EXPECT_EQ(tokens[3].start_column, 6);
    EXPECT_EQ(tokens[4].type, ZYToken::TK_INDENT);
    EXPECT_EQ(tokens[4].start_column, 1);
    EXPECT_EQ(tokens[5].start_line, 2);
    EXPECT_EQ(tokens[5].start_column, 5);
    EXPECT_EQ(tokens[8].start_column, 13);
    EXPECT_EQ(tokens[8].end_column, 15);
    EXPECT_EQ(zyscript_utf8(tokens[8].source), "10");
}

TEST(ZYScriptTokenizerText, MultilineModeSuppressesLineStructure) {
    ZYScriptTokenizerText tokenizer;
    tokenizer.set_source_code("a(\n\t\tb,\n c)\n");
    std::vector<ZYToken> tokens;
    tokens.push_back(tokenizer.scan());
    tokens.push_back(tokenizer.scan());
    // Multiline mode goes on after ( and off after ), so the breaks and indentation in between
    // give no tokens. The single space before c, beside the tabs above, raises no error. The
    // Newline after ) appears once the mode is off.
    tokenizer.set_multiline_mode(true);
    for (int i = 0; i < 4; i++) {
        tokens.push_back(tokenizer.scan());
    }
    tokenizer.set_multiline_mode(false);
    tokens.push_back(tokenizer.scan());
    tokens.push_back(tokenizer.scan());
    EXPECT_EQ(zyscript_token_names(tokens), "Identifier ( Identifier , Identifier ) Newline End of file");
}

TEST(ZYScriptTokenizerText, ExpressionIndentedBlockRestoresStack) {
    ZYScriptTokenizerText tokenizer;
    tokenizer.set_source_code("a\n\tb\n");
    // The text's Indent and Dedent still come out in full while a stack is pushed. The later extra
    // pop has nothing left to restore and reports the empty stack.
    tokenizer.push_expression_indented_block();
    const std::vector<ZYToken> tokens = zyscript_scan_all(tokenizer);
    EXPECT_EQ(zyscript_token_names(tokens), "Identifier Newline Indent Identifier Newline Dedent End of file");
    tokenizer.pop_expression_indented_block();

    ErrorCapture capture;
    tokenizer.pop_expression_indented_block();
    EXPECT_TRUE(capture.has_error("Condition \"indent_stack_stack.is_empty()\" is true.")) << capture.single_error();
}

TEST(ZYScriptTokenizerText, CompletionCursor) {
    struct Row {
        int column;
        ZYScriptTokenizer::CursorPlace place;
        int position;
    };
    // "var speed  = 1": speed spans columns 5 to 9, with two blanks after it.
    const Row rows[] = {
        {5, ZYScriptTokenizer::CURSOR_BEGINNING, 0}, {7, ZYScriptTokenizer::CURSOR_MIDDLE, 2},
        {10, ZYScriptTokenizer::CURSOR_END, 5},      {12, ZYScriptTokenizer::CURSOR_END, 7},
        {13, ZYScriptTokenizer::CURSOR_NONE, -1},    {4, ZYScriptTokenizer::CURSOR_NONE, -1},
    };
    for (const Row &row : rows) {
        ZYScriptTokenizerText tokenizer;
        tokenizer.set_source_code("var speed  = 1");
        tokenizer.set_cursor_position(1, row.column);
        tokenizer.scan();
        const ZYToken speed = tokenizer.scan();
        EXPECT_EQ(speed.cursor_place, row.place) << row.column;
        EXPECT_EQ(speed.cursor_position, row.position) << row.column;
        EXPECT_EQ(tokenizer.is_past_cursor(), row.column <= 10) << row.column;
    }
}
