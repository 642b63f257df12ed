/*
 * Covers Image mipmap generation and resizing. Each case either builds an image from raw bytes
 * with image_test_make or fills one with set_pixel. It then runs generate_mipmaps or resize and
 * compares the buffer bytes, the decoded values or the pixels with fixed expectations. Refused
 * calls are caught through ErrorCapture and must leave the image's bytes and size as they were.
 */
#include "image_test_utils.h"

namespace {

// --- Mipmap generation ---------------------------------------------------------------

TEST(ImageMipmaps, BoxFilterFixtures) {
    // level0 holds the base bytes and level1 the expected first mipmap, which is read at
    // get_mipmap_offset(1). renormalize is passed to generate_mipmaps.
    const struct {
        int width;
        int height;
        Image::Format format;
        std::vector<uint8_t> level0;
        bool renormalize;
        std::vector<uint8_t> level1;
    } cases[] = {
        // Odd sides drop their last column; a side of 1 reads its column twice.
        {3, 1, Image::FORMAT_L8, {10, 20, 200}, false, {15}},
        {1, 2, Image::FORMAT_L8, {0, 255}, false, {128}},
        {2, 2, Image::FORMAT_L8, {0, 0, 1, 1}, false, {1}},
        {2, 2, Image::FORMAT_L8, {0, 0, 0, 1}, false, {0}},
        // Renormalised normal maps.
        {2, 2, Image::FORMAT_RGB8, {128, 128, 255, 128, 128, 255, 128, 128, 255, 128, 128, 255}, true, {128, 128, 255}},
        {2, 2, Image::FORMAT_RGB8, std::vector<uint8_t>(12, 128), true, {201, 201, 201}},
        {2, 2, Image::FORMAT_RGB8, std::vector<uint8_t>(12, 0), true, {54, 54, 54}},
        {2, 2, Image::FORMAT_RGBA8, {0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 42}, true, {54, 54, 54, 26}},
        // Packed words truncate when re-encoded: 14.75 steps give 14.
        {2, 2, Image::FORMAT_RGBA4444, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xee, 0xee}, false, {0xee, 0xee}},
        {2, 1, Image::FORMAT_R16, {0xff, 0xff, 0x00, 0x00}, false, {0x00, 0x80}},
    };
    // The 8-bit rows round a four-sample sum. The 1x2 {0, 255} reads each value twice: (0 + 0 +
    // 255 + 255 + 2) >> 2 = 128. {0, 0, 0, 1} gives (1 + 2) >> 2 = 0. With renormalize, a grey 128
    // vector maps to 201 and a zero vector to 54 on every channel, while alpha still averages:
    // (102 + 2) >> 2 = 26. The R16 row averages 65535 and 0 to 0x8000.
    for (const auto &c : cases) {
        Ref<Image> image = image_test_make(c.width, c.height, c.format, c.level0);
        ASSERT_EQ(image->generate_mipmaps(c.renormalize), OK);
        EXPECT_TRUE(image->has_mipmaps());
        const std::vector<uint8_t> bytes = image_test_bytes_of(image);
        // The buffer must grow to the size of the whole chain for this width, height and format.
        ASSERT_EQ(int64_t(bytes.size()), Image::get_image_data_size(c.width, c.height, c.format, true));
        const int64_t offset = image->get_mipmap_offset(1);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + offset, bytes.begin() + offset + c.level1.size()), c.level1)
            << Image::get_format_name(c.format).utf8().get_data();
    }
}

TEST(ImageMipmaps, FloatAndHalfAverages) {
    Ref<Image> floats = image_test_make(2, 2, Image::FORMAT_RGF, image_test_raw<float>({1, 2, 3, 4, 5, 6, 7, 9}));
    floats->generate_mipmaps();
    const std::vector<float> f = image_test_values_of<float>(floats);
    // The first eight floats are the 2x2 base. The 1x1 level averages each channel: (1 + 3 + 5 +
    // 7) / 4 = 4 and (2 + 4 + 6 + 9) / 4 = 5.25.
    EXPECT_EQ(std::vector<float>(f.begin() + 8, f.end()), (std::vector<float>{4, 5.25f}));

    // Halves average in float and truncate back: (1 + 1 + 1 + 0.0004883) / 4.
    Ref<Image> halves =
        image_test_make(2, 2, Image::FORMAT_RH, image_test_raw<uint16_t>({0x3c00, 0x3c00, 0x3c00, 0x1000}));
    halves->generate_mipmaps();
    // The float average, about 0.75012, truncates to 0.75, which is stored as 0x3a00.
    EXPECT_EQ(image_test_values_of<uint16_t>(halves).back(), 0x3a00);

    // A normal map in half floats pointing along +z stays there.
    Ref<Image> normals = Image::create_empty(2, 2, false, Image::FORMAT_RGBH);
    for (int i = 0; i < 4; i++) {
        // set_pixel encodes the colour as halves. With renormalize, the averaged normal keeps 0.5,
        // 0.5 and 1, that is 0x3800, 0x3800 and 0x3c00.
        normals->set_pixel(i % 2, i / 2, Color(0.5f, 0.5f, 1.0f));
    }
    normals->generate_mipmaps(true);
    const std::vector<uint16_t> h = image_test_values_of<uint16_t>(normals);
    EXPECT_EQ(std::vector<uint16_t>(h.end() - 3, h.end()), (std::vector<uint16_t>{0x3800, 0x3800, 0x3c00}));
}

TEST(ImageMipmaps, EveryUncompressedFormatFillsEveryLevel) {
    // Every uncompressed format is filled with one colour at 5x3, whose chain has a 2x1 level and
    // a 1x1 level. The expectation is the colour read back from the base, so each format's
    // quantisation is already in it, and averaging equal values must give it again.
    for (int f = 0; f < Image::FORMAT_MAX; f++) {
        const Image::Format format = Image::Format(f);
        if (Image::is_format_compressed(format)) {
            continue;
        }
        SCOPED_TRACE(Image::get_format_name(format).utf8().get_data());
        Ref<Image> image = Image::create_empty(5, 3, false, format);
        const Color value(1, 0, 1, 1);
        for (int y = 0; y < 3; y++) {
            for (int x = 0; x < 5; x++) {
                image->set_pixel(x, y, value);
            }
        }
        const Color expected = image->get_pixel(0, 0);
        ASSERT_EQ(image->generate_mipmaps(), OK);
        ASSERT_EQ(image->get_mipmap_count(), 2);
        const Vector<uint8_t> data = image->get_data();
        for (int level = 1; level <= 2; level++) {
            int64_t offset = 0;
            int64_t size = 0;
            int w = 0;
            int h = 0;
            // Fills in the byte offset, byte size and dimensions of this level so that
            // decode_pixel can walk each texel.
            image->get_mipmap_offset_size_and_dimensions(level, offset, size, w, h);
            for (int i = 0; i < w * h; i++) {
                EXPECT_EQ(Image::decode_pixel(format, data.ptr() + offset, i), expected) << "level " << level;
            }
        }
    }
}

TEST(ImageMipmaps, RefusalsAndRegeneration) {
    Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
    {
        ErrorCapture capture;
        // A compressed image is refused with ERR_UNAVAILABLE and stays without mipmaps.
        EXPECT_EQ(dxt->generate_mipmaps(), ERR_UNAVAILABLE);
        EXPECT_EQ(image_test_single_message(capture), "Cannot generate mipmaps from compressed image formats.");
        EXPECT_FALSE(dxt->has_mipmaps());
    }
    Ref<Image> empty;
    empty.instantiate();
    {
        ErrorCapture capture;
        EXPECT_EQ(empty->generate_mipmaps(), ERR_UNCONFIGURED);
        EXPECT_EQ(image_test_single_message(capture), "Cannot generate mipmaps with width or height equal to 0.");
    }

    Ref<Image> one = image_test_make(1, 1, Image::FORMAT_RGBA8, {1, 2, 3, 4});
    // A 1x1 image succeeds and reports mipmaps, although its chain adds no bytes.
    EXPECT_EQ(one->generate_mipmaps(), OK);
    EXPECT_TRUE(one->has_mipmaps());
    EXPECT_EQ(one->get_data().size(), 4);

    Ref<Image> image = image_test_make(2, 2, Image::FORMAT_L8, {0, 40, 80, 120});
    image->generate_mipmaps();
    const std::vector<uint8_t> first = image_test_bytes_of(image);
    // Generating again gives the same bytes. After a base change the 1x1 level follows the new
    // base: (255 + 40 + 80 + 120 + 2) >> 2 = 124.
    image->generate_mipmaps();
    EXPECT_EQ(image_test_bytes_of(image), first);
    image->set_pixel(0, 0, Color(1, 1, 1));
    image->generate_mipmaps();
    EXPECT_EQ(image_test_bytes_of(image).back(), (255 + 40 + 80 + 120 + 2) >> 2);

    // clear_mipmaps drops the chain and leaves the 4 base bytes.
    image->clear_mipmaps();
    EXPECT_FALSE(image->has_mipmaps());
    EXPECT_EQ(image->get_data().size(), 4);
}

// --- Resizing -------------------------------------------------------------------------

TEST(ImageResize, EnlargeARampWithEachFilter) {
    const struct {
        Image::Interpolation interpolation;
        std::vector<uint8_t> expected;
    } cases[] = {
        {Image::INTERPOLATE_NEAREST, {0, 0, 255, 255}},  {Image::INTERPOLATE_BILINEAR, {0, 63, 191, 255}},
        {Image::INTERPOLATE_CUBIC, {0, 52, 203, 255}},   {Image::INTERPOLATE_TRILINEAR, {0, 63, 191, 255}},
        {Image::INTERPOLATE_LANCZOS, {0, 59, 196, 255}},
    };
    // Enlarging {0, 255} to four samples. Nearest repeats each sample. Bilinear lands at the
    // quarter points, where 0.25 · 255 = 63.75 truncates to 63. Trilinear on an image without
    // mipmaps matches bilinear. Cubic and Lanczos push the inner values further toward the ends.
    for (const auto &c : cases) {
        Ref<Image> image = image_test_make(2, 1, Image::FORMAT_L8, {0, 255});
        image->resize(4, 1, c.interpolation);
        EXPECT_EQ(image->get_size(), Vector2i(4, 1));
        EXPECT_EQ(image_test_bytes_of(image), c.expected) << int(c.interpolation);
    }
}

TEST(ImageResize, KernelFixtures) {
    const struct {
        int width;
        int height;
        std::vector<uint8_t> source;
        int new_width;
        int new_height;
        Image::Interpolation interpolation;
        std::vector<uint8_t> expected;
    } cases[] = {
        {4, 1, {0, 0, 255, 255}, 2, 1, Image::INTERPOLATE_LANCZOS, {18, 237}},
        // Truncation toward zero makes the first weights sum to more than 1.
        {1,
         1,
         {200},
         4,
         4,
         Image::INTERPOLATE_CUBIC,
         {218, 210, 209, 209, 210, 203, 201, 201, 209, 201, 200, 200, 209, 201, 200, 200}},
        {1, 1, {100}, 2, 2, Image::INTERPOLATE_CUBIC, {105, 102, 102, 100}},
        {4, 1, {10, 20, 30, 40}, 2, 1, Image::INTERPOLATE_NEAREST, {20, 40}},
        {4, 1, {10, 20, 30, 40}, 2, 1, Image::INTERPOLATE_BILINEAR, {15, 35}},
        {2, 2, {0, 100, 200, 50}, 1, 1, Image::INTERPOLATE_BILINEAR, {87}},
    };
    // Shrinking 4 samples to 2, nearest takes the second sample of each pair and bilinear averages
    // them: (10 + 20) / 2 = 15. The 2x2 to 1x1 bilinear case gives 350 / 4 = 87.5, stored as 87.
    // Enlarging a single 200 with cubic gives values up to 218, above any source value.
    for (const auto &c : cases) {
        Ref<Image> image = image_test_make(c.width, c.height, Image::FORMAT_L8, c.source);
        image->resize(c.new_width, c.new_height, c.interpolation);
        EXPECT_EQ(image_test_bytes_of(image), c.expected) << int(c.interpolation);
    }
}

TEST(ImageResize, WiderComponentTypes) {
    Ref<Image> unorm = image_test_make(2, 1, Image::FORMAT_R16, image_test_raw<uint16_t>({0, 65535}));
    unorm->resize(4, 1, Image::INTERPOLATE_BILINEAR);
    // Bilinear R16 truncates: 0.25 · 65535 = 16383.75 is stored as 16383, and 0.75 · 65535 =
    // 49151.25 as 49151.
    EXPECT_EQ(image_test_values_of<uint16_t>(unorm), (std::vector<uint16_t>{0, 16383, 49151, 65535}));

    Ref<Image> floats = image_test_make(2, 1, Image::FORMAT_RF, image_test_raw<float>({0, 1}));
    floats->resize(4, 1, Image::INTERPOLATE_BILINEAR);
    EXPECT_EQ(image_test_values_of<float>(floats), (std::vector<float>{0, 0.25f, 0.75f, 1}));

    Ref<Image> halves = image_test_make(2, 1, Image::FORMAT_RH, image_test_raw<uint16_t>({0x0000, 0x3c00}));
    halves->resize(4, 1, Image::INTERPOLATE_BILINEAR);
    // Half floats interpolate to 0.25 and 0.75, which are stored as 0x3400 and 0x3a00.
    EXPECT_EQ(image_test_values_of<uint16_t>(halves), (std::vector<uint16_t>{0, 0x3400, 0x3a00, 0x3c00}));

    // Float results are not clamped: the cubic and Lanczos lobes overshoot.
    Ref<Image> overshoot = image_test_make(2, 1, Image::FORMAT_RF, image_test_raw<float>({0, 1}));
    overshoot->resize(4, 1, Image::INTERPOLATE_LANCZOS);
    EXPECT_LT(image_test_values_of<float>(overshoot)[0], 0.0f);

    // Nearest copies words bit for bit, whatever they hold.
    Ref<Image> words = image_test_make(1, 1, Image::FORMAT_RGBAH, image_test_raw<uint16_t>({0x7e01, 0x8000, 1, 2}));
    // Each of the four output pixels must repeat the source words exactly.
    words->resize(2, 2, Image::INTERPOLATE_NEAREST);
    const std::vector<uint16_t> copied = image_test_values_of<uint16_t>(words);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(std::vector<uint16_t>(copied.begin() + i * 4, copied.begin() + i * 4 + 4),
                  (std::vector<uint16_t>{0x7e01, 0x8000, 1, 2}));
    }
}

TEST(ImageResize, ConstantImagesStayConstant) {
    const Image::Interpolation filters[] = {Image::INTERPOLATE_NEAREST, Image::INTERPOLATE_BILINEAR,
                                            Image::INTERPOLATE_LANCZOS};
    const Image::Format formats[] = {Image::FORMAT_RGBA8, Image::FORMAT_RG16, Image::FORMAT_LA8};
    for (Image::Format format : formats) {
        for (Image::Interpolation filter : filters) {
            Ref<Image> image = Image::create_empty(7, 5, false, format);
            // 35 = 7 x 5 pixels are set and 39 = 13 x 3 are read back. A constant image must come
            // through each filter equal to its read-back value, with no drift from rounding or
            // weights.
            for (int i = 0; i < 35; i++) {
                image->set_pixel(i % 7, i / 7, Color(0.6f, 0.2f, 0.4f, 0.8f));
            }
            const Color value = image->get_pixel(0, 0);
            image->resize(13, 3, filter);
            for (int i = 0; i < 39; i++) {
                ASSERT_EQ(image->get_pixel(i % 13, i / 13), value) << int(filter) << " at " << i;
            }
        }
    }
}

TEST(ImageResize, TrilinearPicksAndBlendsLevels) {
    // 8x8 with mipmaps: level 1 (4x4) all 100, level 2 (2x2) all 200.
    std::vector<uint8_t> chain(64 + 16 + 4 + 1, 0);
    std::fill(chain.begin() + 64, chain.begin() + 80, 100);
    std::fill(chain.begin() + 80, chain.begin() + 84, 200);
    const struct {
        int size;
        uint8_t expected;
    } cases[] = {
        {3, (200 * (256 - 149) + 100 * 149) >> 8}, // level 1.415: W = 149
        {2, 200},                                  // level 2 exactly: one pass
        {4, 100},                                  // level 1 exactly
        {16, 0},                                   // enlarging reads the base level only
    };
    // For size 3 the level is log2(8 / 3) ≈ 1.415, and level 1's weight W = 149 matches 256 · (2 −
    // 1.415) ≈ 149.8 truncated. That gives (200 · 107 + 100 · 149) >> 8 = 141. After each resize
    // the image keeps a full chain for its new size.
    for (const auto &c : cases) {
        Ref<Image> image = image_test_make(8, 8, Image::FORMAT_L8, chain, true);
        image->resize(c.size, c.size, Image::INTERPOLATE_TRILINEAR);
        EXPECT_TRUE(image->has_mipmaps());
        EXPECT_EQ(image->get_data().size(), Image::get_image_data_size(c.size, c.size, Image::FORMAT_L8, true));
        for (int i = 0; i < c.size * c.size; i++) {
            ASSERT_EQ(image->get_data()[i], c.expected) << c.size;
        }
    }

    // A 3x3 chain has one level: the level log2(3) clamps to it.
    Ref<Image> three = image_test_make(3, 3, Image::FORMAT_L8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 77}, true);
    // The tenth byte is the 1x1 level. log2(3) ≈ 1.58 lies past that only mipmap level, so the 1x1
    // result is its 77.
    three->resize(1, 1, Image::INTERPOLATE_TRILINEAR);
    EXPECT_EQ(image_test_bytes_of(three), (std::vector<uint8_t>{77}));

    // Without mipmaps trilinear is bilinear from the base, and adds none.
    std::vector<uint8_t> ramp(64);
    for (int i = 0; i < 64; i++) {
        ramp[i] = uint8_t(i * 4);
    }
    Ref<Image> bilinear = image_test_make(8, 8, Image::FORMAT_L8, ramp);
    Ref<Image> trilinear = image_test_make(8, 8, Image::FORMAT_L8, ramp);
    bilinear->resize(3, 5, Image::INTERPOLATE_BILINEAR);
    trilinear->resize(3, 5, Image::INTERPOLATE_TRILINEAR);
    EXPECT_EQ(image_test_bytes_of(trilinear), image_test_bytes_of(bilinear));
    EXPECT_FALSE(trilinear->has_mipmaps());
}

TEST(ImageResize, ArgumentChecksInOrder) {
    const struct {
        int width;
        int height;
        const char *condition;
        const char *message;
    } cases[] = {
        {0, 4, "p_width <= 0", "Image width must be greater than 0."},
        {-5, 4, "p_width <= 0", "Image width must be greater than 0."},
        {4, 0, "p_height <= 0", "Image height must be greater than 0."},
        {16777217, 1, "p_width > MAX_WIDTH", "Image width cannot be greater than 16777216 pixels."},
        {1, 16777217, "p_height > MAX_HEIGHT", "Image height cannot be greater than 16777216 pixels."},
        {16385, 16385, "p_width * p_height > MAX_PIXELS", "Too many pixels for image, maximum is 268435456 pixels."},
        {65536, 65536, "p_width * p_height > MAX_PIXELS", "Too many pixels for image, maximum is 268435456 pixels."},
    };
    // The checks run in this order: width sign, height sign, width limit, height limit, pixel
    // count. 16385 · 16385 = 268468225 exceeds 268435456, and 65536 · 65536 = 2^32 is still
    // reported. Each refusal makes one report from resize and leaves the two bytes and the 2x1
    // size.
    for (const auto &c : cases) {
        Ref<Image> image = image_test_make(2, 1, Image::FORMAT_L8, {1, 2});
        ErrorCapture capture;
        image->resize(c.width, c.height, Image::INTERPOLATE_BILINEAR);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].function, "resize");
        EXPECT_EQ(capture.reports[0].error, std::string("Condition \"") + c.condition + "\" is true.");
        EXPECT_EQ(capture.reports[0].message, c.message);
        EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{1, 2}));
        EXPECT_EQ(image->get_size(), Vector2i(2, 1));
    }

    Ref<Image> empty;
    empty.instantiate();
    ErrorCapture first;
    // An empty image is refused before its sizes are checked, so -1 gives only the creation
    // message.
    empty->resize(-1, -1);
    EXPECT_EQ(image_test_single_message(first), "Cannot resize image before creating it, use set_data() first.");
    Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
    ErrorCapture compressed;
    // A compressed image is likewise refused before the 0 sizes are checked.
    dxt->resize(0, 0);
    EXPECT_EQ(image_test_single_message(compressed), "Cannot resize in compressed image formats.");
}

TEST(ImageResize, SameSizeUnknownFilterAndPackedFormats) {
    // The third byte is a 1x1 mipmap, not the 128 that averaging would give. Resizing to the same
    // size returns before touching it.
    Ref<Image> image = image_test_make(2, 1, Image::FORMAT_L8, {0, 255, 7}, true);
    image->resize(2, 1, Image::INTERPOLATE_TRILINEAR);
    EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{0, 255, 7})); // not even regenerated

    Ref<Image> unknown = image_test_make(2, 1, Image::FORMAT_L8, {9, 9});
    // An interpolation value outside the enum still resizes to 3x1, but leaves the new bytes at 0.
    unknown->resize(3, 1, Image::Interpolation(7));
    EXPECT_EQ(image_test_bytes_of(unknown), (std::vector<uint8_t>{0, 0, 0}));

    Ref<Image> packed = image_test_make(1, 1, Image::FORMAT_RGB565, {0xff, 0xff});
    // RGB565 likewise gets the new size with zeroed bytes.
    packed->resize(2, 1, Image::INTERPOLATE_BILINEAR);
    EXPECT_EQ(packed->get_size(), Vector2i(2, 1));
    EXPECT_EQ(image_test_bytes_of(packed), std::vector<uint8_t>(4, 0));
}

TEST(ImageResize, ToPowersOfTwo) {
    const struct {
        int width;
        int height;
        bool square;
        Vector2i expected;
    } cases[] = {
        {100, 50, false, Vector2i(128, 64)},
        {100, 50, true, Vector2i(128, 128)},
        {64, 32, false, Vector2i(64, 32)},
        {1, 3, false, Vector2i(1, 4)},
    };
    // Each side rounds up to the next power of two, so 100 becomes 128 and 3 becomes 4. Sides that
    // are already powers of two stay, and square uses the larger side for both.
    for (const auto &c : cases) {
        Ref<Image> image = Image::create_empty(c.width, c.height, false, Image::FORMAT_L8);
        image->resize_to_po2(c.square);
        EXPECT_EQ(image->get_size(), c.expected);
    }
}

} // namespace
