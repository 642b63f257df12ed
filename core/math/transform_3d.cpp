#include "core/math/transform_3d.h"

#include "core/string/ustring.h"

Transform3D::operator String() const {
    return "[X: " + String(basis.get_column(0)) + ", Y: " + String(basis.get_column(1)) +
           ", Z: " + String(basis.get_column(2)) + ", O: " + String(origin) + "]";
}
