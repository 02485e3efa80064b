// What one drag of a sketched stroke costs: a new set of fixed points, then one
// deform per mouse move.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "util/cholmod_common.h"
#include "util/rigid_deformer_2d.h"

namespace {

// The stroke's point count; each point also starts one triangle.
constexpr int pointCount = 300;

// Deformer inputs: rest points, triangles as flat index triples, flags where 1 marks a fixed
// point, and target positions.
struct Strip {
    std::vector<Tamb::Vec2d> points;
    std::vector<int> triangles;
    std::vector<int> flags;
    std::vector<Tamb::Vec2d> targets;
};

// A closed wavy stroke; the dragged point and two anchors far from it fixed.
Strip closedStrip() {
    Strip s;
    for (int i = 0; i < pointCount; ++i) {
        const double a = 2 * std::numbers::pi * i / pointCount;
        // Radius 200 with seven waves of amplitude 20, centred at (400, 300).
        const double r = 200 + 20 * std::sin(7 * a);
        s.points.push_back({400 + r * std::cos(a), 300 + r * std::sin(a)});
    }
    // Triangle i is (i, i+1, i+2) mod 300, so the last two wrap: i = 299 gives (299, 0, 1).
    for (int i = 0; i < pointCount; ++i)
        for (int c = 0; c < 3; ++c) s.triangles.push_back((i + c) % pointCount);
    s.flags.assign(pointCount, 0);
    // Points 0, 100 and 200 are fixed, a third of the way round from each other.
    s.flags[0] = s.flags[100] = s.flags[200] = 1;
    s.targets = s.points;
    // Only point 0 moves, by (15, 10); every other target is its rest point.
    s.targets[0] = s.targets[0] + Tamb::Vec2d(15, 10);
    return s;
}

void BM_RigidDeformerSetConstraintsAndDeform(benchmark::State& state) {
    Tamb::startCholmod();
    const Strip s = closedStrip();
    Tamb::RigidDeformer2D d;
    d.init(s.points, s.triangles);
    for (auto _ : state) {
        // Both calls are inside the loop, so each iteration pays for new fixed points and a
        // deform.
        d.setConstraints(s.flags);
        benchmark::DoNotOptimize(d.deform(s.targets));
    }
}
BENCHMARK(BM_RigidDeformerSetConstraintsAndDeform)->Unit(benchmark::kMillisecond);

void BM_RigidDeformerDeformPerMouseMove(benchmark::State& state) {
    Tamb::startCholmod();
    Strip s = closedStrip();
    Tamb::RigidDeformer2D d;
    d.init(s.points, s.triangles);
    // Constraints are set once outside the loop, so only deform is timed.
    d.setConstraints(s.flags);
    double t = 0;
    for (auto _ : state) {
        t += 0.01;
        // Point 0's target circles its rest point on an ellipse of radii 15 and 10, so each
        // iteration gets a new target.
        s.targets[0] = s.points[0] + Tamb::Vec2d(15 * std::cos(t), 10 * std::sin(t));
        benchmark::DoNotOptimize(d.deform(s.targets));
    }
}
BENCHMARK(BM_RigidDeformerDeformPerMouseMove)->Unit(benchmark::kMillisecond);

} // namespace
