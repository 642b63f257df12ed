/*
 * Verifies the engine's 2x2 mipmap reduction for every uncompressed format, byte for byte, against
 * a plain reference written here. ref_reduce walks the destination pixels and passes each group of
 * four source pixels to ref_combine. ref_combine averages every channel in the format's own
 * arithmetic: rounded integer means, float sums in a fixed order, halves decoded and re-encoded
 * through ref_half_to_float and ref_float_to_half, packed 4444/565 channels via unit floats, and
 * RGBE9995 via Color. Random sources from random_pixels feed both level 1 of generate_mipmaps and
 * shrink_x2. A second test pins single cases where rounding, overflow, infinity or NaN decide the
 * result.
 */
#include "image_test_utils.h"

#include <cmath>
#include <random>

namespace {

// --- A plain reference of the 2x2 reduction, written from the definition ----------

float ref_half_to_float(uint16_t p_half) {
    // Exponent 0 marks a subnormal, mantissa * 2^-24, and 31 marks infinity or NaN. Otherwise the
    // implicit bit 0x400 is restored and scaled by 2^(exponent-25). For example, 0x3c00 has
    // exponent 15 and mantissa 0, giving 1024 * 2^-10 = 1.0.
    const int sign = p_half >> 15;
    const int exponent = (p_half >> 10) & 0x1f;
    const int mantissa = p_half & 0x3ff;
    float value;
    if (exponent == 0) {
        value = std::ldexp(float(mantissa), -24);
    } else if (exponent == 31) {
        value = mantissa ? std::nanf("") : INFINITY;
    } else {
        value = std::ldexp(float(mantissa | 0x400), exponent - 25);
    }
    return sign ? -value : value;
}

uint16_t ref_float_to_half(float p_value) {
    uint32_t bits;
    memcpy(&bits, &p_value, 4);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    const uint32_t exponent = (bits >> 23) & 0xff;
    const uint32_t mantissa = bits & 0x7fffff;
    // Float exponents of 143 and up (unbiased 16 or more) become half infinity, or a NaN with all
    // ten mantissa bits set.
    if (exponent >= 143) {
        return uint16_t(sign | 0x7c00 | (exponent == 255 && mantissa ? 0x3ff : 0));
    }
    // Below 113 (unbiased -14, the smallest normal half exponent) the result is +0 with the sign
    // dropped, so this reference never produces half subnormals.
    if (exponent < 113) {
        return 0;
    }
    // The exponent is rebiased by 112 (127 - 15) and the low 13 mantissa bits are truncated
    // without rounding. For example, 1.0f has exponent 127 and becomes 15 << 10 = 0x3c00.
    return uint16_t(sign | ((exponent - 112) << 10) | (mantissa >> 13));
}

struct Samples {
    // Top-left, top-right, bottom-left and bottom-right samples, in the order ref_reduce fills
    // them.
    const uint8_t *a, *b, *c, *d;
};

// One destination pixel from four source pixels of p_pixel_size bytes.
void ref_combine(Image::Format p_format, const Samples &p_s, uint8_t *p_out) {
    const int pixel_size = Image::get_format_pixel_size(p_format);
    // Channels are read through memcpy at byte offsets, so the source pointers need no alignment.
    const auto u16 = [](const uint8_t *p, int i) {
        uint16_t v;
        memcpy(&v, p + 2 * i, 2);
        return v;
    };
    const auto f32 = [](const uint8_t *p, int i) {
        float v;
        memcpy(&v, p + 4 * i, 4);
        return v;
    };
    switch (p_format) {
        case Image::FORMAT_L8:
        case Image::FORMAT_R8:
        case Image::FORMAT_LA8:
        case Image::FORMAT_RG8:
        case Image::FORMAT_RGB8:
        case Image::FORMAT_RGBA8:
            for (int i = 0; i < pixel_size; i++) {
                // This is a rounded mean per byte, where adding 2 before the shift rounds halves
                // up. So 0,0,1,1 gives 4 >> 2 = 1, and 0,0,0,1 gives 3 >> 2 = 0.
                p_out[i] = uint8_t((p_s.a[i] + p_s.b[i] + p_s.c[i] + p_s.d[i] + 2) >> 2);
            }
            return;
        case Image::FORMAT_R16:
        case Image::FORMAT_RG16:
        case Image::FORMAT_RGB16:
        case Image::FORMAT_RGBA16:
        case Image::FORMAT_R16I:
        case Image::FORMAT_RG16I:
        case Image::FORMAT_RGB16I:
        case Image::FORMAT_RGBA16I:
            for (int i = 0; i < pixel_size / 2; i++) {
                // The sum is widened to 32 bits because four channels of 65535 reach 262140. The
                // *16I formats are averaged on their raw unsigned bits in the same way.
                const uint16_t v =
                    uint16_t((uint32_t(u16(p_s.a, i)) + u16(p_s.b, i) + u16(p_s.c, i) + u16(p_s.d, i) + 2) >> 2);
                memcpy(p_out + 2 * i, &v, 2);
            }
            return;
        case Image::FORMAT_RF:
        case Image::FORMAT_RGF:
        case Image::FORMAT_RGBF:
        case Image::FORMAT_RGBAF:
            for (int i = 0; i < pixel_size / 4; i++) {
                // The sum runs in the fixed order ((a + b) + c) + d before scaling, because
                // another order can change the last bit and the comparison is bytewise.
                const float v = (((f32(p_s.a, i) + f32(p_s.b, i)) + f32(p_s.c, i)) + f32(p_s.d, i)) * 0.25f;
                memcpy(p_out + 4 * i, &v, 4);
            }
            return;
        case Image::FORMAT_RH:
        case Image::FORMAT_RGH:
        case Image::FORMAT_RGBH:
        case Image::FORMAT_RGBAH:
            for (int i = 0; i < pixel_size / 2; i++) {
                const float v = (((ref_half_to_float(u16(p_s.a, i)) + ref_half_to_float(u16(p_s.b, i))) +
                                  ref_half_to_float(u16(p_s.c, i))) +
                                 ref_half_to_float(u16(p_s.d, i))) *
                                0.25f;
                // The average is computed in float and re-encoded, so tiny results flush to zero
                // and the rest truncate.
                const uint16_t h = ref_float_to_half(v);
                memcpy(p_out + 2 * i, &h, 2);
            }
            return;
        case Image::FORMAT_RGBA4444:
        case Image::FORMAT_RGB565: {
            const bool is_4444 = p_format == Image::FORMAT_RGBA4444;
            const int shifts_4444[4] = {12, 8, 4, 0};
            const int maxima_4444[4] = {15, 15, 15, 15};
            const int shifts_565[3] = {11, 5, 0};
            const int maxima_565[3] = {31, 63, 31};
            const int *shifts = is_4444 ? shifts_4444 : shifts_565;
            const int *maxima = is_4444 ? maxima_4444 : maxima_565;
            uint16_t packed = 0;
            // Each channel is divided by its field maximum (15 for 4444; 31, 63, 31 for 565),
            // averaged in float and scaled back. int() then truncates, so an average landing just
            // under a whole step drops to the step below.
            for (int ch = 0; ch < (is_4444 ? 4 : 3); ch++) {
                const auto unit = [&](const uint8_t *p) {
                    return float(double((u16(p, 0) >> shifts[ch]) & maxima[ch]) / maxima[ch]);
                };
                const float sum = ((unit(p_s.a) + unit(p_s.b)) + unit(p_s.c)) + unit(p_s.d);
                const double scaled = double(sum * 0.25f) * maxima[ch];
                // CLAMP keeps the value within the channel's bit field before it is shifted into
                // place.
                const int v = int(CLAMP(scaled, 0.0, double(maxima[ch])));
                packed = uint16_t(packed | (v << shifts[ch]));
            }
            memcpy(p_out, &packed, 2);
            return;
        }
        case Image::FORMAT_RGBE9995: {
            uint32_t words[4];
            memcpy(&words[0], p_s.a, 4);
            memcpy(&words[1], p_s.b, 4);
            memcpy(&words[2], p_s.c, 4);
            memcpy(&words[3], p_s.d, 4);
            Color sum;
            for (int ch = 0; ch < 3; ch++) {
                // Only the three colour channels are averaged, and pack_rgbe9995 rebuilds the
                // shared exponent from the result.
                sum[ch] = (((Color::from_rgbe9995(words[0])[ch] + Color::from_rgbe9995(words[1])[ch]) +
                            Color::from_rgbe9995(words[2])[ch]) +
                           Color::from_rgbe9995(words[3])[ch]) *
                          0.25f;
            }
            const uint32_t out = Image::pack_rgbe9995(sum);
            memcpy(p_out, &out, 4);
            return;
        }
        default:
            // Any uncompressed format without a case here fails the test instead of silently
            // passing.
            FAIL() << "no reference for " << Image::get_format_name(p_format).utf8().get_data();
    }
}

std::vector<uint8_t> ref_reduce(Image::Format p_format, const std::vector<uint8_t> &p_src, int p_width, int p_height) {
    const int pixel_size = Image::get_format_pixel_size(p_format);
    // Each axis is halved and never drops below 1, so 5 becomes 2 and 1 stays 1.
    const int dw = std::max(p_width >> 1, 1);
    const int dh = std::max(p_height >> 1, 1);
    std::vector<uint8_t> out(size_t(dw) * dh * pixel_size);
    const auto at = [&](int x, int y) { return p_src.data() + (size_t(y) * p_width + x) * pixel_size; };
    for (int y = 0; y < dh; y++) {
        // A one-pixel axis uses the same row or column twice. On odd sizes the last row or column
        // is left out, so a 5x5 source is built only from rows and columns 0..3.
        const int top = p_height == 1 ? 0 : 2 * y;
        const int bottom = p_height == 1 ? top : top + 1;
        for (int x = 0; x < dw; x++) {
            const int left = p_width == 1 ? 0 : 2 * x;
            const int right = p_width == 1 ? left : left + 1;
            ref_combine(p_format, {at(left, top), at(right, top), at(left, bottom), at(right, bottom)},
                        out.data() + (size_t(y) * dw + x) * pixel_size);
        }
    }
    return out;
}

// Random bytes that are valid pixels: floats finite and moderate.
std::vector<uint8_t> random_pixels(Image::Format p_format, int p_count, std::mt19937 &r_rng) {
    const int pixel_size = Image::get_format_pixel_size(p_format);
    std::vector<uint8_t> bytes(size_t(p_count) * pixel_size);
    // Formats from RF to RGBAF in enum order are treated as 32-bit float formats and filled four
    // bytes at a time.
    const bool is_float = p_format >= Image::FORMAT_RF && p_format <= Image::FORMAT_RGBAF;
    if (is_float) {
        std::uniform_real_distribution<float> dist(-4.0f, 4.0f);
        for (size_t i = 0; i < bytes.size(); i += 4) {
            const float v = dist(r_rng);
            memcpy(&bytes[i], &v, 4);
        }
        return bytes;
    }
    for (uint8_t &b : bytes) {
        // Each byte keeps only the low 8 bits of a 32-bit draw.
        b = uint8_t(r_rng());
    }
    return bytes;
}

TEST(ImageKernels, EveryFormatMatchesThePlainReference) {
    // The seed is fixed so that failures reproduce with the same data. The generator is shared, so
    // each format and size sees the bytes that follow the earlier draws.
    std::mt19937 rng(1234);
    const Vector2i sizes[] = {Vector2i(6, 4), Vector2i(5, 5), Vector2i(1, 4),
                              Vector2i(4, 1), Vector2i(1, 1), Vector2i(3, 3)};
    for (int f = 0; f < Image::FORMAT_MAX; f++) {
        const Image::Format format = Image::Format(f);
        // Block-compressed formats have no per-pixel reference and are skipped.
        if (Image::is_format_compressed(format)) {
            continue;
        }
        for (const Vector2i &size : sizes) {
            SCOPED_TRACE(testing::Message()
                         << Image::get_format_name(format).utf8().get_data() << " " << size.x << "x" << size.y);
            const std::vector<uint8_t> source = random_pixels(format, size.x * size.y, rng);
            const std::vector<uint8_t> expected = ref_reduce(format, source, size.x, size.y);
            const Vector2i half(std::max(size.x >> 1, 1), std::max(size.y >> 1, 1));

            // Level 1 of a generated chain.
            Ref<Image> chain = image_test_make(size.x, size.y, format, source);
            ASSERT_EQ(chain->generate_mipmaps(), OK);
            Ref<Image> level = chain->get_image_from_mipmap(1);
            // For a 1x1 source no level-1 contents are compared; only generate_mipmaps returning
            // OK is required.
            if (size != Vector2i(1, 1)) {
                EXPECT_EQ(level->get_size(), half);
                EXPECT_EQ(image_test_bytes_of(level), expected);
            }

            // Halving level 0 (which needs two pixels on each side).
            if (size.x >= 2 && size.y >= 2) {
                // This uses the same source bytes as the chain, so both paths must produce the
                // identical expected vector.
                Ref<Image> image = image_test_make(size.x, size.y, format, source);
                image->shrink_x2();
                EXPECT_EQ(image->get_size(), half);
                EXPECT_EQ(image_test_bytes_of(image), expected);
            }
        }
    }
}

TEST(ImageKernels, TellingSamples) {
    const auto reduce_l8 = [](const std::vector<uint8_t> &p_bytes) {
        Ref<Image> image = image_test_make(2, 2, Image::FORMAT_L8, p_bytes);
        image->shrink_x2();
        return image_test_bytes_of(image)[0];
    };
    EXPECT_EQ(reduce_l8({0, 0, 1, 1}), 1);
    EXPECT_EQ(reduce_l8({0, 0, 0, 1}), 0);

    const auto reduce_half = [](uint16_t p_a, uint16_t p_b, uint16_t p_c, uint16_t p_d) {
        uint16_t out = 0;
        Image::average_4_half(&out, &p_a, &p_b, &p_c, &p_d);
        return out;
    };
    // The half bits 1 are the smallest subnormal, 2^-24. Averaging four copies gives the same
    // value, but it lies below the smallest normal half and is flushed to 0, as ref_float_to_half
    // does.
    EXPECT_EQ(reduce_half(1, 1, 1, 1), 0);
    // 0x7c00 is infinity, and four infinities must average to infinity.
    EXPECT_EQ(reduce_half(0x7c00, 0x7c00, 0x7c00, 0x7c00), 0x7c00);
    // 0x7e00 is a NaN. One NaN sample makes the result a NaN with every exponent and mantissa bit
    // set, and the mask ignores the sign.
    EXPECT_EQ(reduce_half(0x7e00, 0, 0, 0) & 0x7fff, 0x7fff);

    Ref<Image> floats = image_test_make(2, 2, Image::FORMAT_RF, image_test_raw<float>({1, 2, 3, 4}));
    floats->shrink_x2();
    // ((1 + 2) + 3) + 4 = 10, and times 0.25 that is exactly 2.5.
    EXPECT_EQ(image_test_values_of<float>(floats), std::vector<float>{2.5f});

    // A uniform 565 area: red 1 comes out as 0, red 17 and green values stay.
    const auto reduce_565 = [](uint16_t p_word) {
        Ref<Image> image =
            image_test_make(2, 2, Image::FORMAT_RGB565, image_test_raw<uint16_t>({p_word, p_word, p_word, p_word}));
        image->shrink_x2();
        return image_test_values_of<uint16_t>(image)[0];
    };
    // Red 1 is 1/31 per sample. After the float average and scaling by 31, the value lands below 1
    // and int() truncates it to 0. Red 17 and the all-maximum word survive the round trip.
    EXPECT_EQ(reduce_565(uint16_t(1 << 11)), 0);
    EXPECT_EQ(reduce_565(uint16_t(17 << 11)), uint16_t(17 << 11));
    EXPECT_EQ(reduce_565(uint16_t(31 << 11 | 40 << 5 | 31)), uint16_t(31 << 11 | 40 << 5 | 31));

    uint16_t zero_vector[3] = {Image::float_to_half_bits(0.5f), Image::float_to_half_bits(0.5f),
                               Image::float_to_half_bits(0.5f)};
    // 0.5 and 1.0 are exact in half precision, so reading them back with half_bits_to_float can be
    // compared with ==.
    Image::renormalize_half(zero_vector);
    EXPECT_EQ(Image::half_bits_to_float(zero_vector[2]), 0.5f);
    uint16_t up[3] = {Image::float_to_half_bits(0.5f), Image::float_to_half_bits(0.5f), Image::float_to_half_bits(1)};
    Image::renormalize_half(up);
    EXPECT_EQ(Image::half_bits_to_float(up[0]), 0.5f);
    EXPECT_EQ(Image::half_bits_to_float(up[2]), 1.0f);
}

} // namespace
