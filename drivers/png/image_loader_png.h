#pragma once

#include "core/io/image_loader.h"

// Loads ".png" files and installs the in-memory PNG decoders and the lossless
// "PNG " stream packer and unpacker into Image.
class ImageLoaderPNG : public ImageFormatLoader {
    static Vector<uint8_t> lossless_pack_png(const Ref<Image> &p_image);
    static Ref<Image> lossless_unpack_png(const Vector<uint8_t> &p_data);

public:
    // A complete PNG file in memory; null when it does not decode.
    static Ref<Image> load_mem_png(const uint8_t *p_png, int p_size);
    // A lossless stream: the four bytes "PNG " followed by a PNG file.
    static Ref<Image> unpack_mem_png(const uint8_t *p_png, int p_size);

    Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags,
                     float p_scale) override;
    void get_recognized_extensions(List<String> *p_extensions) const override;

    ImageLoaderPNG();
};
