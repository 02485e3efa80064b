/*
 * Turns the Browsing scene's current cut into a Piece. The cut face keeps every vertex but only
 * the faces of a visible surface. Each surface enters as its clipped or its whole mesh, by its
 * show flag, with the colours swapped for the opposite flags. The feature lines and the noise
 * volume are copied, so the copy shares the scene's texture names. piece_is_empty tells whether
 * anything of a piece would be drawn.
 */
#include "browsing/salad/piece.h"

#include <cstddef>
#include <utility>

#include "browsing/scene.h"

namespace {

// A Mesh3 of the points and faces (same vertex indices) of mesh, with the
// given colours at every vertex; no normals.
Mesh3 from_whole_mesh(const Mesh0& mesh, bool opposite) {
    Mesh3 out;
    out.reserve(mesh.n_vertices(), mesh.n_edges(), mesh.n_faces());
    for (const auto vh : mesh.vertices()) {
        const auto& data = mesh.data(vh);
        const auto nv = out.add_vertex(mesh.point(vh));
        out.data(nv).frontColor = opposite ? data.backColor : data.frontColor;
        out.data(nv).backColor = opposite ? data.frontColor : data.backColor;
    }
    for (const auto fh : mesh.faces()) {
        std::vector<Mesh3::VertexHandle> loop;
        for (const auto vh : mesh.fv_range(fh))
            loop.emplace_back(vh.idx());
        out.add_face(loop);
    }
    return out;
}

// Whether cut-face face fh goes into the piece: it belongs to a surface, and
// that surface is visible. A region that names no surface is left out too.
bool takes_face(const Scene& scene, const Mesh2& cutFace, Mesh2::FaceHandle fh) {
    const int region = cutFace.data(fh).region;
    // A negative region, or one past the surfaces, is refused before it can index the vector.
    if (region < 0 || static_cast<std::size_t>(region) >= scene.surfaces.size())
        return false;
    return scene.surfaces[static_cast<std::size_t>(region)].visible;
}

} // namespace

bool piece_is_empty(const Piece& piece) {
    if (piece.cutFace.n_faces() > 0)
        return false;
    for (const Mesh3& surface : piece.surfaces)
        if (surface.n_faces() > 0)
            return false;
    for (const Tamb::Polyline3d& outline : piece.outlines)
        if (!outline.points.empty())
            return false;
    return true;
}

Piece Scene::make_piece() const {
    Piece piece;
    Mesh2& face = piece.cutFace;
    face.reserve(cutFace.n_vertices(), cutFace.n_edges(), cutFace.n_faces());
    for (const auto vh : cutFace.vertices()) {
        const auto nv = face.add_vertex(cutFace.point(vh));
        // Every vertex is copied, even one used only by skipped faces, so the face loops below can
        // reuse the source indices.
        face.data(nv) = cutFace.data(vh);
    }
    for (const auto fh : cutFace.faces()) {
        if (!takes_face(*this, cutFace, fh))
            continue;
        std::vector<Mesh2::VertexHandle> loop;
        for (const auto vh : cutFace.fv_range(fh))
            loop.emplace_back(vh.idx());
        const auto nf = face.add_face(loop);
        // add_face can refuse a loop; data is copied only for a face that was made.
        if (nf.is_valid())
            face.data(nf) = cutFace.data(fh);
    }
    for (const Surface& surface : surfaces) {
        switch (surface.show) {
        case ShowFlag::MESH3:
            piece.surfaces.push_back(surface.clipped);
            break;
        case ShowFlag::MESH3_OPPOSITE: {
            piece.surfaces.push_back(surface.clipped);
            Mesh3& mesh = piece.surfaces.back();
            for (const auto vh : mesh.vertices()) {
                auto& data = mesh.data(vh);
                std::swap(data.frontColor, data.backColor);
            }
            break;
        }
        case ShowFlag::MESH0:
            piece.surfaces.push_back(from_whole_mesh(surface.mesh, false));
            break;
        case ShowFlag::MESH0_OPPOSITE:
            piece.surfaces.push_back(from_whole_mesh(surface.mesh, true));
            break;
        // No mesh is pushed here, so piece.surfaces is not indexed like scene.surfaces.
        case ShowFlag::NONE:
            break;
        }
    }
    piece.outlines = renderer.featureLines;
    piece.noise = noise;
    return piece;
}
