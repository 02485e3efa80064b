#include "browsing/mesh_list_files.h"

#include <tinyxml.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>
#include <string_view>
#include <vector>

#include "util/atomic_file.h"

namespace {

using Tamb::Vec3d;

// The three corners of a triangle in the stored order.
std::array<int, 3> corners(const Mesh0& mesh, Mesh0::FaceHandle fh) {
    const auto h0 = mesh.halfedge_handle(fh);
    const auto h1 = mesh.next_halfedge_handle(h0);
    const auto h2 = mesh.next_halfedge_handle(h1);
    return {mesh.to_vertex_handle(h0).idx(), mesh.to_vertex_handle(h1).idx(),
            mesh.to_vertex_handle(h2).idx()};
}

// A new surface under construction: the records read so far.
struct MeshRecords {
    bool isTwoSided = false;
    bool isHole = false;
    bool hasBlur = false;
    std::vector<MeshPoint> points;
    std::vector<Vec3d> front;
    std::vector<Vec3d> back;
    std::vector<double> blur;
    std::vector<std::array<int, 3>> faces;
};

// Indices inside the mesh and three different vertices: anything else makes
// the mesh library assert.
bool validFace(const std::array<int, 3>& f, std::size_t nV) {
    for (const int v : f)
        if (v < 0 || static_cast<std::size_t>(v) >= nV) return false;
    return f[0] != f[1] && f[1] != f[2] && f[0] != f[2];
}

// Builds the surfaces from checked records.
std::vector<Surface> buildSurfaces(const std::vector<MeshRecords>& records) {
    std::vector<Surface> surfaces(records.size());
    for (std::size_t s = 0; s < records.size(); ++s) {
        const MeshRecords& r = records[s];
        Mesh0& mesh = surfaces[s].mesh;
        mesh.isTwoSided = r.isTwoSided;
        mesh.isHole = r.isHole;
        mesh.hasBlur = r.hasBlur;
        mesh.reserve(r.points.size(), 3 * r.faces.size(), r.faces.size());
        for (std::size_t i = 0; i < r.points.size(); ++i) {
            const auto vh = mesh.add_vertex(r.points[i]);
            auto& data = mesh.data(vh);
            data.frontColor = r.front[i];
            data.backColor = r.back[i];
            data.blur = r.blur[i];
        }
        for (const auto& f : r.faces)
            mesh.add_face(Mesh0::VertexHandle(f[0]), Mesh0::VertexHandle(f[1]),
                          Mesh0::VertexHandle(f[2]));
        mesh.request_face_normals();
        mesh.request_vertex_normals();
        mesh.update_face_normals();
        mesh.update_vertex_normals();
    }
    return surfaces;
}

void commit(Scene& scene, const std::vector<MeshRecords>& records) {
    scene.surfaces = buildSurfaces(records);
    // Strokes of the old surfaces must not outlive them.
    scene.renderer.clear();
}

// Only a regular file is read: a FIFO would block the open, a device never end.
bool regularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool reportDamaged(const std::string& path) {
    std::cout << "Couldn't read file: " << path << std::endl;
    return false;
}

// ---- XML ----

// A missing attribute keeps the default; one that is not a number, or not
// finite, is damage.
bool optionalDouble(const TiXmlElement& element, const char* name, double& value) {
    double read = value;
    const int result = element.QueryDoubleAttribute(name, &read);
    if (result == TIXML_NO_ATTRIBUTE) return true;
    if (result != TIXML_SUCCESS || !std::isfinite(read)) return false;
    value = read;
    return true;
}

bool optionalFlag(const TiXmlElement& element, const char* name, bool& flag) {
    int value = 0;
    const int result = element.QueryIntAttribute(name, &value);
    if (result == TIXML_NO_ATTRIBUTE) return true;
    if (result != TIXML_SUCCESS) return false;
    flag = value != 0;
    return true;
}

bool readXmlVertex(const TiXmlElement& element, MeshRecords& r) {
    double x = 0.0, y = 0.0, z = 0.0;
    Vec3d front{1.0, 1.0, 1.0};
    Vec3d back{1.0, 1.0, 1.0};
    double blur = 0.0;
    bool ok = optionalDouble(element, "x", x) && optionalDouble(element, "y", y) &&
              optionalDouble(element, "z", z);
    if (r.isTwoSided) {
        ok = ok && optionalDouble(element, "front_r", front[0]) &&
             optionalDouble(element, "front_g", front[1]) &&
             optionalDouble(element, "front_b", front[2]) &&
             optionalDouble(element, "back_r", back[0]) &&
             optionalDouble(element, "back_g", back[1]) && optionalDouble(element, "back_b", back[2]);
    } else {
        ok = ok && optionalDouble(element, "r", front[0]) && optionalDouble(element, "g", front[1]) &&
             optionalDouble(element, "b", front[2]);
        back = front;
    }
    if (r.hasBlur) ok = ok && optionalDouble(element, "blur_value", blur);
    if (!ok) return false;
    r.points.emplace_back(x, y, z);
    r.front.push_back(front);
    r.back.push_back(back);
    r.blur.push_back(blur);
    return true;
}

bool readXmlFace(const TiXmlElement& element, MeshRecords& r) {
    std::array<int, 3> f{};
    if (element.QueryIntAttribute("vid0", &f[0]) != TIXML_SUCCESS ||
        element.QueryIntAttribute("vid1", &f[1]) != TIXML_SUCCESS ||
        element.QueryIntAttribute("vid2", &f[2]) != TIXML_SUCCESS)
        return false;
    if (!validFace(f, r.points.size())) return false;
    r.faces.push_back(f);
    return true;
}

// The first child named name, then every following sibling element.
template <class Read>
bool readElements(const TiXmlElement& list, const char* name, Read read) {
    for (const TiXmlElement* e = list.FirstChildElement(name); e; e = e->NextSiblingElement())
        if (!read(*e)) return false;
    return true;
}

bool readXmlMesh(const TiXmlElement& element, MeshRecords& r) {
    if (!optionalFlag(element, "is_two_sided", r.isTwoSided) ||
        !optionalFlag(element, "is_hole", r.isHole) || !optionalFlag(element, "has_blur", r.hasBlur))
        return false;
    const TiXmlElement* vertices = element.FirstChildElement("vertex_list");
    const TiXmlElement* faces = element.FirstChildElement("face_list");
    if (!vertices || !faces) return false;
    return readElements(*vertices, "vertex", [&](const TiXmlElement& e) { return readXmlVertex(e, r); }) &&
           readElements(*faces, "face", [&](const TiXmlElement& e) { return readXmlFace(e, r); });
}

// ---- LMV ----

class LmvReader {
  public:
    explicit LmvReader(std::string_view bytes) : bytes_(bytes) {}

    std::size_t remaining() const { return bytes_.size() - offset_; }

    bool byte(bool& flag) {
        if (remaining() < 1) return false;
        flag = bytes_[offset_++] != 0;
        return true;
    }
    bool i32(std::int32_t& value) {
        std::uint32_t bits = 0;
        if (!u32(bits)) return false;
        value = static_cast<std::int32_t>(bits);
        return true;
    }
    // A count of records of recordBytes each that fit in the bytes left.
    bool count(std::size_t& n, std::size_t recordBytes) {
        std::int32_t value = 0;
        if (!i32(value) || value < 0) return false;
        if (static_cast<std::size_t>(value) > remaining() / recordBytes) return false;
        n = static_cast<std::size_t>(value);
        return true;
    }
    // A finite float, widened.
    bool f32(double& value) {
        std::uint32_t bits = 0;
        if (!u32(bits)) return false;
        float f = 0.0f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f)) return false;
        value = static_cast<double>(f);
        return true;
    }
    bool vec3(Vec3d& v) { return f32(v[0]) && f32(v[1]) && f32(v[2]); }

  private:
    bool u32(std::uint32_t& bits) {
        if (remaining() < 4) return false;
        bits = 0;
        for (int k = 3; k >= 0; --k)
            bits = (bits << 8) | static_cast<unsigned char>(bytes_[offset_ + static_cast<std::size_t>(k)]);
        offset_ += 4;
        return true;
    }

    std::string_view bytes_;
    std::size_t offset_ = 0;
};

bool readLmvMesh(LmvReader& in, MeshRecords& r) {
    if (!in.byte(r.isTwoSided) || !in.byte(r.isHole) || !in.byte(r.hasBlur)) return false;
    const std::size_t vertexBytes = 24 + (r.isTwoSided ? 12 : 0) + (r.hasBlur ? 4 : 0);
    std::size_t nV = 0;
    if (!in.count(nV, vertexBytes)) return false;
    r.points.reserve(nV);
    r.front.reserve(nV);
    r.back.reserve(nV);
    r.blur.reserve(nV);
    for (std::size_t i = 0; i < nV; ++i) {
        Vec3d p, front, back;
        double blur = 0.0;
        if (!in.vec3(p) || !in.vec3(front)) return false;
        back = front;
        if (r.isTwoSided && !in.vec3(back)) return false;
        if (r.hasBlur && !in.f32(blur)) return false;
        r.points.push_back(toMeshPoint(p));
        r.front.push_back(front);
        r.back.push_back(back);
        r.blur.push_back(blur);
    }
    std::size_t nF = 0;
    if (!in.count(nF, 12)) return false;
    r.faces.reserve(nF);
    for (std::size_t i = 0; i < nF; ++i) {
        std::array<std::int32_t, 3> f{};
        if (!in.i32(f[0]) || !in.i32(f[1]) || !in.i32(f[2])) return false;
        const std::array<int, 3> face{f[0], f[1], f[2]};
        if (!validFace(face, nV)) return false;
        r.faces.push_back(face);
    }
    return true;
}

void putU32(std::ostream& out, std::uint32_t bits) {
    const char bytes[4] = {static_cast<char>(bits & 0xFFu), static_cast<char>((bits >> 8) & 0xFFu),
                           static_cast<char>((bits >> 16) & 0xFFu),
                           static_cast<char>((bits >> 24) & 0xFFu)};
    out.write(bytes, 4);
}
void putI32(std::ostream& out, std::int64_t value) {
    putU32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
}
void putF32(std::ostream& out, double value) {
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
            if (mesh.isTwoSided) putVec3(out, data.backColor);
            if (mesh.hasBlur) putF32(out, data.blur);
        }
        putI32(out, static_cast<std::int64_t>(mesh.n_faces()));
        for (const auto fh : mesh.faces())
            for (const int v : corners(mesh, fh)) putI32(out, v);
    }
}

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
            v->SetDoubleAttribute("x", p[0]);
            v->SetDoubleAttribute("y", p[1]);
            v->SetDoubleAttribute("z", p[2]);
            if (mesh.isTwoSided) {
                v->SetDoubleAttribute("front_r", data.frontColor[0]);
                v->SetDoubleAttribute("front_g", data.frontColor[1]);
                v->SetDoubleAttribute("front_b", data.frontColor[2]);
                v->SetDoubleAttribute("back_r", data.backColor[0]);
                v->SetDoubleAttribute("back_g", data.backColor[1]);
                v->SetDoubleAttribute("back_b", data.backColor[2]);
            } else {
                v->SetDoubleAttribute("r", data.frontColor[0]);
                v->SetDoubleAttribute("g", data.frontColor[1]);
                v->SetDoubleAttribute("b", data.frontColor[2]);
            }
            if (mesh.hasBlur) v->SetDoubleAttribute("blur_value", data.blur);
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
    printer.SetIndent("    ");
    doc.Accept(&printer);
    const std::string text = printer.Str();
    const Tamb::FileWriteResult result = Tamb::write_file_atomically(
        path, [&](std::ostream& out) { out.write(text.data(), static_cast<std::streamsize>(text.size())); });
    if (result == Tamb::FileWriteResult::WriteFailed)
        std::cout << "Couldn't write file: " << path << std::endl;
    return result == Tamb::FileWriteResult::Written;
}

bool save_mesh_list_lmv(const std::string& path, const Scene& scene) {
    const Tamb::FileWriteResult result =
        Tamb::write_file_atomically(path, [&](std::ostream& out) { writeLmv(out, scene); });
    if (result == Tamb::FileWriteResult::OpenFailed)
        std::cout << "Couldn't open file: " << path << std::endl;
    else if (result == Tamb::FileWriteResult::WriteFailed)
        std::cout << "Couldn't write file: " << path << std::endl;
    return result == Tamb::FileWriteResult::Written;
}

bool load_mesh_list_xml(const std::string& path, Scene& scene) {
    TiXmlDocument doc;
    if (!regularFile(path) || !doc.LoadFile(path.c_str())) return false;
    const TiXmlElement* list = doc.FirstChildElement("mesh_list");
    if (!list) return reportDamaged(path);
    std::vector<MeshRecords> records;
    for (const TiXmlElement* e = list->FirstChildElement("mesh"); e; e = e->NextSiblingElement()) {
        records.emplace_back();
        if (!readXmlMesh(*e, records.back())) return reportDamaged(path);
    }
    commit(scene, records);
    return true;
}

bool load_mesh_list_lmv(const std::string& path, Scene& scene) {
    std::ifstream file;
    if (regularFile(path)) file.open(path, std::ios::binary);
    if (!file.is_open() || !file) {
        std::cout << "Couldn't open file: " << path << std::endl;
        return false;
    }
    // A read error ends the bytes early; the checks below then refuse them.
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    LmvReader in(bytes);
    // The smallest mesh: three flag bytes and two zero counts.
    std::size_t count = 0;
    if (!in.count(count, 11)) return reportDamaged(path);
    std::vector<MeshRecords> records(count);
    for (MeshRecords& r : records)
        if (!readLmvMesh(in, r)) return reportDamaged(path);
    commit(scene, records);
    return true;
}
