/*
 * Implements String's orderings, wildcard matching, fuzzy similarity and word-style conversions.
 * Each comparison walks two zero-terminated buffers from get_data() with a code-point map chosen
 * at compile time: the identity for case-sensitive forms, or char_uppercase for the nocase ones.
 * File order is layered on natural order, which in turn relies on digit-run comparison. The
 * word-style converters share _separate_compound_words(), which lowercases the text, turns
 * separators into spaces and adds a space at each word boundary. The capitalized, camel, pascal,
 * snake and kebab forms then reshape that output.
 */
#include "core/string/char_utils.h"
#include "core/string/ustring.h"

namespace {

// Identity map used by the case-sensitive instantiations.
_FORCE_INLINE_ char32_t ustring_cmp_same(char32_t p_char) {
    return p_char;
}

template <char32_t (*MAP)(char32_t)>
int ustring_cmp_plain(const char32_t *p_a, const char32_t *p_b) {
    for (;; p_a++, p_b++) {
        // The right side is checked first, so two ends reached together give 0.
        if (*p_b == 0) {
            return *p_a ? 1 : 0;
        }
        if (*p_a == 0) {
            return -1;
        }
        const char32_t a = MAP(*p_a);
        const char32_t b = MAP(*p_b);
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
}

// Compares the digit runs at the two cursors by value (leading zeros ignored) and moves both past their runs
// when they are equal.
int ustring_cmp_digit_runs(const char32_t *&r_a, const char32_t *&r_b) {
    // Skipping zeros makes "007" and "7" equal runs.
    while (*r_a == '0') {
        r_a++;
    }
    while (*r_b == '0') {
        r_b++;
    }
    const char32_t *a_end = r_a;
    const char32_t *b_end = r_b;
    while (char_is_digit(*a_end)) {
        a_end++;
    }
    while (char_is_digit(*b_end)) {
        b_end++;
    }
    const ptrdiff_t a_len = a_end - r_a;
    const ptrdiff_t b_len = b_end - r_b;
    // Once zeros are dropped, the longer run is the larger number: "10" beats "9" without parsing,
    // so runs of any length compare without overflow.
    if (a_len != b_len) {
        return a_len < b_len ? -1 : 1;
    }
    for (ptrdiff_t i = 0; i < a_len; i++) {
        if (r_a[i] != r_b[i]) {
            return r_a[i] < r_b[i] ? -1 : 1;
        }
    }
    // The cursors move only on a tie; on a difference the caller returns at once.
    r_a = a_end;
    r_b = b_end;
    return 0;
}

// Natural order from the two cursors: leading dots first, then digit runs by value before everything else.
template <char32_t (*MAP)(char32_t)>
int ustring_cmp_natural(const char32_t *p_a, const char32_t *p_b) {
    // Dots are consumed in lockstep, and the side that runs out of dots first sorts after: a="a",
    // b=".a" returns 1, so ".a" comes before "a".
    while (*p_a == '.' || *p_b == '.') {
        if (*p_a != '.') {
            return 1;
        }
        if (*p_b != '.') {
            return -1;
        }
        p_a++;
        p_b++;
        // If either string ends inside the dots, the longer one is greater: "." against ".." gives
        // -1.
        if (*p_a == 0 || *p_b == 0) {
            return *p_a ? 1 : (*p_b ? -1 : 0);
        }
    }
    while (*p_a) {
        if (*p_b == 0) {
            return 1;
        }
        const bool a_digit = char_is_digit(*p_a);
        const bool b_digit = char_is_digit(*p_b);
        // A digit sorts before any non-digit: "1" comes before "a".
        if (a_digit != b_digit) {
            return a_digit ? -1 : 1;
        }
        if (a_digit) {
            // "file2" against "file10": the runs are "2" and "10", lengths 1 and 2, so the result
            // is -1. On a tie both cursors have moved past raw runs of possibly different lengths,
            // so "a007b" and "a7b" compare equal.
            const int runs = ustring_cmp_digit_runs(p_a, p_b);
            if (runs != 0) {
                return runs;
            }
            continue;
        }
        const char32_t a = MAP(*p_a);
        const char32_t b = MAP(*p_b);
        if (a != b) {
            return a < b ? -1 : 1;
        }
        p_a++;
        p_b++;
    }
    // Here a is finished; the result is a tie only if b is finished too.
    return *p_b ? -1 : 0;
}

// Dotted names first, then names with leading underscores, then natural order.
template <char32_t (*MAP)(char32_t)>
int ustring_cmp_file(const char32_t *p_a, const char32_t *p_b) {
    // Underscores are consumed in lockstep while either side has one and the other has not ended.
    while ((*p_a == '_' && *p_b) || (*p_a && *p_b == '_')) {
        if (*p_a != '_') {
            // Here only b is at '_': a dot-led a goes first, and anything else goes after the
            // underscore name, so "_x" comes before "x".
            return *p_a == '.' ? -1 : 1;
        }
        if (*p_b != '_') {
            return *p_b == '.' ? 1 : -1;
        }
        p_a++;
        p_b++;
    }
    return ustring_cmp_natural<MAP>(p_a, p_b);
}

// Recursive glob: '*' matches any run including an empty one, '?' matches one code point other
// than '.', and everything else matches literally (compared uppercased when case-insensitive).
bool ustring_glob(const char32_t *p_pattern, const char32_t *p_subject, bool p_case_sensitive) {
    for (;; p_pattern++, p_subject++) {
        switch (*p_pattern) {
            case 0:
                return *p_subject == 0;
            case '*':
                // Tries the rest of the pattern at every position including the terminator, so a
                // trailing '*' also matches an empty tail.
                for (;; p_subject++) {
                    if (ustring_glob(p_pattern + 1, p_subject, p_case_sensitive)) {
                        return true;
                    }
                    if (*p_subject == 0) {
                        return false;
                    }
                }
            case '?':
                if (*p_subject == 0 || *p_subject == '.') {
                    return false;
                }
                break;
            default:
                if (p_case_sensitive ? *p_pattern != *p_subject
                                     : String::char_uppercase(*p_pattern) != String::char_uppercase(*p_subject)) {
                    return false;
                }
        }
    }
}

_FORCE_INLINE_ bool ustring_is_word_separator(char32_t p_char) {
    return char_is_space(p_char) || p_char == '-' || p_char == '_' || p_char == 0x2010 || p_char == 0x2011;
}

// A boundary before p_i, from the classes of the code points around it.
bool ustring_word_boundary(const char32_t *p_text, int p_len, int p_i) {
    // Needs 1 <= p_i < p_len, since it reads p_text[p_i - 1]. "fooBar" breaks before 'B'.
    // "HTTPServer" breaks before 'S', an upper after an upper with a lower next, giving "http
    // server". "Node2D" breaks only before '2', because 'D' has no lowercase after it.
    const char32_t prev = p_text[p_i - 1];
    const char32_t cur = p_text[p_i];
    const bool next_lower = p_i + 1 < p_len && char_is_lower(p_text[p_i + 1]);
    const bool prev_letter = char_is_upper(prev) || char_is_lower(prev);
    if (char_is_digit(cur) && prev_letter) {
        return true;
    }
    // A digit followed by two lowercase letters starts a word: in "v2abc" the break falls before
    // 'a'.
    if (char_is_digit(prev) && char_is_lower(cur) && next_lower) {
        return true;
    }
    if (char_is_upper(cur)) {
        if (char_is_lower(prev)) {
            return true;
        }
        return (char_is_upper(prev) || char_is_digit(prev)) && next_lower;
    }
    return false;
}

// The non-empty space-separated pieces of the stripped compound words, with their first code point mapped:
// p_first_map for piece 0, p_other_map for the others, p_separator between pieces.
String ustring_styled_words(const String &p_text, char32_t (*p_first_map)(char32_t), char32_t (*p_other_map)(char32_t),
                            const char *p_separator) {
    // Stripping first keeps separators at either end from producing edge pieces.
    const String words = p_text._separate_compound_words().strip_edges(true, true);
    const int count = words.get_slice_count(" ");
    String out;
    bool first_piece = true;
    for (int k = 0; k < count; k++) {
        String piece = words.get_slicec(' ', k);
        // Runs of separators produce empty pieces, which are dropped.
        if (piece.is_empty()) {
            continue;
        }
        // Only the piece with k == 0 gets p_first_map, which is how to_camel_case lowercases its
        // first letter.
        piece.ptrw()[0] = (k == 0 ? p_first_map : p_other_map)(piece[0]);
        if (!first_piece) {
            out += p_separator;
        }
        out += piece;
        first_piece = false;
    }
    return out;
}

} // namespace

int String::casecmp_to(const String &p_str) const {
    return ustring_cmp_plain<ustring_cmp_same>(get_data(), p_str.get_data());
}

int String::nocasecmp_to(const String &p_str) const {
    return ustring_cmp_plain<&String::char_uppercase>(get_data(), p_str.get_data());
}

int String::naturalcasecmp_to(const String &p_str) const {
    return ustring_cmp_natural<ustring_cmp_same>(get_data(), p_str.get_data());
}

int String::naturalnocasecmp_to(const String &p_str) const {
    return ustring_cmp_natural<&String::char_uppercase>(get_data(), p_str.get_data());
}

int String::filecasecmp_to(const String &p_str) const {
    return ustring_cmp_file<ustring_cmp_same>(get_data(), p_str.get_data());
}

int String::filenocasecmp_to(const String &p_str) const {
    return ustring_cmp_file<&String::char_uppercase>(get_data(), p_str.get_data());
}

String String::_separate_compound_words() const {
    const int len = length();
    if (len == 0) {
        return *this;
    }
    const char32_t *src = get_data();
    // Counting first lets the output be sized once: the length, plus one space per boundary, plus
    // the terminator. "fooBar" has one boundary, so the size is 8 and the text is "foo bar".
    int boundaries = 0;
    for (int i = 1; i < len; i++) {
        boundaries += ustring_word_boundary(src, len, i) ? 1 : 0;
    }
    String out;
    // An allocation failure gives the empty string, not the input.
    ERR_FAIL_COND_V(out.resize(int64_t(len) + boundaries + 1) != OK, String());
    char32_t *dst = out.ptrw();
    for (int i = 0; i < len; i++) {
        if (i > 0 && ustring_word_boundary(src, len, i)) {
            *dst++ = ' ';
        }
        *dst++ = ustring_is_word_separator(src[i]) ? char32_t(' ') : char_lowercase(src[i]);
    }
    *dst = 0;
    return out;
}

String String::capitalize() const {
    return ustring_styled_words(*this, &String::char_uppercase, &String::char_uppercase, " ");
}

String String::to_pascal_case() const {
    return ustring_styled_words(*this, &String::char_uppercase, &String::char_uppercase, "");
}

String String::to_camel_case() const {
    return ustring_styled_words(*this, &String::char_lowercase, &String::char_uppercase, "");
}

String String::to_snake_case() const {
    // Spaces become underscores one for one and are not collapsed: "a  b" with two spaces gives
    // "a__b".
    return _separate_compound_words().replace_char(' ', '_');
}

String String::to_kebab_case() const {
    return _separate_compound_words().replace_char(' ', '-');
}

bool String::_base_is_subsequence_of(const String &p_string, bool p_case_insensitive) const {
    const int len = length();
    if (len == 0) {
        return true;
    }
    // A pattern longer than the text can never fit.
    if (len > p_string.length()) {
        return false;
    }
    const char32_t *src = get_data();
    // Greedy scan: each code point of p_string that equals the next wanted one advances j, so
    // "ace" is found in "abcde".
    int j = 0;
    for (const char32_t *other = p_string.get_data(); *other; other++) {
        const bool same = p_case_insensitive ? char_lowercase(*other) == char_lowercase(src[j]) : *other == src[j];
        if (same && ++j == len) {
            return true;
        }
    }
    return false;
}

Vector<String> String::bigrams() const {
    const int len = length();
    Vector<String> out;
    if (len < 2) {
        return out;
    }
    // One piece per adjacent pair: "hello" gives "he", "el", "ll", "lo".
    out.resize(len - 1);
    String *dst = out.ptrw();
    for (int i = 0; i < len - 1; i++) {
        dst[i] = substr(i, 2);
    }
    return out;
}

// Dice coefficient over adjacent pairs: each pair of this string counts once if it appears
// anywhere in p_string, and pairs of p_string may match more than once. "ab" against "abc" gives 1
// match, 2*1/(1+2) = 0.67. Equal strings, even two empty ones, give 1; otherwise a string shorter
// than two code points gives 0.
float String::similarity(const String &p_string) const {
    if (*this == p_string) {
        return 1.0f;
    }
    const int a_len = length();
    const int b_len = p_string.length();
    if (a_len < 2 || b_len < 2) {
        return 0.0f;
    }
    const char32_t *a = get_data();
    const char32_t *b = p_string.get_data();
    int matches = 0;
    for (int i = 0; i < a_len - 1; i++) {
        for (int j = 0; j < b_len - 1; j++) {
            if (a[i] == b[j] && a[i + 1] == b[j + 1]) {
                matches++;
                break;
            }
        }
    }
    return 2.0f * float(matches) / float((a_len - 1) + (b_len - 1));
}

bool String::match(const String &p_wildcard) const {
    // An empty pattern or empty text never matches, so even "*" against "" gives false.
    if (p_wildcard.is_empty() || is_empty()) {
        return false;
    }
    return ustring_glob(p_wildcard.get_data(), get_data(), true);
}

bool String::matchn(const String &p_wildcard) const {
    if (p_wildcard.is_empty() || is_empty()) {
        return false;
    }
    return ustring_glob(p_wildcard.get_data(), get_data(), false);
}
