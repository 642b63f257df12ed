/*
 * Declares the script-facing ResourceLoader and ResourceSaver classes. Each is an Object with a
 * static singleton pointer that its first constructed instance sets. Their enums copy the core
 * values one for one, which the matching .cpp relies on when it converts with plain casts. The
 * VARIANT casts at the end let those enums and the flag set pass through bound methods.
 */
#pragma once

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "core/object/object.h"

namespace CoreBind {

// The loader registry for scripts: every method forwards to the core loader
// (or the resource cache) and converts lists and progress values.
class ResourceLoader : public Object {
    ZYCLASS(ResourceLoader, Object);

    // Set by the first constructed instance and cleared by that instance's destructor; other
    // instances never change it.
    static inline ResourceLoader *singleton = nullptr;

protected:
    static void _bind_methods();

public:
    // Each value is defined as the core value, so converting between the two enums by number keeps
    // its meaning. A new core status needs a matching entry here.
    enum ThreadLoadStatus {
        THREAD_LOAD_INVALID_RESOURCE = ::ResourceLoader::THREAD_LOAD_INVALID_RESOURCE,
        THREAD_LOAD_IN_PROGRESS = ::ResourceLoader::THREAD_LOAD_IN_PROGRESS,
        THREAD_LOAD_FAILED = ::ResourceLoader::THREAD_LOAD_FAILED,
        THREAD_LOAD_LOADED = ::ResourceLoader::THREAD_LOAD_LOADED,
    };

    enum CacheMode {
        CACHE_MODE_IGNORE = ResourceFormatLoader::CACHE_MODE_IGNORE,
        CACHE_MODE_REUSE = ResourceFormatLoader::CACHE_MODE_REUSE,
        CACHE_MODE_REPLACE = ResourceFormatLoader::CACHE_MODE_REPLACE,
        CACHE_MODE_IGNORE_DEEP = ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP,
        CACHE_MODE_REPLACE_DEEP = ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP,
    };

    // nullptr until an instance has been constructed.
    static ResourceLoader *get_singleton() { return singleton; }

    Error load_threaded_request(const String &p_path, const String &p_type_hint = String(),
                                bool p_use_sub_threads = false, CacheMode p_cache_mode = CACHE_MODE_REUSE);
    ThreadLoadStatus load_threaded_get_status(const String &p_path,
                                              Array r_progress = ClassDB::get_default_array_arg());
    Ref<Resource> load_threaded_get(const String &p_path);

    Ref<Resource> load(const String &p_path, const String &p_type_hint = String(),
                       CacheMode p_cache_mode = CACHE_MODE_REUSE);
    Vector<String> get_recognized_extensions_for_type(const String &p_type);
    void add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front = false);
    void remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader);
    void set_abort_on_missing_resources(bool p_abort);
    PackedStringArray get_dependencies(const String &p_path);
    bool has_cached(const String &p_path);
    Ref<Resource> get_cached_ref(const String &p_path);
    bool exists(const String &p_path, const String &p_type_hint = String());
    int64_t get_resource_uid(const String &p_path);
    PackedStringArray list_directory(const String &p_directory);

    // Temporary instances (the class database makes one to read defaults)
    // leave the published singleton in place.
    ResourceLoader() {
        if (!singleton) {
            singleton = this;
        }
    }
    ~ResourceLoader() override;
};

// The saver registry for scripts.
class ResourceSaver : public Object {
    ZYCLASS(ResourceSaver, Object);

    static inline ResourceSaver *singleton = nullptr;

protected:
    static void _bind_methods();

public:
    // Flag values copy the core ones, so a combined mask reaches the core saver unchanged.
    enum SaverFlags {
        FLAG_NONE = ::ResourceSaver::FLAG_NONE,
        FLAG_RELATIVE_PATHS = ::ResourceSaver::FLAG_RELATIVE_PATHS,
        FLAG_BUNDLE_RESOURCES = ::ResourceSaver::FLAG_BUNDLE_RESOURCES,
        FLAG_CHANGE_PATH = ::ResourceSaver::FLAG_CHANGE_PATH,
        FLAG_OMIT_EDITOR_PROPERTIES = ::ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES,
        FLAG_SAVE_BIG_ENDIAN = ::ResourceSaver::FLAG_SAVE_BIG_ENDIAN,
        FLAG_COMPRESS = ::ResourceSaver::FLAG_COMPRESS,
        FLAG_REPLACE_SUBRESOURCE_PATHS = ::ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS,
    };

    static ResourceSaver *get_singleton() { return singleton; }

    Error save(const Ref<Resource> &p_resource, const String &p_path = String(),
               BitField<SaverFlags> p_flags = BitField<SaverFlags>(FLAG_NONE));
    Error set_uid(const String &p_path, int64_t p_uid);
    PackedStringArray get_recognized_extensions(const Ref<Resource> &p_resource);
    void add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front = false);
    void remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver);
    int64_t get_resource_id_for_path(const String &p_path, bool p_generate = false);

    // As with the loader, only the first instance becomes the published singleton.
    ResourceSaver() {
        if (!singleton) {
            singleton = this;
        }
    }
    ~ResourceSaver() override;
};

} // namespace CoreBind

// Lets these enums and the flag set appear in bound method signatures; SaverFlags uses the
// bitfield cast so its values can be combined.
VARIANT_ENUM_CAST(CoreBind::ResourceLoader::ThreadLoadStatus);
VARIANT_ENUM_CAST(CoreBind::ResourceLoader::CacheMode);
VARIANT_BITFIELD_CAST(CoreBind::ResourceSaver::SaverFlags);
