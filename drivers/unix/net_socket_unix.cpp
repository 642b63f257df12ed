/*
 * Implements NetSocket on POSIX descriptors for IP sockets, which can be TCP or UDP and IPv4, IPv6
 * or dual-stack, and for Unix-domain stream sockets. open creates the descriptor and records
 * _family, _ip_type and _is_stream. bind, connect_to_host and the I/O calls then branch on those
 * fields and build a fresh address structure for each call. errno is turned into NetError through
 * _get_socket_error. Several failure paths call close(), which resets every field, so after a
 * failed bind, listen or connect the object must be opened again. A Unix socket that bound a path
 * removes that file when it closes.
 */
#include "drivers/unix/net_socket_unix.h"

#include "core/string/print_string.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// Paths follow the macOS socket-path field (104 bytes) even where the system
// allows more, so a path that works here works on the target too.
constexpr size_t NET_SOCKET_UNIX_PATH_FIELD = 104;
// The macOS structure: length and family bytes, then the path field.
constexpr socklen_t NET_SOCKET_UNIX_ADDR_SIZE = socklen_t(NET_SOCKET_UNIX_PATH_FIELD + 2);

} // namespace

// The factory that make_default installs; each call returns a new socket that is not yet open.
NetSocket *NetSocketUnix::_create_func() {
    return memnew(NetSocketUnix);
}

void NetSocketUnix::make_default() {
    // Refuses to replace a different factory that is already installed, while installing this one
    // a second time is harmless.
    ERR_FAIL_COND(_create != nullptr && _create != _create_func);
    _create = _create_func;
}

// There is no process-wide state to release.
void NetSocketUnix::cleanup() {}

// Closing here also unlinks a Unix path this object bound.
NetSocketUnix::~NetSocketUnix() {
    close();
}

// Either output pointer may be null. For a family other than IPv4 or IPv6 both outputs are left
// untouched.
void NetSocketUnix::_set_ip_port(struct sockaddr_storage *p_addr, IPAddress *r_ip, uint16_t *r_port) {
    if (p_addr->ss_family == AF_INET) {
        const struct sockaddr_in *addr4 = reinterpret_cast<const struct sockaddr_in *>(p_addr);
        if (r_ip) {
            // Passes s_addr as its four bytes in network order, which is the byte order set_ipv4
            // reads.
            r_ip->set_ipv4(reinterpret_cast<const uint8_t *>(&addr4->sin_addr.s_addr));
        }
        if (r_port) {
            *r_port = ntohs(addr4->sin_port);
        }
    } else if (p_addr->ss_family == AF_INET6) {
        const struct sockaddr_in6 *addr6 = reinterpret_cast<const struct sockaddr_in6 *>(p_addr);
        if (r_ip) {
            r_ip->set_ipv6(addr6->sin6_addr.s6_addr);
        }
        if (r_port) {
            *r_port = ntohs(addr6->sin6_port);
        }
    }
}

// Returns the number of address bytes written, or 0 when the address does not fit the requested
// type. Both IPV6 and ANY build a sockaddr_in6, since a dual-stack socket is created as AF_INET6.
// A TYPE_IPV4 request takes only IPv4 or wildcard addresses.
size_t NetSocketUnix::_set_addr_storage(struct sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port,
                                        IP::Type p_ip_type) {
    memset(p_addr, 0, sizeof(struct sockaddr_storage));
    if (p_ip_type == IP::TYPE_IPV6 || p_ip_type == IP::TYPE_ANY) {
        // An IPv4 address needs a socket that takes IPv4-mapped traffic.
        ERR_FAIL_COND_V(!p_ip.is_wildcard() && p_ip_type == IP::TYPE_IPV6 && p_ip.is_ipv4(), 0);
        struct sockaddr_in6 *addr6 = reinterpret_cast<struct sockaddr_in6 *>(p_addr);
        addr6->sin6_family = AF_INET6;
        addr6->sin6_port = htons(p_port);
        // An invalid address, meaning the wildcard, becomes in6addr_any. Every other address is
        // copied in the 16-byte form that get_ipv6 returns.
        if (p_ip.is_valid()) {
            memcpy(&addr6->sin6_addr.s6_addr, p_ip.get_ipv6(), 16);
        } else {
            addr6->sin6_addr = in6addr_any;
        }
        return sizeof(struct sockaddr_in6);
    }
    ERR_FAIL_COND_V(!p_ip.is_wildcard() && !p_ip.is_ipv4(), 0);
    struct sockaddr_in *addr4 = reinterpret_cast<struct sockaddr_in *>(p_addr);
    addr4->sin_family = AF_INET;
    addr4->sin_port = htons(p_port);
    if (p_ip.is_valid()) {
        memcpy(&addr4->sin_addr.s_addr, p_ip.get_ipv4(), 4);
    } else {
        addr4->sin_addr.s_addr = INADDR_ANY;
    }
    return sizeof(struct sockaddr_in);
}

// Returns 0 and leaves only the family set when the path is too long. The bound is
// NET_SOCKET_UNIX_PATH_FIELD - 1 = 103, so a 102-byte path is accepted and a 103-byte path is
// rejected.
size_t NetSocketUnix::_unix_set_sockaddr(struct sockaddr_un *p_addr, const CharString &p_path) {
    memset(p_addr, 0, sizeof(struct sockaddr_un));
    p_addr->sun_family = AF_UNIX;
    const size_t path_len = size_t(p_path.length());
    if (unlikely(path_len >= NET_SOCKET_UNIX_PATH_FIELD - 1)) {
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,
                         "Condition \"path_len >= sizeof(p_addr->sun_path) - 1\" is true. Returning: 0");
        return 0;
    }
    memcpy(p_addr->sun_path, p_path.get_data(), path_len);
    p_addr->sun_path[path_len] = 0;
    // The returned length is the fixed structure size, 104 + 2 = 106, whatever the path's length.
    return NET_SOCKET_UNIX_ADDR_SIZE;
}

// Reads errno, so it must run right after the failing call, before anything else that could change
// errno.
NetSocketUnix::NetError NetSocketUnix::_get_socket_error() const {
    switch (errno) {
        case EAGAIN:
            return ERR_NET_WOULD_BLOCK;
        case EISCONN:
            return ERR_NET_IS_CONNECTED;
        case EINPROGRESS:
        case EALREADY:
            return ERR_NET_IN_PROGRESS;
        case EADDRINUSE:
        case EINVAL:
        case EADDRNOTAVAIL:
            return ERR_NET_ADDRESS_INVALID_OR_UNAVAILABLE;
        case EACCES:
            return ERR_NET_UNAUTHORIZED;
        case ENOBUFS:
            return ERR_NET_BUFFER_TOO_SMALL;
        default:
            print_verbose("Socket error: " + itos(errno) + ".");
            return ERR_NET_OTHER;
    }
}

// Maps errors for the data calls. Would-block becomes ERR_BUSY so callers can retry, and ENOBUFS
// becomes ERR_OUT_OF_MEMORY; every other error collapses to FAILED.
Error NetSocketUnix::_map_io_error() const {
    const NetError err = _get_socket_error();
    if (err == ERR_NET_WOULD_BLOCK) {
        return ERR_BUSY;
    }
    if (err == ERR_NET_BUFFER_TOO_SMALL) {
        return ERR_OUT_OF_MEMORY;
    }
    return FAILED;
}

// For bind the wildcard is allowed, while connecting and multicast need a valid address. After
// that check the address family must match the socket's, unless the socket is TYPE_ANY or the
// address is the wildcard. For example, an IPv6 address on a TYPE_IPV4 socket gives type IPV6,
// which differs from IPV4, so the result is false.
bool NetSocketUnix::_can_use_ip(const IPAddress &p_ip, const bool p_for_bind) const {
    if (p_for_bind && !(p_ip.is_valid() || p_ip.is_wildcard())) {
        return false;
    }
    if (!p_for_bind && !p_ip.is_valid()) {
        return false;
    }
    // A dual-stack socket takes both kinds.
    const IP::Type type = p_ip.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
    return !(_ip_type != IP::TYPE_ANY && !p_ip.is_wildcard() && _ip_type != type);
}

// Accepts paths of 1 to 103 bytes.
bool NetSocketUnix::_can_use_path(const CharString &p_path) const {
    return !p_path.is_empty() && size_t(p_path.length()) < NET_SOCKET_UNIX_PATH_FIELD;
}

// Only FD_CLOEXEC is toggled and the other descriptor flags are kept. With the flag set, the
// descriptor is closed across exec and is not handed to spawned programs.
void NetSocketUnix::_set_close_exec_enabled(bool p_enabled) {
    const int flags = fcntl(_sock, F_GETFD, 0);
    fcntl(_sock, F_SETFD, p_enabled ? (flags | FD_CLOEXEC) : (flags & ~FD_CLOEXEC));
}

// Adopts an already-made descriptor, as accept does, and touches no descriptor flags.
void NetSocketUnix::_set_socket(int p_sock, Family p_family, IP::Type p_ip_type, bool p_is_stream) {
    _sock = p_sock;
    _family = p_family;
    _ip_type = p_ip_type;
    _is_stream = p_is_stream;
}

// r_ip_type is both input and output. On return it holds the type of the socket actually created.
Error NetSocketUnix::_inet_open(Type p_sock_type, IP::Type &r_ip_type) {
    ERR_FAIL_COND_V(r_ip_type > IP::TYPE_ANY || r_ip_type < IP::TYPE_NONE, ERR_INVALID_PARAMETER);

    // Both TYPE_ANY and TYPE_IPV6 ask for an AF_INET6 socket.
    const int family = r_ip_type == IP::TYPE_IPV4 ? AF_INET : AF_INET6;
    const int protocol = p_sock_type == TYPE_TCP ? IPPROTO_TCP : IPPROTO_UDP;
    const int type = p_sock_type == TYPE_TCP ? SOCK_STREAM : SOCK_DGRAM;
    _sock = socket(family, type, protocol);

    if (_sock == -1 && r_ip_type == IP::TYPE_ANY) {
        // No IPv6 here: fall back to IPv4 and tell the caller, so later
        // addresses are built for the socket actually made.
        r_ip_type = IP::TYPE_IPV4;
        _sock = socket(AF_INET, type, protocol);
    }

    // If both attempts fail, _sock stays -1, so is_open is still false and open may be tried
    // again.
    ERR_FAIL_COND_V(_sock == -1, FAILED);
    _ip_type = r_ip_type;
    _family = Family::INET;

    // After the fallback, family still reads AF_INET6, so the check on r_ip_type keeps the IPv6
    // option away from an IPv4 socket. A TYPE_ANY socket turns IPV6_V6ONLY off to take both kinds,
    // and a TYPE_IPV6 socket turns it on.
    if (family == AF_INET6 && r_ip_type != IP::TYPE_IPV4) {
        set_ipv6_only_enabled(r_ip_type != IP::TYPE_ANY);
    }
    // UDP sockets start with broadcast explicitly turned off; set_broadcasting_enabled can turn it
    // on later.
    if (protocol == IPPROTO_UDP) {
        set_broadcasting_enabled(false);
    }
    _is_stream = p_sock_type == TYPE_TCP;

    // Linux has no per-socket SIGPIPE switch: sends carry MSG_NOSIGNAL instead.
    _set_close_exec_enabled(true);
    return OK;
}

// Unix-domain sockets here are always stream sockets. _ip_type keeps the TYPE_NONE value that
// close leaves behind.
Error NetSocketUnix::_unix_open() {
    _sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ERR_FAIL_COND_V(_sock == -1, FAILED);
    _family = Family::UNIX;
    _set_close_exec_enabled(true);
    return OK;
}

Error NetSocketUnix::open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) {
    // An open socket must be closed before it can be opened again with another family or type.
    ERR_FAIL_COND_V(is_open(), ERR_ALREADY_IN_USE);
    switch (p_family) {
        case Family::INET:
            return _inet_open(p_sock_type, r_ip_type);
        case Family::UNIX:
            return _unix_open();
        default:
            return ERR_INVALID_PARAMETER;
    }
}

// The fields are reset even when no descriptor was open. The path is unlinked only by the object
// that bound it, because accepted sockets never set _unlink_on_close.
void NetSocketUnix::close() {
    if (_sock != -1) {
        ::close(_sock);
        if (_family == Family::UNIX && _unlink_on_close) {
            unlink(_unix_path.get_data());
            _unlink_on_close = false;
            _unix_path = CharString();
        }
    }
    _sock = -1;
    _family = Family::NONE;
    _ip_type = IP::TYPE_NONE;
    _is_stream = false;
}

// Any failure, including an address that cannot be built, closes the socket and returns
// ERR_UNAVAILABLE.
Error NetSocketUnix::_inet_bind(IPAddress p_addr, uint16_t p_port) {
    ERR_FAIL_COND_V(!_can_use_ip(p_addr, true), ERR_INVALID_PARAMETER);

    struct sockaddr_storage addr;
    const size_t addr_size = _set_addr_storage(&addr, p_addr, p_port, _ip_type);
    if (addr_size == 0 || ::bind(_sock, reinterpret_cast<struct sockaddr *>(&addr), socklen_t(addr_size)) != 0) {
        const NetError err = _get_socket_error();
        print_verbose("Failed to bind socket. Error: " + itos(err) + ".");
        close();
        return ERR_UNAVAILABLE;
    }
    return OK;
}

Error NetSocketUnix::_unix_bind(const CharString &p_path) {
    ERR_FAIL_COND_V(p_path.is_empty(), ERR_INVALID_PARAMETER);

    struct sockaddr_un addr;
    const size_t addr_size = _unix_set_sockaddr(&addr, p_path);
    ERR_FAIL_COND_V(addr_size == 0, ERR_INVALID_PARAMETER);

    // A socket file left by an earlier run is replaced; anything else is kept.
    struct stat st;
    // If nothing exists at the path, bind goes ahead. An existing non-socket file gives
    // ERR_ALREADY_EXISTS and is left untouched.
    if (stat(p_path.get_data(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            return ERR_ALREADY_EXISTS;
        }
        if (unlink(p_path.get_data()) != 0) {
            return FAILED;
        }
    }

    // The flag is set before bind, so the close() in the failure branch below also unlinks the
    // path.
    _unlink_on_close = true;
    if (::bind(_sock, reinterpret_cast<struct sockaddr *>(&addr), socklen_t(addr_size)) != 0) {
        const NetError err = _get_socket_error();
        print_verbose("Failed to bind socket. Error: " + itos(err) + ".");
        close();
        // EACCES is reported as ERR_UNAUTHORIZED, and every other bind failure as ERR_UNAVAILABLE.
        return err == ERR_NET_UNAUTHORIZED ? ERR_UNAUTHORIZED : ERR_UNAVAILABLE;
    }
    return OK;
}

Error NetSocketUnix::bind(Address p_addr) {
    ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
    // The address family must match the one chosen at open.
    ERR_FAIL_COND_V(_family != p_addr.get_family(), ERR_INVALID_PARAMETER);
    if (p_addr.is_inet()) {
        return _inet_bind(p_addr.ip(), p_addr.port());
    }
    // The path is stored before the bind so that close can unlink it and get_socket_address can
    // report it.
    _unix_path = p_addr.get_path();
    return _unix_bind(_unix_path);
}

Error NetSocketUnix::listen(int p_max_pending) {
    ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
    // A failed listen closes the socket.
    if (::listen(_sock, p_max_pending) != 0) {
        _get_socket_error();
        print_verbose("Failed to listen from socket.");
        close();
        return FAILED;
    }
    return OK;
}

Error NetSocketUnix::_inet_connect_to_host(IPAddress p_host, uint16_t p_port) {
    ERR_FAIL_COND_V(!_can_use_ip(p_host, false), ERR_INVALID_PARAMETER);

    struct sockaddr_storage addr;
    const size_t addr_size = _set_addr_storage(&addr, p_host, p_port, _ip_type);
    // A non-blocking connect first reports in-progress as ERR_BUSY, and the caller may poll for
    // writability and call again. A repeated call after the connection completes gets EISCONN,
    // which is reported as OK.
    if (::connect(_sock, reinterpret_cast<struct sockaddr *>(&addr), socklen_t(addr_size)) != 0) {
        switch (_get_socket_error()) {
            case ERR_NET_IS_CONNECTED:
                return OK;
            case ERR_NET_WOULD_BLOCK:
            case ERR_NET_IN_PROGRESS:
                return ERR_BUSY;
            default:
                print_verbose("Connection to remote host failed.");
                close();
                return FAILED;
        }
    }
    return OK;
}

Error NetSocketUnix::_unix_connect_to_host(const CharString &p_path) {
    ERR_FAIL_COND_V(!_can_use_path(p_path), ERR_INVALID_PARAMETER);

    struct sockaddr_un addr;
    const size_t addr_size = _unix_set_sockaddr(&addr, p_path);
    ERR_FAIL_COND_V(addr_size == 0, ERR_INVALID_PARAMETER);

    if (::connect(_sock, reinterpret_cast<struct sockaddr *>(&addr), socklen_t(addr_size)) != 0) {
        // Unlike the IP case, address and permission errors return without closing, so the socket
        // can be reused for another attempt.
        switch (_get_socket_error()) {
            case ERR_NET_WOULD_BLOCK:
            case ERR_NET_IN_PROGRESS:
                return ERR_BUSY;
            case ERR_NET_ADDRESS_INVALID_OR_UNAVAILABLE:
                return ERR_INVALID_PARAMETER;
            case ERR_NET_UNAUTHORIZED:
                return ERR_UNAUTHORIZED;
            default:
                print_verbose("Connection to host failed.");
                close();
                return FAILED;
        }
    }
    return OK;
}

Error NetSocketUnix::connect_to_host(Address p_addr) {
    ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
    ERR_FAIL_COND_V(_family != p_addr.get_family(), ERR_INVALID_PARAMETER);
    if (p_addr.is_inet()) {
        return _inet_connect_to_host(p_addr.ip(), p_addr.port());
    }
    return _unix_connect_to_host(p_addr.get_path());
}

// p_timeout is in milliseconds and is passed straight to poll, where a negative value waits
// without limit. A timeout returns ERR_BUSY.
Error NetSocketUnix::poll(PollType p_type, int p_timeout) const {
    ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

    struct pollfd pfd;
    pfd.fd = _sock;
    pfd.events = p_type == POLL_TYPE_IN ? POLLIN : (p_type == POLL_TYPE_OUT ? POLLOUT : POLLIN | POLLOUT);
    pfd.revents = 0;

    const int ret = ::poll(&pfd, 1, p_timeout);
    // POLLERR counts as failure even when poll returned a ready count.
    if (ret < 0 || (pfd.revents & POLLERR)) {
        _get_socket_error();
        print_verbose("Error when polling socket.");
        return FAILED;
    }
    return ret == 0 ? ERR_BUSY : OK;
}

Error NetSocketUnix::recv(uint8_t *p_buffer, int p_len, int &r_read) {
    ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
    // A result of 0 with OK means the peer closed a stream. r_read keeps the raw negative value
    // when an error is mapped.
    r_read = int(::recv(_sock, p_buffer, size_t(p_len), 0));
    return r_read < 0 ? _map_io_error() : OK;
}

Error NetSocketUnix::recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port,
                              bool p_peek) {
    ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
    ERR_FAIL_COND_V(_family != Family::INET, ERR_UNAVAILABLE);

    struct sockaddr_storage from;
    socklen_t len = sizeof(from);
    memset(&from, 0, sizeof(from));
    // With MSG_PEEK the datagram stays queued, so a later call reads it again.
    r_read = int(::recvfrom(_sock, p_buffer, size_t(p_len), p_peek ? MSG_PEEK : 0,
                            reinterpret_cast<struct sockaddr *>(&from), &len));
    if (r_read < 0) {
        return _map_io_error();
    }
    if (from.ss_family != AF_INET && from.ss_family != AF_INET6) {
        ERR_FAIL_V(FAILED);
    }
    _set_ip_port(&from, &r_ip, &r_port);
    return OK;
}

Error NetSocketUnix::send(const uint8_t *p_buffer, int p_len, int &r_sent) {
    ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
    // Stream and Unix sockets pass MSG_NOSIGNAL, so writing to a broken connection returns an
    // error instead of raising SIGPIPE. Datagram sends pass no flags.
    const int flags = (_is_stream || _family == Family::UNIX) ? MSG_NOSIGNAL : 0;
    r_sent = int(::send(_sock, p_buffer, size_t(p_len), flags));
    return r_sent < 0 ? _map_io_error() : OK;
}

Error NetSocketUnix::sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) {
    ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
    ERR_FAIL_COND_V(_family != Family::INET, ERR_UNAVAILABLE);

    struct sockaddr_storage addr;
    const size_t addr_size = _set_addr_storage(&addr, p_ip, p_port, _ip_type);
    r_sent = int(
        ::sendto(_sock, p_buffer, size_t(p_len), 0, reinterpret_cast<struct sockaddr *>(&addr), socklen_t(addr_size)));
    return r_sent < 0 ? _map_io_error() : OK;
}

Error NetSocketUnix::set_broadcasting_enabled(bool p_enabled) {
    ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
    // IPv6 has no broadcast.
    if (_ip_type == IP::TYPE_IPV6) {
        // Returns ERR_UNAVAILABLE, but only for a TYPE_IPV6 socket; a dual-stack TYPE_ANY socket
        // still tries the option.
        return ERR_UNAVAILABLE;
    }
    const int par = p_enabled ? 1 : 0;
    if (setsockopt(_sock, SOL_SOCKET, SO_BROADCAST, &par, sizeof(int)) != 0) {
        WARN_PRINT("Unable to change broadcast setting.");
        return FAILED;
    }
    return OK;
}

void NetSocketUnix::set_blocking_enabled(bool p_enabled) {
    ERR_FAIL_COND(!is_open());
    // Reads the status flags and changes only O_NONBLOCK; a failure is only logged as a warning.
    int ret = fcntl(_sock, F_GETFL, 0);
    if (ret >= 0) {
        ret = fcntl(_sock, F_SETFL, p_enabled ? (ret & ~O_NONBLOCK) : (ret | O_NONBLOCK));
    }
    if (ret < 0) {
        WARN_PRINT("Unable to change non-block mode.");
    }
}

void NetSocketUnix::set_ipv6_only_enabled(bool p_enabled) {
    ERR_FAIL_COND(!is_open());
    // An IPv4 socket has no IPv6-level options.
    ERR_FAIL_COND(_ip_type == IP::TYPE_IPV4);
    const int par = p_enabled ? 1 : 0;
    if (setsockopt(_sock, IPPROTO_IPV6, IPV6_V6ONLY, &par, sizeof(int)) != 0) {
        WARN_PRINT("Unable to change IPv4 address mapping over IPv6 option.");
    }
}

void NetSocketUnix::set_tcp_no_delay_enabled(bool p_enabled) {
    ERR_FAIL_COND(!is_open());
    // Only TCP sockets accept the no-delay option.
    ERR_FAIL_COND(!_is_stream);
    const int par = p_enabled ? 1 : 0;
    if (setsockopt(_sock, IPPROTO_TCP, TCP_NODELAY, &par, sizeof(int)) < 0) {
        WARN_PRINT("Unable to set TCP no delay option.");
    }
}

void NetSocketUnix::set_reuse_address_enabled(bool p_enabled) {
    ERR_FAIL_COND(!is_open());
    const int par = p_enabled ? 1 : 0;
    if (setsockopt(_sock, SOL_SOCKET, SO_REUSEADDR, &par, sizeof(int)) < 0) {
        WARN_PRINT("Unable to set socket REUSEADDR option.");
    }
}

int NetSocketUnix::get_available_bytes() const {
    // Returns -1 on error or when the socket is closed, otherwise the byte count that FIONREAD
    // reports as readable now.
    ERR_FAIL_COND_V(!is_open(), -1);
    int len = 0;
    if (ioctl(_sock, FIONREAD, &len) != 0) {
        _get_socket_error();
        print_verbose("Error when checking available bytes on socket.");
        return -1;
    }
    return len;
}

Error NetSocketUnix::get_socket_address(Address *r_addr) const {
    ERR_FAIL_COND_V(!is_open(), FAILED);
    // Unix sockets report the stored path instead of asking the kernel, so an accepted socket
    // reports its listener's path.
    if (_family == Family::UNIX) {
        if (r_addr) {
            *r_addr = Address(_unix_path);
        }
        return OK;
    }
    if (_family != Family::INET) {
        return FAILED;
    }
    struct sockaddr_storage saddr;
    socklen_t len = sizeof(saddr);
    memset(&saddr, 0, sizeof(saddr));
    Error res = OK;
    if (getsockname(_sock, reinterpret_cast<struct sockaddr *>(&saddr), &len) != 0) {
        _get_socket_error();
        print_verbose("Error when reading local socket address.");
        res = FAILED;
    }
    ERR_FAIL_COND_V(res != OK, res);
    if (r_addr) {
        IPAddress ip;
        uint16_t port = 0;
        _set_ip_port(&saddr, &ip, &port);
        *r_addr = Address(ip, port);
    }
    return OK;
}

// Returns a null Ref on failure and leaves r_addr unchanged. An accepted socket copies the
// listener's family, IP type and stream flag, and is always non-blocking.
Ref<NetSocket> NetSocketUnix::accept(Address &r_addr) {
    Ref<NetSocket> out;
    ERR_FAIL_COND_V(!is_open(), out);

    if (_family == Family::INET) {
        struct sockaddr_storage their_addr;
        socklen_t size = sizeof(their_addr);
        memset(&their_addr, 0, sizeof(their_addr));
        const int fd = ::accept(_sock, reinterpret_cast<struct sockaddr *>(&their_addr), &size);
        if (fd == -1) {
            _get_socket_error();
            print_verbose("Error when accepting socket connection.");
            return out;
        }
        IPAddress ip;
        uint16_t port = 0;
        _set_ip_port(&their_addr, &ip, &port);

        NetSocketUnix *ns = memnew(NetSocketUnix);
        ns->_set_socket(fd, _family, _ip_type, _is_stream);
        ns->_set_close_exec_enabled(true);
        ns->set_blocking_enabled(false);
        r_addr = Address(ip, port);
        return Ref<NetSocket>(ns);
    }

    struct sockaddr_un their_addr;
    socklen_t size = sizeof(their_addr);
    const int fd = ::accept(_sock, reinterpret_cast<struct sockaddr *>(&their_addr), &size);
    if (fd == -1) {
        _get_socket_error();
        print_verbose("Error when accepting socket connection.");
        return out;
    }
    NetSocketUnix *ns = memnew(NetSocketUnix);
    ns->_set_socket(fd, _family, _ip_type, _is_stream);
    // Only the listener removes the path.
    ns->_unix_path = _unix_path;
    ns->set_blocking_enabled(false);
    return Ref<NetSocket>(ns);
}

// A dual-stack socket joining an IPv4 group uses the IPv4 options. The interface is matched by
// name: IPv4 takes that interface's first IPv4 address, and IPv6 takes its numeric index. If no
// name matches, IPv4 fails with ERR_INVALID_PARAMETER, while IPv6 passes index 0.
Error NetSocketUnix::_change_multicast_group(IPAddress p_ip, const String &p_if_name, bool p_add) {
    ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
    ERR_FAIL_COND_V(_family != Family::INET, ERR_UNAVAILABLE);
    ERR_FAIL_COND_V(!_can_use_ip(p_ip, false), ERR_INVALID_PARAMETER);

    const IP::Type type = (_ip_type == IP::TYPE_ANY && p_ip.is_ipv4()) ? IP::TYPE_IPV4 : _ip_type;
    const int level = type == IP::TYPE_IPV4 ? IPPROTO_IP : IPPROTO_IPV6;

    IPAddress if_ip;
    uint32_t if_v6id = 0;
    HashMap<String, IP::Interface_Info> interfaces;
    if (IP::get_singleton()) {
        IP::get_singleton()->get_local_interfaces(&interfaces);
    }
    for (const KeyValue<String, IP::Interface_Info> &E : interfaces) {
        const IP::Interface_Info &c = E.value;
        if (c.name != p_if_name) {
            continue;
        }
        // Parses the decimal index string that get_local_interfaces stores.
        if_v6id = uint32_t(c.index.to_int());
        if (type == IP::TYPE_IPV6) {
            break;
        }
        for (const IPAddress &F : c.addresses) {
            if (F.is_ipv4()) {
                if_ip = F;
                break;
            }
        }
        break;
    }

    int ret = -1;
    if (level == IPPROTO_IP) {
        ERR_FAIL_COND_V(!if_ip.is_valid(), ERR_INVALID_PARAMETER);
        struct ip_mreq greq;
        const int sock_opt = p_add ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP;
        memcpy(&greq.imr_multiaddr, p_ip.get_ipv4(), 4);
        memcpy(&greq.imr_interface, if_ip.get_ipv4(), 4);
        ret = setsockopt(_sock, level, sock_opt, &greq, sizeof(greq));
    } else {
        struct ipv6_mreq greq;
        const int sock_opt = p_add ? IPV6_JOIN_GROUP : IPV6_LEAVE_GROUP;
        memcpy(&greq.ipv6mr_multiaddr, p_ip.get_ipv6(), 16);
        greq.ipv6mr_interface = if_v6id;
        ret = setsockopt(_sock, level, sock_opt, &greq, sizeof(greq));
    }
    ERR_FAIL_COND_V(ret != 0, FAILED);
    return OK;
}

// Same checks and lookup as leaving, with the join option.
Error NetSocketUnix::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
    return _change_multicast_group(p_multi_address, p_if_name, true);
}

Error NetSocketUnix::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
    return _change_multicast_group(p_multi_address, p_if_name, false);
}
