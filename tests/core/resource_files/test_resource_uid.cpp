#include "resource_files_fixture.h"

#include "core/io/pck_packer.h"
#include "core/io/resource_uid.h"

#include <cstdint>
#include <initializer_list>

namespace {

using ID = ResourceUID::ID;

class ResourceUIDTest : public ResourceFilesTest {
protected:
    ResourceUID *uid() { return ResourceUID::get_singleton(); }

    struct CacheEntry {
        ID id;
        std::string path;
    };

    // Writes the low p_size bytes of p_value, least significant first: 0x0102 with size 4 gives 02
    // 01 00 00.
    static void append_le(std::string &r_bytes, uint64_t p_value, int p_size) {
        for (int i = 0; i < p_size; i++) {
            r_bytes.push_back(char((p_value >> (8 * i)) & 0xFF));
        }
    }

    // The cache file layout: a u32 count, then per entry s64 id, u32 length, bytes.
    static std::string cache_bytes(uint32_t p_count, std::initializer_list<CacheEntry> p_entries) {
        std::string bytes;
        // The count is written as given, not taken from the entries, so a test can make the two
        // disagree.
        append_le(bytes, p_count, 4);
        for (const CacheEntry &entry : p_entries) {
            append_le(bytes, uint64_t(entry.id), 8);
            // The length is the path's byte count, so a UTF-8 path with multibyte characters
            // stores more bytes than characters.
            append_le(bytes, entry.path.size(), 4);
            bytes += entry.path;
        }
        return bytes;
    }

    void write_cache(const std::string &p_bytes) { write_res(".zyrel/uid_cache.bin", p_bytes); }
};

TEST_F(ResourceUIDTest, TextFormRoundTrip) {
    struct Case {
        ID id;
        const char *text;
    };
    // The cases show base 34 with the least significant digit last: a to y stand for 0 to 24 and 0
    // to 8 for 25 to 33, so 34 is "ba" and 34*34 is "baa".
    const Case cases[] = {
        {0, "uid://a"},
        {24, "uid://y"},
        {25, "uid://0"},
        {33, "uid://8"},
        {34, "uid://ba"},
        {34 * 34, "uid://baa"},
        {INT64_MAX, "uid://d4n4ub6itg400"}, // the largest id needs all thirteen digits
    };
    for (const Case &c : cases) {
        EXPECT_EQ(resource_files_text(uid()->id_to_text(c.id)), c.text) << c.id;
        EXPECT_EQ(uid()->text_to_id(c.text), c.id) << c.text;
    }
    // Negative ids have no text form and all print the same marker.
    for (ID negative : {ID(-1), ID(-34), INT64_MIN}) {
        EXPECT_EQ(resource_files_text(uid()->id_to_text(negative)), "uid://<invalid>");
    }
}

TEST_F(ResourceUIDTest, TextReaderAcceptsMoreThanTheWriterProduces) {
    struct Case {
        const char *text;
        ID id;
    };
    const Case cases[] = {
        {"uid://", 0},    {"uid://<invalid>", -1}, {"res://a", -1}, {"UID://a", -1},
        {"uid://aB", -1}, {"uid://a-b", -1},       {"uid://z", 25}, // z and 0 both stand for 25
        {"uid://9", 34},                                            // 9 carries into the next digit
        {"uid://ba", 34},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(uid()->text_to_id(c.text), c.id) << c.text;
    }
    // Longer texts wrap in 64 bits and never come out negative.
    const ID wrapped = uid()->text_to_id("uid://99999999999999999999");
    EXPECT_GE(wrapped, 0);
    EXPECT_EQ(wrapped, uid()->text_to_id("uid://99999999999999999999"));
}

TEST_F(ResourceUIDTest, RegistryRefusalsLeaveItUnchanged) {
    // Turned on so the final by-path check really tests the reverse map.
    uid()->set_reverse_lookup_enabled(true);
    uid()->add_id(7, "res://a.res");
    {
        ErrorCapture capture;
        // A duplicate add, a set for an unknown id and the removal of an unknown id are each
        // refused with a failed condition.
        uid()->add_id(7, "res://b.res");
        uid()->set_id(8, "res://b.res");
        uid()->remove_id(8);
        ASSERT_EQ(capture.reports.size(), 3u);
        EXPECT_NE(capture.reports[0].error.find("unique_ids.has(p_id)"), std::string::npos);
        EXPECT_NE(capture.reports[1].error.find("!unique_ids.has(p_id)"), std::string::npos);
        EXPECT_NE(capture.reports[2].error.find("!unique_ids.has(p_id)"), std::string::npos);
    }
    EXPECT_EQ(resource_files_text(uid()->get_id_path(7)), "res://a.res");
    EXPECT_FALSE(uid()->has_id(8));
    EXPECT_EQ(uid()->get_path_id("res://b.res"), ResourceUID::INVALID_ID);
}

TEST_F(ResourceUIDTest, ReverseLookupKeepsPreviousPaths) {
    uid()->set_reverse_lookup_enabled(true);
    uid()->add_id(7, "res://old.res");
    // set_id moves id 7 to a new path but leaves the old path in the reverse map.
    uid()->set_id(7, "res://new.res");
    EXPECT_EQ(resource_files_text(uid()->get_id_path(7)), "res://new.res");
    EXPECT_EQ(uid()->get_path_id("res://new.res"), 7);
    EXPECT_EQ(uid()->get_path_id("res://old.res"), 7);

    // Removal drops the current path from the reverse map but not the earlier one.
    uid()->remove_id(7);
    EXPECT_FALSE(uid()->has_id(7));
    EXPECT_EQ(uid()->get_path_id("res://new.res"), ResourceUID::INVALID_ID);
    EXPECT_EQ(uid()->get_path_id("res://old.res"), 7);

    // Paths entered while the reverse map is off cannot be found by path.
    uid()->set_reverse_lookup_enabled(false);
    // Added while the reverse map is off, so only the id-to-path direction exists.
    uid()->add_id(9, "res://quiet.res");
    EXPECT_EQ(uid()->get_path_id("res://quiet.res"), ResourceUID::INVALID_ID);
}

TEST_F(ResourceUIDTest, UnknownIdsAreReportedOnceTheRegistryIsFilled) {
    ErrorCapture capture;
    // Before anything is registered, an unknown id quietly yields an empty path.
    EXPECT_EQ(resource_files_text(uid()->get_id_path(5)), "");
    EXPECT_TRUE(capture.reports.empty());

    // INVALID_ID is reported even then.
    EXPECT_EQ(resource_files_text(uid()->get_id_path(ResourceUID::INVALID_ID)), "");
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "Invalid UID.");

    // Once the registry holds an entry, unknown ids are reported.
    uid()->add_id(6, "res://six.res");
    EXPECT_EQ(resource_files_text(ResourceUID::uid_to_path("uid://f")), "") << "uid://f is 5, which is not registered";
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[1].error, "Unrecognized UID: \"uid://f\".");
    EXPECT_EQ(resource_files_text(ResourceUID::ensure_path("uid://g")), "res://six.res");
    EXPECT_EQ(resource_files_text(ResourceUID::ensure_path("res://plain.res")), "res://plain.res");
}

TEST_F(ResourceUIDTest, CacheFileLoads) {
    EXPECT_EQ(resource_files_text(ResourceUID::get_cache_file()), "res://.zyrel/uid_cache.bin");
    {
        ErrorCapture capture;
        // A missing cache file is an open error but raises no report.
        EXPECT_EQ(uid()->load_from_cache(true), ERR_CANT_OPEN);
        EXPECT_TRUE(capture.reports.empty());
    }

    // Enabled before loading so the loaded entries are also indexed by path.
    uid()->set_reverse_lookup_enabled(true);
    // Count 2 matches the two entries; the second uses the largest id and a multibyte path.
    write_cache(cache_bytes(2, {{3, "res://three.res"}, {INT64_MAX, u8"res://größe.res"}}));
    ASSERT_EQ(uid()->load_from_cache(true), OK);
    EXPECT_EQ(resource_files_text(uid()->get_id_path(3)), "res://three.res");
    EXPECT_EQ(resource_files_text(uid()->get_id_path(INT64_MAX)), u8"res://größe.res");
    EXPECT_EQ(uid()->get_path_id(String::utf8(u8"res://größe.res")), INT64_MAX);

    // A second load over the entries changes nothing; a reset drops what the file lacks.
    uid()->add_id(4, "res://four.res");
    // false merges the file's entries into the registry and keeps id 4.
    ASSERT_EQ(uid()->load_from_cache(false), OK);
    EXPECT_TRUE(uid()->has_id(3));
    EXPECT_TRUE(uid()->has_id(4));
    // true resets first, so id 4 and its reverse entry vanish.
    ASSERT_EQ(uid()->load_from_cache(true), OK);
    EXPECT_FALSE(uid()->has_id(4));
    EXPECT_EQ(uid()->get_path_id("res://four.res"), ResourceUID::INVALID_ID);
}

TEST_F(ResourceUIDTest, EmptyCacheTurnsOnUnknownIdReports) {
    // A cache with no entries still counts as a load, so unknown ids are reported afterwards,
    // unlike before any load.
    write_cache(cache_bytes(0, {}));
    ASSERT_EQ(uid()->load_from_cache(true), OK);
    ErrorCapture capture;
    uid()->get_id_path(11);
    EXPECT_EQ(capture.single_error(), "Unrecognized UID: \"uid://l\".");
}

TEST_F(ResourceUIDTest, DamagedCacheKeepsTheEntriesBeforeTheDamage) {
    // substr(4) drops the count, leaving the bytes of one valid entry for id 1 to splice into the
    // damaged files.
    const std::string good = cache_bytes(1, {{1, "res://one.res"}}).substr(4);
    struct Case {
        const char *what;
        std::string bytes;
    };
    std::string cut_path = cache_bytes(2, {{1, "res://one.res"}, {2, "res://two.res"}});
    // Cuts the last three bytes off the second path.
    cut_path.resize(cut_path.size() - 3);
    std::string negative_length;
    append_le(negative_length, 2, 4);
    negative_length += good;
    append_le(negative_length, 2, 8);
    // The second entry, id 2, gets an all-ones length field.
    append_le(negative_length, 0xFFFFFFFFu, 4);
    // Same prefix, but the length field is 0x7FFFFFFF and only seven path bytes follow.
    std::string huge_length = negative_length.substr(0, negative_length.size() - 4);
    append_le(huge_length, 0x7FFFFFFFu, 4);
    huge_length += "res://x";
    std::string huge_count;
    // Claims 0xFFFFFFFF entries but holds only one.
    append_le(huge_count, 0xFFFFFFFFu, 4);
    huge_count += good;

    const Case cases[] = {
        {"last entry cut short", cut_path},
        {"negative length", negative_length},
        {"length beyond the file", huge_length},
        {"count beyond the file", huge_count},
    };
    for (const Case &c : cases) {
        uid()->load_from_cache(true); // empties the registry before each case
        write_cache(c.bytes);
        ErrorCapture capture;
        // Each kind of damage gives ERR_FILE_CORRUPT with one report, keeps entry 1, and adds
        // neither id 2 nor a zero id.
        EXPECT_EQ(uid()->load_from_cache(true), ERR_FILE_CORRUPT) << c.what;
        EXPECT_EQ(capture.reports.size(), 1u) << c.what;
        EXPECT_EQ(resource_files_text(uid()->get_id_path(1)), "res://one.res") << c.what;
        EXPECT_FALSE(uid()->has_id(2)) << c.what;
        EXPECT_FALSE(uid()->has_id(0)) << c.what;
    }
}

TEST_F(ResourceUIDTest, CreatedIdsAreValidAndUnregistered) {
    const ID a = uid()->create_id();
    const ID b = uid()->create_id();
    // Random ids are non-negative and distinct, and creating one does not register it.
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_FALSE(uid()->has_id(a));

    // Same project, path and contents give the same id; other contents another.
    write_res("data/a.txt", "first");
    const ID first = uid()->create_id_for_path("res://data/a.txt");
    EXPECT_GE(first, 0);
    EXPECT_EQ(uid()->create_id_for_path("res://data/a.txt"), first);
    write_res("data/a.txt", "second");
    EXPECT_NE(uid()->create_id_for_path("res://data/a.txt"), first);

    // A registered id is stepped over.
    write_res("data/a.txt", "first");
    uid()->add_id(first, "res://data/a.txt");
    const ID next = uid()->create_id_for_path("res://data/a.txt");
    EXPECT_NE(next, first);
    EXPECT_GE(next, 0);
}

TEST_F(ResourceUIDTest, ProjectSettingsResolveIdentifiers) {
    uid()->add_id(2, "res://auto/player.zy");
    settings->add_autoload({"Player", "uid://c", true});
    settings->add_autoload({"Plain", "res://plain.zy", false});
    settings->fix_autoload_paths();
    EXPECT_EQ(resource_files_text(settings->get_autoload("Player").path), "res://auto/player.zy");
    EXPECT_EQ(resource_files_text(settings->get_autoload("Plain").path), "res://plain.zy");
    // globalize_path also resolves the id before mapping it to a filesystem path.
    EXPECT_EQ(resource_files_text(settings->globalize_path("uid://c")),
              resource_files_text(path("project/auto/player.zy")));

    // A pack mounted after start-up brings its identifiers along.
    write_file(path("pack_src/uid_cache.bin"), cache_bytes(1, {{9, "res://from_pack.res"}}));
    Ref<PCKPacker> packer;
    packer.instantiate();
    ASSERT_EQ(packer->pck_start(path("extra.pck")), OK);
    ASSERT_EQ(packer->add_file("res://.zyrel/uid_cache.bin", path("pack_src/uid_cache.bin")), OK);
    ASSERT_EQ(packer->flush(), OK);
    ASSERT_TRUE(settings->load_resource_pack(path("extra.pck")));
    EXPECT_EQ(resource_files_text(uid()->get_id_path(9)), "res://from_pack.res");
    EXPECT_TRUE(uid()->has_id(2)) << "mounting reads the cache over the existing entries";
}

TEST_F(ResourceUIDTest, ScriptInterface) {
    EXPECT_TRUE(ClassDB::class_exists("ResourceUID"));
    EXPECT_EQ(ClassDB::get_integer_constant("ResourceUID", "INVALID_ID"), -1);
    for (const char *method : {"id_to_text", "text_to_id", "create_id", "create_id_for_path", "has_id", "add_id",
                               "set_id", "get_id_path", "remove_id", "uid_to_path", "ensure_path"}) {
        EXPECT_TRUE(ClassDB::has_method("ResourceUID", method)) << method;
    }
    uid()->add_id(2, "res://two.res");
    Callable::CallError error;
    const Variant text = "uid://c";
    // callp takes an array of argument pointers and their count, and error tells whether the call
    // was dispatched.
    const Variant *args[1] = {&text};
    const Variant path = uid()->callp("uid_to_path", args, 1, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    EXPECT_EQ(resource_files_text(path), "res://two.res");
}

} // namespace
