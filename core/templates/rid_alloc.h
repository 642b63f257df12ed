#pragma once

#include "core/templates/safe_refcount.h"

#include <cstdint>

// The one counter every resource identifier allocator draws its validators
// from, so identifiers stay unique across allocators for the whole run.
class RID_AllocBase {
public:
    inline static SafeNumeric<uint64_t> base_id{1};

    // The next value of the counter, one atomic increment.
    static uint64_t _gen_id() { return base_id.increment(); }
};
