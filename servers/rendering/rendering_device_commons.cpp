/*
 * Answers size and layout questions about the rendering device's data formats: display names,
 * bytes per pixel, the footprint and byte size of compressed blocks, the byte size of a mipmap
 * chain, mip counts, depth and stencil presence, and vertex attribute sizes. Most answers are
 * range checks over the format enumerators in declaration order. Each bound is the last enumerator
 * of a run that shares a value, so adding or moving an enumerator changes every later answer.
 * get_image_format_required_size ties three helpers together: for each mip it rounds width and
 * height up to whole blocks, multiplies by the pixel size and shifts right by the compressed
 * shift.
 */
#include "servers/rendering/rendering_device_commons.h"

// The display name of a format is its enumerator without the prefix; the layout words
// keep their capitals and the number-type and packing words are written Capitalised
// ("R8G8B8A8_Unorm", "A2R10G10B10_Snorm_Pack32", "ASTC_4x4_Sfloat_Block").
const char *const RenderingDeviceCommons::FORMAT_NAMES[DATA_FORMAT_MAX] = {
    "R4G4_Unorm_Pack8",
    "R4G4B4A4_Unorm_Pack16",
    "B4G4R4A4_Unorm_Pack16",
    "R5G6B5_Unorm_Pack16",
    "B5G6R5_Unorm_Pack16",
    "R5G5B5A1_Unorm_Pack16",
    "B5G5R5A1_Unorm_Pack16",
    "A1R5G5B5_Unorm_Pack16",
    "R8_Unorm",
    "R8_Snorm",
    "R8_Uscaled",
    "R8_Sscaled",
    "R8_Uint",
    "R8_Sint",
    "R8_Srgb",
    "R8G8_Unorm",
    "R8G8_Snorm",
    "R8G8_Uscaled",
    "R8G8_Sscaled",
    "R8G8_Uint",
    "R8G8_Sint",
    "R8G8_Srgb",
    "R8G8B8_Unorm",
    "R8G8B8_Snorm",
    "R8G8B8_Uscaled",
    "R8G8B8_Sscaled",
    "R8G8B8_Uint",
    "R8G8B8_Sint",
    "R8G8B8_Srgb",
    "B8G8R8_Unorm",
    "B8G8R8_Snorm",
    "B8G8R8_Uscaled",
    "B8G8R8_Sscaled",
    "B8G8R8_Uint",
    "B8G8R8_Sint",
    "B8G8R8_Srgb",
    "R8G8B8A8_Unorm",
    "R8G8B8A8_Snorm",
    "R8G8B8A8_Uscaled",
    "R8G8B8A8_Sscaled",
    "R8G8B8A8_Uint",
    "R8G8B8A8_Sint",
    "R8G8B8A8_Srgb",
    "B8G8R8A8_Unorm",
    "B8G8R8A8_Snorm",
    "B8G8R8A8_Uscaled",
    "B8G8R8A8_Sscaled",
    "B8G8R8A8_Uint",
    "B8G8R8A8_Sint",
    "B8G8R8A8_Srgb",
    "A8B8G8R8_Unorm_Pack32",
    "A8B8G8R8_Snorm_Pack32",
    "A8B8G8R8_Uscaled_Pack32",
    "A8B8G8R8_Sscaled_Pack32",
    "A8B8G8R8_Uint_Pack32",
    "A8B8G8R8_Sint_Pack32",
    "A8B8G8R8_Srgb_Pack32",
    "A2R10G10B10_Unorm_Pack32",
    "A2R10G10B10_Snorm_Pack32",
    "A2R10G10B10_Uscaled_Pack32",
    "A2R10G10B10_Sscaled_Pack32",
    "A2R10G10B10_Uint_Pack32",
    "A2R10G10B10_Sint_Pack32",
    "A2B10G10R10_Unorm_Pack32",
    "A2B10G10R10_Snorm_Pack32",
    "A2B10G10R10_Uscaled_Pack32",
    "A2B10G10R10_Sscaled_Pack32",
    "A2B10G10R10_Uint_Pack32",
    "A2B10G10R10_Sint_Pack32",
    "R16_Unorm",
    "R16_Snorm",
    "R16_Uscaled",
    "R16_Sscaled",
    "R16_Uint",
    "R16_Sint",
    "R16_Sfloat",
    "R16G16_Unorm",
    "R16G16_Snorm",
    "R16G16_Uscaled",
    "R16G16_Sscaled",
    "R16G16_Uint",
    "R16G16_Sint",
    "R16G16_Sfloat",
    "R16G16B16_Unorm",
    "R16G16B16_Snorm",
    "R16G16B16_Uscaled",
    "R16G16B16_Sscaled",
    "R16G16B16_Uint",
    "R16G16B16_Sint",
    "R16G16B16_Sfloat",
    "R16G16B16A16_Unorm",
    "R16G16B16A16_Snorm",
    "R16G16B16A16_Uscaled",
    "R16G16B16A16_Sscaled",
    "R16G16B16A16_Uint",
    "R16G16B16A16_Sint",
    "R16G16B16A16_Sfloat",
    "R32_Uint",
    "R32_Sint",
    "R32_Sfloat",
    "R32G32_Uint",
    "R32G32_Sint",
    "R32G32_Sfloat",
    "R32G32B32_Uint",
    "R32G32B32_Sint",
    "R32G32B32_Sfloat",
    "R32G32B32A32_Uint",
    "R32G32B32A32_Sint",
    "R32G32B32A32_Sfloat",
    "R64_Uint",
    "R64_Sint",
    "R64_Sfloat",
    "R64G64_Uint",
    "R64G64_Sint",
    "R64G64_Sfloat",
    "R64G64B64_Uint",
    "R64G64B64_Sint",
    "R64G64B64_Sfloat",
    "R64G64B64A64_Uint",
    "R64G64B64A64_Sint",
    "R64G64B64A64_Sfloat",
    "B10G11R11_Ufloat_Pack32",
    "E5B9G9R9_Ufloat_Pack32",
    "D16_Unorm",
    "X8_D24_Unorm_Pack32",
    "D32_Sfloat",
    "S8_Uint",
    "D16_Unorm_S8_Uint",
    "D24_Unorm_S8_Uint",
    "D32_Sfloat_S8_Uint",
    "BC1_RGB_Unorm_Block",
    "BC1_RGB_Srgb_Block",
    "BC1_RGBA_Unorm_Block",
    "BC1_RGBA_Srgb_Block",
    "BC2_Unorm_Block",
    "BC2_Srgb_Block",
    "BC3_Unorm_Block",
    "BC3_Srgb_Block",
    "BC4_Unorm_Block",
    "BC4_Snorm_Block",
    "BC5_Unorm_Block",
    "BC5_Snorm_Block",
    "BC6H_Ufloat_Block",
    "BC6H_Sfloat_Block",
    "BC7_Unorm_Block",
    "BC7_Srgb_Block",
    "ETC2_R8G8B8_Unorm_Block",
    "ETC2_R8G8B8_Srgb_Block",
    "ETC2_R8G8B8A1_Unorm_Block",
    "ETC2_R8G8B8A1_Srgb_Block",
    "ETC2_R8G8B8A8_Unorm_Block",
    "ETC2_R8G8B8A8_Srgb_Block",
    "EAC_R11_Unorm_Block",
    "EAC_R11_Snorm_Block",
    "EAC_R11G11_Unorm_Block",
    "EAC_R11G11_Snorm_Block",
    "ASTC_4x4_Unorm_Block",
    "ASTC_4x4_Srgb_Block",
    "ASTC_5x4_Unorm_Block",
    "ASTC_5x4_Srgb_Block",
    "ASTC_5x5_Unorm_Block",
    "ASTC_5x5_Srgb_Block",
    "ASTC_6x5_Unorm_Block",
    "ASTC_6x5_Srgb_Block",
    "ASTC_6x6_Unorm_Block",
    "ASTC_6x6_Srgb_Block",
    "ASTC_8x5_Unorm_Block",
    "ASTC_8x5_Srgb_Block",
    "ASTC_8x6_Unorm_Block",
    "ASTC_8x6_Srgb_Block",
    "ASTC_8x8_Unorm_Block",
    "ASTC_8x8_Srgb_Block",
    "ASTC_10x5_Unorm_Block",
    "ASTC_10x5_Srgb_Block",
    "ASTC_10x6_Unorm_Block",
    "ASTC_10x6_Srgb_Block",
    "ASTC_10x8_Unorm_Block",
    "ASTC_10x8_Srgb_Block",
    "ASTC_10x10_Unorm_Block",
    "ASTC_10x10_Srgb_Block",
    "ASTC_12x10_Unorm_Block",
    "ASTC_12x10_Srgb_Block",
    "ASTC_12x12_Unorm_Block",
    "ASTC_12x12_Srgb_Block",
    "G8B8G8R8_422_Unorm",
    "B8G8R8G8_422_Unorm",
    "G8_B8_R8_3PLANE_420_Unorm",
    "G8_B8R8_2PLANE_420_Unorm",
    "G8_B8_R8_3PLANE_422_Unorm",
    "G8_B8R8_2PLANE_422_Unorm",
    "G8_B8_R8_3PLANE_444_Unorm",
    "R10X6_Unorm_Pack16",
    "R10X6G10X6_Unorm_2Pack16",
    "R10X6G10X6B10X6A10X6_Unorm_4Pack16",
    "G10X6B10X6G10X6R10X6_422_Unorm_4Pack16",
    "B10X6G10X6R10X6G10X6_422_Unorm_4Pack16",
    "G10X6_B10X6_R10X6_3PLANE_420_Unorm_3Pack16",
    "G10X6_B10X6R10X6_2PLANE_420_Unorm_3Pack16",
    "G10X6_B10X6_R10X6_3PLANE_422_Unorm_3Pack16",
    "G10X6_B10X6R10X6_2PLANE_422_Unorm_3Pack16",
    "G10X6_B10X6_R10X6_3PLANE_444_Unorm_3Pack16",
    "R12X4_Unorm_Pack16",
    "R12X4G12X4_Unorm_2Pack16",
    "R12X4G12X4B12X4A12X4_Unorm_4Pack16",
    "G12X4B12X4G12X4R12X4_422_Unorm_4Pack16",
    "B12X4G12X4R12X4G12X4_422_Unorm_4Pack16",
    "G12X4_B12X4_R12X4_3PLANE_420_Unorm_3Pack16",
    "G12X4_B12X4R12X4_2PLANE_420_Unorm_3Pack16",
    "G12X4_B12X4_R12X4_3PLANE_422_Unorm_3Pack16",
    "G12X4_B12X4R12X4_2PLANE_422_Unorm_3Pack16",
    "G12X4_B12X4_R12X4_3PLANE_444_Unorm_3Pack16",
    "G16B16G16R16_422_Unorm",
    "B16G16R16G16_422_Unorm",
    "G16_B16_R16_3PLANE_420_Unorm",
    "G16_B16R16_2PLANE_420_Unorm",
    "G16_B16_R16_3PLANE_422_Unorm",
    "G16_B16R16_2PLANE_422_Unorm",
    "G16_B16_R16_3PLANE_444_Unorm",
    "ASTC_4x4_Sfloat_Block",
    "ASTC_5x4_Sfloat_Block",
    "ASTC_5x5_Sfloat_Block",
    "ASTC_6x5_Sfloat_Block",
    "ASTC_6x6_Sfloat_Block",
    "ASTC_8x5_Sfloat_Block",
    "ASTC_8x6_Sfloat_Block",
    "ASTC_8x8_Sfloat_Block",
    "ASTC_10x5_Sfloat_Block",
    "ASTC_10x6_Sfloat_Block",
    "ASTC_10x8_Sfloat_Block",
    "ASTC_10x10_Sfloat_Block",
    "ASTC_12x10_Sfloat_Block",
    "ASTC_12x12_Sfloat_Block",
};

// Indexed by the shader stage enumerator; a list with more names than SHADER_STAGE_MAX does not
// compile.
const char *const RenderingDeviceCommons::SHADER_STAGE_NAMES[SHADER_STAGE_MAX] = {
    "Vertex", "Fragment", "TesselationControl", "TesselationEvaluation", "Compute",
};

// Returns the bytes per pixel of a format. Block formats return 1, and
// get_compressed_image_format_pixel_rshift then turns a block's pixel count into its byte size.
uint32_t RenderingDeviceCommons::get_image_format_pixel_size(DataFormat p_format) {
    const uint32_t f = uint32_t(p_format);
    if (f == DATA_FORMAT_R4G4_UNORM_PACK8) {
        return 1;
    }
    // The 16-bit packed formats that follow R4G4, from R4G4B4A4 to A1R5G5B5.
    if (f <= DATA_FORMAT_A1R5G5B5_UNORM_PACK16) {
        return 2;
    }
    if (f <= DATA_FORMAT_R8_SRGB) {
        return 1;
    }
    if (f <= DATA_FORMAT_R8G8_SRGB) {
        return 2;
    }
    // Covers both three-channel 8-bit runs, in RGB and in BGR order.
    if (f <= DATA_FORMAT_B8G8R8_SRGB) {
        return 3;
    }
    // Runs from R8G8B8A8 through the packed 32-bit A8B8G8R8, A2R10G10B10 and A2B10G10R10 runs.
    if (f <= DATA_FORMAT_A2B10G10R10_SINT_PACK32) {
        return 4;
    }
    if (f <= DATA_FORMAT_R16_SFLOAT) {
        return 2;
    }
    if (f <= DATA_FORMAT_R16G16_SFLOAT) {
        return 4;
    }
    if (f <= DATA_FORMAT_R16G16B16_SFLOAT) {
        return 6;
    }
    if (f <= DATA_FORMAT_R16G16B16A16_SFLOAT) {
        return 8;
    }
    if (f <= DATA_FORMAT_R32G32B32A32_SFLOAT) {
        // There are three formats per channel count (UINT, SINT, SFLOAT), at 4 bytes per channel.
        // R32G32B32_SFLOAT is at offset 8, and 8 / 3 + 1 = 3 channels, so it takes 12 bytes.
        return 4 * ((f - DATA_FORMAT_R32_UINT) / 3 + 1);
    }
    if (f <= DATA_FORMAT_R64G64B64A64_SFLOAT) {
        // Works the same way with 8-byte channels: R64G64_UINT is at offset 3, which gives 16
        // bytes.
        return 8 * ((f - DATA_FORMAT_R64_UINT) / 3 + 1);
    }
    // The packed float, depth and stencil formats return here, before the f <= ASTC_12x12_SRGB
    // check below, which would otherwise take them as block formats. D32_SFLOAT_S8_UINT counts 4
    // bytes of depth plus 1 of stencil.
    switch (f) {
        case DATA_FORMAT_B10G11R11_UFLOAT_PACK32:
        case DATA_FORMAT_E5B9G9R9_UFLOAT_PACK32:
            return 4;
        case DATA_FORMAT_D16_UNORM:
            return 2;
        case DATA_FORMAT_X8_D24_UNORM_PACK32:
        case DATA_FORMAT_D32_SFLOAT:
            return 4;
        case DATA_FORMAT_S8_UINT:
            return 1;
        case DATA_FORMAT_D16_UNORM_S8_UINT:
        case DATA_FORMAT_D24_UNORM_S8_UINT:
            return 4;
        case DATA_FORMAT_D32_SFLOAT_S8_UINT:
            return 5;
        default:
            break;
    }
    if (f <= DATA_FORMAT_ASTC_12x12_SRGB_BLOCK) {
        return 1; // Block formats: the right shift gives the real cost.
    }
    // Covers the 8-bit multi-plane and 4:2:2 run, counted as 4 bytes.
    if (f <= DATA_FORMAT_G8_B8_R8_3PLANE_444_UNORM) {
        return 4;
    }
    // Covers the 10-bit and 12-bit X-padded runs, counted as 2 bytes.
    if (f <= DATA_FORMAT_G12X4_B12X4_R12X4_3PLANE_444_UNORM_3PACK16) {
        return 2;
    }
    if (f <= DATA_FORMAT_G16_B16_R16_3PLANE_444_UNORM) {
        return 8;
    }
    // The ASTC SFLOAT run sits after the multi-plane formats and is sized like the other block
    // formats.
    if (f <= DATA_FORMAT_ASTC_12x12_SFLOAT_BLOCK) {
        return 1;
    }
    // Reached only for values past the last ASTC SFLOAT format; it logs an error and returns 1.
    ERR_FAIL_V_MSG(1, "Format not handled, bug");
}

// True from BC1 through every ASTC UNORM and SRGB footprint, and for the ASTC SFLOAT run that sits
// apart at the end of the enumeration.
static bool _rd_format_is_block_compressed(uint32_t p_format) {
    return (p_format >= RenderingDeviceCommons::DATA_FORMAT_BC1_RGB_UNORM_BLOCK &&
            p_format <= RenderingDeviceCommons::DATA_FORMAT_ASTC_12x12_SRGB_BLOCK) ||
           (p_format >= RenderingDeviceCommons::DATA_FORMAT_ASTC_4x4_SFLOAT_BLOCK &&
            p_format <= RenderingDeviceCommons::DATA_FORMAT_ASTC_12x12_SFLOAT_BLOCK);
}

// The three ASTC formats with an 8x8 footprint, one for each number type.
static bool _rd_format_is_astc_8x8(uint32_t p_format) {
    return p_format == RenderingDeviceCommons::DATA_FORMAT_ASTC_8x8_UNORM_BLOCK ||
           p_format == RenderingDeviceCommons::DATA_FORMAT_ASTC_8x8_SRGB_BLOCK ||
           p_format == RenderingDeviceCommons::DATA_FORMAT_ASTC_8x8_SFLOAT_BLOCK;
}

// The block formats that pack 16 pixels into 8 bytes.
static bool _rd_format_has_half_byte_pixels(uint32_t p_format) {
    switch (p_format) {
        case RenderingDeviceCommons::DATA_FORMAT_BC1_RGB_UNORM_BLOCK:
        case RenderingDeviceCommons::DATA_FORMAT_BC1_RGB_SRGB_BLOCK:
        case RenderingDeviceCommons::DATA_FORMAT_BC1_RGBA_UNORM_BLOCK:
        case RenderingDeviceCommons::DATA_FORMAT_BC1_RGBA_SRGB_BLOCK:
        case RenderingDeviceCommons::DATA_FORMAT_BC4_UNORM_BLOCK:
        case RenderingDeviceCommons::DATA_FORMAT_BC4_SNORM_BLOCK:
        case RenderingDeviceCommons::DATA_FORMAT_ETC2_R8G8B8_UNORM_BLOCK:
        case RenderingDeviceCommons::DATA_FORMAT_ETC2_R8G8B8_SRGB_BLOCK:
        case RenderingDeviceCommons::DATA_FORMAT_ETC2_R8G8B8A1_UNORM_BLOCK:
        case RenderingDeviceCommons::DATA_FORMAT_ETC2_R8G8B8A1_SRGB_BLOCK:
        case RenderingDeviceCommons::DATA_FORMAT_EAC_R11_UNORM_BLOCK:
        case RenderingDeviceCommons::DATA_FORMAT_EAC_R11_SNORM_BLOCK:
            return true;
        default:
            return false;
    }
}

void RenderingDeviceCommons::get_compressed_image_format_block_dimensions(DataFormat p_format, uint32_t &r_w,
                                                                          uint32_t &r_h) {
    // Every other ASTC footprint is sized as 4x4: the engine only ships 4x4 and 8x8.
    uint32_t dim = 1;
    // Tested before the general block check, which would also match 8x8 ASTC. Uncompressed formats
    // keep 1x1, so rounding to blocks changes nothing for them.
    if (_rd_format_is_astc_8x8(p_format)) {
        dim = 8;
    } else if (_rd_format_is_block_compressed(p_format)) {
        dim = 4;
    }
    r_w = dim;
    r_h = dim;
}

// Returns 8 for the half-byte block formats, 16 for the other block formats and 1 for uncompressed
// ones.
uint32_t RenderingDeviceCommons::get_compressed_image_format_block_byte_size(DataFormat p_format) const {
    if (_rd_format_has_half_byte_pixels(p_format)) {
        return 8;
    }
    if (_rd_format_is_block_compressed(p_format)) {
        return 16;
    }
    return 1;
}

// Sets the right shift applied to pixel size times pixel count. A 4x4 BC1 block is 16 >> 1 = 8
// bytes, an 8x8 ASTC block is 64 >> 2 = 16 bytes, and the other 4x4 blocks are 16 >> 0 = 16 bytes,
// which agrees with get_compressed_image_format_block_byte_size.
uint32_t RenderingDeviceCommons::get_compressed_image_format_pixel_rshift(DataFormat p_format) {
    if (_rd_format_has_half_byte_pixels(p_format)) {
        return 1;
    }
    if (_rd_format_is_astc_8x8(p_format)) {
        return 2;
    }
    return 0;
}

uint32_t RenderingDeviceCommons::get_image_format_required_size(DataFormat p_format, uint32_t p_width,
                                                                uint32_t p_height, uint32_t p_depth, uint32_t p_mipmaps,
                                                                uint32_t *r_blockw, uint32_t *r_blockh,
                                                                uint32_t *r_depth) {
    // At least one level is needed; zero logs an error and returns a size of 0.
    ERR_FAIL_COND_V(p_mipmaps == 0, 0);

    const uint32_t pixel_size = get_image_format_pixel_size(p_format);
    const uint32_t pixel_rshift = get_compressed_image_format_pixel_rshift(p_format);
    uint32_t blockw = 1;
    uint32_t blockh = 1;
    get_compressed_image_format_block_dimensions(p_format, blockw, blockh);

    uint32_t w = p_width;
    uint32_t h = p_height;
    uint32_t d = p_depth;
    uint32_t size = 0;
    // For an uncompressed format such as R8G8B8A8 at 4x4 with 3 mips, the sum is 64 + 16 + 4 = 84
    // bytes.
    for (uint32_t i = 0; i < p_mipmaps; i++) {
        // Rounds up to a whole number of blocks. BC1 at 10x6 gives bw 12 and bh 8, so (12 * 1 * 8)
        // >> 1 = 48 bytes, which is three by two blocks of 8 bytes.
        const uint32_t bw = (w + blockw - 1) - ((w + blockw - 1) % blockw);
        const uint32_t bh = (h + blockh - 1) - ((h + blockh - 1) % blockh);
        // Every depth slice of a level costs the same, and the total adds up all levels.
        size += ((bw * pixel_size * bh) >> pixel_rshift) * d;
        // These outputs are overwritten on each level, so after the loop they describe the last
        // mip.
        if (r_blockw) {
            *r_blockw = bw;
        }
        if (r_blockh) {
            *r_blockh = bh;
        }
        if (r_depth) {
            *r_depth = d;
        }
        // Halves each extent but never below one block, so compressed levels stay at least 4x4 (or
        // 8x8) and uncompressed ones stop at 1. BC1 at 10x6 becomes 5x4 at the next level.
        w = MAX(blockw, w >> 1);
        h = MAX(blockh, h >> 1);
        d = MAX(1u, d >> 1);
    }
    return size;
}

uint32_t RenderingDeviceCommons::get_image_required_mipmaps(uint32_t p_width, uint32_t p_height, uint32_t p_depth) {
    // Block size plays no part: the chain always runs down to 1x1x1.
    uint32_t w = p_width;
    uint32_t h = p_height;
    uint32_t d = p_depth;
    uint32_t count = 1;
    // Counts levels, the base included, until all three extents reach 1: 4x2x1 goes to 2x1 and
    // then 1x1, which gives 3.
    while (!(w == 1 && h == 1 && d == 1)) {
        w = MAX(1u, w >> 1);
        h = MAX(1u, h >> 1);
        d = MAX(1u, d >> 1);
        count++;
    }
    return count;
}

// The combined depth-stencil formats count as depth; S8_UINT on its own does not.
bool RenderingDeviceCommons::format_has_depth(DataFormat p_format) {
    switch (p_format) {
        case DATA_FORMAT_D16_UNORM:
        case DATA_FORMAT_X8_D24_UNORM_PACK32:
        case DATA_FORMAT_D32_SFLOAT:
        case DATA_FORMAT_D16_UNORM_S8_UINT:
        case DATA_FORMAT_D24_UNORM_S8_UINT:
        case DATA_FORMAT_D32_SFLOAT_S8_UINT:
            return true;
        default:
            return false;
    }
}

// The stencil-only format plus the three combined depth-stencil formats.
bool RenderingDeviceCommons::format_has_stencil(DataFormat p_format) {
    switch (p_format) {
        case DATA_FORMAT_S8_UINT:
        case DATA_FORMAT_D16_UNORM_S8_UINT:
        case DATA_FORMAT_D24_UNORM_S8_UINT:
        case DATA_FORMAT_D32_SFLOAT_S8_UINT:
            return true;
        default:
            return false;
    }
}

// Returns the bytes a vertex attribute of this format takes, or 0 when the format is not accepted
// as one. Everything before R8_UNORM and everything after R64G64B64A64_SFLOAT returns 0.
uint32_t RenderingDeviceCommons::get_format_vertex_size(DataFormat p_format) {
    const uint32_t f = uint32_t(p_format);
    if (f < DATA_FORMAT_R8_UNORM || f > DATA_FORMAT_R64G64B64A64_SFLOAT) {
        return 0;
    }
    if (f <= DATA_FORMAT_B8G8R8A8_SRGB) {
        // Groups of seven: UNORM, SNORM, USCALED, SSCALED, UINT, SINT, SRGB. Vertex fetch
        // reads whole 32-bit words, so every accepted 8-bit layout costs 4 bytes.
        const uint32_t kind = (f - DATA_FORMAT_R8_UNORM) % 7;
        // UNORM, SNORM, UINT and SINT pass, while USCALED, SSCALED and SRGB give 0. R8G8_SNORM is
        // at offset 8, so kind 1, which gives 4.
        return (kind == 0 || kind == 1 || kind == 4 || kind == 5) ? 4 : 0;
    }
    // Of the packed 32-bit formats, only this one is accepted; the others in the A8B8G8R8 and
    // 10-bit runs give 0.
    if (f == DATA_FORMAT_A2B10G10R10_UNORM_PACK32) {
        return 4;
    }
    if (f <= DATA_FORMAT_A2B10G10R10_SINT_PACK32) {
        return 0;
    }
    if (f <= DATA_FORMAT_R16G16B16A16_SFLOAT) {
        // Groups of seven: UNORM, SNORM, USCALED, SSCALED, UINT, SINT, SFLOAT.
        const uint32_t group = (f - DATA_FORMAT_R16_UNORM) / 7;
        const uint32_t kind = (f - DATA_FORMAT_R16_UNORM) % 7;
        if (kind == 2 || kind == 3) {
            return 0;
        }
        return group < 2 ? 4 : 8;
    }
    if (f <= DATA_FORMAT_R32G32B32A32_SFLOAT) {
        // Gives the same sizes as get_image_format_pixel_size does for the 32-bit run.
        return 4 * ((f - DATA_FORMAT_R32_UINT) / 3 + 1);
    }
    // Only the 64-bit run is left here: R64G64B64_SFLOAT is at offset 8, which gives 24 bytes.
    return 8 * ((f - DATA_FORMAT_R64_UINT) / 3 + 1);
}
