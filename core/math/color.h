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
    // 0xRRRRGGGGBBBBAAAA, each 16-bit field divided by 65535.
    static Color hex64(uint64_t p_hex);
    // Each value divided by 255, without clamping.
    static Color from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8 = 255);
    // Shared-exponent RGB9E5: 9-bit mantissas, a 5-bit exponent biased by 15.
    static Color from_rgbe9995(uint32_t p_rgbe);

    // Channels rounded to 8 or 16 bits (halves away from zero), unclamped.
    uint32_t to_argb32() const;
    uint32_t to_abgr32() const;
    uint32_t to_rgba32() const;
    uint64_t to_argb64() const;
    uint64_t to_abgr64() const;
    uint64_t to_rgba64() const;
    // Six or eight lower-case hexadecimal digits, without "#".
    String to_html(bool p_alpha = true) const;

    // Hue in turns, in [0, 1).
    float get_h() const;
    float get_s() const;
    float get_v() const;
    // A negative hue wraps around.
    void set_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
    static Color from_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f) {
        Color c;
        c.set_hsv(p_h, p_s, p_v, p_alpha);
        return c;
    }

    // OkHSL and OkHSV: perceptual models over Oklab, hue in turns. The
    // setters clamp all four channels, alpha included, to [0, 1].
    float get_ok_hsl_h() const;
    float get_ok_hsl_s() const;
    float get_ok_hsl_l() const;
    void set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
    static Color from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f) {
        Color c;
        c.set_ok_hsl(p_h, p_s, p_l, p_alpha);
        return c;
    }
    static Color from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

    Color clamp(const Color &p_min = Color(0, 0, 0, 0), const Color &p_max = Color(1, 1, 1, 1)) const {
        return Color(Math::clamp(r, p_min.r, p_max.r), Math::clamp(g, p_min.g, p_max.g),
                     Math::clamp(b, p_min.b, p_max.b), Math::clamp(a, p_min.a, p_max.a));
    }
    Color inverted() const { return Color(1.0f - r, 1.0f - g, 1.0f - b, a); }
    // Every channel, alpha included; the weight is not clamped.
    Color lerp(const Color &p_to, float p_weight) const {
        return Color((p_to.r - r) * p_weight + r, (p_to.g - g) * p_weight + g, (p_to.b - b) * p_weight + b,
                     (p_to.a - a) * p_weight + a);
    }
    // Towards white or black; alpha is kept.
    Color lightened(float p_amount) const {
        return Color((1.0f - r) * p_amount + r, (1.0f - g) * p_amount + g, (1.0f - b) * p_amount + b, a);
    }
    Color darkened(float p_amount) const {
        const float keep = 1.0f - p_amount;
        return Color(r * keep, g * keep, b * keep, a);
    }
    // p_over laid over this colour; two transparent colours give (0, 0, 0, 0).
    Color blend(const Color &p_over) const;
    // Rec. 709 weights; alpha is ignored.
    float get_luminance() const { return (0.2126f * r + 0.7152f * g) + 0.0722f * b; }
    // The sRGB transfer functions on r, g and b; alpha is kept.
    Color srgb_to_linear() const;
    Color linear_to_srgb() const;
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
