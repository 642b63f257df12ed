/*
 * Implements Resource's path bookkeeping, change notification and duplication, plus the loader
 * hooks and path cache it relies on. ResourceLoadHooks forwards to function pointers installed by
 * the loader and falls back to neutral results while they are unset. ResourceCache maps each path
 * to a raw Resource pointer under ResourceCache::lock; set_path inserts entries, and the
 * destructor and the lookups remove stale ones. Duplication passes a thread-local remap cache
 * between nested calls, so a sub-resource met again within one operation reuses its copy and
 * cycles end. SuspendedDuplication hides that cache while other code runs.
 */
#include "core/io/resource.h"

#include "core/core_string_names.h"
#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/object/script_override.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/string/char_utils.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

// ---------------------------------------------------------------------------
// Loader hooks

Ref<Resource> ResourceLoadHooks::load(const String &p_path, const String &p_type_hint, CacheMode p_cache_mode,
                                      Error *r_error) {
    // r_error is set before the check, so a call made with no loader installed reports
    // ERR_UNCONFIGURED.
    if (r_error) {
        *r_error = ERR_UNCONFIGURED;
    }
    ERR_FAIL_NULL_V_MSG(load_func, Ref<Resource>(), "Resources cannot be loaded before the resource loader starts.");
    return load_func(p_path, p_type_hint, p_cache_mode, r_error);
}

bool ResourceLoadHooks::exists(const String &p_path, const String &p_type_hint) {
    // Unset hooks give neutral results: no file exists, paths map to themselves, and UID
    // conversions give an empty String.
    return exists_func && exists_func(p_path, p_type_hint);
}

String ResourceLoadHooks::path_remap(const String &p_path) {
    return path_remap_func ? path_remap_func(p_path) : p_path;
}

String ResourceLoadHooks::uid_to_path(const String &p_uid_text) {
    return uid_to_path_func ? uid_to_path_func(p_uid_text) : String();
}

String ResourceLoadHooks::path_to_uid(const String &p_path) {
    return path_to_uid_func ? path_to_uid_func(p_path) : String();
}

bool ResourceLoadHooks::in_threaded_load() {
    // True only when the loader's nesting is above zero on a thread other than the main one;
    // change signals are then routed through the hooks.
    return load_nesting_func && load_nesting_func() > 0 && !Thread::is_main_thread();
}

// ---------------------------------------------------------------------------
// Resource cache

Resource *ResourceCache::_find_live(const String &p_path) {
    // Called with ResourceCache::lock held, as has does.
    Resource **found = resources.getptr(p_path);
    if (!found) {
        return nullptr;
    }
    Resource *res = *found;
    if (res->get_reference_count() == 0) {
        // Being destroyed: its destructor must not find the entry again.
        res->path_cache = String();
        resources.erase(p_path);
        return nullptr;
    }
    return res;
}

Ref<Resource> ResourceCache::get_ref(const String &p_path) {
    MutexLock guard(lock);
    Resource **found = resources.getptr(p_path);
    if (!found) {
        return Ref<Resource>();
    }
    // Taking a reference fails once the count has reached zero.
    Ref<Resource> ref(*found);
    if (ref.is_null()) {
        (*found)->path_cache = String();
        resources.erase(p_path);
    }
    return ref;
}

bool ResourceCache::has(const String &p_path) {
    MutexLock guard(lock);
    return _find_live(p_path) != nullptr;
}

int ResourceCache::get_cached_resource_count() {
    MutexLock guard(lock);
    // Counts every entry, including any whose resource is being destroyed and has not yet been
    // pruned.
    return int(resources.size());
}

void ResourceCache::clear() {
    // Runs without taking the lock. The map holds raw pointers, so clearing it frees none of the
    // resources it lists.
    if (!resources.is_empty()) {
        if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
            ERR_PRINT(vformat("%d resources still in use at exit.", resources.size()));
            for (const KeyValue<String, Resource *> &kv : resources) {
                print_line(vformat("Resource still in use: %s (%s)", kv.key, kv.value->get_class()));
            }
        } else {
            ERR_PRINT(vformat("%d resources still in use at exit (run with --verbose for details).", resources.size()));
        }
    }
    resources.clear();
}

SelfList<Resource>::List &ResourceCache::get_remapped_list() {
    // One process-wide list, made on first use; its nodes are the remapped_list members of
    // Resources, added and removed under ResourceCache::lock.
    static SelfList<Resource>::List remapped;
    return remapped;
}

// ---------------------------------------------------------------------------
// Identity and paths

thread_local Resource::DuplicateRemapCache *Resource::thread_duplicate_remap_cache = nullptr;
// thread_duplicate_remap_cache is the remap cache of the duplication running on this thread, or
// null. This flag is set only when _duplicate_from_variant allocated that cache on the heap, so
// teardown frees only such a cache.
thread_local bool Resource::thread_duplicate_remap_cache_needs_deallocation = false;

namespace {

// Seed 0 marks a generator not yet seeded from the clock.
thread_local RandomPCG resource_scene_id_generator(0);

// One block step of 32-bit MurmurHash3, without finalisation.
uint32_t resource_scene_id_mix(uint32_t p_value, uint32_t p_hash) {
    uint32_t k = p_value * 0xCC9E2D51u;
    k = (k << 15) | (k >> 17);
    k *= 0x1B873593u;
    uint32_t h = p_hash ^ k;
    h = (h << 13) | (h >> 19);
    return h * 5 + 0xE6546B64u;
}

uint32_t resource_scene_id_clock_seed() {
    const OS *os = OS::get_singleton();
    // Mixes the tick count, each date field and one Math::rand value into a seed. Without an OS,
    // the ticks count as 0 and the date fields keep their defaults.
    uint32_t h = resource_scene_id_mix(uint32_t(os ? os->get_ticks_usec() : 0), 0x7F07C65);
    OS::DateTimeRecord when;
    if (os) {
        when = os->get_datetime(false);
    }
    const uint32_t parts[] = {uint32_t(when.year), uint32_t(when.month), when.day, when.hour, when.minute, when.second};
    for (uint32_t part : parts) {
        h = resource_scene_id_mix(part, h);
    }
    return resource_scene_id_mix(Math::rand(), h);
}

bool resource_is_file_path(const String &p_path) {
    return p_path.begins_with("res://") && p_path.find("::") == -1;
}

} // namespace

Resource::Resource() : remapped_list(this) {
    // The ancestry flag lets has_ancestry(ANCESTRAL_RESOURCE) recognise resources without a class
    // cast, as _duplicate and _find_sub_resources do.
    _set_ancestry(ANCESTRAL_RESOURCE);
}

Resource::~Resource() {
    if (!path_cache.is_empty()) {
        MutexLock guard(ResourceCache::lock);
        Resource **found = ResourceCache::resources.getptr(path_cache);
        // Another resource may carry the same path (one loaded outside the
        // cache); its entry stays.
        if (found && *found == this) {
            ResourceCache::resources.erase(path_cache);
        }
    }
    // Leaves the translation-remap list under the same lock it was joined with.
    if (remapped_list.in_list()) {
        MutexLock guard(ResourceCache::lock);
        ResourceCache::get_remapped_list().remove(&remapped_list);
    }
}

void Resource::set_path(const String &p_path, bool p_take_over) {
    if (p_path == path_cache) {
        return;
    }
    // An empty path never takes over another resource's path and is not entered in the cache.
    if (p_path.is_empty()) {
        p_take_over = false;
    }
    Ref<Resource> other;
    {
        MutexLock guard(ResourceCache::lock);
        if (!path_cache.is_empty()) {
            // The old entry is removed before the new path is checked; if the check fails, this
            // resource is left with an empty path.
            ResourceCache::resources.erase(path_cache);
        }
        path_cache = String();
        other = ResourceCache::get_ref(p_path);
        if (other.is_valid()) {
            // Without take-over, a live holder of the path keeps it and the call ends with an
            // error.
            if (!p_take_over) {
                ERR_FAIL_MSG(
                    vformat("Another resource is loaded from path '%s' (possible cyclic resource inclusion).", p_path));
            }
            // With take-over, the holder loses its path and entry, and this resource takes both.
            other->path_cache = String();
            ResourceCache::resources.erase(p_path);
        }
        path_cache = p_path;
        if (!path_cache.is_empty()) {
            ResourceCache::resources[path_cache] = this;
        }
    }
    // The other resource is released only after the lock is gone: if this was its last reference,
    // its destructor takes ResourceCache::lock itself.
    other = Ref<Resource>();
    _resource_path_changed();
}

void Resource::set_path_cache(const String &p_path) {
    // Sets the path without touching the cache map, then lets a script override see it through
    // _set_path_cache.
    path_cache = p_path;
    static const StringName method("_set_path_cache", true);
    const Variant path = p_path;
    const Variant *args[1] = {&path};
    call_script_override(this, method, args, 1);
}

bool Resource::is_built_in() const {
    return path_cache.is_empty() || path_cache.find("::") != -1 || path_cache.begins_with("local://");
}

void Resource::set_name(const String &p_name) {
    name = p_name;
    emit_changed();
}

String Resource::generate_scene_unique_id() {
    // Seeds on first use on each thread; a thread seeded with 0 through seed_scene_unique_id is
    // reseeded from the clock on its next call.
    if (resource_scene_id_generator.get_seed() == 0) {
        resource_scene_id_generator.seed(resource_scene_id_clock_seed());
    }
    uint32_t r = resource_scene_id_generator.rand();
    constexpr uint32_t symbols = 34; // The letters a to y and the digits 0 to 8.
    String id;
    // Five base-34 digits are taken from the low end of one random number. For r = 100: 100 % 34 =
    // 32 gives '7', then r = 2 gives 'c', then three 'a', so the id is "7caaa".
    for (int i = 0; i < 5; i++) {
        const uint32_t c = r % symbols;
        r /= symbols;
        id += char32_t(c < 25 ? 'a' + c : '0' + (c - 25));
    }
    return id;
}

void Resource::seed_scene_unique_id(uint32_t p_seed) {
    resource_scene_id_generator.seed(p_seed);
}

void Resource::set_scene_unique_id(const String &p_id) {
    bool is_valid = true;
    // An empty id passes, since the loop has nothing to check.
    for (int i = 0; i < p_id.length(); i++) {
        const char32_t c = p_id[i];
        if (!char_is_ascii_alphanumeric(c) && c != U'_') {
            is_valid = false;
            break;
        }
    }
    if (!is_valid) {
        // An invalid id is replaced by a freshly generated one, and the error returns before p_id
        // is stored.
        scene_unique_id = generate_scene_unique_id();
        ERR_FAIL_COND_MSG(!is_valid, "The scene unique ID must contain only letters, numbers, and underscores.");
    }
    scene_unique_id = p_id;
}

void Resource::set_as_translation_remapped(bool p_remapped) {
    // Joining or leaving twice is a no-op, so the list never holds this resource twice.
    if (remapped_list.in_list() == p_remapped) {
        return;
    }
    MutexLock guard(ResourceCache::lock);
    if (p_remapped) {
        ResourceCache::get_remapped_list().add(&remapped_list);
    } else {
        ResourceCache::get_remapped_list().remove(&remapped_list);
    }
}

String Resource::_to_string() {
    return (name.is_empty() ? String() : name + " ") + "(" + path_cache + "):" + Object::_to_string();
}

// ---------------------------------------------------------------------------
// Change notification

void Resource::_block_emit_changed() {
    // Blocking is not counted: blocking twice and unblocking once frees emission again.
    if (changed_emission_state == EMISSION_FREE) {
        changed_emission_state = EMISSION_BLOCKED;
    }
}

void Resource::_unblock_emit_changed() {
    const int32_t previous = changed_emission_state;
    // Any number of emit_changed calls made while blocked give one signal here.
    changed_emission_state = EMISSION_FREE;
    if (previous == EMISSION_BLOCKED_PENDING) {
        _emit_changed_now();
    }
}

void Resource::_emit_changed_now() {
    // During a threaded load off the main thread, the signal goes through the loader hook instead,
    // when one is set.
    if (ResourceLoadHooks::in_threaded_load() && ResourceLoadHooks::changed_emit_func) {
        ResourceLoadHooks::changed_emit_func(this);
        return;
    }
    emit_signal(CoreStringNames::get_singleton()->changed);
}

void Resource::emit_changed() {
    // While blocked, the change is only remembered.
    if (changed_emission_state != EMISSION_FREE) {
        changed_emission_state = EMISSION_BLOCKED_PENDING;
        return;
    }
    _emit_changed_now();
}

void Resource::connect_changed(const Callable &p_callable, uint32_t p_flags) {
    if (ResourceLoadHooks::in_threaded_load() && ResourceLoadHooks::changed_connect_func) {
        ResourceLoadHooks::changed_connect_func(this, p_callable, p_flags);
        return;
    }
    const StringName &changed = CoreStringNames::get_singleton()->changed;
    // A reference-counted connection is passed to connect again even when already present; any
    // other callable is connected only once.
    if (!is_connected(changed, p_callable) || (p_flags & CONNECT_REFERENCE_COUNTED)) {
        connect(changed, p_callable, p_flags);
    }
}

void Resource::disconnect_changed(const Callable &p_callable) {
    if (ResourceLoadHooks::in_threaded_load() && ResourceLoadHooks::changed_disconnect_func) {
        ResourceLoadHooks::changed_disconnect_func(this, p_callable);
        return;
    }
    const StringName &changed = CoreStringNames::get_singleton()->changed;
    // Disconnecting a callable that is not connected does nothing.
    if (is_connected(changed, p_callable)) {
        disconnect(changed, p_callable);
    }
}

// ---------------------------------------------------------------------------
// State hooks

void Resource::reset_state() {
    static const StringName method("_reset_state", true);
    // The base reset is only the script override; copy_from calls it before copying.
    call_script_override(this, method, nullptr, 0);
}

Error Resource::copy_from(const Ref<Resource> &p_resource) {
    ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
    // Both resources must be of exactly the same class, so a subclass is refused.
    if (get_class() != p_resource->get_class()) {
        return ERR_INVALID_PARAMETER;
    }
    // Emission is blocked for the whole copy, so the many property sets emit changed at most once,
    // at unblock.
    _block_emit_changed();
    reset_state();
    List<PropertyInfo> properties;
    p_resource->get_property_list(&properties);
    for (const PropertyInfo &info : properties) {
        // Only stored properties are copied, and resource_path is skipped so this resource keeps
        // its place in the cache.
        if (!(info.usage & PROPERTY_USAGE_STORAGE) || info.name == "resource_path") {
            continue;
        }
        set(info.name, p_resource->get(info.name));
    }
    _unblock_emit_changed();
    return OK;
}

void Resource::reload_from_file() {
    const String path = get_path();
    if (!resource_is_file_path(path)) {
        return;
    }
    Ref<Resource> loaded =
        ResourceLoadHooks::load(ResourceLoadHooks::path_remap(path), get_class(), ResourceLoadHooks::CACHE_MODE_IGNORE);
    if (loaded.is_null()) {
        return;
    }
    copy_from(loaded);
}

Node *Resource::get_local_scene() const {
    // A scene set on the resource itself wins over the hook.
    if (local_scene) {
        return local_scene;
    }
    if (_get_local_scene_func) {
        return _get_local_scene_func(Ref<Resource>(const_cast<Resource *>(this)));
    }
    return nullptr;
}

void Resource::setup_local_to_scene() {
    // The signal is emitted before the script override runs.
    emit_signal("setup_local_to_scene_requested");
    static const StringName method("_setup_local_to_scene", true);
    call_script_override(this, method, nullptr, 0);
}

void Resource::update_configuration_warning() {
    if (_update_configuration_warning) {
        _update_configuration_warning(Ref<Resource>(this));
    }
}

::RID Resource::get_rid() const {
    static const StringName method("_get_rid", true);
    Variant ret;
    // Returns an empty RID unless a script override supplies one.
    if (call_script_override(const_cast<Resource *>(this), method, nullptr, 0, &ret)) {
        return ret;
    }
    return ::RID();
}

// ---------------------------------------------------------------------------
// Script interface

Ref<Resource> Resource::_duplicate_deep_bind(DeepDuplicateMode p_mode) const {
    return duplicate_deep(ResourceDeepDuplicateMode(p_mode));
}

void Resource::_bind_methods() {
    ClassDB::bind_method("set_path", &Resource::_set_path);
    ClassDB::bind_method("take_over_path", &Resource::_take_over_path);
    ClassDB::bind_method("get_path", &Resource::get_path);
    ClassDB::bind_method("set_path_cache", &Resource::set_path_cache);
    ClassDB::bind_method("set_name", &Resource::set_name);
    ClassDB::bind_method("get_name", &Resource::get_name);
    ClassDB::bind_method("get_rid", &Resource::get_rid);
    ClassDB::bind_method("set_local_to_scene", &Resource::set_local_to_scene);
    ClassDB::bind_method("is_local_to_scene", &Resource::is_local_to_scene);
    // "get_local_scene" is bound once the scene layer's Node class exists.
    ClassDB::bind_method("setup_local_to_scene", &Resource::setup_local_to_scene);
    ClassDB::bind_method("reset_state", &Resource::reset_state);
    ClassDB::bind_method("set_id_for_path", &Resource::set_id_for_path);
    ClassDB::bind_method("get_id_for_path", &Resource::get_id_for_path);
    ClassDB::bind_method("is_built_in", &Resource::is_built_in);
    ClassDB::bind_static_method("Resource", "generate_scene_unique_id", &Resource::generate_scene_unique_id);
    ClassDB::bind_method("set_scene_unique_id", &Resource::set_scene_unique_id);
    ClassDB::bind_method("get_scene_unique_id", &Resource::get_scene_unique_id);
    ClassDB::bind_method("emit_changed", &Resource::emit_changed);
    ClassDB::bind_method("duplicate", &Resource::duplicate, DEFVAL(false));
    ClassDB::bind_method("duplicate_deep", &Resource::_duplicate_deep_bind, DEFVAL(DEEP_DUPLICATE_INTERNAL));

    ADD_SIGNAL(MethodInfo("changed"));
    ADD_SIGNAL(MethodInfo("setup_local_to_scene_requested"));

    ADD_GROUP("Resource", "resource_");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "resource_local_to_scene"), "set_local_to_scene", "is_local_to_scene");
    // resource_path is shown in the editor but not stored, so copy_from and _duplicate skip it.
    ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR),
                 "set_path", "get_path");
    ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_name"), "set_name", "get_name");
    // The scene unique id has no usage flags, so it is neither shown nor stored as a property.
    ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_scene_unique_id", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE),
                 "set_scene_unique_id", "get_scene_unique_id");

    BIND_ENUM_CONSTANT(DEEP_DUPLICATE_NONE);
    BIND_ENUM_CONSTANT(DEEP_DUPLICATE_INTERNAL);
    BIND_ENUM_CONSTANT(DEEP_DUPLICATE_ALL);

    ClassDB::add_virtual_method("Resource", MethodInfo("_setup_local_to_scene"));
    ClassDB::add_virtual_method("Resource", MethodInfo(Variant::RID, "_get_rid"));
    ClassDB::add_virtual_method("Resource", MethodInfo("_reset_state"));
    ClassDB::add_virtual_method("Resource", MethodInfo("_set_path_cache", PropertyInfo(Variant::STRING, "path")));
}

// ---------------------------------------------------------------------------
// Duplication

namespace {

// Runs code that scripts or other classes may supply with no duplication
// context, so that a copy it starts opens its own.
class SuspendedDuplication {
    Resource::DuplicateRemapCache *saved_cache;
    bool saved_needs_deallocation;
    Resource::DuplicateRemapCache *&cache;
    bool &needs_deallocation;

public:
    // Nulls the thread's cache for the guard's lifetime and restores both values when the guard
    // ends, including on an early return.
    SuspendedDuplication(Resource::DuplicateRemapCache *&r_cache, bool &r_needs_deallocation)
        : saved_cache(r_cache), saved_needs_deallocation(r_needs_deallocation), cache(r_cache),
          needs_deallocation(r_needs_deallocation) {
        cache = nullptr;
    }
    ~SuspendedDuplication() {
        cache = saved_cache;
        needs_deallocation = saved_needs_deallocation;
    }
};

} // namespace

// Declares a guard named suspended, so each use sits in its own block to bound how long the cache
// is hidden.
#define RESOURCE_SUSPENDED                                                                                             \
    SuspendedDuplication suspended(thread_duplicate_remap_cache, thread_duplicate_remap_cache_needs_deallocation)

Ref<Resource> Resource::_duplicate_in_context(const DuplicateParams &p_params) const {
    // A nested call joins the duplication already running on this thread.
    if (thread_duplicate_remap_cache) {
        return _duplicate(p_params);
    }
    // The outermost call owns a stack cache and clears the thread pointer before that cache goes
    // out of scope.
    DuplicateRemapCache remap_cache;
    thread_duplicate_remap_cache = &remap_cache;
    thread_duplicate_remap_cache_needs_deallocation = false;
    Ref<Resource> copy = _duplicate(p_params);
    thread_duplicate_remap_cache = nullptr;
    return copy;
}

Ref<Resource> Resource::duplicate(bool p_deep) const {
    DuplicateParams params;
    params.deep = p_deep;
    // With p_deep false, no sub-resource is copied unless its property is marked ALWAYS_DUPLICATE,
    // and containers stay shared.
    params.subres_mode = RESOURCE_DEEP_DUPLICATE_INTERNAL;
    return _duplicate_in_context(params);
}

Ref<Resource> Resource::duplicate_deep(ResourceDeepDuplicateMode p_deep_subresources_mode) const {
    // Any mode from RESOURCE_DEEP_DUPLICATE_MAX up is refused.
    ERR_FAIL_INDEX_V(p_deep_subresources_mode, RESOURCE_DEEP_DUPLICATE_MAX, Ref<Resource>());
    DuplicateParams params;
    params.deep = true;
    params.subres_mode = p_deep_subresources_mode;
    return _duplicate_in_context(params);
}

Ref<Resource> Resource::_duplicate(const DuplicateParams &p_params) const {
    // Local-scene copies must pass RESOURCE_DEEP_DUPLICATE_MAX, as duplicate_for_local_scene does.
    ERR_FAIL_COND_V_MSG(p_params.local_scene && p_params.subres_mode != RESOURCE_DEEP_DUPLICATE_MAX, Ref<Resource>(),
                        "Duplication for local-to-scene can't specify a deep duplicate mode.");
    // Read before the guards below hide it.
    DuplicateRemapCache *const context = thread_duplicate_remap_cache;
    List<PropertyInfo> properties;
    get_property_list(&properties);

    Ref<Resource> r;
    {
        RESOURCE_SUSPENDED;
        Object *created = ClassDB::instantiate(get_class_name());
        // An object that is not a Resource is freed, directly or by dropping its only reference,
        // and the copy fails.
        if (created && created->has_ancestry(ANCESTRAL_RESOURCE)) {
            r = Ref<Resource>(static_cast<Resource *>(created));
        } else if (created && !created->is_ref_counted()) {
            memdelete(created);
        } else if (created) {
            Ref<RefCounted> drop(static_cast<RefCounted *>(created));
        }
    }
    ERR_FAIL_COND_V(r.is_null(), Ref<Resource>());
    // The copy is recorded before any property is copied, so a sub-resource that refers back to
    // this one gets the copy instead of recursing.
    if (context) {
        (*context)[Ref<Resource>(const_cast<Resource *>(this))] = r;
    }
    if (p_params.local_scene) {
        r->local_scene = p_params.local_scene;
    }
    {
        RESOURCE_SUSPENDED;
        r->set_script(get_script());
    }
    for (const PropertyInfo &info : properties) {
        // The script was set above, and properties without storage are not copied.
        if (!(info.usage & PROPERTY_USAGE_STORAGE) || info.name == CoreStringNames::get_singleton()->script) {
            continue;
        }
        Variant value;
        {
            RESOURCE_SUSPENDED;
            value = get(info.name);
        }
        // Recursion runs with the cache visible, between the guarded get and set.
        value = _duplicate_recursive(value, p_params, info.usage);
        {
            RESOURCE_SUSPENDED;
            r->set(info.name, value);
        }
    }
    return r;
}

bool Resource::_should_copy_subresource(const Resource *p_sub, const DuplicateParams &p_params,
                                        uint32_t p_usage) const {
    // ALWAYS_DUPLICATE wins over NEVER_DUPLICATE, and both win over the mode.
    if (p_usage & PROPERTY_USAGE_ALWAYS_DUPLICATE) {
        return true;
    }
    if (p_usage & PROPERTY_USAGE_NEVER_DUPLICATE) {
        return false;
    }
    // Local-scene copying takes exactly the sub-resources marked local to scene, scripts included.
    if (p_params.local_scene) {
        return p_sub->is_local_to_scene();
    }
    bool by_mode = false;
    // INTERNAL copies only built-in sub-resources and ALL copies every one, both only when deep;
    // NONE and MAX copy none.
    switch (p_params.subres_mode) {
        case RESOURCE_DEEP_DUPLICATE_INTERNAL:
            by_mode = p_params.deep && p_sub->is_built_in();
            break;
        case RESOURCE_DEEP_DUPLICATE_ALL:
            by_mode = p_params.deep;
            break;
        default:
            break;
    }
    // Scripts are shared by every deep-duplicate mode.
    return by_mode && !p_sub->has_ancestry(ANCESTRAL_SCRIPT);
}

Variant Resource::_duplicate_recursive(const Variant &p_value, const DuplicateParams &p_params,
                                       uint32_t p_usage) const {
    const Variant::Type type = p_value.get_type();
    // A shallow copy shares containers; only object values go on to the sub-resource rules.
    if (!p_params.deep && type != Variant::OBJECT) {
        return p_value;
    }
    switch (type) {
        case Variant::OBJECT: {
            Object *obj = p_value.get_validated_object();
            if (!obj || !obj->has_ancestry(ANCESTRAL_RESOURCE)) {
                return p_value;
            }
            const Ref<Resource> sub(static_cast<Resource *>(obj));
            if (!_should_copy_subresource(sub.ptr(), p_params, p_usage)) {
                return p_value;
            }
            DuplicateRemapCache *context = thread_duplicate_remap_cache;
            if (context) {
                // A sub-resource already copied in this operation is reused, so shared references
                // stay shared in the copy.
                if (const Ref<Resource> *known = context->getptr(sub)) {
                    return *known;
                }
            }
            // Local-scene copying goes through duplicate_for_local_scene, so the scene is set on
            // nested copies too.
            Ref<Resource> copy = p_params.local_scene && context
                                     ? sub->duplicate_for_local_scene(p_params.local_scene, *context)
                                     : sub->_duplicate(p_params);
            if (thread_duplicate_remap_cache) {
                (*thread_duplicate_remap_cache)[sub] = copy;
            }
            return copy;
        }
        case Variant::ARRAY: {
            const Array source = p_value;
            Array copy;
            if (source.is_typed()) {
                // The copy keeps the source's element type; elements are recursed without the
                // property's usage flags.
                copy.set_typed(source.get_typed_builtin(), source.get_typed_class_name(), source.get_typed_script());
            }
            copy.resize(source.size());
            for (int i = 0; i < source.size(); i++) {
                copy.set(i, _duplicate_recursive(source[i], p_params));
            }
            return copy;
        }
        case Variant::DICTIONARY: {
            const Dictionary source = p_value;
            Dictionary copy;
            if (source.is_typed()) {
                copy.set_typed(source.get_typed_key_builtin(), source.get_typed_key_class_name(),
                               source.get_typed_key_script(), source.get_typed_value_builtin(),
                               source.get_typed_value_class_name(), source.get_typed_value_script());
            }
            for (const KeyValue<Variant, Variant> &kv : source) {
                copy.set(_duplicate_recursive(kv.key, p_params), _duplicate_recursive(kv.value, p_params));
            }
            return copy;
        }
        case Variant::PACKED_BYTE_ARRAY:
        case Variant::PACKED_INT32_ARRAY:
        case Variant::PACKED_INT64_ARRAY:
        case Variant::PACKED_FLOAT32_ARRAY:
        case Variant::PACKED_FLOAT64_ARRAY:
        case Variant::PACKED_STRING_ARRAY:
        case Variant::PACKED_VECTOR2_ARRAY:
        case Variant::PACKED_VECTOR3_ARRAY:
        case Variant::PACKED_COLOR_ARRAY:
        case Variant::PACKED_VECTOR4_ARRAY:
            // Reached only for deep copies.
            return p_value.duplicate();
        default:
            return p_value;
    }
}

Ref<Resource> Resource::duplicate_for_local_scene(Node *p_for_scene, DuplicateRemapCache &p_remap_cache) const {
    // Installs the caller's cache for this copy and afterwards puts back whatever was running
    // before.
    DuplicateRemapCache *const saved_cache = thread_duplicate_remap_cache;
    const bool saved_needs_deallocation = thread_duplicate_remap_cache_needs_deallocation;
    thread_duplicate_remap_cache = &p_remap_cache;
    thread_duplicate_remap_cache_needs_deallocation = false;

    DuplicateParams params;
    params.deep = true;
    params.subres_mode = RESOURCE_DEEP_DUPLICATE_MAX;
    params.local_scene = p_for_scene;
    Ref<Resource> copy = _duplicate(params);

    thread_duplicate_remap_cache = saved_cache;
    thread_duplicate_remap_cache_needs_deallocation = saved_needs_deallocation;
    return copy;
}

// Collects the resources held directly in a value, looking inside arrays and dictionaries but not
// inside the resources found.
void Resource::_find_sub_resources(const Variant &p_value, HashSet<Ref<Resource>> &p_resources_found) {
    switch (p_value.get_type()) {
        case Variant::OBJECT: {
            Object *obj = p_value.get_validated_object();
            if (obj && obj->has_ancestry(ANCESTRAL_RESOURCE)) {
                p_resources_found.insert(Ref<Resource>(static_cast<Resource *>(obj)));
            }
        } break;
        case Variant::ARRAY: {
            const Array array = p_value;
            for (int i = 0; i < array.size(); i++) {
                _find_sub_resources(array[i], p_resources_found);
            }
        } break;
        case Variant::DICTIONARY: {
            const Dictionary dict = p_value;
            for (const KeyValue<Variant, Variant> &kv : dict) {
                _find_sub_resources(kv.key, p_resources_found);
                _find_sub_resources(kv.value, p_resources_found);
            }
        } break;
        default:
            break;
    }
}

void Resource::configure_for_local_scene(Node *p_for_scene, DuplicateRemapCache &p_remap_cache) {
    List<PropertyInfo> properties;
    get_property_list(&properties);
    reset_local_to_scene();
    // Configures in place instead of copying; each local sub-resource is mapped to itself in
    // p_remap_cache.
    local_scene = p_for_scene;
    for (const PropertyInfo &info : properties) {
        if (!(info.usage & PROPERTY_USAGE_STORAGE)) {
            continue;
        }
        HashSet<Ref<Resource>> found;
        _find_sub_resources(get(info.name), found);
        for (const Ref<Resource> &sub : found) {
            // Non-local sub-resources and those already in the cache are skipped.
            if (!sub->is_local_to_scene() || p_remap_cache.has(sub)) {
                continue;
            }
            // Entered before its own sub-resources are visited, so a cycle of
            // local resources ends instead of recursing without end.
            p_remap_cache[sub] = sub;
            sub->configure_for_local_scene(p_for_scene, p_remap_cache);
        }
    }
}

Ref<Resource> Resource::_duplicate_from_variant(bool p_deep, ResourceDeepDuplicateMode p_deep_subresources_mode,
                                                int p_recursion_count) const {
    // A recursion count of 0 marks a top-level call, which takes the ordinary duplicate or
    // duplicate_deep path.
    if (p_recursion_count == 0) {
        return p_deep ? duplicate_deep(p_deep_subresources_mode) : duplicate(false);
    }
    DuplicateParams params;
    params.deep = p_deep;
    params.subres_mode = p_deep_subresources_mode;
    // Inside a container the mode decides as it does for a resource's own
    // sub-resources: INTERNAL leaves resources saved in their own files shared,
    // and scripts are never copied.
    if (!_should_copy_subresource(this, params, 0)) {
        return Ref<Resource>(const_cast<Resource *>(this));
    }
    // A resource met twice within the same container copy gets one copy.
    if (thread_duplicate_remap_cache) {
        if (const Ref<Resource> *known =
                thread_duplicate_remap_cache->getptr(Ref<Resource>(const_cast<Resource *>(this)))) {
            return *known;
        }
    } else {
        // With no duplication running, a heap cache is made and marked for
        // _teardown_duplicate_from_variant to free.
        thread_duplicate_remap_cache = memnew(DuplicateRemapCache);
        thread_duplicate_remap_cache_needs_deallocation = true;
    }
    return _duplicate(params);
}

void Resource::_teardown_duplicate_from_variant() {
    // A cache owned by an enclosing duplicate call is left alone.
    if (thread_duplicate_remap_cache && thread_duplicate_remap_cache_needs_deallocation) {
        memdelete(thread_duplicate_remap_cache);
        thread_duplicate_remap_cache = nullptr;
    }
}

void Resource::register_custom_data_to_classdb() {
    ClassDB::add_resource_base_extension("res", "Resource");
}
