/*
 * Exercises the Unix NetSocket directly: calls on a closed socket, addresses that do not suit the
 * socket's family or type, IPv6-only limits, Unix-domain path length and file handling, and a
 * non-blocking TCP connect and peer close on loopback. ErrorCapture collects each failed check's
 * report, so a test can assert both the returned Error and the exact condition text. The number of
 * reports shows which refusals were reported. Unix sockets come from net_open_unix and use paths
 * inside a NetTempDir.
 */
#include "core/error/error_capture.h"
#include "net_test_utils.h"

#include "core/io/net_socket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// True when stat succeeds, whether the path is a regular file or a socket file.
bool net_path_exists(const String &p_path) {
    struct stat st;
    return stat(p_path.utf8().get_data(), &st) == 0;
}

// Opens a Unix-domain socket with TYPE_NONE as both the socket type and the IP type, expecting OK.
Ref<NetSocket> net_open_unix() {
    Ref<NetSocket> sock = NetSocket::create();
    IP::Type type = IP::TYPE_NONE;
    EXPECT_EQ(sock->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, type), OK);
    return sock;
}

// Each of the seven calls on a never-opened socket fails its is_open check with one report, and
// the report text names the value that call returns. set_blocking_enabled returns nothing, so its
// report has no Returning part.
TEST(NetSocketUnix, ClosedSocketRefusesWithItsReports) {
    Ref<NetSocket> sock = NetSocket::create();
    ASSERT_TRUE(sock.is_valid());
    ErrorCapture capture;
    NetSocket::Address addr(IPAddress(String("127.0.0.1")), 1);
    uint8_t buf[4] = {};
    int count = 0;
    EXPECT_EQ(sock->bind(addr), ERR_UNCONFIGURED);
    EXPECT_EQ(sock->connect_to_host(addr), ERR_UNCONFIGURED);
    EXPECT_EQ(sock->send(buf, 4, count), ERR_UNCONFIGURED);
    EXPECT_EQ(sock->get_available_bytes(), -1);
    EXPECT_EQ(sock->get_socket_address(nullptr), FAILED);
    EXPECT_TRUE(sock->accept(addr).is_null());
    sock->set_blocking_enabled(false);
    ASSERT_EQ(capture.reports.size(), 7u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"!is_open()\" is true. Returning: ERR_UNCONFIGURED");
    EXPECT_EQ(capture.reports[3].error, "Condition \"!is_open()\" is true. Returning: -1");
    EXPECT_EQ(capture.reports[4].error, "Condition \"!is_open()\" is true. Returning: FAILED");
    EXPECT_EQ(capture.reports[5].error, "Condition \"!is_open()\" is true. Returning: out");
    EXPECT_EQ(capture.reports[6].error, "Condition \"!is_open()\" is true.");
}

// Once the IPv4 TCP socket is open, five misuses each add one report: a second open, binding an
// IPv6 address, connecting to the * wildcard, binding a Unix path on an INET socket, and asking
// for IPv6-only on an IPv4 socket.
TEST(NetSocketUnix, AddressesMustSuitTheSocket) {
    Ref<NetSocket> v4 = NetSocket::create();
    IP::Type type = IP::TYPE_IPV4;
    ASSERT_EQ(v4->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, type), OK);

    ErrorCapture capture;
    EXPECT_EQ(v4->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, type), ERR_ALREADY_IN_USE);
    EXPECT_EQ(v4->bind(NetSocket::Address(IPAddress(String("::1")), 0)), ERR_INVALID_PARAMETER);
    EXPECT_EQ(v4->connect_to_host(NetSocket::Address(IPAddress(String("*")), 80)), ERR_INVALID_PARAMETER);
    EXPECT_EQ(v4->bind(NetSocket::Address(CharString("/tmp/x"))), ERR_INVALID_PARAMETER);
    v4->set_ipv6_only_enabled(true);
    ASSERT_EQ(capture.reports.size(), 5u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"is_open()\" is true. Returning: ERR_ALREADY_IN_USE");
    EXPECT_EQ(capture.reports[1].error,
              "Condition \"!_can_use_ip(p_addr, true)\" is true. Returning: ERR_INVALID_PARAMETER");
    EXPECT_EQ(capture.reports[2].error,
              "Condition \"!_can_use_ip(p_host, false)\" is true. Returning: ERR_INVALID_PARAMETER");
    EXPECT_EQ(capture.reports[3].error,
              "Condition \"_family != p_addr.get_family()\" is true. Returning: ERR_INVALID_PARAMETER");
    EXPECT_EQ(capture.reports[4].error, "Condition \"_ip_type == IP::TYPE_IPV4\" is true.");
    // The refusals above left the socket open.
    EXPECT_TRUE(v4->is_open());

    Ref<NetSocket> udp = NetSocket::create();
    type = IP::TYPE_IPV4;
    ASSERT_EQ(udp->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, type), OK);
    // A fresh UDP socket with nothing queued makes a zero-timeout poll return ERR_BUSY.
    EXPECT_EQ(udp->poll(NetSocket::POLL_TYPE_IN, 0), ERR_BUSY);
    // On a UDP socket this call fails the _is_stream check.
    udp->set_tcp_no_delay_enabled(true);
    EXPECT_EQ(capture.reports.back().error, "Condition \"!_is_stream\" is true.");

    Ref<NetSocket> unix_sock = net_open_unix();
    uint8_t buf[1] = {};
    int count = 0;
    // sendto takes an IP address and port, so a Unix-domain socket refuses it.
    EXPECT_EQ(unix_sock->sendto(buf, 1, count, IPAddress(String("127.0.0.1")), 9), ERR_UNAVAILABLE);
    EXPECT_EQ(capture.reports.back().error,
              "Condition \"_family != Family::INET\" is true. Returning: ERR_UNAVAILABLE");
}

// Skipped where an IPv6 socket cannot be opened. Both broadcast and binding an IPv4 address are
// refused here, but the two refusals leave only one report between them.
TEST(NetSocketUnix, Ipv6OnlySocketsHaveNoBroadcast) {
    Ref<NetSocket> sock = NetSocket::create();
    IP::Type type = IP::TYPE_IPV6;
    if (sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, type) != OK) {
        GTEST_SKIP() << "no IPv6 sockets here";
    }
    ErrorCapture capture;
    EXPECT_EQ(sock->set_broadcasting_enabled(true), ERR_UNAVAILABLE);
    EXPECT_EQ(sock->bind(NetSocket::Address(IPAddress(String("127.0.0.1")), 0)), ERR_INVALID_PARAMETER);
    EXPECT_EQ(capture.reports.size(), 1u);
}

// The temp-dir prefix is padded with a or b until the path is exactly 102 or 103 bytes.
TEST(NetSocketUnix, UnixPathsFollowTheTargetLimit) {
    NetTempDir dir;
    // 102 bytes bind; 103 are refused with both reports.
    const std::string base = dir.path + "/";
    const String ok_path = String::utf8((base + std::string(102 - base.size(), 'a')).c_str());
    const String long_path = String::utf8((base + std::string(103 - base.size(), 'b')).c_str());
    ASSERT_EQ(ok_path.utf8().length(), 102);

    Ref<NetSocket> sock = net_open_unix();
    // Binding creates the socket file at the path.
    EXPECT_EQ(sock->bind(NetSocket::Address(ok_path.utf8())), OK);
    EXPECT_TRUE(net_path_exists(ok_path));

    Ref<NetSocket> other = net_open_unix();
    ErrorCapture capture;
    EXPECT_EQ(other->bind(NetSocket::Address(long_path.utf8())), ERR_INVALID_PARAMETER);
    EXPECT_EQ(other->connect_to_host(NetSocket::Address(long_path.utf8())), ERR_INVALID_PARAMETER);
    // Each refused call leaves two reports. _unix_set_sockaddr rejects the length and returns size
    // 0, then its caller reports addr_size == 0. Reports 2 and 3 repeat this for connect_to_host,
    // the last coming from _unix_connect_to_host.
    ASSERT_EQ(capture.reports.size(), 4u);
    EXPECT_EQ(capture.reports[0].function, "_unix_set_sockaddr");
    EXPECT_EQ(capture.reports[0].error, "Condition \"path_len >= sizeof(p_addr->sun_path) - 1\" is true. Returning: 0");
    EXPECT_EQ(capture.reports[1].error, "Condition \"addr_size == 0\" is true. Returning: ERR_INVALID_PARAMETER");
    EXPECT_EQ(capture.reports[3].function, "_unix_connect_to_host");

    // Closing the bound socket removes its file.
    sock->close();
    EXPECT_FALSE(net_path_exists(ok_path));
}

// bind will not replace a regular file at the path and fails with ERR_ALREADY_EXISTS, leaving the
// file in place. A leftover socket file with no listener is replaced.
TEST(NetSocketUnix, UnixBindKeepsFilesAndReplacesStaleSockets) {
    NetTempDir dir;
    const String file = dir.file("plain");
    std::ofstream(file.utf8().get_data()) << "data";
    Ref<NetSocket> sock = net_open_unix();
    EXPECT_EQ(sock->bind(NetSocket::Address(file.utf8())), ERR_ALREADY_EXISTS);
    EXPECT_TRUE(net_path_exists(file));

    // A socket file whose owner went away without removing it.
    const String stale = dir.file("stale");
    {
        // A raw socket is bound to create the socket file, then closed without unlinking the path.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        strcpy(addr.sun_path, stale.utf8().get_data());
        ASSERT_EQ(::bind(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof(addr)), 0);
        ::close(fd);
    }
    ASSERT_TRUE(net_path_exists(stale));
    Ref<NetSocket> second = net_open_unix();
    ASSERT_EQ(second->bind(NetSocket::Address(stale.utf8())), OK);
    ASSERT_EQ(second->listen(1), OK);

    // Accepted sockets never remove the listener's path.
    Ref<NetSocket> client = net_open_unix();
    ASSERT_EQ(client->connect_to_host(NetSocket::Address(stale.utf8())), OK);
    NetSocket::Address from;
    // For a Unix-domain accept, the sender address is left with Family::NONE.
    Ref<NetSocket> accepted = second->accept(from);
    ASSERT_TRUE(accepted.is_valid());
    EXPECT_EQ(from.get_family(), NetSocket::Family::NONE);
    // Closing the accepted socket leaves the path in place; only closing the listener that bound
    // it removes the file.
    accepted->close();
    EXPECT_TRUE(net_path_exists(stale));
    second->close();
    EXPECT_FALSE(net_path_exists(stale));

    // Nothing listens any more.
    Ref<NetSocket> late = net_open_unix();
    // With the file gone, connect returns FAILED, and the socket ends up closed.
    EXPECT_EQ(late->connect_to_host(NetSocket::Address(stale.utf8())), FAILED);
    EXPECT_FALSE(late->is_open());
}

// The listener binds port 0, so get_socket_address is needed to learn the port that was picked.
TEST(NetSocketUnix, NonBlockingConnectAndPeerClose) {
    Ref<NetSocket> listener = NetSocket::create();
    IP::Type type = IP::TYPE_IPV4;
    ASSERT_EQ(listener->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, type), OK);
    ASSERT_EQ(listener->bind(NetSocket::Address(IPAddress(String("127.0.0.1")), 0)), OK);
    ASSERT_EQ(listener->listen(4), OK);
    NetSocket::Address local;
    ASSERT_EQ(listener->get_socket_address(&local), OK);
    ASSERT_NE(local.port(), 0);

    Ref<NetSocket> client = NetSocket::create();
    type = IP::TYPE_IPV4;
    ASSERT_EQ(client->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, type), OK);
    client->set_blocking_enabled(false);
    const NetSocket::Address target(IPAddress(String("127.0.0.1")), local.port());
    // A non-blocking connect may finish at once or report ERR_BUSY. Calling connect_to_host again
    // returns OK once the connection is made.
    Error err = client->connect_to_host(target);
    ASSERT_TRUE(err == ERR_BUSY || err == OK);
    ASSERT_TRUE(net_wait_for([&]() { return client->connect_to_host(target) == OK; }));

    NetSocket::Address from;
    Ref<NetSocket> accepted;
    // accept is retried, since the connection may not be queued yet on the first try.
    ASSERT_TRUE(net_wait_for([&]() {
        accepted = listener->accept(from);
        return accepted.is_valid();
    }));
    EXPECT_EQ(String(from.ip()), "127.0.0.1");
    NetSocket::Address client_local;
    ASSERT_EQ(client->get_socket_address(&client_local), OK);
    // The address reported by accept carries the client's own local port.
    EXPECT_EQ(from.port(), client_local.port());

    // Accepted sockets do not block.
    uint8_t buf[8];
    int count = -1;
    // With nothing sent yet, recv returns ERR_BUSY at once.
    EXPECT_EQ(accepted->recv(buf, 8, count), ERR_BUSY);

    client->close();
    // After the client closes, the socket turns readable with zero bytes available. recv then
    // returns OK with count 0, which marks the end of the stream.
    ASSERT_TRUE(net_wait_for([&]() { return accepted->poll(NetSocket::POLL_TYPE_IN, 0) == OK; }));
    EXPECT_EQ(accepted->get_available_bytes(), 0);
    EXPECT_EQ(accepted->recv(buf, 8, count), OK);
    EXPECT_EQ(count, 0);
}

} // namespace
