#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"

namespace CoreBind {

// Base64 text (RFC 4648, standard alphabet, padded) of values in the binary
// value encoding, of raw bytes and of UTF-8 text.
class Marshalls : public Object {
    ZYCLASS(Marshalls, Object);

    static inline Marshalls *singleton = nullptr;

protected:
    static void _bind_methods();

public:
    static Marshalls *get_singleton() { return singleton; }

    String variant_to_base64(const Variant &p_var, bool p_full_objects = false);
    Variant base64_to_variant(const String &p_str, bool p_allow_objects = false);

    String raw_to_base64(const Vector<uint8_t> &p_arr);
    Vector<uint8_t> base64_to_raw(const String &p_str);
    String utf8_to_base64(const String &p_str);
    String base64_to_utf8(const String &p_str);

    // Temporary instances (the class database makes one to read property defaults)
    // leave the published singleton in place.
    Marshalls() {
        if (!singleton) {
            singleton = this;
        }
    }
    ~Marshalls() override;
};

} // namespace CoreBind
