/*
 * Copies a Variant by its type. Dictionaries and arrays copy themselves through their own
 * recursive_duplicate, and packed arrays get a new holder. Objects may be copied through Resource,
 * and every other type is returned as is. duplicate starts at depth zero with no subresource mode,
 * so there only a root resource is copied.
 */
#include "core/variant/variant.h"

#include "core/io/resource.h"
#include "core/variant/variant_internal.h"

// Duplication.

Variant Variant::duplicate(bool p_deep) const {
    return recursive_duplicate(p_deep, RESOURCE_DEEP_DUPLICATE_NONE, 0);
}

// p_recursion_count is passed on unchanged to the container and resource calls; here it only tells
// the OBJECT case whether the value is at the root (0) or nested.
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
        // All remaining types, such as strings and math types, come back as a plain copy of this
        // Variant.
        default:
            return *this;
    }
}
