/*
 * Declares the block-compressed FileAccess. Its write side keeps all content in buffer, and its
 * read side keeps a table of where each block lies plus one decoded block. Read state is mutable
 * because get_buffer is const yet advances the cursor and loads blocks.
 */
#pragma once

#include "core/io/compression.h"
#include "core/io/file_access.h"

// Content stored as independently compressed blocks inside another file:
// reading decompresses one block at a time, writing compresses at close.
class FileAccessCompressed : public FileAccess {
    ZYCLASS(FileAccessCompressed, FileAccess);

    // One table entry: the block's compressed size and its absolute offset in f, both derived from
    // the header at open.
    struct ReadBlock {
        uint32_t csize = 0;
        uint64_t offset = 0;
    };

    Compression::Mode mode = Compression::MODE_ZSTD;
    bool writing = false;
    // write_cursor is the next write offset, write_max is the content length so far, and
    // write_buffer_size is buffer's current capacity.
    uint64_t write_cursor = 0;
    uint64_t write_buffer_size = 0;
    uint64_t write_max = 0;
    uint32_t block_size = 0;

    // cursor_at_end means the read position is at read_total; past_end is set once a read has
    // tried to go beyond it, and it drives eof_reached and get_error.
    mutable bool past_end = false;
    mutable bool cursor_at_end = false;
    mutable Vector<uint8_t> compressed_block;
    mutable uint32_t current_block = 0;
    uint32_t block_count = 0;
    // The decoded length of the current block, which bounds how much get_buffer may copy from
    // buffer.
    mutable uint32_t current_block_size = 0;
    mutable uint64_t block_cursor = 0;
    Vector<ReadBlock> block_table;
    uint64_t read_total = 0;

    String magic = "ZCMP";
    // Holds the whole written content in write mode and one decoded block in read mode.
    mutable Vector<uint8_t> buffer;
    Ref<FileAccess> f;

    // Reads block p_block from the file's current position into the buffer.
    bool _load_block(uint32_t p_block) const;
    void _close();

public:
    // Defaults to 4096-byte blocks. It must be called before open_internal, which needs block_size
    // for writing and magic for reading.
    void configure(const String &p_magic, Compression::Mode p_mode = Compression::MODE_ZSTD,
                   uint32_t p_block_size = 4096);
    Error open_after_magic(Ref<FileAccess> p_base);

    using FileAccess::get_buffer;
    using FileAccess::store_buffer;

    Error open_internal(const String &p_path, int p_mode_flags) override;
    bool is_open() const override { return f.is_valid(); }
    String get_path() const override { return f.is_valid() ? f->get_path() : String(); }
    String get_path_absolute() const override { return f.is_valid() ? f->get_path_absolute() : String(); }

    void seek(uint64_t p_position) override;
    void seek_end(int64_t p_position = 0) override;
    uint64_t get_position() const override;
    uint64_t get_length() const override;
    bool eof_reached() const override;
    uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
    Error get_error() const override { return past_end ? ERR_FILE_EOF : OK; }
    Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
    void flush() override;
    bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
    void close() override { _close(); }
    bool file_exists(const String &p_name) override;

    uint64_t _get_modified_time(const String &p_file) override;
    uint64_t _get_access_time(const String &p_file) override;
    int64_t _get_size(const String &p_file) override;
    uint32_t _get_unix_permissions(const String &p_file) override;
    Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override;
    bool _get_hidden_attribute(const String &p_file) override;
    Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
    bool _get_read_only_attribute(const String &p_file) override;
    Error _set_read_only_attribute(const String &p_file, bool p_ro) override;

    ~FileAccessCompressed() override;
};
