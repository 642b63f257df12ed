/*
 * Tests RotatedFileLogger in the per-test user folder from UnixFilesTest. Each logger is destroyed
 * in its own scope before the files are checked, so the assertions see only what it left on disk.
 * The cases cover creating the folder, stripping escapes, writing long lines whole, trimming old
 * backups to the configured count, the zero-count single-file mode and dropping error output when
 * printing errors is disabled.
 */
#include "unix_fixture.h"

#include "core/core_globals.h"
#include "core/io/rotated_file_logger.h"

#include <cstdarg>
#include <string>

namespace {

class RotatedFileLoggerTest : public UnixFilesTest {
protected:
    // Packs the variadic arguments into a va_list for logv; the last flag marks the message as an
    // error.
    static void log(Logger &p_logger, bool p_err, const char *p_format, ...) {
        va_list list;
        va_start(list, p_format);
        p_logger.logv(p_format, list, p_err);
        va_end(list);
    }

    Vector<String> logs_dir_files() { return DirAccess::get_files_at(os->user_dir + "/logs"); }
};

TEST_F(RotatedFileLoggerTest, FirstRunCreatesTheFolderAndStripsEscapes) {
    {
        RotatedFileLogger logger("user://logs/zyrel.log", 5);
        log(logger, false, "plain %d\n", 7);
        log(logger, true, "\x1b[1mbold\x1b[0m and \x1b]0;title\n");
    }
    // CSI sequences such as ESC [ 1 m are removed, while the ESC ] sequence stays in the text.
    EXPECT_EQ(utf8_text(FileAccess::get_file_as_string("user://logs/zyrel.log")), "plain 7\nbold and \x1b]0;title\n");
    EXPECT_EQ(logs_dir_files().size(), 1);
}

TEST_F(RotatedFileLoggerTest, LongMessagesAreWrittenWhole) {
    const std::string long_text(600, 'x');
    {
        RotatedFileLogger logger("user://logs/zyrel.log", 1);
        log(logger, false, "%s", long_text.c_str());
    }
    // 600 bytes with no newline must appear as exactly 600 bytes, so nothing is cut or appended.
    EXPECT_EQ(FileAccess::get_size("user://logs/zyrel.log"), 600);
}

TEST_F(RotatedFileLoggerTest, RotationKeepsAtMostTheConfiguredBackups) {
    ASSERT_EQ(DirAccess::make_dir_recursive_absolute(os->user_dir + "/logs"), OK);
    const char *old_backups[] = {"zyrel2020-01-01T00.00.01.log", "zyrel2020-01-01T00.00.02.log",
                                 "zyrel2020-01-01T00.00.03.log", "zyrel2020-01-01T00.00.04.log",
                                 "zyrel2020-01-01T00.00.05.log", "zyrel_old.log"};
    for (const char *name : old_backups) {
        write_file((std::string("user/logs/") + name).c_str(), "old");
    }
    write_file("user/logs/zyrel.txt", "other extension");
    write_file("user/logs/zyrel.log", "previous run");
    { RotatedFileLogger logger("user://logs/zyrel.log", 5); }

    // Once the previous run is moved aside there are seven candidate backups: five dated ones,
    // zyrel_old.log and the new one. Keeping four removes three. The expected survivors are the
    // last four in name order, because an underscore sorts after the digits.
    const Vector<String> files = logs_dir_files();
    // The current log, four backups (the new one among them) and the other extension.
    ASSERT_EQ(files.size(), 6);
    EXPECT_FALSE(files.has("zyrel2020-01-01T00.00.01.log"));
    EXPECT_FALSE(files.has("zyrel2020-01-01T00.00.02.log"));
    EXPECT_FALSE(files.has("zyrel2020-01-01T00.00.03.log"));
    EXPECT_TRUE(files.has("zyrel_old.log"));
    EXPECT_TRUE(files.has("zyrel.txt"));
    // The new current log is empty because this logger wrote nothing.
    EXPECT_EQ(FileAccess::get_size("user://logs/zyrel.log"), 0);
}

TEST_F(RotatedFileLoggerTest, SingleFileLoggingMakesNoBackup) {
    write_file("user/single.log", "previous run");
    { RotatedFileLogger logger("user://single.log", 0); }
    // With a count of 0, only one file is left in the user folder, so the previous run is not kept
    // as a backup.
    EXPECT_EQ(DirAccess::get_files_at(os->user_dir).size(), 1);
}

TEST_F(RotatedFileLoggerTest, DisabledErrorOutputWritesNothing) {
    const bool saved = CoreGlobals::print_error_enabled;
    CoreGlobals::print_error_enabled = false;
    {
        RotatedFileLogger logger("user://quiet.log", 1);
        log(logger, true, "hidden\n");
        log(logger, false, "shown\n");
    }
    // The global is restored before checking, so later tests run with the original setting.
    CoreGlobals::print_error_enabled = saved;
    EXPECT_EQ(utf8_text(FileAccess::get_file_as_string("user://quiet.log")), "shown\n");
}

} // namespace
