// Interior colours on the graphics card (llvmpipe under Xvfb) and by ray
// casting on the CPU: a closed sphere of range(0) triangles (back colour
// linear in position, front red) and range(1) interior points, each path's
// Pmvc::compute timed in the same run. Reports ms per point and totals; the
// gl_init before the timing (render-target allocation) is not counted. The
// machine may be shared: the load average is reported with the figures.
// Run under xvfb-run from the build tree's data directory (the shaders).
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "browsing/interior/pmvc.h"
#include "browsing/interior/pmvc_cpu_scene.h"
#include "browsing/scene.h"
#include "bench/gl_error_watch.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/glx_pmvc_workers.h"
#include "tests/support/pmvc_sphere.h"

namespace {

using Tamb::Vec3d;


// Points spread through the ball of radius 0.7.
std::vector<Vec3d> interior_points(long n) { return Tamb::testing::ball_points(n, 0.7); }

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU time of the whole process (every thread, llvmpipe's included): on a
// loaded machine the work a path costs, apart from how long it waited for a core.
double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double largest_difference(const std::vector<Vec3d>& a, const std::vector<Vec3d>& b) {
    double worst = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(a[i][c] - b[i][c]));
    return worst;
}

// What both benchmarks run on: the sphere of range(0) triangles as Pmvc's
// input and range(1) points inside it.
struct SphereRun {
    Scene scene;
    Pmvc pmvc;
    PmvcInput input;
    std::vector<Vec3d> points;
};

// The test context made current, Pmvc's GL objects made and the run's input
// built; false, with the run skipped and why, when there is no context or
// Pmvc is unusable.
bool set_up(benchmark::State& state, SphereRun& run) {
    Tamb::testing::GLTestContext* context = Tamb::testing::GLTestContext::instance();
    if (!context) {
        state.SkipWithError("no OpenGL context");
        return false;
    }
    context->makeCurrent();
    run.scene = Tamb::testing::scene_of(Tamb::testing::colour_sphere_of(state.range(0)));
    run.pmvc.gl_init();
    // The card's paths, whichever evaluator the renderer would get.
    run.pmvc.evaluator = PmvcEvaluator::Card;
    if (!run.pmvc.usable()) {
        state.SkipWithError("Pmvc set-up failed");
        return false;
    }
    run.input.build(run.scene.surfaces, run.scene.box);
    run.points = interior_points(state.range(1));
    return true;
}

// One run pairs the paths on the same scene and points: every cluster of the
// buffers on the view's context alone (the plain way), the culled clusters on
// that context alone, and the final path (culled clusters on the worker
// contexts). The workers' start-up (first compute with a factory) is timed
// apart.
void BM_Pmvc(benchmark::State& state) {
    GLErrorWatch watch(state);
    SphereRun run;
    if (!set_up(state, run))
        return;
    const Scene& scene = run.scene;
    Pmvc& pmvc = run.pmvc;
    const PmvcInput& input = run.input;
    const std::vector<Vec3d>& points = run.points;
    const double n = static_cast<double>(points.size());
    Tamb::testing::GlxPmvcWorkers factory;
    double single = 0.0, culled = 0.0, final = 0.0, startup = 0.0, worstError = 0.0,
           worstDifference = 0.0;
    double singleCpu = 0.0, culledCpu = 0.0, finalCpu = 0.0;
    for (auto _ : state) {
        // Wall time: llvmpipe rasterizes on its own threads.
        pmvc.set_worker_factory(nullptr);
        pmvc.target().drawing = PmvcDrawing::AllClusters;
        auto start = std::chrono::steady_clock::now();
        double cpu = process_cpu_seconds();
        const std::vector<Vec3d> plain = pmvc.compute(input, points);
        single += seconds_since(start);
        singleCpu += process_cpu_seconds() - cpu;

        pmvc.target().drawing = PmvcDrawing::CulledClusters;
        start = std::chrono::steady_clock::now();
        cpu = process_cpu_seconds();
        const std::vector<Vec3d> clustered = pmvc.compute(input, points);
        culled += seconds_since(start);
        culledCpu += process_cpu_seconds() - cpu;

        pmvc.set_worker_factory(&factory);
        start = std::chrono::steady_clock::now();
        pmvc.compute(input, {points.front()});
        startup += seconds_since(start);
        start = std::chrono::steady_clock::now();
        cpu = process_cpu_seconds();
        const std::vector<Vec3d> fast = pmvc.compute(input, points);
        final += seconds_since(start);
        finalCpu += process_cpu_seconds() - cpu;

        for (std::size_t i = 0; i < points.size(); ++i)
            for (int c = 0; c < 3; ++c)
                worstError =
                    std::max(worstError, std::abs(fast[i][c] - (0.5 * points[i][c] + 0.5)));
        worstDifference = std::max({worstDifference, largest_difference(plain, fast),
                                    largest_difference(plain, clustered)});
        benchmark::DoNotOptimize(fast.data());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(scene.surfaces[0].mesh.n_faces());
    state.counters["points"] = n;
    state.counters["clusters"] = static_cast<double>(input.card.clusters.size());
    state.counters["workers"] = pmvc.running_workers();
    state.counters["all_ms_per_point"] = 1e3 * single / (n * runs);
    state.counters["culled_ms_per_point"] = 1e3 * culled / (n * runs);
    state.counters["final_ms_per_point"] = 1e3 * final / (n * runs);
    state.counters["all_cpu_ms_per_point"] = 1e3 * singleCpu / (n * runs);
    state.counters["culled_cpu_ms_per_point"] = 1e3 * culledCpu / (n * runs);
    state.counters["final_cpu_ms_per_point"] = 1e3 * finalCpu / (n * runs);
    state.counters["all_s"] = single / runs;
    state.counters["final_s"] = final / runs;
    state.counters["worker_startup_s"] = startup / runs;
    state.counters["speedup"] = single / final;
    state.counters["max_error"] = worstError;
    state.counters["max_path_difference"] = worstDifference;
    pmvc.set_worker_factory(nullptr);
    pmvc.gl_deinit();
}

// The final path alone with range(2) worker contexts (0: the view's context
// alone), to see how the workers scale on this machine.
void BM_PmvcWorkers(benchmark::State& state) {
    GLErrorWatch watch(state);
    SphereRun run;
    if (!set_up(state, run))
        return;
    Pmvc& pmvc = run.pmvc;
    const PmvcInput& input = run.input;
    const std::vector<Vec3d>& points = run.points;
    Tamb::testing::GlxPmvcWorkers factory;
    const int workers = static_cast<int>(state.range(2));
    if (workers > 0) {
        pmvc.set_worker_factory(&factory, workers);
        pmvc.compute(input, {points.front()});
    }
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<Vec3d> colours = pmvc.compute(input, points);
        seconds += seconds_since(start);
        benchmark::DoNotOptimize(colours.data());
    }
    state.counters["workers"] = pmvc.running_workers();
    state.counters["ms_per_point"] =
        1e3 * seconds /
        (static_cast<double>(points.size()) * static_cast<double>(state.iterations()));
    pmvc.set_worker_factory(nullptr);
    pmvc.gl_deinit();
}

// The CPU evaluator against the card's final path (culled clusters on the
// worker contexts) on the same scene: the CPU on all range(1) points, the
// card on the first range(2) of them (it is the slow one; per point it
// scales linearly). Wall and process CPU time per point, the speed-up per
// point, the largest difference on the common points and the worst error
// of the CPU against the linear field.
void BM_PmvcCpuAgainstCard(benchmark::State& state) {
    SphereRun run;
    if (!set_up(state, run))
        return;
    Pmvc& card = run.pmvc;
    card.evaluator = PmvcEvaluator::Card;
    Pmvc cpu;
    cpu.evaluator = PmvcEvaluator::Cpu;
    const PmvcInput& input = run.input;
    const std::vector<Vec3d>& points = run.points;
    const std::vector<Vec3d> cardPoints(
        points.begin(), points.begin() + std::min<long>(state.range(2), state.range(1)));
    Tamb::testing::GlxPmvcWorkers factory;
    card.set_worker_factory(&factory);
    card.compute(input, {points.front()});
    // The CPU's scene (its hierarchy) is made by every build, timed apart.
    const auto buildStart = std::chrono::steady_clock::now();
    const PmvcCpuScene rebuilt(run.scene.surfaces, input.origin);
    const double buildSeconds = seconds_since(buildStart);
    benchmark::DoNotOptimize(rebuilt.triangles());
    double loadBefore[3] = {0.0, 0.0, 0.0};
    getloadavg(loadBefore, 3);
    double cardWall = 0.0, cardCpu = 0.0, cpuWall = 0.0, cpuCpu = 0.0, difference = 0.0,
           error = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpuTime = process_cpu_seconds();
        const std::vector<Vec3d> onCpu = cpu.compute(input, points);
        cpuWall += seconds_since(start);
        cpuCpu += process_cpu_seconds() - cpuTime;

        start = std::chrono::steady_clock::now();
        cpuTime = process_cpu_seconds();
        const std::vector<Vec3d> onCard = card.compute(input, cardPoints);
        cardWall += seconds_since(start);
        cardCpu += process_cpu_seconds() - cpuTime;

        difference = std::max(difference, largest_difference(onCard, onCpu));
        for (std::size_t i = 0; i < points.size(); ++i)
            for (int c = 0; c < 3; ++c)
                error = std::max(error, std::abs(onCpu[i][c] - (0.5 * points[i][c] + 0.5)));
        benchmark::DoNotOptimize(onCpu.data());
    }
    double loadAfter[3] = {0.0, 0.0, 0.0};
    getloadavg(loadAfter, 3);
    const double runs = static_cast<double>(state.iterations());
    const double nCpu = static_cast<double>(points.size()) * runs;
    const double nCard = static_cast<double>(cardPoints.size()) * runs;
    state.counters["triangles"] = static_cast<double>(run.scene.surfaces[0].mesh.n_faces());
    state.counters["cpu_points"] = static_cast<double>(points.size());
    state.counters["card_points"] = static_cast<double>(cardPoints.size());
    state.counters["workers"] = card.running_workers();
    state.counters["cpu_ms_per_point"] = 1e3 * cpuWall / nCpu;
    state.counters["cpu_cpu_ms_per_point"] = 1e3 * cpuCpu / nCpu;
    state.counters["card_ms_per_point"] = 1e3 * cardWall / nCard;
    state.counters["card_cpu_ms_per_point"] = 1e3 * cardCpu / nCard;
    state.counters["speedup"] = (cardWall / nCard) / (cpuWall / nCpu);
    state.counters["max_difference"] = difference;
    state.counters["cpu_max_error"] = error;
    state.counters["cpu_scene_build_s"] = buildSeconds;
    state.counters["load1_before"] = loadBefore[0];
    state.counters["load1_after"] = loadAfter[0];
    card.set_worker_factory(nullptr);
    card.gl_deinit();
}

} // namespace

// Both evaluators side by side: 50k triangles x 5,000 points and 200k x
// 1,000 (the card on 1,000 and 500 of them).
BENCHMARK(BM_PmvcCpuAgainstCard)
    ->Args({50000, 5000, 1000})
    ->Args({200000, 1000, 500})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The cut-face case (50k triangles, 5k points), and 200k for the record.
BENCHMARK(BM_Pmvc)
    ->Args({50000, 5000})
    ->Args({200000, 1000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_PmvcWorkers)
    ->Args({50000, 5000, 0})
    ->Args({50000, 5000, 4})
    ->Args({50000, 1000, 0})
    ->Args({50000, 1000, 1})
    ->Args({50000, 1000, 2})
    ->Args({50000, 1000, 4})
    ->Args({50000, 1000, 6})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
