#pragma once

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/templates/cowdata.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cstdint>
#include <cstring>

class Variant;

// Zero-terminated 8-bit or 16-bit copy-on-write text, as produced by the encoders of String.
// The size counts the terminator; no buffer means empty.
template <typename T>
class CharStringT {
    CowData<T> _cowdata;
    static constexpr T _null = 0;

public:
    _FORCE_INLINE_ T *ptrw() { return _cowdata.ptrw(); }
    _FORCE_INLINE_ const T *ptr() const { return _cowdata.ptr(); }
    _FORCE_INLINE_ const T *get_data() const { return size() ? ptr() : &_null; }

    _FORCE_INLINE_ int size() const { return int(_cowdata.size()); }
    _FORCE_INLINE_ int length() const { return size() ? size() - 1 : 0; }
    _FORCE_INLINE_ bool is_empty() const { return length() == 0; }
    // Sizes are ints: a request beyond INT32_MAX units fails like an allocation that cannot be made.
    _FORCE_INLINE_ Error resize(int64_t p_size) {
        ERR_FAIL_COND_V(p_size > INT32_MAX, ERR_OUT_OF_MEMORY);
        return _cowdata.resize(p_size);
    }

    _FORCE_INLINE_ T get(int p_index) const { return _cowdata.get(p_index); }
    _FORCE_INLINE_ void set(int p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }
    _FORCE_INLINE_ const T &operator[](int p_index) const { return _cowdata.get(p_index); }

    CharStringT() {}
    CharStringT(const CharStringT &p_str) = default;
    CharStringT(CharStringT &&p_str) = default;
    CharStringT(const T *p_cstr) { copy_from(p_cstr); }
    CharStringT &operator=(const CharStringT &p_str) = default;
    CharStringT &operator=(CharStringT &&p_str) = default;
    CharStringT &operator=(const T *p_cstr) {
        copy_from(p_cstr);
        return *this;
    }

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

    bool operator==(const CharStringT &p_other) const {
        const int len = length();
        return len == p_other.length() && std::memcmp(get_data(), p_other.get_data(), len * sizeof(T)) == 0;
    }
    bool operator!=(const CharStringT &p_other) const { return !(*this == p_other); }
    bool operator<(const CharStringT &p_other) const {
        const T *a = get_data();
        const T *b = p_other.get_data();
        for (;; a++, b++) {
            if (*a != *b) {
                return *a < *b;
            }
            if (*a == 0) {
                return false;
            }
        }
    }

private:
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
    CowData<char32_t> _cowdata;
    static constexpr char32_t _null = 0;

public:
    static constexpr char32_t REPLACEMENT_CHAR = 0xfffd;
    // The largest width and precision that sprintf and pad_decimals accept: a template or a script
    // must not make one call ask for gigabytes.
    static constexpr int FORMAT_FIELD_LIMIT = 1000000;

    _FORCE_INLINE_ char32_t *ptrw() { return _cowdata.ptrw(); }
    _FORCE_INLINE_ const char32_t *ptr() const { return _cowdata.ptr(); }
    // Never null: an empty string reads as the static terminator.
    _FORCE_INLINE_ const char32_t *get_data() const { return size() ? ptr() : &_null; }

    _FORCE_INLINE_ int size() const { return int(_cowdata.size()); }
    _FORCE_INLINE_ int length() const { return size() ? size() - 1 : 0; }
    _FORCE_INLINE_ bool is_empty() const { return length() == 0; }
    // Sizes are ints: a request beyond INT32_MAX units fails like an allocation that cannot be made.
    _FORCE_INLINE_ Error resize(int64_t p_size) {
        ERR_FAIL_COND_V(p_size > INT32_MAX, ERR_OUT_OF_MEMORY);
        return _cowdata.resize(p_size);
    }

    _FORCE_INLINE_ char32_t get(int p_index) const { return _cowdata.get(p_index); }
    _FORCE_INLINE_ void set(int p_index, char32_t p_elem) { _cowdata.set(p_index, p_elem); }
    _FORCE_INLINE_ const char32_t &operator[](int p_index) const { return _cowdata.get(p_index); }
    char32_t unicode_at(int p_idx) const;

    // Decoders: malformed input becomes U+FFFD with one report each, and the result tells the caller.
    void append_latin1(const Span<char> &p_cstr);
    Error append_ascii(const Span<char> &p_range);
    Error append_utf8(const char *p_utf8, int p_len = -1);
    Error append_utf8(const Span<char> &p_range) { return append_utf8(p_range.ptr(), int(p_range.size())); }
    Error append_utf16(const char16_t *p_utf16, int p_len = -1, bool p_default_little_endian = true);
    Error append_utf32(const Span<char32_t> &p_cstr);
    void print_unicode_error(const String &p_message, bool p_critical = false) const;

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
    bool operator<=(const String &p_str) const { return !(p_str < *this); }
    bool operator>(const String &p_str) const { return p_str < *this; }
    bool operator>=(const String &p_str) const { return !(*this < p_str); }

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

    // Formatting with a printf-like template (see the conversion set in sprintf()).
    String sprintf(const Span<Variant> &p_values, bool *r_error) const;

    String() {}
    String(const String &p_str) = default;
    String(String &&p_str) = default;
    String(const char *p_cstr) {
        if (p_cstr) {
            append_latin1(Span<char>(p_cstr, std::strlen(p_cstr)));
        }
    }
    String(const char32_t *p_str);
    String(const wchar_t *p_wstr) { *this += p_wstr; }
    String &operator=(const String &p_str) = default;
    String &operator=(String &&p_str) = default;
};

String operator+(const char *p_cstr, const String &p_str);
bool operator==(const char *p_cstr, const String &p_str);
bool operator!=(const char *p_cstr, const String &p_str);

String itos(int64_t p_val);
String uitos(uint64_t p_val);
String rtos(double p_val);
