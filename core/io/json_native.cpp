#include "core/io/json.h"

#include "core/core_string_names.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/vformat.h"

#include <cstring>
#include <iterator>
#include <limits>

// The mapping of engine values onto plain JSON values: tagged strings for
// scalars, {"type", "args"} dictionaries for the rest, objects by class name
// and stored properties.

// The count check of the math types, whose expected count is a table value.
#define JSON_NATIVE_COUNT_CHECK(m_count)                                                                               \
    if (unlikely(args.size() != (m_count))) {                                                                          \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                                             \
                         vformat("Condition \"args.size() != (%d)\" is true. Returning: Variant()", m_count));         \
        return Variant();                                                                                              \
    } else                                                                                                             \
        ((void)0)

namespace {

// Keys of the tagged dictionaries; `_to_native` looks up the same text with literal strings.
const char *const JSON_TYPE = "type";
const char *const JSON_ARGS = "args";
const char *const JSON_PROPS = "props";

// Tagged scalars, in the order the decoder tests their prefixes.
struct JsonScalarPrefix {
    const char *prefix;
    Variant::Type type;
};
// No prefix here begins another: "s:" cannot match "sn:foo" because its second character is 'n',
// not ':'. So the first match found is the only possible match.
constexpr JsonScalarPrefix json_scalar_prefixes[] = {
    {"i:", Variant::INT},          {"f:", Variant::FLOAT},      {"s:", Variant::STRING},
    {"sn:", Variant::STRING_NAME}, {"np:", Variant::NODE_PATH},
};

// Math types as "args" lists. The component order is the storage order for
// every type but Basis (and the basis of Transform3D), which is written by
// columns.
struct JsonMathRow {
    // `count` is the exact length of "args". `integer` selects the `int32_t` path instead of
    // `real_t`, and the values are written as JSON integers.
    Variant::Type type;
    int count;
    bool integer;
};
// Holds 16 rows, one for each type from `VECTOR2` to `COLOR`.
constexpr JsonMathRow json_math_rows[] = {
    {Variant::VECTOR2, 2, false},     {Variant::VECTOR2I, 2, true},      {Variant::RECT2, 4, false},
    {Variant::RECT2I, 4, true},       {Variant::VECTOR3, 3, false},      {Variant::VECTOR3I, 3, true},
    {Variant::TRANSFORM2D, 6, false}, {Variant::VECTOR4, 4, false},      {Variant::VECTOR4I, 4, true},
    {Variant::PLANE, 4, false},       {Variant::QUATERNION, 4, false},   {Variant::AABB, 6, false},
    {Variant::BASIS, 9, false},       {Variant::TRANSFORM3D, 12, false}, {Variant::PROJECTION, 16, false},
    {Variant::COLOR, 4, false},
};
// Checks only the row count against the enum span, not that every type in that span has a row.
static_assert(std::size(json_math_rows) == Variant::COLOR - Variant::VECTOR2 + 1, "One row per math type.");

// Linear search. It returns `nullptr` for every type outside the table, and `_from_native` then
// tries the packed arrays.
const JsonMathRow *json_math_row(Variant::Type p_type) {
    for (const JsonMathRow &row : json_math_rows) {
        if (row.type == p_type) {
            return &row;
        }
    }
    return nullptr;
}

// Flat components of a math value, in "args" order.
template <typename T, typename C>
void json_copy_components(const Variant &p_value, C *r_out) {
    // Converts the Variant to `T` and copies its raw bytes. `r_out` must have room for `sizeof(T)`
    // bytes, e.g. 4 `int32_t` for `Rect2i` or 16 `real_t` for `Projection`.
    const T value = p_value;
    memcpy(r_out, &value, sizeof(T));
}

// Basis rows to the column order of "args", and back.
void json_basis_to_columns(const real_t *p_rows, real_t *r_columns) {
    // Transposes a 3x3 block: the row-major entry (r, c) goes to index c*3+r. For example,
    // `p_rows[1]` (row 0, column 1) lands in `r_columns[3]`.
    for (int c = 0; c < 3; c++) {
        for (int r = 0; r < 3; r++) {
            r_columns[c * 3 + r] = p_rows[r * 3 + c];
        }
    }
}

// Flattens one math value into the `count` numbers of its "args" list, in the order
// `json_math_value` expects back.
Array json_math_args(const Variant &p_value, const JsonMathRow &p_row) {
    Array args;
    if (p_row.integer) {
        // Four slots are enough: `Rect2i` and `Vector4i` are the largest integer types.
        int32_t ints[4];
        switch (p_row.type) {
            case Variant::VECTOR2I:
                json_copy_components<Vector2i>(p_value, ints);
                break;
            case Variant::RECT2I:
                json_copy_components<Rect2i>(p_value, ints);
                break;
            case Variant::VECTOR3I:
                json_copy_components<Vector3i>(p_value, ints);
                break;
            // `Vector4i` is the only integer row not named above.
            default:
                json_copy_components<Vector4i>(p_value, ints);
                break;
        }
        for (int i = 0; i < p_row.count; i++) {
            args.push_back(int64_t(ints[i]));
        }
        return args;
    }
    // Sixteen slots cover `Projection`, the largest real type.
    real_t reals[16];
    switch (p_row.type) {
        case Variant::VECTOR2:
            json_copy_components<Vector2>(p_value, reals);
            break;
        case Variant::RECT2:
            json_copy_components<Rect2>(p_value, reals);
            break;
        case Variant::VECTOR3:
            json_copy_components<Vector3>(p_value, reals);
            break;
        case Variant::TRANSFORM2D:
            json_copy_components<Transform2D>(p_value, reals);
            break;
        case Variant::VECTOR4:
            json_copy_components<Vector4>(p_value, reals);
            break;
        case Variant::PLANE:
            json_copy_components<Plane>(p_value, reals);
            break;
        case Variant::QUATERNION:
            json_copy_components<Quaternion>(p_value, reals);
            break;
        case Variant::AABB:
            json_copy_components<::AABB>(p_value, reals);
            break;
        case Variant::BASIS: {
            real_t rows[9];
            json_copy_components<Basis>(p_value, rows);
            json_basis_to_columns(rows, reals);
        } break;
        // The raw layout is 9 basis numbers by rows, then 3 origin numbers. Only the basis is
        // transposed; the origin keeps indices 9 to 11.
        case Variant::TRANSFORM3D: {
            real_t rows[12];
            json_copy_components<Transform3D>(p_value, rows);
            json_basis_to_columns(rows, reals);
            reals[9] = rows[9];
            reals[10] = rows[10];
            reals[11] = rows[11];
        } break;
        case Variant::PROJECTION:
            json_copy_components<Projection>(p_value, reals);
            break;
        // `COLOR` is the only real row left. Its components are `float` whatever `real_t` is, so
        // they are read into a `float` buffer before widening.
        default: {
            float floats[4];
            json_copy_components<Color>(p_value, floats);
            for (int i = 0; i < 4; i++) {
                reals[i] = floats[i];
            }
        } break;
    }
    for (int i = 0; i < p_row.count; i++) {
        args.push_back(double(reals[i]));
    }
    return args;
}

// Inverse of `json_copy_components`: overwrites a default-constructed `T` with `sizeof(T)` bytes
// taken from `p_components`.
template <typename T, typename C>
Variant json_build(const C *p_components) {
    T value;
    memcpy(static_cast<void *>(&value), p_components, sizeof(T));
    return value;
}

// Reads exactly `p_row.count` args. The caller must have checked `p_args.size()` against that
// count, since nothing here bounds the index.
Variant json_math_value(const Array &p_args, const JsonMathRow &p_row) {
    if (p_row.integer) {
        int32_t ints[4];
        for (int i = 0; i < p_row.count; i++) {
            ints[i] = int32_t(p_args[i]);
        }
        switch (p_row.type) {
            case Variant::VECTOR2I:
                return json_build<Vector2i>(ints);
            case Variant::RECT2I:
                return json_build<Rect2i>(ints);
            case Variant::VECTOR3I:
                return json_build<Vector3i>(ints);
            default:
                return json_build<Vector4i>(ints);
        }
    }
    real_t reals[16];
    for (int i = 0; i < p_row.count; i++) {
        // Each arg is converted to `float` first, then to `real_t`.
        reals[i] = real_t(float(p_args[i]));
    }
    real_t rows[12];
    switch (p_row.type) {
        case Variant::VECTOR2:
            return json_build<Vector2>(reals);
        case Variant::RECT2:
            return json_build<Rect2>(reals);
        case Variant::VECTOR3:
            return json_build<Vector3>(reals);
        case Variant::TRANSFORM2D:
            return json_build<Transform2D>(reals);
        case Variant::VECTOR4:
            return json_build<Vector4>(reals);
        case Variant::PLANE:
            return json_build<Plane>(reals);
        case Variant::QUATERNION:
            return json_build<Quaternion>(reals);
        case Variant::AABB:
            return json_build<::AABB>(reals);
        case Variant::BASIS:
            json_basis_to_columns(reals, rows); // The transposition is its own inverse.
            return json_build<Basis>(rows);
        case Variant::TRANSFORM3D:
            // Same layout as the encoder: transpose the first nine numbers, then copy the origin
            // through unchanged.
            json_basis_to_columns(reals, rows);
            rows[9] = reals[9];
            rows[10] = reals[10];
            rows[11] = reals[11];
            return json_build<Transform3D>(rows);
        case Variant::PROJECTION:
            return json_build<Projection>(reals);
        default: {
            float floats[4] = {float(reals[0]), float(reals[1]), float(reals[2]), float(reals[3])};
            return json_build<Color>(floats);
        }
    }
}

// Returns an empty string when the Variant holds no live `Script`.
String json_script_path(const Variant &p_script) {
    const Script *script = Object::cast_to<Script>(p_script.get_validated_object());
    return script ? script->get_path() : String();
}

bool _encode_container_type(Dictionary &r_dict, const String &p_key, const ContainerType &p_type,
                            const Variant &p_script, bool p_full_objects) {
    if (p_type.builtin_type == Variant::NIL) {
        return true;
    }
    if (p_script.get_validated_object()) {
        ERR_FAIL_COND_V(!p_full_objects, false);
        const String path = json_script_path(p_script);
        ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), false,
                            "Failed to encode a path to a custom script for a container type.");
        r_dict[p_key] = path;
        return true;
    }
    if (p_type.class_name != StringName()) {
        ERR_FAIL_COND_V(!p_full_objects, false);
        r_dict[p_key] = String(p_type.class_name);
        return true;
    }
    r_dict[p_key] = Variant::get_type_name(p_type.builtin_type);
    return true;
}

// Decoded type of one container side. `NIL` means untyped; `class_name` and `script` are set only
// for object types.
struct JsonContainerType {
    Variant::Type type = Variant::NIL;
    StringName class_name;
    Variant script;
};

bool _decode_container_type(const Dictionary &p_dict, const String &p_key, JsonContainerType &r_type,
                            bool p_allow_objects) {
    if (!p_dict.has(p_key)) {
        return true;
    }
    const String type_name = p_dict[p_key];
    const Variant::Type builtin = Variant::get_type_by_name(type_name);
    if (builtin < Variant::VARIANT_MAX && builtin != Variant::OBJECT) {
        r_type.type = builtin;
        return true;
    }
    if (ClassDB::class_exists(type_name)) {
        ERR_FAIL_COND_V(!p_allow_objects, false);
        r_type.type = Variant::OBJECT;
        r_type.class_name = type_name;
        return true;
    }
    if (!type_name.begins_with("res://")) {
        ERR_FAIL_V_MSG(false, vformat("Invalid type \"%s\".", type_name));
    }
    ERR_FAIL_COND_V(!p_allow_objects, false);
    ERR_FAIL_COND_V_MSG(!ResourceLoadHooks::exists(type_name, "Script"), false,
                        vformat("Invalid script path \"%s\".", type_name));
    const Ref<Script> script = ResourceLoadHooks::load(type_name, "Script");
    ERR_FAIL_COND_V_MSG(script.is_null(), false, vformat("Can't load script at path \"%s\".", type_name));
    r_type.type = Variant::OBJECT;
    r_type.class_name = script->get_instance_base_type();
    r_type.script = script;
    return true;
}

// One arg per element, pushed as a Variant of the element's own type.
template <typename T>
Array json_packed_args(const Vector<T> &p_values) {
    Array args;
    for (const T &value : p_values) {
        args.push_back(value);
    }
    return args;
}

// Each element is copied out as `N` consecutive `real_t`. For example, Vector2s (1, 2) and (3, 4)
// become [1, 2, 3, 4].
template <typename T, int N>
Array json_packed_flat_args(const Variant &p_value) {
    const Vector<T> values = p_value;
    Array args;
    for (const T &value : values) {
        real_t components[N];
        memcpy(components, &value, sizeof(components));
        for (real_t component : components) {
            args.push_back(double(component));
        }
    }
    return args;
}

// Each arg is converted to `C` and then to `T`. For bytes that is `int64_t` to `uint8_t`, so 300
// becomes 44.
template <typename T, typename C>
Vector<T> json_packed_from_args(const Array &p_args) {
    Vector<T> values;
    values.resize(p_args.size());
    T *out = values.ptrw();
    for (int i = 0; i < p_args.size(); i++) {
        out[i] = T(C(p_args[i]));
    }
    return values;
}

// Builds `size / N` elements. The callers first reject lengths that are not a multiple of `N`, so
// no trailing args are dropped.
template <typename T, int N>
Vector<T> json_packed_flat_from_args(const Array &p_args) {
    Vector<T> values;
    values.resize(p_args.size() / N);
    T *out = values.ptrw();
    for (int i = 0; i < values.size(); i++) {
        real_t components[N];
        for (int c = 0; c < N; c++) {
            components[c] = real_t(float(p_args[i * N + c]));
        }
        memcpy(static_cast<void *>(&out[i]), components, sizeof(components));
    }
    return values;
}

// The "type" tag is the packed type's own name. Elements with several components are flattened
// into one "args" list.
Variant json_encode_packed(const Variant &p_value) {
    Dictionary ret;
    ret[JSON_TYPE] = Variant::get_type_name(p_value.get_type());
    switch (p_value.get_type()) {
        case Variant::PACKED_BYTE_ARRAY: {
            Array args;
            // Bytes are written as integers, one arg per byte.
            for (uint8_t byte : PackedByteArray(p_value)) {
                args.push_back(int64_t(byte));
            }
            ret[JSON_ARGS] = args;
        } break;
        case Variant::PACKED_INT32_ARRAY:
            ret[JSON_ARGS] = json_packed_args(PackedInt32Array(p_value));
            break;
        case Variant::PACKED_INT64_ARRAY:
            ret[JSON_ARGS] = json_packed_args(PackedInt64Array(p_value));
            break;
        case Variant::PACKED_FLOAT32_ARRAY:
            ret[JSON_ARGS] = json_packed_args(PackedFloat32Array(p_value));
            break;
        case Variant::PACKED_FLOAT64_ARRAY:
            ret[JSON_ARGS] = json_packed_args(PackedFloat64Array(p_value));
            break;
        case Variant::PACKED_STRING_ARRAY:
            ret[JSON_ARGS] = json_packed_args(PackedStringArray(p_value));
            break;
        case Variant::PACKED_VECTOR2_ARRAY:
            ret[JSON_ARGS] = json_packed_flat_args<Vector2, 2>(p_value);
            break;
        case Variant::PACKED_VECTOR3_ARRAY:
            ret[JSON_ARGS] = json_packed_flat_args<Vector3, 3>(p_value);
            break;
        case Variant::PACKED_COLOR_ARRAY: {
            Array args;
            for (const Color &c : PackedColorArray(p_value)) {
                // Color components are written in r, g, b, a order, matching the decoder's
                // constructor arguments.
                for (float component : {c.r, c.g, c.b, c.a}) {
                    args.push_back(double(component));
                }
            }
            ret[JSON_ARGS] = args;
        } break;
        // Every packed type not named above is encoded as `Vector4` elements.
        default:
            ret[JSON_ARGS] = json_packed_flat_args<Vector4, 4>(p_value);
            break;
    }
    return ret;
}

// Reverses `json_encode_packed`. Any type not named here is decoded as `Vector4` elements.
Variant json_decode_packed(Variant::Type p_type, const Array &args) {
    switch (p_type) {
        case Variant::PACKED_BYTE_ARRAY:
            return json_packed_from_args<uint8_t, int64_t>(args);
        case Variant::PACKED_INT32_ARRAY:
            return json_packed_from_args<int32_t, int64_t>(args);
        case Variant::PACKED_INT64_ARRAY:
            return json_packed_from_args<int64_t, int64_t>(args);
        case Variant::PACKED_FLOAT32_ARRAY:
            return json_packed_from_args<float, double>(args);
        case Variant::PACKED_FLOAT64_ARRAY:
            return json_packed_from_args<double, double>(args);
        case Variant::PACKED_STRING_ARRAY:
            return json_packed_from_args<String, String>(args);
        case Variant::PACKED_VECTOR2_ARRAY:
            // The flat list must split evenly, e.g. 5 args for Vector2 elements fail with null.
            ERR_FAIL_COND_V(args.size() % (2) != 0, Variant());
            return json_packed_flat_from_args<Vector2, 2>(args);
        case Variant::PACKED_VECTOR3_ARRAY:
            ERR_FAIL_COND_V(args.size() % (3) != 0, Variant());
            return json_packed_flat_from_args<Vector3, 3>(args);
        case Variant::PACKED_COLOR_ARRAY: {
            ERR_FAIL_COND_V(args.size() % (4) != 0, Variant());
            PackedColorArray colors;
            colors.resize(args.size() / 4);
            Color *out = colors.ptrw();
            for (int i = 0; i < colors.size(); i++) {
                out[i] =
                    Color(float(args[i * 4]), float(args[i * 4 + 1]), float(args[i * 4 + 2]), float(args[i * 4 + 3]));
            }
            return colors;
        }
        default:
            ERR_FAIL_COND_V(args.size() % (4) != 0, Variant());
            return json_packed_flat_from_args<Vector4, 4>(args);
    }
}

// Counts every type from `PACKED_BYTE_ARRAY` up to the end of the enum as packed.
bool json_is_packed(Variant::Type p_type) {
    return p_type >= Variant::PACKED_BYTE_ARRAY && p_type < Variant::VARIANT_MAX;
}

Ref<Script> json_load_script(const String &p_path) {
    ERR_FAIL_COND_V_MSG(p_path.is_empty() || !p_path.begins_with("res://") ||
                            !ResourceLoadHooks::exists(p_path, "Script"),
                        Ref<Script>(), vformat("Invalid script path \"%s\".", p_path));
    const Ref<Script> script = ResourceLoadHooks::load(p_path, "Script");
    ERR_FAIL_COND_V_MSG(script.is_null(), Ref<Script>(), vformat("Can't load script at path \"%s\".", p_path));
    return script;
}

} // namespace

// Recurses with `p_depth + 1` into containers and object properties. Past `MAX_RECURSION_DEPTH`,
// objects become null while containers keep their tag with an empty "args".
Variant JSON::_from_native(const Variant &p_variant, bool p_full_objects, int p_depth) {
    const Variant::Type type = p_variant.get_type();
    switch (type) {
        case Variant::NIL:
        case Variant::BOOL:
            return p_variant;
        case Variant::INT:
            // The integer's string form after its prefix, e.g. 42 becomes "i:42".
            return "i:" + String(p_variant);
        case Variant::FLOAT:
            // The decoder treats "inf", "-inf" and "nan" after "f:" as special values before
            // parsing a number.
            return "f:" + String(p_variant);
        case Variant::STRING:
            return "s:" + String(p_variant);
        case Variant::STRING_NAME:
            return "sn:" + String(p_variant);
        case Variant::NODE_PATH:
            return "np:" + String(p_variant);
        // These keep only their type, and `_to_native` rebuilds them as empty values.
        case Variant::RID:
        case Variant::CALLABLE:
        case Variant::SIGNAL: {
            Dictionary ret;
            ret[JSON_TYPE] = Variant::get_type_name(type);
            return ret;
        }
        case Variant::OBJECT: {
            // Objects need `p_full_objects`; otherwise the result is null with an error.
            ERR_FAIL_COND_V(!p_full_objects, Variant());
            ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");
            const Object *obj = p_variant.get_validated_object();
            // A null or freed object encodes as JSON null.
            if (!obj) {
                return Variant();
            }
            // Only instantiable classes are written, since `_to_native` must create them by class
            // name.
            ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), Variant());
            List<PropertyInfo> properties;
            obj->get_property_list(&properties);
            Array props;
            for (const PropertyInfo &info : properties) {
                // Only properties with `PROPERTY_USAGE_STORAGE` are kept.
                if (!(info.usage & PROPERTY_USAGE_STORAGE)) {
                    continue;
                }
                Variant value;
                if (info.name == CoreStringNames::get_singleton()->script) {
                    const Variant script = obj->get_script();
                    if (script.get_validated_object()) {
                        const String path = json_script_path(script);
                        ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), Variant(),
                                            "Failed to encode a path to a custom script.");
                        value = path;
                    }
                } else {
                    value = obj->get(info.name);
                }
                // Properties are flat name/value pairs. Nested values always allow objects,
                // whatever `p_full_objects` was.
                props.push_back(String(info.name));
                props.push_back(_from_native(value, true, p_depth + 1));
            }
            Dictionary ret;
            ret[JSON_TYPE] = obj->get_class();
            ret[JSON_PROPS] = props;
            return ret;
        }
        case Variant::DICTIONARY: {
            const Dictionary dict = p_variant;
            Dictionary ret;
            ret[JSON_TYPE] = Variant::get_type_name(type);
            // If either side of the dictionary cannot be encoded, the whole dictionary becomes
            // null.
            if (!_encode_container_type(ret, "key_type", dict.get_key_type(), dict.get_typed_key_script(),
                                        p_full_objects) ||
                !_encode_container_type(ret, "value_type", dict.get_value_type(), dict.get_typed_value_script(),
                                        p_full_objects)) {
                return Variant();
            }
            Array args;
            // `args` is stored before it is filled. The dictionary holds the same `Array`, so the
            // `push_back` calls below appear in `ret`.
            ret[JSON_ARGS] = args;
            ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");
            // Keys are encoded too, so non-string keys survive. Pairs are flattened key, value,
            // key, value.
            for (const KeyValue<Variant, Variant> &kv : dict) {
                args.push_back(_from_native(kv.key, p_full_objects, p_depth + 1));
                args.push_back(_from_native(kv.value, p_full_objects, p_depth + 1));
            }
            return ret;
        }
        // An untyped array becomes a plain JSON array. A typed one is wrapped in a tagged
        // dictionary with "elem_type".
        case Variant::ARRAY: {
            const Array array = p_variant;
            Array args;
            // `ret` shares `args`, as in the dictionary case, so the element loop fills whichever
            // form was chosen.
            Variant ret = args;
            if (array.is_typed()) {
                Dictionary typed;
                typed[JSON_TYPE] = Variant::get_type_name(type);
                if (!_encode_container_type(typed, "elem_type", array.get_element_type(), array.get_typed_script(),
                                            p_full_objects)) {
                    return Variant();
                }
                typed[JSON_ARGS] = args;
                ret = typed;
            }
            ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");
            for (int i = 0; i < array.size(); i++) {
                args.push_back(_from_native(array[i], p_full_objects, p_depth + 1));
            }
            return ret;
        }
        default:
            break;
    }
    // Math types are tried before packed arrays, and anything matching neither is an error.
    if (const JsonMathRow *row = json_math_row(type)) {
        Dictionary ret;
        ret[JSON_TYPE] = Variant::get_type_name(type);
        ret[JSON_ARGS] = json_math_args(p_variant, *row);
        return ret;
    }
    if (json_is_packed(type)) {
        return json_encode_packed(p_variant);
    }
    ERR_FAIL_V_MSG(Variant(), vformat("Unhandled Variant type \"%s\".", Variant::get_type_name(type)));
}

namespace {

// The first matching prefix is stripped by its length. For example, "sn:foo" skips 3 characters
// and gives the `StringName` "foo".
Variant json_decode_scalar(const String &p_text) {
    for (const JsonScalarPrefix &row : json_scalar_prefixes) {
        if (!p_text.begins_with(row.prefix)) {
            continue;
        }
        const String rest = p_text.substr(int(strlen(row.prefix)));
        switch (row.type) {
            case Variant::INT:
                return rest.to_int();
            case Variant::FLOAT:
                // These words are matched before `to_float`, so infinities and NaN come back as
                // real special values.
                if (rest == "inf") {
                    return std::numeric_limits<double>::infinity();
                }
                if (rest == "-inf") {
                    return -std::numeric_limits<double>::infinity();
                }
                if (rest == "nan") {
                    return std::numeric_limits<double>::quiet_NaN();
                }
                return rest.to_float();
            case Variant::STRING:
                return rest;
            case Variant::STRING_NAME:
                return StringName(rest);
            default:
                return NodePath(rest);
        }
    }
    // A string without a known prefix, even a plain one, decodes to null with an error.
    ERR_FAIL_V_MSG(Variant(), "Invalid string, the type prefix is not recognized.");
}

} // namespace

// JSON null and bool pass through. Strings are tagged scalars, and plain arrays become untyped
// arrays. A dictionary is dispatched on its "type" tag. Any other JSON type, such as a bare
// number, is rejected, because numbers must arrive as "i:" or "f:" strings.
Variant JSON::_to_native(const Variant &p_json, bool p_allow_objects, int p_depth) {
    switch (p_json.get_type()) {
        case Variant::NIL:
        case Variant::BOOL:
            return p_json;
        case Variant::STRING:
            return json_decode_scalar(p_json);
        case Variant::ARRAY: {
            ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Array(), "Variant is too deep. Bailing.");
            const Array source = p_json;
            Array ret;
            ret.resize(source.size());
            for (int i = 0; i < source.size(); i++) {
                ret[i] = _to_native(source[i], p_allow_objects, p_depth + 1);
            }
            return ret;
        }
        case Variant::DICTIONARY:
            break;
        default:
            ERR_FAIL_V_MSG(Variant(), vformat("Variant type \"%s\" is not JSON-compliant.",
                                              Variant::get_type_name(p_json.get_type())));
    }

    const Dictionary dict = p_json;
    // Every dictionary must carry a tag; a bare JSON object is rejected.
    ERR_FAIL_COND_V(!dict.has("type"), Variant());
    const String type_name = dict["type"];
    // A name that is not a builtin type reaches `VARIANT_MAX` below and is tried as a class name.
    const Variant::Type type = Variant::get_type_by_name(type_name);

    switch (type) {
        case Variant::NIL:
        case Variant::BOOL:
            // Null and bool have plain JSON forms, so a tagged dictionary for them is invalid
            // input.
            ERR_FAIL_V_MSG(Variant(),
                           vformat("Unexpected \"%s\": Variant type \"%s\" is JSON-compliant.", "type", type_name));
        case Variant::INT:
        case Variant::FLOAT:
        case Variant::STRING:
        case Variant::STRING_NAME:
        case Variant::NODE_PATH:
            // These types must arrive as prefixed strings, never as tagged dictionaries.
            ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" must be represented as a string.",
                                              "type", type_name));
        case Variant::RID:
            return ::RID();
        case Variant::CALLABLE:
            return Callable();
        case Variant::SIGNAL:
            return Signal();
        case Variant::DICTIONARY: {
            ERR_FAIL_COND_V(!dict.has("args"), Variant());
            const Array args = dict["args"];
            // Keys and values alternate, so the length must be even.
            ERR_FAIL_COND_V(args.size() % (2) != 0, Variant());
            JsonContainerType key_type;
            JsonContainerType value_type;
            if (!_decode_container_type(dict, "key_type", key_type, p_allow_objects) ||
                !_decode_container_type(dict, "value_type", value_type, p_allow_objects)) {
                return Variant();
            }
            Dictionary ret;
            // Types are applied only if at least one side is typed, before any element is
            // inserted.
            if (key_type.type != Variant::NIL || value_type.type != Variant::NIL) {
                ret.set_typed(key_type.type, key_type.class_name, key_type.script, value_type.type,
                              value_type.class_name, value_type.script);
            }
            // When too deep, the typed but empty dictionary is returned with an error.
            ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");
            for (int i = 0; i < args.size() / 2; i++) {
                // Both key and value are decoded from their tagged forms.
                ret[_to_native(args[i * 2], p_allow_objects, p_depth + 1)] =
                    _to_native(args[i * 2 + 1], p_allow_objects, p_depth + 1);
            }
            return ret;
        }
        case Variant::ARRAY: {
            ERR_FAIL_COND_V(!dict.has("args"), Variant());
            const Array args = dict["args"];
            JsonContainerType elem_type;
            if (!_decode_container_type(dict, "elem_type", elem_type, p_allow_objects)) {
                return Variant();
            }
            Array ret;
            if (elem_type.type != Variant::NIL) {
                ret.set_typed(elem_type.type, elem_type.class_name, elem_type.script);
            }
            ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");
            ret.resize(args.size());
            for (int i = 0; i < args.size(); i++) {
                ret[i] = _to_native(args[i], p_allow_objects, p_depth + 1);
            }
            return ret;
        }
        case Variant::OBJECT:
        case Variant::VARIANT_MAX:
            break;
        default: {
            ERR_FAIL_COND_V(!dict.has("args"), Variant());
            const Array args = dict["args"];
            if (const JsonMathRow *row = json_math_row(type)) {
                // The arg count must equal the table count, e.g. a Vector3 with 2 args gives null
                // with an error.
                JSON_NATIVE_COUNT_CHECK(row->count);
                return json_math_value(args, *row);
            }
            // Every remaining builtin type is packed, per `json_is_packed`.
            return json_decode_packed(type, args);
        }
    }

    // Objects: the tag is a class name.
    if (!ClassDB::class_exists(type_name)) {
        // The tag is neither a builtin type nor a registered class.
        ERR_FAIL_V_MSG(Variant(), vformat("Invalid type \"%s\".", type_name));
    }
    // Objects need `p_allow_objects`. Nested property values are then always decoded with objects
    // allowed.
    ERR_FAIL_COND_V(!p_allow_objects, Variant());
    ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");
    ERR_FAIL_COND_V(!dict.has("props"), Variant());
    const Array props = dict["props"];
    ERR_FAIL_COND_V(props.size() % 2 != 0, Variant());
    // The class must be instantiable, the same rule the encoder enforces.
    ERR_FAIL_COND_V(!ClassDB::can_instantiate(dict["type"]), Variant());
    Object *obj = ClassDB::instantiate(type_name);
    ERR_FAIL_NULL_V(obj, Variant());
    // Held from the start, so that setters and scripts see an owned object.
    const Variant ret = obj;
    // Properties are applied in stored order, each value decoded before it is set.
    for (int i = 0; i < props.size() / 2; i++) {
        const StringName name = props[i * 2];
        const Variant value = _to_native(props[i * 2 + 1], true, p_depth + 1);
        if (name == CoreStringNames::get_singleton()->script && value.get_type() != Variant::NIL) {
            const Ref<Script> script = json_load_script(value);
            if (script.is_null()) {
                // On failure a plain object is deleted here. A ref-counted one is left to the
                // reference held by `ret`.
                if (!obj->is_ref_counted()) {
                    memdelete(obj);
                }
                return Variant();
            }
            obj->set_script(script);
        } else {
            obj->set(name, value);
        }
    }
    return ret;
}
