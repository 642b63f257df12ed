#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

// Counts C heap allocations (the engine allocator sits on them) for the one
// benchmark program that includes this header: it replaces malloc, calloc
// and realloc, so include it from a single source file only.

extern "C" void *__libc_malloc(size_t p_size);
extern "C" void *__libc_calloc(size_t p_count, size_t p_size);
extern "C" void *__libc_realloc(void *p_ptr, size_t p_size);

inline std::atomic<uint64_t> bench_heap_allocations{0};

extern "C" void *malloc(size_t p_size) {
    bench_heap_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(p_size);
}
extern "C" void *calloc(size_t p_count, size_t p_size) {
    bench_heap_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(p_count, p_size);
}
extern "C" void *realloc(void *p_ptr, size_t p_size) {
    bench_heap_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p_ptr, p_size);
}

// Sets the "allocs/call" counter from the count taken before the loop.
inline void bench_report_heap(benchmark::State &state, uint64_t p_before) {
    state.counters["allocs/call"] = double(bench_heap_allocations.load() - p_before) / double(state.iterations());
}
