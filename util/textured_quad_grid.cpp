/*
 * The bilinear patch is sampled at 5 × 5 points, then drawn as 16 quads in immediate mode. Each
 * quad's texture coordinates come from the grid indices, not from the positions.
 */
#include "util/textured_quad_grid.h"

#include <GL/glew.h>

#include <array>

namespace Tamb {

void draw_textured_quad_grid(const Vec2d& c0, const Vec2d& c1, const Vec2d& c2, const Vec2d& c3) {
    constexpr int Cells = 4;
    constexpr int Side = Cells + 1;
    std::array<Vec2d, Side * Side> p; // p[i * Side + j]
    for (int i = 0; i < Side; ++i) {
        // i runs along c0→c2 and j along c0→c1. For example, i = 2, j = 0 gives u = 0.5, the
        // midpoint of c0 and c2.
        const double u = static_cast<double>(i) / Cells;
        for (int j = 0; j < Side; ++j) {
            const double v = static_cast<double>(j) / Cells;
            p[i * Side + j] =
                (1 - u) * (1 - v) * c0 + (1 - u) * v * c1 + u * (1 - v) * c2 + u * v * c3;
        }
    }

    const auto vertex = [&](int i, int j) {
        // s comes from j and t from i, so c1 (i = 0, j = 4) gets (1, 0).
        glTexCoord2d(static_cast<double>(j) / Cells, static_cast<double>(i) / Cells);
        glVertex2d(p[i * Side + j][0], p[i * Side + j][1]);
    };
    glColor4d(1.0, 1.0, 1.0, 1.0);
    glBegin(GL_QUADS);
    for (int i = 0; i < Cells; ++i)
        for (int j = 0; j < Cells; ++j) {
            // The order runs around the cell's edge, so each quad is drawn as one convex shape.
            vertex(i, j);
            vertex(i, j + 1);
            vertex(i + 1, j + 1);
            vertex(i + 1, j);
        }
    glEnd();
}

} // namespace Tamb
