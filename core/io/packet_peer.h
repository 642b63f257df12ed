#pragma once

#include "core/io/stream_peer.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/templates/ring_buffer.h"

// A message transport: whole packets whose boundaries survive the trip.
class PacketPeer : public RefCounted {
    ZYCLASS(PacketPeer, RefCounted);

    Error last_get_error = OK;
    int encode_buffer_max_size = 8 * 1024 * 1024;
    // Scratch area of put_var: 0 or a power of two bytes, kept between calls.
    Vector<uint8_t> encode_buffer;

    Variant _bnd_get_var(bool p_allow_objects = false);
    PackedByteArray _get_packet();
    Error _put_packet(const PackedByteArray &p_buffer);
    Error _get_packet_error() const { return last_get_error; }

protected:
    static void _bind_methods();

public:
    virtual int get_available_packet_count() const = 0;
    // The bytes stay the peer's and are valid until its next receiving call.
    virtual Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) = 0;
    virtual Error put_packet(const uint8_t *p_buffer, int p_buffer_size) = 0;
    virtual int get_max_packet_size() const = 0;

    virtual Error get_packet_buffer(Vector<uint8_t> &r_buffer);
    virtual Error put_packet_buffer(const Vector<uint8_t> &p_buffer);
    // One value per packet in the binary value encoding.
    virtual Error get_var(Variant &r_variant, bool p_allow_objects = false);
    virtual Error put_var(const Variant &p_packet, bool p_full_objects = false);

    void set_encode_buffer_max_size(int p_max_size);
    int get_encode_buffer_max_size() const { return encode_buffer_max_size; }
};

// A packet peer whose four operations a script or a native extension class supplies.
// Only native code can fill the pointer arguments; a script can answer the two counters.
class PacketPeerExtension : public PacketPeer {
    ZYCLASS(PacketPeerExtension, PacketPeer);

public:
    ZYVIRTUAL_R(OPTIONAL, Error, _get_packet, ZYExtensionPtr<const uint8_t *>, ZYExtensionPtr<int>)
    ZYVIRTUAL_R(OPTIONAL, Error, _put_packet, ZYExtensionConstPtr<uint8_t>, int)
    ZYVIRTUAL_R(CONST_REQUIRED, int, _get_available_packet_count)
    ZYVIRTUAL_R(CONST_REQUIRED, int, _get_max_packet_size)

    Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
    Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
    int get_available_packet_count() const override;
    int get_max_packet_size() const override;
};

// Frames packets over any byte stream with a 4-byte little-endian length.
class PacketPeerStream : public PacketPeer {
    ZYCLASS(PacketPeerStream, PacketPeer);

    Ref<StreamPeer> peer;
    RingBuffer<uint8_t> ring_buffer;
    Vector<uint8_t> input_buffer;
    Vector<uint8_t> output_buffer;

    Error _poll_buffer() const;

protected:
    static void _bind_methods();

public:
    // "network/limits/packet_peer_stream/max_buffer_po2" until the settings registry exists.
    static constexpr int MAX_BUFFER_PO2_DEFAULT = 16;

    int get_available_packet_count() const override;
    Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
    Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
    int get_max_packet_size() const override { return output_buffer.size(); }

    void set_stream_peer(const Ref<StreamPeer> &p_peer);
    Ref<StreamPeer> get_stream_peer() const { return peer; }
    void set_input_buffer_max_size(int p_max_size);
    int get_input_buffer_max_size() const { return input_buffer.size() - 4; }
    void set_output_buffer_max_size(int p_max_size);
    int get_output_buffer_max_size() const { return output_buffer.size() - 4; }

    PacketPeerStream();
};
