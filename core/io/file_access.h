/*
 * Declares the abstract, reference-counted file interface that engine code and scripts use for
 * every kind of file. Back ends register one factory per access type through make_default, and the
 * static create, open and path helpers build instances from those slots. Subclasses supply
 * positioning, the raw get_buffer and store_buffer pair, and the host attribute hooks. The shared
 * state is the factory table, the per-thread last open error, the backup and close-failure
 * switches, and per-instance endianness, access type and temp-file fields.
 */
#pragma once

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

// The one interface through which the engine reads and writes files. Concrete
// classes supply the byte operations; everything typed is built here on top
// of get_buffer and store_buffer.
class FileAccess : public RefCounted {
    ZYCLASS(FileAccess, RefCounted);

public:
    enum AccessType : int32_t {
        ACCESS_RESOURCES,
        ACCESS_USERDATA,
        ACCESS_FILESYSTEM,
        ACCESS_PIPE,
        ACCESS_MAX,
    };

    // Flags combine by bit: READ_WRITE is READ|WRITE (1|2=3), while WRITE_READ is 7, which also
    // sets bit 4. SKIP_PACK (16) lies outside the low three bits, so it can be ORed onto any mode.
    // This is why open and open_internal take a plain int.
    enum ModeFlags : int32_t {
        READ = 1,
        WRITE = 2,
        READ_WRITE = 3,
        WRITE_READ = 7,
        SKIP_PACK = 16,
    };

    enum CompressionMode : int32_t {
        COMPRESSION_FASTLZ,
        COMPRESSION_DEFLATE,
        COMPRESSION_ZSTD,
        COMPRESSION_GZIP,
        COMPRESSION_BROTLI,
    };

    // The bits follow the Unix octal mode layout. For example, 0755 is 0x1ED: owner read, write
    // and execute (0x100|0x080|0x040), group read and execute (0x20|0x8), and other read and
    // execute (0x4|0x1).
    enum UnixPermissionFlags : int32_t {
        UNIX_EXECUTE_OTHER = 0x001,
        UNIX_WRITE_OTHER = 0x002,
        UNIX_READ_OTHER = 0x004,
        UNIX_EXECUTE_GROUP = 0x008,
        UNIX_WRITE_GROUP = 0x010,
        UNIX_READ_GROUP = 0x020,
        UNIX_EXECUTE_OWNER = 0x040,
        UNIX_WRITE_OWNER = 0x080,
        UNIX_READ_OWNER = 0x100,
        UNIX_RESTRICTED_DELETE = 0x200,
        UNIX_SET_GROUP_ID = 0x400,
        UNIX_SET_USER_ID = 0x800,
    };

    // Each factory returns a new, default-constructed back end for one access type.
    typedef Ref<FileAccess> (*CreateFunc)();
    typedef void (*FileCloseFailNotify)(const String &);

    // These are public per-instance settings that default to false. set_big_endian is virtual, so
    // a subclass can react when the byte order changes.
    bool big_endian = false;
    bool real_is_double = false;

private:
    // Starts as the host filesystem until _set_access_type changes it. Subclasses read it through
    // get_access_type.
    AccessType _access_type = ACCESS_FILESYSTEM;
    bool is_temp_file = false;
    bool temp_keep_after_use = false;
    String temp_path;

    // This holds one slot per access type and is zero-initialised, so a slot stays null until
    // make_default fills it. ACCESS_MAX is only the count and must not be used as an index.
    static inline CreateFunc create_func[ACCESS_MAX] = {};
    // Because it is thread_local, get_open_error reports the last open made on the calling thread.
    // It must be read on the same thread that made the open call.
    static thread_local Error last_file_open_error;

    // A separate instance is made for each registered type. Its signature matches CreateFunc, so
    // make_default can store its address directly.
    template <typename T>
    static Ref<FileAccess> _create_builtin() {
        return memnew(T);
    }

protected:
    static void _bind_methods();
    static void _bind_compatibility_methods();

    AccessType get_access_type() const { return _access_type; }

public:
    static inline bool backup_save = false;
    static inline FileCloseFailNotify close_fail_notify = nullptr;

    // Host attributes, reached through the static helpers.
    virtual uint32_t _get_unix_permissions(const String &p_file) = 0;
    virtual Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) = 0;
    virtual bool _get_hidden_attribute(const String &p_file) = 0;
    virtual Error _set_hidden_attribute(const String &p_file, bool p_hidden) = 0;
    virtual bool _get_read_only_attribute(const String &p_file) = 0;
    virtual Error _set_read_only_attribute(const String &p_file, bool p_ro) = 0;
    virtual Vector<uint8_t> _get_extended_attribute(const String &p_file, const String &p_attribute_name);
    virtual Error _set_extended_attribute(const String &p_file, const String &p_attribute_name,
                                          const Vector<uint8_t> &p_data);
    virtual Error _remove_extended_attribute(const String &p_file, const String &p_attribute_name);
    virtual Vector<String> _get_extended_attributes_list(const String &p_file);

    // Maps "res://", "user://" and "uid://" onto host paths by the access type.
    virtual String fix_path(const String &p_path) const;
    // Subclasses open the host file here. The mode arrives as the combined ModeFlags bits.
    virtual Error open_internal(const String &p_path, int p_mode_flags) = 0;
    virtual uint64_t _get_modified_time(const String &p_file) = 0;
    virtual uint64_t _get_access_time(const String &p_file) = 0;
    virtual int64_t _get_size(const String &p_file) = 0;
    virtual void _set_access_type(AccessType p_access);

    virtual bool is_open() const = 0;
    virtual String get_path() const { return String(); }
    virtual String get_path_absolute() const { return String(); }

    virtual void seek(uint64_t p_position) = 0;
    // The offset is signed and defaults to 0, which places the cursor exactly at the end. By
    // contrast, seek takes an absolute unsigned position.
    virtual void seek_end(int64_t p_position = 0) = 0;
    virtual uint64_t get_position() const = 0;
    virtual uint64_t get_length() const = 0;
    virtual bool eof_reached() const = 0;

    virtual uint8_t get_8() const;
    virtual uint16_t get_16() const;
    virtual uint32_t get_32() const;
    virtual uint64_t get_64() const;
    virtual float get_half() const;
    virtual float get_float() const;
    virtual double get_double() const;
    virtual float get_real() const;

    // Returns how many bytes were actually read, which can be fewer than p_length.
    virtual uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const = 0;
    // This non-virtual overload takes a signed length and returns the bytes read as a vector.
    Vector<uint8_t> get_buffer(int64_t p_length) const;
    virtual String get_line() const;
    virtual String get_token() const;
    virtual Vector<String> get_csv_line(const String &p_delim = ",") const;
    String get_as_text() const;
    virtual String get_as_utf8_string() const;

    virtual void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
    bool is_big_endian() const { return big_endian; }

    virtual Error get_error() const = 0;
    virtual Error resize(int64_t p_length) = 0;
    virtual void flush() = 0;

    virtual bool store_8(uint8_t p_dest);
    virtual bool store_16(uint16_t p_dest);
    virtual bool store_32(uint32_t p_dest);
    virtual bool store_64(uint64_t p_dest);
    virtual bool store_half(float p_dest);
    virtual bool store_float(float p_dest);
    virtual bool store_double(double p_dest);
    virtual bool store_real(float p_real);

    virtual bool store_string(const String &p_string);
    virtual bool store_line(const String &p_line);
    virtual bool store_csv_line(const Vector<String> &p_values, const String &p_delim = ",");
    virtual bool store_pascal_string(const String &p_string);
    virtual String get_pascal_string();

    // One value in the binary value encoding, after its 32-bit byte count.
    Variant get_var(bool p_allow_objects = false) const;
    bool store_var(const Variant &p_var, bool p_full_objects = false);

    // This is the write primitive each back end must provide. The Vector overload below is
    // non-virtual.
    virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) = 0;
    bool store_buffer(const Vector<uint8_t> &p_buffer);

    virtual void close() = 0;
    virtual bool file_exists(const String &p_name) = 0;
    virtual Error reopen(const String &p_path, int p_mode_flags);

    static Ref<FileAccess> create(AccessType p_access);
    static Ref<FileAccess> create_for_path(const String &p_path);
    // The slot is not bounds-checked, so p_access must be below ACCESS_MAX. A slot that
    // make_default never filled returns null.
    static CreateFunc get_create_func(AccessType p_access) { return create_func[p_access]; }
    template <typename T>
    static void make_default(AccessType p_access) {
        // The assignment overwrites the slot, so the last registration for an access type wins.
        create_func[p_access] = _create_builtin<T>;
    }

    static bool exists(const String &p_name);
    // The error goes to r_error when one is given. _open below takes typed ModeFlags and has no
    // error out-parameter.
    static Ref<FileAccess> open(const String &p_path, int p_mode_flags, Error *r_error = nullptr);
    static Ref<FileAccess> _open(const String &p_path, ModeFlags p_mode_flags);
    static Error get_open_error() { return last_file_open_error; }
    // The IV defaults to an empty vector, so callers may leave it out.
    static Ref<FileAccess> open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key,
                                          const Vector<uint8_t> &p_iv = Vector<uint8_t>());
    static Ref<FileAccess> open_encrypted_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass);
    static Ref<FileAccess> open_compressed(const String &p_path, ModeFlags p_mode_flags,
                                           CompressionMode p_compress_mode = COMPRESSION_FASTLZ);

    // Whole files, digests and attributes by path.
    static Vector<uint8_t> get_file_as_bytes(const String &p_path, Error *r_error = nullptr);
    static String get_file_as_string(const String &p_path, Error *r_error = nullptr);
    static String get_md5(const String &p_file);
    static String get_sha256(const String &p_file);
    static uint64_t get_modified_time(const String &p_file);
    static uint64_t get_access_time(const String &p_file);
    static int64_t get_size(const String &p_file);
    static uint32_t get_unix_permissions(const String &p_file);
    static Error set_unix_permissions(const String &p_file, uint32_t p_permissions);
    static bool get_hidden_attribute(const String &p_file);
    static Error set_hidden_attribute(const String &p_file, bool p_hidden);
    static bool get_read_only_attribute(const String &p_file);
    static Error set_read_only_attribute(const String &p_file, bool p_ro);
    static Vector<uint8_t> get_extended_attribute(const String &p_file, const String &p_attribute_name);
    static String get_extended_attribute_string(const String &p_file, const String &p_attribute_name);
    static Error set_extended_attribute(const String &p_file, const String &p_attribute_name,
                                        const Vector<uint8_t> &p_data);
    static Error set_extended_attribute_string(const String &p_file, const String &p_attribute_name,
                                               const String &p_data);
    static Error remove_extended_attribute(const String &p_file, const String &p_attribute_name);
    static Vector<String> get_extended_attributes_list(const String &p_file);

    static Ref<FileAccess> create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep,
                                       Error *r_error);
    // This form defaults the prefix, extension and keep flag, and has no error out-parameter,
    // unlike create_temp.
    static Ref<FileAccess> _create_temp(int p_mode_flags, const String &p_prefix = "", const String &p_extension = "",
                                        bool p_keep = false);
    // Script forms: the error goes to the calling thread's last open error.
    static Vector<uint8_t> _get_file_as_bytes(const String &p_path);
    static String _get_file_as_string(const String &p_path);

    // Older script signatures: the same operations, answering nothing.
    template <auto t_store, typename... P>
    void _store_bind_compat_78289(P... p_args) {
        (this->*t_store)(p_args...);
    }
    String _get_as_text_bind_compat_110867(bool p_skip_cr) const;
    // This overload lacks the IV parameter that open_encrypted now takes.
    static Ref<FileAccess> _open_encrypted_bind_compat_98918(const String &p_path, ModeFlags p_mode_flags,
                                                             const Vector<uint8_t> &p_key);

    FileAccess() {}
    // The destructor is an out-of-line override, so cleanup runs through the RefCounted hierarchy
    // when the last Ref is released.
    ~FileAccess() override;
};

VARIANT_ENUM_CAST(FileAccess::ModeFlags);
VARIANT_ENUM_CAST(FileAccess::CompressionMode);
// Registering the type as a bitfield lets permission bits be combined as a mask, for example
// UNIX_READ_OWNER|UNIX_WRITE_OWNER.
VARIANT_BITFIELD_CAST(FileAccess::UnixPermissionFlags);
