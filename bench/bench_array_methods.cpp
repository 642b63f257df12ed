#include "core/register_core_types.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include <benchmark/benchmark.h>

// Array.find over 10^5 ints, searching for a value that is not there (a full
// walk): the bare Array operation, and the same search called by name the
// way scripts and expressions reach it.

namespace {

struct ArrayBenchCoreTypes {
    ArrayBenchCoreTypes() { register_core_types(); }
    ~ArrayBenchCoreTypes() { unregister_core_types(); }
};

void array_bench_setup() {
    static ArrayBenchCoreTypes core_types;
}

constexpr int ARRAY_BENCH_COUNT = 100000;

Array array_bench_ints() {
    Array array;
    array.resize(ARRAY_BENCH_COUNT);
    for (int i = 0; i < ARRAY_BENCH_COUNT; i++) {
        array[i] = int64_t(i);
    }
    return array;
}

void BM_ArrayFindDirect(benchmark::State &state) {
    array_bench_setup();
    const Array array = array_bench_ints();
    const Variant missing = int64_t(-1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(array.find(missing));
    }
    state.SetItemsProcessed(state.iterations() * ARRAY_BENCH_COUNT);
}
BENCHMARK(BM_ArrayFindDirect);

void BM_ArrayFindByName(benchmark::State &state) {
    array_bench_setup();
    Variant base = array_bench_ints();
    const Variant missing = int64_t(-1);
    const Variant *args[] = {&missing};
    const StringName method("find");
    Variant result;
    Callable::CallError error;
    for (auto _ : state) {
        base.callp(method, args, 1, result, error);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * ARRAY_BENCH_COUNT);
}
BENCHMARK(BM_ArrayFindByName);

} // namespace
