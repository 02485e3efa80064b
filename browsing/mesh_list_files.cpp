/*
 * Loads and saves the scene's surface list in two forms: an XML text built with TinyXML and a
 * little-endian binary LMV layout. Both are read by the parsers of mesh_list_readers.h, which
 * report each mesh, vertex and face to a MeshListSink. A load runs the parser twice over the same
 * bytes. The first pass uses SurfaceCounter, which keeps nothing and counts the meshes that have
 * faces. The second uses SurfaceBuilder, which makes the Surface records, and only then are the
 * scene's surfaces replaced and its renderer cleared. The writers walk vertices and faces in index
 * order, so the corner indices they write name vertices in the order written.
 */
#include "browsing/mesh_list_files.h"

#include <tinyxml.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "browsing/mesh_list_readers.h"
#include "modeling/byte_reader.h"
#include "modeling/reported_file_io.h"
#include "util/text_numbers.h"

namespace {

using Tamb::Vec3d;

// The three corners of a triangle in the stored order.
std::array<int, 3> corners(const Mesh0& mesh, Mesh0::FaceHandle fh) {
    // Takes the end vertex of each of the face's three halfedges, starting from its first one, so
    // the corners come in the face's winding order; SurfaceBuilder passes them back to add_face in
    // that same order.
    const auto h0 = mesh.halfedge_handle(fh);
    const auto h1 = mesh.next_halfedge_handle(h0);
    const auto h2 = mesh.next_halfedge_handle(h1);
    return {mesh.to_vertex_handle(h0).idx(), mesh.to_vertex_handle(h1).idx(),
            mesh.to_vertex_handle(h2).idx()};
}

// Keeps nothing: counts the meshes that will become surfaces.
class SurfaceCounter : public MeshListSink {
  public:
    // Meshes with at least one face seen so far; SurfaceBuilder reserves from this count.
    std::size_t surfaces = 0;

    // The face count starts again at zero for each mesh, so end_mesh judges that mesh alone.
    void begin_mesh(const MeshListFlags&) override { faces_ = 0; }
    void vertex(const MeshListVertex&) override {}
    void face(const std::array<int, 3>&) override { ++faces_; }
    void end_mesh() override { surfaces += faces_ > 0 ? 1 : 0; }

  private:
    std::size_t faces_ = 0;
};

// Makes a new surface of each mesh that has a face, from a file already
// checked. A mesh without faces has nothing to show, cut or save (its lone
// vertices would only widen the scene's box and could take the outermost
// mark from the real outer surface), and would cost a whole Surface record,
// some 5 KB, for as little as 11 bytes of file: it is left out.
class SurfaceBuilder : public MeshListSink {
  public:
    // One slot more than counted: a faceless mesh is still emplaced before end_mesh pops it, so
    // with two kept meshes and a faceless third the size runs 1, 2, 3 and back to 2, and the
    // vector never reallocates during the build.
    explicit SurfaceBuilder(std::size_t count) { surfaces.reserve(count + 1); }

    std::vector<Surface> surfaces;

    void begin_mesh(const MeshListFlags& flags) override {
        // Every mesh gets a Surface at once, even one that turns out faceless; end_mesh removes it
        // again.
        Mesh0& mesh = surfaces.emplace_back().mesh;
        mesh.isTwoSided = flags.isTwoSided;
        mesh.isHole = flags.isHole;
        mesh.hasBlur = flags.hasBlur;
        faces_.clear();
    }
    void vertex(const MeshListVertex& v) override {
        Mesh0& mesh = surfaces.back().mesh;
        // Vertices are added in file order, so vertex i of the file becomes the mesh's vertex i,
        // the index its faces name.
        auto& data = mesh.data(mesh.add_vertex(toMeshPoint(v.point)));
        data.frontColor = v.front;
        data.backColor = v.back;
        data.blur = v.blur;
    }
    // Faces wait for end_mesh, so a list that gives its faces before its vertices still finds
    // every vertex in place.
    void face(const std::array<int, 3>& f) override { faces_.push_back(f); }
    void end_mesh() override {
        Mesh0& mesh = surfaces.back().mesh;
        // A face the mesh library refuses (non-manifold) is reported by it and left out.
        for (const auto& f : faces_)
            mesh.add_face(Mesh0::VertexHandle(f[0]), Mesh0::VertexHandle(f[1]), Mesh0::VertexHandle(f[2]));
        // Assigning an empty vector also drops the buffered faces' storage, which clear() would
        // keep.
        faces_ = {};
        if (mesh.n_faces() == 0) {
            surfaces.pop_back();
            return;
        }
        // Normals are requested and computed only for a mesh that is kept.
        mesh.request_face_normals();
        mesh.request_vertex_normals();
        mesh.update_face_normals();
        mesh.update_vertex_normals();
    }

  private:
    std::vector<std::array<int, 3>> faces_;
};

// The file is checked with a sink that keeps nothing before any surface is
// made, so a refused file costs only its bytes; the Scene changes only once
// all of it was read.
MeshListParse load_checked(std::string_view bytes, MeshListParse (*parse)(std::string_view, MeshListSink&),
                           Scene& scene) {
    SurfaceCounter counter;
    const MeshListParse checked = parse(bytes, counter);
    if (checked != MeshListParse::Read)
        return checked;
    // The counted total lets the builder reserve its vector once.
    SurfaceBuilder builder(counter.surfaces);
    // The same bytes read the same way again.
    if (parse(bytes, builder) != MeshListParse::Read)
        return MeshListParse::Damaged;
    scene.surfaces = std::move(builder.surfaces);
    // Strokes of the old surfaces must not outlive them.
    scene.renderer.clear();
    return MeshListParse::Read;
}

// ---- writers ----

void putU32(std::ostream& out, std::uint32_t bits) {
    // Least significant byte first: 0x04030201 goes out as 01 02 03 04, the order LmvFields::u32
    // reads back.
    const char bytes[4] = {static_cast<char>(bits & 0xFFu), static_cast<char>((bits >> 8) & 0xFFu),
                           static_cast<char>((bits >> 16) & 0xFFu),
                           static_cast<char>((bits >> 24) & 0xFFu)};
    out.write(bytes, 4);
}
void putI32(std::ostream& out, std::int64_t value) {
    // Written as a two's-complement int32 bit pattern, so -1 becomes 0xFFFFFFFF.
    putU32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
}
void putF32(std::ostream& out, double value) {
    // Narrowed to single precision and written as the float's bits, so 1.0 goes out as 0x3F800000.
    const float f = static_cast<float>(value);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    putU32(out, bits);
}
void putVec3(std::ostream& out, const Vec3d& v) {
    putF32(out, v[0]);
    putF32(out, v[1]);
    putF32(out, v[2]);
}

// Layout: mesh count; per mesh three flag bytes, vertex count, each vertex as position and front
// colour (24 bytes) plus back colour when two-sided and blur when blurred, face count, then three
// int32 corners per face.
void writeLmv(std::ostream& out, const Scene& scene) {
    putI32(out, static_cast<std::int64_t>(scene.surfaces.size()));
    for (const Surface& surface : scene.surfaces) {
        const Mesh0& mesh = surface.mesh;
        const char flags[3] = {static_cast<char>(mesh.isTwoSided ? 1 : 0),
                               static_cast<char>(mesh.isHole ? 1 : 0),
                               static_cast<char>(mesh.hasBlur ? 1 : 0)};
        out.write(flags, 3);
        putI32(out, static_cast<std::int64_t>(mesh.n_vertices()));
        for (const auto vh : mesh.vertices()) {
            const auto& data = mesh.data(vh);
            putVec3(out, toVec3d(mesh.point(vh)));
            putVec3(out, data.frontColor);
            // A one-sided mesh stores no back colour; the LMV reader copies the front colour into
            // it.
            if (mesh.isTwoSided) putVec3(out, data.backColor);
            if (mesh.hasBlur) putF32(out, data.blur);
        }
        putI32(out, static_cast<std::int64_t>(mesh.n_faces()));
        for (const auto fh : mesh.faces())
            for (const int v : corners(mesh, fh)) putI32(out, v);
    }
}

// "%g" as the C locale prints it, whatever the program's locale.
void set_double(TiXmlElement& element, const char* name, double value) {
    element.SetAttribute(name, Tamb::format_g6(value).c_str());
}

// Each node made with new is handed to its parent by LinkEndChild, which then owns and deletes it
// with the document.
TiXmlDocument buildXml(const Scene& scene) {
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto* list = new TiXmlElement("mesh_list");
    doc.LinkEndChild(list);
    list->SetAttribute("size", static_cast<int>(scene.surfaces.size()));
    for (const Surface& surface : scene.surfaces) {
        const Mesh0& mesh = surface.mesh;
        auto* element = new TiXmlElement("mesh");
        list->LinkEndChild(element);
        element->SetAttribute("is_two_sided", mesh.isTwoSided ? 1 : 0);
        element->SetAttribute("is_hole", mesh.isHole ? 1 : 0);
        element->SetAttribute("has_blur", mesh.hasBlur ? 1 : 0);
        auto* vertices = new TiXmlElement("vertex_list");
        element->LinkEndChild(vertices);
        vertices->SetAttribute("size", static_cast<int>(mesh.n_vertices()));
        for (const auto vh : mesh.vertices()) {
            const auto& data = mesh.data(vh);
            const MeshPoint& p = mesh.point(vh);
            auto* v = new TiXmlElement("vertex");
            vertices->LinkEndChild(v);
            set_double(*v, "x", p[0]);
            set_double(*v, "y", p[1]);
            set_double(*v, "z", p[2]);
            // A two-sided vertex stores both colours under front_ and back_ names, a one-sided one
            // only r, g and b, the names the XML reader looks for under each flag.
            if (mesh.isTwoSided) {
                set_double(*v, "front_r", data.frontColor[0]);
                set_double(*v, "front_g", data.frontColor[1]);
                set_double(*v, "front_b", data.frontColor[2]);
                set_double(*v, "back_r", data.backColor[0]);
                set_double(*v, "back_g", data.backColor[1]);
                set_double(*v, "back_b", data.backColor[2]);
            } else {
                set_double(*v, "r", data.frontColor[0]);
                set_double(*v, "g", data.frontColor[1]);
                set_double(*v, "b", data.frontColor[2]);
            }
            if (mesh.hasBlur) set_double(*v, "blur_value", data.blur);
        }
        auto* faces = new TiXmlElement("face_list");
        element->LinkEndChild(faces);
        faces->SetAttribute("size", static_cast<int>(mesh.n_faces()));
        for (const auto fh : mesh.faces()) {
            const auto c = corners(mesh, fh);
            auto* f = new TiXmlElement("face");
            faces->LinkEndChild(f);
            f->SetAttribute("vid0", c[0]);
            f->SetAttribute("vid1", c[1]);
            f->SetAttribute("vid2", c[2]);
        }
    }
    return doc;
}

} // namespace

bool save_mesh_list_xml(const Scene& scene, const std::string& path) {
    const TiXmlDocument doc = buildXml(scene);
    TiXmlPrinter printer;
    // Four-space indentation; the printed text is then written in one call.
    printer.SetIndent("    ");
    doc.Accept(&printer);
    const std::string text = printer.Str();
    return write_file_reporting(
        path, [&](std::ostream& out) { out.write(text.data(), static_cast<std::streamsize>(text.size())); },
        OpenFailureLine::Silent);
}

bool save_mesh_list_lmv(const std::string& path, const Scene& scene) {
    return write_file_reporting(path, [&](std::ostream& out) { writeLmv(out, scene); });
}

bool load_mesh_list_xml(const std::string& path, Scene& scene) {
    std::string text;
    if (read_file_bytes(path, text) != FileBytes::Read)
        return false;
    // NotXml returns false without a report; Damaged, and any result the switch does not name,
    // reaches report_unreadable_file, whose value is returned.
    switch (load_checked(text, &parse_mesh_list_xml, scene)) {
    case MeshListParse::Read:
        return true;
    case MeshListParse::NotXml:
        return false;
    case MeshListParse::Damaged:
        break;
    }
    return report_unreadable_file(path);
}

bool load_mesh_list_lmv(const std::string& path, Scene& scene) {
    return load_file_reporting(path, [&](std::string_view bytes) {
        // Only a full Read counts as loaded; anything else gives false to load_file_reporting.
        return load_checked(bytes, &parse_mesh_list_lmv, scene) == MeshListParse::Read;
    });
}
