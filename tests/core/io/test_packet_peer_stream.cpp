/*
 * Tests PacketPeerStream, which frames each packet on a stream as a 4-byte little-endian length
 * followed by the payload, using TrickleStream as the stream underneath. It checks default buffer
 * sizes, the exact bytes written, whole and split incoming frames, a length the data can't cover,
 * buffer resizing while bytes are held, changing or removing the stream, and the script-bound
 * packet calls. framer_over attaches a framer to a stream, and packet_text reads one packet as
 * text or "<error>".
 */
#include "core/error/error_capture.h"

#include "core/io/packet_peer.h"
#include "trickle_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Ref<PacketPeerStream> framer_over(const Ref<TrickleStream> &p_stream) {
    Ref<PacketPeerStream> framer;
    framer.instantiate();
    framer->set_stream_peer(p_stream);
    return framer;
}

std::string packet_text(const Ref<PacketPeerStream> &p_framer, Error *r_err = nullptr) {
    const uint8_t *data = nullptr;
    int size = -1;
    // data and size are only meaningful when the call returns OK.
    const Error err = p_framer->get_packet(&data, size);
    if (r_err) {
        *r_err = err;
    }
    return err == OK ? std::string(reinterpret_cast<const char *>(data), size_t(size)) : "<error>";
}

TEST(PacketPeerStream, DefaultSizesAndFraming) {
    Ref<TrickleStream> stream;
    stream.instantiate();
    Ref<PacketPeerStream> framer = framer_over(stream);
    // Each buffer limit is 65536 minus the 4-byte length word, the same 65536 that
    // get_max_packet_size reports.
    EXPECT_EQ(framer->get_input_buffer_max_size(), 65532);
    EXPECT_EQ(framer->get_output_buffer_max_size(), 65532);
    EXPECT_EQ(framer->get_max_packet_size(), 65536);

    const uint8_t hello[5] = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(framer->put_packet(hello, 5), OK);
    // A zero-length packet writes nothing at all, not even a length word.
    EXPECT_EQ(framer->put_packet(hello, 0), OK);
    // Five little-endian length bytes then the payload: 4 + 5 = 9 bytes.
    EXPECT_EQ(stream->outgoing, (std::vector<uint8_t>{5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}));

    std::vector<uint8_t> biggest(65532, 1);
    // 65532 + 4 = 65536 fills the output buffer exactly.
    EXPECT_EQ(framer->put_packet(biggest.data(), 65532), OK);
    EXPECT_EQ(stream->outgoing.size(), 9u + 65536u);
    ErrorCapture capture;
    biggest.push_back(1);
    // 65533 + 4 = 65537 is over the buffer, so the packet is refused and no byte of it reaches the
    // stream.
    EXPECT_EQ(framer->put_packet(biggest.data(), 65533), ERR_INVALID_PARAMETER);
    EXPECT_EQ(capture.single_error(),
              "Condition \"p_buffer_size + 4 > output_buffer.size()\" is true. Returning: ERR_INVALID_PARAMETER");
    EXPECT_EQ(stream->outgoing.size(), 9u + 65536u);
}

TEST(PacketPeerStream, FramesArriveWholeAndInOrder) {
    Ref<TrickleStream> stream;
    stream.instantiate();
    // Two frames: "abcde", then one with length 0 and no payload, which counts as an empty packet.
    stream->incoming = {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0, 0};
    Ref<PacketPeerStream> framer = framer_over(stream);
    EXPECT_EQ(framer->get_available_packet_count(), 2);
    EXPECT_EQ(packet_text(framer), "abcde");
    EXPECT_EQ(packet_text(framer), "");
    ErrorCapture capture;
    Error err = OK;
    packet_text(framer, &err);
    EXPECT_EQ(err, ERR_UNAVAILABLE);
    // With the buffer used up, a read fails for lack of even a length word.
    EXPECT_EQ(capture.single_error(), "Condition \"remaining < 4\" is true. Returning: ERR_UNAVAILABLE");
}

TEST(PacketPeerStream, SplitFramesWaitForTheirLastByte) {
    Ref<TrickleStream> stream;
    stream.instantiate();
    stream->incoming = {3, 0, 0, 0, 'x', 'y', 'z'};
    // The stream hands out the frame in small pieces, so it is only complete after several polls.
    stream->step = 2;
    Ref<PacketPeerStream> framer = framer_over(stream);
    ErrorCapture capture;
    EXPECT_EQ(framer->get_available_packet_count(), 0);
    Error err = OK;
    packet_text(framer, &err);
    EXPECT_EQ(err, ERR_UNAVAILABLE);
    EXPECT_EQ(framer->get_available_packet_count(), 0);
    // The same query now finds the whole frame, since each poll pulls in more bytes.
    EXPECT_EQ(framer->get_available_packet_count(), 1);
    EXPECT_EQ(packet_text(framer), "xyz");
}

TEST(PacketPeerStream, HugeLengthIsAnIncompleteFrame) {
    Ref<TrickleStream> stream;
    stream.instantiate();
    stream->incoming = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3};
    Ref<PacketPeerStream> framer = framer_over(stream);
    // The length word asks for far more than the three payload bytes, so no whole frame is ever
    // counted.
    EXPECT_EQ(framer->get_available_packet_count(), 0);
    ErrorCapture capture;
    Error err = OK;
    packet_text(framer, &err);
    EXPECT_EQ(err, ERR_UNAVAILABLE);
    EXPECT_EQ(capture.single_error(), "Condition \"remaining < (int)len\" is true. Returning: ERR_UNAVAILABLE");
    // Nothing was consumed.
    EXPECT_EQ(framer->get_available_packet_count(), 0);
}

TEST(PacketPeerStream, BufferSizesAndStreamChanges) {
    Ref<TrickleStream> stream;
    stream.instantiate();
    stream->incoming = {4, 0, 0};
    Ref<PacketPeerStream> framer = framer_over(stream);
    // Polling buffers the three bytes, so the input buffer is now in use.
    framer->get_available_packet_count();

    ErrorCapture capture;
    framer->set_input_buffer_max_size(100);
    // The refused resize keeps the default size.
    EXPECT_EQ(framer->get_input_buffer_max_size(), 65532);
    framer->set_input_buffer_max_size(-1);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].message, "Buffer in use, resizing would cause loss of data.");
    EXPECT_EQ(capture.reports[1].message, "Max size of input buffer size cannot be smaller than 0.");

    // The same stream keeps the bytes; another one drops them.
    framer->set_stream_peer(stream);
    stream->incoming.push_back(0);
    // The fourth byte completes the length word 4, but none of its payload has come, so no packet
    // is ready yet.
    EXPECT_EQ(framer->get_available_packet_count(), 0);
    Ref<TrickleStream> other;
    other.instantiate();
    framer->set_stream_peer(other);
    framer->set_input_buffer_max_size(100);
    // With the buffer empty the resize is allowed; 124 is consistent with rounding 100 + 4 up to
    // 128 and taking off the 4-byte length word.
    EXPECT_EQ(framer->get_input_buffer_max_size(), 124);

    framer->set_output_buffer_max_size(-4);
    // A negative output size is stored as given, and then even a 1-byte packet cannot fit.
    EXPECT_EQ(framer->get_output_buffer_max_size(), -4);
    const uint8_t one = 1;
    EXPECT_EQ(framer->put_packet(&one, 1), ERR_INVALID_PARAMETER);

    framer->set_stream_peer(Ref<StreamPeer>());
    capture.reports.clear();
    // With no stream attached, sending fails before any size check.
    EXPECT_EQ(framer->put_packet(&one, 1), ERR_UNCONFIGURED);
    EXPECT_EQ(capture.single_error(), "Condition \"peer.is_null()\" is true. Returning: ERR_UNCONFIGURED");
}

TEST(PacketPeerStream, ScriptPacketsAndErrors) {
    Ref<TrickleStream> stream;
    stream.instantiate();
    Ref<PacketPeerStream> framer = framer_over(stream);
    // An empty packet sent from script returns OK and, as above, writes nothing.
    EXPECT_EQ(int(framer->call("put_packet", PackedByteArray())), OK);
    EXPECT_TRUE(stream->outgoing.empty());

    ErrorCapture capture;
    const PackedByteArray none = framer->call("get_packet");
    EXPECT_TRUE(none.is_empty());
    // A failed script read returns an empty array, and the error is kept for get_packet_error.
    EXPECT_EQ(int(framer->call("get_packet_error")), ERR_UNAVAILABLE);

    stream->incoming = {1, 0, 0, 0, 9};
    const PackedByteArray one = framer->call("get_packet");
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0], 9);
    // The next successful read resets the stored error to OK.
    EXPECT_EQ(int(framer->call("get_packet_error")), OK);
}

} // namespace
