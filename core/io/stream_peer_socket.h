#pragma once

#include "core/io/net_socket.h"
#include "core/io/stream_peer.h"

// A stream peer over one connected stream socket, driven by poll().
class StreamPeerSocket : public StreamPeer {
    ZYCLASS(StreamPeerSocket, StreamPeer);

public:
    enum Status {
        STATUS_NONE,
        STATUS_CONNECTING,
        STATUS_CONNECTED,
        STATUS_ERROR,
    };

protected:
    Ref<NetSocket> _sock;
    uint64_t timeout = 0;
    Status status = STATUS_NONE;
    NetSocket::Address peer_address;

    Error write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block);
    Error read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block);

    // Connect-timeout settings are read with their defaults until the settings
    // registry exists.
    static uint64_t _connect_deadline_msec(int p_timeout_seconds);

    // Opens the socket, non-blocking, unless it is open already.
    Error _open_non_blocking(NetSocket::Family p_family, NetSocket::Type p_type, IP::Type &r_ip_type);
    // Starts connecting the open socket to p_addr: connected at once, still
    // connecting (poll() finishes it), or refused and closed (FAILED).
    Error _begin_connect(const NetSocket::Address &p_addr, int p_timeout_seconds);

    static void _bind_methods();

public:
    virtual void accept_socket(Ref<NetSocket> p_sock, NetSocket::Address p_addr) = 0;

    Error put_data(const uint8_t *p_data, int p_bytes) override;
    Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
    Error get_data(uint8_t *p_buffer, int p_bytes) override;
    Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
    int get_available_bytes() const override;

    Error poll();
    Status get_status() const { return status; }
    void disconnect_from_host();
    Error wait(NetSocket::PollType p_type, int p_timeout = 0);

    StreamPeerSocket();
    ~StreamPeerSocket() override;
};

VARIANT_ENUM_CAST(StreamPeerSocket::Status);
