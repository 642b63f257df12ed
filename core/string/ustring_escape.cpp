/*
 * Converts strings to and from escaped forms: C and JSON backslash escapes, XML entities,
 * percent-encoded URIs and quoted property names, plus checks and repairs for identifiers and node
 * names. The backslash and XML escapes run as chains of whole-string replace calls over the step
 * tables, so the order of each table decides the result. xml_unescape instead scans once to count
 * and once to write, decoding named and numeric entities through ustring_escape_xml_entity. URI
 * encoding and decoding work on the UTF-8 bytes and rebuild the string from them.
 */
#include "core/string/char_utils.h"
#include "core/string/ustring.h"

#include <cstdlib>
#include <iterator>

namespace {

// One step of a replacement chain.
struct UStringEscapeStep {
    const char *from;
    const char *to;
};

// The order is part of the behaviour: escaping doubles the backslash first, unescaping resolves it last.
constexpr UStringEscapeStep USTRING_C_ESCAPE[] = {
    {"\\", "\\\\"}, {"\a", "\\a"}, {"\b", "\\b"}, {"\f", "\\f"}, {"\n", "\\n"},
    {"\r", "\\r"},  {"\t", "\\t"}, {"\v", "\\v"}, {"'", "\\'"},  {"\"", "\\\""},
};
constexpr UStringEscapeStep USTRING_C_UNESCAPE[] = {
    {"\\a", "\a"}, {"\\b", "\b"}, {"\\f", "\f"}, {"\\n", "\n"},  {"\\r", "\r"},
    {"\\t", "\t"}, {"\\v", "\v"}, {"\\'", "'"},  {"\\\"", "\""}, {"\\\\", "\\"},
};
// Multiline escaping leaves newlines and other control characters raw and only protects
// backslashes and double quotes.
constexpr UStringEscapeStep USTRING_C_ESCAPE_MULTILINE[] = {{"\\", "\\\\"}, {"\"", "\\\""}};
// The C table without \a and the single quote.
constexpr UStringEscapeStep USTRING_JSON_ESCAPE[] = {
    {"\\", "\\\\"}, {"\b", "\\b"}, {"\f", "\\f"}, {"\n", "\\n"},
    {"\r", "\\r"},  {"\t", "\\t"}, {"\v", "\\v"}, {"\"", "\\\""},
};
// '&' comes first so the '&' of entities written by later steps is not escaped again;
// xml_escape(false) runs only '&', '<' and '>'.
constexpr UStringEscapeStep USTRING_XML_ESCAPE[] = {
    {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"'", "&apos;"}, {"\"", "&quot;"},
};
constexpr int USTRING_XML_ESCAPE_PLAIN = 3; // The steps without the quotes.

// Named entities with the length of their text, '&' and ';' included.
struct UStringXmlEntity {
    const char *text;
    int length;
    char32_t value;
};
// Looked up only after a '&' is found; each length counts the whole text, so "&amp;" spans 5
// units.
constexpr UStringXmlEntity USTRING_XML_ENTITIES[] = {
    {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

template <size_t N>
String ustring_escape_chain(const String &p_text, const UStringEscapeStep (&p_steps)[N], size_t p_count = N) {
    String out = p_text;
    for (size_t i = 0; i < p_count; i++) {
        out = out.replace(p_steps[i].from, p_steps[i].to);
    }
    return out;
}

// Compares p_length ASCII bytes against code points, failing when fewer than p_length units
// remain.
bool ustring_escape_has_at(const char32_t *p_src, int p_left, const char *p_text, int p_length) {
    if (p_left < p_length) {
        return false;
    }
    for (int i = 0; i < p_length; i++) {
        if (p_src[i] != char32_t(uint8_t(p_text[i]))) {
            return false;
        }
    }
    return true;
}

// Decodes the entity at p_src ('&' there, p_left units from it on). Returns the units it spans, or 0 when the '&'
// stays as it is.
int ustring_escape_xml_entity(const char32_t *p_src, int p_left, char32_t &r_value) {
    // Four units is the shortest entity, as in "&lt;" or "&#1;".
    if (p_left < 4) {
        return 0;
    }
    if (p_src[1] == '#') {
        uint64_t value = 0;
        int i = 2;
        // Hex needs a lowercase 'x' and at least one digit; the guard before each shift keeps the
        // value within 32 bits and otherwise returns 0 so the text stays literal.
        if (p_src[2] == 'x') {
            for (i = 3; i < p_left && char_is_hex_digit(p_src[i]); i++) {
                if (value > 0x0fffffff) {
                    return 0;
                }
                const char32_t c = p_src[i];
                // (c | 0x20) lowers an ASCII capital, so one subtraction serves both 'A'-'F' and
                // 'a'-'f'.
                value = (value << 4) | uint64_t(char_is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
            }
            if (i == 3) {
                return 0;
            }
        } else {
            while (i < p_left && char_is_digit(p_src[i])) {
                i++;
            }
            if (i == 2) {
                return 0;
            }
            const int64_t parsed = String::to_int(p_src + 2, i - 2, true);
            // Decimal values must fit in 32 bits and be at least 1.
            if (parsed < 1 || parsed > 4294967295ll) {
                return 0;
            }
            value = uint64_t(parsed);
        }
        // A closing ';' is required and zero is rejected: "&#x41;" reaches ';' with i at 5 and
        // returns a span of 6.
        if (i >= p_left || p_src[i] != ';' || value == 0) {
            return 0;
        }
        r_value = char32_t(value);
        return i + 1;
    }
    for (const UStringXmlEntity &entity : USTRING_XML_ENTITIES) {
        if (ustring_escape_has_at(p_src, p_left, entity.text, entity.length)) {
            r_value = entity.value;
            return entity.length;
        }
    }
    return 0;
}

// The unreserved URI set; every other byte is percent-encoded.
_FORCE_INLINE_ bool ustring_escape_uri_kept(uint8_t p_byte) {
    return char_is_ascii_alphanumeric(p_byte) || p_byte == '-' || p_byte == '.' || p_byte == '_' || p_byte == '~';
}

_FORCE_INLINE_ bool ustring_escape_uri_digit_or_upper(uint8_t p_byte) {
    return char_is_digit(p_byte) || (p_byte >= 'A' && p_byte <= 'Z');
}

// Works on UTF-8 bytes, so a multi-byte character sent as several %XX groups becomes one code
// point again when the bytes are read back as UTF-8.
String ustring_escape_uri_decode(const String &p_text, bool p_plus_is_space) {
    const CharString src = p_text.utf8();
    const int len = src.length();
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(src.get_data());
    CharString out;
    for (int i = 0; i < len; i++) {
        const uint8_t c = bytes[i];
        // Only a '%' with two bytes after it is decoded, and only digits and capitals count as hex
        // digits, so "%2F" decodes; if the first byte fails, the '%' is kept as an ordinary
        // character.
        if (c == '%' && len - i > 2) {
            const uint8_t first = bytes[i + 1];
            const uint8_t second = bytes[i + 2];
            if (!ustring_escape_uri_digit_or_upper(first)) {
                out += char(c);
            } else if (ustring_escape_uri_digit_or_upper(second)) {
                const char pair[3] = {char(first), char(second), 0};
                out += char(std::strtol(pair, nullptr, 16));
                i += 2;
            }
            // A digit or capital followed by anything else: the '%' is dropped.
        } else if (c == '+' && p_plus_is_space) {
            out += ' ';
        } else {
            out += char(c);
        }
    }
    return String::utf8(out.get_data(), out.length());
}

// Anything outside printable ASCII 0x21..0x7e, or one of " ; = [ ], forces quoting.
bool ustring_escape_needs_quotes(char32_t p_char) {
    return p_char < 0x21 || p_char > 0x7e || p_char == '"' || p_char == ';' || p_char == '=' || p_char == '[' ||
           p_char == ']';
}

bool ustring_escape_node_name_forbidden(char32_t p_char) {
    return p_char == '"' || p_char == '%' || p_char == '.' || p_char == '/' || p_char == ':' || p_char == '@';
}

} // namespace

String String::c_escape() const {
    return ustring_escape_chain(*this, USTRING_C_ESCAPE);
}

String String::c_escape_multiline() const {
    return ustring_escape_chain(*this, USTRING_C_ESCAPE_MULTILINE);
}

String String::c_unescape() const {
    return ustring_escape_chain(*this, USTRING_C_UNESCAPE);
}

String String::json_escape() const {
    return ustring_escape_chain(*this, USTRING_JSON_ESCAPE);
}

String String::xml_escape(bool p_escape_quotes) const {
    return ustring_escape_chain(*this, USTRING_XML_ESCAPE,
                                p_escape_quotes ? std::size(USTRING_XML_ESCAPE) : USTRING_XML_ESCAPE_PLAIN);
}

// Unknown or malformed entities leave their '&' as a plain character, and scanning resumes right
// after it.
String String::xml_unescape() const {
    const int len = length();
    const char32_t *src = get_data();
    // First pass counts, the second writes into a buffer allocated once.
    int64_t out_len = 0;
    for (int i = 0; i < len; out_len++) {
        char32_t value;
        const int span = src[i] == '&' ? ustring_escape_xml_entity(src + i, len - i, value) : 0;
        i += span > 0 ? span : 1;
    }
    // Equal counts mean no entity was decoded, since each decoded entity spans more than one unit.
    if (out_len == len) {
        return *this;
    }
    String out;
    ERR_FAIL_COND_V(out.resize(out_len + 1) != OK, String());
    char32_t *dst = out.ptrw();
    for (int i = 0; i < len;) {
        // value starts as the source unit and is overwritten only by a decoded entity.
        char32_t value = src[i];
        const int span = src[i] == '&' ? ustring_escape_xml_entity(src + i, len - i, value) : 0;
        *dst++ = value;
        i += span > 0 ? span : 1;
    }
    *dst = 0;
    return out;
}

// Each byte outside the unreserved set becomes '%' and two uppercase hex digits, so a space gives
// "%20".
String String::uri_encode() const {
    static constexpr char hex[] = "0123456789ABCDEF";
    const CharString src = utf8();
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(src.get_data());
    CharString out;
    for (int i = 0; i < src.length(); i++) {
        const uint8_t c = bytes[i];
        if (ustring_escape_uri_kept(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return String(out.get_data());
}

String String::uri_decode() const {
    return ustring_escape_uri_decode(*this, true);
}

String String::uri_file_decode() const {
    return ustring_escape_uri_decode(*this, false);
}

// As soon as one code point needs it, the whole name is quoted with its backslashes and double
// quotes escaped; otherwise it is returned unchanged.
String String::property_name_encode() const {
    for (const char32_t *c = get_data(); *c; c++) {
        if (ustring_escape_needs_quotes(*c)) {
            return "\"" + c_escape_multiline() + "\"";
        }
    }
    return *this;
}

// Non-empty, no leading digit, and only ASCII letters, digits and '_'.
bool String::is_valid_ascii_identifier() const {
    const int len = length();
    if (len == 0 || char_is_digit(get_data()[0])) {
        return false;
    }
    for (int i = 0; i < len; i++) {
        const char32_t c = get_data()[i];
        if (!char_is_ascii_alphanumeric(c) && c != '_') {
            return false;
        }
    }
    return true;
}

bool String::is_valid_unicode_identifier() const {
    const int len = length();
    if (len == 0 || !char_is_identifier_start(get_data()[0])) {
        return false;
    }
    for (int i = 1; i < len; i++) {
        if (!char_is_identifier_continue(get_data()[i])) {
            return false;
        }
    }
    return true;
}

// An empty string becomes "_", a first character that cannot start an identifier gets "_" put in
// front, and each remaining code point that cannot continue one is replaced by '_'.
String String::validate_unicode_identifier() const {
    if (is_empty()) {
        return "_";
    }
    String out = char_is_identifier_start(get_data()[0]) ? *this : "_" + *this;
    const int len = out.length();
    char32_t *dst = nullptr;
    for (int i = 0; i < len; i++) {
        if (!char_is_identifier_continue(out[i])) {
            // Write access is requested only once the first replacement is needed.
            if (!dst) {
                dst = out.ptrw();
            }
            dst[i] = '_';
        }
    }
    return out;
}

// Replaces each of " % . / : @ with '_'; the scan finds the first one, so a name without any is
// returned as it is.
String String::validate_node_name() const {
    const int len = length();
    const char32_t *src = get_data();
    int first = 0;
    while (first < len && !ustring_escape_node_name_forbidden(src[first])) {
        first++;
    }
    if (first == len) {
        return *this;
    }
    String out = *this;
    char32_t *dst = out.ptrw();
    for (int i = first; i < len; i++) {
        if (ustring_escape_node_name_forbidden(dst[i])) {
            dst[i] = '_';
        }
    }
    return out;
}
