#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/string/print_string.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/templates/rid_alloc.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <type_traits>
#include <typeinfo>

// Hands out RIDs for records kept in fixed chunks. A handle is the slot index
// (low 32 bits) and a validator (high 32 bits); the slot keeps the validator
// of its current owner, so stale and forged handles resolve to null.
//
// A slot's validator is all ones while free, the owner's validator with the
// top bit set while reserved but not yet initialised, and the plain validator
// while live. Chunk and free-list tables are sized once and never move, so a
// record's address is fixed for the allocator's life and lookups take no
// lock, even in the thread-safe form (only allocation and release lock).
template <typename T, bool THREAD_SAFE = false>
class RID_Alloc : public RID_AllocBase {
    static constexpr uint32_t FREE_VALIDATOR = 0xFFFFFFFFu;
    static constexpr uint32_t UNINITIALIZED_BIT = 0x80000000u;

    struct Slot {
        alignas(T) unsigned char record[sizeof(T)];
        // Atomic so that a lookup racing a release on another thread reads a
        // whole value; on x86 a relaxed load is a plain move.
        std::atomic<uint32_t> validator;

        T *get() { return std::launder(reinterpret_cast<T *>(record)); }
    };

    static constexpr uint32_t NO_CHUNK_SHIFT = 0xFFFFFFFFu;

    // The three fields a lookup reads come first, on one cache line.
    Slot **chunks = nullptr;
    // Published with release after the chunk pointer is stored, so a reader
    // that sees an index below it also sees its chunk.
    std::atomic<uint32_t> max_alloc{0};
    // log2 of elements_in_chunk when that is a power of two (records of
    // power-of-two size): lookups then shift and mask instead of dividing.
    // NO_CHUNK_SHIFT otherwise.
    uint32_t chunk_shift = NO_CHUNK_SHIFT;
    uint32_t **free_list_chunks = nullptr;
    uint32_t elements_in_chunk = 1;
    uint32_t chunk_limit = 1;
    uint32_t alloc_count = 0;
    const char *description = nullptr;
    mutable Mutex mutex;

    void _lock() const {
        if constexpr (THREAD_SAFE) {
            mutex.lock();
        }
    }

    void _unlock() const {
        if constexpr (THREAD_SAFE) {
            mutex.unlock();
        }
    }

    Slot *_slot(uint64_t p_id) const {
        const uint32_t index = uint32_t(p_id & 0xFFFFFFFFu);
        if (index >= max_alloc.load(std::memory_order_acquire)) {
            return nullptr;
        }
        return _slot_at(index);
    }

    Slot *_slot_at(uint32_t p_index) const {
        const uint32_t shift = chunk_shift;
        if (likely(shift != NO_CHUNK_SHIFT)) {
            return &chunks[p_index >> shift][p_index & ((1u << shift) - 1)];
        }
        return &chunks[p_index / elements_in_chunk][p_index % elements_in_chunk];
    }

    // Creates the next chunk; false when the table is full.
    bool _grow() {
        const uint32_t allocated = max_alloc.load(std::memory_order_relaxed);
        const uint32_t chunk_index = allocated / elements_in_chunk;
        if (chunk_index == chunk_limit) {
            return false;
        }
        Slot *chunk = static_cast<Slot *>(Memory::alloc_static(sizeof(Slot) * elements_in_chunk));
        uint32_t *free_list = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * elements_in_chunk));
        for (uint32_t i = 0; i < elements_in_chunk; i++) {
            new (&chunk[i].validator) std::atomic<uint32_t>(FREE_VALIDATOR);
            free_list[i] = allocated + i;
        }
        chunks[chunk_index] = chunk;
        free_list_chunks[chunk_index] = free_list;
        max_alloc.store(allocated + elements_in_chunk, std::memory_order_release);
        return true;
    }

    static uint32_t _next_validator() { return uint32_t(1 + (_gen_id() % 0x7FFFFFFFu)); }

public:
    // Chunks of about p_target_chunk_byte_size bytes of records (at least one
    // record each), and room for p_maximum_number_of_elements handles plus
    // one chunk of rounding.
    explicit RID_Alloc(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144) {
        elements_in_chunk = sizeof(T) > p_target_chunk_byte_size ? 1 : uint32_t(p_target_chunk_byte_size / sizeof(T));
        chunk_limit = p_maximum_number_of_elements / elements_in_chunk + 1;
        if ((elements_in_chunk & (elements_in_chunk - 1)) == 0) {
            chunk_shift = 0;
            while ((1u << chunk_shift) < elements_in_chunk) {
                chunk_shift++;
            }
        }
        chunks = static_cast<Slot **>(Memory::alloc_static(sizeof(Slot *) * chunk_limit));
        free_list_chunks = static_cast<uint32_t **>(Memory::alloc_static(sizeof(uint32_t *) * chunk_limit));
    }

    RID_Alloc(const RID_Alloc &) = delete;
    RID_Alloc &operator=(const RID_Alloc &) = delete;

    // Reserves a slot; its record is built by initialize_rid. The null RID
    // when the allocator is full.
    RID _allocate_rid() {
        _lock();
        if (alloc_count == max_alloc.load(std::memory_order_relaxed) && !_grow()) {
            _unlock();
            char text[256] = "Element limit reached.";
            if (description) {
                snprintf(text, sizeof(text), "Element limit for RID of type '%s' reached.", description);
            }
            ERR_FAIL_V_MSG(RID(), text);
        }
        const uint32_t index = free_list_chunks[alloc_count / elements_in_chunk][alloc_count % elements_in_chunk];
        const uint32_t validator = _next_validator();
        chunks[index / elements_in_chunk][index % elements_in_chunk].validator.store(validator | UNINITIALIZED_BIT,
                                                                                     std::memory_order_relaxed);
        alloc_count++;
        _unlock();
        return RID::from_uint64((uint64_t(validator) << 32) | index);
    }

    // Everything but a plain hit on a live record: kept out of line so the
    // inlined lookup stays a few instructions. Same name as the public call,
    // so error reports keep naming the call the caller made.
    _NO_INLINE_ T *get_or_null(uint64_t p_id, Slot *p_slot, uint32_t p_stored, bool p_initialize) const {
        if (p_id == 0) {
            return nullptr;
        }
        const uint32_t validator = uint32_t(p_id >> 32);
        if (p_initialize) {
            ERR_FAIL_COND_V_MSG(!(p_stored & UNINITIALIZED_BIT), nullptr, "Initializing already initialized RID");
            ERR_FAIL_COND_V_MSG((p_stored & ~UNINITIALIZED_BIT) != validator, nullptr,
                                "Attempting to initialize the wrong RID");
            return p_slot->get();
        }
        if ((p_stored & UNINITIALIZED_BIT) && p_stored != FREE_VALIDATOR) {
            ERR_FAIL_V_MSG(nullptr, "Attempting to use an uninitialized RID");
        }
        return nullptr;
    }

    // The live record, or null for the null, out-of-range or stale handle. In
    // the initialising form it finds the reserved slot of this very handle.
    //
    // The hit path reads the handle once and three fields that share a line,
    // and leaves the null handle to the validator compare (no slot holds
    // validator 0). Lookups are bound by the slot's cache miss; the fewer
    // loads and instructions each keeps in flight, the more of them the core
    // overlaps. bench_rid_owner, 10^6 live 32-byte records, shuffled
    // handles, reading the record: 24-26 ns before, 22.5-24 ns after (flat
    // array with one validator compare 14-15 ns, plain vector index 10.5-11.5
    // ns). What remains is the chunk-table step and the field reloads that
    // fixed, never-moving chunks need.
    T *get_or_null(const RID &p_rid, bool p_initialize = false) const {
        const uint64_t id = p_rid.get_id();
        const uint32_t index = uint32_t(id & 0xFFFFFFFFu);
        if (unlikely(index >= max_alloc.load(std::memory_order_acquire))) {
            return nullptr;
        }
        Slot *slot = _slot_at(index);
        const uint32_t stored = slot->validator.load(std::memory_order_acquire);
        if (likely(stored == uint32_t(id >> 32) && !p_initialize)) {
            return slot->get();
        }
        return get_or_null(id, slot, stored, p_initialize);
    }

    // Builds the record of a reserved handle (by copy, or by default).
    template <typename... Args>
    void initialize_rid(const RID &p_rid, Args &&...p_args) {
        T *mem = get_or_null(p_rid, true);
        ERR_FAIL_NULL(mem);
        new (static_cast<void *>(mem)) T(std::forward<Args>(p_args)...);
        Slot *slot = _slot(p_rid.get_id());
        slot->validator.store(uint32_t(p_rid.get_id() >> 32), std::memory_order_release);
    }

    // A full allocator reports twice (the limit, then the missing slot) and
    // gives the null RID.
    template <typename... Args>
    RID make_rid(Args &&...p_args) {
        const RID rid = _allocate_rid();
        initialize_rid(rid, std::forward<Args>(p_args)...);
        return rid;
    }

    // True for a handle this allocator gave out and has not freed, whether
    // or not its record is built yet.
    bool owns(const RID &p_rid) const {
        if (p_rid.is_null()) {
            return false;
        }
        Slot *slot = _slot(p_rid.get_id());
        if (!slot) {
            return false;
        }
        return (slot->validator.load(std::memory_order_acquire) & ~UNINITIALIZED_BIT) == uint32_t(p_rid.get_id() >> 32);
    }

    // Destroys the record and puts the slot first in line for reuse.
    void free(const RID &p_rid) {
        _lock();
        Slot *slot = _slot(p_rid.get_id());
        if (!slot) {
            _unlock();
            ERR_FAIL();
        }
        const uint32_t stored = slot->validator.load(std::memory_order_relaxed);
        if (stored & UNINITIALIZED_BIT) {
            _unlock();
            ERR_FAIL_MSG("Attempted to free an uninitialized or invalid RID");
        }
        if (stored != uint32_t(p_rid.get_id() >> 32)) {
            _unlock();
            ERR_FAIL();
        }
        slot->get()->~T();
        slot->validator.store(FREE_VALIDATOR, std::memory_order_release);
        alloc_count--;
        const uint32_t index = uint32_t(p_rid.get_id() & 0xFFFFFFFFu);
        free_list_chunks[alloc_count / elements_in_chunk][alloc_count % elements_in_chunk] = index;
        _unlock();
    }

    uint32_t get_rid_count() const {
        _lock();
        const uint32_t count = alloc_count;
        _unlock();
        return count;
    }

    uint32_t get_elements_per_chunk() const { return elements_in_chunk; }
    uint32_t get_chunk_limit() const { return chunk_limit; }

    // Every live handle, in slot order.
    LocalVector<RID> get_owned_list() const {
        LocalVector<RID> owned;
        _lock();
        const uint32_t allocated = max_alloc.load(std::memory_order_relaxed);
        for (uint32_t i = 0; i < allocated; i++) {
            const uint32_t stored =
                chunks[i / elements_in_chunk][i % elements_in_chunk].validator.load(std::memory_order_relaxed);
            if (!(stored & UNINITIALIZED_BIT)) {
                owned.push_back(RID::from_uint64((uint64_t(stored) << 32) | i));
            }
        }
        _unlock();
        return owned;
    }

    // The name used in reports; the text must outlive the allocator.
    void set_description(const char *p_description) { description = p_description; }

    ~RID_Alloc() {
        const uint32_t allocated = max_alloc.load(std::memory_order_relaxed);
        if (alloc_count) {
            char text[512];
            snprintf(text, sizeof(text), "ERROR: %d RID allocations of type '%s' were leaked at exit.",
                     int(alloc_count), description ? description : typeid(T).name());
            print_error(String(text));
            if constexpr (!std::is_trivially_destructible_v<T>) {
                for (uint32_t i = 0; i < allocated; i++) {
                    Slot &slot = chunks[i / elements_in_chunk][i % elements_in_chunk];
                    if (!(slot.validator.load(std::memory_order_relaxed) & UNINITIALIZED_BIT)) {
                        slot.get()->~T();
                    }
                }
            }
        }
        for (uint32_t c = 0; c < allocated / elements_in_chunk; c++) {
            Memory::free_static(chunks[c]);
            Memory::free_static(free_list_chunks[c]);
        }
        Memory::free_static(chunks);
        Memory::free_static(free_list_chunks);
    }
};

// Owner of records stored by value.
template <typename T, bool THREAD_SAFE = false>
class RID_Owner {
    RID_Alloc<T, THREAD_SAFE> alloc;

public:
    explicit RID_Owner(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144)
        : alloc(p_target_chunk_byte_size, p_maximum_number_of_elements) {}

    RID allocate_rid() { return alloc._allocate_rid(); }
    template <typename... Args>
    void initialize_rid(const RID &p_rid, Args &&...p_args) {
        alloc.initialize_rid(p_rid, std::forward<Args>(p_args)...);
    }
    template <typename... Args>
    RID make_rid(Args &&...p_args) {
        return alloc.make_rid(std::forward<Args>(p_args)...);
    }
    T *get_or_null(const RID &p_rid) const { return alloc.get_or_null(p_rid); }
    bool owns(const RID &p_rid) const { return alloc.owns(p_rid); }
    void free(const RID &p_rid) { alloc.free(p_rid); }
    uint32_t get_rid_count() const { return alloc.get_rid_count(); }
    LocalVector<RID> get_owned_list() const { return alloc.get_owned_list(); }
    void set_description(const char *p_description) { alloc.set_description(p_description); }
};

// Owner of records held by pointer; the caller owns the pointees.
template <typename T, bool THREAD_SAFE = false>
class RID_PtrOwner {
    RID_Alloc<T *, THREAD_SAFE> alloc;

public:
    explicit RID_PtrOwner(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144)
        : alloc(p_target_chunk_byte_size, p_maximum_number_of_elements) {}

    RID allocate_rid() { return alloc._allocate_rid(); }
    void initialize_rid(const RID &p_rid, T *p_ptr) { alloc.initialize_rid(p_rid, p_ptr); }
    RID make_rid(T *p_ptr) { return alloc.make_rid(p_ptr); }

    T *get_or_null(const RID &p_rid) const {
        T **ptr = alloc.get_or_null(p_rid);
        return ptr ? *ptr : nullptr;
    }

    void replace(const RID &p_rid, T *p_new_ptr) {
        T **ptr = alloc.get_or_null(p_rid);
        ERR_FAIL_NULL(ptr);
        *ptr = p_new_ptr;
    }

    bool owns(const RID &p_rid) const { return alloc.owns(p_rid); }
    void free(const RID &p_rid) { alloc.free(p_rid); }
    uint32_t get_rid_count() const { return alloc.get_rid_count(); }
    LocalVector<RID> get_owned_list() const { return alloc.get_owned_list(); }
    void set_description(const char *p_description) { alloc.set_description(p_description); }
};
