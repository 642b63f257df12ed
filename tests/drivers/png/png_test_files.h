/*
 * Builds PNG byte streams for the decoder tests and converts between std::vector and the engine's
 * Vector. PngTestFile describes an image's header, palette, transparency and packed rows, and
 * write() turns that into a complete file with libpng's write interface. png_test_header_only
 * hand-assembles a file whose pixel data is cut short, for tests that need only the header.
 * png_test_vector and png_test_std copy bytes between the standard and engine containers, so the
 * tests can compare buffers with plain vector equality.
 */
#pragma once

#include "core/templates/vector.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

// PNG files written by libpng's full interface, so that the decoder meets
// layouts the engine never writes itself (palettes, 16-bit, interlacing).
struct PngTestFile {
    // Header fields are passed straight to png_set_IHDR, so they must form a combination libpng
    // accepts; otherwise write() returns an empty vector.
    int width = 1;
    int height = 1;
    int color_type = PNG_COLOR_TYPE_GRAY;
    int bit_depth = 8;
    bool interlaced = false;
    // Written as a PLTE chunk only when non-empty; palette colour types need at least one entry.
    std::vector<png_color> palette;
    std::vector<uint8_t> trns_alpha; // palette transparency
    bool gray_trns = false;          // greyscale transparency key
    // Used only when gray_trns is set; it is the grey sample value that decodes as fully
    // transparent.
    uint16_t gray_trns_value = 0;
    std::vector<uint8_t> pixels; // packed rows as libpng takes them (16-bit big-endian)

    // Encodes the description into memory. libpng hands each block of output to the lambda, which
    // appends it to out. Any libpng error jumps back to the setjmp point, which frees the structs
    // and yields an empty vector. pixels must hold at least height * row_bytes bytes.
    std::vector<uint8_t> write() const {
        std::vector<uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports errors by longjmp to this point, so the cleanup and the empty return here
        // are the only error path.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            return {};
        }
        png_set_write_fn(
            png, &out,
            [](png_structp p_png, png_bytep p_data, size_t p_length) {
                auto *sink = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(p_png));
                sink->insert(sink->end(), p_data, p_data + p_length);
            },
            nullptr);
        png_set_IHDR(png, info, width, height, bit_depth, color_type,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (!palette.empty()) {
            png_set_PLTE(png, info, palette.data(), int(palette.size()));
        }
        // Palette transparency: entry i gets trns_alpha[i]; palette entries past the end of this
        // list stay opaque.
        if (!trns_alpha.empty()) {
            png_set_tRNS(png, info, trns_alpha.data(), int(trns_alpha.size()), nullptr);
        }
        if (gray_trns) {
            png_color_16 key = {};
            key.gray = gray_trns_value;
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
        png_write_info(png, info);
        // Computed by libpng from width, bit depth and channel count, so sub-byte depths pack
        // several pixels per byte and 16-bit samples take two bytes.
        const size_t row_bytes = png_get_rowbytes(png, info);
        std::vector<png_bytep> rows(height);
        for (int y = 0; y < height; y++) {
            // png_bytep is non-const, so the const pixel buffer needs a cast to be given to libpng
            // as row pointers.
            rows[y] = const_cast<png_bytep>(pixels.data() + y * row_bytes);
        }
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return out;
    }
};

// A PNG whose data chunk is cut short: enough for libpng to report the
// header, with no pixels to decode.
inline std::vector<uint8_t> png_test_header_only(uint32_t p_width, uint32_t p_height, uint8_t p_color_type) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Appends one chunk: a big-endian length, then the four-byte type and the data, then a CRC-32
    // over the type and data only, as PNG requires.
    const auto chunk = [&out](const char *p_type, const std::vector<uint8_t> &p_data) {
        const uint32_t length = uint32_t(p_data.size());
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(uint8_t(length >> shift));
        }
        std::vector<uint8_t> body(p_type, p_type + 4);
        body.insert(body.end(), p_data.begin(), p_data.end());
        out.insert(out.end(), body.begin(), body.end());
        const uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(uint8_t(crc >> shift));
        }
    };
    std::vector<uint8_t> ihdr;
    for (uint32_t value : {p_width, p_height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            ihdr.push_back(uint8_t(value >> shift));
        }
    }
    // Bit depth 8, then zero for the compression, filter and interlace methods.
    ihdr.insert(ihdr.end(), {8, p_color_type, 0, 0, 0});
    chunk("IHDR", ihdr);
    // A stub data chunk with no complete compressed stream, so decoding stops after the header.
    chunk("IDAT", {0x78, 0x9c});
    chunk("IEND", {});
    return out;
}

inline Vector<uint8_t> png_test_vector(const std::vector<uint8_t> &p_bytes) {
    Vector<uint8_t> out;
    out.resize(p_bytes.size());
    // Skipped for empty input, where there is nothing to copy.
    if (!p_bytes.empty()) {
        memcpy(out.ptrw(), p_bytes.data(), p_bytes.size());
    }
    return out;
}

inline std::vector<uint8_t> png_test_std(const Vector<uint8_t> &p_bytes) {
    return std::vector<uint8_t>(p_bytes.ptr(), p_bytes.ptr() + p_bytes.size());
}
