/*
 * Converts engine Variant values to a compact little-endian byte format and back, with every field
 * padded to a multiple of four bytes. Each value starts with a 32-bit header: the low byte is the
 * type number, and bits 16 to 19 carry flags such as the wide form, object-as-ID, and the element
 * kinds of typed containers. encode_variant and decode_variant look up the codec pair for the type
 * in type_codecs. Arrays, dictionaries and object properties call back into those two entry points
 * one level deeper, so nesting depth is bounded. Encoding with a null buffer only measures the
 * length, so a caller can size a buffer first and then encode into it.
 */
#include "core/io/marshalls.h"

#include "core/core_string_names.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/vformat.h"

#include <cstring>
#include <iterator>

// Fields are copied as they lie in memory; the engine's targets are
// little-endian, as the format is.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "The value encoding assumes a little-endian host.");

// Registers set_object_id/get_object_id and an int "object_id" property backed by them;
// decode_object_as_id hands out instances of this class in place of objects sent by ID.
void EncodedObjectAsID::_bind_methods() {
    ClassDB::bind_method("set_object_id", &EncodedObjectAsID::set_object_id);
    ClassDB::bind_method("get_object_id", &EncodedObjectAsID::get_object_id);
    ADD_PROPERTY(PropertyInfo(Variant::INT, "object_id"), "set_object_id", "get_object_id");
}

// Flattens p_size vectors into 3 * p_size floats in x, y, z order, narrowing each component to
// float. For example, two vectors give six floats, and p_size 0 gives an empty array.
Vector<float> vector3_to_float32_array(const Vector3 *p_array, size_t p_size) {
    Vector<float> floats;
    floats.resize(int64_t(p_size * 3));
    float *out = floats.ptrw();
    for (size_t i = 0; i < p_size; i++) {
        out[i * 3 + 0] = float(p_array[i].x);
        out[i * 3 + 1] = float(p_array[i].y);
        out[i * 3 + 2] = float(p_array[i].z);
    }
    return floats;
}

namespace {

// Counts use the low 31 bits. In a node path's first word the top bit is the format marker, and
// container counts are masked the same way on both write and read.
constexpr uint32_t COUNT_MASK = 0x7FFFFFFF;
constexpr uint32_t NODE_PATH_NEW_FORMAT = 0x80000000;
// Bits of a node path's third word. The encoder only ever sets the absolute bit; the property bit
// is only read, and it adds one extra subname.
constexpr uint32_t NODE_PATH_FLAG_ABSOLUTE = 1;
constexpr uint32_t NODE_PATH_FLAG_PROPERTY = 2;
// Kind fields in the header. An array uses only the key position. Each kind is two bits wide,
// since the decoders mask them with 3.
constexpr int KEY_KIND_SHIFT = 16;
constexpr int VALUE_KIND_SHIFT = 18;

// The function-local static builds the name on first use, not during static initialization.
const StringName &encoded_object_class() {
    static const StringName name("EncodedObjectAsID");
    return name;
}

// Reports a failed check whose condition text is chosen at run time (the
// table-driven checks); the shape is that of the condition macros.
void report_failed_check(const char *p_function, int p_line, const String &p_condition, const char *p_returning) {
    // Builds a message in the same form as the condition macros, so table-driven checks report
    // like hand-written ones.
    _err_print_error(p_function, __FILE__, p_line,
                     "Condition \"" + p_condition + "\" is true. Returning: " + String(p_returning));
}

// The trailing else with ((void)0) forces a semicolon after the macro. It also keeps the macro
// from capturing the else of an unbraced if/else around it.
#define MARSHALL_CHECK(m_cond, m_text, m_retval)                                                                       \
    if (unlikely(m_cond)) {                                                                                            \
        report_failed_check(FUNCTION_STR, __LINE__, m_text, #m_retval);                                                \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

// Returns the bytes needed to reach the next multiple of four. For size 5 this is (4 - 1) & 3 = 3;
// for size 8 it is (4 - 0) & 3 = 0.
int padding_of(int64_t p_size) {
    return int((4 - (p_size & 3)) & 3);
}

// ---------------------------------------------------------------------------
// Writing

class ByteWriter {
    uint8_t *buf; // Null while measuring.
    // A reference to the caller's length counter, so the caller sees the running total when
    // encoding ends.
    int &len;

public:
    // Writes are appended at buf + len, so whatever len already holds is treated as written.
    ByteWriter(uint8_t *p_buf, int &r_len) : buf(p_buf), len(r_len) {}

    // The place where a nested encode writes. It is null while measuring, so nested values are
    // measured too.
    uint8_t *cursor() const { return buf ? buf + len : nullptr; }
    // Counts bytes that a nested encode_variant has already written at cursor().
    void advance(int p_bytes) { len += p_bytes; }

    // Copies only when there is a buffer, but always counts. This makes the measuring pass and the
    // writing pass produce the same length.
    void put(const void *p_src, int p_bytes) {
        if (buf && p_bytes > 0) {
            memcpy(buf + len, p_src, size_t(p_bytes));
        }
        len += p_bytes;
    }
    void put_zeros(int p_bytes) {
        if (buf && p_bytes > 0) {
            memset(buf + len, 0, size_t(p_bytes));
        }
        len += p_bytes;
    }
    void put_u32(uint32_t p_value) { put(&p_value, 4); }
    void put_u64(uint64_t p_value) { put(&p_value, 8); }

    // Writes a length prefix holding the UTF-8 byte count (no terminator), then the bytes, then
    // zero padding. For "abc" that is 4 + 3 + 1 = 8 bytes.
    void put_padded_utf8(const CharString &p_utf8) {
        const int size = p_utf8.length();
        put_u32(uint32_t(size));
        put(p_utf8.get_data(), size);
        put_zeros(padding_of(size));
    }
    void put_padded_string(const String &p_string) { put_padded_utf8(p_string.utf8()); }
};

// full_objects selects whether objects are written with class and properties or only as instance
// IDs. depth is the current nesting level passed on to encode_variant.
struct EncodeContext {
    bool full_objects = false;
    int depth = 0;
};

// Encodes a nested value after the ones already written.
Error encode_nested(const Variant &p_value, ByteWriter &w, const EncodeContext &p_ctx) {
    // The nested value gets its own length counter starting at 0, because encode_variant resets
    // it. The counter is then added to the parent with advance().
    int sub_len = 0;
    const Error err = encode_variant(p_value, w.cursor(), sub_len, p_ctx.full_objects, p_ctx.depth + 1);
    ERR_FAIL_COND_V(err, err);
    // The format keeps each value four-byte aligned, so a remainder means a codec wrote an
    // unaligned value.
    ERR_FAIL_COND_V(sub_len % 4, ERR_BUG);
    w.advance(sub_len);
    return OK;
}

// Returns an empty string when the value is not a Script.
String script_path_of(const Variant &p_script) {
    const Script *script = Object::cast_to<Script>(p_script.get_validated_object());
    return script ? script->get_path() : String();
}

// The kind of element-type record a container type needs.
uint32_t element_kind_of(Variant::Type p_type, const StringName &p_class_name, const Variant &p_script,
                         bool p_full_objects) {
    if (p_type == Variant::NIL) {
        return ELEMENT_TYPE_NONE;
    }
    if (p_script.get_validated_object()) {
        return p_full_objects ? ELEMENT_TYPE_SCRIPT : ELEMENT_TYPE_CLASS_NAME;
    }
    return p_class_name != StringName() ? ELEMENT_TYPE_CLASS_NAME : ELEMENT_TYPE_BUILTIN;
}

// Writes nothing for an untyped slot. Otherwise it writes a class name string, a script path
// string, or the 32-bit builtin type number.
Error write_element_type(ByteWriter &w, Variant::Type p_type, const StringName &p_class_name, const Variant &p_script,
                         bool p_full_objects) {
    if (p_type == Variant::NIL) {
        return OK;
    }
    if (p_script.get_validated_object()) {
        if (!p_full_objects) {
            w.put_padded_string(String(encoded_object_class()));
            return OK;
        }
        const String path = script_path_of(p_script);
        ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE,
                            "Failed to encode a path to a custom script for a container type.");
        w.put_padded_string(path);
        return OK;
    }
    // Without full objects the decoder produces EncodedObjectAsID placeholders, so the placeholder
    // class name is written to keep the container type consistent with its elements.
    if (p_class_name != StringName()) {
        w.put_padded_string(p_full_objects ? String(p_class_name) : String(encoded_object_class()));
        return OK;
    }
    w.put_u32(uint32_t(p_type));
    return OK;
}

// ---------------------------------------------------------------------------
// Reading

// The bytes not read yet; `len` is what the checks call it.
struct ByteReader {
    const uint8_t *buf;
    int len;
    int used = 0;

    void skip(int p_bytes) {
        buf += p_bytes;
        len -= p_bytes;
        used += p_bytes;
    }
    // Counts p_counted bytes as used but steps over no more than remain.
    void skip_at_most(int p_bytes, int p_counted) {
        // decode_byte_array allows the padding to run past the end. For example, with 5 data bytes
        // and exactly 5 bytes left, the step is 5 but used grows by 8.
        const int step = p_bytes < len ? p_bytes : len;
        buf += step;
        len -= step;
        used += p_counted;
    }
    template <typename T>
    T take() {
        T value;
        memcpy(&value, buf, sizeof(T));
        skip(int(sizeof(T)));
        return value;
    }
};

// allow_objects controls whether full objects and scripts are instantiated. Without it, class
// names become the placeholder name.
struct DecodeContext {
    bool allow_objects = false;
    int depth = 0;
};

// Reads an int32 length, then that many UTF-8 bytes, then padding to four. For length 5 the
// padding is 3, so 8 bytes must follow the prefix. If a check fails, the length word has already
// been consumed.
Error read_padded_string(ByteReader &r, String &r_string) {
    const int len = r.len;
    ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
    const int32_t strlen = r.take<int32_t>();
    // A negative strlen gives a negative remainder here, which the next check rejects.
    const int32_t pad = strlen % 4 ? 4 - strlen % 4 : 0;
    // This runs before the size check, so strlen + pad cannot overflow int32 when it is compared
    // with len.
    MARSHALL_CHECK(pad < 0 || strlen < 0 || strlen > 2147483647 - pad,
                   "((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 2147483647 - "
                   "((int32_t)(pad))",
                   ERR_FILE_EOF);
    MARSHALL_CHECK(strlen + pad > r.len, "strlen < 0 || strlen + pad > len", ERR_FILE_EOF);
    String str;
    // Bytes that are not valid UTF-8 fail with ERR_INVALID_DATA and leave the reader unmoved past
    // the length.
    MARSHALL_CHECK(str.append_utf8(reinterpret_cast<const char *>(r.buf), strlen) != OK,
                   "str.append_utf8((const char *)buf, strlen) != OK", ERR_INVALID_DATA);
    r.skip(strlen + pad);
    r_string = str;
    return OK;
}

Ref<Script> load_script(const String &p_path, const char *p_function, int p_line) {
    if (p_path.is_empty() || !p_path.begins_with("res://") || !ResourceLoadHooks::exists(p_path, "Script")) {
        _err_print_error(
            p_function, __FILE__, p_line,
            "Condition \"path.is_empty() || !path.begins_with(\"res://\") || !ResourceLoader::exists(path, "
            "\"Script\")\" is true. Returning: ERR_INVALID_DATA",
            vformat("Invalid script path \"%s\".", p_path));
        return Ref<Script>();
    }
    Ref<Script> script = ResourceLoadHooks::load(p_path, "Script", ResourceLoadHooks::CACHE_MODE_REUSE);
    if (script.is_null()) {
        _err_print_error(p_function, __FILE__, p_line,
                         "Condition \"script.is_null()\" is true. Returning: ERR_INVALID_DATA",
                         vformat("Can't load script at path \"%s\".", p_path));
    }
    return script;
}

// The element type of one container slot, in the form set_typed takes. NIL means untyped.
struct ElementType {
    Variant::Type type = Variant::NIL;
    StringName class_name;
    Ref<Script> script;
};

// p_kind is a two-bit field from the header. Kinds other than NONE, BUILTIN and CLASS_NAME fall to
// the script branch. Each branch reads the record that the matching write_element_type branch
// wrote.
Error read_element_type(ByteReader &r, uint32_t p_kind, const DecodeContext &p_ctx, ElementType &r_type) {
    switch (p_kind) {
        case ELEMENT_TYPE_NONE:
            return OK;
        case ELEMENT_TYPE_BUILTIN: {
            const int len = r.len;
            ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
            const int32_t bt = r.take<int32_t>();
            // Rejects type numbers outside the table before converting them to Variant::Type.
            ERR_FAIL_INDEX_V(bt, Variant::VARIANT_MAX, ERR_INVALID_DATA);
            r_type.type = Variant::Type(bt);
            // Without objects, object elements decode as placeholders, so the typed container is
            // given the placeholder class and can hold them.
            if (!p_ctx.allow_objects && r_type.type == Variant::OBJECT) {
                r_type.class_name = encoded_object_class();
            }
            return OK;
        }
        case ELEMENT_TYPE_CLASS_NAME: {
            String name;
            const Error err = read_padded_string(r, name);
            if (err != OK) {
                return err;
            }
            r_type.type = Variant::OBJECT;
            r_type.class_name = p_ctx.allow_objects ? StringName(name) : encoded_object_class();
            return OK;
        }
        default: { // ELEMENT_TYPE_SCRIPT
            String path;
            const Error err = read_padded_string(r, path);
            if (err != OK) {
                return err;
            }
            r_type.type = Variant::OBJECT;
            // The path is still read so the reader moves past it, but the script is loaded only
            // when objects are allowed.
            if (!p_ctx.allow_objects) {
                r_type.class_name = encoded_object_class();
                return OK;
            }
            r_type.script = load_script(path, FUNCTION_STR, __LINE__);
            if (r_type.script.is_null()) {
                return ERR_INVALID_DATA;
            }
            // A script-typed slot also needs the native class its instances are built on.
            r_type.class_name = r_type.script->get_instance_base_type();
            return OK;
        }
    }
}

// Passes all remaining bytes and moves the reader forward only on success. Callers return the
// error anyway.
Error decode_nested(ByteReader &r, Variant &r_value, const DecodeContext &p_ctx) {
    int used = 0;
    const Error err = decode_variant(r_value, r.buf, r.len, &used, p_ctx.allow_objects, p_ctx.depth + 1);
    if (err == OK) {
        r.skip(used);
    }
    return err;
}

// ---------------------------------------------------------------------------
// Fixed-size values: the math types are their components in storage order.

template <typename T, typename C>
struct Components {
    // The record must split into whole components and be trivially copyable, so memcpy through a
    // component array is valid. With float components, Vector3 has 12 / 4 = 3.
    static_assert(sizeof(T) % sizeof(C) == 0 && std::is_trivially_copyable_v<T>, "Not a plain component record.");
    static constexpr int count = int(sizeof(T) / sizeof(C));
};

// Reads p_count reals, narrow or wide, into p_out.
void take_reals(ByteReader &r, bool p_wide, real_t *p_out, int64_t p_count) {
    // When real_t is float and the input is narrow, one memcpy copies the values. Otherwise each
    // value is read and converted, 8 bytes per value when wide and 4 when narrow. The caller must
    // already have checked that enough bytes remain.
    if (!p_wide && std::is_same_v<real_t, float>) {
        memcpy(p_out, r.buf, size_t(p_count) * sizeof(float));
        r.skip(int(p_count * int64_t(sizeof(float))));
        return;
    }
    for (int64_t i = 0; i < p_count; i++) {
        p_out[i] = p_wide ? real_t(r.take<double>()) : real_t(r.take<float>());
    }
}

template <typename T>
Error encode_real_math(const Variant &p_value, ByteWriter &w, const EncodeContext &) {
    // The header never carries the wide flag, because every component is written as a 4-byte
    // float.
    w.put_u32(uint32_t(p_value.get_type()));
    const T value = p_value;
    real_t reals[Components<T, real_t>::count];
    memcpy(reals, &value, sizeof(T));
    for (real_t component : reals) {
        const float narrow = float(component); // The math types are single-precision.
        w.put(&narrow, 4);
    }
    return OK;
}

template <typename T>
Error decode_real_math(ByteReader &r, uint32_t p_flags, const DecodeContext &, Variant &r_value) {
    constexpr int count = Components<T, real_t>::count;
    const bool wide = p_flags & ENCODED_WIDE;
    // Bytes needed depend on the flag. Transform2D has 6 components, so it needs 24 bytes narrow
    // or 48 wide.
    const int64_t needed = int64_t(count) * (wide ? 8 : 4);
    MARSHALL_CHECK(r.len < needed, vformat("(size_t)len < sizeof(%s) * %d", wide ? "double" : "float", count),
                   ERR_INVALID_DATA);
    real_t reals[count];
    take_reals(r, wide, reals, count);
    T value;
    // Components are copied back in storage order, matching how encode_real_math read them out.
    memcpy(&value, reals, sizeof(T));
    r_value = value;
    return OK;
}

// Integer vectors and Color: 32-bit components, no wide form.
template <typename T, typename C>
Error encode_words(const Variant &p_value, ByteWriter &w, const EncodeContext &) {
    // The raw bytes of T, four-byte components and no wide form, are written as they are.
    w.put_u32(uint32_t(p_value.get_type()));
    const T value = p_value;
    w.put(&value, int(sizeof(T)));
    return OK;
}

template <typename T, typename C>
Error decode_words(ByteReader &r, uint32_t, const DecodeContext &, Variant &r_value) {
    constexpr int count = Components<T, C>::count;
    // Rect2i has 4 components, so 16 bytes must remain. A Color needs the same 16.
    MARSHALL_CHECK(r.len < count * 4, vformat("len < 4 * %d", count), ERR_INVALID_DATA);
    T value;
    memcpy(&value, r.buf, sizeof(T));
    r.skip(int(sizeof(T)));
    r_value = value;
    return OK;
}

// ---------------------------------------------------------------------------
// Scalars, text and handles

Error encode_nil(const Variant &, ByteWriter &w, const EncodeContext &) {
    // Nil is a header with no payload.
    w.put_u32(Variant::NIL);
    return OK;
}
Error decode_nil(ByteReader &, uint32_t, const DecodeContext &, Variant &r_value) {
    r_value = Variant();
    return OK;
}

Error encode_bool(const Variant &p_value, ByteWriter &w, const EncodeContext &) {
    w.put_u32(Variant::BOOL);
    // The value is stored as a 4-byte word of 1 or 0.
    w.put_u32(bool(p_value) ? 1 : 0);
    return OK;
}
Error decode_bool(ByteReader &r, uint32_t, const DecodeContext &, Variant &r_value) {
    const int len = r.len;
    ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
    // Any nonzero word decodes as true.
    r_value = r.take<uint32_t>() != 0;
    return OK;
}

Error encode_int(const Variant &p_value, ByteWriter &w, const EncodeContext &) {
    const int64_t value = p_value;
    // The narrow form is used when the value survives a round trip through int32. -5 takes 8 bytes
    // with its header; 3000000000 wraps in int32, so it takes the 12-byte wide form.
    if (value != int64_t(int32_t(value))) {
        w.put_u32(Variant::INT | ENCODED_WIDE);
        w.put_u64(uint64_t(value));
    } else {
        w.put_u32(Variant::INT);
        w.put_u32(uint32_t(int32_t(value)));
    }
    return OK;
}
Error decode_int(ByteReader &r, uint32_t p_flags, const DecodeContext &, Variant &r_value) {
    const int len = r.len;
    if (p_flags & ENCODED_WIDE) {
        ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
        r_value = r.take<int64_t>();
    } else {
        ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
        // The narrow value is sign-extended to 64 bits.
        r_value = int64_t(r.take<int32_t>());
    }
    return OK;
}

Error encode_float(const Variant &p_value, ByteWriter &w, const EncodeContext &) {
    const double value = p_value;
    const float narrow = float(value);
    // NaN never equals itself, so it always takes the wide form.
    if (double(narrow) != value) {
        w.put_u32(Variant::FLOAT | ENCODED_WIDE);
        w.put(&value, 8);
    } else {
        w.put_u32(Variant::FLOAT);
        w.put(&narrow, 4);
    }
    return OK;
}
Error decode_float(ByteReader &r, uint32_t p_flags, const DecodeContext &, Variant &r_value) {
    const int len = r.len;
    if (p_flags & ENCODED_WIDE) {
        ERR_FAIL_COND_V((size_t)len < sizeof(double), ERR_INVALID_DATA);
        r_value = r.take<double>();
    } else {
        ERR_FAIL_COND_V((size_t)len < sizeof(float), ERR_INVALID_DATA);
        r_value = double(r.take<float>());
    }
    return OK;
}

Error encode_string(const Variant &p_value, ByteWriter &w, const EncodeContext &) {
    // Serves both STRING and STRING_NAME. The header takes the value's own type, so the decoder
    // picks decode_string_name for the latter.
    w.put_u32(uint32_t(p_value.get_type()));
    w.put_padded_string(p_value.operator String());
    return OK;
}
Error decode_string(ByteReader &r, uint32_t, const DecodeContext &, Variant &r_value) {
    String text;
    const Error err = read_padded_string(r, text);
    if (err == OK) {
        r_value = text;
    }
    return err;
}
Error decode_string_name(ByteReader &r, uint32_t, const DecodeContext &, Variant &r_value) {
    String text;
    const Error err = read_padded_string(r, text);
    if (err == OK) {
        r_value = StringName(text);
    }
    return err;
}

// Layout: header, name count with the top marker bit, subname count, flags word, then each name
// and each subname as a padded string.
Error encode_node_path(const Variant &p_value, ByteWriter &w, const EncodeContext &) {
    const NodePath path = p_value;
    w.put_u32(Variant::NODE_PATH);
    w.put_u32(NODE_PATH_NEW_FORMAT | uint32_t(path.get_name_count()));
    w.put_u32(uint32_t(path.get_subname_count()));
    w.put_u32(path.is_absolute() ? NODE_PATH_FLAG_ABSOLUTE : 0);
    for (int i = 0; i < path.get_name_count(); i++) {
        w.put_padded_string(String(path.get_name(i)));
    }
    for (int i = 0; i < path.get_subname_count(); i++) {
        w.put_padded_string(String(path.get_subname(i)));
    }
    return OK;
}
Error decode_node_path(ByteReader &r, uint32_t, const DecodeContext &, Variant &r_value) {
    int len = r.len;
    ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
    uint32_t first;
    // Peeks at the first word, so nothing is consumed until both the marker check and the 12-byte
    // check pass.
    memcpy(&first, r.buf, 4);
    if (!(first & NODE_PATH_NEW_FORMAT)) {
        ERR_FAIL_V(ERR_INVALID_DATA); // The layout without the marker is not read.
    }
    ERR_FAIL_COND_V(len < 12, ERR_INVALID_DATA);
    r.skip(4);
    const uint32_t name_count = first & COUNT_MASK;
    uint32_t subname_count = r.take<uint32_t>();
    const uint32_t flags = r.take<uint32_t>();
    // With the property flag, one more string follows and is read as a subname.
    if (flags & NODE_PATH_FLAG_PROPERTY) {
        subname_count++;
    }
    // Counts are not trusted for sizing: every name needs at least 4 bytes,
    // so hostile counts fail on the input's end.
    Vector<StringName> names;
    Vector<StringName> subnames;
    // The sum is taken in 64 bits, so two large 32-bit counts cannot wrap to a small total.
    const uint64_t total = uint64_t(name_count) + subname_count;
    for (uint64_t i = 0; i < total; i++) {
        String text;
        const Error err = read_padded_string(r, text);
        if (err != OK) {
            return err;
        }
        (i < name_count ? names : subnames).push_back(StringName(text));
    }
    r_value = NodePath(names, subnames, flags & NODE_PATH_FLAG_ABSOLUTE);
    return OK;
}

Error encode_rid(const Variant &p_value, ByteWriter &w, const EncodeContext &) {
    w.put_u32(Variant::RID);
    // Only the 64-bit id is written.
    w.put_u64(p_value.operator ::RID().get_id());
    return OK;
}
Error decode_rid(ByteReader &r, uint32_t, const DecodeContext &, Variant &r_value) {
    const int len = r.len;
    ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
    r_value = ::RID::from_uint64(r.take<uint64_t>());
    return OK;
}

// Writes the header only. The callable's target is not encoded, and decoding gives an empty
// Callable.
Error encode_callable(const Variant &, ByteWriter &w, const EncodeContext &) {
    w.put_u32(Variant::CALLABLE);
    return OK;
}
Error decode_callable(ByteReader &, uint32_t, const DecodeContext &, Variant &r_value) {
    r_value = Callable();
    return OK;
}

// Writes the signal name as a padded string followed by the 64-bit ID of the owning object.
// decode_signal reads them in this order.
Error encode_signal(const Variant &p_value, ByteWriter &w, const EncodeContext &) {
    const Signal signal = p_value;
    w.put_u32(Variant::SIGNAL);
    w.put_padded_string(String(signal.get_name()));
    w.put_u64(uint64_t(signal.get_object_id()));
    return OK;
}
Error decode_signal(ByteReader &r, uint32_t, const DecodeContext &, Variant &r_value) {
    String name;
    const Error err = read_padded_string(r, name);
    if (err != OK) {
        return err;
    }
    const int len = r.len;
    ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
    r_value = Signal(ObjectID(r.take<uint64_t>()), StringName(name));
    return OK;
}

// ---------------------------------------------------------------------------
// Objects

Error encode_object_properties(Object *p_object, ByteWriter &w, const EncodeContext &p_ctx) {
    List<PropertyInfo> properties;
    p_object->get_property_list(&properties);
    uint32_t stored = 0;
    for (const PropertyInfo &info : properties) {
        if (info.usage & PROPERTY_USAGE_STORAGE) {
            stored++;
        }
    }
    w.put_u32(stored);
    for (const PropertyInfo &info : properties) {
        if (!(info.usage & PROPERTY_USAGE_STORAGE)) {
            continue;
        }
        w.put_padded_string(String(info.name));
        Variant value;
        if (info.name == CoreStringNames::get_singleton()->script) {
            const Variant script = p_object->get_script();
            if (script.get_validated_object()) {
                const String path = script_path_of(script);
                ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE,
                                    "Failed to encode a path to a custom script.");
                value = path;
            }
        } else {
            value = p_object->get(info.name);
        }
        const Error err = encode_nested(value, w, p_ctx);
        if (err != OK) {
            return err;
        }
    }
    return OK;
}

Error encode_object(const Variant &p_value, ByteWriter &w, const EncodeContext &p_ctx) {
    Object *obj = p_value.get_validated_object();
    // A null or freed object is written as a plain NIL header, so it decodes as nil rather than as
    // an object.
    if (!obj) {
        w.put_u32(Variant::NIL);
        return OK;
    }
    if (!p_ctx.full_objects) {
        // By ID: the object-as-ID flag plus the 64-bit instance ID. No class or properties are
        // written.
        w.put_u32(Variant::OBJECT | ENCODED_OBJECT_AS_ID);
        w.put_u64(uint64_t(obj->get_instance_id()));
        return OK;
    }
    w.put_u32(Variant::OBJECT);
    // The decoder rebuilds the object through ClassDB, so only classes it can instantiate are
    // encoded in full.
    ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), ERR_INVALID_PARAMETER);
    w.put_padded_string(obj->get_class());
    return encode_object_properties(obj, w, p_ctx);
}

// Needs no allow_objects, because it never creates the object. A null ID gives a null object
// value; any other ID gives a new EncodedObjectAsID holding that ID.
Error decode_object_as_id(ByteReader &r, Variant &r_value) {
    const int len = r.len;
    ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
    const ObjectID id(r.take<uint64_t>());
    if (id.is_null()) {
        r_value = Variant(static_cast<Object *>(nullptr));
        return OK;
    }
    Ref<EncodedObjectAsID> placeholder;
    placeholder.instantiate();
    placeholder->set_object_id(id);
    r_value = placeholder;
    return OK;
}

Error set_decoded_property(Object *p_object, const String &p_name, const Variant &p_value) {
    // Every property except a non-nil "script" is set directly. A nil script value comes from an
    // object that had no script.
    if (p_name != "script" || p_value.get_type() == Variant::NIL) {
        p_object->set(StringName(p_name), p_value);
        return OK;
    }
    ERR_FAIL_COND_V_MSG(p_value.get_type() != Variant::STRING, ERR_INVALID_DATA,
                        "Invalid value for \"script\" property, expected script path as String.");
    const Ref<Script> script = load_script(p_value, FUNCTION_STR, __LINE__);
    if (script.is_null()) {
        return ERR_INVALID_DATA;
    }
    p_object->set_script(script);
    return OK;
}

// A negative count runs the loop zero times. Decoding stops at the first failing property, and
// properties already set stay on the object.
Error decode_object_properties(ByteReader &r, Object *p_object, const DecodeContext &p_ctx) {
    const int len = r.len;
    ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
    const int32_t count = r.take<int32_t>();
    for (int32_t i = 0; i < count; i++) {
        String name;
        Error err = read_padded_string(r, name);
        if (err != OK) {
            return err;
        }
        Variant value;
        err = decode_nested(r, value, p_ctx);
        if (err != OK) {
            return err;
        }
        err = set_decoded_property(p_object, name, value);
        if (err != OK) {
            return err;
        }
    }
    return OK;
}

Error decode_object(ByteReader &r, uint32_t p_flags, const DecodeContext &p_ctx, Variant &r_value) {
    // The ID form is checked before allow_objects, so IDs are always accepted.
    if (p_flags & ENCODED_OBJECT_AS_ID) {
        return decode_object_as_id(r, r_value);
    }
    const bool p_allow_objects = p_ctx.allow_objects;
    ERR_FAIL_COND_V(!p_allow_objects, ERR_UNAUTHORIZED);
    String str;
    Error err = read_padded_string(r, str);
    if (err != OK) {
        return err;
    }
    // An empty class name decodes as a null object.
    if (str.is_empty()) {
        r_value = Variant(static_cast<Object *>(nullptr));
        return OK;
    }
    ERR_FAIL_COND_V(!ClassDB::can_instantiate(str), ERR_INVALID_DATA);
    Object *obj = ClassDB::instantiate(str);
    ERR_FAIL_NULL_V(obj, ERR_UNAVAILABLE);
    // A counted object is owned by the value under construction while its
    // properties are set; any other one is ours until it is handed over.
    Variant holder;
    // The Ref holds a counted object during property setting, so the object lives while setters
    // run. On failure it is released with the holder, while an uncounted object is deleted
    // directly.
    if (RefCounted *counted = Object::cast_to<RefCounted>(obj)) {
        holder = Ref<RefCounted>(counted);
    }
    err = decode_object_properties(r, obj, p_ctx);
    if (err != OK) {
        if (!obj->is_ref_counted()) {
            memdelete(obj);
        }
        return err;
    }
    // A counted object is returned through the holder's reference rather than as a raw pointer.
    r_value = obj->is_ref_counted() ? holder : Variant(obj);
    return OK;
}

// ---------------------------------------------------------------------------
// Containers

Error encode_dictionary(const Variant &p_value, ByteWriter &w, const EncodeContext &p_ctx) {
    const Dictionary dict = p_value;
    const ContainerType key = dict.get_key_type();
    const ContainerType value = dict.get_value_type();
    const Variant key_script = dict.get_typed_key_script();
    const Variant value_script = dict.get_typed_value_script();
    const uint32_t key_kind = element_kind_of(key.builtin_type, key.class_name, key_script, p_ctx.full_objects);
    const uint32_t value_kind = element_kind_of(value.builtin_type, value.class_name, value_script, p_ctx.full_objects);
    w.put_u32(Variant::DICTIONARY | key_kind << KEY_KIND_SHIFT | value_kind << VALUE_KIND_SHIFT);
    Error err = write_element_type(w, key.builtin_type, key.class_name, key_script, p_ctx.full_objects);
    if (err != OK) {
        return err;
    }
    err = write_element_type(w, value.builtin_type, value.class_name, value_script, p_ctx.full_objects);
    if (err != OK) {
        return err;
    }
    // The count is cut to 31 bits, matching the mask on read.
    w.put_u32(uint32_t(dict.size()) & COUNT_MASK);
    for (const KeyValue<Variant, Variant> &kv : dict) {
        err = encode_nested(kv.key, w, p_ctx);
        if (err != OK) {
            return err;
        }
        err = encode_nested(kv.value, w, p_ctx);
        if (err != OK) {
            return err;
        }
    }
    return OK;
}

Error decode_dictionary(ByteReader &r, uint32_t p_flags, const DecodeContext &p_ctx, Variant &r_value) {
    ElementType key_type;
    ElementType value_type;
    // Bits 16 and 17 hold the key kind, and bits 18 and 19 hold the value kind.
    Error err = read_element_type(r, (p_flags >> KEY_KIND_SHIFT) & 3, p_ctx, key_type);
    if (err != OK) {
        return err;
    }
    err = read_element_type(r, (p_flags >> VALUE_KIND_SHIFT) & 3, p_ctx, value_type);
    if (err != OK) {
        return err;
    }
    const int len = r.len;
    ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
    const uint32_t count = r.take<uint32_t>() & COUNT_MASK;
    Dictionary dict;
    // The dictionary is typed only if at least one side is typed. An untyped dictionary stays
    // plain.
    if (key_type.type != Variant::NIL || value_type.type != Variant::NIL) {
        dict.set_typed(key_type.type, key_type.class_name, key_type.script, value_type.type, value_type.class_name,
                       value_type.script);
    }
    // The count is not used to reserve space, so a count larger than the input fails when the
    // input runs out. A repeated key keeps the value decoded last.
    for (uint32_t i = 0; i < count; i++) {
        Variant key;
        Variant value;
        err = decode_nested(r, key, p_ctx);
        ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
        err = decode_nested(r, value, p_ctx);
        ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
        dict.set(key, value);
    }
    r_value = dict;
    return OK;
}

// An array has a single element kind, placed in the key position of the header. The rest of the
// layout matches the dictionary: type record, count, then elements.
Error encode_array(const Variant &p_value, ByteWriter &w, const EncodeContext &p_ctx) {
    const Array array = p_value;
    const Variant script = array.get_typed_script();
    const Variant::Type type = Variant::Type(array.get_typed_builtin());
    const StringName class_name = array.get_typed_class_name();
    const uint32_t kind = element_kind_of(type, class_name, script, p_ctx.full_objects);
    w.put_u32(Variant::ARRAY | kind << KEY_KIND_SHIFT);
    Error err = write_element_type(w, type, class_name, script, p_ctx.full_objects);
    if (err != OK) {
        return err;
    }
    w.put_u32(uint32_t(array.size()) & COUNT_MASK);
    for (int i = 0; i < array.size(); i++) {
        err = encode_nested(array[i], w, p_ctx);
        if (err != OK) {
            return err;
        }
    }
    return OK;
}

Error decode_array(ByteReader &r, uint32_t p_flags, const DecodeContext &p_ctx, Variant &r_value) {
    ElementType element_type;
    Error err = read_element_type(r, (p_flags >> KEY_KIND_SHIFT) & 3, p_ctx, element_type);
    if (err != OK) {
        return err;
    }
    const int len = r.len;
    ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
    const uint32_t count = r.take<uint32_t>() & COUNT_MASK;
    Array array;
    if (element_type.type != Variant::NIL) {
        array.set_typed(element_type.type, element_type.class_name, element_type.script);
    }
    // Every element takes at least 4 bytes: a count the input cannot hold
    // fails on its end without a huge allocation first.
    const uint32_t presized = MIN(count, uint32_t(r.len / 4));
    array.resize(int(presized));
    for (uint32_t i = 0; i < count; i++) {
        Variant element;
        err = decode_nested(r, element, p_ctx);
        ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
        // Slots inside the presized part are overwritten; elements beyond it are appended.
        if (i < presized) {
            array.set(int(i), element);
        } else {
            array.push_back(element);
        }
    }
    r_value = array;
    return OK;
}

// ---------------------------------------------------------------------------
// Packed arrays

Error encode_byte_array(const Variant &p_value, ByteWriter &w, const EncodeContext &) {
    const PackedByteArray bytes = p_value;
    w.put_u32(Variant::PACKED_BYTE_ARRAY);
    w.put_u32(uint32_t(bytes.size()));
    w.put(bytes.ptr(), int(bytes.size()));
    w.put_zeros(padding_of(bytes.size()));
    return OK;
}
Error decode_byte_array(ByteReader &r, uint32_t, const DecodeContext &, Variant &r_value) {
    const int len = r.len;
    ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
    const int32_t count = r.take<int32_t>();
    // Only the data bytes must be present. The padding may be cut off; see skip_at_most.
    MARSHALL_CHECK(count < 0 || count > r.len, "count < 0 || count > len", ERR_INVALID_DATA);
    PackedByteArray bytes;
    bytes.resize(count);
    if (count) {
        memcpy(bytes.ptrw(), r.buf, size_t(count));
    }
    // The padding counts as used even when the input ends before it.
    r.skip_at_most(count + padding_of(count), count + padding_of(count));
    r_value = bytes;
    return OK;
}

// Each length word counts the terminating zero. The string bytes are followed by that zero and
// then padding. "ab" gives size 3: 2 bytes, then 1 + 1 zeros, for 8 bytes including the length.
Error encode_string_array(const Variant &p_value, ByteWriter &w, const EncodeContext &) {
    const PackedStringArray strings = p_value;
    w.put_u32(Variant::PACKED_STRING_ARRAY);
    w.put_u32(uint32_t(strings.size()));
    for (const String &s : strings) {
        const CharString utf8 = s.utf8();
        const int size = utf8.length() + 1; // With the terminating zero.
        w.put_u32(uint32_t(size));
        w.put(utf8.get_data(), size - 1);
        w.put_zeros(1 + padding_of(size));
    }
    return OK;
}
Error decode_string_array(ByteReader &r, uint32_t, const DecodeContext &, Variant &r_value) {
    const int len = r.len;
    ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
    // A negative count reads nothing. Otherwise each string's own length check bounds the loop,
    // since every string needs at least 4 bytes.
    const int32_t count = r.take<int32_t>();
    PackedStringArray strings;
    for (int32_t i = 0; i < count; i++) {
        String text;
        const Error err = read_padded_string(r, text);
        if (err != OK) {
            return err;
        }
        strings.push_back(text);
    }
    r_value = strings;
    return OK;
}

// Packed arrays of fixed-size elements. The texts are those of the checks.
struct PackedLimits {
    const char *element_size;
    const char *size_check;
};

// Component is the unit Components divides T into. real marks types that have a wide double form;
// Color uses float components and has none.
template <typename T>
struct PackedElement {
    using Component = T;
    static constexpr bool real = false;
};
template <>
struct PackedElement<Vector2> {
    using Component = real_t;
    static constexpr bool real = true;
};
template <>
struct PackedElement<Vector3> {
    using Component = real_t;
    static constexpr bool real = true;
};
template <>
struct PackedElement<Vector4> {
    using Component = real_t;
    static constexpr bool real = true;
};
template <>
struct PackedElement<Color> {
    using Component = float;
    static constexpr bool real = false;
};

template <typename T, Variant::Type TYPE>
Error encode_packed(const Variant &p_value, ByteWriter &w, const EncodeContext &) {
    // Real element types are copied as raw bytes, so the format's narrow floats require real_t to
    // be float. The header never carries the wide flag.
    static_assert(!PackedElement<T>::real || std::is_same_v<real_t, float>, "Real elements are written narrow.");
    const Vector<T> elements = p_value;
    w.put_u32(TYPE);
    w.put_u32(uint32_t(elements.size()));
    w.put(elements.ptr(), int(elements.size() * int64_t(sizeof(T))));
    return OK;
}

template <typename T, Variant::Type TYPE>
Error decode_packed(ByteReader &r, uint32_t p_flags, const DecodeContext &, Variant &r_value,
                    const PackedLimits &p_narrow, const PackedLimits &p_wide) {
    using C = typename PackedElement<T>::Component;
    constexpr int components = Components<T, C>::count;
    const bool wide = PackedElement<T>::real && (p_flags & ENCODED_WIDE);
    const PackedLimits &limits = wide ? p_wide : p_narrow;
    // The narrow size is sizeof(T) and the wide size is 8 bytes per component. A wide
    // PackedVector3Array element takes 24 bytes, so 100 elements need 2400.
    const int32_t element_size = int32_t(wide ? components * 8 : int(sizeof(T)));

    const int len = r.len;
    ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
    const int32_t count = r.take<int32_t>();
    // Keeps count * element_size within int32, so the byte count passed to skip cannot overflow.
    MARSHALL_CHECK(count < 0 || count > 2147483647 / element_size,
                   vformat("((int32_t)(count)) < 0 || ((int32_t)(%s)) <= 0 || ((int32_t)(count)) > 2147483647 / "
                           "((int32_t)(%s))",
                           limits.element_size, limits.element_size),
                   ERR_INVALID_DATA);
    // Computed in 64 bits and compared against the bytes that remain after the count word.
    MARSHALL_CHECK(int64_t(count) * element_size > r.len, limits.size_check, ERR_INVALID_DATA);
    Vector<T> elements;
    elements.resize(count);
    if (wide) {
        // Wide input is read as doubles and converted to real_t component by component, straight
        // into the element storage.
        take_reals(r, true, reinterpret_cast<real_t *>(elements.ptrw()), int64_t(count) * components);
    } else if (count > 0) {
        memcpy(elements.ptrw(), r.buf, size_t(count) * sizeof(T));
        r.skip(count * element_size);
    }
    r_value = elements;
    return OK;
}

// Each specialization gives one packed type a decode with the table's signature, with its own
// error texts bound in.
template <typename T, Variant::Type TYPE>
struct PackedCodec;

// Defines a PackedCodec specialization whose decode binds that type's narrow and wide error texts
// and calls decode_packed.
#define MARSHALL_PACKED_CODEC(m_type, m_enum, m_size, m_check, m_wide_size, m_wide_check)                              \
    template <>                                                                                                        \
    struct PackedCodec<m_type, Variant::m_enum> {                                                                      \
        static Error decode(ByteReader &r, uint32_t p_flags, const DecodeContext &p_ctx, Variant &r_value) {           \
            static constexpr PackedLimits narrow = {m_size, m_check};                                                  \
            static constexpr PackedLimits wide = {m_wide_size, m_wide_check};                                          \
            return decode_packed<m_type, Variant::m_enum>(r, p_flags, p_ctx, r_value, narrow, wide);                   \
        }                                                                                                              \
    };

// Integer and float arrays have no wide form, so both text sets are the same.
MARSHALL_PACKED_CODEC(int32_t, PACKED_INT32_ARRAY, "4", "count < 0 || count * 4 > len", "4",
                      "count < 0 || count * 4 > len")
MARSHALL_PACKED_CODEC(int64_t, PACKED_INT64_ARRAY, "8", "count < 0 || count * 8 > len", "8",
                      "count < 0 || count * 8 > len")
MARSHALL_PACKED_CODEC(float, PACKED_FLOAT32_ARRAY, "4", "count < 0 || count * 4 > len", "4",
                      "count < 0 || count * 4 > len")
MARSHALL_PACKED_CODEC(double, PACKED_FLOAT64_ARRAY, "8", "count < 0 || count * 8 > len", "8",
                      "count < 0 || count * 8 > len")
MARSHALL_PACKED_CODEC(Vector2, PACKED_VECTOR2_ARRAY, "sizeof(float) * 2",
                      "count < 0 || count * sizeof(float) * 2 > (size_t)len", "sizeof(double) * 2",
                      "count < 0 || count * sizeof(double) * 2 > (size_t)len")
MARSHALL_PACKED_CODEC(Vector3, PACKED_VECTOR3_ARRAY, "sizeof(float) * 3",
                      "count < 0 || count * sizeof(float) * 3 > (size_t)len", "sizeof(double) * 3",
                      "count < 0 || count * sizeof(double) * 3 > (size_t)len")
MARSHALL_PACKED_CODEC(Color, PACKED_COLOR_ARRAY, "4 * 4", "count < 0 || count * 4 * 4 > len", "4 * 4",
                      "count < 0 || count * 4 * 4 > len")
MARSHALL_PACKED_CODEC(Vector4, PACKED_VECTOR4_ARRAY, "sizeof(float) * 4",
                      "count < 0 || count * sizeof(float) * 4 > (size_t)len", "sizeof(double) * 4",
                      "count < 0 || count * sizeof(double) * 4 > (size_t)len")

#undef MARSHALL_PACKED_CODEC

// ---------------------------------------------------------------------------
// One row per type, in type-number order.

struct TypeCodec {
    Variant::Type type;
    Error (*encode)(const Variant &p_value, ByteWriter &w, const EncodeContext &p_ctx);
    Error (*decode)(ByteReader &r, uint32_t p_flags, const DecodeContext &p_ctx, Variant &r_value);
};

// A table row built from encode_packed and the matching PackedCodec decode.
#define MARSHALL_PACKED_ROW(m_type, m_enum)                                                                            \
    { Variant::m_enum, &encode_packed<m_type, Variant::m_enum>, &PackedCodec<m_type, Variant::m_enum>::decode }

// Indexed directly by type number in both entry points. The assertions below check that there is
// one row per type and that the rows are in type order.
constexpr TypeCodec type_codecs[] = {
    {Variant::NIL, &encode_nil, &decode_nil},
    {Variant::BOOL, &encode_bool, &decode_bool},
    {Variant::INT, &encode_int, &decode_int},
    {Variant::FLOAT, &encode_float, &decode_float},
    {Variant::STRING, &encode_string, &decode_string},
    {Variant::VECTOR2, &encode_real_math<Vector2>, &decode_real_math<Vector2>},
    {Variant::VECTOR2I, &encode_words<Vector2i, int32_t>, &decode_words<Vector2i, int32_t>},
    {Variant::RECT2, &encode_real_math<Rect2>, &decode_real_math<Rect2>},
    {Variant::RECT2I, &encode_words<Rect2i, int32_t>, &decode_words<Rect2i, int32_t>},
    {Variant::VECTOR3, &encode_real_math<Vector3>, &decode_real_math<Vector3>},
    {Variant::VECTOR3I, &encode_words<Vector3i, int32_t>, &decode_words<Vector3i, int32_t>},
    {Variant::TRANSFORM2D, &encode_real_math<Transform2D>, &decode_real_math<Transform2D>},
    {Variant::VECTOR4, &encode_real_math<Vector4>, &decode_real_math<Vector4>},
    {Variant::VECTOR4I, &encode_words<Vector4i, int32_t>, &decode_words<Vector4i, int32_t>},
    {Variant::PLANE, &encode_real_math<Plane>, &decode_real_math<Plane>},
    {Variant::QUATERNION, &encode_real_math<Quaternion>, &decode_real_math<Quaternion>},
    {Variant::AABB, &encode_real_math<::AABB>, &decode_real_math<::AABB>},
    {Variant::BASIS, &encode_real_math<Basis>, &decode_real_math<Basis>},
    {Variant::TRANSFORM3D, &encode_real_math<Transform3D>, &decode_real_math<Transform3D>},
    {Variant::PROJECTION, &encode_real_math<Projection>, &decode_real_math<Projection>},
    {Variant::COLOR, &encode_words<Color, float>, &decode_words<Color, float>},
    {Variant::STRING_NAME, &encode_string, &decode_string_name},
    {Variant::NODE_PATH, &encode_node_path, &decode_node_path},
    {Variant::RID, &encode_rid, &decode_rid},
    {Variant::OBJECT, &encode_object, &decode_object},
    {Variant::CALLABLE, &encode_callable, &decode_callable},
    {Variant::SIGNAL, &encode_signal, &decode_signal},
    {Variant::DICTIONARY, &encode_dictionary, &decode_dictionary},
    {Variant::ARRAY, &encode_array, &decode_array},
    {Variant::PACKED_BYTE_ARRAY, &encode_byte_array, &decode_byte_array},
    MARSHALL_PACKED_ROW(int32_t, PACKED_INT32_ARRAY),
    MARSHALL_PACKED_ROW(int64_t, PACKED_INT64_ARRAY),
    MARSHALL_PACKED_ROW(float, PACKED_FLOAT32_ARRAY),
    MARSHALL_PACKED_ROW(double, PACKED_FLOAT64_ARRAY),
    {Variant::PACKED_STRING_ARRAY, &encode_string_array, &decode_string_array},
    MARSHALL_PACKED_ROW(Vector2, PACKED_VECTOR2_ARRAY),
    MARSHALL_PACKED_ROW(Vector3, PACKED_VECTOR3_ARRAY),
    MARSHALL_PACKED_ROW(Color, PACKED_COLOR_ARRAY),
    MARSHALL_PACKED_ROW(Vector4, PACKED_VECTOR4_ARRAY),
};
static_assert(std::size(type_codecs) == Variant::VARIANT_MAX, "One codec per Variant type.");

#undef MARSHALL_PACKED_ROW

// Evaluated at compile time. A row out of order would send values to the wrong codec.
constexpr bool codec_rows_in_type_order() {
    for (int i = 0; i < Variant::VARIANT_MAX; i++) {
        if (type_codecs[i].type != i) {
            return false;
        }
    }
    return true;
}
static_assert(codec_rows_in_type_order(), "Codec rows follow the type numbers.");

} // namespace

// Stops at a nesting depth above MAX_RECURSION_DEPTH. A null r_buffer only measures. r_len
// receives the bytes written or needed, always a multiple of four on success.
Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects, int p_depth) {
    ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY,
                        "Potential infinite recursion detected. Bailing.");
    // ByteWriter appends at r_len, so it must start from zero here.
    r_len = 0;
    const int type = p_variant.get_type();
    ERR_FAIL_INDEX_V(type, Variant::VARIANT_MAX, ERR_BUG);
    ByteWriter writer(r_buffer, r_len);
    return type_codecs[type].encode(p_variant, writer, EncodeContext{p_full_objects, p_depth});
}

// p_allow_objects controls full objects and script loading at every depth. r_variant is assigned
// only on success, while r_len, if given, is set even on failure.
Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_objects,
                     int p_depth) {
    ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Variant is too deep. Bailing.");
    const int len = p_len;
    ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
    ByteReader reader{p_buffer, p_len};
    const uint32_t header = reader.take<uint32_t>();
    // Only the low byte picks the codec. Bits 8 to 15 and 20 to 31 are not examined.
    ERR_FAIL_COND_V((header & 0xFF) >= Variant::VARIANT_MAX, ERR_INVALID_DATA);
    // Only bits 16 to 19 reach the codecs, which hold the wide flag, the object-as-ID flag and the
    // container kinds.
    const uint32_t flags = header & 0xF0000;
    if (r_len) {
        *r_len = 4;
    }
    Variant value;
    // The reader is already past the header, and the codec adds its payload to used.
    const Error err = type_codecs[header & 0xFF].decode(reader, flags, DecodeContext{p_allow_objects, p_depth}, value);
    if (r_len) {
        *r_len = reader.used;
    }
    if (err != OK) {
        return err;
    }
    r_variant = value;
    return OK;
}
