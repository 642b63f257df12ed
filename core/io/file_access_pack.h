/*
 * Declares the pack registry, its sources, and the read-only file and directory views over mounted
 * packs. PackedData is the singleton that sources fill through add_path and remove_path and that
 * the file system queries by path. Each PackedFile record remembers the PackSource that registered
 * it, which later builds the FileAccess for reads. FileAccessPack reads one entry as a bounded
 * window on its pack, and DirAccessPack, as a friend, navigates PackedData's private directory
 * tree.
 */
#pragma once

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"

// The 32-byte key of encrypted pack directories and entries; a build setting.
extern uint8_t script_encryption_key[32];

// Magic numbers of a pack header; both are accepted on reading.
inline constexpr uint32_t PACK_HEADER_MAGIC = 0x4350595a;     // "ZYPC"
inline constexpr uint32_t PACK_HEADER_MAGIC_ALT = 0x4b584d51; // "QMXK"
// The reader also accepts version 2 headers.
inline constexpr uint32_t PACK_FORMAT_VERSION = 3;

// Header flags that apply to the whole pack.
enum PackFlags {
    // The entry records are read through FileAccessEncrypted with the build key.
    PACK_DIR_ENCRYPTED = 1 << 0,
    // The file base is relative to the pack start; version 3 implies this.
    PACK_REL_FILEBASE = 1 << 1,
    // Entries name files stored outside the pack; they are opened by their own paths and skip the
    // bounds check.
    PACK_SPARSE_BUNDLE = 1 << 2,
};

enum PackFileFlags {
    // The entry's bytes are encrypted and read through FileAccessEncrypted.
    PACK_FILE_ENCRYPTED = 1 << 0,
    // The entry deletes an already registered path instead of adding one.
    PACK_FILE_REMOVAL = 1 << 1,
    // The entry holds a delta patch queued against the path's base content.
    PACK_FILE_DELTA = 1 << 2,
};

class PackSource;

// Registry of every file the mounted packs provide, keyed by the MD5 of the
// normalised path, with a tree of directory names for listings.
class PackedData {
    friend class DirAccessPack;
    friend class PackSource;

public:
    struct PackedFile {
        // Path of the pack file, or of the resource directory for directory entries.
        String pack;
        // Absolute byte offset in the pack: the file base plus the entry's offset.
        uint64_t offset = 0;
        // Byte count of the content; reads are clipped to it.
        uint64_t size = 0;
        uint8_t md5[16] = {};
        // The source that registered the entry and builds its FileAccess; not owned.
        PackSource *src = nullptr;
        bool encrypted = false;
        // Set for sparse-bundle entries, which are opened by their own path.
        bool bundle = false;
        bool delta = false;
    };

private:
    struct PackedDir {
        // Null only for the root.
        PackedDir *parent = nullptr;
        String name;
        // Child nodes keyed by name; the registry frees them recursively.
        HashMap<String, PackedDir *> subdirs;
        // Bare file names, without directory parts.
        HashSet<String> files;
    };

    struct PathDigest {
        // Holds digest bytes 0 to 7 in little-endian order; b holds bytes 8 to 15.
        uint64_t a = 0;
        uint64_t b = 0;

        bool operator==(const PathDigest &p_other) const { return a == p_other.a && b == p_other.b; }
        uint32_t hash() const;

        PathDigest() {}
        explicit PathDigest(const String &p_normalised_path);
    };

    // One base record per path.
    HashMap<PathDigest, PackedFile> files;
    // Delta records per path, in the order their packs were mounted.
    HashMap<PathDigest, Vector<PackedFile>> delta_patches;
    // Owned; deleted in the destructor.
    Vector<PackSource *> sources;
    PackedDir *root = nullptr;
    // Only stored and reported here.
    bool disabled = false;

    static inline PackedData *singleton = nullptr;

    static String _normalise(const String &p_path);
    void _free_packed_dirs(PackedDir *p_dir);
    PackedDir *_walk_to(const String &p_normalised_path, bool p_create);

public:
    static PackedData *get_singleton() { return singleton; }

    Error add_pack(const String &p_path, bool p_replace_files, uint64_t p_offset);
    void add_pack_source(PackSource *p_source);
    void add_path(const String &p_pkg_path, const String &p_path, uint64_t p_ofs, uint64_t p_size, const uint8_t *p_md5,
                  PackSource *p_src, bool p_replace_files, bool p_encrypted = false, bool p_bundle = false,
                  bool p_delta = false);
    void remove_path(const String &p_path);

    Vector<PackedFile> get_delta_patches(const String &p_path) const;
    bool has_delta_patches(const String &p_path) const;
    Ref<FileAccess> try_open_path(const String &p_path);
    bool has_path(const String &p_path);
    bool has_directory(const String &p_path);
    // The registered size of a packed file; -1 for directory-pack entries (offset 0) and unknown paths.
    int64_t get_packed_size(const String &p_path) const;

    void set_disabled(bool p_disabled) { disabled = p_disabled; }
    bool is_disabled() const { return disabled; }

    PackedData();
    PackedData(const PackedData &) = delete;
    PackedData &operator=(const PackedData &) = delete;
    ~PackedData();
};

// One kind of pack: pack files, ZIP archives, the resource directory.
class PackSource {
public:
    // Returns true when this source recognises the pack and has registered its entries; false lets
    // the next source try.
    virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) = 0;
    // Builds a reader for a registered entry; p_file points into the registry.
    virtual Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) = 0;
    virtual ~PackSource() {}
};

class PackedSourcePCK : public PackSource {
public:
    bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
    Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) override;
};

class PackedSourceDirectory : public PackSource {
    void add_directory(const String &p_path, bool p_replace_files);

public:
    bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
    Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) override;
};

// A read-only window on one file inside a pack.
class FileAccessPack : public FileAccess {
    ZYCLASS(FileAccessPack, FileAccess);

    // A copy of the registry record, so later changes to the registry do not affect an open
    // reader.
    PackedData::PackedFile pf;
    String path;
    // Position within the entry; mutable because the const get_buffer advances it.
    mutable uint64_t pos = 0;
    mutable bool eof = false;
    // Added to every seek on f: the entry's offset in the pack, or 0 for sparse-bundle and
    // encrypted entries.
    uint64_t off = 0;
    Ref<FileAccess> f;

public:
    uint32_t _get_unix_permissions(const String &p_file) override { return 0; }
    Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override { return FAILED; }
    bool _get_hidden_attribute(const String &p_file) override { return false; }
    Error _set_hidden_attribute(const String &p_file, bool p_hidden) override { return ERR_UNAVAILABLE; }
    bool _get_read_only_attribute(const String &p_file) override { return false; }
    Error _set_read_only_attribute(const String &p_file, bool p_ro) override { return ERR_UNAVAILABLE; }

    using FileAccess::get_buffer;
    using FileAccess::store_buffer;

    Error open_internal(const String &p_path, int p_mode_flags) override;
    uint64_t _get_modified_time(const String &p_file) override { return 0; }
    uint64_t _get_access_time(const String &p_file) override { return 0; }
    // Reports no size by path; the size of an open entry comes from get_length.
    int64_t _get_size(const String &p_file) override { return -1; }

    bool is_open() const override;
    String get_path() const override { return path; }
    String get_path_absolute() const override { return path; }

    void seek(uint64_t p_position) override;
    void seek_end(int64_t p_position = 0) override;
    uint64_t get_position() const override { return pos; }
    uint64_t get_length() const override { return pf.size; }
    bool eof_reached() const override { return eof; }
    uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
    void set_big_endian(bool p_big_endian) override;

    Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }
    Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
    void flush() override;
    bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
    void close() override { f.unref(); }
    bool file_exists(const String &p_name) override { return false; }

    FileAccessPack(const String &p_path, const PackedData::PackedFile &p_file);
};

// Directory access over the registry's tree: read-only "res://".
class DirAccessPack : public DirAccess {
    ZYCLASS(DirAccessPack, DirAccess);

    // Null when no registry existed at construction.
    PackedData::PackedDir *current = nullptr;
    List<String> dirs_to_list;
    List<String> files_to_list;
    // Whether the last name from get_next was a directory.
    bool last_is_dir = false;

    PackedData::PackedDir *_find_dir(const String &p_dir);

public:
    Error list_dir_begin() override;
    String get_next() override;
    bool current_is_dir() const override { return last_is_dir; }
    bool current_is_hidden() const override { return false; }
    void list_dir_end() override;

    int get_drive_count() override { return 0; }
    String get_drive(int p_drive) override { return String(); }

    Error change_dir(const String &p_dir) override;
    String get_current_dir(bool p_include_drive = true) const override;
    Error make_dir(const String &p_dir) override { return ERR_UNAVAILABLE; }

    bool file_exists(const String &p_file) override;
    bool dir_exists(const String &p_dir) override { return _find_dir(p_dir) != nullptr; }
    uint64_t get_space_left() override { return 0; }

    Error rename(const String &p_from, const String &p_to) override { return ERR_UNAVAILABLE; }
    Error remove(const String &p_name) override { return ERR_UNAVAILABLE; }
    bool is_link(const String &p_file) override { return false; }
    String read_link(const String &p_file) override { return p_file; }
    Error create_link(const String &p_source, const String &p_target) override { return FAILED; }

    String get_filesystem_type() const override { return "PCK"; }

    DirAccessPack();
};
