/*
 * Converts Vector3i to Vector3 by casting each component to real_t, and formats it as "(x, y, z)"
 * with itos.
 */
#include "core/math/vector3i.h"

#include "core/math/vector3.h"
#include "core/string/ustring.h"

Vector3i::operator Vector3() const {
    return Vector3(real_t(x), real_t(y), real_t(z));
}

Vector3i::operator String() const {
    return "(" + itos(x) + ", " + itos(y) + ", " + itos(z) + ")";
}
