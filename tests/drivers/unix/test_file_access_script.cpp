/*
 * Checks the script-facing side of FileAccess and DirAccess through ClassDB, the way a script
 * reaches them. The static open is fetched as a MethodBind and called with Variant arguments, then
 * the returned object is driven by method and property names through call and set. The tests also
 * check registered integer constants and their enum names, and that neither class can be
 * instantiated directly.
 */
#include "unix_fixture.h"

#include "core/object/class_db.h"
#include "core/variant/variant.h"

namespace {

using FileAccessScriptTest = UnixFilesTest;

TEST_F(FileAccessScriptTest, ScriptsReachFilesThroughTheBoundMethods) {
    MethodBind *open = ClassDB::get_method("FileAccess", "open");
    ASSERT_NE(open, nullptr);
    const Variant path_arg = path("s.txt");
    const Variant mode_arg = int(FileAccess::WRITE_READ);
    const Variant *args[] = {&path_arg, &mode_arg};
    Callable::CallError call_error;
    // open is static, so it is called with a null object and an array of pointers to two argument
    // Variants.
    const Variant opened = open->call(nullptr, args, 2, call_error);
    Ref<FileAccess> f = opened;
    ASSERT_TRUE(f.is_valid());

    f->call("store_string", String("hello"));
    // Storing "hello" leaves the position at 5, so seek(0) is needed before get_as_text reads it
    // back. Setting the "big_endian" property reaches the same state that is_big_endian reports.
    EXPECT_EQ(int64_t(f->call("get_position")), 5);
    f->call("seek", 0);
    EXPECT_EQ(String(f->call("get_as_text")), String("hello"));
    f->set("big_endian", true);
    EXPECT_TRUE(f->is_big_endian());
    EXPECT_FALSE(ClassDB::can_instantiate("FileAccess"));
}

TEST_F(FileAccessScriptTest, EnumerationsAreRegistered) {
    struct Case {
        const char *name;
        int64_t value;
        const char *enumeration;
    };
    const Case cases[] = {
        {"READ", 1, "ModeFlags"},
        {"WRITE_READ", 7, "ModeFlags"},
        {"COMPRESSION_BROTLI", 4, "CompressionMode"},
        {"UNIX_SET_USER_ID", 2048, "UnixPermissionFlags"},
    };
    for (const Case &c : cases) {
        bool found = false;
        EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", c.name, &found), c.value) << c.name;
        EXPECT_TRUE(found) << c.name;
        EXPECT_EQ(ClassDB::get_integer_constant_enum("FileAccess", c.name), StringName(c.enumeration)) << c.name;
    }
    // found starts true, so seeing it false proves the lookup cleared it for the unregistered
    // SKIP_PACK.
    bool found = true;
    ClassDB::get_integer_constant("FileAccess", "SKIP_PACK", &found);
    EXPECT_FALSE(found);
}

} // namespace

namespace {

using DirAccessScriptTest = UnixFilesTest;

TEST_F(DirAccessScriptTest, ScriptListingsHideNavigationAndHiddenEntries) {
    write_file("visible", "");
    write_file(".hidden", "");
    MethodBind *open = ClassDB::get_method("DirAccess", "open");
    ASSERT_NE(open, nullptr);
    const Variant path_arg = root;
    const Variant *args[] = {&path_arg};
    Callable::CallError call_error;
    Ref<DirAccess> da = open->call(nullptr, args, 1, call_error);
    ASSERT_TRUE(da.is_valid());
    da->call("list_dir_begin");
    Vector<String> names;
    // get_next returns an empty string after the last entry, which ends the loop.
    for (String name = da->call("get_next"); !name.is_empty(); name = da->call("get_next")) {
        names.push_back(name);
    }
    // Script listings leave out "." and hidden entries by default. The "include_hidden" property
    // set below turns hidden entries on.
    EXPECT_FALSE(names.has("."));
    EXPECT_FALSE(names.has(".hidden"));
    EXPECT_TRUE(names.has("visible"));
    da->set("include_hidden", true);
    EXPECT_TRUE(da->get_include_hidden());
    EXPECT_FALSE(ClassDB::can_instantiate("DirAccess"));
}

} // namespace
