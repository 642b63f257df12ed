/*
 * Checks callables built from method pointers with callable_mp and callable_mp_static: how Variant
 * arguments convert to the target's parameter types, how wrong argument counts are reported, how
 * equality, ordering and hashing follow the stored pointers, and how a callable behaves once its
 * object is freed. A small Counter object and two free functions serve as call targets. call_with
 * turns an initializer list into the pointer array that callp expects. Deferred calls go through a
 * local MessageQueue and only take effect when it is flushed.
 */
#include "core/error/error_capture.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/variant/array.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Call target covering three signatures: a void method, a const method mixing int and double that
// also reads state, and a method taking an Object pointer that may be null.
class Counter : public Object {
    ZYCLASS(Counter, Object);

public:
    int total = 0;
    String last;

    void add(int p_amount) { total += p_amount; }
    // The product is truncated before total is added, so with total 5, scaled(4, 2.5) gives
    // int(10.0) + 5 = 15.
    int scaled(int p_value, double p_factor) const { return int(p_value * p_factor) + total; }
    String label(const String &p_prefix, Object *p_other) {
        last = p_prefix + (p_other ? p_other->get_class() : String("none"));
        return last;
    }
};

// Adds nothing of its own, so that a base-class member pointer can be bound to a derived object.
class SubCounter : public Counter {
    ZYCLASS(SubCounter, Counter);
};

// Both free functions increment this. The argument-count test resets it and expects it to stay
// zero, which shows that refused calls never reach the function.
int static_calls = 0;
int twice(int p_value) {
    static_calls++;
    return p_value * 2;
}
void no_arguments() {
    static_calls++;
}

// The pointers refer into p_args, which stays alive until callp returns. r_error is passed
// straight through, so callers read the outcome of the call from it.
Variant call_with(const Callable &p_callable, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
    std::vector<const Variant *> pointers;
    for (const Variant &value : p_args) {
        pointers.push_back(&value);
    }
    Variant result;
    p_callable.callp(pointers.data(), int(pointers.size()), result, r_error);
    return result;
}

} // namespace

TEST(CallableMethodPointer, CallsConvertArgumentsAndReturnValues) {
    Counter *counter = memnew(Counter);
    Callable::CallError error;

    call_with(callable_mp(counter, &Counter::add), {Variant(5)}, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    EXPECT_EQ(counter->total, 5);

    // total is already 5 from the add above, so 4 * 2.5 = 10 plus 5 gives 15.
    EXPECT_EQ(int(call_with(callable_mp(counter, &Counter::scaled), {Variant(4), Variant(2.5)}, error)), 15);
    EXPECT_EQ(String(call_with(callable_mp(counter, &Counter::label), {Variant("with "), Variant(counter)}, error)),
              "with Counter");

    SubCounter *sub = memnew(SubCounter);
    call_with(callable_mp(sub, &Counter::add), {Variant(2)}, error); // method of a base class
    EXPECT_EQ(sub->total, 2);

    EXPECT_EQ(int(call_with(callable_mp_static(&twice), {Variant(21)}, error)), 42);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);

    bool valid = false;
    EXPECT_EQ(callable_mp(counter, &Counter::scaled).get_argument_count(&valid), 2);
    EXPECT_TRUE(valid);
    EXPECT_EQ(callable_mp_static(&no_arguments).get_argument_count(&valid), 0);
    // A method-pointer callable carries no method name, so get_method yields an empty StringName.
    EXPECT_TRUE(callable_mp(counter, &Counter::add).get_method() == StringName());
    memdelete(sub);
    memdelete(counter);
}

TEST(CallableMethodPointer, WrongArgumentCountsAreCallErrors) {
    Counter *counter = memnew(Counter);
    struct Case {
        Callable callable;
        int given;
        Callable::CallError::Error expected;
    };
    // Each case passes one argument too few or one too many. The first given entries of the three
    // shared values are used, so given never exceeds 3.
    const Case cases[] = {
        {callable_mp(counter, &Counter::scaled), 1, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS},
        {callable_mp(counter, &Counter::scaled), 3, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS},
        {callable_mp_static(&twice), 0, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS},
        {callable_mp_static(&no_arguments), 1, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS},
    };
    const Variant values[3] = {1, 2, 3};
    const Variant *pointers[3] = {&values[0], &values[1], &values[2]};
    static_calls = 0;
    for (const Case &c : cases) {
        Callable::CallError error;
        Variant result;
        c.callable.callp(pointers, c.given, result, error);
        EXPECT_EQ(error.error, c.expected);
        bool valid = false;
        // On a count error, error.expected holds the number of arguments the callable wanted, and
        // it must match the count the callable reports for itself.
        EXPECT_EQ(error.expected, c.callable.get_argument_count(&valid));
    }
    EXPECT_EQ(static_calls, 0);
    memdelete(counter);
}

TEST(CallableMethodPointer, EqualityOrderAndHashFollowTheStoredPointers) {
    Counter *a = memnew(Counter);
    Counter *b = memnew(Counter);

    const Callable a_add = callable_mp(a, &Counter::add);
    EXPECT_TRUE(a_add == callable_mp(a, &Counter::add));
    EXPECT_EQ(a_add.hash(), callable_mp(a, &Counter::add).hash());
    EXPECT_FALSE(a_add == callable_mp(b, &Counter::add));
    // Same object but a different member pointer, so the two are not equal.
    EXPECT_FALSE(a_add == callable_mp(a, &Counter::label));
    EXPECT_NE(a_add.hash(), callable_mp(b, &Counter::add).hash());

    const Callable fn = callable_mp_static(&twice);
    EXPECT_TRUE(fn == callable_mp_static(&twice));
    EXPECT_FALSE(fn == callable_mp_static(&no_arguments));
    EXPECT_FALSE(fn == a_add);
    EXPECT_TRUE(fn < a_add); // fewer words come first
    EXPECT_FALSE(a_add < fn);

    const Callable b_add = callable_mp(b, &Counter::add);
    EXPECT_NE(a_add < b_add, b_add < a_add); // a strict order between two different callables

    // A callable by name is a different kind of callable altogether.
    EXPECT_FALSE(a_add == Callable(a, "add"));
    memdelete(a);
    memdelete(b);
}

TEST(CallableMethodPointer, FreedObjectKeepsIdentityButRefusesCalls) {
    Counter *counter = memnew(Counter);
    const ObjectID id = counter->get_instance_id();
    const Callable callable = callable_mp(counter, &Counter::add);
    const uint32_t hash_before = callable.hash();
    EXPECT_EQ(callable.get_object_id(), id);
    EXPECT_TRUE(callable.is_valid());
    memdelete(counter);

    // The hash is unchanged after the object is gone, while the object id now reads as null and
    // the callable is no longer valid.
    EXPECT_EQ(callable.hash(), hash_before);
    EXPECT_TRUE(callable.get_object_id().is_null());
    EXPECT_FALSE(callable.is_valid());

    Callable::CallError error;
    // Pre-set to 7 so that the direct call below can be seen to leave the result alone.
    Variant result = 7;
    call_with(callable, {Variant(1)}, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);

    // Called directly, the custom callable itself reports the stale id.
    ErrorCapture capture;
    const Variant one = 1;
    const Variant *args[1] = {&one};
    Callable::CallError direct_error;
    // Seeded with a non-OK value to show that the direct call reports only through the error
    // capture and does not touch this field.
    direct_error.error = Callable::CallError::CALL_ERROR_BAD_ARGUMENT;
    // This bypasses Callable::callp, which returned CALL_ERROR_INSTANCE_IS_NULL above, and calls
    // the custom callable's own call.
    callable.get_custom()->call(args, 1, result, direct_error);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Parameter \"ObjectDB::get_instance(ObjectID(data.object_id))\" is null.");
    EXPECT_EQ(capture.reports[0].message,
              "Invalid Object id '" + std::to_string(uint64_t(id)) + "', can't call method.");
    EXPECT_EQ(int(result), 7); // untouched
    EXPECT_EQ(direct_error.error, Callable::CallError::CALL_ERROR_BAD_ARGUMENT);
}

TEST(CallableMethodPointer, DeferredCallsRunOnlyWhileTheObjectLives) {
    MessageQueue queue;
    Counter *kept = memnew(Counter);
    Counter *dropped = memnew(Counter);
    const Variant three = 3;
    const Variant *args[1] = {&three};
    // Both calls are queued while both objects live. dropped is freed before the flush, so its
    // queued call must be skipped, and only kept receives the 3.
    callable_mp(kept, &Counter::add).call_deferredp(args, 1);
    callable_mp(dropped, &Counter::add).call_deferredp(args, 1);
    memdelete(dropped);
    queue.flush();
    EXPECT_EQ(kept->total, 3);
    memdelete(kept);
}
