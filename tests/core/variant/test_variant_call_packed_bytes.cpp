/*
 * Tests the methods only PackedByteArray has: fixed-width and half-float decoding and encoding,
 * byte swaps, text decoders, compression, Variant encoding at offsets, and reinterpretation as
 * other packed arrays. call and call_changing wrap packed_forms::run, which returns three
 * outcomes, one per call form, and check that outcomes 1 and 2 match outcome 0 under same_bits.
 * call checks the results and that the by-name form succeeded, while call_changing checks the
 * bases after the call. Refusals are counted through ErrorCapture, and most of them make three
 * reports, one per form.
 */
#include "core/io/compression.h"
#include "core/io/marshalls.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "platform/macos/os_host.h"

#include "builtin_call_forms.h"
#include "packed_call_forms.h"
#include "variant_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using builtin_forms::same_bits;
using packed_forms::Case;
using packed_forms::run_cases;
using variant_test::text;

namespace {

PackedByteArray byte_array(std::initializer_list<uint8_t> p_values) {
    PackedByteArray array;
    for (uint8_t value : p_values) {
        array.push_back(value);
    }
    return array;
}

Variant bytes(std::initializer_list<uint8_t> p_values) {
    return byte_array(p_values);
}

// Each char is taken as one byte, with no terminator added.
Variant bytes_of(const std::string &p_text) {
    PackedByteArray array;
    for (char c : p_text) {
        array.push_back(uint8_t(c));
    }
    return array;
}

// The one result every form agrees on; the call by name must succeed.
Variant call(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args = {}) {
    // The error checked is the one the run fills in; the result of outcome 0 is returned once the
    // other two forms agree with it.
    Callable::CallError error;
    const auto outcomes = packed_forms::run(p_base, p_method, p_args, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
    EXPECT_TRUE(same_bits(outcomes[1].result, outcomes[0].result)) << p_method;
    EXPECT_TRUE(same_bits(outcomes[2].result, outcomes[0].result)) << p_method;
    return outcomes[0].result;
}

// The only method that changes its base in place and returns the base.
Variant call_changing(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
    // The error is not checked here, so refused calls can be run through this helper too, with
    // only the base after the call compared.
    Callable::CallError error;
    const auto outcomes = packed_forms::run(p_base, p_method, p_args, error);
    EXPECT_TRUE(same_bits(outcomes[1].base, outcomes[0].base)) << p_method;
    EXPECT_TRUE(same_bits(outcomes[2].base, outcomes[0].base)) << p_method;
    return outcomes[0].base;
}

// Splits a 16-bit pattern into two bytes, low byte first; 0x3C00 gives {0x00, 0x3C}.
Variant half_bits(uint16_t p_bits) {
    return bytes({uint8_t(p_bits & 0xFF), uint8_t(p_bits >> 8)});
}

double bits_to_double(uint64_t p_bits) {
    double value;
    memcpy(&value, &p_bits, 8);
    return value;
}

// --- Fixed-width numbers ---------------------------------------------------------------

TEST(ByteArrayNumbers, DecodeLittleEndianWithSignRules) {
    // Reads are little-endian: {1, 2, 3, 4} as u32 is 1 + 2·256 + 3·65536 + 4·16777216 = 67305985,
    // and u16 at offset 1 is 2 + 3·256 = 770. The signed forms extend the sign bit. u64 of all
    // ones comes back as -1 because the result is an int64. The offset 2.9 is cut to 2.
    const Variant counting = bytes({1, 2, 3, 4});
    const Variant all_ones = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    run_cases({
        {counting, "decode_u32", {0}, int64_t(67305985)},
        {counting, "decode_u16", {1}, int64_t(770)},
        {counting, "decode_u8", {3}, int64_t(4)},
        {all_ones, "decode_u8", {0}, int64_t(255)},
        {all_ones, "decode_s8", {0}, int64_t(-1)},
        {all_ones, "decode_u16", {0}, int64_t(65535)},
        {all_ones, "decode_s16", {0}, int64_t(-1)},
        {all_ones, "decode_u32", {0}, int64_t(4294967295LL)},
        {all_ones, "decode_s32", {4}, int64_t(-1)},
        {all_ones, "decode_u64", {0}, int64_t(-1)},
        {all_ones, "decode_s64", {0}, int64_t(-1)},
        {bytes({0, 0, 0x80, 0x3F}), "decode_float", {0}, 1.0},
        {bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), "decode_double", {0}, 1.0},
        {counting, "decode_u8", {2.9}, int64_t(3)},
    });
}

TEST(ByteArrayNumbers, HalfFloatsDecodeExactly) {
    const double inf = std::numeric_limits<double>::infinity();
    // Covers 1.0, the largest finite half 65504, both infinities, -0.0, and the smallest and
    // largest subnormals, 2^-24 and 1023·2^-24.
    run_cases({
        {half_bits(0x3C00), "decode_half", {0}, 1.0},
        {half_bits(0x7BFF), "decode_half", {0}, 65504.0},
        {half_bits(0x7C00), "decode_half", {0}, inf},
        {half_bits(0xFC00), "decode_half", {0}, -inf},
        {half_bits(0x8000), "decode_half", {0}, -0.0},
        {half_bits(0x0001), "decode_half", {0}, 5.960464477539063e-08},
        {half_bits(0x03FF), "decode_half", {0}, 6.097555160522461e-05},
    });
    // NaN gets a separate check, since it would not compare equal to an expected NaN.
    EXPECT_TRUE(std::isnan(double(call(half_bits(0x7E00), "decode_half", {0}))));
}

// Narrowing truncates the fraction, flushes what is below the smallest
// normal to +0 and saturates to infinity; a NaN keeps only its sign.
TEST(ByteArrayNumbers, HalfFloatsEncodeByTruncation) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 65535 truncates down to 65504 (0x7BFF) rather than rounding up to infinity, while 65536
    // saturates. 1 + 3/2048 keeps only 1 + 1/1024 (0x3C01). 2^-14, the smallest normal, becomes
    // 0x0400, and anything smaller, -0.0 included, becomes 0.
    const struct {
        double value;
        uint16_t bits;
    } rows[] = {
        {1.0, 0x3C00},
        {65535.0, 0x7BFF},
        {65536.0, 0x7C00},
        {1e9, 0x7C00},
        {-1e9, 0xFC00},
        {1.00146484375, 0x3C01},
        {6.103515625e-05, 0x0400},
        {6.097412109375e-05, 0},
        {0.00001, 0},
        {-0.0, 0},
        {nan, 0x7FFF},
        {-nan, 0xFFFF},
    };
    for (const auto &row : rows) {
        // Writing at offset 1 into 0xAA bytes shows that exactly two bytes change and the first is
        // left alone.
        const Variant written = call_changing(bytes({0xAA, 0xAA, 0xAA}), "encode_half", {1, row.value});
        EXPECT_EQ(written, bytes({0xAA, uint8_t(row.bits & 0xFF), uint8_t(row.bits >> 8)})) << row.value;
    }

    // Every normal half survives the trip out and back.
    PackedByteArray scratch = byte_array({0, 0});
    Variant base = scratch;
    // All 65536 patterns are visited, skipping exponents 0 (zero and subnormals) and 31 (infinity
    // and NaN). This leaves the 2 · 30 · 1024 = 61440 normal halves, each decoded and encoded back
    // to the same bits.
    for (uint32_t bits = 0; bits < 0x10000; bits++) {
        const uint32_t exponent = (bits >> 10) & 0x1F;
        if (exponent == 0 || exponent == 31) {
            continue;
        }
        const double value = call(half_bits(uint16_t(bits)), "decode_half", {0});
        const Variant written = call_changing(base, "encode_half", {0, value});
        ASSERT_EQ(written, half_bits(uint16_t(bits))) << bits;
    }
}

TEST(ByteArrayNumbers, EncodeStoresLowBytesInPlace) {
    // Only the low bytes of the value are kept: 0x12345 as u16 writes 0x2345 as 45 23, and 300 as
    // u8 writes 44. The bytes around an encode_s32 at offset 1 keep their 9s. encode_float narrows
    // 0.1 to 0.1f before writing it.
    run_cases({
        {bytes({0, 0}), "encode_u16", {0, 0x12345}, Variant(), bytes({0x45, 0x23})},
        {bytes({0}), "encode_u8", {0, 300}, Variant(), bytes({44})},
        {bytes({0}), "encode_s8", {0, -1}, Variant(), bytes({255})},
        {bytes({9, 0, 0, 0, 0, 9}), "encode_s32", {1, -2}, Variant(), bytes({9, 0xFE, 0xFF, 0xFF, 0xFF, 9})},
        {bytes({0, 0, 0, 0, 0, 0, 0, 0}),
         "encode_u64",
         {0, int64_t(-1)},
         Variant(),
         bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {bytes({0, 0, 0, 0}), "encode_float", {0, 0.1}, Variant(), bytes({0xCD, 0xCC, 0xCC, 0x3D})},
        {bytes({0, 0, 0, 0, 0, 0, 0, 0}), "encode_double", {0, 1.0}, Variant(), bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
    });
    // Decoding gives back double(0.1f), not 0.1.
    EXPECT_EQ(double(call(bytes({0xCD, 0xCC, 0xCC, 0x3D}), "decode_float", {0})), double(0.1f));

    // An encoder result value stays as the caller passed it.
    Variant base = bytes({0});
    const Variant zero = 0, one = 1;
    const Variant *args[] = {&zero, &one};
    Variant result = "kept";
    Callable::CallError error;
    base.callp("encode_u8", args, 2, result, error);
    EXPECT_EQ(result, Variant("kept"));
}

// Offsets from -2^63 to past the end, for every width, decoder and encoder:
// one report with the fixed text, the fallback result, the array untouched.
TEST(ByteArrayNumbers, EveryOffsetOutsideTheArrayIsRefused) {
    // width is the byte count each read or write needs; is_float picks 0.0 rather than 0 as the
    // fallback result.
    const struct {
        const char *suffix;
        int width;
        bool is_float;
    } kinds[] = {{"u8", 1, false},  {"s8", 1, false},   {"u16", 2, false},  {"s16", 2, false},
                 {"u32", 4, false}, {"s32", 4, false},  {"u64", 8, false},  {"s64", 8, false},
                 {"half", 2, true}, {"float", 4, true}, {"double", 8, true}};
    PackedByteArray shared = byte_array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    const PackedByteArray other = shared; // shares the buffer
    for (const auto &kind : kinds) {
        const int64_t size = shared.size();
        const std::string decode = std::string("decode_") + kind.suffix;
        const std::string encode = std::string("encode_") + kind.suffix;
        // The error text copies the printed condition, which spells width 1 without parentheses
        // and the other widths inside them; the encoders' text never has them.
        const std::string limit =
            kind.width == 1 ? "int64_t(size) - 1" : "(int64_t(size) - " + std::to_string(kind.width) + ")";
        const std::string encode_limit = "int64_t(size) - " + std::to_string(kind.width);
        // Offsets tried: -1, the int64 minimum, the first offset that overruns by one byte (11 - 4
        // + 1 = 8 for 32 bits), the size, and the int64 maximum.
        for (int64_t offset : {int64_t(-1), std::numeric_limits<int64_t>::min(), size - kind.width + 1, size,
                               std::numeric_limits<int64_t>::max()}) {
            SCOPED_TRACE(decode + " at " + std::to_string(offset));
            {
                ErrorCapture capture;
                const Variant result = call(shared, decode.c_str(), {offset});
                // The fallback is compared by bits, so a float result must be exactly +0.0.
                EXPECT_TRUE(same_bits(result, kind.is_float ? Variant(0.0) : Variant(0))) << text(result);
                ASSERT_EQ(capture.reports.size(), 3u);
                EXPECT_EQ(capture.reports[0].function, "func_PackedByteArray_" + decode);
                EXPECT_EQ(capture.reports[0].error,
                          "Condition \"p_offset < 0 || p_offset > " + limit + "\" is true. Returning: 0");
            }
            {
                ErrorCapture capture;
                const Variant after = call_changing(shared, encode.c_str(), {offset, 1});
                EXPECT_EQ(after, Variant(shared));
                ASSERT_EQ(capture.reports.size(), 3u);
                EXPECT_EQ(capture.reports[0].function, "func_PackedByteArray_" + encode);
                EXPECT_EQ(capture.reports[0].error,
                          "Condition \"p_offset < 0 || p_offset > " + encode_limit + "\" is true.");
            }
        }
        // The last place that fits is accepted.
        ErrorCapture capture;
        // size - width is the last offset that fits, 11 - 8 = 3 for 64 bits, and it makes no
        // report.
        call(shared, decode.c_str(), {size - kind.width});
        EXPECT_TRUE(capture.reports.empty());
    }
    // Refusals made no private copy.
    EXPECT_EQ(shared.ptr(), other.ptr());

    // An empty array refuses every offset.
    ErrorCapture capture;
    EXPECT_EQ(call(bytes({}), "decode_u8", {0}), Variant(0));
    EXPECT_EQ(call_changing(bytes({}), "encode_u8", {0, 1}), bytes({}));
    // Three reports from the decoder and three from the encoder.
    EXPECT_EQ(capture.reports.size(), 6u);
}

// A successful write leaves arrays that shared the buffer as they were.
TEST(ByteArrayNumbers, WritesPartFromSharedBuffers) {
    PackedByteArray original = byte_array({1, 2, 3, 4});
    Variant value = original;
    const Variant zero = 0, nine = 9, one = 1;
    Variant result;
    Callable::CallError error;
    const Variant *encode_args[] = {&zero, &nine};
    // encode_u8 writes 9 at offset 0, giving {9, 2, 3, 4}. bswap16 from offset 1 then swaps the
    // pair (2, 3) and leaves the single byte after it, giving {9, 3, 2, 4}.
    value.callp("encode_u8", encode_args, 2, result, error);
    const Variant *swap_args[] = {&one};
    value.callp("bswap16", swap_args, 1, result, error);
    EXPECT_EQ(value, bytes({9, 3, 2, 4}));
    EXPECT_EQ(Variant(original), bytes({1, 2, 3, 4}));
}

TEST(ByteArrayNumbers, ByteSwapsAndTheirRefusals) {
    const Variant five = bytes({1, 2, 3, 4, 5});
    const Variant ten = bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    PackedByteArray sixteen;
    for (int i = 0; i < 16; i++) {
        sixteen.push_back(uint8_t(i));
    }
    // The default offset is 0, and a count of -1, or -7 as here, swaps every whole unit from that
    // offset. A trailing part unit is left as it is: the fifth byte for bswap16, bytes 8 and 9 for
    // bswap32.
    run_cases({
        {five, "bswap16", {}, Variant(), bytes({2, 1, 4, 3, 5})},
        {bytes({0, 1, 2, 3, 4, 5}), "bswap32", {1}, Variant(), bytes({0, 4, 3, 2, 1, 5})},
        {ten, "bswap32", {0, -1}, Variant(), bytes({3, 2, 1, 0, 7, 6, 5, 4, 8, 9})},
        {sixteen, "bswap64", {0, -7}, Variant(), bytes({7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8})},
        {five, "bswap16", {-5, 0}, Variant()},
        {bytes({}), "bswap16", {}, Variant()},
    });

    // The offset must leave room for one whole unit, so 3 bytes refuse bswap32 since 0 > 3 - 4.
    // The count must fit the remaining bytes: five bytes hold floor(5 / 2) = 2 pairs, not 3, and
    // ten bytes hold one 64-bit unit, not 2.
    const struct {
        Variant base;
        const char *method;
        std::vector<Variant> args;
        const char *error;
    } refusals[] = {
        {bytes({1, 2, 3}), "bswap32", {}, "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 4\" is true."},
        {five, "bswap16", {0, 3}, "Condition \"p_count > floor((sz - p_offset) / 2)\" is true."},
        {ten, "bswap32", {0, 3}, "Condition \"p_count > floor((sz - p_offset) / 4)\" is true."},
        {ten, "bswap16", {9, 1}, "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 2\" is true."},
        {ten, "bswap64", {-1, 1}, "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 8\" is true."},
        {ten, "bswap64", {0, 2}, "Condition \"p_count > floor((sz - p_offset) / 8)\" is true."},
    };
    for (const auto &row : refusals) {
        ErrorCapture capture;
        // A refused swap returns the base byte for byte.
        EXPECT_EQ(call_changing(row.base, row.method, row.args), row.base) << row.error;
        ASSERT_EQ(capture.reports.size(), 3u);
        EXPECT_EQ(capture.reports[0].function, std::string("func_PackedByteArray_") + row.method);
        EXPECT_EQ(capture.reports[0].error, row.error);
    }
}

// --- Text ------------------------------------------------------------------------------

String code_points(std::initializer_list<char32_t> p_points) {
    String text;
    for (char32_t c : p_points) {
        text += c;
    }
    return text;
}

TEST(ByteArrayText, DecodersPerEncoding) {
    // ascii stops at the first zero byte and keeps 0xE9 as code point U+00E9. utf8 drops a leading
    // byte order mark and stops at a zero. utf16 reads little-endian by default, follows either
    // byte order mark, stops at a zero unit, gives empty text for a lone mark, and joins a
    // surrogate pair into U+1F600. utf32 drops a trailing part unit and keeps FF FE 00 00 as the
    // character U+FEFF rather than a mark. wchar reads 32-bit units here, as utf32 does.
    // hex_encode writes lower case.
    run_cases({
        {bytes({0x48, 0x00, 0x49}), "get_string_from_ascii", {}, String("H")},
        {bytes({0xE9}), "get_string_from_ascii", {}, code_points({0xE9})},
        {bytes({0xEF, 0xBB, 0xBF, 0x41}), "get_string_from_utf8", {}, String("A")},
        {bytes({0x41, 0x00, 0x42}), "get_string_from_utf8", {}, String("A")},
        {bytes({0x41, 0x00, 0x42}), "get_string_from_utf16", {}, String("A")},
        {bytes({0xFF, 0xFE, 0x41, 0x00}), "get_string_from_utf16", {}, String("A")},
        {bytes({0xFE, 0xFF, 0x00, 0x41}), "get_string_from_utf16", {}, String("A")},
        {bytes({0x41, 0, 0, 0, 0x42, 0}), "get_string_from_utf16", {}, String("A")},
        {bytes({0xFF, 0xFE}), "get_string_from_utf16", {}, String()},
        {bytes({0x3D, 0xD8, 0x00, 0xDE}), "get_string_from_utf16", {}, code_points({0x1F600})},
        {bytes({0x41, 0, 0, 0, 0x42}), "get_string_from_utf32", {}, String("A")},
        {bytes({0xFF, 0xFE, 0, 0}), "get_string_from_utf32", {}, code_points({0xFEFF})},
        {bytes({0x41, 0, 0, 0, 0x42}), "get_string_from_wchar", {}, String("A")},
        {bytes({0x00, 0xAB, 0x10}), "hex_encode", {}, String("00ab10")},
    });

    // Invalid units become U+FFFD (the parser prints its own note).
    EXPECT_EQ(String(call(bytes({0xC3}), "get_string_from_utf8")), code_points({0xFFFD}));
    // In utf32 a zero unit inside the text becomes U+FFFD and decoding goes on, and so does
    // 0x110000, which is above the largest code point.
    EXPECT_EQ(String(call(bytes({0x41, 0, 0, 0, 0, 0, 0, 0, 0x42, 0, 0, 0}), "get_string_from_utf32")),
              code_points({0x41, 0xFFFD, 0x42}));
    EXPECT_EQ(String(call(bytes({0, 0, 0x11, 0}), "get_string_from_utf32")), code_points({0xFFFD}));
}

// Multibyte text goes through the OS layer's iconv.
TEST(ByteArrayText, MultibyteThroughTheOsLayer) {
    // An OS_Host is made only when no OS singleton exists, and the unique_ptr releases it when the
    // test ends.
    std::unique_ptr<OS_Host> os;
    if (OS::get_singleton() == nullptr) {
        os = std::make_unique<OS_Host>();
    }
    run_cases({
        {bytes_of("plain"), "get_string_from_multibyte_char", {"UTF-8"}, String("plain")},
        {bytes({0x41, 0xE9}), "get_string_from_multibyte_char", {"ISO-8859-1"}, code_points({0x41, 0xE9})},
        {bytes({0x41, 0x00, 0x42, 0x00}), "get_string_from_multibyte_char", {"UTF-16LE"}, String("AB")},
    });
    ErrorCapture capture;
    // An encoding iconv does not know gives empty text and one report per form.
    EXPECT_EQ(call(bytes_of("x"), "get_string_from_multibyte_char", {"no-such-encoding"}), Variant(String()));
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].message, "Conversion failed: Unknown encoding");
}

// Nothing to decode: no parser runs and nothing is reported, even for an
// encoding name iconv would refuse.
TEST(ByteArrayText, EmptyArraysGiveEmptyTextSilently) {
    ErrorCapture capture;
    for (const char *method : {"get_string_from_ascii", "get_string_from_utf8", "get_string_from_utf16",
                               "get_string_from_utf32", "get_string_from_wchar", "hex_encode"}) {
        EXPECT_EQ(call(bytes({}), method), Variant(String())) << method;
    }
    EXPECT_EQ(call(bytes({}), "get_string_from_multibyte_char", {"no-such-encoding"}), Variant(String()));
    EXPECT_TRUE(capture.reports.empty());

    PackedByteArray all;
    for (int i = 0; i < 256; i++) {
        all.push_back(uint8_t(i));
    }
    // 256 bytes give 512 hex digits, running from 00 to ff in order.
    const String hex = call(all, "hex_encode");
    EXPECT_EQ(hex.length(), 512);
    EXPECT_TRUE(hex.begins_with("000102"));
    EXPECT_TRUE(hex.ends_with("fdfeff"));
}

// --- Compression -----------------------------------------------------------------------

PackedByteArray sample_bytes(int p_count) {
    PackedByteArray data;
    for (int i = 0; i < p_count; i++) {
        // Repeats a 19-character phrase, so the data is highly compressible; i % 19 stays within
        // the phrase and never reaches the terminator.
        data.push_back(uint8_t("zyrel packed bytes "[i % 19]));
    }
    return data;
}

TEST(ByteArrayCompression, RoundTripsInEveryMode) {
    const PackedByteArray source = sample_bytes(5000);
    // Modes 0 through 3 must each shrink 5000 bytes and decompress back to them, given either the
    // exact size or twice that size.
    for (int mode = 0; mode <= 3; mode++) {
        SCOPED_TRACE(mode);
        const PackedByteArray packed = call(source, "compress", {mode});
        ASSERT_GT(packed.size(), 0);
        EXPECT_LT(packed.size(), source.size());
        EXPECT_EQ(call(packed, "decompress", {source.size(), mode}), Variant(source));
        // A larger buffer is trimmed to the real size.
        EXPECT_EQ(call(packed, "decompress", {source.size() * 2, mode}), Variant(source));
        // Only modes 1 and 3 are tried with decompress_dynamic. -1 sets no size limit, while a
        // limit one byte below the real size fails and gives empty bytes.
        if (mode == 1 || mode == 3) {
            EXPECT_EQ(call(packed, "decompress_dynamic", {-1, mode}), Variant(source));
            EXPECT_EQ(call(packed, "decompress_dynamic", {source.size(), mode}), Variant(source));
            ErrorCapture capture;
            EXPECT_EQ(call(packed, "decompress_dynamic", {source.size() - 1, mode}), bytes({}));
            EXPECT_TRUE(variant_test::has_message(capture, "Decompression failed."));
        }
        if (mode != 0) {
            // Too small a buffer gives nothing rather than a cut.
            ErrorCapture capture;
            EXPECT_EQ(call(packed, "decompress", {source.size() - 1, mode}), bytes({}));
        }
    }

    // FastLZ output of a short source holds 16 bytes.
    const PackedByteArray short_source = sample_bytes(5);
    const PackedByteArray fast = call(short_source, "compress", {0});
    EXPECT_EQ(call(fast, "decompress", {5, 0}), Variant(short_source));
    EXPECT_EQ(PackedByteArray(call(fast, "decompress", {64, 0})).size(), 16);
}

// An empty source gives empty bytes without any report, even for mode 4 or 9, while 100 bytes with
// mode 4 are refused with reports.
TEST(ByteArrayCompression, RefusalsAndTheirReports) {
    const PackedByteArray source = sample_bytes(100);
    {
        ErrorCapture capture;
        EXPECT_EQ(call(bytes({}), "compress", {4}), bytes({}));
        EXPECT_EQ(call(bytes({}), "compress", {9}), bytes({}));
        EXPECT_TRUE(capture.reports.empty());
    }
    {
        ErrorCapture capture;
        EXPECT_EQ(call(source, "compress", {4}), bytes({}));
        EXPECT_FALSE(capture.reports.empty());
    }
    {
        ErrorCapture capture;
        // With empty input the output buffer size is checked first: a size of 0 names that buffer,
        // and a size of 16 names the empty compressed input.
        EXPECT_EQ(call(bytes({}), "decompress", {0}), bytes({}));
        ASSERT_EQ(capture.reports.size(), 3u);
        EXPECT_EQ(capture.reports[0].function, "func_PackedByteArray_decompress");
        EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: decompressed");
        EXPECT_EQ(capture.reports[0].message, "Decompression buffer size must be greater than zero.");
    }
    {
        ErrorCapture capture;
        EXPECT_EQ(call(bytes({}), "decompress", {16}), bytes({}));
        ASSERT_EQ(capture.reports.size(), 3u);
        EXPECT_EQ(capture.reports[0].message, "Compressed buffer size must be greater than zero.");
    }
    // Modes without a streaming decoder, and an empty source, fail after
    // the codec's own refusal.
    const PackedByteArray deflated = call(source, "compress", {1});
    for (const auto &[base, mode] : std::vector<std::pair<Variant, int>>{
             {Variant(deflated), 0}, {Variant(deflated), 2}, {bytes({}), 1}, {bytes({}), 3}}) {
        ErrorCapture capture;
        EXPECT_EQ(call(base, "decompress_dynamic", {-1, mode}), bytes({}));
        ASSERT_GE(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports.back().function, "func_PackedByteArray_decompress_dynamic");
        EXPECT_EQ(capture.reports.back().message, "Decompression failed.");
    }
    // A caller size no allocator can give is refused, not written into.
    {
        ErrorCapture capture;
        EXPECT_EQ(call(deflated, "decompress", {std::numeric_limits<int64_t>::max(), 1}), bytes({}));
    }
}

// --- Encoded values --------------------------------------------------------------------

TEST(ByteArrayValues, RoundTripAtOffsets) {
    Dictionary dictionary;
    dictionary["key"] = Vector3(1, 2, 3);
    const std::vector<Variant> values = {
        Variant(), 7, -1.5, String("text"), Vector2(1, 2), dictionary, Variant(byte_array({1, 2, 3}))};
    for (const Variant &value : values) {
        PackedByteArray zeros;
        zeros.resize(64);
        // The first call returns the encoded length; call_changing then repeats the write to get
        // the array after it.
        const int64_t length = call(zeros, "encode_var", {3, value});
        ASSERT_GT(length, 0) << text(value);
        const Variant written = call_changing(zeros, "encode_var", {3, value});
        EXPECT_EQ(call(written, "decode_var_size", {3}), Variant(length));
        EXPECT_EQ(call(written, "has_encoded_var", {3}), Variant(true));
        EXPECT_EQ(call(written, "decode_var", {3}), value);
        // The bytes around the value stay zero.
        const PackedByteArray out = written;
        // A zero just before offset 3 and just after the value shows nothing outside the value's
        // bytes was written.
        EXPECT_EQ(out[2], 0);
        EXPECT_EQ(out[3 + length], 0);

        // An exact fit is written; one byte less of room is refused silently.
        PackedByteArray exact;
        exact.resize(length);
        ErrorCapture capture;
        EXPECT_EQ(call(exact, "encode_var", {0, value}), Variant(length));
        PackedByteArray short_by_one;
        short_by_one.resize(length - 1);
        EXPECT_EQ(call(short_by_one, "encode_var", {0, value}), Variant(-1));
        EXPECT_EQ(call_changing(short_by_one, "encode_var", {0, value}), Variant(short_by_one));
        EXPECT_TRUE(capture.reports.empty());
    }
}

TEST(ByteArrayValues, OffsetsOutsideTheArray) {
    // The int 42 is encoded at the start of 8 zero bytes.
    const Variant encoded = [] {
        PackedByteArray buffer;
        buffer.resize(8);
        int length = 0;
        encode_variant(Variant(42), buffer.ptrw(), length);
        return Variant(buffer);
    }();
    const int64_t size = 8;
    // Each reader's fallback value, and the text the refusal prints after "Returning:".
    const struct {
        const char *method;
        Variant fallback;
        const char *returning;
    } readers[] = {
        {"has_encoded_var", false, "false"}, {"decode_var", Variant(), "Variant()"}, {"decode_var_size", 0, "0"}};
    for (const auto &reader : readers) {
        for (int64_t offset : {int64_t(-1), std::numeric_limits<int64_t>::min()}) {
            ErrorCapture capture;
            EXPECT_EQ(call(encoded, reader.method, {offset}), reader.fallback);
            ASSERT_EQ(capture.reports.size(), 3u);
            EXPECT_EQ(capture.reports[0].function, std::string("func_PackedByteArray_") + reader.method);
            EXPECT_EQ(capture.reports[0].error,
                      std::string("Condition \"p_offset < 0\" is true. Returning: ") + reader.returning);
        }
        // Past the end only the decoder speaks: fewer than 4 bytes.
        for (int64_t offset : {size - 3, size, size + 1, int64_t(1) << 32, (int64_t(1) << 32) + 4,
                               std::numeric_limits<int64_t>::max()}) {
            ErrorCapture capture;
            EXPECT_EQ(call(encoded, reader.method, {offset}), reader.fallback) << offset;
            ASSERT_EQ(capture.reports.size(), 3u);
            EXPECT_EQ(capture.reports[0].error, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA");
        }
    }
    // A negative offset in encode_var is reported, while an offset past the end or an empty array
    // returns -1 without a report, which is why the count stays at 3.
    ErrorCapture capture;
    EXPECT_EQ(call(encoded, "encode_var", {-1, 1}), Variant(-1));
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"p_offset < 0\" is true. Returning: -1");
    EXPECT_EQ(call(encoded, "encode_var", {std::numeric_limits<int64_t>::max(), 1}), Variant(-1));
    EXPECT_EQ(call(bytes({}), "encode_var", {0, 1}), Variant(-1));
    EXPECT_EQ(capture.reports.size(), 3u);
}

// Encodings cut short or scribbled over, read at any offset: a failed read
// gives the fallback, never a partial value, and never reads past the end.
TEST(ByteArrayValues, DamagedEncodingsAtRandomOffsets) {
    Array nested;
    nested.push_back(String("deep"));
    nested.push_back(PackedInt32Array());
    Dictionary dictionary;
    dictionary[1] = nested;
    const std::vector<Variant> seeds = {String("a longer piece of text"), dictionary,       nested, Transform3D(),
                                        Variant(byte_array({9, 8, 7})),   NodePath("a/b:c")};
    std::mt19937 random(1801);
    for (const Variant &seed : seeds) {
        int length = 0;
        // The first encode_variant call, with a null buffer, only measures the length; the second
        // one writes into a buffer of that size.
        ASSERT_EQ(encode_variant(seed, nullptr, length), OK);
        PackedByteArray whole;
        whole.resize(length);
        encode_variant(seed, whole.ptrw(), length);
        for (int round = 0; round < 200; round++) {
            // Cut, then flip a few bytes.
            PackedByteArray damaged = whole.slice(0, int64_t(random() % (length + 1)));
            for (int flips = int(random() % 3); flips > 0 && !damaged.is_empty(); flips--) {
                damaged.set(int64_t(random() % damaged.size()), uint8_t(random()));
            }
            const int64_t offset = int64_t(random() % (damaged.size() + 8));
            const Variant base = damaged;
            // Printing is switched off around the random reads so the expected failures stay
            // quiet; the capture still collects the reports.
            CoreGlobals::print_error_enabled = false;
            ErrorCapture capture;
            const Variant value = call(base, "decode_var", {offset});
            const int64_t used = call(base, "decode_var_size", {offset});
            const bool present = call(base, "has_encoded_var", {offset});
            CoreGlobals::print_error_enabled = true;
            // decode_var_size and has_encoded_var must agree, and a value that is found must end
            // within the array.
            EXPECT_EQ(present, used > 0);
            if (present) {
                EXPECT_LE(offset + used, damaged.size());
            }
            if (!present) {
                EXPECT_EQ(value.get_type(), Variant::NIL);
            }
        }
        // Undamaged, the value is found whole.
        EXPECT_EQ(call(whole, "decode_var", {0}), seed);
    }
}

// --- Reinterpretation ------------------------------------------------------------------

TEST(ByteArrayReinterpretation, WholeElementsOnly) {
    PackedByteArray twelve, twenty_four;
    // Bytes 0 to 11 go into both arrays and 12 to 23 only into twenty_four, so twenty_four holds 0
    // to 23 in order.
    for (int i = 0; i < 24; i++) {
        (i < 12 ? twelve : twenty_four).push_back(uint8_t(i));
        if (i < 12) {
            twenty_four.push_back(uint8_t(i));
        }
    }
    // Element counts are whole elements only: 12 bytes make three int32 values or one Vector3, and
    // 24 bytes make two Vector3 or three Vector2.
    EXPECT_EQ(PackedInt32Array(call(twelve, "to_int32_array")).size(), 3);
    EXPECT_EQ(PackedVector3Array(call(twelve, "to_vector3_array")).size(), 1);
    EXPECT_EQ(PackedVector3Array(call(twenty_four, "to_vector3_array")).size(), 2);
    EXPECT_EQ(PackedVector2Array(call(twenty_four, "to_vector2_array")).size(), 3);

    PackedInt32Array expected_ints;
    expected_ints.push_back(1);
    expected_ints.push_back(-1);
    EXPECT_EQ(call(bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), "to_int32_array"), Variant(expected_ints));
    PackedFloat32Array one;
    one.push_back(1.0f);
    EXPECT_EQ(call(bytes({0, 0, 0x80, 0x3F}), "to_float32_array"), Variant(one));

    // A NaN with a payload comes back bit for bit, and so do its bytes.
    const Variant nan_bytes = bytes({0x01, 0x00, 0xC0, 0x7F});
    const Variant floats = call(nan_bytes, "to_float32_array");
    EXPECT_EQ(call(floats, "to_byte_array"), nan_bytes);
    const Variant doubles_bytes = bytes({1, 0, 0, 0, 0, 0, 0xF8, 0x7F});
    EXPECT_TRUE(std::isnan(double(PackedFloat64Array(call(doubles_bytes, "to_float64_array"))[0])));
    EXPECT_EQ(call(call(doubles_bytes, "to_float64_array"), "to_byte_array"), doubles_bytes);
    (void)bits_to_double;
}

TEST(ByteArrayReinterpretation, ReportsForPartialElements) {
    // Each byte count is chosen not to be a multiple of the element size. The report names the
    // decoding function rather than the method, and the text spells out the size.
    const struct {
        const char *method;
        int bytes;
        const char *function;
        const char *sizeof_text;
        const char *message;
    } rows[] = {
        {"to_int32_array", 6, "func_PackedByteArray_decode_s32_array", "int32_t",
         "PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array."},
        {"to_int64_array", 12, "func_PackedByteArray_decode_s64_array", "int64_t",
         "PackedByteArray size must be a multiple of 8 (size of 64-bit integer) to convert to PackedInt64Array."},
        {"to_float32_array", 3, "func_PackedByteArray_decode_float_array", "float",
         "PackedByteArray size must be a multiple of 4 (size of 32-bit float) to convert to PackedFloat32Array."},
        {"to_float64_array", 12, "func_PackedByteArray_decode_double_array", "double",
         "PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array."},
        {"to_vector2_array", 12, "func_PackedByteArray_decode_vector2_array", "Vector2",
         "PackedByteArray size must be a multiple of 8 (size of Vector2) to convert to PackedVector2Array."},
        {"to_vector3_array", 20, "func_PackedByteArray_decode_vector3_array", "Vector3",
         "PackedByteArray size must be a multiple of 12 (size of Vector3) to convert to PackedVector3Array."},
        {"to_vector4_array", 12, "func_PackedByteArray_decode_vector4_array", "Vector4",
         "PackedByteArray size must be a multiple of 16 (size of Vector4) to convert to PackedVector4Array."},
        {"to_color_array", 12, "func_PackedByteArray_decode_color_array", "Color",
         "PackedByteArray size must be a multiple of 16 (size of Color variant) to convert to PackedColorArray."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.method);
        PackedByteArray source;
        source.resize(row.bytes);
        ErrorCapture capture;
        Variant result = call(source, row.method);
        // A refused conversion still returns the method's declared array type, left empty.
        EXPECT_EQ(result.get_type(), get_builtin_method(Variant::PACKED_BYTE_ARRAY, row.method)->return_type);
        EXPECT_EQ(result.call("size"), Variant(0));
        ASSERT_EQ(capture.reports.size(), 3u);
        EXPECT_EQ(capture.reports[0].function, row.function);
        EXPECT_EQ(capture.reports[0].error,
                  std::string("Condition \"size % sizeof(") + row.sizeof_text + ")\" is true. Returning: dest");
        EXPECT_EQ(capture.reports[0].message, row.message);

        // Nothing in, nothing out, nothing said.
        ErrorCapture quiet;
        // An empty source gives an empty result with no report.
        Variant empty = call(bytes({}), row.method);
        EXPECT_EQ(empty.call("size"), Variant(0));
        EXPECT_TRUE(quiet.reports.empty());
    }
}

} // namespace
