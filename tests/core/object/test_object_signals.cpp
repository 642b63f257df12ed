/*
 * Checks how signals connect and fire: calls go in connection order, bad connects and disconnects
 * report errors, reference-counted and one-shot connections, blocking and deferral, appending the
 * source object, failed calls, callbacks that free or disconnect objects mid-emission, emitters
 * freed or released during emission, user signals, emit_signal called from scripts, script
 * signals, and bound or unbound callables. Receiver appends label(args) entries to a log shared
 * through a pointer and can free one object or disconnect one callable while handling a call.
 * DroppingCallable wraps a callable and names it as its base comparator, so signal code treats it
 * as the wrapped target. The fixture builds a message queue for deferred calls, an Emitter and
 * receivers a and b.
 */
#include "core/error/error_capture.h"
#include "core/object/message_queue.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "object_test_classes.h"
#include "script_test_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Receives signals and logs what each call got.
class Receiver : public Object {
    ZYCLASS(Receiver, Object);

public:
    std::vector<std::string> *log = nullptr;
    std::string label;
    Object *free_on_call = nullptr;
    Object *disconnect_from = nullptr;
    Callable disconnect_callable;

    // Arguments are stringified and joined by commas without spaces, so 1 and x logged by a give
    // a(1,x).
    void record(const Variant **p_args, int p_argcount) {
        std::string entry = label + "(";
        for (int i = 0; i < p_argcount; i++) {
            entry += (i ? "," : "") + std::string(p_args[i]->stringify().utf8().get_data());
        }
        log->push_back(entry + ")");
    }
    // Accepts any argument count and always reports success.
    Variant any(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
        r_error.error = Callable::CallError::CALL_OK;
        record(p_args, p_argcount);
        if (free_on_call) {
            // Cleared before freeing so that a later call on this receiver frees nothing.
            Object *victim = free_on_call;
            free_on_call = nullptr;
            memdelete(victim);
        }
        if (disconnect_from) {
            disconnect_from->disconnect("fired", disconnect_callable);
            disconnect_from = nullptr;
        }
        return Variant();
    }
    // Takes exactly one integer; the label is joined directly, so b logs bone(5).
    void one(int64_t p_value) { log->push_back(label + "one(" + std::to_string(p_value) + ")"); }

protected:
    static void _bind_methods() {
        // The vararg binding lets emissions of any argument count reach any.
        ClassDB::bind_vararg_method("any", &Receiver::any);
        ClassDB::bind_method("one", &Receiver::one);
    }
};

class Emitter : public Object {
    ZYCLASS(Emitter, Object);

protected:
    static void _bind_methods() { ADD_SIGNAL(MethodInfo("fired")); }
};

class CountedEmitter : public RefCounted {
    ZYCLASS(CountedEmitter, RefCounted);

protected:
    static void _bind_methods() { ADD_SIGNAL(MethodInfo("fired")); }
};

// Drops the only reference to the emitter from inside a callback.
class Dropper : public Object {
    ZYCLASS(Dropper, Object);

public:
    Ref<CountedEmitter> held;
    bool emitter_alive_in_callback = false;
    // Records whether the emitter is still registered right after its last outside reference went;
    // the test expects it is.
    void drop() {
        const ObjectID id = held->get_instance_id();
        held.unref();
        emitter_alive_in_callback = ObjectDB::get_instance(id) != nullptr;
    }

protected:
    static void _bind_methods() { ClassDB::bind_method("drop", &Dropper::drop); }
};

// Wraps a callable and drops its last `unbound` arguments, naming the wrapped
// callable as its base, as unbinding callables do.
class DroppingCallable : public CallableCustom {
    Callable wrapped;
    int unbound;

    static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) {
        const DroppingCallable *a = static_cast<const DroppingCallable *>(p_a);
        const DroppingCallable *b = static_cast<const DroppingCallable *>(p_b);
        // Two wrappers are equal when they wrap equal callables and drop the same count.
        return a->wrapped == b->wrapped && a->unbound == b->unbound;
    }
    static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
    DroppingCallable(const Callable &p_wrapped, int p_unbound) : wrapped(p_wrapped), unbound(p_unbound) {}
    uint32_t hash() const override { return wrapped.hash() + uint32_t(unbound); }
    String get_as_text() const override { return String(wrapped) + " (dropping)"; }
    CompareEqualFunc get_compare_equal_func() const override { return &DroppingCallable::equal; }
    CompareLessFunc get_compare_less_func() const override { return &DroppingCallable::less; }
    bool is_valid() const override { return wrapped.is_valid(); }
    ObjectID get_object() const override { return wrapped.get_object_id(); }
    // Returning the wrapped callable is what signal code compares against, so a wrapper matches a
    // connection made with the plain callable.
    const Callable *get_base_comparator() const override { return &wrapped; }
    int get_unbound_arguments_count() const override { return unbound; }
    // Drops from the end: three arguments with unbound 1 forward the first two.
    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const override {
        // Too few to drop: passed through as they came, which shows what the caller sent.
        wrapped.callp(p_arguments, p_argcount < unbound ? p_argcount : p_argcount - unbound, r_return_value,
                      r_call_error);
    }
};

Callable dropping(const Callable &p_wrapped, int p_unbound) {
    return Callable(memnew(DroppingCallable(p_wrapped, p_unbound)));
}

class ObjectSignalsTest : public testing::Test {
protected:
    std::vector<std::string> log;
    Emitter *emitter = nullptr;
    Receiver *a = nullptr;
    Receiver *b = nullptr;
    // Deferred connections queue their calls here; tests flush it by hand.
    MessageQueue *queue = nullptr;

    void SetUp() override {
        register_test_classes();
        ClassDB::register_class<Receiver>();
        ClassDB::register_class<Emitter>();
        ClassDB::register_class<CountedEmitter>();
        ClassDB::register_class<Dropper>();
        ClassDB::register_class<TestScript>();
        queue = memnew(MessageQueue);
        emitter = memnew(Emitter);
        a = make_receiver("a");
        b = make_receiver("b");
    }
    void TearDown() override {
        // Tests that free one of these themselves set its pointer to null first, so it is not
        // freed twice here.
        memdelete_notnull(emitter);
        memdelete_notnull(a);
        memdelete_notnull(b);
        memdelete(queue);
    }
    Receiver *make_receiver(const char *p_label) {
        Receiver *receiver = memnew(Receiver);
        receiver->log = &log;
        receiver->label = p_label;
        return receiver;
    }
};

TEST_F(ObjectSignalsTest, EmissionCallsInConnectionOrder) {
    EXPECT_EQ(emitter->emit_signal("fired"), ERR_UNAVAILABLE) << "declared but never connected";
    ASSERT_EQ(emitter->connect("fired", Callable(a, "any")), OK);
    ASSERT_EQ(emitter->connect("fired", Callable(b, "any")), OK);
    EXPECT_EQ(emitter->emit_signal("fired", 1, "x"), OK);
    EXPECT_EQ(log, (std::vector<std::string>{"a(1,x)", "b(1,x)"}));

    // Reconnecting moves a connection to the end.
    emitter->disconnect("fired", Callable(a, "any"));
    emitter->connect("fired", Callable(a, "any"));
    log.clear();
    emitter->emit_signal("fired");
    EXPECT_EQ(log, (std::vector<std::string>{"b()", "a()"}));

    List<Object::Connection> incoming;
    a->get_signals_connected_to_this(&incoming);
    ASSERT_EQ(incoming.size(), 1);
    EXPECT_EQ(incoming.front()->get().signal.get_name(), StringName("fired"));
    // A connection converts to a Dictionary of three entries.
    const Dictionary form = Variant(incoming.front()->get());
    EXPECT_EQ(form.size(), 3);
}

TEST_F(ObjectSignalsTest, ConnectAndDisconnectReportTheirErrors) {
    ErrorCapture capture;
    EXPECT_EQ(emitter->connect("fired", Callable()), ERR_INVALID_PARAMETER);
    EXPECT_EQ(emitter->connect("nope", Callable(a, "any")), ERR_INVALID_PARAMETER);
    ASSERT_EQ(emitter->connect("fired", Callable(a, "any")), OK);
    EXPECT_EQ(emitter->connect("fired", Callable(a, "any")), ERR_INVALID_PARAMETER);
    // A wrapper of the callable still names the same connection.
    EXPECT_EQ(emitter->connect("fired", dropping(Callable(a, "any"), 1)), ERR_INVALID_PARAMETER);
    EXPECT_FALSE(emitter->_disconnect("fired", Callable(b, "any")));
    EXPECT_FALSE(emitter->_disconnect("nope", Callable(a, "any")));
    // Six reports in order: null callable, unknown signal, duplicate, duplicate through the
    // wrapper, b not connected, unknown signal; the wrapper's report is not checked by text.
    ASSERT_EQ(capture.reports.size(), 6u);
    EXPECT_EQ(capture.reports[0].message, "Cannot connect to 'fired': the provided callable is null.");
    EXPECT_EQ(capture.reports[1].message,
              "In Object of type 'Emitter': Attempt to connect nonexistent signal 'nope' to callable 'Receiver::any'.");
    EXPECT_EQ(capture.reports[2].message,
              "Signal 'fired' is already connected to given callable 'Receiver::any' in that object.");
    EXPECT_EQ(capture.reports[4].error,
              "Condition \"!s->slot_map.has(*p_callable.get_base_comparator())\" is true. Returning: false");
    EXPECT_EQ(capture.reports[5].message, "Disconnecting nonexistent signal 'nope' in '" +
                                              std::string(emitter->to_string().utf8().get_data()) + "'.");

    // Disconnecting with a wrapper removes the connection.
    emitter->disconnect("fired", dropping(Callable(a, "any"), 2));
    // A wrapper that drops a different count still removes the connection, since only its base is
    // compared.
    EXPECT_FALSE(emitter->has_connections("fired"));
    capture.reports.clear();
    // An unknown signal makes is_connected report a failure and return false.
    EXPECT_FALSE(emitter->is_connected("nope", Callable(a, "any")));
    EXPECT_EQ(capture.single_error(), "Method/function failed. Returning: false");
}

TEST_F(ObjectSignalsTest, ReferenceCountedConnectionsNeedAsManyDisconnects) {
    const Callable target(a, "any");
    // Each counted connect of the same target adds one to its count instead of failing.
    ASSERT_EQ(emitter->connect("fired", target, Object::CONNECT_REFERENCE_COUNTED), OK);
    ASSERT_EQ(emitter->connect("fired", target, Object::CONNECT_REFERENCE_COUNTED), OK);
    // False while a count remains; the second call removes the connection.
    EXPECT_FALSE(emitter->_disconnect("fired", target));
    EXPECT_TRUE(emitter->is_connected("fired", target));
    EXPECT_TRUE(emitter->_disconnect("fired", target));
    EXPECT_FALSE(emitter->is_connected("fired", target));

    emitter->connect("fired", target, Object::CONNECT_REFERENCE_COUNTED);
    emitter->connect("fired", target, Object::CONNECT_REFERENCE_COUNTED);
    EXPECT_TRUE(emitter->_disconnect("fired", target, true)) << "forced goes at once";

    // One-shot and counted twice: survives the first emission.
    emitter->connect("fired", target, Object::CONNECT_REFERENCE_COUNTED | Object::CONNECT_ONE_SHOT);
    emitter->connect("fired", target, Object::CONNECT_REFERENCE_COUNTED | Object::CONNECT_ONE_SHOT);
    emitter->emit_signal("fired");
    EXPECT_TRUE(emitter->is_connected("fired", target));
    emitter->emit_signal("fired");
    EXPECT_FALSE(emitter->is_connected("fired", target));
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ObjectSignalsTest, OneShotBlockedAndDeferred) {
    emitter->connect("fired", Callable(a, "any"), Object::CONNECT_ONE_SHOT);
    emitter->set_block_signals(true);
    // Blocked emission calls nothing and leaves the one-shot connection in place.
    EXPECT_EQ(emitter->emit_signal("fired"), ERR_CANT_ACQUIRE_RESOURCE);
    EXPECT_TRUE(log.empty());
    emitter->set_block_signals(false);
    EXPECT_EQ(emitter->emit_signal("fired"), OK);
    EXPECT_EQ(emitter->emit_signal("fired"), ERR_UNAVAILABLE) << "the class signal's entry went with its last slot";
    EXPECT_EQ(log.size(), 1u);

    // Deferred one-shot: gone at emission, still called once at the flush.
    log.clear();
    // The deferred one-shot is removed when emitted, but its call waits in the queue with the
    // argument 4.
    emitter->connect("fired", Callable(b, "any"), Object::CONNECT_ONE_SHOT | Object::CONNECT_DEFERRED);
    emitter->emit_signal("fired", 4);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(emitter->is_connected("fired", Callable(b, "any")));
    // The flush makes the queued call with the argument captured at emission.
    queue->flush();
    EXPECT_EQ(log, std::vector<std::string>{"b(4)"});
}

TEST_F(ObjectSignalsTest, AppendSourceObjectGoesBeforeUnboundArguments) {
    const std::string source = emitter->to_string().utf8().get_data();
    emitter->connect("fired", Callable(a, "any"), Object::CONNECT_APPEND_SOURCE_OBJECT);
    emitter->connect("fired", dropping(Callable(b, "any"), 1), Object::CONNECT_APPEND_SOURCE_OBJECT);
    Receiver *c = make_receiver("c");
    emitter->connect("fired", dropping(Callable(c, "any"), 3), Object::CONNECT_APPEND_SOURCE_OBJECT);
    emitter->emit_signal("fired", "p", "q");
    // a gets the source after p and q. b drops one argument: the source goes before the last
    // emitted one, so p, source, q arrive and dropping one leaves p, source. c drops three but
    // only p and q arrive, fewer than it drops, so no source was added and both pass through.
    EXPECT_EQ(log, (std::vector<std::string>{"a(p,q," + source + ")", "b(p," + source + ")", "c(p,q)"}));
    memdelete(c);
}

TEST_F(ObjectSignalsTest, FailedCallsReportAndTheEmissionGoesOn) {
    emitter->connect("fired", Callable(a, "one"));
    emitter->connect("fired", Callable(b, "any"));
    ErrorCapture capture;
    // a's one needs an argument and gets none, so its call fails; b still runs and the emission
    // returns the failure.
    EXPECT_EQ(emitter->emit_signal("fired"), ERR_METHOD_NOT_FOUND);
    EXPECT_EQ(log, std::vector<std::string>{"b()"});
    ASSERT_EQ(capture.reports.size(), 1u);
    // rfind from 0 checks that the message begins with this prefix.
    EXPECT_EQ(capture.reports[0].error.rfind("Error calling from signal 'fired' to callable: ", 0), 0u);
}

// a frees c during the first emission, so c never runs though connected before b; b then
// disconnects a. In the second emission a is gone from the list and c from the table, leaving b.
TEST_F(ObjectSignalsTest, CallbacksMayFreeOrDisconnectLaterTargets) {
    Receiver *c = make_receiver("c");
    a->free_on_call = c;
    emitter->connect("fired", Callable(a, "any"));
    emitter->connect("fired", Callable(c, "any"));
    emitter->connect("fired", Callable(b, "any"));
    b->disconnect_from = emitter; // b removes a's connection; the current emission already has it.
    b->disconnect_callable = Callable(a, "any");
    emitter->emit_signal("fired");
    EXPECT_EQ(log, (std::vector<std::string>{"a()", "b()"}));
    log.clear();
    emitter->emit_signal("fired");
    EXPECT_EQ(log, std::vector<std::string>{"b()"});
}

TEST_F(ObjectSignalsTest, EmitterFreedByItsOwnCallbackIsSafe) {
    a->free_on_call = emitter;
    emitter->connect("fired", Callable(a, "any"));
    emitter->connect("fired", Callable(b, "any"));
    ErrorCapture capture;
    // a frees the emitter, so the emission stops before b, reports the error, and the emitter's
    // connections are gone from b's side.
    emitter->emit_signal("fired");
    // Already freed; null keeps TearDown from freeing it again.
    emitter = nullptr;
    EXPECT_EQ(log, std::vector<std::string>{"a()"});
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_NE(capture.reports[0].error.find("was freed or unreferenced while a signal is being emitted from it"),
              std::string::npos);
    List<Object::Connection> incoming;
    b->get_signals_connected_to_this(&incoming);
    EXPECT_TRUE(incoming.is_empty());
}

TEST_F(ObjectSignalsTest, CountedEmitterOutlivesItsEmission) {
    Dropper *dropper = memnew(Dropper);
    dropper->held.instantiate();
    const ObjectID id = dropper->held->get_instance_id();
    dropper->held->connect("fired", Callable(dropper, "drop"));
    dropper->held->connect("fired", Callable(a, "any"));
    // drop releases the only outside reference during the emission; the emitter stays registered
    // until it returns, so a's later connection still runs, and then it is gone.
    dropper->held->emit_signal("fired");
    EXPECT_TRUE(dropper->emitter_alive_in_callback);
    EXPECT_EQ(log, std::vector<std::string>{"a()"}) << "the later connection still ran";
    EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
    memdelete(dropper);
}

TEST_F(ObjectSignalsTest, EitherEndDyingDropsTheConnection) {
    emitter->connect("fired", Callable(a, "any"));
    emitter->connect("fired", Callable(b, "any"));
    // Freeing a receiver removes its connection from the emitter's list.
    memdelete(a);
    a = nullptr;
    List<Object::Connection> connections;
    emitter->get_signal_connection_list("fired", &connections);
    ASSERT_EQ(connections.size(), 1);
    EXPECT_EQ(connections.front()->get().callable.get_object(), b);

    // Freeing the emitter removes the connection from b's side, and no call is made.
    memdelete(emitter);
    emitter = nullptr;
    List<Object::Connection> incoming;
    b->get_signals_connected_to_this(&incoming);
    EXPECT_TRUE(incoming.is_empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(ObjectSignalsTest, UserSignalsStayUntilRemoved) {
    EXPECT_EQ(emitter->emit_signal("custom"), ERR_UNAVAILABLE);
    Array arguments;
    Dictionary named;
    named["name"] = "amount";
    named["type"] = int64_t(Variant::INT);
    arguments.push_back(named);
    arguments.push_back(Dictionary());
    // The script-facing form takes argument dictionaries; the empty second one becomes an unnamed
    // argument.
    emitter->call("add_user_signal", "custom", arguments);
    EXPECT_TRUE(emitter->has_signal("custom"));
    // A class signal with no connections gave ERR_UNAVAILABLE; this user signal gives OK.
    EXPECT_EQ(emitter->emit_signal("custom"), OK) << "a user signal without connections";

    emitter->connect("custom", Callable(a, "any"));
    emitter->disconnect("custom", Callable(a, "any"));
    // Losing its last connection does not remove a user signal.
    EXPECT_TRUE(emitter->call("has_user_signal", "custom"));

    List<MethodInfo> signals;
    emitter->get_signal_list(&signals);
    // User signals come after the class's signals in the list.
    EXPECT_EQ(signals.back()->get().name, String("custom"));
    ASSERT_EQ(signals.back()->get().arguments.size(), 2);
    EXPECT_EQ(signals.back()->get().arguments[0].type, Variant::INT);
    EXPECT_EQ(signals.back()->get().arguments[1].name, String());

    emitter->connect("custom", Callable(a, "any"));
    // Removing it also drops its connections, so a has none incoming.
    emitter->call("remove_user_signal", "custom");
    EXPECT_FALSE(emitter->has_signal("custom"));
    List<Object::Connection> incoming;
    a->get_signals_connected_to_this(&incoming);
    EXPECT_TRUE(incoming.is_empty());

    ErrorCapture capture;
    // Four reports in order: a signal added from C++ is not removable, a class signal's name is
    // taken, an empty name is refused, and plain is still there to duplicate.
    emitter->add_user_signal(MethodInfo("plain"));
    emitter->call("remove_user_signal", "plain");
    emitter->add_user_signal(MethodInfo("fired"));
    emitter->add_user_signal(MethodInfo(""));
    emitter->add_user_signal(MethodInfo("plain"));
    ASSERT_EQ(capture.reports.size(), 4u);
    EXPECT_EQ(capture.reports[0].message, "Signal is not removable (not added with add_user_signal).");
    EXPECT_EQ(capture.reports[1].message, "User signal's name conflicts with a built-in signal of 'Emitter'.");
    EXPECT_EQ(capture.reports[2].message, "Signal name cannot be empty.");
    EXPECT_EQ(capture.reports[3].message, "Trying to add already existing signal 'plain'.");
    // Adding it again through the script-facing call still marks it removable.
    capture.reports.clear();
    emitter->call("add_user_signal", "plain");
    emitter->call("remove_user_signal", "plain");
    EXPECT_FALSE(emitter->has_signal("plain"));
}

TEST_F(ObjectSignalsTest, EmitSignalFromScriptsChecksItsFirstArgument) {
    ErrorCapture capture;
    Callable::CallError error;
    // No arguments: too few, one expected, and ERR_INVALID_PARAMETER comes back as the result.
    EXPECT_EQ(int64_t(emitter->callp("emit_signal", nullptr, 0, error)), int64_t(ERR_INVALID_PARAMETER));
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(error.expected, 1);
    const Variant number = 3;
    const Variant *args[1] = {&number};
    // A number as the name is an invalid argument; a StringName was expected.
    emitter->callp("emit_signal", args, 1, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(error.expected, int(Variant::STRING_NAME));
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");

    emitter->connect("fired", Callable(a, "any"));
    // A String is accepted as the name; the remaining arguments go to the connection, logging
    // a(8).
    const Variant name = String("fired");
    const Variant value = 8;
    const Variant *call_args[2] = {&name, &value};
    EXPECT_EQ(int64_t(emitter->callp("emit_signal", call_args, 2, error)), int64_t(OK));
    EXPECT_EQ(log, std::vector<std::string>{"a(8)"});
}

TEST_F(ObjectSignalsTest, ScriptSignalsCanBeConnected) {
    Ref<TestScript> script = memnew(TestScript);
    emitter->set_script(script);
    // hurt is declared by the script, not the class, yet connects like any signal.
    ASSERT_EQ(emitter->connect("hurt", Callable(a, "any")), OK);
    emitter->emit_signal("hurt", 2);
    EXPECT_EQ(log, std::vector<std::string>{"a(2)"});
    emitter->disconnect("hurt", Callable(a, "any"));
    EXPECT_EQ(emitter->emit_signal("hurt"), OK) << "script signal entries stay when emptied";

    List<MethodInfo> signals;
    emitter->get_signal_list(&signals);
    // Script signals come first in the list.
    EXPECT_EQ(signals.front()->get().name, String("hurt"));
    emitter->set_script(Variant());
}

} // namespace

namespace {

// Binds the values in the order given, through bindv.
Callable bound(const Callable &p_callable, std::initializer_list<Variant> p_values) {
    Array values;
    for (const Variant &value : p_values) {
        values.push_back(value);
    }
    return p_callable.bindv(values);
}

} // namespace

// Bound arguments follow the emitted ones; unbinding drops the last emitted
// ones. A connection is known by the callable under its binds, so the plain
// method finds, refuses twice and disconnects it.
TEST_F(ObjectSignalsTest, BoundAndUnboundCallablesConnectByTheirBase) {
    emitter->connect("fired", bound(Callable(a, "any"), {"x", 2}));
    emitter->connect("fired", Callable(b, "one").unbind(1));
    emitter->emit_signal("fired", 5, "dropped");
    // a gets the emitted 5 and dropped, then the bound x and 2; b's unbind(1) drops the last
    // emitted argument, leaving one(5), logged as bone(5).
    EXPECT_EQ(log, (std::vector<std::string>{"a(5,dropped,x,2)", "bone(5)"}));

    EXPECT_TRUE(emitter->is_connected("fired", Callable(a, "any")));
    // Binds on b's base do not matter to is_connected.
    EXPECT_TRUE(emitter->is_connected("fired", bound(Callable(b, "one"), {9})));
    {
        ErrorCapture capture;
        // Different binds on a's base name the same connection, so this connect is refused.
        EXPECT_EQ(emitter->connect("fired", bound(Callable(a, "any"), {"y"})), ERR_INVALID_PARAMETER);
        EXPECT_EQ(capture.reports.size(), 1u);
    }

    // Binds and unbinds combine: the emitted 7 is dropped, then 3 is added.
    Receiver *c = make_receiver("c");
    emitter->connect("fired", bound(Callable(c, "one"), {3}).unbind(1));
    // Disconnecting with plain callables removes both wrapped connections.
    emitter->disconnect("fired", Callable(a, "any"));
    emitter->disconnect("fired", Callable(b, "one"));
    log.clear();
    emitter->emit_signal("fired", 7);
    EXPECT_EQ(log, (std::vector<std::string>{"cone(3)"}));
    memdelete(c);
}
