/*
 * Checks Color's integer packings, HTML text, HSV conversion, the shared-exponent decoder, clamp
 * and inverted against values worked by hand.
 */
#include "core/math/color.h"
#include "math_test_utils.h"

#include <gtest/gtest.h>

namespace math_color_ops_test {

TEST(ColorOps, Packings) {
    const Color red(1, 0, 0, 1);
    // abgr reverses the channel order, which for red happens to give the same value as rgba.
    EXPECT_EQ(red.to_rgba32(), 0xFF0000FFu);
    EXPECT_EQ(red.to_argb32(), 0xFFFF0000u);
    EXPECT_EQ(red.to_abgr32(), 0xFF0000FFu);
    // The 64-bit forms use 16 bits per channel, so 1.0 becomes FFFF.
    EXPECT_EQ(red.to_rgba64(), 0xFFFF00000000FFFFull);
    EXPECT_EQ(red.to_argb64(), 0xFFFFFFFF00000000ull);
    EXPECT_EQ(Color::hex(0xFF0000FF), red);
    EXPECT_EQ(Color::hex64(0xFFFF00000000FFFFull), red);
    EXPECT_EQ(Color(0.5f, 0.5f, 0.5f, 1).to_rgba32(), 0x808080FFu) << "halves round away from zero";
    // from_rgba8 divides by 255 without clamping, so 510 becomes 2.
    EXPECT_EQ(Color::from_rgba8(255, 0, 510, 0), Color(1, 0, 2, 0));
}

TEST(ColorOps, HtmlText) {
    const Color orange(1, 0.5f, 0, 1);
    EXPECT_EQ(math_test::to_std(orange.to_html(false)), "ff8000");
    EXPECT_EQ(math_test::to_std(orange.to_html(true)), "ff8000ff");
    // Out-of-range channels are clamped before printing: 1.5 gives ff, −0.5 gives 00.
    EXPECT_EQ(math_test::to_std(Color(1.5f, -0.5f, 0, 1).to_html(false)), "ff0000");
    EXPECT_EQ(Color::from_string("red", Color(0, 0, 1)), Color(1, 0, 0));
    EXPECT_EQ(Color::from_string("#f00", Color(0, 0, 1)), Color(1, 0, 0));
    // A string that is neither a name nor valid HTML yields the given fallback.
    EXPECT_EQ(Color::from_string("xyz", Color(0, 0, 1)), Color(0, 0, 1));
}

TEST(ColorOps, Hsv) {
    EXPECT_EQ(Color(0.3f, 0.3f, 0.3f).get_h(), 0);
    EXPECT_EQ(Color(0, 0, 0).get_s(), 0);
    EXPECT_NEAR(Color(0, 1, 0).get_h(), 1.0f / 3, 1e-6);
    EXPECT_NEAR(Color(1, 0, 1).get_h(), 5.0f / 6, 1e-6);
    EXPECT_FLOAT_EQ(Color(1, 0.5f, 0).get_s(), 1);
    EXPECT_FLOAT_EQ(Color(0.2f, 0.8f, 0.4f).get_v(), 0.8f);
    // Hue wraps around, so −0.1 behaves as 0.9.
    EXPECT_TRUE(Color::from_hsv(-0.1f, 1, 1).is_equal_approx(Color::from_hsv(0.9f, 1, 1)));
    for (float h : {0.0f, 0.3f, 0.7f}) {
        EXPECT_EQ(Color::from_hsv(h, 0, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    }
    const Color round_trip = Color::from_hsv(Color(0.2f, 0.6f, 0.9f).get_h(), Color(0.2f, 0.6f, 0.9f).get_s(),
                                             Color(0.2f, 0.6f, 0.9f).get_v(), 0.25f);
    EXPECT_TRUE(round_trip.is_equal_approx(Color(0.2f, 0.6f, 0.9f, 0.25f)));
}

TEST(ColorOps, SharedExponentClampAndInvert) {
    // Five exponent bits sit above three 9-bit mantissas; exponent 15 with mantissa 256 decodes to
    // 256 / 512 = 0.5, and alpha comes back 1.
    EXPECT_EQ(Color::from_rgbe9995((15u << 27) | (256u << 18) | (256u << 9) | 256u), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color::from_rgbe9995(15u << 27), Color(0, 0, 0, 1));
    // clamp limits all four channels, alpha included; inverted flips r, g and b but keeps alpha.
    EXPECT_EQ(Color(1.5f, -1, 0.5f, 2).clamp(), Color(1, 0, 0.5f, 1));
    EXPECT_EQ(Color(0.25f, 1, 0, 0.5f).inverted(), Color(0.75f, 0, 1, 0.5f));
}

} // namespace math_color_ops_test
