/*
 * Checks String's digest, hex and formatting helpers: MD5, SHA-1 and SHA-256 as hex text and as
 * raw buffers, hex encoding and decoding with their error reports, and byte-size and number
 * formatting. Digests are computed over the UTF-8 bytes of the text. Failing decodes are caught by
 * a StringTestReports object, which is created before the failing calls and read afterwards in
 * call order.
 */
#include "core/string/ustring.h"

#include "string_test_utils.h"

#include <gtest/gtest.h>

TEST(StringDigest, DigestsOfTheUtf8Bytes) {
    struct Case {
        String text;
        const char *md5, *sha1, *sha256;
    };
    const Case cases[] = {
        {String(), "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {String("abc"), "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(string_test_utf8(c.text.md5_text()), c.md5);
        EXPECT_EQ(string_test_utf8(c.text.sha1_text()), c.sha1);
        EXPECT_EQ(string_test_utf8(c.text.sha256_text()), c.sha256);
        // Buffer lengths are fixed by the algorithm at 16, 20 and 32 bytes, whatever the input
        // length.
        EXPECT_EQ(c.text.md5_buffer().size(), 16);
        EXPECT_EQ(c.text.sha1_buffer().size(), 20);
        EXPECT_EQ(c.text.sha256_buffer().size(), 32);
    }
    // Non-ASCII text hashes its UTF-8 form: U+00E9 is the bytes C3 A9, not E9.
    EXPECT_EQ(string_test_utf8(String("\xe9").md5_text()), "66ddcd97cfdeabb2f6fb8a999b4bc76f");
    // Only the first four bytes are given and the rest are zero. String::md5 formats an existing
    // 16-byte digest as hex, so the result shows these bytes rather than a hash of them.
    const uint8_t raw[16] = {0x00, 0x01, 0xab, 0xff};
    EXPECT_EQ(string_test_utf8(String::md5(raw)), "0001abff000000000000000000000000");
}

TEST(StringDigest, Hex) {
    const uint8_t bytes[] = {0x0a, 0xff, 0x10};
    // Each byte becomes two lowercase hex digits, so 0x0a gives "0a".
    EXPECT_EQ(string_test_utf8(String::hex_encode_buffer(bytes, 3)), "0aff10");
    EXPECT_TRUE(String::hex_encode_buffer(bytes, 0).is_empty());
    // Decoding accepts hex letters in either case.
    const Vector<uint8_t> decoded = String("0aFF").hex_decode();
    ASSERT_EQ(decoded.size(), 2);
    EXPECT_EQ(decoded[0], 0x0a);
    EXPECT_EQ(decoded[1], 0xff);
    EXPECT_TRUE(String().hex_decode().is_empty());

    StringTestReports reports;
    // An odd length fails before any character is checked. A bad character is reported with its
    // index in the string: 0 for "zz" and 1 for "0z". Each failing decode returns an empty vector.
    EXPECT_TRUE(String("abc").hex_decode().is_empty());
    EXPECT_TRUE(String("zz").hex_decode().is_empty());
    EXPECT_TRUE(String("0z").hex_decode().is_empty());
    ASSERT_EQ(reports.reports.size(), 3u);
    EXPECT_EQ(reports.reports[0].message, "Hexadecimal string of uneven length.");
    EXPECT_EQ(reports.reports[1].message, "Invalid hexadecimal character \"z\" at index 0.");
    EXPECT_EQ(reports.reports[2].message, "Invalid hexadecimal character \"z\" at index 1.");
}

TEST(StringDigest, SizesAndPadding) {
    struct Case {
        uint64_t size;
        const char *text;
    };
    // The unit changes only once the size passes 1024 of the current unit, so 1024 stays "1024 B"
    // and 1048576 is "1024 KiB". Decimals shrink as the number grows: 1536/1024 = 1.5 gives
    // "1.50", but 153600/1024 = 150 gives "150.0". UINT64_MAX comes out as "16.00 EiB".
    const Case sizes[] = {
        {0, "0 B"},
        {1024, "1024 B"},
        {1025, "1.00 KiB"},
        {1536, "1.50 KiB"},
        {153600, "150.0 KiB"},
        {1048576, "1024 KiB"},
        {1048577, "1.00 MiB"},
        {UINT64_MAX, "16.00 EiB"},
    };
    for (const Case &c : sizes) {
        EXPECT_EQ(string_test_utf8(String::humanize_size(c.size)), c.text) << c.size;
    }
    // Zeros pad only the integer part, after any minus sign. A longer integer part is left as it
    // is, and ".5", which has no integer part, stays unchanged.
    EXPECT_EQ(string_test_utf8(String("5").pad_zeros(3)), "005");
    EXPECT_EQ(string_test_utf8(String("-5.5").pad_zeros(3)), "-005.5");
    EXPECT_EQ(string_test_utf8(String("12345").pad_zeros(3)), "12345");
    EXPECT_EQ(string_test_utf8(String(".5").pad_zeros(3)), ".5");
    EXPECT_EQ(String::num_characters(0), 1);
    // The count includes the minus sign, so -10 is 3 characters and INT64_MIN, with 19 digits, is
    // 20.
    EXPECT_EQ(String::num_characters(-10), 3);
    EXPECT_EQ(String::num_characters(INT64_MIN), 20);
    EXPECT_EQ(String::num_characters(INT64_MAX), 19);
    // In this test setup RTR is expected to return plain text unchanged.
    EXPECT_EQ(string_test_utf8(RTR("plain")), "plain");
}
