/*
 * Tests the crypto front ends when no real back end is installed: the factory functions,
 * hmac_digest, constant_time_compare and the TLSOptions constructors. FakeHMAC is installed
 * through HMACContext::_create. It logs every call it receives into a shared string and can be
 * told to refuse update, so a test can read off the exact call sequence hmac_digest made.
 * BareCrypto gives Crypto's abstract operations empty results so the concrete helpers in the base
 * class can run.
 */
#include "core/error/error_capture.h"

#include "core/crypto/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records what the front end asks of a back end's HMAC and fails on request.
class FakeHMAC : public HMACContext {
public:
    // Both members are static so a test can read and set them without holding the instance
    // hmac_digest creates. Tests clear log before each check and reset refuse_update afterwards.
    static inline std::string log;
    static inline bool refuse_update = false;

    static HMACContext *create_fake(bool) { return memnew(FakeHMAC); }

    Error start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) override {
        log += "start(" + std::to_string(int(p_hash_type)) + "," + std::to_string(p_key.size()) + ")";
        // MD5 is refused so a test can watch hmac_digest stop after a failed start.
        return p_hash_type == HashingContext::HASH_MD5 ? ERR_INVALID_PARAMETER : OK;
    }
    Error update(const PackedByteArray &p_data) override {
        log += "update(" + std::to_string(p_data.size()) + ")";
        return refuse_update ? ERR_INVALID_PARAMETER : OK;
    }
    PackedByteArray finish() override {
        log += "finish";
        PackedByteArray digest;
        // The 32-byte result gives the caller's size check something to find.
        digest.resize(32);
        return digest;
    }
};

// A Crypto whose back-end operations are never reached by these tests.
class BareCrypto : public Crypto {
public:
    PackedByteArray generate_random_bytes(int) override { return PackedByteArray(); }
    Ref<CryptoKey> generate_rsa(int) override { return Ref<CryptoKey>(); }
    Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey>, const String &, const String &,
                                                          const String &) override {
        return Ref<X509Certificate>();
    }
    Vector<uint8_t> sign(HashingContext::HashType, const Vector<uint8_t> &, Ref<CryptoKey>) override {
        return Vector<uint8_t>();
    }
    bool verify(HashingContext::HashType, const Vector<uint8_t> &, const Vector<uint8_t> &, Ref<CryptoKey>) override {
        return false;
    }
    Vector<uint8_t> encrypt(Ref<CryptoKey>, const Vector<uint8_t> &) override { return Vector<uint8_t>(); }
    Vector<uint8_t> decrypt(Ref<CryptoKey>, const Vector<uint8_t> &) override { return Vector<uint8_t>(); }
};

PackedByteArray bytes(std::initializer_list<uint8_t> p_values) {
    PackedByteArray out;
    for (uint8_t v : p_values) {
        out.push_back(v);
    }
    return out;
}

// With no back end, Crypto::create and HMACContext::create each file a report, while
// CryptoKey::create and X509Certificate::create return null without one, which makes two reports
// in total.
TEST(CryptoFrontEnds, WithoutABackEnd) {
    ErrorCapture capture;
    EXPECT_EQ(Crypto::create(), nullptr);
    EXPECT_EQ(HMACContext::create(), nullptr);
    EXPECT_EQ(CryptoKey::create(), nullptr);
    EXPECT_EQ(X509Certificate::create(), nullptr);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: nullptr");
    EXPECT_EQ(capture.reports[0].message, "Crypto is not available when the mbedtls module is disabled.");
    EXPECT_EQ(capture.reports[1].message, "HMACContext is not available when the mbedtls module is disabled.");

    BareCrypto crypto;
    capture.reports.clear();
    // The base class's hmac_digest returns empty when it cannot get an HMAC context, and the
    // second report carries the reason.
    EXPECT_TRUE(crypto.hmac_digest(HashingContext::HASH_SHA256, bytes({1}), bytes({2})).is_empty());
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[1].message, "HMAC is not available without mbedtls module.");
    // The test only shows that this call completes without a back end; its result is not checked.
    Crypto::load_default_certificates("unused.crt");
}

TEST(CryptoFrontEnds, HmacDigestDrivesTheContext) {
    // Installing create_fake makes HMACContext::create hand out a FakeHMAC. With a 2-byte key and
    // a 3-byte message the log reads start(2,2)update(3)finish, where the first 2 is HASH_SHA256
    // as an int.
    HMACContext::_create = &FakeHMAC::create_fake;
    BareCrypto crypto;
    FakeHMAC::log.clear();
    EXPECT_EQ(crypto.hmac_digest(HashingContext::HASH_SHA256, bytes({1, 2}), bytes({3, 4, 5})).size(), 32);
    EXPECT_EQ(FakeHMAC::log, "start(2,2)update(3)finish");

    ErrorCapture capture;
    FakeHMAC::log.clear();
    // With MD5 the log holds only the start, so hmac_digest neither updates nor finishes after
    // start fails.
    EXPECT_TRUE(crypto.hmac_digest(HashingContext::HASH_MD5, bytes({1}), bytes({2})).is_empty());
    EXPECT_EQ(FakeHMAC::log, "start(0,1)");
    FakeHMAC::refuse_update = true;
    EXPECT_TRUE(crypto.hmac_digest(HashingContext::HASH_SHA1, bytes({1}), bytes({2})).is_empty());
    FakeHMAC::refuse_update = false;
    EXPECT_EQ(capture.reports.back().error, "Condition \"err != OK\" is true. Returning: PackedByteArray()");
    // Clearing the factory means code run later finds no HMAC back end again.
    HMACContext::_create = nullptr;
}

// Both a length mismatch and a single differing byte give false, and two empty arrays are equal.
TEST(CryptoFrontEnds, ConstantTimeCompare) {
    BareCrypto crypto;
    EXPECT_TRUE(crypto.constant_time_compare(PackedByteArray(), PackedByteArray()));
    EXPECT_FALSE(crypto.constant_time_compare(bytes({1, 2}), bytes({1, 2, 3})));
    EXPECT_FALSE(crypto.constant_time_compare(bytes({1, 2, 3}), bytes({1, 2, 4})));
    EXPECT_TRUE(crypto.constant_time_compare(bytes({1, 2, 3}), bytes({1, 2, 3})));
}

// client() starts with no trusted chain and no common-name override, and the two-argument form
// sets the override. client_unsafe and server each set only their own flag, and server keeps the
// key it was given, which is null here.
TEST(CryptoFrontEnds, TlsOptionsConstructors) {
    Ref<TLSOptions> client = TLSOptions::client();
    EXPECT_FALSE(client->is_server());
    EXPECT_FALSE(client->is_unsafe_client());
    EXPECT_TRUE(client->get_trusted_ca_chain().is_null());
    EXPECT_EQ(client->get_common_name_override(), "");
    EXPECT_EQ(TLSOptions::client(Ref<X509Certificate>(), "name")->get_common_name_override(), "name");

    Ref<TLSOptions> unsafe = TLSOptions::client_unsafe();
    EXPECT_TRUE(unsafe->is_unsafe_client());
    EXPECT_FALSE(unsafe->is_server());

    Ref<TLSOptions> server = TLSOptions::server(Ref<CryptoKey>(), Ref<X509Certificate>());
    EXPECT_TRUE(server->is_server());
    EXPECT_TRUE(server->get_private_key().is_null());
}

} // namespace
