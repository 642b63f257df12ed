#pragma once

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <type_traits>

class Variant;

// A print handler record, owned by whoever registers it; it must outlive its registration.
typedef void (*PrintHandlerFunc)(void *p_userdata, const String &p_string, bool p_error, bool p_rich);

struct PrintHandlerList {
    PrintHandlerFunc printfunc = nullptr;
    void *userdata = nullptr;
    PrintHandlerList *next = nullptr;
};

void add_print_handler(PrintHandlerList *p_handler);
void remove_print_handler(const PrintHandlerList *p_handler);

// The printers: through the OS output, then to every print handler (print_raw calls none).
void __print_line(const String &p_string);
// Prints one line with its markup tags ("[b]", "[color=red]", ...) turned into terminal escapes; the handlers
// hear the tagged text.
void __print_line_rich(const String &p_string);
// The terminal form of a tagged line, closed by a reset sequence.
String print_rich_to_terminal(const String &p_string);
void print_raw(const String &p_string);
void print_error(const String &p_string);

// Joins the values' texts with single spaces.
String stringify_variants(const Span<Variant> &p_values);

// The callers' wrappers take any values that convert to Variant. They are instantiated in the calling code,
// which includes "core/variant/variant.h"; keeping Variant dependent here keeps this header light.
template <typename T, typename... Args>
String stringify_variants(const T &p_value, const Args &...p_args) {
    using VariantT = std::conditional_t<sizeof(T) != 0, Variant, void>;
    const VariantT values[] = {VariantT(p_value), VariantT(p_args)...};
    return stringify_variants(Span<VariantT>(values, sizeof...(p_args) + 1));
}

template <typename... Args>
void print_line(const Args &...p_args) {
    __print_line(stringify_variants(p_args...));
}

template <typename... Args>
void print_line_rich(const Args &...p_args) {
    __print_line_rich(stringify_variants(p_args...));
}

template <typename... Args>
void print_verbose(const Args &...p_args) {
    if (is_print_verbose_enabled()) {
        __print_line(stringify_variants(p_args...));
    }
}
