/*
 * Drives the script-facing OS singleton by calling its bound methods by name, as a script does, so
 * default arguments and Variant conversions are exercised too. Tests cover process execution and
 * its output array, process ids and restart arguments, cached feature answers, entropy, delay
 * checks, warnings for engine-relative paths, and alert output. They also cover key strings, class
 * constants and forwarding of a property to the core OS. Several expectations depend on a Unix
 * host with sh, sleep, cat and /tmp.
 */
#include "core/bind/os_bind.h"

#include "core/error/error_capture.h"
#include "core/io/file_access.h"
#include "core/object/call_by_name.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Stringifies any Variant and converts it to UTF-8 for gtest comparisons.
std::string os_bind_text(const Variant &p_value) {
    return std::string(p_value.stringify().utf8().get_data());
}

// Calls a bound method by name, as a script does; missing arguments take the defaults.
Variant os_call(const char *p_method, std::initializer_list<Variant> p_args = {}) {
    return call_by_name(CoreBind::OS::get_singleton(), p_method, p_args);
}

// Builds the Vector<String> argument lists the bound methods take.
Vector<String> os_bind_strings(std::initializer_list<const char *> p_strings) {
    Vector<String> strings;
    for (const char *s : p_strings) {
        strings.push_back(String::utf8(s));
    }
    return strings;
}

} // namespace

TEST(ScriptOS, ExecuteFillsOnlyTheCallersArray) {
    const Vector<String> args = os_bind_strings({"-c", "echo one; echo two; exit 4"});
    // Called without an output array, execute must still return the child's exit code.
    EXPECT_EQ(os_call("execute", {"sh", args}), Variant(4));
    // The shared default array must stay empty, so output is never written into it.
    EXPECT_TRUE(ClassDB::get_default_array_arg().is_empty());

    Array output;
    output.push_back("earlier");
    // Existing contents are kept: output is appended after "earlier", hence the size of 2.
    EXPECT_EQ(os_call("execute", {"sh", args, output}), Variant(4));
    ASSERT_EQ(output.size(), 2);
    // Both lines of stdout arrive as one string element.
    EXPECT_EQ(os_bind_text(output[1]), "one\ntwo\n");

    Array with_errors;
    // The fourth argument merges stderr into the same output string as stdout.
    os_call("execute", {"sh", os_bind_strings({"-c", "echo out; echo err >&2"}), with_errors, true});
    EXPECT_EQ(os_bind_text(with_errors[0]), "out\nerr\n");
}

TEST(ScriptOS, ProcessesByIdAndArgumentLists) {
    // sleep 10 keeps the child alive long enough for the running check and kill.
    const int pid = os_call("create_process", {"sleep", os_bind_strings({"10"})});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(os_call("is_process_running", {pid}), Variant(true));
    EXPECT_EQ(os_call("kill", {pid}), Variant(OK));

    // Duplicates and order are kept exactly as given.
    os_call("set_restart_on_exit", {true, os_bind_strings({"--b", "--a", "--b"})});
    EXPECT_EQ(os_call("is_restart_on_exit_set"), Variant(true));
    EXPECT_EQ(os_bind_text(os_call("get_restart_on_exit_arguments")), "[\"--b\", \"--a\", \"--b\"]");
    // Turning restart off clears the stored arguments, so the list prints empty.
    os_call("set_restart_on_exit", {false});
    EXPECT_EQ(os_bind_text(os_call("get_restart_on_exit_arguments")), "[]");
}

TEST(ScriptOS, FeatureAnswersAreCached) {
    ::OS *core = ::OS::get_singleton();
    // The first answer for a feature name is remembered.
    EXPECT_EQ(os_call("has_feature", {"cached_feature"}), Variant(false));
    core->set_has_server_feature_callback([](const String &p_feature) { return true; });
    // The callback now answers true, but the cached false is still returned for the same name.
    EXPECT_EQ(os_call("has_feature", {"cached_feature"}), Variant(false));
    // A name never asked before goes to the callback.
    EXPECT_EQ(os_call("has_feature", {"fresh_feature"}), Variant(true));
    core->set_has_server_feature_callback(nullptr);
    // With the callback removed, "threads" is still reported as present.
    EXPECT_EQ(os_call("has_feature", {"threads"}), Variant(true));
}

TEST(ScriptOS, EntropyDelaysAndWarnings) {
    // Zero bytes gives an empty array; 32 gives exactly 32.
    EXPECT_EQ(PackedByteArray(os_call("get_entropy", {0})).size(), 0);
    EXPECT_EQ(PackedByteArray(os_call("get_entropy", {32})).size(), 32);
    {
        ErrorCapture capture;
        // Negative delays each add one report; the microsecond one carries a message, the
        // millisecond one only its condition text.
        os_call("delay_usec", {-1});
        os_call("delay_msec", {-1});
        ASSERT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(
            capture.reports[0].message,
            "Can't sleep for -1 microseconds. The delay provided must be greater than or equal to 0 microseconds.");
        EXPECT_EQ(capture.reports[1].error, "Condition \"p_msec < 0\" is true.");
    }
    // Zero is an accepted delay and is called outside any capture.
    os_call("delay_msec", {0});
    {
        ErrorCapture capture;
        // Engine-relative paths are refused with ERR_UNAVAILABLE and a warning that names the
        // conversion to use.
        EXPECT_EQ(os_call("shell_open", {"res://icon.png"}), Variant(ERR_UNAVAILABLE));
        EXPECT_EQ(os_call("shell_show_in_file_manager", {"user://saves"}), Variant(ERR_UNAVAILABLE));
        ASSERT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
        EXPECT_EQ(capture.reports[0].error,
                  "Attempting to open an URL with the \"res://\" protocol. Use `ProjectSettings.globalize_path()` to "
                  "convert a Zyrel-specific path to a system path before opening it with `OS.shell_open()`.");
        EXPECT_EQ(capture.reports[1].error,
                  "Attempting to explore file path with the \"user://\" protocol. Use "
                  "`ProjectSettings.globalize_path()` to convert a Zyrel-specific path to a system path before "
                  "opening it with `OS.shell_show_in_file_manager()`.");
    }
    // On this host alert writes "Alert!: " plus the text to stderr, which is captured here.
    testing::internal::CaptureStderr();
    os_call("alert", {"Saved."});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Alert!: Saved.\n");
}

TEST(ScriptOS, IdentityKeysThreadsAndConstants) {
    ::Thread::make_main_thread();
    EXPECT_EQ(os_call("get_main_thread_id"), Variant(1));
    EXPECT_EQ(os_call("get_thread_caller_id"), Variant(1));
    EXPECT_EQ(os_call("is_debug_build"), Variant(false));
    EXPECT_EQ(os_bind_text(os_call("get_name")), "Unix");
    // Modifier masks OR into the key code, and the string lists the modifier first.
    EXPECT_EQ(os_bind_text(os_call("get_keycode_string", {int64_t(KeyModifierMask::SHIFT | Key::A)})), "Shift+A");
    // "Command" parses to the META modifier.
    EXPECT_EQ(os_call("find_keycode_from_string", {"Command+Q"}), Variant(int64_t(KeyModifierMask::META | Key::Q)));
    EXPECT_EQ(os_call("is_keycode_unicode", {int64_t(Key::F1)}), Variant(false));
    EXPECT_EQ(os_bind_text(os_call("get_temp_dir")), "/tmp");
    // rfind with position 0 is a prefix test: the dictionary text must start with the physical
    // entry.
    EXPECT_EQ(os_bind_text(os_call("get_memory_info")).rfind("{ \"physical\": ", 0), 0u);

    // The constant's enum name is looked up through ClassDB, not through the OS object.
    EXPECT_EQ(String(ClassDB::get_integer_constant_enum("OS", "SYSTEM_DIR_MUSIC")), "SystemDir");
    EXPECT_EQ(ClassDB::get_integer_constant("OS", "STD_HANDLE_UNKNOWN"), 4);
    EXPECT_EQ(ClassDB::get_integer_constant("OS", "RENDERING_DRIVER_METAL"), 3);

    CoreBind::OS *os = CoreBind::OS::get_singleton();
    // Setting the property on the bound object forwards to the core OS, which is read back
    // directly.
    os->set("low_processor_usage_mode_sleep_usec", 2500);
    EXPECT_EQ(::OS::get_singleton()->get_low_processor_usage_mode_sleep_usec(), 2500);
    EXPECT_EQ(os->get("low_processor_usage_mode_sleep_usec"), Variant(2500));
    // Restores the value so later tests see 10000.
    os->set("low_processor_usage_mode_sleep_usec", 10000);
}

// Scripts get the child's streams as files: what goes in comes back out of cat.
TEST(ScriptOS, ExecuteWithPipeGivesTheChildsStreams) {
    // An empty argument list runs cat on its own, echoing stdin to stdout.
    const Dictionary result = os_call("execute_with_pipe", {String("/bin/cat"), Vector<String>()});
    // The result dictionary has three entries, read below under "stdio" and "pid".
    ASSERT_EQ(result.size(), 3);
    Ref<FileAccess> io = result["stdio"];
    ASSERT_TRUE(io.is_valid());
    EXPECT_TRUE(io->is_class("FileAccess"));
    // The line written to the child's stdin comes back out of its stdout through the same file.
    ASSERT_TRUE(io->store_line("through the pipe"));
    EXPECT_EQ(io->get_line(), "through the pipe");
    // Closing ends cat's input so the process can exit.
    io->close();
    const int64_t pid = result["pid"];
    // Polls at most 500 times, 10 ms apart, which is about five seconds before giving up.
    for (int i = 0; i < 500 && bool(os_call("is_process_running", {pid})); i++) {
        OS::get_singleton()->delay_usec(10000);
    }
    // Since cat exits normally once its input closes, the exit code is 0.
    EXPECT_EQ(int(os_call("get_process_exit_code", {pid})), 0);
}
