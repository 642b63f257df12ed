#include "drivers/png/png_driver_common.h"

#include "core/error/error_macros.h"
#include "core/variant/vformat.h"

#include <png.h>

#include <cstring>

namespace PNGDriverCommon {

namespace {

// libpng keeps the text of its last failure in the descriptor; plain
// warnings are left unreported.
bool check_error(const png_image &p_image) {
    const png_uint_32 failed = p_image.warning_or_error & PNG_IMAGE_ERROR;
    if (failed) {
        WARN_PRINT(p_image.message);
    }
    return failed;
}

// The largest PNG libpng can write for this descriptor: signature, header,
// gamma, chromaticity and end chunks plus one data-chunk frame (117 bytes),
// the worst-case zlib stream of the filtered rows, and a chunk frame for
// every further 8192 bytes of it.
size_t png_size_estimate(const png_image &p_image, size_t p_channels) {
    const size_t data = size_t(p_image.height) * (1 + size_t(p_image.width) * p_channels);
    const size_t z = data + (data + 7) / 8 + (data + 63) / 64 + 11;
    return 117 + z + 12 * (z / 8192);
}

} // namespace

Error png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image) {
    ERR_FAIL_COND_V(p_image.is_null(), ERR_INVALID_PARAMETER);

    png_image png_img;
    memset(&png_img, 0, sizeof(png_img));
    png_img.version = PNG_IMAGE_VERSION;

    bool success = png_image_begin_read_from_memory(&png_img, p_source, p_size);
    check_error(png_img);
    ERR_FAIL_COND_V(!success, ERR_FILE_CORRUPT);

    // 8-bit sRGB samples in RGB(A) order, palettes expanded.
    png_img.format &=
        ~(PNG_FORMAT_FLAG_LINEAR | PNG_FORMAT_FLAG_COLORMAP | PNG_FORMAT_FLAG_BGR | PNG_FORMAT_FLAG_AFIRST);
    if (png_img.format >= 4) {
        png_image_free(&png_img);
        ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Unsupported png format.");
    }

    if (!p_force_linear) {
        // Samples of 16-bit files without gamma information are only rescaled.
        png_img.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    }

    Image::Format dest_format;
    switch (png_img.format) {
        case PNG_FORMAT_GRAY:
            dest_format = Image::FORMAT_L8;
            break;
        case PNG_FORMAT_GA:
            dest_format = Image::FORMAT_LA8;
            break;
        case PNG_FORMAT_RGB:
            dest_format = Image::FORMAT_RGB8;
            break;
        default:
            dest_format = Image::FORMAT_RGBA8;
            break;
    }

    // An image the Image class would refuse is not decoded at all: the
    // pixels would be thrown away and the caller told it succeeded.
    const bool too_large = png_img.width > uint32_t(Image::MAX_WIDTH) || png_img.height > uint32_t(Image::MAX_HEIGHT) ||
                           uint64_t(png_img.width) * png_img.height > uint64_t(Image::MAX_PIXELS);
    if (too_large) {
        png_image_free(&png_img);
        ERR_FAIL_V_MSG(ERR_INVALID_DATA, vformat("PNG image of %dx%d pixels is larger than an Image can hold.",
                                                 int64_t(png_img.width), int64_t(png_img.height)));
    }

    const uint32_t stride = png_img.width * (png_img.format + 1);
    const uint32_t buffer_size = stride * png_img.height;

    Vector<uint8_t> buffer;
    const Error err = buffer.resize(buffer_size);
    if (err) {
        png_image_free(&png_img);
        return err;
    }

    success = png_image_finish_read(&png_img, nullptr, buffer.ptrw(), stride, nullptr);
    check_error(png_img);
    ERR_FAIL_COND_V(!success, ERR_FILE_CORRUPT);

    p_image->set_data(png_img.width, png_img.height, false, dest_format, buffer);
    return OK;
}

Error image_to_png(const Ref<Image> &p_image, Vector<uint8_t> &p_buffer) {
    ERR_FAIL_COND_V(p_image.is_null(), ERR_INVALID_PARAMETER);

    Ref<Image> source_image = p_image->duplicate();
    if (source_image->is_compressed()) {
        source_image->decompress();
    }
    ERR_FAIL_COND_V(source_image->is_compressed(), FAILED);

    png_image png_img;
    memset(&png_img, 0, sizeof(png_img));
    png_img.version = PNG_IMAGE_VERSION;
    png_img.width = source_image->get_width();
    png_img.height = source_image->get_height();
    png_img.flags = 0;

    switch (source_image->get_format()) {
        case Image::FORMAT_L8:
            png_img.format = PNG_FORMAT_GRAY;
            break;
        case Image::FORMAT_LA8:
            png_img.format = PNG_FORMAT_GA;
            break;
        case Image::FORMAT_RGB8:
            png_img.format = PNG_FORMAT_RGB;
            break;
        case Image::FORMAT_RGBA8:
            png_img.format = PNG_FORMAT_RGBA;
            break;
        default:
            if (source_image->detect_alpha() != Image::ALPHA_NONE) {
                source_image->convert(Image::FORMAT_RGBA8);
                png_img.format = PNG_FORMAT_RGBA;
            } else {
                source_image->convert(Image::FORMAT_RGB8);
                png_img.format = PNG_FORMAT_RGB;
            }
            break;
    }

    const Vector<uint8_t> image_data = source_image->get_data();
    const uint8_t *reader = image_data.ptr();

    const size_t offset = p_buffer.size();
    const size_t png_size_estimate = PNGDriverCommon::png_size_estimate(png_img, png_img.format + 1);

    Error err = p_buffer.resize(offset + png_size_estimate);
    ERR_FAIL_COND_V(err, err);

    size_t compressed_size = png_size_estimate;
    int success =
        png_image_write_to_memory(&png_img, p_buffer.ptrw() + offset, &compressed_size, 0, reader, 0, nullptr);
    check_error(png_img);

    if (!success) {
        // libpng asks for more room than the estimate only when the estimate
        // is wrong; any other failure is final.
        ERR_FAIL_COND_V(compressed_size <= png_size_estimate, FAILED);

        err = p_buffer.resize(offset + compressed_size);
        ERR_FAIL_COND_V(err, err);

        success =
            png_image_write_to_memory(&png_img, p_buffer.ptrw() + offset, &compressed_size, 0, reader, 0, nullptr);
        check_error(png_img);
        ERR_FAIL_COND_V(!success, FAILED);
    }

    err = p_buffer.resize(offset + compressed_size);
    ERR_FAIL_COND_V(err, err);
    return OK;
}

} // namespace PNGDriverCommon
