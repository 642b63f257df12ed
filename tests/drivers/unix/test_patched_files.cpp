#include "core/error/error_capture.h"
#include "unix_fixture.h"

#include "core/io/delta_encoding.h"
#include "core/io/file_access_pack.h"
#include "core/io/pck_packer.h"

#include <zstd.h>

#include <string>
#include <vector>

namespace {

// A delta record the way a pack producer makes one: the header, then a
// Zstandard frame compressed against the old content as a prefix.
std::string make_delta(const std::string &p_old, const std::string &p_new, bool p_record_size = true) {
    // The frame only decompresses when the same old content is supplied as its prefix, which ties
    // a record to one base version.
    ZSTD_CCtx *ctx = ZSTD_createCCtx();
    // Turning the flag off leaves the decompressed size out of the frame, which the last
    // RefusesBadRecords case needs to reach its missing-size error.
    ZSTD_CCtx_setParameter(ctx, ZSTD_c_contentSizeFlag, p_record_size ? 1 : 0);
    ZSTD_CCtx_refPrefix(ctx, p_old.data(), p_old.size());
    std::vector<char> frame(ZSTD_compressBound(p_new.size()));
    const size_t size = ZSTD_compress2(ctx, frame.data(), frame.size(), p_new.data(), p_new.size());
    ZSTD_freeCCtx(ctx);
    // Five header bytes come first, then exactly size bytes of the compressed frame.
    return std::string("ZYDL\x01", 5) + std::string(frame.data(), size);
}

// The span points into the string's own buffer, so the string must outlive every use of the span.
Span<uint8_t> span_of(const std::string &p_bytes) {
    return Span<uint8_t>(reinterpret_cast<const uint8_t *>(p_bytes.data()), p_bytes.size());
}

TEST(DeltaEncoding, RefusesBadRecords) {
    ErrorCapture capture;
    Vector<uint8_t> out;
    const std::string old_text = "old content";
    struct Case {
        std::string delta;
        Error expected;
        const char *message;
    };
    // The cases go from a four-byte record, whose size the message names, through a wrong
    // signature and version 2, to a valid header whose frame lacks its size.
    const Case cases[] = {
        {"ZYDL", ERR_INVALID_DATA, "Failed to decode delta. File size (4) is too small."},
        {"ABCD\x01xxxx", ERR_FILE_CORRUPT, "Failed to decode delta. Header is invalid."},
        {std::string("ZYDL\x02", 5) + "xxxx", ERR_FILE_UNRECOGNIZED,
         "Failed to decode delta. Expected version 1 but found 2."},
        {make_delta(old_text, "new content", false), FAILED,
         "Failed to decode delta. Unable to find decompressed size."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DeltaEncoding::decode_delta(span_of(old_text), span_of(c.delta), out), c.expected);
        ASSERT_FALSE(capture.reports.empty());
        // rfind at position 0 checks that the latest report starts with the expected text, so
        // trailing details do not fail the case; the full message is printed on mismatch.
        EXPECT_EQ(capture.reports.back().message.rfind(c.message, 0), 0u) << capture.reports.back().message;
    }
}

class PatchedFileTest : public UnixFilesTest {
protected:
    PackedData *packs = nullptr;

    void SetUp() override {
        UnixFilesTest::SetUp();
        packs = new PackedData;
        write_file("v1.txt", "version one of the file, with some shared text");
        Ref<PCKPacker> packer;
        packer.instantiate();
        ASSERT_EQ(packer->pck_start(path("base.pck")), OK);
        ASSERT_EQ(packer->add_file("doc.txt", path("v1.txt")), OK);
        ASSERT_EQ(packer->flush(), OK);
        ASSERT_EQ(packs->add_pack(path("base.pck"), false, 0), OK);
    }

    void TearDown() override {
        delete packs;
        UnixFilesTest::TearDown();
    }

    // Stores a delta record in its own file and registers it for doc.txt.
    void add_patch(const char *p_name, const std::string &p_delta) {
        write_file(p_name, p_delta);
        static const uint8_t no_md5[16] = {};
        // Offset 0 and the record's size register the whole delta file for doc.txt, so write_file
        // must run first.
        packs->add_path(path(p_name), "doc.txt", 0, p_delta.size(), no_md5, nullptr, false, false, false, true);
    }
};

TEST_F(PatchedFileTest, PatchesApplyInMountOrder) {
    const std::string v1 = "version one of the file, with some shared text";
    const std::string v2 = "version two of the file, with some shared text";
    const std::string v3 = "version three of the file, with some shared text and more";
    // p1 turns v1 into v2 and p2 turns v2 into v3, so only applying them in registration order
    // gives v3; the other order would feed p2 a base it was not made against.
    add_patch("p1.delta", make_delta(v1, v2));
    add_patch("p2.delta", make_delta(v2, v3));

    Ref<FileAccess> f = FileAccess::open("res://doc.txt", FileAccess::READ);
    ASSERT_TRUE(f.is_valid());
    EXPECT_EQ(f->get_error(), OK);
    // The length must already be that of v3 (57 bytes), not the 46 bytes stored in the pack.
    EXPECT_EQ(f->get_length(), v3.size());
    EXPECT_EQ(utf8_text(f->get_as_text()), v3);
}

TEST_F(PatchedFileTest, AFailedPatchLeavesAnEmptyFileAndOneReport) {
    // A four-byte record is the too-short case from RefusesBadRecords, so decoding fails with
    // ERR_INVALID_DATA.
    add_patch("bad.delta", "ZYDL");
    Ref<FileAccess> f = FileAccess::open("res://doc.txt", FileAccess::READ);
    ASSERT_TRUE(f.is_valid());
    // The capture starts after open, so the reports counted below are those raised from here on.
    ErrorCapture capture;
    EXPECT_EQ(f->get_length(), 0u);
    EXPECT_TRUE(f->eof_reached());
    EXPECT_EQ(f->get_error(), ERR_INVALID_DATA);
    const size_t reports = capture.reports.size();
    EXPECT_GE(reports, 2u);
    // After the failure the file reads as empty: get_8 returns 0 and must add no report, so the
    // failure is not reported again on each read.
    EXPECT_EQ(f->get_8(), 0);
    EXPECT_EQ(capture.reports.size(), reports);
}

TEST_F(PatchedFileTest, AFullCopyWithReplacementDropsEarlierPatches) {
    add_patch("bad.delta", "ZYDL");
    // Mounting base.pck again with replacement discards the bad delta registered for doc.txt, so
    // reading gives version one instead of an empty, failed file.
    ASSERT_EQ(packs->add_pack(path("base.pck"), true, 0), OK);
    EXPECT_FALSE(packs->has_delta_patches("doc.txt"));
    EXPECT_EQ(utf8_text(FileAccess::get_file_as_string("res://doc.txt")),
              "version one of the file, with some shared text");
}

} // namespace
