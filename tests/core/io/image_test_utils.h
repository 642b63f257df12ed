/*
 * Helpers that let image tests move between std::vector bytes and the engine's Vector<uint8_t> and
 * Image. A test builds an image from raw bytes with image_test_make, or from typed values by way
 * of image_test_raw. It then reads the image's data back as bytes or as typed values to compare.
 * image_test_single_message turns an ErrorCapture into one string, so a single EXPECT_EQ can check
 * the report.
 */
#pragma once

#include "core/error/error_capture.h"
#include "core/io/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

inline Vector<uint8_t> image_test_bytes(const std::vector<uint8_t> &p_bytes) {
    Vector<uint8_t> out;
    for (uint8_t b : p_bytes) {
        out.push_back(b);
    }
    return out;
}

inline std::vector<uint8_t> image_test_bytes_of(const Ref<Image> &p_image) {
    const Vector<uint8_t> data = p_image->get_data();
    return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}

// An image over the given bytes; the test fails when they do not fit.
inline Ref<Image> image_test_make(int p_width, int p_height, Image::Format p_format,
                                  const std::vector<uint8_t> &p_bytes, bool p_mipmaps = false) {
    Ref<Image> image = Image::create_from_data(p_width, p_height, p_mipmaps, p_format, image_test_bytes(p_bytes));
    // EXPECT rather than ASSERT, so the failure is recorded in the calling test and the caller
    // still gets the image back.
    EXPECT_FALSE(image->is_empty());
    return image;
}

template <typename T>
std::vector<uint8_t> image_test_raw(const std::vector<T> &p_values) {
    // The buffer copies each value's object representation, so multi-byte values land in the
    // host's byte order.
    std::vector<uint8_t> out(p_values.size() * sizeof(T));
    memcpy(out.data(), p_values.data(), out.size());
    return out;
}

template <typename T>
std::vector<T> image_test_values_of(const Ref<Image> &p_image) {
    const Vector<uint8_t> data = p_image->get_data();
    // Integer division drops a trailing partial element: 10 bytes read as uint32_t give 2 values,
    // and the last 2 bytes are ignored.
    std::vector<T> out(size_t(data.size()) / sizeof(T));
    memcpy(out.data(), data.ptr(), out.size() * sizeof(T));
    return out;
}

// The message of the only report, or a note that there was not exactly one.
inline std::string image_test_single_message(const ErrorCapture &p_capture) {
    if (p_capture.reports.size() != 1) {
        // With no reports this gives "<0 reports>", so a comparison against the expected message
        // fails with a readable count.
        return "<" + std::to_string(p_capture.reports.size()) + " reports>";
    }
    return p_capture.reports[0].message;
}
