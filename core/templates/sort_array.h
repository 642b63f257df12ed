#pragma once

#include "core/error/error_macros.h"
#include "core/typedefs.h"

// With validation on, an inconsistent comparator is reported and the scan
// stops where it must, so that sorting always ends with every element once.
#define ERR_BAD_COMPARE(m_cond)                                                                                        \
    if (unlikely(m_cond)) {                                                                                            \
        ERR_PRINT("bad comparison function; sorting will be broken");                                                  \
        break;                                                                                                         \
    } else                                                                                                             \
        ((void)0)

// The engine's introsort: median-of-three quicksort while a range holds more
// than 16 elements, heap sort once the depth budget of 2 * floor(log2 n) is
// spent, then one insertion sort pass. Not stable.
template <typename T, typename Comparator = ::Comparator<T>, bool Validate = false>
class SortArray {
    static constexpr int64_t INTROSORT_THRESHOLD = 16;

public:
    Comparator compare;

    // Index of the median of the three elements.
    inline int64_t median_of_3_index(const T *p_array, int64_t p_a, int64_t p_b, int64_t p_c) const {
        const T &a = p_array[p_a];
        const T &b = p_array[p_b];
        const T &c = p_array[p_c];
        if (compare(a, b)) {
            if (compare(b, c)) {
                return p_b;
            } else if (compare(a, c)) {
                return p_c;
            }
            return p_a;
        } else if (compare(a, c)) {
            return p_a;
        } else if (compare(b, c)) {
            return p_c;
        }
        return p_b;
    }

    inline int64_t bitlog(int64_t p_n) const {
        int64_t k = 0;
        while (p_n > 1) {
            p_n >>= 1;
            ++k;
        }
        return k;
    }

    // --- Heap operations over [p_first, p_first + len) ---

    inline void push_heap(int64_t p_first, int64_t p_hole_idx, int64_t p_top_index, T p_value, T *p_array) const {
        int64_t parent = (p_hole_idx - 1) / 2;
        while (p_hole_idx > p_top_index && compare(p_array[p_first + parent], p_value)) {
            p_array[p_first + p_hole_idx] = std::move(p_array[p_first + parent]);
            p_hole_idx = parent;
            parent = (p_hole_idx - 1) / 2;
        }
        p_array[p_first + p_hole_idx] = std::move(p_value);
    }

    // Moves the hole down to a leaf along the larger children, then lets the value rise.
    inline void adjust_heap(int64_t p_first, int64_t p_hole_idx, int64_t p_len, T p_value, T *p_array) const {
        const int64_t top_index = p_hole_idx;
        int64_t second_child = 2 * p_hole_idx + 2;
        while (second_child < p_len) {
            if (compare(p_array[p_first + second_child], p_array[p_first + (second_child - 1)])) {
                second_child--;
            }
            p_array[p_first + p_hole_idx] = std::move(p_array[p_first + second_child]);
            p_hole_idx = second_child;
            second_child = 2 * (second_child + 1);
        }
        if (second_child == p_len) {
            p_array[p_first + p_hole_idx] = std::move(p_array[p_first + (second_child - 1)]);
            p_hole_idx = second_child - 1;
        }
        push_heap(p_first, p_hole_idx, top_index, std::move(p_value), p_array);
    }

    inline void pop_heap(int64_t p_first, int64_t p_last, int64_t p_result, T p_value, T *p_array) const {
        p_array[p_result] = std::move(p_array[p_first]);
        adjust_heap(p_first, 0, p_last - p_first, std::move(p_value), p_array);
    }

    inline void make_heap(int64_t p_first, int64_t p_last, T *p_array) const {
        const int64_t len = p_last - p_first;
        if (len < 2) {
            return;
        }
        int64_t parent = (len - 2) / 2;
        while (true) {
            T value = std::move(p_array[p_first + parent]);
            adjust_heap(p_first, parent, len, std::move(value), p_array);
            if (parent == 0) {
                return;
            }
            parent--;
        }
    }

    inline void sort_heap(int64_t p_first, int64_t p_last, T *p_array) const {
        while (p_last - p_first > 1) {
            p_last--;
            T value = std::move(p_array[p_last]);
            pop_heap(p_first, p_last, p_last, std::move(value), p_array);
        }
    }

    // Heap-sorts the range.
    inline void heap_sort(int64_t p_first, int64_t p_last, T *p_array) const {
        make_heap(p_first, p_last, p_array);
        sort_heap(p_first, p_last, p_array);
    }

    // Leaves the (p_middle - p_first) smallest elements in a max-heap at p_first.
    inline void partial_select(int64_t p_first, int64_t p_middle, int64_t p_last, T *p_array) const {
        make_heap(p_first, p_middle, p_array);
        for (int64_t i = p_middle; i < p_last; i++) {
            if (compare(p_array[i], p_array[p_first])) {
                T value = std::move(p_array[i]);
                pop_heap(p_first, p_middle, i, std::move(value), p_array);
            }
        }
    }

    // --- Quicksort steps ---

    // Partitions [p_first, p_last) around the element at p_pivot, following the
    // pivot through swaps instead of copying it. Returns the cut.
    inline int64_t partitioner(int64_t p_first, int64_t p_last, int64_t p_pivot, T *p_array) const {
        const int64_t unmodified_first = p_first;
        const int64_t unmodified_last = p_last;
        while (true) {
            while (p_first != p_pivot && compare(p_array[p_first], p_array[p_pivot])) {
                if constexpr (Validate) {
                    ERR_BAD_COMPARE(p_first == unmodified_last - 1);
                }
                p_first++;
            }
            p_last--;
            while (p_last != p_pivot && compare(p_array[p_pivot], p_array[p_last])) {
                if constexpr (Validate) {
                    ERR_BAD_COMPARE(p_last == unmodified_first);
                }
                p_last--;
            }
            if (!(p_first < p_last)) {
                return p_first;
            }
            SWAP(p_array[p_first], p_array[p_last]);
            if (p_pivot == p_first) {
                p_pivot = p_last;
            } else if (p_pivot == p_last) {
                p_pivot = p_first;
            }
            p_first++;
        }
    }

    inline void introsort(int64_t p_first, int64_t p_last, T *p_array, int64_t p_max_depth) const {
        while (p_last - p_first > INTROSORT_THRESHOLD) {
            if (p_max_depth == 0) {
                heap_sort(p_first, p_last, p_array);
                return;
            }
            p_max_depth--;
            const int64_t pivot = median_of_3_index(p_array, p_first, p_first + (p_last - p_first) / 2, p_last - 1);
            const int64_t cut = partitioner(p_first, p_last, pivot, p_array);
            introsort(cut, p_last, p_array, p_max_depth);
            p_last = cut;
        }
    }

    inline void introselect(int64_t p_first, int64_t p_nth, int64_t p_last, T *p_array, int64_t p_max_depth) const {
        while (p_last - p_first > 3) {
            if (p_max_depth == 0) {
                partial_select(p_first, p_nth + 1, p_last, p_array);
                SWAP(p_array[p_first], p_array[p_nth]);
                return;
            }
            p_max_depth--;
            const int64_t pivot = median_of_3_index(p_array, p_first, p_first + (p_last - p_first) / 2, p_last - 1);
            const int64_t cut = partitioner(p_first, p_last, pivot, p_array);
            if (cut <= p_nth) {
                p_first = cut;
            } else {
                p_last = cut;
            }
        }
        insertion_sort(p_first, p_last, p_array);
    }

    // --- Insertion sort ---

    // Moves the value left while it is less than its left neighbour; the caller
    // guarantees a smaller-or-equal element before it (p_bound is checked only
    // with validation on).
    inline void unguarded_linear_insert(int64_t p_last, T p_value, T *p_array, int64_t p_bound) const {
        int64_t next = p_last - 1;
        while (compare(p_value, p_array[next])) {
            if constexpr (Validate) {
                ERR_BAD_COMPARE(next == p_bound);
            }
            p_array[p_last] = std::move(p_array[next]);
            p_last = next;
            next--;
        }
        p_array[p_last] = std::move(p_value);
    }

    inline void linear_insert(int64_t p_first, int64_t p_last, T *p_array) const {
        T value = std::move(p_array[p_last]);
        if (compare(value, p_array[p_first])) {
            for (int64_t i = p_last; i > p_first; i--) {
                p_array[i] = std::move(p_array[i - 1]);
            }
            p_array[p_first] = std::move(value);
        } else {
            unguarded_linear_insert(p_last, std::move(value), p_array, p_first);
        }
    }

    inline void insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
        if (p_first == p_last) {
            return;
        }
        for (int64_t i = p_first + 1; i != p_last; i++) {
            linear_insert(p_first, i, p_array);
        }
    }

    inline void unguarded_insertion_sort(int64_t p_first, int64_t p_last, T *p_array, int64_t p_bound) const {
        for (int64_t i = p_first; i != p_last; i++) {
            T value = std::move(p_array[i]);
            unguarded_linear_insert(i, std::move(value), p_array, p_bound);
        }
    }

    inline void final_insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
        if (p_last - p_first > INTROSORT_THRESHOLD) {
            insertion_sort(p_first, p_first + INTROSORT_THRESHOLD, p_array);
            unguarded_insertion_sort(p_first + INTROSORT_THRESHOLD, p_last, p_array, p_first);
        } else {
            insertion_sort(p_first, p_last, p_array);
        }
    }

    // --- Entry points ---

    inline void sort_range(int64_t p_first, int64_t p_last, T *p_array) const {
        if (p_last - p_first < 2) {
            return;
        }
        introsort(p_first, p_last, p_array, bitlog(p_last - p_first) * 2);
        final_insertion_sort(p_first, p_last, p_array);
    }

    inline void sort(T *p_array, int64_t p_len) const { sort_range(0, p_len, p_array); }

    // Puts at p_nth the element a full sort would put there, with nothing
    // greater before it and nothing less after it.
    inline void nth_element(int64_t p_first, int64_t p_last, int64_t p_nth, T *p_array) const {
        if (p_first == p_last || p_nth == p_last) {
            return;
        }
        introselect(p_first, p_nth, p_last, p_array, bitlog(p_last - p_first) * 2);
    }
};
