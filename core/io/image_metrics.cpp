/*
 * Compares two uncompressed, non-HDR images over the area they share and reports the max, mean,
 * mean square, root mean square and peak signal-to-noise ratio of their differences in 8-bit
 * units, per channel or by luma. Both images are deep-copied and decompressed first. Each pixel
 * pair then adds counts to a 256-bin histogram of absolute differences, and all statistics are
 * read from that histogram.
 */
#include "core/io/image.h"

#include "core/io/image_components.h"

#include <cmath>
#include <limits>

namespace {

// A channel as the 8-bit Color accessors give it: halves away from zero.
inline uint32_t image_metric_byte(float p_value) {
    // Example: 0.5 gives 127.5, which rounds to 128; values outside [0, 1] clamp to 0 or 255.
    return uint32_t(image_clamp(std::round(p_value * 255.0f), 0.0f, 255.0f));
}

// Rec. 709 weights in 16-bit fixed point; alpha does not count.
inline uint32_t image_metric_luma(const Color &p_color) {
    // The three weights sum to 65536, so white gives (65536 x 255 + 32768) >> 16 = 255. The added
    // 32768 rounds to nearest, and the result stays in 0..255, a valid histogram index.
    return (13938u * image_metric_byte(p_color.r) + 46869u * image_metric_byte(p_color.g) +
            4729u * image_metric_byte(p_color.b) + 32768u) >>
           16;
}

inline uint32_t image_metric_difference(uint32_t p_a, uint32_t p_b) {
    return p_a > p_b ? p_a - p_b : p_b - p_a;
}

// A deep copy of p_image, decompressed when its format is a block format.
Error image_metric_copy(const Image &p_image, Ref<Image> &r_copy) {
    // Both sides are copied so that decompressing never changes the caller's images.
    r_copy = p_image.duplicate(true);
    if (r_copy->is_compressed()) {
        return r_copy->decompress();
    }
    return OK;
}

} // namespace

Dictionary Image::compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric) {
    const double infinity = std::numeric_limits<double>::infinity();
    Dictionary result;
    // These infinities and the 0 SNR are what every failure before the pixel loop returns.
    result["max"] = infinity;
    result["mean"] = infinity;
    result["mean_squared"] = infinity;
    result["root_mean_squared"] = infinity;
    result["peak_snr"] = 0.0;

    ERR_FAIL_COND_V(p_compared_image.is_null(), result);
    Ref<Image> compared_image;
    Error err = image_metric_copy(*this, compared_image);
    ERR_FAIL_COND_V(err != OK, result);
    Ref<Image> source_image;
    err = image_metric_copy(*p_compared_image.ptr(), source_image);
    ERR_FAIL_COND_V(err != OK, result);

    ERR_FAIL_COND_V_MSG((compared_image->get_format() >= Image::FORMAT_RH) &&
                            (compared_image->get_format() <= Image::FORMAT_RGBE9995),
                        result, "Metrics on HDR images are not supported.");
    ERR_FAIL_COND_V_MSG((source_image->get_format() >= Image::FORMAT_RH) &&
                            (source_image->get_format() <= Image::FORMAT_RGBE9995),
                        result, "Metrics on HDR images are not supported.");

    // Only the overlap is compared: a 100x50 image and an 80x60 one compare their 80x50 top-left
    // corners.
    const int w = MIN(compared_image->get_width(), source_image->get_width());
    const int h = MIN(compared_image->get_height(), source_image->get_height());
    double histogram[256] = {};
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const Color color_a = compared_image->get_pixel(x, y);
            const Color color_b = source_image->get_pixel(x, y);
            if (p_luma_metric) {
                // An HDR colour found inside the loop returns an empty dictionary rather than the
                // infinity-filled one.
                ERR_FAIL_COND_V_MSG(color_a.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
                ERR_FAIL_COND_V_MSG(color_b.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
                // One histogram count per pixel here; the channel branch below adds four.
                histogram[image_metric_difference(image_metric_luma(color_a), image_metric_luma(color_b))] += 1.0;
                continue;
            }
            ERR_FAIL_COND_V_MSG(color_a.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
            ERR_FAIL_COND_V_MSG(color_b.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
            histogram[image_metric_difference(image_metric_byte(color_a.r), image_metric_byte(color_b.r))] += 1.0;
            ERR_FAIL_COND_V_MSG(color_a.g > 1.0f, Dictionary(), "Can't compare HDR colors.");
            ERR_FAIL_COND_V_MSG(color_b.g > 1.0f, Dictionary(), "Can't compare HDR colors.");
            histogram[image_metric_difference(image_metric_byte(color_a.g), image_metric_byte(color_b.g))] += 1.0;
            ERR_FAIL_COND_V_MSG(color_a.b > 1.0f, Dictionary(), "Can't compare HDR colors.");
            ERR_FAIL_COND_V_MSG(color_b.b > 1.0f, Dictionary(), "Can't compare HDR colors.");
            histogram[image_metric_difference(image_metric_byte(color_a.b), image_metric_byte(color_b.b))] += 1.0;
            ERR_FAIL_COND_V_MSG(color_a.a > 1.0f, Dictionary(), "Can't compare HDR colors.");
            ERR_FAIL_COND_V_MSG(color_b.a > 1.0f, Dictionary(), "Can't compare HDR colors.");
            histogram[image_metric_difference(image_metric_byte(color_a.a), image_metric_byte(color_b.a))] += 1.0;
        }
    }

    double max = 0.0;
    double sum = 0.0;
    double sum2 = 0.0;
    for (int i = 0; i < 256; i++) {
        const double n = histogram[i];
        if (n != 0.0) {
            // Bins are walked upward, so max ends as the largest difference that occurred.
            max = i;
            sum += n * i;
            sum2 += (n * i) * i;
        }
    }
    // Four counts per pixel in the channel metric; the luma metric keeps the
    // same divisor.
    const double total = double(uint32_t(w) * uint32_t(h)) * 4.0;
    const double mean = CLAMP(sum / total, 0.0, 255.0);
    const double mean_squared = CLAMP(sum2 / total, 0.0, 65025.0);
    const double root_mean_squared = std::sqrt(mean_squared);
    // With no difference the SNR is fixed at 1e10; an RMS of 1 gives 20 x log10(255), about 48.13
    // dB.
    const double peak_snr =
        root_mean_squared == 0.0 ? 1e10 : CLAMP(20.0 * std::log10(255.0 / root_mean_squared), 0.0, 500.0);
    result["max"] = max;
    result["mean"] = mean;
    result["mean_squared"] = mean_squared;
    result["root_mean_squared"] = root_mean_squared;
    result["peak_snr"] = peak_snr;
    return result;
}
