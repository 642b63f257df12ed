/*
 * Reads JSON text into engine values and writes engine values back out as JSON text. Parsing walks
 * the string's char32_t buffer with a shared index and line counter. _get_token yields one token
 * at a time, and _parse_value dispatches on it and recurses through _parse_array and _parse_object
 * under a depth bound. _parse_string then checks that only white space follows the top-level
 * value. parse stores the result, error message and line in the instance, while parse_string and
 * stringify are static and share only the NaN warning flag. _stringify recurses with an indent
 * level and a set of ids of the containers on the current path, so that it stops at cycles.
 */
#include "core/io/json.h"

#include "core/object/class_db.h"
#include "core/string/char_utils.h"
#include "core/variant/vformat.h"

#include <cmath>

// Printable names indexed by TokenType for error messages; their order must follow the enum.
const char *JSON::tk_name[TK_MAX] = {
    "'{'", "'}'", "'['", "']'", "identifier", "string", "number", "':'", "','", "EOF",
};

namespace {

// One bound used both for parse nesting and for write indent levels.
constexpr int JSON_MAX_DEPTH = Variant::MAX_RECURSION_DEPTH;

// Written once per process: later NaNs are replaced silently.
bool json_nan_warned = false;

int json_hex_digit(char32_t p_char) {
    if (char_is_digit(p_char)) {
        return int(p_char - '0');
    }
    if (p_char >= 'a' && p_char <= 'f') {
        return int(p_char - 'a' + 10);
    }
    if (p_char >= 'A' && p_char <= 'F') {
        return int(p_char - 'A' + 10);
    }
    return -1;
}

// Reads the four hex digits of a \u escape at p_str[index].
Error json_read_utf16_unit(const char32_t *p_str, int &index, char32_t &r_unit, String &r_err_str) {
    char32_t unit = 0;
    for (int i = 0; i < 4; i++) {
        const char32_t c = p_str[index + i];
        // A NUL means the text ended inside the escape; testing it first keeps the loop from
        // reading past the terminator.
        if (c == 0) {
            r_err_str = "Unterminated string";
            return ERR_PARSE_ERROR;
        }
        const int digit = json_hex_digit(c);
        if (digit < 0) {
            r_err_str = "Malformed hex constant in string";
            return ERR_PARSE_ERROR;
        }
        unit = (unit << 4) | char32_t(digit);
    }
    // index moves only on success, past all four digits.
    index += 4;
    r_unit = unit;
    return OK;
}

bool json_is_lead_surrogate(char32_t p_unit) {
    return p_unit >= 0xD800 && p_unit <= 0xDBFF;
}

bool json_is_trail_surrogate(char32_t p_unit) {
    return p_unit >= 0xDC00 && p_unit <= 0xDFFF;
}

// The code point of a \u escape whose 'u' sits at p_str[index].
Error json_read_unicode_escape(const char32_t *p_str, int &index, char32_t &r_char, String &r_err_str) {
    // The caller leaves index on the 'u'.
    index++; // Past the 'u'.
    char32_t unit = 0;
    Error err = json_read_utf16_unit(p_str, index, unit, r_err_str);
    if (err != OK) {
        return err;
    }
    // A trail surrogate on its own cannot start a character.
    if (json_is_trail_surrogate(unit)) {
        r_err_str = "Invalid UTF-16 sequence in string, unpaired trail surrogate";
        return ERR_PARSE_ERROR;
    }
    if (!json_is_lead_surrogate(unit)) {
        r_char = unit;
        return OK;
    }
    if (p_str[index] != '\\' || p_str[index + 1] != 'u') {
        r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
        return ERR_PARSE_ERROR;
    }
    index += 2;
    char32_t trail = 0;
    err = json_read_utf16_unit(p_str, index, trail, r_err_str);
    if (err != OK) {
        return err;
    }
    if (!json_is_trail_surrogate(trail)) {
        r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
        return ERR_PARSE_ERROR;
    }
    r_char = 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
    return OK;
}

// The character a one-letter escape stands for; 0 when the letter is none.
char32_t json_simple_escape(char32_t p_char) {
    // Every mapped character is nonzero, which keeps 0 free as the no-match result.
    switch (p_char) {
        case '"':
        case '/':
        case '\\':
            return p_char;
        case 'b':
            return 0x08;
        case 'f':
            return 0x0C;
        case 'n':
            return 0x0A;
        case 'r':
            return 0x0D;
        case 't':
            return 0x09;
        default:
            return 0;
    }
}

// The string token whose opening quote sits at p_str[index].
Error json_read_string(const char32_t *p_str, int &index, int &line, String &r_value, String &r_err_str) {
    // Skips the opening quote; on success index ends just past the closing quote.
    index++;
    String str;
    while (true) {
        const char32_t c = p_str[index];
        if (c == 0) {
            r_err_str = "Unterminated string";
            return ERR_PARSE_ERROR;
        }
        if (c == '"') {
            index++;
            break;
        }
        if (c != '\\') {
            // Raw newlines inside a string are kept and still advance the line count, so later
            // error lines stay right.
            if (c == '\n') {
                line++;
            }
            str += c;
            index++;
            continue;
        }
        const char32_t next = p_str[index + 1];
        if (next == 0) {
            r_err_str = "Unterminated string";
            return ERR_PARSE_ERROR;
        }
        char32_t decoded = 0;
        // Moves index onto the 'u', where json_read_unicode_escape expects it.
        if (next == 'u') {
            index++;
            const Error err = json_read_unicode_escape(p_str, index, decoded, r_err_str);
            if (err != OK) {
                return err;
            }
        } else {
            decoded = json_simple_escape(next);
            if (decoded == 0) {
                r_err_str = "Invalid escape sequence";
                return ERR_PARSE_ERROR;
            }
            // Skips the backslash and the escape letter.
            index += 2;
        }
        str += decoded;
    }
    r_value = str;
    return OK;
}

void json_write_float(String &r_result, double p_value, bool p_full_precision) {
    // Infinities have no JSON form; they are written as a number with a huge exponent that keeps
    // the sign.
    if (std::isinf(p_value)) {
        r_result += p_value > 0 ? "1e99999" : "-1e99999";
        return;
    }
    if (std::isnan(p_value)) {
        // The flag is global, so only the first NaN of the process is reported, whichever
        // stringify call meets it.
        if (!json_nan_warned) {
            json_nan_warned = true;
            WARN_PRINT("`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be "
                       "represented in JSON, so the value has been replaced with `null`. This warning will not be "
                       "printed for any later NaN occurrences.");
        }
        r_result += "null";
        return;
    }
    // Also true for -0.0, which is written the same way.
    if (p_value == 0) {
        r_result += "0.0";
        return;
    }
    if (p_full_precision) {
        const String text = String::num_scientific(p_value);
        r_result += text;
        // A result with neither a point nor an exponent would read as an integer, so ".0" is
        // added; a text "3" would become "3.0".
        if (text.find(".") == -1 && text.find("e") == -1) {
            r_result += ".0";
        }
        return;
    }
    // Aims at about 15 significant digits: 123.456 has floor(log10) 2 and gets 12 decimals, 0.001
    // gets 17, and 1e20 would get -6, which is raised to the minimum of 1.
    const int decimals = MAX(1, 14 - int(std::floor(std::log10(std::fabs(p_value)))));
    r_result += String::num(p_value, decimals);
}

// The JSON escape of a text. The engine's escape writes a vertical tab as
// "\v", which JSON does not have; it becomes "\u000b" so that the text
// reads back.
void json_write_escaped(String &r_result, const String &p_text) {
    const String escaped = p_text.json_escape();
    const char32_t *src = escaped.get_data();
    const int len = escaped.length();
    for (int i = 0; i < len; i++) {
        // Escapes are copied as pairs, so an escaped backslash followed by a literal v is not
        // taken for \v; a lone backslash at the very end is copied as a plain character.
        if (src[i] == '\\' && i + 1 < len) {
            if (src[i + 1] == 'v') {
                r_result += "\\u000b";
            } else {
                r_result += src[i];
                r_result += src[i + 1];
            }
            i++;
            continue;
        }
        r_result += src[i];
    }
}

void json_write_indent(String &r_result, const String &p_indent, int p_times) {
    for (int i = 0; i < p_times; i++) {
        r_result += p_indent;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Parsing

Error JSON::_get_token(const char32_t *p_str, int &index, int p_len, Token &r_token, int &line, String &r_err_str) {
    // Empty input fails here instead of yielding EOF, so an empty document is a parse error.
    if (p_len <= 0) {
        r_err_str = "Unknown error getting token";
        return ERR_PARSE_ERROR;
    }
    static const TokenType punctuation[] = {
        TK_CURLY_BRACKET_OPEN, TK_CURLY_BRACKET_CLOSE, TK_BRACKET_OPEN, TK_BRACKET_CLOSE, TK_COLON, TK_COMMA};
    static const char32_t punctuation_chars[] = {'{', '}', '[', ']', ':', ','};
    // Scanning stops at the NUL terminator, not at p_len.
    while (true) {
        const char32_t c = p_str[index];
        if (c == 0) {
            r_token.type = TK_EOF;
            return OK;
        }
        // Every character code up to 32, the space and all control characters, is skipped as white
        // space.
        if (c <= 32) {
            if (c == '\n') {
                line++;
            }
            index++;
            continue;
        }
        // punctuation and punctuation_chars are parallel arrays of six entries.
        for (int i = 0; i < 6; i++) {
            if (c == punctuation_chars[i]) {
                r_token.type = punctuation[i];
                index++;
                return OK;
            }
        }
        if (c == '"') {
            String value;
            const Error err = json_read_string(p_str, index, line, value, r_err_str);
            if (err != OK) {
                return err;
            }
            r_token.type = TK_STRING;
            r_token.value = value;
            return OK;
        }
        if (c == '-' || char_is_digit(c)) {
            // String::to_float reports where it stopped, and index advances by exactly the
            // characters it consumed.
            const char32_t *end = nullptr;
            const double number = String::to_float(p_str + index, &end);
            index += int(end - (p_str + index));
            r_token.type = TK_NUMBER;
            r_token.value = number;
            return OK;
        }
        // Any run of ASCII letters is an identifier here; only _parse_value decides whether it is
        // true, false or null, so "nul" fails there, not here.
        if (char_is_ascii_alpha(c)) {
            String id;
            while (char_is_ascii_alpha(p_str[index])) {
                id += p_str[index];
                index++;
            }
            r_token.type = TK_IDENTIFIER;
            r_token.value = id;
            return OK;
        }
        r_err_str = "Unexpected character";
        return ERR_PARSE_ERROR;
    }
}

Error JSON::_parse_value(Variant &value, Token &token, const char32_t *p_str, int &index, int p_len, int &line,
                         int p_depth, String &r_err_str) {
    // p_depth rises by one for each nested array or object; the innermost value of [[1]] is parsed
    // at depth 2.
    if (p_depth > JSON_MAX_DEPTH) {
        r_err_str = "JSON structure is too deep";
        return ERR_OUT_OF_MEMORY;
    }
    switch (token.type) {
        case TK_CURLY_BRACKET_OPEN: {
            Dictionary d;
            // The opening token is already consumed, so the container reads its own tokens from
            // index; value is set only on success.
            const Error err = _parse_object(d, p_str, index, p_len, line, p_depth + 1, r_err_str);
            if (err == OK) {
                value = d;
            }
            return err;
        }
        case TK_BRACKET_OPEN: {
            Array a;
            const Error err = _parse_array(a, p_str, index, p_len, line, p_depth + 1, r_err_str);
            if (err == OK) {
                value = a;
            }
            return err;
        }
        case TK_IDENTIFIER: {
            const String id = token.value;
            if (id == "true") {
                value = true;
            } else if (id == "false") {
                value = false;
            } else if (id == "null") {
                value = Variant();
            } else {
                r_err_str = vformat("Expected 'true', 'false', or 'null', got '%s'", id);
                return ERR_PARSE_ERROR;
            }
            return OK;
        }
        // Numbers keep the double made by the tokenizer, so integers in the text arrive as floats.
        case TK_STRING:
        case TK_NUMBER:
            value = token.value;
            return OK;
        default:
            r_err_str = vformat("Expected value, got '%s'", String(tk_name[token.type]));
            return ERR_PARSE_ERROR;
    }
}

Error JSON::_parse_array(Array &array, const char32_t *p_str, int &index, int p_len, int &line, int p_depth,
                         String &r_err_str) {
    Token token;
    // need_comma is set after each element, so the next token must be ',' or ']'. Since ']' is
    // tested first, a comma just before ']' is accepted, as in [1,].
    bool need_comma = false;
    // Running past p_len without a ']' falls through to the error below.
    while (index < p_len) {
        Error err = _get_token(p_str, index, p_len, token, line, r_err_str);
        if (err != OK) {
            return err;
        }
        if (token.type == TK_BRACKET_CLOSE) {
            return OK;
        }
        if (need_comma) {
            if (token.type != TK_COMMA) {
                r_err_str = "Expected ','";
                return ERR_PARSE_ERROR;
            }
            need_comma = false;
            continue;
        }
        Variant v;
        err = _parse_value(v, token, p_str, index, p_len, line, p_depth, r_err_str);
        if (err != OK) {
            return err;
        }
        array.push_back(v);
        need_comma = true;
    }
    r_err_str = "Expected ']'";
    return ERR_PARSE_ERROR;
}

Error JSON::_parse_object(Dictionary &object, const char32_t *p_str, int &index, int p_len, int &line, int p_depth,
                          String &r_err_str) {
    // at_key turns false once a key and its ':' are read, so the next token is parsed as that
    // key's value; need_comma then requires ',' or '}' before another key.
    bool at_key = true;
    String key;
    Token token;
    bool need_comma = false;
    while (index < p_len) {
        Error err = _get_token(p_str, index, p_len, token, line, r_err_str);
        if (err != OK) {
            return err;
        }
        if (!at_key) {
            Variant v;
            err = _parse_value(v, token, p_str, index, p_len, line, p_depth, r_err_str);
            if (err != OK) {
                return err;
            }
            // A repeated key overwrites the earlier value.
            object[key] = v;
            need_comma = true;
            at_key = true;
            continue;
        }
        if (token.type == TK_CURLY_BRACKET_CLOSE) {
            return OK;
        }
        if (need_comma) {
            if (token.type != TK_COMMA) {
                r_err_str = "Expected '}' or ','";
                return ERR_PARSE_ERROR;
            }
            need_comma = false;
            continue;
        }
        if (token.type != TK_STRING) {
            r_err_str = "Expected key";
            return ERR_PARSE_ERROR;
        }
        key = token.value;
        // A key at the very end of the text leaves no room for ':', so the missing brace is
        // reported.
        if (index >= p_len) {
            break;
        }
        err = _get_token(p_str, index, p_len, token, line, r_err_str);
        if (err != OK) {
            return err;
        }
        if (token.type != TK_COLON) {
            r_err_str = "Expected ':'";
            return ERR_PARSE_ERROR;
        }
        at_key = false;
    }
    r_err_str = "Expected '}'";
    return ERR_PARSE_ERROR;
}

Error JSON::_parse_string(const String &p_json, Variant &r_ret, String &r_err_str, int &r_err_line) {
    const char32_t *str = p_json.get_data();
    int index = 0;
    const int len = p_json.length();
    Token token;
    // Lines are counted from 0 through r_err_line.
    r_err_line = 0;
    Error err = _get_token(str, index, len, token, r_err_line, r_err_str);
    if (err != OK) {
        return err;
    }
    err = _parse_value(r_ret, token, str, index, len, r_err_line, 0, r_err_str);
    if (err != OK) {
        return err;
    }
    // A _get_token error and any token other than EOF are both reported as Expected 'EOF', and the
    // parsed value is dropped.
    if (index < len) {
        // Only white space may follow the value.
        err = _get_token(str, index, len, token, r_err_line, r_err_str);
        if (err != OK || token.type != TK_EOF) {
            r_err_str = "Expected 'EOF'";
            r_ret = Variant();
            return ERR_PARSE_ERROR;
        }
    }
    return OK;
}

Error JSON::parse(const String &p_json_string, bool p_keep_text) {
    // data, error_message and error_line are written directly; error_line is zeroed on success.
    const Error err = _parse_string(p_json_string, data, error_message, error_line);
    if (err == OK) {
        error_line = 0;
    }
    // Without p_keep_text the stored text is left as it was.
    if (p_keep_text) {
        text = p_json_string;
    }
    return err;
}

Variant JSON::parse_string(const String &p_json_string) {
    // A throwaway instance does the parsing; on failure its line and message are logged and null
    // is returned.
    Ref<JSON> json;
    json.instantiate();
    const Error error = json->parse(p_json_string);
    ERR_FAIL_COND_V_MSG(
        error != Error::OK, Variant(),
        vformat("Parse JSON failed. Error at line %d: %s", json->get_error_line(), json->get_error_message()));
    return json->get_data();
}

void JSON::set_data(const Variant &p_data) {
    data = p_data;
    // text is cleared because it no longer describes data.
    text = String();
}

// ---------------------------------------------------------------------------
// Writing

void JSON::_stringify(String &r_result, const Variant &p_var, const String &p_indent, int p_cur_indent,
                      bool p_sort_keys, HashSet<uint64_t> &p_markers, bool p_full_precision) {
    // Nesting past the bound writes "..." in place of the value and stops with an error.
    if (p_cur_indent > JSON_MAX_DEPTH) {
        r_result += "...";
        ERR_FAIL_MSG("JSON structure is too deep. Bailing.");
    }
    // An empty indent gives compact output with no newlines and no space after ':'; with indent
    // "\t", [1,2] becomes "[\n\t1,\n\t2\n]".
    const char *line_end = p_indent.is_empty() ? "" : "\n";
    const char *colon = p_indent.is_empty() ? ":" : ": ";

    switch (p_var.get_type()) {
        case Variant::NIL:
            r_result += "null";
            return;
        case Variant::BOOL:
            r_result += bool(p_var) ? "true" : "false";
            return;
        case Variant::INT:
            r_result += itos(int64_t(p_var));
            return;
        case Variant::FLOAT:
            json_write_float(r_result, double(p_var), p_full_precision);
            return;
        // Packed arrays are converted to Array and written as plain JSON arrays.
        case Variant::PACKED_INT32_ARRAY:
        case Variant::PACKED_INT64_ARRAY:
        case Variant::PACKED_FLOAT32_ARRAY:
        case Variant::PACKED_FLOAT64_ARRAY:
        case Variant::PACKED_STRING_ARRAY:
        case Variant::ARRAY: {
            const Array a = p_var;
            // p_markers holds the ids of the containers on the current path. An id is inserted
            // before the children and erased after them, so one container may appear in two
            // siblings but not inside itself, where a placeholder string is written instead.
            if (p_markers.has(a.id())) {
                r_result += "\"[...]\"";
                ERR_FAIL_MSG("Converting circular structure to JSON.");
            }
            // Empty arrays are written as [] with no newline or indent.
            if (a.is_empty()) {
                r_result += "[]";
                return;
            }
            r_result += "[";
            r_result += line_end;
            p_markers.insert(a.id());
            for (int i = 0; i < a.size(); i++) {
                if (i > 0) {
                    r_result += ",";
                    r_result += line_end;
                }
                json_write_indent(r_result, p_indent, p_cur_indent + 1);
                _stringify(r_result, a[i], p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
            }
            r_result += line_end;
            json_write_indent(r_result, p_indent, p_cur_indent);
            r_result += "]";
            p_markers.erase(a.id());
            return;
        }
        case Variant::DICTIONARY: {
            const Dictionary d = p_var;
            if (p_markers.has(d.id())) {
                r_result += "\"{...}\"";
                ERR_FAIL_MSG("Converting circular structure to JSON.");
            }
            r_result += "{";
            r_result += line_end;
            p_markers.insert(d.id());
            // With p_sort_keys the keys follow StringLikeVariantOrder; otherwise they follow the
            // dictionary's own order.
            LocalVector<Variant> keys = d.get_key_list();
            if (p_sort_keys) {
                keys.sort_custom<StringLikeVariantOrder>();
            }
            bool first = true;
            for (const Variant &key : keys) {
                if (!first) {
                    r_result += ",";
                    r_result += line_end;
                }
                first = false;
                json_write_indent(r_result, p_indent, p_cur_indent + 1);
                // Every key goes through String(key) and is written as a JSON string, so a key 1
                // becomes "1".
                _stringify(r_result, String(key), p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
                r_result += colon;
                _stringify(r_result, d[key], p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
            }
            r_result += line_end;
            json_write_indent(r_result, p_indent, p_cur_indent);
            r_result += "}";
            p_markers.erase(d.id());
            return;
        }
        default:
            // Any other type is written as its String conversion, quoted and escaped.
            r_result += "\"";
            json_write_escaped(r_result, String(p_var));
            r_result += "\"";
            return;
    }
}

String JSON::stringify(const Variant &p_var, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
    String result;
    // Each call starts a fresh marker set, so cycle detection begins empty.
    HashSet<uint64_t> markers;
    _stringify(result, p_var, p_indent, 0, p_sort_keys, markers, p_full_precision);
    return result;
}

// ---------------------------------------------------------------------------
// Script interface

void JSON::_bind_methods() {
    // The DEFVAL values match the C++ defaults in the header, so scripts get the same optional
    // arguments.
    ClassDB::bind_static_method("JSON", "stringify", &JSON::stringify, DEFVAL(""), DEFVAL(true), DEFVAL(false));
    ClassDB::bind_static_method("JSON", "parse_string", &JSON::parse_string);
    ClassDB::bind_method("parse", &JSON::parse, DEFVAL(false));
    ClassDB::bind_method("get_data", &JSON::get_data);
    ClassDB::bind_method("set_data", &JSON::set_data);
    ClassDB::bind_method("get_parsed_text", &JSON::get_parsed_text);
    ClassDB::bind_method("get_error_line", &JSON::get_error_line);
    ClassDB::bind_method("get_error_message", &JSON::get_error_message);
    ClassDB::bind_static_method("JSON", "from_native", &JSON::from_native, DEFVAL(false));
    ClassDB::bind_static_method("JSON", "to_native", &JSON::to_native, DEFVAL(false));

    // Exposes data as a property whose setter is set_data, so assigning it also clears the kept
    // text.
    ADD_PROPERTY(PropertyInfo(Variant::NIL, "data", PROPERTY_HINT_NONE, "",
                              PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT),
                 "set_data", "get_data");
}
