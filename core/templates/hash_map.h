/*
 * Keeps key-value pairs in separately allocated elements that form a doubly linked list in
 * insertion order, while two parallel slot arrays (hashes and element pointers) index them through
 * the shared probe core over prime slot counts. A lookup hashes the key, remaps a zero hash, and
 * lets HashProbe find the slot. An insert links a new element at either end of the list and then
 * places its slot, growing the arrays first when occupancy would pass three quarters. Iteration,
 * sorting and unlinking work on the list, so element addresses survive growth. The slot arrays are
 * allocated only on the first insertion.
 */
#pragma once

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hash_map_fwd.h"
#include "core/templates/hash_probe.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/pair.h"

#include <cstring>
#include <type_traits>
#include <utility>

// Element allocator of HashMap: one engine allocation per element.
template <typename T>
class DefaultTypedAllocator {
public:
    template <typename... Args>
    T *new_allocation(Args &&...p_args) {
        // Each element is its own allocation, built from the forwarded key and value, and must be
        // released through delete_allocation so memnew is paired with memdelete.
        return memnew(T(std::forward<Args>(p_args)...));
    }
    void delete_allocation(T *p_allocation) { memdelete(p_allocation); }
};

// One entry of a HashMap: allocated on its own, so its address stays valid
// while the table grows, and linked into the map's insertion-order list.
template <typename TKey, typename TValue>
struct HashMapElement {
    // next and prev link the element into the map's order list; the head's prev and the tail's
    // next are null.
    HashMapElement *next = nullptr;
    HashMapElement *prev = nullptr;
    KeyValue<TKey, TValue> data;

    HashMapElement() = default;
    template <typename TVal>
    HashMapElement(const TKey &p_key, TVal &&p_value) : data(p_key, std::forward<TVal>(p_value)) {}
};

// Insertion-ordered hash map: open addressing with Robin Hood placement and
// backward-shift deletion over prime slot counts. Each slot holds a 32-bit
// hash (0 = empty) and a pointer to its element.
template <typename TKey, typename TValue, typename Hasher, typename Comparator, typename Allocator>
class HashMap {
public:
    using Element = HashMapElement<TKey, TValue>;

    static constexpr uint32_t MIN_CAPACITY_INDEX = 2; // 23 slots.
    // An insertion grows the table when the size after it would exceed three quarters of the slot
    // count. With 23 slots, 0.75 × 23 = 17.25, so the map holds 17 entries and the 18th insertion
    // moves it to the next prime.
    static constexpr float MAX_OCCUPANCY = 0.75f;
    static constexpr uint32_t EMPTY_HASH = 0;

private:
    // _elements[i] is read only where _hashes[i] is non-zero, so its other entries may hold stale
    // or unset pointers.
    Element **_elements = nullptr;
    uint32_t *_hashes = nullptr;
    // Head and tail of the order list; both are null whenever the map holds no elements.
    Element *_head_element = nullptr;
    Element *_tail_element = nullptr;
    // Index into hash_prime_capacities, set even before the arrays exist, so reserve and the sized
    // constructor can choose the size of the first allocation.
    uint32_t _capacity_idx = MIN_CAPACITY_INDEX;
    uint32_t _size = 0;
    Allocator _element_alloc;

    // Zero is reserved for free slots, so a key hashing to 0 is stored under 1 and probes
    // alongside keys hashing to 1, with Comparator telling them apart.
    static uint32_t _hash(const TKey &p_key) {
        const uint32_t hash = Hasher::hash(p_key);
        return hash == EMPTY_HASH ? EMPTY_HASH + 1 : hash;
    }

    // The probe core's view of the two slot arrays.
    struct SlotView {
        // place and vacate move a slot as one unit, so a hash and its element pointer always
        // travel together.
        struct Slot {
            uint32_t hash;
            Element *element;
        };

        Element **elements;
        uint32_t *hashes;

        uint32_t hash_at(uint32_t p_pos) const { return hashes[p_pos]; }
        Slot get(uint32_t p_pos) const { return {hashes[p_pos], elements[p_pos]}; }
        void set(uint32_t p_pos, const Slot &p_slot) {
            hashes[p_pos] = p_slot.hash;
            elements[p_pos] = p_slot.element;
        }
        void set_empty(uint32_t p_pos) { hashes[p_pos] = EMPTY_HASH; }
        static uint32_t hash_of(const Slot &p_slot) { return p_slot.hash; }
        // find calls this only on a slot whose stored hash equals the key's, so the element
        // pointer dereferenced here belongs to an occupied slot.
        bool holds(uint32_t p_pos, const TKey &p_key) const {
            return Comparator::compare(elements[p_pos]->data.key, p_key);
        }
        // Fetch the home slot's element pointer while its hash loads.
        void prefetch_home(uint32_t p_pos) const { __builtin_prefetch(&elements[p_pos]); }
    };
    using Probe = HashProbe<HashPrimeGeometry, SlotView>;

    // The view copies the two array pointers, so it goes stale after a reallocation; each helper
    // builds a fresh one.
    SlotView _view() const { return SlotView{_elements, _hashes}; }

    bool _lookup_pos_with_hash(const TKey &p_key, uint32_t p_hash, uint32_t &r_pos) const {
        // An empty map with arrays needs no test of its own: its home slot is empty.
        if (_elements == nullptr) {
            return false;
        }
        // Probing stops at the matching key, at an empty slot, or at a resident nearer its home
        // than the distance already walked; r_pos is written only on a hit.
        return Probe::find(HashPrimeGeometry(_capacity_idx), _view(), p_key, p_hash, r_pos);
    }

    bool _lookup_pos(const TKey &p_key, uint32_t &r_pos) const {
        return _lookup_pos_with_hash(p_key, _hash(p_key), r_pos);
    }

    // The key must be absent and a free slot must exist, because place walks until it meets an
    // empty slot; the occupancy check in _insert leaves at least a quarter of the slots free.
    void _insert_with_hash(uint32_t p_hash, Element *p_element) {
        SlotView view = _view();
        Probe::place(HashPrimeGeometry(_capacity_idx), view, {p_hash, p_element});
    }

    // Only the hash array goes through alloc_static<true>; the element array is left uninitialized
    // because its entries are read only behind a non-zero hash.
    void _allocate_arrays() {
        const uint32_t capacity = hash_prime_capacities[_capacity_idx];
        _elements = static_cast<Element **>(Memory::alloc_static(sizeof(Element *) * capacity));
        _hashes = static_cast<uint32_t *>(Memory::alloc_static<true>(sizeof(uint32_t) * capacity));
        CRASH_COND_MSG(_elements == nullptr || _hashes == nullptr, "Out of memory");
    }

    // Both arrays are allocated together, so testing _elements alone is enough, and nulling them
    // lets a later insertion allocate again.
    void _free_arrays() {
        if (_elements == nullptr) {
            return;
        }
        Memory::free_static(_elements);
        Memory::free_static(_hashes);
        _elements = nullptr;
        _hashes = nullptr;
    }

    // Rebuilds the slot arrays at a new size by placing each stored hash with its element pointer.
    // Hasher is not called again, and the elements and their list stay untouched, so iterators
    // remain valid.
    void _resize_and_rehash(uint32_t p_new_capacity_idx) {
        const uint32_t old_capacity = hash_prime_capacities[_capacity_idx];
        Element **old_elements = _elements;
        uint32_t *old_hashes = _hashes;

        // Clamping means this path never allocates fewer slots than MIN_CAPACITY_INDEX gives.
        _capacity_idx = p_new_capacity_idx < MIN_CAPACITY_INDEX ? MIN_CAPACITY_INDEX : p_new_capacity_idx;
        _allocate_arrays();

        // Old entries go back in through place, because each entry's Robin Hood position depends
        // on the new slot count.
        for (uint32_t i = 0; i < old_capacity; i++) {
            if (old_hashes[i] != EMPTY_HASH) {
                _insert_with_hash(old_hashes[i], old_elements[i]);
            }
        }

        // The old arrays are freed only after the loop has copied every slot out of them.
        Memory::free_static(old_elements);
        Memory::free_static(old_hashes);
    }

    // Adds a key known to be absent, whose hash is p_hash. Null when the table may not grow.
    template <typename TVal>
    Element *_insert(const TKey &p_key, TVal &&p_value, uint32_t p_hash, bool p_front_insert) {
        // The arrays are created at the current _capacity_idx, which reserve or the sized
        // constructor may already have raised.
        if (_elements == nullptr) {
            _allocate_arrays();
        }
        // This check comes before the element is allocated, so a refused insertion leaves both the
        // list and the slots unchanged.
        if (float(_size + 1) > MAX_OCCUPANCY * float(hash_prime_capacities[_capacity_idx])) {
            // At the last prime the table cannot grow; the macro prints the error and returns
            // nullptr.
            ERR_FAIL_COND_V_MSG(_capacity_idx + 1 == HASH_TABLE_SIZE_MAX, nullptr,
                                "Hash table maximum capacity reached, aborting insertion.");
            _resize_and_rehash(_capacity_idx + 1);
        }

        Element *element = _element_alloc.new_allocation(p_key, std::forward<TVal>(p_value));
        // In an empty list the new element becomes both head and tail, whatever p_front_insert
        // says.
        if (_tail_element == nullptr) {
            _head_element = element;
            _tail_element = element;
        } else if (p_front_insert) {
            _head_element->prev = element;
            element->next = _head_element;
            _head_element = element;
        } else {
            _tail_element->next = element;
            element->prev = _tail_element;
            _tail_element = element;
        }

        // The slot is placed with the hash the caller already computed, so Hasher runs once per
        // insertion.
        _insert_with_hash(p_hash, element);
        _size++;
        return element;
    }

    // Hashes once for both the lookup and a possible insertion. A present key keeps its place in
    // the order, p_front_insert is ignored, and only its value is assigned.
    template <typename TVal>
    Element *_assign_or_insert(const TKey &p_key, TVal &&p_value, bool p_front_insert) {
        const uint32_t hash = _hash(p_key);
        uint32_t pos = 0;
        if (_lookup_pos_with_hash(p_key, hash, pos)) {
            _elements[pos]->data.value = std::forward<TVal>(p_value);
            return _elements[pos];
        }
        return _insert(p_key, std::forward<TVal>(p_value), hash, p_front_insert);
    }

    // Frees every element by walking prev from the tail but leaves the slot arrays alone, so
    // callers must then zero or free them, or slots will keep pointing at freed elements.
    void _delete_elements_from_tail() {
        Element *element = _tail_element;
        while (element != nullptr) {
            Element *prev = element->prev;
            _element_alloc.delete_allocation(element);
            element = prev;
        }
        _head_element = nullptr;
        _tail_element = nullptr;
    }

    // Into an empty map: the other's keys are distinct, so no lookup is needed.
    void _copy_from(const HashMap &p_other) {
        // This map is empty here, and reserving at least the other's slot count means the other's
        // size already fits under the occupancy limit, so the copy triggers no regrowth.
        reserve(hash_prime_capacities[p_other._capacity_idx]);
        for (const Element *element = p_other._head_element; element != nullptr; element = element->next) {
            // Walking from the head and appending at the tail reproduces the other's order.
            _insert(element->data.key, element->data.value, _hash(element->data.key), false);
        }
    }

    // Takes the arrays and the list, and leaves p_other empty at the default index; callers
    // release this map's own elements and arrays first, since they are overwritten without being
    // freed.
    void _take_over(HashMap &p_other) {
        _elements = p_other._elements;
        _hashes = p_other._hashes;
        _head_element = p_other._head_element;
        _tail_element = p_other._tail_element;
        _capacity_idx = p_other._capacity_idx;
        _size = p_other._size;

        p_other._elements = nullptr;
        p_other._hashes = nullptr;
        p_other._head_element = nullptr;
        p_other._tail_element = nullptr;
        p_other._capacity_idx = MIN_CAPACITY_INDEX;
        p_other._size = 0;
    }

    // Merges two sorted chains linked through `next`; on ties the left element
    // goes first, which keeps the sort stable.
    template <typename C>
    static Element *_merge_chains(Element *p_left, Element *p_right, const C &p_comparator) {
        Element *head = nullptr;
        // tail points at the next link to fill, starting with head itself, so the first append
        // needs no special case.
        Element **tail = &head;
        while (p_left != nullptr && p_right != nullptr) {
            // taken is a reference to whichever chain variable supplies the element, so advancing
            // it also advances that chain. Right wins only when strictly smaller.
            Element *&taken = p_comparator.compare(p_right->data.key, p_left->data.key) ? p_right : p_left;
            *tail = taken;
            tail = &taken->next;
            taken = taken->next;
        }
        *tail = p_left != nullptr ? p_left : p_right;
        return head;
    }

    // Sorts the p_count elements chained from p_head, whose last `next` is null.
    template <typename C>
    static Element *_merge_sort_chain(Element *p_head, uint32_t p_count, const C &p_comparator) {
        if (p_count < 2) {
            return p_head;
        }
        // Example: 5 elements split into 2 and 3. The loop runs once and stops on the second
        // element, whose next is cut to end the left chain.
        const uint32_t left_count = p_count / 2;
        Element *left_last = p_head;
        for (uint32_t i = 1; i < left_count; i++) {
            left_last = left_last->next;
        }
        Element *right = left_last->next;
        left_last->next = nullptr;
        Element *sorted_left = _merge_sort_chain(p_head, left_count, p_comparator);
        Element *sorted_right = _merge_sort_chain(right, p_count - left_count, p_comparator);
        return _merge_chains(sorted_left, sorted_right, p_comparator);
    }

public:
    // Wraps an element pointer; null serves as both end() and an invalid iterator. Stepping either
    // way from null stays null, so decrementing end() does not reach the tail; last() returns the
    // tail instead.
    template <bool IS_CONST>
    class IteratorBase {
        using ElementPtr = std::conditional_t<IS_CONST, const Element *, Element *>;
        using Data = std::conditional_t<IS_CONST, const KeyValue<TKey, TValue>, KeyValue<TKey, TValue>>;

        ElementPtr E = nullptr;

        friend class HashMap;

    public:
        IteratorBase() = default;
        IteratorBase(ElementPtr p_element) : E(p_element) {}
        // A mutable iterator converts to a read-only one.
        template <bool OTHER_CONST, std::enable_if_t<IS_CONST && !OTHER_CONST, int> = 0>
        IteratorBase(const IteratorBase<OTHER_CONST> &p_other) : E(p_other.E) {}

        Data &operator*() const { return E->data; }
        Data *operator->() const { return &E->data; }
        IteratorBase &operator++() {
            if (E != nullptr) {
                E = E->next;
            }
            return *this;
        }
        IteratorBase &operator--() {
            if (E != nullptr) {
                E = E->prev;
            }
            return *this;
        }

        // Equality compares element addresses only, so iterators from different maps are equal
        // only when both are null.
        bool operator==(const IteratorBase &p_other) const { return E == p_other.E; }
        bool operator!=(const IteratorBase &p_other) const { return E != p_other.E; }
        explicit operator bool() const { return E != nullptr; }
        bool is_valid() const { return E != nullptr; }

        template <bool>
        friend class IteratorBase;
    };

    using Iterator = IteratorBase<false>;
    using ConstIterator = IteratorBase<true>;

    HashMap() = default;

    // Starts at the smallest prime not below p_initial_capacity.
    explicit HashMap(uint32_t p_initial_capacity) {
        // Unlike _resize_and_rehash, this may leave an index below MIN_CAPACITY_INDEX, which the
        // first allocation then uses. A request above the largest prime stops at the last index.
        _capacity_idx = 0;
        while (_capacity_idx + 1 < uint32_t(HASH_TABLE_SIZE_MAX) &&
               hash_prime_capacities[_capacity_idx] < p_initial_capacity) {
            _capacity_idx++;
        }
    }

    // Each element of the other is copied in order, so the result owns its own elements.
    HashMap(const HashMap &p_other) { _copy_from(p_other); }

    HashMap(HashMap &&p_other) noexcept { _take_over(p_other); }

    HashMap &operator=(const HashMap &p_other) {
        // Self-assignment returns early because clear would otherwise destroy the source before
        // copying it.
        if (this == &p_other) {
            return *this;
        }
        // clear keeps the current arrays, so the copy reuses them when they are already large
        // enough.
        clear();
        _copy_from(p_other);
        return *this;
    }

    HashMap &operator=(HashMap &&p_other) noexcept {
        if (this == &p_other) {
            return *this;
        }
        // Both the elements and the arrays are released first, because _take_over overwrites the
        // pointers without freeing them.
        _delete_elements_from_tail();
        _free_arrays();
        _take_over(p_other);
        return *this;
    }

    ~HashMap() {
        _delete_elements_from_tail();
        _free_arrays();
    }

    uint32_t get_capacity() const { return hash_prime_capacities[_capacity_idx]; }
    uint32_t size() const { return _size; }
    bool is_empty() const { return _size == 0; }

    // Destroys every element; the slot arrays and their size stay.
    void clear() {
        // Nothing needs freeing when the arrays were never allocated or the map is already empty.
        if (_elements == nullptr || _size == 0) {
            return;
        }
        _delete_elements_from_tail();
        // Zeroing the hashes marks every slot empty; the element pointers stay stale, which is
        // harmless because they are read only behind a non-zero hash.
        std::memset(_hashes, 0, sizeof(uint32_t) * hash_prime_capacities[_capacity_idx]);
        _size = 0;
    }

    bool has(const TKey &p_key) const {
        uint32_t pos = 0;
        return _lookup_pos(p_key, pos);
    }

    // Elements never move, so the pointer survives growth and other erasures, but not the erasure
    // of this key or a clear.
    TValue *getptr(const TKey &p_key) {
        uint32_t pos = 0;
        return _lookup_pos(p_key, pos) ? &_elements[pos]->data.value : nullptr;
    }

    const TValue *getptr(const TKey &p_key) const {
        uint32_t pos = 0;
        return _lookup_pos(p_key, pos) ? &_elements[pos]->data.value : nullptr;
    }

    // The key must exist: a missing key is a programming error and stops the program.
    TValue &get(const TKey &p_key) {
        uint32_t pos = 0;
        const bool exists = _lookup_pos(p_key, pos);
        CRASH_COND(!exists);
        return _elements[pos]->data.value;
    }

    const TValue &get(const TKey &p_key) const {
        uint32_t pos = 0;
        const bool exists = _lookup_pos(p_key, pos);
        CRASH_COND(!exists);
        return _elements[pos]->data.value;
    }

    // The const form cannot insert, so a missing key stops the program, as in get.
    const TValue &operator[](const TKey &p_key) const {
        uint32_t pos = 0;
        const bool exists = _lookup_pos(p_key, pos);
        CRASH_COND(!exists);
        return _elements[pos]->data.value;
    }

    // Inserts a default value at the end of the order when the key is absent.
    TValue &operator[](const TKey &p_key) {
        // One hash serves both the lookup and the insertion.
        const uint32_t hash = _hash(p_key);
        uint32_t pos = 0;
        if (_lookup_pos_with_hash(p_key, hash, pos)) {
            return _elements[pos]->data.value;
        }
        Element *element = _insert(p_key, TValue(), hash, false);
        // A reference cannot be handed back when the table may not grow.
        CRASH_COND_MSG(element == nullptr, "Hash table maximum capacity reached, aborting insertion.");
        return element->data.value;
    }

    Iterator find(const TKey &p_key) {
        uint32_t pos = 0;
        return _lookup_pos(p_key, pos) ? Iterator(_elements[pos]) : Iterator();
    }

    ConstIterator find(const TKey &p_key) const {
        uint32_t pos = 0;
        return _lookup_pos(p_key, pos) ? ConstIterator(_elements[pos]) : ConstIterator();
    }

    // Adds the pair, or overwrites the value of a present key in its place.
    // A null iterator means the table is at its largest size.
    Iterator insert(const TKey &p_key, const TValue &p_value, bool p_front_insert = false) {
        return Iterator(_assign_or_insert(p_key, p_value, p_front_insert));
    }

    Iterator insert(const TKey &p_key, TValue &&p_value, bool p_front_insert = false) {
        return Iterator(_assign_or_insert(p_key, std::move(p_value), p_front_insert));
    }

    bool erase(const TKey &p_key) {
        uint32_t pos = 0;
        if (!_lookup_pos(p_key, pos)) {
            return false;
        }

        // The element is read before vacate, which shifts a follower into pos and overwrites this
        // pointer.
        Element *element = _elements[pos];
        SlotView view = _view();
        // Backward shift moves each displaced follower one slot back, so the erased slot needs no
        // marker.
        Probe::vacate(HashPrimeGeometry(_capacity_idx), view, pos);

        // The null checks on prev and next cover erasing the head, the tail or a middle element.
        if (element->prev != nullptr) {
            element->prev->next = element->next;
        } else {
            _head_element = element->next;
        }
        if (element->next != nullptr) {
            element->next->prev = element->prev;
        } else {
            _tail_element = element->prev;
        }

        _element_alloc.delete_allocation(element);
        _size--;
        return true;
    }

    // Grows the table to the first prime at or above p_new_capacity; never shrinks.
    void reserve(uint32_t p_new_capacity) {
        uint32_t new_idx = _capacity_idx;
        // If the current slot count already reaches p_new_capacity, the loop does not run. Past
        // the last prime, the macro returns without growing.
        while (hash_prime_capacities[new_idx] < p_new_capacity) {
            ERR_FAIL_COND(new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
            new_idx++;
        }

        if (new_idx == _capacity_idx) {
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
        if (_elements == nullptr) {
            _capacity_idx = new_idx;
            return;
        }
        _resize_and_rehash(new_idx);
    }

    // Reorders the iteration order by key (C::compare(a, b) is true when a goes
    // first). Only the links change: a stable merge sort of the element list.
    template <typename C>
    void sort() {
        if (_size < 2) {
            return;
        }
        // C is default-constructed, and only its compare member is called.
        const C comparator{};
        // The merge sort rewrites only next links; the forward pass below rebuilds prev and finds
        // the new tail.
        Element *head = _merge_sort_chain(_head_element, _size, comparator);
        Element *prev = nullptr;
        for (Element *element = head; element != nullptr; element = element->next) {
            element->prev = prev;
            prev = element;
        }
        _head_element = head;
        _tail_element = prev;
    }

    Iterator begin() { return Iterator(_head_element); }
    Iterator end() { return Iterator(); }
    ConstIterator begin() const { return ConstIterator(_head_element); }
    ConstIterator end() const { return ConstIterator(); }
    Iterator last() { return Iterator(_tail_element); }
    ConstIterator last() const { return ConstIterator(_tail_element); }
};
