/*
 * Tests the typed read and write helpers of FileAccess through FileAccessMemory. They cover
 * integers in either byte order, half-precision and real floats, buffers, lines, tokens, CSV rows,
 * length-prefixed strings and whole-text reads. MemoryFile keeps the backing vector next to the
 * file, so a test can prepare raw bytes before a read or inspect them after a write. The file
 * never grows, so each buffer is sized for what the test writes.
 */
#include "core/error/error_capture.h"

#include "core/io/file_access_memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A memory file over a byte vector the test owns.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    Ref<FileAccessMemory> file;

    // bytes is declared before file, so it is filled before the constructor body opens the file
    // over its storage.
    explicit MemoryFile(std::vector<uint8_t> p_bytes) : bytes(std::move(p_bytes)) {
        file.instantiate();
        file->open_custom(bytes.data(), bytes.size());
    }
    // The text is copied byte for byte, with no terminating zero.
    explicit MemoryFile(const std::string &p_text) : MemoryFile(std::vector<uint8_t>(p_text.begin(), p_text.end())) {}
};

std::string utf8_of(const String &p_text) {
    return std::string(p_text.utf8().get_data());
}

TEST(FileAccessTyped, IntegersFollowTheByteOrderFlag) {
    MemoryFile mem(std::vector<uint8_t>(16, 0));
    // Little-endian by default: 0x01020304 is stored as 4,3,2,1.
    mem.file->store_32(0x1020304);
    EXPECT_EQ(std::vector<uint8_t>(mem.bytes.begin(), mem.bytes.begin() + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
    mem.file->set_big_endian(true);
    mem.file->store_32(0x1020304);
    // After set_big_endian(true), both writes put the most significant byte first.
    mem.file->store_64(0x0102030405060708ull);
    EXPECT_EQ(std::vector<uint8_t>(mem.bytes.begin() + 4, mem.bytes.begin() + 16),
              (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8}));

    mem.file->seek(4);
    EXPECT_EQ(mem.file->get_32(), 0x1020304u);
    EXPECT_EQ(mem.file->get_64(), 0x0102030405060708ull);
    mem.file->set_big_endian(false);
    mem.file->seek(0);
    EXPECT_EQ(mem.file->get_32(), 0x1020304u);
    // Back in little-endian, bytes 4 and 5 are 1 and 2, so the 16-bit read gives 1 | 2 << 8 =
    // 0x0201.
    EXPECT_EQ(mem.file->get_16(), 0x0201u);
}

TEST(FileAccessTyped, ShortReadsLeaveMissingBytesZero) {
    ErrorCapture capture;
    MemoryFile mem(std::vector<uint8_t>{0xAB, 0xCD});
    // Only 0xAB and 0xCD exist; they fill the low bytes and the two upper bytes stay zero, giving
    // 0xCDAB.
    EXPECT_EQ(mem.file->get_32(), 0xCDABu);
    EXPECT_TRUE(mem.file->eof_reached());
    EXPECT_EQ(mem.file->get_error(), ERR_FILE_EOF);
    // Once EOF is reached, further reads return 0.
    EXPECT_EQ(mem.file->get_8(), 0);
}

TEST(FileAccessTyped, HalfPrecisionTruncatesAndFlushesTinyValues) {
    struct Case {
        float value;
        uint16_t bits;
    };
    // 65536 is above the largest half and becomes +infinity, 0x7C00. -1e-6 lies in the half
    // subnormal range, yet it is stored as 0x0000 with its sign dropped. 1.000732421875 lies
    // between 1 and 1 + 2^-10 and is cut down to 0x3C00, not rounded up.
    const Case cases[] = {
        {1.0f, 0x3C00},      {65536.0f, 0x7C00}, {-1e-6f, 0x0000}, {1.0009765625f, 0x3C01}, {1.000732421875f, 0x3C00},
        {-INFINITY, 0xFC00}, {-2.0f, 0xC000},
    };
    for (const Case &c : cases) {
        MemoryFile mem(std::vector<uint8_t>(2, 0xEE));
        mem.file->store_half(c.value);
        EXPECT_EQ(uint16_t(mem.bytes[0] | (mem.bytes[1] << 8)), c.bits) << c.value;
    }
    MemoryFile nan(std::vector<uint8_t>(2, 0));
    nan.file->store_half(NAN);
    // Only the exponent and mantissa bits are checked; a NaN with all of them set passes whatever
    // its sign.
    EXPECT_EQ(uint16_t(nan.bytes[0] | (nan.bytes[1] << 8)) & 0x7FFF, 0x7FFF);

    // Little-endian halves 0x0001, 0x8000 and 0xFC00: the smallest subnormal 2^-24, negative zero
    // and negative infinity, all read back exactly.
    MemoryFile read(std::vector<uint8_t>{0x01, 0x00, 0x00, 0x80, 0x00, 0xFC});
    EXPECT_EQ(read.file->get_half(), std::ldexp(1.0f, -24));
    const float negative_zero = read.file->get_half();
    EXPECT_EQ(negative_zero, 0.0f);
    EXPECT_TRUE(std::signbit(negative_zero));
    EXPECT_EQ(read.file->get_half(), -INFINITY);
}

TEST(FileAccessTyped, RealsAreWrittenAsFloatsAndReadByTheWidthFlag) {
    MemoryFile mem(std::vector<uint8_t>(12, 0));
    // With real_is_double set, store_real still writes 4 bytes, while get_real reads 8 bytes as a
    // double, moving from position 4 to 12.
    mem.file->real_is_double = true;
    mem.file->store_real(1.5f);
    EXPECT_EQ(mem.file->get_position(), 4u);
    mem.file->store_double(2.25);
    mem.file->seek(4);
    EXPECT_EQ(mem.file->get_real(), 2.25f);
    EXPECT_EQ(mem.file->get_position(), 12u);
}

TEST(FileAccessTyped, BufferReadsCheckTheirLength) {
    ErrorCapture capture;
    MemoryFile mem(std::vector<uint8_t>{1, 2, 3, 4});
    // A negative length gives an empty buffer and one error, zero gives an empty buffer, and 10 on
    // a 4-byte file gives the 4 bytes there.
    EXPECT_TRUE(mem.file->get_buffer(-1).is_empty());
    EXPECT_EQ(capture.single_error(), "Condition \"p_length < 0\" is true. Returning: data");
    EXPECT_TRUE(mem.file->get_buffer(0).is_empty());
    EXPECT_EQ(mem.file->get_buffer(10).size(), 4);
}

TEST(FileAccessTyped, LongLinesGrowPastTheInlineBuffer) {
    // One 5000-character line; the next get_line must still start cleanly at "short".
    const std::string long_line(5000, 'x');
    MemoryFile mem(long_line + "\nshort\n");
    EXPECT_EQ(utf8_of(mem.file->get_line()), long_line);
    EXPECT_EQ(utf8_of(mem.file->get_line()), "short");
}

TEST(FileAccessTyped, ByteOrderMarkIsSkipped) {
    // A UTF-8 byte order mark comes before the text, and neither get_line nor get_as_text returns
    // it.
    MemoryFile mem(std::string("\xEF\xBB\xBFhi\nthere"));
    EXPECT_EQ(utf8_of(mem.file->get_line()), "hi");
    EXPECT_EQ(utf8_of(mem.file->get_as_text()), "hi\nthere");
}

TEST(FileAccessTyped, TokensSkipSeparators) {
    ErrorCapture capture;
    MemoryFile mem(std::string("  abc\tdef\n"));
    EXPECT_EQ(utf8_of(mem.file->get_token()), "abc");
    EXPECT_EQ(utf8_of(mem.file->get_token()), "def");
    // After the last token only the newline is left, so the third call returns an empty string.
    EXPECT_EQ(utf8_of(mem.file->get_token()), "");
}

TEST(FileAccessTyped, CsvRowsKeepQuotedDelimitersAndLineBreaks) {
    ErrorCapture capture;
    // Inside the quotes the comma is kept, "" becomes one quote and the CRLF comes back as a
    // single \n, so the row has two fields.
    MemoryFile mem(std::string("a,\"x,\"\"y\r\nz\"\nnext\n"));
    const Vector<String> row = mem.file->get_csv_line(",");
    ASSERT_EQ(row.size(), 2);
    EXPECT_EQ(utf8_of(row[0]), "a");
    EXPECT_EQ(utf8_of(row[1]), "x,\"y\nz");
    const Vector<String> next = mem.file->get_csv_line(",");
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(utf8_of(next[0]), "next");
    // Past the last line, get_csv_line returns one empty field, not an empty row.
    const Vector<String> at_end = mem.file->get_csv_line(",");
    ASSERT_EQ(at_end.size(), 1);
    EXPECT_TRUE(at_end[0].is_empty());

    // Quotes in mid-field still toggle quoting: the comma between them is kept and the quotes are
    // dropped, giving the one field "ab,cd".
    MemoryFile mid(std::string("a\"b,c\"d\n"));
    const Vector<String> joined = mid.file->get_csv_line(",");
    ASSERT_EQ(joined.size(), 1);
    EXPECT_EQ(utf8_of(joined[0]), "ab,cd");
    // None of these reads, including the one at the end, may report reaching the end of the file.
    for (const ErrorCapture::Report &report : capture.reports) {
        EXPECT_EQ(report.message.find("Reached end of file"), std::string::npos);
    }
}

TEST(FileAccessTyped, CsvRejectsBadDelimiters) {
    ErrorCapture capture;
    MemoryFile mem(std::string("a,b\n"));
    EXPECT_TRUE(mem.file->get_csv_line(",,").is_empty());
    EXPECT_TRUE(mem.file->get_csv_line("\"").is_empty());
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].message, "Only single character delimiters are supported to parse CSV lines.");
    EXPECT_EQ(capture.reports[1].message,
              "The double quotation mark character (\") is not supported as a delimiter for CSV lines.");
    // Writing with a two-character delimiter is refused as well.
    EXPECT_FALSE(mem.file->store_csv_line(Vector<String>(), ";;"));
}

TEST(FileAccessTyped, CsvWritingQuotesOnlyWhatNeedsIt) {
    MemoryFile mem(std::vector<uint8_t>(32, 0));
    Vector<String> values;
    values.push_back("a");
    values.push_back("b,c");
    values.push_back("q\"");
    values.push_back("r\r");
    ASSERT_TRUE(mem.file->store_csv_line(values, ","));
    // Only values holding the delimiter or a quote are quoted, with quotes doubled; the lone \r of
    // "r\r" is written bare. The zero bytes after the line end the C string.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(mem.bytes.data())), "a,\"b,c\",\"q\"\"\",r\r\n");
}

TEST(FileAccessTyped, StringsAndPascalStrings) {
    MemoryFile mem(std::vector<uint8_t>(16, 0));
    // An empty string writes nothing, and store_line of it writes only the newline.
    EXPECT_TRUE(mem.file->store_string(String()));
    EXPECT_EQ(mem.file->get_position(), 0u);
    EXPECT_TRUE(mem.file->store_line(String()));
    EXPECT_EQ(mem.bytes[0], '\n');

    String text = "a";
    text += char32_t(0xE9);
    ASSERT_TRUE(mem.file->store_pascal_string(text));
    // A 32-bit little-endian byte length comes first: "a" plus U+00E9 is 3 UTF-8 bytes, 'a' then
    // 0xC3 0xA9.
    EXPECT_EQ(std::vector<uint8_t>(mem.bytes.begin() + 1, mem.bytes.begin() + 8),
              (std::vector<uint8_t>{3, 0, 0, 0, 'a', 0xC3, 0xA9}));
    mem.file->seek(1);
    EXPECT_EQ(mem.file->get_pascal_string(), text);

    ErrorCapture capture;
    // The length says 10 but only 3 bytes follow, and the read returns those 3.
    MemoryFile short_data(std::vector<uint8_t>{10, 0, 0, 0, 'x', 'y', 'z'});
    EXPECT_EQ(utf8_of(short_data.file->get_pascal_string()), "xyz");
}

TEST(FileAccessTyped, WholeTextNeedsTheStartButGetAsTextRestoresThePosition) {
    ErrorCapture capture;
    MemoryFile mem(std::string("hello"));
    // get_as_utf8_string reads from the current position but expects the full length, so after one
    // byte it fails and returns empty. get_as_text reads the whole file and puts the position back
    // to 2.
    mem.file->get_8();
    EXPECT_TRUE(mem.file->get_as_utf8_string().is_empty());
    EXPECT_TRUE(capture.has_error("Condition \"r != len\" is true. Returning: String()"));
    mem.file->seek(2);
    EXPECT_EQ(utf8_of(mem.file->get_as_text()), "hello");
    EXPECT_EQ(mem.file->get_position(), 2u);
}

} // namespace
