/*
 * Times two packed-array methods called through pointers fetched once with
 * Variant::get_validated_builtin_method, each call handing over the base Variant, an argument
 * array and a result Variant directly. Core types are registered on first use by a function-local
 * static and unregistered at exit. The two sort benches sort identical seeded data and differ only
 * in what runs inside the timed region.
 */
#include "core/register_core_types.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_internal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

// Packed-array methods reached the way compiled scripts reach them, through
// the validated entry: sorting 10^6 floats (against std::sort on the same
// data) and reading a 32-bit number at each of 10^6 byte offsets.

namespace {

struct PackedBenchCoreTypes {
    PackedBenchCoreTypes() { register_core_types(); }
    ~PackedBenchCoreTypes() { unregister_core_types(); }
};

void packed_bench_setup() {
    // A function-local static is built on the first call only, so each bench may call this freely,
    // and it is destroyed at program exit.
    static PackedBenchCoreTypes core_types;
}

constexpr int PACKED_BENCH_COUNT = 1000000;

std::vector<float> packed_bench_floats() {
    // The fixed seed makes every call return the same 10^6 values.
    std::mt19937 random(42);
    std::uniform_real_distribution<float> distribution(-1e6f, 1e6f);
    std::vector<float> values(PACKED_BENCH_COUNT);
    for (float &value : values) {
        value = distribution(random);
    }
    return values;
}

void BM_PackedFloat32ArraySort(benchmark::State &state) {
    packed_bench_setup();
    const std::vector<float> source = packed_bench_floats();
    const Variant::ValidatedBuiltInMethod sort =
        Variant::get_validated_builtin_method(Variant::PACKED_FLOAT32_ARRAY, "sort");
    PackedFloat32Array unsorted;
    unsorted.resize(PACKED_BENCH_COUNT);
    std::copy(source.begin(), source.end(), unsorted.ptrw());
    for (auto _ : state) {
        state.PauseTiming();
        // The sort gets no result pointer, so it works on the array inside the Variant. A fresh
        // unsorted copy is made each iteration, with timing paused.
        Variant array = PackedFloat32Array(unsorted.duplicate());
        state.ResumeTiming();
        sort(&array, nullptr, 0, nullptr);
        benchmark::DoNotOptimize(array);
    }
    state.SetItemsProcessed(state.iterations() * PACKED_BENCH_COUNT);
}
BENCHMARK(BM_PackedFloat32ArraySort)->Unit(benchmark::kMillisecond);

void BM_StdSortFloats(benchmark::State &state) {
    const std::vector<float> source = packed_bench_floats();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<float> values = source;
        state.ResumeTiming();
        std::sort(values.begin(), values.end());
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * PACKED_BENCH_COUNT);
}
BENCHMARK(BM_StdSortFloats)->Unit(benchmark::kMillisecond);

void BM_PackedByteArrayDecodeU32(benchmark::State &state) {
    packed_bench_setup();
    PackedByteArray bytes;
    // The three spare bytes let the last read, at offset 999,999, cover bytes 999,999 to
    // 1,000,002, all inside the array.
    bytes.resize(PACKED_BENCH_COUNT + 3);
    for (int i = 0; i < bytes.size(); i++) {
        // Byte i is i*31 truncated to 8 bits, e.g. i = 9 gives 279, stored as 23.
        bytes.set(i, uint8_t(i * 31));
    }
    Variant base = bytes;
    const Variant::ValidatedBuiltInMethod decode =
        Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, "decode_u32");
    Variant offset = int64_t(0);
    const Variant *args[] = {&offset};
    // Created as an int so that reading it back through VariantInternal::get<int64_t> matches its
    // type.
    Variant result = int64_t(0);
    for (auto _ : state) {
        int64_t sum = 0;
        // The offset Variant's integer is overwritten in place, so no Variant is built per call.
        // Summing the results keeps them live.
        for (int64_t i = 0; i < PACKED_BENCH_COUNT; i++) {
            *VariantInternal::get<int64_t>(&offset) = i;
            decode(&base, args, 1, &result);
            sum += *VariantInternal::get<int64_t>(&result);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * PACKED_BENCH_COUNT);
}
BENCHMARK(BM_PackedByteArrayDecodeU32)->Unit(benchmark::kMillisecond);

} // namespace
