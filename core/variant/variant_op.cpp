/*
 * Fills four parallel lookup tables, indexed by operator and the types of the two operands, with
 * the evaluators for every defined pairing, then answers evaluate and the getter queries by plain
 * table lookup. _register_variant_operators zeroes the tables and runs the register_* groups. Each
 * group names an evaluator type and its operand types, and register_operator writes that one cell
 * in all four tables at once. A cell that no group writes stays zero, which evaluate reports as an
 * invalid operation. Registration has to finish before any lookup, and writing a cell again
 * replaces the earlier entry.
 */
#include "core/variant/variant_op.h"

#include <cstring>

namespace variant_op {

const char division_by_zero_message[] = "Division by zero error";
const char modulo_by_zero_message[] = "Modulo by zero error";

// Four flat tables, operator-major; a registered cell fills all four, an
// empty one means the operator is not defined for the two operand types.
Variant::Type operator_return_types[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
// evaluate reads only this table; the validated and pointer tables are handed out through the
// getters at the end of the file.
Variant::OperatorEvaluatorFunction operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
Variant::ValidatedOperatorEvaluatorFunction validated_operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX]
                                                                         [Variant::VARIANT_MAX];
Variant::PtrOperatorEvaluatorFunction ptr_operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX]
                                                             [Variant::VARIANT_MAX];

// get_operator_name reads this array by operator value, so the strings must follow the order of
// the Operator enum.
const char *const operator_names[Variant::OP_MAX] = {
    "==", "!=", "<",  "<=", ">", ">=", "+", "-",   "*",  "/",   "unary-", "unary+", "%",
    "**", "<<", ">>", "&",  "|", "^",  "~", "and", "or", "xor", "not",    "in",
};

// ---------------------------------------------------------------------------
// Registration.

template <typename E, typename = void>
struct HasOwnEvaluate : std::false_type {};
// Chosen through std::void_t when E has a static evaluate member; the primary template above
// answers false for every other type.
template <typename E>
struct HasOwnEvaluate<E, std::void_t<decltype(&E::evaluate)>> : std::true_type {};

// Writes one cell in all four tables, so the tables always agree on which cells are registered.
template <typename E>
void register_operator(Variant::Operator p_op, Variant::Type p_a, Variant::Type p_b) {
    // Keeps a registered cell's result type distinct from NIL at compile time.
    static_assert(E::get_result_type() != Variant::NIL, "A registered cell has a result type.");
    operator_return_types[p_op][p_a][p_b] = E::get_result_type();
    if constexpr (HasOwnEvaluate<E>::value) {
        operator_evaluators[p_op][p_a][p_b] = E::evaluate;
    } else {
        // An evaluator with no evaluate of its own gets the generic CommonEvaluate wrapper built
        // around it.
        operator_evaluators[p_op][p_a][p_b] = CommonEvaluate<E>::evaluate;
    }
    validated_operator_evaluators[p_op][p_a][p_b] = E::validated_evaluate;
    ptr_operator_evaluators[p_op][p_a][p_b] = E::ptr_evaluate;
}

// The cell's operand types come from the family's template arguments.
template <typename E, typename A, typename B>
void register_cell(Variant::Operator p_op) {
    // VariantTypeOf turns each C++ operand type into its type tag; void fills the second slot of
    // unary cells.
    register_operator<E>(p_op, VariantTypeOf<A>::value, VariantTypeOf<B>::value);
}

template <typename... T>
struct TypeList {
    // Counts the pack; the static_asserts below use it to compare a list against the type enum.
    static constexpr size_t size = sizeof...(T);
};

// The fold expression calls p_function once per type, in list order, with a null pointer of that
// type. The pointer only carries the type and is never dereferenced.
template <typename... T, typename F>
void for_each_type(TypeList<T...>, F p_function) {
    (p_function(static_cast<T *>(nullptr)), ...);
}

// Recovers the type from the null tag pointer that for_each_type passes to each lambda.
#define ZY_OP_TYPE_OF(m_tag) std::remove_pointer_t<decltype(m_tag)>

// Every type but Nil and Object, in type order.
using ValueTypes =
    TypeList<bool, int64_t, double, String, Vector2, Vector2i, Rect2, Rect2i, Vector3, Vector3i, Transform2D, Vector4,
             Vector4i, Plane, Quaternion, ::AABB, Basis, Transform3D, Projection, Color, StringName, NodePath, ::RID,
             Callable, Signal, Dictionary, Array, PackedByteArray, PackedInt32Array, PackedInt64Array,
             PackedFloat32Array, PackedFloat64Array, PackedStringArray, PackedVector2Array, PackedVector3Array,
             PackedColorArray, PackedVector4Array>;
// If a type is added to the enum but not to this list, the build fails here instead of leaving its
// cells empty.
static_assert(ValueTypes::size == Variant::VARIANT_MAX - 2, "Every type but Nil and Object.");

using PackedElements = TypeList<uint8_t, int32_t, int64_t, float, double, String, Vector2, Vector3, Color, Vector4>;
// Relies on the packed arrays ending the type enum, one element type per packed array.
static_assert(PackedElements::size == Variant::VARIANT_MAX - Variant::PACKED_BYTE_ARRAY, "One per packed array.");

// The component-wise types of + and -.
using AdditiveTypes = TypeList<Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Quaternion, Color>;
// The types negation and identity accept.
using SignedTypes =
    TypeList<int64_t, double, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Plane, Quaternion, Color>;
// Float-component types a number multiplies on either side.
using ScalableTypes = TypeList<Vector2, Vector3, Vector4, Quaternion, Color>;
// Integer vectors, each with its float counterpart.
using IntegerVectors = TypeList<Vector2i, Vector3i, Vector4i>;
// Declared only, so asking for the counterpart of any type not specialised below fails to compile.
template <typename V>
struct FloatCounterpart;
template <>
struct FloatCounterpart<Vector2i> {
    using Type = Vector2;
};
template <>
struct FloatCounterpart<Vector3i> {
    using Type = Vector3;
};
template <>
struct FloatCounterpart<Vector4i> {
    using Type = Vector4;
};

// Int and float in the four pairings: an int result only for two ints.
template <template <typename, typename, typename> class F>
void register_numbers(Variant::Operator p_op) {
    // The family's arguments are result, left, right. Only int with int keeps an int result: int +
    // float is registered as F<double, int64_t, double>.
    register_cell<F<int64_t, int64_t, int64_t>, int64_t, int64_t>(p_op);
    register_cell<F<double, int64_t, double>, int64_t, double>(p_op);
    register_cell<F<double, double, int64_t>, double, int64_t>(p_op);
    register_cell<F<double, double, double>, double, double>(p_op);
}

// Nil == Nil is true, and any value type compared with Nil on either side is false. Same-type
// pairs use Equal, and the only mixed pairs are int/float and String/StringName. Any other mix
// stays empty, so Vector2 == Vector3 gives r_valid false rather than false.
void register_equality_cells() {
    register_operator<OperatorEvaluatorAlwaysTrue>(Variant::OP_EQUAL, Variant::NIL, Variant::NIL);
    register_operator<OperatorEvaluatorAlwaysFalse>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::NIL);
    // Registers, for each value type, the Nil comparisons in both operand orders and the same-type
    // comparison.
    for_each_type(ValueTypes(), [](auto *p_tag) {
        using T = ZY_OP_TYPE_OF(p_tag);
        register_cell<OperatorEvaluatorAlwaysFalse, T, void>(Variant::OP_EQUAL);
        register_cell<OperatorEvaluatorAlwaysFalse, void, T>(Variant::OP_EQUAL);
        register_cell<OperatorEvaluatorAlwaysTrue, T, void>(Variant::OP_NOT_EQUAL);
        register_cell<OperatorEvaluatorAlwaysTrue, void, T>(Variant::OP_NOT_EQUAL);
        register_cell<OperatorEvaluatorEqual<T, T>, T, T>(Variant::OP_EQUAL);
        register_cell<OperatorEvaluatorNotEqual<T, T>, T, T>(Variant::OP_NOT_EQUAL);
    });

    // Object is not in ValueTypes, so its pairings with Nil and with itself are registered one by
    // one.
    register_cell<OperatorEvaluatorEqualNilObject, void, Object>(Variant::OP_EQUAL);
    register_cell<OperatorEvaluatorNotEqualNilObject, void, Object>(Variant::OP_NOT_EQUAL);
    register_cell<OperatorEvaluatorEqualObjectNil, Object, void>(Variant::OP_EQUAL);
    register_cell<OperatorEvaluatorNotEqualObjectNil, Object, void>(Variant::OP_NOT_EQUAL);
    register_cell<OperatorEvaluatorEqualObject, Object, Object>(Variant::OP_EQUAL);
    register_cell<OperatorEvaluatorNotEqualObject, Object, Object>(Variant::OP_NOT_EQUAL);

    // Mixed pairs get their own cells in both operand orders, because a cell is looked up by the
    // exact (left, right) pair.
    register_cell<OperatorEvaluatorEqual<int64_t, double>, int64_t, double>(Variant::OP_EQUAL);
    register_cell<OperatorEvaluatorEqual<double, int64_t>, double, int64_t>(Variant::OP_EQUAL);
    register_cell<OperatorEvaluatorEqual<String, StringName>, String, StringName>(Variant::OP_EQUAL);
    register_cell<OperatorEvaluatorEqual<StringName, String>, StringName, String>(Variant::OP_EQUAL);
    register_cell<OperatorEvaluatorNotEqual<int64_t, double>, int64_t, double>(Variant::OP_NOT_EQUAL);
    register_cell<OperatorEvaluatorNotEqual<double, int64_t>, double, int64_t>(Variant::OP_NOT_EQUAL);
    register_cell<OperatorEvaluatorNotEqual<String, StringName>, String, StringName>(Variant::OP_NOT_EQUAL);
    register_cell<OperatorEvaluatorNotEqual<StringName, String>, StringName, String>(Variant::OP_NOT_EQUAL);
}

// Writes < and >, and also <= and >= unless p_with_or_equal is false.
template <typename A, typename B>
void register_ordering(bool p_with_or_equal = true) {
    register_cell<OperatorEvaluatorLess<A, B>, A, B>(Variant::OP_LESS);
    register_cell<OperatorEvaluatorGreater<A, B>, A, B>(Variant::OP_GREATER);
    if (p_with_or_equal) {
        register_cell<OperatorEvaluatorLessEqual<A, B>, A, B>(Variant::OP_LESS_EQUAL);
        register_cell<OperatorEvaluatorGreaterEqual<A, B>, A, B>(Variant::OP_GREATER_EQUAL);
    }
}

void register_ordering_cells() {
    // false before true, but no <= or >= for bool.
    register_ordering<bool, bool>(false);
    // The int/float orderings are registered in both directions, just as the equality cells are.
    register_ordering<int64_t, int64_t>();
    register_ordering<int64_t, double>();
    register_ordering<double, int64_t>();
    register_ordering<double, double>();
    register_ordering<String, String>();
    register_ordering<StringName, StringName>();
    register_ordering<Vector2, Vector2>();
    register_ordering<Vector2i, Vector2i>();
    register_ordering<Vector3, Vector3>();
    register_ordering<Vector3i, Vector3i>();
    register_ordering<Vector4, Vector4>();
    register_ordering<Vector4i, Vector4i>();
    register_ordering<::RID, ::RID>();
    register_ordering<Array, Array>();
}

template <typename A, typename B>
void register_concatenation() {
    register_cell<OperatorEvaluatorStringConcat<A, B>, A, B>(Variant::OP_ADD);
}

// Registers + and - for numbers and component-wise types, + alone for concatenation, and + for
// joining arrays.
void register_addition_cells() {
    register_numbers<OperatorEvaluatorAdd>(Variant::OP_ADD);
    register_numbers<OperatorEvaluatorSub>(Variant::OP_SUBTRACT);
    for_each_type(AdditiveTypes(), [](auto *p_tag) {
        using T = ZY_OP_TYPE_OF(p_tag);
        register_cell<OperatorEvaluatorAdd<T, T, T>, T, T>(Variant::OP_ADD);
        register_cell<OperatorEvaluatorSub<T, T, T>, T, T>(Variant::OP_SUBTRACT);
    });
    // String and StringName concatenate in all four pairings.
    register_concatenation<String, String>();
    register_concatenation<String, StringName>();
    register_concatenation<StringName, String>();
    register_concatenation<StringName, StringName>();
    register_cell<OperatorEvaluatorAddArray, Array, Array>(Variant::OP_ADD);
    // Each packed array appends only to its own kind. The cell's types come from
    // VariantTypeOf<Vector<E>>, so PackedInt32Array + PackedInt64Array has no cell.
    for_each_type(PackedElements(), [](auto *p_tag) {
        using E = ZY_OP_TYPE_OF(p_tag);
        register_cell<OperatorEvaluatorAppendArray<E>, Vector<E>, Vector<E>>(Variant::OP_ADD);
    });
}

// Result type first, then the left and right operand types that fix the cell.
template <template <typename, typename, typename> class F, typename R, typename A, typename B>
void register_family(Variant::Operator p_op) {
    register_cell<F<R, A, B>, A, B>(p_op);
}

void register_multiplication_cells() {
    constexpr Variant::Operator op = Variant::OP_MULTIPLY;
    register_numbers<OperatorEvaluatorMul>(op);
    // These types multiply by themselves and by an int or a float on either side, keeping their
    // own type.
    for_each_type(ScalableTypes(), [](auto *p_tag) {
        using T = ZY_OP_TYPE_OF(p_tag);
        register_family<OperatorEvaluatorMul, T, T, T>(op);
        register_family<OperatorEvaluatorMul, T, T, int64_t>(op);
        register_family<OperatorEvaluatorMul, T, T, double>(op);
        register_family<OperatorEvaluatorMul, T, int64_t, T>(op);
        register_family<OperatorEvaluatorMul, T, double, T>(op);
    });
    // An int scalar keeps the integer vector, and a float scalar promotes it to the float
    // counterpart: Vector2i * 1.5 is registered with a Vector2 result.
    for_each_type(IntegerVectors(), [](auto *p_tag) {
        using V = ZY_OP_TYPE_OF(p_tag);
        using W = typename FloatCounterpart<V>::Type;
        register_family<OperatorEvaluatorMul, V, V, V>(op);
        register_family<OperatorEvaluatorMul, V, V, int64_t>(op);
        register_family<OperatorEvaluatorMul, V, int64_t, V>(op);
        register_family<OperatorEvaluatorMul, W, V, double>(op);
        register_family<OperatorEvaluatorMul, W, double, V>(op);
    });
    // A number scales a transform from the right only.
    for_each_type(TypeList<Transform2D, Basis, Transform3D>(), [](auto *p_tag) {
        using T = ZY_OP_TYPE_OF(p_tag);
        // These three multiply by themselves and by a number placed on the right.
        register_family<OperatorEvaluatorMul, T, T, T>(op);
        register_family<OperatorEvaluatorMul, T, T, int64_t>(op);
        register_family<OperatorEvaluatorMul, T, T, double>(op);
    });
    // Projection multiplies only by Projection here; its product with Vector4 is among the XForm
    // cells below.
    register_family<OperatorEvaluatorMul, Projection, Projection, Projection>(op);

    // The transform sits on the left, and the result has the type of the right operand:
    // Transform2D * Rect2 gives Rect2.
    register_family<OperatorEvaluatorXForm, Vector2, Transform2D, Vector2>(op);
    register_family<OperatorEvaluatorXForm, Rect2, Transform2D, Rect2>(op);
    register_family<OperatorEvaluatorXForm, PackedVector2Array, Transform2D, PackedVector2Array>(op);
    register_family<OperatorEvaluatorXForm, Vector3, Transform3D, Vector3>(op);
    register_family<OperatorEvaluatorXForm, Plane, Transform3D, Plane>(op);
    register_family<OperatorEvaluatorXForm, ::AABB, Transform3D, ::AABB>(op);
    register_family<OperatorEvaluatorXForm, PackedVector3Array, Transform3D, PackedVector3Array>(op);
    register_family<OperatorEvaluatorXForm, Vector3, Basis, Vector3>(op);
    register_family<OperatorEvaluatorXForm, Vector3, Quaternion, Vector3>(op);
    register_family<OperatorEvaluatorXForm, Vector4, Projection, Vector4>(op);

    // The mirrored order, with the value on the left and the transform on the right, uses the
    // XFormInv family and again returns the value's type.
    register_family<OperatorEvaluatorXFormInv, Vector2, Vector2, Transform2D>(op);
    register_family<OperatorEvaluatorXFormInv, Rect2, Rect2, Transform2D>(op);
    register_family<OperatorEvaluatorXFormInv, PackedVector2Array, PackedVector2Array, Transform2D>(op);
    register_family<OperatorEvaluatorXFormInv, Vector3, Vector3, Transform3D>(op);
    register_family<OperatorEvaluatorXFormInv, Plane, Plane, Transform3D>(op);
    register_family<OperatorEvaluatorXFormInv, ::AABB, ::AABB, Transform3D>(op);
    register_family<OperatorEvaluatorXFormInv, PackedVector3Array, PackedVector3Array, Transform3D>(op);
    register_family<OperatorEvaluatorXFormInv, Vector3, Vector3, Basis>(op);
    register_family<OperatorEvaluatorXFormInv, Vector3, Vector3, Quaternion>(op);
    register_family<OperatorEvaluatorXFormInv, Vector4, Vector4, Projection>(op);
}

// Int by int uses the DivNZ family, while any pairing that involves a float uses Div and returns a
// double.
void register_division_cells() {
    constexpr Variant::Operator op = Variant::OP_DIVIDE;
    register_family<OperatorEvaluatorDivNZ, int64_t, int64_t, int64_t>(op);
    register_family<OperatorEvaluatorDiv, double, int64_t, double>(op);
    register_family<OperatorEvaluatorDiv, double, double, int64_t>(op);
    register_family<OperatorEvaluatorDiv, double, double, double>(op);
    // These float-component types divide by themselves or by a number, keeping their own type.
    for_each_type(TypeList<Vector2, Vector3, Vector4, Color>(), [](auto *p_tag) {
        using T = ZY_OP_TYPE_OF(p_tag);
        register_family<OperatorEvaluatorDiv, T, T, T>(op);
        register_family<OperatorEvaluatorDiv, T, T, int64_t>(op);
        register_family<OperatorEvaluatorDiv, T, T, double>(op);
    });
    // Transforms and Quaternion divide only by a number on the right.
    for_each_type(TypeList<Transform2D, Quaternion, Basis, Transform3D>(), [](auto *p_tag) {
        using T = ZY_OP_TYPE_OF(p_tag);
        register_family<OperatorEvaluatorDiv, T, T, int64_t>(op);
        register_family<OperatorEvaluatorDiv, T, T, double>(op);
    });
    // Modulo is registered here with OP_MODULE stated outright, because op holds OP_DIVIDE.
    register_family<OperatorEvaluatorModNZ, int64_t, int64_t, int64_t>(Variant::OP_MODULE);
    for_each_type(IntegerVectors(), [](auto *p_tag) {
        using V = ZY_OP_TYPE_OF(p_tag);
        register_family<OperatorEvaluatorDivNZ, V, V, V>(op);
        register_family<OperatorEvaluatorDivNZ, V, V, int64_t>(op);
        // An integer vector divided by a float promotes to the float counterpart: Vector3i / 2.0
        // gives Vector3.
        register_family<OperatorEvaluatorDivNZ, typename FloatCounterpart<V>::Type, V, double>(op);
        register_family<OperatorEvaluatorModNZ, V, V, V>(Variant::OP_MODULE);
        register_family<OperatorEvaluatorModNZ, V, V, int64_t>(Variant::OP_MODULE);
    });
}

// Gives L % x a cell for x of every type: Nil, Object and each value type. The left operand is
// text, so these cells do not overlap the numeric modulo cells.
template <typename L>
void register_string_format() {
    register_cell<OperatorEvaluatorStringFormat<L, void>, L, void>(Variant::OP_MODULE);
    register_cell<OperatorEvaluatorStringFormat<L, Object>, L, Object>(Variant::OP_MODULE);
    for_each_type(ValueTypes(), [](auto *p_tag) {
        using T = ZY_OP_TYPE_OF(p_tag);
        register_cell<OperatorEvaluatorStringFormat<L, T>, L, T>(Variant::OP_MODULE);
    });
}

// Unary cells use void for the missing operand. Negation and identity keep the operand's type.
void register_unary_and_bit_cells() {
    for_each_type(SignedTypes(), [](auto *p_tag) {
        using T = ZY_OP_TYPE_OF(p_tag);
        register_cell<OperatorEvaluatorNeg<T, T>, T, void>(Variant::OP_NEGATE);
        register_cell<OperatorEvaluatorPos<T, T>, T, void>(Variant::OP_POSITIVE);
    });
    // Power follows the number rule: int ** int gives int, and any float operand gives double.
    register_numbers<OperatorEvaluatorPow>(Variant::OP_POWER);
    // Shifts and bitwise operators have cells only for int with int.
    register_family<OperatorEvaluatorShiftLeft, int64_t, int64_t, int64_t>(Variant::OP_SHIFT_LEFT);
    register_family<OperatorEvaluatorShiftRight, int64_t, int64_t, int64_t>(Variant::OP_SHIFT_RIGHT);
    register_family<OperatorEvaluatorBitAnd, int64_t, int64_t, int64_t>(Variant::OP_BIT_AND);
    register_family<OperatorEvaluatorBitOr, int64_t, int64_t, int64_t>(Variant::OP_BIT_OR);
    register_family<OperatorEvaluatorBitXor, int64_t, int64_t, int64_t>(Variant::OP_BIT_XOR);
    register_cell<OperatorEvaluatorBitNeg<int64_t, int64_t>, int64_t, void>(Variant::OP_BIT_NEGATE);
}

// The truth types of the logic operators, by the name their families carry.
using LogicNil = void;
using LogicBool = bool;
using LogicInt = int64_t;
using LogicFloat = double;
using LogicObject = Object;

// Token pasting builds names such as OperatorEvaluatorBoolXIntAnd, and the Logic aliases above
// turn the names into operand types. The rows pair Nil, bool, int, float and Object on the left
// with bool, int, float and Object on the right, and the four lines after them add those four
// against Nil. That gives 24 pairings with three operators each.
void register_logic_cells() {
#define ZY_OP_REGISTER_LOGIC(m_left, m_right)                                                                          \
    register_cell<OperatorEvaluator##m_left##X##m_right##And, Logic##m_left, Logic##m_right>(Variant::OP_AND);         \
    register_cell<OperatorEvaluator##m_left##X##m_right##Or, Logic##m_left, Logic##m_right>(Variant::OP_OR);           \
    register_cell<OperatorEvaluator##m_left##X##m_right##Xor, Logic##m_left, Logic##m_right>(Variant::OP_XOR);
#define ZY_OP_REGISTER_LOGIC_ROW(m_left)                                                                               \
    ZY_OP_REGISTER_LOGIC(m_left, Bool)                                                                                 \
    ZY_OP_REGISTER_LOGIC(m_left, Int)                                                                                  \
    ZY_OP_REGISTER_LOGIC(m_left, Float)                                                                                \
    ZY_OP_REGISTER_LOGIC(m_left, Object)

    // Nil with Nil is left out of the rows, so Nil and Nil, and Nil xor Nil, stay empty and
    // evaluate as invalid.
    ZY_OP_REGISTER_LOGIC_ROW(Nil)
    ZY_OP_REGISTER_LOGIC_ROW(Bool)
    ZY_OP_REGISTER_LOGIC_ROW(Int)
    ZY_OP_REGISTER_LOGIC_ROW(Float)
    ZY_OP_REGISTER_LOGIC_ROW(Object)
    ZY_OP_REGISTER_LOGIC(Bool, Nil)
    ZY_OP_REGISTER_LOGIC(Int, Nil)
    ZY_OP_REGISTER_LOGIC(Float, Nil)
    ZY_OP_REGISTER_LOGIC(Object, Nil)

#undef ZY_OP_REGISTER_LOGIC_ROW
#undef ZY_OP_REGISTER_LOGIC

    // Only "or" is defined for two nils.
    register_operator<OperatorEvaluatorAlwaysFalse>(Variant::OP_OR, Variant::NIL, Variant::NIL);

    // not Nil is true. bool, int, float and Object get dedicated evaluators.
    register_operator<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT, Variant::NIL, Variant::NIL);
    register_cell<OperatorEvaluatorNotBool, bool, void>(Variant::OP_NOT);
    register_cell<OperatorEvaluatorNotInt, int64_t, void>(Variant::OP_NOT);
    register_cell<OperatorEvaluatorNotFloat, double, void>(Variant::OP_NOT);
    register_cell<OperatorEvaluatorNotObject, Object, void>(Variant::OP_NOT);
    // Every other value type gets the generic OperatorEvaluatorNot<T>.
    for_each_type(ValueTypes(), [](auto *p_tag) {
        using T = ZY_OP_TYPE_OF(p_tag);
        // Skips the three types registered just above, so their dedicated cells are not
        // overwritten.
        if constexpr (!std::is_same_v<T, bool> && !std::is_same_v<T, int64_t> && !std::is_same_v<T, double>) {
            register_cell<OperatorEvaluatorNot<T>, T, void>(Variant::OP_NOT);
        }
    });
}

// The element is the left operand and the container the right. Dictionaries and Arrays take any
// value type as well as Nil and Object.
void register_membership_cells() {
    constexpr Variant::Operator op = Variant::OP_IN;
    register_cell<OperatorEvaluatorInDictionaryHasNil, void, Dictionary>(op);
    register_cell<OperatorEvaluatorInDictionaryHasObject, Object, Dictionary>(op);
    register_cell<OperatorEvaluatorInArrayFindNil, void, Array>(op);
    register_cell<OperatorEvaluatorInArrayFindObject, Object, Array>(op);
    for_each_type(ValueTypes(), [](auto *p_tag) {
        using T = ZY_OP_TYPE_OF(p_tag);
        register_cell<OperatorEvaluatorInDictionaryHas<T>, T, Dictionary>(op);
        register_cell<OperatorEvaluatorInArrayFind<T, Array>, T, Array>(op);
    });
    // Numeric packed arrays accept both an int and a float element, so 1.0 in a PackedByteArray
    // has a cell.
    for_each_type(
        TypeList<PackedByteArray, PackedInt32Array, PackedInt64Array, PackedFloat32Array, PackedFloat64Array>(),
        [](auto *p_tag) {
            using P = ZY_OP_TYPE_OF(p_tag);
            register_cell<OperatorEvaluatorInArrayFind<int64_t, P>, int64_t, P>(op);
            register_cell<OperatorEvaluatorInArrayFind<double, P>, double, P>(op);
        });
    register_cell<OperatorEvaluatorInArrayFind<String, PackedStringArray>, String, PackedStringArray>(op);
    // A StringName can also be looked up in a PackedStringArray.
    register_cell<OperatorEvaluatorInArrayFind<StringName, PackedStringArray>, StringName, PackedStringArray>(op);
    register_cell<OperatorEvaluatorInArrayFind<Vector2, PackedVector2Array>, Vector2, PackedVector2Array>(op);
    register_cell<OperatorEvaluatorInArrayFind<Vector3, PackedVector3Array>, Vector3, PackedVector3Array>(op);
    register_cell<OperatorEvaluatorInArrayFind<Color, PackedColorArray>, Color, PackedColorArray>(op);
    register_cell<OperatorEvaluatorInArrayFind<Vector4, PackedVector4Array>, Vector4, PackedVector4Array>(op);
    // With an Object on the right, a String or StringName on the left is checked by the property
    // families.
    register_cell<OperatorEvaluatorObjectHasPropertyString, String, Object>(op);
    register_cell<OperatorEvaluatorObjectHasPropertyStringName, StringName, Object>(op);
}

#undef ZY_OP_TYPE_OF

} // namespace variant_op

// Clears every cell before the groups run, so a second registration pass also starts from empty
// tables.
void Variant::_register_variant_operators() {
    std::memset(static_cast<void *>(variant_op::operator_return_types), 0, sizeof(variant_op::operator_return_types));
    std::memset(static_cast<void *>(variant_op::operator_evaluators), 0, sizeof(variant_op::operator_evaluators));
    std::memset(static_cast<void *>(variant_op::validated_operator_evaluators), 0,
                sizeof(variant_op::validated_operator_evaluators));
    std::memset(static_cast<void *>(variant_op::ptr_operator_evaluators), 0,
                sizeof(variant_op::ptr_operator_evaluators));
    variant_op::register_equality_cells();
    variant_op::register_ordering_cells();
    variant_op::register_addition_cells();
    variant_op::register_multiplication_cells();
    variant_op::register_division_cells();
    variant_op::register_string_format<String>();
    variant_op::register_string_format<StringName>();
    variant_op::register_unary_and_bit_cells();
    variant_op::register_logic_cells();
    variant_op::register_membership_cells();
}

// The tables are fixed-size static arrays that own no memory, so there is nothing to release.
void Variant::_unregister_variant_operators() {}

// An operator or type out of range makes the macros return at once, leaving r_ret and r_valid as
// the caller set them.
void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
    ERR_FAIL_INDEX(p_op, Variant::OP_MAX);
    const Variant::Type type_a = p_a.get_type();
    const Variant::Type type_b = p_b.get_type();
    ERR_FAIL_INDEX(type_a, Variant::VARIANT_MAX);
    ERR_FAIL_INDEX(type_b, Variant::VARIANT_MAX);

    // The pointer is tested inside the if, so an empty cell never reaches the call.
    if (const EvaluateFn evaluator = variant_op::operator_evaluators[p_op][type_a][type_b]) {
        evaluator(p_a, p_b, &r_ret, r_valid);
        return;
    }
    // An empty cell: the operator is not defined for these operand types.
    r_ret = Variant();
    r_valid = false;
}

// A registered cell gives its result type; an empty cell gives the zeroed entry, and an index out
// of range gives NIL.
Variant::Type Variant::get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b) {
    ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, Variant::NIL);
    ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, Variant::NIL);
    ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, Variant::NIL);
    return variant_op::operator_return_types[p_operator][p_type_a][p_type_b];
}

// Returns nullptr for an empty cell as well as for a bad index, so callers must test the pointer
// before calling it.
Variant::ValidatedEvaluateFn Variant::get_validated_operator_evaluator(Operator p_operator, Type p_type_a,
                                                                       Type p_type_b) {
    ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
    ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
    ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
    return variant_op::validated_operator_evaluators[p_operator][p_type_a][p_type_b];
}

// Same contract as the validated getter: nullptr means there is no evaluator for the pair.
Variant::PtrEvaluateFn Variant::get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
    ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
    ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
    ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
    return variant_op::ptr_operator_evaluators[p_operator][p_type_a][p_type_b];
}

// An operator out of range gives an empty String.
String Variant::get_operator_name(Operator p_op) {
    ERR_FAIL_INDEX_V(p_op, OP_MAX, String());
    return String(variant_op::operator_names[p_op]);
}
