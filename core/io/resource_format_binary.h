#pragma once

#include "core/io/file_access.h"
#include "core/io/resource.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rb_map.h"

// Binary resource files: "RSRC" (plain) or "RSCC" (the same content in a
// block-compressed stream). A header, a string table, the external and the
// internal resource tables, then one record per internal resource.
enum : uint32_t {
    BINARY_FORMAT_VERSION = 6,
    BINARY_RESERVED_WORDS = 11,
    BINARY_ENGINE_MAJOR = 4,
    BINARY_ENGINE_MINOR = 6,
};

enum BinaryResourceFlags : uint32_t {
    BINARY_FLAG_NAMED_IDS = 1,
    BINARY_FLAG_UIDS = 2,
    BINARY_FLAG_64BIT_REALS = 4,
    BINARY_FLAG_SCRIPT_CLASS = 8,
};

// Reads one binary resource file: the header and tables (open), then the
// resources (load). One object serves one file.
class ResourceLoaderBinary {
public:
    struct ExternalEntry {
        String path;
        String type;
        int64_t uid = -1;
        // Set once load() has asked for the resource; a started entry
        // without a resource could not be loaded.
        bool started = false;
        Ref<Resource> resource;
        Error load_error = OK;
    };

    struct InternalEntry {
        String path;
        uint64_t offset = 0;
    };

    bool translation_remapped = false;
    String local_path;
    String resource_path;
    String main_type;
    Ref<Resource> resource;
    uint32_t format_version = 0;
    Ref<FileAccess> file;
    uint64_t import_metadata_offset = 0;
    int64_t uid = -1;
    bool named_ids = false;
    bool uses_uids = false;
    String script_class;
    bool use_sub_threads = false;
    float *progress = nullptr;
    LocalVector<ExternalEntry> external_resources;
    LocalVector<InternalEntry> internal_resources;
    HashMap<String, Ref<Resource>> internal_cache;
    HashMap<String, String> remaps;
    Error error = OK;
    ResourceLoadHooks::CacheMode cache_mode = ResourceLoadHooks::CACHE_MODE_REUSE;
    ResourceLoadHooks::CacheMode external_cache_mode = ResourceLoadHooks::CACHE_MODE_REUSE;

    void open(Ref<FileAccess> p_file, bool p_no_resources = false, bool p_keep_uid_paths = false);
    Error load();
    String recognize(Ref<FileAccess> p_file);
    String recognize_script_class(Ref<FileAccess> p_file);
    void get_dependencies(Ref<FileAccess> p_file, List<String> *p_dependencies, bool p_add_types);
    void get_classes_used(Ref<FileAccess> p_file, HashSet<StringName> *p_classes);

    // A counted string; sets error and returns the empty text when the
    // count does not fit in what is left of the file.
    String get_unicode_string();
    // A string reference: a string-table slot or an inline name.
    StringName _get_string();
    // One tagged value into r_value; r_value is untouched on failure.
    Error parse_variant(Variant &r_value, int p_depth = 0);

private:
    Vector<uint8_t> str_buf;
    List<Ref<Resource>> loaded_resources;
    LocalVector<StringName> string_table;

    // Opens the stream behind the magic: the file itself for "RSRC", a
    // block-compressed reader for "RSCC". Returns false for anything else.
    Error _open_stream(Ref<FileAccess> p_file);
    // Byte order, versions. False when the file is of a newer format.
    bool _read_versions(uint32_t &r_major, uint32_t &r_minor);
    uint64_t _bytes_left() const;
    bool _fits(uint64_t p_count, uint64_t p_element_size) const;
    String _resolve_relative(const String &p_path) const;
    Error _read_counted_bytes(uint32_t p_len, String &r_text);
    // A u32 count and that many bytes; refuses a count cut by the end.
    Error _read_string_field(String &r_text);
    void _start_external(ExternalEntry &p_entry);
    Error _parse_object(Variant &r_value);
    Error _load_record(uint32_t p_index);
    Error _read_properties(Resource *p_res);
    template <typename T>
    Error _read_packed_block(Vector<T> &r_array, uint32_t p_count);
    template <typename T, int N>
    Error _read_packed_reals(Vector<T> &r_array, uint32_t p_count);
};

// Writes one resource and the resources built into it as a binary file,
// or gives an existing file a new UID.
class ResourceFormatSaverBinaryInstance {
public:
    enum Flags : uint32_t {
        FLAG_RELATIVE_PATHS = 1,
        FLAG_BUNDLE_RESOURCES = 2,
        FLAG_CHANGE_PATH = 4,
        FLAG_OMIT_EDITOR_PROPERTIES = 8,
        FLAG_SAVE_BIG_ENDIAN = 16,
        FLAG_COMPRESS = 32,
        FLAG_REPLACE_SUBRESOURCE_PATHS = 64,
    };

    Error save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags = 0);
    Error set_uid(const String &p_path, int64_t p_uid);

    void write_variant(Ref<FileAccess> p_file, const Variant &p_value, HashMap<Ref<Resource>, int> &p_internal_map,
                       HashMap<Ref<Resource>, int> &p_external_map, HashMap<StringName, int> &p_string_map);
    int get_string_index(const String &p_name);

    // The UID a saved file carries for a path; -1 until a provider is set.
    static inline int64_t (*uid_for_path_func)(const String &p_path, bool p_generate) = nullptr;

private:
    struct PropertyRecord {
        int name_index = 0;
        Variant value;
    };
    struct ResourceRecord {
        String type;
        List<PropertyRecord> properties;
    };
    struct NonPersistentKey {
        Ref<Resource> base;
        StringName property;
        bool operator<(const NonPersistentKey &p_other) const;
    };

    String base_dir;
    String local_path;
    bool relative_paths = false;
    bool bundle_resources = false;
    bool omit_editor_properties = false;
    bool big_endian = false;
    bool replace_subresource_paths = false;
    HashSet<Ref<Resource>> resource_set;
    RBMap<NonPersistentKey, Variant> non_persistent_values;
    HashMap<StringName, int> string_map;
    LocalVector<StringName> string_table;
    HashMap<Ref<Resource>, int> external_map;
    List<Ref<Resource>> saved_resources;

    void _find_resources(const Variant &p_value, bool p_main = false);
    ResourceRecord _make_record(const Ref<Resource> &p_res);
    void _write_internal_table(Ref<FileAccess> p_file, const String &p_path, LocalVector<uint64_t> &r_offset_slots,
                               HashMap<Ref<Resource>, int> &r_internal_map);
    static int64_t _uid_for_path(const String &p_path, bool p_generate);
};

// Header words read from one binary file and rewritten into a copy of it
// (dependency renames and UID changes).
class ResourceBinaryRewriter {
public:
    // p_suffix: ".depren" or ".uidren".
    Error begin(const String &p_path, const char *p_suffix, bool p_report_unrecognized);
    Ref<FileAccess> reader;
    Ref<FileAccess> writer;
    String path;
    String temp_path;
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t format_version = 0;

    void copy_counted_string();
    void copy_rest();
    void discard();
    Error finish();
};

// Rewrites the external paths of a binary file in place (map: old to new).
Error resource_binary_rename_dependencies(const String &p_path, const HashMap<String, String> &p_map);
