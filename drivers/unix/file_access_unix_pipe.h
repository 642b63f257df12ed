/*
 * Declares the FileAccess backend for pipes, whose reads and writes go through a pair of
 * descriptors that either open_internal or open_existing fills in. Only open_internal, get_length,
 * get_buffer, store_buffer and closing do real work. Every query that needs a seekable file, such
 * as position, size, times, permissions or attributes, returns a constant or ERR_UNAVAILABLE.
 * _close releases both descriptors and also deletes the FIFO when this object created it.
 */
#pragma once

#include "core/io/file_access.h"

// Named pipes ("pipe://name" is the FIFO /tmp/name) and pipe descriptors handed
// over by a spawned child. A pipe is a stream: it has no position, length or
// attributes, so those answer fixed values.
class FileAccessUnixPipe : public FileAccess {
    ZYCLASS(FileAccessUnixPipe, FileAccess);

    // open_internal sets this only when it created the FIFO with mkfifo. _close then unlinks
    // fifo_path and clears the flag, so a FIFO that already existed is never deleted.
    bool remove_on_close = false;
    // Read end, write end; a named FIFO uses one read-write descriptor in both.
    int fd[2] = {-1, -1};
    // Mutable so that the const get_buffer can record a read failure or a short read.
    mutable Error last_error = OK;
    // The host path under /tmp that open_internal builds from the pipe name; it is used again only
    // for the unlink in _close.
    String fifo_path;
    // This is the name as the caller passed it, and it is empty after open_existing. Both path
    // getters return it.
    String source_path;

    void _close();

public:
    // Takes ownership of inherited descriptors (either may be -1).
    Error open_existing(int p_rfd, int p_wfd, bool p_blocking);

    uint32_t _get_unix_permissions(const String &p_file) override { return 0; }
    Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override { return ERR_UNAVAILABLE; }
    bool _get_hidden_attribute(const String &p_file) override { return false; }
    Error _set_hidden_attribute(const String &p_file, bool p_hidden) override { return ERR_UNAVAILABLE; }
    bool _get_read_only_attribute(const String &p_file) override { return false; }
    Error _set_read_only_attribute(const String &p_file, bool p_ro) override { return ERR_UNAVAILABLE; }
    Vector<uint8_t> _get_extended_attribute(const String &p_file, const String &p_attribute_name) override {
        return Vector<uint8_t>();
    }
    Error _set_extended_attribute(const String &p_file, const String &p_attribute_name,
                                  const Vector<uint8_t> &p_data) override {
        return ERR_UNAVAILABLE;
    }
    Error _remove_extended_attribute(const String &p_file, const String &p_attribute_name) override {
        return ERR_UNAVAILABLE;
    }
    Vector<String> _get_extended_attributes_list(const String &p_file) override { return Vector<String>(); }

    using FileAccess::get_buffer;
    using FileAccess::store_buffer;

    Error open_internal(const String &p_path, int p_mode_flags) override;
    uint64_t _get_modified_time(const String &p_file) override { return 0; }
    uint64_t _get_access_time(const String &p_file) override { return 0; }
    // A stream has no size, so this returns -1 rather than 0.
    int64_t _get_size(const String &p_file) override { return -1; }

    // The object counts as open if either end is valid, so an object holding only a write end from
    // open_existing still reports open.
    bool is_open() const override { return fd[0] >= 0 || fd[1] >= 0; }
    String get_path() const override { return source_path; }
    String get_path_absolute() const override { return source_path; }

    void seek(uint64_t p_position) override {}
    void seek_end(int64_t p_position = 0) override {}
    // Seeking does nothing, so the position stays 0 for the object's whole life.
    uint64_t get_position() const override { return 0; }
    // Reports how many bytes are waiting on the read end right now, taken from FIONREAD; it is not
    // a total length.
    uint64_t get_length() const override;
    // The end of the stream is never reported here. It shows instead as a short read from
    // get_buffer, which sets ERR_FILE_CANT_READ.
    bool eof_reached() const override { return false; }
    uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
    Error get_error() const override { return last_error; }
    Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
    void flush() override {}
    bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
    void close() override { _close(); }
    // Always false, even for a name whose FIFO exists under /tmp.
    bool file_exists(const String &p_path) override { return false; }

    // Runs _close, so both ends are released and a FIFO this object created is removed.
    ~FileAccessUnixPipe() override;
};
