/*
 * Builds the per-cell solid-angle weights of one cube face as seen from the cube's centre. Only
 * the cells of one octant (j <= i in one quadrant) are computed, each as the spherical excess of
 * the quadrilateral cut out by the great circles through its edges. Each value is then mirrored
 * into all four quadrants and across the diagonal.
 */
#include "browsing/interior/pmvc_solid_angles.h"

#include <cmath>
#include <cstddef>

namespace {

struct Float3 {
    float x, y, z;
};

Float3 cross(const Float3& a, const Float3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Float3& a, const Float3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Float3 normalized(const Float3& a) {
    const float squared = dot(a, a);
    const float length = std::sqrt(squared);
    return {a.x / length, a.y / length, a.z / length};
}

} // namespace

std::vector<float> pmvc_solid_angle_table(int n) {
    std::vector<float> table(static_cast<std::size_t>(n) * n, 0.0f);
    // h cells per half side; with an odd n the last row and column stay 0, and an n below 2 gives
    // only zeros.
    const int h = n / 2;
    const float s = 1.0f / static_cast<float>(h);
    const Float3 f{s, 0.0f, 0.0f};
    const Float3 g{0.0f, s, 0.0f};
    auto put = [&](int column, int row, float value) {
        table[static_cast<std::size_t>(row) * n + column] = value;
    };
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j <= i; ++j) {
            const float fi = static_cast<float>(i);
            const float fj = static_cast<float>(j);
            const Float3 a{-fi * s, -fj * s, 1.0f};
            const Float3 b{-(fi + 1.0f) * s, -(fj + 1.0f) * s, 1.0f};
            // a and b are opposite corners of the cell. Crossing them with the axis steps f and g
            // gives the normals of the planes through the centre and the cell's edge lines.
            const Float3 q1 = normalized(cross(f, a));
            const Float3 q2 = normalized(cross(g, a));
            const Float3 q3 = normalized(cross(f, b));
            const Float3 q4 = normalized(cross(g, b));
            // For n = 2 (h = 1, s = 1), q1 = (0,-1,0) and q2 = (1,0,0), while q3 and q4 are
            // (0,-1,-1) and (1,0,1) over sqrt 2. The angles are pi/2, pi/2, 2 pi/3 and pi/2, and
            // their sum less 2 pi is pi/6.
            const float a1 = std::acos(dot(q2, q1));
            const float a2 = std::acos(-dot(q2, q3));
            const float a3 = std::acos(dot(q4, q3));
            const float a4 = std::acos(-dot(q4, q1));
            // Spherical excess of the cell's quadrilateral.
            const float omega = static_cast<float>(a2 + a1 + a3 + a4 - 6.283185307179586);
            put(h + i, h + j, omega);
            put(h - 1 - i, h + j, omega);
            put(h + i, h - 1 - j, omega);
            put(h - 1 - i, h - 1 - j, omega);
            if (i != j) {
                put(h + j, h + i, omega);
                put(h - 1 - j, h + i, omega);
                put(h + j, h - 1 - i, omega);
                put(h - 1 - j, h - 1 - i, omega);
            }
        }
    }
    return table;
}
