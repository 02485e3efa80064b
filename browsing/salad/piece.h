#pragma once
// A piece: a part cut out of the coloured solid, as Browsing mode saves it and
// Salad mode arranges it. Copies copy every member whole; the noise volume's
// texture names are then shared (browsing/salad/noise_volume.h), and destroying a
// piece releases memory only, never its names: whoever generated them (the
// piece reader, mesh import) hands them to the salad, which deletes them.

#include <vector>

#include "browsing/mesh2.h"
#include "browsing/mesh3.h"
#include "browsing/salad/noise_volume.h"
#include "browsing/salad/placement.h"
#include "util/polyline.h"

struct Piece {
    // The coloured cut face: per vertex a point and a colour; faces of region
    // 0 when read from a file (Mesh2's default).
    Mesh2 cutFace;
    // Per vertex a point, front colour (the side the normals point to) and
    // back colour.
    std::vector<Mesh3> surfaces;
    // Where the cut met the surfaces, in the piece's own coordinates.
    std::vector<Tamb::Polyline3d> outlines;
    NoiseVolume noise;
    Placement placement;
};

// Nothing of the piece would be drawn: no face in its cut face or in any
// surface, and no outline point (Salad mode draws the outlines as strokes).
// Such a piece is what a cut that removed everything makes.
bool piece_is_empty(const Piece& piece);
