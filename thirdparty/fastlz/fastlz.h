#pragma once

// A small LZ77 block codec. A block is a sequence of tokens:
//   0x00-0x7F  a literal run of (token + 1) bytes, which follow;
//   0x80-0xFF  a match of ((token & 0x7F) + 3) bytes, then a 16-bit
//              little-endian distance back into the output (1 to 65535).
// Worst-case expansion is one token per 128 literals.

#ifdef __cplusplus
extern "C" {
#endif

// Compresses length bytes; output needs room for length + length / 128 + 1 bytes.
// Returns the compressed size.
int fastlz_compress(const void *input, int length, void *output);

// Decompresses a block into at most maxout bytes. Returns the decompressed
// size, or 0 when the block is malformed or does not fit.
int fastlz_decompress(const void *input, int length, void *output, int maxout);

#ifdef __cplusplus
}
#endif
