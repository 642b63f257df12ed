/*
 * Declares a UDP peer that carries two 64 KiB arrays inside the object: recv_buffer takes each
 * datagram from the socket before it is copied into the ring rb, and packet_buffer holds the
 * payload get_packet hands out. A non-null udp_server means the socket is a UDPServer's, and the
 * peer then neither reads it nor closes it.
 */
#pragma once

#include "core/io/ip.h"
#include "core/io/net_socket.h"
#include "core/io/packet_peer.h"

class UDPServer;

// One UDP socket as a packet peer: bound, connected, or sharing a UDPServer's socket.
class PacketPeerUDP : public PacketPeer {
    ZYCLASS(PacketPeerUDP, PacketPeer);

    // Read size for _poll and the limit store_packet enforces.
    static constexpr int PACKET_BUFFER_SIZE = 65536;
    // Address, port and size before each queued payload.
    static constexpr int RECORD_HEADER_SIZE = 24;

    // Power-of-two ring of queued records; its free space decides whether a datagram is kept.
    RingBuffer<uint8_t> rb;
    uint8_t recv_buffer[PACKET_BUFFER_SIZE];
    uint8_t packet_buffer[PACKET_BUFFER_SIZE];
    IPAddress packet_ip;
    uint32_t packet_port = 0;
    // Number of whole records in rb, so the ring never needs scanning.
    int queue_count = 0;

    // Destination of put_packet and, when connected, the source given to received records.
    IPAddress peer_addr;
    int peer_port = 0;
    bool connected = false;
    // When true, put_packet retries ERR_BUSY until the send goes through.
    bool blocking = true;
    // Remembered so sockets opened later get the same broadcasting setting.
    bool broadcast = false;
    UDPServer *udp_server = nullptr;
    Ref<NetSocket> _sock;

    Error _poll();
    void _queue_record(const IPAddress &p_ip, uint32_t p_port, const uint8_t *p_data, int p_size);
    Error _open_for(const IPAddress &p_address, bool p_apply_options);

    Error _bind_text(int p_port, const String &p_bind_address, int p_recv_buffer_size);
    Error _connect_text(const String &p_host, int p_port) { return connect_to_host(IPAddress(p_host), p_port); }
    String _get_packet_ip() const { return get_packet_address(); }
    Error _join_text(const String &p_address, const String &p_if_name);
    Error _leave_text(const String &p_address, const String &p_if_name);

protected:
    static void _bind_methods();

public:
    void close();
    Error wait();
    bool is_bound() const;

    Error connect_shared_socket(Ref<NetSocket> p_sock, IPAddress p_ip, uint16_t p_port, UDPServer *p_server);
    void disconnect_shared_socket();
    Error store_packet(IPAddress p_ip, uint32_t p_port, uint8_t *p_buf, int p_buf_size);

    Error bind(int p_port, const IPAddress &p_bind_address = IPAddress("*"), int p_recv_buffer_size = 65536);
    Error connect_to_host(const IPAddress &p_host, int p_port);
    bool is_socket_connected() const { return connected; }

    IPAddress get_packet_address() const { return packet_ip; }
    int get_packet_port() const { return int(packet_port); }
    int get_local_port() const;
    // A host name is resolved here, blocking until the lookup ends.
    Error set_dest_address(const String &p_address, int p_port);

    Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
    Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
    int get_available_packet_count() const override;
    int get_max_packet_size() const override { return 512; }

    void set_blocking_mode(bool p_enable) { blocking = p_enable; }
    void set_broadcast_enabled(bool p_enabled);
    Error join_multicast_group(IPAddress p_multi_address, const String &p_if_name);
    Error leave_multicast_group(IPAddress p_multi_address, const String &p_if_name);

    PacketPeerUDP();
    ~PacketPeerUDP() override;
};
