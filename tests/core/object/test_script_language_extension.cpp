/*
 * Checks how ScriptLanguageExtension turns the Dictionary and Array answers of an attached script,
 * or of a native extension function, into the engine's records: templates, validation results,
 * completion options, lookup results, debugger stacks, constants and profiling data. One pattern
 * recurs. An element that lacks a required key is skipped with one Continuing report, a missing
 * top-level key makes the call return ERR_UNAVAILABLE, and outputs the caller passes as null are
 * neither requested nor filled. ScriptedLanguage owns a language with an answering instance, and
 * ErrorCapture counts the reports each step raises. Later tests cover cached completion
 * characteristics, the reference kept for a created script, and the order in which ScriptServer
 * drives a language's lifecycle.
 */
#include "forwarding_fixtures.h"
#include "tests/core/error/error_capture.h"

#include <gtest/gtest.h>

// ScriptLanguageExtension: the dictionary answers a language gives and the
// engine records made from them.

namespace {

// language is allocated here and freed in the destructor. It must be declared before answers,
// because members are initialized in declaration order and answers attaches to language.
struct ScriptedLanguage {
    ScriptLanguageExtension *language = memnew(ScriptLanguageExtension);
    AnsweringScriptInstance *answers = attach_answers(language);
    ~ScriptedLanguage() { memdelete(language); }
};

// Builds an untyped Array from Variants in the given order, for answers that mix element types.
Array array_of(std::initializer_list<Variant> p_items) {
    Array array;
    for (const Variant &item : p_items) {
        array.push_back(item);
    }
    return array;
}

// Holds every key get_built_in_templates needs, so a test can erase one key at a time and see that
// element dropped.
Dictionary full_template(const char *p_name) {
    return dict(
        {{"inherit", "Node"}, {"name", p_name}, {"description", "d"}, {"content", "c"}, {"id", 4}, {"origin", 1}});
}

} // namespace

// Constant values are read back from ClassDB. The casing constant is looked up on ScriptLanguage,
// the base class.
TEST(ScriptLanguageExtension, RegistersItsEnumerations) {
    EXPECT_TRUE(ClassDB::is_virtual("ScriptLanguageExtension"));
    bool found = false;
    EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguageExtension", "LOCATION_OTHER_USER_CODE", &found), 512);
    EXPECT_TRUE(found);
    EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguageExtension", "LOOKUP_RESULT_MAX"), 11);
    EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguageExtension", "CODE_COMPLETION_KIND_PLAIN_TEXT"), 9);
    EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguage", "SCRIPT_NAME_CASING_KEBAB_CASE"), 3);
}

// Elements lacking origin, or lacking name and id, are dropped. The third lacks two keys but gives
// one report, for name, so checking an element stops at its first missing key.
TEST(ScriptLanguageExtension, TemplatesSkipElementsMissingAKeyWithOneReportEach) {
    ScriptedLanguage s;
    Dictionary without_origin = full_template("second");
    without_origin.erase("origin");
    Dictionary without_name_and_id = full_template("third");
    without_name_and_id.erase("name");
    without_name_and_id.erase("id");
    s.answers->answers["_get_built_in_templates"] =
        answer_with(array_of({full_template("first"), without_origin, without_name_and_id, full_template("fourth")}));

    ErrorCapture capture;
    Vector<ScriptLanguage::BuiltInTemplate> templates = s.language->get_built_in_templates("Node");
    ASSERT_EQ(templates.size(), 2);
    EXPECT_EQ(templates[0].name, "first");
    EXPECT_EQ(templates[0].inherit, "Node");
    EXPECT_EQ(templates[0].id, 4);
    // The answered origin of 1 is stored as the enum value TEMPLATE_EDITOR.
    EXPECT_EQ(templates[0].origin, ScriptLanguage::TEMPLATE_EDITOR);
    EXPECT_EQ(templates[1].name, "fourth");
    EXPECT_EQ(error_texts(capture), (std::vector<std::string>{
                                        "Condition \"!d.has(\"origin\")\" is true. Continuing.",
                                        "Condition \"!d.has(\"name\")\" is true. Continuing.",
                                    }));
    EXPECT_EQ(capture.reports[0].function, "get_built_in_templates");

    // An answer that is no array gives no templates and no report.
    s.answers->answers["_get_built_in_templates"] = answer_with(3);
    ErrorCapture quiet;
    // The failed conversion of the whole answer is silent, unlike a malformed element inside a
    // valid array.
    EXPECT_TRUE(s.language->get_built_in_templates("Node").is_empty());
    EXPECT_TRUE(quiet.reports.empty());
}

// validate sends four booleans after the code and path, each telling the script whether the
// matching output pointer was given. The answer is then read only into the outputs that are
// non-null.
TEST(ScriptLanguageExtension, ValidateFillsOnlyTheOutputsGiven) {
    ScriptedLanguage s;
    Array flags_seen;
    Dictionary answer = dict(
        {{"valid", false},
         {"functions", array_of({"a", "b"})},
         {"errors", array_of({dict({{"line", 3}, {"column", 4}, {"message", "bad"}}),
                              dict({{"line", 5}, {"message", "no column"}}),
                              dict({{"path", "res://x.zs"}, {"line", "7"}, {"column", 1}, {"message", "m"}})})},
         {"warnings",
          array_of(
              {dict({{"start_line", 1}, {"end_line", 2}, {"code", 9}, {"string_code", "UNUSED"}, {"message", "w"}}),
               "not a dictionary"})},
         {"safe_lines", array_of({4, 4, 8})}});
    // Arguments from index 2 on are the request flags. The first two are the code and the path.
    s.answers->answers["_validate"] = [&](const Variant **p_args, int p_argcount) {
        for (int i = 2; i < p_argcount; i++) {
            flags_seen.push_back(*p_args[i]);
        }
        return Variant(answer);
    };

    List<String> functions;
    functions.push_back("earlier");
    List<ScriptLanguage::ScriptError> errors;
    List<ScriptLanguage::Warning> warnings;
    HashSet<int> safe_lines;
    ErrorCapture capture;
    EXPECT_FALSE(s.language->validate("code", "res://x.zs", &functions, &errors, &warnings, &safe_lines));
    EXPECT_EQ(flags_seen, array_of({true, true, true, true}));
    // functions is appended to, so the earlier entry stays and a and b follow it.
    ASSERT_EQ(functions.size(), 3);
    EXPECT_EQ(functions.back()->get(), "b");
    // The second error lacks column and is skipped. The first has no path and gets an empty one.
    // The third keeps its path and turns its line string "7" into 7.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.front()->get().path, String());
    EXPECT_EQ(errors.front()->get().column, 4);
    EXPECT_EQ(errors.back()->get().path, "res://x.zs");
    EXPECT_EQ(errors.back()->get().line, 7);
    // The string element is skipped with the start_line report, so only the full warning is kept.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.front()->get().string_code, "UNUSED");
    // The duplicate 4 collapses in the HashSet, leaving 4 and 8.
    EXPECT_EQ(safe_lines.size(), 2u);
    EXPECT_EQ(error_texts(capture), (std::vector<std::string>{
                                        "Condition \"!err.has(\"column\")\" is true. Continuing.",
                                        "Condition \"!warn.has(\"start_line\")\" is true. Continuing.",
                                    }));

    // Without outputs nothing is read, so a malformed answer reports nothing.
    flags_seen.clear();
    ErrorCapture quiet;
    EXPECT_FALSE(s.language->validate("code"));
    // With every output omitted, all four request flags are false.
    EXPECT_EQ(flags_seen, array_of({false, false, false, false}));
    EXPECT_TRUE(quiet.reports.empty());

    // Without "valid" the result is false and no output is touched.
    answer.erase("valid");
    List<ScriptLanguage::ScriptError> untouched;
    EXPECT_FALSE(s.language->validate("code", "", nullptr, &untouched));
    EXPECT_TRUE(untouched.is_empty());
}

// complete_code appends one option per valid Dictionary after the caller's existing entries. It
// keeps icon only when it is a Resource, and reads matches only when the flat array holds whole
// pairs.
TEST(ScriptLanguageExtension, CompletionOptionsAndTheRequiredTopLevelKeys) {
    ScriptedLanguage s;
    Ref<Resource> icon;
    icon.instantiate();
    Dictionary option = dict({{"kind", 42},
                              {"display", "get_name"},
                              {"insert_text", "get_name()"},
                              {"font_color", Color(1, 0, 0)},
                              {"icon", icon},
                              {"default_value", 3},
                              {"location", 512},
                              {"matches", PackedInt32Array({0, 2, 5, 1})}});
    // odd_matches carries three numbers, an odd count, so that element is dropped with a report.
    Dictionary odd_matches = option.duplicate();
    odd_matches["matches"] = PackedInt32Array({0, 2, 5});
    Dictionary no_location = option.duplicate();
    no_location.erase("location");
    Dictionary number_icon = option.duplicate();
    number_icon["icon"] = 5;
    number_icon.erase("matches");
    Dictionary answer = dict({{"result", OK},
                              {"options", array_of({option, odd_matches, no_location, "text", number_icon})},
                              {"force", true},
                              {"call_hint", "hint"}});
    s.answers->answers["_complete_code"] = [&answer](const Variant **, int) { return Variant(answer); };

    List<ScriptLanguage::CodeCompletionOption> options;
    options.push_back(ScriptLanguage::CodeCompletionOption());
    bool force = false;
    String hint;
    ErrorCapture capture;
    EXPECT_EQ(s.language->complete_code("code", "path", nullptr, &options, force, hint), OK);
    // The existing entry, option and number_icon remain. odd_matches, no_location and the plain
    // string are each skipped with one report.
    ASSERT_EQ(options.size(), 3);
    const ScriptLanguage::CodeCompletionOption &first = nth(options, 1);
    EXPECT_EQ(int(first.kind), 42);
    EXPECT_EQ(first.icon, icon);
    EXPECT_EQ(first.location, 512);
    ASSERT_EQ(first.matches.size(), 2);
    // The flat array 0, 2, 5, 1 is read as pairs, so the second pair is (5, 1).
    EXPECT_EQ(first.matches[1], (Pair<int, int>(5, 1)));
    // A newly built option is marked dirty, so its characteristics are computed on first use.
    EXPECT_TRUE(first.characteristics_dirty);
    // The icon 5 is no resource, so the option keeps a null icon. With matches erased, its match
    // list stays empty.
    EXPECT_TRUE(nth(options, 2).icon.is_null());
    EXPECT_TRUE(nth(options, 2).matches.is_empty());
    EXPECT_TRUE(force);
    EXPECT_EQ(hint, "hint");
    EXPECT_EQ(error_texts(capture), (std::vector<std::string>{
                                        "Condition \"matches.size() & 1\" is true. Continuing.",
                                        "Condition \"!op.has(\"location\")\" is true. Continuing.",
                                        "Condition \"!op.has(\"kind\")\" is true. Continuing.",
                                    }));

    // "call_hint" missing: options and force are written, then ERR_UNAVAILABLE.
    answer = dict({{"result", OK}, {"options", array_of({option})}, {"force", false}});
    options.clear();
    force = true;
    ErrorCapture missing_hint;
    EXPECT_EQ(s.language->complete_code("code", "path", nullptr, &options, force, hint), ERR_UNAVAILABLE);
    EXPECT_EQ(options.size(), 1);
    EXPECT_FALSE(force);
    EXPECT_EQ(missing_hint.single_error(), "Condition \"!ret.has(\"call_hint\")\" is true. Returning: ERR_UNAVAILABLE");

    // No "result": nothing is read or reported.
    answer = dict({{"options", array_of({option})}, {"force", false}, {"call_hint", "x"}});
    options.clear();
    ErrorCapture no_result;
    EXPECT_EQ(s.language->complete_code("code", "path", nullptr, &options, force, hint), ERR_UNAVAILABLE);
    EXPECT_TRUE(options.is_empty());
    // hint still holds the value written by the first call, because this call wrote nothing.
    EXPECT_EQ(hint, "hint");
    EXPECT_TRUE(no_result.reports.empty());
}

// Only result and type are required. Every other field of the caller's result is reset to its
// default, so stale values such as class_name and location do not survive a new lookup.
TEST(ScriptLanguageExtension, LookupNeedsResultAndTypeAndDefaultsTheRest) {
    ScriptedLanguage s;
    Dictionary answer = dict({{"result", OK}, {"type", 1}});
    s.answers->answers["_lookup_code"] = [&answer](const Variant **, int) { return Variant(answer); };
    ScriptLanguage::SymbolLookupResult result;
    result.class_name = "stale";
    result.location = 9;
    EXPECT_EQ(s.language->lookup_code("c", "s", "p", nullptr, result), OK);
    // The answered type 1 is stored as LOOKUP_RESULT_CLASS.
    EXPECT_EQ(result.type, ScriptLanguage::LOOKUP_RESULT_CLASS);
    EXPECT_EQ(result.class_name, String());
    // location falls back to -1 when the answer gives none.
    EXPECT_EQ(result.location, -1);
    EXPECT_TRUE(result.script.is_null());

    Ref<Resource> not_script;
    not_script.instantiate();
    answer = dict({{"result", OK}, {"type", 3}, {"value", 3.5}, {"script", not_script}, {"is_bitfield", true}});
    EXPECT_EQ(s.language->lookup_code("c", "s", "p", nullptr, result), OK);
    // value is stored as the String form of the answered Variant. A Resource that is no Script
    // leaves script null.
    EXPECT_EQ(result.value, String(Variant(3.5)));
    EXPECT_TRUE(result.script.is_null());
    EXPECT_TRUE(result.is_bitfield);

    answer = dict({{"result", OK}});
    result.class_name = "kept";
    ErrorCapture capture;
    // type is missing, so the method returns before writing anything, and class_name keeps its
    // value.
    EXPECT_EQ(s.language->lookup_code("c", "s", "p", nullptr, result), ERR_UNAVAILABLE);
    EXPECT_EQ(result.class_name, "kept");
    EXPECT_EQ(capture.single_error(), "Condition \"!ret.has(\"type\")\" is true. Returning: ERR_UNAVAILABLE");
}

// With no answer, auto_indent_code leaves the code as it is and reports only once across two
// calls. Once a script answers, the answer replaces the code, here the integer 12 in its string
// form.
TEST(ScriptLanguageExtension, UnansweredIndentationKeepsTheCode) {
    ScriptLanguageExtension *language = memnew(ScriptLanguageExtension);
    String code = "func f():\npass";
    ErrorCapture capture;
    language->auto_indent_code(code, 0, 1);
    EXPECT_EQ(code, "func f():\npass");
    language->auto_indent_code(code, 0, 1);
    EXPECT_EQ(capture.reports.size(), 1u);

    // The answers are attached after the language is built, and the next call already uses them.
    AnsweringScriptInstance *answers = attach_answers(language);
    answers->answers["_auto_indent_code"] = answer_with(12);
    language->auto_indent_code(code, 0, 1);
    EXPECT_EQ(code, "12");
    // The language was made with memnew in this test, so the test frees it.
    memdelete(language);
}

// Locals and globals fill only the outputs given. A null names pointer still lets values be
// filled, and the empty globals Dictionary adds nothing to either list, so values stays at 2.
TEST(ScriptLanguageExtension, DebuggerAnswersBecomeListsAndStacks) {
    ScriptedLanguage s;
    s.answers->answers["_debug_get_stack_level_locals"] =
        answer_with(dict({{"locals", PackedStringArray({"a", "b"})}, {"values", array_of({1, 2})}}));
    s.answers->answers["_debug_get_globals"] = answer_with(Dictionary());
    s.answers->answers["_debug_get_current_stack_info"] = answer_with(
        array_of({dict({{"file", "a.zs"}, {"func", "f"}}), dict({{"file", "b.zs"}, {"func", "g"}, {"line", 4}})}));

    List<String> names;
    List<Variant> values;
    s.language->debug_get_stack_level_locals(0, nullptr, &values);
    EXPECT_TRUE(names.is_empty());
    EXPECT_EQ(values.size(), 2);
    s.language->debug_get_globals(&names, &values);
    EXPECT_TRUE(names.is_empty());
    EXPECT_EQ(values.size(), 2);

    ErrorCapture capture;
    // The first stack entry lacks line and is skipped with a report, leaving only b.zs.
    Vector<ScriptLanguage::StackInfo> stack = s.language->debug_get_current_stack_info();
    ASSERT_EQ(stack.size(), 1);
    EXPECT_EQ(stack[0].file, "b.zs");
    EXPECT_EQ(stack[0].line, 4);
    EXPECT_EQ(capture.single_error(), "Condition \"!d.has(\"line\")\" is true. Continuing.");
}

// The method reads integer keys 0 up to the Dictionary's size. PI, inserted second but stored at
// key 0, therefore comes out first.
TEST(ScriptLanguageExtension, PublicConstantsAreReadAtIntegerKeys) {
    ScriptedLanguage s;
    Dictionary by_index;
    by_index[1] = dict({{"name", "TAU"}, {"value", 6.28}});
    by_index[0] = dict({{"name", "PI"}, {"value", 3.14}});
    s.answers->answers["_get_public_constants"] = answer_with(by_index);
    List<Pair<String, Variant>> constants;
    s.language->get_public_constants(&constants);
    ASSERT_EQ(constants.size(), 2);
    EXPECT_EQ(constants.front()->get().first, "PI");
    EXPECT_EQ(constants.back()->get().first, "TAU");

    // Keyed by name, index 0 is absent. The lookup yields an entry without name, which is skipped
    // with a report.
    Dictionary by_name = dict({{"PI", dict({{"name", "PI"}, {"value", 3.14}})}});
    s.answers->answers["_get_public_constants"] = answer_with(by_name);
    constants.clear();
    ErrorCapture capture;
    s.language->get_public_constants(&constants);
    EXPECT_TRUE(constants.is_empty());
    EXPECT_EQ(capture.single_error(), "Condition \"!d.has(\"name\")\" is true. Continuing.");
    EXPECT_EQ(by_name.size(), 1); // Looking up index 0 added no key.
}

// Without name, the method returns an empty String and writes no output, even though base_type is
// present. With name, each output is written only when the answer has its key and the caller
// passed its pointer.
TEST(ScriptLanguageExtension, GlobalClassNameFillsOnlyGivenOutputs) {
    ScriptedLanguage s;
    Dictionary answer = dict({{"base_type", "Node"}});
    s.answers->answers["_get_global_class_name"] = [&answer](const Variant **, int) { return Variant(answer); };
    String base = "unchanged";
    EXPECT_EQ(s.language->get_global_class_name("res://a.zs", &base), String());
    EXPECT_EQ(base, "unchanged");

    answer = dict({{"name", "Player"}, {"base_type", "Node"}, {"is_tool", true}});
    bool is_tool = false;
    bool is_abstract = true;
    EXPECT_EQ(s.language->get_global_class_name("res://a.zs", &base, nullptr, &is_abstract, &is_tool), "Player");
    EXPECT_EQ(base, "Node");
    EXPECT_TRUE(is_tool);
    EXPECT_TRUE(is_abstract); // No key: untouched.
}

namespace {

// Writes two records through the raw pointer and answers how many it wrote.
void native_profiling_data(void *, const void *const *p_args, void *r_ret) {
    // Each argument arrives as a pointer to its value: the first points to the records pointer,
    // the second to the capacity.
    ScriptLanguage::ProfilingInfo *records = *static_cast<ScriptLanguage::ProfilingInfo *const *>(p_args[0]);
    const int64_t capacity = *static_cast<const int64_t *>(p_args[1]);
    int64_t written = 0;
    // Writes at most two records and never more than the capacity.
    for (; written < 2 && written < capacity; written++) {
        records[written].call_count = uint64_t(10 + written);
    }
    *static_cast<int64_t *>(r_ret) = written;
}

} // namespace

// A native extension function receives the buffer pointer itself and writes records in place. A
// script receives the address as an integer.
TEST(ScriptLanguageExtension, ProfilingRecordsTravelAsARawPointer) {
    FakeExtensionClass extension("ProfilingLanguage", "ScriptLanguageExtension");
    extension.functions["_profiling_get_frame_data"] = &native_profiling_data;
    ScriptLanguageExtension *language = memnew(ScriptLanguageExtension);
    extension.adopt(language);
    ScriptLanguage::ProfilingInfo records[3];
    // Two of the three records are written, and the third keeps its zero default.
    EXPECT_EQ(language->profiling_get_frame_data(records, 3), 2);
    EXPECT_EQ(records[1].call_count, 11u);
    EXPECT_EQ(records[2].call_count, 0u);

    // A script receives the address as an integer.
    AnsweringScriptInstance *answers = attach_answers(language);
    // Answers with the capacity it was given, 3, which becomes the return value.
    answers->answers["_profiling_get_accumulated_data"] = [&records](const Variant **p_args, int) {
        EXPECT_EQ(uint64_t(*p_args[0]), uint64_t(uintptr_t(records)));
        return Variant(int64_t(*p_args[1]));
    };
    EXPECT_EQ(language->profiling_get_accumulated_data(records, 3), 3);
    memdelete(language);
}

// get_option_characteristics builds a comparison key from the display text, the match pairs and
// the typed text, then returns that same key while the option is not marked dirty. An empty typed
// text gives a key holding only the location.
TEST(ScriptLanguageExtension, CompletionCharacteristicsAreComputedOnceUntilMarkedDirty) {
    struct Case {
        const char *display;
        std::vector<Pair<int, int>> matches;
        const char *base;
        Array expected;
    };
    const int other = ScriptLanguage::LOCATION_OTHER;
    const Case cases[] = {
        {"GetName", {{0, 3}, {3, 4}}, "getname", array_of({2, 0, 2, other, 0})},
        {"my_get", {{3, 3}}, "get", array_of({1, 1, 0, other, 3})},
        {"anything", {{0, 1}}, "", array_of({other})},
    };
    for (const Case &c : cases) {
        ScriptLanguage::CodeCompletionOption option;
        option.display = c.display;
        for (const Pair<int, int> &match : c.matches) {
            option.matches.push_back(match);
        }
        EXPECT_EQ(option.get_option_characteristics(c.base), c.expected) << c.display;
        // Cached: another typed text gives the same key until the producer marks it dirty.
        EXPECT_EQ(option.get_option_characteristics("zzz"), c.expected) << c.display;
    }

    // A default option is dirty, so reading the cached key before it has been computed raises a
    // report.
    ScriptLanguage::CodeCompletionOption dirty;
    ErrorCapture capture;
    dirty.get_option_cached_characteristics();
    EXPECT_EQ(capture.single_error(), "Characteristics are not up to date.");
}

// create_script returns a raw Script pointer, so the language keeps its own reference to the
// answered script. Without it, the script would be freed once the answer Variant goes away.
TEST(ScriptLanguageExtension, CreatedScriptOutlivesTheScriptsAnswer) {
    ScriptedLanguage s;
    ObjectID created;
    s.answers->answers["_create_script"] = [&created](const Variant **, int) {
        // The answer holds the only reference.
        Ref<ScriptExtension> fresh;
        fresh.instantiate();
        created = fresh->get_instance_id();
        return Variant(fresh);
    };
    Script *script = s.language->create_script();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(ObjectDB::get_instance(created), script);
    Ref<Script> taken(script);
    // One reference is the one the language keeps, the other is taken.
    EXPECT_EQ(taken->get_reference_count(), 2);

    // The next answer releases the kept one; a non-script answer gives null.
    s.answers->answers["_create_script"] = answer_with(memnew(RefCounted));
    EXPECT_EQ(s.language->create_script(), nullptr);
    // Only taken remains, so the script now lives on that reference alone.
    EXPECT_EQ(taken->get_reference_count(), 1);
}

// ScriptServer calls the language's lifecycle virtuals. calls records every virtual invoked, and
// the loop keeps the four lifecycle ones to check their order.
TEST(ScriptLanguageExtension, TheScriptServerDrivesAScriptedLanguage) {
    ScriptedLanguage s;
    std::vector<std::string> calls;
    s.answers->calls = &calls;
    s.answers->answers["_get_name"] = answer_with("Scripted");
    s.answers->answers["_get_type"] = answer_with("ScriptedScript");
    s.answers->answers["_get_extension"] = answer_with("sc");
    s.answers->answers["_init"] = answer_with(Variant());
    s.answers->answers["_thread_enter"] = answer_with(Variant());
    s.answers->answers["_thread_exit"] = answer_with(Variant());
    s.answers->answers["_finish"] = answer_with(Variant());

    ASSERT_EQ(ScriptServer::register_language(s.language), OK);
    ScriptServer::init_languages();
    ScriptServer::thread_enter();
    ScriptServer::thread_enter(); // Once per thread until the matching exit.
    ScriptServer::thread_exit();
    ScriptServer::finish_languages();
    ScriptServer::unregister_language(s.language);

    std::vector<std::string> lifecycle;
    for (const std::string &call : calls) {
        if (call == "_init" || call == "_thread_enter" || call == "_thread_exit" || call == "_finish") {
            lifecycle.push_back(call);
        }
    }
    // The second thread_enter on the same thread adds no call, so each hook appears exactly once.
    EXPECT_EQ(lifecycle, (std::vector<std::string>{"_init", "_thread_enter", "_thread_exit", "_finish"}));
}
