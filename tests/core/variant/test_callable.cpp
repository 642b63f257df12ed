/*
 * Tests Callable and Signal behavior: deferred calls, null and object-method callables,
 * constructor refusals, the lifetime and sharing of custom callables, and equality, ordering,
 * hashing and text. CountingCallable answers each call with its argument count, compares and
 * hashes by its tag, and can bump an external counter when destroyed. RecordingCallable extends it
 * by logging each call's first argument. DeferredCallTest redirects this thread's message queue to
 * a fixture-owned CallQueue in SetUp, so deferred calls wait until the test flushes that queue;
 * TearDown empties the queue and removes the redirection.
 */
#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

#include <vector>

using variant_test::has_message;
using variant_test::text;

namespace {

// Answers every call with its argument count; equal when the tags match.
class CountingCallable : public CallableCustom {
public:
    // Drives equality, ordering and hash, so two instances with the same tag count as the same
    // callable.
    int tag = 0;
    // Optional external counter, incremented on destruction so tests can observe when the last
    // reference is released.
    int *destroyed = nullptr;

    CountingCallable(int p_tag, int *p_destroyed) : tag(p_tag), destroyed(p_destroyed) {}
    ~CountingCallable() override {
        if (destroyed) {
            (*destroyed)++;
        }
    }

    // Casts both sides to CountingCallable, so it must only be given instances of this class or
    // its subclasses.
    static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) {
        return static_cast<const CountingCallable *>(p_a)->tag == static_cast<const CountingCallable *>(p_b)->tag;
    }
    static bool less(const CallableCustom *p_a, const CallableCustom *p_b) {
        return static_cast<const CountingCallable *>(p_a)->tag < static_cast<const CountingCallable *>(p_b)->tag;
    }

    // Equal tags give equal hashes, consistent with equal above.
    uint32_t hash() const override { return uint32_t(tag); }
    String get_as_text() const override { return "Counting"; }
    CompareEqualFunc get_compare_equal_func() const override { return equal; }
    CompareLessFunc get_compare_less_func() const override { return less; }
    ObjectID get_object() const override { return ObjectID(); }
    bool is_valid() const override { return true; }
    void call(const Variant **, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const override {
        // Returning the argument count lets tests see how many arguments arrived.
        r_return_value = p_argcount;
        r_call_error.error = Callable::CallError::CALL_OK;
    }
};

// Records the first argument of every call.
class RecordingCallable : public CountingCallable {
public:
    // Not owned; the caller's vector must outlive the callable.
    std::vector<int> *calls;

    explicit RecordingCallable(std::vector<int> *p_calls) : CountingCallable(0, nullptr), calls(p_calls) {}
    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const override {
        // -1 marks a call that had no arguments.
        calls->push_back(p_argcount > 0 ? int(*p_arguments[0]) : -1);
        // Delegates so the return value is still the argument count.
        CountingCallable::call(p_arguments, p_argcount, r_return_value, r_call_error);
    }
};

// Points this thread's deferred calls at a queue of the test's own.
class DeferredCallTest : public testing::Test {
protected:
    CallQueue queue;

    void SetUp() override { MessageQueue::set_thread_singleton_override(&queue); }
    void TearDown() override {
        // The queue is cleared before the redirection is removed, so nothing queued in this test
        // outlives it.
        queue.clear();
        MessageQueue::set_thread_singleton_override(nullptr);
    }
};

TEST_F(DeferredCallTest, CallsWaitForTheFlushWithCopiedArguments) {
    std::vector<int> calls;
    const Callable custom(memnew(RecordingCallable(&calls)));
    Variant argument = 7;
    const Variant *arguments[] = {&argument};
    // The argument is copied into the queue, so changing it to 8 afterwards leaves the recorded 7,
    // and nothing runs before the flush.
    custom.call_deferredp(arguments, 1);
    argument = 8;
    EXPECT_TRUE(calls.empty());

    Object *kept = memnew(Object);
    Object *freed = memnew(Object);
    const Variant key = StringName("k");
    // argument already holds 8 here, so both set_meta calls queue the value 8.
    const Variant *meta_arguments[] = {&key, &argument};
    Callable(kept, "set_meta").call_deferredp(meta_arguments, 2);
    Callable(freed, "set_meta").call_deferredp(meta_arguments, 2);
    // The second target is destroyed while its call is still queued.
    memdelete(freed);

    ErrorCapture capture;
    // The flush runs the queued calls and skips the one whose object no longer exists.
    EXPECT_EQ(queue.flush(), OK);
    EXPECT_EQ(calls, std::vector<int>({7}));
    EXPECT_EQ(int(kept->get_meta("k")), 8);
    EXPECT_TRUE(capture.reports.empty()); // The freed target is dropped quietly.
    memdelete(kept);
}

TEST_F(DeferredCallTest, OversizedCallsAreRefused) {
    std::vector<int> calls;
    const Callable custom(memnew(RecordingCallable(&calls)));
    // 400 Variant arguments exceed one 4096-byte page, so the call is refused and nothing is
    // queued.
    std::vector<Variant> values(400, Variant(1));
    std::vector<const Variant *> arguments;
    for (const Variant &value : values) {
        arguments.push_back(&value);
    }
    ErrorCapture capture;
    custom.call_deferredp(arguments.data(), int(arguments.size()));
    EXPECT_TRUE(
        has_message(capture, "Message is too large to fit on a page (4096 bytes), consider passing less arguments."));
    EXPECT_FALSE(queue.has_messages());
}

TEST(Callable, NullAndStandardKinds) {
    const Callable null_callable;
    EXPECT_TRUE(null_callable.is_null());
    EXPECT_EQ(text(String(null_callable)), "null::null");

    Variant result("previous");
    Callable::CallError error;
    // Even a null callable fills in the error fields and resets the result to nil.
    null_callable.callp(nullptr, 0, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_NULL_INSTANCE);
    EXPECT_EQ(error.argument, 0);
    EXPECT_EQ(error.expected, 0);
    EXPECT_EQ(result.get_type(), Variant::NIL);

    Object *object = memnew(Object);
    const Callable method(object, StringName("free_me"));
    EXPECT_TRUE(method.is_standard());
    EXPECT_EQ(method.get_object(), object);
    EXPECT_EQ(text(String(method)), "Object::free_me");
    // The callable does not keep its object alive: afterwards it reports no object, renders as
    // null, and calls fail with a null instance.
    memdelete(object);
    EXPECT_EQ(method.get_object(), nullptr);
    EXPECT_EQ(text(String(method)), "null::free_me");
    method.callp(nullptr, 0, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_NULL_INSTANCE);
}

TEST(Callable, ConstructorRefusals) {
    ErrorCapture capture;
    // Each refused constructor reports one message, and a null object with an empty name reports
    // the name problem, for two reports in total.
    const Callable no_object(static_cast<Object *>(nullptr), StringName("m"));
    EXPECT_TRUE(no_object.is_null());
    EXPECT_TRUE(has_message(capture, "Object argument to Callable constructor must be non-null."));
    const Callable no_name(static_cast<Object *>(nullptr), StringName());
    EXPECT_TRUE(no_name.is_null());
    EXPECT_TRUE(has_message(capture, "Method argument to Callable constructor must be a non-empty string."));
    EXPECT_EQ(capture.reports.size(), 2u);

    const Signal no_signal_object(static_cast<Object *>(nullptr), StringName("s"));
    EXPECT_TRUE(no_signal_object.is_null());
    EXPECT_EQ(no_signal_object.get_name(), StringName());
    EXPECT_TRUE(has_message(capture, "Object argument to Signal constructor must be non-null."));
}

TEST(Callable, CustomCallablesAreSharedAndWrappedOnce) {
    int destroyed = 0;
    {
        CountingCallable *custom = memnew(CountingCallable(1, &destroyed));
        // This Callable now holds the custom object.
        const Callable first(custom);
        {
            ErrorCapture capture;
            // Wrapping the same custom object a second time is refused and gives a null callable.
            const Callable second(custom);
            EXPECT_TRUE(second.is_null());
            EXPECT_TRUE(has_message(capture, "Callable custom is already referenced."));
        }
        Callable copy = first;
        // Reassigning and self-assigning must not release the shared custom object; destroyed
        // stays 0 below.
        copy = first;
        copy = copy;
        EXPECT_TRUE(copy.is_custom());
        EXPECT_EQ(copy.get_custom(), custom);

        const Variant a(1);
        const Variant *args[] = {&a, &a};
        Variant result;
        Callable::CallError error;
        copy.callp(args, 2, result, error);
        EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
        EXPECT_EQ(int(result), 2);
        // callv spreads the three array elements as arguments, so the reply is 3.
        EXPECT_EQ(int(first.callv(Array{1, 2, 3})), 3);
        EXPECT_EQ(text(Variant(first)), "Counting");
        EXPECT_EQ(destroyed, 0);
    }
    // Leaving the scope drops the last reference, destroying the custom object exactly once.
    EXPECT_EQ(destroyed, 1);
}

TEST(Callable, EqualityOrderingAndHash) {
    const Callable custom_a(memnew(CountingCallable(1, nullptr)));
    const Callable custom_b(memnew(CountingCallable(1, nullptr)));
    const Callable custom_c(memnew(CountingCallable(2, nullptr)));
    // Distinct objects with tag 1 are equal through the custom compare function; tag 2 orders
    // after them.
    EXPECT_TRUE(custom_a == custom_b);
    EXPECT_FALSE(custom_a != custom_b);
    EXPECT_FALSE(custom_a == custom_c);
    EXPECT_TRUE(custom_a < custom_c);

    // Built from raw object IDs, so no live object is needed for comparison or hashing.
    const Callable standard(ObjectID(uint64_t(7)), StringName("m"));
    const Callable same(ObjectID(uint64_t(7)), StringName("m"));
    const Callable other_object(ObjectID(uint64_t(8)), StringName("m"));
    EXPECT_TRUE(standard == same);
    EXPECT_EQ(standard.hash(), same.hash());
    EXPECT_NE(standard.hash(), other_object.hash());
    // Standard callables with the same method order by object ID.
    EXPECT_TRUE(standard < other_object);
    EXPECT_TRUE(standard < custom_a); // Standard before custom.
    EXPECT_FALSE(custom_a < standard);
    EXPECT_FALSE(standard == custom_a);

    const StringName m("m");
    // The hash folds the object ID 7 and the method name's hash through murmur3 steps; a null
    // callable hashes the empty-name hash with the 64-bit step.
    const uint32_t expected = hash_murmur3_finalize(hash_murmur3_step_32(0, hash_murmur3_step_32(7, m.hash())));
    EXPECT_EQ(standard.hash(), expected);
    EXPECT_EQ(Callable().hash(), hash_murmur3_finalize(hash_murmur3_step_64(0, StringName::get_empty_hash())));
    // A Variant holding a callable hashes the same as the callable.
    EXPECT_EQ(Variant(standard).hash(), standard.hash());
}

TEST(Signal, ComparisonAndText) {
    const Signal a(ObjectID(uint64_t(3)), StringName("pressed"));
    const Signal b(ObjectID(uint64_t(3)), StringName("pressed"));
    const Signal c(ObjectID(uint64_t(4)), StringName("pressed"));
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != c);
    // Signals order by object ID, so ID 3 comes before ID 4.
    EXPECT_TRUE(a < c);
    EXPECT_FALSE(c < a);
    // With no live object the text shows null before the signal name.
    EXPECT_EQ(text(Variant(a)), "null::[signal]pressed");
    EXPECT_EQ(Variant(a).hash(), Variant(b).hash());

    Object *object = memnew(Object);
    EXPECT_EQ(text(Variant(Signal(object, StringName("changed")))), "Object::[signal]changed");
    memdelete(object);
}

} // namespace
