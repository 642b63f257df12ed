#include "core/math/vector3.h"

#include "core/math/vector3i.h"
#include "core/string/ustring.h"

Vector3::operator Vector3i() const {
    return Vector3i(int32_t(x), int32_t(y), int32_t(z));
}

Vector3::operator String() const {
    return "(" + String::num_real(x, true) + ", " + String::num_real(y, true) + ", " + String::num_real(z, true) + ")";
}
