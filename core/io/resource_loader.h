#pragma once

#include "core/io/resource.h"
#include "core/io/resource_format_loader.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/safe_binary_mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/self_list.h"

#include <condition_variable>

// Front of every resource load: the ordered registry of format loaders, the
// load tasks (one per local path, run on the calling thread or on the worker
// pool), threaded requests from scripts, and the deferral of "changed"
// connections made while loading off the main thread. All members are static.
class ResourceLoader {
public:
    enum {
        MAX_LOADERS = 64,
    };

    enum ThreadLoadStatus {
        THREAD_LOAD_INVALID_RESOURCE,
        THREAD_LOAD_IN_PROGRESS,
        THREAD_LOAD_FAILED,
        THREAD_LOAD_LOADED,
    };

    enum LoadThreadMode {
        LOAD_THREAD_CURRENT,
        LOAD_THREAD_SINGLE_TASK,
        LOAD_THREAD_SUB_TASKS,
    };

    struct LoadTask;

    // Handle of one load task. The task stays registered under the local
    // path while a handle exists, so later requests for the path join it.
    class LoadToken : public RefCounted {
    public:
        String local_path;
        String requested_path;
        int user_request_count = 0;
        // The token's own task when another one was already registered
        // under the path (cache-ignoring loads).
        LoadTask *unregistered_task = nullptr;
        // The task dropped the last reference: nobody destroys the token
        // until a new load of the path or the shutdown clears it.
        bool orphaned = false;

        void clear();
        ~LoadToken() override;
    };

    struct ChangedConnection {
        Resource *source = nullptr;
        Callable callable;
        uint32_t flags = 0;
    };

    struct LoadTask {
        WorkerThreadPool::TaskID pool_task_id = 0;
        uint64_t owner_thread_id = 0;
        // Made when somebody waits for a load that runs outside the pool.
        std::condition_variable *wait_condition = nullptr;
        uint32_t waiter_count = 0;
        LoadToken *load_token = nullptr;
        String local_path;
        String type_hint;
        float progress = 0.0f;
        float reported_progress = 0.0f;
        uint64_t last_poll_frame = UINT64_MAX;
        ThreadLoadStatus status = THREAD_LOAD_IN_PROGRESS;
        ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
        Error error = OK;
        Ref<Resource> resource;
        HashSet<String> dependency_paths;
        bool awaited : 1;
        bool waiting_needed : 1;
        bool progress_check_active : 1;
        bool use_sub_threads : 1;
        LocalVector<ChangedConnection> changed_connections;

        LoadTask() : awaited(false), waiting_needed(true), progress_check_active(false), use_sub_threads(false) {}
    };

    typedef void (*DependencyErrorNotify)(const String &p_path, const String &p_dependency, const String &p_type);
    typedef void (*RenderingSyncFunc)();

    // A format loader fails the whole load when a dependency is missing.
    static inline bool abort_on_missing_resource = true;
    // Called for a missing dependency when loads go on without it.
    static inline DependencyErrorNotify dep_err_notify = nullptr;
    // Installed by the rendering server: lets loads that need it progress
    // while the main thread polls a threaded load.
    static inline RenderingSyncFunc rendering_sync_func = nullptr;

private:
    struct ThreadLoadMutexTag {};
    using ThreadLoadMutex = SafeBinaryMutex<ThreadLoadMutexTag>;

    static inline Ref<ResourceFormatLoader> loader[MAX_LOADERS];
    static inline int loader_count = 0;

    static ThreadLoadMutex thread_load_mutex;
    static inline HashMap<String, LoadTask *> thread_load_tasks;
    static inline HashMap<String, LoadToken *> user_load_tokens;
    static inline bool cleaning_tasks = false;

    // Resource path to its "path:locale" entries. Written only at start-up
    // and clean-up, so loads read it without a lock.
    static inline HashMap<String, Vector<String>> translation_remaps;

    static LoadTask *_find_task(LoadToken *p_token);
    static void _setup_user_token(LoadToken *p_token, const String &p_path);
    static void _run_load_task(void *p_task);
    static Ref<Resource> _apply_cache_mode(LoadTask &p_task, const Ref<Resource> &p_resource);
    static void _wait_for_pool_task(WorkerThreadPool::TaskID p_task_id, Error *r_wait_error = nullptr);
    static void _hand_over_connections(const LocalVector<ChangedConnection> &p_connections);
    static float _dependency_get_progress(const String &p_local_path);
    static void _poll_rendering();
    static void _destroy_task(LoadTask *p_task);
    static void _release_task_token(LoadTask &p_task);
    static void _wake_waiters(LoadTask &p_task);

    static int _load_nesting();

public:
    static void add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front = false);
    static void remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader);
    static int get_resource_format_loader_count() { return loader_count; }
    static Ref<ResourceFormatLoader> get_resource_format_loader(int p_index);

    static Ref<Resource> _load(const String &p_path, const String &p_original_path, const String &p_type_hint,
                               ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads,
                               float *r_progress);

    static bool exists(const String &p_path, const String &p_type_hint = String());
    static void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions);
    static void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
    static void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
    static String get_resource_type(const String &p_path);
    static int64_t get_resource_uid(const String &p_path);
    static PackedStringArray list_directory(const String &p_directory);

    // Format loaders written as global script classes.
    static void add_custom_loaders();
    static bool add_custom_resource_format_loader(const String &p_script_path);
    static Ref<ResourceFormatLoader> _find_custom_resource_format_loader(const String &p_script_path);
    static void remove_custom_loaders();

    // Paths: made local ("res://"), then remapped to the file to read.
    static String _validate_local_path(const String &p_path);
    static String _path_remap(const String &p_path, bool *r_translation_remapped = nullptr);
    static String path_remap(const String &p_path) { return _path_remap(p_path); }
    // The converted file of an imported asset, or the path unchanged.
    static String import_remap(const String &p_path);

    // Locale-specific variants of resources, from the project settings.
    static void load_translation_remaps();
    static void clear_translation_remaps();
    // Loads every remapped resource again, in the variant of the new locale.
    static void reload_translation_remaps();

    // The translation server installs these. Until then the locale is empty,
    // so a configured translation remap is reported as invalid and skipped.
    struct LocaleHooks {
        String (*get_locale)();
        // 0 no match, higher closer, 10 the same locale.
        int (*compare_locales)(const String &p_locale_a, const String &p_locale_b);
    };
    static inline LocaleHooks locale_hooks;
    static String get_locale();
    static int compare_locales(const String &p_locale_a, const String &p_locale_b);

    // Loading.
    static Ref<Resource> load(const String &p_path, const String &p_type_hint = String(),
                              ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE,
                              Error *r_error = nullptr);
    static Ref<LoadToken> _load_start(const String &p_path, const String &p_type_hint, LoadThreadMode p_thread_mode,
                                      ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_user = false);
    static Ref<Resource> _load_complete(LoadToken &p_load_token, Error *r_error);
    static Ref<Resource> _load_complete_inner(LoadToken &p_load_token, Error *r_error,
                                              const MutexLock<ThreadLoadMutex> &p_thread_load_lock);
    static void clear_thread_load_tasks();
    static bool is_cleaning_tasks();

    // Threaded requests of scripts, keyed by the path as they passed it.
    static Error
    load_threaded_request(const String &p_path, const String &p_type_hint = String(), bool p_use_sub_threads = false,
                          ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE);
    static ThreadLoadStatus load_threaded_get_status(const String &p_path, float *r_progress = nullptr);
    static Ref<Resource> load_threaded_get(const String &p_path, Error *r_error = nullptr);

    // Signal work of resources loading off the main thread.
    static void resource_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags);
    static void resource_changed_disconnect(Resource *p_source, const Callable &p_callable);
    static void resource_changed_emit(Resource *p_source);

    // The instance an enclosing load on this thread will fill for p_path.
    static Ref<Resource> ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_res_type);
    static Ref<Resource> get_resource_ref_override(const String &p_local_path);

    static bool is_within_load();

    static void initialize();
    static void finalize();
};
