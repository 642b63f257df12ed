#include "core/math/plane.h"

#include "core/string/ustring.h"

// d prints without a forced ".0", unlike the normal's components.
Plane::operator String() const {
    return "[N: " + String(normal) + ", D: " + String::num_real(d, false) + "]";
}
