#include "core/math/rect2.h"

#include "core/math/rect2i.h"
#include "core/string/ustring.h"

Rect2::operator Rect2i() const {
    return Rect2i(Vector2i(position), Vector2i(size));
}

Rect2::operator String() const {
    return "[P: " + String(position) + ", S: " + String(size) + "]";
}
