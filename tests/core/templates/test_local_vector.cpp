/*
 * Tests LocalVector's growth steps, resize, clear and reset, editing operations and element
 * lifetimes, and TightLocalVector's exact growth. LiveCount raises a static count on each
 * construction and lowers it on destruction, so a lost or doubled destruction leaves a nonzero
 * count. contents reads either ints or LiveCount values into a std::vector<int>. ErrorCapture
 * records non-fatal reports; death tests cover a fatal index and a failed reserve under
 * cap_address_space.
 */
#include "core/error/error_capture.h"
#include "core/templates/address_space_limit.h"

#include "core/templates/local_vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LiveCount {
    static inline int live = 0;
    int value = 0;
    LiveCount() { live++; }
    // Implicit from int, so push_back(i) and b[0] = 100 construct LiveCounts.
    LiveCount(int p_value) : value(p_value) { live++; }
    LiveCount(const LiveCount &p_other) : value(p_other.value) { live++; }
    LiveCount(LiveCount &&p_other) : value(p_other.value) { live++; }
    LiveCount &operator=(const LiveCount &) = default;
    LiveCount &operator=(LiveCount &&) = default;
    ~LiveCount() { live--; }
    bool operator==(const LiveCount &p_other) const { return value == p_other.value; }
};

template <typename V>
std::vector<int> contents(const V &p_vector) {
    std::vector<int> out;
    for (const auto &e : p_vector) {
        // Chosen at compile time: LiveCount has no int conversion, so its value field is read.
        if constexpr (std::is_same_v<std::decay_t<decltype(e)>, LiveCount>) {
            out.push_back(e.value);
        } else {
            out.push_back(int(e));
        }
    }
    return out;
}

} // namespace

TEST(LocalVector, GrowthCapacities) {
    LocalVector<int> v;
    std::vector<uint32_t> capacities;
    for (int i = 0; i < 5; i++) {
        v.push_back(i);
        capacities.push_back(v.get_capacity());
    }
    // First push_back 2, third 3, fourth 5 (3 + 2).
    EXPECT_EQ(capacities, (std::vector<uint32_t>{2, 2, 3, 5, 5}));
    v.reserve(10); // 5 + 3 = 8 is raised to the request.
    EXPECT_EQ(v.get_capacity(), 10u);
    v.reserve(11); // 10 + 5.
    EXPECT_EQ(v.get_capacity(), 15u);

    LocalVector<int> small{1, 2, 3};
    const uint32_t capacity = small.get_capacity();
    small.reserve(1); // Below the size: nothing changes.
    EXPECT_EQ(small.get_capacity(), capacity);
    EXPECT_EQ(small.size(), 3u);
}

TEST(LocalVector, TightGrowthIsExact) {
    // Each reserve gives exactly the request, and the eighth push grows 7 by one to 8.
    TightLocalVector<int> v;
    v.reserve(5);
    EXPECT_EQ(v.get_capacity(), 5u);
    v.reserve(7);
    EXPECT_EQ(v.get_capacity(), 7u);
    for (int i = 0; i < 8; i++) {
        v.push_back(i);
    }
    EXPECT_EQ(v.get_capacity(), 8u);
}

TEST(LocalVector, ResizeZeroesAndClearKeepsStorage) {
    LocalVector<int> v;
    // New int elements are zeroed.
    v.resize(4);
    EXPECT_EQ(contents(v), (std::vector<int>{0, 0, 0, 0}));
    for (uint32_t i = 0; i < 4; i++) {
        v[i] = -1;
    }
    // Shrinking to 2 and growing back keeps the two -1s and zeroes the two re-added slots instead
    // of showing their old values.
    v.resize(2);
    v.resize(4);
    EXPECT_EQ(contents(v), (std::vector<int>{-1, -1, 0, 0}));

    const uint32_t capacity = v.get_capacity();
    v.clear();
    EXPECT_TRUE(v.is_empty());
    EXPECT_EQ(v.get_capacity(), capacity);
    // reset, unlike clear, frees the storage and leaves ptr() null.
    v.reset();
    EXPECT_EQ(v.get_capacity(), 0u);
    EXPECT_EQ(v.ptr(), nullptr);
}

TEST(LocalVector, EditingOperations) {
    LocalVector<int> v{1, 2, 3, 4, 5};
    // remove_at shifts later elements left; remove_at_unordered(0) then moves the last one, 5,
    // into index 0: {1, 3, 4, 5} becomes {5, 3, 4}.
    v.remove_at(1);
    EXPECT_EQ(contents(v), (std::vector<int>{1, 3, 4, 5}));
    v.remove_at_unordered(0);
    EXPECT_EQ(contents(v), (std::vector<int>{5, 3, 4}));
    // Inserting at 1 gives {5, 9, 3, 4}, at index 4 (equal to the size) appends 7, then at 0
    // prepends 8.
    v.insert(1, 9);
    v.insert(4, 7);
    v.insert(0, 8);
    EXPECT_EQ(contents(v), (std::vector<int>{8, 5, 9, 3, 4, 7}));
    EXPECT_EQ(v.find(3), 3);
    // Searching from index 4 misses the 3 at index 3; a miss returns -1.
    EXPECT_EQ(v.find(3, 4), -1);
    EXPECT_EQ(v.find(42), -1);
    // Returns whether a match was removed, so a second call is false.
    EXPECT_TRUE(v.erase(9));
    EXPECT_FALSE(v.erase(9));
    v.reverse();
    EXPECT_EQ(contents(v), (std::vector<int>{7, 4, 3, 5, 8}));
    v.sort();
    EXPECT_EQ(contents(v), (std::vector<int>{3, 4, 5, 7, 8}));

    Vector<int> as_vector = v;
    EXPECT_EQ(as_vector.size(), 5);
    EXPECT_EQ(as_vector[4], 8);

    ErrorCapture capture;
    // Index 5 in a five-element vector and insert at 7 are each refused with one report, and the
    // vector keeps five elements.
    v.remove_at(5);
    v.insert(7, 1);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].error, "Index p_index = 5 is out of bounds (count = 5).");
    EXPECT_EQ(v.size(), 5u);
}

TEST(LocalVector, CopiesAreIndependentAndLifetimesBalance) {
    {
        // The scope destroys every vector before the zero check below.
        LocalVector<LiveCount> a;
        for (int i = 0; i < 20; i++) {
            a.push_back(i);
        }
        LocalVector<LiveCount> b = a;
        b[0] = 100;
        EXPECT_EQ(a[0].value, 0);
        // a goes from 20 to 19, 20, 30 and 10 elements, mixing shifts with growth and shrinkage.
        a.remove_at(3);
        a.insert(0, 5);
        a.resize(30);
        a.resize(10);
        // The moved-from vector is left empty.
        LocalVector<LiveCount> c = std::move(b);
        EXPECT_TRUE(b.is_empty());
        EXPECT_EQ(c[0].value, 100);
        c = a;
        EXPECT_EQ(c.size(), 10u);
        // Ten in a plus ten copies in c; b is empty.
        EXPECT_EQ(LiveCount::live, 20);
    }
    EXPECT_EQ(LiveCount::live, 0);

    LocalVector<std::string> strings;
    for (int i = 0; i < 100; i++) {
        // A hundred pushes of 40-character strings reallocate several times, and each string must
        // keep its contents.
        strings.push_back(std::string(40, char('a' + i % 26)));
    }
    EXPECT_EQ(strings[99], std::string(40, char('a' + 99 % 26)));
}

TEST(LocalVector, CharElementsAreWrittenInPlace) {
    // A char pointer once steered placement new to the described-allocation operator
    // new, so pushed and inserted characters landed in a fresh block instead.
    LocalVector<char> text;
    // memcpy writes the first two characters straight into the buffer, so later pushes and inserts
    // must land in that same buffer.
    text.resize(2);
    memcpy(text.ptr(), "ab", 2);
    text.push_back('c');
    text.insert(0, '>');
    // The terminator lets the buffer be read as a C string.
    text.push_back('\0');
    EXPECT_STREQ(text.ptr(), ">abc");
}

namespace {

int local_vector_out_of_bounds() {
    LocalVector<int> v{1, 2};
    // Index 2 of a two-element vector is fatal here rather than reported.
    return v[2];
}

void local_vector_out_of_memory() {
    LocalVector<uint8_t> v;
    // Storage exists before the address space is capped at 16 MiB, so only the 512 MiB reserve
    // fails.
    v.resize(1024);
    cap_address_space(16 * 1024 * 1024);
    v.reserve(512 * 1024 * 1024);
}

} // namespace

TEST(LocalVectorDeathTest, FatalPaths) {
    // Parentheses and the dot are escaped because the pattern is a regular expression.
    EXPECT_DEATH(local_vector_out_of_bounds(),
                 "FATAL: Index p_index = 2 is out of bounds \\(count = 2\\)\\.\n   at: operator\\[\\] ");
}

TEST(LocalVectorDeathTest, OutOfMemoryStops) {
    SKIP_WITHOUT_FAILING_ALLOCATOR();
    // The fallback line shows the message in place of the condition "!data".
    EXPECT_DEATH(local_vector_out_of_memory(), "ERROR: Out of memory\n   at: reserve ");
}
