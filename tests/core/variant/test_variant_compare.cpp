/*
 * Checks how Variant compares, orders and hashes values, using GoogleTest. The structural
 * operator== and operator< are tested apart from the operator table reached through
 * Variant::evaluate. That table may convert between numeric or string types, where the structural
 * form lets type decide first. The registry lookups (return type, validated evaluator and pointer
 * evaluator) are checked to agree cell by cell, and their range checks are expected to report one
 * error naming the bad argument. Hash tests pin exact values and the recursion limit, and the
 * string-like helpers are checked to treat String and StringName as one key.
 */
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using variant_test::text;

namespace {

// Structurally, two NaN values are expected to satisfy both == and !=, while hash_compare rejects
// them; their hashes still match.
TEST(VariantEquality, NanFloatsAreEqualAndUnequal) {
    const Variant a(NAN);
    const Variant b(NAN);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a.hash_compare(b, 0, false));
    EXPECT_EQ(a.hash(), b.hash());

    // Positive and negative zero compare equal and hash alike, and a Vector2 holding NaN compares
    // equal to itself with a hash that ignores the NaN sign.
    EXPECT_TRUE(Variant(0.0) == Variant(-0.0));
    EXPECT_EQ(Variant(0.0).hash(), Variant(-0.0).hash());
    EXPECT_TRUE(Variant(Vector2(NAN, 0)) == Variant(Vector2(NAN, 0)));
    EXPECT_EQ(Variant(Vector2(NAN, 0)).hash(), Variant(Vector2(-NAN, 0)).hash());
}

TEST(VariantEquality, TypesDecideBeforeValues) {
    // Structural comparison checks type first: int 1 and float 1.0 differ, and int orders before
    // float, so 1 < 1.0 holds but not the reverse.
    EXPECT_FALSE(Variant(1) == Variant(1.0));
    EXPECT_TRUE(Variant(1) != Variant(1.0));
    EXPECT_TRUE(Variant(1) < Variant(1.0));
    EXPECT_FALSE(Variant(1.0) < Variant(1));
    // String and StringName count as different types here, unlike in the evaluate table below.
    EXPECT_FALSE(Variant("a") == Variant(StringName("a")));
    EXPECT_TRUE(Variant() == Variant());
    EXPECT_FALSE(Variant() != Variant());
    EXPECT_TRUE(Variant(2) < Variant(3));
    EXPECT_FALSE(Variant(Color()) < Variant(Color())); // No order for colours.
}

TEST(VariantEquality, ContainersCompareByContentsAndIdentityByRecord) {
    const Array a{1, "x"};
    const Array b{1, "x"};
    EXPECT_TRUE(Variant(a) == Variant(b));
    // Equal contents are not enough for identity_compare; it needs the same underlying record,
    // which a copy of the Array handle shares, while plain values such as ints match by value.
    EXPECT_FALSE(Variant(a).identity_compare(Variant(b)));
    const Array shared = a;
    EXPECT_TRUE(Variant(a).identity_compare(Variant(shared)));
    EXPECT_TRUE(Variant(5).identity_compare(Variant(5)));

    // Elements compare with the semantic flag off.
    const Array nan_a{NAN};
    const Array nan_b{NAN};
    // So two separate NaN arrays differ, yet the same array is expected to equal itself.
    EXPECT_FALSE(nan_a == nan_b);
    EXPECT_TRUE(nan_a == nan_a);
}

TEST(VariantOperators, EvaluateEqualityAndOrderingCells) {
    // Rows show evaluate converting where structural == does not: int 1 equals float 1.0, and int
    // 9007199254740993 equals 9007199254740992.0 because the int becomes a double and rounds to
    // 2^53. Bool against int or Vector2 against Vector2i has no cell, so valid is false. Arrays
    // order element by element with type first, so Array{2} sorts before Array{1.5}, and a prefix
    // sorts before a longer array.
    const struct {
        Variant::Operator op;
        Variant a;
        Variant b;
        bool valid;
        bool result;
    } cases[] = {
        {Variant::OP_EQUAL, Variant(1), Variant(1.0), true, true},
        {Variant::OP_EQUAL, Variant(int64_t(9007199254740993)), Variant(9007199254740992.0), true, true},
        {Variant::OP_EQUAL, Variant("abc"), Variant(StringName("abc")), true, true},
        {Variant::OP_NOT_EQUAL, Variant(StringName("abc")), Variant("abc"), true, false},
        {Variant::OP_EQUAL, Variant(""), Variant(StringName()), true, true},
        {Variant::OP_EQUAL, Variant(), Variant(0), true, false},
        {Variant::OP_EQUAL, Variant(), Variant(), true, true},
        {Variant::OP_NOT_EQUAL, Variant(), Variant(), true, false},
        {Variant::OP_EQUAL, Variant(true), Variant(1), false, false},
        {Variant::OP_EQUAL, Variant(Vector2(1, 2)), Variant(Vector2i(1, 2)), false, false},
        {Variant::OP_NOT_EQUAL, Variant(NAN), Variant(NAN), true, true},
        {Variant::OP_LESS, Variant(1), Variant(1.5), true, true},
        {Variant::OP_LESS, Variant(2), Variant(1.5), true, false},
        {Variant::OP_LESS, Variant("B"), Variant("a"), true, true},
        {Variant::OP_LESS, Variant("ab"), Variant("abc"), true, true},
        {Variant::OP_LESS_EQUAL, Variant(true), Variant(true), false, false},
        {Variant::OP_GREATER, Variant(true), Variant(false), true, true},
        {Variant::OP_LESS, Variant(Vector2(1, 5)), Variant(Vector2(1, 6)), true, true},
        {Variant::OP_LESS_EQUAL, Variant(Vector2(NAN, 0)), Variant(Vector2(NAN, 0)), true, false},
        {Variant::OP_LESS, Variant(Vector2i(-1, 0)), Variant(Vector2i(0, -5)), true, true},
        {Variant::OP_LESS, Variant(Array{2}), Variant(Array{1.5}), true, true},
        {Variant::OP_LESS, Variant(Array{1, 2}), Variant(Array{1, 2, 0}), true, true},
        {Variant::OP_LESS_EQUAL, Variant(Array{NAN}), Variant(Array{NAN}), true, true},
        {Variant::OP_GREATER_EQUAL, Variant(NAN), Variant(1), true, false},
        {Variant::OP_LESS, Variant(Color()), Variant(Color()), false, false},
        {Variant::OP_SUBTRACT, Variant("a"), Variant("b"), false, false},
    };
    for (const auto &c : cases) {
        // Result and valid start opposite to the expected outcome, so each row proves evaluate
        // writes both rather than passing stale values through.
        Variant result("previous");
        bool valid = !c.valid;
        Variant::evaluate(c.op, c.a, c.b, result, valid);
        EXPECT_EQ(valid, c.valid) << text(Variant::get_operator_name(c.op)) << " " << text(c.a) << ", " << text(c.b);
        if (c.valid) {
            EXPECT_EQ(result.get_type(), Variant::BOOL);
            EXPECT_EQ(result.booleanize(), c.result)
                << text(Variant::get_operator_name(c.op)) << " " << text(c.a) << ", " << text(c.b);
        } else {
            // A missing cell is expected to leave result as nil, overwriting the string it held.
            EXPECT_EQ(result.get_type(), Variant::NIL);
        }
    }
}

TEST(VariantOperators, PackedEqualityIsBitwiseForPlainElements) {
    PackedFloat32Array zero;
    zero.push_back(0.0f);
    PackedFloat32Array negative_zero;
    negative_zero.push_back(-0.0f);
    bool valid = false;
    // Under evaluate, packed float arrays compare by bits, so 0.0f and -0.0f differ there.
    EXPECT_FALSE(Variant::evaluate(Variant::OP_EQUAL, Variant(zero), Variant(negative_zero)).booleanize());
    // The structural comparison counts them equal.
    EXPECT_TRUE(Variant(zero) == Variant(negative_zero));

    PackedVector2Array v_zero;
    v_zero.push_back(Vector2(0, 0));
    PackedVector2Array v_negative_zero;
    v_negative_zero.push_back(Vector2(-0.0f, 0));
    Variant result;
    // Vector2 elements are expected to compare by value, so the signed zero in one component does
    // not make the arrays unequal.
    Variant::evaluate(Variant::OP_EQUAL, Variant(v_zero), Variant(v_negative_zero), result, valid);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(result.booleanize());
    // Two empty byte arrays compare equal.
    EXPECT_TRUE(Variant::evaluate(Variant::OP_EQUAL, Variant(PackedByteArray()), Variant(PackedByteArray())));
}

TEST(VariantOperators, RangeErrorsAndNames) {
    ErrorCapture capture;
    Variant result(3);
    bool valid = true;
    // Operator 25 equals OP_MAX according to the messages below, so it is out of range: evaluate
    // reports one error and returns without writing result or valid.
    Variant::evaluate(Variant::Operator(25), Variant(1), Variant(2), result, valid);
    EXPECT_TRUE(valid); // Untouched.
    EXPECT_EQ(int(result), 3);
    EXPECT_EQ(capture.reports.size(), 1u);

    EXPECT_EQ(text(Variant::get_operator_name(Variant::OP_NEGATE)), "unary-");
    EXPECT_EQ(text(Variant::get_operator_name(Variant::OP_LESS_EQUAL)), "<=");
    EXPECT_EQ(text(Variant::get_operator_name(Variant::OP_IN)), "in");
    EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_EQUAL, Variant::NIL, Variant::NIL), Variant::BOOL);
    // Bool against int has no EQUAL cell, so the return type is NIL, matching the invalid row in
    // the table above.
    EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_EQUAL, Variant::BOOL, Variant::INT), Variant::NIL);
    EXPECT_NE(Variant::get_validated_operator_evaluator(Variant::OP_LESS, Variant::INT, Variant::FLOAT), nullptr);

    // The pointer form reads bare values.
    const Variant::PtrEvaluateFn less =
        Variant::get_ptr_operator_evaluator(Variant::OP_LESS, Variant::INT, Variant::FLOAT);
    const int64_t left = 1;
    const double right = 1.5;
    uint8_t out = 0;
    // The pointer evaluator takes untyped pointers to an int64_t and a double and writes the bool
    // as one byte; 1 < 1.5 gives 1.
    less(&left, &right, &out);
    EXPECT_EQ(out, 1);
}

// The registry holds exactly the equality and ordering vocabulary: every
// registered cell is complete with a bool result, every other cell is empty.
TEST(VariantOperators, RegisteredCellsAreCompleteAndCounted) {
    const struct {
        Variant::Operator op;
        int cells;
    } expected[] = {
        {Variant::OP_EQUAL, 119},     {Variant::OP_NOT_EQUAL, 119}, {Variant::OP_LESS, 15},
        {Variant::OP_LESS_EQUAL, 14}, {Variant::OP_GREATER, 15},    {Variant::OP_GREATER_EQUAL, 14},
    };
    for (const auto &e : expected) {
        int cells = 0;
        // Walks every pair of types; a cell counts only when its return type is not NIL, and then
        // both evaluator lookups must be present and the result type BOOL.
        for (int a = 0; a < Variant::VARIANT_MAX; a++) {
            for (int b = 0; b < Variant::VARIANT_MAX; b++) {
                const Variant::Type return_type =
                    Variant::get_operator_return_type(e.op, Variant::Type(a), Variant::Type(b));
                const bool validated =
                    Variant::get_validated_operator_evaluator(e.op, Variant::Type(a), Variant::Type(b)) != nullptr;
                const bool ptr =
                    Variant::get_ptr_operator_evaluator(e.op, Variant::Type(a), Variant::Type(b)) != nullptr;
                if (return_type == Variant::NIL) {
                    EXPECT_FALSE(validated || ptr) << a << " " << b;
                    continue;
                }
                EXPECT_EQ(return_type, Variant::BOOL);
                EXPECT_TRUE(validated && ptr) << a << " " << b;
                cells++;
            }
        }
        // The counts show EQUAL and NOT_EQUAL cover far more pairs than the ordering operators,
        // and LESS and GREATER have one more cell than their or-equal forms.
        EXPECT_EQ(cells, e.cells) << text(Variant::get_operator_name(e.op));
    }
}

TEST(VariantOperators, IndexErrorsNameTheFailingArgument) {
    // Type 39 equals VARIANT_MAX, the first value past the valid range.
    const Variant::Type bad_type = Variant::Type(39);
    const struct {
        const char *what;
        // std::function lets capturing and non-capturing lambdas share one field type.
        std::function<void()> call;
        const char *error;
    } cases[] = {
        {"evaluate op",
         [] {
             Variant r;
             bool v = true;
             Variant::evaluate(Variant::Operator(-1), Variant(), Variant(), r, v);
         },
         "Index p_op = -1 is out of bounds (Variant::OP_MAX = 25)."},
        {"return type left", [&] { Variant::get_operator_return_type(Variant::OP_EQUAL, bad_type, Variant::NIL); },
         "Index p_type_a = 39 is out of bounds (Variant::VARIANT_MAX = 39)."},
        {"validated right",
         [&] { Variant::get_validated_operator_evaluator(Variant::OP_EQUAL, Variant::NIL, bad_type); },
         "Index p_type_b = 39 is out of bounds (Variant::VARIANT_MAX = 39)."},
        {"ptr operator", [] { Variant::get_ptr_operator_evaluator(Variant::OP_MAX, Variant::NIL, Variant::NIL); },
         "Index p_operator = 25 is out of bounds (Variant::OP_MAX = 25)."},
        {"name", [] { Variant::get_operator_name(Variant::OP_MAX); },
         "Index p_op = 25 is out of bounds (OP_MAX = 25)."},
    };
    for (const auto &c : cases) {
        // A fresh capture for each case means single_error sees only that call's report.
        ErrorCapture capture;
        c.call();
        EXPECT_EQ(capture.single_error(), c.error) << c.what;
    }
}

TEST(VariantHash, PinnedValues) {
    // Hashes are pinned to exact numbers, so any change in how hashes are mixed shows up here; nil
    // and false both give 0 and true gives 1.
    EXPECT_EQ(Variant().hash(), 0u);
    EXPECT_EQ(Variant(true).hash(), 1u);
    EXPECT_EQ(Variant(false).hash(), 0u);
    EXPECT_EQ(Variant(PackedByteArray()).hash(), 546098158u);
    // Empty byte and int64 packed arrays share a hash, so the element type does not enter the
    // empty case.
    EXPECT_EQ(Variant(PackedInt64Array()).hash(), 546098158u);
    EXPECT_EQ(Variant(PackedStringArray()).hash(), 133200997u);
    EXPECT_EQ(Variant(Array()).hash(), 0xF4627479u);
    EXPECT_EQ(Variant(Dictionary()).hash(), 2697048408u);
    EXPECT_EQ(Variant("").hash(), 5381u);
    EXPECT_EQ(Variant(StringName()).hash(), 5381u);
    // String and StringName with the same text hash alike, which the string-like helpers below
    // rely on to treat them as one key.
    EXPECT_EQ(Variant("a").hash(), Variant(StringName("a")).hash());
    // A null object pointer hashes the same as int 0.
    EXPECT_EQ(Variant(static_cast<Object *>(nullptr)).hash(), Variant(0).hash());
}

TEST(VariantHash, SelfHoldingArrayStopsAtTheDepthLimit) {
    Array a;
    // The array holds a reference to itself, so hashing would recurse without end; it is expected
    // to stop at the depth limit with exactly one report.
    a.push_back(a);
    ErrorCapture capture;
    (void)Variant(a).hash();
    EXPECT_TRUE(variant_test::has_message(capture, "Max recursion reached"));
    EXPECT_EQ(capture.reports.size(), 1u);
    a.clear(); // Breaks the cycle so the record can go.
}

TEST(StringLikeVariant, StringAndNameAreOneKeyAndOrderByText) {
    // The comparator tests equality by text across String and StringName.
    EXPECT_TRUE(StringLikeVariantComparator::compare(Variant("a"), Variant(StringName("a"))));
    EXPECT_FALSE(StringLikeVariantComparator::compare(Variant("a"), Variant(StringName("b"))));
    // The order is strict: equal texts give false in both directions. It is also case-sensitive,
    // with B before a, and a prefix sorts before the longer text.
    EXPECT_FALSE(StringLikeVariantOrder::compare(Variant("a"), Variant(StringName("a"))));
    EXPECT_FALSE(StringLikeVariantOrder::compare(Variant(StringName("a")), Variant("a")));
    EXPECT_TRUE(StringLikeVariantOrder::compare(Variant("ab"), Variant("abc")));
    EXPECT_TRUE(StringLikeVariantOrder::compare(Variant(StringName("B")), Variant("a")));
    EXPECT_TRUE(StringLikeVariantOrder::compare(Variant(5), Variant("a"))); // By type number.
    // Two values of the same non-string type fall back to their value, so 1 sorts before 2.
    EXPECT_TRUE(StringLikeVariantOrder::compare(Variant(1), Variant(2)));
}

} // namespace
