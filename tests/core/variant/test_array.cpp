/*
 * Tests Array: handles that share one record, the rules for setting a type, and how typed arrays
 * convert or refuse values. Further tests cover negative-index arithmetic, resize defaults,
 * read-only arrays, assign, erase and find, and ordering. Errors are checked through ErrorCapture
 * and has_message, which match report text.
 */
#include "core/variant/container_type_validate.h"
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

using variant_test::has_message;
using variant_test::text;

namespace {

// An empty array typed to a built-in type, with no class name and no script.
Array typed_array(Variant::Type p_type) {
    Array array;
    array.set_typed(p_type, StringName(), Variant());
    return array;
}

// Copy construction and assignment share one record, so a push through b shows in a and c.
// Self-assignment keeps the contents. A type can be set only on an empty array held by one handle.
TEST(Array, HandlesShareOneRecord) {
    Array a;
    Array b = a;
    Array c;
    c = a;
    b.push_back(1);
    EXPECT_EQ(a.size(), 1);
    EXPECT_EQ(c.size(), 1);
    EXPECT_TRUE(a.is_same_instance(c));
    EXPECT_EQ(a.id(), b.id());
    c = c;
    EXPECT_EQ(c.size(), 1);

    ErrorCapture capture;
    a.set_typed(Variant::INT, StringName(), Variant());
    EXPECT_TRUE(has_message(capture, "Type can only be set when array is empty."));
    Array shared_empty;
    // This second handle is what makes shared_empty refuse its type.
    const Array other = shared_empty;
    shared_empty.set_typed(Variant::INT, StringName(), Variant());
    EXPECT_TRUE(has_message(capture, "Type can only be set when array has no more than one user."));
    EXPECT_FALSE(shared_empty.is_typed());
}

// The type is set at most once, a class name is accepted only for OBJECT, and a read-only array
// takes no type.
TEST(Array, SetTypedRefusals) {
    ErrorCapture capture;
    Array typed = typed_array(Variant::INT);
    typed.set_typed(Variant::FLOAT, StringName(), Variant());
    EXPECT_TRUE(has_message(capture, "Type can only be set once."));
    EXPECT_EQ(typed.get_typed_builtin(), uint32_t(Variant::INT));

    Array named;
    named.set_typed(Variant::INT, StringName("Node"), Variant());
    EXPECT_TRUE(has_message(capture, "Class names can only be set for type OBJECT"));
    EXPECT_FALSE(named.is_typed());

    Array read_only = Array::create_read_only();
    read_only.set_typed(Variant::INT, StringName(), Variant());
    EXPECT_TRUE(has_message(capture, "Array is in read-only state."));
}

// A typed array converts what it can and refuses the rest. An int becomes a float, and a String
// becomes a StringName. A nil is refused by INT but kept by OBJECT. A refused push gives two
// reports: the validator's message, then push_back's failed condition.
TEST(Array, TypedArraysConvertOrRefuse) {
    Array floats = typed_array(Variant::FLOAT);
    floats.push_back(1);
    ASSERT_EQ(floats.size(), 1);
    EXPECT_EQ(floats[0].get_type(), Variant::FLOAT);
    {
        ErrorCapture capture;
        floats.push_back("text");
        EXPECT_EQ(floats.size(), 1);
        ASSERT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports[0].message,
                  "Attempted to push_back a variable of type 'String' into a TypedArray of type 'float'.");
        EXPECT_EQ(capture.reports[0].function, "_internal_validate");
        EXPECT_EQ(capture.reports[1].error, "Condition \"!_p->typed.validate(value, \"push_back\")\" is true.");
    }

    Array ints = typed_array(Variant::INT);
    {
        ErrorCapture capture;
        ints.push_back(Variant());
        EXPECT_EQ(ints.size(), 0);
    }
    Array names = typed_array(Variant::STRING_NAME);
    names.push_back("a");
    EXPECT_EQ(names[0].get_type(), Variant::STRING_NAME);

    Array objects = typed_array(Variant::OBJECT);
    objects.push_back(Variant());
    EXPECT_EQ(objects.size(), 1);

    // A refused element in an appended array means nothing is appended.
    ErrorCapture capture;
    // Element 1 cannot be converted, so not even element 0 is appended.
    ints.append_array(Array{1, "x"});
    EXPECT_EQ(ints.size(), 0);
    // 2.0 converts to int, so both elements go in.
    ints.append_array(Array{1, 2.0});
    EXPECT_EQ(ints.size(), 2);
    EXPECT_EQ(ints[1].get_type(), Variant::INT);
}

TEST(Array, InsertRemoveAndPopIndices) {
    Array a{1, 2, 3};
    // An index equal to the size appends. Then -1 on the four elements resolves to 3, before the
    // 4.
    EXPECT_EQ(a.insert(3, 4), OK);
    EXPECT_EQ(a.insert(-1, 9), OK); // Before the last element.
    EXPECT_EQ(text(Variant(a)), "[1, 2, 3, 9, 4]");
    {
        ErrorCapture capture;
        EXPECT_EQ(a.insert(6, 0), ERR_INVALID_PARAMETER);
        // -6 on five elements resolves to -1, so it is out of bounds too.
        EXPECT_EQ(a.insert(-6, 0), ERR_INVALID_PARAMETER);
        EXPECT_TRUE(has_message(
            capture,
            "The calculated index 6 is out of bounds (the array has 5 elements). Leaving the array untouched."));
    }
    a.remove_at(-1);
    EXPECT_EQ(text(Variant(a)), "[1, 2, 3, 9]");
    EXPECT_EQ(int(a.pop_at(-1)), 9);
    {
        ErrorCapture capture;
        EXPECT_EQ(a.pop_at(5).get_type(), Variant::NIL);
        EXPECT_TRUE(has_message(capture, "The calculated index 5 is out of bounds (the array has 3 elements). Leaving "
                                         "the array untouched and returning `null`."));
    }
    Array empty;
    {
        ErrorCapture capture;
        // Popping an empty array gives nil without any report, unlike front, which reports.
        EXPECT_EQ(empty.pop_at(0).get_type(), Variant::NIL);
        EXPECT_EQ(empty.pop_back().get_type(), Variant::NIL);
        EXPECT_EQ(empty.pop_front().get_type(), Variant::NIL);
        EXPECT_TRUE(capture.reports.empty());
        EXPECT_EQ(empty.front().get_type(), Variant::NIL);
        EXPECT_TRUE(has_message(capture, "Can't take value from empty array."));
    }
    EXPECT_EQ(int(a.pop_front()), 1);
    EXPECT_EQ(int(a.pop_back()), 3);
    EXPECT_EQ(text(Variant(a)), "[2]");
}

// resize fills with the typed default (0 for INT) or nil for untyped arrays. An ARRAY-typed array
// gets a separate array in each slot. A negative size or reserve is refused and leaves the size
// alone.
TEST(Array, ResizeFillsTypedDefaults) {
    Array ints = typed_array(Variant::INT);
    EXPECT_EQ(ints.resize(3), OK);
    EXPECT_EQ(text(Variant(ints)), "[0, 0, 0]");
    Array plain;
    plain.resize(2);
    EXPECT_EQ(text(Variant(plain)), "[<null>, <null>]");
    Array arrays = typed_array(Variant::ARRAY);
    arrays.resize(2);
    EXPECT_FALSE(Array(arrays[0]).is_same_instance(Array(arrays[1])));

    ErrorCapture capture;
    EXPECT_EQ(plain.resize(-1), ERR_INVALID_PARAMETER);
    EXPECT_EQ(plain.reserve(-1), ERR_INVALID_PARAMETER);
    EXPECT_EQ(plain.size(), 2);
}

// A read-only array refuses changes: push_back reports, insert and resize return ERR_LOCKED, and
// clear and erase leave it unchanged.
TEST(Array, ReadOnlyRefusesChangesAndAnswersThroughAScratchValue) {
    Array a{1, 2};
    a.make_read_only();
    EXPECT_TRUE(a.is_read_only());
    ErrorCapture capture;
    a.push_back(3);
    EXPECT_EQ(a.size(), 2);
    EXPECT_TRUE(has_message(capture, "Array is in read-only state."));
    EXPECT_EQ(a.insert(0, 0), ERR_LOCKED);
    EXPECT_EQ(a.resize(0), ERR_LOCKED);
    a.clear();
    a.erase(1);
    EXPECT_EQ(a.size(), 2);

    // Writes through [] and through iteration land in a scratch value, so the elements keep their
    // values.
    a[0] = 100;
    EXPECT_EQ(int(a[0]), 1);
    for (Variant &element : a) {
        element = 5;
    }
    EXPECT_EQ(int(a[1]), 2);

    // assign does not consult the read-only state.
    a.assign(Array{7});
    EXPECT_EQ(text(Variant(a)), "[7]");
}

// assign converts element by element or refuses the whole source. "two" cannot become int, so ints
// keeps [5]. 1.5 truncates to 1. An Array[Object] is refused outright for Array[int].
TEST(Array, AssignConvertsOrRefusesWhole) {
    Array ints = typed_array(Variant::INT);
    ints.push_back(5);
    {
        ErrorCapture capture;
        ints.assign(Array{1, "two"});
        EXPECT_TRUE(has_message(capture, "Unable to convert array index 1 from \"String\" to \"int\"."));
        EXPECT_EQ(text(Variant(ints)), "[5]");
    }
    Array floats = typed_array(Variant::FLOAT);
    floats.push_back(1.5);
    ints.assign(floats);
    EXPECT_EQ(text(Variant(ints)), "[1]");

    ErrorCapture capture;
    ints.assign(typed_array(Variant::OBJECT));
    EXPECT_TRUE(has_message(capture, "Cannot assign contents of \"Array[Object]\" to \"Array[int]\"."));
}

TEST(Array, EraseFindAndComparison) {
    Array a{1, 2, 1};
    // Only the first 1 is removed, and erasing a value that is absent changes nothing.
    a.erase(1);
    EXPECT_EQ(text(Variant(a)), "[2, 1]");
    a.erase(42);
    EXPECT_EQ(a.size(), 2);
    EXPECT_EQ(a.find(1), 1);
    // With a start of -1 this find gives -1 even though the last element is 1.
    EXPECT_EQ(a.find(1, -1), -1);
    // A String and a StringName with the same text match in has.
    EXPECT_TRUE(Array{"a"}.has(StringName("a")));

    Array floats = typed_array(Variant::FLOAT);
    floats.push_back(2.0);
    // The typed float array converts 2 before comparing and finds 2.0. The untyped array does not
    // match 2 with 2.0.
    EXPECT_EQ(floats.find(2), 0);
    EXPECT_EQ(Array{2.0}.find(2), -1);

    // Ordering is element by element: a proper prefix is less, and the first difference decides
    // whatever the lengths. Equal arrays are <= but not <.
    EXPECT_TRUE(Array({1, 2}) < Array({1, 2, 0}));
    EXPECT_FALSE(Array({1, 3}) < Array({1, 2, 9}));
    EXPECT_TRUE(Array({1, 2}) <= Array({1, 2}));
    EXPECT_FALSE(Array({1, 2}) < Array({1, 2}));
}

} // namespace
