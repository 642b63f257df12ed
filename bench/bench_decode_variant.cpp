/*
 * Builds a mixed Array of a million values and a PackedFloat64Array of the same length, and turns
 * each into bytes with encode_variant before timing starts. It then times decode_variant over
 * those bytes. The mixed array is also timed the other way, encoded into a buffer that is already
 * the right size. Core types are registered once through a function-local static, and each
 * benchmark calls decode_bench_setup before it makes any Variant.
 */
#include "core/io/marshalls.h"
#include "core/register_core_types.h"

#include <benchmark/benchmark.h>

#include <vector>

// Decoding (and encoding) one Array of 10^6 values in the binary value
// encoding: ints, floats and short strings in turn; and a PackedFloat64Array
// of the same length, which is one copy.

namespace {

struct DecodeBenchCoreTypes {
    DecodeBenchCoreTypes() { register_core_types(); }
    ~DecodeBenchCoreTypes() { unregister_core_types(); }
};

// The static is built on the first call and torn down at exit, so registration runs once however
// many benchmarks call this.
void decode_bench_setup() {
    static DecodeBenchCoreTypes core_types;
}

constexpr int DECODE_BENCH_COUNT = 1000000;

Array decode_bench_mixed_array() {
    Array array;
    array.resize(DECODE_BENCH_COUNT);
    for (int i = 0; i < DECODE_BENCH_COUNT; i++) {
        // The index picks the type in turn: i = 4 gives the float 1.0, i = 5 the string "s5", and
        // i = 6 the int 42.
        switch (i % 3) {
            case 0:
                array[i] = int64_t(i) * 7;
                break;
            case 1:
                array[i] = double(i) * 0.25;
                break;
            default:
                array[i] = "s" + itos(i % 100);
                break;
        }
    }
    return array;
}

std::vector<uint8_t> decode_bench_encode(const Variant &p_value) {
    int len = 0;
    // A null buffer makes this a sizing pass: len comes back as the byte count, which sizes the
    // vector for the second call that writes.
    encode_variant(p_value, nullptr, len);
    std::vector<uint8_t> bytes(static_cast<size_t>(len));
    encode_variant(p_value, bytes.data(), len);
    return bytes;
}

void BM_DecodeMixedArray(benchmark::State &state) {
    decode_bench_setup();
    const std::vector<uint8_t> bytes = decode_bench_encode(decode_bench_mixed_array());
    for (auto _ : state) {
        Variant value;
        decode_variant(value, bytes.data(), int(bytes.size()));
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * DECODE_BENCH_COUNT);
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeMixedArray)->Unit(benchmark::kMillisecond);

void BM_EncodeMixedArray(benchmark::State &state) {
    decode_bench_setup();
    const Variant array = decode_bench_mixed_array();
    std::vector<uint8_t> bytes = decode_bench_encode(array);
    for (auto _ : state) {
        int len = 0;
        // The sizing pass sits inside the timed loop, so this timing covers both passes, not the
        // write alone.
        encode_variant(array, nullptr, len);
        encode_variant(array, bytes.data(), len);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * DECODE_BENCH_COUNT);
}
BENCHMARK(BM_EncodeMixedArray)->Unit(benchmark::kMillisecond);

void BM_DecodePackedFloat64Array(benchmark::State &state) {
    decode_bench_setup();
    PackedFloat64Array floats;
    floats.resize(DECODE_BENCH_COUNT);
    for (int i = 0; i < DECODE_BENCH_COUNT; i++) {
        floats.set(i, i * 0.5);
    }
    const std::vector<uint8_t> bytes = decode_bench_encode(floats);
    for (auto _ : state) {
        Variant value;
        decode_variant(value, bytes.data(), int(bytes.size()));
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * DECODE_BENCH_COUNT);
}
BENCHMARK(BM_DecodePackedFloat64Array)->Unit(benchmark::kMillisecond);

} // namespace
