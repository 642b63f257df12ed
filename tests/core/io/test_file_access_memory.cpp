/*
 * Tests FileAccessMemory at its edges; it is a FileAccess over a caller-owned byte buffer given to
 * open_custom. A read past the end returns what is left and sets EOF with a warning. A seek
 * outside the buffer is refused and keeps the old position, and a write stops at the end of the
 * buffer rather than growing it. A file with no buffer reports itself closed and refuses
 * file-system operations. ErrorCapture collects the report each refused call raises.
 */
#include "core/error/error_capture.h"

#include "core/io/file_access_memory.h"

#include <gtest/gtest.h>

namespace {

TEST(FileAccessMemory, ReadsStopAtTheEndWithAWarning) {
    uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    Ref<FileAccessMemory> file;
    file.instantiate();
    file->open_custom(bytes, sizeof(bytes));
    EXPECT_EQ(file->get_length(), 10u);
    EXPECT_FALSE(file->eof_reached());

    ErrorCapture capture;
    uint8_t out[16];
    EXPECT_EQ(file->get_buffer(out, 16), 10u);
    EXPECT_EQ(capture.single_error(), "Reading less data than requested");
    EXPECT_TRUE(file->eof_reached());
    EXPECT_EQ(file->get_error(), ERR_FILE_EOF);
    EXPECT_EQ(file->get_buffer(nullptr, 0), 0u);
    // A one-byte read into a null buffer returns uint64_t(-1), all bits set, while a zero-length
    // read of null returns 0.
    EXPECT_EQ(file->get_buffer(nullptr, 1), uint64_t(-1));
}

TEST(FileAccessMemory, SeeksStayInsideTheBuffer) {
    uint8_t bytes[10] = {};
    Ref<FileAccessMemory> file;
    file.instantiate();
    file->open_custom(bytes, sizeof(bytes));
    ErrorCapture capture;
    file->seek(10);
    EXPECT_EQ(file->get_position(), 10u);
    // 11 is one past the 10-byte length, so the seek is refused and the position stays at 10.
    file->seek(11);
    EXPECT_EQ(file->get_position(), 10u);
    file->seek_end(-3);
    EXPECT_EQ(file->get_position(), 7u);
    // -11 would land before the start and 1 past the end; both are refused, so with seek(11) there
    // are three reports.
    file->seek_end(-11);
    file->seek_end(1);
    EXPECT_EQ(file->get_position(), 7u);
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"p_position > length\" is true.");
    EXPECT_EQ(capture.reports[1].error, "Condition \"(int64_t)length + p_position < 0\" is true.");
}

TEST(FileAccessMemory, WritesNeverGrowTheBuffer) {
    uint8_t bytes[10] = {};
    Ref<FileAccessMemory> file;
    file.instantiate();
    file->open_custom(bytes, sizeof(bytes));
    file->seek(8);
    ErrorCapture capture;
    const uint8_t src[4] = {1, 2, 3, 4};
    // From position 8 only two of the four bytes fit, so store_buffer writes those two, stops at
    // the end and returns false.
    EXPECT_FALSE(file->store_buffer(src, 4));
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(bytes[9], 2);
    EXPECT_EQ(file->get_position(), 10u);
    EXPECT_EQ(capture.reports.back().message, "Writing less data than requested.");
}

TEST(FileAccessMemory, WithoutABufferNothingIsOpen) {
    Ref<FileAccessMemory> file;
    file.instantiate();
    ErrorCapture capture;
    EXPECT_FALSE(file->is_open());
    EXPECT_TRUE(file->eof_reached());
    EXPECT_EQ(file->get_length(), 0u);
    // reopen fails with ERR_FILE_NOT_FOUND, and the capture shows a null "files" parameter.
    EXPECT_EQ(file->reopen("any", FileAccess::READ), ERR_FILE_NOT_FOUND);
    EXPECT_TRUE(capture.has_error("Parameter \"files\" is null."));
    EXPECT_EQ(file->resize(0), ERR_UNAVAILABLE);
    EXPECT_EQ(file->_set_unix_permissions("x", 0), FAILED);
    EXPECT_EQ(file->_set_hidden_attribute("x", true), ERR_UNAVAILABLE);
}

} // namespace
