/*
 * Exercises the print functions: each one reaches the registered print handlers, newest first, and
 * reaches standard output through the OS. Separate switches silence lines, errors, stdout and
 * verbose output, a print made from inside a handler takes a nested path, and rich text is
 * converted to terminal escapes. The fixture creates an OS_Host, marks output ready so that
 * handlers run, and registers one handler that records every call. TearDown removes that handler
 * and restores the ready flag and both print switches, because tests change them. StringTestPrints
 * captures what reaches standard output.
 */
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "platform/macos/os_host.h"

#include "string_test_utils.h"

#include <gtest/gtest.h>

namespace {

// One handler call: its text in UTF-8 and its error and rich flags.
struct PrintTestCall {
    std::string text;
    bool error;
    bool rich;
};

// An OS writing to the standard streams, the output marked ready, and a handler recording every call.
class PrintStringTest : public testing::Test {
protected:
    // Created for each test. The print functions reach standard output through it, and tests use
    // it to switch stdout and verbose output.
    OS_Host os;
    std::vector<PrintTestCall> calls;
    PrintHandlerList handler;
    bool saved_ready = false;

    // The userdata is the fixture itself, so every call is appended to its log.
    static void record(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
        static_cast<PrintStringTest *>(p_userdata)->calls.push_back({string_test_utf8(p_string), p_error, p_rich});
    }

    // The ready flag is saved so that TearDown can restore it. It is set because handlers are
    // called only while output is ready.
    void SetUp() override {
        saved_ready = CoreGlobals::print_ready;
        CoreGlobals::print_ready = true;
        handler.printfunc = &PrintStringTest::record;
        handler.userdata = this;
        add_print_handler(&handler);
    }
    // The switches are reset so that a test that silences output cannot affect the next one.
    void TearDown() override {
        remove_print_handler(&handler);
        CoreGlobals::print_ready = saved_ready;
        CoreGlobals::print_line_enabled = true;
        CoreGlobals::print_error_enabled = true;
    }
};

} // namespace

TEST_F(PrintStringTest, HandlersReceiveLinesAndErrors) {
    StringTestPrints prints;
    __print_line(String::utf8("caf\xc3\xa9"));
    print_error("bad");
    print_raw("raw");
    print_line("a", 1, 2.5);
    // print_raw adds no newline, so "raw" runs straight into the next line. print_line joins its
    // arguments with spaces, and print_error writes nothing to standard output.
    EXPECT_EQ(prints.take(), "caf\xc3\xa9\nrawa 1 2.5\n");
    // Three calls reach the handler: the line, the error and print_line. print_raw never reaches
    // it.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text, "caf\xc3\xa9");
    EXPECT_FALSE(calls[0].error);
    EXPECT_FALSE(calls[0].rich);
    EXPECT_EQ(calls[1].text, "bad");
    EXPECT_TRUE(calls[1].error);
    EXPECT_EQ(calls[2].text, "a 1 2.5");
}

TEST_F(PrintStringTest, NewestHandlerRunsFirst) {
    // The newer handler writes into the same log as the fixture's, so the log shows the calling order.
    PrintHandlerList second;
    second.printfunc = [](void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
        static_cast<std::vector<PrintTestCall> *>(p_userdata)
            ->push_back({"second: " + string_test_utf8(p_string), p_error, p_rich});
    };
    // The second handler logs into the fixture's own log, tagged with a prefix.
    second.userdata = &calls;
    add_print_handler(&second);
    StringTestPrints prints;
    __print_line("x");
    // Once it is removed, "y" reaches only the fixture's handler.
    remove_print_handler(&second);
    __print_line("y");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text, "second: x");
    EXPECT_EQ(calls[1].text, "x");
    EXPECT_EQ(calls[2].text, "y");
}

TEST_F(PrintStringTest, SwitchesSilenceTheirPrinters) {
    StringTestPrints prints;
    // With lines off, nothing of the line reaches stdout or the handlers, but print_error still
    // reaches them. With errors off as well, the second error vanishes too.
    CoreGlobals::print_line_enabled = false;
    __print_line("hidden");
    print_error("shown");
    CoreGlobals::print_line_enabled = true;
    CoreGlobals::print_error_enabled = false;
    print_error("hidden too");
    EXPECT_EQ(prints.take(), "");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "shown");
}

// The nested handler prints again while it is being called for "outer".
TEST_F(PrintStringTest, PrintFromHandlerTakesTheNestedPath) {
    PrintHandlerList nested;
    int nested_calls = 0;
    nested.printfunc = [](void *p_userdata, const String &p_string, bool, bool) {
        (*static_cast<int *>(p_userdata))++;
        if (p_string == "outer") {
            __print_line("inner");
        }
    };
    nested.userdata = &nested_calls;
    add_print_handler(&nested);
    StringTestPrints prints;
    __print_line("outer");
    remove_print_handler(&nested);
    // The inner print writes a notice line and then its text, and calls no handler. That is why
    // the nested handler counts one call and the fixture's handler records only "outer".
    EXPECT_EQ(prints.take(), "outer\nWhile attempting to print an error, another error was printed:\ninner\n");
    EXPECT_EQ(nested_calls, 1);
    ASSERT_EQ(calls.size(), 1u);
}

TEST_F(PrintStringTest, OsSwitchesAndVerboseFlag) {
    StringTestPrints prints;
    // With stdout disabled nothing is written, but the handler is still called.
    os.set_stdout_enabled(false);
    __print_line("not written");
    os.set_stdout_enabled(true);
    EXPECT_EQ(prints.take(), "");
    // The handlers still see the line.
    ASSERT_EQ(calls.size(), 1u);

    // print_verbose writes only when verbose stdout is on, and it joins its arguments with spaces.
    EXPECT_FALSE(is_print_verbose_enabled());
    os.set_stdout_verbose(true);
    EXPECT_TRUE(is_print_verbose_enabled());
    StringTestPrints verbose_prints;
    print_verbose("v", 2);
    EXPECT_EQ(verbose_prints.take(), "v 2\n");
}

// While output is not ready, lines, errors and raw text all go straight to standard output, each
// followed by a newline, and no handler runs.
TEST_F(PrintStringTest, NotReadyGoesToStandardOutputOnly) {
    CoreGlobals::print_ready = false;
    StringTestPrints prints;
    __print_line("line");
    print_error("error");
    print_raw("raw");
    EXPECT_EQ(prints.take(), "line\nerror\nraw\n");
    EXPECT_TRUE(calls.empty());
}

TEST_F(PrintStringTest, RemovingAnUnknownHandlerReports) {
    PrintHandlerList unknown;
    StringTestReports reports;
    // Removing a node that was never added reports once, naming parameter "l" as null.
    remove_print_handler(&unknown);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].error, "Parameter \"l\" is null.");
    EXPECT_EQ(reports.reports[0].function, "remove_print_handler");
}

// Standard output gets the tags converted to terminal escapes, followed by a reset sequence. The
// handler gets the tagged text unchanged, with the rich flag set.
TEST_F(PrintStringTest, RichLinesTurnTagsIntoTerminalEscapes) {
    StringTestPrints prints;
    __print_line_rich("[b]Hi[/b]");
    EXPECT_EQ(prints.take(), "\033[1mHi\033[22m\033[0m\n");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "[b]Hi[/b]");
    EXPECT_FALSE(calls[0].error);
    EXPECT_TRUE(calls[0].rich);

    struct Case {
        const char *tagged;
        const char *terminal;
    };
    // Named and hex colours map to escape sequences. An unknown colour name gives the 0;0;0 form,
    // and fgcolor sets the foreground and the background together. Unknown, malformed or uppercase
    // tags are kept as written. url tags disappear, and indent, center and right become fixed
    // spaces, tabs and line breaks. In "[[b]]" the first bracket and the last are plain text.
    const Case cases[] = {
        {"[color=red]x[/color]", "\033[91mx\033[39m"},
        {"[color=#00ff00]x", "\033[38;2;0;255;0mx"},
        {"[bgcolor=lime]x[/bgcolor]", "\033[102mx\033[49m"},
        {"[fgcolor=orange]x[/fgcolor]", "\033[38;5;208;48;5;208mx\033[39;49m"},
        {"[fgcolor=#ff0000]x", "\033[38;2;255;0;0;48;2;255;0;0mx"},
        {"[color=nonsense]x", "\033[38;2;0;0;0mx"},
        {"[color=aliceblue]x", "\033[38;2;240;248;255mx"},
        {"[/color=red]x", "[/color=red]x"},
        {"[foo]bar", "[foo]bar"},
        {"a[b", "a[b"},
        {"[]", "[]"},
        {"[B]", "[B]"},
        {"[url]link[/url]", "link"},
        {"[indent]a[/indent][center]c[/center][right]r[/right]", "    a\n\t\t\tc\n\t\t\t\t\t\tr"},
        {"[code]c[/code][i]i[/i][u]u[/u][s]s[/s]", "\033[2mc\033[22m\033[3mi\033[23m\033[4mu\033[24m\033[9ms\033[29m"},
        {"[[b]]", "[\033[1m]"},
    };
    for (const Case &c : cases) {
        // Every conversion ends with the reset sequence.
        EXPECT_EQ(string_test_utf8(print_rich_to_terminal(c.tagged)), std::string(c.terminal) + "\033[0m") << c.tagged;
    }

    // The line switch also silences rich lines, so the log keeps its single entry.
    CoreGlobals::print_line_enabled = false;
    __print_line_rich("[b]silent");
    EXPECT_EQ(calls.size(), 1u);
}
