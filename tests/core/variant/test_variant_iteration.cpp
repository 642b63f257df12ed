/*
 * Exercises Variant's iteration protocol (iter_init, iter_get, iter_next), its keyed and indexed
 * get/set, property listing and the hue, saturation and value colour members. loop_over drives the
 * protocol as a script loop would: one init, then alternating get and next while both the valid
 * flag and the more answer stay true, turning each element into text. Objects join the protocol
 * through bound _iter_init, _iter_next and _iter_get methods, with the cursor kept in element 0 of
 * a state array whose size must not change. The accessors report through an optional valid flag
 * and an optional error code, and the tests preset both to a wrong answer so that an unwritten
 * flag is caught.
 */
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

#include <vector>

using variant_test::text;

namespace {

// Every element a full loop over the value gives, or "invalid" when the
// protocol refuses the value.
std::vector<std::string> loop_over(const Variant &p_value) {
    // The cap of 100 elements stops an iterator that never answers false from hanging the run; no
    // case here comes near it.
    std::vector<std::string> seen;
    Variant counter;
    bool valid = false;
    // iter_init answers whether a first element exists, while valid tells whether the type can be
    // iterated at all, so both must hold before the first iter_get.
    bool more = p_value.iter_init(counter, valid);
    while (valid && more && seen.size() < 100) {
        seen.push_back(text(p_value.iter_get(counter, valid)));
        // iter_get can refuse on its own, for example for an index past a shrunken array, and the
        // loop then stops before iter_next touches the counter.
        if (!valid) {
            break;
        }
        more = p_value.iter_next(counter, valid);
    }
    // A refusal at init, get or next appends a single marker, so a refused type yields exactly
    // {"invalid"} and a later failure shows the elements fetched before it.
    if (!valid) {
        seen.push_back("invalid");
    }
    return seen;
}

using Seen = std::vector<std::string>;

TEST(VariantIteration, RangesStringsContainers) {
    Dictionary dictionary;
    dictionary["a"] = 1;
    dictionary["b"] = 2;
    PackedByteArray bytes;
    bytes.push_back(200);
    bytes.push_back(7);
    PackedVector2Array points;
    points.push_back(Vector2(1, 2));
    Array array;
    array.push_back("x");
    array.push_back(Vector2i(3, 4));

    struct Case {
        Variant value;
        Seen expected;
    };
    // Ints count from 0 up to the value and floats do the same in whole steps below it (2.5 gives
    // 0.0, 1.0, 2.0). A Vector2 or Vector2i is a from/to pair, and a Vector3 or Vector3i adds a
    // step, so Vector3i(10, 0, -3) gives 10, 7, 4, 1 and stops before 0. Strings give characters
    // and dictionaries their keys, while Rect2, Vector4, StringName and Nil are refused.
    const Case cases[] = {
        {5, {"0", "1", "2", "3", "4"}},
        {0, {}},
        {-3, {}},
        {2.5, {"0.0", "1.0", "2.0"}},
        {0.5, {"0.0"}},
        {Vector2(1, 3), {"1.0", "2.0"}},
        {Vector2i(-1, 1), {"-1", "0"}},
        {Vector3(0, 1, 0.25), {"0.0", "0.25", "0.5", "0.75"}},
        {Vector3(1, 0, -0.5), {"1.0", "0.5"}},
        {Vector3(0, 1, -1), {}},
        {Vector3i(10, 0, -3), {"10", "7", "4", "1"}},
        {Vector3i(0, 10, 0), {}},
        {String("hi!"), {"h", "i", "!"}},
        {String(), {}},
        {dictionary, {"a", "b"}},
        {Dictionary(), {}},
        {array, {"x", "(3, 4)"}},
        {bytes, {"200", "7"}},
        {points, {"(1.0, 2.0)"}},
        {PackedStringArray(), {}},
        {Rect2(), {"invalid"}},
        {Vector4(), {"invalid"}},
        {StringName("abc"), {"invalid"}},
        {Variant(), {"invalid"}},
    };
    for (const Case &c : cases) {
        // Every case shares one EXPECT, so the trace labels a failure with the value being
        // iterated.
        SCOPED_TRACE(text(c.value));
        EXPECT_EQ(loop_over(c.value), c.expected);
    }
}

TEST(VariantIteration, CountersStartAndStayAsSpecified) {
    // An empty range sets the counter; an empty container leaves it.
    Variant counter = "untouched";
    bool valid = false;
    EXPECT_FALSE(Variant(0).iter_init(counter, valid));
    EXPECT_TRUE(valid);
    EXPECT_EQ(counter.get_type(), Variant::INT);
    counter = "untouched";
    EXPECT_FALSE(Variant(Array()).iter_init(counter, valid));
    EXPECT_TRUE(valid);
    EXPECT_EQ(text(counter), "untouched");

    // The last step answers false and keeps the counter.
    const Variant three = 3;
    // With a range of 3, counter 2 is the last position, so the step that would make it 3 answers
    // false and the counter stays at 2.
    counter = 2;
    EXPECT_FALSE(three.iter_next(counter, valid));
    EXPECT_TRUE(valid);
    EXPECT_EQ(int(counter), 2);

    // A counter past an array that shrank is refused, not read.
    Array array;
    array.push_back(1);
    EXPECT_EQ(Variant(array).iter_get(5, valid).get_type(), Variant::NIL);
    EXPECT_FALSE(valid);
}

// Iterable through the script protocol: a cursor counting 0, 1, 2 kept in
// element 0 of the state array; elements are the cursor doubled.
class CountingIterable : public Object {
    ZYCLASS(CountingIterable, Object);

public:
    // Puts the cursor at 0 and answers true, so the first element is fetched before any step.
    bool _iter_init(Array p_state) {
        p_state[0] = 0;
        return true;
    }
    // Advances the cursor and answers whether it is still below 3, which gives the cursors 0, 1
    // and 2.
    bool _iter_next(Array p_state) {
        p_state[0] = int(p_state[0]) + 1;
        return int(p_state[0]) < 3;
    }
    // Receives the cursor value rather than the state array and doubles it, so cursors 0, 1, 2
    // give 0, 2, 4.
    int _iter_get(int p_cursor) const { return p_cursor * 2; }

protected:
    // The protocol reaches these methods by name through ClassDB, so each one is bound under the
    // exact name it must answer to.
    static void _bind_methods() {
        ClassDB::bind_method("_iter_init", &CountingIterable::_iter_init);
        ClassDB::bind_method("_iter_next", &CountingIterable::_iter_next);
        ClassDB::bind_method("_iter_get", &CountingIterable::_iter_get);
    }
};

// Breaks the protocol by growing the state array.
class GrowingIterable : public Object {
    ZYCLASS(GrowingIterable, Object);

public:
    // Appending changes the state array's size instead of writing element 0, and the loop then
    // yields only the marker.
    bool _iter_init(Array p_state) {
        p_state.push_back(1);
        return true;
    }

protected:
    static void _bind_methods() { ClassDB::bind_method("_iter_init", &GrowingIterable::_iter_init); }
};

TEST(VariantIteration, ObjectsIterateThroughTheirMethods) {
    // Registration comes before the instances are made, so their bound methods are known when they
    // are iterated.
    ClassDB::register_class<CountingIterable>();
    ClassDB::register_class<GrowingIterable>();
    CountingIterable *counting = memnew(CountingIterable);
    GrowingIterable *growing = memnew(GrowingIterable);
    // A plain Object has none of the _iter methods, so iterating it fails.
    Object *plain = memnew(Object);

    EXPECT_EQ(loop_over(Variant(counting)), Seen({"0", "2", "4"}));
    EXPECT_EQ(loop_over(Variant(growing)), Seen({"invalid"}));
    {
        ErrorCapture capture; // The failed call may report.
        EXPECT_EQ(loop_over(Variant(plain)), Seen({"invalid"}));
    }

    // freed still holds the Variant after the delete, and the loop is expected to refuse it rather
    // than call into the deleted object.
    const Variant freed = plain;
    memdelete(plain);
    EXPECT_EQ(loop_over(freed), Seen({"invalid"}));
    memdelete(counting);
    memdelete(growing);
}

TEST(VariantGenericAccess, SubscriptTypePicksTheAccess) {
    Array array;
    array.push_back(1);
    array.push_back(2);
    array.push_back(3);
    Variant base = array;
    bool valid = false;
    // set_error starts at a failure code, so a successful call is seen to reset it to
    // SET_NO_ERROR.
    Variant::VariantSetError set_error = Variant::SET_KEYED_FAILED;

    // A float index is truncated, so 1.9 writes element 1.
    base.set(1.9, "one", &valid, &set_error);
    EXPECT_TRUE(valid);
    EXPECT_EQ(set_error, Variant::SET_NO_ERROR);
    EXPECT_EQ(text(array[1]), "one");
    // A negative index counts from the end, so -1.0 writes element 2 of three.
    base.set(-1.0, "last", &valid, &set_error);
    EXPECT_EQ(text(array[2]), "last");
    base.set(7, 0, &valid, &set_error);
    EXPECT_FALSE(valid);
    EXPECT_EQ(set_error, Variant::SET_INDEXED_FAILED);

    // A refused value fails without an error code.
    Variant ints = PackedInt32Array({1});
    ints.set(0, "text", &valid, &set_error);
    EXPECT_FALSE(valid);
    EXPECT_EQ(set_error, Variant::SET_NO_ERROR);

    Variant vector = Vector3(1, 2, 3);
    // On a Vector3 a string index names a member, so "y" changes (1, 2, 3) to (1, 5, 3).
    vector.set("y", 5, &valid, &set_error);
    EXPECT_TRUE(valid);
    EXPECT_EQ(Vector3(vector), Vector3(1, 5, 3));
    vector.set(StringName("nope"), 5, &valid, &set_error);
    EXPECT_FALSE(valid);
    EXPECT_EQ(set_error, Variant::SET_NAMED_FAILED);
    // A bool is neither an index nor a member name, so the call fails without any code.
    vector.set(true, 5, &valid, &set_error);
    EXPECT_FALSE(valid);
    EXPECT_EQ(set_error, Variant::SET_NO_ERROR);

    // Null flags are simply not written.
    vector.set(0, 9);
    // Index 0 is x, so (1, 5, 3) becomes (9, 5, 3).
    EXPECT_EQ(Vector3(vector), Vector3(9, 5, 3));
}

TEST(VariantGenericAccess, ReadsMirrorWrites) {
    struct Case {
        Variant base;
        Variant index;
        Variant expected;
        bool valid;
        Variant::VariantGetError error;
    };
    Dictionary dictionary;
    dictionary["x"] = "key x";
    // Dictionary lookup treats a String key and a StringName key as the same key. String indices
    // truncate like the setter, so 1.5 reads "b" and -0.5 reads index 0, "a".
    const Case cases[] = {
        {Vector3(1, 2, 3), "x", 1.0, true, Variant::GET_NO_ERROR},
        {Vector3(1, 2, 3), StringName("w"), Variant(), false, Variant::GET_NAMED_FAILED},
        {dictionary, "x", "key x", true, Variant::GET_NO_ERROR},
        {dictionary, StringName("x"), "key x", true, Variant::GET_NO_ERROR},
        {dictionary, "y", Variant(), false, Variant::GET_KEYED_FAILED},
        {String("abc"), 1.5, "b", true, Variant::GET_NO_ERROR},
        {String("abc"), -0.5, "a", true, Variant::GET_NO_ERROR},
        {String("abc"), 3, Variant(), false, Variant::GET_INDEXED_FAILED},
        {String("abc"), true, Variant(), false, Variant::GET_NO_ERROR},
        {Rect2(), 0, Variant(), false, Variant::GET_NO_ERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(text(c.base) + "[" + text(c.index) + "]");
        // valid and error start opposite to what most cases expect, so a get that leaves them
        // unwritten fails the checks.
        bool valid = !c.valid;
        Variant::VariantGetError error = Variant::GET_INDEXED_FAILED;
        const Variant value = c.base.get(c.index, &valid, &error);
        EXPECT_EQ(valid, c.valid);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(value.get_type(), c.expected.get_type());
        EXPECT_TRUE(value == c.expected) << text(value);
    }
}

// The "kept" seed shows that get_property_list appends to the list instead of clearing it;
// r_types, when given, collects each entry's type in the same order as the names.
std::vector<std::string> property_names(const Variant &p_value, std::vector<Variant::Type> *r_types = nullptr) {
    List<PropertyInfo> list;
    list.push_back(PropertyInfo(Variant::NIL, "kept"));
    p_value.get_property_list(&list);
    std::vector<std::string> names;
    for (const PropertyInfo &info : list) {
        names.push_back(text(info.name));
        if (r_types) {
            r_types->push_back(info.type);
        }
    }
    return names;
}

TEST(VariantPropertyList, MembersKeysAndObjects) {
    std::vector<Variant::Type> types;
    // Vector2 lists x and y as FLOAT, while a plain int adds nothing to the seed.
    EXPECT_EQ(property_names(Vector2(), &types), Seen({"kept", "x", "y"}));
    EXPECT_EQ(types[1], Variant::FLOAT);
    EXPECT_EQ(property_names(5), Seen({"kept"}));
    const Seen colour = {"kept", "r", "g", "b", "a", "r8", "g8", "b8", "a8", "h", "s", "v"};
    const Seen colour_names = property_names(Color());
    // Only the leading Color entries are pinned; any entries after them are allowed but not
    // checked.
    ASSERT_GE(colour_names.size(), colour.size());
    EXPECT_EQ(Seen(colour_names.begin(), colour_names.begin() + colour.size()), colour);

    Dictionary dictionary;
    dictionary["a"] = 1;
    dictionary[2] = 3;
    dictionary[StringName("b")] = "t";
    types.clear();
    // Only the String and StringName keys are listed, and the int key 2 is skipped. Each entry
    // takes its value's type, INT for "a" and STRING for "b".
    EXPECT_EQ(property_names(dictionary, &types), Seen({"kept", "a", "b"}));
    EXPECT_EQ(types[1], Variant::INT);
    EXPECT_EQ(types[2], Variant::STRING);

    Object *object = memnew(Object);
    const Variant holder = object;
    EXPECT_GT(property_names(holder).size(), 1u);
    memdelete(object);
    ErrorCapture capture;
    // Once the object is deleted, listing it adds nothing and produces exactly one error report.
    EXPECT_EQ(property_names(holder), Seen({"kept"}));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Parameter \"obj\" is null.");
    EXPECT_EQ(capture.reports[0].function, "get_property_list");
}

TEST(VariantNamedMembers, ColourHsvKeepsTheOtherTwoAndAlpha) {
    Variant colour = Color(1, 0, 0, 3);
    bool valid = false;
    // Pure red has saturation 1.
    EXPECT_FLOAT_EQ(float(colour.get_named(StringName("s"), valid)), 1.0f);
    // Setting hue to one third keeps saturation and value, so red turns into green, and the alpha
    // of 3 (outside 0..1) is kept unchanged.
    colour.set_named(StringName("h"), 1.0 / 3.0, valid);
    EXPECT_TRUE(valid);
    const Color green = colour;
    EXPECT_NEAR(green.g, 1.0f, 1e-5);
    EXPECT_NEAR(green.r, 0.0f, 1e-5);
    EXPECT_EQ(green.a, 3.0f);
    // Halving value halves green and leaves the hue at one third.
    colour.set_named(StringName("v"), 0.5, valid);
    EXPECT_NEAR(Color(colour).g, 0.5f, 1e-5);
    EXPECT_NEAR(float(colour.get_named(StringName("h"), valid)), 1.0f / 3.0f, 1e-5);
    // A non-numeric value for a hue, saturation or value member is refused.
    colour.set_named(StringName("s"), "text", valid);
    EXPECT_FALSE(valid);
}

} // namespace
