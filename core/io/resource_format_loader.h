#pragma once

#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"

// Reader of one resource file format. The loader registry asks each
// registered instance whether it recognises a path and lets the first willing
// one load it. Every operation has a default, and scripts override them
// through the underscore methods ("_load", "_recognize_path", ...). Instances
// hold no per-load state, so one may serve several threads at once.
class ResourceFormatLoader : public RefCounted {
    ZYCLASS(ResourceFormatLoader, RefCounted);

public:
    enum CacheMode {
        CACHE_MODE_IGNORE = ResourceLoadHooks::CACHE_MODE_IGNORE,
        CACHE_MODE_REUSE = ResourceLoadHooks::CACHE_MODE_REUSE,
        CACHE_MODE_REPLACE = ResourceLoadHooks::CACHE_MODE_REPLACE,
        CACHE_MODE_IGNORE_DEEP = ResourceLoadHooks::CACHE_MODE_IGNORE_DEEP,
        CACHE_MODE_REPLACE_DEEP = ResourceLoadHooks::CACHE_MODE_REPLACE_DEEP,
    };

protected:
    static void _bind_methods();

    // Calls the script override p_method; false when there is none or its
    // call failed, so the caller falls back to the default.
    bool _call_override(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret) const;

public:
    virtual Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr,
                               bool p_use_sub_threads = false, float *r_progress = nullptr,
                               CacheMode p_cache_mode = CACHE_MODE_REUSE);
    virtual bool exists(const String &p_path) const;
    virtual void get_recognized_extensions(List<String> *p_extensions) const;
    virtual void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const;
    virtual bool recognize_path(const String &p_path, const String &p_for_type = String()) const;
    virtual bool handles_type(const String &p_type) const;
    virtual void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
    virtual String get_resource_type(const String &p_path) const;
    virtual String get_resource_script_class(const String &p_path) const;
    virtual int64_t get_resource_uid(const String &p_path) const;
    virtual bool has_custom_uid_support() const;
    virtual void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
    virtual Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map);
    // Only the import remap loader answers these differently.
    virtual bool is_import_valid(const String &p_path) const { return true; }
    virtual int get_import_order(const String &p_path) const { return 0; }
    virtual String get_import_group_file(const String &p_path) const { return String(); }

    ~ResourceFormatLoader() override {}
};

VARIANT_ENUM_CAST(ResourceFormatLoader::CacheMode);
