/*
 * Parses hexadecimal codes and colour names into channels, packs channels into integers and hex
 * text, and converts between RGB and HSV, OkHSL/OkHSV and the sRGB and linear encodings. Named
 * colours live in one constant table, and a row's index is the public handle for that colour.
 * find_named_color maps a name to a row through a hash map built once from the table.
 * get_named_color and get_named_color_name then read that row. Text input either passes
 * html_is_valid and goes to html, or is normalised, looked up and decoded with hex.
 */
#include "core/math/color.h"

#include "core/math/ok_color.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

#include <cmath>

namespace {

// One table row: the upper-case, underscore-separated name and its packed channels, which
// get_named_color decodes through Color::hex.
struct NamedColor {
    const char *name;
    uint32_t rgba; // 0xRRGGBBAA
};

// Alphabetical by words ("_" sorts before any letter). Where X11 and CSS
// disagree the plain name carries the X11 value and "WEB_" the CSS one.
constexpr NamedColor color_named_colors[] = {
    {"ALICE_BLUE", 0xF0F8FFFF},
    {"ANTIQUE_WHITE", 0xFAEBD7FF},
    {"AQUA", 0x00FFFFFF},
    {"AQUAMARINE", 0x7FFFD4FF},
    {"AZURE", 0xF0FFFFFF},
    {"BEIGE", 0xF5F5DCFF},
    {"BISQUE", 0xFFE4C4FF},
    {"BLACK", 0x000000FF},
    {"BLANCHED_ALMOND", 0xFFEBCDFF},
    {"BLUE", 0x0000FFFF},
    {"BLUE_VIOLET", 0x8A2BE2FF},
    {"BROWN", 0xA52A2AFF},
    {"BURLYWOOD", 0xDEB887FF},
    {"CADET_BLUE", 0x5F9EA0FF},
    {"CHARTREUSE", 0x7FFF00FF},
    {"CHOCOLATE", 0xD2691EFF},
    {"CORAL", 0xFF7F50FF},
    {"CORNFLOWER_BLUE", 0x6495EDFF},
    {"CORNSILK", 0xFFF8DCFF},
    {"CRIMSON", 0xDC143CFF},
    {"CYAN", 0x00FFFFFF},
    {"DARK_BLUE", 0x00008BFF},
    {"DARK_CYAN", 0x008B8BFF},
    {"DARK_GOLDENROD", 0xB8860BFF},
    {"DARK_GRAY", 0xA9A9A9FF},
    {"DARK_GREEN", 0x006400FF},
    {"DARK_KHAKI", 0xBDB76BFF},
    {"DARK_MAGENTA", 0x8B008BFF},
    {"DARK_OLIVE_GREEN", 0x556B2FFF},
    {"DARK_ORANGE", 0xFF8C00FF},
    {"DARK_ORCHID", 0x9932CCFF},
    {"DARK_RED", 0x8B0000FF},
    {"DARK_SALMON", 0xE9967AFF},
    {"DARK_SEA_GREEN", 0x8FBC8FFF},
    {"DARK_SLATE_BLUE", 0x483D8BFF},
    {"DARK_SLATE_GRAY", 0x2F4F4FFF},
    {"DARK_TURQUOISE", 0x00CED1FF},
    {"DARK_VIOLET", 0x9400D3FF},
    {"DEEP_PINK", 0xFF1493FF},
    {"DEEP_SKY_BLUE", 0x00BFFFFF},
    {"DIM_GRAY", 0x696969FF},
    {"DODGER_BLUE", 0x1E90FFFF},
    {"FIREBRICK", 0xB22222FF},
    {"FLORAL_WHITE", 0xFFFAF0FF},
    {"FOREST_GREEN", 0x228B22FF},
    {"FUCHSIA", 0xFF00FFFF},
    {"GAINSBORO", 0xDCDCDCFF},
    {"GHOST_WHITE", 0xF8F8FFFF},
    {"GOLD", 0xFFD700FF},
    {"GOLDENROD", 0xDAA520FF},
    {"GRAY", 0xBEBEBEFF},
    {"GREEN", 0x00FF00FF},
    {"GREEN_YELLOW", 0xADFF2FFF},
    {"HONEYDEW", 0xF0FFF0FF},
    {"HOT_PINK", 0xFF69B4FF},
    {"INDIAN_RED", 0xCD5C5CFF},
    {"INDIGO", 0x4B0082FF},
    {"IVORY", 0xFFFFF0FF},
    {"KHAKI", 0xF0E68CFF},
    {"LAVENDER", 0xE6E6FAFF},
    {"LAVENDER_BLUSH", 0xFFF0F5FF},
    {"LAWN_GREEN", 0x7CFC00FF},
    {"LEMON_CHIFFON", 0xFFFACDFF},
    {"LIGHT_BLUE", 0xADD8E6FF},
    {"LIGHT_CORAL", 0xF08080FF},
    {"LIGHT_CYAN", 0xE0FFFFFF},
    {"LIGHT_GOLDENROD", 0xFAFAD2FF},
    {"LIGHT_GRAY", 0xD3D3D3FF},
    {"LIGHT_GREEN", 0x90EE90FF},
    {"LIGHT_PINK", 0xFFB6C1FF},
    {"LIGHT_SALMON", 0xFFA07AFF},
    {"LIGHT_SEA_GREEN", 0x20B2AAFF},
    {"LIGHT_SKY_BLUE", 0x87CEFAFF},
    {"LIGHT_SLATE_GRAY", 0x778899FF},
    {"LIGHT_STEEL_BLUE", 0xB0C4DEFF},
    {"LIGHT_YELLOW", 0xFFFFE0FF},
    {"LIME", 0x00FF00FF},
    {"LIME_GREEN", 0x32CD32FF},
    {"LINEN", 0xFAF0E6FF},
    {"MAGENTA", 0xFF00FFFF},
    {"MAROON", 0xB03060FF},
    {"MEDIUM_AQUAMARINE", 0x66CDAAFF},
    {"MEDIUM_BLUE", 0x0000CDFF},
    {"MEDIUM_ORCHID", 0xBA55D3FF},
    {"MEDIUM_PURPLE", 0x9370DBFF},
    {"MEDIUM_SEA_GREEN", 0x3CB371FF},
    {"MEDIUM_SLATE_BLUE", 0x7B68EEFF},
    {"MEDIUM_SPRING_GREEN", 0x00FA9AFF},
    {"MEDIUM_TURQUOISE", 0x48D1CCFF},
    {"MEDIUM_VIOLET_RED", 0xC71585FF},
    {"MIDNIGHT_BLUE", 0x191970FF},
    {"MINT_CREAM", 0xF5FFFAFF},
    {"MISTY_ROSE", 0xFFE4E1FF},
    {"MOCCASIN", 0xFFE4B5FF},
    {"NAVAJO_WHITE", 0xFFDEADFF},
    {"NAVY_BLUE", 0x000080FF},
    {"OLD_LACE", 0xFDF5E6FF},
    {"OLIVE", 0x808000FF},
    {"OLIVE_DRAB", 0x6B8E23FF},
    {"ORANGE", 0xFFA500FF},
    {"ORANGE_RED", 0xFF4500FF},
    {"ORCHID", 0xDA70D6FF},
    {"PALE_GOLDENROD", 0xEEE8AAFF},
    {"PALE_GREEN", 0x98FB98FF},
    {"PALE_TURQUOISE", 0xAFEEEEFF},
    {"PALE_VIOLET_RED", 0xDB7093FF},
    {"PAPAYA_WHIP", 0xFFEFD5FF},
    {"PEACH_PUFF", 0xFFDAB9FF},
    {"PERU", 0xCD853FFF},
    {"PINK", 0xFFC0CBFF},
    {"PLUM", 0xDDA0DDFF},
    {"POWDER_BLUE", 0xB0E0E6FF},
    {"PURPLE", 0xA020F0FF},
    {"REBECCA_PURPLE", 0x663399FF},
    {"RED", 0xFF0000FF},
    {"ROSY_BROWN", 0xBC8F8FFF},
    {"ROYAL_BLUE", 0x4169E1FF},
    {"SADDLE_BROWN", 0x8B4513FF},
    {"SALMON", 0xFA8072FF},
    {"SANDY_BROWN", 0xF4A460FF},
    {"SEA_GREEN", 0x2E8B57FF},
    {"SEASHELL", 0xFFF5EEFF},
    {"SIENNA", 0xA0522DFF},
    {"SILVER", 0xC0C0C0FF},
    {"SKY_BLUE", 0x87CEEBFF},
    {"SLATE_BLUE", 0x6A5ACDFF},
    {"SLATE_GRAY", 0x708090FF},
    {"SNOW", 0xFFFAFAFF},
    {"SPRING_GREEN", 0x00FF7FFF},
    {"STEEL_BLUE", 0x4682B4FF},
    {"TAN", 0xD2B48CFF},
    {"TEAL", 0x008080FF},
    {"THISTLE", 0xD8BFD8FF},
    {"TOMATO", 0xFF6347FF},
    {"TRANSPARENT", 0xFFFFFF00},
    {"TURQUOISE", 0x40E0D0FF},
    {"VIOLET", 0xEE82EEFF},
    {"WEB_GRAY", 0x808080FF},
    {"WEB_GREEN", 0x008000FF},
    {"WEB_MAROON", 0x800000FF},
    {"WEB_PURPLE", 0x800080FF},
    {"WHEAT", 0xF5DEB3FF},
    {"WHITE", 0xFFFFFFFF},
    {"WHITE_SMOKE", 0xF5F5F5FF},
    {"YELLOW", 0xFFFF00FF},
    {"YELLOW_GREEN", 0x9ACD32FF},
};

// Row count taken from the array itself; get_named_color_count and the bounds checks of the index
// getters use it. The assertion stops the build when rows are added or dropped without updating
// the expected count.
constexpr int color_named_count = int(sizeof(color_named_colors) / sizeof(color_named_colors[0]));
static_assert(color_named_count == 146, "the named-colour table has 146 rows");

// Keys are the row names without "_"; built once, on the first lookup, under
// the thread-safe initialisation of a function-local static.
const HashMap<String, int> &color_name_lookup() {
    // The lambda runs only on the first call; every later call returns the same map.
    static const HashMap<String, int> lookup = [] {
        HashMap<String, int> map;
        for (int i = 0; i < color_named_count; i++) {
            String key;
            for (const char *c = color_named_colors[i].name; *c; c++) {
                // Underscores are dropped because color_normalize_name drops them too, so
                // "WEB_GRAY" is stored as "WEBGRAY" and found from "web gray" or "Web-Gray".
                if (*c != '_') {
                    // The table names are ASCII, so widening each char to char32_t keeps its
                    // value.
                    key += char32_t(*c);
                }
            }
            // The value is the row index, the same handle get_named_color and get_named_color_name
            // take.
            map[key] = i;
        }
        return map;
    }();
    return lookup;
}

// Drops " -_'." and upper-cases, so "Alice Blue" and "alice-blue" both give "ALICEBLUE".
String color_normalize_name(const String &p_name) {
    String normalized;
    const char32_t *src = p_name.get_data();
    // Walks the UTF-32 code units. Only ASCII a to z is upper-cased; any other character is kept
    // as it is and must match a table key exactly.
    for (int i = 0; i < p_name.length(); i++) {
        char32_t c = src[i];
        if (c == ' ' || c == '-' || c == '_' || c == '\'' || c == '.') {
            continue;
        }
        if (c >= 'a' && c <= 'z') {
            c -= 'a' - 'A';
        }
        normalized += c;
    }
    return normalized;
}

// Value of one hexadecimal digit, or -1.
int color_hex_digit(char32_t p_c) {
    // Accepts both letter cases. Any other code point, '#' included, gives -1, which the channel
    // helpers turn into a negative channel.
    if (p_c >= '0' && p_c <= '9') {
        return int(p_c - '0');
    }
    if (p_c >= 'a' && p_c <= 'f') {
        return int(p_c - 'a') + 10;
    }
    if (p_c >= 'A' && p_c <= 'F') {
        return int(p_c - 'A') + 10;
    }
    return -1;
}

// A one-digit channel in [0, 1], or negative when the digit is bad.
float color_channel_from_digit(const char32_t *p_digits) {
    // No separate check is needed: -1 / 15 is already negative, so html's sign tests catch a bad
    // digit. Example: 'F' gives 1.0 and '8' gives 8/15, about 0.533.
    return color_hex_digit(p_digits[0]) / 15.0f;
}

// A two-digit channel in [0, 1], or negative when either digit is bad.
float color_channel_from_pair(const char32_t *p_digits) {
    // Both digits are tested before combining, since a bad low digit alone would otherwise be
    // hidden: hi 15 with lo -1 would give 239/255. Example: "80" gives 128/255, about 0.502.
    const int hi = color_hex_digit(p_digits[0]);
    const int lo = color_hex_digit(p_digits[1]);
    if (hi < 0 || lo < 0) {
        return -1.0f;
    }
    return (hi * 16 + lo) / 255.0f;
}

} // namespace

// Alpha is the low byte, so the channels are peeled from the bottom up. Example: 0xFF8000FF gives
// a = 1, b = 0, g = 128/255 and r = 1.
Color Color::hex(uint32_t p_hex) {
    const float a = (p_hex & 0xFF) / 255.0f;
    p_hex >>= 8;
    const float b = (p_hex & 0xFF) / 255.0f;
    p_hex >>= 8;
    const float g = (p_hex & 0xFF) / 255.0f;
    p_hex >>= 8;
    const float r = (p_hex & 0xFF) / 255.0f;
    return Color(r, g, b, a);
}

Color Color::html(const String &p_rgba) {
    // An empty string gives opaque black without reporting.
    if (p_rgba.is_empty()) {
        return Color();
    }

    const char32_t *digits = p_rgba.get_data();
    int length = p_rgba.length();
    // The '#' is optional. After skipping it the remaining length picks the format, so "#" alone
    // has length 0 and is reported below.
    if (digits[0] == '#') {
        digits++;
        length--;
    }

    // Alpha stays opaque for the three- and six-digit forms. r, g and b are set on every path that
    // reaches the sign checks.
    float r, g, b, a = 1.0f;
    // Short form, one digit per channel. Example: "F80" gives r = 1, g = 8/15, b = 0, a = 1.
    if (length == 3 || length == 4) {
        r = color_channel_from_digit(digits);
        g = color_channel_from_digit(digits + 1);
        b = color_channel_from_digit(digits + 2);
        if (length == 4) {
            a = color_channel_from_digit(digits + 3);
        }
    } else if (length == 6 || length == 8) {
        r = color_channel_from_pair(digits);
        g = color_channel_from_pair(digits + 2);
        b = color_channel_from_pair(digits + 4);
        if (length == 8) {
            a = color_channel_from_pair(digits + 6);
        }
    } else {
        // Any other length reports and returns opaque black.
        ERR_FAIL_V_MSG(Color(), "Invalid color code: " + p_rgba + ".");
    }

    // A bad digit shows only as a negative channel, so each channel is tested. The first bad one
    // reports, and the result is opaque black.
    ERR_FAIL_COND_V_MSG(r < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
    ERR_FAIL_COND_V_MSG(g < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
    ERR_FAIL_COND_V_MSG(b < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
    ERR_FAIL_COND_V_MSG(a < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");

    return Color(r, g, b, a);
}

// Applies html's '#' and length rules and checks every digit, but never reports. This lets
// from_string test input quietly before parsing it.
bool Color::html_is_valid(const String &p_color) {
    if (p_color.is_empty()) {
        return false;
    }

    const char32_t *digits = p_color.get_data();
    int length = p_color.length();
    if (digits[0] == '#') {
        digits++;
        length--;
    }
    if (length != 3 && length != 4 && length != 6 && length != 8) {
        return false;
    }
    for (int i = 0; i < length; i++) {
        if (color_hex_digit(digits[i]) < 0) {
            return false;
        }
    }
    return true;
}

// An unknown name reports and gives opaque black. Matching follows find_named_color, so case,
// spaces and punctuation are ignored.
Color Color::named(const String &p_name) {
    const int idx = find_named_color(p_name);
    if (idx == -1) {
        ERR_FAIL_V_MSG(Color(), "Invalid color name: " + p_name + ".");
    }
    return get_named_color(idx);
}

// A string of 3, 4, 6 or 8 hexadecimal digits is taken as a code before any name lookup. Neither
// path reports, and p_default covers everything else.
Color Color::from_string(const String &p_text, const Color &p_default) {
    if (html_is_valid(p_text)) {
        return html(p_text);
    }
    const int idx = find_named_color(p_text);
    return idx == -1 ? p_default : get_named_color(idx);
}

// The query is normalised the way the table keys were stripped, so both sides compare upper-case
// and without separators. The result is -1 when nothing matches.
int Color::find_named_color(const String &p_name) {
    const HashMap<String, int> &lookup = color_name_lookup();
    const HashMap<String, int>::ConstIterator E = lookup.find(color_normalize_name(p_name));
    return E ? E->value : -1;
}

int Color::get_named_color_count() {
    return color_named_count;
}

// Returns the table spelling, upper-case with underscores, not the stripped key. An index out of
// range reports and gives an empty String.
String Color::get_named_color_name(int p_idx) {
    ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), String());
    return String(color_named_colors[p_idx].name);
}

// An index out of range reports and gives opaque black.
Color Color::get_named_color(int p_idx) {
    ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), Color());
    return hex(color_named_colors[p_idx].rgba);
}

Color::operator String() const {
    return "(" + String::num(r, 4) + ", " + String::num(g, 4) + ", " + String::num(b, 4) + ", " + String::num(a, 4) +
           ")";
}

namespace {

uint32_t color_channel_8(float p_channel) {
    return uint32_t(Math::round(p_channel * 255.0f));
}

uint64_t color_channel_16(float p_channel) {
    return uint64_t(Math::round(p_channel * 65535.0f));
}

// The first argument lands in the top byte and the last in the low byte; the to_* methods pick the
// layout by argument order. Example: to_argb32 of (1, 0, 0, 1) gives 0xFFFF0000.
uint32_t color_pack_32(float p_high, float p_second, float p_third, float p_low) {
    return (color_channel_8(p_high) << 24) | (color_channel_8(p_second) << 16) | (color_channel_8(p_third) << 8) |
           color_channel_8(p_low);
}

// Same layout with 16-bit fields. Each is widened to uint64_t before shifting, so the field at bit
// 48 is not lost.
uint64_t color_pack_64(float p_high, float p_second, float p_third, float p_low) {
    return (color_channel_16(p_high) << 48) | (color_channel_16(p_second) << 32) | (color_channel_16(p_third) << 16) |
           color_channel_16(p_low);
}

} // namespace

// Red is in the top 16 bits and alpha in the bottom 16. Example: 0xFFFF00000000FFFF gives (1, 0,
// 0, 1).
Color Color::hex64(uint64_t p_hex) {
    const float a = float(p_hex & 0xFFFF) / 65535.0f;
    const float b = float((p_hex >> 16) & 0xFFFF) / 65535.0f;
    const float g = float((p_hex >> 32) & 0xFFFF) / 65535.0f;
    const float r = float((p_hex >> 48) & 0xFFFF) / 65535.0f;
    return Color(r, g, b, a);
}

// Example: (255, 128, 0) gives (1, about 0.502, 0, 1). An argument of 510 would give 2.0, since
// nothing is clamped.
Color Color::from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8) {
    return Color(float(p_r8) / 255.0f, float(p_g8) / 255.0f, float(p_b8) / 255.0f, float(p_a8) / 255.0f);
}

// Red is in the low 9 bits, green and blue in the next two 9-bit fields, and the exponent in the
// top 5 bits.
Color Color::from_rgbe9995(uint32_t p_rgbe) {
    const float r = float(p_rgbe & 0x1ff);
    const float g = float((p_rgbe >> 9) & 0x1ff);
    const float b = float((p_rgbe >> 18) & 0x1ff);
    // A power of two from the five exponent bits, biased by 15 plus the 9 mantissa bits.
    const float scale = std::ldexp(1.0f, int(p_rgbe >> 27) - 24);
    // Example: an exponent field of 15 gives scale 2^-9, so a mantissa of 256 becomes 0.5. Alpha
    // is always 1.
    return Color(r * scale, g * scale, b * scale, 1.0f);
}

uint32_t Color::to_argb32() const {
    return color_pack_32(a, r, g, b);
}

uint32_t Color::to_abgr32() const {
    return color_pack_32(a, b, g, r);
}

uint32_t Color::to_rgba32() const {
    return color_pack_32(r, g, b, a);
}

uint64_t Color::to_argb64() const {
    return color_pack_64(a, r, g, b);
}

uint64_t Color::to_abgr64() const {
    return color_pack_64(a, b, g, r);
}

uint64_t Color::to_rgba64() const {
    return color_pack_64(r, g, b, a);
}

// Writes the first three or four components, red first. Each is rounded, clamped to 0..255 and
// written high nibble first. Example: 0.5 gives 128, written "80".
String Color::to_html(bool p_alpha) const {
    static const char digits[] = "0123456789abcdef";
    String text;
    const int count = p_alpha ? 4 : 3;
    for (int i = 0; i < count; i++) {
        const int value = Math::clamp(int(Math::round(components[i] * 255.0f)), 0, 255);
        text += digits[value >> 4];
        text += digits[value & 0xF];
    }
    return text;
}

// The sector of the largest channel gives an offset of 0, 2 or 4, the other two channels'
// difference places the hue inside it, and /6 turns sectors into turns. Red is tested first when
// channels tie for the maximum, and a grey (delta 0) has hue 0. Example: (1, 0.5, 0) gives 0.5/6,
// about 0.083; (1, 0, 0.5) gives -0.083, which wraps to 0.917.
float Color::get_h() const {
    const float max = Math::max(r, Math::max(g, b));
    const float min = Math::min(r, Math::min(g, b));
    const float delta = max - min;
    if (delta == 0.0f) {
        return 0.0f;
    }
    float h;
    if (r == max) {
        h = (g - b) / delta;
    } else if (g == max) {
        h = 2 + (b - r) / delta;
    } else {
        h = 4 + (r - g) / delta;
    }
    h /= 6.0f;
    if (h < 0.0f) {
        h += 1.0f;
    }
    return h;
}

// Saturation is the channel spread relative to the largest channel. Black gives 0 instead of
// dividing by zero.
float Color::get_s() const {
    const float max = Math::max(r, Math::max(g, b));
    const float min = Math::min(r, Math::min(g, b));
    return max == 0.0f ? 0.0f : (max - min) / max;
}

float Color::get_v() const {
    return Math::max(r, Math::max(g, b));
}

// Alpha is set first, so the grey shortcut keeps it. The hue is scaled to six sectors: i picks the
// sector, f the position inside it, and p, q and t are the three mixed values. Example: h 0.25, s
// 1, v 1 gives h6 1.5, i 1, f 0.5, so (0.5, 1, 0).
void Color::set_hsv(float p_h, float p_s, float p_v, float p_alpha) {
    a = p_alpha;
    if (p_s == 0.0f) {
        r = g = b = p_v;
        return;
    }
    // fmod sends a hue of exactly 1 back to sector 0, so 0 and 1 both give red.
    const float h6 = Math::fmod(p_h * 6.0f, 6.0f);
    // A NaN hue (or an infinite one, whose remainder is NaN) takes the last
    // sector instead of converting NaN to an integer.
    const int i = Math::is_nan(h6) ? 5 : int(Math::floor(h6));
    const float f = h6 - float(i);
    const float p = p_v * (1.0f - p_s);
    const float q = p_v * (1.0f - p_s * f);
    const float t = p_v * (1.0f - p_s * (1.0f - f));
    switch (i) {
        case 0:
            r = p_v, g = t, b = p;
            break;
        case 1:
            r = q, g = p_v, b = p;
            break;
        case 2:
            r = p, g = p_v, b = t;
            break;
        case 3:
            r = p, g = q, b = p_v;
            break;
        case 4:
            r = t, g = p, b = p_v;
            break;
        default: // 5, and -1 for a negative hue.
            r = p_v, g = p, b = q;
            break;
    }
}

namespace {

// OkHSL of the colour; black has no hue or saturation and is not converted.
OkColor::Triple color_ok_hsl(const Color &p_color) {
    // Black is caught before conversion and gets a default-constructed triple instead.
    if (p_color.r == 0.0f && p_color.g == 0.0f && p_color.b == 0.0f) {
        return OkColor::Triple();
    }
    return OkColor::srgb_to_okhsl({p_color.r, p_color.g, p_color.b});
}

// Each OkHSL getter maps a NaN component to 0 and clamps the rest into [0, 1].
float color_ok_component(float p_value) {
    return Math::is_nan(p_value) ? 0.0f : Math::clamp(p_value, 0.0f, 1.0f);
}

// The results of the Ok conversions are clamped on all four channels, so the alpha the caller
// passes ends up in [0, 1] too.
Color color_from_ok_triple(const OkColor::Triple &p_rgb, float p_alpha) {
    return Color(p_rgb.x, p_rgb.y, p_rgb.z, p_alpha).clamp();
}

} // namespace

float Color::get_ok_hsl_h() const {
    return color_ok_component(color_ok_hsl(*this).x);
}

float Color::get_ok_hsl_s() const {
    return color_ok_component(color_ok_hsl(*this).y);
}

float Color::get_ok_hsl_l() const {
    return color_ok_component(color_ok_hsl(*this).z);
}

void Color::set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
    *this = color_from_ok_triple(OkColor::okhsl_to_srgb({p_h, p_s, p_l}), p_alpha);
}

Color Color::from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha) {
    return color_from_ok_triple(OkColor::okhsv_to_srgb({p_h, p_s, p_v}), p_alpha);
}

// Straight-alpha "over" compositing: the output alpha is a·(1 − a_over) + a_over, and each channel
// is the alpha-weighted mix divided by it. Example: (1, 0, 0, 1) under (0, 0, 1, 0.5) gives (0.5,
// 0, 0.5, 1). The zero test keeps two fully transparent inputs from dividing by zero.
Color Color::blend(const Color &p_over) const {
    const float keep = 1.0f - p_over.a;
    const float alpha = a * keep + p_over.a;
    if (alpha == 0.0f) {
        return Color(0, 0, 0, 0);
    }
    return Color((p_over.a * p_over.r + (a * r) * keep) / alpha, (p_over.a * p_over.g + (a * g) * keep) / alpha,
                 (p_over.a * p_over.b + (a * b) * keep) / alpha, alpha);
}

namespace {

// The offset and scale are applied in double before the single-precision power.
float color_srgb_channel_to_linear(float p_channel) {
    // Piecewise sRGB decoding: a linear segment near black, and a power of 2.4 above 0.04045.
    // Multiplying by constants stands in for the divisions of the standard formula.
    if (p_channel < 0.04045f) {
        return p_channel * 0.07739938f;
    }
    const float base = float((double(p_channel) + 0.055) * 0.9478672985781991);
    return std::pow(base, 2.4f);
}

// Inverse curve: linear below 0.0031308; otherwise a power of about 1/2.4, then scale and offset
// done in double.
float color_linear_channel_to_srgb(float p_channel) {
    if (p_channel < 0.0031308f) {
        return p_channel * 12.92f;
    }
    const float power = std::pow(p_channel, 0.41666666f);
    return float(double(power) * 1.055 - 0.055);
}

} // namespace

// Only r, g and b go through the curve; alpha is copied unchanged, as in linear_to_srgb.
Color Color::srgb_to_linear() const {
    return Color(color_srgb_channel_to_linear(r), color_srgb_channel_to_linear(g), color_srgb_channel_to_linear(b), a);
}

Color Color::linear_to_srgb() const {
    return Color(color_linear_channel_to_srgb(r), color_linear_channel_to_srgb(g), color_linear_channel_to_srgb(b), a);
}
