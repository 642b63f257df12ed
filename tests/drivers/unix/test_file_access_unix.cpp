#include "core/error/error_capture.h"
#include "drivers/unix/file_access_unix_pipe.h"
#include "unix_fixture.h"

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using FileAccessUnixTest = UnixFilesTest;

// A directory gives ERR_FILE_CANT_OPEN and a missing file ERR_FILE_NOT_FOUND. The mode value 4 is
// refused with ERR_INVALID_PARAMETER. A reference comes back only when the error is OK.
TEST_F(FileAccessUnixTest, OpenRefusesWhatIsNoRegularFile) {
    struct Case {
        String target;
        int mode;
        Error expected;
    };
    const Case cases[] = {
        {root, FileAccess::READ, ERR_FILE_CANT_OPEN},
        {path("missing"), FileAccess::READ, ERR_FILE_NOT_FOUND},
        {path("new"), 4, ERR_INVALID_PARAMETER},
        {path("new"), FileAccess::WRITE, OK},
    };
    for (const Case &c : cases) {
        Error err = FAILED;
        Ref<FileAccess> f = FileAccess::open(c.target, c.mode, &err);
        EXPECT_EQ(err, c.expected) << utf8_text(c.target);
        EXPECT_EQ(f.is_valid(), c.expected == OK);
    }
}

TEST_F(FileAccessUnixTest, ReadingPastTheEndReportsEndOfFile) {
    write_file("data", "abcd");
    Ref<FileAccess> f = FileAccess::open(path("data"), FileAccess::READ);
    ASSERT_TRUE(f.is_valid());
    EXPECT_EQ(f->get_length(), 4u);
    // A zero-length read with a null buffer is accepted and returns 0. A read asking for more than
    // remains returns the 4 bytes left and sets ERR_FILE_EOF. close resets the end-of-file flag.
    EXPECT_EQ(f->get_buffer(nullptr, 0), 0u);
    uint8_t out[8];
    EXPECT_EQ(f->get_buffer(out, 8), 4u);
    EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
    EXPECT_TRUE(f->eof_reached());
    f->close();
    EXPECT_FALSE(f->eof_reached());
}

TEST_F(FileAccessUnixTest, LinesEndAtEveryKindOfTerminator) {
    // "\r\n", a lone "\r", "\n" and NUL each end a line, giving "ab", "c", "d", then "" for the
    // NUL right after "\n", then "e" at end of file. Reads past the end return "".
    write_file("lines", std::string("ab\r\nc\rd\n\0e", 11));
    Ref<FileAccess> f = FileAccess::open(path("lines"), FileAccess::READ);
    for (const char *line : {"ab", "c", "d", "", "e", "", ""}) {
        EXPECT_EQ(utf8_text(f->get_line()), line);
    }
}

TEST_F(FileAccessUnixTest, ResizeTruncatesAndReadOnlyStreamsRefuse) {
    write_file("data", "abcdef");
    {
        Ref<FileAccess> f = FileAccess::open(path("data"), FileAccess::READ_WRITE);
        // The truncation persists once the READ_WRITE object is released, and a READ-only object
        // refuses to resize.
        EXPECT_EQ(f->resize(2), OK);
    }
    EXPECT_EQ(FileAccess::get_size(path("data")), 2);
    Ref<FileAccess> ro = FileAccess::open(path("data"), FileAccess::READ);
    EXPECT_NE(ro->resize(1), OK);
}

TEST_F(FileAccessUnixTest, SaveThroughATemporaryCopyKeepsTheTargetUntilClose) {
    write_file("a.txt", "old");
    chmod(path("a.txt").utf8().get_data(), 0600);
    // With backup_save on, WRITE goes to a temporary named after the target plus "-" and six more
    // characters. The target keeps its old content until close, and then the temporary is gone.
    // The target's content is replaced, and its 0600 mode is kept.
    FileAccess::backup_save = true;
    {
        Ref<FileAccess> f = FileAccess::open(path("a.txt"), FileAccess::WRITE);
        ASSERT_TRUE(f.is_valid());
        const String temp = f->get_path_absolute();
        EXPECT_TRUE(temp.begins_with(path("a.txt-")));
        EXPECT_EQ(temp.length(), path("a.txt").length() + 7);
        f->store_string("new");
        f->flush();
        EXPECT_EQ(utf8_text(FileAccess::get_file_as_string(path("a.txt"))), "old");
        f->close();
        EXPECT_FALSE(FileAccess::exists(temp));
    }
    FileAccess::backup_save = false;
    EXPECT_EQ(utf8_text(FileAccess::get_file_as_string(path("a.txt"))), "new");
    EXPECT_EQ(FileAccess::get_unix_permissions(path("a.txt")), 0600u);
}

TEST_F(FileAccessUnixTest, SaveThroughATemporaryCopyReplacesTheLinkTarget) {
    write_file("target.txt", "old");
    ASSERT_EQ(symlink("target.txt", path("link.txt").utf8().get_data()), 0);
    FileAccess::backup_save = true;
    {
        // The write happens through a relative link, and after close link.txt is still a symlink
        // while the new content lands in target.txt.
        Ref<FileAccess> f = FileAccess::open(path("link.txt"), FileAccess::WRITE);
        f->store_string("new");
    }
    FileAccess::backup_save = false;
    struct stat st;
    ASSERT_EQ(lstat(path("link.txt").utf8().get_data(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(utf8_text(FileAccess::get_file_as_string(path("target.txt"))), "new");
}

TEST_F(FileAccessUnixTest, WholeFileHelpers) {
    // get_file_as_string drops the UTF-8 byte-order mark and stops at the first NUL, while
    // get_file_as_bytes returns all 5 bytes. A missing file gives an empty digest.
    write_file("bom", "\xEF\xBB\xBFtext");
    write_file("zero", std::string("ab\0cd", 5));
    write_file("empty", "");
    EXPECT_EQ(utf8_text(FileAccess::get_file_as_string(path("bom"))), "text");
    EXPECT_EQ(utf8_text(FileAccess::get_file_as_string(path("zero"))), "ab");
    EXPECT_EQ(FileAccess::get_file_as_bytes(path("zero")).size(), 5);
    EXPECT_EQ(utf8_text(FileAccess::get_md5(path("empty"))), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(utf8_text(FileAccess::get_sha256(path("bom"))),
              "3f290fb3a24328c76f4d09294c8be46a8c10c4a7ac8a7642782c7152d2761a13");
    EXPECT_TRUE(FileAccess::get_md5(path("missing")).is_empty());

    ErrorCapture capture;
    // Without an error pointer, a missing file raises one report. With a pointer, the error goes
    // to err and the report count stays at 1.
    EXPECT_TRUE(FileAccess::get_file_as_bytes(path("missing")).is_empty());
    EXPECT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "Can't open file from path '" + utf8_text(path("missing")) + "'.");
    Error err = OK;
    EXPECT_TRUE(FileAccess::get_file_as_bytes(path("missing"), &err).is_empty());
    EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
    EXPECT_EQ(capture.reports.size(), 1u);
}

TEST_F(FileAccessUnixTest, DigestsCoverFilesLongerThanOneChunk) {
    write_file("big", std::string(100000, 'z'));
    // The digest must include all 100000 bytes, not only the first chunk read.
    EXPECT_EQ(utf8_text(FileAccess::get_md5(path("big"))), "c8a63b8dc8a30221a1fa4804e6dcd9bf");
}

TEST_F(FileAccessUnixTest, AttributesOfHostFiles) {
    write_file("f", "12345");
    EXPECT_EQ(FileAccess::get_size(path("f")), 5);
    EXPECT_GT(FileAccess::get_modified_time(path("f")), 0u);
    EXPECT_EQ(FileAccess::set_unix_permissions(path("f"), 0640), OK);
    EXPECT_EQ(FileAccess::get_unix_permissions(path("f")), 0640u);
    EXPECT_TRUE(FileAccess::get_extended_attributes_list(path("f")).is_empty());
    EXPECT_TRUE(FileAccess::get_extended_attribute(path("f"), "user.none").is_empty());
    EXPECT_FALSE(FileAccess::get_hidden_attribute(path("f")));

    ErrorCapture capture;
    // A missing file's size comes back as -1, with a report naming the path.
    EXPECT_EQ(FileAccess::get_size(path("nothing")), -1);
    EXPECT_EQ(capture.reports.back().message, "Failed to get size for: " + utf8_text(path("nothing")));
}

TEST_F(FileAccessUnixTest, UserPathsMapOntoTheUserFolder) {
    Ref<FileAccess> f = FileAccess::open("user://save.dat", FileAccess::WRITE);
    ASSERT_TRUE(f.is_valid());
    EXPECT_EQ(f->get_path(), String("user://save.dat"));
    EXPECT_EQ(f->get_path_absolute(), os->user_dir + "/save.dat");
    Ref<FileAccess> host = FileAccess::create(FileAccess::ACCESS_FILESYSTEM);
    EXPECT_EQ(host->fix_path("user://save.dat"), String("user://save.dat"));
    EXPECT_EQ(host->fix_path("a\\b.txt"), String("a/b.txt"));
}

TEST_F(FileAccessUnixTest, CreateRefusesAccessTypesOutOfRange) {
    ErrorCapture capture;
    EXPECT_TRUE(FileAccess::create(FileAccess::ACCESS_MAX).is_null());
    EXPECT_TRUE(FileAccess::create(FileAccess::AccessType(-1)).is_null());
    EXPECT_EQ(capture.reports.size(), 2u);
    // The OS layer serves every access type, named pipes included.
    Ref<FileAccess> pipe = FileAccess::create_for_path("pipe://x");
    ASSERT_TRUE(pipe.is_valid());
    EXPECT_TRUE(pipe->is_class_ptr(FileAccessUnixPipe::get_class_ptr_static()));
}

TEST_F(FileAccessUnixTest, OpenErrorsAreRecordedPerThreadOnlyByScriptOpens) {
    // A plain open records nothing for get_open_error. The script entry _open does record it, and
    // another thread still reads OK, so the stored error is per thread.
    EXPECT_TRUE(FileAccess::open(path("missing"), FileAccess::READ).is_null());
    EXPECT_EQ(FileAccess::get_open_error(), OK);
    EXPECT_TRUE(FileAccess::_open(path("missing"), FileAccess::READ).is_null());
    EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
    Error other = OK;
    std::thread([&other]() { other = FileAccess::get_open_error(); }).join();
    EXPECT_EQ(other, OK);
}

TEST_F(FileAccessUnixTest, TemporaryFilesAreNamedAndRemoved) {
    String temp_path;
    {
        Error err = FAILED;
        // The name is the prefix, "-", something in between, then the extension, inside
        // os->temp_dir. The file is deleted when released unless keep is true.
        Ref<FileAccess> f = FileAccess::create_temp(FileAccess::READ_WRITE, "my", ".txt", false, &err);
        ASSERT_EQ(err, OK);
        temp_path = f->get_path_absolute();
        const String name = temp_path.get_file();
        EXPECT_TRUE(name.begins_with("my-"));
        EXPECT_TRUE(name.ends_with(".txt"));
        EXPECT_EQ(temp_path.get_base_dir(), os->temp_dir);
        EXPECT_TRUE(FileAccess::exists(temp_path));
    }
    EXPECT_FALSE(FileAccess::exists(temp_path));

    Error err = FAILED;
    // With an empty prefix the name starts with a digit. An extension given without its dot is
    // still accepted.
    Ref<FileAccess> kept = FileAccess::create_temp(FileAccess::WRITE, "", "txt", true, &err);
    ASSERT_EQ(err, OK);
    const String kept_path = kept->get_path_absolute();
    EXPECT_TRUE(kept_path.get_file()[0] >= '0' && kept_path.get_file()[0] <= '9');
    kept.unref();
    EXPECT_TRUE(FileAccess::exists(kept_path));

    ErrorCapture capture;
    // A prefix with "/" or a leading space and an extension with ":" are refused with one report
    // each, and "a/b" gives ERR_FILE_BAD_PATH.
    EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, "a/b", "", false, &err).is_null());
    EXPECT_EQ(err, ERR_FILE_BAD_PATH);
    EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, " a", "", false, &err).is_null());
    EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, "a", "t:x", false, &err).is_null());
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].message, "Error while creating temporary file: \"a/b\" is not a valid prefix.");
    EXPECT_EQ(capture.reports[2].message, "Error while creating temporary file: \"t:x\" is not a valid extension.");
}

} // namespace
