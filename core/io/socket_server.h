#pragma once

#include "core/io/net_socket.h"
#include "core/io/stream_peer_socket.h"

// The listening socket and accept step shared by the TCP and UNIX-domain servers.
class SocketServer : public RefCounted {
    ZYCLASS(SocketServer, RefCounted);

protected:
    static constexpr int MAX_PENDING_CONNECTIONS = 8;

    Ref<NetSocket> _sock;

    Error _listen(const NetSocket::Address &p_addr);

    // One pending connection as a connected peer of the server's kind.
    template <typename T>
    Ref<T> _take_connection() {
        Ref<T> conn;
        if (!is_connection_available()) {
            return conn;
        }
        NetSocket::Address addr;
        Ref<NetSocket> ns = _sock->accept(addr);
        if (ns.is_null()) {
            return conn;
        }
        conn.instantiate();
        conn->accept_socket(ns, addr);
        return conn;
    }

    static void _bind_methods();

public:
    bool is_listening() const;
    bool is_connection_available() const;
    virtual Ref<StreamPeerSocket> take_socket_connection() = 0;
    void stop();

    SocketServer();
    ~SocketServer() override;
};
