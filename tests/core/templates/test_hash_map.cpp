/*
 * Tests HashMap, which keeps its elements in a linked insertion order and never moves them as the
 * table grows. It also checks reserve behaviour shared with AHashMap and HashSet. Capacities come
 * from the prime table (23 by default, then 47, 193, 1543, 3079 in these tests), and the table
 * grows once the pairs would exceed three quarters of its slots. keys_in_order and keys_in_reverse
 * walk the order both ways, so order checks cover both links. Custom hashers and comparators count
 * calls, record destruction order or sort, and a randomized run is compared with
 * std::unordered_map and a std::list model of the order.
 */
#include "core/os/os.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "platform/macos/os_host.h"
#include "test_hash_types.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <random>
#include <unordered_map>
#include <vector>

namespace hash_map_test {

// Empty subclass so these tests use the container_test::NoErrorsTest fixture, whose errors member
// later tests read and clear.
class HashMapTest : public container_test::NoErrorsTest {};

using container_test::ClusteringHasher;
using container_test::IdentityHasher;
using container_test::Tracked;

using IdentityMap = HashMap<uint32_t, int, IdentityHasher>;

// Follows the forward links from the first element.
template <typename M>
std::vector<uint32_t> keys_in_order(const M &p_map) {
    std::vector<uint32_t> keys;
    for (const auto &kv : p_map) {
        keys.push_back(kv.key);
    }
    return keys;
}

// Starts from last() and steps back with -- until the iterator tests false, checking the backward
// links.
template <typename M>
std::vector<uint32_t> keys_in_reverse(const M &p_map) {
    std::vector<uint32_t> keys;
    for (auto it = p_map.last(); it; --it) {
        keys.push_back(it->key);
    }
    return keys;
}

TEST_F(HashMapTest, KeyHashingToZeroIsStoredAsOne) {
    // Key 0 hashes to 0 (the empty mark) and shares hash 1 with key 1.
    IdentityMap map;
    map.insert(0, 10);
    map.insert(1, 11);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0], 10);
    EXPECT_EQ(map[1], 11);

    // Key 1 shares key 0's stored hash, yet it survives the erase.
    EXPECT_TRUE(map.erase(0));
    EXPECT_FALSE(map.has(0));
    EXPECT_EQ(map[1], 11);
}

TEST_F(HashMapTest, EighteenthInsertionGrowsTo47SlotsAndKeepsOrder) {
    HashMap<int, int> map;
    EXPECT_EQ(map.get_capacity(), 23u);

    std::vector<uint32_t> expected;
    std::vector<int *> addresses;
    for (int i = 0; i < 17; i++) {
        // 37 and 101 are coprime, so the 17 keys are distinct and arrive in no sorted or hash
        // order.
        const int key = (i * 37) % 101; // Not in hash order.
        map.insert(key, i);
        expected.push_back(key);
        addresses.push_back(map.getptr(key));
    }
    EXPECT_EQ(map.get_capacity(), 23u); // 17 <= 0.75 * 23.

    // The eighteenth pair exceeds 0.75 * 23, so the table grows to the next prime, 47.
    map.insert(1000, 17);
    expected.push_back(1000);
    EXPECT_EQ(map.get_capacity(), 47u);
    EXPECT_EQ(keys_in_order(map), expected);
    // Each pointer taken before growth must still point at the same element.
    for (size_t i = 0; i < addresses.size(); i++) {
        EXPECT_EQ(map.getptr(int(expected[i])), addresses[i]) << "elements never move";
    }
}

TEST_F(HashMapTest, InsertAtFrontAndOverwriteInPlace) {
    HashMap<int, int> map;
    map.insert(1, 1);
    map.insert(2, 2);
    // The third argument true links the new pair at the front instead of the back.
    map.insert(3, 3, true);
    EXPECT_EQ(keys_in_order(map), (std::vector<uint32_t>{3, 1, 2}));
    EXPECT_EQ(keys_in_reverse(map), (std::vector<uint32_t>{2, 1, 3}));

    int *value = map.getptr(1);
    // Overwriting a present key updates it in place: same address, same position, and the front
    // flag does not move it.
    HashMap<int, int>::Iterator it = map.insert(1, 100, true);
    EXPECT_EQ(&it->value, value);
    EXPECT_EQ(*value, 100);
    EXPECT_EQ(keys_in_order(map), (std::vector<uint32_t>{3, 1, 2}));

    map[4] += 5; // A missing key gets a default value at the end.
    EXPECT_EQ(map[4], 5);
    EXPECT_EQ(keys_in_order(map), (std::vector<uint32_t>{3, 1, 2, 4}));
}

// Keys 1, 24, 47 and 70 share home slot 1 of 23; key 2 lives behind them.
TEST_F(HashMapTest, EraseInsideAProbeRunKeepsTheOthersReachable) {
    // 24, 47 and 70 share home slot 1 with key 1, so key 2 is placed past its home slot 2.
    const std::vector<uint32_t> keys = {1, 24, 2, 47, 70};
    for (uint32_t erased : keys) {
        IdentityMap map;
        for (uint32_t key : keys) {
            map.insert(key, int(key));
        }
        // Erasing twice checks that the second call finds nothing.
        ASSERT_TRUE(map.erase(erased));
        EXPECT_FALSE(map.erase(erased));

        std::vector<uint32_t> expected;
        for (uint32_t key : keys) {
            if (key != erased) {
                expected.push_back(key);
                ASSERT_NE(map.getptr(key), nullptr) << "erased " << erased << ", lost " << key;
                EXPECT_EQ(*map.getptr(key), int(key));
            }
        }
        EXPECT_FALSE(map.has(erased));
        EXPECT_EQ(keys_in_order(map), expected);
        // The reverse walk checks that erasing also repaired the backward links.
        EXPECT_EQ(keys_in_reverse(map), std::vector<uint32_t>(expected.rbegin(), expected.rend()));
    }
}

// Random inserts and erasures against the standard map and an order model.
template <typename Hasher>
void check_against_model(uint32_t p_key_range, int p_steps, unsigned p_seed) {
    // Tracked::live is static, so it is reset first and checked again after the map is destroyed.
    Tracked::live = 0;
    {
        HashMap<uint32_t, Tracked, Hasher> map;
        std::unordered_map<uint32_t, std::string> model;
        std::list<uint32_t> order;
        std::mt19937 rng(p_seed);

        for (int step = 0; step < p_steps; step++) {
            const uint32_t key = rng() % p_key_range;
            if (rng() % 3 == 0) {
                const bool present = model.erase(key) > 0;
                if (present) {
                    // Unlike AHashMap, erasing unlinks the key and leaves the rest in their
                    // relative order, as std::list::remove does.
                    order.remove(key);
                }
                ASSERT_EQ(map.erase(key), present);
            } else {
                const std::string text = std::to_string(step);
                // Overwriting an existing key keeps its position in the order.
                if (model.count(key) == 0) {
                    order.push_back(key);
                }
                model[key] = text;
                map.insert(key, Tracked(text));
            }
        }

        ASSERT_EQ(map.size(), model.size());
        for (const auto &entry : model) {
            const Tracked *value = map.getptr(entry.first);
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->get(), entry.second);
        }
        EXPECT_EQ(keys_in_order(map), std::vector<uint32_t>(order.begin(), order.end()));
        EXPECT_EQ(Tracked::live, int(map.size()));
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST_F(HashMapTest, MatchesStandardMapUnderRandomEdits) {
    // Fixed seeds make each run repeatable, and the small key ranges make keys repeat.
    check_against_model<HashMapHasherDefault>(3000, 20000, 1);
    check_against_model<ClusteringHasher>(300, 5000, 2);
}

TEST_F(HashMapTest, CopyAndMove) {
    HashMap<int, Tracked> source;
    // reserve(100) gives 193 slots, and the copy must keep that capacity.
    source.reserve(100);
    for (int i = 0; i < 30; i++) {
        source.insert(29 - i, Tracked(std::to_string(i)));
    }

    HashMap<int, Tracked> copy(source);
    EXPECT_EQ(copy.get_capacity(), source.get_capacity());
    EXPECT_EQ(keys_in_order(copy), keys_in_order(source));
    copy.erase(5);
    EXPECT_TRUE(source.has(5));

    HashMap<int, Tracked> assigned;
    assigned.insert(999, Tracked("gone"));
    assigned = source;
    EXPECT_FALSE(assigned.has(999));
    EXPECT_EQ(keys_in_order(assigned), keys_in_order(source));
    // Self-assignment must leave all 30 pairs intact.
    assigned = assigned;
    EXPECT_EQ(assigned.size(), 30u);

    HashMap<int, Tracked> moved(std::move(source));
    EXPECT_EQ(moved.size(), 30u);
    // After the move the source holds nothing but still accepts inserts, and at its first insert
    // it has the default 23 slots.
    EXPECT_EQ(source.size(), 0u);
    EXPECT_EQ(source.begin(), source.end());
    source.insert(1, Tracked("again"));
    EXPECT_EQ(source.get_capacity(), 23u);
    EXPECT_EQ(source[1].get(), "again");

    assigned = std::move(moved);
    EXPECT_EQ(assigned.size(), 30u);
    EXPECT_TRUE(moved.is_empty());
    // Move assignment leaves the source empty at the default capacity of 23.
    EXPECT_EQ(moved.get_capacity(), 23u);
}

TEST_F(HashMapTest, ClearKeepsTheSlotCount) {
    HashMap<int, Tracked> map;
    map.reserve(100);
    // reserve counts slots and takes the next prime at or above the request, so 100 gives 193.
    EXPECT_EQ(map.get_capacity(), 193u);
    // Reset after reserve so the count covers only the values created below.
    Tracked::live = 0;
    for (int i = 0; i < 60; i++) {
        map[i] = Tracked("x");
    }
    map.clear();
    // clear destroys every stored value, so no Tracked remains live.
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.begin(), map.end());
    // clear keeps the slot count, and the map stays usable with an empty order.
    EXPECT_EQ(map.get_capacity(), 193u);
    EXPECT_FALSE(map.has(3));

    map.insert(3, Tracked("back"));
    EXPECT_EQ(map[3].get(), "back");
    EXPECT_EQ(keys_in_order(map), (std::vector<uint32_t>{3}));
}

TEST_F(HashMapTest, ReserveAndInitialCapacity) {
    struct Case {
        uint32_t request;
        uint32_t slots;
    };
    // From the default 23 slots, reserve() only ever grows.
    for (const Case &c : {Case{0, 23}, Case{23, 23}, Case{24, 47}, Case{1000, 1543}}) {
        HashMap<int, int> map;
        map.reserve(c.request);
        EXPECT_EQ(map.get_capacity(), c.slots) << c.request;
    }
    // A starting capacity counts from the smallest prime.
    for (const Case &c : {Case{0, 5}, Case{5, 5}, Case{6, 13}, Case{24, 47}}) {
        // The constructor picks from the smallest prime, 5, so 6 gives 13.
        HashMap<int, int> map(c.request);
        EXPECT_EQ(map.get_capacity(), c.slots) << c.request;
    }

    // Growing a filled table re-places every key; growth from 5 slots skips to 23.
    HashMap<int, int> map(5);
    for (int i = 0; i < 4; i++) {
        map[i] = i;
    }
    EXPECT_EQ(map.get_capacity(), 23u);
    map.reserve(3000);
    // 3000 gives 3079, and every key placed earlier is placed again and still found.
    EXPECT_EQ(map.get_capacity(), 3079u);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(map[i], i);
    }
    // A request below the capacity never shrinks the table.
    map.reserve(10);
    EXPECT_EQ(map.get_capacity(), 3079u);
}

TEST_F(HashMapTest, ReserveBeyondTheLargestPrimeIsRefused) {
    HashMap<int, int> map;
    map[1] = 1;
    // No prime in the table can reach UINT32_MAX, so reserve reports the condition error and
    // leaves the map and its 23 slots as they were.
    map.reserve(UINT32_MAX);
    EXPECT_EQ(errors.single_error(), "Condition \"new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true.");
    errors.reports.clear();
    EXPECT_EQ(map.get_capacity(), 23u);
    EXPECT_EQ(map[1], 1);
}

// Counts hasher and comparator calls: keys are hashed once per operation and
// compared only where the stored hash already matches.
struct CountingIdentity {
    // The counters are static, so the test resets them before each case.
    static inline int hashes = 0;
    static inline int compares = 0;
    static uint32_t hash(uint32_t p_key) {
        hashes++;
        return p_key;
    }
    static bool compare(uint32_t p_a, uint32_t p_b) {
        compares++;
        return p_a == p_b;
    }
};

TEST_F(HashMapTest, HashesOnceAndComparesOnlyOnAHashMatch) {
    // The struct serves as both hasher and comparator, so both kinds of call are counted.
    HashMap<uint32_t, int, CountingIdentity, CountingIdentity> map;
    struct Case {
        const char *operation;
        std::function<void()> run;
        int hashes;
        int compares;
    };
    // 1, 24, 47 and 70 share home slot 1 of 23, with distinct stored hashes.
    const Case cases[] = {
        {"insert new", [&] { map.insert(1, 1); }, 1, 0},
        {"insert new behind a run", [&] { map.insert(24, 24); }, 1, 0},
        {"index new", [&] { map[47] = 47; }, 1, 0},
        {"insert present", [&] { map.insert(24, 25); }, 1, 1},
        {"find at the run's end", [&] { EXPECT_EQ(*map.getptr(47), 47); }, 1, 1},
        {"find absent in the run", [&] { EXPECT_FALSE(map.has(70)); }, 1, 0},
        {"erase", [&] { EXPECT_TRUE(map.erase(1)); }, 1, 1},
    };
    for (const Case &c : cases) {
        CountingIdentity::hashes = 0;
        CountingIdentity::compares = 0;
        c.run();
        EXPECT_EQ(CountingIdentity::hashes, c.hashes) << c.operation;
        EXPECT_EQ(CountingIdentity::compares, c.compares) << c.operation;
    }
}

// Records the order in which values are destroyed.
struct DestructionLog {
    // Static and shared by all instances; a value with id 0 is never logged.
    static inline std::vector<int> order;
    int id = 0;
    DestructionLog() = default;
    explicit DestructionLog(int p_id) : id(p_id) {}
    DestructionLog(const DestructionLog &) = default;
    DestructionLog &operator=(const DestructionLog &) = default;
    ~DestructionLog() {
        if (id != 0) {
            order.push_back(id);
        }
    }
};

TEST_F(HashMapTest, ClearAndDestructionRunFromTheTail) {
    const std::vector<int> expected = {3, 1, 2};
    {
        HashMap<int, DestructionLog> map;
        map.insert(2, DestructionLog(2));
        map.insert(1, DestructionLog(1));
        map.insert(3, DestructionLog(3));
        // The temporaries passed to insert log when they are destroyed, so the log is cleared only
        // after the inserts.
        DestructionLog::order.clear();
        map.clear();
        // Inserted as 2, 1, 3, the values are destroyed from the last back to the first: 3, 1, 2.
        EXPECT_EQ(DestructionLog::order, expected);

        map.insert(2, DestructionLog(2));
        map.insert(1, DestructionLog(1));
        map.insert(3, DestructionLog(3));
        DestructionLog::order.clear();
    }
    // The destructor tears down in the same tail-first order.
    EXPECT_EQ(DestructionLog::order, expected);
}

// Without verbose output a request below the size says nothing; with it, a warning.
template <typename M>
void check_reserve_below_size_warning(const char *p_container) {
    M container;
    for (int i = 0; i < 10; i++) {
        container.insert(i, i);
    }
    OS_Host os;
    for (bool verbose : {false, true}) {
        // Verbose output is switched through OS_Host, off and then on, on the same filled
        // container.
        os.set_stdout_verbose(verbose);
        // A fresh capture for each pass, so each pass counts only its own reports.
        ErrorCapture errors;
        const uint32_t capacity = container.get_capacity();
        // Asking for 5 slots while holding 10 pairs leaves both capacity and size as they were.
        container.reserve(5);
        EXPECT_EQ(container.get_capacity(), capacity) << p_container;
        EXPECT_EQ(container.size(), 10u) << p_container;
        if (!verbose) {
            EXPECT_TRUE(errors.reports.empty()) << p_container;
            continue;
        }
        ASSERT_EQ(errors.reports.size(), 1u) << p_container;
        EXPECT_EQ(errors.reports[0].error,
                  "reserve() called with a capacity smaller than the current size. This is likely a mistake.")
            << p_container;
        EXPECT_EQ(errors.reports[0].function, "reserve") << p_container;
        EXPECT_EQ(errors.reports[0].type, ERR_HANDLER_WARNING) << p_container;
    }
}

// HashSet takes one argument to insert.
struct IntSet : HashSet<int> {
    // Drops the value, so the template can call insert(i, i) on a set too.
    void insert(int p_key, int) { HashSet<int>::insert(p_key); }
};

TEST_F(HashMapTest, ReserveBelowTheSizeWarnsOnlyWithVerboseOutput) {
    check_reserve_below_size_warning<HashMap<int, int>>("HashMap");
    check_reserve_below_size_warning<AHashMap<int, int>>("AHashMap");
    check_reserve_below_size_warning<IntSet>("HashSet");
    errors.reports.clear(); // Checked above, report by report.
}

struct Descending {
    // A static compare that orders keys from greatest to least.
    static bool compare(int p_a, int p_b) { return p_a > p_b; }
};

TEST_F(HashMapTest, SortRelinksTheOrderOnly) {
    HashMap<int, int> map;
    const int keys[] = {5, 17, -3, 17000, 42, 0, 8, 9, 100, -50, 7};
    for (int key : keys) {
        map[key] = key * 2;
    }
    // sort relinks the order only: each value stays with its key, and the last element becomes
    // -50.
    map.sort<Descending>();
    EXPECT_EQ(keys_in_order(map),
              (std::vector<uint32_t>{17000, 100, 42, 17, 9, 8, 7, 5, 0, uint32_t(-3), uint32_t(-50)}));
    EXPECT_EQ(keys_in_reverse(map).front(), uint32_t(-50));
    for (int key : keys) {
        EXPECT_EQ(map[key], key * 2);
    }
    // Inserting after a sort appends at the new tail.
    map.insert(1, 2);
    EXPECT_EQ(map.last()->key, 1);
}

struct ByTens {
    // Here compare is a const member function, unlike the static one in Descending, and sort
    // accepts both forms. Keys with the same tens digit compare equal.
    bool compare(int p_a, int p_b) const { return p_a / 10 < p_b / 10; }
};

TEST_F(HashMapTest, SortKeepsTheOrderOfEqualKeys) {
    HashMap<int, int> map;
    const int keys[] = {31, 12, 35, 3, 18, 30, 1, 14, 33, 7, 11, 39, 5};
    for (int key : keys) {
        map[key] = 0;
    }
    map.sort<ByTens>();
    // Keys that compare equal keep their insertion order: 3, 1, 7, 5 stay as they were inserted.
    EXPECT_EQ(keys_in_order(map), (std::vector<uint32_t>{3, 1, 7, 5, 12, 18, 14, 11, 31, 35, 30, 33, 39}));
    EXPECT_EQ(keys_in_reverse(map).front(), 39u);
}

TEST(HashMapDeathTest, ConstIndexOfAMissingKeyIsFatal) {
    HashMap<int, int> map;
    map[1] = 1;
    const HashMap<int, int> &read_only = map;
    EXPECT_EQ(read_only[1], 1);
    // Unlike the non-const operator[], which adds a default value, the const one stops the program
    // on a missing key.
    EXPECT_DEATH(read_only[2], "FATAL: Condition \"!exists\" is true\\.\n   at: operator\\[\\] ");
}

} // namespace hash_map_test
