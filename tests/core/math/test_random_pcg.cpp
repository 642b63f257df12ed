/*
 * Checks the PCG32 core functions and the RandomPCG wrapper built on them: reference outputs,
 * bounded draws, seeding, state save and restore, the float and range helpers, and weighted
 * choice. Reproducibility tests run two generators in lockstep, or rebuild a generator's output
 * from a mirror seeded the same way. The process-wide Math generator is shared state; its test
 * reseeds before each sequence, so its checks do not depend on earlier draws.
 */
#include "core/math/random_pcg.h"
#include "math_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace math_random_pcg_test {

TEST(Pcg32, ReproducesTheReferenceStream) {
    // The published first outputs of the stream seeded (42, 54).
    pcg32_random_t rng;
    // The arguments are the initial state and the stream selector; each pcg32_random_r call
    // advances the state once.
    pcg32_srandom_r(&rng, 42u, 54u);
    const uint32_t expected[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (uint32_t value : expected) {
        EXPECT_EQ(pcg32_random_r(&rng), value);
    }
}

TEST(Pcg32, BoundedOutputStaysBelowTheBound) {
    pcg32_random_t rng;
    pcg32_srandom_r(&rng, 1u, 2u);
    std::set<uint32_t> seen;
    for (int i = 0; i < 1000; i++) {
        // Over 1000 draws bounded by 6, every value stays below 6 and all six appear.
        const uint32_t value = pcg32_boundedrand_r(&rng, 6);
        ASSERT_LT(value, 6u);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 6u);
    // A bound of 1 leaves only 0.
    EXPECT_EQ(pcg32_boundedrand_r(&rng, 1), 0u);
}

TEST(RandomPCG, SameSeedSameSequencesAndTheSeedStays) {
    // Seeding through the constructor or through seed() gives identical streams for every draw
    // method in lockstep.
    RandomPCG a(1234);
    RandomPCG b;
    b.seed(1234);
    for (int i = 0; i < 50; i++) {
        ASSERT_EQ(a.rand(), b.rand());
        ASSERT_EQ(a.randf(), b.randf());
        ASSERT_EQ(a.randd(), b.randd());
        ASSERT_EQ(a.random(-5, 5), b.random(-5, 5));
        ASSERT_EQ(a.randfn(0.0f, 1.0f), b.randfn(0.0f, 1.0f));
    }
    // Draws do not change the stored seed.
    EXPECT_EQ(a.get_seed(), 1234u);

    // A default generator starts from the default seed on the default stream.
    RandomPCG fresh;
    pcg32_random_t reference;
    // A default generator matches a raw PCG32 seeded with DEFAULT_SEED on the DEFAULT_INC stream.
    pcg32_srandom_r(&reference, RandomPCG::DEFAULT_SEED, RandomPCG::DEFAULT_INC);
    EXPECT_EQ(fresh.get_seed(), RandomPCG::DEFAULT_SEED);
    EXPECT_EQ(fresh.rand(), pcg32_random_r(&reference));
}

TEST(RandomPCG, RestoredStateResumesTheStream) {
    RandomPCG rng(99);
    rng.rand();
    // Saved after one draw; restoring it replays both the integer draw and the float draw that
    // followed.
    const uint64_t saved = rng.get_state();
    const uint32_t first = rng.rand();
    const float second = rng.randf();
    rng.rand();
    rng.set_state(saved);
    EXPECT_EQ(rng.rand(), first);
    EXPECT_EQ(rng.randf(), second);
    EXPECT_EQ(rng.get_seed(), 99u) << "state does not touch the seed";
}

TEST(RandomPCG, RandfBuildsItsValueFromTwoDraws) {
    RandomPCG rng(7);
    RandomPCG mirror(7);
    for (int i = 0; i < 20; i++) {
        // The mirror rebuilds randf. The first draw picks the exponent: its leading-zero count n
        // scales the result by 2^-n, so a top bit that is set (half of all draws) gives [0.5,1)
        // and n=1 gives [0.25,0.5). A first draw of zero yields 0 without a second draw.
        const uint32_t exponent_bits = mirror.rand();
        float expected = 0;
        if (exponent_bits != 0) {
            // Setting the top bit keeps the mantissa in [2^31, 2^32), so mantissa·2^-32 lies in
            // [0.5,1). float() rounds to 24 bits, so values near 2^32 can become exactly 1.0,
            // which the range test below allows.
            const uint32_t mantissa = mirror.rand() | 0x80000001u;
            expected = std::ldexp(float(mantissa), -32 - __builtin_clz(exponent_bits));
        }
        ASSERT_EQ(rng.randf(), expected);
    }
}

TEST(RandomPCG, FloatsStayInTheUnitRangeAndRangesScale) {
    RandomPCG rng(5);
    for (int i = 0; i < 2000; i++) {
        const float f = rng.randf();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        const double d = rng.randd();
        ASSERT_GE(d, 0.0);
        ASSERT_LE(d, 1.0);
        // Reversed float bounds still give values between them, and equal bounds give that bound.
        const float r = rng.random(1.0f, 0.0f);
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
        ASSERT_TRUE(std::isfinite(rng.randfn(0.0f, 1.0f)));
    }
    EXPECT_EQ(rng.random(2.0f, 2.0f), 2.0f);
}

TEST(RandomPCG, IntegerRangesIncludeBothEnds) {
    RandomPCG rng(11);
    const uint64_t state = rng.get_state();
    // With equal bounds the state does not move, so no draw is made.
    EXPECT_EQ(rng.random(5, 5), 5);
    EXPECT_EQ(rng.get_state(), state) << "an empty range draws nothing";

    std::set<int32_t> seen;
    for (int i = 0; i < 500; i++) {
        // Reversed bounds 10 and 1 still cover 1..10 inclusive, and all ten values appear.
        const int32_t value = rng.random(10, 1);
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 10);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 10u);

    // The full 32-bit range uses the raw output.
    RandomPCG full(3), raw(3);
    for (int i = 0; i < 10; i++) {
        // The raw output is shifted by INT32_MIN, so a raw 0 maps to INT32_MIN.
        EXPECT_EQ(full.random(INT32_MIN, INT32_MAX), int32_t(raw.rand() + uint32_t(INT32_MIN)));
    }
}

TEST(RandomPCG, WeightedChoice) {
    RandomPCG rng(17);
    // With all weights zero there is nothing to pick, so -1 is returned.
    EXPECT_EQ(rng.rand_weighted(Vector<float>({0, 0, 0})), -1);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 300; i++) {
        ASSERT_EQ(rng.rand_weighted(Vector<float>({0, 5, 0})), 1);
        // Zero-weight entries are never chosen. With weights 1 and 3 the expected split is 1:3
        // over 300 draws.
        const int64_t index = rng.rand_weighted(Vector<float>({1, 0, 3}));
        ASSERT_TRUE(index == 0 || index == 2);
        counts[index]++;
    }
    EXPECT_GT(counts[2], counts[0]) << "weight 3 beats weight 1";

    // Opened only here, so earlier calls add nothing to the reports.
    math_test::ErrorCapture capture;
    EXPECT_EQ(rng.rand_weighted(Vector<float>()), -1);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"p_weights.is_empty()\" is true. Returning: -1");
    EXPECT_EQ(capture.reports[0].message, "Weights array is empty.");
}

TEST(RandomPCG, RandomizeReseedsFromTheClockAndState) {
    RandomPCG a(1), b(2);
    // Each generator is reseeded from the clock mixed with its own state, so the starting seeds 1
    // and 2 lead to different new seeds.
    a.randomize();
    b.randomize();
    EXPECT_NE(a.get_seed(), 1u);
    EXPECT_NE(a.get_seed(), b.get_seed()) << "different states mix into different seeds";
}

TEST(MathRandom, RandFromSeedIsAPureFunctionOfTheSeed) {
    uint64_t seed = 424242;
    // The seed is taken by value and left unchanged, so the same seed gives the same value. That
    // value is the first rand() of a RandomPCG seeded the same way.
    const uint32_t first = Math::rand_from_seed(seed);
    EXPECT_EQ(seed, 424242u);
    EXPECT_EQ(Math::rand_from_seed(seed), first);
    RandomPCG reference(424242);
    EXPECT_EQ(first, reference.rand());
}

TEST(MathRandom, ProcessWideGeneratorFollowsItsSeed) {
    // Reseeding the process-wide generator restarts its sequence for each helper.
    Math::seed(77);
    const uint32_t a = Math::rand();
    const int32_t b = Math::random(0, 100);
    const double c = Math::random(0.0, 1.0);
    Math::seed(77);
    EXPECT_EQ(Math::rand(), a);
    EXPECT_EQ(Math::random(0, 100), b);
    EXPECT_EQ(Math::random(0.0, 1.0), c);
    EXPECT_TRUE(std::isfinite(Math::randfn(0.0, 1.0)));
}

} // namespace math_random_pcg_test
