/*
 * Checks that each error report reaches the loggers together with whatever script backtraces the
 * installed backtrace provider supplies. ReportingSetup builds an OS whose composite logger holds
 * a single recording logger and sets print_ready so reports are emitted. Its destructor restores
 * the flag and reinstalls the script server's provider. The test switches between a stub yielding
 * two backtraces, no provider, and the script server, then compares the three recorded reports
 * field by field.
 */
#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/io/logger.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "platform/macos/os_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps what each error report brought to the logger chain.
class BacktraceCountingLogger : public Logger {
public:
    // One report as the logger received it; a null rationale is stored as an empty string, and
    // only the number of backtraces is kept.
    struct Seen {
        std::string function;
        std::string code;
        std::string rationale;
        int line = 0;
        ErrorType type = ERROR_TYPE_ERROR;
        int backtraces = 0;
    };
    std::vector<Seen> *seen;

    explicit BacktraceCountingLogger(std::vector<Seen> *p_seen) : seen(p_seen) {}

    // Plain log output is dropped; only error reports are recorded.
    void logv(const char *, va_list, bool) override {}
    void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale,
                   bool p_editor_notify, ErrorType p_type,
                   const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) override {
        seen->push_back(
            {p_function, p_code, p_rationale ? p_rationale : "", p_line, p_type, int(p_script_backtraces.size())});
    }
};

// An OS whose only logger records, with output marked ready; restores the
// flag and the core provider afterwards.
struct ReportingSetup {
    OS_Host os;
    std::vector<BacktraceCountingLogger::Seen> seen;
    // Captured as a member initialiser, before the constructor body sets the flag to true, so the
    // destructor can put back the earlier value.
    bool saved_ready = CoreGlobals::print_ready;

    ReportingSetup() {
        Vector<Logger *> loggers;
        loggers.push_back(memnew(BacktraceCountingLogger(&seen)));
        os._set_logger(memnew(CompositeLogger(loggers)));
        CoreGlobals::print_ready = true;
    }
    ~ReportingSetup() {
        CoreGlobals::print_ready = saved_ready;
        // Reinstalls the script server's provider whatever was installed before, so later tests
        // see the core setup again.
        set_script_backtrace_provider(&ScriptServer::provide_error_backtraces);
    }
};

// Calls the consumer synchronously with two fresh, empty backtraces, so the report should carry a
// count of 2.
void provide_two_backtraces(ScriptBacktraceConsumer p_consumer, void *p_userdata) {
    Vector<Ref<ScriptBacktrace>> backtraces;
    backtraces.push_back(Ref<ScriptBacktrace>(memnew(ScriptBacktrace)));
    backtraces.push_back(Ref<ScriptBacktrace>(memnew(ScriptBacktrace)));
    p_consumer(backtraces, p_userdata);
}

} // namespace

TEST(ErrorBacktraceProvider, ReportsCarryWhatTheInstalledProviderGives) {
    ReportingSetup setup;

    set_script_backtrace_provider(&provide_two_backtraces);
    // ERR_HANDLER_WARNING is expected to arrive at the logger as Logger::ERROR_TYPE_WARNING.
    _err_print_error("installed", "core/x", 3, "The error.", "The message.", false, ERR_HANDLER_WARNING);

    set_script_backtrace_provider(nullptr);
    // With no provider installed, the report carries zero backtraces.
    _err_print_error("removed", "core/x", 4, "Bare.");

    // The core types install the script server as provider: no language, none.
    set_script_backtrace_provider(&ScriptServer::provide_error_backtraces);
    _err_print_error("core", "core/x", 5, "Core.");

    ASSERT_EQ(setup.seen.size(), 3u);
    EXPECT_EQ(setup.seen[0].function, "installed");
    EXPECT_EQ(setup.seen[0].code, "The error.");
    EXPECT_EQ(setup.seen[0].rationale, "The message.");
    EXPECT_EQ(setup.seen[0].line, 3);
    EXPECT_EQ(setup.seen[0].type, Logger::ERROR_TYPE_WARNING);
    EXPECT_EQ(setup.seen[0].backtraces, 2);
    EXPECT_EQ(setup.seen[1].function, "removed");
    EXPECT_EQ(setup.seen[1].backtraces, 0);
    EXPECT_EQ(setup.seen[2].function, "core");
    EXPECT_EQ(setup.seen[2].backtraces, 0);
}
