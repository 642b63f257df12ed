#pragma once

#include "core/error/error_list.h"
#include "core/string/ustring.h"

#include <cstddef>
#include <cstdint>

// Digests, AES, random bytes and Base64 over Mbed TLS. The library's contexts stay
// behind opaque storage so that including this header pulls in no TLS headers.
class CryptoCore {
public:
    class MD5Context {
        void *ctx = nullptr;

    public:
        MD5Context();
        ~MD5Context();
        MD5Context(const MD5Context &) = delete;
        MD5Context &operator=(const MD5Context &) = delete;

        Error start();
        Error update(const uint8_t *p_src, size_t p_len);
        Error finish(uint8_t r_hash[16]);
    };

    class SHA1Context {
        void *ctx = nullptr;

    public:
        SHA1Context();
        ~SHA1Context();
        SHA1Context(const SHA1Context &) = delete;
        SHA1Context &operator=(const SHA1Context &) = delete;

        Error start();
        Error update(const uint8_t *p_src, size_t p_len);
        Error finish(uint8_t r_hash[20]);
    };

    class SHA256Context {
        void *ctx = nullptr;

    public:
        SHA256Context();
        ~SHA256Context();
        SHA256Context(const SHA256Context &) = delete;
        SHA256Context &operator=(const SHA256Context &) = delete;

        Error start();
        Error update(const uint8_t *p_src, size_t p_len);
        Error finish(uint8_t r_hash[32]);
    };

    class AESContext {
        void *ctx = nullptr;

    public:
        AESContext();
        ~AESContext();
        AESContext(const AESContext &) = delete;
        AESContext &operator=(const AESContext &) = delete;

        Error set_encode_key(const uint8_t *p_key, size_t p_bits);
        // ECB and CBC decryption need the decryption key schedule.
        Error set_decode_key(const uint8_t *p_key, size_t p_bits);
        Error encrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]);
        Error decrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]);
        // p_length must be a multiple of 16; p_iv ends holding the chaining value.
        Error encrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
        Error decrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
        // CFB with 128-bit feedback; p_iv is updated in place; source and destination may alias.
        Error encrypt_cfb(size_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *p_dst);
        Error decrypt_cfb(size_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *p_dst);
    };

    // CTR-DRBG seeded from the platform entropy source.
    class RandomGenerator {
        void *entropy = nullptr;
        void *ctx = nullptr;
        bool seeded = false;

    public:
        RandomGenerator();
        ~RandomGenerator();
        RandomGenerator(const RandomGenerator &) = delete;
        RandomGenerator &operator=(const RandomGenerator &) = delete;

        Error init();
        Error get_random_bytes(uint8_t *r_buffer, size_t p_count);
    };

    static Error md5(const uint8_t *p_src, size_t p_len, uint8_t r_hash[16]);
    static Error sha1(const uint8_t *p_src, size_t p_len, uint8_t r_hash[20]);
    static Error sha256(const uint8_t *p_src, size_t p_len, uint8_t r_hash[32]);

    // Standard Base64 (RFC 4648 alphabet, "=" padding); empty on failure.
    static String b64_encode_str(const uint8_t *p_src, size_t p_src_len);
    // FAILED for malformed input or a destination too small for the result.
    static Error b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len);
};
