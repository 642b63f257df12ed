#pragma once

#include "core/io/resource_format_loader.h"
#include "core/io/resource_saver.h"
#include "core/templates/vector.h"

// Converts one kind of source asset into a resource file the run-time loads.
// The run-time registers none; the import remap loader still asks its list
// when an import file names no converted file.
class ResourceImporter : public RefCounted {
    ZYCLASS(ResourceImporter, RefCounted);

protected:
    static void _bind_methods();

public:
    enum ImportOrder {
        IMPORT_ORDER_DEFAULT = 0,
        IMPORT_ORDER_SCENE = 100,
    };

    // The name stored as "importer" in import files.
    virtual String get_importer_name() const = 0;
    virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
    // Extension of the converted file; empty when the importer writes none.
    virtual String get_save_extension() const = 0;
    virtual String get_resource_type() const = 0;
    // Larger wins among importers of one extension.
    virtual float get_priority() const = 0;
    // An ImportOrder value or any integer.
    virtual int get_import_order() const = 0;
};

VARIANT_ENUM_CAST(ResourceImporter::ImportOrder);

// Loads an imported asset under its own path: the ".import" file beside it
// names the converted file, which is loaded in the asset's place. Every query
// reads the import file again; nothing is cached between calls.
class ResourceFormatImporter : public ResourceFormatLoader {
    ZYCLASS(ResourceFormatImporter, ResourceFormatLoader);

public:
    // What one reading of an import file gives.
    struct PathAndType {
        String path;
        String type;
        String importer;
        String group_file;
        Variant metadata;
        int64_t uid = -1;
    };

private:
    static inline ResourceFormatImporter *singleton = nullptr;

    Vector<Ref<ResourceImporter>> importers;

    // The importers of the list, from p_type's point of view (all of them
    // for an empty type).
    void _append_recognized_extensions(const String &p_type, List<String> *p_extensions) const;

public:
    // Whether images of a compressed format family (a feature tag such as
    // "etc2") can be decompressed; the image class installs the answer.
    static inline bool (*can_decompress_func)(const String &p_format_tag) = nullptr;

    static ResourceFormatImporter *get_singleton() { return singleton; }

    Error _get_path_and_type(const String &p_path, PathAndType &r_path_and_type, bool p_load,
                             bool *r_valid = nullptr) const;

    Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr,
                       bool p_use_sub_threads = false, float *r_progress = nullptr,
                       CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
    bool exists(const String &p_path) const override;
    void get_recognized_extensions(List<String> *p_extensions) const override;
    void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
    bool recognize_path(const String &p_path, const String &p_for_type = String()) const override;
    bool handles_type(const String &p_type) const override { return true; }
    void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
    String get_resource_type(const String &p_path) const override;
    int64_t get_resource_uid(const String &p_path) const override;
    bool has_custom_uid_support() const override { return true; }
    void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
    bool is_import_valid(const String &p_path) const override;
    int get_import_order(const String &p_path) const override;
    String get_import_group_file(const String &p_path) const override;

    String get_internal_resource_path(const String &p_path) const;
    virtual Variant get_resource_metadata(const String &p_path) const;

    // The run-time itself registers no importer; hosts that convert assets do.
    void add_importer(const Ref<ResourceImporter> &p_importer) { importers.push_back(p_importer); }
    Ref<ResourceImporter> get_importer_by_name(const String &p_name) const;
    Ref<ResourceImporter> get_importer_by_file(const String &p_path) const;

    ResourceFormatImporter();
    ~ResourceFormatImporter() override;
};

// Rewrites the identifier stored in an asset's import file; saves nothing else.
class ResourceFormatImporterSaver : public ResourceFormatSaver {
    ZYCLASS(ResourceFormatImporterSaver, ResourceFormatSaver);

public:
    Error set_uid(const String &p_path, int64_t p_uid) override;
};
