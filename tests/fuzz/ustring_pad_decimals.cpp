// Pads fuzzed texts to fuzzed decimal counts. Bit 0 of the first byte chooses a small count from the
// second byte or a raw 32-bit count from the next four bytes, so both the padding and the limit are reached.
#include "core/core_globals.h"
#include "core/string/ustring.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Malformed-text lines would flood the output; error reports still reach standard error, which a long run
    // closes with -close_fd_mask=2.
    CoreGlobals::print_error_enabled = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    if (p_size < 5) {
        return 0;
    }
    int32_t digits = 0;
    if (p_data[0] & 1) {
        std::memcpy(&digits, p_data + 1, sizeof(digits));
    } else {
        digits = int8_t(p_data[1]);
    }
    String text;
    const size_t count = p_size - 5;
    if (text.resize(int64_t(count) + 1) != OK) {
        return 0;
    }
    char32_t *dst = text.ptrw();
    for (size_t i = 0; i < count; i++) {
        dst[i] = p_data[5 + i];
    }
    dst[count] = 0;

    const String padded = text.pad_decimals(digits);
    volatile char32_t sink = padded.get_data()[padded.length()];
    (void)sink;
    return 0;
}
