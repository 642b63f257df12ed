#pragma once

// Decoder of the smaz short-string codec: each input byte below 254 stands
// for one fragment of a fixed codebook, 254 is followed by one literal byte
// and 255 by a length byte n and n + 1 literal bytes.
//
// Writes at most p_outlen bytes to p_out and returns the number written.
// Returns p_outlen + 1 when the output is too small (the bytes that fit are
// written) and -1 when the input ends inside a literal. Never reads past
// p_inlen bytes of input.
int smaz_decompress(const char *p_in, int p_inlen, char *p_out, int p_outlen);
