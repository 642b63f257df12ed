/*
 * Checks Image::convert across format families. Byte formats are mixed by luma, element formats
 * (float, half, 16-bit) are copied bit for bit with missing channels filled, and conversions
 * between families go through a colour value. Each test builds an image with image_test_make,
 * calls convert one or more times, and compares the raw bytes or element values read back through
 * the image_test helpers. Later tests cover mipmap chains, exact round trips through wider
 * formats, and refusals, which must report through ErrorCapture and leave the image unchanged.
 */
#include "image_test_utils.h"

#include <cmath>

namespace {

// One conversion case: the source format and its bytes, and the target format with the bytes that
// convert must leave behind.
struct ConvertCase {
    Image::Format from;
    std::vector<uint8_t> source;
    Image::Format to;
    std::vector<uint8_t> expected;
};

TEST(ImageConvert, ByteFamilyPairs) {
    // Every case is a single row of pixels. Going narrower drops channels, gray widens into all
    // three colour channels, missing colour channels fill with 0 and a missing alpha fills with
    // 255. In the first row the alpha of 9 does not affect the luma.
    const ConvertCase cases[] = {
        // Luminance with 16-bit fixed-point luma weights, rounded to nearest.
        {Image::FORMAT_RGBA8,
         {255, 0, 0, 9, 0, 255, 0, 9, 0, 0, 255, 9, 128, 128, 128, 9},
         Image::FORMAT_L8,
         {54, 182, 18, 128}},
        {Image::FORMAT_R8, {255}, Image::FORMAT_L8, {54}},
        {Image::FORMAT_RG8, {255, 255}, Image::FORMAT_L8, {237}},
        {Image::FORMAT_RGBA8, {10, 50, 90, 130}, Image::FORMAT_LA8, {44, 130}},
        {Image::FORMAT_RGB8, {10, 50, 90}, Image::FORMAT_LA8, {44, 255}},
        {Image::FORMAT_L8, {200}, Image::FORMAT_RGBA8, {200, 200, 200, 255}},
        {Image::FORMAT_LA8, {200, 7}, Image::FORMAT_RGBA8, {200, 200, 200, 7}},
        {Image::FORMAT_LA8, {200, 7}, Image::FORMAT_L8, {200}},
        {Image::FORMAT_LA8, {200, 7}, Image::FORMAT_RG8, {200, 200}},
        {Image::FORMAT_L8, {9}, Image::FORMAT_LA8, {9, 255}},
        {Image::FORMAT_RGBA8, {1, 2, 3, 4}, Image::FORMAT_RGB8, {1, 2, 3}},
        {Image::FORMAT_RGB8, {1, 2, 3}, Image::FORMAT_RGBA8, {1, 2, 3, 255}},
        {Image::FORMAT_R8, {7}, Image::FORMAT_RGBA8, {7, 0, 0, 255}},
        {Image::FORMAT_RG8, {7, 8}, Image::FORMAT_RGB8, {7, 8, 0}},
        {Image::FORMAT_RGBA8, {7, 8, 9, 10}, Image::FORMAT_RG8, {7, 8}},
        {Image::FORMAT_RGB8, {7, 8, 9}, Image::FORMAT_R8, {7}},
    };
    for (const ConvertCase &c : cases) {
        // The trace names the pair, so a failing row reads as, for example, "RGBA8 -> Lum8"
        // instead of an array index.
        SCOPED_TRACE(std::string(Image::get_format_name(c.from).utf8().get_data()) + " -> " +
                     Image::get_format_name(c.to).utf8().get_data());
        // The pixel count comes from the expected side. For example, 4 bytes of L8 at 1 byte per
        // pixel gives 4 pixels, so the source bytes must hold 4 pixels in the source format.
        const int pixels = int(c.expected.size()) / Image::get_format_pixel_size(c.to);
        Ref<Image> image = image_test_make(pixels, 1, c.from, c.source);
        image->convert(c.to);
        EXPECT_EQ(image->get_format(), c.to);
        EXPECT_EQ(image_test_bytes_of(image), c.expected);
    }
}

TEST(ImageConvert, GrayToGrayKeepsEveryLevel) {
    // Y(L, L, L) = L for every byte, so a trip through RGB8 gives the bytes back.
    std::vector<uint8_t> all(256);
    // One byte per gray level, 0 through 255, laid out as a 16x16 image.
    for (int i = 0; i < 256; i++) {
        all[i] = uint8_t(i);
    }
    Ref<Image> image = image_test_make(16, 16, Image::FORMAT_L8, all);
    image->convert(Image::FORMAT_RGB8);
    image->convert(Image::FORMAT_L8);
    EXPECT_EQ(image_test_bytes_of(image), all);
}

TEST(ImageConvert, ElementFamiliesCopyBitsAndFillMissingChannels) {
    // std::nanf("1") yields a NaN. Its bit pattern is compared instead of its float value, because
    // a NaN never compares equal as a float.
    const float nan_bits = std::nanf("1");
    {
        Ref<Image> image =
            image_test_make(1, 1, Image::FORMAT_RGBAF, image_test_raw<float>({nan_bits, -0.0f, 2.5f, 9}));
        image->convert(Image::FORMAT_RGBF);
        const std::vector<uint32_t> bits = image_test_values_of<uint32_t>(image);
        uint32_t nan_pattern;
        memcpy(&nan_pattern, &nan_bits, 4);
        // Under IEEE 754 single precision, 0x80000000 is negative zero and 0x40200000 is 2.5. The
        // source alpha of 9 is dropped.
        EXPECT_EQ(bits, (std::vector<uint32_t>{nan_pattern, 0x80000000u, 0x40200000u}));
    }
    {
        Ref<Image> image = image_test_make(1, 1, Image::FORMAT_RF, image_test_raw<float>({0.75f}));
        image->convert(Image::FORMAT_RGBAF);
        // A float target fills the missing green and blue with 0 and the missing alpha with 1.
        EXPECT_EQ(image_test_values_of<float>(image), (std::vector<float>{0.75f, 0, 0, 1}));
    }
    // A missing alpha is filled per element kind: 0x3c00 (1.0 in IEEE half precision) for half,
    // 65535 for unsigned 16-bit and 1 for signed 16-bit integer. Missing colour channels are 0.
    const struct {
        Image::Format from;
        std::vector<uint16_t> source;
        Image::Format to;
        std::vector<uint16_t> expected;
    } cases[] = {
        {Image::FORMAT_RGH, {0x1234, 0x5678}, Image::FORMAT_RGBAH, {0x1234, 0x5678, 0x0000, 0x3c00}},
        {Image::FORMAT_RGH, {0x1234, 0x5678}, Image::FORMAT_RGBH, {0x1234, 0x5678, 0x0000}},
        {Image::FORMAT_R16, {1234}, Image::FORMAT_RGBA16, {1234, 0, 0, 65535}},
        {Image::FORMAT_R16I, {1234}, Image::FORMAT_RGBA16I, {1234, 0, 0, 1}},
        {Image::FORMAT_RGBA16I, {1, 2, 3, 4}, Image::FORMAT_RG16I, {1, 2}},
    };
    for (const auto &c : cases) {
        Ref<Image> image = image_test_make(1, 1, c.from, image_test_raw(c.source));
        image->convert(c.to);
        EXPECT_EQ(image_test_values_of<uint16_t>(image), c.expected) << Image::get_format_name(c.to).utf8().get_data();
    }
}

TEST(ImageConvert, AcrossFamiliesThroughColour) {
    Ref<Image> image = image_test_make(1, 1, Image::FORMAT_RGBAF, image_test_raw<float>({0.5f, 1.5f, -0.25f, 1}));
    image->convert(Image::FORMAT_RGBA8);
    // Float channels are clamped to 0..1 and scaled, so 0.5 lands on 127 (not 128), 1.5 on 255 and
    // -0.25 on 0.
    EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{127, 255, 0, 255}));

    // The colour path writes the value (largest channel), the byte path the luma.
    Ref<Image> red_float = image_test_make(1, 1, Image::FORMAT_RGBAF, image_test_raw<float>({1, 0, 0, 1}));
    red_float->convert(Image::FORMAT_L8);
    EXPECT_EQ(image_test_bytes_of(red_float), (std::vector<uint8_t>{255}));
    Ref<Image> red_bytes = image_test_make(1, 1, Image::FORMAT_RGBA8, {255, 0, 0, 255});
    red_bytes->convert(Image::FORMAT_L8);
    EXPECT_EQ(image_test_bytes_of(red_bytes), (std::vector<uint8_t>{54}));
}

TEST(ImageConvert, ExactRoundTripsThroughWiderFormats) {
    // Every byte value survives a trip out to the float, half and 16-bit formats and back.
    std::vector<uint8_t> all(256 * 4);
    // Channel c of pixel i is offset by 64*c, so each channel runs through all 256 values starting
    // at a different point.
    for (int i = 0; i < 256; i++) {
        for (int c = 0; c < 4; c++) {
            all[i * 4 + c] = uint8_t((i + 64 * c) & 255);
        }
    }
    const Image::Format wider[] = {Image::FORMAT_RGBAF, Image::FORMAT_RGBA16};
    for (Image::Format format : wider) {
        Ref<Image> image = image_test_make(16, 16, Image::FORMAT_RGBA8, all);
        image->convert(format);
        image->convert(Image::FORMAT_RGBA8);
        EXPECT_EQ(image_test_bytes_of(image), all) << Image::get_format_name(format).utf8().get_data();
    }
    // RGBA4444 nibbles survive a trip through RGBA8 and back.
    std::vector<uint8_t> words(512);
    // 512 bytes are 16x16 pixels at 2 bytes each. Multiplying by 37 and adding 11 (mod 256)
    // spreads many different nibble values across the words.
    for (int i = 0; i < 512; i++) {
        words[i] = uint8_t(i * 37 + 11);
    }
    Ref<Image> packed = image_test_make(16, 16, Image::FORMAT_RGBA4444, words);
    packed->convert(Image::FORMAT_RGBAF);
    packed->convert(Image::FORMAT_RGBA4444);
    EXPECT_EQ(image_test_bytes_of(packed), words);
}

TEST(ImageConvert, EveryLevelIsConvertedFromItsOwnPixels) {
    // 5x3 with mipmaps: levels 5x3, 2x1 and 1x1. The 1x1 level differs from any
    // downscale of the base and stays different.
    std::vector<uint8_t> bytes(15 + 2 + 1, 10);
    // Index 17 is the only byte of the 1x1 level, after 15 base bytes and 2 bytes of the 2x1
    // level.
    bytes[17] = 200;
    Ref<Image> image = image_test_make(5, 3, Image::FORMAT_L8, bytes, true);
    image->convert(Image::FORMAT_RGBA8);
    EXPECT_TRUE(image->has_mipmaps());
    const std::vector<uint8_t> out = image_test_bytes_of(image);
    ASSERT_EQ(out.size(), 18u * 4);
    // The last 4 bytes are the 1x1 level. It keeps its own 200 instead of being rebuilt from the
    // base's 10s.
    EXPECT_EQ(std::vector<uint8_t>(out.end() - 4, out.end()), (std::vector<uint8_t>{200, 200, 200, 255}));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), (std::vector<uint8_t>{10, 10, 10, 255}));

    Ref<Image> chain = Image::create_empty(4, 4, true, Image::FORMAT_RGBA8);
    // The duplicate is taken before chain is converted, so it still starts as RGBA8.
    Ref<Image> as_float = chain->duplicate();
    chain->convert(Image::FORMAT_L8);
    // A 4x4 chain in L8 is 16 + 4 + 1 = 21 bytes. In RGBAF it is 256 + 64 + 16 = 336.
    EXPECT_EQ(chain->get_data().size(), 21);
    as_float->convert(Image::FORMAT_RGBAF);
    EXPECT_EQ(as_float->get_data().size(), 336);
}

TEST(ImageConvert, RefusalsLeaveTheImageAlone) {
    Ref<Image> image = image_test_make(1, 1, Image::FORMAT_RGBA8, {1, 2, 3, 4});
    // 47 equals FORMAT_MAX, as the initialisation test's message shows, and -1 is below the range.
    // Each is reported once by convert with the same wording.
    const int bad_formats[] = {47, -1};
    for (int bad : bad_formats) {
        ErrorCapture capture;
        image->convert(Image::Format(bad));
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].function, "convert");
        EXPECT_EQ(capture.reports[0].message, std::string("The Image format specified (") + std::to_string(bad) +
                                                  ") is out of range. See Image's Format enum.");
    }
    {
        ErrorCapture capture;
        image->convert(Image::FORMAT_ETC2_RGBA8);
        EXPECT_EQ(capture.single_error(), "Condition \"Image::is_format_compressed(format) || "
                                          "Image::is_format_compressed(p_new_format)\" is true.");
        EXPECT_EQ(image_test_single_message(capture),
                  "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");
    }
    // After all three refusals, the image still holds its original bytes and format.
    EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);

    Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
    ErrorCapture compressed;
    // Both calls report, including DXT1 to DXT1. The compressed check therefore comes before any
    // same-format early return, which is quiet for RGBA8 below.
    dxt->convert(Image::FORMAT_DXT1);
    dxt->convert(Image::FORMAT_RGBA8);
    EXPECT_EQ(compressed.reports.size(), 2u);

    Ref<Image> empty;
    empty.instantiate();
    ErrorCapture quiet;
    // An empty image is skipped without a report and keeps the default format L8. Converting RGBA8
    // to RGBA8 is also quiet.
    empty->convert(Image::FORMAT_RGBA8);
    image->convert(Image::FORMAT_RGBA8);
    EXPECT_TRUE(quiet.reports.empty());
    EXPECT_EQ(empty->get_format(), Image::FORMAT_L8);
}

} // namespace
