#pragma once

#include "core/math/math_funcs.h"
#include "core/templates/hashfuncs.h"

#include <cstdint>

class String;

// Four single-precision channels; values outside [0, 1] are kept as they are.
struct [[nodiscard]] Color {
    union {
        struct {
            float r;
            float g;
            float b;
            float a;
        };
        float components[4];
    };

    // Opaque black, written "Color()" in messages.
    constexpr Color() : r(0), g(0), b(0), a(1) {}
    constexpr Color(float p_r, float p_g, float p_b, float p_a = 1.0f) : r(p_r), g(p_g), b(p_b), a(p_a) {}
    constexpr Color(const Color &p_c, float p_a) : r(p_c.r), g(p_c.g), b(p_c.b), a(p_a) {}

    float &operator[](int p_idx) { return components[p_idx]; }
    const float &operator[](int p_idx) const { return components[p_idx]; }

    // The tolerance comes from the receiver's channel.
    bool is_equal_approx(const Color &p_color) const {
        return Math::is_equal_approx(r, p_color.r) && Math::is_equal_approx(g, p_color.g) &&
               Math::is_equal_approx(b, p_color.b) && Math::is_equal_approx(a, p_color.a);
    }
    bool is_same(const Color &p_color) const {
        return Math::is_same(r, p_color.r) && Math::is_same(g, p_color.g) && Math::is_same(b, p_color.b) &&
               Math::is_same(a, p_color.a);
    }

    // Canonical over zeros and NaNs, so values equal under is_same() hash alike.
    uint32_t hash() const {
        uint32_t h = HASH_MURMUR3_DEFAULT_SEED;
        h = hash_murmur3_one_float(r, h);
        h = hash_murmur3_one_float(g, h);
        h = hash_murmur3_one_float(b, h);
        h = hash_murmur3_one_float(a, h);
        return hash_murmur3_finalize(h);
    }

    constexpr bool operator==(const Color &p_color) const {
        return r == p_color.r && g == p_color.g && b == p_color.b && a == p_color.a;
    }
    constexpr bool operator!=(const Color &p_color) const { return !(*this == p_color); }

    // 0xRRGGBBAA, each byte divided by 255.
    static Color hex(uint32_t p_hex);
    // An optional "#", then 3, 4, 6 or 8 hexadecimal digits (rgb, rgba,
    // rrggbb, rrggbbaa); a missing alpha is 1.
    static Color html(const String &p_rgba);
    static bool html_is_valid(const String &p_color);

    // Names match ignoring case, spaces, "-", "_", "'" and ".".
    static Color named(const String &p_name);
    // A hexadecimal code or a colour name; p_default when it is neither. Never reports.
    static Color from_string(const String &p_text, const Color &p_default);
    static int find_named_color(const String &p_name);
    static int get_named_color_count();
    static String get_named_color_name(int p_idx);
    static Color get_named_color(int p_idx);

    // "(r, g, b, a)", each channel with at most 4 decimals.
    operator String() const;
};
