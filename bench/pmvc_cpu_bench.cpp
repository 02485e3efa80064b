// Interior colours by ray casting on the CPU alone (no OpenGL), the present
// evaluator against the one before (pmvc_cpu_before.h) in the same run: a
// closed sphere of range(0) triangles (back colour linear in position, front
// red) and range(1) points spread through the ball of radius 0.7, alone or
// with a second sphere of radius 0.1 range(2) away (0: none), which moves the
// scene's box centre away from the points, on range(4) threads (0: one per
// hardware thread). Reports for each the wall and process CPU time per point
// (the two alternate, range(3) rounds each), the worst error against the
// linear field and the load average before and after.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bench/pmvc_cpu_before.h"
#include "browsing/interior/pmvc_cpu.h"
#include "browsing/interior/pmvc_cpu_scene.h"
#include "browsing/interior/pmvc_input.h"
#include "browsing/scene.h"
#include "tests/support/pmvc_sphere.h"

namespace {

using Tamb::Vec3d;


// The small sphere far away: its colours follow the same field.
Mesh0 far_sphere(double distance) {
    Mesh0 mesh = Tamb::testing::colour_sphere(12, 16);
    for (const auto v : mesh.vertices()) {
        const MeshPoint q = mesh.point(v);
        const Vec3d p = 0.1 * Vec3d(q[0], q[1], q[2]) + Vec3d(distance, 0.0, 0.0);
        mesh.set_point(v, MeshPoint(p[0], p[1], p[2]));
        mesh.data(v).backColor = 0.5 * p + Vec3d(0.5, 0.5, 0.5);
    }
    return mesh;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_PmvcCpu(benchmark::State& state) {
    Scene scene = Tamb::testing::scene_of(Tamb::testing::colour_sphere_of(state.range(0)));
    if (state.range(2) > 0) {
        Surface second;
        second.mesh = far_sphere(static_cast<double>(state.range(2)));
        for (const auto v : second.mesh.vertices()) {
            const MeshPoint& p = second.mesh.point(v);
            scene.box.grow(Vec3d(p[0], p[1], p[2]));
        }
        scene.surfaces.push_back(second);
    }
    PmvcInput input;
    auto start = std::chrono::steady_clock::now();
    input.build_rays(scene.surfaces, scene.box);
    const double buildSeconds = seconds_since(start);
    start = std::chrono::steady_clock::now();
    const pmvc_cpu_before::RayScene beforeScene(scene, input.origin);
    const double beforeBuildSeconds = seconds_since(start);
    const PmvcCpu now(32);
    const pmvc_cpu_before::Evaluator before(32);
    // The near plane the evaluator before took for the whole scene.
    const double beforeNear = 1e-7 * input.zFar;

    const std::vector<Vec3d> points = Tamb::testing::ball_points(state.range(1), 0.7);
    std::vector<Vec3d> eyes;
    for (const Vec3d& p : points)
        eyes.push_back(p - input.origin);
    std::vector<Vec3d> colours(points.size());
    auto worst = [&] {
        double error = 0.0;
        for (std::size_t i = 0; i < points.size(); ++i)
            for (int c = 0; c < 3; ++c)
                error = std::max(error, std::abs(colours[i][c] - (0.5 * points[i][c] + 0.5)));
        return error;
    };
    double loadBefore[3] = {0.0, 0.0, 0.0};
    getloadavg(loadBefore, 3);
    double wall[2] = {0.0, 0.0}, cpu[2] = {0.0, 0.0}, error[2] = {0.0, 0.0};
    const long rounds = state.range(3);
    const auto threads = static_cast<unsigned>(state.range(4));
    for (auto _ : state) {
        for (long round = 0; round < rounds; ++round) {
            for (int which = 0; which < 2; ++which) {
                start = std::chrono::steady_clock::now();
                const double cpuStart = process_cpu_seconds();
                if (which == 0)
                    before.evaluate(beforeScene, beforeNear, input.zFar, eyes.data(), eyes.size(),
                                    colours.data(), threads);
                else
                    now.evaluate(*input.cpuScene, input.zFar, eyes.data(), eyes.size(),
                                 colours.data(), threads);
                wall[which] += seconds_since(start);
                cpu[which] += process_cpu_seconds() - cpuStart;
                error[which] = std::max(error[which], worst());
                benchmark::DoNotOptimize(colours.data());
            }
        }
    }
    double loadAfter[3] = {0.0, 0.0, 0.0};
    getloadavg(loadAfter, 3);
    const double n = static_cast<double>(points.size()) * static_cast<double>(rounds) *
                     static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(scene.surfaces[0].mesh.n_faces());
    state.counters["parts"] = static_cast<double>(input.parts.size());
    state.counters["before_ms_per_point"] = 1e3 * wall[0] / n;
    state.counters["now_ms_per_point"] = 1e3 * wall[1] / n;
    state.counters["before_cpu_ms_per_point"] = 1e3 * cpu[0] / n;
    state.counters["now_cpu_ms_per_point"] = 1e3 * cpu[1] / n;
    state.counters["cpu_ratio"] = cpu[1] / cpu[0];
    state.counters["before_max_error"] = error[0];
    state.counters["now_max_error"] = error[1];
    state.counters["before_build_s"] = beforeBuildSeconds;
    state.counters["now_build_s"] = buildSeconds;
    state.counters["load1_before"] = loadBefore[0];
    state.counters["load1_after"] = loadAfter[0];
}

} // namespace

// The cut-face case (50k triangles, 5k points), 200k triangles, and the
// first with a small sphere 10 and 10^4 away, on every thread; the first two
// also on one thread (on a shared machine the steadier figure).
BENCHMARK(BM_PmvcCpu)
    ->Args({50000, 5000, 0, 3, 0})
    ->Args({200000, 1000, 0, 3, 0})
    ->Args({50000, 5000, 10, 3, 0})
    ->Args({50000, 5000, 10000, 3, 0})
    ->Args({50000, 300, 0, 5, 1})
    ->Args({50000, 300, 10000, 5, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
