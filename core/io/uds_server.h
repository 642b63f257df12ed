#pragma once

#include "core/io/socket_server.h"
#include "core/io/stream_peer_uds.h"

// Listens on a UNIX-domain path and hands out one StreamPeerUDS per client.
class UDSServer : public SocketServer {
    ZYCLASS(UDSServer, SocketServer);

protected:
    static void _bind_methods();

public:
    Error listen(const String &p_path);
    Ref<StreamPeerUDS> take_connection() { return _take_connection<StreamPeerUDS>(); }
    Ref<StreamPeerSocket> take_socket_connection() override { return take_connection(); }
};
