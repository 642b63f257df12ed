/*
 * Reads the text form of variant values. get_token turns stream characters into tokens, and each
 * scanner hands back the one character it reads past its token through the stream's pushed_back
 * slot. parse_value then sends each first token by recursive descent to constructors, containers,
 * objects or resource references. A depth counter, raised for each array, dictionary, typed
 * container and Object, stops nesting at MAX_NESTING_DEPTH. parse_tag and parse_tag_assign_eof
 * read the bracketed headers and key = value lines of resource files. All routines share the
 * caller's line counter and error string, and parse_value and _parse_tag expect their first token
 * already read.
 */
#include "core/variant/variant_parser.h"

#include "core/crypto/crypto_core.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_internal.h"

#include <cmath>
#include <limits>
#include <mutex>

// Indexed by token type when building error messages, so its entries must follow the order of the
// TokenType enumeration.
const char *VariantParser::tk_name[TK_MAX] = {
    "'{'",    "'}'",   "'['", "']'", "'('", "')'", "identifier", "string", "string_name",
    "number", "color", "':'", "','", "'.'", "'='", "EOF",        "ERROR",
};

uint32_t VariantParser::StreamString::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
    ERR_FAIL_COND_V(p_num_chars == 0, 0);
    ERR_FAIL_NULL_V(p_buffer, 0);
    // The characters left after position. MAX keeps this at 0 if position has already passed the
    // end.
    const int64_t available = MAX(int64_t(0), int64_t(source.length()) - int64_t(position));
    // A short read copies what is left, writes a 0 right after it and returns the shorter count.
    // With length 5, position 3 and a request for 4, two characters are copied, buffer[2] = 0,
    // position becomes 5 and 2 is returned. A full read writes no terminator.
    if (available < int64_t(p_num_chars)) {
        const char32_t *src = source.get_data() + position;
        for (int64_t i = 0; i < available; i++) {
            p_buffer[i] = src[i];
        }
        position += int32_t(available);
        p_buffer[available] = 0;
        return uint32_t(available);
    }
    const char32_t *src = source.get_data() + position;
    for (uint32_t i = 0; i < p_num_chars; i++) {
        p_buffer[i] = src[i];
    }
    position += int32_t(p_num_chars);
    return p_num_chars;
}

bool VariantParser::StreamString::_is_eof() const {
    // _read_buffer advances position at most to the source length, so its reads alone never make
    // this true. Callers therefore also treat a 0 character as the end.
    return position > source.length();
}

namespace variant_parser_detail {

// Collects the text of a number, identifier or colour: 64 code points live
// inside the accumulator, longer texts spill to the heap.
class TokenText {
    static constexpr uint32_t INLINE_SIZE = 64;
    // Holds the first 64 code points; once the text spills, this store is no longer read.
    char32_t inline_text[INLINE_SIZE];
    // Empty until the 65th push, then holds the whole text, including a copy of the first 64.
    LocalVector<char32_t> spilled;
    // Count of code points pushed, across both stores.
    uint32_t length = 0;

public:
    void push(char32_t p_char) {
        if (length < INLINE_SIZE) {
            inline_text[length++] = p_char;
            return;
        }
        // On the first spill the inline characters are copied over, so spilled alone holds the
        // text in order. After 70 pushes it holds all 70.
        if (spilled.is_empty()) {
            spilled.reserve(INLINE_SIZE * 2);
            for (uint32_t i = 0; i < INLINE_SIZE; i++) {
                spilled.push_back(inline_text[i]);
            }
        }
        spilled.push_back(p_char);
        length++;
    }

    String to_string() const {
        // A non-empty spill means the text outgrew the inline store, so the spill is the only
        // complete copy.
        const char32_t *text = spilled.is_empty() ? inline_text : spilled.ptr();
        String result;
        result.append_utf32(Span<char32_t>(text, length));
        return result;
    }
};

bool is_hex_digit(char32_t p_char) {
    return (p_char >= '0' && p_char <= '9') || (p_char >= 'a' && p_char <= 'f') || (p_char >= 'A' && p_char <= 'F');
}

// Expects a character accepted by is_hex_digit; 'c' and 'C' both give 12. Other characters are not
// checked here.
uint32_t hex_digit_value(char32_t p_char) {
    if (p_char >= '0' && p_char <= '9') {
        return p_char - '0';
    }
    if (p_char >= 'a' && p_char <= 'f') {
        return p_char - 'a' + 10;
    }
    return p_char - 'A' + 10;
}

bool is_ascii_letter(char32_t p_char) {
    return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z');
}

bool is_digit(char32_t p_char) {
    return p_char >= '0' && p_char <= '9';
}

bool is_identifier_char(char32_t p_char) {
    return is_ascii_letter(p_char) || is_digit(p_char) || p_char == '_';
}

bool is_lead_surrogate(char32_t p_char) {
    return p_char >= 0xd800 && p_char <= 0xdbff;
}

bool is_trail_surrogate(char32_t p_char) {
    return p_char >= 0xdc00 && p_char <= 0xdfff;
}

constexpr const char *UNPAIRED_LEAD = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
constexpr const char *UNPAIRED_TRAIL = "Invalid UTF-16 sequence in string, unpaired trail surrogate";
constexpr const char *UNTERMINATED = "Unterminated string";

// Marks the token as an error and returns ERR_PARSE_ERROR, so a scanner can report failure in one
// return statement.
Error token_error(VariantParser::Token &r_token, String &r_err_str, const String &p_message) {
    r_token.type = VariantParser::TK_ERROR;
    r_err_str = p_message;
    return ERR_PARSE_ERROR;
}

// The code point of an escape after its backslash; false with the message
// set when the escape is cut off or malformed.
bool read_escape(VariantParser::Stream *p_stream, char32_t &r_char, String &r_err_str) {
    // The character after the backslash. A 0 means the input ended inside the escape.
    const char32_t selector = p_stream->next_buffered_char();
    if (selector == 0) {
        r_err_str = UNTERMINATED;
        return false;
    }
    int hex_digits = 0;
    switch (selector) {
        // BEL and VT too: the writer escapes them in names, paths and
        // string arrays, and they must read back as themselves.
        case 'a':
            r_char = 0x07;
            return true;
        case 'v':
            r_char = 0x0b;
            return true;
        case 'b':
            r_char = 0x08;
            return true;
        case 't':
            r_char = 0x09;
            return true;
        case 'n':
            r_char = 0x0a;
            return true;
        case 'f':
            r_char = 0x0c;
            return true;
        case 'r':
            r_char = 0x0d;
            return true;
        case 'u':
            hex_digits = 4;
            break;
        case 'U':
            hex_digits = 6;
            break;
        // Any other selector stands for itself, which is how a backslash before a quote or before
        // another backslash yields that character.
        default:
            r_char = selector;
            return true;
    }
    // A u selector takes exactly four hex digits and U exactly six, most significant first. For
    // u00e9, the digits 0, 0, e, 9 are shifted in, giving 0xe9.
    char32_t value = 0;
    for (int i = 0; i < hex_digits; i++) {
        const char32_t digit = p_stream->next_buffered_char();
        if (digit == 0) {
            r_err_str = UNTERMINATED;
            return false;
        }
        if (!is_hex_digit(digit)) {
            r_err_str = "Malformed hex constant in string";
            return false;
        }
        value = (value << 4) | hex_digit_value(digit);
    }
    r_char = value;
    return true;
}

// The body of a quoted string after its opening quote, with escapes and
// UTF-16 surrogate pairs resolved.
bool read_string(VariantParser::Stream *p_stream, int &line, String &r_text, String &r_err_str) {
    String text;
    // Holds a lead surrogate from an escape until the trail escape that must come straight after
    // it. Anything else arriving first is reported as an unpaired lead.
    char32_t pending_lead = 0;
    while (true) {
        const char32_t c = p_stream->next_buffered_char();
        if (c == 0) {
            r_err_str = UNTERMINATED;
            return false;
        }
        if (c == '"') {
            if (pending_lead) {
                r_err_str = UNPAIRED_LEAD;
                return false;
            }
            break;
        }
        if (c != '\\') {
            if (pending_lead) {
                r_err_str = UNPAIRED_LEAD;
                return false;
            }
            // Raw line feeds may sit inside a string, and they still advance the line count used
            // for error reports.
            if (c == '\n') {
                line++;
            }
            text += c;
            continue;
        }
        char32_t escaped = 0;
        if (!read_escape(p_stream, escaped, r_err_str)) {
            return false;
        }
        if (is_trail_surrogate(escaped)) {
            if (!pending_lead) {
                r_err_str = UNPAIRED_TRAIL;
                return false;
            }
            // Combines the pair into one code point. Lead 0xd83d and trail 0xde00 give (0xd83d <<
            // 10) + 0xde00 - 0x35fdc00 = 0x1f600.
            text += char32_t((pending_lead << 10) + escaped - 0x35fdc00);
            pending_lead = 0;
        } else if (is_lead_surrogate(escaped)) {
            if (pending_lead) {
                r_err_str = UNPAIRED_LEAD;
                return false;
            }
            pending_lead = escaped;
        } else {
            if (pending_lead) {
                r_err_str = UNPAIRED_LEAD;
                return false;
            }
            text += escaped;
        }
    }
    if (p_stream->is_utf8()) {
        // Escapes are resolved first; the raw bytes are UTF-8.
        const CharString bytes = text.ascii(true);
        r_text = String::utf8(bytes.get_data(), bytes.length());
    } else {
        r_text = text;
    }
    return true;
}

// Digits, an optional fraction and an optional exponent, starting at a digit.
void read_number(VariantParser::Stream *p_stream, char32_t c, TokenText &r_text, bool &r_is_float) {
    // Three states: INTEGER until a '.' or an exponent letter, FRACTION until the exponent letter,
    // and EXPONENT for an optional sign and then digits. The first rejected character ends the
    // number.
    enum class NumberState { INTEGER, FRACTION, EXPONENT };
    NumberState state = NumberState::INTEGER;
    bool exponent_sign_seen = false;
    bool exponent_digit_seen = false;
    r_is_float = false;
    while (true) {
        bool accepted = false;
        switch (state) {
            case NumberState::INTEGER:
                if (is_digit(c)) {
                    accepted = true;
                } else if (c == '.') {
                    r_is_float = true;
                    state = NumberState::FRACTION;
                    accepted = true;
                } else if (c == 'e' || c == 'E') {
                    r_is_float = true;
                    state = NumberState::EXPONENT;
                    accepted = true;
                }
                break;
            case NumberState::FRACTION:
                if (is_digit(c)) {
                    accepted = true;
                } else if (c == 'e' || c == 'E') {
                    state = NumberState::EXPONENT;
                    accepted = true;
                }
                break;
            case NumberState::EXPONENT:
                if (is_digit(c)) {
                    exponent_digit_seen = true;
                    accepted = true;
                } else if ((c == '+' || c == '-') && !exponent_sign_seen && !exponent_digit_seen) {
                    exponent_sign_seen = true;
                    accepted = true;
                }
                break;
        }
        if (!accepted) {
            break;
        }
        r_text.push(c);
        c = p_stream->next_char();
    }
    // The rejected character starts the next token, so it is handed back through pushed_back.
    p_stream->pushed_back = c;
}

Error read_number_or_identifier(VariantParser::Stream *p_stream, char32_t c, VariantParser::Token &r_token,
                                String &r_err_str) {
    TokenText text;
    // A leading '-' stays in the text on both paths, which is how -inf reads as one identifier
    // that special_number recognises. A '-' followed by anything else falls to the error below.
    if (c == '-') {
        text.push('-');
        c = p_stream->next_buffered_char();
    }
    if (is_digit(c)) {
        bool is_float = false;
        read_number(p_stream, c, text, is_float);
        r_token.type = VariantParser::TK_NUMBER;
        const String number = text.to_string();
        // Any '.' or exponent makes a float, so 2.0 and 1e3 become floats while 42 stays an
        // integer.
        if (is_float) {
            r_token.value = number.to_float();
        } else {
            r_token.value = number.to_int();
        }
        return OK;
    }
    if (is_ascii_letter(c) || c == '_') {
        // Identifiers are ASCII letters, digits and underscores, starting with a letter or
        // underscore. The first other character is handed back.
        while (is_identifier_char(c)) {
            text.push(c);
            c = p_stream->next_char();
        }
        p_stream->pushed_back = c;
        r_token.type = VariantParser::TK_IDENTIFIER;
        r_token.value = text.to_string();
        return OK;
    }
    return token_error(r_token, r_err_str, "Unexpected character");
}

Error read_color(VariantParser::Stream *p_stream, VariantParser::Token &r_token) {
    // get_token consumed the '#', so it is put back at the front for Color::html. For #ff8000 the
    // loop then collects f, f, 8, 0, 0, 0.
    String code = "#";
    while (true) {
        const char32_t c = p_stream->next_char();
        // End of input inside the hex digits yields an end-of-file token instead of a colour.
        if (p_stream->is_eof()) {
            r_token.type = VariantParser::TK_EOF;
            return OK;
        }
        if (!is_hex_digit(c)) {
            p_stream->pushed_back = c;
            break;
        }
        code += c;
    }
    r_token.type = VariantParser::TK_COLOR;
    r_token.value = Color::html(code);
    return OK;
}

// Skips a comment up to its line feed; false when the input ends first.
bool skip_comment(VariantParser::Stream *p_stream, int &line) {
    while (true) {
        const char32_t c = p_stream->next_char();
        // A 0 also ends the input: without read-ahead a string stream never
        // reports its end otherwise.
        if (p_stream->is_eof() || c == 0) {
            return false;
        }
        if (c == '\n') {
            line++;
            return true;
        }
    }
}

} // namespace variant_parser_detail

Error VariantParser::get_token(Stream *p_stream, Token &r_token, int &line, String &r_err_str) {
    namespace detail = variant_parser_detail;
    while (true) {
        // Recorded before next_char, so a character taken from pushed_back counts even when the
        // stream is already at its end.
        const bool from_source = p_stream->pushed_back == 0;
        const char32_t c = p_stream->next_char();
        if (from_source && p_stream->is_eof()) {
            r_token.type = TK_EOF;
            return OK;
        }
        switch (c) {
            // A 0 character also ends the input, for string streams that never report their end.
            case 0:
                r_token.type = TK_EOF;
                return OK;
            case '\n':
                line++;
                continue;
            // A ';' starts a comment running to the end of the line. skip_comment counts the line
            // feed it consumes.
            case ';':
                if (!detail::skip_comment(p_stream, line)) {
                    r_token.type = TK_EOF;
                    return OK;
                }
                continue;
            case '{':
                r_token.type = TK_CURLY_BRACKET_OPEN;
                return OK;
            case '}':
                r_token.type = TK_CURLY_BRACKET_CLOSE;
                return OK;
            case '[':
                r_token.type = TK_BRACKET_OPEN;
                return OK;
            case ']':
                r_token.type = TK_BRACKET_CLOSE;
                return OK;
            case '(':
                r_token.type = TK_PARENTHESIS_OPEN;
                return OK;
            case ')':
                r_token.type = TK_PARENTHESIS_CLOSE;
                return OK;
            case ':':
                r_token.type = TK_COLON;
                return OK;
            case ',':
                r_token.type = TK_COMMA;
                return OK;
            case '.':
                r_token.type = TK_PERIOD;
                return OK;
            case '=':
                r_token.type = TK_EQUAL;
                return OK;
            case '#':
                return detail::read_color(p_stream, r_token);
            case '"':
            case '&':
            case '@': {
                // A plain quote starts a string. '&' and '@' start a StringName and must be
                // followed directly by a quoted string, so both prefixes read alike.
                const bool is_name = c != '"';
                if (is_name && p_stream->next_buffered_char() != '"') {
                    return detail::token_error(r_token, r_err_str, "Expected '\"' after '&'");
                }
                String text;
                if (!detail::read_string(p_stream, line, text, r_err_str)) {
                    r_token.type = TK_ERROR;
                    return ERR_PARSE_ERROR;
                }
                if (is_name) {
                    r_token.type = TK_STRING_NAME;
                    r_token.value = StringName(text);
                } else {
                    r_token.type = TK_STRING;
                    r_token.value = text;
                }
                return OK;
            }
            default:
                // Spaces, tabs, carriage returns and every other character below 33 separate
                // tokens and are skipped.
                if (c < 33) {
                    continue;
                }
                return detail::read_number_or_identifier(p_stream, c, r_token, r_err_str);
        }
    }
}

namespace variant_parser_detail {

// Sets the message and passes the error code through, so callers can return in one statement. The
// code is ERR_PARSE_ERROR unless another is given.
Error fail(String &r_err_str, const String &p_message, Error p_error = ERR_PARSE_ERROR) {
    r_err_str = p_message;
    return p_error;
}

Error expect_token(VariantParser::Stream *p_stream, VariantParser::Token &r_token, int &line, String &r_err_str,
                   VariantParser::TokenType p_type, const char *p_message) {
    // A failed scan leaves a TK_ERROR token, which fails the type check, so r_err_str ends up
    // holding p_message.
    VariantParser::get_token(p_stream, r_token, line, r_err_str);
    if (r_token.type != p_type) {
        return fail(r_err_str, p_message);
    }
    return OK;
}

// The keywords that stand for numbers inside constructor lists.
bool special_number(const String &p_identifier, double &r_value) {
    // Also serves bare values in _parse_identifier. inf_neg is a second spelling of -inf.
    if (p_identifier == "inf") {
        r_value = std::numeric_limits<double>::infinity();
    } else if (p_identifier == "-inf" || p_identifier == "inf_neg") {
        r_value = -std::numeric_limits<double>::infinity();
    } else if (p_identifier == "nan") {
        r_value = std::numeric_limits<double>::quiet_NaN();
    } else {
        return false;
    }
    return true;
}

// Turns a token into a number token when it is one of the number keywords.
bool as_number_token(VariantParser::Token &r_token) {
    if (r_token.type == VariantParser::TK_NUMBER) {
        return true;
    }
    double value = 0;
    // Only identifiers are tried, so a quoted inf string still fails as a number.
    if (r_token.type == VariantParser::TK_IDENTIFIER && special_number(r_token.value, value)) {
        r_token.type = VariantParser::TK_NUMBER;
        r_token.value = value;
        return true;
    }
    return false;
}

template <typename T>
T number_as(const Variant &p_number) {
    // Floating types go through double. Otherwise the size picks the conversion: one byte through
    // uint8_t, four through int32_t, anything else through int64_t.
    if constexpr (std::is_floating_point_v<T>) {
        return T(double(p_number));
    } else if constexpr (sizeof(T) == 1) {
        return T(uint8_t(p_number));
    } else if constexpr (sizeof(T) == 4) {
        return T(int32_t(p_number));
    } else {
        return T(int64_t(p_number));
    }
}

// The math types written as a fixed count of numbers.
struct MathConstructorRow {
    const char *name;
    // Several rows share a type, so older names such as Matrix32 or Quat still read.
    Variant::Type type;
    // The exact number of arguments the constructor must contain.
    int count;
};

// _parse_identifier searches this table in order, and the first row whose name equals the
// identifier decides the result.
constexpr MathConstructorRow math_constructors[] = {
    {"Vector2", Variant::VECTOR2, 2},
    {"Vector2i", Variant::VECTOR2I, 2},
    {"Rect2", Variant::RECT2, 4},
    {"Rect2i", Variant::RECT2I, 4},
    {"Vector3", Variant::VECTOR3, 3},
    {"Vector3i", Variant::VECTOR3I, 3},
    {"Vector4", Variant::VECTOR4, 4},
    {"Vector4i", Variant::VECTOR4I, 4},
    {"Transform2D", Variant::TRANSFORM2D, 6},
    {"Matrix32", Variant::TRANSFORM2D, 6},
    {"Plane", Variant::PLANE, 4},
    {"Quaternion", Variant::QUATERNION, 4},
    {"Quat", Variant::QUATERNION, 4},
    {"AABB", Variant::AABB, 6},
    {"Rect3", Variant::AABB, 6},
    {"Basis", Variant::BASIS, 9},
    {"Matrix3", Variant::BASIS, 9},
    {"Transform3D", Variant::TRANSFORM3D, 12},
    {"Transform", Variant::TRANSFORM3D, 12},
    {"Projection", Variant::PROJECTION, 16},
    {"Color", Variant::COLOR, 4},
};

// These four types are read as int32_t lists; every other row goes through real_t.
bool is_integer_math_type(Variant::Type p_type) {
    return p_type == Variant::VECTOR2I || p_type == Variant::RECT2I || p_type == Variant::VECTOR3I ||
           p_type == Variant::VECTOR4I;
}

// Nine numbers, row by row: n[0..2] is row 0, n[3..5] is row 1 and n[6..8] is row 2.
Basis basis_from_rows(const real_t *n) {
    Basis basis;
    for (int row = 0; row < 3; row++) {
        basis.rows[row] = Vector3(n[row * 3], n[row * 3 + 1], n[row * 3 + 2]);
    }
    return basis;
}

Variant make_real_math_value(Variant::Type p_type, const real_t *n) {
    switch (p_type) {
        case Variant::VECTOR2:
            return Vector2(n[0], n[1]);
        case Variant::RECT2:
            return Rect2(n[0], n[1], n[2], n[3]);
        case Variant::VECTOR3:
            return Vector3(n[0], n[1], n[2]);
        case Variant::VECTOR4:
            return Vector4(n[0], n[1], n[2], n[3]);
        // Six numbers as three column pairs: x axis, y axis, origin. Transform2D(1, 0, 0, 1, 5, 6)
        // has identity axes and origin (5, 6).
        case Variant::TRANSFORM2D: {
            Transform2D transform;
            transform.columns[0] = Vector2(n[0], n[1]);
            transform.columns[1] = Vector2(n[2], n[3]);
            transform.columns[2] = Vector2(n[4], n[5]);
            return transform;
        }
        case Variant::PLANE: {
            Plane plane;
            plane.normal = Vector3(n[0], n[1], n[2]);
            plane.d = n[3];
            return plane;
        }
        case Variant::QUATERNION:
            return Quaternion(n[0], n[1], n[2], n[3]);
        case Variant::AABB:
            // Position, then size, three numbers each.
            return ::AABB(Vector3(n[0], n[1], n[2]), Vector3(n[3], n[4], n[5]));
        case Variant::BASIS:
            return basis_from_rows(n);
        case Variant::TRANSFORM3D:
            // Nine basis numbers row by row, then the origin in n[9..11].
            return Transform3D(basis_from_rows(n), Vector3(n[9], n[10], n[11]));
        case Variant::PROJECTION: {
            Projection projection;
            // Sixteen numbers, column by column, so n[4..7] is column 1.
            for (int column = 0; column < 4; column++) {
                projection.columns[column] =
                    Vector4(n[column * 4], n[column * 4 + 1], n[column * 4 + 2], n[column * 4 + 3]);
            }
            return projection;
        }
        case Variant::COLOR:
            return Color(n[0], n[1], n[2], n[3]);
        // Types outside the real rows give nil. The only caller passes real rows whose count it
        // has already checked.
        default:
            return Variant();
    }
}

Variant make_int_math_value(Variant::Type p_type, const int32_t *n) {
    switch (p_type) {
        case Variant::VECTOR2I:
            return Vector2i(n[0], n[1]);
        case Variant::RECT2I:
            return Rect2i(n[0], n[1], n[2], n[3]);
        case Variant::VECTOR3I:
            return Vector3i(n[0], n[1], n[2]);
        case Variant::VECTOR4I:
            return Vector4i(n[0], n[1], n[2], n[3]);
        default:
            return Variant();
    }
}

// The packed arrays and the older names they are still read under.
struct PackedArrayRow {
    const char *name;
    Variant::Type type;
};

// Each type appears under its current name and its older spellings, and the row's type decides how
// the arguments are read.
constexpr PackedArrayRow packed_array_names[] = {
    {"PackedByteArray", Variant::PACKED_BYTE_ARRAY},
    {"PoolByteArray", Variant::PACKED_BYTE_ARRAY},
    {"ByteArray", Variant::PACKED_BYTE_ARRAY},
    {"PackedInt32Array", Variant::PACKED_INT32_ARRAY},
    {"PackedIntArray", Variant::PACKED_INT32_ARRAY},
    {"PoolIntArray", Variant::PACKED_INT32_ARRAY},
    {"IntArray", Variant::PACKED_INT32_ARRAY},
    {"PackedInt64Array", Variant::PACKED_INT64_ARRAY},
    {"PackedFloat32Array", Variant::PACKED_FLOAT32_ARRAY},
    {"PackedRealArray", Variant::PACKED_FLOAT32_ARRAY},
    {"PoolRealArray", Variant::PACKED_FLOAT32_ARRAY},
    {"FloatArray", Variant::PACKED_FLOAT32_ARRAY},
    {"PackedFloat64Array", Variant::PACKED_FLOAT64_ARRAY},
    {"PackedStringArray", Variant::PACKED_STRING_ARRAY},
    {"PoolStringArray", Variant::PACKED_STRING_ARRAY},
    {"StringArray", Variant::PACKED_STRING_ARRAY},
    {"PackedVector2Array", Variant::PACKED_VECTOR2_ARRAY},
    {"PoolVector2Array", Variant::PACKED_VECTOR2_ARRAY},
    {"Vector2Array", Variant::PACKED_VECTOR2_ARRAY},
    {"PackedVector3Array", Variant::PACKED_VECTOR3_ARRAY},
    {"PoolVector3Array", Variant::PACKED_VECTOR3_ARRAY},
    {"Vector3Array", Variant::PACKED_VECTOR3_ARRAY},
    {"PackedVector4Array", Variant::PACKED_VECTOR4_ARRAY},
    {"PoolVector4Array", Variant::PACKED_VECTOR4_ARRAY},
    {"Vector4Array", Variant::PACKED_VECTOR4_ARRAY},
    {"PackedColorArray", Variant::PACKED_COLOR_ARRAY},
    {"PoolColorArray", Variant::PACKED_COLOR_ARRAY},
    {"ColorArray", Variant::PACKED_COLOR_ARRAY},
};

// Groups the numbers of a vector array; a partial last group is dropped.
template <typename T, int N>
Vector<T> group_reals(const Vector<real_t> &p_numbers) {
    Vector<T> result;
    // Seven numbers with N = 3 make two vectors.
    const int count = p_numbers.size() / N;
    result.resize(count);
    T *out = result.ptrw();
    const real_t *n = p_numbers.ptr();
    for (int i = 0; i < count; i++) {
        if constexpr (N == 2) {
            out[i] = T(n[i * 2], n[i * 2 + 1]);
        } else if constexpr (N == 3) {
            out[i] = T(n[i * 3], n[i * 3 + 1], n[i * 3 + 2]);
        } else {
            // N = 4 serves both Vector4 and Color, each built from four numbers in order.
            out[i] = T(n[i * 4], n[i * 4 + 1], n[i * 4 + 2], n[i * 4 + 3]);
        }
    }
    return result;
}

// Built-in type names for typed containers, filled once.
class BuiltinTypeNames {
    HashMap<String, Variant::Type> types;

public:
    BuiltinTypeNames() {
        // Starts at type 1, so type 0 gets no entry and its name finds nothing.
        for (int i = 1; i < Variant::VARIANT_MAX; i++) {
            types.insert(Variant::get_type_name(Variant::Type(i)), Variant::Type(i));
        }
    }

    static const BuiltinTypeNames &get() {
        // Function-local statics are initialised once, also under threads.
        static const BuiltinTypeNames names;
        return names;
    }

    // Returns null when the name is not a built-in type name.
    const Variant::Type *find(const String &p_name) const { return types.getptr(p_name); }
};

} // namespace variant_parser_detail

template <typename T>
Error VariantParser::_parse_construct(Stream *p_stream, Vector<T> &r_construct, int &line, String &r_err_str,
                                      const char *p_element_message) {
    namespace detail = variant_parser_detail;
    Token token;
    Error err =
        detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_OPEN, "Expected '(' in constructor");
    if (err != OK) {
        return err;
    }
    get_token(p_stream, token, line, r_err_str);
    // An empty list, (), succeeds with nothing pushed.
    if (token.type == TK_PARENTHESIS_CLOSE) {
        return OK;
    }
    while (true) {
        // Each element may be a number or a number keyword such as nan. A comma followed by ')'
        // fails here, so a trailing comma is rejected.
        if (!detail::as_number_token(token)) {
            return detail::fail(r_err_str, p_element_message);
        }
        // Values are appended, so callers pass an empty vector and check the count afterwards.
        r_construct.push_back(detail::number_as<T>(token.value));
        get_token(p_stream, token, line, r_err_str);
        if (token.type == TK_PARENTHESIS_CLOSE) {
            return OK;
        }
        if (token.type != TK_COMMA) {
            return detail::fail(r_err_str, "Expected ',' or ')' in constructor");
        }
        get_token(p_stream, token, line, r_err_str);
    }
}

Error VariantParser::_parse_byte_array(Stream *p_stream, Vector<uint8_t> &r_construct, int &line, String &r_err_str) {
    namespace detail = variant_parser_detail;
    Token token;
    Error err =
        detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_OPEN, "Expected '(' in constructor");
    if (err != OK) {
        return err;
    }
    get_token(p_stream, token, line, r_err_str);
    if (token.type == TK_PARENTHESIS_CLOSE) {
        return OK;
    }
    // A string argument is base64. The buffer first gets len / 4 * 3 + 1 bytes and is then cut to
    // the decoded count. Eight characters give room for 7 bytes, and decoding six bytes leaves
    // size 6.
    if (token.type == TK_STRING) {
        const CharString text = String(token.value).ascii();
        const size_t room = size_t(text.length()) / 4 * 3 + 1;
        r_construct.resize(int64_t(room));
        size_t decoded = 0;
        if (CryptoCore::b64_decode(r_construct.ptrw(), room, &decoded,
                                   reinterpret_cast<const uint8_t *>(text.get_data()), size_t(text.length())) != OK) {
            r_construct.clear();
            return detail::fail(r_err_str, "Invalid base64-encoded string");
        }
        r_construct.resize(int64_t(decoded));
        return detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_CLOSE,
                                    "Expected ')' in constructor");
    }
    // Only a number or an identifier, such as a number keyword, can begin the number list.
    if (token.type != TK_NUMBER && token.type != TK_IDENTIFIER) {
        return detail::fail(r_err_str, "Expected base64 string, or list of numbers in constructor");
    }
    // The rest is a number list whose first number is already read.
    while (true) {
        if (!detail::as_number_token(token)) {
            return detail::fail(r_err_str, "Expected number in constructor");
        }
        r_construct.push_back(detail::number_as<uint8_t>(token.value));
        get_token(p_stream, token, line, r_err_str);
        if (token.type == TK_PARENTHESIS_CLOSE) {
            return OK;
        }
        if (token.type != TK_COMMA) {
            return detail::fail(r_err_str, "Expected ',' or ')' in constructor");
        }
        get_token(p_stream, token, line, r_err_str);
    }
}

Error VariantParser::parse_value(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str,
                                 ResourceParser *p_res_parser) {
    return _parse_value(token, value, p_stream, line, r_err_str, p_res_parser, 0);
}

Error VariantParser::_parse_value(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str,
                                  ResourceParser *p_res_parser, int p_depth) {
    namespace detail = variant_parser_detail;
    switch (token.type) {
        case TK_CURLY_BRACKET_OPEN:
        case TK_BRACKET_OPEN: {
            // p_depth counts open containers. At the limit, a new '[' or '{' fails before any of
            // its content is read.
            if (p_depth >= MAX_NESTING_DEPTH) {
                return detail::fail(r_err_str, "Values nested more than " + itos(MAX_NESTING_DEPTH) + " levels deep");
            }
            if (token.type == TK_BRACKET_OPEN) {
                Array array;
                const Error err = _parse_array(array, p_stream, line, r_err_str, p_res_parser, p_depth + 1);
                if (err == OK) {
                    value = array;
                }
                return err;
            }
            Dictionary dictionary;
            const Error err = _parse_dictionary(dictionary, p_stream, line, r_err_str, p_res_parser, p_depth + 1);
            if (err == OK) {
                value = dictionary;
            }
            return err;
        }
        case TK_IDENTIFIER:
            // Identifiers keep p_depth unchanged; _parse_identifier raises it itself for Object,
            // Array and Dictionary.
            return _parse_identifier(token, value, p_stream, line, r_err_str, p_res_parser, p_depth);
        case TK_STRING:
        case TK_STRING_NAME:
        case TK_NUMBER:
        case TK_COLOR:
            // These tokens already carry their value from the tokenizer.
            value = token.value;
            return OK;
        default:
            // The stray token is named by its tk_name entry in the message.
            return detail::fail(r_err_str, "Expected value, got '" + String(tk_name[token.type]) + "'");
    }
}

Error VariantParser::_parse_identifier(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str,
                                       ResourceParser *p_res_parser, int p_depth) {
    namespace detail = variant_parser_detail;
    const String id = token.value;

    // Keywords are checked before the constructor tables, so true, false, null, nil, inf, -inf,
    // inf_neg and nan never reach them.
    if (id == "true" || id == "false") {
        value = id == "true";
        return OK;
    }
    if (id == "null" || id == "nil") {
        value = Variant();
        return OK;
    }
    double special = 0;
    if (detail::special_number(id, special)) {
        value = special;
        return OK;
    }

    for (const detail::MathConstructorRow &row : detail::math_constructors) {
        if (id != row.name) {
            continue;
        }
        // The argument count is checked only after the whole list is read, so Vector3(1, 2) parses
        // and then fails here.
        const String count_message = "Expected " + itos(row.count) + " arguments for constructor";
        if (detail::is_integer_math_type(row.type)) {
            Vector<int32_t> numbers;
            // Integer vectors read int32_t values. A float such as 1.5 is converted by number_as
            // rather than rejected.
            const Error err = _parse_construct<int32_t>(p_stream, numbers, line, r_err_str);
            if (err != OK) {
                return err;
            }
            if (numbers.size() != row.count) {
                return detail::fail(r_err_str, count_message);
            }
            value = detail::make_int_math_value(row.type, numbers.ptr());
            return OK;
        }
        Vector<real_t> numbers;
        const Error err = _parse_construct<real_t>(p_stream, numbers, line, r_err_str);
        if (err != OK) {
            return err;
        }
        if (numbers.size() != row.count) {
            return detail::fail(r_err_str, count_message);
        }
        value = detail::make_real_math_value(row.type, numbers.ptr());
        return OK;
    }

    // NodePath takes exactly one string, as in NodePath("a/b").
    if (id == "NodePath") {
        Error err = detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_OPEN, "Expected '('");
        if (err != OK) {
            return err;
        }
        err = detail::expect_token(p_stream, token, line, r_err_str, TK_STRING,
                                   "Expected string as argument for NodePath()");
        if (err != OK) {
            return err;
        }
        value = NodePath(String(token.value));
        return detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_CLOSE, "Expected ')'");
    }
    if (id == "RID") {
        Error err = detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_OPEN, "Expected '('");
        if (err != OK) {
            return err;
        }
        // RID() gives an empty RID, and RID(n) rebuilds one from the number taken as an unsigned
        // 64-bit value.
        get_token(p_stream, token, line, r_err_str);
        if (token.type == TK_PARENTHESIS_CLOSE) {
            value = ::RID();
            return OK;
        }
        if (token.type != TK_NUMBER) {
            return detail::fail(r_err_str, "Expected number as argument or ')'");
        }
        value = ::RID::from_uint64(uint64_t(token.value));
        return detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_CLOSE, "Expected ')'");
    }
    // Only the empty forms Signal() and Callable() are accepted, and both give empty values.
    if (id == "Signal" || id == "Callable") {
        Error err = detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_OPEN, "Expected '('");
        if (err != OK) {
            return err;
        }
        if (id == "Signal") {
            value = Signal();
        } else {
            value = Callable();
        }
        return detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_CLOSE, "Expected ')'");
    }
    if (id == "Object" || id == "Array" || id == "Dictionary") {
        // These three open a nested value, so they count against the same depth limit as brackets.
        if (p_depth >= MAX_NESTING_DEPTH) {
            return detail::fail(r_err_str, "Values nested more than " + itos(MAX_NESTING_DEPTH) + " levels deep");
        }
        if (id == "Object") {
            return _parse_object(value, p_stream, line, r_err_str, p_res_parser, p_depth + 1);
        }
        if (id == "Array") {
            return _parse_typed_array(value, p_stream, line, r_err_str, p_res_parser, p_depth + 1);
        }
        return _parse_typed_dictionary(value, p_stream, line, r_err_str, p_res_parser, p_depth + 1);
    }
    if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
        // The '(' is consumed here, so _parse_resource_reference starts at the first argument.
        Error err = detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_OPEN, "Expected '('");
        if (err != OK) {
            return err;
        }
        return _parse_resource_reference(id, value, p_stream, line, r_err_str, p_res_parser);
    }

    for (const detail::PackedArrayRow &row : detail::packed_array_names) {
        if (id != row.name) {
            continue;
        }
        // The row's type picks the element reader, so old names share a case with the current one.
        switch (row.type) {
            case Variant::PACKED_BYTE_ARRAY: {
                Vector<uint8_t> bytes;
                // Bytes accept either a base64 string or a number list; _parse_byte_array decides
                // by the first token.
                const Error err = _parse_byte_array(p_stream, bytes, line, r_err_str);
                if (err == OK) {
                    value = bytes;
                }
                return err;
            }
            case Variant::PACKED_INT32_ARRAY: {
                Vector<int32_t> numbers;
                const Error err = _parse_construct<int32_t>(p_stream, numbers, line, r_err_str);
                if (err == OK) {
                    value = numbers;
                }
                return err;
            }
            case Variant::PACKED_INT64_ARRAY: {
                Vector<int64_t> numbers;
                const Error err = _parse_construct<int64_t>(p_stream, numbers, line, r_err_str);
                if (err == OK) {
                    value = numbers;
                }
                return err;
            }
            case Variant::PACKED_FLOAT32_ARRAY: {
                Vector<float> numbers;
                const Error err = _parse_construct<float>(p_stream, numbers, line, r_err_str);
                if (err == OK) {
                    value = numbers;
                }
                return err;
            }
            case Variant::PACKED_FLOAT64_ARRAY: {
                Vector<double> numbers;
                const Error err = _parse_construct<double>(p_stream, numbers, line, r_err_str);
                if (err == OK) {
                    value = numbers;
                }
                return err;
            }
            case Variant::PACKED_STRING_ARRAY: {
                Error err = detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_OPEN, "Expected '('");
                if (err != OK) {
                    return err;
                }
                Vector<String> strings;
                const char *pending = nullptr;
                // The loop ends on the first token that is not a string, or that is not a comma
                // after a string, and only a ')' there succeeds. ("a", "b") stops at the ')', ()
                // stops at once, and ("a",) is accepted too.
                while (true) {
                    get_token(p_stream, token, line, r_err_str);
                    if (token.type != TK_STRING) {
                        pending = "Expected string";
                        break;
                    }
                    strings.push_back(token.value);
                    get_token(p_stream, token, line, r_err_str);
                    if (token.type != TK_COMMA) {
                        pending = "Expected ',' or ')'";
                        break;
                    }
                }
                // pending holds the message for whichever check stopped the loop.
                if (token.type != TK_PARENTHESIS_CLOSE) {
                    return detail::fail(r_err_str, pending);
                }
                value = strings;
                return OK;
            }
            default: {
                // Vector and colour arrays are flat number lists grouped afterwards.
                // PackedVector2Array(1, 2, 3, 4) holds (1, 2) and (3, 4).
                Vector<real_t> numbers;
                const Error err = _parse_construct<real_t>(p_stream, numbers, line, r_err_str);
                if (err != OK) {
                    return err;
                }
                if (row.type == Variant::PACKED_VECTOR2_ARRAY) {
                    value = detail::group_reals<Vector2, 2>(numbers);
                } else if (row.type == Variant::PACKED_VECTOR3_ARRAY) {
                    value = detail::group_reals<Vector3, 3>(numbers);
                } else if (row.type == Variant::PACKED_VECTOR4_ARRAY) {
                    value = detail::group_reals<Vector4, 4>(numbers);
                } else {
                    // Only the colour array reaches this branch, because the vector rows are
                    // handled above.
                    value = detail::group_reals<Color, 4>(numbers);
                }
                return OK;
            }
        }
    }

    // Reached when no keyword and no table row matched.
    return detail::fail(r_err_str, "Unexpected identifier '" + id + "'");
}

Error VariantParser::_parse_array(Array &array, Stream *p_stream, int &line, String &r_err_str,
                                  ResourceParser *p_res_parser, int p_depth) {
    namespace detail = variant_parser_detail;
    Token token;
    // The '[' has already been consumed. need_comma is true right after an element, and ']' is
    // accepted in either state. So [1, 2,] gives two elements, while [,] fails as a value.
    bool need_comma = false;
    while (true) {
        if (p_stream->is_eof()) {
            return detail::fail(r_err_str, "Unexpected EOF while parsing array", ERR_FILE_CORRUPT);
        }
        const Error err = get_token(p_stream, token, line, r_err_str);
        if (err != OK) {
            return err;
        }
        if (token.type == TK_BRACKET_CLOSE) {
            return OK;
        }
        if (need_comma) {
            if (token.type != TK_COMMA) {
                return detail::fail(r_err_str, "Expected ','");
            }
            need_comma = false;
            continue;
        }
        Variant element;
        // Elements share this array's depth; only their own containers go deeper.
        const Error value_err = _parse_value(token, element, p_stream, line, r_err_str, p_res_parser, p_depth);
        if (value_err != OK) {
            return value_err;
        }
        array.push_back(element);
        need_comma = true;
    }
}

Error VariantParser::_parse_dictionary(Dictionary &object, Stream *p_stream, int &line, String &r_err_str,
                                       ResourceParser *p_res_parser, int p_depth) {
    namespace detail = variant_parser_detail;
    constexpr const char *EOF_MESSAGE = "Unexpected EOF while parsing dictionary";
    Token token;
    // After a comma the next token is read on the spot, so a '}' right after a comma closes the
    // dictionary, and {"a": 1,} is accepted.
    bool need_comma = false;
    while (true) {
        if (p_stream->is_eof()) {
            return detail::fail(r_err_str, EOF_MESSAGE, ERR_FILE_CORRUPT);
        }
        Error err = get_token(p_stream, token, line, r_err_str);
        if (err != OK) {
            return err;
        }
        if (token.type == TK_CURLY_BRACKET_CLOSE) {
            return OK;
        }
        if (need_comma) {
            if (token.type != TK_COMMA) {
                return detail::fail(r_err_str, "Expected '}' or ','");
            }
            if (p_stream->is_eof()) {
                return detail::fail(r_err_str, EOF_MESSAGE, ERR_FILE_CORRUPT);
            }
            err = get_token(p_stream, token, line, r_err_str);
            if (err != OK) {
                return err;
            }
            if (token.type == TK_CURLY_BRACKET_CLOSE) {
                return OK;
            }
        }
        Variant key;
        // Keys are full values, so numbers, arrays or nested dictionaries can all be keys.
        err = _parse_value(token, key, p_stream, line, r_err_str, p_res_parser, p_depth);
        if (err != OK) {
            return err;
        }
        err = get_token(p_stream, token, line, r_err_str);
        if (err != OK) {
            return err;
        }
        if (token.type != TK_COLON) {
            return detail::fail(r_err_str, "Expected ':'");
        }
        if (p_stream->is_eof()) {
            return detail::fail(r_err_str, EOF_MESSAGE, ERR_FILE_CORRUPT);
        }
        err = get_token(p_stream, token, line, r_err_str);
        if (err != OK) {
            return err;
        }
        Variant element;
        err = _parse_value(token, element, p_stream, line, r_err_str, p_res_parser, p_depth);
        // A value that failed only with ERR_FILE_MISSING_DEPENDENCIES is still stored, and parsing
        // goes on.
        if (err != OK && err != ERR_FILE_MISSING_DEPENDENCIES) {
            return err;
        }
        // Assigning by key means a repeated key keeps its last value.
        object[key] = element;
        need_comma = true;
    }
}

Error VariantParser::_parse_object(Variant &value, Stream *p_stream, int &line, String &r_err_str,
                                   ResourceParser *p_res_parser, int p_depth) {
    namespace detail = variant_parser_detail;
    constexpr const char *EOF_MESSAGE = "Unexpected EOF while parsing Object()";
    Token token;
    Error err = detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_OPEN, "Expected '('");
    if (err != OK) {
        return err;
    }
    err = detail::expect_token(p_stream, token, line, r_err_str, TK_IDENTIFIER,
                               "Expected identifier with type of object");
    if (err != OK) {
        return err;
    }
    // The grammar is Object(Type, "property": value, ...), with the type given as a bare
    // identifier and created through ClassDB.
    const String type = token.value;
    Object *instance = ClassDB::instantiate(StringName(type));
    if (instance == nullptr) {
        return detail::fail(r_err_str, "Can't instantiate Object() of type '" + type + "'");
    }
    // The value owns a counted instance from here on; a plain one is freed
    // when its properties fail to read, since nothing else owns it.
    Variant holder(instance);
    // Read once here, so abandon knows whether the instance must be freed by hand.
    const bool counted = instance->is_ref_counted();
    auto abandon = [&](Error p_error) {
        if (!counted) {
            // The holder is cleared before the delete, so it no longer refers to the instance
            // being freed.
            holder = Variant();
            memdelete(instance);
        }
        return p_error;
    };

    get_token(p_stream, token, line, r_err_str);
    // A comma must follow the type even when there are no properties, so an empty object is
    // written Object(Type,).
    if (token.type != TK_COMMA) {
        return abandon(detail::fail(r_err_str, "Expected ',' after object type"));
    }
    bool need_comma = false;
    while (true) {
        if (p_stream->is_eof()) {
            return abandon(detail::fail(r_err_str, EOF_MESSAGE, ERR_FILE_CORRUPT));
        }
        err = get_token(p_stream, token, line, r_err_str);
        if (err != OK) {
            return abandon(err);
        }
        if (token.type == TK_PARENTHESIS_CLOSE) {
            break;
        }
        if (need_comma) {
            if (token.type != TK_COMMA) {
                return abandon(detail::fail(r_err_str, "Expected '}' or ','"));
            }
            if (p_stream->is_eof()) {
                return abandon(detail::fail(r_err_str, EOF_MESSAGE, ERR_FILE_CORRUPT));
            }
            err = get_token(p_stream, token, line, r_err_str);
            if (err != OK) {
                return abandon(err);
            }
            if (token.type == TK_PARENTHESIS_CLOSE) {
                break;
            }
        }
        if (token.type != TK_STRING) {
            return abandon(detail::fail(r_err_str, "Expected property name as string"));
        }
        const StringName property = String(token.value);
        get_token(p_stream, token, line, r_err_str);
        if (token.type != TK_COLON) {
            return abandon(detail::fail(r_err_str, "Expected ':'"));
        }
        if (p_stream->is_eof()) {
            return abandon(detail::fail(r_err_str, EOF_MESSAGE, ERR_FILE_CORRUPT));
        }
        err = get_token(p_stream, token, line, r_err_str);
        if (err != OK) {
            return abandon(err);
        }
        Variant property_value;
        err = _parse_value(token, property_value, p_stream, line, r_err_str, p_res_parser, p_depth);
        if (err != OK) {
            return abandon(err);
        }
        // Properties the object lacks are its own business.
        instance->set(property, property_value);
        need_comma = true;
    }
    // value is set only after the closing ')', so a failed read leaves it untouched.
    value = holder;
    return OK;
}

// The rest of a reference after its "(": through the caller's callback when
// it has one for this kind, else the direct form of a path and/or a "uid://"
// identifier, loaded through the resource loader.
Error VariantParser::_parse_resource_reference(const String &p_id, Variant &value, Stream *p_stream, int &line,
                                               String &r_err_str, ResourceParser *p_res_parser) {
    namespace detail = variant_parser_detail;
    // Each reference kind has its own callback slot. A missing parser or an empty slot selects the
    // direct form below.
    ParseResourceFunc callback = nullptr;
    if (p_res_parser) {
        if (p_id == "Resource") {
            callback = p_res_parser->resource_func;
        } else if (p_id == "ExtResource") {
            callback = p_res_parser->ext_resource_func;
        } else {
            callback = p_res_parser->sub_resource_func;
        }
    }
    if (callback) {
        Ref<Resource> res;
        // The callback continues reading from the same stream and line counter.
        const Error err = callback(p_res_parser->userdata, p_stream, res, line, r_err_str);
        // A missing external file leaves an empty reference; the file goes on.
        const bool missing_file =
            p_id == "ExtResource" && (err == ERR_FILE_NOT_FOUND || err == ERR_FILE_CANT_OPEN || err == ERR_CANT_OPEN);
        if (err != OK && !missing_file) {
            return err;
        }
        // After a tolerated error res may be empty, and it is stored as it is.
        value = res;
        return OK;
    }

    Token token;
    String uid;
    String path;
    // Each string is the identifier or the path, by its scheme.
    const auto take = [&](const String &p_text) -> Error {
        if (p_text.begins_with("uid://")) {
            if (!uid.is_empty()) {
                return detail::fail(r_err_str, "Two uid:// paths in one Resource reference");
            }
            uid = p_text;
        } else {
            if (!path.is_empty()) {
                return detail::fail(r_err_str, "Two non-uid paths in one Resource reference");
            }
            path = p_text;
        }
        return OK;
    };
    Error err =
        detail::expect_token(p_stream, token, line, r_err_str, TK_STRING, "Expected string as argument for Resource()");
    if (err != OK) {
        return err;
    }
    err = take(token.value);
    if (err != OK) {
        return err;
    }
    get_token(p_stream, token, line, r_err_str);
    if (token.type == TK_COMMA) {
        err =
            detail::expect_token(p_stream, token, line, r_err_str, TK_STRING, "Expected string in Resource reference");
        if (err != OK) {
            return err;
        }
        err = take(token.value);
        if (err != OK) {
            return err;
        }
        get_token(p_stream, token, line, r_err_str);
    }

    Ref<Resource> res;
    // The identifier is tried first, and the path is a fallback when the identifier is unknown or
    // doesn't load. Either one alone is enough.
    if (!uid.is_empty()) {
        const String uid_path = ResourceLoadHooks::uid_to_path(uid);
        if (!uid_path.is_empty()) {
            res = ResourceLoadHooks::load(uid_path);
        }
    }
    if (res.is_null() && !path.is_empty()) {
        res = ResourceLoadHooks::load(path);
    }
    // Loading happens before the ')' is checked, so a load failure is reported even when the
    // closing bracket is also missing.
    if (res.is_null()) {
        return detail::fail(r_err_str, "Can't load resource at path: " + path + " with uid: " + uid);
    }
    if (token.type != TK_PARENTHESIS_CLOSE) {
        return detail::fail(r_err_str, "Expected ')'");
    }
    value = res;
    return OK;
}

Error VariantParser::_parse_container_type(Token &token, Variant::Type &r_type, StringName &r_class_name,
                                           Variant &r_script, ResourceParser *p_res_parser, Stream *p_stream, int &line,
                                           String &r_err_str) {
    namespace detail = variant_parser_detail;
    // On entry token holds the type identifier. On OK it holds the token after the type, so
    // callers check it directly for ',' or ']'.
    const String id = token.value;
    r_type = Variant::NIL;
    r_class_name = StringName();
    // Built-in names are tried before class names, so a built-in type name always reads as the
    // built-in.
    if (const Variant::Type *builtin = detail::BuiltinTypeNames::get().find(id)) {
        r_type = *builtin;
        get_token(p_stream, token, line, r_err_str);
        return OK;
    }
    if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
        // A reference to a script resource types by script; the bare word
        // Resource, followed by what would follow any type, names the class.
        get_token(p_stream, token, line, r_err_str);
        if (token.type != TK_PARENTHESIS_OPEN) {
            if (id == "Resource") {
                r_type = Variant::OBJECT;
                r_class_name = StringName("Resource");
                r_err_str = String();
                // The token already read is the one after the type.
                return OK;
            }
            return detail::fail(r_err_str, "Expected '('");
        }
        Variant reference;
        const Error err = _parse_resource_reference(id, reference, p_stream, line, r_err_str, p_res_parser);
        if (err != OK) {
            return err;
        }
        // Only a valid script types the container; any other resource leaves
        // the side untyped.
        const Script *script = Object::cast_to<Script>(reference.get_validated_object());
        if (script && script->is_valid()) {
            r_type = Variant::OBJECT;
            r_class_name = script->get_instance_base_type();
            r_script = reference;
        }
        get_token(p_stream, token, line, r_err_str);
        return OK;
    }
    // A name that is not built-in, not a resource reference and not a known class leaves this side
    // untyped, without an error.
    if (ClassDB::class_exists(StringName(id))) {
        r_type = Variant::OBJECT;
        r_class_name = StringName(id);
    }
    get_token(p_stream, token, line, r_err_str);
    return OK;
}

Error VariantParser::_parse_typed_array(Variant &value, Stream *p_stream, int &line, String &r_err_str,
                                        ResourceParser *p_res_parser, int p_depth) {
    namespace detail = variant_parser_detail;
    Token token;
    // The grammar is Array[Type]([elements]). _parse_array reads the inner list, and this function
    // reads everything around it.
    Error err = detail::expect_token(p_stream, token, line, r_err_str, TK_BRACKET_OPEN, "Expected '['");
    if (err != OK) {
        return err;
    }
    err = detail::expect_token(p_stream, token, line, r_err_str, TK_IDENTIFIER, "Expected type identifier");
    if (err != OK) {
        return err;
    }
    Variant::Type element_type = Variant::NIL;
    StringName element_class;
    Variant element_script;
    err = _parse_container_type(token, element_type, element_class, element_script, p_res_parser, p_stream, line,
                                r_err_str);
    if (err != OK) {
        return err;
    }
    // _parse_container_type has already read the token after the type.
    if (token.type != TK_BRACKET_CLOSE) {
        return detail::fail(r_err_str, "Expected ']'");
    }
    err = detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_OPEN, "Expected '('");
    if (err != OK) {
        return err;
    }
    err = detail::expect_token(p_stream, token, line, r_err_str, TK_BRACKET_OPEN, "Expected '['");
    if (err != OK) {
        return err;
    }
    Array elements;
    // The inner array shares this depth, which _parse_identifier has already raised.
    err = _parse_array(elements, p_stream, line, r_err_str, p_res_parser, p_depth);
    if (err != OK) {
        return err;
    }
    err = detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_CLOSE, "Expected ')'");
    if (err != OK) {
        return err;
    }
    Array result;
    // A NIL type leaves the result untyped. The type is set before the elements are assigned.
    if (element_type != Variant::NIL) {
        result.set_typed(element_type, element_class, element_script);
    }
    result.assign(elements);
    value = result;
    return OK;
}

Error VariantParser::_parse_typed_dictionary(Variant &value, Stream *p_stream, int &line, String &r_err_str,
                                             ResourceParser *p_res_parser, int p_depth) {
    namespace detail = variant_parser_detail;
    Token token;
    // The grammar is Dictionary[Key, Value]({pairs}). Each side is typed on its own, and the
    // result is typed if either side is.
    Error err = detail::expect_token(p_stream, token, line, r_err_str, TK_BRACKET_OPEN, "Expected '['");
    if (err != OK) {
        return err;
    }
    err = detail::expect_token(p_stream, token, line, r_err_str, TK_IDENTIFIER, "Expected type identifier for key");
    if (err != OK) {
        return err;
    }
    Variant::Type key_type = Variant::NIL;
    StringName key_class;
    Variant key_script;
    err = _parse_container_type(token, key_type, key_class, key_script, p_res_parser, p_stream, line, r_err_str);
    if (err != OK) {
        return err;
    }
    if (token.type != TK_COMMA) {
        return detail::fail(r_err_str, "Expected ',' after key type");
    }
    err = detail::expect_token(p_stream, token, line, r_err_str, TK_IDENTIFIER, "Expected type identifier for value");
    if (err != OK) {
        return err;
    }
    Variant::Type value_type = Variant::NIL;
    StringName value_class;
    Variant value_script;
    err = _parse_container_type(token, value_type, value_class, value_script, p_res_parser, p_stream, line, r_err_str);
    if (err != OK) {
        return err;
    }
    if (token.type != TK_BRACKET_CLOSE) {
        return detail::fail(r_err_str, "Expected ']'");
    }
    err = detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_OPEN, "Expected '('");
    if (err != OK) {
        return err;
    }
    err = detail::expect_token(p_stream, token, line, r_err_str, TK_CURLY_BRACKET_OPEN, "Expected '{'");
    if (err != OK) {
        return err;
    }
    Dictionary pairs;
    err = _parse_dictionary(pairs, p_stream, line, r_err_str, p_res_parser, p_depth);
    if (err != OK) {
        return err;
    }
    err = detail::expect_token(p_stream, token, line, r_err_str, TK_PARENTHESIS_CLOSE, "Expected ')'");
    if (err != OK) {
        return err;
    }
    Dictionary result;
    if (key_type != Variant::NIL || value_type != Variant::NIL) {
        result.set_typed(key_type, key_class, key_script, value_type, value_class, value_script);
    }
    result.assign(pairs);
    value = result;
    return OK;
}

Error VariantParser::_parse_tag(Token &token, Stream *p_stream, int &line, String &r_err_str, Tag &r_tag,
                                ResourceParser *p_res_parser, bool p_simple_tag) {
    namespace detail = variant_parser_detail;
    // token must be the '[' the caller already read. fields is cleared even when parsing then
    // fails.
    r_tag.fields.clear();
    if (token.type != TK_BRACKET_OPEN) {
        return detail::fail(r_err_str, "Expected '['");
    }

    // A simple tag is raw text up to an unescaped ']', trimmed of characters up to 32 at both
    // ends. Its backslashes stay in the name.
    if (p_simple_tag) {
        r_tag.name = String();
        String text;
        bool escaping = false;
        while (true) {
            const char32_t c = p_stream->next_buffered_char();
            if (p_stream->is_eof() || c == 0) {
                return detail::fail(r_err_str, "Unexpected EOF while parsing simple tag");
            }
            if (c == ']' && !escaping) {
                break;
            }
            // escaping is true only right after a lone backslash. A second backslash resets it, so
            // a double backslash followed by ']' still ends the tag.
            escaping = !escaping && c == '\\';
            text += c;
        }
        if (p_stream->is_utf8()) {
            const CharString bytes = text.ascii(true);
            text = String::utf8(bytes.get_data(), bytes.length());
        }
        int begin = 0;
        int end = text.length();
        // Text such as "  main  " trims to "main".
        while (begin < end && text[begin] <= 32) {
            begin++;
        }
        while (end > begin && text[end - 1] <= 32) {
            end--;
        }
        r_tag.name = String();
        r_tag.name.append_utf32(Span<char32_t>(text.get_data() + begin, end - begin));
        return OK;
    }

    get_token(p_stream, token, line, r_err_str);
    if (token.type != TK_IDENTIFIER) {
        return detail::fail(r_err_str, "Expected identifier (tag name)");
    }
    r_tag.name = String(token.value);
    // The name may join identifiers with '.' or ':' until the first identifier not preceded by one
    // of them; after that only key=value fields follow. [a.b:c x=1] names the tag a.b:c and sets
    // field x to 1.
    bool reading_name = true;
    while (true) {
        if (p_stream->is_eof()) {
            return detail::fail(r_err_str, "Unexpected EOF while parsing tag '" + r_tag.name + "'", ERR_FILE_CORRUPT);
        }
        get_token(p_stream, token, line, r_err_str);
        if (token.type == TK_BRACKET_CLOSE) {
            return OK;
        }
        if (reading_name) {
            if (token.type == TK_PERIOD || token.type == TK_COLON) {
                r_tag.name += token.type == TK_PERIOD ? "." : ":";
                get_token(p_stream, token, line, r_err_str);
            } else {
                reading_name = false;
            }
        }
        if (token.type != TK_IDENTIFIER) {
            return detail::fail(r_err_str, "Expected identifier");
        }
        const String identifier = token.value;
        if (reading_name) {
            r_tag.name += identifier;
            continue;
        }
        get_token(p_stream, token, line, r_err_str);
        if (token.type != TK_EQUAL) {
            return detail::fail(r_err_str, "Expected '=' after identifier");
        }
        get_token(p_stream, token, line, r_err_str);
        Variant field_value;
        // Field values start again at depth 0 through parse_value.
        const Error err = parse_value(token, field_value, p_stream, line, r_err_str, p_res_parser);
        if (err != OK) {
            return err;
        }
        r_tag.fields[identifier] = field_value;
    }
}

Error VariantParser::parse_tag(Stream *p_stream, int &line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser,
                               bool p_simple_tag) {
    Token token;
    // An empty input gives ERR_FILE_EOF rather than a parse error, so callers can stop at the end
    // of the file.
    get_token(p_stream, token, line, r_err_str);
    if (token.type == TK_EOF) {
        return ERR_FILE_EOF;
    }
    if (token.type != TK_BRACKET_OPEN) {
        r_err_str = "Expected '['";
        return ERR_PARSE_ERROR;
    }
    return _parse_tag(token, p_stream, line, r_err_str, r_tag, p_res_parser, p_simple_tag);
}

Error VariantParser::parse_tag_assign_eof(Stream *p_stream, int &line, String &r_err_str, Tag &r_tag, String &r_assign,
                                          Variant &r_value, ResourceParser *p_res_parser, bool p_simple_tag) {
    // Cleared first, so it stays empty when a tag is read instead of an assignment.
    r_assign = String();
    String key;
    while (true) {
        const char32_t c = p_stream->next_char();
        // Without read-ahead a string stream ends with a 0 character only.
        if (p_stream->is_eof() || c == 0) {
            return ERR_FILE_EOF;
        }
        // A '[' starts a tag only before any key character; later it becomes part of the key.
        if (c == '[' && key.is_empty()) {
            p_stream->pushed_back = c;
            return parse_tag(p_stream, line, r_err_str, r_tag, p_res_parser, p_simple_tag);
        }
        if (c == ';') {
            if (!variant_parser_detail::skip_comment(p_stream, line)) {
                return ERR_FILE_EOF;
            }
            continue;
        }
        // Whitespace is dropped anywhere, so a key written as a b = 1 reads as ab, and line feeds
        // before the '=' are allowed.
        if (c < 33) {
            if (c == '\n') {
                line++;
            }
            continue;
        }
        if (c == '=') {
            // The value's first token is read here, so parse_value receives it already loaded.
            r_assign = key;
            Token token;
            get_token(p_stream, token, line, r_err_str);
            return parse_value(token, r_value, p_stream, line, r_err_str, p_res_parser);
        }
        // A quoted key replaces any key text before it. The quote is handed back so get_token
        // reads the string with its escapes.
        if (c == '"') {
            p_stream->pushed_back = c;
            Token token;
            const Error err = get_token(p_stream, token, line, r_err_str);
            if (err != OK) {
                return err;
            }
            if (token.type != TK_STRING) {
                r_err_str = "Error reading quoted string";
                return ERR_INVALID_DATA;
            }
            key = token.value;
            continue;
        }
        key += c;
    }
}

Error VariantParser::parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_err_line,
                           ResourceParser *p_res_parser) {
    Token token;
    // r_err_line doubles as the running line counter, so it must start at the line number the
    // caller wants reported.
    const Error err = get_token(p_stream, token, r_err_line, r_err_str);
    if (err != OK) {
        return err;
    }
    // Input that is empty, or holds only whitespace and comments, gives ERR_FILE_EOF. Only the
    // first value is read, and anything after it is left in the stream.
    if (token.type == TK_EOF) {
        return ERR_FILE_EOF;
    }
    return parse_value(token, r_ret, p_stream, r_err_line, r_err_str, p_res_parser);
}
