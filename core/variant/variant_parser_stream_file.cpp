/*
 * Supplies the parser's read-ahead buffer from an open file, widening each byte to one character.
 */
#include "core/variant/variant_parser.h"

uint32_t VariantParser::StreamFile::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
    ERR_FAIL_COND_V(p_num_chars == 0, 0);
    ERR_FAIL_NULL_V(p_buffer, 0);
    ERR_FAIL_COND_V(f.is_null(), 0);
    // Bytes go up as characters: the parser joins UTF-8 sequences itself.
    uint8_t bytes[READ_CHUNK];
    uint32_t total = 0;
    // Fills up to p_num_chars in reads of at most READ_CHUNK bytes; a 2048-character request takes
    // four 512-byte reads.
    while (total < p_num_chars) {
        const uint32_t want = p_num_chars - total < READ_CHUNK ? p_num_chars - total : READ_CHUNK;
        const uint64_t got = f->get_buffer(bytes, want);
        if (got == 0 || got == uint64_t(-1)) {
            break;
        }
        for (uint64_t i = 0; i < got; i++) {
            p_buffer[total + i] = bytes[i];
        }
        total += uint32_t(got);
        // A short read means no more bytes are available, so stop instead of asking again.
        if (got < want) {
            break;
        }
    }
    return total;
}

bool VariantParser::StreamFile::_is_eof() const {
    return f.is_null() || f->eof_reached();
}
