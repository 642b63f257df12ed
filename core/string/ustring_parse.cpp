/*
 * Turns text into numbers: checks whether text is a valid int, hex, float or numeric string,
 * converts it to a 64-bit integer or a double, and splits it into arrays of numbers. Integer
 * parsing tests each digit against a guard before it multiplies or shifts, so an out-of-range
 * value fails before it wraps and yields INT64_MIN or INT64_MAX. to_float reads the sign, mantissa
 * and exponent, clamps the exponent, then hands the digits to ustring_parse_decimal_value, which
 * computes an exact result directly or falls back to strtod. ustring_parse_split feeds the number
 * parsers one terminated slice at a time.
 */
#include "core/string/char_utils.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/variant/vformat.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint64_t USTRING_PARSE_DECIMAL_GUARD = 922337203685477580ull; // INT64_MAX / 10
// 0x0800000000000000 is 2^59, so a value at or above it would reach 2^63 after one more 4-bit
// shift.
constexpr uint64_t USTRING_PARSE_HEX_GUARD = 0x0800000000000000ull;
// 2^62, so a value at or above it would reach 2^63 after one more 1-bit shift.
constexpr uint64_t USTRING_PARSE_BIN_GUARD = 0x4000000000000000ull;
// to_float clamps decimal exponents to plus or minus this value, which has one table entry for
// each of its nine bits.
constexpr int USTRING_PARSE_MAX_EXPONENT = 511;
// Entry k is 10^(2^k).
constexpr double USTRING_PARSE_POWERS_OF_10[] = {10., 100., 1.0e4, 1.0e8, 1.0e16, 1.0e32, 1.0e64, 1.0e128, 1.0e256};
static_assert(sizeof(USTRING_PARSE_POWERS_OF_10) / sizeof(double) == 9, "One entry per bit of an exponent up to 511.");

// The double nearest to digits x 10^exponent (digits: p_count ASCII digits,
// possibly with one '.' that is skipped). Small cases are exact in doubles;
// the rest goes to the C library, which rounds correctly, so every text that
// num_scientific writes reads back to the same value.
double ustring_parse_decimal_value(const char32_t *p_digits, int p_count, int p_exponent) {
    // Example: "12.5" gives p_count 3 and p_exponent -1, so whole is 125 and scale is 10, and the
    // result is 125 / 10 = 12.5.
    if (p_count <= 15 && p_exponent >= -22 && p_exponent <= 22) {
        // Both the integer (< 10^15 < 2^53) and 10^|exponent| are exact, so one
        // rounding step gives the nearest double.
        double whole = 0;
        for (int k = 0; k < p_count; k++, p_digits++) {
            // p_count counts digits only, so the point is stepped over without using up a count.
            if (*p_digits == '.') {
                p_digits++;
            }
            whole = whole * 10 + double(*p_digits - '0');
        }
        double scale = 1.0;
        int magnitude = p_exponent < 0 ? -p_exponent : p_exponent;
        // Binary exponentiation over the table. Example: 22 is 10110 in binary, which picks k = 1,
        // 2 and 4, giving 100 * 1e4 * 1e16 = 1e22.
        for (int k = 0; magnitude != 0; magnitude >>= 1, k++) {
            if (magnitude & 1) {
                scale *= USTRING_PARSE_POWERS_OF_10[k];
            }
        }
        return p_exponent < 0 ? whole / scale : whole * scale;
    }
    // No decimal point in the text handed over: strtod's point follows the
    // C locale setting, digits and 'e' do not.
    LocalVector<char> text;
    // The 16 extra chars hold "e", a sign, the digits of any int exponent and the terminator.
    text.resize(uint32_t(p_count) + 16);
    uint32_t at = 0;
    for (int k = 0; k < p_count; k++, p_digits++) {
        if (*p_digits == '.') {
            p_digits++;
        }
        text[at++] = char(*p_digits);
    }
    // snprintf returns the number of chars it wrote, not counting its terminator, so at ends up on
    // that terminator.
    at += uint32_t(snprintf(text.ptr() + at, 16, "e%d", p_exponent));
    text[at] = 0;
    return strtod(text.ptr(), nullptr);
}

String ustring_parse_overflow_message(const String &p_text, bool p_negative) {
    return "Cannot represent " + p_text + " as a 64-bit signed integer, since the value is " +
           (p_negative ? "too small." : "too large.");
}

// Whether adding one more decimal digit to p_value overflows the signed 64-bit range.
_FORCE_INLINE_ bool ustring_parse_decimal_overflows(uint64_t p_value, char32_t p_digit, bool p_negative) {
    // Example: the guard is INT64_MAX / 10. After it, a positive number may take a final 7, which
    // gives INT64_MAX, and a negative number may take an 8, which gives the magnitude 2^63 of
    // INT64_MIN.
    return p_value > USTRING_PARSE_DECIMAL_GUARD ||
           (p_value == USTRING_PARSE_DECIMAL_GUARD && p_digit > (p_negative ? '8' : '7'));
}

_FORCE_INLINE_ int64_t ustring_parse_bound(bool p_negative) {
    return p_negative ? INT64_MIN : INT64_MAX;
}

_FORCE_INLINE_ int64_t ustring_parse_signed(uint64_t p_magnitude, bool p_negative) {
    // The subtraction is done in unsigned arithmetic, so the magnitude 2^63 becomes INT64_MIN
    // without signed overflow.
    return p_negative ? int64_t(0 - p_magnitude) : int64_t(p_magnitude);
}

int ustring_parse_hex_value(char32_t p_char) {
    if (char_is_digit(p_char)) {
        return int(p_char - '0');
    }
    if (p_char >= 'a' && p_char <= 'f') {
        return int(p_char - 'a') + 10;
    }
    if (p_char >= 'A' && p_char <= 'F') {
        return int(p_char - 'A') + 10;
    }
    // -1 marks a character that is not a hex digit.
    return -1;
}

// Hexadecimal (p_bits 4) or binary (p_bits 1) digits with an optional '-' and "0x" / "0b" prefix.
int64_t ustring_parse_radix(const String &p_text, int p_bits, char32_t p_prefix, uint64_t p_guard) {
    const int len = p_text.length();
    if (len == 0) {
        return 0;
    }
    const char32_t *src = p_text.get_data();
    int i = 0;
    const bool negative = src[0] == '-';
    if (negative) {
        i++;
    }
    // p_prefix - 32 is the upper-case ASCII letter ('X' or 'B'). Without len >= 3, a bare "0x" is
    // not treated as a prefix, so its 'x' fails as a digit.
    if (len >= 3 && src[i] == '0' && (src[i + 1] == p_prefix || src[i + 1] == p_prefix - 32)) {
        i += 2;
    }
    uint64_t value = 0;
    for (; i < len; i++) {
        const char32_t c = src[i];
        const int digit = p_bits == 4 ? ustring_parse_hex_value(c) : (char_is_binary_digit(c) ? int(c - '0') : -1);
        if (digit < 0) {
            // Only hex input prints an error for a bad digit. Binary input returns 0 silently.
            if (p_bits == 4) {
                ERR_FAIL_V_MSG(0, vformat("Invalid hexadecimal notation character \"%c\" (U+%04X) in string \"%s\".",
                                          int64_t(c), int64_t(c), p_text));
            }
            return 0;
        }
        // Example: "-0x8000000000000000". After "8" and fourteen zeros, value equals the guard
        // 2^59, and the last 0 shifts it to 2^63, which is exactly INT64_MIN. Any digit after that
        // fails as overflow.
        const bool at_smallest = negative && value == p_guard && digit == 0;
        const bool overflow = value >= p_guard && !at_smallest;
        ERR_FAIL_COND_V_MSG(overflow, ustring_parse_bound(negative), ustring_parse_overflow_message(p_text, negative));
        value = (value << p_bits) | uint64_t(digit);
    }
    return ustring_parse_signed(value, negative);
}

// Splits at the splitter (or at any of p_splitters) and parses each kept slice with p_parse over a private copy
// whose slice end is terminated.
template <typename T, typename F>
Vector<T> ustring_parse_split(const String &p_text, const Vector<String> &p_splitters, bool p_allow_empty, F p_parse) {
    Vector<T> out;
    const int len = p_text.length();
    if (len == 0) {
        return out;
    }
    // The search runs on p_text while the terminators are written into this writable copy, so
    // temporary nulls never hide a splitter.
    String work = p_text;
    char32_t *buffer = work.ptrw();
    int from = 0;
    for (;;) {
        int key = 0;
        // findmk reports which splitter matched in key. With a single splitter, key stays 0.
        int end = p_splitters.size() == 1 ? p_text.find(p_splitters[0], from) : p_text.findmk(p_splitters, from, &key);
        if (end < 0) {
            end = len;
        }
        if (p_allow_empty || end > from) {
            const char32_t saved = buffer[end];
            // A parser that reads up to a null then sees only this slice. At end == len, this is
            // the existing terminator.
            buffer[end] = 0;
            out.push_back(p_parse(buffer + from, end - from));
            buffer[end] = saved;
        }
        if (end == len) {
            break;
        }
        // An empty splitter would never advance: it counts as one code point.
        const int splitter_len = p_splitters[key].length();
        from = end + (splitter_len > 0 ? splitter_len : 1);
        // A trailing splitter leaves from == len. The next pass then finds no splitter and
        // produces one empty slice, kept only when p_allow_empty is set.
        if (from > len) {
            break;
        }
    }
    return out;
}

} // namespace

bool String::is_valid_int() const {
    const int len = length();
    if (len == 0) {
        return false;
    }
    const char32_t *src = get_data();
    int i = 0;
    // A lone sign is checked as a digit and fails, so "+" and "-" are invalid.
    if ((src[0] == '+' || src[0] == '-') && len > 1) {
        i = 1;
    }
    for (; i < len; i++) {
        if (!char_is_digit(src[i])) {
            return false;
        }
    }
    return true;
}

bool String::is_valid_hex_number(bool p_with_prefix) const {
    const int len = length();
    if (len == 0) {
        return false;
    }
    const char32_t *src = get_data();
    if (len == 1) {
        return !p_with_prefix && char_is_hex_digit(src[0]);
    }
    int i = 0;
    if (src[0] == '+' || src[0] == '-') {
        i++;
    }
    if (p_with_prefix) {
        // Only a lower-case 'x' is accepted here, after an optional sign, for example "-0x1F".
        if (len < 3 || src[i] != '0' || src[i + 1] != 'x') {
            return false;
        }
        i += 2;
    }
    // A sign or prefix with no digits after it, such as "-0x", is invalid.
    if (i >= len) {
        return false;
    }
    for (; i < len; i++) {
        if (!char_is_hex_digit(src[i])) {
            return false;
        }
    }
    return true;
}

bool String::is_valid_float() const {
    const int len = length();
    if (len == 0) {
        return false;
    }
    const char32_t *src = get_data();
    int i = 0;
    if (src[0] == '+' || src[0] == '-') {
        i++;
        if (i == len) {
            return false;
        }
    }
    bool mantissa_digit = false;
    bool exponent_mark = false;
    bool exponent_digit = false;
    bool exponent_sign = false;
    bool point = false;
    for (; i < len; i++) {
        const char32_t c = src[i];
        if (char_is_digit(c)) {
            (exponent_mark ? exponent_digit : mantissa_digit) = true;
        } else if ((c == 'e' || c == 'E') && !exponent_mark && mantissa_digit) {
            exponent_mark = true;
        } else if (c == '.' && !point && !exponent_mark) {
            point = true;
        } else if ((c == '+' || c == '-') && exponent_mark && !exponent_sign && !exponent_digit &&
                   (src[i - 1] == 'e' || src[i - 1] == 'E')) {
            exponent_sign = true;
        } else {
            return false;
        }
    }
    // Only a mantissa digit is needed for true. The exponent flags decide which characters are
    // accepted, not the result.
    return mantissa_digit;
}

bool String::is_numeric() const {
    const int len = length();
    if (len == 0) {
        return false;
    }
    const char32_t *src = get_data();
    bool point = false;
    // Only '-' may lead. No digit is required, so the loop checks just the characters that follow.
    for (int i = src[0] == '-' ? 1 : 0; i < len; i++) {
        if (src[i] == '.') {
            if (point) {
                return false;
            }
            point = true;
        } else if (!char_is_digit(src[i])) {
            return false;
        }
    }
    return true;
}

int64_t String::to_int() const {
    const int len = length();
    const char32_t *src = get_data();
    uint64_t value = 0;
    bool negative = false;
    // Non-digits are skipped and parsing stops at the first '.'. Example: "a-1b2" gives -12.
    for (int i = 0; i < len && src[i] != '.'; i++) {
        const char32_t c = src[i];
        if (char_is_digit(c)) {
            const bool overflow = ustring_parse_decimal_overflows(value, c, negative);
            ERR_FAIL_COND_V_MSG(overflow, ustring_parse_bound(negative),
                                ustring_parse_overflow_message(*this, negative));
            value = value * 10 + uint64_t(c - '0');
        } else if (c == '-' && value == 0) {
            negative = !negative;
        }
    }
    return ustring_parse_signed(value, negative);
}

int64_t String::to_int(const char32_t *p_str, int p_len, bool p_clamp) {
    if (p_len == 0 || !p_str || p_str[0] == 0) {
        return 0;
    }
    uint64_t value = 0;
    bool negative = false;
    bool in_digits = false;
    // A negative p_len reads up to the null. Leading non-digits are skipped until a sign or digit
    // starts the run, and the first later non-digit ends it. Example: "ab-12x3" gives -12.
    for (int i = 0; (p_len < 0 || i < p_len) && p_str[i]; i++) {
        const char32_t c = p_str[i];
        if (!in_digits) {
            if (c == '-' || c == '+') {
                negative = c == '-';
                in_digits = true;
                continue;
            }
            if (!char_is_digit(c)) {
                continue;
            }
            in_digits = true;
        }
        if (!char_is_digit(c)) {
            break;
        }
        if (ustring_parse_decimal_overflows(value, c, negative)) {
            // With p_clamp, overflow returns the bound silently. Otherwise the length of the input
            // is measured so the error message can quote it.
            if (!p_clamp) {
                int run = 0;
                while ((p_len < 0 || run < p_len) && p_str[run]) {
                    run++;
                }
                ERR_FAIL_V_MSG(ustring_parse_bound(negative),
                               ustring_parse_overflow_message(String::utf32(Span<char32_t>(p_str, run)), negative));
            }
            return ustring_parse_bound(negative);
        }
        value = value * 10 + uint64_t(c - '0');
    }
    return ustring_parse_signed(value, negative);
}

int64_t String::hex_to_int() const {
    return ustring_parse_radix(*this, 4, 'x', USTRING_PARSE_HEX_GUARD);
}

int64_t String::bin_to_int() const {
    return ustring_parse_radix(*this, 1, 'b', USTRING_PARSE_BIN_GUARD);
}

double String::to_float(const char32_t *p_str, const char32_t **r_end) {
    const char32_t *p = p_str;
    // Leading spaces, tabs and newlines are skipped. Other whitespace is not.
    while (*p == ' ' || *p == '\t' || *p == '\n') {
        p++;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        p++;
    }

    // Mantissa: digits with at most one point.
    const char32_t *mantissa = p;
    int digits = 0;
    int point_at = -1;
    for (;; p++, digits++) {
        if (!char_is_digit(*p)) {
            if (*p != '.' || point_at >= 0) {
                break;
            }
            // point_at holds the number of digits before the point. The decrement cancels the
            // loop's increment, so digits counts digits only.
            point_at = digits;
            digits--;
        }
    }
    if (digits == 0) {
        if (r_end) {
            *r_end = p_str;
        }
        return negative ? -0.0 : 0.0;
    }
    const char32_t *after_mantissa = p;
    if (point_at < 0) {
        point_at = digits;
    }
    // The exponent limit is checked against the first 18 digits, as the
    // number rules count it; the value itself is read from every digit.
    const int frac_exponent = point_at - (digits > 18 ? 18 : digits);

    int exponent = 0;
    bool exponent_negative = false;
    p = after_mantissa;
    if (*p == 'e' || *p == 'E') {
        const char32_t *q = p + 1;
        if (*q == '-' || *q == '+') {
            exponent_negative = *q == '-';
            q++;
        }
        if (char_is_digit(*q)) {
            while (char_is_digit(*q)) {
                // Saturated: any exponent this large is clamped below anyway.
                exponent = exponent < 100000000 ? exponent * 10 + int(*q - '0') : exponent;
                q++;
            }
            p = q;
        } else {
            // An 'e' with no digits after it is not part of the number, and r_end stops before it.
            exponent_negative = false;
        }
    }
    int total = exponent_negative ? frac_exponent - exponent : frac_exponent + exponent;
    if (total > USTRING_PARSE_MAX_EXPONENT || total < -USTRING_PARSE_MAX_EXPONENT) {
        WARN_PRINT("Exponent too high");
        // Example: "1e600" gives a total of 600, which is clamped to 511, so strtod reads "1e511"
        // and overflows to infinity.
        total = total > 0 ? USTRING_PARSE_MAX_EXPONENT : -USTRING_PARSE_MAX_EXPONENT;
    }
    // Exponent of the last digit when every digit is read.
    const int full_exponent = total - (digits > 18 ? digits - 18 : 0);
    const double value = ustring_parse_decimal_value(mantissa, digits, full_exponent);
    if (r_end) {
        *r_end = p;
    }
    return negative ? -value : value;
}

double String::to_float() const {
    if (is_empty()) {
        return 0;
    }
    return to_float(get_data());
}

Vector<double> String::split_floats(const String &p_splitter, bool p_allow_empty) const {
    Vector<String> splitters;
    splitters.push_back(p_splitter);
    return ustring_parse_split<double>(*this, splitters, p_allow_empty,
                                       [](const char32_t *p_slice, int) { return String::to_float(p_slice); });
}

Vector<float> String::split_floats_mk(const Vector<String> &p_splitters, bool p_allow_empty) const {
    // An empty list is rejected, because the split indexes p_splitters[key].
    ERR_FAIL_COND_V(p_splitters.is_empty(), Vector<float>());
    return ustring_parse_split<float>(*this, p_splitters, p_allow_empty,
                                      [](const char32_t *p_slice, int) { return float(String::to_float(p_slice)); });
}

Vector<int> String::split_ints(const String &p_splitter, bool p_allow_empty) const {
    Vector<String> splitters;
    splitters.push_back(p_splitter);
    return ustring_parse_split<int>(*this, splitters, p_allow_empty, [](const char32_t *p_slice, int p_len) {
        // Overflow is not clamped here, so an out-of-range slice prints an error and yields the
        // 64-bit bound before the cast to int.
        return int(String::to_int(p_slice, p_len, false));
    });
}
