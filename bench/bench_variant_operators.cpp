/*
 * Runs each operator cell (int add, float multiply, Vector3 add) through the three evaluation
 * forms. Each cell comes from a function passed as a template argument, so one template body
 * serves all three cells. The validated and pointer evaluators are fetched once for the operand
 * types before the loop. The pointer form also needs the C++ operand and result types given
 * explicitly, and they must match what the cell holds.
 */
#include "core/register_core_types.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <benchmark/benchmark.h>

// The three forms of one operator cell side by side: the checked form through
// Variant::evaluate (cell lookup and result retyping), the validated form
// fetched once and called directly, and the pointer form on bare values.

namespace {

struct CoreTypes {
    CoreTypes() { register_core_types(); }
    ~CoreTypes() { unregister_core_types(); }
};

void ensure_core_types() {
    static CoreTypes core_types;
}

// One operator with its two operand values. The operand types pick which evaluator is used.
struct Cell {
    Variant::Operator op;
    Variant left;
    Variant right;
};

Cell int_add() {
    return {Variant::OP_ADD, Variant(int64_t(123456789)), Variant(int64_t(987654321))};
}
Cell float_multiply() {
    // Both factors are close to 1, so repeated multiplication stays near 1.
    return {Variant::OP_MULTIPLY, Variant(1.0000001), Variant(0.9999999)};
}
Cell vector3_add() {
    return {Variant::OP_ADD, Variant(Vector3(1, 2, 3)), Variant(Vector3(0.5, 0.25, 0.125))};
}

template <Cell (*CELL)()>
void BM_Checked(benchmark::State &state) {
    ensure_core_types();
    const Cell cell = CELL();
    Variant result;
    bool valid = false;
    for (auto _ : state) {
        Variant::evaluate(cell.op, cell.left, cell.right, result, valid);
        benchmark::DoNotOptimize(result);
    }
}

template <Cell (*CELL)()>
void BM_Validated(benchmark::State &state) {
    ensure_core_types();
    const Cell cell = CELL();
    const Variant::ValidatedEvaluateFn evaluator =
        Variant::get_validated_operator_evaluator(cell.op, cell.left.get_type(), cell.right.get_type());
    Variant result;
    Callable::CallError error;
    // The result is built with the operator's return type before the loop, because the validated
    // evaluator writes into the existing result without retyping it.
    Variant::construct(Variant::get_operator_return_type(cell.op, cell.left.get_type(), cell.right.get_type()), result,
                       nullptr, 0, error);
    for (auto _ : state) {
        evaluator(&cell.left, &cell.right, &result);
        benchmark::DoNotOptimize(result);
    }
}

template <typename L, typename R, typename RESULT, Cell (*CELL)()>
void BM_Pointer(benchmark::State &state) {
    ensure_core_types();
    Cell cell = CELL();
    const Variant::PtrEvaluateFn evaluator =
        Variant::get_ptr_operator_evaluator(cell.op, cell.left.get_type(), cell.right.get_type());
    // The raw payloads are copied out of the Variants, so L and R must be the types the cell
    // actually stores.
    const L left = *VariantInternal::get<L>(&cell.left);
    const R right = *VariantInternal::get<R>(&cell.right);
    // RESULT must be the operator's return type, since the evaluator writes one of that type here.
    RESULT result{};
    for (auto _ : state) {
        evaluator(&left, &right, &result);
        benchmark::DoNotOptimize(result);
    }
}

// Each cell is registered in all three forms in a row, with the pointer form's types matching the
// cell.
BENCHMARK_TEMPLATE(BM_Checked, int_add);
BENCHMARK_TEMPLATE(BM_Validated, int_add);
BENCHMARK_TEMPLATE(BM_Pointer, int64_t, int64_t, int64_t, int_add);
BENCHMARK_TEMPLATE(BM_Checked, float_multiply);
BENCHMARK_TEMPLATE(BM_Validated, float_multiply);
BENCHMARK_TEMPLATE(BM_Pointer, double, double, double, float_multiply);
BENCHMARK_TEMPLATE(BM_Checked, vector3_add);
BENCHMARK_TEMPLATE(BM_Validated, vector3_add);
BENCHMARK_TEMPLATE(BM_Pointer, Vector3, Vector3, Vector3, vector3_add);

} // namespace
