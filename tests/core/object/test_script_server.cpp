/*
 * Exercises ScriptServer's static language registry and global class table through TestLanguage
 * objects, which count the calls the server forwards to them. Languages are registered into packed
 * slots and pass through init_languages and finish_languages. They receive thread enter and exit
 * calls only between those two, and they supply the stack frames behind capture_script_backtraces.
 * ErrorCapture collects the error report each misuse must produce. After each test the fixture
 * finishes, unregisters and deletes every language it made.
 */
#include "core/error/error_capture.h"
#include "object_test_classes.h"
#include "script_test_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class ScriptLanguagesTest : public testing::Test {
protected:
    // Every language made by make_language, whether its registration succeeded or not, so TearDown
    // can free it.
    std::vector<TestLanguage *> languages;

    TestLanguage *make_language(const char *p_name, const char *p_extension, const char *p_type) {
        TestLanguage *language = memnew(TestLanguage);
        language->name = p_name;
        language->extension = p_extension;
        language->type = p_type;
        languages.push_back(language);
        return language;
    }
    // Finishing runs while the languages are still in their slots. Refused or already removed
    // languages are passed to unregister_language as well, which answers ERR_DOES_NOT_EXIST for
    // one no longer registered, as the first test shows.
    void TearDown() override {
        ScriptServer::finish_languages();
        for (TestLanguage *language : languages) {
            ScriptServer::unregister_language(language);
            memdelete(language);
        }
    }
};

// Converts to std::string so gtest can compare and print the text.
std::string text(const String &p_string) {
    return p_string.utf8().get_data();
}

TEST_F(ScriptLanguagesTest, RegistrationRefusesDuplicatesAndKeepsSlotsPacked) {
    TestLanguage *a = make_language("A", "a", "TA");
    TestLanguage *b = make_language("B", "b", "TB");
    TestLanguage *c = make_language("C", "c", "TC");
    ASSERT_EQ(ScriptServer::register_language(a), OK);
    ASSERT_EQ(ScriptServer::register_language(b), OK);
    ASSERT_EQ(ScriptServer::register_language(c), OK);

    ErrorCapture capture;
    // The extension is tested first, even when the name collides as well.
    EXPECT_EQ(ScriptServer::register_language(make_language("A", "a", "X")), ERR_ALREADY_EXISTS);
    // With a fresh extension a repeated name is refused, and the next call repeats only the type.
    // The three messages below show the checks run extension, then name, then type.
    EXPECT_EQ(ScriptServer::register_language(make_language("B", "z", "Y")), ERR_ALREADY_EXISTS);
    EXPECT_EQ(ScriptServer::register_language(make_language("Q", "q", "TC")), ERR_ALREADY_EXISTS);
    // A null language is refused too and produces the fourth report.
    EXPECT_EQ(ScriptServer::register_language(nullptr), ERR_INVALID_PARAMETER);
    ASSERT_EQ(capture.reports.size(), 4u);
    EXPECT_EQ(capture.reports[0].message, "A script language with extension 'a' is already registered.");
    EXPECT_EQ(capture.reports[1].message, "A script language with name 'B' is already registered.");
    EXPECT_EQ(capture.reports[2].message, "A script language with type 'TC' is already registered.");

    // Removing a from slots [a, b, c] moves the last language into the freed slot, giving [c, b].
    // A second removal of the same language finds nothing.
    EXPECT_EQ(ScriptServer::unregister_language(a), OK);
    EXPECT_EQ(ScriptServer::unregister_language(a), ERR_DOES_NOT_EXIST);
    ASSERT_EQ(ScriptServer::get_language_count(), 2);
    EXPECT_EQ(ScriptServer::get_language(0), c) << "the last language fills the hole";
    EXPECT_EQ(ScriptServer::get_language(1), b);
    // Reading past the count returns nullptr and reports one error.
    capture.reports.clear();
    EXPECT_EQ(ScriptServer::get_language(2), nullptr);
    EXPECT_EQ(capture.reports.size(), 1u);
}

TEST_F(ScriptLanguagesTest, SixteenLanguagesAtMost) {
    for (int i = 0; i < ScriptServer::MAX_LANGUAGES; i++) {
        // Ids "0", "1", … keep every name, extension and type distinct, so only the slot limit can
        // refuse the extra language.
        const std::string id = std::to_string(i);
        ASSERT_EQ(ScriptServer::register_language(make_language(id.c_str(), id.c_str(), id.c_str())), OK);
    }
    ErrorCapture capture;
    EXPECT_EQ(ScriptServer::register_language(make_language("x", "x", "x")), ERR_UNAVAILABLE);
    EXPECT_EQ(capture.reports[0].message, "Script languages limit has been reach, cannot register more.");
}

TEST_F(ScriptLanguagesTest, LanguagesLiveBetweenInitAndFinishAndThreadsEnterOnce) {
    TestLanguage *a = make_language("A", "a", "TA");
    ScriptServer::register_language(a);
    // Before init_languages the server is not ready, so this thread's enter is not passed on.
    std::thread early([]() { ScriptServer::thread_enter(); });
    early.join();
    EXPECT_EQ(a->thread_enters, 0) << "not ready yet";

    ScriptServer::init_languages();
    EXPECT_EQ(a->inits, 1);
    TestLanguage *late = make_language("L", "l", "TL");
    ScriptServer::register_language(late);
    EXPECT_EQ(late->inits, 1) << "registered while ready: initialised at once";

    // One thread entering twice is forwarded once, and its single exit once.
    std::thread worker([]() {
        ScriptServer::thread_enter();
        ScriptServer::thread_enter();
        ScriptServer::thread_exit();
    });
    worker.join();
    EXPECT_EQ(a->thread_enters, 1);
    EXPECT_EQ(a->thread_exits, 1);

    // After finish_languages, capturing backtraces yields none.
    ScriptServer::finish_languages();
    EXPECT_EQ(a->finishes, 1);
    EXPECT_TRUE(ScriptServer::capture_script_backtraces().is_empty());
}

TEST_F(ScriptLanguagesTest, GlobalClassesRefuseCyclesAndSortByName) {
    // The arguments are the class name, its base, its language, its path and two flags. C's native
    // base is found by walking from C to B to Node.
    ScriptServer::add_global_class("B", "Node", "TestScript", "res://b.ts", false, false);
    ScriptServer::add_global_class("C", "B", "TestScript", "res://c.ts", false, false);
    EXPECT_EQ(ScriptServer::get_global_class_native_base("C"), StringName("Node"));
    EXPECT_EQ(text(ScriptServer::get_global_class_path("C")), "res://c.ts");

    // Y's chain of global bases ends in X, so X may not extend Y.
    ScriptServer::add_global_class("Y", "X", "TestScript", "res://y.ts", false, false);
    ErrorCapture capture;
    // A class naming itself as base is refused as a cycle too. Both refusals report, and X stays
    // unregistered.
    ScriptServer::add_global_class("X", "X", "TestScript", "res://x.ts", false, false);
    ScriptServer::add_global_class("X", "Y", "TestScript", "res://x.ts", false, false);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].message, "Cyclic inheritance in script class.");
    EXPECT_FALSE(ScriptServer::is_global_class("X"));

    ScriptServer::add_global_class("b", "Node", "TestScript", "res://lb.ts", false, false);
    ScriptServer::add_global_class("a", "Node", "TestScript", "res://la.ts", false, false);
    // get_global_class_list appends, so the "z" already present stays first. The names after it
    // are sorted with capitals before lower-case letters, as in character-code order.
    LocalVector<StringName> names;
    names.push_back("z");
    ScriptServer::get_global_class_list(names);
    std::vector<std::string> listed;
    for (const StringName &name : names) {
        listed.push_back(text(name));
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"z", "B", "C", "Y", "a", "b"}));

    capture.reports.clear();
    // A missing class gives an empty path and one error report.
    EXPECT_EQ(text(ScriptServer::get_global_class_path("missing")), "");
    EXPECT_EQ(capture.single_error(), "Condition \"!global_classes.has(p_class)\" is true. Returning: String()");
    ScriptServer::init_languages(); // Starts from an empty table.
    EXPECT_FALSE(ScriptServer::is_global_class("B"));
}

TEST_F(ScriptLanguagesTest, BacktracesFormatTheStackAndKeepVariablesOnRequest) {
    // Two frames: one with a file and line, one with neither, whose formatted line drops the
    // parenthesised location.
    TestLanguage *language = make_language("TestScript", "ts", "TestScript");
    language->stack.push_back({"res://main.ts", "_ready", 12});
    language->stack.push_back({"", "<anonymous>", 3});
    ScriptServer::register_language(language);
    ScriptServer::init_languages();

    Vector<Ref<ScriptBacktrace>> plain = ScriptServer::capture_script_backtraces();
    ASSERT_EQ(plain.size(), 1);
    const Ref<ScriptBacktrace> &trace = plain[0];
    EXPECT_EQ(text(trace->format()), "TestScript backtrace (most recent call first):\n"
                                     "    [0] _ready (res://main.ts:12)\n"
                                     "    [1] <anonymous>");
    // format(2, 3) indents the header by 2 spaces and each frame by 2 + 3 = 5, against 0 and 4
    // with no arguments above.
    EXPECT_EQ(text(trace->format(2, 3)), "  TestScript backtrace (most recent call first):\n"
                                         "     [0] _ready (res://main.ts:12)\n"
                                         "     [1] <anonymous>");
    EXPECT_EQ(text(trace->to_string()), text(trace->format()));
    // A capture without variables leaves every frame with no locals.
    EXPECT_EQ(trace->get_local_variable_count(0), 0);

    ErrorCapture capture;
    // A frame index past the two frames gives -1, and a bad variable index gives a String Variant.
    // Each reports once.
    EXPECT_EQ(trace->get_frame_line(2), -1);
    EXPECT_EQ(trace->get_local_variable_value(0, 0).get_type(), Variant::STRING) << "a string, not nil";
    EXPECT_EQ(capture.reports.size(), 2u);
    capture.reports.clear();

    // Passing true keeps variables. The names and values checked here are the ones the test
    // language supplies.
    Vector<Ref<ScriptBacktrace>> full = ScriptServer::capture_script_backtraces(true);
    const Ref<ScriptBacktrace> &rich = full[0];
    EXPECT_EQ(text(rich->get_global_variable_name(0)), "VERSION");
    EXPECT_EQ(int64_t(rich->get_global_variable_value(0)), 3);
    EXPECT_EQ(text(rich->get_local_variable_name(1, 0)), "local_1");
    EXPECT_EQ(int64_t(rich->get_local_variable_value(1, 0)), 10);
    EXPECT_EQ(rich->get_member_variable_count(0), 1) << "pairs stop at the shorter list";
    EXPECT_TRUE(capture.reports.empty());

    // Made through the class database: nothing in it.
    Ref<ScriptBacktrace> empty = Object::cast_to<ScriptBacktrace>(ClassDB::instantiate("ScriptBacktrace"));
    ASSERT_TRUE(empty.is_valid());
    // An empty backtrace formats to an empty string, with no header line.
    EXPECT_TRUE(empty->is_empty());
    EXPECT_EQ(text(empty->format()), "");
}

} // namespace
