#include <benchmark/benchmark.h>

#include <cstdint>

// Keeps the harness honest: a trivial loop the optimiser cannot drop.
static void BM_Smoke_SumIntegers(benchmark::State &state) {
    for (auto _ : state) {
        int64_t sum = 0;
        for (int64_t i = 0; i < state.range(0); i++) {
            sum += i;
            benchmark::DoNotOptimize(sum);
        }
    }
}
BENCHMARK(BM_Smoke_SumIntegers)->Arg(1024);
