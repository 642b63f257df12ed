/*
 * Checks the gzip stream peer against zlib used directly, in both the gzip and the zlib container.
 * One helper compresses a whole string through the peer by starting, writing, finishing and then
 * draining every available byte. A second helper runs zlib's own deflate or inflate over a whole
 * string. Together they let each test produce data on one side and verify it on the other. Further
 * tests cover calls made in the wrong mode, buffers too small to take input, bytes trailing a
 * stream, and a large input that only fits if output is drained between writes.
 */
#include "core/error/error_capture.h"

#include "core/io/stream_peer_gzip.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

namespace {

std::string gzip_drain(const Ref<StreamPeerGZIP> &p_peer) {
    // Sizes the string to exactly the bytes the peer reports, so the read never asks for more than
    // exists.
    std::string out(size_t(p_peer->get_available_bytes()), '\0');
    if (!out.empty()) {
        EXPECT_EQ(p_peer->get_data(reinterpret_cast<uint8_t *>(&out[0]), int(out.size())), OK);
    }
    return out;
}

std::string gzip_compress_with_peer(const std::string &p_text, bool p_zlib_format) {
    Ref<StreamPeerGZIP> peer;
    peer.instantiate();
    EXPECT_EQ(peer->start_compression(p_zlib_format), OK);
    EXPECT_EQ(peer->put_data(reinterpret_cast<const uint8_t *>(p_text.data()), int(p_text.size())), OK);
    EXPECT_EQ(peer->finish(), OK);
    return gzip_drain(peer);
}

// Reference codec straight from zlib.
std::string zlib_codec(const std::string &p_in, bool p_compress, bool p_zlib_format) {
    z_stream strm = {};
    // For zlib's init calls, window bits 15 select the zlib wrapper, and 15 + 16 = 31 selects the
    // gzip wrapper.
    const int window = p_zlib_format ? 15 : 31;
    if (p_compress) {
        deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window, 8, Z_DEFAULT_STRATEGY);
    } else {
        inflateInit2(&strm, window);
    }
    std::string out;
    std::vector<unsigned char> chunk(4096);
    strm.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(p_in.data()));
    strm.avail_in = uInt(p_in.size());
    int ret = Z_OK;
    // Each pass refills the 4096-byte chunk and appends what was produced. The loop ends on any
    // result other than Z_OK, and only Z_STREAM_END passes the check below.
    do {
        strm.next_out = chunk.data();
        strm.avail_out = uInt(chunk.size());
        ret = p_compress ? deflate(&strm, Z_FINISH) : inflate(&strm, Z_NO_FLUSH);
        out.append(reinterpret_cast<char *>(chunk.data()), chunk.size() - strm.avail_out);
    } while (ret == Z_OK);
    p_compress ? deflateEnd(&strm) : inflateEnd(&strm);
    EXPECT_EQ(ret, Z_STREAM_END);
    return out;
}

std::string gzip_sample_text() {
    std::string text;
    for (int i = 0; i < 2000; i++) {
        // 7919 shares no factor with 1000, so each block of 1000 lines visits every number below
        // 1000 once: the text varies but repeats enough to compress.
        text += "line " + std::to_string(i * 7919 % 1000) + " of the sample\n";
    }
    return text;
}

TEST(StreamPeerGZIP, BothFormatsAgreeWithZlib) {
    const std::string text = gzip_sample_text();
    for (bool zlib_format : {false, true}) {
        SCOPED_TRACE(zlib_format);
        const std::string packed = gzip_compress_with_peer(text, zlib_format);
        ASSERT_GE(packed.size(), 2u);
        if (zlib_format) {
            // 78 9C is the zlib header at default compression; 1F 8B is the gzip magic number.
            EXPECT_EQ(uint8_t(packed[0]), 0x78);
            EXPECT_EQ(uint8_t(packed[1]), 0x9C);
        } else {
            EXPECT_EQ(uint8_t(packed[0]), 0x1F);
            EXPECT_EQ(uint8_t(packed[1]), 0x8B);
        }
        EXPECT_EQ(zlib_codec(packed, false, zlib_format), text);

        // zlib's own output, fed in uneven pieces.
        const std::string reference = zlib_codec(text, true, zlib_format);
        Ref<StreamPeerGZIP> peer;
        peer.instantiate();
        ASSERT_EQ(peer->start_decompression(zlib_format, 1 << 20), OK);
        std::string unpacked;
        // Pieces of 777 bytes cut the stream at arbitrary points. Draining after each piece checks
        // that output is emitted as input arrives.
        for (size_t at = 0; at < reference.size(); at += 777) {
            const std::string piece = reference.substr(at, 777);
            ASSERT_EQ(peer->put_data(reinterpret_cast<const uint8_t *>(piece.data()), int(piece.size())), OK);
            unpacked += gzip_drain(peer);
        }
        EXPECT_EQ(unpacked, text);
    }
}

TEST(StreamPeerGZIP, WrongContainerAndMisuse) {
    const std::string gz = gzip_compress_with_peer("hello", false);
    Ref<StreamPeerGZIP> peer;
    peer.instantiate();
    ErrorCapture capture;
    // No mode is started yet, so writing gives ERR_UNCONFIGURED, and finish fails here as it does
    // again while decompressing below.
    EXPECT_EQ(peer->put_data(reinterpret_cast<const uint8_t *>(gz.data()), int(gz.size())), ERR_UNCONFIGURED);
    EXPECT_EQ(peer->get_available_bytes(), 0);
    EXPECT_EQ(peer->finish(), ERR_UNAVAILABLE);
    EXPECT_EQ(peer->start_compression(false, 0), ERR_INVALID_PARAMETER);
    EXPECT_EQ(capture.reports.back().message, "Invalid buffer size. It should be a positive integer.");

    ASSERT_EQ(peer->start_decompression(true), OK);
    // A second start without clear is refused.
    EXPECT_EQ(peer->start_decompression(true), ERR_ALREADY_IN_USE);
    EXPECT_EQ(peer->finish(), ERR_UNAVAILABLE);
    // The peer expects the zlib container, so the gzip header makes inflate return neither 0
    // (Z_OK) nor 1 (Z_STREAM_END), and the write fails.
    EXPECT_EQ(peer->put_data(reinterpret_cast<const uint8_t *>(gz.data()), int(gz.size())), FAILED);
    EXPECT_EQ(capture.reports.back().error, "Condition \"err != 0 && err != 1\" is true. Returning: FAILED");
    // After clear no mode is active, so finish still fails.
    peer->clear();
    EXPECT_EQ(peer->finish(), ERR_UNAVAILABLE);
}

TEST(StreamPeerGZIP, SmallRingsAndTrailingBytes) {
    Ref<StreamPeerGZIP> peer;
    peer.instantiate();
    ErrorCapture capture;
    ASSERT_EQ(peer->start_compression(false, 1024), OK);
    const uint8_t byte = 'x';
    int sent = -1;
    // With a 1024-byte buffer not even one byte is taken: the partial write reports 0 sent, and
    // the full write turns that into ERR_OUT_OF_MEMORY.
    EXPECT_EQ(peer->put_partial_data(&byte, 1, sent), OK);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(peer->put_data(&byte, 1), ERR_OUT_OF_MEMORY);
    peer->clear();

    // Data after the end of the stream is not taken.
    std::string gz = gzip_compress_with_peer("payload", false) + "tail";
    ASSERT_EQ(peer->start_decompression(), OK);
    EXPECT_EQ(peer->put_partial_data(reinterpret_cast<const uint8_t *>(gz.data()), int(gz.size()), sent), OK);
    // The four bytes of "tail" after the gzip trailer are not taken.
    EXPECT_EQ(sent, int(gz.size()) - 4);
    EXPECT_EQ(gzip_drain(peer), "payload");

    // A short read consumes what there is.
    peer->clear();
    ASSERT_EQ(peer->start_decompression(), OK);
    const std::string two = gzip_compress_with_peer("ab", false);
    ASSERT_EQ(peer->put_data(reinterpret_cast<const uint8_t *>(two.data()), int(two.size())), OK);
    uint8_t out[4];
    // Asking for 4 of the 2 decompressed bytes fails with ERR_UNAVAILABLE. The two bytes are still
    // consumed, leaving none available.
    EXPECT_EQ(peer->get_data(out, 4), ERR_UNAVAILABLE);
    EXPECT_EQ(peer->get_available_bytes(), 0);
}

TEST(StreamPeerGZIP, WritesPauseUntilTheRingIsDrained) {
    // Incompressible bytes: a linear congruential sequence.
    std::string noise(1 << 20, '\0');
    uint32_t state = 12345;
    for (char &c : noise) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    Ref<StreamPeerGZIP> peer;
    peer.instantiate();
    // The buffer size of 1 << 18 is below the 1 << 20 input. Progress therefore depends on each
    // partial write taking part of the input and on draining to make room.
    ASSERT_EQ(peer->start_compression(false, 1 << 18), OK);
    std::string packed;
    size_t at = 0;
    while (at < noise.size()) {
        int sent = 0;
        ASSERT_EQ(
            peer->put_partial_data(reinterpret_cast<const uint8_t *>(noise.data() + at), int(noise.size() - at), sent),
            OK);
        at += size_t(sent);
        packed += gzip_drain(peer);
    }
    // finish flushes the remaining compressed data and the trailer, which must also be drained
    // before zlib can inflate the stream to its end.
    ASSERT_EQ(peer->finish(), OK);
    packed += gzip_drain(peer);
    EXPECT_EQ(zlib_codec(packed, false, false), noise);
}

} // namespace
