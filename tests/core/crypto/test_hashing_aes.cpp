/*
 * Tests HashingContext and AESContext against known digests and cipher vectors, and checks that
 * each refuses misuse with a report. Three helpers convert between hex text, plain text and
 * PackedByteArray so expected values can be written as hex. Both contexts follow a start, update,
 * finish cycle, and the tests reuse one object across cases by calling finish before the next
 * start.
 */
#include "core/error/error_capture.h"

#include "core/crypto/aes_context.h"
#include "core/crypto/hashing_context.h"

#include <gtest/gtest.h>

#include <string>

namespace {

PackedByteArray bytes_from_hex(const std::string &p_hex) {
    PackedByteArray out;
    // Two hex digits make one byte, and the loop needs i + 1 in range, so an odd trailing digit is
    // dropped. For example, "abc" gives the single byte 0xab.
    for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
        out.push_back(uint8_t(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

std::string hex_of(const PackedByteArray &p_bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < p_bytes.size(); i++) {
        // The high nibble comes first, so the byte 0x4f becomes "4f".
        out.push_back(digits[p_bytes[i] >> 4]);
        out.push_back(digits[p_bytes[i] & 15]);
    }
    return out;
}

PackedByteArray bytes_of(const std::string &p_text) {
    PackedByteArray out;
    for (char c : p_text) {
        out.push_back(uint8_t(c));
    }
    return out;
}

// Each hash is checked on empty input and on "abc", first fed in one call and then one letter at a
// time. The piecewise digest must match the one-call digest.
TEST(HashingContext, PublishedDigestsInOneOrManyPieces) {
    struct DigestCase {
        HashingContext::HashType type;
        const char *empty;
        const char *abc;
    };
    const DigestCase cases[] = {
        {HashingContext::HASH_MD5, "d41d8cd98f00b204e9800998ecf8427e", "900150983cd24fb0d6963f7d28e17f72"},
        {HashingContext::HASH_SHA1, "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {HashingContext::HASH_SHA256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    };
    for (const DigestCase &c : cases) {
        SCOPED_TRACE(int(c.type));
        Ref<HashingContext> ctx;
        ctx.instantiate();
        ASSERT_EQ(ctx->start(c.type), OK);
        EXPECT_EQ(hex_of(ctx->finish()), c.empty);

        ASSERT_EQ(ctx->start(c.type), OK);
        EXPECT_EQ(ctx->update(bytes_of("abc")), OK);
        EXPECT_EQ(hex_of(ctx->finish()), c.abc);

        ASSERT_EQ(ctx->start(c.type), OK);
        // A fresh capture for each hash type makes reports[0] the first refused empty update of
        // that round.
        ErrorCapture capture;
        for (char letter : std::string("abc")) {
            EXPECT_EQ(ctx->update(bytes_of(std::string(1, letter))), OK);
            // Empty updates are refused with FAILED and must leave the running digest untouched,
            // which the matching digest after the loop confirms.
            EXPECT_EQ(ctx->update(PackedByteArray()), FAILED);
        }
        EXPECT_EQ(hex_of(ctx->finish()), c.abc);
        EXPECT_EQ(capture.reports[0].error, "Condition \"len == 0\" is true. Returning: FAILED");
    }
}

TEST(HashingContext, MisuseIsRefused) {
    Ref<HashingContext> ctx;
    ctx.instantiate();
    ErrorCapture capture;
    // Four reports follow in order: update before start, finish before start, start with
    // HashType(3), and a second start while one is running.
    EXPECT_EQ(ctx->update(bytes_of("x")), ERR_UNCONFIGURED);
    EXPECT_TRUE(ctx->finish().is_empty());
    EXPECT_EQ(ctx->start(HashingContext::HashType(3)), ERR_UNAVAILABLE);
    ASSERT_EQ(ctx->start(HashingContext::HASH_MD5), OK);
    EXPECT_EQ(ctx->start(HashingContext::HASH_MD5), ERR_ALREADY_IN_USE);
    ASSERT_EQ(capture.reports.size(), 4u);
    EXPECT_EQ(capture.reports[0].error, "Parameter \"ctx\" is null.");
    EXPECT_EQ(capture.reports[3].error, "Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE");
}

TEST(AESContext, PublishedVectors) {
    // FIPS 197, appendix C: one block with 128- and 256-bit keys.
    Ref<AESContext> aes;
    aes.instantiate();
    const PackedByteArray plain = bytes_from_hex("00112233445566778899aabbccddeeff");
    ASSERT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, bytes_from_hex("000102030405060708090a0b0c0d0e0f")), OK);
    EXPECT_EQ(hex_of(aes->update(plain)), "69c4e0d86a7b0430d8cdb78070b4c55a");
    aes->finish();
    const PackedByteArray key256 = bytes_from_hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    ASSERT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, key256), OK);
    // Encrypting the same plain block twice in ECB mode gives the same cipher block twice, which
    // is why the expected hex repeats its first 32 digits.
    PackedByteArray two_blocks = plain;
    two_blocks.append_array(plain);
    EXPECT_EQ(hex_of(aes->update(two_blocks)), "8ea2b7ca516745bfeafc49904b4960898ea2b7ca516745bfeafc49904b496089");
    aes->finish();
    ASSERT_EQ(aes->start(AESContext::MODE_ECB_DECRYPT, key256), OK);
    EXPECT_EQ(aes->update(bytes_from_hex("8ea2b7ca516745bfeafc49904b496089")), plain);
    aes->finish();

    // SP 800-38A, F.2.1: CBC with AES-128, in one call and in two.
    const PackedByteArray key = bytes_from_hex("2b7e151628aed2a6abf7158809cf4f3c");
    const PackedByteArray iv = bytes_from_hex("000102030405060708090a0b0c0d0e0f");
    const PackedByteArray text = bytes_from_hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                                "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::string cipher = "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                               "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";
    ASSERT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, key, iv), OK);
    // In CBC mode the IV state starts at the given IV and ends equal to the last cipher block, the
    // final 32 hex digits from offset 96. This chaining is why updates of 32 bytes and then 32
    // bytes produce the same output as a single call.
    EXPECT_EQ(aes->get_iv_state(), iv);
    const std::string first_half = hex_of(aes->update(text.slice(0, 32)));
    EXPECT_EQ(first_half + hex_of(aes->update(text.slice(32))), cipher);
    EXPECT_EQ(hex_of(aes->get_iv_state()), cipher.substr(96));
    aes->finish();

    ASSERT_EQ(aes->start(AESContext::MODE_CBC_DECRYPT, key, iv), OK);
    EXPECT_EQ(aes->update(bytes_from_hex(cipher)), text);
    // Decryption leaves the IV state at the last cipher block it consumed, the same value
    // encryption ended with.
    EXPECT_EQ(hex_of(aes->get_iv_state()), cipher.substr(96));
}

TEST(AESContext, MisuseIsRefused) {
    Ref<AESContext> aes;
    aes.instantiate();
    ErrorCapture capture;
    const PackedByteArray key16 = bytes_from_hex("000102030405060708090a0b0c0d0e0f");
    // 48 hex characters make a 24-byte key, rejected because only 16 or 32 bytes are allowed. The
    // next call's 30 characters make a 15-byte IV, also rejected.
    EXPECT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, bytes_from_hex(std::string(48, 'a'))), ERR_INVALID_PARAMETER);
    EXPECT_EQ(capture.reports.back().message, "AES key must be either 16 or 32 bytes");
    EXPECT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, key16, bytes_from_hex(std::string(30, 'a'))),
              ERR_INVALID_PARAMETER);
    EXPECT_EQ(aes->start(AESContext::MODE_MAX, key16), ERR_INVALID_PARAMETER);
    EXPECT_TRUE(aes->update(key16).is_empty());
    EXPECT_EQ(capture.reports.back().message, "AESContext not started. Call 'start' before calling 'update'.");

    ASSERT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, key16), OK);
    EXPECT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, key16), ERR_ALREADY_IN_USE);
    const size_t reports_before = capture.reports.size();
    // An empty update returns empty without filing a report.
    EXPECT_TRUE(aes->update(PackedByteArray()).is_empty());
    EXPECT_EQ(capture.reports.size(), reports_before);
    PackedByteArray odd = key16;
    odd.push_back(0);
    // 17 bytes is not a multiple of the 16-byte block size, so the update is refused with a
    // report.
    EXPECT_TRUE(aes->update(odd).is_empty());
    EXPECT_EQ(capture.reports.back().error, "Condition \"len % 16\" is true. Returning: PackedByteArray()");
    // In ECB mode get_iv_state returns an empty array.
    EXPECT_TRUE(aes->get_iv_state().is_empty());
    // Still started: a whole block goes through.
    EXPECT_EQ(aes->update(key16).size(), 16);
}

} // namespace
