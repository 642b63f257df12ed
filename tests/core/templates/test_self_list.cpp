/*
 * Checks the intrusive list whose links live inside the listed objects. Each Task embeds a
 * SelfList node that points back at it, and a List threads those nodes together. The tests cover
 * front and back insertion and removal. They also cover refusal of a node already in a list,
 * refusal of removal through the wrong list, and a node unlinking itself when its owner is
 * destroyed.
 */
#include "core/error/error_capture.h"

#include "core/templates/self_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Task {
    int id;
    SelfList<Task> link;
    // The node stores its owning Task, so self() can return that Task during a list walk.
    explicit Task(int p_id) : id(p_id), link(this) {}
};

std::vector<int> ids(SelfList<Task>::List &p_list) {
    std::vector<int> out;
    for (SelfList<Task> *E = p_list.first(); E; E = E->next()) {
        out.push_back(E->self()->id);
    }
    return out;
}

} // namespace

TEST(SelfList, AddPutsFirstAddLastAppends) {
    SelfList<Task>::List list;
    Task a(1), b(2), c(3);
    list.add(&a.link);
    list.add(&b.link);
    list.add_last(&c.link);
    // add prepends, so b goes ahead of a, and add_last appends c after both.
    EXPECT_EQ(ids(list), (std::vector<int>{2, 1, 3}));
    EXPECT_TRUE(a.link.in_list());

    // A queue: append at the end, take the first.
    list.remove(list.first());
    EXPECT_EQ(ids(list), (std::vector<int>{1, 3}));
    EXPECT_FALSE(b.link.in_list());
    list.remove(&c.link);
    list.remove(&a.link);
    EXPECT_TRUE(list.is_empty());
}

TEST(SelfList, RefusesDoubleAddAndForeignRemove) {
    SelfList<Task>::List first;
    SelfList<Task>::List second;
    Task a(1);
    first.add(&a.link);

    ErrorCapture capture;
    // a already belongs to first, so both adds are refused. Removing it through second is also
    // refused, because its root is first.
    second.add(&a.link);
    second.add_last(&a.link);
    second.remove(&a.link);
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"p_elem->_root\" is true.");
    EXPECT_EQ(capture.reports[1].error, "Condition \"p_elem->_root\" is true.");
    EXPECT_EQ(capture.reports[2].error, "Condition \"p_elem->_root != this\" is true.");
    EXPECT_EQ(ids(first), (std::vector<int>{1}));
    EXPECT_TRUE(second.is_empty());
}

TEST(SelfList, DestroyedElementUnlinksItself) {
    SelfList<Task>::List list;
    Task a(1);
    {
        Task b(2);
        list.add_last(&a.link);
        list.add_last(&b.link);
    }
    // b's destruction removed its node from the list, leaving only a.
    EXPECT_EQ(ids(list), (std::vector<int>{1}));
    a.link.remove_from_list();
    EXPECT_TRUE(list.is_empty());
}
