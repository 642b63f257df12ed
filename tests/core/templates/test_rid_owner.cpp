/*
 * Exercises the handle allocators. A handle's 64-bit id carries a slot index in its low half and a
 * validator in its high half, and the owner resolves, checks or frees a record only when both
 * match a live slot. The tests cover chunk sizing, reuse of freed slots, and the two-step path of
 * reserving and then initializing. They also cover reports for exhausted, forged, stale and
 * double-freed handles, the leak line printed when an owner is destroyed, pointer storage, and
 * concurrent use of the thread-safe variant. Reports are collected through ErrorCapture, and the
 * leak line is read from captured standard output.
 */
#include "core/error/error_capture.h"
#include "core/templates/rid_owner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts destructor runs in a shared static, which each test resets before it measures how many
// records an owner destroyed.
struct Counted {
    static inline int destroyed = 0;
    int value = 0;
    explicit Counted(int p_value = 0) : value(p_value) {}
    Counted(const Counted &p_other) = default;
    ~Counted() { destroyed++; }
};

// Before start-up (no OS yet) print_error writes whole lines to standard
// output; these tests read them there.
std::vector<std::string> captured_lines(const std::string &p_output) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < p_output.size()) {
        // For a last line with no trailing newline, find returns npos, so substr takes the rest
        // and the loop ends. A trailing newline adds no empty line.
        const size_t end = p_output.find('\n', start);
        lines.push_back(p_output.substr(start, end - start));
        start = end == std::string::npos ? p_output.size() : end + 1;
    }
    return lines;
}

// The low 32 bits of the id are the slot index, which the tests compare against allocation order.
uint32_t slot_of(const RID &p_rid) {
    return uint32_t(p_rid.get_id() & 0xFFFFFFFFu);
}
// The high 32 bits are the validator, which tells apart successive uses of one slot.
uint32_t validator_of(const RID &p_rid) {
    return uint32_t(p_rid.get_id() >> 32);
}

} // namespace

TEST(RIDOwner, ChunkSizingFollowsTheRecordSize) {
    // Records of 8 bytes: 8192 to a 64 KiB chunk, room for 262144 handles plus a chunk.
    RID_Alloc<void *> pointers;
    EXPECT_EQ(pointers.get_elements_per_chunk(), 8192u);
    EXPECT_EQ(pointers.get_chunk_limit(), 33u);
    struct Big {
        char bytes[70000];
    };
    RID_Alloc<Big> big;
    // A record larger than a whole chunk still gets one record per chunk, not zero.
    EXPECT_EQ(big.get_elements_per_chunk(), 1u);
}

TEST(RIDOwner, HandlesResolveUntilFreedAndTheLastFreedSlotIsReusedFirst) {
    RID_Owner<int> owner(4 * sizeof(int)); // four slots per chunk
    std::vector<RID> rids;
    for (int i = 0; i < 10; i++) {
        rids.push_back(owner.make_rid(i * 10));
    }
    for (int i = 0; i < 10; i++) {
        ASSERT_NE(owner.get_or_null(rids[i]), nullptr);
        EXPECT_EQ(*owner.get_or_null(rids[i]), i * 10);
        // Fresh slots are handed out in order, so the i-th handle holds slot i.
        EXPECT_EQ(slot_of(rids[i]), uint32_t(i));
        EXPECT_NE(validator_of(rids[i]), 0u);
        // Built handles must carry a nonzero validator with bit 31 clear.
        EXPECT_EQ(validator_of(rids[i]) & 0x80000000u, 0u);
    }
    EXPECT_EQ(owner.get_rid_count(), 10u);

    owner.free(rids[3]);
    owner.free(rids[7]);
    EXPECT_EQ(owner.get_or_null(rids[3]), nullptr);
    EXPECT_FALSE(owner.owns(rids[3]));
    EXPECT_TRUE(owner.owns(rids[4]));

    const RID again = owner.make_rid(70);
    // Slot 7 was freed last, so it comes back first. Slot 3 follows on the next allocation.
    EXPECT_EQ(slot_of(again), 7u);
    EXPECT_NE(again, rids[7]); // new validator: the old handle stays dead
    EXPECT_EQ(owner.get_or_null(rids[7]), nullptr);
    EXPECT_EQ(slot_of(owner.make_rid(30)), 3u);

    // The list holds the ten live handles, the two reissued ones included. Freeing each of them
    // empties the owner.
    const LocalVector<RID> owned = owner.get_owned_list();
    EXPECT_EQ(owned.size(), 10u);
    for (uint32_t i = 0; i < owned.size(); i++) {
        EXPECT_TRUE(owner.owns(owned[i]));
    }
    for (uint32_t i = 0; i < owned.size(); i++) {
        owner.free(owned[i]);
    }
}

// Chunks whose element count is not a power of two take the dividing path.
TEST(RIDOwner, ChunksOfThreeResolveAndRefuseStaleHandles) {
    // With three records to a chunk, slot 5 is the last record of the second chunk.
    RID_Owner<int> owner(3 * sizeof(int));
    std::vector<RID> rids;
    for (int i = 0; i < 11; i++) {
        rids.push_back(owner.make_rid(i));
    }
    for (int i = 0; i < 11; i++) {
        ASSERT_NE(owner.get_or_null(rids[i]), nullptr);
        EXPECT_EQ(*owner.get_or_null(rids[i]), i);
    }
    owner.free(rids[5]);
    EXPECT_EQ(owner.get_or_null(rids[5]), nullptr);
    const RID again = owner.make_rid(50);
    EXPECT_EQ(slot_of(again), 5u);
    EXPECT_EQ(owner.get_or_null(rids[5]), nullptr);
    EXPECT_EQ(*owner.get_or_null(again), 50);
    for (int i = 0; i < 11; i++) {
        // The reissued handle stands in for the stale one, so each live slot is freed once.
        owner.free(i == 5 ? again : rids[i]);
    }
}

// The null handle resolves to null without a report, even while slot 0 is
// reserved but not yet built.
TEST(RIDOwner, NullHandleIsSilentWhileSlotZeroIsReserved) {
    RID_Owner<Counted> owner;
    const RID reserved = owner.allocate_rid();
    // The first reservation in an empty owner takes slot 0.
    ASSERT_EQ(slot_of(reserved), 0u);
    {
        ErrorCapture capture;
        EXPECT_EQ(owner.get_or_null(RID()), nullptr);
        EXPECT_FALSE(owner.owns(RID()));
        // No report at all. A lookup of the reserved handle itself, by contrast, reports an
        // uninitialized RID.
        EXPECT_TRUE(capture.reports.empty());
    }
    // Building and then freeing the record leaves the owner empty, so its destructor prints no
    // leak line.
    owner.initialize_rid(reserved, Counted(1));
    owner.free(reserved);
}

TEST(RIDOwner, FullOwnerReportsTheLimitThenTheMissingSlot) {
    // This matches the sizing above. A limit of 8 with four records to a chunk gives 8 / 4 + 1 = 3
    // chunks, so twelve handles fit and the thirteenth fails.
    RID_Owner<int> owner(4 * sizeof(int), 8); // 4 a chunk, 3 chunks
    std::vector<RID> rids;
    for (int i = 0; i < 12; i++) {
        rids.push_back(owner.make_rid(i));
    }
    {
        ErrorCapture capture;
        EXPECT_TRUE(owner.make_rid(99).is_null());
        // make_rid reports twice. The allocation hits the limit and returns the null handle, then
        // the step that builds the record finds no memory to build into.
        ASSERT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports[0].function, "_allocate_rid");
        EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: RID()");
        EXPECT_EQ(capture.reports[0].message, "Element limit reached.");
        EXPECT_EQ(capture.reports[1].error, "Parameter \"mem\" is null.");
    }
    // The failed call leaves every earlier record intact.
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(*owner.get_or_null(rids[i]), i);
    }
    // Once a description is set, the limit message names it instead of giving the plain text.
    owner.set_description("Widget");
    {
        ErrorCapture capture;
        EXPECT_TRUE(owner.allocate_rid().is_null());
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message, "Element limit for RID of type 'Widget' reached.");
    }
    for (const RID &rid : rids) {
        owner.free(rid);
    }
}

TEST(RIDOwner, ReservedSlotsAndMisuseAreReported) {
    RID_Owner<Counted> owner;
    const RID reserved = owner.allocate_rid();
    ASSERT_TRUE(reserved.is_valid());
    EXPECT_TRUE(owner.owns(reserved)); // owned from reservation on
    {
        ErrorCapture capture;
        // A reserved but unbuilt handle is owned, yet resolving it reports and yields null.
        EXPECT_EQ(owner.get_or_null(reserved), nullptr);
        EXPECT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: nullptr");
        EXPECT_EQ(capture.reports[0].message, "Attempting to use an uninitialized RID");
    }
    {
        ErrorCapture capture;
        // Freeing before initialization is refused, so the reservation stays usable for the
        // initialize_rid call below.
        owner.free(reserved);
        EXPECT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message, "Attempted to free an uninitialized or invalid RID");
    }
    {
        ErrorCapture capture;
        // Adding 1 << 32 keeps the slot index but raises the validator by one. The slot matches
        // and the handle does not.
        const RID forged = RID::from_uint64(reserved.get_id() + (uint64_t(1) << 32));
        owner.initialize_rid(forged, Counted(1));
        // Each refused initialize gives its own report followed by a null mem report. The slot
        // stays reserved, since the later initialize succeeds.
        ASSERT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports[0].message, "Attempting to initialize the wrong RID");
        EXPECT_EQ(capture.reports[1].error, "Parameter \"mem\" is null.");
    }
    owner.initialize_rid(reserved, Counted(5));
    {
        ErrorCapture capture;
        // A second initialize is refused, and the first value, 5, remains.
        owner.initialize_rid(reserved, Counted(6));
        ASSERT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports[0].message, "Initializing already initialized RID");
        EXPECT_EQ(capture.reports[1].error, "Parameter \"mem\" is null.");
    }
    EXPECT_EQ(owner.get_or_null(reserved)->value, 5);
    {
        ErrorCapture capture;
        // Flipping two validator bits gives a handle to a live slot with the wrong validator,
        // which draws one generic failure report.
        owner.free(RID::from_uint64(reserved.get_id() ^ (uint64_t(3) << 32)));
        EXPECT_EQ(capture.single_error(), "Method/function failed.");
        // Slot 5000 with validator 1 << 8 lies past every allocated chunk, which adds the second
        // report.
        owner.free(RID::from_uint64(uint64_t(1) << 40 | 5000));
        EXPECT_EQ(capture.reports.size(), 2u);
    }
    // Resetting here leaves out the temporaries built earlier, so only the stored record's
    // destruction is counted.
    Counted::destroyed = 0;
    owner.free(reserved);
    EXPECT_EQ(Counted::destroyed, 1);
    {
        ErrorCapture capture;
        owner.free(reserved); // twice
        EXPECT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message, "Attempted to free an uninitialized or invalid RID");
    }
}

TEST(RIDOwner, LeaksAreReportedOnceAndTheirRecordsDestroyed) {
    // Captures standard output, where the owner's destructor prints its leak line.
    Counted::destroyed = 0;
    testing::internal::CaptureStdout();
    {
        RID_Owner<Counted> owner;
        owner.make_rid(1);
        owner.make_rid(2);
        owner.make_rid(3);
        owner.allocate_rid(); // reserved, never built: counted, not destroyed
        owner.free(owner.make_rid(4));
        // The reset comes after the temporaries and the freed record's destruction, so the count
        // below holds only what the destructor did.
        Counted::destroyed = 0;
    }
    std::vector<std::string> lines = captured_lines(testing::internal::GetCapturedStdout());
    // The three built records are destroyed. The reserved slot counts toward the leak total of 4
    // but had no record to destroy.
    EXPECT_EQ(Counted::destroyed, 3);
    ASSERT_EQ(lines.size(), 1u);
    // Without a description, the type name comes from typeid, whose text depends on the compiler.
    EXPECT_EQ(lines[0],
              "ERROR: 4 RID allocations of type '" + std::string(typeid(Counted).name()) + "' were leaked at exit.");
    testing::internal::CaptureStdout();
    {
        RID_Owner<Counted> owner;
        owner.set_description("Thing");
        owner.make_rid(1);
    }
    lines = captured_lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ERROR: 1 RID allocations of type 'Thing' were leaked at exit.");
    testing::internal::CaptureStdout();
    {
        RID_Owner<Counted> owner;
        owner.free(owner.make_rid(1));
    }
    // An owner with nothing left live prints nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(RIDOwner, PointerOwnerStoresAndReplacesPointers) {
    RID_PtrOwner<int> owner;
    int a = 1;
    int b = 2;
    const RID rid = owner.make_rid(&a);
    EXPECT_EQ(owner.get_or_null(rid), &a);
    // replace swaps the stored pointer while keeping the same handle.
    owner.replace(rid, &b);
    EXPECT_EQ(owner.get_or_null(rid), &b);
    owner.free(rid);
    EXPECT_EQ(owner.get_or_null(rid), nullptr);
    EXPECT_EQ(owner.get_or_null(RID()), nullptr);
}

TEST(RIDOwner, ForgedAndStaleHandlesNeverResolve) {
    // Chunks hold 64 records. About a third of the handles are freed at random, and the rest form
    // the model of live ids.
    RID_Owner<uint64_t> owner(64 * sizeof(uint64_t));
    std::set<uint64_t> live;
    std::vector<RID> freed;
    std::mt19937_64 random(1234);
    for (int i = 0; i < 500; i++) {
        const RID rid = owner.make_rid(uint64_t(i));
        if (random() % 3 == 0) {
            owner.free(rid);
            freed.push_back(rid);
        } else {
            live.insert(rid.get_id());
        }
    }
    // Freed handles stay dead even where later allocations reused their slots, because each reuse
    // changed the validator.
    for (const RID &rid : freed) {
        EXPECT_EQ(owner.get_or_null(rid), nullptr);
        EXPECT_FALSE(owner.owns(rid));
    }
    int resolved = 0;
    // Random ids are probed. Any hit must be exactly a live id, and owns must agree with the model
    // in every case.
    for (int i = 0; i < 200000; i++) {
        uint64_t id = random();
        // On odd rounds, the mask keeps a random validator but limits the slot index to below
        // 1024. Some probes then land on allocated slots, where only the validator check can
        // refuse them.
        if (i % 2) {
            id &= 0xFFFFFFFF000003FFull; // slot indices near the allocated ones
        }
        const RID rid = RID::from_uint64(id);
        if (owner.get_or_null(rid) != nullptr) {
            EXPECT_EQ(live.count(id), 1u);
            resolved++;
        }
        EXPECT_EQ(owner.owns(rid), live.count(id) == 1);
    }
    // A random 32-bit validator matching a live one is rare, so at most one accidental hit is
    // tolerated.
    EXPECT_LE(resolved, 1);
    for (uint64_t id : live) {
        owner.free(RID::from_uint64(id));
    }
}

TEST(RIDOwner, ThreadSafeOwnerHandsOutDistinctHandlesConcurrently) {
    // Four threads allocate and free at once through the locking variant. In each run of four, the
    // third handle (i % 4 == 2) is freed when the fourth is made.
    RID_Owner<int, true> owner(16 * sizeof(int));
    constexpr int THREADS = 4;
    constexpr int PER_THREAD = 2000;
    std::vector<std::vector<RID>> made(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([&owner, &made, t]() {
            for (int i = 0; i < PER_THREAD; i++) {
                const RID rid = owner.make_rid(t * PER_THREAD + i);
                made[t].push_back(rid);
                if (i % 4 == 3) {
                    owner.free(made[t][i - 1]);
                }
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    std::set<uint64_t> ids;
    for (int t = 0; t < THREADS; t++) {
        for (int i = 0; i < PER_THREAD; i++) {
            const RID rid = made[t][i];
            // All 8000 ids must be distinct, including those whose slots were reused after a free.
            EXPECT_TRUE(ids.insert(rid.get_id()).second);
            if (i % 4 == 2) {
                EXPECT_EQ(owner.get_or_null(rid), nullptr);
            } else {
                ASSERT_NE(owner.get_or_null(rid), nullptr);
                EXPECT_EQ(*owner.get_or_null(rid), t * PER_THREAD + i);
                owner.free(rid);
            }
        }
    }
    // Every surviving record was freed in the loop, so nothing remains counted.
    EXPECT_EQ(owner.get_rid_count(), 0u);
}
