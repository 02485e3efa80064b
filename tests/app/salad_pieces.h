#pragma once
// A piece for Salad mode's picture tests: a sphere coloured by position
// (grey inside) with a coloured disc as its cut face and the import-default
// noise volume, uploaded; a GL context must be current.

#include "browsing/salad/piece.h"
#include "util/vector.h"

namespace salad_pieces {

// Its points moved by pointsAt (a piece whose own points lie far from the
// origin), placed at placedAt with the scale and a turn about y.
Piece sphere_piece(const Tamb::Vec3d& pointsAt, const Tamb::Vec3d& placedAt, double scale, double turn);

} // namespace salad_pieces
