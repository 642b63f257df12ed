/*
 * Tests cover the Variant constructor table: the constructor counts and argument signatures per
 * type, the bounds checks on each lookup, values built through Variant::construct, and the pointer
 * destructors. They also check that the validated and pointer forms build the same values.
 * run_cases and build pass a std::vector<Variant> to Variant::construct as an array of pointers.
 * run_cases starts every result from the marked `untouched` value, so a refused call can be seen
 * to leave its result alone. sample_of supplies one argument per declared type, so every
 * constructor can be called without hand-written arguments. Errors are observed through an
 * ErrorCapture scoped to each check.
 */
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/variant/variant.h"
#include "core/variant/variant_construct.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/variant_bare_values.h"
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using namespace variant_test;

namespace {

// Expected result when a NaN, an infinity or an out-of-range float is converted to a 64-bit or
// 32-bit integer.
const int64_t int64_min = std::numeric_limits<int64_t>::min();
const int32_t int32_min = std::numeric_limits<int32_t>::min();

// Sets normal and d field by field, so expected planes do not depend on any Plane constructor
// under test.
Plane plane(const Vector3 &p_normal, real_t p_d) {
    Plane p;
    p.normal = p_normal;
    p.d = p_d;
    return p;
}

// "name:type" of every argument of one constructor.
std::string signature(Variant::Type p_type, int p_constructor) {
    // Stays empty for a constructor with no arguments, which is what index 0 of every type must
    // give.
    std::string result;
    for (int i = 0; i < Variant::get_constructor_argument_count(p_type, p_constructor); i++) {
        // Prefixes ", " to every entry but the first. For example, Vector2 constructor 3 gives
        // "x:float, y:float".
        result += (i ? ", " : "") + text(Variant::get_constructor_argument_name(p_type, p_constructor, i)) + ":" +
                  text(Variant::get_type_name(Variant::get_constructor_argument_type(p_type, p_constructor, i)));
    }
    return result;
}

TEST(VariantConstructorTable, CountsAndSignatures) {
    // One entry per Variant::Type value, in enum order, for 39 entries in all; their sum is the
    // 159 checked below, so adding a constructor means updating both.
    const int counts[Variant::VARIANT_MAX] = {2, 4, 5, 5, 4, 4, 4, 5, 5,  4, 4, 5, 4, 4, 7, 6, 3, 5, 5, 4,
                                              7, 3, 3, 2, 3, 3, 3, 3, 13, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    int total = 0;
    for (int t = 0; t < Variant::VARIANT_MAX; t++) {
        const Variant::Type type = Variant::Type(t);
        // The type name is streamed so that a failing count says which type it belongs to.
        EXPECT_EQ(Variant::get_constructor_count(type), counts[t]) << text(Variant::get_type_name(type));
        total += Variant::get_constructor_count(type);
        // Every list opens with the empty constructor and the copy "from" the type itself.
        EXPECT_EQ(signature(type, 0), "");
        EXPECT_EQ(signature(type, 1), "from:" + text(Variant::get_type_name(type)));
    }
    // Adds up the live counts, so it catches a changed total even when the table above was edited
    // to match.
    EXPECT_EQ(total, 159);

    // Spot checks at fixed positions in each type's list, so reordering a type's constructors
    // breaks these rows even if the same signatures still exist.
    const struct {
        Variant::Type type;
        int index;
        const char *signature;
    } rows[] = {
        {Variant::INT, 4, "from:String"},
        {Variant::VECTOR2, 3, "x:float, y:float"},
        {Variant::RECT2I, 4, "x:int, y:int, width:int, height:int"},
        {Variant::TRANSFORM2D, 3, "rotation:float, scale:Vector2, skew:float, position:Vector2"},
        {Variant::PLANE, 2, "normal:Vector3"},
        {Variant::PLANE, 6, "a:float, b:float, c:float, d:float"},
        {Variant::QUATERNION, 4, "arc_from:Vector3, arc_to:Vector3"},
        {Variant::TRANSFORM3D, 4, "from:Projection"},
        {Variant::COLOR, 2, "from:Color, alpha:float"},
        {Variant::COLOR, 6, "code:String, alpha:float"},
        {Variant::OBJECT, 2, "from:Nil"},
        {Variant::CALLABLE, 2, "object:Object, method:StringName"},
        {Variant::SIGNAL, 2, "object:Object, signal:StringName"},
        {Variant::DICTIONARY, 2,
         "base:Dictionary, key_type:int, key_class_name:StringName, key_script:Nil, value_type:int, "
         "value_class_name:StringName, value_script:Nil"},
        {Variant::ARRAY, 2, "base:Array, type:int, class_name:StringName, script:Nil"},
        {Variant::ARRAY, 3, "from:PackedByteArray"},
        {Variant::ARRAY, 12, "from:PackedVector4Array"},
        {Variant::PACKED_COLOR_ARRAY, 2, "from:Array"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(signature(r.type, r.index), r.signature) << text(Variant::get_type_name(r.type)) << " " << r.index;
    }

    // Past its arguments each family answers its own default.
    EXPECT_EQ(Variant::get_constructor_argument_type(Variant::VECTOR2, 3, 5), Variant::NIL);
    // A negative argument index is answered like one past the end, with the family's default.
    EXPECT_EQ(Variant::get_constructor_argument_type(Variant::VECTOR2, 3, -1), Variant::NIL);
    // The string-conversion family answers STRING for any index past its single argument. Its
    // index is 4 in INT's list.
    EXPECT_EQ(Variant::get_constructor_argument_type(Variant::INT, 4, 9), Variant::STRING);
    EXPECT_EQ(Variant::get_constructor_argument_type(Variant::CALLABLE, 2, 5), Variant::STRING_NAME);
    // The copy constructor of the same type answers NIL, unlike the object-and-name family at
    // index 2.
    EXPECT_EQ(Variant::get_constructor_argument_type(Variant::CALLABLE, 1, 5), Variant::NIL);
}

// get_constructor_list appends to the list it is given and does not clear it first. One entry is
// added per constructor.
TEST(VariantConstructorTable, ListAppendsOneDescriptionPerConstructor) {
    List<MethodInfo> list;
    list.push_back(MethodInfo("kept"));
    Variant::get_constructor_list(Variant::COLOR, &list);
    // The preexisting "kept" entry plus Color's 7 constructors.
    ASSERT_EQ(list.size(), 8);
    EXPECT_EQ(text(list.front()->get().name), "kept");
    const MethodInfo &last = list.back()->get();
    // Each description is named after the type and returns it. The last entry is Color's final
    // constructor, (code:String, alpha:float).
    EXPECT_EQ(text(last.name), "Color");
    EXPECT_EQ(last.return_value.type, Variant::COLOR);
    ASSERT_EQ(last.arguments.size(), 2);
    EXPECT_EQ(text(last.arguments[0].name), "code");
    EXPECT_EQ(last.arguments[0].type, Variant::STRING);
    EXPECT_EQ(last.arguments[1].type, Variant::FLOAT);
}

TEST(VariantConstructorTable, LookupsRefuseBadIndices) {
    // Type 39 equals VARIANT_MAX, one past the last valid type.
    const Variant::Type bad_type = Variant::Type(39);
    // Each call returns true when the lookup gives its failure value: -1, nullptr, VARIANT_MAX or
    // an empty name. The paired text is the exact single error expected, naming the bad index and
    // the bound it broke.
    const struct {
        const char *what;
        std::function<bool()> call;
        const char *error;
    } cases[] = {
        {"count", [&] { return Variant::get_constructor_count(bad_type) == -1; },
         "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39)."},
        {"validated", [] { return Variant::get_validated_constructor(Variant::VECTOR2, 4) == nullptr; },
         "Index p_constructor = 4 is out of bounds ((int)construct_data[p_type].size() = 4)."},
        {"ptr", [] { return Variant::get_ptr_constructor(Variant::RID, -1) == nullptr; },
         "Index p_constructor = -1 is out of bounds ((int)construct_data[p_type].size() = 2)."},
        {"argument count", [] { return Variant::get_constructor_argument_count(Variant::DICTIONARY, 3) == -1; },
         "Index p_constructor = 3 is out of bounds ((int)construct_data[p_type].size() = 3)."},
        {"argument type",
         [&] { return Variant::get_constructor_argument_type(bad_type, 0, 0) == Variant::VARIANT_MAX; },
         "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39)."},
        {"argument name", [] { return Variant::get_constructor_argument_name(Variant::NIL, 2, 0).is_empty(); },
         "Index p_constructor = 2 is out of bounds ((int)construct_data[p_type].size() = 2)."},
        {"destructor", [&] { return Variant::get_ptr_destructor(bad_type) == nullptr; },
         "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39)."},
        {"construct",
         [&] {
             Variant base(7);
             Callable::CallError error;
             // Preset to a value construct would not choose, so any write to the error, not just a
             // successful one, is detected.
             error.error = Callable::CallError::CALL_ERROR_NOT_CONST;
             Variant::construct(bad_type, base, nullptr, 0, error);
             // An invalid type must leave both the base value and the error as they were.
             return int(base) == 7 && error.error == Callable::CallError::CALL_ERROR_NOT_CONST;
         },
         "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39)."},
    };
    for (const auto &c : cases) {
        // A fresh capture per case, so each case must raise exactly its own error and nothing
        // else.
        ErrorCapture capture;
        EXPECT_TRUE(c.call()) << c.what;
        EXPECT_EQ(capture.single_error(), c.error) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Building by type and argument list.

struct ConstructCase {
    // Type to build. The args are passed in order as the argument array.
    Variant::Type type;
    std::vector<Variant> args;
    // The result must match in both type and hash_compare. On a refusal this is usually
    // `untouched`.
    Variant expected;
    Callable::CallError::Error error = Callable::CallError::CALL_OK;
    // argument and expected_type are only compared when the expected error is
    // CALL_ARGUMENT_TYPE_MISMATCH.
    int argument = 0;
    Variant::Type expected_type = Variant::NIL;
};

// Starting value of every run_cases result. A String is used so that a refusal, which must not
// write the result, stays distinguishable from any value a constructor could produce here.
const Variant untouched = String("untouched");

void run_cases(const std::vector<ConstructCase> &p_cases) {
    for (const ConstructCase &c : p_cases) {
        // Holds addresses into c.args, which is const, so the pointers stay valid for the call.
        std::vector<const Variant *> pointers;
        // Failure label of the form "Type(ArgType value, ...)", listing each argument's type and
        // text.
        std::string what = text(Variant::get_type_name(c.type)) + "(";
        for (const Variant &arg : c.args) {
            pointers.push_back(&arg);
            what += text(Variant::get_type_name(arg.get_type())) + " " + text(arg) + ", ";
        }
        what += ")";
        Variant result = untouched;
        Callable::CallError error;
        // With no arguments pointers.data() may be null. construct is then called with a count of
        // 0.
        Variant::construct(c.type, result, pointers.data(), int(pointers.size()), error);
        EXPECT_EQ(error.error, c.error) << what;
        if (c.error == Callable::CallError::CALL_ARGUMENT_TYPE_MISMATCH) {
            EXPECT_EQ(error.argument, c.argument) << what;
            EXPECT_EQ(error.expected_type, c.expected_type) << what;
        }
        EXPECT_EQ(result.get_type(), c.expected.get_type()) << what;
        EXPECT_TRUE(result.hash_compare(c.expected)) << what << " gave " << text(result);
    }
}

// A value built through the table, which must succeed.
Variant build(Variant::Type p_type, const std::vector<Variant> &p_args) {
    std::vector<const Variant *> pointers;
    for (const Variant &arg : p_args) {
        pointers.push_back(&arg);
    }
    Variant result;
    Callable::CallError error;
    Variant::construct(p_type, result, pointers.data(), int(pointers.size()), error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << text(Variant::get_type_name(p_type));
    return result;
}

// The table's float rule (NaN, infinities and values out of range give the
// most negative value) also holds for whole float vectors.
TEST(VariantConstruct, FloatVectorsToIntegerVectorsHaveNoUndefinedCasts) {
    // Traced: inf gives INT32_MIN, 2.5 truncates toward zero to 2, and 3e9 exceeds the int32
    // range, giving INT32_MIN.
    const float inf = INFINITY;
    const float nan = NAN;
    EXPECT_EQ(Vector2i(build(Variant::VECTOR2I, {Vector2(inf, 2.5f)})), Vector2i(INT32_MIN, 2));
    EXPECT_EQ(Vector3i(build(Variant::VECTOR3I, {Vector3(nan, -inf, -1.5f)})), Vector3i(INT32_MIN, INT32_MIN, -1));
    EXPECT_EQ(Vector4i(build(Variant::VECTOR4I, {Vector4(3e9f, 1, nan, 4)})), Vector4i(INT32_MIN, 1, INT32_MIN, 4));
    // Position y is NaN and size x is infinite; both become INT32_MIN while the finite fields are
    // kept.
    EXPECT_EQ(Rect2i(build(Variant::RECT2I, {Rect2(1, nan, inf, 2)})), Rect2i(1, INT32_MIN, INT32_MIN, 2));
}

// Worked conversions. A float truncates toward zero: 3.9 gives 3 and -3.9 gives -3. NaN is true as
// a bool while -0.0 is false. The int64 4294967297 (2^32+1) becomes 1 in a Vector2i and 2^32
// becomes 0 in a Vector4i, keeping the low 32 bits. The int64 2^53+1 as a float rounds to 2^53.
// The string "12.7" parses to int 12.
TEST(VariantConstruct, ValueTypes) {
    const double nan = std::nan("");
    // Expected value for building a Transform3D from a Basis: the basis is copied and the origin
    // stays zero.
    Transform3D from_basis;
    from_basis.basis = Basis(2, 0, 0, 0, 3, 0, 0, 0, 4);
    // Worked geometry. Rotation 0 gives an x axis of (1,0) and a y axis of (-0.0,1), so the signed
    // zero is spelled out. A plane from a normal (0,2,0) and a point (0,3,0) has d equal to their
    // dot product, 6. Collinear points give a zero normal. A quaternion from a zero axis is all
    // zeros, and an arc from parallel vectors or from a zero vector is the identity. A Basis from
    // three vectors takes them as columns, and a Transform2D's columns (1,2), (3,4) and origin
    // (5,6) fill the upper-left of the 3D basis and origin.
    run_cases({
        {Variant::BOOL, {}, false},
        {Variant::BOOL, {5}, true},
        {Variant::BOOL, {nan}, true},
        {Variant::BOOL, {-0.0}, false},
        {Variant::INT, {3.9}, 3},
        {Variant::INT, {-3.9}, -3},
        {Variant::INT, {nan}, int64_min},
        {Variant::INT, {1e300}, int64_min},
        {Variant::INT, {true}, 1},
        {Variant::INT, {String("12.7")}, 12},
        {Variant::INT, {String("-5")}, -5},
        {Variant::INT, {StringName("42")}, 42},
        {Variant::FLOAT, {String("")}, 0.0},
        {Variant::FLOAT, {int64_t(9007199254740993)}, 9007199254740992.0},
        {Variant::STRING, {StringName("ab")}, String("ab")},
        {Variant::STRING, {NodePath("a/b:c")}, String("a/b:c")},
        {Variant::VECTOR2, {0.1, 0.2}, Vector2(0.1f, 0.2f)},
        {Variant::VECTOR2, {Vector2i(1, -2)}, Vector2(1, -2)},
        {Variant::VECTOR2I, {int64_t(4294967297), -1}, Vector2i(1, -1)},
        {Variant::VECTOR2I, {Vector2(2.5, -2.5)}, Vector2i(2, -2)},
        {Variant::VECTOR2I, {Vector2(3e9, 0)}, Vector2i(int32_min, 0)},
        {Variant::RECT2I, {1, 2, 3, 4}, Rect2i(1, 2, 3, 4)},
        {Variant::VECTOR4I, {1, 2, 3, int64_t(4294967296)}, Vector4i(1, 2, 3, 0)},
        {Variant::TRANSFORM2D, {0.0, Vector2(1, 2)}, Transform2D(1, 0, -0.0f, 1, 1, 2)},
        {Variant::TRANSFORM2D, {0.0, Vector2(2, 3), 0.0, Vector2(1, 2)}, Transform2D(2, 0, -0.0f, 3, 1, 2)},
        {Variant::PLANE, {Vector3(0, 1, 0)}, plane(Vector3(0, 1, 0), 0)},
        {Variant::PLANE, {Vector3(0, 1, 0), 2.5}, plane(Vector3(0, 1, 0), 2.5)},
        {Variant::PLANE, {Vector3(0, 2, 0), Vector3(0, 3, 0)}, plane(Vector3(0, 2, 0), 6)},
        {Variant::PLANE, {Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0)}, plane(Vector3(0, 0, 1), 0)},
        {Variant::PLANE, {Vector3(1, 1, 1), Vector3(2, 2, 2), Vector3(3, 3, 3)}, plane(Vector3(), 0)},
        {Variant::QUATERNION, {Vector3(), 1.0}, Quaternion(0, 0, 0, 0)},
        {Variant::QUATERNION, {Vector3(0, 0, 2), 0.0}, Quaternion(0, 0, 0, 1)},
        {Variant::QUATERNION, {Vector3(1, 0, 0), Vector3(2, 0, 0)}, Quaternion()},
        {Variant::QUATERNION, {Vector3(), Vector3(1, 0, 0)}, Quaternion()},
        {Variant::QUATERNION, {1, 2, 3, 4}, Quaternion(1, 2, 3, 4)},
        {Variant::BASIS, {Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)}, Basis(1, 4, 7, 2, 5, 8, 3, 6, 9)},
        {Variant::BASIS, {Vector3(0, 0, 1), 0.0}, Basis()},
        {Variant::TRANSFORM3D, {Basis(2, 0, 0, 0, 3, 0, 0, 0, 4)}, from_basis},
        {Variant::TRANSFORM3D, {Projection()}, Transform3D()},
        {Variant::TRANSFORM3D,
         {Transform2D(1, 2, 3, 4, 5, 6)},
         Transform3D(Basis(1, 3, 0, 2, 4, 0, 0, 0, 1), Vector3(5, 6, 0))},
        {Variant::COLOR, {String("#ff000080")}, Color(1, 0, 0, 128.0f / 255.0f)},
        {Variant::COLOR, {String("f00")}, Color(1, 0, 0, 1)},
        {Variant::COLOR, {String("Dark Red")}, Color::named(String("DARK_RED"))},
        {Variant::COLOR, {String("#ff0000"), 0.5}, Color(1, 0, 0, 0.5)},
        {Variant::COLOR, {int64_t(0xFF0000FF)}, Color(1, 0, 0, 1)},
        {Variant::COLOR, {Color(1, 0, 0, 1), 0.25}, Color(1, 0, 0, 0.25)},
        {Variant::COLOR, {0.5, 0.5, 0.5}, Color(0.5, 0.5, 0.5, 1)},
        {Variant::STRING_NAME, {String("name")}, StringName("name")},
        {Variant::NODE_PATH, {String("a/b")}, NodePath("a/b")},
        {Variant::RID, {}, ::RID()},
    });
}

TEST(VariantConstruct, RefusalsAndMisses) {
    // Template for every refusal: a type mismatch whose result is still `untouched` unless a case
    // says otherwise.
    const ConstructCase mismatch{Variant::NIL, {}, untouched, Callable::CallError::CALL_ARGUMENT_TYPE_MISMATCH};
    // Copies the template and sets the target type, the arguments, the index of the refused
    // argument, the type it was expected to have and the result it must leave.
    auto refused = [&](Variant::Type p_type, std::vector<Variant> p_args, int p_argument, Variant::Type p_expected,
                       Variant p_result = untouched) {
        ConstructCase c = mismatch;
        c.type = p_type;
        c.args = std::move(p_args);
        c.argument = p_argument;
        c.expected_type = p_expected;
        c.expected = p_result;
        return c;
    };
    // Kept alive through run_cases, because the Variants in the cases refer to it. It is freed
    // only afterwards.
    Object *object = memnew(Object);
    // In the typed cases a float 2.0 given as the array's type is refused at argument 1, expecting
    // INT, and a packed base at argument 0, expecting ARRAY. A String key class name is refused at
    // argument 2, expecting STRING_NAME, and a bool value type at argument 4, expecting INT.
    run_cases({
        // Nil takes any argument type by declaration, then refuses all but nil.
        refused(Variant::NIL, {5}, 0, Variant::NIL),
        {Variant::NIL, {Variant()}, Variant()},
        // Nothing fits: the result keeps its value.
        {Variant::VECTOR2, {String("1, 2")}, untouched, Callable::CallError::CALL_METHOD_NOT_FOUND},
        {Variant::COLOR, {1, 2, 3, 4, 5}, untouched, Callable::CallError::CALL_METHOD_NOT_FOUND},
        {Variant::CALLABLE, {5, String("m")}, untouched, Callable::CallError::CALL_METHOD_NOT_FOUND},
        // An object from neither an object nor nil lands on the nil-object constructor.
        refused(Variant::OBJECT, {5}, 0, Variant::NIL, Variant(static_cast<Object *>(nullptr))),
        {Variant::OBJECT, {Variant()}, Variant(static_cast<Object *>(nullptr))},
        {Variant::OBJECT, {Variant(object)}, Variant(object)},
        // The typed array checks what strict conversion lets through.
        refused(Variant::ARRAY, {Array(), 2.0, StringName(), Variant()}, 1, Variant::INT),
        refused(Variant::ARRAY, {PackedInt32Array(), Variant::INT, StringName(), Variant()}, 0, Variant::ARRAY),
        refused(Variant::DICTIONARY,
                {Dictionary(), Variant::INT, String(), Variant(), Variant::INT, StringName(), Variant()}, 2,
                Variant::STRING_NAME),
        refused(Variant::DICTIONARY,
                {Dictionary(), Variant::INT, StringName(), Variant(), true, StringName(), Variant()}, 4, Variant::INT),
    });
    memdelete(object);
}

TEST(VariantConstruct, CallablesAndSignalsLookNothingUp) {
    // The object has no method or signal named "m" or "s", yet every build still succeeds.
    Object *object = memnew(Object);
    run_cases({
        {Variant::CALLABLE, {Variant(), String("m")}, Callable(ObjectID(), StringName("m"))},
        {Variant::CALLABLE, {Variant(object), StringName("m")}, Callable(object, StringName("m"))},
        {Variant::SIGNAL, {Variant(object), String("s")}, Signal(object, StringName("s"))},
        {Variant::SIGNAL, {Variant(object), StringName("s")}, Signal(object, StringName("s"))},
        {Variant::SIGNAL, {}, Signal()},
    });
    {
        // An empty method name is refused by the callable itself, not by the call error.
        ErrorCapture capture;
        // The call error stays CALL_OK, the run_cases default. The resulting Callable equals an
        // empty Callable() instead of carrying the name.
        run_cases({{Variant::CALLABLE, {Variant(object), String()}, Callable()}});
        EXPECT_TRUE(has_message(capture, "Method argument to Callable constructor must be a non-empty string."));
    }
    {
        ErrorCapture capture;
        // With a nil object and an empty name a Signal is still built, and no error report of any
        // kind is raised.
        run_cases({{Variant::SIGNAL, {Variant(), String()}, Signal()}});
        EXPECT_TRUE(capture.reports.empty());
    }
    memdelete(object);
}

// The object-and-name constructors themselves check their two arguments in
// order and leave the result alone when they refuse; the table lookup in
// front of them never lets such a call through.
TEST(VariantConstruct, ObjectAndNameConstructorsRefuseInOrder) {
    Object *object = memnew(Object);
    // Calls a constructor's static construct directly, bypassing the table's argument-type checks.
    struct RefusalCase {
        void (*construct)(Variant &, const Variant **, Callable::CallError &);
        Variant object;
        Variant name;
        int argument;
        Variant::Type expected;
    };
    // The second row has both arguments wrong but is refused at argument 0, so the object is
    // checked first. A valid or nil object with a non-name second argument is refused at argument
    // 1.
    const RefusalCase refusals[] = {
        {&variant_construct::VariantConstructorCallableArgs::construct, 5, StringName("m"), 0, Variant::OBJECT},
        {&variant_construct::VariantConstructorCallableArgs::construct, 5, 6, 0, Variant::OBJECT},
        {&variant_construct::VariantConstructorSignalArgs::construct, Variant(object), 6, 1, Variant::STRING_NAME},
        {&variant_construct::VariantConstructorSignalArgs::construct, Variant(), Array(), 1, Variant::STRING_NAME},
    };
    for (const RefusalCase &row : refusals) {
        const Variant *args[] = {&row.object, &row.name};
        // A sentinel that must survive every refusal.
        Variant result = 7;
        Callable::CallError error;
        row.construct(result, args, error);
        EXPECT_EQ(error.error, Callable::CallError::CALL_ARGUMENT_TYPE_MISMATCH);
        EXPECT_EQ(error.argument, row.argument);
        EXPECT_EQ(error.expected_type, row.expected);
        EXPECT_EQ(int(result), 7);
    }

    // A name given as a String builds the same value as a StringName; a
    // result that held an array takes the new type.
    const Variant as_string = String("m");
    const Variant as_name = StringName("m");
    const Variant target = Variant(object);
    // Starts as an Array, so the check below shows that the result's old type is replaced by
    // SIGNAL.
    Variant from_string = Array{1};
    Variant from_name;
    // Shared by both calls and not inspected, because the arguments are of valid types.
    Callable::CallError error;
    const Variant *string_args[] = {&target, &as_string};
    const Variant *name_args[] = {&target, &as_name};
    variant_construct::VariantConstructorSignalArgs::construct(from_string, string_args, error);
    variant_construct::VariantConstructorSignalArgs::construct(from_name, name_args, error);
    EXPECT_EQ(from_string.get_type(), Variant::SIGNAL);
    EXPECT_TRUE(from_string == from_name);
    EXPECT_TRUE(from_name == Variant(Signal(object, StringName("m"))));

    // The raw forms: a null argument pointer stands for a null object;
    // the others read an object pointer and a name.
    Object *raw_object = object;
    // The one argument pointer is null.
    const void *object_args[] = {nullptr};
    // raw_object is preloaded with the live object, so seeing null afterwards proves the
    // constructor wrote it.
    variant_construct::VariantConstructorObject::ptr_construct(&raw_object, object_args);
    EXPECT_EQ(raw_object, nullptr);
    // Uninitialized storage. ptr_construct builds the Callable in place, so it must be destroyed
    // by hand below.
    alignas(Callable) unsigned char raw_callable[sizeof(Callable)];
    const StringName method("m");
    // The first argument points at the Object* variable, not at the object, because the bare
    // object form is the pointer itself.
    const void *callable_args[] = {&object, &method};
    variant_construct::VariantConstructorCallableArgs::ptr_construct(raw_callable, callable_args);
    Callable *built = reinterpret_cast<Callable *>(raw_callable);
    EXPECT_EQ(built->get_object_id(), object->get_instance_id());
    EXPECT_EQ(built->get_method(), method);
    built->~Callable();
    memdelete(object);
}

TEST(VariantConstruct, ContainersShareOrCopyAsTheirTypeDoes) {
    // An Array built from an Array shares its storage: the push through `copy` is seen in
    // `source`, whose size becomes 3.
    Array source{1, 2};
    const Variant shared = build(Variant::ARRAY, {Variant(source)});
    Array copy = shared;
    copy.push_back(3);
    EXPECT_EQ(source.size(), 3);

    const PackedInt32Array packed_source = packed<int32_t>({1, 2});
    // Packed arrays are copied on write, so changing the built one leaves the source's first
    // element at 1.
    PackedInt32Array packed_copy = build(Variant::PACKED_INT32_ARRAY, {Variant(packed_source)});
    packed_copy.set(0, 9);
    EXPECT_EQ(packed_source[0], 1);

    // A packed array argument converts strictly to Array, so the copy
    // constructor serves it.
    const Array converted = build(Variant::ARRAY, {Variant(packed<int32_t>({4, 5}))});
    EXPECT_TRUE(Variant(converted).hash_compare(Variant(Array{4, 5})));

    // The typed constructor keeps the base's three ints and marks the array typed as INT.
    const Array typed = build(Variant::ARRAY, {Variant(Array{1, 2, 3}), Variant::INT, StringName(), Variant()});
    EXPECT_TRUE(typed.is_typed());
    EXPECT_EQ(typed.get_typed_builtin(), uint32_t(Variant::INT));
    EXPECT_EQ(typed.size(), 3);
    Dictionary base;
    base[1] = String("a");
    // Key type INT and value type STRING. The base's single int-to-String entry fits both, so it
    // is kept.
    const Dictionary typed_dictionary =
        build(Variant::DICTIONARY,
              {Variant(base), Variant::INT, StringName(), Variant(), Variant::STRING, StringName(), Variant()});
    EXPECT_EQ(typed_dictionary.get_typed_key_builtin(), uint32_t(Variant::INT));
    EXPECT_EQ(typed_dictionary.get_typed_value_builtin(), uint32_t(Variant::STRING));
    EXPECT_EQ(typed_dictionary.size(), 1);
    // The typed dictionary has a different id from its base, so it is a new dictionary and not the
    // base retyped.
    EXPECT_NE(typed_dictionary.id(), base.id());

    // The class name is given as a String in a StringName slot; it converts and is kept.
    const Array typed_by_text = build(Variant::ARRAY, {Variant(Array()), Variant::OBJECT, String("Object"), Variant()});
    EXPECT_EQ(text(String(typed_by_text.get_typed_class_name())), "Object");
}

// The packed conversions from an Array and to one are reached by index only.
Variant run_validated(Variant::Type p_type, int p_constructor, const Variant &p_argument) {
    // Validated constructors skip argument checks, so the caller must pass the declared type.
    // Index 2 of a packed type is its from:Array constructor.
    const Variant *args[1] = {&p_argument};
    Variant result = untouched;
    Variant::get_validated_constructor(p_type, p_constructor)(&result, args);
    return result;
}

// Elements convert one by one. A byte keeps the low 8 bits: 300 gives 44, -1 gives 255, and the
// string "258" gives 2. 3e9 becomes 0 in a byte, but INT32_MIN in an int32 because it is out of
// range there. Values that cannot convert, such as 7 for a Vector2 or a Vector3 for a Color,
// become the element type's default.
TEST(VariantConstruct, PackedElementsConvertByTheNumberRules) {
    const double nan = std::nan("");
    const struct {
        Variant::Type type;
        Array from;
        Variant expected;
    } cases[] = {
        {Variant::PACKED_BYTE_ARRAY, Array{300, -1, 2.9, true, Variant()}, packed<uint8_t>({44, 255, 2, 1, 0})},
        {Variant::PACKED_BYTE_ARRAY, Array{3e9, String("258")}, packed<uint8_t>({0, 2})},
        {Variant::PACKED_INT32_ARRAY, Array{int64_t(4294967297), nan, 3e9}, packed<int32_t>({1, int32_min, int32_min})},
        {Variant::PACKED_INT64_ARRAY, Array{nan, -2.5, false}, packed<int64_t>({int64_min, -2, 0})},
        {Variant::PACKED_FLOAT32_ARRAY, Array{1, 0.1, String("2.5")}, packed<float>({1.0f, 0.1f, 2.5f})},
        {Variant::PACKED_STRING_ARRAY, Array{1, 2.5}, packed<String>({String(Variant(1)), String(Variant(2.5))})},
        {Variant::PACKED_VECTOR2_ARRAY, Array{Vector3(1, 2, 3), Vector2i(4, 5), 7},
         packed<Vector2>({Vector2(1, 2), Vector2(4, 5), Vector2()})},
        {Variant::PACKED_COLOR_ARRAY, Array{int64_t(0xFF0000FF), Vector3(1, 1, 1)},
         packed<Color>({Color(1, 0, 0, 1), Color()})},
        {Variant::PACKED_VECTOR4_ARRAY, Array{Vector3i(1, 2, 3)}, packed<Vector4>({Vector4(1, 2, 3, 0)})},
        {Variant::PACKED_INT32_ARRAY, Array(), PackedInt32Array()},
    };
    for (const auto &c : cases) {
        // Constructor 2 is from:Array for every packed type in the table.
        const Variant result = run_validated(c.type, 2, c.from);
        EXPECT_EQ(result.get_type(), c.type);
        EXPECT_TRUE(result.hash_compare(c.expected))
            << text(Variant::get_type_name(c.type)) << ": " << text(result) << " vs " << text(c.expected);
    }

    // Array constructors 3 to 12 take the packed types in order, so index 6 is PackedFloat32Array.
    // Elements widen to double, so 0.1f becomes double(0.1f) rather than 0.1.
    const Variant floats = run_validated(Variant::ARRAY, 6, packed<float>({0.1f, 2.0f}));
    EXPECT_TRUE(floats.hash_compare(Variant(Array{double(0.1f), 2.0})));
    EXPECT_TRUE(run_validated(Variant::ARRAY, 3, PackedByteArray()).hash_compare(Variant(Array())));
}

TEST(VariantConstruct, NilPointerForms) {
    Variant storage(5);
    {
        ErrorCapture capture;
        // Index 0, the empty constructor, refuses through the pointer form: it reports one error
        // and leaves the storage holding 5.
        Variant::get_ptr_constructor(Variant::NIL, 0)(&storage, nullptr);
        EXPECT_EQ(int(storage), 5);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message, "Cannot ptrcall nil constructor");
        EXPECT_EQ(capture.reports[0].function, "ptr_construct");
    }
    // The one-argument form builds a whole nil Variant in raw storage.
    alignas(Variant) unsigned char raw[sizeof(Variant)];
    // The fill makes the storage garbage, so the check below shows the constructor writes a whole
    // Variant rather than relying on zeroed memory.
    std::memset(raw, 0xAB, sizeof(raw));
    Variant::get_ptr_constructor(Variant::NIL, 1)(raw, nullptr);
    EXPECT_EQ(reinterpret_cast<Variant *>(raw)->get_type(), Variant::NIL);
}

// ---------------------------------------------------------------------------
// The three forms agree, and the pointer destructors release bare values.

// One sample argument per declared type; Nil-declared arguments get nil.
Variant sample_of(Variant::Type p_type, Object *p_object) {
    switch (p_type) {
        case Variant::NIL:
            return Variant();
        case Variant::BOOL:
            return true;
        case Variant::INT:
            // Passed where a constructor declares an int, including the type arguments of the
            // typed Array and Dictionary constructors.
            return int64_t(Variant::INT);
        case Variant::FLOAT:
            return 0.75;
        case Variant::STRING:
            return String("#80ff00");
        case Variant::VECTOR2:
            return Vector2(1.5, -2);
        case Variant::VECTOR2I:
            return Vector2i(3, -4);
        case Variant::VECTOR3:
            return Vector3(1, 2, 3);
        case Variant::VECTOR3I:
            return Vector3i(7, -7, 8);
        case Variant::VECTOR4:
            return Vector4(1, 2, 3, 4);
        case Variant::VECTOR4I:
            return Vector4i(1, 2, 3, 4);
        case Variant::BASIS:
            return Basis(0, -1, 0, 1, 0, 0, 0, 0, 2);
        case Variant::QUATERNION:
            return Quaternion(0.1, 0.2, 0.3, 0.9);
        case Variant::COLOR:
            return Color(0.25, 0.5, 1, 1);
        case Variant::STRING_NAME:
            return StringName("ab");
        case Variant::OBJECT:
            return Variant(p_object);
        case Variant::ARRAY:
            return Array{1, 2};
        case Variant::DICTIONARY: {
            Dictionary d;
            d[1] = 2;
            return d;
        }
        default: {
            // Everything else: the copy constructor's sample is the type's default.
            Variant value;
            Callable::CallError error;
            // The error is ignored. With no arguments this yields the default value of the type.
            Variant::construct(p_type, value, nullptr, 0, error);
            return value;
        }
    }
}

TEST(VariantConstructorTable, ValidatedAndPointerFormsAgreeAndDestructorsRelease) {
    Object *object = memnew(Object);
    // Starts at BOOL, because NIL's pointer constructor at index 0 refuses and is covered by
    // NilPointerForms.
    for (int t = Variant::BOOL; t < Variant::VARIANT_MAX; t++) {
        const Variant::Type type = Variant::Type(t);
        for (int i = 0; i < Variant::get_constructor_count(type); i++) {
            std::vector<Variant> args;
            for (int j = 0; j < Variant::get_constructor_argument_count(type, i); j++) {
                args.push_back(sample_of(Variant::get_constructor_argument_type(type, i, j), object));
            }
            std::vector<const Variant *> arg_variants;
            // A separate copy, so the pointer form reads its bare payloads from storage the
            // validated call never touched.
            std::vector<Variant> bare_args = args;
            std::vector<const void *> arg_pointers;
            for (size_t j = 0; j < args.size(); j++) {
                arg_variants.push_back(&args[j]);
                // A Nil-declared argument travels as a whole Variant.
                arg_pointers.push_back(args[j].get_type() == Variant::NIL ? &bare_args[j]
                                                                          : bare_payload(&bare_args[j]));
            }
            const std::string what = text(Variant::get_type_name(type)) + " " + std::to_string(i);

            Variant validated = untouched;
            // Must give the constructor's type. Any other type fails this assertion and stops the
            // test.
            Variant::get_validated_constructor(type, i)(&validated, arg_variants.data());
            ASSERT_EQ(validated.get_type(), type) << what;

            // Rebuild a value of the type in place from bare arguments: its
            // old bare value is destroyed first, as native callers do.
            Variant pointer = sample_of(type, object);
            void *storage = bare_payload(&pointer);
            // Only owning types have a destructor. For the others the payload is overwritten as it
            // is.
            if (const Variant::PtrDestructFn destroy = Variant::get_ptr_destructor(type)) {
                destroy(storage);
            }
            Variant::get_ptr_constructor(type, i)(storage, arg_pointers.data());
            if (type == Variant::OBJECT) {
                // The bare form is the object pointer alone.
                EXPECT_EQ(VariantInternal::get_obj(&pointer).obj, VariantInternal::get_obj(&validated).obj) << what;
                continue;
            }
            // The pointer form must give the same value as the validated form, checked by
            // hash_compare.
            EXPECT_TRUE(pointer.hash_compare(validated)) << what << ": " << text(pointer) << " vs " << text(validated);
        }
    }
    memdelete(object);
}

// Only owning types have a pointer destructor; plain values and types with a bare object pointer
// or an id return null.
TEST(VariantDestructors, OnlyOwningTypesHaveOne) {
    int with_destructor = 0;
    for (int t = 0; t < Variant::VARIANT_MAX; t++) {
        with_destructor += Variant::get_ptr_destructor(Variant::Type(t)) != nullptr;
    }
    // 17 of the 39 types have a destructor.
    EXPECT_EQ(with_destructor, 17);
    EXPECT_EQ(Variant::get_ptr_destructor(Variant::INT), nullptr);
    EXPECT_EQ(Variant::get_ptr_destructor(Variant::TRANSFORM3D), nullptr);
    EXPECT_EQ(Variant::get_ptr_destructor(Variant::OBJECT), nullptr);
    EXPECT_EQ(Variant::get_ptr_destructor(Variant::RID), nullptr);
    EXPECT_NE(Variant::get_ptr_destructor(Variant::PACKED_BYTE_ARRAY), nullptr);
}

TEST(VariantDestructors, SharedBuffersSurviveTheirOtherHolders) {
    const String kept = String("shared text");
    alignas(String) unsigned char raw[sizeof(String)];
    // A copy of kept is placed in raw storage, so the two share one buffer.
    new (raw) String(kept);
    // Destroying the raw copy must leave the other holder's text intact.
    Variant::get_ptr_destructor(Variant::STRING)(raw);
    EXPECT_EQ(text(kept), "shared text");
    // Read only to show the destroyed storage now holds an empty string.
    EXPECT_TRUE(reinterpret_cast<String *>(raw)->is_empty());

    const PackedStringArray names = packed<String>({String("a"), String("b")});
    alignas(PackedStringArray) unsigned char raw_array[sizeof(PackedStringArray)];
    new (raw_array) PackedStringArray(names);
    Variant::get_ptr_destructor(Variant::PACKED_STRING_ARRAY)(raw_array);
    EXPECT_EQ(names.size(), 2);
    EXPECT_EQ(text(names[1]), "b");

    // The last holder frees everything: nothing is left allocated.
    const uint64_t before = Memory::get_mem_usage();
    {
        alignas(PackedStringArray) unsigned char last[sizeof(PackedStringArray)];
        new (last) PackedStringArray(packed<String>({String("only here")}));
        Variant::get_ptr_destructor(Variant::PACKED_STRING_ARRAY)(last);
    }
    EXPECT_EQ(Memory::get_mem_usage(), before);
}

} // namespace
