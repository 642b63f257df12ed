#include "core/math/projection.h"

#include "core/string/ustring.h"

Projection::Projection(const Transform3D &p_transform) {
    const Basis &basis = p_transform.basis;
    for (int c = 0; c < 3; c++) {
        columns[c] = Vector4(basis.rows[0][c], basis.rows[1][c], basis.rows[2][c], 0);
    }
    columns[3] = Vector4(p_transform.origin.x, p_transform.origin.y, p_transform.origin.z, 1);
}

Projection::operator Transform3D() const {
    Transform3D t;
    for (int c = 0; c < 3; c++) {
        t.basis.set_column(c, Vector3(columns[c].x, columns[c].y, columns[c].z));
    }
    t.origin = Vector3(columns[3].x, columns[3].y, columns[3].z);
    return t;
}

Projection::operator String() const {
    return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", Z: " + String(columns[2]) +
           ", W: " + String(columns[3]) + "]";
}
