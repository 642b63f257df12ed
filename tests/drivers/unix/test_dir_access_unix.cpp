/*
 * Exercises the Unix DirAccess implementation against the scratch folder that the UnixFilesTest
 * fixture supplies through root, path(), write_file() and os. Most tests open a DirAccess on root
 * or on the user folder and drive it through one behaviour area. The areas are relative
 * navigation, sorted and filtered listings, how links are classified and removed, recursive
 * creation and erasure, whole-file copying, and temporary folders that delete themselves when
 * released. The tests share nothing but the fixture's folder, which holds tmp and user subfolders
 * before any test adds entries.
 */
#include "core/error/error_capture.h"
#include "unix_fixture.h"

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using DirAccessUnixTest = UnixFilesTest;

// The process working directory is captured before and compared after, so change_dir and
// get_current_dir must work on the object's own path and leave the process directory as it was.
TEST_F(DirAccessUnixTest, ChangeDirKeepsTheProcessDirectoryAndRefusesMissingFolders) {
    char before[2048];
    ASSERT_NE(getcwd(before, sizeof(before)), nullptr);
    Ref<DirAccess> da = DirAccess::open(root);
    ASSERT_TRUE(da.is_valid());
    ASSERT_EQ(da->make_dir("sub"), OK);
    EXPECT_EQ(da->make_dir("sub"), ERR_ALREADY_EXISTS);
    // make_dir creates one level only, so a missing parent "none" makes the call fail with
    // ERR_CANT_CREATE rather than building the chain.
    EXPECT_EQ(da->make_dir("none/deeper"), ERR_CANT_CREATE);
    EXPECT_EQ(da->change_dir("sub"), OK);
    EXPECT_EQ(da->get_current_dir(), root + "/sub");
    // A missing target yields ERR_INVALID_PARAMETER, and the current directory stays at root/sub.
    EXPECT_EQ(da->change_dir("missing"), ERR_INVALID_PARAMETER);
    EXPECT_EQ(da->get_current_dir(), root + "/sub");
    EXPECT_EQ(da->change_dir(".."), OK);
    EXPECT_EQ(da->get_current_dir(), root);
    char after[2048];
    ASSERT_NE(getcwd(after, sizeof(after)), nullptr);
    EXPECT_STREQ(before, after);

    Error err = OK;
    // A failed open returns a null reference and reports the reason only through the optional
    // error out-parameter.
    EXPECT_TRUE(DirAccess::open(path("missing"), &err).is_null());
    EXPECT_EQ(err, ERR_INVALID_PARAMETER);
}

TEST_F(DirAccessUnixTest, UserFolderIsARootThatCannotBeLeft) {
    Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_USERDATA);
    ASSERT_TRUE(da.is_valid());
    EXPECT_EQ(da->get_current_dir(), String("user://"));
    EXPECT_EQ(da->change_dir(".."), OK);
    EXPECT_EQ(da->get_current_dir(), String("user://"));
    ASSERT_EQ(da->make_dir("saves"), OK);
    EXPECT_EQ(da->change_dir("saves"), OK);
    EXPECT_EQ(da->get_current_dir(), String("user://saves"));
    EXPECT_EQ(da->fix_path("user://save/x.dat"), os->user_dir + "/save/x.dat");
    EXPECT_TRUE(DirAccess::dir_exists_absolute(os->user_dir + "/saves"));
}

// Files and folders come back as separate sorted lists with hidden entries left out by default. A
// symlink to a folder is listed among the directories, right after its target "dir".
TEST_F(DirAccessUnixTest, ListingsAreFilteredAndSorted) {
    write_file("b.txt", "");
    write_file("A.txt", "");
    write_file(".hidden", "");
    ASSERT_EQ(DirAccess::make_dir_absolute(path("dir")), OK);
    ASSERT_EQ(symlink(path("dir").utf8().get_data(), path("linkdir").utf8().get_data()), 0);

    Ref<DirAccess> da = DirAccess::open(root);
    const Vector<String> files = da->get_files();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], String("A.txt"));
    EXPECT_EQ(files[1], String("b.txt"));
    const Vector<String> dirs = da->get_directories();
    ASSERT_EQ(dirs.size(), 4); // dir, linkdir, tmp, user
    EXPECT_EQ(dirs[0], String("dir"));
    EXPECT_EQ(dirs[1], String("linkdir"));

    // Once hidden entries are included, ".hidden" sorts ahead of "A.txt". With navigational
    // entries on, "." and ".." lead the directory list.
    da->set_include_hidden(true);
    EXPECT_EQ(da->get_files()[0], String(".hidden"));
    da->set_include_navigational(true);
    const Vector<String> with_nav = da->get_directories();
    EXPECT_EQ(with_nav[0], String("."));
    EXPECT_EQ(with_nav[1], String(".."));
}

// file_exists is false for a folder and dir_exists is false for a file. The link "l" counts as a
// directory because its target is one. read_link returns the absolute target exactly as symlink
// stored it. DirAccess::exists is true for the folder but false for the plain file. is_equivalent
// resolves the link, so it matches its target.
TEST_F(DirAccessUnixTest, ExistenceTestsTellFilesFromFolders) {
    write_file("f", "x");
    ASSERT_EQ(DirAccess::make_dir_absolute(path("d")), OK);
    ASSERT_EQ(symlink(path("d").utf8().get_data(), path("l").utf8().get_data()), 0);
    Ref<DirAccess> da = DirAccess::open(root);
    EXPECT_TRUE(da->file_exists("f"));
    EXPECT_FALSE(da->file_exists("d"));
    EXPECT_FALSE(da->dir_exists("f"));
    EXPECT_TRUE(da->dir_exists("l"));
    EXPECT_TRUE(da->is_link("l"));
    EXPECT_EQ(da->read_link("l"), path("d"));
    EXPECT_TRUE(DirAccess::exists(path("d")));
    EXPECT_FALSE(DirAccess::exists(path("f")));
    EXPECT_TRUE(da->is_equivalent(path("l"), path("d")));
}

// remove deletes the link entry itself, and dir_exists("d") proves the target survives. A second
// remove finds nothing and returns FAILED. create_link stores a relative target verbatim even
// though target.txt does not exist.
TEST_F(DirAccessUnixTest, RemoveDeletesLinksNotTheirTargets) {
    ASSERT_EQ(DirAccess::make_dir_absolute(path("d")), OK);
    ASSERT_EQ(symlink(path("d").utf8().get_data(), path("l").utf8().get_data()), 0);
    Ref<DirAccess> da = DirAccess::open(root);
    EXPECT_EQ(da->remove("l"), OK);
    EXPECT_TRUE(da->dir_exists("d"));
    EXPECT_EQ(da->remove("l"), FAILED);
    ASSERT_EQ(da->create_link("target.txt", "rel"), OK);
    EXPECT_EQ(da->read_link("rel"), String("target.txt"));
}

// make_dir_recursive treats an empty path and an already complete chain as success. A path
// beginning with "//" is refused with ERR_INVALID_PARAMETER, and the ErrorCapture set up just
// before keeps its report inside the test.
TEST_F(DirAccessUnixTest, RecursiveCreationAndErasure) {
    Ref<DirAccess> da = DirAccess::open(root);
    EXPECT_EQ(da->make_dir_recursive(""), OK);
    EXPECT_EQ(da->make_dir_recursive("a/b/c"), OK);
    EXPECT_EQ(da->make_dir_recursive("a/b/c"), OK);
    EXPECT_TRUE(DirAccess::dir_exists_absolute(path("a/b/c")));
    ErrorCapture capture;
    EXPECT_EQ(da->make_dir_recursive("//server"), ERR_INVALID_PARAMETER);

    // Erasing follows no links: the linked folder and its content survive.
    ASSERT_EQ(DirAccess::make_dir_absolute(path("keep")), OK);
    write_file("keep/precious", "x");
    write_file("a/b/file", "x");
    ASSERT_EQ(symlink(path("keep").utf8().get_data(), path("a/b/link").utf8().get_data()), 0);
    Ref<DirAccess> inner = DirAccess::open(path("a"));
    // erase_contents_recursive empties "a" but keeps "a" itself. It removes a/b/link as a link
    // without descending into keep, so keep/precious remains.
    EXPECT_EQ(inner->erase_contents_recursive(), OK);
    EXPECT_TRUE(inner->get_files().is_empty());
    EXPECT_TRUE(inner->get_directories().is_empty());
    EXPECT_TRUE(FileAccess::exists(path("keep/precious")));
}

// A 200000-byte source whose last byte differs checks that copy_absolute carries the whole
// content, including the tail. The third argument sets the destination's mode to 0600. An empty
// source still yields an empty destination.
TEST_F(DirAccessUnixTest, CopyStreamsWholeFiles) {
    std::string content(200000, 'q');
    content[199999] = 'e';
    write_file("src", content);
    write_file("empty", "");
    EXPECT_EQ(DirAccess::copy_absolute(path("src"), path("dst"), 0600), OK);
    EXPECT_EQ(FileAccess::get_file_as_bytes(path("dst")).size(), 200000);
    EXPECT_EQ(FileAccess::get_md5(path("dst")), FileAccess::get_md5(path("src")));
    EXPECT_EQ(FileAccess::get_unix_permissions(path("dst")), 0600u);
    EXPECT_EQ(DirAccess::copy_absolute(path("empty"), path("empty2")), OK);
    EXPECT_EQ(FileAccess::get_size(path("empty2")), 0);

    ErrorCapture capture;
    // Copying a path onto itself is refused by an explicit equality check before anything is
    // opened, with the exact report text checked below.
    EXPECT_EQ(DirAccess::copy_absolute(path("src"), path("src")), ERR_INVALID_PARAMETER);
    EXPECT_EQ(capture.single_error(), "Condition \"p_from == p_to\" is true. Returning: ERR_INVALID_PARAMETER");
}

// create_temp names the folder with the prefix plus "-". With keep set to false, releasing the
// reference deletes the folder and everything in it. With keep set to true, the folder survives
// unref.
TEST_F(DirAccessUnixTest, TemporaryDirectoriesDisappearWithTheirContents) {
    String temp_dir;
    {
        Error err = FAILED;
        Ref<DirAccess> da = DirAccess::create_temp("work", false, &err);
        ASSERT_EQ(err, OK);
        temp_dir = da->get_current_dir();
        EXPECT_TRUE((temp_dir.get_file()).begins_with("work-"));
        ASSERT_EQ(da->make_dir("inner"), OK);
        // f is declared after da, so it is destroyed first and the file is closed before the
        // folder's removal starts.
        Ref<FileAccess> f = FileAccess::open(temp_dir.path_join("inner/f"), FileAccess::WRITE);
        ASSERT_TRUE(f.is_valid());
    }
    EXPECT_FALSE(DirAccess::exists(temp_dir));

    Error err = FAILED;
    // The script-facing _create_temp has no out-parameter, and records its failure for
    // get_open_error instead. A prefix containing "/" gives ERR_FILE_BAD_PATH.
    EXPECT_TRUE(DirAccess::_create_temp("bad/prefix").is_null());
    EXPECT_EQ(DirAccess::get_open_error(), ERR_FILE_BAD_PATH);
    Ref<DirAccess> kept = DirAccess::create_temp("", true, &err);
    const String kept_dir = kept->get_current_dir();
    kept.unref();
    EXPECT_TRUE(DirAccess::exists(kept_dir));
}

} // namespace
