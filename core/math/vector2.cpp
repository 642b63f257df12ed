#include "core/math/vector2.h"

#include "core/math/vector2i.h"
#include "core/string/ustring.h"

Vector2::operator Vector2i() const {
    return Vector2i(int32_t(x), int32_t(y));
}

Vector2::operator String() const {
    return "(" + String::num_real(x, true) + ", " + String::num_real(y, true) + ")";
}
