/*
 * Checks the Array built-in methods through their registration records and three call forms: by
 * name with Variant arguments, validated with exact argument types, and by pointer.
 * run_array_cases expects all three to agree on result and base. Further tests cover callables
 * bound to built-in methods, member reads that yield callables, and Expression calling methods on
 * literals. An Object subclass bound through ClassDB drives the functional, custom-search and
 * custom-sort methods, counting its calls and growing the walked array.
 */
#include "core/math/expression.h"
#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/callable.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_callable.h"

#include "builtin_call_forms.h"
#include "variant_test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using builtin_forms::same_bits;
using variant_test::has_message;
using variant_test::method_order;
using variant_test::text;

namespace {

// Requires the same type as well as ==, so an INT result never passes for a FLOAT one or the other
// way round.
bool equal_value(const Variant &p_a, const Variant &p_b) {
    return p_a.get_type() == p_b.get_type() && p_a == p_b;
}

// Calls by name on a copy of the base. A copied Array shares its record, so changes still reach
// the caller's array, which tests such as push_back rely on. Any error other than CALL_OK fails
// the test, labelled with the method.
Variant call(Variant p_base, const char *p_method, const std::vector<Variant> &p_args = {}) {
    Callable::CallError error;
    const Variant result = builtin_forms::by_name(p_base, StringName(p_method), p_args, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
    return result;
}

// A row runs through each of the three call forms on its own fresh copy of
// the base, so methods that change the base can be checked too.
struct ArrayCase {
    // A factory rather than a value, so each call form starts from its own fresh array.
    std::function<Array()> make;
    const char *method;
    std::vector<Variant> args;
    Variant expected;
    // The base after the call; nil: the base must be unchanged.
    Variant after = Variant();
};

// Builds an untyped Array of INT values in order; an empty list gives an empty array.
Array ints(std::initializer_list<int> p_values) {
    Array array;
    for (int value : p_values) {
        array.push_back(value);
    }
    return array;
}

// Copies the values, because an initializer_list's storage does not outlive the call, and returns
// a factory that builds a new array on each call.
std::function<Array()> of(std::initializer_list<int> p_values) {
    const std::vector<int> values(p_values);
    return [values]() {
        Array array;
        for (int value : values) {
            array.push_back(value);
        }
        return array;
    };
}

// For each row: looks up the registered method (a missing one ends the run), works out the
// expected base (a fresh array when after is nil), then runs each form on its own base. Validated
// and pointer results are compared bit for bit with the by-name result only when the method
// declares a return, since otherwise there is no result to compare.
void run_array_cases(const std::vector<ArrayCase> &p_cases) {
    for (const ArrayCase &row : p_cases) {
        const std::string name = std::string("Array.") + row.method + " on " + text(Variant(row.make()));
        SCOPED_TRACE(name);
        const BuiltinMethodInfo *info = get_builtin_method(Variant::ARRAY, StringName(row.method));
        ASSERT_NE(info, nullptr);
        const Variant after = row.after.get_type() == Variant::NIL ? Variant(row.make()) : row.after;

        Variant by_name_base = row.make();
        Callable::CallError error;
        const Variant by_name = builtin_forms::by_name(by_name_base, StringName(row.method), row.args, error);
        EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
        EXPECT_TRUE(equal_value(by_name, row.expected)) << "by name: " << text(by_name);
        EXPECT_TRUE(equal_value(by_name_base, after)) << "by name left " << text(by_name_base);

        // Builds argument values of the declared types once, for both the validated and the
        // pointer form.
        const std::vector<Variant> exact = builtin_forms::exact_arguments(*info, row.args);
        Variant validated_base = row.make();
        const Variant validated = builtin_forms::validated(validated_base, *info, exact);
        if (info->has_return_type) {
            EXPECT_TRUE(same_bits(validated, by_name)) << "validated: " << text(validated);
        }
        EXPECT_TRUE(equal_value(validated_base, after)) << "validated left " << text(validated_base);

        Variant pointer_base = row.make();
        const Variant pointer = builtin_forms::pointer(pointer_base, *info, exact);
        if (info->has_return_type) {
            EXPECT_TRUE(same_bits(pointer, by_name)) << "pointer: " << text(pointer);
        }
        EXPECT_TRUE(equal_value(pointer_base, after)) << "pointer left " << text(pointer_base);
    }
}

// 2 to the 32nd: an index or start beyond 32 bits, used to show where only the low 32 bits count.
const int64_t TWO_TO_32 = int64_t(1) << 32;

} // namespace

// --- Registration ---------------------------------------------------------------------

TEST(ArrayMethods, RegisteredInOrder) {
    // get_method_list reports the registration order, so both are compared to this one list, and a
    // method registered out of place breaks the test.
    const std::vector<std::string> expected = {
        "size",
        "is_empty",
        "clear",
        "hash",
        "assign",
        "get",
        "set",
        "push_back",
        "push_front",
        "append",
        "append_array",
        "resize",
        "insert",
        "remove_at",
        "fill",
        "erase",
        "front",
        "back",
        "pick_random",
        "find",
        "find_custom",
        "rfind",
        "rfind_custom",
        "count",
        "has",
        "pop_back",
        "pop_front",
        "pop_at",
        "sort",
        "sort_custom",
        "shuffle",
        "bsearch",
        "bsearch_custom",
        "reverse",
        "duplicate",
        "duplicate_deep",
        "slice",
        "filter",
        "map",
        "reduce",
        "any",
        "all",
        "max",
        "min",
        "is_typed",
        "is_same_typed",
        "get_typed_builtin",
        "get_typed_class_name",
        "get_typed_script",
        "make_read_only",
        "is_read_only",
    };
    EXPECT_EQ(method_order(Variant::ARRAY), expected);

    List<MethodInfo> listed;
    Variant(Array()).get_method_list(&listed);
    std::vector<std::string> names;
    for (const MethodInfo &method : listed) {
        names.push_back(text(String(method.name)));
    }
    EXPECT_EQ(names, expected);
}

TEST(ArrayMethods, RecordsDescribeArgumentsDefaultsAndFlags) {
    // find's arguments get generated names, and their types are NIL (any value) then INT. One
    // default, 0, fills the last argument.
    const MethodInfo find = Variant::get_builtin_method_info(Variant::ARRAY, "find");
    ASSERT_EQ(find.arguments.size(), 2);
    EXPECT_EQ(text(find.arguments[0].name), "arg1");
    EXPECT_EQ(text(find.arguments[1].name), "arg2");
    EXPECT_EQ(find.arguments[0].type, Variant::NIL);
    EXPECT_EQ(find.arguments[1].type, Variant::INT);
    ASSERT_EQ(find.default_arguments.size(), 1);
    EXPECT_TRUE(equal_value(find.default_arguments[0], 0));
    EXPECT_TRUE(find.flags & METHOD_FLAG_CONST);

    const BuiltinMethodInfo *slice = get_builtin_method(Variant::ARRAY, "slice");
    const Variant::Type slice_types[] = {Variant::INT, Variant::INT, Variant::INT, Variant::BOOL, Variant::NIL};
    // Indices outside the argument list, negative or past the end, give NIL; slice has four
    // arguments, so index 4 is outside, as is get's index 1.
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(slice->get_argument_type(i), slice_types[i]) << i;
    }
    EXPECT_EQ(slice->get_argument_type(-1), Variant::NIL);
    const BuiltinMethodInfo *get = get_builtin_method(Variant::ARRAY, "get");
    EXPECT_EQ(get->get_argument_type(0), Variant::INT);
    EXPECT_EQ(get->get_argument_type(1), Variant::NIL);
    EXPECT_EQ(get->get_argument_type(-1), Variant::NIL);
    EXPECT_TRUE(get->is_const);
    EXPECT_FALSE(get_builtin_method(Variant::ARRAY, "set")->is_const);
    EXPECT_EQ(get_builtin_method(Variant::ARRAY, "assign")->get_argument_type(0), Variant::ARRAY);

    struct ReturnCase {
        const char *method;
        bool has_return;
        Variant::Type type;
        bool is_const;
    };
    // has_return_type separates a result of any type (pop_back and reduce: true, NIL) from no
    // result at all (clear and sort: false, NIL), which return_type alone cannot tell apart.
    const ReturnCase returns[] = {
        {"size", true, Variant::INT, true},
        {"clear", false, Variant::NIL, false},
        {"resize", true, Variant::INT, false},
        {"pop_back", true, Variant::NIL, false},
        {"get_typed_class_name", true, Variant::STRING_NAME, true},
        {"duplicate_deep", true, Variant::ARRAY, true},
        {"reduce", true, Variant::NIL, true},
        {"sort", false, Variant::NIL, false},
    };
    for (const ReturnCase &row : returns) {
        const BuiltinMethodInfo *info = get_builtin_method(Variant::ARRAY, row.method);
        ASSERT_NE(info, nullptr) << row.method;
        EXPECT_EQ(info->has_return_type, row.has_return) << row.method;
        EXPECT_EQ(info->return_type, row.type) << row.method;
        EXPECT_EQ(info->is_const, row.is_const) << row.method;
        EXPECT_FALSE(info->is_static || info->is_vararg) << row.method;
        EXPECT_TRUE(info->argument_names.is_empty()) << row.method;
    }
    // The defaults of the last arguments, in order.
    const Vector<Variant> &slice_defaults = slice->default_arguments;
    // slice's three trailing defaults are INT32_MAX, 1 and false, so only its first argument is
    // required.
    ASSERT_EQ(slice_defaults.size(), 3);
    EXPECT_TRUE(equal_value(slice_defaults[0], INT32_MAX));
    EXPECT_TRUE(equal_value(slice_defaults[1], 1));
    EXPECT_TRUE(equal_value(slice_defaults[2], false));
    EXPECT_TRUE(equal_value(get_builtin_method(Variant::ARRAY, "duplicate_deep")->default_arguments[0], 1));
    EXPECT_TRUE(equal_value(get_builtin_method(Variant::ARRAY, "rfind")->default_arguments[0], -1));
}

// A second registration of an existing name is reported and ignored, leaving one size in the
// order. A compat registration for a name with no current method is also reported and stores
// nothing in builtin_compat_method_table.
TEST(ArrayMethods, SecondRegistrationsAreRefused) {
    ErrorCapture capture;
    const BuiltinMethodInfo copy = *get_builtin_method(Variant::ARRAY, "size");
    register_builtin_method(Variant::ARRAY, StringName("size"), copy);
    EXPECT_EQ(capture.reports.size(), 1u);
    const std::vector<std::string> order = method_order(Variant::ARRAY);
    EXPECT_EQ(std::count(order.begin(), order.end(), "size"), 1);

    register_builtin_compat_method(Variant::ARRAY, StringName("no_such_array_method"), copy);
    EXPECT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(builtin_compat_method_table[Variant::ARRAY].getptr(StringName("no_such_array_method")), nullptr);
}

// --- Call forms -------------------------------------------------------------------------

TEST(ArrayMethods, DynamicFormFillsDefaultsConvertsAndRefusesTooFew) {
    // Missing trailing arguments take their defaults: find(2) starts at 0 and finds index 1, and
    // slice(1) runs to the end.
    const Array source = ints({1, 2, 3, 2});
    EXPECT_TRUE(equal_value(call(source, "find", {2}), 1));
    EXPECT_TRUE(equal_value(call(source, "slice", {1}), Variant(ints({2, 3, 2}))));

    Array target = ints({1});
    Variant result = 7;
    Callable::CallError error;
    Variant base = target;
    // push_back with no arguments reports too few, expecting 1, and the result keeps its earlier
    // 7.
    base.callp("push_back", nullptr, 0, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(error.expected, 1);
    EXPECT_TRUE(equal_value(result, 7));
    EXPECT_EQ(target.size(), 1);

    // Extra arguments are ignored.
    call(target, "push_back", {5, 6, 7});
    EXPECT_EQ(Variant(target), Variant(ints({1, 5})));

    // Arguments are converted, never refused.
    call(target, "resize", {String("3")});
    EXPECT_EQ(target.size(), 3);
    call(target, "resize", {Dictionary()});
    EXPECT_EQ(target.size(), 0);
    // A packed array converts to the Array argument, so assign copies 4 and 5.
    call(target, "assign", {PackedInt32Array({4, 5})});
    EXPECT_EQ(Variant(target), Variant(ints({4, 5})));

    // set (a body that changes its base and gives nothing) leaves the result
    // alone; clear (a member without a result) sets it to nil.
    const Variant *set_args[] = {nullptr, nullptr};
    const Variant index = 0;
    const Variant value = 9;
    set_args[0] = &index;
    set_args[1] = &value;
    result = 7;
    base.callp("set", set_args, 2, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    EXPECT_TRUE(equal_value(result, 7));
    // get reuses set_args with a count of 1, so it reads index 0 back as 9.
    base.callp("get", set_args, 1, result, error);
    EXPECT_TRUE(equal_value(result, 9));
    base.callp("clear", nullptr, 0, result, error);
    EXPECT_EQ(result.get_type(), Variant::NIL);
    EXPECT_TRUE(target.is_empty());

    // A method that changes its base is refused to const callers.
    base.call_const("clear", nullptr, 0, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
}

// Collects the out-of-range reports these rows trigger; ContentReportsNameTheFailure checks their
// text.
TEST(ArrayMethods, ContentsAndAccessInEveryForm) {
    ErrorCapture quiet;
    // An empty typed array used as a template; rows duplicate it so that each call form gets its
    // own typed copy.
    const Array typed_int = TypedArray<int>();
    // insert takes -1 as a count from the end (before the last element) and the size as an append,
    // but size plus one returns ERR_INVALID_PARAMETER. remove_at and pop_at also take -1 as the
    // last element. resize pads an untyped array with nil and a typed int array with 0. slice with
    // step -1 from -1 to 0 gives 4, 3, 2, stopping before index 0, and step 3 from 0 gives 1 and
    // 4.
    run_array_cases({
        {of({10, 20, 30}), "size", {}, 3},
        {of({}), "is_empty", {}, true},
        {of({10, 20, 30}), "get", {2}, 30},
        // No counting from the end, and no wrapping of 64-bit indices.
        {of({10, 20, 30}), "get", {-1}, Variant()},
        {of({10, 20, 30}), "get", {3}, Variant()},
        {of({10, 20, 30}), "get", {TWO_TO_32}, Variant()},
        {of({10, 20, 30}), "set", {3, 5}, Variant()},
        {of({10, 20, 30}), "set", {0, String("x")}, Variant(), Array{String("x"), 20, 30}},
        {of({1, 2}), "insert", {-1, 5}, 0, ints({1, 5, 2})},
        {of({1, 2}), "insert", {2, 5}, 0, ints({1, 2, 5})},
        {of({1, 2}), "insert", {3, 5}, int(ERR_INVALID_PARAMETER)},
        {of({1, 2, 3}), "remove_at", {-1}, Variant(), ints({1, 2})},
        {of({1, 2, 3}), "remove_at", {3}, Variant()},
        {of({1, 2, 3}), "pop_at", {-1}, 3, ints({1, 2})},
        {of({1, 2, 3}), "pop_at", {5}, Variant()},
        {of({}), "pop_at", {0}, Variant()},
        {of({}), "pop_back", {}, Variant()},
        {of({1, 2}), "pop_front", {}, 1, ints({2})},
        {of({1, 2}), "push_front", {0}, Variant(), ints({0, 1, 2})},
        {of({1, 2}), "append", {3}, Variant(), ints({1, 2, 3})},
        {of({1}), "append_array", {ints({2, 3})}, Variant(), ints({1, 2, 3})},
        {of({1, 2}), "fill", {7}, Variant(), ints({7, 7})},
        {of({1, 2, 1}), "erase", {1}, Variant(), ints({2, 1})},
        {of({1, 2, 3}), "reverse", {}, Variant(), ints({3, 2, 1})},
        {of({1, 2}), "resize", {-1}, int(ERR_INVALID_PARAMETER)},
        {of({1}), "resize", {2}, 0, Array{1, Variant()}},
        {[typed_int]() { return typed_int.duplicate(); }, "resize", {2}, 0, Array{0, 0}},
        {of({1, 2}), "front", {}, 1},
        {of({1, 2}), "back", {}, 2},
        {of({}), "front", {}, Variant()},
        {of({4}), "pick_random", {}, 4},
        {of({1, 2, 3, 4}), "slice", {1}, ints({2, 3, 4})},
        {of({1, 2, 3, 4}), "slice", {-1, 0, -1}, ints({4, 3, 2})},
        {of({1, 2, 3, 4}), "slice", {0, 4, 3}, ints({1, 4})},
        {of({1, 2, 3, 4}), "slice", {0, 4, 0}, Array()},
        {of({1, 2, 3, 4}), "slice", {3, 1}, Array()},
        {of({1, 2, 3, 4}), "slice", {-10, 10}, ints({1, 2, 3, 4})},
        {of({1, 2, 3, 4}), "slice", {4}, Array()},
        {of({}), "get_typed_builtin", {}, 0},
        {[typed_int]() { return typed_int.duplicate(); }, "get_typed_builtin", {}, int(Variant::INT)},
        {of({}), "get_typed_class_name", {}, StringName()},
        {of({}), "is_typed", {}, false},
        {of({1}), "is_same_typed", {Array()}, true},
        {of({1}), "is_same_typed", {typed_int}, false},
        {of({1}), "is_read_only", {}, false},
        {of({1, 2}), "duplicate", {}, ints({1, 2})},
        {of({1, 2}), "duplicate_deep", {}, ints({1, 2})},
    });
}

// Out-of-range reports give the index, the size and the bound function's name. front on an empty
// array reports, while pop_back, pop_front and pop_at on empty arrays return nil without a report,
// and a zero slice step reports.
TEST(ArrayMethods, ContentReportsNameTheFailure) {
    ErrorCapture capture;
    const Array three = ints({10, 20, 30});
    call(three, "get", {-1});
    call(three, "get", {3});
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].error, "Index p_index = -1 is out of bounds (p_instance->size() = 3).");
    EXPECT_EQ(capture.reports[0].function, "func_Array_get");
    EXPECT_EQ(capture.reports[1].error, "Index p_index = 3 is out of bounds (p_instance->size() = 3).");
    capture.reports.clear();

    call(three, "set", {3, 1});
    EXPECT_EQ(capture.single_error(), "Index p_index = 3 is out of bounds (p_instance->size() = 3).");
    EXPECT_EQ(capture.reports[0].function, "func_Array_set");
    capture.reports.clear();

    call(Array(), "front", {});
    EXPECT_TRUE(has_message(capture, "Can't take value from empty array."));
    capture.reports.clear();
    call(Array(), "pop_back", {});
    call(Array(), "pop_front", {});
    call(Array(), "pop_at", {0});
    EXPECT_TRUE(capture.reports.empty());
    call(three, "slice", {0, 3, 0});
    EXPECT_TRUE(has_message(capture, "Slice step cannot be zero."));
}

TEST(ArrayMethods, ReadOnlyArraysRefuseChangesButDuplicateFreely) {
    Array locked = ints({1, 2});
    // A second make_read_only still returns CALL_OK.
    call(locked, "make_read_only");
    call(locked, "make_read_only");
    EXPECT_TRUE(bool(call(locked, "is_read_only")));

    ErrorCapture capture;
    for (const char *method : {"push_back", "clear", "pop_back", "sort", "shuffle", "reverse"}) {
        capture.reports.clear();
        std::vector<Variant> args;
        if (std::string(method) == "push_back") {
            args.push_back(3);
        }
        call(locked, method, args);
        EXPECT_TRUE(has_message(capture, "Array is in read-only state.")) << method;
    }
    capture.reports.clear();
    call(locked, "set", {0, 9});
    EXPECT_TRUE(has_message(capture, "Array is in read-only state."));
    // resize on a read-only array returns ERR_LOCKED instead, the contents stay 1, 2, and a
    // duplicate starts writable.
    EXPECT_TRUE(equal_value(call(locked, "resize", {5}), int(ERR_LOCKED)));
    EXPECT_EQ(Variant(locked), Variant(ints({1, 2})));
    EXPECT_FALSE(bool(call(call(locked, "duplicate"), "is_read_only")));
}

TEST(ArrayMethods, HashAndSizeWriteWholeIntegers) {
    const Array a = ints({1, 2, 3});
    const Array b = ints({1, 2, 3});
    const Variant hash_a = call(a, "hash");
    // Distinct arrays with equal contents give equal hashes.
    EXPECT_TRUE(equal_value(hash_a, call(b, "hash")));
    // The validated form overwrites all 64 bits: an unsigned 32-bit hash
    // stays non-negative, a stale payload does not leak through.
    for (const Array &array : {a, ints({}), ints({7, 8})}) {
        Variant base = array;
        Variant result = int64_t(-1);
        get_builtin_method(Variant::ARRAY, "hash")->validated_call(&base, nullptr, 0, &result);
        EXPECT_GE(int64_t(result), 0);
        EXPECT_EQ(uint32_t(int64_t(result)), array.hash());
        result = int64_t(-1);
        get_builtin_method(Variant::ARRAY, "size")->validated_call(&base, nullptr, 0, &result);
        EXPECT_EQ(int64_t(result), array.size());
    }
}

// --- Search, ordering, functional ---------------------------------------------------------

TEST(ArrayMethods, SearchStartsInEveryForm) {
    // Worked rows on [1, 2, 1]: rfind from -2 starts at index 1 and finds 0, and starts of -100
    // and 10 both search from the last element, finding 2. A start of 2^32 keeps low bits 0, so
    // find gives 0, while 2^32 - 1 keeps low bits that read as -1, so find gives -1 and rfind 2.
    // 1.9 truncates to 1. bsearch on [1, 2, 2, 3] returns 1 before the run of 2s, or 3 after it
    // when the second argument is false.
    run_array_cases({
        // find: a negative start finds nothing; rfind counts it from the end.
        {of({1, 2, 1}), "find", {1, -1}, -1},
        {of({1, 2, 1}), "find", {1, 1}, 2},
        {of({1, 2, 1}), "find", {1, 3}, -1},
        {of({1, 2, 1}), "rfind", {1}, 2},
        {of({1, 2, 1}), "rfind", {1, -1}, 2},
        {of({1, 2, 1}), "rfind", {1, -2}, 0},
        {of({1, 2, 1}), "rfind", {1, -100}, 2},
        {of({1, 2, 1}), "rfind", {1, 10}, 2},
        {of({1, 2, 1}), "rfind", {2, 0}, -1},
        // The start keeps its low 32 bits in every form.
        {of({1, 2, 1}), "find", {1, TWO_TO_32}, 0},
        {of({1, 2, 1}), "find", {1, TWO_TO_32 - 1}, -1},
        {of({1, 2, 1}), "rfind", {1, TWO_TO_32 - 1}, 2},
        {of({1, 2, 1}), "find", {1, 1.9}, 2},
        {of({}), "find", {1}, -1},
        {of({1, 2, 1}), "count", {1}, 2},
        {of({1, 2, 1}), "has", {2}, true},
        {of({1, 2, 1}), "has", {3}, false},
        // Insertion points on a run of equal values.
        {of({1, 2, 2, 3}), "bsearch", {2}, 1},
        {of({1, 2, 2, 3}), "bsearch", {2, false}, 3},
        {of({1, 2, 2, 3}), "bsearch", {0}, 0},
        {of({1, 2, 2, 3}), "bsearch", {9, false}, 4},
        {of({}), "bsearch", {2}, 0},
        {of({}), "bsearch", {2, false}, 0},
        {of({3, 1, 2}), "sort", {}, Variant(), ints({1, 2, 3})},
        {of({3, 1, 2}), "max", {}, 3},
        {of({3, 1, 2}), "min", {}, 1},
        {of({}), "max", {}, Variant()},
    });
}

// An INT 1 does not match a FLOAT 1.0, but a StringName matches an equal String. NaN matches NaN,
// also inside a Vector2, in find, rfind and has.
TEST(ArrayMethods, SearchUsesValueEquality) {
    const Array floats{1.0};
    EXPECT_TRUE(equal_value(call(floats, "find", {1}), -1));
    const Array strings{1, String("name")};
    EXPECT_TRUE(equal_value(call(strings, "find", {StringName("name")}), 1));
    EXPECT_TRUE(equal_value(call(strings, "count", {StringName("name")}), 1));
    const Array nans{1, NAN, Vector2(NAN, 1)};
    EXPECT_TRUE(equal_value(call(nans, "find", {NAN}), 1));
    EXPECT_TRUE(equal_value(call(nans, "rfind", {Vector2(NAN, 1)}), 2));
    EXPECT_TRUE(bool(call(nans, "has", {NAN})));

    // A typed array refuses a value it cannot hold; find on an empty one
    // does not even look.
    const Array typed = TypedArray<int>();
    ErrorCapture capture;
    // count and has on the typed array report, because the Vector2 cannot be taken as an int, and
    // return 0 and false.
    EXPECT_TRUE(equal_value(call(typed, "count", {Vector2()}), 0));
    EXPECT_TRUE(equal_value(call(typed, "has", {Vector2()}), false));
    EXPECT_FALSE(capture.reports.empty());
    capture.reports.clear();
    EXPECT_TRUE(equal_value(call(typed, "find", {Vector2()}), -1));
    EXPECT_TRUE(capture.reports.empty());
}

TEST(ArrayMethods, OrderingOfMixedValues) {
    // Mixed values sort to completion; incomparable pairs count as "not before".
    Array mixed{3, String("s"), 1};
    call(mixed, "sort");
    EXPECT_EQ(mixed.size(), 3);
    EXPECT_TRUE(mixed.has(1) && mixed.has(3) && mixed.has(String("s")));

    // When a pair cannot be compared, here an int and a String, max and min give nil.
    EXPECT_EQ(call(Array{2, String("s")}, "max").get_type(), Variant::NIL);
    EXPECT_EQ(call(Array{2, String("s")}, "min").get_type(), Variant::NIL);
    // The first of equal values: 2.0 > 2 is false.
    EXPECT_TRUE(equal_value(call(Array{2, 2.0}, "max"), 2));
    // min likewise keeps the first of equal values, 2.0, because 2 < 2.0 is false.
    EXPECT_TRUE(equal_value(call(Array{2.0, 2}, "min"), 2.0));
}

TEST(ArrayMethods, ShuffleDrawsOneNumberPerSwap) {
    // Records the first five draws from seed 1234 so that the shuffle's use of the generator can
    // be replayed.
    Math::seed(1234);
    std::vector<uint32_t> draws;
    for (int i = 0; i < 5; i++) {
        draws.push_back(Math::rand());
    }

    Math::seed(1234);
    Array single = ints({7});
    call(single, "shuffle");
    call(Array(), "shuffle");
    // Had either short array drawn a number, the next draw would no longer be draws[0].
    EXPECT_EQ(Math::rand(), draws[0]) << "arrays of fewer than two elements draw nothing";

    Math::seed(1234);
    Array five = ints({0, 1, 2, 3, 4});
    call(five, "shuffle");
    // The next draw is the fifth, so shuffling five elements used exactly four.
    EXPECT_EQ(Math::rand(), draws[4]) << "five elements draw four numbers";
    // Element i swaps with draw % (i + 1), from the last down.
    std::vector<int> expected = {0, 1, 2, 3, 4};
    for (int i = 4, d = 0; i > 0; i--, d++) {
        std::swap(expected[i], expected[draws[d] % uint32_t(i + 1)]);
    }
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(int(five[i]), expected[i]) << i;
    }
    Math::seed(1234);
    // pick_random on three elements uses one draw and returns index draws[0] % 3.
    EXPECT_TRUE(equal_value(call(ints({5, 6, 7}), "pick_random"), ints({5, 6, 7})[draws[0] % 3u]));
}

namespace {

// Callables for the functional methods, with a count of their calls.
class ArrayMethodProbe : public Object {
    ZYCLASS(ArrayMethodProbe, Object);

public:
    // Every bound method increments this, and tests reset it to check how often a walk calls back.
    int calls = 0;
    bool is_even(int p_value) {
        calls++;
        return p_value % 2 == 0;
    }
    int doubled(int p_value) {
        calls++;
        return p_value * 2;
    }
    int sum(int p_accumulator, int p_value) {
        calls++;
        return p_accumulator + p_value;
    }
    int one(const Variant &) {
        calls++;
        return 1;
    }
    bool greater(int p_a, int p_b) {
        calls++;
        return p_a > p_b;
    }
    // Appends to the array being walked (a bounded number of times).
    Array walked;
    // Pushes onto walked only for the first 49 calls, so a walk over walked sees its own array
    // grow while the growth stays bounded.
    bool grow(const Variant &) {
        calls++;
        if (calls < 50) {
            walked.push_back(0);
        }
        return true;
    }
    // Grows walked like grow, then orders by int value so that sorts and searches still get a
    // consistent answer.
    bool grow_compare(const Variant &p_a, const Variant &p_b) {
        grow(p_a);
        return int(p_a) < int(p_b);
    }

protected:
    // Callable(probe, name) reaches these methods through the names bound here.
    static void _bind_methods() {
        ClassDB::bind_method("is_even", &ArrayMethodProbe::is_even);
        ClassDB::bind_method("doubled", &ArrayMethodProbe::doubled);
        ClassDB::bind_method("sum", &ArrayMethodProbe::sum);
        ClassDB::bind_method("one", &ArrayMethodProbe::one);
        ClassDB::bind_method("greater", &ArrayMethodProbe::greater);
        ClassDB::bind_method("grow", &ArrayMethodProbe::grow);
        ClassDB::bind_method("grow_compare", &ArrayMethodProbe::grow_compare);
    }
};

} // namespace

TEST(ArrayMethods, CallablesDriveTheFunctionalMethods) {
    // Each test that needs the probe registers the class before creating an instance.
    ClassDB::register_class<ArrayMethodProbe>();
    ArrayMethodProbe *probe = memnew(ArrayMethodProbe);
    const Callable is_even(probe, "is_even");
    const Callable doubled(probe, "doubled");
    const Callable sum(probe, "sum");
    const Callable greater(probe, "greater");

    const Array values = ints({1, 2, 3, 4});
    EXPECT_EQ(call(values, "filter", {is_even}), Variant(ints({2, 4})));
    EXPECT_EQ(call(values, "map", {doubled}), Variant(ints({2, 4, 6, 8})));
    // reduce with no initial value starts from the first element, 1 + 2 + 3 + 4 = 10; starting
    // from 5 it gives 15. find_custom from 2 finds 4 at index 3, and rfind_custom from -2 walks
    // down from index 2 to find 2 at index 1.
    EXPECT_TRUE(equal_value(call(values, "reduce", {sum}), 10));
    EXPECT_TRUE(equal_value(call(values, "reduce", {sum, 5}), 15));
    EXPECT_TRUE(equal_value(call(values, "find_custom", {is_even}), 1));
    EXPECT_TRUE(equal_value(call(values, "find_custom", {is_even, 2}), 3));
    EXPECT_TRUE(equal_value(call(values, "rfind_custom", {is_even}), 3));
    EXPECT_TRUE(equal_value(call(values, "rfind_custom", {is_even, -2}), 1));
    EXPECT_TRUE(equal_value(call(values, "any", {is_even}), true));
    EXPECT_TRUE(equal_value(call(values, "all", {is_even}), false));
    Array descending = values.duplicate();
    call(descending, "sort_custom", {greater});
    EXPECT_EQ(Variant(descending), Variant(ints({4, 3, 2, 1})));
    // In the descending array, with greater as the order, 2 is first inserted at index 2, after 4
    // and 3, or at 3, after the equal element, when the last argument is false.
    EXPECT_TRUE(equal_value(call(descending, "bsearch_custom", {2, greater}), 2));
    EXPECT_TRUE(equal_value(call(descending, "bsearch_custom", {2, greater, false}), 3));

    // Typed arrays keep their type through filter, not through map.
    Array typed = TypedArray<int>();
    typed.append_array(values);
    EXPECT_EQ(Array(call(typed, "filter", {is_even})).get_typed_builtin(), uint32_t(Variant::INT));
    EXPECT_FALSE(Array(call(typed, "map", {doubled})).is_typed());

    // Empty walks and a lone start element never call the callable.
    probe->calls = 0;
    EXPECT_EQ(call(Array(), "reduce", {sum}).get_type(), Variant::NIL);
    // A single element with no initial value is returned without calling sum, and a nil initial
    // value counts as absent, so that form also gives 5.
    EXPECT_TRUE(equal_value(call(ints({5}), "reduce", {sum}), 5));
    EXPECT_TRUE(equal_value(call(ints({5}), "reduce", {sum, Variant()}), 5));
    EXPECT_TRUE(equal_value(call(Array(), "reduce", {sum, 0}), 0));
    EXPECT_TRUE(equal_value(call(Array(), "any", {is_even}), false));
    EXPECT_TRUE(equal_value(call(Array(), "all", {is_even}), true));
    EXPECT_EQ(probe->calls, 0);

    // A non-bool result ends a custom search; a non-callable argument is a
    // null callable whose calls fail.
    {
        ErrorCapture capture;
        // one returns 1, not a bool, so the search stops with a report and returns -1.
        EXPECT_TRUE(equal_value(call(values, "find_custom", {Callable(probe, "one")}), -1));
        EXPECT_FALSE(capture.reports.empty());
        capture.reports.clear();
        EXPECT_TRUE(equal_value(call(values, "find_custom", {5}), -1));
        EXPECT_FALSE(capture.reports.empty());
        capture.reports.clear();
        // With a non-callable argument, map gives an empty array, reduce nil and any false, with
        // reports.
        EXPECT_EQ(call(values, "map", {5}), Variant(Array()));
        EXPECT_EQ(call(values, "reduce", {5}).get_type(), Variant::NIL);
        EXPECT_TRUE(equal_value(call(values, "any", {5}), false));
        EXPECT_FALSE(capture.reports.empty());
    }
    memdelete(probe);
}

// grow appends once per call, so after each walk the size is 3 plus the number of calls, and at
// most 3 calls may happen. Each expected value is what the three original elements give.
TEST(ArrayMethods, WalksSurviveCallablesThatGrowTheArray) {
    ClassDB::register_class<ArrayMethodProbe>();
    ArrayMethodProbe *probe = memnew(ArrayMethodProbe);
    const Callable grow(probe, "grow");
    const Callable grow_compare(probe, "grow_compare");
    struct WalkCase {
        const char *method;
        Callable callable;
        Variant expected;
    };
    const WalkCase walks[] = {
        {"map", grow, Array{true, true, true}},
        {"filter", grow, ints({3, 1, 2})},
        {"any", grow, true},
        {"all", grow, true},
        {"find_custom", grow, 0},
        {"rfind_custom", grow, 2},
        // (3, 1) gives false, then (false, 2) true.
        {"reduce", grow_compare, true},
    };
    for (const WalkCase &row : walks) {
        probe->calls = 0;
        probe->walked = ints({3, 1, 2});
        // The walk sees the elements it started with, however the array grows.
        EXPECT_TRUE(equal_value(call(probe->walked, row.method, {row.callable}), row.expected)) << row.method;
        EXPECT_LE(probe->calls, 3) << row.method;
        EXPECT_EQ(probe->walked.size(), 3 + probe->calls) << row.method;
    }

    probe->calls = 0;
    probe->walked = ints({3, 1, 2, 5, 4});
    // A comparator that grows the array still leaves exactly the five original elements, sorted;
    // the appended zeros do not appear.
    call(probe->walked, "sort_custom", {grow_compare});
    EXPECT_EQ(Variant(probe->walked), Variant(ints({1, 2, 3, 4, 5})));
    probe->walked = ints({1, 2, 3});
    // bsearch_custom for 2 in [1, 2, 3] gives 1 despite the growth.
    EXPECT_TRUE(equal_value(call(probe->walked, "bsearch_custom", {2, grow_compare}), 1));
    probe->walked = Array();
    memdelete(probe);
}

// --- Callables bound to built-in methods ----------------------------------------------------

TEST(VariantCallableMethods, TextIdentityAndArgumentCount) {
    // A built-in-method callable prints as Type::method, has no object id and is valid. Its
    // argument count is the number of declared arguments, defaults included: 4 for slice.
    const Callable append = Callable::create(PackedColorArray(), "append");
    EXPECT_EQ(text(append.operator String()), "PackedColorArray::append");
    const Callable size = Callable::create(Array(), "size");
    EXPECT_EQ(text(size.operator String()), "Array::size");
    EXPECT_EQ(text(String(size.get_method())), "size");
    EXPECT_TRUE(size.get_object_id().is_null());
    EXPECT_TRUE(size.is_valid());
    EXPECT_EQ(size.get_argument_count(), 0);
    EXPECT_EQ(Callable::create(Array(), "slice").get_argument_count(), 4);

    // Nil and objects give plain callables.
    const Callable on_nil = Callable::create(Variant(), "m");
    // On nil the result is not a custom callable.
    EXPECT_FALSE(on_nil.is_custom());
    EXPECT_TRUE(on_nil.get_object_id().is_null());
}

TEST(VariantCallableMethods, EqualityFollowsTheHashOnly) {
    const Array values = ints({1, 2});
    const Callable push_back = Callable::create(values, "push_back");
    const Callable append = Callable::create(values, "append");
    // Same value hash, same signature: equal although the names differ.
    EXPECT_EQ(push_back.hash(), append.hash());
    EXPECT_TRUE(push_back == append);
    EXPECT_FALSE(push_back < append || append < push_back);
    EXPECT_NE(text(String(push_back.get_method())), text(String(append.get_method())));

    // Another array with equal contents hashes alike.
    EXPECT_TRUE(push_back == Callable::create(ints({1, 2}), "push_back"));
    // Different signatures or values differ.
    EXPECT_FALSE(Callable::create(values, "has") == Callable::create(values, "count"));
    EXPECT_FALSE(push_back == Callable::create(ints({3}), "push_back"));
    const Callable has = Callable::create(values, "has");
    const Callable count = Callable::create(values, "count");
    // has and count have different signature hashes, so exactly one of them orders before the
    // other.
    EXPECT_NE(has < count, count < has);

    // The hash: value hash, then the signature hash as two 32-bit blocks.
    const uint32_t signature = Variant::get_builtin_method_hash(Variant::ARRAY, "push_back");
    EXPECT_EQ(push_back.hash(), hash_murmur3_step_32(0, hash_murmur3_step_32(signature, Variant(values).hash())));
}

TEST(VariantCallableMethods, CallsChangeSharedContents) {
    Array values = ints({1});
    const Callable append = Callable::create(values, "append");
    const uint32_t hash_before = append.hash();
    Callable::CallError error;
    const Variant two = 2;
    const Variant *args[] = {&two};
    Variant result = 7;
    // The callable holds the same array record, so appending through it changes values, yet its
    // hash stays the one taken before the call.
    append.callp(args, 1, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    EXPECT_EQ(Variant(values), Variant(ints({1, 2})));
    EXPECT_EQ(append.hash(), hash_before);

    Dictionary dictionary;
    dictionary[1] = 2;
    // The same holds for a Dictionary: clear through the callable empties the caller's dictionary.
    Callable::create(dictionary, "clear").callp(nullptr, 0, result, error);
    EXPECT_TRUE(dictionary.is_empty());

    // A plain value is copied for the call and the copy dropped.
    const Callable normalized = Callable::create(Vector2(3, 4), "normalized");
    normalized.callp(nullptr, 0, result, error);
    // (3, 4) has length 5, so normalizing gives (0.6, 0.8).
    EXPECT_EQ(result, Variant(Vector2(0.6f, 0.8f)));
}

TEST(VariantCallableMethods, MethodNamesReadAsMembersGiveCallables) {
    Array values = ints({1});
    bool valid = false;
    // Reading a method name as a member returns a callable bound to the same array, so calling it
    // appends to values.
    const Variant member = Variant(values).get_named("append", valid);
    EXPECT_TRUE(valid);
    ASSERT_EQ(member.get_type(), Variant::CALLABLE);
    const Callable append = member;
    EXPECT_EQ(text(append.operator String()), "Array::append");
    append.callv(Array{5});
    EXPECT_EQ(Variant(values), Variant(ints({1, 5})));

    // Fields come first; names that are neither give nothing.
    EXPECT_TRUE(equal_value(Variant(Vector2(3, 4)).get_named("x", valid), 3.0));
    EXPECT_TRUE(valid);
    // length is not a field of Vector2, so it resolves to a method callable.
    EXPECT_EQ(Variant(Vector2(3, 4)).get_named("length", valid).get_type(), Variant::CALLABLE);
    EXPECT_TRUE(valid);
    EXPECT_EQ(Variant(values).get_named("no_such_member", valid).get_type(), Variant::NIL);
    EXPECT_FALSE(valid);
}

TEST(VariantCallableMethods, UnknownMethodsGiveInvalidCallables) {
    ErrorCapture capture;
    // An unknown method reports once and yields an invalid callable whose argument count is 0 with
    // valid set to false. Calling it fails with CALL_ERROR_INSTANCE_IS_NULL and sets the result to
    // nil instead of keeping 7.
    const Callable missing = Callable::create(ints({1}), "no_such_method");
    EXPECT_EQ(capture.reports.size(), 1u);
    EXPECT_FALSE(missing.is_valid());
    bool valid = true;
    EXPECT_EQ(missing.get_custom()->get_argument_count(valid), 0);
    EXPECT_FALSE(valid);
    Callable::CallError error;
    Variant result = 7;
    missing.callp(nullptr, 0, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
    EXPECT_EQ(result.get_type(), Variant::NIL);
}

TEST(VariantCallableMethods, HasBuiltinMethodChecksTheType) {
    EXPECT_TRUE(Variant::has_builtin_method(Variant::ARRAY, "map"));
    EXPECT_FALSE(Variant::has_builtin_method(Variant::ARRAY, "no_such_method"));
    ErrorCapture capture;
    // NIL is a valid type with no methods, so it gives false without a report; VARIANT_MAX is out
    // of range and reports with its index.
    EXPECT_FALSE(Variant::has_builtin_method(Variant::NIL, "size"));
    EXPECT_TRUE(capture.reports.empty());
    EXPECT_FALSE(Variant::has_builtin_method(Variant::VARIANT_MAX, "size"));
    EXPECT_EQ(capture.single_error(), "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
}

// --- Expressions ---------------------------------------------------------------------------

TEST(ArrayMethods, ExpressionsCallMethodsOfValues) {
    struct ExpressionCase {
        const char *source;
        Variant expected;
    };
    // Method calls on Array, Dictionary, String and Vector3 literals parse and evaluate; keys()
    // returns the keys in insertion order.
    const ExpressionCase cases[] = {
        {"[1, 2, 3].size()", 3},
        {"[1, 2, 3].slice(1)", ints({2, 3})},
        {"[3, 1, 2].max()", 3},
        {"[1, 2, 3].find(3, -1)", -1},
        {"{\"a\": 1, \"b\": 2}.keys()", Array{String("a"), String("b")}},
        {"'hello'.length()", 5},
        {"Vector3(1, 2, 2).length()", 3.0},
    };
    for (const ExpressionCase &row : cases) {
        Expression expression;
        ASSERT_EQ(expression.parse(row.source), OK) << row.source;
        const Variant result = expression.execute(Array(), nullptr, false);
        EXPECT_FALSE(expression.has_execute_failed()) << row.source;
        EXPECT_TRUE(equal_value(result, row.expected)) << row.source << " gave " << text(result);
    }

    struct FailureCase {
        const char *source;
        bool const_calls_only;
        const char *message;
    };
    // Too few arguments, a changing method under const_calls_only, and an unknown method each fail
    // with "On call to" plus the method name.
    const FailureCase failures[] = {
        {"[1].push_back()", false, "On call to 'push_back':"},
        {"[1].push_back(2)", true, "On call to 'push_back':"},
        {"[1].no_such_method()", false, "On call to 'no_such_method':"},
    };
    for (const FailureCase &row : failures) {
        Expression expression;
        ASSERT_EQ(expression.parse(row.source), OK) << row.source;
        expression.execute(Array(), nullptr, false, row.const_calls_only);
        EXPECT_TRUE(expression.has_execute_failed()) << row.source;
        EXPECT_EQ(text(expression.get_error_text()), row.message) << row.source;
    }
    // size is const, so it runs even with const_calls_only set.
    Expression constant;
    ASSERT_EQ(constant.parse("[1, 2].size()"), OK);
    EXPECT_TRUE(equal_value(constant.execute(Array(), nullptr, false, true), 2));
}
