/*
 * Converts single pixels between Color and the stored byte layouts of the uncompressed formats,
 * and provides the half-float helpers that mipmap filtering uses. decode_pixel and encode_pixel
 * first handle the formats with special layouts: luminance, 4444, 565 and the shared-exponent 9995
 * word. Every other format goes to per-channel readers and writers chosen by its component type.
 * Multi-byte values are little-endian.
 */
#include "core/io/image.h"

#include "core/io/image_format_table.h"
#include "core/math/half_float.h"

#include <cmath>
#include <cstring>

// Half floats: sign bit 15, exponent bits 10-14, mantissa bits 0-9.

float Image::half_bits_to_float(uint16_t p_half) {
    return half_float::to_float(p_half);
}

// Truncating, without subnormal halves.
uint16_t Image::float_to_half_bits(float p_float) {
    return half_float::from_float_truncated(p_float);
}

uint32_t Image::pack_rgbe9995(const Color &p_color) {
    // Negative channels become 0, and largest never drops below 1/65536, even for black.
    const float max_value = 65408.0f;
    const float r = image_clamp(p_color.r, 0.0f, max_value);
    const float g = image_clamp(p_color.g, 0.0f, max_value);
    const float b = image_clamp(p_color.b, 0.0f, max_value);
    const float largest = MAX(MAX(r, g), MAX(b, 1.0f / 65536.0f));

    // A power of two (2^15 times that of the largest channel rounded to nine
    // significant bits): adding it to a channel leaves the channel's nine-bit
    // mantissa in the low mantissa bits of the sum.
    uint32_t largest_bits;
    memcpy(&largest_bits, &largest, sizeof(largest_bits));
    const uint32_t scale_bits = (largest_bits + 0x07804000) & 0x7f800000;
    float scale;
    memcpy(&scale, &scale_bits, sizeof(scale));

    const auto mantissa_of = [scale](float p_channel) {
        const float sum = p_channel + scale;
        uint32_t sum_bits;
        memcpy(&sum_bits, &sum, sizeof(sum_bits));
        // A channel far below the largest keeps few or none of its bits, because the float
        // addition rounds them away.
        return sum_bits & 0x1ff;
    };
    const uint32_t exponent = uint32_t((scale_bits << 4) + 0x10000000);
    // From the low bits up: red in 0-8, green in 9-17, blue in 18-26, and above them the exponent
    // field taken from scale_bits.
    return exponent | (mantissa_of(b) << 18) | (mantissa_of(g) << 9) | mantissa_of(r);
}

// Averages in float and truncates back to half, so the result can land one half step closer to
// zero than the exact average.
void Image::average_4_half(uint16_t *p_out, const uint16_t *p_a, const uint16_t *p_b, const uint16_t *p_c,
                           const uint16_t *p_d) {
    *p_out = float_to_half_bits(
        (half_bits_to_float(*p_a) + half_bits_to_float(*p_b) + half_bits_to_float(*p_c) + half_bits_to_float(*p_d)) *
        0.25f);
}

void Image::renormalize_half(uint16_t *p_rgb) {
    float v[3];
    for (int i = 0; i < 3; i++) {
        // A stored [0, 1] value maps to a vector component in [-1, 1].
        v[i] = half_bits_to_float(p_rgb[i]) * 2.0f - 1.0f;
    }
    const float q = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    for (int i = 0; i < 3; i++) {
        // Example: (1, 1, 0.5) gives v = (1, 1, 0) with length sqrt(2), so the first two become
        // (0.7071 + 1) / 2, about 0.854, and the third stays 0.5. A zero vector writes 0.5 into
        // all three.
        p_rgb[i] = float_to_half_bits(q == 0.0f ? 0.5f : (v[i] / std::sqrt(q) + 1.0f) * 0.5f);
    }
}

// --- Per-format codings -------------------------------------------------------------------

namespace {

inline float image_unit_from_byte(uint8_t p_value) {
    // Computed in double and then narrowed, so 255 maps to exactly 1 and 0 to exactly 0.
    return float(double(p_value) / 255.0);
}

// value x 255 in double precision, clamped, truncated: 0.999 gives 254.
inline uint8_t image_byte_from_unit(float p_value) {
    return uint8_t(image_clamp(double(p_value) * 255.0, 0.0, 255.0));
}

inline uint16_t image_read_u16(const uint8_t *p_at) {
    // Little-endian: the byte at p_at is the low half.
    return uint16_t(p_at[0] | (p_at[1] << 8));
}

inline void image_write_u16(uint8_t *p_at, uint16_t p_value) {
    p_at[0] = uint8_t(p_value & 0xff);
    p_at[1] = uint8_t(p_value >> 8);
}

inline uint32_t image_read_u32(const uint8_t *p_at) {
    return uint32_t(p_at[0]) | (uint32_t(p_at[1]) << 8) | (uint32_t(p_at[2]) << 16) | (uint32_t(p_at[3]) << 24);
}

inline void image_write_u32(uint8_t *p_at, uint32_t p_value) {
    for (int i = 0; i < 4; i++) {
        p_at[i] = uint8_t(p_value >> (8 * i));
    }
}

inline uint32_t image_field_from_unit(float p_value, double p_max) {
    // Clamped, then truncated: 0.5 on a 4-bit field (max 15) gives 7.5, which is stored as 7.
    return uint32_t(image_clamp(double(p_value) * p_max, 0.0, p_max));
}

// Reads channel i of a pixel whose channels are stored as numbers.
float image_read_channel(const ImageFormatInfo &p_info, Image::Format p_format, const uint8_t *p_pixel, int p_i) {
    switch (p_info.component) {
        case ImageComponent::U8:
            return image_unit_from_byte(p_pixel[p_i]);
        case ImageComponent::F32: {
            float value;
            memcpy(&value, p_pixel + 4 * p_i, sizeof(value));
            return value;
        }
        case ImageComponent::F16:
            return Image::half_bits_to_float(image_read_u16(p_pixel + 2 * p_i));
        case ImageComponent::U16: {
            const uint16_t value = image_read_u16(p_pixel + 2 * p_i);
            // U16 formats from FORMAT_R16I onward hold raw integers; earlier ones are normalised,
            // so 65535 reads as 1.
            return p_format >= Image::FORMAT_R16I ? float(value) : float(value) / 65535.0f;
        }
        default:
            // Packed and block components have no per-channel reading and give 0.
            return 0.0f;
    }
}

void image_write_channel(const ImageFormatInfo &p_info, Image::Format p_format, uint8_t *p_pixel, int p_i,
                         float p_value) {
    switch (p_info.component) {
        case ImageComponent::U8:
            p_pixel[p_i] = image_byte_from_unit(p_value);
            break;
        case ImageComponent::F32:
            memcpy(p_pixel + 4 * p_i, &p_value, sizeof(p_value));
            break;
        case ImageComponent::F16:
            image_write_u16(p_pixel + 2 * p_i, Image::float_to_half_bits(p_value));
            break;
        case ImageComponent::U16:
            if (p_format >= Image::FORMAT_R16I) {
                // Integer formats clamp to 0..65535 and truncate the fraction, with no 1/65535
                // scaling.
                image_write_u16(p_pixel + 2 * p_i, uint16_t(image_clamp(p_value, 0.0f, 65535.0f)));
            } else {
                image_write_u16(p_pixel + 2 * p_i, uint16_t(image_field_from_unit(p_value, 65535.0)));
            }
            break;
        default:
            break;
    }
}

} // namespace

Color Image::decode_pixel(Format p_format, const uint8_t *p_level, uint32_t p_index) {
    const ImageFormatInfo &info = image_format_info(p_format);
    // The offset is computed in 64 bits, so a large index times the pixel size does not wrap.
    const uint8_t *pixel = p_level + uint64_t(p_index) * info.pixel_size;
    switch (p_format) {
        case FORMAT_L8: {
            const float l = image_unit_from_byte(pixel[0]);
            return Color(l, l, l, 1.0f);
        }
        case FORMAT_LA8: {
            const float l = image_unit_from_byte(pixel[0]);
            return Color(l, l, l, image_unit_from_byte(pixel[1]));
        }
        case FORMAT_RGBA4444: {
            const uint16_t w = image_read_u16(pixel);
            // Red is the top nibble and alpha the lowest; each 4-bit field is divided by 15.
            return Color(float((w >> 12) / 15.0), float(((w >> 8) & 15) / 15.0), float(((w >> 4) & 15) / 15.0),
                         float((w & 15) / 15.0));
        }
        case FORMAT_RGB565: {
            const uint16_t w = image_read_u16(pixel);
            // Red in bits 11-15 and blue in bits 0-4 have 31 steps; green in bits 5-10 has 63.
            return Color(float((w >> 11) / 31.0), float(((w >> 5) & 63) / 63.0), float((w & 31) / 31.0), 1.0f);
        }
        case FORMAT_RGBE9995:
            return Color::from_rgbe9995(image_read_u32(pixel));
        default:
            break;
    }
    // Channels stored as numbers: missing colour channels read 0, missing alpha 1.
    Color color(0.0f, 0.0f, 0.0f, 1.0f);
    for (int i = 0; i < info.channels; i++) {
        color[i] = image_read_channel(info, p_format, pixel, i);
    }
    return color;
}

void Image::encode_pixel(Format p_format, uint8_t *p_level, uint32_t p_index, const Color &p_color) {
    const ImageFormatInfo &info = image_format_info(p_format);
    uint8_t *pixel = p_level + uint64_t(p_index) * info.pixel_size;
    switch (p_format) {
        case FORMAT_L8:
            // Luminance formats store the colour's get_v() value; red, green and blue are not
            // stored separately.
            pixel[0] = image_byte_from_unit(p_color.get_v());
            return;
        case FORMAT_LA8:
            pixel[0] = image_byte_from_unit(p_color.get_v());
            pixel[1] = image_byte_from_unit(p_color.a);
            return;
        case FORMAT_RGBA4444:
            image_write_u16(
                pixel,
                uint16_t(image_field_from_unit(p_color.r, 15.0) << 12 | image_field_from_unit(p_color.g, 15.0) << 8 |
                         image_field_from_unit(p_color.b, 15.0) << 4 | image_field_from_unit(p_color.a, 15.0)));
            return;
        case FORMAT_RGB565:
            image_write_u16(pixel, uint16_t(image_field_from_unit(p_color.r, 31.0) << 11 |
                                            image_field_from_unit(p_color.g, 63.0) << 5 |
                                            image_field_from_unit(p_color.b, 31.0)));
            return;
        case FORMAT_RGBE9995:
            image_write_u32(pixel, pack_rgbe9995(p_color));
            return;
        default:
            break;
    }
    // Only the format's own channels are written: a two-channel format writes the colour's first
    // two components and ignores the rest.
    for (int i = 0; i < info.channels; i++) {
        image_write_channel(info, p_format, pixel, i, p_color[i]);
    }
}
