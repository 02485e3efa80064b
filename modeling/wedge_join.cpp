/*
 * Rebuilds one mesh from several equally shaped wedges by replaying the template surface. Its
 * vertices are classified once, each wedge contributes copies of its regular vertices, and the two
 * apexes are added once. Every template face is then replayed per wedge through a corner map that
 * turns second-seam corners into the next wedge's seam copies. Faces that map badly are counted
 * and dropped, and normals are recomputed at the end.
 */
#include "modeling/wedge_join.h"

#include <cstddef>
#include <iostream>

namespace {

enum class VertexClass { Regular, SecondSeam, Bottom, Top };

// Tags are tested before the twin, so a vertex tagged 1 or 2 counts as an apex even when it has a
// twin.
VertexClass classify(const Mesh0& mesh, int i) {
    const auto& record = mesh.data(Mesh0::VertexHandle(i));
    if (record.tag == 1) return VertexClass::Bottom;
    if (record.tag == 2) return VertexClass::Top;
    if (record.twin >= 0 && record.twin < i) return VertexClass::SecondSeam;
    return VertexClass::Regular;
}

} // namespace

bool join_wedge_meshes(const std::vector<Mesh0>& wedges, const Layer& layer, Mesh0& out) {
    const Mesh0& tpl = layer.surface;
    const int nV = static_cast<int>(tpl.n_vertices());
    // Copying the template before clearing it keeps its flags, bbox, operator and properties while
    // dropping its vertices and faces.
    out = tpl;
    out.clear();
    if (wedges.empty()) {
        std::cout << "join_wedge_meshes: no wedges; no surface generated" << std::endl;
        return false;
    }
    for (const Mesh0& wedge : wedges) {
        if (wedge.n_vertices() != tpl.n_vertices() || wedge.n_faces() != tpl.n_faces()) {
            std::cout << "join_wedge_meshes: a wedge does not fit the layer surface; no surface "
                         "generated"
                      << std::endl;
            return false;
        }
    }

    std::vector<VertexClass> classes(static_cast<std::size_t>(nV));
    std::vector<int> regularIndex(static_cast<std::size_t>(nV), -1);
    int R = 0;
    int bottom = -1;
    int top = -1;
    for (int i = 0; i < nV; ++i) {
        const VertexClass c = classify(tpl, i);
        classes[static_cast<std::size_t>(i)] = c;
        if (c == VertexClass::Regular) regularIndex[static_cast<std::size_t>(i)] = R++;
        // Only the first tag-1 and the first tag-2 vertex are kept; mapCorner sends every tagged
        // corner to that one apex.
        if (c == VertexClass::Bottom && bottom < 0) bottom = i;
        if (c == VertexClass::Top && top < 0) top = i;
    }
    const int W = static_cast<int>(wedges.size());

    out.reserve(static_cast<std::size_t>(W * R + 2), 3 * tpl.n_faces() * wedges.size(),
                tpl.n_faces() * wedges.size());
    for (const Mesh0& wedge : wedges) {
        for (int i = 0; i < nV; ++i) {
            if (classes[static_cast<std::size_t>(i)] != VertexClass::Regular) continue;
            const Mesh0::VertexHandle source(i);
            const auto vh = out.add_vertex(wedge.point(source));
            out.data(vh) = wedge.data(source);
        }
    }
    int bottomIndex = -1;
    int topIndex = -1;
    for (const int special : {bottom, top}) {
        if (special < 0) continue;
        const Mesh0::VertexHandle source(special);
        const auto vh = out.add_vertex(tpl.point(source));
        out.data(vh) = tpl.data(source);
        (special == bottom ? bottomIndex : topIndex) = vh.idx();
    }

    // -1 when the corner has no vertex in the joined mesh.
    const auto mapCorner = [&](int i, int w) -> int {
        switch (classes[static_cast<std::size_t>(i)]) {
        case VertexClass::Bottom: return bottomIndex;
        case VertexClass::Top: return topIndex;
        case VertexClass::Regular: return w * R + regularIndex[static_cast<std::size_t>(i)];
        case VertexClass::SecondSeam: break;
        }
        const int j = tpl.data(Mesh0::VertexHandle(i)).twin;
        const int r = regularIndex[static_cast<std::size_t>(j)];
        if (r < 0) return -1;
        // The twin's regular slot in wedge w + 1, wrapping the last wedge to wedge 0: with W = 3,
        // w = 2 uses wedge 0, and with one wedge the seam closes onto that same wedge. A twin that
        // is not regular gives -1.
        return ((w + 1) % W) * R + r;
    };

    int leftOut = 0;
    for (int w = 0; w < W; ++w) {
        for (const auto fh : tpl.faces()) {
            const auto h0 = tpl.halfedge_handle(fh);
            const auto h1 = tpl.next_halfedge_handle(h0);
            const auto h2 = tpl.next_halfedge_handle(h1);
            const int a = mapCorner(tpl.to_vertex_handle(h0).idx(), w);
            const int b = mapCorner(tpl.to_vertex_handle(h1).idx(), w);
            const int c = mapCorner(tpl.to_vertex_handle(h2).idx(), w);
            // The library asserts on missing or repeated corners: never hand them over.
            if (a < 0 || b < 0 || c < 0 || a == b || b == c || a == c) {
                ++leftOut;
                continue;
            }
            const auto added = out.add_face(Mesh0::VertexHandle(a), Mesh0::VertexHandle(b),
                                            Mesh0::VertexHandle(c));
            // An invalid handle means the library refused the face, for example on a non-manifold
            // edge.
            if (!added.is_valid()) {
                ++leftOut;
                continue;
            }
            out.data(added).grainMark = tpl.data(fh).grainMark;
        }
    }
    if (leftOut > 0)
        std::cout << "join_wedge_meshes: " << leftOut << " faces could not be joined and were left out"
                  << std::endl;

    // Normals are recomputed because the points now come from different wedges.
    out.request_face_normals();
    out.request_vertex_normals();
    out.update_face_normals();
    out.update_vertex_normals();
    return true;
}
