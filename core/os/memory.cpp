#include "core/os/memory.h"

#include <cstdlib>

template <bool p_ensure_zero>
void *Memory::alloc_static(size_t p_bytes, bool p_pad_align) {
    // A byte count so large that the header would wrap around is an allocation failure.
    const bool overflow = p_pad_align && p_bytes > SIZE_MAX - DATA_OFFSET;
    const size_t total = p_bytes + (p_pad_align ? DATA_OFFSET : 0);

    void *mem = nullptr;
    if (!overflow) {
        if constexpr (p_ensure_zero) {
            mem = calloc(1, total);
        } else {
            mem = malloc(total);
        }
    }
    ERR_FAIL_NULL_V(mem, nullptr);

    if (p_pad_align) {
        uint8_t *s8 = static_cast<uint8_t *>(mem);
        *reinterpret_cast<uint64_t *>(s8 + SIZE_OFFSET) = p_bytes;
        return s8 + DATA_OFFSET;
    }
    return mem;
}

template void *Memory::alloc_static<false>(size_t p_bytes, bool p_pad_align);
template void *Memory::alloc_static<true>(size_t p_bytes, bool p_pad_align);

void *Memory::realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align) {
    if (p_memory == nullptr) {
        return alloc_static(p_bytes, p_pad_align);
    }

    if (p_pad_align) {
        uint8_t *mem = static_cast<uint8_t *>(p_memory) - DATA_OFFSET;
        if (p_bytes == 0) {
            free(mem);
            return nullptr;
        }
        // On failure the old block stays allocated and owned by the caller.
        if (p_bytes > SIZE_MAX - DATA_OFFSET) {
            mem = nullptr;
        } else {
            mem = static_cast<uint8_t *>(realloc(mem, p_bytes + DATA_OFFSET));
        }
        ERR_FAIL_NULL_V(mem, nullptr);
        // The element-count word travels with the reallocation.
        *reinterpret_cast<uint64_t *>(mem + SIZE_OFFSET) = p_bytes;
        return mem + DATA_OFFSET;
    }

    void *mem = realloc(p_memory, p_bytes);
    ERR_FAIL_COND_V(mem == nullptr && p_bytes > 0, nullptr);
    return mem;
}

void Memory::free_static(void *p_ptr, bool p_pad_align) {
    ERR_FAIL_NULL(p_ptr);
    uint8_t *mem = static_cast<uint8_t *>(p_ptr);
    if (p_pad_align) {
        mem -= DATA_OFFSET;
    }
    free(mem);
}

void *Memory::alloc_aligned_static(size_t p_bytes, size_t p_alignment) {
    // The distance to the system block is stored in the 4 bytes before the returned address.
    if (p_bytes > SIZE_MAX - p_alignment - 3 || p_alignment == 0 || (p_alignment & (p_alignment - 1)) != 0) {
        return nullptr;
    }
    void *p1 = malloc(p_bytes + p_alignment - 1 + sizeof(uint32_t));
    if (p1 == nullptr) {
        return nullptr;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(p1);
    const uintptr_t aligned = (start + sizeof(uint32_t) + p_alignment - 1) & ~uintptr_t(p_alignment - 1);
    void *p2 = reinterpret_cast<void *>(aligned);
    const uint32_t distance = uint32_t(aligned - start);
    memcpy(static_cast<uint8_t *>(p2) - sizeof(uint32_t), &distance, sizeof(uint32_t));
    return p2;
}

void Memory::free_aligned_static(void *p_memory) {
    uint32_t distance;
    memcpy(&distance, static_cast<uint8_t *>(p_memory) - sizeof(uint32_t), sizeof(uint32_t));
    free(static_cast<uint8_t *>(p_memory) - distance);
}

uint64_t Memory::get_mem_usage() {
    return 0;
}

uint64_t Memory::get_mem_max_usage() {
    return 0;
}

void *operator new(size_t p_size, const char *p_description) noexcept {
    return Memory::alloc_static(p_size, false);
}

void *operator new(size_t p_size, void *(*p_allocfunc)(size_t p_size)) noexcept {
    return p_allocfunc(p_size);
}

void operator delete(void *p_mem, const char *p_description) {
    Memory::free_static(p_mem, false);
}

void operator delete(void *p_mem, void *(*p_allocfunc)(size_t p_size)) {
    // The allocator's own free is not known here; the engine does not throw from constructors.
    (void)p_mem;
    (void)p_allocfunc;
}
