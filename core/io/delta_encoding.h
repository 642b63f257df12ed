#pragma once

#include "core/templates/span.h"
#include "core/templates/vector.h"

// Delta records: "ZYDL", version 1, then one Zstandard frame compressed
// against the old content as a raw prefix dictionary.
class DeltaEncoding {
public:
    static Error decode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_delta, Vector<uint8_t> &r_new_data);
};
