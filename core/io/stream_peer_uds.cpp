/*
 * Implements the UNIX-domain socket stream peer, addressed by a file-system path passed as UTF-8
 * bytes. A peer becomes connected in one of two ways. accept_socket(), called with a socket a
 * server has accepted, marks it connected at once. connect_to_host() opens a non-blocking socket
 * and begins a connect with the default timeout. bind() opens the socket itself and gives it a
 * local path.
 */
#include "core/io/stream_peer_uds.h"

void StreamPeerUDS::accept_socket(Ref<NetSocket> p_sock, NetSocket::Address p_addr) {
    // The socket layer gives no address for UNIX-domain peers.
    (void)p_addr;
    _sock = p_sock;
    // Accepted sockets are made non-blocking so later reads and writes do not block the caller.
    _sock->set_blocking_enabled(false);
    timeout = _connect_deadline_msec(CONNECT_TIMEOUT_SECONDS_DEFAULT);
    status = STATUS_CONNECTED;
}

Error StreamPeerUDS::bind(const String &p_path) {
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
    IP::Type ip_type = IP::TYPE_NONE;
    const Error err = _sock->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, ip_type);
    if (err != OK) {
        return err;
    }
    _sock->set_blocking_enabled(false);
    return _sock->bind(NetSocket::Address(p_path.utf8()));
}

Error StreamPeerUDS::connect_to_host(const String &p_path) {
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    // Only a peer still in STATUS_NONE may connect; calling again on a connecting or connected
    // peer gives ERR_ALREADY_IN_USE.
    ERR_FAIL_COND_V(status != STATUS_NONE, ERR_ALREADY_IN_USE);
    ERR_FAIL_COND_V(p_path.is_empty(), ERR_INVALID_PARAMETER);

    IP::Type ip_type = IP::TYPE_NONE;
    const Error err = _open_non_blocking(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, ip_type);
    if (err != OK) {
        return err;
    }
    return _begin_connect(NetSocket::Address(p_path.utf8()), CONNECT_TIMEOUT_SECONDS_DEFAULT);
}

String StreamPeerUDS::get_connected_path() const {
    const CharString &path = peer_address.get_path();
    // An empty stored path gives an empty String instead of decoding zero bytes.
    return path.is_empty() ? String() : String::utf8(path.get_data(), path.length());
}

void StreamPeerUDS::_bind_methods() {
    ClassDB::bind_method("bind", &StreamPeerUDS::bind);
    ClassDB::bind_method("connect_to_host", &StreamPeerUDS::connect_to_host);
    ClassDB::bind_method("get_connected_path", &StreamPeerUDS::get_connected_path);
}
