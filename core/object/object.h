/*
 * Declares the root object class of an engine's object model, the macros that give each derived
 * class its type descriptor, cast identity and hook chains, and the table that maps instance ids
 * to live objects. ZYCLASS writes, for each class, virtual "_chain" overrides that recurse into
 * the parent's chain and call the class's own _set, _get, _notification or other hook only when
 * the class declares one; this is decided at compile time by comparing the types of hook
 * addresses. Casts compare a per-class static address against is_class_ptr, which each class hands
 * on to its parent. ObjectDB issues ObjectIDs built from a slot index and a validator, so a lookup
 * with an id whose slot was freed or reused returns null. Each object also carries its signal
 * records, incoming connections, metadata, extension bindings and script instance.
 */
#pragma once

#include "core/error/error_macros.h"
#include "core/object/object_id.h"
#include "core/object/property_info.h"
#include "core/object/zy_type.h"
#include "core/os/mutex.h"
#include "core/os/spin_lock.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/typedefs.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <type_traits>

class Array;
template <typename T>
class TypedArray;
class ClassDB;
class NodePath;
class Dictionary;
class ObjectZYExtension;
class ScriptInstance;

// Callbacks with which a native extension library attaches its own wrapper
// ("binding") to an object.
typedef void *(*ZYExtensionInstanceBindingCreateCallback)(void *p_token, void *p_instance);
// Stored in InstanceBinding::free_callback next to the token, so a stored binding can later be
// released together with the token it was made for.
typedef void (*ZYExtensionInstanceBindingFreeCallback)(void *p_token, void *p_instance, void *p_binding);
typedef bool (*ZYExtensionInstanceBindingReferenceCallback)(void *p_token, void *p_binding, bool p_reference);

// Callback bundle handed to set_instance_binding and get_instance_binding. InstanceBinding stores
// only the free and reference callbacks, so create_callback is not kept with a binding once it
// exists.
struct ZYExtensionInstanceBindingCallbacks {
    ZYExtensionInstanceBindingCreateCallback create_callback = nullptr;
    ZYExtensionInstanceBindingFreeCallback free_callback = nullptr;
    ZYExtensionInstanceBindingReferenceCallback reference_callback = nullptr;
};

// True when a class declares its own hook `m_name` instead of inheriting it:
// the address of an inherited member has the type of the declaring base.
#define ZY_DECLARES_OWN(m_class, m_parent, m_name)                                                                     \
    (!std::is_same_v<decltype(m_class::_zy_hook##m_name()), decltype(m_parent::_zy_hook##m_name())>)

// Each class names the addresses of its hooks itself, because a derived
// class may not form member pointers to its parent's protected members.
#define ZY_HOOK_GETTERS(m_class)                                                                                       \
    static auto _zy_hook_set() {                                                                                       \
        return &m_class::_set;                                                                                         \
    }                                                                                                                  \
    static auto _zy_hook_get() {                                                                                       \
        return &m_class::_get;                                                                                         \
    }                                                                                                                  \
    static auto _zy_hook_get_property_list() {                                                                         \
        return &m_class::_get_property_list;                                                                           \
    }                                                                                                                  \
    static auto _zy_hook_validate_property() {                                                                         \
        return &m_class::_validate_property;                                                                           \
    }                                                                                                                  \
    static auto _zy_hook_property_can_revert() {                                                                       \
        return &m_class::_property_can_revert;                                                                         \
    }                                                                                                                  \
    static auto _zy_hook_property_get_revert() {                                                                       \
        return &m_class::_property_get_revert;                                                                         \
    }                                                                                                                  \
    static auto _zy_hook_notification() {                                                                              \
        return &m_class::_notification;                                                                                \
    }

// The address that identifies a class in casts, and the check along its parents.
#define ZY_CLASS_PTR_GLUE(m_inherits)                                                                                  \
    static void *get_class_ptr_static() {                                                                              \
        static int ptr;                                                                                                \
        return &ptr;                                                                                                   \
    }                                                                                                                  \
    virtual bool is_class_ptr(void *p_ptr) const override {                                                            \
        return p_ptr == get_class_ptr_static() || m_inherits::is_class_ptr(p_ptr);                                     \
    }

// Glue of a class that is not registered under its own name: it answers with its
// parent's class name and type, while casts and class checks still know it.
#define ZYSOFTCLASS(m_class, m_inherits)                                                                               \
public:                                                                                                                \
    typedef m_class self_type;                                                                                         \
    typedef m_inherits super_type;                                                                                     \
    ZY_CLASS_PTR_GLUE(m_inherits)                                                                                      \
                                                                                                                       \
protected:                                                                                                             \
    virtual bool _is_soft_class(const String &p_class) const override {                                                \
        return p_class == #m_class || m_inherits::_is_soft_class(p_class);                                             \
    }                                                                                                                  \
                                                                                                                       \
private:

// Class glue every engine class derived from Object carries.
#define ZYCLASS(m_class, m_inherits)                                                                                   \
private:                                                                                                               \
    friend class ::ClassDB;                                                                                            \
                                                                                                                       \
public:                                                                                                                \
    typedef m_class self_type;                                                                                         \
    typedef m_inherits super_type;                                                                                     \
    static const ZYType *get_zytype_static() {                                                                         \
        static ZYType *_class_static = nullptr;                                                                        \
        if (unlikely(_class_static == nullptr)) {                                                                      \
            Object::assign_type_static(&_class_static, #m_class, m_inherits::get_zytype_static());                     \
        }                                                                                                              \
        return _class_static;                                                                                          \
    }                                                                                                                  \
    static const StringName &get_class_static() {                                                                      \
        return get_zytype_static()->get_name();                                                                        \
    }                                                                                                                  \
    ZY_CLASS_PTR_GLUE(m_inherits)                                                                                      \
    static void initialize_class() {                                                                                   \
        static bool initialized = false;                                                                               \
        if (initialized) {                                                                                             \
            return;                                                                                                    \
        }                                                                                                              \
        m_inherits::initialize_class();                                                                                \
        Object::_add_class_to_classdb(*get_zytype_static(), m_inherits::get_zytype_static());                          \
        if (&m_class::_bind_methods != &m_inherits::_bind_methods) {                                                   \
            m_class::_bind_methods();                                                                                  \
        }                                                                                                              \
        if (&m_class::_bind_compatibility_methods != &m_inherits::_bind_compatibility_methods) {                       \
            m_class::_bind_compatibility_methods();                                                                    \
        }                                                                                                              \
        initialized = true;                                                                                            \
    }                                                                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    ZY_HOOK_GETTERS(m_class)                                                                                           \
    virtual void _ensure_class_initialized() override {                                                                \
        initialize_class();                                                                                            \
    }                                                                                                                  \
    virtual const ZYType *_get_zytype() const override {                                                               \
        return get_zytype_static();                                                                                    \
    }                                                                                                                  \
    virtual bool _set_chain(const StringName &p_name, const Variant &p_value) override {                               \
        if (m_inherits::_set_chain(p_name, p_value)) {                                                                 \
            return true;                                                                                               \
        }                                                                                                              \
        if constexpr (ZY_DECLARES_OWN(m_class, m_inherits, _set)) {                                                    \
            return m_class::_set(p_name, p_value);                                                                     \
        }                                                                                                              \
        return false;                                                                                                  \
    }                                                                                                                  \
    virtual bool _get_chain(const StringName &p_name, Variant &r_ret) const override {                                 \
        if constexpr (ZY_DECLARES_OWN(m_class, m_inherits, _get)) {                                                    \
            if (m_class::_get(p_name, r_ret)) {                                                                        \
                return true;                                                                                           \
            }                                                                                                          \
        }                                                                                                              \
        return m_inherits::_get_chain(p_name, r_ret);                                                                  \
    }                                                                                                                  \
    virtual void _get_property_list_chain(List<PropertyInfo> *p_list, bool p_reversed) const override {                \
        if (!p_reversed) {                                                                                             \
            m_inherits::_get_property_list_chain(p_list, p_reversed);                                                  \
        }                                                                                                              \
        p_list->push_back(PropertyInfo(Variant::NIL, String(get_class_static()), PROPERTY_HINT_NONE,                   \
                                       String(get_class_static()), PROPERTY_USAGE_CATEGORY));                          \
        Object::_get_property_list_from_classdb(get_class_static(), p_list, true, this);                               \
        if constexpr (ZY_DECLARES_OWN(m_class, m_inherits, _get_property_list)) {                                      \
            m_class::_get_property_list(p_list);                                                                       \
        }                                                                                                              \
        if (p_reversed) {                                                                                              \
            m_inherits::_get_property_list_chain(p_list, p_reversed);                                                  \
        }                                                                                                              \
    }                                                                                                                  \
    virtual void _validate_property_chain(PropertyInfo &p_property) const override {                                   \
        m_inherits::_validate_property_chain(p_property);                                                              \
        if constexpr (ZY_DECLARES_OWN(m_class, m_inherits, _validate_property)) {                                      \
            m_class::_validate_property(p_property);                                                                   \
        }                                                                                                              \
    }                                                                                                                  \
    virtual bool _property_can_revert_chain(const StringName &p_name) const override {                                 \
        if constexpr (ZY_DECLARES_OWN(m_class, m_inherits, _property_can_revert)) {                                    \
            if (m_class::_property_can_revert(p_name)) {                                                               \
                return true;                                                                                           \
            }                                                                                                          \
        }                                                                                                              \
        return m_inherits::_property_can_revert_chain(p_name);                                                         \
    }                                                                                                                  \
    virtual bool _property_get_revert_chain(const StringName &p_name, Variant &r_ret) const override {                 \
        if constexpr (ZY_DECLARES_OWN(m_class, m_inherits, _property_get_revert)) {                                    \
            if (m_class::_property_get_revert(p_name, r_ret)) {                                                        \
                return true;                                                                                           \
            }                                                                                                          \
        }                                                                                                              \
        return m_inherits::_property_get_revert_chain(p_name, r_ret);                                                  \
    }                                                                                                                  \
    virtual void _notification_forward_chain(int p_notification) override {                                            \
        m_inherits::_notification_forward_chain(p_notification);                                                       \
        if constexpr (ZY_DECLARES_OWN(m_class, m_inherits, _notification)) {                                           \
            m_class::_notification(p_notification);                                                                    \
        }                                                                                                              \
    }                                                                                                                  \
    virtual void _notification_backward_chain(int p_notification) override {                                           \
        if constexpr (ZY_DECLARES_OWN(m_class, m_inherits, _notification)) {                                           \
            m_class::_notification(p_notification);                                                                    \
        }                                                                                                              \
        m_inherits::_notification_backward_chain(p_notification);                                                      \
    }                                                                                                                  \
                                                                                                                       \
private:

// Root of the object model. It holds identity (instance id and ObjectDB slot), signal and
// connection bookkeeping, metadata, script and extension attachments, and the virtual "_chain"
// entry points that the ZYCLASS glue overrides in every derived class so that property, revert and
// notification handling visits each class of the hierarchy. The copy constructor and copy
// assignment are deleted, so an object can be neither copied nor assigned.
class Object {
public:
    // Bit flags that are ORed into Connection::flags and into the p_flags of connect. Each value
    // is a distinct power of two, so CONNECT_DEFERRED | CONNECT_ONE_SHOT is 5, and each flag can
    // be tested on its own.
    enum ConnectFlags {
        CONNECT_DEFERRED = 1,
        CONNECT_PERSIST = 2,
        CONNECT_ONE_SHOT = 4,
        CONNECT_REFERENCE_COUNTED = 8,
        CONNECT_APPEND_SOURCE_OBJECT = 16,
    };

    // Engine base classes an object derives from, for casts that must not
    // walk the class chain.
    enum AncestralClass : uint32_t {
        // Each value is a single bit of the 8-bit _ancestry field, so new values must stay below 1
        // << 8 or they are cut off when stored.
        ANCESTRAL_RESOURCE = 1 << 2,
        ANCESTRAL_SCRIPT = 1 << 3,
    };

    enum {
        // Codes delivered through notification() and passed down the _notification hooks of each
        // class in the chain.
        NOTIFICATION_POSTINITIALIZE = 0,
        NOTIFICATION_PREDELETE = 1,
        NOTIFICATION_EXTENSION_RELOADED = 2,
        NOTIFICATION_PREDELETE_CONFIRMED = 3,
    };

    // One link from a signal to a callable, together with its ConnectFlags bits. operator< gives
    // connections an order, and the Variant conversion lets one be returned in script-facing
    // lists.
    struct Connection {
        ::Signal signal;
        Callable callable;
        uint32_t flags = 0;

        bool operator<(const Connection &p_conn) const;
        operator Variant() const;
    };

private:
    friend class ClassDB;
    friend class ObjectDB;
    friend class RefCounted;
    friend bool predelete_handler(Object *);
    friend void postinitialize_handler(Object *);

    // Entry for one callable connected to one signal. slot_map keys it by that callable, so a
    // given callable has at most one entry per signal and a second connect of the same callable
    // finds the existing one.
    struct SignalSlot {
        int ref_count = 0;
        Connection connection;
        // Element of a List<Connection>, the list type that incoming_connections uses. It stays
        // null until it is set.
        List<Connection>::Element *target_record = nullptr;
    };

    // Adapts Callable::hash to the static hasher interface that HashMap expects, which lets
    // slot_map use callables as keys.
    struct CallableHasher {
        static uint32_t hash(const Callable &p_callable) { return p_callable.hash(); }
    };

    // Everything the object keeps for one signal name: the MethodInfo of a signal added at run
    // time, the connected callables and the removable flag, which starts false. signal_map keys
    // records by signal name.
    struct SignalRecord {
        MethodInfo user_signal;
        HashMap<Callable, SignalSlot, CallableHasher> slot_map;
        bool removable = false;
    };

    // One extension library's wrapper for this object. token is the value that
    // get_instance_binding and free_instance_binding receive, and the two callbacks are kept per
    // entry so that each binding is released and reference-adjusted with its own library's
    // functions.
    struct InstanceBinding {
        void *binding = nullptr;
        void *token = nullptr;
        ZYExtensionInstanceBindingFreeCallback free_callback = nullptr;
        ZYExtensionInstanceBindingReferenceCallback reference_callback = nullptr;
    };

    // Written by _set_extension and read back by _get_extension and _get_extension_instance.
    ObjectZYExtension *extension = nullptr;
    void *extension_instance = nullptr;

    Mutex *signal_mutex = nullptr;
    // Signals of this object by name, with their connected callables. incoming_connections is a
    // separate list, and the destructor's teardown phases handle the outgoing side before the
    // incoming side.
    HashMap<StringName, SignalRecord> signal_map;
    List<Connection> incoming_connections;

    // Carries the slot index and the validator that ObjectDB::get_instance checks. get_instance_id
    // returns it by value.
    ObjectID instance_id;

    // The constructor clears the low 20 bits of this word.
    bool ref_counted : 1;
    bool is_script : 1;
    // Set by set_block_signals and read by is_blocking_signals. Nothing in these inline accessors
    // changes existing connections.
    bool signals_blocked : 1;
    bool can_translate : 1;
    bool emitting_signal : 1;
    bool delete_confirmed : 1;
    bool queued_for_deletion : 1;
    // Read by has_ancestry and get_ancestry. Only eight bits wide, so only AncestralClass values
    // below 256 survive being stored.
    uint32_t _ancestry : 8;

    // Replaced by set_script_instance and returned by get_script_instance. It is null when no
    // script instance is attached.
    ScriptInstance *script_instance = nullptr;

    // Values stored by set_meta, by name. metadata_paths holds pointers into these values, so any
    // change to the entries here has to be mirrored there or those pointers go stale.
    HashMap<StringName, Variant> metadata;
    // "metadata/" + name for each entry, pointing at its value in `metadata`.
    HashMap<StringName, Variant *> metadata_paths;

    // When it is non-null, _current_zytype returns it without calling the virtual _get_zytype.
    // While it is null, every call goes through the virtual.
    const ZYType *zytype_cache = nullptr;

    // Teardown phases of the destructor, in the order it runs them.
    void _teardown_outgoing_connections();
    void _teardown_incoming_connections();
    void _teardown_instance_bindings();

    BinaryMutex bindings_mutex;
    // Array of bindings_used InstanceBinding entries. Both are null and zero until a binding is
    // added.
    InstanceBinding *_instance_bindings = nullptr;
    uint32_t bindings_used = 0;

    // Stored value behind the virtual get_translation_domain and set_translation_domain. A
    // subclass that overrides them may ignore this field.
    StringName translation_domain;

    void _construct_object(bool p_ref_counted);

    Variant _call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
    Variant _call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);

    // Property access for scripts.
    void _set_bind(const StringName &p_set, const Variant &p_value);
    Variant _get_bind(const StringName &p_name) const;
    void _set_indexed_bind(const NodePath &p_name, const Variant &p_value);
    Variant _get_indexed_bind(const NodePath &p_name) const;
    TypedArray<Dictionary> _get_property_list_bind() const;
    TypedArray<StringName> _get_meta_list_bind() const;

    // Signals for scripts.
    void _add_user_signal(const String &p_name, const Array &p_args = Array());
    bool _has_user_signal(const StringName &p_name) const;
    void _remove_user_signal(const StringName &p_name);
    Error _emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
    TypedArray<Dictionary> _get_signal_list() const;
    TypedArray<Dictionary> _get_signal_connection_list(const StringName &p_signal) const;
    TypedArray<Dictionary> _get_incoming_connections() const;
    // Whether the class database or the attached script declares the signal.
    bool _is_declared_signal(const StringName &p_signal) const;
    // Delivers one connection of an emission, using that connection's flags and the packed
    // arguments, and reports the outcome through r_result rather than a return value.
    void _emit_call(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags, const Variant **p_args,
                    int p_argcount, Error &r_result);
    int _get_method_argument_count_bind(const StringName &p_name) const;
    TypedArray<Dictionary> _get_method_list_bind() const;

protected:
    // Per-class hooks; the class glue calls a class's own version when it
    // declares one.
    static void _bind_methods();
    static void _bind_compatibility_methods() {}
    // The defaults answer "not handled" (false) or do nothing. They are deliberately non-virtual:
    // ZY_DECLARES_OWN tells whether a class has its own version by comparing the types of hook
    // addresses, and a hook inherited from Object keeps Object as the class in its member-pointer
    // type. Making them virtual would not change that test, but the glue calls them qualified, so
    // only the chain decides what runs.
    bool _set(const StringName &p_name, const Variant &p_property) { return false; }
    bool _get(const StringName &p_name, Variant &r_property) const { return false; }
    void _get_property_list(List<PropertyInfo> *p_list) const {}
    void _validate_property(PropertyInfo &p_property) const {}
    bool _property_can_revert(const StringName &p_name) const { return false; }
    bool _property_get_revert(const StringName &p_name, Variant &r_property) const { return false; }
    void _notification(int p_notification) {}
    static void register_custom_data_to_classdb() {}
    // These getters make Object the base case of every ZY_DECLARES_OWN comparison. For a class
    // whose parent is Object, its hooks are compared against the types these return.
    ZY_HOOK_GETTERS(Object)

    virtual void _ensure_class_initialized();
    // Base cases of the glue's chains: each returns false or does nothing, which ends the
    // recursion. In the ZYCLASS overrides, _set_chain asks the parent chain before the class's own
    // _set, so a base class that accepts a name keeps the derived _set from seeing it. _get_chain
    // and both revert chains try the class's own hook first. For A derived from B derived from
    // Object, setting tries B::_set then A::_set, while getting tries A::_get then B::_get.
    virtual bool _set_chain(const StringName &p_name, const Variant &p_value) { return false; }
    virtual bool _get_chain(const StringName &p_name, Variant &r_ret) const { return false; }
    // In the glue, an unreversed walk adds the parent's block first, then a category entry named
    // after the class, that class's own class-database properties, and its _get_property_list
    // output. With p_reversed true the parent's block follows instead, so the most derived class
    // is listed first.
    virtual void _get_property_list_chain(List<PropertyInfo> *p_list, bool p_reversed) const {}
    virtual void _validate_property_chain(PropertyInfo &p_property) const {}
    virtual bool _property_can_revert_chain(const StringName &p_name) const { return false; }
    virtual bool _property_get_revert_chain(const StringName &p_name, Variant &r_ret) const { return false; }
    // The forward chain runs from the base class down to the most derived class's _notification,
    // and the backward chain runs the other way. For A : B : Object, forward calls B then A, and
    // backward calls A then B.
    virtual void _notification_forward_chain(int p_notification) {}
    virtual void _notification_backward_chain(int p_notification) {}
    virtual String _to_string();
    // The glue overrides this to return the class's static descriptor. _current_zytype consults
    // zytype_cache before it.
    virtual const ZYType *_get_zytype() const;
    virtual bool _uses_signal_mutex() const { return true; }

    void _initialize();
    void _postinitialize();
    bool _predelete();

    void _notification_forward(int p_notification);
    void _notification_backward(int p_notification);

    // ORs the given bits in, so calls accumulate flags and none can clear one. Setting 4 and then
    // 8 leaves _ancestry at 12.
    void _set_ancestry(uint32_t p_ancestry) { _ancestry |= p_ancestry; }
    void _set_is_script(bool p_is_script) { is_script = p_is_script; }

    // The glue's initialize_class calls this only after its parent's initialize_class has run, so
    // a parent class is always added to the class database before any of its children.
    static void _add_class_to_classdb(const ZYType &p_class, const ZYType *p_inherits);
    // The glue passes p_no_inheritance as true and itself as p_validator, so each level of the
    // chain adds only the properties registered for that exact class and no class's properties
    // appear twice.
    static void _get_property_list_from_classdb(const StringName &p_class, List<PropertyInfo> *p_list,
                                                bool p_no_inheritance, const Object *p_validator);

public:
    typedef Object self_type;

    // The glue's get_zytype_static calls this with the address of its function-local slot, the
    // quoted class name and the parent's descriptor. Because that descriptor is evaluated as an
    // argument, the parent's descriptor exists before the child's. The call happens only while the
    // slot is still null.
    static void assign_type_static(ZYType **p_slot, const char *p_name, const ZYType *p_parent);
    static const ZYType *get_zytype_static();
    // For glue classes the name comes from the macro argument in quotes, which is handed to
    // assign_type_static; ZYCLASS(Foo, Object) passes "Foo".
    static const StringName &get_class_static() { return get_zytype_static()->get_name(); }
    // The address of a function-local static int serves as the class's identity. Each glue class
    // gets its own static, so the addresses differ between classes without any registry, and the
    // shown code uses only the address, never the value.
    static void *get_class_ptr_static() {
        static int ptr;
        return &ptr;
    }
    // Object's version is where the recursion stops: each glue initialize_class first calls its
    // parent's, and uses a local flag so it does its work only once.
    static void initialize_class();

    // Defaults to the runtime class name. It is virtual so a class can report a different name
    // here.
    virtual String get_save_class() const { return get_class(); }
    // Base of the chain that the glue extends: a class answers true for its own address, or else
    // asks its parent. An A : B : Object instance therefore answers true for the addresses of A, B
    // and Object, and false for every other class. A ZYSOFTCLASS also gets its own address, so
    // casts to it work even though it reports its parent's name and type.
    virtual bool is_class_ptr(void *p_ptr) const { return p_ptr == get_class_ptr_static(); }

    virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount,
                          Callable::CallError &r_error);
    virtual Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount,
                               Callable::CallError &r_error);

    // Virtual pair, so a subclass can report or store its domain differently from the
    // translation_domain field.
    virtual StringName get_translation_domain() const { return translation_domain; }
    virtual void set_translation_domain(const StringName &p_domain) { translation_domain = p_domain; }

    // Copies each argument into a Variant array, points argptrs at the copies and hands them to
    // callp, which may be overridden. The CallError that callp fills is discarded here, so callers
    // that need the error have to call callp themselves.
    template <typename... VarArgs>
    Variant call(const StringName &p_method, VarArgs... p_args) {
        Variant args[sizeof...(p_args) + 1] = {p_args..., Variant()}; // +1 keeps zero-size arrays away.
        const Variant *argptrs[sizeof...(p_args) + 1];
        // Only the first sizeof...(p_args) entries get a pointer; the trailing padding Variant is
        // never passed on.
        for (uint32_t i = 0; i < sizeof...(p_args); i++) {
            argptrs[i] = &args[i];
        }
        Callable::CallError error;
        // call("f", 1, 2) passes two pointers with a count of 2. call("f") passes nullptr with a
        // count of 0, never a pointer to the padding slot.
        return callp(p_method, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args), error);
    }
    Variant callv(const StringName &p_method, const Array &p_args);

    bool has_method(const StringName &p_method) const;
    int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
    void get_method_list(List<MethodInfo> *p_list) const;

    void _reset_zytype();
    // The descriptor of the object's class: the cached one once set.
    const ZYType &_current_zytype() const { return zytype_cache ? *zytype_cache : *_get_zytype(); }
    const StringName &get_class_name() const;
    // Builds a new String from get_class_name on every call. Comparisons that can use a StringName
    // should call get_class_name instead.
    String get_class() const { return String(get_class_name()); }
    bool is_class(const String &p_class) const;

    ObjectID get_instance_id() const { return instance_id; }
    bool is_ref_counted() const { return ref_counted; }
    // True only if every requested bit is set. Asking for ANCESTRAL_RESOURCE | ANCESTRAL_SCRIPT
    // (12) on an object whose _ancestry is 4 gives false, while asking for 4 alone gives true.
    bool has_ancestry(uint32_t p_ancestry) const { return (_ancestry & p_ancestry) == p_ancestry; }
    uint32_t get_ancestry() const { return _ancestry; }
    bool is_queued_for_deletion() const { return queued_for_deletion; }
    void detach_from_objectdb();

    void notification(int p_notification, bool p_reversed = false);
    void cancel_free();

    String to_string();

    void set_block_signals(bool p_block) { signals_blocked = p_block; }
    bool is_blocking_signals() const { return signals_blocked; }

    void set_message_translation(bool p_enable) { can_translate = p_enable; }
    bool can_translate_messages() const { return can_translate; }
    String tr(const StringName &p_message, const StringName &p_context = StringName()) const;
    String tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n,
                const StringName &p_context = StringName()) const;
    // The locale this object's messages are shown in: its domain's override, else the server's.
    String _get_locale() const;

    // The record of the extension class the object was made as, and the
    // library's instance data for it; both null for engine classes.
    const ObjectZYExtension *_get_extension() const { return extension; }
    void *_get_extension_instance() const { return extension_instance; }
    // Attaches an extension class's instance data; see ClassDB::set_object_extension_instance.
    void _set_extension(ObjectZYExtension *p_extension, void *p_instance);
    // Fills a script-overridable virtual's cache slot from the extension class:
    // its implementation, or ZYVIRTUAL_NOT_PROVIDED.
    void _zyvirtual_init_method_ptr(uint32_t p_compat_hash, void *&r_slot, const StringName &p_name,
                                    bool p_compat) const;

    ScriptInstance *get_script_instance() const { return script_instance; }
    void set_script_instance(ScriptInstance *p_instance);
    void set_script(const Variant &p_script);
    Variant get_script() const;

    // Properties, in the fixed order of sources: script instance, extension,
    // class database, "script", metadata, then the class chain's own hooks.
    bool set(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr);
    Variant get(const StringName &p_name, bool *r_valid = nullptr) const;
    void set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid = nullptr);
    Variant get_indexed(const Vector<StringName> &p_names, bool *r_valid = nullptr) const;
    virtual void setvar(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr);
    virtual Variant getvar(const Variant &p_key, bool *r_valid = nullptr) const;
    void get_property_list(List<PropertyInfo> *p_list, bool p_reversed = false) const;
    void validate_property(PropertyInfo &p_property) const;
    bool property_can_revert(const StringName &p_name) const;
    Variant property_get_revert(const StringName &p_name) const;
    void notify_property_list_changed();

    // Metadata: named values kept with the object, also reachable as the
    // properties "metadata/<name>".
    void set_meta(const StringName &p_name, const Variant &p_value);
    void remove_meta(const StringName &p_name);
    Variant get_meta(const StringName &p_name, const Variant &p_default = Variant()) const;
    bool has_meta(const StringName &p_name) const;
    void get_meta_list(List<StringName> *p_list) const;
    void merge_meta_from(const Object *p_src);

    // Signals.
    Error connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags = 0);
    void disconnect(const StringName &p_signal, const Callable &p_callable);
    bool _disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force = false);
    bool is_connected(const StringName &p_signal, const Callable &p_callable) const;
    bool has_connections(const StringName &p_signal) const;
    Error emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount);
    // Packs the arguments the same way call does: copies, then pointers to the copies, with
    // nullptr and 0 when there are none. Unlike call, it returns emit_signalp's Error unchanged.
    template <typename... VarArgs>
    Error emit_signal(const StringName &p_name, VarArgs... p_args) {
        Variant args[sizeof...(p_args) + 1] = {p_args..., Variant()}; // +1 keeps zero-size arrays away.
        const Variant *argptrs[sizeof...(p_args) + 1];
        for (uint32_t i = 0; i < sizeof...(p_args); i++) {
            argptrs[i] = &args[i];
        }
        return emit_signalp(p_name, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
    }
    void add_user_signal(const MethodInfo &p_signal);
    bool has_signal(const StringName &p_name) const;
    void get_signal_list(List<MethodInfo> *p_signals) const;
    void get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const;
    void get_all_signal_connections(List<Connection> *p_connections) const;
    void get_signals_connected_to_this(List<Connection> *p_connections) const;

    // Deferred work, through the calling thread's message queue.
    template <typename... VarArgs>
    void call_deferred(const StringName &p_method, VarArgs... p_args) {
        // Arguments are copied into this frame's array and only pointers go to
        // _push_deferred_call. Anything it keeps for later has to be copied there, because these
        // pointers dangle once call_deferred returns.
        Variant args[sizeof...(p_args) + 1] = {p_args..., Variant()};
        const Variant *argptrs[sizeof...(p_args) + 1];
        for (uint32_t i = 0; i < sizeof...(p_args); i++) {
            argptrs[i] = &args[i];
        }
        _push_deferred_call(p_method, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
    }
    void _push_deferred_call(const StringName &p_method, const Variant **p_args, int p_argcount);
    void set_deferred(const StringName &p_property, const Variant &p_value);

    void set_instance_binding(void *p_token, void *p_binding, const ZYExtensionInstanceBindingCallbacks *p_callbacks);
    void *get_instance_binding(void *p_token, const ZYExtensionInstanceBindingCallbacks *p_callbacks);
    void free_instance_binding(void *p_token);

    // Casting to Object returns the pointer as is, null included, with no check. Otherwise null
    // gives null, and a non-null object casts only if its is_class_ptr chain contains T's address,
    // so T must provide get_class_ptr_static through the glue. For A : B, cast_to<B>(an A)
    // succeeds, while cast_to<A>(a plain B) gives null.
    template <typename T>
    static T *cast_to(Object *p_object) {
        if constexpr (std::is_same_v<T, Object>) {
            return p_object;
        } else {
            return (p_object && p_object->is_class_ptr(T::get_class_ptr_static())) ? static_cast<T *>(p_object)
                                                                                   : nullptr;
        }
    }
    // The same test for const pointers, keeping constness on the result.
    template <typename T>
    static const T *cast_to(const Object *p_object) {
        if constexpr (std::is_same_v<T, Object>) {
            return p_object;
        } else {
            return (p_object && p_object->is_class_ptr(T::get_class_ptr_static())) ? static_cast<const T *>(p_object)
                                                                                   : nullptr;
        }
    }

    Object();
    virtual ~Object();

protected:
    explicit Object(bool p_ref_counted);
    // Names that class checks accept beyond the type's lineage (classes not registered on their own).
    virtual bool _is_soft_class(const String &p_class) const { return false; }

private:
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;
};

bool predelete_handler(Object *p_object);
void postinitialize_handler(Object *p_object);

// Static table that maps ObjectIDs to objects. A live object occupies one slot, and its id records
// the slot index together with the validator the slot held at registration. A stale id therefore
// fails the validator comparison in get_instance instead of yielding the object that now uses the
// slot. The slot array is read under spin_lock.
class ObjectDB {
    // Bit layout of a slot's first word: validator, the free-list entry of
    // the record at this position, and whether the object is ref-counted.
    struct ObjectSlot {
        // Together the 39-bit validator, the 24-bit next_free and the one-bit flag fill exactly 64
        // bits. Only the low 39 bits of a validator fit, and next_free can name at most 2^24
        // (16,777,216) positions.
        uint64_t validator : 39;
        uint64_t next_free : 24;
        uint64_t is_ref_counted : 1;
        // Returned by get_instance only after the validator of the id matches the one stored here.
        Object *object;
    };

    static SpinLock spin_lock;
    // get_object_count returns this as the number of objects, which is distinct from slot_max, the
    // table's capacity.
    static uint32_t slot_count;
    // get_instance rejects slot indices at or above this value before it takes the lock.
    static uint32_t slot_max;
    static ObjectSlot *object_slots;
    // A 64-bit counter that is wider than the 39-bit validator field, so storing a value in a slot
    // keeps only its low bits.
    static uint64_t validator_counter;

    friend class Object;

    // These are private, and Object is a friend, so among the classes here only Object itself and
    // ObjectDB can register and release ids.
    static ObjectID add_instance(Object *p_object);
    static void release_slot(ObjectID p_id);

    // Helpers of the above; the caller holds spin_lock.
    static void _grow_table();
    static uint64_t _next_validator();
    static ObjectID _id_of(uint32_t p_slot);
    static void _print_leaked_instances();

public:
    static void setup();
    // Reports the objects still alive and frees the table.
    static void cleanup();

    // Returns null, with an error report from ERR_FAIL_COND_V, when the index is beyond the table.
    // It also returns null for an id whose validator differs from the slot's current one; an id
    // issued for slot 3 with validator 7 no longer resolves once slot 3 holds validator 8.
    _FORCE_INLINE_ static Object *get_instance(ObjectID p_instance_id) {
        const uint32_t slot = p_instance_id.get_slot();
        // Read without the lock: the table only grows while objects live.
        ERR_FAIL_COND_V(slot >= slot_max, nullptr);

        // The guard holds spin_lock until the function returns, so the validator and the object
        // pointer are read as a pair and cannot come from two different registrations.
        SpinLockGuard guard(spin_lock);
        const ObjectSlot &record = object_slots[slot];
        // A freed or reused slot has another validator.
        return record.validator == p_instance_id.get_validator() ? record.object : nullptr;
    }

    // Looks up the object and then casts it, so a live object of the wrong class yields null, just
    // as a stale id does.
    template <typename T>
    _FORCE_INLINE_ static T *get_instance(ObjectID p_instance_id) {
        return Object::cast_to<T>(get_instance(p_instance_id));
    }

    // Reads slot_count without taking spin_lock, so while other threads register or release
    // objects the number may already be out of date.
    static int get_object_count() { return int(slot_count); }
};
