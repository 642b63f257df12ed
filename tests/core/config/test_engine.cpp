/*
 * Exercises the engine configuration object and its script binding on a freshly initialized host
 * OS for each test, so defaults such as 60 ticks per second and 8 physics steps per frame hold at
 * the start of every test. The fixture creates the OS, the Engine, the core types and then the
 * binding, and destroys them in reverse order. Tests call the engine directly or go through the
 * binding's call, set and get by name. They compare the exact error texts caught with
 * ErrorCapture.
 */
#include "../error/error_capture.h"
#include "core/bind/engine_bind.h"
#include "core/config/engine.h"
#include "core/core_globals.h"
#include "core/register_core_types.h"
#include "core/string/print_string.h"
#include "platform/macos/os_host.h"

#include <gtest/gtest.h>

namespace {

class EngineTest : public testing::Test {
protected:
    OS_Host *os = nullptr;
    Engine *engine = nullptr;
    CoreBind::Engine *bind = nullptr;

    // The binding is created last, after the Engine exists and the core types are registered.
    void SetUp() override {
        os = new OS_Host;
        os->initialize();
        engine = memnew(Engine);
        register_core_types();
        bind = memnew(CoreBind::Engine);
    }

    void TearDown() override {
        memdelete(bind);
        unregister_core_types();
        memdelete(engine);
        os->finalize_core();
        delete os;
    }
};

// A refused value keeps the default: 0 ticks leaves 60 and -1 steps leaves 8, each with its own
// report. Setting the time scale afterwards leaves the user tick rate and step limit at 120 and 3.
TEST_F(EngineTest, TickRateAndStepsRefuseNonPositive) {
    ErrorCapture capture;
    engine->set_physics_ticks_per_second(0);
    EXPECT_EQ(engine->get_physics_ticks_per_second(), 60);
    EXPECT_EQ(capture.single_error(), "Condition \"p_ips <= 0\" is true.");
    engine->set_max_physics_steps_per_frame(-1);
    EXPECT_EQ(engine->get_max_physics_steps_per_frame(), 8);
    EXPECT_EQ(capture.reports.back().message, "Maximum number of physics steps per frame must be greater than 0.");

    engine->set_physics_ticks_per_second(120);
    EXPECT_EQ(engine->get_physics_ticks_per_second(), 120);
    EXPECT_EQ(engine->get_user_physics_ticks_per_second(), 120);
    engine->set_max_physics_steps_per_frame(3);
    EXPECT_EQ(engine->get_user_max_physics_steps_per_frame(), 3);

    engine->set_time_scale(0.5);
    EXPECT_EQ(engine->get_effective_time_scale(), 0.5);
    EXPECT_EQ(engine->get_user_physics_ticks_per_second(), 120);
    EXPECT_EQ(engine->get_user_max_physics_steps_per_frame(), 3);
}

// max_fps clamps below at 0 and audio latency below at 1, so -5 gives 0 and 1 while 2 and 144 pass
// through unchanged.
TEST_F(EngineTest, SettersClamp) {
    struct Case {
        int input;
        int max_fps;
        int latency;
    } cases[] = {{-5, 0, 1}, {0, 0, 1}, {1, 1, 1}, {2, 2, 2}, {144, 144, 144}};
    for (const Case &c : cases) {
        engine->set_max_fps(c.input);
        engine->set_audio_output_latency(c.input);
        EXPECT_EQ(engine->get_max_fps(), c.max_fps) << c.input;
        EXPECT_EQ(engine->get_audio_output_latency(), c.latency) << c.input;
    }
    engine->set_physics_jitter_fix(-0.1);
    EXPECT_EQ(engine->get_physics_jitter_fix(), 0.0);

    // The frame pacing of the OS follows the engine.
    engine->set_max_fps(100);
    engine->set_frame_delay(4);
    // The expected value adds the delay of 4 scaled by 1000 to 1000000 / 100 = 10000 for the 100
    // fps cap.
    EXPECT_EQ(os->get_frame_delay(true), 4000u + 10000u);
}

// A second registration under the same name is refused and the first object stays registered. An
// unknown name yields null with a report. The objects belong to the test and are deleted only
// after removal.
TEST_F(EngineTest, SingletonRegistry) {
    Object *first = memnew(Object);
    Object *second = memnew(Object);
    ErrorCapture capture;
    engine->add_singleton(Engine::Singleton("Thing", first));
    engine->add_singleton(Engine::Singleton("Thing", second));
    EXPECT_EQ(capture.single_error(), "Condition \"singleton_ptrs.has(p_singleton.name)\" is true.");
    EXPECT_EQ(capture.reports[0].message, "Can't register singleton 'Thing' because it already exists.");
    EXPECT_EQ(engine->get_singleton_object("Thing"), first);

    EXPECT_EQ(engine->get_singleton_object("Nothing"), nullptr);
    EXPECT_EQ(capture.reports.back().message, "Failed to retrieve non-existent singleton 'Nothing'.");
    EXPECT_FALSE(engine->is_singleton_user_created("Nothing"));

    engine->remove_singleton("Thing");
    EXPECT_FALSE(engine->has_singleton("Thing"));
    List<Engine::Singleton> list;
    engine->get_singletons(&list);
    EXPECT_EQ(list.size(), 0);
    memdelete(first);
    memdelete(second);
}

// The nine keys must come in this order. hex packs the parts, so 1.2.3 gives 65536 + 512 + 3 =
// 66051. The string drops a zero patch, giving 1.2-status (build).
TEST_F(EngineTest, VersionInformation) {
    const Dictionary info = engine->get_version_info();
    const char *keys[] = {"major", "minor", "patch", "hex", "status", "build", "hash", "timestamp", "string"};
    ASSERT_EQ(info.size(), 9);
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(String(info.keys()[i]), String(keys[i]));
    }
    const int major = info["major"], minor = info["minor"], patch = info["patch"];
    EXPECT_EQ(int(info["hex"]), major * 65536 + minor * 256 + patch);
    String expected = itos(major) + "." + itos(minor) + (patch ? "." + itos(patch) : String()) + "-" +
                      String(info["status"]) + " (" + String(info["build"]) + ")";
    EXPECT_EQ(String(info["string"]), expected);
    EXPECT_FALSE(String(info["hash"]).is_empty());

    const Array copyright = engine->get_copyright_info();
    ASSERT_GE(copyright.size(), 1);
    const Dictionary licenses = engine->get_license_info();
    for (int i = 0; i < copyright.size(); i++) {
        const Array parts = Dictionary(copyright[i])["parts"];
        for (int j = 0; j < parts.size(); j++) {
            // Every part names a licence whose text the build carries.
            EXPECT_TRUE(licenses.has(Dictionary(parts[j])["license"]));
        }
    }
    EXPECT_EQ(Dictionary(engine->get_donor_info()).size(), 8);
    EXPECT_EQ(Dictionary(engine->get_author_info()).size(), 4);
    EXPECT_EQ(String(engine->get_architecture_name()), "x86_64");
}

// print_ready is forced on while printing and then restored. The handler is removed before the
// vector it writes to goes away. With the header switch off only header two is dropped, not the
// plain line.
TEST_F(EngineTest, HeaderFollowsItsSwitch) {
    std::vector<std::string> printed;
    PrintHandlerList handler;
    handler.printfunc = [](void *p_user, const String &p_text, bool p_error, bool p_rich) {
        static_cast<std::vector<std::string> *>(p_user)->push_back(p_text.utf8().get_data());
    };
    handler.userdata = &printed;
    add_print_handler(&handler);
    const bool ready = CoreGlobals::print_ready;
    CoreGlobals::print_ready = true;
    engine->print_header("header one");
    engine->set_print_header(false);
    engine->print_header("header two");
    print_line("plain");
    CoreGlobals::print_ready = ready;
    remove_print_handler(&handler);
    EXPECT_EQ(printed, (std::vector<std::string>{"header one", "plain"}));
}

// Names already used by an engine singleton are refused, and so are names that are not
// identifiers: empty, starting with a digit, or containing a hyphen. Each case has its own
// capture, so exactly one report per call is expected.
TEST_F(EngineTest, ScriptSingletons) {
    Object *os_object = memnew(Object);
    engine->add_singleton(Engine::Singleton("OS", os_object));
    Object *thing = memnew(Object);

    struct Case {
        const char *name;
        const char *message;
    } refused[] = {
        {"OS", "Singleton already registered: 'OS'."},
        {"", "Singleton name is not a valid identifier: ''."},
        {"1up", "Singleton name is not a valid identifier: '1up'."},
        {"my-thing", "Singleton name is not a valid identifier: 'my-thing'."},
    };
    for (const Case &c : refused) {
        ErrorCapture capture;
        bind->call("register_singleton", StringName(c.name), thing);
        ASSERT_EQ(capture.reports.size(), 1u) << c.name;
        EXPECT_EQ(capture.reports[0].message, c.message);
    }

    // An accepted name is appended last to the list, and get_singleton returns the same object.
    bind->call("register_singleton", StringName("MyThing"), thing);
    const PackedStringArray names = bind->call("get_singleton_list");
    EXPECT_EQ(String(names[names.size() - 1]), "MyThing");
    EXPECT_EQ(Object::cast_to<Object>(bind->call("get_singleton", StringName("MyThing")).operator Object *()), thing);

    {
        // Only script-created singletons can be unregistered: OS and an unknown name are refused
        // with different texts, and OS stays registered.
        ErrorCapture capture;
        bind->call("unregister_singleton", StringName("OS"));
        EXPECT_EQ(capture.reports.at(0).message, "Attempt to remove non-user created singleton: 'OS'.");
        bind->call("unregister_singleton", StringName("Ghost"));
        EXPECT_EQ(capture.reports.at(1).message, "Attempt to remove unregistered singleton: 'Ghost'.");
    }
    EXPECT_TRUE(engine->has_singleton("OS"));
    bind->call("unregister_singleton", StringName("MyThing"));
    EXPECT_FALSE(engine->has_singleton("MyThing"));

    EXPECT_FALSE(bool(bind->call("is_editor_hint")));
    const Array backtraces = bind->call("capture_script_backtraces");
    EXPECT_EQ(backtraces.size(), 0);
    EXPECT_TRUE(backtraces.is_typed());

    memdelete(thing);
    memdelete(os_object);
}

// Binding properties reach the engine setters with their clamping, so max_fps -5 reads back as 0.
// print_to_stdout drives the global print_line_enabled and is set back to true so later tests
// still print.
TEST_F(EngineTest, ScriptPropertiesForward) {
    bind->set("physics_ticks_per_second", 30);
    bind->set("max_fps", -5);
    bind->set("time_scale", 2.0);
    EXPECT_EQ(engine->get_physics_ticks_per_second(), 30);
    EXPECT_EQ(engine->get_max_fps(), 0);
    EXPECT_EQ(engine->get_effective_time_scale(), 2.0);
    bind->set("print_to_stdout", false);
    EXPECT_FALSE(CoreGlobals::print_line_enabled);
    bind->set("print_to_stdout", true);
    EXPECT_EQ(int(bind->get("max_physics_steps_per_frame")), 8);
}

} // namespace
