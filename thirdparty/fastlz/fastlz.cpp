/*
 * Compresses a byte block into a stream of literal-run and back-reference tokens, and expands such
 * a stream again. The compressor scans the input once. A hash table remembers the last position
 * where each four-byte sequence was seen, and a match is emitted only after the four bytes are
 * confirmed equal. Bytes between matches are held back and written as literal runs when the next
 * match or the end is reached. The decompressor checks every token against the input and output
 * bounds and returns 0 rather than reading or writing outside them.
 */
#include "fastlz.h"

#include <cstdint>
#include <cstring>

#define FASTLZ_HASH_BITS 13
#define FASTLZ_MIN_MATCH 3
#define FASTLZ_MAX_MATCH (0x7F + FASTLZ_MIN_MATCH)
#define FASTLZ_MAX_LITERALS 128
#define FASTLZ_MAX_DISTANCE 65535

static uint32_t fastlz_read32(const uint8_t *p) {
    uint32_t v;
    memcpy(&v, p, sizeof(v));
    return v;
}

// Keeps the top 13 bits of the product, giving a table index from 0 to 8191.
static uint32_t fastlz_hash(uint32_t v) {
    return (v * 2654435761u) >> (32 - FASTLZ_HASH_BITS);
}

// Splits a pending literal span into runs of at most 128. For example, 300 pending bytes become
// runs of 128, 128 and 44 with tokens 127, 127 and 43, 303 bytes in all; an empty span writes
// nothing.
static uint8_t *fastlz_flush_literals(uint8_t *op, const uint8_t *start, const uint8_t *end) {
    while (start < end) {
        int run = (int)(end - start);
        if (run > FASTLZ_MAX_LITERALS) {
            run = FASTLZ_MAX_LITERALS;
        }
        *op++ = (uint8_t)(run - 1);
        memcpy(op, start, (size_t)run);
        op += run;
        start += run;
    }
    return op;
}

int fastlz_compress(const void *input, int length, void *output) {
    const uint8_t *ip = (const uint8_t *)input;
    const uint8_t *const ip_start = ip;
    const uint8_t *const ip_end = ip + (length > 0 ? length : 0);
    uint8_t *op = (uint8_t *)output;
    const uint8_t *literal_start = ip;
    int32_t table[1 << FASTLZ_HASH_BITS];

    for (int i = 0; i < (1 << FASTLZ_HASH_BITS); i++) {
        table[i] = -1;
    }
    // Matches need four readable bytes at both ends.
    while (length >= 4 && ip + 4 <= ip_end) {
        const uint32_t seq = fastlz_read32(ip);
        const uint32_t h = fastlz_hash(seq);
        const int32_t candidate = table[h];
        table[h] = (int32_t)(ip - ip_start);
        // A candidate counts only when it lies within the 16-bit distance and its four bytes
        // really match, since different sequences can share a hash.
        if (candidate >= 0 && (ip - ip_start) - candidate <= FASTLZ_MAX_DISTANCE &&
            fastlz_read32(ip_start + candidate) == seq) {
            const uint8_t *ref = ip_start + candidate;
            int len = 4;
            // Extends the match to at most 130 bytes, the most that a token's seven bits can
            // encode, without passing the input end.
            while (len < FASTLZ_MAX_MATCH && ip + len < ip_end && ref[len] == ip[len]) {
                len++;
            }
            op = fastlz_flush_literals(op, literal_start, ip);
            // For example, a 10-byte match 300 bytes back is written as 0x87, 0x2C, 0x01.
            const uint32_t distance = (uint32_t)(ip - ref);
            *op++ = (uint8_t)(0x80 | (len - FASTLZ_MIN_MATCH));
            *op++ = (uint8_t)(distance & 0xFF);
            *op++ = (uint8_t)(distance >> 8);
            ip += len;
            literal_start = ip;
        } else {
            ip++;
        }
    }
    op = fastlz_flush_literals(op, literal_start, ip_end);
    return (int)(op - (uint8_t *)output);
}

int fastlz_decompress(const void *input, int length, void *output, int maxout) {
    const uint8_t *ip = (const uint8_t *)input;
    const uint8_t *const ip_end = ip + (length > 0 ? length : 0);
    uint8_t *op = (uint8_t *)output;
    uint8_t *const op_start = op;
    uint8_t *const op_end = op + (maxout > 0 ? maxout : 0);

    while (ip < ip_end) {
        const uint8_t token = *ip++;
        if (token < 0x80) {
            const int run = token + 1;
            if (ip_end - ip < run || op_end - op < run) {
                return 0;
            }
            memcpy(op, ip, (size_t)run);
            op += run;
            ip += run;
        } else {
            const int len = (token & 0x7F) + FASTLZ_MIN_MATCH;
            if (ip_end - ip < 2) {
                return 0;
            }
            const int distance = ip[0] | (ip[1] << 8);
            ip += 2;
            // Rejects distance 0, a distance reaching before the output start, and a match that
            // would overrun maxout.
            if (distance == 0 || distance > op - op_start || op_end - op < len) {
                return 0;
            }
            // Byte by byte: a match may overlap the bytes it produces.
            const uint8_t *ref = op - distance;
            for (int i = 0; i < len; i++) {
                op[i] = ref[i];
            }
            op += len;
        }
    }
    // An empty input also returns 0, the same value as a malformed block.
    return (int)(op - op_start);
}
