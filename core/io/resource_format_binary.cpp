/*
 * Reads and writes the binary resource format: a magic, an endianness word and version numbers, a
 * header with the main type, flags and UID, then a string table, a table of external dependencies,
 * a table of internal resources with file offsets, and one record per internal resource holding
 * its class name and tagged property values. ResourceLoaderBinary::open parses the header and
 * tables, and load() starts every external dependency through ResourceLoadHooks before building
 * the internal records in table order, the last being the main resource.
 * ResourceFormatSaverBinaryInstance::save walks the resource graph with _find_resources, writes
 * the same layout and patches the record offsets afterwards. ResourceBinaryRewriter copies a file
 * field by field into a temporary file and renames it over the original, which set_uid and
 * resource_binary_rename_dependencies use to change a UID or dependency paths without loading.
 */
#include "core/io/resource_format_binary.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/missing_resource.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/variant/vformat.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Value tags of the binary encoding; they do not follow the Variant type
// numbers, and the gaps are refused on reading.
enum BinaryValueTag : uint32_t {
    // These numbers are what files store, so changing an existing value makes previously saved
    // files decode as different types; new tags must take unused numbers.
    TAG_NIL = 1,
    TAG_BOOL = 2,
    TAG_INT = 3,
    TAG_FLOAT = 4,
    TAG_STRING = 5,
    TAG_VECTOR2 = 10,
    TAG_RECT2 = 11,
    TAG_VECTOR3 = 12,
    TAG_PLANE = 13,
    TAG_QUATERNION = 14,
    TAG_AABB = 15,
    TAG_BASIS = 16,
    TAG_TRANSFORM3D = 17,
    TAG_TRANSFORM2D = 18,
    TAG_COLOR = 20,
    TAG_NODE_PATH = 22,
    TAG_RID = 23,
    TAG_OBJECT = 24,
    TAG_DICTIONARY = 26,
    TAG_ARRAY = 30,
    TAG_PACKED_BYTE_ARRAY = 31,
    TAG_PACKED_INT32_ARRAY = 32,
    TAG_PACKED_FLOAT32_ARRAY = 33,
    TAG_PACKED_STRING_ARRAY = 34,
    TAG_PACKED_VECTOR3_ARRAY = 35,
    TAG_PACKED_COLOR_ARRAY = 36,
    TAG_PACKED_VECTOR2_ARRAY = 37,
    TAG_INT64 = 40,
    TAG_DOUBLE = 41,
    TAG_CALLABLE = 42,
    TAG_SIGNAL = 43,
    TAG_STRING_NAME = 44,
    TAG_VECTOR2I = 45,
    TAG_RECT2I = 46,
    TAG_VECTOR3I = 47,
    TAG_PACKED_INT64_ARRAY = 48,
    TAG_PACKED_FLOAT64_ARRAY = 49,
    TAG_VECTOR4 = 50,
    TAG_VECTOR4I = 51,
    TAG_PROJECTION = 52,
    TAG_PACKED_VECTOR4_ARRAY = 53,
    // binary_row_for_tag sizes its lookup array from this value, so a tag numbered above it must
    // raise it too.
    TAG_MAX = 53,
};

// Kinds of reference that follow TAG_OBJECT. REF_EXTERNAL_PATH is followed by a type string and a
// path string; REF_INTERNAL and REF_EXTERNAL_INDEX are followed by one index word. write_variant
// emits only REF_NONE, REF_INTERNAL and REF_EXTERNAL_INDEX.
enum BinaryObjectRef : uint32_t {
    REF_NONE = 0,
    REF_EXTERNAL_PATH = 1,
    REF_INTERNAL = 2,
    REF_EXTERNAL_INDEX = 3,
};

// One row per tag: the type it carries and the size of a fixed payload, in
// 4-byte words plus reals (whose width the file decides). Variable payloads
// check their own sizes.
struct BinaryTagRow {
    uint32_t tag;
    Variant::Type type;
    // parse_variant requires words * 4 + reals * real width bytes before it reads a value. For
    // variable payloads this covers only the leading count word. Example: TAG_TRANSFORM3D in a
    // file with 64-bit reals needs 12 * 8 = 96 bytes, and 48 bytes with 32-bit reals.
    uint8_t words;
    uint8_t reals;
};

// The first row of each type is the tag the writer uses for it.
constexpr BinaryTagRow binary_tag_rows[] = {
    {TAG_NIL, Variant::NIL, 0, 0},
    {TAG_BOOL, Variant::BOOL, 1, 0},
    {TAG_INT, Variant::INT, 1, 0},
    {TAG_INT64, Variant::INT, 2, 0},
    {TAG_FLOAT, Variant::FLOAT, 0, 1},
    {TAG_DOUBLE, Variant::FLOAT, 2, 0},
    {TAG_STRING, Variant::STRING, 1, 0},
    {TAG_VECTOR2, Variant::VECTOR2, 0, 2},
    {TAG_VECTOR2I, Variant::VECTOR2I, 2, 0},
    {TAG_RECT2, Variant::RECT2, 0, 4},
    {TAG_RECT2I, Variant::RECT2I, 4, 0},
    {TAG_VECTOR3, Variant::VECTOR3, 0, 3},
    {TAG_VECTOR3I, Variant::VECTOR3I, 3, 0},
    {TAG_TRANSFORM2D, Variant::TRANSFORM2D, 0, 6},
    {TAG_VECTOR4, Variant::VECTOR4, 0, 4},
    {TAG_VECTOR4I, Variant::VECTOR4I, 4, 0},
    {TAG_PLANE, Variant::PLANE, 0, 4},
    {TAG_QUATERNION, Variant::QUATERNION, 0, 4},
    {TAG_AABB, Variant::AABB, 0, 6},
    {TAG_BASIS, Variant::BASIS, 0, 9},
    {TAG_TRANSFORM3D, Variant::TRANSFORM3D, 0, 12},
    {TAG_PROJECTION, Variant::PROJECTION, 0, 16},
    {TAG_COLOR, Variant::COLOR, 4, 0},
    {TAG_STRING_NAME, Variant::STRING_NAME, 1, 0},
    {TAG_NODE_PATH, Variant::NODE_PATH, 1, 0},
    {TAG_RID, Variant::RID, 1, 0},
    {TAG_OBJECT, Variant::OBJECT, 1, 0},
    {TAG_CALLABLE, Variant::CALLABLE, 0, 0},
    {TAG_SIGNAL, Variant::SIGNAL, 0, 0},
    {TAG_DICTIONARY, Variant::DICTIONARY, 1, 0},
    {TAG_ARRAY, Variant::ARRAY, 1, 0},
    {TAG_PACKED_BYTE_ARRAY, Variant::PACKED_BYTE_ARRAY, 1, 0},
    {TAG_PACKED_INT32_ARRAY, Variant::PACKED_INT32_ARRAY, 1, 0},
    {TAG_PACKED_INT64_ARRAY, Variant::PACKED_INT64_ARRAY, 1, 0},
    {TAG_PACKED_FLOAT32_ARRAY, Variant::PACKED_FLOAT32_ARRAY, 1, 0},
    {TAG_PACKED_FLOAT64_ARRAY, Variant::PACKED_FLOAT64_ARRAY, 1, 0},
    {TAG_PACKED_STRING_ARRAY, Variant::PACKED_STRING_ARRAY, 1, 0},
    {TAG_PACKED_VECTOR2_ARRAY, Variant::PACKED_VECTOR2_ARRAY, 1, 0},
    {TAG_PACKED_VECTOR3_ARRAY, Variant::PACKED_VECTOR3_ARRAY, 1, 0},
    {TAG_PACKED_COLOR_ARRAY, Variant::PACKED_COLOR_ARRAY, 1, 0},
    {TAG_PACKED_VECTOR4_ARRAY, Variant::PACKED_VECTOR4_ARRAY, 1, 0},
};
// Each Variant type has one row, and INT and FLOAT each have a second, wider tag. Adding a Variant
// type without adding its row breaks the build here.
static_assert(std::size(binary_tag_rows) == Variant::VARIANT_MAX + 2, "one row per type, plus INT64 and DOUBLE");

// Row of each tag number (null for the gaps).
const BinaryTagRow *binary_row_for_tag(uint32_t p_tag) {
    // Built once, on the first call: a dense array indexed by tag number. Numbers without a row
    // stay null, for example 6 to 9 and 19.
    static const std::array<const BinaryTagRow *, TAG_MAX + 1> rows = [] {
        std::array<const BinaryTagRow *, TAG_MAX + 1> r{};
        for (const BinaryTagRow &row : binary_tag_rows) {
            // Every row's tag is at most TAG_MAX, so this index stays within the array.
            r[row.tag] = &row;
        }
        return r;
    }();
    // Any tag above TAG_MAX, such as a garbage word from a corrupt file, maps to null instead of
    // indexing past the array.
    return p_tag <= TAG_MAX ? rows[p_tag] : nullptr;
}

uint32_t binary_tag_for_type(Variant::Type p_type) {
    // Indexed by Variant type. Rows are scanned in order and only the first tag of each type is
    // kept, so INT maps to TAG_INT and FLOAT to TAG_FLOAT; write_variant then widens those per
    // value.
    static const std::array<uint32_t, Variant::VARIANT_MAX> tags = [] {
        std::array<uint32_t, Variant::VARIANT_MAX> t{};
        for (const BinaryTagRow &row : binary_tag_rows) {
            if (t[row.type] == 0) {
                t[row.type] = row.tag;
            }
        }
        return t;
    }();
    // The caller must pass a type below VARIANT_MAX; write_variant checks this before calling.
    return tags[p_type];
}

String binary_localize(const String &p_path) {
    ProjectSettings *ps = ProjectSettings::get_singleton();
    // Without project settings the path is only simplified, not turned into a project path.
    return ps ? ps->localize_path(p_path) : p_path.simplify_path();
}

// Built for files whose format or engine major number is newer than this build reads. The numbers
// shown come from the file header.
String binary_version_message(const String &p_path, uint32_t p_format, uint32_t p_major, uint32_t p_minor) {
    return vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are "
                   "not supported by your engine version (%s).",
                   p_path, p_format, p_major, p_minor, "4.6");
}

bool binary_version_supported(uint32_t p_format, uint32_t p_major) {
    // Older numbers are accepted. The minor engine number is not checked.
    return p_format <= BINARY_FORMAT_VERSION && p_major <= BINARY_ENGINE_MAJOR;
}

String binary_uid_text(int64_t p_uid) {
    // "uid://" and base-34 digits, least significant last.
    static const char digits[] = "abcdefghijklmnopqrstuvwxy012345678";
    // Negative values, -1 among them, get a fixed placeholder instead of digits.
    if (p_uid < 0) {
        return "uid://<invalid>";
    }
    char text[16];
    int at = sizeof(text) - 1;
    text[at] = 0;
    uint64_t v = uint64_t(p_uid);
    do {
        text[--at] = digits[v % 34];
        v /= 34;
    } while (v);
    return String("uid://") + String(text + at);
}

// Outside a running loader, dependencies load through the resource hooks;
// a missing one fails the load.
bool binary_abort_on_missing() {
    // Always true, so an external entry that was started but did not load makes _parse_object fail
    // with ERR_FILE_MISSING_DEPENDENCIES.
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Reading

uint64_t ResourceLoaderBinary::_bytes_left() const {
    const uint64_t len = file->get_length();
    const uint64_t pos = file->get_position();
    // Clamped at zero when the position is past the end, so callers can compare against it without
    // unsigned wrap-around.
    return pos < len ? len - pos : 0;
}

bool ResourceLoaderBinary::_fits(uint64_t p_count, uint64_t p_element_size) const {
    // Compares the count against remaining / size, so the product is never formed, and an element
    // size of 0 always fits. Example: with 100 bytes left and 12-byte elements, at most 8 elements
    // fit.
    return p_element_size == 0 || p_count <= _bytes_left() / p_element_size;
}

Error ResourceLoaderBinary::_read_counted_bytes(uint32_t p_len, String &r_text) {
    // Cleared first so that the caller sees an empty string on every failure path.
    r_text = String();
    if (p_len == 0) {
        return OK;
    }
    // Bit 31 or any length past the end of the file cannot be a real string.
    if (p_len > _bytes_left()) {
        return ERR_FILE_CORRUPT;
    }
    // The scratch buffer only grows. It is reused by every later string, so reading many strings
    // costs no allocation each.
    if (uint32_t(str_buf.size()) < p_len) {
        str_buf.resize(p_len);
    }
    uint8_t *buf = str_buf.ptrw();
    // A short read means the file ended inside the string.
    if (file->get_buffer(buf, p_len) != p_len) {
        return ERR_FILE_CORRUPT;
    }
    // The count passed here includes the trailing zero byte that binary_store_counted_string
    // writes.
    r_text.append_utf8(reinterpret_cast<const char *>(buf), int(p_len));
    return OK;
}

Error ResourceLoaderBinary::_read_string_field(String &r_text) {
    // Fewer than four bytes left means even the length word is missing.
    if (_bytes_left() < 4) {
        r_text = String();
        return ERR_FILE_CORRUPT;
    }
    return _read_counted_bytes(file->get_32(), r_text);
}

// Reports failure through the member error rather than a return value, so open() can run several
// reads in a row and check once.
String ResourceLoaderBinary::get_unicode_string() {
    String text;
    Error err = _read_string_field(text);
    if (err != OK) {
        error = err;
    }
    return text;
}

// A word with bit 31 set carries an inline string whose byte count is in the low 31 bits. Any
// other word indexes the string table that open() read. Example: 0x80000004 reads four inline
// bytes, while 7 returns string_table[7].
StringName ResourceLoaderBinary::_get_string() {
    if (_bytes_left() < 4) {
        error = ERR_FILE_CORRUPT;
        return StringName();
    }
    const uint32_t id = file->get_32();
    if (id & 0x80000000) {
        String text;
        Error err = _read_counted_bytes(id & 0x7FFFFFFF, text);
        if (err != OK) {
            error = err;
        }
        return StringName(text);
    }
    // Also set in error so that callers reading several names in a row, such as the node path
    // case, can check once after their loops.
    if (id >= string_table.size()) {
        error = ERR_FILE_CORRUPT;
    }
    // An out-of-range id returns an empty name, which _read_properties then refuses as a property
    // name.
    ERR_FAIL_INDEX_V(int64_t(id), int64_t(string_table.size()), StringName());
    return string_table[id];
}

template <typename T>
Error ResourceLoaderBinary::_read_packed_block(Vector<T> &r_array, uint32_t p_count) {
    // Reads p_count fixed-size elements directly into the vector's memory. The bound is checked
    // before resize, so a forged count fails with ERR_FILE_CORRUPT instead of allocating.
    static_assert(sizeof(T) % 4 == 0, "packed elements are made of 4-byte words");
    ERR_FAIL_COND_V(!_fits(p_count, sizeof(T)), ERR_FILE_CORRUPT);
    r_array.resize(p_count);
    if (p_count == 0) {
        return OK;
    }
    uint8_t *dst = reinterpret_cast<uint8_t *>(r_array.ptrw());
    // Computed in 64 bits: a count near 2^32 times a 16-byte element does not fit in 32 bits.
    const uint64_t bytes = uint64_t(p_count) * sizeof(T);
    ERR_FAIL_COND_V(file->get_buffer(dst, bytes) != bytes, ERR_FILE_CORRUPT);
    if (file->is_big_endian()) {
        // Elements are written through the file's byte order, so they are
        // swapped back here, word by word (8-byte elements as one unit).
        constexpr size_t unit = (sizeof(T) == 8) ? 8 : 4;
        // Example: a Color of 16 bytes is reversed as four separate 4-byte floats, while an int64
        // or a double is reversed as one 8-byte unit.
        for (uint64_t i = 0; i < bytes; i += unit) {
            std::reverse(dst + i, dst + i + unit);
        }
    }
    return OK;
}

template <typename T, int N>
Error ResourceLoaderBinary::_read_packed_reals(Vector<T> &r_array, uint32_t p_count) {
    // The bytes per component follow the file's real width, which open() sets from the flags word,
    // not the real_t of this build.
    const uint64_t real_size = file->real_is_double ? 8 : 4;
    ERR_FAIL_COND_V(!_fits(p_count, real_size * N), ERR_FILE_CORRUPT);
    // The block copy is used only when the stored components are 4-byte reals in little-endian
    // order.
    if (!file->real_is_double && !file->is_big_endian()) {
        static_assert(sizeof(T) == sizeof(real_t) * N, "packed real elements are plain components");
        return _read_packed_block(r_array, p_count);
    }
    r_array.resize(p_count);
    real_t *dst = reinterpret_cast<real_t *>(r_array.ptrw());
    // Otherwise each component goes through get_real, which applies the file's width and byte
    // order one value at a time.
    for (uint64_t i = 0; i < uint64_t(p_count) * N; i++) {
        dst[i] = file->get_real();
    }
    return OK;
}

String ResourceLoaderBinary::_resolve_relative(const String &p_path) const {
    // Relative paths are stored relative to the directory of the file.
    if (p_path.find("://") != -1 || !p_path.is_relative_path()) {
        return p_path;
    }
    return binary_localize(resource_path.get_base_dir().path_join(p_path));
}

// Decodes the reference that follows TAG_OBJECT. A dependency that fails to load, or an internal
// path not in the cache, gives a null value with a warning and still returns OK, so the rest of
// the file keeps loading. Unreadable strings, an unknown kind, a bad named-id index or a missing
// indexed dependency return an error.
Error ResourceLoaderBinary::_parse_object(Variant &r_value) {
    const uint32_t kind = file->get_32();
    switch (kind) {
        case REF_NONE:
            return OK;
        case REF_EXTERNAL_PATH: {
            String type;
            String path;
            Error err = _read_string_field(type);
            if (err == OK) {
                err = _read_string_field(path);
            }
            ERR_FAIL_COND_V(err != OK, ERR_FILE_CORRUPT);
            path = _resolve_relative(path);
            // The remap lookup happens after the path has been resolved, so remaps keys here are
            // full paths.
            if (const String *mapped = remaps.getptr(path)) {
                path = *mapped;
            }
            Ref<Resource> res = ResourceLoadHooks::load(path, type, external_cache_mode);
            if (res.is_null()) {
                WARN_PRINT(vformat("Couldn't load resource: %s.", path));
                // Stored through the Object constructor, unlike the plain NIL that the other
                // missing cases store.
                r_value = Variant(static_cast<const Object *>(nullptr));
            } else {
                r_value = res;
            }
            return OK;
        }
        case REF_INTERNAL: {
            const uint32_t index = file->get_32();
            String path;
            if (named_ids) {
                ERR_FAIL_INDEX_V((int)index, internal_resources.size(), ERR_PARSE_ERROR);
                path = internal_resources[index].path;
            } else {
                path = resource_path + "::" + uitos(index);
            }
            // Only records read before this one, plus the record being read now, are in the cache.
            // A reference to a later record therefore resolves to NIL.
            const Ref<Resource> *found = internal_cache.getptr(path);
            if (!found) {
                WARN_PRINT(vformat("Couldn't load resource (no cache): %s.", path));
                r_value = Variant();
            } else {
                r_value = *found;
            }
            return OK;
        }
        case REF_EXTERNAL_INDEX: {
            // Read as signed so that values at or above 2^31 fail the range check as negatives.
            const int32_t index = int32_t(file->get_32());
            if (index < 0 || uint32_t(index) >= external_resources.size()) {
                WARN_PRINT("Broken external resource! (index out of size)");
                r_value = Variant();
                return OK;
            }
            ExternalEntry &entry = external_resources[index];
            // load() starts every entry before it reads any record, so inside load() this branch
            // is not taken.
            if (!entry.started) {
                return OK;
            }
            if (entry.resource.is_valid()) {
                r_value = entry.resource;
                return OK;
            }
            if (binary_abort_on_missing()) {
                error = ERR_FILE_MISSING_DEPENDENCIES;
                ERR_FAIL_V_MSG(error, vformat("Can't load dependency: '%s'.", entry.path));
            }
            return OK;
        }
        default:
            ERR_FAIL_V(ERR_FILE_CORRUPT);
    }
}

Error ResourceLoaderBinary::parse_variant(Variant &r_value, int p_depth) {
    ERR_FAIL_COND_V(_bytes_left() < 4, ERR_FILE_CORRUPT);
    // p_depth counts container nesting; each dictionary or array element recurses with p_depth +
    // 1.
    const uint32_t tag = file->get_32();
    const BinaryTagRow *row = binary_row_for_tag(tag);
    if (!row) {
        ERR_FAIL_V(ERR_FILE_CORRUPT);
    }
    // A nesting no saver writes; refused before it can exhaust the stack.
    ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_FILE_CORRUPT, "Variant is too deep. Bailing.");
    // Once this check passes, every read in the fixed-size cases below reads real bytes, so those
    // cases need no checks of their own. Example: TAG_AABB with 32-bit reals needs 6 * 4 = 24
    // bytes, and TAG_COLOR always needs 16 because colors are stored as floats whatever the real
    // width.
    const uint64_t fixed = uint64_t(row->words) * 4 + uint64_t(row->reals) * (file->real_is_double ? 8 : 4);
    ERR_FAIL_COND_V(fixed > _bytes_left(), ERR_FILE_CORRUPT);

    auto real = [this]() { return file->get_real(); };
    auto i32 = [this]() { return int32_t(file->get_32()); };
    auto f32 = [this]() { return file->get_float(); };

    switch (tag) {
        case TAG_NIL:
            r_value = Variant();
            break;
        case TAG_BOOL:
            // Any nonzero word reads as true.
            r_value = file->get_32() != 0;
            break;
        case TAG_INT:
            // Sign-extended from 32 bits, so 0xFFFFFFFF reads as -1.
            r_value = int64_t(i32());
            break;
        case TAG_INT64:
            r_value = int64_t(file->get_64());
            break;
        case TAG_FLOAT:
            // Read at the file's real width and widened to double.
            r_value = double(real());
            break;
        case TAG_DOUBLE:
            r_value = file->get_double();
            break;
        case TAG_STRING:
        case TAG_STRING_NAME: {
            String text;
            Error err = _read_string_field(text);
            ERR_FAIL_COND_V(err != OK, ERR_FILE_CORRUPT);
            // Both tags share the counted string form and differ only in the Variant they produce.
            r_value = tag == TAG_STRING ? Variant(text) : Variant(StringName(text));
        } break;
        case TAG_VECTOR2: {
            Vector2 v;
            v.x = real();
            v.y = real();
            r_value = v;
        } break;
        case TAG_VECTOR2I: {
            Vector2i v;
            v.x = i32();
            v.y = i32();
            r_value = v;
        } break;
        case TAG_RECT2: {
            Rect2 v;
            v.position.x = real();
            v.position.y = real();
            v.size.x = real();
            v.size.y = real();
            r_value = v;
        } break;
        case TAG_RECT2I: {
            Rect2i v;
            v.position.x = i32();
            v.position.y = i32();
            v.size.x = i32();
            v.size.y = i32();
            r_value = v;
        } break;
        case TAG_VECTOR3: {
            Vector3 v;
            v.x = real();
            v.y = real();
            v.z = real();
            r_value = v;
        } break;
        case TAG_VECTOR3I: {
            Vector3i v;
            v.x = i32();
            v.y = i32();
            v.z = i32();
            r_value = v;
        } break;
        case TAG_VECTOR4: {
            Vector4 v;
            v.x = real();
            v.y = real();
            v.z = real();
            v.w = real();
            r_value = v;
        } break;
        case TAG_VECTOR4I: {
            Vector4i v;
            v.x = i32();
            v.y = i32();
            v.z = i32();
            v.w = i32();
            r_value = v;
        } break;
        case TAG_PLANE: {
            Plane v;
            v.normal.x = real();
            v.normal.y = real();
            v.normal.z = real();
            v.d = real();
            r_value = v;
        } break;
        case TAG_QUATERNION: {
            Quaternion v;
            v.x = real();
            v.y = real();
            v.z = real();
            v.w = real();
            r_value = v;
        } break;
        case TAG_AABB: {
            AABB v;
            v.position.x = real();
            v.position.y = real();
            v.position.z = real();
            v.size.x = real();
            v.size.y = real();
            v.size.z = real();
            r_value = v;
        } break;
        case TAG_BASIS:
        // A basis is stored like the first nine reals of a transform, as three rows of three. The
        // origin follows only for TAG_TRANSFORM3D, which matches the 9 and 12 reals in the table.
        case TAG_TRANSFORM3D: {
            Transform3D v;
            for (int i = 0; i < 3; i++) {
                v.basis.rows[i].x = real();
                v.basis.rows[i].y = real();
                v.basis.rows[i].z = real();
            }
            if (tag == TAG_BASIS) {
                r_value = v.basis;
                break;
            }
            v.origin.x = real();
            v.origin.y = real();
            v.origin.z = real();
            r_value = v;
        } break;
        case TAG_TRANSFORM2D: {
            Transform2D v;
            // Three columns of two reals each.
            for (int i = 0; i < 3; i++) {
                v.columns[i].x = real();
                v.columns[i].y = real();
            }
            r_value = v;
        } break;
        case TAG_PROJECTION: {
            Projection v;
            for (int i = 0; i < 4; i++) {
                v.columns[i].x = real();
                v.columns[i].y = real();
                v.columns[i].z = real();
                v.columns[i].w = real();
            }
            r_value = v;
        } break;
        case TAG_COLOR: {
            Color v;
            v.r = f32();
            v.g = f32();
            v.b = f32();
            v.a = f32();
            r_value = v;
        } break;
        case TAG_NODE_PATH: {
            // Two 16-bit counts follow the tag. Bit 15 of the second count marks an absolute path.
            const uint32_t name_count = file->get_16();
            uint32_t sub_count = file->get_16();
            const bool absolute = sub_count & 0x8000;
            sub_count &= 0x7FFF;
            // In format versions below 3 the stored subname count is one less than the number of
            // subnames that follow.
            if (format_version < 3) {
                sub_count++;
            }
            // Each name takes at least its 4-byte id word. This bound is checked before either
            // loop reads anything.
            ERR_FAIL_COND_V(!_fits(name_count + sub_count, 4), ERR_FILE_CORRUPT);
            Vector<StringName> names;
            Vector<StringName> subnames;
            for (uint32_t i = 0; i < name_count; i++) {
                names.push_back(_get_string());
            }
            for (uint32_t i = 0; i < sub_count; i++) {
                subnames.push_back(_get_string());
            }
            // _get_string reports bad ids and short inline strings only through error, so one
            // check after both loops covers every name.
            ERR_FAIL_COND_V(error != OK, ERR_FILE_CORRUPT);
            r_value = NodePath(names, subnames, absolute);
        } break;
        case TAG_RID:
            // Stored as a plain integer; no RID is rebuilt from it.
            r_value = int64_t(file->get_32());
            break;
        case TAG_OBJECT: {
            Variant obj;
            Error err = _parse_object(obj);
            if (err != OK) {
                return err;
            }
            r_value = obj;
        } break;
        case TAG_CALLABLE:
            // Callables and signals carry no payload and come back empty.
            r_value = Callable();
            break;
        case TAG_SIGNAL:
            r_value = Signal();
            break;
        case TAG_DICTIONARY: {
            // Bit 31 of the count is masked off. Each entry is a key and a value of at least a
            // 4-byte tag each, hence the 8 bytes per entry in the bound.
            const uint32_t count = file->get_32() & 0x7FFFFFFF;
            ERR_FAIL_COND_V(!_fits(count, 8), ERR_FILE_CORRUPT);
            Dictionary d;
            for (uint32_t i = 0; i < count; i++) {
                Variant key;
                Error err = parse_variant(key, p_depth + 1);
                ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
                Variant value;
                err = parse_variant(value, p_depth + 1);
                ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
                // A key that repeats overwrites the earlier value, so the last one wins.
                d[key] = value;
            }
            r_value = d;
        } break;
        case TAG_ARRAY: {
            const uint32_t count = file->get_32() & 0x7FFFFFFF;
            ERR_FAIL_COND_V(!_fits(count, 4), ERR_FILE_CORRUPT);
            Array a;
            // Resized only after the bound check has passed, then filled in place.
            a.resize(count);
            for (uint32_t i = 0; i < count; i++) {
                Variant element;
                Error err = parse_variant(element, p_depth + 1);
                ERR_FAIL_COND_V_MSG(err, ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
                a[i] = element;
            }
            r_value = a;
        } break;
        case TAG_PACKED_BYTE_ARRAY: {
            const uint32_t count = file->get_32();
            ERR_FAIL_COND_V(!_fits(count, 1), ERR_FILE_CORRUPT);
            PackedByteArray v;
            v.resize(count);
            if (count) {
                ERR_FAIL_COND_V(file->get_buffer(v.ptrw(), count) != count, ERR_FILE_CORRUPT);
            }
            // Pads to a 4-byte boundary. Example: 5 bytes are followed by 3 filler bytes, and 8
            // bytes by none.
            for (uint32_t pad = (4 - count % 4) % 4; pad > 0; pad--) {
                file->get_8();
            }
            r_value = v;
        } break;
        case TAG_PACKED_INT32_ARRAY:
        case TAG_PACKED_FLOAT32_ARRAY:
        case TAG_PACKED_INT64_ARRAY:
        case TAG_PACKED_FLOAT64_ARRAY:
        case TAG_PACKED_COLOR_ARRAY:
        case TAG_PACKED_VECTOR2_ARRAY:
        case TAG_PACKED_VECTOR3_ARRAY:
        case TAG_PACKED_VECTOR4_ARRAY: {
            const uint32_t count = file->get_32();
            Error err = OK;
            Variant v;
            // Each case hands the count to a reader that checks it against the remaining bytes
            // before allocating.
            switch (tag) {
                case TAG_PACKED_INT32_ARRAY: {
                    PackedInt32Array a;
                    err = _read_packed_block(a, count);
                    v = a;
                } break;
                case TAG_PACKED_FLOAT32_ARRAY: {
                    PackedFloat32Array a;
                    err = _read_packed_block(a, count);
                    v = a;
                } break;
                case TAG_PACKED_INT64_ARRAY: {
                    PackedInt64Array a;
                    err = _read_packed_block(a, count);
                    v = a;
                } break;
                case TAG_PACKED_FLOAT64_ARRAY: {
                    PackedFloat64Array a;
                    err = _read_packed_block(a, count);
                    v = a;
                } break;
                case TAG_PACKED_COLOR_ARRAY: {
                    PackedColorArray a;
                    err = _read_packed_block(a, count);
                    v = a;
                } break;
                case TAG_PACKED_VECTOR2_ARRAY: {
                    PackedVector2Array a;
                    err = _read_packed_reals<Vector2, 2>(a, count);
                    v = a;
                } break;
                case TAG_PACKED_VECTOR3_ARRAY: {
                    PackedVector3Array a;
                    err = _read_packed_reals<Vector3, 3>(a, count);
                    v = a;
                } break;
                // Only TAG_PACKED_VECTOR4_ARRAY reaches here, because the outer case labels limit
                // the tags.
                default: {
                    PackedVector4Array a;
                    err = _read_packed_reals<Vector4, 4>(a, count);
                    v = a;
                } break;
            }
            if (err != OK) {
                return err;
            }
            r_value = v;
        } break;
        case TAG_PACKED_STRING_ARRAY: {
            const uint32_t count = file->get_32();
            // Each string takes at least its 4-byte length word.
            ERR_FAIL_COND_V(!_fits(count, 4), ERR_FILE_CORRUPT);
            PackedStringArray v;
            v.resize(count);
            String *w = v.ptrw();
            for (uint32_t i = 0; i < count; i++) {
                // One unreadable string fails the whole array.
                Error err = _read_string_field(w[i]);
                ERR_FAIL_COND_V(err != OK, ERR_FILE_CORRUPT);
            }
            r_value = v;
        } break;
        default:
            ERR_FAIL_V(ERR_FILE_CORRUPT);
    }
    return OK;
}

// Reads the four magic bytes and leaves the stream right after them. A compressed magic replaces
// file with a decompressing wrapper over the same stream, so every later read sees plain bytes.
// Any unknown magic clears file and returns ERR_FILE_UNRECOGNIZED.
Error ResourceLoaderBinary::_open_stream(Ref<FileAccess> p_file) {
    file = p_file;
    uint8_t magic[4] = {};
    file->get_buffer(magic, 4);
    if (memcmp(magic, "RSCC", 4) == 0) {
        Ref<FileAccessCompressed> fac;
        fac.instantiate();
        fac->configure("RSCC");
        Error err = fac->open_after_magic(file);
        if (err != OK) {
            file.unref();
            return err;
        }
        file = fac;
        return OK;
    }
    if (memcmp(magic, "RSRC", 4) != 0) {
        file.unref();
        return ERR_FILE_UNRECOGNIZED;
    }
    return OK;
}

bool ResourceLoaderBinary::_read_versions(uint32_t &r_major, uint32_t &r_minor) {
    // The endianness word is always read as little-endian; its value then sets the byte order of
    // every later field.
    file->set_big_endian(false);
    const bool big = file->get_32() != 0;
    file->get_32(); // Real width: decided by the flags word instead.
    file->set_big_endian(big);
    r_major = file->get_32();
    r_minor = file->get_32();
    // format_version is set even when the check below fails, so the version message can report it.
    format_version = file->get_32();
    return binary_version_supported(format_version, r_major);
}

// Parses the header and the three tables and leaves the file at the end of the internal table.
// p_no_resources stops after the header. p_keep_uid_paths keeps the stored text paths instead of
// replacing them with paths registered for the UIDs; get_dependencies and get_classes_used pass
// true.
void ResourceLoaderBinary::open(Ref<FileAccess> p_file, bool p_no_resources, bool p_keep_uid_paths) {
    error = OK;
    Error err = _open_stream(p_file);
    if (err == ERR_FILE_UNRECOGNIZED) {
        error = err;
        ERR_FAIL_MSG(vformat("Unrecognized binary resource file: '%s'.", local_path));
    }
    if (err != OK) {
        error = err;
        ERR_FAIL_MSG(vformat("Failed to open binary resource file: '%s'.", local_path));
    }

    uint32_t major = 0;
    uint32_t minor = 0;
    if (!_read_versions(major, minor)) {
        // error stays OK: load() then finds no tables.
        file.unref();
        ERR_FAIL_MSG(binary_version_message(local_path, format_version, major, minor));
    }

    main_type = get_unicode_string();
    // Kept as read; resource_binary_rename_dependencies shifts this value when the tables before
    // it change size.
    import_metadata_offset = file->get_64();
    const uint32_t flags = file->get_32();
    named_ids = flags & BINARY_FLAG_NAMED_IDS;
    if (flags & BINARY_FLAG_UIDS) {
        uses_uids = true;
    }
    // From here on, get_real reads 8 or 4 bytes per real.
    file->real_is_double = flags & BINARY_FLAG_64BIT_REALS;
    const int64_t stored_uid = int64_t(file->get_64());
    // The 8-byte field is always present. Without the UID flag it is read and dropped, and uid is
    // set to -1.
    uid = (flags & BINARY_FLAG_UIDS) ? stored_uid : -1;
    if (flags & BINARY_FLAG_SCRIPT_CLASS) {
        script_class = get_unicode_string();
    }
    // Reserved words are skipped so that the string table is read from the right place.
    for (uint32_t i = 0; i < BINARY_RESERVED_WORDS; i++) {
        file->get_32();
    }
    // error may already be set by a failed main type or script class string.
    if (p_no_resources || error != OK) {
        return;
    }

    // Every count is bounded by the bytes that remain: an entry takes at
    // least four of them, so a huge count is a cut or corrupt table.
    auto need = [this](uint64_t p_bytes) {
        // Once error is set, every later need() returns false, so the remaining counts read as 0
        // and the loops stop without touching the file.
        if (error == OK && _bytes_left() < p_bytes) {
            error = ERR_FILE_CORRUPT;
        }
        return error == OK;
    };
    const uint32_t string_count = need(4) ? file->get_32() : 0;
    // Example: a count of 1,000,000 with 100 bytes left fails here, before resize allocates a
    // million names.
    if (need(uint64_t(string_count) * 4)) {
        string_table.resize(string_count);
        for (uint32_t i = 0; i < string_count && need(4); i++) {
            string_table[i] = StringName(get_unicode_string());
        }
    }

    const uint32_t external_count = need(4) ? file->get_32() : 0;
    // Each external entry takes at least two 4-byte lengths, plus the 8-byte UID when the file has
    // UIDs.
    for (uint32_t i = 0; i < external_count && need(uses_uids ? 16 : 8); i++) {
        ExternalEntry entry;
        entry.type = get_unicode_string();
        entry.path = get_unicode_string();
        if (uses_uids && need(8)) {
            entry.uid = int64_t(file->get_64());
        }
        // -1 marks an entry without a UID.
        if (!p_keep_uid_paths && entry.uid != -1) {
            // A path registered for the UID takes precedence over the stored text path. The text
            // path is kept, with a warning, when the UID is not known.
            const String uid_path = ResourceLoadHooks::uid_to_path(binary_uid_text(entry.uid));
            if (!uid_path.is_empty()) {
                entry.path = uid_path;
            } else {
                WARN_PRINT(vformat("'%s': In external resource #%d, invalid UID: '%s' - using text path instead: '%s'.",
                                   resource_path, i, binary_uid_text(entry.uid), entry.path));
            }
        }
        external_resources.push_back(entry);
    }

    const uint32_t internal_count = need(4) ? file->get_32() : 0;
    // Each internal entry takes at least a 4-byte path length and its 8-byte offset.
    for (uint32_t i = 0; i < internal_count && need(12); i++) {
        InternalEntry entry;
        entry.path = get_unicode_string();
        // An entry whose offset is cut off is not stored; error is already set by then.
        if (need(8)) {
            entry.offset = file->get_64();
            internal_resources.push_back(entry);
        }
    }

    // Any short read in the tables becomes ERR_FILE_CORRUPT and clears file, so load() returns
    // that error immediately.
    if (error != OK) {
        error = ERR_FILE_CORRUPT;
        file.unref();
        ERR_FAIL_MSG(vformat("Premature end of file (EOF): '%s'.", local_path));
    }
}

// Loads the dependency synchronously with external_cache_mode. A failed load leaves resource null
// and keeps the error in load_error, and _parse_object then treats the entry as missing.
void ResourceLoaderBinary::_start_external(ExternalEntry &p_entry) {
    Error err = OK;
    p_entry.resource = ResourceLoadHooks::load(p_entry.path, p_entry.type, external_cache_mode, &err);
    p_entry.load_error = err;
    p_entry.started = true;
}

Error ResourceLoaderBinary::_read_properties(Resource *p_res) {
    // A missing count word becomes UINT32_MAX, so the bound check below rejects it.
    const uint32_t count = _bytes_left() < 4 ? UINT32_MAX : file->get_32();
    // Each property takes at least its 4-byte name word and a 4-byte value tag.
    if (!_fits(count, 8)) {
        error = ERR_FILE_CORRUPT;
        ERR_FAIL_V(ERR_FILE_CORRUPT);
    }
    for (uint32_t i = 0; i < count; i++) {
        const StringName name = _get_string();
        // An empty name, from a bad table index or an empty inline string, is refused instead of
        // setting an unnamed property.
        if (name == StringName()) {
            error = ERR_FILE_CORRUPT;
            ERR_FAIL_V(ERR_FILE_CORRUPT);
        }
        Variant value;
        error = parse_variant(value);
        if (error != OK) {
            return error;
        }
        // Containers are stored untyped: take the typing of the property.
        if (value.get_type() == Variant::ARRAY) {
            bool valid = false;
            const Variant current = p_res->get(name, &valid);
            if (valid && current.get_type() == Variant::ARRAY) {
                const Array current_array = current;
                const Array stored = value;
                // Example: a stored untyped [1, 2] assigned to a property that currently holds a
                // typed Array of int is rebuilt as a typed array with the same elements.
                if (!stored.is_same_typed(current_array)) {
                    value = Array(stored, current_array.get_typed_builtin(), current_array.get_typed_class_name(),
                                  current_array.get_typed_script());
                }
            }
        } else if (value.get_type() == Variant::DICTIONARY) {
            bool valid = false;
            const Variant current = p_res->get(name, &valid);
            if (valid && current.get_type() == Variant::DICTIONARY) {
                const Dictionary current_dict = current;
                const Dictionary stored = value;
                if (!stored.is_same_typed(current_dict)) {
                    Dictionary typed;
                    typed.set_typed(current_dict.get_typed_key_builtin(), current_dict.get_typed_key_class_name(),
                                    current_dict.get_typed_key_script(), current_dict.get_typed_value_builtin(),
                                    current_dict.get_typed_value_class_name(), current_dict.get_typed_value_script());
                    // assign converts the stored entries into the typed dictionary created above.
                    typed.assign(stored);
                    value = typed;
                }
            }
        }
        p_res->set(name, value);
    }
    return OK;
}

// Builds the internal resource at p_index. The last table entry is the main resource, and the
// saver writes it last. Sub-resources get the path "file::id" and go into internal_cache. The main
// resource takes resource_path only when caching applies and nothing is cached under that path
// yet. A reusable cached sub-resource returns OK at once, without reading its record.
Error ResourceLoaderBinary::_load_record(uint32_t p_index) {
    InternalEntry &entry = internal_resources[p_index];
    const bool main = p_index + 1 == internal_resources.size();
    String path;
    String id;
    if (!main) {
        path = entry.path;
        if (path.begins_with("local://")) {
            id = path.substr(8);
            path = resource_path + "::" + id;
            entry.path = path;
        }
        // With REUSE, a live cached sub-resource stands in for the record, which is then never
        // read.
        if (cache_mode == ResourceLoadHooks::CACHE_MODE_REUSE && ResourceCache::has(path)) {
            Ref<Resource> cached = ResourceCache::get_ref(path);
            if (cached.is_valid()) {
                internal_cache[path] = cached;
                return OK;
            }
        }
    } else if (cache_mode != ResourceLoadHooks::CACHE_MODE_IGNORE && !ResourceCache::has(resource_path)) {
        path = resource_path;
    }

    // An offset past the end fails before the seek.
    if (entry.offset > file->get_length()) {
        error = ERR_FILE_CORRUPT;
        ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Premature end of file (EOF): '%s'.", local_path));
    }
    file->seek(entry.offset);
    const String type = get_unicode_string();
    if (error != OK) {
        return error;
    }

    Ref<Resource> res;
    bool refill = false;
    // REPLACE resets a cached object of the same class and fills it again in place, so objects
    // already holding it see the reloaded data.
    if (cache_mode == ResourceLoadHooks::CACHE_MODE_REPLACE && !path.is_empty()) {
        Ref<Resource> cached = ResourceCache::get_ref(path);
        if (cached.is_valid() && cached->get_class() == type) {
            cached->reset_state();
            res = cached;
            refill = true;
        }
    }
    if (res.is_null()) {
        // Only resource classes are created: the type comes from the file.
        if (!ClassDB::class_exists(type) || !ClassDB::can_instantiate(type)) {
            error = ERR_FILE_CORRUPT;
            ERR_FAIL_V_MSG(ERR_FILE_CORRUPT,
                           vformat("'%s': Resource of unrecognized type in file: '%s'.", local_path, type));
        }
        // Classes outside the Resource hierarchy are refused before any object is created.
        if (!ClassDB::is_parent_class(type, "Resource")) {
            error = ERR_FILE_CORRUPT;
            ERR_FAIL_V_MSG(
                ERR_FILE_CORRUPT,
                vformat("'%s': Resource type in resource field not a resource, type is: %s.", local_path, type));
        }
        Object *obj = ClassDB::instantiate(type);
        res = Ref<Resource>(Object::cast_to<Resource>(obj));
        if (res.is_null()) {
            // A created object that is not a Resource is freed here unless it is
            // reference-counted.
            if (obj && !obj->is_ref_counted()) {
                memdelete(obj);
            }
            error = ERR_FILE_CORRUPT;
            ERR_FAIL_V_MSG(ERR_FILE_CORRUPT,
                           vformat("'%s': Resource of unrecognized type in file: '%s'.", local_path, type));
        }
    }
    // A refilled cached resource keeps its path. With IGNORE only the path string is set, through
    // set_path_cache; the other modes go through set_path, taking the path over for REPLACE.
    if (!refill && !path.is_empty()) {
        if (cache_mode != ResourceLoadHooks::CACHE_MODE_IGNORE) {
            res->set_path(path, cache_mode == ResourceLoadHooks::CACHE_MODE_REPLACE);
        } else {
            res->set_path_cache(path);
        }
        res->set_scene_unique_id(id);
    }
    if (!main) {
        // Entered before its properties, so that they may refer to it.
        internal_cache[path] = res;
    }

    Error err = _read_properties(res.ptr());
    if (err != OK) {
        return err;
    }
    // Example: the third of four records reports 0.75.
    if (progress) {
        *progress = float(p_index + 1) / float(internal_resources.size());
    }
    loaded_resources.push_back(res);
    // Reaching the main record ends loading: the file is released, and the non-null resource stops
    // the loop in load().
    if (main) {
        file.unref();
        resource = res;
        resource->set_as_translation_remapped(translation_remapped);
        error = OK;
    }
    return OK;
}

// Prepares and starts every external load before reading any record, since records refer to
// external entries by index. Records are then read in table order until the main one sets
// resource. ERR_FILE_EOF is returned when the loop ends without a main resource, for example with
// an empty internal table.
Error ResourceLoaderBinary::load() {
    if (error != OK) {
        return error;
    }
    for (ExternalEntry &entry : external_resources) {
        String path = entry.path;
        if (const String *mapped = remaps.getptr(path)) {
            path = *mapped;
        }
        // Here the remap is looked up with the stored path, before the path is resolved, whereas
        // _parse_object looks it up after resolving.
        entry.path = _resolve_relative(path);
        _start_external(entry);
    }
    for (uint32_t i = 0; i < internal_resources.size(); i++) {
        Error err = _load_record(i);
        if (err != OK) {
            return err;
        }
        if (resource.is_valid()) {
            return OK;
        }
    }
    return ERR_FILE_EOF;
}

// Returns the main type string from the header, or an empty string on an unknown magic or a
// version that is too new. On success file stays open right after the type, so callers can read
// further header fields.
String ResourceLoaderBinary::recognize(Ref<FileAccess> p_file) {
    error = OK;
    Error err = _open_stream(p_file);
    if (err != OK) {
        error = err;
        return String();
    }
    uint32_t major = 0;
    uint32_t minor = 0;
    if (!_read_versions(major, minor)) {
        file.unref();
        return String();
    }
    return get_unicode_string();
}

String ResourceLoaderBinary::recognize_script_class(Ref<FileAccess> p_file) {
    if (recognize(p_file).is_empty() && file.is_null()) {
        return String();
    }
    // Skips the import metadata offset, reads the flags, and skips the UID to reach the optional
    // script class string.
    file->get_64();
    const uint32_t flags = file->get_32();
    file->get_64();
    return (flags & BINARY_FLAG_SCRIPT_CLASS) ? get_unicode_string() : String();
}

void ResourceLoaderBinary::get_dependencies(Ref<FileAccess> p_file, List<String> *p_dependencies, bool p_add_types) {
    // UIDs are kept unresolved, so entry.path holds the stored text path used as the fallback.
    open(p_file, false, true);
    if (error != OK) {
        return;
    }
    for (const ExternalEntry &entry : external_resources) {
        String dep;
        String fallback;
        if (entry.uid != -1) {
            dep = binary_uid_text(entry.uid);
            fallback = entry.path;
        } else {
            dep = entry.path;
        }
        if (p_add_types && !entry.type.is_empty()) {
            dep += "::" + entry.type;
        }
        if (!fallback.is_empty()) {
            if (!p_add_types) {
                dep += "::";
            }
            dep += "::" + fallback;
        }
        p_dependencies->push_back(dep);
    }
}

// Seeks to each record and reads only its class name, adding the names that ClassDB knows. The
// file is left positioned inside the last record.
void ResourceLoaderBinary::get_classes_used(Ref<FileAccess> p_file, HashSet<StringName> *p_classes) {
    open(p_file, false, true);
    if (error != OK) {
        return;
    }
    for (const InternalEntry &entry : internal_resources) {
        file->seek(entry.offset);
        String type;
        Error err = _read_string_field(type);
        if (err == OK && file->get_error() == OK && !type.is_empty() && ClassDB::class_exists(type)) {
            p_classes->insert(type);
        }
    }
}

// ---------------------------------------------------------------------------
// Writing

bool ResourceFormatSaverBinaryInstance::NonPersistentKey::operator<(const NonPersistentKey &p_other) const {
    // Orders keys by the address of the base resource first and then by property name.
    if (base == p_other.base) {
        return property < p_other.property;
    }
    return base.ptr() < p_other.base.ptr();
}

int64_t ResourceFormatSaverBinaryInstance::_uid_for_path(const String &p_path, bool p_generate) {
    // Returns -1 when no UID provider function is installed.
    return uid_for_path_func ? uid_for_path_func(p_path, p_generate) : -1;
}

// Interns a name: returns its existing slot, or appends it and returns the new slot. Slots are
// handed out in first-seen order starting at 0, and the string table is written in that order.
int ResourceFormatSaverBinaryInstance::get_string_index(const String &p_name) {
    const StringName name = p_name;
    if (const int *slot = string_map.getptr(name)) {
        return *slot;
    }
    const int slot = int(string_table.size());
    string_map[name] = slot;
    string_table.push_back(name);
    return slot;
}

namespace {

// Writes a length that counts a trailing zero byte, then the bytes and that zero. An empty string
// is written as length 1 and a single zero. Example: "ab" becomes 3, 'a', 'b', 0, with no padding
// after it.
void binary_store_counted_string(const Ref<FileAccess> &p_file, const String &p_text) {
    const CharString utf8 = p_text.utf8();
    if (utf8.length() == 0) {
        p_file->store_32(1);
        p_file->store_8(0);
        return;
    }
    p_file->store_32(uint32_t(utf8.length() + 1));
    p_file->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length() + 1);
}

// A name present in the map is written as its slot number. Any other name is written inline with
// bit 31 set on its length, which is the form _get_string decodes.
void binary_store_name(const Ref<FileAccess> &p_file, const StringName &p_name,
                       const HashMap<StringName, int> &p_string_map) {
    if (const int *slot = p_string_map.getptr(p_name)) {
        p_file->store_32(uint32_t(*slot));
        return;
    }
    const CharString utf8 = String(p_name).utf8();
    p_file->store_32(uint32_t(utf8.length() + 1) | 0x80000000);
    if (utf8.length() == 0) {
        p_file->store_8(0);
    } else {
        p_file->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length() + 1);
    }
}

// A resource whose "_skip_save_" metadata is true is neither collected by _find_resources nor
// written as a reference.
bool binary_skip_save(const Ref<Resource> &p_res) {
    static const StringName skip_save = "_skip_save_";
    return p_res->get_meta(skip_save, false).booleanize();
}

} // namespace

// Writes one tagged value in the layout parse_variant reads. Resource references become indexes
// into p_internal_map for built-in resources and into p_external_map for others, so both maps must
// already hold every resource reachable from p_value; save() arranges this through _find_resources
// and _write_internal_table.
void ResourceFormatSaverBinaryInstance::write_variant(Ref<FileAccess> p_file, const Variant &p_value,
                                                      HashMap<Ref<Resource>, int> &p_internal_map,
                                                      HashMap<Ref<Resource>, int> &p_external_map,
                                                      HashMap<StringName, int> &p_string_map) {
    const Variant::Type type = p_value.get_type();
    if (type < 0 || type >= Variant::VARIANT_MAX) {
        ERR_FAIL_MSG("Invalid variant.");
    }
    uint32_t tag = binary_tag_for_type(type);
    if (type == Variant::INT) {
        const int64_t v = p_value;
        // Example: 5 is written as TAG_INT in one word, and 2^31 as TAG_INT64 in two.
        tag = (v >= INT32_MIN && v <= INT32_MAX) ? TAG_INT : TAG_INT64;
    } else if (type == Variant::FLOAT) {
        const double v = p_value;
        // The short tag is used only when rounding to float loses nothing. Example: 0.5 uses
        // TAG_FLOAT, while 0.1 uses TAG_DOUBLE.
        tag = (double(float(v)) == v) ? TAG_FLOAT : TAG_DOUBLE;
    }
    auto reals = [&p_file](std::initializer_list<real_t> p_values) {
        for (real_t r : p_values) {
            p_file->store_real(r);
        }
    };
    auto ints = [&p_file](std::initializer_list<int32_t> p_values) {
        for (int32_t v : p_values) {
            p_file->store_32(uint32_t(v));
        }
    };

    // These types are written with a warning. The RID case writes one payload word, while
    // callables and signals write only their tag.
    switch (type) {
        case Variant::RID:
            WARN_PRINT("Can't save RIDs.");
            break;
        case Variant::CALLABLE:
            WARN_PRINT("Can't save Callables.");
            break;
        case Variant::SIGNAL:
            WARN_PRINT("Can't save Signals.");
            break;
        default:
            break;
    }
    // The tag is written for every type, including those that can't be saved, so that the reader
    // stays in step.
    p_file->store_32(tag);

    switch (type) {
        case Variant::NIL:
        case Variant::CALLABLE:
        case Variant::SIGNAL:
            break;
        case Variant::BOOL:
            p_file->store_32(bool(p_value) ? 1 : 0);
            break;
        case Variant::INT: {
            const int64_t v = p_value;
            if (tag == TAG_INT) {
                p_file->store_32(uint32_t(int32_t(v)));
            } else {
                p_file->store_64(uint64_t(v));
            }
        } break;
        case Variant::FLOAT: {
            const double v = p_value;
            if (tag == TAG_FLOAT) {
                p_file->store_real(real_t(v));
            } else {
                p_file->store_double(v);
            }
        } break;
        case Variant::STRING:
        case Variant::STRING_NAME:
            binary_store_counted_string(p_file, p_value);
            break;
        case Variant::VECTOR2: {
            const Vector2 v = p_value;
            reals({v.x, v.y});
        } break;
        case Variant::VECTOR2I: {
            const Vector2i v = p_value;
            ints({v.x, v.y});
        } break;
        case Variant::RECT2: {
            const Rect2 v = p_value;
            reals({v.position.x, v.position.y, v.size.x, v.size.y});
        } break;
        case Variant::RECT2I: {
            const Rect2i v = p_value;
            ints({v.position.x, v.position.y, v.size.x, v.size.y});
        } break;
        case Variant::VECTOR3: {
            const Vector3 v = p_value;
            reals({v.x, v.y, v.z});
        } break;
        case Variant::VECTOR3I: {
            const Vector3i v = p_value;
            ints({v.x, v.y, v.z});
        } break;
        case Variant::VECTOR4: {
            const Vector4 v = p_value;
            reals({v.x, v.y, v.z, v.w});
        } break;
        case Variant::VECTOR4I: {
            const Vector4i v = p_value;
            ints({v.x, v.y, v.z, v.w});
        } break;
        case Variant::PLANE: {
            const Plane v = p_value;
            reals({v.normal.x, v.normal.y, v.normal.z, v.d});
        } break;
        case Variant::QUATERNION: {
            const Quaternion v = p_value;
            reals({v.x, v.y, v.z, v.w});
        } break;
        case Variant::AABB: {
            const AABB v = p_value;
            reals({v.position.x, v.position.y, v.position.z, v.size.x, v.size.y, v.size.z});
        } break;
        case Variant::BASIS:
        case Variant::TRANSFORM3D: {
            const Transform3D v =
                type == Variant::BASIS ? Transform3D(Basis(p_value), Vector3()) : Transform3D(p_value);
            for (int i = 0; i < 3; i++) {
                reals({v.basis.rows[i].x, v.basis.rows[i].y, v.basis.rows[i].z});
            }
            if (type == Variant::TRANSFORM3D) {
                reals({v.origin.x, v.origin.y, v.origin.z});
            }
        } break;
        case Variant::TRANSFORM2D: {
            const Transform2D v = p_value;
            for (int i = 0; i < 3; i++) {
                reals({v.columns[i].x, v.columns[i].y});
            }
        } break;
        case Variant::PROJECTION: {
            const Projection v = p_value;
            for (int i = 0; i < 4; i++) {
                reals({v.columns[i].x, v.columns[i].y, v.columns[i].z, v.columns[i].w});
            }
        } break;
        case Variant::COLOR: {
            const Color v = p_value;
            // Stored as 32-bit floats whatever the real width, matching the fixed four words that
            // the reader expects.
            for (float c : {v.r, v.g, v.b, v.a}) {
                p_file->store_float(c);
            }
        } break;
        case Variant::NODE_PATH: {
            const NodePath np = p_value;
            // Counts are stored in 16 bits, and bit 15 of the subname count carries the absolute
            // flag.
            p_file->store_16(uint16_t(np.get_name_count()));
            p_file->store_16(uint16_t(np.get_subname_count() | (np.is_absolute() ? 0x8000 : 0)));
            for (int i = 0; i < np.get_name_count(); i++) {
                binary_store_name(p_file, np.get_name(i), p_string_map);
            }
            for (int i = 0; i < np.get_subname_count(); i++) {
                binary_store_name(p_file, np.get_subname(i), p_string_map);
            }
        } break;
        case Variant::RID: {
            const ::RID rid = p_value;
            p_file->store_32(uint32_t(rid.get_id()));
        } break;
        case Variant::OBJECT: {
            const Ref<Resource> res = p_value;
            if (res.is_null() || binary_skip_save(res)) {
                p_file->store_32(REF_NONE);
                break;
            }
            // A resource with its own file that is absent from p_external_map, such as a circular
            // reference that _find_resources skipped, is written as a null reference.
            if (!res->is_built_in()) {
                const int *index = p_external_map.getptr(res);
                p_file->store_32(index ? REF_EXTERNAL_INDEX : REF_NONE);
                if (index) {
                    p_file->store_32(uint32_t(*index));
                }
                break;
            }
            if (const int *index = p_internal_map.getptr(res)) {
                p_file->store_32(REF_INTERNAL);
                p_file->store_32(uint32_t(*index));
                break;
            }
            p_file->store_32(REF_NONE);
            ERR_FAIL_MSG(
                "Resource was not pre cached for the resource section, most likely due to circular reference.");
        } break;
        case Variant::DICTIONARY: {
            const Dictionary d = p_value;
            p_file->store_32(uint32_t(d.size()));
            // Entries are written in the dictionary's iteration order, each key before its value.
            for (const Variant *key = d.next(); key; key = d.next(key)) {
                write_variant(p_file, *key, p_internal_map, p_external_map, p_string_map);
                write_variant(p_file, d[*key], p_internal_map, p_external_map, p_string_map);
            }
        } break;
        case Variant::ARRAY: {
            const Array a = p_value;
            p_file->store_32(uint32_t(a.size()));
            for (int i = 0; i < a.size(); i++) {
                write_variant(p_file, a[i], p_internal_map, p_external_map, p_string_map);
            }
        } break;
        case Variant::PACKED_BYTE_ARRAY: {
            const PackedByteArray a = p_value;
            p_file->store_32(uint32_t(a.size()));
            p_file->store_buffer(a.ptr(), a.size());
            // Pads to a 4-byte boundary with zero bytes, mirroring the reader.
            for (int pad = (4 - a.size() % 4) % 4; pad > 0; pad--) {
                p_file->store_8(0);
            }
        } break;
        case Variant::PACKED_INT32_ARRAY: {
            const PackedInt32Array a = p_value;
            p_file->store_32(uint32_t(a.size()));
            for (int32_t v : a) {
                p_file->store_32(uint32_t(v));
            }
        } break;
        case Variant::PACKED_INT64_ARRAY: {
            const PackedInt64Array a = p_value;
            p_file->store_32(uint32_t(a.size()));
            for (int64_t v : a) {
                p_file->store_64(uint64_t(v));
            }
        } break;
        case Variant::PACKED_FLOAT32_ARRAY: {
            const PackedFloat32Array a = p_value;
            p_file->store_32(uint32_t(a.size()));
            for (float v : a) {
                p_file->store_float(v);
            }
        } break;
        case Variant::PACKED_FLOAT64_ARRAY: {
            const PackedFloat64Array a = p_value;
            p_file->store_32(uint32_t(a.size()));
            for (double v : a) {
                p_file->store_double(v);
            }
        } break;
        case Variant::PACKED_STRING_ARRAY: {
            const PackedStringArray a = p_value;
            p_file->store_32(uint32_t(a.size()));
            for (const String &s : a) {
                binary_store_counted_string(p_file, s);
            }
        } break;
        case Variant::PACKED_VECTOR2_ARRAY: {
            const PackedVector2Array a = p_value;
            p_file->store_32(uint32_t(a.size()));
            for (const Vector2 &v : a) {
                reals({v.x, v.y});
            }
        } break;
        case Variant::PACKED_VECTOR3_ARRAY: {
            const PackedVector3Array a = p_value;
            p_file->store_32(uint32_t(a.size()));
            for (const Vector3 &v : a) {
                reals({v.x, v.y, v.z});
            }
        } break;
        case Variant::PACKED_VECTOR4_ARRAY: {
            const PackedVector4Array a = p_value;
            p_file->store_32(uint32_t(a.size()));
            for (const Vector4 &v : a) {
                reals({v.x, v.y, v.z, v.w});
            }
        } break;
        case Variant::PACKED_COLOR_ARRAY: {
            const PackedColorArray a = p_value;
            p_file->store_32(uint32_t(a.size()));
            for (const Color &v : a) {
                for (float c : {v.r, v.g, v.b, v.a}) {
                    p_file->store_float(c);
                }
            }
        } break;
        default:
            break;
    }
}

// Collects every resource to embed into saved_resources, each one appended only after its
// properties have been walked, so dependencies come before the resources that use them and the
// root comes last. Resources stored in their own files get indexes in external_map instead. Node
// path names are interned into the string table. p_main marks the root, which is embedded even
// when it has its own file.
void ResourceFormatSaverBinaryInstance::_find_resources(const Variant &p_value, bool p_main) {
    switch (p_value.get_type()) {
        case Variant::OBJECT: {
            const Ref<Resource> res = p_value;
            // Externals that already have an index and resources marked to skip end the walk.
            if (res.is_null() || external_map.has(res) || binary_skip_save(res)) {
                return;
            }
            // Without bundling, a non-root resource that has its own file becomes an external
            // reference and is not walked.
            if (!p_main && !bundle_resources && !res->is_built_in()) {
                if (res->get_path() == local_path) {
                    ERR_PRINT(vformat("Circular reference to resource being saved found: '%s' will be null next "
                                      "time it's loaded.",
                                      local_path));
                    return;
                }
                // Indexes are assigned in first-seen order; save() writes the external table in
                // the same order.
                const int index = external_map.size();
                external_map[res] = index;
                return;
            }
            if (resource_set.has(res)) {
                return;
            }
            // Inserted before the properties are walked, so a cycle among built-in resources
            // returns at the check above instead of recursing forever.
            resource_set.insert(res);

            List<PropertyInfo> properties;
            res->get_property_list(&properties);
            for (const PropertyInfo &info : properties) {
                if (!(info.usage & PROPERTY_USAGE_STORAGE)) {
                    continue;
                }
                const Variant value = res->get(info.name);
                // The value of a non-persistent property is captured now, and _make_record writes
                // it from this snapshot. A resource held there is embedded as it is, without
                // walking its own properties.
                if (info.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
                    non_persistent_values[NonPersistentKey{res, info.name}] = value;
                    const Ref<Resource> sub = value;
                    if (sub.is_valid()) {
                        resource_set.insert(sub);
                        saved_resources.push_back(sub);
                    } else {
                        _find_resources(value);
                    }
                } else {
                    _find_resources(value);
                }
            }
            saved_resources.push_back(res);
        } break;
        case Variant::ARRAY: {
            const Array a = p_value;
            // The element script of a typed array may be a resource that needs saving.
            _find_resources(a.get_typed_script());
            for (int i = 0; i < a.size(); i++) {
                _find_resources(a[i]);
            }
        } break;
        case Variant::DICTIONARY: {
            const Dictionary d = p_value;
            _find_resources(d.get_typed_key_script());
            _find_resources(d.get_typed_value_script());
            for (const Variant *key = d.next(); key; key = d.next(key)) {
                _find_resources(*key);
                _find_resources(d[*key]);
            }
        } break;
        case Variant::NODE_PATH: {
            const NodePath np = p_value;
            for (int i = 0; i < np.get_name_count(); i++) {
                // Interned now so that write_variant finds the names in string_map and writes them
                // as slots.
                get_string_index(np.get_name(i));
            }
            for (int i = 0; i < np.get_subname_count(); i++) {
                get_string_index(np.get_subname(i));
            }
        } break;
        default:
            break;
    }
}

// Captures one resource's properties as pairs of a string slot and a value. It keeps storage
// properties and any property named in the "_missing_resources" metadata. It skips editor
// properties when requested, the metadata entry itself, and values equal to the class default.
// Because it interns property names, every record must be made before the string table is written.
ResourceFormatSaverBinaryInstance::ResourceRecord
ResourceFormatSaverBinaryInstance::_make_record(const Ref<Resource> &p_res) {
    static const StringName missing_key = "_missing_resources";
    ResourceRecord record;
    record.type = p_res->get_save_class();
    const Dictionary missing = p_res->get_meta(missing_key, Dictionary());

    List<PropertyInfo> properties;
    p_res->get_property_list(&properties);
    for (const PropertyInfo &info : properties) {
        if (omit_editor_properties && info.name.begins_with("__editor")) {
            continue;
        }
        if (info.name == "metadata/_missing_resources") {
            continue;
        }
        if (!(info.usage & PROPERTY_USAGE_STORAGE) && !missing.has(info.name)) {
            continue;
        }
        PropertyRecord property;
        property.name_index = get_string_index(info.name);
        if (info.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
            const Variant *stored = non_persistent_values.getptr(NonPersistentKey{p_res, info.name});
            property.value = stored ? *stored : Variant();
        } else {
            property.value = p_res->get(info.name);
        }
        // An object property whose live value is null is written with the value kept in the
        // missing-resources metadata.
        if (info.type == Variant::OBJECT && missing.has(info.name)) {
            const Ref<Resource> live = property.value;
            if (live.is_null()) {
                property.value = missing[info.name];
            }
        }
        // script is always written, even when it equals the default.
        if (info.name != "script") {
            bool has_default = false;
            const Variant default_value =
                ClassDB::class_get_default_property_value(p_res->get_class_name(), info.name, &has_default);
            // A NIL default never counts as a match, so the property is written even when its
            // value is also NIL.
            if (has_default && default_value.get_type() != Variant::NIL && bool(property.value == default_value)) {
                continue;
            }
        }
        record.properties.push_back(property);
    }
    return record;
}

// Writes the internal table. Each collected resource gets its id path and an 8-byte placeholder
// whose position goes to r_offset_slots, and an index in r_internal_map equal to its table
// position. Built-in resources are first given unique scene ids.
void ResourceFormatSaverBinaryInstance::_write_internal_table(Ref<FileAccess> p_file, const String &p_path,
                                                              LocalVector<uint64_t> &r_offset_slots,
                                                              HashMap<Ref<Resource>, int> &r_internal_map) {
    HashSet<String> used_ids;
    for (const Ref<Resource> &res : saved_resources) {
        if (!res->is_built_in() || res->get_scene_unique_id().is_empty()) {
            continue;
        }
        // When two resources share an id, the first one keeps it; later ones are cleared and get a
        // fresh id in the loop below.
        if (used_ids.has(res->get_scene_unique_id())) {
            res->set_scene_unique_id("");
        } else {
            used_ids.insert(res->get_scene_unique_id());
        }
    }

    p_file->store_32(uint32_t(saved_resources.size()));
    for (const Ref<Resource> &res : saved_resources) {
        if (res->is_built_in()) {
            if (res->get_scene_unique_id().is_empty()) {
                String id;
                do {
                    // Ids are the class name plus a generated suffix, retried until unused. save()
                    // seeds the generator from the path's hash before this runs.
                    id = res->get_save_class() + "_" + Resource::generate_scene_unique_id();
                } while (used_ids.has(id));
                res->set_scene_unique_id(id);
                used_ids.insert(id);
            }
            binary_store_counted_string(p_file, "local://" + res->get_scene_unique_id());
            // With the flag, each built-in resource takes over the "file::id" path under which the
            // loader registers it.
            if (replace_subresource_paths) {
                res->set_path(p_path + "::" + res->get_scene_unique_id(), true);
            }
        } else {
            // Resources that are not built-in reach this table only as the root or when bundled,
            // and they are listed under their own path.
            binary_store_counted_string(p_file, res->get_path());
        }
        r_offset_slots.push_back(p_file->get_position());
        // Patched by save() once the record positions are known.
        p_file->store_64(0);
        const int index = r_internal_map.size();
        r_internal_map[res] = index;
    }
}

// Writes p_resource and every embedded sub-resource. The order matters: _find_resources fills the
// maps, the header follows, _make_record then runs for every record before the string table is
// written because it adds property names, and the internal table reserves offset slots that are
// patched after the records are written.
Error ResourceFormatSaverBinaryInstance::save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags) {
    ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
    // Seeding from the path's hash ties the generated ids to the target path.
    Resource::seed_scene_unique_id(p_path.hash());

    Error err = OK;
    Ref<FileAccess> f;
    if (p_flags & FLAG_COMPRESS) {
        Ref<FileAccessCompressed> fac;
        fac.instantiate();
        fac->configure("RSCC");
        err = fac->open_internal(p_path, FileAccess::WRITE);
        if (err == OK) {
            f = fac;
        }
    } else {
        f = FileAccess::open(p_path, FileAccess::WRITE, &err);
    }
    ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot create file '%s'.", p_path));

    relative_paths = p_flags & FLAG_RELATIVE_PATHS;
    bundle_resources = p_flags & FLAG_BUNDLE_RESOURCES;
    omit_editor_properties = p_flags & FLAG_OMIT_EDITOR_PROPERTIES;
    big_endian = p_flags & FLAG_SAVE_BIG_ENDIAN;
    replace_subresource_paths = (p_flags & FLAG_REPLACE_SUBRESOURCE_PATHS) && p_path.begins_with("res://");
    base_dir = p_path.get_base_dir();
    local_path = binary_localize(p_path);

    _find_resources(p_resource, true);

    // The compressed stream is configured with its own magic, so "RSRC" is written here only for
    // plain files.
    if (!(p_flags & FLAG_COMPRESS)) {
        f->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);
    }
    // The endianness word is always little-endian; the second word is written as zero and the
    // loader ignores it.
    f->set_big_endian(false);
    f->store_32(big_endian ? 1 : 0);
    f->store_32(0);
    f->set_big_endian(big_endian);
    f->store_32(BINARY_ENGINE_MAJOR);
    f->store_32(BINARY_ENGINE_MINOR);
    f->store_32(BINARY_FORMAT_VERSION);
    if (f->get_error() != OK && f->get_error() != ERR_FILE_EOF) {
        return ERR_CANT_CREATE;
    }

    binary_store_counted_string(f, p_resource->get_save_class());
    // Import metadata offset, left at zero.
    f->store_64(0);

    String script_class;
    if (!p_resource->is_class("PackedScene")) {
        const Ref<Script> script = p_resource->get_script();
        if (script.is_valid()) {
            script_class = script->get_global_name();
        }
    }
    // Named ids and UIDs are always flagged, and every external entry below carries a UID field to
    // match.
    f->store_32(BINARY_FLAG_NAMED_IDS | BINARY_FLAG_UIDS |
                (script_class.is_empty() ? 0u : uint32_t(BINARY_FLAG_SCRIPT_CLASS)));
    f->store_64(uint64_t(_uid_for_path(p_path, true)));
    if (!script_class.is_empty()) {
        binary_store_counted_string(f, script_class);
    }
    for (uint32_t i = 0; i < BINARY_RESERVED_WORDS; i++) {
        f->store_32(0);
    }

    // Built before the string table is written, since _make_record adds property names to it.
    List<ResourceRecord> records;
    for (const Ref<Resource> &res : saved_resources) {
        records.push_back(_make_record(res));
    }

    f->store_32(string_table.size());
    for (const StringName &name : string_table) {
        binary_store_counted_string(f, name);
    }

    // Inverts external_map so that each entry is written at its index position.
    LocalVector<Ref<Resource>> externals;
    externals.resize(external_map.size());
    for (const KeyValue<Ref<Resource>, int> &kv : external_map) {
        externals[kv.value] = kv.key;
    }
    f->store_32(externals.size());
    for (const Ref<Resource> &res : externals) {
        binary_store_counted_string(f, res->get_save_class());
        const String path = res->get_path();
        // With relative paths, each path is stored relative to the saved file's directory, which
        // the loader resolves back against its own directory.
        binary_store_counted_string(f, relative_paths ? base_dir.path_to_file(path) : path);
        // No UID is generated for dependencies; -1 is stored when none is known.
        f->store_64(uint64_t(_uid_for_path(path, false)));
    }

    LocalVector<uint64_t> offset_slots;
    HashMap<Ref<Resource>, int> internal_map;
    _write_internal_table(f, p_path, offset_slots, internal_map);

    LocalVector<uint64_t> offsets;
    // Records follow in the same order as the internal table, so offsets[i] belongs to
    // offset_slots[i].
    for (const ResourceRecord &record : records) {
        offsets.push_back(f->get_position());
        binary_store_counted_string(f, record.type);
        f->store_32(uint32_t(record.properties.size()));
        for (const PropertyRecord &property : record.properties) {
            f->store_32(uint32_t(property.name_index));
            write_variant(f, property.value, internal_map, external_map, string_map);
        }
    }
    for (uint32_t i = 0; i < offsets.size(); i++) {
        f->seek(offset_slots[i]);
        f->store_64(offsets[i]);
    }
    f->seek_end();
    // A closing magic after the last record.
    f->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);

    // ERR_FILE_EOF is not treated as a write failure.
    if (f->get_error() != OK && f->get_error() != ERR_FILE_EOF) {
        return ERR_CANT_CREATE;
    }
    f->close();
    return OK;
}

// ---------------------------------------------------------------------------
// Rewriting in place

Error ResourceBinaryRewriter::begin(const String &p_path, const char *p_suffix, bool p_report_unrecognized) {
    // Opens p_path for reading and a sibling temporary file, p_path plus p_suffix, for writing
    // with the same compression, then copies the endianness and real width words so that both
    // streams share a byte order. The version fields are read but not written, so callers write
    // them. format_version 0 passes the check so that callers can refuse it with their own
    // message.
    path = p_path;
    temp_path = p_path + p_suffix;
    Error err = OK;
    Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
    ERR_FAIL_COND_V_MSG(f.is_null(), ERR_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));

    uint8_t magic[4] = {};
    f->get_buffer(magic, 4);
    // The output is configured with the same magic so that the copy stays compressed.
    if (memcmp(magic, "RSCC", 4) == 0) {
        Ref<FileAccessCompressed> fac;
        fac.instantiate();
        fac->configure("RSCC");
        err = fac->open_after_magic(f);
        ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));
        reader = fac;
        Ref<FileAccessCompressed> out;
        out.instantiate();
        out->configure("RSCC");
        err = out->open_internal(temp_path, FileAccess::WRITE);
        ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CORRUPT, vformat("Cannot create file '%s%s'.", p_path, p_suffix));
        writer = out;
    } else if (memcmp(magic, "RSRC", 4) == 0) {
        reader = f;
        writer = FileAccess::open(temp_path, FileAccess::WRITE, &err);
        ERR_FAIL_COND_V_MSG(writer.is_null(), ERR_CANT_CREATE, vformat("Cannot create file '%s%s'.", p_path, p_suffix));
        // For plain files the magic is written by hand, since nothing else writes it.
        writer->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);
    } else {
        if (p_report_unrecognized) {
            ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unrecognized binary resource file '%s'.", p_path));
        }
        return ERR_FILE_UNRECOGNIZED;
    }

    reader->set_big_endian(false);
    writer->set_big_endian(false);
    const bool big = reader->get_32() != 0;
    const bool wide = reader->get_32() != 0;
    reader->set_big_endian(big);
    writer->store_32(big ? 1 : 0);
    writer->store_32(wide ? 1 : 0);
    writer->set_big_endian(big);

    major = reader->get_32();
    minor = reader->get_32();
    format_version = reader->get_32();
    if (format_version != 0 && !binary_version_supported(format_version, major)) {
        ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, binary_version_message(p_path, format_version, major, minor));
    }
    return OK;
}

// Copies a length word and that many bytes unchanged, stopping at the end of the input.
void ResourceBinaryRewriter::copy_counted_string() {
    const uint32_t len = reader->get_32();
    writer->store_32(len);
    // Copied in bounded pieces: the count comes from the file.
    uint8_t chunk[4096];
    uint64_t left = len;
    while (left > 0 && !reader->eof_reached()) {
        const uint64_t piece = MIN(left, uint64_t(sizeof(chunk)));
        const uint64_t got = reader->get_buffer(chunk, piece);
        writer->store_buffer(chunk, got);
        if (got < piece) {
            break;
        }
        left -= got;
    }
}

// Copies everything from the reader's position to the end, then releases the reader so that the
// original file can be replaced.
void ResourceBinaryRewriter::copy_rest() {
    uint8_t chunk[4096];
    for (;;) {
        const uint64_t got = reader->get_buffer(chunk, sizeof(chunk));
        if (got == 0) {
            break;
        }
        writer->store_buffer(chunk, got);
    }
    reader.unref();
}

// Drops both streams and deletes the temporary file, leaving the original untouched.
void ResourceBinaryRewriter::discard() {
    reader.unref();
    writer.unref();
    Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
    da->remove(temp_path);
}

Error ResourceBinaryRewriter::finish() {
    // On a write error the original is left in place and the temporary file remains.
    const Error werr = writer->get_error();
    if (werr != OK && werr != ERR_FILE_EOF) {
        return ERR_CANT_CREATE;
    }
    writer->close();
    writer.unref();
    // The original is removed before the rename puts the temporary file in its place.
    Ref<DirAccess> da = DirAccess::create_for_path(path);
    da->remove(path);
    da->rename(temp_path, path);
    return OK;
}

// Copies the file with a new UID in the header and every other byte unchanged. The fields before
// the UID keep their sizes, so no offset changes.
Error ResourceFormatSaverBinaryInstance::set_uid(const String &p_path, int64_t p_uid) {
    ResourceBinaryRewriter rw;
    Error err = rw.begin(p_path, ".uidren", false);
    if (err != OK) {
        return err;
    }
    // Format 0 files have no UID field to rewrite.
    if (rw.format_version == 0) {
        rw.discard();
        WARN_PRINT(vformat("This file is old, so it does not support UIDs, opening and resaving '%s'.", p_path));
        return ERR_UNAVAILABLE;
    }
    rw.writer->store_32(rw.major);
    rw.writer->store_32(rw.minor);
    rw.writer->store_32(rw.format_version);
    rw.copy_counted_string();
    // The import metadata offset is copied unchanged.
    rw.writer->store_64(rw.reader->get_64());

    const uint32_t flags = rw.reader->get_32();
    // The old UID is read and dropped.
    rw.reader->get_64();
    if (!(flags & BINARY_FLAG_UIDS)) {
        // Without the flag the external entries carry no UID fields, and
        // adding the flag alone would make them unreadable.
        rw.discard();
        ERR_FAIL_V_MSG(ERR_UNAVAILABLE,
                       vformat("'%s' was written without resource UIDs; save it again to give it one.", p_path));
    }
    rw.writer->store_32(flags);
    rw.writer->store_64(uint64_t(p_uid));
    if (flags & BINARY_FLAG_SCRIPT_CLASS) {
        rw.copy_counted_string();
    }
    rw.copy_rest();
    return rw.finish();
}

// Rewrites the external table with the paths from p_map and copies everything else. Because the
// table can change size, every later offset is shifted by the difference: the record offsets in
// the internal table and the import metadata offset in the header.
Error resource_binary_rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
    ResourceBinaryRewriter rw;
    Error err = rw.begin(p_path, ".depren", true);
    if (err != OK) {
        return err;
    }
    if (rw.format_version == 0) {
        // Too old to copy field by field: load with the new paths and save.
        rw.discard();
        WARN_PRINT(vformat("This file is old, so it can't refactor dependencies, opening and resaving '%s'.", p_path));
        Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
        ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));
        // remaps makes the loader open dependencies at their new paths, so a plain save then
        // stores those paths.
        ResourceLoaderBinary loader;
        loader.local_path = binary_localize(p_path);
        loader.resource_path = loader.local_path;
        loader.remaps = p_map;
        loader.open(f);
        ERR_FAIL_COND_V(loader.load() != OK, ERR_FILE_CORRUPT);
        ERR_FAIL_COND_V(loader.resource.is_null(), ERR_FILE_CORRUPT);
        ResourceFormatSaverBinaryInstance saver;
        return saver.save(p_path, loader.resource);
    }

    const String base_dir = p_path.get_base_dir();
    Ref<FileAccess> r = rw.reader;
    Ref<FileAccess> w = rw.writer;
    w->store_32(rw.major);
    w->store_32(rw.minor);
    w->store_32(rw.format_version);
    rw.copy_counted_string();

    // The position is kept so that the metadata offset can be patched once the size change is
    // known; 0 is written for now.
    const uint64_t metadata_slot = w->get_position();
    const uint64_t metadata_offset = r->get_64();
    w->store_64(0);

    const uint32_t flags = r->get_32();
    w->store_32(flags);
    w->store_64(r->get_64());
    if (flags & BINARY_FLAG_SCRIPT_CLASS) {
        rw.copy_counted_string();
    }
    for (uint32_t i = 0; i < BINARY_RESERVED_WORDS; i++) {
        w->store_32(0);
        r->get_32();
    }

    const uint32_t string_count = r->get_32();
    w->store_32(string_count);
    for (uint32_t i = 0; i < string_count && !r->eof_reached(); i++) {
        rw.copy_counted_string();
    }

    // Entries are read with the loader's string reader so that a corrupt
    // count cannot make it read past the end.
    ResourceLoaderBinary strings;
    strings.file = r;
    const uint32_t external_count = r->get_32();
    w->store_32(external_count);
    for (uint32_t i = 0; i < external_count; i++) {
        const String type = strings.get_unicode_string();
        String path = strings.get_unicode_string();
        // A known UID takes precedence over the stored text path, so p_map is matched against the
        // dependency's current location.
        if (flags & BINARY_FLAG_UIDS) {
            const int64_t uid = int64_t(r->get_64());
            if (uid != -1) {
                const String uid_path = ResourceLoadHooks::uid_to_path(binary_uid_text(uid));
                if (!uid_path.is_empty()) {
                    path = uid_path;
                }
            }
        }
        ERR_FAIL_COND_V_MSG(strings.error != OK, ERR_FILE_CORRUPT,
                            vformat("Premature end of file (EOF): '%s'.", p_path));
        const bool relative = !path.begins_with("res://");
        String full_path = relative ? base_dir.path_join(path).simplify_path() : path;
        if (const String *mapped = p_map.getptr(full_path)) {
            full_path = *mapped;
        }
        binary_store_counted_string(w, type);
        // Entries that were relative are written relative again, against the same directory.
        binary_store_counted_string(w, relative ? base_dir.path_to_file(full_path) : full_path);
        if (flags & BINARY_FLAG_UIDS) {
            // The UID is looked up for the possibly new path, without generating one.
            w->store_64(uint64_t(ResourceFormatSaverBinaryInstance::uid_for_path_func
                                     ? ResourceFormatSaverBinaryInstance::uid_for_path_func(full_path, false)
                                     : -1));
        }
    }

    // Both streams stand at the same point of the layout here, so the difference of their
    // positions is how far every later byte moves. Example: a path that grew by 6 bytes shifts
    // every offset by +6.
    const int64_t size_diff = int64_t(w->get_position()) - int64_t(r->get_position());
    const uint32_t internal_count = r->get_32();
    w->store_32(internal_count);
    // Each entry's id string is copied and its record offset shifted.
    for (uint32_t i = 0; i < internal_count && !r->eof_reached(); i++) {
        rw.copy_counted_string();
        w->store_64(uint64_t(int64_t(r->get_64()) + size_diff));
    }
    rw.copy_rest();

    const Error werr = w->get_error();
    w->seek(metadata_slot);
    // The header's metadata offset is shifted by the same difference as the record offsets.
    w->store_64(uint64_t(int64_t(metadata_offset) + size_diff));
    if (werr != OK && werr != ERR_FILE_EOF) {
        return ERR_CANT_CREATE;
    }
    return rw.finish();
}
