/*
 * Pins the text forms that Variants produce: String conversion for every kind of value, the
 * cut-off for an array that contains itself, compact JSON with sorted keys, and the messages built
 * for failed calls. The last test checks at compile time that the alias names of
 * Callable::CallError share values and that the struct is three 32-bit fields.
 */
#include "core/object/object.h"
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

using variant_test::text;

namespace {

TEST(VariantStringify, EveryKindOfValue) {
    Dictionary one_pair;
    one_pair["k"] = 1;
    PackedStringArray quoted;
    quoted.push_back("a\"b");
    PackedFloat32Array floats;
    floats.push_back(0.5f);
    floats.push_back(2.0f);

    // Inside containers, strings are quoted and escaped, StringName gets & and NodePath gets ^; at
    // top level they print bare. Floats always show a decimal point, and an empty dictionary
    // prints two spaces between its braces.
    const struct {
        Variant value;
        const char *expected;
    } cases[] = {
        {Variant(), "<null>"},
        {Variant(true), "true"},
        {Variant(-7), "-7"},
        {Variant(2.0), "2.0"},
        {Variant("plain"), "plain"},
        {Variant(Vector2(1, 2)), "(1.0, 2.0)"},
        {Variant(Vector2i(1, 2)), "(1, 2)"},
        {Variant(RID()), "RID(0)"},
        {Variant(StringName("name")), "name"},
        {Variant(NodePath("a/b")), "a/b"},
        {Variant(Array{1, "x", StringName("y"), NodePath("z")}), "[1, \"x\", &\"y\", ^\"z\"]"},
        {Variant(Array()), "[]"},
        {Variant(Dictionary()), "{  }"},
        {Variant(one_pair), "{ \"k\": 1 }"},
        {Variant(quoted), "[\"a\\\"b\"]"},
        {Variant(floats), "[0.5, 2.0]"},
        {Variant(PackedByteArray()), "[]"},
        {Variant(Callable()), "null::null"},
        {Variant(Signal()), "null::[signal]"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(text(c.value), c.expected);
        // Converting to String first must give the same text as text() on the Variant itself.
        EXPECT_EQ(text(String(c.value)), c.expected);
    }
}

// Stringifying recurses once per nesting level. Past 100 levels the check recursion_count > 100
// stops it with "[...]", so 101 bracket pairs enclose the marker.
TEST(VariantStringify, SelfHoldingArrayCutsOffAtDepth101) {
    Array a;
    // a now contains itself, which makes a reference cycle.
    a.push_back(a);
    ErrorCapture capture;
    const std::string printed = text(Variant(a));
    // Clearing drops the element that points back at a, which breaks the cycle before a goes out
    // of scope.
    a.clear();
    std::string expected;
    for (int i = 0; i < 101; i++) {
        expected += "[";
    }
    expected += "[...]";
    for (int i = 0; i < 101; i++) {
        expected += "]";
    }
    EXPECT_EQ(printed, expected);
    // Exactly one report, even though the cut-off happens deep in the recursion.
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "Maximum array recursion reached!");
    EXPECT_EQ(capture.reports[0].error, "Condition \"recursion_count > 100\" is true. Returning: \"[...]\"");
}

// Compact JSON: no spaces, keys sorted at every level, default precision.
TEST(VariantStringify, JsonStringIsCompactWithSortedKeys) {
    Dictionary inner;
    // 0.1 + 0.2 is not exactly 0.3 in binary, yet it prints as 0.3 at the default precision.
    inner["z"] = 0.1 + 0.2;
    inner["a"] = Variant();
    Dictionary outer;
    // The keys go in as b then a; the JSON output must sort them to a, b.
    outer["b"] = Array{1, true, "q\"t"};
    outer["a"] = inner;

    const struct {
        Variant value;
        const char *expected;
    } cases[] = {
        {Variant(outer), "{\"a\":{\"a\":null,\"z\":0.3},\"b\":[1,true,\"q\\\"t\"]}"},
        {Variant(), "null"},
        {Variant(2.5), "2.5"},
        {Variant(Array()), "[]"},
        {Variant("text"), "\"text\""},
    };
    for (const auto &c : cases) {
        // Scalars and strings serialise on their own: strings get quotes and nil becomes null.
        EXPECT_EQ(text(c.value.to_json_string()), c.expected);
    }
    // The order the keys were inserted in is left as it was.
    EXPECT_EQ(text(String(outer.keys()[0])), "b");
}

TEST(VariantCallErrorText, EachCode) {
    const Variant text_arg("s");
    // One String argument, so BAD_ARGUMENT can name its type.
    const Variant *args[] = {&text_arg};
    const StringName method("add_child");
    // Argument index 0 prints as "argument 1", and a null args array prints a marker instead of a
    // type. TOO_MANY compares expected 0 with the argcount 1 passed below. The unknown code 7
    // yields only the quoted method prefix.
    const struct {
        Callable::CallError error;
        const Variant **args;
        const char *expected;
    } cases[] = {
        {{Callable::CallError::CALL_OK, 0, 0}, args, "Call OK"},
        {{Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND, 0, 0}, args, "'add_child': Method not found"},
        {{Callable::CallError::CALL_ERROR_BAD_ARGUMENT, 0, Variant::OBJECT},
         args,
         "'add_child': Cannot convert argument 1 from String to Object"},
        {{Callable::CallError::CALL_ERROR_BAD_ARGUMENT, 0, Variant::OBJECT},
         nullptr,
         "'add_child': Cannot convert argument 1 from [missing argptr, type unknown] to Object"},
        {{Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 0},
         args,
         "'add_child': Method expected 0 argument(s), but called with 1"},
        {{Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL, 0, 0}, args, "'add_child': Instance is null"},
        {{Callable::CallError::CALL_ERROR_METHOD_NOT_CONST, 0, 0},
         args,
         "'add_child': Method not const in const instance"},
        {{Callable::CallError::Error(7), 0, 0}, args, "'add_child': "},
    };
    for (const auto &c : cases) {
        // argcount 1 matches the single entry in args.
        EXPECT_EQ(text(Variant::get_call_error_text(method, c.args, 1, c.error)), c.expected);
    }

    Object *object = memnew(Object);
    const Callable::CallError not_found{Callable::CallError::CALL_METHOD_NOT_FOUND, 0, 0};
    // The object forms put the object's class name in front of the method.
    EXPECT_EQ(text(Variant::get_call_error_text(object, method, args, 1, not_found)),
              "'Object::add_child': Method not found");
    // A Callable on the object gives the same text as passing the object and the method
    // separately.
    EXPECT_EQ(text(Variant::get_callable_error_text(Callable(object, method), args, 1, not_found)),
              "'Object::add_child': Method not found");
    memdelete(object);
}

TEST(CallError, OneEnumThreeSpellings) {
    // The three spellings of each code must be equal, so callers using any of them compare alike.
    static_assert(Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND == Callable::CallError::CALL_METHOD_NOT_FOUND &&
                      Callable::CallError::CALL_METHOD_NOT_FOUND == Callable::CallError::CALL_ERROR_INVALID_METHOD,
                  "Method not found.");
    static_assert(Callable::CallError::CALL_ERROR_BAD_ARGUMENT == 2 &&
                      Callable::CallError::CALL_ARGUMENT_TYPE_MISMATCH == 2 &&
                      Callable::CallError::CALL_ERROR_INVALID_ARGUMENT == 2,
                  "Bad argument.");
    static_assert(Callable::CallError::CALL_ERROR_EXCESS_ARGUMENTS == 3 &&
                      Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS == 3 &&
                      Callable::CallError::CALL_ERROR_MISSING_ARGUMENTS == 4 &&
                      Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS == 4 &&
                      Callable::CallError::CALL_ERROR_NULL_INSTANCE == 5 &&
                      Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL == 5 &&
                      Callable::CallError::CALL_ERROR_NOT_CONST == 6 &&
                      Callable::CallError::CALL_ERROR_METHOD_NOT_CONST == 6,
                  "Argument counts, instance and constness.");
    // Twelve bytes: the error code, argument and expected, each 32 bits.
    static_assert(sizeof(Callable::CallError) == 12, "Three 32-bit fields.");

    Callable::CallError error;
    // Writing expected_type and reading expected and expected_value shows that the three names
    // share storage.
    error.expected_type = Variant::OBJECT;
    EXPECT_EQ(error.expected, Variant::OBJECT);
    EXPECT_EQ(error.expected_value, Variant::OBJECT);
}

} // namespace
