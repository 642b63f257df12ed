/*
 * Exercises the built-in methods of Callable and Signal values by calling them by name, the way
 * script code would, and checks their results, error codes and reported errors. The fixture gives
 * each test a fresh Object whose metadata is the visible effect of calls to "set_meta". It also
 * routes this thread's deferred calls to a queue the test flushes itself. RpcRecorder stands in
 * for the target of remote calls and keeps, as text, the arguments that "rpc" and "rpc_id" hand to
 * it. ErrorCapture collects reported errors so tests can assert which calls report and which stay
 * quiet.
 */
#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include "builtin_call_forms.h"
#include "variant_test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using variant_test::has_message;
using variant_test::text;

namespace {

// Records calls of "rpc_id" (what a multiplayer layer would receive) and
// lets every other method through.
class RpcRecorder : public Object {
public:
    // One entry per intercepted rpc_id call, holding each argument as text in order: the peer id,
    // then the method name, then the remaining arguments.
    std::vector<std::vector<std::string>> rpc_calls;

    Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount,
                  Callable::CallError &r_error) override {
        // Only "rpc_id" is intercepted; setting CALL_OK and returning nil lets the caller see a
        // successful call with no networking involved.
        if (p_method == StringName("rpc_id")) {
            std::vector<std::string> call;
            for (int i = 0; i < p_argcount; i++) {
                call.push_back(text(*p_args[i]));
            }
            rpc_calls.push_back(call);
            r_error.error = Callable::CallError::CALL_OK;
            return Variant();
        }
        // Every other method takes normal Object dispatch, so set_meta and the rest still work on
        // the recorder.
        return Object::callp(p_method, p_args, p_argcount, r_error);
    }
};

// Leaves the error for the caller to inspect, for tests that expect a failure code.
Variant call_method(Variant p_base, const char *p_method, const std::vector<Variant> &p_args,
                    Callable::CallError &r_error) {
    return builtin_forms::by_name(p_base, StringName(p_method), p_args, r_error);
}

// Marks the test failed, without stopping it, when the call does not give CALL_OK, and names the
// method in the failure message; p_args defaults to empty for methods that take no arguments.
Variant call_method(Variant p_base, const char *p_method, const std::vector<Variant> &p_args = {}) {
    Callable::CallError error;
    const Variant result = call_method(p_base, p_method, p_args, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
    return result;
}

// Points this thread's deferred calls at a queue of the test's own.
class CallableMethods : public testing::Test {
protected:
    // Deferred calls queued during a test wait here until the test calls flush.
    CallQueue queue;
    Object *target = nullptr;

    void SetUp() override {
        // The override must be in place before any call_deferred; TearDown clears the queue before
        // deleting the target, so queued calls aimed at it are dropped rather than run.
        MessageQueue::set_thread_singleton_override(&queue);
        target = memnew(Object);
    }
    void TearDown() override {
        queue.clear();
        MessageQueue::set_thread_singleton_override(nullptr);
        memdelete(target);
    }
    // Returns "unset" for a missing key, so a test can tell a call that never ran from one that
    // stored a value.
    Variant meta(const char *p_key) { return target->get_meta(p_key, "unset"); }
};

} // namespace

TEST_F(CallableMethods, KindsOfCreatedAndNullCallables) {
    struct KindCase {
        Variant callable;
        bool is_null, is_custom, is_standard, is_valid;
        int64_t object_id;
    };
    // A nil base gives a standard but invalid callable, an int base with "foo" gives an invalid
    // custom one, and only the row built on the real target has a non-zero object id.
    const KindCase cases[] = {
        {Callable(), true, false, false, false, 0},
        {call_method(Callable(), "create", {Variant(), "foo"}), false, false, true, false, 0},
        {call_method(Callable(), "create", {int64_t(5), "foo"}), false, true, false, false, 0},
        // A built-in method of a copied value is a valid custom callable.
        {call_method(Callable(), "create", {NodePath("a/b"), "get_name_count"}), false, true, false, true, 0},
        {call_method(Callable(), "create", {Variant(target), "set_meta"}), false, false, true, true,
         int64_t(uint64_t(target->get_instance_id()))},
    };
    for (const KindCase &row : cases) {
        SCOPED_TRACE(text(row.callable));
        EXPECT_EQ(bool(call_method(row.callable, "is_null")), row.is_null);
        EXPECT_EQ(bool(call_method(row.callable, "is_custom")), row.is_custom);
        EXPECT_EQ(bool(call_method(row.callable, "is_standard")), row.is_standard);
        EXPECT_EQ(bool(call_method(row.callable, "is_valid")), row.is_valid);
        // The instance id goes through uint64_t and then int64_t so it compares with the int64
        // that get_object_id returns.
        EXPECT_EQ(int64_t(call_method(row.callable, "get_object_id")), row.object_id);
        EXPECT_GE(int64_t(call_method(row.callable, "hash")), 0);
    }
    EXPECT_EQ(text(call_method(cases[1].callable, "get_method")), "foo");
    // The path "a/b" has two names, so calling get_name_count through the callable returns 2.
    EXPECT_EQ(int64_t(call_method(cases[3].callable, "call")), 2);
    EXPECT_EQ(int64_t(call_method(Callable(), "get_argument_count")), 0);
    EXPECT_EQ(Array(call_method(Callable(), "get_bound_arguments")).size(), 0);

    ErrorCapture capture;
    // An empty method name makes create return a null callable and report the message checked on
    // the next line.
    EXPECT_TRUE(bool(call_method(call_method(Callable(), "create", {int64_t(1), ""}), "is_null")));
    EXPECT_TRUE(has_message(capture, "Method argument to Callable::create method must be a non-empty string."));
}

TEST_F(CallableMethods, CallCallvBindAndUnbindReachTheTarget) {
    const Callable set_meta(target, "set_meta");
    call_method(set_meta, "call", {"a", int64_t(1)});
    EXPECT_EQ(int64_t(meta("a")), 1);

    Array arguments;
    arguments.push_back("b");
    arguments.push_back(int64_t(2));
    // callv spreads the array into separate arguments, so this runs set_meta("b", 2).
    call_method(set_meta, "callv", {arguments});
    EXPECT_EQ(int64_t(meta("b")), 2);

    // Bound values follow the caller's arguments.
    const Variant bound = call_method(set_meta, "bind", {int64_t(3)});
    EXPECT_EQ(int64_t(call_method(bound, "get_bound_arguments_count")), 1);
    EXPECT_EQ(text(call_method(bound, "get_bound_arguments")), "[3]");
    // The caller's "c" comes first and the bound 3 follows, giving set_meta("c", 3).
    call_method(bound, "call", {"c"});
    EXPECT_EQ(int64_t(meta("c")), 3);

    // bind without arguments still wraps; bindv with an empty array does not.
    EXPECT_TRUE(bool(call_method(call_method(set_meta, "bind"), "is_custom")));
    EXPECT_TRUE(call_method(set_meta, "bindv", {Array()}) == Variant(set_meta));

    // unbind(2) drops the last two arguments of every call before passing the rest on.
    const Variant unbound = call_method(set_meta, "unbind", {int64_t(2)});
    EXPECT_EQ(int64_t(call_method(unbound, "get_unbound_arguments_count")), 2);
    // Four arguments minus the two dropped leave set_meta("d", 4).
    call_method(unbound, "call", {"d", int64_t(4), "dropped", "dropped"});
    EXPECT_EQ(int64_t(meta("d")), 4);
    Callable::CallError error;
    // One argument is fewer than the two to drop, so the call fails and expected carries 2.
    call_method(unbound, "call", {"e"}, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(error.expected, 2);

    ErrorCapture capture;
    // A count of 0 is refused with a reported error, and the callable comes back unchanged.
    EXPECT_TRUE(call_method(set_meta, "unbind", {int64_t(0)}) == Variant(set_meta));
    EXPECT_TRUE(has_message(capture, "Amount of unbind() arguments must be 1 or greater."));
}

TEST_F(CallableMethods, DeferredCallsRunOnTheNextFlush) {
    const Callable set_meta(target, "set_meta");
    // Queued on the fixture's queue, so the key is still missing until flush.
    call_method(set_meta, "call_deferred", {"late", int64_t(9)});
    EXPECT_EQ(text(meta("late")), "unset");
    EXPECT_EQ(queue.flush(), OK);
    EXPECT_EQ(int64_t(meta("late")), 9);
}

TEST_F(CallableMethods, FreedAndNullTargetsGiveNullInstance) {
    // The object is deleted right after its id is read, so stale keeps an id that no longer
    // resolves.
    Object *gone = memnew(Object);
    const Callable stale(gone, "set_meta");
    const int64_t id = int64_t(uint64_t(gone->get_instance_id()));
    memdelete(gone);

    ErrorCapture capture;
    for (const Callable &callable : {Callable(), stale}) {
        Callable::CallError error;
        const Variant result = call_method(callable, "call", {"a", int64_t(1)}, error);
        EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
        EXPECT_EQ(result.get_type(), Variant::NIL);
        // The callv method itself gives CALL_OK through the helper, yet it still returns nil.
        EXPECT_EQ(call_method(callable, "callv", {Array()}).get_type(), Variant::NIL);
        error = Callable::CallError();
        call_method(callable, "rpc", {}, error);
        EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
    }
    // The stale callable keeps its id and method name although its object is gone.
    EXPECT_FALSE(bool(call_method(stale, "is_valid")));
    EXPECT_EQ(call_method(stale, "get_object").get_validated_object(), nullptr);
    EXPECT_EQ(int64_t(call_method(stale, "get_object_id")), id);
    EXPECT_EQ(text(call_method(stale, "get_method")), "set_meta");
    EXPECT_EQ(int64_t(call_method(stale, "get_argument_count")), 0);
    // None of the calls above on a null or freed target reports an error.
    EXPECT_TRUE(capture.reports.empty());
}

TEST_F(CallableMethods, RemoteCallsGoThroughTheTargetsRpcId) {
    RpcRecorder *recorder = memnew(RpcRecorder);
    const Callable remote(recorder, "ping");
    // rpc forwards to the target's rpc_id with peer 0, producing the row {"0", "ping", "7"}.
    call_method(remote, "rpc", {int64_t(7)});
    call_method(remote, "rpc_id", {int64_t(3), "x"});

    Callable::CallError error;
    // rpc_id needs at least the peer id, so expected is 1.
    call_method(remote, "rpc_id", {}, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(error.expected, 1);
    error = Callable::CallError();
    // A float peer is refused: argument 0 must be an INT.
    call_method(remote, "rpc_id", {1.0}, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(error.argument, 0);
    EXPECT_EQ(error.expected, int(Variant::INT));

    // The validated and raw entries run the same checks and drop the codes.
    const BuiltinMethodInfo *rpc_id = get_builtin_method(Variant::CALLABLE, "rpc_id");
    Variant base = remote;
    const Variant peer = int64_t(5);
    const Variant refused = "5";
    const Variant *good[] = {&peer};
    const Variant *bad[] = {&refused};
    // This call adds the first {"5", "ping"} row.
    rpc_id->validated_call(&base, good, 1, nullptr);
    // The string peer fails the check and adds no row.
    rpc_id->validated_call(&base, bad, 1, nullptr);
    const void *raw[] = {&peer};
    // payload(base) gives the Callable held inside the Variant as the raw receiver; this call adds
    // the second {"5", "ping"} row.
    rpc_id->ptrcall(builtin_forms::payload(base), raw, nullptr, 1);

    const std::vector<std::vector<std::string>> expected = {
        {"0", "ping", "7"}, {"3", "ping", "x"}, {"5", "ping"}, {"5", "ping"}};
    EXPECT_EQ(recorder->rpc_calls, expected);
    memdelete(recorder);
}

TEST_F(CallableMethods, RawBindReturnsTheBoundCallable) {
    const BuiltinMethodInfo *bind = get_builtin_method(Variant::CALLABLE, "bind");
    Callable receiver(target, "set_meta");
    const Variant one = int64_t(1);
    const Variant two = int64_t(2);
    const void *raw[] = {&one, &two};
    Callable result;
    // Raw arguments are pointers to Variants, and the bound Callable is written into result in
    // argument order.
    bind->ptrcall(&receiver, raw, &result, 2);
    EXPECT_EQ(result.get_bound_arguments_count(), 2);
    EXPECT_EQ(text(Variant(result.get_bound_arguments())), "[1, 2]");
}

TEST_F(CallableMethods, SignalsConnectEmitAndDisconnect) {
    // add_user_signal gives the target a signal named "fired" without a script.
    target->add_user_signal(MethodInfo("fired"));
    Object *listener = memnew(Object);
    const Signal fired(target, "fired");
    const Callable set_meta(listener, "set_meta");

    // connect returns an Error code as an integer.
    EXPECT_EQ(int64_t(call_method(fired, "connect", {set_meta})), int64_t(OK));
    EXPECT_TRUE(bool(call_method(fired, "is_connected", {set_meta})));
    EXPECT_TRUE(bool(call_method(fired, "has_connections")));
    const Array connections = call_method(fired, "get_connections");
    ASSERT_EQ(connections.size(), 1);
    const Dictionary connection = connections[0];
    EXPECT_EQ(text(Variant(connection.keys())), "[\"signal\", \"callable\", \"flags\"]");
    EXPECT_EQ(int64_t(connection["flags"]), 0);

    // emit hands its arguments to the connected callable, so the listener runs set_meta("k", 6).
    call_method(fired, "emit", {"k", int64_t(6)});
    EXPECT_EQ(int64_t(listener->get_meta("k")), 6);

    {
        ErrorCapture capture;
        // Connecting the same callable a second time fails with ERR_INVALID_PARAMETER and reports
        // an error.
        EXPECT_EQ(int64_t(call_method(fired, "connect", {set_meta})), int64_t(ERR_INVALID_PARAMETER));
        EXPECT_FALSE(capture.reports.empty());
    }
    call_method(fired, "disconnect", {set_meta});
    EXPECT_FALSE(bool(call_method(fired, "is_connected", {set_meta})));
    EXPECT_FALSE(bool(call_method(fired, "has_connections")));
    EXPECT_EQ(Array(call_method(fired, "get_connections")).size(), 0);

    // Flags convert from any number: 1.9 is CONNECT_DEFERRED.
    EXPECT_EQ(int64_t(call_method(fired, "connect", {set_meta, 1.9})), int64_t(OK));
    // The stored flags are 1, the value that 1.9 converted to.
    EXPECT_EQ(int64_t(Dictionary(Array(call_method(fired, "get_connections"))[0])["flags"]), 1);
    call_method(fired, "disconnect", {set_meta});

    // Reference-counted connections may repeat.
    const int64_t counted = Object::CONNECT_REFERENCE_COUNTED;
    EXPECT_EQ(int64_t(call_method(fired, "connect", {set_meta, counted})), int64_t(OK));
    // With CONNECT_REFERENCE_COUNTED, the second connect of the same pair also returns OK.
    EXPECT_EQ(int64_t(call_method(fired, "connect", {set_meta, counted})), int64_t(OK));
    memdelete(listener);
}

TEST_F(CallableMethods, SignalsOfFreedObjectsReportOrStayQuiet) {
    Object *owner = memnew(Object);
    owner->add_user_signal(MethodInfo("gone"));
    const Signal gone(owner, "gone");
    const int64_t id = int64_t(uint64_t(owner->get_instance_id()));
    // The Signal keeps the owner's id and name after the owner is deleted.
    memdelete(owner);
    const Callable set_meta(target, "set_meta");

    for (const Signal &signal : {gone, Signal()}) {
        {
            ErrorCapture capture;
            // With no owner, connect returns ERR_UNCONFIGURED; the four calls in this block
            // together leave four reports, one of them the null-object message.
            EXPECT_EQ(int64_t(call_method(signal, "connect", {set_meta})), int64_t(ERR_UNCONFIGURED));
            EXPECT_FALSE(bool(call_method(signal, "has_connections")));
            EXPECT_FALSE(bool(call_method(signal, "is_connected", {set_meta})));
            call_method(signal, "disconnect", {set_meta});
            EXPECT_EQ(capture.reports.size(), 4u);
            EXPECT_TRUE(capture.has_error("Parameter \"obj\" is null."));
        }
        ErrorCapture capture;
        // get_connections, emit and get_object on a missing owner give empty or null results and
        // report nothing.
        EXPECT_EQ(Array(call_method(signal, "get_connections")).size(), 0);
        call_method(signal, "emit", {int64_t(1)});
        EXPECT_EQ(call_method(signal, "get_object").get_validated_object(), nullptr);
        EXPECT_TRUE(capture.reports.empty());
    }
    EXPECT_EQ(int64_t(call_method(gone, "get_object_id")), id);
    EXPECT_EQ(text(call_method(gone, "get_name")), "gone");
    EXPECT_TRUE(bool(call_method(Signal(), "is_null")));
    // A signal whose owner is freed is still not null, unlike the default-constructed one.
    EXPECT_FALSE(bool(call_method(gone, "is_null")));
}
