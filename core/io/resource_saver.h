#pragma once

#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/templates/list.h"

// Writer of one resource file format. The saver registry hands a resource and
// a path to the first registered instance that accepts both. Scripts
// override the operations through the underscore methods ("_save",
// "_recognize", ...). Instances keep no per-save state.
class ResourceFormatSaver : public RefCounted {
    ZYCLASS(ResourceFormatSaver, RefCounted);

protected:
    static void _bind_methods() {}

    // Calls the script override p_method; false when there is none or its
    // call failed, so the caller falls back to the default.
    bool _call_override(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret) const;

public:
    virtual Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0);
    virtual Error set_uid(const String &p_path, int64_t p_uid);
    virtual bool recognize(const Ref<Resource> &p_resource) const;
    virtual void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const;
    virtual bool recognize_path(const Ref<Resource> &p_resource, const String &p_path) const;

    ~ResourceFormatSaver() override {}
};

// The ordered registry of format savers. Registration happens on the main
// thread at start-up and shutdown; saving only reads the registry.
class ResourceSaver {
public:
    enum SaverFlags {
        FLAG_NONE = 0,
        FLAG_RELATIVE_PATHS = 1,
        FLAG_BUNDLE_RESOURCES = 2,
        FLAG_CHANGE_PATH = 4,
        FLAG_OMIT_EDITOR_PROPERTIES = 8,
        FLAG_SAVE_BIG_ENDIAN = 16,
        FLAG_COMPRESS = 32,
        FLAG_REPLACE_SUBRESOURCE_PATHS = 64,
    };

    static constexpr int MAX_SAVERS = 64;

    typedef void (*ResourceSavedCallback)(Ref<Resource> p_resource, const String &p_path);
    typedef int64_t (*ResourceSaverGetResourceIDForPath)(const String &p_path, bool p_generate);

private:
    static inline Ref<ResourceFormatSaver> saver[MAX_SAVERS];
    static inline int saver_count = 0;
    static inline ResourceSavedCallback save_callback = nullptr;
    static inline ResourceSaverGetResourceIDForPath save_get_id_for_path = nullptr;

    static Ref<ResourceFormatSaver> _find_custom_resource_format_saver(const String &p_path);
    // Tries one accepting saver, with the resource carrying the local path
    // during the save when asked to.
    static Error _save_with(const Ref<ResourceFormatSaver> &p_saver, const Ref<Resource> &p_resource,
                            const String &p_path, uint32_t p_flags);

public:
    static Error save(const Ref<Resource> &p_resource, const String &p_path = String(), uint32_t p_flags = FLAG_NONE);
    static Error set_uid(const String &p_path, int64_t p_uid);
    static void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions);

    static void add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front = false);
    static void remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver);
    static int get_saver_count() { return saver_count; }

    static bool add_custom_resource_format_saver(const String &p_script_path);
    static void add_custom_savers();
    static void remove_custom_savers();

    static void set_save_callback(ResourceSavedCallback p_callback) { save_callback = p_callback; }
    static void set_get_resource_id_for_path(ResourceSaverGetResourceIDForPath p_provider) {
        save_get_id_for_path = p_provider;
    }
    static int64_t get_resource_id_for_path(const String &p_path, bool p_generate = false);
};
