#pragma once
// The background image quad of the sketching steps: a bilinear patch through
// four corners, drawn as a 4 x 4 grid of textured quads in white at z = 0.
// Texture coordinates: c0 (0, 0), c1 (1, 0), c2 (0, 1), c3 (1, 1). The caller
// binds and enables the texture.

#include "util/vector.h"

namespace Tamb {

void draw_textured_quad_grid(const Vec2d& c0, const Vec2d& c1, const Vec2d& c2, const Vec2d& c3);

} // namespace Tamb
