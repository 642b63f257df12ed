/*
 * Hashes data fed in pieces with MD5, SHA-1 or SHA-256, keeping one CryptoCore context behind a
 * void pointer together with its type. A constant table of function pointers, indexed by the type,
 * sends start, update and finish to the right context class. start creates the context, update
 * feeds chunks, and finish writes the digest and destroys the context, so the same object can then
 * start again.
 */
#include "core/crypto/hashing_context.h"

#include "core/crypto/crypto_core.h"

namespace {

// The lengths match the r_hash array sizes of the core finish calls; the final 0 is reached only
// for a value outside the enumeration.
int hashing_context_digest_length(HashingContext::HashType p_type) {
    switch (p_type) {
        case HashingContext::HASH_MD5:
            return 16;
        case HashingContext::HASH_SHA1:
            return 20;
        case HashingContext::HASH_SHA256:
            return 32;
    }
    return 0;
}

// The three core contexts share start/update/finish; one template drives them all.
template <typename T>
Error hashing_context_start(void *p_ctx) {
    return static_cast<T *>(p_ctx)->start();
}

template <typename T>
Error hashing_context_update(void *p_ctx, const uint8_t *p_data, size_t p_len) {
    return static_cast<T *>(p_ctx)->update(p_data, p_len);
}

template <typename T>
Error hashing_context_finish(void *p_ctx, uint8_t *r_digest) {
    return static_cast<T *>(p_ctx)->finish(r_digest);
}

// Type-erased entry points of one core context; each takes the void pointer created by
// _create_ctx.
struct HashingContextOps {
    Error (*start)(void *);
    Error (*update)(void *, const uint8_t *, size_t);
    Error (*finish)(void *, uint8_t *);
};

template <typename T>
constexpr HashingContextOps hashing_context_ops_of() {
    return {&hashing_context_start<T>, &hashing_context_update<T>, &hashing_context_finish<T>};
}

// One row per hash type, in enumeration order.
constexpr HashingContextOps hashing_context_ops[] = {
    hashing_context_ops_of<CryptoCore::MD5Context>(),
    hashing_context_ops_of<CryptoCore::SHA1Context>(),
    hashing_context_ops_of<CryptoCore::SHA256Context>(),
};
// Holds the table at one row for each enumeration value up to HASH_SHA256, so indexing by a valid
// type stays inside it.
static_assert(sizeof(hashing_context_ops) / sizeof(hashing_context_ops[0]) == HashingContext::HASH_SHA256 + 1);

} // namespace

// type is stored even for an unknown value; ctx is then null, which start reports.
void HashingContext::_create_ctx(HashType p_type) {
    type = p_type;
    switch (type) {
        case HASH_MD5:
            ctx = memnew(CryptoCore::MD5Context);
            break;
        case HASH_SHA1:
            ctx = memnew(CryptoCore::SHA1Context);
            break;
        case HASH_SHA256:
            ctx = memnew(CryptoCore::SHA256Context);
            break;
        default:
            ctx = nullptr;
    }
}

// Casts by the stored type so the matching destructor runs; type must not change between
// _create_ctx and this call.
void HashingContext::_delete_ctx() {
    switch (type) {
        case HASH_MD5:
            memdelete(static_cast<CryptoCore::MD5Context *>(ctx));
            break;
        case HASH_SHA1:
            memdelete(static_cast<CryptoCore::SHA1Context *>(ctx));
            break;
        case HASH_SHA256:
            memdelete(static_cast<CryptoCore::SHA256Context *>(ctx));
            break;
    }
    ctx = nullptr;
}

// A second start while a hash is still open is refused, and an unknown type leaves ctx null, so a
// later start remains possible.
Error HashingContext::start(HashType p_type) {
    ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
    _create_ctx(p_type);
    ERR_FAIL_NULL_V(ctx, ERR_UNAVAILABLE);
    return hashing_context_ops[type].start(ctx);
}

// An empty chunk counts as an error and returns FAILED rather than being skipped.
Error HashingContext::update(const PackedByteArray &p_chunk) {
    ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
    const size_t len = size_t(p_chunk.size());
    ERR_FAIL_COND_V(len == 0, FAILED);
    return hashing_context_ops[type].update(ctx, p_chunk.ptr(), len);
}

PackedByteArray HashingContext::finish() {
    ERR_FAIL_NULL_V(ctx, PackedByteArray());
    PackedByteArray out;
    // Sized from the type before the core call writes into it, for example 32 bytes for SHA-256.
    out.resize(hashing_context_digest_length(type));
    const Error err = hashing_context_ops[type].finish(ctx, out.ptrw());
    // The context is deleted even when finish failed, so the object is always idle afterwards.
    _delete_ctx();
    ERR_FAIL_COND_V(err != OK, PackedByteArray());
    return out;
}

void HashingContext::_bind_methods() {
    ClassDB::bind_method("start", &HashingContext::start);
    ClassDB::bind_method("update", &HashingContext::update);
    ClassDB::bind_method("finish", &HashingContext::finish);
    BIND_ENUM_CONSTANT(HASH_MD5);
    BIND_ENUM_CONSTANT(HASH_SHA1);
    BIND_ENUM_CONSTANT(HASH_SHA256);
}

// Frees a hash that was started but never finished.
HashingContext::~HashingContext() {
    if (ctx != nullptr) {
        _delete_ctx();
    }
}
