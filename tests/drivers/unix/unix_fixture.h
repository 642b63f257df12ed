/*
 * Per-test scaffolding for the Unix file tests. Each test gets a fresh directory under /tmp with
 * tmp and user folders, and an OS whose user data and temporary paths point into it. SetUp must
 * run before path and write_file. TearDown removes the whole tree before finalizing and deleting
 * the OS.
 */
#pragma once

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/os.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "platform/macos/os_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// An OS whose temporary and user folders live in a fresh directory per test.
class UnixTestOS : public OS_Host {
public:
    String temp_dir;
    String user_dir;

    String get_user_data_dir() const override { return user_dir; }
    String get_temp_path() const override { return temp_dir; }
};

class UnixFilesTest : public testing::Test {
protected:
    UnixTestOS *os = nullptr;
    String root;

    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array; the name
        // it makes is unique for each test.
        char pattern[] = "/tmp/zyrel-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = String::utf8(pattern);
        os = new UnixTestOS;
        os->initialize();
        os->temp_dir = root + "/tmp";
        os->user_dir = root + "/user";
        ASSERT_EQ(DirAccess::make_dir_recursive_absolute(os->temp_dir), OK);
        ASSERT_EQ(DirAccess::make_dir_recursive_absolute(os->user_dir), OK);
    }

    void TearDown() override {
        // The tree is removed while the OS still exists, and only then is the OS finalized and
        // deleted.
        const std::string command = "rm -rf '" + std::string(root.utf8().get_data()) + "'";
        ASSERT_EQ(system(command.c_str()), 0);
        os->finalize_core();
        delete os;
    }

    String path(const char *p_name) const { return root.path_join(p_name); }

    void write_file(const char *p_name, const std::string &p_content) const {
        Ref<FileAccess> f = FileAccess::open(path(p_name), FileAccess::WRITE);
        ASSERT_TRUE(f.is_valid());
        // f is released when the call returns, so the content is on disk before the next step
        // reads it.
        f->store_buffer(reinterpret_cast<const uint8_t *>(p_content.data()), p_content.size());
    }
};

// Builds the std::string from a C string, so it ends at the first NUL byte.
inline std::string utf8_text(const String &p_text) {
    return std::string(p_text.utf8().get_data());
}
