/*
 * Tests List, a doubly linked list of separately allocated elements that each record their owning
 * list, as the erase error text shows. Pushes, inserts, erases, copies and reorders are each
 * checked by reading the list forward with range-for and backward from back() through prev(), so
 * both link chains must agree. ErrorCapture records the report from a refused erase.
 */
#include "core/error/error_capture.h"

#include "core/templates/list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <typename T>
std::vector<T> contents(const List<T> &p_list) {
    std::vector<T> out;
    for (const T &v : p_list) {
        out.push_back(v);
    }
    return out;
}

template <typename T>
std::vector<T> contents_backwards(const List<T> &p_list) {
    std::vector<T> out;
    // Walks the prev links that forward iteration never touches, ending at the null before the
    // front.
    for (const typename List<T>::Element *E = p_list.back(); E; E = E->prev()) {
        out.push_back(E->get());
    }
    return out;
}

} // namespace

TEST(List, PushAndIterateBothWays) {
    List<int> l;
    EXPECT_TRUE(l.is_empty());
    EXPECT_EQ(l.front(), nullptr);
    l.push_back(2);
    l.push_back(3);
    l.push_front(1);
    EXPECT_EQ(l.size(), 3);
    EXPECT_EQ(contents(l), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(contents_backwards(l), (std::vector<int>{3, 2, 1}));

    // 10 goes after the front (1) and 20 before the back (3).
    l.insert_after(l.front(), 10);
    l.insert_before(l.back(), 20);
    EXPECT_EQ(contents(l), (std::vector<int>{1, 10, 2, 20, 3}));
    EXPECT_EQ(contents_backwards(l), (std::vector<int>{3, 20, 2, 10, 1}));

    l.pop_front();
    l.pop_back();
    EXPECT_EQ(contents(l), (std::vector<int>{10, 2, 20}));
}

TEST(List, ElementsKeepTheirAddresses) {
    List<std::string> l;
    // push_back returns the element, which keeps its address after 100 more pushes.
    List<std::string>::Element *a = l.push_back("a");
    for (int i = 0; i < 100; i++) {
        l.push_back(std::to_string(i));
    }
    EXPECT_EQ(l.front(), a);
    EXPECT_EQ(a->get(), "a");
    EXPECT_EQ(l.find(std::string("50"))->get(), "50");
}

TEST(List, ErasingTheLastElementFreesTheHeader) {
    List<int> l;
    List<int>::Element *only = l.push_back(1);
    EXPECT_TRUE(l.erase(only));
    EXPECT_TRUE(l.is_empty());
    EXPECT_EQ(l.front(), nullptr);
    // A null element is refused with false.
    EXPECT_FALSE(l.erase(nullptr));
    EXPECT_FALSE(l.erase(1)); // A list without header.
    // The emptied list accepts elements again.
    l.push_back(5);
    EXPECT_TRUE(l.erase(5));
    EXPECT_EQ(l.size(), 0);
}

TEST(List, ErasingAnElementOfAnotherListIsRefused) {
    List<int> a{1, 2};
    List<int> b{3};
    ErrorCapture capture;
    // An element of b passed to a is refused with one report from erase, and neither list changes.
    EXPECT_FALSE(a.erase(b.front()));
    EXPECT_EQ(capture.single_error(), "Condition \"p_I->data != this\" is true. Returning: false");
    EXPECT_EQ(capture.reports[0].function, "erase");
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2}));
    EXPECT_EQ(contents(b), (std::vector<int>{3}));
}

TEST(List, CopyAndAssign) {
    List<int> empty;
    List<int> empty_copy = empty;
    EXPECT_EQ(empty_copy.front(), nullptr);

    List<int> a{1, 2, 3};
    List<int> b = a;
    // Changing the copy's front leaves a at {1, 2, 3}, so copying builds new elements.
    b.front()->set(9);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(contents(b), (std::vector<int>{9, 2, 3}));

    b = a;
    EXPECT_EQ(contents(b), (std::vector<int>{1, 2, 3}));
    // Self-assignment keeps all three elements.
    b = b;
    EXPECT_EQ(b.size(), 3);
}

TEST(List, ReorderingOperations) {
    List<int> l{5, 1, 4, 2, 3};
    l.sort();
    EXPECT_EQ(contents(l), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(contents_backwards(l), (std::vector<int>{5, 4, 3, 2, 1}));
    l.reverse();
    EXPECT_EQ(contents(l), (std::vector<int>{5, 4, 3, 2, 1}));
    // Moving the front 5 to the back gives {4, 3, 2, 1, 5}; then the element before the back, 1,
    // goes to the front: {1, 4, 3, 2, 5}.
    l.move_to_back(l.front());
    EXPECT_EQ(contents(l), (std::vector<int>{4, 3, 2, 1, 5}));
    l.move_to_front(l.back()->prev());
    EXPECT_EQ(contents(l), (std::vector<int>{1, 4, 3, 2, 5}));
    EXPECT_EQ(contents_backwards(l), (std::vector<int>{5, 2, 3, 4, 1}));

    struct Greater {
        bool operator()(int a, int b) const { return a > b; }
    };
    // The comparator is a type argument; Greater sorts in descending order.
    l.sort_custom<Greater>();
    EXPECT_EQ(contents(l), (std::vector<int>{5, 4, 3, 2, 1}));
}
