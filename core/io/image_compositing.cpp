#include "core/io/image.h"

#include "core/io/image_components.h"

#include "core/variant/vformat.h"

#include <cstring>

ImageBlitArea image_clip_blit(const Rect2i &p_src_rect, const Vector2i &p_dest, const Vector2i &p_src_size,
                              const Vector2i &p_dst_size) {
    // Clipped in 64 bits: rectangles near the int limits cannot wrap.
    ImageBlitArea area;
    area.src_x = p_src_rect.position.x;
    area.src_y = p_src_rect.position.y;
    area.width = p_src_rect.size.x;
    area.height = p_src_rect.size.y;
    area.dst_x = p_dest.x;
    area.dst_y = p_dest.y;
    const auto clip = [](int64_t &r_src, int64_t &r_size, int64_t &r_dst, int64_t p_src_limit, int64_t p_dst_limit) {
        if (r_src < 0) {
            r_dst -= r_src;
            r_size += r_src;
            r_src = 0;
        }
        if (r_dst < 0) {
            r_src -= r_dst;
            r_size += r_dst;
            r_dst = 0;
        }
        r_size = MIN(r_size, MIN(p_src_limit - r_src, p_dst_limit - r_dst));
    };
    clip(area.src_x, area.width, area.dst_x, p_src_size.x, p_dst_size.x);
    clip(area.src_y, area.height, area.dst_y, p_src_size.y, p_dst_size.y);
    return area;
}

namespace {

// Reads level-0 pixels of one image as get_pixel does. Uncompressed formats
// decode straight from the buffer; compressed ones go through get_pixel,
// which refuses each read with its report and yields opaque black.
class ImageCompositeReader {
    const Image &image;
    const Vector<uint8_t> bytes; // held so the pixels stay put while we read
    const bool compressed;

public:
    explicit ImageCompositeReader(const Image &p_image)
        : image(p_image), bytes(p_image.get_data()), compressed(p_image.is_compressed()) {}

    Color at(int64_t p_x, int64_t p_y) const {
        if (compressed) {
            return image.get_pixel(int(p_x), int(p_y));
        }
        return Image::decode_pixel(image.get_format(), bytes.ptr(), uint32_t(p_y * image.get_width() + p_x));
    }
};

// The pixel access of a blend. Each kind reads a source pixel and blends a
// colour over a destination pixel exactly as get_pixel, Color::blend and
// set_pixel would.

// Block formats: every access goes through the accessors, which refuse.
struct ImageBlendThroughAccessors {
    Image &dest;
    const Image &src;

    Color source(int64_t p_x, int64_t p_y) const { return src.get_pixel(int(p_x), int(p_y)); }
    void blend(int64_t p_x, int64_t p_y, const Color &p_over) const {
        dest.set_pixel(int(p_x), int(p_y), dest.get_pixel(int(p_x), int(p_y)).blend(p_over));
    }
};

// Any uncompressed format, through the format's pixel coding.
struct ImageBlendAnyFormat {
    Image::Format format;
    const uint8_t *src;
    int64_t src_width;
    uint8_t *dst;
    int64_t dst_width;

    Color source(int64_t p_x, int64_t p_y) const {
        return Image::decode_pixel(format, src, uint32_t(p_y * src_width + p_x));
    }
    void blend(int64_t p_x, int64_t p_y, const Color &p_over) const {
        const uint32_t at = uint32_t(p_y * dst_width + p_x);
        Image::encode_pixel(format, dst, at, Image::decode_pixel(format, dst, at).blend(p_over));
    }
};

// RGBA8 without the per-pixel format dispatch (2048x2048 in the compositing
// benchmark: bench_blend_rect against bench_blend_per_pixel_loop). Bytes read
// as byte / 255 in double and are written as value x 255 in double,
// clamped and truncated, as the RGBA8 pixel coding does.
struct ImageBlendRgba8 {
    const uint8_t *src;
    int64_t src_width;
    uint8_t *dst;
    int64_t dst_width;

    static float unit(uint8_t p_byte) {
        static const struct Table {
            float values[256];
            Table() {
                for (int i = 0; i < 256; i++) {
                    values[i] = float(double(i) / 255.0);
                }
            }
        } table;
        return table.values[p_byte];
    }
    static uint8_t byte(float p_unit) { return uint8_t(image_clamp(double(p_unit) * 255.0, 0.0, 255.0)); }

    Color source(int64_t p_x, int64_t p_y) const {
        const uint8_t *p = src + (p_y * src_width + p_x) * 4;
        return Color(unit(p[0]), unit(p[1]), unit(p[2]), unit(p[3]));
    }
    void blend(int64_t p_x, int64_t p_y, const Color &p_over) const {
        uint8_t *p = dst + (p_y * dst_width + p_x) * 4;
        const Color out = Color(unit(p[0]), unit(p[1]), unit(p[2]), unit(p[3])).blend(p_over);
        p[0] = byte(out.r);
        p[1] = byte(out.g);
        p[2] = byte(out.b);
        p[3] = byte(out.a);
    }
};

// Source over destination for colours that are not premultiplied; a
// transparent source leaves the destination unread and untouched.
template <typename Gate, typename Pixels>
void image_blend_walk(const ImageBlitArea &p_area, const Gate &p_gate, const Pixels &p_pixels) {
    for (int64_t j = 0; j < p_area.height; j++) {
        for (int64_t i = 0; i < p_area.width; i++) {
            const int64_t sx = p_area.src_x + i;
            const int64_t sy = p_area.src_y + j;
            if (!p_gate(sx, sy)) {
                continue;
            }
            const Color over = p_pixels.source(sx, sy);
            if (over.a == 0.0f) {
                continue;
            }
            p_pixels.blend(p_area.dst_x + i, p_area.dst_y + j, over);
        }
    }
}

template <typename Gate>
void image_blend_area(Image &r_dest, const Image &p_src, const ImageBlitArea &p_area, const Gate &p_gate) {
    if (r_dest.is_compressed()) {
        image_blend_walk(p_area, p_gate, ImageBlendThroughAccessors{r_dest, p_src});
        return;
    }
    // Held so the source keeps its pixels while the destination is written,
    // also when both are one image.
    const Vector<uint8_t> source_bytes = p_src.get_data();
    uint8_t *dst = r_dest.ptrw();
    if (r_dest.get_format() == Image::FORMAT_RGBA8) {
        image_blend_walk(p_area, p_gate,
                         ImageBlendRgba8{source_bytes.ptr(), p_src.get_width(), dst, r_dest.get_width()});
        return;
    }
    image_blend_walk(
        p_area, p_gate,
        ImageBlendAnyFormat{r_dest.get_format(), source_bytes.ptr(), p_src.get_width(), dst, r_dest.get_width()});
}

// Spreads the pixel at p_first over p_count pixels by doubling block copies.
void image_replicate_pixel(uint8_t *p_first, int64_t p_count, int p_pixel_size) {
    int64_t filled = 1;
    while (filled * 2 <= p_count) {
        memcpy(p_first + filled * p_pixel_size, p_first, size_t(filled) * p_pixel_size);
        filled *= 2;
    }
    if (filled < p_count) {
        memcpy(p_first + filled * p_pixel_size, p_first, size_t(p_count - filled) * p_pixel_size);
    }
}

} // namespace

// Reports as a failed check of a function without a result does (the
// condition alone), from a helper that answers whether to go on.
#define IMAGE_MASKED_CHECK(m_cond, m_msg)                                                                              \
    if (unlikely(m_cond)) {                                                                                            \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Condition \"" #m_cond "\" is true."), m_msg);       \
        return false;                                                                                                  \
    } else                                                                                                             \
        ((void)0)

bool Image::_masked_operands_valid(const Ref<Image> &p_src, const Ref<Image> &p_mask, const char *p_operation) const {
    IMAGE_MASKED_CHECK(p_src.is_null(), vformat("Cannot %s an image: invalid source Image object.", p_operation));
    IMAGE_MASKED_CHECK(p_mask.is_null(), vformat("Cannot %s an image: invalid mask Image object.", p_operation));
    const int64_t dsize = data.size();
    const int64_t srcdsize = p_src->data.size();
    const int64_t maskdsize = p_mask->data.size();
    IMAGE_MASKED_CHECK(dsize == 0, String());
    IMAGE_MASKED_CHECK(srcdsize == 0, String());
    IMAGE_MASKED_CHECK(maskdsize == 0, String());
    IMAGE_MASKED_CHECK(p_src->width != p_mask->width, String("Source image width is different from mask width."));
    IMAGE_MASKED_CHECK(p_src->height != p_mask->height, String("Source image height is different from mask height."));
    IMAGE_MASKED_CHECK(format != p_src->format, String());
    return true;
}

#undef IMAGE_MASKED_CHECK

void Image::blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect,
                           const Vector2i &p_dest) {
    if (!_masked_operands_valid(p_src, p_mask, "blit_rect_mask")) {
        return;
    }
    ERR_FAIL_COND(is_compressed());

    const ImageBlitArea area = image_clip_blit(p_src_rect, p_dest, p_src->get_size(), get_size());
    if (area.is_empty()) {
        return;
    }
    const Ref<Image> mask_image = p_mask;
    const ImageCompositeReader mask(*mask_image.ptr());
    // Like blit_rect, an image masked onto itself reads its bytes as they were.
    const Vector<uint8_t> source_bytes = p_src->data;
    const uint8_t *src = source_bytes.ptr();
    uint8_t *dst = data.ptrw();
    const int pixel_size = get_format_pixel_size(format);
    const int64_t src_width = p_src->width;
    for (int64_t j = 0; j < area.height; j++) {
        for (int64_t i = 0; i < area.width; i++) {
            const int64_t sx = area.src_x + i;
            const int64_t sy = area.src_y + j;
            if (mask.at(sx, sy).a == 0.0f) {
                continue;
            }
            memcpy(dst + ((area.dst_y + j) * width + area.dst_x + i) * pixel_size,
                   src + (sy * src_width + sx) * pixel_size, pixel_size);
        }
    }
}

void Image::blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
    ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect an image: invalid source Image object.");
    const int64_t dsize = data.size();
    const int64_t srcdsize = p_src->data.size();
    ERR_FAIL_COND(dsize == 0);
    ERR_FAIL_COND(srcdsize == 0);
    ERR_FAIL_COND(format != p_src->format);

    const ImageBlitArea area = image_clip_blit(p_src_rect, p_dest, p_src->get_size(), get_size());
    if (area.is_empty()) {
        return;
    }
    // The reader keeps the source's bytes as they were, also when the source
    // is this image.
    const Ref<Image> source = p_src;
    image_blend_area(*this, *source.ptr(), area, [](int64_t, int64_t) { return true; });
}

void Image::blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect,
                            const Vector2i &p_dest) {
    if (!_masked_operands_valid(p_src, p_mask, "blend_rect_mask")) {
        return;
    }

    const ImageBlitArea area = image_clip_blit(p_src_rect, p_dest, p_src->get_size(), get_size());
    if (area.is_empty()) {
        return;
    }
    const Ref<Image> source = p_src;
    const Ref<Image> mask_image = p_mask;
    const ImageCompositeReader mask(*mask_image.ptr());
    // The mask only gates: its alpha does not weight the blend.
    image_blend_area(*this, *source.ptr(), area,
                     [&mask](int64_t p_x, int64_t p_y) { return mask.at(p_x, p_y).a != 0.0f; });
}

void Image::fill(const Color &p_color) {
    if (data.is_empty()) {
        return;
    }
    ERR_FAIL_COND_MSG(is_compressed(), "Cannot fill in compressed image formats.");
    uint8_t *dst = data.ptrw();
    _set_color_at_ofs(dst, 0, p_color);
    const int pixel_size = get_format_pixel_size(format);
    // Every mipmap level too: the whole buffer is one run of pixels.
    image_replicate_pixel(dst, data.size() / pixel_size, pixel_size);
}

void Image::fill_rect(const Rect2i &p_rect, const Color &p_color) {
    if (data.is_empty()) {
        return;
    }
    ERR_FAIL_COND_MSG(is_compressed(), "Cannot fill rect in compressed image formats.");

    // Normalised and intersected in 64 bits so extreme rectangles cannot wrap.
    int64_t x = p_rect.position.x;
    int64_t y = p_rect.position.y;
    int64_t w = p_rect.size.x;
    int64_t h = p_rect.size.y;
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    const int64_t x0 = MAX(x, int64_t(0));
    const int64_t y0 = MAX(y, int64_t(0));
    const int64_t x1 = MIN(x + w, int64_t(width));
    const int64_t y1 = MIN(y + h, int64_t(height));
    if (x1 <= x0 || y1 <= y0) {
        return;
    }

    const int pixel_size = get_format_pixel_size(format);
    uint8_t *dst = data.ptrw();
    const int64_t first = y0 * width + x0;
    _set_color_at_ofs(dst, uint32_t(first), p_color);
    uint8_t *first_pixel = dst + first * pixel_size;
    const int64_t columns = x1 - x0;
    if (columns == width) {
        image_replicate_pixel(first_pixel, columns * (y1 - y0), pixel_size);
        return;
    }
    image_replicate_pixel(first_pixel, columns, pixel_size);
    const size_t row_bytes = size_t(width) * pixel_size;
    for (int64_t row = 1; row < y1 - y0; row++) {
        memcpy(first_pixel + row * row_bytes, first_pixel, size_t(columns) * pixel_size);
    }
}
