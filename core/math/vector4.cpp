#include "core/math/vector4.h"

#include "core/string/ustring.h"

Vector4::operator String() const {
    return "(" + String::num_real(x, true) + ", " + String::num_real(y, true) + ", " + String::num_real(z, true) +
           ", " + String::num_real(w, true) + ")";
}
