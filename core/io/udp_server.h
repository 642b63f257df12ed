#pragma once

#include "core/io/net_socket.h"
#include "core/io/packet_peer_udp.h"
#include "core/templates/list.h"

// Sorts the datagrams of one UDP socket by sender and hands out one peer per sender.
class UDPServer : public RefCounted {
    ZYCLASS(UDPServer, RefCounted);

    struct Peer {
        PacketPeerUDP *peer = nullptr;
        IPAddress ip;
        uint16_t port = 0;

        bool operator==(const Peer &p_other) const { return ip == p_other.ip && port == p_other.port; }
    };

    static constexpr int PACKET_BUFFER_SIZE = 65536;

    uint8_t recv_buffer[PACKET_BUFFER_SIZE];
    // Taken peers belong to their holders; pending ones to the server.
    List<Peer> peers;
    List<Peer> pending;
    int max_pending_connections = 16;
    Ref<NetSocket> _sock;

    Error _listen_text(uint16_t p_port, const String &p_bind_address) {
        return listen(p_port, IPAddress(p_bind_address));
    }
    static void _drop_pending(const Peer &p_peer);

protected:
    static void _bind_methods();

public:
    void remove_peer(IPAddress p_ip, int p_port);
    Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress("*"));
    Error poll();
    int get_local_port() const;
    bool is_listening() const;
    bool is_connection_available() const;
    void set_max_pending_connections(int p_max);
    int get_max_pending_connections() const { return max_pending_connections; }
    Ref<PacketPeerUDP> take_connection();
    void stop();

    UDPServer();
    ~UDPServer() override;
};
