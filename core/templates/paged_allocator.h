#pragma once

#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/spin_lock.h"

#include <cstdio>
#include <type_traits>
#include <typeinfo>

// Pool of fixed-size items allocated a page (block) at a time. Freed items go
// back to one free list and are handed out again most recently freed first.
// The thread-safe form guards its bookkeeping with a spin lock; items are
// constructed and destroyed outside the lock.
template <typename T, bool thread_safe = false, uint32_t DEFAULT_PAGE_SIZE = 4096>
class PagedAllocator {
    T **page_pool = nullptr;
    T ***available_pool = nullptr;
    uint32_t pages_allocated = 0;
    uint32_t allocs_available = 0;
    uint32_t page_shift = 0;
    uint32_t page_mask = 0;
    uint32_t page_size = 0;
    SpinLock spin_lock;

    _FORCE_INLINE_ void _lock() const {
        if constexpr (thread_safe) {
            spin_lock.lock();
        }
    }
    _FORCE_INLINE_ void _unlock() const {
        if constexpr (thread_safe) {
            spin_lock.unlock();
        }
    }

    // Holds the lock for a scope (only in the thread-safe form).
    struct ScopedLock {
        const PagedAllocator &allocator;
        explicit ScopedLock(const PagedAllocator &p_allocator) : allocator(p_allocator) { allocator._lock(); }
        ~ScopedLock() { allocator._unlock(); }
    };

    // Adds one block and puts its items, in order, on the (empty) free list.
    void _add_page() {
        static_assert(alignof(T) <= 16, "Pages keep the allocator's 16-byte alignment.");
        T **new_page_pool = static_cast<T **>(Memory::realloc_static(page_pool, sizeof(T *) * (pages_allocated + 1)));
        CRASH_COND(new_page_pool == nullptr);
        page_pool = new_page_pool;
        T ***new_available_pool =
            static_cast<T ***>(Memory::realloc_static(available_pool, sizeof(T **) * (pages_allocated + 1)));
        CRASH_COND(new_available_pool == nullptr);
        available_pool = new_available_pool;

        T *page = static_cast<T *>(Memory::alloc_static(sizeof(T) * size_t(page_size)));
        T **free_list = static_cast<T **>(Memory::alloc_static(sizeof(T *) * size_t(page_size)));
        CRASH_COND(page == nullptr || free_list == nullptr);
        page_pool[pages_allocated] = page;
        available_pool[pages_allocated] = free_list;

        // The free list is empty here, so the new items fill its first positions.
        for (uint32_t i = 0; i < page_size; i++) {
            _free_slot(i) = page + i;
        }
        allocs_available += page_size;
        pages_allocated++;
    }

    // Position p_index of the free list, which spans one array per block.
    _FORCE_INLINE_ T *&_free_slot(uint32_t p_index) {
        return available_pool[p_index >> page_shift][p_index & page_mask];
    }

    void _reset(bool p_allow_unfreed) {
        if (!p_allow_unfreed) {
            ERR_FAIL_COND(allocs_available < pages_allocated * page_size);
        }
        if (page_pool == nullptr) {
            return;
        }
        for (uint32_t page = 0; page < pages_allocated; page++) {
            Memory::free_static(page_pool[page]);
            Memory::free_static(available_pool[page]);
        }
        Memory::free_static(page_pool);
        Memory::free_static(available_pool);
        page_pool = nullptr;
        available_pool = nullptr;
        pages_allocated = 0;
        allocs_available = 0;
    }

public:
    // Takes an item from the free list (adding a block when none is left) and
    // constructs it in place; without arguments a plain item reads as zero.
    template <typename... Args>
    T *alloc(Args &&...p_args) {
        T *item;
        {
            ScopedLock lock(*this);
            if (unlikely(allocs_available == 0)) {
                _add_page();
            }
            item = _free_slot(--allocs_available);
        }
        return ::new (item) T(std::forward<Args>(p_args)...);
    }

    void free(T *p_mem) {
        p_mem->~T();
        ScopedLock lock(*this);
        _free_slot(allocs_available++) = p_mem;
    }

    // Frees every block; refused while items are out unless p_allow_unfreed,
    // in which case items still out are dropped without being destroyed.
    void reset(bool p_allow_unfreed = false) {
        ScopedLock lock(*this);
        _reset(p_allow_unfreed);
    }

    bool is_configured() const {
        ScopedLock lock(*this);
        return page_size > 0;
    }

    // Sets the number of items per block (rounded up to a power of two).
    void configure(uint32_t p_page_size) {
        ScopedLock lock(*this);
        ERR_FAIL_COND(page_pool != nullptr);
        ERR_FAIL_COND(p_page_size == 0);
        page_size = next_power_of_2(p_page_size);
        page_mask = page_size - 1;
        page_shift = uint32_t(get_shift_from_power_of_2(page_size));
    }

    uint32_t get_pages_allocated() const {
        ScopedLock lock(*this);
        return pages_allocated;
    }

    explicit PagedAllocator(uint32_t p_page_size = DEFAULT_PAGE_SIZE) { configure(p_page_size); }

    PagedAllocator(const PagedAllocator &) = delete;
    PagedAllocator &operator=(const PagedAllocator &) = delete;

    ~PagedAllocator() {
        ScopedLock lock(*this);
        if (allocs_available >= pages_allocated * page_size) {
            _reset(false);
            return;
        }
        // Items still in use may be referenced: keep the blocks.
        if (CoreGlobals::leak_reporting_enabled) {
            char text[512];
            snprintf(text, sizeof(text), "Pages in use exist at exit in PagedAllocator: %s", typeid(T).name());
            ERR_PRINT(text);
        }
    }
};
