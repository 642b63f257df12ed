/*
 * Colour-space and pixel-value edits on uncompressed images. Most methods rewrite the image's own
 * buffer in place; rgbe_to_srgb instead builds and returns a new RGB8 image. The sRGB conversions
 * run a precomputed byte table over every byte that holds a colour channel. The other methods
 * decode and re-encode each pixel through Color, or work on RGBA8 bytes directly. Several of them
 * call convert first to bring the buffer into the one format their loop expects.
 */
#include "core/io/image.h"

#include "core/io/image_components.h"

#include <cmath>

namespace {

// Integer part of 255 x curve(i / 255) for each byte i, the sRGB transfer
// curves evaluated exactly offline.
constexpr uint8_t image_srgb_to_linear_table[256] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   1,   1,   1,   1,   1,   1,   1,   1,   1,
    2,   2,   2,   2,   2,   2,   2,   3,   3,   3,   3,   3,   4,   4,   4,   4,   4,   5,   5,   5,   5,   6,
    6,   6,   6,   7,   7,   7,   8,   8,   8,   9,   9,   9,   10,  10,  10,  11,  11,  11,  12,  12,  13,  13,
    13,  14,  14,  15,  15,  16,  16,  16,  17,  17,  18,  18,  19,  19,  20,  20,  21,  22,  22,  23,  23,  24,
    24,  25,  26,  26,  27,  27,  28,  29,  29,  30,  31,  31,  32,  33,  33,  34,  35,  36,  36,  37,  38,  38,
    39,  40,  41,  42,  42,  43,  44,  45,  46,  47,  47,  48,  49,  50,  51,  52,  53,  54,  55,  55,  56,  57,
    58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  70,  71,  72,  73,  74,  75,  76,  77,  78,  80,  81,
    82,  83,  84,  85,  87,  88,  89,  90,  92,  93,  94,  95,  97,  98,  99,  101, 102, 103, 105, 106, 107, 109,
    110, 112, 113, 114, 116, 117, 119, 120, 122, 123, 125, 126, 128, 129, 131, 132, 134, 135, 137, 139, 140, 142,
    144, 145, 147, 148, 150, 152, 153, 155, 157, 159, 160, 162, 164, 166, 167, 169, 171, 173, 175, 176, 178, 180,
    182, 184, 186, 188, 190, 192, 193, 195, 197, 199, 201, 203, 205, 207, 209, 211, 213, 215, 218, 220, 222, 224,
    226, 228, 230, 232, 235, 237, 239, 241, 243, 245, 248, 250, 252, 255,
};
// Indexed by a linear byte, giving the sRGB-encoded byte. It is the direction paired with the
// table above, so the two tables drive linear_to_srgb and srgb_to_linear respectively.
constexpr uint8_t image_linear_to_srgb_table[256] = {
    0,   12,  21,  28,  33,  38,  42,  46,  49,  52,  55,  58,  61,  63,  66,  68,  70,  73,  75,  77,  79,  81,
    82,  84,  86,  88,  89,  91,  93,  94,  96,  97,  99,  100, 102, 103, 104, 106, 107, 109, 110, 111, 112, 114,
    115, 116, 117, 118, 120, 121, 122, 123, 124, 125, 126, 127, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138,
    139, 140, 141, 142, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 151, 152, 153, 154, 155, 156, 157, 157,
    158, 159, 160, 161, 161, 162, 163, 164, 165, 165, 166, 167, 168, 168, 169, 170, 171, 171, 172, 173, 174, 174,
    175, 176, 176, 177, 178, 179, 179, 180, 181, 181, 182, 183, 183, 184, 185, 185, 186, 187, 187, 188, 189, 189,
    190, 191, 191, 192, 193, 193, 194, 194, 195, 196, 196, 197, 197, 198, 199, 199, 200, 201, 201, 202, 202, 203,
    204, 204, 205, 205, 206, 206, 207, 208, 208, 209, 209, 210, 210, 211, 212, 212, 213, 213, 214, 214, 215, 215,
    216, 217, 217, 218, 218, 219, 219, 220, 220, 221, 221, 222, 222, 223, 223, 224, 224, 225, 226, 226, 227, 227,
    228, 228, 229, 229, 230, 230, 231, 231, 232, 232, 233, 233, 234, 234, 235, 235, 236, 236, 237, 237, 237, 238,
    238, 239, 239, 240, 240, 241, 241, 242, 242, 243, 243, 244, 244, 245, 245, 245, 246, 246, 247, 247, 248, 248,
    249, 249, 250, 250, 251, 251, 251, 252, 252, 253, 253, 254, 254, 255,
};

// Runs a byte table over the colour bytes of an RGB8 or RGBA8 buffer (alpha
// bytes untouched), every mipmap level included.
void image_apply_byte_table(Vector<uint8_t> &r_data, Image::Format p_format, const uint8_t (&p_table)[256]) {
    uint8_t *bytes = r_data.ptrw();
    const int64_t size = r_data.size();
    // In RGB8 every byte is a colour channel, so the whole buffer goes through the table, mipmaps
    // included.
    if (p_format == Image::FORMAT_RGB8) {
        for (int64_t i = 0; i < size; i++) {
            bytes[i] = p_table[bytes[i]];
        }
        return;
    }
    // RGBA8 walks whole 4-byte pixels and leaves the fourth byte of each, the alpha, unchanged.
    // The i + 3 < size test stops before any trailing partial pixel.
    for (int64_t i = 0; i + 3 < size; i += 4) {
        bytes[i] = p_table[bytes[i]];
        bytes[i + 1] = p_table[bytes[i + 1]];
        bytes[i + 2] = p_table[bytes[i + 2]];
    }
}

// Alpha at or above this value counts as solid for fix_alpha_edges. IMAGE_EDGE_RADIUS bounds the
// square search window to 9x9 pixels.
constexpr uint8_t IMAGE_EDGE_ALPHA = 20;
constexpr int IMAGE_EDGE_RADIUS = 4;

// The nearest pixel with alpha of at least IMAGE_EDGE_ALPHA within the
// window around (x, y); the first found wins a tie. -1 when there is none.
int64_t image_nearest_solid(const uint8_t *p_rgba, int p_width, int p_height, int p_x, int p_y) {
    int64_t best = -1;
    int best_distance = 0;
    // The window is clamped to the image. For p_x = 1 and radius 4, left = MAX(-3, 0) = 0 and
    // right = MIN(5, p_width - 1).
    const int top = MAX(p_y - IMAGE_EDGE_RADIUS, 0);
    const int bottom = MIN(p_y + IMAGE_EDGE_RADIUS, p_height - 1);
    const int left = MAX(p_x - IMAGE_EDGE_RADIUS, 0);
    const int right = MIN(p_x + IMAGE_EDGE_RADIUS, p_width - 1);
    for (int y = top; y <= bottom; y++) {
        for (int x = left; x <= right; x++) {
            const int64_t index = int64_t(y) * p_width + x;
            if (p_rgba[index * 4 + 3] < IMAGE_EDGE_ALPHA) {
                continue;
            }
            // Squared Euclidean distance avoids a square root and still orders candidates the same
            // way. The strict < keeps the earlier pixel of an equal pair.
            const int distance = (x - p_x) * (x - p_x) + (y - p_y) * (y - p_y);
            if (best < 0 || distance < best_distance) {
                best = index;
                best_distance = distance;
            }
        }
    }
    return best;
}

// Encoding of one sRGB channel from linear light, as the HDR decoder does it.
float image_rgbe_channel_to_srgb(float p_value) {
    // Below this linear value the sRGB curve is a straight line of slope 12.92. Above it, 1.055 *
    // v^(1/2.4) - 0.055 applies, so 0.5 encodes to about 0.735.
    if (p_value < 0.0031308f) {
        return p_value * 12.92f;
    }
    return float(1.055 * std::pow(p_value, 0.41666666f) - 0.055);
}

} // namespace

void Image::adjust_bcs(float p_brightness, float p_contrast, float p_saturation) {
    ERR_FAIL_COND_MSG(is_compressed(), "Cannot adjust_bcs in compressed image formats.");
    const int pixel_size = get_format_pixel_size(format);
    // Dividing the whole buffer by the pixel size makes the loop cover every mipmap level, not
    // just level 0.
    const int64_t pixels = data.size() / pixel_size;
    if (pixels == 0) {
        return;
    }
    uint8_t *bytes = data.ptrw();
    for (int64_t i = 0; i < pixels; i++) {
        Color c = decode_pixel(format, bytes, uint32_t(i));
        for (int k = 0; k < 3; k++) {
            // Brightness scales each channel, then contrast stretches it about 0.5. With
            // brightness 1 and contrast 2, a channel of 0.6 becomes (0.6 - 0.5) * 2 + 0.5 = 0.7.
            c[k] = (c[k] * p_brightness - 0.5f) * p_contrast + 0.5f;
        }
        // Gray is the plain mean of the three channels, not a luma weighting. Saturation 0
        // collapses each channel to it, and saturation 1 leaves the colour unchanged.
        const float gray = (c.r + c.g + c.b) / 3.0f;
        for (int k = 0; k < 3; k++) {
            c[k] = (c[k] - gray) * p_saturation + gray;
        }
        encode_pixel(format, bytes, uint32_t(i), c);
    }
}

// Gives nearly transparent pixels the colour of the closest solid neighbour, so filtering does not
// bleed in their stale colour. Only level 0 is visited, and alpha bytes are never written.
void Image::fix_alpha_edges() {
    if (data.is_empty() || format != FORMAT_RGBA8) {
        return;
    }
    // Decisions read the pixels as they were before the call.
    const Vector<uint8_t> before = data;
    const uint8_t *src = before.ptr();
    uint8_t *dst = data.ptrw();
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const int64_t index = int64_t(y) * width + x;
            // Solid pixels are skipped, so they are never written and every copied colour comes
            // from an unchanged source pixel.
            if (src[index * 4 + 3] >= IMAGE_EDGE_ALPHA) {
                continue;
            }
            const int64_t solid = image_nearest_solid(src, width, height, x, y);
            // A transparent pixel with no solid pixel inside the window keeps its colour.
            if (solid >= 0) {
                dst[index * 4] = src[solid * 4];
                dst[index * 4 + 1] = src[solid * 4 + 1];
                dst[index * 4 + 2] = src[solid * 4 + 2];
            }
        }
    }
}

void Image::premultiply_alpha() {
    if (data.is_empty() || format != FORMAT_RGBA8) {
        return;
    }
    uint8_t *bytes = data.ptrw();
    // Only level 0 (width * height pixels) is premultiplied; mipmap bytes are left as they are.
    const int64_t pixels = int64_t(width) * height;
    for (int64_t i = 0; i < pixels; i++) {
        uint8_t *p = bytes + i * 4;
        const uint32_t a = p[3];
        // (c * a + 255) >> 8 keeps 255 * 255 at 255 and alpha 0 at 0.
        p[0] = uint8_t((p[0] * a + 255) >> 8);
        p[1] = uint8_t((p[1] * a + 255) >> 8);
        p[2] = uint8_t((p[2] * a + 255) >> 8);
    }
}

void Image::srgb_to_linear() {
    // An empty image returns before the format check, so it reports nothing whatever its format.
    if (data.is_empty()) {
        return;
    }
    ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
    image_apply_byte_table(data, format, image_srgb_to_linear_table);
}

void Image::linear_to_srgb() {
    if (data.is_empty()) {
        return;
    }
    ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
    image_apply_byte_table(data, format, image_linear_to_srgb_table);
}

void Image::normal_map_to_xy() {
    // The swizzle below indexes 4-byte pixels, so the buffer must be RGBA8 first.
    convert(FORMAT_RGBA8);
    if (format != FORMAT_RGBA8) {
        return; // convert refused and reported
    }
    uint8_t *bytes = data.ptrw();
    const int64_t size = data.size();
    for (int64_t i = 0; i + 3 < size; i += 4) {
        // (R, G, B, A) becomes (G, G, G, R): luminance y, alpha x once gray.
        bytes[i + 3] = bytes[i];
        bytes[i] = bytes[i + 1];
        bytes[i + 2] = bytes[i + 1];
    }
    // Converting to LA8 takes the luma of (G, G, G). The luma weights sum to 65536, so the luma is
    // exactly G, and alpha keeps the old red.
    convert(FORMAT_LA8);
}

Ref<Image> Image::rgbe_to_srgb() {
    if (data.is_empty()) {
        return Ref<Image>();
    }
    ERR_FAIL_COND_V(format != FORMAT_RGBE9995, Ref<Image>());
    Ref<Image> out;
    out.instantiate();
    // The result always has a single level; mipmaps, when this image has them, are regenerated
    // from the converted level 0 rather than converted one by one.
    out->initialize_data(width, height, false, FORMAT_RGB8);
    uint8_t *dst = out->data.ptrw();
    const uint8_t *src = data.ptr();
    const int64_t pixels = int64_t(width) * height;
    for (int64_t i = 0; i < pixels; i++) {
        Color c = decode_pixel(FORMAT_RGBE9995, src, uint32_t(i));
        for (int k = 0; k < 3; k++) {
            c[k] = image_rgbe_channel_to_srgb(c[k]);
        }
        encode_pixel(FORMAT_RGB8, dst, uint32_t(i), c);
    }
    if (mipmaps) {
        out->generate_mipmaps();
    }
    return out;
}

void Image::bump_map_to_normal_map(float p_bump_scale) {
    ERR_FAIL_COND(is_compressed());
    // Mipmaps are dropped because only level 0 is read and the result buffer holds width * height
    // pixels.
    clear_mipmaps();
    // RF stores one float height per pixel, which height_at reads by index.
    convert(FORMAT_RF);
    Vector<uint8_t> result;
    result.resize(int64_t(width) * height * 4);
    const float *rp = data.is_empty() ? nullptr : reinterpret_cast<const float *>(data.ptr());
    ERR_FAIL_NULL(rp);
    uint8_t *out = result.ptrw();
    const auto height_at = [&](int p_x, int p_y) { return rp[int64_t(p_y) * width + p_x]; };
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const float here = height_at(x, y);
            // Neighbours wrap around with %, so the last column and row compare against the first,
            // as for a tiling texture.
            const float right = height_at((x + 1) % width, y);
            const float down = height_at(x, (y + 1) % height);
            const float a = (here - down) * p_bump_scale;
            const float b = (right - here) * p_bump_scale;
            const float nx = 0.0f * a - b;
            const float ny = 0.0f * b - a;
            const float length = std::sqrt(nx * nx + ny * ny + 1.0f);
            uint8_t *p = out + (int64_t(y) * width + x) * 4;
            // Each component in -1..1 maps to 0..255. A flat area gives nx = ny = 0 and length 1,
            // so the pixel becomes (127, 127, 255, 255).
            p[0] = uint8_t(int(double(nx / length) * 127.5 + 127.5));
            p[1] = uint8_t(int(double(ny / length) * 127.5 + 127.5));
            p[2] = uint8_t(int(double(1.0f / length) * 127.5 + 127.5));
            p[3] = 255;
        }
    }
    // The format is set by hand because result was built as raw RGBA8 bytes, not through convert.
    format = FORMAT_RGBA8;
    data = result;
}

void Image::convert_ra_rgba8_to_rg() {
    ERR_FAIL_COND(format != FORMAT_RGBA8);
    ERR_FAIL_COND(data.is_empty());
    uint8_t *bytes = data.ptrw();
    const int64_t size = data.size();
    // Red stays put. Green takes the old alpha, blue becomes 0 and alpha becomes opaque.
    for (int64_t i = 0; i + 3 < size; i += 4) {
        bytes[i + 1] = bytes[i + 3];
        bytes[i + 2] = 0;
        bytes[i + 3] = 255;
    }
}
