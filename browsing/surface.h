#pragma once
// One coloured surface of the browsing scene and what of it is shown. Apart
// from the Scene so that what is built from the surfaces alone (the inputs of
// the interior colours) needs nothing else of the scene.

#include <string_view>

#include "browsing/mesh3.h"
#include "modeling/mesh0.h"

namespace ShowFlag {

// Which of a surface's meshes is drawn, and how. Browsing steps a selection
// through the values with (value + 1) mod 5; pieces take surfaces by them.
enum Srf : int {
    MESH0 = 0,          // the whole mesh
    MESH3 = 1,          // the clipped mesh
    MESH0_OPPOSITE = 2, // the whole mesh, front and back colours exchanged
    MESH3_OPPOSITE = 3, // the clipped mesh, front and back colours exchanged
    NONE = 4,           // nothing
};

inline constexpr int SrfCount = 5;

// "MESH0" ... "NONE"; "?" for a value outside the enumeration.
std::string_view name(Srf value);

} // namespace ShowFlag

// One coloured surface of the scene. Copies copy both meshes (the Mesh0 with
// its own averaging operator), show and visible.
struct Surface {
    // The whole coloured surface.
    Mesh0 mesh;
    // What is left of mesh after the current cut; empty until the first cut.
    Mesh3 clipped;
    ShowFlag::Srf show = ShowFlag::NONE;
    // Takes part in drawing; also gates the cut-face regions of this surface.
    bool visible = false;
};
