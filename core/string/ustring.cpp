/*
 * Implements String's conversions between its UTF-32 storage and Latin-1, ASCII, UTF-8, UTF-16 and
 * UTF-32 input and output, along with concatenation, comparison, hashing and number printing. Each
 * decoder grows the buffer once, writes characters in place, swaps bad input for REPLACEMENT_CHAR
 * and sends each problem to print_unicode_error. UTF-8 decoding goes through a compile-time
 * lead-byte index and ustring_decode_utf8_sequence. UTF-16 decoding runs ustring_walk_utf16 twice,
 * once to count and once to write. Encoders measure in a first pass and fill in a second; the
 * byte-buffer forms copy those results, and numbers print from hand-built digits, snprintf or
 * Grisu2 digits.
 */
#include "core/string/ustring.h"

#include "core/error/error_macros.h"
#include "core/os/os.h"
#include "core/string/grisu2.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

// operator+=(const wchar_t *) and to_wchar_buffer treat wide text directly as char32_t units,
// which holds only while both types are the same size; otherwise the build stops here.
static_assert(sizeof(wchar_t) == sizeof(char32_t), "Wide characters are read as UTF-32.");

namespace {

// Reads one byte of UTF-8 input; bytes beyond the given length read as zero.
_FORCE_INLINE_ uint8_t ustring_utf8_byte_at(const uint8_t *p_src, int p_len, int p_idx) {
    // Reading past the end as zero lets the decoder inspect every position a sequence would span
    // without a bounds check of its own; a zero never passes as a continuation byte, so the
    // sequence fails there instead of reading beyond p_len.
    return p_idx < p_len ? p_src[p_idx] : 0;
}

_FORCE_INLINE_ bool ustring_is_continuation(uint8_t p_byte) {
    // Continuation bytes have the form 10xxxxxx, so only 0x80-0xBF pass; 0xA9 passes, while 0x41
    // and 0xC3 do not.
    return (p_byte & 0xc0) == 0x80;
}

_FORCE_INLINE_ bool ustring_is_lead_surrogate(char32_t p_unit) {
    return p_unit >= 0xd800 && p_unit <= 0xdbff;
}

_FORCE_INLINE_ bool ustring_is_trail_surrogate(char32_t p_unit) {
    return p_unit >= 0xdc00 && p_unit <= 0xdfff;
}

// Each half carries 10 bits of the offset above the basic plane.
_FORCE_INLINE_ char32_t ustring_join_surrogates(char32_t p_lead, char32_t p_trail) {
    // Example: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x10000 + 0xF400 + 0x200 =
    // 0x1F600. Callers check both ranges first; the arithmetic itself does not.
    return 0x10000 + ((p_lead - 0xd800) << 10) + (p_trail - 0xdc00);
}

// The sequences a lead byte can start: the bytes they span, the bits of the
// lead that carry the value, and the range the first continuation byte must
// fall in. The ranges rule out overlong forms, surrogates and values past
// U+10FFFF wherever the lead alone cannot; leads 0xC0-0xC1 and 0xF5-0xF7 are
// refused only once their bytes are known to be well formed.
struct Utf8LeadRange {
    // Inclusive range of lead bytes that share this row.
    uint8_t first_lead;
    uint8_t last_lead;
    // Total bytes of the sequence, lead included, from 2 to 4.
    uint8_t length;
    // Applied to the lead before continuation bits are shifted in; 0x1F keeps the low five bits of
    // a two-byte lead.
    uint8_t value_mask;
    // Inclusive bounds for the byte right after the lead; later bytes only need the 10xxxxxx form.
    uint8_t b1_low;
    uint8_t b1_high;
};

constexpr Utf8LeadRange UTF8_LEAD_RANGES[] = {
    {0xc0, 0xdf, 2, 0x1f, 0x80, 0xbf}, {0xe0, 0xe0, 3, 0x0f, 0xa0, 0xbf}, {0xe1, 0xec, 3, 0x0f, 0x80, 0xbf},
    {0xed, 0xed, 3, 0x0f, 0x80, 0x9f}, {0xee, 0xef, 3, 0x0f, 0x80, 0xbf}, {0xf0, 0xf0, 4, 0x07, 0x90, 0xbf},
    {0xf1, 0xf3, 4, 0x07, 0x80, 0xbf}, {0xf4, 0xf4, 4, 0x07, 0x80, 0x8f}, {0xf5, 0xf7, 4, 0x07, 0x80, 0xbf},
};
// Row count, used to build the index and to check its last row.
constexpr int UTF8_LEAD_RANGE_COUNT = int(sizeof(UTF8_LEAD_RANGES) / sizeof(UTF8_LEAD_RANGES[0]));

// Row of UTF8_LEAD_RANGES for each byte 0x80-0xFF, -1 where no sequence starts.
struct Utf8LeadIndex {
    // Indexed by byte minus 0x80; ASCII bytes never reach the index, so 128 entries cover every
    // byte that can.
    int8_t row[128] = {};

    // Runs at compile time because UTF8_LEAD_INDEX is constexpr. Every entry starts at -1 and rows
    // then claim their leads, so bytes no row lists keep -1.
    constexpr Utf8LeadIndex() {
        for (int b = 0; b < 128; b++) {
            row[b] = -1;
        }
        for (int r = 0; r < UTF8_LEAD_RANGE_COUNT; r++) {
            for (int lead = UTF8_LEAD_RANGES[r].first_lead; lead <= UTF8_LEAD_RANGES[r].last_lead; lead++) {
                row[lead - 0x80] = int8_t(r);
            }
        }
    }
};
constexpr Utf8LeadIndex UTF8_LEAD_INDEX;
// Checks both edges of the lead ranges, so an edit that shifts or drops a row fails the build
// instead of misreading input.
static_assert(UTF8_LEAD_INDEX.row[0xbf - 0x80] == -1 && UTF8_LEAD_INDEX.row[0xc0 - 0x80] == 0 &&
                  UTF8_LEAD_INDEX.row[0xf7 - 0x80] == UTF8_LEAD_RANGE_COUNT - 1 &&
                  UTF8_LEAD_INDEX.row[0xf8 - 0x80] == -1,
              "Lead bytes 0xC0-0xF7 start sequences; 0x80-0xBF and 0xF8-0xFF do not.");

// Outcome of decoding one sequence; every value but NONE makes append_utf8 write one replacement
// character.
enum class Utf8Fault : uint8_t {
    NONE,
    MISSING, // The input ends (or, past two bytes, holds a zero) where a continuation byte belongs.
    NOT_CONTINUATION,
    // A two-byte form whose value would fit in one byte.
    OVERLONG,
    // A value at or above 0x110000.
    OUT_OF_RANGE,
};

struct Utf8Sequence {
    // Set only after every continuation byte fits, so it holds the value for NONE, OVERLONG and
    // OUT_OF_RANGE and stays 0 for MISSING and NOT_CONTINUATION.
    char32_t value = 0;
    // Bytes to skip past this sequence; stays 1 unless the whole sequence is accepted or a byte
    // after index 1 is bad.
    int consumed = 1;
    Utf8Fault fault = Utf8Fault::NONE;
    int bad_index = 0; // Index of the first bad byte within bytes.
    // Bytes as read, up to the bad one; positions past the input hold the zero that
    // ustring_utf8_byte_at returns.
    uint8_t bytes[4] = {};
};

// Decodes the sequence at p_pos, stopping at its first bad byte. A fault
// consumes only the bytes before that byte (the lead alone when the input
// is cut short), so the rest is decoded again as leads.
Utf8Sequence ustring_decode_utf8_sequence(const uint8_t *p_src, int p_len, int p_pos, const Utf8LeadRange &p_lead) {
    // Example, the bytes E2 82 AC: the lead keeps 0x2, then (0x2 << 6) | 0x02 = 0x82 and (0x82 <<
    // 6) | 0x2C = 0x20AC, so the sequence decodes to U+20AC and consumes 3.
    Utf8Sequence seq;
    seq.bytes[0] = p_src[p_pos];
    char32_t value = seq.bytes[0] & p_lead.value_mask;
    for (int k = 1; k < p_lead.length; k++) {
        const uint8_t b = ustring_utf8_byte_at(p_src, p_len, p_pos + k);
        seq.bytes[k] = b;
        // The first-byte range is checked before any value is built, so E0 80 80 fails as a bad
        // byte at index 1 rather than as an overlong value.
        const bool fits = k == 1 ? (b >= p_lead.b1_low && b <= p_lead.b1_high) : ustring_is_continuation(b);
        if (!fits) {
            // A two-byte sequence misses its byte only at the end of the input;
            // a zero byte inside the length is an ordinary bad byte there.
            const bool missing = p_lead.length == 2 ? p_pos + k >= p_len : b == 0;
            seq.fault = missing ? Utf8Fault::MISSING : Utf8Fault::NOT_CONTINUATION;
            seq.bad_index = k;
            // For C3 41 the 0x41 is bad at index 1, so consumed is 1 and the next loop pass reads
            // 0x41 as 'A'. A missing byte consumes only the lead, so in a cut-off E2 82 the 0x82
            // is then refused as a lead of its own.
            seq.consumed = missing ? 1 : k;
            return seq;
        }
        value = (value << 6) | (b & 0x3f);
    }
    seq.value = value;
    // Only two-byte forms need this test; longer overlong forms already failed on their first
    // continuation byte. C1 BF gives (0x01 << 6) | 0x3F = 0x7F and is OVERLONG.
    if (p_lead.length == 2 && value < 0x80) {
        seq.fault = Utf8Fault::OVERLONG;
    } else if (value >= 0x110000) {
        seq.fault = Utf8Fault::OUT_OF_RANGE;
    } else {
        seq.consumed = p_lead.length;
    }
    return seq;
}

// "c b1 b2": the bytes before the first bad one, as the reports list them.
String ustring_utf8_bytes_text(const Utf8Sequence &p_seq, int p_count) {
    // For bytes E2 82 and a count of 2 the text is the two hex values with one space between them.
    String text;
    for (int k = 0; k < p_count; k++) {
        text += k ? vformat(" %x", uint32_t(p_seq.bytes[k])) : vformat("%x", uint32_t(p_seq.bytes[k]));
    }
    return text;
}

// r_critical only chooses the prefix print_unicode_error prints; it is true for MISSING and
// OUT_OF_RANGE, and every fault still writes a replacement in append_utf8.
String ustring_utf8_fault_message(const Utf8Sequence &p_seq, bool &r_critical) {
    switch (p_seq.fault) {
        case Utf8Fault::MISSING:
            r_critical = true;
            // bad_index counts the bytes read before the gap, so a cut-off E2 82 lists both.
            return "Missing " + ustring_utf8_bytes_text(p_seq, p_seq.bad_index) + " UTF-8 continuation byte";
        case Utf8Fault::NOT_CONTINUATION:
            r_critical = false;
            return vformat("Byte %x is not a correct continuation byte after ",
                           uint32_t(p_seq.bytes[p_seq.bad_index])) +
                   ustring_utf8_bytes_text(p_seq, p_seq.bad_index);
        case Utf8Fault::OVERLONG:
            r_critical = false;
            // Reached only for two-byte sequences, so both bytes were read.
            return vformat("Overlong encoding (%x %x)", uint32_t(p_seq.bytes[0]), uint32_t(p_seq.bytes[1]));
        case Utf8Fault::OUT_OF_RANGE:
            r_critical = true;
            return vformat("Invalid unicode codepoint (%d)", uint32_t(p_seq.value));
        case Utf8Fault::NONE:
            break;
    }
    // NONE yields an empty message; append_utf8 only asks for faults.
    r_critical = false;
    return String();
}

// Pairs the surrogates of UTF-16 units (already in host order), calling
// p_emit for each character. Unpaired surrogates stay as characters of their
// own; p_report receives the text of each, in order. Returns true when one
// was found. Both passes of the decoder walk through here, so the count of
// the first always matches what the second writes.
template <typename UnitAt, typename Emit, typename Report>
bool ustring_walk_utf16(UnitAt p_unit_at, int p_len, Emit p_emit, Report p_report) {
    // Becomes true once any unpaired surrogate has been reported.
    bool unpaired = false;
    // Last unit seen, used only as context in the reports.
    char32_t prev = 0;
    // A lead waiting for its trail, or 0 when none; no lead equals 0, so 0 can mark the empty
    // state.
    char32_t pending_lead = 0;
    // A negative p_len walks until the first zero unit; with a length, a zero unit still ends the
    // walk early.
    for (int i = 0; p_len < 0 || i < p_len; i++) {
        const char32_t unit = p_unit_at(i);
        if (unit == 0) {
            break;
        }
        // Example, units 0041 DC00: 'A' is emitted, then DC00 finds no pending lead, so it is
        // reported and emitted as itself.
        if (ustring_is_trail_surrogate(unit)) {
            if (pending_lead) {
                p_emit(ustring_join_surrogates(pending_lead, unit));
                pending_lead = 0;
            } else {
                p_report(vformat("Unpaired trail surrogate (%x [lead?] %x)", uint32_t(prev), uint32_t(unit)));
                unpaired = true;
                p_emit(unit);
            }
        } else if (ustring_is_lead_surrogate(unit)) {
            // Two leads in a row: the first is emitted alone and the second waits in its place.
            if (pending_lead) {
                p_report(vformat("Unpaired lead surrogate (%x [trail?] %x)", uint32_t(prev), uint32_t(unit)));
                unpaired = true;
                p_emit(pending_lead);
            }
            pending_lead = unit;
        } else {
            if (pending_lead) {
                p_emit(pending_lead); // A lead followed by a plain unit is kept without a report.
                pending_lead = 0;
            }
            p_emit(unit);
        }
        prev = unit;
    }
    // A lead at the end has nothing left to pair with.
    if (pending_lead) {
        p_report(vformat("Unpaired lead surrogate (%x [eol])", uint32_t(pending_lead)));
        unpaired = true;
        p_emit(pending_lead);
    }
    return unpaired;
}

} // namespace

// --- Storage and access ----------------------------------------------------------------------------------

String::String(const char32_t *p_str) {
    // A null pointer leaves the String empty.
    if (p_str) {
        *this += p_str;
    }
}

char32_t String::unicode_at(int p_idx) const {
    // An out-of-range index reports an error and returns 0 instead of reading past the buffer.
    ERR_FAIL_INDEX_V(p_idx, length(), 0);
    return ptr()[p_idx];
}

void String::print_unicode_error(const String &p_message, bool p_critical) const {
    // The flag only picks which line is printed; each caller sets it per problem.
    if (p_critical) {
        print_error(vformat(String::utf8("Unicode parsing error, some characters were replaced with \xef\xbf\xbd "
                                         "(U+FFFD): %s"),
                            p_message));
    } else {
        print_error(vformat("Unicode parsing error: %s", p_message));
    }
}

// --- Decoders --------------------------------------------------------------------------------------------

void String::append_latin1(const Span<char> &p_cstr) {
    // Each byte becomes the character with the same value, so 0xE9 becomes U+00E9.
    const int64_t count = int64_t(p_cstr.size());
    if (count == 0) {
        return;
    }
    const int prev_length = length();
    // One extra unit holds the terminator written after the loop.
    ERR_FAIL_COND(resize(prev_length + count + 1) != OK);
    char32_t *dst = ptrw() + prev_length;
    const uint8_t *src = reinterpret_cast<const uint8_t *>(p_cstr.ptr());
    for (int64_t i = 0; i < count; i++) {
        // A NUL inside the span would end the zero-terminated text early, so it is replaced and
        // reported as critical.
        if (unlikely(src[i] == 0)) {
            print_unicode_error("Unexpected NUL character", true);
            dst[i] = REPLACEMENT_CHAR;
        } else {
            dst[i] = src[i];
        }
    }
    dst[count] = 0;
}

// Same layout as append_latin1, but bytes 0x80 and above are replaced as well.
Error String::append_ascii(const Span<char> &p_range) {
    const int64_t count = int64_t(p_range.size());
    if (count == 0) {
        return OK;
    }
    const int prev_length = length();
    const Error grown = resize(prev_length + count + 1);
    ERR_FAIL_COND_V(grown != OK, grown);
    char32_t *dst = ptrw() + prev_length;
    const uint8_t *src = reinterpret_cast<const uint8_t *>(p_range.ptr());
    Error result = OK;
    for (int64_t i = 0; i < count; i++) {
        const uint8_t c = src[i];
        if (likely(c != 0 && c < 0x80)) {
            dst[i] = c;
        } else if (c == 0) {
            print_unicode_error("Unexpected NUL character", true);
            dst[i] = REPLACEMENT_CHAR;
        } else {
            print_unicode_error(vformat("Invalid ASCII codepoint (%x)", uint32_t(c)), true);
            dst[i] = REPLACEMENT_CHAR;
            result = ERR_INVALID_DATA;
        }
    }
    dst[count] = 0;
    return result;
}

// Characters are checked, not converted: each must be a non-zero value outside the surrogate range
// and at most U+10FFFF.
Error String::append_utf32(const Span<char32_t> &p_cstr) {
    const int64_t count = int64_t(p_cstr.size());
    if (count == 0) {
        return OK;
    }
    const int prev_length = length();
    const Error grown = resize(prev_length + count + 1);
    ERR_FAIL_COND_V(grown != OK, grown);
    char32_t *dst = ptrw() + prev_length;
    const char32_t *src = p_cstr.ptr();
    Error result = OK;
    for (int64_t i = 0; i < count; i++) {
        const char32_t c = src[i];
        if (unlikely(c == 0)) {
            print_unicode_error("Unexpected NUL character", true);
            dst[i] = REPLACEMENT_CHAR;
            result = ERR_PARSE_ERROR;
        } else if (unlikely(c >= 0xd800 && c <= 0xdfff)) {
            print_unicode_error(vformat("Unpaired surrogate (%x)", uint32_t(c)), true);
            dst[i] = REPLACEMENT_CHAR;
            result = ERR_PARSE_ERROR;
        } else if (unlikely(c > 0x10ffff)) {
            print_unicode_error(vformat("Invalid unicode codepoint (%x)", uint32_t(c)), true);
            dst[i] = REPLACEMENT_CHAR;
            result = ERR_PARSE_ERROR;
        } else {
            dst[i] = c;
        }
    }
    dst[count] = 0;
    return result;
}

Error String::append_utf8(const char *p_utf8, int p_len) {
    if (!p_utf8) {
        return ERR_INVALID_DATA;
    }
    const uint8_t *src = reinterpret_cast<const uint8_t *>(p_utf8);
    // A negative length also passes the unsigned test; the reads stop at the terminator by short-circuit.
    if (unsigned(p_len) >= 3 && src[0] == 0xef && src[1] == 0xbb && src[2] == 0xbf) {
        // A leading byte-order mark is dropped, not decoded.
        src += 3;
        if (p_len >= 0) {
            p_len -= 3;
        }
    }
    if (p_len < 0) {
        // Measures from src, which has already moved past any mark.
        const size_t measured = std::strlen(reinterpret_cast<const char *>(src));
        ERR_FAIL_COND_V(measured > size_t(INT32_MAX), ERR_OUT_OF_MEMORY);
        p_len = int(measured);
    }

    const int prev_length = length();
    // One code unit per byte at most; shrunk once at the end.
    const Error grown = resize(int64_t(prev_length) + p_len + 1);
    ERR_FAIL_COND_V(grown != OK, grown);
    char32_t *const begin = ptrw() + prev_length;
    char32_t *dst = begin;
    Error result = OK;

    int i = 0;
    // A zero byte ends decoding even inside p_len; the unused room is released by the final
    // resize.
    while (i < p_len) {
        const uint8_t c = src[i];
        if (c < 0x80) {
            if (c == 0) {
                break;
            }
            *dst++ = c;
            i++;
            continue;
        }

        // -1 marks continuation bytes and 0xF8-0xFF, which cannot start a sequence.
        const int row = UTF8_LEAD_INDEX.row[c - 0x80];
        if (row < 0) {
            print_unicode_error(vformat("Invalid UTF-8 leading byte (%x)", uint32_t(c)), true);
            result = ERR_INVALID_DATA;
            *dst++ = REPLACEMENT_CHAR;
            i++;
            continue;
        }
        const Utf8Sequence seq = ustring_decode_utf8_sequence(src, p_len, i, UTF8_LEAD_RANGES[row]);
        if (seq.fault == Utf8Fault::NONE) {
            *dst++ = seq.value;
        } else {
            // Every fault writes one replacement.
            bool critical = false;
            const String message = ustring_utf8_fault_message(seq, critical);
            print_unicode_error(message, critical);
            result = ERR_INVALID_DATA;
            *dst++ = REPLACEMENT_CHAR;
        }
        // consumed is at least 1, so the loop always advances.
        i += seq.consumed;
    }

    // Each loop pass writes exactly one character and consumes at least one byte, so decoded_count
    // never exceeds p_len and the first resize was large enough.
    const int decoded_count = int(dst - begin);
    *dst = 0;
    // A shrink keeps the block; it cannot fail.
    resize(prev_length + decoded_count + 1);
    // ERR_INVALID_DATA when any sequence was bad; the decoded text is appended either way.
    return result;
}

Error String::append_utf16(const char16_t *p_utf16, int p_len, bool p_default_little_endian) {
    if (!p_utf16) {
        return ERR_INVALID_DATA;
    }
    const char16_t *src = p_utf16;
    // The host is little-endian; a byte-order mark overrides the caller's default.
    bool byte_swap = !p_default_little_endian;
    // A negative p_len means the input runs to a zero unit, so the first unit can still be checked
    // and the length stays negative.
    if (p_len != 0) {
        if (src[0] == 0xfeff) {
            // FEFF read in host order means the data is already little-endian; FFFE means its
            // bytes are reversed.
            byte_swap = false;
            src++;
            if (p_len > 0) {
                p_len--;
            }
        } else if (src[0] == 0xfffe) {
            byte_swap = true;
            src++;
            if (p_len > 0) {
                p_len--;
            }
        }
    }
    // Input holding only the mark appends nothing.
    if (p_len == 0) {
        return OK;
    }

    // Swaps each unit as it is read, so both passes see the same host-order values.
    const auto unit_at = [src, byte_swap](int p_idx) -> char32_t {
        const char16_t unit = src[p_idx];
        return byte_swap ? BSWAP16(unit) : unit;
    };

    // First pass: count the characters and report unpaired surrogates, which are kept as they are.
    int64_t count = 0;
    const bool reported = ustring_walk_utf16(
        unit_at, p_len, [&count](char32_t) { count++; },
        [this](const String &p_message) { print_unicode_error(p_message); });
    // Nothing to write when the first unit is zero.
    if (count == 0) {
        return OK;
    }

    // Second pass: write the characters.
    const int prev_length = length();
    // Sized from the first pass, so the second writes exactly count characters before the
    // terminator.
    const Error grown = resize(int64_t(prev_length) + count + 1);
    ERR_FAIL_COND_V(grown != OK, grown);
    char32_t *dst = ptrw() + prev_length;
    // Written up front because the emitting lambda only advances dst.
    dst[count] = 0;
    ustring_walk_utf16(
        unit_at, p_len, [&dst](char32_t p_char) { *dst++ = p_char; }, [](const String &) {});
    // Unpaired surrogates stay in the String yet still give ERR_PARSE_ERROR.
    return reported ? ERR_PARSE_ERROR : OK;
}

// --- Encoders --------------------------------------------------------------------------------------------

CharString String::ascii(bool p_allow_extended) const {
    if (is_empty()) {
        return CharString();
    }
    const int count = size();
    CharString cs;
    ERR_FAIL_COND_V(cs.resize(count) != OK, CharString());
    char *dst = cs.ptrw();
    const char32_t *src = ptr();
    // Characters below the limit copy as their byte value; any other becomes a space with a
    // report.
    const char32_t limit = p_allow_extended ? 0x100 : 0x80;
    for (int i = 0; i < count; i++) {
        const char32_t c = src[i];
        if (likely(c < limit)) {
            dst[i] = char(uint8_t(c));
        } else {
            print_unicode_error(
                vformat("Invalid unicode codepoint (%x), cannot represent as ASCII/Latin-1", uint32_t(c)));
            dst[i] = ' ';
        }
    }
    return cs;
}

CharString String::utf8(Vector<uint8_t> *r_ch_length_map) const {
    if (is_empty()) {
        return CharString();
    }
    const int len = length();
    const char32_t *src = ptr();
    uint8_t *lengths = nullptr;
    // The map gets one entry per character: the number of bytes it becomes.
    if (r_ch_length_map) {
        ERR_FAIL_COND_V(r_ch_length_map->resize(len) != OK, CharString());
        lengths = r_ch_length_map->ptrw();
    }

    // First pass: measure and report.
    int64_t byte_count = 0;
    for (int i = 0; i < len; i++) {
        const uint32_t c = src[i];
        int n;
        if (c < 0x80) {
            n = 1;
        } else if (c < 0x800) {
            n = 2;
        } else if (c < 0x10000) {
            n = 3;
        } else if (c < 0x200000) {
            n = 4;
        } else if (c < 0x80000000) {
            // Five bytes up to 0x3FFFFFF and six above; these values are reported but still
            // written.
            n = c <= 0x3ffffff ? 5 : 6;
            print_unicode_error(vformat("Invalid unicode codepoint (%x)", uint32_t(c)));
        } else {
            // Values with the top bit set are written as the three bytes of U+FFFD, so n must be 3
            // to match the second pass.
            n = 3;
            print_unicode_error(vformat("Invalid unicode codepoint (%x), cannot represent as UTF-8", uint32_t(c)),
                                true);
        }
        if (lengths) {
            lengths[i] = uint8_t(n);
        }
        byte_count += n;
    }

    CharString out;
    // Room for the terminator written after the second pass.
    ERR_FAIL_COND_V(out.resize(byte_count + 1) != OK, CharString());
    uint8_t *dst = reinterpret_cast<uint8_t *>(out.ptrw());
    // Same thresholds as the first pass, so the bytes written fill byte_count exactly; U+00E9
    // becomes 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    for (int i = 0; i < len; i++) {
        const uint32_t c = src[i];
        if (c < 0x80) {
            *dst++ = uint8_t(c);
        } else if (c < 0x800) {
            *dst++ = uint8_t(0xc0 | (c >> 6));
            *dst++ = uint8_t(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            *dst++ = uint8_t(0xe0 | (c >> 12));
            *dst++ = uint8_t(0x80 | ((c >> 6) & 0x3f));
            *dst++ = uint8_t(0x80 | (c & 0x3f));
        } else if (c < 0x200000) {
            *dst++ = uint8_t(0xf0 | (c >> 18));
            *dst++ = uint8_t(0x80 | ((c >> 12) & 0x3f));
            *dst++ = uint8_t(0x80 | ((c >> 6) & 0x3f));
            *dst++ = uint8_t(0x80 | (c & 0x3f));
        } else if (c <= 0x3ffffff) {
            *dst++ = uint8_t(0xf8 | (c >> 24));
            *dst++ = uint8_t(0x80 | ((c >> 18) & 0x3f));
            *dst++ = uint8_t(0x80 | ((c >> 12) & 0x3f));
            *dst++ = uint8_t(0x80 | ((c >> 6) & 0x3f));
            *dst++ = uint8_t(0x80 | (c & 0x3f));
        } else if (c < 0x80000000) {
            *dst++ = uint8_t(0xfc | (c >> 30));
            *dst++ = uint8_t(0x80 | ((c >> 24) & 0x3f));
            *dst++ = uint8_t(0x80 | ((c >> 18) & 0x3f));
            *dst++ = uint8_t(0x80 | ((c >> 12) & 0x3f));
            *dst++ = uint8_t(0x80 | ((c >> 6) & 0x3f));
            *dst++ = uint8_t(0x80 | (c & 0x3f));
        } else {
            print_unicode_error(vformat("Non scalar value (%x)", uint32_t(c)), true);
            *dst++ = 0xef;
            *dst++ = 0xbf;
            *dst++ = 0xbd;
        }
    }
    *dst = 0;
    return out;
}

Char16String String::utf16() const {
    if (is_empty()) {
        return Char16String();
    }
    const int len = length();
    const char32_t *src = ptr();

    int64_t unit_count = 0;
    for (int i = 0; i < len; i++) {
        const uint32_t c = src[i];
        if (c < 0x10000) {
            // A lone surrogate is written through as one unit with a non-critical report.
            if (c >= 0xd800 && c <= 0xdfff) {
                print_unicode_error(vformat("Unpaired surrogate (%x)", uint32_t(c)));
            }
            unit_count += 1;
        } else if (c <= 0x10ffff) {
            unit_count += 2;
        } else {
            // Beyond U+10FFFF one replacement unit is written, so it counts as 1.
            print_unicode_error(vformat("Invalid unicode codepoint (%x), cannot represent as UTF-16", uint32_t(c)),
                                true);
            unit_count += 1;
        }
    }

    Char16String out;
    ERR_FAIL_COND_V(out.resize(unit_count + 1) != OK, Char16String());
    char16_t *dst = out.ptrw();
    for (int i = 0; i < len; i++) {
        const uint32_t c = src[i];
        if (c < 0x10000) {
            *dst++ = char16_t(c);
        } else if (c <= 0x10ffff) {
            // Example U+1F600: offset 0xF600 gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
            // 0xDE00.
            const uint32_t offset = c - 0x10000;
            *dst++ = char16_t(0xd800 + (offset >> 10));
            *dst++ = char16_t(0xdc00 + (offset & 0x3ff));
        } else {
            *dst++ = char16_t(REPLACEMENT_CHAR);
        }
    }
    *dst = 0;
    return out;
}

namespace {

// Copies units into a byte vector in host byte order, sizeof(T) bytes each; a count of zero or
// less gives an empty vector.
template <typename T>
Vector<uint8_t> ustring_units_to_bytes(const T *p_units, int p_count) {
    Vector<uint8_t> bytes;
    if (p_count > 0) {
        ERR_FAIL_COND_V(bytes.resize(int64_t(p_count) * int64_t(sizeof(T))) != OK, Vector<uint8_t>());
        std::memcpy(bytes.ptrw(), p_units, size_t(p_count) * sizeof(T));
    }
    return bytes;
}

} // namespace

Vector<uint8_t> String::to_ascii_buffer() const {
    if (is_empty()) {
        return Vector<uint8_t>();
    }
    const CharString cs = ascii(false);
    // length() leaves out the terminator, so the buffer ends without a zero byte.
    return ustring_units_to_bytes(cs.get_data(), cs.length());
}

Vector<uint8_t> String::to_utf8_buffer() const {
    if (is_empty()) {
        return Vector<uint8_t>();
    }
    const CharString cs = utf8();
    return ustring_units_to_bytes(cs.get_data(), cs.length());
}

Vector<uint8_t> String::to_utf16_buffer() const {
    if (is_empty()) {
        return Vector<uint8_t>();
    }
    const Char16String cs = utf16();
    return ustring_units_to_bytes(cs.get_data(), cs.length());
}

Vector<uint8_t> String::to_utf32_buffer() const {
    // Raw host-order char32_t units, four bytes per character.
    return ustring_units_to_bytes(get_data(), length());
}

Vector<uint8_t> String::to_wchar_buffer() const {
    // Same bytes, because the static_assert on wchar_t ties it to 32-bit units.
    return to_utf32_buffer();
}

Vector<uint8_t> String::to_multibyte_char_buffer(const String &p_encoding) const {
    const OS *os = OS::get_singleton();
    // Without an OS singleton the result is empty.
    return os ? os->string_to_multibyte(p_encoding, *this) : Vector<uint8_t>();
}

// --- Concatenation ---------------------------------------------------------------------------------------

String String::operator+(const String &p_str) const {
    // Copies, then appends, so neither operand changes.
    String res = *this;
    res += p_str;
    return res;
}

String String::operator+(const char *p_cstr) const {
    String res = *this;
    res += p_cstr;
    return res;
}

String String::operator+(char32_t p_char) const {
    String res = *this;
    res += p_char;
    return res;
}

String operator+(const char *p_cstr, const String &p_str) {
    String res(p_cstr);
    res += p_str;
    return res;
}

String &String::operator+=(const String &p_str) {
    const int lhs_len = length();
    if (lhs_len == 0) {
        // Share the operand's buffer instead of copying it.
        *this = p_str;
        return *this;
    }
    const int rhs_len = p_str.length();
    if (rhs_len == 0) {
        return *this;
    }
    // On a failed resize the String is returned unchanged.
    ERR_FAIL_COND_V(resize(int64_t(lhs_len) + rhs_len + 1) != OK, *this);
    char32_t *dst = ptrw();
    // Read the source after the resize: appending a string to itself reads the grown buffer.
    std::memcpy(dst + lhs_len, p_str.ptr(), size_t(rhs_len) * sizeof(char32_t));
    dst[lhs_len + rhs_len] = 0;
    return *this;
}

String &String::operator+=(const char *p_cstr) {
    if (p_cstr) {
        // Bytes are read as Latin-1, so each byte of multi-byte UTF-8 becomes a character of its
        // own.
        append_latin1(Span<char>(p_cstr, std::strlen(p_cstr)));
    }
    return *this;
}

String &String::operator+=(const wchar_t *p_wstr) {
    if (!p_wstr) {
        return *this;
    }
    String decoded;
    // Checked like any UTF-32 input: NULs, surrogates and values past U+10FFFF become
    // replacements.
    decoded.append_utf32(Span<char32_t>(reinterpret_cast<const char32_t *>(p_wstr), std::wcslen(p_wstr)));
    *this += decoded;
    return *this;
}

String &String::operator+=(const char32_t *p_str) {
    int len = 0;
    // Requires a non-null, zero-terminated p_str.
    while (p_str[len]) {
        len++;
    }
    append_utf32(Span<char32_t>(p_str, len));
    return *this;
}

String &String::operator+=(char32_t p_char) {
    // An invalid p_char is appended as REPLACEMENT_CHAR.
    append_utf32(Span<char32_t>(&p_char, 1));
    return *this;
}

// --- Comparison and hashing ------------------------------------------------------------------------------

bool String::operator==(const String &p_str) const {
    const int len = length();
    if (len != p_str.length()) {
        return false;
    }
    // Compares raw units, so the same code points in the same order are required.
    return std::memcmp(get_data(), p_str.get_data(), size_t(len) * sizeof(char32_t)) == 0;
}

bool String::operator==(const char *p_cstr) const {
    const int len = length();
    // p_cstr must not be null, since strlen reads it.
    if (size_t(len) != std::strlen(p_cstr)) {
        return false;
    }
    const char32_t *a = get_data();
    const uint8_t *b = reinterpret_cast<const uint8_t *>(p_cstr);
    for (int i = 0; i < len; i++) {
        // Each byte compares as its Latin-1 value, matching what operator+= with a C string
        // builds.
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

bool operator==(const char *p_cstr, const String &p_str) {
    return p_str == p_cstr;
}

bool operator!=(const char *p_cstr, const String &p_str) {
    return !(p_str == p_cstr);
}

bool String::operator<(const String &p_str) const {
    const char32_t *a = get_data();
    const char32_t *b = p_str.get_data();
    for (;; a++, b++) {
        // Compares code point values; the terminator 0 is below every character, so a prefix sorts
        // first: "ab" < "abc" is true, and equal strings give false.
        if (*a != *b) {
            return *a < *b;
        }
        if (*a == 0) {
            return false;
        }
    }
}

namespace {

// h × 33 + unit over the units before the terminator.
template <typename H, typename U>
H ustring_djb2(const U *p_units) {
    // Example, "a": 5381 × 33 + 97 = 177670. Overflow wraps in the unsigned H.
    H h = 5381;
    for (; *p_units; p_units++) {
        h = (h << 5) + h + *p_units;
    }
    return h;
}

} // namespace

uint32_t String::hash() const {
    return ustring_djb2<uint32_t>(get_data());
}

uint64_t String::hash64() const {
    // The same recurrence in 64 bits; it agrees with hash() only until the 32-bit value would
    // first wrap.
    return ustring_djb2<uint64_t>(get_data());
}

// Bytes read as Latin-1, so a C string hashes like the String it converts to.
uint32_t String::hash(const char *p_cstr) {
    return ustring_djb2<uint32_t>(reinterpret_cast<const uint8_t *>(p_cstr));
}

// --- Number printing -------------------------------------------------------------------------------------

namespace {

_FORCE_INLINE_ char32_t ustring_digit_char(uint32_t p_digit, bool p_capitalize) {
    // Digits past 9 use letters, so base 36 reaches 'z' or 'Z'.
    return p_digit < 10 ? char32_t('0' + p_digit) : char32_t((p_capitalize ? 'A' : 'a') + p_digit - 10);
}

String ustring_non_finite(double p_num) {
    // NaN prints without a sign.
    if (std::isnan(p_num)) {
        return "nan";
    }
    return p_num > 0 ? "inf" : "-inf";
}

// A '-' when p_negative, then the digits of p_magnitude in p_base.
String ustring_num_magnitude(uint64_t p_magnitude, int p_base, bool p_capitalize, bool p_negative) {
    // Digits are counted first so the String is allocated once and filled from the right.
    const uint64_t base = uint64_t(p_base);
    int digits = 1;
    for (uint64_t n = p_magnitude / base; n != 0; n /= base) {
        digits++;
    }
    const int chars = digits + (p_negative ? 1 : 0);

    String s;
    ERR_FAIL_COND_V(s.resize(chars + 1) != OK, String());
    char32_t *dst = s.ptrw();
    dst[chars] = 0;
    if (p_negative) {
        dst[0] = '-';
    }
    // Example: 255 in base 16 with p_negative has 2 digits and 3 chars; positions 2 and 1 get 'f'
    // and position 0 the '-', giving "-ff". A zero magnitude still gives "0".
    for (int i = chars - 1; i >= chars - digits; i--) {
        dst[i] = ustring_digit_char(uint32_t(p_magnitude % base), p_capitalize);
        p_magnitude /= base;
    }
    return s;
}

// Whole values print as integers; others with p_decimals decimals, less one for each digit of the integral
// part beyond the first.
template <typename T>
String ustring_num_real(T p_num, bool p_trailing, int p_decimals) {
    if (!std::isfinite(p_num)) {
        return ustring_non_finite(p_num);
    }
    // 2^63 is the first value outside the signed 64-bit range.
    if (p_num >= T(-9223372036854775808.0) && p_num < T(9223372036854775808.0) && T(int64_t(p_num)) == p_num) {
        // 3.0 prints "3.0" with p_trailing and "3" without.
        return p_trailing ? itos(int64_t(p_num)) + ".0" : itos(int64_t(p_num));
    }
    int decimals = p_decimals;
    const T magnitude = std::fabs(p_num);
    // Example for a double: 1234.5 has floor(log10) = 3, so 14 - 3 = 11 decimals reach num(),
    // which trims the trailing zeros back to "1234.5".
    if (magnitude > 10) {
        // Negative for large values, which lets num() choose its own default.
        decimals = p_decimals - int(std::floor(std::log10(magnitude)));
    }
    return String::num(double(p_num), decimals);
}

} // namespace

String String::num_int64(int64_t p_num, int p_base, bool p_capitalize_hex) {
    const int base = p_base;
    // Bases outside 2-36 print an error and return an empty String.
    ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "",
                        "Cannot convert to base " + itos(base) + ", since the value is " +
                            (base < 2 ? "less than 2." : "greater than 36."));
    // Negated in unsigned arithmetic, where the smallest 64-bit value has its magnitude.
    const uint64_t magnitude = p_num < 0 ? 0 - uint64_t(p_num) : uint64_t(p_num);
    return ustring_num_magnitude(magnitude, base, p_capitalize_hex, p_num < 0);
}

String String::num_uint64(uint64_t p_num, int p_base, bool p_capitalize_hex) {
    const int base = p_base;
    ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "",
                        "Cannot convert to base " + itos(base) + ", since the value is " +
                            (base < 2 ? "less than 2." : "greater than 36."));
    return ustring_num_magnitude(p_num, base, p_capitalize_hex, false);
}

String String::num(double p_num, int p_decimals) {
    if (!std::isfinite(p_num)) {
        return ustring_non_finite(p_num);
    }
    bool with_precision = true;
    int decimals = p_decimals;
    // Example with the default: 123.25 has exponent 2, so "%.12f" gives "123.250000000000", which
    // is trimmed to "123.25".
    if (decimals < 0) {
        decimals = 14;
        const double magnitude = std::fabs(p_num);
        if (magnitude > 10) {
            const int exponent = int(std::floor(std::log10(magnitude)));
            if (exponent > 14) {
                // Above exponent 14 plain "%f" is used, six decimals before trimming.
                with_precision = false;
            } else {
                decimals = 14 - exponent;
            }
        }
    } else if (decimals > 32) {
        decimals = 32;
    }

    // 324 characters of output at most; longer output is cut.
    char buf[325];
    if (with_precision) {
        std::snprintf(buf, sizeof(buf), "%.*f", decimals, p_num);
    } else {
        std::snprintf(buf, sizeof(buf), "%f", p_num);
    }

    int len = int(std::strlen(buf));
    // Trimming applies only when snprintf wrote a point; "%.0f" writes none.
    if (std::strchr(buf, '.')) {
        while (buf[len - 1] == '0') {
            len--;
        }
        // "100.000" trims to "100." and this keeps one zero, giving "100.0"; the zero is still in
        // buf at that position.
        if (buf[len - 1] == '.') {
            // Keep one zero after the point.
            len++;
        }
        buf[len] = 0;
    }
    return String(buf);
}

String String::num_real(double p_num, bool p_trailing) {
    // 14 decimals for double here, 6 for float below.
    return ustring_num_real(p_num, p_trailing, 14);
}

String String::num_real(float p_num, bool p_trailing) {
    return ustring_num_real(p_num, p_trailing, 6);
}

namespace {

// Lays out p_count digits whose decimal point falls p_point places after the first digit: plain notation while
// the point is within -3 to 15 places, exponent notation beyond. Returns the end of the text.
char *ustring_lay_out_digits(char *r_out, const char *p_digits, int p_count, int p_point) {
    // Digits "1" with point 21 print as "1e+20"; digits "15" with point -6 print as "1.5e-07".
    if (p_point > 15 || p_point < -3) {
        *r_out++ = p_digits[0];
        if (p_count > 1) {
            *r_out++ = '.';
            r_out = std::copy(p_digits + 1, p_digits + p_count, r_out);
        }
        const int exponent = p_point - 1;
        const int magnitude = exponent < 0 ? -exponent : exponent;
        *r_out++ = 'e';
        *r_out++ = exponent < 0 ? '-' : '+';
        // At least two exponent digits, as printf writes them.
        if (magnitude >= 100) {
            *r_out++ = char('0' + magnitude / 100);
        }
        *r_out++ = char('0' + magnitude / 10 % 10);
        *r_out++ = char('0' + magnitude % 10);
        return r_out;
    }
    // Digits "12" with point -2 print as "0.0012".
    if (p_point <= 0) {
        *r_out++ = '0';
        *r_out++ = '.';
        r_out = std::fill_n(r_out, -p_point, '0');
        return std::copy(p_digits, p_digits + p_count, r_out);
    }
    // Digits, then zeros up to the point; a point only when digits follow it.
    const int end = p_count > p_point ? p_count : p_point;
    for (int i = 0; i < end; i++) {
        if (i == p_point) {
            *r_out++ = '.';
        }
        *r_out++ = i < p_count ? p_digits[i] : '0';
    }
    return r_out;
}

template <typename T>
String ustring_num_scientific(T p_num) {
    if (!std::isfinite(p_num)) {
        return ustring_non_finite(double(p_num));
    }
    // The longest texts are 25 bytes: "-0.000" with 17 digits, or "-d." with 16 digits and "e-324".
    char text[Grisu2::MAX_DIGITS + 16];
    char *end = text;
    // signbit also catches -0.0, which prints as "-0".
    if (std::signbit(p_num)) {
        *end++ = '-';
        p_num = -p_num;
    }
    if (p_num == 0) {
        *end++ = '0';
    } else {
        char digits[Grisu2::MAX_DIGITS];
        int count = 0;
        int exponent = 0;
        Grisu2::digits_of(p_num, digits, count, exponent);
        // count + exponent is passed as the place of the decimal point after the first digit.
        end = ustring_lay_out_digits(end, digits, count, count + exponent);
    }
    *end = 0;
    return String(text);
}

} // namespace

String String::num_scientific(double p_num) {
    return ustring_num_scientific(p_num);
}

String String::num_scientific(float p_num) {
    return ustring_num_scientific(p_num);
}

String String::pad_decimals(int p_digits) const {
    // p_digits above FORMAT_FIELD_LIMIT is refused with an empty String.
    ERR_FAIL_COND_V_MSG(p_digits > FORMAT_FIELD_LIMIT, String(),
                        "Cannot pad to " + itos(p_digits) + " decimals, the limit is " + itos(FORMAT_FIELD_LIMIT) +
                            ".");
    const int len = length();
    const char32_t *src = get_data();
    // Only the first '.' counts.
    int point = -1;
    for (int i = 0; i < len; i++) {
        if (src[i] == '.') {
            point = i;
            break;
        }
    }

    String s = *this;
    if (point == -1) {
        if (p_digits <= 0) {
            return s;
        }
        s += ".";
        point = len;
    } else if (p_digits <= 0) {
        String cut;
        cut.append_utf32(Span<char32_t>(src, point));
        return cut;
    }

    const int have = s.length() - point - 1;
    // "3.14159" with 2 digits has 5 decimals, so the first 1 + 1 + 2 = 4 characters, "3.14", are
    // kept.
    if (have > p_digits) {
        String cut;
        cut.append_utf32(Span<char32_t>(s.get_data(), point + 1 + p_digits));
        return cut;
    }
    const int64_t missing = int64_t(p_digits) - have;
    // "5" with 3 digits gains a '.' and has no decimals, so three '0's follow: "5.000".
    if (missing > 0) {
        const int old_len = s.length();
        ERR_FAIL_COND_V(s.resize(old_len + missing + 1) != OK, String());
        char32_t *dst = s.ptrw() + old_len;
        std::fill_n(dst, missing, U'0');
        dst[missing] = 0;
    }
    return s;
}

String itos(int64_t p_val) {
    // Shorthands that pass only the value, leaving base or precision at the declared defaults.
    return String::num_int64(p_val);
}

String uitos(uint64_t p_val) {
    return String::num_uint64(p_val);
}

String rtos(double p_val) {
    return String::num(p_val);
}

// --- String forms of the error reports -------------------------------------------------------------------
// The reporting functions take UTF-8; an empty String passes "".

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
                      bool p_editor_notify, ErrorHandlerType p_type) {
    // The UTF-8 CharString temporaries live until the end of the full call expression, so their
    // data pointers stay valid while the reporter runs.
    _err_print_error(p_function, p_file, p_line, p_error.utf8().get_data(), "", p_editor_notify, p_type);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error,
                      const String &p_message, bool p_editor_notify, ErrorHandlerType p_type) {
    _err_print_error(p_function, p_file, p_line, p_error, p_message.utf8().get_data(), p_editor_notify, p_type);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
                      const String &p_message, bool p_editor_notify, ErrorHandlerType p_type) {
    _err_print_error(p_function, p_file, p_line, p_error.utf8().get_data(), p_message.utf8().get_data(),
                     p_editor_notify, p_type);
}

void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size,
                            const char *p_index_str, const char *p_size_str, const String &p_message,
                            bool p_editor_notify, bool p_fatal) {
    // The message is converted the same way and lives through the call.
    _err_print_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str,
                           p_message.utf8().get_data(), p_editor_notify, p_fatal);
}
