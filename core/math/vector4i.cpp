/*
 * Defines the conversions that need Vector4 and String: float components truncate toward zero on
 * the way in, and the text form joins the four integers.
 */
#include "core/math/vector4i.h"

#include "core/math/vector4.h"
#include "core/string/ustring.h"

Vector4i::Vector4i(const Vector4 &p_v) : x(int32_t(p_v.x)), y(int32_t(p_v.y)), z(int32_t(p_v.z)), w(int32_t(p_v.w)) {}

Vector4i::operator Vector4() const {
    return Vector4(real_t(x), real_t(y), real_t(z), real_t(w));
}

Vector4i::operator String() const {
    return "(" + itos(x) + ", " + itos(y) + ", " + itos(z) + ", " + itos(w) + ")";
}
