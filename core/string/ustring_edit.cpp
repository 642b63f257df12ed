/*
 * Builds edited copies of strings, returning either the input itself when nothing changes or a
 * newly built string. The anonymous helpers carry the shared work: ustring_edit_alloc sizes and
 * terminates an output buffer that callers fill with ustring_edit_copy, ustring_edit_filter drops
 * code points, and ustring_edit_map rewrites them one for one. ustring_edit_replace_common
 * collects every match before writing so the result is allocated once at its exact length.
 * Padding, stripping, indenting and quoting build on substr, left and concatenation instead.
 */
#include "core/string/ustring.h"

#include "core/templates/local_vector.h"
#include "core/variant/vformat.h"

#include <algorithm>
#include <cstring>

namespace {

// Appends p_count units to a buffer being filled.
_FORCE_INLINE_ char32_t *ustring_edit_copy(char32_t *p_dst, const char32_t *p_src, int64_t p_count) {
    // p_count must not be negative and the ranges must not overlap; repeat keeps to this by
    // copying only from the part already filled.
    std::memcpy(p_dst, p_src, size_t(p_count) * sizeof(char32_t));
    return p_dst + p_count;
}

// A string of exactly p_length units, to be filled by the caller (terminator written here), or false.
bool ustring_edit_alloc(String &r_out, int64_t p_length) {
    // The extra unit holds the terminator; callers must then write exactly p_length units.
    ERR_FAIL_COND_V(r_out.resize(p_length + 1) != OK, false);
    r_out.ptrw()[p_length] = 0;
    return true;
}

// Keeps the code points for which p_keep is true; shares p_text when all are kept.
template <typename F>
String ustring_edit_filter(const String &p_text, F p_keep) {
    const int len = p_text.length();
    const char32_t *src = p_text.get_data();
    int first_dropped = 0;
    // Finds the first rejected code point; if there is none the input is returned without any
    // allocation.
    while (first_dropped < len && p_keep(src[first_dropped])) {
        first_dropped++;
    }
    if (first_dropped == len) {
        return p_text;
    }
    // Allocated at the input length and shrunk once at the end.
    String out;
    ERR_FAIL_COND_V(out.resize(int64_t(len) + 1) != OK, p_text);
    char32_t *dst = ustring_edit_copy(out.ptrw(), src, first_dropped);
    // Starts past first_dropped, which the scan already rejected: "a-b" without '-' copies "a",
    // skips index 1 and appends "b", so kept is 2.
    for (int i = first_dropped + 1; i < len; i++) {
        if (p_keep(src[i])) {
            *dst++ = src[i];
        }
    }
    *dst = 0;
    const int64_t kept = dst - out.ptr();
    out.resize(kept + 1);
    return out;
}

template <typename F>
String ustring_edit_map(const String &p_text, F p_map) {
    const int len = p_text.length();
    const char32_t *src = p_text.get_data();
    int first = 0;
    // Only decides whether any unit changes; the fill loop maps again from index 0, so p_map must
    // give the same result for the same input each time.
    while (first < len && p_map(src[first]) == src[first]) {
        first++;
    }
    if (first == len) {
        return p_text;
    }
    String out;
    // If allocation fails the input comes back unchanged.
    if (!ustring_edit_alloc(out, len)) {
        return p_text;
    }
    char32_t *dst = out.ptrw();
    for (int i = 0; i < len; i++) {
        dst[i] = p_map(src[i]);
    }
    return out;
}

// Linear membership test; p_count bounds the scan, so p_set needs no terminator.
bool ustring_edit_holds(const char32_t *p_set, int p_count, char32_t p_char) {
    for (int i = 0; i < p_count; i++) {
        if (p_set[i] == p_char) {
            return true;
        }
    }
    return false;
}

String ustring_edit_replace_common(const String &p_text, const String &p_key, const String &p_with, bool p_case_blind) {
    const int key_len = p_key.length();
    const int len = p_text.length();
    if (key_len == 0 || len == 0) {
        return p_text;
    }
    LocalVector<int> hits;
    // Matches never overlap, as each search resumes past the previous match: "aaa" with key "aa"
    // yields a single hit at 0.
    int pos = p_case_blind ? p_text.findn(p_key, 0) : p_text.find(p_key, 0);
    while (pos >= 0) {
        hits.push_back(pos);
        // The next search start must still fit in an int, the type of the positions passed to
        // find.
        ERR_FAIL_COND_V_MSG((int64_t(pos) + key_len) > 2147483647, p_text, "Key length too long");
        pos = p_case_blind ? p_text.findn(p_key, pos + key_len) : p_text.find(p_key, pos + key_len);
    }
    if (hits.size() == 0) {
        return p_text;
    }
    const int with_len = p_with.length();
    String out;
    // Exact output size: "a.b.c" with key "." and replacement "::" gives 5 + 2*(2-1) = 7 units,
    // "a::b::c".
    if (!ustring_edit_alloc(out, int64_t(len) + int64_t(hits.size()) * (with_len - key_len))) {
        return p_text;
    }
    const char32_t *src = p_text.get_data();
    char32_t *dst = out.ptrw();
    int done = 0;
    // Copies the text between the end of the previous match and this hit, then the replacement;
    // done marks where unconsumed input begins.
    for (const int hit : hits) {
        dst = ustring_edit_copy(dst, src + done, hit - done);
        dst = ustring_edit_copy(dst, p_with.get_data(), with_len);
        done = hit + key_len;
    }
    // Copies the tail after the last match, which also fills the output exactly up to its
    // terminator.
    ustring_edit_copy(dst, src + done, len - done);
    return out;
}

String ustring_edit_replace_chars_common(const String &p_text, const String &p_keys, char32_t p_with) {
    ERR_FAIL_COND_V_MSG(p_with == 0, p_text, "`with` must not be the NUL character.");
    const int key_count = p_keys.length();
    if (key_count == 0) {
        return p_text;
    }
    // A single key goes through replace_char, which compares against one unit instead of scanning
    // a set.
    if (key_count == 1) {
        return p_text.replace_char(p_keys[0], p_with);
    }
    const char32_t *keys = p_keys.get_data();
    return ustring_edit_map(p_text, [keys, key_count, p_with](char32_t p_char) {
        return ustring_edit_holds(keys, key_count, p_char) ? p_with : p_char;
    });
}

// p_character is repeated missing times whatever its length, so a longer pad string overshoots:
// "xyz" padded to 5 on the left with "ab" gives "ababxyz".
String ustring_edit_pad(const String &p_text, int p_min_length, const String &p_character, bool p_left) {
    const int missing = p_min_length - p_text.length();
    if (missing <= 0) {
        return p_text;
    }
    const String padding = p_character.repeat(missing);
    return p_left ? padding + p_text : p_text + padding;
}

} // namespace

// An empty insertion or a negative position returns the text unchanged, and a position past the
// end appends: "ab" with "c" at 9 gives "abc".
String String::insert(int p_at_pos, const String &p_string) const {
    if (p_string.is_empty() || p_at_pos < 0) {
        return *this;
    }
    const int len = length();
    if (len == 0) {
        return p_string;
    }
    const int at = std::min(p_at_pos, len);
    const int add = p_string.length();
    String out;
    if (!ustring_edit_alloc(out, int64_t(len) + add)) {
        return *this;
    }
    char32_t *dst = ustring_edit_copy(out.ptrw(), get_data(), at);
    dst = ustring_edit_copy(dst, p_string.get_data(), add);
    ustring_edit_copy(dst, get_data() + at, len - at);
    return out;
}

String String::erase(int p_pos, int p_chars) const {
    ERR_FAIL_COND_V_MSG(p_pos < 0, "",
                        vformat("Invalid starting position for `String.erase()`: %d. Starting position must be "
                                "positive or zero.",
                                p_pos));
    ERR_FAIL_COND_V_MSG(p_chars < 0, "",
                        vformat("Invalid character count for `String.erase()`: %d. Character count must be positive "
                                "or zero.",
                                p_chars));
    // Erasing from the end or beyond removes nothing.
    if (p_pos >= length()) {
        return *this;
    }
    // Summed in 64 bits so a huge p_chars cannot overflow: "hello" with erase(1, 2) keeps left(1)
    // "h" and substr(3) "lo", giving "hlo".
    const int64_t tail = int64_t(p_pos) + p_chars;
    return left(p_pos) + (tail >= length() ? String() : substr(int(tail), -1));
}

String String::remove_char(char32_t p_what) const {
    // A NUL argument removes nothing.
    if (p_what == 0) {
        return *this;
    }
    return ustring_edit_filter(*this, [p_what](char32_t p_char) { return p_char != p_what; });
}

String String::remove_chars(const String &p_chars) const {
    const int count = p_chars.length();
    if (count == 0) {
        return *this;
    }
    // A one-character set goes through remove_char, which compares against one unit instead of
    // scanning the set.
    if (count == 1) {
        return remove_char(p_chars[0]);
    }
    const char32_t *set = p_chars.get_data();
    return ustring_edit_filter(*this,
                               [set, count](char32_t p_char) { return !ustring_edit_holds(set, count, p_char); });
}

String String::remove_chars(const char *p_chars) const {
    return remove_chars(String(p_chars));
}

String String::replace_char(char32_t p_key, char32_t p_with) const {
    // A NUL replacement is rejected and the text returned unchanged.
    ERR_FAIL_COND_V_MSG(p_with == 0, *this, "`with` must not be the NUL character.");
    if (p_key == 0) {
        return *this;
    }
    return ustring_edit_map(*this, [p_key, p_with](char32_t p_char) { return p_char == p_key ? p_with : p_char; });
}

String String::replace_chars(const String &p_keys, char32_t p_with) const {
    return ustring_edit_replace_chars_common(*this, p_keys, p_with);
}

String String::replace_chars(const char *p_keys, char32_t p_with) const {
    return ustring_edit_replace_chars_common(*this, String(p_keys), p_with);
}

String String::replace(const String &p_key, const String &p_with) const {
    return ustring_edit_replace_common(*this, p_key, p_with, false);
}

String String::replace(const char *p_key, const char *p_with) const {
    return ustring_edit_replace_common(*this, String(p_key), String(p_with), false);
}

String String::replacen(const String &p_key, const String &p_with) const {
    return ustring_edit_replace_common(*this, p_key, p_with, true);
}

String String::replace_first(const String &p_key, const String &p_with) const {
    // An empty key counts as no match and leaves the text as it is.
    const int pos = p_key.is_empty() ? -1 : find(p_key, 0);
    if (pos < 0) {
        return *this;
    }
    return substr(0, pos) + p_with + substr(pos + p_key.length(), -1);
}

String String::replace_first(const char *p_key, const char *p_with) const {
    return replace_first(String(p_key), String(p_with));
}

String String::repeat(int p_count) const {
    // A negative count fails with an empty string; a count of 0 or an empty source also gives an
    // empty string.
    ERR_FAIL_COND_V_MSG(p_count < 0, "", "Parameter count should be a positive number.");
    const int len = length();
    if (p_count == 0 || len == 0) {
        return String();
    }
    if (p_count == 1) {
        return *this;
    }
    const int64_t total = int64_t(len) * p_count;
    String out;
    if (!ustring_edit_alloc(out, total)) {
        return String();
    }
    char32_t *dst = out.ptrw();
    ustring_edit_copy(dst, get_data(), len);
    // Doubling: each copy takes the prefix filled so far.
    for (int64_t filled = len; filled < total;) {
        // step never exceeds filled, so the source [0, step) and the target [filled, filled+step)
        // never overlap: length 3 and count 5 fill 3, 6 and 12, then a final step of min(12, 3) =
        // 3 reaches 15.
        const int64_t step = std::min(filled, total - filled);
        ustring_edit_copy(dst + filled, dst, step);
        filled += step;
    }
    return out;
}

String String::reverse() const {
    const int len = length();
    if (len < 2) {
        return *this;
    }
    String out;
    if (!ustring_edit_alloc(out, len)) {
        return *this;
    }
    // Reverses the char32_t units one for one into the freshly allocated buffer.
    std::reverse_copy(get_data(), get_data() + len, out.ptrw());
    return out;
}

String String::strip_edges(bool p_left, bool p_right) const {
    const int len = length();
    const char32_t *src = get_data();
    int start = 0;
    int end = len;
    if (p_left) {
        // Any code point up to ' ', control characters included, counts as whitespace.
        while (start < len && src[start] <= ' ') {
            start++;
        }
    }
    if (p_right) {
        while (end > 0 && src[end - 1] <= ' ') {
            end--;
        }
    }
    if (start > 0) {
        return substr(start, end - start);
    }
    // Only the right side was trimmed: keep the prefix, or the input itself when nothing was
    // removed.
    return end < len ? substr(0, end) : *this;
}

// p_chars is a set of code points, not a prefix: stripping "ab" from "baac" gives "c".
String String::lstrip(const String &p_chars) const {
    const int len = length();
    const int set_len = p_chars.length();
    if (set_len == 0) {
        return *this;
    }
    int start = 0;
    while (start < len && ustring_edit_holds(p_chars.get_data(), set_len, get_data()[start])) {
        start++;
    }
    return start == 0 ? *this : substr(start, len - start);
}

String String::rstrip(const String &p_chars) const {
    const int set_len = p_chars.length();
    if (set_len == 0) {
        return *this;
    }
    int end = length();
    while (end > 0 && ustring_edit_holds(p_chars.get_data(), set_len, get_data()[end - 1])) {
        end--;
    }
    return end == length() ? *this : substr(0, end);
}

// Drops every code point below ' ', newlines and tabs included, and returns the input when there
// are none.
String String::strip_escapes() const {
    return ustring_edit_filter(*this, [](char32_t p_char) { return p_char >= ' '; });
}

String String::trim_prefix(const String &p_prefix) const {
    if (p_prefix.is_empty() || !begins_with(p_prefix)) {
        return *this;
    }
    return substr(p_prefix.length(), -1);
}

String String::trim_prefix(const char *p_prefix) const {
    return trim_prefix(String(p_prefix));
}

String String::trim_suffix(const String &p_suffix) const {
    if (p_suffix.is_empty() || !ends_with(p_suffix)) {
        return *this;
    }
    // Keeps everything before the suffix, whose presence begins_with and ends_with have already
    // confirmed.
    return left(length() - p_suffix.length());
}

String String::trim_suffix(const char *p_suffix) const {
    return trim_suffix(String(p_suffix));
}

// Prefixes each line that has content and leaves empty lines bare: "a\n\nb" with "  " gives "
// a\n\n  b"; a line of only spaces still gets the prefix.
String String::indent(const String &p_prefix) const {
    const int len = length();
    const char32_t *src = get_data();
    String out;
    int line_start = 0;
    for (int i = 0; i < len; i++) {
        if (src[i] != '\n') {
            continue;
        }
        if (i > line_start) {
            out += p_prefix;
        }
        // Copies the line with its newline, then moves line_start to the next line.
        out += substr(line_start, i + 1 - line_start);
        line_start = i + 1;
    }
    // A last line with no trailing newline is prefixed and copied here.
    if (line_start < len) {
        out += p_prefix;
        out += substr(line_start, -1);
    }
    return out;
}

// Removes from each line the part of its leading run that matches the reference indentation unit
// for unit, so tabs and spaces must match exactly, and whitespace-only lines become empty: "  a\n
// b\n \n" has a two-space reference and becomes "a\n  b\n\n".
String String::dedent() const {
    const int len = length();
    const char32_t *src = get_data();
    // The reference indentation: what comes before the first text code point of the first line with text.
    int ref_start = 0;
    int ref_len = -1;
    for (int i = 0, line = 0; i < len; i++) {
        if (src[i] == '\n') {
            line = i + 1;
        } else if (src[i] > ' ') {
            ref_start = line;
            ref_len = i - line;
            break;
        }
    }
    // No line has text: the reference is empty and the result keeps only the newlines.
    if (ref_len < 0) {
        ref_len = 0;
    }
    String out;
    int line_start = 0;
    int cut = 0;
    bool cutting = true;
    bool has_text = false;
    for (int i = 0; i <= len; i++) {
        // At the end of a line or of the text, the part after the cut is emitted only if the line
        // has text, then the newline unless at the end, and the per-line state is reset.
        if (i == len || src[i] == '\n') {
            if (has_text) {
                out += substr(cut, i - cut);
            }
            if (i < len) {
                out += "\n";
            }
            line_start = i + 1;
            cutting = true;
            has_text = false;
            continue;
        }
        if (!cutting) {
            continue;
        }
        const int offset = i - line_start;
        // Cutting stops at the first text, at the end of the reference, or at the first unit that
        // differs from the reference at the same offset.
        if (src[i] > ' ' || offset >= ref_len || src[i] != src[ref_start + offset]) {
            cut = i;
            cutting = false;
            has_text = has_text || src[i] > ' ';
        }
        if (!cutting && !has_text) {
            // Keep looking for text after the cut.
            for (int j = i; j < len && src[j] != '\n'; j++) {
                if (src[j] > ' ') {
                    has_text = true;
                    break;
                }
            }
        }
    }
    return out;
}

String String::lpad(int p_min_length, const String &p_character) const {
    return ustring_edit_pad(*this, p_min_length, p_character, true);
}

String String::rpad(int p_min_length, const String &p_character) const {
    return ustring_edit_pad(*this, p_min_length, p_character, false);
}

String String::quote(const String &p_quotechar) const {
    return p_quotechar + *this + p_quotechar;
}

bool String::is_quoted() const {
    return is_enclosed_in("\"") || is_enclosed_in("'");
}

// Removes the first and last character only when is_quoted holds.
String String::unquote() const {
    return is_quoted() ? substr(1, length() - 2) : *this;
}
