/*
 * Times element access on a Variant holding a Vector3, a PackedFloat32Array or an Array; the
 * benchmark argument 0, 1 or 2 picks the kind and its label. The indexed benchmarks step an index
 * cyclically through every valid slot. The validated form resolves its getter once, before the
 * loop. The iteration benchmark reuses argument 0 for an integer range instead of a Vector3 and
 * times a whole loop per iteration.
 */
#include "core/register_core_types.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

// Indexed reads and writes in the checked and validated forms, the generic
// subscript, and full loops through the iteration protocol.

namespace {

struct AccessBenchCoreTypes {
    AccessBenchCoreTypes() { register_core_types(); }
    ~AccessBenchCoreTypes() { unregister_core_types(); }
};

void ensure_access_bench_core_types() {
    static AccessBenchCoreTypes core_types;
}

// Element count of the array samples and of the integer range, which keeps the per-element rate in
// BM_IterateLoop comparable across kinds.
constexpr int ACCESS_BENCH_SIZE = 1024;

// Kind 0 is a three-component Vector3, kind 1 is a float array and any other value is an Array,
// both of ACCESS_BENCH_SIZE elements.
Variant access_sample(int p_kind) {
    switch (p_kind) {
        case 0:
            return Vector3(1, 2, 3);
        case 1: {
            PackedFloat32Array floats;
            floats.resize(ACCESS_BENCH_SIZE);
            return floats;
        }
        default: {
            Array array;
            array.resize(ACCESS_BENCH_SIZE);
            return array;
        }
    }
}

const char *const access_kind_names[] = {"Vector3", "PackedFloat32Array", "Array"};

// Number of valid indices for a kind: 3 for the Vector3 and 1024 for both arrays.
int64_t access_count(int p_kind) {
    return p_kind == 0 ? 3 : ACCESS_BENCH_SIZE;
}

void BM_IndexedGet(benchmark::State &state) {
    ensure_access_bench_core_types();
    const Variant base = access_sample(int(state.range(0)));
    const int64_t count = access_count(int(state.range(0)));
    int64_t index = 0;
    bool valid = false;
    bool oob = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(base.get_indexed(index, valid, oob));
        // Wraps without a modulo. With count 3 the index runs 0, 1, 2, 0, 1, … and never goes out
        // of range.
        index = index + 1 == count ? 0 : index + 1;
    }
    // The argument indexes the name table directly, so it must stay in 0..2, which DenseRange(0,
    // 2) guarantees.
    state.SetLabel(access_kind_names[state.range(0)]);
}
BENCHMARK(BM_IndexedGet)->DenseRange(0, 2);

void BM_IndexedSet(benchmark::State &state) {
    ensure_access_bench_core_types();
    Variant base = access_sample(int(state.range(0)));
    const int64_t count = access_count(int(state.range(0)));
    // The same float value is written to every slot, for each of the three kinds.
    const Variant value = 2.5;
    int64_t index = 0;
    bool valid = false;
    bool oob = false;
    for (auto _ : state) {
        base.set_indexed(index, value, valid, oob);
        index = index + 1 == count ? 0 : index + 1;
    }
    // Kept alive once after the loop, so the timed writes cannot be dropped.
    benchmark::DoNotOptimize(base);
    state.SetLabel(access_kind_names[state.range(0)]);
}
BENCHMARK(BM_IndexedSet)->DenseRange(0, 2);

// The compiler's form: the accessor resolved once, the result slot reused.
void BM_IndexedValidatedGet(benchmark::State &state) {
    ensure_access_bench_core_types();
    const Variant base = access_sample(int(state.range(0)));
    const int64_t count = access_count(int(state.range(0)));
    // Resolved once for the base's type. The loop then calls it directly and reuses the same
    // result slot.
    const Variant::IndexedGetterFn getter = Variant::get_member_validated_indexed_getter(base.get_type());
    Variant result = 0.0;
    int64_t index = 0;
    bool oob = false;
    for (auto _ : state) {
        getter(&base, index, &result, &oob);
        benchmark::DoNotOptimize(result);
        index = index + 1 == count ? 0 : index + 1;
    }
    state.SetLabel(access_kind_names[state.range(0)]);
}
BENCHMARK(BM_IndexedValidatedGet)->DenseRange(0, 2);

void BM_GenericSubscriptGet(benchmark::State &state) {
    ensure_access_bench_core_types();
    const Variant base = access_sample(int(state.range(0)));
    // Index 1 is valid for all three kinds, so every call takes the same in-range path.
    const Variant index = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(base.get(index));
    }
    state.SetLabel(access_kind_names[state.range(0)]);
}
BENCHMARK(BM_GenericSubscriptGet)->DenseRange(0, 2);

// One whole loop per iteration, reported per element.
void BM_IterateLoop(benchmark::State &state) {
    ensure_access_bench_core_types();
    // With argument 0 the base is the integer 1024, which iterates 0..1023, as many steps as
    // either array has.
    const Variant base = state.range(0) == 0 ? Variant(int64_t(ACCESS_BENCH_SIZE)) : access_sample(int(state.range(0)));
    for (auto _ : state) {
        Variant counter;
        bool valid = false;
        // The counter is fresh on each outer iteration. The loop ends when iter_init or iter_next
        // reports no more elements, or when valid turns false.
        for (bool more = base.iter_init(counter, valid); more && valid; more = base.iter_next(counter, valid)) {
            benchmark::DoNotOptimize(base.iter_get(counter, valid));
        }
    }
    // Every kind yields 1024 elements per pass, so items processed is iterations × 1024.
    state.SetItemsProcessed(state.iterations() * ACCESS_BENCH_SIZE);
    state.SetLabel(state.range(0) == 0 ? "int range" : access_kind_names[state.range(0)]);
}
BENCHMARK(BM_IterateLoop)->DenseRange(0, 2);

} // namespace
