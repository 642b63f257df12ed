/*
 * Opens a UNIX-domain listening socket on a UTF-8 file-system path. Accepting clients and handing
 * them out as StreamPeerUDS is left to the SocketServer base.
 */
#include "core/io/uds_server.h"

Error UDSServer::listen(const String &p_path) {
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
    ERR_FAIL_COND_V(p_path.is_empty(), ERR_INVALID_PARAMETER);

    IP::Type ip_type = IP::TYPE_NONE;
    const Error err = _sock->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, ip_type);
    ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
    return _listen(NetSocket::Address(p_path.utf8()));
}

void UDSServer::_bind_methods() {
    ClassDB::bind_method("listen", &UDSServer::listen);
    ClassDB::bind_method("take_connection", &UDSServer::take_connection);
}
