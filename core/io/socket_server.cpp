/*
 * Holds the non-blocking listening socket for server subclasses. _listen binds and starts
 * listening, closing the socket again if either step fails so that is_listening reports false.
 * stop, which also runs on destruction, closes the socket.
 */
#include "core/io/socket_server.h"

Error SocketServer::_listen(const NetSocket::Address &p_addr) {
    _sock->set_blocking_enabled(false);
    if (_sock->bind(p_addr) != OK) {
        _sock->close();
        return ERR_ALREADY_IN_USE;
    }
    if (_sock->listen(MAX_PENDING_CONNECTIONS) != OK) {
        _sock->close();
        return FAILED;
    }
    return OK;
}

bool SocketServer::is_listening() const {
    ERR_FAIL_COND_V(_sock.is_null(), false);
    return _sock->is_open();
}

bool SocketServer::is_connection_available() const {
    ERR_FAIL_COND_V(_sock.is_null(), false);
    // The zero timeout makes this check return at once instead of waiting for a client.
    return _sock->is_open() && _sock->poll(NetSocket::POLL_TYPE_IN, 0) == OK;
}

void SocketServer::stop() {
    if (_sock.is_valid()) {
        _sock->close();
    }
}

void SocketServer::_bind_methods() {
    ClassDB::bind_method("is_connection_available", &SocketServer::is_connection_available);
    ClassDB::bind_method("is_listening", &SocketServer::is_listening);
    ClassDB::bind_method("stop", &SocketServer::stop);
    ClassDB::bind_method("take_socket_connection", &SocketServer::take_socket_connection);
}

SocketServer::SocketServer() : _sock(NetSocket::create()) {}

SocketServer::~SocketServer() {
    stop();
}
