/*
 * Implements the engine's function handle in two shapes. The standard shape keeps an object id and
 * a method name, looked up through ObjectDB on each call; the custom shape points to a
 * reference-counted CallableCustom that does its own calling, hashing, comparing and text.
 * Constructors, copying, assignment and destruction keep that count in step, and most queries
 * branch first on is_custom(). Signal pairs an object id with a signal name and forwards emitting
 * and connection queries to the live object. CallableComparator turns a Callable into a
 * two-argument boolean predicate.
 */
#include "core/variant/callable.h"

#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"
#include "core/variant/variant_callable.h"

// Callable.

Callable::Callable(const Object *p_object, const StringName &p_method) {
    // On either failure ERR_FAIL_MSG returns early, leaving target_id and method_name at their
    // defaults.
    if (p_method == StringName()) {
        ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
    }
    if (p_object == nullptr) {
        ERR_FAIL_MSG("Object argument to Callable constructor must be non-null.");
    }
    target_id = uint64_t(p_object->get_instance_id());
    method_name = p_method;
}

// Unlike the pointer overload, the object id is not checked, which lets create() pass an empty
// ObjectID for a NIL variant.
Callable::Callable(ObjectID p_object, const StringName &p_method) {
    if (p_method == StringName()) {
        ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
    }
    target_id = uint64_t(p_object);
    method_name = p_method;
}

Callable Callable::create(const Variant &p_variant, const StringName &p_method) {
    ERR_FAIL_COND_V_MSG(p_method == StringName(), Callable(),
                        "Method argument to Callable::create method must be a non-empty string.");
    // Example: create(Variant(), "foo") gives a standard callable with an empty object id; an
    // object variant gives one bound to that object's id; an int or any other value is wrapped in
    // a new VariantCallable, which the custom constructor then adopts.
    switch (p_variant.get_type()) {
        case Variant::NIL:
            return Callable(ObjectID(), p_method);
        case Variant::OBJECT:
            return Callable(p_variant.operator ObjectID(), p_method);
        default:
            return Callable(memnew(VariantCallable(p_variant, p_method)));
    }
}

Callable::Callable(CallableCustom *p_custom) {
    // A custom may be adopted by only one wrapping constructor; is_wrapped marks it. The count
    // started by reference_count.init() in CallableCustom's constructor then belongs to this
    // wrapper, and further handles must come from copying.
    if (p_custom->is_wrapped) {
        ERR_FAIL_MSG("Callable custom is already referenced.");
    }
    p_custom->is_wrapped = true;
    custom_callable = p_custom;
}

Callable::Callable(const Callable &p_callable) {
    if (p_callable.is_custom()) {
        // ref() can refuse; then custom_callable is left unset and the copy comes out null instead
        // of sharing the custom.
        if (p_callable.custom_callable->reference_count.ref()) {
            custom_callable = p_callable.custom_callable;
        }
    } else {
        method_name = p_callable.method_name;
        target_id = p_callable.target_id;
    }
}

Callable::~Callable() {
    if (is_custom() && custom_callable->reference_count.unref()) {
        memdelete(custom_callable);
    }
}

void Callable::operator=(const Callable &p_callable) {
    // Assigning from a handle on the same custom returns early, so the count is neither raised nor
    // dropped.
    if (is_custom() && p_callable.is_custom() && custom_callable == p_callable.custom_callable) {
        return;
    }
    // The old custom is saved before any field is rewritten, so it can still be released after the
    // new value is in place.
    CallableCustom *old_custom = is_custom() ? custom_callable : nullptr;
    target_id = 0;

    // The new reference is taken before the old one goes.
    if (p_callable.is_custom()) {
        // Clears any name left from a standard callable so it does not linger beside the custom.
        method_name = StringName();
        if (p_callable.custom_callable->reference_count.ref()) {
            custom_callable = p_callable.custom_callable;
        }
    } else {
        method_name = p_callable.method_name;
        target_id = p_callable.target_id;
    }

    // The last owner to unref deletes the custom.
    if (old_custom && old_custom->reference_count.unref()) {
        memdelete(old_custom);
    }
}

void Callable::callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
                     CallError &r_call_error) const {
    if (is_custom()) {
        // A custom whose target is gone reports CALL_ERROR_NULL_INSTANCE with a nil result instead
        // of being called.
        if (!custom_callable->is_valid()) {
            r_call_error = CallError{CallError::CALL_ERROR_NULL_INSTANCE, 0, 0};
            r_return_value = Variant();
            return;
        }
        custom_callable->call(p_arguments, p_argcount, r_return_value, r_call_error);
        return;
    }
    // The object id is resolved on every call, so a freed target yields a null-instance error
    // rather than a call on a stale pointer.
    Object *object = is_null() ? nullptr : ObjectDB::get_instance(ObjectID(target_id));
    if (object == nullptr) {
        r_call_error = CallError{CallError::CALL_ERROR_NULL_INSTANCE, 0, 0};
        r_return_value = Variant();
        return;
    }
    r_return_value = object->callp(method_name, p_arguments, p_argcount, r_call_error);
}

void Callable::call_deferredp(const Variant **p_arguments, int p_argcount) const {
    CallQueue *queue = MessageQueue::get_singleton();
    // Before the queue starts (or after it stops) there is nowhere to queue.
    ERR_FAIL_NULL(queue);
    queue->push_callablep(*this, p_arguments, p_argcount, true);
}

Variant Callable::callv(const Array &p_arguments) const {
    // The call takes pointers; the array's elements are contiguous.
    const Span<Variant> values = p_arguments.span();
    // The extra slot keeps the alloca size above zero for an empty array, and callp then receives
    // nullptr. The call error is discarded, so a failure is not reported to the caller of callv.
    const Variant **pointers = static_cast<const Variant **>(alloca(sizeof(Variant *) * (values.size() + 1)));
    int count = 0;
    for (const Variant &value : values) {
        pointers[count++] = &value;
    }
    Variant result;
    CallError ignored;
    callp(count ? pointers : nullptr, count, result, ignored);
    return result;
}

Error Callable::rpcp(int p_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const {
    if (is_null()) {
        r_call_error = CallError{CallError::CALL_ERROR_NULL_INSTANCE, 0, 0};
        return ERR_UNCONFIGURED;
    }
    if (is_custom()) {
        return custom_callable->rpc(p_id, p_arguments, p_argcount, r_call_error);
    }
    Object *object = ObjectDB::get_instance(ObjectID(target_id));
    if (object == nullptr) {
        r_call_error = CallError{CallError::CALL_ERROR_NULL_INSTANCE, 0, 0};
        return ERR_UNCONFIGURED;
    }

    // The peer id and the method name go in front of the arguments.
    static const StringName rpc_id_name("rpc_id");
    const Variant peer = p_id;
    const Variant method = method_name;
    // Example: with p_argcount 2 the buffer holds four pointers, ordered peer, method, arg0, arg1,
    // and rpc_id is called on the target with that list.
    const Variant **argptrs = static_cast<const Variant **>(alloca(sizeof(Variant *) * (p_argcount + 2)));
    argptrs[0] = &peer;
    argptrs[1] = &method;
    for (int i = 0; i < p_argcount; i++) {
        argptrs[i + 2] = p_arguments[i];
    }
    CallError local_error;
    const Variant ret = object->callp(rpc_id_name, argptrs, p_argcount + 2, local_error);
    // The inner call's error is dropped and CALL_OK is reported; the outcome comes back only as
    // the Error converted from rpc_id's integer return.
    r_call_error.error = CallError::CALL_OK;
    return Error(ret.operator int());
}

bool Callable::is_valid() const {
    if (is_custom()) {
        return custom_callable->is_valid();
    }
    Object *object = get_object();
    // A standard callable is valid only while its object exists and still has the named method.
    return object && object->has_method(get_method());
}

Object *Callable::get_object() const {
    if (is_null()) {
        return nullptr;
    }
    if (is_custom()) {
        const ObjectID id = custom_callable->get_object();
        return id.is_null() ? nullptr : ObjectDB::get_instance(id);
    }
    return target_id == 0 ? nullptr : ObjectDB::get_instance(ObjectID(target_id));
}

ObjectID Callable::get_object_id() const {
    if (is_null()) {
        return ObjectID();
    }
    if (is_custom()) {
        return custom_callable->get_object();
    }
    return ObjectID(target_id);
}

StringName Callable::get_method() const {
    if (is_custom()) {
        return custom_callable->get_method();
    }
    return method_name;
}

CallableCustom *Callable::get_custom() const {
    ERR_FAIL_COND_V_MSG(!is_custom(), nullptr, "Can't get custom on non-CallableCustom \"" + operator String() + "\".");
    return custom_callable;
}

int Callable::get_argument_count(bool *r_is_valid) const {
    if (is_custom()) {
        bool valid = false;
        // When the caller passes no flag pointer, the custom writes its flag into a local instead.
        const int count = custom_callable->get_argument_count(r_is_valid ? *r_is_valid : valid);
        return count;
    }
    if (is_valid()) {
        // is_valid() has just confirmed that get_object() is non-null.
        return get_object()->get_method_argument_count(method_name, r_is_valid);
    }
    if (r_is_valid) {
        *r_is_valid = false;
    }
    return 0;
}

int Callable::get_bound_arguments_count() const {
    return is_custom() ? custom_callable->get_bound_arguments_count() : 0;
}

void Callable::get_bound_arguments_ref(Vector<Variant> &r_arguments) const {
    if (is_custom()) {
        custom_callable->get_bound_arguments(r_arguments);
    } else {
        r_arguments.clear();
    }
}

Array Callable::get_bound_arguments() const {
    Vector<Variant> arguments;
    get_bound_arguments_ref(arguments);
    Array result;
    // Sized first, then filled slot by slot, so the result has exactly the bound count; a standard
    // callable gives an empty array.
    result.resize(arguments.size());
    for (int i = 0; i < arguments.size(); i++) {
        result.set(i, arguments[i]);
    }
    return result;
}

int Callable::get_unbound_arguments_count() const {
    return is_custom() ? custom_callable->get_unbound_arguments_count() : 0;
}

const Callable *Callable::get_base_comparator() const {
    const Callable *base = is_custom() ? custom_callable->get_base_comparator() : nullptr;
    // Falls back to this callable when a custom supplies no base comparator, so the result is
    // never null.
    return base ? base : this;
}

uint32_t Callable::hash() const {
    if (is_custom()) {
        return custom_callable->hash();
    }
    // The method name's hash seeds a murmur3 step over the 64-bit object id, so standard callables
    // equal under operator== (same id, same name) hash alike.
    const uint32_t h = method_name.hash();
    return hash_murmur3_finalize(hash_murmur3_step_64(target_id, h));
}

bool Callable::operator==(const Callable &p_callable) const {
    if (is_custom() != p_callable.is_custom()) {
        return false;
    }
    if (!is_custom()) {
        return target_id == p_callable.target_id && method_name == p_callable.method_name;
    }
    const CallableCustom *mine = custom_callable;
    const CallableCustom *theirs = p_callable.custom_callable;
    if (mine == theirs) {
        return true;
    }
    // Customs of different kinds never match; one kind decides for itself.
    const CallableCustom::CompareEqualFunc same_kind_equal = mine->get_compare_equal_func();
    return same_kind_equal == theirs->get_compare_equal_func() && same_kind_equal(mine, theirs);
}

bool Callable::operator!=(const Callable &p_callable) const {
    return !(*this == p_callable);
}

bool Callable::operator<(const Callable &p_callable) const {
    if (is_custom() != p_callable.is_custom()) {
        // Standard and null callables sort before custom ones.
        return p_callable.is_custom();
    }
    if (!is_custom()) {
        if (target_id == p_callable.target_id) {
            // With the same target, names order by the address from data_unique_pointer(), not by
            // their text.
            return uintptr_t(method_name.data_unique_pointer()) <
                   uintptr_t(p_callable.method_name.data_unique_pointer());
        }
        return target_id < p_callable.target_id;
    }
    const CallableCustom *mine = custom_callable;
    const CallableCustom *theirs = p_callable.custom_callable;
    if (mine == theirs) {
        return false;
    }
    // Different kinds order by their comparison functions, so the order is
    // total; one kind orders its own instances.
    const CallableCustom::CompareLessFunc my_less = mine->get_compare_less_func();
    const CallableCustom::CompareLessFunc their_less = theirs->get_compare_less_func();
    if (my_less == their_less) {
        return my_less(mine, theirs);
    }
    return uintptr_t(my_less) < uintptr_t(their_less);
}

Callable::operator String() const {
    if (is_custom()) {
        return custom_callable->get_as_text();
    }
    if (is_null()) {
        // A null callable prints as "null::null"; a live target prints its class name, as in
        // "Node::ready" for a Node target with method ready.
        return "null::null";
    }
    Object *object = get_object();
    if (object == nullptr) {
        return "null::" + String(method_name);
    }
    return String(object->get_class_name()) + "::" + String(method_name);
}

// CallableCustom.

CallableCustom::CallableCustom() {
    // Starts the count owned by the first wrapping Callable; later copies add to it through ref().
    reference_count.init();
}

bool CallableCustom::is_valid() const {
    // Base validity test: the custom's object id must be valid and its object must still exist in
    // ObjectDB.
    const ObjectID id = get_object();
    return id.is_valid() && ObjectDB::get_instance(id) != nullptr;
}

StringName CallableCustom::get_method() const {
    // The base version has no name to give, so it prints an error and returns an empty StringName.
    ERR_FAIL_V_MSG(StringName(), "Can't get method on CallableCustom \"" + get_as_text() + "\".");
}

Error CallableCustom::rpc(int, const Variant **, int, Callable::CallError &r_call_error) const {
    // By default a custom cannot be sent as an RPC and reports method not found.
    r_call_error = Callable::CallError{Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND, 0, 0};
    return ERR_UNCONFIGURED;
}

const Callable *CallableCustom::get_base_comparator() const {
    return nullptr;
}

// The base reports an unknown argument count: the flag is set false and the count is 0.
int CallableCustom::get_argument_count(bool &r_is_valid) const {
    r_is_valid = false;
    return 0;
}

int CallableCustom::get_bound_arguments_count() const {
    return 0;
}

void CallableCustom::get_bound_arguments(Vector<Variant> &r_arguments) const {
    r_arguments.clear();
}

int CallableCustom::get_unbound_arguments_count() const {
    return 0;
}

// Signal.

Signal::Signal(const Object *p_object, const StringName &p_name) {
    // A null object makes the constructor return early, leaving target_id and signal_name at their
    // defaults.
    ERR_FAIL_NULL_MSG(p_object, "Object argument to Signal constructor must be non-null.");
    target_id = p_object->get_instance_id();
    signal_name = p_name;
}

Signal::Signal(ObjectID p_object, const StringName &p_name) : signal_name(p_name), target_id(p_object) {}

Error Signal::emit(const Variant **p_arguments, int p_argcount) const {
    Object *obj = get_object();
    // A missing object gives ERR_INVALID_DATA here with no error message, whereas connect prints
    // an error and returns ERR_UNCONFIGURED.
    if (obj == nullptr) {
        return ERR_INVALID_DATA;
    }
    return obj->emit_signalp(signal_name, p_arguments, p_argcount);
}

Error Signal::connect(const Callable &p_callable, uint32_t p_flags) {
    Object *obj = get_object();
    ERR_FAIL_NULL_V(obj, ERR_UNCONFIGURED);
    return obj->connect(signal_name, p_callable, p_flags);
}

void Signal::disconnect(const Callable &p_callable) {
    Object *obj = get_object();
    ERR_FAIL_NULL(obj);
    obj->disconnect(signal_name, p_callable);
}

bool Signal::is_connected(const Callable &p_callable) const {
    Object *obj = get_object();
    ERR_FAIL_NULL_V(obj, false);
    return obj->is_connected(signal_name, p_callable);
}

bool Signal::has_connections() const {
    Object *obj = get_object();
    ERR_FAIL_NULL_V(obj, false);
    return obj->has_connections(signal_name);
}

Array Signal::get_connections() const {
    Array connections;
    Object *obj = get_object();
    // A missing object yields an empty array without printing, unlike the other connection
    // queries.
    if (obj == nullptr) {
        return connections;
    }
    List<Object::Connection> list;
    obj->get_signal_connection_list(signal_name, &list);
    for (const Object::Connection &connection : list) {
        connections.push_back(connection);
    }
    return connections;
}

Object *Signal::get_object() const {
    return target_id.is_null() ? nullptr : ObjectDB::get_instance(target_id);
}

bool Signal::operator==(const Signal &p_signal) const {
    return target_id == p_signal.target_id && signal_name == p_signal.signal_name;
}

bool Signal::operator!=(const Signal &p_signal) const {
    return !(*this == p_signal);
}

bool Signal::operator<(const Signal &p_signal) const {
    // Orders by object id first, then by the name's data_unique_pointer() address, as Callable
    // does for standard callables.
    if (target_id != p_signal.target_id) {
        return uint64_t(target_id) < uint64_t(p_signal.target_id);
    }
    return uintptr_t(signal_name.data_unique_pointer()) < uintptr_t(p_signal.signal_name.data_unique_pointer());
}

Signal::operator String() const {
    Object *object = get_object();
    if (object == nullptr) {
        return "null::[signal]" + String(signal_name);
    }
    return String(object->get_class_name()) + "::[signal]" + String(signal_name);
}

// CallableComparator.

bool CallableComparator::operator()(const Variant &p_l, const Variant &p_r) const {
    const Variant *pair[2] = {&p_l, &p_r};
    Callable::CallError err;
    Variant verdict;
    func->callp(pair, 2, verdict, err);
    // If the comparator call fails, the error is printed and false is returned, so that pair
    // counts as not ordered; otherwise the result is booleanized.
    ERR_FAIL_COND_V_MSG(err.error != Callable::CallError::CALL_OK, false,
                        "Error calling compare method: " + Variant::get_callable_error_text(*func, pair, 2, err));
    return verdict.booleanize();
}
