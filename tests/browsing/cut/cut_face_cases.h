#pragma once
// Cuts that pass just off rows of surface vertices, for the cut-face tests
// and benchmarks: a row of vertices next to the cut makes every edge round
// each of its vertices cross right next to it.
//
// - Near-row slabs and wedges through UV spheres (test_meshes::uv_sphere):
//   the sphere's rings sit at y = r cos(pi i / stacks), its meridians at the
//   angles 2 pi j / slices (x = 0 on the one at angle 0, z ~ 0 on the one at
//   pi / 2), the poles on the y axis.
// - The skin-and-hole scene: a one-sided outer skin (16 x 24, radius 1) and
//   a two-sided hole sphere (12 x 20, radius 0.5) inside it, both centred on
//   a given point. Both have a ring at the centre's height and meridians at
//   the angles 0, pi / 2, pi and 3 pi / 2.

#include <cmath>
#include <locale>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "browsing/cut/cut_context.h"
#include "browsing/cut/cut_distances.h"
#include "browsing/cut/cut_face.h"
#include "browsing/cut/cut_param.h"
#include "browsing/cut/outline_merging.h"
#include "browsing/scene.h"
#include "tests/browsing/cut/cut_fixtures.h"
#include "tests/support/console_capture.h"
#include "tests/support/test_meshes.h"
#include "util/camera.h"
#include "util/view_projection.h"

namespace cut_face_cases {

inline Mesh0 moved(Mesh0 mesh, const Tamb::Vec3d& by) {
    for (const auto v : mesh.vertices())
        mesh.set_point(v, toMeshPoint(toVec3d(mesh.point(v)) + by));
    mesh.update_face_normals();
    mesh.update_boundary();
    return mesh;
}

// Turned by fixed angles about z and x, so that no ring of a UV sphere lies
// in an axis plane: axis-aligned cuts through it are generic.
inline Mesh0 turned(Mesh0 mesh) {
    const double a = 0.3, b = 0.7;
    for (const auto v : mesh.vertices()) {
        const Tamb::Vec3d p = toVec3d(mesh.point(v));
        const Tamb::Vec3d q(p[0] * std::cos(a) - p[1] * std::sin(a), p[0] * std::sin(a) + p[1] * std::cos(a), p[2]);
        mesh.set_point(v, MeshPoint(q[0], q[1] * std::cos(b) - q[2] * std::sin(b), q[1] * std::sin(b) + q[2] * std::cos(b)));
    }
    mesh.update_face_normals();
    mesh.update_boundary();
    return mesh;
}

inline Scene scene_of(const std::vector<Mesh0>& meshes) {
    Scene scene;
    for (const Mesh0& mesh : meshes) {
        Surface s;
        s.mesh = mesh;
        s.visible = !mesh.isHole;
        scene.surfaces.push_back(s);
        scene.box.grow(mesh.bbox.min);
        scene.box.grow(mesh.bbox.max);
    }
    return scene;
}

inline Scene skin_and_hole(const Tamb::Vec3d& centre = {0.0, 0.0, 0.0}) {
    Mesh0 skin = test_meshes::uv_sphere(16, 24, 1.0);
    Mesh0 hole = test_meshes::uv_sphere(12, 20, 0.5, {.twoSided = true, .hole = true});
    return scene_of({moved(skin, centre), moved(hole, centre)});
}

inline CutParam slab(int mode, double top) {
    CutParam param;
    param.mode = mode;
    param.slice_bottom = -1e30;
    param.slice_top = top;
    return param;
}

inline CutParam wedge(double begin, double end) {
    CutParam param;
    param.mode = 4;
    param.wedge_begin = begin;
    param.wedge_end = end;
    return param;
}

// A short name of a number ("1e-12", "-0.5").
inline std::string number(double x) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << x;
    return out.str();
}

// Height of ring i of a UV sphere.
inline double ring_height(int i, int stacks, double radius = 1.0) {
    return radius * std::cos(std::numbers::pi * i / stacks);
}

// A figure eight drawn across the default view (cut_fixtures), crossing
// itself in the middle of the window.
inline std::vector<Tamb::Vec2d> figure_eight_stroke(int n = 60) {
    std::vector<Tamb::Vec2d> stroke;
    for (int i = 0; i < n; ++i) {
        const double t = 0.2 + (2.0 * std::numbers::pi - 0.4) * i / (n - 1);
        stroke.emplace_back(100.0 + 70.0 * std::sin(t), 80.0 + 45.0 * std::sin(t) * std::cos(t));
    }
    return stroke;
}

// The cases the cut face was seen to swell on: one sphere each.
struct SphereCase {
    std::string name;
    int stacks;
    int slices;
    CutParam param;
    // Merged, the outline is that of a cut between rows: the first angle.
    bool fullQuality = false;
};

inline std::vector<SphereCase> near_row_sphere_cases() {
    std::vector<SphereCase> cases;
    const double ring12 = ring_height(4, 12);
    for (const double above : {1e-12, 1e-8, 1e-4, 1e-2})
        cases.push_back({"12x16 slab " + number(above) + " above a ring", 12, 16, slab(2, ring12 + above),
                         above < 1e-3});
    cases.push_back({"12x16 slab between rings", 12, 16, slab(2, 0.5 * (ring12 + ring_height(5, 12))), true});
    const double ring100 = ring_height(30, 100);
    cases.push_back({"100x100 slab 1e-6 above a ring", 100, 100, slab(2, ring100 + 1e-6), true});
    cases.push_back({"100x100 slab between rings", 100, 100, slab(2, 0.5 * (ring100 + ring_height(31, 100))), true});
    const double ring40 = ring_height(12, 40);
    for (const double above : {1e-6, 1e-4})
        cases.push_back({"40x48 slab " + number(above) + " above a ring", 40, 48, slab(2, ring40 + above), true});
    cases.push_back({"40x48 slab between rings", 40, 48, slab(2, 0.5 * (ring40 + ring_height(13, 40))), true});
    cases.push_back({"12x16 wedge (0.01, 6.2)", 12, 16, wedge(0.01, 6.2)});
    cases.push_back({"12x16 wedge (0.01, 7.5)", 12, 16, wedge(0.01, 7.5)});
    cases.push_back({"40x48 wedge (0.01, 6.2)", 40, 48, wedge(0.01, 6.2)});
    cases.push_back({"40x48 wedge (0.01, 7.5)", 40, 48, wedge(0.01, 7.5)});
    cases.push_back({"40x48 wedge (0.01, 1.01)", 40, 48, wedge(0.01, 1.01)});
    cases.push_back({"40x48 wedge (0.3, 2.0)", 40, 48, wedge(0.3, 2.0)});
    CutParam eight;
    eight.stroke = figure_eight_stroke();
    eight.build_freeform(cut_fixtures::default_view());
    cases.push_back({"40x48 figure-eight stroke", 40, 48, eight});
    return cases;
}

// A cut of the skin-and-hole scene.
struct SkinCase {
    std::string name;
    Tamb::Vec3d centre;
    CutParam param;
};

// A freeform stroke seen from the default view (cut_fixtures) moved by
// offset, the camera's eye and centre alike: the cut the same model gets
// when model and camera sit offset away.
inline CutParam freeform_moved(const std::vector<Tamb::Vec2d>& stroke, const Tamb::Vec3d& offset) {
    Tamb::Camera camera;
    camera.eye = camera.eye + offset;
    camera.center = camera.center + offset;
    CutParam param;
    param.stroke = stroke;
    param.build_freeform(Tamb::ViewProjection(camera, 30.0, 0.01, 10000.0, cut_fixtures::ViewWidth,
                                              cut_fixtures::ViewHeight));
    return param;
}

// A wave across the middle row of the default view, through its centre.
inline std::vector<Tamb::Vec2d> wave_stroke(int n = 30) {
    std::vector<Tamb::Vec2d> stroke;
    for (int i = 0; i < n; ++i) {
        const double x = 20.0 + 160.0 * i / (n - 1);
        stroke.emplace_back(x, 80.0 + 12.0 * std::sin(2.0 * std::numbers::pi * (x - 20.0) / 160.0));
    }
    return stroke;
}

// How far the freeform cases put the skin and hole and the camera from the
// origin, along a direction off every axis.
inline const double FreeformDistances[] = {0.0, 1e3, 1e4, 1e6};
inline Tamb::Vec3d freeform_centre(double distance) {
    return distance * Tamb::Vec3d(0.6, -0.48, 0.64);
}

// The freeform cuts of the skin-and-hole scene: a straight and a wavy stroke
// through the middle of the view, at every distance of FreeformDistances,
// stroke after stroke.
inline std::vector<SkinCase> freeform_skin_cases() {
    std::vector<SkinCase> cases;
    const std::pair<const char*, std::vector<Tamb::Vec2d>> strokes[] = {
        {"straight", cut_fixtures::horizontal_stroke()}, {"wavy", wave_stroke()}};
    for (const auto& [name, stroke] : strokes)
        for (const double distance : FreeformDistances)
            cases.push_back({std::string("freeform ") + name + " " + number(distance) + " away",
                             freeform_centre(distance),
                             freeform_moved(stroke, freeform_centre(distance))});
    return cases;
}

// Slabs normal to y, x and z and a wedge bound, each offset from a row of
// vertices of both spheres by +-1e-15 ... 1e-8 (scaled by the coordinates'
// size when the centre is far from the origin), and the same around a
// centre at (3e6, 2e6, 5e6) for the slabs and (0, 4e6, 0) for the wedge;
// then the freeform cases.
inline std::vector<SkinCase> skin_and_hole_cases() {
    std::vector<SkinCase> cases;
    const double offsets[] = {-1e-8, -1e-10, -1e-11, -1e-12, -1e-13, -1e-14, -1e-15, 0.0,
                              1e-15, 1e-14,  1e-13,  1e-12,  1e-11,  1e-10,  1e-8};
    const char* axes[] = {"x", "y", "z"};
    for (const bool far : {false, true}) {
        const Tamb::Vec3d centre = far ? Tamb::Vec3d(3e6, 2e6, 5e6) : Tamb::Vec3d(0.0, 0.0, 0.0);
        const Tamb::Vec3d wedgeCentre = far ? Tamb::Vec3d(0.0, 4e6, 0.0) : Tamb::Vec3d(0.0, 0.0, 0.0);
        for (const double offset : offsets) {
            const std::string at = number(offset) + (far ? " far" : "");
            for (int mode = 1; mode <= 3; ++mode) {
                const double row = centre[mode - 1];
                const double shift = offset * std::max(1.0, std::abs(row));
                cases.push_back({std::string("slab ") + axes[mode - 1] + " " + at, centre, slab(mode, row + shift)});
            }
            const double quarter = 0.5 * std::numbers::pi;
            cases.push_back({"wedge " + at, wedgeCentre, wedge(quarter + offset, 2.5)});
            cases.push_back({"wedge end " + at, wedgeCentre, wedge(0.7, quarter + offset)});
        }
    }
    for (SkinCase& c : freeform_skin_cases())
        cases.push_back(std::move(c));
    return cases;
}

// The counts of one triangulated cut face.
struct FacePoints {
    int outline = 0; // crossing edges
    int merged = 0;  // outline points merged into others
    int face = 0;    // cutMesh points used by a face
    double angle = -1.0; // the minimum angle reached, degrees (0: none)
};

// Distances, cut points, segments, merging with the surfaces' tolerances times
// scale, triangulation and faces, quietly.
inline FacePoints triangulate_case(Scene& scene, CutContext& cut, double scale = 1.0) {
    FacePoints counts;
    Tamb::testing::ConsoleCapture quiet;
    compute_cut_distances(scene, cut);
    scene.cutMesh.clear();
    make_cut_vertices(scene, cut.param);
    collect_cut_segments(cut, scene, cut.param);
    counts.outline = cut.tri.cutVertexCount;
    if (scene.cutMesh.n_vertices() == 0)
        return counts;
    std::vector<double> tolerances = outline_merge_tolerances(cut.tri, scene, cut.param);
    for (double& t : tolerances)
        t *= scale;
    counts.merged = merge_close_outline_points(cut.tri, scene, tolerances);
    if (!triangulate_cut(cut))
        return counts;
    add_cut_faces(scene.cutMesh, cut, cut.param);
    for (const auto v : scene.cutMesh.vertices())
        counts.face += scene.cutMesh.is_isolated(v) ? 0 : 1;
    const std::string out = quiet.out();
    const std::size_t at = out.find("minimum angle ");
    counts.angle = at == std::string::npos ? 0.0 : std::stod(out.substr(at + 14));
    return counts;
}

} // namespace cut_face_cases
