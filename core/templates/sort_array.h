#pragma once

#include "core/error/error_macros.h"
#include "core/typedefs.h"

// The engine's introsort: median-of-three quicksort while a range holds more
// than 16 elements, heap sort for a range once the depth budget of
// 2 * floor(log2 n) is spent, then one insertion pass over the whole run.
// Not stable. Elements are moved, never copied.
//
// With Validate set (user comparators), a comparator that is not a strict
// weak order is reported and every scan stops at the edge of its range, so
// that sorting still ends with each element present exactly once.
template <typename T, typename Comparator = ::Comparator<T>, bool Validate = false>
class SortArray {
    // Ranges up to this size are left to the final insertion pass.
    static constexpr int64_t SMALL_RANGE = 16;

    static int64_t _depth_budget(int64_t p_count) { return 2 * (63 - __builtin_clzll(uint64_t(p_count))); }

    int64_t _median_of_three(const T *p_array, int64_t p_a, int64_t p_b, int64_t p_c) const {
        if (compare(p_array[p_a], p_array[p_b])) {
            if (compare(p_array[p_b], p_array[p_c])) {
                return p_b;
            }
            return compare(p_array[p_a], p_array[p_c]) ? p_c : p_a;
        }
        if (compare(p_array[p_a], p_array[p_c])) {
            return p_a;
        }
        return compare(p_array[p_b], p_array[p_c]) ? p_c : p_b;
    }

    // Max-heap over p_heap[0, p_len): the hole at p_hole sinks to a leaf along
    // the larger children, then p_value rises from there, never above p_hole.
    void _sift(T *p_heap, int64_t p_hole, int64_t p_len, T p_value) const {
        const int64_t top = p_hole;
        int64_t child = 2 * p_hole + 2;
        for (; child < p_len; child = 2 * child + 2) {
            if (compare(p_heap[child], p_heap[child - 1])) {
                child--;
            }
            p_heap[p_hole] = std::move(p_heap[child]);
            p_hole = child;
        }
        if (child == p_len) {
            // The last parent of an even-sized heap has only a left child.
            p_heap[p_hole] = std::move(p_heap[child - 1]);
            p_hole = child - 1;
        }
        while (p_hole > top) {
            const int64_t parent = (p_hole - 1) / 2;
            if (!compare(p_heap[parent], p_value)) {
                break;
            }
            p_heap[p_hole] = std::move(p_heap[parent]);
            p_hole = parent;
        }
        p_heap[p_hole] = std::move(p_value);
    }

    // Returns the cut of [p_first, p_last) around the element at p_pivot. The
    // pivot stays where it is and is followed through swaps; its index bounds
    // both scans.
    int64_t partitioner(T *p_array, int64_t p_first, int64_t p_last, int64_t p_pivot) const {
        const int64_t lowest = p_first;
        const int64_t highest = p_last - 1;
        int64_t left = p_first;
        int64_t right = p_last;
        while (true) {
            for (; left != p_pivot && compare(p_array[left], p_array[p_pivot]); left++) {
                if constexpr (Validate) {
                    if (unlikely(left == highest)) {
                        ERR_PRINT("bad comparison function; sorting will be broken");
                        break;
                    }
                }
            }
            for (right--; right != p_pivot && compare(p_array[p_pivot], p_array[right]); right--) {
                if constexpr (Validate) {
                    if (unlikely(right == lowest)) {
                        ERR_PRINT("bad comparison function; sorting will be broken");
                        break;
                    }
                }
            }
            if (left >= right) {
                return left;
            }
            SWAP(p_array[left], p_array[right]);
            if (p_pivot == left) {
                p_pivot = right;
            } else if (p_pivot == right) {
                p_pivot = left;
            }
            left++;
        }
    }

    int64_t _partition_at_median(T *p_array, int64_t p_first, int64_t p_last) const {
        const int64_t pivot = _median_of_three(p_array, p_first, p_first + (p_last - p_first) / 2, p_last - 1);
        return partitioner(p_array, p_first, p_last, pivot);
    }

    // Sorts the upper part of each partition recursively and loops on the lower.
    void _introsort(T *p_array, int64_t p_first, int64_t p_last, int64_t p_budget) const {
        while (p_last - p_first > SMALL_RANGE) {
            if (p_budget == 0) {
                heap_sort(p_first, p_last, p_array);
                return;
            }
            p_budget--;
            const int64_t cut = _partition_at_median(p_array, p_first, p_last);
            _introsort(p_array, cut, p_last, p_budget);
            p_last = cut;
        }
    }

    // Moves p_value left from p_index past greater elements. For a strict weak
    // order some element at or after p_lowest stops it; an order that ranks
    // not every pair (NaN floats) may not, so the walk never passes p_lowest.
    // With validation that case is reported and the value stays after p_lowest.
    void unguarded_linear_insert(T *p_array, int64_t p_index, T p_value, int64_t p_lowest) const {
        for (; p_index > p_lowest && compare(p_value, p_array[p_index - 1]); p_index--) {
            if constexpr (Validate) {
                if (unlikely(p_index - 1 == p_lowest)) {
                    ERR_PRINT("bad comparison function; sorting will be broken");
                    break;
                }
            }
            p_array[p_index] = std::move(p_array[p_index - 1]);
        }
        p_array[p_index] = std::move(p_value);
    }

    // Guarded insertion sort of [p_first, p_last): an element less than the
    // first shifts the whole sorted prefix instead of walking.
    void _insertion_sort(T *p_array, int64_t p_first, int64_t p_last) const {
        for (int64_t i = p_first + 1; i < p_last; i++) {
            T value = std::move(p_array[i]);
            if (compare(value, p_array[p_first])) {
                for (int64_t j = i; j > p_first; j--) {
                    p_array[j] = std::move(p_array[j - 1]);
                }
                p_array[p_first] = std::move(value);
            } else {
                unguarded_linear_insert(p_array, i, std::move(value), p_first);
            }
        }
    }

    // After the quicksort phase every element lies within 16 places of its
    // sorted position, and the first 16 hold the minimum: past them no walk
    // needs a bound.
    void _final_insertion_pass(T *p_array, int64_t p_count) const {
        if (p_count <= SMALL_RANGE) {
            _insertion_sort(p_array, 0, p_count);
            return;
        }
        _insertion_sort(p_array, 0, SMALL_RANGE);
        for (int64_t i = SMALL_RANGE; i < p_count; i++) {
            T value = std::move(p_array[i]);
            unguarded_linear_insert(p_array, i, std::move(value), 0);
        }
    }

public:
    Comparator compare;

    void sort(T *p_array, int64_t p_count) const {
        if (p_count < 2) {
            return;
        }
        _introsort(p_array, 0, p_count, _depth_budget(p_count));
        _final_insertion_pass(p_array, p_count);
    }

    void heap_sort(int64_t p_first, int64_t p_last, T *p_array) const {
        T *heap = p_array + p_first;
        const int64_t len = p_last - p_first;
        if (len < 2) {
            return;
        }
        for (int64_t parent = (len - 2) / 2; parent >= 0; parent--) {
            T value = std::move(heap[parent]);
            _sift(heap, parent, len, std::move(value));
        }
        for (int64_t end = len - 1; end > 0; end--) {
            // The top goes to the end; the displaced last element sifts in from the top.
            T value = std::move(heap[end]);
            heap[end] = std::move(heap[0]);
            _sift(heap, 0, end, std::move(value));
        }
    }

    // Puts at p_nth the element a full sort would put there, with nothing
    // greater before it and nothing less after it.
    void nth_element(int64_t p_first, int64_t p_last, int64_t p_nth, T *p_array) const {
        if (p_first == p_last || p_nth == p_last) {
            return;
        }
        int64_t budget = _depth_budget(p_last - p_first);
        while (p_last - p_first > 3) {
            if (budget == 0) {
                // A sorted range satisfies the selection too.
                heap_sort(p_first, p_last, p_array);
                return;
            }
            budget--;
            const int64_t cut = _partition_at_median(p_array, p_first, p_last);
            if (cut <= p_nth) {
                p_first = cut;
            } else {
                p_last = cut;
            }
        }
        _insertion_sort(p_array, p_first, p_last);
    }
};
