#pragma once
// The drawing of Salad mode's pieces from indexed arrays (mesh_arrays.h) kept
// between frames: a drag only moves placements, so a frame of many large
// pieces gathers nothing. The arrays of a mesh are valid for one revision of
// the salad's list (SaladScene::revision); a new revision gathers again.
// Client arrays only, so nothing here holds an OpenGL name.
//
// The corner orders are those of the display routines (mesh_display.h):
// faces of a surface as draw_mesh3_colored (colour A on the normals' side,
// colour B on the other, alpha 1), faces of a cut face as
// draw_cut_face_colored (vertex colour, alpha 1), edges as draw_mesh_edges
// (current colour, filled-polygon offset off). No OpenGL header here.

#include <cstdint>
#include <unordered_map>

#include "app/drawing/mesh_arrays.h"
#include "browsing/mesh2.h"
#include "browsing/mesh3.h"

class SaladDisplayCache {
  public:
    const MeshArrays& surface(const Mesh3& mesh, std::uint64_t revision);
    const MeshArrays& cut_face(const Mesh2& mesh, std::uint64_t revision);
    // Gatherings since construction, for tests of the keeping rule.
    std::size_t gathered() const { return gatherCount; }

  private:
    // Forgets everything when revision is not the one kept.
    void follow(std::uint64_t revision);

    std::uint64_t kept = 0;
    bool any = false;
    std::unordered_map<const void*, MeshArrays> entries;
    std::size_t gatherCount = 0;
};

// Faces with their normals and colours (the twoSided list for a surface, the
// loop list for a cut face), and edges in the current colour.
void draw_surface_faces(const MeshArrays& arrays);
void draw_cut_face_faces(const MeshArrays& arrays);
void draw_edges(const MeshArrays& arrays);
