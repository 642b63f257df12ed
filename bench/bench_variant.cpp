/*
 * Times constructing and copying an engine Variant from int64_t, double, Vector3 and String, each
 * beside a std::variant built from an equal payload. The templated benchmarks draw their value
 * from sample_value<T>. The String cases are separate functions because sample_value has no String
 * form. Every engine benchmark first calls ensure_core_types, which registers the core types once
 * through a function-local static. The std::variant benchmarks skip that step.
 */
#include "core/register_core_types.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <string>
#include <variant>

// Variant construction and copy of int, float, String and Vector3, each beside
// std::variant over the same kinds of payload.

namespace {

using StdValue = std::variant<std::monostate, int64_t, double, std::string, Vector3>;

// Registers the core types when built and unregisters them when destroyed, so the static in
// ensure_core_types ties both to program start-up and exit.
struct CoreTypes {
    CoreTypes() { register_core_types(); }
    ~CoreTypes() { unregister_core_types(); }
};

// The static is built on the first call only, so later benchmarks pay nothing here. Teardown runs
// at program exit.
void ensure_core_types() {
    static CoreTypes core_types;
}

// The primary template is declared but never defined, so only the int64_t, double and Vector3
// specializations below can be used. Any other T fails at link time.
template <typename T>
T sample_value();
template <>
int64_t sample_value<int64_t>() {
    return 123456789;
}
template <>
double sample_value<double>() {
    return 3.25;
}
template <>
Vector3 sample_value<Vector3>() {
    return Vector3(1, 2, 3);
}

template <typename T>
void BM_VariantConstruct(benchmark::State &state) {
    ensure_core_types();
    // The value is made before the loop, so only the Variant construction is timed.
    const T value = sample_value<T>();
    for (auto _ : state) {
        Variant v(value);
        benchmark::DoNotOptimize(v);
    }
}

template <typename T>
void BM_StdVariantConstruct(benchmark::State &state) {
    const T value = sample_value<T>();
    for (auto _ : state) {
        StdValue v(value);
        benchmark::DoNotOptimize(v);
    }
}

template <typename T>
void BM_VariantCopy(benchmark::State &state) {
    ensure_core_types();
    // The source is built once, and the loop times only the copy of a Variant that already holds a
    // T.
    const Variant source(sample_value<T>());
    for (auto _ : state) {
        Variant copy(source);
        benchmark::DoNotOptimize(copy);
    }
}

template <typename T>
void BM_StdVariantCopy(benchmark::State &state) {
    const StdValue source(sample_value<T>());
    for (auto _ : state) {
        StdValue copy(source);
        benchmark::DoNotOptimize(copy);
    }
}

// Strings: a shared buffer against std::string's own copy (beyond the small
// string buffer, so both allocate on construction).
const char *const sample_text = "a text long enough to leave the small-string buffer";

void BM_VariantConstructString(benchmark::State &state) {
    ensure_core_types();
    // The String exists before timing, so each iteration times only wrapping it in a Variant.
    const String text(sample_text);
    for (auto _ : state) {
        Variant v(text);
        benchmark::DoNotOptimize(v);
    }
}

void BM_StdVariantConstructString(benchmark::State &state) {
    // This std::string holds the same text, so the std::variant construction below copies the
    // whole string each time.
    const std::string text(sample_text);
    for (auto _ : state) {
        StdValue v(text);
        benchmark::DoNotOptimize(v);
    }
}

void BM_VariantCopyString(benchmark::State &state) {
    ensure_core_types();
    // Braces are needed here: with parentheses this line would parse as the declaration of a
    // function named source.
    const Variant source{String(sample_text)};
    for (auto _ : state) {
        Variant copy(source);
        benchmark::DoNotOptimize(copy);
    }
}

void BM_StdVariantCopyString(benchmark::State &state) {
    // Braces for the same reason, to avoid a function declaration.
    const StdValue source{std::string(sample_text)};
    for (auto _ : state) {
        StdValue copy(source);
        benchmark::DoNotOptimize(copy);
    }
}

} // namespace

// Each engine benchmark is registered directly before its std::variant counterpart, so the two
// appear side by side in the results.
BENCHMARK_TEMPLATE(BM_VariantConstruct, int64_t);
BENCHMARK_TEMPLATE(BM_StdVariantConstruct, int64_t);
BENCHMARK_TEMPLATE(BM_VariantConstruct, double);
BENCHMARK_TEMPLATE(BM_StdVariantConstruct, double);
BENCHMARK_TEMPLATE(BM_VariantConstruct, Vector3);
BENCHMARK_TEMPLATE(BM_StdVariantConstruct, Vector3);
BENCHMARK(BM_VariantConstructString);
BENCHMARK(BM_StdVariantConstructString);

BENCHMARK_TEMPLATE(BM_VariantCopy, int64_t);
BENCHMARK_TEMPLATE(BM_StdVariantCopy, int64_t);
BENCHMARK_TEMPLATE(BM_VariantCopy, double);
BENCHMARK_TEMPLATE(BM_StdVariantCopy, double);
BENCHMARK_TEMPLATE(BM_VariantCopy, Vector3);
BENCHMARK_TEMPLATE(BM_StdVariantCopy, Vector3);
BENCHMARK(BM_VariantCopyString);
BENCHMARK(BM_StdVariantCopyString);
