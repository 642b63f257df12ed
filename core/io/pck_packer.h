/*
 * Declares the pack writer. A session runs pck_start, then add_file or add_file_removal any number
 * of times, then flush or destruction.
 */
#pragma once

#include "core/io/file_access.h"
#include "core/object/ref_counted.h"

// Writes a pack file: a header, each added file in turn, then the directory.
class PCKPacker : public RefCounted {
    ZYCLASS(PCKPacker, RefCounted);

    // One directory record; ofs is absolute in the output and becomes relative to file_base only
    // when flush writes it.
    struct Entry {
        String path;
        String src_path;
        uint64_t ofs = 0;
        uint64_t size = 0;
        uint8_t md5[16] = {};
        bool encrypted = false;
        bool removal = false;
    };

    Ref<FileAccess> file;
    int alignment = 0;
    uint8_t key[32] = {};
    bool encrypt_directory = false;
    uint64_t file_base = 0;
    // Positions of the two header slots written as zero and patched later: file_base_field in
    // pck_start and directory_field in flush.
    uint64_t file_base_field = 0;
    uint64_t directory_field = 0;
    Vector<Entry> entries;

    void _pad_to_alignment();
    Vector<uint8_t> _key_bytes() const;

protected:
    static void _bind_methods();

public:
    Error pck_start(const String &p_pck_path, int p_alignment = 32,
                    const String &p_key = "0000000000000000000000000000000000000000000000000000000000000000",
                    bool p_encrypt_directory = false);
    Error add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt = false);
    Error add_file_removal(const String &p_target_path);
    Error flush(bool p_verbose = false);

    ~PCKPacker() override;
};
