// Feeds arbitrary UTF-8 text to the JSON parser. Whatever parses is written
// back, compact and indented, and must parse again to the same text; it is
// also mapped to native values and back.
#include "core/core_globals.h"
#include "core/io/json.h"
#include "core/register_core_types.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool fuzz_json_setup_done = false;

void fuzz_json_setup() {
    if (fuzz_json_setup_done) {
        return;
    }
    fuzz_json_setup_done = true;
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    register_core_types();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    fuzz_json_setup();
    if (p_size > (1 << 20)) {
        return 0;
    }
    String text;
    if (text.append_utf8(reinterpret_cast<const char *>(p_data), int(p_size)) != OK) {
        return 0;
    }
    Variant value;
    String message;
    int line = 0;
    if (JSON::_parse_string(text, value, message, line) != OK) {
        if (message.is_empty() || line < 0) {
            abort();
        }
        return 0;
    }
    for (const char *indent : {"", "\t"}) {
        const String written = JSON::stringify(value, indent, false, true);
        Variant again;
        if (JSON::_parse_string(written, again, message, line) != OK) {
            abort();
        }
        if (JSON::stringify(again, indent, false, true) != written) {
            abort();
        }
    }
    JSON::to_native(JSON::from_native(value));
    JSON::to_native(value);
    return 0;
}
