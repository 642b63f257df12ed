/*
 * Answers case and identifier questions about single code points and converts whole strings to
 * upper or lower case. ASCII is decided inline, and every other code point is looked up by binary
 * search in sorted tables. to_upper and to_lower map each code point one-to-one, so the result
 * always has the input's length.
 */
#include "core/string/char_case_tables.h"
#include "core/string/char_identifier_tables.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"

#include <algorithm>
#include <iterator>

namespace {

// The table must be sorted by from with no duplicates for lower_bound to work; a code point absent
// from the table maps to itself.
char32_t ustring_case_map(const UStringCasePair *p_begin, const UStringCasePair *p_end, char32_t p_char) {
    const UStringCasePair *found = std::lower_bound(
        p_begin, p_end, p_char, [](const UStringCasePair &p_pair, char32_t p_key) { return p_pair.from < p_key; });
    return found != p_end && found->from == p_char ? found->to : p_char;
}

// The ranges must be sorted and disjoint: this finds the first range ending at or after p_char,
// then checks that it starts at or before it.
bool ustring_case_in_ranges(const UStringCodeRange *p_begin, const UStringCodeRange *p_end, char32_t p_char) {
    const UStringCodeRange *found = std::lower_bound(
        p_begin, p_end, p_char, [](const UStringCodeRange &p_range, char32_t p_key) { return p_range.last < p_key; });
    return found != p_end && found->first <= p_char;
}

template <char32_t (*MAP)(char32_t)>
String ustring_case_convert(const String &p_text) {
    const int len = p_text.length();
    if (len == 0) {
        // Empty input comes back unchanged, with no allocation.
        return p_text;
    }
    String out;
    // If the allocation fails, the error is reported and the input comes back unmapped.
    ERR_FAIL_COND_V(out.resize(len + 1) != OK, p_text);
    char32_t *dst = out.ptrw();
    const char32_t *src = p_text.get_data();
    for (int i = 0; i < len; i++) {
        dst[i] = MAP(src[i]);
    }
    dst[len] = 0;
    return out;
}

} // namespace

bool char_is_upper(char32_t p_char) {
    // ASCII answers without the table: most identifiers are ASCII.
    if (p_char < 0x80) {
        return p_char >= 'A' && p_char <= 'Z';
    }
    return ustring_case_in_ranges(std::begin(USTRING_UPPER_RANGES), std::end(USTRING_UPPER_RANGES), p_char);
}

bool char_is_lower(char32_t p_char) {
    if (p_char < 0x80) {
        return p_char >= 'a' && p_char <= 'z';
    }
    return ustring_case_in_ranges(std::begin(USTRING_LOWER_RANGES), std::end(USTRING_LOWER_RANGES), p_char);
}

bool char_is_identifier_start(char32_t p_char) {
    if (p_char < 0x80) {
        return char_is_ascii_alpha(p_char) || p_char == '_';
    }
    return ustring_case_in_ranges(std::begin(USTRING_XID_START), std::end(USTRING_XID_START), p_char);
}

bool char_is_identifier_continue(char32_t p_char) {
    if (p_char < 0x80) {
        return char_is_ascii_alphanumeric(p_char) || p_char == '_';
    }
    return ustring_case_in_ranges(std::begin(USTRING_XID_CONTINUE), std::end(USTRING_XID_CONTINUE), p_char);
}

char32_t String::char_uppercase(char32_t p_char) {
    if (p_char < 0x80) {
        // 'a' (97) minus 32 gives 'A' (65).
        return p_char >= 'a' && p_char <= 'z' ? p_char - 32 : p_char;
    }
    return ustring_case_map(std::begin(USTRING_UPPER_MAP), std::end(USTRING_UPPER_MAP), p_char);
}

char32_t String::char_lowercase(char32_t p_char) {
    if (p_char < 0x80) {
        return p_char >= 'A' && p_char <= 'Z' ? p_char + 32 : p_char;
    }
    return ustring_case_map(std::begin(USTRING_LOWER_MAP), std::end(USTRING_LOWER_MAP), p_char);
}

String String::to_upper() const {
    return ustring_case_convert<&String::char_uppercase>(*this);
}

String String::to_lower() const {
    return ustring_case_convert<&String::char_lowercase>(*this);
}
