/*
 * Tests OS_Host::execute_with_pipe, which starts a program and returns a Dictionary with the keys
 * "stdio", "stderr" and "pid", in that order. The first two hold FileAccess objects connected to
 * the child's streams. The helpers build argument lists, read a pipe until its writer closes, and
 * write raw text. The fixture's ends_within polls is_process_running, because the tests wait for
 * children to exit instead of blocking on them. The cases cover echoing through cat, arguments
 * passed without a shell, non-blocking pipes, a program that cannot start, and pipe descriptors
 * not leaking into later children.
 */
#include "core/error/error_capture.h"

#include "core/io/file_access.h"
#include "core/variant/dictionary.h"
#include "platform/macos/os_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

List<String> exec_pipe_args(std::initializer_list<const char *> p_args) {
    List<String> args;
    for (const char *arg : p_args) {
        args.push_back(String::utf8(arg));
    }
    return args;
}

// Everything the pipe gives until its writer closes (blocking pipes).
std::string exec_pipe_read_all(const Ref<FileAccess> &p_pipe) {
    std::string text;
    uint8_t chunk[256];
    uint64_t got = 0;
    // With blocking pipes each call waits for data, and a return of 0 means the child closed its
    // end, which is the only way the loop stops.
    while ((got = p_pipe->get_buffer(chunk, sizeof(chunk))) > 0) {
        text.append(reinterpret_cast<const char *>(chunk), got);
    }
    return text;
}

bool exec_pipe_store(const Ref<FileAccess> &p_pipe, const std::string &p_text) {
    return p_pipe->store_buffer(reinterpret_cast<const uint8_t *>(p_text.data()), p_text.size());
}

class ExecuteWithPipeTest : public testing::Test {
protected:
    OS_Host os;
    void SetUp() override { os.initialize(); }

    // Polls every 10 ms and checks once more after the last sleep. With p_msec = 5000 that is up
    // to 500 checks in the loop plus a final one, returning true as soon as the process is gone.
    bool ends_within(int64_t p_pid, int p_msec) {
        for (int waited = 0; waited < p_msec; waited += 10) {
            if (!os.is_process_running(p_pid)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !os.is_process_running(p_pid);
    }
};

} // namespace

// cat echoes whatever arrives, so get_line returns each stored line without its terminator.
// store_line adds the terminator itself, and non-ASCII UTF-8 text round-trips unchanged.
TEST_F(ExecuteWithPipeTest, FeedsInputAndReadsOutputOfACat) {
    Dictionary result = os.execute_with_pipe("/bin/cat", List<String>());
    ASSERT_EQ(result.size(), 3);
    const Array keys = result.keys();
    EXPECT_EQ(keys[0], Variant("stdio"));
    EXPECT_EQ(keys[1], Variant("stderr"));
    EXPECT_EQ(keys[2], Variant("pid"));
    Ref<FileAccess> io = result["stdio"];
    ASSERT_TRUE(io.is_valid());
    const int64_t pid = result["pid"];
    EXPECT_TRUE(os.is_process_running(pid));

    ASSERT_TRUE(exec_pipe_store(io, "line one\n"));
    EXPECT_EQ(io->get_line(), "line one");
    ASSERT_TRUE(io->store_line(String::utf8("zwei \xc3\xa9")));
    EXPECT_EQ(io->get_line(), String::utf8("zwei \xc3\xa9"));

    // Closing the object closes the child's input: cat ends normally.
    io->close();
    ASSERT_TRUE(ends_within(pid, 5000));
    EXPECT_EQ(os.get_process_exit_code(pid), 0);
}

TEST_F(ExecuteWithPipeTest, ArgumentsReachTheProgramUnchanged) {
    // Every shell-special character here would be rewritten by a shell. printf printing them
    // exactly shows that each list entry reaches the program as one argument, and that the program
    // is found by name without any shell.
    const char *tricky = "a \"b\" $HOME `id` 'c' \\d; e | f";
    Dictionary result = os.execute_with_pipe("printf", exec_pipe_args({"%s|%s", tricky, "*"}));
    Ref<FileAccess> io = result["stdio"];
    Ref<FileAccess> err = result["stderr"];
    ASSERT_TRUE(io.is_valid() && err.is_valid());
    EXPECT_EQ(exec_pipe_read_all(io), std::string(tricky) + "|*");
    EXPECT_EQ(exec_pipe_read_all(err), "");
    EXPECT_TRUE(ends_within(result["pid"], 5000));
}

// The third argument false makes the pipes non-blocking. A read with nothing waiting returns 0 and
// sets ERR_FILE_CANT_READ instead of waiting.
TEST_F(ExecuteWithPipeTest, NonBlockingPipesReturnAtOnce) {
    Dictionary result = os.execute_with_pipe("/bin/cat", List<String>(), false);
    Ref<FileAccess> io = result["stdio"];
    ASSERT_TRUE(io.is_valid());
    uint8_t byte = 0;
    EXPECT_EQ(io->get_buffer(&byte, 1), 0u);
    EXPECT_EQ(io->get_error(), ERR_FILE_CANT_READ);

    ASSERT_TRUE(exec_pipe_store(io, "x"));
    uint64_t got = 0;
    // The echo arrives asynchronously, so the read is retried every 10 ms, for at most 500 tries,
    // until the byte appears.
    for (int i = 0; i < 500 && got == 0; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        got = io->get_buffer(&byte, 1);
    }
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(byte, 'x');
    io->close();
    EXPECT_TRUE(ends_within(result["pid"], 5000));
}

// A launch failure still returns all three keys. The message arrives on the error pipe, and the
// pid belongs to a process that ends by itself.
TEST_F(ExecuteWithPipeTest, ProgramThatCannotStartReportsOnItsErrorPipe) {
    Dictionary result = os.execute_with_pipe("/no/such/program", List<String>());
    ASSERT_EQ(result.size(), 3);
    Ref<FileAccess> err = result["stderr"];
    ASSERT_TRUE(err.is_valid());
    EXPECT_EQ(exec_pipe_read_all(err), "Could not create child process: /no/such/program\n");
    EXPECT_TRUE(ends_within(result["pid"], 5000));

    // The error pipe has no write end.
    ErrorCapture capture;
    EXPECT_FALSE(exec_pipe_store(err, "x"));
    EXPECT_EQ(capture.single_error(), "Condition \"fd[1] < 0\" is true. Returning: false");
}

// A child started later must not inherit the input of an earlier one: cat would
// then never see its input end while the later child lives.
TEST_F(ExecuteWithPipeTest, PipesDoNotLeakIntoOtherChildren) {
    Dictionary cat = os.execute_with_pipe("/bin/cat", List<String>());
    Dictionary sleeper = os.execute_with_pipe("sleep", exec_pipe_args({"30"}));
    const int64_t sleeper_pid = sleeper["pid"];
    Ref<FileAccess> io = cat["stdio"];
    ASSERT_TRUE(io.is_valid());
    io->close();
    EXPECT_TRUE(ends_within(cat["pid"], 5000));
    // cat having ended shows that its input reached end-of-stream even while the later child
    // lived. The sleeper is then killed so it does not outlive the test.
    EXPECT_TRUE(os.is_process_running(sleeper_pid));
    EXPECT_EQ(os.kill(sleeper_pid), OK);
}
