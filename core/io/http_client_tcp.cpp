/*
 * Implements an HTTP/1.1 client over a TCP stream that can be wrapped in TLS and routed through an
 * HTTP or HTTPS proxy. connect_to_host only starts the work; the caller then calls poll
 * repeatedly. poll drives a status machine through resolving, connecting, proxy tunnelling and the
 * TLS handshake to STATUS_CONNECTED. request builds the whole message into request_buffer, and
 * later polls send it and read the response head. read_response_body_chunk then returns the body
 * in pieces, whether it is sized, chunked or read until close. close resets per-connection state
 * after every fatal error, so status alone tells the caller what happened.
 */
#include "core/io/http_client_tcp.h"

#include "core/os/os.h"
#include "core/variant/vformat.h"

namespace {

// The engine's version as it appears in the User-Agent header.
constexpr const char *HTTP_CLIENT_TCP_VERSION_FULL = "0.1.0.dev.custom_build";

// True when the buffer's last p_len bytes equal p_tail; a buffer shorter than the tail never
// matches.
bool http_client_tcp_ends_with(const Vector<uint8_t> &p_buffer, const char *p_tail, int p_len) {
    const int size = p_buffer.size();
    if (size < p_len) {
        return false;
    }
    for (int i = 0; i < p_len; i++) {
        if (p_buffer[size - p_len + i] != uint8_t(p_tail[i])) {
            return false;
        }
    }
    return true;
}

// Value of one hex digit in either case, or -1 so the chunk-size parser can reject the line.
int http_client_tcp_hex_digit(uint8_t p_c) {
    if (p_c >= '0' && p_c <= '9') {
        return p_c - '0';
    }
    if (p_c >= 'a' && p_c <= 'f') {
        return p_c - 'a' + 10;
    }
    if (p_c >= 'A' && p_c <= 'F') {
        return p_c - 'A' + 10;
    }
    return -1;
}

} // namespace

HTTPClient *HTTPClientTCP::_create_func(bool p_notify_postinitialize) {
    // The post-initialise step runs inside memnew; a client made without it is not wanted here.
    (void)p_notify_postinitialize;
    return memnew(HTTPClientTCP);
}

Error HTTPClientTCP::connect_to_host(const String &p_host, int p_port, Ref<TLSOptions> p_options) {
    // Any earlier connection, pending lookup and response state are dropped first.
    close();

    conn_port = p_port;
    conn_host = p_host;
    tls_options = p_options;
    ip_candidates.clear();

    const String host_lower = conn_host.to_lower();
    if (host_lower.begins_with("http://")) {
        conn_host = conn_host.substr(7);
        tls_options.unref();
    } else if (host_lower.begins_with("https://")) {
        if (tls_options.is_null()) {
            tls_options = TLSOptions::client();
        }
        conn_host = conn_host.substr(8);
    }

    ERR_FAIL_COND_V(tls_options.is_valid() && tls_options->is_server(), ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V_MSG(tls_options.is_valid() && !StreamPeerTLS::is_available(), ERR_UNAVAILABLE,
                        "HTTPS is not available in this build.");
    ERR_FAIL_COND_V(conn_host.length() < HOST_MIN_LEN, ERR_INVALID_PARAMETER);

    // A negative port picks the scheme's default: 443 with TLS, 80 without.
    if (conn_port < 0) {
        conn_port = tls_options.is_valid() ? PORT_HTTPS : PORT_HTTP;
    }
    connection = tcp_connection;

    // server_host and server_port are what gets dialed, while conn_host and conn_port name the
    // real target; they differ only when a proxy is set. An HTTPS proxy also needs proxy_client to
    // open a CONNECT tunnel before TLS starts.
    if (tls_options.is_valid() && https_proxy_port != -1) {
        proxy_client.instantiate();
        server_host = https_proxy_host;
        server_port = https_proxy_port;
    } else if (tls_options.is_null() && http_proxy_port != -1) {
        server_host = http_proxy_host;
        server_port = http_proxy_port;
    } else {
        server_host = conn_host;
        server_port = conn_port;
    }

    // A literal address connects at once. Any other name is queued for resolution, and later polls
    // check on it.
    if (IPAddress::is_valid_ip_address(server_host)) {
        const Error err = tcp_connection->connect_to_host(IPAddress(server_host), server_port);
        if (err) {
            status = STATUS_CANT_CONNECT;
            return err;
        }
        status = STATUS_CONNECTING;
        return OK;
    }
    resolving = IP::get_singleton() ? IP::get_singleton()->resolve_hostname_queue_item(server_host, IP::TYPE_ANY)
                                    : IP::RESOLVER_INVALID_ID;
    if (resolving == IP::RESOLVER_INVALID_ID) {
        status = STATUS_CANT_RESOLVE;
        return ERR_CANT_RESOLVE;
    }
    status = STATUS_RESOLVING;
    return OK;
}

void HTTPClientTCP::set_connection(const Ref<StreamPeer> &p_connection) {
    ERR_FAIL_COND_MSG(p_connection.is_null(), "Connection is not a reference to a valid StreamPeer object.");
    // Over TLS the handed-in stream must already be a TLS stream, since _connection_alive treats a
    // non-TLS stream as dead when TLS is set.
    if (tls_options.is_valid()) {
        ERR_FAIL_NULL_MSG(Object::cast_to<StreamPeerTLS>(p_connection.ptr()),
                          "Connection is not a reference to a valid StreamPeerTLS object.");
    }
    // Passing the current stream again changes nothing. Any other stream resets the client first
    // and is then taken as connected.
    if (connection == p_connection) {
        return;
    }
    close();
    connection = p_connection;
    status = STATUS_CONNECTED;
}

bool HTTPClientTCP::_check_request_url(Method p_method, const String &p_url) {
    switch (p_method) {
        case METHOD_CONNECT: {
            // CONNECT takes "host:port" with the colon neither first nor last: "example.com:443"
            // passes, while ":443" and "example.com:" fail.
            const int pos = p_url.find_char(':');
            return pos > 0 && pos < p_url.length() - 1;
        }
        case METHOD_OPTIONS:
            // Only OPTIONS may target the whole server with "*". Otherwise it needs a path or an
            // absolute URL, like the other methods.
            if (p_url == "*") {
                return true;
            }
            [[fallthrough]];
        default:
            return p_url.begins_with("/") || p_url.begins_with("http://") || p_url.begins_with("https://");
    }
}

bool HTTPClientTCP::_has_header(const Vector<String> &p_headers, const char *p_name) const {
    for (const String &header : p_headers) {
        // Case-insensitive prefix match. The colon is part of the name, so "Accept:" is not
        // matched by "Accept-Encoding: gzip".
        if (header.findn(p_name) == 0) {
            return true;
        }
    }
    return false;
}

Error HTTPClientTCP::request(Method p_method, const String &p_url, const Vector<String> &p_headers,
                             const uint8_t *p_body, int p_body_size) {
    ERR_FAIL_INDEX_V(p_method, METHOD_MAX, ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V(!_check_request_url(p_method, p_url), ERR_INVALID_PARAMETER);
    // Requests are only accepted on an idle connection, so any pending response must be read in
    // full first.
    ERR_FAIL_COND_V(status != STATUS_CONNECTED, ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V(connection.is_null(), ERR_INVALID_DATA);

    const Error err = verify_headers(p_headers);
    if (err) {
        return err;
    }

    String uri = p_url;
    if (tls_options.is_null() && http_proxy_port != -1) {
        uri = vformat("http://%s:%d%s", conn_host, conn_port, p_url);
    }

    String request = String(_methods[p_method]) + " " + uri + " HTTP/1.1\r\n";
    for (const String &header : p_headers) {
        request += header + "\r\n";
    }
    if (!_has_header(p_headers, "Host:")) {
        const int default_port = tls_options.is_valid() ? PORT_HTTPS : PORT_HTTP;
        request += "Host: " + conn_host;
        // The port is written only when it differs from the scheme's default, so port 443 over TLS
        // gives just "Host: example.com".
        if (conn_port != default_port) {
            request += ":" + itos(conn_port);
        }
        request += "\r\n";
    }
    if (p_body_size > 0 && !_has_header(p_headers, "Content-Length:")) {
        request += "Content-Length: " + itos(p_body_size) + "\r\n";
    }
    if (!_has_header(p_headers, "User-Agent:")) {
        request += String("User-Agent: ZyrelEngine/") + HTTP_CLIENT_TCP_VERSION_FULL + " (" +
                   OS::get_singleton()->get_name() + ")\r\n";
    }
    if (!_has_header(p_headers, "Accept:")) {
        request += "Accept: */*\r\n";
    }
    request += "\r\n";

    // Head and body are copied into request_buffer and rewound, so later polls can send them from
    // the start in as many writes as the stream needs.
    const CharString head = request.utf8();
    request_buffer->clear();
    request_buffer->put_data(reinterpret_cast<const uint8_t *>(head.get_data()), head.length());
    if (p_body_size > 0) {
        request_buffer->put_data(p_body, p_body_size);
    }
    request_buffer->seek(0);

    status = STATUS_REQUESTING;
    // Remembered so the response head is not followed by a body read.
    head_request = p_method == METHOD_HEAD;
    return OK;
}

Error HTTPClientTCP::get_response_headers(List<String> *r_response) {
    // Headers can be taken once per response. They are cleared after copying, so a second call
    // finds none and fails.
    if (!response_headers.size()) {
        return ERR_INVALID_PARAMETER;
    }
    for (const String &header : response_headers) {
        r_response->push_back(header);
    }
    response_headers.clear();
    return OK;
}

void HTTPClientTCP::close() {
    // The target, TLS options, proxy settings, blocking mode and chunk size survive close and are
    // reused by the next connect_to_host.
    if (tcp_connection->get_status() != StreamPeerSocket::STATUS_NONE) {
        tcp_connection->disconnect_from_host();
    }
    connection.unref();
    proxy_client.unref();
    status = STATUS_DISCONNECTED;
    head_request = false;
    if (resolving != IP::RESOLVER_INVALID_ID) {
        if (IP::get_singleton()) {
            IP::get_singleton()->erase_resolve_item(resolving);
        }
        resolving = IP::RESOLVER_INVALID_ID;
    }
    ip_candidates.clear();
    response_headers.clear();
    response_str.clear();
    request_buffer->clear();
    // -1 means the response carried no Content-Length.
    body_size = -1;
    body_left = 0;
    chunk_left = 0;
    chunk_trailer_part = false;
    read_until_eof = false;
    response_num = 0;
    handshaking = false;
    chunk.clear();
}

Error HTTPClientTCP::_connect_next_candidate(Error p_last_error) {
    // Tries the remaining addresses in order until a connect starts. With none left it returns
    // p_last_error unchanged, so an empty lookup result gives ERR_BUG to _poll_resolving.
    Error err = p_last_error;
    while (ip_candidates.size() > 0) {
        const IPAddress ip(String(ip_candidates.pop_front()));
        err = tcp_connection->connect_to_host(ip, server_port);
        if (err == OK) {
            status = STATUS_CONNECTING;
            return OK;
        }
    }
    return err;
}

Error HTTPClientTCP::_poll_resolving() {
    ERR_FAIL_COND_V(resolving == IP::RESOLVER_INVALID_ID, ERR_BUG);
    IP *ip = IP::get_singleton();
    const IP::ResolverStatus rstatus = ip->get_resolve_item_status(resolving);
    // Still waiting is not an error; the next poll checks again.
    if (rstatus == IP::RESOLVER_STATUS_WAITING) {
        return OK;
    }
    if (rstatus == IP::RESOLVER_STATUS_DONE) {
        ip_candidates = ip->get_resolve_item_addresses(resolving);
        ip->erase_resolve_item(resolving);
        resolving = IP::RESOLVER_INVALID_ID;
        const Error err = _connect_next_candidate(ERR_BUG);
        if (err != OK) {
            status = STATUS_CANT_CONNECT;
        }
        return err;
    }
    // Any status other than waiting or done is a failed lookup. The status is set after close,
    // which would otherwise leave STATUS_DISCONNECTED.
    ip->erase_resolve_item(resolving);
    resolving = IP::RESOLVER_INVALID_ID;
    close();
    status = STATUS_CANT_RESOLVE;
    return ERR_CANT_RESOLVE;
}

Error HTTPClientTCP::_poll_proxy_tunnel() {
    Error err = proxy_client->poll();
    // ERR_UNCONFIGURED means the new proxy client is still disconnected. It is handed the TCP
    // stream and the target, so its request line and Host header name the target, e.g. "CONNECT
    // example.com:443".
    if (err == ERR_UNCONFIGURED) {
        proxy_client->set_connection(tcp_connection);
        proxy_client->conn_host = conn_host;
        proxy_client->conn_port = conn_port;
        err =
            proxy_client->request(METHOD_CONNECT, vformat("%s:%d", conn_host, conn_port), Vector<String>(), nullptr, 0);
        if (err != OK) {
            status = STATUS_CANT_CONNECT;
            return err;
        }
    } else if (err != OK) {
        status = STATUS_CANT_CONNECT;
        return err;
    }
    switch (proxy_client->get_status()) {
        case STATUS_REQUESTING:
            return OK;
        // Any body in the proxy's reply is read and discarded so the proxy client can reach
        // STATUS_CONNECTED.
        case STATUS_BODY:
            proxy_client->read_response_body_chunk();
            return OK;
        case STATUS_CONNECTED:
            // Only a 200 reply opens the tunnel; any other code fails the connection.
            if (proxy_client->get_response_code() != RESPONSE_OK) {
                status = STATUS_CANT_CONNECT;
                return ERR_CANT_CONNECT;
            }
            // The tunnel is open: the next poll starts TLS over the same stream.
            proxy_client.unref();
            return OK;
        case STATUS_DISCONNECTED:
        case STATUS_RESOLVING:
        case STATUS_CONNECTING:
            status = STATUS_CANT_CONNECT;
            ERR_FAIL_V(ERR_BUG);
        default:
            status = STATUS_CANT_CONNECT;
            return ERR_CANT_CONNECT;
    }
}

Error HTTPClientTCP::_poll_tls_handshake() {
    Ref<StreamPeerTLS> tls;
    // The first call wraps the connected TCP stream in TLS, passing conn_host (the target) even
    // when a proxy carries the connection. Later calls take the stream back from connection and
    // poll it forward.
    if (!handshaking) {
        tls = Ref<StreamPeerTLS>(StreamPeerTLS::create());
        if (tls.is_null() || tls->connect_to_stream(tcp_connection, conn_host, tls_options) != OK) {
            close();
            status = STATUS_TLS_HANDSHAKE_ERROR;
            return ERR_CANT_CONNECT;
        }
        connection = tls;
        handshaking = true;
    } else {
        tls = connection;
        if (tls.is_null()) {
            close();
            status = STATUS_TLS_HANDSHAKE_ERROR;
            return ERR_CANT_CONNECT;
        }
        tls->poll();
    }
    switch (tls->get_status()) {
        case StreamPeerTLS::STATUS_CONNECTED:
            handshaking = false;
            ip_candidates.clear();
            status = STATUS_CONNECTED;
            return OK;
        case StreamPeerTLS::STATUS_HANDSHAKING:
            return OK;
        default:
            close();
            status = STATUS_TLS_HANDSHAKE_ERROR;
            return ERR_CANT_CONNECT;
    }
}

Error HTTPClientTCP::_poll_connecting() {
    switch (tcp_connection->get_status()) {
        case StreamPeerSocket::STATUS_CONNECTING:
            return OK;
        case StreamPeerSocket::STATUS_CONNECTED:
            if (tls_options.is_null()) {
                ip_candidates.clear();
                status = STATUS_CONNECTED;
                return OK;
            }
            // Over TLS, a pending proxy tunnel comes first. Once proxy_client is released, the
            // following polls run the handshake.
            return proxy_client.is_valid() ? _poll_proxy_tunnel() : _poll_tls_handshake();
        default: {
            // A failed attempt moves on to the next address while staying in STATUS_CONNECTING.
            // Only when no address is left is the client reset and marked unable to connect, with
            // the last connect error or ERR_CANT_CONNECT.
            Error err = ERR_CANT_CONNECT;
            while (ip_candidates.size() > 0) {
                tcp_connection->disconnect_from_host();
                const IPAddress ip(String(ip_candidates.pop_front()));
                err = tcp_connection->connect_to_host(ip, server_port);
                if (err == OK) {
                    return OK;
                }
            }
            close();
            status = STATUS_CANT_CONNECT;
            return err;
        }
    }
}

Error HTTPClientTCP::_connection_alive() {
    bool alive = true;
    // Over TLS the stream is polled here, so it keeps processing while the client is idle or
    // reading the body.
    if (tls_options.is_valid()) {
        Ref<StreamPeerTLS> tls = connection;
        if (tls.is_valid()) {
            tls->poll();
        }
        alive = tls.is_valid() && tls->get_status() == StreamPeerTLS::STATUS_CONNECTED;
    } else if (connection == tcp_connection) {
        // A stream handed in through set_connection keeps its own state; the
        // client's idle TCP stream says nothing about it.
        alive = tcp_connection->get_status() == StreamPeerSocket::STATUS_CONNECTED;
    }
    if (!alive) {
        status = STATUS_CONNECTION_ERROR;
        return ERR_CONNECTION_ERROR;
    }
    return OK;
}

Error HTTPClientTCP::_get_http_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
    // Non-blocking reads return whatever is ready, which may be nothing.
    if (!blocking) {
        return connection->get_partial_data(p_buffer, p_bytes, r_received);
    }
    r_received = 0;
    Error err = OK;
    while (r_received < p_bytes) {
        int read = 0;
        err = connection->get_partial_data(p_buffer + r_received, p_bytes - r_received, read);
        // Bytes that arrive together with ERR_FILE_EOF still count, so a body ended by the server
        // closing loses no data.
        if (err == OK || err == ERR_FILE_EOF) {
            r_received += read;
        }
        if (err != OK) {
            break;
        }
    }
    return err;
}

Error HTTPClientTCP::_send_request_rest() {
    const int available = request_buffer->get_available_bytes();
    if (available <= 0) {
        return OK;
    }
    const int pos = request_buffer->get_position();
    const uint8_t *data = request_buffer->get_data_array().ptr() + pos;
    int written = 0;
    Error err;
    // A blocking write sends everything or fails; a non-blocking write may send only part.
    if (blocking) {
        err = connection->put_data(data, available);
        written = available;
    } else {
        err = connection->put_partial_data(data, available, written);
    }
    if (err != OK) {
        close();
        status = STATUS_CONNECTION_ERROR;
        return ERR_CONNECTION_ERROR;
    }
    // Example: with 500 bytes queued and 200 sent, the position moves to 200 and ERR_BUSY is
    // returned, which poll treats as OK. The next poll sends the other 300.
    request_buffer->seek(pos + written);
    if (written < available) {
        return ERR_BUSY;
    }
    request_buffer->clear();
    return OK;
}

Error HTTPClientTCP::_receive_header_block() {
    while (true) {
        // Reads one byte at a time so nothing after the blank line is consumed, leaving body bytes
        // in the stream for the body readers.
        uint8_t byte = 0;
        int rec = 0;
        const Error err = _get_http_data(&byte, 1, rec);
        // The size limit is checked before each byte is stored, so an oversized head ends as a
        // connection error.
        if (err != OK || response_str.size() >= MAX_HEADER_BLOCK_SIZE) {
            close();
            status = STATUS_CONNECTION_ERROR;
            return ERR_CONNECTION_ERROR;
        }
        // No data yet, so return and let the next poll continue the same head.
        if (rec == 0) {
            return OK;
        }
        response_str.push_back(byte);
        // The head may end with bare or CRLF line endings.
        if (http_client_tcp_ends_with(response_str, "\n\n", 2) ||
            http_client_tcp_ends_with(response_str, "\r\n\r\n", 4)) {
            _parse_header_block();
            return OK;
        }
    }
}

void HTTPClientTCP::_parse_header_block() {
    response_str.push_back(0);
    String response;
    response.append_utf8(reinterpret_cast<const char *>(response_str.ptr()), response_str.size());
    const Vector<String> responses = response.split("\n");

    body_size = -1;
    chunked = false;
    body_left = 0;
    chunk_left = 0;
    chunk_trailer_part = false;
    read_until_eof = false;
    response_str.clear();
    response_headers.clear();
    // Assumed when no status line is found.
    response_num = RESPONSE_OK;
    bool keep_alive = true;

    for (int i = 0; i < responses.size(); i++) {
        const String header = responses[i].strip_edges();
        const String s = header.to_lower();
        if (s.is_empty()) {
            continue;
        }
        // Header names are matched on the lower-case copy s, while the stored headers keep their
        // original case.
        if (s.begins_with("content-length:")) {
            body_size = s.substr(s.find_char(':') + 1).strip_edges().to_int();
            body_left = body_size;
        } else if (s.begins_with("transfer-encoding:")) {
            const String encoding = header.substr(header.find_char(':') + 1).strip_edges();
            if (encoding == "chunked") {
                chunked = true;
            }
        } else if (s.begins_with("connection: close")) {
            keep_alive = false;
        }
        // Example: "HTTP/1.1 404 Not Found" gives 404, and the status line is not stored among the
        // headers.
        if (i == 0 && responses[i].begins_with("HTTP")) {
            response_num = int(responses[i].get_slicec(' ', 1).to_int());
        } else {
            response_headers.push_back(header);
        }
    }

    // A HEAD reply has no body whatever its headers say. A length or chunked encoding gives a
    // bounded body, and a kept-alive reply with neither has no body. A reply that closes the
    // connection is read until the stream ends.
    if (head_request) {
        body_size = 0;
        // With body_left at 0, the next read_response_body_chunk returns nothing and moves to
        // STATUS_CONNECTED.
        body_left = 0;
        status = STATUS_BODY;
    } else if (body_size != -1 || chunked) {
        status = STATUS_BODY;
    } else if (keep_alive) {
        status = STATUS_CONNECTED;
    } else {
        read_until_eof = true;
        status = STATUS_BODY;
    }
}

Error HTTPClientTCP::poll() {
    // The TCP stream is polled on every call so its status is current for the checks below.
    if (tcp_connection.is_valid()) {
        tcp_connection->poll();
    }
    switch (status) {
        case STATUS_RESOLVING:
            return _poll_resolving();
        case STATUS_CANT_RESOLVE:
            return ERR_CANT_RESOLVE;
        case STATUS_CONNECTING:
            return _poll_connecting();
        case STATUS_BODY:
        case STATUS_CONNECTED:
            return _connection_alive();
        case STATUS_REQUESTING: {
            const Error err = _send_request_rest();
            if (err == ERR_BUSY) {
                return OK;
            }
            if (err != OK) {
                return err;
            }
            // Once the whole request is out, reading the response head starts in the same poll.
            return _receive_header_block();
        }
        case STATUS_DISCONNECTED:
            return ERR_UNCONFIGURED;
        case STATUS_CONNECTION_ERROR:
        case STATUS_TLS_HANDSHAKE_ERROR:
            return ERR_CONNECTION_ERROR;
        case STATUS_CANT_CONNECT:
            return ERR_CANT_CONNECT;
    }
    return OK;
}

// Keeps its place across calls in chunk, chunk_left and chunk_trailer_part. Returns at most one
// whole chunk per call, or nothing while a chunk is still incomplete.
PackedByteArray HTTPClientTCP::_read_chunked_body(Error &r_err) {
    PackedByteArray ret;
    while (true) {
        // After the zero-size chunk, trailer lines are read and dropped until an empty line ends
        // the body.
        if (chunk_trailer_part) {
            uint8_t b;
            int rec = 0;
            r_err = _get_http_data(&b, 1, rec);
            if (rec == 0) {
                break;
            }
            chunk.push_back(b);
            if (http_client_tcp_ends_with(chunk, "\r\n", 2)) {
                if (chunk.size() == 2) {
                    chunk_trailer_part = false;
                    status = STATUS_CONNECTED;
                    chunk.clear();
                    break;
                }
                chunk.clear();
            } else if (chunk.size() >= MAX_HEADER_BLOCK_SIZE) {
                status = STATUS_CONNECTION_ERROR;
                break;
            }
        } else if (chunk_left == 0) {
            uint8_t b;
            int rec = 0;
            r_err = _get_http_data(&b, 1, rec);
            if (rec == 0) {
                break;
            }
            chunk.push_back(b);
            if (chunk.size() > MAX_CHUNK_SIZE_LINE) {
                ERR_PRINT("HTTP Invalid chunk hex len");
                status = STATUS_CONNECTION_ERROR;
                break;
            }
            // Example: "1a\r\n" gives 26, so chunk_left becomes 28 for the data plus its closing
            // CRLF. Any character that is not a hex digit fails the line.
            if (chunk.size() > 2 && http_client_tcp_ends_with(chunk, "\r\n", 2)) {
                int len = 0;
                for (int i = 0; i < chunk.size() - 2; i++) {
                    const int digit = http_client_tcp_hex_digit(chunk[i]);
                    if (digit < 0) {
                        ERR_PRINT("HTTP Chunk len not in hex!!");
                        status = STATUS_CONNECTION_ERROR;
                        break;
                    }
                    len = len * 16 + digit;
                    // Checked after each digit, so the running value never grows far past
                    // MAX_CHUNK_SIZE before the error.
                    if (len > MAX_CHUNK_SIZE) {
                        ERR_PRINT("HTTP Chunk too big!! >16mb");
                        status = STATUS_CONNECTION_ERROR;
                        break;
                    }
                }
                if (status == STATUS_CONNECTION_ERROR) {
                    break;
                }
                if (len == 0) {
                    chunk_trailer_part = true;
                    chunk.clear();
                    break;
                }
                chunk_left = len + 2;
                // The buffer is reused for the data: the write position chunk.size() - chunk_left
                // starts at 0 and overwrites the size line.
                chunk.resize(chunk_left);
            }
        } else {
            int rec = 0;
            r_err = _get_http_data(chunk.ptrw() + chunk.size() - chunk_left, chunk_left, rec);
            if (rec == 0) {
                break;
            }
            chunk_left -= rec;
            if (chunk_left == 0) {
                const int size = chunk.size();
                if (chunk[size - 2] != '\r' || chunk[size - 1] != '\n') {
                    ERR_PRINT("HTTP Invalid chunk terminator (not \\r\\n)");
                    status = STATUS_CONNECTION_ERROR;
                    break;
                }
                ret = chunk;
                ret.resize(size - 2);
                chunk.clear();
            }
            // One read per call, whether or not the chunk was completed.
            break;
        }
    }
    return ret;
}

PackedByteArray HTTPClientTCP::_read_plain_body(Error &r_err) {
    PackedByteArray ret;
    // Example: with 1000 bytes left and a chunk size of 4096, one call reads 1000. With 10000 left
    // it reads 4096 and leaves 5904.
    int to_read = !read_until_eof ? int(MIN<int64_t>(body_left, read_chunk_size)) : read_chunk_size;
    ret.resize(to_read);
    int received = 0;
    while (to_read > 0) {
        int rec = 0;
        r_err = _get_http_data(ret.ptrw() + received, to_read, rec);
        // Nothing more is available, so the result is trimmed to what arrived, which may be empty.
        if (rec <= 0) {
            ret.resize(received);
            break;
        }
        received += rec;
        to_read -= rec;
        // A body read until close has no length, so body_left is not touched.
        if (!read_until_eof) {
            body_left -= rec;
        }
        if (r_err != OK) {
            ret.resize(received);
            break;
        }
    }
    return ret;
}

PackedByteArray HTTPClientTCP::read_response_body_chunk() {
    ERR_FAIL_COND_V(status != STATUS_BODY, PackedByteArray());

    Error err = OK;
    const PackedByteArray ret = chunked ? _read_chunked_body(err) : _read_plain_body(err);

    if (err != OK) {
        close();
        // End of stream is the normal end of a body read until close, so it leaves the client
        // disconnected rather than in error.
        status = err == ERR_FILE_EOF ? STATUS_DISCONNECTED : STATUS_CONNECTION_ERROR;
    } else if (body_left == 0 && !chunked && !read_until_eof) {
        status = STATUS_CONNECTED;
    }
    return ret;
}

void HTTPClientTCP::set_read_chunk_size(int p_size) {
    // The bounds, 256 to 1 << 24 (16777216), match the property's range hint.
    ERR_FAIL_COND(p_size < 256 || p_size > (1 << 24));
    read_chunk_size = p_size;
}

void HTTPClientTCP::set_http_proxy(const String &p_host, int p_port) {
    // An empty host or a port of -1 turns the proxy off. The change applies from the next
    // connect_to_host.
    if (p_host.is_empty() || p_port == -1) {
        http_proxy_host = "";
        http_proxy_port = -1;
    } else {
        http_proxy_host = p_host;
        http_proxy_port = p_port;
    }
}

void HTTPClientTCP::set_https_proxy(const String &p_host, int p_port) {
    if (p_host.is_empty() || p_port == -1) {
        https_proxy_host = "";
        https_proxy_port = -1;
    } else {
        https_proxy_host = p_host;
        https_proxy_port = p_port;
    }
}

HTTPClientTCP::HTTPClientTCP() {
    // close uses both objects without checking, so they are created here and kept for the client's
    // lifetime.
    tcp_connection.instantiate();
    request_buffer.instantiate();
}

HTTPClientTCP::~HTTPClientTCP() {
    // Releases a lookup still queued in the IP singleton.
    if (resolving != IP::RESOLVER_INVALID_ID && IP::get_singleton()) {
        IP::get_singleton()->erase_resolve_item(resolving);
    }
}

// Registers the TCP client as the factory that HTTPClient::create calls.
HTTPClient *(*HTTPClient::_create)(bool p_notify_postinitialize) = HTTPClientTCP::_create_func;
