#pragma once

#include "core/typedefs.h"

// Character classes shared by the String operations. Digits are ASCII only; upper and lower case follow the
// Unicode 16.0 Uppercase and Lowercase properties.

_FORCE_INLINE_ bool char_is_digit(char32_t p_char) {
    return p_char >= '0' && p_char <= '9';
}

_FORCE_INLINE_ bool char_is_hex_digit(char32_t p_char) {
    return char_is_digit(p_char) || (p_char >= 'a' && p_char <= 'f') || (p_char >= 'A' && p_char <= 'F');
}

_FORCE_INLINE_ bool char_is_binary_digit(char32_t p_char) {
    return p_char == '0' || p_char == '1';
}

_FORCE_INLINE_ bool char_is_ascii_alpha(char32_t p_char) {
    return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z');
}

_FORCE_INLINE_ bool char_is_ascii_alphanumeric(char32_t p_char) {
    return char_is_ascii_alpha(p_char) || char_is_digit(p_char);
}

// Unicode white space, the zero-width space included.
_FORCE_INLINE_ bool char_is_space(char32_t p_char) {
    return (p_char >= 0x09 && p_char <= 0x0d) || p_char == 0x20 || p_char == 0x85 || p_char == 0xa0 ||
           p_char == 0x1680 || (p_char >= 0x2000 && p_char <= 0x200b) || p_char == 0x2028 || p_char == 0x2029 ||
           p_char == 0x202f || p_char == 0x205f || p_char == 0x3000;
}

bool char_is_upper(char32_t p_char);
bool char_is_lower(char32_t p_char);
// Unicode 16.0 XID_Start plus '_', and XID_Continue.
bool char_is_identifier_start(char32_t p_char);
bool char_is_identifier_continue(char32_t p_char);
