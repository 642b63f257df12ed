/*
 * Keeps the registry of classes by name. Each ClassInfo record links to its parent's record, owns
 * the method binds filed under it plus older compatible signatures, and can carry the extension
 * hooks that create instances. Most entry points take Locker::Lock, a guard over one shared mutex;
 * its per-thread state turns nested guards on the same thread into no-ops, and a write guard taken
 * under a read guard stops the program. Instantiation looks a class up under a read guard and
 * releases it before calling any constructor, and cleanup deletes every bind, empties the maps and
 * frees the auto-released types.
 */
#include "core/object/class_db.h"

#include "core/object/object_zyextension.h"
#include "core/os/thread_safe.h"
#include "core/variant/array.h"

#include <algorithm>

// Stamped into each class that _add_class registers, so every class is tagged with the API active
// when it was added.
ClassDB::APIType ClassDB::current_api = ClassDB::API_CORE;
// parent_info pointers hold addresses of other entries of this map; _add_class and
// register_extension_class fill them in.
HashMap<StringName, ClassDB::ClassInfo> ClassDB::classes;
// Maps a class name to a replacement; it is consulted only when the name is missing or unusable.
HashMap<StringName, StringName> ClassDB::compat_classes;
// Each entry is the address of a slot holding a ZYType pointer; cleanup deletes the pointee and
// nulls the slot.
LocalVector<ZYType **> ClassDB::zytype_autorelease_pool;

std::shared_mutex ClassDB::Locker::lock;
// Records what the current thread holds, so a nested guard on the same thread can see the mutex is
// already taken and skip it instead of deadlocking.
thread_local ClassDB::Locker::State ClassDB::Locker::thread_state = ClassDB::Locker::STATE_UNLOCKED;

ClassDB::Locker::Lock::Lock(State p_state) {
    // Write while unlocked locks exclusively. Write inside write takes nothing, and so does read
    // inside either. Write inside read crashes, because the exclusive lock would wait forever on
    // this thread's own shared hold.
    if (p_state == STATE_WRITE) {
        if (thread_state == STATE_UNLOCKED) {
            thread_state = STATE_WRITE;
            lock.lock();
            acquired = STATE_WRITE;
        } else if (thread_state == STATE_READ) {
            CRASH_NOW_MSG("Lock can't be upgraded from read to write.");
        }
    } else if (thread_state == STATE_UNLOCKED) {
        thread_state = STATE_READ;
        lock.lock_shared();
        acquired = STATE_READ;
    }
}

ClassDB::Locker::Lock::~Lock() {
    // acquired is set only by the guard that actually locked, so an inner guard's destructor
    // leaves the outer guard's lock in place.
    if (acquired == STATE_WRITE) {
        lock.unlock();
        thread_state = STATE_UNLOCKED;
    } else if (acquired == STATE_READ) {
        lock.unlock_shared();
        thread_state = STATE_UNLOCKED;
    }
}

namespace class_db_detail {

// A read guard that can be released early, before objects are created or
// scripts loaded (they may need the write lock). Releases only what it took.
class EarlyReadLock {
    bool acquired = false;

public:
    // Mirrors a read Locker::Lock: if this thread already holds the mutex in either mode, nothing
    // is taken and release does nothing, so the outer lock stays held throughout.
    EarlyReadLock() {
        if (ClassDB::Locker::thread_state == ClassDB::Locker::STATE_UNLOCKED) {
            ClassDB::Locker::thread_state = ClassDB::Locker::STATE_READ;
            ClassDB::Locker::lock.lock_shared();
            acquired = true;
        }
    }
    // Idempotent: after the first call acquired is false, so the destructor does nothing more.
    void release() {
        if (acquired) {
            ClassDB::Locker::lock.unlock_shared();
            ClassDB::Locker::thread_state = ClassDB::Locker::STATE_UNLOCKED;
            acquired = false;
        }
    }
    ~EarlyReadLock() { release(); }
    EarlyReadLock(const EarlyReadLock &) = delete;
    EarlyReadLock &operator=(const EarlyReadLock &) = delete;
};

String quoted_class_message(const char *p_prefix, const StringName &p_class, const char *p_suffix) {
    return p_prefix + String(p_class) + p_suffix;
}

// An extension class over a concrete native one is created by its library.
bool is_creatable(const ClassDB::ClassInfo *p_info) {
    // Example: an extension class that holds a creation function copied from a native ancestor is
    // still not creatable if its library gives neither creation hook.
    if (p_info->zyextension && p_info->creation_func) {
        return p_info->zyextension->create_instance_ex || p_info->zyextension->create_instance;
    }
    return p_info->creation_func != nullptr;
}

// Runtime extension classes are created by name without being exposed.
bool is_exposed_or_runtime(const ClassDB::ClassInfo *p_info) {
    return p_info->exposed || (p_info->zyextension && p_info->zyextension->runtime_class);
}

// The bind filed under p_name in the first class of the chain that has one;
// with p_own_only, only the class itself is searched.
MethodBind *find_own_or_inherited_bind(const ClassDB::ClassInfo *p_info, const StringName &p_name, bool p_own_only) {
    // With p_own_only the step sets p_info to null, ending the loop after the first class; a null
    // start returns null at once.
    for (; p_info; p_info = p_own_only ? nullptr : p_info->parent_info) {
        if (MethodBind *const *bind = p_info->method_map.getptr(p_name)) {
            return *bind;
        }
    }
    return nullptr;
}

// Returns the first bind in list order whose hash, widened to 64 bits, equals p_hash.
MethodBind *bind_with_hash(const LocalVector<MethodBind *> &p_binds, uint64_t p_hash) {
    for (MethodBind *bind : p_binds) {
        if (uint64_t(bind->get_hash()) == p_hash) {
            return bind;
        }
    }
    return nullptr;
}

// Null pointers are allowed so callers can ignore either output.
void set_flag(bool *r_flag) {
    if (r_flag) {
        *r_flag = true;
    }
}

} // namespace class_db_detail

// Takes no lock; callers must already hold one.
ClassDB::ClassInfo *ClassDB::_find_class(const StringName &p_class) {
    return classes.getptr(p_class);
}

// Falls back to the compatibility name when the class is missing, is hidden while p_exposed_only
// is set, or is not creatable. The target of the remapping is returned without those checks. With
// no remapping, the original record comes back as is, possibly null or unusable.
ClassDB::ClassInfo *ClassDB::_find_usable_class(const StringName &p_class, bool p_exposed_only) {
    ClassInfo *ti = classes.getptr(p_class);
    const bool usable =
        ti && (!p_exposed_only || class_db_detail::is_exposed_or_runtime(ti)) && class_db_detail::is_creatable(ti);
    if (!usable) {
        const StringName *remapped = compat_classes.getptr(p_class);
        if (remapped) {
            ti = classes.getptr(*remapped);
        }
    }
    return ti;
}

void ClassDB::_add_class(const ZYType &p_class, const ZYType *p_inherits) {
    Locker::Lock lock(Locker::STATE_WRITE);

    const StringName &name = p_class.get_name();
    ERR_FAIL_COND_MSG(classes.has(name), class_db_detail::quoted_class_message("Class '", name, "' already exists."));

    // The record is inserted first and filled in place, so class_record points at the stored
    // record, not a copy.
    ClassInfo &ti = classes.insert(name, ClassInfo())->value;
    ti.name = name;
    ti.zytype = &p_class;
    p_class.class_record = &ti;
    ti.api = current_api;
    if (p_inherits == nullptr) {
        return;
    }
    // The class glue registers parents first; a missing one leaves the
    // record without a parent link.
    ti.inherits = p_inherits->get_name();
    ERR_FAIL_COND(!classes.has(ti.inherits));
    ti.parent_info = classes.getptr(ti.inherits);
}

ClassDB::APIType ClassDB::get_api_type(const StringName &p_class) {
    Locker::Lock lock(Locker::STATE_READ);
    const ClassInfo *ti = classes.getptr(p_class);
    ERR_FAIL_NULL_V_MSG(ti, API_NONE, class_db_detail::quoted_class_message("Cannot get class '", p_class, "'."));
    return ti->api;
}

bool ClassDB::class_exists(const StringName &p_class) {
    Locker::Lock lock(Locker::STATE_READ);
    return classes.has(p_class);
}

// A class counts as its own parent, so _is_parent_class(A, A) is true for any registered A. Takes
// no lock.
bool ClassDB::_is_parent_class(const StringName &p_class, const StringName &p_inherits) {
    for (const ClassInfo *c = classes.getptr(p_class); c; c = c->parent_info) {
        if (c->name == p_inherits) {
            return true;
        }
    }
    return false;
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
    Locker::Lock lock(Locker::STATE_READ);
    return _is_parent_class(p_class, p_inherits);
}

StringName ClassDB::_get_parent_class(const StringName &p_class) {
    const ClassInfo *ti = classes.getptr(p_class);
    ERR_FAIL_NULL_V_MSG(ti, StringName(), class_db_detail::quoted_class_message("Cannot get class '", p_class, "'."));
    return ti->inherits;
}

StringName ClassDB::get_parent_class(const StringName &p_class) {
    Locker::Lock lock(Locker::STATE_READ);
    return _get_parent_class(p_class);
}

// Unlike get_parent_class, an unknown class yields an empty name without an error.
StringName ClassDB::get_parent_class_nocheck(const StringName &p_class) {
    Locker::Lock lock(Locker::STATE_READ);
    const ClassInfo *ti = classes.getptr(p_class);
    return ti ? ti->inherits : StringName();
}

bool ClassDB::get_inheritance_chain_nocheck(const StringName &p_class, Vector<StringName> &r_result) {
    Locker::Lock lock(Locker::STATE_READ);
    const ClassInfo *start = classes.getptr(p_class);
    if (start == nullptr) {
        return false;
    }
    // Counts the chain first so the vector is resized once; the names are then appended after any
    // existing entries, from the class itself up to the root. Example: for C over B over Object,
    // an empty r_result becomes [C, B, Object].
    int count = 0;
    for (const ClassInfo *c = start; c; c = c->parent_info) {
        count++;
    }
    int index = r_result.size();
    r_result.resize(index + count);
    StringName *names = r_result.ptrw();
    for (const ClassInfo *c = start; c; c = c->parent_info) {
        names[index++] = c->name;
    }
    return true;
}

void ClassDB::get_class_list(LocalVector<StringName> &r_classes) {
    Locker::Lock lock(Locker::STATE_READ);
    // Only the newly appended names are sorted; entries already in r_classes keep their place.
    const uint32_t first = r_classes.size();
    r_classes.reserve(first + classes.size());
    for (const KeyValue<StringName, ClassInfo> &E : classes) {
        r_classes.push_back(E.key);
    }
    // Names order by their text, code point by code point.
    std::sort(r_classes.ptr() + first, r_classes.ptr() + r_classes.size());
}

void ClassDB::get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &r_classes) {
    Locker::Lock lock(Locker::STATE_READ);
    for (const KeyValue<StringName, ClassInfo> &E : classes) {
        // The key is skipped explicitly because _is_parent_class counts a class as its own parent;
        // indirect descendants are included too.
        if (E.key != p_class && _is_parent_class(E.key, p_class)) {
            r_classes.push_back(E.key);
        }
    }
}

const ZYType *ClassDB::get_zytype(const StringName &p_class) {
    Locker::Lock lock(Locker::STATE_READ);
    const ClassInfo *type = classes.getptr(p_class);
    ERR_FAIL_NULL_V(type, nullptr);
    return type->zytype;
}

void ClassDB::add_compatibility_class(const StringName &p_class, const StringName &p_fallback) {
    Locker::Lock lock(Locker::STATE_WRITE);
    // A later call for the same name replaces the earlier fallback.
    compat_classes[p_class] = p_fallback;
}

StringName ClassDB::get_compatibility_remapped_class(const StringName &p_class) {
    // A registered name is returned unchanged even if a fallback exists; an unknown name without a
    // fallback is also returned unchanged.
    if (classes.has(p_class)) {
        return p_class;
    }
    const StringName *remapped = compat_classes.getptr(p_class);
    return remapped ? *remapped : p_class;
}

Object *ClassDB::_instantiate_internal(const StringName &p_class, bool p_notify_postinitialize, bool p_exposed_only) {
    ClassInfo *ti;
    {
        class_db_detail::EarlyReadLock lock;
        // Uses the same fallback rules as _find_usable_class; the checks below run again because a
        // remapped target skipped them.
        ti = _find_usable_class(p_class, p_exposed_only);
        ERR_FAIL_NULL_V_MSG(ti, nullptr, class_db_detail::quoted_class_message("Cannot get class '", p_class, "'."));
        ERR_FAIL_COND_V_MSG(p_exposed_only && !class_db_detail::is_exposed_or_runtime(ti), nullptr,
                            class_db_detail::quoted_class_message("Class '", p_class, "' isn't exposed."));
        ERR_FAIL_NULL_V_MSG(
            ti->creation_func, nullptr,
            class_db_detail::quoted_class_message("Class '", p_class, "' or its base class cannot be instantiated."));
        // Constructors may register classes or take the write lock.
        lock.release();
    }
    // Creation order: first the library's extended hook, which receives the post-initialization
    // flag, then its plain hook, which does not, then the class's own creation function.
    if (const ObjectZYExtension *extension = ti->zyextension) {
        if (extension->create_instance_ex) {
            return extension->create_instance_ex(extension->class_data, p_notify_postinitialize);
        }
        if (extension->create_instance) {
            return extension->create_instance(extension->class_data);
        }
    }
    return ti->creation_func(p_notify_postinitialize);
}

Object *ClassDB::instantiate(const StringName &p_class) {
    return _instantiate_internal(p_class, true, true);
}

Object *ClassDB::instantiate_no_placeholders(const StringName &p_class) {
    return _instantiate_internal(p_class, true, true);
}

// Passes false so the created object is not notified of post-initialization; every instantiate
// entry point requires an exposed or runtime class.
Object *ClassDB::instantiate_without_postinitialization(const StringName &p_class) {
    return _instantiate_internal(p_class, false, true);
}

bool ClassDB::can_instantiate(const StringName &p_class) {
    Locker::Lock lock(Locker::STATE_READ);
    const ClassInfo *ti = classes.getptr(p_class);
    if (ti == nullptr) {
        ERR_FAIL_V_MSG(false, class_db_detail::quoted_class_message("Cannot get class '", p_class, "'."));
    }
    // Unlike instantiation, no compatibility remapping is tried here.
    return class_db_detail::is_exposed_or_runtime(ti) && class_db_detail::is_creatable(ti);
}

bool ClassDB::is_abstract(const StringName &p_class) {
    Locker::Lock lock(Locker::STATE_READ);
    const ClassInfo *ti = classes.getptr(p_class);
    if (ti == nullptr) {
        ERR_FAIL_V_MSG(false, class_db_detail::quoted_class_message("Cannot get class '", p_class, "'."));
    }
    const bool created_by_library =
        ti->zyextension && (ti->zyextension->create_instance_ex || ti->zyextension->create_instance);
    // A class is abstract only when nothing can create it: it has no creation function of its own
    // and no hook from its library.
    return ti->creation_func == nullptr && !created_by_library;
}

bool ClassDB::is_virtual(const StringName &p_class) {
    Locker::Lock lock(Locker::STATE_READ);
    const ClassInfo *ti = classes.getptr(p_class);
    if (ti == nullptr) {
        ERR_FAIL_V_MSG(false, class_db_detail::quoted_class_message("Cannot get class '", p_class, "'."));
    }
    // Example: a registered virtual class still reports false when it is hidden or cannot be
    // created.
    return class_db_detail::is_exposed_or_runtime(ti) && class_db_detail::is_creatable(ti) && ti->is_virtual;
}

bool ClassDB::is_class_enabled(const StringName &p_class) {
    Locker::Lock lock(Locker::STATE_READ);
    const ClassInfo *ti = classes.getptr(p_class);
    // A class with a creation function is enabled at once. Otherwise a fallback name, if there is
    // one, replaces the lookup, and the result is true whenever a record is found.
    if (ti && ti->creation_func) {
        return true;
    }
    const StringName *remapped = compat_classes.getptr(p_class);
    if (remapped) {
        ti = classes.getptr(*remapped);
    }
    ERR_FAIL_NULL_V_MSG(ti, false, class_db_detail::quoted_class_message("Cannot get class '", p_class, "'."));
    return true;
}

bool ClassDB::is_class_exposed(const StringName &p_class) {
    Locker::Lock lock(Locker::STATE_READ);
    const ClassInfo *ti = classes.getptr(p_class);
    ERR_FAIL_NULL_V_MSG(ti, false, class_db_detail::quoted_class_message("Cannot get class '", p_class, "'."));
    return ti->exposed;
}

// Methods.

MethodBind *ClassDB::bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_name,
                                   const Variant **p_defs, int p_defcount) {
    const StringName method_name = p_name;
    Locker::Lock lock(Locker::STATE_WRITE);

    ERR_FAIL_NULL_V(p_bind, nullptr);
    p_bind->set_name(method_name);

    const StringName instance_type = p_bind->get_instance_class();
    ClassInfo *type = classes.getptr(instance_type);
    // On failure the bind is deleted, so after a null return the caller must not use p_bind; on
    // success the class record owns it.
    if (type == nullptr) {
        memdelete(p_bind);
        ERR_FAIL_V_MSG(nullptr, "Couldn't bind method '" + String(method_name) + "' for instance '" +
                                    String(instance_type) + "'.");
    }

    // Compatibility binds skip the duplicate-name check and go to the per-name list; current binds
    // must be unique.
    if (p_compatibility) {
        _bind_compatibility(type, p_bind);
    } else {
        if (type->method_map.has(method_name)) {
            memdelete(p_bind);
            ERR_FAIL_V_MSG(nullptr,
                           "Method already bound '" + String(instance_type) + "::" + String(method_name) + "'.");
        }
        type->method_map[method_name] = p_bind;
    }

    Vector<Variant> defaults;
    defaults.reserve(p_defcount);
    // p_defs holds p_defcount pointers and each value is copied; a count of zero leaves the
    // defaults empty.
    for (const Variant *const *def = p_defs; def != p_defs + p_defcount; ++def) {
        defaults.push_back(**def);
    }
    p_bind->set_default_arguments(defaults);
    p_bind->set_bind_flags(p_flags);
    return p_bind;
}

// The name and defaults are set before the class lookup; ownership follows the same rule as
// bind_methodfi.
MethodBind *ClassDB::_bind_vararg_method(MethodBind *p_bind, const StringName &p_name,
                                         const Vector<Variant> &p_default_args, bool p_compatibility) {
    p_bind->set_name(p_name);
    p_bind->set_default_arguments(p_default_args);

    const StringName instance_type = p_bind->get_instance_class();
    ClassInfo *type = classes.getptr(instance_type);
    if (type == nullptr) {
        memdelete(p_bind);
        ERR_FAIL_NULL_V(type, nullptr);
    }

    if (p_compatibility) {
        _bind_compatibility(type, p_bind);
        return p_bind;
    }

    if (type->method_map.has(p_name)) {
        memdelete(p_bind);
        ERR_FAIL_V_MSG(nullptr, "Method already bound: '" + String(instance_type) + "::" + String(p_name) + "'.");
    }
    type->method_map[p_name] = p_bind;
    return p_bind;
}

void ClassDB::_bind_compatibility(ClassInfo *p_type, MethodBind *p_method) {
    // Several old signatures of one name may coexist; the hash tells them apart.
    p_type->compat_method_map[p_method->get_name()].push_back(p_method);
}

void ClassDB::bind_method_custom(const StringName &p_class, MethodBind *p_method) {
    _bind_method_custom(p_class, p_method, false);
}

void ClassDB::_bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility) {
    Locker::Lock lock(Locker::STATE_WRITE);

    const StringName method_name = p_method->get_name();
    // Same ownership rule: the bind is deleted when the class is unknown or the name is taken.
    ClassInfo *type = classes.getptr(p_class);
    if (type == nullptr) {
        memdelete(p_method);
        ERR_FAIL_MSG("Couldn't bind custom method '" + String(method_name) + "' for instance '" + String(p_class) +
                     "'.");
    }

    if (p_compatibility) {
        _bind_compatibility(type, p_method);
        return;
    }

    if (type->method_map.has(method_name)) {
        memdelete(p_method);
        ERR_FAIL_MSG("Method already bound '" + String(p_class) + "::" + String(method_name) + "'.");
    }
    type->method_map[method_name] = p_method;
}

MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_name) {
    Locker::Lock lock(Locker::STATE_READ);
    return class_db_detail::find_own_or_inherited_bind(classes.getptr(p_class), p_name, false);
}

// Uses the record linked to the type when there is one, and otherwise looks it up by name, as
// happens after unregister_extension_class has cleared the link.
MethodBind *ClassDB::get_method(const ZYType &p_type, const StringName &p_name) {
    Locker::Lock lock(Locker::STATE_READ);
    const ClassInfo *info = static_cast<const ClassInfo *>(p_type.class_record);
    if (info == nullptr) {
        info = classes.getptr(p_type.get_name());
    }
    return class_db_detail::find_own_or_inherited_bind(info, p_name, false);
}

MethodBind *ClassDB::get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint64_t p_hash,
                                                   bool *r_method_exists, bool *r_is_deprecated) {
    Locker::Lock lock(Locker::STATE_READ);
    // The current bind wins over the older signatures of the same class; the
    // flags are only ever raised, the caller clears them.
    for (const ClassInfo *info = classes.getptr(p_class); info; info = info->parent_info) {
        // Example: B extends A, and A has the current bind f with hash 1 and an older f with hash
        // 2. Asking for B, f, 2: B has no f. A's current bind sets r_method_exists, but its hash
        // differs. The older list matches, sets r_is_deprecated and is returned.
        if (MethodBind *const *current = info->method_map.getptr(p_name)) {
            class_db_detail::set_flag(r_method_exists);
            if (uint64_t((*current)->get_hash()) == p_hash) {
                return *current;
            }
        }
        if (const LocalVector<MethodBind *> *older = info->compat_method_map.getptr(p_name)) {
            class_db_detail::set_flag(r_method_exists);
            if (MethodBind *match = class_db_detail::bind_with_hash(*older, p_hash)) {
                class_db_detail::set_flag(r_is_deprecated);
                return match;
            }
        }
    }
    return nullptr;
}

// p_no_inheritance limits the search to the class itself.
bool ClassDB::has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) {
    return class_db_detail::find_own_or_inherited_bind(classes.getptr(p_class), p_method, p_no_inheritance) != nullptr;
}

void ClassDB::get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance,
                              bool p_exclude_from_properties) {
    Locker::Lock lock(Locker::STATE_READ);
    // Collects from the class up to the root; within a class the order follows the map's
    // iteration, and with p_no_inheritance only the first class contributes.
    for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_info) {
        for (const KeyValue<StringName, MethodBind *> &E : type->method_map) {
            p_methods->push_back(E.value->get_method_info());
        }
        if (p_no_inheritance) {
            break;
        }
    }
}

bool ClassDB::get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info,
                              bool p_no_inheritance, bool p_exclude_from_properties) {
    Locker::Lock lock(Locker::STATE_READ);
    const MethodBind *bind =
        class_db_detail::find_own_or_inherited_bind(classes.getptr(p_class), p_method, p_no_inheritance);
    // r_info may be null to test for existence only.
    if (bind && r_info) {
        *r_info = bind->get_method_info();
    }
    return bind != nullptr;
}

int ClassDB::get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid,
                                       bool p_no_inheritance) {
    Locker::Lock lock(Locker::STATE_READ);
    const MethodBind *bind =
        class_db_detail::find_own_or_inherited_bind(classes.getptr(p_class), p_method, p_no_inheritance);
    if (r_is_valid) {
        *r_is_valid = bind != nullptr;
    }
    // A missing method returns 0, the same as a method without arguments, so r_is_valid is what
    // tells them apart.
    return bind ? bind->get_argument_count() : 0;
}

void ClassDB::set_method_flags(const StringName &p_class, const StringName &p_method, int p_flags) {
    Locker::Lock lock(Locker::STATE_WRITE);
    ClassInfo *check = classes.getptr(p_class);
    ERR_FAIL_NULL(check);
    // Only binds filed under the class itself count; an inherited method can't be flagged through
    // a derived class.
    ERR_FAIL_COND(!check->method_map.has(p_method));
    check->method_map[p_method]->set_bind_flags(p_flags);
}

void ClassDB::add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual,
                                 const Vector<String> &p_arg_names, bool p_object_core) {
    ERR_FAIL_COND_MSG(!classes.has(p_class),
                      class_db_detail::quoted_class_message("Request for nonexistent class '", p_class, "'."));
    // Descriptions of virtual methods are not kept, but the call still takes
    // the write guard like every registration, so misuse under a read guard
    // is caught here too.
    Locker::Lock lock(Locker::STATE_WRITE);
}

void ClassDB::add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual,
                                               const Vector<String> &p_arg_names, bool p_object_core) {
    ERR_FAIL_COND_MSG(!classes.has(p_class),
                      class_db_detail::quoted_class_message("Request for nonexistent class '", p_class, "'."));
    Locker::Lock lock(Locker::STATE_WRITE);
    // Appends the hash of this older signature to the list kept under the method's name;
    // get_virtual_method_compatibility_hashes reads it back.
    classes[p_class].virtual_compat_hashes[p_method.name].push_back(p_method.get_compatibility_hash());
}

void ClassDB::add_extension_class_virtual_method(const StringName &p_class,
                                                 const ZYExtensionClassVirtualMethodInfo *p_method_info) {
    ERR_FAIL_COND_MSG(!classes.has(p_class),
                      class_db_detail::quoted_class_message("Request for nonexistent class '", p_class, "'."));
}

Vector<uint32_t> ClassDB::get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name) {
    Locker::Lock lock(Locker::STATE_READ);
    // The nearest class in the chain that lists the name wins, and its ancestors' lists aren't
    // merged in. An unknown class or name yields an empty vector.
    for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_info) {
        const Vector<uint32_t> *hashes = type->virtual_compat_hashes.getptr(p_name);
        if (hashes) {
            return *hashes;
        }
    }
    return Vector<uint32_t>();
}

// The name must be new and the parent registered. The record takes the parent's class_ptr and,
// unless the class is abstract, a creation function from an ancestor.
void ClassDB::register_extension_class(ObjectZYExtension *p_extension) {
    GlobalLock lock;
    ERR_FAIL_COND_MSG(
        classes.has(p_extension->class_name),
        class_db_detail::quoted_class_message("Class already registered: '", p_extension->class_name, "'."));
    ClassInfo *parent = classes.getptr(p_extension->parent_class_name);
    ERR_FAIL_COND_MSG(!classes.has(p_extension->parent_class_name),
                      class_db_detail::quoted_class_message("Parent class name for extension class not found: '",
                                                            p_extension->parent_class_name, "'."));

    ClassInfo record;
    record.api = p_extension->is_editor_class ? API_EDITOR_EXTENSION : API_EXTENSION;
    record.parent_info = parent;
    record.inherits = parent->name;
    record.class_ptr = parent->class_ptr;
    record.zytype = p_extension->zytype;
    record.zyextension = p_extension;
    record.name = p_extension->class_name;
    record.is_virtual = p_extension->is_virtual;
    record.reloadable = p_extension->reloadable;
    if (!p_extension->is_abstract) {
        ClassInfo *concrete_ancestor = parent;
        // Climbs past extension classes that lack a creation function, stopping at the first class
        // with one, at a native class, or at the root. Example: Ext2 over abstract Ext1 over
        // native Node borrows Node's creation function.
        while (concrete_ancestor->creation_func == nullptr && concrete_ancestor->parent_info &&
               concrete_ancestor->zyextension) {
            concrete_ancestor = concrete_ancestor->parent_info;
        }
        ERR_FAIL_NULL_MSG(concrete_ancestor->creation_func, "Extension class '" + String(p_extension->class_name) +
                                                                "' cannot extend native abstract class '" +
                                                                String(concrete_ancestor->name) + "'.");
        record.creation_func = concrete_ancestor->creation_func;
    }
    record.exposed = p_extension->is_exposed;
    if (record.exposed) {
        // Exposing an extension class also exposes each unexposed ancestor, stopping at the first
        // one already exposed.
        for (ClassInfo *ancestor = parent; ancestor && !ancestor->exposed; ancestor = ancestor->parent_info) {
            ancestor->exposed = true;
        }
    }
    // The link is set on the stored copy, since record is a local that goes out of scope.
    ClassInfo &stored = classes.insert(p_extension->class_name, record)->value;
    if (stored.zytype) {
        stored.zytype->class_record = &stored;
    }
}

void ClassDB::unregister_extension_class(const StringName &p_class, bool p_free_method_binds) {
    ClassInfo *c = classes.getptr(p_class);
    ERR_FAIL_NULL_MSG(c, class_db_detail::quoted_class_message("Class '", p_class, "' does not exist."));
    // Current binds are freed only when asked; the record, its link from the type and its cached
    // default values are removed either way.
    if (p_free_method_binds) {
        for (KeyValue<StringName, MethodBind *> &F : c->method_map) {
            memdelete(F.value);
        }
    }
    if (c->zytype) {
        c->zytype->class_record = nullptr;
    }
    classes.erase(p_class);
    default_values_cached.erase(p_class);
    default_values.erase(p_class);
}

void ClassDB::set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance) {
    ERR_FAIL_NULL(p_object);
    ObjectZYExtension *extension = nullptr;
    {
        Locker::Lock lock(Locker::STATE_READ);
        const ClassInfo *ti = _find_usable_class(p_class, true);
        ERR_FAIL_NULL_MSG(ti, class_db_detail::quoted_class_message("Cannot get class '", p_class, "'."));
        ERR_FAIL_NULL_MSG(ti->zyextension,
                          class_db_detail::quoted_class_message("Class '", p_class, "' has no native extension."));
        extension = ti->zyextension;
    }
    p_object->_set_extension(extension, p_instance);
}

void ClassDB::cleanup() {
    // Every current and compatibility bind is deleted, and each type's link to its record is
    // cleared, before the maps are emptied.
    for (KeyValue<StringName, ClassInfo> &E : classes) {
        if (E.value.zytype) {
            E.value.zytype->class_record = nullptr;
        }
        for (KeyValue<StringName, MethodBind *> &F : E.value.method_map) {
            memdelete(F.value);
        }
        for (KeyValue<StringName, LocalVector<MethodBind *>> &F : E.value.compat_method_map) {
            for (MethodBind *bind : F.value) {
                memdelete(bind);
            }
        }
    }
    classes.clear();
    resource_base_extensions.clear();
    compat_classes.clear();
    native_structs.clear();

    for (ZYType **slot : zytype_autorelease_pool) {
        // A null slot means its owner already freed the type, so it is skipped with a warning.
        // Deleted slots are nulled so their owners see the type gone.
        if (*slot == nullptr) {
            WARN_PRINT("ZYType in autorelease pool was cleaned up before being auto-released. Ignoring.");
            continue;
        }
        memdelete(*slot);
        *slot = nullptr;
    }
    zytype_autorelease_pool.clear();
}

const Array &ClassDB::get_default_array_arg() {
    // Read-only: a callee that wrote into it would change every later default.
    static const Array default_array = [] {
        Array array;
        array.make_read_only();
        return array;
    }();
    return default_array;
}

bool ClassDB::is_default_array_arg(const Array &p_array) {
    // Identity, not content: an empty array the caller made itself is not the default.
    return p_array.is_same_instance(get_default_array_arg());
}
