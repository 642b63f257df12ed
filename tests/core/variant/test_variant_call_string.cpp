/*
 * Tests how String and StringName methods are registered and called through the variant method
 * tables. It checks the registry order and counts, signature hashes, lookup error reports,
 * argument count handling and conversions, and the results of many string methods. call_method
 * wraps callp and presets the result to "untouched", so a refused call leaves a visible marker.
 * validated_and_pointer fills in declared defaults, copies each argument into NativeSlot storage
 * of its declared type, then runs the validated entry and the raw pointer entry.
 * expect_method_rows runs each row on both a String and a StringName receiver through all three
 * entries and compares the results with hash_compare.
 */
#include "core/object/object.h"
#include "core/templates/a_hash_map.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_internal.h"

#include "variant_test_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using variant_test::method_order;
using variant_test::text;

namespace {

// The pointer entry of the current signature.
Variant::PTRBuiltInMethod pointer_entry(Variant::Type p_type, const char *p_method) {
    const StringName method(p_method);
    // The lookup passes the hash of the signature now registered, so it returns the current entry.
    // A hash that matches no registered signature returns nullptr, as
    // SignatureHashesAndDescriptions checks with 12345.
    return Variant::get_ptr_builtin_method_with_compatibility(p_type, method,
                                                              Variant::get_builtin_method_hash(p_type, method));
}

// p_base is taken by value, so callp works on a copy and the caller's Variant is not changed.
Variant call_method(Variant p_base, const char *p_method, const std::vector<Variant> &p_args,
                    Callable::CallError &r_error) {
    // These pointers point into p_args, which stays unchanged until callp returns. An empty list
    // is passed as nullptr with a count of 0.
    std::vector<const Variant *> pointers;
    for (const Variant &arg : p_args) {
        pointers.push_back(&arg);
    }
    // The sentinel shows whether callp wrote a result. Refused calls in the tests leave it as
    // "untouched".
    Variant result = "untouched";
    p_base.callp(StringName(p_method), pointers.empty() ? nullptr : pointers.data(), int(p_args.size()), result,
                 r_error);
    return result;
}

// The native value of a declared type, for the pointer entry.
struct NativeSlot {
    // Each field holds the native form of one declared type. A bool is kept in one byte because
    // the pointer entry for a bool result writes exactly one byte.
    int64_t i = 0;
    double f = 0;
    uint8_t b = 0;
    String s;
    PackedStringArray strings;
    PackedFloat64Array floats;
    PackedByteArray bytes;
    Variant any;

    // Returns the address of the field that matches p_type. Any type not listed falls back to the
    // Variant field, so the pointer entry then reads or writes a whole Variant.
    void *slot(Variant::Type p_type) {
        switch (p_type) {
            case Variant::INT:
                return &i;
            case Variant::FLOAT:
                return &f;
            case Variant::BOOL:
                return &b;
            case Variant::STRING:
                return &s;
            case Variant::PACKED_STRING_ARRAY:
                return &strings;
            case Variant::PACKED_FLOAT64_ARRAY:
                return &floats;
            case Variant::PACKED_BYTE_ARRAY:
                return &bytes;
            default:
                return &any;
        }
    }
    // Converts p_value into the field for p_type with Variant's conversion operators, so an int
    // argument given for a String parameter is stored as its text.
    void set(Variant::Type p_type, const Variant &p_value) {
        switch (p_type) {
            case Variant::INT:
                i = p_value;
                break;
            case Variant::FLOAT:
                f = p_value;
                break;
            case Variant::BOOL:
                b = bool(p_value);
                break;
            case Variant::STRING:
                s = p_value;
                break;
            case Variant::PACKED_STRING_ARRAY:
                strings = p_value;
                break;
            default:
                any = p_value;
                break;
        }
    }
    // Reads the field for p_type back as a Variant. For BOOL, any nonzero byte reads as true.
    Variant get(Variant::Type p_type) const {
        switch (p_type) {
            case Variant::INT:
                return i;
            case Variant::FLOAT:
                return f;
            case Variant::BOOL:
                return b != 0;
            case Variant::STRING:
                return s;
            case Variant::PACKED_STRING_ARRAY:
                return strings;
            case Variant::PACKED_FLOAT64_ARRAY:
                return floats;
            case Variant::PACKED_BYTE_ARRAY:
                return bytes;
            default:
                return any;
        }
    }
};

// Runs the validated and pointer entries with every declared argument
// (defaults filled in as the call entry would), on a String or StringName
// receiver.
void validated_and_pointer(Variant::Type p_base_type, const String &p_receiver, const char *p_method,
                           std::vector<Variant> p_args, Variant &r_validated, Variant &r_pointer) {
    // count is the declared argument count, not the number of arguments given in the row.
    const StringName method(p_method);
    const int count = Variant::get_builtin_method_argument_count(p_base_type, method);
    const Vector<Variant> defaults = get_builtin_method(p_base_type, method)->default_arguments;
    // Missing trailing arguments take the last defaults. For find, count is 2 and defaults.size()
    // is 1, so a one-argument call at i = 1 takes defaults[1 - 2 + 1], which is defaults[0] = 0.
    for (int i = int(p_args.size()); i < count; i++) {
        p_args.push_back(defaults[i - count + defaults.size()]);
    }
    // Extra arguments are dropped so both entries see exactly the declared count. This matches the
    // call entry, which ignores extras.
    p_args.resize(count);

    std::vector<const Variant *> pointers;
    // natives is sized before any slot address is taken, so later push_backs cannot reallocate it
    // and leave the native pointers dangling.
    std::vector<NativeSlot> natives(count);
    std::vector<const void *> native_pointers;
    for (int i = 0; i < count; i++) {
        const Variant::Type type = Variant::get_builtin_method_argument_type(p_base_type, method, i);
        // p_args is not resized after this point, so these addresses stay valid for the validated
        // call.
        pointers.push_back(&p_args[i]);
        natives[i].set(type, p_args[i]);
        native_pointers.push_back(natives[i].slot(type));
    }
    const Variant::Type return_type = Variant::get_builtin_method_return_type(p_base_type, method);

    Variant base = p_base_type == Variant::STRING ? Variant(p_receiver) : Variant(StringName(p_receiver));
    Variant result;
    Callable::CallError error;
    // The validated entry writes only the payload, as ValidatedEntryWritesOnlyThePayload shows.
    // result must therefore already hold the return type before the call.
    Variant::construct(return_type, result, nullptr, 0, error);
    Variant::get_validated_builtin_method(p_base_type, method)(&base, pointers.data(), count, &result);
    r_validated = result;

    // The pointer entry takes a raw String or StringName as its receiver, so a native object of
    // the base type is built here rather than a Variant.
    String receiver_text = p_receiver;
    StringName receiver_name(p_receiver);
    void *receiver =
        p_base_type == Variant::STRING ? static_cast<void *>(&receiver_text) : static_cast<void *>(&receiver_name);
    NativeSlot native_result;
    // The pointer entry takes the receiver, the argument pointers, the result slot and then the
    // argument count.
    pointer_entry(p_base_type, p_method)(receiver, native_pointers.data(), native_result.slot(return_type), count);
    r_pointer = native_result.get(return_type);
}

// receiver is UTF-8 text turned into a String or a StringName. args may be fewer than declared,
// with the rest filled from defaults.
struct MethodRow {
    const char *receiver;
    const char *method;
    std::vector<Variant> args;
    Variant expected;
};

// Each row on a String and on a StringName receiver, through the call,
// validated and pointer entries.
void expect_method_rows(const std::vector<MethodRow> &p_rows) {
    for (const MethodRow &row : p_rows) {
        // The traces name the row and the receiver type, so a failed check shows which combination
        // broke.
        SCOPED_TRACE(std::string("'") + row.receiver + "'." + row.method + " expecting " + text(row.expected));
        for (Variant::Type base_type : {Variant::STRING, Variant::STRING_NAME}) {
            SCOPED_TRACE(base_type == Variant::STRING ? "String" : "StringName");
            const String receiver = String::utf8(row.receiver);
            const Variant base = base_type == Variant::STRING ? Variant(receiver) : Variant(StringName(receiver));
            Callable::CallError error;
            const Variant called = call_method(base, row.method, row.args, error);
            EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
            // The type is checked only for the call entry. For the validated and pointer results,
            // the type comes from the declared return type.
            EXPECT_EQ(called.get_type(), row.expected.get_type());
            // hash_compare compares values, including floats and packed arrays, where == might be
            // too strict.
            EXPECT_TRUE(called.hash_compare(row.expected)) << text(called);

            Variant validated;
            Variant pointer;
            validated_and_pointer(base_type, receiver, row.method, row.args, validated, pointer);
            EXPECT_TRUE(validated.hash_compare(row.expected)) << text(validated);
            EXPECT_TRUE(pointer.hash_compare(row.expected)) << text(pointer);
        }
    }
}

// Builds a PackedStringArray from UTF-8 literals, so that non-ASCII items decode correctly.
PackedStringArray strings(std::initializer_list<const char *> p_items) {
    PackedStringArray result;
    for (const char *item : p_items) {
        result.push_back(String::utf8(item));
    }
    return result;
}

} // namespace

// --- The registry -----------------------------------------------------------------------

TEST(VariantCallString, RegistersBothTypesInOrder) {
    // The String list has 116 methods and the StringName list has 110. The difference is the 6
    // statics counted below; hash is moved rather than dropped.
    const std::vector<std::string> string_order = method_order(Variant::STRING);
    const std::vector<std::string> name_order = method_order(Variant::STRING_NAME);
    ASSERT_EQ(string_order.size(), 116u);
    ASSERT_EQ(name_order.size(), 110u);
    EXPECT_EQ(builtin_method_info[Variant::STRING].size(), 116u);
    EXPECT_EQ(builtin_method_info[Variant::STRING_NAME].size(), 110u);
    EXPECT_EQ(string_order[0], "casecmp_to");
    EXPECT_EQ(string_order[59], "hash");
    EXPECT_EQ(string_order[109], "hex_decode");
    EXPECT_EQ(string_order[115], "humanize_size");
    EXPECT_EQ(name_order[109], "hash");

    // The name order is the String order without hash and the statics, then hash.
    std::vector<std::string> expected_names;
    // Rebuilds the expected StringName order from the String order: it drops hash and the statics,
    // then appends hash at the end.
    for (const std::string &name : string_order) {
        if (name != "hash" && !get_builtin_method(Variant::STRING, StringName(name.c_str()))->is_static) {
            expected_names.push_back(name);
        }
    }
    expected_names.push_back("hash");
    EXPECT_EQ(name_order, expected_names);

    // num is static, so it exists only on String.
    EXPECT_TRUE(Variant::has_builtin_method(Variant::STRING, "num"));
    EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING_NAME, "num"));

    // Every String method declares a return type, takes fixed arguments, has no argument names,
    // and is exactly one of static or const.
    int statics = 0;
    for (const std::string &name : string_order) {
        const BuiltinMethodInfo *method = get_builtin_method(Variant::STRING, StringName(name.c_str()));
        EXPECT_TRUE(method->has_return_type) << name;
        EXPECT_FALSE(method->is_vararg) << name;
        EXPECT_TRUE(method->argument_names.is_empty()) << name;
        EXPECT_NE(method->is_static, method->is_const) << name;
        statics += method->is_static ? 1 : 0;
    }
    EXPECT_EQ(statics, 6);

    // A type without methods has no list.
    EXPECT_EQ(builtin_method_order[Variant::INT], nullptr);
}

TEST(VariantCallString, DuplicateRegistrationIsReportedOnce) {
    // Re-registering "find" with a copy of length's info must be refused. The refusal reports one
    // error and leaves both the list size and find's two arguments unchanged.
    BuiltinMethodInfo copy = *get_builtin_method(Variant::STRING, "length");
    ErrorCapture capture;
    register_builtin_method(Variant::STRING, "find", copy);
    EXPECT_EQ(capture.single_error(), "Condition \"builtin_method_info[p_type].has(p_name)\" is true.");
    EXPECT_EQ(method_order(Variant::STRING).size(), 116u);
    EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING, "find"), 2);
}

TEST(VariantCallString, MethodMapGrowsAtTheThirteenthName) {
    // Twelve names fit in a capacity of 16, and the thirteenth doubles it to 32. Iteration after
    // the growth still returns the names in insertion order.
    AHashMap<StringName, BuiltinMethodInfo> map;
    std::vector<StringName> names;
    for (int i = 0; i < 13; i++) {
        names.push_back(StringName("grow_" + itos(i)));
    }
    for (int i = 0; i < 12; i++) {
        map.insert(names[i], BuiltinMethodInfo());
    }
    EXPECT_EQ(map.get_capacity(), 16u);
    map.insert(names[12], BuiltinMethodInfo());
    EXPECT_EQ(map.get_capacity(), 32u);
    int position = 0;
    for (const KeyValue<StringName, BuiltinMethodInfo> &entry : map) {
        EXPECT_EQ(entry.key, names[position]) << position;
        EXPECT_TRUE(map.has(names[position]));
        position++;
    }
    EXPECT_EQ(position, 13);
}

TEST(VariantCallString, SignatureHashesAndDescriptions) {
    // const, a bool result, no arguments.
    BuiltinMethodInfo query;
    query.is_const = true;
    query.has_return_type = true;
    query.return_type = Variant::BOOL;
    query.get_argument_type = [](int) { return Variant::NIL; };
    // The hash is computed from the flags and the types, not from the name. Dropping const and the
    // bool return gives a different value.
    EXPECT_EQ(query.signature_hash(), 3918633141u);
    BuiltinMethodInfo action;
    action.get_argument_type = query.get_argument_type;
    EXPECT_EQ(action.signature_hash(), 3218959716u);

    // Both are const, return an int and take one String argument, so their signature hashes match
    // even though the names and base types differ.
    EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "casecmp_to"),
              Variant::get_builtin_method_hash(Variant::STRING_NAME, "nocasecmp_to"));
    EXPECT_NE(Variant::get_builtin_method_hash(Variant::STRING, "num"),
              Variant::get_builtin_method_hash(Variant::STRING, "casecmp_to"));

    EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "find", 12345), nullptr);
    EXPECT_NE(pointer_entry(Variant::STRING, "find"), nullptr);

    const MethodInfo find = Variant::get_builtin_method_info(Variant::STRING, "find");
    EXPECT_EQ(find.name, "find");
    EXPECT_EQ(find.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
    EXPECT_EQ(find.return_value.type, Variant::INT);
    ASSERT_EQ(find.arguments.size(), 2);
    // With no registered argument names, the info reports the first argument as "arg1".
    EXPECT_EQ(find.arguments[0].name, "arg1");
    EXPECT_EQ(find.arguments[0].type, Variant::STRING);
    EXPECT_EQ(find.arguments[1].type, Variant::INT);
    ASSERT_EQ(find.default_arguments.size(), 1);
    // find's one default belongs to its second argument, the start index, and is 0.
    EXPECT_EQ(int(find.default_arguments[0]), 0);
    const MethodInfo num = Variant::get_builtin_method_info(Variant::STRING, "num");
    // Static methods report the STATIC flag in place of CONST.
    EXPECT_EQ(num.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));
}

TEST(VariantCallString, LookupsReportBadTypesNamesAndIndexes) {
    ErrorCapture capture;
    // Type 39 equals VARIANT_MAX, so it is out of bounds.
    EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::Type(39), "find"), 0);
    EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING, "no_such_method"), 0);
    // casecmp_to takes one argument, so index 1 is out of range and gives NIL. The lookup of index
    // 0 that follows makes no report, which keeps the total at three.
    EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "casecmp_to", 1), Variant::NIL);
    EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "casecmp_to", 0), Variant::STRING);
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
    EXPECT_EQ(capture.reports[1].error, "Parameter \"method\" is null.");
    EXPECT_EQ(capture.reports[2].error, "Index p_argument = 1 is out of bounds (method->argument_count = 1).");
}

// --- Call entries --------------------------------------------------------------------------

TEST(VariantCallString, ArgumentCountsAndConversions) {
    Callable::CallError error;
    // Too few: refused with the declared count, result untouched.
    EXPECT_EQ(text(call_method(String("hello"), "substr", {}, error)), "untouched");
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(error.expected, 2);
    EXPECT_EQ(text(call_method(String("abc"), "casecmp_to", {}, error)), "untouched");
    EXPECT_EQ(error.expected, 1);
    // get_slice has no default for its index, so one argument is too few.
    EXPECT_EQ(text(call_method(String("a,b"), "get_slice", {","}, error)), "untouched");
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

    // Extra arguments are ignored; defaults fill the missing ones.
    EXPECT_EQ(int(call_method(String("abc"), "casecmp_to", {"abd", "extra"}, error)), -1);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    EXPECT_EQ(text(call_method(String("hello"), "substr", {int64_t(2)}, error)), "llo");
    EXPECT_TRUE(call_method(String("abc"), "is_empty", {int64_t(1), int64_t(2)}, error).hash_compare(false));

    // Ints narrow to 32 bits; other types go through the Variant conversions.
    EXPECT_EQ(text(call_method(String("hello"), "substr", {int64_t(4294967298), int64_t(2)}, error)), "ll");
    // true converts to 1 and 2.9 truncates to 2, so substr(1, 2) gives "el".
    EXPECT_EQ(text(call_method(String("hello"), "substr", {true, 2.9}, error)), "el");
    // The int 5 converts to the String "5", which is found at index 1 of "a5".
    EXPECT_EQ(int(call_method(String("a5"), "find", {int64_t(5)}, error)), 1);
    // 4294967297 narrows to 1, so the search starts at 1 and finds "bc" there.
    EXPECT_EQ(int(call_method(String("abcabc"), "find", {"bc", int64_t(4294967297)}, error)), 1);
    // 5 becomes "5", and "abc" compares greater than it, giving 1.
    EXPECT_EQ(int(call_method(String("abc"), "casecmp_to", {int64_t(5)}, error)), 1);
    // The String "44" converts to the integer 44 and is used as the delimiter character code.
    EXPECT_EQ(text(call_method(String("a,b,c"), "get_slicec", {"44", int64_t(2)}, error)), "c");
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}

TEST(VariantCallString, ValidatedEntryWritesOnlyThePayload) {
    Variant base = String("abc");
    Variant arg = String("abd");
    const Variant *args[] = {&arg};
    // The result is preset to an int, so the validated entry's payload write reads back as an INT
    // of -1.
    Variant result = int64_t(99);
    Variant::get_validated_builtin_method(Variant::STRING, "casecmp_to")(&base, args, 1, &result);
    EXPECT_EQ(result.get_type(), Variant::INT);
    EXPECT_EQ(int64_t(result), -1);

    // The pointer entry writes the whole sign-extended 64-bit integer.
    String receiver = "abc";
    String other = "abd";
    const void *native_args[] = {&other};
    // The fill pattern shows that all 8 bytes are overwritten: -1 is written as a full 64-bit
    // value.
    int64_t native = 0x7777777777777777;
    pointer_entry(Variant::STRING, "casecmp_to")(&receiver, native_args, &native, 1);
    EXPECT_EQ(native, -1);

    uint8_t bytes[8];
    // Filling with 0xAA shows that a bool result writes only its first byte. bytes[1] keeps the
    // fill.
    std::memset(bytes, 0xAA, sizeof(bytes));
    const void *contains_args[] = {&other};
    String haystack = "xxabdxx";
    pointer_entry(Variant::STRING, "contains")(&haystack, contains_args, bytes, 1);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0xAA);
}

TEST(VariantCallString, StaticMethodsNeedNoValue) {
    const Variant value = 1.5;
    const Variant *args[] = {&value};
    Variant result;
    Callable::CallError error;
    // A static method is called with only the type and no receiver value.
    Variant::call_static(Variant::STRING, "num", args, 1, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    EXPECT_EQ(text(result), "1.5");

    const Variant code = int64_t(65);
    const Variant *chr_args[] = {&code};
    Variant::call_static(Variant::STRING, "chr", chr_args, 1, result, error);
    EXPECT_EQ(text(result), "A");

    const Variant size = int64_t(-1);
    const Variant *size_args[] = {&size};
    Variant::call_static(Variant::STRING, "humanize_size", size_args, 1, result, error);
    // The int -1 reaches humanize_size as an unsigned 64-bit value, so it matches the output for
    // UINT64_MAX.
    EXPECT_EQ(text(result), text(String::humanize_size(UINT64_MAX)));

    const Variant number = int64_t(255);
    const Variant *number_args[] = {&number};
    Variant::call_static(Variant::STRING, "num_int64", number_args, 1, result, error);
    EXPECT_EQ(text(result), "255");
}

// --- The methods -----------------------------------------------------------------------------

TEST(VariantCallString, ComparisonSlicingAndSearch) {
    // The rows cover edge cases: substr clamps a length past the end and gives "" for a negative
    // start. A negative find start counts from the end, so -3 on "abcabc" starts at 3 and finds 4.
    // An empty needle gives -1 for find and false for contains. An empty delimiter gives a slice
    // count of 0. casecmp_to orders "B" before "a", but nocasecmp_to does not.
    expect_method_rows({
        {"abc", "casecmp_to", {"abd"}, int64_t(-1)},
        {"abc", "casecmp_to", {"ab"}, int64_t(1)},
        {"", "casecmp_to", {""}, int64_t(0)},
        {"B", "casecmp_to", {"a"}, int64_t(-1)},
        {"B", "nocasecmp_to", {"a"}, int64_t(1)},
        {"file2", "naturalcasecmp_to", {"file10"}, int64_t(-1)},
        {".b", "naturalcasecmp_to", {"a"}, int64_t(-1)},
        {".a", "filecasecmp_to", {"_a"}, int64_t(-1)},
        {"_a", "filecasecmp_to", {"a"}, int64_t(-1)},
        {"h\u00e9llo", "length", {}, int64_t(5)},
        {"", "length", {}, int64_t(0)},
        {"hello", "substr", {int64_t(1), int64_t(3)}, "ell"},
        {"hello", "substr", {int64_t(2)}, "llo"},
        {"hello", "substr", {int64_t(3), int64_t(100)}, "lo"},
        {"hello", "substr", {int64_t(-1), int64_t(2)}, ""},
        {"a,b,c", "get_slice", {",", int64_t(1)}, "b"},
        {"abc", "get_slice", {",", int64_t(2)}, "abc"},
        {"a,b,c", "get_slicec", {int64_t(44), int64_t(2)}, "c"},
        {"abc", "get_slicec", {int64_t(44), int64_t(1)}, ""},
        {"a,,b", "get_slice_count", {","}, int64_t(3)},
        {"abc", "get_slice_count", {""}, int64_t(0)},
        {"abcabc", "find", {"bc"}, int64_t(1)},
        {"abcabc", "find", {"bc", int64_t(2)}, int64_t(4)},
        {"abcabc", "find", {"bc", int64_t(-3)}, int64_t(4)},
        {"abcabc", "find", {"bc", int64_t(-6)}, int64_t(-1)},
        {"abc", "find", {""}, int64_t(-1)},
        {"abcabc", "rfind", {"bc"}, int64_t(4)},
        {"abcabc", "rfind", {"bc", int64_t(3)}, int64_t(1)},
        {"abcabc", "rfind", {"bc", int64_t(5)}, int64_t(-1)},
        {"Hello", "find", {"LL"}, int64_t(-1)},
        {"Hello", "findn", {"LL"}, int64_t(2)},
        {"\u00c0B", "findn", {String::utf8("\u00e0b")}, int64_t(0)},
        {"aaaa", "count", {"aa"}, int64_t(2)},
        {"abcabc", "count", {"bc", int64_t(0), int64_t(3)}, int64_t(1)},
        {"abcabc", "count", {"bc", int64_t(1), int64_t(100)}, int64_t(2)},
        {"AbCaBc", "countn", {"bc"}, int64_t(2)},
        {"abc", "contains", {"b"}, true},
        {"abc", "contains", {""}, false},
        {"abc", "containsn", {"B"}, true},
        {"", "is_empty", {}, true},
        {"a", "is_empty", {}, false},
    });
}

TEST(VariantCallString, MatchingEditingAndCase) {
    Array values;
    values.push_back("x");
    values.push_back(int64_t(2));
    // format with only the array uses indexed "{0}" keys. Giving "{}" as the placeholder takes the
    // values in order, and "_" acts as an indexed key, as in "_0_". unicode_at returns the code as
    // an int.
    expect_method_rows({
        {"abc", "match", {"a*"}, true},
        {"ABC", "matchn", {"a?c"}, true},
        {"abc", "begins_with", {"ab"}, true},
        {"abc", "ends_with", {"bc"}, true},
        {"ace", "is_subsequence_of", {"abcde"}, true},
        {"ACE", "is_subsequence_ofn", {"abcde"}, true},
        {"abc", "bigrams", {}, strings({"ab", "bc"})},
        {"abc", "similarity", {"abc"}, 1.0},
        {"{0} and {1}", "format", {values}, "x and 2"},
        {"{} and {}", "format", {values, "{}"}, "x and 2"},
        {"_0_", "format", {values, "_"}, "_x_"},
        {"a-b-a", "replace", {"a", "c"}, "c-b-c"},
        {"A-b-a", "replacen", {"a", "c"}, "c-b-c"},
        {"a-b", "replace_char", {int64_t('-'), int64_t('+')}, "a+b"},
        {"a-b_c", "replace_chars", {"-_", int64_t('.')}, "a.b.c"},
        {"a-b-c", "remove_char", {int64_t('-')}, "abc"},
        {"a-b_c", "remove_chars", {"-_"}, "abc"},
        {"ab", "repeat", {int64_t(3)}, "ababab"},
        {"abc", "reverse", {}, "cba"},
        {"ac", "insert", {int64_t(1), "b"}, "abc"},
        {"abcd", "erase", {int64_t(1)}, "acd"},
        {"abcd", "erase", {int64_t(1), int64_t(2)}, "ad"},
        {"hello_world", "capitalize", {}, "Hello World"},
        {"hello_world", "to_camel_case", {}, "helloWorld"},
        {"hello_world", "to_pascal_case", {}, "HelloWorld"},
        {"HelloWorld", "to_snake_case", {}, "hello_world"},
        {"HelloWorld", "to_kebab_case", {}, "hello-world"},
        {"Ab", "to_upper", {}, "AB"},
        {"Ab", "to_lower", {}, "ab"},
        {"abc", "unicode_at", {int64_t(1)}, int64_t('b')},
    });
}

TEST(VariantCallString, SplittingTrimmingAndPaths) {
    // Passing false for allow_empty drops empty pieces. A maxsplit of 1 keeps the rest unsplit,
    // counted from the left for split and from the right for rsplit. strip_edges(false) keeps the
    // left spaces.
    expect_method_rows({
        {"a,b,,c", "split", {","}, strings({"a", "b", "", "c"})},
        {"a,b,,c", "split", {",", false}, strings({"a", "b", "c"})},
        {"a,b,c", "split", {",", true, int64_t(1)}, strings({"a", "b,c"})},
        {"a,b,c", "rsplit", {",", true, int64_t(1)}, strings({"a,b", "c"})},
        {"1,2.5", "split_floats", {","}, PackedFloat64Array({1.0, 2.5})},
        {", ", "join", {strings({"a", "b"})}, "a, b"},
        {"abc", "left", {int64_t(2)}, "ab"},
        {"abc", "right", {int64_t(2)}, "bc"},
        {"  a  ", "strip_edges", {}, "a"},
        {"  a  ", "strip_edges", {false}, "  a"},
        {"xxaxx", "lstrip", {"x"}, "axx"},
        {"xxaxx", "rstrip", {"x"}, "xxa"},
        {"a", "lpad", {int64_t(3)}, "  a"},
        {"a", "rpad", {int64_t(3), "*"}, "a**"},
        {"1.5", "pad_decimals", {int64_t(2)}, "1.50"},
        {"7", "pad_zeros", {int64_t(3)}, "007"},
        {"prefix_a", "trim_prefix", {"prefix_"}, "a"},
        {"a.txt", "trim_suffix", {".txt"}, "a"},
        {"dir/file.txt", "get_extension", {}, "txt"},
        {"dir/file.txt", "get_basename", {}, "dir/file"},
        {"dir/file.txt", "get_file", {}, "file.txt"},
        {"dir/file.txt", "get_base_dir", {}, "dir"},
        {"dir", "path_join", {"file"}, "dir/file"},
        {"/a", "is_absolute_path", {}, true},
        {"a", "is_relative_path", {}, true},
        {"a/./b/../c", "simplify_path", {}, "a/c"},
        {"a\nb", "indent", {"> "}, "> a\n> b"},
    });
}

TEST(VariantCallString, HashingEscapingValidationAndNumbers) {
    PackedByteArray ascii;
    ascii.push_back('h');
    ascii.push_back('i');
    // The digest rows are compared with String's own results, so they check the dispatch through
    // all three entries rather than fixed digest values.
    expect_method_rows({
        {"hi", "md5_text", {}, String("hi").md5_text()},
        {"hi", "sha256_buffer", {}, String("hi").sha256_buffer()},
        {"hi", "to_ascii_buffer", {}, ascii},
        {"hi", "to_utf8_buffer", {}, ascii},
        {"6869", "hex_decode", {}, ascii},
        {"<a>", "xml_escape", {}, "&lt;a&gt;"},
        {"&lt;", "xml_unescape", {}, "<"},
        {"a b", "uri_encode", {}, "a%20b"},
        {"a%20b", "uri_decode", {}, "a b"},
        {"a\"b", "c_escape", {}, "a\\\"b"},
        {"a\\nb", "c_unescape", {}, "a\nb"},
        {"a\"b", "json_escape", {}, "a\\\"b"},
        {"a:b", "validate_filename", {}, "a_b"},
        {"abc_1", "is_valid_ascii_identifier", {}, true},
        {"1abc", "is_valid_identifier", {}, false},
        {"\u00e9t\u00e9", "is_valid_unicode_identifier", {}, true},
        {"-12", "is_valid_int", {}, true},
        {"1e5", "is_valid_float", {}, true},
        {"0xff", "is_valid_hex_number", {true}, true},
        {"ff", "is_valid_hex_number", {}, true},
        {"#ff0000", "is_valid_html_color", {}, true},
        {"192.168.0.1", "is_valid_ip_address", {}, true},
        {"256.1.1.1", "is_valid_ip_address", {}, false},
        {"::1", "is_valid_ip_address", {}, true},
        {"a/b", "is_valid_filename", {}, false},
        {"42", "to_int", {}, int64_t(42)},
        {"2.5", "to_float", {}, 2.5},
        {"0xff", "hex_to_int", {}, int64_t(255)},
        {"0b101", "bin_to_int", {}, int64_t(5)},
    });

    // hash returns a 32-bit value that the call result holds as int64, so both sides are widened
    // before they are compared.
    const uint32_t text_hash = String("abc").hash();
    Callable::CallError error;
    EXPECT_EQ(int64_t(call_method(String("abc"), "hash", {}, error)), int64_t(text_hash));
    EXPECT_EQ(int64_t(call_method(StringName("abc"), "hash", {}, error)), int64_t(StringName("abc").hash()));
    // A default StringName is empty. Its hash is get_empty_hash and is_empty is true.
    EXPECT_EQ(int64_t(call_method(StringName(), "hash", {}, error)), int64_t(StringName::get_empty_hash()));
    EXPECT_TRUE(call_method(StringName(), "is_empty", {}, error).hash_compare(true));
}

TEST(VariantCallString, IpAddressForms) {
    const struct {
        const char *address;
        bool valid;
    } cases[] = {
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"010.001.1.1", true},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1.2.3.a", false},
        {"", false},
        {"1:2:3:4:5:6:7:8", true},
        {"1:2:3:4:5:6:7", false},
        {"::", true},
        {"1::", true},
        {"fe80::1:2", true},
        {"1::2::3", false},
        {"12345::1", false},
        {"::ffff:1.2.3.4", true},
        {"0:0:0:0:0:ffff:1.2.3.4", true},
        {"::1:1.2.3.4", false},
        {"1::ffff:1.2.3.4", false},
    };
    // These cases call String directly, not through the variant entries.
    for (const auto &c : cases) {
        EXPECT_EQ(String(c.address).is_valid_ip_address(), c.valid) << c.address;
    }
}

// --- Calls by name on values -----------------------------------------------------------------

TEST(VariantCallp, BuiltinAndObjectDispatch) {
    Callable::CallError error;
    EXPECT_EQ(int(call_method(String("abc"), "length", {}, error)), 3);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);

    EXPECT_EQ(text(call_method(String("abc"), "no_such_method", {}, error)), "untouched");
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
    // An int has no length method, so the call is refused and the result stays untouched.
    EXPECT_EQ(text(call_method(int64_t(5), "length", {}, error)), "untouched");
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

    const Variant text_value = String("abc");
    Variant result;
    text_value.call_const("length", nullptr, 0, result, error);
    EXPECT_EQ(int(result), 3);

    // An instance method needs a value.
    Variant::call_static(Variant::STRING, "length", nullptr, 0, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
    Variant::call_static(Variant::STRING, "nothing", nullptr, 0, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

    Object *object = memnew(Object);
    Variant held(object);
    EXPECT_EQ(text(call_method(held, "get_class", {}, error)), "Object");
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    // After the object is freed, held still holds the Variant. Calls through it are refused with
    // INSTANCE_IS_NULL and leave the result untouched.
    memdelete(object);
    EXPECT_EQ(text(call_method(held, "get_class", {}, error)), "untouched");
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
    held.call_const("get_class", nullptr, 0, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}
