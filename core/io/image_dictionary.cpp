/*
 * Moves an Image into and out of other forms: a Dictionary holding width, height, format name,
 * mipmap flag and byte buffer; a copy or a single mipmap level; and images decoded from in-memory
 * buffers by the registered loader functions. Every decode path ends in _take_over on the decoded
 * image, and each failure returns before that call, so a failed load leaves the image as it was.
 * The optional-module loaders report a missing function with its build option before looking at
 * the buffer, while PNG, JPG and WebP go straight to the shared buffer path.
 */
#include "core/io/image.h"

#include <cstring>

// --- Dictionary form -------------------------------------------------------------------

Dictionary Image::_get_data() const {
    Dictionary d;
    d["width"] = width;
    d["height"] = height;
    // The format is stored by name, not by enum value; _set_data maps the name back by searching
    // every format.
    d["format"] = get_format_name(format);
    d["mipmaps"] = mipmaps;
    d["data"] = data;
    return d;
}

void Image::_set_data(const Dictionary &p_data) {
    // All five keys must be present; a missing one reports an error and leaves the image
    // untouched.
    ERR_FAIL_COND(!p_data.has("width"));
    ERR_FAIL_COND(!p_data.has("height"));
    ERR_FAIL_COND(!p_data.has("format"));
    ERR_FAIL_COND(!p_data.has("mipmaps"));
    ERR_FAIL_COND(!p_data.has("data"));

    const int dwidth = p_data["width"];
    const int dheight = p_data["height"];
    const String dformat = p_data["format"];
    const bool dmipmaps = p_data["mipmaps"];
    const Vector<uint8_t> ddata = p_data["data"];

    // FORMAT_MAX marks "no match": the first format whose name equals dformat wins, so an unknown
    // or misspelled name leaves ddformat at FORMAT_MAX and fails below.
    Format ddformat = FORMAT_MAX;
    for (int i = 0; i < FORMAT_MAX; i++) {
        if (dformat == get_format_name(Format(i))) {
            ddformat = Format(i);
            break;
        }
    }
    ERR_FAIL_COND(ddformat == FORMAT_MAX);

    // Checks the sizes and the byte count, reporting and keeping the image as
    // it was when they do not fit.
    initialize_data(dwidth, dheight, dmipmaps, ddformat, ddata);
}

// --- Copies ------------------------------------------------------------------------------

void Image::copy_internals_from(const Ref<Image> &p_image) {
    ERR_FAIL_COND_MSG(p_image.is_null(), "Cannot copy image internals: invalid Image object.");
    // A null reference is reported and this image keeps its contents; otherwise this image adopts
    // p_image through _take_over.
    _take_over(*p_image.ptr());
}

Ref<Resource> Image::_duplicate(const DuplicateParams &p_params) const {
    (void)p_params; // an image holds no sub-resources
    Ref<Image> copy;
    copy.instantiate();
    // The buffer is copy-on-write: the copy shares it until either side writes.
    copy->_take_over(*this);
    return copy;
}

Ref<Image> Image::get_image_from_mipmap(int p_mipmap) const {
    int64_t offset = 0;
    int64_t size = 0;
    int w = 0;
    int h = 0;
    // get_mipmap_offset_size_and_dimensions supplies the offset, byte size and dimensions of level
    // p_mipmap. The level's bytes are then copied into a new Vector, so the returned image does
    // not share this buffer.
    get_mipmap_offset_size_and_dimensions(p_mipmap, offset, size, w, h);

    Vector<uint8_t> level;
    level.resize(size);
    // With size 0 the copy is skipped, and the result has the level's dimensions but no bytes.
    if (size > 0) {
        memcpy(level.ptrw(), data.ptr() + offset, size_t(size));
    }
    Ref<Image> image;
    image.instantiate();
    image->width = w;
    image->height = h;
    image->format = format;
    image->data = level;
    // The result is a single level, whatever chain this image has.
    image->mipmaps = false;
    return image;
}

// --- Decoding from memory ------------------------------------------------------------------

Image::Image(const uint8_t *p_bytes, int p_size) {
    // Decoders are tried in the order PNG, JPG, WebP, and a null entry is passed over. A null
    // decode result leaves the image empty, so the next decoder is tried. The loop stops at the
    // first decoder that leaves the image non-empty.
    const ImageMemLoadFunc decoders[] = {_png_mem_loader_func, _jpg_mem_loader_func, _webp_mem_loader_func};
    for (ImageMemLoadFunc decoder : decoders) {
        if (!is_empty()) {
            break;
        }
        if (decoder) {
            copy_internals_from(decoder(p_bytes, p_size));
        }
    }
}

Error Image::_load_from_buffer(const Vector<uint8_t> &p_buffer, ImageMemLoadFunc p_loader) {
    // The size is passed to the loader as an int. An empty buffer or a null loader gives
    // ERR_INVALID_PARAMETER, and a null decode result gives ERR_PARSE_ERROR; in each of these
    // cases the image is unchanged.
    const int buffer_size = int(p_buffer.size());
    ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
    ERR_FAIL_NULL_V(p_loader, ERR_INVALID_PARAMETER);
    const Ref<Image> image = p_loader(p_buffer.ptr(), buffer_size);
    ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);
    _take_over(*image.ptr());
    return OK;
}

// The modules of these formats are optional: a missing one is named before
// the buffer is looked at.
Error Image::_load_from_optional_module(const Vector<uint8_t> &p_buffer, ImageMemLoadFunc p_loader,
                                        const char *p_hook_name, const char *p_module_message) {
    // A null loader gives ERR_UNAVAILABLE, with the hook name and the build-option message. This
    // replaces the ERR_INVALID_PARAMETER that _load_from_buffer would return for the same null.
    if (unlikely(p_loader == nullptr)) {
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Parameter \"") + p_hook_name + "\" is null.",
                         String(p_module_message));
        return ERR_UNAVAILABLE;
    }
    return _load_from_buffer(p_buffer, p_loader);
}

Error Image::load_png_from_buffer(const Vector<uint8_t> &p_array) {
    return _load_from_buffer(p_array, _png_mem_loader_func);
}

Error Image::load_jpg_from_buffer(const Vector<uint8_t> &p_array) {
    return _load_from_buffer(p_array, _jpg_mem_loader_func);
}

Error Image::load_webp_from_buffer(const Vector<uint8_t> &p_array) {
    return _load_from_buffer(p_array, _webp_mem_loader_func);
}

// TGA, BMP, KTX, DDS and EXR all take the optional-module path; each message names the SCons
// option that enables that module.
Error Image::load_tga_from_buffer(const Vector<uint8_t> &p_array) {
    return _load_from_optional_module(p_array, _tga_mem_loader_func, "_tga_mem_loader_func",
                                      "The TGA module isn't enabled. Recompile the Zyrel editor or export template "
                                      "binary with the `module_tga_enabled=yes` SCons option.");
}

Error Image::load_bmp_from_buffer(const Vector<uint8_t> &p_array) {
    return _load_from_optional_module(p_array, _bmp_mem_loader_func, "_bmp_mem_loader_func",
                                      "The BMP module isn't enabled. Recompile the Zyrel editor or export template "
                                      "binary with the `module_bmp_enabled=yes` SCons option.");
}

Error Image::load_ktx_from_buffer(const Vector<uint8_t> &p_array) {
    return _load_from_optional_module(p_array, _ktx_mem_loader_func, "_ktx_mem_loader_func",
                                      "The KTX module isn't enabled. Recompile the Zyrel editor or export template "
                                      "binary with the `module_ktx_enabled=yes` SCons option.");
}

Error Image::load_dds_from_buffer(const Vector<uint8_t> &p_array) {
    return _load_from_optional_module(p_array, _dds_mem_loader_func, "_dds_mem_loader_func",
                                      "The DDS module isn't enabled. Recompile the Zyrel editor or export template "
                                      "binary with the `module_dds_enabled=yes` SCons option.");
}

Error Image::load_exr_from_buffer(const Vector<uint8_t> &p_array) {
    return _load_from_optional_module(p_array, _exr_mem_loader_func, "_exr_mem_loader_func",
                                      "The TinyEXR module isn't enabled. Recompile the Zyrel editor or export "
                                      "template binary with the `tinyexr_export_templates=yes` SCons option.");
}

Error Image::load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale) {
    // SVG has its own path because its loader takes a scale. The module check comes first, then
    // the same empty-buffer and null-result errors as _load_from_buffer.
    ERR_FAIL_NULL_V_MSG(_svg_scalable_mem_loader_func, ERR_UNAVAILABLE,
                        "The SVG module isn't enabled. Recompile the Zyrel editor or export template binary with the "
                        "`module_svg_enabled=yes` SCons option.");
    const int buffer_size = int(p_array.size());
    ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
    const Ref<Image> image = _svg_scalable_mem_loader_func(p_array.ptr(), buffer_size, p_scale);
    ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);
    _take_over(*image.ptr());
    return OK;
}

Error Image::load_svg_from_string(const String &p_svg_str, float p_scale) {
    // The string is encoded as UTF-8 bytes, so when the SVG loader is present an empty string
    // becomes an empty buffer and returns ERR_INVALID_PARAMETER.
    return load_svg_from_buffer(p_svg_str.to_utf8_buffer(), p_scale);
}
