#include "core/error/error_capture.h"

#include "drivers/unix/file_access_unix_pipe.h"
#include "platform/macos/os_host.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

std::string pipe_test_text(const Vector<uint8_t> &p_bytes) {
    return std::string(reinterpret_cast<const char *>(p_bytes.ptr()), size_t(p_bytes.size()));
}

bool pipe_test_store(const Ref<FileAccess> &p_file, const std::string &p_text) {
    return p_file->store_buffer(reinterpret_cast<const uint8_t *>(p_text.data()), p_text.size());
}

bool pipe_test_is_fifo(const std::string &p_path) {
    struct stat st;
    return stat(p_path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

class FileAccessUnixPipeTest : public testing::Test {
protected:
    OS_Host os;
    // A name of this process's own under /tmp.
    std::string name = "zyrel-pipe-test-" + std::to_string(getpid());

    void SetUp() override { os.initialize(); }
    // Unlinking here cleans up when a test stops before the FIFO's creator removes it, and also
    // removes the regular file that one test makes.
    void TearDown() override {
        unlink(("/tmp/" + name + "_a").c_str());
        unlink(("/tmp/" + name + "-file").c_str());
    }
};

} // namespace

TEST_F(FileAccessUnixPipeTest, NamedPipeIsSharedAndRemovedByItsCreator) {
    const std::string fifo = "/tmp/" + name + "_a";
    Error err = FAILED;
    Ref<FileAccess> creator = FileAccess::open(String::utf8(("pipe://" + name + "/a").c_str()), FileAccess::READ, &err);
    ASSERT_EQ(err, OK);
    ASSERT_TRUE(creator.is_valid());
    EXPECT_TRUE(pipe_test_is_fifo(fifo));
    EXPECT_EQ(creator->get_path(), String::utf8(("pipe://" + name + "/a").c_str()));

    // "/" and "_" name the same FIFO; the mode flags do not matter.
    Ref<FileAccess> other = FileAccess::open(String::utf8(("pipe://" + name + "_a").c_str()), FileAccess::WRITE, &err);
    ASSERT_EQ(err, OK);

    ASSERT_TRUE(pipe_test_store(other, "hello"));
    ASSERT_TRUE(other->store_32(0xA1B2C3D4));
    // get_length counts the bytes waiting in the pipe: 5 for "hello" plus 4 for the 32-bit value,
    // giving 9.
    EXPECT_EQ(creator->get_length(), 9u);
    EXPECT_EQ(pipe_test_text(creator->get_buffer(5)), "hello");
    EXPECT_EQ(creator->get_error(), OK);
    EXPECT_EQ(creator->get_32(), 0xA1B2C3D4u);

    // Nothing waiting: a non-blocking read comes back short.
    uint8_t byte = 0;
    EXPECT_EQ(creator->get_buffer(&byte, 1), 0u);
    EXPECT_EQ(creator->get_error(), ERR_FILE_CANT_READ);

    other->close();
    // Closing the second object leaves the FIFO in place. Closing the object that created it
    // unlinks it.
    EXPECT_TRUE(pipe_test_is_fifo(fifo)) << "only the object that made the FIFO removes it";
    creator->close();
    EXPECT_FALSE(pipe_test_is_fifo(fifo));
    EXPECT_FALSE(creator->is_open());
}

TEST_F(FileAccessUnixPipeTest, NameTakenByAFileIsRefused) {
    const std::string file = "/tmp/" + name + "-file";
    FILE *f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("keep", f);
    fclose(f);

    ErrorCapture capture;
    Error err = OK;
    // A regular file with the pipe's name makes open fail with ERR_ALREADY_IN_USE and one report,
    // and the file's content "keep" stays untouched.
    EXPECT_TRUE(FileAccess::open(String::utf8(("pipe://" + name + "-file").c_str()), FileAccess::READ, &err).is_null());
    EXPECT_EQ(err, ERR_ALREADY_IN_USE);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error,
              "Condition \"!(((st.st_mode) & 0170000) == 0010000)\" is true. Returning: ERR_ALREADY_IN_USE");
    EXPECT_EQ(capture.reports[0].message, "Pipe name is already used by file.");
    EXPECT_EQ(FileAccess::get_file_as_string(String::utf8(file.c_str())), "keep");
}

TEST_F(FileAccessUnixPipeTest, MissingEndsAreRefused) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    Ref<FileAccessUnixPipe> read_only;
    read_only.instantiate();
    ASSERT_EQ(read_only->open_existing(ends[0], -1, false), OK);
    Ref<FileAccessUnixPipe> closed;
    closed.instantiate();
    uint8_t byte = 0;

    // read_only has no write end and closed was never opened. Each case runs under its own
    // ErrorCapture and must raise exactly one report, with the given condition text and message.
    const struct {
        const char *what;
        std::function<void()> call;
        const char *error;
        const char *message;
    } cases[] = {
        {"store without a write end", [&] { EXPECT_FALSE(read_only->store_buffer(&byte, 1)); },
         "Condition \"fd[1] < 0\" is true. Returning: false", "Pipe must be opened before use."},
        {"read when closed", [&] { EXPECT_EQ(closed->get_buffer(&byte, 1), uint64_t(-1)); },
         "Condition \"fd[0] < 0\" is true. Returning: -1", "Pipe must be opened before use."},
        {"length when closed", [&] { EXPECT_EQ(closed->get_length(), 0u); },
         "Condition \"fd[0] < 0\" is true. Returning: 0", "Pipe must be opened before use."},
        {"read into nothing", [&] { EXPECT_EQ(read_only->get_buffer(nullptr, 4), uint64_t(-1)); },
         "Condition \"!p_dst && p_length > 0\" is true. Returning: -1", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ErrorCapture capture;
        c.call();
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, c.error);
        EXPECT_EQ(capture.reports[0].message, c.message);
    }
    ::close(ends[1]);
}

TEST_F(FileAccessUnixPipeTest, ShortAndFullReadsOfInheritedEnds) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    Ref<FileAccessUnixPipe> reader;
    reader.instantiate();
    // false makes the reader non-blocking. After 2 of 3 bytes have been read, asking for 8 returns
    // the 1 byte left and sets ERR_FILE_CANT_READ, because nothing more is waiting.
    ASSERT_EQ(reader->open_existing(ends[0], -1, false), OK);
    EXPECT_EQ(reader->get_path(), String());
    Ref<FileAccessUnixPipe> writer;
    writer.instantiate();
    ASSERT_EQ(writer->open_existing(-1, ends[1], true), OK);
    EXPECT_TRUE(writer->is_open());

    ASSERT_TRUE(pipe_test_store(writer, "abc"));
    uint8_t buffer[8] = {};
    EXPECT_EQ(reader->get_buffer(buffer, 2), 2u);
    EXPECT_EQ(reader->get_error(), OK);
    EXPECT_EQ(reader->get_buffer(buffer, 8), 1u);
    EXPECT_EQ(buffer[0], 'c');
    EXPECT_EQ(reader->get_error(), ERR_FILE_CANT_READ);

    // An object holding only a write end releases it at close: the reader sees the end.
    writer->close();
    EXPECT_FALSE(writer->is_open());
    // fcntl failing on ends[1] shows that close released the descriptor. With no write end left,
    // read returns 0, meaning end of stream.
    EXPECT_EQ(fcntl(ends[1], F_GETFD), -1);
    EXPECT_EQ(read(ends[0], buffer, 1), 0);
}

TEST_F(FileAccessUnixPipeTest, WriteWithoutReaderFailsAndTheProcessGoesOn) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ::close(ends[0]);
    Ref<FileAccessUnixPipe> writer;
    writer.instantiate();
    ASSERT_EQ(writer->open_existing(-1, ends[1], true), OK);

    // With the default action a stray SIGPIPE would end this test's process.
    struct sigaction previous;
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    ASSERT_EQ(sigaction(SIGPIPE, &default_action, &previous), 0);

    // The read end was closed before the writer was made, so the write fails and sets
    // ERR_FILE_CANT_WRITE.
    EXPECT_FALSE(pipe_test_store(writer, "lost"));
    EXPECT_EQ(writer->get_error(), ERR_FILE_CANT_WRITE);

    // The previous action is restored. The checks then show the failed write left SIGPIPE neither
    // pending nor blocked, and left its action at SIG_DFL.
    struct sigaction after;
    sigaction(SIGPIPE, &previous, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_FALSE(sigismember(&mask, SIGPIPE));
}

// A writer thread and a reader thread share one blocking pipe; everything arrives in order.
TEST_F(FileAccessUnixPipeTest, BlockingTransferBetweenThreads) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    Ref<FileAccessUnixPipe> reader;
    reader.instantiate();
    ASSERT_EQ(reader->open_existing(ends[0], -1, true), OK);

    constexpr int COUNT = 50000; // Far more than the pipe holds: the writer has to wait.
    // The writer object exists only inside the thread. Its write end is released when the lambda
    // ends, and only then does the reader's loop see end of stream and stop.
    std::thread writer_thread([&] {
        Ref<FileAccessUnixPipe> writer;
        writer.instantiate();
        writer->open_existing(-1, ends[1], true);
        for (int i = 0; i < COUNT; i++) {
            writer->store_32(uint32_t(i) * 2654435761u);
        }
    });

    Vector<uint8_t> received;
    uint8_t chunk[4096];
    uint64_t got = 0;
    while ((got = reader->get_buffer(chunk, sizeof(chunk))) > 0) {
        const int64_t at = received.size();
        received.resize(at + int64_t(got));
        memcpy(received.ptrw() + at, chunk, got);
    }
    writer_thread.join();

    // 50000 values of 4 bytes each must arrive, 200000 bytes in all. Each value is rebuilt with
    // memcpy and compared in order, which shows nothing was lost or reordered across the blocking
    // waits.
    ASSERT_EQ(received.size(), int64_t(COUNT) * 4);
    for (int i = 0; i < COUNT; i++) {
        uint32_t value;
        memcpy(&value, received.ptr() + int64_t(i) * 4, 4);
        ASSERT_EQ(value, uint32_t(i) * 2654435761u) << i;
    }
}
