/*
 * Compares the engine Vector, LocalVector and std::vector on three things: push_back with growth,
 * copying then writing, and copying for a read only, each at 1000 and 1,000,000 elements. Each
 * std::vector benchmark repeats the engine case's steps. Vector copies share one buffer until a
 * write, so the copy-then-write cases show where that sharing ends.
 */
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

// push_back of n integers into an empty array, growth included.
static void BM_Vector_PushBack(benchmark::State &state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        // A fresh empty vector each iteration means every reallocation during growth is timed.
        Vector<int64_t> v;
        for (int64_t i = 0; i < n; i++) {
            v.push_back(i);
        }
        benchmark::DoNotOptimize(v.ptr());
    }
    // Reported per pushed element: iterations × n.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Vector_PushBack)->Arg(1000)->Arg(1000000);

static void BM_StdVector_PushBack(benchmark::State &state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        std::vector<int64_t> v;
        for (int64_t i = 0; i < n; i++) {
            v.push_back(i);
        }
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdVector_PushBack)->Arg(1000)->Arg(1000000);

static void BM_LocalVector_PushBack(benchmark::State &state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        LocalVector<int64_t> v;
        for (int64_t i = 0; i < n; i++) {
            v.push_back(i);
        }
        benchmark::DoNotOptimize(v.ptr());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LocalVector_PushBack)->Arg(1000)->Arg(1000000);

// Copy of an n-element array followed by one write, which is where the
// copy-on-write array pays for the copy.
static void BM_Vector_CopyThenWrite(benchmark::State &state) {
    const int64_t n = state.range(0);
    Vector<int64_t> source;
    // Only the size matters here, not the contents.
    source.resize(n);
    for (auto _ : state) {
        Vector<int64_t> copy = source;
        // This first write through write makes the copy take its own buffer. The index 0 needs n ≥
        // 1, which both arguments satisfy.
        copy.write[0] = 1;
        benchmark::DoNotOptimize(copy.ptr());
    }
    // Reported as n × 8 bytes per iteration. For n = 1000 that is 8000 bytes.
    state.SetBytesProcessed(state.iterations() * n * int64_t(sizeof(int64_t)));
}
BENCHMARK(BM_Vector_CopyThenWrite)->Arg(1000)->Arg(1000000);

static void BM_StdVector_CopyThenWrite(benchmark::State &state) {
    const int64_t n = state.range(0);
    std::vector<int64_t> source(static_cast<size_t>(n));
    for (auto _ : state) {
        // std::vector copies every element here, before any write.
        std::vector<int64_t> copy = source;
        copy[0] = 1;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * n * int64_t(sizeof(int64_t)));
}
BENCHMARK(BM_StdVector_CopyThenWrite)->Arg(1000)->Arg(1000000);

// A copy that is only read shares the buffer: no element is copied.
static void BM_Vector_CopyReadOnly(benchmark::State &state) {
    const int64_t n = state.range(0);
    Vector<int64_t> source;
    source.resize(n);
    for (auto _ : state) {
        Vector<int64_t> copy = source;
        // Reads the last element, which does not cause a copy.
        benchmark::DoNotOptimize(copy[n - 1]);
    }
}
BENCHMARK(BM_Vector_CopyReadOnly)->Arg(1000)->Arg(1000000);

static void BM_StdVector_CopyReadOnly(benchmark::State &state) {
    const int64_t n = state.range(0);
    std::vector<int64_t> source(static_cast<size_t>(n));
    for (auto _ : state) {
        std::vector<int64_t> copy = source;
        benchmark::DoNotOptimize(copy[static_cast<size_t>(n - 1)]);
    }
}
BENCHMARK(BM_StdVector_CopyReadOnly)->Arg(1000)->Arg(1000000);
