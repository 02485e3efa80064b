/*
 * Builds, reads and changes Browsing mode's state in the Core and StateBrowse singletons for the
 * window tests, so that their Qt files need no GL or app header. install_browse_scene clears the
 * scene and then fills it, resetting the cut parameters and the mode's display flags.
 * browse_snapshot copies cut parameters, cut-face counts, camera and flags into one value that
 * tests compare before and after an action. RedrawCounter takes the place of Core's viewer window
 * for its lifetime and puts back the window it found, so counters must be destroyed in the reverse
 * order of construction.
 */
#include <GL/glew.h>

#include "browse_model_access.h"
#include "tests/support/test_meshes.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>

#include "app/core.h"
#include "app/states/state_browse.h"
#include "browsing/mesh_list_files.h"

namespace {

// The closed sphere about y: `rings` rings of `perRing` vertices and two
// poles, faces outward, two-sided, coloured by position.
Mesh0 sphere(double radius, int perRing = 10, int rings = 5) {
    // ring_sphere takes the per-ring count before the ring count; the defaults give a coarse
    // sphere of 5 rings of 10 vertices.
    Mesh0 mesh = test_meshes::ring_sphere(perRing, rings, radius);
    mesh.isTwoSided = true;
    for (const auto vh : mesh.vertices()) {
        // Dividing by the radius brings points at that radius onto the unit sphere, so each colour
        // component stays within [0, 1]; a point at (r, 0, 0) gets front colour (1.0, 0.5, 0.5).
        const MeshPoint p = mesh.point(vh) / static_cast<float>(radius);
        auto& d = mesh.data(vh);
        d.frontColor = {0.5 + 0.5 * p[0], 0.5 + 0.5 * p[1], 0.5 - 0.5 * p[2]};
        // The back colour permutes the components so that the two sides of a two-sided surface
        // differ at every point.
        d.backColor = {0.5 - 0.5 * p[1], 0.5 + 0.5 * p[2], 0.5 + 0.5 * p[0]};
    }
    return mesh;
}

} // namespace

void install_browse_scene() {
    Core& core = Core::instance();
    // Clearing first keeps repeated calls from stacking spheres on those of an earlier test.
    clear_browse_scene();
    // Outermost first, so surface 0 is the sphere of radius 0.9 and surface 2 the innermost.
    for (const double r : {0.9, 0.6, 0.3}) {
        core.scene.surfaces.emplace_back();
        core.scene.surfaces.back().mesh = sphere(r);
    }
    core.cut.param = CutParam();
    StateBrowse& browse = StateBrowse::instance();
    browse.paramDelta = 1.0;
    browse.showStrokes = browse.flagNoise = browse.transparent = browse.showEdges = false;
    // Cleared last, after the flags it would follow, so the snapshot starts with no pending
    // update.
    browse.needsUpdate = false;
}

void clear_browse_scene() {
    Scene& scene = Core::instance().scene;
    scene.surfaces.clear();
    scene.cutFace.clear();
    scene.cutMesh.clear();
    scene.cutDone = false;
    scene.renderer.clear();
}

BrowseSnapshot browse_snapshot() {
    const Core& core = Core::instance();
    const Scene& scene = core.scene;
    const CutParam& param = core.cut.param;
    const StateBrowse& browse = StateBrowse::instance();
    // Value-initialised because cutFacePointSum is accumulated with += below and must start at
    // zero.
    BrowseSnapshot s{};
    s.mode = param.mode;
    s.stroke = param.stroke;
    s.fanPoints = param.fan.size();
    s.sliceTop = param.slice_top;
    s.sliceBottom = param.slice_bottom;
    s.wedgeBegin = param.wedge_begin;
    s.wedgeEnd = param.wedge_end;
    s.cutDone = scene.cutDone;
    s.cutFaceVertices = scene.cutFace.n_vertices();
    s.cutFaceFaces = scene.cutFace.n_faces();
    for (const auto v : scene.cutFace.vertices()) {
        const MeshPoint p = scene.cutFace.point(v);
        // Summed in double over every coordinate: a cheap fingerprint that equal cuts share,
        // though different cuts may also give the same sum.
        s.cutFacePointSum += double(p[0]) + double(p[1]) + double(p[2]);
    }
    s.featureLines = scene.renderer.featureLines.size();
    s.camera = core.viewer.camera;
    s.selected = browse.selected;
    s.paramDelta = browse.paramDelta;
    s.showStrokes = browse.showStrokes;
    s.flagNoise = browse.flagNoise;
    s.transparent = browse.transparent;
    s.showEdges = browse.showEdges;
    s.needsUpdate = browse.needsUpdate;
    for (const Surface& surface : scene.surfaces) {
        s.shows.push_back(surface.show);
        s.visible.push_back(surface.visible);
    }
    s.surfaces = scene.surfaces.size();
    s.noiseN = scene.noise.N;
    return s;
}

bool interior_colours_on_cpu() {
    return Core::instance().cut.pmvc.evaluator == PmvcEvaluator::Cpu;
}

bool renderer_is_software() {
    // glGetString reads the current context, so the view's context is made current first; the cast
    // turns GL's unsigned byte string into a char string.
    Core::instance().viewer.makeCurrent();
    return is_software_renderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

std::vector<Tamb::Vec3d> cut_face_sample_colours() {
    const Mesh2& face = Core::instance().scene.cutFace;
    std::vector<Tamb::Vec3d> colours;
    for (const auto v : face.vertices())
        if (face.data(v).onBoundary == 0 && !face.is_isolated(v))
            colours.push_back(face.data(v).color);
    return colours;
}

void fake_cut() {
    Scene& scene = Core::instance().scene;
    scene.cutFace.clear();
    // A triangle in the z = 0 plane with legs of 0.1, enough for code that needs a non-empty cut
    // face.
    const auto a = scene.cutFace.add_vertex(MeshPoint(0, 0, 0));
    const auto b = scene.cutFace.add_vertex(MeshPoint(0.1f, 0, 0));
    const auto c = scene.cutFace.add_vertex(MeshPoint(0, 0.1f, 0));
    scene.cutFace.data(scene.cutFace.add_face(a, b, c)).region = 0;
    // Set after the face exists, so anything testing cutDone finds a face with a region.
    scene.cutDone = true;
}

void set_cut_mode(int mode) { Core::instance().cut.param.mode = mode; }

void set_param_delta(double delta) { StateBrowse::instance().paramDelta = delta; }

void set_selected(int index) { StateBrowse::instance().selected = index; }

bool browse_viewer_dragging() { return Core::instance().viewer.dragging; }

int browse_viewer_drag_mode() { return Core::instance().viewer.dragMode; }

bool save_browse_scene(const std::string& path, bool xml) {
    const Scene& scene = Core::instance().scene;
    // The two writers take the path and the scene in opposite orders.
    return xml ? save_mesh_list_xml(scene, path) : save_mesh_list_lmv(path, scene);
}

void write_noise_file(const std::string& path, int N) {
    std::ofstream out(path, std::ios::binary);
    // A 32-bit edge length comes first, written in the machine's byte order.
    const auto n = static_cast<std::int32_t>(N);
    // Little-endian, as every machine the program runs on.
    out.write(reinterpret_cast<const char*>(&n), sizeof n);
    // Eight bytes per cell of an N by N by N grid; N = 2 writes 64 bytes after the 4-byte header.
    const std::string texels(static_cast<std::size_t>(8 * N * N * N), '\7');
    out.write(texels.data(), static_cast<std::streamsize>(texels.size()));
}

// The previous window is kept before Core's viewer is pointed at this counter.
RedrawCounter::RedrawCounter(Tamb::ViewerWindow& view) : view_(view), previous_(Core::instance().viewer.wnd) {
    Core::instance().viewer.wnd = this;
}

RedrawCounter::~RedrawCounter() {
    // Restores exactly the window seen at construction, whatever was installed in between.
    Core::instance().viewer.wnd = previous_;
}
