#include "core/string/ustring.h"

#include "core/error/error_macros.h"
#include "core/variant/variant.h"

#include <cmath>

namespace {

// Pads p_text with p_pad to p_count characters, on the right when p_right, else on the left.
String ustring_format_pad(const String &p_text, int p_count, const String &p_pad, bool p_right) {
    const int len = p_text.length();
    if (len >= p_count) {
        return p_text;
    }
    const int missing = p_count - len;
    String padded;
    padded.resize(p_count + 1);
    char32_t *dst = padded.ptrw();
    const char32_t pad = p_pad[0];
    const char32_t *src = p_text.get_data();
    if (p_right) {
        std::memcpy(dst, src, size_t(len) * sizeof(char32_t));
        for (int i = 0; i < missing; i++) {
            dst[len + i] = pad;
        }
    } else {
        for (int i = 0; i < missing; i++) {
            dst[i] = pad;
        }
        std::memcpy(dst + missing, src, size_t(len) * sizeof(char32_t));
    }
    dst[p_count] = 0;
    return padded;
}

// Inserts p_sign at p_pos.
String ustring_format_insert(const String &p_text, int p_pos, const String &p_sign) {
    const int len = p_text.length();
    String out;
    out.resize(len + 2);
    char32_t *dst = out.ptrw();
    const char32_t *src = p_text.get_data();
    std::memcpy(dst, src, size_t(p_pos) * sizeof(char32_t));
    dst[p_pos] = p_sign[0];
    std::memcpy(dst + p_pos + 1, src + p_pos, size_t(len - p_pos) * sizeof(char32_t));
    dst[len + 1] = 0;
    return out;
}

// Copies code units as they are: a template may hold any 32-bit value, and formatting must not reinterpret it.
void ustring_format_append_units(String &r_out, const char32_t *p_units, int p_count) {
    if (p_count <= 0) {
        return;
    }
    const int len = r_out.length();
    r_out.resize(len + p_count + 1);
    char32_t *dst = r_out.ptrw();
    std::memcpy(dst + len, p_units, size_t(p_count) * sizeof(char32_t));
    dst[len + p_count] = 0;
}

// The magnitude with exactly p_decimals decimals; a value that is not finite stays "nan" or "inf".
String ustring_format_real_digits(double p_value, int p_decimals) {
    const String digits = String::num(std::fabs(p_value), p_decimals);
    return std::isfinite(p_value) ? digits.pad_decimals(p_decimals) : digits;
}

bool ustring_format_is_number(const Variant &p_value) {
    return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}

int ustring_format_vector_size(Variant::Type p_type) {
    switch (p_type) {
        case Variant::VECTOR2:
        case Variant::VECTOR2I:
            return 2;
        case Variant::VECTOR3:
        case Variant::VECTOR3I:
            return 3;
        case Variant::VECTOR4:
        case Variant::VECTOR4I:
            return 4;
        default:
            return 0;
    }
}

} // namespace

String String::sprintf(const Span<Variant> &p_values, bool *r_error) const {
    // Shared once; every call only reads them.
    static const String zero("0");
    static const String space(" ");
    static const String minus("-");
    static const String plus("+");

    if (r_error) {
        *r_error = true;
    }

    String formatted;
    const char32_t *self = get_data();
    const char32_t *literal_start = self;
    bool in_format = false;
    uint64_t value_index = 0;
    int min_chars = 0;
    int min_decimals = 6;
    bool in_decimals = false;
    bool pad_with_zeros = false;
    bool left_justified = false;
    bool show_sign = false;
    bool as_unsigned = false;

    // Pads a number text and places its sign as the integer, real and vector conversions share it.
    const auto pad_number = [&](String p_digits, bool p_negative, bool p_sign_shown, bool p_zero_pad) {
        const int digit_count = p_digits.length();
        const int pad_count = min_chars - ((p_negative || p_sign_shown) ? 1 : 0);
        const String &pad = p_zero_pad ? zero : space;
        String str = ustring_format_pad(p_digits, pad_count, pad, left_justified);
        if (p_negative || p_sign_shown) {
            const String &sign = p_negative ? minus : plus;
            if (left_justified || pad_with_zeros) {
                str = ustring_format_insert(str, 0, sign);
            } else {
                str = ustring_format_insert(str, str.length() - digit_count, sign);
            }
        }
        return str;
    };

    for (; *self; self++) {
        const char32_t c = *self;
        if (!in_format) {
            if (c == '%') {
                ustring_format_append_units(formatted, literal_start, int(self - literal_start));
                in_format = true;
                min_chars = 0;
                min_decimals = 6;
                in_decimals = false;
                pad_with_zeros = false;
                left_justified = false;
                show_sign = false;
                as_unsigned = false;
            }
            continue;
        }

        switch (c) {
            case '%': {
                formatted += char32_t('%');
                in_format = false;
            } break;
            case 'd':
            case 'o':
            case 'x':
            case 'X': {
                if (value_index >= p_values.size()) {
                    return "not enough arguments for format string";
                }
                const Variant &value = p_values[value_index];
                if (!ustring_format_is_number(value)) {
                    return "a number is required";
                }
                const int64_t number = value;
                const int base = c == 'd' ? 10 : (c == 'o' ? 8 : 16);
                const bool capitalize = c == 'X';

                String digits;
                if (as_unsigned) {
                    uint64_t bits = uint64_t(number);
                    if ((c == 'x' || c == 'X') && number < 0 && number >= INT32_MIN) {
                        bits &= 0xffffffffu;
                    }
                    digits = num_uint64(bits, base, capitalize);
                } else {
                    // Negated in unsigned arithmetic, where the smallest 64-bit value has its magnitude.
                    digits = num_uint64(number < 0 ? 0 - uint64_t(number) : uint64_t(number), base, capitalize);
                }
                const bool negative = number < 0 && !as_unsigned;
                formatted += pad_number(digits, negative, show_sign, pad_with_zeros);
                value_index++;
                in_format = false;
            } break;
            case 'f': {
                if (value_index >= p_values.size()) {
                    return "not enough arguments for format string";
                }
                const Variant &value = p_values[value_index];
                if (!ustring_format_is_number(value)) {
                    return "a number is required";
                }
                const double number = value;
                formatted += pad_number(ustring_format_real_digits(number, min_decimals), std::signbit(number),
                                        show_sign, pad_with_zeros && std::isfinite(number));
                value_index++;
                in_format = false;
            } break;
            case 'v': {
                if (value_index >= p_values.size()) {
                    return "not enough arguments for format string";
                }
                const Variant &value = p_values[value_index];
                const int count = ustring_format_vector_size(value.get_type());
                if (count == 0) {
                    return "%v requires a vector type (Vector2/3/4/2i/3i/4i)";
                }
                const Vector4 vec = value;
                String str = "(";
                for (int i = 0; i < count; i++) {
                    const double component = vec[i];
                    // Negative zero gets no sign here, and '+' is ignored.
                    str += pad_number(ustring_format_real_digits(component, min_decimals), component < 0, false,
                                      pad_with_zeros && std::isfinite(component));
                    if (i < count - 1) {
                        str += ", ";
                    }
                }
                str += ")";
                formatted += str;
                value_index++;
                in_format = false;
            } break;
            case 's': {
                if (value_index >= p_values.size()) {
                    return "not enough arguments for format string";
                }
                const String str = p_values[value_index];
                formatted += ustring_format_pad(str, min_chars, space, left_justified);
                value_index++;
                in_format = false;
            } break;
            case 'c': {
                if (value_index >= p_values.size()) {
                    return "not enough arguments for format string";
                }
                const Variant &value = p_values[value_index];
                String str;
                if (ustring_format_is_number(value)) {
                    const int code = value;
                    if (code < 0) {
                        return "unsigned integer is lower than minimum";
                    }
                    if (code >= 0xd800 && code <= 0xdfff) {
                        return "unsigned integer is invalid Unicode character";
                    }
                    if (code > 0x10ffff) {
                        return "unsigned integer is greater than maximum";
                    }
                    str += char32_t(code);
                } else if (value.get_type() == Variant::STRING) {
                    str = value;
                    if (str.length() != 1) {
                        return "%c requires number or single-character string";
                    }
                } else {
                    return "%c requires number or single-character string";
                }
                formatted += ustring_format_pad(str, min_chars, space, left_justified);
                value_index++;
                in_format = false;
            } break;
            case '-': {
                left_justified = true;
            } break;
            case '+': {
                show_sign = true;
            } break;
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9': {
                const int n = int(c - '0');
                if (in_decimals) {
                    min_decimals = min_decimals * 10 + n;
                } else if (c == '0' && min_chars == 0) {
                    if (left_justified) {
                        WARN_PRINT("'0' flag ignored with '-' flag in string format");
                    } else {
                        pad_with_zeros = true;
                    }
                } else {
                    min_chars = min_chars * 10 + n;
                }
            } break;
            case '.': {
                if (in_decimals) {
                    return "too many decimal points in format";
                }
                in_decimals = true;
                min_decimals = 0;
            } break;
            case '*': {
                if (value_index >= p_values.size()) {
                    return "not enough arguments for format string";
                }
                const Variant &value = p_values[value_index];
                if (!ustring_format_is_number(value) && ustring_format_vector_size(value.get_type()) == 0) {
                    return "* wants number or vector";
                }
                const int size = value;
                if (in_decimals) {
                    min_decimals = size;
                } else {
                    min_chars = size;
                }
                value_index++;
            } break;
            case 'u': {
                as_unsigned = true;
            } break;
            default: {
                return "unsupported format character";
            }
        }
        if (!in_format) {
            literal_start = self + 1;
        }
    }

    if (in_format) {
        return "incomplete format";
    }
    if (value_index != p_values.size()) {
        return "not all arguments converted during string formatting";
    }
    ustring_format_append_units(formatted, literal_start, int(self - literal_start));
    if (r_error) {
        *r_error = false;
    }
    return formatted;
}
