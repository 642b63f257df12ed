#include "core/math/aabb.h"

#include "core/string/ustring.h"

AABB::operator String() const {
    return "[P: " + String(position) + ", S: " + String(size) + "]";
}
