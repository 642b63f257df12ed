/*
 * Builds the mipmap chain of an uncompressed image inside its own data buffer, halving each level
 * with a 2x2 box filter. The filter is chosen by the format's component type and channel count.
 * Numeric formats average their stored values directly and can renormalise three- and four-channel
 * pixels; packed formats go through Color decode and encode. generate_mipmaps fills the levels in
 * order because each is read from the one written just before it, and clear_mipmaps trims the
 * buffer back to the base level.
 */
#include "core/io/image.h"

#include "core/io/image_components.h"

namespace {

template <typename Comp, int C, bool RENORMALIZE>
void image_box_filter(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width, uint32_t p_height) {
    using Store = typename Comp::Store;
    const Store *src = reinterpret_cast<const Store *>(p_src);
    Store *dst = reinterpret_cast<Store *>(p_dst);
    // Example: a 5x3 source gives a 2x1 level, and a 1x1 source gives another 1x1.
    const uint32_t dst_width = MAX(1u, p_width >> 1);
    const uint32_t dst_height = MAX(1u, p_height >> 1);
    // A side of 1 reads its single column or row twice; an odd side drops its last one.
    const size_t right = p_width == 1 ? 0 : C;
    const size_t down = p_height == 1 ? 0 : size_t(p_width) * C;
    for (uint32_t y = 0; y < dst_height; y++) {
        // Source row 2y is the top of each 2x2 block; when down is set, row 2y + 1 is its bottom.
        const Store *row = src + size_t(y) * 2 * p_width * C;
        for (uint32_t x = 0; x < dst_width; x++) {
            const Store *a = row + size_t(x) * 2 * C;
            const Store *b = a + right;
            const Store *c = a + down;
            const Store *d = c + right;
            for (int i = 0; i < C; i++) {
                dst[i] = Comp::average(a[i], b[i], c[i], d[i]);
            }
            if constexpr (RENORMALIZE) {
                // Runs once per destination pixel, after all of its channels are averaged.
                image_renormalize<Comp>(dst);
            }
            dst += C;
        }
    }
}

// The packed formats average through Color, one pixel at a time.
void image_box_filter_packed(Image::Format p_format, const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width,
                             uint32_t p_height) {
    const uint32_t dst_width = MAX(1u, p_width >> 1);
    const uint32_t dst_height = MAX(1u, p_height >> 1);
    // These are counts of pixels, not bytes, because decode_pixel and encode_pixel take pixel
    // indices.
    const uint32_t right = p_width == 1 ? 0 : 1;
    const uint32_t down = p_height == 1 ? 0 : p_width;
    uint32_t out = 0;
    for (uint32_t y = 0; y < dst_height; y++) {
        for (uint32_t x = 0; x < dst_width; x++) {
            const uint32_t a = y * 2 * p_width + x * 2;
            const Color ca = Image::decode_pixel(p_format, p_src, a);
            const Color cb = Image::decode_pixel(p_format, p_src, a + right);
            const Color cc = Image::decode_pixel(p_format, p_src, a + down);
            const Color cd = Image::decode_pixel(p_format, p_src, a + down + right);
            Color average;
            for (int i = 0; i < 4; i++) {
                // All four Color components are averaged, alpha included; components the format
                // does not store are dropped again by encode_pixel.
                average[i] = (ca[i] + cb[i] + cc[i] + cd[i]) * 0.25f;
            }
            Image::encode_pixel(p_format, p_dst, out++, average);
        }
    }
}

template <typename Comp>
void image_box_filter_channels(int p_channels, bool p_renormalize, const uint8_t *p_src, uint8_t *p_dst,
                               uint32_t p_width, uint32_t p_height) {
    // One- and two-channel pixels never renormalise, and a channel count outside 1..4 writes
    // nothing.
    switch (p_channels) {
        case 1:
            image_box_filter<Comp, 1, false>(p_src, p_dst, p_width, p_height);
            break;
        case 2:
            image_box_filter<Comp, 2, false>(p_src, p_dst, p_width, p_height);
            break;
        case 3:
            if (p_renormalize) {
                image_box_filter<Comp, 3, true>(p_src, p_dst, p_width, p_height);
            } else {
                image_box_filter<Comp, 3, false>(p_src, p_dst, p_width, p_height);
            }
            break;
        case 4:
            if (p_renormalize) {
                image_box_filter<Comp, 4, true>(p_src, p_dst, p_width, p_height);
            } else {
                image_box_filter<Comp, 4, false>(p_src, p_dst, p_width, p_height);
            }
            break;
        default:
            break;
    }
}

} // namespace

void image_box_filter_level(Image::Format p_format, const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width,
                            uint32_t p_height, bool p_renormalize) {
    const ImageFormatInfo &info = image_format_info(p_format);
    switch (info.component) {
        case ImageComponent::U8:
            image_box_filter_channels<ImageCompU8>(info.channels, p_renormalize, p_src, p_dst, p_width, p_height);
            break;
        case ImageComponent::U16:
            image_box_filter_channels<ImageCompU16>(info.channels, p_renormalize, p_src, p_dst, p_width, p_height);
            break;
        case ImageComponent::F32:
            image_box_filter_channels<ImageCompF32>(info.channels, p_renormalize, p_src, p_dst, p_width, p_height);
            break;
        case ImageComponent::F16:
            image_box_filter_channels<ImageCompF16>(info.channels, p_renormalize, p_src, p_dst, p_width, p_height);
            break;
        case ImageComponent::PACKED:
            image_box_filter_packed(p_format, p_src, p_dst, p_width, p_height);
            break;
        // Block formats write nothing; generate_mipmaps refuses compressed images before reaching
        // this point.
        case ImageComponent::BLOCK:
            break;
    }
}

Error Image::generate_mipmaps(bool p_renormalize) {
    ERR_FAIL_COND_V_MSG(is_compressed(), ERR_UNAVAILABLE, "Cannot generate mipmaps from compressed image formats.");
    ERR_FAIL_COND_V_MSG(width == 0 || height == 0, ERR_UNCONFIGURED,
                        "Cannot generate mipmaps with width or height equal to 0.");

    int levels = 0;
    // levels is filled here and bounds the loop below; the buffer grows to the returned size
    // before any level is written.
    const int64_t size = _get_dst_image_size(width, height, format, levels);
    // The base level stays at the start of the grown buffer, where level 1 reads it (prev_offset
    // 0).
    ERR_FAIL_COND_V(data.resize(size) != OK, ERR_OUT_OF_MEMORY);
    uint8_t *bytes = data.ptrw();

    int64_t prev_offset = 0;
    int prev_width = width;
    int prev_height = height;
    for (int i = 1; i <= levels; i++) {
        int64_t offset = 0;
        int64_t level_size = 0;
        int w = 0;
        int h = 0;
        get_mipmap_offset_size_and_dimensions(i, offset, level_size, w, h);
        // Level i reads level i - 1 from the same buffer, so the levels must be built in this
        // order.
        image_box_filter_level(format, bytes + prev_offset, bytes + offset, uint32_t(prev_width), uint32_t(prev_height),
                               p_renormalize);
        prev_offset = offset;
        prev_width = w;
        prev_height = h;
    }
    mipmaps = true;
    return OK;
}

void Image::clear_mipmaps() {
    if (!mipmaps || data.is_empty()) {
        return;
    }
    // Keeps only the bytes of the base level, which sits at offset 0.
    data.resize(get_image_data_size(width, height, format, false));
    mipmaps = false;
}
