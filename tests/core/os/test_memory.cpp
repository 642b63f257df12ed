/*
 * Exercises the static allocator: blocks with a header holding a byte count and an element count,
 * zero-filled blocks, reallocation, aligned blocks and the memnew family. The tests also check
 * which failures report through the error macros and which return null silently. Each allocation
 * is freed with the same header flag it was made with. ErrorCapture collects reports so a test can
 * compare their text and function. SYSTEM_ALLOCATOR_CAN_FAIL gates the checks that need the system
 * allocator to return null for huge sizes.
 */
#include "core/error/error_capture.h"

#include "core/os/memory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The allocator under test reports through the error macros; under ASan or TSan the
// system allocator aborts on impossible sizes instead of returning null.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SYSTEM_ALLOCATOR_CAN_FAIL = false;
#else
constexpr bool SYSTEM_ALLOCATOR_CAN_FAIL = true;
#endif

// Reads the byte count kept in the header in front of a block, so it only applies to blocks
// allocated with the header flag set.
uint64_t size_word(void *p_ptr) {
    return *Memory::get_byte_count_ptr(p_ptr);
}

} // namespace

TEST(Memory, HeaderBlockKeepsSizeAndElementCount) {
    // A zero-byte header block is still a real pointer whose size word reads 0.
    void *empty = Memory::alloc_static(0, true);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(size_word(empty), 0u);
    // The header must not spoil alignment: the data after it starts on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(empty) % 16, 0u);
    Memory::free_static(empty, true);

    void *p = Memory::alloc_static(24, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size_word(p), 24u);
    *Memory::get_element_count_ptr(p) = 3;
    // Fills the block so the copy across realloc can be checked at its last byte, index 23.
    memset(p, 0xAB, 24);

    // Growing from 24 to 4096 bytes must rewrite the byte count but carry over the element count 3
    // and the old contents.
    p = Memory::realloc_static(p, 4096, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size_word(p), 4096u);
    EXPECT_EQ(*Memory::get_element_count_ptr(p), 3u);
    EXPECT_EQ(static_cast<uint8_t *>(p)[23], 0xAB);

    // Reallocating a header block to 0 bytes frees it.
    EXPECT_EQ(Memory::realloc_static(p, 0, true), nullptr);
}

TEST(Memory, ZeroFilledInstanceReadsZero) {
    // The true template argument asks for zeroed memory, and the element count in the header
    // starts at 0 as well.
    uint8_t *p = static_cast<uint8_t *>(Memory::alloc_static<true>(256, true));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size_word(p), 256u);
    EXPECT_EQ(*Memory::get_element_count_ptr(p), 0u);
    for (int i = 0; i < 256; i++) {
        ASSERT_EQ(p[i], 0) << i;
    }
    Memory::free_static(p, true);

    // alloc_static_zeroed gives zeroed memory without a header, so it is freed without the header
    // flag.
    uint8_t *q = static_cast<uint8_t *>(Memory::alloc_static_zeroed(64));
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 64; i++) {
        ASSERT_EQ(q[i], 0) << i;
    }
    Memory::free_static(q);
}

TEST(Memory, ReallocOfNullAllocates) {
    // Collects reports so the last check can prove that neither the null realloc nor the shrink to
    // zero reported anything.
    ErrorCapture capture;
    // A null pointer makes realloc_static act like alloc_static, header included, so the size word
    // reads 32.
    void *p = Memory::realloc_static(nullptr, 32, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size_word(p), 32u);
    Memory::free_static(p, true);

    void *q = Memory::realloc_static(nullptr, 32, false);
    ASSERT_NE(q, nullptr);
    // Shrinking a block without header to 0 bytes gives the system's answer, no report.
    void *r = Memory::realloc_static(q, 0, false);
    // The system realloc may return null or a pointer for 0 bytes, and only a non-null result
    // needs freeing.
    if (r) {
        Memory::free_static(r);
    }
    EXPECT_TRUE(capture.reports.empty());
}

TEST(Memory, FreeOfNullIsReported) {
    ErrorCapture capture;
    // Both the header-less and the header path report a null pointer; only the first report's text
    // and function are checked.
    Memory::free_static(nullptr);
    Memory::free_static(nullptr, true);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].error, "Parameter \"p_ptr\" is null.");
    EXPECT_EQ(capture.reports[0].function, "free_static");
}

TEST(Memory, FailuresReportAndReturnNull) {
    ErrorCapture capture;
    // A size whose header would wrap around never reaches the system allocator.
    EXPECT_EQ(Memory::alloc_static(SIZE_MAX - 4, true), nullptr);
    // Adding the header to SIZE_MAX - 4 wraps, so alloc_static sees a null result and reports it
    // as a null mem parameter.
    EXPECT_EQ(capture.single_error(), "Parameter \"mem\" is null.");
    EXPECT_EQ(capture.reports[0].function, "alloc_static");

    // Everything below depends on the system allocator returning null for SIZE_MAX / 2 bytes.
    if (!SYSTEM_ALLOCATOR_CAN_FAIL) {
        GTEST_SKIP() << "The sanitizer's allocator aborts on impossible sizes.";
    }
    capture.reports.clear();
    EXPECT_EQ(Memory::alloc_static(SIZE_MAX / 2), nullptr);
    EXPECT_EQ(capture.single_error(), "Parameter \"mem\" is null.");

    // Object creation reports as alloc_static; array creation adds its own report.
    capture.reports.clear();
    // The operator new overload taking a description string goes through alloc_static, so its
    // failure carries that function name.
    EXPECT_EQ(operator new(SIZE_MAX / 2, "description"), nullptr);
    EXPECT_EQ(capture.single_error(), "Parameter \"mem\" is null.");
    EXPECT_EQ(capture.reports[0].function, "alloc_static");

    capture.reports.clear();
    // Two reports arrive; only the second is checked to come from memnew_arr_template.
    EXPECT_EQ(memnew_arr(uint8_t, SIZE_MAX / 2), nullptr);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[1].error, "Parameter \"mem\" is null.");
    EXPECT_EQ(capture.reports[1].function, "memnew_arr_template");

    capture.reports.clear();
    void *p = Memory::alloc_static(16, false);
    // Without a header the failure comes from the condition check in realloc_static, with its own
    // message, not from a null-parameter report.
    EXPECT_EQ(Memory::realloc_static(p, SIZE_MAX / 2, false), nullptr);
    EXPECT_EQ(capture.single_error(), "Condition \"mem == nullptr && p_bytes > 0\" is true. Returning: nullptr");
    EXPECT_EQ(capture.reports[0].function, "realloc_static");
    Memory::free_static(p); // The old block stays valid.

    capture.reports.clear();
    void *h = Memory::alloc_static(16, true);
    *Memory::get_element_count_ptr(h) = 9;
    // With a header, a failed grow must leave the block and its element count 9 untouched, which
    // is why h is still freed below.
    EXPECT_EQ(Memory::realloc_static(h, SIZE_MAX / 2, true), nullptr);
    EXPECT_EQ(capture.single_error(), "Parameter \"mem\" is null.");
    EXPECT_EQ(capture.reports[0].function, "realloc_static");
    EXPECT_EQ(*Memory::get_element_count_ptr(h), 9u);
    Memory::free_static(h, true);
}

TEST(Memory, AlignedBlocks) {
    // Alignments from 1 up to a page size, each with empty, one-byte and 100-byte requests.
    for (size_t alignment : {size_t(1), size_t(2), size_t(8), size_t(16), size_t(64), size_t(4096)}) {
        SCOPED_TRACE(alignment);
        for (size_t bytes : {size_t(0), size_t(1), size_t(100)}) {
            uint8_t *p = static_cast<uint8_t *>(Memory::alloc_aligned_static(bytes, alignment));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
            uint32_t distance;
            // The four bytes below the returned pointer hold its distance from the raw block,
            // copied with memcpy since p - 4 need not be aligned for uint32_t. The distance is at
            // least the 4 bytes of that word and at most alignment + 3; for alignment 64, that is
            // between 4 and 67.
            memcpy(&distance, p - 4, 4);
            EXPECT_GE(distance, 4u);
            EXPECT_LE(distance, alignment + 3);
            // Touches every requested byte before the free.
            memset(p, 0x5A, bytes);
            Memory::free_aligned_static(p);
        }
    }
    // Not a power of two, or a size that would wrap: null, no report.
    ErrorCapture capture;
    // Unlike alloc_static, the aligned path returns null here without any report.
    EXPECT_EQ(Memory::alloc_aligned_static(8, 24), nullptr);
    EXPECT_EQ(Memory::alloc_aligned_static(SIZE_MAX - 2, 16), nullptr);
    EXPECT_TRUE(capture.reports.empty());
}

TEST(Memory, UsageIsNotTracked) {
    // The usage counter and the peak both stay at zero around a 1000-byte allocation.
    EXPECT_EQ(Memory::get_mem_usage(), 0u);
    void *p = Memory::alloc_static(1000);
    EXPECT_EQ(Memory::get_mem_usage(), 0u);
    EXPECT_EQ(Memory::get_mem_max_usage(), 0u);
    Memory::free_static(p);
}

namespace {

// Counts constructions and destructions in static counters so memnew can be matched with
// memdelete; the default value 7 shows which constructor ran.
struct Tracked {
    static inline int constructed = 0;
    static inline int destroyed = 0;
    int value = 7;
    Tracked() { constructed++; }
    explicit Tracked(int p_value) : value(p_value) { constructed++; }
    ~Tracked() { destroyed++; }
};

// A trivial type, to check that arrays of it still record their length.
struct Plain {
    int a;
    int b;
};

} // namespace

TEST(Memory, MemnewAndMemdelete) {
    // Reset because the counters are static and outlive each test.
    Tracked::constructed = Tracked::destroyed = 0;
    Tracked *t = memnew(Tracked(42));
    EXPECT_EQ(t->value, 42);
    memdelete(t);
    EXPECT_EQ(Tracked::constructed, 1);
    EXPECT_EQ(Tracked::destroyed, 1);

    // Five default-constructed elements: memarr_len reads the count stored with the array, and
    // constructed goes from 1 to 6.
    Tracked *arr = memnew_arr(Tracked, 5);
    ASSERT_NE(arr, nullptr);
    EXPECT_EQ(memarr_len(arr), 5u);
    EXPECT_EQ(arr[4].value, 7);
    EXPECT_EQ(Tracked::constructed, 6);
    memdelete_arr(arr);
    EXPECT_EQ(Tracked::destroyed, 6);

    Plain *plain = memnew_arr(Plain, 3);
    EXPECT_EQ(memarr_len(plain), 3u);
    memdelete_arr(plain);

    // Placement construction returns the storage address and owns nothing, so the destructor is
    // called by hand and nothing is freed.
    alignas(Tracked) unsigned char storage[sizeof(Tracked)];
    Tracked *placed = memnew_placement(storage, Tracked(3));
    EXPECT_EQ(static_cast<void *>(placed), static_cast<void *>(storage));
    placed->~Tracked();
}

TEST(Memory, ArrayCountOverflowIsRefused) {
    ErrorCapture capture;
    // SIZE_MAX / 4 elements times any sizeof(Plain) above 4 exceeds SIZE_MAX, so memnew_arr
    // refuses before allocating.
    EXPECT_EQ(memnew_arr(Plain, SIZE_MAX / 4), nullptr);
    EXPECT_TRUE(capture.has_error("Condition \"p_elements > SIZE_MAX / sizeof(T)\" is true. Returning: nullptr"));
}
