/*
 * Keeps a dense array of pairs and a power-of-two probe table whose slots point into it by element
 * index, so both must change together. Insertion appends the pair, then places a slot for its
 * index. Erasure vacates the slot, then moves the last pair into the hole and patches that pair's
 * slot. A stored hash of 0 marks an empty slot, so real hashes of 0 are stored as 1. Storage is
 * allocated on the first insertion; until then the constructors and reserve() only set the slot
 * count.
 */
#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/a_hash_map_fwd.h"
#include "core/templates/hash_probe.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/pair.h"
#include "core/typedefs.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Compact hash map: the pairs live densely in one array in insertion order and
// the probe table holds only (hash, element index) per slot. Open addressing
// with Robin Hood placement and backward-shift deletion over power-of-two slot
// counts. Erasing moves the last pair into the hole, so pairs do not keep their
// address; use HashMap when they must.
template <typename TKey, typename TValue, typename Hasher, typename Comparator>
class AHashMap {
public:
    // The default slot count. 16 slots give room for 12 pairs before growth.
    static constexpr uint32_t INITIAL_CAPACITY = 16;
    static constexpr uint32_t EMPTY_HASH = 0;

    using MapKeyValue = KeyValue<TKey, TValue>;

    // An all-zero entry is an empty slot, which clear() relies on when it zeroes the whole table.
    struct SlotEntry {
        uint32_t hash = EMPTY_HASH;
        uint32_t element_index = 0;
    };

private:
    // Pairs occupy indices [0, _size); the rest is raw memory. The array is null until the first
    // insertion.
    MapKeyValue *_element_array = nullptr;
    SlotEntry *_slot_table = nullptr;
    // The slot count minus one, always a power of two minus one; it is set even before any table
    // exists.
    uint32_t _slot_mask = INITIAL_CAPACITY - 1;
    uint32_t _size = 0;

    // Remaps a real hash of 0 to 1 so that no occupied slot looks empty.
    static uint32_t _hash(const TKey &p_key) {
        const uint32_t hash = Hasher::hash(p_key);
        return hash == EMPTY_HASH ? EMPTY_HASH + 1 : hash;
    }

    // Pairs the element array holds: three quarters of the slots.
    static uint32_t _get_element_room(uint32_t p_slot_mask) { return (p_slot_mask + 1) / 4 * 3; }

    // Slot count for a request: at least 4, a power of two.
    static uint32_t _get_slot_count(uint32_t p_capacity) { return p_capacity < 5 ? 4 : next_power_of_2(p_capacity); }

    // The probe core's view of the slot table.
    struct SlotView {
        using Slot = SlotEntry;

        const MapKeyValue *elements;
        SlotEntry *table;

        uint32_t hash_at(uint32_t p_pos) const { return table[p_pos].hash; }
        Slot get(uint32_t p_pos) const { return table[p_pos]; }
        void set(uint32_t p_pos, const Slot &p_slot) { table[p_pos] = p_slot; }
        void set_empty(uint32_t p_pos) { table[p_pos] = SlotEntry(); }
        static uint32_t hash_of(const Slot &p_slot) { return p_slot.hash; }
        bool holds(uint32_t p_pos, const TKey &p_key) const {
            return Comparator::compare(elements[table[p_pos].element_index].key, p_key);
        }
        void prefetch_home(uint32_t) const {}
    };
    using Probe = HashProbe<HashPow2Geometry, SlotView>;

    // Built on each use because growth replaces both pointers.
    SlotView _view() const { return SlotView{_element_array, _slot_table}; }

    bool _lookup_idx_with_hash(const TKey &p_key, uint32_t p_hash, uint32_t &r_element_idx,
                               uint32_t &r_slot_idx) const {
        // An unallocated or empty map answers without probing. On success both the slot and the
        // pair index are returned.
        if (_slot_table == nullptr || _size == 0) {
            return false;
        }
        if (!Probe::find(HashPow2Geometry(_slot_mask), _view(), p_key, p_hash, r_slot_idx)) {
            return false;
        }
        r_element_idx = _slot_table[r_slot_idx].element_index;
        return true;
    }

    bool _lookup_idx(const TKey &p_key, uint32_t &r_element_idx, uint32_t &r_slot_idx) const {
        return _lookup_idx_with_hash(p_key, _hash(p_key), r_element_idx, r_slot_idx);
    }

    void _place_slot(uint32_t p_hash, uint32_t p_element_index) {
        SlotView view = _view();
        Probe::place(HashPow2Geometry(_slot_mask), view, {p_hash, p_element_index});
    }

    // Sized to _slot_mask + 1 entries, and crashes when allocation fails.
    static SlotEntry *_allocate_slot_table(uint32_t p_slot_mask) {
        SlotEntry *table = static_cast<SlotEntry *>(Memory::alloc_static<true>(sizeof(SlotEntry) * (p_slot_mask + 1)));
        CRASH_COND_MSG(table == nullptr, "Out of memory");
        return table;
    }

    // Raw memory for the pair room only; pairs are placement-constructed into it later.
    static MapKeyValue *_allocate_element_array(uint32_t p_slot_mask) {
        MapKeyValue *array =
            static_cast<MapKeyValue *>(Memory::alloc_static(sizeof(MapKeyValue) * _get_element_room(p_slot_mask)));
        CRASH_COND_MSG(array == nullptr, "Out of memory");
        return array;
    }

    // Moves the pair at p_from into the raw storage at p_to and ends p_from.
    static void _relocate(MapKeyValue *p_to, MapKeyValue *p_from) {
        ::new (p_to) MapKeyValue(std::move(*p_from));
        p_from->~MapKeyValue();
    }

    // Element indices do not change, and the stored hashes are reused, so the old slots are
    // re-placed without hashing any key again. Trivially copyable pairs are moved with one
    // realloc; other pairs are moved one by one into a new array.
    void _resize_and_rehash(uint32_t p_new_capacity) {
        const uint32_t old_slot_mask = _slot_mask;
        SlotEntry *old_slot_table = _slot_table;

        _slot_mask = _get_slot_count(p_new_capacity) - 1;
        _slot_table = _allocate_slot_table(_slot_mask);

        // Pairs keep their positions; only their storage grows.
        if constexpr (std::is_trivially_copyable_v<MapKeyValue>) {
            _element_array = static_cast<MapKeyValue *>(
                Memory::realloc_static(_element_array, sizeof(MapKeyValue) * _get_element_room(_slot_mask)));
        } else {
            MapKeyValue *new_array = _allocate_element_array(_slot_mask);
            for (uint32_t i = 0; i < _size; i++) {
                _relocate(&new_array[i], &_element_array[i]);
            }
            Memory::free_static(_element_array);
            _element_array = new_array;
        }

        for (uint32_t i = 0; i <= old_slot_mask; i++) {
            if (old_slot_table[i].hash != EMPTY_HASH) {
                _place_slot(old_slot_table[i].hash, old_slot_table[i].element_index);
            }
        }
        Memory::free_static(old_slot_table);
    }

    template <typename TVal>
    uint32_t _insert_element_impl(const TKey &p_key, TVal &&p_value, uint32_t p_hash) {
        // The first insertion allocates both arrays at the slot count already chosen.
        if (_element_array == nullptr) {
            _slot_table = _allocate_slot_table(_slot_mask);
            _element_array = _allocate_element_array(_slot_mask);
        }
        // Growth happens when the array is full. With 16 slots, the 13th insertion (_size 12)
        // requests _slot_mask * 2 = 30 slots, which _get_slot_count rounds to a power of two.
        if (_size > _get_element_room(_slot_mask) - 1) {
            // The key or value may be a pair of this map, which growth moves: take it first.
            MapKeyValue pending(p_key, std::forward<TVal>(p_value));
            _resize_and_rehash(_slot_mask * 2);
            ::new (&_element_array[_size]) MapKeyValue(std::move(pending));
        } else {
            ::new (&_element_array[_size]) MapKeyValue(p_key, std::forward<TVal>(p_value));
        }
        _place_slot(p_hash, _size);
        // Returns the new pair's index, then counts it.
        return _size++;
    }

    void _destroy_elements() {
        // Trivially destructible pairs need no per-pair destruction.
        if constexpr (!std::is_trivially_destructible_v<MapKeyValue>) {
            for (uint32_t i = 0; i < _size; i++) {
                _element_array[i].~MapKeyValue();
            }
        }
    }

    // This map must hold no storage yet. The slot table is copied byte for byte, which is valid
    // because each pair is copied to the same index. An empty source copies only the slot count.
    void _init_from(const AHashMap &p_other) {
        _slot_mask = p_other._slot_mask;
        _size = p_other._size;
        if (p_other._size == 0) {
            return;
        }
        _slot_table = _allocate_slot_table(_slot_mask);
        std::memcpy(_slot_table, p_other._slot_table, sizeof(SlotEntry) * (_slot_mask + 1));
        _element_array = _allocate_element_array(_slot_mask);
        for (uint32_t i = 0; i < _size; i++) {
            ::new (&_element_array[i]) MapKeyValue(p_other._element_array[i]);
        }
    }

    // Leaves p_other with no storage and the default slot count, so its later destruction frees
    // nothing.
    void _take_over(AHashMap &p_other) {
        _element_array = p_other._element_array;
        _slot_table = p_other._slot_table;
        _slot_mask = p_other._slot_mask;
        _size = p_other._size;
        p_other._element_array = nullptr;
        p_other._slot_table = nullptr;
        p_other._slot_mask = INITIAL_CAPACITY - 1;
        p_other._size = 0;
    }

public:
    // Walks the pair array in array order, which is insertion order until an erase moves the last
    // pair. The bounds are captured when the iterator is made, so an insertion or erase makes it
    // stale.
    template <bool IS_CONST>
    class IteratorBase {
        using Data = std::conditional_t<IS_CONST, const MapKeyValue, MapKeyValue>;

        Data *pair = nullptr;
        Data *begin_pair = nullptr;
        Data *end_pair = nullptr;

        template <bool>
        friend class IteratorBase;

    public:
        IteratorBase() = default;
        IteratorBase(Data *p_pair, Data *p_begin, Data *p_end) : pair(p_pair), begin_pair(p_begin), end_pair(p_end) {}
        // Allows conversion from a mutable iterator to a const one, not the other way.
        template <bool OTHER_CONST, std::enable_if_t<IS_CONST && !OTHER_CONST, int> = 0>
        IteratorBase(const IteratorBase<OTHER_CONST> &p_other)
            : pair(p_other.pair), begin_pair(p_other.begin_pair), end_pair(p_other.end_pair) {}

        Data &operator*() const { return *pair; }
        Data *operator->() const { return pair; }
        // Stops at end and does not move past it; operator-- likewise stops at the first pair.
        IteratorBase &operator++() {
            if (pair < end_pair) {
                pair++;
            }
            return *this;
        }
        IteratorBase &operator--() {
            if (pair > begin_pair) {
                pair--;
            }
            return *this;
        }

        bool operator==(const IteratorBase &p_other) const { return pair == p_other.pair; }
        bool operator!=(const IteratorBase &p_other) const { return pair != p_other.pair; }
        explicit operator bool() const { return pair != end_pair; }
        bool is_valid() const { return pair != end_pair; }
    };

    using Iterator = IteratorBase<false>;
    using ConstIterator = IteratorBase<true>;

    AHashMap() = default;

    // p_initial_capacity counts slots, as reserve() does.
    explicit AHashMap(uint32_t p_initial_capacity) { _slot_mask = _get_slot_count(p_initial_capacity) - 1; }

    AHashMap(const AHashMap &p_other) { _init_from(p_other); }

    AHashMap(AHashMap &&p_other) noexcept { _take_over(p_other); }

    AHashMap &operator=(const AHashMap &p_other) {
        // Without this guard, reset() would free the source before it is copied.
        if (this == &p_other) {
            return *this;
        }
        reset();
        _init_from(p_other);
        return *this;
    }

    AHashMap &operator=(AHashMap &&p_other) noexcept {
        if (this == &p_other) {
            return *this;
        }
        reset();
        _take_over(p_other);
        return *this;
    }

    ~AHashMap() { reset(); }

    // Counts slots, not pairs: the default reports 16 while growth comes at the 13th pair.
    uint32_t get_capacity() const { return _slot_mask + 1; }
    uint32_t size() const { return _size; }
    bool is_empty() const { return _size == 0; }

    // Destroys every pair; the arrays and the slot count stay.
    void clear() {
        if (_element_array == nullptr || _size == 0) {
            return;
        }
        _destroy_elements();
        // Zeroing marks every slot empty, so no stale slot points at a destroyed pair.
        std::memset(_slot_table, 0, sizeof(SlotEntry) * (_slot_mask + 1));
        _size = 0;
    }

    // Destroys every pair and frees both arrays, back to the default slot count.
    void reset() {
        if (_element_array != nullptr) {
            _destroy_elements();
            Memory::free_static(_element_array);
            _element_array = nullptr;
        }
        if (_slot_table != nullptr) {
            Memory::free_static(_slot_table);
            _slot_table = nullptr;
        }
        _slot_mask = INITIAL_CAPACITY - 1;
        _size = 0;
    }

    bool has(const TKey &p_key) const {
        uint32_t element_idx = 0;
        uint32_t slot_idx = 0;
        return _lookup_idx(p_key, element_idx, slot_idx);
    }

    TValue *getptr(const TKey &p_key) {
        uint32_t element_idx = 0;
        uint32_t slot_idx = 0;
        return _lookup_idx(p_key, element_idx, slot_idx) ? &_element_array[element_idx].value : nullptr;
    }

    const TValue *getptr(const TKey &p_key) const {
        uint32_t element_idx = 0;
        uint32_t slot_idx = 0;
        return _lookup_idx(p_key, element_idx, slot_idx) ? &_element_array[element_idx].value : nullptr;
    }

    // Crashes when the key is absent; getptr() returns null instead.
    TValue &get(const TKey &p_key) {
        uint32_t element_idx = 0;
        uint32_t slot_idx = 0;
        const bool exists = _lookup_idx(p_key, element_idx, slot_idx);
        CRASH_COND_MSG(!exists, "AHashMap key not found.");
        return _element_array[element_idx].value;
    }

    const TValue &get(const TKey &p_key) const {
        uint32_t element_idx = 0;
        uint32_t slot_idx = 0;
        const bool exists = _lookup_idx(p_key, element_idx, slot_idx);
        CRASH_COND_MSG(!exists, "AHashMap key not found.");
        return _element_array[element_idx].value;
    }

    const TValue &operator[](const TKey &p_key) const {
        uint32_t element_idx = 0;
        uint32_t slot_idx = 0;
        const bool exists = _lookup_idx(p_key, element_idx, slot_idx);
        CRASH_COND(!exists);
        return _element_array[element_idx].value;
    }

    // Inserts a default value at the end when the key is absent.
    TValue &operator[](const TKey &p_key) {
        // The hash is computed once and reused for the insertion. The returned reference becomes
        // stale if a later insertion grows the map or an erase moves this pair.
        const uint32_t hash = _hash(p_key);
        uint32_t element_idx = 0;
        uint32_t slot_idx = 0;
        if (!_lookup_idx_with_hash(p_key, hash, element_idx, slot_idx)) {
            element_idx = _insert_element_impl(p_key, TValue(), hash);
        }
        return _element_array[element_idx].value;
    }

    // Indices follow the pair array, so an erase changes which pair sits at the erased index.
    MapKeyValue &get_by_index(uint32_t p_index) {
        CRASH_BAD_INDEX(p_index, _size);
        return _element_array[p_index];
    }

    const MapKeyValue &get_by_index(uint32_t p_index) const {
        CRASH_BAD_INDEX(p_index, _size);
        return _element_array[p_index];
    }

    Iterator find(const TKey &p_key) {
        uint32_t element_idx = 0;
        uint32_t slot_idx = 0;
        if (!_lookup_idx(p_key, element_idx, slot_idx)) {
            return end();
        }
        // The iterator points at the found pair and spans the whole array.
        return Iterator(_element_array + element_idx, _element_array, _element_array + _size);
    }

    ConstIterator find(const TKey &p_key) const {
        uint32_t element_idx = 0;
        uint32_t slot_idx = 0;
        if (!_lookup_idx(p_key, element_idx, slot_idx)) {
            return end();
        }
        return ConstIterator(_element_array + element_idx, _element_array, _element_array + _size);
    }

    // Adds the pair at the end, or overwrites the value of a present key.
    Iterator insert(const TKey &p_key, const TValue &p_value) {
        const uint32_t hash = _hash(p_key);
        uint32_t element_idx = 0;
        uint32_t slot_idx = 0;
        // A present key keeps its position, and only its value is replaced.
        if (_lookup_idx_with_hash(p_key, hash, element_idx, slot_idx)) {
            _element_array[element_idx].value = p_value;
        } else {
            element_idx = _insert_element_impl(p_key, p_value, hash);
        }
        return Iterator(_element_array + element_idx, _element_array, _element_array + _size);
    }

    Iterator insert(const TKey &p_key, TValue &&p_value) {
        const uint32_t hash = _hash(p_key);
        uint32_t element_idx = 0;
        uint32_t slot_idx = 0;
        if (_lookup_idx_with_hash(p_key, hash, element_idx, slot_idx)) {
            _element_array[element_idx].value = std::move(p_value);
        } else {
            element_idx = _insert_element_impl(p_key, std::move(p_value), hash);
        }
        return Iterator(_element_array + element_idx, _element_array, _element_array + _size);
    }

    // Appends a pair whose key is known to be absent; returns its position.
    uint32_t _insert_element(const TKey &p_key, const TValue &p_value, uint32_t p_hash) {
        // No lookup is made, so a key already present would be stored a second time. The caller's
        // hash is remapped because it may be 0.
        return _insert_element_impl(p_key, p_value, p_hash == EMPTY_HASH ? EMPTY_HASH + 1 : p_hash);
    }

    // The last pair takes the place of the erased one.
    bool erase(const TKey &p_key) {
        uint32_t element_idx = 0;
        uint32_t slot_idx = 0;
        if (!_lookup_idx(p_key, element_idx, slot_idx)) {
            return false;
        }

        SlotView view = _view();
        // The vacate runs first, because it may shift later slots, and the search below must see
        // their final positions.
        Probe::vacate(HashPow2Geometry(_slot_mask), view, slot_idx);

        _element_array[element_idx].~MapKeyValue();
        _size--;

        if (element_idx < _size) {
            // Find the last pair's slot by its stored index while the pair is still in place.
            uint32_t pos = _hash(_element_array[_size].key) & _slot_mask;
            while (_slot_table[pos].element_index != _size || _slot_table[pos].hash == EMPTY_HASH) {
                pos = (pos + 1) & _slot_mask;
            }
            _slot_table[pos].element_index = element_idx;
            _relocate(&_element_array[element_idx], &_element_array[_size]);
        }
        return true;
    }

    // p_new_capacity counts slots. Never shrinks an allocated table.
    void reserve(uint32_t p_new_capacity) {
        // Before allocation, any request, smaller ones included, just sets the slot count for the
        // first insertion.
        if (_element_array == nullptr) {
            _slot_mask = _get_slot_count(p_new_capacity) - 1;
            return;
        }
        if (p_new_capacity > _slot_mask + 1) {
            _resize_and_rehash(p_new_capacity);
        } else if (p_new_capacity < _size) {
            if (is_print_verbose_enabled()) {
                WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
            }
        }
    }

    // An unallocated map has a null array and size 0, so begin() equals end().
    Iterator begin() { return Iterator(_element_array, _element_array, _element_array + _size); }
    Iterator end() { return Iterator(_element_array + _size, _element_array, _element_array + _size); }
    ConstIterator begin() const { return ConstIterator(_element_array, _element_array, _element_array + _size); }
    ConstIterator end() const { return ConstIterator(_element_array + _size, _element_array, _element_array + _size); }
};
