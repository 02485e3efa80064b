/*
 * Keeps the salad's list of pieces and its revision count, reads and writes the list as a ".scene"
 * file, and feeds the placed outlines, silhouettes and occluders of every piece to the
 * brush-stroke renderer. Every change of the list bumps revision_. Every piece that leaves deletes
 * its texture names first, since destroying a Piece releases none.
 */
#include "browsing/salad/salad_scene.h"

#include <utility>

#include "browsing/files/piece_files.h"
#include "browsing/files/salad_scene_file.h"
#include "browsing/strokes/silhouette_lines.h"
#include "browsing/strokes/silhouette_occluders.h"
#include "modeling/reported_file_io.h"
#include "util/gl_viewer.h"

bool SaladScene::save(const std::string& path) const {
    return write_file_reporting(path, [&](std::ostream& out) { write_salad_scene(out, pieces); });
}

bool SaladScene::load(const std::string& path, Tamb::GLViewer* view) {
    // A regular file only: a FIFO would block the open, a device never end.
    std::vector<Piece> read;
    // The file is read into read, so a refused file leaves pieces and their names untouched.
    const bool loaded = load_file_reporting(path, EmptySaladSceneBytes, [&](ByteReader& bytes) {
        bool sound = read_salad_scene(bytes, read);
        if (view)
            view->makeCurrent();
        // A volume the context cannot hold would upload nothing and be drawn
        // without its texels: refused with the rest of the file.
        for (const Piece& piece : read)
            sound = sound && NoiseVolume::gl_supports(piece.noise.N);
        return sound;
    });
    if (!loaded)
        return false;
    // The old pieces' names are deleted before the list is replaced; only after that do the new
    // pieces get theirs.
    clear_pieces();
    renderer.clear();
    pieces = std::move(read);
    ++revision_;
    for (Piece& piece : pieces)
        upload_piece_noise(piece);
    return true;
}

void SaladScene::add_piece(Piece piece) {
    pieces.push_back(std::move(piece));
    // From here the piece's texture names belong to the salad, which deletes them when the piece
    // leaves.
    ++revision_;
}

void SaladScene::remove_last_piece() {
    if (pieces.empty())
        return;
    // The names are deleted before pop_back, because once the piece is destroyed they could no
    // longer be released.
    pieces.back().noise.gl_delete_names();
    pieces.pop_back();
    ++revision_;
}

void SaladScene::clear_pieces() {
    for (Piece& piece : pieces)
        piece.noise.gl_delete_names();
    pieces.clear();
    ++revision_;
}

void SaladScene::gl_deinit() {
    for (Piece& piece : pieces)
        piece.noise.gl_delete_names();
    renderer.gl_deinit();
}

void SaladScene::collect_feature_lines() {
    renderer.clear();
    for (const Piece& piece : pieces)
        for (const Tamb::Polyline3d& outline : piece.outlines) {
            Tamb::Polyline3d placed;
            placed.closed = outline.closed;
            placed.points.reserve(outline.points.size());
            for (const Tamb::Vec3d& p : outline.points)
                placed.points.push_back(piece.placement.apply(p));
            renderer.featureLines.push_back(std::move(placed));
        }
}

void SaladScene::extract_silhouettes(const Tamb::Vec3d& eye, std::vector<Tamb::Polyline3d>& lines) {
    for (Piece& piece : pieces)
        for (Mesh3& surface : piece.surfaces)
            extract_silhouette_lines(piece.placement, surface, eye, lines);
}

void SaladScene::draw_occluders() const {
    for (const Piece& piece : pieces) {
        for (const Mesh3& surface : piece.surfaces)
            draw_placed_mesh_occluders(piece.placement, surface);
        draw_piece_occluders(piece.placement, piece.cutFace);
    }
}
