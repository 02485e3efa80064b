// Silhouette extraction (values, crossings, segments, chaining) on a smooth
// sphere of about 2 * 10^5 faces and on the same sphere with bumpy radii,
// whose silhouette breaks into many short chains.
#include <benchmark/benchmark.h>

#include <vector>

#include "browsing/strokes/silhouette_lines.h"
#include "tests/browsing/cut/cut_fixtures.h"
#include "tests/support/test_meshes.h"
#include "util/random.h"

namespace {

Mesh0 bench_sphere(bool bumpy) { return test_meshes::shaded_uv_sphere(224, 448, bumpy); }

void BM_ExtractSilhouettes(benchmark::State& state) {
    Mesh0 mesh = bench_sphere(state.range(0) != 0);
    std::size_t chains = 0;
    for (auto _ : state) {
        std::vector<Tamb::Polyline3d> lines;
        extract_silhouette_lines(mesh, Tamb::Vec3d(0.3, 0.2, 5.0), lines);
        chains = lines.size();
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["faces"] = static_cast<double>(mesh.n_faces());
    state.counters["chains"] = static_cast<double>(chains);
}
BENCHMARK(BM_ExtractSilhouettes)->Arg(0)->Arg(1)->ArgName("bumpy")->Unit(benchmark::kMillisecond);

} // namespace
