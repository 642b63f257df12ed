#include "../../core/config/settings_fixture.h"
#include "core/io/pck_packer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

// Runs the real engine executable the way a player would: copied into a folder
// with the game's files, started from another folder.
class StartupPackSearch : public SettingsTest {
protected:
    String engine_binary;

    void SetUp() override {
        SettingsTest::SetUp();
        // The engine is built into the same folder as the test programs.
        engine_binary = os->OS_Unix::get_executable_path().get_base_dir().path_join("zyrel");
        ASSERT_TRUE(FileAccess::exists(engine_binary)) << engine_binary.utf8().get_data();
    }

    void install_engine(const String &p_folder, const char *p_name) {
        DirAccess::make_dir_recursive_absolute(p_folder);
        const String target = p_folder.path_join(p_name);
        ASSERT_EQ(DirAccess::copy_absolute(engine_binary, target), OK);
        ASSERT_EQ(FileAccess::set_unix_permissions(target, 0755), OK);
    }

    void write_pack(const String &p_pack, const std::string &p_settings) {
        const String source = path("sources/project.zyrel");
        write_file(source, p_settings);
        Ref<PCKPacker> packer;
        packer.instantiate();
        ASSERT_EQ(packer->pck_start(p_pack), OK);
        ASSERT_EQ(packer->add_file("project.zyrel", source), OK);
        ASSERT_EQ(packer->flush(), OK);
    }

    struct Run {
        int exit_code = -1;
        std::string output;
    };

    // Starts the executable headless from the given working folder and gathers both output streams.
    Run run(const String &p_executable, const String &p_working_dir) {
        const std::string command = "cd '" + std::string(p_working_dir.utf8().get_data()) + "' && '" +
                                    std::string(p_executable.utf8().get_data()) + "' --headless 2>&1";
        Run result;
        FILE *pipe = popen(command.c_str(), "r");
        if (!pipe) {
            return result;
        }
        char buffer[512];
        while (fgets(buffer, sizeof(buffer), pipe)) {
            result.output += buffer;
        }
        const int status = pclose(pipe);
        result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
};

const char *const good_settings = "config_version=5\n[application]\nconfig/name=\"Packed\"\n";
const char *const broken_settings = "config_version=5\n[application]\nconfig/name=\"Packed\"\nconfig/version=[1,\n";

TEST_F(StartupPackSearch, PackNamedAfterTheExecutable) {
    const String game = path("game");
    install_engine(game, "mygame");
    DirAccess::make_dir_recursive_absolute(path("elsewhere"));

    // Without a pack there is no project to run.
    Run missing = run(game.path_join("mygame"), path("elsewhere"));
    EXPECT_EQ(missing.exit_code, 255);
    EXPECT_NE(missing.output.find("Couldn't load project data at path"), std::string::npos) << missing.output;

    write_pack(game.path_join("mygame.pck"), good_settings);
    Run good = run(game.path_join("mygame"), path("elsewhere"));
    EXPECT_EQ(good.exit_code, 0) << good.output;

    // The settings are read from the pack: a fault in them stops the start with its place.
    write_pack(game.path_join("mygame.pck"), broken_settings);
    Run broken = run(game.path_join("mygame"), path("elsewhere"));
    EXPECT_EQ(broken.exit_code, 255);
    EXPECT_NE(broken.output.find("Error parsing 'res://project.zyrel' at line 5"), std::string::npos) << broken.output;
}

TEST_F(StartupPackSearch, BareProjectFolder) {
    const String game = path("game");
    install_engine(game, "zyrel");
    write_file(game.path_join("project.zyrel"), good_settings);
    Run good = run(game.path_join("zyrel"), game);
    EXPECT_EQ(good.exit_code, 0) << good.output;

    write_file(game.path_join("project.zyrel"), broken_settings);
    Run broken = run(game.path_join("zyrel"), game);
    EXPECT_EQ(broken.exit_code, 255);
    const std::string expected =
        "Error parsing '" + std::string(game.path_join("project.zyrel").utf8().get_data()) + "' at line 5";
    EXPECT_NE(broken.output.find(expected), std::string::npos) << broken.output;
}

// File logging is read from the project: each start opens the log anew and keeps
// the previous run's log as a dated backup.
TEST_F(StartupPackSearch, FileLoggingFollowsTheProject) {
    const String game = path("game");
    install_engine(game, "zyrel");
    const String logs = path("logs");
    write_file(game.path_join("project.zyrel"), good_settings);
    Run quiet = run(game.path_join("zyrel"), game);
    EXPECT_EQ(quiet.exit_code, 0) << quiet.output;
    EXPECT_FALSE(DirAccess::dir_exists_absolute(logs));

    const std::string logging = std::string(good_settings) +
                                "[debug]\nfile_logging/enable_file_logging=true\nfile_logging/log_path=\"" +
                                std::string(logs.path_join("game.log").utf8().get_data()) + "\"\n";
    write_file(game.path_join("project.zyrel"), logging);
    Run first = run(game.path_join("zyrel"), game);
    EXPECT_EQ(first.exit_code, 0) << first.output;
    EXPECT_TRUE(FileAccess::exists(logs.path_join("game.log")));

    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // Backups are named by the second.
    Run second = run(game.path_join("zyrel"), game);
    EXPECT_EQ(second.exit_code, 0) << second.output;
    Ref<DirAccess> dir = DirAccess::open(logs);
    ASSERT_TRUE(dir.is_valid());
    EXPECT_EQ(dir->get_files().size(), 2);
}

} // namespace
