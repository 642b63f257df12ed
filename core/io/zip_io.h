#pragma once

#include <cstdint>

// Allocation callbacks that route zlib's and minizip's memory through the engine allocator.
void *zipio_alloc(void *p_opaque, unsigned int p_items, unsigned int p_size);
void zipio_free(void *p_opaque, void *p_address);
