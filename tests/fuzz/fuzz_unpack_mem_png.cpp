// Feeds arbitrary bytes to the lossless "PNG " stream unpacker, once as they
// are and once behind the magic. What unpacks packs again to a stream that
// unpacks to the same pixels.
#include "core/core_globals.h"
#include "core/register_core_types.h"
#include "drivers/png/image_loader_png.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool fuzz_unpack_png_setup_done = false;

void fuzz_unpack_png_setup() {
    if (fuzz_unpack_png_setup_done) {
        return;
    }
    fuzz_unpack_png_setup_done = true;
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    register_core_types();
    // The constructor installs the packer and unpacker hooks.
    Ref<ImageLoaderPNG> loader;
    loader.instantiate();
}

void fuzz_unpack_png_check(const Ref<Image> &p_image) {
    if (p_image.is_null()) {
        return;
    }
    if (p_image->is_empty() || p_image->get_data_size() > (1 << 16)) {
        return;
    }
    const Vector<uint8_t> packed = Image::png_packer(p_image);
    if (packed.size() < 4 || memcmp(packed.ptr(), "PNG ", 4) != 0) {
        abort();
    }
    const Ref<Image> back = Image::png_unpacker(packed);
    if (back.is_null() || back->get_data() != p_image->get_data() || back->get_format() != p_image->get_format()) {
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    fuzz_unpack_png_setup();
    if (p_size > (1 << 22)) {
        return 0;
    }
    fuzz_unpack_png_check(ImageLoaderPNG::unpack_mem_png(p_data, int(p_size)));

    Vector<uint8_t> stream;
    stream.resize(p_size + 4);
    memcpy(stream.ptrw(), "PNG ", 4);
    if (p_size) {
        memcpy(stream.ptrw() + 4, p_data, p_size);
    }
    fuzz_unpack_png_check(Image::png_unpacker(stream));
    return 0;
}
