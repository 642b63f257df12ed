/*
 * Checks how MainLoop calls its script hooks. A loop without a script returns false from both
 * process calls. With a script instance, only the methods the script defines are called, and
 * _process's return value decides whether the loop asks to quit. ProcessScriptInstance records
 * each call's name and first argument in a vector the test owns. The last test checks constants,
 * enums, a signal and methods registered for MainLoop, Time, Thread and Marshalls.
 */
#include "core/object/main_loop.h"

#include "core/bind/time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// After the standard headers it relies on.
#include "core/object/script_test_classes.h"

namespace {

// A script that defines only _process (returning what it is told) and _finalize.
class ProcessScriptInstance : public TestScriptInstance {
public:
    // The value _process returns. calls must outlive every call the loop makes.
    Variant process_result;
    std::vector<std::string> *calls = nullptr;

    Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount,
                  Callable::CallError &r_error) override {
        const std::string name = std::string(String(p_method).utf8().get_data());
        if (name == "_process" || name == "_finalize") {
            // std::to_string prints six decimals, so a 0.25 argument is recorded as
            // "_process(0.250000)".
            calls->push_back(name + (p_argcount ? "(" + std::to_string(double(*p_args[0])) + ")" : ""));
            r_error.error = Callable::CallError::CALL_OK;
            return name == "_process" ? process_result : Variant();
        }
        r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
        return Variant();
    }
};

} // namespace

TEST(MainLoop, BareLoopNeverAsksToQuit) {
    MainLoop *loop = memnew(MainLoop);
    loop->initialize();
    EXPECT_FALSE(loop->physics_process(0.016));
    EXPECT_FALSE(loop->process(0.016));
    loop->finalize();
    memdelete(loop);
}

TEST(MainLoop, ScriptOverridesAreCalledByName) {
    const struct {
        Variant result;
        bool quits;
    } cases[] = {{true, true}, {false, false}, {1, true}, {0, false}, {Variant(), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.result.stringify().utf8().get_data()));
        std::vector<std::string> calls;
        MainLoop *loop = memnew(MainLoop);
        Ref<TestScript> script = memnew(TestScript);
        ProcessScriptInstance *instance = memnew(ProcessScriptInstance);
        instance->owner = loop;
        instance->script = script;
        instance->process_result = c.result;
        instance->calls = &calls;
        loop->set_script_instance(instance);

        loop->initialize();
        // Without _physics_process the call returns false and nothing is recorded, as the expected
        // call list confirms.
        EXPECT_FALSE(loop->physics_process(0.5)); // Not defined by the script.
        EXPECT_EQ(loop->process(0.25), c.quits);
        loop->finalize();
        // finalize calls _finalize, then leaves the loop with no script instance.
        EXPECT_EQ(loop->get_script_instance(), nullptr);
        EXPECT_EQ(calls, (std::vector<std::string>{"_process(0.250000)", "_finalize"}));
        memdelete(loop);
    }
}

TEST(MainLoop, ConstantsAndSignalAreRegistered) {
    // Notification and enum values as registered in the class database, including the enum names
    // Month and Priority that the constants belong to.
    EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", "NOTIFICATION_OS_MEMORY_WARNING"), 2009);
    EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", "NOTIFICATION_TEXT_SERVER_CHANGED"), 2018);
    EXPECT_TRUE(ClassDB::has_signal("MainLoop", "on_request_permissions_result"));

    EXPECT_EQ(ClassDB::get_integer_constant("Time", "MONTH_DECEMBER"), 12);
    EXPECT_EQ(ClassDB::get_integer_constant("Time", "WEEKDAY_SATURDAY"), 6);
    EXPECT_EQ(String(ClassDB::get_integer_constant_enum("Time", "MONTH_MAY")), "Month");
    EXPECT_EQ(String(ClassDB::get_integer_constant_enum("Thread", "PRIORITY_HIGH")), "Priority");
    EXPECT_TRUE(ClassDB::has_method("Time", "get_datetime_dict_from_unix_time"));
    EXPECT_TRUE(ClassDB::has_method("Marshalls", "base64_to_utf8"));
}
