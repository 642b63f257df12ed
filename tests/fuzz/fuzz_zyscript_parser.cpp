// Parses arbitrary bytes as script text (UTF-8), then parses the same text again on the same parser:
// every error path must leave a tree that clearing frees, and a second parse must start clean.
#include "core/core_globals.h"
#include "core/register_core_types.h"
#include "modules/zyscript/zyscript_parser.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool fuzz_zyscript_parser_ready = false;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    if (!fuzz_zyscript_parser_ready) {
        fuzz_zyscript_parser_ready = true;
        CoreGlobals::print_error_enabled = false;
        CoreGlobals::print_line_enabled = false;
        register_core_types();
    }
    String source;
    source.append_utf8(reinterpret_cast<const char *>(p_data), int(p_size));

    ZYScriptParser parser;
    const Error first = parser.parse(source, "res://fuzz.zy", false);
    const int first_errors = parser.get_errors().size();
    const Error second = parser.parse(source, "res://fuzz.zy", false);
    if (first != second || first_errors != parser.get_errors().size() || parser.get_tree() == nullptr) {
        abort();
    }
    return 0;
}
