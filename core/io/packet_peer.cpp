/*
 * Turns the raw pointer-based packet calls into byte-vector, Variant and script forms, and frames
 * packets over a byte stream. PacketPeer's helpers all go through a subclass's get_packet and
 * put_packet, and put_var reuses a scratch buffer capped by encode_buffer_max_size.
 * PacketPeerStream moves stream bytes into a ring through the staging vector input_buffer in
 * _poll_buffer, which each receive, count and send call runs first, then cuts length-prefixed
 * frames out of the ring. PacketPeerExtension passes each call to its virtual override, with
 * fallbacks when none exists.
 */
#include "core/io/packet_peer.h"

#include "core/io/marshalls.h"

#include <cstring>

namespace {

// Copies the top set bit of p_value - 1 into every lower bit, then adds one: 1000 gives 999,
// smeared to 1023, then 1024, while 1024 stays 1024.
uint32_t packet_peer_next_power_of_2(uint32_t p_value) {
    if (p_value == 0) {
        return 0;
    }
    p_value--;
    p_value |= p_value >> 1;
    p_value |= p_value >> 2;
    p_value |= p_value >> 4;
    p_value |= p_value >> 8;
    p_value |= p_value >> 16;
    return p_value + 1;
}

// Smallest exponent whose power of two reaches p_size: 1024 gives 10, 1000 also gives 10, and 0 or
// 1 give 0.
int packet_peer_power_of(uint32_t p_size) {
    int power = 0;
    while ((uint32_t(1) << power) < p_size) {
        power++;
    }
    return power;
}

} // namespace

// Reports a frame length check in its fixed text while comparing without sign,
// so that a length of 2^31 or more is an incomplete frame, never a negative one.
#define PACKET_PEER_FAIL_LENGTH(m_cond, m_text)                                                                        \
    if (unlikely(m_cond)) {                                                                                            \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                                             \
                         "Condition \"" m_text "\" is true. Returning: ERR_UNAVAILABLE");                              \
        return ERR_UNAVAILABLE;                                                                                        \
    } else                                                                                                             \
        ((void)0)

// The peer's bytes last only until its next receiving call, so they are copied out; on error
// r_buffer is left as it was.
Error PacketPeer::get_packet_buffer(Vector<uint8_t> &r_buffer) {
    const uint8_t *buffer = nullptr;
    int buffer_size = 0;
    const Error err = get_packet(&buffer, buffer_size);
    if (err) {
        return err;
    }
    r_buffer.resize(buffer_size);
    if (buffer_size > 0) {
        memcpy(r_buffer.ptrw(), buffer, size_t(buffer_size));
    }
    return OK;
}

// An empty vector sends no packet, so put_packet never gets a zero length from here.
Error PacketPeer::put_packet_buffer(const Vector<uint8_t> &p_buffer) {
    const int len = p_buffer.size();
    if (len == 0) {
        return OK;
    }
    return put_packet(p_buffer.ptr(), len);
}

Error PacketPeer::get_var(Variant &r_variant, bool p_allow_objects) {
    const uint8_t *buffer = nullptr;
    int buffer_size = 0;
    const Error err = get_packet(&buffer, buffer_size);
    if (err) {
        return err;
    }
    // Decodes in place from the peer's buffer, which works because nothing receives before the
    // decoding ends.
    return decode_variant(r_variant, buffer, buffer_size, nullptr, p_allow_objects);
}

// The first encode, given no buffer, only measures len; the second writes into encode_buffer,
// which then goes out as one packet.
Error PacketPeer::put_var(const Variant &p_packet, bool p_full_objects) {
    int len = 0;
    Error err = encode_variant(p_packet, nullptr, len, p_full_objects, 0);
    if (err) {
        return err;
    }
    if (len == 0) {
        return OK;
    }
    ERR_FAIL_COND_V_MSG(len > encode_buffer_max_size, ERR_OUT_OF_MEMORY,
                        "Failed to encode variant, encode size is bigger then encode_buffer_max_size. Consider "
                        "raising it via 'set_encode_buffer_max_size'.");
    // The scratch buffer only grows, to the next power of two: a 5000-byte value gives 8192 bytes,
    // reused by later values up to that size. The cap is a power of two, so the rounded size never
    // exceeds it.
    if (encode_buffer.size() < len) {
        // Emptied first so the old bytes are never copied into the larger buffer.
        encode_buffer.resize(0);
        err = encode_buffer.resize(int64_t(packet_peer_next_power_of_2(uint32_t(len))));
        ERR_FAIL_COND_V(err != OK, err);
    }
    err = encode_variant(p_packet, encode_buffer.ptrw(), len, p_full_objects, 0);
    ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to encode Variant.");
    return put_packet(encode_buffer.ptr(), len);
}

// Accepts 1024 bytes to 256 MiB and rounds up, so 1500 becomes 2048; the scratch buffer is dropped
// so it regrows under the new cap.
void PacketPeer::set_encode_buffer_max_size(int p_max_size) {
    ERR_FAIL_COND_MSG(p_max_size < 1024, "Max encode buffer must be at least 1024 bytes");
    ERR_FAIL_COND_MSG(p_max_size > 256 * 1024 * 1024, "Max encode buffer cannot exceed 256 MiB");
    encode_buffer_max_size = int(packet_peer_next_power_of_2(uint32_t(p_max_size)));
    encode_buffer.resize(0);
}

// Any failure prints an error and yields an empty Variant.
Variant PacketPeer::_bnd_get_var(bool p_allow_objects) {
    Variant var;
    const Error err = get_var(var, p_allow_objects);
    ERR_FAIL_COND_V(err != OK, Variant());
    return var;
}

// The error is kept for get_packet_error; a failure returns an empty array.
PackedByteArray PacketPeer::_get_packet() {
    PackedByteArray raw;
    last_get_error = get_packet_buffer(raw);
    return raw;
}

Error PacketPeer::_put_packet(const PackedByteArray &p_buffer) {
    return put_packet_buffer(p_buffer);
}

void PacketPeer::_bind_methods() {
    ClassDB::bind_method("get_var", &PacketPeer::_bnd_get_var, DEFVAL(false));
    ClassDB::bind_method("put_var", &PacketPeer::put_var, DEFVAL(false));
    ClassDB::bind_method("get_packet", &PacketPeer::_get_packet);
    ClassDB::bind_method("put_packet", &PacketPeer::_put_packet);
    ClassDB::bind_method("get_packet_error", &PacketPeer::_get_packet_error);
    ClassDB::bind_method("get_available_packet_count", &PacketPeer::get_available_packet_count);
    ClassDB::bind_method("get_encode_buffer_max_size", &PacketPeer::get_encode_buffer_max_size);
    ClassDB::bind_method("set_encode_buffer_max_size", &PacketPeer::set_encode_buffer_max_size);

    ADD_PROPERTY(PropertyInfo(Variant::INT, "encode_buffer_max_size"), "set_encode_buffer_max_size",
                 "get_encode_buffer_max_size");
}

// --- PacketPeerStream ---------------------------------------------------------------------------------------

Error PacketPeerStream::_poll_buffer() const {
    ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);

    // The ring and its staging area are scratch state behind a const counting call.
    PacketPeerStream *self = const_cast<PacketPeerStream *>(this);
    // input_buffer stages each read, so it must hold as much as the ring can still take; the
    // defaults give both 2^16 bytes.
    ERR_FAIL_COND_V(input_buffer.size() < ring_buffer.space_left(), ERR_UNAVAILABLE);
    int read = 0;
    // Reads at most the ring's free space; a stream error is returned with the ring unchanged.
    const Error err = self->peer->get_partial_data(self->input_buffer.ptrw(), ring_buffer.space_left(), read);
    if (err) {
        return err;
    }
    if (read == 0) {
        return OK;
    }
    const int w = self->ring_buffer.write(input_buffer.ptr(), read);
    ERR_FAIL_COND_V(w != read, ERR_BUG);
    return OK;
}

// Peeks each length header at a growing offset and counts complete frames without consuming them.
// Example: 14 buffered bytes hold a 5-byte frame, then a header announcing 3 bytes with 1 present:
// 14 drops to 10, then 5 with count 1 and offset 9; the next header leaves 1 against 3, so the
// count is 1.
int PacketPeerStream::get_available_packet_count() const {
    _poll_buffer();

    uint32_t remaining = uint32_t(ring_buffer.data_left());
    int offset = 0;
    int count = 0;
    while (remaining >= 4) {
        uint8_t lbuf[4];
        ring_buffer.copy(lbuf, offset, 4);
        const uint32_t len =
            uint32_t(lbuf[0]) | (uint32_t(lbuf[1]) << 8) | (uint32_t(lbuf[2]) << 16) | (uint32_t(lbuf[3]) << 24);
        remaining -= 4;
        // Unsigned comparison keeps a huge announced length from reading as negative; an
        // incomplete frame ends the count.
        if (len > remaining) {
            break;
        }
        remaining -= len;
        offset += 4 + int(len);
        count++;
    }
    return count;
}

// Nothing is consumed until both length checks pass, so a frame still arriving stays whole in the
// ring; a 300-byte frame needs 304 buffered bytes.
Error PacketPeerStream::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
    ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
    _poll_buffer();

    int remaining = ring_buffer.data_left();
    ERR_FAIL_COND_V(remaining < 4, ERR_UNAVAILABLE);
    uint8_t lbuf[4];
    ring_buffer.copy(lbuf, 0, 4);
    remaining -= 4;
    const uint32_t len =
        uint32_t(lbuf[0]) | (uint32_t(lbuf[1]) << 8) | (uint32_t(lbuf[2]) << 16) | (uint32_t(lbuf[3]) << 24);
    PACKET_PEER_FAIL_LENGTH(uint32_t(remaining) < len, "remaining < (int)len");
    PACKET_PEER_FAIL_LENGTH(uint32_t(input_buffer.size()) < len, "input_buffer.size() < (int)len");

    // The payload lands in input_buffer, which the next _poll_buffer of any receive, count or send
    // call overwrites.
    ring_buffer.advance_read(4);
    ring_buffer.read(input_buffer.ptrw(), int(len));
    *r_buffer = input_buffer.ptr();
    r_buffer_size = int(len);
    return OK;
}

// Polls first, so a failed stream returns its error before anything is sent.
Error PacketPeerStream::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
    ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
    const Error err = _poll_buffer();
    if (err != OK) {
        return err;
    }
    if (p_buffer_size == 0) {
        return OK;
    }
    ERR_FAIL_COND_V(p_buffer_size < 0, ERR_INVALID_PARAMETER);
    // With the default 65536-byte output_buffer the largest payload is 65532 bytes.
    ERR_FAIL_COND_V(p_buffer_size + 4 > output_buffer.size(), ERR_INVALID_PARAMETER);

    uint8_t *out = output_buffer.ptrw();
    // Little-endian, as get_packet decodes it: 300 is written as 2C 01 00 00.
    out[0] = uint8_t(p_buffer_size);
    out[1] = uint8_t(p_buffer_size >> 8);
    out[2] = uint8_t(p_buffer_size >> 16);
    out[3] = uint8_t(p_buffer_size >> 24);
    memcpy(&out[4], p_buffer, size_t(p_buffer_size));
    return peer->put_data(output_buffer.ptr(), p_buffer_size + 4);
}

void PacketPeerStream::set_stream_peer(const Ref<StreamPeer> &p_peer) {
    // Setting the same stream again keeps its buffered bytes.
    if (p_peer.ptr() != peer.ptr()) {
        // Bytes of the old stream mean nothing on the new one.
        ring_buffer.advance_read(ring_buffer.data_left());
    }
    peer = p_peer;
}

void PacketPeerStream::set_input_buffer_max_size(int p_max_size) {
    ERR_FAIL_COND_MSG(p_max_size < 0, "Max size of input buffer size cannot be smaller than 0.");
    // Resizing with unread bytes would lose them.
    ERR_FAIL_COND_MSG(ring_buffer.data_left(), "Buffer in use, resizing would cause loss of data.");
    // Adds the 4 header bytes, then rounds up: 1000 becomes 1024, so the ring gets power 10,
    // input_buffer gets 1024 bytes, and get_input_buffer_max_size reports 1020.
    const uint32_t size = packet_peer_next_power_of_2(uint32_t(p_max_size) + 4);
    ERR_FAIL_COND_MSG(size > (uint32_t(1) << 30), "Input buffers are limited to 1 GiB.");
    ring_buffer.resize(packet_peer_power_of(size));
    input_buffer.resize(int(size));
}

void PacketPeerStream::set_output_buffer_max_size(int p_max_size) {
    const uint32_t size = packet_peer_next_power_of_2(uint32_t(p_max_size) + 4);
    ERR_FAIL_COND_MSG(size > (uint32_t(1) << 30), "Output buffers are limited to 1 GiB.");
    output_buffer.resize(int(size));
}

void PacketPeerStream::_bind_methods() {
    ClassDB::bind_method("set_stream_peer", &PacketPeerStream::set_stream_peer);
    ClassDB::bind_method("get_stream_peer", &PacketPeerStream::get_stream_peer);
    ClassDB::bind_method("set_input_buffer_max_size", &PacketPeerStream::set_input_buffer_max_size);
    ClassDB::bind_method("set_output_buffer_max_size", &PacketPeerStream::set_output_buffer_max_size);
    ClassDB::bind_method("get_input_buffer_max_size", &PacketPeerStream::get_input_buffer_max_size);
    ClassDB::bind_method("get_output_buffer_max_size", &PacketPeerStream::get_output_buffer_max_size);

    ADD_PROPERTY(PropertyInfo(Variant::INT, "input_buffer_max_size"), "set_input_buffer_max_size",
                 "get_input_buffer_max_size");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "output_buffer_max_size"), "set_output_buffer_max_size",
                 "get_output_buffer_max_size");
    ADD_PROPERTY(
        PropertyInfo(Variant::OBJECT, "stream_peer", PROPERTY_HINT_RESOURCE_TYPE, "StreamPeer", PROPERTY_USAGE_NONE),
        "set_stream_peer", "get_stream_peer");
}

PacketPeerStream::PacketPeerStream() {
    const int po2 = MAX_BUFFER_PO2_DEFAULT;
    ring_buffer.resize(po2);
    input_buffer.resize(1 << po2);
    output_buffer.resize(1 << po2);
}

Error PacketPeerExtension::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
    Error ret = FAILED;
    if (!_zyvirtual__get_packet_call(r_buffer, &r_buffer_size, ret)) {
        WARN_PRINT_ONCE("PacketPeerExtension::_get_packet_native is unimplemented!");
    }
    return ret;
}

Error PacketPeerExtension::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
    Error ret = FAILED;
    if (!_zyvirtual__put_packet_call(p_buffer, p_buffer_size, ret)) {
        WARN_PRINT_ONCE("PacketPeerExtension::_put_packet_native is unimplemented!");
    }
    return ret;
}

int PacketPeerExtension::get_available_packet_count() const {
    int ret = 0;
    _zyvirtual__get_available_packet_count_call(ret);
    return ret;
}

int PacketPeerExtension::get_max_packet_size() const {
    int ret = 0;
    _zyvirtual__get_max_packet_size_call(ret);
    return ret;
}
