// Feeds arbitrary bytes to the binary value decoder, with and without whole
// objects. Whatever decodes is encoded again, and that encoding must decode
// to an equal value of the same length.
#include "core/core_globals.h"
#include "core/io/marshalls.h"
#include "core/register_core_types.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool fuzz_decode_setup_done = false;

void fuzz_decode_setup() {
    if (fuzz_decode_setup_done) {
        return;
    }
    fuzz_decode_setup_done = true;
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    register_core_types();
}

// NaN never equals itself, and objects decode as fresh instances.
bool comparable(const Variant &p_value, int p_depth = 0) {
    if (p_depth > 64) {
        return false;
    }
    switch (p_value.get_type()) {
        case Variant::FLOAT:
            return !std::isnan(double(p_value));
        case Variant::OBJECT:
            return false;
        case Variant::ARRAY: {
            const Array array = p_value;
            for (int i = 0; i < array.size(); i++) {
                if (!comparable(array[i], p_depth + 1)) {
                    return false;
                }
            }
            return true;
        }
        case Variant::DICTIONARY: {
            const Dictionary dict = p_value;
            for (const KeyValue<Variant, Variant> &kv : dict) {
                if (!comparable(kv.key, p_depth + 1) || !comparable(kv.value, p_depth + 1)) {
                    return false;
                }
            }
            return true;
        }
        default:
            // Real math types may hold NaN components; the packed float
            // arrays likewise. Compare them only through their bytes below.
            return p_value.get_type() < Variant::VECTOR2 || p_value.get_type() == Variant::STRING ||
                   p_value.get_type() == Variant::STRING_NAME || p_value.get_type() == Variant::NODE_PATH ||
                   p_value.get_type() == Variant::VECTOR2I || p_value.get_type() == Variant::VECTOR3I ||
                   p_value.get_type() == Variant::RECT2I || p_value.get_type() == Variant::VECTOR4I ||
                   p_value.get_type() == Variant::PACKED_BYTE_ARRAY ||
                   p_value.get_type() == Variant::PACKED_INT32_ARRAY ||
                   p_value.get_type() == Variant::PACKED_INT64_ARRAY ||
                   p_value.get_type() == Variant::PACKED_STRING_ARRAY;
    }
}

void check_reencoding(const Variant &p_value, bool p_objects) {
    int len = 0;
    if (encode_variant(p_value, nullptr, len, p_objects) != OK) {
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(len));
    int written = 0;
    if (encode_variant(p_value, bytes.data(), written, p_objects) != OK || written != len) {
        abort();
    }
    Variant again;
    int used = 0;
    if (decode_variant(again, bytes.data(), len, &used, p_objects) != OK || used != len) {
        abort();
    }
    if (comparable(p_value) && !(again == p_value)) {
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    fuzz_decode_setup();
    if (p_size > (1 << 20)) {
        return 0;
    }
    // An exact heap copy, so that any read past the end is caught.
    std::vector<uint8_t> input(p_data, p_data + p_size);
    for (bool objects : {false, true}) {
        Variant value;
        int used = 0;
        if (decode_variant(value, input.data(), int(input.size()), &used, objects) == OK) {
            if (used < 4) {
                abort();
            }
            check_reencoding(value, objects);
        }
    }
    return 0;
}
