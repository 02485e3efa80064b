/*
 * Gives the Salad mode tests access to the single Core instance's salad pieces, renderer and
 * viewer, converting between Triple and Tamb::Vec3d at the edges. Some helpers write fixture
 * files, others read or set a piece's placement, serialise the whole salad into memory, count
 * textures the GL still knows, or drive the camera. Every function that calls GL makes the
 * viewer's context current first, so any of them can be called between Qt events.
 */
#include "salad_model_access.h"

#include <fstream>
#include <sstream>

#include <GL/glew.h>

#include "app/core.h"
#include "app/gl_startup.h"
#include "browsing/piece_files.h"
#include "browsing/salad_scene_file.h"

namespace {

Tamb::Vec3d vec(const Triple& t) {
    return {t[0], t[1], t[2]};
}
Triple triple(const Tamb::Vec3d& v) {
    return {v[0], v[1], v[2]};
}
// Uses at(), so an index past the last piece throws std::out_of_range instead of reading past the
// vector.
const Piece& piece_at(std::size_t i) {
    return Core::instance().salad.pieces.at(i);
}

} // namespace

void write_test_piece(const std::string& path, const Triple& colour) {
    Piece piece;
    Mesh3& s = piece.surfaces.emplace_back();
    const double r = 0.4;
    // Corners are plus and minus r on each axis, in the order +x, -x, +y, -y, +z, -z; the face
    // table below refers to them by that position.
    const MeshPoint corners[] = {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
    for (const MeshPoint& p : corners) {
        const auto v = s.add_vertex(p);
        s.data(v).frontColor = vec(colour);
        s.data(v).backColor = {0.2, 0.2, 0.2};
    }
    // Four faces meet at +z (corner 4) and four at -z (corner 5), each wound so its normal points
    // outward, e.g. 0, 2, 4 gives the normal (1, 1, 1).
    const int faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                             {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (const auto& f : faces)
        s.add_face(Mesh3::VertexHandle(f[0]), Mesh3::VertexHandle(f[1]), Mesh3::VertexHandle(f[2]));
    Tamb::Polyline3d outline;
    // The outline passes through the four corners in the y = 0 plane, in turn, so closing it makes
    // the square round the middle.
    outline.points = {{r, 0, 0}, {0, 0, r}, {-r, 0, 0}, {0, 0, -r}};
    outline.closed = true;
    piece.outlines.push_back(outline);
    piece.noise.set_import_default();
    save_piece(path, piece);
}

void write_test_obj(const std::string& path) {
    std::ofstream out(path);
    // Indices are 1-based, and each face is wound outward, e.g. f 1 3 2 lies on z = 0 and faces
    // -z.
    out << "v 0 0 0\nv 0.5 0 0\nv 0 0.5 0\nv 0 0 0.5\n"
           "f 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
}

std::size_t salad_piece_count() {
    return Core::instance().salad.pieces.size();
}

Triple salad_translation(std::size_t piece) {
    return triple(piece_at(piece).placement.translation);
}

void set_salad_translation(std::size_t piece, const Triple& t) {
    Core::instance().salad.pieces.at(piece).placement.translation = vec(t);
}

double salad_scale(std::size_t piece) {
    return piece_at(piece).placement.scale;
}

Triple salad_front(std::size_t piece) {
    // Only the placement's rotation is applied through rotate_vector, to the piece's own +z.
    return triple(piece_at(piece).placement.rotate_vector({0.0, 0.0, 1.0}));
}

bool salad_rotation_pair_sound(std::size_t piece) {
    const Placement& p = piece_at(piece).placement;
    // Exact equality with no tolerance, so any rounding difference between the two stored matrices
    // makes this false.
    return p.rotation == Tamb::transpose(p.glRotation);
}

Triple salad_surface_colour(std::size_t piece) {
    const Mesh3& s = piece_at(piece).surfaces.at(0);
    // Throws when the piece has no surface; vertex handle 0 is the first vertex, which
    // write_test_piece gives the requested colour.
    return triple(s.data(Mesh3::VertexHandle(0)).frontColor);
}

std::string salad_scene_bytes() {
    // Writes the scene into memory, so nothing is written to disk.
    std::ostringstream out(std::ios::binary);
    write_salad_scene(out, Core::instance().salad.pieces);
    return out.str();
}

std::size_t salad_renderer_lines() {
    return Core::instance().salad.renderer.lines.size();
}

void clear_salad_renderer() {
    Core::instance().salad.renderer.clear();
}

std::vector<unsigned> salad_texture_names() {
    std::vector<unsigned> names;
    // Two names per piece, textures[0] then textures[1], so piece k's names sit at 2k and 2k + 1.
    for (const Piece& piece : Core::instance().salad.pieces)
        names.insert(names.end(), {piece.noise.textures[0], piece.noise.textures[1]});
    return names;
}

int live_textures(const std::vector<unsigned>& names) {
    // glIsTexture answers only for the current context, so the viewer's context is made current
    // before any query.
    Core::instance().viewer.makeCurrent();
    int count = 0;
    for (const unsigned name : names)
        count += name != 0 && glIsTexture(name) == GL_TRUE ? 1 : 0;
    return count;
}

void set_camera(const Triple& eye, const Triple& center, const Triple& up) {
    Tamb::GLViewer& viewer = Core::instance().viewer;
    viewer.camera.eye = vec(eye);
    viewer.camera.center = vec(center);
    viewer.camera.up = vec(up);
    viewer.setCamera();
    viewer.redraw();
}

std::array<double, 2> project_to_view(const Triple& point) {
    const Tamb::Vec3d w = Core::instance().viewer.project(vec(point));
    // The projected third component is dropped; only x and y are returned.
    return {w[0], w[1]};
}

Triple camera_eye() {
    return triple(Core::instance().viewer.camera.eye);
}

void run_gl_shutdown() {
    Core::instance().viewer.makeCurrent();
    gl_shutdown();
}

void run_gl_startup_again() {
    Core::instance().viewer.makeCurrent();
    // All three steps run after the viewer's context is made current, so they act on that context.
    gl_startup();
    init_gl_state();
    restore_state_gl_settings();
}
