#include "core/crypto/crypto_core.h"

#include "core/templates/vector.h"

#include <mbedtls/base64.h>

String CryptoCore::b64_encode_str(const uint8_t *p_src, size_t p_src_len) {
    // Four characters per started group of three bytes, and the terminator.
    const size_t encoded_size = (p_src_len + 2) / 3 * 4 + 1;
    Vector<uint8_t> encoded;
    if (encoded.resize(int64_t(encoded_size)) != OK) {
        return String();
    }
    size_t written = 0;
    if (mbedtls_base64_encode(encoded.ptrw(), encoded_size, &written, p_src, p_src_len) != 0) {
        return String();
    }
    return String::latin1(Span<char>(reinterpret_cast<const char *>(encoded.ptr()), written));
}

Error CryptoCore::b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len) {
    return mbedtls_base64_decode(r_dst, p_dst_len, r_len, p_src, p_src_len) == 0 ? OK : FAILED;
}
