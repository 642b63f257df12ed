/*
 * Runs one UDP socket as a packet peer that queues received datagrams as records in the byte ring
 * rb: a 16-byte IPv6-form address, a 4-byte port, a 4-byte size, then the payload. _poll fills the
 * ring from the socket, or store_packet does while a UDPServer owns the socket, and get_packet
 * removes one record per call. The socket is opened on demand by bind, connect, send or multicast
 * join, in non-blocking mode. close resets the ring and, in shared mode, unregisters from the
 * server.
 */
#include "core/io/packet_peer_udp.h"

#include "core/io/udp_server.h"

#include <cstring>

namespace {

// The smallest power strictly above the size: the ring keeps one byte free.
int packet_peer_udp_ring_power(int p_size) {
    int power = 0;
    // The cap ends the loop at 2^30; 1000 gives 10, a 1024-byte ring, and 0 gives 0.
    while (power < 30 && (int64_t(1) << power) <= int64_t(p_size)) {
        power++;
    }
    return power;
}

} // namespace

void PacketPeerUDP::set_broadcast_enabled(bool p_enabled) {
    // Refused while a UDPServer's socket is shared; otherwise the flag is stored and applied by
    // any later bind or option-applying open.
    ERR_FAIL_COND(udp_server);
    broadcast = p_enabled;
    if (_sock.is_valid() && _sock->is_open()) {
        _sock->set_broadcasting_enabled(p_enabled);
    }
}

// Takes the family from the address; non-blocking mode lets _poll end on ERR_BUSY instead of
// waiting.
Error PacketPeerUDP::_open_for(const IPAddress &p_address, bool p_apply_options) {
    IP::Type ip_type = p_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
    const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type);
    if (err != OK) {
        return err;
    }
    _sock->set_blocking_enabled(false);
    if (p_apply_options) {
        _sock->set_broadcasting_enabled(broadcast);
    }
    return OK;
}

Error PacketPeerUDP::join_multicast_group(IPAddress p_multi_address, const String &p_if_name) {
    ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    ERR_FAIL_COND_V(!p_multi_address.is_valid(), ERR_INVALID_PARAMETER);
    // Joining before bind opens the socket for the group's family.
    if (!_sock->is_open()) {
        const Error err = _open_for(p_multi_address, true);
        ERR_FAIL_COND_V(err != OK, err);
    }
    return _sock->join_multicast_group(p_multi_address, p_if_name);
}

Error PacketPeerUDP::leave_multicast_group(IPAddress p_multi_address, const String &p_if_name) {
    ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    ERR_FAIL_COND_V(!_sock->is_open(), ERR_UNCONFIGURED);
    return _sock->leave_multicast_group(p_multi_address, p_if_name);
}

Error PacketPeerUDP::_join_text(const String &p_address, const String &p_if_name) {
    return join_multicast_group(IPAddress(p_address), p_if_name);
}

Error PacketPeerUDP::_leave_text(const String &p_address, const String &p_if_name) {
    return leave_multicast_group(IPAddress(p_address), p_if_name);
}

// A literal address is used as is; other text is resolved through IP when that singleton exists,
// and failure gives ERR_CANT_RESOLVE.
Error PacketPeerUDP::set_dest_address(const String &p_address, int p_port) {
    IPAddress ip;
    if (IPAddress::is_valid_ip_address(p_address)) {
        ip = IPAddress(p_address);
    } else if (IP::get_singleton()) {
        ip = IP::get_singleton()->resolve_hostname(p_address);
    }
    if (!ip.is_valid()) {
        return ERR_CANT_RESOLVE;
    }
    if (connected) {
        // Reported, yet not a failure: the destination simply stays.
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"connected\" is true.",
                         "Destination address cannot be set for connected sockets");
        return OK;
    }
    peer_addr = ip;
    peer_port = p_port;
    return OK;
}

// -1 means the poll failed, for instance on an unopened socket; in shared mode only store_packet
// adds to the count.
int PacketPeerUDP::get_available_packet_count() const {
    // Receiving is the queue's own bookkeeping, not an observable change.
    const Error err = const_cast<PacketPeerUDP *>(this)->_poll();
    if (err != OK) {
        return -1;
    }
    return queue_count;
}

Error PacketPeerUDP::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
    const Error err = _poll();
    if (err != OK) {
        return err;
    }
    if (queue_count == 0) {
        return ERR_UNAVAILABLE;
    }
    // Reads one record in _queue_record's order; the source stays in packet_ip and packet_port for
    // the getters.
    uint8_t ipv6[16];
    rb.read(ipv6, 16);
    packet_ip.set_ipv6(ipv6);
    rb.read(reinterpret_cast<uint8_t *>(&packet_port), 4);
    int size = 0;
    rb.read(reinterpret_cast<uint8_t *>(&size), 4);
    // size never exceeds PACKET_BUFFER_SIZE, since records come from recv_buffer or pass
    // store_packet's check; the payload stays in packet_buffer until the next get_packet.
    rb.read(packet_buffer, size);
    --queue_count;
    *r_buffer = packet_buffer;
    r_buffer_size = size;
    return OK;
}

Error PacketPeerUDP::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    ERR_FAIL_COND_V(!peer_addr.is_valid(), ERR_UNCONFIGURED);

    // Sending before bind opens the socket for peer_addr's family.
    if (!_sock->is_open()) {
        const Error err = _open_for(peer_addr, true);
        ERR_FAIL_COND_V(err != OK, err);
    }

    Error err;
    int sent = -1;
    do {
        // An own connected socket uses send; a shared server socket was never connected to this
        // peer, so sendto names the address.
        if (connected && !udp_server) {
            err = _sock->send(p_buffer, p_buffer_size, sent);
        } else {
            err = _sock->sendto(p_buffer, p_buffer_size, sent, peer_addr, uint16_t(peer_port));
        }
        // While blocking, the default, ERR_BUSY is retried at once, spinning until the send goes
        // through; otherwise ERR_BUSY is returned. Other errors become FAILED.
        if (err != ERR_BUSY) {
            break;
        }
        if (!blocking) {
            return ERR_BUSY;
        }
    } while (true);
    return err == OK ? OK : FAILED;
}

Error PacketPeerUDP::bind(int p_port, const IPAddress &p_bind_address, int p_recv_buffer_size) {
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
    ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V_MSG(p_port < 0 || p_port > 65535, ERR_INVALID_PARAMETER,
                        "The local port number must be between 0 and 65535 (inclusive).");
    // Rings of 2^31 bytes or more do not fit the 32-bit counts.
    ERR_FAIL_COND_V_MSG(p_recv_buffer_size < 0 || p_recv_buffer_size >= (1 << 30), ERR_INVALID_PARAMETER,
                        "The receive buffer size must be between 0 and 1073741823 bytes.");

    // A wildcard address opens a socket of type ANY.
    IP::Type ip_type = IP::TYPE_ANY;
    if (p_bind_address.is_valid()) {
        ip_type = p_bind_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
    }
    Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type);
    if (err != OK) {
        return ERR_CANT_CREATE;
    }
    _sock->set_blocking_enabled(false);
    _sock->set_broadcasting_enabled(broadcast);
    err = _sock->bind(NetSocket::Address(p_bind_address, uint16_t(p_port)));
    if (err != OK) {
        // Closing on failure lets a later bind pass the ERR_ALREADY_IN_USE check.
        _sock->close();
        return err;
    }
    // Sized only after a successful bind: the default 65536 gives power 17, a 131072-byte ring.
    rb.resize(packet_peer_udp_ring_power(p_recv_buffer_size));
    return OK;
}

Error PacketPeerUDP::_bind_text(int p_port, const String &p_bind_address, int p_recv_buffer_size) {
    return bind(p_port, IPAddress(p_bind_address), p_recv_buffer_size);
}

// Takes the server's socket without opening or connecting it; packet_ip and packet_port are preset
// so the getters name the peer before any packet arrives.
Error PacketPeerUDP::connect_shared_socket(Ref<NetSocket> p_sock, IPAddress p_ip, uint16_t p_port,
                                           UDPServer *p_server) {
    udp_server = p_server;
    connected = true;
    _sock = p_sock;
    peer_addr = p_ip;
    peer_port = p_port;
    packet_ip = peer_addr;
    packet_port = p_port;
    return OK;
}

void PacketPeerUDP::disconnect_shared_socket() {
    // Cleared before close, so close takes the own-socket branch and does not call remove_peer.
    udp_server = nullptr;
    _sock = NetSocket::create();
    close();
}

Error PacketPeerUDP::connect_to_host(const IPAddress &p_host, int p_port) {
    ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    ERR_FAIL_COND_V(!p_host.is_valid(), ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V_MSG(p_port < 1 || p_port > 65535, ERR_INVALID_PARAMETER,
                        "The remote port number must be between 1 and 65535 (inclusive).");

    if (!_sock->is_open()) {
        const Error err = _open_for(p_host, false);
        ERR_FAIL_COND_V(err != OK, ERR_CANT_OPEN);
    }
    if (_sock->connect_to_host(NetSocket::Address(p_host, uint16_t(p_port))) != OK) {
        close();
        ERR_FAIL_V_MSG(FAILED, "Unable to connect");
    }
    connected = true;
    peer_addr = p_host;
    peer_port = p_port;
    // Datagrams queued before came from anyone.
    rb.clear();
    queue_count = 0;
    return OK;
}

bool PacketPeerUDP::is_bound() const {
    return _sock.is_valid() && _sock->is_open();
}

void PacketPeerUDP::close() {
    // A shared socket belongs to the server, so instead of closing it the peer unregisters and
    // takes a new socket.
    if (udp_server) {
        udp_server->remove_peer(peer_addr, uint16_t(peer_port));
        udp_server = nullptr;
        _sock = NetSocket::create();
    } else if (_sock.is_valid()) {
        _sock->close();
    }
    // The ring returns to 2^16 bytes whatever bind chose; peer_addr and peer_port are kept.
    rb.resize(16);
    rb.clear();
    queue_count = 0;
    connected = false;
}

// Only waits for readability; the next get_packet or count call queues the data.
Error PacketPeerUDP::wait() {
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    return _sock->poll(NetSocket::POLL_TYPE_IN, -1);
}

// Callers check for p_size + RECORD_HEADER_SIZE free bytes first, so no write is cut short; port
// and size go in native byte order, as get_packet reads them.
void PacketPeerUDP::_queue_record(const IPAddress &p_ip, uint32_t p_port, const uint8_t *p_data, int p_size) {
    rb.write(p_ip.get_ipv6(), 16);
    rb.write(reinterpret_cast<const uint8_t *>(&p_port), 4);
    rb.write(reinterpret_cast<const uint8_t *>(&p_size), 4);
    rb.write(p_data, p_size);
    ++queue_count;
}

Error PacketPeerUDP::_poll() {
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    if (!_sock->is_open()) {
        return FAILED;
    }
    // In shared mode nothing is read; records arrive only through store_packet.
    if (udp_server) {
        return OK;
    }
    // Drains every waiting datagram; ERR_BUSY means the socket is empty and counts as success,
    // other errors as FAILED.
    while (true) {
        int read = 0;
        IPAddress ip;
        uint16_t port = 0;
        Error err;
        if (connected) {
            // A connected socket receives only from its peer, so the source is peer_addr and
            // peer_port.
            err = _sock->recv(recv_buffer, PACKET_BUFFER_SIZE, read);
            ip = peer_addr;
            port = uint16_t(peer_port);
        } else {
            err = _sock->recvfrom(recv_buffer, PACKET_BUFFER_SIZE, read, ip, port);
        }
        if (err != OK) {
            return err == ERR_BUSY ? OK : FAILED;
        }
        if (rb.space_left() < read + RECORD_HEADER_SIZE) {
            // No room: this datagram is lost, the queued ones stay.
            continue;
        }
        _queue_record(ip, port, recv_buffer, read);
    }
}

Error PacketPeerUDP::store_packet(IPAddress p_ip, uint32_t p_port, uint8_t *p_buf, int p_buf_size) {
    // get_packet copies payloads into a buffer of this size.
    ERR_FAIL_COND_V(p_buf_size < 0 || p_buf_size > PACKET_BUFFER_SIZE, ERR_INVALID_PARAMETER);
    // Unlike _poll, a full ring is reported, as ERR_OUT_OF_MEMORY, so the datagram's loss is
    // known.
    if (rb.space_left() < p_buf_size + RECORD_HEADER_SIZE) {
        return ERR_OUT_OF_MEMORY;
    }
    _queue_record(p_ip, p_port, p_buf, p_buf_size);
    return OK;
}

int PacketPeerUDP::get_local_port() const {
    NetSocket::Address local;
    if (_sock.is_valid() && _sock->is_open()) {
        _sock->get_socket_address(&local);
    }
    return local.port();
}

void PacketPeerUDP::_bind_methods() {
    // Script bind takes the address as text, defaulting to "*" and 65536 bytes.
    ClassDB::bind_method("bind", &PacketPeerUDP::_bind_text, DEFVAL("*"), DEFVAL(65536));
    ClassDB::bind_method("close", &PacketPeerUDP::close);
    ClassDB::bind_method("wait", &PacketPeerUDP::wait);
    ClassDB::bind_method("is_bound", &PacketPeerUDP::is_bound);
    ClassDB::bind_method("connect_to_host", &PacketPeerUDP::_connect_text);
    ClassDB::bind_method("is_socket_connected", &PacketPeerUDP::is_socket_connected);
    ClassDB::bind_method("get_packet_ip", &PacketPeerUDP::_get_packet_ip);
    ClassDB::bind_method("get_packet_port", &PacketPeerUDP::get_packet_port);
    ClassDB::bind_method("get_local_port", &PacketPeerUDP::get_local_port);
    ClassDB::bind_method("set_dest_address", &PacketPeerUDP::set_dest_address);
    ClassDB::bind_method("set_broadcast_enabled", &PacketPeerUDP::set_broadcast_enabled);
    ClassDB::bind_method("join_multicast_group", &PacketPeerUDP::_join_text);
    ClassDB::bind_method("leave_multicast_group", &PacketPeerUDP::_leave_text);
}

PacketPeerUDP::PacketPeerUDP() : _sock(NetSocket::create()) {
    // rb.resize takes a power, so 16 gives a 65536-byte ring until bind sizes it.
    rb.resize(16);
}

PacketPeerUDP::~PacketPeerUDP() {
    close();
}
