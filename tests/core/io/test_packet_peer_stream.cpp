#include "core/error/error_capture.h"

#include "core/io/packet_peer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A stream that hands out what it was fed in pieces of at most `step` bytes.
class TrickleStream : public StreamPeer {
public:
    std::vector<uint8_t> incoming;
    size_t offset = 0;
    int step = 1 << 30;
    std::vector<uint8_t> outgoing;

    Error put_data(const uint8_t *p_data, int p_bytes) override {
        outgoing.insert(outgoing.end(), p_data, p_data + p_bytes);
        return OK;
    }
    Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
        r_sent = p_bytes;
        return put_data(p_data, p_bytes);
    }
    Error get_data(uint8_t *p_buffer, int p_bytes) override {
        int received = 0;
        get_partial_data(p_buffer, p_bytes, received);
        return received == p_bytes ? OK : ERR_UNAVAILABLE;
    }
    Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
        r_received = int(std::min<size_t>({size_t(p_bytes), size_t(step), incoming.size() - offset}));
        std::copy(incoming.begin() + long(offset), incoming.begin() + long(offset) + r_received, p_buffer);
        offset += size_t(r_received);
        return OK;
    }
    int get_available_bytes() const override { return int(incoming.size() - offset); }
};

Ref<PacketPeerStream> framer_over(const Ref<TrickleStream> &p_stream) {
    Ref<PacketPeerStream> framer;
    framer.instantiate();
    framer->set_stream_peer(p_stream);
    return framer;
}

std::string packet_text(const Ref<PacketPeerStream> &p_framer, Error *r_err = nullptr) {
    const uint8_t *data = nullptr;
    int size = -1;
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
    EXPECT_EQ(framer->get_input_buffer_max_size(), 65532);
    EXPECT_EQ(framer->get_output_buffer_max_size(), 65532);
    EXPECT_EQ(framer->get_max_packet_size(), 65536);

    const uint8_t hello[5] = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(framer->put_packet(hello, 5), OK);
    EXPECT_EQ(framer->put_packet(hello, 0), OK);
    EXPECT_EQ(stream->outgoing, (std::vector<uint8_t>{5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}));

    std::vector<uint8_t> biggest(65532, 1);
    EXPECT_EQ(framer->put_packet(biggest.data(), 65532), OK);
    EXPECT_EQ(stream->outgoing.size(), 9u + 65536u);
    ErrorCapture capture;
    biggest.push_back(1);
    EXPECT_EQ(framer->put_packet(biggest.data(), 65533), ERR_INVALID_PARAMETER);
    EXPECT_EQ(capture.single_error(),
              "Condition \"p_buffer_size + 4 > output_buffer.size()\" is true. Returning: ERR_INVALID_PARAMETER");
    EXPECT_EQ(stream->outgoing.size(), 9u + 65536u);
}

TEST(PacketPeerStream, FramesArriveWholeAndInOrder) {
    Ref<TrickleStream> stream;
    stream.instantiate();
    stream->incoming = {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0, 0};
    Ref<PacketPeerStream> framer = framer_over(stream);
    EXPECT_EQ(framer->get_available_packet_count(), 2);
    EXPECT_EQ(packet_text(framer), "abcde");
    EXPECT_EQ(packet_text(framer), "");
    ErrorCapture capture;
    Error err = OK;
    packet_text(framer, &err);
    EXPECT_EQ(err, ERR_UNAVAILABLE);
    EXPECT_EQ(capture.single_error(), "Condition \"remaining < 4\" is true. Returning: ERR_UNAVAILABLE");
}

TEST(PacketPeerStream, SplitFramesWaitForTheirLastByte) {
    Ref<TrickleStream> stream;
    stream.instantiate();
    stream->incoming = {3, 0, 0, 0, 'x', 'y', 'z'};
    stream->step = 2;
    Ref<PacketPeerStream> framer = framer_over(stream);
    ErrorCapture capture;
    EXPECT_EQ(framer->get_available_packet_count(), 0);
    Error err = OK;
    packet_text(framer, &err);
    EXPECT_EQ(err, ERR_UNAVAILABLE);
    EXPECT_EQ(framer->get_available_packet_count(), 0);
    EXPECT_EQ(framer->get_available_packet_count(), 1);
    EXPECT_EQ(packet_text(framer), "xyz");
}

TEST(PacketPeerStream, HugeLengthIsAnIncompleteFrame) {
    Ref<TrickleStream> stream;
    stream.instantiate();
    stream->incoming = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3};
    Ref<PacketPeerStream> framer = framer_over(stream);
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
    framer->get_available_packet_count();

    ErrorCapture capture;
    framer->set_input_buffer_max_size(100);
    EXPECT_EQ(framer->get_input_buffer_max_size(), 65532);
    framer->set_input_buffer_max_size(-1);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].message, "Buffer in use, resizing would cause loss of data.");
    EXPECT_EQ(capture.reports[1].message, "Max size of input buffer size cannot be smaller than 0.");

    // The same stream keeps the bytes; another one drops them.
    framer->set_stream_peer(stream);
    stream->incoming.push_back(0);
    EXPECT_EQ(framer->get_available_packet_count(), 0);
    Ref<TrickleStream> other;
    other.instantiate();
    framer->set_stream_peer(other);
    framer->set_input_buffer_max_size(100);
    EXPECT_EQ(framer->get_input_buffer_max_size(), 124);

    framer->set_output_buffer_max_size(-4);
    EXPECT_EQ(framer->get_output_buffer_max_size(), -4);
    const uint8_t one = 1;
    EXPECT_EQ(framer->put_packet(&one, 1), ERR_INVALID_PARAMETER);

    framer->set_stream_peer(Ref<StreamPeer>());
    capture.reports.clear();
    EXPECT_EQ(framer->put_packet(&one, 1), ERR_UNCONFIGURED);
    EXPECT_EQ(capture.single_error(), "Condition \"peer.is_null()\" is true. Returning: ERR_UNCONFIGURED");
}

TEST(PacketPeerStream, ScriptPacketsAndErrors) {
    Ref<TrickleStream> stream;
    stream.instantiate();
    Ref<PacketPeerStream> framer = framer_over(stream);
    EXPECT_EQ(int(framer->call("put_packet", PackedByteArray())), OK);
    EXPECT_TRUE(stream->outgoing.empty());

    ErrorCapture capture;
    const PackedByteArray none = framer->call("get_packet");
    EXPECT_TRUE(none.is_empty());
    EXPECT_EQ(int(framer->call("get_packet_error")), ERR_UNAVAILABLE);

    stream->incoming = {1, 0, 0, 0, 9};
    const PackedByteArray one = framer->call("get_packet");
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0], 9);
    EXPECT_EQ(int(framer->call("get_packet_error")), OK);
}

} // namespace
