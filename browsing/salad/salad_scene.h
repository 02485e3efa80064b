#pragma once
// The salad: the world of Salad mode, a list of pieces each standing at its
// own placement, and the brush-stroke renderer of their outlines and
// silhouettes (the program's second renderer instance). Core holds the one
// salad; it starts empty and lives for the whole run.
//
// ".scene" files: little-endian, no header: int32 count, then count ".piece"
// bodies (browsing/files/piece_files.h) back to back, in the order of pieces. An
// empty salad is the 4 bytes of a zero count.
//
// The salad owns the texture names of its pieces' noise volumes: each piece
// got its own when it was read or imported, and they are never shared inside
// the salad. So a piece that leaves the salad (remove_last_piece,
// clear_pieces, a load that replaces the list) takes its names with it, and
// gl_deinit deletes the rest while the context lives. Those operations need
// the view's context current. Destruction frees memory only (no OpenGL call).

#include <cstdint>
#include <string>
#include <vector>

#include "browsing/salad/piece.h"
#include "browsing/strokes/silhouette_renderer.h"
#include "util/polyline.h"
#include "util/vector.h"

namespace Tamb {
class GLViewer;
}

class SaladScene {
  public:
    // In the order they were added: the order of the file and of selection.
    // The list is changed through the members below, which count revisions;
    // placements may be changed in place.
    std::vector<Piece> pieces;
    SilhouetteRendererT<SaladScene> renderer;

    // Replaces the file atomically: "Couldn't open file: " and the path when
    // it cannot be created, "Couldn't write file: " when writing fails (an old
    // file then stays as it was); false in both cases.
    bool save(const std::string& path) const;

    // Replaces the pieces by those of a ".scene" file, each under two new
    // texture names with its volumes uploaded, and clears the renderer. The
    // whole file is parsed before anything changes: on "Couldn't open file: "
    // (not a regular file: a FIFO, a device, a directory; or it does not
    // open) or "Couldn't read file: " (a damaged body, a count the bodies do
    // not match, bytes after the last body, a noise edge the context cannot
    // take) and the path, the result is false and the salad stays as it was.
    // view's context is made current when given; otherwise the caller keeps
    // one current.
    bool load(const std::string& path, Tamb::GLViewer* view = nullptr);

    // Appends a piece that owns fresh texture names (read or imported).
    void add_piece(Piece piece);
    // The last piece leaves, its texture names deleted. Nothing when empty.
    void remove_last_piece();
    // Every piece leaves, with its names.
    void clear_pieces();
    // Grows with every change of the list (not of a placement): what the
    // display keeps per mesh is valid for one revision.
    std::uint64_t revision() const { return revision_; }

    // Deletes every piece's two names (where the first is not 0) and zeroes
    // them, then releases the renderer's OpenGL objects. OpenGL shut-down.
    void gl_deinit();

    // The renderer's scene hooks (browsing/strokes/silhouette_renderer.h).
    // The renderer is cleared; its featureLines become every outline of every
    // piece in order, each point through the piece's placement, same closed flag.
    void collect_feature_lines();
    // The silhouette chains of every surface of every piece, in order, under
    // the piece's placement, for that eye, appended to lines.
    void extract_silhouettes(const Tamb::Vec3d& eye, std::vector<Tamb::Polyline3d>& lines);
    // Per piece in order: its surfaces, then its cut face without region -1
    // faces, under its placement. Geometry only; context current.
    void draw_occluders() const;

  private:
    std::uint64_t revision_ = 0;
};
