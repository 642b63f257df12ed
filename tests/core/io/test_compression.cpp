/*
 * Tests Compression round trips, size bounds and failure handling across its modes. The compress
 * helper sizes its buffer with get_max_compressed_buffer_size and trims it to the returned length.
 * Brotli is only decoded, from a fixed stream. Fixed-size decompress and growing
 * decompress_dynamic are both checked against corrupt, truncated and size-limited input, and
 * ErrorCapture records the reports that failing calls raise. The zstd test changes static settings
 * shared by all calls and sets them to false and 27 at its end.
 */
#include "core/error/error_capture.h"

#include "core/io/compression.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// "brotli brotli brotli: decoded by the engine", encoded by the reference encoder.
const std::vector<uint8_t> brotli_stream = {
    0x1b, 0x2a, 0x00, 0x00, 0x04, 0x74, 0x63, 0xa9, 0xae, 0xe4, 0xb7, 0x78, 0x6e, 0x10, 0x04, 0x41, 0x6c, 0x42, 0x44,
    0x81, 0x26, 0x1e, 0x9d, 0x58, 0x9c, 0xea, 0x7d, 0xfb, 0xd3, 0xa0, 0x48, 0x19, 0x0d, 0x83, 0xa7, 0x74, 0x00};
// Must match the decoded stream exactly, since tests size their output buffers from its length.
const std::string brotli_text = "brotli brotli brotli: decoded by the engine";

std::vector<uint8_t> sample(size_t p_size) {
    std::vector<uint8_t> data(p_size);
    for (size_t i = 0; i < p_size; i++) {
        // Values repeat every 13 steps, plus an offset that changes every 100: i=1 gives 7, i=2
        // gives 1, and i=100 gives 11+1=12. Every byte lies in 0..16.
        data[i] = uint8_t((i * 7) % 13 + (i / 100) % 5); // Repetitive enough to compress.
    }
    return data;
}

std::vector<uint8_t> compress(const std::vector<uint8_t> &p_src, Compression::Mode p_mode) {
    // The buffer is sized from the mode's worst-case bound, so compress always has room for its
    // output.
    std::vector<uint8_t> out(size_t(Compression::get_max_compressed_buffer_size(int64_t(p_src.size()), p_mode)));
    const int64_t size = Compression::compress(out.data(), p_src.data(), int64_t(p_src.size()), p_mode);
    EXPECT_GE(size, 0);
    // On failure the expectation above has already been recorded; clamping to 0 keeps resize from
    // getting a wrapped negative size.
    out.resize(size_t(size < 0 ? 0 : size));
    return out;
}

TEST(Compression, EveryWritableModeRoundTrips) {
    for (Compression::Mode mode :
         {Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP}) {
        for (size_t size : {size_t(0), size_t(5), size_t(16), size_t(1000), size_t(100000)}) {
            const std::vector<uint8_t> src = sample(size);
            const std::vector<uint8_t> packed = compress(src, mode);
            // Allocating size + 1 gives back.data() storage even when size is 0; the resize below
            // drops the extra byte before the comparison.
            std::vector<uint8_t> back(size + 1, 0xEE);
            // The mode and size are streamed into the failure message, so a failing case can be
            // found among the 4 × 5 = 20 combinations.
            EXPECT_EQ(Compression::decompress(back.data(), int64_t(size), packed.data(), int64_t(packed.size()), mode),
                      int64_t(size))
                << mode << " " << size;
            back.resize(size);
            EXPECT_EQ(back, src) << mode << " " << size;
        }
    }
}

TEST(Compression, FastLzPadsTinyInputsAndBoundsTheOutput) {
    const std::vector<uint8_t> src = {1, 2, 3};
    const std::vector<uint8_t> packed = compress(src, Compression::MODE_FASTLZ);
    uint8_t out[16];
    std::memset(out, 0xEE, sizeof(out));
    // Only 3 bytes are asked for; out[3] still holding 0xEE shows nothing was written past the
    // requested length.
    EXPECT_EQ(Compression::decompress(out, 3, packed.data(), int64_t(packed.size()), Compression::MODE_FASTLZ), 3);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 0xEE);
    // The expected bounds fit max(66, n × 1.06 rounded down): 0 and 63 give 66, 64 gives 67, and
    // 1000 gives 1060.
    EXPECT_EQ(Compression::get_max_compressed_buffer_size(0, Compression::MODE_FASTLZ), 66);
    EXPECT_EQ(Compression::get_max_compressed_buffer_size(63, Compression::MODE_FASTLZ), 66);
    EXPECT_EQ(Compression::get_max_compressed_buffer_size(64, Compression::MODE_FASTLZ), 67);
    EXPECT_EQ(Compression::get_max_compressed_buffer_size(1000, Compression::MODE_FASTLZ), 1060);
}

TEST(Compression, CorruptFastLzBlocksAreRefused) {
    std::vector<uint8_t> packed = compress(sample(1000), Compression::MODE_FASTLZ);
    std::vector<uint8_t> out(1000);
    // A match reaching before the start of the output, and a block cut short.
    const std::vector<uint8_t> bad_distance = {0x00, 'a', 0x85, 0x10, 0x00};
    EXPECT_EQ(Compression::decompress(out.data(), 1000, bad_distance.data(), int64_t(bad_distance.size()),
                                      Compression::MODE_FASTLZ),
              0);
    // One byte short of the full stream: the truncated block must give 0, not a partial result.
    EXPECT_EQ(
        Compression::decompress(out.data(), 1000, packed.data(), int64_t(packed.size() - 1), Compression::MODE_FASTLZ),
        0);
    // The full stream, but only 500 bytes of room for 1000 bytes of output: refused with 0.
    EXPECT_EQ(Compression::decompress(out.data(), 500, packed.data(), int64_t(packed.size()), Compression::MODE_FASTLZ),
              0);
}

TEST(Compression, BrotliOnlyDecodes) {
    std::vector<uint8_t> out(brotli_text.size());
    EXPECT_EQ(Compression::decompress(out.data(), int64_t(out.size()), brotli_stream.data(),
                                      int64_t(brotli_stream.size()), Compression::MODE_BROTLI),
              int64_t(brotli_text.size()));
    EXPECT_EQ(std::string(out.begin(), out.end()), brotli_text);

    ErrorCapture capture;
    uint8_t dst[8];
    // Compressing with brotli and asking for its bound both give -1; together they raise the two
    // reports, and the first carries the message checked below.
    EXPECT_EQ(Compression::compress(dst, out.data(), 4, Compression::MODE_BROTLI), -1);
    EXPECT_EQ(Compression::get_max_compressed_buffer_size(4, Compression::MODE_BROTLI), -1);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].message, "Only brotli decompression is supported.");
}

TEST(Compression, UnknownModesFail) {
    ErrorCapture capture;
    uint8_t buf[64] = {};
    // A mode value outside those the tests use elsewhere; every entry point must answer -1.
    const Compression::Mode bad = Compression::Mode(5);
    EXPECT_EQ(Compression::compress(buf, buf, 4, bad), -1);
    EXPECT_EQ(Compression::get_max_compressed_buffer_size(4, bad), -1);
    EXPECT_EQ(Compression::decompress(buf, 4, buf, 4, bad), -1);
    Vector<uint8_t> out;
    EXPECT_EQ(Compression::decompress_dynamic(&out, -1, buf, 4, bad), -1);
    // decompress_dynamic answers -1 for zstd as well, while the fixed-size decompress round-trips
    // zstd in the first test.
    EXPECT_EQ(Compression::decompress_dynamic(&out, -1, buf, 4, Compression::MODE_ZSTD), -1);
}

TEST(Compression, DynamicDecompressionGrowsAndHonoursTheLimit) {
    // The limit below is set to exactly this length, so a limit one byte smaller must fail.
    const std::vector<uint8_t> src = sample(3 * 16384);
    for (Compression::Mode mode : {Compression::MODE_DEFLATE, Compression::MODE_GZIP}) {
        const std::vector<uint8_t> packed = compress(src, mode);
        Vector<uint8_t> out;
        EXPECT_EQ(
            Compression::decompress_dynamic(&out, int64_t(src.size()), packed.data(), int64_t(packed.size()), mode), 0);
        ASSERT_EQ(size_t(out.size()), src.size());
        EXPECT_EQ(std::memcmp(out.ptr(), src.data(), src.size()), 0);
        // A limit one byte below the real size gives -5 and leaves out empty, with no truncated
        // result.
        EXPECT_EQ(
            Compression::decompress_dynamic(&out, int64_t(src.size()) - 1, packed.data(), int64_t(packed.size()), mode),
            -5);
        EXPECT_TRUE(out.is_empty());
    }
    Vector<uint8_t> out;
    // With -1 as the limit the whole brotli stream decodes, even though brotli cannot be
    // compressed.
    EXPECT_EQ(Compression::decompress_dynamic(&out, -1, brotli_stream.data(), int64_t(brotli_stream.size()),
                                              Compression::MODE_BROTLI),
              0);
    EXPECT_EQ(std::string(out.ptr(), out.ptr() + out.size()), brotli_text);
}

TEST(Compression, DynamicDecompressionRefusesBadStreams) {
    ErrorCapture capture;
    Vector<uint8_t> out;
    out.push_back(42);
    // Zero input bytes with deflate fail with -3.
    EXPECT_EQ(Compression::decompress_dynamic(&out, -1, brotli_stream.data(), 0, Compression::MODE_DEFLATE), -3);
    EXPECT_EQ(out.size(), 1); // Untouched before decoding starts.

    const std::vector<uint8_t> gzip = compress(sample(1000), Compression::MODE_GZIP);
    // A gzip stream read as raw deflate fails and clears out, so the 42 placed earlier is gone.
    EXPECT_LT(Compression::decompress_dynamic(&out, -1, gzip.data(), int64_t(gzip.size()), Compression::MODE_DEFLATE),
              0);
    EXPECT_TRUE(out.is_empty());
    // Cut short: an error, never an endless loop.
    EXPECT_LT(Compression::decompress_dynamic(&out, -1, gzip.data(), int64_t(gzip.size() / 2), Compression::MODE_GZIP),
              0);
    // Brotli cut short by five bytes also fails and leaves out empty.
    EXPECT_LT(Compression::decompress_dynamic(&out, -1, brotli_stream.data(), int64_t(brotli_stream.size() - 5),
                                              Compression::MODE_BROTLI),
              0);
    EXPECT_TRUE(out.is_empty());
}

TEST(Compression, ZstdSettingsChangesRebuildTheSharedContext) {
    const std::vector<uint8_t> src = sample(5000);
    // Static settings shared by every later compression call; the test sets them back at its end.
    Compression::zstd_long_distance_matching = true;
    const std::vector<uint8_t> packed = compress(src, Compression::MODE_ZSTD);
    std::vector<uint8_t> out(src.size());
    EXPECT_EQ(Compression::decompress(out.data(), int64_t(out.size()), packed.data(), int64_t(packed.size()),
                                      Compression::MODE_ZSTD),
              int64_t(src.size()));
    // Changed between two decodes of the same stream; both decodes must still return the full
    // size.
    Compression::zstd_window_log_size = 20;
    EXPECT_EQ(Compression::decompress(out.data(), int64_t(out.size()), packed.data(), int64_t(packed.size()),
                                      Compression::MODE_ZSTD),
              int64_t(src.size()));
    Compression::zstd_long_distance_matching = false;
    Compression::zstd_window_log_size = 27;
    EXPECT_EQ(out, src);
}

} // namespace
