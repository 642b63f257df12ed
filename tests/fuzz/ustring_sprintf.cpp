// Formats fuzzed templates against a fixed list of values of every kind, including the 32-bit bounds,
// values beyond them and denormals. The first byte picks where in the list the values start.
#include "core/core_globals.h"
#include "core/math/vector2.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

const std::vector<Variant> &fuzz_sprintf_values() {
    static const std::vector<Variant> values = {
        int64_t(INT32_MIN),
        3e9,
        std::numeric_limits<double>::denorm_min(),
        int64_t(3000000000),
        -1,
        int64_t(INT32_MAX),
        std::numeric_limits<int64_t>::min(),
        -0.0,
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        1e300,
        65,
        "x",
        "text",
        true,
        Variant(),
        Vector2(1.5f, -2.0f),
        Vector3i(1, -2, 3),
        Vector4(-0.0f, 1e-40f, 3.0f, -4.0f),
        2.5,
        7,
    };
    return values;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    StringName::setup();
    // Malformed-text lines would flood the output; error reports still reach standard error, which a long run
    // closes with -close_fd_mask=2.
    CoreGlobals::print_error_enabled = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    if (p_size == 0) {
        return 0;
    }
    const std::vector<Variant> &values = fuzz_sprintf_values();
    const size_t first = p_data[0] % values.size();
    // The template's units are the bytes as they are, so any code unit below 256 reaches the scanner.
    String format;
    if (format.resize(int64_t(p_size)) != OK) {
        return 0;
    }
    char32_t *dst = format.ptrw();
    for (size_t i = 1; i < p_size; i++) {
        dst[i - 1] = p_data[i];
    }
    dst[p_size - 1] = 0;

    bool error = false;
    const String result = format.sprintf(Span<Variant>(values.data() + first, values.size() - first), &error);
    // The result is either the text or one of the fixed messages; touching it makes the sanitizers read it.
    volatile char32_t sink = result.get_data()[result.length() / 2];
    (void)sink;
    return 0;
}
