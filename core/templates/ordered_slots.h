#pragma once

// A fixed array whose first r_count slots are in use, in order: the registries
// of format loaders and savers, which are asked in that order. The callers
// check capacity and presence, so their reports name their own counts.

// Places p_item at the front or after the last used slot; a free slot must remain.
template <typename T>
void ordered_slots_insert(T *r_slots, int &r_count, const T &p_item, bool p_at_front) {
    if (p_at_front) {
        for (int i = r_count; i > 0; i--) {
            r_slots[i] = r_slots[i - 1];
        }
        r_slots[0] = p_item;
    } else {
        r_slots[r_count] = p_item;
    }
    r_count++;
}

// The first used slot holding p_item, or p_count when none does.
template <typename T>
int ordered_slots_find(const T *p_slots, int p_count, const T &p_item) {
    int i = 0;
    while (i < p_count && p_slots[i] != p_item) {
        i++;
    }
    return i;
}

// Closes the gap at p_index and resets the freed last slot.
template <typename T>
void ordered_slots_erase(T *r_slots, int &r_count, int p_index) {
    for (int i = p_index; i < r_count - 1; i++) {
        r_slots[i] = r_slots[i + 1];
    }
    r_slots[r_count - 1] = T();
    r_count--;
}
