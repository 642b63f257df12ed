/*
 * Tests PacketPeerUDP and UDPServer over loopback. Receivers bind port 0 and get a system-chosen
 * port, while senders only set a destination; their local port is read after sending, to match the
 * port recorded with each received datagram. Received datagrams are queued with their sender until
 * get_packet takes them in order, and get_available_packet_count pulls in datagrams that are
 * waiting. UDPServer sorts incoming datagrams by sender into one PacketPeerUDP each, offers new
 * senders as pending connections up to a limit, and sends replies through its own socket.
 */
#include "core/error/error_capture.h"
#include "net_test_utils.h"

#include "core/io/packet_peer_udp.h"
#include "core/io/udp_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// p_recv_buffer is passed to bind; FullRingDropsTheNewestDatagram shows that 0 leaves room for no
// datagram.
Ref<PacketPeerUDP> udp_bound(int p_recv_buffer = 65536) {
    Ref<PacketPeerUDP> peer;
    peer.instantiate();
    EXPECT_EQ(peer->bind(0, IPAddress(String("127.0.0.1")), p_recv_buffer), OK);
    return peer;
}

Ref<PacketPeerUDP> udp_sender_to(int p_port) {
    Ref<PacketPeerUDP> peer;
    peer.instantiate();
    EXPECT_EQ(peer->set_dest_address("127.0.0.1", p_port), OK);
    return peer;
}

void udp_send(const Ref<PacketPeerUDP> &p_peer, const std::string &p_text) {
    EXPECT_EQ(p_peer->put_packet(reinterpret_cast<const uint8_t *>(p_text.data()), int(p_text.size())), OK);
}

std::string udp_take(const Ref<PacketPeerUDP> &p_peer) {
    const uint8_t *data = nullptr;
    int size = 0;
    if (p_peer->get_packet(&data, size) != OK) {
        return "<none>";
    }
    return std::string(reinterpret_cast<const char *>(data), size_t(size));
}

// An unbound peer reports -1 packets and cannot read, and put_packet fails because no destination
// is set. Local ports outside 0..65535 are refused with a report.
TEST(PacketPeerUDP, FreshPeerAndBindRefusals) {
    Ref<PacketPeerUDP> peer;
    peer.instantiate();
    EXPECT_FALSE(peer->is_bound());
    EXPECT_EQ(peer->get_available_packet_count(), -1);
    const uint8_t *data = nullptr;
    int size = 0;
    EXPECT_EQ(peer->get_packet(&data, size), FAILED);
    ErrorCapture capture;
    EXPECT_EQ(peer->put_packet(data, 0), ERR_UNCONFIGURED);
    EXPECT_EQ(peer->get_local_port(), 0);
    EXPECT_EQ(peer->get_max_packet_size(), 512);
    EXPECT_EQ(peer->bind(65536), ERR_INVALID_PARAMETER);
    EXPECT_EQ(peer->bind(-1), ERR_INVALID_PARAMETER);
    EXPECT_EQ(capture.reports.back().message, "The local port number must be between 0 and 65535 (inclusive).");
    EXPECT_EQ(int(peer->call("connect_to_host", "localhost", 9)), ERR_INVALID_PARAMETER);
    EXPECT_EQ(peer->connect_to_host(IPAddress(String("127.0.0.1")), 0), ERR_INVALID_PARAMETER);

    ASSERT_EQ(peer->bind(0, IPAddress(String("127.0.0.1"))), OK);
    EXPECT_GT(peer->get_local_port(), 0);
    // Binding an already bound peer fails. close unbinds it and resets the count to -1, after
    // which bind works again.
    EXPECT_EQ(peer->bind(0, IPAddress(String("127.0.0.1"))), ERR_ALREADY_IN_USE);
    peer->close();
    EXPECT_EQ(peer->get_available_packet_count(), -1);
    EXPECT_EQ(peer->bind(0, IPAddress(String("127.0.0.1"))), OK);
}

// The second datagram is sent only after the first has arrived, so queue order is fixed. The empty
// datagram still counts as a packet.
TEST(PacketPeerUDP, QueuesDatagramsWithTheirSenders) {
    Ref<PacketPeerUDP> receiver = udp_bound();
    Ref<PacketPeerUDP> a = udp_sender_to(receiver->get_local_port());
    Ref<PacketPeerUDP> b = udp_sender_to(receiver->get_local_port());
    udp_send(a, "first");
    ASSERT_TRUE(net_wait_for([&]() { return receiver->get_available_packet_count() == 1; }));
    udp_send(b, "");
    ASSERT_TRUE(net_wait_for([&]() { return receiver->get_available_packet_count() == 2; }));

    EXPECT_EQ(udp_take(receiver), "first");
    EXPECT_EQ(String(receiver->call("get_packet_ip")), "127.0.0.1");
    // The sender address and port belong to the packet last taken, so they change with each
    // get_packet.
    EXPECT_EQ(receiver->get_packet_port(), a->get_local_port());
    EXPECT_EQ(udp_take(receiver), "");
    EXPECT_EQ(receiver->get_packet_port(), b->get_local_port());
    EXPECT_EQ(udp_take(receiver), "<none>");
}

// Sixty-four records are sent into room for 63, so exactly one is not kept. Taking one frees a
// slot, and the next datagram brings the count back to 63.
TEST(PacketPeerUDP, FullRingDropsTheNewestDatagram) {
    Ref<PacketPeerUDP> receiver = udp_bound();
    Ref<PacketPeerUDP> sender = udp_sender_to(receiver->get_local_port());
    // 2024-byte payloads make 2048-byte records; the 131072-byte ring holds 63.
    const std::string payload(2024, 'q');
    // Polls between bursts keep the kernel's own queue from dropping any.
    for (int i = 0; i < 64; i++) {
        udp_send(sender, payload);
        if (i % 8 == 7) {
            OS::get_singleton()->delay_usec(5000);
            receiver->get_available_packet_count();
        }
    }
    OS::get_singleton()->delay_usec(20000);
    EXPECT_EQ(receiver->get_available_packet_count(), 63);
    EXPECT_EQ(udp_take(receiver), payload);
    udp_send(sender, payload);
    ASSERT_TRUE(net_wait_for([&]() { return receiver->get_available_packet_count() == 63; }));

    // A receive buffer of 0 keeps no datagram at all.
    Ref<PacketPeerUDP> tiny = udp_bound(0);
    Ref<PacketPeerUDP> to_tiny = udp_sender_to(tiny->get_local_port());
    udp_send(to_tiny, "x");
    OS::get_singleton()->delay_usec(20000);
    EXPECT_EQ(tiny->get_available_packet_count(), 0);
}

// connect_to_host drops the datagram already queued from the stranger. From then on, only the
// friend's datagrams are kept.
TEST(PacketPeerUDP, ConnectedPeerHearsOnlyItsPeer) {
    Ref<PacketPeerUDP> receiver = udp_bound();
    Ref<PacketPeerUDP> friend_peer = udp_bound();
    Ref<PacketPeerUDP> stranger = udp_sender_to(receiver->get_local_port());
    udp_send(stranger, "early");
    ASSERT_TRUE(net_wait_for([&]() { return receiver->get_available_packet_count() == 1; }));

    ASSERT_EQ(receiver->connect_to_host(IPAddress(String("127.0.0.1")), friend_peer->get_local_port()), OK);
    EXPECT_TRUE(receiver->is_socket_connected());
    EXPECT_EQ(receiver->get_available_packet_count(), 0);

    ErrorCapture capture;
    // While connected, set_dest_address still returns OK but leaves a report of the connected
    // condition.
    EXPECT_EQ(receiver->set_dest_address("127.0.0.1", 1), OK);
    EXPECT_EQ(capture.single_error(), "Condition \"connected\" is true.");

    // The stranger's datagram is sent before the friend's, so if it were kept it would be counted
    // ahead of hello.
    udp_send(stranger, "ignored");
    ASSERT_EQ(friend_peer->set_dest_address("127.0.0.1", receiver->get_local_port()), OK);
    udp_send(friend_peer, "hello");
    ASSERT_TRUE(net_wait_for([&]() { return receiver->get_available_packet_count() >= 1; }));
    EXPECT_EQ(udp_take(receiver), "hello");
    EXPECT_EQ(receiver->get_packet_port(), friend_peer->get_local_port());
    EXPECT_EQ(receiver->get_available_packet_count(), 0);

    // A connected peer sends to its connected address without a destination being set.
    udp_send(receiver, "back");
    ASSERT_TRUE(net_wait_for([&]() { return friend_peer->get_available_packet_count() == 1; }));
    EXPECT_EQ(udp_take(friend_peer), "back");
}

// Three datagrams from two senders make two pending peers, and both of a's datagrams land on the
// same peer.
TEST(UDPServer, OnePeerPerSender) {
    Ref<UDPServer> server;
    server.instantiate();
    EXPECT_EQ(server->poll(), ERR_UNCONFIGURED);
    ASSERT_EQ(server->listen(0, IPAddress(String("127.0.0.1"))), OK);
    EXPECT_EQ(server->poll(), OK);
    const int port = server->get_local_port();

    Ref<PacketPeerUDP> a = udp_sender_to(port);
    Ref<PacketPeerUDP> b = udp_sender_to(port);
    udp_send(a, "a1");
    udp_send(a, "a2");
    udp_send(b, "b1");
    ASSERT_TRUE(net_wait_for([&]() {
        server->poll();
        return server->is_connection_available();
    }));
    // The extra delay and poll let the remaining datagrams reach the server before the peers are
    // taken.
    OS::get_singleton()->delay_usec(20000);
    server->poll();

    // Peers are taken in the order their senders were first seen, so pa belongs to a and pb to b.
    Ref<PacketPeerUDP> pa = server->take_connection();
    Ref<PacketPeerUDP> pb = server->take_connection();
    ASSERT_TRUE(pa.is_valid() && pb.is_valid());
    EXPECT_TRUE(server->take_connection().is_null());
    EXPECT_EQ(pa->get_available_packet_count(), 2);
    EXPECT_EQ(udp_take(pa), "a1");
    EXPECT_EQ(udp_take(pa), "a2");
    EXPECT_EQ(udp_take(pb), "b1");

    // Taken peers keep receiving and answer through the server's socket.
    udp_send(a, "a3");
    ASSERT_TRUE(net_wait_for([&]() {
        server->poll();
        return pa->get_available_packet_count() == 1;
    }));
    // A datagram from a sender whose peer was already taken goes to that peer and creates no new
    // pending connection.
    EXPECT_FALSE(server->is_connection_available());
    EXPECT_EQ(udp_take(pa), "a3");
    udp_send(pa, "reply");
    ASSERT_TRUE(net_wait_for([&]() { return a->get_available_packet_count() == 1; }));
    EXPECT_EQ(udp_take(a), "reply");
    // The reply leaves from the server's port, not from a port of pa's own.
    EXPECT_EQ(a->get_packet_port(), port);

    ErrorCapture capture;
    // A taken peer works through the server's socket, so bind, connect and multicast joins are
    // refused, and set_broadcast_enabled leaves a report.
    EXPECT_EQ(pa->bind(0), ERR_ALREADY_IN_USE);
    EXPECT_EQ(pa->connect_to_host(IPAddress(String("127.0.0.1")), 9), ERR_LOCKED);
    EXPECT_EQ(pa->join_multicast_group(IPAddress(String("224.0.0.1")), "lo"), ERR_LOCKED);
    pa->set_broadcast_enabled(true);
    EXPECT_EQ(capture.reports.back().error, "Condition \"udp_server\" is true.");

    // Closing a taken peer frees its sender: the next datagram makes a new pending peer.
    pa->close();
    EXPECT_FALSE(pa->is_bound());
    udp_send(a, "again");
    ASSERT_TRUE(net_wait_for([&]() {
        server->poll();
        return server->is_connection_available();
    }));
}

// A negative limit is refused with a report, and the default of 16 stays.
TEST(UDPServer, PendingLimit) {
    Ref<UDPServer> server;
    server.instantiate();
    ASSERT_EQ(server->listen(0, IPAddress(String("127.0.0.1"))), OK);
    ErrorCapture capture;
    server->set_max_pending_connections(-1);
    EXPECT_EQ(server->get_max_pending_connections(), 16);
    EXPECT_EQ(capture.reports.back().message,
              "Max pending connections value must be a positive number (0 means refuse new connections).");
    // With a limit of 2, the third sender's datagram 2 arrives while both slots are held and is
    // dropped. That is why the third peer later holds only late.
    server->set_max_pending_connections(2);

    std::vector<Ref<PacketPeerUDP>> senders;
    for (int i = 0; i < 3; i++) {
        senders.push_back(udp_sender_to(server->get_local_port()));
        udp_send(senders.back(), std::to_string(i));
    }
    OS::get_singleton()->delay_usec(30000);
    server->poll();
    Ref<PacketPeerUDP> first = server->take_connection();
    ASSERT_TRUE(first.is_valid());
    EXPECT_EQ(udp_take(first), "0");
    Ref<PacketPeerUDP> second = server->take_connection();
    ASSERT_TRUE(second.is_valid());
    EXPECT_TRUE(server->take_connection().is_null());

    // The third sender was refused while the list was full; it can come in now.
    udp_send(senders[2], "late");
    ASSERT_TRUE(net_wait_for([&]() {
        server->poll();
        return server->is_connection_available();
    }));
    Ref<PacketPeerUDP> third = server->take_connection();
    EXPECT_EQ(udp_take(third), "late");

    // stop closes the peers already taken, so first is no longer bound.
    server->stop();
    EXPECT_FALSE(server->is_listening());
    EXPECT_FALSE(first->is_bound());
}

} // namespace
