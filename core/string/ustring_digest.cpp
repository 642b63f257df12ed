/*
 * Hashes strings, converts between bytes and hex text, formats numbers and byte sizes, and passes
 * user-facing text through an optional translation hook. The three digest buffers hash the UTF-8
 * bytes of the string through CryptoCore into a fixed-size vector. The *_text variants turn that
 * vector into lowercase hex with hex_encode_buffer, and hex_decode reverses the encoding,
 * accepting either case. RTR returns its input unchanged until set_rtr_translator installs a
 * function, and humanize_size passes its unit names through it.
 */
#include "core/crypto/crypto_core.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"

namespace {

constexpr char USTRING_DIGEST_HEX[] = "0123456789abcdef";

// The translation hook: null until a translation server installs itself.
String (*ustring_digest_translator)(const String &, const String &) = nullptr;

// N must equal the digest size p_hash writes, since the output is sized to N before the call and
// the hash writes straight into it; the hashed input is the UTF-8 encoding of the text.
template <size_t N>
Vector<uint8_t> ustring_digest_bytes(const String &p_text, Error (*p_hash)(const uint8_t *, size_t, uint8_t *)) {
    const CharString utf8 = p_text.utf8();
    Vector<uint8_t> out;
    out.resize(N);
    p_hash(reinterpret_cast<const uint8_t *>(utf8.get_data()), size_t(utf8.length()), out.ptrw());
    return out;
}

// Maps one hex digit of either case to 0..15 and anything else to -1, which hex_decode reports as
// an invalid character.
int ustring_digest_hex_value(char32_t p_char) {
    if (char_is_digit(p_char)) {
        return int(p_char - '0');
    }
    if (p_char >= 'a' && p_char <= 'f') {
        return int(p_char - 'a') + 10;
    }
    if (p_char >= 'A' && p_char <= 'F') {
        return int(p_char - 'A') + 10;
    }
    return -1;
}

} // namespace

void set_rtr_translator(String (*p_translator)(const String &, const String &)) {
    ustring_digest_translator = p_translator;
}

// With no translator installed the text comes back as given, so callers work before any
// translation setup.
String RTR(const String &p_text, const String &p_context) {
    return ustring_digest_translator ? ustring_digest_translator(p_text, p_context) : p_text;
}

// Counts the sign and every digit: -123 starts at 2, then n = 12 gives 3 and n = 1 gives 4, for
// "-123".
int String::num_characters(int64_t p_num) {
    int count = p_num < 0 ? 2 : 1;
    // Negated in unsigned arithmetic, where the smallest 64-bit value has its magnitude.
    for (uint64_t n = (p_num < 0 ? 0 - uint64_t(p_num) : uint64_t(p_num)) / 10; n != 0; n /= 10) {
        count++;
    }
    return count;
}

String String::humanize_size(uint64_t p_size) {
    static const char *const units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    uint64_t divisor = 1;
    int magnitude = 0;
    // Moves up one unit only while the size is strictly above 1024 of the next divisor, so 1024
    // stays "1024 B" and 1536 becomes 1.50 KiB; magnitude stops at 6, the last entry of units.
    while (magnitude < 6 && p_size > divisor * 1024) {
        divisor *= 1024;
        magnitude++;
    }
    if (magnitude == 0) {
        return uitos(p_size) + " " + RTR(units[0]);
    }
    const uint64_t whole = p_size / divisor;
    // Two decimals below 100 of the unit, one below 1024, and none only when the whole part
    // reaches 1024, which can happen only at the top unit.
    const int decimals = whole < 100 ? 2 : (whole < 1024 ? 1 : 0);
    return String::num(double(p_size) / double(divisor)).pad_decimals(decimals) + " " + RTR(units[magnitude]);
}

// Pads the integer part, the digits before the first '.', to p_digits with zeros inserted at the
// first digit so a sign stays in front: "-5.25" with 3 gives end 2, begin 1, missing 2 and
// "-005.25".
String String::pad_zeros(int p_digits) const {
    const int len = length();
    const char32_t *src = get_data();
    int end = find_char('.');
    if (end == -1) {
        end = len;
    }
    // A string that starts with '.' has no integer part to pad.
    if (end == 0) {
        return *this;
    }
    int begin = 0;
    while (begin < end && !char_is_digit(src[begin])) {
        begin++;
    }
    // No digit before the '.' means there is nothing to pad.
    if (begin >= end) {
        return *this;
    }
    const int missing = p_digits - (end - begin);
    if (missing <= 0) {
        return *this;
    }
    return insert(begin, String("0").repeat(missing));
}

String String::md5(const uint8_t *p_md5) {
    return hex_encode_buffer(p_md5, 16);
}

// Two lowercase hex characters per byte, high nibble first; a non-positive length gives an empty
// string.
String String::hex_encode_buffer(const uint8_t *p_buffer, int p_len) {
    if (p_len <= 0) {
        return String();
    }
    String out;
    // Room for 2*p_len characters plus the terminator written after the loop; the length is
    // widened to 64 bits before doubling.
    ERR_FAIL_COND_V(out.resize(int64_t(p_len) * 2 + 1) != OK, String());
    char32_t *dst = out.ptrw();
    for (int i = 0; i < p_len; i++) {
        *dst++ = char32_t(USTRING_DIGEST_HEX[p_buffer[i] >> 4]);
        *dst++ = char32_t(USTRING_DIGEST_HEX[p_buffer[i] & 0xf]);
    }
    *dst = 0;
    return out;
}

Vector<uint8_t> String::hex_decode() const {
    if (is_empty()) {
        return Vector<uint8_t>();
    }
    // An odd length cannot form whole bytes, so it fails with an empty vector.
    ERR_FAIL_COND_V_MSG(length() % 2 != 0, Vector<uint8_t>(), "Hexadecimal string of uneven length.");
    const int count = length() / 2;
    Vector<uint8_t> out;
    out.resize(count);
    uint8_t *dst = out.ptrw();
    const char32_t *src = get_data();
    for (int i = 0; i < length(); i++) {
        const int value = ustring_digest_hex_value(src[i]);
        if (value < 0) {
            String character;
            character += src[i];
            ERR_FAIL_V_MSG(Vector<uint8_t>(),
                           "Invalid hexadecimal character \"" + character + "\" at index " + itos(i) + ".");
        }
        // Even indexes set the high nibble and odd ones add the low nibble: "Fa" gives 15<<4 =
        // 240, then 240|10 = 250.
        if (i % 2 == 0) {
            dst[i / 2] = uint8_t(value << 4);
        } else {
            dst[i / 2] |= uint8_t(value);
        }
    }
    return out;
}

Vector<uint8_t> String::md5_buffer() const {
    return ustring_digest_bytes<16>(*this, &CryptoCore::md5);
}

Vector<uint8_t> String::sha1_buffer() const {
    return ustring_digest_bytes<20>(*this, &CryptoCore::sha1);
}

Vector<uint8_t> String::sha256_buffer() const {
    return ustring_digest_bytes<32>(*this, &CryptoCore::sha256);
}

// Hex text of the 16-byte MD5 digest, 32 characters long.
String String::md5_text() const {
    const Vector<uint8_t> digest = md5_buffer();
    return hex_encode_buffer(digest.ptr(), digest.size());
}

String String::sha1_text() const {
    const Vector<uint8_t> digest = sha1_buffer();
    return hex_encode_buffer(digest.ptr(), digest.size());
}

String String::sha256_text() const {
    const Vector<uint8_t> digest = sha256_buffer();
    return hex_encode_buffer(digest.ptr(), digest.size());
}
