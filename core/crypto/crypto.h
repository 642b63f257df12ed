/*
 * Declares crypto types that a back end implements. CryptoKey, X509Certificate, HMACContext and
 * Crypto each expose pure virtual operations and a static _create pointer that create calls.
 * TLSOptions is concrete: its builders choose which keys and certificates it references, and it
 * exposes them read-only. get_mode tells client, unsafe client and server apart.
 */
#pragma once

#include "core/crypto/hashing_context.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"

// Front ends of the TLS back end. Instances come only from the factories the
// back end installs; without one, creation gives null. Keys and certificates
// are resources, so projects can refer to their files.
class CryptoKey : public Resource {
    ZYCLASS(CryptoKey, Resource);

protected:
    static void _bind_methods();

public:
    // Set by the back end; create returns null while it is unset.
    static CryptoKey *(*_create)(bool p_notify_postinitialize);

    static CryptoKey *create(bool p_notify_postinitialize = true);
    virtual Error load(const String &p_path, bool p_public_only = false) = 0;
    virtual Error save(const String &p_path, bool p_public_only = false) = 0;
    virtual String save_to_string(bool p_public_only = false) = 0;
    virtual Error load_from_string(const String &p_string_key, bool p_public_only = false) = 0;
    virtual bool is_public_only() const = 0;
};

class X509Certificate : public Resource {
    ZYCLASS(X509Certificate, Resource);

protected:
    static void _bind_methods();

public:
    static X509Certificate *(*_create)(bool p_notify_postinitialize);

    static X509Certificate *create(bool p_notify_postinitialize = true);
    virtual Error load(const String &p_path) = 0;
    virtual Error load_from_memory(const uint8_t *p_buffer, int p_len) = 0;
    virtual Error save(const String &p_path) = 0;
    virtual String save_to_string() = 0;
    virtual Error load_from_string(const String &string) = 0;
};

// The TLS configuration of one side; never changed after its constructor returns.
class TLSOptions : public RefCounted {
    ZYCLASS(TLSOptions, RefCounted);

public:
    enum Mode {
        MODE_CLIENT = 0,
        MODE_CLIENT_UNSAFE = 1,
        MODE_SERVER = 2,
    };

private:
    // A default-constructed instance reads as an ordinary client with no chain, name, key or
    // certificate.
    Mode mode = MODE_CLIENT;
    // Only the client builder fills it; it stays empty otherwise.
    String common_name;
    // Set by both client builders and may be null.
    Ref<X509Certificate> trusted_ca_chain;
    // Set only by the server builder, together with private_key.
    Ref<X509Certificate> own_certificate;
    Ref<CryptoKey> private_key;

protected:
    static void _bind_methods();

public:
    static Ref<TLSOptions> client(Ref<X509Certificate> p_trusted_chain = Ref<X509Certificate>(),
                                  const String &p_common_name_override = String());
    static Ref<TLSOptions> client_unsafe(Ref<X509Certificate> p_trusted_chain = Ref<X509Certificate>());
    static Ref<TLSOptions> server(Ref<CryptoKey> p_own_key, Ref<X509Certificate> p_own_certificate);

    Mode get_mode() const { return mode; }
    String get_common_name_override() const { return common_name; }
    Ref<X509Certificate> get_trusted_ca_chain() const { return trusted_ca_chain; }
    Ref<X509Certificate> get_own_certificate() const { return own_certificate; }
    Ref<CryptoKey> get_private_key() const { return private_key; }
    // MODE_CLIENT is the case where both tests are false.
    bool is_server() const { return mode == MODE_SERVER; }
    bool is_unsafe_client() const { return mode == MODE_CLIENT_UNSAFE; }
};

class HMACContext : public RefCounted {
    ZYCLASS(HMACContext, RefCounted);

protected:
    static void _bind_methods();

public:
    // Set by the back end; create reports an error and returns null while it is unset.
    static HMACContext *(*_create)(bool p_notify_postinitialize);

    static HMACContext *create(bool p_notify_postinitialize = true);
    // hmac_digest calls start, update and finish once each, in that order.
    virtual Error start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) = 0;
    virtual Error update(const PackedByteArray &p_data) = 0;
    virtual PackedByteArray finish() = 0;
};

class Crypto : public RefCounted {
    ZYCLASS(Crypto, RefCounted);

protected:
    static void _bind_methods();

public:
    static Crypto *(*_create)(bool p_notify_postinitialize);
    // Optional hook; load_default_certificates does nothing without it.
    static void (*_load_default_certificates)(const String &p_path);

    static Crypto *create(bool p_notify_postinitialize = true);
    static void load_default_certificates(const String &p_path);

    virtual PackedByteArray generate_random_bytes(int p_bytes) = 0;
    virtual Ref<CryptoKey> generate_rsa(int p_bytes) = 0;
    virtual Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name,
                                                                  const String &p_not_before,
                                                                  const String &p_not_after) = 0;
    virtual Vector<uint8_t> sign(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash,
                                 Ref<CryptoKey> p_key) = 0;
    virtual bool verify(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash,
                        const Vector<uint8_t> &p_signature, Ref<CryptoKey> p_key) = 0;
    virtual Vector<uint8_t> encrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_plaintext) = 0;
    virtual Vector<uint8_t> decrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_ciphertext) = 0;

    // One-shot HMAC built on HMACContext; returns an empty array on any failure.
    PackedByteArray hmac_digest(HashingContext::HashType p_hash_type, const PackedByteArray &p_key,
                                const PackedByteArray &p_msg);
    // Takes the same time whatever the contents, so it leaks nothing about a secret.
    bool constant_time_compare(const PackedByteArray &p_trusted, const PackedByteArray &p_received);
};

VARIANT_ENUM_CAST(TLSOptions::Mode);
