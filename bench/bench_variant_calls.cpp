/*
 * Times calling the utility function lerp and the String method find in three forms: checked,
 * where the entry is looked up by name on every call; validated; and pointer, where the entry is
 * fetched once before the loop. Each benchmark takes a snapshot of bench_heap_allocations after
 * all setup and passes it to bench_report_heap after the loop, so only allocations made during
 * timed calls are counted. The checked calls also carry a CallError, which is never inspected.
 */
#include "core/register_core_types.h"
#include "core/variant/variant.h"

#include "bench_heap_counter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

// Calls by name against the stored entry points: `lerp` as a utility function
// and `String.find` as a built-in method, each in its checked form (lookup by
// name), validated form and pointer form (entry fetched once). The
// "bytes/call" counter is the engine heap's growth per call; the validated and
// pointer forms must stay at 0.

namespace {

struct CoreTypes {
    CoreTypes() { register_core_types(); }
    ~CoreTypes() { unregister_core_types(); }
};

void ensure_core_types() {
    static CoreTypes core_types;
}

void BM_LerpChecked(benchmark::State &state) {
    ensure_core_types();
    // Built once outside the loop, so creating the StringName is not timed, though the lookup by
    // name still happens on every call.
    const StringName name("lerp");
    const Variant from = 1.0, to = 3.0, weight = 0.25;
    // Three argument pointers, matching the count passed below. lerp(1.0, 3.0, 0.25) gives 1.5.
    const Variant *args[] = {&from, &to, &weight};
    Variant result;
    Callable::CallError error;
    // Taken after setup, so only the loop's allocations count toward bytes/call.
    const uint64_t before = bench_heap_allocations.load();
    for (auto _ : state) {
        Variant::call_utility_function(name, &result, args, 3, error);
        benchmark::DoNotOptimize(result);
    }
    bench_report_heap(state, before);
}
BENCHMARK(BM_LerpChecked);

void BM_LerpValidated(benchmark::State &state) {
    ensure_core_types();
    // Looked up by name once. The loop calls the stored entry directly.
    const Variant::ValidatedUtilityFunction lerp = Variant::get_validated_utility_function("lerp");
    const Variant from = 1.0, to = 3.0, weight = 0.25;
    const Variant *args[] = {&from, &to, &weight};
    Variant result;
    const uint64_t before = bench_heap_allocations.load();
    for (auto _ : state) {
        lerp(&result, args, 3);
        benchmark::DoNotOptimize(result);
    }
    bench_report_heap(state, before);
}
BENCHMARK(BM_LerpValidated);

void BM_LerpPointer(benchmark::State &state) {
    ensure_core_types();
    const Variant::PTRUtilityFunction lerp = Variant::get_ptr_utility_function("lerp");
    const Variant from = 1.0, to = 3.0, weight = 0.25;
    const void *args[] = {&from, &to, &weight};
    Variant result;
    const uint64_t before = bench_heap_allocations.load();
    for (auto _ : state) {
        lerp(&result, args, 3);
        benchmark::DoNotOptimize(result);
    }
    bench_report_heap(state, before);
}
BENCHMARK(BM_LerpPointer);

const char *const bench_haystack = "the quick brown fox jumps over the lazy dog";

void BM_FindChecked(benchmark::State &state) {
    ensure_core_types();
    const StringName name("find");
    Variant base = String(bench_haystack);
    // "lazy" starts at character 35 of the haystack, so every call returns 35.
    const Variant what = String("lazy");
    const Variant *args[] = {&what};
    Variant result;
    Callable::CallError error;
    const uint64_t before = bench_heap_allocations.load();
    for (auto _ : state) {
        // Only the needle is passed here. The validated and pointer forms below pass the start
        // index 0 explicitly as a second argument.
        base.callp(name, args, 1, result, error);
        benchmark::DoNotOptimize(result);
    }
    bench_report_heap(state, before);
}
BENCHMARK(BM_FindChecked);

void BM_FindValidated(benchmark::State &state) {
    ensure_core_types();
    const Variant::ValidatedBuiltInMethod find = Variant::get_validated_builtin_method(Variant::STRING, "find");
    Variant base = String(bench_haystack);
    const Variant what = String("lazy");
    const Variant from = int64_t(0);
    const Variant *args[] = {&what, &from};
    // The result starts as an int64_t, the type find returns.
    Variant result = int64_t(0);
    const uint64_t before = bench_heap_allocations.load();
    for (auto _ : state) {
        find(&base, args, 2, &result);
        benchmark::DoNotOptimize(result);
    }
    bench_report_heap(state, before);
}
BENCHMARK(BM_FindValidated);

void BM_FindPointer(benchmark::State &state) {
    ensure_core_types();
    // Fetched with the hash of the current find signature, so the entry matches the argument
    // layout used below.
    const Variant::PTRBuiltInMethod find = Variant::get_ptr_builtin_method_with_compatibility(
        Variant::STRING, "find", Variant::get_builtin_method_hash(Variant::STRING, "find"));
    // The pointer form works on bare String and int64_t values with no Variant wrapping.
    String base = bench_haystack;
    const String what = "lazy";
    const int64_t from = 0;
    const void *args[] = {&what, &from};
    int64_t result = 0;
    const uint64_t before = bench_heap_allocations.load();
    for (auto _ : state) {
        find(&base, args, &result, 2);
        benchmark::DoNotOptimize(result);
    }
    bench_report_heap(state, before);
}
BENCHMARK(BM_FindPointer);

} // namespace
