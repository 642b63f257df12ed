/*
 * Runs paired benchmarks, each timing engine code against a plain counterpart on the same work.
 * The socket benchmarks move 64 MiB per iteration: the main thread sends in PIECE blocks while a
 * reader thread drains the other end, and the iteration ends when that thread is joined. The HTTP
 * benchmark runs a server thread on the accepted connection, answering a fixed number of requests.
 * The crypto benchmarks share one 16 MiB input built on first use. Benchmarks needing engine
 * objects call fixture() first, which starts the host OS layer and registers core types once.
 */
#include "core/crypto/crypto_core.h"
#include "core/io/http_client.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/tcp_server.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "platform/macos/os_host.h"

#include <benchmark/benchmark.h>

#include <mbedtls/aes.h>
#include <mbedtls/sha256.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Loopback TCP through StreamPeerTCP against raw send/recv, a 64 MiB HTTP
// download (declared length and chunked), SHA-256 and AES-256-CBC through
// CryptoCore against Mbed TLS, and StreamPeerBuffer against memcpy.
namespace bench_net {

// 67,108,864 bytes per iteration, sent in PIECE blocks of 65,536, i.e. 1024 blocks.
constexpr int TRANSFER_BYTES = 64 * 1024 * 1024;
constexpr int PIECE = 64 * 1024;

struct Fixture {
    OS_Host os;
    Fixture() {
        os.initialize();
        register_core_types();
    }
    ~Fixture() { unregister_core_types(); }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

// Returns only once the predicate holds, sleeping 100 microseconds between checks.
void wait_until(const std::function<bool()> &p_done) {
    while (!p_done()) {
        OS::get_singleton()->delay_usec(100);
    }
}

// A connected pair over 127.0.0.1.
struct TcpPair {
    Ref<TCPServer> server;
    Ref<StreamPeerTCP> client;
    Ref<StreamPeerTCP> accepted;

    TcpPair() {
        server.instantiate();
        client.instantiate();
        // Port 0 lets the system choose a free port, read back with get_local_port for the client.
        server->listen(0, IPAddress(String("127.0.0.1")));
        client->connect_to_host(IPAddress(String("127.0.0.1")), server->get_local_port());
        // The server end is taken once a connection is pending, then the client is polled until
        // connected, so both ends are usable when the constructor returns.
        wait_until([&]() { return server->is_connection_available(); });
        accepted = server->take_connection();
        wait_until([&]() {
            client->poll();
            return client->get_status() == StreamPeerSocket::STATUS_CONNECTED;
        });
    }
};

// Hands the reader thread its peer and the number of bytes it must read.
struct Sink {
    Ref<StreamPeerTCP> peer;
    int bytes = 0;
};

void BM_StreamPeerTCPLoopback(benchmark::State &state) {
    fixture();
    TcpPair pair;
    std::vector<uint8_t> piece(PIECE, 1);
    for (auto _ : state) {
        // Lives on the stack for one iteration; wait_to_finish below keeps it alive until the
        // thread is done with it.
        Sink sink{pair.accepted, TRANSFER_BYTES};
        Thread reader;
        reader.start(
            [](void *p_sink) {
                Sink *s = static_cast<Sink *>(p_sink);
                std::vector<uint8_t> buf(PIECE);
                // Asks for exactly PIECE bytes per call: 67,108,864 / 65,536 = 1024 calls.
                for (int left = s->bytes; left > 0; left -= PIECE) {
                    s->peer->get_data(buf.data(), PIECE);
                }
            },
            &sink);
        for (int sent = 0; sent < TRANSFER_BYTES; sent += PIECE) {
            pair.client->put_data(piece.data(), PIECE);
        }
        // Joining inside the loop means each timed iteration ends only after the reader has
        // finished.
        reader.wait_to_finish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * TRANSFER_BYTES);
}
BENCHMARK(BM_StreamPeerTCPLoopback)->Unit(benchmark::kMillisecond);

void BM_RawSocketLoopback(benchmark::State &state) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    // Loopback with port 0; getsockname then fills in the port the system chose, so connect can
    // reach it.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
    listen(listener, 1);
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    connect(client, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
    // The connection waits in the listen queue, so accept returns the server end without a second
    // thread.
    const int server = accept(listener, nullptr, nullptr);
    std::vector<uint8_t> piece(PIECE, 1);
    for (auto _ : state) {
        Thread reader;
        reader.start(
            [](void *p_fd) {
                const int fd = *static_cast<int *>(p_fd);
                std::vector<uint8_t> buf(PIECE);
                // recv may return less than PIECE, so the reader counts the bytes actually
                // received; a return of 0 or an error ends the thread early.
                for (int64_t left = TRANSFER_BYTES; left > 0;) {
                    const ssize_t got = recv(fd, buf.data(), PIECE, 0);
                    if (got <= 0) {
                        return;
                    }
                    left -= got;
                }
            },
            const_cast<int *>(&server));
        for (int sent = 0; sent < TRANSFER_BYTES;) {
            // send may take only part of a block; sent % PIECE resumes within it, e.g. after
            // 40,000 bytes of a block it offers the remaining 25,536.
            const ssize_t put = send(client, piece.data() + (sent % PIECE), size_t(PIECE - sent % PIECE), 0);
            if (put <= 0) {
                break;
            }
            sent += int(put);
        }
        reader.wait_to_finish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * TRANSFER_BYTES);
    close(server);
    close(client);
    close(listener);
}
BENCHMARK(BM_RawSocketLoopback)->Unit(benchmark::kMillisecond);

// Serves one 64 MiB response per request, with a declared length or chunked.
struct HttpServe {
    // Server end of the connection.
    Ref<StreamPeerTCP> peer;
    bool chunked = false;
    // Number of responses to serve before the thread returns.
    int requests = 0;
};

void http_serve(void *p_serve) {
    HttpServe *s = static_cast<HttpServe *>(p_serve);
    std::vector<uint8_t> piece(PIECE, 'z');
    for (int r = 0; r < s->requests; r++) {
        std::string head;
        // Reads the request one byte at a time until its last four bytes are the blank line ending
        // the header; a failed read ends the thread.
        while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
            uint8_t b;
            if (s->peer->get_data(&b, 1) != OK) {
                return;
            }
            head.push_back(char(b));
        }
        const std::string response =
            s->chunked ? "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                       : "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(TRANSFER_BYTES) + "\r\n\r\n";
        s->peer->put_data(reinterpret_cast<const uint8_t *>(response.data()), int(response.size()));
        for (int sent = 0; sent < TRANSFER_BYTES; sent += PIECE) {
            if (s->chunked) {
                // Chunk sizes are hexadecimal, so 10000 is 65,536, exactly PIECE; with CRLF the
                // line is 7 bytes.
                const char *size_line = "10000\r\n";
                s->peer->put_data(reinterpret_cast<const uint8_t *>(size_line), 7);
            }
            s->peer->put_data(piece.data(), PIECE);
            if (s->chunked) {
                s->peer->put_data(reinterpret_cast<const uint8_t *>("\r\n"), 2);
            }
        }
        if (s->chunked) {
            // A zero-size chunk followed by a blank line ends the chunked body.
            s->peer->put_data(reinterpret_cast<const uint8_t *>("0\r\n\r\n"), 5);
        }
    }
}

void BM_HttpDownload(benchmark::State &state) {
    fixture();
    Ref<TCPServer> server;
    server.instantiate();
    server->listen(0, IPAddress(String("127.0.0.1")));
    Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
    client->connect_to_host("127.0.0.1", server->get_local_port());
    wait_until([&]() { return server->is_connection_available(); });
    // Argument 0 serves with Content-Length and 1 serves chunked; the request count is filled in
    // below.
    HttpServe serve{server->take_connection(), state.range(0) != 0, 0};
    wait_until([&]() {
        client->poll();
        return client->get_status() == HTTPClient::STATUS_CONNECTED;
    });
    // 1 << 20 = 1 MiB per body read.
    client->set_read_chunk_size(1 << 20);
    int64_t total = 0;
    // Iterations(3) fixes max_iterations, so the server thread answers exactly as many requests as
    // the loop sends.
    serve.requests = int(state.max_iterations);
    Thread thread;
    thread.start(&http_serve, &serve);
    for (auto _ : state) {
        client->request(HTTPClient::METHOD_GET, "/big", Vector<String>(), nullptr, 0);
        while (client->get_status() == HTTPClient::STATUS_REQUESTING) {
            client->poll();
        }
        // Reads body chunks while the status stays BODY, summing the bytes actually received.
        while (client->get_status() == HTTPClient::STATUS_BODY) {
            total += client->read_response_body_chunk().size();
        }
    }
    client->close();
    thread.wait_to_finish();
    // Uses the bytes received over all iterations rather than iterations times the transfer size.
    state.SetBytesProcessed(total);
}
BENCHMARK(BM_HttpDownload)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> &crypto_input() {
    // 16 MiB of one repeated byte, shared by all four crypto benchmarks.
    static std::vector<uint8_t> data(16 * 1024 * 1024, 0x5A);
    return data;
}

void BM_Sha256CryptoCore(benchmark::State &state) {
    uint8_t digest[32];
    for (auto _ : state) {
        CryptoCore::sha256(crypto_input().data(), crypto_input().size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(crypto_input().size()));
}
BENCHMARK(BM_Sha256CryptoCore)->Unit(benchmark::kMillisecond);

void BM_Sha256MbedTLS(benchmark::State &state) {
    uint8_t digest[32];
    for (auto _ : state) {
        mbedtls_sha256_ret(crypto_input().data(), crypto_input().size(), digest, 0);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(crypto_input().size()));
}
BENCHMARK(BM_Sha256MbedTLS)->Unit(benchmark::kMillisecond);

void BM_Aes256CbcCryptoCore(benchmark::State &state) {
    uint8_t key[32] = {1};
    std::vector<uint8_t> out(crypto_input().size());
    CryptoCore::AESContext ctx;
    ctx.set_encode_key(key, 256);
    for (auto _ : state) {
        // Reset each iteration so every pass encrypts from the same IV, matching the Mbed TLS
        // benchmark.
        uint8_t iv[16] = {};
        // 16 MiB is a whole number of 16-byte AES blocks, so no padding is involved.
        ctx.encrypt_cbc(crypto_input().size(), iv, crypto_input().data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(crypto_input().size()));
}
BENCHMARK(BM_Aes256CbcCryptoCore)->Unit(benchmark::kMillisecond);

void BM_Aes256CbcMbedTLS(benchmark::State &state) {
    uint8_t key[32] = {1};
    std::vector<uint8_t> out(crypto_input().size());
    mbedtls_aes_context ctx;
    mbedtls_aes_init(&ctx);
    mbedtls_aes_setkey_enc(&ctx, key, 256);
    for (auto _ : state) {
        // mbedtls_aes_crypt_cbc updates the IV in place, so it is recreated for each pass.
        uint8_t iv[16] = {};
        mbedtls_aes_crypt_cbc(&ctx, MBEDTLS_AES_ENCRYPT, crypto_input().size(), iv, crypto_input().data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    mbedtls_aes_free(&ctx);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(crypto_input().size()));
}
BENCHMARK(BM_Aes256CbcMbedTLS)->Unit(benchmark::kMillisecond);

constexpr int INT_COUNT = 1000000;

void BM_StreamPeerBufferInts(benchmark::State &state) {
    fixture();
    Ref<StreamPeerBuffer> buffer;
    buffer.instantiate();
    for (auto _ : state) {
        // Each round writes 1,000,000 values (4,000,000 bytes), rewinds with seek(0) and reads
        // them back; the sum keeps the reads from being discarded.
        buffer->clear();
        for (int i = 0; i < INT_COUNT; i++) {
            buffer->put_32(i);
        }
        buffer->seek(0);
        int64_t sum = 0;
        for (int i = 0; i < INT_COUNT; i++) {
            sum += buffer->get_32();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StreamPeerBufferInts)->Unit(benchmark::kMillisecond);

void BM_MemcpyInts(benchmark::State &state) {
    // Declared outside the loop, so clear keeps the capacity and later rounds grow without
    // reallocating.
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        bytes.clear();
        for (int i = 0; i < INT_COUNT; i++) {
            const size_t at = bytes.size();
            bytes.resize(at + 4);
            // Appends the int's four bytes in host byte order.
            memcpy(bytes.data() + at, &i, 4);
        }
        int64_t sum = 0;
        for (int i = 0; i < INT_COUNT; i++) {
            int32_t v;
            // memcpy keeps the read well defined whatever the alignment of the offset.
            memcpy(&v, bytes.data() + size_t(i) * 4, 4);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MemcpyInts)->Unit(benchmark::kMillisecond);

} // namespace bench_net
