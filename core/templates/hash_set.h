/*
 * Stores keys contiguously in _keys and indexes them through a probe table of slots that pair each
 * hash with a key index, plus a reverse array giving each key's slot. Lookups run HashProbe over
 * the slots and compare the key at the stored index. Inserts construct the key at the end of the
 * array and place its slot. Every slot move by place or vacate goes through SlotView::set, which
 * refreshes the reverse array, so erasing can vacate a slot, move the last key into the freed
 * index and repoint that key's slot directly. Iteration follows the array, so erasures change the
 * order.
 */
#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hash_set_fwd.h"
#include "core/templates/hash_probe.h"
#include "core/templates/hashfuncs.h"

#include <cstring>
#include <new>
#include <utility>

// Hash set with its keys in a dense array in insertion order. The probe table
// (prime slot counts, Robin Hood placement, backward-shift deletion) maps each
// slot to a key index, and each key knows its slot, so erasing can move the
// last key into the hole without a search.
template <typename TKey, typename Hasher, typename Comparator>
class HashSet {
public:
    static constexpr uint32_t MIN_CAPACITY_INDEX = 2; // 23 slots.
    // The 18th insertion into 23 slots exceeds 0.75 × 23 = 17.25 and grows the table.
    static constexpr float MAX_OCCUPANCY = 0.75f;
    static constexpr uint32_t EMPTY_HASH = 0;

private:
    // One probe slot: the key's hash (EMPTY_HASH when free) and where the key sits in _keys.
    struct Slot {
        uint32_t hash;
        // key_index is meaningful only while hash is non-zero.
        uint32_t key_index;
    };

    // Raw storage for a full slot count of keys; only indices below _size hold constructed keys,
    // so each construction and destruction here is explicit.
    TKey *_keys = nullptr;
    Slot *_slots = nullptr;
    uint32_t *_key_slots = nullptr; // The slot of each key, so the last key can move without a search.
    uint32_t _capacity_idx = MIN_CAPACITY_INDEX;
    uint32_t _size = 0;

    // Zero is reserved for free slots, so a key hashing to 0 is stored under 1.
    static uint32_t _hash(const TKey &p_key) {
        const uint32_t hash = Hasher::hash(p_key);
        return hash == EMPTY_HASH ? EMPTY_HASH + 1 : hash;
    }

    // The probe core's view of the slots; a slot that moves tells its key where it went.
    struct SlotView {
        using Slot = HashSet::Slot;

        const TKey *keys;
        Slot *slots;
        uint32_t *key_slots;

        uint32_t hash_at(uint32_t p_pos) const { return slots[p_pos].hash; }
        Slot get(uint32_t p_pos) const { return slots[p_pos]; }
        // Every slot write also records the new position in key_slots, which keeps the reverse
        // mapping current while place and vacate shift entries.
        void set(uint32_t p_pos, const Slot &p_slot) {
            slots[p_pos] = p_slot;
            key_slots[p_slot.key_index] = p_pos;
        }
        void set_empty(uint32_t p_pos) { slots[p_pos].hash = EMPTY_HASH; }
        static uint32_t hash_of(const Slot &p_slot) { return p_slot.hash; }
        bool holds(uint32_t p_pos, const TKey &p_key) const {
            return Comparator::compare(keys[slots[p_pos].key_index], p_key);
        }
        // The set gives no prefetch hint.
        void prefetch_home(uint32_t) const {}
    };
    using Probe = HashProbe<HashPrimeGeometry, SlotView>;

    // Built fresh on each call because the arrays move on growth.
    SlotView _view() const { return SlotView{_keys, _slots, _key_slots}; }

    bool _lookup_pos_with_hash(const TKey &p_key, uint32_t p_hash, uint32_t &r_pos) const {
        // An empty or unallocated set returns before touching the slot arrays.
        if (_keys == nullptr || _size == 0) {
            return false;
        }
        return Probe::find(HashPrimeGeometry(_capacity_idx), _view(), p_key, p_hash, r_pos);
    }

    bool _lookup_pos(const TKey &p_key, uint32_t &r_pos) const {
        return _lookup_pos_with_hash(p_key, _hash(p_key), r_pos);
    }

    void _place_slot(uint32_t p_hash, uint32_t p_key_idx) {
        SlotView view = _view();
        Probe::place(HashPrimeGeometry(_capacity_idx), view, {p_hash, p_key_idx});
    }

    void _vacate_slot(uint32_t p_pos) {
        SlotView view = _view();
        Probe::vacate(HashPrimeGeometry(_capacity_idx), view, p_pos);
    }

    // Only _slots goes through alloc_static<true>. Keys are constructed in place on insertion, and
    // key_slots entries are written by SlotView::set before they are read.
    void _allocate_arrays() {
        const uint32_t capacity = hash_prime_capacities[_capacity_idx];
        _keys = static_cast<TKey *>(Memory::alloc_static(sizeof(TKey) * capacity));
        _slots = static_cast<Slot *>(Memory::alloc_static<true>(sizeof(Slot) * capacity));
        _key_slots = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
        CRASH_COND_MSG(_keys == nullptr || _slots == nullptr || _key_slots == nullptr, "Out of memory");
    }

    void _free_arrays() {
        if (_keys == nullptr) {
            return;
        }
        Memory::free_static(_keys);
        Memory::free_static(_slots);
        Memory::free_static(_key_slots);
        _keys = nullptr;
        _slots = nullptr;
        _key_slots = nullptr;
    }

    // Destroys only the keys at indices below _size and leaves _size for the caller to reset.
    void _destroy_keys() {
        if constexpr (!std::is_trivially_destructible_v<TKey>) {
            for (uint32_t i = 0; i < _size; i++) {
                _keys[i].~TKey();
            }
        }
    }

    void _resize_and_rehash(uint32_t p_new_capacity_idx) {
        TKey *old_keys = _keys;
        Slot *old_slots = _slots;
        uint32_t *old_key_slots = _key_slots;

        _capacity_idx = p_new_capacity_idx < MIN_CAPACITY_INDEX ? MIN_CAPACITY_INDEX : p_new_capacity_idx;
        _allocate_arrays();

        // Keys keep their order and index; only the slots are placed anew.
        for (uint32_t i = 0; i < _size; i++) {
            ::new (&_keys[i]) TKey(std::move(old_keys[i]));
            // free_static releases only raw memory, so the moved-from key is destroyed here.
            old_keys[i].~TKey();
            // The old hash is read through the old reverse array, so keys are not hashed again;
            // placing index i writes the new _key_slots[i].
            _place_slot(old_slots[old_key_slots[i]].hash, i);
        }

        Memory::free_static(old_keys);
        Memory::free_static(old_slots);
        Memory::free_static(old_key_slots);
    }

    // Returns the key's index, whether it was found or newly added, or -1 when the table must grow
    // but is already at its last prime.
    template <typename TK>
    int32_t _insert(TK &&p_key) {
        const uint32_t hash = _hash(p_key);
        uint32_t pos = 0;
        if (_lookup_pos_with_hash(p_key, hash, pos)) {
            return int32_t(_slots[pos].key_index);
        }

        if (_keys == nullptr) {
            _allocate_arrays();
        }
        // This check follows the lookup, so inserting a present key never grows the table or
        // fails.
        if (float(_size + 1) > MAX_OCCUPANCY * float(hash_prime_capacities[_capacity_idx])) {
            ERR_FAIL_COND_V_MSG(_capacity_idx + 1 == HASH_TABLE_SIZE_MAX, -1,
                                "Hash table maximum capacity reached, aborting insertion.");
            _resize_and_rehash(_capacity_idx + 1);
        }

        ::new (&_keys[_size]) TKey(std::forward<TK>(p_key));
        _place_slot(hash, _size);
        // Post-increment returns the new key's index and counts it in one step.
        return int32_t(_size++);
    }

    // _insert repeats a lookup for each key; the other's keys are distinct, so each one is added,
    // in the other's array order.
    void _copy_from(const HashSet &p_other) {
        reserve(hash_prime_capacities[p_other._capacity_idx]);
        for (uint32_t i = 0; i < p_other._size; i++) {
            _insert(p_other._keys[i]);
        }
    }

    // Takes all three arrays and leaves p_other empty at the default index; this set's own keys
    // and arrays must be released first.
    void _take_over(HashSet &p_other) {
        _keys = p_other._keys;
        _slots = p_other._slots;
        _key_slots = p_other._key_slots;
        _capacity_idx = p_other._capacity_idx;
        _size = p_other._size;
        p_other._keys = nullptr;
        p_other._slots = nullptr;
        p_other._key_slots = nullptr;
        p_other._capacity_idx = MIN_CAPACITY_INDEX;
        p_other._size = 0;
    }

public:
    // Walks the key array; the keys are read-only.
    class Iterator {
        // The iterator copies the array pointer and the size when it is made, so it does not
        // follow later growth, which moves the keys to a new array, or later size changes.
        const TKey *keys = nullptr;
        int32_t index = -1;
        int32_t size = 0;

    public:
        Iterator() = default;
        Iterator(const TKey *p_keys, int32_t p_index, int32_t p_size) : keys(p_keys), index(p_index), size(p_size) {}

        const TKey &operator*() const { return keys[index]; }
        const TKey *operator->() const { return &keys[index]; }
        Iterator &operator++() {
            // Example: with size 3, incrementing index 2 gives 3, which is not below size, so
            // index becomes -1, the end value.
            if (index >= 0 && ++index >= size) {
                index = -1;
            }
            return *this;
        }
        // Decrementing index 0 gives -1, the end value, and decrementing end stays at -1.
        Iterator &operator--() {
            if (index >= 0) {
                index--;
            }
            return *this;
        }

        // Equality ignores size, so iterators over the same array at the same index compare equal
        // even when made at different sizes.
        bool operator==(const Iterator &p_other) const { return keys == p_other.keys && index == p_other.index; }
        bool operator!=(const Iterator &p_other) const { return !(*this == p_other); }
        explicit operator bool() const { return index >= 0; }
        bool is_valid() const { return index >= 0; }
    };

    HashSet() = default;

    // Starts at the smallest prime not below p_initial_capacity.
    explicit HashSet(uint32_t p_initial_capacity) {
        // As in HashMap, this may choose an index below MIN_CAPACITY_INDEX and stops at the last
        // prime.
        _capacity_idx = 0;
        while (_capacity_idx + 1 < uint32_t(HASH_TABLE_SIZE_MAX) &&
               hash_prime_capacities[_capacity_idx] < p_initial_capacity) {
            _capacity_idx++;
        }
    }

    HashSet(const HashSet &p_other) { _copy_from(p_other); }

    HashSet(HashSet &&p_other) noexcept { _take_over(p_other); }

    HashSet &operator=(const HashSet &p_other) {
        // Self-assignment returns early because clear would destroy the source keys before the
        // copy.
        if (this == &p_other) {
            return *this;
        }
        clear();
        _copy_from(p_other);
        return *this;
    }

    HashSet &operator=(HashSet &&p_other) noexcept {
        if (this == &p_other) {
            return *this;
        }
        // _destroy_keys leaves _size unchanged, and _take_over then overwrites it.
        _destroy_keys();
        _free_arrays();
        _take_over(p_other);
        return *this;
    }

    ~HashSet() {
        _destroy_keys();
        _free_arrays();
    }

    uint32_t get_capacity() const { return hash_prime_capacities[_capacity_idx]; }
    uint32_t size() const { return _size; }
    bool is_empty() const { return _size == 0; }

    // Removes every key; the arrays and the slot count stay.
    void clear() {
        if (_keys == nullptr || _size == 0) {
            return;
        }
        _destroy_keys();
        // Zeroing the slots marks each one empty, while the key array keeps its raw memory for
        // reuse.
        std::memset(static_cast<void *>(_slots), 0, sizeof(Slot) * hash_prime_capacities[_capacity_idx]);
        _size = 0;
    }

    bool has(const TKey &p_key) const {
        uint32_t pos = 0;
        return _lookup_pos(p_key, pos);
    }

    Iterator find(const TKey &p_key) const {
        uint32_t pos = 0;
        if (!_lookup_pos(p_key, pos)) {
            return end();
        }
        // The iterator takes the key's array position, not its slot.
        return Iterator(_keys, int32_t(_slots[pos].key_index), int32_t(_size));
    }

    // A present key is left as it is. A null iterator means the table is at its largest size.
    Iterator insert(const TKey &p_key) {
        // On failure the index is -1, which makes the iterator equal to end().
        const int32_t index = _insert(p_key);
        return Iterator(_keys, index, int32_t(_size));
    }

    Iterator insert(TKey &&p_key) {
        const int32_t index = _insert(std::move(p_key));
        return Iterator(_keys, index, int32_t(_size));
    }

    // The last key takes the place of the erased one.
    bool erase(const TKey &p_key) {
        uint32_t pos = 0;
        if (!_lookup_pos(p_key, pos)) {
            return false;
        }
        // The key index is read before vacate shifts followers into pos.
        const uint32_t erased_index = _slots[pos].key_index;
        _vacate_slot(pos);

        _keys[erased_index].~TKey();
        _size--;
        const uint32_t last_index = _size;
        // Example: with size 5, erasing the key at index 1 drops size to 4, moves key 4 into index
        // 1, repoints key 4's slot to index 1, and records that slot for index 1.
        if (erased_index != last_index) {
            ::new (&_keys[erased_index]) TKey(std::move(_keys[last_index]));
            _keys[last_index].~TKey();
            // The last key's slot is read after vacate, which has already updated it if that key
            // was shifted.
            const uint32_t last_slot = _key_slots[last_index];
            _slots[last_slot].key_index = erased_index;
            _key_slots[erased_index] = last_slot;
        }
        return true;
    }

    // Grows the table to the first prime at or above p_new_capacity; never shrinks.
    void reserve(uint32_t p_new_capacity) {
        // Grows only; when the index stays the same, a smaller request returns after an optional
        // verbose warning.
        uint32_t new_capacity_idx = _capacity_idx;
        while (hash_prime_capacities[new_capacity_idx] < p_new_capacity) {
            ERR_FAIL_COND(new_capacity_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
            new_capacity_idx++;
        }

        if (new_capacity_idx == _capacity_idx) {
            if (p_new_capacity < _size) {
                if (is_print_verbose_enabled()) {
                    WARN_PRINT(
                        "reserve() called with a capacity smaller than the current size. This is likely a mistake.");
                }
            }
            return;
        }

        // Without arrays only the index changes, and the first insertion allocates at the new
        // size.
        if (_keys == nullptr) {
            _capacity_idx = new_capacity_idx;
            return;
        }
        _resize_and_rehash(new_capacity_idx);
    }

    // An empty set starts at -1, so begin() equals end().
    Iterator begin() const { return Iterator(_keys, _size > 0 ? 0 : -1, int32_t(_size)); }
    Iterator end() const { return Iterator(_keys, -1, int32_t(_size)); }
};
