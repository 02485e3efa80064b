#include "browsing/files/mesh_list_files.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <iostream>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "browsing/files/mesh_list_readers.h"
#include "browsing/files/mesh_list_writers.h"
#include "modeling/reported_file_io.h"
#include "util/regular_file_reader.h"

namespace {

// The writers' forms of an empty scene: what a file of size 0 may yield.
constexpr std::size_t EmptyXmlBytes = sizeof("<?xml version=\"1.0\" ?>\n<mesh_list size=\"0\" />\n") - 1;
constexpr std::size_t EmptyLmvBytes = 4;

// A mesh of the file that will become a surface: its place among all the
// file's meshes and its counts, so that the surface is allocated once.
struct SurfacePlan {
    std::size_t mesh = 0;
    std::size_t vertices = 0;
    std::size_t faces = 0;
    bool blurred = false;
};

// Keeps only the plans: one small record per mesh that has a face, which
// takes some 95 bytes of file at least.
class SurfacePlanner : public MeshListSink {
  public:
    std::vector<SurfacePlan> plans;

    void begin_mesh(const MeshListFlags& flags) override {
        current_ = {meshes_++, 0, 0, flags.hasBlur};
    }
    void vertex(const MeshListVertex&) override { ++current_.vertices; }
    void face(const std::array<int, 3>&) override { ++current_.faces; }
    void end_mesh() override {
        if (current_.faces > 0)
            plans.push_back(current_);
    }

  private:
    std::size_t meshes_ = 0;
    SurfacePlan current_;
};

// Makes a new surface of each planned mesh, from a file already checked. A
// mesh without faces has nothing to show, cut or save (its lone vertices
// would only widen the scene's box and could take the outermost mark from
// the real outer surface), and would cost a whole Surface record, some 5 KB,
// for as little as 11 bytes of file: it is passed over.
class SurfaceBuilder : public MeshListSink {
  public:
    // Room also for the second shell of every blurred surface, so that
    // Browsing's preparation splits them in place (scene.h).
    explicit SurfaceBuilder(std::vector<SurfacePlan> plans) : plans_(std::move(plans)) {
        const auto blurred = std::count_if(plans_.begin(), plans_.end(),
                                           [](const SurfacePlan& p) { return p.blurred; });
        surfaces.reserve(plans_.size() + static_cast<std::size_t>(blurred));
    }

    std::vector<Surface> surfaces;

    // The file read as it did when it was planned (it was not changed in between).
    bool as_planned() const { return asPlanned_ && next_ == plans_.size(); }

    void begin_mesh(const MeshListFlags& flags) override {
        building_ = next_ < plans_.size() && plans_[next_].mesh == meshes_;
        ++meshes_;
        vertices_ = faceCount_ = 0;
        if (!building_)
            return;
        const SurfacePlan& plan = plans_[next_++];
        Mesh0& mesh = surfaces.emplace_back().mesh;
        mesh.isTwoSided = flags.isTwoSided;
        mesh.isHole = flags.isHole;
        mesh.hasBlur = flags.hasBlur;
        // A triangle mesh has at most 3 edges a face; by Euler's formula
        // about V + F for a surface of genus 0 and a little more per handle.
        mesh.reserve(plan.vertices, std::min(plan.vertices + plan.faces, 3 * plan.faces),
                     plan.faces);
        faces_.clear();
    }
    void vertex(const MeshListVertex& v) override {
        ++vertices_;
        if (!building_)
            return;
        Mesh0& mesh = surfaces.back().mesh;
        auto& data = mesh.data(mesh.add_vertex(toMeshPoint(v.point)));
        data.frontColor = v.front;
        data.backColor = v.back;
        data.blur = v.blur;
    }
    // Once all of the mesh's vertices are in, a face goes in at once, in file
    // order; before that (the XML form may list faces first) it waits for
    // end_mesh, and so does any with an index the parser has yet to refuse.
    void face(const std::array<int, 3>& f) override {
        ++faceCount_;
        if (!building_)
            return;
        Mesh0& mesh = surfaces.back().mesh;
        const auto inside = [&](int v) { return static_cast<std::size_t>(v) < mesh.n_vertices(); };
        if (faces_.empty() && vertices_ == plans_[next_ - 1].vertices && inside(f[0]) &&
            inside(f[1]) && inside(f[2]))
            add_face(mesh, f);
        else
            faces_.push_back(f);
    }
    void end_mesh() override {
        if (!building_) {
            asPlanned_ = asPlanned_ && faceCount_ == 0;
            return;
        }
        const SurfacePlan& plan = plans_[next_ - 1];
        asPlanned_ = asPlanned_ && vertices_ == plan.vertices && faceCount_ == plan.faces;
        Mesh0& mesh = surfaces.back().mesh;
        for (const auto& f : faces_)
            add_face(mesh, f);
        faces_ = {};
        if (mesh.n_faces() == 0) {
            surfaces.pop_back();
            return;
        }
        mesh.request_face_normals();
        mesh.request_vertex_normals();
        mesh.update_face_normals();
        mesh.update_vertex_normals();
    }

  private:
    // A face the mesh library refuses (non-manifold) is reported by it and left out.
    static void add_face(Mesh0& mesh, const std::array<int, 3>& f) {
        mesh.add_face(Mesh0::VertexHandle(f[0]), Mesh0::VertexHandle(f[1]),
                      Mesh0::VertexHandle(f[2]));
    }

    std::vector<SurfacePlan> plans_;
    std::size_t next_ = 0;
    std::size_t meshes_ = 0;
    bool building_ = false;
    bool asPlanned_ = true;
    std::size_t vertices_ = 0;
    std::size_t faceCount_ = 0;
    std::vector<std::array<int, 3>> faces_;
};

using MeshListPass = std::function<MeshListParse(MeshListSink&)>;

// The file is checked with a sink that keeps next to nothing before any
// surface is made, so a refused file costs only what reading it takes; the
// Scene changes only once all of it was read.
MeshListParse load_checked(const MeshListPass& parse, Scene& scene) {
    SurfacePlanner planner;
    const MeshListParse checked = parse(planner);
    if (checked != MeshListParse::Read)
        return checked;
    SurfaceBuilder builder(std::move(planner.plans));
    const MeshListParse read = parse(builder);
    if (read != MeshListParse::Read)
        return read == MeshListParse::Unreadable ? read : MeshListParse::Damaged;
    if (!builder.as_planned())
        return MeshListParse::Damaged;
    scene.surfaces = std::move(builder.surfaces);
    // Strokes of the old surfaces must not outlive them.
    scene.renderer.clear();
    return MeshListParse::Read;
}

} // namespace

bool save_mesh_list_xml(const Scene& scene, const std::string& path) {
    return write_file_reporting(
        path, [&](std::ostream& out) { write_mesh_list_xml(out, scene); }, OpenFailureLine::Silent);
}

bool save_mesh_list_lmv(const std::string& path, const Scene& scene) {
    return write_file_reporting(path, [&](std::ostream& out) { write_mesh_list_lmv(out, scene); });
}

bool load_mesh_list_xml(const std::string& path, Scene& scene) {
    // Read twice by pieces, never held whole: once to check, once to build.
    Tamb::RegularFileReader file(path, EmptyXmlBytes);
    if (!file.is_open()) {
        std::cout << "Couldn't open file: " << path << std::endl;
        return false;
    }
    const MeshListBytes bytes = [&](char* to, std::size_t room) { return file.read(to, room); };
    const MeshListPass parse = [&](MeshListSink& sink) {
        return file.rewind() ? parse_mesh_list_xml(bytes, sink) : MeshListParse::Unreadable;
    };
    return load_checked(parse, scene) == MeshListParse::Read || report_unreadable_file(path);
}

bool load_mesh_list_lmv(const std::string& path, Scene& scene) {
    return load_file_reporting(path, EmptyLmvBytes, [&](ByteReader& bytes) {
        const MeshListPass parse = [&](MeshListSink& sink) { return parse_mesh_list_lmv(bytes, sink); };
        return load_checked(parse, scene) == MeshListParse::Read;
    });
}
