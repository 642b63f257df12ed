#pragma once

// Conversions between gamma-encoded sRGB and the OkHSL and OkHSV models over
// the Oklab colour space. Hue is in turns; everything is single precision.
namespace OkColor {

struct Triple {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// (h, s, l) to (r, g, b); not clamped.
Triple okhsl_to_srgb(const Triple &p_hsl);
// (r, g, b) to (h, s, l); not clamped, and black divides by zero.
Triple srgb_to_okhsl(const Triple &p_rgb);
// (h, s, v) to (r, g, b); not clamped.
Triple okhsv_to_srgb(const Triple &p_hsv);

} // namespace OkColor
