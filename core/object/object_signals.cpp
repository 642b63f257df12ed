// Signals and connections of objects.

#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/object/signal_pair_lock.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

#include <alloca.h>

namespace object_signals_detail {

// Connections copied out of the map before any of them runs. Small signals
// keep the copy on the stack.
class EmissionSnapshot {
    // Up to this many connections are copied into the member arrays; more allocate heap arrays in
    // the constructor, e.g. 3 connections use the inline arrays while 8 allocate two arrays of 8.
    static constexpr uint32_t INLINE_COUNT = 5;

    // Default-constructed; only indexes below count are filled by set.
    Callable inline_callables[INLINE_COUNT];
    uint32_t inline_flags[INLINE_COUNT] = {};
    // These two pointers pick inline or heap storage, and the destructor tells which by comparing
    // callables with inline_callables.
    Callable *callables = inline_callables;
    uint32_t *flags = inline_flags;
    uint32_t count = 0;

public:
    // The count is fixed here; set and the getters do no bounds check, so every index must stay
    // below it.
    explicit EmissionSnapshot(uint32_t p_count) : count(p_count) {
        if (count > INLINE_COUNT) {
            callables = memnew_arr(Callable, count);
            flags = memnew_arr(uint32_t, count);
        }
    }
    // Frees both heap arrays only when the constructor allocated them.
    ~EmissionSnapshot() {
        if (callables != inline_callables) {
            memdelete_arr(callables);
            memdelete_arr(flags);
        }
    }
    // A copy would carry pointers to the other object's inline arrays, or free the same heap
    // arrays twice.
    EmissionSnapshot(const EmissionSnapshot &) = delete;
    EmissionSnapshot &operator=(const EmissionSnapshot &) = delete;

    uint32_t size() const { return count; }
    void set(uint32_t p_index, const Callable &p_callable, uint32_t p_flags) {
        callables[p_index] = p_callable;
        flags[p_index] = p_flags;
    }
    const Callable &callable(uint32_t p_index) const { return callables[p_index]; }
    uint32_t flags_of(uint32_t p_index) const { return flags[p_index]; }
};

// Removes the back-record that connect left on the target; does nothing when the target or the
// record is null. Callers hold the target's mutex.
void erase_incoming_record(Object *p_target, List<Object::Connection> &p_incoming,
                           List<Object::Connection>::Element *p_record) {
    if (p_target && p_record) {
        p_incoming.erase(p_record);
    }
}

} // namespace object_signals_detail

// Checks the class database first, then the script; user signals are not checked here, since they
// are found through their signal_map entries.
bool Object::_is_declared_signal(const StringName &p_signal) const {
    if (ClassDB::has_signal(get_class_name(), p_signal)) {
        return true;
    }
    if (script_instance) {
        Ref<Script> script = script_instance->get_script();
        return script.is_valid() && script->has_script_signal(p_signal);
    }
    return false;
}

// Validates the callable, finds or lazily creates the signal's entry, then adds one slot per
// distinct callable and a back-record on the target. Connecting the same callable twice with
// CONNECT_REFERENCE_COUNTED leaves one slot with ref_count 2.
Error Object::connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
    ERR_FAIL_COND_V_MSG(p_callable.is_null(), ERR_INVALID_PARAMETER,
                        "Cannot connect to '" + String(p_signal) + "': the provided callable is null.");

    Object *target_object = p_callable.get_object();
    // Both mutexes are held for the whole call, because it writes this object's signal map and the
    // target's incoming list.
    SignalPairLock lock(signal_mutex, target_object ? target_object->signal_mutex : nullptr);

    // A standard callable needs a live object; a custom callable only has to report itself valid.
    if (p_callable.is_standard()) {
        ERR_FAIL_NULL_V_MSG(target_object, ERR_INVALID_PARAMETER,
                            "Cannot connect to '" + String(p_signal) + "' to callable '" + String(p_callable) +
                                "': the callable object is null.");
    } else {
        ERR_FAIL_COND_V_MSG(!p_callable.is_valid(), ERR_INVALID_PARAMETER,
                            "Cannot connect to '" + String(p_signal) + "': the provided callable is not valid: '" +
                                String(p_callable) + "'.");
    }

    // Entries for class and script signals appear on first connect; user signals already have one
    // from add_user_signal.
    SignalRecord *s = signal_map.getptr(p_signal);
    if (s == nullptr) {
        const bool signal_is_valid = _is_declared_signal(p_signal);
        ERR_FAIL_COND_V_MSG(!signal_is_valid, ERR_INVALID_PARAMETER,
                            "In Object of type '" + String(get_class_name()) +
                                "': Attempt to connect nonexistent signal '" + String(p_signal) + "' to callable '" +
                                String(p_callable) + "'.");
        s = &signal_map.insert(p_signal, SignalRecord())->value;
    }

    // Slots are keyed by the callable's base comparator, not by p_callable itself, so callables
    // sharing a comparator count as one connection.
    const Callable &base = *p_callable.get_base_comparator();
    if (SignalSlot *existing = s->slot_map.getptr(base)) {
        if (p_flags & CONNECT_REFERENCE_COUNTED) {
            existing->ref_count++;
            return OK;
        }
        ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Signal '" + String(p_signal) +
                                                  "' is already connected to given callable '" + String(p_callable) +
                                                  "' in that object.");
    }

    SignalSlot slot;
    slot.connection.signal = ::Signal(this, p_signal);
    slot.connection.callable = p_callable;
    slot.connection.flags = p_flags;
    if (target_object) {
        // The list element returned here is kept in the slot so the back-record can be erased
        // directly on disconnect.
        slot.target_record = target_object->incoming_connections.push_back(slot.connection);
    }
    // Counted connections start at 1, others at 0; _disconnect treats both 0 and 1 as the last
    // count.
    slot.ref_count = (p_flags & CONNECT_REFERENCE_COUNTED) ? 1 : 0;
    s->slot_map.insert(base, slot);
    return OK;
}

// Not forced, so a counted connection loses one count per call.
void Object::disconnect(const StringName &p_signal, const Callable &p_callable) {
    _disconnect(p_signal, p_callable, false);
}

// Returns true only when the slot is actually removed; errors and counted connections that keep
// remaining counts return false. p_force removes the slot whatever its count.
bool Object::_disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force) {
    ERR_FAIL_COND_V_MSG(p_callable.is_null(), false,
                        "Cannot disconnect from '" + String(p_signal) + "': the provided callable is null.");

    Object *target_object = p_callable.get_object();
    SignalPairLock lock(signal_mutex, target_object ? target_object->signal_mutex : nullptr);

    SignalRecord *s = signal_map.getptr(p_signal);
    // A declared signal with no entry was never connected, hence the connection message; an
    // undeclared one falls through to the nonexistent-signal message below.
    if (s == nullptr) {
        const bool signal_is_valid = _is_declared_signal(p_signal);
        ERR_FAIL_COND_V_MSG(signal_is_valid, false,
                            "Attempt to disconnect a nonexistent connection from '" + to_string() + "'. Signal: '" +
                                String(p_signal) + "', callable: '" + String(p_callable) + "'.");
    }
    ERR_FAIL_NULL_V_MSG(s, false,
                        "Disconnecting nonexistent signal '" + String(p_signal) + "' in '" + to_string() + "'.");

    const Callable &base = *p_callable.get_base_comparator();
    ERR_FAIL_COND_V_MSG(!s->slot_map.has(*p_callable.get_base_comparator()), false,
                        "Attempt to disconnect a nonexistent connection from '" + to_string() + "'. Signal: '" +
                            String(p_signal) + "', callable: '" + String(p_callable) + "'.");

    SignalSlot *slot = s->slot_map.getptr(base);
    // ref_count 3 becomes 2 and the slot stays; 1 becomes 0 and 0 becomes -1, and in both cases
    // the slot is removed.
    if (!p_force) {
        // Reference-counted connections go with their last disconnect.
        const int previous = slot->ref_count;
        slot->ref_count = previous - 1;
        if (previous > 1) {
            return false;
        }
    }
    // The target's mutex is already held by the pair lock taken above.
    if (target_object) {
        object_signals_detail::erase_incoming_record(target_object, target_object->incoming_connections,
                                                     slot->target_record);
    }
    s->slot_map.erase(base);

    // Entries of user and script signals stay until removed with the object.
    if (s->slot_map.is_empty() && ClassDB::has_signal(get_class_name(), p_signal)) {
        // A later connect recreates the entry after _is_declared_signal accepts the name.
        signal_map.erase(p_signal);
    }
    return true;
}

// Uses the same base-comparator key as connect; a declared signal without an entry is simply not
// connected, an undeclared one also prints an error.
bool Object::is_connected(const StringName &p_signal, const Callable &p_callable) const {
    ERR_FAIL_COND_V_MSG(p_callable.is_null(), false,
                        "Cannot determine if connected to '" + String(p_signal) + "': the provided callable is null.");
    SignalOwnLock lock(signal_mutex);
    const SignalRecord *s = signal_map.getptr(p_signal);
    if (s) {
        return s->slot_map.has(*p_callable.get_base_comparator());
    }
    if (!_is_declared_signal(p_signal)) {
        ERR_FAIL_V_MSG(false, "Nonexistent signal: '" + String(p_signal) + "'.");
    }
    return false;
}

// Same lookup rules as is_connected, but asks whether the entry has any slot at all.
bool Object::has_connections(const StringName &p_signal) const {
    SignalOwnLock lock(signal_mutex);
    const SignalRecord *s = signal_map.getptr(p_signal);
    if (s) {
        return !s->slot_map.is_empty();
    }
    if (!_is_declared_signal(p_signal)) {
        ERR_FAIL_V_MSG(false, "Nonexistent signal: '" + String(p_signal) + "'.");
    }
    return false;
}

// Deferred connections are queued and return at once, leaving r_result untouched even when no
// queue exists; direct ones are called now and any reported failure sets r_result.
void Object::_emit_call(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags,
                        const Variant **p_args, int p_argcount, Error &r_result) {
    if (p_flags & CONNECT_DEFERRED) {
        CallQueue *queue = MessageQueue::get_singleton();
        ERR_FAIL_NULL_MSG(queue, "No message queue to take the deferred call from signal '" + String(p_signal) + "'.");
        queue->push_callablep(p_callable, p_args, p_argcount, true);
        return;
    }

    // Taken before the call, because the callable may free this object and the pointer alone
    // cannot show it.
    const ObjectID self = get_instance_id();
    // Set only around the direct call, and cleared afterwards only while the object still exists.
    emitting_signal = true;
    Variant ret;
    Callable::CallError ce;
    p_callable.callp(p_args, p_argcount, ret, ce);
    // The call may have freed this object; then nothing of it may be touched.
    if (ObjectDB::get_instance(self) == this) {
        emitting_signal = false;
    }
    if (ce.error == Callable::CallError::CALL_OK) {
        return;
    }
    const Object *target = p_callable.get_object();
    if (ce.error == Callable::CallError::CALL_ERROR_INVALID_METHOD && target &&
        !ClassDB::class_exists(target->get_class_name())) {
        // The target's class is not in the database (a script-only class
        // being set up); not an error.
        return;
    }
    ERR_PRINT("Error calling from signal '" + String(p_signal) +
              "' to callable: " + Variant::get_callable_error_text(p_callable, p_args, p_argcount, ce) + ".");
    // Every reported failure stores this same code and later successes do not reset it, so one
    // failing connection makes the whole emission return it.
    r_result = ERR_METHOD_NOT_FOUND;
}

// Returns ERR_CANT_ACQUIRE_RESOURCE while signals are blocked, ERR_UNAVAILABLE when the signal has
// no entry, otherwise OK or ERR_METHOD_NOT_FOUND from the calls.
Error Object::emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount) {
    if (signals_blocked) {
        return ERR_CANT_ACQUIRE_RESOURCE;
    }

    SignalOwnLock lock(signal_mutex);
    const SignalRecord *s = signal_map.getptr(p_name);
    if (s == nullptr) {
        return ERR_UNAVAILABLE;
    }
    // The slots are copied under the lock and the lock is released before any call, so callbacks
    // may connect or disconnect without changing the list being walked.
    object_signals_detail::EmissionSnapshot snapshot(s->slot_map.size());
    uint32_t index = 0;
    for (const KeyValue<Callable, SignalSlot> &E : s->slot_map) {
        snapshot.set(index++, E.value.connection.callable, E.value.connection.flags);
    }
    lock.release();

    // One-shot connections go before anything is called.
    for (uint32_t i = 0; i < snapshot.size(); i++) {
        if (snapshot.flags_of(i) & CONNECT_ONE_SHOT) {
            // The slot leaves the map now (a counted one-shot loses just one count), but its copy
            // in the snapshot is still called once below.
            _disconnect(p_name, snapshot.callable(i), false);
        }
    }

    // A counted emitter must outlive its emission.
    RefCounted *counted = is_ref_counted() ? static_cast<RefCounted *>(this) : nullptr;
    // Only when reference() succeeds is a matching unreference owed at the end.
    const bool referenced = counted && counted->reference();
    const ObjectID self = get_instance_id();

    Error result = OK;
    // Built once, so every connection with CONNECT_APPEND_SOURCE_OBJECT gets the address of the
    // same value.
    const Variant source = this;
    // Room for the arguments plus the emitter; the buffer is reused for each connection and lives
    // on the stack until this function returns.
    const Variant **appended = static_cast<const Variant **>(alloca(sizeof(Variant *) * (p_argcount + 1)));
    for (uint32_t i = 0; i < snapshot.size(); i++) {
        const Callable &callable = snapshot.callable(i);
        const uint32_t flags = snapshot.flags_of(i);
        // A callable may have become invalid since the snapshot, e.g. when an earlier callback
        // freed its object; such entries are skipped.
        if (!callable.is_valid()) {
            continue;
        }
        const Variant **args = p_args;
        int argcount = p_argcount;
        if (flags & CONNECT_APPEND_SOURCE_OBJECT) {
            // The emitter goes just before the arguments the callable unbinds.
            const int kept = p_argcount - callable.get_unbound_arguments_count();
            // With 3 arguments and 1 unbound, kept is 2 and the call gets a0, a1, emitter, a2,
            // four in all; if more are unbound than given, kept is negative and the arguments pass
            // unchanged.
            if (kept >= 0) {
                for (int j = 0; j < kept; j++) {
                    appended[j] = p_args[j];
                }
                appended[kept] = &source;
                for (int j = kept; j < p_argcount; j++) {
                    appended[j + 1] = p_args[j];
                }
                args = appended;
                argcount = p_argcount + 1;
            }
        }
        _emit_call(p_name, callable, flags, args, argcount, result);
        // Checked after every call, since any callback may free the emitter.
        if (ObjectDB::get_instance(self) == nullptr) {
            // Freed by one of its own callbacks: nothing of it may be touched now.
            return result;
        }
    }

    // The emitter value still holds a count of its own, so this never frees
    // it; dropping the value on return may.
    if (referenced && counted->unreference()) {
        memdelete(counted);
    }
    return result;
}

// Variadic form: the first argument names the signal as StringName or String, the rest are
// forwarded, so ("hit", 5) emits "hit" with one argument and ("hit") alone with none.
Error Object::_emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
    if (unlikely(p_argcount < 1)) {
        r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_error.expected = 1;
        ERR_FAIL_V(ERR_INVALID_PARAMETER);
    }
    const Variant::Type type = p_args[0]->get_type();
    if (unlikely(type != Variant::STRING_NAME && type != Variant::STRING)) {
        r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
        r_error.argument = 0;
        r_error.expected = Variant::STRING_NAME;
        ERR_FAIL_V(ERR_INVALID_PARAMETER);
    }
    // Set to OK before emitting; a failed emission shows only in the returned Error.
    r_error.error = Callable::CallError::CALL_OK;
    const StringName signal = *p_args[0];
    return emit_signalp(signal, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1);
}

// User signals.

void Object::add_user_signal(const MethodInfo &p_signal) {
    // Rejects empty names and names of class signals, then, under the lock, any name that already
    // has an entry, including entries connect made for script signals.
    ERR_FAIL_COND_MSG(p_signal.name.is_empty(), "Signal name cannot be empty.");
    ERR_FAIL_COND_MSG(ClassDB::has_signal(get_class_name(), p_signal.name),
                      "User signal's name conflicts with a built-in signal of '" + String(get_class_name()) + "'.");
    SignalOwnLock lock(signal_mutex);
    ERR_FAIL_COND_MSG(signal_map.has(p_signal.name), "Trying to add already existing signal '" + p_signal.name + "'.");
    SignalRecord record;
    record.user_signal = p_signal;
    signal_map.insert(p_signal.name, record);
}

// Each element is read as a Dictionary whose optional "name" and "type" keys fill one argument;
// absent keys keep the PropertyInfo defaults.
void Object::_add_user_signal(const String &p_name, const Array &p_args) {
    SignalOwnLock lock(signal_mutex);
    MethodInfo info;
    info.name = p_name;
    for (const Variant &element : p_args.span()) {
        const Dictionary d = element;
        PropertyInfo argument;
        if (d.has("name")) {
            argument.name = String(d["name"]);
        }
        if (d.has("type")) {
            argument.type = Variant::Type(int(d["type"]));
        }
        info.arguments.push_back(argument);
    }
    add_user_signal(info);
    // Marked even when an entry of that name was already there.
    if (SignalRecord *s = signal_map.getptr(p_name)) {
        s->removable = true;
    }
}

// Entries created by connect leave user_signal unnamed, so only entries from add_user_signal count
// here.
bool Object::_has_user_signal(const StringName &p_name) const {
    SignalOwnLock lock(signal_mutex);
    const SignalRecord *s = signal_map.getptr(p_name);
    return s && !s->user_signal.name.is_empty();
}

// Only entries marked by _add_user_signal pass the removable check.
void Object::_remove_user_signal(const StringName &p_name) {
    SignalOwnLock lock(signal_mutex);
    SignalRecord *s = signal_map.getptr(p_name);
    ERR_FAIL_NULL_MSG(s, "Provided signal does not exist.");
    ERR_FAIL_COND_MSG(!s->removable, "Signal is not removable (not added with add_user_signal).");
    // Copied first, because erasing the entry destroys its slots and their back-records must still
    // be dropped after the lock is released.
    const HashMap<Callable, SignalSlot, CallableHasher> slots = s->slot_map;
    signal_map.erase(p_name);
    lock.release();

    // Never two signal mutexes at once here: each target on its own.
    for (const KeyValue<Callable, SignalSlot> &E : slots) {
        // Callables without an object left no back-record on any target.
        Object *target = E.key.get_object();
        if (target == nullptr) {
            continue;
        }
        SignalOwnLock target_lock(target->signal_mutex);
        object_signals_detail::erase_incoming_record(target, target->incoming_connections, E.value.target_record);
    }
}

// Queries.

bool Object::has_signal(const StringName &p_name) const {
    // Script signals are checked first, then class signals, then user signals; the order only
    // decides which check returns true first.
    if (script_instance) {
        Ref<Script> script = script_instance->get_script();
        if (script.is_valid() && script->has_script_signal(p_name)) {
            return true;
        }
    }
    if (ClassDB::has_signal(get_class_name(), p_name)) {
        return true;
    }
    return _has_user_signal(p_name);
}

// Appends without clearing p_signals: script signals first, then class signals, then user signals
// taken from entries that carry a name.
void Object::get_signal_list(List<MethodInfo> *p_signals) const {
    SignalOwnLock lock(signal_mutex);
    if (script_instance) {
        Ref<Script> script = script_instance->get_script();
        if (script.is_valid()) {
            script->get_script_signal_list(p_signals);
        }
    }
    ClassDB::get_signal_list(get_class_name(), p_signals);
    for (const KeyValue<StringName, SignalRecord> &E : signal_map) {
        if (!E.value.user_signal.name.is_empty()) {
            p_signals->push_back(E.value.user_signal);
        }
    }
}

// One dictionary per signal, in the order get_signal_list produces.
TypedArray<Dictionary> Object::_get_signal_list() const {
    List<MethodInfo> signals;
    get_signal_list(&signals);
    TypedArray<Dictionary> result;
    for (const MethodInfo &info : signals) {
        result.push_back(Dictionary(info));
    }
    return result;
}

// Appends; a signal without an entry adds nothing and reports no error.
void Object::get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const {
    SignalOwnLock lock(signal_mutex);
    const SignalRecord *s = signal_map.getptr(p_signal);
    if (s == nullptr) {
        return;
    }
    for (const KeyValue<Callable, SignalSlot> &E : s->slot_map) {
        p_connections->push_back(E.value.connection);
    }
}

void Object::get_all_signal_connections(List<Connection> *p_connections) const {
    SignalOwnLock lock(signal_mutex);
    for (const KeyValue<StringName, SignalRecord> &E : signal_map) {
        for (const KeyValue<Callable, SignalSlot> &F : E.value.slot_map) {
            p_connections->push_back(F.value.connection);
        }
    }
}

// Gathers every connection of this object, then keeps those whose signal name equals p_signal.
TypedArray<Dictionary> Object::_get_signal_connection_list(const StringName &p_signal) const {
    List<Connection> connections;
    get_all_signal_connections(&connections);
    TypedArray<Dictionary> result;
    for (const Connection &connection : connections) {
        if (connection.signal.get_name() == p_signal) {
            result.push_back(connection);
        }
    }
    return result;
}

// These records were pushed by connect on each emitter that targets this object, and are appended
// without clearing p_connections.
void Object::get_signals_connected_to_this(List<Connection> *p_connections) const {
    SignalOwnLock lock(signal_mutex);
    for (const Connection &connection : incoming_connections) {
        p_connections->push_back(connection);
    }
}

TypedArray<Dictionary> Object::_get_incoming_connections() const {
    SignalOwnLock lock(signal_mutex);
    TypedArray<Dictionary> result;
    for (const Connection &connection : incoming_connections) {
        result.push_back(connection);
    }
    return result;
}
