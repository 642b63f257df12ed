/*
 * Resizes an uncompressed image by choosing a resampling kernel for the interpolation mode, the
 * format's component type and its channel count, then running it from the stored pixels into a
 * fresh buffer. Nearest copies raw pixels; bilinear blends four pixels, in integer fixed point for
 * 8-bit components; cubic convolves a 4x4 neighbourhood; Lanczos filters rows and then columns
 * through a float intermediate. Trilinear runs the bilinear kernel on one or two stored mipmap
 * levels and mixes them by the fractional level. The result gets fresh mipmaps when the image had
 * them and then replaces the image; packed formats have no kernel.
 */
#include "core/io/image.h"

#include "core/io/image_components.h"
#include "core/os/memory.h"
#include "core/variant/vformat.h"

#include <cmath>
#include <cstring>

namespace {

// Every kernel reads one tightly packed level (source width x height) and writes
// every component of a destination block of the same format.
typedef void (*ImageResampleFunc)(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height,
                                  uint32_t p_dst_width, uint32_t p_dst_height);

// --- Nearest: raw words copied from the pixel under each destination centre ----------

struct ImageResizeNearest {
    template <int C, typename Comp>
    static void run(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height,
                    uint32_t p_dst_width, uint32_t p_dst_height) {
        // An empty destination has nothing to write; this also keeps the divisions below from
        // dividing by zero.
        if (p_dst_width == 0 || p_dst_height == 0) {
            return;
        }
        constexpr size_t pixel_bytes = C * sizeof(typename Comp::Store);
        for (uint32_t y = 0; y < p_dst_height; y++) {
            // Picks the source row under the destination centre. Example: 4 rows to 2 gives (0.5 x
            // 4) / 2 = 1 and (1.5 x 4) / 2 = 3, so rows 1 and 3 are copied.
            const uint32_t sy = uint32_t(((y + 0.5) * p_src_height) / p_dst_height);
            const uint8_t *src_row = p_src + size_t(sy) * p_src_width * pixel_bytes;
            uint8_t *dst = p_dst + size_t(y) * p_dst_width * pixel_bytes;
            for (uint32_t x = 0; x < p_dst_width; x++) {
                const uint32_t sx = uint32_t(((x + 0.5) * p_src_width) / p_dst_width);
                // Whole pixels are copied byte for byte, so no value is converted or rounded.
                memcpy(dst, src_row + size_t(sx) * pixel_bytes, pixel_bytes);
                dst += pixel_bytes;
            }
        }
    }
};

// --- Bilinear: pixel-centre sampling in 8-bit fixed point --------------------------

struct ImageBilinearTap {
    uint32_t low;    // upper row or left column
    uint32_t high;   // lower row or right column
    uint32_t weight; // distance from the centre of `low`, in 1/256
};

inline ImageBilinearTap image_bilinear_tap(uint32_t p_index, uint32_t p_src_size, uint32_t p_dst_size) {
    // f is the source position of the destination centre in 1/256 of a pixel. Example: index 0 of
    // 2 over a 4-pixel source gives f = 0.5 x 4 x 256 / 2 = 512. Then low = (512 - 128) >> 8 = 1
    // and high = 640 >> 8 = 2, and frac 0 gives weight 128, halfway between pixels 1 and 2.
    const uint32_t f = uint32_t(((p_index + 0.5) * p_src_size) * 256.0 / p_dst_size);
    ImageBilinearTap tap;
    // Positions before the centre of pixel 0 pin low at 0.
    tap.low = f >= 128 ? (f - 128) >> 8 : 0;
    tap.high = (f + 128) >> 8;
    if (tap.high >= p_src_size) {
        // Past the centre of the last pixel, high pins to the last pixel.
        tap.high = p_src_size - 1;
    }
    const uint32_t frac = f & 255;
    // The 128 offset measures the distance from the centre of low rather than from its left edge.
    tap.weight = frac >= 128 ? frac - 128 : frac + 128;
    return tap;
}

struct ImageResizeBilinear {
    template <int C, typename Comp>
    static void run(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height,
                    uint32_t p_dst_width, uint32_t p_dst_height) {
        using Store = typename Comp::Store;
        const Store *src = reinterpret_cast<const Store *>(p_src);
        Store *dst = reinterpret_cast<Store *>(p_dst);
        for (uint32_t y = 0; y < p_dst_height; y++) {
            const ImageBilinearTap ty = image_bilinear_tap(y, p_src_height, p_dst_height);
            const Store *row0 = src + size_t(ty.low) * p_src_width * C;
            const Store *row1 = src + size_t(ty.high) * p_src_width * C;
            for (uint32_t x = 0; x < p_dst_width; x++) {
                const ImageBilinearTap tx = image_bilinear_tap(x, p_src_width, p_dst_width);
                const Store *p00 = row0 + size_t(tx.low) * C;
                const Store *p01 = row0 + size_t(tx.high) * C;
                const Store *p10 = row1 + size_t(tx.low) * C;
                const Store *p11 = row1 + size_t(tx.high) * C;
                for (int c = 0; c < C; c++) {
                    if constexpr (std::is_same_v<Comp, ImageCompU8>) {
                        const int32_t wx = int32_t(tx.weight);
                        // Each term carries 8 fractional bits: a source value times 256 plus the
                        // difference times the weight.
                        const int32_t top = p00[c] * 256 + (p01[c] - p00[c]) * wx;
                        const int32_t bottom = p10[c] * 256 + (p11[c] - p10[c]) * wx;
                        // Arithmetic shifts: the quotients round toward minus infinity.
                        dst[c] = Store((top + (((bottom - top) * int32_t(ty.weight)) >> 8)) >> 8);
                    } else {
                        // 0.00390625 is 1/256, so these are the same weights as the integer path
                        // uses.
                        const float wxf = tx.weight * 0.00390625f;
                        const float wyf = ty.weight * 0.00390625f;
                        const float a = Comp::read(p00[c]);
                        const float b = Comp::read(p01[c]);
                        const float d = Comp::read(p10[c]);
                        const float e = Comp::read(p11[c]);
                        const float top = a + (b - a) * wxf;
                        const float bottom = d + (e - d) * wxf;
                        // Results of non-8-bit components are stored truncated, whereas cubic and
                        // Lanczos store them rounded.
                        dst[c] = Comp::store_truncated(top + (bottom - top) * wyf);
                    }
                }
                dst += C;
            }
        }
    }
};

// --- Cubic convolution (a = -0.5) on a 4x4 neighbourhood -----------------------------

inline double image_cubic_weight(double p_distance) {
    const double d = std::fabs(p_distance);
    if (d <= 1.0) {
        // Example: distance 0 gives 1, distance 1 gives 0, and distance 1.5 gives -0.0625, a
        // negative lobe.
        return (1.5 * d - 2.5) * d * d + 1.0;
    }
    if (d < 2.0) {
        return ((-0.5 * d + 2.5) * d - 4.0) * d + 2.0;
    }
    return 0.0;
}

struct ImageCubicTaps {
    uint32_t index[4];
    double weight[4];
};

inline ImageCubicTaps image_cubic_taps(uint32_t p_index, uint32_t p_src_size, uint32_t p_dst_size) {
    // s is the source position of the destination centre, measured from the centre of pixel 0.
    const double s = (double(p_src_size) / p_dst_size) * (p_index + 0.5) - 0.5;
    // Truncation, not floor: near the start of an enlargement the fraction is
    // negative and the weights sum to more than 1.
    const int64_t is = int64_t(s);
    // Example: 2 to 4 at index 0 gives s = 0.5 x 0.5 - 0.5 = -0.25, so is = 0 and f = -0.25. The
    // taps at distances 0.75, -0.25, -1.25 and -2.25 weigh about 0.227, 0.867, -0.070 and 0, which
    // sum to about 1.023.
    const double f = s - double(is);
    ImageCubicTaps taps;
    for (int k = 0; k < 4; k++) {
        // Taps past either edge repeat the edge pixel.
        taps.index[k] = uint32_t(CLAMP<int64_t>(is - 1 + k, 0, int64_t(p_src_size) - 1));
        taps.weight[k] = image_cubic_weight(f + 1.0 - k);
    }
    return taps;
}

struct ImageResizeCubic {
    template <int C, typename Comp>
    static void run(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height,
                    uint32_t p_dst_width, uint32_t p_dst_height) {
        if (p_dst_width == 0 || p_dst_height == 0) {
            return;
        }
        using Store = typename Comp::Store;
        const Store *src = reinterpret_cast<const Store *>(p_src);
        Store *dst = reinterpret_cast<Store *>(p_dst);
        for (uint32_t y = 0; y < p_dst_height; y++) {
            const ImageCubicTaps ty = image_cubic_taps(y, p_src_height, p_dst_height);
            for (uint32_t x = 0; x < p_dst_width; x++) {
                const ImageCubicTaps tx = image_cubic_taps(x, p_src_width, p_dst_width);
                for (int c = 0; c < C; c++) {
                    double sum = 0.0;
                    for (int j = 0; j < 4; j++) {
                        const Store *row = src + size_t(ty.index[j]) * p_src_width * C;
                        for (int i = 0; i < 4; i++) {
                            // The weights are used as computed, without normalising by their sum.
                            sum += (ty.weight[j] * tx.weight[i]) * Comp::read(row[size_t(tx.index[i]) * C + c]);
                        }
                    }
                    // The double sum, which negative weights can push outside the source range,
                    // goes to store_rounded.
                    dst[c] = Comp::store_rounded(float(sum));
                }
                dst += C;
            }
        }
    }
};

// --- Lanczos, three lobes, separable -------------------------------------------------

constexpr float IMAGE_LANCZOS_PI = 3.1415927f;

inline float image_lanczos_weight(float p_t) {
    // Three lobes: the window is zero from a distance of 3 onward.
    if (std::fabs(p_t) >= 3.0f) {
        return 0.0f;
    }
    const float a = p_t * IMAGE_LANCZOS_PI;
    const float b = (p_t / 3.0f) * IMAGE_LANCZOS_PI;
    // At t = 0 each factor takes its limit of 1 instead of dividing 0 by 0.
    const float first = a == 0.0f ? 1.0f : std::sin(a) / a;
    const float second = b == 0.0f ? 1.0f : std::sin(b) / b;
    return first * second;
}

// The taps of one destination index along one axis, weights filled once and
// applied to every line of the pass.
struct ImageLanczosAxis {
    float scale;
    float support;
    int half_width;
    float *weights = nullptr; // 2 x half_width

    // Shrinking widens the kernel by the scale; enlarging keeps support at 1. Example: 4096 to
    // 3000 gives a scale of about 1.365, half_width int(4.096) = 4 and room for 8 weights; any
    // enlargement gives half_width 3.
    ImageLanczosAxis(uint32_t p_src_size, uint32_t p_dst_size) {
        scale = float(p_src_size) / float(p_dst_size);
        support = MAX(scale, 1.0f);
        half_width = int(3.0f * support);
        weights = memnew_arr(float, size_t(2) * half_width);
    }
    ~ImageLanczosAxis() {
        if (weights) {
            memdelete_arr(weights);
        }
    }
    ImageLanczosAxis(const ImageLanczosAxis &) = delete;
    ImageLanczosAxis &operator=(const ImageLanczosAxis &) = delete;

    // Fills the weights of destination index p_index; returns the first tap and
    // the tap count.
    void taps(uint32_t p_index, uint32_t p_src_size, int64_t &r_first, int &r_count) const {
        // centre is measured in source pixels from the left edge, so pixel i has its centre at i +
        // 0.5.
        const float centre = (p_index + 0.5f) * scale;
        const int64_t k = int64_t(centre);
        // Example: 4 to 2 gives scale 2, support 2 and half_width 6. Index 0 then has centre 1, k
        // = 1 and taps 0..3, at scaled distances -0.25, 0.25, 0.75 and 1.25.
        const int64_t first = MAX<int64_t>(k - half_width + 1, 0);
        const int64_t last = MIN<int64_t>(k + half_width, int64_t(p_src_size) - 1);
        r_first = first;
        // There are at most 2 x half_width taps, the size of weights; there are fewer near the
        // edges, where the window is cut rather than padded.
        r_count = int(last - first + 1);
        for (int i = 0; i < r_count; i++) {
            // Distances are divided by support so that a shrink stretches the kernel over more
            // source pixels.
            weights[i] = image_lanczos_weight(((float(first + i) + 0.5f) - centre) / support);
        }
    }
};

// A temporary array from the engine allocator, freed with its scope; null
// (after the allocator's report) when it could not be had.
template <typename T>
struct ImageScratch {
    T *ptr;
    explicit ImageScratch(size_t p_count) : ptr(memnew_arr(T, p_count)) {}
    ~ImageScratch() {
        if (ptr) {
            memdelete_arr(ptr);
        }
    }
    ImageScratch(const ImageScratch &) = delete;
    ImageScratch &operator=(const ImageScratch &) = delete;
};

struct ImageResizeLanczos {
    template <int C, typename Comp>
    static void run(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height,
                    uint32_t p_dst_width, uint32_t p_dst_height) {
        using Store = typename Comp::Store;
        const Store *src = reinterpret_cast<const Store *>(p_src);
        Store *dst = reinterpret_cast<Store *>(p_dst);

        ImageLanczosAxis horizontal(p_src_width, p_dst_width);
        ImageLanczosAxis vertical(p_src_height, p_dst_height);
        // Destination width x source height floats: counted in 64 bits.
        ImageScratch<float> middle(uint64_t(p_dst_width) * p_src_height * C);
        // The taps of every destination column, kept so that the row pass reads
        // each source row and writes each intermediate row in order: 4096 -> 3000
        // RGBA8 took 9.0 s column by column and 4.2 s this way (bench_image).
        const size_t stride = size_t(2) * horizontal.half_width;
        ImageScratch<float> column_weights(size_t(p_dst_width) * stride);
        ImageScratch<int64_t> column_first(p_dst_width);
        ImageScratch<int> column_count(p_dst_width);
        // A failed allocation has been reported; the destination keeps its zero fill.
        if (!middle.ptr || !horizontal.weights || !vertical.weights || !column_weights.ptr || !column_first.ptr ||
            !column_count.ptr) {
            return;
        }
        for (uint32_t x = 0; x < p_dst_width; x++) {
            horizontal.taps(x, p_src_width, column_first.ptr[x], column_count.ptr[x]);
            // Each column's weights are copied into their own slot of stride floats, because the
            // next taps call overwrites horizontal.weights.
            memcpy(column_weights.ptr + x * stride, horizontal.weights, sizeof(float) * column_count.ptr[x]);
        }

        // Rows: each destination column from every source row, kept unrounded.
        for (uint32_t y = 0; y < p_src_height; y++) {
            const Store *src_row = src + size_t(y) * p_src_width * C;
            float *middle_row = middle.ptr + size_t(y) * p_dst_width * C;
            for (uint32_t x = 0; x < p_dst_width; x++) {
                const Store *line = src_row + size_t(column_first.ptr[x]) * C;
                const float *weights = column_weights.ptr + x * stride;
                const int count = column_count.ptr[x];
                for (int c = 0; c < C; c++) {
                    float sum = 0.0f;
                    float weight_sum = 0.0f;
                    for (int i = 0; i < count; i++) {
                        sum += Comp::read(line[size_t(i) * C + c]) * weights[i];
                        weight_sum += weights[i];
                    }
                    // Dividing by the weight sum keeps flat areas flat where the window is cut at
                    // an edge or the weights do not sum to 1.
                    middle_row[size_t(x) * C + c] = sum / weight_sum;
                }
            }
        }

        // Columns: each destination row from the intermediate rows.
        for (uint32_t y = 0; y < p_dst_height; y++) {
            int64_t first = 0;
            int count = 0;
            // The vertical taps are computed once per destination row and shared by every column
            // of that row.
            vertical.taps(y, p_src_height, first, count);
            for (uint32_t x = 0; x < p_dst_width; x++) {
                for (int c = 0; c < C; c++) {
                    float sum = 0.0f;
                    float weight_sum = 0.0f;
                    for (int i = 0; i < count; i++) {
                        // Intermediate rows are indexed by source row first + i, and each is
                        // dst_width x C floats wide.
                        sum += middle.ptr[((size_t(first) + i) * p_dst_width + x) * C + c] * vertical.weights[i];
                        weight_sum += vertical.weights[i];
                    }
                    // This is the only place a value is rounded to the stored type.
                    dst[(size_t(y) * p_dst_width + x) * C + c] = Comp::store_rounded(sum / weight_sum);
                }
            }
        }
    }
};

// --- Kernel choice ----------------------------------------------------------------------

template <typename Kernel, typename Comp>
ImageResampleFunc image_kernel_for_channels(int p_channels) {
    // Channel counts outside 1..4 give no kernel.
    switch (p_channels) {
        case 1:
            return &Kernel::template run<1, Comp>;
        case 2:
            return &Kernel::template run<2, Comp>;
        case 3:
            return &Kernel::template run<3, Comp>;
        case 4:
            return &Kernel::template run<4, Comp>;
        default:
            return nullptr;
    }
}

template <typename Kernel>
ImageResampleFunc image_kernel_for_format(Image::Format p_format) {
    const ImageFormatInfo &info = image_format_info(p_format);
    switch (info.component) {
        case ImageComponent::U8:
            return image_kernel_for_channels<Kernel, ImageCompU8>(info.channels);
        case ImageComponent::U16:
            return image_kernel_for_channels<Kernel, ImageCompU16>(info.channels);
        case ImageComponent::F32:
            return image_kernel_for_channels<Kernel, ImageCompF32>(info.channels);
        case ImageComponent::F16:
            return image_kernel_for_channels<Kernel, ImageCompF16>(info.channels);
        case ImageComponent::PACKED:
        case ImageComponent::BLOCK:
            break;
    }
    // The packed formats have no kernel: they take the new size zero-filled.
    return nullptr;
}

ImageResampleFunc image_resample_kernel(Image::Interpolation p_interpolation, Image::Format p_format) {
    switch (p_interpolation) {
        case Image::INTERPOLATE_NEAREST:
            return image_kernel_for_format<ImageResizeNearest>(p_format);
        case Image::INTERPOLATE_BILINEAR:
        // Trilinear resamples with the bilinear kernel; the choice of mipmap levels happens in
        // resize.
        case Image::INTERPOLATE_TRILINEAR:
            return image_kernel_for_format<ImageResizeBilinear>(p_format);
        case Image::INTERPOLATE_CUBIC:
            return image_kernel_for_format<ImageResizeCubic>(p_format);
        case Image::INTERPOLATE_LANCZOS:
            return image_kernel_for_format<ImageResizeLanczos>(p_format);
    }
    return nullptr;
}

// Trilinear: p_upper becomes the mix of itself (the smaller level's result) and
// p_lower, the lower level weighing p_lower_weight / 256.
template <typename Comp>
void image_blend_levels(uint8_t *p_upper, const uint8_t *p_lower, size_t p_bytes, uint32_t p_lower_weight) {
    using Store = typename Comp::Store;
    Store *upper = reinterpret_cast<Store *>(p_upper);
    const Store *lower = reinterpret_cast<const Store *>(p_lower);
    // p_bytes covers whole components, so every component of every pixel is mixed alike.
    const size_t count = p_bytes / sizeof(Store);
    for (size_t i = 0; i < count; i++) {
        upper[i] = Comp::mix(upper[i], lower[i], p_lower_weight);
    }
}

void image_blend_levels_of(Image::Format p_format, uint8_t *p_upper, const uint8_t *p_lower, size_t p_bytes,
                           uint32_t p_lower_weight) {
    switch (image_format_info(p_format).component) {
        case ImageComponent::U8:
            image_blend_levels<ImageCompU8>(p_upper, p_lower, p_bytes, p_lower_weight);
            break;
        case ImageComponent::U16:
            image_blend_levels<ImageCompU16>(p_upper, p_lower, p_bytes, p_lower_weight);
            break;
        case ImageComponent::F32:
            image_blend_levels<ImageCompF32>(p_upper, p_lower, p_bytes, p_lower_weight);
            break;
        case ImageComponent::F16:
            image_blend_levels<ImageCompF16>(p_upper, p_lower, p_bytes, p_lower_weight);
            break;
        case ImageComponent::PACKED:
        case ImageComponent::BLOCK:
            break;
    }
}

// Which stored levels a trilinear reduction reads.
struct ImageTrilinearLevels {
    bool use_levels = false;
    int lower = 0;
    int upper = 0;
    // The default of 256 puts full weight on the lower level.
    uint32_t lower_weight = 256; // in 1/256
};

ImageTrilinearLevels image_trilinear_levels(int p_width, int p_height, int p_new_width, int p_new_height,
                                            int p_mipmap_count) {
    ImageTrilinearLevels levels;
    const float ratio_x = float(p_new_width) / float(p_width);
    const float ratio_y = float(p_new_height) / float(p_height);
    const float average = (ratio_x + ratio_y) * 0.5f;
    if (average >= 1.0f) {
        return levels; // Enlarging: the base level alone.
    }
    // This is the base-2 logarithm of the shrink factor (0.6931472 is ln 2). Example: 256x256 to
    // 96x96 gives an average of 0.375 and a level of log2(2.667), about 1.415. So lower = 1, upper
    // = 2 and lower_weight = int((1 - 1.415 + 1) x 256) = 149.
    const float level = std::log(1.0f / average) / 0.6931472f;
    levels.use_levels = true;
    // When p_mipmap_count is 0, both levels clamp to 0 and match, so resize does not blend.
    levels.lower = CLAMP(int(std::floor(level)), 0, p_mipmap_count);
    levels.upper = CLAMP(int(std::ceil(level)), 0, p_mipmap_count);
    // The nearer level weighs more: a level just above lower gives a weight near 256.
    const float lower_weight = (float(levels.lower) - level) + 1.0f;
    levels.lower_weight = uint32_t(CLAMP(int(lower_weight * 256.0f), 0, 256));
    return levels;
}

} // namespace

void Image::resize(int p_width, int p_height, Interpolation p_interpolation) {
    ERR_FAIL_COND_MSG(data.is_empty(), "Cannot resize image before creating it, use set_data() first.");
    ERR_FAIL_COND_MSG(is_compressed(), "Cannot resize in compressed image formats.");
    ERR_FAIL_COND_MSG(p_width <= 0, "Image width must be greater than 0.");
    ERR_FAIL_COND_MSG(p_height <= 0, "Image height must be greater than 0.");
    ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, vformat("Image width cannot be greater than %d pixels.", MAX_WIDTH));
    ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, vformat("Image height cannot be greater than %d pixels.", MAX_HEIGHT));
    IMAGE_FAIL_PIXEL_COUNT(p_width, p_height, ,
                           vformat("Too many pixels for image, maximum is %d pixels.", MAX_PIXELS));

    // An unchanged size returns early, so neither the interpolation runs nor the mipmaps are
    // rebuilt.
    if (p_width == width && p_height == height) {
        return;
    }

    Image result;
    // The result holds the base level only; mipmaps are added back at the end if the image had
    // them.
    result.initialize_data(p_width, p_height, false, format);
    ERR_FAIL_COND(result.is_empty());

    ImageTrilinearLevels levels;
    if (p_interpolation == INTERPOLATE_TRILINEAR) {
        levels = image_trilinear_levels(width, height, p_width, p_height, get_mipmap_count());
    }
    // Blending needs two distinct levels; for a whole-number or clamped level, a single kernel run
    // is enough.
    const bool blend = levels.use_levels && levels.lower != levels.upper;

    const ImageResampleFunc kernel = image_resample_kernel(p_interpolation, format);
    if (kernel) {
        int64_t offset = 0;
        int64_t size = 0;
        int src_width = width;
        int src_height = height;
        if (levels.use_levels) {
            // Trilinear reads the lower level at its own offset and size instead of the base
            // level.
            get_mipmap_offset_size_and_dimensions(levels.lower, offset, size, src_width, src_height);
        }
        uint8_t *dst = result.data.ptrw();
        // This image's data is not modified before _take_over, so each level read here stays as
        // stored.
        kernel(data.ptr() + offset, dst, src_width, src_height, p_width, p_height);
        if (blend) {
            Image second;
            second.initialize_data(p_width, p_height, false, format);
            ERR_FAIL_COND(second.is_empty());
            get_mipmap_offset_size_and_dimensions(levels.upper, offset, size, src_width, src_height);
            uint8_t *upper = second.data.ptrw();
            kernel(data.ptr() + offset, upper, src_width, src_height, p_width, p_height);
            // second holds the upper level's result and is mixed in place with the lower one,
            // weighted lower_weight / 256, before it becomes the result's data.
            image_blend_levels_of(format, upper, dst, second.data.size(), levels.lower_weight);
            result.data = second.data;
        }
    }

    if (mipmaps) {
        // Rebuilds the chain at the new size from the resampled base; the old levels are not
        // reused.
        result.generate_mipmaps(false);
    }
    _take_over(result);
}

void Image::resize_to_po2(bool p_square, Interpolation p_interpolation) {
    ERR_FAIL_COND_MSG(is_compressed(), "Cannot resize in compressed image formats.");
    const auto next_power_of_2 = [](int p_value) {
        // Zero and negative sizes give 0 and skip the loop. Otherwise the result is the smallest
        // power of two at or above the value: 100 gives 128, and 64 stays 64.
        int result = p_value > 0 ? 1 : 0;
        while (result > 0 && result < p_value) {
            result <<= 1;
        }
        return result;
    };
    int w = next_power_of_2(width);
    int h = next_power_of_2(height);
    if (p_square) {
        // Example: 100 x 30 becomes 128 x 32, or 128 x 128 when square.
        w = h = MAX(w, h);
    }
    // A size that is already a power of two (and square, when asked) leaves the image untouched.
    if (w == width && h == height) {
        return;
    }
    resize(w, h, p_interpolation);
}
