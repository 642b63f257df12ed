/*
 * Exercises Array and Dictionary algorithms through gtest cases: searching, predicate-driven
 * operations, sorting and binary search, min/max, slicing, duplication, and dictionary merge,
 * assign, iteration and sort. Each case compares results against indices or the text rendering
 * produced by text(). Predicates and reducers are plain functions wrapped by FunctionCallable,
 * which counts each call in the owning TestCallable, so tests can check how many times an
 * algorithm invoked them. Error paths install an ErrorCapture for the enclosing scope and match
 * the messages it collects. typed_array builds typed arrays so that pushes and probes go through
 * type validation.
 */
#include "core/templates/hashfuncs.h"
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

using variant_test::has_message;
using variant_test::text;

namespace {

// Receives the call's arguments and the owner's running call count by reference; the helpers below
// ignore the count.
typedef Variant (*TestFunction)(const Variant **p_args, int p_argcount, int &r_calls);

// A callable over a plain function; counts its calls. A null function
// fails every call with a bad argument.
class FunctionCallable : public CallableCustom {
public:
    // May be null, which turns every call into a bad-argument failure.
    TestFunction function;
    // Points into a TestCallable's counter, which must outlive this object.
    int *calls;

    FunctionCallable(TestFunction p_function, int *p_calls) : function(p_function), calls(p_calls) {}

    // Identity comparison, so two wrappers around the same function are still unequal.
    static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
    static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
    // A constant hash makes every instance collide, leaving equality to the identity check above.
    uint32_t hash() const override { return 1; }
    String get_as_text() const override { return "TestFunction"; }
    CompareEqualFunc get_compare_equal_func() const override { return equal; }
    CompareLessFunc get_compare_less_func() const override { return less; }
    ObjectID get_object() const override { return ObjectID(); }
    bool is_valid() const override { return true; }
    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const override {
        (*calls)++;
        // The counter has already been bumped, so failed calls are counted too; the filter test
        // relies on this to see exactly one attempt.
        if (!function) {
            r_call_error.error = Callable::CallError::CALL_ERROR_BAD_ARGUMENT;
            return;
        }
        r_call_error.error = Callable::CallError::CALL_OK;
        // The function sees the count including the current call.
        r_return_value = function(p_arguments, p_argcount, *calls);
    }
};

// The wrapped callable points at this object's own calls field, so a copy of the struct would keep
// counting into the original.
struct TestCallable {
    int calls = 0;
    Callable callable;

    explicit TestCallable(TestFunction p_function) : callable(memnew(FunctionCallable(p_function, &calls))) {}
};

Variant is_even(const Variant **p_args, int, int &) {
    // Assumes at least one argument convertible to an integer.
    return int64_t(*p_args[0]) % 2 == 0;
}
Variant returns_int(const Variant **, int, int &) {
    return 1;
}
Variant doubled(const Variant **p_args, int, int &) {
    return int64_t(*p_args[0]) * 2;
}
Variant sum(const Variant **p_args, int, int &) {
    return int64_t(*p_args[0]) + int64_t(*p_args[1]);
}
Variant greater(const Variant **p_args, int, int &) {
    return int64_t(*p_args[0]) > int64_t(*p_args[1]);
}
Variant always_true(const Variant **, int, int &) {
    return true;
}

Array typed_array(Variant::Type p_type, std::initializer_list<Variant> p_values) {
    Array array;
    // The type is set before any push, so each element is validated and converted as it is added.
    array.set_typed(p_type, StringName(), Variant());
    for (const Variant &v : p_values) {
        array.push_back(v);
    }
    return array;
}

TEST(ArrayAlgorithms, SearchesCheckAndConvertTheProbe) {
    const Array a = {1, 2, 3, 2};
    struct Case {
        int found;
        int expected;
    };
    // In {1, 2, 3, 2}, find from 2 skips the first 2 and returns 3, and rfind from 2 scans back to
    // index 1. For rfind, -1 starts at the last element and walks back to the 1 at index 0, while
    // starts of -9 and 9 both still yield 3. An untyped array does not match int 2 against 2.0,
    // but a FLOAT-typed array converts the probe first; String and StringName match in both
    // directions.
    const Case cases[] = {
        {a.find(2), 1},
        {a.find(2, 2), 3},
        {a.find(2, -1), -1},
        {a.find(9), -1},
        {a.rfind(2), 3},
        {a.rfind(2, 2), 1},
        {a.rfind(1, -1), 0},
        {a.rfind(2, -9), 3},
        {a.rfind(2, 9), 3},
        {a.count(2), 2},
        {Array({2.0}).find(2), -1},
        {typed_array(Variant::FLOAT, {1.0, 2.0}).find(2), 1},
        {Array({"x"}).find(StringName("x")), 0},
        {Array({StringName("x")}).rfind("x"), 0},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        EXPECT_EQ(cases[i].found, cases[i].expected) << i;
    }

    ErrorCapture capture;
    const Array empty_ints = typed_array(Variant::INT, {});
    // find with a probe the INT typing rejects returns -1 without reporting, unlike count below.
    EXPECT_EQ(empty_ints.find("text"), -1);
    EXPECT_TRUE(capture.reports.empty());
    EXPECT_EQ(empty_ints.count("text"), 0);
    // The count call alone accounts for both reports, through the typed validation named in the
    // next check.
    EXPECT_EQ(capture.reports.size(), 2u);
    EXPECT_TRUE(capture.has_error("Condition \"!_p->typed.validate(value, \"count\")\" is true. Returning: 0"));
}

TEST(ArrayAlgorithms, CustomSearchesAndFunctionalOperations) {
    const Array a = {1, 2, 3, 4};
    TestCallable even(is_even);
    EXPECT_EQ(a.find_custom(even.callable), 1);
    // The search starts at index 2 (value 3) and the next even value is the 4 at index 3.
    EXPECT_EQ(a.find_custom(even.callable, 2), 3);
    EXPECT_EQ(a.rfind_custom(even.callable), 3);
    // Scanning backward from index 2 reaches the 2 at index 1.
    EXPECT_EQ(a.rfind_custom(even.callable, 2), 1);
    EXPECT_EQ(text(Variant(a.filter(even.callable))), "[2, 4]");
    EXPECT_TRUE(a.any(even.callable));
    EXPECT_FALSE(a.all(even.callable));
    // all is vacuously true and any false on an empty array.
    EXPECT_TRUE(Array().all(even.callable));
    EXPECT_FALSE(Array().any(even.callable));

    TestCallable twice(doubled);
    EXPECT_EQ(text(Variant(typed_array(Variant::INT, {1, 2}).map(twice.callable))), "[2, 4]");
    // map returns an untyped array even from a typed source, while filter keeps the source typing.
    EXPECT_FALSE(typed_array(Variant::INT, {1}).map(twice.callable).is_typed());
    EXPECT_EQ(typed_array(Variant::INT, {1, 2}).filter(even.callable).get_typed_builtin(), uint32_t(Variant::INT));

    TestCallable add(sum);
    // A nil accumulator makes reduce start from the first element, so four elements need three
    // calls: 1+2, 3+3, 6+4.
    EXPECT_EQ(int(a.reduce(add.callable, Variant())), 10);
    EXPECT_EQ(add.calls, 3);
    // A single element with a nil accumulator is returned without calling the reducer, so the
    // count stays 3.
    EXPECT_EQ(int(Array({5}).reduce(add.callable, Variant())), 5);
    EXPECT_EQ(add.calls, 3);
    // An explicit 0 accumulator forces one call (0+5).
    EXPECT_EQ(int(Array({5}).reduce(add.callable, 0)), 5);
    EXPECT_EQ(add.calls, 4);
    EXPECT_EQ(Array().reduce(add.callable, Variant()).get_type(), Variant::NIL);

    ErrorCapture capture;
    TestCallable not_bool(returns_int);
    // A predicate returning a non-boolean makes find_custom report and give -1.
    EXPECT_EQ(a.find_custom(not_bool.callable), -1);
    EXPECT_TRUE(has_message(capture, "Error on method from 'find_custom': Return type of callable must be boolean."));
    TestCallable failing(nullptr);
    // Clearing first makes back() below the filter's own report.
    capture.reports.clear();
    EXPECT_TRUE(a.filter(failing.callable).is_empty());
    // filter gives up after the first failed call and returns an empty array.
    EXPECT_EQ(failing.calls, 1);
    // rfind with position 0 is a starts-with check on the reported message.
    EXPECT_EQ(capture.reports.back().message.rfind("Error calling method from 'filter': ", 0), 0u);
    EXPECT_EQ(a.reduce(failing.callable, 0).get_type(), Variant::NIL);
    EXPECT_FALSE(a.all(failing.callable));
}

TEST(ArrayAlgorithms, SortingAndBinarySearch) {
    Array mixed = {3, "a", 1};
    {
        ErrorCapture capture;
        // Sorting values of mixed, mutually unordered types completes without any report.
        mixed.sort();
        EXPECT_TRUE(capture.reports.empty());
    }
    EXPECT_EQ(mixed.size(), 3);

    Array numbers;
    for (int i = 0; i < 100; i++) {
        // 37 and 100 share no factor, so (i * 37) % 100 visits each of 0..99 exactly once; the
        // sorted result must therefore equal its index.
        numbers.push_back((i * 37) % 100);
    }
    numbers.sort();
    for (int i = 0; i < 100; i++) {
        ASSERT_EQ(int(numbers[i]), i);
    }
    TestCallable descending(greater);
    // greater used as the less-than comparator yields descending order.
    numbers.sort_custom(descending.callable);
    EXPECT_EQ(int(numbers[0]), 99);
    EXPECT_EQ(int(numbers[99]), 0);

    {
        ErrorCapture capture;
        TestCallable broken(always_true);
        Array shuffled = {5, 1, 4, 2, 3, 9, 8, 7, 6, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 10};
        // A comparator that is always true breaks strict ordering, and sort_custom reports it.
        shuffled.sort_custom(broken.callable);
        EXPECT_TRUE(capture.has_error("bad comparison function; sorting will be broken"));
        // Sorting a copy and checking 0..19 proves that no element was lost or duplicated by the
        // broken sort.
        Array check = shuffled.duplicate();
        check.sort();
        for (int i = 0; i < 20; i++) {
            EXPECT_EQ(int(check[i]), i);
        }
    }

    const Array sorted = {1, 3, 3, 5};
    // With {1, 3, 3, 5}, before=true gives the first slot for 3 (index 1) and false the slot after
    // the last 3 (index 3); an empty array gives 0.
    EXPECT_EQ(sorted.bsearch(3, true), 1);
    EXPECT_EQ(sorted.bsearch(3, false), 3);
    EXPECT_EQ(Array().bsearch(3, true), 0);
    TestCallable less_by_value(greater);
    const Array reversed = {5, 3, 3, 1};
    // greater serves as the ordering for a descending array, so the first 3 sits at index 1.
    EXPECT_EQ(reversed.bsearch_custom(3, less_by_value.callable, true), 1);

    Array to_reverse = {1, 2, 3};
    to_reverse.reverse();
    EXPECT_EQ(text(Variant(to_reverse)), "[3, 2, 1]");

    ErrorCapture capture;
    Array locked = {2, 1};
    locked.make_read_only();
    // Each mutation of a read-only array is refused with its own report and leaves the contents
    // unchanged, giving two reports.
    locked.sort();
    locked.reverse();
    EXPECT_EQ(text(Variant(locked)), "[2, 1]");
    EXPECT_EQ(capture.reports.size(), 2u);
    EXPECT_TRUE(has_message(capture, "Array is in read-only state."));
}

TEST(ArrayAlgorithms, MinMaxSliceAndDuplication) {
    const Array a = {2, 1, 1.0, 5};
    // 1 and 1.0 compare equal, and min keeps the earlier INT 1.
    EXPECT_EQ(text(a.min()), "1");
    EXPECT_EQ(a.min().get_type(), Variant::INT);
    EXPECT_EQ(int(a.max()), 5);
    // Values that cannot be compared make min give nil, as does an empty array.
    EXPECT_EQ(Array({1, "a"}).min().get_type(), Variant::NIL);
    EXPECT_EQ(Array().max().get_type(), Variant::NIL);

    Array ten;
    for (int i = 0; i < 10; i++) {
        ten.push_back(i);
    }
    struct Case {
        Array slice;
        const char *expected;
    };
    // An end of -11 with step -1 runs past index 0 and yields the whole array reversed; step 3
    // over 0..10 picks 0, 3, 6 and 9; a start of -3 begins at index 7; a start equal to the size
    // gives an empty result without error.
    const Case slices[] = {
        {ten.slice(0, 10), "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9]"},
        {ten.slice(9, -11, -1), "[9, 8, 7, 6, 5, 4, 3, 2, 1, 0]"},
        {ten.slice(0, 10, 3), "[0, 3, 6, 9]"},
        {ten.slice(-3), "[7, 8, 9]"},
        {ten.slice(2, 4), "[2, 3]"},
        {ten.slice(10), "[]"},
    };
    for (const Case &c : slices) {
        EXPECT_EQ(text(Variant(c.slice)), c.expected);
    }
    {
        ErrorCapture capture;
        // Bounds that disagree with the step direction, or a zero step, each report and give an
        // empty array.
        EXPECT_TRUE(ten.slice(1, 0).is_empty());
        EXPECT_TRUE(ten.slice(0, 10, 0).is_empty());
        EXPECT_TRUE(ten.slice(0, 5, -1).is_empty());
        EXPECT_TRUE(has_message(capture, "Slice step is positive, but bounds are decreasing."));
        EXPECT_TRUE(has_message(capture, "Slice step cannot be zero."));
        EXPECT_TRUE(has_message(capture, "Slice step is negative, but bounds are increasing."));
    }
    Array typed_source = typed_array(Variant::INT, {1, 2, 3});
    typed_source.make_read_only();
    // The slice keeps the INT typing but not the read-only state.
    Array typed_slice = typed_source.slice(0, 2);
    EXPECT_EQ(typed_slice.get_typed_builtin(), uint32_t(Variant::INT));
    EXPECT_FALSE(typed_slice.is_read_only());

    const Array inner = {1};
    const Array outer = {inner};
    // A shallow copy shares the nested array, while a deep copy makes a new one that still
    // compares equal by contents.
    Array shallow = outer.duplicate(false);
    Array deep = outer.duplicate(true);
    EXPECT_TRUE(Array(shallow[0]).is_same_instance(inner));
    EXPECT_FALSE(Array(deep[0]).is_same_instance(inner));
    EXPECT_TRUE(deep == outer);
    // The fourth argument requests a deep slice, so nested arrays are copied.
    Array deep_slice = outer.slice(0, 1, 1, true);
    EXPECT_FALSE(Array(deep_slice[0]).is_same_instance(inner));
    // Duplicating a read-only typed array gives a writable copy that keeps its typing.
    Array writable = typed_source.duplicate();
    EXPECT_FALSE(writable.is_read_only());
    EXPECT_EQ(writable.get_typed_builtin(), uint32_t(Variant::INT));

    // A packed array inside is copied, not shared, by a deep duplicate.
    const Array holder = {Vector<int32_t>({1})};
    Array holder_copy = holder.duplicate(true);
    EXPECT_TRUE(holder_copy[0] == holder[0]);

    Array self;
    // The array now contains itself.
    self.push_back(self);
    ErrorCapture capture;
    Array self_copy = self.duplicate(true);
    // The deep copy stops at the recursion limit and reports exactly once.
    EXPECT_EQ(capture.reports.size(), 1u);
    EXPECT_TRUE(capture.has_error("Max recursion reached"));
    // Clearing removes the self-reference so the array no longer holds itself.
    self.clear();
}

TEST(DictionaryOperations, MergeHasAllNextAndSort) {
    Dictionary target;
    target[1] = "y";
    target[2] = "z";
    Dictionary source;
    source[1] = "x";
    source[3] = "w";
    // merged keeps the target's value on a clash (1 stays "y") and appends keys that are new (3).
    Dictionary kept = target.merged(source);
    EXPECT_EQ(text(Variant(kept)), "{ 1: \"y\", 2: \"z\", 3: \"w\" }");
    // With overwrite set, the source value replaces the target's (1 becomes "x").
    target.merge(source, true);
    EXPECT_EQ(text(Variant(target)), "{ 1: \"x\", 2: \"z\", 3: \"w\" }");

    Dictionary ints;
    ints.set_typed(Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant());
    Dictionary mixed;
    mixed[1] = 1;
    mixed["s"] = 2;
    mixed[3] = 3;
    {
        ErrorCapture capture;
        // mixed iterates 1, "s", 3; merge stops at the key "s" that the INT typing rejects, so 3
        // never arrives.
        ints.merge(mixed);
        EXPECT_EQ(text(Variant(ints)), "{ 1: 1 }");
        EXPECT_TRUE(capture.has_error("Condition \"!_p->typed_key.validate(key, \"merge\")\" is true."));
    }

    Dictionary floats;
    floats.set_typed(Variant::FLOAT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
    floats[1.0] = 1;
    // The int probe 1 converts to the float key 1.0; an empty key list is trivially satisfied.
    EXPECT_TRUE(floats.has_all(Array({1})));
    EXPECT_TRUE(floats.has_all(Array()));
    EXPECT_FALSE(floats.has_all(Array({1, 2})));

    // next with no argument gives the first key, or null for an empty dictionary.
    EXPECT_EQ(Dictionary().next(), nullptr);
    const Variant *key = target.next();
    std::string order;
    while (key) {
        order += text(*key);
        // Each call gives the key after the one passed, in insertion order.
        key = target.next(key);
    }
    EXPECT_EQ(order, "123");
    const Variant absent(9);
    // A key that is not present ends iteration with null.
    EXPECT_EQ(target.next(&absent), nullptr);

    Dictionary unsorted;
    unsorted[3] = "a";
    unsorted[1] = "b";
    unsorted[2] = "c";
    unsorted.sort();
    EXPECT_EQ(text(Variant(unsorted)), "{ 1: \"b\", 2: \"c\", 3: \"a\" }");
    Dictionary ties;
    ties[1.0] = "first";
    ties[Array()] = "second";
    ties[1] = "third";
    ties.sort();
    // 1.0 and 1 compare equal and the array is not ordered against numbers, so the expected text
    // keeps the insertion order.
    EXPECT_EQ(text(Variant(ties)), "{ 1.0: \"first\", []: \"second\", 1: \"third\" }");

    Dictionary locked = unsorted.duplicate();
    locked.make_read_only();
    // merged on a read-only dictionary returns a writable copy.
    Dictionary writable = locked.merged(Dictionary());
    EXPECT_FALSE(writable.is_read_only());
}

TEST(DictionaryOperations, AssignAcrossTypings) {
    Dictionary untyped;
    untyped[1] = "x";
    untyped[1.0] = "y";
    Dictionary float_keys;
    float_keys.set_typed(Variant::FLOAT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
    // Both 1 and 1.0 convert to the float key 1.0, so the later value "y" overwrites the earlier
    // one and a single entry remains.
    float_keys.assign(untyped);
    EXPECT_EQ(text(Variant(float_keys)), "{ 1.0: \"y\" }");

    Dictionary string_int;
    string_int.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
    string_int["a"] = 1;
    Dictionary int_int;
    int_int.set_typed(Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant());
    int_int[5] = 5;
    {
        ErrorCapture capture;
        // Incompatible typings are refused as a whole, and the target keeps its contents.
        int_int.assign(string_int);
        EXPECT_TRUE(
            has_message(capture, "Cannot assign contents of \"Dictionary[String, int]\" to \"Dictionary[int, int]\"."));
        EXPECT_EQ(text(Variant(int_int)), "{ 5: 5 }");
    }
    {
        ErrorCapture capture;
        Dictionary bad_key;
        bad_key["text"] = 1;
        // An untyped source whose key cannot convert is refused, leaving the single existing
        // entry.
        int_int.assign(bad_key);
        EXPECT_TRUE(has_message(capture, "Unable to convert key from \"String\" to \"int\"."));
        EXPECT_EQ(int_int.size(), 1);
    }
    Dictionary locked;
    locked.make_read_only();
    locked.assign(untyped);
    EXPECT_EQ(locked.size(), 2);

    Dictionary nested;
    nested[Array({1})] = Array({2});
    Dictionary deep = nested.duplicate(true);
    Dictionary shallow = nested.duplicate(false);
    // The deep copy duplicates the array key, while the shallow copy shares the array value.
    EXPECT_FALSE(Array(deep.get_key_list()[0]).is_same_instance(Array(nested.get_key_list()[0])));
    EXPECT_TRUE(Array(shallow.get_value_at_index(0)).is_same_instance(Array(nested.get_value_at_index(0))));
    EXPECT_TRUE(deep == nested);

    ErrorCapture capture;
    // A starting depth of 101 is past the recursion limit, so the result is empty but keeps the
    // source's STRING key typing.
    Dictionary too_deep = string_int.recursive_duplicate(true, RESOURCE_DEEP_DUPLICATE_NONE, 101);
    EXPECT_TRUE(too_deep.is_empty());
    EXPECT_EQ(too_deep.get_typed_key_builtin(), uint32_t(Variant::STRING));
    EXPECT_TRUE(capture.has_error("Max recursion reached"));
}

} // namespace
