/*
 * Declares the engine's error-reporting functions and the check macros built on them. Each macro
 * tests an index, pointer or condition and, only when the test fails, calls _err_print_error or
 * _err_print_index_error. The call passes the calling function, file and line and a fixed
 * description built from the stringified argument. The macro then returns, continues, breaks or
 * traps. Callers receive reports by registering ErrorHandlerList records, and a provider set with
 * set_script_backtrace_provider can supply script backtraces. Every macro accepts either a C
 * string or a String as its message, because overload resolution picks the matching reporting
 * function.
 */
#pragma once

#include "core/typedefs.h"

#include <type_traits>

// Forward declarations are enough here because these types appear only as references and template
// arguments in the declarations below, so including this header does not need the string or
// container headers.
class String;
class ScriptBacktrace;
template <typename T>
class Ref;
template <typename T>
class Vector;

// Report kinds, in the logger's order (error, warning, script error, shader error).
enum ErrorHandlerType : int {
    // Each report carries one of these as p_type. The reporting functions default to
    // ERR_HANDLER_ERROR, the WARN_ macros in this header pass ERR_HANDLER_WARNING, and no macro
    // here passes the script or shader kinds.
    ERR_HANDLER_ERROR,
    ERR_HANDLER_WARNING,
    ERR_HANDLER_SCRIPT,
    ERR_HANDLER_SHADER,
};

// Handler signature: an opaque userdata pointer, then the function, file, line, error text,
// message, editor flag and kind, in the same order the reporting functions take them.
typedef void (*ErrorHandlerFunc)(void *p_userdata, const char *p_function, const char *p_file, int p_line,
                                 const char *p_error, const char *p_message, bool p_editor_notify,
                                 ErrorHandlerType p_type);

// A handler record, owned by whoever registers it; it must outlive its registration.
struct ErrorHandlerList {
    // The function to call, paired with the opaque userdata pointer kept in the next field.
    ErrorHandlerFunc errfunc = nullptr;
    void *userdata = nullptr;
    // Chains registered records into a singly linked list whose head add_error_handler replaces,
    // so registrants leave this at nullptr and let the registration functions set it.
    ErrorHandlerList *next = nullptr;
};

// Adds the record at the head of the list (moving it there when already present).
void add_error_handler(ErrorHandlerList *p_handler);
// Pass the same record that was added; under the ownership rule above, it has to stay alive until
// this call has taken it out of the list.
void remove_error_handler(const ErrorHandlerList *p_handler);

// Script backtraces belong to the object layer, which installs a provider: it
// captures one backtrace per script language and hands them to p_consumer for
// the length of the call. Reports made while none is installed carry none.
typedef void (*ScriptBacktraceConsumer)(const Vector<Ref<ScriptBacktrace>> &p_backtraces, void *p_userdata);
// Both callbacks take a void pointer, so reporting code can thread its own context through the
// provider to the consumer without this header naming its type.
typedef void (*ScriptBacktraceProvider)(ScriptBacktraceConsumer p_consumer, void *p_userdata);
void set_script_backtrace_provider(ScriptBacktraceProvider p_provider);

// The reporting functions behind the macros below.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error,
                      bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
// Two-text form used by the _MSG and _EDMSG macros: p_error is the fixed description the macro
// built, such as Condition "p < 0" is true., and p_message is the caller's own text.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error,
                      const char *p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
// The macros pass p_index and p_size already widened to int64_t, with p_index_str and p_size_str
// holding their source text. In this header only the CRASH_BAD_INDEX macros set p_fatal and only
// the _EDMSG index macros set p_editor_notify.
void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size,
                            const char *p_index_str, const char *p_size_str, const char *p_message = "",
                            bool p_editor_notify = false, bool p_fatal = false);
// Every CRASH_ macro calls this between the report and GENERATE_TRAP, so anything still buffered
// on standard output is written before the process stops.
void _err_flush_stdout();

// --- String overloads -------------------------------------------------------
// The `const String &` forms of _err_print_error and _err_print_index_error
// belong to the text module (they convert to UTF-8) and are declared here.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
                      bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
// Overload resolution picks this form when a condition, null or unconditional _MSG or _EDMSG macro
// gets a String message, because those macros always pass their built description as a C string
// literal.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error,
                      const String &p_message, bool p_editor_notify = false,
                      ErrorHandlerType p_type = ERR_HANDLER_ERROR);
// Form for callers holding both texts as String. No macro in this header produces this
// combination, since every built description is a literal.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
                      const String &p_message, bool p_editor_notify = false,
                      ErrorHandlerType p_type = ERR_HANDLER_ERROR);
// Chosen by the index _MSG and _EDMSG macros when m_msg is a String. CRASH_BAD_INDEX_MSG reaches
// it the same way, with p_fatal set to true.
void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size,
                            const char *p_index_str, const char *p_size_str, const String &p_message,
                            bool p_editor_notify = false, bool p_fatal = false);
// --- end of String overloads -------------------------------------------------

// True when p_index is not in [0, p_size). Works for any mix of signed and
// unsigned integer types without sign-compare warnings at the call site.
template <typename I, typename S>
constexpr bool _err_index_out_of_bounds(I p_index, S p_size) {
    // if constexpr drops this test for unsigned index types, where p_index < 0 could never be true
    // and would draw a warning. For signed types it rejects negative indices before the cast below
    // can turn them into large unsigned values.
    if constexpr (std::is_signed_v<I>) {
        if (p_index < 0) {
            return true;
        }
    }
    // A signed size of zero or less fails every index. Without this test, size -1 would cast to
    // 18446744073709551615 and index 3 would pass as in range.
    if constexpr (std::is_signed_v<S>) {
        if (p_size <= 0) {
            return true;
        }
    }
    // Both values are now known to be non-negative, so widening them to uint64_t compares them
    // correctly. For index 5u and size int 3, 5 >= 3 gives true (out of bounds); for index 2 and
    // size 3u, 2 >= 3 gives false (in range).
    return static_cast<uint64_t>(p_index) >= static_cast<uint64_t>(p_size);
}

// Expression texts use # directly (not a helper macro) so that they are
// stringified before any macro inside them expands.
//
// Every macro tests first and calls a reporting function only on failure. The
// `else ((void)0)` tail makes them statements that need a semicolon and keeps
// an enclosing if/else intact.

// --- Index checks -------------------------------------------------------------

#define ERR_FAIL_INDEX(m_index, m_size)                                                                                \
    if (unlikely(_err_index_out_of_bounds((m_index), (m_size)))) {                                                     \
        _err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index,          \
                               #m_size);                                                                               \
        return;                                                                                                        \
    } else                                                                                                             \
        ((void)0)

// Like ERR_FAIL_INDEX, with the caller's text as p_message. On failure every index macro evaluates
// m_index and m_size a second time to build the report, so those expressions should have no side
// effects.
#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg)                                                                     \
    if (unlikely(_err_index_out_of_bounds((m_index), (m_size)))) {                                                     \
        _err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index, #m_size, \
                               m_msg);                                                                                 \
        return;                                                                                                        \
    } else                                                                                                             \
        ((void)0)

// EDMSG variants differ from _MSG only by the trailing true. Here it lands in
// _err_print_index_error's p_editor_notify slot, and p_fatal keeps its false default.
#define ERR_FAIL_INDEX_EDMSG(m_index, m_size, m_msg)                                                                   \
    if (unlikely(_err_index_out_of_bounds((m_index), (m_size)))) {                                                     \
        _err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index, #m_size, \
                               m_msg, true);                                                                           \
        return;                                                                                                        \
    } else                                                                                                             \
        ((void)0)

// For functions that return a value. m_retval is evaluated only on failure, after the report, and
// becomes the return value. Unlike ERR_FAIL_COND_V, the index report does not quote m_retval.
#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval)                                                                    \
    if (unlikely(_err_index_out_of_bounds((m_index), (m_size)))) {                                                     \
        _err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index,          \
                               #m_size);                                                                               \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

// Message form of ERR_FAIL_INDEX_V. m_msg goes to p_message of whichever _err_print_index_error
// overload matches its type.
#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                                         \
    if (unlikely(_err_index_out_of_bounds((m_index), (m_size)))) {                                                     \
        _err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index, #m_size, \
                               m_msg);                                                                                 \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

// Example: ERR_FAIL_INDEX_V_EDMSG(i, 3, -1, "bad") with i == 3 reports index 3 and size 3, with
// the texts "i" and "3" and the editor flag set, then returns -1.
#define ERR_FAIL_INDEX_V_EDMSG(m_index, m_size, m_retval, m_msg)                                                       \
    if (unlikely(_err_index_out_of_bounds((m_index), (m_size)))) {                                                     \
        _err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index, #m_size, \
                               m_msg, true);                                                                           \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

// Fatal: report, flush standard output and stop at once.
#define CRASH_BAD_INDEX(m_index, m_size)                                                                               \
    if (unlikely(_err_index_out_of_bounds((m_index), (m_size)))) {                                                     \
        _err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index, #m_size, \
                               "", false, true);                                                                       \
        _err_flush_stdout();                                                                                           \
        GENERATE_TRAP();                                                                                               \
    } else                                                                                                             \
        ((void)0)

// Passes false for the editor flag and true for p_fatal, then flushes and traps. There is no
// return statement, so the macro fits a function of any return type.
#define CRASH_BAD_INDEX_MSG(m_index, m_size, m_msg)                                                                    \
    if (unlikely(_err_index_out_of_bounds((m_index), (m_size)))) {                                                     \
        _err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(m_index), int64_t(m_size), #m_index, #m_size, \
                               m_msg, false, true);                                                                    \
        _err_flush_stdout();                                                                                           \
        GENERATE_TRAP();                                                                                               \
    } else                                                                                                             \
        ((void)0)

// --- Null checks (the message never takes a suffix) -----------------------------

#define ERR_FAIL_NULL(m_param)                                                                                         \
    if (unlikely(m_param == nullptr)) {                                                                                \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null.");                     \
        return;                                                                                                        \
    } else                                                                                                             \
        ((void)0)

// The description is one literal formed by concatenating adjacent strings:
// ERR_FAIL_NULL_MSG(p_node, "x") reports the error Parameter "p_node" is null. with the message x.
#define ERR_FAIL_NULL_MSG(m_param, m_msg)                                                                              \
    if (unlikely(m_param == nullptr)) {                                                                                \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null.", m_msg);              \
        return;                                                                                                        \
    } else                                                                                                             \
        ((void)0)

// The true after m_msg selects p_editor_notify in the two-text overload, and p_type stays at its
// ERR_HANDLER_ERROR default.
#define ERR_FAIL_NULL_EDMSG(m_param, m_msg)                                                                            \
    if (unlikely(m_param == nullptr)) {                                                                                \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null.", m_msg, true);        \
        return;                                                                                                        \
    } else                                                                                                             \
        ((void)0)

// Returns m_retval after the report. The description names only the parameter and, unlike
// ERR_FAIL_COND_V, does not quote the returned expression.
#define ERR_FAIL_NULL_V(m_param, m_retval)                                                                             \
    if (unlikely(m_param == nullptr)) {                                                                                \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null.");                     \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

// Message form of ERR_FAIL_NULL_V; m_msg goes to p_message.
#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg)                                                                  \
    if (unlikely(m_param == nullptr)) {                                                                                \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null.", m_msg);              \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

// Editor form of ERR_FAIL_NULL_V_MSG; the true after m_msg sets p_editor_notify.
#define ERR_FAIL_NULL_V_EDMSG(m_param, m_retval, m_msg)                                                                \
    if (unlikely(m_param == nullptr)) {                                                                                \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null.", m_msg, true);        \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

// --- Condition checks ------------------------------------------------------------

#define ERR_FAIL_COND(m_cond)                                                                                          \
    if (unlikely(m_cond)) {                                                                                            \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true.");                      \
        return;                                                                                                        \
    } else                                                                                                             \
        ((void)0)

// Condition checks fire when m_cond is true, so the condition describes the failure, not the
// requirement. ERR_FAIL_COND_MSG(p_count < 0, "bad count") fires for p_count == -1 and reports
// Condition "p_count < 0" is true. along with the message.
#define ERR_FAIL_COND_MSG(m_cond, m_msg)                                                                               \
    if (unlikely(m_cond)) {                                                                                            \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true.", m_msg);               \
        return;                                                                                                        \
    } else                                                                                                             \
        ((void)0)

// Editor form of ERR_FAIL_COND_MSG; the true after m_msg sets p_editor_notify.
#define ERR_FAIL_COND_EDMSG(m_cond, m_msg)                                                                             \
    if (unlikely(m_cond)) {                                                                                            \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true.", m_msg, true);         \
        return;                                                                                                        \
    } else                                                                                                             \
        ((void)0)

// Adds the returned expression's text to the description: ERR_FAIL_COND_V(p_id < 0, -1) reports
// Condition "p_id < 0" is true. Returning: -1. m_retval appears twice, but only the return
// statement evaluates it.
#define ERR_FAIL_COND_V(m_cond, m_retval)                                                                              \
    if (unlikely(m_cond)) {                                                                                            \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                                             \
                         "Condition \"" #m_cond "\" is true."                                                          \
                         " Returning: " #m_retval);                                                                    \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

// Message form of ERR_FAIL_COND_V; the quoted return text stays in p_error and m_msg goes to
// p_message.
#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)                                                                   \
    if (unlikely(m_cond)) {                                                                                            \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                                             \
                         "Condition \"" #m_cond "\" is true."                                                          \
                         " Returning: " #m_retval,                                                                     \
                         m_msg);                                                                                       \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

// Editor form of ERR_FAIL_COND_V_MSG, passing true for p_editor_notify.
#define ERR_FAIL_COND_V_EDMSG(m_cond, m_retval, m_msg)                                                                 \
    if (unlikely(m_cond)) {                                                                                            \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                                             \
                         "Condition \"" #m_cond "\" is true."                                                          \
                         " Returning: " #m_retval,                                                                     \
                         m_msg, true);                                                                                 \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

// Skips to the next iteration of the enclosing loop. The continue passes straight through the
// macro's if, so the macro is only valid inside a loop body.
#define ERR_CONTINUE(m_cond)                                                                                           \
    if (unlikely(m_cond)) {                                                                                            \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                                             \
                         "Condition \"" #m_cond "\" is true."                                                          \
                         " Continuing.");                                                                              \
        continue;                                                                                                      \
    } else                                                                                                             \
        ((void)0)

// Message form of ERR_CONTINUE; the Continuing. suffix stays in p_error.
#define ERR_CONTINUE_MSG(m_cond, m_msg)                                                                                \
    if (unlikely(m_cond)) {                                                                                            \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                                             \
                         "Condition \"" #m_cond "\" is true."                                                          \
                         " Continuing.",                                                                               \
                         m_msg);                                                                                       \
        continue;                                                                                                      \
    } else                                                                                                             \
        ((void)0)

// The break leaves the innermost enclosing loop or switch, not the macro's if. Inside a switch
// nested in a loop, it exits only the switch.
#define ERR_BREAK(m_cond)                                                                                              \
    if (unlikely(m_cond)) {                                                                                            \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                                             \
                         "Condition \"" #m_cond "\" is true."                                                          \
                         " Breaking.");                                                                                \
        break;                                                                                                         \
    } else                                                                                                             \
        ((void)0)

// Message form of ERR_BREAK; the Breaking. suffix stays in p_error.
#define ERR_BREAK_MSG(m_cond, m_msg)                                                                                   \
    if (unlikely(m_cond)) {                                                                                            \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                                             \
                         "Condition \"" #m_cond "\" is true."                                                          \
                         " Breaking.",                                                                                 \
                         m_msg);                                                                                       \
        break;                                                                                                         \
    } else                                                                                                             \
        ((void)0)

// Fatal: report, flush standard output and stop at once.
#define CRASH_COND(m_cond)                                                                                             \
    if (unlikely(m_cond)) {                                                                                            \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                                             \
                         "FATAL: "                                                                                     \
                         "Condition \"" #m_cond "\" is true.");                                                        \
        _err_flush_stdout();                                                                                           \
        GENERATE_TRAP();                                                                                               \
    } else                                                                                                             \
        ((void)0)

// The FATAL: prefix is joined to the description at compile time. CRASH_COND_MSG(p == nullptr,
// "x") reports FATAL: Condition "p == nullptr" is true. with the message x, then flushes and
// traps.
#define CRASH_COND_MSG(m_cond, m_msg)                                                                                  \
    if (unlikely(m_cond)) {                                                                                            \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                                             \
                         "FATAL: "                                                                                     \
                         "Condition \"" #m_cond "\" is true.",                                                         \
                         m_msg);                                                                                       \
        _err_flush_stdout();                                                                                           \
        GENERATE_TRAP();                                                                                               \
    } else                                                                                                             \
        ((void)0)

// --- Unconditional failures ----------------------------------------------------------

#define ERR_FAIL()                                                                                                     \
    if (true) {                                                                                                        \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.");                                 \
        return;                                                                                                        \
    } else                                                                                                             \
        ((void)0)

// Unconditional failures keep the same if/else shape as the checks. They still need a semicolon
// and can sit anywhere a statement can, and code after one in the same block is never reached.
#define ERR_FAIL_MSG(m_msg)                                                                                            \
    if (true) {                                                                                                        \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg);                          \
        return;                                                                                                        \
    } else                                                                                                             \
        ((void)0)

// Editor form of ERR_FAIL_MSG, passing true for p_editor_notify.
#define ERR_FAIL_EDMSG(m_msg)                                                                                          \
    if (true) {                                                                                                        \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg, true);                    \
        return;                                                                                                        \
    } else                                                                                                             \
        ((void)0)

// Quotes m_retval in the description: ERR_FAIL_V(false) reports Method/function failed. Returning:
// false and then returns false.
#define ERR_FAIL_V(m_retval)                                                                                           \
    if (true) {                                                                                                        \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " #m_retval);           \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

// Message form of ERR_FAIL_V; m_msg goes to p_message after the quoted return text.
#define ERR_FAIL_V_MSG(m_retval, m_msg)                                                                                \
    if (true) {                                                                                                        \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " #m_retval, m_msg);    \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

// Editor form of ERR_FAIL_V_MSG, passing true for p_editor_notify.
#define ERR_FAIL_V_EDMSG(m_retval, m_msg)                                                                              \
    if (true) {                                                                                                        \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " #m_retval, m_msg,     \
                         true);                                                                                        \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

// Reports, flushes and traps with no condition. Like the other CRASH_ macros it has no return
// statement.
#define CRASH_NOW()                                                                                                    \
    if (true) {                                                                                                        \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed.");                          \
        _err_flush_stdout();                                                                                           \
        GENERATE_TRAP();                                                                                               \
    } else                                                                                                             \
        ((void)0)

// Message form of CRASH_NOW; m_msg goes to p_message and the FATAL: description stays in p_error.
#define CRASH_NOW_MSG(m_msg)                                                                                           \
    if (true) {                                                                                                        \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed.", m_msg);                   \
        _err_flush_stdout();                                                                                           \
        GENERATE_TRAP();                                                                                               \
    } else                                                                                                             \
        ((void)0)

// --- Plain prints: the caller's message is the error text --------------------------

#define ERR_PRINT(m_msg) _err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg)

// The caller's text becomes p_error itself, with no built description. The true is read as
// p_editor_notify, because a bool cannot convert to the const char * message parameter of the
// two-text overload.
#define ERR_PRINT_ED(m_msg) _err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, true)

// The static flag lives inside the if (true) block. Each expansion therefore gets its own flag,
// and several ERR_PRINT_ONCE uses in one function neither share a flag nor clash on its name. The
// flag is set only after the report has been made.
#define ERR_PRINT_ONCE(m_msg)                                                                                          \
    if (true) {                                                                                                        \
        static bool _err_printed_once = false;                                                                         \
        if (unlikely(!_err_printed_once)) {                                                                            \
            _err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg);                                                 \
            _err_printed_once = true;                                                                                  \
        }                                                                                                              \
    } else                                                                                                             \
        ((void)0)

// Same single-text form as ERR_PRINT, but passes false for the editor flag explicitly so that
// ERR_HANDLER_WARNING can follow as p_type.
#define WARN_PRINT(m_msg) _err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERR_HANDLER_WARNING)

// Warning form of ERR_PRINT_ED: true for the editor flag, then the warning kind.
#define WARN_PRINT_ED(m_msg) _err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, ERR_HANDLER_WARNING)

// Uses a flag name different from ERR_PRINT_ONCE's, so both can appear in one scope. Each
// expansion reports at most once for as long as the program runs, because its flag is static.
#define WARN_PRINT_ONCE(m_msg)                                                                                         \
    if (true) {                                                                                                        \
        static bool _warn_printed_once = false;                                                                        \
        if (unlikely(!_warn_printed_once)) {                                                                           \
            _err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERR_HANDLER_WARNING);                     \
            _warn_printed_once = true;                                                                                 \
        }                                                                                                              \
    } else                                                                                                             \
        ((void)0)

// True when verbose output was requested (always false before the OS exists).
bool is_print_verbose_enabled();
// WARN_VERBOSE queries this on every use, and its message expression is evaluated only when this
// returns true.
bool _err_verbose_enabled();

// A warning printed only in verbose mode.
#define WARN_VERBOSE(m_msg)                                                                                            \
    if (unlikely(_err_verbose_enabled())) {                                                                            \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERR_HANDLER_WARNING);                         \
    } else                                                                                                             \
        ((void)0)

// Internal consistency check, compiled only into development builds.
#ifdef DEV_ENABLED
#define DEV_ASSERT(m_cond) CRASH_COND(!(m_cond))
#else
// Release form: m_cond is discarded without being evaluated, so any side effect inside it happens
// only in DEV_ENABLED builds. There, a failure reports the negated text; DEV_ASSERT(n > 0) gives
// FATAL: Condition "!(n > 0)" is true.
#define DEV_ASSERT(m_cond) ((void)0)
#endif
