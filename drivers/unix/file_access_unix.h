/*
 * Declares the FileAccess backend for ordinary host files, which holds a C stream handle together
 * with its open mode, its last error and the path strings that the path queries report. The open
 * state depends only on the stream handle, so every other operation needs a successful
 * open_internal first. A static hook, shared by all instances, can be told when a file is closed.
 */
#pragma once

#include "core/io/file_access.h"

#include <cstdio>

// Regular host files through C streams, with the optional save-through-a-
// temporary-copy scheme for plain writes.
class FileAccessUnix : public FileAccess {
    ZYCLASS(FileAccessUnix, FileAccess);

    // Null whenever no file is open; is_open tests this pointer alone.
    FILE *f = nullptr;
    int open_mode = 0;
    // Mutable so that const methods such as check_errors can record the failure that get_error
    // later returns.
    mutable Error last_error = OK;
    String target_path;
    String path;
    String source_path;

    void check_errors(bool p_write = false) const;
    void _close();

public:
    // A hook receives the closed file's path and an integer of flags.
    typedef void (*CloseNotificationFunc)(const String &p_file, int p_flags);
    // There is one hook for the whole class, shared by every instance, and it is null until
    // something installs it.
    static inline CloseNotificationFunc close_notification_func = nullptr;

    uint32_t _get_unix_permissions(const String &p_file) override;
    Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override;
    bool _get_hidden_attribute(const String &p_file) override;
    Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
    bool _get_read_only_attribute(const String &p_file) override;
    Error _set_read_only_attribute(const String &p_file, bool p_ro) override;
    Vector<uint8_t> _get_extended_attribute(const String &p_file, const String &p_attribute_name) override;
    Error _set_extended_attribute(const String &p_file, const String &p_attribute_name,
                                  const Vector<uint8_t> &p_data) override;
    Error _remove_extended_attribute(const String &p_file, const String &p_attribute_name) override;
    Vector<String> _get_extended_attributes_list(const String &p_file) override;

    using FileAccess::get_buffer;
    using FileAccess::store_buffer;

    Error open_internal(const String &p_path, int p_mode_flags) override;
    uint64_t _get_modified_time(const String &p_file) override;
    uint64_t _get_access_time(const String &p_file) override;
    int64_t _get_size(const String &p_file) override;

    bool is_open() const override { return f != nullptr; }
    // Returns source_path, while get_path_absolute returns path, so the two can differ for the
    // same open file.
    String get_path() const override { return source_path; }
    String get_path_absolute() const override { return path; }

    void seek(uint64_t p_position) override;
    void seek_end(int64_t p_position = 0) override;
    uint64_t get_position() const override;
    uint64_t get_length() const override;
    bool eof_reached() const override;
    uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
    Error get_error() const override { return last_error; }
    Error resize(int64_t p_length) override;
    void flush() override;
    bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
    void close() override { _close(); }
    bool file_exists(const String &p_path) override;

    ~FileAccessUnix() override;
};
