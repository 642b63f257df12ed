/*
 * Wraps Mbed TLS digests, AES, a CTR-DRBG random generator and Base64 behind engine types. Each
 * context class allocates a block the size of the matching library context, initializes it in its
 * constructor, frees it in its destructor, and casts the opaque pointer back on every call. Every
 * library status goes through one mapping: 0 becomes OK and any other value becomes FAILED, so the
 * specific library code is not kept. The hash contexts expect start, then any number of update
 * calls, then finish. AES needs a key before any cipher call, and RandomGenerator needs init
 * before it hands out bytes.
 */
#include "core/crypto/crypto_core.h"

#include "core/os/memory.h"
#include "core/templates/vector.h"

#include <mbedtls/aes.h>
#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>

namespace {

// Recovers the typed library context from the opaque pointer held by each wrapper; the caller must
// name the same type that was allocated and initialized.
template <typename T>
T *crypto_core_as(void *p_ctx) {
    return static_cast<T *>(p_ctx);
}

// Any nonzero status, including negative library error codes, collapses to FAILED.
Error crypto_core_result(int p_ret) {
    return p_ret == 0 ? OK : FAILED;
}

} // namespace

CryptoCore::MD5Context::MD5Context() {
    ctx = memalloc(sizeof(mbedtls_md5_context));
    mbedtls_md5_init(crypto_core_as<mbedtls_md5_context>(ctx));
}

CryptoCore::MD5Context::~MD5Context() {
    mbedtls_md5_free(crypto_core_as<mbedtls_md5_context>(ctx));
    memfree(ctx);
}

Error CryptoCore::MD5Context::start() {
    return crypto_core_result(mbedtls_md5_starts_ret(crypto_core_as<mbedtls_md5_context>(ctx)));
}

Error CryptoCore::MD5Context::update(const uint8_t *p_src, size_t p_len) {
    return crypto_core_result(mbedtls_md5_update_ret(crypto_core_as<mbedtls_md5_context>(ctx), p_src, p_len));
}

Error CryptoCore::MD5Context::finish(uint8_t r_hash[16]) {
    return crypto_core_result(mbedtls_md5_finish_ret(crypto_core_as<mbedtls_md5_context>(ctx), r_hash));
}

CryptoCore::SHA1Context::SHA1Context() {
    ctx = memalloc(sizeof(mbedtls_sha1_context));
    mbedtls_sha1_init(crypto_core_as<mbedtls_sha1_context>(ctx));
}

CryptoCore::SHA1Context::~SHA1Context() {
    mbedtls_sha1_free(crypto_core_as<mbedtls_sha1_context>(ctx));
    memfree(ctx);
}

Error CryptoCore::SHA1Context::start() {
    return crypto_core_result(mbedtls_sha1_starts_ret(crypto_core_as<mbedtls_sha1_context>(ctx)));
}

Error CryptoCore::SHA1Context::update(const uint8_t *p_src, size_t p_len) {
    return crypto_core_result(mbedtls_sha1_update_ret(crypto_core_as<mbedtls_sha1_context>(ctx), p_src, p_len));
}

Error CryptoCore::SHA1Context::finish(uint8_t r_hash[20]) {
    return crypto_core_result(mbedtls_sha1_finish_ret(crypto_core_as<mbedtls_sha1_context>(ctx), r_hash));
}

CryptoCore::SHA256Context::SHA256Context() {
    ctx = memalloc(sizeof(mbedtls_sha256_context));
    mbedtls_sha256_init(crypto_core_as<mbedtls_sha256_context>(ctx));
}

CryptoCore::SHA256Context::~SHA256Context() {
    mbedtls_sha256_free(crypto_core_as<mbedtls_sha256_context>(ctx));
    memfree(ctx);
}

Error CryptoCore::SHA256Context::start() {
    // The trailing 0 selects SHA-256 rather than the SHA-224 variant of the same library context.
    return crypto_core_result(mbedtls_sha256_starts_ret(crypto_core_as<mbedtls_sha256_context>(ctx), 0));
}

Error CryptoCore::SHA256Context::update(const uint8_t *p_src, size_t p_len) {
    return crypto_core_result(mbedtls_sha256_update_ret(crypto_core_as<mbedtls_sha256_context>(ctx), p_src, p_len));
}

Error CryptoCore::SHA256Context::finish(uint8_t r_hash[32]) {
    return crypto_core_result(mbedtls_sha256_finish_ret(crypto_core_as<mbedtls_sha256_context>(ctx), r_hash));
}

CryptoCore::AESContext::AESContext() {
    ctx = memalloc(sizeof(mbedtls_aes_context));
    mbedtls_aes_init(crypto_core_as<mbedtls_aes_context>(ctx));
}

CryptoCore::AESContext::~AESContext() {
    mbedtls_aes_free(crypto_core_as<mbedtls_aes_context>(ctx));
    memfree(ctx);
}

// Installs the decryption key schedule, which decrypt_ecb and decrypt_cbc use; a key size the
// library rejects comes back as FAILED.
Error CryptoCore::AESContext::set_decode_key(const uint8_t *p_key, size_t p_bits) {
    return crypto_core_result(
        mbedtls_aes_setkey_dec(crypto_core_as<mbedtls_aes_context>(ctx), p_key, static_cast<unsigned int>(p_bits)));
}

// Runs on whichever key schedule was last installed, so encryption is only correct after
// set_encode_key.
Error CryptoCore::AESContext::encrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]) {
    return crypto_core_result(
        mbedtls_aes_crypt_ecb(crypto_core_as<mbedtls_aes_context>(ctx), MBEDTLS_AES_ENCRYPT, p_src, r_dst));
}

Error CryptoCore::AESContext::decrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]) {
    return crypto_core_result(
        mbedtls_aes_crypt_ecb(crypto_core_as<mbedtls_aes_context>(ctx), MBEDTLS_AES_DECRYPT, p_src, r_dst));
}

// The library rejects a length that is not a multiple of 16 with an error, which arrives here as
// FAILED; r_iv is rewritten so the next call continues the chain.
Error CryptoCore::AESContext::encrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
    return crypto_core_result(mbedtls_aes_crypt_cbc(crypto_core_as<mbedtls_aes_context>(ctx), MBEDTLS_AES_ENCRYPT,
                                                    p_length, r_iv, p_src, r_dst));
}

Error CryptoCore::AESContext::decrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
    return crypto_core_result(mbedtls_aes_crypt_cbc(crypto_core_as<mbedtls_aes_context>(ctx), MBEDTLS_AES_DECRYPT,
                                                    p_length, r_iv, p_src, r_dst));
}

// Accepts the AES key sizes of 128, 192 or 256 bits; the CFB calls also run on this encryption
// schedule, including for decryption.
Error CryptoCore::AESContext::set_encode_key(const uint8_t *p_key, size_t p_bits) {
    return crypto_core_result(
        mbedtls_aes_setkey_enc(crypto_core_as<mbedtls_aes_context>(ctx), p_key, static_cast<unsigned int>(p_bits)));
}

Error CryptoCore::AESContext::encrypt_cfb(size_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *p_dst) {
    // The offset into the keystream block restarts at 0 on each call. Splitting a stream across
    // calls therefore matches one long call only when every piece but the last is a multiple of 16
    // bytes; for example, two 16-byte calls equal one 32-byte call.
    size_t offset = 0;
    return crypto_core_result(mbedtls_aes_crypt_cfb128(crypto_core_as<mbedtls_aes_context>(ctx), MBEDTLS_AES_ENCRYPT,
                                                       p_length, &offset, p_iv, p_src, p_dst));
}

Error CryptoCore::AESContext::decrypt_cfb(size_t p_length, uint8_t p_iv[16], const uint8_t *p_src, uint8_t *p_dst) {
    size_t offset = 0;
    return crypto_core_result(mbedtls_aes_crypt_cfb128(crypto_core_as<mbedtls_aes_context>(ctx), MBEDTLS_AES_DECRYPT,
                                                       p_length, &offset, p_iv, p_src, p_dst));
}

// Only initializes both library contexts; nothing is seeded until init runs, so no bytes can be
// drawn yet.
CryptoCore::RandomGenerator::RandomGenerator() {
    entropy = memalloc(sizeof(mbedtls_entropy_context));
    mbedtls_entropy_init(crypto_core_as<mbedtls_entropy_context>(entropy));
    ctx = memalloc(sizeof(mbedtls_ctr_drbg_context));
    mbedtls_ctr_drbg_init(crypto_core_as<mbedtls_ctr_drbg_context>(ctx));
}

// The DRBG is freed before the entropy context because seeding left it pointing at that context.
CryptoCore::RandomGenerator::~RandomGenerator() {
    mbedtls_ctr_drbg_free(crypto_core_as<mbedtls_ctr_drbg_context>(ctx));
    memfree(ctx);
    mbedtls_entropy_free(crypto_core_as<mbedtls_entropy_context>(entropy));
    memfree(entropy);
}

// Seeds the DRBG from the entropy source with no personalization string; seeded records the
// outcome so later draws can refuse an unseeded generator.
Error CryptoCore::RandomGenerator::init() {
    const int ret = mbedtls_ctr_drbg_seed(crypto_core_as<mbedtls_ctr_drbg_context>(ctx), mbedtls_entropy_func,
                                          crypto_core_as<mbedtls_entropy_context>(entropy), nullptr, 0);
    seeded = ret == 0;
    return crypto_core_result(ret);
}

// Returns ERR_UNCONFIGURED, not FAILED, when init was never called or failed, which lets callers
// tell a missing seed apart from a failed draw.
Error CryptoCore::RandomGenerator::get_random_bytes(uint8_t *r_buffer, size_t p_count) {
    if (!seeded) {
        return ERR_UNCONFIGURED;
    }
    return crypto_core_result(
        mbedtls_ctr_drbg_random(crypto_core_as<mbedtls_ctr_drbg_context>(ctx), r_buffer, p_count));
}

Error CryptoCore::md5(const uint8_t *p_src, size_t p_len, uint8_t r_hash[16]) {
    return crypto_core_result(mbedtls_md5_ret(p_src, p_len, r_hash));
}

Error CryptoCore::sha1(const uint8_t *p_src, size_t p_len, uint8_t r_hash[20]) {
    return crypto_core_result(mbedtls_sha1_ret(p_src, p_len, r_hash));
}

Error CryptoCore::sha256(const uint8_t *p_src, size_t p_len, uint8_t r_hash[32]) {
    // The 0 argument selects SHA-256, as in SHA256Context::start.
    return crypto_core_result(mbedtls_sha256_ret(p_src, p_len, r_hash, 0));
}

// For example, 5 input bytes need (5 + 2) / 3 * 4 + 1 = 9 bytes: 8 characters and the terminator
// the library writes. Empty input gives an empty string, just as failure does.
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
    // written excludes the terminator, and Base64 output is plain ASCII, so the Latin-1 conversion
    // keeps every character unchanged.
    return String::latin1(Span<char>(reinterpret_cast<const char *>(encoded.ptr()), written));
}

// On success r_len holds the decoded byte count. When the destination is too small the library
// stores the required length in r_len, but the result is still FAILED.
Error CryptoCore::b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len) {
    return crypto_core_result(mbedtls_base64_decode(r_dst, p_dst_len, r_len, p_src, p_src_len));
}
