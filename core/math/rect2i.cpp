/*
 * Converts the integer rectangle to a float rectangle, and to text that lists the position and
 * then the size.
 */
#include "core/math/rect2i.h"

#include "core/math/rect2.h"
#include "core/string/ustring.h"

Rect2i::operator Rect2() const {
    return Rect2(Vector2(position), Vector2(size));
}

Rect2i::operator String() const {
    return "[P: " + String(position) + ", S: " + String(size) + "]";
}
