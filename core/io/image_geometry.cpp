/*
 * Reshapes images in place or into new images: cropping, quarter and half turns, mirroring,
 * halving, copying rectangles between images, and scanning alpha for the used rectangle,
 * invisibility and alpha mode. The turns work on level 0 with at most one pixel of extra storage.
 * They use a cycle-following permutation for non-square sizes and four-way swaps for squares.
 * Methods that rewrite level 0 in place hold an ImageChainRebuild for their scope, so an existing
 * mipmap chain is cleared first and regenerated after the pixels and sizes have changed. Cropping,
 * turning, mirroring, blitting and halving without a chain refuse compressed formats.
 */
#include "core/io/image.h"

#include "core/io/image_components.h"
#include "core/variant/vformat.h"

#include <cstring>

namespace {

// Pixels are at most 16 bytes: one of them is all the extra storage a turn needs.
constexpr int IMAGE_MAX_PIXEL_SIZE = 16;

// p_pixel_size must be at most IMAGE_MAX_PIXEL_SIZE, since tmp holds one whole pixel.
inline void image_swap_pixels(uint8_t *p_a, uint8_t *p_b, int p_pixel_size) {
    uint8_t tmp[IMAGE_MAX_PIXEL_SIZE];
    memcpy(tmp, p_a, p_pixel_size);
    memcpy(p_a, p_b, p_pixel_size);
    memcpy(p_b, tmp, p_pixel_size);
}

// Old pixel index that lands on new index p_index after a quarter turn of a
// p_width x p_height image (the new layout is p_height wide).
inline uint64_t image_rotated_source(uint64_t p_index, uint64_t p_width, uint64_t p_height, bool p_clockwise) {
    const uint64_t q = p_index / p_height;
    const uint64_t r = p_index % p_height;
    // Example, a 3x2 image turned clockwise: new index 0 has q = 0, r = 0 and takes old index 0 +
    // 3 * 1 = 3, the bottom-left pixel. Turned counterclockwise, it takes 3 * 0 + 2 = 2, the
    // top-right pixel.
    return p_clockwise ? q + p_width * (p_height - 1 - r) : p_width * r + (p_width - 1 - q);
}

// Applies the quarter-turn permutation in place: each cycle is rotated once,
// from its smallest index, with one pixel of extra storage.
void image_rotate_rectangular(uint8_t *p_pixels, int p_pixel_size, uint64_t p_width, uint64_t p_height,
                              bool p_clockwise) {
    const uint64_t count = p_width * p_height;
    uint8_t saved[IMAGE_MAX_PIXEL_SIZE];
    // Every start index belongs to exactly one cycle. Only the start that is its cycle's smallest
    // index moves it, so each cycle is rotated exactly once.
    for (uint64_t start = 0; start < count; start++) {
        uint64_t next = image_rotated_source(start, p_width, p_height, p_clockwise);
        if (next == start) {
            continue;
        }
        // Walk the cycle: an index below `start` means it was rotated already.
        bool leader = true;
        while (next != start) {
            if (next < start) {
                leader = false;
                break;
            }
            next = image_rotated_source(next, p_width, p_height, p_clockwise);
        }
        if (!leader) {
            continue;
        }
        // Example, 3x2 clockwise: the cycle from 0 runs 0 <- 3 <- 1 <- 0. So saved takes pixel 0,
        // pixel 0 takes pixel 3, pixel 3 takes pixel 1, and pixel 1 takes saved.
        memcpy(saved, p_pixels + start * p_pixel_size, p_pixel_size);
        uint64_t to = start;
        uint64_t from = image_rotated_source(to, p_width, p_height, p_clockwise);
        while (from != start) {
            memcpy(p_pixels + to * p_pixel_size, p_pixels + from * p_pixel_size, p_pixel_size);
            to = from;
            from = image_rotated_source(to, p_width, p_height, p_clockwise);
        }
        memcpy(p_pixels + to * p_pixel_size, saved, p_pixel_size);
    }
}

// Square quarter turn: four pixels move round their cycle in one step.
void image_rotate_square(uint8_t *p_pixels, int p_pixel_size, uint64_t p_n, bool p_clockwise) {
    const auto at = [&](uint64_t p_row, uint64_t p_col) { return p_pixels + (p_row * p_n + p_col) * p_pixel_size; };
    uint8_t saved[IMAGE_MAX_PIXEL_SIZE];
    // i runs over the top half of the rows and k over half the columns rounded up. So every pixel
    // except the centre of an odd-sized square falls in exactly one group of four. For n = 3: k =
    // 0 moves the corners, k = 1 moves the edge midpoints, and (1, 1) stays.
    for (uint64_t i = 0; i < p_n / 2; i++) {
        for (uint64_t k = 0; k < (p_n + 1) / 2; k++) {
            // The four positions, each the quarter turn of the previous.
            uint8_t *a = at(i, k);
            uint8_t *b = at(k, p_n - 1 - i);
            uint8_t *c = at(p_n - 1 - i, p_n - 1 - k);
            uint8_t *d = at(p_n - 1 - k, i);
            memcpy(saved, a, p_pixel_size);
            if (p_clockwise) {
                // New (r, c) is old (n - 1 - c, r): a takes d, d takes c, c takes b, b takes a.
                memcpy(a, d, p_pixel_size);
                memcpy(d, c, p_pixel_size);
                memcpy(c, b, p_pixel_size);
                memcpy(b, saved, p_pixel_size);
            } else {
                // Counterclockwise the cycle runs the other way: new (r, c) is old (c, n - 1 - r),
                // so a takes b and d takes the saved a.
                memcpy(a, b, p_pixel_size);
                memcpy(b, c, p_pixel_size);
                memcpy(c, d, p_pixel_size);
                memcpy(d, saved, p_pixel_size);
            }
        }
    }
}

// Level 0 is rewritten in place: the chain is dropped for the rewrite and
// rebuilt from the new level 0 when the scope ends.
class ImageChainRebuild {
    // The image whose chain is rebuilt; the guard does not own it and must not outlive it.
    Image *image;
    // Captured before clear_mipmaps runs, so the destructor rebuilds only a chain that existed on
    // entry.
    bool had_mipmaps;

public:
    explicit ImageChainRebuild(Image *p_image) : image(p_image), had_mipmaps(p_image->has_mipmaps()) {
        if (had_mipmaps) {
            image->clear_mipmaps();
        }
    }
    ~ImageChainRebuild() {
        if (had_mipmaps) {
            image->generate_mipmaps();
        }
    }
    // Not copyable, so the chain is rebuilt once per guard.
    ImageChainRebuild(const ImageChainRebuild &) = delete;
    ImageChainRebuild &operator=(const ImageChainRebuild &) = delete;
};

} // namespace

void Image::crop_from_point(int p_x, int p_y, int p_width, int p_height) {
    ERR_FAIL_COND_MSG(is_compressed(), "Cannot crop in compressed image formats.");
    ERR_FAIL_COND_MSG(p_x < 0, "Start x position cannot be smaller than 0.");
    ERR_FAIL_COND_MSG(p_y < 0, "Start y position cannot be smaller than 0.");
    ERR_FAIL_COND_MSG(p_width <= 0, "Width of image must be greater than 0.");
    ERR_FAIL_COND_MSG(p_height <= 0, "Height of image must be greater than 0.");
    // The sums are formed in 64 bits so that large positions cannot wrap past the check.
    ERR_FAIL_COND_MSG(int64_t(p_x) + p_width > MAX_WIDTH,
                      vformat("End x position cannot be greater than %d.", MAX_WIDTH));
    ERR_FAIL_COND_MSG(int64_t(p_y) + p_height > MAX_HEIGHT,
                      vformat("End y position cannot be greater than %d.", MAX_HEIGHT));

    // Cropping to the image's own full size does nothing and keeps the chain as it is.
    if (p_x == 0 && p_y == 0 && p_width == width && p_height == height) {
        return;
    }

    Image cropped;
    // The new image starts without a chain; one is built below only if this image had one.
    cropped.initialize_data(p_width, p_height, false, format);
    ERR_FAIL_COND(cropped.is_empty());
    const int pixel_size = get_format_pixel_size(format);
    const uint8_t *src = data.ptr();
    uint8_t *dst = cropped.data.ptrw();
    // Destination pixels beyond the source keep the zero fill.
    const int copy_width = MAX(0, MIN(p_width, width - p_x));
    const int copy_height = MAX(0, MIN(p_height, height - p_y));
    for (int r = 0; r < copy_height; r++) {
        // Destination rows use the new width as stride, and source rows use the old one.
        memcpy(dst + size_t(r) * p_width * pixel_size, src + (size_t(p_y + r) * width + p_x) * pixel_size,
               size_t(copy_width) * pixel_size);
    }
    if (mipmaps) {
        cropped.generate_mipmaps();
    }
    _take_over(cropped);
}

void Image::crop(int p_width, int p_height) {
    // Cuts from the origin, so sizes above the current ones pad with zero pixels on the right and
    // bottom.
    crop_from_point(0, 0, p_width, p_height);
}

void Image::rotate_90(ClockDirection p_direction) {
    ERR_FAIL_COND_MSG(is_compressed(), "Cannot rotate in compressed image formats.");
    ERR_FAIL_COND_MSG(width <= 0,
                      vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
    ERR_FAIL_COND_MSG(height <= 0,
                      vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));
    // The guard is declared before the turn, so its destructor regenerates the chain after width
    // and height have been swapped.
    ImageChainRebuild rebuild(this);
    uint8_t *pixels = data.ptrw();
    const int pixel_size = get_format_pixel_size(format);
    const bool clockwise = p_direction == CLOCKWISE;
    // Any non-square size takes the cycle path; a 1x1 square needs no move.
    if (width != height) {
        image_rotate_rectangular(pixels, pixel_size, width, height, clockwise);
        SWAP(width, height);
    } else if (width > 1) {
        image_rotate_square(pixels, pixel_size, width, clockwise);
    }
}

void Image::rotate_180() {
    ERR_FAIL_COND_MSG(is_compressed(), "Cannot rotate in compressed image formats.");
    ERR_FAIL_COND_MSG(width <= 0,
                      vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
    ERR_FAIL_COND_MSG(height <= 0,
                      vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));
    ImageChainRebuild rebuild(this);
    uint8_t *pixels = data.ptrw();
    const int pixel_size = get_format_pixel_size(format);
    const size_t count = size_t(width) * height;
    // Reversing the pixel order of level 0 gives a half turn. Example, 3x3: pixels 0 to 3 swap
    // with pixels 8 down to 5, and the centre pixel 4 stays.
    for (size_t i = 0; i < count / 2; i++) {
        image_swap_pixels(pixels + i * pixel_size, pixels + (count - 1 - i) * pixel_size, pixel_size);
    }
}

void Image::flip_y() {
    ERR_FAIL_COND_MSG(is_compressed(), "Cannot flip_y in compressed image formats.");
    ImageChainRebuild rebuild(this);
    if (!data.is_empty()) {
        uint8_t *pixels = data.ptrw();
        const size_t row_bytes = size_t(width) * get_format_pixel_size(format);
        // Rows are swapped pairwise from the outside in; with an odd height the middle row stays.
        // Empty data still passes through the guard, with no bytes to move.
        for (int y = 0; y < height / 2; y++) {
            uint8_t *top = pixels + size_t(y) * row_bytes;
            uint8_t *bottom = pixels + size_t(height - 1 - y) * row_bytes;
            for (size_t i = 0; i < row_bytes; i++) {
                SWAP(top[i], bottom[i]);
            }
        }
    }
}

void Image::flip_x() {
    ERR_FAIL_COND_MSG(is_compressed(), "Cannot flip_x in compressed image formats.");
    ImageChainRebuild rebuild(this);
    if (!data.is_empty()) {
        uint8_t *pixels = data.ptrw();
        const int pixel_size = get_format_pixel_size(format);
        for (int y = 0; y < height; y++) {
            uint8_t *row = pixels + size_t(y) * width * pixel_size;
            // Each row is mirrored by swapping whole pixels; the middle pixel of an odd width
            // stays.
            for (int x = 0; x < width / 2; x++) {
                image_swap_pixels(row + size_t(x) * pixel_size, row + size_t(width - 1 - x) * pixel_size, pixel_size);
            }
        }
    }
}

void Image::shrink_x2() {
    ERR_FAIL_COND(data.is_empty());
    // Without a chain the pixels are box-filtered; with a chain, the next level already exists and
    // no filtering is needed.
    if (!mipmaps) {
        _shrink_without_mipmaps();
        return;
    }
    // Level 1 becomes level 0 and the rest of the chain stays: block formats too.
    const int64_t offset = get_mipmap_offset(1);
    Vector<uint8_t> new_data;
    if (offset > 0) {
        new_data = data.slice(offset);
    }
    ERR_FAIL_COND(new_data.is_empty());
    // Example: 5x3 becomes 2x1; each side stays at least 1.
    width = MAX(width / 2, 1);
    height = MAX(height / 2, 1);
    data = new_data;
}

void Image::_shrink_without_mipmaps() {
    ERR_FAIL_COND(is_compressed());
    Vector<uint8_t> new_data;
    // Sizes are halved rounding down, so 5x3 gives a 2x1 buffer. A side of 1 gives an empty
    // buffer, so the check below fails and the image is unchanged.
    new_data.resize(int64_t(width / 2) * (height / 2) * get_format_pixel_size(format));
    ERR_FAIL_COND(data.is_empty() || new_data.is_empty());
    image_box_filter_level(format, data.ptr(), new_data.ptrw(), uint32_t(width), uint32_t(height), false);
    width = MAX(width / 2, 1);
    height = MAX(height / 2, 1);
    data = new_data;
}

void Image::blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
    ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect an image: invalid source Image object.");
    const int64_t dsize = data.size();
    const int64_t srcdsize = p_src->data.size();
    ERR_FAIL_COND(dsize == 0);
    ERR_FAIL_COND(srcdsize == 0);
    ERR_FAIL_COND(format != p_src->format);
    ERR_FAIL_COND_MSG(is_compressed(), "Cannot blit_rect in compressed image formats.");

    // The area returned by image_clip_blit is exactly what gets copied. An empty area means
    // nothing is written.
    const ImageBlitArea area = image_clip_blit(p_src_rect, p_dest, p_src->get_size(), get_size());
    if (area.is_empty()) {
        return;
    }
    const int64_t sx = area.src_x;
    const int64_t sy = area.src_y;
    const int64_t dx = area.dst_x;
    const int64_t dy = area.dst_y;
    const int64_t sw = area.width;
    const int64_t sh = area.height;

    const int pixel_size = get_format_pixel_size(format);
    // Blitting an image onto itself reads from a snapshot of the source bytes.
    const Vector<uint8_t> source_bytes = p_src->data;
    const uint8_t *src = source_bytes.ptr();
    uint8_t *dst = data.ptrw();
    // When the area starts at column 0 of both images and spans full rows of equal width, the rows
    // are contiguous, and one memcpy moves sw * sh pixels. Example: two 64-wide images with a
    // 64-wide rectangle.
    if (sx == 0 && dx == 0 && sw == p_src->width && sw == width) {
        memcpy(dst + size_t(dy) * width * pixel_size, src + size_t(sy) * sw * pixel_size, size_t(sw * sh) * pixel_size);
        return;
    }
    // Otherwise each row is copied with its own stride: width for the destination and p_src->width
    // for the source.
    for (int64_t row = 0; row < sh; row++) {
        memcpy(dst + (size_t(dy + row) * width + dx) * pixel_size,
               src + (size_t(sy + row) * p_src->width + sx) * pixel_size, size_t(sw) * pixel_size);
    }
}

Ref<Image> Image::get_region(const Rect2i &p_region) const {
    // The region image gets the region's size, plus this image's format and mipmap flag. It
    // receives, at its origin, the part of p_region that lies inside this image.
    Ref<Image> region = create_empty(p_region.size.x, p_region.size.y, mipmaps, format);
    region->blit_rect(Ref<Image>(const_cast<Image *>(this)), p_region, Vector2i());
    return region;
}

Rect2i Image::get_used_rect() const {
    // Only the listed formats are scanned for alpha; any other format reports the whole image as
    // used.
    switch (format) {
        case FORMAT_LA8:
        case FORMAT_RGBA8:
        case FORMAT_RGBA4444:
        case FORMAT_RGB565:
        case FORMAT_RGBAF:
        case FORMAT_RGBAH:
            break;
        default:
            return Rect2i(0, 0, width, height);
    }
    if (data.is_empty() || width <= 0 || height <= 0) {
        return Rect2i();
    }
    int min_x = width;
    int min_y = height;
    int max_x = -1;
    int max_y = -1;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // Written as !(a > 0) so that a NaN alpha counts as transparent.
            if (!(get_pixel(x, y).a > 0.0f)) {
                continue;
            }
            min_x = MIN(min_x, x);
            max_x = MAX(max_x, x);
            min_y = MIN(min_y, y);
            max_y = MAX(max_y, y);
        }
    }
    // max_x still at -1 means no pixel had alpha above zero. Example: if only (3, 5) is visible,
    // the result is Rect2i(3, 5, 1, 1).
    if (max_x < 0) {
        return Rect2i();
    }
    return Rect2i(min_x, min_y, max_x - min_x + 1, max_y - min_y + 1);
}

bool Image::is_invisible() const {
    const int64_t size = get_image_data_size(width, height, format, false);
    // An image with no pixels counts as invisible.
    if (size == 0 || data.is_empty()) {
        return true;
    }
    const uint8_t *bytes = data.ptr();
    const uint32_t count = uint32_t(width) * uint32_t(height);
    // Byte offset and width of the alpha component of one pixel.
    int alpha_offset = 0;
    int alpha_bytes = 0;
    switch (format) {
        case FORMAT_LA8:
            alpha_offset = 1;
            alpha_bytes = 1;
            break;
        case FORMAT_RGBA8:
            alpha_offset = 3;
            alpha_bytes = 1;
            break;
        case FORMAT_RGBA4444:
            for (uint32_t i = 0; i < count; i++) {
                // The alpha of RGBA4444 is taken as the low four bits of each pixel's first byte.
                if (bytes[i * 2] & 0x0f) {
                    return false;
                }
            }
            return true;
        case FORMAT_RGBAF:
            alpha_offset = 12;
            alpha_bytes = 4;
            break;
        case FORMAT_RGBAH:
        case FORMAT_RGBA16:
        case FORMAT_RGBA16I:
            alpha_offset = 6;
            alpha_bytes = 2;
            break;
        // Formats without a listed alpha position are treated as visible.
        default:
            return false;
    }
    const int pixel_size = get_format_pixel_size(format);
    // Signed zeros of the float formats count as zero: the sign bit is masked off.
    const bool float_alpha = format == FORMAT_RGBAF || format == FORMAT_RGBAH;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *alpha = bytes + size_t(i) * pixel_size + alpha_offset;
        uint32_t value = 0;
        // Example: an RGBAF alpha of -0.0 has the bits 0x80000000, which mask to 0, so that pixel
        // counts as invisible.
        memcpy(&value, alpha, alpha_bytes);
        if (float_alpha) {
            value &= alpha_bytes == 4 ? 0x7fffffffu : 0x7fffu;
        }
        if (value != 0) {
            return false;
        }
    }
    return true;
}

Image::AlphaMode Image::detect_alpha() const {
    if (data.is_empty()) {
        return ALPHA_NONE;
    }
    // DXT3 and DXT5 are reported as blended without reading any block.
    if (format == FORMAT_DXT3 || format == FORMAT_DXT5) {
        return ALPHA_BLEND;
    }
    int pixel_size = 0;
    if (format == FORMAT_LA8) {
        pixel_size = 2;
    } else if (format == FORMAT_RGBA8) {
        pixel_size = 4;
    } else {
        return ALPHA_NONE;
    }
    const uint8_t *bytes = data.ptr();
    // count is the number of level 0 pixels: the level 0 byte size divided by the pixel size.
    const int64_t count = get_image_data_size(width, height, format, false) / pixel_size;
    bool transparent = false;
    for (int64_t i = 0; i < count; i++) {
        const uint8_t alpha = bytes[i * pixel_size + pixel_size - 1];
        // Alpha 0 or 1 counts as transparent and 254 or 255 as opaque; anything between returns
        // ALPHA_BLEND at once. Example: alphas {0, 255} give ALPHA_BIT, {0, 128} give ALPHA_BLEND,
        // and all 255 give ALPHA_NONE.
        if (alpha < 2) {
            transparent = true;
        } else if (alpha <= 253) {
            return ALPHA_BLEND;
        }
    }
    return transparent ? ALPHA_BIT : ALPHA_NONE;
}
