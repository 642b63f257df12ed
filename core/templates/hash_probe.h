#pragma once

#include "core/templates/hashfuncs.h"

#include <cstdint>
#include <utility>

// The open-addressing core shared by HashMap, HashSet and AHashMap: Robin Hood
// placement and backward-shift deletion. Hash 0 marks an empty slot; stored
// hashes are never 0.
//
// Each container describes its slots with a view (a few inline accessors over
// its own arrays):
//   using Slot = ...;                    a slot's hash and what it leads to
//   uint32_t hash_at(uint32_t pos);      the slot's hash (0 when empty)
//   Slot get(uint32_t pos); void set(uint32_t pos, const Slot &);
//   void set_empty(uint32_t pos);
//   static uint32_t hash_of(const Slot &);
//   template <K> bool holds(uint32_t pos, const K &key); how a key is read from an element
//   void prefetch_home(uint32_t pos);    a hint before the first probe, or nothing
// and a geometry (prime or power-of-two slot counts).

// Prime slot counts, reduced without a division.
struct HashPrimeGeometry {
    uint32_t capacity;
    uint64_t capacity_inv;

    explicit HashPrimeGeometry(uint32_t p_capacity_idx)
        : capacity(hash_prime_capacities[p_capacity_idx]), capacity_inv(hash_prime_capacities_inv[p_capacity_idx]) {}

    uint32_t home(uint32_t p_hash) const { return hash_fastmod(p_hash, capacity_inv, capacity); }
    uint32_t next(uint32_t p_pos) const { return p_pos + 1 == capacity ? 0 : p_pos + 1; }
    uint32_t probe_length(uint32_t p_pos, uint32_t p_hash) const {
        const uint32_t home_pos = home(p_hash);
        return p_pos >= home_pos ? p_pos - home_pos : p_pos + capacity - home_pos;
    }
};

// Power-of-two slot counts, reduced by a mask.
struct HashPow2Geometry {
    uint32_t mask;

    explicit HashPow2Geometry(uint32_t p_mask) : mask(p_mask) {}

    uint32_t home(uint32_t p_hash) const { return p_hash & mask; }
    uint32_t next(uint32_t p_pos) const { return (p_pos + 1) & mask; }
    uint32_t probe_length(uint32_t p_pos, uint32_t p_hash) const { return (p_pos - (p_hash & mask)) & mask; }
};

template <typename Geometry, typename View>
struct HashProbe {
    static constexpr uint32_t EMPTY_HASH = 0;

    // The slot holding p_key, whose hash is p_hash.
    template <typename K>
    static bool find(const Geometry &p_geometry, const View &p_view, const K &p_key, uint32_t p_hash, uint32_t &r_pos) {
        uint32_t pos = p_geometry.home(p_hash);
        // Most hits sit in their home slot.
        p_view.prefetch_home(pos);

        for (uint32_t distance = 0;; distance++) {
            const uint32_t slot_hash = p_view.hash_at(pos);
            if (slot_hash == p_hash) {
                // Same hash, same home slot: no early exit is possible here.
                if (p_view.holds(pos, p_key)) {
                    r_pos = pos;
                    return true;
                }
            } else if (slot_hash == EMPTY_HASH) {
                return false;
            } else if (distance > 0 && distance > p_geometry.probe_length(pos, slot_hash)) {
                // Robin Hood order: the key would have displaced an entry nearer its home.
                // No entry is nearer than distance 0, so the home slot skips the reduction.
                return false;
            }
            pos = p_geometry.next(pos);
        }
    }

    // Places a slot whose key is absent; an entry nearer its home than the
    // carried one gives way and is carried on.
    static void place(const Geometry &p_geometry, View &p_view, typename View::Slot p_slot) {
        uint32_t pos = p_geometry.home(View::hash_of(p_slot));
        for (uint32_t distance = 0;; distance++) {
            const uint32_t resident_hash = p_view.hash_at(pos);
            if (resident_hash == EMPTY_HASH) {
                break;
            }
            const uint32_t resident_distance = p_geometry.probe_length(pos, resident_hash);
            if (resident_distance < distance) {
                const typename View::Slot resident = p_view.get(pos);
                p_view.set(pos, p_slot);
                p_slot = resident;
                distance = resident_distance;
            }
            pos = p_geometry.next(pos);
        }
        p_view.set(pos, p_slot);
    }

    // Empties slot p_pos: each displaced follower moves one slot nearer its
    // home, then the last moved-from slot empties.
    static void vacate(const Geometry &p_geometry, View &p_view, uint32_t p_pos) {
        uint32_t hole = p_pos;
        for (;;) {
            const uint32_t follower = p_geometry.next(hole);
            const uint32_t follower_hash = p_view.hash_at(follower);
            if (follower_hash == EMPTY_HASH || p_geometry.probe_length(follower, follower_hash) == 0) {
                break;
            }
            p_view.set(hole, p_view.get(follower));
            hole = follower;
        }
        p_view.set_empty(hole);
    }
};
