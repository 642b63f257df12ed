/*
 * Tests the bind and unbind adapters on callables: the order in which nested adapters combine
 * arguments, their bound and unbound counts, equality and ordering, refusals on bad input, and
 * connecting a bound callable to a signal. RecordingCallable declares a fixed argument count and
 * appends each call's arguments to an Array, replying with the count. Recorder keeps a pointer to
 * that custom object beside the Callable wrapping it, so tests can call through adapters and then
 * inspect what arrived. bind forwards an initializer list to bindv.
 */
#include "core/object/object.h"
#include "core/variant/callable_bind.h"
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

using variant_test::has_message;
using variant_test::text;

namespace {

// Takes a fixed number of arguments and records each call's arguments.
class RecordingCallable : public CallableCustom {
public:
    // Reported by get_argument_count, which the adapters subtract from and add to.
    int argument_count = 0;
    Array calls;

    explicit RecordingCallable(int p_argument_count) : argument_count(p_argument_count) {}

    static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
    static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

    // A constant hash; the test at 708 expects an adapter to report this same hash as its target.
    uint32_t hash() const override { return 77; }
    String get_as_text() const override { return "Recording"; }
    CompareEqualFunc get_compare_equal_func() const override { return equal; }
    CompareLessFunc get_compare_less_func() const override { return less; }
    ObjectID get_object() const override { return ObjectID(); }
    bool is_valid() const override { return true; }
    int get_argument_count(bool &r_is_valid) const override {
        r_is_valid = true;
        return argument_count;
    }
    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const override {
        Array arguments;
        for (int i = 0; i < p_argcount; i++) {
            arguments.push_back(*p_arguments[i]);
        }
        // Going through an Array copy lets this const method append to the shared storage of
        // calls, which the tests read afterwards.
        Array(calls).push_back(arguments);
        r_return_value = p_argcount;
        r_call_error.error = Callable::CallError::CALL_OK;
    }
};

struct Recorder {
    // custom is declared before callable, so it is initialized first and can be handed to the
    // Callable constructor.
    RecordingCallable *custom;
    Callable callable;

    explicit Recorder(int p_argument_count) : custom(memnew(RecordingCallable(p_argument_count))), callable(custom) {}
};

Callable bind(const Callable &p_callable, std::initializer_list<Variant> p_values) {
    return p_callable.bindv(Array(p_values));
}

TEST(CallableBind, NestedAdaptersCombineTheirArguments) {
    Recorder method(4);
    // Trace with a target taking 4 arguments: c1 binds "p" and "q" and so takes 2; c2 drops one
    // trailing argument and so takes 3; c3 binds "r" and "s".
    const Callable c1 = bind(method.callable, {"p", "q"});
    const Callable c2 = c1.unbind(1);
    const Callable c3 = bind(c2, {"r", "s"});

    const Variant x("x");
    const Variant *args[] = {&x};
    Variant result;
    Callable::CallError error;
    // Calling c3 with "x" appends "r" and "s", c2 drops the last one ("s"), and c1 appends "p" and
    // "q", giving x, r, p, q.
    c3.callp(args, 1, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    EXPECT_EQ(text(Variant(method.custom->calls)), "[[\"x\", \"r\", \"p\", \"q\"]]");

    // The bound list excludes the "s" that the unbind consumes: 4 - 2 + 1 - 2 leaves c3 taking 1
    // argument, and c2 takes 3.
    EXPECT_EQ(text(Variant(c3.get_bound_arguments())), "[\"r\", \"p\", \"q\"]");
    EXPECT_EQ(c3.get_bound_arguments_count(), 3);
    EXPECT_EQ(c3.get_unbound_arguments_count(), 0);
    EXPECT_EQ(c3.get_argument_count(), 1);
    EXPECT_EQ(c2.get_unbound_arguments_count(), 1);
    EXPECT_EQ(c2.get_argument_count(), 3);

    // A bind whose values the target drops entirely keeps the target's list.
    const Callable drops_three = c1.unbind(3);
    const Callable one_value = bind(drops_three, {"z"});
    EXPECT_EQ(text(Variant(one_value.get_bound_arguments())), "[\"p\", \"q\"]");
    EXPECT_EQ(one_value.get_bound_arguments_count(), 2);
    // The single "z" is consumed by the unbind of 3, leaving 2 unbound and the bound values of c1
    // unchanged.
    EXPECT_EQ(one_value.get_unbound_arguments_count(), 2);

    // Everything else is the target's.
    EXPECT_EQ(c3.hash(), method.callable.hash());
    EXPECT_EQ(text(String(c3)), "Recording");
    EXPECT_TRUE(c3.is_valid());
    EXPECT_EQ(c3.get_base_comparator()->get_custom(), method.custom);
    // Binding 3 values to a 4-argument target leaves 1, while binding 3 to a 2-argument target
    // reports -1.
    EXPECT_EQ(bind(method.callable, {1, 2, 3}).get_argument_count(), 1);
    EXPECT_EQ(bind(Recorder(2).callable, {1, 2, 3}).get_argument_count(), -1);
}

TEST(CallableBind, EqualityCountsValuesNotTheirContents) {
    Recorder method(2);
    const Callable a = bind(method.callable, {1});
    const Callable b = bind(method.callable, {2});
    const Callable two = bind(method.callable, {1, 2});
    // Equality and ordering look at how many values are bound, not at their contents, and fewer
    // bound values sort first.
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a != two);
    EXPECT_TRUE(a < two);
    EXPECT_FALSE(two < a);

    EXPECT_TRUE(method.callable.unbind(1) == method.callable.unbind(1));
    // Unbinds order by how many arguments they drop.
    EXPECT_TRUE(method.callable.unbind(1) < method.callable.unbind(2));

    // An empty bindv is the callable itself; an empty bindp is an adapter.
    EXPECT_TRUE(method.callable.bindv(Array()) == method.callable);
    const Callable empty_bind = method.callable.bindp(nullptr, 0);
    EXPECT_TRUE(empty_bind.is_custom());
    EXPECT_EQ(empty_bind.get_bound_arguments_count(), 0);
    const Variant one(1);
    const Variant *args[] = {&one};
    Variant result;
    Callable::CallError error;
    empty_bind.callp(args, 1, result, error);
    // The empty adapter forwards the call argument unchanged.
    EXPECT_EQ(text(Variant(method.custom->calls)), "[[1]]");

    Object *object = memnew(Object);
    const Callable standard(object, StringName("get_class"));
    // Wrapping even a standard callable makes it unequal to the bare callable.
    EXPECT_TRUE(standard.bindp(nullptr, 0) != standard);
    memdelete(object);
}

TEST(CallableBind, UnbindRefusalsAndMissingArguments) {
    Recorder method(0);
    {
        ErrorCapture capture;
        // Zero and negative counts are each refused with a report and return the callable
        // unchanged.
        EXPECT_TRUE(method.callable.unbind(0) == method.callable);
        EXPECT_TRUE(method.callable.unbind(-1) == method.callable);
        EXPECT_EQ(capture.reports.size(), 2u);
        EXPECT_TRUE(has_message(capture, "Amount of unbind() arguments must be 1 or greater."));
    }

    const Callable drop_two = method.callable.unbind(2);
    const Variant a(1);
    const Variant *args[] = {&a, &a};
    Variant result("kept");
    Callable::CallError error;
    // Presetting argument to 9 shows the failing call leaves that field untouched.
    error.argument = 9;
    // With 2 arguments to drop and only 1 given, the call fails with MISSING_ARGUMENTS and
    // expected 2, leaves the result as it was, and never reaches the target.
    drop_two.callp(args, 1, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_MISSING_ARGUMENTS);
    EXPECT_EQ(error.expected, 2);
    EXPECT_EQ(error.argument, 9);
    EXPECT_EQ(text(result), "kept");
    EXPECT_TRUE(method.custom->calls.is_empty());
    EXPECT_EQ(drop_two.rpcp(1, args, 1, error), ERR_UNCONFIGURED);

    Callable::CallError ok;
    // Both arguments are dropped, so the target runs with none.
    drop_two.callp(args, 2, result, ok);
    EXPECT_EQ(ok.error, Callable::CallError::CALL_OK);
    EXPECT_EQ(text(Variant(method.custom->calls)), "[[]]");
}

} // namespace

namespace {

TEST(SignalConnections, BoundCallablesConnectAndEmitThroughTheSignal) {
    Object *emitter = memnew(Object);
    // The emitter needs the user signal declared before the Signal can connect to it.
    emitter->add_user_signal(MethodInfo("pinged"));
    Signal signal(emitter, StringName("pinged"));
    Recorder listener(2);
    const Callable bound = bind(listener.callable, {"b"});

    EXPECT_EQ(signal.connect(bound), OK);
    EXPECT_TRUE(signal.has_connections());
    // A bind counts as the callable it wraps.
    EXPECT_TRUE(signal.is_connected(listener.callable));
    EXPECT_EQ(signal.get_connections().size(), 1);

    const Variant a("a");
    const Variant *args[] = {&a};
    // Emitting with "a" reaches the listener with the bound "b" appended.
    EXPECT_EQ(signal.emit(args, 1), OK);
    EXPECT_EQ(text(Variant(listener.custom->calls)), "[[\"a\", \"b\"]]");

    signal.disconnect(bound);
    EXPECT_FALSE(signal.has_connections());
    // The signal outlives its emitter from here on.
    memdelete(emitter);

    ErrorCapture capture;
    // Emitting to a freed object returns ERR_INVALID_DATA without a report.
    EXPECT_EQ(signal.emit(args, 1), ERR_INVALID_DATA);
    EXPECT_TRUE(capture.reports.empty());
    EXPECT_TRUE(signal.get_connections().is_empty());
    EXPECT_EQ(signal.connect(bound), ERR_UNCONFIGURED);
    EXPECT_FALSE(signal.is_connected(bound));
    EXPECT_FALSE(signal.has_connections());
    signal.disconnect(bound);
    // Across the calls since the emit, four reports are collected, one of them the null-object
    // parameter check.
    EXPECT_EQ(capture.reports.size(), 4u);
    EXPECT_TRUE(capture.has_error("Parameter \"obj\" is null."));
}

} // namespace
