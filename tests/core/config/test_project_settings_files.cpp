/*
 * Round-trips project settings through files in the fixture's root folder. setup loads text
 * project files, and save_custom writes a text or binary file chosen by the target name. Loading
 * tests cover section joining, upgrades of older formats, refusal of newer ones, and parse errors
 * that leave nothing applied. Saving tests compare exact output or reload it into a fresh
 * ProjectSettings. Binary cases check that a binary file takes precedence over the text one, and
 * that damaged binary data either falls back to text or loads what it can.
 */
#include "settings_fixture.h"

namespace {

class SettingsFiles : public SettingsTest {
protected:
    // Writes the given text as project.zyrel under the fixture folder and runs setup on that
    // folder, returning its error code.
    Error load_text(const std::string &p_text) {
        const String file = path("project.zyrel");
        write_file(file, p_text);
        return settings->setup(root, "");
    }
};

// A key under [a] is stored as a/ plus the key. config_version is read but not kept, and the
// resource path becomes the loaded folder.
TEST_F(SettingsFiles, SectionsJoinTheirKeys) {
    ASSERT_EQ(load_text("config_version=5\n[application]\nconfig/name=\"X\"\n[a]\nb/c=3\n"), OK);
    EXPECT_EQ(settings_text(settings->get_setting("application/config/name")), "X");
    EXPECT_EQ(int(settings->get_setting("a/b/c")), 3);
    EXPECT_FALSE(settings->has_setting("config_version"));
    EXPECT_EQ(settings_text(settings->get_resource_path()), settings_text(root));
}

// An input value written as a plain array becomes an action dictionary with deadzone 0.5 and the
// array as its events. A value already in dictionary form gets no deadzone added.
TEST_F(SettingsFiles, OldInputListsBecomeActions) {
    ASSERT_EQ(load_text("[input]\nui_accept=[1, 2]\nui_other={\n\"events\": []\n}\n"), OK);
    const Dictionary accept = settings->get_setting("input/ui_accept");
    EXPECT_EQ(double(accept["deadzone"]), 0.5);
    EXPECT_EQ(Array(accept["events"]).size(), 2);
    const Dictionary other = settings->get_setting("input/ui_other");
    EXPECT_FALSE(other.has("deadzone"));
}

// In a version 4 file, boot_splash/fullsize=true is replaced by stretch_mode 1 and the old key is
// dropped.
TEST_F(SettingsFiles, SplashFlagBecomesStretchMode) {
    ASSERT_EQ(load_text("config_version=4\n[application]\nboot_splash/fullsize=true\n"), OK);
    EXPECT_EQ(int(settings->get_setting("application/boot_splash/stretch_mode")), 1);
    EXPECT_FALSE(settings->has_setting("application/boot_splash/fullsize"));
}

// Version 6 is newer than the expected 5, so setup returns ERR_FILE_CANT_OPEN with the file path
// in its message and applies nothing.
TEST_F(SettingsFiles, NewerFormatIsRefused) {
    ErrorCapture capture;
    EXPECT_EQ(load_text("config_version=6\n[application]\nconfig/name=\"X\"\n"), ERR_FILE_CANT_OPEN);
    ASSERT_GE(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message,
              "Can't open project at '" + settings_text(path("project.zyrel")) +
                  "', its `config_version` (6) is from a more recent and incompatible version of the engine. "
                  "Expected config version: 5.");
    EXPECT_EQ(settings_text(settings->get_setting("application/config/name")), "");
}

TEST_F(SettingsFiles, BrokenTextNamesFileAndLineAndLoadsNothing) {
    ErrorCapture capture;
    const Error err = load_text("config_version=5\n[application]\nconfig/name=\"X\"\nconfig/version=[1, 2\n");
    EXPECT_NE(err, OK);
    ASSERT_GE(capture.reports.size(), 1u);
    const std::string message = capture.reports[0].message;
    EXPECT_EQ(message.rfind("Error parsing '" + settings_text(path("project.zyrel")) + "' at line 5: ", 0), 0u)
        << message;
    EXPECT_NE(message.find("File might be corrupted."), std::string::npos);
    // The good lines before the fault were not applied either.
    EXPECT_EQ(settings_text(settings->get_setting("application/config/name")), "");
}

// True is expected only when the features hold a version and none is newer than 4.5 by major and
// minor. So 4.5.1 with 4.4 gives true, 4.5.1 with 4.6 gives false, and no version gives false. The
// key is reset before each load.
TEST_F(SettingsFiles, FeatureVersionsSetTheSkeletonDefault) {
    const char *key = "animation/compatibility/default_parent_skeleton_in_mesh_instance_3d";
    struct Case {
        const char *features;
        bool expected;
    } cases[] = {
        {"\"4.5\"", true},
        {"\"4.2\", \"Forward Plus\"", true},
        {"\"4.6\"", false},
        {"\"4.5.1\", \"4.6\"", false},
        {"\"4.5.1\", \"4.4\"", true},
        {"\"Mobile\"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.features);
        settings->set_setting(key, false);
        ASSERT_EQ(load_text(std::string("[application]\nconfig/features=PackedStringArray(") + c.features + ")\n"), OK);
        EXPECT_EQ(bool(settings->get_setting(key)), c.expected);
    }
}

// Features are trimmed and unquoted into a,b. Keys without a slash come before any section, and
// other keys split at the first slash into section and key. Sections sort by name, and custom map
// entries are written even though they were never stored.
TEST_F(SettingsFiles, SavingWritesChangedAndUndefinedSettings) {
    settings->set_setting("application/config/name", "Saved");
    settings->set_setting("editor_plugins", "x");
    settings->set_setting("a/b/c", 1.5);
    HashMap<String, Variant> custom;
    custom["z/unstored"] = 1;
    custom["y/unstored"] = 2;
    Vector<String> features;
    features.push_back(" a");
    features.push_back("b\"");
    const String file = path("out/project.zyrel");
    DirAccess::make_dir_recursive_absolute(file.get_base_dir());
    ASSERT_EQ(settings->save_custom(file, custom, features), OK);

    EXPECT_EQ(read_file(file), "; Engine configuration file.\n"
                               "; It's best edited using the editor UI and not directly,\n"
                               "; since the parameters that go here are not all obvious.\n"
                               ";\n"
                               "; Format:\n"
                               ";   [section] ; section goes between []\n"
                               ";   param=value ; assign values to parameters\n"
                               "\n"
                               "config_version=5\n"
                               "custom_features=\"a,b\"\n"
                               "\n"
                               "editor_plugins=\"x\"\n"
                               "\n"
                               "[a]\n"
                               "\n"
                               "b/c=1.5\n"
                               "\n"
                               "[application]\n"
                               "\n"
                               "config/name=\"Saved\"\n"
                               "\n"
                               "[y]\n"
                               "\n"
                               "unstored=2\n"
                               "\n"
                               "[z]\n"
                               "\n"
                               "unstored=1\n");
}

// A fresh ProjectSettings reloaded from the saved text must see nested dictionaries, quoted keys,
// and text with newlines and quotes unchanged.
TEST_F(SettingsFiles, TextRoundTrip) {
    Dictionary nested;
    nested["k"] = Vector2i(1, 2);
    settings->set_setting("game/dict", nested);
    settings->set_setting("game/\"quoted key\"", "v");
    settings->set_setting("game/text", "line\nwith \"quotes\"");
    settings->set_setting("display/window/size/viewport_width", 640);
    ASSERT_EQ(settings->save_custom(path("project.zyrel")), OK);

    memdelete(settings);
    settings = memnew(ProjectSettings);
    ASSERT_EQ(settings->setup(root, ""), OK);
    EXPECT_TRUE(settings->get_setting("game/dict") == Variant(nested));
    EXPECT_EQ(settings_text(settings->get_setting("game/\"quoted key\"")), "v");
    EXPECT_EQ(settings_text(settings->get_setting("game/text")), "line\nwith \"quotes\"");
    EXPECT_EQ(int(settings->get_setting("display/window/size/viewport_width")), 640);
}

// An empty path is invalid, and a .cfg name is refused unless it ends in .override.cfg, which is
// written as text. A missing folder gives ERR_FILE_NOT_FOUND.
TEST_F(SettingsFiles, SavePathsAreChecked) {
    struct Case {
        const char *name;
        Error expected;
    } cases[] = {
        {"", ERR_INVALID_PARAMETER},
        {"x.cfg", ERR_FILE_UNRECOGNIZED},
        {"x.override.cfg", OK},
        {"no/such/dir/project.zyrel", ERR_FILE_NOT_FOUND},
    };
    for (const Case &c : cases) {
        ErrorCapture capture;
        const String target = String(c.name).is_empty() ? String() : path(c.name);
        EXPECT_EQ(settings->save_custom(target), c.expected) << c.name;
    }
    EXPECT_EQ(read_file(path("x.override.cfg")).rfind("; Engine configuration file.", 0), 0u);
}

TEST_F(SettingsFiles, BinaryRoundTripWinsOverText) {
    Dictionary nested;
    nested["k"] = Vector2i(1, 2);
    settings->set_setting("game/dict", nested);
    settings->set_setting("editor_plugins", "top level");
    settings->set_setting("display/window/size/viewport_width", 640);
    Vector<String> features;
    features.push_back(" a ");
    features.push_back("\"b\"");
    ASSERT_EQ(settings->save_custom(path("project.binary"), {}, features), OK);

    // Reads four bytes as a little-endian unsigned 32-bit number.
    const auto le32 = [](const uint8_t *p_bytes) {
        return uint32_t(p_bytes[0]) | uint32_t(p_bytes[1]) << 8 | uint32_t(p_bytes[2]) << 16 |
               uint32_t(p_bytes[3]) << 24;
    };
    // The header, then one more entry than settings: the features come first.
    const Vector<uint8_t> bytes = FileAccess::get_file_as_bytes(path("project.binary"));
    ASSERT_GE(bytes.size(), 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes.ptr()), 4), "ECFG");
    // Four entries for three settings plus the features, then the first key length 16, which is
    // the length of _custom_features.
    EXPECT_EQ(le32(bytes.ptr() + 4), 4u);
    EXPECT_EQ(le32(bytes.ptr() + 8), 16u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes.ptr()) + 12, 16), "_custom_features");

    // Only the binary file is expected to be read: its values load, the trimmed and unquoted
    // features a and b are set, and the text file's key is absent.
    write_file(path("project.zyrel"), "config_version=5\n[game]\ntext_only=1\n");
    memdelete(settings);
    settings = memnew(ProjectSettings);
    ASSERT_EQ(settings->setup(root, ""), OK);
    EXPECT_TRUE(settings->get_setting("game/dict") == Variant(nested));
    EXPECT_EQ(settings_text(settings->get_setting("editor_plugins")), "top level");
    EXPECT_EQ(int(settings->get_setting("display/window/size/viewport_width")), 640);
    EXPECT_TRUE(settings->has_custom_feature("a"));
    EXPECT_TRUE(settings->has_custom_feature("b"));
    EXPECT_FALSE(settings->has_setting("game/text_only"));
}

// A wrong magic or an entry running past the end of the file is reported, and setup falls back to
// the text file. An undecodable value is reported and skipped, the binary file is still used, and
// b reads 7.
TEST_F(SettingsFiles, BrokenBinaryFallsBackOrStops) {
    struct Case {
        const char *name;
        std::string bytes;
        const std::string report;
        bool text_read;
    };
    const std::string header("ECFG", 4);
    const std::string one_entry = std::string("\x01\x00\x00\x00", 4);
    const Case cases[] = {
        {"bad magic", "ECFX" + one_entry, "Corrupted header in binary project.binary (not ECFG).", true},
        {"key longer than the file", header + one_entry + std::string("\xff\xff\xff\x7f", 4),
         "Truncated entry in binary project settings.", true},
        // An undecodable value is skipped; the rest of the file still loads.
        {"bad value",
         header + std::string("\x02\x00\x00\x00", 4) + std::string("\x01\x00\x00\x00", 4) + "a" +
             std::string("\x04\x00\x00\x00", 4) + std::string("\xff\x00\x00\x00", 4) +
             std::string("\x01\x00\x00\x00", 4) + "b" + std::string("\x08\x00\x00\x00", 4) +
             std::string("\x02\x00\x00\x00\x07\x00\x00\x00", 8),
         "Error decoding property: 'a'.", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(path("project.binary"), c.bytes);
        write_file(path("project.zyrel"), "config_version=5\n[game]\ntext_only=1\n");
        memdelete(settings);
        settings = memnew(ProjectSettings);
        // The capture starts after the fresh ProjectSettings, so only setup's reports are searched
        // for the expected one among possibly several.
        ErrorCapture capture;
        ASSERT_EQ(settings->setup(root, ""), OK);
        bool reported = false;
        for (const ErrorCapture::Report &report : capture.reports) {
            reported = reported || report.message == c.report;
        }
        EXPECT_TRUE(reported);
        EXPECT_EQ(settings->has_setting("game/text_only"), c.text_read);
        if (!c.text_read) {
            EXPECT_FALSE(settings->has_setting("a"));
            EXPECT_EQ(int(settings->get_setting("b")), 7);
        }
    }
}

} // namespace
