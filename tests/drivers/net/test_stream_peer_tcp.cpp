/*
 * Exercises StreamPeerTCP and TCPServer over loopback. The tests cover argument refusals and their
 * error reports, connecting through poll, partial and blocking writes against a full send buffer,
 * and end of stream after a remote close. They also cover binding a local port before connecting,
 * listen conflicts and backlog, dual-stack listening and a refused connect. Most tests use
 * NetTcpPair for a connected client with its accepted peer, and call net_wait_for wherever
 * progress needs repeated polling. ErrorCapture collects the engine's error reports, so each test
 * checks both the returned Error and the message text.
 */
#include "core/error/error_capture.h"
#include "net_test_utils.h"

#include "core/os/thread.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(StreamPeerTCP, ConnectRefusals) {
    Ref<StreamPeerTCP> peer;
    peer.instantiate();
    ErrorCapture capture;
    // Port 0 and port 65536 both fall outside 1 to 65535, and the wildcard "*" is refused as a
    // connect target.
    EXPECT_EQ(peer->connect_to_host(IPAddress(String("127.0.0.1")), 0), ERR_INVALID_PARAMETER);
    EXPECT_EQ(peer->connect_to_host(IPAddress(String("127.0.0.1")), 65536), ERR_INVALID_PARAMETER);
    EXPECT_EQ(peer->connect_to_host(IPAddress(String("*")), 80), ERR_INVALID_PARAMETER);
    EXPECT_EQ(peer->bind(-1, IPAddress(String("*"))), ERR_INVALID_PARAMETER);
    // On a socket that was never opened this only reports, which makes the fifth capture.
    peer->set_no_delay(true);
    ASSERT_EQ(capture.reports.size(), 5u);
    EXPECT_EQ(capture.reports[0].message, "The remote port number must be between 1 and 65535 (inclusive).");
    EXPECT_EQ(capture.reports[2].error, "Condition \"!p_host.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER");
    EXPECT_EQ(capture.reports[3].message, "The local port number must be between 0 and 65535 (inclusive).");
    EXPECT_EQ(capture.reports[4].error, "Condition \"_sock.is_null() || !_sock->is_open()\" is true.");
    // None of the refusals moved the peer out of its idle state.
    EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);
}

TEST(StreamPeerTCP, ConnectsThroughPollAndExchangesData) {
    NetTcpPair pair;
    ASSERT_TRUE(pair.open());
    EXPECT_EQ(String(pair.client->get_connected_host()), "127.0.0.1");
    EXPECT_EQ(pair.client->get_connected_port(), pair.server->get_local_port());
    EXPECT_EQ(pair.accepted->get_connected_port(), pair.client->get_local_port());

    ErrorCapture capture;
    // A connected peer refuses a second connect, whatever the target.
    EXPECT_EQ(pair.client->connect_to_host(IPAddress(String("127.0.0.1")), 1), ERR_ALREADY_IN_USE);
    EXPECT_EQ(capture.single_error(), "Condition \"status != STATUS_NONE\" is true. Returning: ERR_ALREADY_IN_USE");

    pair.client->put_32(123456);
    pair.client->put_utf8_string("hello");
    EXPECT_EQ(pair.accepted->get_32(), 123456);
    EXPECT_EQ(pair.accepted->get_utf8_string(), "hello");

    uint8_t buf[16];
    int received = -1;
    // With nothing pending, the nonblocking read returns OK with 0 bytes rather than waiting or
    // reporting end of stream.
    EXPECT_EQ(pair.accepted->get_partial_data(buf, 16, received), OK);
    EXPECT_EQ(received, 0);
}

TEST(StreamPeerTCP, PartialWritesStopAtAFullBufferAndBlockingOnesFinish) {
    NetTcpPair pair;
    ASSERT_TRUE(pair.open());

    // Nobody reads: the partial writes soon take less than offered.
    std::vector<uint8_t> chunk(1 << 20, 0x5A);
    // Up to 256 MiB are offered in 1 MiB pieces, and total counts what the socket actually took.
    int64_t total = 0;
    int sent = 0;
    for (int i = 0; i < 256; i++) {
        ASSERT_EQ(pair.client->put_partial_data(chunk.data(), int(chunk.size()), sent), OK);
        total += sent;
        // A short count means the send buffer is full; if it never fills, the assertion below
        // fails.
        if (sent < int(chunk.size())) {
            break;
        }
    }
    ASSERT_LT(sent, int(chunk.size()));

    // A reader thread drains everything while a blocking write adds 4 MiB more.
    struct Drain {
        Ref<StreamPeerTCP> peer;
        int64_t expected = 0;
        Error result = FAILED;
    } drain{pair.accepted, total + (4 << 20)};
    Thread reader;
    reader.start(
        [](void *p_data) {
            Drain *d = static_cast<Drain *>(p_data);
            std::vector<uint8_t> buf(1 << 16);
            int64_t left = d->expected;
            while (left > 0) {
                // Reads at most 64 KiB at a time: with 70000 bytes left it reads 65536, then 4464.
                const int want = int(MIN<int64_t>(left, int64_t(buf.size())));
                d->result = d->peer->get_data(buf.data(), want);
                // Only the last byte of each block is compared with the fill value 0x5A.
                if (d->result != OK || buf[want - 1] != 0x5A) {
                    return;
                }
                left -= want;
            }
        },
        &drain);
    std::vector<uint8_t> more(4 << 20, 0x5A);
    // put_data returns only after all 4 MiB are in the socket, which needs the reader to make
    // room.
    EXPECT_EQ(pair.client->put_data(more.data(), int(more.size())), OK);
    reader.wait_to_finish();
    EXPECT_EQ(drain.result, OK);
}

TEST(StreamPeerTCP, RemoteCloseEndsTheConnection) {
    NetTcpPair pair;
    ASSERT_TRUE(pair.open());
    // The accepted side closes, and the client learns of it only through poll.
    pair.accepted->disconnect_from_host();
    ASSERT_TRUE(net_wait_for([&]() {
        pair.client->poll();
        return pair.client->get_status() == StreamPeerSocket::STATUS_NONE;
    }));
    // Once disconnected, the client no longer reports a peer address.
    EXPECT_FALSE(pair.client->get_connected_host().is_valid());

    NetTcpPair second;
    ASSERT_TRUE(second.open());
    second.client->put_u8(7);
    second.client->disconnect_from_host();
    uint8_t buf[4];
    int received = -1;
    ASSERT_TRUE(net_wait_for([&]() { return second.accepted->get_available_bytes() > 0; }));
    // The byte sent before the close is still delivered.
    EXPECT_EQ(second.accepted->get_partial_data(buf, 4, received), OK);
    EXPECT_EQ(received, 1);
    // The next read sees end of stream with 0 bytes, and that read moves the status to NONE.
    EXPECT_EQ(second.accepted->get_partial_data(buf, 4, received), ERR_FILE_EOF);
    EXPECT_EQ(received, 0);
    EXPECT_EQ(second.accepted->get_status(), StreamPeerSocket::STATUS_NONE);
    // Once the status is NONE, reads fail outright.
    EXPECT_EQ(second.accepted->get_partial_data(buf, 4, received), FAILED);
}

TEST(StreamPeerTCP, BoundLocalPortAndNamedConnect) {
    Ref<TCPServer> server;
    server.instantiate();
    ASSERT_EQ(server->listen(0, IPAddress(String("127.0.0.1"))), OK);

    Ref<StreamPeerTCP> peer;
    peer.instantiate();
    // Port 0 lets the system pick the local port, and get_local_port reads back the one chosen.
    ASSERT_EQ(peer->bind(0, IPAddress(String("127.0.0.1"))), OK);
    ErrorCapture capture;
    // A peer that is already bound refuses a second bind.
    EXPECT_EQ(peer->bind(0, IPAddress(String("127.0.0.1"))), ERR_ALREADY_IN_USE);
    const int local = peer->get_local_port();
    EXPECT_GT(local, 0);

    // The script form takes a literal without a lookup.
    EXPECT_EQ(int(peer->call("connect_to_host", "127.0.0.1", server->get_local_port())), OK);
    ASSERT_TRUE(net_wait_for([&]() { return server->is_connection_available(); }));
    Ref<StreamPeerTCP> accepted = server->take_connection();
    ASSERT_TRUE(accepted.is_valid());
    // The accepted side sees the bound port, so connect used the socket that was already bound.
    EXPECT_EQ(accepted->get_connected_port(), local);
    EXPECT_EQ(String(peer->call("get_connected_host")), "127.0.0.1");
}

TEST(TCPServer, ListenRefusalsAndBacklog) {
    Ref<TCPServer> server;
    server.instantiate();
    ErrorCapture capture;
    // Before listen there is no port to report, so the call returns 0 and reports an error.
    EXPECT_EQ(server->get_local_port(), 0);
    EXPECT_EQ(capture.single_error(), "Condition \"!is_open()\" is true. Returning: FAILED");
    // The script form refuses a host name where a literal is needed.
    EXPECT_EQ(int(server->call("listen", 0, "localhost")), ERR_INVALID_PARAMETER);
    ASSERT_EQ(server->listen(0, IPAddress(String("127.0.0.1"))), OK);
    const int port = server->get_local_port();
    // A second listen is refused and leaves the first one running.
    EXPECT_EQ(server->listen(0, IPAddress(String("127.0.0.1"))), ERR_ALREADY_IN_USE);
    EXPECT_TRUE(server->is_listening());
    EXPECT_TRUE(server->take_connection().is_null());

    Ref<TCPServer> rival;
    rival.instantiate();
    // A second server cannot take the same address and port.
    EXPECT_EQ(rival->listen(uint16_t(port), IPAddress(String("127.0.0.1"))), ERR_ALREADY_IN_USE);
    EXPECT_FALSE(rival->is_listening());

    Ref<StreamPeerTCP> clients[3];
    for (Ref<StreamPeerTCP> &c : clients) {
        c.instantiate();
        ASSERT_EQ(c->connect_to_host(IPAddress(String("127.0.0.1")), port), OK);
    }
    int taken = 0;
    // Each try drains every pending connection, until all three have been taken.
    ASSERT_TRUE(net_wait_for([&]() {
        while (server->take_connection().is_valid()) {
            taken++;
        }
        return taken == 3;
    }));
    EXPECT_TRUE(server->take_connection().is_null());

    server->stop();
    EXPECT_FALSE(server->is_listening());
    // After stop, the same object can listen on the same port again.
    EXPECT_EQ(server->listen(uint16_t(port), IPAddress(String("127.0.0.1"))), OK);
}

TEST(TCPServer, WildcardServesBothFamilies) {
    Ref<NetSocket> probe = NetSocket::create();
    IP::Type type = IP::TYPE_IPV6;
    // The test is skipped where IPv6 loopback cannot be bound.
    if (probe->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, type) != OK ||
        probe->bind(NetSocket::Address(IPAddress(String("::1")), 0)) != OK) {
        GTEST_SKIP() << "no ::1 here";
    }
    probe->close();

    NetTcpPair six;
    ASSERT_TRUE(six.open("::1"));
    // IPv6 addresses come back in full, uncompressed form.
    EXPECT_EQ(String(six.accepted->get_connected_host()), "0:0:0:0:0:0:0:1");

    Ref<TCPServer> server;
    server.instantiate();
    // With no address given, the server listens on the wildcard and accepts both IPv4 and IPv6
    // clients.
    ASSERT_EQ(server->listen(0), OK);
    const char *hosts[2] = {"127.0.0.1", "::1"};
    for (const char *host : hosts) {
        SCOPED_TRACE(host);
        Ref<StreamPeerTCP> client;
        client.instantiate();
        ASSERT_EQ(client->connect_to_host(IPAddress(String(host)), server->get_local_port()), OK);
        Ref<StreamPeerTCP> accepted;
        ASSERT_TRUE(net_wait_for([&]() {
            accepted = server->take_connection();
            return accepted.is_valid();
        }));
        // The accepted side reports the address the client used, in IPAddress's own string form.
        EXPECT_EQ(String(accepted->get_connected_host()), String(IPAddress(String(host))));
        // Waits for the client to finish connecting before writing to it.
        ASSERT_TRUE(net_wait_for([&]() {
            client->poll();
            return client->get_status() == StreamPeerSocket::STATUS_CONNECTED;
        }));
        client->put_u8(42);
        EXPECT_EQ(accepted->get_u8(), 42);
    }
}

TEST(StreamPeerTCP, RefusedConnectionEndsInError) {
    // Take a free port, then close it so nothing listens there.
    Ref<TCPServer> server;
    server.instantiate();
    ASSERT_EQ(server->listen(0, IPAddress(String("127.0.0.1"))), OK);
    // The port was free a moment ago; once stop returns, nothing listens on it.
    const int port = server->get_local_port();
    server->stop();

    Ref<StreamPeerTCP> peer;
    peer.instantiate();
    ErrorCapture capture;
    const Error err = peer->connect_to_host(IPAddress(String("127.0.0.1")), port);
    // The refusal may show up later through poll, after a nonblocking connect, or at once from
    // connect; the test accepts either outcome.
    if (err == OK) {
        ASSERT_TRUE(net_wait_for([&]() { return peer->poll() == ERR_CONNECTION_ERROR; }));
        EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_ERROR);
        ErrorCapture again;
        // A peer in the error state still counts as in use and refuses a new connect.
        EXPECT_EQ(peer->connect_to_host(IPAddress(String("127.0.0.1")), port), ERR_ALREADY_IN_USE);
    } else {
        EXPECT_EQ(err, FAILED);
        EXPECT_EQ(capture.reports.back().error, "Connection to remote host failed!");
    }
}

} // namespace

// Values larger than the socket buffers cross while the other side reads.
TEST(StreamPeerTCP, ValuesRoundTrip) {
    NetTcpPair pair;
    ASSERT_TRUE(pair.open());
    PackedByteArray big;
    big.resize(3 * 1024 * 1024);
    // Values cycle through 0 to 250, so the bytes differ along the array and a misplaced block
    // would fail the comparison.
    for (int i = 0; i < big.size(); i++) {
        big.write[i] = uint8_t(i % 251);
    }
    Dictionary small;
    small["name"] = "value";

    // put_var blocks until all 3 MiB are written, so it runs on its own thread while this thread
    // reads.
    std::thread sender([&]() {
        pair.client->put_var(big);
        pair.client->put_var(small);
    });
    const Variant first = pair.accepted->get_var();
    const Variant second = pair.accepted->get_var();
    // Join before comparing, so the sender is done with pair.
    sender.join();
    EXPECT_EQ(first, Variant(big));
    EXPECT_EQ(second, Variant(small));
}
