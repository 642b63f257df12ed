/*
 * Tests ZYScriptTokenizerBuffer, which reads a script already split into tokens, using byte files
 * made by ZYScriptTestEncoder or assembled by hand. A file is a header (four-byte magic, version,
 * decompressed size) followed by a body. The body opens with four 32-bit counts for identifiers,
 * constants, lines and tokens, then the tables they size. set_code_buffer checks all of this and
 * must return OK before scan is used. scan then replays the stored tokens, adding Newline, Indent,
 * Dedent and end of file from the line starts.
 */
#include "core/string/string_name.h"
#include "tests/core/error/error_capture.h"
#include "tests/modules/zyscript/zyscript_test_encoder.h"
#include "tests/modules/zyscript/zyscript_test_utils.h"

#include <gtest/gtest.h>

namespace {

using Encoder = ZYScriptTestEncoder;

// Wraps a body with Encoder::file_from_body and loads it, returning set_code_buffer's result so
// callers can expect a refusal.
Error zyc_load(ZYScriptTokenizerBuffer &r_reader, const std::vector<uint8_t> &p_body) {
    return r_reader.set_code_buffer(Encoder::file_from_body(p_body, false));
}

// The four counts that open every body, in the order the reader reads them. At four bytes each
// they make up the 16 bytes that the "body under 16 bytes" row falls short of.
std::vector<uint8_t> zyc_counts(uint32_t p_identifiers, uint32_t p_constants, uint32_t p_lines, uint32_t p_tokens) {
    std::vector<uint8_t> out;
    Encoder::put_u32(out, p_identifiers);
    Encoder::put_u32(out, p_constants);
    Encoder::put_u32(out, p_lines);
    Encoder::put_u32(out, p_tokens);
    return out;
}

// set_code_buffer takes the engine's Vector, so the test bytes are copied across. The resize comes
// first so that write can fill each slot by index.
Vector<uint8_t> zyc_bytes(const std::vector<uint8_t> &p_bytes) {
    Vector<uint8_t> out;
    out.resize(int64_t(p_bytes.size()));
    for (size_t i = 0; i < p_bytes.size(); i++) {
        out.write[int64_t(i)] = p_bytes[i];
    }
    return out;
}

// Built by hand so rows can set any version and any decompressed size, including sizes with the
// top bit set.
std::vector<uint8_t> zyc_header(uint32_t p_version, uint32_t p_decompressed_size) {
    std::vector<uint8_t> out = {'Z', 'Y', 'S', 'C'};
    Encoder::put_u32(out, p_version);
    Encoder::put_u32(out, p_decompressed_size);
    return out;
}

std::vector<uint8_t> zyc_join(std::vector<uint8_t> p_a, const std::vector<uint8_t> &p_b) {
    p_a.insert(p_a.end(), p_b.begin(), p_b.end());
    return p_a;
}

// A body with one identifier "a" and one short token, valid as it stands.
std::vector<uint8_t> zyc_small_body() {
    Encoder encoder;
    encoder.identifier_index("a");
    encoder.start_line(1, 1);
    encoder.add_long(ZYToken::TK_IDENTIFIER, 0, 1);
    encoder.add_short(ZYToken::TK_PASS, 1);
    return encoder.body();
}

} // namespace

TEST(ZYScriptTokenizerBuffer, RefusedFiles) {
    const std::vector<uint8_t> small = zyc_small_body();
    // Length 3 claims 3 * 4 = 12 bytes of characters, but only 8 follow the length word.
    std::vector<uint8_t> long_identifier = zyc_counts(1, 0, 0, 0);
    Encoder::put_u32(long_identifier, 3);
    long_identifier.insert(long_identifier.end(), 8, 0);
    // A length chosen so that len * 4 does not fit in 32 bits. The row expects the same length
    // report as the one above.
    std::vector<uint8_t> huge_identifier = zyc_counts(1, 0, 0, 0);
    Encoder::put_u32(huge_identifier, 0x40000001u);
    huge_identifier.insert(huge_identifier.end(), 8, 0);
    // One token counted, then five bytes whose type value is the one the row's name gives.
    std::vector<uint8_t> bad_type = zyc_counts(0, 0, 0, 1);
    bad_type.insert(bad_type.end(), {0x64, 1, 0, 0, 0});
    // TK_IF with 0x80 set in the first byte, followed by fewer bytes than the reader needs for
    // that token.
    std::vector<uint8_t> short_token = zyc_counts(0, 0, 0, 1);
    short_token.insert(short_token.end(), {0x80 | ZYToken::TK_IF, 0, 0, 0, 1, 0});
    // One constant whose bytes do not decode as a value. Its row does not check the report text.
    std::vector<uint8_t> bad_constant = zyc_counts(0, 1, 0, 0);
    Encoder::put_u32(bad_constant, 0xff);

    struct Row {
        const char *name;
        std::vector<uint8_t> bytes;
        Error error;
        const char *report;
    };
    // Some rows prove the order of checks. With version 102, the size 0xffffffff would fail
    // decompression, so getting the version report shows the version is looked at first. A nonzero
    // decompressed size makes the reader decompress the body. So 0xfffffff0 (negative as a signed
    // 32-bit value), 0x7fffffff and a body that was never compressed all fail there, while size 0
    // lets the later rows reach their own checks.
    const Row rows[] = {
        {"shorter than the header",
         {'Z', 'Y', 'S', 'C', 101, 0, 0, 0, 0, 0, 0},
         ERR_INVALID_DATA,
         "size < HEADER_SIZE"},
        {"wrong magic", zyc_join(std::vector<uint8_t>{'Z', 'Y', 'S', 'D', 101, 0, 0, 0, 0, 0, 0, 0}, small),
         ERR_INVALID_DATA, "memcmp"},
        {"version 100", zyc_join(zyc_header(100, 0), small), ERR_INVALID_DATA,
         "Binary ZYScript is not compatible with this engine version."},
        {"version 102, size not looked at", zyc_join(zyc_header(102, 0xffffffffu), small), ERR_INVALID_DATA,
         "Binary ZYScript is not compatible with this engine version."},
        {"header only", zyc_header(101, 0), ERR_INVALID_DATA, "ZYScript tokenizer buffer is too short."},
        {"body under 16 bytes", zyc_join(zyc_header(101, 0), std::vector<uint8_t>(15, 0)), ERR_INVALID_DATA,
         "ZYScript tokenizer buffer is too short."},
        {"negative decompressed size", zyc_join(zyc_header(101, 0xfffffff0u), small), ERR_INVALID_DATA,
         "Error decompressing ZYScript tokenizer buffer."},
        {"absurd decompressed size", zyc_join(zyc_header(101, 0x7fffffffu), small), ERR_INVALID_DATA,
         "Error decompressing ZYScript tokenizer buffer."},
        {"not a Zstandard frame", zyc_join(zyc_header(101, 20), small), ERR_INVALID_DATA,
         "Error decompressing ZYScript tokenizer buffer."},
        {"identifier count beyond the body", zyc_join(zyc_header(101, 0), zyc_counts(0xffffffffu, 0, 0, 0)),
         ERR_INVALID_DATA, "ZYScript tokenizer buffer counts exceed its size."},
        {"token count beyond the body", zyc_join(zyc_header(101, 0), zyc_join(zyc_counts(0, 0, 0, 2), {1, 2, 3, 4, 5})),
         ERR_INVALID_DATA, "ZYScript tokenizer buffer counts exceed its size."},
        {"line pairs beyond the body",
         zyc_join(zyc_header(101, 0), zyc_join(zyc_counts(0, 0, 0x10000000u, 0), std::vector<uint8_t>(20, 0))),
         ERR_INVALID_DATA, "ZYScript tokenizer buffer counts exceed its size."},
        {"identifier characters beyond the body", zyc_join(zyc_header(101, 0), long_identifier), ERR_INVALID_DATA,
         "(len * 4u) > (uint32_t)total_len"},
        {"identifier length that would wrap", zyc_join(zyc_header(101, 0), huge_identifier), ERR_INVALID_DATA,
         "(len * 4u) > (uint32_t)total_len"},
        {"constant that does not decode", zyc_join(zyc_header(101, 0), bad_constant), ERR_INVALID_DATA, ""},
        {"token type 100", zyc_join(zyc_header(101, 0), bad_type), ERR_INVALID_DATA, "token.type"},
        {"long token cut short", zyc_join(zyc_header(101, 0), short_token), ERR_INVALID_DATA, "total_len < token_len"},
        {"byte after the last token", zyc_join(zyc_header(101, 0), zyc_join(small, {0})), ERR_INVALID_DATA,
         "total_len > 0"},
    };
    // Each row gets its own capture and reader, so reports and state never carry into the next
    // row. Only the last report is matched, against condition and message joined, so a row's piece
    // may come from either.
    for (const Row &row : rows) {
        ErrorCapture capture;
        ZYScriptTokenizerBuffer reader;
        EXPECT_EQ(reader.set_code_buffer(zyc_bytes(row.bytes)), row.error) << row.name;
        ASSERT_FALSE(capture.reports.empty()) << row.name;
        const ErrorCapture::Report &report = capture.reports.back();
        EXPECT_NE((report.error + " " + report.message).find(row.report), std::string::npos)
            << row.name << ": " << report.error << " / " << report.message;
    }
}

// After the four bytes of the one-character identifier, 12 bytes remain. The line entry takes 8,
// and the 4 left fall short of the 8 the check asks for.
TEST(ZYScriptTokenizerBuffer, LinePairsBeyondBody) {
    // The counts fit, but after a one-character identifier the column map is cut short.
    std::vector<uint8_t> body = zyc_counts(1, 0, 1, 0);
    Encoder::put_u32(body, 1);
    body.insert(body.end(), 4 + 12, 0);
    ErrorCapture capture;
    ZYScriptTokenizerBuffer reader;
    EXPECT_EQ(zyc_load(reader, body), ERR_INVALID_DATA);
    EXPECT_TRUE(capture.has_error("Condition \"total_len < 8\" is true. Returning: ERR_INVALID_DATA"))
        << capture.single_error();
}

TEST(ZYScriptTokenizerBuffer, EmptyBodyScansNewlineThenEndForever) {
    ZYScriptTokenizerBuffer reader;
    ASSERT_EQ(zyc_load(reader, zyc_counts(0, 0, 0, 0)), OK);
    EXPECT_EQ(reader.scan().type, ZYToken::TK_NEWLINE);
    for (int i = 0; i < 3; i++) {
        const ZYToken token = reader.scan();
        EXPECT_EQ(token.type, ZYToken::TK_EOF);
        EXPECT_EQ(token.start_line, 0);
        EXPECT_EQ(token.literal.get_type(), Variant::NIL);
    }
}

// Index 2 equals each table's size, one past the last entry. Those two tokens become Error tokens
// whose literal is a message and whose line is 0, yet set_code_buffer still returns OK. Short
// tokens get their spelling as a String literal, such as "NAN" for the NaN constant. Identifiers
// and annotations come back as StringName with no source text.
TEST(ZYScriptTokenizerBuffer, TokenLiterals) {
    Encoder encoder;
    encoder.identifier_index("speed");
    encoder.identifier_index("@export");
    encoder.constants.push_back(Variant(42));
    encoder.constants.push_back(Variant("oops"));
    encoder.start_line(3, 1);
    encoder.add_short(ZYToken::TK_IF, 3);
    encoder.add_short(ZYToken::TK_CONST_NAN, 3);
    encoder.add_long(ZYToken::TK_IDENTIFIER, 0, 3);
    encoder.add_long(ZYToken::TK_ANNOTATION, 1, 3);
    encoder.add_long(ZYToken::TK_LITERAL, 0, 3);
    // An error token takes its message from the constant table, here index 1, so its literal is
    // "oops".
    encoder.add_long(ZYToken::TK_ERROR, 1, 3);
    encoder.add_short(ZYToken::TK_PLUS, 3);
    encoder.add_short(ZYToken::TK_UNDERSCORE, 3);
    // Indexes equal to the table sizes: error tokens, and the read still succeeds.
    encoder.add_long(ZYToken::TK_IDENTIFIER, 2, 3);
    encoder.add_long(ZYToken::TK_LITERAL, 2, 3);

    ZYScriptTokenizerBuffer reader;
    ASSERT_EQ(reader.set_code_buffer(encoder.file()), OK);
    std::vector<ZYToken> tokens = zyscript_scan_all(reader);
    // The first and last Newline and the end of file are not encoded; the reader adds them around
    // the one line.
    ASSERT_EQ(zyscript_token_names(tokens), "Newline if NaN Identifier Annotation Literal Error + _ Error Error "
                                            "Newline End of file");
    EXPECT_EQ(tokens[0].start_line, 3);
    EXPECT_EQ(tokens[1].literal, Variant("if"));
    EXPECT_EQ(tokens[1].start_line, 3);
    EXPECT_EQ(tokens[1].end_line, 3);
    EXPECT_EQ(tokens[1].start_column, 0);
    EXPECT_EQ(tokens[2].literal, Variant("NAN"));
    EXPECT_EQ(tokens[3].literal.get_type(), Variant::STRING_NAME);
    EXPECT_EQ(tokens[3].literal, Variant(StringName("speed")));
    EXPECT_TRUE(tokens[3].source.is_empty());
    EXPECT_EQ(tokens[4].literal, Variant(StringName("@export")));
    EXPECT_EQ(tokens[5].literal, Variant(42));
    EXPECT_EQ(tokens[6].literal, Variant("oops"));
    EXPECT_EQ(tokens[7].literal, Variant("+"));
    EXPECT_EQ(tokens[8].literal, Variant("_"));
    EXPECT_EQ(tokens[9].literal, Variant("Identifier index out of bounds."));
    EXPECT_EQ(tokens[9].start_line, 0);
    EXPECT_EQ(tokens[10].literal, Variant("Constant index out of bounds."));
}

TEST(ZYScriptTokenizerBuffer, IndentationFromLineStarts) {
    struct Row {
        std::vector<uint32_t> columns;
        const char *names;
    };
    const Row rows[] = {
        {{1, 5, 9, 1},
         "Newline pass Newline Indent pass Newline Indent pass Newline Dedent Dedent pass Newline End of file"},
        // No level is kept for width 4, so the fourth line at column 5 opens one.
        {{1, 9, 5, 5},
         "Newline pass Newline Indent pass Newline Dedent pass Newline Indent pass Newline Dedent End "
         "of file"},
        {{1, 5}, "Newline pass Newline Indent pass Newline Dedent End of file"},
    };
    for (const Row &row : rows) {
        Encoder encoder;
        for (size_t i = 0; i < row.columns.size(); i++) {
            encoder.start_line(uint32_t(i + 1), row.columns[i]);
            encoder.add_short(ZYToken::TK_PASS, uint32_t(i + 1));
        }
        ZYScriptTokenizerBuffer reader;
        ASSERT_EQ(reader.set_code_buffer(encoder.file()), OK);
        EXPECT_EQ(zyscript_token_names(zyscript_scan_all(reader)), row.names) << row.columns.size();
    }
}

TEST(ZYScriptTokenizerBuffer, MultilineModeOnlyFollowsLines) {
    Encoder encoder;
    encoder.start_line(1, 1);
    encoder.add_short(ZYToken::TK_PARENTHESIS_OPEN, 1);
    encoder.start_line(2, 9);
    encoder.add_short(ZYToken::TK_PASS, 2);
    encoder.start_line(3, 1);
    encoder.add_short(ZYToken::TK_PARENTHESIS_CLOSE, 3);
    ZYScriptTokenizerBuffer reader;
    ASSERT_EQ(reader.set_code_buffer(encoder.file()), OK);
    EXPECT_EQ(reader.scan().type, ZYToken::TK_NEWLINE);
    EXPECT_EQ(reader.scan().type, ZYToken::TK_PARENTHESIS_OPEN);
    reader.set_multiline_mode(true);
    EXPECT_EQ(reader.scan().type, ZYToken::TK_PASS);
    EXPECT_EQ(reader.scan().type, ZYToken::TK_PARENTHESIS_CLOSE);
    reader.set_multiline_mode(false);
    const ZYToken newline = reader.scan();
    EXPECT_EQ(newline.type, ZYToken::TK_NEWLINE);
    EXPECT_EQ(newline.start_line, 3);
    EXPECT_EQ(reader.scan().type, ZYToken::TK_EOF);
}

// Runs once with the encoding uncompressed and once compressed, so both load paths must rebuild
// the same tokens. The script mixes annotations, String, StringName and NodePath literals, a hex
// number, a non-ASCII string, a comment line and a dedent between functions.
TEST(ZYScriptTokenizerBuffer, SameTokensAsTheText) {
    const String script = String::utf8("@tool\n"
                                       "extends Node\n"
                                       "\n"
                                       "const NAMES = [&\"a\", ^\"b/c\", 'd']\n"
                                       "var speed := 1.5e3\n"
                                       "\n"
                                       "func _ready() -> void:\n"
                                       "\tif speed >= 0x10 and not PI:\n"
                                       "\t\tprint(\"caf\xc3\xa9\", -1)\n"
                                       "\t# a comment\n"
                                       "\telse:\n"
                                       "\t\tpass\n"
                                       "func f(v):\n"
                                       "\treturn v ** 2\n");
    for (const bool compress : {false, true}) {
        const std::vector<ZYToken> text = zyscript_scan_text(script);
        ZYScriptTokenizerBuffer reader;
        ASSERT_EQ(reader.set_code_buffer(ZYScriptTestEncoder::encode_script(script, compress)), OK);
        std::vector<ZYToken> binary = zyscript_scan_all(reader);
        // The reader announces the first line with a newline; the text starts with its first token.
        ASSERT_EQ(binary.front().type, ZYToken::TK_NEWLINE);
        binary.erase(binary.begin());
        ASSERT_EQ(zyscript_token_names(binary), zyscript_token_names(text)) << compress;
        for (size_t i = 0; i < text.size(); i++) {
            const ZYToken::Type type = text[i].type;
            // Compared by value and also by Variant type, so each literal must come back as the
            // same kind of value the text tokenizer makes.
            if (type == ZYToken::TK_IDENTIFIER || type == ZYToken::TK_ANNOTATION || type == ZYToken::TK_LITERAL) {
                EXPECT_EQ(binary[i].literal, text[i].literal) << i;
                EXPECT_EQ(binary[i].literal.get_type(), text[i].literal.get_type()) << i;
            }
            if (type != ZYToken::TK_NEWLINE && type != ZYToken::TK_INDENT && type != ZYToken::TK_DEDENT &&
                type != ZYToken::TK_EOF) {
                EXPECT_EQ(binary[i].start_line, text[i].start_line) << i;
            }
        }
    }
}

TEST(ZYScriptTokenizerBuffer, ExpressionIndentedBlock) {
    ZYScriptTokenizerBuffer reader;
    ErrorCapture capture;
    reader.pop_expression_indented_block();
    EXPECT_TRUE(capture.has_error("Condition \"indent_stack_stack.is_empty()\" is true.")) << capture.single_error();
    EXPECT_EQ(reader.get_cursor_line(), 0);
    EXPECT_FALSE(reader.is_text());
    EXPECT_FALSE(reader.is_past_cursor());
}
