/*
 * Tests how ScriptLanguageExtension's wrapper methods, such as get_name, reach an implementation.
 * A wrapper asks an attached script instance first, then the function of the object's extension
 * class (a FakeExtensionClass). It stores the lookup result in a per-object atomic slot
 * _zyvirtual__<method>_cache: nullptr means not yet looked up, and ZYVIRTUAL_NOT_PROVIDED means
 * looked up and missing. Native functions receive the instance pointer given to adopt, an array of
 * pointers to the arguments and a pointer to the result. The fake counts its by-name and hashed
 * lookups, which is how the tests see when a slot gets filled.
 */
#include "forwarding_fixtures.h"
#include "tests/core/error/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The call protocol of script-overridable virtuals, driven through
// ScriptLanguageExtension: script first, then the extension class, then the
// one-time report of a required virtual.

namespace {

// Owns one ScriptLanguageExtension for a scope. Declared after a FakeExtensionClass, it is
// destroyed first, so the object goes before its extension class.
struct LanguageObject {
    ScriptLanguageExtension *object = memnew(ScriptLanguageExtension);
    ~LanguageObject() { memdelete(object); }
};

// The result pointer refers to a constructed String, which is assigned to.
void native_name(void *, const void *const *, void *r_ret) {
    *static_cast<String *>(r_ret) = "Native";
}

// Writes 2 into a one-byte result slot used for a bool virtual.
void native_byte_two(void *, const void *const *, void *r_ret) {
    *static_cast<uint8_t *>(r_ret) = 2;
}

// 0x100000005 sets bit 32 with 5 below it, so a wrapper returning int reads 5.
void native_wide_int(void *, const void *const *, void *r_ret) {
    *static_cast<int64_t *>(r_ret) = 0x100000005LL;
}

// _find_function(String, String) -> int: the two texts' lengths summed, read from the argument slots.
void native_find_function(void *p_instance, const void *const *p_args, void *r_ret) {
    // The result is name length × 100 + code length + the int behind the instance pointer. "abc",
    // "12345" and 7 give 3 × 100 + 5 + 7 = 312.
    const String &name = *static_cast<const String *>(p_args[0]);
    const String &code = *static_cast<const String *>(p_args[1]);
    *static_cast<int64_t *>(r_ret) = name.length() * 100 + code.length() + *static_cast<int *>(p_instance);
}

} // namespace

// Two objects of one class and three calls produce a single report, raised from the generated
// _zyvirtual__get_name_call without an editor notification. Each call still returns an empty
// String.
TEST(ScriptVirtualForwarding, RequiredVirtualReportsOnceForTheWholeProcess) {
    LanguageObject first;
    LanguageObject second;
    ErrorCapture capture;
    EXPECT_EQ(first.object->get_name(), String());
    EXPECT_EQ(first.object->get_name(), String());
    EXPECT_EQ(second.object->get_name(), String());
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].function, "_zyvirtual__get_name_call");
    EXPECT_EQ(capture.reports[0].error,
              "Required virtual method ScriptLanguageExtension::_get_name must be overridden before calling.");
    EXPECT_FALSE(capture.reports[0].editor_notify);

    // Each virtual has its own flag.
    EXPECT_EQ(first.object->get_type(), String());
    EXPECT_EQ(first.object->get_type(), String());
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[1].error,
              "Required virtual method ScriptLanguageExtension::_get_type must be overridden before calling.");
}

// Virtuals not marked required return their defaults, an empty delimiter list and snake case, and
// report nothing.
TEST(ScriptVirtualForwarding, OptionalVirtualsAnswerTheirDefaultsSilently) {
    LanguageObject language;
    ErrorCapture capture;
    EXPECT_TRUE(language.object->get_doc_comment_delimiters().is_empty());
    EXPECT_EQ(language.object->preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
    EXPECT_TRUE(capture.reports.empty());
}

TEST(ScriptVirtualForwarding, TheScriptAnswersBeforeTheExtensionClass) {
    // The fake takes its class name and parent. adopt makes the object an instance of it, and
    // attach_answers gives the object a script whose answers map method names to results.
    FakeExtensionClass extension("ScriptedNativeLanguage", "ScriptLanguageExtension");
    extension.functions["_get_name"] = &native_name;
    LanguageObject language;
    extension.adopt(language.object);
    AnsweringScriptInstance *script = attach_answers(language.object);
    script->answers["_get_name"] = answer_with("FromScript");

    ErrorCapture capture;
    EXPECT_EQ(language.object->get_name(), "FromScript");
    // The extension was not asked, so its slot was never filled.
    EXPECT_EQ(extension.by_name_lookups.load(), 0);
    EXPECT_EQ(language.object->_zyvirtual__get_name_cache.load(), nullptr);

    // Without the script's method the extension answers, without a report.
    script->answers.clear();
    EXPECT_EQ(language.object->get_name(), "Native");
    // One by-name lookup, made on this first native call, fills the slot.
    EXPECT_EQ(extension.by_name_lookups.load(), 1);
    EXPECT_TRUE(capture.reports.empty());
}

TEST(ScriptVirtualForwarding, CacheSlotIsFilledOncePerObjectAndANotProvidedAnswerIsFinal) {
    FakeExtensionClass extension("CachingLanguage", "ScriptLanguageExtension");
    extension.functions["_get_name"] = &native_name;
    LanguageObject language;
    extension.adopt(language.object);
    EXPECT_EQ(language.object->get_class_name(), StringName("CachingLanguage"));

    // The slot starts at nullptr. The first call looks up by name and stores the function pointer,
    // and later calls reuse it, so the lookup count stays 1.
    EXPECT_EQ(language.object->_zyvirtual__get_name_cache.load(), nullptr);
    EXPECT_EQ(language.object->get_name(), "Native");
    EXPECT_EQ(language.object->_zyvirtual__get_name_cache.load(), reinterpret_cast<void *>(&native_name));
    language.object->get_name();
    EXPECT_EQ(extension.by_name_lookups.load(), 1);

    {
        ErrorCapture capture;
        // The missing virtual is looked up once (count 1 → 2) and its slot set to
        // ZYVIRTUAL_NOT_PROVIDED. The second call neither looks up again nor reports again.
        EXPECT_EQ(language.object->get_type(), String());
        EXPECT_EQ(language.object->get_type(), String());
        EXPECT_EQ(language.object->_zyvirtual__get_type_cache.load(), ZYVIRTUAL_NOT_PROVIDED);
        EXPECT_EQ(extension.by_name_lookups.load(), 2);
        // The report names the object's own class.
        EXPECT_EQ(capture.single_error(),
                  "Required virtual method CachingLanguage::_get_type must be overridden before calling.");
    }

    // A new object of the class looks up again.
    LanguageObject other;
    // The slot belongs to the object, not the class, so the other object pays its own lookup
    // (count 2 → 3).
    extension.adopt(other.object);
    EXPECT_EQ(other.object->get_name(), "Native");
    EXPECT_EQ(extension.by_name_lookups.load(), 3);

    // Objects without an extension class never fill their slots.
    LanguageObject plain;
    // Catches any report from the plain object's call to the required virtual.
    ErrorCapture quiet;
    plain.object->get_name();
    EXPECT_EQ(plain.object->_zyvirtual__get_name_cache.load(), nullptr);
}

TEST(ScriptVirtualForwarding, HashedLookupsReceiveTheSignatureHashAndAreFinal) {
    // The third argument makes the fake answer hashed lookups. It records each hash it is given
    // and returns null here.
    FakeExtensionClass extension("HashedLanguage", "ScriptLanguageExtension", true);
    LanguageObject language;
    extension.adopt(language.object);
    ErrorCapture capture;

    language.object->get_name();
    language.object->get_type();
    language.object->is_control_flow_keyword("if");
    ASSERT_EQ(extension.hashes_seen.size(), 3u);
    // No by-name lookup after a null hashed answer.
    EXPECT_EQ(extension.by_name_lookups.load(), 0);

    // const, returns a String, no arguments: the hash ignores the name, so two
    // such virtuals share it.
    MethodInfo shape;
    shape.return_value = PropertyInfo(Variant::STRING, String());
    // The shape must match the wrapper's declaration exactly, flags included. get_name and
    // get_type carry the required flag, while is_control_flow_keyword's shape below does not.
    shape.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED;
    EXPECT_EQ(extension.hashes_seen[0], shape.get_compatibility_hash());
    EXPECT_EQ(extension.hashes_seen[1], shape.get_compatibility_hash());

    MethodInfo keyword;
    keyword.return_value = PropertyInfo(Variant::BOOL, String());
    keyword.arguments.push_back(PropertyInfo(Variant::STRING, String()));
    keyword.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
    EXPECT_EQ(extension.hashes_seen[2], keyword.get_compatibility_hash());
}

TEST(ScriptVirtualForwarding, ByNameLookupIsSkippedWhenTheClassDatabaseKnowsOlderSignatures) {
    FakeExtensionClass extension("CompatLanguage", "ScriptLanguageExtension");
    extension.functions["_get_name"] = &native_name;
    // Registers an older, int-returning _get_name as a compatibility virtual of the base class.
    // With it present the wrapper skips the by-name lookup, marks the slot missing and reports,
    // even though the fake defines _get_name.
    MethodInfo older(Variant::INT, "_get_name");
    ClassDB::add_virtual_compatibility_method("ScriptLanguageExtension", older);
    LanguageObject language;
    extension.adopt(language.object);

    ErrorCapture capture;
    EXPECT_EQ(language.object->get_name(), String());
    EXPECT_EQ(extension.by_name_lookups.load(), 0);
    EXPECT_EQ(language.object->_zyvirtual__get_name_cache.load(), ZYVIRTUAL_NOT_PROVIDED);
    EXPECT_EQ(capture.reports.size(), 1u);
}

TEST(ScriptVirtualForwarding, NativeSlotsCarryArgumentsAndResults) {
    // adopt's second argument becomes the instance pointer passed to every native function of this
    // object.
    FakeExtensionClass extension("SlotLanguage", "ScriptLanguageExtension");
    extension.functions["_is_control_flow_keyword"] = &native_byte_two;
    extension.functions["_debug_get_stack_level_count"] = &native_wide_int;
    extension.functions["_find_function"] = &native_find_function;
    LanguageObject language;
    int instance_data = 7;
    extension.adopt(language.object, &instance_data);

    // Any non-zero byte is true; an int keeps the low 32 bits of its slot.
    EXPECT_TRUE(language.object->is_control_flow_keyword("while"));
    EXPECT_EQ(language.object->debug_get_stack_level_count(), 5);
    // The argument slots hold the texts in order; the instance pointer comes first.
    EXPECT_EQ(language.object->find_function("abc", "12345"), 300 + 5 + 7);
}

namespace {

// Implements the extension record's two call-with-data entries. They are plain functions, so
// static vectors keep what call receives.
struct CallWithData {
    static inline std::vector<std::string> names;
    static inline std::vector<void *> data;

    // The signature hash is ignored, and the name pointer itself is returned as the datum.
    static void *lookup(void *, const void *p_name, uint32_t) {
        // The datum handed back to the call-with-data entry.
        return const_cast<void *>(p_name);
    }
    // p_name points to a StringName, and the result slot holds a String.
    static void call(void *p_instance, const void *p_name, void *p_data, const void *const *p_args, void *r_ret) {
        names.push_back(String(*static_cast<const StringName *>(p_name)).utf8().get_data());
        data.push_back(p_data);
        *static_cast<String *>(r_ret) = "with data";
    }
};

} // namespace

TEST(ScriptVirtualForwarding, CallWithDataEntryReceivesTheNameAndTheLookedUpDatum) {
    FakeExtensionClass extension("DataLanguage", "ScriptLanguageExtension", true);
    extension.record.lookup_virtual_data_hashed = &CallWithData::lookup;
    extension.record.call_virtual_by_data = &CallWithData::call;
    LanguageObject language;
    extension.adopt(language.object);

    // The wrapper looks up through the data pair, stores the datum in its slot, then calls
    // call_virtual_by_data with the method name and that datum.
    EXPECT_EQ(language.object->get_extension(), "with data");
    ASSERT_EQ(CallWithData::names.size(), 1u);
    EXPECT_EQ(CallWithData::names[0], "_get_extension");
    EXPECT_EQ(CallWithData::data[0], language.object->_zyvirtual__get_extension_cache.load());
    // The hash-taking plain lookup is not used when the call-data pair exists.
    EXPECT_EQ(extension.hashed_lookups.load(), 0);
}

namespace {

// Keeps the script made natively so the test can compare it with what the wrapper returns.
Script *made_script = nullptr;

// Stores a new script with the one reference the slot owns.
void native_make_template(void *, const void *const *, void *r_ret) {
    made_script = memnew(ScriptExtension);
    made_script->init_ref();
    *static_cast<Script **>(r_ret) = made_script;
}

} // namespace

TEST(ScriptVirtualForwarding, ReferenceResultsKeepExactlyTheCallersReference) {
    FakeExtensionClass extension("TemplateLanguage", "ScriptLanguageExtension");
    extension.functions["_make_template"] = &native_make_template;
    LanguageObject language;
    extension.adopt(language.object);

    // The native function handed over one reference and the count stays 1, so the wrapper adopts
    // that reference instead of adding one.
    Ref<Script> made = language.object->make_template("t", "C", "Node");
    ASSERT_TRUE(made.is_valid());
    EXPECT_EQ(made.ptr(), made_script);
    EXPECT_EQ(made->get_reference_count(), 1);

    // From a script: an object that is not a script gives an empty reference.
    LanguageObject scripted;
    AnsweringScriptInstance *script = attach_answers(scripted.object);
    // A RefCounted that is not a Script. Answering with it makes make_template return a null
    // reference.
    Ref<RefCounted> not_a_script;
    not_a_script.instantiate();
    script->answers["_make_template"] = answer_with(not_a_script);
    EXPECT_TRUE(scripted.object->make_template("t", "C", "Node").is_null());
}

TEST(ScriptVirtualForwarding, OverriddenQueryRunsNoImplementation) {
    FakeExtensionClass extension("QueryLanguage", "ScriptLanguageExtension");
    extension.functions["_get_name"] = &native_name;
    LanguageObject language;
    extension.adopt(language.object);
    // The overridden queries tell whether an implementation exists: the extension defines
    // _get_name but not _get_type.
    EXPECT_TRUE(language.object->_zyvirtual__get_name_overridden());
    EXPECT_FALSE(language.object->_zyvirtual__get_type_overridden());

    LanguageObject scripted;
    AnsweringScriptInstance *script = attach_answers(scripted.object);
    std::vector<std::string> calls;
    script->calls = &calls;
    // An answer for _frame counts as an override, yet calls stays empty, so the query checks for
    // the method without running it.
    script->answers["_frame"] = answer_with(Variant());
    EXPECT_TRUE(scripted.object->_zyvirtual__frame_overridden());
    EXPECT_FALSE(scripted.object->_zyvirtual__init_overridden());
    EXPECT_TRUE(calls.empty());
}

TEST(ScriptVirtualForwarding, ScriptArgumentsAndVoidCallsStopAtTheScript) {
    FakeExtensionClass extension("VoidLanguage", "ScriptLanguageExtension");
    // The native slot takes a plain function pointer, so the lambda cannot capture anything, and a
    // static counter records its calls instead.
    static int native_calls = 0;
    extension.functions["_add_global_constant"] = [](void *, const void *const *, void *) { native_calls++; };
    LanguageObject language;
    extension.adopt(language.object);
    AnsweringScriptInstance *script = attach_answers(language.object);
    std::vector<Variant> received;
    // The script receives Variants: the name as a StringName, then the Nil value.
    script->answers["_add_global_constant"] = [&received](const Variant **p_args, int p_argcount) {
        for (int i = 0; i < p_argcount; i++) {
            received.push_back(*p_args[i]);
        }
        return Variant(42); // Ignored.
    };

    // A void virtual answered by the script never reaches the native function, and the script's 42
    // is dropped.
    language.object->add_global_constant("Autoload", Variant());
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].get_type(), Variant::STRING_NAME);
    EXPECT_EQ(received[0], Variant(StringName("Autoload")));
    EXPECT_EQ(received[1].get_type(), Variant::NIL);
    EXPECT_EQ(native_calls, 0);
}

TEST(ScriptVirtualForwarding, ConcurrentFirstCallsAgreeAndReportOnce) {
    FakeExtensionClass extension("ThreadedLanguage", "ScriptLanguageExtension");
    extension.functions["_get_name"] = &native_name;
    LanguageObject language;
    extension.adopt(language.object);
    ErrorCapture capture;

    // Threads spin until go is set, so their first calls on the empty slots overlap.
    constexpr int thread_count = 8;
    std::atomic<int> natives{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; i++) {
        threads.emplace_back([&]() {
            while (!go.load()) {
            }
            if (language.object->get_name() == "Native") {
                natives++;
            }
            language.object->get_type(); // Missing: one report for all threads.
        });
    }
    go = true;
    for (std::thread &thread : threads) {
        thread.join();
    }
    // Every thread got the native answer and the slot holds native_name, while the missing
    // get_type produced one report in all.
    EXPECT_EQ(natives.load(), thread_count);
    EXPECT_EQ(language.object->_zyvirtual__get_name_cache.load(), reinterpret_cast<void *>(&native_name));
    EXPECT_EQ(capture.reports.size(), 1u);
}
