/*
 * Loads resources by path through a registry of format loaders, and tracks each path's load as a
 * shared LoadTask so that concurrent requests for one path join a single run. A request goes
 * through _load_start, which validates the path, joins a registered task or the cache, or creates
 * a task with its LoadToken, then runs it on the calling thread or as a worker-pool task.
 * _run_load_task remaps the path, tries the loaders through _load, applies the cache mode and
 * publishes the result under thread_load_mutex. _load_complete_inner waits for that result, treats
 * a task waiting on itself as a cycle, and hands over "changed" connections collected during the
 * load. Per-thread state tracks nesting, the chain of paths being loaded and instances reserved
 * for enclosing loads. initialize installs the hooks lower layers load through, and finalize
 * removes them and drops every loader.
 */
#include "core/io/resource_loader.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/os/thread_safe.h"
#include "core/string/print_string.h"
#include "core/templates/ordered_slots.h"
#include "core/templates/rb_set.h"
#include "core/variant/vformat.h"

#include <chrono>
#include <thread>

namespace resource_loader_impl {

// What one thread knows about the loads running on it.
struct ThreadLoadState {
    // Number of _load calls active on this thread; 0 means outside any load. _load raises it
    // before the loaders run and lowers it after, and it keys ref_overrides.
    int load_nesting = 0;
    // Original path of each active _load on this thread, innermost last; a nested _load reads the
    // last entry to record itself as a dependency of that task.
    Vector<String> load_path_stack;
    // Per nesting level: instances that enclosing loads will fill.
    HashMap<int, HashMap<String, Ref<Resource>>> ref_overrides;
    // Task whose _run_load_task is executing on this thread, restored to the outer one when the
    // run ends; the changed-connection functions require it to be set.
    ResourceLoader::LoadTask *current_load_task = nullptr;
};

// thread_local, so every thread sees its own copy and these fields are read and written without
// thread_load_mutex.
thread_local ThreadLoadState thread_state;

// Both ignoring modes bypass the cache and keep the load from joining a task already registered
// for the path.
bool is_cache_ignored(ResourceFormatLoader::CacheMode p_mode) {
    return p_mode == ResourceFormatLoader::CACHE_MODE_IGNORE || p_mode == ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP;
}

// Without a pool the result is INVALID_TASK_ID, which callers read as "not running inside a pool
// task".
WorkerThreadPool::TaskID caller_pool_task_id() {
    WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
    return pool ? pool->get_caller_task_id() : WorkerThreadPool::INVALID_TASK_ID;
}

// The pool may run other work on a waiting thread; that work must not see
// this thread's loads as its enclosing ones.
class NestingSuspension {
    // Values saved at construction and put back by the destructor, so a wait scoped by this object
    // leaves the thread's load chain as it found it.
    int saved_nesting;
    Vector<String> saved_stack;

public:
    // Copies the stack before clearing it; work run by the pool during the wait then starts at
    // nesting 0 with an empty chain.
    NestingSuspension() : saved_nesting(thread_state.load_nesting), saved_stack(thread_state.load_path_stack) {
        thread_state.load_nesting = 0;
        thread_state.load_path_stack.clear();
    }
    // Restores on every exit from the scope, including early returns from the wait.
    ~NestingSuspension() {
        thread_state.load_nesting = saved_nesting;
        thread_state.load_path_stack = saved_stack;
    }
};

// Used by the polling loops that release thread_load_mutex between checks; falls back to the
// standard library when no OS singleton exists.
void pause_one_millisecond() {
    if (OS::get_singleton()) {
        OS::get_singleton()->delay_usec(1000);
    } else {
        std::this_thread::sleep_for(std::chrono::microseconds(1000));
    }
}

// Connects, on the main thread, what a load collected on another thread,
// then lets that thread go on.
class ConnectionHandOverCall : public CallableCustom {
    // Copied at construction, so the caller's vector may go away before the main thread runs this
    // call.
    LocalVector<ResourceLoader::ChangedConnection> connections;
    // Belongs to the thread blocked in _hand_over_connections; posted once per call.
    Semaphore *done;

    // Identity comparison: two instances are equal only when they are the same object, matching
    // the address-based hash.
    static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
    static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
    ConnectionHandOverCall(const LocalVector<ResourceLoader::ChangedConnection> &p_connections, Semaphore *p_done)
        : connections(p_connections), done(p_done) {}

    // Hash taken from the address, consistent with compare_equal.
    uint32_t hash() const override { return uint32_t(uintptr_t(this)); }
    String get_as_text() const override { return "ResourceLoader::connect_changed_on_main_thread"; }
    CompareEqualFunc get_compare_equal_func() const override { return &compare_equal; }
    CompareLessFunc get_compare_less_func() const override { return &compare_less; }
    ObjectID get_object() const override { return ObjectID(); }
    // Bound to no object, yet always callable: the waiting thread depends on it.
    bool is_valid() const override { return true; }
    // Ignores its arguments; connects each connection whose callable is still valid, then releases
    // the waiter.
    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const override {
        r_call_error.error = Callable::CallError::CALL_OK;
        for (const ResourceLoader::ChangedConnection &connection : connections) {
            if (connection.callable.is_valid()) {
                connection.source->connect_changed(connection.callable, connection.flags);
            }
        }
        // Posted only after every connection is made, so the waiting thread resumes with the
        // signals already connected.
        done->post();
    }
};

} // namespace resource_loader_impl

using resource_loader_impl::thread_state;

// Guards thread_load_tasks, user_load_tokens, cleaning_tasks and the shared task and token fields
// used below.
ResourceLoader::ThreadLoadMutex ResourceLoader::thread_load_mutex;

// ---------------------------------------------------------------------------
// Registry

void ResourceLoader::add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front) {
    // Every loop below tries loaders from index 0 upward, so the slot a loader takes decides its
    // precedence; p_at_front is passed through to the insertion.
    ERR_FAIL_COND(p_format_loader.is_null());
    // A full registry drops the new loader with an error print and no return value.
    ERR_FAIL_COND(loader_count >= MAX_LOADERS);
    ordered_slots_insert(loader, loader_count, p_format_loader, p_at_front);
}

void ResourceLoader::remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader) {
    ERR_FAIL_COND(p_format_loader.is_null());
    // The find helper yields loader_count when the loader is absent, which the next check rejects.
    const int i = ordered_slots_find(loader, loader_count, p_format_loader);
    ERR_FAIL_COND(i >= loader_count);
    ordered_slots_erase(loader, loader_count, i);
}

// Out-of-range indices print an error and yield a null reference.
Ref<ResourceFormatLoader> ResourceLoader::get_resource_format_loader(int p_index) {
    ERR_FAIL_INDEX_V(p_index, loader_count, Ref<ResourceFormatLoader>());
    return loader[p_index];
}

// ---------------------------------------------------------------------------
// Loading core

Ref<Resource> ResourceLoader::_load(const String &p_path, const String &p_original_path, const String &p_type_hint,
                                    ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error,
                                    bool p_use_sub_threads, float *r_progress) {
    // The original path is the identity used for dependency records and nested-load bookkeeping;
    // with no remapping it equals p_path.
    const String original_path = p_original_path.is_empty() ? p_path : p_original_path;
    // Raised before the loaders run so their nested loads see a deeper level; lowered again after
    // the loop, on success and failure alike.
    thread_state.load_nesting++;
    // A non-empty stack means this call is nested in another load on this thread; recording the
    // dependency on the parent's task feeds _dependency_get_progress.
    if (!thread_state.load_path_stack.is_empty()) {
        MutexLock thread_load_lock(thread_load_mutex);
        const String &parent_path = thread_state.load_path_stack[thread_state.load_path_stack.size() - 1];
        LoadTask **parent = thread_load_tasks.getptr(parent_path);
        // A remapped load's payload has its parent's path: not a dependency.
        if (parent && original_path != parent_path) {
            (*parent)->dependency_paths.insert(original_path);
        }
    }
    // Pushed after the dependency record so that entry names the parent, and this entry becomes
    // the parent of loads nested inside.
    thread_state.load_path_stack.push_back(original_path);
    print_verbose(vformat("Loading resource: %s", p_path));

    bool found = false;
    Ref<Resource> res;
    // Only loaders that recognise the path are tried; one that recognises it but fails lets later
    // ones try, and r_error keeps whatever the last tried loader wrote.
    for (int i = 0; i < loader_count; i++) {
        if (!loader[i]->recognize_path(p_path, p_type_hint)) {
            continue;
        }
        found = true;
        res = loader[i]->load(p_path, original_path, r_error, p_use_sub_threads, r_progress, p_cache_mode);
        if (res.is_valid()) {
            break;
        }
    }

    // Pops this load and erases the overrides held for this nesting level: inner loads store
    // instances at their level minus one, which is this level, and they end with this load.
    thread_state.load_path_stack.resize(thread_state.load_path_stack.size() - 1);
    thread_state.ref_overrides.erase(thread_state.load_nesting);
    thread_state.load_nesting--;

    if (res.is_valid()) {
        return res;
    }
    print_verbose(vformat("Failed loading resource: %s", p_path));
    // When some loader recognised the path, the error print returns here and r_error keeps that
    // loader's code; only when none did is ERR_FILE_UNRECOGNIZED reported.
    ERR_FAIL_COND_V_MSG(found, Ref<Resource>(), vformat("Failed loading resource: %s.", p_path));
    if (r_error) {
        *r_error = ERR_FILE_UNRECOGNIZED;
    }
    _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: Ref<Resource>()",
                     vformat("No loader found for resource: %s (expected type: %s)", p_path,
                             p_type_hint.is_empty() ? String("unknown") : p_type_hint));
    return Ref<Resource>();
}

// ---------------------------------------------------------------------------
// Queries

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
    // The cache is checked under the unremapped local path, while the loaders are asked about the
    // remapped one.
    const String local_path = _validate_local_path(p_path);
    if (ResourceCache::has(local_path)) {
        return true;
    }
    const String path = _path_remap(local_path);
    for (int i = 0; i < loader_count; i++) {
        if (loader[i]->recognize_path(path, p_type_hint) && loader[i]->exists(path)) {
            return true;
        }
    }
    return false;
}

void ResourceLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) {
    for (int i = 0; i < loader_count; i++) {
        loader[i]->get_recognized_extensions_for_type(p_type, p_extensions);
    }
}

// Every loader that recognises the path appends to the same list, so one path may collect entries
// from several loaders.
void ResourceLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
    const String path = _path_remap(_validate_local_path(p_path));
    for (int i = 0; i < loader_count; i++) {
        if (loader[i]->recognize_path(path)) {
            loader[i]->get_dependencies(path, p_dependencies, p_add_types);
        }
    }
}

void ResourceLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
    const String local_path = _validate_local_path(p_path);
    for (int i = 0; i < loader_count; i++) {
        // Only the first loader that recognises the path answers; the rest are not asked.
        if (loader[i]->recognize_path(local_path)) {
            loader[i]->get_classes_used(p_path, r_classes);
            return;
        }
    }
}

String ResourceLoader::get_resource_type(const String &p_path) {
    const String local_path = _validate_local_path(p_path);
    for (int i = 0; i < loader_count; i++) {
        // Every loader is asked, without a recognise check; the first non-empty type wins and an
        // empty string means none knew the path.
        const String type = loader[i]->get_resource_type(local_path);
        if (!type.is_empty()) {
            return type;
        }
    }
    return String();
}

int64_t ResourceLoader::get_resource_uid(const String &p_path) {
    const ResourceUID *uids = ResourceUID::get_singleton();
    // Returns INVALID_ID when no UID singleton exists.
    return uids ? uids->get_path_id(_validate_local_path(p_path)) : ResourceUID::INVALID_ID;
}

PackedStringArray ResourceLoader::list_directory(const String &p_directory) {
    PackedStringArray listed;
    const Ref<DirAccess> dir = DirAccess::open(p_directory);
    if (dir.is_null() || dir->list_dir_begin() != OK) {
        return listed;
    }
    // Ordered set: results come out sorted, and a resource reached through several files (for
    // example "icon.png" and "icon.png.import") is listed once.
    RBSet<String> names;
    // get_next returns an empty name when the listing is exhausted, which ends the loop.
    for (String name = dir->get_next(); !name.is_empty(); name = dir->get_next()) {
        if (dir->current_is_dir()) {
            if (name != "." && name != "..") {
                names.insert(name + "/");
            }
            continue;
        }
        // Side files name the resource they stand beside.
        if (name.ends_with(".import") || name.ends_with(".remap") || name.ends_with(".uid")) {
            // "icon.png.import" becomes "icon.png", so the entry is judged by the resource it
            // stands beside.
            name = name.get_basename();
        }
        // "a.zyc" becomes "a.zy" before the recognise check.
        if (name.ends_with(".zyc")) {
            name = name.get_basename() + ".zy";
        }
        const String path = p_directory.path_join(name);
        for (int i = 0; i < loader_count; i++) {
            if (loader[i]->recognize_path(path)) {
                names.insert(name);
                break;
            }
        }
    }
    for (const String &name : names) {
        listed.push_back(name);
    }
    return listed;
}

// ---------------------------------------------------------------------------
// Loaders written as global script classes

void ResourceLoader::add_custom_loaders() {
    // Picks global script classes whose native base is ResourceFormatLoader; scripts already
    // registered are skipped by add_custom_resource_format_loader.
    static const StringName format_loader_class("ResourceFormatLoader");
    LocalVector<StringName> global_classes;
    ScriptServer::get_global_class_list(global_classes);
    for (const StringName &class_name : global_classes) {
        if (ScriptServer::get_global_class_native_base(class_name) == format_loader_class) {
            add_custom_resource_format_loader(ScriptServer::get_global_class_path(class_name));
        }
    }
}

bool ResourceLoader::add_custom_resource_format_loader(const String &p_script_path) {
    // A loader whose script has this path is already registered: returns false without loading
    // anything.
    if (_find_custom_resource_format_loader(p_script_path).is_valid()) {
        return false;
    }
    // CACHE_MODE_REUSE hands back the cached script when one exists.
    const Ref<Resource> res = load(p_script_path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
    ERR_FAIL_COND_V(res.is_null(), false);
    ERR_FAIL_COND_V(!res->is_class("Script"), false);
    const Ref<Script> script = res;
    const StringName base_type = script->get_instance_base_type();
    const bool valid_type = ClassDB::is_parent_class(base_type, "ResourceFormatLoader");
    ERR_FAIL_COND_V_MSG(!valid_type, false,
                        vformat("Failed to add a custom resource loader, script '%s' does not inherit "
                                "'ResourceFormatLoader'.",
                                p_script_path));
    // Instantiates the native base class and attaches the script to it, so the script's methods
    // drive the native loader.
    Object *obj = ClassDB::instantiate(base_type);
    ERR_FAIL_NULL_V_MSG(obj, false,
                        vformat("Failed to add a custom resource loader, cannot instantiate '%s'.", base_type));
    Ref<ResourceFormatLoader> custom_loader = Object::cast_to<ResourceFormatLoader>(obj);
    custom_loader->set_script(script);
    add_resource_format_loader(custom_loader);
    return true;
}

Ref<ResourceFormatLoader> ResourceLoader::_find_custom_resource_format_loader(const String &p_script_path) {
    for (int i = 0; i < loader_count; i++) {
        // Matches by the path of the script attached to a loader; loaders without a script
        // instance are skipped.
        ScriptInstance *instance = loader[i]->get_script_instance();
        if (instance && instance->get_script().is_valid() && instance->get_script()->get_path() == p_script_path) {
            return loader[i];
        }
    }
    return Ref<ResourceFormatLoader>();
}

void ResourceLoader::remove_custom_loaders() {
    // Collected first, because removing shifts the array and would skip entries if done inside the
    // scan.
    LocalVector<Ref<ResourceFormatLoader>> custom_loaders;
    for (int i = 0; i < loader_count; i++) {
        if (loader[i]->get_script_instance()) {
            custom_loaders.push_back(loader[i]);
        }
    }
    for (const Ref<ResourceFormatLoader> &custom_loader : custom_loaders) {
        remove_resource_format_loader(custom_loader);
    }
}

// ---------------------------------------------------------------------------
// Load tasks

void ResourceLoader::_destroy_task(LoadTask *p_task) {
    // The condition variable is owned by the task and dies with it.
    if (p_task->wait_condition) {
        memdelete(p_task->wait_condition);
    }
    memdelete(p_task);
}

ResourceLoader::LoadTask *ResourceLoader::_find_task(LoadToken *p_token) {
    // A cache-ignoring load that coexists with a registered task for the same path lives only on
    // its token, so the token is checked before the map.
    if (p_token->unregistered_task) {
        return p_token->unregistered_task;
    }
    LoadTask **task = thread_load_tasks.getptr(p_token->local_path);
    return task ? *task : nullptr;
}

void ResourceLoader::_wake_waiters(LoadTask &p_task) {
    // Clearing waiting_needed ends the loop in _load_complete_inner; notify is needed only when a
    // waiter created the condition.
    if (p_task.wait_condition && p_task.waiting_needed) {
        p_task.wait_condition->notify_all();
    }
    p_task.waiting_needed = false;
}

// Under the lock, so that a new load of the path never sees a token whose
// count reaches zero half-way.
void ResourceLoader::_release_task_token(LoadTask &p_task) {
    // unreference reports the count reaching zero; the token is then only marked, and _load_start
    // or clear_thread_load_tasks deletes it.
    if (p_task.load_token->unreference()) {
        p_task.load_token->orphaned = true;
    }
}

// The user_load_tokens entry holds one token reference and starts its request count at 1; repeated
// requests for the same path raise the count instead.
void ResourceLoader::_setup_user_token(LoadToken *p_token, const String &p_path) {
    p_token->requested_path = p_path;
    p_token->reference();
    p_token->user_request_count = 1;
    user_load_tokens[p_path] = p_token;
}

void ResourceLoader::LoadToken::clear() {
    WorkerThreadPool::TaskID task_to_await = 0;
    {
        MutexLock thread_load_lock(thread_load_mutex);
        // An empty path means the token is already detached, by an earlier clear or by
        // clear_thread_load_tasks, so repeated calls and the destructor do nothing.
        if (local_path.is_empty()) {
            return;
        }
        if (unregistered_task) {
            _destroy_task(unregistered_task);
            unregistered_task = nullptr;
        } else if (LoadTask **found = thread_load_tasks.getptr(local_path); found && (*found)->load_token == this) {
            LoadTask *task = *found;
            const WorkerThreadPool::TaskID pool_task_id = task->pool_task_id;
            const bool awaited = task->awaited;
            thread_load_tasks.erase(local_path);
            _destroy_task(task);
            // When another registered task runs inside the same pool task, as a nested
            // current-thread load does, it is left to that task's token to wait.
            if (pool_task_id > 0 && !awaited) {
                bool shared = false;
                for (const KeyValue<String, LoadTask *> &E : thread_load_tasks) {
                    shared = shared || E.value->pool_task_id == pool_task_id;
                }
                // The pool frees a task only once somebody waited for it.
                task_to_await = shared ? 0 : pool_task_id;
            }
        }
        local_path = String();
    }
    // Waits after releasing thread_load_mutex, because the pool task takes that lock when it
    // finishes.
    if (task_to_await > 0) {
        resource_loader_impl::NestingSuspension suspension;
        WorkerThreadPool::get_singleton()->wait_for_task_completion(task_to_await);
    }
}

ResourceLoader::LoadToken::~LoadToken() {
    clear();
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint,
                                   ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error) {
    if (r_error) {
        *r_error = OK;
    }
    // Every load made on a pool thread is a pool task of its own.
    const LoadThreadMode thread_mode = resource_loader_impl::caller_pool_task_id() != WorkerThreadPool::INVALID_TASK_ID
                                           ? LOAD_THREAD_SINGLE_TASK
                                           : LOAD_THREAD_CURRENT;
    // A pool thread gets a task of its own so a wait on it goes through the pool; other threads
    // run the load inside _load_start. A null token means the path failed validation.
    const Ref<LoadToken> load_token = _load_start(p_path, p_type_hint, thread_mode, p_cache_mode);
    if (load_token.is_null()) {
        if (r_error) {
            *r_error = FAILED;
        }
        return Ref<Resource>();
    }
    MutexLock thread_load_lock(thread_load_mutex);
    // load_token holds a reference until return; when it is the last, the token's destructor
    // clears the task.
    return _load_complete_inner(*load_token.ptr(), r_error, thread_load_lock);
}

Ref<ResourceLoader::LoadToken> ResourceLoader::_load_start(const String &p_path, const String &p_type_hint,
                                                           LoadThreadMode p_thread_mode,
                                                           ResourceFormatLoader::CacheMode p_cache_mode,
                                                           bool p_for_user) {
    const String local_path = _validate_local_path(p_path);
    // An empty validated path fails the request with a null token.
    ERR_FAIL_COND_V(local_path.is_empty(), Ref<LoadToken>());

    WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
    // A pool without workers would run the task inline inside this call;
    // run it as a load of this thread instead, so that waits on it and
    // cycles through it are recognised.
    if (!pool || pool->get_thread_count() == 0) {
        // Also covers a missing pool, so the pool is dereferenced below only when it exists.
        p_thread_mode = LOAD_THREAD_CURRENT;
    }

    Ref<LoadToken> load_token;
    LoadTask *task = nullptr;
    {
        MutexLock thread_load_lock(thread_load_mutex);
        // User requests are keyed by the path as given, not the local path, and each one is
        // counted so that load_threaded_get consumes them one by one.
        if (p_for_user) {
            if (LoadToken **requested = user_load_tokens.getptr(p_path)) {
                print_verbose("load_threaded_request(): Another threaded load for resource path '" + p_path +
                              "' has been initiated. Not an error.");
                (*requested)->user_request_count++;
                return Ref<LoadToken>(*requested);
            }
        }

        // Loads that ignore the cache never join another task; they always run on their own.
        const bool ignore_cache = resource_loader_impl::is_cache_ignored(p_cache_mode);
        if (!ignore_cache) {
            if (LoadTask **registered = thread_load_tasks.getptr(local_path)) {
                LoadToken *existing = (*registered)->load_token;
                // The Ref stays null when the token is already being released, which is the dying
                // case handled below.
                const Ref<LoadToken> joined(existing);
                if (joined.is_valid()) {
                    if (p_for_user) {
                        _setup_user_token(existing, p_path);
                    }
                    return joined;
                }
                // Dying: let the path load afresh. Only an orphaned token is
                // ours to destroy; otherwise its last owner is doing so.
                existing->clear();
                // A token is orphaned only after its count reached zero, so no holder remains to
                // delete it.
                if (existing->orphaned) {
                    memdelete(existing);
                }
            }
        }

        // The new token's path is set before the task, so _find_task can find the task through it.
        load_token.instantiate();
        load_token->local_path = local_path;
        if (p_for_user) {
            _setup_user_token(load_token.ptr(), p_path);
        }

        task = memnew(LoadTask);
        task->load_token = load_token.ptr();
        task->local_path = local_path;
        task->type_hint = p_type_hint;
        task->cache_mode = p_cache_mode;
        // Only LOAD_THREAD_SUB_TASKS lets format loaders use sub-threads.
        task->use_sub_threads = p_thread_mode == LOAD_THREAD_SUB_TASKS;

        // With REUSE and a cached instance, a finished task is registered at once; nothing runs
        // and no run reference is taken.
        if (p_cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE) {
            Ref<Resource> cached = ResourceCache::get_ref(local_path);
            if (cached.is_valid()) {
                task->resource = cached;
                task->status = THREAD_LOAD_LOADED;
                task->progress = 1.0f;
                thread_load_tasks[local_path] = task;
                return load_token;
            }
        }

        // An ignoring load must not replace the task that already owns the path, so it stays on
        // its token as an unregistered task.
        if (ignore_cache && thread_load_tasks.has(local_path)) {
            load_token->unregistered_task = task;
        } else {
            thread_load_tasks[local_path] = task;
        }
        // Released by _release_task_token when the run ends, so the token outlives callers that
        // drop it early.
        load_token->reference(); // The run's own reference.

        // Queued on the pool; the id lets waiters and LoadToken::clear wait for it.
        if (p_thread_mode != LOAD_THREAD_CURRENT) {
            task->pool_task_id = pool->add_native_task(&ResourceLoader::_run_load_task, task);
            return load_token;
        }
        // Recording who runs the task lets _load_complete_inner see a wait on it from the same
        // pool task or thread as a cycle and return ERR_BUSY.
        const WorkerThreadPool::TaskID caller_task = resource_loader_impl::caller_pool_task_id();
        if (caller_task != WorkerThreadPool::INVALID_TASK_ID) {
            task->pool_task_id = caller_task;
        } else {
            task->owner_thread_id = Thread::get_caller_id();
        }
    }
    // Runs after the lock is released: loading takes time and nested loads take the lock
    // themselves.
    _run_load_task(task);
    return load_token;
}

Ref<Resource> ResourceLoader::_apply_cache_mode(LoadTask &p_task, const Ref<Resource> &p_resource) {
    // Ignoring loads only remember the path, without entering the cache.
    if (resource_loader_impl::is_cache_ignored(p_task.cache_mode)) {
        p_resource->set_path_cache(p_task.local_path);
        return p_resource;
    }
    Ref<Resource> cached;
    {
        // Lookup and claim happen under the cache lock, so two runs of one path cannot both claim
        // it.
        MutexLock cache_lock(ResourceCache::get_lock());
        cached = ResourceCache::get_ref(p_task.local_path);
        if (cached.is_null()) {
            p_resource->set_path(p_task.local_path, false);
            return p_resource;
        }
    }
    // Same instance, or REUSE: the cached instance is what every requester receives.
    if (cached == p_resource || p_task.cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE) {
        return cached;
    }
    // Replacing: the cached instance keeps its identity and takes the new contents.
    cached->copy_from(p_resource);
    // Existing holders of the cached instance see the new contents through it.
    return cached;
}

void ResourceLoader::_run_load_task(void *p_task) {
    LoadTask &task = *static_cast<LoadTask *>(p_task);
    {
        MutexLock thread_load_lock(thread_load_mutex);
        // During clear_thread_load_tasks a run fails at once, waking waiters and dropping its run
        // reference.
        if (cleaning_tasks) {
            task.status = THREAD_LOAD_FAILED;
            _wake_waiters(task);
            _release_task_token(task);
            return;
        }
    }

    // Saved for nested runs on this thread, such as the ERR_BUSY fallback in _load_complete_inner.
    LoadTask *const outer_task = thread_state.current_load_task;
    thread_state.current_load_task = &task;
    CallQueue *own_queue = nullptr;
    // Set up only by the outermost load on a non-main thread, and only when that thread would
    // otherwise use the main queue.
    if (thread_state.load_nesting == 0 && !Thread::is_main_thread()) {
        // Deferred calls made while loading stay with this thread.
        if (MessageQueue::get_singleton() == MessageQueue::get_main_singleton()) {
            own_queue = memnew(CallQueue(nullptr, 8192));
            MessageQueue::set_thread_singleton_override(own_queue);
        }
        set_current_thread_safe_for_nodes(true);
    }

    bool translation_remapped = false;
    // translation_remapped reports whether the remap came from translation, which is marked on the
    // result below.
    const String remapped_path = _path_remap(task.local_path, &translation_remapped);
    Error load_error = OK;
    // The task path is passed as the original only when remapping changed it, so _load keeps the
    // task path as the load's identity.
    Ref<Resource> res = _load(remapped_path, remapped_path != task.local_path ? task.local_path : String(),
                              task.type_hint, task.cache_mode, &load_error, task.use_sub_threads, &task.progress);

    // Deferred calls queued while loading run here, before the result is published below.
    CallQueue *queue = MessageQueue::get_singleton();
    if (queue && queue != MessageQueue::get_main_singleton()) {
        queue->flush();
    }

    // The cache mode is settled before waiters wake, so every requester of
    // a reusing load receives the one cached instance.
    if (res.is_valid()) {
        // Done outside thread_load_mutex, as the cache has its own lock.
        res = _apply_cache_mode(task, res);
        if (translation_remapped) {
            res->set_as_translation_remapped(true);
        }
    }

    {
        MutexLock thread_load_lock(thread_load_mutex);
        task.resource = res;
        task.progress = 1.0f;
        task.error = load_error;
        task.status = load_error == OK ? THREAD_LOAD_LOADED : THREAD_LOAD_FAILED;
        // The cached instance is used when the load failed, yet task.error keeps the failure code
        // from load_error.
        if (res.is_null() && !resource_loader_impl::is_cache_ignored(task.cache_mode)) {
            // A failed reload still answers with what the cache holds.
            Ref<Resource> cached = ResourceCache::get_ref(task.local_path);
            // Example: a REPLACE load whose file fails to parse still hands back the previously
            // cached instance, status LOADED.
            if (cached.is_valid()) {
                task.resource = cached;
                task.status = THREAD_LOAD_LOADED;
            }
        }
        _wake_waiters(task);
        // Drops the run reference under the lock, in the same section that publishes the status.
        _release_task_token(task);
    }

    // Only the run that installed the private queue removes it, once the thread is back outside
    // every load.
    if (own_queue && thread_state.load_nesting == 0) {
        MessageQueue::set_thread_singleton_override(nullptr);
        memdelete(own_queue);
    }
    // Restores the outer task so changed-connection calls again reach the enclosing load.
    thread_state.current_load_task = outer_task;
}

// Locking wrapper for callers that do not yet hold thread_load_mutex.
Ref<Resource> ResourceLoader::_load_complete(LoadToken &p_load_token, Error *r_error) {
    MutexLock thread_load_lock(thread_load_mutex);
    return _load_complete_inner(p_load_token, r_error, thread_load_lock);
}

Ref<Resource> ResourceLoader::_load_complete_inner(LoadToken &p_load_token, Error *r_error,
                                                   const MutexLock<ThreadLoadMutex> &p_thread_load_lock) {
    // The caller's lock must be held on entry; it is released and retaken around every blocking
    // step.
    if (r_error) {
        *r_error = OK;
    }
    // No task is found when clear_thread_load_tasks detached the token's task, or another path
    // left it unregistered.
    LoadTask *task = _find_task(&p_load_token);
    if (!task) {
        if (r_error) {
            *r_error = ERR_BUG;
        }
        ERR_FAIL_V_MSG(Ref<Resource>(), "Bug in ResourceLoader logic, please report.");
    }

    if (task->status == THREAD_LOAD_IN_PROGRESS) {
        const WorkerThreadPool::TaskID caller_task = resource_loader_impl::caller_pool_task_id();
        // Example: A.tres loading on the main thread loads B.tres, which loads A.tres; the inner
        // request joins A's task, whose owner_thread_id is this thread, so it returns ERR_BUSY
        // instead of waiting forever.
        const bool runs_on_caller = (task->pool_task_id > 0 && task->pool_task_id == caller_task) ||
                                    (task->owner_thread_id != 0 && task->owner_thread_id == Thread::get_caller_id());
        if (runs_on_caller) {
            // The load waits for itself: a cycle of resources.
            if (r_error) {
                *r_error = ERR_BUSY;
            }
            return Ref<Resource>();
        }
        // Pool-run tasks are awaited through the pool, with the lock released and the thread's
        // load chain suspended.
        if (task->pool_task_id > 0) {
            const WorkerThreadPool::TaskID pool_task_id = task->pool_task_id;
            p_thread_load_lock.temp_unlock();
            Error wait_error;
            {
                resource_loader_impl::NestingSuspension suspension;
                wait_error = WorkerThreadPool::get_singleton()->wait_for_task_completion(pool_task_id);
            }
            // The pool refusing the wait means the task has not run for this caller; it is run
            // here instead.
            if (wait_error == ERR_BUSY) {
                // This pool task may not wait for an older one: run the load
                // here; both runs settle on one instance through the cache.
                p_thread_load_lock.temp_relock();
                // Takes the reference that this extra run releases at its end, so the caller's
                // token keeps its own.
                p_load_token.reference();
                p_thread_load_lock.temp_unlock();
                _run_load_task(task);
            }
            p_thread_load_lock.temp_relock();
            // Marks every task of this pool id as awaited, so LoadToken::clear does not wait for a
            // pool task that has already been waited for.
            task->awaited = true;
            for (KeyValue<String, LoadTask *> &E : thread_load_tasks) {
                if (E.value->pool_task_id == pool_task_id) {
                    E.value->awaited = true;
                }
            }
        } else if (task->waiting_needed) {
            // Tasks run by another thread are waited for on a condition variable created by the
            // first waiter.
            if (!task->wait_condition) {
                task->wait_condition = memnew(std::condition_variable);
            }
            // waiter_count makes the last waiter the one that deletes the condition.
            task->waiter_count++;
            while (task->waiting_needed) {
                p_thread_load_lock.wait(*task->wait_condition);
            }
            task->waiter_count--;
            // At zero no thread waits any longer, so the condition can be deleted while the task
            // lives on.
            if (task->waiter_count == 0) {
                memdelete(task->wait_condition);
                task->wait_condition = nullptr;
            }
        }
    }

    // While cleaning, registered tasks report FAILED and no resource; unregistered tasks keep
    // their result.
    if (!p_load_token.unregistered_task && cleaning_tasks) {
        task->resource.unref();
        task->error = FAILED;
    }

    // Taken as a new reference before handing over, so the caller's result stays alive while the
    // lock is released.
    const Ref<Resource> resource = task->resource;
    if (r_error) {
        *r_error = task->error;
    }
    // Copied under the lock and handed over with the lock released, because the hand-over may
    // block until the main thread runs it.
    if (resource.is_valid() && !task->changed_connections.is_empty()) {
        const LocalVector<ChangedConnection> connections = task->changed_connections;
        p_thread_load_lock.temp_unlock();
        _hand_over_connections(connections);
        p_thread_load_lock.temp_relock();
    }
    return resource;
}

// Reads the flag under the lock, so it agrees with what running tasks see.
bool ResourceLoader::is_cleaning_tasks() {
    MutexLock thread_load_lock(thread_load_mutex);
    return cleaning_tasks;
}

// Holds the lock throughout except during the pauses, and leaves no registered task or user
// request behind.
void ResourceLoader::clear_thread_load_tasks() {
    MutexLock thread_load_lock(thread_load_mutex);
    // From here new runs fail at start and completions of registered tasks return FAILED.
    cleaning_tasks = true;
    // Each round wakes the waiters of unfinished tasks, then releases the lock for a millisecond
    // so their runs can publish; the loop ends when no task is in progress.
    while (true) {
        bool in_progress = false;
        for (KeyValue<String, LoadTask *> &E : thread_load_tasks) {
            if (E.value->status == THREAD_LOAD_IN_PROGRESS) {
                in_progress = true;
                _wake_waiters(*E.value);
            }
        }
        if (!in_progress) {
            break;
        }
        thread_load_lock.temp_unlock();
        resource_loader_impl::pause_one_millisecond();
        thread_load_lock.temp_relock();
    }

    // The map entry is erased before its reference is dropped; a token nobody else holds is
    // deleted here.
    while (!user_load_tokens.is_empty()) {
        LoadToken *token = user_load_tokens.begin()->value;
        user_load_tokens.erase(user_load_tokens.begin()->key);
        token->requested_path = String();
        token->user_request_count = 0;
        if (token->unreference()) {
            memdelete(token);
        }
    }

    // Copied first, because deleting a token clears its task and erases map entries during the
    // walk.
    LocalVector<LoadTask *> remaining;
    for (const KeyValue<String, LoadTask *> &E : thread_load_tasks) {
        remaining.push_back(E.value);
    }
    for (LoadTask *task : remaining) {
        LoadToken *token = task->load_token;
        // Deleting an orphaned token runs its clear, which erases the task from the map and
        // destroys it.
        if (token->orphaned) {
            memdelete(token); // Clearing it destroys the task.
            continue;
        }
        // A holder keeps the token; it finds no task when it completes.
        thread_load_tasks.erase(task->local_path);
        // Emptying the path makes the holder's later clear return early, so the task is not
        // destroyed twice.
        token->local_path = String();
        _destroy_task(task);
    }
    // Reset only after every task is gone, so loads started afterwards run normally.
    cleaning_tasks = false;
}

// ---------------------------------------------------------------------------
// Threaded requests of scripts

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads,
                                            ResourceFormatLoader::CacheMode p_cache_mode) {
    // Returns OK also when the path already has a request; the request count grows instead.
    const Ref<LoadToken> load_token = _load_start(
        p_path, p_type_hint, p_use_sub_threads ? LOAD_THREAD_SUB_TASKS : LOAD_THREAD_SINGLE_TASK, p_cache_mode, true);
    return load_token.is_valid() ? OK : FAILED;
}

float ResourceLoader::_dependency_get_progress(const String &p_local_path) {
    // Called with thread_load_mutex held by load_threaded_get_status.
    LoadTask **found = thread_load_tasks.getptr(p_local_path);
    if (!found) {
        return 1.0f; // No longer registered: finished.
    }
    LoadTask &task = **found;
    // A dependency cycle reaches this task again during its own check; the last reported value
    // ends the recursion.
    if (task.progress_check_active) {
        return task.reported_progress; // A cycle among the dependencies.
    }
    task.progress_check_active = true;
    float progress = task.progress;
    if (!task.dependency_paths.is_empty()) {
        float dependencies = 0.0f;
        for (const String &dependency : task.dependency_paths) {
            dependencies += _dependency_get_progress(dependency);
        }
        // Half own progress, half mean of the dependencies. Example: own 0.4, dependencies at 1.0
        // and 0.0 give 0.5 × 0.5 + 0.4 × 0.5 = 0.45.
        progress = dependencies / float(task.dependency_paths.size()) * 0.5f + task.progress * 0.5f;
    }
    // Reported progress never goes back.
    task.reported_progress = MAX(task.reported_progress, progress);
    // With a reported 0.6 already stored, the 0.45 above is raised to 0.6 before being returned.
    task.progress_check_active = false;
    return task.reported_progress;
}

void ResourceLoader::_poll_rendering() {
    const OS *os = OS::get_singleton();
    // Only when rendering is not on a separate thread; the sync function is optional and may be
    // unset.
    if (rendering_sync_func && !(os && os->is_separate_thread_rendering_enabled())) {
        rendering_sync_func();
    }
}

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, float *r_progress) {
    ThreadLoadStatus status;
    bool polled_twice = false;
    {
        MutexLock thread_load_lock(thread_load_mutex);
        // Looked up by the path as requested, matching load_threaded_request.
        LoadToken **requested = user_load_tokens.getptr(p_path);
        if (!requested) {
            print_verbose("load_threaded_get_status(): No threaded load for resource path '" + p_path +
                          "' has been initiated or its result has already been collected.");
            return THREAD_LOAD_INVALID_RESOURCE;
        }
        const String local_path = _validate_local_path(p_path);
        // An unregistered task on the token takes precedence over the map, as in _find_task.
        LoadTask *task = (*requested)->unregistered_task;
        if (!task) {
            ERR_FAIL_COND_V_MSG(!thread_load_tasks.has(local_path), THREAD_LOAD_INVALID_RESOURCE,
                                "Bug in ResourceLoader logic, please report.");
            task = thread_load_tasks[local_path];
        }
        // Status and progress are read under the lock, so they come from one moment.
        status = task->status;
        if (r_progress) {
            *r_progress = _dependency_get_progress(local_path);
        }
        // Only unfinished loads polled on the main thread count. Example: two calls during frame
        // 120 set polled_twice on the second.
        if (status == THREAD_LOAD_IN_PROGRESS && Thread::is_main_thread()) {
            const uint64_t frame = Engine::get_singleton() ? Engine::get_singleton()->get_process_frames() : 0;
            // A script polling in a loop within one frame: let the renderer work.
            polled_twice = frame == task->last_poll_frame;
            task->last_poll_frame = frame;
        }
    }
    // Runs after the lock is released, so a rendering step cannot hold up the loads.
    if (polled_twice) {
        _poll_rendering();
    }
    return status;
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path, Error *r_error) {
    if (r_error) {
        *r_error = OK;
    }
    MutexLock thread_load_lock(thread_load_mutex);
    // Missing when no request was made or every request was already collected.
    LoadToken **requested = user_load_tokens.getptr(p_path);
    if (!requested) {
        print_verbose("load_threaded_get(): No threaded load for resource path '" + p_path +
                      "' has been initiated or its result has already been collected.");
        if (r_error) {
            *r_error = ERR_INVALID_PARAMETER;
        }
        return Ref<Resource>();
    }
    // Keeps the token alive after its map entry is erased below.
    const Ref<LoadToken> load_token(*requested);

    // A token detached by clear_thread_load_tasks has an empty path and skips this polling.
    if (Thread::is_main_thread() && !load_token->local_path.is_empty()) {
        const LoadTask *task = _find_task(load_token.ptr());
        if (!task) {
            if (r_error) {
                *r_error = ERR_BUG;
            }
            ERR_FAIL_V_MSG(Ref<Resource>(), "Bug in ResourceLoader logic, please report.");
        }
        // Loads may need the main thread's renderer to progress.
        const OS *os = OS::get_singleton();
        // With separate rendering the loop makes one pass and _load_complete_inner then blocks;
        // otherwise the main thread keeps stepping the renderer until the load ends.
        const bool separate_rendering = os && os->is_separate_thread_rendering_enabled();
        while (task->status == THREAD_LOAD_IN_PROGRESS) {
            thread_load_lock.temp_unlock();
            _poll_rendering();
            resource_loader_impl::pause_one_millisecond();
            thread_load_lock.temp_relock();
            if (separate_rendering) {
                break;
            }
        }
    }

    // Still under the lock; waits for any remaining work and hands over connections.
    const Ref<Resource> resource = _load_complete_inner(*load_token.ptr(), r_error, thread_load_lock);
    // Each collected result consumes one request; after the last, the entry and its reference go
    // away.
    load_token->user_request_count--;
    if (load_token->user_request_count <= 0) {
        load_token->requested_path = String();
        user_load_tokens.erase(p_path);
        load_token->unreference(); // Never the last: load_token holds one.
    }
    return resource;
}

// ---------------------------------------------------------------------------
// Deferred "changed" connections

void ResourceLoader::resource_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags) {
    // The lock guards changed_connections, which completion copies on another thread.
    MutexLock thread_load_lock(thread_load_mutex);
    // Valid only while _run_load_task runs on this thread; outside a load the call prints an error
    // and does nothing.
    LoadTask *task = thread_state.current_load_task;
    ERR_FAIL_NULL(task);
    // The same source and callable are recorded only once.
    for (const ChangedConnection &connection : task->changed_connections) {
        if (connection.source == p_source && connection.callable == p_callable) {
            return;
        }
    }
    // Recorded, not connected: _load_complete_inner hands the list over once the load ends.
    task->changed_connections.push_back({p_source, p_callable, p_flags});
}

void ResourceLoader::resource_changed_disconnect(Resource *p_source, const Callable &p_callable) {
    // Looks up the same per-thread task as resource_changed_connect.
    MutexLock thread_load_lock(thread_load_mutex);
    LoadTask *task = thread_state.current_load_task;
    ERR_FAIL_NULL(task);
    for (uint32_t i = 0; i < task->changed_connections.size(); i++) {
        const ChangedConnection &connection = task->changed_connections[i];
        if (connection.source == p_source && connection.callable == p_callable) {
            // Unordered removal; the order of the remaining connections may change.
            task->changed_connections.remove_at_unordered(i);
            return;
        }
    }
}

void ResourceLoader::resource_changed_emit(Resource *p_source) {
    // Emitting during a load calls the recorded callables directly, because the signals are not
    // connected yet.
    MutexLock thread_load_lock(thread_load_mutex);
    LoadTask *task = thread_state.current_load_task;
    ERR_FAIL_NULL(task);
    // A callable that loads takes the lock again through the per-thread count.
    for (uint32_t i = 0; i < task->changed_connections.size(); i++) {
        // Every recorded callable of this source is called with no arguments; the result and call
        // errors are ignored.
        if (task->changed_connections[i].source == p_source) {
            const Callable callable = task->changed_connections[i].callable;
            Variant ret;
            Callable::CallError call_error;
            callable.callp(nullptr, 0, ret, call_error);
        }
    }
}

void ResourceLoader::_hand_over_connections(const LocalVector<ChangedConnection> &p_connections) {
    // Inside another load on this thread the list passes to that task, which hands it on when it
    // completes.
    if (LoadTask *enclosing = thread_state.current_load_task) {
        // The enclosing load hands them on when it completes in turn.
        MutexLock thread_load_lock(thread_load_mutex);
        // Appended under the lock, as completion may copy that task's list from another thread.
        for (const ChangedConnection &connection : p_connections) {
            enclosing->changed_connections.push_back(connection);
        }
        return;
    }
    CallQueue *main_queue = MessageQueue::get_main_singleton();
    // Without a main queue the connections are made on the current thread.
    if (Thread::is_main_thread() || !main_queue) {
        for (const ChangedConnection &connection : p_connections) {
            if (connection.callable.is_valid()) {
                connection.source->connect_changed(connection.callable, connection.flags);
            }
        }
        return;
    }
    // Signals belong to the main thread; go on once it has connected them.
    Semaphore done;
    // The call object copies the list and posts done once it has connected them.
    const Callable hand_over(memnew(resource_loader_impl::ConnectionHandOverCall(p_connections, &done)));
    if (main_queue->push_callablep(hand_over, nullptr, 0) == OK) {
        // Blocks until the main thread runs the call; when the push fails, nothing waits.
        done.wait();
    }
}

// ---------------------------------------------------------------------------
// Instances of enclosing loads

Ref<Resource> ResourceLoader::ensure_resource_ref_override_for_outer_load(const String &p_path,
                                                                          const String &p_res_type) {
    // Only a code path inside a load may reserve an instance for the enclosing level.
    ERR_FAIL_COND_V(thread_state.load_nesting == 0, Ref<Resource>());
    const String local_path = _validate_local_path(p_path);
    // Example: a load at nesting 2 writes ref_overrides[1], which the load at nesting 1 reads
    // through get_resource_ref_override and which _load erases when level 1 ends.
    HashMap<String, Ref<Resource>> &overrides = thread_state.ref_overrides[thread_state.load_nesting - 1];
    // Asking again for the same path returns the instance already reserved.
    if (const Ref<Resource> *existing = overrides.getptr(local_path)) {
        return *existing;
    }
    // Instantiated by class name; an unknown class prints an error and yields null.
    Object *obj = ClassDB::instantiate(p_res_type);
    ERR_FAIL_NULL_V(obj, Ref<Resource>());
    Resource *res = Object::cast_to<Resource>(obj);
    // Objects that are not resources are deleted here, since no reference will own them.
    if (!res) {
        memdelete(obj);
        ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Class '%s' is not a resource.", p_res_type));
    }
    // The map's reference keeps the instance alive until its level ends.
    const Ref<Resource> override_res(res);
    overrides[local_path] = override_res;
    return override_res;
}

Ref<Resource> ResourceLoader::get_resource_ref_override(const String &p_local_path) {
    // Reads the map for the current level, which inner loads filled; null when none was made.
    const HashMap<String, Ref<Resource>> *overrides = thread_state.ref_overrides.getptr(thread_state.load_nesting);
    if (!overrides) {
        return Ref<Resource>();
    }
    const Ref<Resource> *found = overrides->getptr(p_local_path);
    return found ? *found : Ref<Resource>();
}

// True anywhere within _load on this thread, including within nested loads.
bool ResourceLoader::is_within_load() {
    return thread_state.load_nesting > 0;
}

// Installed as load_nesting_func by initialize.
int ResourceLoader::_load_nesting() {
    return thread_state.load_nesting;
}

// ---------------------------------------------------------------------------
// Start and end

void ResourceLoader::initialize() {
    // Lower layers (values, resources) load by path through these.
    ResourceLoadHooks::load_func = [](const String &p_path, const String &p_type_hint,
                                      ResourceLoadHooks::CacheMode p_cache_mode, Error *r_error) {
        // The cast relies on both CacheMode enums sharing their numeric values.
        return load(p_path, p_type_hint, ResourceFormatLoader::CacheMode(p_cache_mode), r_error);
    };
    // Plain function pointers, left in place until finalize clears them.
    ResourceLoadHooks::exists_func = &ResourceLoader::exists;
    ResourceLoadHooks::path_remap_func = &ResourceLoader::path_remap;
    ResourceLoadHooks::load_nesting_func = &ResourceLoader::_load_nesting;
    ResourceLoadHooks::changed_connect_func = &ResourceLoader::resource_changed_connect;
    ResourceLoadHooks::changed_disconnect_func = &ResourceLoader::resource_changed_disconnect;
    ResourceLoadHooks::changed_emit_func = &ResourceLoader::resource_changed_emit;
}

void ResourceLoader::finalize() {
    // Cleared first, so lower layers cannot call back while the loaders are released.
    ResourceLoadHooks::load_func = nullptr;
    ResourceLoadHooks::exists_func = nullptr;
    ResourceLoadHooks::path_remap_func = nullptr;
    ResourceLoadHooks::load_nesting_func = nullptr;
    ResourceLoadHooks::changed_connect_func = nullptr;
    ResourceLoadHooks::changed_disconnect_func = nullptr;
    ResourceLoadHooks::changed_emit_func = nullptr;
    // Loaders still registered go before the object database reports leaks.
    while (loader_count > 0) {
        // Released from the last slot down, leaving the registry empty with loader_count at 0.
        loader[--loader_count].unref();
    }
}
