// Sweep and clip of finely drawn layers: about 100 rings of 300 samples, the
// 3 x 10^4 vertices a layer reaches with a short stroke segment length. Step 3
// runs the pair on entering and after each deletion stroke.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "modeling/layer.h"
#include "modeling/level_set_clipping.h"
#include "modeling/surface_sweeps.h"

namespace {

constexpr int nRings = 100;
constexpr int nSamples = 300;
constexpr double pi = std::numbers::pi;

// A vase from apex to apex: nRings rings between the two axis points.
Layer vase() {
    Layer layer;
    for (int i = 0; i <= nRings + 1; ++i) {
        const double s = static_cast<double>(i) / (nRings + 1);
        const double r = i == 0 || i == nRings + 1 ? 0.0 : 1.0 + 0.3 * std::sin(3.0 * s);
        layer.verticalProfile.points.push_back({r, 2.0 * s});
    }
    return layer;
}

// A closed ring-like section whose two chains have nRings + 2 points each.
Layer section() {
    Layer layer;
    layer.type = CLOSED_SECTION;
    layer.verticalProfile.closed = true;
    const int n = 2 * (nRings + 1);
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * pi * k / n;
        layer.verticalProfile.points.push_back({2.0 + 0.5 * std::sin(a), 1.0 - std::cos(a)});
    }
    return layer;
}

Tamb::Polyline2d polarProfile() {
    Tamb::Polyline2d profile;
    for (int j = 0; j < nSamples; ++j) {
        const double theta = 2.0 * pi * j / nSamples;
        profile.points.push_back({1.0 + 0.1 * std::cos(5.0 * theta), theta});
    }
    return profile;
}

Tamb::Polyline2d wedgeProfile() {
    Tamb::Polyline2d profile;
    for (int j = 0; j < nSamples; ++j) {
        const double t = static_cast<double>(j) / (nSamples - 1);
        profile.points.push_back({1.0 + 0.1 * std::sin(pi * t), t});
    }
    return profile;
}

// A closed horizontal section crossing the wedge middle twice (no sample on it).
Tamb::Polyline2d sectionProfile() {
    Tamb::Polyline2d profile;
    profile.closed = true;
    for (int j = 0; j < nSamples; ++j) {
        const double a = 2.0 * pi * (j + 0.5) / nSamples;
        profile.points.push_back({2.0 + 0.4 * std::cos(a), 0.5 + 0.3 * std::sin(a)});
    }
    return profile;
}

// Deletes a band and a cap, as a few Step 3 strokes would.
void deleteRegions(Mesh4& levelSet) {
    for (const auto vh : levelSet.vertices()) {
        const auto& p = levelSet.point(vh);
        levelSet.data(vh).value =
            std::min(100.0, std::min(std::abs(p[1] - 1.0) - 0.2, 1.7 - p[1] + 0.2 * p[0]));
    }
}

void BM_SweepProfile(benchmark::State& state) {
    const Layer layer = vase();
    const auto profile = polarProfile();
    for (auto _ : state)
        benchmark::DoNotOptimize(sweep_profile(profile, layer));
    state.counters["vertices"] = static_cast<double>(sweep_profile(profile, layer).n_vertices());
}

void BM_SweepProfileWedge(benchmark::State& state) {
    const Layer layer = vase();
    const auto profile = wedgeProfile();
    for (auto _ : state)
        benchmark::DoNotOptimize(sweep_profile_wedge(profile, layer, 0.0, 2.0 * pi / 3.0));
}

void BM_SweepSectionWedge(benchmark::State& state) {
    const Layer layer = section();
    const auto profile = sectionProfile();
    for (auto _ : state)
        benchmark::DoNotOptimize(sweep_section_wedge(profile, layer, 0.0, 2.0 * pi / 3.0));
    state.counters["vertices"] =
        static_cast<double>(sweep_section_wedge(profile, layer, 0.0, 2.0 * pi / 3.0).n_vertices());
}

void BM_FromLevelSet(benchmark::State& state) {
    Mesh4 levelSet = sweep_profile_wedge(wedgeProfile(), vase(), 0.0, 2.0 * pi / 3.0);
    deleteRegions(levelSet);
    for (auto _ : state)
        benchmark::DoNotOptimize(Mesh0::from_level_set(levelSet));
    state.counters["vertices"] = static_cast<double>(levelSet.n_vertices());
}

// The whole Step 3 derivation of one layer: sweep, delete, clip.
void BM_SweepDeleteClip(benchmark::State& state) {
    const Layer layer = vase();
    const auto profile = polarProfile();
    for (auto _ : state) {
        Mesh4 levelSet = sweep_profile(profile, layer);
        deleteRegions(levelSet);
        benchmark::DoNotOptimize(Mesh0::from_level_set(levelSet));
    }
}

BENCHMARK(BM_SweepProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepProfileWedge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepSectionWedge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromLevelSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepDeleteClip)->Unit(benchmark::kMillisecond);

} // namespace
