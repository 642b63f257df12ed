#pragma once

#include "core/io/image.h"
#include "core/io/image_format_table.h"

#include <cmath>

// Component types of the pixel kernels (box filter, resampling, blending).
// Each says how a stored component reads as a number, how a number is
// stored back, and how four components average.

struct ImageCompU8 {
    using Store = uint8_t;
    static float read(Store p_value) { return p_value; }
    // Halves to even, then clamped.
    static Store store_rounded(float p_value) { return Store(std::nearbyint(image_clamp(p_value, 0.0f, 255.0f))); }
    static Store average(Store p_a, Store p_b, Store p_c, Store p_d) { return Store((p_a + p_b + p_c + p_d + 2) >> 2); }
    static float to_unit(Store p_value) { return float(double(p_value) / 255.0); }
    // Halves away from zero, then clamped.
    static Store from_unit(float p_value) { return Store(image_clamp(std::round(p_value * 255.0f), 0.0f, 255.0f)); }
    static Store mix(Store p_upper, Store p_lower, uint32_t p_lower_weight) {
        return Store((p_upper * (256 - p_lower_weight) + p_lower * p_lower_weight) >> 8);
    }
};

struct ImageCompU16 {
    using Store = uint16_t;
    static float read(Store p_value) { return p_value; }
    static Store store_rounded(float p_value) { return Store(std::nearbyint(image_clamp(p_value, 0.0f, 65535.0f))); }
    static Store store_truncated(float p_value) { return Store(image_clamp(p_value, 0.0f, 65535.0f)); }
    static Store average(Store p_a, Store p_b, Store p_c, Store p_d) {
        return Store((uint32_t(p_a) + p_b + p_c + p_d + 2) >> 2);
    }
    static float to_unit(Store p_value) { return float(double(p_value) / 65535.0); }
    static Store from_unit(float p_value) { return Store(image_clamp(std::round(p_value * 65535.0f), 0.0f, 65535.0f)); }
    static Store mix(Store p_upper, Store p_lower, uint32_t p_lower_weight) {
        return Store((uint32_t(p_upper) * (256 - p_lower_weight) + uint32_t(p_lower) * p_lower_weight) >> 8);
    }
};

struct ImageCompF32 {
    using Store = float;
    static float read(Store p_value) { return p_value; }
    static Store store_rounded(float p_value) { return p_value; }
    static Store store_truncated(float p_value) { return p_value; }
    static Store average(Store p_a, Store p_b, Store p_c, Store p_d) { return (p_a + p_b + p_c + p_d) * 0.25f; }
    static float to_unit(Store p_value) { return p_value; }
    static Store from_unit(float p_value) { return p_value; }
    static Store mix(Store p_upper, Store p_lower, uint32_t p_lower_weight) {
        return (p_upper * float(256 - p_lower_weight) + p_lower * float(p_lower_weight)) * (1.0f / 256.0f);
    }
};

struct ImageCompF16 {
    using Store = uint16_t;
    static float read(Store p_value) { return Image::half_bits_to_float(p_value); }
    static Store store_rounded(float p_value) { return Image::float_to_half_bits(p_value); }
    static Store store_truncated(float p_value) { return Image::float_to_half_bits(p_value); }
    static Store average(Store p_a, Store p_b, Store p_c, Store p_d) {
        Store out;
        Image::average_4_half(&out, &p_a, &p_b, &p_c, &p_d);
        return out;
    }
    static float to_unit(Store p_value) { return Image::half_bits_to_float(p_value); }
    static Store from_unit(float p_value) { return Image::float_to_half_bits(p_value); }
    static Store mix(Store p_upper, Store p_lower, uint32_t p_lower_weight) {
        return Image::float_to_half_bits(ImageCompF32::mix(read(p_upper), read(p_lower), p_lower_weight));
    }
};

// Makes the first three components of a pixel a unit vector again (normal
// maps after averaging): each is read as 0..1, mapped to -1..1, normalised and
// mapped back; the zero vector becomes 0.5 in all three.
template <typename Comp>
void image_renormalize(typename Comp::Store *p_rgb) {
    float v[3];
    for (int i = 0; i < 3; i++) {
        v[i] = Comp::to_unit(p_rgb[i]) * 2.0f - 1.0f;
    }
    const float q = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    for (int i = 0; i < 3; i++) {
        p_rgb[i] = Comp::from_unit(q == 0.0f ? 0.5f : (v[i] / std::sqrt(q) + 1.0f) * 0.5f);
    }
}

// One level of the 2x2 box filter: from p_src (p_width x p_height) into p_dst
// (each side halved, at least 1), in the format's own component type.
void image_box_filter_level(Image::Format p_format, const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width,
                            uint32_t p_height, bool p_renormalize);

// The part of a source rectangle that a copy or blend to p_dest touches,
// clipped to both images; width or height 0 or less when nothing is.
struct ImageBlitArea {
    int64_t src_x = 0;
    int64_t src_y = 0;
    int64_t dst_x = 0;
    int64_t dst_y = 0;
    int64_t width = 0;
    int64_t height = 0;

    bool is_empty() const { return width <= 0 || height <= 0; }
};

ImageBlitArea image_clip_blit(const Rect2i &p_src_rect, const Vector2i &p_dest, const Vector2i &p_src_size,
                              const Vector2i &p_dst_size);
