// Cut latency (button-up to picture, without the redraw) on a prepared scene
// shaped like a synthesis result: three nested spheres, a one-sided outer
// shell, a two-sided layer inside it and a hole, of about range(0) vertices
// together (half, three tenths and a fifth). range(1) is the cut mode (2 a
// slab through the middle, 4 the default wedge, 0 a freeform arc).
//
// BM_CutLatency times the stages of update_cut one after the other, in its
// order: distances (with the freeform build), the cut-face triangulation (cut
// points, segments, triangulation, faces), the cut face's sides and regions,
// the interior colours (the evaluator the application would choose: ray
// casting on the CPU on a software rasteriser, else the graphics card with
// worker contexts), clipping, and the outlines with the crease; total_ms is their
// sum. BM_UpdateCut times the whole update_cut, to check that the stages add
// up to it. Wall times in milliseconds.
// Run under xvfb-run from the build tree's data directory (Pmvc's shaders).
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "browsing/cut/cut_context.h"
#include "browsing/cut/cut_distances.h"
#include "browsing/cut/cut_driver.h"
#include "browsing/cut/cut_face.h"
#include "browsing/cut/cut_face_sides.h"
#include "browsing/scene.h"
#include "browsing/cut/surface_clipping.h"
#include "browsing/cut/wedge_crease.h"
#include "bench/gl_error_watch.h"
#include "tests/browsing/cut/cut_face_cases.h"
#include "tests/browsing/cut/cut_fixtures.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/glx_pmvc_workers.h"
#include "tests/support/test_meshes.h"

namespace {

// A UV sphere of about n vertices (twice as many slices as stacks).
Mesh0 sphere_of(long n, double radius, test_meshes::SurfaceFlags flags = {}) {
    const int stacks = std::max(3, static_cast<int>(std::lround(std::sqrt(static_cast<double>(n) / 2.0))));
    return test_meshes::uv_sphere(stacks, 2 * stacks, radius, flags);
}

void nested_spheres(Scene& scene, long vertices) {
    scene.surfaces.resize(3);
    scene.surfaces[0].mesh = sphere_of(vertices / 2, 1.0);
    scene.surfaces[1].mesh = sphere_of(3 * vertices / 10, 0.6, {.twoSided = true});
    scene.surfaces[2].mesh = sphere_of(vertices / 5, 0.3, {.hole = true});
    scene.prepare();
}

double ms_since(std::chrono::steady_clock::time_point& start) {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
    return ms;
}

// The scene, the cut context with Pmvc on its worker contexts (started
// before any timing) and the cut of mode.
struct LatencySetUp {
    Scene scene;
    CutContext cut;
    Tamb::testing::GlxPmvcWorkers factory;
    const Tamb::ViewProjection view = cut_fixtures::default_view();
    bool usable = false;

    LatencySetUp(long vertices, int mode) : LatencySetUp([vertices](Scene& s) { nested_spheres(s, vertices); }) {
        cut.param.mode = mode;
        cut.param.slice_bottom = -2.0;
        cut.param.slice_top = 0.1;
    }
    // A prepared scene of build's making, with the cut left to the caller.
    template <typename Build>
    explicit LatencySetUp(Build build) {
        Tamb::testing::GLTestContext* context = Tamb::testing::GLTestContext::instance();
        if (!context)
            return;
        context->makeCurrent();
        build(scene);
        cut.pmvc.gl_init();
        cut.pmvcInput.build(scene.surfaces, scene.box);
        cut.pmvc.set_worker_factory(&factory);
        usable = cut.pmvc.usable();
        if (usable)
            cut.pmvc.compute(cut.pmvcInput, {Tamb::Vec3d(0.0, 0.0, 0.8)});
    }
    ~LatencySetUp() {
        cut.pmvc.set_worker_factory(nullptr);
        cut.pmvc.gl_deinit();
    }
    LatencySetUp(const LatencySetUp&) = delete;
    LatencySetUp& operator=(const LatencySetUp&) = delete;
};

void BM_CutLatency(benchmark::State& state) {
    // The cut's progress lines and the triangulation's statistics stay out.
    GLErrorWatch watch(state, GLErrorWatch::Console::Hide);
    LatencySetUp setUp(state.range(0), static_cast<int>(state.range(1)));
    if (!setUp.usable) {
        state.SkipWithError("no OpenGL context or Pmvc set-up failed");
        return;
    }
    Scene& scene = setUp.scene;
    CutContext& cut = setUp.cut;
    CutParam& param = cut.param;
    const Tamb::ViewProjection& view = setUp.view;

    double distances = 0, triangulation = 0, sides = 0, colours = 0, clipping = 0, outlines = 0;
    for (auto _ : state) {
        param.stroke = cut_fixtures::arc_stroke();
        auto start = std::chrono::steady_clock::now();
        if (param.mode == 0 && !param.build_freeform(view)) {
            state.SkipWithError("freeform stroke refused");
            break;
        }
        compute_cut_distances(scene, cut);
        distances += ms_since(start);

        scene.cutFace.clear();
        scene.cutMesh.clear();
        make_cut_vertices(scene, param);
        collect_cut_segments(cut, scene, param);
        if (scene.cutMesh.n_vertices() > 0)
            merge_outline_points(cut, scene);
        const bool triangulated = scene.cutMesh.n_vertices() > 0 && triangulate_cut(cut);
        if (triangulated)
            add_cut_faces(scene.cutMesh, cut, param);
        triangulation += ms_since(start);

        const bool faces = triangulated && scene.cutMesh.n_faces() > 0;
        if (faces) {
            compute_segment_normals(cut, scene, param);
            split_cut_sides(scene);
            flood_fill_regions(scene);
        }
        sides += ms_since(start);

        if (faces)
            compute_cut_colors(cut, scene);
        colours += ms_since(start);

        scene.renderer.clear();
        for (Surface& surface : scene.surfaces)
            clip_mesh(surface.clipped, surface.mesh);
        clipping += ms_since(start);

        for (const Surface& surface : scene.surfaces)
            if (has_cut_outlines(surface.mesh))
                append_cut_outlines(surface.mesh, scene.renderer.featureLines);
        if (param.mode == 4)
            extract_wedge_crease(scene);
        outlines += ms_since(start);
        scene.cutDone = true;
    }
    const double runs = static_cast<double>(state.iterations());
    std::size_t surfaceVertices = 0;
    for (const Surface& surface : scene.surfaces)
        surfaceVertices += surface.mesh.n_vertices();
    std::size_t interior = 0;
    for (const auto v : scene.cutFace.vertices())
        interior += scene.cutFace.data(v).onBoundary == 0 ? 1 : 0;
    state.counters["vertices"] = static_cast<double>(surfaceVertices);
    state.counters["outline_points"] = static_cast<double>(cut.tri.cutVertexCount);
    state.counters["pmvc_points"] = static_cast<double>(interior);
    state.counters["lines"] = static_cast<double>(scene.renderer.featureLines.size());
    state.counters["workers"] = cut.pmvc.running_workers();
    state.counters["distances_ms"] = distances / runs;
    state.counters["triangulation_ms"] = triangulation / runs;
    state.counters["sides_ms"] = sides / runs;
    state.counters["pmvc_ms"] = colours / runs;
    state.counters["clipping_ms"] = clipping / runs;
    state.counters["outlines_ms"] = outlines / runs;
    state.counters["total_ms"] = (distances + triangulation + sides + colours + clipping + outlines) / runs;
}

void BM_UpdateCut(benchmark::State& state) {
    GLErrorWatch watch(state, GLErrorWatch::Console::Hide);
    LatencySetUp setUp(state.range(0), static_cast<int>(state.range(1)));
    if (!setUp.usable) {
        state.SkipWithError("no OpenGL context or Pmvc set-up failed");
        return;
    }
    double whole = 0.0;
    for (auto _ : state) {
        setUp.cut.param.stroke = cut_fixtures::arc_stroke();
        auto start = std::chrono::steady_clock::now();
        update_cut(setUp.cut, setUp.scene, setUp.view);
        whole += ms_since(start);
    }
    state.counters["update_cut_ms"] = whole / static_cast<double>(state.iterations());
}

// Clipping and outlines alone (no graphics), repeated for steadier figures
// than the one-off stages above, up to 10^6 vertices.
void BM_ClipAndOutlines(benchmark::State& state) {
    GLErrorWatch watch(state);
    Scene scene;
    nested_spheres(scene, state.range(0));
    CutContext cut;
    cut.param.mode = 2;
    cut.param.slice_top = 0.1;
    compute_cut_distances(scene, cut);
    const bool outlines = state.range(1) != 0;
    std::size_t count = 0;
    for (auto _ : state) {
        std::vector<Tamb::Polyline3d> lines;
        for (Surface& surface : scene.surfaces) {
            if (outlines)
                append_cut_outlines(surface.mesh, lines);
            else
                clip_mesh(surface.clipped, surface.mesh);
        }
        count = lines.size();
        benchmark::DoNotOptimize(lines.data());
    }
    std::size_t faces = 0;
    for (const Surface& surface : scene.surfaces)
        faces += surface.mesh.n_faces();
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["lines"] = static_cast<double>(count);
}

// update_cut on the cuts the cut face used to swell on, split into the
// interior colours and the rest: range(0) 0 two nested two-sided spheres of
// 10^5 triangles together (60 000 and 40 000, turned) and a generic slab;
// 1 a 40 x 48 sphere and a slab 1e-6 above one of its rings; 2 the nested
// spheres unturned, the slab 1e-6 above a ring of the outer one.
void BM_UpdateCutNearRows(benchmark::State& state) {
    GLErrorWatch watch(state, GLErrorWatch::Console::Hide);
    const int which = static_cast<int>(state.range(0));
    LatencySetUp setUp([which](Scene& scene) {
        if (which == 1) {
            scene.surfaces.resize(1);
            scene.surfaces[0].mesh = test_meshes::uv_sphere(40, 48);
        } else {
            scene.surfaces.resize(2);
            Mesh0 outer = test_meshes::uv_sphere(122, 244);
            Mesh0 inner = test_meshes::uv_sphere(100, 200, 0.6);
            scene.surfaces[0].mesh = which == 0 ? cut_face_cases::turned(outer) : outer;
            scene.surfaces[1].mesh = which == 0 ? cut_face_cases::turned(inner) : inner;
            scene.surfaces[0].mesh.isTwoSided = scene.surfaces[1].mesh.isTwoSided = true;
        }
        scene.prepare();
    });
    if (!setUp.usable) {
        state.SkipWithError("no OpenGL context or Pmvc set-up failed");
        return;
    }
    Scene& scene = setUp.scene;
    CutContext& cut = setUp.cut;
    cut.param.mode = 2;
    cut.param.slice_bottom = -2.0;
    cut.param.slice_top = which == 0   ? 0.137
                          : which == 1 ? cut_face_cases::ring_height(12, 40) + 1e-6
                                       : cut_face_cases::ring_height(37, 122) + 1e-6;
    // The same cut through a context whose evaluator has no graphics set-up
    // (every sample white at once): update_cut without the colours.
    CutContext plain;
    plain.param = cut.param;
    double whole = 0.0, withoutColours = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        update_cut(plain, scene, setUp.view);
        withoutColours += ms_since(start);
        update_cut(cut, scene, setUp.view);
        whole += ms_since(start);
    }
    const double runs = static_cast<double>(state.iterations());
    std::size_t triangles = 0, interior = 0;
    for (const Surface& surface : scene.surfaces)
        triangles += surface.mesh.n_faces();
    for (const auto v : scene.cutFace.vertices())
        interior += scene.cutFace.data(v).onBoundary == 0 && !scene.cutFace.is_isolated(v) ? 1 : 0;
    std::size_t used = 0;
    for (const auto v : scene.cutMesh.vertices())
        used += scene.cutMesh.is_isolated(v) ? 0 : 1;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["outline_points"] = cut.tri.cutVertexCount;
    state.counters["face_points"] = static_cast<double>(used);
    state.counters["samples"] = static_cast<double>(interior);
    state.counters["update_cut_ms"] = whole / runs;
    state.counters["without_colours_ms"] = withoutColours / runs;
}

} // namespace

// range(1): 0 clipping, 1 outlines.
BENCHMARK(BM_ClipAndOutlines)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// One run each: the interior colours take seconds to minutes on llvmpipe.
BENCHMARK(BM_CutLatency)
    ->ArgsProduct({{10000, 100000}, {2, 4, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_UpdateCut)->Args({10000, 2})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_UpdateCutNearRows)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
