/*
 * Checks the copy-on-write Vector. Copies share one buffer until one of them is written, and each
 * mutating call first gives the writer its own buffer so the other copies keep their contents. The
 * tests trace capacity growth and shrinking, zeroing of new plain elements, and error reports for
 * bad sizes and indices. They also cover searches, slicing, sorting, binary search, element
 * lifetimes counted through Counted, arguments that live inside the buffer being changed,
 * concurrent copying, and the Span and Pair helpers. Death tests confirm that out-of-bounds access
 * and a failed copy-on-write stop the program with a fatal report.
 */
#include "core/error/error_capture.h"
#include "core/templates/address_space_limit.h"

#include "core/templates/pair.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts live instances so that every construction is matched by a destruction.
struct Counted {
    static inline int live = 0;
    int value = 0;

    Counted() { live++; }
    Counted(int p_value) : value(p_value) { live++; }
    Counted(const Counted &p_other) : value(p_other.value) { live++; }
    Counted(Counted &&p_other) : value(p_other.value) { live++; }
    Counted &operator=(const Counted &) = default;
    Counted &operator=(Counted &&) = default;
    ~Counted() { live--; }
    bool operator==(const Counted &p_other) const { return value == p_other.value; }
    bool operator<(const Counted &p_other) const { return value < p_other.value; }
};

// Flattens a Vector into a std::vector<int> so gtest can compare it, reading Counted through its
// value field.
template <typename T>
std::vector<int> values_of(const Vector<T> &p_vector) {
    std::vector<int> out;
    for (const T &v : p_vector) {
        if constexpr (std::is_same_v<T, Counted>) {
            out.push_back(v.value);
        } else {
            out.push_back(int(v));
        }
    }
    return out;
}

} // namespace

TEST(Vector, CopiesShareUntilWritten) {
    Vector<int> a{1, 2, 3};
    Vector<int> b = a;
    // A plain copy only shares the buffer, so both Vectors point at the same storage.
    EXPECT_EQ(a.ptr(), b.ptr());

    // write is the copy-on-write accessor. b gets its own buffer before the store, and a keeps the
    // old one.
    b.write[0] = 10;
    EXPECT_NE(a.ptr(), b.ptr());
    EXPECT_EQ(values_of(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(values_of(b), (std::vector<int>{10, 2, 3}));
    // The copy keeps the capacity of the buffer it copied.
    EXPECT_EQ(b.capacity(), a.capacity());

    // Appending to or inserting into a shared buffer copies it into exactly the room needed.
    Vector<int> roomy = a;
    roomy.reserve(10);
    for (void (*grow)(Vector<int> &) :
         {+[](Vector<int> &v) { v.push_back(4); }, +[](Vector<int> &v) { v.insert(1, 4); }}) {
        // roomy has capacity 10, but its copy is shared. Growing the copy therefore builds a
        // buffer of exactly 4, the new size, and roomy keeps its 3 elements.
        Vector<int> shared = roomy;
        grow(shared);
        EXPECT_EQ(shared.capacity(), 4u);
        EXPECT_EQ(roomy.size(), 3);
    }

    // An unshared buffer is written in place.
    const int *before = b.ptr();
    b.set(1, 20);
    b.ptrw()[2] = 30;
    EXPECT_EQ(b.ptr(), before);
    EXPECT_EQ(values_of(b), (std::vector<int>{10, 20, 30}));
}

TEST(Vector, EveryWriteOnASharedBufferLeavesTheOtherCopyIntact) {
    // Each row applies a mutating call to a copy that shares the original's buffer. The sort row
    // first writes 5 over 1 using the comma operator, so {5, 2, 3} sorts to {2, 3, 5}.
    const struct {
        const char *name;
        void (*write)(Vector<Counted> &);
        std::vector<int> expected;
    } cases[] = {
        {"push_back", [](Vector<Counted> &v) { v.push_back(9); }, {1, 2, 3, 9}},
        {"insert front", [](Vector<Counted> &v) { v.insert(0, 9); }, {9, 1, 2, 3}},
        {"insert middle", [](Vector<Counted> &v) { v.insert(2, 9); }, {1, 2, 9, 3}},
        {"remove_at", [](Vector<Counted> &v) { v.remove_at(1); }, {1, 3}},
        {"resize up", [](Vector<Counted> &v) { v.resize(5); }, {1, 2, 3, 0, 0}},
        {"resize down", [](Vector<Counted> &v) { v.resize(1); }, {1}},
        {"reserve", [](Vector<Counted> &v) { v.reserve(100); }, {1, 2, 3}},
        {"set", [](Vector<Counted> &v) { v.set(2, 9); }, {1, 2, 9}},
        {"write", [](Vector<Counted> &v) { v.write[0] = 9; }, {9, 2, 3}},
        {"reverse", [](Vector<Counted> &v) { v.reverse(); }, {3, 2, 1}},
        {"fill", [](Vector<Counted> &v) { v.fill(4); }, {4, 4, 4}},
        {"sort", [](Vector<Counted> &v) { v.write[0] = 5, v.sort(); }, {2, 3, 5}},
        {"clear", [](Vector<Counted> &v) { v.clear(); }, {}},
    };
    // A full buffer and one with room left take different paths.
    for (const bool room_left : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (room_left ? ", room left" : ", full"));
            {
                // Each case runs in its own scope, so the live count can be checked once both
                // Vectors are gone.
                Vector<Counted> original{1, 2, 3};
                if (room_left) {
                    original.reserve(8);
                }
                Vector<Counted> copy = original;
                c.write(copy);
                EXPECT_EQ(values_of(original), (std::vector<int>{1, 2, 3}));
                EXPECT_EQ(values_of(copy), c.expected);
            }
            EXPECT_EQ(Counted::live, 0);
        }
    }
}

TEST(Vector, GrowthAndShrinkCapacities) {
    Vector<int> v;
    std::vector<uint64_t> capacities;
    // The expected capacities encode growth by one and a half, rounded up, from a minimum of 2: 2
    // to 3, 3 to 5 (from 4.5), and 5 to 8 (from 7.5).
    for (int i = 0; i < 6; i++) {
        v.push_back(i);
        capacities.push_back(v.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<uint64_t>{2, 2, 3, 5, 5, 8}));

    Vector<int> big;
    big.resize(100);
    EXPECT_EQ(big.capacity(), 100u);
    big.resize(30); // Still a quarter full or more: the buffer stays.
    EXPECT_EQ(big.capacity(), 100u);
    big.resize(10); // Below a quarter: cut to one and a half times the size.
    EXPECT_EQ(big.capacity(), 15u);

    // Resizing to zero frees the buffer entirely.
    big.resize(0);
    EXPECT_EQ(big.ptr(), nullptr);
    EXPECT_TRUE(big.is_empty());

    // Growing into reserved room keeps the room, shared or not.
    for (const bool shared : {false, true}) {
        Vector<int> reserved;
        reserved.reserve(1000);
        const Vector<int> other = shared ? reserved : Vector<int>();
        reserved.resize(10);
        EXPECT_EQ(reserved.capacity(), 1000u) << shared;
    }

    Vector<int> r;
    // reserve allocates room without adding elements and never shrinks, so asking for 4 after 10
    // leaves 10.
    EXPECT_EQ(r.reserve(10), OK);
    EXPECT_EQ(r.capacity(), 10u);
    EXPECT_EQ(r.size(), 0);
    EXPECT_EQ(r.reserve(4), OK);
    EXPECT_EQ(r.capacity(), 10u);
}

TEST(Vector, NewPlainElementsAreZero) {
    Vector<int> v;
    v.resize(8);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(v[i], 0);
        v.write[i] = -1;
    }
    // Shrink without reallocating, then grow over the stale values again.
    v.resize(4);
    EXPECT_EQ(v.capacity(), 8u);
    // Only the regrown indices 4 to 7 are zeroed. Indices 0 to 3 keep their -1, because the shrink
    // kept the buffer.
    v.resize(8);
    EXPECT_EQ(values_of(v), (std::vector<int>{-1, -1, -1, -1, 0, 0, 0, 0}));

    Vector<std::string> s;
    // Non-plain elements are default-constructed.
    s.resize(2);
    EXPECT_EQ(s[1], "");
}

TEST(Vector, ResizeErrors) {
    ErrorCapture capture;
    Vector<int> v{1, 2};
    // A negative size is refused before any allocation.
    EXPECT_EQ(v.resize(-1), ERR_INVALID_PARAMETER);
    EXPECT_EQ(capture.single_error(), "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");

    capture.reports.clear();
    // A size this large cannot be allocated, so resize returns ERR_OUT_OF_MEMORY and keeps the old
    // contents.
    EXPECT_EQ(v.resize(INT64_MAX / 2), ERR_OUT_OF_MEMORY);
    EXPECT_TRUE(capture.has_error("Parameter \"mem_new\" is null."));
    EXPECT_EQ(values_of(v), (std::vector<int>{1, 2}));

    // A shared buffer that cannot be copied bigger stays shared and unchanged.
    Vector<int> copy = v;
    capture.reports.clear();
    EXPECT_EQ(copy.resize(INT64_MAX / 2), ERR_OUT_OF_MEMORY);
    EXPECT_TRUE(capture.has_error("Parameter \"mem_new\" is null."));
    // Both Vectors still point at one buffer.
    EXPECT_EQ(copy.ptr(), v.ptr());
}

TEST(Vector, IndexErrorsOfSetAndRemove) {
    ErrorCapture capture;
    Vector<int> v{1, 2, 3};
    v.set(5, 0);
    v.remove_at(3);
    // insert accepts positions up to size, so 4 is one past its range. set and remove_at accept
    // only up to size - 1.
    EXPECT_EQ(v.insert(4, 0), ERR_INVALID_PARAMETER);
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].error, "Index p_index = 5 is out of bounds (size() = 3).");
    EXPECT_EQ(capture.reports[1].error, "Index p_index = 3 is out of bounds (size() = 3).");
    EXPECT_EQ(capture.reports[2].error, "Index p_pos = 4 is out of bounds (size() + 1 = 4).");
    EXPECT_EQ(values_of(v), (std::vector<int>{1, 2, 3}));
}

TEST(Vector, InsertRemoveAndSearch) {
    Vector<int> v;
    v.insert(0, 2);
    v.insert(0, 1);
    v.insert(2, 4);
    v.insert(2, 3);
    EXPECT_EQ(values_of(v), (std::vector<int>{1, 2, 3, 4}));
    v.push_back(2);
    // The contents are {1, 2, 3, 4, 2}. find starting at 2 skips index 1 and finds 4. rfind from 3
    // searches back and finds 1. rfind from -2 starts at 5 - 2 = 3, which also gives 1.
    EXPECT_EQ(v.find(2), 1);
    EXPECT_EQ(v.find(2, 2), 4);
    EXPECT_EQ(v.find(7), -1);
    EXPECT_EQ(v.rfind(2), 4);
    EXPECT_EQ(v.rfind(2, 3), 1);
    EXPECT_EQ(v.rfind(2, -2), 1);
    EXPECT_EQ(v.count(2), 2);
    EXPECT_TRUE(v.has(4));
    // erase removes only the first 2, the one at index 1.
    EXPECT_TRUE(v.erase(2));
    EXPECT_FALSE(v.erase(9));
    EXPECT_EQ(values_of(v), (std::vector<int>{1, 3, 4, 2}));
    v.remove_at(0);
    v.remove_at(2);
    EXPECT_EQ(values_of(v), (std::vector<int>{3, 4}));
    v.remove_at(0);
    v.remove_at(0);
    // Removing the last element releases the buffer.
    EXPECT_EQ(v.ptr(), nullptr);
}

TEST(Vector, InsertingAnOwnElementIsSafe) {
    Vector<std::string> v{"a", "b"};
    for (int i = 0; i < 10; i++) {
        v.push_back(v[0]); // The argument lives in the buffer that grows.
        // Each round adds two copies of "a": push_back copies v[0], then insert copies that new
        // last element. That gives 2 + 10 * 2 = 22 elements, 21 of them "a".
        v.insert(1, v[v.size() - 1]);
    }
    EXPECT_EQ(v.size(), 22);
    EXPECT_EQ(v.count("a"), 21);
}

TEST(Vector, ElementLifetimesBalance) {
    {
        Vector<Counted> v;
        for (int i = 0; i < 50; i++) {
            v.push_back(i);
        }
        v.insert(10, 100);
        v.remove_at(3);
        v.resize(70);
        v.resize(5);
        Vector<Counted> w = v;
        w.write[0] = 1;
        w.append_array(v);
        w.sort();
        EXPECT_EQ(w.size(), 10);
        // v ends with 5 elements. w has its own 5, because the write gave it a separate buffer,
        // plus 5 appended, so 15 are live in all.
        EXPECT_EQ(Counted::live, 15);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(Vector, AssigningFromInsideTheReleasedBuffer) {
    struct Node {
        Vector<Node> children;
        int id = 0;
    };
    Node root;
    Node child;
    child.id = 1;
    Node grandchild;
    grandchild.id = 2;
    child.children.push_back(grandchild);
    root.children.push_back(child);
    // The source lives in the buffer that the assignment releases.
    root.children = root.children[0].children;
    ASSERT_EQ(root.children.size(), 1);
    // The grandchild's data survived the release of the buffer that held it.
    EXPECT_EQ(root.children[0].id, 2);
}

TEST(Vector, AppendArray) {
    Vector<int> a{1, 2};
    // Self-append doubles the contents, even though the source is the buffer being grown.
    a.append_array(a);
    EXPECT_EQ(values_of(a), (std::vector<int>{1, 2, 1, 2}));
    const int *before = a.ptr();
    // An empty append leaves the buffer untouched.
    a.append_array(Vector<int>());
    EXPECT_EQ(a.ptr(), before);

    Vector<int> shared = a;
    // a shares its buffer with shared, so the append copies first and shared keeps its four
    // elements.
    a.append_array({5});
    EXPECT_EQ(values_of(shared), (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(values_of(a), (std::vector<int>{1, 2, 1, 2, 5}));
}

TEST(Vector, Slice) {
    const Vector<int> v{0, 1, 2, 3, 4};
    // Negative bounds count from the end, and bounds outside the range are clamped. So -2 becomes
    // 3, -1 as an end becomes 4, -100 becomes 0, and -5..-4 becomes 0..1.
    const struct {
        int64_t begin;
        int64_t end;
        std::vector<int> expected;
    } cases[] = {
        {0, 5, {0, 1, 2, 3, 4}}, {1, 3, {1, 2}},   {-2, 5, {3, 4}}, {0, -1, {0, 1, 2, 3}},
        {-100, 2, {0, 1}},       {3, 100, {3, 4}}, {2, 2, {}},      {0, INT64_MAX, {0, 1, 2, 3, 4}},
        {-5, -4, {0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.begin << ".." << c.end);
        EXPECT_EQ(values_of(v.slice(c.begin, c.end)), c.expected);
    }

    ErrorCapture capture;
    // A begin after end is reported and yields an empty result.
    EXPECT_TRUE(v.slice(3, 1).is_empty());
    EXPECT_EQ(capture.single_error(), "Condition \"begin > end\" is true. Returning: result");
    EXPECT_EQ(capture.reports[0].function, "slice");
}

TEST(Vector, SortAndBinarySearch) {
    std::mt19937 rng(1234);
    // Values below 50 give many duplicates across small, mid-size and larger inputs.
    for (int n : {0, 1, 2, 15, 16, 17, 100, 1000}) {
        Vector<int> v;
        std::vector<int> reference;
        for (int i = 0; i < n; i++) {
            const int x = int(rng() % 50);
            v.push_back(x);
            reference.push_back(x);
        }
        v.sort();
        std::sort(reference.begin(), reference.end());
        ASSERT_EQ(values_of(v), reference) << n;
    }

    const Vector<int> sorted{1, 3, 3, 3, 7};
    // bsearch returns an insertion index. With true it gives the first position of the run of 3s,
    // and with false the position after that run. Values outside the range give 0 or the size.
    EXPECT_EQ(sorted.bsearch(3, true), 1);
    EXPECT_EQ(sorted.bsearch(3, false), 4);
    EXPECT_EQ(sorted.bsearch(0, true), 0);
    EXPECT_EQ(sorted.bsearch(9, false), 5);
    EXPECT_EQ(Vector<int>().bsearch(1, true), 0);

    struct Greater {
        bool operator()(int a, int b) const { return a > b; }
    };
    Vector<int> desc{3, 1, 2};
    // sort_custom takes the comparator type, which here orders from largest to smallest.
    desc.sort_custom<Greater>();
    EXPECT_EQ(values_of(desc), (std::vector<int>{3, 2, 1}));
}

TEST(Vector, EqualityAndDuplicate) {
    Vector<int> a{1, 2, 3};
    // duplicate gives a Vector with equal contents. Changing one element breaks equality, and two
    // empty Vectors compare equal.
    Vector<int> b = a.duplicate();
    EXPECT_TRUE(a == b);
    b.write[2] = 4;
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a == (Vector<int>{1, 2}));
    EXPECT_TRUE(Vector<int>() == Vector<int>());
}

TEST(Vector, ConcurrentCopiesOfOneBuffer) {
    const Vector<int> source{1, 2, 3, 4};
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; t++) {
        // Four threads copy one const Vector and write their copies, so one buffer is shared and
        // unshared on several threads at once. Its contents must never change.
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; i++) {
                Vector<int> copy = source;
                copy.write[0] = i; // Copies the shared buffer.
                // This counts either a change to the source or a copy that lost its data.
                if (source[0] != 1 || copy[3] != 4) {
                    mismatches++;
                }
            }
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(source[0], 1);
}

TEST(Span, ViewAndSearch) {
    const int raw[] = {4, 5, 4, 6};
    // A Span views the array without copying it. find takes a start index, and count returns an
    // unsigned total.
    Span<int> s(raw);
    EXPECT_EQ(s.size(), 4u);
    EXPECT_EQ(s[3], 6);
    EXPECT_EQ(s.find(4), 0);
    EXPECT_EQ(s.find(4, 1), 2);
    EXPECT_EQ(s.rfind(4), 2);
    EXPECT_EQ(s.count(4), 2u);
    EXPECT_EQ(s.find(9), -1);
    EXPECT_TRUE(Span<int>().is_empty());

    Vector<int> v{7, 8};
    // Converting a Vector gives a view of its own buffer, with the same pointer.
    Span<int> from_vector = v;
    EXPECT_EQ(from_vector.ptr(), v.ptr());
    EXPECT_EQ(from_vector.size(), 2u);
}

TEST(Pair, CompareAndSort) {
    Vector<Pair<int, int>> v{{2, 1}, {1, 5}, {1, 2}};
    // PairSort orders by first and then by second, so {1, 2} precedes {1, 5} and {2, 1} comes
    // last.
    v.sort_custom<PairSort<int, int>>();
    EXPECT_TRUE(v[0] == (Pair<int, int>(1, 2)));
    EXPECT_TRUE(v[2] == (Pair<int, int>(2, 1)));
    KeyValue<int, int> kv(1, 2);
    EXPECT_EQ(kv.key, 1);
    EXPECT_TRUE(kv == (KeyValue<int, int>(1, 2)));
}

namespace {

// A read past the end stops the program, and the fatal report names get as the function.
int read_out_of_bounds() {
    Vector<int> v{1, 2, 3};
    return v[5];
}

void write_out_of_bounds() {
    Vector<int> v{1, 2, 3};
    // A write at -1 gives the same kind of fatal index report.
    v.write[-1] = 0;
}

int span_out_of_bounds() {
    const int raw[] = {1, 2};
    Span<int> s(raw);
    return s[2];
}

// The copy shares a 64 MiB buffer. Once the address space is capped at 16 MiB, the write through
// ptrw must allocate a second buffer and cannot.
void copy_on_write_fails() {
    Vector<uint8_t> a;
    a.resize(64 * 1024 * 1024);
    Vector<uint8_t> b = a;
    cap_address_space(16 * 1024 * 1024);
    b.ptrw()[0] = 1; // Needs a second 64 MiB buffer.
}

void copy_on_write_through_write_fails() {
    Vector<uint8_t> a;
    a.resize(64 * 1024 * 1024);
    Vector<uint8_t> b = a;
    cap_address_space(16 * 1024 * 1024);
    // The same failure, reached through the write accessor.
    b.write[0] = 1;
}

} // namespace

TEST(VectorDeathTest, OutOfBoundsAccessStops) {
    EXPECT_DEATH(read_out_of_bounds(),
                 "FATAL: Index p_index = 5 is out of bounds \\(size\\(\\) = 3\\)\\.\n   at: get ");
    EXPECT_DEATH(write_out_of_bounds(), "FATAL: Index p_index = -1 is out of bounds \\(size\\(\\) = 3\\)\\.");
    EXPECT_DEATH(span_out_of_bounds(), "FATAL: Condition \"p_idx >= _len\" is true\\.");
}

TEST(VectorDeathTest, FailedCopyOnWriteStops) {
    SKIP_WITHOUT_FAILING_ALLOCATOR();
    // Every write access reports the failure as ptrw's.
    for (void (*write)() : {copy_on_write_fails, copy_on_write_through_write_fails}) {
        // The pattern expects the allocation report first and the fatal condition after it, with
        // any text in between.
        EXPECT_DEATH(write(), "Parameter \"mem_new\" is null\\.(.|\n)*"
                              "FATAL: Condition \"_copy_on_write\\(\\)\" is true\\.\n   at: ptrw ");
    }
}

static_assert(std::is_nothrow_move_constructible_v<Vector<int>> && std::is_nothrow_move_assignable_v<Vector<int>>,
              "Standard containers move Vectors instead of copying them.");

// Placement construction of a char must land in the buffer: the engine's
// described allocation overload also takes a `const char *` and would
// otherwise be chosen, writing each char into a fresh, leaked block.
TEST(Vector, CharElementsLandInTheBuffer) {
    Vector<char> text;
    for (const char c : std::string("held")) {
        text.push_back(c);
    }
    // Inserting at 0 and then at 2 turns "held" into "wheld" and then "whoeld".
    text.insert(0, 'w');
    text.insert(2, 'o');
    ASSERT_EQ(text.size(), 6);
    EXPECT_EQ(std::string(text.ptr(), size_t(text.size())), "whoeld");
}
