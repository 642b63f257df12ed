/*
 * Checks that ScriptExtension, a virtual subclass of Script, forwards its operations to a script
 * attached to it and turns that script's Variant answers into the types the Script interface
 * returns. Most tests build a ScriptedScript, put a callable per virtual method name into its
 * answers map, call the public operation and compare the converted result. ErrorCapture collects
 * the error reports raised while it is alive, so the tests can count them and match their texts.
 * Tests that give no answers check the default each operation falls back to, and that an
 * unanswered required method is reported once even when it is called again.
 */
#include "forwarding_fixtures.h"
#include "tests/core/error/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// ScriptExtension: every operation answered by a script attached to it.

namespace {

// Pairs a fresh ScriptExtension with the answering instance attached to it. Entries in the answers
// map are read when an operation is called, so a test may add or replace entries after
// construction and the next call sees them.
struct ScriptedScript {
    Ref<ScriptExtension> script;
    // Raw pointer from attach_answers. The tests only write entries into its answers map and never
    // free it themselves.
    AnsweringScriptInstance *answers = nullptr;

    ScriptedScript() {
        script.instantiate();
        answers = attach_answers(script.ptr());
    }
};

// Builds an untyped Array of Dictionaries in the given order. This is the shape the list-returning
// virtuals answer with.
Array dicts(std::initializer_list<Dictionary> p_items) {
    Array array;
    for (const Dictionary &d : p_items) {
        array.push_back(d);
    }
    return array;
}

} // namespace

// ClassDB registers the class as virtual under Script, yet ClassDB::instantiate still yields an
// object. The test checks its ancestry flag, its unused virtual cache and the order of its
// property categories.
TEST(ScriptExtension, IsAVirtualScriptClassWithItsOwnCategory) {
    EXPECT_TRUE(ClassDB::is_virtual("ScriptExtension"));
    EXPECT_EQ(ClassDB::get_parent_class("ScriptExtension"), StringName("Script"));
    Object *object = ClassDB::instantiate("ScriptExtension");
    ASSERT_NE(object, nullptr);
    Ref<ScriptExtension> script(Object::cast_to<ScriptExtension>(object));
    EXPECT_TRUE(script->has_ancestry(Object::ANCESTRAL_SCRIPT));
    // No virtual has been looked up yet, so the cached pointer for _can_instantiate is still null.
    EXPECT_EQ(script->_zyvirtual__can_instantiate_cache.load(), nullptr);
    // A script is not a ScriptLanguage, so the class-pointer check against that type fails.
    EXPECT_FALSE(script->is_class_ptr(ScriptLanguage::get_class_ptr_static()));

    List<PropertyInfo> properties;
    script->get_property_list(&properties);
    bool script_category_seen = false;
    bool extension_category_after_script = false;
    // The flag ends true only if the ScriptExtension category comes after an earlier Script
    // category, so the list must run from the base class to the derived class.
    for (const PropertyInfo &property : properties) {
        if (property.usage == PROPERTY_USAGE_CATEGORY && property.name == "Script") {
            script_category_seen = true;
        }
        if (property.usage == PROPERTY_USAGE_CATEGORY && property.name == "ScriptExtension") {
            extension_category_after_script = script_category_seen;
        }
    }
    EXPECT_TRUE(extension_category_after_script);
}

// No script is attached. Each required virtual reports on the first round and stays silent on the
// second, so seven reports are expected, not fourteen. The defaults are the same on both rounds.
TEST(ScriptExtension, UnansweredOperationsGiveDefaultsAfterOneReportEach) {
    Ref<ScriptExtension> script;
    script.instantiate();
    ErrorCapture capture;
    for (int round = 0; round < 2; round++) {
        EXPECT_FALSE(script->can_instantiate());
        EXPECT_FALSE(script->has_source_code());
        EXPECT_FALSE(script->has_method("f"));
        EXPECT_EQ(script->get_source_code(), String());
        EXPECT_EQ(script->reload(), OK);
        EXPECT_EQ(script->instance_create(script.ptr()), nullptr);
        EXPECT_EQ(script->get_rpc_config(), Variant());
        script->placeholder_erased(nullptr); // Optional: silent.
    }
    EXPECT_EQ(error_texts(capture),
              (std::vector<std::string>{
                  "Required virtual method ScriptExtension::_can_instantiate must be overridden before calling.",
                  "Required virtual method ScriptExtension::_has_source_code must be overridden before calling.",
                  "Required virtual method ScriptExtension::_has_method must be overridden before calling.",
                  "Required virtual method ScriptExtension::_get_source_code must be overridden before calling.",
                  "Required virtual method ScriptExtension::_reload must be overridden before calling.",
                  "Required virtual method ScriptExtension::_instance_create must be overridden before calling.",
                  "Required virtual method ScriptExtension::_get_rpc_config must be overridden before calling.",
              }));
    // The report is raised from the generated caller for _can_instantiate, and that caller's name
    // is what ErrorCapture records as the function.
    EXPECT_EQ(capture.reports[0].function, "_zyvirtual__can_instantiate_call");
}

// Each answer is a Variant that the public method converts. An integer becomes an Error, a
// resource that is no script or an object that is no language becomes null, and the placeholder
// pointer reaches the script as an integer.
TEST(ScriptExtension, ScriptAnswersAreConvertedToTheOperationsTypes) {
    ScriptedScript s;
    Ref<Resource> plain_resource;
    plain_resource.instantiate();
    Ref<ScriptExtension> base;
    base.instantiate();
    Object *owner = memnew(Object);
    Variant seen_owner;
    s.answers->answers["_get_base_script"] = answer_with(plain_resource);
    s.answers->answers["_get_global_name"] = answer_with("Player");
    s.answers->answers["_reload"] = answer_with(int64_t(ERR_FILE_CORRUPT));
    // Records the owner argument, so the test can check that the object pointer reached the script
    // as an object Variant.
    s.answers->answers["_instance_create"] = [&seen_owner](const Variant **p_args, int) {
        seen_owner = *p_args[0];
        return Variant(int64_t(0));
    };
    // Answers true only when the argument converts to the same Ref as base. This shows the
    // Ref<Script> argument arrives intact.
    s.answers->answers["_inherits_script"] = [&base](const Variant **p_args, int) {
        return Variant(Ref<Script>(*p_args[0]) == base);
    };
    s.answers->answers["_get_language"] = answer_with(owner);
    // The placeholder pointer is handed to the script as an integer, so the raw value passed
    // further down must read back unchanged as a uint64.
    s.answers->answers["_placeholder_erased"] = [](const Variant **p_args, int) {
        EXPECT_EQ(uint64_t(*p_args[0]), uint64_t(0x1234));
        return Variant();
    };

    ErrorCapture capture;
    EXPECT_TRUE(s.script->get_base_script().is_null()); // A resource that is no script.
    EXPECT_EQ(s.script->get_global_name(), StringName("Player"));
    // ERR_FILE_CORRUPT was answered as an int64_t and must come back as the same Error value.
    EXPECT_EQ(s.script->reload(true), ERR_FILE_CORRUPT);
    EXPECT_EQ(s.script->instance_create(owner), nullptr); // The script answered 0.
    EXPECT_EQ(seen_owner.get_validated_object(), owner);
    EXPECT_TRUE(s.script->inherits_script(base));
    EXPECT_EQ(s.script->get_language(), nullptr); // Not a ScriptLanguage.
    s.script->placeholder_erased(reinterpret_cast<PlaceHolderScriptInstance *>(uintptr_t(0x1234)));
    // None of these conversions raises a report, not even the ones that fall back to null.
    EXPECT_TRUE(capture.reports.empty());
    // owner is a plain Object, not reference-counted, so the test frees it.
    memdelete(owner);
}

// A count answered as the float 2.0 is not used. The method falls back to counting the args array
// from _get_method_info, which gives 3.
TEST(ScriptExtension, ArgumentCountFallsBackToTheMethodDescription) {
    ScriptedScript s;
    s.answers->answers["_get_script_method_argument_count"] = answer_with(2.0);
    Array three_args = dicts({dict({{"name", "a"}}), dict({{"name", "b"}}), dict({{"name", "c"}})});
    s.answers->answers["_get_method_info"] = answer_with(dict({{"name", "jump"}, {"args", three_args}}));
    bool valid = false;
    EXPECT_EQ(s.script->get_script_method_argument_count("jump", &valid), 3);
    EXPECT_TRUE(valid);

    // An integer answer of 5 wins, even though the method description still lists three arguments.
    s.answers->answers["_get_script_method_argument_count"] = answer_with(5);
    valid = false;
    EXPECT_EQ(s.script->get_script_method_argument_count("jump", &valid), 5);
    EXPECT_TRUE(valid);

    // With nothing answered, only the missing _get_method_info is reported, so the count virtual
    // itself is optional. The method then returns 0 and clears valid.
    Ref<ScriptExtension> silent;
    silent.instantiate();
    ErrorCapture capture;
    valid = true;
    EXPECT_EQ(silent->get_script_method_argument_count("jump", &valid), 0);
    EXPECT_FALSE(valid);
    EXPECT_EQ(capture.single_error(),
              "Required virtual method ScriptExtension::_get_method_info must be overridden before calling.");
}

// get_property_default_value asks _has_property_default_value first and reads the value only on
// true. On false the out value keeps what it held.
TEST(ScriptExtension, PropertyDefaultValueChainsTwoVirtuals) {
    ScriptedScript s;
    Variant value = "kept";
    s.answers->answers["_has_property_default_value"] = answer_with(false);
    EXPECT_FALSE(s.script->get_property_default_value("speed", value));
    EXPECT_EQ(value, Variant("kept"));

    // When the first virtual answers true but no value is answered, the method still returns true,
    // writes a nil Variant and reports the missing required virtual.
    s.answers->answers["_has_property_default_value"] = answer_with(true);
    ErrorCapture capture;
    EXPECT_TRUE(s.script->get_property_default_value("speed", value));
    EXPECT_EQ(value, Variant());
    EXPECT_EQ(
        capture.single_error(),
        "Required virtual method ScriptExtension::_get_property_default_value must be overridden before calling.");

    // Once both virtuals answer, the 3.5 reaches the out value.
    s.answers->answers["_get_property_default_value"] = answer_with(3.5);
    EXPECT_TRUE(s.script->get_property_default_value("speed", value));
    EXPECT_EQ(value, Variant(3.5));
}

// Each Dictionary becomes a MethodInfo or PropertyInfo and is appended after what the caller's
// list already holds. Keys left out take defaults such as METHOD_FLAGS_DEFAULT and
// PROPERTY_USAGE_DEFAULT.
TEST(ScriptExtension, ListsAreAppendedFromArraysOfDictionaries) {
    ScriptedScript s;
    s.answers->answers["_get_script_method_list"] = answer_with(
        dicts({dict({{"name", "run"}, {"return", dict({{"type", Variant::INT}})}}), dict({{"name", "stop"}})}));
    s.answers->answers["_get_script_property_list"] =
        answer_with(dicts({dict({{"name", "hp"}, {"type", Variant::INT}, {"hint", PROPERTY_HINT_RANGE}})}));
    s.answers->answers["_get_script_signal_list"] = answer_with(dicts({dict({{"name", "died"}, {"flags", 8}})}));

    List<MethodInfo> methods;
    methods.push_back(MethodInfo("existing"));
    s.script->get_script_method_list(&methods);
    ASSERT_EQ(methods.size(), 3);
    EXPECT_EQ(nth(methods, 0).name, "existing");
    EXPECT_EQ(nth(methods, 1).name, "run");
    EXPECT_EQ(nth(methods, 1).return_value.type, Variant::INT);
    EXPECT_EQ(nth(methods, 2).name, "stop");
    EXPECT_EQ(nth(methods, 2).flags, uint32_t(METHOD_FLAGS_DEFAULT));
    // stop's dictionary gave no return entry, so has_return is false.
    EXPECT_FALSE(nth(methods, 2).has_return());

    List<PropertyInfo> properties;
    s.script->get_script_property_list(&properties);
    ASSERT_EQ(properties.size(), 1);
    EXPECT_EQ(properties.front()->get().hint, PROPERTY_HINT_RANGE);
    EXPECT_EQ(properties.front()->get().usage, uint32_t(PROPERTY_USAGE_DEFAULT));

    List<MethodInfo> signals;
    s.script->get_script_signal_list(&signals);
    ASSERT_EQ(signals.size(), 1);
    EXPECT_EQ(signals.front()->get().flags, 8u);
}

// A non-Dictionary element makes the array fail conversion. Nothing is appended, the caller's
// entry stays, and exactly one report is raised.
TEST(ScriptExtension, AnArrayThatCannotBeTypedAddsNothing) {
    ScriptedScript s;
    Array wrong;
    wrong.push_back("not a dictionary");
    s.answers->answers["_get_script_method_list"] = answer_with(wrong);
    List<MethodInfo> methods;
    methods.push_back(MethodInfo("existing"));
    ErrorCapture capture;
    s.script->get_script_method_list(&methods);
    EXPECT_EQ(methods.size(), 1);
    EXPECT_EQ(capture.reports.size(), 1u);
}

// get_constants stores every key in the caller's map as a StringName. String and StringName keys
// with the same text collide and the later entry overwrites, an existing key is replaced, and the
// non-string key 7 lands under the empty StringName, giving three entries. get_members likewise
// collapses the two spellings of hp.
TEST(ScriptExtension, ConstantsAndMembersMergeIntoTheCallersContainers) {
    ScriptedScript s;
    Dictionary constants;
    constants[String("SPEED")] = 1;
    constants[StringName("SPEED")] = 2;
    constants[String("MAX")] = 9;
    constants[7] = "unnamed";
    s.answers->answers["_get_constants"] = answer_with(constants);
    Array members;
    members.push_back("hp");
    members.push_back(StringName("hp"));
    members.push_back("mana");
    s.answers->answers["_get_members"] = answer_with(members);

    // MAX is set to 0 first, to show that the answered value replaces an existing entry instead of
    // being skipped.
    HashMap<StringName, Variant> map;
    map["MAX"] = 0;
    s.script->get_constants(&map);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map["SPEED"], Variant(2)); // The later entry of the same name wins.
    EXPECT_EQ(map["MAX"], Variant(9));
    EXPECT_EQ(map[StringName()], Variant("unnamed"));

    HashSet<StringName> set;
    s.script->get_members(&set);
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(set.has("hp"));
    EXPECT_TRUE(set.has("mana"));
}

// First lists the Script methods bound under Script in registration order. Then it calls several
// of them by name through Object::call, to check that they reach the script's answers with the
// expected conversions.
TEST(ScriptExtension, ScriptFacingMethodsReachTheLanguagesAnswers) {
    List<MethodInfo> bound;
    ClassDB::get_method_list("Script", &bound, true);
    std::vector<std::string> names;
    for (const MethodInfo &info : bound) {
        names.push_back(String(info.name).utf8().get_data());
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"can_instantiate", "instance_has", "has_source_code", "get_source_code",
                                        "set_source_code", "reload", "get_base_script", "get_instance_base_type",
                                        "get_global_name", "has_script_signal", "get_script_property_list",
                                        "get_script_method_list", "get_script_signal_list", "get_script_constant_map",
                                        "get_property_default_value", "is_tool", "is_abstract", "get_rpc_config"}));

    ScriptedScript s;
    Dictionary config;
    config["rpc"] = Array{1};
    s.answers->answers["_get_rpc_config"] = answer_with(config);
    s.answers->answers["_has_property_default_value"] = answer_with(false);
    s.answers->answers["_get_script_property_list"] = answer_with(dicts({dict({{"name", "hp"}})}));
    Dictionary constants;
    constants["LIMIT"] = 3;
    s.answers->answers["_get_constants"] = answer_with(constants);
    String source;
    s.answers->answers["_set_source_code"] = [&source](const Variant **p_args, int) {
        source = *p_args[0];
        return Variant();
    };
    s.answers->answers["_get_source_code"] = [&source](const Variant **, int) { return Variant(source); };

    ErrorCapture capture;
    // The configuration comes back as a copy each time.
    Dictionary first = s.script->call("get_rpc_config");
    // Changing the returned Dictionary and its inner Array must leave the answered config alone,
    // which shows the nested Array is copied too.
    Array(first["rpc"]).push_back(2);
    first["added"] = true;
    EXPECT_EQ(Dictionary(s.script->call("get_rpc_config")), config);
    EXPECT_EQ(Array(config["rpc"]).size(), 1);

    // _has_property_default_value answers false, so the by-name form returns nil rather than a
    // bool.
    EXPECT_EQ(s.script->call("get_property_default_value", StringName("hp")), Variant());
    const Array properties = s.script->call("get_script_property_list");
    // The list comes back as an Array typed to Dictionary elements.
    EXPECT_EQ(properties.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
    ASSERT_EQ(properties.size(), 1);
    EXPECT_EQ(Dictionary(properties[0])["name"], Variant("hp"));
    EXPECT_EQ(Dictionary(s.script->call("get_script_constant_map"))["LIMIT"], Variant(3));

    // "source_code" is a property that is neither stored nor shown.
    bool valid = false;
    // Setting source_code goes to _set_source_code and getting it goes to _get_source_code, so the
    // value lives only in the String captured by those answers.
    s.script->set("source_code", "extends Node", &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(source, "extends Node");
    EXPECT_EQ(s.script->get("source_code"), Variant("extends Node"));
    PropertyInfo info;
    ASSERT_TRUE(ClassDB::get_property_info("Script", "source_code", &info));
    EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_NONE));
    EXPECT_TRUE(capture.reports.empty());
}
