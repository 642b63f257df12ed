#include "core/error/error_capture.h"

#include "core/io/logger.h"
#include "core/object/script_backtrace.h"
#include "core/os/os.h"
#include "core/templates/local_vector.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// A platform that adds nothing to the base.
class TestOS : public OS {};

// Records what reaches it, for checking the fan-out.
class RecordingLogger : public Logger {
public:
    std::vector<std::string> *lines;
    std::string tag;
    int *destroyed;

    RecordingLogger(std::vector<std::string> *p_lines, const std::string &p_tag, int *p_destroyed)
        : lines(p_lines), tag(p_tag), destroyed(p_destroyed) {}

    void logv(const char *p_format, va_list p_list, bool p_err) override {
        char buffer[2048];
        vsnprintf(buffer, sizeof(buffer), p_format, p_list);
        lines->push_back(tag + (p_err ? " err " : " out ") + buffer);
    }

    ~RecordingLogger() override { (*destroyed)++; }
};

// Restores the process-wide switches that a test changes.
struct SwitchGuard {
    bool line = CoreGlobals::print_line_enabled;
    bool error = CoreGlobals::print_error_enabled;
    ~SwitchGuard() {
        CoreGlobals::print_line_enabled = line;
        CoreGlobals::print_error_enabled = error;
    }
};

const Vector<Ref<ScriptBacktrace>> no_backtraces;

} // namespace

TEST(OS, SingletonLivesWithTheObject) {
    EXPECT_EQ(OS::get_singleton(), nullptr);
    {
        TestOS os;
        EXPECT_EQ(OS::get_singleton(), &os);
        EXPECT_FALSE(os.is_stdout_verbose());
    }
    EXPECT_EQ(OS::get_singleton(), nullptr);
}

TEST(OS, PrintsThroughTheStandardStreamLogger) {
    TestOS os;
    testing::internal::CaptureStdout();
    os.print("%s=%d\n", "x", 42);
    os.print_rich("rich\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "x=42\nrich\n");

    testing::internal::CaptureStderr();
    os.printerr("bad %s\n", "thing");
    os.print_error("func", "core/file", 7, "Condition \"x\" is true.", "", false, Logger::ERROR_TYPE_ERROR,
                   no_backtraces);
    os.print_error("func", "core/file", 8, "code", "The reason.", false, Logger::ERROR_TYPE_WARNING, no_backtraces);
    os.print_error("f", "g", 9, "code", nullptr, false, Logger::ErrorType(7), no_backtraces);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad thing\n"
                                                      "ERROR: Condition \"x\" is true.\n"
                                                      "   at: func (core/file:7)\n"
                                                      "WARNING: The reason.\n"
                                                      "   at: func (core/file:8)\n"
                                                      "UNKNOWN ERROR: code\n"
                                                      "   at: f (g:9)\n");
}

TEST(OS, StreamSwitchesSilenceOutput) {
    SwitchGuard guard;
    TestOS os;
    const struct {
        const char *name;
        bool os_stdout;
        bool os_stderr;
        bool line_enabled;
        bool error_enabled;
        const char *expected_out;
        const char *expected_err;
    } cases[] = {
        {"all on", true, true, true, true, "o\n", "e\nERROR: c\n   at: f (g:1)\n"},
        {"OS stdout off", false, true, true, true, "", "e\nERROR: c\n   at: f (g:1)\n"},
        {"OS stderr off", true, false, true, true, "o\n", ""},
        {"lines off", true, true, false, true, "", "e\nERROR: c\n   at: f (g:1)\n"},
        {"errors off", true, true, true, false, "o\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        os.set_stdout_enabled(c.os_stdout);
        os.set_stderr_enabled(c.os_stderr);
        CoreGlobals::print_line_enabled = c.line_enabled;
        CoreGlobals::print_error_enabled = c.error_enabled;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        os.print("o\n");
        os.printerr("e\n");
        os.print_error("f", "g", 1, "c", "", false, Logger::ERROR_TYPE_ERROR, no_backtraces);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected_out);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected_err);
    }
}

TEST(OS, CompositeFansOutInOrderAndOwnsItsLoggers) {
    std::vector<std::string> lines;
    int destroyed = 0;
    {
        TestOS os;
        Vector<Logger *> loggers;
        loggers.push_back(memnew(RecordingLogger(&lines, "a", &destroyed)));
        os._set_logger(memnew(CompositeLogger(loggers)));
        os.add_logger(memnew(RecordingLogger(&lines, "b", &destroyed)));

        os.print("n=%d\n", 5);
        os.print_error("fn", "file", 3, "code", "why", false, Logger::ERROR_TYPE_SCRIPT, no_backtraces);
        // A message longer than any fixed buffer travels whole.
        const std::string long_text(700, 'z');
        os.printerr("%s", long_text.c_str());
        EXPECT_EQ(lines.size(), 8u);
        EXPECT_EQ(lines.back(), "b err " + long_text);
    }
    EXPECT_EQ(destroyed, 2);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "a out n=5\n");
    EXPECT_EQ(lines[1], "b out n=5\n");
    EXPECT_EQ(lines[2], "a err SCRIPT ERROR: why\n");
    EXPECT_EQ(lines[3], "a err    at: fn (file:3)\n");
    EXPECT_EQ(lines[4], "b err SCRIPT ERROR: why\n");
    EXPECT_EQ(lines[5], "b err    at: fn (file:3)\n");
}

TEST(OS, ErrorReportsGoThroughTheLoggerOnceOutputIsReady) {
    std::vector<std::string> lines;
    int destroyed = 0;
    TestOS os;
    Vector<Logger *> loggers;
    loggers.push_back(memnew(RecordingLogger(&lines, "r", &destroyed)));
    os._set_logger(memnew(CompositeLogger(loggers)));

    // Not ready: standard error only.
    testing::internal::CaptureStderr();
    _err_print_error("early", "file", 1, "Too early.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Too early.\n   at: early (file:1)\n");
    EXPECT_TRUE(lines.empty());

    ErrorCapture capture; // Marks the output ready.
    _err_print_error("late", "file", 2, "On time.", "Details.", false, ERR_HANDLER_WARNING);
    EXPECT_EQ(lines, (std::vector<std::string>{"r err WARNING: Details.\n", "r err    at: late (file:2)\n"}));
    EXPECT_EQ(capture.single_error(), "On time.");
}

TEST(OS, VerboseWarningsNeedTheVerboseFlag) {
    TestOS os;
    ErrorCapture capture;
    LocalVector<int> v{1, 2, 3};
    v.reserve(1);
    EXPECT_TRUE(capture.reports.empty());
    os.set_stdout_verbose(true);
    v.reserve(1);
    EXPECT_EQ(capture.single_error(),
              "reserve() called with a capacity smaller than the current size. This is likely a mistake.");
    EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
}

TEST(OS, TicksAreMonotonic) {
    TestOS os;
    const uint64_t first = os.get_ticks_usec();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const uint64_t second = os.get_ticks_usec();
    EXPECT_GE(second - first, 3000u);
    EXPECT_LT(first, 1000000u); // Counted from the OS's creation.
    const uint64_t msec = os.get_ticks_msec();
    EXPECT_GE(msec, second / 1000);
}
