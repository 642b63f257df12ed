/*
 * Routes text to output. Each printer checks its switch in CoreGlobals, writes through the OS
 * singleton, and then calls the registered print handlers under the global lock. Handlers form a
 * singly linked list whose records belong to their callers. A thread-local flag turns any print
 * made while the same thread is already printing into a plain write to the C streams. Rich lines
 * have their "[tag]" markup turned into ANSI terminal escapes, while handlers still receive the
 * tagged text.
 */
#include "core/string/print_string.h"

#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/math/color.h"
#include "core/os/os.h"
#include "core/os/thread_safe.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"

#include <cstdio>
#include <iterator>

namespace {

// Head of the handler list. add_print_handler pushes at the front, so the newest handler is called
// first.
PrintHandlerList *print_handler_list = nullptr;
// Set while this thread prints, so a print from a handler or the OS output path cannot recurse.
thread_local bool print_string_is_printing = false;

constexpr const char *print_string_nested_text = "While attempting to print an error, another error was printed:\n";

void print_string_call_handlers(const String &p_string, bool p_error, bool p_rich) {
    // The lock is held for the whole walk, so another thread cannot unlink a record while the list
    // is being called.
    _global_lock();
    for (PrintHandlerList *l = print_handler_list; l; l = l->next) {
        l->printfunc(l->userdata, p_string, p_error, p_rich);
    }
    _global_unlock();
}

} // namespace

void add_print_handler(PrintHandlerList *p_handler) {
    _global_lock();
    p_handler->next = print_handler_list;
    print_handler_list = p_handler;
    _global_unlock();
}

void remove_print_handler(const PrintHandlerList *p_handler) {
    _global_lock();
    PrintHandlerList *prev = nullptr;
    PrintHandlerList *l = print_handler_list;
    while (l) {
        // Records are matched by address.
        if (l == p_handler) {
            if (prev) {
                prev->next = l->next;
            } else {
                print_handler_list = l->next;
            }
            break;
        }
        prev = l;
        l = l->next;
    }
    _global_unlock();
    // l is null only when the record was not in the list; that is reported after the lock is
    // released.
    ERR_FAIL_NULL(l);
}

namespace {

// The three printers differ only in their switch, their streams and whether handlers hear them.
enum class PrintStringKind {
    LINE,
    RICH,
    RAW,
    ERROR,
};

// p_output is what the streams get; the handlers hear p_string (for rich lines, the tagged text).
void print_string_emit(const String &p_string, PrintStringKind p_kind, const String &p_output) {
    // The UTF-8 form is built once and used by whichever path below writes it.
    const CharString text = p_output.utf8();
    if (!CoreGlobals::print_ready || !OS::get_singleton()) {
        // Before start-up every printer, the error printer too, writes whole lines to standard output.
        std::fprintf(stdout, "%s\n", text.get_data());
        return;
    }
    // A nested print skips the OS and the handlers and is labelled with print_string_nested_text.
    // Line and rich prints go to stdout; raw and error prints go to stderr.
    if (print_string_is_printing) {
        FILE *stream = p_kind == PrintStringKind::LINE || p_kind == PrintStringKind::RICH ? stdout : stderr;
        std::fputs(print_string_nested_text, stream);
        std::fprintf(stream, "%s\n", text.get_data());
        return;
    }
    // The flag stays set through the handler calls, so a handler that prints takes the nested path
    // above.
    print_string_is_printing = true;
    switch (p_kind) {
        case PrintStringKind::LINE:
            OS::get_singleton()->print("%s\n", text.get_data());
            print_string_call_handlers(p_string, false, false);
            break;
        case PrintStringKind::RICH:
            OS::get_singleton()->print_rich("%s\n", text.get_data());
            print_string_call_handlers(p_string, false, true);
            break;
        // Raw text gets no newline and no handler call.
        case PrintStringKind::RAW:
            OS::get_singleton()->print("%s", text.get_data());
            break;
        case PrintStringKind::ERROR:
            OS::get_singleton()->printerr("%s\n", text.get_data());
            print_string_call_handlers(p_string, true, false);
            break;
    }
    print_string_is_printing = false;
}

} // namespace

void __print_line(const String &p_string) {
    if (CoreGlobals::print_line_enabled) {
        print_string_emit(p_string, PrintStringKind::LINE, p_string);
    }
}

void __print_line_rich(const String &p_string) {
    if (CoreGlobals::print_line_enabled) {
        // The streams get the escaped form, and the handlers get p_string with its tags.
        print_string_emit(p_string, PrintStringKind::RICH, print_rich_to_terminal(p_string));
    }
}

// print_raw has no switch and prints whenever called.
void print_raw(const String &p_string) {
    print_string_emit(p_string, PrintStringKind::RAW, p_string);
}

void print_error(const String &p_string) {
    if (CoreGlobals::print_error_enabled) {
        print_string_emit(p_string, PrintStringKind::ERROR, p_string);
    }
}

// Example: the values 1 and "a" give "1 a". An empty span gives an empty string.
String stringify_variants(const Span<Variant> &p_values) {
    String joined;
    for (uint64_t i = 0; i < p_values.size(); i++) {
        if (i > 0) {
            joined += " ";
        }
        joined += p_values[i].operator String();
    }
    return joined;
}

namespace {

struct PrintRichTag {
    const char *tag;
    const char *output;
};

// Tags are matched by their exact text. Several closing tags map to empty output, and "indent"
// becomes four spaces.
constexpr PrintRichTag PRINT_RICH_FIXED_TAGS[] = {
    {"b", "\033[1m"},
    {"/b", "\033[22m"},
    {"i", "\033[3m"},
    {"/i", "\033[23m"},
    {"u", "\033[4m"},
    {"/u", "\033[24m"},
    {"s", "\033[9m"},
    {"/s", "\033[29m"},
    {"indent", "    "},
    {"/indent", ""},
    {"code", "\033[2m"},
    {"/code", "\033[22m"},
    {"url", ""},
    {"/url", ""},
    {"center", "\n\t\t\t"},
    {"/center", ""},
    {"right", "\n\t\t\t\t\t\t"},
    {"/right", ""},
};

// The three colour tags: foreground, background, and both set to one colour.
struct PrintRichColorTag {
    const char *prefix;
    const char *closing;
    const char *closing_output;
    const char *rgb_format;
};

// A tag that starts with prefix carries a colour value, while closing is matched exactly. The
// third rgb_format takes the three channels twice.
constexpr PrintRichColorTag PRINT_RICH_COLOR_TAGS[] = {
    {"color=", "/color", "\033[39m", "\033[38;2;%d;%d;%dm"},
    {"bgcolor=", "/bgcolor", "\033[49m", "\033[48;2;%d;%d;%dm"},
    {"fgcolor=", "/fgcolor", "\033[39;49m", "\033[38;2;%d;%d;%d;48;2;%d;%d;%dm"},
};
constexpr int PRINT_RICH_COLOR_TAG_COUNT = int(std::size(PRINT_RICH_COLOR_TAGS));

// Named colours with their sequence (after ESC) for each colour tag, in the order of PRINT_RICH_COLOR_TAGS.
struct PrintRichNamedColor {
    const char *name;
    const char *sequences[PRINT_RICH_COLOR_TAG_COUNT];
};

// Names are compared exactly and in table order; the first match wins.
constexpr PrintRichNamedColor PRINT_RICH_NAMED_COLORS[] = {
    {"black", {"[30m", "[40m", "[30;40m"}},
    {"red", {"[91m", "[101m", "[91;101m"}},
    {"green", {"[92m", "[102m", "[92;102m"}},
    {"lime", {"[92m", "[102m", "[92;102m"}},
    {"yellow", {"[93m", "[103m", "[93;103m"}},
    {"blue", {"[94m", "[104m", "[94;104m"}},
    {"magenta", {"[95m", "[105m", "[95;105m"}},
    {"pink", {"[38;5;218m", "[48;5;218m", "[38;5;218;48;5;218m"}},
    {"purple", {"[38;5;98m", "[48;5;98m", "[38;5;98;48;5;98m"}},
    {"cyan", {"[96m", "[106m", "[96;106m"}},
    {"white", {"[97m", "[107m", "[97;107m"}},
    {"orange", {"[38;5;208m", "[48;5;208m", "[38;5;208;48;5;208m"}},
    {"gray", {"[90m", "[100m", "[90;100m"}},
};

String print_rich_color_sequence(int p_tag, const String &p_value) {
    for (const PrintRichNamedColor &named : PRINT_RICH_NAMED_COLORS) {
        if (p_value == named.name) {
            return String("\033") + named.sequences[p_tag];
        }
    }
    const Color color = Color::from_string(p_value, Color(0, 0, 0, 1));
    const int r = int(color.r * 255.0f);
    const int g = int(color.g * 255.0f);
    const int b = int(color.b * 255.0f);
    const char *format = PRINT_RICH_COLOR_TAGS[p_tag].rgb_format;
    return p_tag == 2 ? vformat(format, r, g, b, r, g, b) : vformat(format, r, g, b);
}

// The output of a recognised tag, or false.
bool print_rich_tag_output(const String &p_tag, String &r_output) {
    // Fixed tags are checked first. Then each colour tag is tried, first by prefix and then by
    // closing name.
    for (const PrintRichTag &fixed : PRINT_RICH_FIXED_TAGS) {
        if (p_tag == fixed.tag) {
            r_output = fixed.output;
            return true;
        }
    }
    for (int i = 0; i < PRINT_RICH_COLOR_TAG_COUNT; i++) {
        const PrintRichColorTag &tag = PRINT_RICH_COLOR_TAGS[i];
        if (p_tag.begins_with(tag.prefix)) {
            r_output = print_rich_color_sequence(i, p_tag.trim_prefix(tag.prefix));
            return true;
        }
        if (p_tag == tag.closing) {
            r_output = tag.closing_output;
            return true;
        }
    }
    return false;
}

} // namespace

// Example: in "a[b]c[x]d" the "[b]" becomes "\033[1m". "x" is no tag, so only "[" is copied and
// the scan resumes after it. With no "[" left, "x]d" is copied as it is, giving "a\033[1mc[x]d"
// plus the reset. A "[" without a later "]" ends the scan with the rest copied plainly.
String print_rich_to_terminal(const String &p_string) {
    String out;
    const int len = p_string.length();
    int pos = 0;
    // pos can equal len after a tag at the very end. find_char then fails and an empty tail is
    // added.
    while (pos <= len) {
        const int open = p_string.find_char('[', pos);
        if (open == -1) {
            out += p_string.substr(pos);
            break;
        }
        const int close = p_string.find_char(']', open + 1);
        if (close == -1) {
            out += p_string.substr(pos);
            break;
        }
        out += p_string.substr(pos, open - pos);
        String output;
        if (print_rich_tag_output(p_string.substr(open + 1, close - open - 1), output)) {
            out += output;
            pos = close + 1;
        } else {
            out += "[";
            pos = open + 1;
        }
    }
    // The reset is appended every time, even when the text has no tags.
    out += "\033[0m";
    return out;
}
