#include "core/math/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace math_color_ok_test {

void expect_color_near(const Color &p_actual, const Color &p_expected, float p_tolerance) {
    EXPECT_NEAR(p_actual.r, p_expected.r, p_tolerance);
    EXPECT_NEAR(p_actual.g, p_expected.g, p_tolerance);
    EXPECT_NEAR(p_actual.b, p_expected.b, p_tolerance);
    EXPECT_NEAR(p_actual.a, p_expected.a, p_tolerance);
}

// Pure sRGB red sits on the gamut boundary at the Oklab hue 29.23 degrees,
// with the toe lifting its Oklab lightness 0.62796 to 0.56809.
TEST(ColorOkHsl, KnownColoursGiveTheirModelValues) {
    const Color red(1, 0, 0);
    EXPECT_NEAR(red.get_ok_hsl_h(), 29.2339f / 360.0f, 1e-4f);
    EXPECT_NEAR(red.get_ok_hsl_s(), 1.0f, 1e-3f);
    EXPECT_NEAR(red.get_ok_hsl_l(), 0.56809f, 1e-4f);

    const Color grey(0.5f, 0.5f, 0.5f);
    EXPECT_NEAR(grey.get_ok_hsl_s(), 0.0f, 1e-4f);
    const Color white(1, 1, 1);
    EXPECT_NEAR(white.get_ok_hsl_l(), 1.0f, 1e-4f);
}

TEST(ColorOkHsl, RoundTripsThroughTheModel) {
    const Color samples[] = {
        Color(1, 0, 0),          Color(0, 1, 0),          Color(0, 0, 1),          Color(1, 1, 0),
        Color(0.2f, 0.6f, 0.9f), Color(0.8f, 0.3f, 0.1f), Color(0.1f, 0.1f, 0.3f), Color(0.9f, 0.85f, 0.7f),
    };
    for (const Color &c : samples) {
        const Color back = Color::from_ok_hsl(c.get_ok_hsl_h(), c.get_ok_hsl_s(), c.get_ok_hsl_l(), 0.25f);
        expect_color_near(back, Color(c, 0.25f), 5e-4f);
    }
}

TEST(ColorOkHsl, ExtremesAndClamping) {
    for (float h : {0.0f, 0.3f, 0.9f}) {
        EXPECT_EQ(Color::from_ok_hsl(h, 0.7f, 1.0f, 0.5f), Color(1, 1, 1, 0.5f));
        EXPECT_EQ(Color::from_ok_hsl(h, 0.7f, 0.0f, 0.5f), Color(0, 0, 0, 0.5f));
        // Value 0 is black, not the NaN of a zero-over-zero ratio.
        EXPECT_EQ(Color::from_ok_hsv(h, 0.7f, 0.0f, 1.0f), Color(0, 0, 0, 1));
        expect_color_near(Color::from_ok_hsv(h, 0.0f, 1.0f, 1.0f), Color(1, 1, 1, 1), 1e-4f);
    }
    const Color black(0, 0, 0, 0.3f);
    EXPECT_EQ(black.get_ok_hsl_h(), 0.0f);
    EXPECT_EQ(black.get_ok_hsl_s(), 0.0f);
    EXPECT_EQ(black.get_ok_hsl_l(), 0.0f);

    // The setter clamps every channel, alpha included.
    Color c;
    c.set_ok_hsl(0.1f, 1.0f, 0.5f, 3.0f);
    EXPECT_EQ(c.a, 1.0f);
    for (float channel : {c.r, c.g, c.b}) {
        EXPECT_GE(channel, 0.0f);
        EXPECT_LE(channel, 1.0f);
    }
    // Getters never give NaN or leave [0, 1].
    const Color wild(std::numeric_limits<float>::quiet_NaN(), 2.0f, -1.0f);
    for (float value : {wild.get_ok_hsl_h(), wild.get_ok_hsl_s(), wild.get_ok_hsl_l()}) {
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
    }
}

// At full saturation and value OkHSV gives the hue's most chromatic colour,
// the cusp, which for the hue of red is red itself.
TEST(ColorOkHsv, FullSaturationReachesTheCusp) {
    const Color red(1, 0, 0);
    expect_color_near(Color::from_ok_hsv(red.get_ok_hsl_h(), 1.0f, 1.0f, 1.0f), red, 2e-3f);
    const Color half = Color::from_ok_hsv(red.get_ok_hsl_h(), 1.0f, 0.5f, 1.0f);
    EXPECT_LT(half.r, 0.9f);
    EXPECT_GT(half.r, half.g);
}

} // namespace math_color_ok_test
