// Loads arbitrary bytes as a pre-tokenised script and, when they are accepted, serves every token. The
// scan must end within a number of tokens bounded by the stored ones.
#include "core/core_globals.h"
#include "core/register_core_types.h"
#include "modules/zyscript/zyscript_tokenizer_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool zyscript_buffer_fuzz_setup_done = false;

void zyscript_buffer_fuzz_setup() {
    if (zyscript_buffer_fuzz_setup_done) {
        return;
    }
    zyscript_buffer_fuzz_setup_done = true;
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    register_core_types();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    zyscript_buffer_fuzz_setup();
    // Inputs that do not start with a valid header would all stop at the first check: give the fuzzer
    // the header for free and let it work on the body, unless the first byte asks for raw input.
    Vector<uint8_t> buffer;
    if (p_size > 0 && p_data[0] == 0xff) {
        buffer.resize(int64_t(p_size - 1));
        if (p_size > 1) {
            std::memcpy(buffer.ptrw(), p_data + 1, p_size - 1);
        }
    } else {
        const uint8_t header[12] = {'Z', 'Y', 'S', 'C', 101, 0, 0, 0, 0, 0, 0, 0};
        buffer.resize(int64_t(p_size + 12));
        std::memcpy(buffer.ptrw(), header, 12);
        if (p_size > 0) {
            std::memcpy(buffer.ptrw() + 12, p_data, p_size);
        }
    }

    ZYScriptTokenizerBuffer reader;
    if (reader.set_code_buffer(buffer) != OK) {
        return 0;
    }
    const int64_t limit = 4 * int64_t(buffer.size()) + 16;
    for (int64_t count = 0;; count++) {
        if (count > limit) {
            abort();
        }
        const ZYScriptTokenizer::Token token = reader.scan();
        if (token.type == ZYScriptTokenizer::Token::TK_EOF) {
            break;
        }
        if (count % 13 == 5) {
            reader.set_multiline_mode(count % 2 == 0);
        }
    }
    return 0;
}
