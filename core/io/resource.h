#pragma once

#include "core/io/resource_deep_duplicate_mode.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid.h"
#include "core/templates/self_list.h"

class Node;
class Resource;

// Loading by path belongs to the resource loader, which installs these
// functions when it starts; before that nothing loads.
struct ResourceLoadHooks {
    enum CacheMode {
        CACHE_MODE_IGNORE,
        CACHE_MODE_REUSE,
        CACHE_MODE_REPLACE,
        CACHE_MODE_IGNORE_DEEP,
        CACHE_MODE_REPLACE_DEEP,
    };

    typedef Ref<Resource> (*LoadFunc)(const String &p_path, const String &p_type_hint, CacheMode p_cache_mode,
                                      Error *r_error);
    typedef bool (*ExistsFunc)(const String &p_path, const String &p_type_hint);
    typedef String (*PathRemapFunc)(const String &p_path);
    // Per-thread count of loads running on the calling thread.
    typedef int (*LoadNestingFunc)();
    // The loader's detour for change notification during threaded loads.
    typedef void (*ChangedConnectFunc)(Resource *p_resource, const Callable &p_callable, uint32_t p_flags);
    typedef void (*ChangedDisconnectFunc)(Resource *p_resource, const Callable &p_callable);
    typedef void (*ChangedEmitFunc)(Resource *p_resource);

    static inline LoadFunc load_func = nullptr;
    static inline ExistsFunc exists_func = nullptr;
    static inline PathRemapFunc path_remap_func = nullptr;
    static inline LoadNestingFunc load_nesting_func = nullptr;
    static inline ChangedConnectFunc changed_connect_func = nullptr;
    static inline ChangedDisconnectFunc changed_disconnect_func = nullptr;
    static inline ChangedEmitFunc changed_emit_func = nullptr;
    // "uid://" texts: the path registered for one; the text of a path's
    // identifier (empty when it has none).
    typedef String (*UidToPathFunc)(const String &p_uid_text);
    typedef String (*PathToUidFunc)(const String &p_path);
    static inline UidToPathFunc uid_to_path_func = nullptr;
    static inline PathToUidFunc path_to_uid_func = nullptr;

    static Ref<Resource> load(const String &p_path, const String &p_type_hint = String(),
                              CacheMode p_cache_mode = CACHE_MODE_REUSE, Error *r_error = nullptr);
    static bool exists(const String &p_path, const String &p_type_hint = String());
    static String path_remap(const String &p_path);
    static String uid_to_path(const String &p_uid_text);
    static String path_to_uid(const String &p_path);
    // True on a thread other than the main one while it runs a load.
    static bool in_threaded_load();
};

// Base of every data asset: a path (its file, or a place inside another
// file), a display name, a scene-unique id, and the "changed" signal.
class Resource : public RefCounted {
    ZYCLASS(Resource, RefCounted);

public:
    enum DeepDuplicateMode {
        DEEP_DUPLICATE_NONE = RESOURCE_DEEP_DUPLICATE_NONE,
        DEEP_DUPLICATE_INTERNAL = RESOURCE_DEEP_DUPLICATE_INTERNAL,
        DEEP_DUPLICATE_ALL = RESOURCE_DEEP_DUPLICATE_ALL,
    };

    struct DuplicateParams {
        bool deep = false;
        ResourceDeepDuplicateMode subres_mode = RESOURCE_DEEP_DUPLICATE_MAX;
        Node *local_scene = nullptr;
    };

    // Source resource to its copy, within one duplication.
    typedef HashMap<Ref<Resource>, Ref<Resource>> DuplicateRemapCache;

    static inline void (*_update_configuration_warning)(Ref<Resource> p_resource) = nullptr;
    static inline Node *(*_get_local_scene_func)(Ref<Resource> p_resource) = nullptr;

private:
    friend class ResourceCache;

    enum ChangedEmission : int32_t {
        EMISSION_FREE,
        EMISSION_BLOCKED,
        EMISSION_BLOCKED_PENDING,
    };

    String name;
    String path_cache;
    String scene_unique_id;
    int32_t changed_emission_state = EMISSION_FREE;
    bool local_to_scene = false;
    Node *local_scene = nullptr;
    SelfList<Resource> remapped_list;

    static thread_local DuplicateRemapCache *thread_duplicate_remap_cache;
    static thread_local bool thread_duplicate_remap_cache_needs_deallocation;

    void _set_path(const String &p_path) { set_path(p_path, false); }
    void _take_over_path(const String &p_path) { set_path(p_path, true); }
    Ref<Resource> _duplicate_deep_bind(DeepDuplicateMode p_mode) const;
    void _emit_changed_now();
    Ref<Resource> _duplicate_in_context(const DuplicateParams &p_params) const;
    bool _should_copy_subresource(const Resource *p_sub, const DuplicateParams &p_params, uint32_t p_usage) const;

protected:
    static void _bind_methods();

    virtual void _resource_path_changed() {}
    virtual void reset_local_to_scene() {}
    virtual Ref<Resource> _duplicate(const DuplicateParams &p_params) const;
    Variant _duplicate_recursive(const Variant &p_value, const DuplicateParams &p_params, uint32_t p_usage = 0) const;
    static void _find_sub_resources(const Variant &p_value, HashSet<Ref<Resource>> &p_resources_found);

    // Blocking gathers the "changed" emissions of a bulk update into one.
    void _block_emit_changed();
    void _unblock_emit_changed();

public:
    // Run by the class registration of every concrete resource class: files of
    // this extension hold any resource. The first record of an extension stays.
    static void register_custom_data_to_classdb();

    virtual String get_base_extension() const { return "res"; }
    virtual bool editor_can_reload_from_file() { return true; }
    virtual void reset_state();
    virtual Error copy_from(const Ref<Resource> &p_resource);
    virtual void reload_from_file();

    virtual void set_path(const String &p_path, bool p_take_over = false);
    String get_path() const { return path_cache; }
    virtual void set_path_cache(const String &p_path);
    void take_over_path(const String &p_path) { set_path(p_path, true); }
    bool is_built_in() const;

    void set_name(const String &p_name);
    String get_name() const { return name; }

    static String generate_scene_unique_id();
    static void seed_scene_unique_id(uint32_t p_seed);
    void set_scene_unique_id(const String &p_id);
    String get_scene_unique_id() const { return scene_unique_id; }

    void set_id_for_path(const String &p_path, const String &p_id) {}
    String get_id_for_path(const String &p_path) const { return String(); }

    void emit_changed();
    void connect_changed(const Callable &p_callable, uint32_t p_flags = 0);
    void disconnect_changed(const Callable &p_callable);

    void set_local_to_scene(bool p_enable) { local_to_scene = p_enable; }
    bool is_local_to_scene() const { return local_to_scene; }
    Node *get_local_scene() const;
    virtual void setup_local_to_scene();
    void update_configuration_warning();

    virtual ::RID get_rid() const;

    void set_as_translation_remapped(bool p_remapped);

    Ref<Resource> duplicate(bool p_deep = false) const;
    Ref<Resource>
    duplicate_deep(ResourceDeepDuplicateMode p_deep_subresources_mode = RESOURCE_DEEP_DUPLICATE_INTERNAL) const;
    Ref<Resource> duplicate_for_local_scene(Node *p_for_scene, DuplicateRemapCache &p_remap_cache) const;
    void configure_for_local_scene(Node *p_for_scene, DuplicateRemapCache &p_remap_cache);

    // Recursive duplication of values (Variant, Array, Dictionary) copies
    // the resources met through these; the outermost copy ends the context.
    Ref<Resource> _duplicate_from_variant(bool p_deep, ResourceDeepDuplicateMode p_deep_subresources_mode,
                                          int p_recursion_count) const;
    static void _teardown_duplicate_from_variant();

    String _to_string() override;

    Resource();
    ~Resource() override;
};

VARIANT_ENUM_CAST(Resource::DeepDuplicateMode);

// The one live resource of each path, so that loading a path already in
// memory gives the same object. Entries hold no reference.
class ResourceCache {
    friend class Resource;

    static inline Mutex lock;
    static inline HashMap<String, Resource *> resources;

    // Under the lock: the live resource registered under p_path, or null
    // (a dying one is dropped from the map).
    static Resource *_find_live(const String &p_path);

public:
    static Ref<Resource> get_ref(const String &p_path);
    static bool has(const String &p_path);
    static int get_cached_resource_count();
    // Reports what is left at shutdown and empties the map.
    static void clear();

    static Mutex &get_lock() { return lock; }
    static SelfList<Resource>::List &get_remapped_list();
};
