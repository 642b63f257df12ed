/*
 * Builds pre-tokenised script files in memory so tests can feed them to the tokenizer buffer.
 * Tokens are appended one at a time into `token_bytes`, and identifiers and constants are
 * collected in side tables. `start_line` records where lines begin. `body` then serialises the
 * tables, line and column starts and tokens in a fixed order, and `file_from_body` adds the file
 * header and can compress the body. `encode_script` runs all of this from a text tokenizer.
 */
#pragma once

#include "core/io/compression.h"
#include "core/io/marshalls.h"
#include "core/templates/hash_map.h"
#include "modules/zyscript/zyscript_tokenizer.h"
#include "modules/zyscript/zyscript_tokenizer_buffer.h"

#include <cstdint>
#include <vector>

// Writes pre-tokenised scripts for the tests. The engine only reads them, so this writer lives here.
class ZYScriptTestEncoder {
public:
    using Token = ZYScriptTokenizer::Token;

    std::vector<String> identifiers;
    std::vector<Variant> constants;
    // Token index and line, then token index and column, of the tokens that begin a line.
    std::vector<std::pair<uint32_t, uint32_t>> line_starts;
    std::vector<std::pair<uint32_t, uint32_t>> column_starts;
    std::vector<uint8_t> token_bytes;
    uint32_t token_count = 0;

    // Little-endian, lowest byte first: 0x01020304 is written as 04 03 02 01.
    static void put_u32(std::vector<uint8_t> &r_out, uint32_t p_value) {
        for (int i = 0; i < 4; i++) {
            r_out.push_back(uint8_t(p_value >> (8 * i)));
        }
    }

    // A short token takes five bytes: the type as a single byte, then the line as a u32. This only
    // works while the type value fits in one byte.
    void add_short(Token::Type p_type, uint32_t p_line) {
        token_bytes.push_back(uint8_t(p_type));
        put_u32(token_bytes, p_line);
        token_count++;
    }

    // A long token takes eight bytes. The first word packs the type, the long flag and the table
    // index shifted by TOKEN_INDEX_SHIFT, so any index bits shifted past bit 31 are lost. The
    // second word is the line.
    void add_long(Token::Type p_type, uint32_t p_index, uint32_t p_line) {
        put_u32(token_bytes, uint32_t(p_type) | ZYScriptTokenizerBuffer::TOKEN_FLAG_LONG |
                                 (p_index << ZYScriptTokenizerBuffer::TOKEN_INDEX_SHIFT));
        put_u32(token_bytes, p_line);
        token_count++;
    }

    // Marks the next token added as the first of its line.
    void start_line(uint32_t p_line, uint32_t p_column) {
        // `token_count` is the index that the next added token will get. Both vectors are pushed
        // together, so they always have the same length, and the header's single line-start count
        // covers both.
        line_starts.push_back({token_count, p_line});
        column_starts.push_back({token_count, p_column});
    }

    // Linear search, so a repeated name reuses the index of its first occurrence. For example,
    // `a`, `b`, `a` gives indices 0, 1, 0. Unseen names are appended.
    uint32_t identifier_index(const String &p_name) {
        for (size_t i = 0; i < identifiers.size(); i++) {
            if (identifiers[i] == p_name) {
                return uint32_t(i);
            }
        }
        identifiers.push_back(p_name);
        return uint32_t(identifiers.size() - 1);
    }

    // Layout: four u32 counts (identifiers, constants, line starts, tokens), then the identifier
    // table, then the encoded constants, then the line pairs, then the column pairs, then the raw
    // token bytes.
    std::vector<uint8_t> body() const {
        std::vector<uint8_t> out;
        put_u32(out, uint32_t(identifiers.size()));
        put_u32(out, uint32_t(constants.size()));
        put_u32(out, uint32_t(line_starts.size()));
        put_u32(out, token_count);
        for (const String &name : identifiers) {
            put_u32(out, uint32_t(name.length()));
            for (int i = 0; i < name.length(); i++) {
                const uint32_t c = name[i];
                for (int k = 0; k < 4; k++) {
                    // Each character is stored as four little-endian bytes, each XORed with the
                    // buffer's identifier mask, after a u32 length.
                    out.push_back(uint8_t(c >> (8 * k)) ^ ZYScriptTokenizerBuffer::IDENTIFIER_XOR_MASK);
                }
            }
        }
        for (const Variant &value : constants) {
            int len = 0;
            // The first call has a null buffer, so it only measures the encoded length into `len`.
            // The second call writes into space reserved at the end of `out`.
            encode_variant(value, nullptr, len);
            const size_t at = out.size();
            out.resize(at + size_t(len));
            encode_variant(value, out.data() + at, len);
        }
        for (const auto &pair : line_starts) {
            put_u32(out, pair.first);
            put_u32(out, pair.second);
        }
        for (const auto &pair : column_starts) {
            put_u32(out, pair.first);
            put_u32(out, pair.second);
        }
        out.insert(out.end(), token_bytes.begin(), token_bytes.end());
        return out;
    }

    // `p_version` defaults to the current tokenizer version, and a caller can pass any other
    // value.
    static Vector<uint8_t> file_from_body(const std::vector<uint8_t> &p_body, bool p_compress,
                                          uint32_t p_version = ZYScriptTokenizerBuffer::TOKENIZER_VERSION) {
        std::vector<uint8_t> out = {'Z', 'Y', 'S', 'C'};
        put_u32(out, p_version);
        // A zero size word marks an uncompressed body, which follows as it is.
        if (!p_compress) {
            put_u32(out, 0);
            out.insert(out.end(), p_body.begin(), p_body.end());
        } else {
            // When compressed, the size word holds the uncompressed body length. It is followed by
            // only the `packed_size` bytes that ZSTD produced, not the whole buffer reserved for
            // the worst case.
            put_u32(out, uint32_t(p_body.size()));
            std::vector<uint8_t> packed(
                size_t(Compression::get_max_compressed_buffer_size(int64_t(p_body.size()), Compression::MODE_ZSTD)));
            const int64_t packed_size =
                Compression::compress(packed.data(), p_body.data(), int64_t(p_body.size()), Compression::MODE_ZSTD);
            out.insert(out.end(), packed.begin(), packed.begin() + packed_size);
        }
        Vector<uint8_t> file;
        file.resize(int64_t(out.size()));
        // The bytes are copied one by one into the engine's `Vector` that the reader takes.
        for (size_t i = 0; i < out.size(); i++) {
            file.write[int64_t(i)] = out[i];
        }
        return file;
    }

    Vector<uint8_t> file(bool p_compress = false) const { return file_from_body(body(), p_compress); }

    // Tokenizes a script and stores its tokens as an exporter would: the newline and indentation tokens are
    // left out and rebuilt by the reader from the line starts.
    static Vector<uint8_t> encode_script(const String &p_text, bool p_compress = false) {
        ZYScriptTokenizerText tokenizer;
        tokenizer.set_source_code(p_text);
        ZYScriptTestEncoder encoder;
        // The first non-layout token after the start of the text or after a newline opens a line
        // and gets a line/column start.
        bool line_start = true;
        for (;;) {
            const Token token = tokenizer.scan();
            switch (token.type) {
                case Token::TK_EOF:
                    return encoder.file(p_compress);
                case Token::TK_NEWLINE:
                    line_start = true;
                    continue;
                // Indentation tokens are dropped, like newlines, because the reader rebuilds them
                // from the line starts.
                case Token::TK_INDENT:
                case Token::TK_DEDENT:
                    continue;
                default:
                    break;
            }
            if (line_start) {
                encoder.start_line(uint32_t(token.start_line), uint32_t(token.start_column));
                line_start = false;
            }
            switch (token.type) {
                case Token::TK_IDENTIFIER:
                case Token::TK_ANNOTATION:
                    // Identifiers and annotations share the identifier table, so `@x` and `x`
                    // could map to the same index if their literals are equal.
                    encoder.add_long(token.type, encoder.identifier_index(token.literal), uint32_t(token.start_line));
                    break;
                case Token::TK_LITERAL:
                case Token::TK_ERROR:
                    // Constants are never deduplicated: each literal or error token appends its
                    // own entry, and its index is the last slot.
                    encoder.constants.push_back(token.literal);
                    encoder.add_long(token.type, uint32_t(encoder.constants.size() - 1), uint32_t(token.start_line));
                    break;
                default:
                    encoder.add_short(token.type, uint32_t(token.start_line));
                    break;
            }
        }
    }
};
