/*
 * Implements the script-facing loader and saver singletons. Each method converts script values to
 * core ones and forwards to the core ResourceLoader, ResourceSaver or ResourceCache statics. Enums
 * are cast by number, lists are gathered into packed arrays, and progress is written into a
 * caller's array. No state is held beyond the published singleton pointer. Each _bind_methods
 * registers its class's methods with their trailing defaults plus the enum constants, and each
 * destructor clears the singleton only if it was the published instance.
 */
#include "core/bind/resource_loader_bind.h"

#include "core/variant/vformat.h"

namespace resource_loader_bind_impl {

// Copies the list, in its order, into a packed array; an empty list gives an empty array. Shared
// by the dependency and extension queries of both classes.
PackedStringArray to_packed_strings(const List<String> &p_list) {
    PackedStringArray strings;
    for (const String &s : p_list) {
        strings.push_back(s);
    }
    return strings;
}

} // namespace resource_loader_bind_impl

namespace CoreBind {

using resource_loader_bind_impl::to_packed_strings;

// ---------------------------------------------------------------------------
// ResourceLoader

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads,
                                            CacheMode p_cache_mode) {
    // The cast keeps the number unchanged. That is correct because each CacheMode value in the
    // header is defined as the matching core value.
    return ::ResourceLoader::load_threaded_request(p_path, p_type_hint, p_use_sub_threads,
                                                   ResourceFormatLoader::CacheMode(p_cache_mode));
}

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, Array r_progress) {
    // A script that leaves the array out gets the shared default, which must stay empty.
    const bool wants_progress = !ClassDB::is_default_array_arg(r_progress);
    // Starts at zero and is written by the core call only when its address is passed.
    float progress = 0.0f;
    const ::ResourceLoader::ThreadLoadStatus status =
        ::ResourceLoader::load_threaded_get_status(p_path, wants_progress ? &progress : nullptr);
    if (wants_progress) {
        // The array is resized to one element on every call, so anything the caller put after the
        // first slot is dropped. A caller gets, for example, [0.5].
        r_progress.resize(1);
        r_progress[0] = progress;
    }
    // A numeric cast back to the script enum, whose values mirror the core ones.
    return ThreadLoadStatus(status);
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path) {
    // The error code lands in a local and is not passed on, so scripts learn of a failed load only
    // through the reference returned.
    Error error;
    return ::ResourceLoader::load_threaded_get(p_path, &error);
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, CacheMode p_cache_mode) {
    Error err = OK;
    Ref<Resource> ret =
        ::ResourceLoader::load(p_path, p_type_hint, ResourceFormatLoader::CacheMode(p_cache_mode), &err);
    // On failure the error is logged with the path in the message, and ret is still returned
    // rather than replaced.
    ERR_FAIL_COND_V_MSG(err != OK, ret, vformat("Error loading resource: '%s'.", p_path));
    return ret;
}

Vector<String> ResourceLoader::get_recognized_extensions_for_type(const String &p_type) {
    List<String> extensions;
    ::ResourceLoader::get_recognized_extensions_for_type(p_type, &extensions);
    return to_packed_strings(extensions);
}

void ResourceLoader::add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front) {
    ::ResourceLoader::add_resource_format_loader(p_format_loader, p_at_front);
}

void ResourceLoader::remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader) {
    ::ResourceLoader::remove_resource_format_loader(p_format_loader);
}

void ResourceLoader::set_abort_on_missing_resources(bool p_abort) {
    ::ResourceLoader::abort_on_missing_resource = p_abort;
}

PackedStringArray ResourceLoader::get_dependencies(const String &p_path) {
    List<String> dependencies;
    ::ResourceLoader::get_dependencies(p_path, &dependencies);
    return to_packed_strings(dependencies);
}

bool ResourceLoader::has_cached(const String &p_path) {
    // The path goes through the core loader's _validate_local_path before the cache is asked, the
    // same step get_cached_ref takes, so both lookups use one path form.
    return ResourceCache::has(::ResourceLoader::_validate_local_path(p_path));
}

Ref<Resource> ResourceLoader::get_cached_ref(const String &p_path) {
    return ResourceCache::get_ref(::ResourceLoader::_validate_local_path(p_path));
}

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
    return ::ResourceLoader::exists(p_path, p_type_hint);
}

int64_t ResourceLoader::get_resource_uid(const String &p_path) {
    return ::ResourceLoader::get_resource_uid(p_path);
}

PackedStringArray ResourceLoader::list_directory(const String &p_directory) {
    return ::ResourceLoader::list_directory(p_directory);
}

ResourceLoader::~ResourceLoader() {
    // Clears the pointer only if this object is the published one, matching the constructor, which
    // publishes only the first instance.
    if (singleton == this) {
        singleton = nullptr;
    }
}

void ResourceLoader::_bind_methods() {
    // DEFVAL entries cover the trailing parameters from the right: here the type hint, the
    // sub-threads flag and the cache mode. Only the path is required.
    ClassDB::bind_method("load_threaded_request", &ResourceLoader::load_threaded_request, DEFVAL(String()),
                         DEFVAL(false), DEFVAL(CACHE_MODE_REUSE));
    // The default is the shared default array, which load_threaded_get_status recognises and never
    // writes into.
    ClassDB::bind_method("load_threaded_get_status", &ResourceLoader::load_threaded_get_status,
                         DEFVAL(ClassDB::get_default_array_arg()));
    ClassDB::bind_method("load_threaded_get", &ResourceLoader::load_threaded_get);
    ClassDB::bind_method("load", &ResourceLoader::load, DEFVAL(String()), DEFVAL(CACHE_MODE_REUSE));
    ClassDB::bind_method("get_recognized_extensions_for_type", &ResourceLoader::get_recognized_extensions_for_type);
    ClassDB::bind_method("add_resource_format_loader", &ResourceLoader::add_resource_format_loader, DEFVAL(false));
    ClassDB::bind_method("remove_resource_format_loader", &ResourceLoader::remove_resource_format_loader);
    ClassDB::bind_method("set_abort_on_missing_resources", &ResourceLoader::set_abort_on_missing_resources);
    ClassDB::bind_method("get_dependencies", &ResourceLoader::get_dependencies);
    ClassDB::bind_method("has_cached", &ResourceLoader::has_cached);
    ClassDB::bind_method("get_cached_ref", &ResourceLoader::get_cached_ref);
    ClassDB::bind_method("exists", &ResourceLoader::exists, DEFVAL(String()));
    ClassDB::bind_method("get_resource_uid", &ResourceLoader::get_resource_uid);
    ClassDB::bind_method("list_directory", &ResourceLoader::list_directory);

    // Registers the enum values under the class so scripts can refer to them by name.
    BIND_ENUM_CONSTANT(THREAD_LOAD_INVALID_RESOURCE);
    BIND_ENUM_CONSTANT(THREAD_LOAD_IN_PROGRESS);
    BIND_ENUM_CONSTANT(THREAD_LOAD_FAILED);
    BIND_ENUM_CONSTANT(THREAD_LOAD_LOADED);

    BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE);
    BIND_ENUM_CONSTANT(CACHE_MODE_REUSE);
    BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE);
    BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE_DEEP);
    BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE_DEEP);
}

// ---------------------------------------------------------------------------
// ResourceSaver

Error ResourceSaver::save(const Ref<Resource> &p_resource, const String &p_path, BitField<SaverFlags> p_flags) {
    // The flags go through int64_t and are then narrowed to uint32_t, so only their low 32 bits
    // reach the core saver.
    return ::ResourceSaver::save(p_resource, p_path, uint32_t(int64_t(p_flags)));
}

Error ResourceSaver::set_uid(const String &p_path, int64_t p_uid) {
    return ::ResourceSaver::set_uid(p_path, p_uid);
}

PackedStringArray ResourceSaver::get_recognized_extensions(const Ref<Resource> &p_resource) {
    List<String> extensions;
    ::ResourceSaver::get_recognized_extensions(p_resource, &extensions);
    return to_packed_strings(extensions);
}

void ResourceSaver::add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front) {
    ::ResourceSaver::add_resource_format_saver(p_format_saver, p_at_front);
}

void ResourceSaver::remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver) {
    ::ResourceSaver::remove_resource_format_saver(p_format_saver);
}

int64_t ResourceSaver::get_resource_id_for_path(const String &p_path, bool p_generate) {
    return ::ResourceSaver::get_resource_id_for_path(p_path, p_generate);
}

ResourceSaver::~ResourceSaver() {
    // Same rule as the loader's destructor: only the published instance clears the pointer.
    if (singleton == this) {
        singleton = nullptr;
    }
}

void ResourceSaver::_bind_methods() {
    // Path and flags become optional for scripts, with the flags defaulting to 0.
    ClassDB::bind_method("save", &ResourceSaver::save, DEFVAL(String()), DEFVAL(0));
    ClassDB::bind_method("set_uid", &ResourceSaver::set_uid);
    ClassDB::bind_method("get_recognized_extensions", &ResourceSaver::get_recognized_extensions);
    ClassDB::bind_method("add_resource_format_saver", &ResourceSaver::add_resource_format_saver, DEFVAL(false));
    ClassDB::bind_method("remove_resource_format_saver", &ResourceSaver::remove_resource_format_saver);
    ClassDB::bind_method("get_resource_id_for_path", &ResourceSaver::get_resource_id_for_path, DEFVAL(false));

    // Registered as bitfield flags, so scripts may combine them with bitwise or before passing
    // them to save.
    BIND_BITFIELD_FLAG(FLAG_NONE);
    BIND_BITFIELD_FLAG(FLAG_RELATIVE_PATHS);
    BIND_BITFIELD_FLAG(FLAG_BUNDLE_RESOURCES);
    BIND_BITFIELD_FLAG(FLAG_CHANGE_PATH);
    BIND_BITFIELD_FLAG(FLAG_OMIT_EDITOR_PROPERTIES);
    BIND_BITFIELD_FLAG(FLAG_SAVE_BIG_ENDIAN);
    BIND_BITFIELD_FLAG(FLAG_COMPRESS);
    BIND_BITFIELD_FLAG(FLAG_REPLACE_SUBRESOURCE_PATHS);
}

} // namespace CoreBind
