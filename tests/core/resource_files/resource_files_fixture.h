#pragma once

#include "../config/settings_fixture.h"

#include <string>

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
};

inline std::string resource_files_text(const String &p_text) {
    return std::string(p_text.utf8().get_data());
}
