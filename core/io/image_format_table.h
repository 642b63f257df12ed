#pragma once

#include "core/io/image.h"

// How the channels of an uncompressed format are stored. Resizing, mipmaps and
// conversion pick their kernels from this and the channel count.
enum class ImageComponent : uint8_t {
    U8,     // unsigned byte, 0..255 meaning 0..1
    F32,    // IEEE single
    F16,    // IEEE half
    U16,    // unsigned 16-bit, normalised (0..65535 meaning 0..1) or integer
    PACKED, // one word holding every channel (4444, 565, RGBE9995)
    BLOCK,  // GPU block compression
};

// Formats whose conversions among each other only move raw channel values.
enum class ImageFamily : uint8_t {
    NONE,
    BYTE,
    FLOAT,
    HALF,
    UNORM16,
    UINT16,
};

struct ImageFormatInfo {
    const char *name;
    uint8_t pixel_size;
    uint8_t block;
    uint8_t rshift;
    ImageComponent component;
    uint8_t channels;
    ImageFamily family;
};

// The row of a format; values beyond the table get a row of size 0, block 1,
// with no pixel coding.
const ImageFormatInfo &image_format_info(Image::Format p_format);

// The pixel-count check of the size checks, reported with the expression as
// callers write it while the product itself is formed in 64 bits, so no pair
// of sizes within the width and height limits passes it by overflow.
#define IMAGE_FAIL_PIXEL_COUNT(m_width, m_height, m_retval, m_msg)                                                     \
    if (unlikely(int64_t(m_width) * int64_t(m_height) > int64_t(Image::MAX_PIXELS))) {                                 \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                                             \
                         "Condition \"" #m_width " * " #m_height " > MAX_PIXELS\" is true.", m_msg);                   \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

// Clamp before a float-to-integer cast: a NaN gives the lower bound, so the
// cast never sees a value outside the target's range.
template <typename T>
constexpr T image_clamp(T p_value, T p_min, T p_max) {
    return p_value >= p_min ? (p_value > p_max ? p_max : p_value) : p_min;
}
