/*
 * Tests HashSet, a set that iterates keys in insertion order until an erase, which fills the
 * erased key's place with the last key. Most checks are hand-picked cases; one replays random
 * edits against a std::unordered_set plus a vector that copies the same erase rule. Each test uses
 * a fixture derived from NoErrorsTest, so any error report a test does not clear itself fails it
 * at teardown. keys_in_order flattens iteration into a vector so an expected order can be compared
 * whole.
 */
#include "core/templates/hash_set.h"
#include "test_hash_types.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>
#include <vector>

namespace hash_set_test {

// Adds nothing; it inherits the errors capture and the teardown check.
class HashSetTest : public container_test::NoErrorsTest {};

using container_test::ClusteringHasher;
using container_test::StdStringHasher;

// The element type is what begin() dereferences to, decayed, so an iterator yielding const
// references still gives a vector of values.
template <typename S>
std::vector<typename std::decay_t<decltype(*std::declval<S>().begin())>> keys_in_order(const S &p_set) {
    std::vector<typename std::decay_t<decltype(*std::declval<S>().begin())>> keys;
    for (const auto &key : p_set) {
        keys.push_back(key);
    }
    return keys;
}

TEST_F(HashSetTest, InsertionOrderAndErasureByMovingTheLastKey) {
    HashSet<int> set;
    for (int key : {4, 8, 15, 16, 23}) {
        set.insert(key);
    }
    // Inserting a key already present returns an iterator to the stored key and changes neither
    // the size nor the order.
    HashSet<int>::Iterator again = set.insert(8);
    EXPECT_EQ(*again, 8);
    EXPECT_EQ(set.size(), 5u);
    EXPECT_EQ(keys_in_order(set), (std::vector<int>{4, 8, 15, 16, 23}));

    // Erasing 8 at index 1 moves the last key, 23, into its place, so {4, 8, 15, 16, 23} becomes
    // {4, 23, 15, 16}.
    EXPECT_TRUE(set.erase(8));
    EXPECT_EQ(keys_in_order(set), (std::vector<int>{4, 23, 15, 16}));
    EXPECT_FALSE(set.erase(8));
    EXPECT_TRUE(set.erase(16)); // The last key: nothing moves.
    EXPECT_EQ(keys_in_order(set), (std::vector<int>{4, 23, 15}));
    for (int key : {4, 23, 15}) {
        EXPECT_TRUE(set.has(key));
        EXPECT_EQ(*set.find(key), key);
    }
    // find yields an iterator that tests false for a missing key.
    EXPECT_FALSE(set.find(8));
}

// Seventeen keys still fit in 23 slots and the eighteenth raises the capacity to 47; the final
// check shows the rehash keeps insertion order.
TEST_F(HashSetTest, EighteenthInsertionGrowsTo47Slots) {
    HashSet<int> set;
    std::vector<int> expected;
    for (int i = 0; i < 17; i++) {
        set.insert(i * 37);
        expected.push_back(i * 37);
    }
    EXPECT_EQ(set.get_capacity(), 23u);
    set.insert(-1);
    expected.push_back(-1);
    EXPECT_EQ(set.get_capacity(), 47u);
    EXPECT_EQ(keys_in_order(set), expected);
}

// The order vector copies HashSet's erase rule (overwrite with the last key, then pop), so after
// the run the set must iterate in exactly that order.
template <typename Hasher>
void check_against_model(uint32_t p_key_range, int p_steps, unsigned p_seed) {
    HashSet<uint32_t, Hasher> set;
    std::unordered_set<uint32_t> model;
    std::vector<uint32_t> order;
    std::mt19937 rng(p_seed);

    for (int step = 0; step < p_steps; step++) {
        const uint32_t key = rng() % p_key_range;
        // About one step in three erases and the rest insert; the key is drawn before the action,
        // so a seed fixes the whole run.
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
            // An ASSERT failure returns from this helper only, at the first step where erase
            // disagrees with the model.
            ASSERT_EQ(set.erase(key), present);
        } else {
            // Only a newly added key is appended, matching a repeated insert that leaves HashSet's
            // order alone.
            if (model.insert(key).second) {
                order.push_back(key);
            }
            set.insert(key);
        }
    }
    ASSERT_EQ(set.size(), model.size());
    for (uint32_t key : model) {
        EXPECT_TRUE(set.has(key)) << key;
    }
    EXPECT_EQ(keys_in_order(set), order);
}

TEST_F(HashSetTest, MatchesStandardSetUnderRandomEdits) {
    check_against_model<HashMapHasherDefault>(3000, 20000, 5);
    // ClusteringHasher gives every key one of seven hashes, so this run of dense keys in 0..299
    // forces long probe runs.
    check_against_model<ClusteringHasher>(300, 5000, 6);
}

TEST_F(HashSetTest, CopyClearAndMove) {
    HashSet<std::string, StdStringHasher> source;
    for (int i = 0; i < 40; i++) {
        // Inserts "key 39" first and "key 0" last.
        source.insert("key " + std::to_string(39 - i));
    }
    HashSet<std::string, StdStringHasher> copy(source);
    EXPECT_EQ(keys_in_order(copy), keys_in_order(source));
    // Erasing from the copy leaves the source untouched.
    copy.erase("key 3");
    EXPECT_TRUE(source.has("key 3"));

    const uint32_t slots = copy.get_capacity();
    copy.clear();
    EXPECT_TRUE(copy.is_empty());
    EXPECT_EQ(copy.begin(), copy.end());
    // clear drops the keys but keeps the slot count.
    EXPECT_EQ(copy.get_capacity(), slots);
    EXPECT_FALSE(copy.has("key 4"));
    copy.insert("fresh");
    EXPECT_EQ(keys_in_order(copy), (std::vector<std::string>{"fresh"}));

    // Assignment replaces "fresh" with the source's keys in the source's order.
    copy = source;
    EXPECT_EQ(keys_in_order(copy), keys_in_order(source));

    HashSet<std::string, StdStringHasher> moved(std::move(source));
    EXPECT_EQ(moved.size(), 40u);
    // The moved-from set is empty with 23 slots and accepts new keys.
    EXPECT_TRUE(source.is_empty());
    EXPECT_EQ(source.get_capacity(), 23u);
    source.insert("again");
    EXPECT_TRUE(source.has("again"));
}

struct Payload {
    int value = 0;
    bool operator==(const Payload &p_other) const { return value == p_other.value; }
};

// Pointer keys compare by address, so two Payloads with equal contents are two keys.
TEST_F(HashSetTest, PointerKeysHashByAddress) {
    Payload first;
    Payload second; // Equal contents, another object.
    HashSet<const Payload *> set;
    set.insert(&first);
    EXPECT_TRUE(set.has(&first));
    EXPECT_FALSE(set.has(&second));
    set.insert(&second);
    EXPECT_EQ(set.size(), 2u);
}

// reserve(50) gives 97 slots; a request beyond the largest size makes one report and leaves the
// capacity at 97.
TEST_F(HashSetTest, ReserveBeyondTheLargestPrimeIsRefused) {
    HashSet<int> set;
    set.reserve(50);
    EXPECT_EQ(set.get_capacity(), 97u);
    set.reserve(UINT32_MAX);
    EXPECT_EQ(errors.single_error(), "Condition \"new_capacity_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true.");
    // Removes the expected report so the fixture's teardown check passes.
    errors.reports.clear();
    EXPECT_EQ(set.get_capacity(), 97u);
}

} // namespace hash_set_test
