/*
 * Helpers for socket tests: a polling wait with a fixed two-second limit, a temporary folder for
 * socket files, and a loopback TCP pair with both ends ready.
 */
#pragma once

#include "core/io/stream_peer_tcp.h"
#include "core/io/tcp_server.h"
#include "core/os/os.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

// Polls until the condition holds or two seconds pass.
inline bool net_wait_for(const std::function<bool()> &p_condition) {
    // The deadline is fixed once, so time spent inside p_condition counts toward the limit; the
    // condition is tested before each deadline check, with a 1 ms sleep between rounds.
    const uint64_t deadline = OS::get_singleton()->get_ticks_msec() + 2000;
    while (!p_condition()) {
        if (OS::get_singleton()->get_ticks_msec() > deadline) {
            return false;
        }
        OS::get_singleton()->delay_usec(1000);
    }
    return true;
}

// A fresh folder for UNIX-domain socket files, removed with the object.
class NetTempDir {
public:
    std::string path;

    NetTempDir() {
        char pattern[] = "/tmp/zyrel-net-XXXXXX";
        // If mkdtemp fails, path stays empty and the destructor removes nothing.
        if (mkdtemp(pattern)) {
            path = pattern;
        }
    }
    ~NetTempDir() {
        if (!path.empty()) {
            const std::string command = "rm -rf '" + path + "'";
            (void)system(command.c_str());
        }
    }
    String file(const char *p_name) const { return String::utf8((path + "/" + p_name).c_str()); }
};

// A client and the server-side peer of one loopback TCP connection.
struct NetTcpPair {
    Ref<TCPServer> server;
    Ref<StreamPeerTCP> client;
    Ref<StreamPeerTCP> accepted;

    // Returns false at the first step that fails. On success, accepted is the server end and
    // client has been polled until it reports STATUS_CONNECTED. Port 0 lets the system choose the
    // port the client then connects to.
    bool open(const char *p_address = "127.0.0.1") {
        server.instantiate();
        client.instantiate();
        if (server->listen(0, IPAddress(String(p_address))) != OK) {
            return false;
        }
        if (client->connect_to_host(IPAddress(String(p_address)), server->get_local_port()) != OK) {
            return false;
        }
        if (!net_wait_for([&]() { return server->is_connection_available(); })) {
            return false;
        }
        accepted = server->take_connection();
        return accepted.is_valid() && net_wait_for([&]() {
                   client->poll();
                   return client->get_status() == StreamPeerSocket::STATUS_CONNECTED;
               });
    }
};
