/*
 * Checks the ordered set template against std::set under thousands of random inserts and erases.
 * It then walks the set forward with range-for and backward from its last element through prev
 * links. A second test covers duplicate inserts and neighbour links. It also checks that a copy is
 * independent of its source, and that a moved-from set is left empty and still usable.
 */
#include "core/templates/rb_set.h"
#include "test_hash_types.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace rb_set_test {

class RBSetTest : public container_test::NoErrorsTest {};

TEST_F(RBSetTest, MatchesStandardSetUnderRandomEdits) {
    RBSet<int> set;
    std::set<int> model;
    // A fixed seed makes any failure repeat. With values below 3000 over 20000 steps, many inserts
    // hit values that are already present.
    std::mt19937 rng(11);
    for (int step = 0; step < 20000; step++) {
        const int value = int(rng() % 3000);
        if (rng() % 3 == 0) {
            // erase answers whether the value was present, which matches std::set::erase returning
            // a count above zero.
            ASSERT_EQ(set.erase(value), model.erase(value) > 0);
        } else {
            set.insert(value);
            model.insert(value);
        }
    }
    ASSERT_EQ(set.size(), int(model.size()));
    std::vector<int> forward;
    for (int value : set) {
        forward.push_back(value);
    }
    EXPECT_EQ(forward, std::vector<int>(model.begin(), model.end()));

    std::vector<int> backward;
    for (auto *E = set.back(); E; E = E->prev()) {
        backward.push_back(E->get());
    }
    EXPECT_EQ(backward, std::vector<int>(model.rbegin(), model.rend()));
}

TEST_F(RBSetTest, DuplicatesElementsAndCopies) {
    RBSet<std::string> set;
    RBSet<std::string>::Element *first = set.insert("pear");
    // A second insert of an equal key returns the existing element instead of adding one, so the
    // size stays 3.
    EXPECT_EQ(set.insert("pear"), first);
    set.insert("apple");
    set.insert("zucchini");
    EXPECT_EQ(set.size(), 3);
    EXPECT_EQ(set.front()->get(), "apple");
    EXPECT_EQ(set.back()->get(), "zucchini");
    EXPECT_EQ(first->prev(), set.front());
    EXPECT_EQ(first->next(), set.back());

    RBSet<std::string> copy(set);
    // Erasing from the original must not touch the copy, which still holds "pear".
    set.erase(first);
    EXPECT_FALSE(set.has("pear"));
    EXPECT_TRUE(copy.has("pear"));
    EXPECT_EQ(set.front()->next(), set.back());

    RBSet<std::string> moved(std::move(copy));
    EXPECT_EQ(moved.size(), 3);
    EXPECT_TRUE(copy.is_empty());
    copy.insert("fig");
    EXPECT_EQ(copy.size(), 1);
}

} // namespace rb_set_test
