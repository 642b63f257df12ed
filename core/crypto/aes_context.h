#pragma once

#include "core/crypto/crypto_core.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"

// AES in ECB or CBC mode over data fed in 16-byte multiples; no padding is added.
class AESContext : public RefCounted {
    ZYCLASS(AESContext, RefCounted);

public:
    enum Mode { MODE_ECB_ENCRYPT, MODE_ECB_DECRYPT, MODE_CBC_ENCRYPT, MODE_CBC_DECRYPT, MODE_MAX };

private:
    Mode mode = MODE_MAX;
    CryptoCore::AESContext ctx;
    PackedByteArray iv;

protected:
    static void _bind_methods();

public:
    Error start(Mode p_mode, const PackedByteArray &p_key, const PackedByteArray &p_iv = PackedByteArray());
    PackedByteArray update(const PackedByteArray &p_src);
    PackedByteArray get_iv_state();
    void finish();
};

VARIANT_ENUM_CAST(AESContext::Mode);
