#include "core/os/memory.h"

#include <cstdlib>

namespace memory_impl {

// Writes the byte count into a fresh or moved header and returns the caller's address behind it.
void *finish_header(void *p_block, size_t p_bytes) {
    uint8_t *header = static_cast<uint8_t *>(p_block);
    const uint64_t recorded = p_bytes;
    memcpy(header + Memory::SIZE_OFFSET, &recorded, sizeof(recorded));
    return header + Memory::DATA_OFFSET;
}

} // namespace memory_impl

template <bool p_ensure_zero>
void *Memory::alloc_static(size_t p_bytes, bool p_pad_align) {
    const size_t header = p_pad_align ? DATA_OFFSET : 0;
    // A byte count so large that the header would wrap around is an allocation failure.
    void *mem = nullptr;
    if (p_bytes <= SIZE_MAX - header) {
        mem = p_ensure_zero ? calloc(1, p_bytes + header) : malloc(p_bytes + header);
    }
    ERR_FAIL_NULL_V(mem, nullptr);
    return p_pad_align ? memory_impl::finish_header(mem, p_bytes) : mem;
}

template void *Memory::alloc_static<false>(size_t p_bytes, bool p_pad_align);
template void *Memory::alloc_static<true>(size_t p_bytes, bool p_pad_align);

void *Memory::realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align) {
    if (p_memory == nullptr) {
        return alloc_static(p_bytes, p_pad_align);
    }

    if (p_pad_align) {
        void *block = static_cast<uint8_t *>(p_memory) - DATA_OFFSET;
        if (p_bytes == 0) {
            free(block);
            return nullptr;
        }
        // On failure the old block stays allocated and owned by the caller.
        void *mem = p_bytes <= SIZE_MAX - DATA_OFFSET ? realloc(block, p_bytes + DATA_OFFSET) : nullptr;
        ERR_FAIL_NULL_V(mem, nullptr);
        return memory_impl::finish_header(mem, p_bytes);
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
    // The block holds the bytes, the worst-case shift to the alignment and the 4-byte distance
    // back to its start, which sits just before the returned address.
    constexpr size_t distance_size = sizeof(uint32_t);
    const bool power_of_two = p_alignment != 0 && (p_alignment & (p_alignment - 1)) == 0;
    if (!power_of_two || p_bytes > SIZE_MAX - (p_alignment - 1) - distance_size) {
        return nullptr;
    }
    uint8_t *block = static_cast<uint8_t *>(malloc(p_bytes + (p_alignment - 1) + distance_size));
    if (block == nullptr) {
        return nullptr;
    }
    const uintptr_t earliest = reinterpret_cast<uintptr_t>(block) + distance_size;
    const uintptr_t aligned = (earliest + p_alignment - 1) & (0 - uintptr_t(p_alignment));
    uint8_t *user = block + (aligned - reinterpret_cast<uintptr_t>(block));
    const uint32_t distance = uint32_t(user - block);
    memcpy(user - distance_size, &distance, distance_size);
    return user;
}

void Memory::free_aligned_static(void *p_memory) {
    uint8_t *user = static_cast<uint8_t *>(p_memory);
    uint32_t distance = 0;
    memcpy(&distance, user - sizeof(uint32_t), sizeof(uint32_t));
    free(user - distance);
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
