/*
 * Declares a reference-counted hashing object whose enumeration values double as indexes into the
 * dispatch table.
 */
#pragma once

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"

// MD5, SHA-1 or SHA-256 over data fed in pieces.
class HashingContext : public RefCounted {
    ZYCLASS(HashingContext, RefCounted);

public:
    enum HashType { HASH_MD5, HASH_SHA1, HASH_SHA256 };

private:
    // Null while idle; type describes it only while it is set.
    void *ctx = nullptr;
    HashType type = HASH_MD5;

    void _create_ctx(HashType p_type);
    void _delete_ctx();

protected:
    static void _bind_methods();

public:
    Error start(HashType p_type);
    Error update(const PackedByteArray &p_chunk);
    PackedByteArray finish();

    ~HashingContext() override;
};

VARIANT_ENUM_CAST(HashingContext::HashType);
