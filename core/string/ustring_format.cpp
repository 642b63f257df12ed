#include "core/string/ustring.h"

#include "core/error/error_macros.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"

#include <cmath>
#include <optional>

namespace {

// Pads p_text with p_pad to p_count characters, on the right when p_right, else on the left.
Error ustring_format_pad(const String &p_text, int p_count, const String &p_pad, bool p_right, String &r_padded) {
    const int len = p_text.length();
    if (len >= p_count) {
        r_padded = p_text;
        return OK;
    }
    const int missing = p_count - len;
    String padded;
    const Error err = padded.resize(int64_t(p_count) + 1);
    if (err != OK) {
        return err;
    }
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
    r_padded = padded;
    return OK;
}

// Inserts p_sign at p_pos.
Error ustring_format_insert(const String &p_text, int p_pos, const String &p_sign, String &r_out) {
    const int len = p_text.length();
    String out;
    const Error err = out.resize(int64_t(len) + 2);
    if (err != OK) {
        return err;
    }
    char32_t *dst = out.ptrw();
    const char32_t *src = p_text.get_data();
    std::memcpy(dst, src, size_t(p_pos) * sizeof(char32_t));
    dst[p_pos] = p_sign[0];
    std::memcpy(dst + p_pos + 1, src + p_pos, size_t(len - p_pos) * sizeof(char32_t));
    dst[len + 1] = 0;
    r_out = out;
    return OK;
}

// Copies code units as they are: a template may hold any 32-bit value, and formatting must not reinterpret it.
Error ustring_format_append_units(String &r_out, const char32_t *p_units, int64_t p_count) {
    if (p_count <= 0) {
        return OK;
    }
    const int len = r_out.length();
    const Error err = r_out.resize(len + p_count + 1);
    if (err != OK) {
        return err;
    }
    char32_t *dst = r_out.ptrw();
    std::memcpy(dst + len, p_units, size_t(p_count) * sizeof(char32_t));
    dst[len + p_count] = 0;
    return OK;
}

// The magnitude with exactly p_decimals decimals; a value that is not finite stays "nan" or "inf".
String ustring_format_real_digits(double p_value, int p_decimals) {
    const String digits = String::num(std::fabs(p_value), p_decimals);
    return std::isfinite(p_value) ? digits.pad_decimals(p_decimals) : digits;
}

bool ustring_format_is_number(const Variant &p_value) {
    return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}

// A '*' value as a 32-bit integer: ints and floats saturate at the 32-bit bounds (a float truncates first,
// NaN gives 0), a vector gives 0.
int64_t ustring_format_size_value(const Variant &p_value) {
    double number = 0;
    if (p_value.get_type() == Variant::INT) {
        const int64_t value = p_value;
        return CLAMP(value, int64_t(INT32_MIN), int64_t(INT32_MAX));
    }
    if (p_value.get_type() == Variant::FLOAT) {
        number = p_value;
    }
    if (std::isnan(number)) {
        return 0;
    }
    return int64_t(CLAMP(number, double(INT32_MIN), double(INT32_MAX)));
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

// The flags, width and precision read between a '%' and its conversion character. Width and precision never
// exceed String::FORMAT_FIELD_LIMIT; '*' may make either negative, which asks for no padding.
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
        static const String open("(");
        static const String close(")");
        switch (p_char) {
            case '0':
                return zero;
            case '-':
                return minus;
            case '+':
                return plus;
            case '(':
                return open;
            case ')':
                return close;
            default:
                return space;
        }
    }

    static const String &_percent() {
        static const String percent("%");
        return percent;
    }

    static const String &_separator() {
        static const String separator(", ");
        return separator;
    }

    const Variant *_take_value() {
        if (next_value >= values.size()) {
            error = "not enough arguments for format string";
            return nullptr;
        }
        return &values[next_value++];
    }

    // Appends p_text, failing the call when the output cannot grow.
    bool _emit(const String &p_text) {
        return _check(ustring_format_append_units(out, p_text.get_data(), p_text.length()));
    }

    bool _check(Error p_err) {
        if (p_err != OK) {
            error = "not enough memory for the formatted text";
        }
        return p_err == OK;
    }

    bool _emit_padded(const String &p_text, const UStringFormatSpec &p_spec) {
        String field;
        return _check(ustring_format_pad(p_text, p_spec.width, _single(' '), p_spec.left_align, field)) && _emit(field);
    }

    // Appends a number's digits padded to the width, with its sign placed.
    bool _emit_signed_field(const UStringFormatSpec &p_spec, const String &p_digits, bool p_negative, bool p_show_plus,
                            bool p_zero_fill) {
        const bool has_sign = p_negative || p_show_plus;
        const String &fill = _single(p_zero_fill ? '0' : ' ');
        // The sign takes one place of a positive width only.
        const int pad_count = has_sign && p_spec.width > 0 ? p_spec.width - 1 : p_spec.width;
        String field;
        if (!_check(ustring_format_pad(p_digits, pad_count, fill, p_spec.left_align, field))) {
            return false;
        }
        if (!has_sign) {
            return _emit(field);
        }
        // The sign goes before the padding when zeros pad or the field is left-aligned, else next to the digits.
        const bool sign_first = p_spec.left_align || p_spec.zero_pad;
        const int sign_at = sign_first ? 0 : field.length() - p_digits.length();
        String signed_field;
        return _check(ustring_format_insert(field, sign_at, _single(p_negative ? '-' : '+'), signed_field)) &&
               _emit(signed_field);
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
        return _emit_signed_field(p_spec, digits, number < 0 && !p_spec.as_unsigned, p_spec.force_sign,
                                  p_spec.zero_pad);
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
        return _emit_signed_field(p_spec, ustring_format_real_digits(number, p_spec.precision), std::signbit(number),
                                  p_spec.force_sign, p_spec.zero_pad && std::isfinite(number));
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
        if (!_emit(_single('('))) {
            return false;
        }
        for (int i = 0; i < components; i++) {
            if (i > 0 && !_emit(_separator())) {
                return false;
            }
            const double component = vec[i];
            // Negative zero gets no sign here, and '+' is ignored.
            if (!_emit_signed_field(p_spec, ustring_format_real_digits(component, p_spec.precision), component < 0,
                                    false, p_spec.zero_pad && std::isfinite(component))) {
                return false;
            }
        }
        return _emit(_single(')'));
    }

    bool _text(const UStringFormatSpec &p_spec) {
        const Variant *value = _take_value();
        if (!value) {
            return false;
        }
        return _emit_padded(String(*value), p_spec);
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
        return _emit_padded(character, p_spec);
    }

    // Fails the call when a width or precision goes beyond the limit; p_value is already bounded by 32 bits.
    bool _set_size(UStringFormatSpec &r_spec, int64_t p_value) {
        if (p_value > String::FORMAT_FIELD_LIMIT) {
            error = r_spec.reading_precision ? "precision is larger than the limit of 1000000"
                                             : "width is larger than the limit of 1000000";
            return false;
        }
        (r_spec.reading_precision ? r_spec.precision : r_spec.width) = int(p_value);
        return true;
    }

    // A digit is a precision digit after '.', a leading '0' asks for zero padding, any other adds to the width.
    // Digits accumulate in 64 bits and fail at the limit, long before they could overflow.
    bool _digit(UStringFormatSpec &r_spec, char32_t p_digit) {
        const int n = int(p_digit - '0');
        if (r_spec.reading_precision) {
            return _set_size(r_spec, int64_t(r_spec.precision) * 10 + n);
        } else if (n == 0 && r_spec.width == 0) {
            // Left alignment wins; sprintf warns about the ignored flag.
            if (r_spec.left_align) {
                r_spec.zero_flag_ignored = true;
            } else {
                r_spec.zero_pad = true;
            }
        } else {
            return _set_size(r_spec, int64_t(r_spec.width) * 10 + n);
        }
        return true;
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
        return _set_size(r_spec, ustring_format_size_value(*value));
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
                return _emit(_percent());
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
                if (ustring_format_append_units(formatter.out, literal_start, at - literal_start) != OK) {
                    return "not enough memory for the formatted text";
                }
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
    if (ustring_format_append_units(formatter.out, literal_start, at - literal_start) != OK) {
        return "not enough memory for the formatted text";
    }
    if (r_error) {
        *r_error = false;
    }
    return formatter.out;
}

// --- Placeholder substitution -----------------------------------------------------

namespace {

String ustring_placeholder_for(const String &p_placeholder, const Variant &p_key) {
    return p_placeholder.replace("_", p_key.operator String());
}

} // namespace

String String::format(const Variant &p_values, const String &p_placeholder) const {
    String result = *this;
    // Each substitution works on the text the previous ones produced.
    switch (p_values.get_type()) {
        case Variant::ARRAY: {
            const Array values = p_values;
            const bool keyed = p_placeholder.find("_") != -1;
            for (int i = 0; i < values.size(); i++) {
                const Variant &value = values[i];
                if (value.get_type() == Variant::ARRAY) {
                    const Array pair = value;
                    if (pair.size() != 2) {
                        ERR_PRINT(vformat("Invalid format: the inner Array at index %d needs to contain only 2 "
                                          "elements, as a key-value pair.",
                                          i));
                        continue;
                    }
                    result = result.replace(ustring_placeholder_for(p_placeholder, pair[0]), pair[1].operator String());
                } else if (keyed) {
                    result = result.replace(ustring_placeholder_for(p_placeholder, i), value.operator String());
                } else {
                    result = result.replace_first(p_placeholder, value.operator String());
                }
            }
            return result;
        }
        case Variant::DICTIONARY: {
            const Dictionary values = p_values;
            const Array keys = values.keys();
            for (int i = 0; i < keys.size(); i++) {
                result =
                    result.replace(ustring_placeholder_for(p_placeholder, keys[i]), values[keys[i]].operator String());
            }
            return result;
        }
        case Variant::OBJECT: {
            const Object *obj = p_values.get_validated_object();
            ERR_FAIL_NULL_V(obj, *this);
            List<PropertyInfo> properties;
            obj->get_property_list(&properties);
            for (const PropertyInfo &property : properties) {
                result = result.replace(ustring_placeholder_for(p_placeholder, property.name),
                                        obj->get(property.name).operator String());
            }
            return result;
        }
        default:
            ERR_FAIL_V_MSG(*this, "Invalid type: use Array, Dictionary or Object.");
    }
    return result;
}
