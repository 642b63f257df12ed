/*
 * Implements UDPServer, which sorts the datagrams arriving on one bound UDP socket by sender
 * address and port. poll() is the only place the socket is read. It delivers each datagram to the
 * known peer for its sender, or else creates a pending PacketPeerUDP that shares the socket.
 * take_connection() moves the oldest pending peer into peers and returns it. stop() closes the
 * socket, detaches taken peers and deletes pending ones.
 */
#include "core/io/udp_server.h"

// The server owns pending peers, so dropping one detaches it from the shared socket and deletes it
// outright.
void UDPServer::_drop_pending(const Peer &p_peer) {
    p_peer.peer->disconnect_shared_socket();
    memdelete(p_peer.peer);
}

Error UDPServer::poll() {
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    if (!_sock->is_open()) {
        return ERR_UNCONFIGURED;
    }
    while (true) {
        int read = 0;
        IPAddress ip;
        uint16_t port = 0;
        // Reads until the non-blocking socket reports ERR_BUSY, meaning nothing is left, which
        // ends the poll with OK; any other error gives FAILED.
        const Error err = _sock->recvfrom(recv_buffer, PACKET_BUFFER_SIZE, read, ip, port);
        if (err != OK) {
            return err == ERR_BUSY ? OK : FAILED;
        }
        Peer p;
        p.ip = ip;
        p.port = port;
        // Peer::operator== compares only ip and port, so p needs no peer pointer for the lookup.
        // Taken peers are searched before pending ones.
        List<Peer>::Element *E = peers.find(p);
        if (!E) {
            E = pending.find(p);
        }
        if (E) {
            E->get().peer->store_packet(ip, port, recv_buffer, read);
            continue;
        }
        // The datagram just read is discarded, so a sender turned away here loses that packet even
        // after room frees up. With a limit of 0, every new sender is turned away.
        if (pending.size() >= max_pending_connections) {
            // Full: new senders wait until a peer is taken.
            continue;
        }
        // The new peer shares the server socket and starts with the datagram that created it.
        PacketPeerUDP *peer = memnew(PacketPeerUDP);
        peer->connect_shared_socket(_sock, ip, port, this);
        peer->store_packet(ip, port, recv_buffer, read);
        p.peer = peer;
        pending.push_back(p);
    }
}

Error UDPServer::listen(uint16_t p_port, const IPAddress &p_bind_address) {
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
    ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);

    IP::Type ip_type = IP::TYPE_ANY;
    if (p_bind_address.is_valid()) {
        ip_type = p_bind_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
    }
    Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type);
    if (err != OK) {
        return ERR_CANT_CREATE;
    }
    // Non-blocking mode is needed by poll(), which reads until the socket reports busy.
    _sock->set_blocking_enabled(false);
    _sock->set_reuse_address_enabled(true);
    err = _sock->bind(NetSocket::Address(p_bind_address, p_port));
    // stop() closes the socket opened above, so listen() can be called again after a failed bind.
    if (err != OK) {
        stop();
        return err;
    }
    return OK;
}

int UDPServer::get_local_port() const {
    if (_sock.is_null()) {
        return 0;
    }
    NetSocket::Address local;
    _sock->get_socket_address(&local);
    return local.port();
}

bool UDPServer::is_listening() const {
    ERR_FAIL_COND_V(_sock.is_null(), false);
    return _sock->is_open();
}

bool UDPServer::is_connection_available() const {
    ERR_FAIL_COND_V(_sock.is_null(), false);
    if (!_sock->is_open()) {
        return false;
    }
    return pending.size() > 0;
}

void UDPServer::set_max_pending_connections(int p_max) {
    // A value of 0 is allowed and refuses every new sender.
    ERR_FAIL_COND_MSG(p_max < 0,
                      "Max pending connections value must be a positive number (0 means refuse new connections).");
    max_pending_connections = p_max;
    // Lowering the limit drops the newest pending peers first. Going from 5 pending peers to a
    // limit of 3 deletes the last two to arrive.
    while (pending.size() > p_max) {
        const Peer p = pending.back()->get();
        pending.pop_back();
        _drop_pending(p);
    }
}

Ref<PacketPeerUDP> UDPServer::take_connection() {
    if (!is_connection_available()) {
        return Ref<PacketPeerUDP>();
    }
    // Hands out the oldest pending peer. Moving it to peers keeps routing its sender's datagrams
    // to it, and the Ref hands it to the caller.
    const Peer peer = pending.front()->get();
    pending.pop_front();
    peers.push_back(peer);
    return Ref<PacketPeerUDP>(peer.peer);
}

// Only removes the entry from peers and does not touch the peer object. The sender's next datagram
// then starts a new pending peer in poll().
void UDPServer::remove_peer(IPAddress p_ip, int p_port) {
    Peer p;
    p.ip = p_ip;
    p.port = uint16_t(p_port);
    List<Peer>::Element *E = peers.find(p);
    if (E) {
        peers.erase(E);
    }
}

void UDPServer::stop() {
    if (_sock.is_valid()) {
        _sock->close();
    }
    // Taken peers are only detached, since their holders own them; pending peers are deleted
    // below.
    for (const Peer &p : peers) {
        p.peer->disconnect_shared_socket();
    }
    peers.clear();
    while (!pending.is_empty()) {
        const Peer p = pending.front()->get();
        pending.pop_front();
        _drop_pending(p);
    }
}

void UDPServer::_bind_methods() {
    ClassDB::bind_method("listen", &UDPServer::_listen_text, DEFVAL("*"));
    ClassDB::bind_method("poll", &UDPServer::poll);
    ClassDB::bind_method("is_connection_available", &UDPServer::is_connection_available);
    ClassDB::bind_method("get_local_port", &UDPServer::get_local_port);
    ClassDB::bind_method("is_listening", &UDPServer::is_listening);
    ClassDB::bind_method("take_connection", &UDPServer::take_connection);
    ClassDB::bind_method("stop", &UDPServer::stop);
    ClassDB::bind_method("set_max_pending_connections", &UDPServer::set_max_pending_connections);
    ClassDB::bind_method("get_max_pending_connections", &UDPServer::get_max_pending_connections);
    ADD_PROPERTY(PropertyInfo(Variant::INT, "max_pending_connections", PROPERTY_HINT_RANGE, "0,256,1"),
                 "set_max_pending_connections", "get_max_pending_connections");
}

// _sock comes from NetSocket::create(); the null checks in listen, poll and the queries give
// ERR_UNAVAILABLE or false when it gave none.
UDPServer::UDPServer() : _sock(NetSocket::create()) {}

UDPServer::~UDPServer() {
    // Destroying the server deletes its pending peers and detaches the taken ones.
    stop();
}
