/*
 * Declares the engine's two text containers and the free helpers that go with them. CharStringT
 * holds zero-terminated 8-bit or 16-bit text, and String holds UTF-32 code units. Both keep the
 * same layout rule: either there is no buffer, or there are length()+1 units with a zero last.
 * Their get_data() hands out a static zero for the empty case, so every reader can walk to a
 * terminator without a null check. String's decoders append foreign encodings into it, and its
 * encoders produce CharString, Char16String or byte vectors. RTR goes through a translator
 * function pointer that set_rtr_translator() installs or clears.
 */
#pragma once

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/templates/cowdata.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cstdint>
#include <cstring>

// Only named by reference here, in format() and sprintf(), so the full type is not needed in this
// header.
class Variant;

// Zero-terminated 8-bit or 16-bit copy-on-write text, as produced by the encoders of String.
// The size counts the terminator; no buffer means empty.
template <typename T>
class CharStringT {
    // When non-empty it holds length()+1 units with the last one zero; an empty value may keep no
    // buffer at all, which is why readers go through get_data().
    CowData<T> _cowdata;
    // The shared terminator that get_data() returns for an empty value, so callers can always read
    // up to a zero.
    static constexpr T _null = 0;

public:
    // Writable access into the buffer; resize it to the wanted size, terminator included, before
    // writing through this pointer.
    _FORCE_INLINE_ T *ptrw() { return _cowdata.ptrw(); }
    _FORCE_INLINE_ const T *ptr() const { return _cowdata.ptr(); }
    // Unlike ptr(), this never yields null for an empty value, so loops that stop at a zero work
    // on empty text too.
    _FORCE_INLINE_ const T *get_data() const { return size() ? ptr() : &_null; }

    _FORCE_INLINE_ int size() const { return int(_cowdata.size()); }
    // Size minus the terminator: a size of 4 means three units. No buffer (size 0) gives 0 rather
    // than -1.
    _FORCE_INLINE_ int length() const { return size() ? size() - 1 : 0; }
    // True both with no buffer and with a buffer that holds only the terminator.
    _FORCE_INLINE_ bool is_empty() const { return length() == 0; }
    // Sizes are ints: a request beyond INT32_MAX units fails like an allocation that cannot be made.
    _FORCE_INLINE_ Error resize(int64_t p_size) {
        ERR_FAIL_COND_V(p_size > INT32_MAX, ERR_OUT_OF_MEMORY);
        return _cowdata.resize(p_size);
    }

    // Indexes run over size(), so index length() reads the terminator.
    _FORCE_INLINE_ T get(int p_index) const { return _cowdata.get(p_index); }
    _FORCE_INLINE_ void set(int p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }
    _FORCE_INLINE_ const T &operator[](int p_index) const { return _cowdata.get(p_index); }

    CharStringT() {}
    CharStringT(const CharStringT &p_str) = default;
    CharStringT(CharStringT &&p_str) = default;
    // A null or empty C string leaves no buffer; see copy_from().
    CharStringT(const T *p_cstr) { copy_from(p_cstr); }
    CharStringT &operator=(const CharStringT &p_str) = default;
    CharStringT &operator=(CharStringT &&p_str) = default;
    CharStringT &operator=(const T *p_cstr) {
        copy_from(p_cstr);
        return *this;
    }

    // Grows by one unit and rewrites the terminator after it. From empty (size 0) it resizes to 2,
    // the unit plus a zero; from "ab" (size 3) it resizes to 4. If the resize fails, the value is
    // left as it was, nothing is appended and the caller is not told.
    CharStringT &operator+=(T p_char) {
        const int len = length();
        if (resize(int64_t(len) + 2) != OK) {
            return *this;
        }
        T *dst = ptrw();
        dst[len] = p_char;
        dst[len + 1] = 0;
        return *this;
    }

    // Lengths are compared first, then exactly length() units with memcmp, so the terminators are
    // not compared. Two empty values compare equal through a zero-length memcmp of the static
    // terminators.
    bool operator==(const CharStringT &p_other) const {
        const int len = length();
        return len == p_other.length() && std::memcmp(get_data(), p_other.get_data(), len * sizeof(T)) == 0;
    }
    bool operator!=(const CharStringT &p_other) const { return !(*this == p_other); }
    // Walks both to the first differing unit, with a terminator ordering below any nonzero unit
    // that follows it: "ab" < "abc" because 0 < 'c'. Units compare as T, so for char the order of
    // bytes above 0x7f follows the signedness of char.
    bool operator<(const CharStringT &p_other) const {
        const T *a = get_data();
        const T *b = p_other.get_data();
        for (;; a++, b++) {
            if (*a != *b) {
                return *a < *b;
            }
            // Both reached the terminator together: the strings are equal, so neither is less.
            if (*a == 0) {
                return false;
            }
        }
    }

private:
    // Counts units up to the first zero, then copies them together with that zero in one memcpy,
    // so "hi" ends with size 3. Null input, empty input and a failed resize all end with no
    // buffer, which keeps the rule that empty means size 0.
    void copy_from(const T *p_cstr) {
        if (!p_cstr) {
            resize(0);
            return;
        }
        int64_t len = 0;
        while (p_cstr[len]) {
            len++;
        }
        if (len == 0) {
            resize(0);
            return;
        }
        if (resize(len + 1) != OK) {
            resize(0);
            return;
        }
        std::memcpy(ptrw(), p_cstr, (size_t(len) + 1) * sizeof(T));
    }
};

using CharString = CharStringT<char>;
using Char16String = CharStringT<char16_t>;

// The engine's text value: UTF-32 code units in a copy-on-write buffer whose size counts the terminating zero.
// C strings given to it are read as Latin-1; UTF-8 text goes through append_utf8().
class String {
    // Same layout rule as CharStringT: when non-empty it holds length()+1 code units with the last
    // one zero; the empty string may have no buffer.
    CowData<char32_t> _cowdata;
    static constexpr char32_t _null = 0;

public:
    // The code point the decoders put in place of malformed input.
    static constexpr char32_t REPLACEMENT_CHAR = 0xfffd;
    // The largest width and precision that sprintf and pad_decimals accept: a template or a script
    // must not make one call ask for gigabytes.
    static constexpr int FORMAT_FIELD_LIMIT = 1000000;

    _FORCE_INLINE_ char32_t *ptrw() { return _cowdata.ptrw(); }
    _FORCE_INLINE_ const char32_t *ptr() const { return _cowdata.ptr(); }
    // Never null: an empty string reads as the static terminator.
    _FORCE_INLINE_ const char32_t *get_data() const { return size() ? ptr() : &_null; }

    _FORCE_INLINE_ int size() const { return int(_cowdata.size()); }
    // A size of 6 gives a length of 5; no buffer gives 0.
    _FORCE_INLINE_ int length() const { return size() ? size() - 1 : 0; }
    // True both with no buffer and with a buffer that holds only the terminator.
    _FORCE_INLINE_ bool is_empty() const { return length() == 0; }
    // Sizes are ints: a request beyond INT32_MAX units fails like an allocation that cannot be made.
    _FORCE_INLINE_ Error resize(int64_t p_size) {
        ERR_FAIL_COND_V(p_size > INT32_MAX, ERR_OUT_OF_MEMORY);
        return _cowdata.resize(p_size);
    }

    _FORCE_INLINE_ char32_t get(int p_index) const { return _cowdata.get(p_index); }
    _FORCE_INLINE_ void set(int p_index, char32_t p_elem) { _cowdata.set(p_index, p_elem); }
    // Indexes run over size(), so index length() reads the terminator.
    _FORCE_INLINE_ const char32_t &operator[](int p_index) const { return _cowdata.get(p_index); }
    char32_t unicode_at(int p_idx) const;

    // Decoders: malformed input becomes U+FFFD with one report each, and the result tells the caller.
    void append_latin1(const Span<char> &p_cstr);
    Error append_ascii(const Span<char> &p_range);
    Error append_utf8(const char *p_utf8, int p_len = -1);
    // Span form of the pointer overload, passing the span's size as the explicit length.
    Error append_utf8(const Span<char> &p_range) { return append_utf8(p_range.ptr(), int(p_range.size())); }
    Error append_utf16(const char16_t *p_utf16, int p_len = -1, bool p_default_little_endian = true);
    Error append_utf32(const Span<char32_t> &p_cstr);
    void print_unicode_error(const String &p_message, bool p_critical = false) const;

    // Each factory starts from an empty String and appends to it, so the result holds only the
    // decoded text. The Error from the append is not passed on; callers that must know about
    // malformed input call the append_ method themselves.
    static String latin1(const Span<char> &p_range) {
        String s;
        s.append_latin1(p_range);
        return s;
    }
    static String ascii(const Span<char> &p_range) {
        String s;
        s.append_ascii(p_range);
        return s;
    }
    static String utf8(const char *p_utf8, int p_len = -1) {
        String s;
        s.append_utf8(p_utf8, p_len);
        return s;
    }
    static String utf16(const char16_t *p_utf16, int p_len = -1, bool p_default_little_endian = true) {
        String s;
        s.append_utf16(p_utf16, p_len, p_default_little_endian);
        return s;
    }
    static String utf32(const Span<char32_t> &p_range) {
        String s;
        s.append_utf32(p_range);
        return s;
    }

    // Encoders.
    CharString ascii(bool p_allow_extended = false) const;
    CharString utf8(Vector<uint8_t> *r_ch_length_map = nullptr) const;
    Char16String utf16() const;
    Vector<uint8_t> to_ascii_buffer() const;
    Vector<uint8_t> to_utf8_buffer() const;
    Vector<uint8_t> to_utf16_buffer() const;
    Vector<uint8_t> to_utf32_buffer() const;
    Vector<uint8_t> to_wchar_buffer() const;
    // Converted by the OS, which may know no multibyte encodings at all.
    Vector<uint8_t> to_multibyte_char_buffer(const String &p_encoding) const;

    // Concatenation.
    String operator+(const String &p_str) const;
    String operator+(const char *p_cstr) const;
    String operator+(char32_t p_char) const;
    String &operator+=(const String &p_str);
    String &operator+=(const char *p_cstr);
    String &operator+=(const wchar_t *p_wstr);
    String &operator+=(const char32_t *p_str);
    String &operator+=(char32_t p_char);

    // Comparison: code units, no locale.
    bool operator==(const String &p_str) const;
    bool operator!=(const String &p_str) const { return !(*this == p_str); }
    bool operator==(const char *p_cstr) const;
    bool operator!=(const char *p_cstr) const { return !(*this == p_cstr); }
    bool operator<(const String &p_str) const;
    // The remaining relations are all built from operator< (and != from ==), so ordering depends
    // on operator< alone.
    bool operator<=(const String &p_str) const { return !(p_str < *this); }
    bool operator>(const String &p_str) const { return p_str < *this; }
    bool operator>=(const String &p_str) const { return !(*this < p_str); }

    // Comparison and case (allocation-free; case knowledge from the Unicode 16.0 simple mappings).
    int casecmp_to(const String &p_str) const;
    int nocasecmp_to(const String &p_str) const;
    int naturalcasecmp_to(const String &p_str) const;
    int naturalnocasecmp_to(const String &p_str) const;
    int filecasecmp_to(const String &p_str) const;
    int filenocasecmp_to(const String &p_str) const;
    static char32_t char_uppercase(char32_t p_char);
    static char32_t char_lowercase(char32_t p_char);
    String to_upper() const;
    String to_lower() const;
    // Shared first step of the case-style converters that follow it: it lowercases the text and
    // spaces out its words.
    String _separate_compound_words() const;
    String capitalize() const;
    String to_camel_case() const;
    String to_pascal_case() const;
    String to_snake_case() const;
    String to_kebab_case() const;
    // Both wrappers select case sensitivity for the one shared implementation,
    // _base_is_subsequence_of().
    bool is_subsequence_of(const String &p_string) const { return _base_is_subsequence_of(p_string, false); }
    bool is_subsequence_ofn(const String &p_string) const { return _base_is_subsequence_of(p_string, true); }
    bool _base_is_subsequence_of(const String &p_string, bool p_case_insensitive) const;
    Vector<String> bigrams() const;
    float similarity(const String &p_string) const;
    bool match(const String &p_wildcard) const;
    bool matchn(const String &p_wildcard) const;

    // Search and slicing. Positions are code-point indexes; not found is -1.
    int find(const String &p_str, int p_from = 0) const;
    int find(const char *p_str, int p_from = 0) const;
    int findn(const String &p_str, int p_from = 0) const;
    int findn(const char *p_str, int p_from = 0) const;
    int rfind(const String &p_str, int p_from = -1) const;
    int rfindn(const String &p_str, int p_from = -1) const;
    int find_char(char32_t p_char, int p_from = 0) const;
    int rfind_char(char32_t p_char, int p_from = -1) const;
    int findmk(const Vector<String> &p_keys, int p_from = 0, int *r_key = nullptr) const;
    // Both counters delegate to _count() with the case flag and pass the range bounds through
    // unchanged.
    int count(const String &p_string, int p_from = 0, int p_to = 0) const {
        return _count(p_string, p_from, p_to, false);
    }
    int countn(const String &p_string, int p_from = 0, int p_to = 0) const {
        return _count(p_string, p_from, p_to, true);
    }
    int _count(const String &p_string, int p_from, int p_to, bool p_case_insensitive) const;
    bool begins_with(const String &p_string) const;
    bool begins_with(const char *p_string) const;
    bool ends_with(const String &p_string) const;
    bool ends_with(const char *p_string) const;
    bool is_enclosed_in(const String &p_string) const { return begins_with(p_string) && ends_with(p_string); }
    String substr(int p_from, int p_chars = -1) const;
    String left(int p_len) const;
    String right(int p_len) const;
    int get_slice_count(const String &p_splitter) const;
    int get_slice_count(const char *p_splitter) const;
    String get_slice(const String &p_splitter, int p_slice) const;
    String get_slice(const char *p_splitter, int p_slice) const;
    String get_slicec(char32_t p_splitter, int p_slice) const;
    Vector<String> split(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
    Vector<String> split(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
    Vector<String> rsplit(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
    Vector<String> rsplit(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
    Vector<String> split_spaces(int p_maxsplit = 0) const;
    String join(const Vector<String> &p_parts) const;

    // Editing: each returns a new string, sharing this buffer when nothing changes.
    String insert(int p_at_pos, const String &p_string) const;
    String erase(int p_pos, int p_chars = 1) const;
    String remove_char(char32_t p_what) const;
    String remove_chars(const String &p_chars) const;
    String remove_chars(const char *p_chars) const;
    String replace_char(char32_t p_key, char32_t p_with) const;
    String replace_chars(const String &p_keys, char32_t p_with) const;
    String replace_chars(const char *p_keys, char32_t p_with) const;
    String replace(const String &p_key, const String &p_with) const;
    String replace(const char *p_key, const char *p_with) const;
    String replacen(const String &p_key, const String &p_with) const;
    String replace_first(const String &p_key, const String &p_with) const;
    // Placeholders (p_placeholder with "_" standing for the key) replaced by
    // the values of an Array, a Dictionary or an Object's properties.
    String format(const Variant &p_values, const String &p_placeholder = "{_}") const;
    String replace_first(const char *p_key, const char *p_with) const;
    String repeat(int p_count) const;
    String reverse() const;
    String strip_edges(bool p_left = true, bool p_right = true) const;
    String lstrip(const String &p_chars) const;
    String rstrip(const String &p_chars) const;
    String strip_escapes() const;
    String trim_prefix(const String &p_prefix) const;
    String trim_prefix(const char *p_prefix) const;
    String trim_suffix(const String &p_suffix) const;
    String trim_suffix(const char *p_suffix) const;
    String indent(const String &p_prefix) const;
    String dedent() const;
    String lpad(int p_min_length, const String &p_character = " ") const;
    String rpad(int p_min_length, const String &p_character = " ") const;
    String quote(const String &p_quotechar = "\"") const;
    bool is_quoted() const;
    String unquote() const;

    // Paths and URLs: "/" and "\\" both separate when a path is taken apart.
    Error parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const;
    String simplify_path() const;
    String get_base_dir() const;
    String get_file() const;
    String get_extension() const;
    String get_basename() const;
    String path_join(const String &p_file) const;
    String path_to(const String &p_path) const;
    String path_to_file(const String &p_path) const;
    bool is_absolute_path() const;
    bool is_relative_path() const { return !is_absolute_path(); }
    // Two slashes or two backslashes at the start, checked on the raw text with no normalisation.
    bool is_network_share_path() const { return begins_with("//") || begins_with("\\\\"); }
    // Any "::" anywhere in the text makes this false, not only one after the scheme.
    bool is_resource_file() const { return begins_with("res://") && find("::") == -1; }
    bool is_valid_filename() const;
    String validate_filename() const;
    bool is_valid_html_color() const;
    // A dotted IPv4 address or an IPv6 address (with "::" and an IPv4 tail).
    bool is_valid_ip_address() const;

    // Escapes and name validation.
    String c_escape() const;
    String c_escape_multiline() const;
    String c_unescape() const;
    String json_escape() const;
    String xml_escape(bool p_escape_quotes = false) const;
    String xml_unescape() const;
    String uri_encode() const;
    String uri_decode() const;
    String uri_file_decode() const;
    String property_name_encode() const;
    bool is_valid_ascii_identifier() const;
    bool is_valid_unicode_identifier() const;
    String validate_unicode_identifier() const;
    String validate_node_name() const;

    // Number parsing.
    bool is_valid_int() const;
    bool is_valid_float() const;
    bool is_valid_hex_number(bool p_with_prefix) const;
    bool is_numeric() const;
    int64_t to_int() const;
    int64_t hex_to_int() const;
    int64_t bin_to_int() const;
    double to_float() const;
    static int64_t to_int(const char32_t *p_str, int p_len = -1, bool p_clamp = false);
    static double to_float(const char32_t *p_str, const char32_t **r_end = nullptr);
    Vector<double> split_floats(const String &p_splitter, bool p_allow_empty = true) const;
    Vector<float> split_floats_mk(const Vector<String> &p_splitters, bool p_allow_empty = true) const;
    Vector<int> split_ints(const String &p_splitter, bool p_allow_empty = true) const;

    // djb2 over the code units.
    uint32_t hash() const;
    uint64_t hash64() const;
    static uint32_t hash(const char *p_cstr);

    // Number printing.
    static String num(double p_num, int p_decimals = -1);
    static String num_int64(int64_t p_num, int p_base = 10, bool p_capitalize_hex = false);
    static String num_uint64(uint64_t p_num, int p_base = 10, bool p_capitalize_hex = false);
    static String num_real(double p_num, bool p_trailing = true);
    static String num_real(float p_num, bool p_trailing = true);
    static String num_scientific(double p_num);
    static String num_scientific(float p_num);
    String pad_decimals(int p_digits) const;
    String pad_zeros(int p_digits) const;
    static int num_characters(int64_t p_num);
    static String humanize_size(uint64_t p_size);

    // Hexadecimal text and digests of the UTF-8 bytes.
    static String md5(const uint8_t *p_md5);
    static String hex_encode_buffer(const uint8_t *p_buffer, int p_len);
    Vector<uint8_t> hex_decode() const;
    String md5_text() const;
    String sha1_text() const;
    String sha256_text() const;
    Vector<uint8_t> md5_buffer() const;
    Vector<uint8_t> sha1_buffer() const;
    Vector<uint8_t> sha256_buffer() const;

    // Formatting with a printf-like template (see the conversion set in sprintf()).
    String sprintf(const Span<Variant> &p_values, bool *r_error) const;

    String() {}
    String(const String &p_str) = default;
    String(String &&p_str) = default;
    // A null pointer gives the empty string instead of reaching strlen.
    String(const char *p_cstr) {
        if (p_cstr) {
            append_latin1(Span<char>(p_cstr, std::strlen(p_cstr)));
        }
    }
    String(const char32_t *p_str);
    // Built through operator+=(const wchar_t *), so both share one conversion.
    String(const wchar_t *p_wstr) { *this += p_wstr; }
    String &operator=(const String &p_str) = default;
    String &operator=(String &&p_str) = default;
};

// Free forms with the C string on the left, so "a" + s and "a" == s compile like their member
// counterparts.
String operator+(const char *p_cstr, const String &p_str);
bool operator==(const char *p_cstr, const String &p_str);
bool operator!=(const char *p_cstr, const String &p_str);

// Translates a user-facing text through the installed translator; unchanged while none is installed.
String RTR(const String &p_text, const String &p_context = "");
// The translation server installs its lookup here (null removes it).
void set_rtr_translator(String (*p_translator)(const String &, const String &));

String itos(int64_t p_val);
String uitos(uint64_t p_val);
String rtos(double p_val);
