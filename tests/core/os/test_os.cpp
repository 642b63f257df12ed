/*
 * Drives the OS base class through TestOS, a platform that stubs each abstract method, records
 * process starts and runs a fake clock. The tests cover printing and logger fan-out, error
 * routing, default answers, command-line handling, directory naming, feature lookup, frame pacing
 * and MIDI input. Constructing an OS makes it the singleton, so the tests create one at a time and
 * let it go at scope end. Process-wide state the tests touch is put back by guards or reset at the
 * end: the print switches, the project-setting hooks and OS::target_ticks. RecordingLogger writes
 * into a caller-owned vector and counts its destruction so ownership by the OS can be checked.
 */
#include "core/error/error_capture.h"

#include "core/io/logger.h"
#include "core/object/script_backtrace.h"
#include "core/os/midi_driver.h"
#include "core/os/os.h"
#include "core/templates/local_vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "platform/macos/os_host.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// A platform that implements only what the base leaves abstract, and records
// the process starts the base forwards.
class TestOS : public OS {
public:
    String started_path;
    int starts = 0;
    uint64_t now_usec = 0;
    uint64_t slept_usec = 0;

    void initialize() override {}
    void initialize_joypads() override {}
    void set_main_loop(MainLoop *p_main_loop) override {}
    void delete_main_loop() override {}
    void finalize() override {}
    void finalize_core() override {}
    // Gives has_feature a platform-specific name, own_feature, to find in the internal-feature
    // step.
    bool _check_internal_feature_support(const String &p_feature) override { return p_feature == "own_feature"; }
    Vector<String> get_video_adapter_driver_info() const override { return Vector<String>(); }
    String get_stdin_string(int64_t p_buffer_size) override { return String(); }
    Vector<uint8_t> get_stdin_buffer(int64_t p_buffer_size) override { return Vector<uint8_t>(); }
    Error get_entropy(uint8_t *r_buffer, int p_bytes) override { return FAILED; }
    Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe, int *r_exitcode,
                  bool read_stderr, Mutex *p_pipe_mutex, bool p_open_console) override {
        return FAILED;
    }
    // Records the path and counts the call. A request for a console fails, so the OK results in
    // CommandLineAndInstances show that both callers ask for none.
    Error create_process(const String &p_path, const List<String> &p_arguments, int64_t *r_child_id,
                         bool p_open_console) override {
        started_path = p_path;
        starts++;
        return p_open_console ? FAILED : OK;
    }
    Error kill(const int64_t &p_pid) override { return FAILED; }
    bool is_process_running(const int64_t &p_pid) const override { return false; }
    int get_process_exit_code(const int64_t &p_pid) const override { return -1; }
    bool has_environment(const String &p_var) const override { return false; }
    String get_environment(const String &p_var) const override { return String(); }
    void set_environment(const String &p_var, const String &p_value) const override {}
    void unset_environment(const String &p_var) const override {}
    String get_name() const override { return "TestPlatform"; }
    String get_distribution_name() const override { return String(); }
    String get_version() const override { return "1.2"; }
    MainLoop *get_main_loop() const override { return nullptr; }
    DateTimeRecord get_datetime(bool p_utc) const override { return DateTimeRecord(); }
    TimeZoneRecord get_time_zone_info() const override { return TimeZoneRecord(); }
    // A fake clock: sleeping advances it exactly.
    void delay_usec(uint32_t p_usec) const override {
        // delay_usec is const in the base, so the fake clock is advanced through const_cast;
        // get_ticks_usec then sees exactly the time slept.
        const_cast<TestOS *>(this)->now_usec += p_usec;
        const_cast<TestOS *>(this)->slept_usec += p_usec;
    }
    uint64_t get_ticks_usec() const override { return now_usec; }
};

// Records what reaches it, for checking the fan-out.
class RecordingLogger : public Logger {
public:
    std::vector<std::string> *lines;
    std::string tag;
    int *destroyed;

    RecordingLogger(std::vector<std::string> *p_lines, const std::string &p_tag, int *p_destroyed)
        : lines(p_lines), tag(p_tag), destroyed(p_destroyed) {}

    // Formats into a 2048-byte buffer, which holds the 700-character message used below; vsnprintf
    // cuts anything longer.
    void logv(const char *p_format, va_list p_list, bool p_err) override {
        char buffer[2048];
        vsnprintf(buffer, sizeof(buffer), p_format, p_list);
        // Tags each line with the logger's name and stream so the order across loggers can be
        // checked.
        lines->push_back(tag + (p_err ? " err " : " out ") + buffer);
    }

    // Counts into a caller-owned int that outlives the logger, showing when its owner deletes it.
    ~RecordingLogger() override { (*destroyed)++; }
};

// Restores the process-wide switches that a test changes.
struct SwitchGuard {
    // The default member initializers read both switches when the guard is constructed.
    bool line = CoreGlobals::print_line_enabled;
    bool error = CoreGlobals::print_error_enabled;
    ~SwitchGuard() {
        CoreGlobals::print_line_enabled = line;
        CoreGlobals::print_error_enabled = error;
    }
};

// An empty backtrace list for the print_error calls.
const Vector<Ref<ScriptBacktrace>> no_backtraces;

} // namespace

TEST(OS, SingletonLivesWithTheObject) {
    // No OS exists between tests, so the singleton starts null.
    EXPECT_EQ(OS::get_singleton(), nullptr);
    {
        TestOS os;
        EXPECT_EQ(OS::get_singleton(), &os);
        // Verbose output defaults to off.
        EXPECT_FALSE(os.is_stdout_verbose());
    }
    EXPECT_EQ(OS::get_singleton(), nullptr);
}

TEST(OS, PrintsThroughTheStandardStreamLogger) {
    TestOS os;
    testing::internal::CaptureStdout();
    // The default logger writes formatted text to standard output unchanged.
    os.print("%s=%d\n", "x", 42);
    os.print_rich("rich\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "x=42\nrich\n");

    testing::internal::CaptureStderr();
    os.printerr("bad %s\n", "thing");
    // With an empty rationale the header line shows the code; the second line gives function, file
    // and line.
    os.print_error("func", "core/file", 7, "Condition \"x\" is true.", "", false, Logger::ERROR_TYPE_ERROR,
                   no_backtraces);
    // A non-empty rationale replaces the code in the header, and the warning type changes the
    // prefix.
    os.print_error("func", "core/file", 8, "code", "The reason.", false, Logger::ERROR_TYPE_WARNING, no_backtraces);
    // A null rationale counts as empty, and an error type outside the enum prints as UNKNOWN
    // ERROR.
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
    // A stream prints only when both its OS switch and its global switch are on. print uses stdout
    // and the line switch; printerr and print_error use stderr. Turning errors off silences both
    // stderr lines, while turning lines off silences only stdout.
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
        // Every case sets all four switches, so nothing carries over from the previous case.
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
        // The composite takes these logger pointers, and the OS then owns the composite.
        loggers.push_back(memnew(RecordingLogger(&lines, "a", &destroyed)));
        // _set_logger installs the composite and add_logger appends b after a, which fixes the
        // order of each fan-out.
        os._set_logger(memnew(CompositeLogger(loggers)));
        os.add_logger(memnew(RecordingLogger(&lines, "b", &destroyed)));

        os.print("n=%d\n", 5);
        // Each error becomes two lines per logger: the SCRIPT ERROR header and the location.
        os.print_error("fn", "file", 3, "code", "why", false, Logger::ERROR_TYPE_SCRIPT, no_backtraces);
        // A message longer than any fixed buffer travels whole.
        const std::string long_text(700, 'z');
        os.printerr("%s", long_text.c_str());
        // 2 print lines, 4 error lines and 2 printerr lines make 8.
        EXPECT_EQ(lines.size(), 8u);
        EXPECT_EQ(lines.back(), "b err " + long_text);
    }
    // Destroying the OS deletes the composite and both loggers it holds.
    EXPECT_EQ(destroyed, 2);
    // Checked after the OS is gone, since lines outlives it.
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
    // No ErrorCapture exists yet, so output is not marked ready and the report goes straight to
    // standard error, bypassing the logger.
    _err_print_error("early", "file", 1, "Too early.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Too early.\n   at: early (file:1)\n");
    EXPECT_TRUE(lines.empty());

    ErrorCapture capture; // Marks the output ready.
    // Now the warning reaches the logger with its rationale Details., while the capture records
    // the code On time.
    _err_print_error("late", "file", 2, "On time.", "Details.", false, ERR_HANDLER_WARNING);
    EXPECT_EQ(lines, (std::vector<std::string>{"r err WARNING: Details.\n", "r err    at: late (file:2)\n"}));
    EXPECT_EQ(capture.single_error(), "On time.");
}

TEST(OS, VerboseWarningsNeedTheVerboseFlag) {
    TestOS os;
    ErrorCapture capture;
    LocalVector<int> v{1, 2, 3};
    // Reserving less than the current size of 3 is the case LocalVector warns about, but only in
    // verbose mode.
    v.reserve(1);
    EXPECT_TRUE(capture.reports.empty());
    // With verbose on, the same call reports a warning.
    os.set_stdout_verbose(true);
    v.reserve(1);
    EXPECT_EQ(capture.single_error(),
              "reserve() called with a capacity smaller than the current size. This is likely a mistake.");
    EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
}

TEST(OS, TicksAreMonotonic) {
    // A real host OS, so after initialize the ticks come from the system clock.
    OS_Host os;
    os.initialize();
    const uint64_t first = os.get_ticks_usec();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const uint64_t second = os.get_ticks_usec();
    // At least the 3 ms slept; subtracting unsigned readings relies on ticks never going
    // backwards.
    EXPECT_GE(second - first, 3000u);
    EXPECT_LT(first, 1000000u); // Counted from the OS's creation.
    const uint64_t msec = os.get_ticks_msec();
    // Read after second, so msec is at least second converted to milliseconds.
    EXPECT_GE(msec, second / 1000);
}

namespace {

// Converts through UTF-8 so comparisons run on std::string and failures print readable text.
std::string os_test_text(const String &p_text) {
    return std::string(p_text.utf8().get_data());
}

// Places user data under a visible root, as a platform does under its data folder.
class UserDirOS : public TestOS {
public:
    // Overrides only the overload taking a folder name; the using line keeps the no-argument
    // get_user_data_dir visible, which C++ name hiding would otherwise remove.
    String get_user_data_dir(const String &p_user_dir) const override { return "DATA/" + p_user_dir; }
    using OS::get_user_data_dir;
};

// Installs project-setting readers for one test and removes them after.
struct SettingsHooksGuard {
    // The hook lambdas capture nothing and read these statics, which tests change between calls.
    static inline const char *name = "";
    static inline bool use_custom = false;
    static inline const char *custom = "";
    static inline int max_fps = 0;
    static inline uint32_t frame_delay = 0;

    SettingsHooksGuard() {
        OS::hooks.get_setting_text = [](const String &p_name) {
            // application/config/name returns the project name; any other text setting returns the
            // custom folder.
            return String::utf8(p_name == "application/config/name" ? name : custom);
        };
        OS::hooks.get_setting_bool = [](const String &p_name) { return use_custom; };
        OS::hooks.has_custom_feature = [](const String &p_name) { return p_name == "project_feature"; };
        OS::hooks.get_max_fps = []() { return max_fps; };
        OS::hooks.get_frame_delay_msec = []() { return frame_delay; };
    }
    // Resets every hook by assigning a default-constructed HigherLayerHooks.
    ~SettingsHooksGuard() { OS::hooks = OS::HigherLayerHooks(); }
};

} // namespace

TEST(OSBase, DefaultsOfAPlatformThatAddsNothing) {
    TestOS os;
    // With no overrides the base answers: cwd is ., set_cwd cannot open, and shell, trash and
    // process id are unavailable.
    EXPECT_EQ(os_test_text(os.get_cwd()), ".");
    EXPECT_EQ(os.set_cwd("/"), ERR_CANT_OPEN);
    EXPECT_EQ(os.shell_open("https://example.org"), ERR_UNAVAILABLE);
    EXPECT_EQ(os.move_to_trash("x"), FAILED);
    EXPECT_EQ(os.get_process_id(), -1);
    EXPECT_EQ(os_test_text(os.get_model_name()), "GenericDevice");
    EXPECT_EQ(os_test_text(os.get_locale()), "en");
    EXPECT_EQ(os_test_text(os.get_locale_language()), "en");
    // The identifier is the platform name in lower case: TestPlatform gives testplatform.
    EXPECT_EQ(os_test_text(os.get_identifier()), "testplatform");
    // The version alias falls back to get_version.
    EXPECT_EQ(os_test_text(os.get_version_alias()), "1.2");
    EXPECT_EQ(os_test_text(os.get_zyrel_dir_name()), "zyrel");
    EXPECT_TRUE(os.is_userfs_persistent());
    EXPECT_EQ(os.get_stdin_type(), OS::STD_HANDLE_UNKNOWN);
    EXPECT_EQ(os.get_stdout_type(), OS::STD_HANDLE_UNKNOWN);
    EXPECT_EQ(os.get_stderr_type(), OS::STD_HANDLE_UNKNOWN);
    EXPECT_EQ(os.get_low_processor_usage_mode_sleep_usec(), 10000);
    // The worker count defaults to the processor count.
    EXPECT_EQ(os.get_default_worker_thread_count(), os.get_processor_count());
    EXPECT_GT(os.get_processor_count(), 0);
    void *handle = nullptr;
    EXPECT_EQ(os.open_dynamic_library("x", handle), ERR_UNAVAILABLE);

    const Dictionary info = os.get_memory_info();
    // Each memory figure is -1 when the platform reports nothing.
    EXPECT_EQ(os_test_text(Variant(info).stringify()),
              "{ \"physical\": -1, \"free\": -1, \"available\": -1, \"stack\": -1 }");
}

TEST(OSBase, CommandLineAndInstances) {
    TestOS os;
    List<String> args;
    args.push_back("--verbose");
    List<String> user_args;
    user_args.push_back("level2");
    // The path holds non-ASCII UTF-8 bytes, and the stored path must equal their UTF-8 decoding.
    os.set_cmdline("/opt/g\xc3\xa4me/run", args, user_args);
    EXPECT_EQ(os.get_executable_path(), String::utf8("/opt/g\xc3\xa4me/run"));
    EXPECT_EQ(os.get_cmdline_args().size(), 1);
    EXPECT_EQ(os_test_text(os.get_cmdline_user_args().front()->get()), "level2");
    // create_instance starts the stored executable path with the given arguments.
    EXPECT_EQ(os.create_instance(args), OK);
    EXPECT_EQ(os.started_path, String::utf8("/opt/g\xc3\xa4me/run"));
    // open_with_program starts the named program instead; starts reaches 2, one per call.
    EXPECT_EQ(os.open_with_program("/usr/bin/viewer", args), OK);
    EXPECT_EQ(os_test_text(os.started_path), "/usr/bin/viewer");
    EXPECT_EQ(os.starts, 2);
}

TEST(OSBase, SafeDirNames) {
    TestOS os;
    // Without allow_paths, separators and reserved characters become -, a lone . becomes dot and
    // .. becomes twodots after trimming, and trailing dots are dropped. With allow_paths,
    // backslashes turn into slashes, repeated slashes merge and a .. segment becomes -.
    const struct {
        const char *name;
        bool allow_paths;
        const char *expected;
    } cases[] = {
        {"a:b*c", false, "a-b-c"},     {" . ", false, "dot"},
        {"..", false, "twodots"},      {"x/y", false, "x-y"},
        {"x\\y", false, "x-y"},        {"name...", false, "name"},
        {"q?\"<>|", false, "q-----"},  {"a\\b//c", true, "a/b/c"},
        {"up/../x", true, "up/-/x"},   {" spaced/dir ", true, "spaced/dir"},
        {"My Game", false, "My Game"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os_test_text(os.get_safe_dir_name(c.name, c.allow_paths)), c.expected);
    }
}

TEST(OSBase, UserDataDirFollowsTheProjectSettings) {
    UserDirOS os;
    // Without hooks there is no project name, so the default folder under zyrel/app_userdata is
    // used.
    EXPECT_EQ(os_test_text(os.get_user_data_dir()), "DATA/zyrel/app_userdata/[unnamed project]");

    // From here the hooks answer from the static fields each case sets.
    SettingsHooksGuard guard;
    // A custom folder is used only when its setting is on and a project name exists. It allows
    // paths, so Studio\Game becomes Studio/Game, and an empty custom folder puts the sanitized
    // name directly under the data root. Otherwise the sanitized name goes under
    // zyrel/app_userdata; for example, My: Game becomes My- Game.
    const struct {
        const char *name;
        bool use_custom;
        const char *custom;
        const char *expected;
    } cases[] = {
        {"", false, "", "DATA/zyrel/app_userdata/[unnamed project]"},
        {"My: Game", false, "", "DATA/zyrel/app_userdata/My- Game"},
        {"Game", true, "Studio\\Game", "DATA/Studio/Game"},
        {"Game", true, "", "DATA/Game"},
        // A custom folder needs a project name.
        {"", true, "Studio", "DATA/zyrel/app_userdata/[unnamed project]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SettingsHooksGuard::name = c.name;
        SettingsHooksGuard::use_custom = c.use_custom;
        SettingsHooksGuard::custom = c.custom;
        EXPECT_EQ(os_test_text(os.get_user_data_dir()), c.expected);
    }
}

TEST(OSBase, FeatureQueryOrder) {
    TestOS os;
    // Sources checked: the identifier, built-in names such as threads and the architecture, movie
    // writing, the platform's own features, the server callback, then project features from the
    // hooks.
    EXPECT_TRUE(os.has_feature("testplatform"));
    EXPECT_TRUE(os.has_feature("threads"));
    EXPECT_TRUE(os.has_feature("x86_64"));
    EXPECT_FALSE(os.has_feature("nothreads"));
    // movie is reported only while writing a movie.
    EXPECT_FALSE(os.has_feature("movie"));
    os.set_writing_movie(true);
    EXPECT_TRUE(os.has_feature("movie"));
    EXPECT_TRUE(os.has_feature("own_feature"));
    EXPECT_FALSE(os.has_feature("server_feature"));
    os.set_has_server_feature_callback([](const String &p_feature) { return p_feature == "server_feature"; });
    EXPECT_TRUE(os.has_feature("server_feature"));
    // project_feature needs the settings hooks, which are installed just below.
    EXPECT_FALSE(os.has_feature("project_feature"));
    SettingsHooksGuard guard;
    EXPECT_TRUE(os.has_feature("project_feature"));
    EXPECT_FALSE(os.has_feature("unknown"));
}

TEST(OSBase, FramePacingSleepsAgainstAnAbsoluteTarget) {
    SettingsHooksGuard guard;
    TestOS os;
    OS::target_ticks = 0;
    // With no frame limit and no delay, get_frame_delay(true) gives 0; get_frame_delay(false)
    // gives 10000, the low-processor sleep seen in the defaults test.
    EXPECT_EQ(os.get_frame_delay(true), 0u);
    EXPECT_EQ(os.get_frame_delay(false), 10000u);
    SettingsHooksGuard::frame_delay = 2;
    SettingsHooksGuard::max_fps = 50;
    // 2 ms of frame delay plus one 50 fps period: 2000 + 1000000 / 50 = 22000 µs.
    EXPECT_EQ(os.get_frame_delay(true), 2000u + 20000u);
    SettingsHooksGuard::frame_delay = 0;

    // At 50 frames per second each frame sleeps up to the 20 ms target.
    os.now_usec = 1000000;
    OS::target_ticks = 1000000;
    // The target starts at the current 1000000 µs; the call moves it one period to 1020000 and
    // sleeps 20000 µs to reach it.
    os.add_frame_delay(true, false);
    EXPECT_EQ(os.slept_usec, 20000u);
    // A frame that took 5 ms sleeps only the rest.
    os.now_usec += 5000;
    os.slept_usec = 0;
    // Now is 1025000 and the target 1040000, so 15000 µs are slept.
    os.add_frame_delay(true, false);
    EXPECT_EQ(os.slept_usec, 15000u);
    // After a long stall the next sleep is at most one period.
    os.now_usec += 200000;
    os.slept_usec = 0;
    // Now is 1240000, far past the 1060000 target, so nothing is slept.
    os.add_frame_delay(true, false);
    EXPECT_EQ(os.slept_usec, 0u);
    // The target is brought forward after the stall rather than forcing catch-up frames, so the
    // next sleep stays within one period.
    os.add_frame_delay(true, false);
    EXPECT_LE(os.slept_usec, 20000u);
    SettingsHooksGuard::max_fps = 0;
    // target_ticks is static, so it is reset for later tests.
    OS::target_ticks = 0;
}

TEST(OSBase, BootScreenRectAndAlert) {
    TestOS os;
    // A 50x50 image in a 200x100 window is scaled to the height of 100 and centred: x = (200 -
    // 100) / 2 = 50.
    const Rect2 wide = os.calculate_boot_screen_rect(Vector2(200, 100), Vector2(50, 50));
    EXPECT_EQ(wide, Rect2(50, 0, 100, 100));
    // A square window fits the width.
    const Rect2 square = os.calculate_boot_screen_rect(Vector2(100, 100), Vector2(100, 50));
    // 100x50 scaled to width 100 stays 100x50 and is centred vertically: y = (100 - 50) / 2 = 25.
    EXPECT_EQ(square, Rect2(0, 25, 100, 50));

    testing::internal::CaptureStderr();
    os.alert("x", "y");
    // The base alert prints its second argument, a colon, then the first, to standard error.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "y: x\n");
}

namespace {

// A driver that counts open and close calls and lists one input, Keys, once opened.
class CountingMidiDriver : public MIDIDriver {
public:
    int opened = 0;
    int closed = 0;
    Error open() override {
        opened++;
        connected_inputs.push_back("Keys");
        return OK;
    }
    void close() override { closed++; }
};

} // namespace

TEST(OSBase, MidiInputGoesThroughTheDriver) {
    TestOS os;
    {
        ErrorCapture capture;
        // With no driver, listing, opening and closing each report that MIDI input is unsupported,
        // three reports in all; the listing returns an empty list.
        EXPECT_TRUE(os.get_connected_midi_inputs().is_empty());
        os.open_midi_inputs();
        os.close_midi_inputs();
        ASSERT_EQ(capture.reports.size(), 3u);
        EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: list");
        EXPECT_EQ(capture.reports[0].message, "MIDI input isn't supported on TestPlatform.");
        EXPECT_EQ(capture.reports[1].error, "MIDI input isn't supported on TestPlatform.");
    }
    // Constructing a driver is enough for the OS to route MIDI calls to it.
    CountingMidiDriver driver;
    os.open_midi_inputs();
    os.close_midi_inputs();
    EXPECT_EQ(driver.opened, 1);
    EXPECT_EQ(driver.closed, 1);
    // The input added by open is listed through the OS.
    ASSERT_EQ(os.get_connected_midi_inputs().size(), 1);
    EXPECT_EQ(os_test_text(os.get_connected_midi_inputs()[0]), "Keys");
}
