/*
 * Tests the loader and saver that map crypto resources to files by extension: crt for
 * certificates, key for keys and pub for public-only keys. FakeKey and FakeCertificate are
 * installed through the _create factories in SetUp and removed in TearDown. Each of their loads or
 * saves appends one line to crypto_fake_calls and fails with ERR_FILE_CORRUPT when the path
 * contains "broken". Tests can therefore see which back-end call the front end made, with which
 * path and public flag, and how a failure comes back.
 */
#include "core/crypto/crypto.h"
#include "core/crypto/resource_format_crypto.h"
#include "core/error/error_capture.h"
#include "core/io/resource_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A back end that records what it was asked to read and write; paths
// containing "broken" fail.
std::vector<std::string> crypto_fake_calls;

Error crypto_fake_result(const String &p_path) {
    // find returns -1 when the text is absent, so "broken" anywhere in the path triggers the
    // failure.
    return p_path.find("broken") >= 0 ? ERR_FILE_CORRUPT : OK;
}

class FakeKey : public CryptoKey {
    ZYCLASS(FakeKey, CryptoKey);

public:
    // Set from the flag of the last load so is_public_only can report it; save leaves it
    // unchanged, and tests also set it directly.
    bool public_only = false;

    static CryptoKey *create_fake(bool) { return memnew(FakeKey); }
    Error load(const String &p_path, bool p_public_only) override {
        public_only = p_public_only;
        crypto_fake_calls.push_back("key load " + std::string(p_path.utf8().get_data()) +
                                    (p_public_only ? " public" : ""));
        return crypto_fake_result(p_path);
    }
    Error save(const String &p_path, bool p_public_only) override {
        crypto_fake_calls.push_back("key save " + std::string(p_path.utf8().get_data()) +
                                    (p_public_only ? " public" : ""));
        return crypto_fake_result(p_path);
    }
    String save_to_string(bool) override { return String(); }
    Error load_from_string(const String &, bool) override { return OK; }
    bool is_public_only() const override { return public_only; }
};

class FakeCertificate : public X509Certificate {
    ZYCLASS(FakeCertificate, X509Certificate);

public:
    static X509Certificate *create_fake(bool) { return memnew(FakeCertificate); }
    Error load(const String &p_path) override {
        crypto_fake_calls.push_back("crt load " + std::string(p_path.utf8().get_data()));
        return crypto_fake_result(p_path);
    }
    Error load_from_memory(const uint8_t *, int) override { return OK; }
    Error save(const String &p_path) override {
        crypto_fake_calls.push_back("crt save " + std::string(p_path.utf8().get_data()));
        return crypto_fake_result(p_path);
    }
    String save_to_string() override { return String(); }
    Error load_from_string(const String &) override { return OK; }
};

class ResourceFormatCryptoTest : public testing::Test {
protected:
    ResourceFormatLoaderCrypto loader;
    ResourceFormatSaverCrypto saver;

    void SetUp() override {
        // Clearing the shared record lets each test check only the calls it made itself.
        crypto_fake_calls.clear();
        CryptoKey::_create = &FakeKey::create_fake;
        X509Certificate::_create = &FakeCertificate::create_fake;
    }
    // Clearing the factories means code run after this fixture finds no crypto back end installed.
    void TearDown() override {
        CryptoKey::_create = nullptr;
        X509Certificate::_create = nullptr;
    }
};

std::vector<std::string> string_list(const List<String> &p_list) {
    std::vector<std::string> out;
    for (const String &s : p_list) {
        out.push_back(s.utf8().get_data());
    }
    return out;
}

} // namespace

// Extensions match regardless of case, so .CRT loads a certificate and .Pub loads a public-only
// key. The unknown extension .pem gives an empty type, a null resource and no back-end call.
TEST_F(ResourceFormatCryptoTest, LoadsByCaseInsensitiveExtension) {
    struct Case {
        const char *path;
        const char *type;
        const char *call;
    };
    const Case cases[] = {
        {"res://a.CRT", "X509Certificate", "crt load res://a.CRT"},
        {"res://b.key", "CryptoKey", "key load res://b.key"},
        {"res://c.Pub", "CryptoKey", "key load res://c.Pub public"},
        {"res://d.pem", "", nullptr},
    };
    for (const Case &c : cases) {
        crypto_fake_calls.clear();
        // err starts at ERR_BUG so the check below shows that load actually wrote OK.
        Error err = ERR_BUG;
        Ref<Resource> loaded = loader.load(c.path, c.path, &err);
        EXPECT_EQ(loader.get_resource_type(c.path), c.type) << c.path;
        if (!c.call) {
            EXPECT_TRUE(loaded.is_null()) << c.path;
            EXPECT_TRUE(crypto_fake_calls.empty());
            continue;
        }
        ASSERT_TRUE(loaded.is_valid()) << c.path;
        // The loaded object has the class the installed factory created.
        EXPECT_EQ(loaded->get_class(), std::string(c.type) == "CryptoKey" ? "FakeKey" : "FakeCertificate");
        EXPECT_EQ(err, OK);
        ASSERT_EQ(crypto_fake_calls.size(), 1u);
        EXPECT_EQ(crypto_fake_calls[0], c.call);
    }
    // The public flag passed by the loader is stored in the key and read back through
    // is_public_only.
    Ref<CryptoKey> public_key = loader.load("res://c.pub");
    EXPECT_TRUE(public_key->is_public_only());

    List<String> extensions;
    loader.get_recognized_extensions(&extensions);
    EXPECT_EQ(string_list(extensions), (std::vector<std::string>{"crt", "key", "pub"}));
    EXPECT_TRUE(loader.handles_type("CryptoKey"));
    EXPECT_TRUE(loader.handles_type("X509Certificate"));
    EXPECT_FALSE(loader.handles_type("Resource"));
}

// When the back end's load fails, the loader returns null and passes the back end's error out
// through err.
TEST_F(ResourceFormatCryptoTest, FailedLoadIsReportedNotHandedOutEmpty) {
    Error err = OK;
    EXPECT_TRUE(loader.load("res://broken.crt", "", &err).is_null());
    EXPECT_EQ(err, ERR_FILE_CORRUPT);
    err = OK;
    EXPECT_TRUE(loader.load("res://broken.key", "", &err).is_null());
    EXPECT_EQ(err, ERR_FILE_CORRUPT);

    // Without a back end there is nothing to load into.
    CryptoKey::_create = nullptr;
    X509Certificate::_create = nullptr;
    EXPECT_TRUE(loader.load("res://a.key").is_null());
    EXPECT_TRUE(loader.load("res://a.crt").is_null());
}

// The uppercase .PUB path saves only the public part and .key saves the whole key. A failed save
// returns the back end's error with one report naming the path.
TEST_F(ResourceFormatCryptoTest, SavesKeysWholeOrPublicByExtension) {
    Ref<FakeKey> key = memnew(FakeKey);
    Ref<FakeCertificate> certificate = memnew(FakeCertificate);
    EXPECT_EQ(saver.save(key, "user://k.PUB"), OK);
    EXPECT_EQ(saver.save(key, "user://k.key"), OK);
    EXPECT_EQ(saver.save(certificate, "user://c.crt"), OK);
    EXPECT_EQ(crypto_fake_calls, (std::vector<std::string>{"key save user://k.PUB public", "key save user://k.key",
                                                           "crt save user://c.crt"}));

    ErrorCapture capture;
    EXPECT_EQ(saver.save(key, "user://broken.key"), ERR_FILE_CORRUPT);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"err != OK\" is true. Returning: err");
    EXPECT_EQ(capture.reports[0].message, "Cannot save Crypto resource to file 'user://broken.key'.");

    capture.reports.clear();
    Ref<Resource> plain = memnew(Resource);
    // A plain Resource and a null reference are both refused with ERR_INVALID_PARAMETER, one
    // report each.
    EXPECT_EQ(saver.save(plain, "user://x.key"), ERR_INVALID_PARAMETER);
    EXPECT_EQ(saver.save(Ref<Resource>(), "user://x.key"), ERR_INVALID_PARAMETER);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");
}

// recognize accepts keys and certificates and nothing else. A key offers key and pub unless it is
// public-only, in which case only pub fits; a certificate offers crt.
TEST_F(ResourceFormatCryptoTest, SaverRecognisesKeysAndCertificates) {
    Ref<FakeKey> key = memnew(FakeKey);
    Ref<FakeCertificate> certificate = memnew(FakeCertificate);
    EXPECT_TRUE(saver.recognize(key));
    EXPECT_TRUE(saver.recognize(certificate));
    EXPECT_FALSE(saver.recognize(Ref<Resource>(memnew(Resource))));
    EXPECT_FALSE(saver.recognize(Ref<Resource>()));

    struct Case {
        Ref<Resource> resource;
        bool public_only;
        std::vector<std::string> extensions;
    };
    const Case cases[] = {
        {key, false, {"key", "pub"}},  {key, true, {"pub"}},
        {certificate, false, {"crt"}}, {Ref<Resource>(memnew(Resource)), false, {}},
        {Ref<Resource>(), false, {}},
    };
    for (const Case &c : cases) {
        // The shared key's flag is set on every round, and rounds using other resources ignore it.
        key->public_only = c.public_only;
        List<String> extensions;
        saver.get_recognized_extensions(c.resource, &extensions);
        EXPECT_EQ(string_list(extensions), c.extensions);
    }
}

// The crypto extensions also resolve through the global ResourceLoader, not only through the
// fixture's own loader object.
TEST_F(ResourceFormatCryptoTest, ResourceLoaderFindsTheCryptoFormats) {
    EXPECT_EQ(ResourceLoader::get_resource_type("res://any.crt"), "X509Certificate");
    EXPECT_EQ(ResourceLoader::get_resource_type("res://any.pub"), "CryptoKey");
}
