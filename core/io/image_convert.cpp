/*
 * Converts an image between uncompressed formats, level by level, into a new buffer that then
 * replaces the image's own. When both formats belong to one family, a routine picked from
 * compile-time tables moves channels directly. The byte family handles luma and alpha there, while
 * the float, half and 16-bit families copy raw elements. Any other pair decodes each pixel to
 * Color and encodes it back.
 */
#include "core/io/image.h"

#include "core/io/image_format_table.h"
#include "core/variant/vformat.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

// Converts p_pixels consecutive pixels from p_src to p_dst; the formats are fixed by which table
// entry is chosen.
typedef void (*ImageChannelConvertFunc)(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_pixels);

// --- The 8-bit family ----------------------------------------------------------------

// Layout of each 8-bit format, in the order L8, LA8, R8, RG8, RGB8, RGBA8.
struct ImageByteLayout {
    // Number of colour bytes per pixel, excluding alpha.
    int colors;
    bool alpha;
    // True for luminance formats, whose single colour byte stands for all of R, G and B.
    bool gray;
};

constexpr ImageByteLayout image_byte_layouts[] = {
    {1, false, true}, {1, true, true}, {1, false, false}, {2, false, false}, {3, false, false}, {3, true, false},
};
constexpr int IMAGE_BYTE_FORMATS = int(std::size(image_byte_layouts));

template <int SRC, int DST>
void image_convert_byte_channels(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_pixels) {
    constexpr ImageByteLayout src = image_byte_layouts[SRC];
    constexpr ImageByteLayout dst = image_byte_layouts[DST];
    constexpr int src_size = src.colors + (src.alpha ? 1 : 0);
    constexpr int dst_size = dst.colors + (dst.alpha ? 1 : 0);
    for (uint32_t i = 0; i < p_pixels; i++) {
        const uint8_t *in = p_src + size_t(i) * src_size;
        uint8_t *out = p_dst + size_t(i) * dst_size;
        // Channels a source does not have read as 0; a gray source copies its single value into
        // all three.
        uint32_t rgb[3] = {in[0], 0, 0};
        if constexpr (src.gray) {
            rgb[1] = rgb[2] = in[0];
        } else {
            for (int c = 1; c < src.colors; c++) {
                rgb[c] = in[c];
            }
        }
        if constexpr (dst.gray) {
            // Luma weights in 16-bit fixed point (they sum to 65536), rounded to nearest.
            out[0] = uint8_t((13938 * rgb[0] + 46869 * rgb[1] + 4729 * rgb[2] + 32768) >> 16);
        } else {
            for (int c = 0; c < dst.colors; c++) {
                out[c] = uint8_t(rgb[c]);
            }
        }
        if constexpr (dst.alpha) {
            // A destination alpha takes the source alpha when there is one, else 255. A
            // destination without alpha drops it.
            out[dst_size - 1] = src.alpha ? in[src_size - 1] : 255;
        }
    }
}

template <int SRC, size_t... DST>
constexpr std::array<ImageChannelConvertFunc, IMAGE_BYTE_FORMATS> image_byte_convert_row(std::index_sequence<DST...>) {
    return {{&image_convert_byte_channels<SRC, int(DST)>...}};
}

template <size_t... SRC>
constexpr std::array<std::array<ImageChannelConvertFunc, IMAGE_BYTE_FORMATS>, IMAGE_BYTE_FORMATS>
image_byte_convert_table(std::index_sequence<SRC...>) {
    return {{image_byte_convert_row<int(SRC)>(std::make_index_sequence<IMAGE_BYTE_FORMATS>())...}};
}

// A 6x6 table built at compile time, indexed by source and destination position in
// image_byte_layouts.
constexpr auto image_byte_converters = image_byte_convert_table(std::make_index_sequence<IMAGE_BYTE_FORMATS>());

// --- The float, half and 16-bit families: channel elements copied bit for bit ---------

template <typename T, T ZERO, T ONE, int READ, int WRITE>
void image_copy_channel_elements(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_pixels) {
    const T *src = reinterpret_cast<const T *>(p_src);
    T *dst = reinterpret_cast<T *>(p_dst);
    for (uint32_t i = 0; i < p_pixels; i++) {
        for (int c = 0; c < WRITE; c++) {
            // Channels past the source count are filled, with alpha (index 3) set to ONE and
            // others to ZERO. For example, float RG to RGBA gives (r, g, 0, 1.0f).
            dst[c] = c < READ ? src[c] : (c == 3 ? ONE : ZERO);
        }
        src += READ;
        dst += WRITE;
    }
}

template <typename T, T ZERO, T ONE, int READ, size_t... WRITE>
constexpr std::array<ImageChannelConvertFunc, 4> image_element_copy_row(std::index_sequence<WRITE...>) {
    return {{&image_copy_channel_elements<T, ZERO, ONE, READ, int(WRITE) + 1>...}};
}

template <typename T, T ZERO, T ONE, size_t... READ>
constexpr std::array<std::array<ImageChannelConvertFunc, 4>, 4> image_element_copy_table(std::index_sequence<READ...>) {
    return {{image_element_copy_row<T, ZERO, ONE, int(READ) + 1>(std::make_index_sequence<4>())...}};
}

template <typename T, T ZERO, T ONE>
constexpr auto image_element_copiers = image_element_copy_table<T, ZERO, ONE>(std::make_index_sequence<4>());

// The direct routine of a pair inside one family, or null for a pair that goes
// through Color.
ImageChannelConvertFunc image_direct_converter(Image::Format p_from, Image::Format p_to) {
    const ImageFormatInfo &from = image_format_info(p_from);
    const ImageFormatInfo &to = image_format_info(p_to);
    if (from.family != to.family) {
        return nullptr;
    }
    // Channel counts 1..4 become indices 0..3 into the 4x4 tables.
    const int read = from.channels - 1;
    const int write = to.channels - 1;
    switch (from.family) {
        case ImageFamily::BYTE:
            // This indexing requires the six byte formats to be consecutive in the enum, starting
            // at FORMAT_L8, in the order of image_byte_layouts.
            return image_byte_converters[p_from - Image::FORMAT_L8][p_to - Image::FORMAT_L8];
        case ImageFamily::FLOAT:
            // 1.0f is 0x3f800000.
            return image_element_copiers<uint32_t, 0u, 0x3f800000u>[read][write];
        case ImageFamily::HALF:
            return image_element_copiers<uint16_t, 0, 0x3c00>[read][write];
        case ImageFamily::UNORM16:
            return image_element_copiers<uint16_t, 0, 0xffff>[read][write];
        case ImageFamily::UINT16:
            return image_element_copiers<uint16_t, 0, 1>[read][write];
        case ImageFamily::NONE:
            break;
    }
    return nullptr;
}

} // namespace

void Image::convert(Format p_new_format) {
    ERR_FAIL_INDEX_MSG(
        p_new_format, FORMAT_MAX,
        vformat("The Image format specified (%d) is out of range. See Image's Format enum.", p_new_format));
    ERR_FAIL_COND_MSG(Image::is_format_compressed(format) || Image::is_format_compressed(p_new_format),
                      "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");
    if (data.is_empty() || p_new_format == format) {
        return;
    }

    const int levels = get_mipmap_count();
    Image result;
    result.initialize_data(width, height, mipmaps, p_new_format);
    // A failed allocation leaves this image untouched.
    ERR_FAIL_COND(result.is_empty());

    const ImageChannelConvertFunc direct = image_direct_converter(format, p_new_format);
    const uint8_t *src = data.ptr();
    uint8_t *dst = result.data.ptrw();
    // Level 0 plus each of the get_mipmap_count() mipmaps, hence <=.
    for (int i = 0; i <= levels; i++) {
        int64_t src_offset = 0;
        int64_t src_size = 0;
        int w = 0;
        int h = 0;
        get_mipmap_offset_size_and_dimensions(i, src_offset, src_size, w, h);
        const int64_t dst_offset = result.get_mipmap_offset(i);
        // A level with no pixels is skipped and its destination bytes stay as initialize_data left
        // them.
        if (w <= 0 || h <= 0) {
            continue;
        }
        const uint32_t pixels = uint32_t(w) * uint32_t(h);
        if (direct) {
            direct(src + src_offset, dst + dst_offset, pixels);
            continue;
        }
        // Pixel indices are relative to the level's own offset in each buffer.
        for (uint32_t p = 0; p < pixels; p++) {
            encode_pixel(p_new_format, dst + dst_offset, p, decode_pixel(format, src + src_offset, p));
        }
    }
    // The image's data is replaced only after every level has been written, so a failed call
    // before this point leaves the old pixels.
    _take_over(result);
}
