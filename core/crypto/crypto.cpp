/*
 * Holds the factory hooks for the crypto front ends and the parts that need no back end. Each
 * class's _create pointer starts null, and its create wraps it, giving null while it is unset;
 * HMACContext and Crypto also report an error then. TLSOptions is built only through its three
 * static builders. Crypto adds a one-shot HMAC over HMACContext and a byte comparison whose loop
 * visits every byte.
 */
#include "core/crypto/crypto.h"

// Until a back end assigns these, creation gives null and loading default certificates does
// nothing.
Crypto *(*Crypto::_create)(bool p_notify_postinitialize) = nullptr;
void (*Crypto::_load_default_certificates)(const String &p_path) = nullptr;
CryptoKey *(*CryptoKey::_create)(bool p_notify_postinitialize) = nullptr;
X509Certificate *(*X509Certificate::_create)(bool p_notify_postinitialize) = nullptr;
HMACContext *(*HMACContext::_create)(bool p_notify_postinitialize) = nullptr;

// --- CryptoKey, X509Certificate -----------------------------------------------------------------------------

CryptoKey *CryptoKey::create(bool p_notify_postinitialize) {
    return _create ? _create(p_notify_postinitialize) : nullptr;
}

void CryptoKey::_bind_methods() {
    // p_public_only defaults to false for save, load and both string forms.
    ClassDB::bind_method("save", &CryptoKey::save, DEFVAL(false));
    ClassDB::bind_method("load", &CryptoKey::load, DEFVAL(false));
    ClassDB::bind_method("is_public_only", &CryptoKey::is_public_only);
    ClassDB::bind_method("save_to_string", &CryptoKey::save_to_string, DEFVAL(false));
    ClassDB::bind_method("load_from_string", &CryptoKey::load_from_string, DEFVAL(false));
}

X509Certificate *X509Certificate::create(bool p_notify_postinitialize) {
    return _create ? _create(p_notify_postinitialize) : nullptr;
}

void X509Certificate::_bind_methods() {
    ClassDB::bind_method("save", &X509Certificate::save);
    ClassDB::bind_method("load", &X509Certificate::load);
    ClassDB::bind_method("save_to_string", &X509Certificate::save_to_string);
    ClassDB::bind_method("load_from_string", &X509Certificate::load_from_string);
}

// --- TLSOptions ---------------------------------------------------------------------------------------------

Ref<TLSOptions> TLSOptions::client(Ref<X509Certificate> p_trusted_chain, const String &p_common_name_override) {
    // The chain may be null and the override empty; both are stored as given.
    Ref<TLSOptions> opts;
    opts.instantiate();
    opts->mode = MODE_CLIENT;
    opts->trusted_ca_chain = p_trusted_chain;
    opts->common_name = p_common_name_override;
    return opts;
}

// No common name is stored; the unsafe mode is marked by mode alone.
Ref<TLSOptions> TLSOptions::client_unsafe(Ref<X509Certificate> p_trusted_chain) {
    Ref<TLSOptions> opts;
    opts.instantiate();
    opts->mode = MODE_CLIENT_UNSAFE;
    opts->trusted_ca_chain = p_trusted_chain;
    return opts;
}

// Neither argument has a default, and both are stored as given without checks.
Ref<TLSOptions> TLSOptions::server(Ref<CryptoKey> p_own_key, Ref<X509Certificate> p_own_certificate) {
    Ref<TLSOptions> opts;
    opts.instantiate();
    opts->mode = MODE_SERVER;
    opts->own_certificate = p_own_certificate;
    opts->private_key = p_own_key;
    return opts;
}

void TLSOptions::_bind_methods() {
    ClassDB::bind_static_method("TLSOptions", "client", &TLSOptions::client, DEFVAL(Ref<X509Certificate>()),
                                DEFVAL(String()));
    ClassDB::bind_static_method("TLSOptions", "client_unsafe", &TLSOptions::client_unsafe,
                                DEFVAL(Ref<X509Certificate>()));
    ClassDB::bind_static_method("TLSOptions", "server", &TLSOptions::server);

    ClassDB::bind_method("is_server", &TLSOptions::is_server);
    ClassDB::bind_method("is_unsafe_client", &TLSOptions::is_unsafe_client);
    ClassDB::bind_method("get_common_name_override", &TLSOptions::get_common_name_override);
    ClassDB::bind_method("get_trusted_ca_chain", &TLSOptions::get_trusted_ca_chain);
    ClassDB::bind_method("get_private_key", &TLSOptions::get_private_key);
    ClassDB::bind_method("get_own_certificate", &TLSOptions::get_own_certificate);
}

// --- HMACContext --------------------------------------------------------------------------------------------

HMACContext *HMACContext::create(bool p_notify_postinitialize) {
    // Unlike CryptoKey and X509Certificate, a missing factory is reported as an error here.
    if (_create) {
        return _create(p_notify_postinitialize);
    }
    ERR_FAIL_V_MSG(nullptr, "HMACContext is not available when the mbedtls module is disabled.");
}

void HMACContext::_bind_methods() {
    ClassDB::bind_method("start", &HMACContext::start);
    ClassDB::bind_method("update", &HMACContext::update);
    ClassDB::bind_method("finish", &HMACContext::finish);
}

// --- Crypto -------------------------------------------------------------------------------------------------

Crypto *Crypto::create(bool p_notify_postinitialize) {
    if (_create) {
        return _create(p_notify_postinitialize);
    }
    ERR_FAIL_V_MSG(nullptr, "Crypto is not available when the mbedtls module is disabled.");
}

// Does nothing when no back end has set the hook.
void Crypto::load_default_certificates(const String &p_path) {
    if (_load_default_certificates) {
        _load_default_certificates(p_path);
    }
}

PackedByteArray Crypto::hmac_digest(HashingContext::HashType p_hash_type, const PackedByteArray &p_key,
                                    const PackedByteArray &p_msg) {
    // The Ref takes the new object, so it is released when ctx leaves scope, including on every
    // early return.
    Ref<HMACContext> ctx = Ref<HMACContext>(HMACContext::create());
    ERR_FAIL_COND_V_MSG(ctx.is_null(), PackedByteArray(), "HMAC is not available without mbedtls module.");
    // Calls start, update and finish in that order. Any failed step returns an empty array, and
    // finish is then not called.
    Error err = ctx->start(p_hash_type, p_key);
    ERR_FAIL_COND_V(err != OK, PackedByteArray());
    err = ctx->update(p_msg);
    ERR_FAIL_COND_V(err != OK, PackedByteArray());
    return ctx->finish();
}

bool Crypto::constant_time_compare(const PackedByteArray &p_trusted, const PackedByteArray &p_received) {
    // Lengths are compared first and unequal lengths return at once, so only equal-length contents
    // reach the loop.
    const int len = p_trusted.size();
    if (len != p_received.size()) {
        return false;
    }
    // Two empty arrays compare equal.
    if (len <= 0) {
        return true;
    }
    const uint8_t *t = p_trusted.ptr();
    const uint8_t *r = p_received.ptr();
    // Differences are OR-ed without branching or early exit. Comparing 0x0F with 0x0B leaves 0x04
    // in diff, and diff stays nonzero whatever follows.
    uint8_t diff = 0;
    for (int i = 0; i < len; i++) {
        diff |= t[i] ^ r[i];
    }
    return diff == 0;
}

void Crypto::_bind_methods() {
    ClassDB::bind_method("generate_random_bytes", &Crypto::generate_random_bytes);
    ClassDB::bind_method("generate_rsa", &Crypto::generate_rsa);
    // The last three arguments get default issuer and validity strings.
    ClassDB::bind_method("generate_self_signed_certificate", &Crypto::generate_self_signed_certificate,
                         DEFVAL("CN=myserver,O=myorganisation,C=IT"), DEFVAL("20140101000000"),
                         DEFVAL("20340101000000"));
    ClassDB::bind_method("sign", &Crypto::sign);
    ClassDB::bind_method("verify", &Crypto::verify);
    ClassDB::bind_method("encrypt", &Crypto::encrypt);
    ClassDB::bind_method("decrypt", &Crypto::decrypt);
    ClassDB::bind_method("hmac_digest", &Crypto::hmac_digest);
    ClassDB::bind_method("constant_time_compare", &Crypto::constant_time_compare);
}
