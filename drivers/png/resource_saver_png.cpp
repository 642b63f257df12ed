/*
 * Implements the PNG resource saver. A resource is accepted only when it is an ImageTexture. Its
 * image is encoded to PNG in memory by the shared driver, and only then written to disk. The
 * static image savers serve both save() and the hooks the constructor installs on Image, so Image
 * can save PNG files or buffers without going through the resource saver.
 */
#include "drivers/png/resource_saver_png.h"

#include "core/io/file_access.h"
#include "core/variant/vformat.h"
#include "drivers/png/png_driver_common.h"

namespace resource_saver_png_detail {

// The texture classes live above the core; an ImageTexture is reached
// through its bound methods until they can be called directly.
class ImageTextureAccess {
    // Stays null unless the constructor was given a valid ImageTexture, so is_null() doubles as
    // the type check.
    Ref<Resource> resource;

public:
    explicit ImageTextureAccess(const Ref<Resource> &p_resource) {
        if (p_resource.is_valid() && p_resource->is_class("ImageTexture")) {
            resource = p_resource;
        }
    }
    bool is_null() const { return resource.is_null(); }
    // Returns itself so call sites read like a Ref, as in texture->get_width().
    const ImageTextureAccess *operator->() const { return this; }
    // These are dynamic calls by method name, and the Variant result converts to the declared
    // return type.
    int get_width() const { return resource->call("get_width"); }
    Ref<Image> get_image() const { return resource->call("get_image"); }
};

} // namespace resource_saver_png_detail

Error ResourceSaverPNG::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
    const resource_saver_png_detail::ImageTextureAccess texture(p_resource);
    ERR_FAIL_COND_V_MSG(texture.is_null(), ERR_INVALID_PARAMETER, "Can't save invalid texture as PNG.");
    // A zero width counts as empty, and the image is not fetched in that case.
    ERR_FAIL_COND_V_MSG(!texture->get_width(), ERR_INVALID_PARAMETER, "Can't save empty texture as PNG.");
    return save_image(p_path, texture->get_image());
}

Error ResourceSaverPNG::save_image(const String &p_path, const Ref<Image> &p_img) {
    Vector<uint8_t> buffer;
    Error err = PNGDriverCommon::image_to_png(p_img, buffer);
    ERR_FAIL_COND_V_MSG(err, err, "Can't convert image to PNG.");
    // Opened only once the PNG is complete, so a failed encode leaves no file.
    Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
    ERR_FAIL_COND_V_MSG(err, err, vformat("Can't save PNG at path: '%s'.", p_path));

    file->store_buffer(buffer.ptr(), buffer.size());
    // Both OK and ERR_FILE_EOF count as success. Any other error after the store makes the save
    // report ERR_CANT_CREATE.
    if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
        return ERR_CANT_CREATE;
    }
    return OK;
}

Vector<uint8_t> ResourceSaverPNG::save_image_to_buffer(const Ref<Image> &p_img) {
    Vector<uint8_t> buffer;
    const Error err = PNGDriverCommon::image_to_png(p_img, buffer);
    ERR_FAIL_COND_V_MSG(err, Vector<uint8_t>(), "Can't convert image to PNG.");
    return buffer;
}

// Uses the same class-name test as the texture wrapper, so save() accepts exactly what recognize()
// reports.
bool ResourceSaverPNG::recognize(const Ref<Resource> &p_resource) const {
    return p_resource.is_valid() && p_resource->is_class("ImageTexture");
}

void ResourceSaverPNG::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
    if (recognize(p_resource)) {
        p_extensions->push_back("png");
    }
}

ResourceSaverPNG::ResourceSaverPNG() {
    Image::save_png_func = &save_image;
    Image::save_png_buffer_func = &save_image_to_buffer;
}
