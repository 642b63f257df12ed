/*
 * Tests how Variant converts between its types. It checks which type pairs the loose and strict
 * rules accept, and how numbers, text, vectors, colours, transforms, containers, names, object
 * handles and network addresses turn into other types. It also checks the text form written for a
 * value. Each test builds Variants directly and compares cast results with expected values. Error
 * reports are captured with ErrorCapture wherever a conversion is expected to complain.
 */
#include "core/io/ip_address.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

using variant_test::text;

namespace {

// Each row gives the loose and the strict answer for one ordered pair of types. Strict refuses the
// text-based pairs that loose allows, such as STRING to INT, INT to STRING and DICTIONARY to
// STRING. VARIANT_MAX as a target is refused by both.
TEST(VariantCanConvert, LooseAndStrictTables) {
    const struct {
        Variant::Type from;
        Variant::Type to;
        bool loose;
        bool strict;
    } cases[] = {
        {Variant::NIL, Variant::OBJECT, true, true},
        {Variant::NIL, Variant::INT, false, false},
        {Variant::INT, Variant::NIL, true, true},
        {Variant::OBJECT, Variant::STRING, false, false},
        {Variant::STRING, Variant::INT, true, false},
        {Variant::STRING_NAME, Variant::STRING, true, true},
        {Variant::INT, Variant::STRING, true, false},
        {Variant::PACKED_COLOR_ARRAY, Variant::ARRAY, true, true},
        {Variant::ARRAY, Variant::PACKED_VECTOR4_ARRAY, true, true},
        {Variant::PACKED_BYTE_ARRAY, Variant::PACKED_INT32_ARRAY, false, false},
        {Variant::PLANE, Variant::AABB, false, false},
        {Variant::INT, Variant::VARIANT_MAX, false, false},
        {Variant::BOOL, Variant::FLOAT, true, true},
        {Variant::STRING, Variant::COLOR, true, true},
        {Variant::PROJECTION, Variant::TRANSFORM3D, true, true},
        {Variant::TRANSFORM2D, Variant::PROJECTION, false, false},
        {Variant::OBJECT, Variant::RID, true, true},
        {Variant::STRING, Variant::NODE_PATH, true, true},
        {Variant::DICTIONARY, Variant::STRING, true, false},
        {Variant::VECTOR2, Variant::VECTOR2I, true, true},
        {Variant::VECTOR2, Variant::VECTOR3, false, false},
    };
    // The failure message names both types, so a wrong row can be found without a trace.
    for (const auto &c : cases) {
        EXPECT_EQ(Variant::can_convert(c.from, c.to), c.loose)
            << text(Variant::get_type_name(c.from)) << " -> " << text(Variant::get_type_name(c.to));
        EXPECT_EQ(Variant::can_convert_strict(c.from, c.to), c.strict)
            << text(Variant::get_type_name(c.from)) << " -> " << text(Variant::get_type_name(c.to));
    }
}

TEST(VariantConvert, Numbers) {
    // Float to int truncates toward zero, so 2.9 gives 2 and -2.9 gives -2.
    EXPECT_EQ(int(Variant(2.9)), 2);
    EXPECT_EQ(int(Variant(-2.9)), -2);
    // 300 does not fit a byte: 300 - 256 = 44.
    EXPECT_EQ((unsigned char)Variant(300.0), 44);
    EXPECT_EQ(int64_t(Variant(true)), 1);
    EXPECT_EQ(int64_t(Variant("-123abc")), -123);
    // A type with no numeric meaning, such as a vector, converts to 0 rather than failing.
    EXPECT_EQ(int(Variant(Vector2(1, 2))), 0);
    EXPECT_EQ(int(Variant(int64_t(0x100000005))), 5); // Low 32 bits.
    EXPECT_EQ(double(Variant("2.5e1")), 25.0);
    EXPECT_EQ(double(Variant(3)), 3.0);
    EXPECT_EQ(float(Variant(Array())), 0.0f);
    EXPECT_EQ(uint64_t(Variant(int64_t(77)).operator ObjectID()), 77u);
    // 1.8446744073709552e19 / 2 is 2^63, one past INT64_MAX, and the unsigned cast keeps it whole
    // instead of clamping.
    EXPECT_EQ((unsigned long long)Variant(1.8446744073709552e19 / 2), 9223372036854775808ull);
    // No undefined behaviour for values without an integer.
    EXPECT_EQ(int64_t(Variant(NAN)), 0);
}

// Float vectors to integer ones: NaN gives 0 and the rest saturate, where a
// plain cast would be undefined.
TEST(VariantConvert, FloatVectorsToIntegerVectorsSaturate) {
    const float inf = INFINITY;
    const float nan = NAN;
    EXPECT_EQ(Vector2i(Variant(Vector2(inf, -inf))), Vector2i(INT32_MAX, INT32_MIN));
    // Converting from a wider vector drops the extra components; 3e9 is above INT32_MAX, so it
    // saturates.
    EXPECT_EQ(Vector2i(Variant(Vector3(nan, 3e9f, 0))), Vector2i(0, INT32_MAX));
    EXPECT_EQ(Vector2i(Variant(Vector4(-3e9f, 2.7f, 0, 0))), Vector2i(INT32_MIN, 2));
    EXPECT_EQ(Vector3i(Variant(Vector3(inf, nan, -2.5f))), Vector3i(INT32_MAX, 0, -2));
    EXPECT_EQ(Vector3i(Variant(Vector2(nan, -inf))), Vector3i(0, INT32_MIN, 0));
    EXPECT_EQ(Vector3i(Variant(Vector4(1e10f, 1, 2, 3))), Vector3i(INT32_MAX, 1, 2));
    EXPECT_EQ(Vector4i(Variant(Vector4(inf, -inf, nan, 7.9f))), Vector4i(INT32_MAX, INT32_MIN, 0, 7));
    // Converting from a narrower vector fills the missing components with 0.
    EXPECT_EQ(Vector4i(Variant(Vector3(nan, inf, 1))), Vector4i(0, INT32_MAX, 1, 0));
    EXPECT_EQ(Vector4i(Variant(Vector2(-inf, 1))), Vector4i(INT32_MIN, 1, 0, 0));
    EXPECT_EQ(Rect2i(Variant(Rect2(nan, inf, -inf, 4.5f))), Rect2i(0, INT32_MAX, INT32_MIN, 4));
}

// Text converts by the engine's number-parsing rules, not the C library's.
TEST(VariantConvert, TextReadsByTheNumberParsingRules) {
    // One row per input: the expected integer and float results for the same text.
    struct Case {
        const char *text;
        int64_t as_int;
        double as_float;
    };
    // The two readings differ. The integer one keeps the digits and skips other characters: "1a2"
    // gives 12, "1e3" gives 13, "0x1A" gives 01 = 1. The float one stops at the first character it
    // cannot use, so "1a2" gives 1.0 and "0x1A" gives 0.0.
    const Case cases[] = {
        {" 12", 12, 12.0}, {"0x1A", 1, 0.0},   {"inf", 0, 0.0},      {"nan", 0, 0.0},
        {"1a2", 12, 1.0},  {"12.9", 12, 12.9}, {"--5", 5, 0.0},      {"1e3", 13, 1000.0},
        {"+7", 7, 7.0},    {"", 0, 0.0},       {"\t-2.5", -2, -2.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(int64_t(Variant(c.text)), c.as_int);
        // The narrower int cast must agree with the 64-bit one for these small values.
        EXPECT_EQ(int(Variant(c.text)), int(c.as_int));
        EXPECT_DOUBLE_EQ(double(Variant(c.text)), c.as_float);
    }
}

TEST(VariantConvert, OutOfRangeTextSaturatesWithAReport) {
    ErrorCapture capture;
    // The value is clamped to INT64_MAX, and a report with the exact wording is raised instead of
    // the value wrapping.
    EXPECT_EQ(int64_t(Variant("99999999999999999999")), INT64_MAX);
    EXPECT_TRUE(variant_test::has_message(
        capture, "Cannot represent 99999999999999999999 as a 64-bit signed integer, since the value is too large."));
}

TEST(VariantConvert, VectorsTakeComponentsInOrder) {
    // 16777217 is 2^24 + 1, which a float cannot hold. The expected 16777216 shows the component
    // passes through a float on the way.
    EXPECT_TRUE(Variant(Vector3i(16777217, 0, 0)).operator Vector2i() == Vector2i(16777216, 0));
    EXPECT_TRUE(Variant(Vector2(1.5f, -2.5f)).operator Vector3i() == Vector3i(1, -2, 0));
    EXPECT_TRUE(Variant(Vector4i(1, 2, 3, 4)).operator Vector3() == Vector3(1, 2, 3));
    EXPECT_TRUE(Variant(Vector2i(1, 2)).operator Vector4() == Vector4(1, 2, 0, 0));
    EXPECT_TRUE(Variant("x").operator Vector2() == Vector2());
    EXPECT_TRUE(Variant(Rect2i(1, 2, 3, 4)).operator Rect2() == Rect2(1, 2, 3, 4));
}

TEST(VariantConvert, ColorsAndTransforms) {
    // The integer is read as 8-bit red, green, blue and alpha from the high byte down, so
    // 0xFF0000FF is opaque red.
    EXPECT_TRUE(Variant(int64_t(0xFF0000FF)).operator Color() == Color(1, 0, 0, 1));
    // NIL gives opaque black, not all zeros.
    EXPECT_TRUE(Variant().operator Color() == Color(0, 0, 0, 1));
    EXPECT_TRUE(Variant("#ff0000").operator Color() == Color(1, 0, 0, 1));

    Transform2D t2;
    t2.columns[2] = Vector2(5, 6);
    // The 2D origin becomes the 3D origin with z = 0, and the third basis row is left as identity.
    const Transform3D t3 = Variant(t2);
    EXPECT_TRUE(t3.origin == Vector3(5, 6, 0));
    EXPECT_TRUE(t3.basis.rows[2] == Vector3(0, 0, 1));
    // Converting back recovers the original Transform2D exactly.
    const Transform2D back = Variant(t3);
    EXPECT_TRUE(back == t2);
    // An int cannot become a Basis and yields the identity Basis.
    EXPECT_TRUE(Variant(5).operator Basis() == Basis());
}

TEST(VariantConvert, ContainersAndPackedArrays) {
    PackedStringArray texts;
    texts.push_back("1");
    texts.push_back("22");
    // Each string element is parsed as a number on the way to PackedInt32Array.
    const PackedInt32Array ints = Variant(texts);
    ASSERT_EQ(ints.size(), 2);
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], 22);

    PackedVector2Array points;
    points.push_back(Vector2(1, 2));
    // Each Vector2 element gains z = 0.
    const PackedVector3Array points3 = Variant(points);
    ASSERT_EQ(points3.size(), 1);
    EXPECT_TRUE(points3[0] == Vector3(1, 2, 0));

    // The same packed type shares the buffer.
    PackedByteArray bytes;
    bytes.push_back(7);
    const PackedByteArray same = Variant(bytes);
    // Converting to the same packed type does not copy the elements.
    EXPECT_EQ(same.ptr(), bytes.ptr());

    // An Array value converts to a handle of the same record.
    Array array{1};
    // The push through the converted Array is seen through the original, so both refer to one
    // record.
    Array through = Variant(array);
    through.push_back(2);
    EXPECT_EQ(array.size(), 2);

    // A generic Array built from a packed array keeps each element's own type, here VECTOR2.
    const Array from_packed = Variant(points);
    ASSERT_EQ(from_packed.size(), 1);
    EXPECT_EQ(from_packed[0].get_type(), Variant::VECTOR2);

    // Types that do not convert give empty containers.
    EXPECT_EQ(Array(Variant(5)).size(), 0);
    EXPECT_EQ(Dictionary(Variant(5)).size(), 0);
}

TEST(VariantConvert, NamesAndPaths) {
    EXPECT_EQ(Variant("abc").operator StringName(), StringName("abc"));
    // A number does not become a name: the result is the empty StringName.
    EXPECT_EQ(Variant(3).operator StringName(), StringName());
    EXPECT_EQ(text(String(Variant(StringName("n")))), "n");
    EXPECT_TRUE(Variant("a/b").operator NodePath() == NodePath("a/b"));
}

// Answers "get_rid" with a fixed handle.
class RidOwner : public Object {
    ZYCLASS(RidOwner, Object);

public:
    ::RID get_rid() const { return ::RID::from_uint64(42); }

protected:
    // Binding get_rid with ClassDB is what lets the OBJECT-to-RID conversion reach it.
    static void _bind_methods() { ClassDB::bind_method("get_rid", &RidOwner::get_rid); }
};

TEST(VariantConversion, ObjectsGiveTheirRidOnlyWhileAlive) {
    // The class must be registered before an instance is made for its bound method to be found.
    ClassDB::register_class<RidOwner>();
    RidOwner *owner = memnew(RidOwner);
    const Variant value = owner;
    EXPECT_EQ(value.operator ::RID().get_id(), 42u);
    // After the delete, the Variant still holds the object, yet converts to a null RID.
    memdelete(owner);
    // The freed object is not called.
    EXPECT_TRUE(value.operator ::RID().is_null());
    // A null object pointer also gives a null RID.
    EXPECT_TRUE(Variant(static_cast<Object *>(nullptr)).operator ::RID().is_null());
}

TEST(VariantConversion, AddressesFromFourNumbersOrFromText) {
    // Four numbers, either bytes or float64 values, are taken as the four parts of an IPv4
    // address.
    EXPECT_EQ(text(String(Variant(PackedByteArray({127, 0, 0, 1})).operator IPAddress())), "127.0.0.1");
    EXPECT_EQ(text(String(Variant(PackedFloat64Array({10, 1, 2, 3})).operator IPAddress())), "10.1.2.3");
    EXPECT_EQ(text(String(Variant("192.168.0.9").operator IPAddress())), "192.168.0.9");
    {
        // Three bytes are not an address: their text "[1, 2, 3]" is parsed.
        ErrorCapture capture;
        // The resulting address is invalid, and the parse error goes to the capture instead of the
        // test output.
        EXPECT_FALSE(Variant(PackedByteArray({1, 2, 3})).operator IPAddress().is_valid());
    }
    // A Variant made from an IPAddress holds it as its STRING text.
    const Variant carried = IPAddress(10, 0, 0, 1);
    EXPECT_EQ(carried.get_type(), Variant::STRING);
    EXPECT_EQ(text(carried), "10.0.0.1");
}

TEST(VariantConversion, ConstructStringIsTheValueTextSyntax) {
    EXPECT_EQ(text(Variant(Vector2(1, 2)).get_construct_string()), "Vector2(1, 2)");
    // Text is wrapped in quotes, and the inner quote is escaped with a backslash.
    EXPECT_EQ(text(Variant("a\"b").get_construct_string()), "\"a\\\"b\"");
}

} // namespace
