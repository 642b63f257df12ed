/*
 * Opens the TCP listening socket for TCPServer and reports its bound port. The SocketServer base
 * does the listening and hands each accepted client out as a StreamPeerTCP.
 */
#include "core/io/tcp_server.h"

Error TCPServer::listen(uint16_t p_port, const IPAddress &p_bind_address) {
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
    // The address must be a concrete IP or the wildcard. The wildcard leaves the socket as
    // TYPE_ANY; otherwise the socket family follows the address.
    ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);

    IP::Type ip_type = IP::TYPE_ANY;
    if (p_bind_address.is_valid()) {
        ip_type = p_bind_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
    }
    const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, ip_type);
    ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);

    _sock->set_reuse_address_enabled(true);
    return _listen(NetSocket::Address(p_bind_address, p_port));
}

int TCPServer::get_local_port() const {
    if (_sock.is_null()) {
        return 0;
    }
    NetSocket::Address local;
    // Asks the socket for its bound address, so a server listening on port 0 reports the port the
    // system picked.
    _sock->get_socket_address(&local);
    return local.port();
}

void TCPServer::_bind_methods() {
    ClassDB::bind_method("listen", &TCPServer::_listen_text, DEFVAL("*"));
    ClassDB::bind_method("get_local_port", &TCPServer::get_local_port);
    ClassDB::bind_method("take_connection", &TCPServer::take_connection);
}
