#pragma once

#include "../config/settings_fixture.h"

#include <string>

#include <climits>
#include <unistd.h>

// A settings store set up on a bare project folder, so "res://" names a
// scratch directory the test writes into.
class ResourceFilesTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        write_file(path("project/project.zyrel"), "config_version=5\n[application]\nconfig/name=\"Files\"\n");
        ASSERT_EQ(settings->setup(path("project"), ""), OK);
    }

    // Writes a file under "res://".
    void write_res(const char *p_local, const std::string &p_content) const {
        write_file(path("project").path_join(p_local), p_content);
    }

    // Copies a file of this folder's "fixtures" into "res://".
    void copy_fixture(const char *p_name, const char *p_local) const {
        write_res(p_local, read_file(fixtures_dir().path_join(p_name)));
    }

    // The source folder of these tests. __FILE__ is relative to the build
    // folder when the build passes relative paths; that folder is the
    // parent of the one holding the test executable.
    static String fixtures_dir() {
        const String here = String::utf8(__FILE__).get_base_dir();
        if (here.is_absolute_path()) {
            return here.path_join("fixtures");
        }
        char exe[PATH_MAX] = {};
        const ssize_t len = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        const String build_dir = String::utf8(exe, len > 0 ? int(len) : 0).get_base_dir().get_base_dir();
        return build_dir.path_join(here).simplify_path().path_join("fixtures");
    }
};

inline std::string resource_files_text(const String &p_text) {
    return std::string(p_text.utf8().get_data());
}
