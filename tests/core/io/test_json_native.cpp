/*
 * Converts Variants into a form built only from JSON types with JSON::from_native, and back with
 * JSON::to_native. Scalars become strings with a type prefix. Math, packed and container types
 * become dictionaries with type and args, and typed arrays add elem_type. Objects carry props only
 * when full objects are allowed on the encoding side and on the decoding side. Round trips are
 * checked directly and through stringify and parse_string, and refused inputs must return nil with
 * their captured report.
 */
#include "core/error/error_capture.h"

#include "core/io/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Same fold-expression builder as arr in the JSON tests.
template <typename... A>
Array native_arr(const A &...p_values) {
    Array array;
    (array.push_back(Variant(p_values)), ...);
    return array;
}

// Builds the type and args dictionary used for non-scalar types, both for expected values and for
// hand-made input.
Dictionary tagged(const char *p_type, const Array &p_args) {
    Dictionary dict;
    dict["type"] = p_type;
    dict["args"] = p_args;
    return dict;
}

TEST(JSONNative, ScalarsAreTaggedStrings) {
    struct Case {
        Variant value;
        const char *json;
    };
    // The prefix names the type. A String is prefixed s: even when its text already looks tagged,
    // so i:7 comes back as a String.
    const Case cases[] = {
        {int64_t(5), "i:5"},
        {int64_t(-5), "i:-5"},
        {2.0, "f:2.0"},
        {std::numeric_limits<double>::infinity(), "f:inf"},
        {-std::numeric_limits<double>::infinity(), "f:-inf"},
        {String(), "s:"},
        {String("i:7"), "s:i:7"},
        {StringName("name"), "sn:name"},
        {NodePath("a/b:c"), "np:a/b:c"},
    };
    for (const Case &c : cases) {
        const Variant json = JSON::from_native(c.value);
        EXPECT_EQ(json, Variant(c.json));
        const Variant back = JSON::to_native(json);
        // The type is checked on its own as well, so a value that comes back as another type fails
        // even where the two would compare equal.
        EXPECT_EQ(back.get_type(), c.value.get_type()) << c.json;
        EXPECT_EQ(back, c.value) << c.json;
    }
    // NaN is checked with isnan, since it never compares equal to itself.
    EXPECT_TRUE(std::isnan(double(JSON::to_native(JSON::from_native(std::nan(""))))));
    EXPECT_EQ(JSON::from_native(std::nan("")), Variant("f:nan"));
    // Nil and bool are left as they are, since JSON has them.
    EXPECT_EQ(JSON::from_native(Variant()), Variant());
    EXPECT_EQ(JSON::from_native(true), Variant(true));
}

TEST(JSONNative, MathAndPackedTypesUseArgs) {
    const Variant basis = JSON::from_native(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9));
    // Basis args are not in constructor order: each run of three takes every third constructor
    // argument, giving 1, 4, 7, then 2, 5, 8, then 3, 6, 9.
    EXPECT_EQ(basis, Variant(tagged("Basis", native_arr(1.0, 4.0, 7.0, 2.0, 5.0, 8.0, 3.0, 6.0, 9.0))));
    const Variant vector2i = JSON::from_native(Vector2i(3, -4));
    // Integer components and bytes go into args as plain int64 values, not as tagged strings.
    EXPECT_EQ(Dictionary(vector2i)["args"], Variant(native_arr(int64_t(3), int64_t(-4))));
    EXPECT_EQ(Dictionary(JSON::from_native(PackedByteArray({0, 255})))["args"],
              Variant(native_arr(int64_t(0), int64_t(255))));

    Array typed;
    typed.set_typed(Variant::INT, StringName(), Variant());
    typed.push_back(1);
    Dictionary typed_json = JSON::from_native(typed);
    EXPECT_EQ(typed_json["type"], Variant("Array"));
    // A typed array adds elem_type, and its elements use the scalar string form.
    EXPECT_EQ(typed_json["elem_type"], Variant("int"));
    EXPECT_EQ(typed_json["args"], Variant(native_arr("i:1")));

    Dictionary dict;
    // The value i:1 is a String inside a PackedStringArray and must not be read back as an int.
    dict[Vector3(1, 2, 3)] = PackedStringArray({String("i:1")});
    const Variant values[] = {
        Vector2(1.5, 2),
        Rect2(1, 2, 3, 4),
        Rect2i(1, 2, 3, 4),
        Vector3i(1, 2, 3),
        Transform2D(1, 2, 3, 4, 5, 6),
        Vector4(1, 2, 3, 4),
        Vector4i(1, 2, 3, 4),
        Plane(0, 1, 0, 2),
        Quaternion(0, 0, 0, 1),
        ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
        Basis(1, 2, 3, 4, 5, 6, 7, 8, 9),
        Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12)),
        Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)),
        Color(0.25, 0.5, 0.75, 1),
        typed,
        dict,
        native_arr(int64_t(1), "two", Array()),
        PackedInt32Array({1, -2}),
        PackedInt64Array({int64_t(1) << 60}),
        PackedFloat32Array({0.5f}),
        PackedFloat64Array({0.1}),
        PackedVector2Array({Vector2(1, 2)}),
        PackedVector3Array({Vector3(1, 2, 3), Vector3(4, 5, 6)}),
        PackedColorArray({Color(1, 0, 1, 1)}),
        PackedVector4Array({Vector4(1, 2, 3, 4)}),
    };
    for (const Variant &value : values) {
        SCOPED_TRACE(Variant::get_type_name(value.get_type()).utf8().get_data());
        const Variant back = JSON::to_native(JSON::from_native(value));
        EXPECT_EQ(back.get_type(), value.get_type());
        EXPECT_EQ(back, value);
        // Through JSON text too (numbers become floats but convert back).
        EXPECT_EQ(JSON::to_native(JSON::parse_string(JSON::stringify(JSON::from_native(value)))), value);
    }
    const Array typed_back = JSON::to_native(JSON::from_native(typed));
    // The element type survives the round trip, not only the values.
    EXPECT_EQ(typed_back.get_typed_builtin(), uint32_t(Variant::INT));

    // RID and Callable take empty args and are rebuilt as an empty RID and a Callable value.
    EXPECT_EQ(JSON::to_native(tagged("RID", Array())), Variant(::RID()));
    EXPECT_EQ(JSON::to_native(tagged("Callable", Array())).get_type(), Variant::CALLABLE);
}

TEST(JSONNative, RefusedInputGivesNilWithAReport) {
    Dictionary no_args;
    no_args["type"] = "Vector3";
    Dictionary tagged_int;
    tagged_int["type"] = "int";
    Dictionary untyped;
    untyped["args"] = Array();
    struct Case {
        Variant json;
        const char *error;
        const char *message;
    };
    // Each case trips one check: four args for Vector3, no args, no type, seven numbers for packed
    // triples, an untagged string, a bare JSON number, int in dictionary form, and an unknown type
    // name.
    const Case cases[] = {
        {tagged("Vector3", native_arr(1.0, 2.0, 3.0, 4.0)),
         "Condition \"args.size() != (3)\" is true. Returning: Variant()", ""},
        {no_args, "Condition \"!dict.has(\"args\")\" is true. Returning: Variant()", ""},
        {untyped, "Condition \"!dict.has(\"type\")\" is true. Returning: Variant()", ""},
        {tagged("PackedVector3Array", native_arr(1, 2, 3, 4, 5, 6, 7)),
         "Condition \"args.size() % (3) != 0\" is true. Returning: Variant()", ""},
        {"plain", "Method/function failed. Returning: Variant()", "Invalid string, the type prefix is not recognized."},
        {1.0, "Method/function failed. Returning: Variant()", "Variant type \"float\" is not JSON-compliant."},
        {tagged_int, "Method/function failed. Returning: Variant()",
         "Unexpected \"type\": Variant type \"int\" must be represented as a string."},
        {tagged("NoSuchClass", Array()), "Method/function failed. Returning: Variant()",
         "Invalid type \"NoSuchClass\"."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        ErrorCapture capture;
        EXPECT_EQ(JSON::to_native(c.json), Variant());
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, c.error);
        EXPECT_EQ(capture.reports[0].message, c.message);
    }
    // Inside a plain array only the refused element becomes nil.
    ErrorCapture capture;
    // The capture keeps the report for the refused 2.0 out of the output.
    EXPECT_EQ(JSON::to_native(native_arr("i:1", 2.0)), Variant(native_arr(int64_t(1), Variant())));
}

TEST(JSONNative, ObjectsNeedTheFlagOnBothSides) {
    Ref<Resource> res;
    res.instantiate();
    res->set_name("named");
    {
        ErrorCapture capture;
        EXPECT_EQ(JSON::from_native(res), Variant());
        EXPECT_EQ(capture.single_error(), "Condition \"!p_full_objects\" is true. Returning: Variant()");
        // Inside an array only that element becomes nil.
        EXPECT_EQ(JSON::from_native(native_arr(res, int64_t(1))), Variant(native_arr(Variant(), "i:1")));
    }
    // With the flag, the dictionary names the class and lists the stored properties in props.
    const Dictionary json = JSON::from_native(res, true);
    EXPECT_EQ(json["type"], Variant("Resource"));
    const Array props = json["props"];
    // props holds names and values one after another, so its size is even.
    EXPECT_EQ(props.size() % 2, 0);
    EXPECT_NE(props.find("resource_name"), -1);
    EXPECT_EQ(props.find("resource_path"), -1); // Not stored.
    {
        ErrorCapture capture;
        EXPECT_EQ(JSON::to_native(json), Variant());
        EXPECT_EQ(capture.single_error(), "Condition \"!p_allow_objects\" is true. Returning: Variant()");
    }
    // duplicate(true) copies deeply, so the pushes below leave json untouched, while the temporary
    // Array handles share storage with the props of with_unknown.
    Dictionary with_unknown = json.duplicate(true);
    Array(with_unknown["props"]).push_back("no_such_property");
    Array(with_unknown["props"]).push_back("i:1");
    // The unknown name does not stop the other properties from applying, and a new instance is
    // built rather than the original returned.
    const Ref<Resource> back = JSON::to_native(with_unknown, true);
    ASSERT_TRUE(back.is_valid());
    EXPECT_NE(back, res);
    EXPECT_EQ(back->get_name(), "named");

    EXPECT_EQ(JSON::from_native(Variant(static_cast<Object *>(nullptr)), true), Variant());

    Array typed_objects;
    typed_objects.set_typed(Variant::OBJECT, StringName("Resource"), Variant());
    ErrorCapture capture;
    // A typed array of objects is gated like an object on both sides; with the flags, its
    // elem_type is the class name.
    EXPECT_EQ(JSON::from_native(typed_objects), Variant());
    const Variant typed_json = JSON::from_native(typed_objects, true);
    EXPECT_EQ(Dictionary(typed_json)["elem_type"], Variant("Resource"));
    EXPECT_EQ(JSON::to_native(typed_json), Variant());
    EXPECT_EQ(Array(JSON::to_native(typed_json, true)).get_typed_class_name(), StringName("Resource"));
}

TEST(JSONNative, NestingLimit) {
    Array outer;
    // 1026 wrappers around an empty array make 1027 nested arrays.
    for (int i = 0; i < 1026; i++) {
        Array wrapper;
        wrapper.push_back(outer);
        outer = wrapper;
    }
    ErrorCapture capture;
    const Variant json = JSON::from_native(outer);
    EXPECT_EQ(capture.reports.size(), 1u);
    Array level = json;
    // The first 1025 levels keep their single element and the 1026th comes out empty: only the
    // part beyond the limit is dropped, with one report.
    for (int i = 0; i < 1025; i++) {
        ASSERT_EQ(level.size(), 1) << i;
        level = level[0];
    }
    EXPECT_EQ(level.size(), 0);
    capture.reports.clear();
    // to_native also reports exactly once on the same deep value.
    JSON::to_native(outer);
    EXPECT_EQ(capture.reports.size(), 1u);
}

} // namespace
