/*
 * Tests AHashMap, a hash map whose iteration order is a dense array of pairs. The tests cover
 * fixed capacities, growth, erasure, copy and move, fatal misuse, and a randomized comparison with
 * a model. keys_in_order reads that dense order, and the expectations fix that erasing moves the
 * last pair into the hole. IdentityHasher makes home slots predictable for probe-run tests.
 * Tracked::live counts live values, so the model check also catches leaked or doubly destroyed
 * values.
 */
#include "core/templates/a_hash_map.h"
#include "test_hash_types.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace a_hash_map_test {

// Empty subclass so these tests use the container_test::NoErrorsTest fixture under their own suite
// name.
class AHashMapTest : public container_test::NoErrorsTest {};

using container_test::ClusteringHasher;
using container_test::IdentityHasher;
using container_test::Tracked;

// Collects keys in iteration order as uint32_t, so maps with int and uint32_t keys compare with
// one vector type.
template <typename M>
std::vector<uint32_t> keys_in_order(const M &p_map) {
    std::vector<uint32_t> keys;
    for (const auto &kv : p_map) {
        keys.push_back(kv.key);
    }
    return keys;
}

TEST_F(AHashMapTest, ThirteenthInsertionDoublesTo32Slots) {
    AHashMap<int, int> map;
    EXPECT_EQ(map.get_capacity(), 16u);
    // Twelve pairs fill 16 slots to exactly three quarters, so the capacity holds; the thirteenth
    // insertion passes that and doubles the table.
    for (int i = 0; i < 12; i++) {
        map.insert(i * 1000, i);
    }
    EXPECT_EQ(map.get_capacity(), 16u);
    map.insert(12000, 12);
    EXPECT_EQ(map.get_capacity(), 32u);

    std::vector<uint32_t> expected;
    for (int i = 0; i < 13; i++) {
        expected.push_back(uint32_t(i * 1000));
        EXPECT_EQ(map[i * 1000], i);
    }
    // Growth keeps the dense order, so keys still come out in insertion order.
    EXPECT_EQ(keys_in_order(map), expected);
}

// The 13th insertion moves every pair; a value read from the map itself must
// be taken before that (both the reallocated and the relocated storage).
template <typename V>
void check_growth_with_a_value_of_the_map(V (*p_make)(int), const char *p_kind) {
    AHashMap<int, V> map;
    for (int i = 0; i < 12; i++) {
        map.insert(i, p_make(i));
    }
    ASSERT_EQ(map.get_capacity(), 16u);
    // This is the thirteenth insertion, the one that grows the table, and its value is a reference
    // into the storage being replaced.
    map.insert(12, map.get(5));
    map[13];
    // Key 0 is still at index 0, so this stores key 100 with a copy of key 0's value, again read
    // through a reference into the map.
    map.insert(map.get_by_index(0).key + 100, map.get_by_index(0).value);
    EXPECT_EQ(map.get_capacity(), 32u) << p_kind;
    EXPECT_TRUE(map.get(12) == p_make(5)) << p_kind;
    EXPECT_TRUE(map.get(100) == p_make(0)) << p_kind;
    EXPECT_TRUE(map.get(5) == p_make(5)) << p_kind;
}

TEST_F(AHashMapTest, GrowthKeepsAValueTakenFromTheMap) {
    // Runs the check for a plain int and for a Tracked built from text.
    check_growth_with_a_value_of_the_map<int>([](int p_i) { return p_i * 7; }, "int");
    check_growth_with_a_value_of_the_map<Tracked>([](int p_i) { return Tracked(std::to_string(p_i)); }, "Tracked");
}

TEST_F(AHashMapTest, ReserveCountsSlots) {
    struct Case {
        // request is the slot count passed to reserve, and slots is the capacity expected: the
        // next power of two at or above it, at least 4, so 5 gives 8 and 17 gives 32.
        uint32_t request;
        uint32_t slots;
    };
    // Before the first insertion only the slot count is recorded, and it may shrink.
    for (const Case &c : {Case{0, 4}, Case{3, 4}, Case{5, 8}, Case{16, 16}, Case{17, 32}}) {
        AHashMap<int, int> map;
        map.reserve(c.request);
        EXPECT_EQ(map.get_capacity(), c.slots) << c.request;
    }

    AHashMap<int, int> map;
    map.reserve(3);
    for (int i = 0; i < 10; i++) {
        map[i] = i; // 4 slots hold 3 pairs, then 8 hold 6, then 16.
    }
    EXPECT_EQ(map.get_capacity(), 16u);
    // Once pairs exist, reserve(100) rounds up to 128 and rehashes, and a later smaller request
    // leaves 128 as it is.
    map.reserve(100);
    EXPECT_EQ(map.get_capacity(), 128u);
    map.reserve(4);
    EXPECT_EQ(map.get_capacity(), 128u);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(map[i], i);
    }
}

TEST_F(AHashMapTest, EraseMovesTheLastPairIntoTheHole) {
    AHashMap<uint32_t, Tracked> map;
    for (uint32_t key : {10, 20, 30, 40}) {
        map.insert(key, Tracked(std::to_string(key)));
    }
    // Erasing the first pair moves the last pair, key 40, into index 0 together with its value.
    EXPECT_TRUE(map.erase(10));
    EXPECT_EQ(keys_in_order(map), (std::vector<uint32_t>{40, 20, 30}));
    EXPECT_EQ(map.get_by_index(0).value.get(), "40");

    EXPECT_TRUE(map.erase(30)); // The last pair: nothing moves.
    EXPECT_EQ(keys_in_order(map), (std::vector<uint32_t>{40, 20}));
    // A second erase of the same key reports false.
    EXPECT_FALSE(map.erase(30));
    EXPECT_EQ(map[40].get(), "40");
    EXPECT_EQ(map[20].get(), "20");
}

// Keys 1, 17, 33 and 49 share home slot 1 of 16; key 2 lives behind them.
TEST_F(AHashMapTest, EraseInsideAProbeRunKeepsTheOthersReachable) {
    const std::vector<uint32_t> keys = {1, 17, 2, 33, 49};
    // Each key is erased in turn from a fresh map, so every position of the run is tested,
    // including key 2, which was pushed past its home slot.
    for (uint32_t erased : keys) {
        AHashMap<uint32_t, int, IdentityHasher> map;
        for (uint32_t key : keys) {
            map.insert(key, int(key));
        }
        ASSERT_TRUE(map.erase(erased));
        for (uint32_t key : keys) {
            if (key != erased) {
                ASSERT_NE(map.getptr(key), nullptr) << "erased " << erased << ", lost " << key;
                EXPECT_EQ(*map.getptr(key), int(key));
            }
        }
        EXPECT_FALSE(map.has(erased));
        EXPECT_EQ(map.size(), 4u);
    }
}

TEST_F(AHashMapTest, KeyHashingToZeroIsStoredAsOne) {
    AHashMap<uint32_t, int, IdentityHasher> map;
    // With IdentityHasher key 0 hashes to 0, and the test name says it is stored as 1, the same as
    // key 1. Both keys must still be found and erased apart, which relies on comparing keys.
    map[0] = 10;
    map[1] = 11;
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0], 10);
    EXPECT_EQ(map[1], 11);
    EXPECT_TRUE(map.erase(0));
    EXPECT_EQ(map[1], 11);
}

// Random edits against the standard map and a model of the dense order.
template <typename Hasher>
void check_against_model(uint32_t p_key_range, int p_steps, unsigned p_seed) {
    // Tracked::live is static, so it is reset before the map is built and checked again after the
    // map is destroyed.
    Tracked::live = 0;
    {
        AHashMap<uint32_t, Tracked, Hasher> map;
        std::unordered_map<uint32_t, std::string> model;
        // Models the dense order: new keys are appended, and an erase mirrors the map by moving
        // the last key into the erased slot.
        std::vector<uint32_t> order;
        std::mt19937 rng(p_seed);

        for (int step = 0; step < p_steps; step++) {
            const uint32_t key = rng() % p_key_range;
            if (rng() % 3 == 0) {
                const bool present = model.erase(key) > 0;
                if (present) {
                    for (size_t i = 0; i < order.size(); i++) {
                        if (order[i] == key) {
                            order[i] = order.back();
                            order.pop_back();
                            break;
                        }
                    }
                }
                ASSERT_EQ(map.erase(key), present);
            } else {
                const std::string text = std::to_string(step);
                // Overwriting an existing key keeps its place in the order.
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
        EXPECT_EQ(keys_in_order(map), order);
        // One live Tracked per stored pair means no value leaked and none was destroyed twice.
        EXPECT_EQ(Tracked::live, int(map.size()));
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST_F(AHashMapTest, MatchesStandardMapUnderRandomEdits) {
    // Fixed seeds make each run repeatable. The key ranges are far smaller than the step counts,
    // so keys repeat and many erases hit present keys.
    check_against_model<HashMapHasherDefault>(3000, 20000, 3);
    check_against_model<ClusteringHasher>(300, 5000, 4);
}

TEST_F(AHashMapTest, CopyMoveAndReset) {
    AHashMap<int, int> empty;
    empty.reserve(64);
    AHashMap<int, int> empty_copy(empty);
    // Copying an empty map keeps its reserved capacity of 64.
    EXPECT_EQ(empty_copy.get_capacity(), 64u);
    EXPECT_EQ(empty_copy.begin(), empty_copy.end());

    AHashMap<int, Tracked> source;
    for (int i = 0; i < 20; i++) {
        source.insert(i * 3, Tracked(std::to_string(i)));
    }
    AHashMap<int, Tracked> copy(source);
    EXPECT_EQ(keys_in_order(copy), keys_in_order(source));
    EXPECT_EQ(copy.get_capacity(), source.get_capacity());
    copy.erase(0);
    EXPECT_TRUE(source.has(0));
    // The value of key 57 is "19", because key i * 3 holds the text of i.
    EXPECT_EQ(copy[57].get(), "19");

    AHashMap<int, Tracked> assigned;
    assigned.insert(-1, Tracked("gone"));
    assigned = source;
    EXPECT_FALSE(assigned.has(-1));
    EXPECT_EQ(keys_in_order(assigned), keys_in_order(source));

    AHashMap<int, Tracked> moved(std::move(source));
    EXPECT_EQ(moved.size(), 20u);
    // A moved-from map is empty at the default 16 slots and accepts new insertions.
    EXPECT_TRUE(source.is_empty());
    EXPECT_EQ(source.get_capacity(), 16u);
    source[5] = Tracked("again");
    EXPECT_EQ(source[5].get(), "again");

    // reset destroys the pairs and returns to the default capacity of 16.
    moved.reset();
    EXPECT_TRUE(moved.is_empty());
    EXPECT_EQ(moved.get_capacity(), 16u);
    EXPECT_FALSE(moved.has(3));
}

// Each case is fatal: get and const operator[] on a missing key, and an index equal to the size.
// Each regex fixes the message and the function named after "at:".
TEST(AHashMapDeathTest, MissingKeysAndBadIndicesAreFatal) {
    AHashMap<int, int> map;
    for (int i = 0; i < 3; i++) {
        map[i] = i;
    }
    const AHashMap<int, int> &read_only = map;
    EXPECT_DEATH(map.get(7), "AHashMap key not found\\.\n   at: get ");
    EXPECT_DEATH(read_only[7], "FATAL: Condition \"!exists\" is true\\.\n   at: operator\\[\\] ");
    EXPECT_DEATH(map.get_by_index(3),
                 "FATAL: Index p_index = 3 is out of bounds \\(_size = 3\\)\\.\n   at: get_by_index ");
}

} // namespace a_hash_map_test
