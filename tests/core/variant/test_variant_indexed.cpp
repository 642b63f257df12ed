/*
 * Tests indexed and keyed access on Variant. Indexed access covers the component, column,
 * character, element and dictionary-key writes of set_indexed and the reads of get_indexed, each
 * reporting whether the access was valid and whether the index was out of bounds. The same access
 * is also done through the validated and pointer function tables that Variant hands out per type.
 * The table-driven tests run a fresh copy of each base through one call and compare both flags and
 * the resulting value. Keyed access is tested on dictionaries and on an object with one bound
 * property, including after that object is deleted.
 */
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

using variant_test::text;

namespace {

// Rows (1,2,3), (4,5,6) and (7,8,9). Indexing a Basis yields its columns, so index 0 reads
// (1,4,7), and writing column 2 changes the third entry of every row.
Basis basis_123() {
    return Basis(1, 2, 3, 4, 5, 6, 7, 8, 9);
}

// Each call builds a new three-byte buffer, so rows that write to it never share storage.
PackedByteArray bytes_123() {
    PackedByteArray bytes;
    bytes.push_back(1);
    bytes.push_back(2);
    bytes.push_back(3);
    return bytes;
}

// Builds a generic Array element by element from a brace list of Variants.
Array array_of(std::initializer_list<Variant> p_values) {
    Array array;
    for (const Variant &value : p_values) {
        array.push_back(value);
    }
    return array;
}

// valid and oob are the flags set_indexed is expected to report. expected is the whole base after
// the call, so a refused write must leave it unchanged.
struct IndexedSetCase {
    Variant base;
    int64_t index;
    Variant value;
    bool valid;
    bool oob;
    Variant expected; // The base afterwards.
};

TEST(VariantIndexed, SettersWriteConvertOrRefuse) {
    PackedVector2Array points;
    points.push_back(Vector2(1, 1));
    // The expected results are built up front as separate arrays, so that comparing against them
    // does not depend on the base being written.
    PackedVector2Array moved = points.duplicate();
    moved.set(0, Vector2(5, 6));
    PackedInt32Array ints;
    ints.push_back(7);
    PackedFloat32Array floats;
    floats.push_back(0);
    PackedFloat32Array floats_set;
    floats_set.push_back(3);
    PackedByteArray bytes_44 = bytes_123();
    bytes_44.set(0, 44);
    PackedByteArray bytes_2 = bytes_123();
    bytes_2.set(0, 2);
    PackedByteArray bytes_last = bytes_123();
    bytes_last.set(2, 9);

    // 4294967301 is 2^32 + 5, so the int component keeps 5. 1e20 saturates to INT32_MAX.
    // Quaternion() is (0, 0, 0, 1), so writing x gives (2, 0, 0, 1). In the Transform2D rows, a
    // wrong value type at index 3 is refused without oob, because the type is checked before the
    // index.
    const IndexedSetCase cases[] = {
        // Components: INT and FLOAT only, no counting from the end.
        {Vector3(1, 2, 3), 0, 7, true, false, Vector3(7, 2, 3)},
        {Vector3(1, 2, 3), 2, 0.5, true, false, Vector3(1, 2, 0.5)},
        {Vector3(1, 2, 3), 0, "7", false, false, Vector3(1, 2, 3)},
        {Vector3(1, 2, 3), 0, true, false, false, Vector3(1, 2, 3)},
        {Vector3(1, 2, 3), 3, 7, false, true, Vector3(1, 2, 3)},
        {Vector3(1, 2, 3), -1, 7, false, true, Vector3(1, 2, 3)},
        {Vector3(1, 2, 3), -1, "bad", false, true, Vector3(1, 2, 3)},
        {Vector2i(1, 2), 1, -2.9, true, false, Vector2i(1, -2)},
        {Vector2i(1, 2), 1, int64_t(4294967301), true, false, Vector2i(1, 5)},
        {Vector4i(), 3, 1e20, true, false, Vector4i(0, 0, 0, INT32_MAX)},
        {Color(0, 0, 0, 1), 3, 0, true, false, Color(0, 0, 0, 0)},
        {Quaternion(), 0, 2, true, false, Quaternion(2, 0, 0, 1)},
        // Columns: exactly the column type, tested before the index.
        {Transform2D(), 2, Vector2(3, 4), true, false, Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(3, 4))},
        {Transform2D(), 0, 1, false, false, Transform2D()},
        {Transform2D(), 3, Vector2(), false, true, Transform2D()},
        {Transform2D(), 3, 1, false, false, Transform2D()},
        {basis_123(), 2, Vector3(), true, false, Basis(1, 2, 0, 4, 5, 0, 7, 8, 0)},
        {basis_123(), 0, Vector3i(), false, false, basis_123()},
        {Projection(), 3, Vector4(1, 2, 3, 4), true, false,
         Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(1, 2, 3, 4))},
        // Strings: characters, counted from the end, emptied text removes.
        {String("abc"), 1, "XYZ", true, false, String("aXc")},
        {String("abc"), 1, "", true, false, String("ac")},
        {String("abc"), -1, "z", true, false, String("abz")},
        {String("abc"), 3, "z", false, true, String("abc")},
        {String("abc"), -4, "z", false, true, String("abc")},
        {String("abc"), 0, 5, false, false, String("abc")},
        {String("abc"), 0, StringName("q"), false, false, String("abc")},
        // Packed numbers keep the low bits; floats truncate toward zero.
        {bytes_123(), 0, 300, true, false, bytes_44},
        {bytes_123(), 0, 2.9, true, false, bytes_2},
        {bytes_123(), -1, 9, true, false, bytes_last},
        {bytes_123(), 3, 1, false, true, bytes_123()},
        {bytes_123(), 0, "1", false, false, bytes_123()},
        {ints, 0, int64_t(0x100000005), true, false, PackedInt32Array({5})},
        {floats, 0, 3, true, false, floats_set},
        // Packed values: exactly the element type.
        {points, 0, Vector2(5, 6), true, false, moved},
        {points, 0, Vector2i(5, 6), false, false, points},
    };
    for (const IndexedSetCase &c : cases) {
        SCOPED_TRACE(text(c.base) + "[" + std::to_string(c.index) + "] = " + text(c.value));
        // Bases that hold arrays share their record with the table row, so the write goes to a
        // duplicate and the row stays intact for comparison.
        Variant base = c.base.duplicate();
        // Both flags start as the opposite of the expected answer, so a call that leaves them
        // untouched fails.
        bool valid = !c.valid;
        bool oob = !c.oob;
        base.set_indexed(c.index, c.value, valid, oob);
        EXPECT_EQ(valid, c.valid);
        EXPECT_EQ(oob, c.oob);
        EXPECT_TRUE(base == c.expected) << text(base);
    }
}

struct IndexedGetCase {
    Variant base;
    int64_t index;
    Variant expected; // NIL: out of bounds.
};

TEST(VariantIndexed, GettersRetypeOrReportOutOfBounds) {
    PackedStringArray names;
    names.push_back("first");
    names.push_back("second");
    PackedInt32Array negative;
    negative.push_back(-5);
    Dictionary dictionary;
    dictionary[1] = "a";

    // An expected NIL marks an out-of-bounds read. Vector3i gives INT, Vector3 gives FLOAT, and
    // packed and generic arrays count negative indices from the end: -3 on three elements is the
    // first.
    const IndexedGetCase cases[] = {
        {Vector3(1, 2, 3), 2, 3.0},
        {Vector3(1, 2, 3), -1, Variant()},
        {Vector3i(1, 2, -3), 2, -3},
        {Color(0.5, 0, 0, 1), 0, 0.5},
        {basis_123(), 0, Vector3(1, 4, 7)},
        {Transform2D(), 1, Vector2(0, 1)},
        {String("abc"), -1, "c"},
        {String("abc"), 3, Variant()},
        {bytes_123(), -1, 3},
        {negative, 0, -5},
        {names, 1, "second"},
        {names, 2, Variant()},
        {array_of({10, 20, 30}), -1, 30},
        {array_of({10, 20, 30}), -3, 10},
        {array_of({10, 20, 30}), -4, Variant()},
        {dictionary, 1, "a"},
        {dictionary, -1, Variant()},
    };
    for (const IndexedGetCase &c : cases) {
        SCOPED_TRACE(text(c.base) + "[" + std::to_string(c.index) + "]");
        bool valid = false;
        bool oob = false;
        const Variant value = c.base.get_indexed(c.index, valid, oob);
        // Every in-bounds case must set valid and clear oob, and every NIL case the reverse, so
        // only one flag pattern is right for each row.
        const bool in_bounds = c.expected.get_type() != Variant::NIL;
        EXPECT_EQ(valid, in_bounds);
        EXPECT_EQ(oob, !in_bounds);
        EXPECT_EQ(value.get_type(), c.expected.get_type());
        EXPECT_TRUE(value == c.expected) << text(value);
    }

    // A result of another type is re-typed; one of the element type is
    // overwritten; an out-of-bounds read leaves it alone.
    Variant result = "previous";
    bool oob = false;
    const Variant base = Vector2(1, 2);
    // The validated getter writes into a caller-supplied Variant. Here the String already in
    // result is replaced by a FLOAT.
    Variant::get_member_validated_indexed_getter(Variant::VECTOR2)(&base, 1, &result, &oob);
    EXPECT_EQ(result.get_type(), Variant::FLOAT);
    EXPECT_EQ(double(result), 2.0);
    // Index 5 is past the two components: oob is set, and the 2.0 from the previous read remains.
    Variant::get_member_validated_indexed_getter(Variant::VECTOR2)(&base, 5, &result, &oob);
    EXPECT_TRUE(oob);
    EXPECT_EQ(double(result), 2.0);
}

TEST(VariantIndexed, TypesWithoutIndexedAccessAnswerFalse) {
    // Rect2, int, NIL and StringName have no indexed access, so both set and get clear both flags.
    for (const Variant &base : {Variant(Rect2()), Variant(5), Variant(), Variant(StringName("a"))}) {
        SCOPED_TRACE(text(base));
        Variant copy = base;
        bool valid = true;
        bool oob = true;
        copy.set_indexed(0, 1, valid, oob);
        EXPECT_FALSE(valid);
        EXPECT_FALSE(oob);
        // Both flags are set to true again so the get is seen clearing them itself.
        valid = oob = true;
        EXPECT_EQ(copy.get_indexed(0, valid, oob).get_type(), Variant::NIL);
        EXPECT_FALSE(valid);
        EXPECT_FALSE(oob);
    }
}

TEST(VariantIndexed, ArraysShareWritesAndHonourReadOnlyAndTypes) {
    Array array = array_of({10, 20, 30});
    Variant base = array;
    bool valid = false;
    bool oob = true;
    // Index -1 writes the last element, and the change appears in the Array the Variant was built
    // from.
    base.set_indexed(-1, 99, valid, oob);
    EXPECT_TRUE(valid);
    EXPECT_FALSE(oob);
    EXPECT_EQ(int(array[2]), 99); // The record is shared.

    // On a read-only array the write is refused silently: no report, valid false and oob true.
    // Reads still succeed.
    array.make_read_only();
    {
        ErrorCapture capture;
        base.set_indexed(0, 1, valid, oob);
        EXPECT_TRUE(capture.reports.empty());
    }
    EXPECT_FALSE(valid);
    EXPECT_TRUE(oob);
    EXPECT_EQ(int(base.get_indexed(0, valid, oob)), 10);
    EXPECT_TRUE(valid);

    // A typed array reports its own refusal; the write still counts as made.
    Array typed;
    // A typed INT array refuses a String element with its own error report, yet set_indexed still
    // reports valid with no oob, and the element keeps 1.
    typed.set_typed(Variant::INT, StringName(), Variant());
    typed.push_back(1);
    Variant typed_base = typed;
    {
        ErrorCapture capture;
        typed_base.set_indexed(0, "text", valid, oob);
        EXPECT_FALSE(capture.reports.empty());
    }
    EXPECT_TRUE(valid);
    EXPECT_FALSE(oob);
    EXPECT_EQ(int(typed[0]), 1);
}

TEST(VariantIndexed, DictionariesTakeTheIndexAsKey) {
    Dictionary dictionary;
    dictionary[1] = "a";
    Variant base = dictionary;
    bool valid = false;
    bool oob = true;
    // For a dictionary the index is a key, not a position, so 5 adds a new entry and -1 is a key
    // of its own rather than a count from the end.
    base.set_indexed(5, "five", valid, oob);
    EXPECT_TRUE(valid);
    EXPECT_FALSE(oob);
    EXPECT_EQ(text(dictionary[5]), "five");
    base.set_indexed(-1, "minus", valid, oob);
    EXPECT_EQ(text(dictionary[-1]), "minus");

    // A read-only dictionary refuses with valid false and oob true, and the key is not added.
    dictionary.make_read_only();
    ErrorCapture capture;
    base.set_indexed(7, 1, valid, oob);
    EXPECT_FALSE(valid);
    EXPECT_TRUE(oob);
    EXPECT_FALSE(dictionary.has(7));
}

TEST(VariantIndexed, PackedWritesCopyASharedBuffer) {
    PackedByteArray bytes = bytes_123();
    // other and bytes share a buffer. The write through the Variant copies it first, so other
    // still reads 1.
    const PackedByteArray other = bytes; // Shares the buffer.
    Variant base = bytes;
    bool valid = false;
    bool oob = false;
    base.set_indexed(0, 50, valid, oob);
    EXPECT_TRUE(valid);
    EXPECT_EQ(other[0], 1);
    EXPECT_EQ(PackedByteArray(base)[0], 50);
}

TEST(VariantIndexed, ValidatedAndPointerForms) {
    // Validated: the value holds exactly the element type.
    Variant base = bytes_123();
    // 258 in a byte keeps the low 8 bits: 258 - 256 = 2. Index -3 on three bytes is the first
    // element.
    const Variant value = int64_t(258);
    bool oob = true;
    Variant::get_member_validated_indexed_setter(Variant::PACKED_BYTE_ARRAY)(&base, -3, &value, &oob);
    EXPECT_FALSE(oob);
    EXPECT_EQ(PackedByteArray(base)[0], 2);
    // Index 3 is one past the end, so only oob is set.
    Variant::get_member_validated_indexed_setter(Variant::PACKED_BYTE_ARRAY)(&base, 3, &value, &oob);
    EXPECT_TRUE(oob);

    // Pointer: raw values in the extension encoding.
    Vector2i raw_vector(1, 2);
    // wide is 2^32 + 7. The pointer setter takes a raw int64, and the Vector2i component keeps the
    // low 32 bits, 7.
    const int64_t wide = (int64_t(1) << 32) + 7;
    Variant::get_member_ptr_indexed_setter(Variant::VECTOR2I)(&raw_vector, 1, &wide);
    EXPECT_EQ(raw_vector.y, 7);
    int64_t read_int = 0;
    Variant::get_member_ptr_indexed_getter(Variant::VECTOR2I)(&raw_vector, 1, &read_int);
    EXPECT_EQ(read_int, 7);

    PackedFloat32Array raw_floats;
    raw_floats.push_back(1.5f);
    double read_double = 0;
    // Float elements are read out as a double, and -1 counts from the end here too.
    Variant::get_member_ptr_indexed_getter(Variant::PACKED_FLOAT32_ARRAY)(&raw_floats, -1, &read_double);
    EXPECT_EQ(read_double, 1.5);

    Basis raw_basis = basis_123();
    Vector3 column;
    // The pointer getter for Basis also yields a column: column 1 is (2, 5, 8).
    Variant::get_member_ptr_indexed_getter(Variant::BASIS)(&raw_basis, 1, &column);
    EXPECT_EQ(column, Vector3(2, 5, 8));

    String raw_text = "abc";
    const String replacement = "Z";
    Variant::get_member_ptr_indexed_setter(Variant::STRING)(&raw_text, -1, &replacement);
    EXPECT_EQ(text(raw_text), "abZ");
    {
        // The raw form is unchecked, but the terminator is not a character.
        ErrorCapture capture;
        // Index 3 equals the length of "abZ". The pointer setter raises one report and leaves the
        // text unchanged.
        Variant::get_member_ptr_indexed_setter(Variant::STRING)(&raw_text, 3, &replacement);
        EXPECT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(text(raw_text), "abZ");
        EXPECT_EQ(raw_text.length(), 3);
    }

    Array raw_array = array_of({1, 2});
    const Variant element = "two";
    // For a generic Array, the pointer setter takes the element as a Variant and accepts any type.
    Variant::get_member_ptr_indexed_setter(Variant::ARRAY)(&raw_array, -1, &element);
    EXPECT_EQ(text(raw_array[1]), "two");
}

TEST(VariantIndexed, LookupsAndElementTypes) {
    // A String's element type is String, since each character is read as one-character text.
    // Generic arrays report NIL because their elements may be of any type. Rect2 has no indexed
    // element and also reports NIL.
    EXPECT_EQ(Variant::get_indexed_element_type(Variant::PACKED_COLOR_ARRAY), Variant::COLOR);
    EXPECT_EQ(Variant::get_indexed_element_type(Variant::STRING), Variant::STRING);
    EXPECT_EQ(Variant::get_indexed_element_type(Variant::VECTOR4I), Variant::INT);
    EXPECT_EQ(Variant::get_indexed_element_type(Variant::PROJECTION), Variant::VECTOR4);
    EXPECT_EQ(Variant::get_indexed_element_type(Variant::RECT2), Variant::NIL);
    EXPECT_EQ(Variant::get_indexed_element_type(Variant::ARRAY), Variant::NIL);
    // Types without a given form of access get a null function instead of a function that fails.
    EXPECT_EQ(Variant::get_member_ptr_indexed_setter(Variant::RECT2), nullptr);
    EXPECT_EQ(Variant::get_member_validated_keyed_getter(Variant::ARRAY), nullptr);
    EXPECT_NE(Variant::get_member_ptr_keyed_checker(Variant::OBJECT), nullptr);

    ErrorCapture capture;
    // The values 39 and 40 are past the last type. Each lookup returns its failure value and
    // raises one report, so three reports are expected in order.
    EXPECT_EQ(Variant::get_indexed_element_type(Variant::Type(39)), Variant::VARIANT_MAX);
    EXPECT_EQ(Variant::get_member_validated_indexed_setter(Variant::Type(39)), nullptr);
    EXPECT_EQ(Variant::get_member_ptr_keyed_getter(Variant::Type(40)), nullptr);
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].function, "get_indexed_element_type");
    EXPECT_NE(capture.reports[1].error.find("Variant::VARIANT_MAX"), std::string::npos);
    // The third report names VARIANT_MAX without the Variant:: prefix that the second one has.
    EXPECT_EQ(capture.reports[2].error.find("Variant::VARIANT_MAX"), std::string::npos);
    EXPECT_NE(capture.reports[2].error.find("VARIANT_MAX"), std::string::npos);
}

// An object with one property, "speed".
class KeyedThing : public Object {
    ZYCLASS(KeyedThing, Object);

public:
    // Starts at 3, so the keyed write of 8 is visible as a change.
    int speed = 3;

    void set_speed(int p_speed) { speed = p_speed; }
    int get_speed() const { return speed; }

protected:
    // The bound property is what keyed access on the object looks up by name.
    static void _bind_methods() {
        ClassDB::bind_method("set_speed", &KeyedThing::set_speed);
        ClassDB::bind_method("get_speed", &KeyedThing::get_speed);
        ADD_PROPERTY(PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
    }
};

TEST(VariantKeyed, DictionaryKeys) {
    Dictionary dictionary;
    Variant base = dictionary;
    bool valid = false;
    // Any Variant can be a dictionary key, here a Vector2.
    base.set_keyed(Vector2(1, 2), "v", valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(text(base.get_keyed(Vector2(1, 2), valid)), "v");
    EXPECT_TRUE(valid);

    // A missing key makes get_keyed invalid and return NIL, but has_key answers false with valid
    // true, since the question itself was legal.
    const Variant missing = base.get_keyed("absent", valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(missing.get_type(), Variant::NIL);
    EXPECT_FALSE(base.has_key("absent", valid));
    EXPECT_TRUE(valid);
    EXPECT_TRUE(base.has_key(Vector2(1, 2), valid));

    Dictionary raw;
    const Variant key = StringName("k");
    const Variant value = 4;
    // The pointer setter stores under a StringName key, and the lookups with a String key find it.
    Variant::get_member_ptr_keyed_setter(Variant::DICTIONARY)(&raw, &key, &value);
    const Variant text_key = "k"; // String and StringName are one key.
    EXPECT_TRUE(Variant::get_member_ptr_keyed_checker(Variant::DICTIONARY)(&raw, &text_key));
    Variant out;
    Variant::get_member_ptr_keyed_getter(Variant::DICTIONARY)(&raw, &text_key, &out);
    EXPECT_EQ(int(out), 4);

    // Keyed access exists only on dictionaries and objects.
    Variant number = 5;
    // An int has no keys: both set_keyed and has_key report invalid.
    number.set_keyed(1, 2, valid);
    EXPECT_FALSE(valid);
    EXPECT_FALSE(number.has_key(1, valid));
    EXPECT_FALSE(valid);
}

TEST(VariantKeyed, ObjectProperties) {
    // The class must be registered before keyed access can find its property.
    ClassDB::register_class<KeyedThing>();
    KeyedThing *thing = memnew(KeyedThing);
    Variant base = thing;
    bool valid = false;
    base.set_keyed("speed", 8, valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(thing->speed, 8);
    EXPECT_EQ(int(base.get_keyed(StringName("speed"), valid)), 8);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(base.has_key("speed", valid));
    EXPECT_TRUE(valid);
    // An int key is a legal question whose answer is no, so valid stays true. Reading the same key
    // is invalid.
    EXPECT_FALSE(base.has_key(1, valid));
    EXPECT_TRUE(valid);
    base.get_keyed(1, valid);
    EXPECT_FALSE(valid);

    Object *raw = thing;
    const Variant key = "speed";
    EXPECT_TRUE(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(&raw, &key));

    // After the delete, every keyed call on the Variant reports invalid, and get_keyed returns
    // NIL.
    memdelete(thing);
    base.set_keyed("speed", 1, valid);
    EXPECT_FALSE(valid);
    EXPECT_FALSE(base.has_key("speed", valid));
    EXPECT_FALSE(valid);
    EXPECT_EQ(base.get_keyed("speed", valid).get_type(), Variant::NIL);
    EXPECT_FALSE(valid);

    Object *none = nullptr;
    ErrorCapture capture;
    // A null Object pointer given to the pointer checker returns false and raises a null-parameter
    // report from ptr_has.
    EXPECT_FALSE(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(&none, &key));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].function, "ptr_has");
    EXPECT_EQ(capture.reports[0].error, "Parameter \"obj\" is null.");
}

} // namespace
