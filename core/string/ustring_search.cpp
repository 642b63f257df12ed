/*
 * Searching, prefix and suffix tests, substrings, slicing, splitting and joining for String.
 * UStringNeedle lets one search routine take either a String or a null-terminated byte string,
 * widening each byte to a code point. ustring_search_start turns p_from into a start index for
 * both forward and backward substring search. The split and slice helpers are built on find().
 * substr() and join() copy into a buffer sized exactly, with a terminator.
 */
#include "core/string/ustring.h"

#include <cstring>

namespace {

// A needle as code points: String text or ASCII bytes, one code point per byte.
struct UStringNeedle {
    // Non-null when the needle came from a String; otherwise narrow holds the bytes.
    const char32_t *wide = nullptr;
    const char *narrow = nullptr;
    int length = 0;

    explicit UStringNeedle(const String &p_str) : wide(p_str.get_data()), length(p_str.length()) {}
    // The length comes from strlen. Bytes are widened as unsigned, so bytes 128 to 255 compare as
    // U+0080 to U+00FF.
    explicit UStringNeedle(const char *p_str) : narrow(p_str), length(int(std::strlen(p_str))) {}

    _FORCE_INLINE_ char32_t operator[](int p_idx) const {
        return wide ? wide[p_idx] : char32_t(uint8_t(narrow[p_idx]));
    }
};

// The caller makes sure p_text has at least p_needle.length code points. Only a case-sensitive
// String needle takes the memcmp path. Byte needles and case-blind searches compare one code point
// at a time, after char_lowercase when case-blind.
bool ustring_matches_at(const char32_t *p_text, const UStringNeedle &p_needle, bool p_case_blind) {
    if (p_needle.wide && !p_case_blind) {
        return std::memcmp(p_text, p_needle.wide, size_t(p_needle.length) * sizeof(char32_t)) == 0;
    }
    for (int i = 0; i < p_needle.length; i++) {
        const char32_t a = p_text[i];
        const char32_t b = p_needle[i];
        if (p_case_blind ? String::char_lowercase(a) != String::char_lowercase(b) : a != b) {
            return false;
        }
    }
    return true;
}

// The start position of a search, or -1: a negative p_from counts from the last position where the needle fits.
int ustring_search_start(int p_len, int p_needle_len, int p_from) {
    // An empty needle never matches, so find("") gives -1.
    if (p_needle_len == 0) {
        return -1;
    }
    const int last = p_len - p_needle_len;
    // With p_len 10 and a 3-long needle, the last fit is 7. So p_from -1 starts at 7 and -3 starts
    // at 5, while p_from 8 gives -1.
    const int from = p_from < 0 ? p_from + last + 1 : p_from;
    return from < 0 || from > last ? -1 : from;
}

// Returns the lowest match at or after the start index.
int ustring_find_forward(const String &p_text, const UStringNeedle &p_needle, int p_from, bool p_case_blind) {
    const int len = p_text.length();
    const int from = ustring_search_start(len, p_needle.length, p_from);
    if (from < 0) {
        return -1;
    }
    const char32_t *src = p_text.get_data();
    const int last = len - p_needle.length;
    if (!p_case_blind) {
        // Scan for the first code point, then compare the rest.
        const char32_t first = p_needle[0];
        for (int i = from; i <= last; i++) {
            if (src[i] == first && ustring_matches_at(src + i, p_needle, false)) {
                return i;
            }
        }
        return -1;
    }
    for (int i = from; i <= last; i++) {
        if (ustring_matches_at(src + i, p_needle, true)) {
            return i;
        }
    }
    return -1;
}

// Scans downward from the start index, so the match found begins at or before it. When the needle
// does not fit, from is -1 and the loop never runs.
int ustring_find_backward(const String &p_text, const UStringNeedle &p_needle, int p_from, bool p_case_blind) {
    const int from = ustring_search_start(p_text.length(), p_needle.length, p_from);
    const char32_t *src = p_text.get_data();
    for (int i = from; i >= 0; i--) {
        if (ustring_matches_at(src + i, p_needle, p_case_blind)) {
            return i;
        }
    }
    return -1;
}

// The pieces between occurrences of the splitter; see split().
template <typename S>
Vector<String> ustring_split(const String &p_text, const S &p_splitter, bool p_allow_empty, int p_maxsplit) {
    Vector<String> out;
    const int len = p_text.length();
    if (len == 0) {
        if (p_allow_empty) {
            out.push_back(String());
        }
        return out;
    }
    // The needle is built only for its length, which works for both splitter types.
    const int splitter_len = UStringNeedle(p_splitter).length;
    int from = 0;
    for (;;) {
        // An empty splitter cuts after every code point, so "abc" gives a, b, c.
        int end = splitter_len == 0 ? from + 1 : p_text.find(p_splitter, from);
        if (end < 0) {
            end = len;
        }
        if (p_allow_empty || end > from) {
            // Once p_maxsplit pieces are collected, the rest of the text becomes the last piece.
            // "a,b,c" with maxsplit 1 gives ["a", "b,c"].
            if (p_maxsplit > 0 && out.size() == p_maxsplit) {
                out.push_back(p_text.substr(from));
                break;
            }
            out.push_back(p_text.substr(from, end - from));
        }
        if (end >= len) {
            break;
        }
        from = end + splitter_len;
    }
    return out;
}

template <typename S>
Vector<String> ustring_rsplit(const String &p_text, const S &p_splitter, bool p_allow_empty, int p_maxsplit) {
    Vector<String> out;
    const String splitter(p_splitter);
    const int splitter_len = splitter.length();
    int end = p_text.length();
    for (;;) {
        // Stops when no splitter fits before end, or when the limit is reached. The remaining
        // prefix is added after the loop.
        if (end < splitter_len || (p_maxsplit > 0 && out.size() == p_maxsplit)) {
            break;
        }
        int pos;
        if (splitter_len == 0) {
            pos = end > 1 ? end - 1 : -1;
        } else {
            pos = p_text.rfind(splitter, end - splitter_len);
        }
        // With no splitter left, the prefix is pushed even when it is empty.
        if (pos < 0) {
            out.push_back(p_text.substr(0, end));
            out.reverse();
            return out;
        }
        const int piece_start = pos + splitter_len;
        if (p_allow_empty || end > piece_start) {
            out.push_back(p_text.substr(piece_start, end - piece_start));
        }
        end = pos;
    }
    if (p_allow_empty || end > 0) {
        out.push_back(p_text.substr(0, end));
    }
    out.reverse();
    return out;
}

template <typename S>
int ustring_slice_count(const String &p_text, const S &p_splitter) {
    const int splitter_len = UStringNeedle(p_splitter).length;
    if (p_text.is_empty() || splitter_len == 0) {
        return 0;
    }
    int slices = 1;
    for (int pos = p_text.find(p_splitter, 0); pos >= 0; pos = p_text.find(p_splitter, pos + splitter_len)) {
        slices++;
    }
    return slices;
}

template <typename S>
String ustring_get_slice(const String &p_text, const S &p_splitter, int p_slice) {
    const int splitter_len = UStringNeedle(p_splitter).length;
    if (p_text.is_empty() || splitter_len == 0 || p_slice < 0) {
        return String();
    }
    const int len = p_text.length();
    int start = 0;
    int next = p_text.find(p_splitter, 0);
    if (next < 0) {
        return p_text;
    }
    for (int k = 0;; k++) {
        const int end = next < 0 ? len : next;
        if (k == p_slice) {
            return p_text.substr(start, end - start);
        }
        if (next < 0) {
            return String();
        }
        start = end + splitter_len;
        next = p_text.find(p_splitter, start);
    }
}

} // namespace

int String::find(const String &p_str, int p_from) const {
    return ustring_find_forward(*this, UStringNeedle(p_str), p_from, false);
}

int String::find(const char *p_str, int p_from) const {
    return ustring_find_forward(*this, UStringNeedle(p_str), p_from, false);
}

// findn lowercases both sides with char_lowercase before comparing.
int String::findn(const String &p_str, int p_from) const {
    return ustring_find_forward(*this, UStringNeedle(p_str), p_from, true);
}

int String::findn(const char *p_str, int p_from) const {
    return ustring_find_forward(*this, UStringNeedle(p_str), p_from, true);
}

int String::rfind(const String &p_str, int p_from) const {
    return ustring_find_backward(*this, UStringNeedle(p_str), p_from, false);
}

int String::rfindn(const String &p_str, int p_from) const {
    return ustring_find_backward(*this, UStringNeedle(p_str), p_from, true);
}

int String::find_char(char32_t p_char, int p_from) const {
    const int len = length();
    // A negative p_from counts from the length, unlike ustring_search_start: length 5 with p_from
    // -1 scans from 4.
    const int from = p_from < 0 ? p_from + len : p_from;
    if (from < 0 || from >= len) {
        return -1;
    }
    const char32_t *src = get_data();
    for (int i = from; i < len; i++) {
        if (src[i] == p_char) {
            return i;
        }
    }
    return -1;
}

int String::rfind_char(char32_t p_char, int p_from) const {
    const int len = length();
    const int from = p_from < 0 ? p_from + len : p_from;
    if (from < 0 || from >= len) {
        return -1;
    }
    const char32_t *src = get_data();
    // Scans from the start position down to index 0.
    for (int i = from; i >= 0; i--) {
        if (src[i] == p_char) {
            return i;
        }
    }
    return -1;
}

// Returns the first position where any key matches. At one position the keys are tried in order,
// so the earlier key wins a tie, and its index goes to r_key when that pointer is given. The
// comparison is case-sensitive, and an empty key matches at p_from.
int String::findmk(const Vector<String> &p_keys, int p_from, int *r_key) const {
    const int len = length();
    if (p_from < 0 || p_keys.is_empty() || len == 0) {
        return -1;
    }
    const char32_t *src = get_data();
    const int key_count = p_keys.size();
    for (int pos = p_from; pos < len; pos++) {
        for (int k = 0; k < key_count; k++) {
            const String &key = p_keys[k];
            const int key_len = key.length();
            if (pos + key_len <= len &&
                std::memcmp(src + pos, key.get_data(), size_t(key_len) * sizeof(char32_t)) == 0) {
                if (r_key) {
                    *r_key = k;
                }
                return pos;
            }
        }
    }
    return -1;
}

// p_to 0 means the end of the string. Matches must lie wholly inside [p_from, to) because the
// search runs on that substring. Matches do not overlap: "aaaa" holds "aa" twice.
int String::_count(const String &p_string, int p_from, int p_to, bool p_case_insensitive) const {
    const int len = length();
    const int what_len = p_string.length();
    if (what_len == 0 || len < what_len || p_from < 0 || p_to < 0) {
        return 0;
    }
    const int to = p_to == 0 ? len : p_to;
    if (p_from >= to) {
        return 0;
    }
    const String range = p_from == 0 && to == len ? *this : substr(p_from, to - p_from);
    int hits = 0;
    int pos = p_case_insensitive ? range.findn(p_string, 0) : range.find(p_string, 0);
    while (pos >= 0) {
        hits++;
        pos = p_case_insensitive ? range.findn(p_string, pos + what_len) : range.find(p_string, pos + what_len);
    }
    return hits;
}

// An empty prefix always matches.
bool String::begins_with(const String &p_string) const {
    const int prefix_len = p_string.length();
    if (prefix_len > length()) {
        return false;
    }
    return std::memcmp(get_data(), p_string.get_data(), size_t(prefix_len) * sizeof(char32_t)) == 0;
}

// A null prefix gives false, and an empty one gives true.
bool String::begins_with(const char *p_string) const {
    if (!p_string) {
        return false;
    }
    const char32_t *src = get_data();
    for (int i = 0; p_string[i]; i++) {
        // The terminator of this string differs from every byte of the prefix.
        if (src[i] != char32_t(uint8_t(p_string[i]))) {
            return false;
        }
    }
    return true;
}

// Compares the last suffix_len code points; an empty suffix always matches.
bool String::ends_with(const String &p_string) const {
    const int suffix_len = p_string.length();
    const int len = length();
    if (suffix_len > len) {
        return false;
    }
    return std::memcmp(get_data() + len - suffix_len, p_string.get_data(), size_t(suffix_len) * sizeof(char32_t)) == 0;
}

bool String::ends_with(const char *p_string) const {
    if (!p_string) {
        return false;
    }
    const int suffix_len = int(std::strlen(p_string));
    const int len = length();
    if (suffix_len > len) {
        return false;
    }
    const char32_t *src = get_data() + len - suffix_len;
    for (int i = 0; i < suffix_len; i++) {
        if (src[i] != char32_t(uint8_t(p_string[i]))) {
            return false;
        }
    }
    return true;
}

// p_chars -1 means up to the end, and a longer count is clamped: "hello".substr(1, 10) gives
// "ello". An out-of-range p_from or a non-positive count gives an empty string.
String String::substr(int p_from, int p_chars) const {
    const int len = length();
    int chars = p_chars == -1 ? len - p_from : p_chars;
    if (len == 0 || p_from < 0 || p_from >= len || chars <= 0) {
        return String();
    }
    if (chars > len - p_from) {
        chars = len - p_from;
    }
    // A request for the whole string returns *this instead of building a new buffer.
    if (p_from == 0 && chars == len) {
        return *this;
    }
    String out;
    ERR_FAIL_COND_V(out.resize(int64_t(chars) + 1) != OK, String());
    char32_t *dst = out.ptrw();
    std::memcpy(dst, get_data() + p_from, size_t(chars) * sizeof(char32_t));
    dst[chars] = 0;
    return out;
}

String String::left(int p_len) const {
    const int len = length();
    // A negative p_len drops that many code points from the end: "hello".left(-2) gives "hel".
    const int count = p_len < 0 ? p_len + len : p_len;
    if (count < 1) {
        return String();
    }
    return count >= len ? *this : substr(0, count);
}

String String::right(int p_len) const {
    const int len = length();
    // "hello".right(-2) gives "llo"; a count of at least the length returns the whole string.
    const int count = p_len < 0 ? p_len + len : p_len;
    if (count < 1) {
        return String();
    }
    return count >= len ? *this : substr(len - count, count);
}

int String::get_slice_count(const String &p_splitter) const {
    return ustring_slice_count(*this, p_splitter);
}

int String::get_slice_count(const char *p_splitter) const {
    // A null splitter gives 0 slices.
    return p_splitter ? ustring_slice_count(*this, p_splitter) : 0;
}

String String::get_slice(const String &p_splitter, int p_slice) const {
    return ustring_get_slice(*this, p_splitter, p_slice);
}

String String::get_slice(const char *p_splitter, int p_slice) const {
    return p_splitter ? ustring_get_slice(*this, p_splitter, p_slice) : String();
}

// Every occurrence of the splitter cuts, including adjacent ones: "a,,b" slice 1 gives an empty
// string. Unlike get_slice(), "abc" slice 1 gives an empty string, and only slice 0 returns the
// whole text.
String String::get_slicec(char32_t p_splitter, int p_slice) const {
    const int len = length();
    if (len == 0 || p_slice < 0) {
        return String();
    }
    const char32_t *src = get_data();
    int start = 0;
    int piece = 0;
    for (int i = 0; i <= len; i++) {
        if (i == len || src[i] == p_splitter) {
            if (piece == p_slice) {
                return substr(start, i - start);
            }
            piece++;
            start = i + 1;
        }
    }
    return String();
}

Vector<String> String::split(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
    return ustring_split(*this, p_splitter, p_allow_empty, p_maxsplit);
}

Vector<String> String::split(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
    return ustring_split(*this, p_splitter, p_allow_empty, p_maxsplit);
}

Vector<String> String::rsplit(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
    return ustring_rsplit(*this, p_splitter, p_allow_empty, p_maxsplit);
}

Vector<String> String::rsplit(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
    return ustring_rsplit(*this, p_splitter, p_allow_empty, p_maxsplit);
}

// Runs of code points at or below ' ' separate words, and empty pieces are never produced. With
// p_maxsplit, the last piece runs to the end and keeps its inner whitespace: "a b  c" with
// maxsplit 1 gives ["a", "b  c"].
Vector<String> String::split_spaces(int p_maxsplit) const {
    Vector<String> out;
    const int len = length();
    const char32_t *src = get_data();
    int i = 0;
    while (i < len) {
        while (i < len && src[i] <= ' ') {
            i++;
        }
        if (i == len) {
            break;
        }
        const int start = i;
        while (i < len && src[i] > ' ') {
            i++;
        }
        if (p_maxsplit > 0 && out.size() == p_maxsplit) {
            out.push_back(substr(start));
            break;
        }
        out.push_back(substr(start, i - start));
    }
    return out;
}

// The total is computed in 64 bits before a single allocation. "/" joining [a,b,c] needs 2*1 + 3 =
// 5 code points, giving "a/b/c". One part is returned as it is.
String String::join(const Vector<String> &p_parts) const {
    const int count = p_parts.size();
    if (count == 0) {
        return String();
    }
    if (count == 1) {
        return p_parts[0];
    }
    const int sep_len = length();
    int64_t total = int64_t(count - 1) * sep_len;
    for (int i = 0; i < count; i++) {
        total += p_parts[i].length();
    }
    String out;
    ERR_FAIL_COND_V(out.resize(total + 1) != OK, String());
    char32_t *dst = out.ptrw();
    for (int i = 0; i < count; i++) {
        if (i > 0) {
            std::memcpy(dst, get_data(), size_t(sep_len) * sizeof(char32_t));
            dst += sep_len;
        }
        const String &part = p_parts[i];
        std::memcpy(dst, part.get_data(), size_t(part.length()) * sizeof(char32_t));
        dst += part.length();
    }
    *dst = 0;
    return out;
}
