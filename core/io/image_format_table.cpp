/*
 * Holds one constant row per Image::Format, giving its name, sizes, channel coding and conversion
 * family, and looks rows up by enum value. The row order must follow the enum, because
 * image_format_info indexes the array directly with the format.
 */
#include "core/io/image_format_table.h"

#include <iterator>

namespace {

using C = ImageComponent;
using F = ImageFamily;

// Example: RGBA8 has 4 bytes per pixel, block 1, four U8 channels and the BYTE family. The
// block-compressed rows store pixel_size 1 with block 4 or 8.
constexpr ImageFormatInfo image_format_table_rows[] = {
    {"Lum8", 1, 1, 0, C::U8, 1, F::BYTE},
    {"LumAlpha8", 2, 1, 0, C::U8, 2, F::BYTE},
    {"Red8", 1, 1, 0, C::U8, 1, F::BYTE},
    {"RedGreen", 2, 1, 0, C::U8, 2, F::BYTE},
    {"RGB8", 3, 1, 0, C::U8, 3, F::BYTE},
    {"RGBA8", 4, 1, 0, C::U8, 4, F::BYTE},
    {"RGBA4444", 2, 1, 0, C::PACKED, 4, F::NONE},
    {"RGBA5551", 2, 1, 0, C::PACKED, 3, F::NONE},
    {"RFloat", 4, 1, 0, C::F32, 1, F::FLOAT},
    {"RGFloat", 8, 1, 0, C::F32, 2, F::FLOAT},
    {"RGBFloat", 12, 1, 0, C::F32, 3, F::FLOAT},
    {"RGBAFloat", 16, 1, 0, C::F32, 4, F::FLOAT},
    {"RHalf", 2, 1, 0, C::F16, 1, F::HALF},
    {"RGHalf", 4, 1, 0, C::F16, 2, F::HALF},
    {"RGBHalf", 6, 1, 0, C::F16, 3, F::HALF},
    {"RGBAHalf", 8, 1, 0, C::F16, 4, F::HALF},
    {"RGBE9995", 4, 1, 0, C::PACKED, 3, F::NONE},
    {"DXT1 RGB8", 1, 4, 1, C::BLOCK, 3, F::NONE},
    {"DXT3 RGBA8", 1, 4, 0, C::BLOCK, 4, F::NONE},
    {"DXT5 RGBA8", 1, 4, 0, C::BLOCK, 4, F::NONE},
    {"RGTC Red8", 1, 4, 1, C::BLOCK, 1, F::NONE},
    {"RGTC RedGreen8", 1, 4, 0, C::BLOCK, 2, F::NONE},
    {"BPTC_RGBA", 1, 4, 0, C::BLOCK, 4, F::NONE},
    {"BPTC_RGBF", 1, 4, 0, C::BLOCK, 3, F::NONE},
    {"BPTC_RGBFU", 1, 4, 0, C::BLOCK, 3, F::NONE},
    {"ETC", 1, 4, 1, C::BLOCK, 3, F::NONE},
    {"ETC2_R11", 1, 4, 1, C::BLOCK, 1, F::NONE},
    {"ETC2_R11S", 1, 4, 1, C::BLOCK, 1, F::NONE},
    {"ETC2_RG11", 1, 4, 0, C::BLOCK, 2, F::NONE},
    {"ETC2_RG11S", 1, 4, 0, C::BLOCK, 2, F::NONE},
    {"ETC2_RGB8", 1, 4, 1, C::BLOCK, 3, F::NONE},
    {"ETC2_RGBA8", 1, 4, 0, C::BLOCK, 4, F::NONE},
    {"ETC2_RGB8A1", 1, 4, 1, C::BLOCK, 4, F::NONE},
    {"ETC2_RA_AS_RG", 1, 4, 0, C::BLOCK, 2, F::NONE},
    {"FORMAT_DXT5_RA_AS_RG", 1, 4, 0, C::BLOCK, 2, F::NONE},
    {"ASTC_4x4", 1, 4, 0, C::BLOCK, 4, F::NONE},
    {"ASTC_4x4_HDR", 1, 4, 0, C::BLOCK, 4, F::NONE},
    {"ASTC_8x8", 1, 8, 2, C::BLOCK, 4, F::NONE},
    // Shift 0, not 2: an 8x8 HDR block takes 64 bytes in stored buffers.
    {"ASTC_8x8_HDR", 1, 8, 0, C::BLOCK, 4, F::NONE},
    {"R16", 2, 1, 0, C::U16, 1, F::UNORM16},
    {"RG16", 4, 1, 0, C::U16, 2, F::UNORM16},
    {"RGB16", 6, 1, 0, C::U16, 3, F::UNORM16},
    {"RGBA16", 8, 1, 0, C::U16, 4, F::UNORM16},
    {"R16Int", 2, 1, 0, C::U16, 1, F::UINT16},
    {"RG16Int", 4, 1, 0, C::U16, 2, F::UINT16},
    {"RGB16Int", 6, 1, 0, C::U16, 3, F::UINT16},
    {"RGBA16Int", 8, 1, 0, C::U16, 4, F::UINT16},
};

// Adding or removing a format without adjusting the rows stops the build here, instead of shifting
// every later lookup.
static_assert(std::size(image_format_table_rows) == Image::FORMAT_MAX, "One row per image format.");

// Returned by reference for out-of-range values, so it is a namespace-scope constant that lives
// for the whole program.
constexpr ImageFormatInfo image_format_out_of_range = {"", 0, 1, 0, C::BLOCK, 0, F::NONE};

} // namespace

const ImageFormatInfo &image_format_info(Image::Format p_format) {
    // The unsigned compare also sends negative values to the fallback row: -1 becomes 4294967295,
    // which is not below FORMAT_MAX.
    if (uint32_t(p_format) >= uint32_t(Image::FORMAT_MAX)) {
        return image_format_out_of_range;
    }
    return image_format_table_rows[p_format];
}
