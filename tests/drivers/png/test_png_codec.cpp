/*
 * Tests PNGDriverCommon::png_to_image and image_to_png directly. Files made by PngTestFile check
 * decoding of every colour type and depth into the four 8-bit formats, deinterlacing and the
 * force-linear flag. Encoding tests cover exact round trips, conversion of other formats, mipmaps,
 * appending to a buffer, large output and compressed sources. Failure tests check the error codes
 * and reports gathered by ErrorCapture, and that the target image is left untouched. The decode,
 * encode and make_image helpers wrap the driver calls so each test states only inputs and expected
 * bytes.
 */
#include "../../core/error/error_capture.h"
#include "drivers/png/png_driver_common.h"
#include "png_test_files.h"

#include <gtest/gtest.h>

namespace {

// One row of the decoding table: the file to write, and the format and raw bytes the decoder must
// produce.
struct DecodeCase {
    const char *name;
    PngTestFile file;
    Image::Format format;
    std::vector<uint8_t> data;
};

PngTestFile png_file(int p_width, int p_height, int p_color_type, int p_bit_depth, std::vector<uint8_t> p_pixels) {
    PngTestFile file;
    file.width = p_width;
    file.height = p_height;
    file.color_type = p_color_type;
    file.bit_depth = p_bit_depth;
    file.pixels = std::move(p_pixels);
    return file;
}

// Decodes into a freshly instantiated Image. The error is written to r_err only when it is given,
// so callers that ignore the result pass nothing.
Ref<Image> decode(const std::vector<uint8_t> &p_png, Error *r_err = nullptr, bool p_force_linear = false) {
    Ref<Image> image;
    image.instantiate();
    const Error err = PNGDriverCommon::png_to_image(p_png.data(), p_png.size(), p_force_linear, image);
    if (r_err) {
        *r_err = err;
    }
    return image;
}

// A failed encode is flagged by EXPECT_EQ but the test goes on with whatever bytes the buffer
// holds.
std::vector<uint8_t> encode(const Ref<Image> &p_image) {
    Vector<uint8_t> buffer;
    EXPECT_EQ(PNGDriverCommon::image_to_png(p_image, buffer), OK);
    return png_test_std(buffer);
}

// Flags a data size that does not match the format and dimensions, because the image then comes
// back empty.
Ref<Image> make_image(int p_width, int p_height, Image::Format p_format, const std::vector<uint8_t> &p_data,
                      bool p_mipmaps = false) {
    Ref<Image> image = Image::create_from_data(p_width, p_height, p_mipmaps, p_format, png_test_vector(p_data));
    EXPECT_FALSE(image->is_empty());
    return image;
}

TEST(PNGCodec, DecodesEveryLayoutToTheFourEightBitFormats) {
    PngTestFile gray_trns = png_file(2, 1, PNG_COLOR_TYPE_GRAY, 8, {10, 200});
    // The key equals the second pixel, so that pixel decodes with alpha 0 and the first with alpha
    // 255, which turns L8 into LA8.
    gray_trns.gray_trns = true;
    gray_trns.gray_trns_value = 200;

    PngTestFile palette = png_file(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2});
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    PngTestFile palette_trns = palette;
    // Only the first two entries get alpha, so the result is red with alpha 0, green with 128, and
    // blue opaque at 255.
    palette_trns.trns_alpha = {0, 128};

    // Two 2-bit palette indices packed in one byte, high bits first.
    PngTestFile palette_2bit = png_file(2, 1, PNG_COLOR_TYPE_PALETTE, 2, {0b01100000});
    // The byte holds indices 01 and 10, that is 1 and 2, so the expected pixels are entries
    // {4,5,6} and {7,8,9}.
    palette_2bit.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};

    // In the 1-bit case, bits 1,0,1 expand to full-scale 255,0,255. In the 16-bit case, each
    // sample is cut to eight bits: 0xffff gives 255, 0x0000 gives 0 and 0x8080 gives 128.
    const std::vector<DecodeCase> cases = {
        {"grey", png_file(2, 1, PNG_COLOR_TYPE_GRAY, 8, {10, 200}), Image::FORMAT_L8, {10, 200}},
        {"grey with transparency key", gray_trns, Image::FORMAT_LA8, {10, 255, 200, 0}},
        {"grey alpha", png_file(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {7, 9}), Image::FORMAT_LA8, {7, 9}},
        {"1-bit grey", png_file(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10100000}), Image::FORMAT_L8, {255, 0, 255}},
        {"truecolour", png_file(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}), Image::FORMAT_RGB8, {1, 2, 3}},
        {"truecolour alpha", png_file(1, 1, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4}), Image::FORMAT_RGBA8, {1, 2, 3, 4}},
        {"palette", palette, Image::FORMAT_RGB8, {255, 0, 0, 0, 255, 0, 0, 0, 255}},
        {"palette with transparency",
         palette_trns,
         Image::FORMAT_RGBA8,
         {255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255}},
        {"2-bit palette", palette_2bit, Image::FORMAT_RGB8, {4, 5, 6, 7, 8, 9}},
        {"16-bit truecolour",
         png_file(1, 1, PNG_COLOR_TYPE_RGB, 16, {0xff, 0xff, 0x00, 0x00, 0x80, 0x80}),
         Image::FORMAT_RGB8,
         {255, 0, 128}},
    };
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as FAILED so that only a real OK from the decoder passes the assertion.
        Error err = FAILED;
        const Ref<Image> image = decode(c.file.write(), &err);
        ASSERT_EQ(err, OK);
        EXPECT_EQ(image->get_format(), c.format);
        EXPECT_EQ(image->get_width(), c.file.width);
        EXPECT_EQ(image->get_height(), c.file.height);
        EXPECT_FALSE(image->has_mipmaps());
        EXPECT_EQ(png_test_std(image->get_data()), c.data);
    }
}

TEST(PNGCodec, InterlacedFilesAreDeinterlaced) {
    // 9x9 exercises every pass of Adam7.
    std::vector<uint8_t> pixels;
    // 243 bytes of RGB for 81 pixels, with values i*7 wrapping modulo 256 so neighbouring samples
    // differ.
    for (int i = 0; i < 81 * 3; i++) {
        pixels.push_back(uint8_t(i * 7));
    }
    PngTestFile interlaced = png_file(9, 9, PNG_COLOR_TYPE_RGB, 8, pixels);
    interlaced.interlaced = true;
    Error err = FAILED;
    const Ref<Image> image = decode(interlaced.write(), &err);
    ASSERT_EQ(err, OK);
    EXPECT_EQ(image->get_format(), Image::FORMAT_RGB8);
    // The decoded image must be in plain row order, identical to the rows given to the interlacing
    // writer.
    EXPECT_EQ(png_test_std(image->get_data()), pixels);
}

TEST(PNGCodec, ForceLinearChangesOnlySixteenBitSamples) {
    // Mid grey: rescaled as sRGB by default, encoded from linear light when forced.
    const std::vector<uint8_t> wide = png_file(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0x80, 0x00}).write();
    EXPECT_EQ(decode(wide, nullptr, false)->get_data()[0], 128);
    // The tolerance allows 185 to 189, since the linear-light encoding is not an exact integer.
    EXPECT_NEAR(decode(wide, nullptr, true)->get_data()[0], 187, 2);

    const std::vector<uint8_t> narrow = png_file(1, 1, PNG_COLOR_TYPE_GRAY, 8, {128}).write();
    EXPECT_EQ(decode(narrow, nullptr, false)->get_data()[0], 128);
    // 8-bit samples are copied as they are, whichever way the flag is set.
    EXPECT_EQ(decode(narrow, nullptr, true)->get_data()[0], 128);
}

TEST(PNGCodec, RoundTripsTheFourEightBitFormatsExactly) {
    const struct {
        Image::Format format;
        int channels;
    } formats[] = {{Image::FORMAT_L8, 1}, {Image::FORMAT_LA8, 2}, {Image::FORMAT_RGB8, 3}, {Image::FORMAT_RGBA8, 4}};
    for (const auto &f : formats) {
        SCOPED_TRACE(Image::get_format_name(f.format).utf8().get_data());
        std::vector<uint8_t> data;
        // 5x3 pixels times the channel count, filled with i*37+11 modulo 256 so each byte differs
        // from its neighbours.
        for (int i = 0; i < 5 * 3 * f.channels; i++) {
            data.push_back(uint8_t(i * 37 + 11));
        }
        const Ref<Image> source = make_image(5, 3, f.format, data);
        Error err = FAILED;
        const Ref<Image> back = decode(encode(source), &err);
        ASSERT_EQ(err, OK);
        EXPECT_EQ(back->get_format(), f.format);
        EXPECT_EQ(back->get_size(), Vector2i(5, 3));
        EXPECT_EQ(png_test_std(back->get_data()), data);
    }
}

TEST(PNGCodec, OtherFormatsAreWrittenAsRgbOrRgba) {
    // Alpha survives only where detect_alpha sees it (LA8 and RGBA8 are
    // written as they are; RGBA4444 and float formats never report alpha).
    const Ref<Image> r8 = make_image(2, 1, Image::FORMAT_R8, {10, 250});
    const Ref<Image> rg8 = make_image(1, 1, Image::FORMAT_RG8, {10, 20});
    const Ref<Image> rgba4444 = make_image(1, 1, Image::FORMAT_RGBA4444, {0x00, 0xf0});
    Ref<Image> rgbaf = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
    rgbaf->set_pixel(0, 0, Color(1, 0, 1, 0.5));

    const struct {
        const char *name;
        Ref<Image> image;
        Image::Format format;
        std::vector<uint8_t> data;
    } cases[] = {
        {"R8", r8, Image::FORMAT_RGB8, {10, 0, 0, 250, 0, 0}},
        {"RG8", rg8, Image::FORMAT_RGB8, {10, 20, 0}},
        {"RGBA4444", rgba4444, Image::FORMAT_RGB8, {255, 0, 0}},
        {"RGBAF", rgbaf, Image::FORMAT_RGB8, {255, 0, 255}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Image::Format before = c.image->get_format();
        const Ref<Image> back = decode(encode(c.image));
        EXPECT_EQ(back->get_format(), c.format);
        EXPECT_EQ(png_test_std(back->get_data()), c.data);
        // The encoder must convert a copy; converting the source in place would change its format.
        EXPECT_EQ(c.image->get_format(), before) << "the caller's image must stay as it was";
    }
}

TEST(PNGCodec, WritesOnlyTheBaseLevelOfMipmappedImages) {
    Ref<Image> image = Image::create_empty(4, 4, true, Image::FORMAT_L8);
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 4; x++) {
            // L8 takes its value from the red channel, so column 3 (x/3 = 1.0) holds 255, the
            // value checked below at index 3.
            image->set_pixel(x, y, Color(x / 3.0f, 0, 0));
        }
    }
    const Ref<Image> back = decode(encode(image));
    EXPECT_EQ(back->get_size(), Vector2i(4, 4));
    EXPECT_FALSE(back->has_mipmaps());
    // 16 bytes is exactly one 4x4 L8 level, so no smaller levels were written.
    EXPECT_EQ(back->get_data_size(), 16);
    EXPECT_EQ(back->get_data()[3], 255);
}

TEST(PNGCodec, AppendsAfterWhatTheBufferHeld) {
    const Ref<Image> image = make_image(2, 2, Image::FORMAT_RGBA8, std::vector<uint8_t>(16, 77));
    // Three bytes already in the buffer must stay in front of the encoded file.
    Vector<uint8_t> buffer = png_test_vector({1, 2, 3});
    ASSERT_EQ(PNGDriverCommon::image_to_png(image, buffer), OK);
    const std::vector<uint8_t> alone = encode(image);
    // The output must be the three old bytes followed by exactly what encoding into an empty
    // buffer produces.
    ASSERT_EQ(size_t(buffer.size()), alone.size() + 3);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(std::vector<uint8_t>(buffer.ptr() + 3, buffer.ptr() + buffer.size()), alone);
}

TEST(PNGCodec, NoiseLargerThanItsPixelsFitsTheEstimate) {
    // Incompressible pixels make libpng write more than the raw data; the
    // worst-case estimate has to hold it in one pass.
    std::vector<uint8_t> noise(64 * 64 * 4);
    // A fixed linear congruential sequence, taking the top byte of each state, gives the same
    // noise on every run.
    uint32_t state = 12345;
    for (uint8_t &b : noise) {
        state = state * 1664525u + 1013904223u;
        b = uint8_t(state >> 24);
    }
    const Ref<Image> image = make_image(64, 64, Image::FORMAT_RGBA8, noise);
    ErrorCapture capture;
    const Ref<Image> back = decode(encode(image));
    // No error may be reported during encoding or decoding, and the noise must come back byte for
    // byte.
    EXPECT_TRUE(capture.reports.empty());
    EXPECT_EQ(png_test_std(back->get_data()), noise);
}

TEST(PNGCodec, CompressedImagesAreDecompressedOnACopy) {
    Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
    {
        ErrorCapture capture;
        Vector<uint8_t> buffer;
        // With no decompressor installed, encoding a compressed image fails with the condition
        // report below.
        EXPECT_EQ(PNGDriverCommon::image_to_png(dxt, buffer), FAILED);
        ASSERT_FALSE(capture.reports.empty());
        EXPECT_EQ(capture.reports.back().error,
                  "Condition \"source_image->is_compressed()\" is true. Returning: FAILED");
    }

    // A decompressor that fills the copy with one opaque colour.
    Image::_image_decompress_bc = [](Image *p_image) {
        Vector<uint8_t> pixels;
        pixels.resize(4 * 4 * 4);
        for (int i = 0; i < pixels.size(); i++) {
            pixels.write[i] = i % 4 == 3 ? 255 : 40;
        }
        p_image->set_data(4, 4, false, Image::FORMAT_RGBA8, pixels);
    };
    const Ref<Image> back = decode(encode(dxt));
    // Cleared right away so that no later test finds this decompressor installed.
    Image::_image_decompress_bc = nullptr;
    EXPECT_EQ(back->get_format(), Image::FORMAT_RGBA8);
    EXPECT_EQ(back->get_data()[0], 40);
    // Only the copy was decompressed; the caller's image keeps its compressed format.
    EXPECT_EQ(dxt->get_format(), Image::FORMAT_DXT1);
}

TEST(PNGCodec, BadDataFailsWithLibpngsReasonAndLeavesTheImage) {
    const std::vector<uint8_t> good = png_file(4, 4, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(48, 9)).write();
    std::vector<uint8_t> corrupt_header = good;
    corrupt_header[1] = 'X';
    std::vector<uint8_t> corrupt_pixels = good;
    // Past the header chunk: damages the compressed data or its checksum.
    for (size_t i = 41; i < corrupt_pixels.size() - 12; i++) {
        corrupt_pixels[i] ^= 0x5a;
    }
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"truncated in the pixels", std::vector<uint8_t>(good.begin(), good.end() - 20)},
        {"bad signature", corrupt_header},
        {"damaged pixel data", corrupt_pixels},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A 1x1 image holding 42 shows afterwards whether a failed decode touched the target.
        Ref<Image> image = make_image(1, 1, Image::FORMAT_L8, {42});
        ErrorCapture capture;
        EXPECT_EQ(PNGDriverCommon::png_to_image(c.bytes.data(), c.bytes.size(), false, image), ERR_FILE_CORRUPT);
        // Each failure produces two reports: a warning from check_error with libpng's own message,
        // then the !success condition that returns ERR_FILE_CORRUPT.
        ASSERT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
        EXPECT_FALSE(capture.reports[0].error.empty());
        EXPECT_EQ(capture.reports[0].function, "check_error");
        EXPECT_EQ(capture.reports[1].error, "Condition \"!success\" is true. Returning: ERR_FILE_CORRUPT");
        EXPECT_EQ(image->get_size(), Vector2i(1, 1));
        EXPECT_EQ(image->get_data()[0], 42);
    }
}

TEST(PNGCodec, ImagesTooLargeForImageAreRefusedNotReportedAsSuccess) {
    // 16385 x 16385 is past Image::MAX_PIXELS; the header alone says so.
    const std::vector<uint8_t> huge = png_test_header_only(16385, 16385, PNG_COLOR_TYPE_GRAY);
    Ref<Image> image = make_image(1, 1, Image::FORMAT_L8, {42});
    ErrorCapture capture;
    // The oversize case returns ERR_INVALID_DATA, unlike the ERR_FILE_CORRUPT of damaged files,
    // and reports once with the dimensions in the message.
    EXPECT_EQ(PNGDriverCommon::png_to_image(huge.data(), huge.size(), false, image), ERR_INVALID_DATA);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "PNG image of 16385x16385 pixels is larger than an Image can hold.");
    EXPECT_EQ(image->get_size(), Vector2i(1, 1));
}

} // namespace
