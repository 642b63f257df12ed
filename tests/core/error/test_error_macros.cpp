/*
 * Drives each error macro through small helpers that fail on purpose, then checks what an
 * ErrorCapture records: the error and message texts, the handler kind and the editor flag. Later
 * tests call _err_print_error directly. They pin down the standard-error layout when output is not
 * ready, what handlers receive, how a report raised inside a handler is kept from the handlers,
 * and the newest-first order of the handler list. The error-code name table and the fatal macros,
 * which end the process, are checked last. Each test holds its own ErrorCapture, so reports do not
 * carry over between tests.
 */
#include "core/error/error_capture.h"

#include "core/error/error_list.h"
#include "core/error/error_macros.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Its size() gives the bound for ERR_FAIL_INDEX, so the report shows both the expression text
// p_sized.size() and its value 3.
struct Sized {
    int n = 3;
    int size() const { return n; }
};

// Valid indices are 0 to 2; any other index makes one report and returns early.
void check_index(const Sized &p_sized, int p_index) {
    ERR_FAIL_INDEX(p_index, p_sized.size());
}

// One function per macro shape; each fails on purpose.
void fail_cond(int p_value) {
    ERR_FAIL_COND(p_value > 2);
}
int fail_cond_v(int p_value) {
    ERR_FAIL_COND_V(p_value > 2, -1);
    return p_value;
}
void fail_cond_msg() {
    ERR_FAIL_COND_MSG(1 + 1 == 2, "Extra words.");
}
void fail_null(const int *p_ptr) {
    ERR_FAIL_NULL(p_ptr);
}
int fail_null_v_msg(const int *p_ptr) {
    ERR_FAIL_NULL_V_MSG(p_ptr, 7, "No pointer.");
    return 0;
}
void fail_plain() {
    ERR_FAIL();
}
bool fail_v() {
    ERR_FAIL_V(false);
}
// i = 1 is skipped with a report, so only i = 0 and i = 2 count and the result is 2.
int loop_continue() {
    int visited = 0;
    for (int i = 0; i < 3; i++) {
        ERR_CONTINUE(i == 1);
        visited++;
    }
    return visited;
}
// The loop stops at i = 1 after only i = 0 has counted, so the result is 1.
int loop_break() {
    int visited = 0;
    for (int i = 0; i < 3; i++) {
        ERR_BREAK(i == 1);
        visited++;
    }
    return visited;
}
void print_error_msg() {
    ERR_PRINT("Plain error.");
}
void print_warning() {
    WARN_PRINT("Careful.");
}
// The bound is the literal 2, so the report reads (2 = 2): the stringified expression and its
// value coincide.
void index_edmsg(int p_idx) {
    ERR_FAIL_INDEX_EDMSG(p_idx, 2, "Shown in editor.");
}
void print_once() {
    ERR_PRINT_ONCE("Only once.");
}

} // namespace

// The index macro stringifies both argument expressions and prints their values; the function
// field names the function that holds the check.
TEST(ErrorMacros, IndexReportShowsExpressionsAndValues) {
    ErrorCapture capture;
    Sized sized;
    check_index(sized, 5);
    ASSERT_EQ(capture.reports.size(), 1u);
    const ErrorCapture::Report &r = capture.reports[0];
    EXPECT_EQ(r.error, "Index p_index = 5 is out of bounds (p_sized.size() = 3).");
    EXPECT_EQ(r.type, ERR_HANDLER_ERROR);
    EXPECT_EQ(r.function, "check_index");
    EXPECT_EQ(r.message, "");

    capture.reports.clear();
    // -1 is out of range, but 2 is the last valid index for size 3, so only the first call
    // reports.
    check_index(sized, -1);
    check_index(sized, 2);
    EXPECT_EQ(capture.single_error(), "Index p_index = -1 is out of bounds (p_sized.size() = 3).");
}

TEST(ErrorMacros, IndexErrorTextAndFatalPrefix) {
    ErrorCapture capture;
    // Called directly, the expression names are passed as plain strings. On the second call the
    // trailing true makes the report fatal and adds the FATAL: prefix, while why travels
    // separately as the message.
    _err_print_index_error("f", "file", 1, 5, 3, "p_index", "size()");
    _err_print_index_error("f", "file", 1, 5, 3, "p_index", "size()", "why", false, true);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].error, "Index p_index = 5 is out of bounds (size() = 3).");
    EXPECT_EQ(capture.reports[0].type, 0);
    EXPECT_EQ(capture.reports[1].error, "FATAL: Index p_index = 5 is out of bounds (size() = 3).");
    EXPECT_EQ(capture.reports[1].message, "why");
}

// Each case runs under its own ErrorCapture, so exactly one report per case is expected.
// Value-returning macros append Returning: and the stringified return expression, and loop macros
// append Continuing. or Breaking. A _MSG text lands in message, never in error.
TEST(ErrorMacros, MessageShapes) {
    struct Case {
        const char *name;
        std::function<void()> run;
        const char *error;
        const char *message;
        ErrorHandlerType type;
    };
    const Case cases[] = {
        {"condition", [] { fail_cond(3); }, "Condition \"p_value > 2\" is true.", "", ERR_HANDLER_ERROR},
        {"condition returning", [] { EXPECT_EQ(fail_cond_v(3), -1); },
         "Condition \"p_value > 2\" is true. Returning: -1", "", ERR_HANDLER_ERROR},
        {"condition message", [] { fail_cond_msg(); }, "Condition \"1 + 1 == 2\" is true.", "Extra words.",
         ERR_HANDLER_ERROR},
        {"null", [] { fail_null(nullptr); }, "Parameter \"p_ptr\" is null.", "", ERR_HANDLER_ERROR},
        {"null with value and message", [] { EXPECT_EQ(fail_null_v_msg(nullptr), 7); }, "Parameter \"p_ptr\" is null.",
         "No pointer.", ERR_HANDLER_ERROR},
        {"method failed", [] { fail_plain(); }, "Method/function failed.", "", ERR_HANDLER_ERROR},
        {"method failed returning", [] { EXPECT_FALSE(fail_v()); }, "Method/function failed. Returning: false", "",
         ERR_HANDLER_ERROR},
        {"continue", [] { EXPECT_EQ(loop_continue(), 2); }, "Condition \"i == 1\" is true. Continuing.", "",
         ERR_HANDLER_ERROR},
        {"break", [] { EXPECT_EQ(loop_break(), 1); }, "Condition \"i == 1\" is true. Breaking.", "", ERR_HANDLER_ERROR},
        {"print", [] { print_error_msg(); }, "Plain error.", "", ERR_HANDLER_ERROR},
        {"warning", [] { print_warning(); }, "Careful.", "", ERR_HANDLER_WARNING},
        {"index with editor message", [] { index_edmsg(2); }, "Index p_idx = 2 is out of bounds (2 = 2).",
         "Shown in editor.", ERR_HANDLER_ERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ErrorCapture capture;
        c.run();
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, c.error);
        EXPECT_EQ(capture.reports[0].message, c.message);
        EXPECT_EQ(capture.reports[0].type, c.type);
    }
}

// Each call stays within its check (1 is not above 2, the pointer is set, index 0 fits size 3), so
// nothing is reported and fail_cond_v hands its argument back.
TEST(ErrorMacros, PassingChecksReportNothing) {
    ErrorCapture capture;
    fail_cond(1);
    EXPECT_EQ(fail_cond_v(2), 2);
    int value = 0;
    fail_null(&value);
    check_index(Sized(), 0);
    EXPECT_TRUE(capture.reports.empty());
}

// Only the EDMSG variant sets editor_notify; reports are stored in call order.
TEST(ErrorMacros, EditorNotifyFlagTravels) {
    ErrorCapture capture;
    index_edmsg(9);
    fail_cond(9);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_TRUE(capture.reports[0].editor_notify);
    EXPECT_FALSE(capture.reports[1].editor_notify);
}

TEST(ErrorMacros, PrintOnceReportsOnlyTheFirstTime) {
    ErrorCapture capture;
    print_once();
    print_once();
    EXPECT_EQ(capture.single_error(), "Only once.");
}

// print_ready is cleared after the capture is built, so reports go only to standard error, and the
// capture destructor restores the saved flag. The expected text shows the layout: a kind prefix,
// the message in place of the error when a message is given, and an at: line only when both
// function and file are known. ErrorHandlerType(7) is outside the named kinds and prints as
// UNKNOWN ERROR.
TEST(ErrorReporting, BeforeOutputIsReadyOnlyStderr) {
    ErrorCapture capture;
    CoreGlobals::print_ready = false;
    testing::internal::CaptureStderr();
    _err_print_error("my_func", "core/x", 12, "The error.", "", false, ERR_HANDLER_ERROR);
    _err_print_error("my_func", "core/x", 13, "The error.", "The message.", false, ERR_HANDLER_WARNING);
    _err_print_error(nullptr, "core/x", 14, "No function.", "", false, ERR_HANDLER_SCRIPT);
    _err_print_error("f", nullptr, 15, "No file.", "", false, ERR_HANDLER_SHADER);
    _err_print_error("f", "g", 16, "Odd kind.", "", false, ErrorHandlerType(7));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "ERROR: The error.\n"
                   "   at: my_func (core/x:12)\n"
                   "WARNING: The message.\n"
                   "   at: my_func (core/x:13)\n"
                   "SCRIPT ERROR: No function.\n"
                   "SHADER ERROR: No file.\n"
                   "UNKNOWN ERROR: Odd kind.\n"
                   "   at: f (g:16)\n");
    EXPECT_TRUE(capture.reports.empty());
}

// Output is ready, so the handler is reached too. Standard error shows only the message, but the
// handler receives error and message separately, plus the editor flag and the raw kind 7
// unchanged.
TEST(ErrorReporting, HandlersGetBothTextsAndUnknownKindUnchanged) {
    ErrorCapture capture;
    // Output is ready but there is no OS: standard error stands in for the logger.
    testing::internal::CaptureStderr();
    _err_print_error("f", "file", 3, "The error.", "The message.", true, ErrorHandlerType(7));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "UNKNOWN ERROR: The message.\n   at: f (file:3)\n");
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "The error.");
    EXPECT_EQ(capture.reports[0].message, "The message.");
    EXPECT_TRUE(capture.reports[0].editor_notify);
    EXPECT_EQ(int(capture.reports[0].type), 7);
}

namespace {

// Raises a new error from inside its own handler call, to test what happens on reentry.
struct NestingHandler {
    ErrorHandlerList list;
    int calls = 0;

    static void handle(void *p_userdata, const char *, const char *, int, const char *, const char *, bool,
                       ErrorHandlerType) {
        NestingHandler *self = static_cast<NestingHandler *>(p_userdata);
        self->calls++;
        _err_print_error("inner_func", "inner_file", 99, "Inner error.");
    }
};

} // namespace

// The report raised inside the handler is printed to standard error under a lead-in line and
// reaches no handler. So calls stays at 1 and the capture keeps only the outer report. The nesting
// handler is removed before the later report, so it does not fire again.
TEST(ErrorReporting, NestedReportGoesToStderrOnly) {
    ErrorCapture capture;
    NestingHandler nesting;
    nesting.list.errfunc = &NestingHandler::handle;
    nesting.list.userdata = &nesting;
    add_error_handler(&nesting.list);

    testing::internal::CaptureStderr();
    _err_print_error("outer_func", "outer_file", 1, "Outer error.");
    const std::string out = testing::internal::GetCapturedStderr();
    remove_error_handler(&nesting.list);

    EXPECT_EQ(nesting.calls, 1);
    // The capture handler sees only the outer report.
    EXPECT_EQ(capture.single_error(), "Outer error.");
    EXPECT_NE(out.find("While attempting to print an error, another error was printed:\n"
                       "ERROR: Inner error.\n"
                       "   at: inner_func (inner_file:99)\n"),
              std::string::npos)
        << out;

    // The flag is cleared afterwards: a later report reaches the handlers again.
    _err_print_error("f", "file", 2, "Later.");
    EXPECT_EQ(capture.reports.size(), 2u);
}

namespace {

// Appends its id to a shared vector on each call, so the vector shows the order in which the
// handler list is walked.
struct CountingHandler {
    ErrorHandlerList list;
    std::vector<int> *order = nullptr;
    int id = 0;

    static void handle(void *p_userdata, const char *, const char *, int, const char *, const char *, bool,
                       ErrorHandlerType) {
        CountingHandler *self = static_cast<CountingHandler *>(p_userdata);
        self->order->push_back(self->id);
    }

    CountingHandler(std::vector<int> *p_order, int p_id) : order(p_order), id(p_id) {
        list.errfunc = &CountingHandler::handle;
        list.userdata = this;
    }
};

} // namespace

// a and b live on the stack, and both are removed before the test returns, while their list
// records still exist.
TEST(ErrorReporting, HandlerListOrderAndRegistration) {
    ErrorCapture capture; // Keeps output ready.
    std::vector<int> order;
    CountingHandler a(&order, 1);
    CountingHandler b(&order, 2);
    add_error_handler(&a.list);
    add_error_handler(&b.list);
    _err_print_error("f", "file", 1, "x");
    EXPECT_EQ(order, (std::vector<int>{2, 1})); // Newest first.

    // Adding again moves the record to the front; it is still called once.
    order.clear();
    add_error_handler(&a.list);
    _err_print_error("f", "file", 1, "x");
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    // Added twice, removed once: gone.
    order.clear();
    remove_error_handler(&a.list);
    remove_error_handler(&b.list);
    remove_error_handler(&b.list); // Not registered any more: nothing happens.
    _err_print_error("f", "file", 1, "x");
    EXPECT_TRUE(order.empty());
}

// error_names is indexed by the Error value. The spot checks tie codes to texts, and the loop
// needs a non-empty name for each of the ERR_MAX codes.
TEST(ErrorList, HasFortyNineNamedCodes) {
    EXPECT_EQ(int(ERR_MAX), 49);
    const struct {
        Error code;
        int value;
        const char *text;
    } cases[] = {
        {OK, 0, "OK"},
        {FAILED, 1, "Failed"},
        {ERR_UNAVAILABLE, 2, "Unavailable"},
        {ERR_OUT_OF_MEMORY, 6, "Out of memory"},
        {ERR_FILE_BAD_DRIVE, 8, "File: Bad drive"},
        {ERR_FILE_EOF, 18, "End of file"},
        {ERR_CANT_ACQUIRE_RESOURCE, 28, "Can't acquire resource"},
        {ERR_INVALID_DATA, 30, "Invalid data"},
        {ERR_INVALID_PARAMETER, 31, "Invalid parameter"},
        {ERR_DOES_NOT_EXIST, 33, "Does not exist"},
        {ERR_CYCLIC_LINK, 40, "Cyclic link detected"},
        {ERR_BUSY, 44, "Busy"},
        {ERR_PRINTER_ON_FIRE, 48, "Printer on fire"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(int(c.code), c.value);
        EXPECT_STREQ(error_names[c.code], c.text);
    }
    for (int i = 0; i < ERR_MAX; i++) {
        ASSERT_NE(error_names[i], nullptr);
        EXPECT_NE(error_names[i][0], '\0');
    }
}

namespace {

void crash_cond(bool p_broken) {
    CRASH_COND(p_broken);
}
void crash_index(int p_index) {
    CRASH_BAD_INDEX(p_index, 3);
}
void crash_now() {
    CRASH_NOW_MSG("Cannot go on.");
}

} // namespace

// EXPECT_DEATH runs each call in a child process and matches its standard error against a regular
// expression, hence the escaped dots and parentheses. CRASH_NOW_MSG prints its message as the
// error, without a condition text. The last two calls stay within bounds and must return normally.
TEST(ErrorMacrosDeathTest, FatalPathsReportAndStop) {
    EXPECT_DEATH(crash_cond(true), "ERROR: FATAL: Condition \"p_broken\" is true\\.");
    EXPECT_DEATH(crash_index(3), "ERROR: FATAL: Index p_index = 3 is out of bounds \\(3 = 3\\)\\.");
    EXPECT_DEATH(crash_now(), "ERROR: Cannot go on\\.");
    crash_cond(false);
    crash_index(2);
}
