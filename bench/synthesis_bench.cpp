// Step 7's Enter on a three-layer model of realistic size (150 horizontal
// samples, 80 vertical points per layer), whole and by part: the recomposed
// profiles, the sweeps, the value copy and clipping, the take-over of the
// surface records, and the same for a folded model of three layers in four
// sectors (PCA sampling, wedge sweeps, join).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "modeling/level_set_clipping.h"
#include "modeling/modeler.h"
#include "modeling/surface_sweeps.h"
#include "modeling/wedge_join.h"
#include "util/cholmod_common.h"
#include "util/random.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr int HorizontalSamples = 150;
constexpr int VerticalPoints = 80;

// Half-sine radius over heights 0 to 2: at s = 0.5 the point is (scale, 1.0).
Tamb::Polyline2d verticalProfile(double scale) {
    Tamb::Polyline2d p;
    for (int i = 0; i < VerticalPoints; ++i) {
        const double s = static_cast<double>(i) / (VerticalPoints - 1);
        p.points.push_back({scale * std::sin(Pi * s), 2.0 * s});
    }
    // sin(Pi) is about 1.2e-16 rather than 0, so both ends are set to radius 0 to put them exactly
    // on the axis.
    p.points.front()[0] = 0.0;
    p.points.back()[0] = 0.0;
    return p;
}

// One closed polar profile of (radius, angle) pairs, then the level set swept from it and the
// surface clipped from that level set, as later benches copy values from levelSet and take over
// surface.
Layer plainLayer(double scale) {
    Layer layer;
    layer.verticalProfile = verticalProfile(scale);
    Tamb::Polyline2d polar;
    polar.closed = true;
    for (int i = 0; i < HorizontalSamples; ++i) {
        const double theta = 2.0 * Pi * i / HorizontalSamples;
        polar.points.push_back({1.0 + 0.2 * std::sin(3.0 * theta) + 0.05 * std::cos(11.0 * theta), theta});
    }
    layer.polarProfiles = {polar};
    // sweep_profile receives the layer, so its vertical profile must already be set.
    layer.levelSet = sweep_profile(polar, layer);
    layer.surface = Mesh0::from_level_set(layer.levelSet);
    return layer;
}

// K open sector profiles of n samples with t from 0 to 1; with K = 4, n = 150 / 4 = 37, so the
// denominator n - 1 needs K at most 75. Profile k = 0 has constant radius 1.0, since both of its k
// terms vanish.
Layer foldedLayer(int K, double scale) {
    Layer layer;
    layer.type = FOLDED_REVOLUTION;
    layer.verticalProfile = verticalProfile(scale);
    const int n = HorizontalSamples / K;
    for (int k = 0; k < K; ++k) {
        Tamb::Polyline2d profile;
        for (int j = 0; j < n; ++j) {
            const double t = static_cast<double>(j) / (n - 1);
            profile.points.push_back({1.0 + 0.1 * k * std::sin(Pi * t) + 0.03 * std::sin(7.0 * t * k), t});
        }
        layer.polarProfiles.push_back(profile);
    }
    // The stored level set and surface cover only the first wedge, from 0 to 2 pi / K, swept from
    // profile 0.
    layer.levelSet = sweep_profile_wedge(layer.polarProfiles[0], layer, 0.0, 2.0 * Pi / K);
    layer.surface = Mesh0::from_level_set(layer.levelSet);
    return layer;
}

Modeler plainModel() {
    Modeler m;
    m.layers = {plainLayer(1.0), plainLayer(0.7), plainLayer(0.4)};
    // Called after the three layers are in place.
    m.build_pyramids();
    return m;
}

Modeler foldedModel() {
    Modeler m;
    // Four fold angles of pi / 2 add up to a full turn, one per sector of the folded layers. PCA
    // is not built here: the benches that need it call build_pca themselves.
    m.foldMode = 1;
    m.foldAngles.assign(4, Pi / 2);
    m.layers = {foldedLayer(4, 1.0), foldedLayer(4, 0.7), foldedLayer(4, 0.4)};
    return m;
}

// Starts CHOLMOD for the lifetime of one bench and finishes it when the bench returns.
struct Cholmod {
    Cholmod() { Tamb::startCholmod(); }
    ~Cholmod() { Tamb::finishCholmod(); }
};

void BM_PlainEnter(benchmark::State& state) {
    Cholmod cholmod;
    Modeler m = plainModel();
    // Fixes the random sequence before the timed loop.
    Tamb::srand(1);
    std::vector<Mesh0> meshes;
    for (auto _ : state) {
        m.synthesize(meshes);
        benchmark::DoNotOptimize(meshes.size());
    }
    // Three times the first mesh's vertex count; this reads meshes[0], so at least one iteration
    // must have run.
    state.counters["vertices"] = static_cast<double>(meshes[0].n_vertices() * 3);
}
BENCHMARK(BM_PlainEnter)->Unit(benchmark::kMillisecond);

void BM_PlainProfiles(benchmark::State& state) {
    Modeler m = plainModel();
    for (auto _ : state)
        for (Layer& layer : m.layers) layer.synthesize_profile();
}
BENCHMARK(BM_PlainProfiles)->Unit(benchmark::kMillisecond);

void BM_PlainSweeps(benchmark::State& state) {
    Modeler m = plainModel();
    // Fills sweepProfiles, whose first entry the timed sweeps read.
    for (Layer& layer : m.layers) layer.synthesize_profile();
    for (auto _ : state)
        for (Layer& layer : m.layers) benchmark::DoNotOptimize(sweep_profile(layer.sweepProfiles[0], layer));
}
BENCHMARK(BM_PlainSweeps)->Unit(benchmark::kMillisecond);

void BM_PlainClip(benchmark::State& state) {
    Modeler m = plainModel();
    std::vector<Mesh4> swept;
    // Sweeps are made once outside the loop, so each iteration times only the value copy from the
    // layer's level set and the clipping.
    for (Layer& layer : m.layers) {
        layer.synthesize_profile();
        swept.push_back(sweep_profile(layer.sweepProfiles[0], layer));
    }
    for (auto _ : state)
        for (std::size_t i = 0; i < swept.size(); ++i) {
            copy_vertex_values(swept[i], m.layers[i].levelSet);
            benchmark::DoNotOptimize(Mesh0::from_level_set(swept[i]));
        }
}
BENCHMARK(BM_PlainClip)->Unit(benchmark::kMillisecond);

void BM_PlainTakeOver(benchmark::State& state) {
    Cholmod cholmod;
    Modeler m = plainModel();
    std::vector<Mesh0> clipped;
    // Clipped without a value copy; only the take-over onto each layer's stored surface is timed.
    for (Layer& layer : m.layers) {
        layer.synthesize_profile();
        Mesh4 swept = sweep_profile(layer.sweepProfiles[0], layer);
        clipped.push_back(Mesh0::from_level_set(swept));
    }
    for (auto _ : state)
        for (std::size_t i = 0; i < clipped.size(); ++i)
            benchmark::DoNotOptimize(clipped[i].assign_keep_geometry(m.layers[i].surface));
}
BENCHMARK(BM_PlainTakeOver)->Unit(benchmark::kMillisecond);

void BM_FoldedEnter(benchmark::State& state) {
    Cholmod cholmod;
    Modeler m = foldedModel();
    // PCA is built once, outside the timed Enter.
    m.build_pca();
    Tamb::srand(1);
    std::vector<Mesh0> meshes;
    for (auto _ : state) {
        m.synthesize_folded(meshes, 4);
        benchmark::DoNotOptimize(meshes.size());
    }
}
BENCHMARK(BM_FoldedEnter)->Unit(benchmark::kMillisecond);

// The twelve wedge sweeps with value copy and clipping, without take-over or join.
void BM_FoldedWedgeSweeps(benchmark::State& state) {
    Modeler m = foldedModel();
    m.build_pca();
    // Random angles and PCA sampling give each layer the four sweepProfiles indexed below.
    m.randomize_repeat_angles(4);
    m.sample_wedge_profiles(4);
    for (auto _ : state)
        for (Layer& layer : m.layers)
            for (int w = 0; w < 4; ++w) {
                // Wedge w spans w pi / 2 to (w + 1) pi / 2; for w = 3 that is 3 pi / 2 to 2 pi.
                Mesh4 swept = sweep_profile_wedge(layer.sweepProfiles[static_cast<std::size_t>(w)], layer,
                                                  w * Pi / 2, (w + 1) * Pi / 2);
                copy_vertex_values(swept, layer.levelSet);
                benchmark::DoNotOptimize(Mesh0::from_level_set(swept));
            }
}
BENCHMARK(BM_FoldedWedgeSweeps)->Unit(benchmark::kMillisecond);

void BM_FoldedBuildPca(benchmark::State& state) {
    Modeler m = foldedModel();
    for (auto _ : state) {
        m.build_pca();
        benchmark::DoNotOptimize(m.pca.components.size());
    }
    // d is the length of the PCA mean vector.
    state.counters["d"] = static_cast<double>(m.pca.mean.size());
}
BENCHMARK(BM_FoldedBuildPca)->Unit(benchmark::kMillisecond);

void BM_FoldedJoin(benchmark::State& state) {
    Cholmod cholmod;
    Modeler m = foldedModel();
    const Layer& layer = m.layers[0];
    // Four identical copies of layer 0's one-wedge surface stand for the four sectors; joined is
    // reused across iterations.
    const std::vector<Mesh0> wedges(4, layer.surface);
    Mesh0 joined;
    for (auto _ : state) benchmark::DoNotOptimize(join_wedge_meshes(wedges, layer, joined));
}
BENCHMARK(BM_FoldedJoin)->Unit(benchmark::kMillisecond);

void BM_CopyJoined(benchmark::State& state) {
    Cholmod cholmod;
    Modeler m = foldedModel();
    const Layer& layer = m.layers[0];
    const std::vector<Mesh0> wedges(4, layer.surface);
    Mesh0 joined;
    // The join runs once outside the loop, so only the copy is timed; the counters compare the
    // joined edge count with one wedge's.
    join_wedge_meshes(wedges, layer, joined);
    for (auto _ : state) {
        Mesh0 copy(joined);
        benchmark::DoNotOptimize(copy.n_vertices());
    }
    state.counters["edges"] = static_cast<double>(joined.n_edges());
    state.counters["templateEdges"] = static_cast<double>(layer.surface.n_edges());
}
BENCHMARK(BM_CopyJoined)->Unit(benchmark::kMillisecond);

} // namespace
