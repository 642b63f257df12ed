#include "smaz.h"

#include <cstring>

namespace {

// The 254 fragments of the smaz codebook, indexed by code byte. Codes 254 and
// 255 escape literal bytes. The table defines the compressed format, so it is
// the codebook of the original smaz library (BSD licence, Salvatore
// Sanfilippo), unchanged; see LICENSE.txt beside this file.
constexpr const char *SMAZ_CODEBOOK[] = {
    " ",   "the", "e",       "t",    "a",     "of",  "o",    "and", "i",    "n",     "s",   "e ",     "r",
    " th", " t",  "in",      "he",   "th",    "h",   "he ",  "to",  "\r\n", "l",     "s ",  "d",      " a",
    "an",  "er",  "c",       " o",   "d ",    "on",  " of",  "re",  "of ",  "t ",    ", ",  "is",     "u",
    "at",  "   ", "n ",      "or",   "which", "f",   "m",    "as",  "it",   "that",  "\n",  "was",    "en",
    "  ",  " w",  "es",      " an",  " i",    "\r",  "f ",   "g",   "p",    "nd",    " s",  "nd ",    "ed ",
    "w",   "ed",  "http://", "for",  "te",    "ing", "y ",   "The", " c",   "ti",    "r ",  "his",    "st",
    " in", "ar",  "nt",      ",",    " to",   "y",   "ng",   " h",  "with", "le",    "al",  "to ",    "b",
    "ou",  "be",  "were",    " b",   "se",    "o ",  "ent",  "ha",  "ng ",  "their", "\"",  "hi",     "from",
    " f",  "in ", "de",      "ion",  "me",    "v",   ".",    "ve",  "all",  "re ",   "ri",  "ro",     "is ",
    "co",  "f t", "are",     "ea",   ". ",    "her", " m",   "er ", " p",   "es ",   "by",  "they",   "di",
    "ra",  "ic",  "not",     "s, ",  "d t",   "at ", "ce",   "la",  "h ",   "ne",    "as ", "tio",    "on ",
    "n t", "io",  "we",      " a ",  "om",    ", a", "s o",  "ur",  "li",   "ll",    "ch",  "had",    "this",
    "e t", "g ",  "e\r\n",   " wh",  "ere",   " co", "e o",  "a ",  "us",   " d",    "ss",  "\n\r\n", "\r\n\r",
    "=\"", " be", " e",      "s a",  "ma",    "one", "t t",  "or ", "but",  "el",    "so",  "l ",     "e s",
    "s,",  "no",  "ter",     " wa",  "iv",    "ho",  "e a",  " r",  "hat",  "s t",   "ns",  "ch ",    "wh",
    "tr",  "ut",  "/",       "have", "ly ",   "ta",  " ha",  " on", "tha",  "-",     " l",  "ati",    "en ",
    "pe",  " re", "there",   "ass",  "si",    " fo", "wa",   "ec",  "our",  "who",   "its", "z",      "fo",
    "rs",  ">",   "ot",      "un",   "<",     "im",  "th ",  "nc",  "ate",  "><",    "ver", "ad",     " we",
    "ly",  "ee",  " n",      "id",   " cl",   "ac",  "il",   "</",  "rt",   " wi",   "div", "e, ",    " it",
    "whi", " ma", "ge",      "x",    "e c",   "men", ".com",
};
static_assert(sizeof(SMAZ_CODEBOOK) / sizeof(SMAZ_CODEBOOK[0]) == 254, "One fragment per code below 254.");

constexpr unsigned char SMAZ_LITERAL_BYTE = 254;
constexpr unsigned char SMAZ_LITERAL_RUN = 255;

// Appends the p_len bytes, or as many as fit; false when they did not all fit.
bool smaz_put(char *p_out, int p_outlen, int &r_at, const char *p_bytes, int p_len) {
    const int space = p_outlen - r_at;
    const int count = p_len < space ? p_len : space;
    memcpy(p_out + r_at, p_bytes, size_t(count));
    r_at += count;
    return count == p_len;
}

} // namespace

int smaz_decompress(const char *p_in, int p_inlen, char *p_out, int p_outlen) {
    const unsigned char *in = reinterpret_cast<const unsigned char *>(p_in);
    int read = 0;
    int written = 0;
    while (read < p_inlen) {
        const unsigned char code = in[read++];
        const char *bytes;
        int len;
        if (code == SMAZ_LITERAL_BYTE) {
            bytes = p_in + read;
            len = 1;
        } else if (code == SMAZ_LITERAL_RUN) {
            // The run length byte must itself be present.
            if (read >= p_inlen) {
                return -1;
            }
            len = int(in[read++]) + 1;
            bytes = p_in + read;
        } else {
            bytes = SMAZ_CODEBOOK[code];
            len = int(strlen(bytes));
        }
        if (code >= SMAZ_LITERAL_BYTE) {
            // A literal that would run past the input is corrupt data.
            if (len > p_inlen - read) {
                return -1;
            }
            read += len;
        }
        if (!smaz_put(p_out, p_outlen, written, bytes, len)) {
            return p_outlen + 1;
        }
    }
    return written;
}
