// Scans arbitrary text with the script tokenizer to the end of file. Bytes of the input also switch
// multiline mode and save and restore indentation stacks, as the parser does. The scan must end within
// a number of tokens bounded by the text's length.
#include "modules/zyscript/zyscript_tokenizer.h"
#include "core/core_globals.h"
#include "core/register_core_types.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool zyscript_fuzz_setup_done = false;

void zyscript_fuzz_setup() {
    if (zyscript_fuzz_setup_done) {
        return;
    }
    zyscript_fuzz_setup_done = true;
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    register_core_types();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    zyscript_fuzz_setup();
    if (p_size < 1) {
        return 0;
    }
    // The first byte drives the parser-like calls; the rest is the script.
    const uint8_t controls = p_data[0];
    const String text = String::utf8(reinterpret_cast<const char *>(p_data + 1), int(p_size - 1));

    ZYScriptTokenizerText tokenizer;
    tokenizer.set_source_code(text);
    if (controls & 0x80) {
        tokenizer.set_cursor_position(1 + (controls & 0x07), 1 + ((controls >> 3) & 0x07));
    }
    const int64_t limit = 16 * int64_t(text.length()) + 64;
    int saved_blocks = 0;
    for (int64_t count = 0;; count++) {
        if (count > limit) {
            abort();
        }
        const ZYScriptTokenizer::Token token = tokenizer.scan();
        if (token.type == ZYScriptTokenizer::Token::TK_EOF) {
            break;
        }
        if (token.type < 0 || token.type >= ZYScriptTokenizer::Token::TK_MAX) {
            abort();
        }
        switch ((controls + count) % 7) {
            case 0:
                tokenizer.set_multiline_mode((controls & 0x01) != 0);
                break;
            case 3:
                if (controls & 0x02) {
                    tokenizer.push_expression_indented_block();
                    saved_blocks++;
                }
                break;
            case 5:
                if (saved_blocks > 0) {
                    tokenizer.pop_expression_indented_block();
                    saved_blocks--;
                }
                break;
            default:
                break;
        }
        (void)token.get_debug_name();
    }
    return 0;
}
