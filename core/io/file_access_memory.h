/*
 * Declares a FileAccess over a fixed byte range given as data and length, moved through by a
 * single cursor pos. is_open depends only on data being set, and close does nothing, so the range
 * stays attached after close. The file-system queries return fixed values.
 */
#pragma once

#include "core/io/file_access.h"

// A file over a caller-owned block of bytes; never copies, grows or frees it.
class FileAccessMemory : public FileAccess {
    ZYCLASS(FileAccessMemory, FileAccess);

    uint8_t *data = nullptr;
    uint64_t length = 0;
    // Mutable because the const get_buffer moves it.
    mutable uint64_t pos = 0;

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
    int64_t _get_size(const String &p_file) override { return -1; }

    bool is_open() const override { return data != nullptr; }
    void seek(uint64_t p_position) override;
    void seek_end(int64_t p_position) override;
    uint64_t get_position() const override;
    uint64_t get_length() const override;
    // Reports the end whenever pos reaches length, so an empty range is at end of file before any
    // read.
    bool eof_reached() const override { return pos >= length; }
    uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
    Error get_error() const override { return pos >= length ? ERR_FILE_EOF : OK; }
    Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
    void flush() override;
    bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
    void close() override {}
    // Always false, whatever the name.
    bool file_exists(const String &p_name) override { return false; }

    virtual Error open_custom(const uint8_t *p_data, uint64_t p_len);
};
