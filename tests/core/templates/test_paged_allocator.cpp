/*
 * Tests PagedAllocator, which hands out items from blocks of a configured size and reuses the most
 * recently freed item first. Checks cover block counts, constructor arguments, the refusals of
 * configure and reset reported through ErrorCapture, the destructor's report of items still out
 * and the thread-safe form under concurrent use. Under AddressSanitizer the test that leaves
 * blocks behind turns leak checking off around them.
 */
#include "core/error/error_capture.h"

#include "core/templates/paged_allocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

struct Item {
    uint64_t a;
    uint64_t b;
};

} // namespace

TEST(PagedAllocator, PagesAndFreeListOrder) {
    // Sixteen items per block: the first sixteen fill one block.
    PagedAllocator<Item> pool(16);
    std::vector<Item *> items;
    for (int i = 0; i < 16; i++) {
        Item *item = pool.alloc();
        EXPECT_EQ(item->a, 0u); // Constructed without arguments: zero.
        items.push_back(item);
    }
    EXPECT_EQ(pool.get_pages_allocated(), 1u);
    items.push_back(pool.alloc()); // The seventeenth takes a second block.
    EXPECT_EQ(pool.get_pages_allocated(), 2u);

    // A set of the pointers has one entry per item, so no item was handed out twice.
    std::set<Item *> distinct(items.begin(), items.end());
    EXPECT_EQ(distinct.size(), items.size());

    // The most recently freed item comes back first.
    Item *freed = items[5];
    pool.free(freed);
    EXPECT_EQ(pool.alloc(), freed);

    // Every item goes back, so the destructor finds none still out.
    for (Item *item : items) {
        pool.free(item);
    }
}

TEST(PagedAllocator, ConstructsWithArgumentsAndConfiguresOnce) {
    PagedAllocator<std::pair<int, int>> pool(3); // Rounded up to 4 per block.
    // alloc passes its arguments to the item's constructor.
    std::pair<int, int> *p = pool.alloc(1, 2);
    EXPECT_EQ(p->second, 2);

    ErrorCapture capture;
    // configure is refused once a block exists.
    pool.configure(8); // Blocks already exist.
    EXPECT_EQ(capture.single_error(), "Condition \"page_pool != nullptr\" is true.");

    capture.reports.clear();
    // reset is refused while an item is out: available items are fewer than blocks times block
    // size.
    pool.reset(); // An item is still out.
    EXPECT_EQ(capture.single_error(), "Condition \"allocs_available < pages_allocated * page_size\" is true.");
    pool.free(p);
    // With the item back, reset frees the blocks and configure succeeds, so the count stays at one
    // report.
    pool.reset();
    EXPECT_EQ(pool.get_pages_allocated(), 0u);
    pool.configure(8);
    EXPECT_EQ(capture.reports.size(), 1u);

    // Allowed: the blocks go even with an item out.
    pool.alloc(3, 4);
    // reset(true) frees the blocks even with an item out, and reports nothing.
    pool.reset(true);
    EXPECT_EQ(pool.get_pages_allocated(), 0u);
    EXPECT_EQ(capture.reports.size(), 1u);
}

TEST(PagedAllocator, LeakAtDestructionIsReportedAndBlocksKept) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable(); // The kept blocks are the point of this test.
#endif
    ErrorCapture capture;
    {
        // The item still out at scope end makes the destructor report once, naming Item; rfind at
        // position 0 checks the message prefix.
        PagedAllocator<Item> pool(4);
        Item *kept = pool.alloc();
        kept->a = 77;
    }
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error.rfind("Pages in use exist at exit in PagedAllocator: ", 0), 0u);
    EXPECT_NE(capture.reports[0].error.find("Item"), std::string::npos);
    EXPECT_EQ(capture.reports[0].function, "~PagedAllocator");

    capture.reports.clear();
    // With leak reporting off the same case reports nothing; it is switched back on so later tests
    // report again.
    CoreGlobals::leak_reporting_enabled = false;
    {
        PagedAllocator<Item> pool(4);
        pool.alloc();
    }
    CoreGlobals::leak_reporting_enabled = true;
    EXPECT_TRUE(capture.reports.empty());
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

TEST(PagedAllocator, ThreadSafeFormAcrossThreads) {
    // true selects the thread-safe form; four threads each run 50 rounds of 40 allocations and 40
    // frees.
    PagedAllocator<Item, true> pool(64);
    std::vector<std::thread> threads;
    std::atomic<int> collisions{0};
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&pool, &collisions, t] {
            std::vector<Item *> mine;
            for (int round = 0; round < 50; round++) {
                for (int i = 0; i < 40; i++) {
                    Item *item = pool.alloc();
                    item->a = uint64_t(t);
                    mine.push_back(item);
                }
                for (Item *item : mine) {
                    // Each thread tags its items with its number, so a changed tag means another
                    // thread held the same item.
                    if (item->a != uint64_t(t)) {
                        collisions++;
                    }
                    pool.free(item);
                }
                mine.clear();
            }
        });
    }
    // All threads are joined before the count is read.
    for (std::thread &t : threads) {
        t.join();
    }
    EXPECT_EQ(collisions, 0);
}
