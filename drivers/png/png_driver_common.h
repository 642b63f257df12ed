#pragma once

#include "core/io/image.h"

// The two PNG operations every PNG path of the engine goes through, over
// libpng's simplified (png_image) interface. Stateless and re-entrant.
namespace PNGDriverCommon {

// Decodes the complete PNG file in p_source into p_image (its content is
// replaced). p_force_linear takes 16-bit samples of files without gamma
// information as linear light instead of sRGB.
Error png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image);

// Appends the PNG file of p_image to p_buffer, keeping what it held before.
// p_image is left as it is; conversions happen on a copy.
Error image_to_png(const Ref<Image> &p_image, Vector<uint8_t> &p_buffer);

} // namespace PNGDriverCommon
