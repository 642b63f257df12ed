/*
 * Tests RBMap, an ordered map whose elements link to their neighbours through next() and prev().
 * Random edits are checked against std::map, then ascending and descending runs with alternate
 * erasures, operator[] and insert semantics, a descending comparator with copy, move and clear,
 * and the fatal const lookup of a missing key. Tracked counts live values, so an erased or
 * overwritten value that is not destroyed shows up; the NoErrorsTest fixture fails any test that
 * leaves an error report. keys_forward and keys_backward walk the element links in each direction.
 */
#include "core/templates/rb_map.h"
#include "test_hash_types.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace rb_map_test {

class RBMapTest : public container_test::NoErrorsTest {};

using container_test::Tracked;

template <typename M>
std::vector<int> keys_forward(const M &p_map) {
    std::vector<int> keys;
    for (auto *E = p_map.front(); E; E = E->next()) {
        keys.push_back(E->key());
    }
    return keys;
}

template <typename M>
std::vector<int> keys_backward(const M &p_map) {
    std::vector<int> keys;
    for (auto *E = p_map.back(); E; E = E->prev()) {
        keys.push_back(E->key());
    }
    return keys;
}

// Random edits against std::map: lookups, both walking directions and range-for.
TEST_F(RBMapTest, MatchesStandardMapUnderRandomEdits) {
    // Reset because the count is static; the scope destroys the map before the zero check.
    Tracked::live = 0;
    {
        RBMap<int, Tracked> map;
        std::map<int, std::string> model;
        std::mt19937 rng(7);

        for (int step = 0; step < 20000; step++) {
            // Keys lie in -1000..999; action 0 erases by key, 1 finds then erases the element, 2
            // and 3 insert.
            const int key = int(rng() % 2000) - 1000;
            const unsigned action = rng() % 4;
            if (action == 0) {
                ASSERT_EQ(map.erase(key), model.erase(key) > 0);
            } else if (action == 1) {
                RBMap<int, Tracked>::Element *E = map.find(key);
                ASSERT_EQ(E != nullptr, model.count(key) > 0);
                if (E) {
                    map.erase(E);
                    model.erase(key);
                }
            } else {
                const std::string text = std::to_string(step);
                // Insert on an existing key overwrites its value, as model[key] does, so the final
                // values must match.
                map.insert(key, Tracked(text));
                model[key] = text;
            }
            // The size is compared every 1000 steps.
            if (step % 1000 == 0) {
                ASSERT_EQ(map.size(), int(model.size()));
            }
        }

        std::vector<int> expected;
        for (const auto &entry : model) {
            expected.push_back(entry.first);
            const Tracked *value = map.getptr(entry.first);
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->get(), entry.second);
        }
        EXPECT_EQ(keys_forward(map), expected);
        EXPECT_EQ(keys_backward(map), std::vector<int>(expected.rbegin(), expected.rend()));

        std::vector<int> ranged;
        for (const KeyValue<int, Tracked> &kv : map) {
            ranged.push_back(kv.key);
        }
        EXPECT_EQ(ranged, expected);
        // Only the map holds Tracked values, so the live count must equal its size.
        EXPECT_EQ(Tracked::live, map.size());
    }
    EXPECT_EQ(Tracked::live, 0);
}

// Ascending and descending runs are the classic way to unbalance a plain tree;
// erasing every other key then exercises most rebalancing cases.
TEST_F(RBMapTest, MonotonicInsertionsAndErasures) {
    RBMap<int, int> map;
    // Adds 0..4095 ascending and -1..-4096 descending, 8192 keys.
    for (int i = 0; i < 4096; i++) {
        map[i] = i;
        map[-i - 1] = i;
    }
    // Erases the 4096 even keys from -4096 to 4094, leaving the odd keys -4095..4095 in order.
    for (int i = -4096; i < 4096; i += 2) {
        ASSERT_TRUE(map.erase(i));
    }
    EXPECT_EQ(map.size(), 4096);
    int expected = -4095;
    for (auto *E = map.front(); E; E = E->next()) {
        ASSERT_EQ(E->key(), expected);
        expected += 2;
    }
    EXPECT_EQ(map.back()->key(), 4095);
}

TEST_F(RBMapTest, IndexInsertsADefaultAndInsertOverwrites) {
    RBMap<int, int> map;
    // A missing key is inserted as 0 before += 3.
    map[5] += 3;
    EXPECT_EQ(map[5], 3);
    // Insert on an existing key returns that element with the new value, and the size stays 1.
    RBMap<int, int>::Element *E = map.insert(5, 10);
    EXPECT_EQ(E, map.find(5));
    EXPECT_EQ(E->value(), 10);
    EXPECT_EQ(map.size(), 1);
    EXPECT_FALSE(map.has(6));
    EXPECT_EQ(map.getptr(6), nullptr);
}

struct Greater {
    bool operator()(int p_a, int p_b) const { return p_a > p_b; }
};

TEST_F(RBMapTest, CustomOrderCopyAndMove) {
    RBMap<int, int, Greater> map;
    // The repeated 1 overwrites, leaving seven keys in descending order.
    for (int key : {3, 1, 4, 1, 5, 9, 2, 6}) {
        map[key] = key;
    }
    EXPECT_EQ(keys_forward(map), (std::vector<int>{9, 6, 5, 4, 3, 2, 1}));

    RBMap<int, int, Greater> copy(map);
    copy.erase(9);
    EXPECT_TRUE(map.has(9));
    EXPECT_EQ(keys_forward(copy), (std::vector<int>{6, 5, 4, 3, 2, 1}));

    copy = map;
    EXPECT_EQ(keys_forward(copy), keys_forward(map));

    // The moved-from map is empty with a null front and can be refilled.
    RBMap<int, int, Greater> moved(std::move(map));
    EXPECT_EQ(moved.size(), 7);
    EXPECT_TRUE(map.is_empty());
    EXPECT_EQ(map.front(), nullptr);
    map[1] = 1;
    EXPECT_EQ(keys_forward(map), (std::vector<int>{1}));

    moved.clear();
    EXPECT_TRUE(moved.is_empty());
    EXPECT_EQ(moved.begin(), moved.end());
}

TEST(RBMapDeathTest, ConstIndexOfAMissingKeyIsFatal) {
    RBMap<int, int> map;
    map[1] = 1;
    const RBMap<int, int> &read_only = map;
    EXPECT_EQ(read_only[1], 1);
    // The const operator[] cannot insert, so a missing key ends the process on the "!element"
    // check.
    EXPECT_DEATH(read_only[2], "FATAL: Condition \"!element\" is true.");
}

} // namespace rb_map_test
