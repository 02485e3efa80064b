/*
 * Builds a Piece for the picture tests from a built column sphere surface and a grid cut face,
 * each with normals computed. Both are coloured from their own positions before being shifted by
 * pointsAt, so their colours do not depend on pointsAt. Last come the placement's translation,
 * scale and turn about y, and the import-default noise is uploaded.
 */
#include "salad_pieces.h"

#include <cmath>

#include "browsing/files/piece_files.h"
#include "tests/support/test_meshes.h"

namespace salad_pieces {

namespace {

// Normal properties are requested before they are updated, and face normals are computed before
// vertex normals, which are derived from them.
template <class Mesh> void compute_normals(Mesh& mesh) {
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    mesh.update_face_normals();
    mesh.update_vertex_normals();
}

// Every vertex moves by the same vector, and a pure translation leaves the normals already
// computed valid.
template <class Mesh> void move_points(Mesh& mesh, const Tamb::Vec3d& by) {
    for (const auto v : mesh.vertices())
        mesh.set_point(v, mesh.point(v) + MeshPoint(by[0], by[1], by[2]));
}

} // namespace

Piece sphere_piece(const Tamb::Vec3d& pointsAt, const Tamb::Vec3d& placedAt, double scale, double turn) {
    Piece piece;
    Mesh3& surface =
        piece.surfaces.emplace_back(test_meshes::build<Mesh3>(test_meshes::column_sphere_shape(12, 16)));
    compute_normals(surface);
    for (const auto v : surface.vertices()) {
        const MeshPoint p = surface.point(v);
        // Each coordinate p becomes 0.5 + 0.5p, e.g. the point (1, 0, 0) gets the colour (1, 0.5,
        // 0.5).
        surface.data(v).frontColor = {0.5 + 0.5 * p[0], 0.5 + 0.5 * p[1], 0.5 + 0.5 * p[2]};
        surface.data(v).backColor = {0.2, 0.6 - 0.3 * p[1], 0.3};
    }
    piece.cutFace = test_meshes::build<Mesh2>(test_meshes::grid_shape(5, -0.8, 0.8));
    compute_normals(piece.cutFace);
    for (const auto v : piece.cutFace.vertices()) {
        const MeshPoint p = piece.cutFace.point(v);
        piece.cutFace.data(v).color = {0.9, 0.5 + 0.5 * p[0], 0.5 + 0.5 * p[1]};
    }
    move_points(surface, pointsAt);
    move_points(piece.cutFace, pointsAt);
    piece.noise.set_import_default();
    piece.placement.translation = placedAt;
    piece.placement.scale = scale;
    // A turn about y: glRotation is column-major, rotation its transpose.
    const double c = std::cos(turn), s = std::sin(turn);
    // The first column (c, 0, -s) is where x goes, e.g. a quarter turn (c = 0, s = 1) sends x to
    // -z.
    piece.placement.glRotation = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    piece.placement.rotation = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
    // The upload comes after the noise is set and needs a current GL context.
    upload_piece_noise(piece);
    return piece;
}

} // namespace salad_pieces
