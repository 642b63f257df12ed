#include "core/math/expression.h"
#include "core/register_core_types.h"

#include <benchmark/benchmark.h>

// Parsing and running one expression of the size a plural rule or a spin
// box entry has: about thirty tokens, two inputs, a constructor, a member
// read and an array literal.

namespace {

struct ExpressionCoreTypes {
    ExpressionCoreTypes() { register_core_types(); }
    ~ExpressionCoreTypes() { unregister_core_types(); }
};

void ensure_expression_core_types() {
    static ExpressionCoreTypes core_types;
}

const char *const BENCH_EXPRESSION_TEXT = "(x * 3 + y) % 7 == 2 and Vector2(x, y).x > 1.5 or x in [1, 2, 3]";

Vector<String> bench_input_names() {
    Vector<String> names;
    names.push_back("x");
    names.push_back("y");
    return names;
}

void BM_ExpressionParse(benchmark::State &state) {
    ensure_expression_core_types();
    Ref<Expression> expression;
    expression.instantiate();
    const String text = BENCH_EXPRESSION_TEXT;
    const Vector<String> names = bench_input_names();
    for (auto _ : state) {
        benchmark::DoNotOptimize(expression->parse(text, names));
    }
}
BENCHMARK(BM_ExpressionParse);

void BM_ExpressionExecute(benchmark::State &state) {
    ensure_expression_core_types();
    Ref<Expression> expression;
    expression.instantiate();
    expression->parse(BENCH_EXPRESSION_TEXT, bench_input_names());
    const Array inputs = {Variant(4), Variant(5)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(expression->execute(inputs, nullptr, false));
    }
}
BENCHMARK(BM_ExpressionExecute);

} // namespace
