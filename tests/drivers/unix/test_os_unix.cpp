/*
 * Exercises the Unix host OS layer against the real system: text encoding, environment variables,
 * locale and time zone, clocks, entropy, working directory, dynamic libraries, child processes,
 * threads, the terminal logger and the user data folder. Most tests use a fixture that owns one
 * OS_Host and initialises it before each test, while the Thread and logger tests build their own
 * objects. Expected failures are checked through ErrorCapture, which collects the error reports
 * raised while it is in scope, so each capture is opened just around the calls it is meant to
 * observe. Tests that change process-wide state such as LANG, TZ or the working directory put it
 * back before returning.
 */
#include "core/error/error_capture.h"

#include "core/object/script_backtrace.h"
#include "core/os/thread.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "drivers/unix/unix_terminal_logger.h"
#include "platform/macos/os_host.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

// Converts through UTF-8 so gtest can compare and print engine strings as std::string.
std::string unix_test_text(const String &p_text) {
    return std::string(p_text.utf8().get_data());
}

// Copies into a std::vector so EXPECT_EQ can compare against the case tables and print a readable
// difference.
std::vector<uint8_t> unix_test_bytes(const Vector<uint8_t> &p_bytes) {
    return std::vector<uint8_t>(p_bytes.ptr(), p_bytes.ptr() + p_bytes.size());
}

// Each argument is decoded as UTF-8, so non-ASCII arguments keep their characters.
List<String> unix_test_args(std::initializer_list<const char *> p_args) {
    List<String> args;
    for (const char *arg : p_args) {
        args.push_back(String::utf8(arg));
    }
    return args;
}

// An initialised host OS for each test.
class OSUnixTest : public testing::Test {
protected:
    OS_Host os;
    void SetUp() override { os.initialize(); }
};

} // namespace

// Table driven: every case is encoded by two separate entry points that must agree byte for byte,
// then decoded back to the original text.
TEST_F(OSUnixTest, MultibyteConversionsThroughIconv) {
    const struct {
        const char *encoding;
        const char *utf8;
        std::vector<uint8_t> bytes; // Includes the encoded terminator.
    } cases[] = {
        {"ISO-8859-1", "A", {0x41, 0x00}},
        {"ISO-8859-1", "caf\xc3\xa9", {'c', 'a', 'f', 0xe9, 0x00}},
        {"CP1252", "\xe2\x80\x9cq\xe2\x80\x9d \xe2\x82\xac", {0x93, 'q', 0x94, ' ', 0x80, 0x00}},
        {"UTF-16LE", "h\xc3\xa9", {'h', 0, 0xe9, 0, 0, 0}},
        {"SHIFT_JIS", "\xe6\x97\xa5\xe6\x9c\xac", {0x93, 0xfa, 0x96, 0x7b, 0x00}},
        // Every character grows: the output buffer has to grow several times.
        {"UTF-32BE", "abcdefgh", {0, 0,   0, 'a', 0, 0,   0, 'b', 0, 0,   0, 'c', 0, 0,   0, 'd', 0, 0,
                                  0, 'e', 0, 0,   0, 'f', 0, 0,   0, 'g', 0, 0,   0, 'h', 0, 0,   0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.utf8);
        const String text = String::utf8(c.utf8);
        // The OS call and the String method are both checked, so they cannot drift apart.
        EXPECT_EQ(unix_test_bytes(os.string_to_multibyte(c.encoding, text)), c.bytes);
        EXPECT_EQ(unix_test_bytes(text.to_multibyte_char_buffer(c.encoding)), c.bytes);

        // The expected bytes, terminator included, become the input for the reverse conversion.
        Vector<uint8_t> encoded;
        for (uint8_t b : c.bytes) {
            encoded.push_back(b);
        }
        // The terminator converts back too and ends the decoded text.
        EXPECT_EQ(os.multibyte_to_string(c.encoding, encoded), text);
    }
}

// Three failure kinds, each with its own capture so the report count belongs to one call only.
TEST_F(OSUnixTest, MultibyteConversionFailures) {
    {
        ErrorCapture capture;
        // An unknown encoding yields an empty result and exactly one report.
        EXPECT_TRUE(os.string_to_multibyte("NO-SUCH-ENCODING", "x").is_empty());
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message, "Conversion failed: Unknown encoding");
    }
    {
        // The euro sign has no Latin-1 form.
        ErrorCapture capture;
        EXPECT_TRUE(os.string_to_multibyte("ISO-8859-1", String::utf8("\xe2\x82\xac")).is_empty());
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: PackedByteArray()");
        // rfind with position 0 succeeds only at the start, so this checks only the fixed prefix
        // of the message and not the reason after it.
        EXPECT_EQ(capture.reports[0].message.rfind("Conversion failed: ", 0), 0u);
    }
    {
        ErrorCapture capture;
        Vector<uint8_t> invalid;
        invalid.push_back(0xff);
        // A lone 0xff byte is never valid UTF-8, so decoding gives an empty string and one report.
        EXPECT_TRUE(os.multibyte_to_string("UTF-8", invalid).is_empty());
        EXPECT_EQ(capture.reports.size(), 1u);
    }
}

TEST_F(OSUnixTest, EnvironmentVariables) {
    // A non-ASCII value checks that the value survives the round trip through the process
    // environment.
    os.set_environment("ZYREL_TEST_VAR", String::utf8("v\xc3\xa4lue"));
    EXPECT_TRUE(os.has_environment("ZYREL_TEST_VAR"));
    EXPECT_EQ(os.get_environment("ZYREL_TEST_VAR"), String::utf8("v\xc3\xa4lue"));
    os.unset_environment("ZYREL_TEST_VAR");
    EXPECT_FALSE(os.has_environment("ZYREL_TEST_VAR"));
    EXPECT_TRUE(os.get_environment("ZYREL_TEST_VAR").is_empty());

    // Both an empty name and a name containing '=' are refused with the same message, one report
    // each.
    for (const char *bad : {"", "A=B"}) {
        SCOPED_TRACE(bad);
        ErrorCapture capture;
        os.set_environment(bad, "x");
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message,
                  "Invalid environment variable name '" + std::string(bad) + "', cannot be empty or include '='.");
    }
    // Confirms the refused "A=B" did not set a variable named A.
    EXPECT_FALSE(os.has_environment("A"));
}

TEST_F(OSUnixTest, LocaleAndTimeZone) {
    // The values are copied into std::string because the pointer getenv returns can be invalidated
    // by later setenv calls.
    const char *saved_lang = getenv("LANG");
    const std::string lang = saved_lang ? saved_lang : "";
    const char *saved_tz = getenv("TZ");
    const std::string tz = saved_tz ? saved_tz : "";

    setenv("LANG", "de_DE.UTF-8", 1);
    // The encoding suffix is dropped and the language is the part before the underscore.
    EXPECT_EQ(unix_test_text(os.get_locale()), "de_DE");
    EXPECT_EQ(unix_test_text(os.get_locale_language()), "de");
    unsetenv("LANG");
    // With LANG unset the locale falls back to "en".
    EXPECT_EQ(unix_test_text(os.get_locale()), "en");

    const struct {
        const char *tz;
        int bias;
        const char *name;
    } zones[] = {
        {"NST3:30", -210, "NST"},
        {"IST-5:30", 330, "IST"},
        {"UTC0", 0, "UTC"},
    };
    for (const auto &z : zones) {
        SCOPED_TRACE(z.tz);
        setenv("TZ", z.tz, 1);
        // tzset makes the C library reread TZ before the zone is queried.
        tzset();
        const OS::TimeZoneRecord info = os.get_time_zone_info();
        EXPECT_EQ(info.bias, z.bias);
        EXPECT_EQ(unix_test_text(info.name), z.name);
    }

    const OS::DateTimeRecord utc = os.get_datetime(true);
    const double now = os.get_unix_time();
    EXPECT_GE(utc.year, 2024);
    EXPECT_GE(utc.month, 1);
    EXPECT_LE(utc.month, 12);
    EXPECT_LE(utc.weekday, 6);
    // Worked example: a Unix time of 1700000125 gives 125 % 60 = 5, so utc.second must be 5 give
    // or take one, allowing a second boundary to fall between the two calls.
    EXPECT_NEAR(double(int64_t(now) % 60), double(utc.second), 1.0);

    if (saved_lang) {
        setenv("LANG", lang.c_str(), 1);
    }
    if (saved_tz) {
        setenv("TZ", tz.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(OSUnixTest, ClockEntropyAndWorkingDirectory) {
    const uint64_t before = os.get_ticks_usec();
    os.delay_usec(3000);
    // The delay must last at least the 3000 microseconds asked for; longer is allowed.
    EXPECT_GE(os.get_ticks_usec() - before, 3000u);
    // The tick counter is measured from initialisation, so a fresh fixture reads under ten
    // seconds.
    EXPECT_LT(before, 10000000u); // Counted from initialize_core.

    uint8_t buffer[600] = {};
    EXPECT_EQ(os.get_entropy(buffer, 600), OK);
    int nonzero_tail = 0;
    // 600 bytes is 512 plus 88, and only the final 88 are checked for any nonzero byte.
    for (int i = 512; i < 600; i++) {
        nonzero_tail += buffer[i] != 0;
    }
    EXPECT_GT(nonzero_tail, 0); // The last, partial piece is filled too.
    // A zero-length request still succeeds.
    EXPECT_EQ(os.get_entropy(buffer, 0), OK);

    // The starting directory is saved so it can be restored after the changes below.
    const String cwd = os.get_cwd();
    EXPECT_EQ(os.set_cwd("/"), OK);
    EXPECT_EQ(unix_test_text(os.get_cwd()), "/");
    EXPECT_EQ(os.set_cwd("/no/such/dir"), ERR_CANT_OPEN);
    EXPECT_EQ(os.set_cwd(cwd), OK);

    EXPECT_EQ(os.get_process_id(), int(getpid()));
    EXPECT_EQ(unix_test_text(os.get_name()), "Unix");
    EXPECT_EQ(unix_test_text(os.get_temp_path()), "/tmp");
    // The memory dictionary is checked through its "physical" and "stack" keys.
    const Dictionary info = os.get_memory_info();
    EXPECT_GT(int64_t(info["physical"]), 0);
    EXPECT_GT(int64_t(info["stack"]), 0);
    EXPECT_TRUE(os.get_executable_path().length() > 0);
}

TEST_F(OSUnixTest, DynamicLibraries) {
    // This path fits a multiarch x86_64 Linux layout; elsewhere the ASSERT stops the test.
    const char *libm = "/lib/x86_64-linux-gnu/libm.so.6";
    void *handle = nullptr;
    ASSERT_EQ(os.open_dynamic_library(libm, handle), OK);
    void *symbol = nullptr;
    EXPECT_EQ(os.get_dynamic_library_symbol_handle(handle, "cos", symbol), OK);
    EXPECT_NE(symbol, nullptr);
    {
        ErrorCapture capture;
        // The optional flag turns a missing symbol into a silent ERR_CANT_RESOLVE, while the
        // non-optional call below raises exactly one error.
        EXPECT_EQ(os.get_dynamic_library_symbol_handle(handle, "no_such_symbol", symbol, true), ERR_CANT_RESOLVE);
        EXPECT_TRUE(capture.reports.empty());
        EXPECT_EQ(os.get_dynamic_library_symbol_handle(handle, "no_such_symbol", symbol, false), ERR_CANT_RESOLVE);
        EXPECT_EQ(capture.single_error(), "Condition \"!p_optional\" is true. Returning: ERR_CANT_RESOLVE");
    }
    EXPECT_EQ(os.close_dynamic_library(handle), OK);

    ErrorCapture capture;
    // A library that cannot be found gives ERR_FILE_NOT_FOUND and one report.
    EXPECT_EQ(os.open_dynamic_library("no_such_library.so", handle), ERR_FILE_NOT_FOUND);
    EXPECT_EQ(capture.reports.size(), 1u);
}

// Runs real child processes and reads what they print and how they end.
TEST_F(OSUnixTest, ExecuteCapturesOutputAndExitCode) {
    String output;
    int exit_code = -1;
    // Characters a shell would act on reach the program unchanged.
    const char *tricky = "a \"b\" $HOME `id` 'c' \\d; e";
    // printf receives the format and arguments as separate argv entries, so quotes, $, backticks
    // and ';' are printed literally.
    ASSERT_EQ(os.execute("printf", unix_test_args({"%s|\\n%s\\n", tricky, "two"}), &output, &exit_code), OK);
    EXPECT_EQ(unix_test_text(output), std::string(tricky) + "|\ntwo\n");
    EXPECT_EQ(exit_code, 0);

    const List<String> both = unix_test_args({"-c", "echo out; echo err >&2; exit 3"});
    output = String();
    // The fifth argument chooses whether standard error is merged into the captured output: off
    // here, on below.
    ASSERT_EQ(os.execute("sh", both, &output, &exit_code, false), OK);
    EXPECT_EQ(unix_test_text(output), "out\n");
    // The script's own exit status reaches exit_code even with capture on.
    EXPECT_EQ(exit_code, 3);
    output = String();
    ASSERT_EQ(os.execute("sh", both, &output, &exit_code, true), OK);
    EXPECT_EQ(unix_test_text(output), "out\nerr\n");

    // Without capture the exit status still comes back.
    exit_code = -1;
    EXPECT_EQ(os.execute("sh", unix_test_args({"-c", "exit 7"}), nullptr, &exit_code), OK);
    EXPECT_EQ(exit_code, 7);

    // A program that cannot start kills its child: the raw status of SIGKILL.
    testing::internal::CaptureStderr();
    // execute still returns OK; the failure is printed by the child to standard error and seen
    // only through the status.
    EXPECT_EQ(os.execute("/no/such/program", List<String>(), nullptr, &exit_code), OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not create child process: /no/such/program\n");
    EXPECT_EQ(exit_code, 9);
}

TEST_F(OSUnixTest, CreatedProcessesAreTracked) {
    int64_t pid = 0;
    // The child lives about 0.3 seconds, long enough to be seen running before it ends with status
    // 5.
    ASSERT_EQ(os.create_process("sh", unix_test_args({"-c", "sleep 0.3; exit 5"}), &pid), OK);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(os.is_process_running(pid));
    // -1 stands for an exit code not yet known while the child runs.
    EXPECT_EQ(os.get_process_exit_code(pid), -1);
    // Polls every 10 ms for at most 200 rounds, about two seconds, stopping as soon as the child
    // has ended.
    for (int i = 0; i < 200 && os.is_process_running(pid); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(os.is_process_running(pid));
    EXPECT_EQ(os.get_process_exit_code(pid), 5);
    EXPECT_EQ(os.get_process_exit_code(pid), 5); // Answered from the record.

    int64_t sleeper = 0;
    ASSERT_EQ(os.create_process("sleep", unix_test_args({"10"}), &sleeper), OK);
    EXPECT_EQ(os.kill(sleeper), OK);
    {
        ErrorCapture capture;
        // After a kill, the running check raises one report whose message starts with the pid and
        // the errno text.
        EXPECT_FALSE(os.is_process_running(sleeper));
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message.rfind("Thread " + std::to_string(sleeper) + " exited with errno: ", 0),
                  0u);
    }
    // A pid this process never created is refused rather than signalled.
    EXPECT_EQ(os.kill(999999999), ERR_INVALID_PARAMETER);

    ErrorCapture capture;
    EXPECT_FALSE(os.is_process_running(1)); // Not a child of this process.
    EXPECT_EQ(capture.reports.size(), 1u);
}

TEST(Thread, StartJoinAndIds) {
    struct Shared {
        // Atomic because the started thread writes it while the main thread later reads it.
        std::atomic<Thread::ID> seen{0};
    } shared;
    Thread first;
    Thread second;
    const Thread::ID a =
        first.start([](void *p) { static_cast<Shared *>(p)->seen = Thread::get_caller_id(); }, &shared);
    EXPECT_NE(a, Thread::UNASSIGNED_ID);
    first.wait_to_finish();
    EXPECT_EQ(shared.seen.load(), a);
    // After wait_to_finish the object counts as not started and may be started again.
    EXPECT_FALSE(first.is_started());

    const Thread::ID b = second.start([](void *) {}, nullptr);
    // Ids are handed out in increasing order, so a later thread gets a larger id.
    EXPECT_GT(b, a);
    {
        ErrorCapture capture;
        // Starting a Thread that is still running is refused with UNASSIGNED_ID and an error.
        EXPECT_EQ(second.start([](void *) {}, nullptr), Thread::UNASSIGNED_ID);
        EXPECT_EQ(capture.reports.at(0).message,
                  "A Thread object has been re-started without wait_to_finish() having been called on it.");
    }
    second.wait_to_finish();

    ErrorCapture capture;
    Thread idle;
    // Waiting on a Thread that was never started reports the unassigned id condition.
    idle.wait_to_finish();
    EXPECT_EQ(capture.single_error(), "Condition \"id == UNASSIGNED_ID\" is true.");

    // A thread created elsewhere gets a fresh id of its own.
    Thread::ID foreign = 0;
    // A thread not made through Thread still gets an id when it first asks, larger than any given
    // before.
    std::thread([&foreign]() { foreign = Thread::get_caller_id(); }).join();
    EXPECT_GT(foreign, b);
}

TEST(Thread, SelfJoinIsRefusedAndNamesStayOnTheirThread) {
    struct Shared {
        Thread thread;
        std::atomic<bool> done{false};
        std::string error;
        Error name_result = FAILED;
        Error long_name_result = OK;
    } shared;
    // The worker tries to join itself, which is refused, then names itself; results travel back
    // through the shared struct.
    shared.thread.start(
        [](void *p) {
            Shared *s = static_cast<Shared *>(p);
            ErrorCapture capture;
            s->thread.wait_to_finish();
            s->error = capture.single_error();
            s->name_result = Thread::set_name("worker");
            // Linux limits thread names to 16 bytes including the terminator, so this longer name
            // is refused with ERR_INVALID_PARAMETER.
            s->long_name_result = Thread::set_name("a name far too long for the system");
            s->done = true;
        },
        &shared);
    shared.thread.wait_to_finish();
    EXPECT_EQ(shared.error, "Condition \"id == get_caller_id()\" is true.");
    EXPECT_EQ(shared.name_result, OK);
    EXPECT_EQ(shared.long_name_result, ERR_INVALID_PARAMETER);
    char name[32] = {};
    // The name set on the worker does not show up on the main thread.
    pthread_getname_np(pthread_self(), name, sizeof(name));
    EXPECT_NE(std::string(name), "worker");
}

TEST(UnixTerminalLogger, PlainReportsWhenNotATerminal) {
    // The expected text is the plain form, so the test runs only when standard output is not a
    // terminal.
    if (isatty(fileno(stdout))) {
        GTEST_SKIP() << "standard output is a terminal";
    }
    UnixTerminalLogger logger;
    const Vector<Ref<ScriptBacktrace>> no_backtraces;
    testing::internal::CaptureStderr();
    // A non-empty rationale is printed after the label; for the empty and null rationales below
    // the code is printed instead.
    logger.log_error("fn", "file.cpp", 4, "code", "why", false, Logger::ERROR_TYPE_WARNING, no_backtraces);
    // ErrorType(7) is outside the named types and is labelled UNKNOWN ERROR.
    logger.log_error("fn", "file.cpp", 5, "code", "", false, Logger::ErrorType(7), no_backtraces);
    logger.log_error("fn", "file.cpp", 6, "code", nullptr, false, Logger::ERROR_TYPE_SHADER, no_backtraces);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: why\n"
                                                      "     at: fn (file.cpp:4)\n"
                                                      "UNKNOWN ERROR: code\n"
                                                      "           at: fn (file.cpp:5)\n"
                                                      "SHADER ERROR: code\n"
                                                      "          at: fn (file.cpp:6)\n");
}

namespace {

// Keeps user data under a scratch folder and records what would be opened.
class ScratchDataOS : public OS_Host {
public:
    // Set by the test after initialize to a fresh temporary folder.
    String data_path;
    // The last URI passed to shell_open, so the test can read it instead of launching anything.
    String opened;

    String get_data_path() const override { return data_path; }
    Error shell_open(const String &p_uri) override {
        opened = p_uri;
        return OK;
    }
};

} // namespace

TEST(OSUnixUserData, DirectoryIsCreatedAndTheLockFileRemoved) {
    ScratchDataOS os;
    os.initialize();
    // mkdtemp replaces the X characters in place, so scratch then holds the created folder's path.
    char scratch[] = "/tmp/zyrel_userdata_XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    os.data_path = scratch;

    // The user data dir is the data path followed by a fixed subpath.
    const std::string user_dir = std::string(scratch) + "/zyrel/app_userdata/[unnamed project]";
    EXPECT_EQ(unix_test_text(os.get_user_data_dir()), user_dir);
    os.ensure_user_data_dir();
    struct stat info;
    ASSERT_EQ(stat(user_dir.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    os.ensure_user_data_dir(); // Already there: nothing happens.

    const std::string lock = user_dir + "/.recovery_mode_lock";
    FILE *f = fopen(lock.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // remove_lock_file deletes the lock inside the user data dir; the failing stat shows it is
    // gone.
    os.remove_lock_file();
    EXPECT_NE(stat(lock.c_str(), &info), 0);

    // A file shows its folder; a folder shows itself.
    EXPECT_EQ(os.shell_show_in_file_manager(String::utf8(("file://" + user_dir).c_str())), OK);
    // A folder URI is passed to shell_open unchanged.
    EXPECT_EQ(unix_test_text(os.opened), "file://" + user_dir);
    EXPECT_EQ(os.shell_show_in_file_manager(String::utf8((user_dir + "/save.dat").c_str())), OK);
    EXPECT_EQ(unix_test_text(os.opened), "file://" + user_dir);

    // The scratch tree is removed through execute before the failure case.
    EXPECT_EQ(os.execute("rm", unix_test_args({"-r", scratch})), OK);

    // A folder that cannot be made is reported.
    os.data_path = "/proc/no_such_dir";
    ErrorCapture capture;
    os.ensure_user_data_dir();
    // Only the last report is checked, so earlier reports from the same call do not matter.
    ASSERT_FALSE(capture.reports.empty());
    EXPECT_EQ(capture.reports.back().message,
              "Error attempting to create data dir: /proc/no_such_dir/zyrel/app_userdata/[unnamed project].");
}
