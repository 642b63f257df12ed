/*
 * Drives RemoteFilesystemClient against a one-connection loopback server that records the client's
 * request and plays back a reply built by hand. RfsReply lays the reply out in host byte order: an
 * entry count, then each entry as a length-prefixed path and a 64-bit server time, then one
 * length-prefixed body for each entry whose time is nonzero. Each synchronisation gets its own
 * RfsTestServer, and the fixture joins that server's thread before reading what it captured. The
 * tests check the copies under cache/remote_filesystem_files and the text record, whose first line
 * is a version and whose other lines read name::server_time::local_mtime.
 */
#include "core/error/error_capture.h"

#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/remote_filesystem_client.h"
#include "core/os/os.h"

#include "net_test_utils.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// What the client sent, as the test server read it.
struct RfsRequest {
    std::string header;
    uint32_t version = 0;
    // Filled with the fixed 32-byte block that serve reads after the version.
    std::vector<uint8_t> password;
    std::vector<std::string> tags;
    std::string file_list; // Decompressed; empty when the client sent a length of 0.
};

// Wire bytes of the server's answer.
struct RfsReply {
    std::vector<uint8_t> bytes;
    // Integers are appended in host byte order, the same order in which the server's read_u32
    // reads its own input.
    void u32(uint32_t p_value) { append(&p_value, 4); }
    void u64(uint64_t p_value) { append(&p_value, 8); }
    // Length-prefixed string: a 32-bit byte count, then the raw bytes with no terminator.
    void text(const std::string &p_text) {
        u32(uint32_t(p_text.size()));
        append(p_text.data(), p_text.size());
    }
    // One listing entry: the path, then a 64-bit server time; the tests send 0 for an entry that
    // carries no body.
    void entry(const std::string &p_path, uint64_t p_time) {
        text(p_path);
        u64(p_time);
    }
    // The length written here always matches the bytes appended; a test that needs a length the
    // data does not fill writes u64 and append itself.
    void content(const std::string &p_data) {
        u64(p_data.size());
        append(p_data.data(), p_data.size());
    }
    void append(const void *p_data, size_t p_size) {
        const uint8_t *b = static_cast<const uint8_t *>(p_data);
        bytes.insert(bytes.end(), b, b + p_size);
    }
};

// One-connection server on 127.0.0.1 written on plain sockets: reads the request,
// sends the reply and closes.
class RfsTestServer {
    int listener = -1;
    std::thread worker;

    // Loops because recv may return fewer bytes than asked for; a return of 0 (peer closed) or
    // below 0 (error) stops it with false and leaves the rest of p_dst untouched.
    static bool read_exact(int p_fd, void *p_dst, size_t p_size) {
        uint8_t *dst = static_cast<uint8_t *>(p_dst);
        while (p_size > 0) {
            const ssize_t got = recv(p_fd, dst, p_size, 0);
            if (got <= 0) {
                return false;
            }
            dst += got;
            p_size -= size_t(got);
        }
        return true;
    }
    // After a short read the value stays 0, so a closed connection reads as a zero count or length
    // and serve runs to its end without further input.
    static uint32_t read_u32(int p_fd) {
        uint32_t value = 0;
        read_exact(p_fd, &value, 4);
        return value;
    }

    // Runs on the worker thread and parses the request in the order the client writes it: header,
    // version, password, tags, file list. It then sends the whole reply and closes, and that close
    // is the end of the stream the client sees. p_reply is taken by value so the thread owns its
    // copy.
    void serve(RfsReply p_reply) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) {
            return;
        }
        char header[4] = {};
        read_exact(fd, header, 4);
        request.header.assign(header, 4);
        request.version = read_u32(fd);
        request.password.resize(32);
        read_exact(fd, request.password.data(), 32);
        const uint32_t tag_count = read_u32(fd);
        // At most 16 tags are read, so a large count cannot keep the loop running.
        for (uint32_t i = 0; i < tag_count && i < 16; i++) {
            std::string tag(read_u32(fd), '\0');
            read_exact(fd, tag.data(), tag.size());
            request.tags.push_back(tag);
        }
        // list_length is the decompressed size, and only a nonzero value is followed by a 32-bit
        // compressed size and a zstd block. Example: a record holding a.txt at time 100 sends 11,
        // the length of "a.txt::100\n", then the compressed size and bytes.
        const uint32_t list_length = read_u32(fd);
        if (list_length > 0) {
            std::vector<uint8_t> compressed(read_u32(fd));
            read_exact(fd, compressed.data(), compressed.size());
            request.file_list.resize(list_length);
            Compression::decompress(reinterpret_cast<uint8_t *>(request.file_list.data()), list_length,
                                    compressed.data(), int64_t(compressed.size()), Compression::MODE_ZSTD);
        }
        // MSG_NOSIGNAL keeps a client that has already hung up from raising SIGPIPE in the test
        // process.
        send(fd, p_reply.bytes.data(), p_reply.bytes.size(), MSG_NOSIGNAL);
        close(fd);
    }

public:
    // Written only by the worker thread; read it only after wait() or the destructor has joined
    // that thread.
    RfsRequest request;
    // Stays 0 if bind, listen or getsockname fails, and then no worker is started.
    int port = 0;

    // Binds loopback port 0 so the kernel picks a free port, reads the chosen port back with
    // getsockname, and then starts the worker, which blocks in accept.
    explicit RfsTestServer(const RfsReply &p_reply) {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (bind(listener, reinterpret_cast<sockaddr *>(&addr), len) != 0 || listen(listener, 1) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
            return;
        }
        port = ntohs(addr.sin_port);
        worker = std::thread(&RfsTestServer::serve, this, p_reply);
    }
    // Joins before closing the listener, and the worker may still be blocked in accept. A server
    // that no client ever reaches therefore holds the destructor, which is why ConnectionFailures
    // connects a socket of its own.
    ~RfsTestServer() {
        if (worker.joinable()) {
            worker.join();
        }
        close(listener);
    }
    // Blocks until the single exchange is done; after that, request holds everything the server
    // read.
    void wait() {
        if (worker.joinable()) {
            worker.join();
        }
    }
};

// Converts an engine String to std::string through UTF-8 so gtest can compare and print it.
std::string rfs_text(const String &p_text) {
    return std::string(p_text.utf8().get_data());
}

class RemoteFilesystemClientTest : public testing::Test {
protected:
    NetTempDir temp;
    RemoteFilesystemClient client;

    // The client is given cache() as its path; it stores copies in remote_filesystem_files below
    // it and its record in remote_filesystem.cache.
    std::string cache() const { return temp.path + "/cache"; }
    std::string cached_file(const std::string &p_name) const { return cache() + "/remote_filesystem_files/" + p_name; }
    std::string read(const std::string &p_path) const {
        return rfs_text(FileAccess::get_file_as_string(String::utf8(p_path.c_str())));
    }
    bool exists(const std::string &p_path) const {
        struct stat st;
        return stat(p_path.c_str(), &st) == 0;
    }

    // Joins the server after the client returns so the request is complete before a test inspects
    // it. The client rewrites r_path in place, and the first test shows it turning into the files
    // folder.
    Error sync(RfsTestServer &p_server, String &r_path, const String &p_password = "pw") {
        const Error err = client.synchronize_with_server("127.0.0.1", p_server.port, p_password, r_path);
        p_server.wait();
        return err;
    }

    // One synchronisation against a server that gives this reply; the request the
    // server read goes to r_request.
    Error sync_with(const RfsReply &p_reply, RfsRequest *r_request = nullptr) {
        RfsTestServer server(p_reply);
        String path = String::utf8(cache().c_str());
        const Error err = sync(server, path);
        if (r_request) {
            *r_request = server.request;
        }
        return err;
    }

    // ASSERT_NE inside a void helper returns only from this helper, not from the calling test.
    void write_cache_file(const std::string &p_text) const {
        FILE *f = fopen((cache() + "/remote_filesystem.cache").c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(p_text.c_str(), f);
        fclose(f);
    }

    // A first synchronisation that stores a.txt (time 100) and dir/sub/b.bin (time 200).
    void first_sync() {
        // Two entries with nonzero times, so two bodies follow in listing order; the second one is
        // 70000 bytes.
        RfsReply reply;
        reply.u32(2);
        reply.entry("a.txt", 100);
        reply.entry("dir/sub/b.bin", 200);
        reply.content("alpha");
        reply.content(std::string(70000, 'b'));
        ASSERT_EQ(sync_with(reply), OK);
    }

    // Builds the line the client is expected to write, using the stored copy's real modification
    // time. Example: a.txt with server time 100 and local mtime T gives "a.txt::100::T".
    std::string cache_line(const std::string &p_name, uint64_t p_server_time) const {
        return p_name + "::" + std::to_string(p_server_time) +
               "::" + std::to_string(FileAccess::get_modified_time(String::utf8(cached_file(p_name).c_str())));
    }
};

} // namespace

TEST_F(RemoteFilesystemClientTest, FirstRunSendsRequestAndStoresEverything) {
    RfsReply reply;
    // Three entries but two bodies: gone.txt has time 0, so no body follows it and it gets no line
    // in the record.
    reply.u32(3);
    reply.entry("a.txt", 100);
    reply.entry("dir/sub/b.bin", 200);
    reply.entry("gone.txt", 0);
    reply.content("alpha");
    reply.content(std::string(70000, 'b'));
    RfsTestServer server(reply);

    // A relative cache path comes back absolute; the password keeps 32 low bytes.
    const String old_cwd = OS::get_singleton()->get_cwd();
    ASSERT_EQ(OS::get_singleton()->set_cwd(String::utf8(temp.path.c_str())), OK);
    String path = "cache";
    // 36 characters in all; the expected bytes below show that only the first 32 are sent, one
    // byte per character, with 0x41 for the first.
    const String password = String::utf8("\xc5\x81") + String("bcdefghijklmnopqrstuvwxyz0123456789");
    // Through the OS object, which owns a client of its own.
    const Error err = OS::get_singleton()->setup_remote_filesystem("127.0.0.1", server.port, password, path);
    server.wait();
    // The working directory is restored before the first ASSERT, so a failure cannot leave the
    // process in the temp folder.
    OS::get_singleton()->set_cwd(old_cwd);
    ASSERT_EQ(err, OK);
    // The relative "cache" was resolved against the temp folder, and the files subfolder was
    // appended to it.
    EXPECT_EQ(rfs_text(path), cache() + "/remote_filesystem_files");

    EXPECT_EQ(server.request.header, "ZRFS");
    EXPECT_EQ(server.request.version, 1u);
    std::vector<uint8_t> expected_password = {0x41};
    for (char c : std::string("bcdefghijklmnopqrstuvwxyz012345")) {
        expected_password.push_back(uint8_t(c));
    }
    EXPECT_EQ(server.request.password, expected_password);
    // The platform identifier comes first, then the two texture format names.
    EXPECT_EQ(server.request.tags,
              (std::vector<std::string>{rfs_text(OS::get_singleton()->get_identifier()), "bptc", "s3tc"}));
    // No record existed yet, so the client sent a list length of 0.
    EXPECT_EQ(server.request.file_list, "");

    EXPECT_EQ(read(cached_file("a.txt")), "alpha");
    EXPECT_EQ(read(cached_file("dir/sub/b.bin")), std::string(70000, 'b'));
    // The version line comes first, then entries in listing order; gone.txt is absent.
    EXPECT_EQ(read(cache() + "/remote_filesystem.cache"),
              "1\n" + cache_line("a.txt", 100) + "\n" + cache_line("dir/sub/b.bin", 200) + "\n");
}

TEST_F(RemoteFilesystemClientTest, LaterRunSendsItsListAndDropsChangedCopies) {
    first_sync();
    // b.bin changed behind the client's back: deleted and not reported.
    const struct utimbuf old_times = {1000, 1000};
    // Sets the copy's mtime to 1000, so it no longer matches the local time stored in its line.
    ASSERT_EQ(utime(cached_file("dir/sub/b.bin").c_str(), &old_times), 0);

    RfsReply reply;
    reply.u32(2);
    // Time 0 makes the client drop a.txt, and no body follows it; c.txt's body is the only one
    // sent.
    reply.entry("a.txt", 0);
    reply.entry("c.txt", 300);
    reply.content("gamma");
    RfsRequest request;
    ASSERT_EQ(sync_with(reply, &request), OK);

    // Only a.txt is reported: b.bin's line no longer matched its copy, so it is left out.
    EXPECT_EQ(request.file_list, "a.txt::100\n");
    EXPECT_FALSE(exists(cached_file("a.txt")));
    EXPECT_FALSE(exists(cached_file("dir/sub/b.bin")));
    // Both old entries are gone from the record, and only the new file remains.
    EXPECT_EQ(read(cache() + "/remote_filesystem.cache"), "1\n" + cache_line("c.txt", 300) + "\n");
}

TEST_F(RemoteFilesystemClientTest, CutOffTransferRemovesWhatDidNotArrive) {
    first_sync();
    const std::string cache_before = read(cache() + "/remote_filesystem.cache");

    RfsReply reply;
    // b.bin's body arrives whole, x.txt's is cut short by the server's close, and y.txt's never
    // arrives.
    reply.u32(3);
    reply.entry("dir/sub/b.bin", 201);
    reply.entry("x.txt", 5);
    reply.entry("y.txt", 6);
    reply.content("new b");
    reply.u64(10); // Promised ten bytes, sends three and closes.
    reply.append("xyz", 3);
    ErrorCapture capture;
    // The sync still returns OK, and the failure is reported once, naming the first file that did
    // not arrive.
    ASSERT_EQ(sync_with(reply), OK);
    EXPECT_EQ(capture.single_error(), "Error retrieving file from remote filesystem: 'x.txt'.");

    EXPECT_EQ(read(cached_file("dir/sub/b.bin")), "new b");
    // No partial copy of x.txt is left behind.
    EXPECT_FALSE(exists(cached_file("x.txt")));
    // a.txt was not listed: it keeps its record.
    EXPECT_EQ(read(cache() + "/remote_filesystem.cache"),
              "1\n" + cache_line("dir/sub/b.bin", 201) + "\n" + cache_line("a.txt", 100) + "\n");
    // The record was rewritten: b.bin's server time went from 200 to 201, and listed entries come
    // before the unlisted a.txt.
    EXPECT_NE(cache_before, read(cache() + "/remote_filesystem.cache"));
}

TEST_F(RemoteFilesystemClientTest, RefusesNamesAndSizesThatWouldEscapeOrExhaust) {
    // Every name must be refused before anything is written; only the empty name is also checked
    // against its exact error text.
    const struct {
        const char *name;
        const char *error;
    } names[] = {
        {"", "Condition \"file == String()\" is true. Returning: ERR_CONNECTION_ERROR"},
        {"../evil", nullptr},
        {"a/../../evil", nullptr},
        {"a/..", nullptr},
        {"..\\evil", nullptr}, // The file layer turns backslashes into slashes.
    };
    for (const auto &n : names) {
        SCOPED_TRACE(n.name);
        RfsReply reply;
        reply.u32(1);
        reply.entry(n.name, 1);
        reply.content("bad");
        ErrorCapture capture;
        // A bad name fails the whole sync with ERR_CONNECTION_ERROR, whereas a body that fails
        // only skips its file.
        EXPECT_EQ(sync_with(reply), ERR_CONNECTION_ERROR);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message, "Invalid file name received from remote filesystem.");
        if (n.error) {
            EXPECT_EQ(capture.reports[0].error, n.error);
        }
        EXPECT_FALSE(exists(temp.path + "/evil"));
        // The refusal comes before the record is written, so each iteration starts without one.
        EXPECT_FALSE(exists(cache() + "/remote_filesystem.cache"));
    }

    // A size of 2 GiB or more is refused without being allocated.
    RfsReply reply;
    reply.u32(1);
    reply.entry("huge.bin", 1);
    // 1 << 40 bytes, far past the limit; no body follows, and the server then closes.
    reply.u64(uint64_t(1) << 40);
    ErrorCapture capture;
    EXPECT_EQ(sync_with(reply), OK);
    EXPECT_EQ(capture.single_error(), "Error retrieving file from remote filesystem: 'huge.bin'.");
    EXPECT_FALSE(exists(cached_file("huge.bin")));
    // The sync still writes a record, holding only the version line.
    EXPECT_EQ(read(cache() + "/remote_filesystem.cache"), "1\n");
}

TEST_F(RemoteFilesystemClientTest, CacheFileOddities) {
    first_sync();
    RfsReply empty;
    empty.u32(0);

    // A wrong version counts as no cache; nothing is deleted for it.
    write_cache_file("2\na.txt::100::1\n");
    RfsRequest request;
    ASSERT_EQ(sync_with(empty, &request), OK);
    // With its version rejected, the record lists nothing, as on a first run.
    EXPECT_EQ(request.file_list, "");
    EXPECT_TRUE(exists(cached_file("a.txt")));

    // A name holding "::" is stored, and ends the reading of the cache at its line.
    RfsReply odd;
    odd.u32(1);
    odd.entry("odd::name", 7);
    odd.content("odd");
    ASSERT_EQ(sync_with(odd), OK);
    // The odd line sits between two lines that match their copies. b.bin's absence from the list
    // below shows that reading stopped at the odd line rather than skipping it.
    write_cache_file("1\n" + cache_line("a.txt", 100) + "\nodd::name::7::1\n" + cache_line("dir/sub/b.bin", 200) +
                     "\n");
    ASSERT_EQ(sync_with(empty, &request), OK);
    EXPECT_EQ(request.file_list, "a.txt::100\n");
}

TEST_F(RemoteFilesystemClientTest, ConnectionFailures) {
    ErrorCapture capture;
    String path = String::utf8(cache().c_str());
    // A name that is not an IP literal fails at once, before any connection is tried.
    EXPECT_EQ(client.synchronize_with_server("no such host.invalid", 1, "", path), ERR_INVALID_PARAMETER);
    EXPECT_EQ(capture.single_error(), "Condition \"!ip.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER");

    // Nothing listens on the port of a server that has gone away.
    int port = 0;
    {
        RfsReply reply;
        // An empty reply: the worker reads zeros from the closed connection, sends nothing and
        // finishes.
        RfsTestServer server(reply);
        port = server.port;
        // Let its worker finish with a connection of our own.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        // Unblocks the worker's accept so the destructor's join returns, and the listener closes
        // with the server.
        connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
        close(fd);
    }
    capture.reports.clear();
    path = String::utf8(cache().c_str());
    // A refused connect returns ERR_CANT_CONNECT and leaves r_path as it was given.
    EXPECT_EQ(client.synchronize_with_server("127.0.0.1", port, "", path), ERR_CANT_CONNECT);
    ASSERT_FALSE(capture.reports.empty());
    EXPECT_EQ(capture.reports.back().message,
              "Connection to remote file server (127.0.0.1, port " + std::to_string(port) + ") failed.");
    EXPECT_EQ(rfs_text(path), cache());

    // A cache path that is a file cannot hold the cache: nothing is written elsewhere.
    FILE *f = fopen((temp.path + "/plain").c_str(), "w");
    fclose(f);
    capture.reports.clear();
    path = String::utf8((temp.path + "/plain").c_str());
    // The port is the same dead one, yet the result is ERR_FILE_CANT_OPEN, so the cache folder is
    // entered before the connection is tried.
    EXPECT_EQ(client.synchronize_with_server("127.0.0.1", port, "", path), ERR_FILE_CANT_OPEN);
    EXPECT_EQ(capture.reports.back().message,
              "Unable to enter the remote filesystem cache folder: '" + temp.path + "/plain'.");
}
