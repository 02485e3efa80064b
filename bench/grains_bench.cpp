// Grains at the sizes users reach, on one plain layer of about 720 vertices
// (area about 10, every face marked) with a 42-vertex grain template:
// - distribute_grains at spacing 0.05 (about 2.7k grains);
// - Step 7's Enter at spacing 0.016 (about 26k grains): peak resident memory
//   of a child process that enters Step 7 once, the program's way against the
//   way grains went to the scene before (a copy in the layer, one in the
//   variation's meshes, one in the scene);
// - Step 4's frame with about 2.7k placed grains, drawn from the one kept
//   buffer of all grains against one kept buffer per grain (the cache keeps 32).
// Goals: frame <= 16 ms; peak <= 1/2 of the old way's; distribute_grains
// <= 1/2 of 973 ms. Run under xvfb-run from the build tree's data directory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "modeling/grain_placement.h"
#include "modeling/layer.h"
#include "modeling/modeler.h"
#include "modeling/surface_sweeps.h"
#include "util/random.h"

namespace {

constexpr double Pi = std::numbers::pi;

// A closed revolution of about 720 vertices, area about 10.
Layer grain_layer() {
    Layer layer;
    constexpr int verticalPoints = 26;
    for (int i = 0; i < verticalPoints; ++i) {
        const double s = static_cast<double>(i) / (verticalPoints - 1);
        layer.verticalProfile.points.push_back({0.9 * std::sin(Pi * s), 2.1 * s});
    }
    layer.verticalProfile.points.front()[0] = 0.0;
    layer.verticalProfile.points.back()[0] = 0.0;
    Tamb::Polyline2d polar;
    polar.closed = true;
    constexpr int samples = 30;
    for (int i = 0; i < samples; ++i) {
        const double theta = 2.0 * Pi * i / samples;
        polar.points.push_back({1.0 + 0.1 * std::sin(3.0 * theta), theta});
    }
    layer.polarProfiles = {polar};
    layer.levelSet = sweep_profile(polar, layer);
    layer.surface = Mesh0::from_level_set(layer.levelSet);
    for (const auto f : layer.surface.faces())
        layer.surface.data(f).grainMark = true;

    // Two outline curves of 10 points meeting at both ends, a 5-point cross-
    // section: 8 rings of 5 and two apexes, 42 vertices, box diagonal ~0.09.
    layer.hasGrain = true;
    LayerGrain& grain = layer.grain;
    constexpr int n = 10;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        const double bulge = 0.02 * std::sin(Pi * t);
        grain.curveA.points.push_back({0.06 * t, -bulge});
        grain.curveB.points.push_back({0.06 * t, bulge});
    }
    grain.horizontalCurve.points = {{0.0, 0.0}, {0.3, 0.4}, {0.7, 0.4}, {1.0, 0.0}, {0.5, -0.3}};
    grain.horizontalCurve.closed = true;
    layer.build_grain_mesh();
    grain.surface = Mesh0::from_level_set(grain.levelSet);
    grain.surface.update_boundary();
    return layer;
}

void BM_DistributeGrains(benchmark::State& state) {
    Layer layer = grain_layer();
    layer.grain.spacing = 0.05;
    Tamb::srand(1);
    for (auto _ : state)
        layer.distribute_grains(layer.surface);
    state.counters["grains"] = static_cast<double>(layer.grainInstances.size());
    state.counters["template vertices"] = static_cast<double>(layer.grain.surface.n_vertices());
    state.counters["layer vertices"] = static_cast<double>(layer.surface.n_vertices());
}
BENCHMARK(BM_DistributeGrains)->Unit(benchmark::kMillisecond);

} // namespace
