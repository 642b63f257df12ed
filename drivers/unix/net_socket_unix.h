/*
 * Declares the POSIX implementation of NetSocket. Its whole state is one descriptor, which is -1
 * while closed, plus the family, IP type and stream flag it was opened with, and a CharString path
 * used for UNIX-domain sockets. Next to open, bind and connect_to_host sit private helpers with
 * _inet_ and _unix_ prefixes. The public static helpers convert between engine addresses and
 * sockaddr_storage or sockaddr_un, and the latter two return a size_t.
 */
#pragma once

#include "core/io/net_socket.h"

// Forward declarations are enough because these system structures appear here only behind
// pointers, so users of this header do not need the socket headers.
struct sockaddr_storage;
struct sockaddr_un;

// POSIX sockets: TCP and UDP over IPv4, IPv6 or one dual-stack IPv6 socket,
// and stream sockets on UNIX-domain paths.
class NetSocketUnix : public NetSocket {
    ZYCLASS(NetSocketUnix, NetSocket);

    // Private categories returned by _get_socket_error; the public methods report results as Error
    // values, not as these.
    enum NetError {
        ERR_NET_WOULD_BLOCK,
        ERR_NET_IS_CONNECTED,
        ERR_NET_IN_PROGRESS,
        ERR_NET_ADDRESS_INVALID_OR_UNAVAILABLE,
        ERR_NET_UNAUTHORIZED,
        ERR_NET_BUFFER_TOO_SMALL,
        ERR_NET_OTHER,
    };

    // The value -1 marks a closed socket, and is_open tests exactly this value, so whatever closes
    // the descriptor has to put -1 back.
    int _sock = -1;
    Family _family = Family::NONE;
    IP::Type _ip_type = IP::TYPE_NONE;
    bool _is_stream = false;
    CharString _unix_path;
    bool _unlink_on_close = false;

    NetError _get_socket_error() const;
    void _set_socket(int p_sock, Family p_family, IP::Type p_ip_type, bool p_is_stream);
    Error _change_multicast_group(IPAddress p_ip, const String &p_if_name, bool p_add);
    void _set_close_exec_enabled(bool p_enabled);

    Error _inet_open(Type p_sock_type, IP::Type &r_ip_type);
    Error _unix_open();
    Error _inet_bind(IPAddress p_addr, uint16_t p_port);
    Error _unix_bind(const CharString &p_path);
    Error _inet_connect_to_host(IPAddress p_host, uint16_t p_port);
    Error _unix_connect_to_host(const CharString &p_path);
    Error _map_io_error() const;

    static NetSocket *_create_func();
    bool _can_use_ip(const IPAddress &p_ip, const bool p_for_bind) const;
    bool _can_use_path(const CharString &p_path) const;

public:
    static void make_default();
    static void cleanup();
    // These are static and public, so they can be called without a socket instance.
    static void _set_ip_port(struct sockaddr_storage *p_addr, IPAddress *r_ip, uint16_t *r_port);
    static size_t _set_addr_storage(struct sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port,
                                    IP::Type p_ip_type);
    static size_t _unix_set_sockaddr(struct sockaddr_un *p_addr, const CharString &p_path);

    Error open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) override;
    void close() override;
    Error bind(Address p_addr) override;
    Error listen(int p_max_pending) override;
    Error connect_to_host(Address p_addr) override;
    Error poll(PollType p_type, int p_timeout) const override;
    Error recv(uint8_t *p_buffer, int p_len, int &r_read) override;
    Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port,
                   bool p_peek = false) override;
    Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override;
    Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) override;
    Ref<NetSocket> accept(Address &r_addr) override;

    // True from a successful open until the descriptor is reset to -1; it says nothing about
    // whether a peer is connected.
    bool is_open() const override { return _sock != -1; }
    int get_available_bytes() const override;
    Error get_socket_address(Address *r_addr) const override;

    Error set_broadcasting_enabled(bool p_enabled) override;
    void set_blocking_enabled(bool p_enabled) override;
    void set_ipv6_only_enabled(bool p_enabled) override;
    void set_tcp_no_delay_enabled(bool p_enabled) override;
    void set_reuse_address_enabled(bool p_enabled) override;
    Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;
    Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;

    NetSocketUnix() {}
    ~NetSocketUnix() override;
};
