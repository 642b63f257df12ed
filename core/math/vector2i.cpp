/*
 * Converts integer vectors to float vectors and to "(x, y)" text.
 */
#include "core/math/vector2i.h"

#include "core/math/vector2.h"
#include "core/string/ustring.h"

Vector2i::operator Vector2() const {
    return Vector2(real_t(x), real_t(y));
}

Vector2i::operator String() const {
    return "(" + itos(x) + ", " + itos(y) + ")";
}
