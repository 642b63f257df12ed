/*
 * Wraps CryptoCore's AES context in a start, update, finish cycle. mode doubles as the state flag:
 * MODE_MAX means idle, start sets a real mode, and finish restores MODE_MAX. update handles whole
 * 16-byte blocks only. In CBC mode the iv member is passed to every update and can be read back
 * with get_iv_state.
 */
#include "core/crypto/aes_context.h"

Error AESContext::start(Mode p_mode, const PackedByteArray &p_key, const PackedByteArray &p_iv) {
    // A second start without finish is refused, so a running context cannot silently change its
    // key or mode.
    ERR_FAIL_COND_V_MSG(mode != MODE_MAX, ERR_ALREADY_IN_USE,
                        "AESContext already started. Call 'finish' before starting a new one.");
    ERR_FAIL_COND_V_MSG(p_mode < 0 || p_mode >= MODE_MAX, ERR_INVALID_PARAMETER, "Invalid mode requested.");
    // Converts bytes to bits: 16 bytes give 128 and 32 give 256, while a 24-byte key (192 bits) is
    // rejected.
    const int key_bits = p_key.size() << 3;
    ERR_FAIL_COND_V_MSG(key_bits != 128 && key_bits != 256, ERR_INVALID_PARAMETER,
                        "AES key must be either 16 or 32 bytes");
    if (p_mode == MODE_CBC_ENCRYPT || p_mode == MODE_CBC_DECRYPT) {
        // ECB ignores p_iv entirely; only the CBC modes need it and keep it.
        ERR_FAIL_COND_V_MSG(p_iv.size() != 16, ERR_INVALID_PARAMETER,
                            "The initialization vector (IV) must be exactly 16 bytes.");
        iv = p_iv;
        iv.resize(16);
    }
    // Both decrypt modes load the decryption key schedule, and both encrypt modes load the
    // encryption one.
    if (p_mode == MODE_ECB_DECRYPT || p_mode == MODE_CBC_DECRYPT) {
        ctx.set_decode_key(p_key.ptr(), size_t(key_bits));
    } else {
        ctx.set_encode_key(p_key.ptr(), size_t(key_bits));
    }
    mode = p_mode;
    return OK;
}

PackedByteArray AESContext::update(const PackedByteArray &p_src) {
    ERR_FAIL_COND_V_MSG(mode < 0 || mode >= MODE_MAX, PackedByteArray(),
                        "AESContext not started. Call 'start' before calling 'update'.");
    const int len = p_src.size();
    // No padding is added here: 32 bytes run as two blocks, while 20 bytes fail with an empty
    // result.
    ERR_FAIL_COND_V_MSG(len % 16, PackedByteArray(),
                        "The number of bytes to be encrypted must be multiple of 16. Add padding if needed");
    PackedByteArray out;
    out.resize(len);
    const uint8_t *src_ptr = p_src.ptr();
    uint8_t *out_ptr = out.ptrw();
    switch (mode) {
        case MODE_ECB_ENCRYPT:
        case MODE_ECB_DECRYPT:
            // Each block is processed on its own, and a failing block discards all output.
            for (int i = 0; i < len; i += 16) {
                const Error err = mode == MODE_ECB_ENCRYPT ? ctx.encrypt_ecb(src_ptr + i, out_ptr + i)
                                                           : ctx.decrypt_ecb(src_ptr + i, out_ptr + i);
                ERR_FAIL_COND_V(err != OK, PackedByteArray());
            }
            break;
        case MODE_CBC_ENCRYPT: {
            // The IV buffer is passed writable rather than copied, so get_iv_state later returns
            // whatever this call left in it.
            const Error err = ctx.encrypt_cbc(size_t(len), iv.ptrw(), src_ptr, out_ptr);
            ERR_FAIL_COND_V(err != OK, PackedByteArray());
        } break;
        case MODE_CBC_DECRYPT: {
            const Error err = ctx.decrypt_cbc(size_t(len), iv.ptrw(), src_ptr, out_ptr);
            ERR_FAIL_COND_V(err != OK, PackedByteArray());
        } break;
        default:
            return PackedByteArray();
    }
    return out;
}

// Returns a fresh array, so changing it leaves the context's IV alone.
PackedByteArray AESContext::get_iv_state() {
    ERR_FAIL_COND_V_MSG(mode != MODE_CBC_ENCRYPT && mode != MODE_CBC_DECRYPT, PackedByteArray(),
                        "Calling 'get_iv_state' only makes sense when the context is started in CBC mode.");
    PackedByteArray out;
    out.append_array(iv);
    return out;
}

// Returns the context to idle so start may be called again, and drops the IV.
void AESContext::finish() {
    mode = MODE_MAX;
    iv.clear();
}

void AESContext::_bind_methods() {
    // p_iv defaults to an empty array, which the ECB modes accept.
    ClassDB::bind_method("start", &AESContext::start, DEFVAL(PackedByteArray()));
    ClassDB::bind_method("update", &AESContext::update);
    ClassDB::bind_method("get_iv_state", &AESContext::get_iv_state);
    ClassDB::bind_method("finish", &AESContext::finish);
    BIND_ENUM_CONSTANT(MODE_ECB_ENCRYPT);
    BIND_ENUM_CONSTANT(MODE_ECB_DECRYPT);
    BIND_ENUM_CONSTANT(MODE_CBC_ENCRYPT);
    BIND_ENUM_CONSTANT(MODE_CBC_DECRYPT);
    BIND_ENUM_CONSTANT(MODE_MAX);
}
