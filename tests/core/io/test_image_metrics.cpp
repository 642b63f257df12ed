/*
 * Exercises Image::compute_image_metrics, which compares two images and returns a dictionary of
 * five error statistics. metrics_of reads that dictionary into a Metrics value, and expect_metrics
 * compares every field with EXPECT_DOUBLE_EQ. expect_untouched checks the starting values that a
 * refused call returns. The tests cover channel and luma comparisons, float channels, refusals and
 * the empty image, reading the error reports through ErrorCapture.
 */
#include "image_test_utils.h"

#include <cmath>
#include <limits>

namespace {

struct Metrics {
    double max, mean, mean_squared, root_mean_squared, peak_snr;
};

// Reads the five entries by key. The initialisers are positional, so they must stay in the field
// order of Metrics.
Metrics metrics_of(const Dictionary &p_result) {
    return {p_result["max"], p_result["mean"], p_result["mean_squared"], p_result["root_mean_squared"],
            p_result["peak_snr"]};
}

void expect_metrics(const Dictionary &p_result, const Metrics &p_expected) {
    const Metrics m = metrics_of(p_result);
    EXPECT_DOUBLE_EQ(m.max, p_expected.max);
    EXPECT_DOUBLE_EQ(m.mean, p_expected.mean);
    EXPECT_DOUBLE_EQ(m.mean_squared, p_expected.mean_squared);
    EXPECT_DOUBLE_EQ(m.root_mean_squared, p_expected.root_mean_squared);
    EXPECT_DOUBLE_EQ(m.peak_snr, p_expected.peak_snr);
}

// A refused call hands back its result before comparing any pixel: four infinities, a peak_snr of
// 0 and exactly five keys.
void expect_untouched(const Dictionary &p_result) {
    const double inf = std::numeric_limits<double>::infinity();
    ASSERT_EQ(p_result.size(), 5);
    expect_metrics(p_result, {inf, inf, inf, inf, 0.0});
}

TEST(ImageMetrics, ChannelDifferences) {
    Ref<Image> a = image_test_make(1, 1, Image::FORMAT_RGBA8, {100, 50, 50, 255});
    Ref<Image> b = image_test_make(1, 1, Image::FORMAT_RGBA8, {104, 50, 50, 255});
    // One channel of four differs by 4. That gives max 4, mean 4 / 4 = 1, mean_squared 16 / 4 = 4,
    // root 2, and peak_snr 20 log10(255 / 2) = 20 log10(127.5).
    expect_metrics(a->compute_image_metrics(b, false), {4, 1, 4, 2, 20.0 * std::log10(127.5)});
    // Comparing an image with itself gives zero error, and peak_snr is then the fixed 1e10 rather
    // than infinity.
    expect_metrics(a->compute_image_metrics(a, false), {0, 0, 0, 0, 1e10});

    // Keys come in a fixed order.
    const Array keys = a->compute_image_metrics(b, false).keys();
    ASSERT_EQ(keys.size(), 5);
    EXPECT_EQ(String(keys[0]), "max");
    EXPECT_EQ(String(keys[4]), "peak_snr");

    // Only the common top-left area counts: the extra column differs wildly.
    Ref<Image> wide = image_test_make(2, 1, Image::FORMAT_RGBA8, {100, 50, 50, 255, 0, 0, 0, 0});
    // wide is the caller here, but the 1x1 b bounds the compared area, so the result equals the
    // a-to-b case.
    expect_metrics(wide->compute_image_metrics(b, false), {4, 1, 4, 2, 20.0 * std::log10(127.5)});

    // Neither image changes.
    EXPECT_EQ(image_test_bytes_of(a), (std::vector<uint8_t>{100, 50, 50, 255}));
}

TEST(ImageMetrics, LumaKeepsTheFourfoldDivisor) {
    // Green weighs 46869 / 65536: 6 levels of green move luma by 4.
    Ref<Image> a = image_test_make(1, 1, Image::FORMAT_RGB8, {0, 0, 0});
    Ref<Image> b = image_test_make(1, 1, Image::FORMAT_RGB8, {0, 6, 0});
    // (281214 + 32768) >> 16 = 313982 >> 16 = 4, so the two luma values are 0 and 4.
    const uint32_t luma = (46869u * 6u + 32768u) >> 16;
    ASSERT_EQ(luma, 4u);
    // The single luma difference of 4 is still divided by four per pixel, giving the channel
    // test's numbers: mean 1, mean_squared 4, root 2.
    expect_metrics(a->compute_image_metrics(b, true), {4, 1, 4, 2, 20.0 * std::log10(127.5)});
}

TEST(ImageMetrics, FloatChannels) {
    Ref<Image> bright = image_test_make(1, 1, Image::FORMAT_RGBAF, image_test_raw<float>({1.5f, 0, 0, 1}));
    Ref<Image> negative = image_test_make(1, 1, Image::FORMAT_RGBAF, image_test_raw<float>({-0.5f, 0, 0, 1}));
    Ref<Image> black = image_test_make(1, 1, Image::FORMAT_RGBAF, image_test_raw<float>({0, 0, 0, 1}));
    {
        ErrorCapture capture;
        // A red channel above 1 in the caller refuses with an empty dictionary and one report.
        EXPECT_TRUE(bright->compute_image_metrics(black, false).is_empty());
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, "Condition \"color_a.r > 1.0f\" is true. Returning: Dictionary()");
        EXPECT_EQ(capture.reports[0].message, "Can't compare HDR colors.");
    }
    {
        ErrorCapture capture;
        // The same check applies to the compared image, and luma mode does not skip it.
        EXPECT_TRUE(black->compute_image_metrics(bright, true).is_empty());
        EXPECT_EQ(capture.reports[0].error, "Condition \"color_b.r > 1.0f\" is true. Returning: Dictionary()");
    }
    // Below zero reads as 0.
    expect_metrics(negative->compute_image_metrics(black, false), {0, 0, 0, 0, 1e10});
}

TEST(ImageMetrics, RefusalsKeepTheStartingValues) {
    Ref<Image> rgba = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
    {
        ErrorCapture capture;
        expect_untouched(rgba->compute_image_metrics(Ref<Image>(), false));
        EXPECT_EQ(capture.single_error(), "Condition \"p_compared_image.is_null()\" is true. Returning: result");
    }
    {
        ErrorCapture capture;
        expect_untouched(rgba->compute_image_metrics(Image::create_empty(2, 2, false, Image::FORMAT_RGBH), false));
        EXPECT_EQ(capture.single_error(),
                  "Condition \"(source_image->get_format() >= Image::FORMAT_RH) && (source_image->get_format() <= "
                  "Image::FORMAT_RGBE9995)\" is true. Returning: result");
        EXPECT_EQ(capture.reports[0].message, "Metrics on HDR images are not supported.");
    }
    {
        // No block decompressor is installed here.
        ErrorCapture capture;
        // Here the DXT1 image is the caller, and its failed decompression ends the call with the
        // untouched result.
        expect_untouched(Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->compute_image_metrics(rgba, false));
        EXPECT_EQ(capture.single_error(), "Condition \"err != OK\" is true. Returning: result");
    }

    // An empty image leaves 0 / 0 behind.
    const Metrics empty = metrics_of(Ref<Image>(memnew(Image))->compute_image_metrics(rgba, false));
    EXPECT_EQ(empty.max, 0.0);
    EXPECT_TRUE(std::isnan(empty.mean));
    EXPECT_TRUE(std::isnan(empty.mean_squared));
    EXPECT_TRUE(std::isnan(empty.root_mean_squared));
    EXPECT_TRUE(std::isnan(empty.peak_snr));
}

} // namespace
