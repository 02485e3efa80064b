// Cut-face points per outline point on cuts that pass just off rows of
// surface vertices (tests/browsing/cut/cut_face_cases.h) and on generic cuts,
// for several merging tolerances (range(0) = k: 10^-k of the scene's size,
// in cut coordinates; 0 merges nothing, -1 is the scene's own tolerance). Counters: outline points (crossing
// edges), merged points, face points, their ratio and the minimum angle the
// triangulation reached. Time: distances to faces, without sides or colours.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/browsing/cut/cut_face_cases.h"
#include "tests/support/test_meshes.h"

namespace {

using cut_face_cases::FacePoints;

using cut_face_cases::turned;

void report(benchmark::State& state, const FacePoints& counts) {
    state.counters["outline"] = counts.outline;
    state.counters["merged"] = counts.merged;
    state.counters["face"] = counts.face;
    state.counters["per_outline"] = counts.outline > 0 ? static_cast<double>(counts.face) / counts.outline : 0.0;
    state.counters["angle"] = counts.angle;
}

void run(benchmark::State& state, const Scene& model, const CutParam& param) {
    // The scene's tolerance is 10^-4 of its size.
    const double scale = state.range(0) == 0 ? 0.0 : state.range(0) < 0 ? 1.0 : std::pow(10.0, 4 - state.range(0));
    Scene scene = model;
    CutContext cut;
    cut.param = param;
    FacePoints counts;
    for (auto _ : state)
        counts = cut_face_cases::triangulate_case(scene, cut, scale);
    report(state, counts);
}

void add(const std::string& name, const Scene& scene, const CutParam& param) {
    benchmark::RegisterBenchmark(name.c_str(), [scene, param](benchmark::State& state) { run(state, scene, param); })
        ->Arg(-1)->Arg(0)->Arg(9)->Arg(8)->Arg(7)->Arg(6)->Arg(5)->Arg(4)->Arg(3)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

const bool registered = [] {
    for (const auto& c : cut_face_cases::near_row_sphere_cases())
        add(c.name, cut_face_cases::scene_of({test_meshes::uv_sphere(c.stacks, c.slices)}), c.param);
    for (const auto& c : cut_face_cases::skin_and_hole_cases())
        add("skin and hole, " + c.name, cut_face_cases::skin_and_hole(c.centre), c.param);
    // Generic cuts: turned spheres of 2 x 10^4 and 10^5 triangles, and two
    // nested two-sided spheres of 1.2 x 10^5 triangles together.
    for (const double top : {0.1, 0.37, -0.52}) {
        add("turned 100x100 sphere, slab y " + cut_face_cases::number(top),
            cut_face_cases::scene_of({turned(test_meshes::uv_sphere(100, 100))}), cut_face_cases::slab(2, top));
        add("turned 224x224 sphere, slab y " + cut_face_cases::number(top),
            cut_face_cases::scene_of({turned(test_meshes::uv_sphere(224, 224))}), cut_face_cases::slab(2, top));
    }
    Mesh0 outer = turned(test_meshes::uv_sphere(200, 200));
    Mesh0 inner = turned(test_meshes::uv_sphere(150, 150, 0.6));
    outer.isTwoSided = inner.isTwoSided = true;
    add("nested two-sided spheres, slab y 0.137", cut_face_cases::scene_of({outer, inner}),
        cut_face_cases::slab(2, 0.137));
    return true;
}();

} // namespace
