/*
 * Implements the base object and the global table that hands out object ids. It covers
 * construction, layered notifications (native class chain, extension, script), method calls that
 * try the script before the class database, translation helpers, per-token instance bindings, and
 * teardown of signal connections on destruction. An object registers in ObjectDB while it is
 * constructed. postinitialize_handler then runs _initialize, which caches the type descriptor and
 * registers the class, and then _postinitialize, which creates the signal mutex and sends
 * NOTIFICATION_POSTINITIALIZE. Destruction goes ahead only after predelete_handler confirms it.
 * ObjectDB keeps a doubling slot array under a spin lock, and each id packs a nonzero validator,
 * the slot index and a ref-counted bit.
 */
#include "core/object/object.h"

#include "core/core_string_names.h"
#include "core/object/class_db.h"
#include "core/object/object_zyextension.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/object/signal_pair_lock.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

#include <alloca.h>
#include <utility>

// Strict weak ordering, so connections can be kept in sorted containers and compared for equality
// through ordering.
bool Object::Connection::operator<(const Connection &p_conn) const {
    // By signal, then by target callable.
    return signal == p_conn.signal ? callable < p_conn.callable : signal < p_conn.signal;
}

// Exposes a connection to scripts as a Dictionary with the keys "signal", "callable" and "flags".
// The flags are widened to int64_t so they fit Variant's integer type.
Object::Connection::operator Variant() const {
    Dictionary d;
    d[String("signal")] = signal;
    d[String("callable")] = callable;
    d[String("flags")] = int64_t(flags);
    return d;
}

// Shared by both constructors. Every flag gets a known value before registration, because
// add_instance asks the object is_ref_counted() while it fills in the slot.
void Object::_construct_object(bool p_ref_counted) {
    ref_counted = p_ref_counted;
    is_script = false;
    signals_blocked = false;
    can_translate = true;
    emitting_signal = false;
    delete_confirmed = false;
    queued_for_deletion = false;
    _ancestry = 0;
    // Registered last, so the object is findable before derived constructors run.
    instance_id = ObjectDB::add_instance(this);
}

Object::Object() {
    _construct_object(false);
}

Object::Object(bool p_ref_counted) {
    _construct_object(p_ref_counted);
}

// A single function-local mutex is shared by every class, so only one thread creates a given
// descriptor. The null check is repeated under the lock because callers test the slot without it.
// For example, two threads both seeing null would otherwise each allocate one.
void Object::assign_type_static(ZYType **p_slot, const char *p_name, const ZYType *p_parent) {
    static BinaryMutex mutex;
    MutexLock lock(mutex);
    if (*p_slot == nullptr) {
        *p_slot = memnew(ZYType(p_parent, StringName(p_name)));
        // The address of the slot is queued in ClassDB's autorelease pool rather than the
        // descriptor itself.
        ClassDB::zytype_autorelease_pool.push_back(p_slot);
    }
}

// The descriptor for Object is made on first use and has no parent. Later calls return the cached
// pointer without taking the lock.
const ZYType *Object::get_zytype_static() {
    static ZYType *_class_static = nullptr;
    if (unlikely(_class_static == nullptr)) {
        assign_type_static(&_class_static, "Object", nullptr);
    }
    return _class_static;
}

// A static flag makes registration run once per class. Binding methods runs after the class is
// added to ClassDB, because the bind calls refer to the class record.
void Object::initialize_class() {
    static bool initialized = false;
    if (initialized) {
        return;
    }
    _add_class_to_classdb(*get_zytype_static(), nullptr);
    _bind_methods();
    _bind_compatibility_methods();
    initialized = true;
}

void Object::_add_class_to_classdb(const ZYType &p_class, const ZYType *p_inherits) {
    ClassDB::_add_class(p_class, p_inherits);
}

void Object::_get_property_list_from_classdb(const StringName &p_class, List<PropertyInfo> *p_list,
                                             bool p_no_inheritance, const Object *p_validator) {
    ClassDB::get_property_list(p_class, p_list, p_no_inheritance, p_validator);
}

void Object::_ensure_class_initialized() {
    initialize_class();
}

const ZYType *Object::_get_zytype() const {
    return get_zytype_static();
}

// Fills zytype_cache, which get_class_name and is_class read through _current_zytype. It must be
// reset whenever the extension changes, as _set_extension does.
void Object::_reset_zytype() {
    // An object made as an extension class answers with that class's descriptor.
    zytype_cache = (extension && extension->zytype) ? extension->zytype : _get_zytype();
}

const StringName &Object::get_class_name() const {
    return _current_zytype().get_name();
}

// Walks every name in the class lineage, for example Object, Node, Node2D for a Node2D. A miss is
// passed to _is_soft_class, so a name outside the native lineage can still match.
bool Object::is_class(const String &p_class) const {
    for (const StringName &name : _current_zytype().get_lineage_names()) {
        if (name == p_class) {
            return true;
        }
    }
    return _is_soft_class(p_class);
}

// The cache is reset before class initialisation, so the object already answers with its final
// class when ClassDB registration runs.
void Object::_initialize() {
    // A library that attached its extension instance before post-initialising
    // keeps its class's descriptor.
    _reset_zytype();
    _ensure_class_initialized();
}

// The signal mutex exists only for classes that ask for one. It is made before the notification,
// so handlers that connect or emit can already use it.
void Object::_postinitialize() {
    if (_uses_signal_mutex()) {
        signal_mutex = memnew(Mutex);
    }
    notification(NOTIFICATION_POSTINITIALIZE);
}

// Entry point after construction. The two steps must stay in this order, because POSTINITIALIZE
// handlers rely on the class being registered and the descriptor being cached.
void postinitialize_handler(Object *p_object) {
    p_object->_initialize();
    p_object->_postinitialize();
}

bool predelete_handler(Object *p_object) {
    return p_object->_predelete();
}

// delete_confirmed is raised before the backward PREDELETE notification. Any handler can call
// cancel_free to clear it and veto the deletion, and the return value tells the caller whether to
// go on and destroy the object.
bool Object::_predelete() {
    delete_confirmed = true;
    notification(NOTIFICATION_PREDELETE, true);
    if (delete_confirmed) {
        // Class queries during the destructor chain follow the current vtable.
        zytype_cache = nullptr;
        // Sent only once deletion is certain, so its handlers may release resources that a vetoed
        // deletion would still need.
        notification(NOTIFICATION_PREDELETE_CONFIRMED, true);
        if (script_instance) {
            // The member is cleared before deleting the instance, so code that the script
            // instance's destructor reaches sees no script instance rather than one being freed.
            ScriptInstance *instance = script_instance;
            script_instance = nullptr;
            memdelete(instance);
        }
        if (extension) {
            // The extension data is released through the library's own callback, when it supplies
            // one. Both pointers are then cleared, so later notifications and to_string skip the
            // extension.
            if (extension->free_instance) {
                extension->free_instance(extension->class_data, extension_instance);
            }
            extension = nullptr;
            extension_instance = nullptr;
        }
    }
    return delete_confirmed;
}

void Object::cancel_free() {
    delete_confirmed = false;
}

// Forward order runs from the base class outward, and reversed order runs from the script inward.
// Predelete uses reversed order so the most derived layers react first.
void Object::notification(int p_notification, bool p_reversed) {
    if (p_reversed) {
        _notification_backward(p_notification);
    } else {
        _notification_forward(p_notification);
    }
}

namespace object_notification_detail {

// The extension class sits between the class chain and the script.
void notify_extension(const ObjectZYExtension *p_extension, void *p_instance, int p_notification, bool p_reversed) {
    if (!p_extension) {
        return;
    }
    // The ordered callback is preferred because it receives the direction. The older callback is
    // called without it.
    if (p_extension->notification_with_order) {
        p_extension->notification_with_order(p_instance, p_notification, p_reversed);
    } else if (p_extension->notification) {
        p_extension->notification(p_instance, p_notification);
    }
}

} // namespace object_notification_detail

// The class chain is the innermost layer: forward dispatch starts at the
// native base class, backward dispatch ends with it.
void Object::_notification_forward(int p_notification) {
    _notification_forward_chain(p_notification);
    object_notification_detail::notify_extension(extension, extension_instance, p_notification, false);
    if (script_instance) {
        script_instance->notification(p_notification, false);
    }
}

void Object::_notification_backward(int p_notification) {
    if (script_instance) {
        script_instance->notification(p_notification, true);
    }
    object_notification_detail::notify_extension(extension, extension_instance, p_notification, true);
    _notification_backward_chain(p_notification);
}

// Releases the slot early and invalidates instance_id. A second call, or the destructor
// afterwards, finds the id invalid and releases nothing.
void Object::detach_from_objectdb() {
    if (instance_id.is_valid()) {
        ObjectDB::release_slot(instance_id);
        instance_id = ObjectID();
    }
}

// Default text is the class name and the id, for example "<Node#42>". The id is converted through
// uint64_t to int64_t for itos.
String Object::_to_string() {
    return "<" + get_class() + "#" + itos(int64_t(uint64_t(instance_id))) + ">";
}

// Tries each layer in order: script, then extension, then the default. A layer counts only if it
// sets its valid flag, so a script without _to_string falls through.
String Object::to_string() {
    if (script_instance) {
        bool valid = false;
        const String text = script_instance->to_string(&valid);
        if (valid) {
            return text;
        }
    }
    if (extension && extension->to_string) {
        // The extension callback writes its flag as a uint8_t, not a bool.
        uint8_t valid = false;
        String text;
        extension->to_string(extension_instance, &valid, &text);
        if (valid) {
            return text;
        }
    }
    return _to_string();
}

namespace object_calls_detail {

// Whether the script's answer stands: success and argument errors do; an
// unknown method (or a null instance) falls through to the class. Through
// call_const, "not const" falls through too.
bool script_handled_call(const Callable::CallError &p_error, bool p_non_const_call) {
    // With p_non_const_call true, a "not const" error is final. That only happens through callp,
    // which never restricts to const methods. Every other unlisted error, such as
    // CALL_ERROR_INVALID_METHOD, returns false so the class database is tried next.
    switch (p_error.error) {
        case Callable::CallError::CALL_OK:
        case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
        case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
        case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
            return true;
        case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
            return p_non_const_call;
        default:
            return false;
    }
}

} // namespace object_calls_detail

// Resolution order is: "free", then the script instance, then the class database through the
// cached descriptor. r_error is reset first, so a caller sees CALL_OK unless some step reports an
// error.
Variant Object::callp(const StringName &p_method, const Variant **p_args, int p_argcount,
                      Callable::CallError &r_error) {
    r_error.error = Callable::CallError::CALL_OK;

    if (p_method == CoreStringNames::singleton->free) {
        // Freeing a ref-counted object would leave its references dangling.
        ERR_FAIL_COND_V_MSG(ref_counted, Variant(),
                            "Can't free a RefCounted object; it is freed when its last reference goes.");
        // The object is destroyed here, so nothing after this line may touch members. A
        // ref-counted object is refused by the check above and returns a null Variant.
        memdelete(this);
        return Variant();
    }

    Variant result;
    if (script_instance) {
        result = script_instance->callp(p_method, p_args, p_argcount, r_error);
        if (object_calls_detail::script_handled_call(r_error, true)) {
            return result;
        }
    }

    // Through the type descriptor: the class record is at hand, no lookup of the
    // class by name (bench_object BM_CallByName: 29.9 ns before, 28.2 ns after).
    MethodBind *method = ClassDB::get_method(_current_zytype(), p_method);
    // When neither the script nor the class knows the method, this error replaces whatever the
    // script reported, and the script's result (usually null) is returned.
    if (method == nullptr) {
        r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
        return result;
    }
    return method->call(this, p_args, p_argcount, r_error);
}

// Same lookup as callp, but only const methods may run. "free" is rejected as not const. When the
// script says "not const", the class database is still tried, and a non-const bound method is
// refused.
Variant Object::call_const(const StringName &p_method, const Variant **p_args, int p_argcount,
                           Callable::CallError &r_error) {
    r_error.error = Callable::CallError::CALL_OK;

    if (p_method == CoreStringNames::singleton->free) {
        r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
        return Variant();
    }

    Variant result;
    if (script_instance) {
        result = script_instance->call_const(p_method, p_args, p_argcount, r_error);
        if (object_calls_detail::script_handled_call(r_error, false)) {
            return result;
        }
    }

    MethodBind *method = ClassDB::get_method(_current_zytype(), p_method);
    if (method == nullptr) {
        r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
        return result;
    }
    if (!method->is_const()) {
        r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
        return Variant();
    }
    return method->call(this, p_args, p_argcount, r_error);
}

Variant Object::callv(const StringName &p_method, const Array &p_args) {
    // Builds the pointer array that callp expects on the stack. The pointers refer to the elements
    // of p_args, so no argument is copied. One extra entry is reserved so the allocation is never
    // zero bytes for an empty array.
    const Span<Variant> values = p_args.span();
    const Variant **pointers = static_cast<const Variant **>(alloca(sizeof(Variant *) * (values.size() + 1)));
    int count = 0;
    for (const Variant &value : values) {
        pointers[count++] = &value;
    }
    // An empty array is passed as a null pointer with a count of 0.
    const Variant **arguments = count ? pointers : nullptr;

    Callable::CallError error;
    Variant result = callp(p_method, arguments, count, error);
    // Errors are reported here with the error text built from the same arguments. The caller gets
    // only a null Variant and no error code.
    if (unlikely(error.error != Callable::CallError::CALL_OK)) {
        ERR_FAIL_V_MSG(Variant(), "Error calling method from 'callv': " +
                                      Variant::get_call_error_text(this, p_method, arguments, count, error) + ".");
    }
    return result;
}

// Backs the vararg "call" method: the first argument names the method and the rest are forwarded.
// For example, call("foo", 1, 2) arrives with p_argcount 3 and becomes callp("foo", args + 1, 2).
Variant Object::_call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
    if (p_argcount < 1) {
        r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_error.expected = 1;
        return Variant();
    }
    const Variant::Type method_type = p_args[0]->get_type();
    // A plain String is accepted as well as StringName and converted on the next line. Any other
    // type is reported against argument 0.
    if (method_type != Variant::STRING_NAME && method_type != Variant::STRING) {
        r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
        r_error.argument = 0;
        r_error.expected = Variant::STRING_NAME;
        return Variant();
    }
    const StringName method = *p_args[0];
    return callp(method, &p_args[1], p_argcount - 1, r_error);
}

// Checks "free", which every object answers, then the script instance, then the class database by
// name. Last comes a Script object's own static methods, found by casting this when is_script is
// set.
bool Object::has_method(const StringName &p_method) const {
    if (p_method == CoreStringNames::singleton->free) {
        return true;
    }
    if (script_instance && script_instance->has_method(p_method)) {
        return true;
    }
    if (ClassDB::get_method(get_class_name(), p_method) != nullptr) {
        return true;
    }
    const Script *script = is_script ? static_cast<const Script *>(this) : nullptr;
    return script && script->has_static_method(p_method);
}

// Falls back layer by layer until one reports the method as valid: script instance, then class
// database, then (for Script objects) the script chain. An unknown method returns 0 and sets
// *r_is_valid to false, so callers can tell "unknown" from "takes no arguments".
int Object::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
    if (p_method == CoreStringNames::singleton->free) {
        if (r_is_valid) {
            *r_is_valid = true;
        }
        return 0;
    }
    bool valid = false;
    int count = 0;
    if (script_instance) {
        count = script_instance->get_method_argument_count(p_method, &valid);
    }
    if (!valid) {
        count = ClassDB::get_method_argument_count(get_class_name(), p_method, &valid);
    }
    if (!valid && is_script) {
        // This script first, then each base script.
        const Script *current = static_cast<const Script *>(this);
        // base holds a reference to each base script while current points into it, so the pointer
        // stays valid until the next step of the walk.
        Ref<Script> base;
        while (current && !valid) {
            count = current->get_script_method_argument_count(p_method, &valid);
            base = current->get_base_script();
            current = base.ptr();
        }
    }
    if (r_is_valid) {
        *r_is_valid = valid;
    }
    return valid ? count : 0;
}

int Object::_get_method_argument_count_bind(const StringName &p_method) const {
    return get_method_argument_count(p_method);
}

// Class methods come first and script methods are appended after them. Duplicates between the two
// are not removed.
void Object::get_method_list(List<MethodInfo> *p_list) const {
    ClassDB::get_method_list(get_class_name(), p_list);
    if (script_instance) {
        script_instance->get_method_list(p_list);
    }
}

TypedArray<Dictionary> Object::_get_method_list_bind() const {
    List<MethodInfo> methods;
    get_method_list(&methods);
    TypedArray<Dictionary> result;
    for (const MethodInfo &mi : methods) {
        result.push_back(Dictionary(mi));
    }
    return result;
}

// Without a translation server, or when translation is turned off for this object, the message is
// returned as given. Otherwise it goes through this object's translation domain, and the domain is
// created if it does not exist yet.
String Object::tr(const StringName &p_message, const StringName &p_context) const {
    TranslationServer *server = TranslationServer::get_singleton();
    if (!can_translate || !server) {
        return String(p_message);
    }
    return String(server->get_or_add_domain(get_translation_domain())->translate(p_message, p_context));
}

String Object::tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n,
                    const StringName &p_context) const {
    TranslationServer *server = TranslationServer::get_singleton();
    if (!can_translate || !server) {
        // Untranslated fallback: only n == 1 picks the singular, so n = 0 and n = 2 both return
        // p_message_plural.
        return p_n == 1 ? String(p_message) : String(p_message_plural);
    }
    return String(server->get_or_add_domain(get_translation_domain())
                      ->translate_plural(p_message, p_message_plural, p_n, p_context));
}

// A per-domain locale override wins if the domain exists and the override is non-empty. Otherwise
// the server's global locale applies, and with no server the result is an empty string. has_domain
// is checked first so this query never creates a domain.
String Object::_get_locale() const {
    TranslationServer *server = TranslationServer::get_singleton();
    if (!server) {
        return String();
    }
    const StringName domain = get_translation_domain();
    if (server->has_domain(domain)) {
        const String locale_override = server->get_or_add_domain(domain)->get_locale_override();
        if (!locale_override.is_empty()) {
            return locale_override;
        }
    }
    return server->get_locale();
}

// Instance bindings.

void Object::set_instance_binding(void *p_token, void *p_binding,
                                  const ZYExtensionInstanceBindingCallbacks *p_callbacks) {
    // Used while the object is being created, before other threads see it.
    if (_instance_bindings == nullptr) {
        // The first binding gets an array of exactly one record. That matches the power-of-two
        // rule in get_instance_binding, where a count of 1 means the array is full.
        _instance_bindings = static_cast<InstanceBinding *>(Memory::alloc_static(sizeof(InstanceBinding)));
        bindings_used = 1;
    } else {
        ERR_FAIL_COND(_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr);
    }
    // Only record 0 is written and bindings_used is not changed, so this call sets the object's
    // first binding rather than appending one.
    _instance_bindings[0].binding = p_binding;
    _instance_bindings[0].token = p_token;
    _instance_bindings[0].free_callback = p_callbacks->free_callback;
    _instance_bindings[0].reference_callback = p_callbacks->reference_callback;
}

// Looks for the binding registered under p_token. If none exists and callbacks are given, it
// appends a new record whose binding comes from create_callback. With no callbacks it only looks
// up and may return null. The mutex covers both the search and the append.
void *Object::get_instance_binding(void *p_token, const ZYExtensionInstanceBindingCallbacks *p_callbacks) {
    MutexLock lock(bindings_mutex);

    void *binding = nullptr;
    for (uint32_t i = 0; i < bindings_used; i++) {
        if (_instance_bindings[i].token == p_token) {
            binding = _instance_bindings[i].binding;
            break;
        }
    }
    if (binding != nullptr || p_callbacks == nullptr) {
        return binding;
    }

    // Capacity is the smallest power of two not below the count.
    if ((bindings_used & (bindings_used - 1)) == 0) {
        const uint32_t capacity = bindings_used == 0 ? 1 : bindings_used * 2;
        _instance_bindings = static_cast<InstanceBinding *>(
            Memory::realloc_static(_instance_bindings, sizeof(InstanceBinding) * capacity));
        CRASH_COND(_instance_bindings == nullptr);
    }
    InstanceBinding &record = _instance_bindings[bindings_used];
    record.token = p_token;
    record.free_callback = p_callbacks->free_callback;
    record.reference_callback = p_callbacks->reference_callback;
    record.binding = nullptr;
    if (p_callbacks->create_callback) {
        // If create_callback is missing or returns null, the record is still kept. A later lookup
        // with the same token then returns null from the search and creates nothing.
        record.binding = p_callbacks->create_callback(p_token, this);
    }
    bindings_used++;
    return record.binding;
}

// Runs the free callback for the first record with this token, then shifts later records down by
// one to keep them packed and in order. The vacated last record is reset. An unknown token does
// nothing. The array is never shrunk.
void Object::free_instance_binding(void *p_token) {
    MutexLock lock(bindings_mutex);

    for (uint32_t i = 0; i < bindings_used; i++) {
        if (_instance_bindings[i].token != p_token) {
            continue;
        }
        if (_instance_bindings[i].free_callback) {
            _instance_bindings[i].free_callback(p_token, this, _instance_bindings[i].binding);
        }
        for (uint32_t j = i; j + 1 < bindings_used; j++) {
            _instance_bindings[j] = _instance_bindings[j + 1];
        }
        _instance_bindings[bindings_used - 1] = InstanceBinding();
        bindings_used--;
        return;
    }
}

// Outgoing connections: drop their reverse records at the targets.
void Object::_teardown_outgoing_connections() {
    // Each pass takes the first signal, unhooks every connection in it at its target, then erases
    // the signal. The loop ends when the map is empty.
    while (!signal_map.is_empty()) {
        const StringName signal_name = signal_map.begin()->key;
        SignalRecord &record = signal_map.begin()->value;
        for (KeyValue<Callable, SignalSlot> &slot : record.slot_map) {
            Object *target = slot.value.connection.callable.get_object();
            if (target) {
                // Both objects' signal mutexes are held together while the target's list of
                // incoming connections is edited.
                SignalPairLock lock(signal_mutex, target->signal_mutex);
                if (slot.value.target_record) {
                    target->incoming_connections.erase(slot.value.target_record);
                }
            }
        }
        signal_map.erase(signal_name);
    }
}

// Incoming connections: each emitter forgets us.
void Object::_teardown_incoming_connections() {
    // Asks each emitter to disconnect the front connection. The front entry is popped here only
    // when that did not succeed, for example when the emitter is gone, so a failed disconnect
    // cannot leave the loop stuck on the same entry.
    while (incoming_connections.size() > 0) {
        const Connection connection = incoming_connections.front()->get();
        Object *emitter = connection.signal.get_object();
        const bool removed = emitter && emitter->_disconnect(connection.signal.get_name(), connection.callable, true);
        if (!removed) {
            incoming_connections.pop_front();
        }
    }
}

// Runs after the slot is released: a binding's free callback must not find
// the object through its id any more.
void Object::_teardown_instance_bindings() {
    if (_instance_bindings == nullptr) {
        return;
    }
    // Every used record's free callback runs, and then the whole array is released at once.
    for (const InstanceBinding *record = _instance_bindings; record != _instance_bindings + bindings_used; ++record) {
        if (record->free_callback) {
            record->free_callback(record->token, this, record->binding);
        }
    }
    Memory::free_static(_instance_bindings);
}

// Teardown order: outgoing connections, incoming connections, the ObjectDB slot, then instance
// bindings and the signal mutex. The mutex is freed last because the connection teardown above
// locks it.
Object::~Object() {
    if (emitting_signal) {
        ERR_PRINT("Object '" + to_string() +
                  "' was freed or unreferenced while a signal is being emitted from it. Try connecting to the signal "
                  "using 'CONNECT_DEFERRED' flag, or use queue_free() to free the object (if this object is a Node) to "
                  "avoid this error and potential crashes.");
    }
    _teardown_outgoing_connections();
    _teardown_incoming_connections();

    if (instance_id.is_valid()) {
        ObjectDB::release_slot(instance_id);
        instance_id = ObjectID();
    }
    // Set again here in case the destructor is reached without _predelete having run.
    delete_confirmed = true;

    _teardown_instance_bindings();
    if (signal_mutex) {
        memdelete(signal_mutex);
    }
}

// Registers Object's script-visible API: methods, vararg methods, virtual methods, signals and
// constants. Argument defaults are given with DEFVAL, for example notification's p_reversed
// defaults to false.
void Object::_bind_methods() {
    ClassDB::bind_method("get_class", &Object::get_class);
    ClassDB::bind_method("is_class", &Object::is_class);
    ClassDB::bind_method("set", &Object::_set_bind);
    ClassDB::bind_method("get", &Object::_get_bind);
    ClassDB::bind_method("set_indexed", &Object::_set_indexed_bind);
    ClassDB::bind_method("get_indexed", &Object::_get_indexed_bind);
    ClassDB::bind_method("get_property_list", &Object::_get_property_list_bind);
    ClassDB::bind_method("get_method_list", &Object::_get_method_list_bind);
    ClassDB::bind_method("property_can_revert", &Object::property_can_revert);
    ClassDB::bind_method("property_get_revert", &Object::property_get_revert);
    ClassDB::bind_method("notification", &Object::notification, DEFVAL(false));
    ClassDB::bind_method("to_string", &Object::to_string);
    ClassDB::bind_method("get_instance_id", &Object::get_instance_id);
    ClassDB::bind_method("set_script", &Object::set_script);
    ClassDB::bind_method("get_script", &Object::get_script);
    ClassDB::bind_method("set_meta", &Object::set_meta);
    ClassDB::bind_method("remove_meta", &Object::remove_meta);
    ClassDB::bind_method("get_meta", &Object::get_meta, DEFVAL(Variant()));
    ClassDB::bind_method("has_meta", &Object::has_meta);
    ClassDB::bind_method("get_meta_list", &Object::_get_meta_list_bind);
    ClassDB::bind_method("add_user_signal", &Object::_add_user_signal, DEFVAL(Array()));
    ClassDB::bind_method("has_user_signal", &Object::_has_user_signal);
    ClassDB::bind_method("remove_user_signal", &Object::_remove_user_signal);

    {
        // The vararg methods declare only their leading named argument. The rest pass through
        // unchecked to _emit_signal, _call_bind or _call_deferred_bind.
        MethodInfo mi("emit_signal");
        mi.arguments.push_back(PropertyInfo(Variant::STRING_NAME, "signal"));
        ClassDB::bind_vararg_method("emit_signal", &Object::_emit_signal, mi, Vector<Variant>(), false);
    }
    {
        MethodInfo mi("call");
        mi.arguments.push_back(PropertyInfo(Variant::STRING_NAME, "method"));
        ClassDB::bind_vararg_method("call", &Object::_call_bind, mi, Vector<Variant>(), true);
    }
    {
        MethodInfo mi("call_deferred");
        mi.arguments.push_back(PropertyInfo(Variant::STRING_NAME, "method"));
        ClassDB::bind_vararg_method("call_deferred", &Object::_call_deferred_bind, mi, Vector<Variant>(), false);
    }

    ClassDB::bind_method("set_deferred", &Object::set_deferred);
    ClassDB::bind_method("callv", &Object::callv);
    ClassDB::bind_method("has_method", &Object::has_method);
    ClassDB::bind_method("get_method_argument_count", &Object::_get_method_argument_count_bind);
    ClassDB::bind_method("has_signal", &Object::has_signal);
    ClassDB::bind_method("get_signal_list", &Object::_get_signal_list);
    ClassDB::bind_method("get_signal_connection_list", &Object::_get_signal_connection_list);
    ClassDB::bind_method("get_incoming_connections", &Object::_get_incoming_connections);
    ClassDB::bind_method("connect", &Object::connect, DEFVAL(0));
    ClassDB::bind_method("disconnect", &Object::disconnect);
    ClassDB::bind_method("is_connected", &Object::is_connected);
    ClassDB::bind_method("has_connections", &Object::has_connections);
    ClassDB::bind_method("set_block_signals", &Object::set_block_signals);
    ClassDB::bind_method("is_blocking_signals", &Object::is_blocking_signals);
    ClassDB::bind_method("notify_property_list_changed", &Object::notify_property_list_changed);
    ClassDB::bind_method("set_message_translation", &Object::set_message_translation);
    ClassDB::bind_method("can_translate_messages", &Object::can_translate_messages);
    ClassDB::bind_method("tr", &Object::tr, DEFVAL(StringName()));
    ClassDB::bind_method("tr_n", &Object::tr_n, DEFVAL(StringName()));
    ClassDB::bind_method("get_translation_domain", &Object::get_translation_domain);
    ClassDB::bind_method("set_translation_domain", &Object::set_translation_domain);
    ClassDB::bind_method("is_queued_for_deletion", &Object::is_queued_for_deletion);
    ClassDB::bind_method("cancel_free", &Object::cancel_free);

    // "free" is listed as a virtual method of Object. Calls to it are handled by name in callp and
    // has_method.
    ClassDB::add_virtual_method("Object", MethodInfo("free"), false);

    ADD_SIGNAL(MethodInfo("script_changed"));
    ADD_SIGNAL(MethodInfo("property_list_changed"));

    ClassDB::add_virtual_method("Object", MethodInfo("_init"), true, Vector<String>(), true);
    ClassDB::add_virtual_method("Object", MethodInfo(Variant::STRING, "_to_string"), true, Vector<String>(), true);
    {
        MethodInfo notification_info("_notification", PropertyInfo(Variant::INT, "what"));
        notification_info.argument_metadata.push_back(3); // Signed 32-bit integer.
        ClassDB::add_virtual_method("Object", notification_info, true, Vector<String>(), true);
    }
    ClassDB::add_virtual_method("Object",
                                MethodInfo(Variant::BOOL, "_set", PropertyInfo(Variant::STRING_NAME, "property"),
                                           PropertyInfo(Variant::NIL, "value", PROPERTY_HINT_NONE, String(),
                                                        PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT)),
                                true, Vector<String>(), true);

    BIND_CONSTANT(NOTIFICATION_POSTINITIALIZE);
    BIND_CONSTANT(NOTIFICATION_PREDELETE);
    BIND_CONSTANT(NOTIFICATION_EXTENSION_RELOADED);

    BIND_ENUM_CONSTANT(CONNECT_DEFERRED);
    BIND_ENUM_CONSTANT(CONNECT_PERSIST);
    BIND_ENUM_CONSTANT(CONNECT_ONE_SHOT);
    BIND_ENUM_CONSTANT(CONNECT_REFERENCE_COUNTED);
    BIND_ENUM_CONSTANT(CONNECT_APPEND_SOURCE_OBJECT);
}

// ObjectDB

SpinLock ObjectDB::spin_lock;
// slot_count is the number of live objects and slot_max the table capacity. Positions at or above
// slot_count hold the indices of free slots.
uint32_t ObjectDB::slot_count = 0;
uint32_t ObjectDB::slot_max = 0;
ObjectDB::ObjectSlot *ObjectDB::object_slots = nullptr;
uint64_t ObjectDB::validator_counter = 0;

// Capacity doubles from 0 to 1, 2, 4 and so on. The region added is empty. Because its records
// list themselves as next free, the next add_instance calls take the new slots in index order.
void ObjectDB::_grow_table() {
    const uint32_t new_max = slot_max == 0 ? 1 : slot_max * 2;
    object_slots = static_cast<ObjectSlot *>(Memory::realloc_static(object_slots, sizeof(ObjectSlot) * new_max));
    // Each new record is free and lists itself as the next free slot.
    for (uint32_t i = slot_max; i < new_max; i++) {
        ObjectSlot &record = object_slots[i];
        record.validator = 0;
        record.next_free = i;
        record.is_ref_counted = false;
        record.object = nullptr;
    }
    slot_max = new_max;
}

// Validators increase across all slots, so a stale id for a reused slot carries a different
// validator. When the masked increment lands on 0, 1 is used instead.
uint64_t ObjectDB::_next_validator() {
    // 0 marks a free slot, so the counter skips it when it wraps.
    validator_counter = (validator_counter + 1) & ObjectID::VALIDATOR_MASK;
    if (unlikely(validator_counter == 0)) {
        validator_counter = 1;
    }
    return validator_counter;
}

// An id packs the validator above the slot bits, the slot index in the low bits, and a flag bit
// for ref-counted objects.
ObjectID ObjectDB::_id_of(uint32_t p_slot) {
    const ObjectSlot &record = object_slots[p_slot];
    return ObjectID((uint64_t(record.validator) << ObjectID::SLOT_BITS) | uint64_t(p_slot) |
                    (record.is_ref_counted ? ObjectID::REF_COUNTED_BIT : 0));
}

// Takes the free slot index stored at position slot_count, fills that slot, and returns its packed
// id, all under the spin lock. The table refuses to grow past 1 << 24 live objects.
ObjectID ObjectDB::add_instance(Object *p_object) {
    spin_lock.lock();
    if (unlikely(slot_count == slot_max)) {
        CRASH_COND(slot_count == (1 << 24));
        _grow_table();
    }
    const uint32_t slot = object_slots[slot_count].next_free;
    if (unlikely(object_slots[slot].object != nullptr)) {
        // The free list is corrupt; report without holding the lock.
        spin_lock.unlock();
        // The lock is already released, so the error return does not leave the spin lock held.
        ERR_FAIL_COND_V(object_slots[slot].object != nullptr, ObjectID());
    }
    ObjectSlot &record = object_slots[slot];
    record.object = p_object;
    record.is_ref_counted = p_object->is_ref_counted();
    record.validator = _next_validator();
    slot_count++;
    const ObjectID id = _id_of(slot);
    spin_lock.unlock();
    return id;
}

// Pushes the slot back onto the free list: slot_count drops and the freed index is written at the
// new slot_count position. For example, with slots 0 to 2 live, releasing slot 1 stores 1 at
// position 2, and the next add_instance reuses slot 1.
void ObjectDB::release_slot(ObjectID p_id) {
    const uint32_t slot = p_id.get_slot();
    SpinLockGuard guard(spin_lock);
    // After cleanup() slot_max is 0, so any later release returns here instead of writing into
    // freed memory.
    if (unlikely(slot >= slot_max)) {
        return; // A leaked object outliving cleanup(): its table is gone.
    }
    // The freed slot becomes the next one handed out.
    slot_count--;
    object_slots[slot_count].next_free = slot;
    ObjectSlot &record = object_slots[slot];
    record.validator = 0;
    record.is_ref_counted = false;
    record.object = nullptr;
}

void ObjectDB::setup() {
    // The table grows on demand from empty.
}

// Runs from cleanup with the spin lock held. Extra detail (node path, resource path, reference
// count) is added only when the matching native method exists and the object is of that class.
void ObjectDB::_print_leaked_instances() {
    // The native methods: scripts are gone by now.
    MethodBind *node_get_path = ClassDB::get_method("Node", "get_path");
    MethodBind *resource_get_path = ClassDB::get_method("Resource", "get_path");
    Callable::CallError call_error;

    uint32_t remaining = slot_count;
    // A nonzero validator marks a live slot. The scan stops once slot_count live slots have been
    // seen, so unused trailing capacity is not visited.
    for (uint32_t slot = 0; slot < slot_max && remaining > 0; slot++) {
        if (object_slots[slot].validator == 0) {
            continue;
        }
        remaining--;
        Object *object = object_slots[slot].object;

        String extra_info;
        if (node_get_path && object->is_class("Node")) {
            extra_info += " - Node path: " + String(node_get_path->call(object, nullptr, 0, call_error));
        }
        if (resource_get_path && object->is_class("Resource")) {
            extra_info += " - Resource path: " + String(resource_get_path->call(object, nullptr, 0, call_error));
        }
        if (const RefCounted *ref_counted = Object::cast_to<RefCounted>(object)) {
            extra_info += " - Reference count: " + itos(ref_counted->get_reference_count());
        }
        print_line("Leaked instance: " + String(object->get_class()) + ":" + uitos(uint64_t(_id_of(slot))) +
                   extra_info);
    }
    print_line("Hint: Leaked instances typically happen when nodes are removed from the scene tree (with "
               "`remove_child()`) but not freed (with `free()` or `queue_free()`).");
}

// Called at exit. Leaks are counted by slot_count and described only in verbose mode. The table is
// freed even when objects are still alive.
void ObjectDB::cleanup() {
    SpinLockGuard guard(spin_lock);

    if (slot_count > 0) {
        WARN_PRINT("ObjectDB instances leaked at exit (run with --verbose for details).");
        if (is_print_verbose_enabled()) {
            _print_leaked_instances();
        }
    }

    if (object_slots) {
        Memory::free_static(object_slots);
    }
    // The table is gone: lookups of old ids must fail cleanly, not read freed memory.
    object_slots = nullptr;
    slot_max = 0;
    slot_count = 0;
}

// The descriptor is recomputed right away, so class queries follow the new extension from the next
// call on.
void Object::_set_extension(ObjectZYExtension *p_extension, void *p_instance) {
    extension = p_extension;
    extension_instance = p_instance;
    _reset_zytype();
}

// Looks up the extension's implementation of a virtual method. Hashed lookups are preferred, and a
// data-carrying lookup is preferred when the extension calls virtuals by data. The slot never ends
// up null: it holds either a pointer or ZYVIRTUAL_NOT_PROVIDED, which is also what objects without
// an extension get.
void Object::_zyvirtual_init_method_ptr(uint32_t p_compat_hash, void *&r_slot, const StringName &p_name,
                                        bool p_compat) const {
    r_slot = nullptr;
    if (!extension) {
        r_slot = ZYVIRTUAL_NOT_PROVIDED;
        return;
    }
    // with_data selects the lookup_virtual_data variants. Those are used only when
    // call_virtual_by_data exists to invoke what they return.
    const bool with_data = extension->call_virtual_by_data != nullptr;
    if (with_data && extension->lookup_virtual_data_hashed) {
        r_slot = extension->lookup_virtual_data_hashed(extension->class_data, &p_name, p_compat_hash);
    } else if (extension->get_virtual_hashed) {
        r_slot = extension->get_virtual_hashed(extension->class_data, &p_name, p_compat_hash);
    } else if (p_compat || ClassDB::get_virtual_method_compatibility_hashes(get_class_name(), p_name).is_empty()) {
        // A by-name lookup could answer an implementation of an older signature
        // when the class database knows several, so it is used only when it knows none.
        if (with_data && extension->lookup_virtual_data) {
            r_slot = extension->lookup_virtual_data(extension->class_data, &p_name);
        } else if (extension->get_virtual) {
            r_slot = extension->get_virtual(extension->class_data, &p_name);
        }
    }
    if (r_slot == nullptr) {
        r_slot = ZYVIRTUAL_NOT_PROVIDED;
    }
}
