/*
 * Declares the AES-256 CFB FileAccess that holds its whole plaintext in data, so length, position
 * and reads all work on memory rather than on the base file. It is opened through open_and_parse
 * or open_and_parse_password.
 */
#pragma once

#include "core/io/file_access.h"

// AES-256 CFB encrypted content over another open file: read mode decrypts
// and checks everything at open, write mode encrypts everything at close.
class FileAccessEncrypted : public FileAccess {
    ZYCLASS(FileAccessEncrypted, FileAccess);

public:
    enum Mode : int32_t {
        MODE_READ,
        MODE_WRITE_AES256,
        MODE_MAX,
    };

private:
    // The 32-byte key and 16-byte IV, both set by open_and_parse.
    Vector<uint8_t> key;
    Vector<uint8_t> iv;
    bool writing = false;
    Ref<FileAccess> file;
    // base is the ciphertext's offset in file and length is the plaintext length from the header;
    // both are set only when reading.
    uint64_t base = 0;
    uint64_t length = 0;
    Vector<uint8_t> data;
    // Mutable because the const get_buffer advances it.
    mutable uint64_t pos = 0;
    mutable bool eof = false;
    // Whether the 4-byte MAGIC precedes the header, when reading and when writing alike.
    bool use_magic = true;

    void _close();

public:
    static inline constexpr uint32_t MAGIC = 0x4345595a; // "ZYEC"

    Error open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic = true,
                         const Vector<uint8_t> &p_iv = Vector<uint8_t>());
    Error open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode);
    // Frees the shared IV generator; a later writer creates a new one.
    static void deinitialize();

    using FileAccess::get_buffer;
    using FileAccess::store_buffer;

    // Does nothing and reports success; the object is opened through open_and_parse instead.
    Error open_internal(const String &p_path, int p_mode_flags) override { return OK; }
    bool is_open() const override { return file.is_valid(); }
    String get_path() const override;
    String get_path_absolute() const override;

    void seek(uint64_t p_position) override;
    void seek_end(int64_t p_position = 0) override;
    uint64_t get_position() const override { return pos; }
    // While writing, this is the number of bytes stored so far.
    uint64_t get_length() const override { return data.size(); }
    bool eof_reached() const override { return eof; }
    uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
    Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }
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

    ~FileAccessEncrypted() override;
};
