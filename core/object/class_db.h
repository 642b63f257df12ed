/*
 * Declares the process-wide class registry. For each class name it records the parent, API tier,
 * creation function, bound methods, constants, enumerations, signals and properties, and it
 * answers reflection and instantiate-by-name queries from those records. The registration
 * templates run a class's initialize_class, then fill the record that _find_class returns with the
 * class pointer, the current API tier and a creator, so set_current_api has to be called before a
 * tier's classes are registered. The method-binding templates convert trailing native default
 * values to Variants before handing them to bind_methodfi. Every data member is static and shared
 * process-wide; the registering templates and bind_vararg_method hold a Locker write guard while
 * they run. The macros at the end call get_class_static() unqualified, so they work only where
 * that names the class being registered.
 */
#pragma once

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

#include <shared_mutex>

// These are referred to only by pointer in this header, so forward declarations are enough.
class ObjectZYExtension;
struct ZYExtensionClassVirtualMethodInfo;

// Passes its argument through unchanged in parentheses, so a call like DEFVAL(x) simply becomes
// one of the trailing default-value arguments of the bind templates.
#define DEFVAL(m_defval) (m_defval)

// Process-wide registry of every engine class.
class ClassDB {
    // Gives Object access to the private registry members and helpers.
    friend class Object;

public:
    // _register_common stamps each record with the tier current at registration; API_NONE is
    // ClassInfo's value until that happens.
    enum APIType {
        API_CORE,
        API_EDITOR,
        API_EXTENSION,
        API_EDITOR_EXTENSION,
        API_NONE,
    };

    // Lists the constant names grouped under one enumeration; BIND_BITFIELD_FLAG passes true for
    // is_bitfield, while BIND_ENUM_CONSTANT and BIND_CONSTANT leave the parameter at its default
    // of false.
    struct EnumRecord {
        List<StringName> constants;
        bool is_bitfield = false;
    };

    // Describes how a property is written and read by name through setter and getter method names.
    // index defaults to -1, the same value add_property uses when ADD_PROPERTY passes no index.
    struct PropertyAccessor {
        int index = -1;
        StringName setter;
        StringName getter;
        // Looked up once at registration; null when not bound yet.
        MethodBind *setter_method = nullptr;
        MethodBind *getter_method = nullptr;
        // Stays NIL until a registration step assigns a type.
        Variant::Type type = Variant::NIL;
    };

    // One record per registered class, stored in classes under its name. The parent is held both
    // as a name (inherits) and as a direct pointer (parent_info), so an inheritance walk can
    // follow pointers instead of repeating name lookups.
    struct ClassInfo {
        APIType api = API_NONE;
        ClassInfo *parent_info = nullptr;
        void *class_ptr = nullptr;
        const ZYType *zytype = nullptr;
        ObjectZYExtension *zyextension = nullptr;
        // Holds one bind per method name.
        HashMap<StringName, MethodBind *> method_map;
        // Unlike method_map, can hold several binds under one name, so compatibility variants
        // sharing a name can coexist.
        HashMap<StringName, LocalVector<MethodBind *>> compat_method_map;
        HashMap<StringName, Vector<uint32_t>> virtual_compat_hashes;
        AHashMap<StringName, int64_t> constant_map;
        HashMap<StringName, EnumRecord> enum_table;
        AHashMap<StringName, MethodInfo> signal_map;
        // property_list keeps the property entries as an ordered list; property_map and
        // accessor_map key the same names for direct lookup.
        List<PropertyInfo> property_list;
        HashMap<StringName, PropertyInfo> property_map;
        AHashMap<StringName, PropertyAccessor> accessor_map;
        StringName inherits;
        StringName name;
        // _register_common sets this to true; records made another way keep false.
        bool exposed = false;
        bool reloadable = false;
        bool is_virtual = false;
        // Null for classes registered through register_abstract_class, which never assigns it. The
        // bool is forwarded as p_notify_postinitialize by creator and _create_ptr_func.
        Object *(*creation_func)(bool) = nullptr;
    };

    // Readers-writer lock with per-thread nesting: only a thread's outermost
    // guard locks, so nested registry calls on one thread never deadlock.
    class Locker {
    public:
        // Orders what a thread can hold: nothing, a shared read lock or an exclusive write lock.
        enum State {
            STATE_UNLOCKED,
            STATE_READ,
            STATE_WRITE,
        };

        // Scoped guard: it locks on construction and releases in its destructor. acquired starts
        // as STATE_UNLOCKED and records what this guard itself took, so an inner guard that took
        // nothing releases nothing. Copying is deleted so that one acquisition can never be
        // released twice.
        class Lock {
            State acquired = STATE_UNLOCKED;

        public:
            explicit Lock(State p_state);
            ~Lock();
            Lock(const Lock &) = delete;
            Lock &operator=(const Lock &) = delete;
        };

        // std::shared_mutex lets many readers share it while a writer holds it exclusively.
        static std::shared_mutex lock;
        // What the calling thread already holds.
        static thread_local State thread_state;
    };

private:
    // Read by _register_common for every class it registers, so classes registered after a
    // set_current_api call get that tier.
    static APIType current_api;
    // The registry itself, keyed by class name.
    static HashMap<StringName, ClassInfo> classes;
    // Maps a class name to the fallback name given to add_compatibility_class.
    static HashMap<StringName, StringName> compat_classes;
    static LocalVector<ZYType **> zytype_autorelease_pool;
    // Keeps the code text and size that a native structure is registered with.
    struct NativeStructRecord {
        String code;
        uint64_t struct_size = 0;
    };

    static HashMap<StringName, NativeStructRecord> native_structs;
    static HashMap<StringName, StringName> resource_base_extensions;
    static HashMap<StringName, HashMap<StringName, Variant>> default_values;
    static HashSet<StringName> default_values_cached;

    static void _add_property_marker(const StringName &p_class, const PropertyInfo &p_marker);

    // _initialize always runs; _postinitialize runs only when p_notify_postinitialize is true, so
    // a caller passing false has to post-initialise the object itself.
    template <typename T>
    static Object *creator(bool p_notify_postinitialize) {
        // Not memnew: post-initialisation is up to the caller here.
        Object *object = ::new ("") T;
        object->_initialize();
        if (p_notify_postinitialize) {
            object->_postinitialize();
        }
        return object;
    }

    // Used for classes that supply their own static create(bool); register_custom_instance_class
    // stores this, leaving construction entirely to T::create.
    template <typename T>
    static Object *_create_ptr_func(bool p_notify_postinitialize) {
        return T::create(p_notify_postinitialize);
    }

    static void _add_class(const ZYType &p_class, const ZYType *p_inherits);
    static bool _is_parent_class(const StringName &p_class, const StringName &p_inherits);
    static StringName _get_parent_class(const StringName &p_class);
    static ClassInfo *_find_class(const StringName &p_class);
    static ClassInfo *_find_usable_class(const StringName &p_class, bool p_exposed_only);
    static MethodBind *_bind_vararg_method(MethodBind *p_bind, const StringName &p_name,
                                           const Vector<Variant> &p_default_args, bool p_compatibility);
    static void _bind_compatibility(ClassInfo *p_type, MethodBind *p_method);
    static void _bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility);

    // Binds with the trailing default values given as native values.
    template <typename... VarArgs>
    static MethodBind *_bind_with_defaults(MethodBind *p_bind, bool p_compatibility, const char *p_name,
                                           const VarArgs &...p_defaults) {
        // Worked example: bind_method("f", &C::f, 5, true) gives count 2, values {Variant(5),
        // Variant(true), Variant()} and pointers {&values[0], &values[1], nullptr}; bind_methodfi
        // then receives that pointer array with count 2. With no defaults, both arrays have one
        // element and nullptr is passed instead.
        constexpr int count = int(sizeof...(VarArgs));
        const Variant values[count + 1] = {p_defaults..., Variant()}; // +1: no zero-size arrays.
        const Variant *pointers[count + 1] = {};
        for (int i = 0; i < count; i++) {
            pointers[i] = &values[i];
        }
        // Flags are always METHOD_FLAGS_DEFAULT on this path; set_method_flags is the public way
        // to change them afterwards.
        return bind_methodfi(METHOD_FLAGS_DEFAULT, p_bind, p_compatibility, p_name, count == 0 ? nullptr : pointers,
                             count);
    }

    // Runs the class's one-time set-up and returns its record, or null when the
    // set-up made none (the class database was emptied since).
    template <typename T>
    static ClassInfo *_register_common() {
        // This has to run before the lookup, because the lookup succeeds only once a record for
        // the class name exists.
        T::initialize_class();
        ClassInfo *t = _find_class(T::get_class_static());
        if (t != nullptr) {
            // These three assignments happen for every registration path, so abstract, virtual and
            // custom-instance classes all get the current API tier and are marked exposed.
            t->class_ptr = T::get_class_ptr_static();
            t->api = current_api;
            t->exposed = true;
        }
        return t;
    }

public:
    static void set_current_api(APIType p_api) { current_api = p_api; }
    static APIType get_current_api() { return current_api; }
    static APIType get_api_type(const StringName &p_class);
    static uint32_t get_api_hash(APIType p_api) { return 0; }

    template <typename T>
    static void register_class(bool p_virtual = false) {
        // The write guard is held across initialize_class and register_custom_data_to_classdb, so
        // any registry calls they make on this thread nest under it and do not block on the shared
        // mutex.
        Locker::Lock lock(Locker::STATE_WRITE);
        ClassInfo *t = _register_common<T>();
        // On a null record this returns early, leaving creation_func and is_virtual unset and
        // skipping the custom-data step.
        ERR_FAIL_NULL(t);
        t->creation_func = &creator<T>;
        // Recorded separately from creation_func, so a virtual class still gets a creator.
        t->is_virtual = p_virtual;
        T::register_custom_data_to_classdb();
    }

    template <typename T>
    static void register_abstract_class() {
        Locker::Lock lock(Locker::STATE_WRITE);
        ClassInfo *t = _register_common<T>();
        ERR_FAIL_NULL(t);
    }

    // The record's creator calls T::create instead of constructing T directly; otherwise this
    // matches register_class without the virtual flag.
    template <typename T>
    static void register_custom_instance_class() {
        Locker::Lock lock(Locker::STATE_WRITE);
        ClassInfo *t = _register_common<T>();
        ERR_FAIL_NULL(t);
        t->creation_func = &_create_ptr_func<T>;
        T::register_custom_data_to_classdb();
    }

    static bool class_exists(const StringName &p_class);
    static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
    static StringName get_parent_class(const StringName &p_class);
    static StringName get_parent_class_nocheck(const StringName &p_class);
    static bool get_inheritance_chain_nocheck(const StringName &p_class, Vector<StringName> &r_result);
    static void get_class_list(LocalVector<StringName> &r_classes);
    static void get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &r_classes);
    static const ZYType *get_zytype(const StringName &p_class);

    static void add_compatibility_class(const StringName &p_class, const StringName &p_fallback);
    static StringName get_compatibility_remapped_class(const StringName &p_class);

    static Object *instantiate(const StringName &p_class);
    static Object *instantiate_no_placeholders(const StringName &p_class);
    static Object *instantiate_without_postinitialization(const StringName &p_class);
    static Object *_instantiate_internal(const StringName &p_class, bool p_notify_postinitialize, bool p_exposed_only);

    static bool can_instantiate(const StringName &p_class);
    static bool is_abstract(const StringName &p_class);
    static bool is_virtual(const StringName &p_class);
    static bool is_class_enabled(const StringName &p_class);
    static bool is_class_exposed(const StringName &p_class);

    // Methods.
    static MethodBind *bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_name,
                                     const Variant **p_defs, int p_defcount);

    // Converts the trailing arguments into default values through _bind_with_defaults and binds as
    // a regular method. Unlike bind_vararg_method, no Locker guard is taken here.
    template <typename M, typename... VarArgs>
    static MethodBind *bind_method(const char *p_name, M p_method, VarArgs... p_args) {
        return _bind_with_defaults(create_method_bind(p_method), false, p_name, p_args...);
    }

    // Identical to bind_method except that p_compatibility is true.
    template <typename M, typename... VarArgs>
    static MethodBind *bind_compatibility_method(const char *p_name, M p_method, VarArgs... p_args) {
        return _bind_with_defaults(create_method_bind(p_method), true, p_name, p_args...);
    }

    // A static function has no object to derive its class from, so the class is set on the bind
    // explicitly before binding.
    template <typename M, typename... VarArgs>
    static MethodBind *bind_static_method(const StringName &p_class, const char *p_name, M p_method,
                                          VarArgs... p_args) {
        MethodBind *bind = create_static_method_bind(p_method);
        bind->set_instance_class(p_class);
        return _bind_with_defaults(bind, false, p_name, p_args...);
    }

    // The static counterpart of bind_compatibility_method: same steps as bind_static_method, with
    // p_compatibility true.
    template <typename M, typename... VarArgs>
    static MethodBind *bind_static_compatibility_method(const StringName &p_class, const char *p_name, M p_method,
                                                        VarArgs... p_args) {
        MethodBind *bind = create_static_method_bind(p_method);
        bind->set_instance_class(p_class);
        return _bind_with_defaults(bind, true, p_name, p_args...);
    }

    // Takes the write guard itself, then creates the bind from p_info and the return-nil flag. A
    // null bind returns null without binding anything; otherwise the defaults are given as
    // Variants directly, with no conversion step.
    template <typename M>
    static MethodBind *bind_vararg_method(const StringName &p_name, M p_method, const MethodInfo &p_info = MethodInfo(),
                                          const Vector<Variant> &p_default_args = Vector<Variant>(),
                                          bool p_return_nil_is_variant = true) {
        Locker::Lock lock(Locker::STATE_WRITE);
        MethodBind *bind = create_vararg_method_bind(p_method, p_info, p_return_nil_is_variant);
        ERR_FAIL_NULL_V(bind, nullptr);
        return _bind_vararg_method(bind, p_name, p_default_args, false);
    }

    static void bind_method_custom(const StringName &p_class, MethodBind *p_method);

    static MethodBind *get_method(const StringName &p_class, const StringName &p_name);
    // The same, for the class an object's type descriptor names.
    static MethodBind *get_method(const ZYType &p_type, const StringName &p_name);
    static MethodBind *get_method_with_compatibility(const StringName &p_class, const StringName &p_name,
                                                     uint64_t p_hash, bool *r_method_exists = nullptr,
                                                     bool *r_is_deprecated = nullptr);
    static bool has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false);
    static void get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false,
                                bool p_exclude_from_properties = false);
    static bool get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info,
                                bool p_no_inheritance = false, bool p_exclude_from_properties = false);
    static int get_method_argument_count(const StringName &p_class, const StringName &p_method,
                                         bool *r_is_valid = nullptr, bool p_no_inheritance = false);
    static void set_method_flags(const StringName &p_class, const StringName &p_method, int p_flags);

    static void add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true,
                                   const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
    static void add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method,
                                                 bool p_virtual = true,
                                                 const Vector<String> &p_arg_names = Vector<String>(),
                                                 bool p_object_core = false);
    // The extension keeps the description of its virtual methods itself.
    static void add_extension_class_virtual_method(const StringName &p_class,
                                                   const ZYExtensionClassVirtualMethodInfo *p_method_info);
    static Vector<uint32_t> get_virtual_method_compatibility_hashes(const StringName &p_class,
                                                                    const StringName &p_name);

    // Classes that native extension libraries define; the library owns the record.
    static void register_extension_class(ObjectZYExtension *p_extension);
    // By default the class's method binds are freed along with the class; passing false leaves
    // them alive.
    static void unregister_extension_class(const StringName &p_class, bool p_free_method_binds = true);
    // Gives an object of an extension class its library-side instance data.
    static void set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance);

    // Constants, enumerations and signals.
    static void bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name,
                                      int64_t p_constant, bool p_is_bitfield = false);
    static void get_integer_constant_list(const StringName &p_class, List<String> *p_constants,
                                          bool p_no_inheritance = false);
    static int64_t get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success = nullptr);
    static bool has_integer_constant(const StringName &p_class, const StringName &p_name,
                                     bool p_no_inheritance = false);
    static StringName get_integer_constant_enum(const StringName &p_class, const StringName &p_name,
                                                bool p_no_inheritance = false);
    static void get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance = false);
    static void get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants,
                                   bool p_no_inheritance = false);
    static bool has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
    static bool is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);

    static void add_signal(const StringName &p_class, const MethodInfo &p_signal);
    static void get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance = false);
    static bool has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance = false);
    static bool get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal);

    // Properties.
    static void add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter,
                             const StringName &p_getter, int p_index = -1);
    static void add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix = String(),
                                   int p_indent_depth = 0);
    static void add_property_subgroup(const StringName &p_class, const String &p_name,
                                      const String &p_prefix = String(), int p_indent_depth = 0);
    static void add_property_array_count(const StringName &p_class, const String &p_label,
                                         const StringName &p_count_property, const StringName &p_count_setter,
                                         const StringName &p_count_getter, const String &p_array_element_prefix,
                                         uint32_t p_count_usage = PROPERTY_USAGE_DEFAULT);
    static void add_property_array(const StringName &p_class, const StringName &p_path,
                                   const String &p_array_element_prefix);
    static void add_linked_property(const StringName &p_class, const String &p_property,
                                    const String &p_linked_property);
    static void set_property_default_value(const StringName &p_class, const StringName &p_name,
                                           const Variant &p_default);

    static void get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance = false,
                                  const Object *p_validator = nullptr);
    static bool get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info,
                                  bool p_no_inheritance = false, const Object *p_validator = nullptr);
    static bool set_property(Object *p_object, const StringName &p_property, const Variant &p_value,
                             bool *r_valid = nullptr);
    static bool get_property(Object *p_object, const StringName &p_property, Variant &r_value);
    static StringName get_property_setter(const StringName &p_class, const StringName &p_property);
    static StringName get_property_getter(const StringName &p_class, const StringName &p_property);
    static bool has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance = false);
    static Variant class_get_default_property_value(const StringName &p_class, const StringName &p_property,
                                                    bool *r_valid = nullptr);
    // Intended to clear what default_values and default_values_cached hold, independently of the
    // full cleanup().
    static void cleanup_defaults();

    // Native structures exchanged with extension libraries.
    static void register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size);
    static uint64_t get_native_struct_size(const StringName &p_name);

    // File extensions of the binary resource formats and the class each holds.
    static void add_resource_base_extension(const StringName &p_extension, const StringName &p_class);
    static void get_resource_base_extensions(List<String> *p_extensions);
    static bool is_resource_extension(const StringName &p_extension);
    static void get_extensions_for_type(const StringName &p_class, List<String> *p_extensions);

    // Deletes every method bind, class record and type descriptor.
    static void cleanup();

    // The one array that bound methods receive as the default of an array argument they
    // write results into; such a method writes only to an array the caller passed.
    static const Array &get_default_array_arg();
    static bool is_default_array_arg(const Array &p_array);
};

// The qualified name ("Class.Enum") of the enumeration a bound constant belongs to.
template <typename T>
StringName _zy_constant_enum_name(T, const char *) {
    // Rejects plain integer constants at compile time, so BIND_ENUM_CONSTANT cannot be applied to
    // them.
    static_assert(std::is_enum_v<T>, "Only enumeration members are bound as enumeration constants.");
    return GetTypeInfo<T>::get_class_info().class_name;
}

// Same as _zy_constant_enum_name, but it reports the name GetTypeInfo gives the BitField<T>
// wrapper rather than T itself.
template <typename T>
StringName _zy_constant_bitfield_name(T, const char *) {
    static_assert(std::is_enum_v<T>, "Only enumeration members are bound as bit-field flags.");
    return GetTypeInfo<BitField<T>>::get_class_info().class_name;
}

// Registration shorthands for a class's static binding function.
#define BIND_CONSTANT(m_constant)                                                                                      \
    ::ClassDB::bind_integer_constant(get_class_static(), StringName(), #m_constant, m_constant)

// #m_constant stringizes the argument exactly as written, so BIND_ENUM_CONSTANT(MODE_A) registers
// the name "MODE_A" with the value of MODE_A under its enumeration's qualified name.
#define BIND_ENUM_CONSTANT(m_constant)                                                                                 \
    ::ClassDB::bind_integer_constant(get_class_static(), _zy_constant_enum_name(m_constant, #m_constant), #m_constant, \
                                     m_constant)

// Like BIND_ENUM_CONSTANT, but it also passes true for p_is_bitfield so the enumeration record is
// marked as a bit field.
#define BIND_BITFIELD_FLAG(m_constant)                                                                                 \
    ::ClassDB::bind_integer_constant(get_class_static(), _zy_constant_bitfield_name(m_constant, #m_constant),          \
                                     #m_constant, m_constant, true)

#define ADD_SIGNAL(m_signal) ::ClassDB::add_signal(get_class_static(), m_signal)
// The setter and getter are wrapped in StringName so that plain string literals can be passed; the
// index is left at -1.
#define ADD_PROPERTY(m_property, m_setter, m_getter)                                                                   \
    ::ClassDB::add_property(get_class_static(), m_property, StringName(m_setter), StringName(m_getter))
// Same as ADD_PROPERTY but forwards an explicit index, so several properties can share one setter
// and getter that tell them apart by index.
#define ADD_PROPERTYI(m_property, m_setter, m_getter, m_index)                                                         \
    ::ClassDB::add_property(get_class_static(), m_property, StringName(m_setter), StringName(m_getter), m_index)
#define ADD_PROPERTY_DEFAULT(m_property, m_default)                                                                    \
    ::ClassDB::set_property_default_value(get_class_static(), m_property, m_default)
// Indent depth stays at its default of 0; ADD_GROUP_INDENT passes one explicitly.
#define ADD_GROUP(m_name, m_prefix) ::ClassDB::add_property_group(get_class_static(), m_name, m_prefix)
#define ADD_GROUP_INDENT(m_name, m_prefix, m_depth)                                                                    \
    ::ClassDB::add_property_group(get_class_static(), m_name, m_prefix, m_depth)
// Same as ADD_GROUP but for a subgroup, with indent depth 0; ADD_SUBGROUP_INDENT passes one
// explicitly.
#define ADD_SUBGROUP(m_name, m_prefix) ::ClassDB::add_property_subgroup(get_class_static(), m_name, m_prefix)
#define ADD_SUBGROUP_INDENT(m_name, m_prefix, m_depth)                                                                 \
    ::ClassDB::add_property_subgroup(get_class_static(), m_name, m_prefix, m_depth)
#define ADD_LINKED_PROPERTY(m_property, m_linked_property)                                                             \
    ::ClassDB::add_linked_property(get_class_static(), m_property, m_linked_property)
// Count usage is left at PROPERTY_USAGE_DEFAULT; the setter and getter are wrapped in StringName
// as in ADD_PROPERTY.
#define ADD_ARRAY_COUNT(m_label, m_count_property, m_count_setter, m_count_getter, m_prefix)                           \
    ::ClassDB::add_property_array_count(get_class_static(), m_label, m_count_property, StringName(m_count_setter),     \
                                        StringName(m_count_getter), m_prefix)
#define ADD_ARRAY(m_array_path, m_prefix) ::ClassDB::add_property_array(get_class_static(), m_array_path, m_prefix)

VARIANT_ENUM_CAST(Object::ConnectFlags);
VARIANT_ENUM_CAST(Error);
