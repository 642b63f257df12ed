/*
 * Tests StreamPeerExtension and PacketPeerExtension, whose transfers come either from native
 * functions registered through FakeExtensionClass or from script answers. Without either, each
 * transfer fails and reports once per method, even across instances and repeated calls. The native
 * callbacks decode arguments passed as pointers to values, write the result as an int64 Error, and
 * share the file-level written vector and incoming bytes. StreamPeer's byte-order encoding and
 * PacketPeer's buffer and Variant layers sit on top of these callbacks.
 */
#include "core/io/packet_peer.h"
#include "core/io/stream_peer.h"
#include "tests/core/error/error_capture.h"
#include "tests/core/object/forwarding_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

// Stream and packet peers whose transfers come from a script or a native
// extension class.

namespace {

// Collects the bytes the native put callbacks receive; each test clears it before writing.
std::vector<uint8_t> written;
const uint8_t incoming[] = {1, 2, 3};

// _put_data(bytes, count, sent count) -> Error
void native_put_data(void *, const void *const *p_args, void *r_ret) {
    // p_args[0] points to the byte pointer, p_args[1] to the int64 count, and p_args[2] to a
    // pointer to the int that receives the sent count.
    const uint8_t *bytes = *static_cast<const uint8_t *const *>(p_args[0]);
    const int64_t count = *static_cast<const int64_t *>(p_args[1]);
    written.insert(written.end(), bytes, bytes + count);
    **static_cast<int *const *>(p_args[2]) = int(count);
    *static_cast<int64_t *>(r_ret) = OK;
}

// _get_partial_data(buffer, count, received count) -> Error: hands out at most two bytes.
void native_get_partial_data(void *, const void *const *p_args, void *r_ret) {
    uint8_t *buffer = *static_cast<uint8_t *const *>(p_args[0]);
    const int64_t count = *static_cast<const int64_t *>(p_args[1]);
    // Caps each answer at two bytes so the caller sees a partial read.
    const int given = count < 2 ? int(count) : 2;
    for (int i = 0; i < given; i++) {
        buffer[i] = incoming[i];
    }
    **static_cast<int *const *>(p_args[2]) = given;
    *static_cast<int64_t *>(r_ret) = OK;
}

// _get_packet(buffer out, size out) -> Error
void native_get_packet(void *, const void *const *p_args, void *r_ret) {
    *(*static_cast<const uint8_t **const *>(p_args[0])) = incoming;
    **static_cast<int *const *>(p_args[1]) = 3;
    *static_cast<int64_t *>(r_ret) = OK;
}

// _put_packet(bytes, size) -> Error
void native_put_packet(void *, const void *const *p_args, void *r_ret) {
    const uint8_t *bytes = *static_cast<const uint8_t *const *>(p_args[0]);
    const int64_t size = *static_cast<const int64_t *>(p_args[1]);
    // assign replaces the contents, so written holds only the last packet.
    written.assign(bytes, bytes + size);
    *static_cast<int64_t *>(r_ret) = OK;
}

} // namespace

TEST(StreamPeerExtension, UnimplementedTransfersWarnOnceAndFail) {
    Ref<StreamPeerExtension> first;
    first.instantiate();
    Ref<StreamPeerExtension> second;
    second.instantiate();
    uint8_t buffer[4] = {};
    int received = -1;
    ErrorCapture capture;
    EXPECT_EQ(first->get_data(buffer, 4), FAILED);
    // A second instance does not repeat the report, since get_data appears only once in the
    // expected list.
    EXPECT_EQ(second->get_data(buffer, 4), FAILED);
    EXPECT_EQ(first->get_partial_data(buffer, 4, received), FAILED);
    EXPECT_EQ(first->put_data(buffer, 4), FAILED);
    // Methods without a fallback report that they must be overridden and return 0.
    EXPECT_EQ(first->get_available_bytes(), 0);
    EXPECT_EQ(second->get_available_bytes(), 0);
    EXPECT_EQ(error_texts(capture),
              (std::vector<std::string>{
                  "StreamPeerExtension::_get_data is unimplemented!",
                  "StreamPeerExtension::_get_partial_data is unimplemented!",
                  "StreamPeerExtension::_put_data is unimplemented!",
                  "Required virtual method StreamPeerExtension::_get_available_bytes must be overridden before "
                  "calling.",
              }));
    // Unimplemented transfers are reported as warnings, attributed to the public method that was
    // called.
    EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
    EXPECT_EQ(capture.reports[0].function, "get_data");
}

TEST(StreamPeerExtension, NativeTransfersCarryTheEncodingLayer) {
    FakeExtensionClass extension("NativeStream", "StreamPeerExtension");
    extension.functions["_put_data"] = &native_put_data;
    extension.functions["_get_partial_data"] = &native_get_partial_data;
    Ref<StreamPeerExtension> peer;
    peer.instantiate();
    extension.adopt(peer.ptr());

    written.clear();
    // 258 is 0x0102, so little-endian order writes 2, 1 and big-endian order writes 1, 2;
    // StreamPeer does the ordering before the bytes reach _put_data.
    peer->put_u16(258);
    peer->set_big_endian(true);
    peer->put_u16(258);
    EXPECT_EQ(written, (std::vector<uint8_t>{2, 1, 1, 2}));

    uint8_t buffer[4] = {};
    int received = 0;
    // Four bytes asked for, but the native function gives two, incoming[0] and incoming[1].
    EXPECT_EQ(peer->get_partial_data(buffer, 4, received), OK);
    EXPECT_EQ(received, 2);
    EXPECT_EQ(buffer[1], 2);
}

TEST(StreamPeerExtension, AScriptAnswersTheCounterAndReceivesAddresses) {
    Ref<StreamPeerExtension> peer;
    peer.instantiate();
    AnsweringScriptInstance *answers = attach_answers(peer.ptr());
    answers->answers["_get_available_bytes"] = answer_with(7);
    uint8_t buffer[2] = {};
    // The script receives the buffer address as an integer, the byte count, and a third argument;
    // its ERR_BUSY return is passed through unchanged.
    answers->answers["_get_data"] = [&buffer](const Variant **p_args, int p_argcount) {
        EXPECT_EQ(p_argcount, 3);
        EXPECT_EQ(uint64_t(*p_args[0]), uint64_t(uintptr_t(buffer)));
        EXPECT_EQ(int(*p_args[1]), 2);
        return Variant(int64_t(ERR_BUSY));
    };
    ErrorCapture capture;
    EXPECT_EQ(peer->get_available_bytes(), 7);
    EXPECT_EQ(peer->get_data(buffer, 2), ERR_BUSY);
    // Answered methods produce no unimplemented reports.
    EXPECT_TRUE(capture.reports.empty());
}

TEST(PacketPeerExtension, UnimplementedOperationsReportOnce) {
    Ref<PacketPeerExtension> peer;
    peer.instantiate();
    const uint8_t *buffer = nullptr;
    int size = 0;
    ErrorCapture capture;
    // Two rounds check that the second round adds no further reports.
    for (int round = 0; round < 2; round++) {
        EXPECT_EQ(peer->get_packet(&buffer, size), FAILED);
        EXPECT_EQ(peer->put_packet(incoming, 3), FAILED);
        EXPECT_EQ(peer->get_available_packet_count(), 0);
        EXPECT_EQ(peer->get_max_packet_size(), 0);
    }
    EXPECT_EQ(error_texts(capture),
              (std::vector<std::string>{
                  "PacketPeerExtension::_get_packet_native is unimplemented!",
                  "PacketPeerExtension::_put_packet_native is unimplemented!",
                  "Required virtual method PacketPeerExtension::_get_available_packet_count must be overridden "
                  "before calling.",
                  "Required virtual method PacketPeerExtension::_get_max_packet_size must be overridden before "
                  "calling.",
              }));
}

TEST(PacketPeerExtension, NativePacketsReachTheBufferAndValueLayers) {
    FakeExtensionClass extension("NativePackets", "PacketPeerExtension");
    extension.functions["_get_packet"] = &native_get_packet;
    extension.functions["_put_packet"] = &native_put_packet;
    Ref<PacketPeerExtension> peer;
    peer.instantiate();
    extension.adopt(peer.ptr());

    Vector<uint8_t> packet;
    // get_packet_buffer copies the three bytes the native _get_packet points at.
    EXPECT_EQ(peer->get_packet_buffer(packet), OK);
    ASSERT_EQ(packet.size(), 3);
    EXPECT_EQ(packet[2], 3);

    written.clear();
    // put_var encodes the value and hands the bytes to _put_packet as one packet.
    EXPECT_EQ(peer->put_var(Variant(int64_t(5))), OK);
    // A small int encodes as its 4-byte type header and a 4-byte value.
    EXPECT_EQ(written, (std::vector<uint8_t>{2, 0, 0, 0, 5, 0, 0, 0}));
}
