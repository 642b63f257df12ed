/*
 * Tests put_var and get_var on stream peers, where each value gets a 4-byte length prefix, and on
 * PacketPeerStream, where each value is one packet. It covers round trips in both byte orders,
 * length prefixes that claim more than arrives, object decoding only on request, values the
 * encoder refuses, and the encode buffer limit. peer_var_encoding gives the encoder's bytes for
 * comparison; the sample values mix nil, a large int, strings, nested containers and a 200000-byte
 * array; peer_var_nested builds a chain of arrays.
 */
#include "core/error/error_capture.h"

#include "core/io/marshalls.h"
#include "core/io/packet_peer.h"
#include "core/io/stream_peer.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "trickle_stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> peer_var_encoding(const Variant &p_value) {
    int len = 0;
    // The first call with a null buffer only measures; the second fills a vector of that length.
    EXPECT_EQ(encode_variant(p_value, nullptr, len), OK);
    std::vector<uint8_t> bytes(size_t(len), 0);
    EXPECT_EQ(encode_variant(p_value, bytes.data(), len), OK);
    return bytes;
}

Array peer_var_sample_values() {
    Dictionary dict;
    dict["key"] = Vector3(1, 2, 3);
    dict[7] = String::utf8("\xc3\xa9t\xc3\xa9");
    Array nested;
    nested.push_back(Array());
    nested.push_back(dict);
    PackedByteArray big; // Over the first read step: the buffer has to grow.
    big.resize(200000);
    for (int i = 0; i < big.size(); i++) {
        // i * 31 wraps within a byte, so the payload is not one repeated value.
        big.write[i] = uint8_t(i * 31);
    }
    Array values;
    values.push_back(Variant());
    values.push_back(int64_t(-5000000000));
    values.push_back(String("text"));
    values.push_back(nested);
    values.push_back(big);
    return values;
}

Array peer_var_nested(int p_depth) {
    Array outer;
    // Array assignment shares the same array, so current moves down the chain while outer keeps
    // its head; p_depth 0 yields an empty array.
    Array current = outer;
    for (int i = 0; i < p_depth; i++) {
        Array inner;
        current.push_back(inner);
        current = inner;
    }
    return outer;
}

} // namespace

TEST(StreamPeerVariants, RoundTripWithLengthPrefixInByteOrder) {
    const Array values = peer_var_sample_values();
    for (bool big_endian : {false, true}) {
        Ref<TrickleStream> stream;
        stream.instantiate();
        stream->set_big_endian(big_endian);
        for (int i = 0; i < values.size(); i++) {
            // The prefix follows the stream's byte-order flag, which is set before any write.
            stream->put_var(values[i]);
        }
        stream->loop_back();
        for (int i = 0; i < values.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(stream->get_var(), values[i]);
        }
        // Nothing is left over once every value is read back.
        EXPECT_EQ(stream->get_available_bytes(), 0);
    }

    // The prefix follows the flag; the value keeps the encoder's own order.
    Ref<TrickleStream> stream;
    stream.instantiate();
    stream->set_big_endian(true);
    stream->put_var(int64_t(1));
    // 8 in big-endian order, the length of the int's encoding.
    std::vector<uint8_t> expected = {0, 0, 0, 8};
    const std::vector<uint8_t> value = peer_var_encoding(int64_t(1));
    ASSERT_EQ(value.size(), 8u);
    expected.insert(expected.end(), value.begin(), value.end());
    EXPECT_EQ(stream->outgoing, expected);
}

TEST(StreamPeerVariants, HostileLengthsAllocateOnlyWhatArrives) {
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"length far beyond the data", {0xF0, 0xFF, 0xFF, 0x7F, 2, 0, 0, 0, 1, 0, 0, 0}},
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 1, 0, 0, 0}},
        {"truncated prefix", {0x10, 0x00}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Ref<TrickleStream> stream;
        stream.instantiate();
        stream->incoming = c.bytes;
        ErrorCapture capture;
        EXPECT_EQ(stream->get_var(), Variant());
        // Each case yields nil and a logged read failure instead of a decoded value.
        EXPECT_TRUE(capture.has_error("Condition \"err != OK\" is true. Returning: Variant()"));
        // No single read (and so no buffer) beyond the first step.
        EXPECT_LE(stream->largest_request, 64 * 1024);
    }

    // The script string reads take the same path.
    Ref<TrickleStream> stream;
    stream.instantiate();
    stream->incoming = {0xF0, 0xFF, 0xFF, 0x7F, 'a', 'b'};
    ErrorCapture capture;
    EXPECT_EQ(stream->get_utf8_string(), String());
    EXPECT_EQ(capture.single_error(), "Condition \"err != OK\" is true. Returning: String()");
    EXPECT_LE(stream->largest_request, 64 * 1024);
}

TEST(StreamPeerVariants, ObjectsOnlyWhenAllowed) {
    Ref<StreamPeerBuffer> inner;
    inner.instantiate();
    inner->put_u32(0xDEADBEEF);

    Ref<StreamPeerBuffer> stream;
    stream.instantiate();
    // allow_objects encodes the whole object; the value is written twice so the allowed read later
    // has its own copy after the refused one.
    stream->put_var(inner, true);
    stream->put_var(inner, true);
    stream->seek(0);
    {
        ErrorCapture capture;
        // Without allow_objects the object's encoding fails to decode and nil is returned.
        EXPECT_EQ(stream->get_var(), Variant());
        ASSERT_FALSE(capture.reports.empty());
        EXPECT_EQ(capture.reports.back().message, "Error when trying to decode Variant.");
    }
    Ref<StreamPeerBuffer> decoded = stream->get_var(true);
    ASSERT_TRUE(decoded.is_valid());
    // The decoded object carries the same bytes as the original.
    EXPECT_EQ(decoded->get_data_array(), inner->get_data_array());
}

// A value the encoder refuses is reported and leaves the stream untouched.
TEST(StreamPeerVariants, UnencodableValueWritesNothing) {
    Ref<TrickleStream> stream;
    stream.instantiate();
    ErrorCapture capture;
    // 1100 levels deep is more than the encoder accepts.
    stream->put_var(peer_var_nested(1100));
    EXPECT_TRUE(stream->outgoing.empty());
    EXPECT_TRUE(capture.has_error("Condition \"err != OK\" is true."));
}

TEST(PacketPeerVariants, OneValuePerPacket) {
    Ref<TrickleStream> wire;
    wire.instantiate();
    Ref<PacketPeerStream> peer;
    peer.instantiate();
    peer->set_stream_peer(wire);
    // 1 MiB buffers so the 200000-byte array fits in a single packet.
    peer->set_input_buffer_max_size(1 << 20);
    peer->set_output_buffer_max_size(1 << 20);

    const Array values = peer_var_sample_values();
    for (int i = 0; i < values.size(); i++) {
        ASSERT_EQ(peer->put_var(values[i]), OK);
    }
    wire->loop_back();
    for (int i = 0; i < values.size(); i++) {
        SCOPED_TRACE(i);
        Variant received;
        ASSERT_EQ(peer->get_var(received), OK);
        EXPECT_EQ(received, values[i]);
    }
    Variant nothing;
    // Once every packet is read, a further read fails.
    EXPECT_EQ(peer->get_var(nothing), ERR_UNAVAILABLE);

    // A whole object is refused unless allowed; the script form then gives null.
    Ref<StreamPeerBuffer> object;
    object.instantiate();
    ASSERT_EQ(peer->put_var(object, true), OK);
    ASSERT_EQ(peer->put_var(object, true), OK);
    wire->loop_back();
    Variant refused;
    // The object packet is refused with ERR_UNAUTHORIZED when objects are not allowed.
    EXPECT_EQ(peer->get_var(refused), ERR_UNAUTHORIZED);
    ErrorCapture capture;
    Callable::CallError call_error;
    // The script-bound get_var reads the second copy, reports the failure and returns null.
    EXPECT_EQ(peer->callp("get_var", nullptr, 0, call_error), Variant());
    EXPECT_TRUE(capture.has_error("Condition \"err != OK\" is true. Returning: Variant()"));
}

TEST(PacketPeerVariants, EncodeBufferLimit) {
    Ref<TrickleStream> wire;
    wire.instantiate();
    Ref<PacketPeerStream> peer;
    peer.instantiate();
    peer->set_stream_peer(wire);
    peer->set_output_buffer_max_size(1 << 16);
    EXPECT_EQ(peer->get_encode_buffer_max_size(), 8 * 1024 * 1024);

    const struct {
        int requested;
        int result;
        const char *error;
    } sizes[] = {
        {1000, 1024 * 8192, "Condition \"p_max_size < 1024\" is true."},
        {1024, 1024, ""},
        {1025, 2048, ""},
        {268435456, 268435456, ""},
        {268435457, 8 * 1024 * 1024, "Condition \"p_max_size > 256 * 1024 * 1024\" is true."},
    };
    for (const auto &s : sizes) {
        SCOPED_TRACE(s.requested);
        // Reset to 8 MiB before each case, so a refused value shows up as 8 MiB left unchanged.
        peer->set_encode_buffer_max_size(8 * 1024 * 1024);
        ErrorCapture capture;
        peer->set_encode_buffer_max_size(s.requested);
        EXPECT_EQ(peer->get_encode_buffer_max_size(), s.result);
        // The condition text of the first report, or an empty string when nothing was reported.
        EXPECT_EQ(capture.reports.empty() ? std::string() : capture.reports[0].error, s.error);
    }

    // A byte array of n bytes encodes in 8 + n (rounded up to 4) bytes.
    peer->set_encode_buffer_max_size(1024);
    PackedByteArray exact;
    exact.resize(1024 - 8);
    // 1016 bytes of payload plus 8 bytes is exactly the 1024-byte limit.
    ASSERT_EQ(peer_var_encoding(exact).size(), 1024u);
    EXPECT_EQ(peer->put_var(exact), OK);
    const size_t sent = wire->outgoing.size();
    PackedByteArray over;
    over.resize(1024 - 7);
    ErrorCapture capture;
    // 1017 plus 8 is 1025, rounded up to 1028, which is over 1024; the value is refused and
    // nothing more reaches the wire.
    EXPECT_EQ(peer->put_var(over), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(capture.single_error(),
              "Condition \"len > encode_buffer_max_size\" is true. Returning: ERR_OUT_OF_MEMORY");
    EXPECT_EQ(wire->outgoing.size(), sent);
}
