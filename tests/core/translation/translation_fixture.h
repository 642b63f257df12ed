/*
 * Shared gtest fixture for the translation tests. SetUp starts the host OS and core types, then
 * creates a settings store, a translation server and a counting main loop. TearDown frees them in
 * reverse order. TranslationTestLoop counts translation-changed notifications so tests can check
 * how often the server sends them. Helpers turn engine strings into std::string through UTF-8 and
 * build Strings from code points.
 */
#pragma once

#include "../error/error_capture.h"
#include "core/config/project_settings.h"
#include "core/object/main_loop.h"
#include "core/register_core_types.h"
#include "core/string/translation_server.h"
#include "platform/macos/os_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Counts the notifications the translation server sends to the main loop.
class TranslationTestLoop : public MainLoop {
    ZYCLASS(TranslationTestLoop, MainLoop);

public:
    int translation_changes = 0;

protected:
    void _notification(int p_what) {
        if (p_what == NOTIFICATION_TRANSLATION_CHANGED) {
            translation_changes++;
        }
    }
};

// A running core with a settings store, a translation server and a main loop.
class TranslationTest : public testing::Test {
protected:
    OS_Host *os = nullptr;
    ProjectSettings *settings = nullptr;
    TranslationServer *server = nullptr;
    TranslationTestLoop *loop = nullptr;

    void SetUp() override {
        os = new OS_Host;
        os->initialize();
        register_core_types();
        settings = memnew(ProjectSettings);
        server = memnew(TranslationServer);
        loop = memnew(TranslationTestLoop);
        // The server notifies this loop, whose counter the tests read.
        os->set_main_loop(loop);
    }

    void TearDown() override {
        // Detached before deletion so the OS no longer points at a freed loop.
        os->set_main_loop(nullptr);
        memdelete(loop);
        memdelete(server);
        memdelete(settings);
        unregister_core_types();
        os->finalize_core();
        delete os;
    }

    static Ref<Translation> make_translation(const String &p_locale) {
        Ref<Translation> translation;
        translation.instantiate();
        translation->set_locale(p_locale);
        return translation;
    }
};

inline std::string utf8(const String &p_text) {
    // The std::string ends at the first NUL in the UTF-8 buffer.
    return std::string(p_text.utf8().get_data());
}

inline std::string utf8(const StringName &p_text) {
    return utf8(String(p_text));
}

// Builds a String from code points, for texts with marks and controls.
inline String code_points(std::initializer_list<char32_t> p_points) {
    String text;
    for (char32_t c : p_points) {
        text += c;
    }
    return text;
}
