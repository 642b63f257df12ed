#pragma once

#include "core/error/error_list.h"
#include "core/string/ustring.h"

#include <cstddef>
#include <cstdint>

// Front end of the engine's cryptographic primitives, over Mbed TLS.
class CryptoCore {
public:
    // Standard Base64 (RFC 4648 alphabet, "=" padding); empty on failure.
    static String b64_encode_str(const uint8_t *p_src, size_t p_src_len);
    // FAILED for malformed input or a destination too small for the result.
    static Error b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len);
};
