/*
 * Writes engine error reports to standard error as two lines: a label with the message, then the
 * function, file and line. ANSI colours are added only when standard output is a terminal. A style
 * table indexed by error type gives each type its label, colours and indent.
 */
#include "drivers/unix/unix_terminal_logger.h"

#include <unistd.h>

#include <cstdio>

namespace unix_terminal_logger_impl {

// The indent is as wide as the label plus ": " minus the width of "at: ", so the location lines up
// under the message; for "WARNING" that is 9 − 4 = 5 spaces.
struct ErrorStyle {
    const char *label;
    const char *label_color;
    const char *text_color;
    const char *indent;
};

// Indexed by Logger::ErrorType; anything else takes the last row.
constexpr ErrorStyle error_styles[] = {
    {"ERROR", "\x1b[1;31m", "\x1b[0;91m", "   "},
    {"WARNING", "\x1b[1;33m", "\x1b[0;93m", "     "},
    {"SCRIPT ERROR", "\x1b[1;35m", "\x1b[0;95m", "          "},
    {"SHADER ERROR", "\x1b[1;36m", "\x1b[0;96m", "          "},
    {"UNKNOWN ERROR", "\x1b[1;31m", "\x1b[0;91m", "           "},
};
// One row per error type up to the shader type, plus one fallback row.
static_assert(sizeof(error_styles) / sizeof(error_styles[0]) == Logger::ERROR_TYPE_SHADER + 2);

const ErrorStyle &style_of(Logger::ErrorType p_type) {
    const int index = int(p_type);
    // Out-of-range values, including negative ones, fall to row 4, so a bad value such as 7 is
    // printed as "UNKNOWN ERROR".
    return (index >= 0 && index <= Logger::ERROR_TYPE_SHADER) ? error_styles[index] : error_styles[4];
}

} // namespace unix_terminal_logger_impl

void UnixTerminalLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code,
                                   const char *p_rationale, bool p_editor_notify, ErrorType p_type,
                                   const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
    if (!should_log(true)) {
        return;
    }
    // A non-empty rationale is preferred; when it is null or empty, the failed code text is shown
    // instead.
    const char *details = (p_rationale && *p_rationale) ? p_rationale : p_code;
    const unix_terminal_logger_impl::ErrorStyle &style = unix_terminal_logger_impl::style_of(p_type);
    // The text goes to standard error, but colours follow standard output being a terminal.
    const bool colored = isatty(fileno(stdout));
    const char *label_color = colored ? style.label_color : "";
    const char *text_color = colored ? style.text_color : "";
    const char *gray = colored ? "\x1b[0;90m" : "";
    const char *reset = colored ? "\x1b[0m" : "";

    logf_error("%s%s:%s %s\n", label_color, style.label, text_color, details);
    // The reset code closes the colours opened on the first line, since the first line does not
    // reset them itself.
    logf_error("%s%sat: %s (%s:%i)%s\n", gray, style.indent, p_function, p_file, p_line, reset);
    // Backtraces carry no frames until the script languages provide them.
    (void)p_script_backtraces;
}
