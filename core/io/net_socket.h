/*
 * Declares the abstract socket that the rest of the code uses. create() returns whatever the
 * platform's factory builds, and every operation is a pure virtual that the implementation
 * supplies. Addresses travel as the nested Address, which is either an IP and port or a local
 * socket path. Options such as blocking, broadcast or address reuse are set through setters on the
 * socket.
 */
#pragma once

#include "core/io/ip.h"
#include "core/object/ref_counted.h"

// The one door from the core's peers and servers to the system's sockets.
// The platform installs its implementation through _create.
class NetSocket : public RefCounted {
    ZYCLASS(NetSocket, RefCounted);

protected:
    // Stays null until the platform installs a factory, and create() checks it on every call.
    static NetSocket *(*_create)();

public:
    enum class Family {
        NONE,
        INET,
        UNIX,
    };

    enum PollType { POLL_TYPE_IN, POLL_TYPE_OUT, POLL_TYPE_IN_OUT };

    enum Type {
        TYPE_NONE,
        TYPE_TCP,
        TYPE_UDP,
    };

    // Family tells which fields mean something: INET uses ip and port, UNIX uses path, and the
    // default NONE uses neither.
    class Address {
        Family _family = Family::NONE;
        CharString _path;
        IPAddress _ip;
        uint16_t _port = 0;

    public:
        Family get_family() const { return _family; }
        bool is_inet() const { return _family == Family::INET; }
        bool is_unix() const { return _family == Family::UNIX; }
        const CharString &get_path() const { return _path; }
        const IPAddress &ip() const { return _ip; }
        uint16_t port() const { return _port; }

        Address() {}
        Address(const IPAddress &p_addr, uint16_t p_port) : _family(Family::INET), _ip(p_addr), _port(p_port) {}
        // Explicit, so a CharString never turns into a UNIX address by implicit conversion.
        explicit Address(const CharString &p_path) : _family(Family::UNIX), _path(p_path) {}
    };

    static Ref<NetSocket> create();

    virtual Error open(Family p_family, Type p_type, IP::Type &r_ip_type) = 0;
    virtual void close() = 0;
    virtual Error bind(Address p_addr) = 0;
    virtual Error listen(int p_max_pending) = 0;
    virtual Error connect_to_host(Address p_addr) = 0;
    virtual Error poll(PollType p_type, int p_timeout) const = 0;
    virtual Error recv(uint8_t *p_buffer, int p_len, int &r_read) = 0;
    virtual Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port,
                           bool p_peek = false) = 0;
    virtual Error send(const uint8_t *p_buffer, int p_len, int &r_sent) = 0;
    virtual Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) = 0;
    // Returns the new connection's socket and writes the peer's address into r_addr.
    virtual Ref<NetSocket> accept(Address &r_addr) = 0;

    virtual bool is_open() const = 0;
    virtual int get_available_bytes() const = 0;
    virtual Error get_socket_address(Address *r_addr) const = 0;

    virtual Error set_broadcasting_enabled(bool p_enabled) = 0;
    virtual void set_blocking_enabled(bool p_enabled) = 0;
    virtual void set_ipv6_only_enabled(bool p_enabled) = 0;
    virtual void set_tcp_no_delay_enabled(bool p_enabled) = 0;
    virtual void set_reuse_address_enabled(bool p_enabled) = 0;
    virtual Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;
    virtual Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;
};
