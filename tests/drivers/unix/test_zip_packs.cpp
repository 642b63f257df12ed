#include "core/error/error_capture.h"
#include "unix_fixture.h"

#include "core/io/file_access_zip.h"
#include "core/io/zip_io.h"

#include <minizip/zip.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class ZipPackTest : public UnixFilesTest {
protected:
    PackedData *packs = nullptr;

    void SetUp() override {
        UnixFilesTest::SetUp();
        packs = new PackedData;
        // Registering the archive source is what lets add_pack take the .ZIP, .zip and .pcz files
        // below.
        packs->add_pack_source(ZipArchive::get_singleton());
    }

    void TearDown() override {
        delete packs;
        UnixFilesTest::TearDown();
    }

    void write_zip(const char *p_name, const std::vector<std::pair<std::string, std::string>> &p_entries) {
        // APPEND_STATUS_CREATE starts a new archive at the path rather than adding to an existing
        // one.
        zipFile zf = zipOpen(path(p_name).utf8().get_data(), APPEND_STATUS_CREATE);
        ASSERT_NE(zf, nullptr);
        for (const auto &entry : p_entries) {
            // Each entry is deflated at the default level, with no extra fields and no comment.
            ASSERT_EQ(zipOpenNewFileInZip(zf, entry.first.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          Z_DEFAULT_COMPRESSION),
                      ZIP_OK);
            zipWriteInFileInZip(zf, entry.second.data(), unsigned(entry.second.size()));
            zipCloseFileInZip(zf);
        }
        zipClose(zf, nullptr);
    }

    std::string read_all(const char *p_path) {
        Error err = FAILED;
        // err starts as FAILED, so the check passes only if the read itself sets OK.
        const String text = FileAccess::get_file_as_string(p_path, &err);
        EXPECT_EQ(err, OK) << p_path;
        return utf8_text(text);
    }
};

TEST_F(ZipPackTest, ArchivesServeTheirEntriesUnderResources) {
    // The upper-case extension is still accepted.
    write_zip("data.ZIP", {{"a.txt", "first"}, {"dir/b.txt", "second"}});
    ASSERT_EQ(packs->add_pack(path("data.ZIP"), false, 0), OK);
    EXPECT_EQ(read_all("res://a.txt"), "first");
    EXPECT_EQ(read_all("res://dir/b.txt"), "second");
    EXPECT_EQ(read_all("dir/./b.txt"), "second");
    Ref<DirAccessPack> da;
    da.instantiate();
    EXPECT_TRUE(da->dir_exists("dir"));

    write_zip("more.zip", {{"a.txt", "replaced"}});
    ASSERT_EQ(packs->add_pack(path("more.zip"), false, 0), OK);
    // Without replacement, the earlier pack keeps a.txt; mounting more.zip again with replacement
    // lets its copy win.
    EXPECT_EQ(read_all("res://a.txt"), "first");
    ASSERT_EQ(packs->add_pack(path("more.zip"), true, 0), OK);
    EXPECT_EQ(read_all("res://a.txt"), "replaced");
}

TEST_F(ZipPackTest, OtherExtensionsAndOffsetsAreDeclined) {
    write_zip("data.bin", {{"a.txt", "x"}});
    // A .bin name is declined even though its content is a valid zip.
    EXPECT_EQ(packs->add_pack(path("data.bin"), false, 0), ERR_FILE_UNRECOGNIZED);
    write_zip("data.zip", {{"a.txt", "x"}});
    ErrorCapture capture;
    // A nonzero offset is declined for a zip archive; the capture collects the reports raised
    // here.
    EXPECT_EQ(packs->add_pack(path("data.zip"), false, 3), ERR_FILE_UNRECOGNIZED);
    // The file starts with the zip local header signature but holds no archive, so it is declined
    // as well.
    write_file("broken.zip", "PK\x03\x04 not really an archive");
    EXPECT_EQ(packs->add_pack(path("broken.zip"), false, 0), ERR_FILE_UNRECOGNIZED);
    // None of the declined archives registered an entry.
    EXPECT_FALSE(packs->has_path("a.txt"));
}

// Found by fuzzing: a central directory record whose fields cannot be read
// must not size a name buffer from what the failed read left behind.
TEST_F(ZipPackTest, UnreadableEntryRecordsAreSkipped) {
    const uint8_t archive[] = {
        0x50, 0x4b, 0x03, 0x04, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41, 0x5e, 0x91, 0x5d, 0x0b, 0xf9, 0x43, 0x56,
        0x06, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x78, 0x2f, 0x79, 0x2e, 0x74, 0x78,
        0x74, 0x73, 0x74, 0x6f, 0x72, 0x65, 0x64, 0x50, 0x4b, 0x01, 0x02, 0x14, 0x03, 0x14, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x41, 0x5e, 0x91, 0x5d, 0x0b, 0xf9, 0x43, 0x56, 0x06, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x01, 0x00,
        0x00, 0x6c, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01, 0x00,
        0x00, 0x00, 0x00, 0x78, 0x2f, 0x79, 0x2e, 0x74, 0x78, 0x74, 0x50, 0x4b, 0x05, 0x06, 0x00, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x01, 0x00, 0x35, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0x00, 0x00, 0x00};
    write_file("odd.zip", std::string(reinterpret_cast<const char *>(archive), sizeof(archive)));
    ErrorCapture capture;
    // The result is not checked: mounting only has to complete, and the entry named by the bad
    // record must stay absent.
    packs->add_pack(path("odd.zip"), false, 0);
    EXPECT_FALSE(packs->has_path("x/y.txt"));
}

TEST_F(ZipPackTest, EntriesReadSeekAndRefuseWrites) {
    std::string big(1000, 'b');
    big[0] = 'A';
    big[999] = 'Z';
    // The .pcz extension is also taken as a zip pack.
    write_zip("data.pcz", {{"big.bin", big}});
    ASSERT_EQ(packs->add_pack(path("data.pcz"), false, 0), OK);
    Ref<FileAccess> f = FileAccess::open("res://big.bin", FileAccess::READ);
    ASSERT_TRUE(f.is_valid());
    EXPECT_EQ(f->get_length(), 1000u);
    uint8_t ten[10];
    EXPECT_EQ(f->get_buffer(ten, 10), 10u);
    EXPECT_EQ(f->get_position(), 10u);
    f->seek(0);
    EXPECT_EQ(f->get_8(), 'A');
    f->seek(999);
    EXPECT_EQ(f->get_8(), 'Z');
    f->seek(0);
    std::vector<uint8_t> all(4096);
    // Asking for 4096 bytes returns only the 1000 there are and sets the end-of-file flag; a
    // further read returns 0.
    EXPECT_EQ(f->get_buffer(all.data(), all.size()), 1000u);
    EXPECT_TRUE(f->eof_reached());
    EXPECT_EQ(f->get_buffer(all.data(), all.size()), 0u);

    ErrorCapture capture;
    // Entries are read-only: storing fails and reopening for writing returns FAILED.
    EXPECT_FALSE(f->store_8(1));
    EXPECT_EQ(f->reopen("res://big.bin", FileAccess::WRITE), FAILED);
}

TEST_F(ZipPackTest, IoAdaptersGoThroughFileAccess) {
    write_file("bytes", "0123456789");
    Ref<FileAccess> fa;
    // The adapters keep the opened file in fa, which is null again after close, as the last check
    // shows.
    zlib_filefunc_def io = zipio_create_io(&fa);
    void *stream = io.zopen_file(io.opaque, path("bytes").utf8().get_data(), ZLIB_FILEFUNC_MODE_READ);
    ASSERT_NE(stream, nullptr);
    // uLong(-4) wraps to the unsigned form of -4. With ten bytes, the tell of 6 shows it acts as
    // four bytes before the end, so the read gets "6789".
    io.zseek_file(io.opaque, stream, uLong(-4), ZLIB_FILEFUNC_SEEK_END);
    EXPECT_EQ(io.ztell_file(io.opaque, stream), 6);
    char out[4];
    EXPECT_EQ(io.zread_file(io.opaque, stream, out, 4), 4u);
    EXPECT_EQ(std::string(out, 4), "6789");
    EXPECT_EQ(io.zclose_file(io.opaque, stream), 0);
    EXPECT_TRUE(fa.is_null());
}

TEST_F(ZipPackTest, LocateFindsEntriesWithOrWithoutCase) {
    write_zip("data.zip", {{"a.txt", "x"}, {"dir/b.txt", "y"}});
    unzFile zf = unzOpen(path("data.zip").utf8().get_data());
    ASSERT_NE(zf, nullptr);
    // With false, the entry is found despite the different case and keeps its stored name; with
    // true, the same name is not found.
    EXPECT_EQ(zyrel_unzip_locate_file(zf, "DIR/B.TXT", false), UNZ_OK);
    unz_file_info64 info;
    String name;
    EXPECT_EQ(zyrel_unzip_get_current_file_info(zf, info, name), UNZ_OK);
    EXPECT_EQ(name, String("dir/b.txt"));
    EXPECT_EQ(zyrel_unzip_locate_file(zf, "DIR/B.TXT", true), UNZ_END_OF_LIST_OF_FILE);
    unzClose(zf);
}

} // namespace
