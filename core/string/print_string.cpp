#include "core/string/print_string.h"

#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/os/os.h"
#include "core/os/thread_safe.h"
#include "core/variant/variant.h"

#include <cstdio>

namespace {

PrintHandlerList *print_handler_list = nullptr;
// Set while this thread prints, so a print from a handler or the OS output path cannot recurse.
thread_local bool print_string_is_printing = false;

constexpr const char *print_string_nested_text = "While attempting to print an error, another error was printed:\n";

void print_string_call_handlers(const String &p_string, bool p_error, bool p_rich) {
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
    ERR_FAIL_NULL(l);
}

namespace {

// The three printers differ only in their switch, their streams and whether handlers hear them.
enum class PrintStringKind {
    LINE,
    RAW,
    ERROR,
};

void print_string_emit(const String &p_string, PrintStringKind p_kind) {
    const CharString text = p_string.utf8();
    if (!CoreGlobals::print_ready || !OS::get_singleton()) {
        // Before start-up every printer, the error printer too, writes whole lines to standard output.
        std::fprintf(stdout, "%s\n", text.get_data());
        return;
    }
    if (print_string_is_printing) {
        FILE *stream = p_kind == PrintStringKind::LINE ? stdout : stderr;
        std::fputs(print_string_nested_text, stream);
        std::fprintf(stream, "%s\n", text.get_data());
        return;
    }
    print_string_is_printing = true;
    switch (p_kind) {
        case PrintStringKind::LINE:
            OS::get_singleton()->print("%s\n", text.get_data());
            print_string_call_handlers(p_string, false, false);
            break;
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
        print_string_emit(p_string, PrintStringKind::LINE);
    }
}

void print_raw(const String &p_string) {
    print_string_emit(p_string, PrintStringKind::RAW);
}

void print_error(const String &p_string) {
    if (CoreGlobals::print_error_enabled) {
        print_string_emit(p_string, PrintStringKind::ERROR);
    }
}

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
