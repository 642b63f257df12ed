/*
 * Declares the JSON resource. An instance holds data, and the source text only when parse is asked
 * to keep it. parse fills data together with error_message and error_line through _parse_string,
 * while set_data replaces data and drops the text. stringify and parse_string are static and touch
 * no instance, and from_native and to_native call their private recursive forms with a starting
 * depth of 0.
 */
#pragma once

#include "core/io/resource.h"
#include "core/templates/hash_set.h"

// A resource holding one value, with the JSON text parser and writer and the
// mapping of typed engine values onto plain JSON values. Parse errors are
// stored (message and 0-based line), not reported.
class JSON : public Resource {
    ZYCLASS(JSON, Resource);

public:
    // The order must match tk_name in json.cpp, which is indexed by these values.
    enum TokenType {
        TK_CURLY_BRACKET_OPEN,
        TK_CURLY_BRACKET_CLOSE,
        TK_BRACKET_OPEN,
        TK_BRACKET_CLOSE,
        TK_IDENTIFIER,
        TK_STRING,
        TK_NUMBER,
        TK_COLON,
        TK_COMMA,
        TK_EOF,
        // A count rather than a token; it sizes tk_name.
        TK_MAX
    };

    struct Token {
        TokenType type = TK_EOF;
        // Holds the decoded text of strings and identifiers and the double of numbers; punctuation
        // leaves it unset.
        Variant value;
    };

    static const char *tk_name[TK_MAX];

private:
    // Source text of the last parse that kept it; set_data clears it.
    String text;
    Variant data;
    String error_message;
    // Set to 0 after a successful parse.
    int error_line = 0;

    static Error _get_token(const char32_t *p_str, int &index, int p_len, Token &r_token, int &line, String &r_err_str);
    static Error _parse_value(Variant &value, Token &token, const char32_t *p_str, int &index, int p_len, int &line,
                              int p_depth, String &r_err_str);
    static Error _parse_array(Array &array, const char32_t *p_str, int &index, int p_len, int &line, int p_depth,
                              String &r_err_str);
    static Error _parse_object(Dictionary &object, const char32_t *p_str, int &index, int p_len, int &line, int p_depth,
                               String &r_err_str);
    static void _stringify(String &r_result, const Variant &p_var, const String &p_indent, int p_cur_indent,
                           bool p_sort_keys, HashSet<uint64_t> &p_markers, bool p_full_precision);

    static Variant _from_native(const Variant &p_variant, bool p_full_objects, int p_depth);
    static Variant _to_native(const Variant &p_json, bool p_allow_objects, int p_depth);

protected:
    static void _bind_methods();

public:
    // Public so callers can parse without a JSON instance; results and errors go to the output
    // arguments.
    static Error _parse_string(const String &p_json, Variant &r_ret, String &r_err_str, int &r_err_line);

    Error parse(const String &p_json_string, bool p_keep_text = false);
    String get_parsed_text() const { return text; }

    static String stringify(const Variant &p_var, const String &p_indent = "", bool p_sort_keys = true,
                            bool p_full_precision = false);
    static Variant parse_string(const String &p_json_string);

    Variant get_data() const { return data; }
    void set_data(const Variant &p_data);
    int get_error_line() const { return error_line; }
    String get_error_message() const { return error_message; }

    static Variant from_native(const Variant &p_variant, bool p_full_objects = false) {
        return _from_native(p_variant, p_full_objects, 0);
    }
    static Variant to_native(const Variant &p_json, bool p_allow_objects = false) {
        return _to_native(p_json, p_allow_objects, 0);
    }
};
