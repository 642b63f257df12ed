/*
 * Checks how builtin Variant types expose named constants and enums through Variant's static
 * lookups. It covers constant values by type and name, and shows that enum names are not
 * constants. A miss on a valid type gives an INT -1 without a report. It also covers enum lookups
 * in both directions and listing, and expects each query on an out-of-range type to report once
 * and return a default.
 */
#include "core/math/color.h"
#include "core/variant/variant.h"

#include "variant_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using variant_test::text;

namespace {

// Copies each StringName to std::string in list order, so a whole list can be compared and printed
// by one EXPECT_EQ.
std::vector<std::string> names_of(const List<StringName> &p_list) {
    std::vector<std::string> names;
    for (const StringName &name : p_list) {
        names.push_back(text(String(name)));
    }
    return names;
}

} // namespace

// Each row must be found with valid set and reported by has_constant. It must also hold the row's
// own type and equal the expected value under Variant ==.
TEST(BuiltinConstants, ValuesByTypeAndName) {
    struct ConstantCase {
        Variant::Type type;
        const char *name;
        Variant expected;
    };
    const ConstantCase cases[] = {
        {Variant::VECTOR2, "UP", Vector2(0, -1)},
        {Variant::VECTOR3, "UP", Vector3(0, 1, 0)},
        {Variant::VECTOR3, "MODEL_FRONT", Vector3(0, 0, 1)},
        {Variant::VECTOR2I, "MIN", Vector2i(INT32_MIN, INT32_MIN)},
        {Variant::VECTOR4I, "MAX", Vector4i(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX)},
        {Variant::VECTOR3I, "FORWARD", Vector3i(0, 0, -1)},
        {Variant::TRANSFORM2D, "FLIP_Y", Transform2D(1, 0, 0, -1, 0, 0)},
        {Variant::BASIS, "FLIP_Z", Basis(1, 0, 0, 0, 1, 0, 0, 0, -1)},
        {Variant::TRANSFORM3D, "FLIP_Z", Transform3D(Basis(1, 0, 0, 0, 1, 0, 0, 0, -1), Vector3())},
        {Variant::PLANE, "PLANE_XZ", Plane(Vector3(0, 1, 0), 0)},
        {Variant::QUATERNION, "IDENTITY", Quaternion()},
        {Variant::PROJECTION, "IDENTITY", Projection()},
        {Variant::COLOR, "ALICE_BLUE", Color::get_named_color(0)},
    };
    for (const ConstantCase &row : cases) {
        // Starts false, so a lookup that never writes the flag fails the check below.
        bool valid = false;
        const Variant value = Variant::get_constant_value(row.type, row.name, &valid);
        EXPECT_TRUE(valid) << row.name;
        EXPECT_TRUE(Variant::has_constant(row.type, row.name)) << row.name;
        EXPECT_EQ(value.get_type(), row.type) << row.name;
        EXPECT_TRUE(value == row.expected) << row.name << ": " << text(value);
    }

    // Read without a validity flag; each component must be positive infinity, so a negative or
    // finite one fails.
    const Vector3 inf = Variant::get_constant_value(Variant::VECTOR3, "INF");
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(std::isinf(inf[i]) && inf[i] > 0);
    }
    const Projection zero = Variant::get_constant_value(Variant::PROJECTION, "ZERO");
    // ZERO has all four columns zero, unlike the IDENTITY row above, which equals a default
    // Projection.
    EXPECT_TRUE(zero == Projection(Vector4(), Vector4(), Vector4(), Vector4()));
    // Every named colour, nothing else, in the colour table's spelling.
    EXPECT_TRUE(Variant::has_constant(Variant::COLOR, "YELLOW_GREEN"));
    // The lookup is case sensitive: only the upper-case spelling is found.
    EXPECT_FALSE(Variant::has_constant(Variant::COLOR, "alice_blue"));
}

TEST(BuiltinConstants, EnumeratorsAreNotConstantsAndMissesAreQuiet) {
    // Collects reports raised in this scope; the final check expects none, so misses on a valid
    // type must stay silent.
    ErrorCapture capture;
    bool valid = true;
    const Variant missing = Variant::get_constant_value(Variant::VECTOR3, "AXIS_X", &valid);
    EXPECT_FALSE(valid);
    // A miss on a valid type still returns an INT, holding -1 rather than the 0 an out-of-range
    // type gives below.
    EXPECT_EQ(missing.get_type(), Variant::INT);
    EXPECT_EQ(int64_t(missing), -1);
    EXPECT_FALSE(Variant::has_constant(Variant::VECTOR3, "AXIS_X"));
    EXPECT_FALSE(Variant::has_constant(Variant::VECTOR3, "Axis"));
    // Constants belong to one type: FLIP_Z exists on BASIS and TRANSFORM3D above but not on
    // TRANSFORM2D.
    EXPECT_FALSE(Variant::has_constant(Variant::TRANSFORM2D, "FLIP_Z"));
    EXPECT_FALSE(Variant::has_constant(Variant::AABB, "ZERO"));
    EXPECT_EQ(int64_t(Variant::get_constant_value(Variant::STRING, "ZERO")), -1);
    EXPECT_TRUE(capture.reports.empty());
}

TEST(BuiltinConstants, Enumerations) {
    bool valid = false;
    // AXIS_W is found only under VECTOR4; the same enum name on VECTOR3 misses with -1 and clears
    // valid.
    EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR4, "Axis", "AXIS_W", &valid), 3);
    EXPECT_TRUE(valid);
    EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Axis", "AXIS_W", &valid), -1);
    EXPECT_FALSE(valid);
    EXPECT_EQ(Variant::get_enum_value(Variant::PROJECTION, "Planes", "PLANE_TOP"), 3);
    EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR2, "Planes", "PLANE_TOP"), -1);

    EXPECT_EQ(text(String(Variant::get_enum_for_enumeration(Variant::PROJECTION, "PLANE_BOTTOM"))), "Planes");
    EXPECT_EQ(text(String(Variant::get_enum_for_enumeration(Variant::VECTOR2I, "AXIS_Y"))), "Axis");
    // PLANE_XY is not an enumerator on PLANE, so the reverse lookup gives an empty name.
    EXPECT_TRUE(Variant::get_enum_for_enumeration(Variant::PLANE, "PLANE_XY").is_empty());

    EXPECT_TRUE(Variant::has_enum(Variant::PROJECTION, "Planes"));
    EXPECT_FALSE(Variant::has_enum(Variant::VECTOR2, "Planes"));
    EXPECT_FALSE(Variant::has_enum(Variant::COLOR, "Axis"));

    List<StringName> list;
    // The list is appended to, not cleared: "kept" stays first and the Planes enumerators follow
    // in the order shown. The VECTOR3 call adds nothing.
    list.push_back("kept");
    Variant::get_enumerations_for_enum(Variant::PROJECTION, "Planes", &list);
    Variant::get_enumerations_for_enum(Variant::VECTOR3, "Planes", &list);
    EXPECT_EQ(names_of(list), std::vector<std::string>({"kept", "PLANE_NEAR", "PLANE_FAR", "PLANE_LEFT", "PLANE_TOP",
                                                        "PLANE_RIGHT", "PLANE_BOTTOM"}));
}

TEST(BuiltinConstants, TypesOutOfRangeReportAndGiveDefaults) {
    // -1 and 39 lie just outside 0 to VARIANT_MAX - 1, 39 being VARIANT_MAX as the expected
    // message states.
    for (int type : {-1, 39}) {
        SCOPED_TRACE(type);
        ErrorCapture capture;
        bool valid = true;
        const Variant value = Variant::get_constant_value(Variant::Type(type), "UP", &valid);
        EXPECT_FALSE(valid);
        EXPECT_EQ(value.get_type(), Variant::INT);
        EXPECT_EQ(int64_t(value), 0);
        EXPECT_FALSE(Variant::has_constant(Variant::Type(type), "UP"));
        // Reset, so the false below comes from the enum query and not the constant query.
        valid = true;
        EXPECT_EQ(Variant::get_enum_value(Variant::Type(type), "Axis", "AXIS_X", &valid), -1);
        EXPECT_FALSE(valid);
        EXPECT_FALSE(Variant::has_enum(Variant::Type(type), "Axis"));
        EXPECT_TRUE(Variant::get_enum_for_enumeration(Variant::Type(type), "AXIS_X").is_empty());
        List<StringName> list;
        Variant::get_enumerations_for_enum(Variant::Type(type), "Axis", &list);
        EXPECT_EQ(list.size(), 0);
        // One report per query above, six in all; the first is the bounds message from the
        // constant lookup.
        EXPECT_EQ(capture.reports.size(), 6u);
        EXPECT_EQ(capture.reports[0].error,
                  "Index p_type = " + std::to_string(type) + " is out of bounds (Variant::VARIANT_MAX = 39).");
    }
}
