/*
 * Checks Image's colour transforms: brightness, contrast and saturation, alpha premultiplication,
 * bleeding colour into transparent edges, the sRGB and linear conversions, moving channels for
 * normal maps, bump-to-normal conversion and RGBE decoding. Each test builds tiny images from
 * known bytes or floats, runs one transform and compares exact bytes or pixels. It then checks how
 * the transform treats formats it does not handle: some report an error, some skip without a
 * report, and empty images are left alone. Several cases also pin whether mipmap levels after the
 * first are processed.
 */
#include "image_test_utils.h"

#include <cmath>

namespace {

// RGBA8 shorthand; with p_mipmaps the byte list must already hold the whole chain, for example 12
// bytes for a 2x1 image and its 1x1 level.
Ref<Image> rgba8(int p_width, int p_height, const std::vector<uint8_t> &p_bytes, bool p_mipmaps = false) {
    return image_test_make(p_width, p_height, Image::FORMAT_RGBA8, p_bytes, p_mipmaps);
}

TEST(ImageColour, AdjustBrightnessContrastSaturation) {
    const struct {
        const char *name;
        float brightness, contrast, saturation;
        Color in;
        Color expected;
    } cases[] = {
        {"identity", 1, 1, 1, Color(0.25f, 0.5f, 0.75f, 1), Color(0.25f, 0.5f, 0.75f, 1)},
        {"no contrast is mid gray", 1, 0, 1, Color(0.1f, 0.9f, 0.3f, 0.4f), Color(0.5f, 0.5f, 0.5f, 0.4f)},
        {"no saturation is the plain average", 1, 1, 0, Color(1, 0, 0, 1),
         Color(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f, 1)},
        {"brightness scales", 0.5f, 1, 1, Color(0.5f, 1, 0, 1), Color(0.25f, 0.5f, 0, 1)},
    };
    // Float pixels avoid 8-bit rounding. With contrast 0 every colour channel becomes 0.5 while
    // alpha 0.4 is kept; with saturation 0 red (1, 0, 0) becomes its plain average 1/3 in each
    // channel; brightness 0.5 halves each colour.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Image> image =
            image_test_make(1, 1, Image::FORMAT_RGBAF, image_test_raw<float>({c.in.r, c.in.g, c.in.b, c.in.a}));
        image->adjust_bcs(c.brightness, c.contrast, c.saturation);
        EXPECT_EQ(image->get_pixel(0, 0), c.expected);
    }

    // Every level of a chain, and refused on block formats.
    Ref<Image> chain = Image::create_empty(2, 2, true, Image::FORMAT_L8);
    // Contrast 0 on the all-zero 2x2 L8 chain gives mid grey 0.5, stored as 127, in all five
    // bytes, so the 1x1 level is processed too.
    chain->adjust_bcs(1, 0, 1);
    EXPECT_EQ(image_test_bytes_of(chain), std::vector<uint8_t>(5, 127));
    ErrorCapture capture;
    Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
    // The block format is refused with a single report.
    dxt->adjust_bcs(2, 2, 2);
    EXPECT_EQ(image_test_single_message(capture), "Cannot adjust_bcs in compressed image formats.");
}

TEST(ImageColour, PremultiplyAlphaOnLevelZeroOnly) {
    Ref<Image> image = rgba8(1, 1, {255, 128, 0, 128});
    image->premultiply_alpha();
    // Each colour is scaled by alpha 128/255: 255 becomes 128 and 128 becomes 64, and alpha stays
    // 128.
    EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{128, 64, 0, 128}));

    Ref<Image> chain = rgba8(2, 1, {255, 255, 255, 0, 255, 255, 255, 255, 200, 100, 50, 0}, true);
    chain->premultiply_alpha();
    // On level 0 the transparent first pixel turns to zero and the opaque second is kept; the 1x1
    // level, alpha 0, keeps 200, 100, 50.
    EXPECT_EQ(image_test_bytes_of(chain), (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 255, 200, 100, 50, 0}));

    // Other formats are left alone without a report.
    Ref<Image> la = image_test_make(1, 1, Image::FORMAT_LA8, {200, 0});
    ErrorCapture capture;
    la->premultiply_alpha();
    EXPECT_EQ(image_test_bytes_of(la), (std::vector<uint8_t>{200, 0}));
    EXPECT_TRUE(capture.reports.empty());
}

TEST(ImageColour, FixAlphaEdgesBleedsTheNearestSolidColour) {
    // Row of 7: opaque red at 0, opaque green at 6, the rest transparent blue.
    std::vector<uint8_t> row;
    for (int x = 0; x < 7; x++) {
        if (x == 0) {
            row.insert(row.end(), {255, 0, 0, 255});
        } else if (x == 6) {
            row.insert(row.end(), {0, 255, 0, 20});
        } else {
            // Pixel 3 has alpha 19, still below the solid threshold, so it takes a bled colour but
            // keeps its alpha.
            row.insert(row.end(), {0, 0, 255, uint8_t(x == 3 ? 19 : 0)});
        }
    }
    Ref<Image> image = rgba8(7, 1, row);
    image->fix_alpha_edges();
    const std::vector<uint8_t> expected = {
        255, 0,   0, 255, // solid, unchanged
        255, 0,   0, 0,   // red is nearest
        255, 0,   0, 0,   // red at 2 beats green at 4
        255, 0,   0, 19,  // a tie: red is found first; alpha 19 kept
        0,   255, 0, 0,   // green is nearer
        0,   255, 0, 0,   //
        0,   255, 0, 20,  // alpha 20 counts as solid
    };
    EXPECT_EQ(image_test_bytes_of(image), expected);

    // Five columns from every solid pixel: out of reach.
    std::vector<uint8_t> far(6 * 4, 0);
    // Only pixel 0 is solid, opaque red; the other five are transparent black.
    far[0] = 255;
    far[3] = 255;
    Ref<Image> wide = rgba8(6, 1, far);
    wide->fix_alpha_edges();
    // Pixel 4, four columns away, takes red while pixel 5 stays black, so four columns is the
    // furthest reach.
    EXPECT_EQ(image_test_bytes_of(wide)[5 * 4], 0);
    EXPECT_EQ(image_test_bytes_of(wide)[4 * 4], 255);

    // Decisions read the original pixels: a bled pixel never spreads further.
    Ref<Image> clear = rgba8(2, 1, {1, 2, 3, 0, 4, 5, 6, 0});
    clear->fix_alpha_edges();
    // Neither pixel is solid, so both keep their colours and alpha 0.
    EXPECT_EQ(image_test_bytes_of(clear), (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
}

TEST(ImageColour, SrgbTablesAndRefusals) {
    // Expected srgb_to_linear output for a grey pixel: inputs up to 12 flatten to 0, and 255 stays
    // 255.
    const struct {
        uint8_t in;
        uint8_t to_linear;
    } linear_rows[] = {{0, 0}, {12, 0}, {13, 1}, {64, 13}, {128, 55}, {192, 134}, {254, 252}, {255, 255}};
    // Expected linear_to_srgb output: small values are lifted steeply, 1 to 12 and 3 to 28.
    const struct {
        uint8_t in;
        uint8_t to_srgb;
    } srgb_rows[] = {{0, 0}, {1, 12}, {2, 21}, {3, 28}, {64, 137}, {128, 187}, {192, 224}, {254, 254}, {255, 255}};
    for (const auto &r : linear_rows) {
        Ref<Image> image = image_test_make(1, 1, Image::FORMAT_RGB8, {r.in, r.in, r.in});
        image->srgb_to_linear();
        EXPECT_EQ(image_test_bytes_of(image), std::vector<uint8_t>(3, r.to_linear)) << int(r.in);
    }
    for (const auto &r : srgb_rows) {
        // Alpha bytes stay as they are.
        Ref<Image> image = rgba8(1, 1, {r.in, r.in, r.in, 77});
        image->linear_to_srgb();
        EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{r.to_srgb, r.to_srgb, r.to_srgb, 77})) << int(r.in);
    }

    // Not an identity: 13 goes to 1 and back to 12. Mipmap levels are converted too.
    Ref<Image> chain = image_test_make(2, 1, Image::FORMAT_RGB8, {13, 13, 13, 13, 13, 13, 13, 13, 13}, true);
    chain->srgb_to_linear();
    chain->linear_to_srgb();
    // The 2x1 level and the 1x1 level together give nine bytes, all 12 after the round trip.
    EXPECT_EQ(image_test_bytes_of(chain), std::vector<uint8_t>(9, 12));

    ErrorCapture capture;
    // An Image with no data returns without a report.
    Ref<Image> empty_float = memnew(Image);
    empty_float->srgb_to_linear();
    EXPECT_TRUE(capture.reports.empty());
    Ref<Image> floats = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
    // Float formats are refused with exactly one report.
    floats->linear_to_srgb();
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"format != FORMAT_RGB8 && format != FORMAT_RGBA8\" is true.");
}

TEST(ImageColour, ChannelMoves) {
    Ref<Image> ra = rgba8(1, 1, {10, 20, 30, 40});
    ra->convert_ra_rgba8_to_rg();
    // Alpha moves into green, blue is cleared and alpha becomes opaque: 10, 20, 30, 40 becomes 10,
    // 40, 0, 255.
    EXPECT_EQ(image_test_bytes_of(ra), (std::vector<uint8_t>{10, 40, 0, 255}));

    // A normal map becomes luminance y and alpha x.
    Ref<Image> normal = image_test_make(1, 1, Image::FORMAT_RGB8, {200, 100, 255});
    normal->normal_map_to_xy();
    EXPECT_EQ(normal->get_format(), Image::FORMAT_LA8);
    // Green 100 becomes the luminance byte and red 200 the alpha; blue is dropped.
    EXPECT_EQ(image_test_bytes_of(normal), (std::vector<uint8_t>{100, 200}));

    ErrorCapture capture;
    Ref<Image> rgb = image_test_make(1, 1, Image::FORMAT_RGB8, {1, 2, 3});
    rgb->convert_ra_rgba8_to_rg();
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"format != FORMAT_RGBA8\" is true.");
    // An RGB8 image is reported and keeps its bytes.
    EXPECT_EQ(image_test_bytes_of(rgb), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ImageColour, BumpMapToNormalMap) {
    // A flat height map points straight up.
    Ref<Image> flat = Image::create_empty(3, 2, true, Image::FORMAT_L8);
    flat->fill(Color(0.5f, 0.5f, 0.5f));
    flat->bump_map_to_normal_map();
    EXPECT_EQ(flat->get_format(), Image::FORMAT_RGBA8);
    // The result is RGBA8 and the mipmaps are dropped.
    EXPECT_FALSE(flat->has_mipmaps());
    std::vector<uint8_t> up;
    for (int i = 0; i < 6; i++) {
        // A flat map gives the normal (0, 0, 1), encoded as 127, 127, 255 with opaque alpha in
        // each of the six pixels.
        up.insert(up.end(), {127, 127, 255, 255});
    }
    EXPECT_EQ(image_test_bytes_of(flat), up);

    // A step to the right (wrapping back at the edge) tilts x; with scale 1 and a
    // rise of 1: nx = -1 / sqrt(2) at x = 0 and +1 / sqrt(2) at x = 1.
    Ref<Image> step = image_test_make(2, 1, Image::FORMAT_RF, image_test_raw<float>({0.0f, 1.0f}));
    step->bump_map_to_normal_map(1.0f);
    // The z component is also 1/sqrt(2) in both pixels, so the blue byte is byte(s), 217.
    const double s = 1.0 / std::sqrt(2.0);
    // Maps -1..1 to a byte and truncates: -1 gives 0, 0 gives 127 and 1 gives 255.
    const auto byte = [](double p_v) { return uint8_t(int(p_v * 127.5 + 127.5)); };
    EXPECT_EQ(image_test_bytes_of(step),
              (std::vector<uint8_t>{byte(-s), 127, byte(s), 255, byte(s), 127, byte(s), 255}));

    ErrorCapture capture;
    Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
    // A block format gets one report and keeps its format.
    dxt->bump_map_to_normal_map();
    EXPECT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(dxt->get_format(), Image::FORMAT_DXT1);
}

TEST(ImageColour, RgbeToSrgb) {
    Ref<Image> hdr = Image::create_empty(2, 2, true, Image::FORMAT_RGBE9995);
    // The shared-exponent format is lossy, so the reference is the colour read back with
    // get_pixel, not the values written.
    hdr->set_pixel(0, 0, Color(1, 0.5f, 0.001f));
    hdr->set_pixel(1, 1, Color(0.25f, 0, 1));
    Ref<Image> out = hdr->rgbe_to_srgb();
    ASSERT_TRUE(out.is_valid());
    EXPECT_EQ(out->get_format(), Image::FORMAT_RGB8);
    EXPECT_TRUE(out->has_mipmaps());
    // Reference: the piecewise curve on the decoded linear values.
    const auto expected_byte = [](float p_linear) {
        const float v =
            p_linear < 0.0031308f ? p_linear * 12.92f : float(1.055 * std::pow(p_linear, 0.41666666f) - 0.055);
        return uint8_t(CLAMP(double(v) * 255.0, 0.0, 255.0));
    };
    const Color decoded = hdr->get_pixel(0, 0);
    const std::vector<uint8_t> bytes = image_test_bytes_of(out);
    EXPECT_EQ(bytes[0], expected_byte(decoded.r));
    EXPECT_EQ(bytes[1], expected_byte(decoded.g));
    EXPECT_EQ(bytes[2], expected_byte(decoded.b));
    // Linear red 1 is at the top of the curve and gives 255.
    EXPECT_EQ(bytes[0], 255);
    // The source image is not changed.
    EXPECT_EQ(hdr->get_format(), Image::FORMAT_RGBE9995);

    ErrorCapture capture;
    // An empty image yields a null result without a report; an RGB8 image yields null with one
    // report.
    EXPECT_TRUE(Ref<Image>(memnew(Image))->rgbe_to_srgb().is_null());
    EXPECT_TRUE(capture.reports.empty());
    EXPECT_TRUE(Image::create_empty(1, 1, false, Image::FORMAT_RGB8)->rgbe_to_srgb().is_null());
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"format != FORMAT_RGBE9995\" is true. Returning: Ref<Image>()");
}

} // namespace
