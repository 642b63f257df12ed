/*
 * Turns a Variant into text, one branch per Variant type, appending everything to one output
 * String. VariantWriter::write writes scalars and math types as constructor-style text through
 * TextBuilder, whose helpers format 32-bit and 64-bit numbers. For objects, dictionaries and
 * arrays it calls itself with a depth one higher, and a depth above MAX_WRITE_DEPTH stops the
 * descent. Resources, and scripts that type a container, become the caller's callback text or a
 * Resource(...) reference to their file. write_to_string clears the output and starts at depth 0.
 */
#include "core/variant/variant_writer.h"

#include "core/crypto/crypto_core.h"
#include "core/io/resource.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/templates/sort_array.h"
#include "core/variant/variant_internal.h"

#include <cmath>

namespace variant_writer_detail {

// A container or object whose depth is above this is written as null, {} or [] instead, so a
// self-containing value still ends; depth 101 is the first to be cut.
constexpr int MAX_WRITE_DEPTH = 100;

// A 32-bit component: zero of either sign is "0"; nothing is appended.
String real_text(float p_value, bool p_compat) {
    // -0.0 compares equal to 0.0, so both signs print as "0".
    if (p_value == 0.0f) {
        return "0";
    }
    // Only negative infinity in compat mode gets this word; positive infinity and, outside compat
    // mode, negative infinity go to num_scientific.
    if (p_compat && std::isinf(p_value) && p_value < 0) {
        return "inf_neg";
    }
    if (std::isnan(p_value)) {
        return "nan";
    }
    return String::num_scientific(p_value);
}

// A 64-bit number with the 32-bit digits when it is exactly a 32-bit float.
String double_text(double p_value, bool p_compat) {
    if (p_value == 0.0) {
        return "0";
    }
    if (p_compat && std::isinf(p_value) && p_value < 0) {
        return "inf_neg";
    }
    // If narrowing to float loses nothing, the float is printed, giving the shorter 32-bit digits:
    // 0.5 is exact in float and prints through the float path, while 0.1 as a double differs from
    // float(0.1) and keeps its double digits.
    const float narrowed = float(p_value);
    if (double(narrowed) == p_value) {
        return String::num_scientific(narrowed);
    }
    return String::num_scientific(p_value);
}

// Scans character by character and stops at the first match.
bool contains_char(const String &p_text, char32_t p_char) {
    for (int i = 0; i < p_text.length(); i++) {
        if (p_text[i] == p_char) {
            return true;
        }
    }
    return false;
}

// A FLOAT value: whole numbers get ".0" so that they read back as floats.
String float_value_text(double p_value, bool p_compat) {
    // Text that already has a point or exponent, or names inf, -inf or nan, is kept; digit-only
    // text gets ".0". For example, 0.0 and -0.0 give "0" from double_text and so become "0.0".
    String text = double_text(p_value, p_compat);
    if (text == "inf" || text == "-inf" || text == "nan" || contains_char(text, '.') || contains_char(text, 'e') ||
        contains_char(text, 'E')) {
        return text;
    }
    return text + ".0";
}

// Backslash and double quote only: line feeds stay raw.
String c_escape_multiline(const String &p_text) {
    // Used only for STRING values; StringName, NodePath and packed string elements use
    // variant_text::c_escape instead.
    String text;
    for (int i = 0; i < p_text.length(); i++) {
        const char32_t c = p_text[i];
        if (c == '\\') {
            text += "\\\\";
        } else if (c == '"') {
            text += "\\\"";
        } else {
            text += c;
        }
    }
    return text;
}

// Appends straight into the caller's String and buffers nothing, so text it writes and text that
// recursive write calls append to the same String stay in call order.
class TextBuilder {
    String &out;

public:
    explicit TextBuilder(String &r_out) : out(r_out) {}

    TextBuilder &operator<<(const String &p_text) {
        out += p_text;
        return *this;
    }
    TextBuilder &operator<<(const char *p_text) {
        out += p_text;
        return *this;
    }

    // "Name(" the numbers ")", separated by ", ".
    template <typename Each>
    void construct(const char *p_name, int p_count, Each p_each) {
        out += p_name;
        out += "(";
        // A count of 0 gives just "Name()", and a count of 1 has no separator.
        for (int i = 0; i < p_count; i++) {
            if (i > 0) {
                out += ", ";
            }
            out += p_each(i);
        }
        out += ")";
    }

    // Each component goes through real_text, so no ".0" is added to whole numbers here, unlike
    // FLOAT values.
    void reals(const char *p_name, const real_t *p_values, int p_count, bool p_compat) {
        construct(p_name, p_count, [&](int i) { return real_text(p_values[i], p_compat); });
    }

    // Integers are written in decimal with itos, with no compat handling.
    void ints(const char *p_name, const int32_t *p_values, int p_count) {
        construct(p_name, p_count, [&](int i) { return itos(p_values[i]); });
    }
};

// The components of a packed vector or colour array, element after element.
template <typename T, int N>
void write_packed_reals(TextBuilder &p_builder, const char *p_name, const Vector<T> &p_array, bool p_compat) {
    // The static_assert below only allows element types made of exactly N real_t components, so
    // the array is read as one flat run of size × N numbers; two Vector2 elements give four
    // numbers.
    const real_t *components = reinterpret_cast<const real_t *>(p_array.ptr());
    static_assert(sizeof(T) == sizeof(real_t) * N, "Packed element must be its components.");
    p_builder.reals(p_name, components, int(p_array.size()) * N, p_compat);
}

// The 9 numbers go out row-major, as rows[row][column] into row*3+column; index 1 holds rows[0][1]
// and index 3 holds rows[1][0].
void write_basis_numbers(const Basis &p_basis, real_t *r_numbers) {
    // Row by row: x.x, y.x, z.x, x.y, ... with x, y, z the columns.
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) {
            r_numbers[row * 3 + column] = p_basis.rows[row][column];
        }
    }
}

// A reference to a resource file, with its unique identifier when it has one.
String resource_reference_text(const String &p_path) {
    // An empty uid means no identifier is known, and only the escaped path is written.
    const String uid = ResourceLoadHooks::path_to_uid(p_path);
    if (uid.is_empty()) {
        return "Resource(\"" + p_path.c_escape_multiline() + "\")";
    }
    return "Resource(\"" + uid + "\", \"" + p_path.c_escape_multiline() + "\")";
}

// The callback's text for a resource, else a reference to its file; empty
// when neither has one.
String resource_text(const Ref<Resource> &p_resource, VariantWriter::ResourceToTextFunc p_encode_res_func,
                     void *p_encode_res_ud) {
    String text;
    // A null callback is skipped, and the file reference is tried instead.
    if (p_encode_res_func) {
        text = p_encode_res_func(p_encode_res_ud, p_resource);
    }
    // Empty callback text also falls back to the path, but only when get_path() reports a resource
    // file; otherwise the empty result goes back to the caller, which picks its own fallback.
    if (text.is_empty() && p_resource->get_path().is_resource_file()) {
        text = resource_reference_text(p_resource->get_path());
    }
    return text;
}

// The type text of one typed side of a container: its script, class or
// built-in type.
String container_side_text(Variant::Type p_type, const StringName &p_class_name, const Variant &p_script,
                           bool p_untyped_is_variant, VariantWriter::ResourceToTextFunc p_encode_res_func,
                           void *p_encode_res_ud, const char *p_script_failure) {
    // A script type comes first, then a class name, then the built-in type.
    if (Script *script = Object::cast_to<Script>(p_script.get_validated_object())) {
        const String text = resource_text(Ref<Resource>(script), p_encode_res_func, p_encode_res_ud);
        if (!text.is_empty()) {
            return text;
        }
        // A script with no text falls back to the class name after logging the caller's message.
        ERR_PRINT(p_script_failure);
        return String(p_class_name);
    }
    if (p_class_name != StringName()) {
        return String(p_class_name);
    }
    // Only dictionaries pass true here, so an untyped key or value side reads "Variant"; for
    // arrays NIL goes to get_type_name.
    if (p_type == Variant::NIL && p_untyped_is_variant) {
        return "Variant";
    }
    return Variant::get_type_name(p_type);
}

// A resource as the callback's text or a reference to its file; any other
// object (and a resource without either) as "Object(" the class name ","
// then each stored property as a quoted name, a colon and the value, ")" and
// a line feed.
void write_inline_object(const Variant &p_value, String &r_out, VariantWriter::ResourceToTextFunc p_encode_res_func,
                         void *p_encode_res_ud, int p_recursion_count, bool p_compat) {
    // A freed or absent object is written as null.
    Object *object = p_value.get_validated_object();
    if (object == nullptr) {
        r_out += "null";
        return;
    }
    // A resource that yields no text falls through to the generic Object(...) form below.
    if (object->has_ancestry(Object::ANCESTRAL_RESOURCE)) {
        const String text =
            resource_text(Ref<Resource>(static_cast<Resource *>(object)), p_encode_res_func, p_encode_res_ud);
        if (!text.is_empty()) {
            r_out += text;
            return;
        }
    }
    r_out += "Object(";
    r_out += String(object->get_class_name());
    r_out += ",";
    List<PropertyInfo> properties;
    object->get_property_list(&properties);
    bool first = true;
    for (const PropertyInfo &property : properties) {
        // Only properties whose usage has the storage or script-variable bit are written; the
        // others are skipped without a separator.
        if (!(property.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE))) {
            continue;
        }
        if (!first) {
            r_out += ",";
        }
        first = false;
        r_out += "\"" + property.name + "\":";
        // Each property value is written at depth + 1, so nested objects count toward
        // MAX_WRITE_DEPTH.
        VariantWriter::write(object->get(StringName(property.name)), r_out, p_encode_res_func, p_encode_res_ud,
                             p_recursion_count + 1, p_compat);
    }
    // The closing parenthesis is followed by a line feed, unlike every other form here.
    r_out += ")\n";
}

} // namespace variant_writer_detail

// Appends the text of p_variant to r_out without clearing it; p_recursion_count is the current
// depth, and p_compat changes infinity, byte array and related number formatting. Returns ERR_BUG
// only for an unknown type, in which case nothing is appended.
Error VariantWriter::write(const Variant &p_variant, String &r_out, ResourceToTextFunc p_encode_res_func,
                           void *p_encode_res_ud, int p_recursion_count, bool p_compat) {
    namespace detail = variant_writer_detail;
    // The builder and the nested calls below both append to r_out, so a partly written container
    // stays in order.
    detail::TextBuilder out(r_out);
    switch (p_variant.get_type()) {
        case Variant::NIL:
            out << "null";
            break;
        case Variant::BOOL:
            out << (bool(p_variant) ? "true" : "false");
            break;
        case Variant::INT:
            out << itos(int64_t(p_variant));
            break;
        case Variant::FLOAT:
            out << detail::float_value_text(double(p_variant), p_compat);
            break;
        case Variant::STRING:
            // Only backslash and double quote are escaped, so line feeds inside a string are
            // written raw.
            out << "\"" << detail::c_escape_multiline(*VariantInternal::get<String>(&p_variant)) << "\"";
            break;
        case Variant::VECTOR2:
            // Two numbers are read starting at the x member; the three- and four-component vectors
            // below do the same with 3 and 4.
            out.reals("Vector2", &VariantInternal::get<Vector2>(&p_variant)->x, 2, p_compat);
            break;
        case Variant::VECTOR2I:
            out.ints("Vector2i", &VariantInternal::get<Vector2i>(&p_variant)->x, 2);
            break;
        case Variant::RECT2: {
            const Rect2 &rect = *VariantInternal::get<Rect2>(&p_variant);
            // Order is position then size: x, y, width, height.
            const real_t numbers[] = {rect.position.x, rect.position.y, rect.size.x, rect.size.y};
            out.reals("Rect2", numbers, 4, p_compat);
        } break;
        case Variant::RECT2I: {
            const Rect2i &rect = *VariantInternal::get<Rect2i>(&p_variant);
            const int32_t numbers[] = {rect.position.x, rect.position.y, rect.size.x, rect.size.y};
            out.ints("Rect2i", numbers, 4);
        } break;
        case Variant::VECTOR3:
            out.reals("Vector3", &VariantInternal::get<Vector3>(&p_variant)->x, 3, p_compat);
            break;
        case Variant::VECTOR3I:
            out.ints("Vector3i", &VariantInternal::get<Vector3i>(&p_variant)->x, 3);
            break;
        case Variant::TRANSFORM2D: {
            const Transform2D &t = *VariantInternal::get<Transform2D>(&p_variant);
            // Column by column: the two basis columns, then the third column as the origin.
            const real_t numbers[] = {t.columns[0].x, t.columns[0].y, t.columns[1].x,
                                      t.columns[1].y, t.columns[2].x, t.columns[2].y};
            out.reals("Transform2D", numbers, 6, p_compat);
        } break;
        case Variant::VECTOR4:
            out.reals("Vector4", &VariantInternal::get<Vector4>(&p_variant)->x, 4, p_compat);
            break;
        case Variant::VECTOR4I:
            out.ints("Vector4i", &VariantInternal::get<Vector4i>(&p_variant)->x, 4);
            break;
        case Variant::PLANE: {
            const Plane &plane = *VariantInternal::get<Plane>(&p_variant);
            const real_t numbers[] = {plane.normal.x, plane.normal.y, plane.normal.z, plane.d};
            out.reals("Plane", numbers, 4, p_compat);
        } break;
        case Variant::QUATERNION: {
            const Quaternion &q = *VariantInternal::get<Quaternion>(&p_variant);
            const real_t numbers[] = {q.x, q.y, q.z, q.w};
            out.reals("Quaternion", numbers, 4, p_compat);
        } break;
        case Variant::AABB: {
            const ::AABB &aabb = *VariantInternal::get<::AABB>(&p_variant);
            const real_t numbers[] = {aabb.position.x, aabb.position.y, aabb.position.z,
                                      aabb.size.x,     aabb.size.y,     aabb.size.z};
            out.reals("AABB", numbers, 6, p_compat);
        } break;
        case Variant::BASIS: {
            // Basis writes 9 numbers row by row through write_basis_numbers.
            real_t numbers[9];
            detail::write_basis_numbers(*VariantInternal::get<Basis>(&p_variant), numbers);
            out.reals("Basis", numbers, 9, p_compat);
        } break;
        case Variant::TRANSFORM3D: {
            const Transform3D &t = *VariantInternal::get<Transform3D>(&p_variant);
            // The 9 basis numbers come first, then the origin in slots 9 to 11.
            real_t numbers[12];
            detail::write_basis_numbers(t.basis, numbers);
            numbers[9] = t.origin.x;
            numbers[10] = t.origin.y;
            numbers[11] = t.origin.z;
            out.reals("Transform3D", numbers, 12, p_compat);
        } break;
        case Variant::PROJECTION: {
            const Projection &p = *VariantInternal::get<Projection>(&p_variant);
            real_t numbers[16];
            // Column-major: column c fills slots c*4 to c*4+3, so column 1's y is slot 5.
            for (int column = 0; column < 4; column++) {
                numbers[column * 4] = p.columns[column].x;
                numbers[column * 4 + 1] = p.columns[column].y;
                numbers[column * 4 + 2] = p.columns[column].z;
                numbers[column * 4 + 3] = p.columns[column].w;
            }
            out.reals("Projection", numbers, 16, p_compat);
        } break;
        case Variant::COLOR: {
            const Color &c = *VariantInternal::get<Color>(&p_variant);
            const real_t numbers[] = {c.r, c.g, c.b, c.a};
            out.reals("Color", numbers, 4, p_compat);
        } break;
        case Variant::STRING_NAME:
            out << "&\"" << variant_text::c_escape(String(p_variant)) << "\"";
            break;
        case Variant::NODE_PATH:
            out << "NodePath(\"" << variant_text::c_escape(String(p_variant)) << "\")";
            break;
        case Variant::RID: {
            // Id 0 gives an empty RID(); other ids are cast to int64_t, so ids above INT64_MAX
            // print negative.
            const uint64_t id = VariantInternal::get<::RID>(&p_variant)->get_id();
            out << (id == 0 ? String("RID()") : "RID(" + itos(int64_t(id)) + ")");
        } break;
        case Variant::OBJECT:
            // At too great a depth the object is replaced by null and an error is logged.
            if (p_recursion_count > detail::MAX_WRITE_DEPTH) {
                ERR_PRINT("Max recursion reached");
                out << "null";
                break;
            }
            detail::write_inline_object(p_variant, r_out, p_encode_res_func, p_encode_res_ud, p_recursion_count,
                                        p_compat);
            break;
        case Variant::CALLABLE:
            // The callable's target is not written; every Callable, and likewise every Signal
            // below, gives an empty constructor.
            out << "Callable()";
            break;
        case Variant::SIGNAL:
            out << "Signal()";
            break;
        case Variant::DICTIONARY: {
            const Dictionary dictionary = p_variant;
            // Typed dictionaries wrap their body as Dictionary[Key, Value]( ... ), and the wrapper
            // is written even when the depth limit empties the body.
            const bool typed = dictionary.is_typed();
            if (typed) {
                out << "Dictionary["
                    << detail::container_side_text(
                           Variant::Type(dictionary.get_typed_key_builtin()), dictionary.get_typed_key_class_name(),
                           dictionary.get_typed_key_script(), true, p_encode_res_func, p_encode_res_ud,
                           "Failed to encode a path to a custom script for a dictionary key type.")
                    << ", "
                    << detail::container_side_text(
                           Variant::Type(dictionary.get_typed_value_builtin()), dictionary.get_typed_value_class_name(),
                           dictionary.get_typed_value_script(), true, p_encode_res_func, p_encode_res_ud,
                           "Failed to encode a path to a custom script for a dictionary value type.")
                    << "](";
            }
            // Past the depth limit the entries are dropped and only {} is written.
            if (p_recursion_count > detail::MAX_WRITE_DEPTH) {
                ERR_PRINT("Max recursion reached");
                out << "{}";
            } else {
                LocalVector<Variant> keys = dictionary.get_key_list();
                if (keys.is_empty()) {
                    out << "{}";
                } else {
                    // Keys are sorted with StringLikeVariantOrder, so the output does not depend
                    // on insertion order.
                    SortArray<Variant, StringLikeVariantOrder> sorter;
                    sorter.sort(keys.ptr(), keys.size());
                    out << "{\n";
                    for (uint32_t i = 0; i < keys.size(); i++) {
                        write(keys[i], r_out, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
                        out << ": ";
                        write(dictionary[keys[i]], r_out, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1,
                              p_compat);
                        // Each entry sits on its own line; every entry but the last ends with a
                        // comma, giving "{\n" k1: v1 ",\n" k2: v2 "\n}" for two keys.
                        out << (i + 1 < keys.size() ? ",\n" : "\n");
                    }
                    out << "}";
                }
            }
            if (typed) {
                out << ")";
            }
        } break;
        case Variant::ARRAY: {
            const Array array = p_variant;
            const bool typed = array.is_typed();
            // Typed arrays get Array[Type]( ... ) around the list; untyped arrays are written as
            // the bare list.
            if (typed) {
                out << "Array["
                    << detail::container_side_text(Variant::Type(array.get_typed_builtin()),
                                                   array.get_typed_class_name(), array.get_typed_script(), false,
                                                   p_encode_res_func, p_encode_res_ud,
                                                   "Failed to encode a path to a custom script for an array type.")
                    << "](";
            }
            // Past the depth limit the elements are dropped and only [] is written.
            if (p_recursion_count > detail::MAX_WRITE_DEPTH) {
                ERR_PRINT("Max recursion reached");
                out << "[]";
            } else {
                out << "[";
                // Elements sit on one line, separated by ", ", each written at depth + 1.
                for (int i = 0; i < array.size(); i++) {
                    if (i > 0) {
                        out << ", ";
                    }
                    write(array[i], r_out, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
                }
                out << "]";
            }
            if (typed) {
                out << ")";
            }
        } break;
        case Variant::PACKED_BYTE_ARRAY: {
            const Vector<uint8_t> bytes = p_variant;
            // Compat mode lists each byte in decimal; otherwise the bytes are written as one
            // quoted base64 string. An empty array gives PackedByteArray() in both modes.
            if (p_compat) {
                out.construct("PackedByteArray", int(bytes.size()), [&](int i) { return itos(bytes[i]); });
            } else if (bytes.is_empty()) {
                out << "PackedByteArray()";
            } else {
                out << "PackedByteArray(\"" << CryptoCore::b64_encode_str(bytes.ptr(), size_t(bytes.size())) << "\")";
            }
        } break;
        case Variant::PACKED_INT32_ARRAY: {
            const Vector<int32_t> numbers = p_variant;
            out.ints("PackedInt32Array", numbers.ptr(), int(numbers.size()));
        } break;
        case Variant::PACKED_INT64_ARRAY: {
            const Vector<int64_t> numbers = p_variant;
            // Written through construct with itos because ints only takes 32-bit values.
            out.construct("PackedInt64Array", int(numbers.size()), [&](int i) { return itos(numbers[i]); });
        } break;
        case Variant::PACKED_FLOAT32_ARRAY: {
            const Vector<float> numbers = p_variant;
            out.reals("PackedFloat32Array", numbers.ptr(), int(numbers.size()), p_compat);
        } break;
        case Variant::PACKED_FLOAT64_ARRAY: {
            const Vector<double> numbers = p_variant;
            // Uses double_text, not float_value_text, so whole numbers get no ".0".
            out.construct("PackedFloat64Array", int(numbers.size()),
                          [&](int i) { return detail::double_text(numbers[i], p_compat); });
        } break;
        case Variant::PACKED_STRING_ARRAY: {
            const Vector<String> strings = p_variant;
            out.construct("PackedStringArray", int(strings.size()),
                          [&](int i) { return "\"" + variant_text::c_escape(strings[i]) + "\""; });
        } break;
        case Variant::PACKED_VECTOR2_ARRAY:
            // The packed vector and colour arrays are written as a flat list of components with no
            // grouping per element.
            detail::write_packed_reals<Vector2, 2>(out, "PackedVector2Array", p_variant, p_compat);
            break;
        case Variant::PACKED_VECTOR3_ARRAY:
            detail::write_packed_reals<Vector3, 3>(out, "PackedVector3Array", p_variant, p_compat);
            break;
        case Variant::PACKED_COLOR_ARRAY:
            detail::write_packed_reals<Color, 4>(out, "PackedColorArray", p_variant, p_compat);
            break;
        case Variant::PACKED_VECTOR4_ARRAY:
            detail::write_packed_reals<Vector4, 4>(out, "PackedVector4Array", p_variant, p_compat);
            break;
        default:
            // Nothing is appended for an unknown type; the caller gets ERR_BUG.
            ERR_PRINT("Unknown variant type");
            return ERR_BUG;
    }
    return OK;
}

Error VariantWriter::write_to_string(const Variant &p_variant, String &r_string, ResourceToTextFunc p_encode_res_func,
                                     void *p_encode_res_ud, bool p_compat) {
    // r_string is cleared first, so unlike write the result holds only this value, written from
    // depth 0.
    r_string = String();
    return write(p_variant, r_string, p_encode_res_func, p_encode_res_ud, 0, p_compat);
}
