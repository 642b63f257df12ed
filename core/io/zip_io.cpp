#include "core/io/zip_io.h"

#include "core/os/memory.h"

#include <cstring>

void *zipio_alloc(void *p_opaque, unsigned int p_items, unsigned int p_size) {
    const size_t size = size_t(p_items) * size_t(p_size);
    void *ptr = Memory::alloc_static(size);
    if (ptr) {
        std::memset(ptr, 0, size);
    }
    return ptr;
}

void zipio_free(void *p_opaque, void *p_address) {
    Memory::free_static(p_address);
}
