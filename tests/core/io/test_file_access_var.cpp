/*
 * Tests store_var and get_var on a memory file. Each value is written as a 32-bit length followed
 * by its encoding. Reading checks that length against what the file holds, and checks the encoding
 * itself, before it decodes. Whole objects are written only when the caller allows it, and reading
 * them back needs the same permission.
 */
#include "core/error/error_capture.h"

#include "core/io/file_access_memory.h"
#include "core/io/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

Ref<FileAccessMemory> memory_file(std::vector<uint8_t> &r_bytes) {
    Ref<FileAccessMemory> file;
    file.instantiate();
    file->open_custom(r_bytes.data(), r_bytes.size());
    return file;
}

TEST(FileAccessVar, ValuesAfterTheirLength) {
    std::vector<uint8_t> bytes(64, 0xEE);
    Ref<FileAccessMemory> file = memory_file(bytes);
    EXPECT_TRUE(file->store_var(int64_t(7)));
    EXPECT_TRUE(file->store_var(String("abc")));
    // Each value follows its 4-byte length: 4+8 for the 7 and 4+12 for "abc", 28 bytes in all.
    EXPECT_EQ(file->get_position(), 4u + 8u + 4u + 12u);
    uint32_t first_length;
    memcpy(&first_length, bytes.data(), 4);
    EXPECT_EQ(first_length, 8u);

    file->seek(0);
    EXPECT_EQ(file->get_var(), Variant(int64_t(7)));
    EXPECT_EQ(file->get_var(), Variant("abc"));
}

TEST(FileAccessVar, RefusesLengthsTheFileCannotHoldAndBadEncodings) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char *error;
    };
    const Case cases[] = {
        // A length of 4 GB in a 12-byte file: refused without allocating it.
        {{0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 1, 0, 0, 0},
         "Condition \"(uint32_t)buff.size() != len\" is true. Returning: Variant()"},
        {{8, 0, 0, 0, 2, 0, 0, 0}, "Condition \"(uint32_t)buff.size() != len\" is true. Returning: Variant()"},
        // A header byte beyond the last type.
        {{4, 0, 0, 0, 40, 0, 0, 0}, "Condition \"err != OK\" is true. Returning: Variant()"},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        Ref<FileAccessMemory> file = memory_file(bytes);
        ErrorCapture capture;
        // Each refusal returns a nil Variant, and the last report names the check that failed.
        EXPECT_EQ(file->get_var(), Variant());
        ASSERT_FALSE(capture.reports.empty());
        EXPECT_EQ(capture.reports.back().error, c.error);
    }
}

TEST(FileAccessVar, WholeObjectsOnlyWhenAllowed) {
    std::vector<uint8_t> bytes(256, 0);
    Ref<FileAccessMemory> file = memory_file(bytes);
    Ref<Resource> res;
    res.instantiate();
    res->set_name("kept");
    ASSERT_TRUE(file->store_var(res, true));
    file->seek(0);
    {
        ErrorCapture capture;
        // With objects not allowed, the stored resource reads back as nil.
        EXPECT_EQ(file->get_var(false), Variant());
    }
    file->seek(0);
    // With permission, it decodes into a new Resource that carries the stored name.
    const Ref<Resource> back = file->get_var(true);
    ASSERT_TRUE(back.is_valid());
    EXPECT_EQ(back->get_name(), "kept");
}

} // namespace
