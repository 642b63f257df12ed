/*
 * Tests DynamicBVH insertion, update, removal, queries, optimisation and misuse reports.
 * check_tree walks from the root, checking parent links and that each internal node's bounds equal
 * the merge of its two children's bounds; it then compares the leaf total with get_leaf_count.
 * query gathers the user pointers of the leaves that aabb_query reports for a box.
 */
#include "core/math/dynamic_bvh.h"
#include "math_test_utils.h"

#include <gtest/gtest.h>

#include <set>

namespace math_dynamic_bvh_test {

// Checks the tree's shape: parent links, two children per internal node,
// each internal volume the exact merge of its children.
int check_subtree(const DynamicBVH::Node *p_node, const DynamicBVH::Node *p_parent) {
    // The root is checked against a null parent.
    EXPECT_EQ(p_node->parent, p_parent);
    if (p_node->is_leaf()) {
        return 1;
    }
    const DynamicBVH::BoxBounds merged =
        DynamicBVH::BoxBounds::merge(p_node->children[0]->bounds, p_node->children[1]->bounds);
    EXPECT_FALSE(merged != p_node->bounds);
    // Returns the number of leaves below p_node.
    return check_subtree(p_node->children[0], p_node) + check_subtree(p_node->children[1], p_node);
}

void check_tree(const DynamicBVH &p_tree) {
    // An empty tree counts as zero leaves.
    const int leaves = p_tree.get_root() ? check_subtree(p_tree.get_root(), nullptr) : 0;
    EXPECT_EQ(leaves, p_tree.get_leaf_count());
}

AABB unit_box_at(real_t p_x) {
    // The box runs from (p_x, 0, 0) to (p_x + 1, 1, 1).
    return AABB(Vector3(p_x, 0, 0), Vector3(1, 1, 1));
}

std::set<intptr_t> query(const DynamicBVH &p_tree, const AABB &p_box) {
    std::set<intptr_t> found;
    auto collect = [&found](void *p_user) {
        // User pointers hold small integers, so casting back recovers each leaf's number.
        found.insert(reinterpret_cast<intptr_t>(p_user));
        return false;
    };
    p_tree.aabb_query(p_box, collect);
    return found;
}

TEST(DynamicBVH, InsertionShapesTheTree) {
    DynamicBVH tree;
    tree.insert(unit_box_at(0), reinterpret_cast<void *>(1));
    ASSERT_TRUE(tree.get_root()->is_leaf());
    tree.insert(unit_box_at(5), reinterpret_cast<void *>(2));
    const DynamicBVH::Node *root = tree.get_root();
    ASSERT_TRUE(root->is_internal());
    EXPECT_EQ(root->children[0]->user_pointer, reinterpret_cast<void *>(1));
    EXPECT_EQ(root->children[1]->user_pointer, reinterpret_cast<void *>(2));
    // The merged root reaches x = 6, the far side of the box at 5.
    EXPECT_EQ(root->bounds.high, Vector3(6, 1, 1));

    // Equally close to both: the descent takes child 1.
    tree.insert(unit_box_at(2.5f), reinterpret_cast<void *>(3));
    EXPECT_TRUE(tree.get_root()->children[0]->is_leaf());
    EXPECT_TRUE(tree.get_root()->children[1]->is_internal());
    check_tree(tree);
}

TEST(DynamicBVH, UpdateRemoveAndQueries) {
    DynamicBVH tree;
    DynamicBVH::ID ids[20];
    for (int i = 0; i < 20; i++) {
        // Boxes sit at x = 0, 2, ..., 38 with unit gaps between them.
        ids[i] = tree.insert(unit_box_at(real_t(i * 2)), reinterpret_cast<void *>(intptr_t(i)));
    }
    check_tree(tree);
    // The query spans x from 3.5 to 6.5, meeting box 2 at [4, 5] and box 3 at [6, 7].
    EXPECT_EQ(query(tree, AABB(Vector3(3.5f, 0, 0), Vector3(3, 1, 1))), std::set<intptr_t>({2, 3}));

    // A move of 0.000001 returns false, and the later queries show box 3 still at x = 6 until the
    // next update.
    EXPECT_FALSE(tree.update(ids[3], AABB(Vector3(6.000001f, 0, 0), Vector3(1, 1, 1)))) << "within tolerance";
    EXPECT_TRUE(tree.update(ids[3], unit_box_at(100)));
    check_tree(tree);
    EXPECT_EQ(query(tree, AABB(Vector3(3.5f, 0, 0), Vector3(3, 1, 1))), std::set<intptr_t>({2}));
    EXPECT_EQ(query(tree, unit_box_at(100)), std::set<intptr_t>({3}));

    // Removes the even leaves 0, 2, ..., 18, leaving ten.
    for (int i = 0; i < 20; i += 2) {
        tree.remove(ids[i]);
    }
    EXPECT_EQ(tree.get_leaf_count(), 10);
    check_tree(tree);
    EXPECT_TRUE(query(tree, unit_box_at(0)).empty());

    tree.optimize_incremental(-1);
    check_tree(tree);
    // Of the ten odd leaves, box 3 now sits at x = 100, outside the query, so 9 are found.
    EXPECT_EQ(query(tree, AABB(Vector3(0, 0, 0), Vector3(40, 1, 1))).size(), 9u);
}

TEST(DynamicBVH, SingleLeafAndEmptyTree) {
    DynamicBVH tree;
    tree.optimize_incremental(3);
    EXPECT_TRUE(tree.is_empty());

    const DynamicBVH::ID only = tree.insert(unit_box_at(0), nullptr);
    EXPECT_TRUE(tree.update(only, unit_box_at(4)));
    EXPECT_TRUE(tree.get_root()->is_leaf());
    EXPECT_EQ(tree.get_root()->bounds.low, Vector3(4, 0, 0));
    tree.optimize_incremental(2);
    EXPECT_TRUE(tree.get_root()->is_leaf());

    const DynamicBVH::ID second = tree.insert(unit_box_at(8), nullptr);
    // Removing one of two leaves makes the survivor the root, with no parent.
    tree.remove(only);
    EXPECT_TRUE(tree.get_root()->is_leaf());
    EXPECT_EQ(tree.get_root()->parent, nullptr);
    tree.remove(second);
    EXPECT_TRUE(tree.is_empty());
    tree.set_index(7);
    EXPECT_EQ(tree.get_index(), 7u);

    tree.insert(unit_box_at(1), nullptr);
    tree.clear();
    EXPECT_TRUE(tree.is_empty());
    EXPECT_EQ(tree.get_leaf_count(), 0);
}

TEST(DynamicBVH, MisuseIsReported) {
    DynamicBVH tree;
    tree.set_index(2);
    tree.insert(unit_box_at(0), nullptr);
    math_test::ErrorCapture capture;
    // Changing the index of a non-empty tree is refused, and the index stays 2.
    tree.set_index(9);
    EXPECT_EQ(tree.get_index(), 2u);
    // A default ID is invalid, so update returns false and remove does nothing.
    EXPECT_FALSE(tree.update(DynamicBVH::ID(), unit_box_at(1)));
    tree.remove(DynamicBVH::ID());
    EXPECT_EQ(tree.get_leaf_count(), 1);
    // Each misuse raises one report, in call order.
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"bvh_root != nullptr\" is true.");
    EXPECT_EQ(capture.reports[1].error, "Condition \"!p_id.is_valid()\" is true. Returning: false");
    EXPECT_EQ(capture.reports[2].error, "Condition \"!p_id.is_valid()\" is true.");
}

} // namespace math_dynamic_bvh_test
