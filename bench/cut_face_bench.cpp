// The cut face: the triangulation alone on rings of 200, 1k, 10k and 100k outline
// points (goal: 10k under 0.5 s), and a slab cut through a closed sphere of
// about 10^5 vertices split into its stages: distances, cut points and
// segments, triangulation, faces; and the freeform distances of that sphere.
// The progress lines are swallowed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "browsing/cut/cut_distances.h"
#include "browsing/cut/cut_face.h"
#include "browsing/cut/pslg_triangulation.h"
#include "browsing/scene.h"
#include "tests/browsing/cut/cut_fixtures.h"
#include "tests/support/console_capture.h"
#include "tests/support/test_meshes.h"

namespace {

// Lays n points evenly on the unit circle as flat x, y pairs and joins each to the next with a
// segment, so the input is one closed outline; for n = 200 the last segment is (199, 0).
void BM_TriangulateRing(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::vector<double> points;
    std::vector<int> segments, markers;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        points.push_back(std::cos(a));
        points.push_back(std::sin(a));
        segments.push_back(i);
        segments.push_back((i + 1) % n);
        // Each segment gets its own marker, counted from 1.
        markers.push_back(i + 1);
    }
    std::size_t outPoints = 0;
    for (auto _ : state) {
        // A fresh output each iteration, so every run triangulates from scratch rather than adding
        // to an earlier result.
        PslgTriangulation out;
        std::string error;
        if (!triangulate_pslg(points, segments, markers, out, error))
            state.SkipWithError(error.c_str());
        // Halved because the points are counted as pairs of coordinates, like the input.
        outPoints = out.points.size() / 2;
        benchmark::DoNotOptimize(out.triangles.data());
    }
    state.counters["points_out"] = static_cast<double>(outPoints);
}
BENCHMARK(BM_TriangulateRing)->Arg(200)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// 299 rings of 334 vertices and two poles: 99 868 vertices.
struct SlabCut {
    Scene scene = cut_fixtures::scene_of(test_meshes::uv_sphere(300, 334));
    CutContext cut;
    // Mode 2 with a top of 0.3 is the slab shared by the slab benchmarks; the freeform benchmark
    // overrides the mode.
    SlabCut() {
        cut.param.mode = 2;
        cut.param.slice_top = 0.3;
    }
};

void BM_SlabCutDistances(benchmark::State& state) {
    SlabCut s;
    for (auto _ : state)
        compute_cut_distances(s.scene, s.cut);
    state.counters["vertices"] = static_cast<double>(s.scene.surfaces[0].mesh.n_vertices());
}
BENCHMARK(BM_SlabCutDistances)->Unit(benchmark::kMillisecond);

// The freeform field (100 centres) at every vertex, through the snapshot.
void BM_FreeformCutDistances(benchmark::State& state) {
    SlabCut s;
    s.cut.param.mode = 0;
    s.cut.param.stroke = cut_fixtures::horizontal_stroke();
    // The freeform cut is built once, outside timing, so the loop times only the distances.
    if (!s.cut.param.build_freeform(cut_fixtures::default_view()))
        state.SkipWithError("no freeform cut");
    for (auto _ : state)
        compute_cut_distances(s.scene, s.cut);
    state.counters["vertices"] = static_cast<double>(s.scene.surfaces[0].mesh.n_vertices());
}
BENCHMARK(BM_FreeformCutDistances)->Unit(benchmark::kMillisecond);

void BM_SlabCutSegments(benchmark::State& state) {
    SlabCut s;
    // Distances are computed once, untimed, because the cut points depend on them and they do not
    // change between iterations.
    compute_cut_distances(s.scene, s.cut);
    for (auto _ : state) {
        // Clearing first makes each iteration rebuild the cut points instead of adding to those of
        // the run before.
        s.scene.cutMesh.clear();
        make_cut_vertices(s.scene, s.cut.param);
        collect_cut_segments(s.cut, s.scene, s.cut.param);
    }
    state.counters["segments"] = s.cut.tri.segmentCount;
}
BENCHMARK(BM_SlabCutSegments)->Unit(benchmark::kMillisecond);

void BM_SlabCutTriangulation(benchmark::State& state) {
    SlabCut s;
    compute_cut_distances(s.scene, s.cut);
    make_cut_vertices(s.scene, s.cut.param);
    collect_cut_segments(s.cut, s.scene, s.cut.param);
    // Declared after the untimed stages, so its capture covers the triangulation runs and whatever
    // follows in this function.
    Tamb::testing::ConsoleCapture quiet;
    for (auto _ : state)
        benchmark::DoNotOptimize(triangulate_cut(s.cut));
    state.counters["points_out"] = static_cast<double>(s.cut.tri.outPoints.size() / 2);
}
BENCHMARK(BM_SlabCutTriangulation)->Unit(benchmark::kMillisecond);

void BM_SlabCutFaces(benchmark::State& state) {
    SlabCut s;
    compute_cut_distances(s.scene, s.cut);
    Tamb::testing::ConsoleCapture quiet;
    for (auto _ : state) {
        // Timing is paused while the earlier stages rebuild the cut mesh from cleared, so only
        // adding the faces is measured and the face count afterwards belongs to a single run.
        state.PauseTiming();
        s.scene.cutMesh.clear();
        make_cut_vertices(s.scene, s.cut.param);
        collect_cut_segments(s.cut, s.scene, s.cut.param);
        triangulate_cut(s.cut);
        state.ResumeTiming();
        add_cut_faces(s.scene.cutMesh, s.cut, s.cut.param);
    }
    state.counters["faces"] = static_cast<double>(s.scene.cutMesh.n_faces());
}
BENCHMARK(BM_SlabCutFaces)->Unit(benchmark::kMillisecond);

} // namespace
