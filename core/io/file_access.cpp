/*
 * Implements the shared behaviour of FileAccess on top of open_internal and the pointer forms of
 * get_buffer and store_buffer: every typed value, line, CSV row, Pascal string and encoded Variant
 * is read or written as bytes through those two calls, with byte order set by big_endian. Paths
 * are routed by their prefix to a per-kind factory in create_func. When mounted packs are active,
 * they answer first for reads, existence, sizes and attributes. Script-facing entry points store
 * their outcome in the thread-local last_file_open_error. Temporary files record their absolute
 * path, and the destructor deletes them unless they were created with p_keep.
 */
#include "core/io/file_access.h"

#include "core/config/project_settings.h"
#include "core/crypto/crypto_core.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/io/marshalls.h"
#include "core/io/path_text.h"
#include "core/math/half_float.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

#include <cstring>

// Thread-local, so opens on different threads do not overwrite each other's result; _open, the
// whole-file script helpers, _create_temp and the encrypted and compressed openers all write it.
thread_local Error FileAccess::last_file_open_error = OK;

namespace {

// The packs answer for a path when a registry exists and is enabled.
PackedData *file_access_active_packs() {
    PackedData *packs = PackedData::get_singleton();
    return (packs && !packs->is_disabled()) ? packs : nullptr;
}

FileAccess::AccessType file_access_type_for_path(const String &p_path) {
    if (p_path.begins_with("res://") || p_path.begins_with("uid://")) {
        return FileAccess::ACCESS_RESOURCES;
    }
    if (p_path.begins_with("user://")) {
        return FileAccess::ACCESS_USERDATA;
    }
    if (p_path.begins_with("pipe://")) {
        return FileAccess::ACCESS_PIPE;
    }
    return FileAccess::ACCESS_FILESYSTEM;
}

// Reverses a value's bytes by swapping byte i with byte sizeof(T)-1-i across the first half; bytes
// 11 22 33 44 become 44 33 22 11, and a one-byte value comes back unchanged.
template <typename T>
T file_access_swap_bytes(T p_value) {
    uint8_t *bytes = reinterpret_cast<uint8_t *>(&p_value);
    for (size_t i = 0; i < sizeof(T) / 2; i++) {
        const uint8_t tmp = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = tmp;
    }
    return p_value;
}

// Reads one line's bytes: 256 bytes inline, then the heap in powers of two.
class FileAccessLineBuffer {
    // Holds the first 256 bytes so most lines need no allocation; data() switches to heap once
    // grow has run.
    uint8_t inline_bytes[256];
    uint8_t *heap = nullptr;
    // Capacity of whichever store data() currently points at; written never exceeds it.
    uint64_t capacity = sizeof(inline_bytes);
    uint64_t written = 0;

    uint8_t *data() { return heap ? heap : inline_bytes; }

    // Moves to the smallest power of two strictly above the current capacity, so 256 becomes 512
    // and 512 becomes 1024. The bytes written so far are copied across and any earlier heap block
    // is freed. If allocation fails it returns false and the old store stays intact.
    bool grow() {
        uint64_t next = 1;
        while (next <= capacity) {
            next <<= 1;
        }
        uint8_t *bigger = static_cast<uint8_t *>(memalloc(next));
        ERR_FAIL_NULL_V(bigger, false);
        std::memcpy(bigger, data(), written);
        if (heap) {
            memfree(heap);
        }
        heap = bigger;
        capacity = next;
        return true;
    }

public:
    // Grows only when full; if growing fails the byte is dropped and the buffer keeps what it
    // already had.
    void push(uint8_t p_byte) {
        if (written >= capacity) {
            ERR_FAIL_COND(!grow());
        }
        data()[written++] = p_byte;
    }

    // Decodes exactly written bytes as UTF-8, so the buffer needs no terminator.
    String decode() { return String::utf8(reinterpret_cast<const char *>(data()), int(written)); }

    FileAccessLineBuffer() = default;
    FileAccessLineBuffer(const FileAccessLineBuffer &) = delete;
    FileAccessLineBuffer &operator=(const FileAccessLineBuffer &) = delete;
    ~FileAccessLineBuffer() {
        if (heap) {
            memfree(heap);
        }
    }
};

} // namespace

namespace {

// Script entry points whose native forms take plain integers or an error pointer.
Ref<FileAccess> file_access_bind_create_temp(FileAccess::ModeFlags p_mode_flags, const String &p_prefix,
                                             const String &p_extension, bool p_keep) {
    return FileAccess::_create_temp(p_mode_flags, p_prefix, p_extension, p_keep);
}

// Widens the 32-bit permission word for the script binding.
uint64_t file_access_bind_get_unix_permissions(const String &p_file) {
    return FileAccess::get_unix_permissions(p_file);
}

// Narrows the script bit field through int64_t to the 32-bit word the static setter takes.
Error file_access_bind_set_unix_permissions(const String &p_file, BitField<FileAccess::UnixPermissionFlags> p_flags) {
    return FileAccess::set_unix_permissions(p_file, uint32_t(int64_t(p_flags)));
}

} // namespace

// Script form: the open error goes to last_file_open_error instead of a caller pointer, and
// because a pointer is passed, get_file_as_bytes does not log the failure.
Vector<uint8_t> FileAccess::_get_file_as_bytes(const String &p_path) {
    return get_file_as_bytes(p_path, &last_file_open_error);
}

String FileAccess::_get_file_as_string(const String &p_path) {
    return get_file_as_string(p_path, &last_file_open_error);
}

// Extra get_as_text signature: with p_skip_cr every carriage return in the text is removed,
// otherwise the text is returned as read.
String FileAccess::_get_as_text_bind_compat_110867(bool p_skip_cr) const {
    const String text = get_as_text();
    return p_skip_cr ? text.remove_char('\r') : text;
}

Ref<FileAccess> FileAccess::_open_encrypted_bind_compat_98918(const String &p_path, ModeFlags p_mode_flags,
                                                              const Vector<uint8_t> &p_key) {
    return open_encrypted(p_path, p_mode_flags, p_key);
}

// Registers extra signatures under existing script names: open_encrypted without the IV argument,
// create_temp taking plain int flags, get_as_text with the skip-CR flag, and each store_* method
// wrapped by _store_bind_compat_78289.
void FileAccess::_bind_compatibility_methods() {
    const char *cls = "FileAccess";
    ClassDB::bind_static_compatibility_method(cls, "open_encrypted", &FileAccess::_open_encrypted_bind_compat_98918);
    ClassDB::bind_static_compatibility_method(cls, "create_temp", &FileAccess::_create_temp, DEFVAL(""), DEFVAL(""),
                                              DEFVAL(false));
    ClassDB::bind_compatibility_method("store_8", &FileAccess::_store_bind_compat_78289<&FileAccess::store_8, uint8_t>);
    ClassDB::bind_compatibility_method("store_16",
                                       &FileAccess::_store_bind_compat_78289<&FileAccess::store_16, uint16_t>);
    ClassDB::bind_compatibility_method("store_32",
                                       &FileAccess::_store_bind_compat_78289<&FileAccess::store_32, uint32_t>);
    ClassDB::bind_compatibility_method("store_64",
                                       &FileAccess::_store_bind_compat_78289<&FileAccess::store_64, uint64_t>);
    ClassDB::bind_compatibility_method("store_half",
                                       &FileAccess::_store_bind_compat_78289<&FileAccess::store_half, float>);
    ClassDB::bind_compatibility_method("store_float",
                                       &FileAccess::_store_bind_compat_78289<&FileAccess::store_float, float>);
    ClassDB::bind_compatibility_method("store_double",
                                       &FileAccess::_store_bind_compat_78289<&FileAccess::store_double, double>);
    ClassDB::bind_compatibility_method("store_real",
                                       &FileAccess::_store_bind_compat_78289<&FileAccess::store_real, float>);
    ClassDB::bind_compatibility_method(
        "store_buffer",
        &FileAccess::_store_bind_compat_78289<static_cast<bool (FileAccess::*)(const Vector<uint8_t> &)>(
                                                  &FileAccess::store_buffer),
                                              const Vector<uint8_t> &>);
    ClassDB::bind_compatibility_method("store_line",
                                       &FileAccess::_store_bind_compat_78289<&FileAccess::store_line, const String &>);
    ClassDB::bind_compatibility_method(
        "store_csv_line",
        &FileAccess::_store_bind_compat_78289<&FileAccess::store_csv_line, const Vector<String> &, const String &>,
        DEFVAL(","));
    ClassDB::bind_compatibility_method(
        "store_string", &FileAccess::_store_bind_compat_78289<&FileAccess::store_string, const String &>);
    ClassDB::bind_compatibility_method(
        "store_var", &FileAccess::_store_bind_compat_78289<&FileAccess::store_var, const Variant &, bool>,
        DEFVAL(false));
    ClassDB::bind_compatibility_method(
        "store_pascal_string", &FileAccess::_store_bind_compat_78289<&FileAccess::store_pascal_string, const String &>);
    ClassDB::bind_compatibility_method("get_as_text", &FileAccess::_get_as_text_bind_compat_110867, DEFVAL(false));
}

void FileAccess::_bind_methods() {
    const char *cls = "FileAccess";
    // Bound to _open rather than open, so a script caller gets a null handle on failure and the
    // error in last_file_open_error instead of through an Error pointer.
    ClassDB::bind_static_method(cls, "open", &FileAccess::_open);
    ClassDB::bind_static_method(cls, "open_encrypted", &FileAccess::open_encrypted, DEFVAL(Vector<uint8_t>()));
    ClassDB::bind_static_method(cls, "open_encrypted_with_pass", &FileAccess::open_encrypted_pass);
    ClassDB::bind_static_method(cls, "open_compressed", &FileAccess::open_compressed, DEFVAL(0));
    ClassDB::bind_static_method(cls, "get_open_error", &FileAccess::get_open_error);
    // Bound through file_access_bind_create_temp so the script sees ModeFlags while create_temp
    // keeps its int flags and error pointer.
    ClassDB::bind_static_method(cls, "create_temp", &file_access_bind_create_temp, DEFVAL(""), DEFVAL(""),
                                DEFVAL(false));
    ClassDB::bind_static_method(cls, "get_file_as_bytes", &FileAccess::_get_file_as_bytes);
    ClassDB::bind_static_method(cls, "get_file_as_string", &FileAccess::_get_file_as_string);

    ClassDB::bind_method("resize", &FileAccess::resize);
    ClassDB::bind_method("flush", &FileAccess::flush);
    ClassDB::bind_method("get_path", &FileAccess::get_path);
    ClassDB::bind_method("get_path_absolute", &FileAccess::get_path_absolute);
    ClassDB::bind_method("is_open", &FileAccess::is_open);
    ClassDB::bind_method("seek", &FileAccess::seek);
    ClassDB::bind_method("seek_end", &FileAccess::seek_end, DEFVAL(0));
    ClassDB::bind_method("get_position", &FileAccess::get_position);
    ClassDB::bind_method("get_length", &FileAccess::get_length);
    ClassDB::bind_method("eof_reached", &FileAccess::eof_reached);
    ClassDB::bind_method("get_8", &FileAccess::get_8);
    ClassDB::bind_method("get_16", &FileAccess::get_16);
    ClassDB::bind_method("get_32", &FileAccess::get_32);
    ClassDB::bind_method("get_64", &FileAccess::get_64);
    ClassDB::bind_method("get_half", &FileAccess::get_half);
    ClassDB::bind_method("get_float", &FileAccess::get_float);
    ClassDB::bind_method("get_double", &FileAccess::get_double);
    ClassDB::bind_method("get_real", &FileAccess::get_real);
    // The cast selects the overload that returns a Vector, since get_buffer also has a pointer
    // form.
    ClassDB::bind_method("get_buffer",
                         static_cast<Vector<uint8_t> (FileAccess::*)(int64_t) const>(&FileAccess::get_buffer));
    ClassDB::bind_method("get_line", &FileAccess::get_line);
    ClassDB::bind_method("get_csv_line", &FileAccess::get_csv_line, DEFVAL(","));
    ClassDB::bind_method("get_as_text", &FileAccess::get_as_text);
    ClassDB::bind_static_method(cls, "get_md5", &FileAccess::get_md5);
    ClassDB::bind_static_method(cls, "get_sha256", &FileAccess::get_sha256);
    ClassDB::bind_method("is_big_endian", &FileAccess::is_big_endian);
    ClassDB::bind_method("set_big_endian", &FileAccess::set_big_endian);
    ClassDB::bind_method("get_error", &FileAccess::get_error);
    ClassDB::bind_method("store_8", &FileAccess::store_8);
    ClassDB::bind_method("store_16", &FileAccess::store_16);
    ClassDB::bind_method("store_32", &FileAccess::store_32);
    ClassDB::bind_method("store_64", &FileAccess::store_64);
    ClassDB::bind_method("store_half", &FileAccess::store_half);
    ClassDB::bind_method("store_float", &FileAccess::store_float);
    ClassDB::bind_method("store_double", &FileAccess::store_double);
    ClassDB::bind_method("store_real", &FileAccess::store_real);
    ClassDB::bind_method("store_buffer",
                         static_cast<bool (FileAccess::*)(const Vector<uint8_t> &)>(&FileAccess::store_buffer));
    ClassDB::bind_method("store_line", &FileAccess::store_line);
    ClassDB::bind_method("store_csv_line", &FileAccess::store_csv_line, DEFVAL(","));
    ClassDB::bind_method("store_string", &FileAccess::store_string);
    ClassDB::bind_method("store_pascal_string", &FileAccess::store_pascal_string);
    ClassDB::bind_method("get_pascal_string", &FileAccess::get_pascal_string);
    ClassDB::bind_method("get_var", &FileAccess::get_var, DEFVAL(false));
    ClassDB::bind_method("store_var", &FileAccess::store_var, DEFVAL(false));
    ClassDB::bind_method("close", &FileAccess::close);

    // The script name file_exists maps to exists, which also finds packed files.
    ClassDB::bind_static_method(cls, "file_exists", &FileAccess::exists);
    ClassDB::bind_static_method(cls, "get_modified_time", &FileAccess::get_modified_time);
    ClassDB::bind_static_method(cls, "get_access_time", &FileAccess::get_access_time);
    ClassDB::bind_static_method(cls, "get_size", &FileAccess::get_size);
    ClassDB::bind_static_method(cls, "get_unix_permissions", &file_access_bind_get_unix_permissions);
    ClassDB::bind_static_method(cls, "set_unix_permissions", &file_access_bind_set_unix_permissions);
    ClassDB::bind_static_method(cls, "get_hidden_attribute", &FileAccess::get_hidden_attribute);
    ClassDB::bind_static_method(cls, "set_hidden_attribute", &FileAccess::set_hidden_attribute);
    ClassDB::bind_static_method(cls, "set_read_only_attribute", &FileAccess::set_read_only_attribute);
    ClassDB::bind_static_method(cls, "get_read_only_attribute", &FileAccess::get_read_only_attribute);
    ClassDB::bind_static_method(cls, "get_extended_attribute", &FileAccess::get_extended_attribute);
    ClassDB::bind_static_method(cls, "get_extended_attribute_string", &FileAccess::get_extended_attribute_string);
    ClassDB::bind_static_method(cls, "set_extended_attribute", &FileAccess::set_extended_attribute);
    ClassDB::bind_static_method(cls, "set_extended_attribute_string", &FileAccess::set_extended_attribute_string);
    ClassDB::bind_static_method(cls, "remove_extended_attribute", &FileAccess::remove_extended_attribute);
    ClassDB::bind_static_method(cls, "get_extended_attributes_list", &FileAccess::get_extended_attributes_list);

    // Exposes big_endian as a script property through its setter and getter.
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian");

    BIND_ENUM_CONSTANT(READ);
    BIND_ENUM_CONSTANT(WRITE);
    BIND_ENUM_CONSTANT(READ_WRITE);
    BIND_ENUM_CONSTANT(WRITE_READ);

    BIND_ENUM_CONSTANT(COMPRESSION_FASTLZ);
    BIND_ENUM_CONSTANT(COMPRESSION_DEFLATE);
    BIND_ENUM_CONSTANT(COMPRESSION_ZSTD);
    BIND_ENUM_CONSTANT(COMPRESSION_GZIP);
    BIND_ENUM_CONSTANT(COMPRESSION_BROTLI);

    BIND_BITFIELD_FLAG(UNIX_READ_OWNER);
    BIND_BITFIELD_FLAG(UNIX_WRITE_OWNER);
    BIND_BITFIELD_FLAG(UNIX_EXECUTE_OWNER);
    BIND_BITFIELD_FLAG(UNIX_READ_GROUP);
    BIND_BITFIELD_FLAG(UNIX_WRITE_GROUP);
    BIND_BITFIELD_FLAG(UNIX_EXECUTE_GROUP);
    BIND_BITFIELD_FLAG(UNIX_READ_OTHER);
    BIND_BITFIELD_FLAG(UNIX_WRITE_OTHER);
    BIND_BITFIELD_FLAG(UNIX_EXECUTE_OTHER);
    BIND_BITFIELD_FLAG(UNIX_SET_USER_ID);
    BIND_BITFIELD_FLAG(UNIX_SET_GROUP_ID);
    BIND_BITFIELD_FLAG(UNIX_RESTRICTED_DELETE);
}

// Deletes the temporary file on release unless it was created with p_keep; exists is checked
// first, so a file already removed elsewhere is left alone.
FileAccess::~FileAccess() {
    if (is_temp_file && !temp_keep_after_use && exists(temp_path)) {
        DirAccess::remove_absolute(temp_path);
    }
}

// These base versions report no attributes and refuse every change with ERR_UNAVAILABLE.
Vector<uint8_t> FileAccess::_get_extended_attribute(const String &p_file, const String &p_attribute_name) {
    return Vector<uint8_t>();
}

Error FileAccess::_set_extended_attribute(const String &p_file, const String &p_attribute_name,
                                          const Vector<uint8_t> &p_data) {
    return ERR_UNAVAILABLE;
}

Error FileAccess::_remove_extended_attribute(const String &p_file, const String &p_attribute_name) {
    return ERR_UNAVAILABLE;
}

Vector<String> FileAccess::_get_extended_attributes_list(const String &p_file) {
    return Vector<String>();
}

// Maps a virtual path to a host path for the access kind stamped by create: resources paths are
// rooted at the project's resource folder and user paths at the OS user data folder, while other
// kinds, and paths without their kind's prefix, pass through.
String FileAccess::fix_path(const String &p_path) const {
    // Backslashes become forward slashes first, so the prefix checks below also match paths
    // written with backslash separators.
    const String path = p_path.replace_char('\\', '/');
    switch (_access_type) {
        case ACCESS_RESOURCES: {
            const ProjectSettings *settings = ProjectSettings::get_singleton();
            if (!settings || !path.begins_with("res://")) {
                return path;
            }
            // The project's folder; with none found, "res://" is the working directory.
            const String resource_path = settings->get_resource_path();
            if (!resource_path.is_empty()) {
                return path.replace_first("res:/", resource_path);
            }
            return path.replace_first("res://", "");
        }
        case ACCESS_USERDATA: {
            if (!path.begins_with("user://")) {
                return path;
            }
            const OS *os = OS::get_singleton();
            const String data_dir = os ? os->get_user_data_dir() : String();
            if (!data_dir.is_empty()) {
                return path.replace("user:/", data_dir);
            }
            return path.replace("user://", "");
        }
        default:
            return path;
    }
}

void FileAccess::_set_access_type(AccessType p_access) {
    _access_type = p_access;
}

// Opens a new path on the same object, keeping its access type, through the same hook that open
// uses.
Error FileAccess::reopen(const String &p_path, int p_mode_flags) {
    return open_internal(p_path, p_mode_flags);
}

Ref<FileAccess> FileAccess::create(AccessType p_access) {
    // Casting to unsigned also rejects negative kinds, which wrap to large values.
    ERR_FAIL_INDEX_V(uint32_t(p_access), uint32_t(ACCESS_MAX), Ref<FileAccess>());
    ERR_FAIL_NULL_V(create_func[p_access], Ref<FileAccess>());
    Ref<FileAccess> file = create_func[p_access]();
    // The kind is stamped after construction so that fix_path knows which prefix to map.
    file->_set_access_type(p_access);
    return file;
}

// Like create, but the kind comes from the path prefix, so it is always in range and needs no
// index check.
Ref<FileAccess> FileAccess::create_for_path(const String &p_path) {
    const AccessType p_access = file_access_type_for_path(p_path);
    ERR_FAIL_NULL_V(create_func[p_access], Ref<FileAccess>());
    Ref<FileAccess> file = create_func[p_access]();
    file->_set_access_type(p_access);
    return file;
}

// Mounted packs are consulted first; only when they lack the path does the host class for the
// path's kind decide. A kind with no registered factory reports false.
bool FileAccess::exists(const String &p_name) {
    PackedData *packs = file_access_active_packs();
    if (packs && packs->has_path(p_name)) {
        return true;
    }
    Ref<FileAccess> file = create_for_path(p_name);
    if (file.is_null()) {
        return false;
    }
    return file->file_exists(p_name);
}

Ref<FileAccess> FileAccess::open(const String &p_path, int p_mode_flags, Error *r_error) {
    // Packs are tried only when the flags carry neither the WRITE bit nor SKIP_PACK; a packed hit
    // sets *r_error to OK and skips the host file entirely.
    if (!(p_mode_flags & (WRITE | SKIP_PACK))) {
        PackedData *packs = file_access_active_packs();
        if (packs) {
            Ref<FileAccess> packed = packs->try_open_path(p_path);
            if (packed.is_valid()) {
                if (r_error) {
                    *r_error = OK;
                }
                return packed;
            }
        }
    }
    Ref<FileAccess> file = create_for_path(p_path);
    // No class serves the path's kind: nothing can be opened there.
    Error err = ERR_FILE_CANT_OPEN;
    if (file.is_valid()) {
        // SKIP_PACK is stripped before the file class sees the flags, since it only steers the
        // pack lookup above.
        err = file->open_internal(p_path, p_mode_flags & ~SKIP_PACK);
    }
    if (r_error) {
        *r_error = err;
    }
    if (err != OK) {
        return Ref<FileAccess>();
    }
    return file;
}

// Script entry point: returns null on failure and leaves the result, OK included, in
// last_file_open_error.
Ref<FileAccess> FileAccess::_open(const String &p_path, ModeFlags p_mode_flags) {
    Error err = OK;
    Ref<FileAccess> file = open(p_path, p_mode_flags, &err);
    last_file_open_error = err;
    if (err != OK) {
        return Ref<FileAccess>();
    }
    return file;
}

// Typed reads and writes: every one goes through get_buffer/store_buffer.

uint8_t FileAccess::get_8() const {
    uint8_t data = 0;
    get_buffer(&data, sizeof(data));
    return data;
}

// The bytes are read as stored and reversed when big_endian is set. The other multi-byte getters
// and setters follow the same rule, so a value reads back correctly only with the setting it was
// stored under.
uint16_t FileAccess::get_16() const {
    uint16_t data = 0;
    get_buffer(reinterpret_cast<uint8_t *>(&data), sizeof(data));
    return big_endian ? file_access_swap_bytes(data) : data;
}

uint32_t FileAccess::get_32() const {
    uint32_t data = 0;
    get_buffer(reinterpret_cast<uint8_t *>(&data), sizeof(data));
    return big_endian ? file_access_swap_bytes(data) : data;
}

uint64_t FileAccess::get_64() const {
    uint64_t data = 0;
    get_buffer(reinterpret_cast<uint8_t *>(&data), sizeof(data));
    return big_endian ? file_access_swap_bytes(data) : data;
}

// Reads a 16-bit half-precision value, byte order included, and widens it to float.
float FileAccess::get_half() const {
    return half_float::to_float(get_16());
}

// Copies the 32 bits into a float rather than converting the integer, so the stored IEEE bits come
// back exactly.
float FileAccess::get_float() const {
    const uint32_t bits = get_32();
    float out;
    std::memcpy(&out, &bits, sizeof(out));
    return out;
}

double FileAccess::get_double() const {
    const uint64_t bits = get_64();
    double out;
    std::memcpy(&out, &bits, sizeof(out));
    return out;
}

float FileAccess::get_real() const {
    return real_is_double ? float(get_double()) : get_float();
}

// A single byte has no order, so big_endian does not apply.
bool FileAccess::store_8(uint8_t p_dest) {
    return store_buffer(&p_dest, sizeof(p_dest));
}

bool FileAccess::store_16(uint16_t p_dest) {
    if (big_endian) {
        p_dest = file_access_swap_bytes(p_dest);
    }
    return store_buffer(reinterpret_cast<const uint8_t *>(&p_dest), sizeof(p_dest));
}

bool FileAccess::store_32(uint32_t p_dest) {
    if (big_endian) {
        p_dest = file_access_swap_bytes(p_dest);
    }
    return store_buffer(reinterpret_cast<const uint8_t *>(&p_dest), sizeof(p_dest));
}

bool FileAccess::store_64(uint64_t p_dest) {
    if (big_endian) {
        p_dest = file_access_swap_bytes(p_dest);
    }
    return store_buffer(reinterpret_cast<const uint8_t *>(&p_dest), sizeof(p_dest));
}

// Narrows to half precision with the truncating conversion, then writes it as a 16-bit value.
bool FileAccess::store_half(float p_dest) {
    return store_16(half_float::from_float_truncated(p_dest));
}

bool FileAccess::store_float(float p_dest) {
    uint32_t bits;
    std::memcpy(&bits, &p_dest, sizeof(bits));
    return store_32(bits);
}

bool FileAccess::store_double(double p_dest) {
    uint64_t bits;
    std::memcpy(&bits, &p_dest, sizeof(bits));
    return store_64(bits);
}

bool FileAccess::store_real(float p_real) {
    return store_float(p_real);
}

// A zero length returns an empty vector without touching the file; a negative length returns one
// after logging.
Vector<uint8_t> FileAccess::get_buffer(int64_t p_length) const {
    Vector<uint8_t> data;
    ERR_FAIL_COND_V_MSG(p_length < 0, data, "Length of buffer cannot be smaller than 0.");
    if (p_length == 0) {
        return data;
    }
    const Error err = data.resize(p_length);
    ERR_FAIL_COND_V_MSG(err != OK, data, "Can't resize data to " + itos(p_length) + " elements.");
    const uint64_t len = get_buffer(data.ptrw(), uint64_t(p_length));
    // A short read trims the vector: asking for 100 bytes with 40 left returns 40.
    if (len < uint64_t(p_length)) {
        data.resize(int64_t(len));
    }
    return data;
}

// An empty vector succeeds without calling the pointer form.
bool FileAccess::store_buffer(const Vector<uint8_t> &p_buffer) {
    const uint64_t len = p_buffer.size();
    if (len == 0) {
        return true;
    }
    return store_buffer(p_buffer.ptr(), len);
}

// Skips every byte at or below space, which covers whitespace and control bytes, then collects
// bytes until the next such byte or the end. For "  ab c" it returns "ab" and leaves the position
// after the space that ended it. Returns empty when the first read hits the end.
String FileAccess::get_token() const {
    FileAccessLineBuffer token;
    bool has_bytes = false;
    uint8_t c = get_8();
    if (eof_reached()) {
        return String();
    }
    while (true) {
        if (c > ' ') {
            token.push(c);
            has_bytes = true;
        } else if (has_bytes) {
            break;
        }
        c = get_8();
        if (eof_reached()) {
            break;
        }
    }
    return token.decode();
}

// Reads up to a line feed, a NUL byte or a carriage return, none of which is included, and decodes
// the bytes as UTF-8. A read error ends the line early.
String FileAccess::get_line() const {
    FileAccessLineBuffer line;
    uint8_t c = get_8();
    while (!eof_reached()) {
        if (c == '\n' || c == '\0') {
            break;
        }
        if (c == '\r') {
            // Trace for "a\rb": after reading \r the position is 2. Reading b moves it to 3, the
            // seek returns to 1, and re-reading \r leaves it at 2, so the next get_line starts at
            // b. For "\r\n" both bytes are consumed.
            const uint64_t after = get_position();
            if (get_8() != '\n') {
                // A lone carriage return: leave the next byte for the next line.
                const_cast<FileAccess *>(this)->seek(after - 1);
                get_8();
            }
            break;
        }
        if (get_error() != OK) {
            break;
        }
        line.push(c);
        c = get_8();
    }
    return line.decode();
}

// Reads one CSV record, which may span several lines when a quoted field holds line breaks, and
// splits it on a single delimiter character. Inside quotes, a doubled quote yields one quote
// character and delimiters are kept as text, so for a,"b,""c""" the fields are a and b,"c".
Vector<String> FileAccess::get_csv_line(const String &p_delim) const {
    ERR_FAIL_COND_V_MSG(p_delim.length() != 1, Vector<String>(),
                        "Only single character delimiters are supported to parse CSV lines.");
    ERR_FAIL_COND_V_MSG(p_delim[0] == '"', Vector<String>(),
                        "The double quotation mark character (\") is not supported as a delimiter for CSV lines.");

    String row;
    // Lines are appended, each with its line feed restored, until the total count of quote
    // characters is even, meaning no quoted field is still open.
    while (!eof_reached()) {
        row += get_line() + "\n";
        int quotes = 0;
        const char32_t *d = row.get_data();
        for (int i = 0; i < row.length(); i++) {
            quotes += d[i] == '"';
        }
        if (quotes % 2 == 0) {
            break;
        }
    }
    // Drops the line feed added after the last line.
    row = row.substr(0, row.length() - 1);

    Vector<String> fields;
    String field;
    bool in_quotes = false;
    const char32_t delim = p_delim[0];
    const int len = row.length();
    for (int i = 0; i < len; i++) {
        const char32_t c = row[i];
        if (!in_quotes && c == delim) {
            fields.push_back(field);
            field = String();
        } else if (c == '"') {
            if (in_quotes && i + 1 < len && row[i + 1] == '"') {
                field += char32_t('"');
                i++;
            } else {
                in_quotes = !in_quotes;
            }
        } else {
            field += c;
        }
    }
    // An unclosed quote at the end still returns the fields gathered, after a warning.
    if (in_quotes) {
        WARN_PRINT("Reached end of file before closing '\"' in CSV file '" + get_path() + "'.");
    }
    fields.push_back(field);
    return fields;
}

// Reads the whole file from the start, then restores the previous position so the caller's reading
// point is unchanged.
String FileAccess::get_as_text() const {
    const uint64_t original = get_position();
    const_cast<FileAccess *>(this)->seek(0);
    const String text = get_as_utf8_string();
    const_cast<FileAccess *>(this)->seek(original);
    return text;
}

// Reads get_length bytes and keeps one extra byte for a terminator; a read that returns fewer
// bytes than that yields an empty string after logging.
String FileAccess::get_as_utf8_string() const {
    const uint64_t len = get_length();
    Vector<uint8_t> bytes;
    ERR_FAIL_COND_V(bytes.resize(int64_t(len) + 1) != OK, String());
    const uint64_t r = get_buffer(bytes.ptrw(), len);
    ERR_FAIL_COND_V(r != len, String());
    bytes.write[int64_t(len)] = 0;
    return String::utf8(reinterpret_cast<const char *>(bytes.ptr()), int(len));
}

// Writes the UTF-8 bytes with no terminator or length, so readers need a delimiter such as the
// line feed that store_line adds.
bool FileAccess::store_string(const String &p_string) {
    if (p_string.is_empty()) {
        return true;
    }
    const CharString utf8 = p_string.utf8();
    return store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length());
}

// The line feed is written only if the text was stored; a failed write returns false at once.
bool FileAccess::store_line(const String &p_line) {
    return store_string(p_line) && store_8('\n');
}

// Fields are joined with the delimiter and written as one line. A field containing a quote, the
// delimiter or a line feed is wrapped in quotes with its inner quotes doubled, so say "hi" becomes
// "say ""hi""", which get_csv_line parses back.
bool FileAccess::store_csv_line(const Vector<String> &p_values, const String &p_delim) {
    ERR_FAIL_COND_V(p_delim.length() != 1, false);
    String line;
    const int size = p_values.size();
    for (int i = 0; i < size; i++) {
        String value = p_values[i];
        if ((value.find("\"") != -1) || value.find(p_delim) >= 0 || (value.find("\n") != -1)) {
            value = "\"" + value.replace("\"", "\"\"") + "\"";
        }
        line += value;
        if (i < size - 1) {
            line += p_delim;
        }
    }
    return store_line(line);
}

// Writes a 32-bit count of UTF-8 bytes, not characters, then the bytes; "é" stores a count of 2.
// The count follows big_endian.
bool FileAccess::store_pascal_string(const String &p_string) {
    const CharString utf8 = p_string.utf8();
    if (!store_32(uint32_t(utf8.length()))) {
        return false;
    }
    return store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length());
}

// Reads the 32-bit byte count that store_pascal_string writes, then that many bytes decoded as
// UTF-8.
String FileAccess::get_pascal_string() {
    const uint32_t size = get_32();
    Vector<uint8_t> bytes;
    ERR_FAIL_COND_V(bytes.resize(int64_t(size) + 1) != OK, String());
    // Zero-filling first means a short read leaves zeros in the unread tail.
    std::memset(bytes.ptrw(), 0, size_t(size) + 1);
    get_buffer(bytes.ptrw(), size);
    return String::utf8(reinterpret_cast<const char *>(bytes.ptr()), int(size));
}

// Reads a 32-bit length followed by that many bytes of encoded Variant, the layout store_var
// writes; p_allow_objects is passed through to decode_variant.
Variant FileAccess::get_var(bool p_allow_objects) const {
    const uint32_t len = get_32();
    // A stored length beyond what the file still holds is not allocated
    // first: reading stops at the end and the check below refuses it.
    uint64_t readable = len;
    const uint64_t length = get_length();
    const uint64_t position = get_position();
    // With file length 100, position 10 and a stored len of 1000, only 90 bytes are read, and the
    // size check below then returns an empty Variant.
    if (length > 0 && position <= length && readable > length - position) {
        readable = length - position;
    }
    const Vector<uint8_t> buff = get_buffer(int64_t(readable));
    ERR_FAIL_COND_V((uint32_t)buff.size() != len, Variant());

    Variant v;
    const Error err = decode_variant(v, buff.ptr(), int(buff.size()), nullptr, p_allow_objects);
    ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to encode Variant.");
    return v;
}

// Encodes twice: the first call, with a null buffer, only measures len, and the second fills a
// buffer of that size. The record is a 32-bit length then the bytes, as get_var expects.
bool FileAccess::store_var(const Variant &p_var, bool p_full_objects) {
    int len = 0;
    Error err = encode_variant(p_var, nullptr, len, p_full_objects);
    ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

    Vector<uint8_t> buff;
    buff.resize(len);
    err = encode_variant(p_var, buff.ptrw(), len, p_full_objects);
    ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

    if (!store_32(uint32_t(len))) {
        return false;
    }
    return store_buffer(buff);
}

// Whole files and digests.

Vector<uint8_t> FileAccess::get_file_as_bytes(const String &p_path, Error *r_error) {
    // Reads the whole file from the start of the returned handle, sized by get_length.
    Ref<FileAccess> file = open(p_path, READ, r_error);
    if (file.is_null()) {
        // Only a caller without an error pointer gets a logged error; with one, the error is
        // reported silently through it.
        if (!r_error) {
            ERR_FAIL_V_MSG(Vector<uint8_t>(), "Can't open file from path '" + p_path + "'.");
        }
        return Vector<uint8_t>();
    }
    Vector<uint8_t> data;
    const uint64_t len = file->get_length();
    // An allocation failure returns an empty vector.
    if (data.resize_initialized(int64_t(len)) != OK) {
        return Vector<uint8_t>();
    }
    file->get_buffer(data.ptrw(), len);
    return data;
}

// Same reporting rule as get_file_as_bytes: with r_error the failure is returned silently, and
// without it the failure is logged. The bytes are decoded as UTF-8.
String FileAccess::get_file_as_string(const String &p_path, Error *r_error) {
    Error err = OK;
    const Vector<uint8_t> bytes = get_file_as_bytes(p_path, &err);
    if (r_error) {
        *r_error = err;
        if (err != OK) {
            return String();
        }
    } else if (err != OK) {
        ERR_FAIL_V_MSG(String(), "Can't get file as string from path '" + p_path + "'.");
    }
    return String::utf8(reinterpret_cast<const char *>(bytes.ptr()), bytes.size());
}

namespace {

// Hashes the file in 32768-byte chunks and returns the digest as lower-case hex, two characters
// per byte, so 16 bytes give 32 characters. A file that cannot be opened gives an empty string.
template <typename Context, int DigestSize>
String file_access_digest(const String &p_file) {
    Ref<FileAccess> file = FileAccess::open(p_file, FileAccess::READ);
    if (file.is_null()) {
        return String();
    }
    Context ctx;
    ctx.start();
    uint8_t chunk[32768];
    while (true) {
        const uint64_t count = file->get_buffer(chunk, sizeof(chunk));
        if (count == 0) {
            break;
        }
        ctx.update(chunk, count);
        if (count < 4096) {
            break;
        }
    }
    uint8_t hash[DigestSize];
    ctx.finish(hash);
    static const char hex[] = "0123456789abcdef";
    char text[DigestSize * 2 + 1];
    for (int i = 0; i < DigestSize; i++) {
        text[i * 2] = hex[hash[i] >> 4];
        text[i * 2 + 1] = hex[hash[i] & 0xf];
    }
    text[DigestSize * 2] = 0;
    return String(text);
}

} // namespace

String FileAccess::get_md5(const String &p_file) {
    return file_access_digest<CryptoCore::MD5Context, 16>(p_file);
}

// The 32-byte SHA-256 digest gives 64 hex characters.
String FileAccess::get_sha256(const String &p_file) {
    return file_access_digest<CryptoCore::SHA256Context, 32>(p_file);
}

// Attributes: packed paths answer fixed values, host paths ask the file class.

namespace {

// A path counts as packed if the active packs hold it as a file or as a directory.
bool file_access_is_packed(const String &p_file) {
    PackedData *packs = file_access_active_packs();
    return packs && (packs->has_path(p_file) || packs->has_directory(p_file));
}

} // namespace

// Shared body for attribute calls: a packed path returns the fixed m_packed value, a path whose
// kind has no factory logs and returns m_failed, and any other path is answered by the host
// class's m_call. It expands to return statements and needs a parameter named p_file in scope.
#define FILE_ACCESS_ATTRIBUTE(m_packed, m_failed, m_failed_text, m_call)                                               \
    if (file_access_is_packed(p_file)) {                                                                               \
        return m_packed;                                                                                               \
    }                                                                                                                  \
    Ref<FileAccess> fa = create_for_path(p_file);                                                                      \
    ERR_FAIL_COND_V_MSG(fa.is_null(), m_failed, "Cannot create FileAccess for path '" + p_file + "'.");                \
    return fa->m_call;

uint64_t FileAccess::get_modified_time(const String &p_file) {
    FILE_ACCESS_ATTRIBUTE(0, 0, "0", _get_modified_time(p_file));
}

uint64_t FileAccess::get_access_time(const String &p_file) {
    FILE_ACCESS_ATTRIBUTE(0, 0, "0", _get_access_time(p_file));
}

// Not built from the macro, because a packed file reports its real packed size, while a packed
// directory gives -1, the same value returned when no file class can be created.
int64_t FileAccess::get_size(const String &p_file) {
    PackedData *packs = file_access_active_packs();
    if (packs && packs->has_path(p_file)) {
        return packs->get_packed_size(p_file);
    }
    if (packs && packs->has_directory(p_file)) {
        return -1;
    }
    Ref<FileAccess> fa = create_for_path(p_file);
    ERR_FAIL_COND_V_MSG(fa.is_null(), -1, "Cannot create FileAccess for path '" + p_file + "'.");
    return fa->_get_size(p_file);
}

uint32_t FileAccess::get_unix_permissions(const String &p_file) {
    FILE_ACCESS_ATTRIBUTE(0, 0, "0", _get_unix_permissions(p_file));
}

// Packed content cannot be changed, so setters return ERR_UNAVAILABLE for it; ERR_CANT_CREATE
// means no file class serves the path's kind.
Error FileAccess::set_unix_permissions(const String &p_file, uint32_t p_permissions) {
    FILE_ACCESS_ATTRIBUTE(ERR_UNAVAILABLE, ERR_CANT_CREATE, "ERR_CANT_CREATE",
                          _set_unix_permissions(p_file, p_permissions));
}

bool FileAccess::get_hidden_attribute(const String &p_file) {
    FILE_ACCESS_ATTRIBUTE(false, false, "false", _get_hidden_attribute(p_file));
}

Error FileAccess::set_hidden_attribute(const String &p_file, bool p_hidden) {
    FILE_ACCESS_ATTRIBUTE(ERR_UNAVAILABLE, ERR_CANT_CREATE, "ERR_CANT_CREATE", _set_hidden_attribute(p_file, p_hidden));
}

bool FileAccess::get_read_only_attribute(const String &p_file) {
    FILE_ACCESS_ATTRIBUTE(false, false, "false", _get_read_only_attribute(p_file));
}

Error FileAccess::set_read_only_attribute(const String &p_file, bool p_ro) {
    FILE_ACCESS_ATTRIBUTE(ERR_UNAVAILABLE, ERR_CANT_CREATE, "ERR_CANT_CREATE", _set_read_only_attribute(p_file, p_ro));
}

Vector<uint8_t> FileAccess::get_extended_attribute(const String &p_file, const String &p_attribute_name) {
    FILE_ACCESS_ATTRIBUTE(Vector<uint8_t>(), Vector<uint8_t>(), "PackedByteArray()",
                          _get_extended_attribute(p_file, p_attribute_name));
}

// An empty or absent attribute gives an empty string; otherwise the bytes are decoded as UTF-8.
String FileAccess::get_extended_attribute_string(const String &p_file, const String &p_attribute_name) {
    const Vector<uint8_t> data = get_extended_attribute(p_file, p_attribute_name);
    if (data.is_empty()) {
        return String();
    }
    return String::utf8(reinterpret_cast<const char *>(data.ptr()), data.size());
}

Error FileAccess::set_extended_attribute(const String &p_file, const String &p_attribute_name,
                                         const Vector<uint8_t> &p_data) {
    FILE_ACCESS_ATTRIBUTE(ERR_UNAVAILABLE, ERR_CANT_CREATE, "ERR_CANT_CREATE",
                          _set_extended_attribute(p_file, p_attribute_name, p_data));
}

Error FileAccess::set_extended_attribute_string(const String &p_file, const String &p_attribute_name,
                                                const String &p_data) {
    // Stores the UTF-8 bytes without a terminator; the copy is skipped for an empty string, which
    // sets an empty attribute value.
    const CharString utf8 = p_data.utf8();
    Vector<uint8_t> bytes;
    bytes.resize(utf8.length());
    if (utf8.length()) {
        std::memcpy(bytes.ptrw(), utf8.get_data(), utf8.length());
    }
    return set_extended_attribute(p_file, p_attribute_name, bytes);
}

Error FileAccess::remove_extended_attribute(const String &p_file, const String &p_attribute_name) {
    FILE_ACCESS_ATTRIBUTE(ERR_UNAVAILABLE, ERR_CANT_CREATE, "ERR_CANT_CREATE",
                          _remove_extended_attribute(p_file, p_attribute_name));
}

Vector<String> FileAccess::get_extended_attributes_list(const String &p_file) {
    FILE_ACCESS_ATTRIBUTE(Vector<String>(), Vector<String>(), "PackedStringArray()",
                          _get_extended_attributes_list(p_file));
}

#undef FILE_ACCESS_ATTRIBUTE

// Temporary files.

Ref<FileAccess> FileAccess::create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension,
                                        bool p_keep, Error *r_error) {
    // Every outcome, success included, is written through r_error, so callers pass a valid
    // pointer; _create_temp passes last_file_open_error.
    const String context = "Error while creating temporary file";
    // Prefix and extension must each be empty or a valid file name, since both become part of the
    // name.
    if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
        *r_error = ERR_FILE_BAD_PATH;
        ERR_FAIL_V_MSG(Ref<FileAccess>(), context + ": \"" + p_prefix + "\" is not a valid prefix.");
    }
    if (!p_extension.is_empty() && !p_extension.is_valid_filename()) {
        *r_error = ERR_FILE_BAD_PATH;
        ERR_FAIL_V_MSG(Ref<FileAccess>(), context + ": \"" + p_extension + "\" is not a valid extension.");
    }

    const OS *os = OS::get_singleton();
    // Without an OS singleton the file goes in the working directory and the tick count is 0.
    const String temp_dir = os ? os->get_temp_path() : String(".");
    // A leading dot is dropped and added back below, so ".txt" and "txt" both end the name with
    // ".txt".
    const String extension = p_extension.begins_with(".") ? p_extension.substr(1) : p_extension;

    String path;
    // Builds each name from the prefix and a dash, the local date and time with separators
    // removed, and the microsecond tick count, for example log-<stamp><ticks>.txt. From the second
    // attempt on, the attempt number is appended. The loop stops at the first name that is free as
    // both file and directory.
    for (uint64_t attempt = 0;; attempt++) {
        String name = p_prefix.is_empty() ? String() : p_prefix + "-";
        String stamp = PathText::local_datetime_text();
        for (const char *sep : {"-", "T", ":"}) {
            stamp = stamp.replace(sep, "");
        }
        name += stamp + uitos(os ? os->get_ticks_usec() : 0);
        if (attempt > 0) {
            name += uitos(attempt);
        }
        if (!extension.is_empty()) {
            name += "." + extension;
        }
        path = temp_dir.path_join(name);
        if (!exists(path) && !DirAccess::exists(path)) {
            break;
        }
    }

    {
        // Creates the empty file first with WRITE, so the caller's flags, even READ alone, then
        // open an existing file; this handle is released at the end of the block, before the
        // reopen.
        Ref<FileAccess> creator = create_for_path(path);
        const Error err = creator.is_valid() ? creator->open_internal(path, WRITE) : ERR_FILE_CANT_OPEN;
        if (err != OK) {
            *r_error = err;
            ERR_FAIL_V_MSG(Ref<FileAccess>(), context + ": could not create \"" + path + "\".");
        }
        creator->flush();
    }

    Error err = OK;
    Ref<FileAccess> file = open(path, p_mode_flags, &err);
    if (err != OK) {
        *r_error = err;
        ERR_FAIL_V_MSG(Ref<FileAccess>(), context + ": could not open \"" + path + "\".");
    }
    file->is_temp_file = true;
    file->temp_keep_after_use = p_keep;
    // Stores the absolute path so the destructor can delete the file whatever path form was used
    // to open it.
    file->temp_path = file->get_path_absolute();
    *r_error = OK;
    return file;
}

// Script form that reports through last_file_open_error.
Ref<FileAccess> FileAccess::_create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension,
                                         bool p_keep) {
    return create_temp(p_mode_flags, p_prefix, p_extension, p_keep, &last_file_open_error);
}

// Wrappers that open through another layer.

Ref<FileAccess> FileAccess::open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key,
                                           const Vector<uint8_t> &p_iv) {
    // Opens the underlying file with the same flags, then wraps it; any failure returns null with
    // the error in last_file_open_error.
    Ref<FileAccess> f = open(p_path, p_mode_flags, &last_file_open_error);
    if (last_file_open_error != OK) {
        return Ref<FileAccess>();
    }
    Ref<FileAccessEncrypted> fae;
    fae.instantiate();
    // Only flags exactly equal to WRITE select encrypted writing; every other combination,
    // READ_WRITE included, reads and decrypts.
    const FileAccessEncrypted::Mode mode =
        p_mode_flags == WRITE ? FileAccessEncrypted::MODE_WRITE_AES256 : FileAccessEncrypted::MODE_READ;
    last_file_open_error = fae->open_and_parse(f, p_key, mode, true, p_iv);
    if (last_file_open_error != OK) {
        return Ref<FileAccess>();
    }
    return fae;
}

Ref<FileAccess> FileAccess::open_encrypted_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass) {
    Ref<FileAccess> f = open(p_path, p_mode_flags, &last_file_open_error);
    if (last_file_open_error != OK) {
        return Ref<FileAccess>();
    }
    Ref<FileAccessEncrypted> fae;
    fae.instantiate();
    const FileAccessEncrypted::Mode mode =
        p_mode_flags == WRITE ? FileAccessEncrypted::MODE_WRITE_AES256 : FileAccessEncrypted::MODE_READ;
    // Same flow as open_encrypted, but the wrapper receives the password instead of a key and IV.
    last_file_open_error = fae->open_and_parse_password(f, p_pass, mode);
    if (last_file_open_error != OK) {
        return Ref<FileAccess>();
    }
    return fae;
}

Ref<FileAccess> FileAccess::open_compressed(const String &p_path, ModeFlags p_mode_flags,
                                            CompressionMode p_compress_mode) {
    Ref<FileAccessCompressed> fac;
    fac.instantiate();
    // The compressed wrapper is configured before opening, because here it opens the path itself
    // through open_internal rather than wrapping a handle from open.
    fac->configure("ZCPF", Compression::Mode(p_compress_mode), 4096);
    last_file_open_error = fac->open_internal(p_path, p_mode_flags);
    if (last_file_open_error != OK) {
        return Ref<FileAccess>();
    }
    return fac;
}
