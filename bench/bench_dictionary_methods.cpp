/*
 * Each benchmark registers core types once through a function-local static, builds the same
 * 64-entry Dictionary and reads key 17 through its own path, so the three timings differ only in
 * how get is reached.
 */
#include "core/register_core_types.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

// Dictionary.get of a present key by name (Variant::callp: the method
// lookup, default selection and result wrapping of a script call), against
// the validated entry a compiled script keeps and a direct C++ call.

namespace {

struct DictionaryBenchCoreTypes {
    DictionaryBenchCoreTypes() { register_core_types(); }
    ~DictionaryBenchCoreTypes() { unregister_core_types(); }
};

void dictionary_bench_core_types() {
    static DictionaryBenchCoreTypes core_types;
}

Dictionary dictionary_bench_filled() {
    Dictionary dictionary;
    for (int i = 0; i < 64; i++) {
        // Keys 0 to 63 map to twice themselves, so key 17 is present and every get returns 34,
        // never the fallback.
        dictionary[int64_t(i)] = i * 2;
    }
    return dictionary;
}

void BM_DictionaryGetCallp(benchmark::State &state) {
    dictionary_bench_core_types();
    Variant base = dictionary_bench_filled();
    const StringName get("get");
    const Variant key = int64_t(17);
    // Only the key is passed here; the validated and direct forms below pass a null Variant
    // fallback themselves as the second argument.
    const Variant *args[] = {&key};
    Variant result;
    Callable::CallError error;
    for (auto _ : state) {
        base.callp(get, args, 1, result, error);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_DictionaryGetCallp);

void BM_DictionaryGetValidated(benchmark::State &state) {
    dictionary_bench_core_types();
    // Looked up once before the loop, so only the call through the returned function pointer is
    // timed.
    const Variant::ValidatedBuiltInMethod get = Variant::get_validated_builtin_method(Variant::DICTIONARY, "get");
    Variant base = dictionary_bench_filled();
    const Variant key = int64_t(17);
    const Variant fallback;
    const Variant *args[] = {&key, &fallback};
    Variant result;
    for (auto _ : state) {
        get(&base, args, 2, &result);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_DictionaryGetValidated);

void BM_DictionaryGetDirect(benchmark::State &state) {
    dictionary_bench_core_types();
    const Dictionary dictionary = dictionary_bench_filled();
    const Variant key = int64_t(17);
    const Variant fallback;
    for (auto _ : state) {
        Variant result = dictionary.get(key, fallback);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_DictionaryGetDirect);

} // namespace
