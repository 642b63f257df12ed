/*
 * Works out the byte layout of images and their mipmap chains from a per-format table, and builds
 * image buffers after checking sizes and formats. It also checks the slice lists of 3-D textures,
 * reads and writes single pixels, and hands saving, compression and decompression to function
 * pointers that may be null. Every byte count comes from image_level_size, which rounds each side
 * up to the format's block edge. The chain functions then sum levels while halving each side down
 * to 1, whereas the instance accessor floors the sides at the block edge. Setters assign the
 * members only after all checks pass, so a rejected call leaves the image as it was.
 */
#include "core/io/image.h"

#include "core/config/project_settings.h"
#include "core/io/image_format_table.h"
#include "core/object/class_db.h"
#include "core/variant/vformat.h"

// --- Format queries ---------------------------------------------------------------

int Image::get_format_pixel_size(Format p_format) {
    return image_format_info(p_format).pixel_size;
}

int Image::get_format_block_size(Format p_format) {
    return image_format_info(p_format).block;
}

int Image::get_format_pixel_rshift(Format p_format) {
    // The shift divides the pixels-times-pixel_size product in image_level_size, so a format with
    // rshift 1 stores half its pixel_size per pixel.
    return image_format_info(p_format).rshift;
}

void Image::get_format_min_pixel_size(Format p_format, int &r_width, int &r_height) {
    // Blocks are square, so the block edge is the minimum for both sides.
    r_width = image_format_info(p_format).block;
    r_height = r_width;
}

bool Image::is_format_compressed(Format p_format) {
    // Relies on the enum order: compressed formats are exactly the values from FORMAT_DXT1 through
    // FORMAT_ASTC_8x8_HDR, so a new compressed format must be placed inside that range.
    return p_format >= FORMAT_DXT1 && p_format <= FORMAT_ASTC_8x8_HDR;
}

String Image::get_format_name(Format p_format) {
    // An out-of-range format yields an empty String with an error, before the table is indexed.
    ERR_FAIL_INDEX_V(p_format, FORMAT_MAX, String());
    return String(image_format_info(p_format).name);
}

// --- Chain layout ---------------------------------------------------------------------

namespace {

// Bytes of one level: each side rounded up to the block edge. Formed in 64
// bits so that no pair of int sizes can overflow the product.
int64_t image_level_size(const ImageFormatInfo &p_info, int64_t p_width, int64_t p_height) {
    const int64_t block = p_info.block;
    // With block 1 the remainder is always 0 and the sides pass through. With block 4, pixel_size
    // 1 and rshift 1, a 5x3 level rounds to 8x4 and takes (8*4*1)>>1 = 16 bytes.
    const int64_t w = p_width % block ? p_width + (block - p_width % block) : p_width;
    const int64_t h = p_height % block ? p_height + (block - p_height % block) : p_height;
    return (w * h * p_info.pixel_size) >> p_info.rshift;
}

} // namespace

// A negative p_mipmaps sums the whole chain down to 1x1; otherwise it sums p_mipmaps + 1 levels.
// The optional width and height pointers receive the dimensions after the last halving, which are
// those of the level just past the summed ones.
int64_t Image::_get_dst_image_size(int p_width, int p_height, Format p_format, int &r_mipmaps, int p_mipmaps,
                                   int *r_mm_width, int *r_mm_height) {
    const ImageFormatInfo &info = image_format_info(p_format);
    int64_t total = 0;
    int levels = 0;
    int w = p_width;
    int h = p_height;
    for (;;) {
        total += image_level_size(info, w, h);
        // Trace for 4x4 with -1: it adds 4x4, then 2x2 (levels 1), then 1x1 (levels 2) and stops,
        // so r_mipmaps is 2. A 1x1 image stops at once with levels 0 and the pointers unwritten.
        if (p_mipmaps < 0 && w == 1 && h == 1) {
            break;
        }
        // Sides never drop below 1, so a fixed count that reaches past 1x1 keeps adding 1x1
        // levels.
        w = MAX(1, w >> 1);
        h = MAX(1, h >> 1);
        if (r_mm_width) {
            *r_mm_width = w;
        }
        if (r_mm_height) {
            *r_mm_height = h;
        }
        // With p_mipmaps 0 only level 0 is summed, but the pointers have already received the
        // halved size of level 1.
        if (p_mipmaps >= 0 && levels == p_mipmaps) {
            break;
        }
        levels++;
    }
    // For the full chain this is the number of levels below the base; for a fixed count it echoes
    // p_mipmaps.
    r_mipmaps = p_mipmaps < 0 ? levels : p_mipmaps;
    return total;
}

int64_t Image::get_image_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps) {
    int levels = 0;
    // true asks for the full chain (-1), false for the base level alone (0).
    return _get_dst_image_size(p_width, p_height, p_format, levels, p_mipmaps ? -1 : 0);
}

int Image::get_image_required_mipmaps(int p_width, int p_height, Format p_format) {
    int levels = 0;
    _get_dst_image_size(p_width, p_height, p_format, levels);
    return levels;
}

int64_t Image::get_image_mipmap_offset(int p_width, int p_height, Format p_format, int p_mipmap) {
    // Level 0, and any negative index, starts at offset 0 and needs no summing.
    if (p_mipmap <= 0) {
        return 0;
    }
    int levels = 0;
    // Summing levels 0 to p_mipmap - 1 gives where p_mipmap starts. With block 1, pixel_size 4 and
    // rshift 0, level 2 of an 8x8 image starts at 8*8*4 + 4*4*4 = 320.
    return _get_dst_image_size(p_width, p_height, p_format, levels, p_mipmap - 1);
}

int64_t Image::get_image_mipmap_offset_and_dimensions(int p_width, int p_height, Format p_format, int p_mipmap,
                                                      int &r_width, int &r_height) {
    if (p_mipmap <= 0) {
        r_width = p_width;
        r_height = p_height;
        return 0;
    }
    int levels = 0;
    // The pointers end at the dimensions of level p_mipmap, because they are written after each
    // halving.
    return _get_dst_image_size(p_width, p_height, p_format, levels, p_mipmap - 1, &r_width, &r_height);
}

int Image::get_mipmap_count() const {
    // Without mipmaps the count is 0; otherwise it is the number of levels below the base.
    return mipmaps ? get_image_required_mipmaps(width, height, format) : 0;
}

void Image::get_mipmap_offset_size_and_dimensions(int p_mipmap, int64_t &r_offset, int64_t &r_size, int &r_width,
                                                  int &r_height) const {
    const ImageFormatInfo &info = image_format_info(format);
    // Small levels of a block format are accounted (and reported) at the block edge.
    const int min_size = info.block;
    int64_t offset = 0;
    int w = width;
    int h = height;
    for (int i = 0; i < p_mipmap; i++) {
        offset += image_level_size(info, w, h);
        w = MAX(min_size, w >> 1);
        h = MAX(min_size, h >> 1);
    }
    r_offset = offset;
    r_size = image_level_size(info, w, h);
    r_width = w;
    r_height = h;
}

int64_t Image::get_mipmap_offset(int p_mipmap) const {
    // Valid indices run from 0 to the mipmap count inclusive, so an image without mipmaps accepts
    // only 0. Other indices log an error and return -1.
    ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, -1);
    int64_t offset = 0;
    int64_t size = 0;
    int w = 0;
    int h = 0;
    get_mipmap_offset_size_and_dimensions(p_mipmap, offset, size, w, h);
    return offset;
}

void Image::get_mipmap_offset_and_size(int p_mipmap, int64_t &r_offset, int64_t &r_size) const {
    int w = 0;
    int h = 0;
    get_mipmap_offset_size_and_dimensions(p_mipmap, r_offset, r_size, w, h);
}

// --- Creation ------------------------------------------------------------------------------

// The argument checks shared by both initialisers, reported from the
// initialiser itself.
#define IMAGE_CHECK_SIZE_ARGUMENTS()                                                                                   \
    ERR_FAIL_COND_MSG(p_width <= 0,                                                                                    \
                      vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", p_width));       \
    ERR_FAIL_COND_MSG(p_height <= 0,                                                                                   \
                      vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", p_height));     \
    ERR_FAIL_COND_MSG(                                                                                                 \
        p_width > MAX_WIDTH,                                                                                           \
        vformat("The Image width specified (%d pixels) cannot be greater than %d pixels.", p_width, MAX_WIDTH));       \
    ERR_FAIL_COND_MSG(                                                                                                 \
        p_height > MAX_HEIGHT,                                                                                         \
        vformat("The Image height specified (%d pixels) cannot be greater than %d pixels.", p_height, MAX_HEIGHT));    \
    IMAGE_FAIL_PIXEL_COUNT(                                                                                            \
        p_width, p_height, ,                                                                                           \
        vformat("Too many pixels for Image. Maximum is %dx%d = %d pixels.", MAX_WIDTH, MAX_HEIGHT, MAX_PIXELS));       \
    ERR_FAIL_INDEX_MSG(p_format, FORMAT_MAX,                                                                           \
                       vformat("The Image format specified (%d) is out of range. See Image's Format enum.", p_format))

// mipmaps is set before the checks run, so it holds p_use_mipmaps even when initialize_data
// rejects the arguments.
Image::Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format) : mipmaps(p_use_mipmaps) {
    initialize_data(p_width, p_height, p_use_mipmaps, p_format);
}

Image::Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data)
    : mipmaps(p_use_mipmaps) {
    initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
    // Each failing check in the macro logs and returns from this void function before any member
    // changes.
    IMAGE_CHECK_SIZE_ARGUMENTS();
    const int64_t size = get_image_data_size(p_width, p_height, p_format, p_use_mipmaps);
    Vector<uint8_t> bytes;
    // An allocation failure reports the requested byte count and returns with the old buffer and
    // members intact.
    ERR_FAIL_COND_MSG(bytes.resize(size) != OK, vformat("Could not allocate %d bytes for the image.", size));
    // A fresh vector is zero-filled by its resize; the buffer is not shared yet.
    data = bytes;
    // The members change only after the buffer exists, so a failed call leaves the previous image
    // in place.
    width = p_width;
    height = p_height;
    mipmaps = p_use_mipmaps;
    format = p_format;
}

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format,
                            const Vector<uint8_t> &p_data) {
    IMAGE_CHECK_SIZE_ARGUMENTS();
    int levels = 0;
    // This is the same computation as get_image_data_size, but the level count is kept for the
    // error message.
    const int64_t size = _get_dst_image_size(p_width, p_height, p_format, levels, p_use_mipmaps ? -1 : 0);
    // The supplied data must match the expected size exactly; shorter and longer buffers are both
    // rejected.
    if (unlikely(p_data.size() != size)) {
        String description = get_format_name(p_format);
        if (!p_use_mipmaps) {
            description += " without mipmaps";
        } else if (levels == 1) {
            description += " with 1 mipmap";
        } else {
            description += vformat(" with %d mipmaps", levels);
        }
        // The third factor is the table's pixel_size alone; the expected byte count also reflects
        // block rounding, rshift and mipmaps.
        const String dimensions =
            vformat("%dx%dx%d (%s)", p_width, p_height, get_format_pixel_size(p_format), description);
        ERR_FAIL_MSG(vformat("Expected Image data size of %s = %d bytes, got %d bytes instead.", dimensions, size,
                             p_data.size()));
    }
    height = p_height;
    width = p_width;
    format = p_format;
    data = p_data;
    mipmaps = p_use_mipmaps;
}

#undef IMAGE_CHECK_SIZE_ARGUMENTS

void Image::set_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
    // Same checks and error reporting as initialize_data with supplied bytes.
    initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

Ref<Image> Image::create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
    Ref<Image> image;
    image.instantiate();
    // The returned reference is never null, even when initialize_data rejected the arguments and
    // left the new image as constructed.
    image->initialize_data(p_width, p_height, p_use_mipmaps, p_format);
    return image;
}

Ref<Image> Image::create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format,
                                   const Vector<uint8_t> &p_data) {
    Ref<Image> image;
    image.instantiate();
    image->initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
    return image;
}

// Copies all five layout fields with no checks, so p_from must already be consistent.
void Image::_take_over(const Image &p_from) {
    format = p_from.format;
    width = p_from.width;
    height = p_from.height;
    mipmaps = p_from.mipmaps;
    data = p_from.data;
}

// --- 3-D texture slices ------------------------------------------------------------------

Image::Image3DValidateError Image::validate_3d_image(Format p_format, int p_width, int p_height, int p_depth,
                                                     bool p_mipmaps, const Vector<Ref<Image>> &p_images) {
    // Images are consumed in order, level by level: each level expects d slices of w x h. All
    // three sides are then halved with a floor of 1 until 1x1x1. For 4x4x2 with mipmaps this means
    // two 4x4 slices, one 2x2 and one 1x1, so four images in all.
    int64_t index = 0;
    int w = p_width;
    int h = p_height;
    int d = p_depth;
    for (;;) {
        for (int slice = 0; slice < d; slice++) {
            // Checks run in this order, and the first failure is returned, so a short list reports
            // missing images before anything else about later entries.
            if (index >= p_images.size()) {
                return VALIDATE_3D_MISSING_IMAGES;
            }
            const Ref<Image> &image = p_images[index];
            index++;
            if (image.is_null() || image->is_empty()) {
                return VALIDATE_3D_EMPTY_IMAGE;
            }
            if (image->get_format() != p_format) {
                return VALIDATE_3D_FORMAT_MISMATCH;
            }
            if (image->get_width() != w || image->get_height() != h) {
                return VALIDATE_3D_SIZE_MISMATCH;
            }
            if (image->has_mipmaps()) {
                return VALIDATE_3D_HAS_MIPMAPS;
            }
        }
        // Without mipmaps only level 0 is checked.
        if (!p_mipmaps || (w == 1 && h == 1 && d == 1)) {
            break;
        }
        w = MAX(1, w >> 1);
        h = MAX(1, h >> 1);
        d = MAX(1, d >> 1);
    }
    // Images left over after the last expected level make the list too long.
    return index < p_images.size() ? VALIDATE_3D_TOO_MANY_IMAGES : VALIDATE_3D_OK;
}

String Image::get_3d_image_validation_error_text(Image3DValidateError p_error) {
    static const char *const texts[] = {
        "Ok",
        "Empty Image found",
        "Missing Images",
        "Too many Images",
        "Image size mismatch",
        "Image format mismatch",
        "Image has included mipmaps",
    };
    // The texts are indexed by the enum value, so their order must follow the enum, with
    // VALIDATE_3D_HAS_MIPMAPS last.
    static_assert(std::size(texts) == VALIDATE_3D_HAS_MIPMAPS + 1, "One text per validation result.");
    // The unsigned cast also sends negative values out of range, which yields an empty String.
    if (uint32_t(p_error) >= std::size(texts)) {
        return String();
    }
    return String(texts[p_error]);
}

// --- Pixel access ---------------------------------------------------------------------------

Color Image::_get_color_at_ofs(const uint8_t *p_ptr, uint32_t p_ofs) const {
    // p_ofs counts pixels, not bytes. Compressed images and formats out of range return a default
    // Color with an error.
    if (unlikely(is_compressed() || uint32_t(format) >= uint32_t(FORMAT_MAX))) {
        ERR_FAIL_V_MSG(Color(), "Can't get_pixel() on compressed image, sorry.");
    }
    return decode_pixel(format, p_ptr, p_ofs);
}

void Image::_set_color_at_ofs(uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color) {
    if (unlikely(is_compressed() || uint32_t(format) >= uint32_t(FORMAT_MAX))) {
        ERR_FAIL_MSG("Can't set_pixel() on compressed image, sorry.");
    }
    // The same guard applies to writes; when it fails nothing is written.
    encode_pixel(format, p_ptr, p_ofs, p_color);
}

Color Image::get_pixel(int p_x, int p_y) const {
    // Outside level 0 (an empty image included) nothing is read.
    ERR_FAIL_INDEX_V(p_x, width, Color());
    ERR_FAIL_INDEX_V(p_y, height, Color());
    // Row-major index within level 0 only: x 3, y 2 on a width of 10 gives pixel 23.
    return _get_color_at_ofs(data.ptr(), uint32_t(p_y) * uint32_t(width) + uint32_t(p_x));
}

void Image::set_pixel(int p_x, int p_y, const Color &p_color) {
    ERR_FAIL_INDEX(p_x, width);
    ERR_FAIL_INDEX(p_y, height);
    _set_color_at_ofs(data.ptrw(), uint32_t(p_y) * uint32_t(width) + uint32_t(p_x), p_color);
}

// --- Codec hooks ---------------------------------------------------------------------------------

Error Image::save_png(const String &p_path) const {
    // Returns ERR_UNAVAILABLE when no PNG saver is registered. The const_cast lets this image be
    // wrapped in the Ref the hook takes.
    if (!save_png_func) {
        return ERR_UNAVAILABLE;
    }
    return save_png_func(p_path, Ref<Image>(const_cast<Image *>(this)));
}

Vector<uint8_t> Image::save_png_to_buffer() const {
    // The buffer variants return an empty vector when no saver is registered, which callers cannot
    // tell apart from empty output.
    if (!save_png_buffer_func) {
        return Vector<uint8_t>();
    }
    return save_png_buffer_func(Ref<Image>(const_cast<Image *>(this)));
}

Error Image::save_jpg(const String &p_path, float p_quality) const {
    if (!save_jpg_func) {
        return ERR_UNAVAILABLE;
    }
    return save_jpg_func(p_path, Ref<Image>(const_cast<Image *>(this)), p_quality);
}

Vector<uint8_t> Image::save_jpg_to_buffer(float p_quality) const {
    if (!save_jpg_buffer_func) {
        return Vector<uint8_t>();
    }
    return save_jpg_buffer_func(Ref<Image>(const_cast<Image *>(this)), p_quality);
}

Error Image::save_exr(const String &p_path, bool p_grayscale) const {
    if (!save_exr_func) {
        return ERR_UNAVAILABLE;
    }
    return save_exr_func(p_path, Ref<Image>(const_cast<Image *>(this)), p_grayscale);
}

Vector<uint8_t> Image::save_exr_to_buffer(bool p_grayscale) const {
    if (!save_exr_buffer_func) {
        return Vector<uint8_t>();
    }
    return save_exr_buffer_func(Ref<Image>(const_cast<Image *>(this)), p_grayscale);
}

Error Image::save_dds(const String &p_path) const {
    if (!save_dds_func) {
        return ERR_UNAVAILABLE;
    }
    return save_dds_func(p_path, Ref<Image>(const_cast<Image *>(this)));
}

Vector<uint8_t> Image::save_dds_to_buffer() const {
    if (!save_dds_buffer_func) {
        return Vector<uint8_t>();
    }
    return save_dds_buffer_func(Ref<Image>(const_cast<Image *>(this)));
}

namespace {

String image_webp_quality_message(float p_quality) {
    return vformat("The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 "
                   "and 1.0 (inclusive).",
                   p_quality);
}

} // namespace

Error Image::save_webp(const String &p_path, bool p_lossy, float p_quality) const {
    if (!save_webp_func) {
        return ERR_UNAVAILABLE;
    }
    // Availability is checked first, so a missing saver reports ERR_UNAVAILABLE even for a bad
    // quality. Quality is checked only for lossy saves. Written as a negation, the test also
    // rejects NaN.
    ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), ERR_INVALID_PARAMETER,
                        image_webp_quality_message(p_quality));
    return save_webp_func(p_path, Ref<Image>(const_cast<Image *>(this)), p_lossy, p_quality);
}

Vector<uint8_t> Image::save_webp_to_buffer(bool p_lossy, float p_quality) const {
    if (!save_webp_buffer_func) {
        return Vector<uint8_t>();
    }
    ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), Vector<uint8_t>(),
                        image_webp_quality_message(p_quality));
    return save_webp_buffer_func(Ref<Image>(const_cast<Image *>(this)), p_lossy, p_quality);
}

Error Image::decompress() {
    void (*hook)(Image *) = nullptr;
    // Formats are matched by enum range, with DXT5_RA_AS_RG listed on its own. Uncompressed
    // formats leave hook null.
    if ((format >= FORMAT_DXT1 && format <= FORMAT_RGTC_RG) || format == FORMAT_DXT5_RA_AS_RG) {
        hook = _image_decompress_bc;
    } else if (format >= FORMAT_BPTC_RGBA && format <= FORMAT_BPTC_RGBFU) {
        hook = _image_decompress_bptc;
    } else if (format == FORMAT_ETC) {
        hook = _image_decompress_etc1;
    } else if (format >= FORMAT_ETC2_R11 && format <= FORMAT_ETC2_RA_AS_RG) {
        hook = _image_decompress_etc2;
    } else if (format >= FORMAT_ASTC_4x4 && format <= FORMAT_ASTC_8x8_HDR) {
        hook = _image_decompress_astc;
    }
    if (!hook) {
        // A null hook, whether the format has no codec or none is registered, gives
        // ERR_UNAVAILABLE.
        return ERR_UNAVAILABLE;
    }
    hook(this);
    // OK means the hook ran; its own outcome is not checked.
    return OK;
}

bool Image::can_decompress(const String &p_format_tag) {
    if (p_format_tag == "astc") {
        return _image_decompress_astc != nullptr;
    }
    if (p_format_tag == "bptc") {
        return _image_decompress_bptc != nullptr;
    }
    if (p_format_tag == "etc2") {
        return _image_decompress_etc2 != nullptr;
    }
    if (p_format_tag == "s3tc") {
        return _image_decompress_bc != nullptr;
    }
    // Any other tag gives false, including one for ETC1.
    return false;
}

Error Image::compress(CompressMode p_mode, CompressSource p_source, ASTCFormat p_astc_format) {
    ERR_FAIL_INDEX_V_MSG(p_mode, COMPRESS_MAX, ERR_INVALID_PARAMETER, "Invalid compress mode.");
    ERR_FAIL_INDEX_V_MSG(p_source, COMPRESS_SOURCE_MAX, ERR_INVALID_PARAMETER, "Invalid compress source.");
    // detect_used_channels returns RGBA for empty or already compressed data.
    return compress_from_channels(p_mode, detect_used_channels(p_source), p_astc_format);
}

namespace {

// The GPU compressors are asked first only when the project enables them. The
// setting belongs to the renderer's settings; until it is defined it reads false.
bool image_compress_with_gpu() {
    static const char *const setting = "rendering/textures/vram_compression/compress_with_gpu";
    ProjectSettings *settings = ProjectSettings::get_singleton();
    // A missing ProjectSettings singleton also reads false.
    return settings && settings->has_setting(setting) && bool(settings->get_setting_with_override(setting));
}

} // namespace

Error Image::compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format) {
    // Empty data is rejected before any hook runs.
    ERR_FAIL_COND_V(data.is_empty(), ERR_INVALID_DATA);
    const bool gpu = image_compress_with_gpu();
    switch (p_mode) {
        case COMPRESS_S3TC:
            // The GPU compressor is tried first when enabled and registered. If it fails, the CPU
            // compressor runs instead, and its result is not checked.
            if (gpu && _image_compress_bc_rd_func && _image_compress_bc_rd_func(this, p_channels) == OK) {
                return OK;
            }
            ERR_FAIL_NULL_V(_image_compress_bc_func, ERR_UNAVAILABLE);
            _image_compress_bc_func(this, p_channels);
            return OK;
        case COMPRESS_ETC:
            ERR_FAIL_NULL_V(_image_compress_etc1_func, ERR_UNAVAILABLE);
            _image_compress_etc1_func(this);
            return OK;
        case COMPRESS_ETC2:
            ERR_FAIL_NULL_V(_image_compress_etc2_func, ERR_UNAVAILABLE);
            _image_compress_etc2_func(this, p_channels);
            return OK;
        case COMPRESS_BPTC:
            // The GPU BPTC path is used only for source formats from FORMAT_RF through
            // FORMAT_RGBE9995.
            if (gpu && format >= FORMAT_RF && format <= FORMAT_RGBE9995 && _image_compress_bptc_rd_func &&
                _image_compress_bptc_rd_func(this, p_channels) == OK) {
                return OK;
            }
            ERR_FAIL_NULL_V(_image_compress_bptc_func, ERR_UNAVAILABLE);
            _image_compress_bptc_func(this, p_channels);
            return OK;
        case COMPRESS_ASTC:
            ERR_FAIL_NULL_V(_image_compress_astc_func, ERR_UNAVAILABLE);
            _image_compress_astc_func(this, p_astc_format);
            return OK;
        case COMPRESS_MAX:
            ERR_FAIL_V(ERR_INVALID_PARAMETER);
    }
    return OK;
}

Image::UsedChannels Image::detect_used_channels(CompressSource p_source) const {
    ERR_FAIL_COND_V(data.is_empty(), USED_CHANNELS_RGBA);
    ERR_FAIL_COND_V(is_compressed(), USED_CHANNELS_RGBA);
    // Normal maps are reported as RG without scanning the pixels.
    if (p_source == COMPRESS_SOURCE_NORMAL) {
        return USED_CHANNELS_RG;
    }
    switch (format) {
        // Single-channel formats are decided by format alone.
        case FORMAT_R8:
        case FORMAT_RF:
        case FORMAT_RH:
        case FORMAT_R16:
        case FORMAT_R16I:
            return USED_CHANNELS_R;
        case FORMAT_L8:
            return USED_CHANNELS_L;
        default:
            break;
    }
    // Formats without a stored alpha channel need not wait for translucent alpha before the scan
    // can stop early.
    const bool has_alpha_channel = format == FORMAT_RGBA8 || format == FORMAT_RGBA4444 || format == FORMAT_RGBAF ||
                                   format == FORMAT_RGBAH || format == FORMAT_RGBA16 || format == FORMAT_RGBA16I;
    bool r = false;
    bool g = false;
    bool b = false;
    bool a = false;
    bool c = false;
    const uint8_t *pixels = data.ptr();
    const uint32_t count = uint32_t(width) * uint32_t(height);
    // Scans only level 0 pixels. A colour channel counts as used once any value exceeds 0.001;
    // alpha counts once any value falls below 0.999; c turns true at the first pixel whose r, g
    // and b differ.
    for (uint32_t i = 0; i < count; i++) {
        const Color col = decode_pixel(format, pixels, i);
        r = r || double(col.r) > 0.001;
        g = g || double(col.g) > 0.001;
        b = b || double(col.b) > 0.001;
        a = a || double(col.a) < 0.999;
        c = c || col.r != col.b || col.r != col.g || col.b != col.g;
        // Stops as soon as no later pixel could change the answer.
        if (r && g && b && c && (a || !has_alpha_channel)) {
            break;
        }
    }
    // Gray images are L or LA, whatever their colour values.
    if (!c) {
        return a ? USED_CHANNELS_LA : USED_CHANNELS_L;
    }
    if (a) {
        return USED_CHANNELS_RGBA;
    }
    if (b) {
        return USED_CHANNELS_RGB;
    }
    // One- and two-channel block formats carry no sRGB data.
    if (p_source == COMPRESS_SOURCE_SRGB) {
        return USED_CHANNELS_RGB;
    }
    // A pixel (0.5, 0.2, 0, 1) sets r, g and c but not b or a, so a non-sRGB source gives RG.
    return g ? USED_CHANNELS_RG : USED_CHANNELS_R;
}
