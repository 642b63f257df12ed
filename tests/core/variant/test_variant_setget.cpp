/*
 * Exercises Variant's named-member access: set_named and get_named on built-in math types, the
 * static lookups, and the validated and pointer accessor forms, plus dictionaries and objects as
 * bases. The table tests copy each base into a fresh Variant and call the accessor with a
 * StringName. They compare both the valid flag and the value, and use text() to show what went
 * wrong.
 */
#include "core/object/object.h"
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

using variant_test::text;

namespace {

// One setter row. expected is the whole base after the call, so a refused row must leave the base
// unchanged.
struct SetCase {
    Variant base;
    const char *member;
    Variant value;
    bool valid;
    Variant expected; // The base afterwards.
};

TEST(VariantNamedMembers, SettersConvertOrRefuse) {
    // An int member takes 2.9 as 2 and -2.9 as -2, toward zero, and 4294967301 as 5, its low 32
    // bits. Rect2 end (5,5) from position (1,1) sets size 4,4; end (0,0) gives -1,-1. Basis y
    // replaces the second column (2,5,8). r8 clamps 300 to 1.0 and -5 to 0. A float Vector2
    // refuses a bool or a String for x, and Rect2 refuses a Vector2i for position.
    const SetCase cases[] = {
        {Vector2(1, 2), "x", 3, true, Vector2(3, 2)},
        {Vector2(1, 2), "x", true, false, Vector2(1, 2)},
        {Vector2(1, 2), "x", "3", false, Vector2(1, 2)},
        {Vector2(1, 2), "nope", 3, false, Vector2(1, 2)},
        {Vector2i(1, 2), "x", 2.9, true, Vector2i(2, 2)},
        {Vector2i(1, 2), "x", -2.9, true, Vector2i(-2, 2)},
        {Vector2i(1, 2), "x", int64_t(4294967301), true, Vector2i(5, 2)},
        {Rect2(1, 1, 2, 2), "end", Vector2(5, 5), true, Rect2(1, 1, 4, 4)},
        {Rect2(1, 1, 2, 2), "end", Vector2(0, 0), true, Rect2(1, 1, -1, -1)},
        {Rect2(1, 1, 2, 2), "position", Vector2i(0, 0), false, Rect2(1, 1, 2, 2)},
        {Rect2i(1, 1, 2, 2), "end", Vector2i(5, 6), true, Rect2i(1, 1, 4, 5)},
        {::AABB(Vector3(1, 1, 1), Vector3(1, 1, 1)), "end", Vector3(3, 3, 3), true,
         ::AABB(Vector3(1, 1, 1), Vector3(2, 2, 2))},
        {Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), "y", Vector3(10, 11, 12), true, Basis(1, 10, 3, 4, 11, 6, 7, 12, 9)},
        {Plane(Vector3(0, 1, 0), 2), "d", 5, true, Plane(Vector3(0, 1, 0), 5)},
        {Plane(Vector3(0, 1, 0), 2), "normal", Vector3(1, 0, 0), true, Plane(Vector3(1, 0, 0), 2)},
        {Transform2D(), "origin", Vector2(3, 4), true, Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(3, 4))},
        {Color(0, 0, 0, 1), "r8", 300, true, Color(1, 0, 0, 1)},
        {Color(0, 0, 0, 1), "r8", -5, true, Color(0, 0, 0, 1)},
        {Color(0, 0, 0, 1), "g8", 128, true, Color(0, 128 / 255.0f, 0, 1)},
        {Quaternion(), "w", 0.5, true, Quaternion(0, 0, 0, 0.5)},
    };
    for (const SetCase &c : cases) {
        SCOPED_TRACE(text(c.base) + "." + c.member);
        Variant base = c.base;
        // Starting valid at the opposite of the expectation catches a setter that never writes the
        // flag.
        bool valid = !c.valid;
        base.set_named(StringName(c.member), c.value, valid);
        EXPECT_EQ(valid, c.valid);
        EXPECT_TRUE(base == c.expected) << text(base);
    }
}

TEST(VariantNamedMembers, GettersRetypeTheResult) {
    struct Case {
        Variant base;
        const char *member;
        Variant expected;
    };
    // get_named keeps each member's own type: a Vector2 component is FLOAT and a Vector2i one is
    // INT. Basis x and z read the columns (1,4,7) and (3,6,9). r8 rounds 0.5*255 = 127.5 to 128,
    // and clamps 1.5 to 255 and -0.1 to 0.
    const Case cases[] = {
        {Vector2(1, 2), "y", 2.0},
        {Vector2i(-7, 2), "x", -7},
        {Rect2(1, 1, 2, 2), "end", Vector2(3, 3)},
        {Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), "x", Vector3(1, 4, 7)},
        {Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), "z", Vector3(3, 6, 9)},
        {Color(0.5, 0, 0, 1), "r8", 128},
        {Color(1.5, 0, 0, 1), "r8", 255},
        {Color(-0.1, 0, 0, 1), "r8", 0},
        {Projection(), "w", Vector4(0, 0, 0, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(text(c.base) + "." + c.member);
        bool valid = false;
        const Variant value = c.base.get_named(StringName(c.member), valid);
        EXPECT_TRUE(valid);
        // The type is checked apart from the value, so each row fixes the result type as well as
        // its value.
        EXPECT_EQ(value.get_type(), c.expected.get_type());
        EXPECT_TRUE(value == c.expected) << text(value);
    }
}

TEST(VariantNamedMembers, LookupsAndTheOtherForms) {
    EXPECT_TRUE(Variant::has_member(Variant::VECTOR2, StringName("x")));
    EXPECT_EQ(Variant::get_member_type(Variant::VECTOR3, StringName("w")), Variant::NIL);
    EXPECT_EQ(Variant::get_member_type(Variant::COLOR, StringName("a8")), Variant::INT);
    EXPECT_EQ(Variant::get_member_type(Variant::TRANSFORM3D, StringName("basis")), Variant::BASIS);
    {
        ErrorCapture capture;
        // Type 39 lies outside the valid types, so each lookup reports once and answers false or
        // VARIANT_MAX; hence two reports.
        EXPECT_FALSE(Variant::has_member(Variant::Type(39), StringName("x")));
        EXPECT_EQ(Variant::get_member_type(Variant::Type(39), StringName("x")), Variant::VARIANT_MAX);
        EXPECT_EQ(capture.reports.size(), 2u);
    }

    // Validated form: the caller guarantees the types.
    Variant base = Vector3(1, 2, 3);
    const Variant value = 9.0;
    // The validated setter takes Variant pointers without type checks, so value must already be a
    // FLOAT for a Vector3 component.
    Variant::get_member_validated_setter(Variant::VECTOR3, StringName("y"))(&base, &value);
    Variant result = 0.0;
    Variant::get_member_validated_getter(Variant::VECTOR3, StringName("y"))(&base, &result);
    EXPECT_EQ(double(result), 9.0);

    // Pointer form: raw values, floats as doubles and ints as 64 bits.
    Vector2i raw(1, 2);
    // 2^32 + 7. The pointer setter reads a full int64 and stores it into the 32-bit y, which keeps
    // 7.
    const int64_t wide = (int64_t(1) << 32) + 7;
    Variant::get_member_ptr_setter(Variant::VECTOR2I, StringName("y"))(&raw, &wide);
    EXPECT_EQ(raw.y, 7);
    int64_t out = 0;
    Variant::get_member_ptr_getter(Variant::VECTOR2I, StringName("x"))(&raw, &out);
    EXPECT_EQ(out, 1);
    Color colour(0.5, 0, 0, 1);
    int64_t byte = 0;
    // The r8 pointer getter writes an int64: red 0.5 becomes 128.
    Variant::get_member_ptr_getter(Variant::COLOR, StringName("r8"))(&colour, &byte);
    EXPECT_EQ(byte, 128);
}

TEST(VariantNamedMembers, DictionariesAndObjects) {
    Dictionary dictionary;
    // base and dictionary share storage, so make_read_only on the local later blocks writes
    // through base.
    Variant base = dictionary;
    bool valid = false;
    base.set_named(StringName("speed"), 5, valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(int(base.get_named(StringName("speed"), valid)), 5);
    EXPECT_TRUE(valid);
    // Reading an absent key is invalid rather than giving nil.
    base.get_named(StringName("size"), valid);
    EXPECT_FALSE(valid);
    dictionary.make_read_only();
    {
        ErrorCapture capture;
        // The write to the read-only dictionary fails and raises an error, which the capture
        // takes.
        base.set_named(StringName("other"), 1, valid);
        EXPECT_FALSE(valid);
    }

    Object *object = memnew(Object);
    Variant holder(object);
    // An Object base accepts only properties it has.
    holder.set_named(StringName("no_such_property"), 1, valid);
    EXPECT_FALSE(valid);
    memdelete(object);
    // After memdelete, holder still refers to the freed object. Both get and set report invalid,
    // and the get result is an error text.
    const Variant freed = holder.get_named(StringName("anything"), valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(text(freed), "Instance base is null.");
    holder.set_named(StringName("anything"), 1, valid);
    EXPECT_FALSE(valid);

    Variant number = 5;
    // A plain int has no named members.
    number.set_named(StringName("x"), 1, valid);
    EXPECT_FALSE(valid);
}

} // namespace

TEST(VariantNamedMembers, ColorOkHslMembersGoThroughTheModel) {
    // Alpha 0.5 is there to check that it survives each write.
    Variant colour = Color(1, 0, 0, 0.5f);
    bool valid = false;
    const Variant lightness = colour.get_named(StringName("ok_hsl_l"), valid);
    ASSERT_TRUE(valid);
    EXPECT_EQ(lightness.get_type(), Variant::FLOAT);
    EXPECT_NEAR(double(lightness), 0.56809, 1e-4);

    // Writing one component keeps the other two and the alpha.
    colour.set_named(StringName("ok_hsl_l"), 1, valid);
    ASSERT_TRUE(valid);
    EXPECT_EQ(Color(colour), Color(1, 1, 1, 0.5f));
    colour = Color(1, 0, 0, 0.5f);
    // Hue 0.5 turns the colour, while its lightness stays at red's 0.56809 within the tolerance.
    colour.set_named(StringName("ok_hsl_h"), 0.5, valid);
    ASSERT_TRUE(valid);
    const Color turned = colour;
    EXPECT_NEAR(turned.get_ok_hsl_h(), 0.5f, 1e-3f);
    EXPECT_NEAR(turned.get_ok_hsl_l(), 0.56809f, 1e-3f);
    EXPECT_EQ(turned.a, 0.5f);
    // A non-numeric string is refused.
    colour.set_named(StringName("ok_hsl_s"), "high", valid);
    EXPECT_FALSE(valid);
}
