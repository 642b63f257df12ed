/*
 * Checks Variant's operator table: the results and failures of evaluate for each operator over
 * many type pairs, the number of registered cells per operator, and agreement between the checked,
 * validated and pointer forms. Each case is an OperatorCase run by run_cases, which calls
 * Variant::evaluate with a preset result and valid flag, then compares the type and, through
 * hash_compare, the value. Small builders assemble geometric operands from their parts. The last
 * test crosses a spread of sample values of every type and reruns each cell the checked form
 * accepts through the validated and pointer evaluators.
 */
#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/variant_bare_values.h"
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace variant_test;

namespace {

// These limits let the cases show that integer arithmetic wraps around rather than trapping or
// saturating.
const int64_t int64_min = std::numeric_limits<int64_t>::min();
const int64_t int64_max = std::numeric_limits<int64_t>::max();
const int32_t int32_min = std::numeric_limits<int32_t>::min();
const int32_t int32_max = std::numeric_limits<int32_t>::max();
const double inf = std::numeric_limits<double>::infinity();
const float inf_f = std::numeric_limits<float>::infinity();
const float nan_f = std::numeric_limits<float>::quiet_NaN();

// Builds a one-entry Dictionary keyed by the given value, for the membership and formatting cases.
Dictionary dictionary_with_key(const Variant &p_key) {
    Dictionary d;
    d[p_key] = 1;
    return d;
}

// Builds a diagonal basis that scales every axis by p_scale.
Basis scale_basis(real_t p_scale) {
    return Basis(p_scale, 0, 0, 0, p_scale, 0, 0, 0, p_scale);
}

Transform3D transform3d(const Basis &p_basis, const Vector3 &p_origin) {
    Transform3D t;
    t.basis = p_basis;
    t.origin = p_origin;
    return t;
}

Plane plane(const Vector3 &p_normal, real_t p_d) {
    Plane p;
    p.normal = p_normal;
    p.d = p_d;
    return p;
}

::AABB aabb(const Vector3 &p_position, const Vector3 &p_size) {
    ::AABB box;
    box.position = p_position;
    box.size = p_size;
    return box;
}

Rect2 rect2(const Vector2 &p_position, const Vector2 &p_size) {
    Rect2 r;
    r.position = p_position;
    r.size = p_size;
    return r;
}

// What a case expects: the result value with its type, or a failure whose
// result is the given value (a message, or Nil for an undefined pair).
struct Expect {
    Variant value;
    // Defaults to true, so a brace-initialised {value} stands for a successful result.
    bool valid = true;
};

// Builds a failing expectation: with no message the result must be Nil, otherwise it must hold the
// error text, as the zero-divisor and formatting cases show.
Expect invalid(const Variant &p_message = Variant()) {
    return Expect{p_message, false};
}

struct OperatorCase {
    Variant::Operator op;
    Variant left;
    Variant right;
    Expect expected;
};

// Joins the operator name with each operand's type name and text, so a failure message identifies
// the exact cell and operands.
std::string describe(const OperatorCase &p_case) {
    return text(Variant::get_operator_name(p_case.op)) + " " + text(Variant::get_type_name(p_case.left.get_type())) +
           "(" + text(p_case.left) + "), " + text(Variant::get_type_name(p_case.right.get_type())) + "(" +
           text(p_case.right) + ")";
}

void run_cases(const std::vector<OperatorCase> &p_cases) {
    for (const OperatorCase &c : p_cases) {
        Variant result = Array{1, 2}; // Something to release.
        // valid starts opposite to the expected outcome, so an evaluator that never writes it
        // cannot pass.
        bool valid = !c.expected.valid;
        Variant::evaluate(c.op, c.left, c.right, result, valid);
        EXPECT_EQ(valid, c.expected.valid) << describe(c);
        // The type is checked on its own as well as through the value comparison below.
        EXPECT_EQ(result.get_type(), c.expected.value.get_type()) << describe(c);
        // NaN matches NaN here, so expected NaNs can be written down.
        EXPECT_TRUE(result.hash_compare(c.expected.value))
            << describe(c) << " gave " << text(result) << ", expected " << text(c.expected.value);
    }
}

TEST(VariantOperatorTable, AdditionAndSubtraction) {
    const Transform2D identity2d;
    // Ints wrap at the 64-bit limits (max + 1 is min), and Vector2i lanes wrap at 32 bits. An int
    // plus a float is a double, so 9007199254740993 + 0.0 rounds to 9007199254740992.0. StringName
    // with String or StringName concatenates to a String, and arrays and packed arrays
    // concatenate. Vector2 with Vector2i, bool with bool, int with a vector and Transform2D plus
    // Transform2D are outside the table.
    run_cases({
        {Variant::OP_ADD, int64_max, 1, {int64_min}},
        {Variant::OP_SUBTRACT, int64_min, 1, {int64_max}},
        {Variant::OP_ADD, int64_t(9007199254740993), 0.0, {9007199254740992.0}},
        {Variant::OP_SUBTRACT, 0.5, 1, {-0.5}},
        {Variant::OP_SUBTRACT, 1, 0.5, {0.5}},
        {Variant::OP_ADD, Vector2i(int32_max, 0), Vector2i(1, 0), {Vector2i(int32_min, 0)}},
        {Variant::OP_SUBTRACT, Vector3(1, 2, 3), Vector3(3, 2, 1), {Vector3(-2, 0, 2)}},
        {Variant::OP_ADD, Color(1, 1, 1, 1), Color(0.5, 0.5, 0.5, 1), {Color(1.5, 1.5, 1.5, 2)}},
        {Variant::OP_SUBTRACT, Color(1, 1, 1, 1), Color(0.5, 0.25, 0, 1), {Color(0.5, 0.75, 1, 0)}},
        {Variant::OP_ADD, Quaternion(), Quaternion(), {Quaternion(0, 0, 0, 2)}},
        {Variant::OP_ADD, StringName("a"), StringName("b"), {String("ab")}},
        {Variant::OP_ADD, StringName(), String("c"), {String("c")}},
        {Variant::OP_ADD, String("a"), StringName("b"), {String("ab")}},
        {Variant::OP_ADD, Array{1}, Array{2, "x"}, {Array{1, 2, "x"}}},
        {Variant::OP_ADD, packed<uint8_t>({1, 2}), packed<uint8_t>({3}), {packed<uint8_t>({1, 2, 3})}},
        {Variant::OP_ADD, PackedStringArray(), PackedStringArray(), {PackedStringArray()}},
        // Pairs outside the table.
        {Variant::OP_SUBTRACT, String("a"), String("b"), invalid()},
        {Variant::OP_ADD, Vector2(1, 1), Vector2i(1, 1), invalid()},
        {Variant::OP_ADD, true, true, invalid()},
        {Variant::OP_ADD, 1, Vector2(1, 1), invalid()},
        {Variant::OP_ADD, Array(), PackedInt32Array(), invalid()},
        {Variant::OP_ADD, identity2d, identity2d, invalid()},
    });
}

TEST(VariantOperatorTable, MultiplicationAndTransforms) {
    const Transform2D scale2d(2, 0, 0, 2, 0, 0);
    // turn2d has columns (0, 1) and (-1, 0) and origin (5, 0), so turn2d * (1, 0) = (0, 1) + (5,
    // 0) = (5, 1). On the right, (5, 1) first loses the origin, leaving (0, 1), then takes a dot
    // product with each column, which gives (1, 0).
    const Transform2D turn2d(0, 1, -1, 0, 5, 0);
    // scale3d doubles lengths, so with scale3d on the left the plane y = 4 becomes y = 8, and with
    // the plane on the left it becomes y = 2.
    const Transform3D scale3d = transform3d(scale_basis(2), Vector3());
    // quarter_turn maps (x, y, z) to (-y, x, z). The box spanning (1, 2, 3) to (5, 7, 9) therefore
    // becomes one at (-7, 1, 3) with size (5, 4, 6).
    const Transform3D quarter_turn = transform3d(Basis(0, -1, 0, 1, 0, 0, 0, 0, 1), Vector3());
    // shear's first column is (1, 2, 0, 0). On the left it maps (1, 1, 0, 0) to (1, 3, 0, 0); on
    // the right each lane is a dot product with a column, giving (3, 1, 0, 0).
    const Projection shear(Vector4(1, 2, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1));
    // Int products wrap, so 2^62 * 2 and min * -1 both give min. A scalar times a Vector2 is
    // computed in single precision, so 16777217 becomes 16777216, and 1e40 overflows to infinity,
    // whose product with 0 is NaN. A Vector2i scaled by an int uses its low 32 bits, so 4294967298
    // acts as 2 and 65536 * 65536 wraps to 0. Quaternion products depend on order: i*j gives k and
    // j*i gives -k.
    run_cases({
        {Variant::OP_MULTIPLY, int64_t(4611686018427387904), 2, {int64_min}},
        {Variant::OP_MULTIPLY, int64_min, -1, {int64_min}},
        {Variant::OP_MULTIPLY, int64_t(9007199254740993), 1.0, {9007199254740992.0}},
        {Variant::OP_MULTIPLY, 1.0, int64_t(9007199254740993), {9007199254740992.0}},
        // The int goes straight to single precision; the float is narrowed first.
        {Variant::OP_MULTIPLY, 16777217, Vector2(1, 1), {Vector2(16777216, 16777216)}},
        {Variant::OP_MULTIPLY, 0.1, Vector2(10, 3), {Vector2(1.0f, 0.300000011920928955078125f)}},
        {Variant::OP_MULTIPLY, 1e40, Vector2(1, 0), {Vector2(inf_f, nan_f)}},
        // Only the low 32 bits of an int scale an integer vector.
        {Variant::OP_MULTIPLY, Vector2i(3, -2), int64_t(4294967298), {Vector2i(6, -4)}},
        {Variant::OP_MULTIPLY, Vector2i(65536, 1), 65536, {Vector2i(0, 65536)}},
        {Variant::OP_MULTIPLY, 0.5, Vector2i(3, -4), {Vector2(1.5, -2)}},
        {Variant::OP_MULTIPLY, Vector3i(1, 2, 3), 2.5, {Vector3(2.5, 5, 7.5)}},
        {Variant::OP_MULTIPLY, Vector4i(1, 2, 3, 4), Vector4i(2, 2, 2, -1), {Vector4i(2, 4, 6, -4)}},
        {Variant::OP_MULTIPLY, Color(1, 0.5, 0.25, 1), 2, {Color(2, 1, 0.5, 2)}},
        {Variant::OP_MULTIPLY, Quaternion(), 2, {Quaternion(0, 0, 0, 2)}},
        {Variant::OP_MULTIPLY, Quaternion(1, 0, 0, 0), Quaternion(0, 1, 0, 0), {Quaternion(0, 0, 1, 0)}},
        {Variant::OP_MULTIPLY, Quaternion(0, 1, 0, 0), Quaternion(1, 0, 0, 0), {Quaternion(0, 0, -1, 0)}},
        {Variant::OP_MULTIPLY, Transform2D(1, 0, 0, 1, 1, 2), 2, {Transform2D(2, 0, 0, 2, 2, 4)}},
        {Variant::OP_MULTIPLY, scale2d, turn2d, {Transform2D(0, 2, -2, 0, 10, 0)}},
        {Variant::OP_MULTIPLY, scale_basis(2), scale_basis(3), {scale_basis(6)}},
        {Variant::OP_MULTIPLY,
         scale3d,
         transform3d(Basis(), Vector3(1, 2, 3)),
         {transform3d(scale_basis(2), Vector3(2, 4, 6))}},
        {Variant::OP_MULTIPLY,
         shear,
         shear,
         {Projection(Vector4(1, 4, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1))}},
        // A transform on the left applies it; on the right it applies the transpose.
        {Variant::OP_MULTIPLY, scale2d, Vector2(1, 1), {Vector2(2, 2)}},
        {Variant::OP_MULTIPLY, Vector2(2, 2), scale2d, {Vector2(4, 4)}},
        {Variant::OP_MULTIPLY, turn2d, Vector2(1, 0), {Vector2(5, 1)}},
        {Variant::OP_MULTIPLY, Vector2(5, 1), turn2d, {Vector2(1, 0)}},
        {Variant::OP_MULTIPLY, Vector3(1, 2, 3), scale_basis(2), {Vector3(2, 4, 6)}},
        {Variant::OP_MULTIPLY, scale_basis(2), Vector3(1, 2, 3), {Vector3(2, 4, 6)}},
        {Variant::OP_MULTIPLY, transform3d(Basis(), Vector3(1, 2, 3)), Vector3(1, 1, 1), {Vector3(2, 3, 4)}},
        {Variant::OP_MULTIPLY, Vector3(2, 3, 4), transform3d(Basis(), Vector3(1, 2, 3)), {Vector3(1, 1, 1)}},
        {Variant::OP_MULTIPLY, scale3d, plane(Vector3(0, 1, 0), 4), {plane(Vector3(0, 1, 0), 8)}},
        {Variant::OP_MULTIPLY, plane(Vector3(0, 1, 0), 4), scale3d, {plane(Vector3(0, 1, 0), 2)}},
        {Variant::OP_MULTIPLY, Quaternion(0, 0, 1, 0), Vector3(1, 2, 3), {Vector3(-1, -2, 3)}},
        {Variant::OP_MULTIPLY, Vector3(1, 2, 3), Quaternion(0, 0, 1, 0), {Vector3(-1, -2, 3)}},
        {Variant::OP_MULTIPLY, Quaternion(0, 0, 0, 2), Vector3(1, 2, 3), {Vector3(1, 2, 3)}},
        {Variant::OP_MULTIPLY,
         quarter_turn,
         aabb(Vector3(1, 2, 3), Vector3(4, 5, 6)),
         {aabb(Vector3(-7, 1, 3), Vector3(5, 4, 6))}},
        {Variant::OP_MULTIPLY,
         aabb(Vector3(1, 2, 3), Vector3(4, 5, 6)),
         quarter_turn,
         {aabb(Vector3(2, -5, 3), Vector3(5, 4, 6))}},
        {Variant::OP_MULTIPLY,
         Transform2D(),
         rect2(Vector2(), Vector2(-2, -3)),
         {rect2(Vector2(-2, -3), Vector2(2, 3))}},
        {Variant::OP_MULTIPLY,
         rect2(Vector2(), Vector2(-2, -3)),
         Transform2D(),
         {rect2(Vector2(-2, -3), Vector2(2, 3))}},
        {Variant::OP_MULTIPLY,
         Transform3D(),
         aabb(Vector3(), Vector3(-1, -2, -3)),
         {aabb(Vector3(-1, -2, -3), Vector3(1, 2, 3))}},
        {Variant::OP_MULTIPLY, shear, Vector4(1, 1, 0, 0), {Vector4(1, 3, 0, 0)}},
        {Variant::OP_MULTIPLY, Vector4(1, 1, 0, 0), shear, {Vector4(3, 1, 0, 0)}},
        // A singular basis is not detected; a zero normal stays zero.
        {Variant::OP_MULTIPLY,
         transform3d(Basis(1, 0, 0, 0, 1, 0, 0, 0, 0), Vector3(1, 2, 3)),
         plane(Vector3(0, 0, 1), 2),
         {plane(Vector3(nan_f, nan_f, nan_f), nan_f)}},
        {Variant::OP_MULTIPLY,
         transform3d(scale_basis(2), Vector3(1, 2, 3)),
         plane(Vector3(), 5),
         {plane(Vector3(), 0)}},
        {Variant::OP_MULTIPLY,
         packed<Vector2>({Vector2(1, 1), Vector2(3, 5)}),
         Transform2D(2, 0, 0, 2, 1, 1),
         {packed<Vector2>({Vector2(0, 0), Vector2(4, 8)})}},
        {Variant::OP_MULTIPLY, Transform2D(), PackedVector2Array(), {PackedVector2Array()}},
        {Variant::OP_MULTIPLY, scale3d, packed<Vector3>({Vector3(1, 2, 3)}), {packed<Vector3>({Vector3(2, 4, 6)})}},
        {Variant::OP_MULTIPLY, 2, Transform2D(), invalid()},
        {Variant::OP_MULTIPLY, Projection(), 2, invalid()},
        {Variant::OP_MULTIPLY, Vector2(1, 1), Vector2i(1, 1), invalid()},
        {Variant::OP_MULTIPLY, 2, PackedVector2Array(), invalid()},
    });
}

TEST(VariantOperatorTable, DivisionAndModulo) {
    // Integer division and modulo truncate toward zero, so -7 / 2 is -3 and -7 % -2 is -1, while
    // min / -1 wraps to min with remainder 0. Only integer zero divisors fail with a message; a
    // float zero gives ±inf or NaN. A Vector2i divided by a float becomes a Vector2 yet still
    // refuses a float zero of either sign, and float modulo is absent.
    run_cases({
        {Variant::OP_DIVIDE, 7, 2, {3}},
        {Variant::OP_DIVIDE, -7, 2, {-3}},
        {Variant::OP_MODULE, 7, -2, {1}},
        {Variant::OP_MODULE, -7, 2, {-1}},
        {Variant::OP_MODULE, -7, -2, {-1}},
        {Variant::OP_DIVIDE, int64_min, -1, {int64_min}},
        {Variant::OP_MODULE, int64_min, -1, {0}},
        {Variant::OP_DIVIDE, 1, 0, invalid(String("Division by zero error"))},
        {Variant::OP_MODULE, 5, 0, invalid(String("Modulo by zero error"))},
        {Variant::OP_DIVIDE, 1.0, 0, {inf}},
        {Variant::OP_DIVIDE, 0.0, 0.0, {std::nan("")}},
        {Variant::OP_DIVIDE, 1, -0.0, {-inf}},
        {Variant::OP_DIVIDE, Vector2i(4, 6), Vector2i(2, 0), invalid(String("Division by zero error"))},
        {Variant::OP_DIVIDE, Vector2i(4, 6), Vector2i(2, 3), {Vector2i(2, 2)}},
        {Variant::OP_DIVIDE, Vector2i(3, 4), 2.0, {Vector2(1.5, 2)}},
        {Variant::OP_DIVIDE, Vector2i(3, 4), 0.0, invalid(String("Division by zero error"))},
        {Variant::OP_DIVIDE, Vector2i(3, 4), -0.0, invalid(String("Division by zero error"))},
        {Variant::OP_DIVIDE, Vector2i(3, 4), std::nan(""), {Vector2(nan_f, nan_f)}},
        {Variant::OP_DIVIDE, Vector2(3, 4), 0.0, {Vector2(inf_f, inf_f)}},
        {Variant::OP_DIVIDE, Vector2i(8, 8), int64_t(4294967298), {Vector2i(4, 4)}},
        // Not zero as an int, but its low 32 bits are: no trap, a zero lane.
        {Variant::OP_DIVIDE, Vector2i(8, 8), int64_t(4294967296), {Vector2i(0, 0)}},
        {Variant::OP_DIVIDE, Vector2i(int32_min, 1), -1, {Vector2i(int32_min, -1)}},
        {Variant::OP_MODULE, Vector3i(7, -7, 8), 3, {Vector3i(1, -1, 2)}},
        {Variant::OP_MODULE, Vector4i(1, 2, 3, 4), Vector4i(1, 1, 0, 1), invalid(String("Modulo by zero error"))},
        {Variant::OP_MODULE, Vector2i(7, 9), Vector2i(4, 5), {Vector2i(3, 4)}},
        {Variant::OP_DIVIDE, Vector4(2, 4, 6, 8), Vector4(2, 2, 2, 2), {Vector4(1, 2, 3, 4)}},
        {Variant::OP_DIVIDE, Color(1, 1, 1, 1), 2, {Color(0.5, 0.5, 0.5, 0.5)}},
        {Variant::OP_DIVIDE, Transform2D(), 2, {Transform2D(0.5, 0, 0, 0.5, 0, 0)}},
        {Variant::OP_DIVIDE, Quaternion(), 4.0, {Quaternion(0, 0, 0, 0.25)}},
        {Variant::OP_DIVIDE, scale_basis(4), 2, {scale_basis(2)}},
        {Variant::OP_MODULE, 2.0, 1.0, invalid()},
        {Variant::OP_MODULE, Vector2(1, 1), Vector2(1, 1), invalid()},
        {Variant::OP_DIVIDE, 2.0, Vector2(1, 1), invalid()},
    });
}

TEST(VariantOperatorTable, UnaryPowerAndBits) {
    // Negation wraps at the minima, and a Color negates as 1 minus each channel, so (0.25, 0.5, 0,
    // 1) becomes (0.75, 0.5, 1, 0). Int powers wrap, so 2^63 is min, and 10^-2 gives 0. Shift
    // counts use only their low six bits: 65 shifts by 1, 64 by 0 and -1 by 63, and right shifts
    // keep the sign.
    run_cases({
        {Variant::OP_NEGATE, Vector2i(int32_min, 5), Variant(), {Vector2i(int32_min, -5)}},
        {Variant::OP_NEGATE, int64_min, Variant(), {int64_min}},
        {Variant::OP_NEGATE, plane(Vector3(1, 2, 3), 4), Variant(), {plane(Vector3(-1, -2, -3), -4)}},
        {Variant::OP_NEGATE, Color(1, 1, 1, 1), Variant(), {Color(0, 0, 0, 0)}},
        {Variant::OP_NEGATE, Color(0.25, 0.5, 0, 1), Variant(), {Color(0.75, 0.5, 1, 0)}},
        {Variant::OP_POSITIVE, Color(1, 1, 1, 1), Variant(), {Color(1, 1, 1, 1)}},
        {Variant::OP_POSITIVE, -2.5, Variant(), {-2.5}},
        {Variant::OP_POWER, 2, 10, {1024}},
        {Variant::OP_POWER, 2, 62, {int64_t(4611686018427387904)}},
        {Variant::OP_POWER, 2, 63, {int64_min}},
        {Variant::OP_POWER, 10, -2, {0}},
        {Variant::OP_POWER, -2, 3, {-8}},
        {Variant::OP_POWER, 0, 0, {1}},
        {Variant::OP_POWER, 0, -1, {int64_min}},
        {Variant::OP_POWER, 2.0, 3, {8.0}},
        {Variant::OP_POWER, 2, 0.5, {std::sqrt(2.0)}},
        {Variant::OP_SHIFT_LEFT, 5, 1, {10}},
        {Variant::OP_SHIFT_RIGHT, 5, 65, {2}},
        {Variant::OP_SHIFT_LEFT, -1, 1, {-2}},
        {Variant::OP_SHIFT_LEFT, 1, 64, {1}},
        {Variant::OP_SHIFT_LEFT, 1, 63, {int64_min}},
        {Variant::OP_SHIFT_LEFT, 1, -1, {int64_min}},
        {Variant::OP_SHIFT_RIGHT, -8, 1, {-4}},
        {Variant::OP_SHIFT_RIGHT, -1, 70, {-1}},
        {Variant::OP_BIT_AND, 12, 10, {8}},
        {Variant::OP_BIT_OR, 12, 10, {14}},
        {Variant::OP_BIT_XOR, 12, 10, {6}},
        {Variant::OP_BIT_NEGATE, 0, Variant(), {-1}},
        {Variant::OP_BIT_NEGATE, 5, Variant(), {-6}},
        // Unary operators live under a Nil right operand only.
        {Variant::OP_NEGATE, 5, 3, invalid()},
        {Variant::OP_NEGATE, String("a"), Variant(), invalid()},
        {Variant::OP_NEGATE, rect2(Vector2(), Vector2()), Variant(), invalid()},
        {Variant::OP_SHIFT_LEFT, 1.0, 1, invalid()},
        {Variant::OP_BIT_AND, true, true, invalid()},
    });
}

TEST(VariantOperatorTable, LogicAndNegation) {
    // zero2d differs from the default-constructed Transform2D only by its zeroed columns.
    Transform2D zero2d;
    zero2d.columns[0] = Vector2();
    zero2d.columns[1] = Vector2();
    // Floats booleanize against zero, so -0.0 is false and NaN is true. Nil and a null object
    // count as false, and Nil with Nil is in the table for OR and NOT only. In these cases the
    // other types are false when they equal their default value: Color(), Transform2D() and
    // Quaternion() are false while the all-zero ones are true, and empty strings and containers
    // are false.
    run_cases({
        {Variant::OP_OR, 0.0, -0.0, {false}},
        {Variant::OP_AND, std::nan(""), true, {true}},
        {Variant::OP_NOT, std::nan(""), Variant(), {false}},
        {Variant::OP_NOT, -0.0, Variant(), {true}},
        {Variant::OP_XOR, 1, 2, {false}},
        {Variant::OP_OR, 0, false, {false}},
        {Variant::OP_AND, true, 3, {true}},
        {Variant::OP_OR, Variant(), Variant(), {false}},
        {Variant::OP_AND, Variant(), true, {false}},
        {Variant::OP_OR, Variant(), 5, {true}},
        {Variant::OP_XOR, Variant(static_cast<Object *>(nullptr)), true, {true}},
        {Variant::OP_NOT, Variant(), Variant(), {true}},
        {Variant::OP_NOT, Color(), Variant(), {true}},
        {Variant::OP_NOT, Color(0, 0, 0, 0), Variant(), {false}},
        {Variant::OP_NOT, Transform2D(), Variant(), {true}},
        {Variant::OP_NOT, zero2d, Variant(), {false}},
        {Variant::OP_NOT, Basis(), Variant(), {true}},
        {Variant::OP_NOT, Transform3D(), Variant(), {true}},
        {Variant::OP_NOT, Projection(), Variant(), {true}},
        {Variant::OP_NOT, Quaternion(), Variant(), {true}},
        {Variant::OP_NOT, Quaternion(0, 0, 0, 0), Variant(), {false}},
        {Variant::OP_NOT, Vector2(nan_f, 0), Variant(), {false}},
        {Variant::OP_NOT, String(), Variant(), {true}},
        {Variant::OP_NOT, String("a"), Variant(), {false}},
        {Variant::OP_NOT, Array(), Variant(), {true}},
        {Variant::OP_NOT, Array{1}, Variant(), {false}},
        {Variant::OP_NOT, Dictionary(), Variant(), {true}},
        {Variant::OP_NOT, PackedInt32Array(), Variant(), {true}},
        {Variant::OP_NOT, packed<int32_t>({0}), Variant(), {false}},
        {Variant::OP_NOT, StringName(), Variant(), {true}},
        {Variant::OP_NOT, ::RID::from_uint64(3), Variant(), {false}},
        {Variant::OP_AND, Variant(), Variant(), invalid()},
        {Variant::OP_XOR, Variant(), Variant(), invalid()},
        {Variant::OP_AND, String("a"), true, invalid()},
    });
}

TEST(VariantOperatorTable, Membership) {
    const double nan = std::nan("");
    // Dictionary keys treat String and StringName as one but keep int 1 apart from float 1.0, and
    // both Dictionary and Array find NaN, nested arrays included. Packed arrays convert the value
    // once to the element type and compare with ==. So 300 becomes byte 44, -1 becomes 255, ±2.9
    // truncate toward zero and 4294967297 keeps its low 32 bits, 1. NaN never matches a packed
    // NaN, while 0.0 matches -0.0.
    run_cases({
        {Variant::OP_IN, String("a"), dictionary_with_key(StringName("a")), {true}},
        {Variant::OP_IN, StringName("a"), dictionary_with_key(String("a")), {true}},
        {Variant::OP_IN, 1, dictionary_with_key(1.0), {false}},
        {Variant::OP_IN, 1.0, dictionary_with_key(1.0), {true}},
        {Variant::OP_IN, Variant(), dictionary_with_key(Variant()), {true}},
        {Variant::OP_IN, nan, dictionary_with_key(nan), {true}},
        {Variant::OP_IN, 1, Array{1.0}, {false}},
        {Variant::OP_IN, 1.0, Array{1}, {false}},
        {Variant::OP_IN, nan, Array{nan}, {true}},
        {Variant::OP_IN, Vector2(nan_f, 1), Array{Vector2(nan_f, 1)}, {true}},
        {Variant::OP_IN, String("a"), Array{StringName("a")}, {true}},
        {Variant::OP_IN, Array{1, Array{2}}, Array{Array{1, Array{2}}}, {true}},
        {Variant::OP_IN, Variant(), Array{Variant()}, {true}},
        {Variant::OP_IN, 1, Array(), {false}},
        // Packed arrays: the value is converted once to the element type.
        {Variant::OP_IN, 300, packed<uint8_t>({44}), {true}},
        {Variant::OP_IN, -1, packed<uint8_t>({255}), {true}},
        {Variant::OP_IN, 256.5, packed<uint8_t>({0}), {true}},
        {Variant::OP_IN, nan, packed<uint8_t>({0}), {true}},
        {Variant::OP_IN, 2.9, packed<int32_t>({2}), {true}},
        {Variant::OP_IN, -2.9, packed<int32_t>({-2}), {true}},
        {Variant::OP_IN, int64_t(4294967297), packed<int32_t>({1}), {true}},
        {Variant::OP_IN, nan, packed<int32_t>({int32_min}), {true}},
        {Variant::OP_IN, 1e300, packed<int64_t>({int64_min}), {true}},
        {Variant::OP_IN, 16777217, packed<float>({16777216.0f}), {true}},
        {Variant::OP_IN, 0.1, packed<float>({0.1f}), {true}},
        {Variant::OP_IN, 0.0, packed<double>({-0.0}), {true}},
        {Variant::OP_IN, nan, packed<double>({nan}), {false}},
        {Variant::OP_IN, Vector2(nan_f, 1), packed<Vector2>({Vector2(nan_f, 1)}), {false}},
        {Variant::OP_IN, Color(1, 0, 0, 1), packed<Color>({Color(), Color(1, 0, 0, 1)}), {true}},
        {Variant::OP_IN, StringName(), packed<String>({String()}), {true}},
        {Variant::OP_IN, String("b"), packed<String>({String("a")}), {false}},
        {Variant::OP_IN, 1, PackedByteArray(), {false}},
        {Variant::OP_IN, Vector2i(1, 1), PackedVector2Array(), invalid()},
        {Variant::OP_IN, 1, PackedStringArray(), invalid()},
        {Variant::OP_IN, true, PackedByteArray(), invalid()},
        {Variant::OP_IN, Variant(), PackedByteArray(), invalid()},
    });
}

TEST(VariantOperatorTable, StringFormatting) {
    // With a String or StringName on the left, modulo formats. An Array on the right spreads into
    // the arguments, while any other value, packed arrays and dictionaries included, counts as one
    // argument, so "%s %s" with a two-string PackedStringArray is short of arguments. An unused
    // argument fails, and an empty format with an empty Array succeeds.
    run_cases({
        {Variant::OP_MODULE, String("%d apples"), 5, {String("5 apples")}},
        {Variant::OP_MODULE, StringName("%d"), 5, {String("5")}},
        {Variant::OP_MODULE, String("%s and %s"), Array{"a", "b"}, {String("a and b")}},
        {Variant::OP_MODULE, String("%s"), Array{Array{"a", "b"}}, {String(Variant(Array{"a", "b"}))}},
        {Variant::OP_MODULE, String("%s %s"), packed<String>({"a", "b"}),
         invalid(String("not enough arguments for format string"))},
        {Variant::OP_MODULE, String("%s"), packed<String>({"a", "b"}), {String(Variant(packed<String>({"a", "b"})))}},
        {Variant::OP_MODULE, String("abc"), 5, invalid(String("not all arguments converted during string formatting"))},
        {Variant::OP_MODULE, String(""), 5, invalid(String("not all arguments converted during string formatting"))},
        {Variant::OP_MODULE, String("%s"), Array(), invalid(String("not enough arguments for format string"))},
        {Variant::OP_MODULE, String(""), Array(), {String("")}},
        {Variant::OP_MODULE, String("<%s>"), Variant(), {String("<") + String(Variant()) + String(">")}},
        {Variant::OP_MODULE, String("%s"), dictionary_with_key(2), {String(Variant(dictionary_with_key(2)))}},
        {Variant::OP_MODULE, StringName(), Array(), {String("")}},
    });
}

// Objects resolve through the object database in the checked form.
TEST(VariantOperatorTable, FreedObjectsCountAsNull) {
    Object *object = memnew(Object);
    const Variant live(object);
    Object *other = memnew(Object);
    const Variant freed(other);
    memdelete(other);
    // A freed object acts as null in logic, equality and formatting, while a live one is found by
    // identity in arrays and among dictionary keys. With an object on the right, "in" asks whether
    // the object has the named property, such as "script"; on a freed object it fails with a
    // message.
    run_cases({
        {Variant::OP_OR, freed, false, {false}},
        {Variant::OP_NOT, freed, Variant(), {true}},
        {Variant::OP_NOT, live, Variant(), {false}},
        {Variant::OP_AND, live, 1.0, {true}},
        {Variant::OP_EQUAL, freed, Variant(), {true}},
        {Variant::OP_IN, live, Array{1, live}, {true}},
        {Variant::OP_IN, live, dictionary_with_key(live), {true}},
        {Variant::OP_MODULE, String("%s"), freed, {String(Variant(static_cast<Object *>(nullptr)))}},
        {Variant::OP_IN, String("script"), live, {true}},
        {Variant::OP_IN, StringName("script"), live, {true}},
        {Variant::OP_IN, String("no_such_property"), live, {false}},
        {Variant::OP_IN, String("script"), freed, invalid(String("Invalid base object for 'in'"))},
    });
    // The validated form has no valid flag, so the freed base shows up only in the error log, and
    // the result is left false.
    const Variant::ValidatedEvaluateFn has_property =
        Variant::get_validated_operator_evaluator(Variant::OP_IN, Variant::STRING_NAME, Variant::OBJECT);
    const Variant name = StringName("script");
    Variant result = true;
    ErrorCapture capture;
    has_property(&name, &freed, &result);
    EXPECT_FALSE(result.booleanize());
    EXPECT_TRUE(has_message(capture, "Invalid base object for 'in'."));
    // object is deleted only after the last case, because live must stay valid through all of
    // them.
    memdelete(object);
}

// The checked forms bring their result to the result type first; a packed
// result always gets a record of its own.
TEST(VariantOperatorEvaluate, ResultIsReplacedNotShared) {
    // sharer shares result's packed array. Because evaluate gives result a new array, sharer still
    // reads {9} afterwards.
    Variant result = packed<int32_t>({9});
    const Variant sharer = result;
    bool valid = false;
    Variant::evaluate(Variant::OP_ADD, Variant(packed<int32_t>({1})), Variant(packed<int32_t>({2})), result, valid);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(result.hash_compare(Variant(packed<int32_t>({1, 2}))));
    EXPECT_TRUE(sharer.hash_compare(Variant(packed<int32_t>({9}))));

    // An Array result dropped for an int keeps its other holder intact.
    Array held{1, 2};
    result = held;
    Variant::evaluate(Variant::OP_ADD, Variant(1), Variant(2), result, valid);
    EXPECT_EQ(int64_t(result), 3);
    EXPECT_EQ(held.size(), 2);

    // The concatenated array is new: writing to it leaves the operand alone.
    const Array left{1};
    Variant::evaluate(Variant::OP_ADD, Variant(left), Variant(Array()), result, valid);
    Array sum = result;
    sum.push_back(2);
    EXPECT_EQ(left.size(), 1);
}

TEST(VariantOperatorEvaluate, ConcatenatedArraysKeepSharedTypingOnly) {
    Array ints;
    ints.set_typed(Variant::INT, StringName(), Variant());
    Array more_ints;
    more_ints.set_typed(Variant::INT, StringName(), Variant());
    Array floats;
    floats.set_typed(Variant::FLOAT, StringName(), Variant());
    const struct {
        Array left;
        Array right;
        bool typed;
    } cases[] = {
        {ints, more_ints, true},
        {ints, Array(), false},
        {Array(), ints, false},
        {ints, floats, false},
    };
    // The sum is typed only when both operands carry the same element type; one untyped side or
    // two differing types give an untyped Array, and no sum here is read-only.
    for (const auto &c : cases) {
        const Array sum = Variant::evaluate(Variant::OP_ADD, Variant(c.left), Variant(c.right));
        EXPECT_EQ(sum.is_typed(), c.typed);
        EXPECT_FALSE(sum.is_read_only());
    }
}

TEST(VariantOperatorEvaluate, ValidatedFormatFailureReportsAndKeepsTheFormat) {
    // Fetches the STRING % INT cell directly; this form takes no valid flag.
    const Variant::ValidatedEvaluateFn format =
        Variant::get_validated_operator_evaluator(Variant::OP_MODULE, Variant::STRING, Variant::INT);
    ASSERT_NE(format, nullptr);
    const Variant left(String("abc"));
    const Variant right(5);
    Variant result(String("previous"));
    ErrorCapture capture;
    // "abc" has no placeholder for 5, so formatting fails. The result takes the unformatted left
    // string instead of keeping "previous", and a single error names validated_evaluate.
    format(&left, &right, &result);
    EXPECT_EQ(text(result), "abc");
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].function, "validated_evaluate");
    EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
    EXPECT_EQ(capture.reports[0].message,
              "String formatting error: not all arguments converted during string formatting.");
}

// Every cell of the table: the per-operator counts, a complete set of entries
// for registered cells, nothing at all for the others.
TEST(VariantOperatorRegistry, EveryOperatorHasItsCells) {
    // "in" lacks, for now, the four text-in-text cells: they need text search.
    const int expected[Variant::OP_MAX] = {119, 119, 15, 14, 15, 14, 27, 12, 74, 33, 11, 11, 85,
                                           4,   1,   1,  1,  1,  1,  1,  24, 25, 24, 39, 96};
    // The expected counts follow the operator enum's order and sum to 767, the total checked
    // below.
    int total = 0;
    for (int op = 0; op < Variant::OP_MAX; op++) {
        int cells = 0;
        // Every ordered pair of types is probed, NIL included, so unary operators appear only
        // under a NIL right type.
        for (int a = 0; a < Variant::VARIANT_MAX; a++) {
            for (int b = 0; b < Variant::VARIANT_MAX; b++) {
                const Variant::Operator o = Variant::Operator(op);
                const Variant::Type return_type =
                    Variant::get_operator_return_type(o, Variant::Type(a), Variant::Type(b));
                const bool validated = Variant::get_validated_operator_evaluator(o, Variant::Type(a), Variant::Type(b));
                const bool ptr = Variant::get_ptr_operator_evaluator(o, Variant::Type(a), Variant::Type(b));
                // A cell counts as registered when its return type is not NIL, and exactly then
                // must both the validated and the pointer evaluator exist.
                EXPECT_EQ(validated, return_type != Variant::NIL) << op << " " << a << " " << b;
                EXPECT_EQ(ptr, return_type != Variant::NIL) << op << " " << a << " " << b;
                cells += return_type != Variant::NIL;
            }
        }
        EXPECT_EQ(cells, expected[op]) << text(Variant::get_operator_name(Variant::Operator(op)));
        total += cells;
    }
    EXPECT_EQ(total, 767);

    const struct {
        Variant::Operator op;
        Variant::Type a;
        Variant::Type b;
        Variant::Type result;
    } result_types[] = {
        {Variant::OP_MODULE, Variant::FLOAT, Variant::FLOAT, Variant::NIL},
        {Variant::OP_MULTIPLY, Variant::FLOAT, Variant::VECTOR2I, Variant::VECTOR2},
        {Variant::OP_DIVIDE, Variant::VECTOR3I, Variant::FLOAT, Variant::VECTOR3},
        {Variant::OP_ADD, Variant::STRING_NAME, Variant::STRING_NAME, Variant::STRING},
        {Variant::OP_MODULE, Variant::STRING, Variant::NIL, Variant::STRING},
        {Variant::OP_IN, Variant::STRING_NAME, Variant::PACKED_STRING_ARRAY, Variant::BOOL},
        {Variant::OP_MULTIPLY, Variant::TRANSFORM2D, Variant::PACKED_VECTOR2_ARRAY, Variant::PACKED_VECTOR2_ARRAY},
        {Variant::OP_ADD, Variant::PACKED_COLOR_ARRAY, Variant::PACKED_COLOR_ARRAY, Variant::PACKED_COLOR_ARRAY},
        {Variant::OP_NEGATE, Variant::INT, Variant::INT, Variant::NIL},
        {Variant::OP_IN, Variant::OBJECT, Variant::DICTIONARY, Variant::BOOL},
    };
    // These cells pin result types that differ from the operands: float times Vector2i is Vector2,
    // StringName plus StringName is String and formatting with Nil is String, while float modulo
    // and a binary negate stay unregistered.
    for (const auto &r : result_types) {
        EXPECT_EQ(Variant::get_operator_return_type(r.op, r.a, r.b), r.result)
            << text(Variant::get_operator_name(r.op)) << " " << r.a << " " << r.b;
    }
}

// ---------------------------------------------------------------------------
// The three forms agree.

// A fresh value of a type, as the validated and pointer forms expect their
// result to be.
Variant value_of_type(Variant::Type p_type) {
    Variant value;
    Callable::CallError error;
    // Uses the zero-argument constructor and ignores the call error it reports.
    Variant::construct(p_type, value, nullptr, 0, error);
    return value;
}

// A few values of every type, chosen so that most cells meet a non-trivial
// operand; the integer zeros exercise the division guards.
std::vector<Variant> sample_values(Object *p_object) {
    // t2d and t3d combine rotation and translation, plus a z scale in t3d, so transform cells give
    // results that differ from their operands.
    Transform2D t2d(0, 1, -1, 0, 5, 0);
    Transform3D t3d = transform3d(Basis(0, -1, 0, 1, 0, 0, 0, 0, 2), Vector3(1, 2, 3));
    Dictionary dictionary = dictionary_with_key(String("k"));
    // Several types appear more than once, such as 7, -3 and 0 for int and two Vector2i values, so
    // each cell meets several operand pairs.
    return {
        Variant(),
        true,
        false,
        7,
        -3,
        0,
        2.5,
        -0.0,
        std::nan(""),
        String("ab %s"),
        String(),
        Vector2(1.5, -2),
        Vector2i(3, -4),
        Vector2i(2, 0),
        rect2(Vector2(1, 2), Vector2(-3, 4)),
        Rect2i(Vector2i(1, 2), Vector2i(3, 4)),
        Vector3(1, 2, 3),
        Vector3i(7, -7, 8),
        t2d,
        Vector4(1, 2, 3, 4),
        Vector4i(1, 2, 3, 4),
        plane(Vector3(0, 1, 0), 4),
        Quaternion(0.1, 0.2, 0.3, 0.9),
        aabb(Vector3(1, 2, 3), Vector3(4, 5, 6)),
        scale_basis(2),
        t3d,
        Projection(Vector4(1, 2, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)),
        Color(0.25, 0.5, 1, 1),
        StringName("ab"),
        NodePath("a/b"),
        ::RID::from_uint64(5),
        Variant(static_cast<Object *>(nullptr)),
        Variant(p_object),
        Callable(),
        Signal(),
        dictionary,
        Array{1, String("k")},
        packed<uint8_t>({1, 44}),
        packed<int32_t>({7, -3}),
        packed<int64_t>({7}),
        packed<float>({2.5f}),
        packed<double>({7.0}),
        packed<String>({String("k"), String("ab")}),
        packed<Vector2>({Vector2(1.5, -2)}),
        packed<Vector3>({Vector3(1, 2, 3), Vector3()}),
        packed<Color>({Color(0.25, 0.5, 1, 1)}),
        packed<Vector4>({Vector4(1, 2, 3, 4)}),
    };
}

TEST(VariantOperatorRegistry, ValidatedAndPointerFormsAgreeWithTheCheckedForm) {
    Object *object = memnew(Object);
    // object is deleted only after the loops, because one sample holds it.
    const std::vector<Variant> samples = sample_values(object);
    int compared = 0;
    for (int op = 0; op < Variant::OP_MAX; op++) {
        const Variant::Operator o = Variant::Operator(op);
        for (const Variant &left : samples) {
            for (const Variant &right : samples) {
                const Variant::Type result_type =
                    Variant::get_operator_return_type(o, left.get_type(), right.get_type());
                // A cell with a NIL return type has no evaluators to call.
                if (result_type == Variant::NIL) {
                    continue;
                }
                Variant checked;
                bool valid = false;
                Variant::evaluate(o, left, right, checked, valid);
                if (!valid) {
                    continue; // Failures have no counterpart in the other forms.
                }
                const std::string what = text(Variant::get_operator_name(o)) + " " + text(left) + ", " + text(right);

                // The validated and pointer forms write into an existing value of the result type,
                // so each holder is built at that type first.
                Variant validated = value_of_type(result_type);
                Variant::get_validated_operator_evaluator(o, left.get_type(), right.get_type())(&left, &right,
                                                                                                &validated);
                EXPECT_EQ(validated.get_type(), result_type) << what;
                EXPECT_TRUE(validated.hash_compare(checked))
                    << what << ": " << text(validated) << " vs " << text(checked);

                // Non-const copies are taken because bare_payload is handed the address of each
                // operand.
                Variant bare_left = left;
                Variant bare_right = right;
                Variant pointer = value_of_type(result_type);
                Variant::get_ptr_operator_evaluator(o, left.get_type(), right.get_type())(
                    bare_payload(&bare_left), bare_payload(&bare_right), bare_payload(&pointer));
                // pointer's type was fixed by value_of_type before the call, so only its value is
                // compared.
                EXPECT_TRUE(pointer.hash_compare(checked)) << what << ": " << text(pointer) << " vs " << text(checked);
                compared++;
            }
        }
    }
    // Most registered cells meet at least one pair of samples.
    EXPECT_GT(compared, 1500);
    memdelete(object);
}

} // namespace
