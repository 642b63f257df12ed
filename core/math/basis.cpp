#include "core/math/basis.h"

#include "core/string/ustring.h"

Quaternion Basis::get_quaternion() const {
    const real_t trace = rows[0][0] + rows[1][1] + rows[2][2];
    real_t q[4];

    if (trace > 0.0f) {
        real_t s = Math::sqrt(trace + 1.0f);
        q[3] = s * 0.5f;
        s = 0.5f / s;
        q[0] = (rows[2][1] - rows[1][2]) * s;
        q[1] = (rows[0][2] - rows[2][0]) * s;
        q[2] = (rows[1][0] - rows[0][1]) * s;
    } else {
        // Work from the largest diagonal element to keep s away from zero.
        const int i = rows[0][0] < rows[1][1] ? (rows[1][1] < rows[2][2] ? 2 : 1) : (rows[0][0] < rows[2][2] ? 2 : 0);
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;

        real_t s = Math::sqrt(rows[i][i] - rows[j][j] - rows[k][k] + 1.0f);
        q[i] = s * 0.5f;
        s = 0.5f / s;
        q[3] = (rows[k][j] - rows[j][k]) * s;
        q[j] = (rows[j][i] + rows[i][j]) * s;
        q[k] = (rows[k][i] + rows[i][k]) * s;
    }

    return Quaternion(q[0], q[1], q[2], q[3]);
}

void Basis::set_quaternion(const Quaternion &p_quaternion) {
    const Quaternion &q = p_quaternion;
    const real_t s = 2.0f / q.length_squared();
    const real_t xs = q.x * s, ys = q.y * s, zs = q.z * s;
    const real_t wx = q.w * xs, wy = q.w * ys, wz = q.w * zs;
    const real_t xx = q.x * xs, xy = q.x * ys, xz = q.x * zs;
    const real_t yy = q.y * ys, yz = q.y * zs, zz = q.z * zs;

    rows[0] = Vector3(1.0f - (yy + zz), xy - wz, xz + wy);
    rows[1] = Vector3(xy + wz, 1.0f - (zz + xx), yz - wx);
    rows[2] = Vector3(xz - wy, yz + wx, 1.0f - (yy + xx));
}

Basis::operator String() const {
    return "[X: " + String(get_column(0)) + ", Y: " + String(get_column(1)) + ", Z: " + String(get_column(2)) + "]";
}
