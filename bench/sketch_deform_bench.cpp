// One Deform drag of the sketch steps on a closed curve of 200 points
// (length 40 at the default spacing): a mouse move that widens the reach
// (factorisation), and one that does not (three solves only). Both must stay
// well under a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "app/states/sketch_tools.h"
#include "util/cholmod_common.h"

namespace {

Tamb::Polyline2d closedCurve() {
    Tamb::Polyline2d c;
    c.closed = true;
    for (int i = 0; i < 200; ++i) {
        const double a = 2 * std::numbers::pi * i / 200;
        const double r = 6.3 + 0.3 * std::sin(7 * a);
        c.points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return c;
}

void BM_DeformMoveWithinReach(benchmark::State& state) {
    Tamb::startCholmod();
    Tamb::Polyline2d curve = closedCurve();
    const SketchCandidates candidates = {{{0, 0}, &curve}};
    SketchTools tools;
    const Tamb::Vec2d start = curve.points[0];
    tools.deform_press(candidates, start);
    tools.deform_drag(candidates, start + Tamb::Vec2d{0.5, 0.0}); // reach 11
    double wiggle = 0.0;
    for (auto _ : state) {
        wiggle = wiggle > 0.4 ? 0.0 : wiggle + 0.01;
        tools.deform_drag(candidates, start + Tamb::Vec2d{0.5 - wiggle, 0.0});
        benchmark::DoNotOptimize(curve.points.data());
    }
}
BENCHMARK(BM_DeformMoveWithinReach)->Unit(benchmark::kMicrosecond);

void BM_DeformMoveWideningReach(benchmark::State& state) {
    Tamb::startCholmod();
    Tamb::Polyline2d curve = closedCurve();
    const SketchCandidates candidates = {{{0, 0}, &curve}};
    SketchTools tools;
    for (auto _ : state) {
        state.PauseTiming();
        curve = closedCurve();
        tools.deform_press(candidates, curve.points[0]);
        state.ResumeTiming();
        tools.deform_drag(candidates, curve.points[0] + Tamb::Vec2d{0.5, 0.0});
    }
}
BENCHMARK(BM_DeformMoveWideningReach)->Unit(benchmark::kMicrosecond);

} // namespace
