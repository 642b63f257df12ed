#pragma once

#include "core/error/error_macros.h"

#include <new>
#include <type_traits>

// The one front for every engine allocation: a thin layer over the C allocator
// with an optional 16-byte header and an aligned variant. No state, no statistics.
class Memory {
public:
    // Header of a padded block: byte size, then the element count of array
    // allocations (the word right before the returned address).
    static constexpr size_t SIZE_OFFSET = 0;
    static constexpr size_t ELEMENT_OFFSET = 8;
    static constexpr size_t DATA_OFFSET = 16;

    // p_ensure_zero selects the zero-filled instance (calloc).
    template <bool p_ensure_zero = false>
    static void *alloc_static(size_t p_bytes, bool p_pad_align = false);
    _FORCE_INLINE_ static void *alloc_static_zeroed(size_t p_bytes, bool p_pad_align = false) {
        return alloc_static<true>(p_bytes, p_pad_align);
    }
    static void *realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align = false);
    static void free_static(void *p_ptr, bool p_pad_align = false);

    // p_alignment must be a power of two.
    static void *alloc_aligned_static(size_t p_bytes, size_t p_alignment);
    static void free_aligned_static(void *p_memory);

    static uint64_t get_mem_usage();
    static uint64_t get_mem_max_usage();

    // The element-count word of a padded block.
    _FORCE_INLINE_ static uint64_t *get_element_count_ptr(void *p_ptr) {
        return reinterpret_cast<uint64_t *>(static_cast<uint8_t *>(p_ptr) - DATA_OFFSET + ELEMENT_OFFSET);
    }
    _FORCE_INLINE_ static uint64_t *get_byte_count_ptr(void *p_ptr) {
        return reinterpret_cast<uint64_t *>(static_cast<uint8_t *>(p_ptr) - DATA_OFFSET + SIZE_OFFSET);
    }
};

extern template void *Memory::alloc_static<false>(size_t p_bytes, bool p_pad_align);
extern template void *Memory::alloc_static<true>(size_t p_bytes, bool p_pad_align);

// Object creation in engine memory; the description is ignored. Non-throwing, so a
// failed allocation makes the new-expression yield null instead of constructing.
void *operator new(size_t p_size, const char *p_description) noexcept;
// Object creation through a container's own allocation function.
void *operator new(size_t p_size, void *(*p_allocfunc)(size_t p_size)) noexcept;
// Only reached when a constructor throws; the engine does not throw.
void operator delete(void *p_mem, const char *p_description);
void operator delete(void *p_mem, void *(*p_allocfunc)(size_t p_size));

// The engine allocator as a container allocator.
class DefaultAllocator {
public:
    _FORCE_INLINE_ static void *alloc(size_t p_memory) { return Memory::alloc_static(p_memory, false); }
    _FORCE_INLINE_ static void free(void *p_ptr) { Memory::free_static(p_ptr, false); }
};

// Hooks run after an object is created with memnew and before it is deleted
// with memdelete. Plain types get these no-ops; the object model declares
// `void postinitialize_handler(Object *)` and `bool predelete_handler(Object *)`,
// which overload resolution prefers for classes derived from Object.
_ALWAYS_INLINE_ void postinitialize_handler(void *) {}
_ALWAYS_INLINE_ bool predelete_handler(void *) {
    return true;
}

template <typename T>
_ALWAYS_INLINE_ T *_post_initialize(T *p_obj) {
    postinitialize_handler(p_obj);
    return p_obj;
}

// Variadic so that template arguments with commas need no extra parentheses.
#define memnew(...) _post_initialize(::new ("") __VA_ARGS__)

#define memnew_allocator(m_class, m_allocator) _post_initialize(::new (m_allocator::alloc) m_class)

#define memnew_placement(m_placement, ...) _post_initialize(::new (m_placement) __VA_ARGS__)

#define memalloc(m_size) Memory::alloc_static(m_size)
#define memrealloc(m_mem, m_size) Memory::realloc_static(m_mem, m_size)
#define memfree(m_mem) Memory::free_static(m_mem)

template <typename T>
void memdelete(T *p_class) {
    if (!predelete_handler(p_class)) {
        return; // The object refused deletion.
    }
    if constexpr (!std::is_trivially_destructible_v<T>) {
        p_class->~T();
    }
    Memory::free_static(p_class, false);
}

template <typename T, typename A>
void memdelete_allocator(T *p_class) {
    if (!predelete_handler(p_class)) {
        return;
    }
    if constexpr (!std::is_trivially_destructible_v<T>) {
        p_class->~T();
    }
    A::free(p_class);
}

#define memdelete_notnull(m_v)                                                                                         \
    if (m_v) {                                                                                                         \
        memdelete(m_v);                                                                                                \
    } else                                                                                                             \
        ((void)0)

// Arrays keep their element count in the header word right before the first element.
template <typename T>
T *memnew_arr_template(size_t p_elements) {
    // Refuse counts whose byte size would wrap around.
    ERR_FAIL_COND_V(p_elements > SIZE_MAX / sizeof(T), nullptr);
    void *mem = Memory::alloc_static(sizeof(T) * p_elements, true);
    ERR_FAIL_NULL_V(mem, nullptr);
    *Memory::get_element_count_ptr(mem) = p_elements;
    T *elems = static_cast<T *>(mem);
    if constexpr (!std::is_trivially_constructible_v<T>) {
        for (size_t i = 0; i < p_elements; i++) {
            ::new (&elems[i]) T;
        }
    }
    return elems;
}

#define memnew_arr(m_class, m_count) memnew_arr_template<m_class>(m_count)

// Number of elements of an array made by memnew_arr.
template <typename T>
size_t memarr_len(const T *p_class) {
    return size_t(*Memory::get_element_count_ptr(const_cast<T *>(p_class)));
}

template <typename T>
void memdelete_arr(T *p_class) {
    if constexpr (!std::is_trivially_destructible_v<T>) {
        const uint64_t elem_count = *Memory::get_element_count_ptr(p_class);
        for (uint64_t i = 0; i < elem_count; i++) {
            p_class[i].~T();
        }
    }
    Memory::free_static(p_class, true);
}
