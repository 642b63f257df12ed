/*
 * Drives the TCP HTTP client against a local HttpTestServer that replays scripted responses and
 * records each raw request, or against an in-memory ScriptedStream attached with set_connection.
 * Helpers connect, poll until a status is reached, and run one request to completion, so each test
 * can check both what the client parsed and the bytes it sent. A client must reach
 * STATUS_CONNECTED before request is called. Each exchange reads the body until the status leaves
 * STATUS_BODY, and that is where keep-alive, chunked, read-until-close and HEAD responses differ.
 * Other tests cover proxies, TLS availability, malformed chunks and headers, request validation
 * and query-string building.
 */
#include "core/error/error_capture.h"
#include "http_test_server.h"

#include "core/io/http_client_tcp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wraps the created client in a Ref, so each test holds it by reference count.
Ref<HTTPClient> http_new_client() {
    return Ref<HTTPClient>(HTTPClient::create());
}

// Polls once per check, because the client only advances its state inside poll. The result is
// net_wait_for's, which callers assert, so a status that is never reached shows up as a false
// result.
bool http_poll_until(const Ref<HTTPClient> &p_client, HTTPClient::Status p_status) {
    return net_wait_for([&]() {
        p_client->poll();
        return p_client->get_status() == p_status;
    });
}

// Sends one request and collects its whole body.
std::string http_exchange(const Ref<HTTPClient> &p_client, HTTPClient::Method p_method, const String &p_url,
                          const Vector<String> &p_headers = Vector<String>(), const std::string &p_body = "") {
    // The body goes out as its raw bytes with their byte count. The non-ASCII body in
    // DeclaredLengthAndKeepAlive is therefore sent as 6 bytes, not 5 characters.
    const Error err = p_client->request(p_method, p_url, p_headers, reinterpret_cast<const uint8_t *>(p_body.data()),
                                        int(p_body.size()));
    EXPECT_EQ(err, OK);
    // First waits for the request to leave STATUS_REQUESTING. The result is ignored; whatever
    // status is reached decides what the body loop does.
    net_wait_for([&]() {
        p_client->poll();
        return p_client->get_status() != HTTPClient::STATUS_REQUESTING;
    });
    std::string body;
    // Reads while the status is STATUS_BODY, polling before each chunk read so more bytes can
    // arrive. Once the status becomes anything else (CONNECTED for keep-alive, DISCONNECTED after
    // read-until-close, or an error), the loop stops and the bytes gathered so far are returned. A
    // response with no body never enters STATUS_BODY and yields an empty string.
    net_wait_for([&]() {
        if (p_client->get_status() != HTTPClient::STATUS_BODY) {
            return true;
        }
        p_client->poll();
        const PackedByteArray piece = p_client->read_response_body_chunk();
        body.append(reinterpret_cast<const char *>(piece.ptr()), size_t(piece.size()));
        return false;
    });
    return body;
}

// Returns the text before the first CRLF. Without a CRLF, find gives npos and the whole string
// comes back.
std::string http_request_line(const std::string &p_request) {
    return p_request.substr(0, p_request.find("\r\n"));
}

// Runs two exchanges over one connection. After the first body of exactly Content-Length bytes,
// the client returns to STATUS_CONNECTED and reuses the socket. The second response's lower-case
// content-length is still honoured.
TEST(HTTPClient, DeclaredLengthAndKeepAlive) {
    HttpTestServer server;
    server.responses = {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Thing: one\r\n\r\nhello",
                        "HTTP/1.1 404 Not Found\r\ncontent-length: 3\r\n\r\nbye"};
    const int port = server.start();
    ASSERT_GT(port, 0);

    Ref<HTTPClient> client = http_new_client();
    ASSERT_EQ(client->connect_to_host("127.0.0.1", port), OK);
    // connect_to_host only starts the connection; the client stays in STATUS_CONNECTING until it
    // is polled.
    EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTING);
    ASSERT_TRUE(http_poll_until(client, HTTPClient::STATUS_CONNECTED));

    Vector<String> headers;
    headers.push_back("X-Mine: yes");
    EXPECT_EQ(http_exchange(client, HTTPClient::METHOD_POST, "/submit", headers, "h\xC3\xA9llo"), "hello");
    EXPECT_EQ(client->get_response_code(), 200);
    EXPECT_EQ(client->get_response_body_length(), 5);
    // Looked up through the bound method by name; each response header name maps to its value.
    const Dictionary response_headers = client->call("get_response_headers_as_dictionary");
    EXPECT_EQ(String(response_headers["X-Thing"]), "one");
    // Reading the whole body consumes the response. After that, has_response is false and a
    // request for its headers is refused with ERR_INVALID_PARAMETER.
    EXPECT_FALSE(client->has_response());
    List<String> none;
    EXPECT_EQ(client->get_response_headers(&none), ERR_INVALID_PARAMETER);
    EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);

    EXPECT_EQ(http_exchange(client, HTTPClient::METHOD_GET, "/second"), "bye");
    EXPECT_EQ(client->get_response_code(), 404);
    client->close();
    server.join();

    // The server recorded each raw request in arrival order.
    ASSERT_EQ(server.requests.size(), 2u);
    const std::string &first = server.requests[0];
    EXPECT_EQ(http_request_line(first), "POST /submit HTTP/1.1");
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    // Checks header order and values: the caller's headers first, then Host with the explicit
    // port, then Content-Length 6 (h, the two bytes of é, and llo), then User-Agent.
    EXPECT_NE(first.find("X-Mine: yes\r\n" + host + "Content-Length: 6\r\nUser-Agent: ZyrelEngine/"),
              std::string::npos);
    // The header block ends with Accept and a blank line, followed directly by the unchanged body
    // bytes.
    EXPECT_NE(first.find("Accept: */*\r\n\r\nh\xC3\xA9llo"), std::string::npos);
    EXPECT_EQ(http_request_line(server.requests[1]), "GET /second HTTP/1.1");
    // A GET with an empty body sends no Content-Length header at all.
    EXPECT_EQ(server.requests[1].find("Content-Length"), std::string::npos);
}

// The header name in capitals is still recognized. Chunk sizes are hex: 5 gives hello, A (ten
// bytes) gives ", chunked!", and the 0 chunk ends the body before the trailer lines.
TEST(HTTPClient, ChunkedBodyWithTrailers) {
    HttpTestServer server;
    server.responses = {"HTTP/1.1 200 OK\r\nTRANSFER-ENCODING: chunked\r\n\r\n"
                        "5\r\nhello\r\nA\r\n, chunked!\r\n0\r\nX-Trailer: 1\r\nY: 2\r\n\r\n",
                        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"};
    const int port = server.start();
    Ref<HTTPClient> client = http_new_client();
    ASSERT_EQ(client->connect_to_host("127.0.0.1", port), OK);
    ASSERT_TRUE(http_poll_until(client, HTTPClient::STATUS_CONNECTED));
    EXPECT_EQ(http_exchange(client, HTTPClient::METHOD_GET, "/c"), "hello, chunked!");
    // is_response_chunked still reports true after the body is read, and the connection is back in
    // STATUS_CONNECTED for reuse.
    EXPECT_TRUE(client->is_response_chunked());
    EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
    // The trailer lines were consumed: the next response starts clean.
    EXPECT_EQ(http_exchange(client, HTTPClient::METHOD_GET, "/d"), "ok");
}

// The HEAD response declares 1000 bytes, yet the client reads none and stays connected. The second
// response has no length, so its body runs until the connection ends; the server has close_after
// set.
TEST(HTTPClient, ReadUntilCloseAndHead) {
    HttpTestServer server;
    server.responses = {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n",
                        "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nall of it"};
    server.close_after = true;
    const int port = server.start();
    Ref<HTTPClient> client = http_new_client();
    ASSERT_EQ(client->connect_to_host("127.0.0.1", port), OK);
    ASSERT_TRUE(http_poll_until(client, HTTPClient::STATUS_CONNECTED));

    EXPECT_EQ(http_exchange(client, HTTPClient::METHOD_HEAD, "/h"), "");
    // A HEAD reply reports body length 0, whatever Content-Length said.
    EXPECT_EQ(client->get_response_body_length(), 0);
    EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);

    EXPECT_EQ(http_exchange(client, HTTPClient::METHOD_GET, "/all"), "all of it");
    // -1 marks a body of unknown length. Reading it to the end leaves the client in
    // STATUS_DISCONNECTED.
    EXPECT_EQ(client->get_response_body_length(), -1);
    EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED);
}

// With an HTTP proxy, the TCP connection goes to the proxy's port, and the request line carries
// the full URL of the target host.
TEST(HTTPClient, HttpProxyGetsTheAbsoluteForm) {
    HttpTestServer proxy;
    proxy.responses = {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi"};
    const int port = proxy.start();
    Ref<HTTPClient> client = http_new_client();
    client->set_http_proxy("127.0.0.1", port);
    ASSERT_EQ(client->connect_to_host("server1", 80), OK);
    ASSERT_TRUE(http_poll_until(client, HTTPClient::STATUS_CONNECTED));
    EXPECT_EQ(http_exchange(client, HTTPClient::METHOD_GET, "/a"), "hi");
    client->close();
    proxy.join();
    ASSERT_EQ(proxy.requests.size(), 1u);
    EXPECT_EQ(http_request_line(proxy.requests[0]), "GET http://server1:80/a HTTP/1.1");
    // The Host header names server1 without :80, while the absolute URL in the request line keeps
    // the port.
    EXPECT_NE(proxy.requests[0].find("\r\nHost: server1\r\n"), std::string::npos);
}

// Through an HTTPS proxy, the client first sends CONNECT for server1:443 and reads the 200 reply,
// then starts TLS. FakeTLSStream records the common name it was given, which must be the target
// host, not the proxy. The URL has no port, so 443 comes from the https scheme.
TEST(HTTPClient, HttpsProxyTunnelsThenStartsTls) {
    FakeTLSScope tls;
    HttpTestServer proxy;
    proxy.responses = {"HTTP/1.1 200 Connection established\r\n\r\n",
                       "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret"};
    const int port = proxy.start();
    Ref<HTTPClient> client = http_new_client();
    client->set_https_proxy("127.0.0.1", port);
    // Cleared first, so the check below sees only the value set by this connection.
    FakeTLSStream::last_common_name = String();
    ASSERT_EQ(client->connect_to_host("https://server1"), OK);
    ASSERT_TRUE(http_poll_until(client, HTTPClient::STATUS_CONNECTED));
    EXPECT_EQ(FakeTLSStream::last_common_name, "server1");
    EXPECT_EQ(http_exchange(client, HTTPClient::METHOD_GET, "/s"), "secret");
    client->close();
    proxy.join();
    ASSERT_EQ(proxy.requests.size(), 2u);
    EXPECT_EQ(http_request_line(proxy.requests[0]), "CONNECT server1:443 HTTP/1.1");
    EXPECT_NE(proxy.requests[0].find("\r\nHost: server1:443\r\n"), std::string::npos);
    // The tunnelled request's Host drops the default port 443, while the CONNECT request carried
    // it.
    EXPECT_NE(proxy.requests[1].find("\r\nHost: server1\r\n"), std::string::npos);
}

// A non-200 reply to CONNECT, here 407, ends the attempt. The status becomes STATUS_CANT_CONNECT
// and the last poll returns ERR_CANT_CONNECT.
TEST(HTTPClient, HttpsProxyRefusal) {
    FakeTLSScope tls;
    HttpTestServer proxy;
    proxy.responses = {"HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 4\r\n\r\nnope"};
    const int port = proxy.start();
    Ref<HTTPClient> client = http_new_client();
    client->set_https_proxy("127.0.0.1", port);
    ASSERT_EQ(client->connect_to_host("https://server1"), OK);
    // Keeps the result of the poll that moved the status away from CONNECTING.
    Error last = OK;
    ASSERT_TRUE(net_wait_for([&]() {
        last = client->poll();
        return client->get_status() != HTTPClient::STATUS_CONNECTING;
    }));
    EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CANT_CONNECT);
    EXPECT_EQ(last, ERR_CANT_CONNECT);
    client->close();
}

// Without a FakeTLSScope, TLS is unavailable. An https URL, whatever its letter case, is refused
// with ERR_UNAVAILABLE and exactly one error report, and the client is left disconnected.
TEST(HTTPClient, HttpsNeedsABackEnd) {
    Ref<HTTPClient> client = http_new_client();
    ErrorCapture capture;
    EXPECT_EQ(client->connect_to_host("HTTPS://Server1"), ERR_UNAVAILABLE);
    EXPECT_EQ(capture.single_error(),
              "Condition \"tls_options.is_valid() && !StreamPeerTLS::is_available()\" is true. Returning: "
              "ERR_UNAVAILABLE");
    EXPECT_EQ(capture.reports[0].message, "HTTPS is not available in this build.");
    EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED);
    // A plain prefix drops the options.
    EXPECT_NE(client->connect_to_host("http://127.0.0.1", 1, TLSOptions::client()), ERR_UNAVAILABLE);
    client->close();
    EXPECT_EQ(client->connect_to_host("a.b", 80), ERR_INVALID_PARAMETER);
}

// Feeds a scripted response to a client through an in-memory stream.
Ref<HTTPClient> http_client_over(const std::string &p_response) {
    // No server is involved: the stream supplies the incoming bytes and the request is queued
    // through it. The single poll then parses whatever header block incoming holds, so tests can
    // check the status right after this returns.
    Ref<ScriptedStream> stream;
    stream.instantiate();
    stream->incoming = p_response;
    Ref<HTTPClient> client = http_new_client();
    client->set_connection(stream);
    EXPECT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), OK);
    client->poll();
    return client;
}

// Each case follows the header block with a bad chunk-size line or chunk. 1000001 hex is one past
// 0x1000000, the 16 MiB limit. A ;name=value extension is not parsed. Thirty-three digits are too
// many, even though the value is only 5. Three data bytes followed by XY lack the CRLF terminator.
TEST(HTTPClient, ChunkErrors) {
    struct ChunkCase {
        const char *size_line;
        const char *error;
    };
    const ChunkCase cases[] = {
        {"1000001\r\n", "HTTP Chunk too big!! >16mb"},
        {"5;name=value\r\n", "HTTP Chunk len not in hex!!"},
        {"000000000000000000000000000000005\r\n", "HTTP Invalid chunk hex len"},
        {"3\r\nabcXY", "HTTP Invalid chunk terminator (not \\r\\n)"},
    };
    for (const ChunkCase &c : cases) {
        SCOPED_TRACE(c.size_line);
        ErrorCapture capture;
        Ref<HTTPClient> client =
            http_client_over(std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") + c.size_line);
        ASSERT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
        // A single read may get only part way through the input, so up to four empty reads are
        // allowed before STATUS_CONNECTION_ERROR must show.
        for (int i = 0; i < 4 && client->get_status() == HTTPClient::STATUS_BODY; i++) {
            EXPECT_TRUE(client->read_response_body_chunk().is_empty());
        }
        EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTION_ERROR);
        EXPECT_TRUE(capture.has_error(c.error));
    }

    // The largest chunk size is accepted.
    Ref<HTTPClient> big = http_client_over("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000000\r\n");
    // 0x1000000 itself, exactly 16 MiB, passes the size check, so the client stays in STATUS_BODY
    // waiting for the data.
    big->read_response_body_chunk();
    EXPECT_EQ(big->get_status(), HTTPClient::STATUS_BODY);
}

// Bare LF line ends are accepted. A capitalised Chunked value is not treated as chunked, and this
// body-less response leaves the client in STATUS_CONNECTED.
TEST(HTTPClient, HeaderBlockRules) {
    Ref<HTTPClient> bare = http_client_over("HTTP/1.1 201 Created\nTransfer-Encoding: Chunked\n\n");
    EXPECT_EQ(bare->get_response_code(), 201);
    EXPECT_FALSE(bare->is_response_chunked());
    EXPECT_EQ(bare->get_status(), HTTPClient::STATUS_CONNECTED);

    // The status line does not begin with HTTP, so the response code stays at 200. A appears
    // twice, and junk has no colon.
    const std::string odd_block = "SPDY/9 500\r\nA: 1\r\nB:2\r\nA: 3\r\njunk\r\n\r\n";
    Ref<HTTPClient> odd = http_client_over(odd_block);
    EXPECT_EQ(odd->get_response_code(), 200);
    const Dictionary headers = odd->call("get_response_headers_as_dictionary");
    EXPECT_EQ(headers.size(), 2);
    // A repeated header keeps its last value, 3, but holds the key position of its first
    // appearance. junk, having no colon, is left out, so only two keys remain.
    EXPECT_EQ(String(headers["A"]), "3");
    EXPECT_EQ(String(headers["B"]), "2");
    EXPECT_EQ(String(headers.keys()[0]), "A");
    // A second client over the same bytes gives the raw list. It keeps all five lines, including
    // the status line and junk.
    const PackedStringArray lines = http_client_over(odd_block)->call("get_response_headers");
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "SPDY/9 500");
    EXPECT_EQ(lines[4], "junk");

    // An endless header block is cut off.
    Ref<HTTPClient> endless = http_client_over("HTTP/1.1 200 OK\r\nX: " + std::string(1 << 20, 'a'));
    // One MiB of header value with no blank line after it ends in STATUS_CONNECTION_ERROR.
    EXPECT_EQ(endless->get_status(), HTTPClient::STATUS_CONNECTION_ERROR);
}

TEST(HTTPClient, RequestChecks) {
    // Reading the empty body once returns the client to STATUS_CONNECTED, the state request needs.
    Ref<HTTPClient> client = http_client_over("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    client->read_response_body_chunk();
    ASSERT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);

    struct UrlCase {
        HTTPClient::Method method;
        const char *url;
        bool accepted;
    };
    // OPTIONS may use the * form, and CONNECT the host:port form, which needs both parts. Other
    // methods need a path starting with / or an absolute URL, so index.html is refused.
    const UrlCase urls[] = {
        {HTTPClient::METHOD_OPTIONS, "*", true},       {HTTPClient::METHOD_CONNECT, "server1:443", true},
        {HTTPClient::METHOD_CONNECT, ":443", false},   {HTTPClient::METHOD_CONNECT, "server1:", false},
        {HTTPClient::METHOD_GET, "index.html", false}, {HTTPClient::METHOD_GET, "https://x/y", true},
    };
    for (const UrlCase &c : urls) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(HTTPClientTCP::_check_request_url(c.method, c.url), c.accepted);
    }

    ErrorCapture capture;
    Vector<String> headers;
    headers.push_back("X: 1");
    // A header made only of spaces counts as empty; the report names its index, 1.
    headers.push_back("  ");
    EXPECT_EQ(client->request(HTTPClient::METHOD_GET, "/", headers, nullptr, 0), ERR_INVALID_PARAMETER);
    EXPECT_EQ(capture.reports.back().message, "Invalid HTTP header at index 1: empty.");
    // A header with no name before the colon is refused by verify_headers directly, with its own
    // report.
    headers.set(1, ":value");
    EXPECT_EQ(client->verify_headers(headers), ERR_INVALID_PARAMETER);
    EXPECT_EQ(capture.reports.back().message, "Invalid HTTP header at index 1: String must contain header-value "
                                              "pair, delimited by ':', but was: ':value'.");
    // 9 is outside the Method values, so the request is refused.
    EXPECT_EQ(client->request(HTTPClient::Method(9), "/", Vector<String>(), nullptr, 0), ERR_INVALID_PARAMETER);

    // 255 and 2^24+1 are both rejected, leaving the default of 65536. 256 is accepted.
    client->set_read_chunk_size(255);
    client->set_read_chunk_size(1 << 24 | 1);
    EXPECT_EQ(client->get_read_chunk_size(), 65536);
    client->set_read_chunk_size(256);
    EXPECT_EQ(client->get_read_chunk_size(), 256);
}

// Keys come out in insertion order, joined by &. A null value gives the bare key, an array repeats
// the key once per element, and an empty array adds nothing. Keys and values are percent-encoded
// from UTF-8, so é becomes %C3%A9 and a space %20, while -._~ stay as they are.
TEST(HTTPClient, QueryStrings) {
    Ref<HTTPClient> client = http_new_client();
    Dictionary fields;
    fields["a"] = 1;
    fields["b"] = Variant();
    Array values;
    values.push_back(1);
    values.push_back("x y");
    fields["c"] = values;
    fields["d"] = Array();
    fields["e&/"] = String::utf8("\xC3\xA9-._~");
    EXPECT_EQ(client->query_string_from_dict(fields), "a=1&b&c=1&c=x%20y&e%26%2F=%C3%A9-._~");
    EXPECT_EQ(client->query_string_from_dict(Dictionary()), "");
}

// poll before any connect_to_host gives ERR_UNCONFIGURED. The probe listens on port 0 so the
// system picks a free port, then stops, leaving that port with no listener.
TEST(HTTPClient, PollStatesWithoutAConnection) {
    Ref<HTTPClient> client = http_new_client();
    EXPECT_EQ(client->poll(), ERR_UNCONFIGURED);
    // Nothing listens on a port just freed.
    Ref<TCPServer> probe;
    probe.instantiate();
    ASSERT_EQ(probe->listen(0, IPAddress(String("127.0.0.1"))), OK);
    const int port = probe->get_local_port();
    probe->stop();
    ASSERT_EQ(client->connect_to_host("127.0.0.1", port), OK);
    ASSERT_TRUE(net_wait_for([&]() {
        client->poll();
        return client->get_status() == HTTPClient::STATUS_CANT_CONNECT;
    }));
    // Once the client is in STATUS_CANT_CONNECT, each further poll keeps returning
    // ERR_CANT_CONNECT.
    EXPECT_EQ(client->poll(), ERR_CANT_CONNECT);
}

} // namespace
