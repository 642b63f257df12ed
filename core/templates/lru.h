#pragma once

#include "core/error/error_macros.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

#include <cstdint>

// A bounded map that forgets the least recently used key first. Hits and
// insertions move their entry to the front of the list; eviction takes from
// the back.
template <typename TKey, typename TData, typename Hasher = HashMapHasherDefault,
          typename Comparator = HashMapComparatorDefault<TKey>>
class LRUCache {
public:
    struct Pair {
        TKey key;
        TData data;
    };

private:
    using Element = typename List<Pair>::Element;

    List<Pair> list;
    HashMap<TKey, Element *, Hasher, Comparator> map;
    uint64_t capacity = 64;

    void _evict() {
        while (map.size() > capacity) {
            Element *oldest = list.back();
            map.erase(oldest->get().key);
            list.pop_back();
        }
    }

public:
    bool has(const TKey &p_key) const { return map.has(p_key); }

    // Callers ask has() first: a missing key is a broken invariant.
    const TData &get(const TKey &p_key) {
        Element *const *found = map.getptr(p_key);
        Element *e = found ? *found : nullptr;
        CRASH_COND(!e);
        list.move_to_front(e);
        return e->get().data;
    }

    void insert(const TKey &p_key, const TData &p_data) {
        Element *fresh = list.push_front(Pair{p_key, p_data});
        Element **old = map.getptr(p_key);
        if (old) {
            list.erase(*old);
            *old = fresh;
        } else {
            map.insert(p_key, fresh);
        }
        _evict();
    }

    void clear() {
        map.clear();
        list.clear();
    }

    // A zero capacity stays zero: such a cache was never meant to hold.
    void set_capacity(uint64_t p_capacity) {
        if (capacity == 0) {
            return;
        }
        capacity = p_capacity;
        _evict();
    }

    uint64_t get_capacity() const { return capacity; }
    uint32_t get_size() const { return map.size(); }
};
