/*
 * Checks Image pixel access. WriteThenReadPerFormat writes one colour into the second pixel of a
 * 2x1 image for each format, then compares the stored bytes and the colour read back. The other
 * tests pin the half-float encoder and decoder, the refusals for bad coordinates, empty images and
 * compressed images, and the detach of a shared buffer on write.
 */
#include "image_test_utils.h"

#include <cmath>
#include <limits>

namespace {

// stored holds one pixel's bytes, so its size also serves as the pixel stride when the buffer is
// split.
struct PixelCase {
    Image::Format format;
    Color written;
    std::vector<uint8_t> stored;
    Color read;
};

TEST(ImagePixels, WriteThenReadPerFormat) {
    const float inf = std::numeric_limits<float>::infinity();
    // 8-bit formats clamp and truncate: 1.5 gives 255, -0.2 gives 0, and 0.5 · 255 = 127.5 gives
    // 127. The L8 and LA8 rows match the largest colour channel, truncated: 0.9 · 255 = 229.5
    // gives 229. RGBA4444 stores 0.5 as 7 of 15, which reads back as 0.466667. Integer formats
    // clamp 70000 to 65535 and -3 to 0, and truncate 12.7. Half floats overflow to infinity, drop
    // the sign of a tiny negative, and store 65519 as 65504.
    const PixelCase cases[] = {
        {Image::FORMAT_RGBA8, Color(1.5f, -0.2f, 0.5f, 1), {255, 0, 127, 255}, Color(1, 0, 0.498039f, 1)},
        {Image::FORMAT_LA8,
         Color(0.2f, 0.9f, 0.4f, 0.3f),
         {229, 76},
         Color(0.898039f, 0.898039f, 0.898039f, 0.298039f)},
        {Image::FORMAT_L8, Color(0.1f, 0.2f, 0.999f), {254}, Color(0.996078f, 0.996078f, 0.996078f, 1)},
        {Image::FORMAT_R8, Color(1, 1, 1, 0), {255}, Color(1, 0, 0, 1)},
        {Image::FORMAT_RG8, Color(0, 1, 1, 0), {0, 255}, Color(0, 1, 0, 1)},
        {Image::FORMAT_RGB8, Color(0.2f, 0.4f, 0.6f, 0), {51, 102, 153}, Color(0.2f, 0.4f, 0.6f, 1)},
        {Image::FORMAT_RGBA4444, Color(1, 0.5f, 0, 1), {0x0f, 0xf7}, Color(1, 0.466667f, 0, 1)},
        {Image::FORMAT_RGB565, Color(1, 1, 1, 0), {0xff, 0xff}, Color(1, 1, 1, 1)},
        {Image::FORMAT_R16I, Color(70000, 0, 0, 1), {0xff, 0xff}, Color(65535, 0, 0, 1)},
        {Image::FORMAT_RG16I, Color(-3, 12.7f, 0, 1), {0, 0, 12, 0}, Color(0, 12, 0, 1)},
        {Image::FORMAT_R16, Color(0.5f, 0, 0, 1), {0xff, 0x7f}, Color(32767.0f / 65535.0f, 0, 0, 1)},
        {Image::FORMAT_RGBA16, Color(1, 0, 2, -1), {0xff, 0xff, 0, 0, 0xff, 0xff, 0, 0}, Color(1, 0, 1, 0)},
        {Image::FORMAT_RH, Color(1, 0, 0, 1), {0x00, 0x3c}, Color(1, 0, 0, 1)},
        {Image::FORMAT_RH, Color(100000, 0, 0, 1), {0x00, 0x7c}, Color(inf, 0, 0, 1)},
        {Image::FORMAT_RH, Color(-1e-6f, 0, 0, 1), {0x00, 0x00}, Color(0, 0, 0, 1)},
        {Image::FORMAT_RH, Color(65519, 0, 0, 1), {0xff, 0x7b}, Color(65504, 0, 0, 1)},
        {Image::FORMAT_RGH, Color(0.1f, -2, 0, 1), {0x66, 0x2e, 0x00, 0xc0}, Color(0.099976f, -2, 0, 1)},
        {Image::FORMAT_RF, Color(-0.25f, 3, 3, 3), image_test_raw<float>({-0.25f}), Color(-0.25f, 0, 0, 1)},
        {Image::FORMAT_RGBF, Color(1, 2, 3, 4), image_test_raw<float>({1, 2, 3}), Color(1, 2, 3, 1)},
        {Image::FORMAT_RGBE9995, Color(1, 1, 1, 1), image_test_raw<uint32_t>({0x84020100}), Color(1, 1, 1, 1)},
        {Image::FORMAT_RGBE9995, Color(0.5f, 0.25f, 0, 1), image_test_raw<uint32_t>({0x78010100}),
         Color(0.5f, 0.25f, 0, 1)},
        {Image::FORMAT_RGBE9995, Color(70000, 0, 0, 1), image_test_raw<uint32_t>({0xF80001FF}), Color(65408, 0, 0, 1)},
    };
    for (const PixelCase &c : cases) {
        SCOPED_TRACE(Image::get_format_name(c.format).utf8().get_data());
        Ref<Image> image = Image::create_empty(2, 1, false, c.format);
        // The write goes to pixel 1 while pixel 0's bytes must stay zero, which shows that the
        // write lands at the right offset.
        image->set_pixel(1, 0, c.written);
        const std::vector<uint8_t> bytes = image_test_bytes_of(image);
        const size_t pixel = c.stored.size();
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + pixel, bytes.end()), c.stored);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + pixel), std::vector<uint8_t>(pixel, 0));
        const Color read = image->get_pixel(1, 0);
        for (int i = 0; i < 4; i++) {
            // An infinite expectation is compared exactly, since EXPECT_NEAR would have to take
            // inf minus inf.
            if (std::isinf(c.read[i])) {
                EXPECT_EQ(read[i], c.read[i]);
            } else {
                EXPECT_NEAR(read[i], c.read[i], 1e-5f) << "channel " << i;
            }
        }
    }
}

TEST(ImagePixels, HalfFloatConversions) {
    struct Case {
        float value;
        uint16_t bits;
    };
    // Truncating encoder: 0.1 keeps the mantissa bits it has, not the nearest ones.
    const Case encodes[] = {
        {1.0f, 0x3c00},  {-2.0f, 0xc000},   {0.1f, 0x2e66},  {65535.0f, 0x7bff},       {65536.0f, 0x7c00},
        {-1e9f, 0xfc00}, {6.0e-5f, 0x0000}, {-0.0f, 0x0000}, {6.1035156e-05f, 0x0400},
    };
    // The encoder truncates. 65535 stays at the largest finite half instead of rounding up, and
    // 65536 and -1e9 become infinities. 6.0e-5 is below the smallest normal, 6.1035156e-05, and
    // flushes to zero. -0.0 loses its sign.
    for (const Case &c : encodes) {
        EXPECT_EQ(Image::float_to_half_bits(c.value), c.bits) << c.value;
    }
    // NaN encodes with every exponent and mantissa bit set, and keeps its sign bit.
    EXPECT_EQ(Image::float_to_half_bits(std::nanf("")), 0x7fff);
    EXPECT_EQ(Image::float_to_half_bits(-std::nanf("")), 0xffff);

    // The decoder is exact, subnormals and signed zero included.
    EXPECT_EQ(Image::half_bits_to_float(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(Image::half_bits_to_float(0x83ff), -std::ldexp(1023.0f, -24));
    EXPECT_TRUE(std::signbit(Image::half_bits_to_float(0x8000)));
    EXPECT_EQ(Image::half_bits_to_float(0x7bff), 65504.0f);
    EXPECT_TRUE(std::isnan(Image::half_bits_to_float(0x7e00)));
    EXPECT_EQ(Image::half_bits_to_float(0xfc00), -std::numeric_limits<float>::infinity());
    // Every normal half survives the trip through float.
    for (uint32_t bits = 0x0400; bits < 0x7c00; bits++) {
        ASSERT_EQ(Image::float_to_half_bits(Image::half_bits_to_float(uint16_t(bits))), bits);
    }
}

TEST(ImagePixels, OutOfRangeCoordinatesAreRefusedWithoutTouchingMemory) {
    Ref<Image> image = image_test_make(2, 2, Image::FORMAT_L8, {1, 2, 3, 4});
    // Each side just outside the 2x2 range, plus a very large pair and the most negative int.
    const int bad[][2] = {{-1, 0}, {2, 0}, {0, -1}, {0, 2}, {1 << 30, 1 << 30}, {-2147483647 - 1, 0}};
    for (const auto &xy : bad) {
        ErrorCapture capture;
        // Each bad call returns the default Color and adds one index report, so there are two
        // reports per pair, and the bytes stay as made.
        EXPECT_EQ(image->get_pixel(xy[0], xy[1]), Color());
        image->set_pixel(xy[0], xy[1], Color(1, 1, 1));
        EXPECT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports[0].error.rfind("Index p_", 0), 0u) << capture.reports[0].error;
    }
    EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{1, 2, 3, 4}));

    Ref<Image> empty;
    // A default image has no size, so both calls are refused and the image stays empty.
    empty.instantiate();
    ErrorCapture capture;
    EXPECT_EQ(empty->get_pixel(0, 0), Color());
    empty->set_pixel(0, 0, Color(1, 1, 1));
    EXPECT_EQ(capture.reports.size(), 2u);
    EXPECT_TRUE(empty->is_empty());
}

TEST(ImagePixels, CompressedImagesRefusePixelAccess) {
    Ref<Image> image = Image::create_empty(4, 4, false, Image::FORMAT_DXT5);
    ErrorCapture capture;
    // get_pixel on a compressed image returns opaque black, not the default Color returned for a
    // bad index.
    EXPECT_EQ(image->get_pixel(1, 1), Color(0, 0, 0, 1));
    image->set_pixel(1, 1, Color(1, 1, 1));
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].function, "_get_color_at_ofs");
    EXPECT_EQ(capture.reports[0].message, "Can't get_pixel() on compressed image, sorry.");
    EXPECT_EQ(capture.reports[1].function, "_set_color_at_ofs");
    EXPECT_EQ(capture.reports[1].message, "Can't set_pixel() on compressed image, sorry.");
    EXPECT_EQ(image_test_bytes_of(image), std::vector<uint8_t>(16, 0));
}

TEST(ImagePixels, SetPixelDetachesASharedBuffer) {
    Ref<Image> image = image_test_make(1, 1, Image::FORMAT_RGB8, {1, 2, 3});
    // before shares the buffer, yet after set_pixel it still shows the old byte while the image
    // reads 255.
    const Vector<uint8_t> before = image->get_data();
    image->set_pixel(0, 0, Color(1, 1, 1));
    EXPECT_EQ(before[0], 1);
    EXPECT_EQ(image->get_data()[0], 255);
}

} // namespace
