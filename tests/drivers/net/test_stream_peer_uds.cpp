/*
 * Exercises UDSServer and StreamPeerUDS over socket files in a temporary folder. The tests check
 * refusals for empty and reused paths, a connect that completes through poll, and data exchange in
 * both directions. They also check which object removes which socket file from the file system.
 */
#include "core/error/error_capture.h"
#include "net_test_utils.h"

#include "core/io/stream_peer_uds.h"
#include "core/io/uds_server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// stat succeeds on the socket file itself, so this tells whether the path is still on the file
// system.
bool uds_path_exists(const String &p_path) {
    struct stat st;
    return stat(p_path.utf8().get_data(), &st) == 0;
}

TEST(UDSServer, ServesPeersAndRemovesItsPath) {
    NetTempDir dir;
    // A non-ASCII name; uds_path_exists looks it up by its UTF-8 bytes, so the checks below show
    // the file exists under that form.
    const String path = dir.file(u8"sock\u00e9t");
    Ref<UDSServer> server;
    server.instantiate();
    ErrorCapture capture;
    EXPECT_EQ(server->listen(""), ERR_INVALID_PARAMETER);
    ASSERT_EQ(server->listen(path), OK);
    EXPECT_EQ(server->listen(path), ERR_ALREADY_IN_USE);
    EXPECT_TRUE(server->take_connection().is_null());

    Ref<StreamPeerUDS> client;
    client.instantiate();
    ASSERT_EQ(client->connect_to_host(path), OK);
    EXPECT_EQ(client->get_connected_path(), path);
    EXPECT_EQ(client->connect_to_host(path), ERR_ALREADY_IN_USE);
    ASSERT_TRUE(net_wait_for([&]() {
        client->poll();
        return client->get_status() == StreamPeerSocket::STATUS_CONNECTED && server->is_connection_available();
    }));
    Ref<StreamPeerUDS> accepted = server->take_connection();
    ASSERT_TRUE(accepted.is_valid());
    // The accepted side has no peer path to report.
    EXPECT_EQ(accepted->get_connected_path(), "");

    client->put_utf8_string("over a path");
    EXPECT_EQ(accepted->get_utf8_string(), "over a path");
    accepted->put_64(-5);
    EXPECT_EQ(client->get_64(), -5);

    // Only the listener removes the file.
    accepted->disconnect_from_host();
    EXPECT_TRUE(uds_path_exists(path));
    server->stop();
    EXPECT_FALSE(uds_path_exists(path));
    client->disconnect_from_host();
    // Disconnecting also clears the remembered path.
    EXPECT_EQ(client->get_connected_path(), "");
}

TEST(StreamPeerUDS, ConnectFailuresAndBoundClients) {
    NetTempDir dir;
    Ref<StreamPeerUDS> peer;
    peer.instantiate();
    ErrorCapture capture;
    EXPECT_EQ(peer->connect_to_host(""), ERR_INVALID_PARAMETER);
    EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);
    // A path with no listener fails at once and leaves the peer idle, so it can try again.
    EXPECT_EQ(peer->connect_to_host(dir.file("nobody")), FAILED);
    EXPECT_EQ(capture.reports.back().error, "Connection to remote host failed!");
    EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);

    Ref<UDSServer> server;
    server.instantiate();
    ASSERT_EQ(server->listen(dir.file("server")), OK);
    Ref<StreamPeerUDS> bound;
    bound.instantiate();
    ASSERT_EQ(bound->bind(dir.file("client")), OK);
    EXPECT_TRUE(uds_path_exists(dir.file("client")));
    ASSERT_EQ(bound->connect_to_host(dir.file("server")), OK);
    ASSERT_TRUE(net_wait_for([&]() { return server->is_connection_available(); }));
    Ref<StreamPeerUDS> accepted = server->take_connection();
    ASSERT_TRUE(accepted.is_valid());
    bound->put_u16(513);
    EXPECT_EQ(accepted->get_u16(), 513);
    bound->disconnect_from_host();
    // Disconnecting a bound client removes the file that its bind created.
    EXPECT_FALSE(uds_path_exists(dir.file("client")));
}

} // namespace
