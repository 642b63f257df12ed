/*
 * Tests the built-in methods of every packed array Variant type: their registration order,
 * signatures and default arguments, the older compatibility records reached only by hash, and how
 * calls behave. Most behaviour tests hand rows to run_cases. A row holds a base, a method name,
 * arguments, the expected result and, when given, the expected base after the call. Each row is
 * run through the call forms packed_forms provides, and the report test shows there are three of
 * them. Refusals are watched through ErrorCapture, which collects each report's function and error
 * text.
 */
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include "builtin_call_forms.h"
#include "packed_call_forms.h"
#include "variant_test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using builtin_forms::same_bits;
using packed_forms::Case;
using packed_forms::run_cases;
using variant_test::method_order;
using variant_test::text;

namespace {

// Quiet NaN for the search, equality and sort tests; under IEEE rules it compares unequal to
// everything, itself included.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Copies a brace list into a Vector<T> and wraps it in a Variant, so T chooses which packed type
// the Variant holds; packed<float>, for example, gives the 32-bit float array that get reports as
// FLOAT.
template <typename T>
Variant packed(std::initializer_list<T> p_values) {
    Vector<T> array;
    for (const T &value : p_values) {
        array.push_back(value);
    }
    return Variant(array);
}

// The element type is fixed here because an empty list such as ints({}) gives the template nothing
// to deduce T from.
Variant ints(std::initializer_list<int32_t> p_values) {
    return packed<int32_t>(p_values);
}
Variant doubles(std::initializer_list<double> p_values) {
    return packed<double>(p_values);
}
Variant bytes(std::initializer_list<uint8_t> p_values) {
    return packed<uint8_t>(p_values);
}

// The method order shared by every packed type: fifteen editing and query methods, then
// to_byte_array when asked for, then seven search and sort methods. PackedByteArray asks without
// to_byte_array.
std::vector<std::string> common_names(bool p_with_to_byte_array) {
    std::vector<std::string> names = {"get",    "set",          "size",      "is_empty", "push_back",
                                      "append", "append_array", "remove_at", "insert",   "fill",
                                      "resize", "clear",        "has",       "reverse",  "slice"};
    if (p_with_to_byte_array) {
        names.push_back("to_byte_array");
    }
    for (const char *name : {"sort", "bsearch", "duplicate", "find", "rfind", "count", "erase"}) {
        names.push_back(name);
    }
    return names;
}

// Every packed type other than bytes must list exactly the common methods in this order; the type
// name is streamed on failure to show which type broke.
TEST(PackedArrayMethods, RegistrationOrderOfEveryType) {
    for (Variant::Type type :
         {Variant::PACKED_INT32_ARRAY, Variant::PACKED_INT64_ARRAY, Variant::PACKED_FLOAT32_ARRAY,
          Variant::PACKED_FLOAT64_ARRAY, Variant::PACKED_STRING_ARRAY, Variant::PACKED_VECTOR2_ARRAY,
          Variant::PACKED_VECTOR3_ARRAY, Variant::PACKED_COLOR_ARRAY, Variant::PACKED_VECTOR4_ARRAY}) {
        EXPECT_EQ(method_order(type), common_names(true)) << Variant::get_type_name(type).utf8().get_data();
    }

    // PackedByteArray gets the 22 common names, without to_byte_array, followed by its 47 own
    // methods in registration order.
    std::vector<std::string> byte_names = common_names(false);
    for (const char *name : {"get_string_from_ascii",
                             "get_string_from_utf8",
                             "get_string_from_utf16",
                             "get_string_from_utf32",
                             "get_string_from_wchar",
                             "get_string_from_multibyte_char",
                             "hex_encode",
                             "compress",
                             "decompress",
                             "decompress_dynamic",
                             "decode_u8",
                             "decode_s8",
                             "decode_u16",
                             "decode_s16",
                             "decode_u32",
                             "decode_s32",
                             "decode_u64",
                             "decode_s64",
                             "decode_half",
                             "decode_float",
                             "decode_double",
                             "has_encoded_var",
                             "decode_var",
                             "decode_var_size",
                             "to_int32_array",
                             "to_int64_array",
                             "to_float32_array",
                             "to_float64_array",
                             "to_vector2_array",
                             "to_vector3_array",
                             "to_vector4_array",
                             "to_color_array",
                             "bswap16",
                             "bswap32",
                             "bswap64",
                             "encode_u8",
                             "encode_s8",
                             "encode_u16",
                             "encode_s16",
                             "encode_u32",
                             "encode_s32",
                             "encode_u64",
                             "encode_s64",
                             "encode_half",
                             "encode_float",
                             "encode_double",
                             "encode_var"}) {
        byte_names.push_back(name);
    }
    // 22 + 47 = 69; a dropped or doubled entry in the list above fails here before the order
    // comparison runs.
    EXPECT_EQ(byte_names.size(), 69u);
    EXPECT_EQ(method_order(Variant::PACKED_BYTE_ARRAY), byte_names);
}

// Reads the registered method records directly, with no call made.
TEST(PackedArrayMethods, SignaturesDefaultsAndArgumentTypes) {
    const Variant::Type type = Variant::PACKED_VECTOR2_ARRAY;
    const BuiltinMethodInfo *bsearch = get_builtin_method(type, "bsearch");
    ASSERT_NE(bsearch, nullptr);
    EXPECT_TRUE(bsearch->is_const);
    EXPECT_EQ(bsearch->return_type, Variant::INT);
    EXPECT_EQ(bsearch->get_argument_type(0), Variant::VECTOR2);
    EXPECT_EQ(bsearch->get_argument_type(1), Variant::BOOL);
    // An index past the last argument, and a negative one, both give NIL rather than failing.
    EXPECT_EQ(bsearch->get_argument_type(2), Variant::NIL);
    EXPECT_EQ(bsearch->get_argument_type(-1), Variant::NIL);
    // bsearch's second argument, before, defaults to true.
    EXPECT_EQ(bsearch->default_arguments, make_variant_vector(true));

    const BuiltinMethodInfo *slice = get_builtin_method(type, "slice");
    EXPECT_EQ(slice->return_type, Variant::PACKED_VECTOR2_ARRAY);
    // slice's end defaults to 2147483647, so slice(begin) runs to the end of any array that fits
    // in 32-bit indexes.
    EXPECT_EQ(slice->default_arguments, make_variant_vector(int64_t(2147483647)));
    // rfind starts from -1, the last element, by default, and find starts from 0.
    EXPECT_EQ(get_builtin_method(type, "rfind")->default_arguments, make_variant_vector(int64_t(-1)));
    EXPECT_EQ(get_builtin_method(type, "find")->default_arguments, make_variant_vector(int64_t(0)));
    EXPECT_EQ(get_builtin_method(type, "append_array")->get_argument_type(0), Variant::PACKED_VECTOR2_ARRAY);
    EXPECT_EQ(get_builtin_method(type, "to_byte_array")->return_type, Variant::PACKED_BYTE_ARRAY);
    EXPECT_FALSE(get_builtin_method(type, "set")->has_return_type);
    EXPECT_FALSE(get_builtin_method(type, "push_back")->is_const);
    // Element access is typed by the element: get on a 32-bit float array returns FLOAT, and set
    // on a byte array takes INT.
    EXPECT_EQ(get_builtin_method(Variant::PACKED_FLOAT32_ARRAY, "get")->return_type, Variant::FLOAT);
    EXPECT_EQ(get_builtin_method(Variant::PACKED_BYTE_ARRAY, "set")->get_argument_type(1), Variant::INT);
}

// The older non-const duplicate and bsearch answer only to their own hash.
TEST(PackedArrayMethods, CompatibilityRecordsByHashOnly) {
    // For two types, duplicate and bsearch each keep exactly one older record. It is non-const and
    // has the same argument count and defaults as the current record, but a different signature
    // hash. Lookup with compatibility returns the current ptrcall for the current hash, the older
    // ptrcall for the older hash, and nullptr for a hash that matches neither.
    for (Variant::Type type : {Variant::PACKED_BYTE_ARRAY, Variant::PACKED_FLOAT64_ARRAY}) {
        for (const char *name : {"duplicate", "bsearch"}) {
            const StringName method(name);
            const BuiltinMethodInfo *current = get_builtin_method(type, method);
            const LocalVector<BuiltinMethodInfo> *older = builtin_compat_method_table[type].getptr(method);
            ASSERT_NE(older, nullptr) << name;
            ASSERT_EQ(older->size(), 1u);
            const BuiltinMethodInfo &compat = (*older)[0];
            EXPECT_FALSE(compat.is_const);
            EXPECT_EQ(compat.argument_count, current->argument_count);
            EXPECT_EQ(compat.default_arguments, current->default_arguments);
            EXPECT_NE(compat.signature_hash(), current->signature_hash());
            EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(type, method, current->signature_hash()),
                      current->ptrcall);
            EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(type, method, compat.signature_hash()),
                      compat.ptrcall);
            // 12345 is an arbitrary hash that matches neither record.
            EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(type, method, 12345), nullptr);
        }
    }

    // The older bsearch searches exactly as the current one.
    const BuiltinMethodInfo &compat =
        (*builtin_compat_method_table[Variant::PACKED_FLOAT64_ARRAY].getptr("bsearch"))[0];
    // ptrcall takes raw pointers: the double value, the before flag as a single uint8_t, and an
    // int64_t written with the index.
    PackedFloat64Array values = doubles({1, 2, 2, 2, 3});
    for (bool before : {true, false}) {
        double value = 2;
        uint8_t flag = before;
        const void *args[] = {&value, &flag};
        // Preset to -7 so that a call which never writes the result cannot pass the check.
        int64_t found = -7;
        compat.ptrcall(&values, args, &found, 2);
        // On {1, 2, 2, 2, 3} before=true gives the first 2, index 1, and before=false gives index
        // 4, just past the last 2.
        EXPECT_EQ(found, before ? 1 : 4);
    }
}

TEST(PackedArrayMethods, AccessWrapsAndRefusesThroughEveryForm) {
    const Variant three = ints({10, 20, 30});
    run_cases({
        {three, "get", {2}, int64_t(30)},
        {three, "get", {-1}, int64_t(0)},
        {three, "get", {3}, int64_t(0)},
        {packed<Color>({}), "get", {0}, Color(0, 0, 0, 1)},
        {packed<String>({}), "get", {0}, String()},
        {packed<Vector3>({}), "get", {0}, Vector3()},
        {bytes({0}), "get", {0}, int64_t(0)},
        {bytes({255}), "get", {0}, int64_t(255)},
        {bytes({0}), "set", {0, 300}, Variant(), bytes({44})},
        {bytes({0}), "set", {0, -1}, Variant(), bytes({255})},
        {ints({0}), "set", {0, int64_t(4294967301)}, Variant(), ints({5})},
        {ints({0}), "set", {0, int64_t(2147483648)}, Variant(), ints({-2147483647 - 1})},
        {ints({-2147483647 - 1}), "get", {0}, int64_t(-2147483648LL)},
        {packed<float>({0}), "set", {0, 0.1}, Variant(), packed<float>({0.1f})},
        {packed<float>({0.1f}), "get", {0}, double(0.1f)},
        {three, "set", {3, 9}, Variant(), three},
        {three, "set", {-1, 9}, Variant(), three},
    });
}

// The by-name form converts the index argument: "2" becomes 2, true becomes 1, 1.9 and -0.5 are
// cut toward zero to 1 and 0, and nil becomes 0.
TEST(PackedArrayMethods, DynamicFormConvertsAndKeepsItsResultRules) {
    Variant array = ints({10, 20, 30});
    Callable::CallError error;
    for (const auto &[index, expected] :
         std::vector<std::pair<Variant, int64_t>>{{"2", 30}, {true, 20}, {1.9, 20}, {-0.5, 10}, {Variant(), 10}}) {
        const Variant *args[] = {&index};
        Variant result;
        array.callp("get", args, 1, result, error);
        EXPECT_EQ(int64_t(result), expected) << text(index);
    }

    // set leaves the caller's result alone; a member without result clears it.
    Variant result = 7;
    const Variant zero = 0, nine = 9;
    const Variant *set_args[] = {&zero, &nine};
    array.callp("set", set_args, 2, result, error);
    EXPECT_EQ(result, Variant(7));
    // The same one-argument array is passed to each member; only the result's type is checked, not
    // the call error.
    for (const char *member : {"sort", "reverse", "remove_at", "clear"}) {
        result = 7;
        array.callp(member, set_args, 1, result, error);
        EXPECT_EQ(result.get_type(), Variant::NIL) << member;
    }

    // An int stored into a string array is converted to its text, "42".
    Variant strings = packed<String>({"x"});
    const Variant forty_two = 42;
    const Variant *text_args[] = {&zero, &forty_two};
    strings.callp("set", text_args, 2, result, error);
    EXPECT_EQ(text(strings), "[\"42\"]");

    // Too few arguments: refused, nothing changes.
    Variant values = ints({1});
    // With too few arguments the error names 1 expected argument and the array is left unchanged.
    values.callp("push_back", nullptr, 0, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(error.expected, 1);
    EXPECT_EQ(values, ints({1}));

    // A const call refuses a changing method.
    const Variant two = 2;
    const Variant *push_args[] = {&two};
    // call_const refuses push_back because it changes the array, and the array keeps its single
    // element.
    values.call_const("push_back", push_args, 1, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
    EXPECT_EQ(values, ints({1}));
}

// A method changes the holder every copy of the value shares; a vector taken
// out before keeps the old contents.
TEST(PackedArrayMethods, ChangesReachEveryValueSharingTheHolder) {
    // b is a second Variant on the same holder, while before is a vector taken out before the
    // change.
    Variant a = ints({1, 2, 3});
    Variant b = a;
    const PackedInt32Array before = a;
    const Variant zero = 0, nine = 9;
    const Variant *args[] = {&zero, &nine};
    Variant result;
    Callable::CallError error;
    a.callp("set", args, 2, result, error);
    EXPECT_EQ(b, ints({9, 2, 3}));
    EXPECT_EQ(Variant(before), ints({1, 2, 3}));

    Variant copy;
    // duplicate gives an independent holder: sorting the copy, {9, 2, 3} to {2, 3, 9}, leaves a as
    // it was.
    a.callp("duplicate", nullptr, 0, copy, error);
    copy.callp("sort", nullptr, 0, result, error);
    EXPECT_EQ(copy, ints({2, 3, 9}));
    EXPECT_EQ(a, ints({9, 2, 3}));

    // Appending an array to itself doubles it, {9, 2, 3} to six elements, so the source is read in
    // full even though the target grows.
    a.callp("append_array", std::vector<const Variant *>{&a}.data(), 1, result, error);
    EXPECT_EQ(a, ints({9, 2, 3, 9, 2, 3}));
}

// push_back returns false on success, and its value is cut to the element width as set does: 2^32
// + 1 gives 1 and 300 gives 44. insert accepts positions 0 through size, so 4 appends to four
// elements and 0 on an empty array works; -1, or 1 on an empty array, returns
// ERR_INVALID_PARAMETER. resize fills new slots with the element default, opaque black for Color
// and an empty String for strings. erase removes only the first match: {2, 1, 2} becomes {1, 2}.
TEST(PackedArrayMethods, EditingThroughEveryForm) {
    const Variant four = ints({1, 2, 3, 4});
    run_cases({
        {four, "size", {}, int64_t(4)},
        {ints({}), "is_empty", {}, true},
        {ints({7}), "push_back", {int64_t(4294967297)}, false, ints({7, 1})},
        {ints({7}), "append", {-1}, false, ints({7, -1})},
        {bytes({}), "push_back", {300}, false, bytes({44})},
        {four, "insert", {4, 9}, int64_t(OK), ints({1, 2, 3, 4, 9})},
        {four, "insert", {0, 9}, int64_t(OK), ints({9, 1, 2, 3, 4})},
        {four, "insert", {-1, 9}, int64_t(ERR_INVALID_PARAMETER)},
        {ints({}), "insert", {0, 9}, int64_t(OK), ints({9})},
        {ints({}), "insert", {1, 9}, int64_t(ERR_INVALID_PARAMETER)},
        {four, "remove_at", {-1}, Variant()},
        {four, "remove_at", {1}, Variant(), ints({1, 3, 4})},
        {ints({5}), "remove_at", {0}, Variant(), ints({})},
        {ints({7}), "resize", {3}, int64_t(OK), ints({7, 0, 0})},
        {ints({7}), "resize", {-1}, int64_t(ERR_INVALID_PARAMETER)},
        {ints({}), "resize", {0}, int64_t(OK)},
        {packed<Color>({}), "resize", {2}, int64_t(OK), packed<Color>({Color(0, 0, 0, 1), Color(0, 0, 0, 1)})},
        {packed<Vector4>({}), "resize", {1}, int64_t(OK), packed<Vector4>({Vector4()})},
        {packed<String>({"a"}), "resize", {2}, int64_t(OK), packed<String>({"a", ""})},
        {ints({2, 1, 2}), "erase", {2}, true, ints({1, 2})},
        {ints({2, 1, 2}), "erase", {5}, false},
        {ints({1, 2, 3}), "reverse", {}, Variant(), ints({3, 2, 1})},
        {ints({}), "reverse", {}, Variant()},
        {ints({1, 2, 3}), "fill", {8}, Variant(), ints({8, 8, 8})},
        {ints({1, 2}), "append_array", {ints({3})}, Variant(), ints({1, 2, 3})},
        {ints({1, 2}), "clear", {}, Variant(), ints({})},
        {four, "duplicate", {}, four},
    });
}

// Negative slice bounds count from the end, so (1, -1) on four bytes covers indexes 1 and 2. Begin
// is clamped at 0, as with -10, and a begin past the end or at or above end gives an empty array.
// find and rfind also take a negative start from the end: find(3, -2) starts at 2 and finds 2, and
// rfind(1, -4) starts at 0. A start that lands before 0 or at size finds nothing. String
// comparison is case-sensitive, so "A" is found at 1.
TEST(PackedArrayMethods, SlicesAndSearchesThroughEveryForm) {
    const Variant four = bytes({1, 2, 3, 4});
    const Variant runs = ints({10, 20, 10, 30});
    run_cases({
        {four, "slice", {1, -1}, bytes({2, 3})},
        {four, "slice", {-2}, bytes({3, 4})},
        {four, "slice", {5}, bytes({})},
        {four, "slice", {-10, 2}, bytes({1, 2})},
        {four, "slice", {2, 2}, bytes({})},
        {four, "slice", {3, 1}, bytes({})},
        {four, "find", {3, -2}, int64_t(2)},
        {four, "find", {1, -1}, int64_t(-1)},
        {four, "find", {1, -5}, int64_t(-1)},
        {four, "find", {1, 4}, int64_t(-1)},
        {four, "rfind", {4}, int64_t(3)},
        {four, "rfind", {4, 4}, int64_t(-1)},
        {four, "rfind", {1, -4}, int64_t(0)},
        {four, "rfind", {1, -5}, int64_t(-1)},
        {runs, "find", {10}, int64_t(0)},
        {runs, "find", {10, 1}, int64_t(2)},
        {runs, "rfind", {10}, int64_t(2)},
        {runs, "rfind", {10, 1}, int64_t(0)},
        {runs, "count", {10}, int64_t(2)},
        {runs, "has", {30}, true},
        {ints({}), "find", {1, -1}, int64_t(-1)},
        {ints({}), "count", {1}, int64_t(0)},
        {packed<String>({"a", "A"}), "find", {"A"}, int64_t(1)},
    });
}

// bsearch on runs of equal values, on nothing and on unsorted input.
TEST(PackedArrayMethods, BinarySearchOnRuns) {
    // before=true gives the first insertion point of a run and before=false the point past its
    // end. A value below everything gives 0, one above everything gives the size, 5, and an empty
    // array gives 0. Unsorted input gets no check, and the row pins what the halving steps give,
    // 2. Every comparison with NaN is false, so the search drifts to one end: 0 with before and
    // the size, 3, without.
    const Variant runs = bytes({1, 2, 2, 2, 3});
    run_cases({
        {runs, "bsearch", {2}, int64_t(1)},
        {runs, "bsearch", {2, false}, int64_t(4)},
        {runs, "bsearch", {0}, int64_t(0)},
        {runs, "bsearch", {9}, int64_t(5)},
        {runs, "bsearch", {9, false}, int64_t(5)},
        {bytes({}), "bsearch", {1}, int64_t(0)},
        {bytes({}), "bsearch", {1, false}, int64_t(0)},
        {ints({3, 1, 2}), "bsearch", {2}, int64_t(2)},
        {doubles({1, 2, 2, 3}), "bsearch", {2.0, false}, int64_t(3)},
        {doubles({1, 2, 3}), "bsearch", {NaN}, int64_t(0)},
        {doubles({1, 2, 3}), "bsearch", {NaN, false}, int64_t(3)},
        {packed<String>({"a", "b", "b", "c"}), "bsearch", {"b", false}, int64_t(3)},
    });
}

// IEEE equality: NaN is never found, -0.0 equals 0.0; a float argument is
// narrowed first, so 0.1 finds a stored 0.1f.
TEST(PackedArrayMethods, FloatEqualityIsIeee) {
    // with_nan holds NaN at index 1 and 0.0 at index 2, so find(-0.0) reaches index 2; a Vector2
    // with a NaN component is unequal even to itself.
    const Variant with_nan = doubles({1, NaN, 0.0});
    const Variant vector_nan = packed<Vector2>({Vector2(NaN, 1)});
    run_cases({
        {with_nan, "has", {NaN}, false},
        {with_nan, "find", {NaN}, int64_t(-1)},
        {with_nan, "count", {NaN}, int64_t(0)},
        {with_nan, "erase", {NaN}, false},
        {with_nan, "find", {-0.0}, int64_t(2)},
        {packed<float>({-0.0f}), "has", {0.0}, true},
        {packed<float>({0.1f}), "has", {0.1}, true},
        {packed<float>({0.1f}), "count", {0.1}, int64_t(1)},
        {vector_nan, "has", {Vector2(NaN, 1)}, false},
        {vector_nan, "find", {Vector2(NaN, 1)}, int64_t(-1)},
    });
}

// Unranked elements (NaN) leave the result in the order the steps give.
TEST(PackedArrayMethods, SortingWithNaNAndSignedZeros) {
    // Each row pins the exact output of the sort steps. NaN is neither less nor greater than
    // anything, so its position and the run around it follow the algorithm; {0.0, 2.0, NaN, 1.0}
    // comes out unchanged. Signed zeros compare equal and keep their order. Vector2 compares x,
    // then y. Strings compare by code point, so "" comes first and "B" (66) comes before "a" (97).
    // Colors order here as if compared component by component from red.
    run_cases({
        {doubles({NaN, 1.0, 0.0}), "sort", {}, Variant(), doubles({NaN, 0.0, 1.0})},
        {doubles({1.0, NaN, 0.0}), "sort", {}, Variant(), doubles({0.0, 1.0, NaN})},
        {doubles({2.0, 1.0, NaN, 0.0, -1.0}), "sort", {}, Variant(), doubles({-1.0, 0.0, 1.0, 2.0, NaN})},
        {doubles({0.0, 2.0, NaN, 1.0}), "sort", {}, Variant(), doubles({0.0, 2.0, NaN, 1.0})},
        {doubles({0.0, -0.0}), "sort", {}, Variant(), doubles({0.0, -0.0})},
        {doubles({-0.0, 0.0}), "sort", {}, Variant(), doubles({-0.0, 0.0})},
        {packed<Vector2>({Vector2(1, NaN), Vector2(1, 0), Vector2(0, 5)}),
         "sort",
         {},
         Variant(),
         packed<Vector2>({Vector2(0, 5), Vector2(1, NaN), Vector2(1, 0)})},
        {packed<String>({"b", "B", "a", "", "ab"}), "sort", {}, Variant(), packed<String>({"", "B", "a", "ab", "b"})},
        {packed<Color>({Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)}),
         "sort",
         {},
         Variant(),
         packed<Color>({Color(0, 0, 1), Color(0, 1, 0), Color(1, 0, 0)})},
    });
}

// Long arrays through the partition loop and the heap sort: ordered data
// ends sorted; with many NaNs every element survives once and nothing is
// read or written outside the array (the sanitizer build checks that).
TEST(PackedArrayMethods, LongSortsKeepEveryElement) {
    // A fixed seed keeps all 40 rounds repeatable.
    std::mt19937 random(18);
    for (int round = 0; round < 40; round++) {
        // Lengths run from 17 to 416 and values from 0 to 49, so there are many duplicates.
        const int count = 17 + int(random() % 400);
        // Odd rounds turn about one value in three into NaN.
        const bool with_nan = round % 2 == 1;
        PackedFloat64Array values;
        std::vector<double> reference;
        for (int i = 0; i < count; i++) {
            double value = double(random() % 50);
            if (with_nan && random() % 3 == 0) {
                value = NaN;
            }
            values.push_back(value);
            reference.push_back(value);
        }
        Variant array = values;
        Variant result;
        Callable::CallError error;
        array.callp("sort", nullptr, 0, result, error);
        const PackedFloat64Array sorted = array;
        // Sorting must keep the length.
        ASSERT_EQ(sorted.size(), int64_t(count));
        std::vector<double> got(sorted.ptr(), sorted.ptr() + count);
        const auto nan_count = [](const std::vector<double> &p) {
            return std::count_if(p.begin(), p.end(), [](double v) { return std::isnan(v); });
        };
        EXPECT_EQ(nan_count(got), nan_count(reference));
        std::vector<double> got_numbers, reference_numbers;
        std::copy_if(got.begin(), got.end(), std::back_inserter(got_numbers), [](double v) { return !std::isnan(v); });
        std::copy_if(reference.begin(), reference.end(), std::back_inserter(reference_numbers),
                     [](double v) { return !std::isnan(v); });
        // Without NaN the result must equal std::sort exactly. With NaN only the sorted multiset
        // of numbers is compared, since NaN positions break the order around them.
        if (!with_nan) {
            std::sort(reference.begin(), reference.end());
            EXPECT_EQ(got, reference);
        } else {
            std::sort(got_numbers.begin(), got_numbers.end());
            std::sort(reference_numbers.begin(), reference_numbers.end());
            EXPECT_EQ(got_numbers, reference_numbers);
        }
    }

    // Descending and constant runs of 1000 end sorted.
    PackedInt64Array descending, constant;
    // descending runs 1000 down to 1; constant holds a thousand 5s and must come back unchanged.
    for (int i = 0; i < 1000; i++) {
        descending.push_back(1000 - i);
        constant.push_back(5);
    }
    Variant down = descending, same = constant;
    Variant result;
    Callable::CallError error;
    down.callp("sort", nullptr, 0, result, error);
    same.callp("sort", nullptr, 0, result, error);
    const PackedInt64Array sorted = down;
    EXPECT_TRUE(std::is_sorted(sorted.ptr(), sorted.ptr() + sorted.size()));
    EXPECT_EQ(same, Variant(constant));
}

TEST(PackedArrayMethods, ToByteArrayLayouts) {
    // Elements are laid out in memory order, little-endian, with no header: 1 as 01 00 00 00 and
    // -2 as FE FF FF FF, and a Color takes four 32-bit floats. Each string is written as UTF-8
    // followed by one zero byte, so "" adds a single 0 and "é" adds its two UTF-8 bytes and a 0.
    // Empty arrays give empty bytes.
    run_cases({
        {ints({1, -2}), "to_byte_array", {}, bytes({0x01, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF})},
        {packed<int64_t>({1, 2}), "to_byte_array", {}, bytes({1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0})},
        {doubles({1.0}), "to_byte_array", {}, bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
        {packed<float>({0.1f}), "to_byte_array", {}, bytes({0xCD, 0xCC, 0xCC, 0x3D})},
        {packed<Vector2>({Vector2(1, 2)}), "to_byte_array", {}, bytes({0, 0, 0x80, 0x3F, 0, 0, 0, 0x40})},
        {packed<Color>({Color(1, 0, 0, 1)}),
         "to_byte_array",
         {},
         bytes({0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F})},
        {packed<String>({"ab", ""}), "to_byte_array", {}, bytes({0x61, 0x62, 0, 0})},
        {packed<String>({String::utf8("é")}), "to_byte_array", {}, bytes({0xC3, 0xA9, 0})},
        {ints({}), "to_byte_array", {}, bytes({})},
        {packed<String>({}), "to_byte_array", {}, bytes({})},
    });
}

// One refusal to provoke: the call, plus the function name and fixed error text every report from
// it must carry.
struct ReportCase {
    Variant base;
    const char *method;
    std::vector<Variant> args;
    const char *function;
    const char *error;
};

// Each refusal makes exactly one report with its fixed text.
TEST(PackedArrayMethods, ReportsOfRefusedArguments) {
    const Variant three = ints({1, 2, 3});
    const std::vector<ReportCase> cases = {
        {three,
         "get",
         {-1},
         "func_PackedInt32Array_get",
         "Index p_index = -1 is out of bounds (p_instance->size() = 3)."},
        {three,
         "set",
         {3, 9},
         "func_PackedInt32Array_set",
         "Index p_index = 3 is out of bounds (p_instance->size() = 3)."},
        {packed<Color>({}),
         "get",
         {5},
         "func_PackedColorArray_get",
         "Index p_index = 5 is out of bounds (p_instance->size() = 0)."},
        {bytes({}),
         "set",
         {0, 1},
         "func_PackedByteArray_set",
         "Index p_index = 0 is out of bounds (p_instance->size() = 0)."},
        {three, "remove_at", {3}, "remove_at", "Index p_index = 3 is out of bounds (prev_size = 3)."},
        {three, "remove_at", {-1}, "remove_at", "Index p_index = -1 is out of bounds (prev_size = 3)."},
        {three, "insert", {4, 9}, "insert", "Index p_pos = 4 is out of bounds (new_size = 4)."},
        {ints({}), "insert", {1, 9}, "insert", "Index p_pos = 1 is out of bounds (new_size = 1)."},
        {three, "resize", {-1}, "resize", "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER"},
        {packed<String>({"a", "b", "c", "d", "e"}),
         "slice",
         {3, 1},
         "slice",
         "Condition \"begin > end\" is true. Returning: result"},
    };
    // A fresh ErrorCapture for each row keeps report counts from leaking between rows; the
    // outcomes returned by run are not needed here.
    for (const ReportCase &row : cases) {
        ErrorCapture capture;
        Callable::CallError error;
        packed_forms::run(row.base, row.method, row.args, error);
        // Three forms, one report each.
        ASSERT_EQ(capture.reports.size(), 3u) << row.method;
        for (const ErrorCapture::Report &report : capture.reports) {
            EXPECT_EQ(report.function, row.function);
            EXPECT_EQ(report.error, row.error);
        }
    }
}

} // namespace
