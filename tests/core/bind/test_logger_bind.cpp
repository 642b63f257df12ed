/*
 * Checks that Logger objects backed by script instances and registered with the OS singleton
 * receive print output and error reports. RecordingLoggerScript appends one tagged string per
 * _log_message or _log_error call to a vector the test owns. Sharing that vector across loggers
 * makes their relative order visible in one list. recording_logger attaches such an instance to a
 * new Logger, and RegisteredLoggers removes what a test added when it goes out of scope. The tests
 * cover null and duplicate registration, removal during output, long texts, the global print
 * switches and removal of script loggers by language.
 */
#include "core/bind/logger_bind.h"

#include "core/bind/os_bind.h"
#include "core/core_globals.h"
#include "core/error/error_capture.h"
#include "core/variant/array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// After the standard headers it relies on.
#include "core/object/script_test_classes.h"

namespace {

// A script logger that writes down what reaches it, tagged with its name.
class RecordingLoggerScript : public TestScriptInstance {
public:
    // Prefix that tells loggers apart. log is owned by the test and must outlive every call that
    // reaches this logger.
    std::string tag;
    std::vector<std::string> *log = nullptr;

    Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount,
                  Callable::CallError &r_error) override {
        const String method = p_method;
        // _log_message takes the text and an error flag, recorded as "tag out text" or "tag err
        // text".
        if (method == "_log_message" && p_argcount == 2) {
            log->push_back(tag + (bool(*p_args[1]) ? " err " : " out ") +
                           std::string(String(*p_args[0]).utf8().get_data()));
        } else if (method == "_log_error" && p_argcount == 8) {
            // One '|'-separated line per report: arguments 0 to 4, argument 6, and the size of the
            // array in argument 7. In the warning test below, argument 6 arrives as 1 and the
            // array is empty.
            log->push_back(tag + " error " + std::string(String(*p_args[0]).utf8().get_data()) + "|" +
                           std::string(String(*p_args[1]).utf8().get_data()) + "|" + std::to_string(int(*p_args[2])) +
                           "|" + std::string(String(*p_args[3]).utf8().get_data()) + "|" +
                           std::string(String(*p_args[4]).utf8().get_data()) + "|" + std::to_string(int(*p_args[6])) +
                           "|" + std::to_string(Array(*p_args[7]).size()));
        } else {
            // Any other method or argument count reports CALL_ERROR_INVALID_METHOD, as if the
            // script did not define it.
            r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
            return Variant();
        }
        r_error.error = Callable::CallError::CALL_OK;
        return Variant();
    }
};

Ref<CoreBind::Logger> recording_logger(const char *p_tag, std::vector<std::string> *p_log) {
    Ref<CoreBind::Logger> logger = memnew(CoreBind::Logger);
    RecordingLoggerScript *instance = memnew(RecordingLoggerScript);
    // The instance gets the logger as owner and a script before being attached, the same setup the
    // main loop tests use.
    instance->owner = logger.ptr();
    instance->script = Ref<TestScript>(memnew(TestScript));
    instance->tag = p_tag;
    instance->log = p_log;
    logger->set_script_instance(instance);
    return logger;
}

// Registers loggers for one test and removes whatever is left after it.
struct RegisteredLoggers {
    std::vector<Ref<CoreBind::Logger>> added;
    void add(const Ref<CoreBind::Logger> &p_logger) {
        CoreBind::OS::get_singleton()->add_logger(p_logger);
        added.push_back(p_logger);
    }
    // Removing a logger the test already removed prints a report. The capture keeps that report
    // out of the output and out of the loggers still registered.
    ~RegisteredLoggers() {
        ErrorCapture quiet;
        for (const Ref<CoreBind::Logger> &logger : added) {
            CoreBind::OS::get_singleton()->remove_logger(logger);
        }
    }
};

} // namespace

TEST(ScriptLogger, MessagesReachEveryLoggerInOrder) {
    CoreBind::OS *os = CoreBind::OS::get_singleton();
    std::vector<std::string> log;
    {
        ErrorCapture capture;
        // A null logger fails the is_null check, and removing one never added reports that it was
        // not found.
        os->add_logger(Ref<CoreBind::Logger>());
        os->remove_logger(recording_logger("x", &log));
        ASSERT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports[0].error, "Condition \"p_logger.is_null()\" is true.");
        EXPECT_EQ(capture.reports[1].message, "Could not remove logger, as it hasn't been added.");
    }
    RegisteredLoggers registered;
    Ref<CoreBind::Logger> a = recording_logger("A", &log);
    Ref<CoreBind::Logger> b = recording_logger("B", &log);
    registered.add(a);
    registered.add(b);
    registered.add(recording_logger("C", &log));
    {
        ErrorCapture capture;
        os->add_logger(a);
        EXPECT_EQ(capture.reports.at(0).message, "Could not add logger, as it has already been added.");
    }
    // That report reached the three loggers too, each once.
    ASSERT_EQ(log.size(), 3u);
    // Loggers are called in registration order, so A records the add_logger report first.
    EXPECT_EQ(log[0].rfind("A error add_logger|", 0), 0u);
    log.clear();
    // Captures the process output so the regular printing does not clutter the test log; only the
    // loggers' records are checked.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ::OS::get_singleton()->print("line %d\n", 1);
    ::OS::get_singleton()->printerr("bad\n");
    // After b is removed, later lines reach only A and C.
    os->remove_logger(b);
    ::OS::get_singleton()->print("after\n");
    const std::string long_text(5000, 'x');
    ::OS::get_singleton()->print("%s", long_text.c_str());
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    const std::vector<std::string> expected = {
        "A out line 1\n", "B out line 1\n", "C out line 1\n", "A err bad\n",
        "B err bad\n",    "C err bad\n",    "A out after\n",  "C out after\n",
    };
    // The two extra entries are the long text, received by A and C.
    ASSERT_EQ(log.size(), expected.size() + 2);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + expected.size()), expected);
    // A text longer than the stack buffer arrives whole.
    EXPECT_TRUE(log[expected.size()] == "A out " + long_text);
    EXPECT_TRUE(log[expected.size() + 1] == "C out " + long_text);
}

TEST(ScriptLogger, ErrorReportsAndSwitches) {
    std::vector<std::string> log;
    RegisteredLoggers registered;
    registered.add(recording_logger("A", &log));
    {
        ErrorCapture capture; // Marks printing ready, so reports reach the logger chain.
        testing::internal::CaptureStderr();
        // Passed as a warning, this report reaches the logger with 1 in the field taken from
        // argument 6.
        _err_print_error("fn", "file.cpp", 12, "Condition \"x\" is true.", "Why.", false, ERR_HANDLER_WARNING);
        testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"A error fn|file.cpp|12|Condition \"x\" is true.|Why.|1|0"}));

    log.clear();
    // The switches are global, so they are saved and restored. With both off, neither print nor
    // printerr reaches any logger.
    const bool line = CoreGlobals::print_line_enabled;
    const bool error = CoreGlobals::print_error_enabled;
    CoreGlobals::print_line_enabled = false;
    CoreGlobals::print_error_enabled = false;
    ::OS::get_singleton()->print("quiet\n");
    ::OS::get_singleton()->printerr("quiet\n");
    CoreGlobals::print_line_enabled = line;
    CoreGlobals::print_error_enabled = error;
    EXPECT_TRUE(log.empty());
}

TEST(ScriptLogger, LoggersOfAFinishedLanguageLeave) {
    std::vector<std::string> log;
    RegisteredLoggers registered;
    // A Logger without a script instance, which remove_script_loggers leaves registered.
    Ref<CoreBind::Logger> plain = memnew(CoreBind::Logger);
    registered.add(recording_logger("S", &log));
    registered.add(plain);
    // The test script instances belong to no language.
    CoreBind::OS::get_singleton()->remove_script_loggers(nullptr);
    testing::internal::CaptureStdout();
    ::OS::get_singleton()->print("x\n");
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(log.empty());
    {
        ErrorCapture capture;
        CoreBind::OS::get_singleton()->remove_logger(plain); // Still registered.
        EXPECT_TRUE(capture.reports.empty());
    }
    // Checks one Logger constant and that OS exposes add_logger to scripts.
    EXPECT_EQ(ClassDB::get_integer_constant("Logger", "ERROR_TYPE_SHADER"), 3);
    EXPECT_TRUE(ClassDB::has_method("OS", "add_logger"));
}
