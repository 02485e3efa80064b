/*
 * Pairs edges along one wedge seam with edges along the other, using the vertex twin and tag data,
 * which must already be set. Every edge twin is first reset to -1. Then each edge not yet paired,
 * with suitable ends, searches the outgoing halfedges of its first mapped end for one reaching the
 * second mapped end, and the two edges are linked to each other.
 */
#include "modeling/seam_twins.h"

#include <cstddef>

namespace {

bool hasTwin(const Mesh4& mesh, Mesh4::VertexHandle vh) {
    return mesh.data(vh).twin != -1;
}

// An apex stays itself, a seam vertex goes to its partner; an invalid handle
// when the twin field is not a vertex index.
Mesh4::VertexHandle mapAcrossSeam(const Mesh4& mesh, Mesh4::VertexHandle vh) {
    const auto& d = mesh.data(vh);
    // A nonzero tag marks an apex, which maps to itself even without a twin.
    if (d.tag != 0)
        return vh;
    if (d.twin < 0 || static_cast<std::size_t>(d.twin) >= mesh.n_vertices())
        return Mesh4::VertexHandle();
    return Mesh4::VertexHandle(d.twin);
}

} // namespace

void link_twin_edges(Mesh4& mesh) {
    for (const auto eh : mesh.edges())
        mesh.data(eh).twin = -1;

    for (const auto eh : mesh.edges()) {
        // Already paired as the partner of an earlier edge.
        if (mesh.data(eh).twin != -1)
            continue;
        const auto heh = mesh.halfedge_handle(eh, 0);
        const auto start = mesh.from_vertex_handle(heh);
        const auto end = mesh.to_vertex_handle(heh);

        Mesh4::VertexHandle x;
        Mesh4::VertexHandle y;
        if (hasTwin(mesh, end)) {
            x = end;
            y = start;
        } else if (hasTwin(mesh, start)) {
            x = start;
            y = end;
        } else {
            continue;
        }
        // A y without a twin must be an apex, with a nonzero tag; an edge from a seam vertex into
        // the wedge interior is skipped.
        if (!hasTwin(mesh, y) && mesh.data(y).tag == 0)
            continue;

        const auto mappedX = mapAcrossSeam(mesh, x);
        const auto mappedY = mapAcrossSeam(mesh, y);
        if (!mappedX.is_valid() || !mappedY.is_valid())
            continue;
        for (const auto outgoing : mesh.voh_range(mappedX)) {
            if (mesh.to_vertex_handle(outgoing) != mappedY)
                continue;
            const auto partner = mesh.edge_handle(outgoing);
            mesh.data(eh).twin = partner.idx();
            mesh.data(partner).twin = eh.idx();
            break;
        }
    }
}
