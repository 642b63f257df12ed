/*
 * Provides a gtest fixture that gives each test a fresh scratch folder under /tmp, a host OS whose
 * executable path, user folder and bundle folder the test sets, registered core types, a message
 * queue, a pack registry and a new ProjectSettings. SetUp builds these in dependency order and
 * TearDown frees them in reverse, restores the resources DirAccess factory and deletes the folder.
 * Small helpers join paths under the folder and write or read whole files.
 */
#pragma once

#include "../error/error_capture.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/object/message_queue.h"
#include "core/register_core_types.h"
#include "platform/macos/os_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// An OS whose executable path, user folder and bundle are chosen by the test.
class SettingsTestOS : public OS_Host {
public:
    // Returned as-is by the overrides below; empty until a test assigns it.
    String executable_path;
    String user_dir;
    String bundle_dir;

    String get_executable_path() const override { return executable_path; }
    String get_user_data_dir() const override { return user_dir; }
    String get_bundle_resource_dir() const override { return bundle_dir; }
};

// Each test gets a fresh settings store, a pack registry and a scratch folder.
class SettingsTest : public testing::Test {
protected:
    SettingsTestOS *os = nullptr;
    ProjectSettings *settings = nullptr;
    PackedData *packs = nullptr;
    MessageQueue *queue = nullptr;
    String root;
    DirAccess::CreateFunc saved_resources_dir = nullptr;

    void SetUp() override {
        // mkdtemp fills in the trailing XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/zyrel-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = String::utf8(pattern);
        os = new SettingsTestOS;
        os->initialize();
        os->user_dir = root.path_join("user");
        // Saved before registering core types so TearDown can put back whatever factory was
        // installed for resource paths.
        saved_resources_dir = DirAccess::create_func[DirAccess::ACCESS_RESOURCES];
        register_core_types();
        queue = memnew(MessageQueue);
        // A queue takes deferred calls once it has pages, as the running engine's always does.
        queue->push_notification(ObjectID(), 1);
        packs = memnew(PackedData);
        // Created last, after the queue and pack registry it may use already exist.
        settings = memnew(ProjectSettings);
    }

    void TearDown() override {
        // Frees objects in the reverse order of SetUp.
        memdelete(settings);
        memdelete(packs);
        memdelete(queue);
        DirAccess::create_func[DirAccess::ACCESS_RESOURCES] = saved_resources_dir;
        unregister_core_types();
        // Single quotes keep the path one shell word; the mkdtemp name contains no quote.
        const std::string command = "rm -rf '" + std::string(root.utf8().get_data()) + "'";
        ASSERT_EQ(system(command.c_str()), 0);
        // The OS is finalized and deleted only after all engine objects and types are gone.
        os->finalize_core();
        delete os;
    }

    String path(const String &p_name) const { return root.path_join(p_name); }

    void write_file(const String &p_path, const std::string &p_content) const {
        // Parent folders are made first so writes into new subfolders succeed.
        DirAccess::make_dir_recursive_absolute(p_path.get_base_dir());
        Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE);
        ASSERT_TRUE(f.is_valid()) << p_path.utf8().get_data();
        // Stores the bytes unchanged, with no newline or encoding conversion.
        f->store_buffer(reinterpret_cast<const uint8_t *>(p_content.data()), p_content.size());
    }

    std::string read_file(const String &p_path) const {
        return std::string(FileAccess::get_file_as_string(p_path).utf8().get_data());
    }
};

// Converts a Variant to String and then to UTF-8 for comparison with literals.
inline std::string settings_text(const Variant &p_value) {
    return std::string(String(p_value).utf8().get_data());
}
