#pragma once

#include "core/io/stream_peer_socket.h"

// A stream over a UNIX-domain socket named by a file-system path.
class StreamPeerUDS : public StreamPeerSocket {
    ZYCLASS(StreamPeerUDS, StreamPeerSocket);

protected:
    static void _bind_methods();

public:
    // "network/limits/unix/connect_timeout_seconds" until the settings registry exists.
    static constexpr int CONNECT_TIMEOUT_SECONDS_DEFAULT = 30;

    void accept_socket(Ref<NetSocket> p_sock, NetSocket::Address p_addr) override;

    Error bind(const String &p_path);
    Error connect_to_host(const String &p_path);
    String get_connected_path() const;
};
