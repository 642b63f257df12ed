#include "core/math/vector3.h"
#include "core/register_core_types.h"
#include "core/variant/variant.h"

#include "bench_heap_counter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

// Vector3.cross reached three ways: the validated form (Variant payloads),
// the pointer form (raw values, as native extensions call it) and a direct
// C++ call. Neither form may allocate or dispatch on type: "allocs/call"
// counts C heap allocations per call and must stay at 0.

namespace {

struct MathBenchCoreTypes {
    MathBenchCoreTypes() { register_core_types(); }
    ~MathBenchCoreTypes() { unregister_core_types(); }
};

void math_bench_core_types() {
    static MathBenchCoreTypes core_types;
}

void BM_Vector3CrossValidated(benchmark::State &state) {
    math_bench_core_types();
    const Variant::ValidatedBuiltInMethod cross = Variant::get_validated_builtin_method(Variant::VECTOR3, "cross");
    Variant base = Vector3(1.5f, -2.0f, 0.25f);
    Variant other = Vector3(0.5f, 3.0f, -1.0f);
    const Variant *args[] = {&other};
    Variant result = Vector3();
    const uint64_t before = bench_heap_allocations.load();
    for (auto _ : state) {
        cross(&base, args, 1, &result);
        benchmark::DoNotOptimize(result);
    }
    bench_report_heap(state, before);
}
BENCHMARK(BM_Vector3CrossValidated);

void BM_Vector3CrossPointer(benchmark::State &state) {
    math_bench_core_types();
    const StringName name("cross");
    const Variant::PTRBuiltInMethod cross = Variant::get_ptr_builtin_method_with_compatibility(
        Variant::VECTOR3, name, Variant::get_builtin_method_hash(Variant::VECTOR3, name));
    Vector3 base(1.5f, -2.0f, 0.25f);
    const Vector3 other(0.5f, 3.0f, -1.0f);
    const void *args[] = {&other};
    Vector3 result;
    const uint64_t before = bench_heap_allocations.load();
    for (auto _ : state) {
        cross(&base, args, &result, 1);
        benchmark::DoNotOptimize(result);
    }
    bench_report_heap(state, before);
}
BENCHMARK(BM_Vector3CrossPointer);

void BM_Vector3CrossDirect(benchmark::State &state) {
    Vector3 base(1.5f, -2.0f, 0.25f);
    Vector3 other(0.5f, 3.0f, -1.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(base);
        benchmark::DoNotOptimize(other);
        Vector3 result = base.cross(other);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_Vector3CrossDirect);

} // namespace
