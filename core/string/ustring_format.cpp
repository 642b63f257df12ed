#include "core/string/ustring.h"

#include "core/error/error_macros.h"
#include "core/variant/variant.h"

#include <cmath>
#include <optional>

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

// The flags, width and precision read between a '%' and its conversion character.
struct UStringFormatSpec {
    int width = 0;
    int precision = 6;
    bool reading_precision = false;
    bool zero_pad = false;
    bool left_align = false;
    bool force_sign = false;
    bool as_unsigned = false;
    bool zero_flag_ignored = false;
};

// Runs the conversions of one sprintf call, taking the values in order. A failed step
// leaves its text in `error`, which sprintf returns in place of the result.
class UStringFormatter {
    const Span<Variant> &values;
    uint64_t next_value = 0;

    // Built on first use and shared; every call only reads them.
    static const String &_single(char p_char) {
        static const String zero("0");
        static const String space(" ");
        static const String minus("-");
        static const String plus("+");
        switch (p_char) {
            case '0':
                return zero;
            case '-':
                return minus;
            case '+':
                return plus;
            default:
                return space;
        }
    }

    const Variant *_take_value() {
        if (next_value >= values.size()) {
            error = "not enough arguments for format string";
            return nullptr;
        }
        return &values[next_value++];
    }

    // Pads a number's digits to the width and places its sign.
    String _signed_field(const UStringFormatSpec &p_spec, const String &p_digits, bool p_negative, bool p_show_plus,
                         bool p_zero_fill) const {
        const bool has_sign = p_negative || p_show_plus;
        const String &fill = _single(p_zero_fill ? '0' : ' ');
        String field = ustring_format_pad(p_digits, p_spec.width - (has_sign ? 1 : 0), fill, p_spec.left_align);
        if (!has_sign) {
            return field;
        }
        // The sign goes before the padding when zeros pad or the field is left-aligned, else next to the digits.
        const bool sign_first = p_spec.left_align || p_spec.zero_pad;
        const int sign_at = sign_first ? 0 : field.length() - p_digits.length();
        return ustring_format_insert(field, sign_at, _single(p_negative ? '-' : '+'));
    }

    bool _integer(const UStringFormatSpec &p_spec, char32_t p_conversion) {
        const Variant *value = _take_value();
        if (!value) {
            return false;
        }
        if (!ustring_format_is_number(*value)) {
            error = "a number is required";
            return false;
        }
        const int64_t number = *value;
        const bool hex = p_conversion == 'x' || p_conversion == 'X';
        const int base = hex ? 16 : (p_conversion == 'o' ? 8 : 10);
        uint64_t magnitude;
        if (p_spec.as_unsigned) {
            magnitude = uint64_t(number);
            // A negative value that fits in 32 bits prints as its 32-bit pattern in hex.
            if (hex && number < 0 && number >= INT32_MIN) {
                magnitude &= 0xffffffffu;
            }
        } else {
            // Negated in unsigned arithmetic, where the smallest 64-bit value has its magnitude.
            magnitude = number < 0 ? 0 - uint64_t(number) : uint64_t(number);
        }
        const String digits = String::num_uint64(magnitude, base, p_conversion == 'X');
        out += _signed_field(p_spec, digits, number < 0 && !p_spec.as_unsigned, p_spec.force_sign, p_spec.zero_pad);
        return true;
    }

    bool _real(const UStringFormatSpec &p_spec) {
        const Variant *value = _take_value();
        if (!value) {
            return false;
        }
        if (!ustring_format_is_number(*value)) {
            error = "a number is required";
            return false;
        }
        const double number = *value;
        out += _signed_field(p_spec, ustring_format_real_digits(number, p_spec.precision), std::signbit(number),
                             p_spec.force_sign, p_spec.zero_pad && std::isfinite(number));
        return true;
    }

    bool _vector(const UStringFormatSpec &p_spec) {
        const Variant *value = _take_value();
        if (!value) {
            return false;
        }
        const int components = ustring_format_vector_size(value->get_type());
        if (components == 0) {
            error = "%v requires a vector type (Vector2/3/4/2i/3i/4i)";
            return false;
        }
        const Vector4 vec = *value;
        out += "(";
        for (int i = 0; i < components; i++) {
            if (i > 0) {
                out += ", ";
            }
            const double component = vec[i];
            // Negative zero gets no sign here, and '+' is ignored.
            out += _signed_field(p_spec, ustring_format_real_digits(component, p_spec.precision), component < 0, false,
                                 p_spec.zero_pad && std::isfinite(component));
        }
        out += ")";
        return true;
    }

    bool _text(const UStringFormatSpec &p_spec) {
        const Variant *value = _take_value();
        if (!value) {
            return false;
        }
        out += ustring_format_pad(String(*value), p_spec.width, _single(' '), p_spec.left_align);
        return true;
    }

    bool _character(const UStringFormatSpec &p_spec) {
        const Variant *value = _take_value();
        if (!value) {
            return false;
        }
        String character;
        if (ustring_format_is_number(*value)) {
            const int code = *value;
            if (code < 0) {
                error = "unsigned integer is lower than minimum";
            } else if (code >= 0xd800 && code <= 0xdfff) {
                error = "unsigned integer is invalid Unicode character";
            } else if (code > 0x10ffff) {
                error = "unsigned integer is greater than maximum";
            } else {
                character += char32_t(code);
            }
        } else if (value->get_type() == Variant::STRING) {
            character = *value;
        }
        if (!error && character.length() != 1) {
            error = "%c requires number or single-character string";
        }
        if (error) {
            return false;
        }
        out += ustring_format_pad(character, p_spec.width, _single(' '), p_spec.left_align);
        return true;
    }

    // A digit is a precision digit after '.', a leading '0' asks for zero padding, any other adds to the width.
    static void _digit(UStringFormatSpec &r_spec, char32_t p_digit) {
        const int n = int(p_digit - '0');
        if (r_spec.reading_precision) {
            r_spec.precision = r_spec.precision * 10 + n;
        } else if (n == 0 && r_spec.width == 0) {
            // Left alignment wins; sprintf warns about the ignored flag.
            if (r_spec.left_align) {
                r_spec.zero_flag_ignored = true;
            } else {
                r_spec.zero_pad = true;
            }
        } else {
            r_spec.width = r_spec.width * 10 + n;
        }
    }

    // '*' takes the width, or the precision after '.', from the next value.
    bool _size_from_value(UStringFormatSpec &r_spec) {
        const Variant *value = _take_value();
        if (!value) {
            return false;
        }
        if (!ustring_format_is_number(*value) && ustring_format_vector_size(value->get_type()) == 0) {
            error = "* wants number or vector";
            return false;
        }
        (r_spec.reading_precision ? r_spec.precision : r_spec.width) = int(*value);
        return true;
    }

public:
    String out;
    const char *error = nullptr;

    explicit UStringFormatter(const Span<Variant> &p_values) : values(p_values) {}

    bool used_every_value() const { return next_value == values.size(); }

    // Reads one character after '%'. Returns true when it completed the conversion;
    // false while the conversion goes on or when it failed (error is then set).
    bool read(char32_t p_char, UStringFormatSpec &r_spec) {
        switch (p_char) {
            case '%':
                out += char32_t('%');
                return true;
            case 'd':
            case 'o':
            case 'x':
            case 'X':
                return _integer(r_spec, p_char);
            case 'f':
                return _real(r_spec);
            case 'v':
                return _vector(r_spec);
            case 's':
                return _text(r_spec);
            case 'c':
                return _character(r_spec);
            case '-':
                r_spec.left_align = true;
                return false;
            case '+':
                r_spec.force_sign = true;
                return false;
            case 'u':
                r_spec.as_unsigned = true;
                return false;
            case '.':
                if (r_spec.reading_precision) {
                    error = "too many decimal points in format";
                    return false;
                }
                r_spec.reading_precision = true;
                r_spec.precision = 0;
                return false;
            case '*':
                _size_from_value(r_spec);
                return false;
            default:
                if (p_char >= '0' && p_char <= '9') {
                    _digit(r_spec, p_char);
                } else {
                    error = "unsupported format character";
                }
                return false;
        }
    }
};

} // namespace

String String::sprintf(const Span<Variant> &p_values, bool *r_error) const {
    if (r_error) {
        *r_error = true;
    }

    UStringFormatter formatter(p_values);
    // Set from a '%' until its conversion character completes it.
    std::optional<UStringFormatSpec> spec;
    const char32_t *literal_start = get_data();
    const char32_t *at = literal_start;
    for (; *at; at++) {
        if (!spec) {
            if (*at == '%') {
                ustring_format_append_units(formatter.out, literal_start, int(at - literal_start));
                spec.emplace();
            }
            continue;
        }
        const bool completed = formatter.read(*at, *spec);
        if (formatter.error) {
            return formatter.error;
        }
        if (spec->zero_flag_ignored) {
            WARN_PRINT("'0' flag ignored with '-' flag in string format");
            spec->zero_flag_ignored = false;
        }
        if (completed) {
            spec.reset();
            literal_start = at + 1;
        }
    }

    if (spec) {
        return "incomplete format";
    }
    if (!formatter.used_every_value()) {
        return "not all arguments converted during string formatting";
    }
    ustring_format_append_units(formatter.out, literal_start, int(at - literal_start));
    if (r_error) {
        *r_error = false;
    }
    return formatter.out;
}
