#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

// Caps the address space of this process a little above what it maps now, so
// that the next large allocation fails. Only for death tests: it is never undone.
inline bool cap_address_space(size_t p_headroom) {
    FILE *f = fopen("/proc/self/statm", "r");
    if (!f) {
        return false;
    }
    unsigned long pages = 0;
    const int read = fscanf(f, "%lu", &pages);
    fclose(f);
    if (read != 1) {
        return false;
    }
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + p_headroom;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// The sanitizers' allocators abort on a failed mapping instead of returning null.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_WITHOUT_FAILING_ALLOCATOR() GTEST_SKIP() << "The sanitizer's allocator cannot fail softly."
#else
#define SKIP_WITHOUT_FAILING_ALLOCATOR() ((void)0)
#endif
