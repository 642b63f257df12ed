/*
 * Provides network test doubles. HttpTestServer listens on a loopback port, accepts one connection
 * on a background thread, and answers each request it reads with the next scripted response,
 * keeping the raw request text. FakeTLSStream passes every read and write straight to the stream
 * it was given and reports itself connected, and FakeTLSScope installs it as the TLS factory for
 * one scope. ScriptedStream serves reads from a fixed string and collects writes, so a client's
 * output can be checked without a socket. Call start before the client connects, and call join or
 * destroy the server before reading requests, because the thread fills them.
 */
#pragma once

#include "net_test_utils.h"

#include "core/io/stream_peer_tls.h"
#include "core/os/thread.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Serves scripted responses to one loopback connection on its own thread and
// records the requests it read.
class HttpTestServer {
    Thread thread;

    // Reads one byte at a time until the head ends with a blank line, so no bytes of a following
    // request are consumed; if a read fails first, the partial head is returned.
    static std::string read_request(const Ref<StreamPeerTCP> &p_peer) {
        std::string head;
        while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
            uint8_t byte = 0;
            if (p_peer->get_data(&byte, 1) != OK) {
                return head;
            }
            head.push_back(char(byte));
        }
        // A body is read only when a Content-Length header is present; the number after the
        // 16-character label sets how much follows, so "Content-Length: 5" reads 5 more bytes.
        const size_t at = head.find("Content-Length: ");
        if (at != std::string::npos) {
            const int length = std::stoi(head.substr(at + 16));
            std::string body(size_t(length), '\0');
            p_peer->get_data(reinterpret_cast<uint8_t *>(&body[0]), length);
            head += body;
        }
        return head;
    }

    static void serve(void *p_self) {
        HttpTestServer *self = static_cast<HttpTestServer *>(p_self);
        // If no client connects before net_wait_for gives up, the thread ends without recording
        // any request.
        if (!net_wait_for([&]() { return self->server->is_connection_available(); })) {
            return;
        }
        Ref<StreamPeerTCP> peer = self->server->take_connection();
        peer->set_no_delay(true);
        // Each scripted response is sent after exactly one request is read, so the number of
        // responses sets how many requests the server expects.
        for (const std::string &response : self->responses) {
            self->requests.push_back(read_request(peer));
            peer->put_data(reinterpret_cast<const uint8_t *>(response.data()), int(response.size()));
        }
        // With close_after set, the server ends the connection right after the last response, so a
        // test can observe the close.
        if (self->close_after) {
            peer->disconnect_from_host();
            return;
        }
        // Hold the connection until the client goes away.
        uint8_t byte;
        peer->get_data(&byte, 1);
    }

public:
    Ref<TCPServer> server;
    std::vector<std::string> responses;
    std::vector<std::string> requests;
    bool close_after = false;

    int start() {
        server.instantiate();
        // Port 0 lets the system choose a free port, and start returns the real one; a return of 0
        // means listen failed and no thread was started.
        if (server->listen(0, IPAddress(String("127.0.0.1"))) != OK) {
            return 0;
        }
        thread.start(&HttpTestServer::serve, this);
        return server->get_local_port();
    }

    void join() {
        if (thread.is_started()) {
            thread.wait_to_finish();
        }
    }

    // Joining here stops the thread from touching responses and requests after they are destroyed.
    ~HttpTestServer() { join(); }
};

// A TLS stand-in: a plain pass-through that reports a finished handshake.
class FakeTLSStream : public StreamPeerTLS {
    Ref<StreamPeer> base;
    Status status = STATUS_DISCONNECTED;

public:
    // Static so a test can read the name from the last connect after the stream object is gone; it
    // keeps that value across tests until overwritten.
    static inline String last_common_name;

    static StreamPeerTLS *create_fake(bool) { return memnew(FakeTLSStream); }

    void poll() override {}
    // Server-side use is refused; only client connections are supported.
    Error accept_stream(Ref<StreamPeer> p_base, Ref<TLSOptions> p_options) override { return ERR_UNAVAILABLE; }
    // No handshake takes place: the base stream is kept and the status goes straight to connected.
    Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions> p_options) override {
        base = p_base;
        last_common_name = p_common_name;
        status = STATUS_CONNECTED;
        return OK;
    }
    Status get_status() const override { return status; }
    Ref<StreamPeer> get_stream() const override { return base; }
    void disconnect_from_stream() override {
        base.unref();
        status = STATUS_DISCONNECTED;
    }
    // Every transfer goes to base unchanged, so these calls need connect_to_stream first; after
    // disconnect_from_stream base is empty.
    Error put_data(const uint8_t *p_data, int p_bytes) override { return base->put_data(p_data, p_bytes); }
    Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
        return base->put_partial_data(p_data, p_bytes, r_sent);
    }
    Error get_data(uint8_t *p_buffer, int p_bytes) override { return base->get_data(p_buffer, p_bytes); }
    Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
        return base->get_partial_data(p_buffer, p_bytes, r_received);
    }
    int get_available_bytes() const override { return base->get_available_bytes(); }
};

// Reads come from a scripted response; writes are kept apart.
class ScriptedStream : public StreamPeer {
public:
    std::string incoming;
    size_t offset = 0;
    std::string written;

    Error put_data(const uint8_t *p_data, int p_bytes) override {
        written.append(reinterpret_cast<const char *>(p_data), size_t(p_bytes));
        return OK;
    }
    Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
        r_sent = p_bytes;
        return put_data(p_data, p_bytes);
    }
    Error get_data(uint8_t *p_buffer, int p_bytes) override {
        int received = 0;
        get_partial_data(p_buffer, p_bytes, received);
        // A short read reports ERR_UNAVAILABLE: asking for 10 bytes with 4 left copies those 4 and
        // still fails.
        return received == p_bytes ? OK : ERR_UNAVAILABLE;
    }
    Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
        // Copies at most what remains after offset and always returns OK, so reading past the end
        // yields fewer bytes than asked.
        r_received = int(std::min(size_t(p_bytes), incoming.size() - offset));
        memcpy(p_buffer, incoming.data() + offset, size_t(r_received));
        offset += size_t(r_received);
        return OK;
    }
    int get_available_bytes() const override { return int(incoming.size() - offset); }
};

// Installs the fake TLS back end for one scope.
struct FakeTLSScope {
    FakeTLSScope() { StreamPeerTLS::_create = &FakeTLSStream::create_fake; }
    // On exit the factory is cleared, not restored, so StreamPeerTLS has no back end afterwards.
    ~FakeTLSScope() { StreamPeerTLS::_create = nullptr; }
};
