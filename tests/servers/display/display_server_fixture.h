#pragma once

#include "../../core/config/settings_fixture.h"
#include "core/input/input.h"
#include "core/variant/callable.h"
#include "servers/display/display_server_headless.h"
#include "servers/display/native_menu.h"
#include "servers/register_server_types.h"

#include <memory>
#include <string>
#include <vector>

// Records the arguments of every call into a list the test keeps.
class DisplayTestRecorder : public CallableCustom {
public:
    std::shared_ptr<std::vector<Array>> calls = std::make_shared<std::vector<Array>>();

    static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
    static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

    uint32_t hash() const override { return uint32_t(uintptr_t(this)); }
    String get_as_text() const override { return "DisplayTestRecorder"; }
    CompareEqualFunc get_compare_equal_func() const override { return equal; }
    CompareLessFunc get_compare_less_func() const override { return less; }
    ObjectID get_object() const override { return ObjectID(); }
    bool is_valid() const override { return true; }
    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const override {
        Array arguments;
        for (int i = 0; i < p_argcount; i++) {
            arguments.push_back(*p_arguments[i]);
        }
        calls->push_back(arguments);
        r_call_error.error = Callable::CallError::CALL_OK;
    }
};

// What a report says: a warning or a plain error prints its text alone, the checks put it after
// the condition.
inline std::string display_test_report_text(const ErrorCapture::Report &p_report) {
    return p_report.message.empty() ? p_report.error : p_report.message;
}

// A callable plus the list its calls land in.
struct DisplayTestRecording {
    std::shared_ptr<std::vector<Array>> calls;
    Callable callable;

    DisplayTestRecording() {
        DisplayTestRecorder *recorder = memnew(DisplayTestRecorder);
        calls = recorder->calls;
        callable = Callable(recorder);
    }
};

inline std::string display_test_text(const String &p_text) {
    return std::string(p_text.utf8().get_data());
}

// Settings, the server classes, an Input and a headless driver made the way start-up makes it.
template <typename ServerT = DisplayServerHeadless>
class DisplayServerFixture : public SettingsTest {
protected:
    Input *input = nullptr;
    ServerT *server = nullptr;

    void SetUp() override {
        SettingsTest::SetUp();
        register_server_types();
        input = memnew(Input);
        make_server();
    }

    virtual void make_server() {
        Error error = ERR_BUG;
        DisplayServer *created = DisplayServerHeadless::create_func(
            "dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(1, 1), 0,
            DisplayServer::CONTEXT_ENGINE, 0, error);
        ASSERT_EQ(error, OK);
        // The headless create function makes the plain driver; a test subclass is made directly.
        if constexpr (std::is_same_v<ServerT, DisplayServerHeadless>) {
            server = static_cast<ServerT *>(created);
        } else {
            memdelete(created);
            server = memnew(ServerT);
        }
    }

    void TearDown() override {
        if (server) {
            memdelete(server);
        }
        memdelete(input);
        SettingsTest::TearDown();
    }

    static MethodBind *method(const char *p_name) { return ClassDB::get_method("DisplayServer", p_name); }

    // Calls a registered method by name with the given arguments, as a script would.
    Variant call(const char *p_name, const std::vector<Variant> &p_args = {}) {
        MethodBind *bind = method(p_name);
        EXPECT_NE(bind, nullptr) << p_name;
        if (bind == nullptr) {
            return Variant();
        }
        std::vector<const Variant *> pointers;
        for (const Variant &arg : p_args) {
            pointers.push_back(&arg);
        }
        Callable::CallError error;
        const Variant result = bind->call(server, pointers.data(), int(pointers.size()), error);
        EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_name;
        return result;
    }
};
