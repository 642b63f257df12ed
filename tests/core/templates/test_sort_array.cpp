/*
 * Compares SortArray with std::sort over many sizes and value spreads. It checks the heap sort on
 * a subrange and the nth_element partitioning. It then feeds the sorter comparators that cannot
 * give a consistent order, to confirm that the checked variant reports them yet keeps every
 * element.
 */
#include "core/error/error_capture.h"

#include "core/templates/sort_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

TEST(SortArray, MatchesAReferenceSort) {
    std::mt19937 rng(42);
    SortArray<int> sorter;
    for (int n : {0, 1, 2, 3, 16, 17, 33, 100, 5000}) {
        // A spread of 3 fills the array with repeated values, while a spread of a million gives
        // mostly distinct ones.
        for (int spread : {3, 1000000}) {
            std::vector<int> data(static_cast<size_t>(n));
            for (int &x : data) {
                x = int(rng() % uint32_t(spread));
            }
            std::vector<int> expected = data;
            std::sort(expected.begin(), expected.end());
            sorter.sort(data.data(), int64_t(data.size()));
            ASSERT_EQ(data, expected) << n << " " << spread;
        }
    }
    // Already ordered and reversed input (the median-of-three worst cases of naive pivots).
    std::vector<int> ordered(1000);
    for (int i = 0; i < 1000; i++) {
        // The values descend from 1000 to 1.
        ordered[size_t(i)] = 1000 - i;
    }
    sorter.sort(ordered.data(), 1000);
    EXPECT_TRUE(std::is_sorted(ordered.begin(), ordered.end()));
}

TEST(SortArray, HeapSortFallbackSortsARange) {
    std::vector<int> data{9, 3, 7, 1, 8, 2, 6, 4, 5, 0};
    SortArray<int> sorter;
    // Only indices 2 to 7 are sorted: 7, 1, 8, 2, 6, 4 become 1, 2, 4, 6, 7, 8, and the elements
    // outside that range stay put.
    sorter.heap_sort(2, 8, data.data());
    EXPECT_EQ(data, (std::vector<int>{9, 3, 1, 2, 4, 6, 7, 8, 5, 0}));
}

TEST(SortArray, NthElementPartitions) {
    std::mt19937 rng(7);
    SortArray<int> sorter;
    for (int n : {1, 2, 5, 50, 1000}) {
        for (int trial = 0; trial < 5; trial++) {
            std::vector<int> data(static_cast<size_t>(n));
            for (int &x : data) {
                x = int(rng() % 100);
            }
            const int64_t nth = int64_t(rng() % uint32_t(n));
            std::vector<int> sorted = data;
            std::sort(sorted.begin(), sorted.end());
            // After partitioning, position nth holds the value a full sort puts there. Nothing
            // greater comes before it and nothing smaller after it.
            sorter.nth_element(0, n, nth, data.data());
            ASSERT_EQ(data[size_t(nth)], sorted[size_t(nth)]);
            for (int64_t i = 0; i < nth; i++) {
                ASSERT_LE(data[size_t(i)], data[size_t(nth)]);
            }
            for (int64_t i = nth + 1; i < n; i++) {
                ASSERT_GE(data[size_t(i)], data[size_t(nth)]);
            }
        }
    }
}

namespace {

// Every element is "less" than every other: no consistent order exists.
struct AlwaysLess {
    bool operator()(int, int) const { return true; }
};

// Answers at random.
struct Erratic {
    mutable std::mt19937 rng{99};
    bool operator()(int, int) const { return rng() % 2 == 0; }
};

template <typename C>
void sort_with_inconsistent_comparator(std::vector<ErrorCapture::Report> &r_reports) {
    std::vector<int> data(300);
    for (int i = 0; i < 300; i++) {
        data[size_t(i)] = i;
    }
    ErrorCapture capture;
    // With the third argument true, the sorter reports inconsistent comparisons, as the
    // expectations below require.
    SortArray<int, C, true> sorter;
    sorter.sort(data.data(), int64_t(data.size()));
    // The reports are copied out before the capture goes out of scope.
    r_reports = capture.reports;
    // Sorting ends with every element exactly once.
    std::sort(data.begin(), data.end());
    for (int i = 0; i < 300; i++) {
        ASSERT_EQ(data[size_t(i)], i);
    }
}

} // namespace

TEST(SortArray, InconsistentComparatorIsReportedAndKeepsEveryElement) {
    std::vector<ErrorCapture::Report> reports;
    sort_with_inconsistent_comparator<AlwaysLess>(reports);
    ASSERT_FALSE(reports.empty());
    for (const ErrorCapture::Report &r : reports) {
        EXPECT_EQ(r.error, "bad comparison function; sorting will be broken");
        EXPECT_EQ(r.function, "unguarded_linear_insert");
    }
    // A random comparator need not trip the check, so only the text of any reports is checked.
    sort_with_inconsistent_comparator<Erratic>(reports);
    for (const ErrorCapture::Report &r : reports) {
        EXPECT_EQ(r.error, "bad comparison function; sorting will be broken");
    }
}
