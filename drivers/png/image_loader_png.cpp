/*
 * Implements the PNG image loader. Files are read whole into memory and decoded by the shared PNG
 * driver. The constructor installs four static hooks on Image, so in-memory decoding and the
 * lossless packing work without going through a loader object. The lossless format is a plain PNG
 * file behind a four-byte "PNG " magic: packing writes the magic and lets the encoder append the
 * file, and unpacking checks the magic and strips it before decoding.
 */
#include "drivers/png/image_loader_png.h"

#include "drivers/png/png_driver_common.h"

Error ImageLoaderPNG::load_image(Ref<Image> p_image, Ref<FileAccess> f,
                                 BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
    const uint64_t buffer_size = f->get_length();
    Vector<uint8_t> file_buffer;
    const Error err = file_buffer.resize(buffer_size);
    if (err) {
        return err;
    }
    {
        uint8_t *writer = file_buffer.ptrw();
        // The whole file is buffered because png_to_image decodes only from memory.
        f->get_buffer(writer, buffer_size);
    }
    const uint8_t *reader = file_buffer.ptr();
    return PNGDriverCommon::png_to_image(reader, buffer_size, p_flags.has_flag(FLAG_FORCE_LINEAR), p_image);
}

void ImageLoaderPNG::get_recognized_extensions(List<String> *p_extensions) const {
    p_extensions->push_back("png");
}

Ref<Image> ImageLoaderPNG::load_mem_png(const uint8_t *p_png, int p_size) {
    Ref<Image> img;
    img.instantiate();
    // In-memory PNGs are never forced linear, so 16-bit samples without gamma information are
    // taken as sRGB.
    const Error err = PNGDriverCommon::png_to_image(p_png, p_size, false, img);
    ERR_FAIL_COND_V(err, Ref<Image>());
    return img;
}

Ref<Image> ImageLoaderPNG::unpack_mem_png(const uint8_t *p_png, int p_size) {
    // A stream shorter than four bytes cannot hold the magic. For example, a size of 10 passes,
    // the magic is checked, and the remaining 6 bytes are decoded.
    ERR_FAIL_COND_V(p_size < 4, Ref<Image>());
    ERR_FAIL_COND_V(p_png[0] != 'P' || p_png[1] != 'N' || p_png[2] != 'G' || p_png[3] != ' ', Ref<Image>());
    return load_mem_png(&p_png[4], p_size - 4);
}

Ref<Image> ImageLoaderPNG::lossless_unpack_png(const Vector<uint8_t> &p_data) {
    return unpack_mem_png(p_data.ptr(), p_data.size());
}

Vector<uint8_t> ImageLoaderPNG::lossless_pack_png(const Ref<Image> &p_image) {
    Vector<uint8_t> out_buffer;
    // The magic first; the encoder appends the PNG after it.
    if (out_buffer.resize(4) != OK) {
        ERR_FAIL_V(Vector<uint8_t>());
    }
    uint8_t *writer = out_buffer.ptrw();
    writer[0] = 'P';
    writer[1] = 'N';
    writer[2] = 'G';
    writer[3] = ' ';
    // image_to_png appends to what the buffer already holds, so the PNG lands right after the
    // magic, at offset 4.
    if (PNGDriverCommon::image_to_png(p_image, out_buffer) != OK) {
        ERR_FAIL_V(Vector<uint8_t>());
    }
    return out_buffer;
}

ImageLoaderPNG::ImageLoaderPNG() {
    Image::_png_mem_loader_func = load_mem_png;
    Image::_png_mem_unpacker_func = unpack_mem_png;
    Image::png_unpacker = lossless_unpack_png;
    Image::png_packer = lossless_pack_png;
}
