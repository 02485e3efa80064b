/*
 * Reads and writes one piece body in the layout of piece_files.h, and loads or saves it as a file.
 * Reading makes two passes over copies of one ByteReader. check_piece_body first walks every
 * count, index and skip without allocating. parse_piece then builds the cut face, surfaces,
 * outlines, noise and placement into a fresh Piece, and commit moves it over the target while
 * keeping the target's two texture names. write_piece emits the fields in the order the readers
 * consume them, and load_piece uploads the noise after committing.
 */
#include <GL/glew.h>

#include "browsing/files/piece_files.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <utility>

#include "browsing/face_corners.h"
#include "modeling/byte_reader.h"
#include "modeling/byte_writer.h"
#include "modeling/reported_file_io.h"
#include "util/gl_viewer.h"

namespace {

using Tamb::Vec3d;

// The smallest records, for bounding counts by the bytes left.
constexpr std::size_t CutFaceVertexBytes = 48;
// Six doubles per cut-face vertex (point, colour) give 48 bytes, nine per surface vertex (point,
// front, back) give 72, and three int32 per face give 12.
constexpr std::size_t SurfaceVertexBytes = 72;
constexpr std::size_t FaceBytes = 12;
// A surface or an outline without elements: two int32.
constexpr std::size_t EmptyRecordBytes = 8;
// check_piece_body skips PlacementBytes where parse_piece calls read_placement, so this size must
// match what read_placement consumes.
constexpr std::size_t OutlinePointBytes = 24;
constexpr std::size_t PlacementBytes = 288;

// Any bit pattern: the body round-trips as it was written.
bool read_vec3(ByteReader& in, Vec3d& v) {
    return in.read_f64(v[0]) && in.read_f64(v[1]) && in.read_f64(v[2]);
}

using Corners = std::array<std::int32_t, 3>;

// Three indices of vertices read before, all different: anything else makes
// the mesh library assert.
bool read_corners(ByteReader& in, std::size_t nV, Corners& c) {
    // Each index must lie in [0, nV). With nV = 3, (0, 1, 3) fails here on the 3, while (0, 1, 1)
    // passes this loop but fails the distinctness test below.
    for (std::int32_t& i : c)
        if (!in.read_i32(i) || i < 0 || static_cast<std::size_t>(i) >= nV)
            return false;
    return c[0] != c[1] && c[1] != c[2] && c[0] != c[2];
}

template <class MeshT> bool read_faces(ByteReader& in, std::size_t nF, MeshT& mesh) {
    for (std::size_t f = 0; f < nF; ++f) {
        Corners c{};
        // The bound is the mesh's current vertex count, so faces are only valid once every vertex
        // has been added before them.
        if (!read_corners(in, mesh.n_vertices(), c))
            return false;
        // A non-manifold face is reported by the library and left out.
        mesh.add_face(typename MeshT::VertexHandle(c[0]), typename MeshT::VertexHandle(c[1]),
                      typename MeshT::VertexHandle(c[2]));
    }
    return true;
}

template <class MeshT> void compute_normals(MeshT& mesh) {
    // The normal properties must exist before they are filled, and face normals are updated first
    // because vertex normals are derived from them.
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    mesh.update_face_normals();
    mesh.update_vertex_normals();
}

// The int32 nV and nF of a mesh, both checked against the bytes left: the
// vertices first, the faces in what is left after them.
bool read_mesh_counts(ByteReader& in, std::size_t vertexBytes, std::size_t& nV, std::size_t& nF) {
    std::int32_t v = 0;
    std::int32_t f = 0;
    if (!in.read_i32(v) || !in.read_i32(f) || v < 0 || f < 0)
        return false;
    // Bounds are compared by division, so no count times record size can overflow. For example,
    // left = 100 with 48-byte vertices allows v <= 2, and with v = 2 the faces get (100 - 96) / 12
    // = 0. The subtraction cannot wrap because v * vertexBytes <= left.
    const std::size_t left = in.remaining();
    if (static_cast<std::size_t>(v) > left / vertexBytes)
        return false;
    if (static_cast<std::size_t>(f) >
        (left - static_cast<std::size_t>(v) * vertexBytes) / FaceBytes)
        return false;
    nV = static_cast<std::size_t>(v);
    nF = static_cast<std::size_t>(f);
    return true;
}

// The checks of the readers below, building nothing: a refused body costs
// no memory, however many records its counts announce.
bool check_mesh(ByteReader& in, std::size_t vertexBytes) {
    std::size_t nV = 0;
    std::size_t nF = 0;
    if (!read_mesh_counts(in, vertexBytes, nV, nF) || !in.skip(nV * vertexBytes))
        return false;
    for (std::size_t f = 0; f < nF; ++f) {
        Corners c{};
        if (!read_corners(in, nV, c))
            return false;
    }
    return true;
}

bool check_outline(ByteReader& in) {
    std::size_t n = 0;
    std::int32_t closed = 0;
    // The closed flag is read but not checked here: any value passes, and read_outline takes it as
    // open unless it is 1.
    return in.read_count(n, OutlinePointBytes) && in.read_i32(closed) &&
           in.skip(n * OutlinePointBytes);
}

bool read_cut_face(ByteReader& in, Mesh2& mesh) {
    std::size_t nV = 0;
    std::size_t nF = 0;
    if (!read_mesh_counts(in, CutFaceVertexBytes, nV, nF))
        return false;
    mesh.reserve(nV, nV + nF, nF);
    for (std::size_t v = 0; v < nV; ++v) {
        Vec3d p, color;
        if (!read_vec3(in, p) || !read_vec3(in, color))
            return false;
        // Vertices are added in stored order, so the vertex added i-th is the one a face's index i
        // names.
        mesh.data(mesh.add_vertex(toMeshPoint(p))).color = color;
    }
    if (!read_faces(in, nF, mesh))
        return false;
    compute_normals(mesh);
    return true;
}

bool read_surface(ByteReader& in, Mesh3& mesh) {
    std::size_t nV = 0;
    std::size_t nF = 0;
    if (!read_mesh_counts(in, SurfaceVertexBytes, nV, nF))
        return false;
    mesh.reserve(nV, nV + nF, nF);
    for (std::size_t v = 0; v < nV; ++v) {
        Vec3d p, front, back;
        if (!read_vec3(in, p) || !read_vec3(in, front) || !read_vec3(in, back))
            return false;
        auto& data = mesh.data(mesh.add_vertex(toMeshPoint(p)));
        data.frontColor = front;
        data.backColor = back;
    }
    if (!read_faces(in, nF, mesh))
        return false;
    compute_normals(mesh);
    return true;
}

bool read_outline(ByteReader& in, Tamb::Polyline3d& line) {
    std::size_t n = 0;
    std::int32_t closed = 0;
    // n is compared with the bytes left after closed was read, so the reserve below never exceeds
    // what the body can actually hold.
    if (!in.read_count(n, OutlinePointBytes) || !in.read_i32(closed) ||
        n > in.remaining() / OutlinePointBytes)
        return false;
    line.points.reserve(n);
    line.closed = closed == 1;
    for (std::size_t i = 0; i < n; ++i)
        if (!read_vec3(in, line.points.emplace_back()))
            return false;
    return true;
}

bool read_matrix(ByteReader& in, Tamb::Matrix4& m) {
    for (double& x : m.values)
        if (!in.read_f64(x))
            return false;
    return true;
}

bool read_placement(ByteReader& in, Placement& p) {
    return read_vec3(in, p.translation) && read_matrix(in, p.glRotation) &&
           read_matrix(in, p.rotation) && in.read_f64(p.scale);
}

// The whole body into a new piece, after check_piece_body passed it; on
// failure the piece holds a part of it. Grows as it reads.
bool parse_piece(ByteReader& in, Piece& piece) {
    if (!read_cut_face(in, piece.cutFace))
        return false;
    std::size_t nS = 0;
    // Every surface and outline takes at least EmptyRecordBytes (its two int32 counts), which lets
    // read_count bound nS and nL by the bytes left.
    if (!in.read_count(nS, EmptyRecordBytes))
        return false;
    for (std::size_t i = 0; i < nS; ++i)
        if (!read_surface(in, piece.surfaces.emplace_back()))
            return false;
    std::size_t nL = 0;
    if (!in.read_count(nL, EmptyRecordBytes))
        return false;
    for (std::size_t i = 0; i < nL; ++i)
        if (!read_outline(in, piece.outlines.emplace_back()))
            return false;
    return read_noise_block(in, piece.noise) && read_placement(in, piece.placement);
}

// Checked first, then built.
bool checked_parse(ByteReader& in, Piece& piece) {
    // The check walks a copy, so parse_piece starts from the same byte, and in has not moved when
    // the check refuses.
    ByteReader probe = in;
    return check_piece_body(probe) && parse_piece(in, piece);
}

// The parsed piece takes the place of target; target's texture names stay.
void commit(Piece& target, Piece& read) {
    // The target's names are copied into read before the move so they survive it.
    // upload_piece_noise then finds them and deletes those textures (when the first is not 0)
    // before generating new ones.
    read.noise.textures[0] = target.noise.textures[0];
    read.noise.textures[1] = target.noise.textures[1];
    target = std::move(read);
}

template <class MeshT> void write_faces(ByteWriter& out, const MeshT& mesh) {
    for (const auto fh : mesh.faces())
        for (const int v : face_corners(mesh, fh))
            out.i32(v);
}

void write_matrix(ByteWriter& out, const Tamb::Matrix4& m) {
    for (const double x : m.values)
        out.f64(x);
}

} // namespace

void write_piece(std::ostream& stream, const Piece& piece) {
    ByteWriter out(stream);
    const Mesh2& cutFace = piece.cutFace;
    out.count(cutFace.n_vertices());
    out.count(cutFace.n_faces());
    for (const auto vh : cutFace.vertices()) {
        out.vec3(toVec3d(cutFace.point(vh)));
        out.vec3(cutFace.data(vh).color);
    }
    write_faces(out, cutFace);
    out.count(piece.surfaces.size());
    for (const Mesh3& mesh : piece.surfaces) {
        out.count(mesh.n_vertices());
        out.count(mesh.n_faces());
        for (const auto vh : mesh.vertices()) {
            out.vec3(toVec3d(mesh.point(vh)));
            out.vec3(mesh.data(vh).frontColor);
            out.vec3(mesh.data(vh).backColor);
        }
        write_faces(out, mesh);
    }
    out.count(piece.outlines.size());
    for (const Tamb::Polyline3d& line : piece.outlines) {
        out.count(line.points.size());
        out.i32(line.closed ? 1 : 0);
        for (const Vec3d& p : line.points)
            out.vec3(p);
    }
    write_noise_block(out, piece.noise);
    const Placement& p = piece.placement;
    out.vec3(p.translation);
    write_matrix(out, p.glRotation);
    write_matrix(out, p.rotation);
    out.f64(p.scale);
}

bool check_piece_body(ByteReader& in) {
    // Mirrors parse_piece field by field but allocates nothing; the placement is only skipped,
    // since read_placement accepts any bytes as doubles.
    if (!check_mesh(in, CutFaceVertexBytes))
        return false;
    std::size_t nS = 0;
    if (!in.read_count(nS, EmptyRecordBytes))
        return false;
    for (std::size_t i = 0; i < nS; ++i)
        if (!check_mesh(in, SurfaceVertexBytes))
            return false;
    std::size_t nL = 0;
    if (!in.read_count(nL, EmptyRecordBytes))
        return false;
    for (std::size_t i = 0; i < nL; ++i)
        if (!check_outline(in))
            return false;
    return check_noise_block(in) && in.skip(PlacementBytes);
}

bool read_piece(ByteReader& in, Piece& piece) {
    // Parsed into a local Piece so that piece changes only when the whole body was parsed.
    Piece read;
    if (!checked_parse(in, read))
        return false;
    commit(piece, read);
    return true;
}

void upload_piece_noise(Piece& piece, Tamb::GLViewer* view) {
    if (view)
        view->makeCurrent();
    piece.noise.gl_generate_names();
    piece.noise.gl_upload();
}

bool save_piece(const std::string& path, const Piece& piece) {
    return write_file_reporting(path, [&](std::ostream& out) { write_piece(out, piece); });
}

bool load_piece(const std::string& path, Piece& piece, Tamb::GLViewer* view) {
    Piece read;
    const bool loaded = load_file_reporting(path, MinPieceBodyBytes, [&](ByteReader& bytes) {
        // The file is exactly one body: bytes left over mean it is damaged.
        ByteReader probe = bytes;
        ByteReader in = bytes;
        const bool ok = check_piece_body(probe) && probe.at_end() && parse_piece(in, read);
        // The context is made current before gl_supports, which judges N against that context's 3D
        // texture size, so an oversized edge also fails the load.
        if (view)
            view->makeCurrent();
        return ok && NoiseVolume::gl_supports(read.noise.N);
    });
    if (!loaded)
        return false;
    commit(piece, read);
    // Called without view because the callback already made view's context current, when there is
    // one.
    upload_piece_noise(piece);
    return true;
}
