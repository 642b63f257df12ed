// Builds an image's dictionary form from arbitrary bytes (sizes, a format name,
// the mipmap flag, the pixel bytes, and which keys are present) and hands it
// to _set_data. A dictionary that is accepted must hold exactly the bytes its
// layout needs and come back unchanged through _get_data; one that is refused
// must leave the image as it was. A few operations then run on the result.
#include "core/core_globals.h"
#include "core/io/image.h"
#include "core/register_core_types.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct FuzzImageReader {
    const uint8_t *data;
    size_t size;

    template <typename T>
    T take() {
        T value{};
        const size_t n = size < sizeof(T) ? size : sizeof(T);
        memcpy(&value, data, n);
        data += n;
        size -= n;
        return value;
    }
};

Dictionary fuzz_image_dictionary(FuzzImageReader &r_in) {
    const uint8_t keys = r_in.take<uint8_t>();
    // Small sizes are the interesting ones; a flag bit lets any int through.
    const uint8_t wide = r_in.take<uint8_t>();
    int32_t width = r_in.take<int32_t>();
    int32_t height = r_in.take<int32_t>();
    if (!(wide & 1)) {
        width %= 33;
        height %= 33;
    }
    const uint8_t format_pick = r_in.take<uint8_t>();
    String format_name;
    if (format_pick < 200) {
        format_name = Image::get_format_name(Image::Format(format_pick % Image::FORMAT_MAX));
    } else {
        const uint8_t length = r_in.take<uint8_t>() % 16;
        for (int i = 0; i < length; i++) {
            format_name += char32_t(r_in.take<uint8_t>());
        }
    }
    const bool mipmaps = r_in.take<uint8_t>() & 1;
    Vector<uint8_t> bytes;
    bytes.resize(int64_t(r_in.size));
    if (r_in.size) {
        memcpy(bytes.ptrw(), r_in.data, r_in.size);
    }

    Dictionary d;
    const Variant values[] = {width, height, format_name, mipmaps, bytes};
    const char *names[] = {"width", "height", "format", "mipmaps", "data"};
    for (int i = 0; i < 5; i++) {
        // Bits 0-4 drop a key; bits 5-7 give one key a value of another type.
        if (keys & (1 << i) && keys & 0x80) {
            continue;
        }
        d[names[i]] = values[i];
    }
    if ((keys & 0x60) == 0x60) {
        d[names[keys % 5]] = Variant(1.5);
    }
    return d;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    register_core_types();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    FuzzImageReader in{p_data, p_size};
    const Dictionary d = fuzz_image_dictionary(in);

    Ref<Image> image = Image::create_from_data(1, 1, false, Image::FORMAT_L8, Vector<uint8_t>({7}));
    image->_set_data(d);
    if (image->get_size() == Vector2i(1, 1) && image->get_format() == Image::FORMAT_L8 &&
        image->get_data() == Vector<uint8_t>({7})) {
        return 0; // refused (or the same one-pixel image)
    }
    const Image::Format format = image->get_format();
    if (image->get_data_size() !=
        Image::get_image_data_size(image->get_width(), image->get_height(), format, image->has_mipmaps())) {
        abort();
    }
    const Dictionary back = image->_get_data();
    if (Vector<uint8_t>(back["data"]) != Vector<uint8_t>(d["data"]) || String(back["format"]) != String(d["format"])) {
        abort();
    }

    if (!image->is_compressed()) {
        image->get_pixel(image->get_width() - 1, image->get_height() - 1);
        image->fill_rect(Rect2i(-1, -1, 3, 3), Color(1, 0.5f, 0.25f, 0.5f));
        image->blend_rect(image, Rect2i(0, 0, image->get_width(), image->get_height()), Vector2i(1, 1));
        if (image->get_width() * image->get_height() <= 64 * 64) {
            image->generate_mipmaps();
        }
    }
    return 0;
}
