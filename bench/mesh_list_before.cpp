/*
 * Reads mesh lists in XML or LMV form into a Scene, and writes a Scene back out as an LMV list.
 * Each load reads the whole file into memory and then runs the shared parser over those bytes
 * twice. The first pass goes into SurfaceCounter, which only checks the file and counts the meshes
 * that have faces; the second goes into SurfaceBuilder, which makes the surfaces. The scene is
 * replaced only when both passes read through, so a file that fails leaves the scene as it was.
 */
#include "mesh_list_before.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "browsing/files/mesh_list_readers.h"
#include "modeling/byte_reader.h"
#include "modeling/reported_file_io.h"

namespace mesh_list_before {

namespace {

// The checking pass counts only meshes with at least one face, so that the builder can reserve its
// vector once.
class SurfaceCounter : public MeshListSink {
  public:
    std::size_t surfaces = 0;

    void begin_mesh(const MeshListFlags&) override { faces_ = 0; }
    void vertex(const MeshListVertex&) override {}
    void face(const std::array<int, 3>&) override { ++faces_; }
    void end_mesh() override { surfaces += faces_ > 0 ? 1 : 0; }

  private:
    std::size_t faces_ = 0;
};

// The building pass makes one Surface per mesh, adding its vertices as they arrive and holding its
// faces until end_mesh.
class SurfaceBuilder : public MeshListSink {
  public:
    explicit SurfaceBuilder(std::size_t count) { surfaces.reserve(count + 1); }

    std::vector<Surface> surfaces;

    void begin_mesh(const MeshListFlags& flags) override {
        // The new surface must be pushed first, because vertex and end_mesh both work on
        // surfaces.back().
        Mesh0& mesh = surfaces.emplace_back().mesh;
        mesh.isTwoSided = flags.isTwoSided;
        mesh.isHole = flags.isHole;
        mesh.hasBlur = flags.hasBlur;
        faces_.clear();
    }
    void vertex(const MeshListVertex& v) override {
        Mesh0& mesh = surfaces.back().mesh;
        auto& data = mesh.data(mesh.add_vertex(toMeshPoint(v.point)));
        data.frontColor = v.front;
        data.backColor = v.back;
        data.blur = v.blur;
    }
    void face(const std::array<int, 3>& f) override { faces_.push_back(f); }
    void end_mesh() override {
        Mesh0& mesh = surfaces.back().mesh;
        for (const auto& f : faces_)
            mesh.add_face(Mesh0::VertexHandle(f[0]), Mesh0::VertexHandle(f[1]),
                          Mesh0::VertexHandle(f[2]));
        faces_ = {};
        // A mesh without faces is dropped, in the same way SurfaceCounter skips it; a list of
        // three meshes where one has no face yields two surfaces.
        if (mesh.n_faces() == 0) {
            surfaces.pop_back();
            return;
        }
        // Normals are computed only for meshes that are kept.
        mesh.request_face_normals();
        mesh.request_vertex_normals();
        mesh.update_face_normals();
        mesh.update_vertex_normals();
    }

  private:
    std::vector<std::array<int, 3>> faces_;
};

using Parse = MeshListParse (*)(std::string_view, MeshListSink&);

// A failing first pass returns its own status unchanged. A second pass that fails after a sound
// first pass is returned as Damaged. Only on success are scene.surfaces replaced and the renderer
// cleared.
MeshListParse load_checked(std::string_view bytes, Parse parse, Scene& scene) {
    SurfaceCounter counter;
    const MeshListParse checked = parse(bytes, counter);
    if (checked != MeshListParse::Read)
        return checked;
    SurfaceBuilder builder(counter.surfaces);
    if (parse(bytes, builder) != MeshListParse::Read)
        return MeshListParse::Damaged;
    scene.surfaces = std::move(builder.surfaces);
    scene.renderer.clear();
    return MeshListParse::Read;
}

MeshListParse parse_lmv_bytes(std::string_view bytes, MeshListSink& sink) {
    return parse_mesh_list_lmv(ByteReader(bytes), sink);
}

// The whole text in memory, handed to the parser a piece at a time.
MeshListParse parse_xml_text(std::string_view text, MeshListSink& sink) {
    // at is the offset of the next unread byte, and each call copies min(room, bytes left). With
    // 10 bytes and room 4, the calls return 4, 4 and 2, then 0 once the text is used up.
    std::size_t at = 0;
    return parse_mesh_list_xml(
        [&](char* to, std::size_t room) {
            const std::size_t n = std::min(room, text.size() - at);
            std::memcpy(to, text.data() + at, n);
            at += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        sink);
}

// The four bytes are written little-endian, so 0x01020304 is written as 04 03 02 01.
void putU32(std::ostream& out, std::uint32_t bits) {
    const char bytes[4] = {static_cast<char>(bits & 0xFFu), static_cast<char>((bits >> 8) & 0xFFu),
                           static_cast<char>((bits >> 16) & 0xFFu),
                           static_cast<char>((bits >> 24) & 0xFFu)};
    out.write(bytes, 4);
}
// The value is narrowed to float and written as its 32-bit pattern.
void putF32(std::ostream& out, double value) {
    const float f = static_cast<float>(value);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    putU32(out, bits);
}
void putVec3(std::ostream& out, const Tamb::Vec3d& v) {
    putF32(out, v[0]);
    putF32(out, v[1]);
    putF32(out, v[2]);
}

// The layout is the surface count, then for each surface three flag bytes and the vertex count.
// Each vertex has its position and front colour, a back colour only when the mesh is two-sided,
// and a blur only when it has blur. The face count follows, then three vertex indices per face.
void writeLmv(std::ostream& out, const Scene& scene) {
    putU32(out, static_cast<std::uint32_t>(scene.surfaces.size()));
    for (const Surface& surface : scene.surfaces) {
        const Mesh0& mesh = surface.mesh;
        const char flags[3] = {static_cast<char>(mesh.isTwoSided ? 1 : 0),
                               static_cast<char>(mesh.isHole ? 1 : 0),
                               static_cast<char>(mesh.hasBlur ? 1 : 0)};
        out.write(flags, 3);
        putU32(out, static_cast<std::uint32_t>(mesh.n_vertices()));
        for (const auto vh : mesh.vertices()) {
            const auto& data = mesh.data(vh);
            putVec3(out, toVec3d(mesh.point(vh)));
            putVec3(out, data.frontColor);
            if (mesh.isTwoSided)
                putVec3(out, data.backColor);
            if (mesh.hasBlur)
                putF32(out, data.blur);
        }
        putU32(out, static_cast<std::uint32_t>(mesh.n_faces()));
        for (const auto fh : mesh.faces()) {
            auto h = mesh.halfedge_handle(fh);
            // Steps from the face's first halfedge and takes each target vertex, stopping after
            // three, so every face is written as a triangle.
            for (int k = 0; k < 3; ++k, h = mesh.next_halfedge_handle(h))
                putU32(out, static_cast<std::uint32_t>(mesh.to_vertex_handle(h).idx()));
        }
    }
}

} // namespace

bool load_mesh_list_xml(const std::string& path, Scene& scene) {
    std::string text;
    if (read_file_bytes(path, text) != FileBytes::Read)
        return false;
    // NotXml and Unreadable return false without a report; only Damaged goes to
    // report_unreadable_file.
    switch (load_checked(text, &parse_xml_text, scene)) {
    case MeshListParse::Read:
        return true;
    case MeshListParse::NotXml:
    case MeshListParse::Unreadable:
        return false;
    case MeshListParse::Damaged:
        break;
    }
    return report_unreadable_file(path);
}

bool load_mesh_list_lmv(const std::string& path, Scene& scene) {
    std::string bytes;
    // Only a file that could not be opened returns false silently; a failed read or a failed parse
    // is reported.
    const FileBytes got = read_file_reporting(path, bytes);
    if (got == FileBytes::NotOpened)
        return false;
    if (got == FileBytes::Read && load_checked(bytes, &parse_lmv_bytes, scene) == MeshListParse::Read)
        return true;
    return report_unreadable_file(path);
}

bool save_mesh_list_lmv(const std::string& path, const Scene& scene) {
    return write_file_reporting(path, [&](std::ostream& out) { writeLmv(out, scene); });
}

} // namespace mesh_list_before
