#pragma once

#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

// The binary form of a Variant: a little-endian header word (type number in
// the low byte, flags in bits 16-19) and the type's payload, always a multiple
// of 4 bytes. Files, packets, settings and Base64 values all use it, so every
// field is a fixed wire format.

// Header flags. Bit 16 means 64-bit numbers for int, float and the real math
// types, and "sent as an instance id" for objects.
constexpr uint32_t ENCODED_WIDE = 1u << 16;
constexpr uint32_t ENCODED_OBJECT_AS_ID = 1u << 16;

// Which element-type record follows an Array header (bits 16-17) or a
// Dictionary header (key in bits 16-17, value in bits 18-19).
enum ElementTypeKind : uint32_t {
    ELEMENT_TYPE_NONE,
    ELEMENT_TYPE_BUILTIN,
    ELEMENT_TYPE_CLASS_NAME,
    ELEMENT_TYPE_SCRIPT,
};

// Stands for an object that arrived as an instance id; it never resolves the
// id itself.
class EncodedObjectAsID : public RefCounted {
    ZYCLASS(EncodedObjectAsID, RefCounted);

    ObjectID id;

protected:
    static void _bind_methods();

public:
    void set_object_id(ObjectID p_id) { id = p_id; }
    ObjectID get_object_id() const { return id; }
};

// Measures (null buffer) or writes the form of p_variant. With
// p_full_objects, objects are written whole (class name and stored
// properties), otherwise as instance ids.
Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects = false,
                     int p_depth = 0);

// Reads one value from at most p_len bytes; r_len (optional) receives the
// bytes it used. Whole objects are refused unless p_allow_objects. On failure
// r_variant is left as it was.
Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len = nullptr,
                     bool p_allow_objects = false, int p_depth = 0);

Vector<float> vector3_to_float32_array(const Vector3 *p_array, size_t p_size);
