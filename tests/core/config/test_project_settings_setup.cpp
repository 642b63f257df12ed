#include "settings_fixture.h"

#include "core/io/pck_packer.h"

#include <fstream>
#include <iterator>

namespace {

class PackSearch : public SettingsTest {
protected:
    String exec_dir;

    void SetUp() override {
        SettingsTest::SetUp();
        // Tests that call place_executable put their packs and outer override files in this
        // directory, so it is created before any test body runs.
        exec_dir = path("app");
        DirAccess::make_dir_recursive_absolute(exec_dir);
    }

    // Places an executable stand-in at the given path; the search only needs the file.
    void place_executable(const String &p_name) {
        // Setting executable_path tells setup where to look for a pack beside or appended to the
        // executable; the file's bytes matter only in the appended-pack test, which adds to them.
        os->executable_path = exec_dir.path_join(p_name);
        write_file(os->executable_path, "\x7f"
                                        "ELF not really");
    }

    // Writes a pack holding the given files (name, content) with the engine's pack writer.
    void write_pack(const String &p_pack, std::initializer_list<std::pair<const char *, std::string>> p_files) {
        // Each entry's content is first written to a numbered source file under pack_sources,
        // because add_file takes a path on disk, and then added under its name inside the pack.
        // The counter restarts on every call, so a later pack overwrites these sources once the
        // earlier pack has already been flushed.
        Ref<PCKPacker> packer;
        packer.instantiate();
        ASSERT_EQ(packer->pck_start(p_pack), OK);
        int i = 0;
        for (const auto &file : p_files) {
            const String source = path("pack_sources").path_join(itos(i++));
            write_file(source, file.second);
            ASSERT_EQ(packer->add_file(file.first, source), OK);
        }
        ASSERT_EQ(packer->flush(), OK);
    }

    std::string project_named(const char *p_name) {
        // For example, project_named("Pack") ends in config/name="Pack" inside [application], so
        // text appended directly after it lands in that section.
        return std::string("config_version=5\n[application]\nconfig/name=\"") + p_name + "\"\n";
    }

    std::string name_setting() { return settings_text(settings->get_setting("application/config/name")); }
};

// The extension is dropped from game.x86_64 before .pck is added, so game.pck is the pack that
// loads. Loading from a pack sets the datapack flag and leaves the resource path empty.
TEST_F(PackSearch, PackNamedAfterTheExecutableBesideIt) {
    place_executable("game.x86_64");
    write_pack(exec_dir.path_join("game.pck"), {{"project.zyrel", project_named("From pack")}});
    // Never tried: the full file name comes after the base name.
    write_pack(exec_dir.path_join("game.x86_64.pck"), {{"project.zyrel", project_named("Wrong pack")}});

    ASSERT_EQ(settings->setup(".", ""), OK);
    EXPECT_EQ(name_setting(), "From pack");
    EXPECT_TRUE(settings->is_using_datapack());
    EXPECT_TRUE(settings->is_project_loaded());
    EXPECT_EQ(settings_text(settings->get_resource_path()), "");
}

// A pack appended to the executable is preferred over game.pck beside it.
TEST_F(PackSearch, PackAppendedToTheExecutableWins) {
    place_executable("game");
    write_pack(exec_dir.path_join("game.pck"), {{"project.zyrel", project_named("Beside")}});
    const String appended = path("appended.pck");
    write_pack(appended, {{"project.zyrel", project_named("Appended")}});
    {
        // The executable becomes its own bytes, then the whole pack, then the pack size as 8 bytes
        // in host byte order, then the 4-byte tag, so a pack of N bytes grows the file by N + 12.
        // Setup is expected to find the pack through this trailer at the end of the file.
        std::ifstream in(appended.utf8().get_data(), std::ios::binary);
        const std::string pack((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(os->executable_path.utf8().get_data(), std::ios::binary | std::ios::app);
        out << pack;
        const uint64_t size = pack.size();
        out.write(reinterpret_cast<const char *>(&size), 8);
        out.write("ZYPC", 4);
    }
    ASSERT_EQ(settings->setup(".", ""), OK);
    EXPECT_EQ(name_setting(), "Appended");
}

// The project sets lives and speed to 1, the pack's override.cfg sets both to 2, and the
// override.cfg beside the executable sets only speed to 3. The result, lives 2 and speed 3, shows
// the outer file is applied after the pack's and replaces only the keys it names.
TEST_F(PackSearch, OverridesBesideTheExecutableWinOverThePack) {
    place_executable("game");
    write_pack(exec_dir.path_join("game.pck"), {{"project.zyrel", project_named("Pack") + "[game]\nlives=1\nspeed=1\n"},
                                                {"override.cfg", "[game]\nlives=2\nspeed=2\n"}});
    write_file(exec_dir.path_join("override.cfg"), "[game]\nspeed=3\n");
    ASSERT_EQ(settings->setup(".", ""), OK);
    EXPECT_EQ(int(settings->get_setting("game/lives")), 2);
    EXPECT_EQ(int(settings->get_setting("game/speed")), 3);
}

// Speed is 1 in the project, 3 beside the executable and 5 in custom.cfg, which the project names
// as its override file. The pack's own override.cfg sets the switch that turns that custom file
// off.
TEST_F(PackSearch, DisabledOverridesAreNotRead) {
    place_executable("game");
    write_file(path("custom.cfg"), "[game]\nspeed=5\n");
    write_pack(exec_dir.path_join("game.pck"),
               {{"project.zyrel", project_named("Pack") +
                                      "[game]\nspeed=1\n[application]\n"
                                      "config/project_settings_override=\"" +
                                      settings_text(path("custom.cfg")) + "\"\n"},
                {"override.cfg", "[application]\nconfig/disable_project_settings_override=true\n"}});
    write_file(exec_dir.path_join("override.cfg"), "[game]\nspeed=3\n");
    ASSERT_EQ(settings->setup(".", ""), OK);
    // The second override file was allowed when the switch was tested; the custom file was not.
    EXPECT_EQ(int(settings->get_setting("game/speed")), 3);
}

TEST_F(PackSearch, CustomOverrideFileIsReadLast) {
    // The appended key follows the [application] header from project_named, so it is read as
    // application/config/project_settings_override. The name goes from Folder to Override to
    // Custom, so the custom file is applied after override.cfg.
    write_file(path("project/project.zyrel"), project_named("Folder") + "config/project_settings_override=\"" +
                                                  settings_text(path("custom.cfg")) + "\"\n");
    write_file(path("project/override.cfg"), "[application]\nconfig/name=\"Override\"\n");
    write_file(path("custom.cfg"), "[application]\nconfig/name=\"Custom\"\n");
    ASSERT_EQ(settings->setup(path("project"), ""), OK);
    EXPECT_EQ(name_setting(), "Custom");
}

// A folder holding project.zyrel loads without the datapack flag, and the resource path becomes
// that folder itself.
TEST_F(PackSearch, BareProjectFolder) {
    place_executable("game");
    write_file(path("project/project.zyrel"), project_named("Folder"));
    ASSERT_EQ(settings->setup(path("project"), ""), OK);
    EXPECT_EQ(name_setting(), "Folder");
    EXPECT_FALSE(settings->is_using_datapack());
    EXPECT_EQ(settings_text(settings->get_resource_path()), settings_text(path("project")));
    EXPECT_EQ(settings_text(settings->get_project_data_path()), "res://.zyrel");

    // "res://" now names the project folder.
    write_file(path("project/data/level.txt"), "level one");
    EXPECT_EQ(read_file("res://data/level.txt"), "level one");
    Ref<DirAccess> dir = DirAccess::open("res://data");
    ASSERT_TRUE(dir.is_valid());
    EXPECT_EQ(settings_text(dir->get_current_dir()), "res://data");
}

// The override.cfg inside main.pck is not read, since a/b stays unset. The one in the same
// directory as main.pck is read, since a/c is 2.
TEST_F(PackSearch, MainPack) {
    write_pack(path("main.pck"), {{"project.zyrel", project_named("Main")}, {"override.cfg", "[a]\nb=1\n"}});
    write_file(path("override.cfg"), "[a]\nc=2\n");
    ASSERT_EQ(settings->setup(".", path("main.pck")), OK);
    EXPECT_EQ(name_setting(), "Main");
    EXPECT_FALSE(settings->has_setting("a/b"));
    EXPECT_EQ(int(settings->get_setting("a/c")), 2);
}

TEST_F(PackSearch, FailuresReportAndStop) {
    place_executable("game");
    ErrorCapture capture;
    EXPECT_EQ(settings->setup(".", "res://"), ERR_CANT_OPEN);
    EXPECT_EQ(capture.reports.back().message, "Cannot open resource pack 'res://'.");

    // A directory with no project file gives ERR_FILE_NOT_FOUND and leaves no project loaded.
    EXPECT_EQ(settings->setup(path("empty"), ""), ERR_FILE_NOT_FOUND);
    EXPECT_FALSE(settings->is_project_loaded());
    // Without a project the built-in defaults still drive the start-up values.
    EXPECT_EQ(settings_text(settings->get_project_data_path()), "res://.zyrel");
}

TEST_F(PackSearch, LoadedPacksLayerOverTheProjectFolder) {
    write_file(path("project/project.zyrel"), project_named("Folder"));
    write_file(path("project/own.txt"), "own");
    ASSERT_EQ(settings->setup(path("project"), ""), OK);
    write_pack(path("dlc.pck"), {{"dlc.txt", "extra"}});
    ASSERT_TRUE(settings->load_resource_pack(path("dlc.pck")));
    EXPECT_TRUE(settings->is_using_datapack());
    EXPECT_EQ(read_file("res://dlc.txt"), "extra");
    EXPECT_EQ(read_file("res://own.txt"), "own");
    EXPECT_FALSE(settings->load_resource_pack(path("missing.pck")));
}

class PathMapping : public SettingsTest {};

TEST_F(PathMapping, LocalizeAndGlobalize) {
    write_file(path("project/project.zyrel"), "");
    // project_data starts with the same characters as project, so its file staying absolute shows
    // the match is made by whole directory, not by string prefix.
    write_file(path("project_data/x"), "");
    // sub exists on disk, unlike a/b.png, and it is the one case that localizes with a trailing
    // slash.
    DirAccess::make_dir_recursive_absolute(path("project/sub"));
    ASSERT_EQ(settings->setup(path("project"), ""), OK);
    const std::string project = settings_text(path("project"));

    struct Case {
        std::string input;
        std::string expected;
    } localize[] = {
        {project + "/a/b.png", "res://a/b.png"},
        {project + "/sub", "res://sub/"},
        {project + "/sub/../sub/c.png", "res://sub/c.png"},
        {settings_text(path("project_data/x")), settings_text(path("project_data/x"))},
        {"icon.png", "res://icon.png"},
        {"abc1://x/y", "abc1://x/y"},
        {"user://save.dat", "user://save.dat"},
    };
    for (const Case &c : localize) {
        EXPECT_EQ(settings_text(settings->localize_path(String::utf8(c.input.c_str()))), c.expected) << c.input;
    }

    const std::string user = settings_text(os->user_dir);
    const Case globalize[] = {
        {"res://a/b", project + "/a/b"},
        {"user://save.dat", user + "/save.dat"},
        {"/tmp/x", "/tmp/x"},
    };
    for (const Case &c : globalize) {
        EXPECT_EQ(settings_text(settings->globalize_path(String::utf8(c.input.c_str()))), c.expected) << c.input;
    }
}

TEST_F(PathMapping, WithoutAProjectResourcesAreRelative) {
    EXPECT_EQ(settings_text(settings->globalize_path("res://a")), "a");
    EXPECT_EQ(settings_text(settings->localize_path("/tmp/x")), "/tmp/x");
    os->user_dir = "";
    EXPECT_EQ(settings_text(settings->globalize_path("user://save.dat")), "save.dat");
}

} // namespace
