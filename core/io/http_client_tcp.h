/*
 * Declares the TCP transport behind HTTPClient. Its fields hold one connection's endpoints, proxy
 * settings, TLS options, request buffer and response parsing state. Most public overrides return
 * one field unchanged: get_status, is_response_chunked, get_response_code,
 * get_response_body_length and the blocking and chunk-size getters. What callers see is therefore
 * decided by the private steps that fill those fields.
 */
#pragma once

#include "core/io/http_client.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/stream_peer_tls.h"

// HTTP/1.1 over a TCP stream, optionally inside TLS, directly or through a proxy.
class HTTPClientTCP : public HTTPClient {
    // Scripts and the engine see it only as HTTPClient.
    ZYSOFTCLASS(HTTPClientTCP, HTTPClient);

    // Response header blocks and trailer lines are bounded so a peer cannot
    // make the client buffer without limit.
    static constexpr int MAX_HEADER_BLOCK_SIZE = 1 << 20;
    // 1 << 20 allows 1,048,576 bytes for a header block and 1 << 24 allows 16,777,216 bytes for
    // one chunk; both fit in an int.
    static constexpr int MAX_CHUNK_SIZE = 1 << 24;
    static constexpr int MAX_CHUNK_SIZE_LINE = 32;

    Status status = STATUS_DISCONNECTED;
    // RESOLVER_INVALID_ID marks that no address lookup is pending.
    IP::ResolverID resolving = IP::RESOLVER_INVALID_ID;
    Array ip_candidates;
    // Ports start at -1, the same value connect_to_host takes by default when no port is given.
    int conn_port = -1;
    String conn_host;
    int server_port = -1;
    String server_host;
    int http_proxy_port = -1;
    String http_proxy_host;
    int https_proxy_port = -1;
    String https_proxy_host;
    bool blocking = false;
    bool handshaking = false;
    bool head_request = false;
    Ref<TLSOptions> tls_options;

    Vector<uint8_t> response_str;

    bool chunked = false;
    Vector<uint8_t> chunk;
    int chunk_left = 0;
    bool chunk_trailer_part = false;
    // Starts at -1, and get_response_body_length passes it through, so callers see -1 until a
    // length is stored.
    int64_t body_size = -1;
    int64_t body_left = 0;
    bool read_until_eof = false;

    Ref<StreamPeerBuffer> request_buffer;
    Ref<StreamPeerTCP> tcp_connection;
    // connection is what get_connection returns and set_connection replaces; tcp_connection is
    // held separately, typed as the TCP peer.
    Ref<StreamPeer> connection;
    // A second client of this same class, held by reference.
    Ref<HTTPClientTCP> proxy_client;

    int response_num = 0;
    Vector<String> response_headers;
    // 65536 bytes by default; set_read_chunk_size is the only public setter declared.
    int read_chunk_size = 65536;

    Error _get_http_data(uint8_t *p_buffer, int p_bytes, int &r_received);
    Error _send_request_rest();
    Error _receive_header_block();
    void _parse_header_block();
    Error _connect_next_candidate(Error p_last_error);
    Error _poll_resolving();
    Error _poll_connecting();
    Error _poll_proxy_tunnel();
    Error _poll_tls_handshake();
    Error _connection_alive();
    PackedByteArray _read_chunked_body(Error &r_err);
    PackedByteArray _read_plain_body(Error &r_err);
    bool _has_header(const Vector<String> &p_headers, const char *p_name) const;

public:
    static HTTPClient *_create_func(bool p_notify_postinitialize);

    Error request(Method p_method, const String &p_url, const Vector<String> &p_headers, const uint8_t *p_body,
                  int p_body_size) override;
    Error connect_to_host(const String &p_host, int p_port = -1,
                          Ref<TLSOptions> p_tls_options = Ref<TLSOptions>()) override;
    void set_connection(const Ref<StreamPeer> &p_connection) override;
    Ref<StreamPeer> get_connection() const override { return connection; }
    void close() override;
    Status get_status() const override { return status; }
    // A response counts as present once any header line is stored, whatever its status code.
    bool has_response() const override { return response_headers.size() != 0; }
    bool is_response_chunked() const override { return chunked; }
    int get_response_code() const override { return response_num; }
    Error get_response_headers(List<String> *r_response) override;
    int64_t get_response_body_length() const override { return body_size; }
    PackedByteArray read_response_body_chunk() override;
    void set_blocking_mode(bool p_enable) override { blocking = p_enable; }
    bool is_blocking_mode_enabled() const override { return blocking; }
    void set_read_chunk_size(int p_size) override;
    int get_read_chunk_size() const override { return read_chunk_size; }
    Error poll() override;
    void set_http_proxy(const String &p_host, int p_port) override;
    void set_https_proxy(const String &p_host, int p_port) override;

    static bool _check_request_url(Method p_method, const String &p_url);

    HTTPClientTCP();
    ~HTTPClientTCP() override;
};
