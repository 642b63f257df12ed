/*
 * Turns a Variant into display text, construct text or JSON, and builds the messages for failed
 * calls. Variant::stringify switches on the stored type: scalar and math types convert directly,
 * while arrays, dictionaries, packed arrays and objects go to helpers that build the text element
 * by element. Each element passes through stringify_variant_clean, which calls stringify again and
 * then quotes strings, string names and node paths, so nested text stays apart from bare words. A
 * recursion count passed down stops Array and Dictionary nesting past 100 levels. The call-error
 * helpers turn a Callable::CallError into a "'Class::method': reason" line; the callable form
 * first rebuilds the argument list the target received.
 */
#include "core/variant/variant.h"

#include "core/io/json.h"
#include "core/object/object.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_writer.h"

namespace variant_stringify {

// Each element is wrapped in a Variant and cleaned, so a PackedStringArray of a and b gives ["a",
// "b"]. The count is passed through unchanged because none of the packed element types hold
// containers.
template <typename T>
String packed_to_string(const Vector<T> &p_array, int p_recursion_count) {
    String text = "[";
    for (int i = 0; i < p_array.size(); i++) {
        if (i > 0) {
            text += ", ";
        }
        text += stringify_variant_clean(Variant(p_array[i]), p_recursion_count);
    }
    text += "]";
    return text;
}

String array_to_string(const Array &p_array, int p_recursion_count) {
    const int recursion_count = p_recursion_count;
    // Past 100 levels the text is "[...]" and an error is raised instead of recursing, so an array
    // that contains itself ends. For example, a count of 101 gives "[...]".
    ERR_FAIL_COND_V_MSG(recursion_count > 100, "[...]", "Maximum array recursion reached!");
    String text = "[";
    for (int i = 0; i < p_array.size(); i++) {
        if (i > 0) {
            text += ", ";
        }
        // Children get count + 1, so the count measures Array and Dictionary nesting depth.
        text += stringify_variant_clean(p_array[i], recursion_count + 1);
    }
    text += "]";
    return text;
}

String dictionary_to_string(const Dictionary &p_dictionary, int p_recursion_count) {
    const int recursion_count = p_recursion_count;
    // This uses the same 100-level cap as arrays, with "{ ... }" as the cut-off text.
    ERR_FAIL_COND_V_MSG(recursion_count > 100, "{ ... }", "Maximum dictionary recursion reached!");
    // Every pair is made before any is joined.
    Vector<String> pairs;
    // Keys are cleaned like values, so a String key appears quoted: key a with value 1 gives {
    // "a": 1 }. An empty dictionary gives "{  }", with the opening and closing spaces side by
    // side.
    for (const KeyValue<Variant, Variant> &kv : p_dictionary) {
        pairs.push_back(stringify_variant_clean(kv.key, recursion_count + 1) + ": " +
                        stringify_variant_clean(kv.value, recursion_count + 1));
    }
    String text = "{ ";
    for (int i = 0; i < pairs.size(); i++) {
        if (i > 0) {
            text += ", ";
        }
        text += pairs[i];
    }
    text += " }";
    return text;
}

String object_to_string(const Variant &p_value, const Variant::ObjData &p_obj) {
    if (p_obj.obj == nullptr) {
        return "<Object#null>";
    }
    // A ref-counted object is printed through the stored pointer directly.
    if (p_obj.id.is_ref_counted()) {
        // The value keeps it alive.
        return p_obj.obj->to_string();
    }
    // A plain object's stored pointer may outlive the object, so it is looked up again. A failed
    // lookup gives "<Freed Object>".
    Object *object = p_value.get_validated_object();
    return object ? object->to_string() : String("<Freed Object>");
}

// Escaping happens before the quotes are added, so an embedded double quote becomes \" and cannot
// end the literal early.
String quote_escaped(const String &p_text) {
    return "\"" + variant_text::c_escape(p_text) + "\"";
}

} // namespace variant_stringify

namespace variant_text {

// The C escapes, in this order: backslash, BEL, BS, FF, LF, CR, TAB, VT and
// both quotes. Kept here until String offers c_escape().
String c_escape(const String &p_text) {
    // The text is walked one code point at a time. Characters outside the switch, including other
    // control characters and non-ASCII, are copied unchanged. For example, a"b followed by a
    // newline becomes a\"b\n.
    String text;
    for (int i = 0; i < p_text.length(); i++) {
        const char32_t c = p_text[i];
        switch (c) {
            case '\\':
                text += "\\\\";
                break;
            case '\a':
                text += "\\a";
                break;
            case '\b':
                text += "\\b";
                break;
            case '\f':
                text += "\\f";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\r':
                text += "\\r";
                break;
            case '\t':
                text += "\\t";
                break;
            case '\v':
                text += "\\v";
                break;
            // Single quotes are escaped too, even though quote_escaped only wraps in double
            // quotes.
            case '\'':
                text += "\\'";
                break;
            case '"':
                text += "\\\"";
                break;
            default:
                text += c;
                break;
        }
    }
    return text;
}

} // namespace variant_text

String stringify_variant_clean(const Variant &p_variant, int p_recursion_count) {
    // stringify runs for every type, and only the three string-like types are then wrapped. For
    // text hi, a String gives "hi", a StringName gives &"hi" and a NodePath gives ^"hi". At the
    // top level Variant::stringify leaves a String bare, but inside an array it is quoted.
    const String text = p_variant.stringify(p_recursion_count);
    switch (p_variant.get_type()) {
        case Variant::STRING:
            return variant_stringify::quote_escaped(text);
        case Variant::STRING_NAME:
            return "&" + variant_stringify::quote_escaped(text);
        case Variant::NODE_PATH:
            return "^" + variant_stringify::quote_escaped(text);
        default:
            return text;
    }
}

String Variant::stringify(int p_recursion_count) const {
    switch (type) {
        case NIL:
            return "<null>";
        case BOOL:
            return _data._bool ? "true" : "false";
        case INT:
            return itos(_data._int);
        case FLOAT:
            return String::num_real(_data._float, true);
        case STRING:
            // The string itself is returned unquoted; quoting is added only by
            // stringify_variant_clean.
            return *_inline_ptr<String>();
        case VECTOR2:
            return *_inline_ptr<Vector2>();
        case VECTOR2I:
            return *_inline_ptr<Vector2i>();
        case RECT2:
            return *_inline_ptr<Rect2>();
        case RECT2I:
            return *_inline_ptr<Rect2i>();
        case VECTOR3:
            return *_inline_ptr<Vector3>();
        case VECTOR3I:
            return *_inline_ptr<Vector3i>();
        case TRANSFORM2D:
            // Transform2D, AABB, Basis, Transform3D and Projection are reached through pointers in
            // _data rather than through _inline_ptr.
            return *_data._transform2d;
        case VECTOR4:
            return *_inline_ptr<Vector4>();
        case VECTOR4I:
            return *_inline_ptr<Vector4i>();
        case PLANE:
            return *_inline_ptr<Plane>();
        case QUATERNION:
            return *_inline_ptr<Quaternion>();
        case AABB:
            return *_data._aabb;
        case BASIS:
            return *_data._basis;
        case TRANSFORM3D:
            return *_data._transform3d;
        case PROJECTION:
            return *_data._projection;
        case COLOR:
            return *_inline_ptr<Color>();
        case STRING_NAME:
            return *_inline_ptr<StringName>();
        case NODE_PATH:
            return *_inline_ptr<NodePath>();
        case RID:
            // A RID is shown as its numeric id, so id 42 gives RID(42).
            return "RID(" + itos(int64_t(_inline_ptr<::RID>()->get_id())) + ")";
        case OBJECT:
            return variant_stringify::object_to_string(*this, _get_obj());
        case CALLABLE:
            return *_inline_ptr<Callable>();
        case SIGNAL:
            return *_inline_ptr<Signal>();
        case DICTIONARY:
            // The count is passed unchanged; the container helpers check it and add one for their
            // children.
            return variant_stringify::dictionary_to_string(*_inline_ptr<Dictionary>(), p_recursion_count);
        case ARRAY:
            return variant_stringify::array_to_string(*_inline_ptr<Array>(), p_recursion_count);
        case PACKED_BYTE_ARRAY:
            return variant_stringify::packed_to_string(*VariantInternal::get<PackedByteArray>(this), p_recursion_count);
        case PACKED_INT32_ARRAY:
            return variant_stringify::packed_to_string(*VariantInternal::get<PackedInt32Array>(this),
                                                       p_recursion_count);
        case PACKED_INT64_ARRAY:
            return variant_stringify::packed_to_string(*VariantInternal::get<PackedInt64Array>(this),
                                                       p_recursion_count);
        case PACKED_FLOAT32_ARRAY:
            return variant_stringify::packed_to_string(*VariantInternal::get<PackedFloat32Array>(this),
                                                       p_recursion_count);
        case PACKED_FLOAT64_ARRAY:
            return variant_stringify::packed_to_string(*VariantInternal::get<PackedFloat64Array>(this),
                                                       p_recursion_count);
        case PACKED_STRING_ARRAY:
            return variant_stringify::packed_to_string(*VariantInternal::get<PackedStringArray>(this),
                                                       p_recursion_count);
        case PACKED_VECTOR2_ARRAY:
            return variant_stringify::packed_to_string(*VariantInternal::get<PackedVector2Array>(this),
                                                       p_recursion_count);
        case PACKED_VECTOR3_ARRAY:
            return variant_stringify::packed_to_string(*VariantInternal::get<PackedVector3Array>(this),
                                                       p_recursion_count);
        case PACKED_COLOR_ARRAY:
            return variant_stringify::packed_to_string(*VariantInternal::get<PackedColorArray>(this),
                                                       p_recursion_count);
        case PACKED_VECTOR4_ARRAY:
            return variant_stringify::packed_to_string(*VariantInternal::get<PackedVector4Array>(this),
                                                       p_recursion_count);
        default:
            // A type not listed here gives an empty string.
            return String();
    }
}

String Variant::get_construct_string() const {
    String text;
    VariantWriter::write_to_string(*this, text);
    return text;
}

String Variant::to_json_string() const {
    return JSON::stringify(*this, "", true, false);
}

// Call-error texts.

String Variant::get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs,
                                    int p_argcount, const Callable::CallError &p_error) {
    String error_text;
    switch (p_error.error) {
        case Callable::CallError::CALL_OK:
            // CALL_OK returns early, without the method-name prefix the other cases get.
            return "Call OK";
        case Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND:
            error_text = "Method not found";
            break;
        case Callable::CallError::CALL_ERROR_BAD_ARGUMENT: {
            // The argument pointer is read only when argptrs is non-null and the index lies in [0,
            // p_argcount); otherwise placeholder text is used. The index is reported 1-based, so
            // index 0 gives "Cannot convert argument 1 from …".
            const bool known = p_argptrs && p_error.argument >= 0 && p_error.argument < p_argcount;
            const String from = known ? get_type_name(p_argptrs[p_error.argument]->get_type())
                                      : String("[missing argptr, type unknown]");
            error_text = "Cannot convert argument " + itos(p_error.argument + 1) + " from " + from + " to " +
                         get_type_name(Type(p_error.expected));
        } break;
        case Callable::CallError::CALL_ERROR_EXCESS_ARGUMENTS:
        // Too many and too few arguments share one text. For example, expected 2 with 3 passed
        // gives "Method expected 2 argument(s), but called with 3".
        case Callable::CallError::CALL_ERROR_MISSING_ARGUMENTS:
            error_text =
                "Method expected " + itos(p_error.expected) + " argument(s), but called with " + itos(p_argcount);
            break;
        case Callable::CallError::CALL_ERROR_NULL_INSTANCE:
            error_text = "Instance is null";
            break;
        case Callable::CallError::CALL_ERROR_NOT_CONST:
            error_text = "Method not const in const instance";
            break;
        // Other error codes leave error_text empty, so the message ends with ": ".
        default:
            break;
    }

    String class_part;
    // The class prefix appears only when a base object is given, as in 'Node::foo': Instance is
    // null versus 'foo': Instance is null.
    if (p_base) {
        class_part = String(p_base->get_class_name()) + "::";
    }
    return "'" + class_part + String(p_method) + "': " + error_text;
}

String Variant::get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount,
                                    const Callable::CallError &p_error) {
    // This form has no base object, so the message names only the method.
    return get_call_error_text(nullptr, p_method, p_argptrs, p_argcount, p_error);
}

String Variant::get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount,
                                        const Callable::CallError &p_error) {
    const int unbound = p_callable.get_unbound_arguments_count();
    // When the callable unbinds more arguments than were passed, this message is returned. For
    // example, unbinding 2 with 1 argument gives "Callable unbinds 2 arguments, but called with
    // 1".
    if (p_argcount - unbound < 0) {
        return "Callable unbinds " + itos(unbound) + " arguments, but called with " + itos(p_argcount);
    }

    // The arguments the target method actually received: the caller's, minus
    // the unbound ones, then the bound ones.
    Vector<Variant> binds;
    p_callable.get_bound_arguments_ref(binds);
    // Only the leading caller arguments are kept; the unbound trailing ones are dropped. For
    // example, 3 arguments, 1 unbound and 2 binds give 2 caller pointers plus 2 bound ones, 4 in
    // all. That way a BAD_ARGUMENT index points at the same slot the target saw.
    const int received = p_argcount - unbound;
    Vector<const Variant *> argptrs;
    argptrs.resize(received + binds.size());
    for (int i = 0; i < received; i++) {
        argptrs.set(i, p_argptrs[i]);
    }
    for (int i = 0; i < binds.size(); i++) {
        // These pointers point into binds, which lives until this method returns, so they stay
        // valid through get_call_error_text.
        argptrs.set(received + i, &binds[i]);
    }
    // An empty list is passed as nullptr, so a BAD_ARGUMENT error falls back to the "missing
    // argptr" text.
    return get_call_error_text(p_callable.get_object(), p_callable.get_method(),
                               argptrs.is_empty() ? nullptr : argptrs.ptrw(), argptrs.size(), p_error);
}
