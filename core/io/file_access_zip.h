/*
 * Declares the ZIP pack source and the FileAccess that reads one of its entries. The source maps
 * normalised entry paths to their archive and position inside it. The reader works through a
 * private minizip handle obtained from the source's singleton.
 */
#pragma once

#include "core/io/file_access_pack.h"

#include <minizip/unzip.h>

// ZIP archives (".zip", ".pcz") mounted as packs.
class ZipArchive : public PackSource {
public:
    // Locates an entry: package indexes packages, and file_pos is the position recorded by
    // unzGetFilePos64. package stays -1 until try_open_pack fills it.
    struct File {
        int package = -1;
        unz64_file_pos file_pos = {};
    };

private:
    // One mounted archive. Only its path is kept, because each read reopens the archive by that
    // path.
    struct Package {
        String filename;
    };

    Vector<Package> packages;
    // Keyed by _key, so every lookup must normalise its path the same way.
    HashMap<String, File> files;

    // Set by the constructor and cleared only by the destructor of the same object.
    static inline ZipArchive *instance = nullptr;

    static String _key(const String &p_path);

public:
    static ZipArchive *get_singleton();

    bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
    Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) override;

    // A new handle on the archive with the entry at p_file open for reading.
    unzFile get_file_handle(const String &p_file) const;
    bool file_exists(const String &p_name) const;
    void close_handle(unzFile p_file) const;

    ZipArchive();
    ~ZipArchive() override;
};

// One entry of a mounted archive, decompressed while it is read.
class FileAccessZip : public FileAccess {
    ZYCLASS(FileAccessZip, FileAccess);

    // Owned handle with the entry open, or null when closed; is_open and every read method check
    // it.
    unzFile zfile = nullptr;
    unz_file_info64 file_info = {};
    // Mutable because the const get_buffer updates it.
    mutable bool at_eof = false;

    void _close();

public:
    using FileAccess::get_buffer;
    using FileAccess::store_buffer;

    // Entries have no file-system attributes: getters return neutral values and setters fail.
    uint32_t _get_unix_permissions(const String &p_file) override { return 0; }
    Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override { return FAILED; }
    bool _get_hidden_attribute(const String &p_file) override { return false; }
    Error _set_hidden_attribute(const String &p_file, bool p_hidden) override { return ERR_UNAVAILABLE; }
    bool _get_read_only_attribute(const String &p_file) override { return false; }
    Error _set_read_only_attribute(const String &p_file, bool p_ro) override { return ERR_UNAVAILABLE; }

    Error open_internal(const String &p_path, int p_mode_flags) override;
    uint64_t _get_modified_time(const String &p_file) override { return 0; }
    uint64_t _get_access_time(const String &p_file) override { return 0; }
    int64_t _get_size(const String &p_file) override { return -1; }

    bool is_open() const override { return zfile != nullptr; }
    void seek(uint64_t p_position) override;
    void seek_end(int64_t p_position = 0) override;
    uint64_t get_position() const override;
    uint64_t get_length() const override;
    bool eof_reached() const override;
    uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
    Error get_error() const override;
    Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
    void flush() override;
    bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
    void close() override { _close(); }
    bool file_exists(const String &p_name) override { return false; }

    FileAccessZip(const String &p_path, const PackedData::PackedFile &p_file);
    ~FileAccessZip() override;
};
