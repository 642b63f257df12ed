/*
 * Checks that HashMap, AHashMap and RBMap store a temporary value by moving it, including while
 * 100 inserts make them grow, and that moving a KeyValue copies nothing. CopyCounted raises a
 * static counter on copy construction and copy assignment only, so a count of zero afterwards
 * shows that no value was copied.
 */
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/rb_map.h"

#include <gtest/gtest.h>

namespace key_value_moves_test {

// Counts copies, so a map that copies where it could move shows up.
struct CopyCounted {
    // Shared by every test in the process, so each test resets it to zero first.
    static inline int copies = 0;
    int payload = 0;

    CopyCounted() = default;
    explicit CopyCounted(int p_payload) : payload(p_payload) {}
    CopyCounted(const CopyCounted &p_other) : payload(p_other.payload) { copies++; }
    // Moves copy the payload across without counting.
    CopyCounted(CopyCounted &&p_other) noexcept : payload(p_other.payload) {}
    CopyCounted &operator=(const CopyCounted &p_other) {
        payload = p_other.payload;
        copies++;
        return *this;
    }
    CopyCounted &operator=(CopyCounted &&p_other) noexcept {
        payload = p_other.payload;
        return *this;
    }
};

template <typename Map>
void insert_moved_values(Map &r_map, int p_count) {
    for (int i = 0; i < p_count; i++) {
        // The temporary can bind to an rvalue insert; any copy on insert or regrowth would raise
        // the count.
        r_map.insert(i, CopyCounted(i));
    }
}

TEST(KeyValueMoves, MapsMoveInsertedValuesAndKeepThemAcrossGrowth) {
    CopyCounted::copies = 0;
    HashMap<int, CopyCounted> hash_map;
    insert_moved_values(hash_map, 100);
    AHashMap<int, CopyCounted> dense_map;
    insert_moved_values(dense_map, 100);
    RBMap<int, CopyCounted> tree_map;
    insert_moved_values(tree_map, 100);

    EXPECT_EQ(CopyCounted::copies, 0);
    EXPECT_EQ(hash_map[57].payload, 57);
    EXPECT_EQ(dense_map[57].payload, 57);
    EXPECT_EQ(tree_map[57].payload, 57);
}

TEST(KeyValueMoves, MovedPairCopiesKeyAndMovesValue) {
    CopyCounted::copies = 0;
    // Building the pair from a temporary must not count a copy either.
    KeyValue<int, CopyCounted> source(3, CopyCounted(9));
    KeyValue<int, CopyCounted> moved(std::move(source));
    EXPECT_EQ(CopyCounted::copies, 0);
    EXPECT_EQ(moved.key, 3);
    EXPECT_EQ(moved.value.payload, 9);
}

} // namespace key_value_moves_test
