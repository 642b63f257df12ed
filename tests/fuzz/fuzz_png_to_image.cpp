// Feeds arbitrary bytes to the PNG decoder, with and without the force-linear
// flag. A decoded image has one of the four 8-bit formats, no mipmaps and
// exactly its pixels' bytes, and it encodes and decodes again unchanged; a
// failed decode leaves the image as it was.
#include "core/core_globals.h"
#include "core/register_core_types.h"
#include "drivers/png/png_driver_common.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool fuzz_png_setup_done = false;

void fuzz_png_setup() {
    if (fuzz_png_setup_done) {
        return;
    }
    fuzz_png_setup_done = true;
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    register_core_types();
}

void fuzz_png_check(const Ref<Image> &p_image) {
    const Image::Format format = p_image->get_format();
    if (format != Image::FORMAT_L8 && format != Image::FORMAT_LA8 && format != Image::FORMAT_RGB8 &&
        format != Image::FORMAT_RGBA8) {
        abort();
    }
    if (p_image->has_mipmaps() ||
        p_image->get_data_size() !=
            Image::get_image_data_size(p_image->get_width(), p_image->get_height(), format, false)) {
        abort();
    }
    // Round trips stay cheap: only small images are encoded again.
    if (p_image->get_data_size() > (1 << 16)) {
        return;
    }
    Vector<uint8_t> png;
    if (PNGDriverCommon::image_to_png(p_image, png) != OK) {
        abort();
    }
    Ref<Image> back;
    back.instantiate();
    if (PNGDriverCommon::png_to_image(png.ptr(), png.size(), false, back) != OK || back->get_format() != format ||
        back->get_data() != p_image->get_data()) {
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    fuzz_png_setup();
    for (bool force_linear : {false, true}) {
        Ref<Image> image;
        image.instantiate();
        const Error err = PNGDriverCommon::png_to_image(p_data, p_size, force_linear, image);
        if (err == OK) {
            fuzz_png_check(image);
        } else if (!image->is_empty()) {
            abort();
        }
    }
    return 0;
}
