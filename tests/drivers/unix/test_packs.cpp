#include "core/error/error_capture.h"
#include "unix_fixture.h"

#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/io/pck_packer.h"

#include <fstream>
#include <iterator>

namespace {

class PackTest : public UnixFilesTest {
protected:
    // Owned by the fixture: created in SetUp, deleted in TearDown after the base fixture's setup
    // and before its teardown.
    PackedData *packs = nullptr;

    void SetUp() override {
        UnixFilesTest::SetUp();
        packs = new PackedData;
        write_file("a.txt", "hello pack");
        write_file("ten", "0123456789");
        write_file("secret.bin", "classified");
    }

    void TearDown() override {
        delete packs;
        UnixFilesTest::TearDown();
    }

    void write_pack(const char *p_name, bool p_encrypt_directory, int p_alignment = 32) {
        Ref<PCKPacker> packer;
        packer.instantiate();
        // Arguments are the output path, the alignment, the key and whether the directory itself
        // is encrypted.
        ASSERT_EQ(packer->pck_start(path(p_name), p_alignment,
                                    "0000000000000000000000000000000000000000000000000000000000000000",
                                    p_encrypt_directory),
                  OK);
        ASSERT_EQ(packer->add_file("res://./dir/a.txt", path("a.txt")), OK);
        ASSERT_EQ(packer->add_file("ten", path("ten")), OK);
        // The trailing true encrypts this entry's contents.
        ASSERT_EQ(packer->add_file("dir/secret.bin", path("secret.bin"), true), OK);
        ASSERT_EQ(packer->flush(), OK);
    }

    std::string read_all(const char *p_path) {
        // err starts as FAILED so a call that never sets it fails the check.
        Error err = FAILED;
        const String text = FileAccess::get_file_as_string(p_path, &err);
        EXPECT_EQ(err, OK) << p_path;
        return utf8_text(text);
    }

    // Raw bytes straight from disk, bypassing FileAccess and the packs.
    std::string bytes_of(const char *p_name) {
        std::ifstream in(path(p_name).utf8().get_data(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void put_bytes(const char *p_name, const std::string &p_bytes) {
        std::ofstream out(path(p_name).utf8().get_data(), std::ios::binary);
        out << p_bytes;
    }
};

TEST_F(PackTest, WrittenPacksServeTheirFilesUnderResources) {
    // Both directory modes use the same pack path and are added with the second argument true, so
    // the second pack's entries take over from the first's.
    for (bool encrypted_directory : {false, true}) {
        write_pack("game.pck", encrypted_directory);
        ASSERT_EQ(packs->add_pack(path("game.pck"), true, 0), OK);
        EXPECT_EQ(read_all("res://dir/a.txt"), "hello pack");
        EXPECT_EQ(read_all("dir/../dir/a.txt"), "hello pack");
        EXPECT_EQ(read_all("res://dir/secret.bin"), "classified");
        EXPECT_TRUE(FileAccess::exists("res://ten"));
        // Lookup is case sensitive.
        EXPECT_FALSE(FileAccess::exists("res://Ten"));
        EXPECT_EQ(FileAccess::get_size("res://ten"), 10);
        // A pack directory has no size and reports -1.
        EXPECT_EQ(FileAccess::get_size("res://dir"), -1);
        // Packed files report a modified time of 0.
        EXPECT_EQ(FileAccess::get_modified_time("res://ten"), 0u);
        EXPECT_EQ(FileAccess::set_read_only_attribute("res://ten", true), ERR_UNAVAILABLE);
    }
}

// With alignment 1 the file base at byte 24 is 104, right after the header; with alignment 32 it
// rounds up to the next multiple, 128, where the first file's bytes begin.
TEST_F(PackTest, HeaderLayoutFollowsTheAlignment) {
    write_pack("one.pck", false, 1);
    write_pack("aligned.pck", false, 32);
    const std::string one = bytes_of("one.pck");
    const std::string aligned = bytes_of("aligned.pck");
    EXPECT_EQ(one.substr(0, 4), "ZYPC");
    EXPECT_EQ(uint8_t(one[24]), 104); // File base right after the header.
    EXPECT_EQ(uint8_t(aligned[24]), 128);
    EXPECT_EQ(aligned.substr(128, 10), "hello pack");
}

TEST_F(PackTest, ReadsStopAtTheEndOfThePackedFile) {
    write_pack("game.pck", false);
    ASSERT_EQ(packs->add_pack(path("game.pck"), false, 0), OK);
    Ref<FileAccess> f = FileAccess::open("res://ten", FileAccess::READ);
    ASSERT_TRUE(f.is_valid());
    uint8_t out[4];
    // The packed file has 10 bytes, so reads of 4 return 4, 4, 2 and then 0.
    EXPECT_EQ(f->get_buffer(out, 4), 4u);
    EXPECT_EQ(f->get_buffer(out, 4), 4u);
    EXPECT_FALSE(f->eof_reached());
    EXPECT_EQ(f->get_buffer(out, 4), 2u);
    EXPECT_TRUE(f->eof_reached());
    EXPECT_EQ(f->get_buffer(out, 4), 0u);
    // Seeking to exactly the end clears eof; only a position past the end sets it.
    f->seek(10);
    EXPECT_FALSE(f->eof_reached());
    f->seek(11);
    EXPECT_TRUE(f->eof_reached());

    ErrorCapture capture;
    // Packed files are read only: stores fail and reopening is unavailable.
    EXPECT_FALSE(f->store_8(1));
    EXPECT_EQ(f->reopen("res://ten", FileAccess::READ), ERR_UNAVAILABLE);
}

TEST_F(PackTest, TheSecondMagicAndAnExecutableTrailerAreAccepted) {
    write_pack("game.pck", false);
    std::string pack = bytes_of("game.pck");
    std::string alt = pack;
    // The pack with only its first four bytes changed is still accepted.
    alt.replace(0, 4, "QMXK");
    put_bytes("alt.pck", alt);
    ASSERT_EQ(packs->add_pack(path("alt.pck"), false, 0), OK);
    EXPECT_EQ(read_all("res://ten"), "0123456789");

    PackedData fresh_packs;
    // Filler, then the whole pack, then its size as 8 bytes in host byte order and the magic, so
    // the trailer at the end locates the pack.
    std::string exe = std::string(1000, '\x7f') + pack;
    const uint64_t size = pack.size();
    exe.append(reinterpret_cast<const char *>(&size), 8);
    exe += "ZYPC";
    put_bytes("game.exe", exe);
    ASSERT_EQ(fresh_packs.add_pack(path("game.exe"), false, 0), OK);
    EXPECT_EQ(read_all("res://dir/a.txt"), "hello pack");

    ErrorCapture capture;
    // A nonzero offset combined with a self-contained executable is refused.
    EXPECT_EQ(fresh_packs.add_pack(path("game.exe"), false, 7), ERR_FILE_UNRECOGNIZED);
    EXPECT_EQ(capture.reports.back().message, "Loading self-contained executable with offset not supported.");
}

TEST_F(PackTest, BadHeadersAndTruncatedDirectoriesAreRefused) {
    write_pack("game.pck", false);
    const std::string pack = bytes_of("game.pck");
    struct Case {
        std::string bytes;
        const char *message;
    };
    std::string version4 = pack;
    // Byte 4 carries the pack format version.
    version4[4] = 4;
    std::string newer = pack;
    newer[12] = 7; // Engine 4.7.
    // Only the two low bytes of the directory offset at byte 32 are read.
    const uint64_t dir_offset = uint8_t(pack[32]) | (uint64_t(uint8_t(pack[33])) << 8);
    std::string past_end = pack;
    // The first entry's size field, made larger than the whole pack.
    past_end[dir_offset + 4 + 4 + 12 + 8 + 5] = '\x01';
    std::string huge_path = pack;
    huge_path[dir_offset + 4 + 3] = '\x7f';
    // The bare magic case checks only the refusal and no message.
    const Case cases[] = {
        {version4, "Pack version unsupported: 4."},
        {newer, "Pack created with a newer version of the engine: 4.7.3."},
        {pack.substr(0, pack.size() - 20), "is truncated or corrupt."},
        {huge_path, "is truncated or corrupt."},
        {past_end, "is truncated or corrupt."},
        {"ZYPC", nullptr},
    };
    for (const Case &c : cases) {
        put_bytes("bad.pck", c.bytes);
        ErrorCapture capture;
        EXPECT_EQ(packs->add_pack(path("bad.pck"), false, 0), ERR_FILE_UNRECOGNIZED);
        if (c.message) {
            ASSERT_FALSE(capture.reports.empty());
            EXPECT_NE(capture.reports.back().message.find(c.message), std::string::npos)
                << capture.reports.back().message;
        }
        // A refused pack registers nothing, even after part of it was read.
        EXPECT_FALSE(packs->has_path("ten"));
    }
}

TEST_F(PackTest, LaterPacksReplaceOrRemoveEntries) {
    write_pack("game.pck", false);
    write_file("ten", "changed");
    Ref<PCKPacker> packer;
    packer.instantiate();
    ASSERT_EQ(packer->pck_start(path("patch.pck")), OK);
    ASSERT_EQ(packer->add_file("ten", path("ten")), OK);
    ASSERT_EQ(packer->add_file_removal("dir/a.txt"), OK);
    ASSERT_EQ(packer->flush(), OK);

    ASSERT_EQ(packs->add_pack(path("game.pck"), false, 0), OK);
    ASSERT_EQ(packs->add_pack(path("patch.pck"), false, 0), OK);
    // Added without the replace flag the patch leaves "ten" as it was, but its removal entry still
    // hides a.txt.
    EXPECT_EQ(read_all("res://ten"), "0123456789");
    EXPECT_FALSE(FileAccess::exists("res://dir/a.txt"));
    // Adding the same patch again with the flag set replaces "ten".
    ASSERT_EQ(packs->add_pack(path("patch.pck"), true, 0), OK);
    EXPECT_EQ(read_all("res://ten"), "changed");
}

TEST_F(PackTest, PackDirectoriesListSubdirectoriesFirst) {
    write_pack("game.pck", false);
    ASSERT_EQ(packs->add_pack(path("game.pck"), false, 0), OK);
    Ref<DirAccessPack> da;
    da.instantiate();
    ASSERT_EQ(da->list_dir_begin(), OK);
    // Subdirectories are listed before files, and an empty name ends the listing.
    EXPECT_EQ(da->get_next(), String("dir"));
    EXPECT_TRUE(da->current_is_dir());
    EXPECT_EQ(da->get_next(), String("ten"));
    EXPECT_FALSE(da->current_is_dir());
    EXPECT_TRUE(da->get_next().is_empty());

    EXPECT_EQ(da->change_dir(".."), ERR_INVALID_PARAMETER);
    EXPECT_EQ(da->change_dir("dir/.."), OK);
    EXPECT_EQ(da->change_dir("res://dir"), OK);
    EXPECT_EQ(da->get_current_dir(), String("res://dir"));
    EXPECT_TRUE(da->file_exists("a.txt"));
    EXPECT_TRUE(da->file_exists("res://ten"));
    EXPECT_EQ(da->change_dir("res://"), OK);
    EXPECT_EQ(da->get_current_dir(), String("res://"));
    EXPECT_EQ(da->change_dir("/dir"), OK);
    EXPECT_EQ(da->get_current_dir(), String("res://dir"));
    // Pack directories cannot be changed, so making a folder is unavailable.
    EXPECT_EQ(da->make_dir("x"), ERR_UNAVAILABLE);
    EXPECT_TRUE(packs->has_directory("res://dir"));
    EXPECT_FALSE(packs->has_directory("res://nothing"));
}

TEST_F(PackTest, EncryptedFilesCheckTheirKey) {
    {
        Ref<FileAccess> f = FileAccess::open_encrypted_pass(path("enc"), FileAccess::WRITE, "right");
        ASSERT_TRUE(f.is_valid());
        // 17 characters, one past a 16-byte block, so the padded payload grows to 32.
        f->store_string("sixteen bytes!!!x");
    }
    // Magic, MD5, length, IV and 17 bytes padded to 32.
    EXPECT_EQ(FileAccess::get_size(path("enc")), 4 + 16 + 8 + 16 + 32);
    Ref<FileAccess> good = FileAccess::open_encrypted_pass(path("enc"), FileAccess::READ, "right");
    ASSERT_TRUE(good.is_valid());
    EXPECT_EQ(utf8_text(good->get_as_text()), "sixteen bytes!!!x");

    ErrorCapture capture;
    // A wrong password decrypts to data whose MD5 fails, giving a null file and ERR_FILE_CORRUPT.
    EXPECT_TRUE(FileAccess::open_encrypted_pass(path("enc"), FileAccess::READ, "wrong").is_null());
    EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_CORRUPT);
    EXPECT_NE(capture.reports.back().message.find("The MD5 sum of the decrypted file does not match"),
              std::string::npos);

    // Cut short: refused before anything is decrypted.
    const std::string whole = bytes_of("enc");
    put_bytes("short", whole.substr(0, whole.size() - 1));
    EXPECT_TRUE(FileAccess::open_encrypted_pass(path("short"), FileAccess::READ, "right").is_null());
    EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_CORRUPT);
    // Replacing the magic makes the file unrecognised rather than corrupt.
    put_bytes("plain", "XXXX" + whole.substr(4));
    EXPECT_TRUE(FileAccess::open_encrypted_pass(path("plain"), FileAccess::READ, "right").is_null());
    EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_UNRECOGNIZED);
}

TEST_F(PackTest, SameIvGivesSameCipherText) {
    Vector<uint8_t> key;
    key.resize_initialized(32);
    Vector<uint8_t> iv;
    iv.resize_initialized(16);
    for (const char *name : {"one", "two"}) {
        // With the same key and an explicit IV, two writes of the same text produce identical
        // files.
        Ref<FileAccess> f = FileAccess::open_encrypted(path(name), FileAccess::WRITE, key, iv);
        f->store_string("same content");
    }
    EXPECT_EQ(bytes_of("one"), bytes_of("two"));
    for (const char *name : {"three", "four"}) {
        // Without an IV each write gets its own, so the outputs differ.
        Ref<FileAccess> f = FileAccess::open_encrypted(path(name), FileAccess::WRITE, key);
        f->store_string("same content");
    }
    EXPECT_NE(bytes_of("three"), bytes_of("four"));
}

} // namespace
