/*
 * Checks the compressed file format through FileAccess::open_compressed and FileAccessCompressed
 * on real files. The fixture generates deterministic content, writes it compressed, and reads the
 * raw bytes back as little-endian 32-bit words. This lets the tests check the on-disk layout: a
 * magic, then mode, block size and total size, then one compressed-size entry per block, the block
 * data, and the magic again at the end. Other tests read back in every mode and seek, overwrite
 * after seeking in WRITE_READ, refuse damaged files with specific open errors, and pad a short
 * custom magic.
 */
#include "core/error/error_capture.h"
#include "unix_fixture.h"

#include "core/io/file_access_compressed.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

class CompressedFileTest : public UnixFilesTest {
protected:
    // Byte i is the low 8 bits of i * 31 + i / 4096, so each 4096-byte block gets a different
    // pattern. For example, i = 4096 gives 126977, which keeps 1 after truncation.
    std::vector<uint8_t> content(size_t p_size) {
        std::vector<uint8_t> data(p_size);
        for (size_t i = 0; i < p_size; i++) {
            data[i] = uint8_t(i * 31 + i / 4096);
        }
        return data;
    }

    // The compressed file is finished when f is released at the end of this helper, so callers can
    // read it straight away.
    void write_compressed(const char *p_name, const std::vector<uint8_t> &p_data, FileAccess::CompressionMode p_mode) {
        Ref<FileAccess> f = FileAccess::open_compressed(path(p_name), FileAccess::WRITE, p_mode);
        ASSERT_TRUE(f.is_valid());
        ASSERT_TRUE(f->store_buffer(p_data.data(), p_data.size()));
    }

    std::string bytes_of(const char *p_name) {
        std::ifstream in(path(p_name).utf8().get_data(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The top byte is widened to uint32_t before the 24-bit shift, so it does not shift into the
    // sign bit of an int.
    uint32_t u32_at(const std::string &p_bytes, size_t p_at) {
        return uint8_t(p_bytes[p_at]) | (uint8_t(p_bytes[p_at + 1]) << 8) | (uint8_t(p_bytes[p_at + 2]) << 16) |
               (uint32_t(uint8_t(p_bytes[p_at + 3])) << 24);
    }
};

// The block count is size / 4096 + 1. That gives 3 for 10000 (two full blocks and a partial one),
// 3 for 8192 (the last block empty) and 1 for 0. The file length must be 16 header bytes, plus 4
// per table entry, plus the summed block sizes, plus the 4-byte trailing magic.
TEST_F(CompressedFileTest, LayoutHasOneBlockMoreThanFullBlocks) {
    struct Case {
        size_t size;
        uint32_t blocks;
    };
    for (const Case &c : {Case{10000, 3}, Case{8192, 3}, Case{0, 1}}) {
        write_compressed("c", content(c.size), FileAccess::COMPRESSION_ZSTD);
        const std::string bytes = bytes_of("c");
        EXPECT_EQ(bytes.substr(0, 4), "ZCPF");
        EXPECT_EQ(u32_at(bytes, 4), uint32_t(FileAccess::COMPRESSION_ZSTD));
        EXPECT_EQ(u32_at(bytes, 8), 4096u);
        EXPECT_EQ(u32_at(bytes, 12), c.size);
        uint64_t total = 16 + 4 * c.blocks;
        for (uint32_t i = 0; i < c.blocks; i++) {
            total += u32_at(bytes, 16 + 4 * i);
        }
        EXPECT_EQ(bytes.size(), total + 4) << c.size;
        EXPECT_EQ(bytes.substr(bytes.size() - 4), "ZCPF");
    }
}

// Reading exactly the 10000 stored bytes leaves eof_reached false, and only the next read sets it.
// A seek clears it again. At 9998 only 2 of the 8 requested bytes exist, so the read comes back
// short with ERR_FILE_EOF.
TEST_F(CompressedFileTest, EveryModeReadsBackByteForByteAndSeeks) {
    const std::vector<uint8_t> data = content(10000);
    for (FileAccess::CompressionMode mode : {FileAccess::COMPRESSION_FASTLZ, FileAccess::COMPRESSION_DEFLATE,
                                             FileAccess::COMPRESSION_ZSTD, FileAccess::COMPRESSION_GZIP}) {
        write_compressed("c", data, mode);
        Ref<FileAccess> f = FileAccess::open_compressed(path("c"), FileAccess::READ, mode);
        ASSERT_TRUE(f.is_valid()) << mode;
        EXPECT_EQ(f->get_length(), data.size());
        std::vector<uint8_t> back;
        for (size_t i = 0; i < data.size(); i++) {
            back.push_back(f->get_8());
        }
        EXPECT_EQ(back, data) << mode;
        EXPECT_FALSE(f->eof_reached());
        f->get_8();
        EXPECT_TRUE(f->eof_reached());

        f->seek(5000);
        EXPECT_FALSE(f->eof_reached());
        EXPECT_EQ(f->get_8(), data[5000]);
        f->seek(100);
        uint8_t chunk[8];
        EXPECT_EQ(f->get_buffer(chunk, 8), 8u);
        EXPECT_EQ(chunk[0], data[100]);
        f->seek(9998);
        EXPECT_EQ(f->get_buffer(chunk, 8), 2u);
        EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
    }
}

// In WRITE_READ, storing after seek(0) overwrites the first four bytes in place and the length
// stays 8. Reading from the writer fails, returning uint64_t(-1) and raising a report, which the
// capture collects.
TEST_F(CompressedFileTest, WritersOverwriteAfterSeekingBack) {
    Ref<FileAccess> f = FileAccess::open_compressed(path("c"), FileAccess::WRITE_READ, FileAccess::COMPRESSION_ZSTD);
    ASSERT_TRUE(f.is_valid());
    f->store_string("abcdefgh");
    f->seek(0);
    f->store_string("WXYZ");
    EXPECT_EQ(f->get_length(), 8u);
    ErrorCapture capture;
    uint8_t byte;
    EXPECT_EQ(f->get_buffer(&byte, 1), uint64_t(-1));
    f->close();
    EXPECT_EQ(
        utf8_text(
            FileAccess::open_compressed(path("c"), FileAccess::READ, FileAccess::COMPRESSION_ZSTD)->get_as_text()),
        "WXYZefgh");
}

// Each damaged copy comes from a valid 10000-byte file. Block size 4096 is stored as 00 10 00 00
// from offset 8, so clearing bytes 8 and 9 makes it 0. Byte 15 is the top byte of the total size,
// and 0x7f there makes it 2130716432. Offset 16 + 12 is where data starts after the three-entry
// table, so +5 flips a byte inside the first block. "plain" lacks the magic altogether and is
// unrecognized rather than corrupt.
TEST_F(CompressedFileTest, BadFilesAreRefused) {
    write_compressed("good", content(10000), FileAccess::COMPRESSION_ZSTD);
    const std::string good = bytes_of("good");
    write_file("plain", "not compressed at all");
    std::string zero_block = good;
    zero_block[8] = zero_block[9] = 0;
    std::string huge_table = good;
    huge_table[15] = '\x7f'; // A total that needs far more blocks than the file holds.
    std::string bad_block = good;
    bad_block[16 + 12 + 5] ^= 0x55;
    write_file("zero", zero_block);
    write_file("huge", huge_table);
    write_file("cut", good.substr(0, good.size() / 2));
    write_file("badblock", bad_block);

    ErrorCapture capture;
    struct Case {
        const char *name;
        Error expected;
    };
    for (const Case &c :
         {Case{"plain", ERR_FILE_UNRECOGNIZED}, Case{"zero", ERR_FILE_CORRUPT}, Case{"huge", ERR_FILE_CORRUPT},
          Case{"cut", ERR_FILE_CORRUPT}, Case{"badblock", ERR_FILE_CORRUPT}}) {
        EXPECT_TRUE(
            FileAccess::open_compressed(path(c.name), FileAccess::READ, FileAccess::COMPRESSION_ZSTD).is_null());
        EXPECT_EQ(FileAccess::get_open_error(), c.expected) << c.name;
    }
    EXPECT_TRUE(capture.has_error("Method/function failed. Returning: ERR_FILE_CORRUPT"));

    // Compressed files do not support READ_WRITE, and open reports ERR_UNAVAILABLE.
    EXPECT_TRUE(FileAccess::open_compressed(path("good"), FileAccess::READ_WRITE).is_null());
    EXPECT_EQ(FileAccess::get_open_error(), ERR_UNAVAILABLE);
}

TEST_F(CompressedFileTest, MagicIsPaddedToFourCharacters) {
    Ref<FileAccessCompressed> f;
    f.instantiate();
    // configure takes a custom magic and a block size of 64. The two-character magic is written
    // padded with spaces to four bytes.
    f->configure("AB", Compression::MODE_DEFLATE, 64);
    ASSERT_EQ(f->open_internal(path("m"), FileAccess::WRITE), OK);
    f->store_string("x");
    f->close();
    EXPECT_EQ(bytes_of("m").substr(0, 4), "AB  ");
}

} // namespace
