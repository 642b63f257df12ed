/*
 * Exercises the buffer-backed stream peer: its fixed-width number, half-float and string encodings
 * under both byte orders, its position, size and seek rules, and its script-facing wrappers. Two
 * helpers convert between a peer and a plain byte vector. With them, each test can write through
 * the peer and compare the exact bytes, or load chosen bytes and read them back. Tests that expect
 * rejected calls install an error capture first and assert the exact condition text of each
 * report.
 */
#include "core/error/error_capture.h"

#include "core/io/stream_peer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Copies the whole backing array regardless of the current position, so comparisons see every byte
// written.
std::vector<uint8_t> bytes_of(const Ref<StreamPeerBuffer> &p_buffer) {
    const PackedByteArray data = p_buffer->get_data_array();
    return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}

// Reads from a peer built here start at offset 0, as the tests below rely on.
Ref<StreamPeerBuffer> buffer_over(const std::vector<uint8_t> &p_bytes) {
    Ref<StreamPeerBuffer> buffer;
    buffer.instantiate();
    PackedByteArray data;
    for (uint8_t b : p_bytes) {
        data.push_back(b);
    }
    buffer->set_data_array(data);
    return buffer;
}

TEST(StreamPeerEncoding, NumbersFollowTheByteOrderFlag) {
    Ref<StreamPeerBuffer> buffer;
    buffer.instantiate();
    // 258 is 0x0102, so little-endian writes 02 01 and, after the flag flips, big-endian writes 01
    // 02; -2 as a big-endian 32-bit value is FF FF FF FE.
    buffer->put_u16(258);
    buffer->set_big_endian(true);
    buffer->put_u16(258);
    buffer->put_32(-2);
    buffer->set_big_endian(false);
    buffer->put_8(-1);
    // Back in little-endian, the IEEE double 1.5 (0x3FF8000000000000) lands as six zero bytes
    // followed by F8 3F.
    buffer->put_double(1.5);
    EXPECT_EQ(bytes_of(buffer), (std::vector<uint8_t>{0x02, 0x01, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0, 0, 0,
                                                      0, 0, 0xF8, 0x3F}));
    buffer->seek(0);
    EXPECT_EQ(buffer->get_u16(), 258);
    buffer->set_big_endian(true);
    EXPECT_EQ(buffer->get_u16(), 258);
    EXPECT_EQ(buffer->get_32(), -2);
    buffer->set_big_endian(false);
    // Byte 8 holds the FF from put_8: read unsigned it is 255, and the seek back to 8 rereads it
    // as signed -1.
    EXPECT_EQ(buffer->get_u8(), 255);
    buffer->seek(8);
    EXPECT_EQ(buffer->get_8(), -1);
    EXPECT_EQ(buffer->get_double(), 1.5);
    // Exhausted: numbers read as zero.
    EXPECT_EQ(buffer->get_64(), 0);
}

TEST(StreamPeerEncoding, HalfFloatsTruncateAndSaturate) {
    struct HalfCase {
        float value;
        uint8_t low, high;
    };
    // Each case pairs a float with its expected little-endian half bytes. Values past the largest
    // finite half, 65504, stay at 7BFF until 65536 becomes infinity. Tiny magnitudes and negative
    // zero are written as plain positive zero, with no subnormal and no sign bit.
    const HalfCase cases[] = {
        {1.0f, 0x00, 0x3C},
        {65504.0f, 0xFF, 0x7B},
        {65535.9f, 0xFF, 0x7B},
        {65536.0f, 0x00, 0x7C},
        {-std::numeric_limits<float>::infinity(), 0x00, 0xFC},
        {std::numeric_limits<float>::quiet_NaN(), 0xFF, 0x7F},
        {0.00001f, 0x00, 0x00},
        {-0.00001f, 0x00, 0x00},
        {-0.0f, 0x00, 0x00},
        {-2.0f, 0x00, 0xC0},
    };
    for (const HalfCase &c : cases) {
        SCOPED_TRACE(c.value);
        Ref<StreamPeerBuffer> buffer;
        buffer.instantiate();
        buffer->put_half(c.value);
        EXPECT_EQ(bytes_of(buffer), (std::vector<uint8_t>{c.low, c.high}));
    }

    // Five little-endian halves: 0001, 8000, 7C00, 03FF and BC00.
    Ref<StreamPeerBuffer> reader = buffer_over({0x01, 0x00, 0x00, 0x80, 0x00, 0x7C, 0xFF, 0x03, 0x00, 0xBC});
    // Reading keeps subnormals: 0001 is one step of 2^-24, and 03FF below is 1023 such steps.
    EXPECT_EQ(reader->get_half(), std::ldexp(1.0f, -24));
    const float negative_zero = reader->get_half();
    // Negative zero compares equal to 0.0f, so only signbit shows that the sign of 8000 survived.
    EXPECT_EQ(negative_zero, 0.0f);
    EXPECT_TRUE(std::signbit(negative_zero));
    EXPECT_EQ(reader->get_half(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(reader->get_half(), std::ldexp(1023.0f, -24));
    EXPECT_EQ(reader->get_half(), -1.0f);
}

TEST(StreamPeerEncoding, Strings) {
    const String word = String::utf8("c\xC3\xA9line");
    Ref<StreamPeerBuffer> buffer;
    buffer.instantiate();
    // The text layer reports the accented letter and writes a space for it.
    buffer->put_string(word.substr(0, 5));
    // The prefix is the character count 5 as a little-endian 32-bit value, followed by one byte
    // per character.
    EXPECT_EQ(bytes_of(buffer), (std::vector<uint8_t>{5, 0, 0, 0, 'c', ' ', 'l', 'i', 'n'}));

    buffer->clear();
    buffer->put_utf8_string(word);
    // The accented letter takes two UTF-8 bytes, so the six-letter word adds seven bytes to the
    // four-byte prefix.
    EXPECT_EQ(buffer->get_size(), 4 + 7);
    buffer->seek(0);
    EXPECT_EQ(buffer->get_utf8_string(), word);

    buffer->clear();
    buffer->put_string(String());
    // Even an empty string writes its four-byte zero length.
    EXPECT_EQ(bytes_of(buffer), (std::vector<uint8_t>{0, 0, 0, 0}));

    // The text stops at a zero byte; all declared bytes are consumed.
    Ref<StreamPeerBuffer> reader = buffer_over({5, 0, 0, 0, 'a', 'b', 0, 'c', 'd', 0xEF, 0xBB, 0xBF});
    EXPECT_EQ(reader->get_string(), "ab");
    // The declared length of 5 covers 'a', 'b', 0, 'c', 'd', so the position lands at 4 + 5 = 9
    // although "cd" is dropped.
    EXPECT_EQ(reader->get_position(), 9);
    // The last three bytes are the UTF-8 byte order mark, which decodes to an empty string.
    EXPECT_EQ(reader->get_utf8_string(3), "");
}

TEST(StreamPeerEncoding, BrokenStringLengths) {
    ErrorCapture capture;
    // FF FF FF FF read as a signed 32-bit length is -1, which trips the negative-length check.
    Ref<StreamPeerBuffer> negative = buffer_over({0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(negative->get_string(), "");
    // A length of 9 with one byte behind it makes the underlying read fail.
    Ref<StreamPeerBuffer> short_data = buffer_over({9, 0, 0, 0, 'x'});
    EXPECT_EQ(short_data->get_utf8_string(), "");
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"p_bytes < 0\" is true. Returning: String()");
    EXPECT_EQ(capture.reports[1].error, "Condition \"err != OK\" is true. Returning: String()");
}

TEST(StreamPeerBuffer, PositionSizeAndSeek) {
    Ref<StreamPeerBuffer> buffer;
    buffer.instantiate();
    EXPECT_EQ(buffer->get_available_bytes(), 0);
    EXPECT_EQ(buffer->get_u8(), 0);
    buffer->put_32(7);
    EXPECT_EQ(buffer->get_position(), 4);
    EXPECT_EQ(buffer->get_size(), 4);
    // Writing at the end grows the array and leaves the position there, so nothing is left to
    // read.
    EXPECT_EQ(buffer->get_available_bytes(), 0);

    ErrorCapture capture;
    buffer->seek(5);
    buffer->seek(-1);
    // Both seeks are refused and the position stays at 4; only positions past the size or below
    // zero fail.
    EXPECT_EQ(buffer->get_position(), 4);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"p_pos > data.size()\" is true.");
    EXPECT_EQ(capture.reports[1].error, "Condition \"p_pos < 0\" is true.");
    buffer->seek(0);
    EXPECT_EQ(buffer->get_32(), 7);

    // A write in the middle overwrites, then grows.
    buffer->seek(2);
    const uint8_t three[3] = {9, 9, 9};
    // From position 2 of four bytes, two bytes are overwritten and the third extends the array to
    // five.
    EXPECT_EQ(buffer->put_data(three, 3), OK);
    EXPECT_EQ(bytes_of(buffer), (std::vector<uint8_t>{7, 0, 9, 9, 9}));

    int sent = -1;
    EXPECT_EQ(buffer->put_partial_data(nullptr, 4, sent), OK);
    EXPECT_EQ(sent, 4);
    EXPECT_EQ(buffer->get_size(), 5);
}

TEST(StreamPeerBuffer, ShortReads) {
    Ref<StreamPeerBuffer> buffer = buffer_over({1, 2, 3, 4});
    uint8_t out[10] = {};
    // The request exceeds the four bytes present and returns ERR_INVALID_PARAMETER. Even so, the
    // four bytes are copied and the position moves to the end.
    EXPECT_EQ(buffer->get_data(out, 10), ERR_INVALID_PARAMETER);
    EXPECT_EQ(buffer->get_position(), 4);
    EXPECT_EQ(out[3], 4);

    buffer->seek(0);
    int received = -1;
    EXPECT_EQ(buffer->get_partial_data(out, 10, received), OK);
    EXPECT_EQ(received, 4);
    // At the end, a partial read reports 0 bytes and still returns OK.
    EXPECT_EQ(buffer->get_partial_data(out, 10, received), OK);
    EXPECT_EQ(received, 0);

    // A position left past the end by a shrink.
    Ref<StreamPeerBuffer> shrunk = buffer_over(std::vector<uint8_t>(10, 1));
    shrunk->seek(8);
    shrunk->resize(2);
    // Shrinking to 2 leaves the position at 8, so the available count is 2 - 8 = -6.
    EXPECT_EQ(shrunk->get_available_bytes(), -6);
    EXPECT_EQ(shrunk->get_partial_data(out, 1, received), OK);
    EXPECT_EQ(received, 0);
    // Writing at position 8 grows the array to 9 bytes, with the new byte at index 8.
    shrunk->put_u8(5);
    EXPECT_EQ(shrunk->get_size(), 9);
    EXPECT_EQ(bytes_of(shrunk)[8], 5);
}

TEST(StreamPeerBuffer, SharedArraysStayUntouched) {
    PackedByteArray outside;
    outside.push_back(1);
    outside.push_back(2);
    Ref<StreamPeerBuffer> buffer;
    buffer.instantiate();
    buffer->set_data_array(outside);
    buffer->put_u8(9);
    // Writes go to the peer's own array, so the caller's array keeps its first byte.
    EXPECT_EQ(outside[0], 1);
    EXPECT_EQ(buffer->get_data_array()[0], 9);

    buffer->set_big_endian(true);
    buffer->seek(1);
    // The duplicate copies the data but not the cursor or byte order: it starts at 0 in
    // little-endian, and its writes leave the source unchanged.
    Ref<StreamPeerBuffer> copy = buffer->duplicate();
    EXPECT_EQ(copy->get_position(), 0);
    EXPECT_FALSE(copy->is_big_endian_enabled());
    copy->put_u8(7);
    EXPECT_EQ(buffer->get_data_array()[0], 9);
    EXPECT_EQ(copy->get_data_array()[0], 7);

    buffer->clear();
    EXPECT_TRUE(buffer->get_data_array().is_empty());
    EXPECT_EQ(buffer->get_position(), 0);
}

TEST(StreamPeerBuffer, ScriptWrappers) {
    Ref<StreamPeerBuffer> buffer = buffer_over({1, 2});
    ErrorCapture capture;
    // Script calls return an array of error code and bytes. A negative count is refused with
    // ERR_OUT_OF_MEMORY, an empty array and no change of position.
    Array refused = buffer->call("get_data", -1);
    EXPECT_EQ(int(refused[0]), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(PackedByteArray(refused[1]).size(), 0);
    EXPECT_EQ(buffer->get_position(), 0);

    Array partial = buffer->call("get_partial_data", 4);
    EXPECT_EQ(int(partial[0]), OK);
    EXPECT_EQ(PackedByteArray(partial[1]).size(), 2);

    // From the end, a full read of 4 fails but still returns an array of the requested length.
    Array full = buffer->call("get_data", 4);
    EXPECT_EQ(int(full[0]), ERR_INVALID_PARAMETER);
    EXPECT_EQ(PackedByteArray(full[1]).size(), 4);
}

} // namespace
