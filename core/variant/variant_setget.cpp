#include "core/variant/variant.h"

#include "core/io/resource.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_setget_internal.h"

// Generic subscripts: the base's type, then the index's type, pick exactly
// one kind of access; there is no chain of attempts.

namespace {

// A float subscript selects the element it truncates to (2.9 is 2, -0.5 is 0).
int64_t variant_subscript_index(const Variant &p_index) {
    return p_index.get_type() == Variant::INT ? *VariantInternal::get<int64_t>(&p_index) : int64_t(p_index);
}

bool variant_is_keyed_base(Variant::Type p_type) {
    return p_type == Variant::DICTIONARY || p_type == Variant::OBJECT;
}

} // namespace

void Variant::set(const Variant &p_index, const Variant &p_value, bool *r_valid, VariantSetError *r_err_code) {
    VariantSetError error = SET_NO_ERROR;
    bool valid = false;
    if (variant_is_keyed_base(type)) {
        set_keyed(p_index, p_value, valid);
        error = valid ? SET_NO_ERROR : SET_KEYED_FAILED;
    } else {
        switch (p_index.get_type()) {
            case INT:
            case FLOAT: {
                bool oob = false;
                set_indexed(variant_subscript_index(p_index), p_value, valid, oob);
                // A refused value is a failure without an error code.
                if (oob) {
                    valid = false;
                    error = SET_INDEXED_FAILED;
                }
            } break;
            case STRING_NAME:
            case STRING:
                set_named(StringName(p_index), p_value, valid);
                error = valid ? SET_NO_ERROR : SET_NAMED_FAILED;
                break;
            default:
                break;
        }
    }
    if (r_valid) {
        *r_valid = valid;
    }
    if (r_err_code) {
        *r_err_code = error;
    }
}

Variant Variant::get(const Variant &p_index, bool *r_valid, VariantGetError *r_err_code) const {
    VariantGetError error = GET_NO_ERROR;
    bool valid = false;
    Variant result;
    if (variant_is_keyed_base(type)) {
        result = get_keyed(p_index, valid);
        error = valid ? GET_NO_ERROR : GET_KEYED_FAILED;
    } else {
        switch (p_index.get_type()) {
            case INT:
            case FLOAT: {
                bool oob = false;
                result = get_indexed(variant_subscript_index(p_index), valid, oob);
                error = oob ? GET_INDEXED_FAILED : GET_NO_ERROR;
            } break;
            case STRING_NAME:
            case STRING:
                result = get_named(StringName(p_index), valid);
                error = valid ? GET_NO_ERROR : GET_NAMED_FAILED;
                break;
            default:
                break;
        }
    }
    if (r_valid) {
        *r_valid = valid;
    }
    if (r_err_code) {
        *r_err_code = error;
    }
    return result;
}

void Variant::get_property_list(List<PropertyInfo> *p_list) const {
    switch (type) {
        case OBJECT: {
            const Object *obj = get_validated_object();
            ERR_FAIL_NULL(obj);
            obj->get_property_list(p_list, false);
        } break;
        case DICTIONARY: {
            // Only text keys can be property names.
            const Dictionary &dictionary = *VariantInternal::get<Dictionary>(this);
            for (const KeyValue<Variant, Variant> &entry : dictionary) {
                if (entry.key.get_type() == STRING || entry.key.get_type() == STRING_NAME) {
                    p_list->push_back(PropertyInfo(entry.value.get_type(), String(entry.key)));
                }
            }
        } break;
        default:
            for (const StringName &member : variant_member_names(type)) {
                p_list->push_back(PropertyInfo(get_member_type(type, member), member));
            }
            break;
    }
}

// Duplication.

// Duplication.

Variant Variant::duplicate(bool p_deep) const {
    return recursive_duplicate(p_deep, RESOURCE_DEEP_DUPLICATE_NONE, 0);
}

Variant Variant::recursive_duplicate(bool p_deep, ResourceDeepDuplicateMode p_deep_subresources_mode,
                                     int p_recursion_count) const {
    switch (type) {
        case DICTIONARY:
            return VariantInternal::get<Dictionary>(this)->recursive_duplicate(p_deep, p_deep_subresources_mode,
                                                                               p_recursion_count);
        case ARRAY:
            return VariantInternal::get<Array>(this)->recursive_duplicate(p_deep, p_deep_subresources_mode,
                                                                          p_recursion_count);
        // A new holder over the same buffer: copy-on-write parts the two.
        case PACKED_BYTE_ARRAY:
            return PackedByteArray(*this);
        case PACKED_INT32_ARRAY:
            return PackedInt32Array(*this);
        case PACKED_INT64_ARRAY:
            return PackedInt64Array(*this);
        case PACKED_FLOAT32_ARRAY:
            return PackedFloat32Array(*this);
        case PACKED_FLOAT64_ARRAY:
            return PackedFloat64Array(*this);
        case PACKED_STRING_ARRAY:
            return PackedStringArray(*this);
        case PACKED_VECTOR2_ARRAY:
            return PackedVector2Array(*this);
        case PACKED_VECTOR3_ARRAY:
            return PackedVector3Array(*this);
        case PACKED_COLOR_ARRAY:
            return PackedColorArray(*this);
        case PACKED_VECTOR4_ARRAY:
            return PackedVector4Array(*this);
        case OBJECT: {
            // Resources at the root are always copied; inside containers only
            // when the mode asks for it. Other objects stay the same reference.
            if (p_deep_subresources_mode == RESOURCE_DEEP_DUPLICATE_NONE && p_recursion_count > 0) {
                return *this;
            }
            Object *obj = get_validated_object();
            if (!obj || !obj->has_ancestry(Object::ANCESTRAL_RESOURCE)) {
                return *this;
            }
            return static_cast<Resource *>(obj)->_duplicate_from_variant(p_deep, p_deep_subresources_mode,
                                                                         p_recursion_count);
        }
        default:
            return *this;
    }
}
