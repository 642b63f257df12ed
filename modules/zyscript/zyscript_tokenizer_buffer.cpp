/*
 * Loads a pre-tokenised script and replays it as a token stream. set_code_buffer checks the
 * header, decompresses the body when a size is given, and passes it to _read_body. _read_body
 * fills the identifier, constant, line and column tables and the token array, decoding each token
 * with _binary_to_token. scan then walks that array and synthesises NEWLINE, INDENT and DEDENT
 * tokens from the recorded line starts through indent_stack and pending_indents, so a buffer must
 * be loaded before scanning.
 */
#include "modules/zyscript/zyscript_tokenizer_buffer.h"

#include "core/error/error_macros.h"
#include "core/io/compression.h"
#include "core/io/marshalls.h"

#include <cstring>

using BufferToken = ZYScriptTokenizer::Token;

namespace {

// Little-endian: the bytes 01 02 00 00 give 0x0201, or 513.
uint32_t zyc_read_u32(const uint8_t *p_bytes) {
    return uint32_t(p_bytes[0]) | (uint32_t(p_bytes[1]) << 8) | (uint32_t(p_bytes[2]) << 16) |
           (uint32_t(p_bytes[3]) << 24);
}

} // namespace

Error ZYScriptTokenizerBuffer::set_code_buffer(const Vector<uint8_t> &p_buffer) {
    const int64_t size = p_buffer.size();
    const uint8_t *buf = p_buffer.ptr();
    // Header layout: the magic in bytes 0 to 3, the version in 4 to 7 and the decompressed body
    // size in 8 to 11; the body follows.
    ERR_FAIL_COND_V(size < HEADER_SIZE || std::memcmp(buf, SCRIPT_BINARY_MAGIC, 4) != 0, ERR_INVALID_DATA);

    const uint32_t version = zyc_read_u32(&buf[4]);
    ERR_FAIL_COND_V_MSG(version != TOKENIZER_VERSION, ERR_INVALID_DATA,
                        "Binary ZYScript is not compatible with this engine version.");

    const int32_t decompressed_size = int32_t(zyc_read_u32(&buf[8]));
    // A size of zero marks a body stored uncompressed; its length must still fit the int that
    // _read_body takes.
    if (decompressed_size == 0) {
        ERR_FAIL_COND_V(size - HEADER_SIZE > INT32_MAX, ERR_INVALID_DATA);
        return _read_body(buf + HEADER_SIZE, int(size - HEADER_SIZE));
    }

    // The size is checked before the body is allocated, so a forged header cannot ask for any amount.
    ERR_FAIL_COND_V_MSG(decompressed_size < 0 || decompressed_size > MAX_DECOMPRESSED_SIZE, ERR_INVALID_DATA,
                        "Error decompressing ZYScript tokenizer buffer.");
    Vector<uint8_t> body;
    ERR_FAIL_COND_V(body.resize(decompressed_size) != OK, ERR_OUT_OF_MEMORY);
    const int64_t result = Compression::decompress(body.ptrw(), decompressed_size, buf + HEADER_SIZE,
                                                   size - HEADER_SIZE, Compression::MODE_ZSTD);
    ERR_FAIL_COND_V_MSG(result != decompressed_size, ERR_INVALID_DATA,
                        "Error decompressing ZYScript tokenizer buffer.");
    return _read_body(body.ptr(), decompressed_size);
}

Error ZYScriptTokenizerBuffer::_read_body(const uint8_t *p_body, int p_length) {
    ERR_FAIL_COND_V_MSG(p_length < COUNTS_SIZE, ERR_INVALID_DATA, "ZYScript tokenizer buffer is too short.");
    const uint8_t *b = p_body;
    const uint32_t identifier_count = zyc_read_u32(&b[0]);
    const uint32_t constant_count = zyc_read_u32(&b[4]);
    const uint32_t token_line_count = zyc_read_u32(&b[8]);
    const uint32_t token_count = zyc_read_u32(&b[12]);
    b += COUNTS_SIZE;
    int total_len = p_length - COUNTS_SIZE;

    // The tables are sized from the counts: each entry takes at least this many bytes, so counts the
    // body cannot hold are refused before anything is allocated.
    const uint64_t least_bytes = uint64_t(identifier_count) * 4 + uint64_t(constant_count) * 4 +
                                 uint64_t(token_line_count) * 16 + uint64_t(token_count) * TOKEN_SHORT_SIZE;
    // For example, 2 identifiers, 1 constant, 3 line entries and 10 tokens need at least 8 + 4 +
    // 48 + 50 = 110 bytes; a line entry counts 16 because it is stored in both maps.
    ERR_FAIL_COND_V_MSG(least_bytes > uint64_t(total_len), ERR_INVALID_DATA,
                        "ZYScript tokenizer buffer counts exceed its size.");

    identifiers.resize(identifier_count);
    for (uint32_t i = 0; i < identifier_count; i++) {
        // Each identifier is a 32-bit character count followed by that many 32-bit characters, so
        // a count of 3 needs 12 more bytes.
        ERR_FAIL_COND_V(total_len < 4, ERR_INVALID_DATA);
        // 64 bits, so that the byte count below cannot wrap.
        const uint64_t len = zyc_read_u32(b);
        b += 4;
        total_len -= 4;
        ERR_FAIL_COND_V((len * 4u) > (uint32_t)total_len, ERR_INVALID_DATA);
        LocalVector<char32_t> chars;
        chars.resize(uint32_t(len));
        for (uint32_t j = 0; j < uint32_t(len); j++) {
            uint8_t bytes[4];
            for (int k = 0; k < 4; k++) {
                bytes[k] = b[k] ^ IDENTIFIER_XOR_MASK;
            }
            chars[j] = char32_t(zyc_read_u32(bytes));
            b += 4;
        }
        total_len -= int(len * 4);
        identifiers.write[i] = StringName(String::utf32(Span<char32_t>(chars.ptr(), chars.size())));
    }

    constants.resize(constant_count);
    for (uint32_t i = 0; i < constant_count; i++) {
        Variant value;
        int used = 0;
        // Constants vary in length, and used reports how many bytes each one took; a decode error
        // is returned as it is, leaving the tables partly filled.
        const Error err = decode_variant(value, b, total_len, &used, false, 0);
        if (err != OK) {
            return err;
        }
        constants.write[i] = value;
        b += used;
        total_len -= used;
    }

    // The first token_line_count pairs map a token index to its line; the next as many pairs map a
    // token index to its column.
    for (int map = 0; map < 2; map++) {
        HashMap<int, int> &target = map == 0 ? token_lines : token_columns;
        for (uint32_t i = 0; i < token_line_count; i++) {
            ERR_FAIL_COND_V(total_len < 8, ERR_INVALID_DATA);
            target.insert(int(zyc_read_u32(b)), int(zyc_read_u32(b + 4)));
            b += 8;
            total_len -= 8;
        }
    }

    tokens.resize(token_count);
    for (uint32_t i = 0; i < token_count; i++) {
        ERR_FAIL_COND_V(total_len < 1, ERR_INVALID_DATA);
        // The top bit of the first byte picks the form, 8 bytes when set and 5 otherwise, so that
        // byte is checked before the full size.
        const int token_len = (*b & TOKEN_FLAG_LONG) ? TOKEN_LONG_SIZE : TOKEN_SHORT_SIZE;
        ERR_FAIL_COND_V(total_len < token_len, ERR_INVALID_DATA);
        const Token token = _binary_to_token(b);
        // A type beyond the enum refuses the whole file, while a bad table index comes back as a
        // TK_ERROR token and still loads.
        ERR_FAIL_INDEX_V(token.type, Token::TK_MAX, ERR_INVALID_DATA);
        tokens.write[i] = token;
        b += token_len;
        total_len -= token_len;
    }
    ERR_FAIL_COND_V(total_len > 0, ERR_INVALID_DATA);
    return OK;
}

BufferToken ZYScriptTokenizerBuffer::_binary_to_token(const uint8_t *p_buffer) {
    Token token;
    // The low 7 bits give the type: a first byte of 0x85 is the long form with type 5.
    token.type = Token::Type(p_buffer[0] & TOKEN_TYPE_MASK);
    const bool long_form = p_buffer[0] & TOKEN_FLAG_LONG;
    token.start_line = int(zyc_read_u32(p_buffer + (long_form ? 4 : 1)));
    token.end_line = token.start_line;
    if (token.type >= Token::TK_MAX) {
        // The caller refuses the file; naming the type here would only report it twice.
        return token;
    }

    token.literal = token.type == Token::TK_CONST_NAN ? String("NAN") : String(token.get_name());
    // The index is bits 8 to 31 of the first four bytes; only identifier, annotation, literal and
    // error tokens use it.
    const uint32_t index = zyc_read_u32(p_buffer) >> TOKEN_INDEX_SHIFT;
    switch (token.type) {
        case Token::TK_IDENTIFIER:
        case Token::TK_ANNOTATION:
            // An out-of-range index turns the token into an error token carrying the message, so
            // loading goes on and the parser reports it.
            if (index >= uint32_t(identifiers.size())) {
                Token error(Token::TK_ERROR);
                error.literal = String("Identifier index out of bounds.");
                return error;
            }
            token.literal = identifiers[index];
            break;
        case Token::TK_LITERAL:
        case Token::TK_ERROR:
            if (index >= uint32_t(constants.size())) {
                Token error(Token::TK_ERROR);
                error.literal = String("Constant index out of bounds.");
                return error;
            }
            token.literal = constants[index];
            break;
        default:
            break;
    }
    return token;
}

// Saves a copy of the current indent widths, so indentation measured inside the expression block
// is discarded on pop.
void ZYScriptTokenizerBuffer::push_expression_indented_block() {
    indent_stack_stack.push_back(indent_stack);
}

void ZYScriptTokenizerBuffer::pop_expression_indented_block() {
    ERR_FAIL_COND(indent_stack_stack.is_empty());
    indent_stack = indent_stack_stack.back()->get();
    indent_stack_stack.pop_back();
}

BufferToken ZYScriptTokenizerBuffer::_make_line_token(Token::Type p_type) const {
    Token token(p_type);
    token.start_line = current_line;
    token.end_line = current_line;
    return token;
}

// Indentation width is the column less one; widths compare unsigned, so a missing column (0) is the widest.
void ZYScriptTokenizerBuffer::_measure_line_start(int p_column) {
    // Column 1 gives width 0 and column 5 gives width 4; a wider line pushes its width and owes
    // one INDENT.
    const uint32_t indent = uint32_t(p_column) - 1;
    const uint32_t top = indent_stack.is_empty() ? 0 : indent_stack.back()->get();
    if (indent > top) {
        indent_stack.push_back(indent);
        pending_indents++;
        return;
    }
    // A narrower line pops each wider width and owes one DEDENT per pop: with widths [4, 8] and
    // column 5, 8 is popped and pending_indents drops by one. An equal width changes nothing.
    while (!indent_stack.is_empty() && indent < indent_stack.back()->get()) {
        indent_stack.pop_back();
        pending_indents--;
    }
}

BufferToken ZYScriptTokenizerBuffer::scan() {
    // The order is fixed: the final NEWLINE, then any owed INDENT or DEDENT, then the next token,
    // and once the array is spent the closing DEDENTs and TK_EOF.
    const bool all_out = current >= tokens.size();
    if (all_out && !last_token_was_newline) {
        // The final line break.
        last_token_was_newline = true;
        return _make_line_token(Token::TK_NEWLINE);
    }
    if (pending_indents > 0) {
        pending_indents--;
        return _make_line_token(Token::TK_INDENT);
    }
    if (pending_indents < 0) {
        pending_indents++;
        return _make_line_token(Token::TK_DEDENT);
    }
    if (!all_out) {
        if (!last_token_was_newline) {
            // A token recorded in token_lines starts a line. Outside multiline mode a NEWLINE is
            // returned first and the indentation is measured, so later calls yield the owed INDENT
            // or DEDENT and then this same token.
            const int *line = token_lines.getptr(current);
            if (line) {
                current_line = *line;
                const int *column = token_columns.getptr(current);
                if (!multiline_mode) {
                    _measure_line_start(column ? *column : 0);
                    last_token_was_newline = true;
                    return _make_line_token(Token::TK_NEWLINE);
                }
            }
        }
        // While the flag is set the line lookup is skipped, which stops a line start from being
        // announced twice.
        last_token_was_newline = false;
        return tokens[current++];
    }
    // Each width still open at the end owes one DEDENT; the recursive call returns the first of
    // them.
    if (!indent_stack.is_empty()) {
        pending_indents -= indent_stack.size();
        indent_stack.clear();
        return scan();
    }
    return Token(Token::TK_EOF);
}
