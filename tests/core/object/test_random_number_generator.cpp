/*
 * Checks that RandomNumberGenerator's script-bound methods and properties reach the same generator
 * logic as RandomPCG. After both are seeded alike, each call made through callp must match the
 * reference called in the same order. call_rng packs the arguments into a pointer array for callp
 * and fails the test if the call error is not CALL_OK.
 */
#include "core/math/random_number_generator.h"
#include "core/object/class_db.h"

#include <gtest/gtest.h>

namespace {

Variant call_rng(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args) {
    // The arguments are copied into a local vector so the pointers handed to callp stay valid for
    // the whole call.
    std::vector<Variant> args(p_args);
    std::vector<const Variant *> ptrs;
    for (const Variant &arg : args) {
        ptrs.push_back(&arg);
    }
    Callable::CallError error;
    Variant result = p_object->callp(p_method, ptrs.data(), int(ptrs.size()), error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
    return result;
}

TEST(RandomNumberGenerator, ScriptCallsReachTheGenerator) {
    Ref<RandomNumberGenerator> rng = memnew(RandomNumberGenerator);
    // The reference has to be advanced in exactly the same sequence; one extra draw on either side
    // shifts every later comparison.
    RandomPCG reference(2024);

    call_rng(rng.ptr(), "set_seed", {2024});
    EXPECT_EQ(int64_t(call_rng(rng.ptr(), "get_seed", {})), 2024);
    EXPECT_EQ(int64_t(call_rng(rng.ptr(), "randi", {})), int64_t(reference.rand()));
    EXPECT_EQ(double(call_rng(rng.ptr(), "randf", {})), double(reference.randf()));
    EXPECT_EQ(double(call_rng(rng.ptr(), "randfn", {})), double(reference.randfn(0.0f, 1.0f)));
    // The bounds are passed in descending order, and the expected value is whatever the reference
    // gives for the same order.
    EXPECT_EQ(int64_t(call_rng(rng.ptr(), "randi_range", {10, 1})), int64_t(reference.random(10, 1)));
    // Equal bounds must return that bound.
    EXPECT_EQ(double(call_rng(rng.ptr(), "randf_range", {2.0, 2.0})), 2.0);

    // The state is captured before the next draw, so restoring it must replay that same draw.
    const Variant state = call_rng(rng.ptr(), "get_state", {});
    const int64_t next = int64_t(call_rng(rng.ptr(), "randi", {}));
    call_rng(rng.ptr(), "set_state", {state});
    EXPECT_EQ(int64_t(call_rng(rng.ptr(), "randi", {})), next);

    // Only index 1 has a non-zero weight, so it is the only possible result.
    EXPECT_EQ(int64_t(call_rng(rng.ptr(), "rand_weighted", {Variant(PackedFloat32Array({0, 2, 0}))})), 1);
}

TEST(RandomNumberGenerator, NewGeneratorsAreRandomised) {
    Ref<RandomNumberGenerator> a = memnew(RandomNumberGenerator);
    EXPECT_NE(a->get_seed(), RandomPCG::DEFAULT_SEED);
}

TEST(RandomNumberGeneratorProperties, SeedAndStateAreProperties) {
    Ref<RandomNumberGenerator> rng = memnew(RandomNumberGenerator);
    bool valid = false;
    rng->set("seed", int64_t(1234), &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(rng->get_seed(), 1234u);
    const Variant state = rng->get("state", &valid);
    EXPECT_TRUE(valid);
    // The state comes back as a signed integer in the Variant and is cast back to unsigned for the
    // comparison.
    EXPECT_EQ(uint64_t(int64_t(state)), rng->get_state());
    // Documented as 0, whatever the clock gave this instance.
    EXPECT_TRUE(ClassDB::class_get_default_property_value("RandomNumberGenerator", "seed", &valid) == Variant(0));
    EXPECT_TRUE(valid);
}

} // namespace
