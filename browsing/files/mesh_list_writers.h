#pragma once
// The two mesh-list writers (layouts in browsing/files/mesh_list_files.h), apart
// from the file they go to: each puts the whole Scene out as it walks it,
// building nothing that grows with the Scene. The stream's state after the
// call tells whether every byte went out.

#include <array>
#include <iosfwd>

#include "browsing/scene.h"

// The XML form, byte for byte as TinyXML prints it: the declaration, one
// element per line indented by four spaces per level, attributes in the
// stored order, an element without children closed as " />".
void write_mesh_list_xml(std::ostream& out, const Scene& scene);

void write_mesh_list_lmv(std::ostream& out, const Scene& scene);

// The three corners of a triangle in the stored order: to-vertices of h,
// next(h), next(next(h)).
inline std::array<int, 3> stored_corners(const Mesh0& mesh, Mesh0::FaceHandle fh) {
    const auto h0 = mesh.halfedge_handle(fh);
    const auto h1 = mesh.next_halfedge_handle(h0);
    const auto h2 = mesh.next_halfedge_handle(h1);
    return {mesh.to_vertex_handle(h0).idx(), mesh.to_vertex_handle(h1).idx(),
            mesh.to_vertex_handle(h2).idx()};
}
