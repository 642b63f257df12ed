/*
 * Adds TCP specifics to the socket peer: binding a local port before connecting, connecting to an
 * address or host name within the default 30-second deadline, taking over a socket already
 * accepted elsewhere, and the script bindings that expose string-based forms of these calls.
 */
#include "core/io/stream_peer_tcp.h"

void StreamPeerTCP::accept_socket(Ref<NetSocket> p_sock, NetSocket::Address p_addr) {
    _sock = p_sock;
    // The accepted socket joins the non-blocking model used by the read and write loops and is
    // marked connected at once, skipping the connecting state.
    _sock->set_blocking_enabled(false);
    timeout = _connect_deadline_msec(CONNECT_TIMEOUT_SECONDS_DEFAULT);
    status = STATUS_CONNECTED;
    peer_address = p_addr;
}

Error StreamPeerTCP::bind(int p_port, const IPAddress &p_host) {
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
    // Port 0 is allowed here, unlike connect_to_host, which needs 1 to 65535.
    ERR_FAIL_COND_V_MSG(p_port < 0 || p_port > 65535, ERR_INVALID_PARAMETER,
                        "The local port number must be between 0 and 65535 (inclusive).");

    IP::Type ip_type = p_host.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
    // A wildcard host opens the socket for either IP version.
    if (p_host.is_wildcard()) {
        ip_type = IP::TYPE_ANY;
    }
    const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, ip_type);
    if (err != OK) {
        return err;
    }
    // The socket stays open after bind, so a following connect_to_host reuses it through
    // _open_non_blocking.
    _sock->set_blocking_enabled(false);
    return _sock->bind(NetSocket::Address(p_host, uint16_t(p_port)));
}

Error StreamPeerTCP::connect_to_host(const IPAddress &p_host, int p_port) {
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    // Only a peer in STATUS_NONE may connect; after a failed poll leaves STATUS_ERROR,
    // disconnect_from_host must run first.
    ERR_FAIL_COND_V(status != STATUS_NONE, ERR_ALREADY_IN_USE);
    ERR_FAIL_COND_V(!p_host.is_valid(), ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V_MSG(p_port < 1 || p_port > 65535, ERR_INVALID_PARAMETER,
                        "The remote port number must be between 1 and 65535 (inclusive).");

    IP::Type ip_type = p_host.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
    const Error err = _open_non_blocking(NetSocket::Family::INET, NetSocket::TYPE_TCP, ip_type);
    if (err != OK) {
        return err;
    }
    return _begin_connect(NetSocket::Address(p_host, uint16_t(p_port)), CONNECT_TIMEOUT_SECONDS_DEFAULT);
}

Error StreamPeerTCP::_connect_to_host_name(const String &p_host, int p_port) {
    IPAddress ip;
    // A literal address skips name resolution; without the IP singleton a name leaves ip invalid
    // and yields ERR_CANT_RESOLVE.
    if (IPAddress::is_valid_ip_address(p_host)) {
        ip = IPAddress(p_host);
    } else if (IP::get_singleton()) {
        ip = IP::get_singleton()->resolve_hostname(p_host);
    }
    if (!ip.is_valid()) {
        return ERR_CANT_RESOLVE;
    }
    return connect_to_host(ip, p_port);
}

Error StreamPeerTCP::_bind(int p_port, const String &p_host) {
    return bind(p_port, IPAddress(p_host));
}

int StreamPeerTCP::get_local_port() const {
    if (_sock.is_null()) {
        return 0;
    }
    NetSocket::Address local;
    _sock->get_socket_address(&local);
    return local.port();
}

void StreamPeerTCP::set_no_delay(bool p_enabled) {
    ERR_FAIL_COND(_sock.is_null() || !_sock->is_open());
    _sock->set_tcp_no_delay_enabled(p_enabled);
}

void StreamPeerTCP::_bind_methods() {
    ClassDB::bind_method("bind", &StreamPeerTCP::_bind, DEFVAL("*"));
    ClassDB::bind_method("connect_to_host", &StreamPeerTCP::_connect_to_host_name);
    ClassDB::bind_method("get_connected_host", &StreamPeerTCP::_get_connected_host);
    ClassDB::bind_method("get_connected_port", &StreamPeerTCP::get_connected_port);
    ClassDB::bind_method("get_local_port", &StreamPeerTCP::get_local_port);
    ClassDB::bind_method("set_no_delay", &StreamPeerTCP::set_no_delay);
}

void StreamPeerTCP::_bind_compatibility_methods() {
    // Callers bound against the older get_status keep working and get the same value under the
    // former enum name.
    ClassDB::bind_compatibility_method("get_status", &StreamPeerTCP::_get_status_bind_compat);
}
