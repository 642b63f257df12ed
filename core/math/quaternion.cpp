#include "core/math/quaternion.h"

#include "core/math/basis.h"
#include "core/string/ustring.h"

Quaternion::Quaternion(const Basis &p_basis) {
    *this = p_basis.get_quaternion();
}

Quaternion::operator String() const {
    return "(" + String::num_real(x, false) + ", " + String::num_real(y, false) + ", " + String::num_real(z, false) +
           ", " + String::num_real(w, false) + ")";
}
